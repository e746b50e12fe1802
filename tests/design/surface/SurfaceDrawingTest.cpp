// Surfaces in the scene: triangles and shading in the surface's segment,
// contours at their elevations, display options, and surface-file sets that
// come and go with their drawing.

#include "design/LXDocQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/SurfaceQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/surface/TwSurface.h"
#include "support/TestSupport.h"
#include "tools/lx/Definition.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "view/NDCColours.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

// A tilted plane on a 5 m grid of 5 x 5 points, far from the grid origin:
// z = 100 + 0.3 dx + 0.1 dy.
constexpr double E0 = 612345.678, N0 = 5234567.891;
// Takes offsets from E0, N0, not survey coordinates: offset (0, 0) gives 100 and the far corner
// (20, 20) gives 100 + 6 + 2 = 108. The tests pass it model coordinates directly, which works
// because SetUp puts the model origin at that same corner.
double PlaneZ(double dx, double dy)
{
    return 100.0 + 0.3 * dx + 0.1 * dy;
}

// The engine, the services, the scene model and the main view are reached through globals, so
// SetUp points them at this fixture's members and TearDown undoes it. A test makes a set with
// NewSet, puts a surface in it with NewPlane, calls UpdateTin to draw it, then inspects the scene
// tree or rendered pixels.
class SurfaceDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        twLoadTw("");
        surfaceServices() = SurfaceServices();
        surfaceServices().preserveTin = [] { return false; };
        // With this off, every face gets the one face colour the pixel tests expect; the face
        // colour test replaces the callback before it builds.
        surfaceServices().colourFaces = [] { return false; };
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(200, 200));
        SetSceneModel(&model);
        NDCView::SetMainView(&view);
        NDCView::SetReady(1);
        doc.BuildSceneSegments(0, 0);
        // The grid's south-west corner is the model origin; a 40 m square
        // view centred on the grid's middle: 5 px per metre.
        double x = E0, y = N0, z = 100;
        // Scene points are offsets from this origin from here on, so a test adds OriginZ back
        // before it compares a drawn z with an elevation.
        model.ShiftToOrigin(x, y, z);
        hk::OpenSegmentByKey(view.GetSceneKey());
        // The grid spans 20 m each way, so (10, 10) is its middle and lands on pixel (100, 100).
        // Pixel and the scans over rows and columns depend on these camera values and on the 200
        // pixel window; change them together.
        hk::SetCameraTarget(10, 10, 0);
        hk::SetCameraPosition(10, 10, 1000);
        hk::SetCameraField(40, 40);
        hk::CloseSegment();
    }
    void TearDown() override
    {
        // The globals are cleared here, while view and model still exist; the members are
        // destroyed only after TearDown returns.
        NDCView::SetReady(0);
        NDCView::SetMainView(nullptr);
        SetSceneModel(nullptr);
        // The tests reuse names such as "Plane", and some assert that a name is absent from the
        // engine, so no surface may survive into the next test.
        twClearManager();
        surfaceServices() = SurfaceServices();
    }

    // Registers the set in the document's collection under its name, then gives it a segment and
    // marks it drawn and visible. Surfaces added to it later hang their own segments below this
    // one.
    SurfacesQV* NewSet(const QString& name)
    {
        auto* set = new SurfacesQV(doc.GetSurfacesCollection());
        set->setName(name);
        doc.GetSurfacesCollection()->setAt(name, set);
        set->CreateSegment(name);
        set->addFlags(Object::FlagDrawn);
        set->setVisible();
        return set;
    }

    // Only prepares the surface: nothing is triangulated or drawn until the test calls UpdateTin.
    // displayBits selects what that call will draw, faces, triangle lines or contours.
    SurfaceQV* NewPlane(SurfacesQV* set, const QString& name, int displayBits)
    {
        auto* s = new SurfaceQV(set);
        s->setName(name);
        auto* def = new Definition(s);
        def->setPnts(new LXPnts(def));
        // Ids run from 1 to 25, northing fastest: the point at column i, row j gets 5 * i + j + 1,
        // so i = 2, j = 3 is point 14.
        int id = 1;
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                auto* p = new LXP(def->getPnts());
                p->setId(id++);
                p->setEasting(E0 + 5.0 * i);
                p->setNorthing(N0 + 5.0 * j);
                p->setElevation(PlaneZ(5.0 * i, 5.0 * j));
                def->getPnts()->add(p);
            }
        }
        s->setDefinition(def);
        set->GetSurfaceCollection()->setAt(name, s);
        s->CreateSegment(name);
        s->addFlags(Object::FlagDrawn | displayBits);
        s->setVisible();
        return s;
    }

    // Renders the view afresh on each call and returns the colour at an offset in metres from the
    // grid corner. Offset (23, 11) becomes x = 100 + 5 * 13 = 165 and y = 100 - 5 * 1 = 95; y is
    // subtracted because image rows count downwards. Offsets must stay within the 40 m view, as
    // there is no range check.
    QRgb Pixel(double dx, double dy)
    {
        const QImage img = view.RenderImage();
        return img.pixel(int(std::lround(100 + 5 * (dx - 10))), int(std::lround(100 - 5 * (dy - 10)))) & 0xffffff;
    }
    // Drops the alpha byte just as Pixel does, so that the two results compare equal on red, green
    // and blue alone.
    static QRgb Palette(int index) { return NDCColourMap()[index] & 0xffffff; }

    // Collects the shells at any depth below the given segment, so a test need not know how the
    // drawing is nested. The walk is a std::function because the lambda has to call itself.
    std::vector<hk::Key> Shells(std::intptr_t tin)
    {
        std::vector<hk::Key> out;
        std::function<void(hk::Key)> walk = [&](hk::Key seg) {
            const QString path = hk::ShowSegment(seg);
            for (const hk::Found& f : hk::FindContents(path, "shell"))
                out.push_back(f.key);
            for (const hk::Found& f : hk::FindContents(path, "segment"))
                walk(f.key);
        };
        walk(hk::Key(tin));
        return out;
    }

    // Declaration order matters: view is constructed with a pointer to model, so model must come
    // first. Destruction runs in reverse, so doc goes before the view, the model and the database.
    HDB db;
    NDCModel model;
    NDCView view{&model};
    LXDocQV doc;
};

} // namespace

// Checks the contours twice, as geometry in the segment tree and as coloured pixels in the
// rendered picture.
TEST_F(SurfaceDrawing, ContoursLieOnTheSurfaceAtWholeIntervals)
{
    twSetContourInterval(1.0);
    SurfaceQV* s = NewPlane(NewSet("Design"), "Plane", SurfaceQV::ShowContours);
    ASSERT_EQ(s->UpdateTin(1), 1);
    ASSERT_TRUE(s->isBuilt());
    ASSERT_NE(s->getContourKey(), 0);
    EXPECT_EQ(hk::ShowSegmentName(hk::Key(s->getContourKey())), "contours");
    // The contours must hang below the surface's own segment.
    EXPECT_EQ(hk::ShowOwnerByKey(hk::Key(s->getContourKey())), hk::Key(s->getSegmentKey()));

    const auto lines = hk::FindContents(hk::ShowSegment(hk::Key(s->getContourKey())), "polyline");
    // the plane rises from 100 to 108: levels 101 to 107 cross it
    std::set<long> levels;
    // Each polyline is one contour: its first point fixes the level, which must be a whole number,
    // and its other points must agree. Levels go into a set because one level may be drawn as
    // several polylines.
    for (const hk::Found& f : lines) {
        hk::GeometryInfo gi;
        ASSERT_TRUE(hk::ShowGeometry(f.key, &gi));
        ASSERT_GE(gi.points.size(), 2u);
        const double level = gi.points.front().z + model.OriginZ();
        EXPECT_NEAR(level, std::round(level), 1e-4);
        levels.insert(std::lround(level));
        for (const hk::Pt& p : gi.points) {
            EXPECT_NEAR(p.z + model.OriginZ(), level, 1e-4);
            // each vertex sits on the plane at the contour's elevation
            EXPECT_NEAR(PlaneZ(p.x, p.y), level, 1e-3) << p.x << "," << p.y;
        }
    }
    EXPECT_EQ(levels, (std::set<long>{101, 102, 103, 104, 105, 106, 107}));

    // in the picture: contours in the surface colour (lines 1) over the map
    const QImage img = view.RenderImage();
    // Pixel row 100 is the line dy = 10, and columns 50 to 149 cover dx from 0 to 19.8. Along it
    // the plane rises from 101 to about 107, so levels 102 to 106 are crossed inside the grid:
    // five crossings, at least one red pixel for each.
    int red = 0;
    for (int x = 50; x < 150; ++x)
        red += (img.pixel(x, 100) & 0xffffff) == Palette(1);
    EXPECT_GE(red, 5);
}

TEST_F(SurfaceDrawing, ShadedFacesAndTriangleLinesFollowTheDisplayOptions)
{
    SurfaceQV* s = NewPlane(NewSet("Design"), "Plane", SurfaceQV::ShowFaces);
    ASSERT_EQ(s->UpdateTin(1), 1);
    ASSERT_NE(s->getTinShellKey(), 0);
    ASSERT_EQ(s->getContourKey(), 0);
    // inside the grid the face colour (62), outside the black map
    EXPECT_EQ(Pixel(7.3, 11.1), Palette(62));
    // Offset 23 lies 3 m east of the grid's last column at 20.
    EXPECT_EQ(Pixel(23, 11), Palette(0));

    // triangle lines only: the inside of a triangle shows the map, its
    // edges the edge colour (8); the west border runs along dx = 0
    s->clearFlags(SurfaceQV::DisplayBits);
    // addFlags leaves bits that are already set, so the face bit had to be cleared first;
    // otherwise the triangle interiors would still be filled.
    s->addFlags(SurfaceQV::ShowTriangles);
    ASSERT_EQ(s->UpdateTin(1), 1);
    EXPECT_EQ(Pixel(7.3, 11.1), Palette(0));
    const QImage img = view.RenderImage();
    // Column 50 is dx = 0, and rows 60 to 139 run from dy = 18 down to 2.2, clear of the grid's
    // corners. Of these 80 pixels 60 must be grey, which leaves some room for how the line is
    // rasterised.
    int grey = 0;
    for (int y = 60; y < 140; ++y)
        grey += (img.pixel(50, y) & 0xffffff) == Palette(8);
    EXPECT_GE(grey, 60);
}

TEST_F(SurfaceDrawing, ShellVerticesKeepSurveyCoordinatesToTheMillimetre)
{
    SurfaceQV* s = NewPlane(NewSet("Design"), "Plane", SurfaceQV::ShowFaces);
    ASSERT_EQ(s->UpdateTin(1), 1);
    const std::vector<hk::Key> shells = Shells(s->getTinShellKey());
    ASSERT_EQ(shells.size(), 1u);
    hk::GeometryInfo gi;
    ASSERT_TRUE(hk::ShowGeometry(shells[0], &gi));
    ASSERT_EQ(gi.points.size(), 25u);
    for (const hk::Pt& p : gi.points) {
        // grid positions come back exactly: 5 m steps from the origin
        const double dx = p.x, dy = p.y;
        // Dividing by the 5 m step must give a whole number; 1e-5 of a step is 0.05 mm. A
        // single-precision value near 5.2 million moves in steps of 0.5 m, so this would fail if
        // the origin were subtracted only after such rounding.
        EXPECT_NEAR(dx / 5 - std::round(dx / 5), 0, 1e-5) << dx;
        EXPECT_NEAR(dy / 5 - std::round(dy / 5), 0, 1e-5) << dy;
        EXPECT_NEAR(p.z + model.OriginZ(), PlaneZ(dx, dy), 1e-4);
    }
    // The grid has 4 x 4 squares with two triangles each.
    EXPECT_EQ(gi.faces.size(), size_t(32 * 4)); // 32 triangles, "3 a b c" each
}

TEST_F(SurfaceDrawing, FaceColoursFromTheEngineShadeEachTriangle)
{
    // Must be set before UpdateTin, because the drawing is made during that call.
    surfaceServices().colourFaces = [] { return true; };
    SurfaceQV* s = NewPlane(NewSet("Design"), "Plane", SurfaceQV::ShowFaces);
    ASSERT_EQ(s->UpdateTin(1), 1);

    // Selects the surface by name; the two queries below take no name and answer for the surface
    // selected here.
    ASSERT_TRUE(twTinNew("Plane"));
    int n = 0, len = 0, nc = 0;
    const TwPoint* pts = nullptr;
    const int* faces = nullptr;
    const int* colours = nullptr;
    ASSERT_TRUE(twGetPoints(&n, &pts, &len, &faces));
    ASSERT_TRUE(twGetFaceColorList(&nc, &colours));
    // One colour per triangle against four face-list integers per triangle: 32 colours go with a
    // list of 128.
    ASSERT_EQ(nc * 4, len);
    int checked = 0;
    for (int f = 0; f < nc; ++f) {
        // Each group of four starts with the vertex count, which the + 1 skips: triangle 2 has its
        // vertex indices at 9, 10 and 11. The pixel is taken at the centroid, which is inside the
        // triangle and away from its edges.
        const int* v = faces + 4 * f + 1;
        const double cx = (pts[v[0]].x + pts[v[1]].x + pts[v[2]].x) / 3 - E0;
        const double cy = (pts[v[0]].y + pts[v[1]].y + pts[v[2]].y) / 3 - N0;
        int c = colours[f];
        // A negative entry gives no palette colour to compare with, so the face is skipped. The
        // count after the loop makes sure that not all of them were.
        if (c < 0)
            continue;
        if (c == 0)
            c = 255; // the black map's own colour turns to its foreground
        EXPECT_EQ(Pixel(cx, cy), Palette(c)) << "face " << f;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(SurfaceDrawing, ClearingTheOptionsRemovesTheDrawingAndTheEngineSurface)
{
    SurfaceQV* s = NewPlane(NewSet("Design"), "Plane", SurfaceQV::ShowFaces | SurfaceQV::ShowContours);
    ASSERT_EQ(s->UpdateTin(1), 1);
    // The keys are saved now because the surface's getters return 0 after the removal, and the
    // test still has to prove that the old segments are gone.
    const hk::Key tin = hk::Key(s->getTinShellKey());
    const hk::Key contours = hk::Key(s->getContourKey());
    ASSERT_TRUE(hk::IsValidKey(tin));
    ASSERT_TRUE(hk::IsValidKey(contours));

    s->clearFlags(SurfaceQV::DisplayBits);
    // Read after clearFlags, so that the increase asserted below is due to UpdateTin alone.
    const int redraws = view.RedrawCount();
    // Removing the drawing counts as success: the call returns 1 although nothing is built
    // afterwards.
    ASSERT_EQ(s->UpdateTin(0), 1);
    EXPECT_FALSE(s->isBuilt());
    EXPECT_EQ(s->getTinShellKey(), 0);
    EXPECT_EQ(s->getContourKey(), 0);
    EXPECT_FALSE(hk::IsValidKey(tin));
    EXPECT_FALSE(hk::IsValidKey(contours));
    EXPECT_FALSE(twTinNew("Plane"));
    EXPECT_GT(view.RedrawCount(), redraws);
    EXPECT_EQ(Pixel(7.3, 11.1), Palette(0));
}

TEST_F(SurfaceDrawing, ContoursOfASurfaceWithoutSegmentDrawNothingButRefresh)
{
    auto* s = new SurfaceQV(nullptr);
    // This surface belongs to no set, so the test owns it itself.
    std::unique_ptr<SurfaceQV> owner(s);
    s->setName("Loose");
    auto* def = new Definition(s);
    def->setPnts(new LXPnts(def));
    const double pts[][3] = {{0, 0, 1}, {10, 0, 5}, {0, 10, 3}, {10, 10, 9}};
    int id = 1;
    for (const auto& q : pts) {
        auto* p = new LXP(def->getPnts());
        p->setId(id++);
        p->setEasting(E0 + q[0]);
        p->setNorthing(N0 + q[1]);
        p->setElevation(q[2]);
        def->getPnts()->add(p);
    }
    s->setDefinition(def);
    s->addFlags(SurfaceQV::ShowContours);
    const int redraws = view.RedrawCount();
    // Counts the items under the model before the build; an equal count afterwards shows that no
    // contour was put somewhere else for want of a segment.
    const size_t before = hk::FindContents(hk::ShowSegment(model.GetModelKey()), "everything").size();
    ASSERT_EQ(s->UpdateTin(1), 1);
    EXPECT_EQ(s->getContourKey(), 0);
    EXPECT_EQ(hk::FindContents(hk::ShowSegment(model.GetModelKey()), "everything").size(), before);
    EXPECT_GT(view.RedrawCount(), redraws);
}

TEST_F(SurfaceDrawing, SurfaceFilesLoadIntoSetsAndLeaveWithTheirDrawing)
{
    qvtest::TempFolder tmp;
    // a file surface made by the engine itself
    twAddListStart("Ground");
    for (const auto& q : std::vector<std::array<double, 3>>{{0, 0, 1}, {20, 0, 3}, {0, 20, 2}, {20, 20, 6}})
        twAddListPnt(E0 + q[0], N0 + q[1], q[2]);
    // The list has to be closed before the surface can be written: start, points, end, then write.
    ASSERT_TRUE(twAddListEnd());
    const QString path = tmp.file("ground.twb");
    ASSERT_TRUE(twWriteTWBfile("Ground", QFile::encodeName(path).constData(), "Ground"));
    // Empties the engine, so the "Ground" found later can only have come from the file.
    twClearManager();

    SurfacesCollectionQV* sets = doc.GetSurfacesCollection();
    SurfacesQV* set = sets->LoadSurfaceFile(path);
    ASSERT_NE(set, nullptr);
    // The set is found under its file name, while the surface inside it keeps the name stored in
    // the file, "Ground".
    EXPECT_EQ(sets->find("ground.twb"), set);
    EXPECT_TRUE(set->isDrawn());
    const hk::Key setKey = hk::Key(set->getSegmentKey());
    ASSERT_TRUE(hk::IsValidKey(setKey));
    EXPECT_EQ(hk::ShowOwnerByKey(setKey), hk::Key(sets->getSegmentKey()));
    EXPECT_EQ(hk::ShowNetAttributes(setKey).visible & hk::VisFaces, unsigned(hk::VisFaces));
    auto* ground = dynamic_cast<SurfaceQV*>(set->GetSurfaceCollection()->find("Ground"));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getSurfaceKind(), SurfaceQV::KindFile);
    const hk::Key groundKey = hk::Key(ground->getSegmentKey());
    EXPECT_EQ(hk::ShowOwnerByKey(groundKey), setKey);

    // a file surface draws without being read again
    ground->addFlags(SurfaceQV::ShowFaces);
    ASSERT_EQ(ground->UpdateTin(1), 1);
    EXPECT_EQ(Pixel(10, 10), Palette(62));

    // a damaged second read of the same file drops the set and its drawing
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a surface file");
    f.close();
    // From here on set and ground are no longer used; only the saved keys are checked, since the
    // failed read drops the objects.
    EXPECT_EQ(sets->LoadSurfaceFile(path), nullptr);
    EXPECT_EQ(sets->find("ground.twb"), nullptr);
    EXPECT_FALSE(hk::IsValidKey(setKey));
    EXPECT_FALSE(hk::IsValidKey(groundKey));
    EXPECT_FALSE(twTinNew("Ground"));
    EXPECT_EQ(Pixel(10, 10), Palette(0));
}

// Starts with three sets, one LandXML and two from files, and calls RemoveKind three times: the
// count goes from 3 to 2 to 1, and the last call finds nothing to remove.
TEST_F(SurfaceDrawing, RemoveKindTakesOneSetWithItsSegmentAndEngineSurfaces)
{
    qvtest::TempFolder tmp;
    QStringList paths;
    for (const char* name : {"a", "b"}) {
        twAddListStart(name);
        for (const auto& q : std::vector<std::array<double, 3>>{{0, 0, 1}, {20, 0, 3}, {0, 20, 2}})
            twAddListPnt(E0 + q[0], N0 + q[1], q[2]);
        ASSERT_TRUE(twAddListEnd());
        paths << tmp.file(QString("%1.twb").arg(name));
        ASSERT_TRUE(twWriteTWBfile(name, QFile::encodeName(paths.back()).constData(), name));
    }
    twClearManager();
    SurfacesCollectionQV* sets = doc.GetSurfacesCollection();
    SurfacesQV* design = NewSet("Design");
    NewPlane(design, "Plane", SurfaceQV::ShowFaces)->UpdateTin(1);
    ASSERT_NE(sets->LoadSurfaceFile(paths[0]), nullptr);
    ASSERT_NE(sets->LoadSurfaceFile(paths[1]), nullptr);
    const hk::Key aKey = hk::Key(sets->find("a.twb")->getSegmentKey());

    sets->RemoveKind(SurfaceQV::KindFile);
    EXPECT_EQ(sets->count(), 2); // one set per call
    EXPECT_EQ(sets->find("a.twb"), nullptr);
    EXPECT_FALSE(hk::IsValidKey(aKey));
    EXPECT_FALSE(twTinNew("a"));
    // The engine surface of the other file must survive the first call, since only the set taken
    // out gives up its surfaces.
    EXPECT_TRUE(twTinNew("b"));
    sets->RemoveKind(SurfaceQV::KindFile);
    EXPECT_EQ(sets->find("b.twb"), nullptr);
    EXPECT_FALSE(twTinNew("b"));
    // the LandXML set is not of that kind and stays, drawn
    sets->RemoveKind(SurfaceQV::KindFile);
    EXPECT_EQ(sets->find("Design"), design);
    EXPECT_EQ(Pixel(7.3, 11.1), Palette(62));
}
