#include "view/NDCControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/mfc/DC.h"
#include "platform/mfc/SysDraw.h"
#include "view/NDCView.h"

namespace {

constexpr UINT WmCtlColorDlg = 0x0136;
constexpr UINT WmCtlColorStatic = 0x0138;
// Pixels to centimetres of the driver's physical size.
constexpr double PixelsToCm = 0.024390243902439025;

} // namespace

CNDCControl::~CNDCControl()
{
    if (hk::IsValidKey(m_segment))
        hk::DeleteByKey(m_segment);
    m_segment = hk::InvalidKey;
}

NDCView* CNDCControl::MapView() const
{
    return m_view ? m_view : NDCView::GetMainView();
}

void CNDCControl::AttachView()
{
    NDCView* view = MapView();
    if (!view || !GetWidget() || hk::IsValidKey(m_segment))
        return;
    m_segment = view->CreateChildWindowDriver(GetWidget());
    m_created = hk::IsValidKey(m_segment) ? 1 : 0;
}

void CNDCControl::RedrawThroughView()
{
    if (!hk::IsValidKey(m_segment))
        return;
    if (NDCView* view = MapView())
        view->RedrawSegment(m_segment);
    else
        hk::UpdateOptionByKey(m_segment, QStringLiteral("redraw everything"));
}

void CNDCControl::Redraw()
{
    if (!hk::IsValidKey(m_segment) || !IsWindowVisible())
        return;
    Invalidate(FALSE);
    hk::UpdateOptionByKey(m_segment, QStringLiteral("redraw everything"));
    if (NDCView* view = MapView())
        view->SafeUpdate(0);
}

void CNDCControl::CenterOn(double x, double y)
{
    if (!hk::IsValidKey(m_segment))
        return;
    hk::OpenSegmentByKey(m_segment);
    hk::SetCameraTarget(x, y, 0);
    hk::SetCameraPosition(x, y, -5.0);
    hk::CloseSegment();
}

void CNDCControl::CenterCamera(double x, double y)
{
    if (!hk::IsValidKey(m_segment))
        return;
    hk::OpenSegmentByKey(m_segment);
    hk::Camera camera = hk::ShowNetCamera(m_segment);
    const double dx = x - camera.target.x, dy = y - camera.target.y;
    camera.target.x += dx;
    camera.target.y += dy;
    camera.position.x += dx;
    camera.position.y += dy;
    hk::SetCamera(camera);
    hk::CloseSegment();
}

void CNDCControl::FitCameraToBox(double xmin, double xmax, double ymin, double ymax, double margin, int stretched)
{
    if (!hk::IsValidKey(m_segment))
        return;
    hk::OpenSegmentByKey(m_segment);
    hk::SetCameraTarget((xmin + xmax) / 2, (ymin + ymax) / 2, 0);
    const double mx = (xmax - xmin) * margin, my = (ymax - ymin) * margin;
    hk::SetCameraByVolume(stretched == 1 ? QStringLiteral("stretched") : QStringLiteral("orthographic"), xmin - mx,
                          xmax + mx, ymin - my, ymax + my);
    hk::CloseSegment();
    SetPhysicalSize();
}

void CNDCControl::SetPhysicalSize()
{
    if (!hk::IsValidKey(m_segment))
        return;
    const QScreen* screen = GetWidget() && GetWidget()->screen() ? GetWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->size() : QSize(640, 480);
    hk::OpenSegmentByKey(m_segment);
    hk::SetDriverOptions(
        QString::asprintf("physical size = (%f, %f)", pixels.width() * PixelsToCm, pixels.height() * PixelsToCm));
    hk::CloseSegment();
}

BOOL CNDCControl::DestroyWindow()
{
    if (hk::IsValidKey(m_segment))
        hk::DeleteByKey(m_segment);
    m_segment = hk::InvalidKey;
    m_created = 0;
    m_dragging = 0;
    return CWnd::DestroyWindow();
}

LRESULT CNDCControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WmCtlColorDlg || message == WmCtlColorStatic) && m_created && IsWindowVisible()) {
        RedrawThroughView();
        return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CNDCControl::OnPaint(CDC& dc)
{
    // The kit paints the picture; this only keeps the segment fresh.
    (void)dc;
    if (m_created && IsWindowVisible())
        RedrawThroughView();
}

BOOL CNDCControl::OnEraseBkgnd(CDC& dc)
{
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

bool CNDCControl::ToWorld(CPoint pt, hk::DPt* world) const
{
    return hk::ComputeCoordinates(m_segment, QStringLiteral("local pixels"), hk::DPt{double(pt.x), double(pt.y), 0},
                                  QStringLiteral("world"), world);
}

void CNDCControl::OnLButtonDown(UINT, CPoint pt)
{
    if (!hk::IsValidKey(m_segment))
        return;
    m_stored = Pnt();
    hk::OpenSegmentByKey(m_segment);
    hk::DPt world;
    const bool ok = ToWorld(pt, &world);
    hk::CloseSegment();
    if (!ok)
        return;
    m_stored.SetX(world.x);
    m_stored.SetY(world.y);
    m_dragging = 1;
}

void CNDCControl::OnMouseMove(UINT, CPoint pt)
{
    if (!hk::IsValidKey(m_segment) || !m_dragging)
        return;
    hk::OpenSegmentByKey(m_segment);
    hk::DPt world;
    if (ToWorld(pt, &world)) {
        const float dx = float(world.x - m_stored.GetX()), dy = float(world.y - m_stored.GetY());
        const hk::Camera cam = hk::ShowNetCamera(m_segment);
        hk::SetCameraTarget(cam.target.x - dx, cam.target.y - dy, cam.target.z);
        hk::SetCameraPosition(cam.position.x - dx, cam.position.y - dy, cam.position.z);
    }
    hk::CloseSegment();
    Invalidate(FALSE);
    RedrawThroughView();
}

void CNDCControl::OnLButtonUp(UINT, CPoint)
{
    m_dragging = 0;
}

void CNDCControl::OnLButtonDblClk(UINT flags, CPoint pt)
{
    const CRect client = GetClientRect();
    if (hk::IsValidKey(m_segment) && pt.x > client.left && pt.x < client.right && pt.y > client.top &&
        pt.y < client.bottom) {
        if (viewServices().showMapViewBar)
            viewServices().showMapViewBar(GetParent());
    }
    CWnd::OnLButtonDblClk(flags, pt);
}
