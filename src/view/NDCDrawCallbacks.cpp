// Device-level draw callbacks of the map: arrow heads on styled lines and
// arcs, and sketch markers at their own segment's marker size (the kit would
// draw every marker of a style at one size).

#include "view/NDCView.h"

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"

#include <cmath>

namespace {

// Where the head goes and which point it points away from, counted from the
// end (or, for "arrow_cw", from the start) of the polyline.
struct ArrowRule
{
    const char* name;
    int minimum;
    bool atStart;
    int back; // the reference point lies this many points before the head
};
constexpr ArrowRule kArrowRules[] = {
    {"arrow_line", 2, false, 1},
    {"arrow_ccw", 3, false, 2},
    {"arrow_cw", 3, true, 2},
};

int DrawArrowed(const ArrowRule& rule, hk::DcContext& ctx, int count, const hk::DcPoint* points)
{
    const int drawn = ctx.DrawPolyline(count, points);
    if (count < rule.minimum)
        return drawn;
    const hk::DcPoint& head = rule.atStart ? points[0] : points[count - 1];
    const hk::DcPoint& ref = rule.atStart ? points[rule.back] : points[count - 1 - rule.back];
    if (!(head.x > 0 && head.x < ctx.deviceWidth && head.y > 0 && head.y < ctx.deviceHeight))
        return 0;
    const double theta = -std::atan2(head.y - ref.y, head.x - ref.x);
    const NDCArrowHead h = NDCView::ComputeArrowHead(theta, head.x, head.y, head.z);
    const hk::DcPoint face[3] = {h.tip, h.barb1, h.barb2};
    return ctx.DrawFace(3, face);
}

int DrawSketchMarker(hk::DcContext& ctx, hk::DcPoint point, float depth)
{
    double size = ctx.markerSize;
    hk::OpenSegmentByKey(ctx.segment);
    double own = 0;
    if (hk::ShowMarkerSize(&own))
        size = own;
    hk::CloseSegment();
    point.z = depth;
    ctx.markerSize = size;
    ctx.markerDeviceSize = size * ctx.markerSizeFactor;
    return ctx.DrawMarker(point);
}

} // namespace

NDCArrowHead NDCView::ComputeArrowHead(double angle, float x, float y, float z)
{
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    const double L = hiDpi ? hiDpi->ScaleX(12.0) : 12.0;
    const double W = hiDpi ? hiDpi->ScaleY(4.0) : 4.0;
    const double c = std::cos(angle), s = std::sin(angle);
    NDCArrowHead h;
    h.tip = {x, y, z};
    h.barb1 = {float(x - L * c + W * s), float(y + W * c + L * s), 0.f};
    h.barb2 = {float(x - L * c - W * s), float(y - W * c + L * s), 0.f};
    return h;
}

void NDCView::RegisterDrawCallbacks()
{
    for (const ArrowRule& rule : kArrowRules)
        hk::DefineCallbackName(QString::fromLatin1(rule.name),
                               hk::DcPolylineCallback([&rule](hk::DcContext& ctx, int count, const hk::DcPoint* p) {
                                   return DrawArrowed(rule, ctx, count, p);
                               }));
    hk::DefineCallbackName(QStringLiteral("sketch_marker"),
                           hk::DcMarkerCallback([](hk::DcContext& ctx, const hk::DcPoint& p) {
                               return DrawSketchMarker(ctx, p, 1.0f);
                           }));
    hk::DefineCallbackName(QStringLiteral("sketch_marker_contrast"),
                           hk::DcMarkerCallback([](hk::DcContext& ctx, const hk::DcPoint& p) {
                               return DrawSketchMarker(ctx, p, 0.0f);
                           }));
    // the kit's own marker, for immediate-mode drawing
    hk::DefineCallbackName(QStringLiteral("ndc_draw_dc_marker"),
                           hk::DcMarkerCallback([](hk::DcContext& ctx, const hk::DcPoint& p) {
                               return ctx.DrawMarker(p);
                           }));
}
