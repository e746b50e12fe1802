/*
 * Wraps optional program services: without a length converter a value passes unchanged, while a
 * missing position conversion is reported as 1.
 */
#include "coordsys/TransformDetail.h"

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransformServices.h"

namespace transformdetail {

double toMetres(double v)
{
    const auto& f = transformServices().jobToMetres;
    return f ? f(v) : v;
}

double toJob(double v)
{
    const auto& f = transformServices().metresToJob;
    return f ? f(v) : v;
}

int sourceGrid(const CCtrlPnt& p, SourceGrid& out)
{
    if (p.SourceKind == 1) {
        out = {p.SourceX, p.SourceY, p.SourceZ};
        return 0;
    }
    const auto& f = transformServices().wgsToGrid;
    if (!f)
        return 1;
    double n = 0, e = 0, z = 0;
    // Latitude goes in first and northing comes out first, whereas SourceGrid starts with easting.
    const int r = f(p.SourceY, p.SourceX, p.SourceZ, &n, &e, &z);
    if (r != 1 && r != 2)
        return 1;
    out = {e, n, z};
    return 0;
}

}   // namespace transformdetail
