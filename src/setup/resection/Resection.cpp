/*
 * Computes the instrument's position from observations of known points by least squares, then its
 * elevation and the residuals. Solve counts the equations, gets a start position from
 * TwoPointStart or ThreePointStart and improves it with the rows of forEachRow until the steps are
 * tiny. The object owns its observations and deletes them in RemoveAll. The enumeration of all
 * observations and that of used points share one position, so they cannot be interleaved.
 */
#include "setup/resection/Resection.h"

#include <cmath>

#include "tools/Angles.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int kTextTooFew = 15055;
constexpr int kTextSingular = 15056;
constexpr int kTextNoConvergence = 15057;
constexpr int kTextSolved = 15058;
constexpr int kTextNoStart = 15070;

constexpr double kDegPerRad = 180.0 / M_PI;
constexpr double kSigmaDistanceMetres = 0.03;
constexpr double kSigmaAngleRad = 2.9088820866572e-4; // 60 arc-seconds
constexpr int kMaxIterations = 20;
constexpr double kConverged = 0.0001;
constexpr double k95 = 2.45;

// Null without an application or when its utility object is of another class. The callers then use
// scale 1, three decimals and unconverted metres.
CSurveyUtility* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
}

double scale()
{
    CSurveyUtility* u = units();
    return u ? u->GetScale(0) : 1.0;
}

QString length(double v)
{
    CSurveyUtility* u = units();
    return u ? u->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString::number(v, 'f', 3);
}

// The reading reduced to face 1.
double faceReduced(const Shot& s)
{
    // A zenith above 180 marks face 2: circle 200 at zenith 270 gives 380, wrapped to 20. Without
    // a zenith the reading counts as face 1.
    return defined(s.GetZA()) && s.GetZA() > 180.0 ? CResection::NormalizeAngle(s.GetHA() + 180.0) : s.GetHA();
}

bool finite2(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// One equation row at station (e, n): design coefficients, misclosure
// (observed minus computed) and weight.
struct Row
{
    double a0 = 0.0, a1 = 0.0, l = 0.0, p = 0.0;
};

// Calls f(row) for the distance rows, then the angle rows, of the counted
// observations, in list order.
template <class F>
void forEachRow(const std::vector<ResectionObs*>& obs, const ResectionObs* ref, double e, double n,
                double pDist, double pAngle, F&& f)
{
    for (const ResectionObs* o : obs) {
        if (!o->UseForPosition || !o->Obs.HasDistance())
            continue;
        const double dE = o->Easting - e, dN = o->Northing - n;
        const double d = CResection::PlaneDistance(o->Easting, o->Northing, e, n);
        // The coefficients are the change of the distance with the station's easting and northing.
        // For a point 100 due east they are -1 and 0, so a distance measured 0.05 too long moves
        // the station 0.05 west. A station exactly on the point gives NaN, which the determinant
        // test in Solve catches.
        f(Row{-dE / d, -dN / d, CResection::HorizontalDistance(o->Obs) - d, pDist});
    }
    const double dEr = ref->Easting - e, dNr = ref->Northing - n;
    const double dr2 = dEr * dEr + dNr * dNr;
    const double aRef = std::atan2(dEr, dNr) * kDegPerRad;
    const double hRef = faceReduced(ref->Obs);
    // Each direction is used as its difference from the reference's, so the unknown orientation of
    // the circle cancels and only easting and northing remain to be solved. The reference itself
    // gets no row.
    for (const ResectionObs* o : obs) {
        if (!o->UseForPosition || o == ref)
            continue;
        const double dE = o->Easting - e, dN = o->Northing - n;
        const double d2 = dE * dE + dN * dN;
        const double beta = CResection::AngleDifference(faceReduced(o->Obs), hRef);
        const double gamma = CResection::AngleDifference(std::atan2(dE, dN) * kDegPerRad, aRef);
        // Both differences lie in (-180, 180]; the misclosure wraps again so
        // that a pair on either side of the cut does not differ by a turn.
        const double l = CResection::AngleDifference(beta, gamma) / kDegPerRad;
        // The change of the azimuth to the point minus that of the azimuth to the reference. These
        // coefficients are per radian, which is why l was divided by kDegPerRad.
        f(Row{dNr / dr2 - dN / d2, dE / d2 - dEr / dr2, l, pAngle});
    }
}

} // namespace

CResection::~CResection() { RemoveAll(); }

// The coordinates are copied here, so a later edit of the point does not reach the observation.
// The first one added becomes the backsight. The returned pointer stays owned by this object and
// is invalid after RemoveAll.
ResectionObs* CResection::AddObservation(CgPoint* point, const Shot& shot)
{
    auto* o = new ResectionObs;
    o->Point = point;
    if (point) {
        const Pnt p = point->getPnt();
        o->Name = point->getName();
        o->Easting = p.GetX();
        o->Northing = p.GetY();
        o->Elevation = p.GetZ();
    }
    o->Obs = shot;
    o->Backsight = m_obs.empty() ? 1 : 0;
    m_obs.push_back(o);
    return o;
}

void CResection::RemoveAll()
{
    for (ResectionObs* o : m_obs)
        delete o;
    m_obs.clear();
    m_pos = 0;
}

ResectionObs* CResection::GetFirst()
{
    m_pos = 0;
    return GetNext();
}

ResectionObs* CResection::GetNext()
{
    if (m_pos >= m_obs.size())
        return nullptr;
    return m_obs[m_pos++];
}

// Index of the next counted observation whose point has no earlier counted one, or -1. The inner
// loop looks back to 0 and not to start, so a point already returned does not come again: for
// points A, B, A, all used, the results are 0, 1 and -1.
int CResection::usedPointFrom(size_t start)
{
    for (size_t i = start; i < m_obs.size(); ++i) {
        const ResectionObs* o = m_obs[i];
        if (!o->UseForPosition && !o->UseForHeight)
            continue;
        bool earlier = false;
        for (size_t j = 0; j < i && !earlier; ++j)
            earlier = m_obs[j]->Point == o->Point && (m_obs[j]->UseForPosition || m_obs[j]->UseForHeight);
        if (!earlier)
            return int(i);
    }
    return -1;
}

ResectionObs* CResection::GetFirstUsedPoint()
{
    m_pos = 0;
    return GetNextUsedPoint();
}

ResectionObs* CResection::GetNextUsedPoint()
{
    const int i = usedPointFrom(m_pos);
    if (i < 0) {
        // Parks the position at the end, so that a further call returns null again.
        m_pos = m_obs.size();
        return nullptr;
    }
    m_pos = size_t(i) + 1;
    return m_obs[size_t(i)];
}

ResectionObs* CResection::GetBacksight() const
{
    for (ResectionObs* o : m_obs)
        if (o->Backsight == 1)
            return o;
    return nullptr;
}

void CResection::ClearBacksight()
{
    for (ResectionObs* o : m_obs)
        o->Backsight = 0;
}

void CResection::ResetRows()
{
    for (ResectionObs* o : m_obs)
        o->Row = -1;
}

void CResection::GetStation(Pnt& p) const
{
    p.SetXYZ(m_stationE, m_stationN, m_stationZ);
    p.SetDefined(1);
}

double CResection::NormalizeAngle(double a) { return std::isfinite(a) ? angles::wrap360(a) : a; }

double CResection::AngleDifference(double a, double b) { return angles::diff(a, b); }

// A direction in [0, 360) stays in that range: 200 gives 20 and 20 gives 200.
double CResection::ReverseDirection(double a) { return a < 180.0 ? a + 180.0 : a - 180.0; }

double CResection::PlaneDistance(double e1, double n1, double e2, double n2)
{
    return std::sqrt((e1 - e2) * (e1 - e2) + (n1 - n2) * (n1 - n2));
}

double CResection::HorizontalDistance(const Shot& s)
{
    // On face 2 the sine is negative, as -1 at zenith 270; the absolute value makes both faces
    // give the same distance.
    return std::fabs(s.GetSD() * scale() * std::sin(s.GetZA() / kDegPerRad));
}

// The cosine is equal at z and 360 - z, so a face-2 zenith needs no reduction and the sign still
// tells up from down.
double CResection::VerticalComponent(const Shot& s) { return s.GetSD() * scale() * std::cos(s.GetZA() / kDegPerRad); }

// Returns 1 with a start position, 0 when fewer than two different names have a distance, and -1
// when the points are there but give no position. On 0 and -1, e and n are left untouched.
int CResection::TwoPointStart(double& e, double& n) const
{
    const ResectionObs* first = nullptr;
    const ResectionObs* second = nullptr;
    for (const ResectionObs* o : m_obs) {
        if (!o->UseForPosition || !o->Obs.HasDistance())
            continue;
        if (!first)
            first = o;
        else if (o->Name != first->Name) {
            second = o;
            break;
        }
    }
    if (!first || !second)
        return 0;
    // From here on the points are there; a failure is the figure's.
    Shot s[2] = {first->Obs, second->Obs};
    // These are copies, so neither the scaling nor the turn to face 1 reaches the stored
    // observations.
    for (Shot& sh : s) {
        sh.SetSD(sh.GetSD() * scale());
        if (sh.GetZA() >= 180.0)
            sh.SetHA(ReverseDirection(sh.GetHA()));
    }
    const Pnt p1(first->Name, first->Easting, first->Northing, first->Elevation);
    const Pnt p2(second->Name, second->Easting, second->Northing, second->Elevation);
    Pnt result;
    if (!resect_twoPnt(result, nullptr, nullptr, nullptr, nullptr, s[0], s[1], p1, p2, 0, 0))
        return -1;
    if (!finite2(result.GetX(), result.GetY()) || !result.HasXY())
        return -1;
    e = result.GetX();
    n = result.GetY();
    return 1;
}

// Start position from the first three differently named points, by directions alone. The return
// values mean the same as for TwoPointStart.
int CResection::ThreePointStart(double& e, double& n) const
{
    const ResectionObs* k[3] = {};
    int count = 0;
    for (const ResectionObs* o : m_obs) {
        if (!o->UseForPosition)
            continue;
        bool taken = false;
        for (int i = 0; i < count; ++i)
            taken = taken || k[i]->Name == o->Name;
        if (taken)
            continue;
        k[count++] = o;
        if (count == 3)
            break;
    }
    if (count < 3)
        return 0;
    const double x0 = k[0]->Easting, y0 = k[0]->Northing;
    const double x1 = k[1]->Easting, y1 = k[1]->Northing;
    const double x2 = k[2]->Easting, y2 = k[2]->Northing;
    // The tangent repeats every 180 degrees, so face-2 readings can go in without being reduced.
    const double t1 = std::tan((k[1]->Obs.GetHA() - k[0]->Obs.GetHA()) / kDegPerRad);
    const double t2 = std::tan((k[2]->Obs.GetHA() - k[0]->Obs.GetHA()) / kDegPerRad);
    // A point on the reference line (or behind it) gives no circle through
    // the station; neither does a pair of identical circles.
    constexpr double tiny = 1e-12;
    if (std::fabs(t1) < tiny || std::fabs(t2) < tiny)
        return -1;
    // Each direction difference puts the station on a circle through the first point, and f - kk *
    // g has the same value s for both circles at the station. With points (0, 100), (100, 100) and
    // (-100, 100) read at 0, 45 and 315, t1 = 1 and t2 = -1, f1 = f2 = -100, g1 = 100 and g2 =
    // -100. That gives kk = 0, s = -100 and the station (0, 0).
    const double f1 = (y1 - y0) - (x1 - x0) / t1, g1 = (y1 - y0) / t1 + (x1 - x0);
    const double f2 = (y2 - y0) - (x2 - x0) / t2, g2 = (y2 - y0) / t2 + (x2 - x0);
    if (std::fabs(g1 - g2) < tiny * (std::fabs(g1) + std::fabs(g2) + 1.0))
        return -1;
    const double kk = (f1 - f2) / (g1 - g2);
    const double s = f1 - kk * g1;
    const double se = x0 - s * kk / (1.0 + kk * kk);
    const double sn = y0 + s / (1.0 + kk * kk);
    if (!finite2(se, sn))
        return -1;
    e = se;
    n = sn;
    return 1;
}

int CResection::Solve()
{
    // 1. Counting.
    const ResectionObs* ref = nullptr;
    // Each distance is one equation, and so is each direction after the first, which serves as the
    // reference. Two points with angles and distances give d = 2, r = 1 and n = 3, which is
    // enough; three directions without distances give only 2.
    int d = 0, r = 0;
    for (const ResectionObs* o : m_obs) {
        if (!o->UseForPosition)
            continue;
        if (o->Obs.HasDistance())
            ++d;
        if (!ref)
            ref = o;
        else
            ++r;
    }
    const int n = d + r;
    if (n < 3) {
        m_message = CLoadStr(kTextTooFew);
        m_result = 0;
        return 0;
    }

    // 2. Start values: two distances when there are, else three directions;
    // a two-distance start that finds nothing falls back to the directions.
    double e = 0.0, nn = 0.0;
    const int two = d >= 2 ? TwoPointStart(e, nn) : 0;
    // Skipped after a good two-distance start, so that its position is not overwritten.
    const int three = two == 1 ? 1 : ThreePointStart(e, nn);
    if (three != 1) {
        // Repeated names alone keep the message; points that are there but
        // give no start (a degenerate figure) say so.
        if (two < 0 || three < 0)
            m_message = CLoadStr(kTextNoStart);
        m_result = 0;
        return 0;
    }

    // 3.-4. Weights and iteration.
    CSurveyUtility* u = units();
    const double sigmaD = u ? u->ConvertDistance(kSigmaDistanceMetres, UL_Metre, UL_Job) : kSigmaDistanceMetres;
    // Weights are one over sigma squared, with sigmaD in job units like the distances. In metres,
    // both kinds of row pull equally at about 103 m, where 60 arc-seconds correspond to 0.03
    // sideways.
    const double pDist = 1.0 / (sigmaD * sigmaD);
    const double pAngle = 1.0 / (kSigmaAngleRad * kSigmaAngleRad);

    int result = 1;
    bool haveQ = false;
    double q00 = 0.0, q11 = 0.0;
    for (int it = 1;; ++it) {
        // Normal matrix and right-hand side, summed anew in each pass because the rows depend on
        // the current station.
        double n00 = 0.0, n01 = 0.0, n11 = 0.0, u0 = 0.0, u1 = 0.0;
        forEachRow(m_obs, ref, e, nn, pDist, pAngle, [&](const Row& row) {
            n00 += row.p * row.a0 * row.a0;
            n01 += row.p * row.a0 * row.a1;
            n11 += row.p * row.a1 * row.a1;
            u0 += row.p * row.a0 * row.l;
            u1 += row.p * row.a1 * row.l;
        });
        const double det = n00 * n11 - n01 * n01;
        const double scaleN = std::fabs(n00 * n11) + n01 * n01;
        // The determinant is compared with the size of its own terms, so the test does not depend
        // on units or weights. It fails when the rows fix the station in one direction only, or
        // when a row is not finite.
        if (!std::isfinite(det) || scaleN == 0.0 || std::fabs(det) <= 1e-14 * scaleN) {
            m_message = CLoadStr(kTextSingular);
            result = 0;
            break;
        }
        q00 = n11 / det;
        q11 = n00 / det;
        const double q01 = -n01 / det;
        haveQ = true;
        const double dx0 = q00 * u0 + q01 * u1;
        const double dx1 = q01 * u0 + q11 * u1;
        // The step is added before the test, so the last small correction still counts.
        e += dx0;
        nn += dx1;
        if (std::fabs(dx0) < kConverged && std::fabs(dx1) < kConverged)
            break;
        // The finite test stops a station that has run away before the next pass uses it.
        if (it >= kMaxIterations || !finite2(e, nn)) {
            m_message = CLoadStr(kTextNoConvergence);
            result = 0;
            break;
        }
    }

    // 5. Precision at the final station.
    if (finite2(e, nn)) {
        double vpv = 0.0;
        forEachRow(m_obs, ref, e, nn, pDist, pAngle, [&](const Row& row) { vpv += row.p * row.l * row.l; });
        // Weighted square sum over the equations in excess of the two unknowns. The count check at
        // the top guarantees n of at least 3, so the divisor is at least 1.
        const double s02 = vpv / double(n - 2);
        m_stationE = e;
        m_stationN = nn;
        // When the first pass was already singular, q00 and q11 are still 0 and say nothing about
        // the precision.
        if (haveQ) {
            m_precE = k95 * std::sqrt(q00 * s02);
            m_precN = k95 * std::sqrt(q11 * s02);
        }
    } else {
        result = 0;
    }

    if (result == 1) {
        // Elevation: mean of the trigonometric heights.
        double sum = 0.0;
        int count = 0;
        for (const ResectionObs* o : m_obs) {
            if (!o->UseForHeight || !o->Obs.HasDistance() || !defined(o->Elevation))
                continue;
            // A missing target height counts as 0 here and in the height residual below, so that
            // both use the same figure.
            const double th = defined(o->Obs.GetTH()) ? o->Obs.GetTH() : 0.0;
            // The station's ground height as seen from one point: elevation 105, vertical
            // component 5, target height 1.5 and instrument height 1.6 give 105 - 5 + 1.5 - 1.6 =
            // 99.9.
            sum += o->Elevation - VerticalComponent(o->Obs) + th - m_instrumentHeight;
            ++count;
        }
        m_stationZ = count ? sum / count : NOVALUE;

        // Residuals of every observation, used or not.
        const double aRef = std::atan2(ref->Easting - e, ref->Northing - nn) * kDegPerRad;
        const double hRef = faceReduced(ref->Obs);
        for (ResectionObs* o : m_obs) {
            if (o == ref) {
                // All angles are taken from the reference, so it has no residual of its own.
                o->AngleResidual = NOVALUE;
            } else {
                const double beta = AngleDifference(faceReduced(o->Obs), hRef);
                const double gamma = AngleDifference(std::atan2(o->Easting - e, o->Northing - nn) * kDegPerRad, aRef);
                // Observed minus computed, in degrees, whereas the misclosure in the rows is in
                // radians.
                o->AngleResidual = AngleDifference(beta, gamma);
            }
            if (!o->Obs.HasDistance()) {
                o->DistanceResidual = NOVALUE;
                o->HeightResidual = NOVALUE;
                continue;
            }
            // Computed minus measured, the opposite sign to the misclosure in the rows: 100.00
            // computed and 100.05 measured give -0.05.
            o->DistanceResidual = PlaneDistance(o->Easting, o->Northing, e, nn) - HorizontalDistance(o->Obs);
            if (!defined(m_stationZ) || !defined(o->Elevation)) {
                o->HeightResidual = NOVALUE;
            } else {
                const double th = defined(o->Obs.GetTH()) ? o->Obs.GetTH() : 0.0;
                // Uses the same terms as the mean above, so a single usable height leaves a
                // residual of 0 up to rounding.
                o->HeightResidual =
                    (o->Elevation - m_stationZ) - (VerticalComponent(o->Obs) - th + m_instrumentHeight);
            }
        }
        // North precision goes into the text first, east second.
        m_message = CLoadStr(kTextSolved).arg(length(m_precN), length(m_precE));
    }
    m_result = result;
    return result;
}
