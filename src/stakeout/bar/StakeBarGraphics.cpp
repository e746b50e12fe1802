// What a stakeout shows in the map and the section view, and how it ends.

#include "stakeout/bar/StakeBar.h"

#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "design/AlignmentQV.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/AutoLocPipeData.h"
#include "design/CrossSectsQV.h"
#include "job/points/CSvPnts.h"
#include "measure/bars/ObservationToolbar.h"
#include "menus/MenuApp.h"
#include "platform/graphics/Kit.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBarHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/StakeTolerance.h"
#include "tools/SlopeStake.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/Btn.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

// Colour indexes of the scene's map: guides and markers, layout lines and
// the tolerance fill, distance lines and the circle's edge.
constexpr int kGuide = 1, kLayout = 3, kDistance = 5;
const QString kDotted = QStringLiteral("...");
const QString kDashed = QStringLiteral("- -");
const QString kSolid = QStringLiteral("----");
const QString kMarker = QStringLiteral("(*)");
const QString kSketch = QStringLiteral("staking");

// -1 means not known yet, 0 inside the tolerance, 1 outside. Program-wide, so it outlives a single
// bar. Going outside, inside, inside, outside from -1 plays 6, 5, nothing, 6, because a sound
// comes only with a change.
int g_toleranceState = -1;
// True from the start of EndStaking to its last line; it stops a nested call and is what IsEnding
// reports.
bool g_ending = false;
std::function<void(int)> g_soundSink;

CStakeBarApp* app() { return stakeBarApp(); }
StkManager* stake() { return app() ? app()->GetStakeManager() : nullptr; }
NDCView* mapView() { return app() ? app()->GetHoopsView() : nullptr; }
NDCModel* model() { return app() ? app()->GetNdcModel() : nullptr; }

// An installed sink replaces the application's sound altogether; with neither sink nor application
// the event is dropped.
void playSound(int event)
{
    if (g_soundSink)
        g_soundSink(event);
    else if (CStakeBarApp* a = app())
        a->PlayAppSound(event);
}

hk::Key keyOf(void* segment) { return segment ? hk::Key(reinterpret_cast<std::intptr_t>(segment)) : hk::InvalidKey; }
// Key 0 counts as no segment as well, so callers can test the result as a plain pointer.
void* segmentOf(hk::Key key)
{
    return hk::IsValidKey(key) && key != 0 ? reinterpret_cast<void*>(std::intptr_t(key)) : nullptr;
}

void marker(hk::Key segment, const Pnt& p, int colour, bool contrast)
{
    if (NDCModel* m = model())
        m->InsertSketchMarker(segment, &p, colour, kMarker, 4, contrast ? 1 : 0, 2);
}

// Null for an empty name, without an open project or when the name is not found, so the result
// needs a check before it is drawn.
CgPoint* jobPoint(const QString& name)
{
    CSvPnts* points = app() && app()->HasProject() ? app()->GetPoints() : nullptr;
    return points && !name.isEmpty() ? points->FindPoint(name) : nullptr;
}

// The visible map shrunk to 95 %: lowest and highest x, then y.
struct FieldRect
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Stays false without a view or when the field has no width or height; snapLineToEdge then
    // refuses to draw anything.
    bool valid = false;
};

FieldRect layoutRect()
{
    FieldRect r;
    NDCView* view = mapView();
    if (!view)
        return r;
    float w = 0, h = 0, t[3] = {0, 0, 0};
    view->GetFieldAndTarget(&w, &h, t);
    // Half sizes around the view's target: a field 200 wide with its target at x 1000 gives 1000 -
    // 95 to 1000 + 95, thus 905 to 1095.
    const double hw = w * 0.95 * 0.5, hh = h * 0.95 * 0.5;
    r = {t[0] - hw, t[1] - hh, t[0] + hw, t[1] + hh, w > 0 && h > 0};
    return r;
}

// Where the infinite line through a and b crosses the rectangle's edges;
// false when it misses it or a and b coincide.
bool snapLineToEdge(const FieldRect& r, const Pnt& a, const Pnt& b, Pnt* from, Pnt* to)
{
    const double dx = b.GetX() - a.GetX(), dy = b.GetY() - a.GetY();
    if (!r.valid || !a.HasXY() || !b.HasXY() || (dx == 0 && dy == 0))
        return false;
    // Liang-Barsky on the whole line.
    double t0 = -HUGE_VAL, t1 = HUGE_VAL;
    // Each call handles one edge and narrows the range t0 to t1 of the line a + t * (b - a). With
    // a (0,0), b (10,0) and x from -95 to 95, the left edge gives t0 = -95 / 10 = -9.5 and the
    // right one t1 = 9.5, so the line runs from x -95 to 95.
    auto clip = [&](double p, double q) {
        // The line is parallel to this edge: there is nothing to divide by, and it is either
        // wholly on the inner side (q >= 0) or misses the rectangle.
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return true;
    };
    // The range is empty (t0 > t1) when the line passes a corner outside. As dx and dy are not
    // both 0 here, an accepted line has both ends finite.
    if (!clip(-dx, a.GetX() - r.x1) || !clip(dx, r.x2 - a.GetX()) || !clip(-dy, a.GetY() - r.y1)
        || !clip(dy, r.y2 - a.GetY()) || t0 > t1)
        return false;
    // The result runs in the direction from a to b, at elevation 0 whatever the elevations of a
    // and b.
    from->SetXYZ(a.GetX() + t0 * dx, a.GetY() + t0 * dy, 0);
    to->SetXYZ(a.GetX() + t1 * dx, a.GetY() + t1 * dy, 0);
    from->SetDefined(1);
    to->SetDefined(1);
    return true;
}

} // namespace

// --- section view limits ---

StakeSectionLimits StakeSectionLimitsFromExtents(double lowerOffset, double upperOffset, double lowerElev,
                                                 double upperElev)
{
    // An unset upper value reads below -99999989, an unset lower one above
    // 99999998 (the reset ranges of the surface).
    const bool noLowerOff = lowerOffset > 99999998.0, noUpperOff = upperOffset < -99999989.0;
    const bool noLowerElev = lowerElev > 99999998.0, noUpperElev = upperElev < -99999989.0;
    StakeSectionLimits l{lowerOffset, upperOffset, lowerElev, upperElev};
    // A missing lower offset mirrors the upper one: 30 gives -30 to 30. With both missing, -50 is
    // set first and the next step adds 100, giving -50 to 50, so this order matters.
    if (noLowerOff)
        l.lowerOffset = noUpperOff ? -50.0 : -upperOffset;
    if (noUpperOff)
        l.upperOffset = l.lowerOffset + 100.0;
    if (noLowerElev)
        l.lowerElev = -20.0;
    // Without an upper elevation both ends are replaced, even a lower one that was set; this must
    // follow the step for the lower elevation, whose -20 it overrides.
    if (noUpperElev) {
        l.lowerElev = -10.0;
        l.upperElev = 20.0;
    }
    // A flat section gets some height, 12 to 12 becoming 11 to 13, since the centre line and the
    // camera margin are scaled by this range.
    if (l.lowerElev == l.upperElev) {
        l.lowerElev -= 1.0;
        l.upperElev += 1.0;
    }
    return l;
}

// Widens the limits to hold the position. When the position lies further out than the hinge, the
// other end is then moved to the hinge, so the view covers the slope being staked: -20 to 20 with
// offset 35 and hinge 12 becomes 12 to 35, and with -35 and -12 it becomes -35 to -12.
void StakeSectionIncludePosition(StakeSectionLimits& l, double offset, double elev, double hingeOffset)
{
    const double side = offset < 0 ? -1.0 : 1.0;
    l.lowerOffset = std::min(l.lowerOffset, offset);
    l.upperOffset = std::max(l.upperOffset, offset);
    l.lowerElev = std::min(l.lowerElev, elev);
    l.upperElev = std::max(l.upperElev, elev);
    if (hingeOffset != NOVALUE && std::fabs(offset) > std::fabs(hingeOffset)) {
        if (side == 1.0)
            l.lowerOffset = hingeOffset;
        else
            l.upperOffset = hingeOffset;
    }
}

// --- program-wide state ---

int CStakeBar::ToleranceState() { return g_toleranceState; }
// After this the next known distance plays a sound again, whichever side of the tolerance it falls
// on.
void CStakeBar::ResetToleranceState() { g_toleranceState = -1; }
void CStakeBar::SetSoundSink(std::function<void(int)> sink) { g_soundSink = std::move(sink); }
bool CStakeBar::IsEnding() const { return g_ending; }

// --- lines ---

int CStakeBar::DrawStakeLine(long segment, const Pnt* p1, const Pnt* p2, int colour, const QString& pattern,
                             int weight, int arrow)
{
    NDCModel* m = model();
    if (!m || !p1 || !p2)
        return 1;
    const double d = dist(*p1, *p2);
    float w = 0, h = 0, t[3] = {0, 0, 0};
    if (NDCView* view = mapView())
        view->GetFieldAndTarget(&w, &h, t);
    // Width plus height is at least the field's diagonal, so a line that fits in the view is never
    // split.
    const double f = double(w) + double(h);
    // Without a usable distance the line is drawn whole, as there is no length to split.
    if (d == NOVALUE || d <= f) {
        m->InsertStyledLine(segment, p1, p2, colour, pattern, weight, arrow);
        return 1;
    }
    // A line longer than the view shows only its two ends.
    Pnt end1 = *p1, end2 = *p2;
    // Each piece starts at its own end and runs towards the other for half of f. In a field of 200
    // by 100 a line of 1000 becomes two pieces of 150, with the middle 700 left out.
    dcalc_trav(*p1, azm(*p1, *p2), f / 2, end1);
    dcalc_trav(*p2, azm(*p2, *p1), f / 2, end2);
    m->InsertStyledLine(segment, p1, &end1, colour, pattern, weight, arrow);
    m->InsertStyledLine(segment, p2, &end2, colour, pattern, weight, arrow);
    return 1;
}

// --- the staking sketch ---

void CStakeBar::DrawStakeGraphics(int mode)
{
    NDCModel* m = model();
    if (!m)
        return;
    // The old sketch goes in every mode, so each call draws from nothing; mode 1 stops after this
    // and serves ClearStakeGraphics.
    m->ClearSketch(kSketch);
    if (mode == 1)
        return;
    const hk::Key sketch = m->ResetSketchSegment(kSketch);
    if (!hk::IsValidKey(sketch))
        return;
    StkManager* s = stake();
    // This branch returns before the tolerance check, so wall and pipe staking neither play the
    // tolerance sounds nor change the shared state.
    if (s && (s->IsPointStakeMode(StkManager::ModeWall) || s->IsPointStakeMode(StkManager::ModePipe))) {
        // Wall and pipe guidance comes from the automatic layout; a build
        // without it leaves the sketch empty and silent.
        if (!stakeHost().HasAutoLayout())
            return;
        const FieldRect rect = layoutRect();
        if (s->IsPointStakeMode(StkManager::ModeWall) && m_targetPnt.HasXY())
            marker(sketch, m_targetPnt, kGuide, false);
        // The engine's line (the pipe, or the wall layout direction) and in
        // wall mode the wall through its two points, each across the field.
        CAutoLocator* engine = stakeHost().AutoLocator();
        CAutoLocPipeData* pipe = engine ? engine->GetPipeData() : nullptr;
        Pnt a, b, from, to;
        // Without a plan length a and b are left as constructed; snapLineToEdge turns down points
        // that have no XY or coincide.
        if (pipe && pipe->HasPlanLength()) {
            pipe->GetStart(&a);
            pipe->GetEnd(&b);
        }
        if (snapLineToEdge(rect, a, b, &from, &to))
            DrawStakeLine(sketch, &from, &to, kLayout, kDashed, 1, 0);
        Pnt w1, w2;
        if (s->IsPointStakeMode(StkManager::ModeWall) && engine
            && (engine->GetWallShotPoints(&w1, &w2) || pipe->GetWallPoints(&w1, &w2))
            && snapLineToEdge(rect, w1, w2, &from, &to))
            DrawStakeLine(sketch, &from, &to, kGuide, kDashed, 1, 0);
        return;
    }

    const double tolerance = s ? s->GetTolerance(0) : 0.0;
    // Without a distance (no position yet) the position has neither entered
    // nor left the tolerance: no sound, and the state stays for the next.
    if (WithinStakeTolerance(m_horzDist, tolerance)) {
        m_withinTolerance = 1;
        if (g_toleranceState != 0) {
            g_toleranceState = 0;
            playSound(5);
        }
    } else if (m_horzDist != NOVALUE && g_toleranceState != 1) {
        g_toleranceState = 1;
        playSound(6);
    }

    // The reference marker and line come before the test for a tolerance below, so they are shown
    // even when the tolerance is 0.
    const int refMode = s ? s->GetRefMode() : 0;
    if (refMode == 4 && m_refPnt.HasXY()) {
        marker(sketch, m_refPnt, kGuide, false);
    } else if (refMode == 7 && m_targetKind == StakeTarget::Point && s) {
        // Looked up by name on each redraw, so the line follows the job's points and is left out
        // when either one is not found.
        const CgPoint* a = jobPoint(s->GetRefLine1());
        const CgPoint* b = jobPoint(s->GetRefLine2());
        if (a && b)
            m->InsertStyledLineAtCgPoints(sketch, a, b, kGuide, kSolid, 2, 1);
    }

    // Without a stake manager the tolerance is 0 as well, and neither the target nor the alignment
    // guides are drawn.
    if (tolerance <= 0)
        return;
    if (m_targetKind == StakeTarget::Alignment) {
        if (m_alignPnt.HasXY()) {
            DrawStakeLine(sketch, &m_currentPnt, &m_alignPnt, kDistance, kDotted, 1, 0);
            marker(sketch, m_alignPnt, kGuide, true);
        }
        // The second crossing is used only when the count is exactly 2; with another count from 1
        // up just the first is drawn.
        if (m_displayMode == DisplayDeltas && m_crossingCount >= 1) {
            DrawStakeLine(sketch, &m_currentPnt, &m_crossing1, kGuide, kDotted, 1, 1);
            if (m_crossingCount == 2)
                DrawStakeLine(sketch, &m_currentPnt, &m_crossing2, kGuide, kDotted, 1, 1);
        }
    } else if (m_targetKind == StakeTarget::Point) {
        marker(sketch, m_targetPnt, kGuide, true);
        // Close to the target the distance line would only clutter the circle: with a tolerance of
        // 0.05 it disappears at 0.5 and nearer. The absolute value lets the distance carry a sign.
        if (m_horzDist != NOVALUE && std::fabs(m_horzDist) > 10 * tolerance)
            DrawStakeLine(sketch, &m_currentPnt, &m_targetPnt, kDistance, kDotted, 1, 0);
        // The radius is the tolerance itself, in map units, and the fill is switched on once the
        // position is inside.
        m->InsertStyledCircle(sketch, &m_targetPnt, tolerance, kDistance, kLayout, kSolid, 1,
                              m_withinTolerance == 1 ? 1 : 0);
        // Along a reference line: the station's centre-line point, its
        // reference point and the way on to the target.
        Pnt centre, ref;
        if (m_refLineLogic && m_refLineLogic->GetCentrelineAndRefPoints(&centre, &ref, nullptr)) {
            marker(sketch, centre, kGuide, false);
            marker(sketch, ref, kGuide, false);
            DrawStakeLine(sketch, &centre, &ref, kGuide, kSolid, 1, 0);
            DrawStakeLine(sketch, &ref, &m_targetPnt, kGuide, kDashed, 1, 0);
        }
    }
}

void CStakeBar::ClearStakeGraphics()
{
    // Staking is marked inactive before the sketch is cleared, and the map turns back to rotation
    // 0; EndStaking relies on this as well.
    m_active = 0;
    DrawStakeGraphics(1);
    if (NDCView* view = mapView()) {
        const QString none;
        view->SetViewRotation(0, &none);
    }
}

// --- the staked alignment and the section view ---

namespace {
// Opens the scene's "workarea/stakeline" sketch emptied; false (nothing
// open) without a scene.
bool openEmptyStakeLineSketch()
{
    NDCModel* m = model();
    if (!m || !hk::IsValidKey(m->GetSceneKey()))
        return false;
    // Three segments are left open on success, so the caller must close three; after false it must
    // close none.
    hk::OpenSegmentByKey(m->GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("stakeline"));
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    return true;
}
} // namespace

void CStakeBar::ForgetStakeLine()
{
    // Reset before the scene is checked, so the link to the staked line is dropped even when there
    // is no sketch to empty. EndStaking reads it to decide what to offer next.
    m_fromStakeLine = 0;
    if (!openEmptyStakeLineSketch())
        return;
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

void CStakeBar::DrawStakeAlignment()
{
    // The alignment is tested first: the other way round, a bar without one would return with
    // three segments still open.
    if (!m_alignment || !openEmptyStakeLineSketch())
        return;
    const NDCView* view = mapView();
    const HSelectionSet* selection = view ? view->GetSelection() : nullptr;
    // Set while the stakeline segment is open and before the geometry is drawn, so the colour
    // stays within this sketch; red serves when there is no selection set.
    hk::SetColorByValue(QStringLiteral("geometry"), selection ? selection->GetHighlightColour() : QColor(255, 0, 0));
    m_alignment->RedrawGeometry();
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

void CStakeBar::DrawSectionView()
{
    const hk::Key section = keyOf(m_sectionSegment);
    // Another kind of surface gives null here, and the method leaves before any segment is opened.
    auto* surface = dynamic_cast<CrossSectSurfQV*>(m_sectionSurface);
    if (!hk::IsValidKey(section) || !m_alignment || !surface)
        return;
    hk::OpenSegmentByKey(section);
    // Only geometry and subsegments go; attributes set on the section segment itself, such as its
    // camera, survive the redraw.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry,segments"));
    hk::SetColor(QStringLiteral("markers=blue,lines=blue"));
    hk::SetMarkerSymbol(QStringLiteral("[*]"));
    hk::SetMarkerSize(3.0);
    surface->DrawCrossSection(1.0);
    StakeSectionLimits l = StakeSectionLimitsFromExtents(surface->getOffsetMin(), surface->getOffsetMax(),
                                                         surface->getElevMin(), surface->getElevMax());
    hk::OpenSegment(QStringLiteral("current"));
    hk::SetMarkerSymbol(kMarker);
    hk::SetColor(QStringLiteral("markers=black"));
    hk::SetMarkerSize(5.0);
    hk::CloseSegment();
    if (m_currentPnt.HasXY() && m_currentPnt.HasZ()) {
        // The target station serves as start value and search hint. The offset starts as NOVALUE,
        // so if no offset is found the position and its slopes are skipped while the section is
        // still drawn.
        double station = m_targetStation, offset = NOVALUE, hint = m_targetStation;
        double hingeStation = m_targetStation, hingeOffset = NOVALUE, hingeHint = m_targetStation;
        m_alignment->GetStationOffset(&station, &offset, &m_currentPnt, 0, &hint);
        if (m_hingePnt.HasXY())
            m_alignment->GetStationOffset(&hingeStation, &hingeOffset, &m_hingePnt, 0, &hingeHint);
        if (offset != NOVALUE) {
            const double side = offset < 0 ? -1.0 : 1.0;
            const double z = m_currentPnt.GetZ();
            // Must come before the centre line and the camera fit, which both use the widened
            // limits.
            StakeSectionIncludePosition(l, offset, z, hingeOffset);
            if (hingeOffset != NOVALUE && m_hingePnt.HasZ()) {
                const double hz = m_hingePnt.GetZ();
                const StkManager* s = stake();
                const double cut = s ? s->GetCutSlope() : 1.0, fill = s ? s->GetFillSlope() : 1.0;
                hk::OpenSegment(QStringLiteral("cutfill"));
                hk::SetColor(QStringLiteral("line=black"));
                hk::SetLinePattern(kDashed);
                // The slope is horizontal run per unit of height, towards the side of the
                // position. From a hinge at offset 12 and elevation 100 with a cut of 2, the line
                // ends at 12 + 10000 = 10012 and 5100; on the left side the run is subtracted.
                // 5000 up or down takes it far out of the view.
                hk::InsertLine(float(hingeOffset), float(hz), 0, float(hingeOffset + side * cut * 5000.0),
                               float(hz + 5000.0), 0);
                hk::InsertLine(float(hingeOffset), float(hz), 0, float(hingeOffset + side * fill * 5000.0),
                               float(hz - 5000.0), 0);
                hk::CloseSegment();
            }
            hk::OpenSegment(QStringLiteral("position"));
            hk::SetMarkerSymbol(m_withinTolerance == 1 ? kMarker : QStringLiteral("()"));
            hk::SetColor(QStringLiteral("markers=red"));
            // The section is drawn with the offset as x and the elevation as y, not in map
            // coordinates.
            hk::InsertMarker(float(offset), float(z), 0);
            hk::CloseSegment();
        }
    }
    const double r = l.upperElev - l.lowerElev;
    hk::OpenSegment(QStringLiteral("cl"));
    hk::SetColor(QStringLiteral("line=black"));
    // The centre line stands at offset 0 and reaches 20 ranges past both ends: elevations 100 to
    // 110 give -100 to 310.
    hk::InsertLine(0, float(l.lowerElev - 20 * r), 0, 0, float(l.upperElev + 20 * r), 0);
    hk::CloseSegment();
    // Closes the section segment opened by key at the top; the subsegments have each been closed
    // already.
    hk::CloseSegment();
    if (NDCView* view = mapView()) {
        // A tenth of the range is added above and below, so 100 to 110 is shown as 99 to 111.
        const double margin = 0.1 * std::fabs(r);
        view->FitCameraToBox(l.lowerOffset, l.upperOffset, l.lowerElev - margin, l.upperElev + margin, section, 0.05,
                             0);
        view->RedrawSegment(section);
    }
}

void CStakeBar::OnSectionButton()
{
    IFrameOps* frame = FrameOps();
    // A missing button counts as off. The segment is replaced on every click, and the section is
    // drawn only if the frame handed one back.
    const int on = m_btnSection && m_btnSection->GetCheck() ? 1 : 0;
    m_sectionSegment = frame ? segmentOf(frame->ShowSectionViewBar(on)) : nullptr;
    if (m_sectionSegment)
        DrawSectionView();
}

// --- the end of a stakeout ---

void CStakeBar::EndStaking(int toMenu)
{
    if (g_ending)
        return;
    // The flag is cleared only on the last line, so a return added in between would make each
    // later call leave at once.
    g_ending = true;
    IFrameOps* frame = FrameOps();
    StkManager* s = stake();
    NDCView* view = mapView();
    m_active = 0;
    // A stakeout ended before it was live gives the map its redraws back.
    ReleaseRedraws();
    // No partial state is drawn while the stakeout comes apart.
    const int ready = NDCView::IsReady();
    // The previous value is kept rather than assuming 1, so a view that was not ready before is
    // not made ready by the restore further down.
    NDCView::SetReady(0);
    ClearStakeGraphics();
    slopestk_done();
    if (frame)
        frame->ShowStakeView(0, QString());
    if (view && hk::SegmentExists(hk::ShowSegment(view->GetSceneKey()) + "/navtool"))
        FlushSegmentContents(hk::ShowSegment(view->GetSceneKey()) + "/navtool", QStringLiteral("everything"));

    // The model colour mode comes back in one place: the frame's leaving of
    // each staking entry.
    if (m_followUp != 1 && frame) {
        // A follow-up of 1 leaves the launcher's bar as it is. Launchers not named here share the
        // target bar's case.
        switch (m_launcher) {
        case StakeLauncher::PointBar:
            frame->UpdateToolbars(1);
            frame->ShowStakePointBar(0, nullptr, nullptr);
            break;
        case StakeLauncher::AlignmentBar:
            frame->UpdateToolbars(1);
            frame->ShowStakeAlignmentBar(0, nullptr, 0);
            break;
        case StakeLauncher::Free: frame->ShowStakeBarFree(0); break;
        case StakeLauncher::Elevation: frame->ShowStakeElevationBar(0, 0, QString()); break;
        default: frame->ShowStakeTargetBar(0, nullptr); break;
        }
    }

    if (m_timerId) {
        KillTimer(m_timerId);
        // Cleared with the timer, so the same id is not killed a second time.
        m_timerId = 0;
    }
    if (view) {
        view->SetPromptText(QString(), 0);
        const QString none;
        view->SetViewRotation(0, &none);
    }
    // Readiness returns before the update, so the map is redrawn once, with the sketch, bars and
    // rotation already settled.
    NDCView::SetReady(ready);
    if (view)
        view->SafeUpdate(0);
    if (CT2DialogBar* bar = stakeInstrumentBar())
        bar->RestoreMode();
    if (CObservationToolbar* obs = QVGetObservationToolbar())
        obs->SetActive(0, 1);

    if (m_followUp != 1 && m_noReturn != 1 && s) {
        // A point staked directly, neither by station and offset nor as an offset of an alignment;
        // the other kinds are sorted out in the branches below.
        const bool plainPoint = m_byStationOffset == 0 && m_pointStakeout == 1 && m_targetKind == StakeTarget::Point
                                && m_offsetStake == 0;
        T2* t2 = app() ? app()->GetT2() : nullptr;
        // Wall and pipe skip the stake points dialog: where no automatic
        // layout switched the laser layout on with them, the next point
        // would bring back this bar, and one without a target could never
        // be left.
        const bool wallOrPipeAlone = !stakeHost().HasAutoLayout()
                                         && (s->IsPointStakeMode(StkManager::ModeWall)
                                             || s->IsPointStakeMode(StkManager::ModePipe));
        if (plainPoint) {
            // The next point goes through the stake points dialog when it is
            // wanted, where the user may also leave staking.
            if ((t2 && t2->IsLaserLayoutMode()) || toMenu != 0 || wallOrPipeAlone) {
                // The menu takes over in laser layout, when the caller asks for it, or for wall
                // and pipe without automatic layout; otherwise the next point is asked for.
                if (CMenuApp* menu = app() ? app()->GetMenuApp() : nullptr)
                    menu->Show();
            } else {
                s->StakePoint(nullptr, 1);
            }
        } else if (m_fromStakeLine == 1) {
            // When the select-line bar is absent or of another type, a null object is passed on
            // and no line is preselected from it.
            auto* chooser = frame ? dynamic_cast<ILineChooserBar*>(frame->GetBar(FrameBar::SelectLine)) : nullptr;
            s->StakeLine(chooser ? chooser->GetChosenObject() : nullptr, 0);
        } else if (m_offsetStake == 1) {
            // Tested ahead of the station and offset case, so an offset stakeout goes back to
            // m_returnAlignment even if both flags are set. The flag is cleared before the next
            // stakeout begins.
            m_offsetStake = 0;
            s->StakeAlignment(m_returnAlignment, 0);
        } else if (m_byStationOffset == 1) {
            m_offsetStake = 0;
            // Along a reference line the next station is offered; the
            // logic keeps its line.
            if (m_refLineLogic)
                s->ShowStakeRefDlg(m_alignment, nullptr);
            else
                s->StakeAlignment(m_alignment, 0);
        } else if (m_targetKind == StakeTarget::Elevation) {
            m_offsetStake = 0;
            if (CStakeBarApp* a = app())
                a->ShowStakeHeightDlg(0);
        }
    }
    // Holds for a single end: it is read twice above and reset only here. g_ending is still true
    // while the next dialog or bar is brought up, so an EndStaking called from there does nothing.
    m_followUp = 0;
    g_ending = false;
}
