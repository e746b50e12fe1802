/*
 * Runs two bars that accompany the map, one with a single back button and one with an embedded
 * section view, and switches the model colour mode for the map and the view-control bar together.
 * Both bars create their content on the first start and reuse it afterwards. Starting or resizing
 * marks the layout as pending, and Layout clears that mark only once the window has a usable size,
 * so a bar started with an empty client area is laid out by a later size or paint event. The frame
 * obtains the bars through makers that have to be registered first.
 */
#include "view/toolbars/MapViewBars.h"

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameOps.h"
#include "view/toolbars/MapBarsHost.h"
#include "view/toolbars/View3DCtrlBar.h"
#include "platform/mfc/CmdUI.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCView.h"

namespace {

constexpr int ImageBack = 595, TextBackTip = 23131, TextBack = 23132;

using baraccess::Scaled;

} // namespace

int SwitchModelColourMode(int mode)
{
    // The state is what the map shows; the bar's own mode follows it so
    // that its button and later calls agree with the map.
    IFrameOps* frame = FrameOps();
    auto* bar = frame ? dynamic_cast<IViewControlBar*>(frame->GetBar(FrameBar::ViewControl)) : nullptr;
    CQVBaseApp* app = QVGetBaseApp();
    NDCView* view = app ? app->GetHoopsView() : nullptr;
    // The map is asked first, then the bar, and 1 stands in when neither exists. It is read before
    // anything is switched, so a caller can pass the result back later to restore the mode.
    const int before = view ? view->GetModelColourMode() : bar ? bar->GetModelColourMode() : 1;
    if (bar)
        bar->SetModelColourMode(mode);
    // Asked again after the bar has been switched, so a view already in the wanted mode is not set
    // a second time.
    if (view && view->GetModelColourMode() != mode)
        view->SetModelColourMode(mode, 1);
    return before;
}

CMapViewBar::CMapViewBar(DockEdge edge) : CXGToolbar(FrameBar::MapView, edge)
{
    MapCommand(IdBack, [this] { OnBack(); });
    MapUpdateCommand(IdBack, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

// The made flag is set only when the button was really created, so a failed attempt is repeated at
// the next start.
void CMapViewBar::Start(CWnd* callingDialog)
{
    CXGToolbar::StartBar();
    ApplyBarFont();
    if (!m_made && m_back.AddButton(this, IdBack, 0, CRect(), ImageBack, CLoadStr(TextBackTip), 0, 32, 1)) {
        m_back.SetTooltipText(CLoadStr(TextBackTip));
        m_back.SetWindowText(CLoadStr(TextBack));
        m_back.ShowWindow(SW_SHOW);
        m_made = true;
    }
    m_caller = callingDialog;
    m_layoutPending = true;
    m_active = true;
    Layout();
}

int CMapViewBar::StartBar()
{
    Start(nullptr);
    return 1;
}

void CMapViewBar::OnBack()
{
    // The bar's state is cleared before the host leaves the mode, so a paint or size event during
    // that call lays nothing out.
    m_active = false;
    m_caller = nullptr;
    mapBarsHost().LeaveMapViewBar();
}

void CMapViewBar::OnPaint(CDC& dc)
{
    (void)dc;
    Layout();
}

void CMapViewBar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_layoutPending = true;
    Layout();
}

void CMapViewBar::Layout()
{
    if (!m_layoutPending || !m_active || !m_made || !GetWidget())
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    m_layoutPending = false;
    const int one = Scaled(1);
    const int W = std::min(client.Width(), Scaled(400));
    // At scale 1 a client area 480 wide gives W = 400 and a button 398 wide, one unit in from the
    // left.
    m_back.MoveWindow(client.left + one, client.top + one, std::max(0, W - 2 * one),
                      std::max(0, client.Height() - 2 * one));
}

CNDCSectionViewbar::CNDCSectionViewbar(DockEdge edge) : CXGToolbar(FrameBar::SectionView, edge) {}

// The view is attached once, right after its control is created; later starts return the segment
// key of the same control.
hk::Key CNDCSectionViewbar::Start()
{
    CXGToolbar::StartBar();
    if (!m_made && m_control.Create(this, CRect(), IdView)) {
        m_control.ShowWindow(SW_SHOW);
        m_control.AttachView();
        m_made = true;
    }
    m_active = true;
    m_layoutPending = true;
    Layout();
    return m_control.GetSegmentKey();
}

int CNDCSectionViewbar::StartBar()
{
    Start();
    return 1;
}

int CNDCSectionViewbar::Thickness() const
{
    CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    // Without an application or its scaling object the height stays at the unscaled 140.
    return dpi ? dpi->ScaleY(TemplateHeight) : TemplateHeight;
}

int CNDCSectionViewbar::MinThickness() const
{
    return std::min(Thickness(), 40);
}

void CNDCSectionViewbar::OnPaint(CDC& dc)
{
    (void)dc;
    Layout();
}

void CNDCSectionViewbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_layoutPending = true;
    Layout();
}

void CNDCSectionViewbar::Layout()
{
    if (!m_layoutPending || !m_active || !m_control.GetWidget())
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    m_layoutPending = false;
    // One unscaled pixel of frame on every side.
    m_control.MoveWindow(client.left + 1, client.top + 1, std::max(0, client.Width() - 2),
                         std::max(0, client.Height() - 2));
}

// Registers makers without creating a bar; each bar is allocated when its maker is called.
void InstallMapViewBars()
{
    RegisterToolbarMaker(FrameBar::MapView,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CMapViewBar(edge); });
    RegisterToolbarMaker(FrameBar::SectionView,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CNDCSectionViewbar(edge); });
}
