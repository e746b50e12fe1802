/*
 * Implements the tool-bar base and decides which class fills a bar slot. A bar's class name and
 * ids are looked up by its slot, while its shown state and start and end counts live in the bar.
 * MakeToolbar tries the factory set as a whole, then the slot's own maker, then falls back to the
 * empty bar.
 */
#include "app/frame/ToolBar.h"

#include <QWidget>
#include <array>

namespace {
ToolbarFactory& Factory()
{
    static ToolbarFactory factory;
    return factory;
}
std::array<ToolbarFactory, kFrameBarCount>& SlotMakers()
{
    // Built on first use, so a maker registered during static initialisation of another file finds
    // the array ready.
    static std::array<ToolbarFactory, kFrameBarCount> makers;
    return makers;
}
} // namespace

CXGToolbar::CXGToolbar(FrameBar which, DockEdge edge) : m_which(which), m_edge(edge) {}

CXGToolbar::~CXGToolbar() = default;

QString CXGToolbar::ClassName() const
{
    return QString::fromLatin1(FrameBarInfoOf(m_which).className);
}

UINT CXGToolbar::TemplateId() const
{
    return FrameBarInfoOf(m_which).templateId;
}

UINT CXGToolbar::BarId() const
{
    return FrameBarInfoOf(m_which).barId;
}

BOOL CXGToolbar::CreateBar(CWnd* frame)
{
    // Bars share ids (2983, 2696), so they are not entered in the frame's
    // control table by id.
    if (!Create(frame, CRect(), 0, ClassName()))
        return FALSE;
    if (QWidget* w = GetWidget()) {
        w->setObjectName(ClassName());
        w->setAutoFillBackground(true);
        w->hide();
    }
    return TRUE;
}

void CXGToolbar::ShowBar(bool show)
{
    // Recorded even when there is no widget, so IsBarShown tells the state asked for.
    m_shown = show;
    if (QWidget* w = GetWidget())
        w->setVisible(show);
}

int CXGToolbar::Thickness() const
{
    return (m_edge == DockEdge::Left || m_edge == DockEdge::Right) ? 48 : 32;
}

int CXGToolbar::StartBar()
{
    ++m_starts;
    return 1;
}

void CXGToolbar::EndBar(int)
{
    ++m_ends;
}

void SetToolbarFactory(ToolbarFactory factory)
{
    Factory() = std::move(factory);
}

void RegisterToolbarMaker(FrameBar which, ToolbarFactory maker)
{
    if (int(which) >= 0 && int(which) < kFrameBarCount)
        SlotMakers()[size_t(which)] = std::move(maker);
}

CXGToolbar* MakeToolbar(FrameBar which, DockEdge edge)
{
    // A set factory has the last word: if it returns null, no slot maker is tried.
    if (Factory())
        return Factory()(which, edge);
    if (int(which) >= 0 && int(which) < kFrameBarCount && SlotMakers()[size_t(which)])
        return SlotMakers()[size_t(which)](which, edge);
    return new CEmptyToolbar(which, edge);
}
