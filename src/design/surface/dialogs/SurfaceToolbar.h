#pragma once

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "platform/mfc/Controls.h"
#include "tools/controls/Btn.h"

struct FigInfo;

// The map's bar while the user picks the figure that bounds a volume: a label
// over most of the bar and Done at its right end. A picked figure's point
// nodes become the volume dialog's area.
class CSurfaceToolbar : public CXGToolbar, public IPickListener
{
public:
    static constexpr UINT IdDone = 2691;
    static constexpr UINT IdLabel = 2845;
    static constexpr int PickOperator = 3;

    explicit CSurfaceToolbar(DockEdge edge);

    BOOL CreateBar(CWnd* frame) override;
    // Entering the volume-area mode: the map picks figures for this bar.
    int StartBar() override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    // Takes the figure's straight nodes as the area; arcs are told and left out.
    void TakeFigure(const FigInfo* figure);
    void OnDone();

    // Null until the bar has first been shown.
    CBtn* GetDoneButton() { return m_doneMade ? &m_done : nullptr; }
    CStatic& GetLabel() { return m_label; }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Layout();

    CBtn m_done;
    bool m_doneMade = false;
    CStatic m_label;
};

// The frame makes this bar for its surface slot.
void InstallSurfaceToolbar();
void RemoveSurfaceToolbar();
