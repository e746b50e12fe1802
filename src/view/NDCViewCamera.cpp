// The map view's camera: fits, centring, view directions, steps, saved
// states, the perspective from points, the section grid and the view
// rotation. World units come in; the kit works in scene units (the model
// origin taken off).

#include "view/NDCView.h"

#include "view/NDCModel.h"

#include "tools/Angles.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"

#include <algorithm>
#include <cmath>

namespace {

// std::isfinite is false for NaN as well as for both infinities, so one bad coordinate is enough
// to reject the point.
bool Finite(const hk::DPt& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Covers the numbers of a camera: both points, the up vector and the field. The projection is not
// a number and is not looked at.
bool Finite(const hk::Camera& c)
{
    return Finite(c.position) && Finite(c.target) && Finite(c.up) && std::isfinite(c.width)
           && std::isfinite(c.height);
}

hk::DPt Minus(const hk::DPt& a, const hk::DPt& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Elevation is deliberately left out of the test. A point without one still has a place in plan,
// and CenterOnPoint and SetPerspectiveFromPoints put 0 for a NOVALUE elevation.
bool Missing(const Pnt& p)
{
    return !p.IsDefined() || p.GetX() == NOVALUE || p.GetY() == NOVALUE;
}

// Azimuth in degrees, clockwise from north, from (x0, y0) to (x1, y1).
double Azimuth(double x0, double y0, double x1, double y1)
{
    // The east difference goes first into atan2, which turns the mathematical angle into one
    // clockwise from north. From (0, 0) to (1, 0) it is atan2(1, 0) = 90, to (0, -1) it is 180.
    return angles::wrap360(std::atan2(x1 - x0, y1 - y0) * 180.0 / M_PI);
}

} // namespace

// Every camera change goes through here: a value that is not finite leaves
// the camera as it was.
bool NDCView::ApplyCamera(hk::Key segment, const hk::Camera& c)
{
    // The test comes before the segment is opened, so a refusal needs no matching CloseSegment.
    if (!Finite(c))
        return false;
    hk::OpenSegmentByKey(segment);
    hk::SetCamera(c);
    hk::CloseSegment();
    return true;
}

double NDCView::WindowAspectRatio() const
{
    const QSize s = hk::ShowWindowSize(GetViewKey());
    // A window without a size would give a division by zero in the fits, which divide by this
    // ratio; they get a square instead.
    if (s.width() <= 0 || s.height() <= 0)
        return 1.0;
    // The cast keeps the division out of integers: 800 x 600 gives 1.333, not 1.
    return double(s.width()) / s.height();
}

// Fits the field to the scene's plan extents and keeps the direction the eye looks from. The
// centre is written at the end, even when the camera was left alone; on the early return for a
// scene without a box it stays untouched, so callers should initialise it.
void NDCView::FitToScene(hk::DPt* centre)
{
    const double aspect = WindowAspectRatio();
    const hk::Key scene = GetSceneKey();
    const QString scenePath = hk::ShowSegment(scene);
    // the navigation cube must not count in the box
    const QString navcube = scenePath + QStringLiteral("/navcube");
    const bool movedCube = hk::SegmentExists(navcube);
    if (movedCube)
        hk::RenameSegment(navcube, QStringLiteral("?include library/navcube"));
    hk::DPt lo, hi;
    const bool haveBox = hk::ComputeBoundingBox(scene, &lo, &hi);
    // The cube goes back right after the measurement, ahead of the early return below; a return
    // placed before this would leave the scene without its cube.
    if (movedCube)
        hk::RenameSegment(QStringLiteral("?include library/navcube"), navcube);
    double xmin = std::min(lo.x, hi.x), xmax = std::max(lo.x, hi.x);
    double ymin = std::min(lo.y, hi.y), ymax = std::max(lo.y, hi.y);
    // The background layers' extents, in world coordinates, replace the box.
    double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    // The service may be unset, and calling an empty std::function throws, hence the test before
    // the call.
    const bool haveLayers = viewServices().backgroundExtents && viewServices().backgroundExtents(&bx0, &by0, &bx1, &by1);
    if (haveLayers) {
        const NDCModel* model = GetNdcModel();
        const double ox = model ? model->OriginX() : 0.0, oy = model ? model->OriginY() : 0.0;
        // Layer extents are world values and the camera works without the model origin: with
        // OriginX at 500000, a layer from 500100 to 500300 spans 100 to 300 here.
        xmin = bx0 - ox;
        xmax = bx1 - ox;
        ymin = by0 - oy;
        ymax = by1 - oy;
    } else if (!haveBox) {
        return;
    }
    const double w = xmax - xmin, h = ymax - ymin;
    // a very small scene (a point or two) gets a wide border to be seen at all
    const double f = (w <= 2 && h <= 2) ? 500 : 1;
    // The border is 5 % of the size on both sides, or 25 times the size for a small scene. A 2 x 1
    // box gets 50 and 25 per side and becomes 102 x 51.
    const double mx = w * 0.05 * f, my = h * 0.05 * f;
    xmin -= mx;
    xmax += mx;
    ymin -= my;
    ymax += my;
    const double W = xmax - xmin, H = ymax - ymin;
    const double D = std::hypot(W, H);
    const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    // The border is a multiple of the size, so a box without extent still has D = 0. The camera
    // then stays as it is, which also avoids 0 / 0 in the ratio below.
    if (D != 0 && std::isfinite(D)) {
        hk::Camera c = hk::ShowNetCamera(scene);
        const hk::DPt u = hk::ComputeNormalizedVector(Minus(c.position, c.target));
        // The eye sits 2.5 diagonals from the new target along the old line of sight, so the
        // viewing direction survives the fit.
        c.position = {cx + u.x * D * 2.5, cy + u.y * D * 2.5, u.z * D * 2.5};
        c.target = {cx, cy, 0};
        // The tighter direction sets the field and the other follows from the window. With aspect
        // 2, a 200 x 50 box has ratio 4, so width is 200 and height 100. A flat box with H = 0
        // gives infinity and takes this branch too.
        if (W / H > aspect) {
            c.width = W;
            c.height = W / aspect;
        } else {
            c.width = H * aspect;
            c.height = H;
        }
        ApplyCamera(scene, c);
    }
    if (centre)
        *centre = {cx, cy, 0};
}

// Margin is a fraction added on both sides: 0.1 on a box 100 wide adds 10 left and right, 120 in
// all. An invalid segment key means the view's own scene.
void NDCView::FitCameraToBox(double xmin, double xmax, double ymin, double ymax, hk::Key segment, double margin,
                             int stretched)
{
    const double dx = margin * (xmax - xmin), dy = margin * (ymax - ymin);
    // The camera is set here without ApplyCamera, so the values need their own test. Checking xmin
    // and dx also covers xmax: an infinite xmax makes dx infinite, or NaN when margin is 0.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(xmin) || !std::isfinite(ymin))
        return;
    hk::OpenSegmentByKey(hk::IsValidKey(segment) ? segment : GetSceneKey());
    hk::SetCameraTarget((xmin + xmax) / 2, (ymin + ymax) / 2, 0);
    hk::SetCameraByVolume(stretched ? QStringLiteral("stretched") : QStringLiteral("orthographic"), xmin - dx,
                          xmax + dx, ymin - dy, ymax + dy);
    hk::CloseSegment();
}

void NDCView::ZoomToObject(hk::Key key)
{
    hk::DPt lo, hi;
    if (!hk::ComputeBoundingBox(key, &lo, &hi))
        return;
    // The box is taken in the coordinates of the segment that holds the geometry, so a key that is
    // not a segment is replaced by its owner for the conversion.
    const hk::Key owner = hk::ShowKeyType(key) == QLatin1String("segment") ? key : hk::ShowOwnerByKey(key);
    const hk::Key scene = GetSceneKey();
    hk::DPt a, b;
    if (!hk::ComputeCoordinates(owner, QStringLiteral("object"), lo, QStringLiteral("world"), &a)
        || !hk::ComputeCoordinates(owner, QStringLiteral("object"), hi, QStringLiteral("world"), &b))
        return;
    // A rotation or mirroring on the way to world coordinates can swap the corners, so they are
    // sorted again before the next conversion.
    const hk::DPt wlo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const hk::DPt whi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    if (!hk::ComputeCoordinates(scene, QStringLiteral("world"), wlo, QStringLiteral("object"), &a)
        || !hk::ComputeCoordinates(scene, QStringLiteral("world"), whi, QStringLiteral("object"), &b))
        return;
    const hk::DPt c{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    // K is the box diagonal. Only the midpoint and this length are used from here on, so the order
    // of a and b no longer matters.
    const double K = hk::ComputeVectorLength(Minus(b, a));
    hk::Camera cam = hk::ShowNetCamera(scene);
    // This vector runs from the eye to the object, the reverse of the one in FitToScene, which is
    // why it is subtracted below.
    const hk::DPt u = hk::ComputeNormalizedVector(Minus(c, cam.position));
    // In view mode 2 the eye is put straight above the object, so the plan view does not tilt.
    if (GetViewMode() == 2)
        cam.position = {c.x, c.y, c.z + std::fabs(u.z * 2.5 * K)};
    else
        cam.position = {c.x - u.x * 2.5 * K, c.y - u.y * 2.5 * K, c.z - u.z * 2.5 * K};
    cam.target = c;
    if (K > 0) { // a single point keeps the field it had
        cam.width = K;
        cam.height = K;
    } else {
        // With K = 0 the position computed above would coincide with the target and leave no line
        // of sight. The eye goes five field widths above the point instead.
        cam.position = {c.x, c.y, c.z + 5 * cam.width};
    }
    ApplyCamera(scene, cam);
    SafeUpdate(0);
}

// Chooses the field from how the line between the points lies on the rotated screen, not from its
// box in scene axes. Margin is the total extra: 0.1 gives a field 1.1 times the distance.
void NDCView::FitTwoPoints(const Pnt& a, const Pnt& b, double margin)
{
    if (Missing(a) || Missing(b) || !m_ndcModel)
        return;
    hk::DPt p0{m_ndcModel->RelativeX(a.GetX()), m_ndcModel->RelativeY(a.GetY()), 0};
    hk::DPt p1{m_ndcModel->RelativeX(b.GetX()), m_ndcModel->RelativeY(b.GetY()), 0};
    // When the field is already at the zoom limit the points are not fitted; the view moves to the
    // first one and keeps its field.
    if (IsZoomLimit()) {
        CenterOnPoint(a, 0);
        return;
    }
    // the box corners, each axis ordered
    const hk::DPt lo{std::min(p0.x, p1.x), std::min(p0.y, p1.y), 0};
    const hk::DPt hi{std::max(p0.x, p1.x), std::max(p0.y, p1.y), 0};
    // coincident points still give a usable camera
    const double D = std::max(std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()), 1e-5);
    // The sense of the line does not matter, since the absolute values below make 90 and 270
    // degrees equal.
    const double alpha = Azimuth(b.GetX(), b.GetY(), a.GetX(), a.GetY());
    const double aspect = WindowAspectRatio();
    const hk::Key scene = GetSceneKey();
    hk::Camera cam = hk::ShowNetCamera(scene);
    const hk::DPt u = hk::ComputeNormalizedVector(Minus(cam.position, cam.target));
    const double A = std::max(std::hypot(hi.x - lo.x, hi.y - lo.y), 1e-5);
    const double cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
    cam.target = {cx, cy, 0};
    cam.position = {cx + u.x * A * 2.5, cy + u.y * A * 2.5, cam.position.z};
    // Theta is the angle between the line and the screen's up direction, using the same rotation
    // offset as SetViewRotation. Then V is the line's extent up the screen and S its extent
    // across.
    const double theta = (alpha - (m_viewRotation - viewServices().coordinatesOriented())) * M_PI / 180.0;
    const double V = std::fabs(std::cos(theta) * D), S = std::fabs(std::sin(theta) * D);
    // For points 100 apart across the screen, V is 0 and S is 100; with aspect 2 and margin 0.1
    // the field is 110 x 55. For a line running up the screen it is 220 x 110.
    if (S > V * aspect) {
        cam.width = S * (1 + margin);
        cam.height = cam.width / aspect;
    } else {
        cam.height = V * (1 + margin);
        cam.width = cam.height * aspect;
    }
    ApplyCamera(scene, cam);
}

void NDCView::CenterOnPoint(const Pnt& point, int mark)
{
    if (Missing(point) || !m_ndcModel)
        return;
    const double x = m_ndcModel->RelativeX(point.GetX()), y = m_ndcModel->RelativeY(point.GetY());
    const double z = point.GetZ() == NOVALUE ? 0.0 : m_ndcModel->RelativeZ(point.GetZ());
    if (mark == 1) {
        m_ndcModel->ClearWorkAreaMarkers(0);
        const int bitmap = viewServices().useLegacyBitmap() == 1 ? 3175 : 521;
        m_ndcModel->DrawWorkAreaMarker(point, bitmap, 0, 1, nullptr, NOVALUE, NOVALUE, 0);
    }
    const hk::Key scene = GetSceneKey();
    hk::Camera cam = hk::ShowNetCamera(scene);
    cam.target = {x, y, z};
    // The eye goes straight above the point, at a distance taken from the field width. Width and
    // height are unchanged, so centring keeps the zoom.
    cam.position = {x, y, z + 5 * cam.width};
    ApplyCamera(scene, cam);
    CameraPositionChanged(false, false);
}

void NDCView::SetViewDirection(int code)
{
    SetViewMode(code);
    // Code 1 is only stored as the mode; the camera stays where it is.
    if (code == 1)
        return;
    // The fit comes first because the target and the distance d used below are read from the
    // fitted camera.
    FitToScene(nullptr);
    const hk::Key scene = GetSceneKey();
    hk::Camera cam = hk::ShowNetCamera(scene);
    const hk::DPt t = cam.target;
    const double d = hk::ComputeVectorLength(Minus(cam.position, t));
    // Handedness decides which side of the target the eye goes to in cases 2 to 7; case 8 ignores
    // it.
    const bool r = GetHandedness() == 1;
    const hk::DPt yUp{0, 1, 0}, zUp{0, 0, 1};
    bool change = true;
    // The eye stays at distance d from the target in all cases. The up vector must not be parallel
    // to the line of sight: cases 4 and 5 look along y and so need z as up.
    switch (code) {
    case 2: cam.position = {t.x, t.y, r ? t.z + d : t.z - d}, cam.up = yUp; break;
    case 3: cam.position = {t.x, t.y, r ? t.z - d : t.z + d}, cam.up = yUp; break;
    case 4: cam.position = {t.x, r ? t.y - d : t.y + d, t.z}, cam.up = zUp; break;
    case 5: cam.position = {t.x, r ? t.y + d : t.y - d, t.z}, cam.up = zUp; break;
    case 6: cam.position = {r ? t.x + d : t.x - d, t.y, t.z}, cam.up = yUp; break;
    case 7: cam.position = {r ? t.x - d : t.x + d, t.y, t.z}, cam.up = yUp; break;
    // 0.5774 is about 1 / sqrt(3), so equal offsets on three axes add up to d: for d = 100 they
    // are 57.74 each.
    case 8: cam.position = {t.x + 0.5774 * d, t.y + 0.5774 * d, t.z + 0.5774 * d}, cam.up = yUp; break;
    // An unknown code keeps the fitted camera, but the light and the camera notice below still
    // run.
    default: change = false; break;
    }
    if (change)
        ApplyCamera(scene, cam);
    // the light follows the eye
    const hk::Camera now = hk::ShowNetCamera(scene);
    const hk::DPt dir = Minus(now.position, now.target);
    if (hk::IsValidKey(GetLightsKey()))
        hk::MoveDistantLight(GetLightsKey(), float(dir.x), float(dir.y), float(dir.z));
    CameraPositionChanged(true, false);
}

void NDCView::PanSteps(double dx, double dy, hk::Key segment)
{
    const hk::Key key = hk::IsValidKey(segment) ? segment : GetSceneKey();
    hk::Camera cam = hk::ShowNetCamera(key);
    // One step is a tenth of the field. The sign moves the camera against the step so that the
    // picture moves with it: dx = 1 at width 200 shifts the camera by -20.
    const double mx = -0.1 * cam.width * dx, my = -0.1 * cam.height * dy;
    // Target and position shift by the same amount, which keeps the viewing direction and
    // distance.
    cam.target = {cam.target.x + mx, cam.target.y + my, cam.target.z};
    cam.position = {cam.position.x + mx, cam.position.y + my, cam.position.z};
    ApplyCamera(key, cam);
    if (!hk::IsValidKey(segment))
        CameraPositionChanged(false, false);
    SafeUpdate(0);
}

void NDCView::ZoomStep(double steps, hk::Key segment)
{
    // The limit stops zooming in but not out; otherwise a view at the limit could not leave it.
    if (steps > 0 && IsZoomLimit())
        return;
    const hk::Key key = hk::IsValidKey(segment) ? segment : GetSceneKey();
    hk::OpenSegmentByKey(key);
    // The factor does not grow with the step count: 1 and 3 both zoom by 1.25 once.
    hk::ZoomCamera(steps >= 1 ? 1.25 : 0.75);
    hk::CloseSegment();
    // For a segment passed in, the method ends here without a camera notice or a redraw; those are
    // left to the caller.
    if (hk::IsValidKey(segment))
        return;
    CameraPositionChanged(false, false);
    SafeUpdate(1);
}

void NDCView::OrbitSteps(double dx, double dy)
{
    hk::OpenSegmentByKey(GetSceneKey());
    hk::OrbitCamera(dx * 5, dy * 5);
    hk::CloseSegment();
    CameraPositionChanged(false, false);
    SafeUpdate(0);
}

bool NDCView::IsZoomLimit()
{
    // The target is not needed, but GetFieldAndTarget writes all three values, so it must get a
    // real array.
    float w = 0, h = 0, t[3];
    GetFieldAndTarget(&w, &h, t);
    return w < 0.05f || h < 0.05f;
}

// The state is in scene units and holds neither the up vector nor the projection. SetCameraState
// is its counterpart.
void NDCView::GetCameraState(float position[3], float target[3], float field[2])
{
    const hk::Camera c = hk::ShowNetCamera(GetSceneKey());
    position[0] = float(c.position.x), position[1] = float(c.position.y), position[2] = float(c.position.z);
    target[0] = float(c.target.x), target[1] = float(c.target.y), target[2] = float(c.target.z);
    field[0] = float(c.width), field[1] = float(c.height);
}

void NDCView::SetCameraState(const float position[3], const float target[3], const float field[2])
{
    // Starting from the current camera keeps its up vector and projection, which the saved state
    // lacks. ApplyCamera drops a state with values that are not finite.
    hk::Camera c = hk::ShowNetCamera(GetSceneKey());
    c.position = {position[0], position[1], position[2]};
    c.target = {target[0], target[1], target[2]};
    c.width = field[0];
    c.height = field[1];
    ApplyCamera(GetSceneKey(), c);
}

void NDCView::GetFieldAndTarget(float* width, float* height, float target[3])
{
    const hk::Camera c = hk::ShowNetCamera(GetSceneKey());
    *width = float(c.width);
    *height = float(c.height);
    // Without a model there is no origin to add, and the target comes back in scene units.
    const bool origin = m_ndcModel != nullptr;
    target[0] = float(c.target.x + (origin ? m_ndcModel->OriginX() : 0));
    target[1] = float(c.target.y + (origin ? m_ndcModel->OriginY() : 0));
    target[2] = float(c.target.z + (origin ? m_ndcModel->OriginZ() : 0));
}

void NDCView::SetPerspectiveFromPoints(const Pnt& p1, const Pnt& p2, const Pnt& eye, double height)
{
    if (Missing(p1) || Missing(p2) || Missing(eye) || !m_ndcModel)
        return;
    auto scene = [this](const Pnt& p) {
        return hk::DPt{m_ndcModel->RelativeX(p.GetX()), m_ndcModel->RelativeY(p.GetY()),
                       p.GetZ() == NOVALUE ? 0.0 : m_ndcModel->RelativeZ(p.GetZ())};
    };
    const hk::DPt a = scene(p1), b = scene(p2), e = scene(eye);
    // Distances are taken in plan, so differences in elevation do not affect the field.
    const double da = std::hypot(a.x - e.x, a.y - e.y), db = std::hypot(b.x - e.x, b.y - e.y);
    // r becomes the farther distance over the nearer, at least 1. With 10 and 20 it is 0.5, then
    // 2; points 30 apart give a width of 2 * 30 * 1.1 = 66. An eye standing on one of the points
    // gives 1.
    double r = db > 0 ? da / db : 1.0;
    if (r < 1)
        r = r > 0 ? 1 / r : 1.0;
    hk::Camera cam = hk::ShowNetCamera(GetSceneKey());
    // The target is half the height above the mean elevation: elevations 100 and 102 with height 4
    // give 103.
    cam.target = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z + height) / 2};
    // the eye itself, a little above the ground it stands on
    cam.position = {e.x, e.y, e.z + 0.1};
    cam.width = r * std::hypot(a.x - b.x, a.y - b.y) * 1.1;
    cam.height = r * height * 1.1;
    cam.up = {0, 0, 1};
    // The projection stays in the scene's camera: FitToScene and SetCameraState take over the one
    // they find.
    cam.projection = hk::Projection::Perspective;
    ApplyCamera(GetSceneKey(), cam);
}

hk::Key NDCView::DrawSectionPlane(const hk::Pt& p1, const hk::Pt& p2, float height)
{
    const float c[2][3] = {{p1.x, p1.y, p1.z}, {p2.x, p2.y, p2.z}};
    std::copy(&c[0][0], &c[0][0] + 6, &m_sectionCorners[0][0]);
    // The corners run round the rectangle, bottom edge first and then back along the top; a
    // crossed order would spoil the normal.
    const hk::DPt q[4] = {{p1.x, p1.y, p1.z},
                          {p2.x, p2.y, p2.z},
                          {p2.x, p2.y, double(p2.z) + height},
                          {p1.x, p1.y, double(p1.z) + height}};
    hk::DPt n;
    // Without a normal, as for a plane of no area, m_sectionPlane keeps its earlier values while
    // the grid is still drawn.
    if (hk::ComputePolygonNormal(4, q, &n)) {
        n = {-n.x, -n.y, -n.z}; // left-handed, as the section is looked at
        m_sectionPlane[0] = float(n.x);
        m_sectionPlane[1] = float(n.y);
        m_sectionPlane[2] = float(n.z);
        // The fourth value makes n.p + d = 0 for points on the plane: a normal of (0, 1, 0)
        // through y = 5 gives d = -5.
        m_sectionPlane[3] = float(-(n.x * q[0].x + n.y * q[0].y + n.z * q[0].z));
    }
    // a 10 x 10 quadrilateral grid over the plane
    const hk::Key grid = hk::OpenSegment(QString());
    const hk::DPt along{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    // The loop includes 10, because ten cells need eleven lines in both directions. At i = 3, a
    // plane from x = 0 to x = 50 gets its upright at 15 and its level line at 0.3 of the height.
    for (int i = 0; i <= 10; ++i) {
        const double s = i / 10.0;
        hk::InsertLine(float(p1.x + along.x * s), float(p1.y + along.y * s), float(p1.z + along.z * s),
                       float(p1.x + along.x * s), float(p1.y + along.y * s), float(p1.z + along.z * s + height));
        hk::InsertLine(p1.x, p1.y, float(p1.z + height * s), p2.x, p2.y, float(p2.z + height * s));
    }
    hk::CloseSegment();
    m_sectionGridKey = grid;
    return grid;
}

hk::Key NDCView::DrawSectionBetween(const Pnt& p1, const Pnt& p2, double height)
{
    const hk::Pt a{float(p1.GetX()), float(p1.GetY()), float(p1.GetZ())};
    const hk::Pt b{float(p2.GetX()), float(p2.GetY()), float(p2.GetZ())};
    // Points that coincide on all three axes span no plane, so nothing is drawn and the stored
    // section stays.
    if (std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.z - b.z) < 1e-5)
        return hk::InvalidKey;
    return DrawSectionPlane(a, b, float(height));
}

void NDCView::SetViewRotation(double angle, const QString* label)
{
    // The angle is stored as given, before the orientation is taken off, since FitTwoPoints and
    // RefreshViewRotation apply or pass on that same value.
    m_viewRotation = angle;
    const double delta = (angle - viewServices().coordinatesOriented()) * M_PI / 180.0;
    hk::Camera cam = hk::ShowNetCamera(GetSceneKey());
    // The up vector is the direction that points to the top of the screen: delta 0 gives (0, 1,
    // 0), delta 90 gives (1, 0, 0), so east is up.
    cam.up = {std::sin(delta), std::cos(delta), 0};
    ApplyCamera(GetSceneKey(), cam);
    QString text;
    if (label && !label->isEmpty()) {
        text = *label;
        m_customRotationLabel = *label;
    } else {
        // Null and empty differ here: an empty label forgets the custom one, while null, as passed
        // by RefreshViewRotation, lets it go on replacing the standard texts.
        if (label)
            m_customRotationLabel.clear();
        if (!m_customRotationLabel.isEmpty())
            text = m_customRotationLabel;
        else if (angle == 0)
            text = CLoadStr(28265);
        else if (angle == 90)
            text = CLoadStr(28266);
        else if (angle == 180)
            text = CLoadStr(28267);
        else if (angle == 270)
            text = CLoadStr(28268);
        else
            text = QString::asprintf("%3.0f", angle) + QChar(0x00B0);
    }
    // The arrow gets the text chosen here, not the caller's label, which may be null.
    DrawNorthArrow(angle, &text);
}
