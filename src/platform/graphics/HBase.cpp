/*
 * Ties models, views and pointer operators to the hk segment tree. A view's window segment holds a
 * scene, which includes the model's segment, and beside it a windowspace segment for overlays.
 * Pointer events keep pixels and convert them through their view, selections send their keys to
 * the view's window as a highlight, and the zoom box turns a drag into a new scene camera. Init
 * must run before the scene and windowspace keys are used, since the constructor makes the window
 * segment but not these.
 */
#include "platform/graphics/HBase.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
// These number the default names and only count up, so a deleted model or window does not pass its
// number to a later one.
int g_models = 0;
int g_views = 0;
} // namespace

HBaseModel::HBaseModel() = default;

HBaseModel::~HBaseModel()
{
    if (m_modelKey != hk::InvalidKey && hk::IsValidKey(m_modelKey))
        hk::DeleteByKey(m_modelKey);
}

void HBaseModel::Init()
{
    if (m_modelKey != hk::InvalidKey && hk::IsValidKey(m_modelKey))
        return;
    m_modelKey = hk::CreateSegment(QStringLiteral("?include library/model_%1").arg(g_models++));
}

void HBaseModel::Flush()
{
    if (m_modelKey != hk::InvalidKey && hk::IsValidKey(m_modelKey))
        hk::FlushContentsByKey(m_modelKey, QStringLiteral("everything"));
}

// Inverse of GetMouseWindowPos: in an 800 x 600 window, (-0.5, 0.5) becomes pixel (200, 150). The
// y axis flips because pixels count downwards.
void HEventInfo::SetWindowPoint(Type type, double x, double y, unsigned flags)
{
    const QSize size = m_view ? hk::ShowWindowSize(m_view->GetViewKey()) : QSize();
    SetPoint(type, (x + 1) / 2 * size.width(), (1 - y) / 2 * size.height(), flags);
}

hk::DPt HEventInfo::GetMouseWindowPos() const
{
    const QSize size = m_view ? hk::ShowWindowSize(m_view->GetViewKey()) : QSize();
    // QSize() is -1 x -1, so this catches a missing view as well as an empty window, and no
    // division by zero follows.
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    return {2 * m_pixel.x() / size.width() - 1, 1 - 2 * m_pixel.y() / size.height(), 0};
}

hk::DPt HEventInfo::GetMouseWorldPos() const
{
    hk::DPt world;
    if (!m_view || !hk::ComputeCoordinates(m_view->GetSceneKey(), QStringLiteral("local window"),
                                           GetMouseWindowPos(), QStringLiteral("world"), &world))
        return {};
    return world;
}

// A key is held once and in order of selection, so GetAt(0) is the one selected longest ago.
void HSelectionSet::Select(hk::Key key)
{
    if (!IsSelected(key)) {
        m_keys.push_back(key);
        ShowHighlight();
    }
}

void HSelectionSet::DeSelect(hk::Key key)
{
    const size_t before = m_keys.size();
    m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), key), m_keys.end());
    if (m_keys.size() != before)
        ShowHighlight();
}

void HSelectionSet::DeSelectAll()
{
    if (m_keys.empty())
        return;
    m_keys.clear();
    ShowHighlight();
}

// Sends the complete key list and style, not the change, so callers update m_keys first.
void HSelectionSet::ShowHighlight() const
{
    if (!m_view)
        return;
    hk::Highlight h;
    h.keys = m_keys;
    h.colour = m_highlight;
    h.markerFactor = m_highlightMarkerSize;
    h.lineWeight = m_highlightLineWeight;
    hk::SetWindowHighlight(m_view->GetViewKey(), h);
}

bool HSelectionSet::IsSelected(hk::Key key) const
{
    return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
}

// Without an instance name the windows become window0, window1 and so on; without a widget the
// size starts at 320 x 240. The widget is just remembered here and attached at the end of Init.
HBaseView::HBaseView(HBaseModel* model, const QString& alias, const QString& driver, const QString& instance,
                     QWidget* window)
    : m_model(model), m_alias(alias), m_driver(driver), m_widget(window)
{
    QString name = instance.isEmpty() ? QStringLiteral("window%1").arg(g_views++) : instance;
    m_windowKey = hk::CreateWindow(name, window ? window->size() : QSize(320, 240));
    if (!alias.isEmpty())
        hk::DefineAlias(alias, hk::ShowSegment(m_windowKey));
}

// Removes the window segment alone: the model, operator and selection set are plain pointers that
// the view does not delete.
HBaseView::~HBaseView()
{
    if (hk::IsValidKey(m_windowKey)) {
        hk::DetachWidget(m_windowKey);
        hk::DeleteByKey(m_windowKey);
    }
}

// The opens nest as window, scene, construction. The two closes after construction lead back to
// the window, so windowspace becomes a sibling of the scene and does not inherit its camera.
void HBaseView::Init()
{
    hk::OpenSegmentByKey(m_windowKey);
    m_sceneKey = hk::OpenSegment(QStringLiteral("scene"));
    hk::Camera cam;
    cam.position = {0, 0, 1000};
    cam.target = {0, 0, 0};
    cam.width = cam.height = 100;
    hk::SetCamera(cam);
    m_lightKey = hk::InsertDistantLight(1, 1, 1);
    if (m_model) {
        // The model's segment must exist before its key is included. Init keeps a segment already
        // made, so several views can share one model.
        m_model->Init();
        hk::IncludeSegmentByKey(m_model->GetModelKey());
    }
    m_constructionKey = hk::OpenSegment(QStringLiteral("construction"));
    hk::CloseSegment();
    hk::CloseSegment();
    // window space: drawn over the scene in pixels of a -1..1 window
    m_windowspaceKey = hk::OpenSegment(QStringLiteral("windowspace"));
    hk::SetCameraByVolume(QStringLiteral("stretched"), -1, 1, -1, 1);
    hk::CloseSegment();
    hk::CloseSegment();
    if (m_widget)
        AttachWidget(m_widget);
}

void HBaseView::AttachWidget(QWidget* widget)
{
    m_widget = widget;
    hk::AttachWidget(m_windowKey, widget);
}

void HBaseView::SetWindowSize(QSize size)
{
    hk::SetWindowSize(m_windowKey, size);
}

QImage HBaseView::RenderImage()
{
    return hk::RenderImage(m_windowKey);
}

void HBaseView::Update()
{
    hk::UpdateDisplay();
}

int HBaseOperator::OnMouseMove(HEventInfo& event)
{
    if (event.GetFlags() & HEventInfo::LButtonFlag)
        return OnLButtonDownAndMove(event);
    if (event.GetFlags() & HEventInfo::MButtonFlag)
        return OnMButtonDownAndMove(event);
    return NotHandled;
}

void HBaseView::SetProjMode(int mode)
{
    m_projMode = mode;
    if (mode != ProjPerspective && mode != ProjOrthographic)
        return;
    if (!hk::IsValidKey(m_sceneKey))
        return;
    hk::OpenSegmentByKey(m_sceneKey);
    hk::SetCameraProjection(mode == ProjPerspective ? QStringLiteral("perspective") : QStringLiteral("orthographic"));
    hk::CloseSegment();
}

// ------------------------------------------------------------------ zoom box

int HOpCameraZoomBox::OnLButtonDown(HEventInfo& event)
{
    SetOperatorStarted(true);
    GetFirstPoint() = GetNewPoint() = event.GetMouseWindowPos();
    return NotHandled;
}

int HOpCameraZoomBox::OnLButtonDownAndMove(HEventInfo& event)
{
    // Without a press seen by this operator there is no first point to draw from.
    if (!OperatorStarted())
        return NotHandled;
    GetNewPoint() = event.GetMouseWindowPos();
    const hk::Key band = GetView()->GetWindowspaceKey();
    if (!hk::IsValidKey(band))
        return NotHandled;
    // Removes the rectangle of the previous move; otherwise each move would add another.
    hk::FlushContentsByKey(band, QStringLiteral("geometry"));
    const hk::DPt& a = GetFirstPoint();
    const hk::DPt& b = GetNewPoint();
    const hk::Pt rectangle[5] = {{float(a.x), float(a.y), 0},
                                 {float(b.x), float(a.y), 0},
                                 {float(b.x), float(b.y), 0},
                                 {float(a.x), float(b.y), 0},
                                 {float(a.x), float(a.y), 0}};
    hk::OpenSegmentByKey(band);
    hk::InsertPolyline(5, rectangle);
    hk::CloseSegment();
    GetView()->Update();
    return NotHandled;
}

void HOpCameraZoomBox::ClearBand()
{
    const hk::Key band = GetView()->GetWindowspaceKey();
    if (hk::IsValidKey(band))
        hk::FlushContentsByKey(band, QStringLiteral("geometry"));
}

int HOpCameraZoomBox::OnLButtonUp(HEventInfo& event)
{
    if (!OperatorStarted())
        return NotHandled;
    SetOperatorStarted(false);
    GetNewPoint() = event.GetMouseWindowPos();
    ClearBand();
    HBaseView* view = GetView();
    const hk::DPt a = GetFirstPoint(), b = GetNewPoint();
    const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
    const hk::Key scene = view->GetSceneKey();
    // The tests below are written as !(dx > 1e-6) so that NaN cancels too. A strip that is flat in
    // just one direction also counts as having no area.
    hk::DPt wa, wb;
    // A click, or a rectangle without area, is no zoom.
    if (!(dx > 1e-6) || !(dy > 1e-6)
        || !hk::ComputeCoordinates(scene, QStringLiteral("local window"), {a.x, a.y, 0}, QStringLiteral("world"), &wa)
        || !hk::ComputeCoordinates(scene, QStringLiteral("local window"), {b.x, b.y, 0}, QStringLiteral("world"), &wb)) {
        view->Update();
        return Cancel;
    }
    hk::Camera c = hk::ShowNetCamera(scene);
    const hk::DPt centre{(wa.x + wb.x) / 2, (wa.y + wb.y) / 2, (wa.z + wb.z) / 2};
    // Taken before the target changes: added to the new centre, this offset keeps the viewing
    // direction and distance.
    const hk::DPt eye{c.position.x - c.target.x, c.position.y - c.target.y, c.position.z - c.target.z};
    // The rectangle's share of the window, widened to the camera's shape.
    double width = c.width * dx / 2, height = c.height * dy / 2;
    // The window is 2 units across, hence the halves above. With a 100 x 100 camera, dx 0.5 and dy
    // 1 give 25 x 50; the shape is 1, so the width grows to 50 and the whole rectangle stays in
    // view.
    const double shape = c.height > 0 ? c.width / c.height : 1.0;
    if (width / height > shape)
        height = width / shape;
    else
        width = height * shape;
    c.target = centre;
    c.position = {centre.x + eye.x, centre.y + eye.y, centre.z + eye.z};
    c.width = width;
    c.height = height;
    // A camera field of zero can give NaN above; a result that is not finite is not stored, and
    // the view is just redrawn without the rectangle.
    if (std::isfinite(c.width) && std::isfinite(c.height) && std::isfinite(centre.x) && std::isfinite(centre.y)
        && std::isfinite(centre.z)) {
        hk::OpenSegmentByKey(scene);
        hk::SetCamera(c);
        hk::CloseSegment();
        view->CameraPositionChanged(true, false);
    }
    view->Update();
    return Ready;
}
