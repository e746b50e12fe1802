/*
 * Camera operators for left-button dragging, with pan also answering the middle button. A press
 * marks the operator as started and records a reference point, moves act only while that mark is
 * set, and a release clears it. Orbit, pan and zoom change the camera during the drag, while the
 * zoom window only draws a rectangle and places the camera on release. Camera changes go through
 * the view's scene segment, and helper shapes are drawn into separate segments that are emptied
 * before they are drawn again. A graphics segment that is opened here must be closed before
 * control leaves the function.
 */
#include "view/NDCOperators.h"

#include "view/DoublePrecision.h"
#include "view/NDCView.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

// Null when the operator sits on a view of another type, so callers must test the result.
NDCView* Ndc(HBaseOperator* op)
{
    return dynamic_cast<NDCView*>(op->GetView());
}

// Does nothing on a view that is not an NDCView; the flags go to SafeUpdate unchanged.
void Redraw(HBaseOperator* op, int flags)
{
    if (NDCView* view = Ndc(op))
        view->SafeUpdate(flags);
}

// Moves within a drag pass false for both flags and the end of a drag passes true for both, so
// listeners can tell interim positions from the final one. The view must exist here.
void CameraChanged(HBaseOperator* op, bool emitMessage, bool smooth)
{
    op->GetView()->CameraPositionChanged(emitMessage, smooth);
}

// The end of a drag: the camera's listeners hear of the move once more.
int EndDrag(HBaseOperator* op, int redrawFlags)
{
    // Cleared before the redraw, because a started operator keeps the map in its drag-only redraw.
    op->SetOperatorStarted(false);
    CameraChanged(op, true, true);
    Redraw(op, redrawFlags);
    return HBaseOperator::Ready;
}

void PushCamera()
{
    // The view window keeps the camera in its history (filled by the program).
    if (viewServices().pushCamera)
        viewServices().pushCamera();
}

// A NaN or infinite coordinate would spread through the camera arithmetic, so callers drop such
// points first.
bool Finite(const hk::DPt& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Every camera operator may pick in the model while it is installed.
void MakeModelSelectable(HBaseView* view)
{
    HBaseModel* model = view ? view->GetModel() : nullptr;
    // The constructors call this with whatever view they get, so a missing view, model or model
    // key just leaves selectability alone.
    if (!model || !hk::IsValidKey(model->GetModelKey()))
        return;
    hk::OpenSegmentByKey(model->GetModelKey());
    hk::SetSelectability(QStringLiteral("geometry=on"));
    hk::CloseSegment();
}

// Empties a segment of its geometry so that a shape drawn on every move does not pile up; an
// invalid key is ignored.
void FlushGeometry(hk::Key segment)
{
    if (hk::IsValidKey(segment))
        FlushSegmentContents(hk::ShowSegment(segment), QStringLiteral("geometry"));
}

// Returns whether the camera was taken. An NDCView decides that itself in ApplyCamera; on another
// view the camera is written straight into the scene segment and the answer is true.
bool SetCamera(HBaseOperator* op, const hk::Camera& camera)
{
    HBaseView* view = op->GetView();
    if (NDCView* ndc = Ndc(op))
        return ndc->ApplyCamera(view->GetSceneKey(), camera);
    hk::OpenSegmentByKey(view->GetSceneKey());
    hk::SetCamera(camera);
    hk::CloseSegment();
    return true;
}

// The twelve edges of a box.
void InsertWireBox(const hk::DPt& lo, const hk::DPt& hi)
{
    // The bits of the corner number choose the high or low side: bit 0 for x, bit 1 for y, bit 2
    // for z. Corner 5 (binary 101) is hi.x, lo.y, hi.z.
    auto corner = [&](int i) {
        return hk::Pt{float(i & 1 ? hi.x : lo.x), float(i & 2 ? hi.y : lo.y), float(i & 4 ? hi.z : lo.z)};
    };
    // Each pair differs in one bit, so it is an edge along one axis: the first four run along x,
    // the next four along y, the last four along z. The lines go into whichever segment the caller
    // has open.
    static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const hk::Pt a = corner(e[0]), b = corner(e[1]);
        hk::InsertLine(a.x, a.y, a.z, b.x, b.y, b.z);
    }
}

} // namespace

// ------------------------------------------------------------------ orbit

NDCOpCameraOrbit::NDCOpCameraOrbit(HBaseView* view) : HBaseOperator(view)
{
    MakeModelSelectable(view);
}

HBaseOperator* NDCOpCameraOrbit::Clone()
{
    return new NDCOpCameraOrbit(GetView());
}

// Lifts a window point onto a unit ball facing the viewer: (0.6, 0) becomes (0.6, 0, 0.8). Points
// outside the unit circle are pulled back to its rim with z = 0, so (3, 4) becomes (0.6, 0.8, 0),
// which also keeps the square root's argument from going negative.
hk::DPt NDCOpCameraOrbit::SpherePoint(double x, double y)
{
    const double d = std::sqrt(x * x + y * y);
    if (d > 1)
        return {x / d, y / d, 0};
    return {x, y, std::sqrt(1 - d * d)};
}

int NDCOpCameraOrbit::OnLButtonDown(HEventInfo& event)
{
    SetOperatorStarted(true);
    HBaseView* view = GetView();
    if (m_showBox) {
        const hk::Key construction = view->GetConstructionKey();
        FlushGeometry(construction);
        hk::DPt lo, hi;
        HBaseModel* model = view->GetModel();
        // The box is computed last in the test, so lo and hi are used only when the model has one.
        if (hk::IsValidKey(construction) && model && hk::ComputeBoundingBox(model->GetModelKey(), &lo, &hi)) {
            hk::OpenSegmentByKey(construction);
            InsertWireBox(lo, hi);
            hk::CloseSegment();
        }
        Redraw(this, 0);
    }
    const hk::DPt pos = event.GetMouseWindowPos();
    GetFirstPoint() = SpherePoint(pos.x, pos.y);
    // The raw window position is kept beside the sphere point: the sphere points give the axis of
    // the turn, the window distance gives its size.
    m_lastMouse[0] = float(pos.x), m_lastMouse[1] = float(pos.y);
    return NotHandled;
}

int NDCOpCameraOrbit::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonDownAndMove(event);
    HBaseView* view = GetView();
    view->SetViewMode(1); // free: no fixed view direction any more
    const hk::DPt pos = event.GetMouseWindowPos();
    if (!Finite(pos))
        return NotHandled;
    GetNewPoint() = SpherePoint(pos.x, pos.y);
    // The cross product of the old and new sphere points is the axis of the turn. Equal points
    // give a zero vector, which has no direction to normalise, so the camera then stays as it is.
    hk::DPt a = hk::ComputeCrossProduct(GetFirstPoint(), GetNewPoint());
    const double t = 90 * std::hypot(pos.x - m_lastMouse[0], pos.y - m_lastMouse[1]); // degrees per window unit
    if (a.x != 0 || a.y != 0 || a.z != 0) {
        if (view->GetHandedness() == 1)
            a.y = -a.y, a.z = -a.z;
        a = hk::ComputeNormalizedVector(a);
        // With a of length 1, its dot product with its own projection is the sum of the two
        // squared components kept, that is 1 minus the square of the one left out. An axis along x
        // therefore gives acos(0), about 1.571, for vertical and 0 for the other two. Values
        // within 0.001 of 1 count as no turn, which suppresses small sideways drift.
        auto beta = [&a](const hk::DPt& projection) {
            const double d = hk::ComputeDotProduct(a, projection);
            if (std::fabs(d) >= 0.999 && std::fabs(d) <= 1.001)
                return 0.0;
            return std::acos(std::clamp(d, -1.0, 1.0));
        };
        // Example: a drag from (0, 0) to (0, 0.1) gives t = 9 and the axis (-1, 0, 0), so vertical
        // is 1.571 * 9, about 14.1, and turns negative below, while horizontal and roll are 0.
        float vertical = float(beta({0, a.y, a.z}) * t);
        float horizontal = float(beta({a.x, 0, a.z}) * t);
        float roll = float(beta({a.x, a.y, 0}) * t);
        if (a.x < 0)
            vertical = -vertical;
        if (a.y >= 0)
            horizontal = -horizontal;
        if (a.z >= 0)
            roll = -roll;
        // The angles are stored before the locks are applied, so a locked direction still shows
        // the angle it would have turned.
        m_angles[0] = vertical, m_angles[1] = horizontal, m_angles[2] = roll;
        hk::OpenSegmentByKey(view->GetSceneKey());
        // The turns are separate calls so that each lock can drop its own without touching the
        // others.
        if (!m_lockHorizontal)
            hk::OrbitCamera(horizontal, 0);
        if (!m_lockVertical)
            hk::OrbitCamera(0, vertical);
        if (!m_lockRoll)
            hk::RollCamera(roll);
        hk::CloseSegment();
        CameraChanged(this, false, false);
    }
    // Both reference points move on, so each move turns the camera by the step since the last one
    // and not by the whole drag.
    GetFirstPoint() = GetNewPoint();
    m_lastMouse[0] = float(pos.x), m_lastMouse[1] = float(pos.y);
    Redraw(this, 0);
    return NotHandled;
}

int NDCOpCameraOrbit::OnLButtonUp(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonUp(event);
    SetOperatorStarted(false);
    if (m_showBox) {
        // Takes away the box drawn at button down.
        FlushGeometry(GetView()->GetConstructionKey());
        Redraw(this, 0);
    }
    CameraChanged(this, true, true);
    return Ready;
}

// ------------------------------------------------------------------ pan

NDCOpCameraPan::NDCOpCameraPan(HBaseView* view) : HBaseOperator(view)
{
    MakeModelSelectable(view);
}

HBaseOperator* NDCOpCameraPan::Clone()
{
    return new NDCOpCameraPan(GetView());
}

int NDCOpCameraPan::OnLButtonDown(HEventInfo& event)
{
    // The camera goes into the history before the drag changes it, so the entry holds the view
    // from before the pan.
    PushCamera();
    SetOperatorStarted(true);
    GetFirstPoint() = GetNewPoint() = event.GetMouseWorldPos();
    return NotHandled;
}

int NDCOpCameraPan::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonDownAndMove(event);
    GetNewPoint() = event.GetMouseWorldPos();
    const hk::DPt& first = GetFirstPoint();
    const hk::DPt d{GetNewPoint().x - first.x, GetNewPoint().y - first.y, GetNewPoint().z - first.z};
    // the first point stays: the world point grabbed stays under the pointer
    hk::Camera camera = hk::ShowNetCamera(GetView()->GetSceneKey());
    // Target and position shift by the same amount, which keeps viewing direction and distance. If
    // x = 10 was grabbed and the pointer is now over x = 12, both move by -2. The offset is what
    // remains after earlier moves, because the world position is read anew on each event.
    camera.target = {camera.target.x - d.x, camera.target.y - d.y, camera.target.z - d.z};
    camera.position = {camera.position.x - d.x, camera.position.y - d.y, camera.position.z - d.z};
    // Listeners hear of the move only if the view took the camera.
    if (SetCamera(this, camera))
        CameraChanged(this, false, false);
    Redraw(this, 0);
    return NotHandled;
}

int NDCOpCameraPan::OnLButtonUp(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonUp(event);
    return EndDrag(this, 0);
}

// The middle button shares the left button's drag; only an event outside a drag goes to the base
// class's own middle-button handler.
int NDCOpCameraPan::OnMButtonUp(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnMButtonUp(event);
    return OnLButtonUp(event);
}

// ------------------------------------------------------------------ zoom

NDCOpCameraZoom::NDCOpCameraZoom(HBaseView* view) : HBaseOperator(view)
{
    MakeModelSelectable(view);
}

HBaseOperator* NDCOpCameraZoom::Clone()
{
    return new NDCOpCameraZoom(GetView());
}

int NDCOpCameraZoom::OnLButtonDown(HEventInfo& event)
{
    PushCamera();
    SetOperatorStarted(true);
    GetFirstPoint() = GetNewPoint() = event.GetMouseWindowPos();
    const hk::Camera camera = hk::ShowNetCamera(GetView()->GetSceneKey());
    const hk::DPt toPosition{camera.position.x - camera.target.x, camera.position.y - camera.target.y,
                             camera.position.z - camera.target.z};
    // The zoom is worked out from this snapshot on every move, so rounding does not add up and
    // moving the pointer back to its starting height restores the starting size.
    m_target = camera.target;
    m_width = camera.width;
    m_height = camera.height;
    m_distance = hk::ComputeVectorLength(toPosition);
    m_direction = hk::ComputeNormalizedVector(toPosition);
    return NotHandled;
}

int NDCOpCameraZoom::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonDownAndMove(event);
    GetNewPoint() = event.GetMouseWindowPos();
    const double a = GetNewPoint().y - GetFirstPoint().y; // upward zooms in
    if (!std::isfinite(a))
        return NotHandled;
    hk::Camera camera = hk::ShowNetCamera(GetView()->GetSceneKey());
    // A field this small is left alone, and the move ends without a redraw.
    if (camera.width < 0.01 || camera.height < 0.01)
        return NotHandled;
    const double now = std::hypot(camera.position.x - camera.target.x, camera.position.y - camera.target.y,
                                  camera.position.z - camera.target.z);
    if (now > 1e-7 && a < 0.99) {
        // The factor 1 - a scales distance and field alike: a = 0.5 halves both, a = -0.5 makes
        // them 1.5 times as large. Near a = 1 the factor would reach zero and then turn negative,
        // putting the camera on or behind its target, so beyond 0.99 the last values stay.
        const double d = m_distance * (1 - a);
        camera.position = {m_target.x + m_direction.x * d, m_target.y + m_direction.y * d,
                           m_target.z + m_direction.z * d};
    }
    if (a <= 0.99) {
        // never closer than a field of 0.05: the map stays readable
        camera.width = std::max(m_width * (1 - a), 0.05);
        camera.height = std::max(m_height * (1 - a), 0.05);
    }
    SetCamera(this, camera);
    CameraChanged(this, false, false);
    Redraw(this, 1);
    return NotHandled;
}

int NDCOpCameraZoom::OnLButtonUp(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonUp(event);
    return EndDrag(this, 1);
}

// ------------------------------------------------------------------ zoom window

NDCOpCameraZoomBox::NDCOpCameraZoomBox(HBaseView* view) : HBaseOperator(view)
{
    MakeModelSelectable(view);
    // Besides the model's geometry, this operator turns on selection for the scene segment.
    if (view && hk::IsValidKey(view->GetSceneKey())) {
        hk::OpenSegmentByKey(view->GetSceneKey());
        hk::SetSelectability(QStringLiteral("on"));
        hk::CloseSegment();
    }
}

HBaseOperator* NDCOpCameraZoomBox::Clone()
{
    return new NDCOpCameraZoomBox(GetView());
}

int NDCOpCameraZoomBox::OnLButtonDown(HEventInfo& event)
{
    GetFirstPoint() = GetNewPoint() = event.GetMouseWindowPos();
    // A further press during a running drag only restarts the rectangle at the new point.
    if (!OperatorStarted()) {
        m_zoomDone = false;
        SetOperatorStarted(true);
    }
    return NotHandled;
}

int NDCOpCameraZoomBox::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonDownAndMove(event);
    GetNewPoint() = event.GetMouseWindowPos();
    const hk::Key band = GetView()->GetWindowspaceKey();
    FlushGeometry(band);
    const hk::DPt& a = GetFirstPoint();
    const hk::DPt& b = GetNewPoint();
    hk::OpenSegmentByKey(band);
    // The first corner is repeated as the fifth point to close the outline.
    const hk::Pt rectangle[5] = {{float(a.x), float(a.y), 0},
                                 {float(b.x), float(a.y), 0},
                                 {float(b.x), float(b.y), 0},
                                 {float(a.x), float(b.y), 0},
                                 {float(a.x), float(a.y), 0}};
    hk::InsertPolyline(5, rectangle);
    if (m_showCentre) {
        hk::InsertMarker(float((a.x + b.x) / 2), float((a.y + b.y) / 2), 0);
        hk::SetVisibility(QStringLiteral("markers = on"));
    }
    hk::CloseSegment();
    Redraw(this, 1);
    return NotHandled;
}

int NDCOpCameraZoomBox::OnLButtonUp(HEventInfo& event)
{
    if (!OperatorStarted())
        return HBaseOperator::OnLButtonUp(event);
    PushCamera();
    GetNewPoint() = event.GetMouseWindowPos();
    // The comparison is exact, so even the smallest movement counts as a drag.
    if (GetNewPoint().x == GetFirstPoint().x && GetNewPoint().y == GetFirstPoint().y) {
        SetOperatorStarted(false); // a click, not a drag
        return Cancel;
    }
    m_corner1 = GetFirstPoint();
    m_corner2 = GetNewPoint();
    m_zoomDone = true;
    const hk::Key band = GetView()->GetWindowspaceKey();
    FlushGeometry(band);
    hk::OpenSegmentByKey(band);
    // Takes back the marker visibility that the moves set on this segment.
    hk::UnSetOneVisibility(QStringLiteral("markers"));
    hk::CloseSegment();
    return Finish();
}

// The camera onto what the rectangle holds.
int NDCOpCameraZoomBox::Finish()
{
    HBaseView* view = GetView();
    NDCView* ndc = Ndc(this);
    // Whatever way this ends, the drag is over: a started operator would keep
    // the map in its drag-only redraw.
    auto done = [&](int result) {
        m_zoomDone = false;
        SetOperatorStarted(false);
        if (ndc)
            ndc->DrawStakeArrow(1);
        Redraw(this, 1);
        return result;
    };
    const double aspect = ndc ? ndc->WindowAspectRatio() : 1.0;
    // Sorting the corners makes the result the same whichever way the rectangle was drawn.
    const hk::DPt lo{std::min(m_corner1.x, m_corner2.x), std::min(m_corner1.y, m_corner2.y), 0};
    const hk::DPt hi{std::max(m_corner1.x, m_corner2.x), std::max(m_corner1.y, m_corner2.y), 0};
    m_corner1 = lo, m_corner2 = hi;
    if (!Finite(lo) || !Finite(hi) || (lo.x == hi.x && lo.y == hi.y))
        return done(Ready);

    const hk::Key scene = view->GetSceneKey();
    if (ndc && ndc->GetZoomSelectionBusy()) {
        // entered again while a zoom of its own runs: that run finishes the job
        return NotHandled;
    }

    hk::Camera camera = hk::ShowNetCamera(scene);
    const hk::DPt p = camera.position, t = camera.target;
    // The horizontal direction from target to camera, used to keep the bearing of a tilted view. A
    // camera straight above its target has none, and the y axis stands in so that there is
    // something to normalise.
    hk::DPt u{p.x - t.x, p.y - t.y, 0};
    if (u.x == 0 && u.y == 0)
        u = {0, 1, 0};
    u = hk::ComputeNormalizedVector(u);
    hk::DPt w1, w2;
    // The corners must be converted while the old camera is still set, since the window position
    // means a world point only under that camera. If either fails, the camera is not moved.
    if (!hk::ComputeCoordinates(scene, QStringLiteral("local window"), lo, QStringLiteral("world"), &w1)
        || !hk::ComputeCoordinates(scene, QStringLiteral("local window"), hi, QStringLiteral("world"), &w2))
        return done(Ready);
    // The map shows the box the user drew: its middle in the map's middle.
    // Centring on something inside it instead moved the map off the box,
    // and a box drawn around a point near its edge zoomed out.
    const hk::DPt s{(w1.x + w2.x) / 2, (w1.y + w2.y) / 2, t.z};
    const double L = std::hypot(w1.x - w2.x, w1.y - w2.y);
    if (L < 0.01)
        return done(Ready);
    // The camera keeps its height unless it is level with the target. In the orthographic case it
    // is put straight above the centre, and an equal height would make position and target
    // coincide.
    double h = p.z;
    if (p.z == t.z)
        h = t.z != 0 ? 2.5 * t.z : 2.5 * L;
    camera.target = {s.x, s.y, t.z};
    if (camera.projection == hk::Projection::Orthographic)
        camera.position = {s.x, s.y, h};
    else
        camera.position = {s.x + u.x * 2.5 * L, s.y + u.y * 2.5 * L, h};
    // A box of another shape than the window is widened, never cut.
    const double W = std::fabs(w2.x - w1.x);
    const double H = std::fabs(w2.y - w1.y);
    const double shape = aspect > 0 && std::isfinite(aspect) ? aspect : 1.0;
    // The width is tried first and the height follows from the window's shape. A 4 by 2 box in a
    // window of aspect 4 would get height 1, too low for the box, so the height becomes 2 and the
    // width 8.
    double fw = W, fh = W / shape;
    if (fh < H) {
        fh = H;
        fw = H * shape;
    }
    camera.width = std::max(fw, 0.05);
    camera.height = std::max(fh, 0.05);
    SetCamera(this, camera);
    return done(Ready);
}
