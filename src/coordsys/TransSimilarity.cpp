/*
 * Fits a plane similarity, and a vertical shift with slopes, to control-point pairs and applies it
 * to job coordinates. Solve turns the pairs' sources into grid positions in metres, settles the
 * origin, then fits heights and plane on a working copy. Apply uses the same model: source minus
 * origin, turned and scaled, plus the shift. Angles are counterclockwise radians in the solver but
 * clockwise degrees in Rotation, so the sign flips on the way out and again in Apply.
 */
#include "coordsys/TransSimilarity.h"

#include <cmath>
#include <vector>

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/TransScale.h"
#include "coordsys/TransformDetail.h"
#include "tools/Angles.h"
#include "tools/Matrix.h"

using namespace transformdetail;

namespace {

constexpr double kRadToDeg = 57.295779513082195;
constexpr double kPi = 3.1415926535898;

// Gauss-Newton on the horizontal pairs; p holds theta, tx, ty[, m]. 0, or 2
// when the normal matrix cannot be inverted or the result is not finite.
int solveHorizontal(const std::vector<SourceGrid>& src, const std::vector<const CCtrlPnt*>& dst, double ox,
                    double oy, int unknowns, double* p)
{
    const int rows = 2 * static_cast<int>(src.size());
    double** a = dalloc2d(rows, unknowns);
    double* l = dalloc1d(rows);
    double** n = dalloc2d(unknowns, unknowns);
    double** nat = dalloc2d(unknowns, rows);
    double* d = dalloc1d(unknowns);
    int result = 0;
    // Ten rounds at most, with no early stop on small corrections; a failed matrix step ends them.
    for (int it = 0; it < 10 && result == 0; ++it) {
        const double c = std::cos(p[0]), s = std::sin(p[0]);
        // With 3 unknowns the scale is held at 1 and the fourth column does not exist.
        const double m = unknowns == 4 ? p[3] : 1.0;
        for (size_t k = 0; k < src.size(); ++k) {
            const double dx = src[k].e - ox, dy = src[k].n - oy;
            double* rx = a[2 * k];
            double* ry = a[2 * k + 1];
            // Derivatives of the model for theta, tx and ty; the fourth column, for m, is the
            // turned offset itself.
            rx[0] = m * (-s * dx - c * dy);
            rx[1] = 1;
            rx[2] = 0;
            ry[0] = m * (c * dx - s * dy);
            ry[1] = 0;
            ry[2] = 1;
            if (unknowns == 4) {
                rx[3] = c * dx - s * dy;
                ry[3] = s * dx + c * dy;
            }
            // The residual is target minus model at the current p, so the solved d is added, not
            // subtracted.
            l[2 * k] = dst[k]->DestX - (m * (c * dx - s * dy) + p[1]);
            l[2 * k + 1] = dst[k]->DestY - (m * (s * dx + c * dy) + p[2]);
        }
        if (dmult2d(a, rows, unknowns, a, rows, unknowns, n, 1) != 0 || dinvert2d(n, unknowns) != 0 ||
            dmult2d(n, unknowns, unknowns, a, rows, unknowns, nat, 2) != 0 ||
            dmult2d1d(nat, unknowns, rows, l, d) != 0) {
            // Leaves by break, not return, so the matrices below are still freed.
            result = 2;
            break;
        }
        for (int i = 0; i < unknowns; ++i)
            p[i] += d[i];
    }
    for (int i = 0; i < unknowns; ++i)
        if (!std::isfinite(p[i]))
            result = 2;
    dfree1d(d);
    dfree2d(nat, unknowns);
    dfree2d(n, unknowns);
    dfree1d(l);
    dfree2d(a, rows);
    return result;
}

}   // namespace

void CTransSimilarity::Reset(int mode)
{
    Calculate = 1;
    // Mode 1 turns scale, centroid origin and slope off; other modes turn them on.
    const int flag = mode == 1 ? 0 : 1;
    CalculateScale = OriginAtCentroid = CalculateSlope = flag;
    ClearParameters();
}

void CTransSimilarity::ClearParameters()
{
    OriginX = OriginY = TransX = TransY = Rotation = TransZ = SlopeX = SlopeY = 0;
    Scale = 1;
}

void CTransSimilarity::Copy(const CTransSimilarity* source)
{
    if (source && source != this)
        *this = *source;
}

int CTransSimilarity::Apply(double& x, double& y, double& z, const CTransScale* factors) const
{
    // The job factors multiply the turned offsets but not TransX and TransY: with Scale 1 and a
    // combined factor of 1.0001, an offset of 1000 becomes 1000.1 before the shift.
    double v = Scale;
    if (factors)
        v = (factors->ScaleElev * factors->ScaleGrid) * v;
    const double dx = toMetres(x) - OriginX;
    const double dy = toMetres(y) - OriginY;
    // Compared before any unit conversion, so the marker passes through unchanged.
    const bool hasZ = z != kTransformNoValue;
    const double theta = Rotation * (-kPi / 180.0);
    const double c = std::cos(theta), s = std::sin(theta);
    x = toJob((dx * c - dy * s) * v + TransX);
    y = toJob((dy * c + dx * s) * v + TransY);
    // The slopes work on offsets in the unturned, unscaled source axes, as they were fitted in
    // Solve.
    if (hasZ)
        z = toJob(toMetres(z) + TransZ + SlopeX * dx + SlopeY * dy);
    return 0;
}

int CTransSimilarity::Solve(const CTransControl* pairs)
{
    if (Calculate != 1 || !pairs || pairs->GetCount() == 0)
        return 0;
    // Work on a copy so a failure leaves the job's parameters as they were.
    CTransSimilarity w;
    w.Copy(this);
    w.ClearParameters();

    std::vector<SourceGrid> hSrc, vSrc;
    std::vector<const CCtrlPnt*> hPair, vPair;
    for (int i = 0; i < pairs->GetCount(); ++i) {
        const CCtrlPnt* p = pairs->GetAt(i);
        if (p->UseHorizontal != 1 && p->UseVertical != 1)
            continue;
        SourceGrid g;
        // One pair that cannot be converted ends the whole solve before this object is touched.
        if (sourceGrid(*p, g) != 0)
            return 1;
        if (p->UseHorizontal == 1) {
            hSrc.push_back(g);
            hPair.push_back(p);
        }
        if (p->UseVertical == 1) {
            vSrc.push_back(g);
            vPair.push_back(p);
        }
    }

    const int nH = static_cast<int>(hSrc.size());
    // Settled before both fits because their offsets are measured from it; with the flag off it
    // stays 0, 0 from ClearParameters.
    if (w.OriginAtCentroid == 1 && nH > 0) {
        double se = 0, sn = 0;
        for (const auto& g : hSrc) {
            se += g.e;
            sn += g.n;
        }
        w.OriginX = se * (1.0 / nH);
        w.OriginY = sn * (1.0 / nH);
    }

    const int nV = static_cast<int>(vSrc.size());
    if (nV > 0) {
        // Sums for the least-squares plane dz = TransZ + SlopeX * dx + SlopeY * dy.
        double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, sxy = 0, sxz = 0, syz = 0;
        for (int k = 0; k < nV; ++k) {
            const double dx = vSrc[k].e - w.OriginX, dy = vSrc[k].n - w.OriginY;
            const double dz = vPair[k]->DestZ - vSrc[k].z;
            sx += dx;
            sy += dy;
            sz += dz;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
            sxz += dz * dx;
            syz += dz * dy;
        }
        // Mean shift: differences of 0.10 and 0.14 give 0.12.
        w.TransZ = sz / nV;
        if (nV >= 3 && w.CalculateSlope == 1) {
            // The three normal equations are reduced by hand: q removes slopeX, then c removes
            // slopeY, which leaves t; the slopes follow by back substitution.
            const double q = 1.0 / sxx;
            const double a = syz - sxy * (sxz * q);
            const double b = sy - sxy * (sx * q);
            const double c = syy - sxy * (sxy * q);
            const double d = sz - sx * (sxz * q);
            const double e = nV - sx * (sx * q);
            const double t = (d - b * a / c) / (e - b * b / c);
            const double slopeY = (a - t * b) / c;
            const double slopeX = (sxz - slopeY * sxy - t * sx) * q;
            // A degenerate plane (all points on a line) falls back to the
            // mean shift; infinities as well as NaN.
            if (allFinite({t, slopeX, slopeY})) {
                w.TransZ = t;
                w.SlopeX = slopeX;
                w.SlopeY = slopeY;
            }
        }
        if (!std::isfinite(w.TransZ)) {
            ClearParameters();
            return 2;
        }
    }

    if (nH == 1) {
        // One pair fixes a shift alone. With the origin at the centroid the source offset is 0, so
        // TransX is simply DestX.
        w.TransX = hPair[0]->DestX - (hSrc[0].e - w.OriginX);
        w.TransY = hPair[0]->DestY - (hSrc[0].n - w.OriginY);
    } else if (nH >= 2 && (w.CalculateScale == 0 || w.CalculateScale == 1)) {
        const int unknowns = w.CalculateScale == 1 ? 4 : 3;
        double p[4] = {0, 0, 0, 1};
        if (solveHorizontal(hSrc, hPair, w.OriginX, w.OriginY, unknowns, p) != 0) {
            ClearParameters();
            return 2;
        }
        // Past a quarter turn the iteration may settle on the negated scale
        // with the turn half a circle off; both map the points alike.
        if (unknowns == 4 && p[3] < 0) {
            // For example, scale -1.0002 with angle 0.1 becomes 1.0002 with angle 0.1 + pi.
            p[3] = -p[3];
            p[0] += M_PI;
        }
        w.TransX = p[1];
        w.TransY = p[2];
        w.Scale = unknowns == 4 ? p[3] : 1.0;
        // A rotation a rounding error below zero reads as none, not as 360.
        w.Rotation = angles::wrapSnapped(p[0] * -kRadToDeg, 1e-10);
    }
    Copy(&w);
    return 0;
}
