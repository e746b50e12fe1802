#include "view/SurfaceContourSink.h"

#include "platform/graphics/Kit.h"
#include "platform/surface/TwSurface.h"

#include <vector>

namespace {

void InsertContourLine(double, const std::vector<TwPoint>& line)
{
    // The engine has already moved the line into the model frame, so floats
    // hold it; with no segment open there is nowhere to put it.
    if (line.size() < 2 || hk::OpenDepth() == 0)
        return;
    std::vector<hk::Pt> pts;
    pts.reserve(line.size());
    for (const TwPoint& p : line)
        pts.push_back({float(p.x), float(p.y), float(p.z)});
    hk::InsertPolyline(int(pts.size()), pts.data());
}

} // namespace

void RegisterSurfaceContourSink()
{
    twSetGraphicsContourSink(&InsertContourLine);
}
