#include "frame/ToolBar.h"

#include <QFont>
#include <QWidget>
#include <array>

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/base/CommandKeys.h"

namespace {
ToolbarFactory& Factory()
{
    static ToolbarFactory factory;
    return factory;
}
std::array<ToolbarFactory, kFrameBarCount>& SlotMakers()
{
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

void CXGToolbar::RegisterAcceptCommand(UINT id, CWnd* button)
{
    m_acceptId = id;
    m_acceptButton = button;
}

void CXGToolbar::RegisterCancelCommand(UINT id)
{
    m_cancelId = id;
}

int CXGToolbar::TranslateCommandKey(UINT key)
{
    CQVBaseApp* app = QVGetBaseApp();
    const CCommandKeys* map = app ? app->GetKeyMapDlg() : nullptr;
    if (!map || !m_shown || key == 0)
        return 0;
    if (m_acceptId && map->IsCommandKey(CCommandKeys::CommandPositive, int(key))) {
        // A store that its button does not offer now is not made by a key;
        // the button's state is brought up to date first.
        RunCommandUpdates();
        if (!m_acceptButton || m_acceptButton->IsWindowEnabled())
            PostMessage(WM_COMMAND, m_acceptId, 0);
        return 1;
    }
    if (m_cancelId && map->IsCommandKey(CCommandKeys::CommandNegative, int(key))) {
        PostMessage(WM_COMMAND, m_cancelId, 0);
        return 1;
    }
    return 0;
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
    if (Factory())
        return Factory()(which, edge);
    if (int(which) >= 0 && int(which) < kFrameBarCount && SlotMakers()[size_t(which)])
        return SlotMakers()[size_t(which)](which, edge);
    return new CEmptyToolbar(which, edge);
}

void CXGToolbar::ApplyBarFont()
{
    ApplyBarFont({this});
}

void CXGToolbar::ApplyBarFont(std::initializer_list<CWnd*> controls)
{
    const CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    if (!hiDpi || hiDpi->IsHD() != 1)
        return;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(hiDpi->ScaleY2(80) / 10.0);
    // On the bar itself the font reaches every child without one of its own.
    for (CWnd* control : controls)
        if (QWidget* w = control ? control->GetWidget() : nullptr)
            w->setFont(font);
}
