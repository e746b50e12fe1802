// Profiles, zones and section pictures drawn into the scene and read back:
// the profile view's spans and axis, the 3D profile along its alignment,
// zone faces in 5 m steps on a line and along a curve, and the break
// points of the template picture. Two pictures are kept for looking at.

#include "design/CoordGeomCollectionQV.h"
#include "design/CrossSectsQV.h"
#include "design/CurveQV.h"
#include "design/DesignTestHost.h"
#include "design/RoadFixture.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/Zone.h"
#include "view/NDCColours.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

using namespace roadfix;

// Draws profiles, zone faces and cross sections through the design classes, then reads the stored
// geometry back from the scene and compares it with values worked out by hand. The fixture holds
// one database, model, view and document; a test adds alignment geometry plus a profile or
// template, draws, and lists the result with Drawn. Profile views and section pictures go into
// whichever segment is open, while zones and the 3D profile are found through the key kept on the
// object. Points of those two are relative to the model origin, so the checks add it back before
// comparing. The radius below is in metres.
constexpr double kR = 50.0;

// A 2 % grade through elevation 50 at station 1000, so station 1050 gives 50 + 0.02 * 50 = 51.
double designElev(double station) { return 50.0 + 0.02 * (station - 1000.0); }

class RoadDrawing : public DesignTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the model is registered before the document builds its
        // segments, because that build looks for the registered model.
        DesignTest::SetUp();
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(640, 480));
        SetSceneModel(&model);
        // Eight steps along a drawn span give the nine points per polyline that the 3D profile
        // test counts.
        model.SetViewRes(8);
        // A small square marker image for the section pictures.
        model.SetBitmapLoader([](int) {
            QImage img(5, 5, QImage::Format_RGB888);
            img.fill(Qt::yellow);
            return img;
        });
        double x = kE0, y = kN0, z = 0.0;
        model.ShiftToOrigin(x, y, z);
        doc.BuildSceneSegments(0, 0);
        road = AddAlignment(doc);
    }
    void TearDown() override
    {
        // The model is unregistered while it still exists; the members are destroyed after
        // TearDown, and the document's destructor then finds no scene to work on.
        SetSceneModel(nullptr);
        DesignTest::TearDown();
    }
    void straight(double length) { AddStraight(road, length); }
    // 20 m north, then 40 m of a clockwise curve of radius 50 about centre().
    void lineAndCurve()
    {
        straight(20.0);
        // Azimuths run clockwise from north. The curve starts due west of its centre, at 1.5 pi,
        // and 40 m of arc at radius 50 adds 0.8 rad. The end point therefore lies 50 * cos(0.8) =
        // 34.84 m west and 50 * sin(0.8) = 35.87 m north of the centre, at about (kE0 + 15.16, kN0
        // + 55.87).
        const double a = 1.5 * M_PI + 40.0 / kR;
        auto* c = new CurveQV(road->GetCoordGeoms()->GetFirst());
        ASSERT_EQ(c->Init(P(kE0, kN0 + 20), P(centre().first, centre().second),
                          P(centre().first + kR * std::sin(a), centre().second + kR * std::cos(a)), 1),
                  1);
        road->GetCoordGeoms()->GetFirst()->GeomList().append(c);
    }
    // Due east of the line's end, so the radius meets the northward line at a right angle and the
    // curve joins it without a kink.
    static std::pair<double, double> centre() { return {kE0 + kR, kN0 + 20.0}; }
    ProfAlignQV* addProfile(std::initializer_list<std::pair<double, double>> pvis) { return AddProfile(road, pvis); }
    GradeSurfaceQV* addTemplate(double end) { return AddTemplate(doc, end); }
    // Keys that ShowGeometry cannot describe are dropped. The order of FindContents is kept, and
    // the tests index into it: the first polyline has to be the first one drawn.
    static std::vector<hk::GeometryInfo> Drawn(hk::Key segment, const QString& types = QStringLiteral("geometry"))
    {
        std::vector<hk::GeometryInfo> out;
        for (const hk::Found& f : hk::FindContents(hk::ShowSegment(segment), types)) {
            hk::GeometryInfo g;
            if (hk::ShowGeometry(f.key, &g)) {
                out.push_back(g);
            }
        }
        return out;
    }
    // The first zone of a side; index 0 is the left side and 1 the right.
    static Zone* zoneOf(GradeSurfaceQV* t, int index) { return SideOf(t, index)->zone()[0]; }
    // A new segment below the model's, where the scene's colour map holds.
    hk::Key Under(const QString& name)
    {
        hk::OpenSegmentByKey(model.GetModelKey());
        const hk::Key k = hk::CreateSegment(name);
        hk::CloseSegment();
        return k;
    }
    // Pixels that differ from the background.
    static int Inked(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                n += (img.pixel(x, y) & 0xffffff) != (img.pixel(0, 0) & 0xffffff);
            }
        }
        return n;
    }
    void Keep(const QImage& img, const QString& name)
    {
        // The folder is created when it is not there yet. The result of the save is not tested, so
        // a picture that cannot be written leaves the test's outcome unchanged.
        const QString out = QStringLiteral(QV_BIN_DIR "/../test-output");
        QDir().mkpath(out);
        img.save(out + QLatin1Char('/') + name);
    }
    // The view looking straight down at a box of the scene.
    void LookAt(double x0, double x1, double y0, double y1)
    {
        hk::OpenSegmentByKey(view.GetSceneKey());
        hk::SetCameraTarget((x0 + x1) / 2, (y0 + y1) / 2, 0);
        hk::SetCameraPosition((x0 + x1) / 2, (y0 + y1) / 2, 1000);
        hk::SetCameraUpVector(0, 1, 0);
        hk::SetCameraField(x1 - x0, y1 - y0);
        hk::CloseSegment();
    }

    // Members are built in this order and destroyed in reverse: the view needs the model's
    // address, and the database outlives the model, the view and the document.
    HDB db;
    NDCModel model;
    NDCView view{&model};
    PointDoc doc;
    AlignmentQV* road = nullptr;
};

} // namespace

// Grades of +2 % and -2 % meet at station 100. The 40 m curve reaches 20 m to either side, which
// puts the span limits at 80 and 120. The scale of 2 applies to elevations alone; x stays the
// plain station.
TEST_F(RoadDrawing, ProfileViewSpansAndAxis)
{
    ProfAlignQV p;
    auto add = [&p](PVI* e, double s, double z) {
        e->setStation(s);
        e->setElevation(z);
        p.PVIElements().append(e);
    };
    add(new PVI(&p), 0, 48);
    auto* crest = new ParaCurve(&p);
    crest->setLength(40);
    add(crest, 100, 50);
    add(new PVI(&p), 200, 48);

    const hk::Key seg = Under(QStringLiteral("profileview"));
    hk::OpenSegmentByKey(seg);
    p.DrawProfileView(2.0);
    hk::CloseSegment();

    const auto lines = Drawn(seg, QStringLiteral("polyline"));
    ASSERT_EQ(lines.size(), 3u) << "tangent in, curve, tangent out";
    const double spans[3][2] = {{0, 80}, {80, 120}, {120, 200}};
    for (int k = 0; k < 3; ++k) {
        // 49 points make 48 equal steps, so index 24 is the exact middle of a span; on the curve
        // that is 80 + 24 * 40 / 48 = 100.
        ASSERT_EQ(lines[k].points.size(), 49u) << k;
        EXPECT_NEAR(lines[k].points.front().x, spans[k][0], 1e-4);
        EXPECT_NEAR(lines[k].points.back().x, spans[k][1], 1e-4);
        // Each drawn point is checked against the profile's own elevation query, so the picture
        // and the calculation cannot drift apart unnoticed.
        for (const hk::Pt& v : lines[k].points) {
            double e = 0;
            ASSERT_EQ(p.GetElevationAtDistance(&e, v.x), 1);
            EXPECT_NEAR(v.y, 2.0 * e, 1e-3);
        }
    }
    // The middle of the curve is the vertex at EV - 0.005 L, doubled.
    EXPECT_NEAR(lines[1].points[24].y, 2.0 * 49.8, 1e-3);

    hk::OpenSegmentByKey(seg);
    const hk::Key axis = hk::KeyOfSegment(QStringLiteral("axis"));
    hk::CloseSegment();
    ASSERT_TRUE(hk::IsValidKey(axis));
    const auto axes = Drawn(axis);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_NEAR(axes[0].points[0].x, 0, 1e-4);
    // Twice the lowest elevation, 48. The other axis line ends at 99.6, twice the crest's real top
    // of 49.8; taking the elevation of the PVI itself would have given 100.
    EXPECT_NEAR(axes[0].points[0].y, 96.0, 1e-4);
    EXPECT_NEAR(axes[0].points[1].x, 200, 1e-4);
    EXPECT_NEAR(axes[1].points[1].y, 99.6, 1e-4);
    EXPECT_EQ(hk::ShowNetAttributes(axis).lineColour, QColor(NDCColourMap()[model.GetMapTextColourIndex()]));

    // Fewer than two elements: not even the axis.
    ProfAlignQV single;
    auto* only = new PVI(&single);
    only->setStation(0);
    only->setElevation(1);
    single.PVIElements().append(only);
    const hk::Key empty = Under(QStringLiteral("single"));
    hk::OpenSegmentByKey(empty);
    single.DrawProfileView(1.0);
    hk::CloseSegment();
    EXPECT_TRUE(hk::FindContents(hk::ShowSegment(empty), QStringLiteral("everything")).empty());

    // The picture, exaggerated tenfold, kept for looking at.
    hk::OpenSegmentByKey(view.GetSceneKey());
    // Opened inside the view's scene segment, hence the two closes after drawing.
    hk::OpenSegment(QStringLiteral("pv"));
    hk::SetColorByIndex(QStringLiteral("lines"), 5);
    p.DrawProfileView(10.0);
    hk::CloseSegment();
    hk::CloseSegment();
    // At tenfold scale the profile runs from y = 480 to 498 and from x = 0 to 200, so this box
    // encloses it with a margin and keeps the corner pixel clear.
    LookAt(-10, 210, 470, 510);
    const QImage img = view.RenderImage();
    Keep(img, QStringLiteral("profile-view.png"));
    EXPECT_GT(Inked(img), 300);
}

// The tangents on both sides have to stop where the circle begins and ends, not at the PVI at
// station 200, and those limits follow from the radius and the two grades.
TEST_F(RoadDrawing, CircleTangentWaitsForTheCircleExtents)
{
    ProfAlignQV p;
    const double pvis[3][2] = {{0, 100}, {200, 104}, {400, 100}};
    for (int i = 0; i < 3; ++i) {
        PVI* e = i == 1 ? new CircCurve(&p) : new PVI(&p);
        if (i == 1) {
            static_cast<CircCurve*>(e)->setRadius(2000);
        }
        e->setStation(pvis[i][0]);
        e->setElevation(pvis[i][1]);
        p.PVIElements().append(e);
    }
    const hk::Key seg = Under(QStringLiteral("circleview"));
    hk::OpenSegmentByKey(seg);
    p.DrawProfileView(1.0);
    hk::CloseSegment();
    // The tangent length along the slope is R * tan(half the deflection) = 2000 * 0.02 = 40 m; the
    // cosine turns it into the horizontal 39.992 m. The spans thus meet at 160.008 and 239.992.
    // The tolerance of 0.001 is fine enough to notice if the cosine were left out.
    const double T = 2000 * std::tan(std::atan(0.02)) * std::cos(std::atan(0.02));
    const auto lines = Drawn(seg, QStringLiteral("polyline"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[0].points.back().x, 200 - T, 1e-3);
    EXPECT_NEAR(lines[1].points.front().x, 200 - T, 1e-3);
    EXPECT_NEAR(lines[1].points.back().x, 200 + T, 1e-3);
    EXPECT_NEAR(lines[2].points.back().x, 400, 1e-3);
}

// The profile runs on to station 1130 but the alignment ends at 1100. With a 20 m crest at 1050
// the spans are 1000 to 1040, 1040 to 1060 and 1060 to 1100.
TEST_F(RoadDrawing, ProfileAlongTheAlignmentOnce)
{
    straight(100.0);
    ProfAlignQV* v = addProfile({{1000, 50}, {1050, 51}, {1130, 51}});
    auto* crest = new ParaCurve(v);
    crest->setLength(20);
    crest->setStation(1050);
    crest->setElevation(51);
    // The helper made a plain PVI for the middle station. It is deleted before the crest takes
    // over its slot, since the assignment replaces just the pointer.
    delete v->PVIElements()[1];
    v->PVIElements()[1] = crest;
    // The segment key and the visible flag are set before OnEndElement, which does the drawing.
    v->setSegmentKey(std::intptr_t(Under(QStringLiteral("profile3d"))));
    v->addFlags(Object::FlagVisible);
    v->OnEndElement(QString());
    EXPECT_TRUE(v->isDrawn());
    const hk::Key seg = hk::Key(v->getSegmentKey());
    const auto lines = Drawn(seg, QStringLiteral("polyline"));
    const auto markers = Drawn(seg, QStringLiteral("marker"));
    // tangent to the curve, the curve, the tangent on to the alignment's end
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(markers.size(), 4u);
    for (const auto& l : lines) {
        EXPECT_EQ(l.points.size(), 9u) << "ViewRes steps";
        for (const hk::Pt& pt : l.points) {
            // The alignment runs due north from station 1000, so the northing gives the station
            // directly: kN0 + 50 is station 1050. GetElevationAtDistance takes the distance from
            // the start, here 50.
            const double station = 1000.0 + (model.OriginY() + pt.y - kN0);
            double e = 0;
            ASSERT_EQ(v->GetElevationAtDistance(&e, station - 1000.0), 1);
            EXPECT_NEAR(model.OriginZ() + pt.z, e, 1e-3);
            EXPECT_NEAR(model.OriginX() + pt.x, kE0, 1e-3);
        }
    }
    // The last tangent stops at the alignment's end, not at the last PVI.
    EXPECT_NEAR(model.OriginY() + lines[2].points.back().y, kN0 + 100.0, 1e-3);
    EXPECT_FALSE(hk::ShowNetAttributes(seg).visible & hk::VisLines) << "drawn hidden";

    // Read again: nothing is drawn a second time.
    hk::FlushContentsByKey(seg, QStringLiteral("geometry"));
    v->OnEndElement(QString());
    EXPECT_TRUE(Drawn(seg).empty());
}

TEST_F(RoadDrawing, ZoneFacesInFiveMetreStepsOnALine)
{
    straight(100.0);
    addProfile({{1000, designElev(1000)}, {1100, designElev(1100)}});
    GradeSurfaceQV* t = addTemplate(1052.0);
    t->DrawZones(1, 1);
    // Twelve stations bound eleven faces. The template ends at 1052, so the last step is cut short
    // instead of running on to 1055.
    const double stations[] = {1000, 1005, 1010, 1015, 1020, 1025, 1030, 1035, 1040, 1045, 1050, 1052};
    for (int index : {0, 1}) {
        SCOPED_TRACE(index == 0 ? "left" : "right");
        // Looking north along the line, the left zone lies to the west and gets negative offsets.
        const double sign = index == 0 ? -1.0 : 1.0;
        Zone* z = zoneOf(t, index);
        const hk::Key seg = hk::Key(z->getSegmentKey());
        ASSERT_TRUE(hk::IsValidKey(seg));
        EXPECT_EQ(z->getFaceColour(), index == 0 ? 23 : 33);
        EXPECT_EQ(hk::ShowNetAttributes(seg).faceColour, QColor(NDCColourMap()[index == 0 ? 23 : 33]));
        const auto faces = Drawn(seg);
        ASSERT_EQ(faces.size(), 11u) << "ten 5 m steps and a last one of 2 m";
        for (size_t k = 0; k < faces.size(); ++k) {
            const double s0 = stations[k], s1 = stations[k + 1];
            ASSERT_EQ(faces[k].points.size(), 4u);
            // previous inner, previous outer, new outer, new inner
            const double want[4][3] = {{0, s0, designElev(s0)},
                                       {3.5, s0, designElev(s0) - 0.07},
                                       {3.5, s1, designElev(s1) - 0.07},
                                       {0, s1, designElev(s1)}};
            for (int c = 0; c < 4; ++c) {
                const hk::Pt& pt = faces[k].points[c];
                EXPECT_NEAR(model.OriginX() + pt.x, kE0 + sign * want[c][0], 1e-3) << k << ' ' << c;
                EXPECT_NEAR(model.OriginY() + pt.y, kN0 + want[c][1] - 1000.0, 1e-3) << k << ' ' << c;
                EXPECT_NEAR(model.OriginZ() + pt.z, want[c][2], 1e-3) << k << ' ' << c;
            }
        }
    }

    // Flat: every face at the origin's height.
    t->DrawZones(0, 1);
    // The loop covers the whole segment, so faces left over from the drawing with elevations would
    // fail here as well.
    for (const auto& f : Drawn(hk::Key(zoneOf(t, 1)->getSegmentKey()))) {
        for (const hk::Pt& pt : f.points) {
            EXPECT_EQ(pt.z, 0.0f);
        }
    }

    // A template whose alignment is missing draws nothing new.
    t->ClearZoneGeometry();
    t->setAlignmentRef(QStringLiteral("elsewhere"));
    t->DrawZones(1, 1);
    EXPECT_TRUE(Drawn(hk::Key(zoneOf(t, 1)->getSegmentKey())).empty());
}

TEST_F(RoadDrawing, ZoneFacesFollowTheOffsetCircle)
{
    lineAndCurve();
    GradeSurfaceQV* t = addTemplate(1060.0);
    t->DrawZones(1, 1);
    struct Side
    {
        int index;
        // The curve turns clockwise about a centre on its right, so the right zone's outer edge is
        // nearer the centre, at 46.5 m, and the left one's is at 53.5 m.
        double inner, outer; // distance from the curve's centre
    } sides[] = {{0, kR, kR + 3.5}, {1, kR, kR - 3.5}};
    int onCurve = 0;
    for (const Side& s : sides) {
        const auto faces = Drawn(hk::Key(zoneOf(t, s.index)->getSegmentKey()));
        // 60 m in steps of 5 m: four faces on the line and eight on the curve.
        ASSERT_EQ(faces.size(), 12u);
        for (const auto& f : faces) {
            for (int c = 0; c < 4; ++c) {
                const double e = model.OriginX() + f.points[c].x, n = model.OriginY() + f.points[c].y;
                if (n <= kN0 + 20.0 + 1e-6) {
                    continue; // on the line
                }
                ++onCurve;
                const double r = std::hypot(e - centre().first, n - centre().second);
                EXPECT_NEAR(r, (c == 0 || c == 3) ? s.inner : s.outer, 2e-3);
            }
        }
    }
    // Guards against a loop that skipped its corners. Each side has 8 * 4 - 2 = 30 corners past
    // the line, the two at the curve's start being skipped, so 60 are expected in all.
    EXPECT_GT(onCurve, 20);

    // The picture from above, kept for looking at.
    LookAt(-15, 60, -5, 70);
    const QImage img = view.RenderImage();
    Keep(img, QStringLiteral("zone-faces.png"));
    EXPECT_GT(Inked(img), 5000) << "faces are filled";
}

// Elevations are exaggerated tenfold and offsets are not. The lane's fall of 0.07 becomes -0.7,
// and the shoulder's rise of 0.2 over its 1 m width lifts the next point by 2.0 to 1.3.
TEST_F(RoadDrawing, TemplatePictureBreakPoints)
{
    straight(100.0);
    GradeSurfaceQV* t = addTemplate(1100.0);
    auto* right = SideOf(t, 1);
    auto* shoulder = new Zone(right);
    shoulder->setPriority(2);
    shoulder->setStartWidth(1.0);
    shoulder->setStartVertValue(0.2);
    shoulder->setStartVertType(2);
    right->zone().append(shoulder);

    const hk::Key seg = Under(QStringLiteral("template"));
    hk::OpenSegmentByKey(seg);
    t->DrawCrossSection(1050, 10.0, 1);
    hk::CloseSegment();
    const auto lines = Drawn(seg, QStringLiteral("polyline"));
    ASSERT_EQ(lines.size(), 2u);
    const double want[2][3][2] = {{{0, 1.0}, {-3.5, -0.7}, {0, 0}}, {{0, 1.0}, {3.5, -0.7}, {4.5, 1.3}}};
    // The left side has a single zone and so two points; the third pair in its row above merely
    // fills the array.
    const size_t counts[2] = {2, 3};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(lines[k].points.size(), counts[k]);
        for (size_t i = 1; i < counts[k]; ++i) {
            EXPECT_NEAR(lines[k].points[i].x, want[k][i][0], 1e-5);
            EXPECT_NEAR(lines[k].points[i].y, want[k][i][1], 1e-5);
        }
        EXPECT_NEAR(lines[k].points[0].y, 0.0, 1e-9) << "the centreline at base 0";
    }
    const auto images = Drawn(seg, QStringLiteral("image"));
    // One on the left and two on the right; the centreline point carries none.
    ASSERT_EQ(images.size(), 3u) << "one marker image per break point";
    EXPECT_EQ(images[0].imageSize, QSize(5, 5));
    EXPECT_DOUBLE_EQ(t->getLeftmostOffset(), -3.5);
    EXPECT_DOUBLE_EQ(t->getRightmostOffset(), 4.5);

    // A surface picture: one polyline per list, the trailing value left out.
    CrossSectQV x(road->GetCrossSects());
    x.setSta(1050);
    auto* s = new CrossSectSurfQV(&x);
    auto* l = new PntList2D(s);
    // Offset and elevation alternate: (-5, 10), (0, 11), (5, 10.5). The 9 has no partner and must
    // become neither a point nor the largest offset. At scale 2 the last point is drawn at 21.
    l->values() = {-5, 10, 0, 11, 5, 10.5, 9};
    s->getPntList2D().append(l);
    x.GetSurfaceCollection()->append(s);
    const hk::Key pic = Under(QStringLiteral("surface"));
    hk::OpenSegmentByKey(pic);
    s->DrawCrossSection(2.0);
    hk::CloseSegment();
    const auto surface = Drawn(pic, QStringLiteral("polyline"));
    ASSERT_EQ(surface.size(), 1u);
    ASSERT_EQ(surface[0].points.size(), 3u);
    EXPECT_NEAR(surface[0].points[2].y, 21.0, 1e-5);
    EXPECT_EQ(Drawn(pic, QStringLiteral("image")).size(), 3u);
    EXPECT_EQ(s->getOffsetMax(), 5.0);
}
