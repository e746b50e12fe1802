/*
 * Computes heights along a vertical profile, an ordered list of vertices that may carry a
 * parabola, an asymmetric parabola or a circle. A height query finds the two vertices around a
 * distance and evaluates either a curve at one of them or the grade line between them. A second
 * path steps through high and low points with a cursor kept in the object, and the extents are
 * built from that walk. Circles store computed lengths before and after the vertex, so these must
 * be refreshed from the adjoining grades before they are read.
 */
#include "design/ProfAlignQV.h"

#include "design/AlignmentQV.h"
#include "design/DesignHost.h"
#include "tools/QvConst.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/UnsymParaCurve.h"

#include <cmath>

namespace {

enum Texts { TextHudProfile = 28024 };

// NOVALUE marks an undefined number. It is an ordinary value to arithmetic, so it has to be
// filtered out before any formula uses it.
bool usable(double v) { return v != NOVALUE && std::isfinite(v); }

// Gives 0 for another kind of element or an undefined length, which the callers treat as a curve
// without extent.
double lengthOf(const PVI* e)
{
    const auto* p = dynamic_cast<const ParaCurve*>(e);
    return p && p->hasValue_Length() && usable(p->getLength()) ? p->getLength() : 0.0;
}
double lengthIn(const PVI* e)
{
    if (const auto* u = dynamic_cast<const UnsymParaCurve*>(e)) {
        return u->hasValue_LengthIn() && usable(u->getLengthIn()) ? u->getLengthIn() : 0.0;
    }
    // A circle returns what CalcLengthInAndLengthOut last stored, so that call has to come first.
    if (const auto* c = dynamic_cast<const CircCurve*>(e)) {
        return c->getLengthIn();
    }
    return 0.0;
}
double lengthOut(const PVI* e)
{
    if (const auto* u = dynamic_cast<const UnsymParaCurve*>(e)) {
        return u->hasValue_LengthOut() && usable(u->getLengthOut()) ? u->getLengthOut() : 0.0;
    }
    if (const auto* c = dynamic_cast<const CircCurve*>(e)) {
        return c->getLengthOut();
    }
    return 0.0;
}
double radiusOf(const PVI* e)
{
    const auto* c = dynamic_cast<const CircCurve*>(e);
    return c && c->hasValue_Radius() && usable(c->getRadius()) ? c->getRadius() : 0.0;
}
CircCurve* asCircle(PVI* e) { return e && e->getKind() == LXK_CircCurve ? dynamic_cast<CircCurve*>(e) : nullptr; }
bool isKind(const PVI* e, int kind) { return e && e->getKind() == kind; }

// Grades that differ by rounding only: between them a curve is straight.
bool sameGrade(double a, double b) { return std::fabs(a - b) < 1e-12; }

// Middle grade of an asymmetric parabola: the chord between the points half
// of each length out on the grade lines.
double middleGrade(double EV, double L1, double L2, double g1, double g2)
{
    // EV cancels out; only lengths and grades count. With EV 10, L1 20, L2 40, g1 0.02 and g2
    // -0.04 the points are 9.8 and 9.2, 30 apart, so the middle grade is -0.02.
    return ((EV + g2 * L2 / 2) - (EV - g1 * L1 / 2)) / ((L1 + L2) / 2);
}

} // namespace

ProfAlignQV::ProfAlignQV(Object* parent) : ProfAlign(parent) {}

ProfAlignQV::~ProfAlignQV() = default;

// The alignment is expected exactly four parents up. A shorter chain or another type there gives
// null, and stations then serve as distances unchanged.
AlignmentQV* ProfAlignQV::GetAlignment() const
{
    const Object* o = this;
    for (int i = 0; i < 4 && o; ++i) {
        o = o->getParent();
    }
    return dynamic_cast<AlignmentQV*>(const_cast<Object*>(o));
}

double ProfAlignQV::StationToDistance(double station) const
{
    if (const AlignmentQV* a = GetAlignment()) {
        return a->StationToDistance(station);
    }
    return station;
}

double ProfAlignQV::distanceOf(const PVI* e) const
{
    double s = 0.0;
    return GetStation(e, &s) ? StationToDistance(s) : NOVALUE;
}

// Rise over distance, not over station: from height 10 at 100 to height 11 at 150 the grade is
// 0.02. Undefined ends, or vertices closer than 1e-5, give NOVALUE, which the curve formulas
// reject through usable().
double ProfAlignQV::GetGradeBetween(const PVI* a, const PVI* b) const
{
    double ea = 0.0, eb = 0.0;
    const double da = distanceOf(a), db = distanceOf(b);
    if (!usable(da) || !usable(db) || !GetElev(a, &ea) || !GetElev(b, &eb)) {
        return NOVALUE;
    }
    const double dd = db - da;
    if (std::fabs(dd) < 1e-5) {
        return NOVALUE;
    }
    return (eb - ea) / dd;
}

// Finds the first pair of neighbouring vertices around the distance s, plus the vertices outside
// the pair, which are null at the ends of the profile. The outputs are left alone when the result
// is 0.
int ProfAlignQV::FindInterval(PVI** before, PVI** a, PVI** b, PVI** after, double s) const
{
    const int n = int(m_elements.size());
    if (n < 2) {
        return 0;
    }
    for (int i = 0; i + 1 < n; ++i) {
        const double dA = distanceOf(m_elements[i]), dB = distanceOf(m_elements[i + 1]);
        if (!usable(dA) || !usable(dB)) {
            continue;
        }
        // The 0.01 margin accepts distances that miss the profile's ends by rounding. At a shared
        // vertex the earlier interval wins, so the vertex comes back as b.
        if (dA - 0.01 <= s && s <= dB + 0.01) {
            *before = i > 0 ? m_elements[i - 1] : nullptr;
            *a = m_elements[i];
            *b = m_elements[i + 1];
            *after = i + 2 < n ? m_elements[i + 2] : nullptr;
            return 1;
        }
    }
    return 0;
}

int ProfAlignQV::ElevationOnGrade(double dV, double EV, double g1, double s, double* E)
{
    if (!usable(g1)) {
        return 0;
    }
    *E = EV + g1 * (s - dV);
    return 1;
}

int ProfAlignQV::ElevationOnParabola(double dV, double EV, double L, double g1, double g2, double s, double* E)
{
    if (!usable(g1) || !usable(g2) || L == 0.0) {
        return 0;
    }
    // The curve starts half its length before the vertex, on the incoming grade. With dV 100, EV
    // 10, L 40 and grades 0.02 and -0.02, it starts at 80 with height 9.6; at s = 100, x is 20 and
    // the height 9.6 + 0.4 - 0.2 = 9.8.
    const double b = dV - L / 2, Eb = EV - g1 * L / 2, x = s - b;
    *E = Eb + g1 * x + (g2 - g1) / (2 * L) * x * x;
    return 1;
}

int ProfAlignQV::ElevationOnAsymmetricParabola(double dV, double EV, double L1, double L2, double g1, double g2,
                                               double s, double* E)
{
    if (!usable(g1) || !usable(g2) || L1 == 0.0 || L2 == 0.0) {
        return 0;
    }
    // Two parabolas meet at the vertex with the common grade gm, so the curve has no kink there.
    const double gm = middleGrade(EV, L1, L2, g1, g2);
    if (s < dV) {
        const double b = dV - L1, Eb = EV - g1 * L1, x = s - b;
        *E = Eb + g1 * x + (gm - g1) / (2 * L1) * x * x;
    } else {
        // E0 is the curve's height at the vertex, worked back from the outgoing side. With EV 10,
        // L1 20, L2 40, grades 0.02 and -0.04 and gm -0.02, it is 10 - 0.8 + 0.4 = 9.6, the same
        // height the first half reaches at x = 20.
        const double E0 = EV + g2 * L2 / 2 - gm * L2 / 2, x = s - dV;
        *E = E0 + gm * x + (g2 - gm) / (2 * L2) * x * x;
    }
    return 1;
}

int ProfAlignQV::ElevationOnCircle(double dV, double EV, double R, double g1, double g2, double s, double* E)
{
    if (!usable(g1) || !usable(g2) || R == 0.0) {
        return 0;
    }
    // No circle joins equal grades: the curve is the grade line itself.
    if (sameGrade(g1, g2)) {
        return ElevationOnGrade(dV, EV, g1, s, E);
    }
    const double c1 = std::sqrt(1 + g1 * g1), c2 = std::sqrt(1 + g2 * g2);
    // T is the horizontal part of the tangent from the vertex to the start of the arc. With R
    // 1000, g1 0.75 and g2 0, c1 is 1.25 and c2 is 1; the tangent is 333.33 along the slope and T
    // is 266.67.
    const double T = R * std::fabs(g1 * c2 - g2 * c1) / ((c1 + c2) * c1);
    const double b = dV - T, Eb = EV - g1 * T, x = s - b;
    // The absolute value guards rounding at the tangent points, the only
    // place the rule order lets it matter.
    if (g1 > g2) {
        *E = Eb - R / c1 + std::sqrt(std::fabs(R * R - std::pow(x - R * g1 / c1, 2)));
    } else {
        *E = Eb + R / c1 - std::sqrt(std::fabs(R * R - std::pow(x + R * g1 / c1, 2)));
    }
    return 1;
}

// Height of the profile at a distance along the alignment, 1 when there is one. The elevation
// pointer may be null to ask only whether a height exists.
int ProfAlignQV::GetElevationAtDistance(double* elevation, double s) const
{
    PVI *P = nullptr, *A = nullptr, *B = nullptr, *N = nullptr;
    if (m_elements.isEmpty() || !FindInterval(&P, &A, &B, &N, s)) {
        return 0;
    }
    // The lengths of circles at either end are refreshed first, because the choice of curve below
    // compares against them. A circle without a neighbour on both sides has no second grade and is
    // left as it is.
    if (CircCurve* c = asCircle(A); c && P) {
        c->CalcLengthInAndLengthOut(GetGradeBetween(P, A), GetGradeBetween(A, B));
    }
    if (CircCurve* c = asCircle(B); c && N) {
        c->CalcLengthInAndLengthOut(GetGradeBetween(A, B), GetGradeBetween(B, N));
    }
    const double dA = distanceOf(A), dB = distanceOf(B);
    double eA = 0.0, eB = 0.0;
    GetElev(A, &eA);
    GetElev(B, &eB);
    const double gPA = P ? GetGradeBetween(P, A) : NOVALUE;
    const double gAB = GetGradeBetween(A, B);
    const double gBN = N ? GetGradeBetween(B, N) : NOVALUE;

    double E = 0.0;
    int ok = 0;
    // The curve at the far vertex B is tried before the one at A, so B wins where both reach s.
    // For a parabola of length 40 at dB 100, distances beyond 80 use the curve; 80 itself is on
    // the grade line, at the same height. A curve without a vertex beyond it has no second grade,
    // and the result is 0.
    if (isKind(B, LXK_ParaCurve) && dB - s < lengthOf(B) / 2) {
        ok = N ? ElevationOnParabola(dB, eB, lengthOf(B), gAB, gBN, s, &E) : 0;
    } else if (isKind(A, LXK_ParaCurve) && s - dA < lengthOf(A) / 2) {
        ok = P ? ElevationOnParabola(dA, eA, lengthOf(A), gPA, gAB, s, &E) : 0;
    } else if (isKind(B, LXK_CircCurve) && dB - s < lengthIn(B)) {
        ok = N ? ElevationOnCircle(dB, eB, radiusOf(B), gAB, gBN, s, &E) : 0;
    } else if (isKind(A, LXK_CircCurve) && s - dA < lengthOut(A)) {
        ok = P ? ElevationOnCircle(dA, eA, radiusOf(A), gPA, gAB, s, &E) : 0;
    } else if (isKind(B, LXK_UnsymParaCurve) && dB - s < lengthIn(B)) {
        ok = N ? ElevationOnAsymmetricParabola(dB, eB, lengthIn(B), lengthOut(B), gAB, gBN, s, &E) : 0;
    } else if (isKind(A, LXK_UnsymParaCurve) && s - dA < lengthOut(A)) {
        ok = P ? ElevationOnAsymmetricParabola(dA, eA, lengthIn(A), lengthOut(A), gPA, gAB, s, &E) : 0;
    } else {
        ok = ElevationOnGrade(dA, eA, gAB, s, &E);
    }
    if (!ok || !std::isfinite(E)) {
        return 0;
    }
    if (elevation) {
        *elevation = E;
    }
    return 1;
}

void ProfAlignQV::getHUDInfo(QString& text) const
{
    if (m_parent) {
        m_parent->getHUDInfo(text);
    }
    text += designText(TextHudProfile) + getName();
}

// ---------------------------------------------------------------- high and low points

int ProfAlignQV::ResetTurningPoints()
{
    m_turningCursor = 0;
    return m_elements.isEmpty() ? 0 : 1;
}

int ProfAlignQV::ParabolaTurningPoint(double sV, double EV, double L, double g1, double g2, double* s, double* E)
{
    if (!usable(g1) || !usable(g2) || L == 0.0) {
        return 0;
    }
    // Equal grades: a straight line has no vertex.
    if (sameGrade(g1, g2)) {
        return 0;
    }
    const double a = (g2 - g1) / (2 * L);
    // The vertex is where the slope g1 + 2ax becomes zero. With g1 0.02, g2 -0.02 and L 40, a is
    // -0.0005 and x is 20, the middle of the curve; for EV 10 the height there is 9.8.
    const double x = -g1 / (2 * a);
    *s = sV - L / 2 + x;
    *E = a * x * x + g1 * x + (EV - g1 * L / 2);
    return 1;
}

int ProfAlignQV::AsymmetricParabolaTurningPoint(double sV, double EV, double L1, double L2, double g1, double g2,
                                                double* s, double* E)
{
    if (!usable(g1) || !usable(g2) || L1 == 0.0 || L2 == 0.0) {
        return 0;
    }
    const double gm = middleGrade(EV, L1, L2, g1, g2);
    // A half between equal grades is straight and offers no vertex.
    const double a1 = (gm - g1) / (2 * L1);
    const bool has1 = !sameGrade(gm, g1);
    double s1 = 0.0, E1 = 0.0;
    if (has1) {
        double x1 = -g1 / (2 * a1);
        // A vertex beyond the joint belongs to no point of the first half, so it is pulled back to
        // the joint. The second half does the same with 0.
        if (x1 > L1) {
            x1 = L1;
        }
        s1 = sV - L1 + x1;
        E1 = a1 * x1 * x1 + g1 * x1 + (EV - g1 * L1);
    }
    const double a2 = (g2 - gm) / (2 * L2);
    const bool has2 = !sameGrade(g2, gm);
    double s2 = 0.0, E2 = 0.0;
    if (has2) {
        double x2 = -gm / (2 * a2);
        if (x2 < 0) {
            x2 = 0;
        }
        s2 = sV + x2;
        E2 = a2 * x2 * x2 + gm * x2 + (EV + g2 * L2 / 2 - gm * L2 / 2);
    }
    if (!has1 && !has2) {
        return 0;
    }
    bool first = has1;
    if (has1 && has2) {
        // A crest takes the higher candidate, a sag the lower. With sV 100, EV 10, L1 20, L2 40
        // and grades 0.02 and -0.04, the first half offers 9.7 at 90 and the second 9.6 at the
        // joint, so 90 is returned.
        first = g1 > g2 ? E1 > E2 : E1 < E2;
    }
    *s = first ? s1 : s2;
    *E = first ? E1 : E2;
    return std::isfinite(*s) && std::isfinite(*E) ? 1 : 0;
}

int ProfAlignQV::CircleTurningPoint(double sV, double EV, double Tin, double Tout, double R, double g1, double g2,
                                    double* s, double* E)
{
    if (!usable(g1) || !usable(g2) || Tin == 0.0) {
        return 0;
    }
    const double c1 = std::sqrt(1 + g1 * g1);
    const double b = sV - Tin, Eb = EV - g1 * Tin;
    // A rising grade into a crest gives the top of the circle, and the last branch gives the
    // bottom for a sag entered falling or level. The two middle branches take the end of the curve
    // instead. With R 1000, g1 0.75 and g2 0, the top is 600 after the curve's start and 200 above
    // it.
    if (g1 > 0 && g1 > g2) {
        *s = b + R * g1 / c1;
        *E = Eb + R - R / c1;
    } else if (g1 > 0) {
        *s = sV + Tout;
        *E = Eb + R / c1 - std::sqrt(std::fabs(R * R - std::pow(Tin + Tout + R * g1 / c1, 2)));
    } else if (g1 > g2) {
        *s = sV + Tout;
        *E = Eb - R / c1 + std::sqrt(std::fabs(R * R - std::pow(Tin + Tout - R * g1 / c1, 2)));
    } else {
        *s = b - R * g1 / c1;
        *E = Eb + R / c1 - R;
    }
    return 1;
}

// Returns one point per call and keeps its place in m_turningCursor, which is moved on before each
// successful return so that the same vertex is not reported twice. The result 0 ends the walk.
int ProfAlignQV::GetNextTurningPoint(double* station, double* elevation, int* high)
{
    const int n = int(m_elements.size());
    if (n < 2) {
        return 0;
    }
    for (; m_turningCursor < n; ++m_turningCursor) {
        PVI* C = m_elements[m_turningCursor];
        PVI* P = m_turningCursor > 0 ? m_elements[m_turningCursor - 1] : nullptr;
        PVI* N = m_turningCursor + 1 < n ? m_elements[m_turningCursor + 1] : nullptr;
        double sC = 0.0, eC = 0.0;
        if (!GetStation(C, &sC) || !GetElev(C, &eC)) {
            continue;
        }
        // The first and last vertices count as turning points whatever their grade, so the extents
        // take in both ends. Whether one is high is judged against its single neighbour.
        if (!P || !N) {
            double eO = 0.0;
            if (!GetElev(P ? P : N, &eO)) {
                continue;
            }
            *high = eC > eO ? 1 : 0;
            *station = sC;
            *elevation = eC;
            ++m_turningCursor;
            return 1;
        }
        double eP = 0.0, eN = 0.0;
        if (!GetElev(P, &eP) || !GetElev(N, &eN)) {
            continue;
        }
        // A vertex passed on a steady climb counts as high and on a steady fall as low: of the
        // heights 10, 12, 15 the middle one gets 1. A vertex level with a neighbour matches no
        // case and is skipped.
        int flag = -1;
        if (eC > eP && eC > eN) {
            flag = 1;
        } else if (eC < eP && eC < eN) {
            flag = 0;
        } else if (eC > eP && eC < eN) {
            flag = 1;
        } else if (eC < eP && eC > eN) {
            flag = 0;
        }
        if (flag < 0) {
            continue;
        }
        const double g1 = GetGradeBetween(P, C), g2 = GetGradeBetween(C, N);
        double s = sC, e = eC;
        int ok = 1;
        switch (C->getKind()) {
        case LXK_PVI: break;
        case LXK_ParaCurve: ok = ParabolaTurningPoint(sC, eC, lengthOf(C), g1, g2, &s, &e); break;
        case LXK_UnsymParaCurve:
            ok = AsymmetricParabolaTurningPoint(sC, eC, lengthIn(C), lengthOut(C), g1, g2, &s, &e);
            break;
        case LXK_CircCurve:
            // The lengths must be computed before the next line reads them as arguments.
            asCircle(C)->CalcLengthInAndLengthOut(g1, g2);
            ok = CircleTurningPoint(sC, eC, lengthIn(C), lengthOut(C), radiusOf(C), g1, g2, &s, &e);
            break;
        default: break;
        }
        // A curve without a turning point, such as a parabola between equal grades, is passed over
        // and the walk goes on with the next vertex.
        if (!ok || !std::isfinite(s) || !std::isfinite(e)) {
            continue;
        }
        *station = s;
        *elevation = e;
        *high = flag;
        ++m_turningCursor;
        return 1;
    }
    return 0;
}

// Widens the station range (0) or the elevation range (any other value). The result is 1 only when
// the minimum went down; a new maximum alone gives 0. Both tests run, so one value can set both
// ends.
int ProfAlignQV::ExtendExtents(double value, int range)
{
    // An undefined vertex must not stretch the ranges to infinity.
    if (!std::isfinite(value)) {
        return 0;
    }
    double& lo = range == 0 ? m_staMin : m_elevMin;
    double& hi = range == 0 ? m_staMax : m_elevMax;
    if (value > hi) {
        hi = value;
    }
    if (value < lo) {
        lo = value;
        return 1;
    }
    return 0;
}

// Uses the same cursor as GetNextTurningPoint, so calling it in the middle of a walk makes that
// walk lose its place. Without elements the ranges stay as reset.
void ProfAlignQV::ComputeExtents()
{
    resetRanges();
    if (!ResetTurningPoints()) {
        return;
    }
    double s = 0.0, e = 0.0;
    int high = 0;
    while (GetNextTurningPoint(&s, &e, &high)) {
        ExtendExtents(s, 0);
        ExtendExtents(e, 1);
    }
}

// Checks vertices in threes and returns the middle one of the first three that lack a station, do
// not strictly increase, or have curves running into each other. Null means no conflict was found;
// with fewer than three vertices nothing is checked.
PVI* ProfAlignQV::FindOverlappingElement() const
{
    const int n = int(m_elements.size());
    for (int i = 0; i + 1 < n - 1; ++i) {
        PVI* P = m_elements[i];
        PVI* C = m_elements[i + 1];
        PVI* N = m_elements[i + 2];
        double sP = 0.0, sC = 0.0, sN = 0.0;
        if (!GetStation(P, &sP) || !GetStation(C, &sC) || !GetStation(N, &sN)) {
            return C;
        }
        if (sP >= sC || sC >= sN) {
            return C;
        }
        // Sets the lengths of the middle circle before the comparison. From the second round on, a
        // circle at P still has the lengths it got when it was the middle one.
        if (CircCurve* c = asCircle(C)) {
            c->CalcLengthInAndLengthOut(GetGradeBetween(P, C), GetGradeBetween(C, N));
        }
        auto after = [](const PVI* e) {
            switch (e->getKind()) {
            case LXK_ParaCurve: return lengthOf(e) / 2;
            case LXK_UnsymParaCurve:
            case LXK_CircCurve: return lengthOut(e);
            default: return 0.0;
            }
        };
        auto beforeC = [](const PVI* e) {
            switch (e->getKind()) {
            case LXK_ParaCurve: return lengthOf(e) / 2;
            case LXK_UnsymParaCurve:
            case LXK_CircCurve: return lengthIn(e);
            default: return 0.0;
            }
        };
        // A circle after C is not known yet: its extents need the grade
        // beyond it, so it counts as 0 here.
        auto beforeN = [](const PVI* e) {
            switch (e->getKind()) {
            case LXK_ParaCurve: return lengthOf(e) / 2;
            case LXK_UnsymParaCurve: return lengthIn(e);
            default: return 0.0;
            }
        };
        // Curves may touch but not overlap. Parabolas of length 60 at station 100 and 50 at
        // station 150 conflict, as the first ends at 130 and the second starts at 125.
        if (sP + after(P) > sC - beforeC(C) || sC + after(C) > sN - beforeN(N)) {
            return C;
        }
    }
    return nullptr;
}

// Gives the stations where the element's curve starts and ends; a plain vertex gives its own
// station twice. A parabola of length 40 at 100 covers 80 to 120, an asymmetric one with lengths
// 20 and 40 covers 80 to 140. False means the element has no station, and the outputs are
// untouched.
bool ProfAlignQV::curveExtent(const PVI* e, double* start, double* end) const
{
    double s = 0.0;
    if (!GetStation(e, &s)) {
        return false;
    }
    switch (e->getKind()) {
    case LXK_ParaCurve:
        *start = s - lengthOf(e) / 2;
        *end = *start + lengthOf(e);
        break;
    case LXK_UnsymParaCurve:
    case LXK_CircCurve:
        *start = s - lengthIn(e);
        *end = s + lengthOut(e);
        break;
    default: *start = *end = s; break;
    }
    return true;
}
