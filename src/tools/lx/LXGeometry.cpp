// Plan geometry of the horizontal elements. Offsets are positive to the
// right of the direction of travel for every element kind.

#include "tools/Cogo.h"
#include "tools/DblTol.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/Curve.h"
#include "tools/lx/End.h"
#include "tools/lx/LXDoc.h"
#include "tools/lx/Line.h"
#include "tools/lx/PI.h"
#include "tools/lx/PointType.h"
#include "tools/lx/Spiral.h"
#include "tools/lx/Start.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Multiplying by this turns degrees into radians, dividing turns radians into degrees.
constexpr double kDeg = std::numbers::pi / 180.0;

// Rejects the NOVALUE marker as well as infinities and NaN.
bool usable(double v) { return v != NOVALUE && std::isfinite(v); }

} // namespace

// ---------------------------------------------------------------- points

void PointType::setPnt(const Pnt& p)
{
    // Each coordinate is set or cleared on its own, so a point without Z also removes an elevation
    // left from before.
    if (usable(p.X)) {
        setEasting(p.X);
    } else {
        resetValue_Easting();
    }
    if (usable(p.Y)) {
        setNorthing(p.Y);
    } else {
        resetValue_Northing();
    }
    if (usable(p.Z)) {
        setElevation(p.Z);
    } else {
        resetValue_Elevation();
    }
}

void PointType::assignValues(const PointType& o)
{
    // The fields are copied one by one, so a property added to PointType has to be added here too.
    m_Easting = o.m_Easting;
    m_Northing = o.m_Northing;
    m_Elevation = o.m_Elevation;
    m_Name = o.m_Name;
    m_Desc = o.m_Desc;
    m_Code = o.m_Code;
    m_State = o.m_State;
    m_PntRef = o.m_PntRef;
    m_FeatureRef = o.m_FeatureRef;
    m_OID = o.m_OID;
    m_TimeStamp = o.m_TimeStamp;
    m_Role = o.m_Role;
}

// ---------------------------------------------------------------- common

int CoordGeomType::getPntAtDistanceOffset(Pnt&, double, double) const { return 0; }
// The base answers 0, meaning no result, and leaves the outputs alone; element kinds with their
// own geometry override it.
int CoordGeomType::getDistanceOffsetAtPnt(double*, double*, double, double) const { return 0; }

void CoordGeomType::assignBase(const CoordGeomType& o)
{
    m_Desc = o.m_Desc;
    m_Length = o.m_Length;
    m_Name = o.m_Name;
    m_StaStart = o.m_StaStart;
    m_State = o.m_State;
    m_OID = o.m_OID;
    m_Note = o.m_Note;
    // The end points are copied by value into this element's own objects, so the two elements
    // never share a start or an end.
    m_start->assignValues(*o.m_start);
    m_end->assignValues(*o.m_end);
    setFlags(o.getFlags());
}

void CoordGeomType::placeStart(const Pnt* start)
{
    if (!start || !crds_xyDefined(*start)) {
        return;
    }
    m_start->setEasting(start->X);
    m_start->setNorthing(start->Y);
    // Unlike setPnt, a start without Z keeps the elevation already stored.
    if (start->HasZ()) {
        m_start->setElevation(start->Z);
    }
}

// ---------------------------------------------------------------- line

namespace {

// The point an end stands for: the document's point it refers to, else its
// own coordinates.
Pnt resolvedEnd(const PointType& p)
{
    // A reference that can't be resolved, because there is no document or no point of that name,
    // falls through to the stored coordinates.
    if (p.hasValue_PntRef() && !p.getPntRef().isEmpty()) {
        if (const LXDoc* doc = p.GetLXDocParent()) {
            if (const CgPoint* ref = doc->FindPoint(p.getPntRef())) {
                return ref->getPnt();
            }
        }
    }
    return p.getPnt();
}

} // namespace

int Line::UpdateLengthAndDir()
{
    const Pnt s = resolvedEnd(*m_start), e = resolvedEnd(*m_end);
    double dir = NOVALUE;
    const double length = CCogo::Inverse2D(s, e, &dir);
    // Coinciding ends have no direction. Leaving here, before anything is stored, keeps the line's
    // old values.
    if (length == NOVALUE || dir == NOVALUE || !DblGreaterTol(length, 0.0, 1e-12)) {
        return 0;
    }
    // The resolved points are written back, so the stored coordinates agree with the length and
    // direction even when an end refers to a document point. Ends at (0, 0) and (3, 4) give length
    // 5.
    m_start->setPnt(s);
    m_end->setPnt(e);
    setLength(length);
    setDir(dir);
    return 1;
}

// ---------------------------------------------------------------- curve

namespace {

int curveCalc(const Curve& c, StaCalc& calc)
{
    const int rot = c.getRotCode();
    // The arc is defined by start, centre, end and rotation alone. The stored radius and length
    // are not consulted, so Validate can derive them from the result.
    if (rot == 0 || !c.getStart()->hasPosition() || !c.getEnd()->hasPosition() || !c.getCenter()->hasPosition()) {
        return 0;
    }
    const Pnt e = c.getEnd()->getPnt();
    return stacalc_initWithPnts(calc, 1, c.getStart()->getPnt(), c.getCenter()->getPnt(), &e, rot);
}

} // namespace

int Curve::Init(const Pnt& start, const Pnt& centre, const Pnt& end, int rot)
{
    StaCalc calc;
    // This trial calculation comes before any setter, so points that form no arc leave the curve
    // unchanged. A rot of 1 is clockwise and any other value is taken as counter-clockwise.
    if (!stacalc_initWithPnts(calc, 1, start, centre, &end, rot == 1 ? 1 : 2)) {
        return 0;
    }
    m_start->setPnt(start);
    m_end->setPnt(end);
    m_center->setPnt(centre);
    // The centre serves the plan geometry only and carries no elevation.
    m_center->resetValue_Elevation();
    // The stored enumeration counts from 0 (cw, ccw), while the calculation code counts from 1.
    setRot(rot == 1 ? 0 : 1);
    return Validate();
}

void Curve::Init()
{
    setRot(0);
    setRadius(0.0);
    setLength(0.0);
    // Radius and length start at zero, to be filled in later; a start position, station or
    // direction that already exists is kept.
    givenMask = kPlacedMask;
    if (!m_start->hasPosition()) {
        m_start->setEasting(0.0);
        m_start->setNorthing(0.0);
    }
    if (!hasValue_StaStart()) {
        setStaStart(0.0);
    }
    if (!hasValue_DirStart()) {
        setDirStart(0.0);
    }
}

int Curve::Validate()
{
    StaCalc calc;
    if (!curveCalc(*this, calc)) {
        return 0;
    }
    // The direction of travel is square to the radius: with the start due north of the centre
    // (azimuth 0), a clockwise curve heads 90, a counter-clockwise one 270.
    const double turn = calc.clockwise ? 90.0 : -90.0;
    const double deltaDeg = calc.sweep / kDeg;
    setRadius(calc.radius);
    setLength(calc.length);
    setDelta(deltaDeg);
    // The sweep is in radians here. A radius of 100 with a quarter-circle sweep gives a chord of
    // about 141.42.
    setChord(2.0 * calc.radius * std::sin(calc.sweep / 2.0));
    setDirStart(normang(azm(calc.centre, calc.start) + turn));
    setDirEnd(normang(azm(calc.centre, calc.end) + turn));
    return 1;
}

int Curve::UpdateStart(const Pnt* start, double dir, int setDir)
{
    // A curve known only by its points gets its shape values first.
    if (!hasValue_Radius() || !hasValue_Length() || !hasValue_DirStart()) {
        // This must run before placeStart: it derives the shape from the old start, centre and
        // end, and a moved start would no longer fit the other two.
        Validate();
    }
    placeStart(start);
    if (setDir && usable(dir)) {
        setDirStart(normang(dir));
    }
    // Given values that hold the shape from the start direction keep it;
    // a centre or an end would pin the curve where it was.
    const bool fromDir = (givenMask & CurveGivenDirStart) && !(givenMask & (CurveGivenCentre | CurveGivenEnd));
    // Start and rotation are added to the mask because the start has just been placed and the
    // turning side must be kept. In the other case the curve is solved from the standard placed
    // set.
    return solve(fromDir ? givenMask | CurveGivenStart | CurveGivenRot : kPlacedMask);
}

QList<SegmentPnt> Curve::getSegment() const
{
    StaCalc calc;
    if (!curveCalc(*this, calc)) {
        return {};
    }
    // The middle point carries flag 1 and the two ends 0. It begins as a copy of the start and
    // gets its real position from the calculation at half the arc length with no offset.
    SegmentPnt a{calc.start, 0}, m{calc.start, 1}, b{calc.end, 0};
    stacalc_xy(calc, calc.length / 2.0, 0.0, m.pnt);
    m.pnt.SetDefined(1);
    return {a, m, b};
}

int Curve::getIntersect(const Pnt& p, double az, Pnt& r1, Pnt& r2) const
{
    StaCalc calc;
    if (!curveCalc(*this, calc)) {
        return 0;
    }
    Pnt a = p, b = p;
    // This intersects the line with the full circle; the loop below keeps only the points that the
    // station calculation accepts on the arc.
    const int n = intersect(p, calc.centre, 2, a, b, az, calc.radius);
    Pnt found[2];
    int count = 0;
    for (int i = 0; i < n && i < 2; ++i) {
        const Pnt& q = i == 0 ? a : b;
        if (i == 1 && n == 1) {
            break;
        }
        if (stacalc_staoff(calc, q.X, q.Y, nullptr, nullptr)) {
            found[count++] = q;
        }
    }
    // A single hit is returned in both outputs, and with no hit they stay untouched, so callers
    // must look at the count.
    if (count > 0) {
        r1 = found[0];
        r2 = count > 1 ? found[1] : found[0];
    }
    return count;
}

int Curve::getPntAtDistanceOffset(Pnt& out, double distance, double offset) const
{
    StaCalc calc;
    return curveCalc(*this, calc) && stacalc_xy(calc, distance, offset, out);
}

int Curve::getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const
{
    StaCalc calc;
    return curveCalc(*this, calc) && stacalc_staoff(calc, e, n, distance, offset);
}

void Curve::assignFrom(const Curve& o)
{
    assignBase(o);
    // Centre and PI are copied into this curve's own objects, as assignBase does for the ends.
    m_center->assignValues(*o.m_center);
    m_pi->assignValues(*o.m_pi);
    m_Rot = o.m_Rot;
    m_Chord = o.m_Chord;
    m_CrvType = o.m_CrvType;
    m_Delta = o.m_Delta;
    m_DirEnd = o.m_DirEnd;
    m_DirStart = o.m_DirStart;
    m_External = o.m_External;
    m_MidOrd = o.m_MidOrd;
    m_Radius = o.m_Radius;
    m_Tangent = o.m_Tangent;
    degree1 = o.degree1;
    degree2 = o.degree2;
    chordDir = o.chordDir;
    // The mask has to travel with the values, since UpdateStart reads it to decide which of them
    // hold the shape.
    givenMask = o.givenMask;
}

// ---------------------------------------------------------------- spiral

double Spiral::SpiralStationX(double s, double thetaDeg, int terms)
{
    // The result is the clothoid's distance along its tangent, by integrating the cosine series
    // term by term. For s = 100 and an angle of 0.1 radians (about 5.73 degrees) it is 100 * (1 -
    // 0.01/10 + ...), about 99.90.
    const double t = thetaDeg * kDeg;
    double sum = 0.0, term = 1.0; // (-1)^k t^2k / (2k)!
    for (int k = 0; k < terms; ++k) {
        sum += term / (4.0 * k + 1.0);
        // Each term is made from the one before, which avoids computing powers and factorials; the
        // step from k = 0 multiplies by -t*t/2.
        term *= -t * t / ((2.0 * k + 1.0) * (2.0 * k + 2.0));
    }
    return s * sum;
}

double Spiral::SpiralStationY(double s, double thetaDeg, int terms)
{
    // The sideways companion, from the sine series: s = 100 and 0.1 radians give 100 * (0.1/3 -
    // 0.001/42 + ...), about 3.331.
    const double t = thetaDeg * kDeg;
    double sum = 0.0, term = t; // (-1)^k t^(2k+1) / (2k+1)!
    for (int k = 0; k < terms; ++k) {
        sum += term / (4.0 * k + 3.0);
        term *= -t * t / ((2.0 * k + 2.0) * (2.0 * k + 3.0));
    }
    return s * sum;
}

// An infinite radius marks the straight end of the spiral. An unset radius does not count as
// infinite.
bool Spiral::radiusStartIsInfinite() const { return hasValue_RadiusStart() && std::isinf(getRadiusStart()); }
bool Spiral::radiusEndIsInfinite() const { return hasValue_RadiusEnd() && std::isinf(getRadiusEnd()); }

void Spiral::setRadiusStartInfinite(bool on)
{
    if (on) {
        setRadiusStart(std::numeric_limits<double>::infinity());
    } else if (radiusStartIsInfinite()) {
        setRadiusStart(0.0);
    }
}

void Spiral::setRadiusEndInfinite(bool on)
{
    if (on) {
        setRadiusEnd(std::numeric_limits<double>::infinity());
    } else if (radiusEndIsInfinite()) {
        setRadiusEnd(0.0);
    }
}

namespace {

// The clothoid laid out from its straight end: origin, tangent azimuth
// there (pointing into the spiral), radius at the curved end, length, the
// side the curve bends to seen from the origin (+1 right) and whether the
// origin is the element's start.
struct SpiralFrame
{
    Pnt origin;
    double tangent = 0.0;
    double radius = 0.0;
    double length = 0.0;
    double side = 1.0;
    bool entering = true;

    // Local (x along the tangent, y to the side) at u from the origin.
    void local(double u, double* x, double* y) const
    {
        // Curvature grows evenly from the straight end, so the angle turned grows with the square
        // of u. At u = length it reaches length / (2 * radius).
        const double theta = u > 0.0 ? (u * u / (2.0 * radius * length)) / kDeg : 0.0;
        *x = Spiral::SpiralStationX(u, theta, 8);
        *y = Spiral::SpiralStationY(u, theta, 8);
    }
    // Position and forward tangent azimuth at a distance from the element's start.
    void at(double distance, double* e, double* n, double* azDeg) const
    {
        // A leaving spiral has its origin at the element's end, so distance 0 from its start is u
        // = length.
        const double u = entering ? distance : length - distance;
        double x = 0.0, y = 0.0;
        local(u, &x, &y);
        const double t = tangent * kDeg;
        // right normal of the tangent: (cos t, -sin t)
        *e = origin.X + x * std::sin(t) + side * y * std::cos(t);
        *n = origin.Y + x * std::cos(t) - side * y * std::sin(t);
        const double turn = side * (u * u / (2.0 * radius * length)) / kDeg;
        // Seen from the end of a leaving spiral the tangent points backwards, so half a turn is
        // added to give the direction of travel.
        const double a = tangent + turn;
        *azDeg = normang(entering ? a : a + 180.0);
    }
};

int spiralFrame(const Spiral& sp, SpiralFrame& f)
{
    // IsUsable guarantees what the frame divides by and measures from: one straight end, a
    // positive finite radius and length, and a PI apart from the origin.
    if (!sp.IsUsable()) {
        return 0;
    }
    f.entering = sp.radiusStartIsInfinite();
    f.origin = f.entering ? sp.getStart()->getPnt() : sp.getEnd()->getPnt();
    f.tangent = azm(f.origin, sp.getPI()->getPnt());
    f.radius = f.entering ? sp.getRadiusEnd() : sp.getRadiusStart();
    f.length = sp.getLength();
    const double turnRight = sp.getRotCode() == 1 ? 1.0 : -1.0;
    // A bend to the right in the direction of travel is a bend to the left when looked at from the
    // far end, hence the change of sign.
    f.side = f.entering ? turnRight : -turnRight;
    return f.tangent != NOVALUE;
}

} // namespace

void Spiral::Init()
{
    setRot(0);
    // A fresh spiral is an entering one. Its zero radius and length make IsUsable fail until real
    // values are entered.
    setRadiusStartInfinite(true);
    setRadiusEnd(0.0);
    setLength(0.0);
    givenMask = kPlacedMask;
}

int Spiral::IsUsable() const
{
    // Exactly one end must be straight, so both infinite and neither infinite are refused. Writing
    // the length test as !(x > 0) also catches NaN.
    if (radiusStartIsInfinite() == radiusEndIsInfinite() || getRotCode() == 0 || !hasValue_Length() ||
        !(getLength() > 0.0) || !std::isfinite(getLength()) || !m_pi->hasPosition()) {
        return 0;
    }
    const bool entering = radiusStartIsInfinite();
    const double r = entering ? (hasValue_RadiusEnd() ? getRadiusEnd() : 0.0)
                              : (hasValue_RadiusStart() ? getRadiusStart() : 0.0);
    if (!(r > 0.0) || !std::isfinite(r)) {
        return 0;
    }
    const PointType* origin = entering ? static_cast<const PointType*>(m_start) : m_end;
    // The tangent is the azimuth from the straight end to the PI, which doesn't exist when the two
    // coincide.
    return origin->hasPosition() && !cogoCalc_samePnts(origin->getPnt(), m_pi->getPnt());
}

int Spiral::Validate()
{
    SpiralFrame f;
    if (!spiralFrame(*this, f)) {
        return 0;
    }
    double e = 0.0, n = 0.0, a0 = 0.0, a1 = 0.0;
    f.at(0.0, &e, &n, &a0);
    f.at(f.length, &e, &n, &a1);
    // The far end follows from the origin, so that the element is one shape.
    PointType* far = f.entering ? static_cast<PointType*>(m_end) : m_start;
    double fe = 0.0, fn = 0.0, fa = 0.0;
    f.at(f.entering ? f.length : 0.0, &fe, &fn, &fa);
    // Only a missing far end is filled in; a position that is already there stays.
    if (!far->hasPosition()) {
        far->setEasting(fe);
        far->setNorthing(fn);
    }
    setDirStart(a0);
    setDirEnd(a1);
    double x = 0.0, y = 0.0;
    f.local(f.length, &x, &y);
    setTotalX(x);
    setTotalY(y);
    // A length of 100 and a radius of 200 give 0.25 radians, stored as about 14.32 degrees; the
    // constant below is then the root of 20000, about 141.42.
    setTheta(f.length / (2.0 * f.radius) / kDeg);
    setConstant(std::sqrt(f.radius * f.length));
    return 1;
}

double Spiral::tangentAt(double distance) const
{
    SpiralFrame f;
    if (!spiralFrame(*this, f) || !usable(distance)) {
        return NOVALUE;
    }
    double e = 0.0, n = 0.0, a = 0.0;
    f.at(distance, &e, &n, &a);
    return a;
}

int Spiral::CalcSpiral(int* status)
{
    const bool entering = radiusStartIsInfinite();
    // This solves only from the placed set: start, start direction, rotation, length and the one
    // finite radius. A refusal here leaves status untouched, unlike missing input further down.
    if (givenMask != kPlacedMask || entering == radiusEndIsInfinite() || !m_start->hasPosition() ||
        !hasValue_DirStart() || !usable(getDirStart())) {
        return 0;
    }
    // A value never set counts as not entered yet, as does 0.
    const bool hasRadius = entering ? hasValue_RadiusEnd() : hasValue_RadiusStart();
    const double radius = hasRadius ? (entering ? getRadiusEnd() : getRadiusStart()) : 0.0;
    const double length = hasValue_Length() ? getLength() : 0.0;
    if (!usable(radius) || radius < 0.0 || !usable(length) || length < 0.0) {
        return 0;
    }
    // The gaps are collected as bits, so the caller learns of all of them in one call.
    int lacks = 0;
    if (getRotCode() == 0) {
        lacks |= SpiralLacksRotation;
    }
    if (DblEqualTol(radius, 0.0, 1e-6)) {
        lacks |= SpiralLacksRadius;
    }
    if (DblEqualTol(length, 0.0, 1e-6)) {
        lacks |= SpiralLacksLength;
    }
    if (lacks) {
        if (status) {
            *status = lacks;
        }
        return 0;
    }
    const double theta = length / (2.0 * radius);
    // The tangents stop meeting ahead at a quarter turn, and the series is
    // only kept for spirals well short of it.
    if (!DblLessTol(theta / kDeg, 90.0, 0.001)) {
        return 0;
    }

    const double turnRight = getRotCode() == 1 ? 1.0 : -1.0;
    const double dirStart = normang(getDirStart());
    // The heading changes by the full spiral angle, to the right for rotation code 1 and to the
    // left otherwise.
    const double dirEnd = normang(dirStart + turnRight * theta / kDeg);
    SpiralFrame f;
    f.entering = entering;
    f.radius = radius;
    f.length = length;
    f.side = entering ? turnRight : -turnRight;
    // The frame sits at the straight end looking into the spiral; a leaving
    // spiral's straight end follows from where its start must land.
    f.tangent = entering ? dirStart : normang(dirEnd + 180.0);
    const Pnt start = m_start->getPnt();
    f.origin = start;
    double e = 0.0, n = 0.0, a = 0.0;
    // The frame is first laid with its origin on the start. Evaluating distance 0 shows where the
    // start would land, and shifting the origin by that difference puts it in place, as the shape
    // itself doesn't depend on position.
    if (!entering) {
        f.at(0.0, &e, &n, &a);
        f.origin.X -= e - start.X;
        f.origin.Y -= n - start.Y;
    }
    double endE = 0.0, endN = 0.0;
    // For an entering spiral this is the curved end; for a leaving one distance = length means u =
    // 0, so the end is the origin itself.
    f.at(length, &endE, &endN, &a);
    double x = 0.0, y = 0.0;
    f.local(length, &x, &y);
    // The end tangents meet at the PI. With radius 200 and length 100, x is about 99.38 and y
    // about 8.30, so the long tangent is about 66.89 and the short one about 33.53.
    const double tanLong = x - y / std::tan(theta);
    const double tanShort = y / std::sin(theta);
    const double t = f.tangent * kDeg;
    const double piE = f.origin.X + tanLong * std::sin(t), piN = f.origin.Y + tanLong * std::cos(t);
    const double chord = std::hypot(endE - start.X, endN - start.Y);
    // Everything is checked before the first setter below, so a failed calculation changes
    // nothing.
    for (double v : {endE, endN, x, y, tanLong, tanShort, piE, piN, chord}) {
        if (!std::isfinite(v)) {
            return 0;
        }
    }

    m_end->setEasting(endE);
    m_end->setNorthing(endN);
    m_pi->setEasting(piE);
    m_pi->setNorthing(piN);
    setDirStart(dirStart);
    setDirEnd(dirEnd);
    setTheta(theta / kDeg);
    setTotalX(x);
    setTotalY(y);
    setTanLong(tanLong);
    setTanShort(tanShort);
    setChord(chord);
    setConstant(std::sqrt(radius * length));
    return 1;
}

int Spiral::UpdateStart(const Pnt* start, double dir, int setDir)
{
    if (!hasValue_DirStart()) {
        // The start direction is derived from the old position, so this has to come before
        // placeStart moves the start.
        Validate();
    }
    placeStart(start);
    if (setDir && usable(dir)) {
        setDirStart(normang(dir));
    }
    int status = 1;
    return CalcSpiral(&status);
}

QList<SegmentPnt> Spiral::getSegment() const
{
    if (!m_start->hasPosition() || !m_end->hasPosition()) {
        return {};
    }
    // Only the two ends are returned, with no point between them to show the bend.
    return {SegmentPnt{m_start->getPnt(), 0}, SegmentPnt{m_end->getPnt(), 0}};
}

int Spiral::getPntAtDistanceOffset(Pnt& out, double distance, double offset) const
{
    SpiralFrame f;
    if (!spiralFrame(*this, f) || !usable(distance) || !usable(offset)) {
        return 0;
    }
    double e = 0.0, n = 0.0, a = 0.0;
    f.at(distance, &e, &n, &a);
    // The offset is laid off along the right normal of the travel direction, so negative values go
    // left.
    out.SetX(e + offset * std::cos(a * kDeg));
    out.SetY(n - offset * std::sin(a * kDeg));
    const Pnt s = m_start->getPnt(), t = m_end->getPnt();
    // Elevation runs evenly between the ends and needs both: from 10 to 20, a quarter of the way
    // along gives 12.5.
    out.SetZ(s.HasZ() && t.HasZ() ? s.Z + distance / f.length * (t.Z - s.Z) : NOVALUE);
    return 1;
}

int Spiral::getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const
{
    SpiralFrame f;
    if (!spiralFrame(*this, f) || !usable(e) || !usable(n)) {
        return 0;
    }
    // The foot of the point is where the tangent is square to it; along a
    // clothoid shorter than a quarter turn that is one root.
    auto along = [&](double d, double* off) {
        double pe = 0.0, pn = 0.0, a = 0.0;
        f.at(d, &pe, &pn, &a);
        const double ue = std::sin(a * kDeg), un = std::cos(a * kDeg);
        if (off) {
            *off = (e - pe) * un - (n - pn) * ue;
        }
        return (e - pe) * ue + (n - pn) * un;
    };
    const double tol = 1e-9 * std::max(1.0, f.length);
    double lo = 0.0, hi = f.length;
    const double flo = along(lo, nullptr), fhi = along(hi, nullptr);
    // A point behind the start's normal or ahead of the end's has no foot on the element. The
    // small tolerance keeps points square to an end from being lost to rounding.
    if (flo < -tol || fhi > tol) {
        return 0;
    }
    // A positive value means the foot lies further on, so each pass keeps the half that holds it.
    // A length of 100 needs about 40 halvings to reach the target width; the cap ends the loop if
    // rounding stops the interval from shrinking.
    for (int i = 0; i < 200 && hi - lo > 1e-12 * std::max(1.0, f.length); ++i) {
        const double mid = 0.5 * (lo + hi);
        (along(mid, nullptr) > 0.0 ? lo : hi) = mid;
    }
    const double d = 0.5 * (lo + hi);
    double off = 0.0;
    along(d, &off);
    if (distance) {
        *distance = d;
    }
    if (offset) {
        *offset = off;
    }
    return 1;
}

int Spiral::getIntersect(const Pnt& p, double az, Pnt& r1, Pnt& r2) const
{
    SpiralFrame f;
    if (!spiralFrame(*this, f) || !crds_xyDefined(p) || !usable(az)) {
        return 0;
    }
    // Signed side of the spiral's points against the line; crossings are
    // bracketed on a fine walk and closed in on.
    const double ue = std::sin(az * kDeg), un = std::cos(az * kDeg);
    auto side = [&](double d, double* pe, double* pn) {
        double a = 0.0;
        f.at(d, pe, pn, &a);
        // This is the distance square to the line, positive on its right, so a change of sign
        // between two steps means a crossing.
        return (*pe - p.X) * un - (*pn - p.Y) * ue;
    };
    constexpr int kSteps = 256;
    Pnt found[2];
    double foundAlong[2] = {0.0, 0.0};
    int count = 0;
    double e = 0.0, n = 0.0;
    double prevD = 0.0, prevS = side(0.0, &e, &n);
    for (int i = 1; i <= kSteps && count < 2; ++i) {
        const double d = f.length * i / kSteps;
        const double s = side(d, &e, &n);
        // Zero counts on both sides, so a crossing exactly on a step point is found by two
        // neighbouring steps; the comparison with found[0] below drops the repeat.
        if ((prevS <= 0.0 && s >= 0.0) || (prevS >= 0.0 && s <= 0.0)) {
            double lo = prevD, hi = d, slo = prevS;
            for (int k = 0; k < 100; ++k) {
                const double mid = 0.5 * (lo + hi);
                const double sm = side(mid, &e, &n);
                if ((slo <= 0.0) == (sm <= 0.0)) {
                    lo = mid;
                    slo = sm;
                } else {
                    hi = mid;
                }
            }
            side(0.5 * (lo + hi), &e, &n);
            Pnt q = p;
            q.SetXYZ(e, n, NOVALUE);
            if (count == 0 || !cogoCalc_samePnts(q, found[0])) {
                // The position along the line from p is kept for sorting; it is negative for a
                // crossing behind p.
                foundAlong[count] = (e - p.X) * ue + (n - p.Y) * un;
                found[count++] = q;
            }
        }
        prevD = d;
        prevS = s;
    }
    // Crossings are found in order along the spiral but returned in order along the line's
    // azimuth.
    if (count == 2 && foundAlong[1] < foundAlong[0]) {
        std::swap(found[0], found[1]);
    }
    // As with the curve, a single crossing fills both outputs and none leaves them unchanged.
    if (count > 0) {
        r1 = found[0];
        r2 = count > 1 ? found[1] : found[0];
    }
    return count;
}

void Spiral::assignFrom(const Spiral& o)
{
    assignBase(o);
    m_pi->assignValues(*o.m_pi);
    // The radii are copied as they are, infinity included, so the copy has the same straight end.
    m_RadiusEnd = o.m_RadiusEnd;
    m_RadiusStart = o.m_RadiusStart;
    m_Rot = o.m_Rot;
    m_SpiType = o.m_SpiType;
    m_Chord = o.m_Chord;
    m_Constant = o.m_Constant;
    m_DirEnd = o.m_DirEnd;
    m_DirStart = o.m_DirStart;
    m_Theta = o.m_Theta;
    m_TotalY = o.m_TotalY;
    m_TotalX = o.m_TotalX;
    m_TanLong = o.m_TanLong;
    m_TanShort = o.m_TanShort;
    // CalcSpiral refuses any mask but the placed one, so the copy can be solved again exactly when
    // the source could.
    givenMask = o.givenMask;
}
