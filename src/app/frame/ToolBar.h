#pragma once

#include <QSize>
#include <QString>
#include <functional>

#include "app/frame/FrameMode.h"
#include "platform/mfc/Wnd.h"

// Tool-bar base of the frame's bars: a child window of the frame that docks
// at one edge, is shown and hidden by the frame's mode machine, and is
// started when its mode is entered and ended when it is left.
class CXGToolbar : public CWnd
{
public:
    CXGToolbar(FrameBar which, DockEdge edge);
    ~CXGToolbar() override;

    FrameBar Which() const { return m_which; }
    QString ClassName() const;
    UINT TemplateId() const;
    UINT BarId() const;
    DockEdge Edge() const { return m_edge; }
    void SetEdge(DockEdge edge) { m_edge = edge; }

    // Creates the bar's window hidden, as a child of the frame.
    virtual BOOL CreateBar(CWnd* frame);

    // Shows or hides the bar. With delayed layout the frame lays its bars
    // out once after a batch of changes.
    void ShowBar(bool show);
    bool IsBarShown() const { return m_shown; }

    // Thickness across the docking edge, in pixels.
    virtual int Thickness() const;
    // The least the bar can live with when the window is too small for all
    // shown bars; only bars that can shrink (a drawing area) give less.
    virtual int MinThickness() const { return Thickness(); }

    // The bar's own start and end when its mode is entered and left.
    virtual int StartBar();
    virtual void EndBar(int how);
    int StartCount() const { return m_starts; }
    int EndCount() const { return m_ends; }

private:
    FrameBar m_which;
    DockEdge m_edge;
    bool m_shown = false;
    int m_starts = 0;
    int m_ends = 0;
};

// pending: the bars of station set-up, stakeout, map view, roads, COGO and
// linework are not built yet. Until a subsystem registers its class for a
// slot, the frame makes this empty bar with the right ids and edge.
class CEmptyToolbar : public CXGToolbar
{
public:
    using CXGToolbar::CXGToolbar;
};

// Makes the bar of a slot; may return null, and the frame then goes without
// that bar. Each subsystem registers the maker of its own slot; a factory set
// as a whole (tests) stands over every registered maker.
using ToolbarFactory = std::function<CXGToolbar*(FrameBar which, DockEdge edge)>;
void SetToolbarFactory(ToolbarFactory factory); // empty: back to the slots' makers
void RegisterToolbarMaker(FrameBar which, ToolbarFactory maker); // empty: the empty bar
CXGToolbar* MakeToolbar(FrameBar which, DockEdge edge);
