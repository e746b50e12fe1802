/*
 * Averages the orientation corrections, azimuth to the backsight minus its circle reading, over
 * the backsights whose use flag is 1, and measures their spread about that mean. Solve passes over
 * the caller's parallel lists three times: for the total of the weights, for the mean, and for the
 * correction and residual of each observed point. Unused backsights get a residual too, but touch
 * neither mean nor spread.
 */
#include "setup/resection/MultiBacksightSolver.h"

#include <cmath>

#include "tools/Angles.h"

namespace {

constexpr double kDegPerRad = 57.295779513082;

} // namespace

double MultiBacksightSolver::PlaneAzimuth(double e1, double n1, double e2, double n2)
{
    return angles::wrap360(std::atan2(e2 - e1, n2 - n1) * kDegPerRad);
}

int MultiBacksightSolver::Solve(int mode, double& mean, double& stdDev)
{
    const size_t n = Points.size();
    // A flag or observation list that is too short makes the point unused instead of being read
    // past its end.
    auto used = [&](size_t i) { return i < UseFlags.size() && UseFlags[i] == 1 && i < Observations.size(); };
    auto correction = [&](size_t i) {
        return angles::wrap360(PlaneAzimuth(Station.GetX(), Station.GetY(), Points[i].GetX(), Points[i].GetY()) -
                               Observations[i].GetHA());
    };
    auto distance = [&](size_t i) {
        return std::hypot(Station.GetX() - Points[i].GetX(), Station.GetY() - Points[i].GetY());
    };

    double w = 0.0;
    int m = 0;
    for (size_t i = 0; i < n; ++i)
        if (used(i)) {
            w += distance(i);
            ++m;
        }

    Corrections.clear();
    Residuals.clear();
    stdDev = 0.0;
    mean = 0.0;
    if (mode == 1 && m > 0 && !(w > 0.0)) {
        // Every used backsight on the station: no weights, no mean.
        for (size_t i = 0; i < n && i < Observations.size(); ++i) {
            Corrections.push_back(correction(i));
            Residuals.push_back(0.0);
        }
        return 0;
    }

    // Differences are taken about the first used correction, so that
    // corrections on either side of north or south average where they lie.
    double base = 0.0, offset = 0.0;
    bool haveBase = false;
    for (size_t i = 0; i < n; ++i) {
        if (!used(i))
            continue;
        const double c = correction(i);
        if (!haveBase) {
            base = c;
            haveBase = true;
        }
        // Corrections 359 and 3 with equal weights differ from base 359 by 0 and 4. The offset is
        // 2 and the mean 361, wrapped to 1, where a plain average would give 181.
        const double d = angles::diff(c, base);
        offset += mode == 1 ? d / w * distance(i) : d / m;
    }
    mean = haveBase ? angles::wrap360(base + offset) : 0.0;

    double s = 0.0;
    for (size_t i = 0; i < n && i < Observations.size(); ++i) {
        const double c = correction(i);
        const double r = angles::diff(mean, c);
        Corrections.push_back(c);
        Residuals.push_back(r);
        if (used(i))
            s += r * r;
    }
    if (s == 0.0)
        return 0;
    // The divisor is m, not m - 1: residuals 2 and -2 give sqrt(8 / 2) = 2.
    stdDev = std::sqrt(s / m);
    return 1;
}
