#pragma once

#include "platform/mfc/DC.h"

// The system colours and the frame pieces that owner-drawn controls paint
// with. The colours are the classic desktop scheme, fixed so that every
// screen and every test sees the same ones.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;

COLORREF GetSysColor(int index);

// Edges: only the sunken and raised outer borders are drawn.
constexpr UINT BDR_RAISEDOUTER = 0x1;
constexpr UINT BDR_SUNKENOUTER = 0x2;
constexpr UINT BF_RECT = 0xF;
void DrawEdge(CDC& dc, const CRect& r, UINT edge, UINT flags = BF_RECT);

// Frame controls: a check box, a push button face and the drop-down arrow.
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
void DrawFrameControl(CDC& dc, const CRect& r, UINT type, UINT state);
