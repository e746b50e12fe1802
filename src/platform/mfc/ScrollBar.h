#pragma once

#include "platform/mfc/Wnd.h"

class QScrollBar;

// Scroll-bar request codes sent to the owner as the low word of wParam.
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr UINT WM_VSCROLL = 0x0115;

// A vertical scroll bar control. Range and page follow the framework: the
// position runs from min to max - page + 1. Moving the bar does not move
// the position by itself; the owner gets WM_VSCROLL (code in the low word,
// position in the high word, the bar's handle in lParam) and sets it.
class CScrollBar : public CWnd
{
public:
    void SetScrollRange(int minPos, int maxPos, int page);
    int GetScrollMin() const { return m_min; }
    int GetScrollMax() const { return m_max; }
    int GetScrollPage() const { return m_page; }
    // Clamped to the range; returns the previous position.
    int SetScrollPos(int pos);
    int GetScrollPos() const { return m_pos; }
    // The width the bar wants (the system's scroll-bar width).
    int GetPreferredWidth() const;

    // Sends the owner a request as a user's action on the bar would.
    void SendRequest(UINT code, int trackPos = 0);

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void Apply();
    int m_min = 0;
    int m_max = 0;
    int m_page = 0;
    int m_pos = 0;
    int m_lastTrack = 0;
    bool m_applying = false;
};

// Gives a Qt scroll bar the controller's look: a raised button-face thumb on
// a lighter trough. Qt's own look draws the thumb lighter than its groove, so
// a thumb that fills most of the bar reads as the sliver of groove left
// beside it, at the wrong end.
void UseControllerScrollBarLook(QScrollBar* bar);

// Track-bar messages and the codes its owner gets as the low word of
// WM_HSCROLL's wParam.
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

// A horizontal track bar. Unlike the scroll bar it moves by itself: the
// owner gets WM_HSCROLL (code in the low word, the position in the high
// word for the thumb codes, the bar's handle in lParam) after the position
// changed, and TB_ENDTRACK once the user lets go.
class CSliderCtrl : public CWnd
{
public:
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    // Clamped to the range.
    void SetPos(int pos);
    int GetPos() const { return m_pos; }

    // Moves the bar as a user's step would, telling the owner.
    void Step(UINT code, int pos);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void Apply();
    void Notify(UINT code);
    int m_min = 0;
    int m_max = 0;
    int m_pos = 0;
    bool m_applying = false;
};
