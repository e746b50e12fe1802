// The circular curve solved from whichever values its given mask names.

#include "tools/Cogo.h"
#include "tools/DblTol.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/Curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kLengthTol = 1e-6;
constexpr double kAngleTol = 0.001;
constexpr double kSamePointTol = 1e-12;
// Degree of curve is the turn over this many units of the job's length.
constexpr double kDegreeBase = 100.0;

// A given length: present, a number and above 0.
bool givenLength(bool has, double v, double* out)
{
    if (!has || !defined(v) || !DblGreaterTol(v, 0.0, kLengthTol)) {
        return false;
    }
    *out = v;
    return true;
}

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

int Curve::CalcCurv() { return solve(givenMask); }

// Settles radius, then delta, then start direction, each from the first given bit in branch order;
// the rest follows from these three and the start point. Members are written only after the last
// return 0, so keep new checks above the setters.
int Curve::solve(quint32 mask)
{
    const int rot = getRotCode();
    if (rot == 0 || !m_start->hasPosition()) {
        return 0;
    }
    // Clockwise turns right: the centre lies right of the direction of travel.
    const double turn = rot == 1 ? 1.0 : -1.0;
    const Pnt s = m_start->getPnt();
    double r = NOVALUE, delta = NOVALUE, dirStart = NOVALUE;
    Pnt centre;
    bool centreGiven = false;

    // The radius, from the centre or a value that fixes it.
    if (mask & CurveGivenCentre) {
        if (!m_center->hasPosition()) {
            return 0;
        }
        centre = m_center->getPnt();
        centreGiven = true;
        double toCentre = NOVALUE;
        r = CCogo::Inverse2D(s, centre, &toCentre);
        if (r == NOVALUE || toCentre == NOVALUE || !DblGreaterTol(r, 0.0, kSamePointTol)) {
            return 0;
        }
        // The start direction is square to the line to the centre. With the centre due east (90),
        // a clockwise curve starts at 0 and a counter-clockwise one at 180.
        dirStart = normang(toCentre - 90.0 * turn);
        if (mask & CurveGivenEnd) {
            if (!m_end->hasPosition()) {
                return 0;
            }
            const double fromCentreS = azm(centre, s), fromCentreE = azm(centre, m_end->getPnt());
            if (fromCentreE == NOVALUE) {
                return 0;
            }
            // The sweep follows the rotation, so the same three points give 90 degrees one way and
            // 270 the other.
            delta = normang(turn * difazm(fromCentreE, fromCentreS));
        }
    } else if (mask & CurveGivenRadius) {
        if (!givenLength(hasValue_Radius(), getRadius(), &r)) {
            return 0;
        }
    } else if (mask & CurveGivenDegree1) {
        if (!defined(degree1) || !DblGreaterTol(degree1, 0.0, kAngleTol)) {
            return 0;
        }
        // The arc definition: 100 units of arc turn degree1, so 10 degrees gives a radius of about
        // 572.96.
        r = kDegreeBase / (degree1 * kDeg);
    } else if (mask & CurveGivenDegree2) {
        if (!defined(degree2) || !DblGreaterTol(degree2, 0.0, kAngleTol) || DblGreaterTol(degree2, 180.0, kAngleTol)) {
            return 0;
        }
        // Half the 100-unit chord over the radius is the sine of half the angle; 180 degrees gives
        // radius 50. The min caps a value that the tolerance let through just above 180.
        r = 0.5 * kDegreeBase / std::sin(0.5 * std::min(degree2, 180.0) * kDeg);
    }

    // The central angle.
    double length = NOVALUE, chord = NOVALUE;
    const bool hasLength = (mask & CurveGivenLength) && givenLength(hasValue_Length(), getLength(), &length);
    const bool hasChord = (mask & CurveGivenChord) && givenLength(hasValue_Chord(), getChord(), &chord);
    // A length or chord named in the mask must be present even when centre and end have already
    // fixed delta.
    if ((mask & CurveGivenLength) && !hasLength) {
        return 0;
    }
    if ((mask & CurveGivenChord) && !hasChord) {
        return 0;
    }
    if (delta == NOVALUE) {
        if (mask & CurveGivenDelta) {
            if (!hasValue_Delta() || !defined(getDelta())) {
                return 0;
            }
            delta = getDelta();
        } else if (hasLength && r != NOVALUE) {
            delta = length / r / kDeg;
        } else if (hasChord && r != NOVALUE) {
            if (DblGreaterTol(chord, 2.0 * r, kLengthTol)) {
                return 0;
            }
            // The arcsine gives at most 180 degrees, so a chord selects the shorter arc: radius
            // 100 and chord 141.42 give 90, not 270. The min keeps a chord within tolerance of the
            // diameter inside the arcsine's domain.
            delta = 2.0 * std::asin(std::min(1.0, chord / (2.0 * r))) / kDeg;
        } else {
            return 0;
        }
    }
    if (!DblGreaterTol(delta, 0.0, kAngleTol) || !DblLessTol(delta, 360.0, kAngleTol)) {
        return 0;
    }

    // A radius still open follows from the angle and a length.
    if (r == NOVALUE) {
        if (hasLength) {
            // Length wins over chord when both are given: 157.08 over 90 degrees gives a radius of
            // 100.
            r = length / (delta * kDeg);
        } else if (hasChord) {
            r = chord / (2.0 * std::sin(0.5 * delta * kDeg));
        } else {
            return 0;
        }
    }
    // Applies to every source of the radius, so one measured from the centre must pass this
    // coarser tolerance as well.
    if (!defined(r) || !DblGreaterTol(r, 0.0, kLengthTol)) {
        return 0;
    }

    // The start direction, unless the centre gave it.
    if (dirStart == NOVALUE) {
        if (mask & CurveGivenDirStart) {
            if (!hasValue_DirStart() || !defined(getDirStart())) {
                return 0;
            }
            dirStart = normang(getDirStart());
        } else if (mask & CurveGivenChordDir) {
            if (!defined(chordDir)) {
                return 0;
            }
            // The chord direction lies halfway through the turn: clockwise with delta 90, a chord
            // at 45 means a start direction of 0.
            dirStart = normang(chordDir - 0.5 * turn * delta);
        } else {
            return 0;
        }
    }

    // Everything else, in locals first so that a failure changes nothing.
    const double toCentre = normang(dirStart + 90.0 * turn) * kDeg;
    if (!centreGiven) {
        centre = s;
        centre.X = s.X + r * std::sin(toCentre);
        centre.Y = s.Y + r * std::cos(toCentre);
    }
    // Adding pi turns the direction to the centre into the one from the centre back to the start,
    // and the sweep is added to that. From 0, 0 heading 0, clockwise with radius 100 and delta 90,
    // the centre is at easting 100, northing 0 and the end at 100, 100.
    const double toEnd = toCentre + std::numbers::pi + turn * delta * kDeg;
    const double endE = centre.X + r * std::sin(toEnd), endN = centre.Y + r * std::cos(toEnd);
    const double half = 0.5 * delta * kDeg;
    const double outLength = r * delta * kDeg;
    const double outChord = 2.0 * r * std::sin(half);
    const double outDegree2 = r >= 0.5 * kDegreeBase ? 2.0 * std::asin(0.5 * kDegreeBase / r) / kDeg : NOVALUE;
    const double outDegree1 = kDegreeBase / r / kDeg;
    const double midOrd = r * (1.0 - std::cos(half));
    // Under a half circle the tangents meet ahead of the start.
    const bool hasPI = DblLessTol(delta, 180.0, kAngleTol);
    // The tangent grows without bound towards 180 degrees; the zeros only stand in for the finite
    // check and are not stored.
    const double tangent = hasPI ? r * std::tan(half) : 0.0;
    const double external = hasPI ? r * (1.0 / std::cos(half) - 1.0) : 0.0;
    const double piE = s.X + tangent * std::sin(dirStart * kDeg), piN = s.Y + tangent * std::cos(dirStart * kDeg);
    if (!allFinite({centre.X, centre.Y, endE, endN, outLength, outChord, outDegree1, midOrd, tangent, external, piE,
                    piN})) {
        return 0;
    }

    setRadius(r);
    setDelta(delta);
    // Replaces a given length too: when centre and end fixed the arc, the stored length is radius
    // times delta, whatever was read.
    setLength(outLength);
    setChord(outChord);
    setDirStart(dirStart);
    setDirEnd(normang(dirStart + turn * delta));
    setMidOrd(midOrd);
    chordDir = normang(dirStart + 0.5 * turn * delta);
    degree1 = outDegree1;
    degree2 = outDegree2;
    m_center->setEasting(centre.X);
    m_center->setNorthing(centre.Y);
    m_end->setEasting(endE);
    m_end->setNorthing(endN);
    if (hasPI) {
        setTangent(tangent);
        setExternal(external);
        m_pi->setEasting(piE);
        m_pi->setNorthing(piN);
    } else {
        // Clears what an earlier solve may have left, so a curve going from 90 to 200 degrees does
        // not keep its old PI.
        resetValue_Tangent();
        resetValue_External();
        m_pi->resetValue_Easting();
        m_pi->resetValue_Northing();
    }
    return 1;
}
