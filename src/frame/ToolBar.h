#pragma once

#include <initializer_list>

#include <QSize>
#include <QString>
#include <functional>

#include "frame/FrameMode.h"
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

    // The commands that the keyboard's accept and cancel keys send to the
    // bar. With a button, accept is sent only while the button is enabled.
    void RegisterAcceptCommand(UINT id, CWnd* button = nullptr);
    void RegisterCancelCommand(UINT id);
    UINT AcceptCommand() const { return m_acceptId; }
    UINT CancelCommand() const { return m_cancelId; }
    // A key press offered by the frame while the bar is shown: 1 when it is
    // the key map's accept or cancel key and the bar has that command.
    int TranslateCommandKey(UINT key);

    // On a high-resolution screen the bar font ("Tahoma" 8 points at the base
    // screen, scaled) goes to the whole bar, or to these controls alone;
    // elsewhere they keep their own.
    void ApplyBarFont();
    static void ApplyBarFont(std::initializer_list<CWnd*> controls);

private:
    FrameBar m_which;
    DockEdge m_edge;
    bool m_shown = false;
    int m_starts = 0;
    int m_ends = 0;
    UINT m_acceptId = 0;
    CWnd* m_acceptButton = nullptr;
    UINT m_cancelId = 0;
};

// The bar of a slot whose subsystem registered no maker: a test's frame
// without that subsystem gets this empty bar, with the right ids and edge,
// so that the frame's layout and modes still run.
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
