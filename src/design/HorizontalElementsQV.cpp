// Lines, curves and spirals of an alignment: stationing the tools library
// does not give, summary texts and drawing at the model's drawing elevation.

#include "design/CurveQV.h"
#include "design/DesignHost.h"
#include "design/ElementScale.h"
#include "design/LineQV.h"
#include "design/SpiralQV.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/PointType.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include <cmath>
#include <numbers>

namespace {

// Text ids for designText; each text takes one number, which getHUDInfo fills in with three
// decimals.
enum Texts {
    TextLineLength = 27895,
    TextCurve = 27732,
    TextSpiral = 27949,
};

// Tests both for the NOVALUE marker, which a failed azimuth comes back as, and for NaN and
// infinity.
bool hasNumber(double v) { return v != NOVALUE && std::isfinite(v); }

// Name and description line every element's summary starts with.
void baseSummary(const CoordGeomType& g, QString& text)
{
    text += g.getName() + QStringLiteral("  ") + g.getDesc() + QStringLiteral("\r\n");
}

Pnt atDrawingElevation(Pnt p, const NDCModel& model)
{
    p.SetZ(model.GetDrawingElevation());
    p.SetDefined(1);
    return p;
}

// Opens the element's own segment, made on first use, with its geometry
// flushed; false when there is no scene or the segment cannot be made.
bool openOwnSegment(Object& o)
{
    if (!SceneModel()) {
        return false;
    }
    // A stored key can outlive its segment, so a key that is no longer valid is treated like none
    // and a new segment is made.
    if (!o.getSegmentKey() || !hk::IsValidKey(hk::Key(o.getSegmentKey()))) {
        if (!o.CreateNDCSegment(QString()) || !hk::IsValidKey(hk::Key(o.getSegmentKey()))) {
            return false;
        }
    }
    hk::OpenSegmentByKey(hk::Key(o.getSegmentKey()));
    // Only geometry goes: a redraw replaces the old drawing while the segment's attributes stay.
    // On true the segment is left open, and the caller must close it.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry"));
    return true;
}

// The reader's end-tag hook of a curve or spiral: cache state, derived
// values, then the first drawing of a visible element.
template <typename Element>
void finishLoad(Element& e)
{
    if (e.loadCache()) {
        e.setCache();
    }
    e.Validate();
    if (e.isVisible() && !e.isDrawn()) {
        e.Draw();
        e.addFlags(Object::FlagDrawn);
    }
}

} // namespace

// ---------------------------------------------------------------- scale

ElementScaleGuard::ElementScaleGuard()
{
    // While a guard lives, the application's survey utility has scale 1.0; the destructor puts the
    // previous scale back on every return path. Guards may nest, since each remembers the scale it
    // found. Without an application object the guard does nothing.
    if (CQVBaseApp* app = QVGetBaseApp()) {
        m_utility = app->UtilBase();
    }
    if (m_utility) {
        m_previous = m_utility->GetScale();
        m_utility->SetScale(1.0);
    }
}

ElementScaleGuard::~ElementScaleGuard()
{
    if (m_utility) {
        m_utility->SetScale(m_previous);
    }
}

// ---------------------------------------------------------------- line

void LineQV::getHUDInfo(QString& text) const
{
    baseSummary(*this, text);
    text += designText(TextLineLength).arg(hasValue_Length() ? getLength() : 0.0, 0, 'f', 3);
}

// The point is written only on success. The height is interpolated by distance alone, so the
// offset does not change it: from 10 to 14 over a length of 100, distance 25 gives 10 + 25 / 100 *
// 4 = 11. It is NOVALUE when an end has no height or the length is 0.
int LineQV::getPntAtDistanceOffset(Pnt& out, double distance, double offset) const
{
    if (!m_start->hasPosition() || !m_end->hasPosition()) {
        return 0;
    }
    const Pnt s = m_start->getPnt(), e = m_end->getPnt();
    Pnt p;
    if (!stacalc_lineXYZ(s, e, distance, offset, p)) {
        return 0;
    }
    out.SetX(p.X);
    out.SetY(p.Y);
    const double h = dist(s, e);
    out.SetZ(s.HasZ() && e.HasZ() && h > 0.0 ? s.Z + distance / h * (e.Z - s.Z) : NOVALUE);
    return 1;
}

int LineQV::getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const
{
    ElementScaleGuard scale;
    StaCalc calc;
    if (!stacalc_initWithPnts(calc, 0, m_start->getPnt(), m_end->getPnt())) {
        return 0;
    }
    return stacalc_staoff(calc, e, n, distance, offset);
}

int LineQV::Intersect(const Pnt& p, double az, Pnt& r1, Pnt& r2) const
{
    if (!m_start->hasPosition() || !m_end->hasPosition()) {
        return 0;
    }
    ElementScaleGuard scale;
    const Pnt s = m_start->getPnt(), e = m_end->getPnt();
    const double own = azm(s, e);
    if (own == NOVALUE || intersect(s, p, 1, r1, r2, own, az) == 0) {
        return 0;
    }
    return dist(s, r1) + dist(r1, e) <= dist(s, e) + 0.0001 ? 1 : 0;
}

void LineQV::RecalcEndPoint()
{
    if (!hasValue_Length() || !hasValue_Dir() || !m_start->hasPosition() || !hasNumber(getLength()) ||
        !hasNumber(getDir())) {
        return;
    }
    // Degrees to radians. The direction is an azimuth clockwise from north, so the cosine moves
    // the northing and the sine the easting: 90 with length 50 adds 50 to the easting and
    // practically nothing to the northing. The elevation of the end is not touched.
    const double a = getDir() * 0.01745329251994;
    m_end->setNorthing(m_start->getNorthing() + getLength() * std::cos(a));
    m_end->setEasting(m_start->getEasting() + getLength() * std::sin(a));
}

void LineQV::UpdateStart(const PointType* point, double dir, int setDirFlag)
{
    {
        // The guard's block ends before RecalcEndPoint, which therefore runs at the restored
        // scale.
        ElementScaleGuard scale;
        if (point) {
            // A point given by reference passes on only the reference. Otherwise coordinates are
            // copied one by one, and those the point lacks stay as they were.
            if (point->hasValue_PntRef()) {
                m_start->setPntRef(point->getPntRef());
            } else {
                if (point->hasValue_Easting()) {
                    m_start->setEasting(point->getEasting());
                }
                if (point->hasValue_Northing()) {
                    m_start->setNorthing(point->getNorthing());
                }
                if (point->hasValue_Elevation()) {
                    m_start->setElevation(point->getElevation());
                }
            }
        }
        if (setDirFlag == 1 && hasNumber(dir)) {
            setDir(dir);
        }
        if (m_start->hasPosition() && hasValue_Dir() && hasValue_Length()) {
            Pnt end = m_end->getPnt();
            if (dcalc_trav(m_start->getPnt(), getDir(), getLength(), end, 1)) {
                m_end->setEasting(end.X);
                m_end->setNorthing(end.Y);
            }
        }
    }
    RecalcEndPoint();
}

double LineQV::InitFromPoints(const Pnt& start, const Pnt& end)
{
    m_start->setPnt(start);
    m_end->setPnt(end);
    setStaStart(0.0);
    const double d = dist(start, end);
    const double a = azm(start, end);
    if (hasNumber(d)) {
        setLength(d);
    }
    if (hasNumber(a)) {
        setDir(a);
    }
    return hasNumber(d) ? d : 0.0;
}

QList<SegmentPnt> LineQV::ToSegmentPoints() const
{
    return {SegmentPnt{m_start->getPnt(), 0}, SegmentPnt{m_end->getPnt(), 0}};
}

void LineQV::DrawGeometry() const
{
    NDCModel* model = SceneModel();
    if (!model || !m_start->hasPosition() || !m_end->hasPosition()) {
        return;
    }
    const Pnt s = atDrawingElevation(m_start->getPnt(), *model);
    const Pnt e = atDrawingElevation(m_end->getPnt(), *model);
    // Both ends have the same elevation by now, so a line whose ends differ only in height draws
    // nothing.
    if (cogoCalc_samePnts(s, e)) {
        return;
    }
    model->InsertLine(&s, &e, 1);
}

void LineQV::Draw()
{
    // openOwnSegment stands last because it opens and empties the segment: a line without
    // positions returns before either happens.
    if (!m_start->hasPosition() || !m_end->hasPosition() || !openOwnSegment(*this)) {
        return;
    }
    hk::SetTextAlignment(QStringLiteral("<^"));
    DrawGeometry();
    hk::CloseSegment();
}

void LineQV::OnLoaded()
{
    if (loadCache()) {
        setCache();
    }
    if (!hasValue_Dir() && m_start->hasPosition() && m_end->hasPosition()) {
        InitFromPoints(m_start->getPnt(), m_end->getPnt());
    }
    if (isVisible() && !isDrawn()) {
        Draw();
        addFlags(FlagDrawn);
    }
}

// ---------------------------------------------------------------- curve

void CurveQV::getHUDInfo(QString& text) const
{
    baseSummary(*this, text);
    text += designText(TextCurve).arg(hasValue_Radius() ? getRadius() : 0.0, 0, 'f', 3);
}

// Writes the middle only on success. Take a quarter circle of radius 100 running clockwise from
// north to east of the centre: the chord is 141.42 at azimuth 135 and delta is 90, so the middle
// is 70.71 / cos(22.5) = 76.54 from the start at azimuth 135 - 22.5 = 112.5, which is 70.71 east
// and 70.71 north of the centre.
bool CurveQV::DrawnMiddle(Pnt& middle) const
{
    ElementScaleGuard scale;
    const Pnt s = m_start->getPnt(), e = m_end->getPnt(), c = m_center->getPnt();
    if (!crds_xyDefined(s) || !crds_xyDefined(e) || !crds_xyDefined(c) || cogoCalc_samePnts(e, c)) {
        return false;
    }
    const double chord = dist(s, e);
    const double az = azm(s, e);
    double delta = 0.0, t = 0.0;
    switch (getRotCode()) {
    // The turn from start to end, measured the way the curve runs
    // (difazm(a, b) is a - b).
    case 1:
        delta = normang(difazm(azm(c, e), azm(c, s)));
        t = az - delta * 0.25;
        break;
    case 2:
        delta = normang(difazm(azm(c, s), azm(c, e)));
        t = az + delta * 0.25;
        break;
    default:
        break;
    }
    // The arc's middle lies off the chord by a quarter of the turn; its
    // distance from the start is half the chord over cos(delta / 4).
    const double cosQ = std::cos(delta * 0.004363323129985833);
    // cosQ reaches 0 at a turn of 360 degrees, where start and end coincide and the chord no
    // longer fixes the middle.
    if (!hasNumber(chord) || !hasNumber(az) || !hasNumber(delta) || !(std::fabs(cosQ) > 1e-12)) {
        return false;
    }
    Pnt m = s;
    if (!dcalc_trav(s, normang(t), chord * 0.5 / cosQ, m, 1) || cogoCalc_samePnts(m, s)) {
        return false;
    }
    middle = m;
    return true;
}

void CurveQV::DrawGeometry() const
{
    NDCModel* model = SceneModel();
    Pnt m;
    if (!model || !DrawnMiddle(m)) {
        return;
    }
    model->InsertArcThroughPnts(atDrawingElevation(m_start->getPnt(), *model), atDrawingElevation(m, *model),
                                atDrawingElevation(m_end->getPnt(), *model));
}

// The segment is emptied before the arc is worked out, so a curve whose middle cannot be found
// ends up with no arc rather than an outdated one.
void CurveQV::Draw()
{
    if (!openOwnSegment(*this)) {
        return;
    }
    DrawGeometry();
    hk::CloseSegment();
}

void CurveQV::OnLoaded() { finishLoad(*this); }

void CurveQV::SetLabelsVisible(int on)
{
    // The choice is kept even when the curve has no segment to apply it to. Only 1 turns the text
    // on; other values turn it off.
    m_labels = on;
    if (!getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey()))) {
        return;
    }
    hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
    hk::SetVisibility(on == 1 ? QStringLiteral("text=on") : QStringLiteral("text=off"));
    hk::CloseSegment();
    if (NDCView* view = NDCView::GetMainView()) {
        view->SafeUpdate(0);
    }
}

// ---------------------------------------------------------------- spiral

void SpiralQV::getHUDInfo(QString& text) const
{
    baseSummary(*this, text);
    text += designText(TextSpiral).arg(hasValue_Length() ? getLength() : 0.0, 0, 'f', 3);
}

// Points run from start to end. The result is empty unless exactly one end has an infinite radius
// and the other radius is positive, and it is empty again as soon as one point cannot be computed,
// so callers never get part of a spiral.
std::vector<Pnt> SpiralQV::DrawnVertices(int steps) const
{
    if (radiusStartIsInfinite() == radiusEndIsInfinite() || !hasValue_Length() || !hasNumber(getLength()) ||
        getLength() == 0.0 || steps < 1) {
        return {};
    }
    const double rs = hasValue_RadiusStart() ? getRadiusStart() : 0.0;
    const double re = hasValue_RadiusEnd() ? getRadiusEnd() : 0.0;
    if (rs == 0.0 && re == 0.0) {
        return {};
    }
    ElementScaleGuard scale;
    const bool entering = radiusStartIsInfinite();
    // The calculation begins at the straight end whichever way the spiral runs, as the formulas
    // measure from there.
    const Pnt o = entering ? m_start->getPnt() : m_end->getPnt();
    const Pnt q = entering ? m_end->getPnt() : m_start->getPnt();
    const double r = entering ? re : rs;
    const double tangent = azm(o, m_pi->getPnt());
    if (!crds_xyDefined(o) || !crds_xyDefined(q) || !hasNumber(tangent) || !(r > 0.0) || !hasNumber(r)) {
        return {};
    }
    const double len = getLength();
    const double step = len / steps;
    std::vector<Pnt> out{o};
    // Stopping half a step short keeps rounding from adding a point beside q: with length 100 and
    // 4 steps, s is 25, 50 and 75, and q itself closes the curve at 100.
    for (double s = step; s < len - step / 2.0; s += step) {
        // Angle turned so far, in degrees, growing with the square of s: for length 100 and radius
        // 500 it is 50 * 90 / (2 * 500 * pi) = 1.43 at s = 50 and 5.73 at the far end.
        const double theta = (s * 90.0) / ((len / s) * r * std::numbers::pi);
        const double x = SpiralStationX(s, theta, 8);
        const double y = SpiralStationY(s, theta, 8);
        double deflection = std::atan2(y, x) * 57.29577951308232;
        // Walking back from the end reverses the way the spiral bends, so the deflection changes
        // sign.
        if (!entering) {
            deflection = -deflection;
        }
        const double az = getRotCode() == 1 ? tangent + deflection : tangent - deflection;
        Pnt v = o;
        if (!dcalc_trav(o, normang(az), std::hypot(x, y), v, 1)) {
            return {};
        }
        out.push_back(v);
    }
    out.push_back(q);
    if (!entering) {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

void SpiralQV::DrawGeometry() const
{
    NDCModel* model = SceneModel();
    if (!model) {
        return;
    }
    std::vector<Pnt> v = DrawnVertices(model->GetViewRes());
    if (v.empty()) {
        return;
    }
    if (!radiusStartIsInfinite()) {
        std::reverse(v.begin(), v.end()); // drawn from the straight end
    }
    model->RestartPolyline();
    for (const Pnt& p : v) {
        model->AddPolylineVertex(atDrawingElevation(p, *model), 1);
    }
}

void SpiralQV::Draw()
{
    if (!m_start->hasPosition() || !m_end->hasPosition() || !hasValue_Length() || !openOwnSegment(*this)) {
        return;
    }
    DrawGeometry();
    hk::CloseSegment();
}

void SpiralQV::OnLoaded() { finishLoad(*this); }
