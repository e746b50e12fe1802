// Scene model: work-area layout, marker images, model origin, ink
// polylines, arcs and the drawing of survey-sized coordinates.

#include <QFileInfo>
#include <cmath>

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/surface/TwSurface.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/StaCalc.h"
#include "tools/lx/CgPoint.h"
#include "view/DoublePrecision.h"
#include "view/NDCGeometry.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// A bitmap per id: 4 x 2 pixels, the left half white, the right half black.
QImage TestBitmap(int id)
{
    // Stands for a missing bitmap, which several tests ask for with a zero or negative id.
    if (id <= 0)
        return QImage();
    // The extra width of 3175 lets a test tell from the image size which bitmap was drawn.
    QImage img(id == 3175 ? 6 : 4, 2, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < img.width() / 2; ++x)
            img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

// Model and view with an empty scene, no origin set and a bitmap loader that counts its calls.
// Most names in the tests are paths under the view's work area, which WorkArea gives.
class Model : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.Init();
        view.Init();
        // The camera looks at the middle of this window, so the scene's target falls on pixel
        // (100, 100) in the picture tests.
        view.SetWindowSize(QSize(200, 200));
        // Counting each call per id makes the model's caches visible: a picture drawn again from a
        // cache leaves its count unchanged.
        model.SetBitmapLoader([this](int id) {
            ++loads[id];
            return TestBitmap(id);
        });
        model.ResetScene();
        // The last vertex is read through the class and not through an object, so it may outlast a
        // test. Without the restart an old vertex could be taken for a duplicate of the new first
        // one.
        model.RestartPolyline();
    }
    hk::Key Scene() const { return model.GetSceneKey(); }
    size_t Count(const QString& seg, const QString& types) { return hk::FindContents(seg, types).size(); }
    QString WorkArea() const { return hk::ShowSegment(view.GetWorkAreaKey()); }
    // Vertices as the kit holds them: floats, measured from the model origin. An unknown key is
    // reported as a failure.
    std::vector<hk::Pt> PolylineAt(hk::Key k)
    {
        hk::GeometryInfo gi;
        EXPECT_TRUE(hk::ShowGeometry(k, &gi));
        return gi.points;
    }

    // The order of these members matters: the view is built on the model and so must be made after
    // it and destroyed before it, and the database outlives both.
    HDB db;
    NDCModel model;
    NDCView view{&model};
    std::map<int, int> loads;
};

// ---- model origin and ink polylines

TEST_F(Model, FirstDefinedPointBecomesTheOrigin)
{
    hk::OpenSegment("/t");
    EXPECT_EQ(model.InsertMarkerXYZ(NOVALUE, 5234567.0, 10, 1), hk::InvalidKey);
    EXPECT_FALSE(model.IsOriginSet()); // a point without easting sets nothing
    // Becomes the origin in all three axes, so its own marker lies at (0, 0, 0) in the scene
    // although it was given an elevation of 100.
    const hk::Key a = model.InsertMarkerXYZ(612345.5, 5234567.25, 100, 1);
    const hk::Key b = model.InsertMarkerXYZ(612355.5, 5234567.25, NOVALUE, 1);
    hk::CloseSegment();
    hk::GeometryInfo gi;
    ASSERT_TRUE(hk::ShowGeometry(a, &gi));
    EXPECT_EQ(gi.points[0].x, 0);
    EXPECT_EQ(gi.points[0].y, 0);
    EXPECT_EQ(gi.points[0].z, 0);
    ASSERT_TRUE(hk::ShowGeometry(b, &gi));
    EXPECT_EQ(gi.points[0].x, 10);
    // 5234570.25 - 5234567.25 = 3.
    EXPECT_EQ(model.RelativeY(5234570.25), 3);
    model.ResetScene();
    EXPECT_FALSE(model.IsOriginSet());
    EXPECT_EQ(model.OriginX(), 0);
}

TEST_F(Model, ShiftKeepsMissingValuesMissing)
{
    // This first point sets the origin to 100 and 200. Subtracting the origin from a missing value
    // would turn it into an ordinary looking number, so each coordinate is tested on its own: 210
    // becomes 10 while the missing easting stays missing.
    double x = 100, y = 200, z = NOVALUE;
    model.ShiftToOrigin(x, y, z);
    EXPECT_EQ(z, NOVALUE);
    double x2 = NOVALUE, y2 = 210, z2 = 5;
    model.ShiftToOrigin(x2, y2, z2);
    EXPECT_EQ(x2, NOVALUE);
    EXPECT_EQ(y2, 10);
}

TEST_F(Model, SameVertexTwiceIsOneVertexButTwoMillimetresInHeightIsTwo)
{
    hk::OpenSegment("/t");
    // Starts the polyline. A vertex within a millimetre of the last one is dropped and answered
    // with an invalid key, here for 0.5 mm in easting and 0.9 mm in height; 2 mm in height is a
    // new vertex.
    const hk::Key k = model.AddPolylineVertexXYZ(1000, 2000, 10, 1);
    EXPECT_EQ(model.AddPolylineVertexXYZ(1000, 2000, 10, 1), hk::InvalidKey);
    EXPECT_EQ(model.AddPolylineVertexXYZ(1000.0005, 2000, 10.0009, 1), hk::InvalidKey);
    // A vertex that is accepted extends the polyline, so the key of the first one comes back.
    EXPECT_EQ(model.AddPolylineVertexXYZ(1000, 2000, 10.002, 1), k);
    hk::CloseSegment();
    EXPECT_EQ(PolylineAt(k).size(), 2u);
    // The last vertex is kept in survey coordinates; measured from the origin its height would be
    // 0.002.
    EXPECT_EQ(NDCModel::LastVertex().GetZ(), 10.002);
}

TEST_F(Model, LineTakesMissingElevationsAsZero)
{
    hk::OpenSegment("/t");
    // The start has no elevation and is drawn at 0. It also sets the origin, so nothing is taken
    // off the 2 of the other end.
    Pnt a("a", 50, 60, NOVALUE), b("b", 53, 64, 2);
    const hk::Key k = model.InsertLine(&a, &b, 0);
    EXPECT_EQ(model.InsertLine(&a, nullptr, 0), hk::InvalidKey);
    hk::CloseSegment();
    auto pts = PolylineAt(k);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].z, 0);
    EXPECT_EQ(pts[1].z, 2);
}

TEST_F(Model, StationedPolylineHasViewResChords)
{
    model.SetViewRes(10);
    // Start, centre and end of a quarter circle of radius 10, about 15.7 long, of which stations 0
    // to 10 are drawn.
    Pnt s("s", 10, 0, 0), c("c", 0, 0, 0), e("e", 0, 10, 0);
    // InsertStationedPolyline is given stations only and reads the curve from this shared object,
    // so the object has to be set up first. The 1 goes with a start, centre and end point.
    ASSERT_TRUE(ndcgeo::CurrentStationing().InitWithPnts(1, s, c, e, 0));
    hk::OpenSegment("/t");
    const hk::Key k = model.InsertStationedPolyline(0, 10);
    // Half a millimetre of length is too little to draw.
    EXPECT_EQ(model.InsertStationedPolyline(5, 5.0005), hk::InvalidKey);
    hk::CloseSegment();
    // Ten chords have eleven vertices, however long the stretch is.
    EXPECT_EQ(PolylineAt(k).size(), 11u);
    // Values above 96 are cut to 96, and 0 is ignored, which leaves the 96 in place.
    model.SetViewRes(500);
    EXPECT_EQ(model.GetViewRes(), 96);
    model.SetViewRes(0);
    EXPECT_EQ(model.GetViewRes(), 96);
}

TEST_F(Model, CollinearArcsBecomeThreeVertexPolylines)
{
    struct Case
    {
        const char* name;
        Pnt a, b, c;
    } cases[] = {
        {"east", Pnt("", 0, 0, 0), Pnt("", 5, 0, 0), Pnt("", 10, 0, 0)},
        {"north with a hair of drift", Pnt("", 0, 0, 0), Pnt("", 1e-9, 5, 0), Pnt("", -1e-9, 10, 0)},
    };
    for (const Case& c : cases) {
        // Each case gets its own origin, so the second is not drawn relative to the first.
        model.ResetScene();
        hk::OpenSegment("/t");
        // A circle through nearly straight points would have an enormous radius and a centre
        // without meaning. A drift of 1e-9 over a length of 10 must therefore count as straight.
        const hk::Key k = model.InsertArc3Pnt(c.a, c.b, c.c);
        hk::CloseSegment();
        EXPECT_EQ(hk::ShowKeyType(k), "polyline") << c.name;
        EXPECT_EQ(PolylineAt(k).size(), 3u) << c.name;
    }
    hk::OpenSegment("/t");
    // The middle point is 5 off the chord, so here a real arc is made.
    const hk::Key arc = model.InsertArc3Pnt(Pnt("", 0, 0, 0), Pnt("", 5, 5, 0), Pnt("", 10, 0, 0));
    hk::CloseSegment();
    EXPECT_EQ(hk::ShowKeyType(arc), "circular arc");
}

TEST_F(Model, CounterClockwiseTestWrapsRoundNorth)
{
    // from p1, p2 lies at azimuth 350 and p3 at azimuth 10: d = 340, then -20
    Pnt p1("", 0, 0, 0), p2("", std::sin(350 * M_PI / 180) * 10, std::cos(350 * M_PI / 180) * 10, 0),
        p3("", std::sin(10 * M_PI / 180) * 10, std::cos(10 * M_PI / 180) * 10, 0);
    EXPECT_EQ(NDCModel::IsCounterClockwise(p1, p2, p3), 1);
    EXPECT_EQ(NDCModel::IsCounterClockwise(p1, p3, p2), 0);
}

TEST_F(Model, CircleNeedsThreePointsOffOneLineInSomePlane)
{
    hk::OpenSegment("/t");
    const float a[3] = {0, 0, 0}, b[3] = {1, 1, 0}, c[3] = {2, 0, 0};
    EXPECT_EQ(hk::ShowKeyType(model.InsertCircle3PntF(a, b, c, 0)), "circle");
    // Seen from above, the first two points fall together and the three look collinear. The test
    // for a line has to be made in space, not in plan.
    const float v1[3] = {0, 0, 0}, v2[3] = {0, 0, 1}, v3[3] = {1, 0, 0}; // upright, XZ plane
    EXPECT_EQ(hk::ShowKeyType(model.InsertCircle3PntF(v1, v2, v3, 0)), "circle");
    // These lie on one line in space, so no plane gives them a circle.
    const float l1[3] = {0, 0, 0}, l2[3] = {1, 1, 1}, l3[3] = {2, 2, 2};
    EXPECT_EQ(model.InsertCircle3PntF(l1, l2, l3, 0), hk::InvalidKey);
    hk::CloseSegment();
}

TEST_F(Model, CaptureModeFeedsBreakLinesWithAbsoluteCoordinatesAndDrawsNothing)
{
    std::vector<std::array<double, 5>> got;
    // Each point is stored as five numbers: its coordinates, the start flag and the count.
    model.SetBreakLineSink([&](double x, double y, double z, int start, int count) {
        got.push_back({x, y, z, double(start), double(count)});
        return 0;
    });
    hk::OpenSegment("/t");
    // With an origin set, shifted coordinates would be small numbers near 10 and 20, so a sink fed
    // with them instead of survey values would show at once.
    model.InsertMarkerXYZ(500000, 4000000, 0, 1); // sets an origin
    model.SetCaptureMode(1);
    model.SetStartNewBreakLine(1);
    Pnt a("", 500010.5, 4000020.25, 3), b("", 500011.5, 4000021.25, 4);
    // An invalid key is the normal answer here: the line goes to the sink and no geometry is made.
    EXPECT_EQ(model.InsertLine(&a, &b, 1), hk::InvalidKey);
    model.SetCaptureMode(0);
    hk::CloseSegment();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], 500010.5);
    EXPECT_EQ(got[0][1], 4000020.25);
    EXPECT_EQ(got[0][3], 1); // the first starts a new break line
    EXPECT_EQ(got[1][3], 0);
    EXPECT_EQ(got[0][4], 1000);
    EXPECT_EQ(Count("/t", "polyline"), 0u);
}

TEST_F(Model, DoublePrecisionInsertsStoreTheShiftedValues)
{
    hk::OpenSegment("/t");
    // The first point drawn, so it becomes the origin and its stored easting is exactly 0.
    const hk::Key m = model.InsertMarkerDP(612345.678, 5234567.891, 10, 1);
    // One and two metres north-east of the marker; the stored values are about 1 and 2, and adding
    // the origin gives the survey values back.
    const double pl[6] = {612346.678, 5234568.891, 0, 612347.678, 5234569.891, 0};
    const hk::Key p = model.InsertPolylineDP(2, pl, 1);
    hk::CloseSegment();
    double x, y, z;
    ShowMarkerDP(m, &x, &y, &z);
    EXPECT_EQ(x, 0);
    double back[6];
    int n = 0;
    ShowPolylineDP(p, &n, back);
    EXPECT_NEAR(back[0] + model.OriginX(), 612346.678, 1e-9); // readers add the origin again
    EXPECT_NEAR(back[4] + model.OriginY(), 5234569.891, 1e-9);
}

// ---- work area

TEST_F(Model, KindCachesReplaceOnlyTheirOwnImage)
{
    // Images are cached per kind, and the segments are named by kind and then by bitmap id. The
    // calls load 521 for kind 3, 521 for kind 4 and 3175 for kind 3; the last draw finds 521 still
    // cached for kind 4.
    Pnt p("P1", 10, 20, 5);
    model.DrawWorkAreaMarker(p, 521, 3, 0, nullptr, NOVALUE, 8, 0);
    model.DrawWorkAreaMarker(p, 521, 4, 0, nullptr, NOVALUE, 8, 0);
    model.DrawWorkAreaMarker(p, 3175, 3, 0, nullptr, NOVALUE, 8, 0);
    model.DrawWorkAreaMarker(p, 521, 4, 0, nullptr, NOVALUE, 8, 0); // kind 4 kept its 521
    EXPECT_EQ(loads[521], 2);
    EXPECT_EQ(loads[3175], 1);
    const QString markers = WorkArea() + "/markers";
    hk::GeometryInfo gi;
    ASSERT_EQ(Count(markers + "/3/3175", "image"), 1u);
    ASSERT_TRUE(hk::ShowGeometry(hk::FindContents(markers + "/3/3175", "image")[0].key, &gi));
    // Six pixels wide, so this is the picture of 3175 and not a leftover 521.
    EXPECT_EQ(gi.imageSize, QSize(6, 2));
    // Both draws of kind 4 are there: a new marker is added and does not replace the earlier one.
    EXPECT_EQ(Count(markers + "/4/521", "image"), 2u);
    // Every draw must close the segments it opened, or the next one would land in the wrong place.
    EXPECT_EQ(hk::OpenDepth(), 0);
}

TEST_F(Model, MarkerLabelsTitlesAndTheirSegments)
{
    Pnt p("P7", 10, 20, NOVALUE);
    const QString title = "Stake";
    // With the fourth argument at 1 the point's name is written as well. A title without an
    // azimuth goes to the plain title segment.
    model.DrawWorkAreaMarker(p, 521, 7, 1, &title, NOVALUE, 8, 0);
    // The last argument puts the label on the left, in a kind segment with an L added. The azimuth
    // becomes part of the title segment's name, with three decimals.
    model.DrawWorkAreaMarker(p, 521, 7, 0, &title, 45.0, 8, 1);
    const QString markers = WorkArea() + "/markers";
    auto texts = hk::FindContents(markers + "/7/521", "text");
    ASSERT_EQ(texts.size(), 1u);
    hk::GeometryInfo gi;
    hk::ShowGeometry(texts[0].key, &gi);
    // The blanks keep the text clear of the picture. They come first when the text runs to the
    // right, and last in the left-hand title below.
    EXPECT_EQ(gi.text, "    P7");
    EXPECT_EQ(gi.points[0].z, 0); // no elevation: drawn at 0
    ASSERT_EQ(Count(markers + "/7/521/title", "text"), 1u);
    hk::ShowGeometry(hk::FindContents(markers + "/7/521/title", "text")[0].key, &gi);
    EXPECT_EQ(gi.text, "  Stake");
    ASSERT_EQ(Count(markers + "/7L/521/title45.000", "text"), 1u);
    hk::ShowGeometry(hk::FindContents(markers + "/7L/521/title45.000", "text")[0].key, &gi);
    EXPECT_EQ(gi.text, "Stake  ");
    const hk::NetAttributes n = hk::ShowNetAttributes(hk::KeyOfSegment(markers + "/7L/521/title45.000"));
    EXPECT_EQ(n.textAlignment, ".>");
    EXPECT_FALSE(n.selectable & hk::VisMarkers); // marker segments are never picked
}

// Station labels run along the perpendicular of the road. On a map turned
// for staking (or for a road running south) the perpendicular may point
// left on the screen: the label still reads upright, on the same side.
TEST_F(Model, StationLabelsReadUprightOnATurnedMap)
{
    NDCView::SetReady(1);
    struct Case
    {
        double labelAzimuth, mapTurn;
        int side; // where the text lies on the screen: 1 right of the station, -1 left
    };
    // On the screen the label points along its own azimuth less the turn of the map: 90 - 0 = 90
    // is right, 90 - 180 = -90 is left, and 0 - 270 = -270 is the same as 90, right again.
    const Case cases[] = {{90, 0, 1},  {270, 0, -1}, {90, 180, -1}, {270, 180, 1},
                          {0, 90, -1}, {180, 90, 1}, {0, 270, 1},   {180, 270, -1}};
    const QString title = QStringLiteral("TTTT");
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("label %1, map %2").arg(c.labelAzimuth).arg(c.mapTurn).toStdString());
        // Removes the label of the case before, which would otherwise be counted as ink of this
        // one.
        model.ClearWorkAreaMarkers(8);
        Pnt p("", 10, 20, 0);
        model.DrawWorkAreaMarker(p, 521, 8, 0, &title, c.labelAzimuth, 16, 0);
        // The camera works in scene coordinates, so the point is shifted the same way as its
        // marker was. The station then lies in the middle of the picture, at pixel (100, 100).
        double x = 10, y = 20, z = 0;
        model.ShiftToOrigin(x, y, z);
        const float position[3] = {float(x), float(y), 1000}, target[3] = {float(x), float(y), 0},
                    field[2] = {100, 100};
        view.SetCameraState(position, target, field);
        view.SetViewRotation(c.mapTurn);
        const QImage img = view.RenderImage();
        // The corner is taken as the background colour; the label must not reach that far.
        const QRgb back = img.pixel(0, 0);
        // The ink of the text, away from the station's own picture.
        int left = 200, right = -1, top = 200, bottom = -1;
        long sumX = 0, count = 0;
        std::vector<QPoint> ink;
        // Pixels within 6 of the middle belong to the station's picture and are passed over. The
        // rest give the box, the mean column and the list of ink pixels.
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px)
                if (img.pixel(px, py) != back && std::hypot(px - 100, py - 100) > 6) {
                    ink.push_back({px, py});
                    // The box starts inside out, at 200 and -1, so the first ink pixel sets all
                    // four sides.
                    left = std::min(left, px);
                    right = std::max(right, px);
                    top = std::min(top, py);
                    bottom = std::max(bottom, py);
                    sumX += px;
                    ++count;
                }
        // Stops here when there is no ink, since the mean below divides by the count.
        ASSERT_GT(count, 40) << "no label drawn";
        EXPECT_LT(bottom - top, right - left) << "the label runs across the screen";
        // The mean column of the ink tells the side: right of 100 gives 1, otherwise -1.
        EXPECT_EQ(sumX / count > 100 ? 1 : -1, c.side);
        // A T is heavy at its top: upright, the upper quarter of the ink holds
        // more than the lower quarter.
        const int quarter = std::max(1, (bottom - top + 1) / 4);
        int upper = 0, lower = 0;
        for (const QPoint& q : ink) {
            upper += q.y() < top + quarter ? 1 : 0;
            lower += q.y() > bottom - quarter ? 1 : 0;
        }
        // Upside down, the bars of the letters would be in the lower quarter and the comparison
        // would turn round.
        EXPECT_GT(upper, 2 * lower) << "upside down: " << upper << " above, " << lower << " below";
    }
    view.SetViewRotation(0);
}

TEST_F(Model, MarkersOfBadKindsOrMissingBitmapsDrawNothing)
{
    Pnt p("P", 1, 2, 3);
    // Kind 14 is refused before any segment is made for it.
    model.DrawWorkAreaMarker(p, 521, 14, 1, nullptr, NOVALUE, 8, 0);
    // The name was asked for as well, but without a picture there must be no lonely label either.
    model.DrawWorkAreaMarker(p, 0, 2, 1, nullptr, NOVALUE, 8, 0); // id 0 has no bitmap
    EXPECT_EQ(hk::OpenDepth(), 0);
    EXPECT_FALSE(hk::SegmentExists(WorkArea() + "/markers/14"));
    EXPECT_EQ(Count(WorkArea() + "/markers/2", "everything"), 0u);
}

TEST_F(Model, ClearWorkAreaMarkersByKind)
{
    Pnt p("P", 1, 2, 3);
    model.DrawWorkAreaMarker(p, 521, 7, 0, nullptr, NOVALUE, 8, 0);
    // Goes to the left-hand segment 7L, which has to be cleared together with 7.
    model.DrawWorkAreaMarker(p, 521, 7, 0, nullptr, NOVALUE, 8, 1);
    model.DrawWorkAreaMarker(p, 521, 5, 0, nullptr, NOVALUE, 8, 0);
    const QString markers = WorkArea() + "/markers";
    model.ClearWorkAreaMarkers(7);
    EXPECT_EQ(Count(markers + "/7", "everything"), 0u);
    EXPECT_EQ(Count(markers + "/7L", "everything"), 0u);
    // Clearing one kind leaves the bitmap segment of kind 5 alone; -1 below clears every kind.
    EXPECT_EQ(Count(markers + "/5", "segment"), 1u);
    model.ClearWorkAreaMarkers(-1);
    EXPECT_EQ(Count(markers, "everything"), 0u);
}

TEST_F(Model, BitmapColoursSwapWithTheMapBackground)
{
    int w = 0, h = 0;
    model.SetMapColourScheme(2); // white map: black pixels become white
    QByteArray rgb = model.BitmapToRGB(521, &w, &h);
    // Three bytes per pixel and rows without padding: 4 * 2 * 3 = 24. Index 0 is thus the first,
    // white pixel and index 3 * 3 the fourth, black one.
    ASSERT_EQ(rgb.size(), 4 * 2 * 3);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(uchar(rgb[3 * 3]), 255);   // right half was black
    EXPECT_EQ(uchar(rgb[0]), 255);       // white stays white
    model.SetMapColourScheme(1); // black map: white pixels become black
    rgb = model.BitmapToRGB(521, &w, &h);
    EXPECT_EQ(uchar(rgb[0]), 0);
    EXPECT_EQ(uchar(rgb[3 * 3]), 0);
    // An id without a bitmap gives an empty array, which callers can test for.
    EXPECT_TRUE(model.BitmapToRGB(-5, &w, &h).isEmpty());
}

TEST_F(Model, ImageMarkerLabelsOnlyNamedPointsAndCachesPerBitmap)
{
    hk::OpenSegment("/t");
    // A point without a name still gets its picture, but no text.
    EXPECT_NE(model.InsertImageMarker(Pnt("", 1, 2, 3), 521, 1), hk::InvalidKey);
    EXPECT_EQ(Count("/t", "text"), 0u);
    model.InsertImageMarker(Pnt("A1", 5, 2, 3), 521, 1);
    EXPECT_EQ(Count("/t", "text"), 1u);
    EXPECT_EQ(model.InsertImageMarkerAtXYZ(1, 1, 1, -3, 1), hk::InvalidKey);
    hk::CloseSegment();
    int w = 0, h = 0;
    model.GetCachedImageSize(521, &w, &h);
    EXPECT_EQ(QSize(w, h), QSize(4, 2));
    // A bitmap that was never drawn has no cached size. The 4 and 2 of the call before are
    // overwritten with zeros.
    model.GetCachedImageSize(999, &w, &h);
    EXPECT_EQ(QSize(w, h), QSize(0, 0));
    // Two markers were drawn from one load.
    EXPECT_EQ(loads[521], 1);
}

TEST_F(Model, SketchSegmentsResetAndClear)
{
    // Makes the named segment, or empties it when it is there. A second reset returns the same
    // key, so a tool may keep the key it was given.
    const hk::Key staking = model.ResetSketchSegment("staking");
    hk::OpenSegmentByKey(staking);
    model.InsertMarkerXYZ(1, 1, 1, 1);
    hk::CloseSegment();
    const hk::Key other = model.ResetSketchSegment("pointtoolbar");
    const QString sketch = WorkArea() + "/sketch";
    EXPECT_EQ(model.ResetSketchSegment("staking"), staking); // same segment, emptied
    EXPECT_EQ(Count(sketch + "/staking", "everything"), 0u);

    model.ClearSketch("resection"); // none there: nothing changes
    // The two made above, staking and pointtoolbar, are both still there.
    EXPECT_EQ(Count(sketch, "segment"), 2u);
    model.ClearSketch("staking");
    EXPECT_FALSE(hk::SegmentExists(sketch + "/staking"));
    EXPECT_TRUE(hk::IsValidKey(other));
    model.ClearSketch("../constructionlines"); // never reaches outside the sketches
    // The star clears every sketch at once; afterwards a sketch can be made anew.
    model.ClearSketch("*");
    EXPECT_EQ(Count(sketch, "everything"), 0u);
    EXPECT_NE(model.ResetSketchSegment("staking"), hk::InvalidKey);
    EXPECT_EQ(hk::OpenDepth(), 0);
}

TEST_F(Model, ConstructionLinesByGroupWithTheirStyles)
{
    // The first point drawn is (0, 0), so the origin is zero and scene and survey coordinates
    // agree in the checks below.
    Pnt a("", 0, 0, 0), b("", 10, 0, 0), c("", 10, 10, 0), d("", 0, 10, 0);
    // The last argument is the group, which names the segment the line goes into.
    model.DrawConstructionLine(&a, &b, 1, 8, 98);
    model.DrawConstructionLine(&a, &c, 2, 1, 99);
    model.DrawConstructionLine(&b, &c, 3, 0, 0);
    model.DrawConstructionLine(&a, nullptr, 3, 0, 0); // missing point: nothing
    model.DrawConstructionArc(&b, &a, &d, 0, 4, 2, 98);
    model.DrawConstructionArc3Pnt(&a, &b, &c, 5, 0, 99);
    const QString cl = WorkArea() + "/constructionlines";
    const hk::NetAttributes g98 = hk::ShowNetAttributes(hk::KeyOfSegment(cl + "/98"));
    // Style belongs to the group's segment and not to a single line: the arc drawn later into
    // group 98 set this weight for the line as well.
    EXPECT_EQ(g98.lineWeight, 2.0);
    const hk::NetAttributes g99 = hk::ShowNetAttributes(hk::KeyOfSegment(cl + "/99"));
    EXPECT_EQ(g99.linePattern, "----"); // the last draw in the group set it
    // One line and one arc.
    EXPECT_EQ(Count(cl + "/98", "geometry"), 2u);
    EXPECT_EQ(Count(cl, "polyline"), 1u);
    auto arcs = hk::FindContents(cl + "/98", "circular arc");
    ASSERT_EQ(arcs.size(), 1u);
    hk::GeometryInfo gi;
    hk::ShowGeometry(arcs[0].key, &gi);
    // counter-clockwise from (10,0) about (0,0) to (0,10): the middle at 45 degrees
    EXPECT_NEAR(gi.points[1].x, 7.0711, 1e-3);
    EXPECT_NEAR(gi.points[1].y, 7.0711, 1e-3);

    model.ClearConstructionLines(98);
    EXPECT_EQ(Count(cl + "/98", "geometry"), 0u);
    EXPECT_EQ(Count(cl + "/99", "geometry"), 2u);
    // For clearing, 0 means every group and not just the group of that number.
    model.ClearConstructionLines(0);
    EXPECT_EQ(Count(cl, "everything"), 0u);
}

TEST_F(Model, StyledGeometryGoesIntoItsOwnSubsegment)
{
    // Each styled insertion gets a segment of its own below this one, so its colour, pattern and
    // arrow cannot touch its neighbours. The key returned is that of the segment, which is why
    // attributes are read from it directly.
    const hk::Key sk = model.ResetSketchSegment("drawtoolbar");
    Pnt a("", 0, 0, 0), b("", 10, 0, 0), c("", 0, 10, 0);
    const hk::Key line = model.InsertStyledLine(sk, &a, &b, 1, "- -", 2, 1);
    const hk::Key circle = model.InsertStyledCircle(sk, &a, 5, 3, 4, "----", 1, 1);
    // A radius of 0 makes no circle.
    EXPECT_EQ(model.InsertStyledCircle(sk, &a, 0, 3, 4, "----", 1, 1), hk::InvalidKey);
    // Here the points are start, end and centre, and the 0 after them asks for the clockwise way.
    const hk::Key arcCw = model.InsertStyledArcByCentre(sk, &b, &c, &a, 0, 5, "----", 1, 1);
    const hk::Key arc3 = model.InsertStyledArc3Pnt(sk, &b, &c, &a, 6, "----", 1, 1);
    // Two of the three points are the same, so there is no circle through them. A straight line is
    // drawn instead, with the arrow rule of a line.
    const hk::Key straight = model.InsertStyledArc3Pnt(sk, &a, &b, &a, 6, "----", 1, 1);
    EXPECT_EQ(model.InsertStyledLine(sk, &a, nullptr, 1, "- -", 2, 1), hk::InvalidKey);
    const hk::NetAttributes nl = hk::ShowNetAttributes(line);
    EXPECT_EQ(nl.polylineCallback, "arrow_line");
    EXPECT_EQ(nl.linePattern, "- -");
    EXPECT_EQ(nl.lineWeight, 2);
    EXPECT_TRUE(hk::ShowNetAttributes(circle).visible & hk::VisFaces);
    EXPECT_EQ(hk::ShowNetAttributes(arcCw).polylineCallback, "arrow_cw");
    EXPECT_EQ(hk::ShowNetAttributes(straight).polylineCallback, "arrow_line");
    EXPECT_FALSE(hk::ShowNetAttributes(arc3).polylineCallback.isEmpty());
    EXPECT_EQ(hk::FindContents(hk::ShowSegment(circle), "circle").size(), 1u);
    // clockwise from (10,0) round (0,0) to (0,10) goes the long way, through the south-west
    auto arcs = hk::FindContents(hk::ShowSegment(arcCw), "circular arc");
    ASSERT_EQ(arcs.size(), 1u);
    hk::GeometryInfo gi;
    hk::ShowGeometry(arcs[0].key, &gi);
    // The arc covers 270 degrees, so its middle lies 135 degrees clockwise from the start: 10 *
    // cos(-135) = -7.0711, and the same for the sine.
    EXPECT_NEAR(gi.points[1].x, -7.0711, 1e-3);
    EXPECT_NEAR(gi.points[1].y, -7.0711, 1e-3);
    EXPECT_EQ(hk::OpenDepth(), 0);
}

TEST_F(Model, SketchMarkersUseTheirCallbacksAndSizes)
{
    const hk::Key sk = model.ResetSketchSegment("staking");
    // A missing elevation does not stop a sketch marker; a missing easting, tested further down,
    // does.
    Pnt p("", 5, 5, NOVALUE);
    const hk::Key m = model.InsertSketchMarker(sk, &p, 1, "(*)", 3, 1, 7);
    ASSERT_NE(m, hk::InvalidKey);
    // Unlike the styled lines, this call returns the key of the marker itself, so its attributes
    // are read from the segment that owns it.
    const hk::NetAttributes n = hk::ShowNetAttributes(hk::ShowOwnerByKey(m));
    EXPECT_EQ(n.markerCallback, "sketch_marker");
    EXPECT_EQ(n.markerSize, 3);
    EXPECT_EQ(n.markerSymbol, "(*)");
    EXPECT_EQ(model.InsertSketchMarker(sk, nullptr, 1, "(*)", 3, 1, 7), hk::InvalidKey);
    Pnt noXY("", NOVALUE, 5, 1);
    EXPECT_EQ(model.InsertSketchMarker(sk, &noXY, 1, "(*)", 3, 1, 7), hk::InvalidKey);

    // The controller of kind 22 keeps sketch markers at most 4 (and 3) wide.
    struct Case
    {
        int controller;
        double size, main;
    } cases[] = {{0, 6, 6}, {22, 6, 4}, {22, 3, 3}, {11, 6, 6}};
    // With kind 22 a size of 6 is cut to 4 and a 3 passes unchanged; the other kinds keep their 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller * 100 + c.size);
        viewServices().controllerKind = [&c] { return c.controller; };
        const hk::Key k = model.InsertSketchMarker(sk, &p, 1, "(*)", c.size, 1, 7);
        ASSERT_NE(k, hk::InvalidKey);
        EXPECT_EQ(hk::ShowNetAttributes(hk::ShowOwnerByKey(k)).markerSize, c.main);
    }
    // The hook refers to a case of this test and this fixture has no TearDown of its own, so the
    // default services must be put back here.
    viewServices() = NDCViewServices();
}

TEST_F(Model, MetafileExportOfModelAndViewSegments)
{
    qvtest::TempFolder tmp;
    hk::OpenSegmentByKey(model.GetModelKey());
    model.InsertMarkerXYZ(100, 200, 0, 1);
    hk::CloseSegment();
    // 1 writes the model segment, 2 the view and 0 the root, the same numbering as the export
    // menu.
    ASSERT_EQ(model.ExportMetafileTo(1, tmp.file("model.hmf")), 1);
    ASSERT_EQ(model.ExportMetafileTo(2, tmp.file("view.hmf")), 1);
    ASSERT_EQ(model.ExportMetafileTo(0, tmp.file("root.hmf")), 1);
    // An empty path is refused with 0.
    EXPECT_EQ(model.ExportMetafileTo(1, ""), 0);
    HDB other;
    ASSERT_EQ(hk::ReadMetafile(tmp.file("model.hmf"), "/back"), 1);
    EXPECT_EQ(hk::FindContents("/back", "marker").size(), 1u);
    // The colour map has to travel with the geometry, since the drawing names its colours by
    // index.
    EXPECT_EQ(hk::ShowColourMapEntry(hk::KeyOfSegment("/back"), 253), qRgb(181, 178, 181));
    ASSERT_EQ(hk::ReadMetafile(tmp.file("view.hmf"), "/v"), 1);
    // The view's file carries its work area along.
    EXPECT_TRUE(hk::SegmentExists("/v/workarea"));
}

TEST_F(Model, MetafileExportAsksForThePathAndReportsOnlyAWrittenFile)
{
    qvtest::TempFolder tmp;
    struct Case
    {
        QString chosen;
        int result;
        bool reported;
    };
    const Case cases[] = {
        {tmp.file("scene.hmf"), 1, true},
        {QString(), 0, false},                          // cancelled
        {tmp.file("missing/folder/x.hmf"), 0, false}, // cannot be written
    };
    for (const Case& c : cases) {
        QString askedTitle, askedPattern, reportedPath;
        // Stands in for the file dialogue: it notes what it was asked and answers with the path of
        // the case, which is empty for a cancelled one.
        viewServices().chooseFileToWrite = [&](const QString& title, const QString& pattern, const QString&) {
            askedTitle = title;
            askedPattern = pattern;
            return c.chosen;
        };
        viewServices().reportFileWritten = [&](const QString&, const QString& path) { reportedPath = path; };
        EXPECT_EQ(model.ExportMetafileOf(1), c.result) << c.chosen.toStdString();
        EXPECT_EQ(askedTitle, "Hoops Metafile");
        EXPECT_EQ(askedPattern, "*.hmf");
        // The path stays empty unless the report was made, so this fails both for a missing report
        // and for one made without a file.
        EXPECT_EQ(reportedPath, c.reported ? c.chosen : QString());
        EXPECT_EQ(QFileInfo::exists(c.chosen), c.reported);
    }
    // Also drops the hooks, which refer to variables of the loop that are gone by now.
    viewServices() = NDCViewServices();
    EXPECT_EQ(model.ExportMetafileOf(1), 0) << "without a chooser nothing is written";
}

// ---- drawing survey coordinates

TEST_F(Model, SurveyCoordinatesDrawWithoutJitterAndPickBack)
{
    // The flag belongs to the class and outlives this test, so it is switched off again at the
    // end.
    NDCView::SetReady(1);
    // a millimetre-scale view of a point five million metres north
    hk::OpenSegmentByKey(Scene());
    hk::SetCameraField(0.2, 0.2); // 200 px over 0.2 m: 1 px per millimetre
    hk::CloseSegment();
    hk::OpenSegmentByKey(model.GetModelKey());
    hk::SetSelectability("geometry=on"); // as the design data does for its model
    hk::SetColorByIndex("markers", 1);
    hk::SetMarkerSymbol("[*]");
    hk::SetMarkerSize(0.25); // 2 px
    // Floats of this northing are half a metre apart. Without the model origin the offsets of a
    // few centimetres used below would vanish.
    const double e0 = 612345.678, n0 = 5234567.891;
    // The first point becomes the origin and so falls in the middle of the window, on pixel (100,
    // 100).
    const hk::Key first = model.InsertMarkerXYZ(e0, n0, 100, 1);
    const hk::Key second = model.InsertMarkerXYZ(e0 + 0.05, n0, 100, 1);
    // 31 mm south is 31 pixels down, as rows count downwards: row 131.
    const hk::Key third = model.InsertMarkerXYZ(e0, n0 - 0.031, 100, 1);
    hk::SetColorByIndex("lines", 5);
    Pnt a("", e0 - 0.09, n0 + 0.07, 100), b("", e0 + 0.09, n0 + 0.07, 100);
    const hk::Key line = model.InsertLine(&a, &b, 1);
    hk::CloseSegment();
    const QImage img = view.RenderImage();
    EXPECT_EQ(QColor(img.pixel(100, 100)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(150, 100)), QColor(255, 0, 0)); // 50 mm east, exactly 50 px
    EXPECT_EQ(QColor(img.pixel(100, 131)), QColor(255, 0, 0)); // 31 mm south
    EXPECT_EQ(QColor(img.pixel(125, 100)), QColor(0, 0, 0));   // background between them
    // The line is expected on row 30. Three rows are searched because rounding may move it by one,
    // but exactly one may be blue.
    int blue = 0;
    for (int y = 29; y <= 31; ++y)
        blue += QColor(img.pixel(100, y)) == QColor(0, 0, 255);
    EXPECT_EQ(blue, 1); // one pixel wide, 70 mm north
    // The picture is kept for looking at; the test does not depend on whether it could be saved.
    const QString out = QStringLiteral(QV_BIN_DIR "/../test-output");
    QDir().mkpath(out);
    img.save(out + "/model-survey-coordinates.png");

    struct Case
    {
        double x, y;
        hk::Key expect;
    } cases[] = {{100, 100, first}, {150, 101, second}, {99, 131, third}, {60, 30, line}};
    for (const Case& c : cases) {
        auto hits = hk::ComputeSelectionAt(view.GetViewKey(), c.x, c.y);
        ASSERT_FALSE(hits.empty()) << c.x << "," << c.y;
        EXPECT_EQ(hits[0].key, c.expect) << c.x << "," << c.y;
    }
    // and a pick point converts back to survey coordinates through the origin
    hk::DPt w;
    // Pixel 150 is 50 pixels right of the middle, at 1 mm each: 0.05 m east of the origin.
    ASSERT_TRUE(hk::ComputeCoordinates(Scene(), "local pixels", {150, 100, 0}, "world", &w));
    EXPECT_NEAR(w.x + model.OriginX(), e0 + 0.05, 1e-6);
    EXPECT_NEAR(w.y + model.OriginY(), n0, 1e-6);
    NDCView::SetReady(0);
}

} // namespace

namespace {

// Adds nothing to Model; it only gives these tests a suite name of their own with the same set-up.
class ModelPoints : public Model
{
};

TEST_F(ModelPoints, DesignAndStoredPointFormsTakeTheirPointsCoordinates)
{
    CgPoint stored;
    stored.setName("101");
    // The text gives the northing first, while the model takes the easting as x. The origin checks
    // below would fail if the two were swapped.
    ASSERT_EQ(stored.parseCoordinates("5234567.5 612345.25"), 2); // northing, easting, no elevation
    // Has no coordinates and must be refused in the same way as a null pointer.
    CgPoint empty;
    hk::OpenSegment("/t");
    const hk::Key m = model.InsertMarkerAtPointType(&stored);
    EXPECT_EQ(model.InsertMarkerAtPointType(&empty), hk::InvalidKey);
    EXPECT_EQ(model.InsertMarkerAtPointType(nullptr), hk::InvalidKey);
    hk::CloseSegment();
    hk::GeometryInfo gi;
    ASSERT_TRUE(hk::ShowGeometry(m, &gi));
    EXPECT_EQ(gi.points[0].x, 0); // the first point: the origin
    EXPECT_EQ(model.OriginX(), 612345.25);
    EXPECT_EQ(model.OriginY(), 5234567.5);

    model.DrawWorkAreaMarkerAtPointType(&stored, 521, 2, 1, nullptr, NOVALUE, 8, 0);
    auto texts = hk::FindContents(WorkArea() + "/markers/2/521", "text");
    ASSERT_EQ(texts.size(), 1u);
    hk::ShowGeometry(texts[0].key, &gi);
    EXPECT_EQ(gi.text, "    101");

    const hk::Key sk = model.ResetSketchSegment("pointtoolbar");
    EXPECT_NE(model.InsertSketchMarkerAtCgPoint(sk, &stored, 1, "(*)", 3, 0, 0), hk::InvalidKey);
    EXPECT_EQ(model.InsertSketchMarkerAtCgPoint(sk, &empty, 1, "(*)", 3, 0, 0), hk::InvalidKey);
    CgPoint other;
    other.parseCoordinates("5234577.5 612355.25 12");
    EXPECT_NE(model.InsertStyledLineAtCgPoints(sk, &stored, &other, 1, "----", 1, 0), hk::InvalidKey);
    EXPECT_EQ(model.InsertStyledLineAtCgPoints(sk, &stored, nullptr, 1, "----", 1, 0), hk::InvalidKey);
    // The image marker goes into whichever segment is open, so one has to be opened here; the
    // sketch calls above were given theirs as a key.
    hk::OpenSegment("/t");
    EXPECT_NE(model.InsertImageMarkerAtCgPoint(&other, 521, 1), hk::InvalidKey);
    hk::CloseSegment();
}

TEST_F(ModelPoints, CapturedFiguresBecomeBreakLinesOfTheSurfaceEngine)
{
    // no sink of our own: the points go to the engine's open break-line list
    ASSERT_EQ(twAddListStart("capture"), 1);
    // A square with heights 10 to 13 at its corners and a peak of 20 in the middle.
    const double pts[5][3] = {{0, 0, 10}, {100, 0, 11}, {100, 100, 12}, {0, 100, 13}, {50, 50, 20}};
    for (const auto& p : pts)
        twAddListPnt(p[0], p[1], p[2]);
    twAddListEnd();
    // The break-line list must be open before the line is captured, because the model's points go
    // straight into it.
    twAddBrkListStart_multiple("capture", 1000);
    model.SetCaptureMode(1);
    model.SetStartNewBreakLine(1);
    // Runs along the diagonal through the peak. Without it the height at (10, 10) would lie a
    // fifth of the way from 10 to 20, at 12, so the 10.5 found below can only come from this line.
    Pnt a("", 10, 10, 10.5), b("", 90, 90, 11.5);
    hk::OpenSegment("/t");
    model.InsertLine(&a, &b, 1);
    hk::CloseSegment();
    EXPECT_EQ(model.GetStartNewBreakLine(), 0); // the engine took the line and goes on with it
    model.SetCaptureMode(0);
    model.SetStartNewBreakLine(1);
    // Closes the list, so the surface can be asked for heights.
    twAddBrkListEnd_multiple();
    EXPECT_EQ(Count("/t", "everything"), 0u); // nothing drawn
    double z = 0;
    ASSERT_EQ(twGetZ("capture", 10, 10, &z), 1);
    EXPECT_NEAR(z, 10.5, 1e-9); // the break line's own vertex, in absolute coordinates
    // The engine knows surfaces by name and not by model, so this one is removed to keep it out of
    // later tests.
    twClearSurface("capture");
}

} // namespace

namespace {

class ModelFigures : public Model
{
};

TEST_F(ModelFigures, ArcByCentreTakesTheSmallOrTheLargeWayRound)
{
    // The start is drawn first in this scene and becomes the origin, which is why the checks add
    // the origin to the arc's middle point.
    Pnt s("", 10, 0, 0), c("", 0, 0, 0), e("", 0, 10, 2);
    struct Case
    {
        int large;
        double midX, midY;
        int turn;
    } cases[] = {{0, 7.0711, 7.0711, 1}, {1, -7.0711, -7.0711, 0}};
    // From (10, 0) to (0, 10) the small way is 90 degrees counter-clockwise, with its middle at 45
    // degrees and a turn of 1. The large way is 270 degrees clockwise, with the middle on the
    // opposite side and a turn of 0.
    for (const Case& k : cases) {
        hk::OpenSegment("/t");
        // Neither possible answer, so a call that does not report the turn is noticed.
        int turn = -1;
        const hk::Key arc = model.InsertFigureArcCentre(s, c, e, k.large, &turn);
        hk::CloseSegment();
        hk::GeometryInfo gi;
        ASSERT_TRUE(hk::ShowGeometry(arc, &gi));
        EXPECT_EQ(gi.type, "circular arc");
        EXPECT_NEAR(gi.points[1].x + model.OriginX(), k.midX, 1e-3) << k.large;
        EXPECT_NEAR(gi.points[1].y + model.OriginY(), k.midY, 1e-3) << k.large;
        EXPECT_NEAR(gi.points[1].z, 1, 1e-6); // the mean of the ends
        EXPECT_EQ(turn, k.turn) << k.large;
    }
}

TEST_F(ModelFigures, CapturedArcsAreStationedBreakLines)
{
    std::vector<std::array<double, 3>> got;
    model.SetBreakLineSink([&](double x, double y, double z, int, int) {
        got.push_back({x, y, z});
        return 0;
    });
    model.SetViewRes(8);
    model.SetCaptureMode(1);
    Pnt s("", 10, 0, 0), c("", 0, 0, 0), e("", 0, 10, 0);
    model.InsertFigureArcCentre(s, c, e, 0, nullptr);
    // Eight chords have nine vertices, and the half circle captured next has just as many: the
    // number does not follow the length.
    EXPECT_EQ(got.size(), 9u); // ViewRes chords
    for (const auto& p : got)
        EXPECT_NEAR(std::hypot(p[0], p[1]), 10, 1e-9);
    // Emptied so that the next count stands for the second arc alone.
    got.clear();
    model.InsertFigureArc3Pnt(s, Pnt("", 0, 10, 0), Pnt("", -10, 0, 0), nullptr);
    EXPECT_EQ(got.size(), 9u);
    model.SetCaptureMode(0);
}

TEST_F(ModelFigures, SplineRunPassesThroughItsNodes)
{
    model.SetViewRes(10);
    const std::vector<Pnt> run = {Pnt("", 0, 0, 0), Pnt("", 10, 5, 0), Pnt("", 20, 0, 0), Pnt("", 30, 5, 0)};
    hk::OpenSegment("/t");
    const hk::Key k = model.InsertFigureSplineRun(run, 0, nullptr, nullptr);
    // Two nodes give no curve, only a straight line of two vertices.
    const hk::Key two = model.InsertFigureSplineRun({run[0], run[1]}, 0, nullptr, nullptr);
    hk::CloseSegment();
    const auto pts = PolylineAt(k);
    ASSERT_EQ(pts.size(), 31u); // three spans of ten chords
    // Each span has ten chords, so node i is vertex 10 * i: the nodes are at 0, 10, 20 and 30. The
    // first node is (0, 0), so the origin shifts nothing.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(pts[size_t(i * 10)].x, float(run[size_t(i)].GetX()));
        EXPECT_FLOAT_EQ(pts[size_t(i * 10)].y, float(run[size_t(i)].GetY()));
    }
    EXPECT_EQ(PolylineAt(two).size(), 2u);
    // The markers of the segment drawn into must still be visible after the run.
    EXPECT_TRUE(hk::ShowNetAttributes(hk::KeyOfSegment("/t")).visible & hk::VisMarkers);
}

} // namespace

namespace {

TEST_F(Model, FlushOfTheModelDropsItsDoubleCopies)
{
    hk::OpenSegmentByKey(model.GetModelKey());
    // One copy directly in the model segment and, below, one in a nested layer: the flush has to
    // find both, not just the geometry.
    const hk::Key m = model.InsertMarkerDP(1, 2, 3, 0);
    hk::OpenSegment("layer");
    const double pl[6] = {0, 0, 0, 1, 1, 1};
    const hk::Key p = model.InsertPolylineDP(2, pl, 0);
    hk::CloseSegment();
    hk::CloseSegment();
    // Makes sure there was a copy to lose, or the zero after the flush would prove nothing.
    ASSERT_EQ(DoubleCopyCount(m), 1);
    model.Flush();
    EXPECT_EQ(DoubleCopyCount(m), 0);
    EXPECT_EQ(DoubleCopyCount(p), 0);
    EXPECT_EQ(hk::FindContents(hk::ShowSegment(model.GetModelKey()), "everything").size(), 0u);
}

} // namespace

namespace {

// The export command asks for the segment through the program's button
// menu, then for the file; no choice asks for no file.
TEST(ModelMetafileCommand, AsksForTheSegmentThenForTheFile)
{
    struct Case
    {
        int chosen;
        bool asksFile;
    };
    // 1 is an entry of the menu. -1 and 7 match none of the three entries, so the command ends
    // there without asking for a file.
    for (const Case& c : {Case{1, true}, Case{-1, false}, Case{7, false}}) {
        SCOPED_TRACE(c.chosen);
        QString title;
        QStringList items;
        int fileAsked = 0;
        viewServices().chooseFromMenu = [&](const QString& t, const QStringList& list) {
            title = t;
            items = list;
            return c.chosen;
        };
        viewServices().chooseFileToWrite = [&](const QString&, const QString& pattern, const QString&) {
            ++fileAsked;
            EXPECT_EQ(pattern, "*.hmf");
            // An empty path ends the export, so the chosen case writes no file.
            return QString(); // cancelled
        };
        NDCModel model;
        model.ExportMetafile();
        EXPECT_EQ(title, "Export Hoops Metafile");
        EXPECT_EQ(items, (QStringList{"Root Segment", "Model Segment", "View Segment"}));
        EXPECT_EQ(fileAsked, c.asksFile ? 1 : 0);
        // The hooks refer to variables of this round, so they are removed before the round ends.
        viewServices() = NDCViewServices();
    }
}

} // namespace

namespace {

// The scene stations arcs with the tools library's calculator: the same
// points as the design elements get, also far from the origin, where a
// circle through three points must not lose its centre to rounding.
TEST(SceneArcStationing, MatchesTheToolsCalculatorFarFromTheOrigin)
{
    // The square of 4000000 is 1.6e13, where doubles are about 0.002 apart. A centre worked out
    // from raw squares would miss the 1e-8 asked for below.
    const double e0 = 500000.0, n0 = 4000000.0;
    auto at = [](double e, double n, double z) { return Pnt("", e, n, z); };
    // Three points of a quarter circle of radius 10 about (e0, n0), at 0, 45 and 90 degrees,
    // rising by 1 from each to the next.
    const Pnt s = at(e0 + 10, n0, 100), m = at(e0 + 10 * std::cos(M_PI / 4), n0 + 10 * std::sin(M_PI / 4), 101),
              e = at(e0, n0 + 10, 102);
    double cx = 0, cy = 0;
    ASSERT_TRUE(ndcgeo::CircleCentre(s.GetX(), s.GetY(), m.GetX(), m.GetY(), e.GetX(), e.GetY(), &cx, &cy));
    EXPECT_NEAR(cx, e0, 1e-8);
    EXPECT_NEAR(cy, n0, 1e-8);
    EXPECT_FALSE(ndcgeo::CircleCentre(e0, n0, e0 + 1, n0 + 1, e0 + 2, n0 + 2, &cx, &cy)) << "collinear";

    ndcgeo::Stationing st;
    // The 2 goes with start, middle and end points; the 1 used further down goes with start,
    // centre and end.
    ASSERT_TRUE(st.InitWithPnts(2, s, m, e, 0));
    StaCalc calc;
    ASSERT_EQ(stacalc_initWithPnts(calc, 2, s, m, &e), 1);
    // A quarter of the circumference: 10 * pi / 2, about 15.708.
    EXPECT_NEAR(st.EndStation(), 10 * M_PI / 2, 1e-9);
    for (double station : {0.0, 3.0, st.EndStation() / 2, st.EndStation()}) {
        Pnt viewPoint, toolsPoint;
        viewPoint.SetXYZ(0, 0, 0);
        st.XY(station, &viewPoint);
        ASSERT_EQ(stacalc_xy(calc, station, 0.0, toolsPoint), 1);
        EXPECT_NEAR(viewPoint.GetX(), toolsPoint.GetX(), 1e-9) << station;
        EXPECT_NEAR(viewPoint.GetY(), toolsPoint.GetY(), 1e-9) << station;
        EXPECT_NEAR(viewPoint.GetZ(), toolsPoint.GetZ(), 1e-9) << station;
        // Does not rest on the calculator: had both made the same mistake, the distance from the
        // centre would still show it.
        EXPECT_NEAR(std::hypot(viewPoint.GetX() - e0, viewPoint.GetY() - n0), 10.0, 1e-8) << station;
    }
    // Ends without elevations leave the caller's elevation alone.
    ASSERT_TRUE(st.InitWithPnts(1, at(e0 + 10, n0, NOVALUE), at(e0, n0, NOVALUE), at(e0, n0 + 10, NOVALUE), 0));
    Pnt p;
    // A value that neither the ends nor a default of zero would give, so it shows that XY did not
    // write the elevation.
    p.SetXYZ(0, 0, 7.5);
    st.XY(1.0, &p);
    EXPECT_EQ(p.GetZ(), 7.5);
}

} // namespace
