/*
 * Measures between two job points and answers NOVALUE where a needed coordinate is missing. The
 * distance checks both ends through plan(), while the direction is left entirely to azm.
 */
#include "ui/units/PointGeometry.h"

#include <cmath>

#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"

namespace {

// False means n and e may be unset or hold the marker, so callers must test the result first.
bool plan(const CgPoint& p, double& n, double& e)
{
    if (!p.hasPosition())
        return false;
    n = p.getNorthing();
    e = p.getEasting();
    return n != NOVALUE && e != NOVALUE;
}

} // namespace

double PointDistance(const CgPoint& from, const CgPoint& to, int mode)
{
    double n1, e1, n2, e2;
    if (!plan(from, n1, e1) || !plan(to, n2, e2))
        return NOVALUE;
    const double dn = n2 - n1, de = e2 - e1;
    // Offsets of 3, 4 and 12 give 13 here and 5 in plan; a mode other than 1 means plan.
    if (mode == 1) {
        if (!from.hasValue_Elevation() || !to.hasValue_Elevation() ||
            from.getElevation() == NOVALUE || to.getElevation() == NOVALUE)
            return NOVALUE;
        const double dz = to.getElevation() - from.getElevation();
        return std::sqrt(dn * dn + de * de + dz * dz);
    }
    return std::hypot(dn, de);
}

double PointDirection(const CgPoint& from, const CgPoint& to)
{
    return azm(from.getPnt(), to.getPnt());
}
