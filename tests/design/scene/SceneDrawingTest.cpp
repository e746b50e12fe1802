// Design documents in the scene: the document's segment tree and its
// styles, rebuilding and unloading, object segments and visibility, parcel
// labels and DXF layers.

#include "design/DesignTestHost.h"
#include "design/FiguresCollectionQV.h"
#include "design/LXDocQV.h"
#include "design/ParcelCollectionQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/ParcelsQV.h"
#include "design/SurfacesCollectionQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/lx/Center.h"
#include "view/DoublePrecision.h"
#include "view/NDCColours.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds design documents into a live scene and checks the outcome by segment keys and names, by
// net attributes and by single pixels of a rendered view. The fixture registers the model, the
// main view and a DXF collection before a test builds its document. Building the project again
// empties the model and forgets its origin, so LookAtOrigin belongs after the build and before
// anything is drawn in world coordinates. The constants are that origin. They are large on purpose
// of the check: near 5234567 a 32-bit float moves in steps of 0.5 m, too coarse for the positions
// compared here.
constexpr double E0 = 612345.678, N0 = 5234567.891, Z0 = 50.0;

class SceneDrawing : public DesignTest
{
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(200, 200));
        SetSceneModel(&model);
        // The view is registered after it has been initialised and sized, and marked ready last;
        // TearDown undoes this in the opposite order, while model and view still exist.
        NDCView::SetMainView(&view);
        NDCView::SetReady(1);
        // The document build places its DXF layers segment for this collection, which is why the
        // fixture's own object later holds that segment's key.
        host.dxf = &dxf;
    }
    void TearDown() override
    {
        NDCView::SetReady(0);
        NDCView::SetMainView(nullptr);
        SetSceneModel(nullptr);
        DesignTest::TearDown();
    }
    // 5 px per metre around the model origin, which is set to (E0, N0, Z0).
    void LookAtOrigin()
    {
        // ShiftToOrigin takes variables it can change, so the constants are copied first.
        double x = E0, y = N0, z = Z0;
        model.ShiftToOrigin(x, y, z);
        hk::OpenSegmentByKey(view.GetSceneKey());
        hk::SetCameraTarget(0, 0, 0);
        hk::SetCameraPosition(0, 0, 1000);
        // 40 m across 200 pixels gives the 5 pixels per metre, with the origin at pixel (100,
        // 100).
        hk::SetCameraField(40, 40);
        hk::CloseSegment();
    }
    // Renders afresh on each call, so a change of visibility shows in the next reading. The alpha
    // byte is masked off here and in Palette so that the two compare equal.
    QRgb Pixel(int x, int y) { return view.RenderImage().pixel(x, y) & 0xffffff; }
    static QRgb Palette(int index) { return NDCColourMap()[index] & 0xffffff; }
    static hk::Key KeyOf(const Object* o) { return hk::Key(o->getSegmentKey()); }
    QString DocPath(const LXDocQV& d) const { return hk::ShowSegment(KeyOf(&d)); }

    // A line across the view from (-10, 0) to (10, 0) in the open segment.
    hk::Key LineAcross()
    {
        Pnt a("", E0 - 10, N0, Z0), b("", E0 + 10, N0, Z0);
        return model.InsertLine(&a, &b, 1);
    }

    // The database is constructed first and destroyed last, and the view is handed the address of
    // the model declared before it.
    HDB db;
    NDCModel model;
    NDCView view{&model};
    DXFCollectionQV dxf;
};

} // namespace

TEST_F(SceneDrawing, ProjectDocumentBuildsItsSegmentsWithTheirStyles)
{
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    ASSERT_TRUE(hk::IsValidKey(KeyOf(&doc)));
    EXPECT_EQ(hk::ShowSegmentName(KeyOf(&doc)), "lxdoc0");
    EXPECT_EQ(hk::ShowOwnerByKey(KeyOf(&doc)), model.GetModelKey());
    EXPECT_TRUE(doc.isDrawn());

    // each collection holds the key of its own segment, in creation order
    const std::vector<std::pair<QString, Object*>> expected = {
        {"CgPoints Collection", doc.GetCgPointsCollection()},   {"Surface Collection", doc.GetSurfacesCollection()},
        {"Alignment Collection", doc.GetAlignmentsCollection()}, {"Parcel Collections", doc.GetParcelsCollection()},
        {"GradeModel Collection", doc.GetGradeModelCollection()}, {"Roadway Collection", doc.roadways()},
        {"DXF layers", &dxf},                                     {"Figure Collections", doc.GetFiguresCollection()}};
    const auto children = hk::FindContents(DocPath(doc), "segment");
    // Stops the test here on a wrong count, because the loop below indexes both lists together.
    ASSERT_EQ(children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Segment names read back in lower case.
        EXPECT_EQ(hk::ShowSegmentName(children[i].key), expected[i].first.toLower()) << i;
        EXPECT_EQ(KeyOf(expected[i].second), children[i].key) << expected[i].first.toStdString();
        EXPECT_TRUE(expected[i].second->isVisible() && expected[i].second->isDrawn()) << expected[i].first.toStdString();
    }
    EXPECT_EQ(doc.GetFiguresCollection()->getKind(), 62);
    // The mask tests that these bits are all set and lets the others be.
    EXPECT_EQ(doc.GetSurfacesCollection()->getFlags() & 0x3208, 0x3208);

    struct Style
    {
        Object* collection;
        // A pointer to the colour field lets one loop compare line, edge, face and marker colours.
        QColor hk::NetAttributes::*colour;
        int index;
    } styles[] = {
        {doc.GetSurfacesCollection(), &hk::NetAttributes::lineColour, 1},
        {doc.GetSurfacesCollection(), &hk::NetAttributes::edgeColour, 8},
        {doc.GetSurfacesCollection(), &hk::NetAttributes::faceColour, 62},
        {doc.GetParcelsCollection(), &hk::NetAttributes::lineColour, 68},
        {doc.GetParcelsCollection(), &hk::NetAttributes::faceColour, 68},
        {doc.GetAlignmentsCollection(), &hk::NetAttributes::markerColour, 255},
        {doc.GetGradeModelCollection(), &hk::NetAttributes::lineColour, 92},
        {doc.roadways(), &hk::NetAttributes::markerColour, 3},
    };
    for (const Style& s : styles) {
        const hk::NetAttributes net = hk::ShowNetAttributes(KeyOf(s.collection));
        EXPECT_EQ((net.*s.colour).rgb() & 0xffffff, Palette(s.index)) << hk::ShowSegmentName(KeyOf(s.collection)).toStdString();
    }
    EXPECT_EQ(hk::ShowNetAttributes(KeyOf(doc.GetCgPointsCollection())).markerSymbol, "+");
    EXPECT_EQ(hk::ShowNetAttributes(KeyOf(doc.GetAlignmentsCollection())).markerSymbol, "x");
    // User options are read from the open segment, unlike the net attributes, which are asked for
    // by key.
    hk::OpenSegmentByKey(KeyOf(doc.GetSurfacesCollection()));
    EXPECT_EQ(hk::ShowUserOption("twtin"), "on");
    hk::CloseSegment();
    EXPECT_TRUE(hk::SegmentExists(hk::ShowSegment(KeyOf(&dxf)) + "/0"));
    EXPECT_TRUE(hk::ShowNetAttributes(KeyOf(&doc)).selectable & hk::VisLines);
}

// The project's line is there to show what each build destroys: it has to survive the background
// build and vanish when the project is built again.
TEST_F(SceneDrawing, BackgroundDocumentDrawsBesideTheProjectWithoutDxfLayers)
{
    LXDocQV project;
    project.BuildSceneSegments(0, 0);
    LookAtOrigin();
    hk::OpenSegmentByKey(KeyOf(project.GetParcelsCollection()));
    const hk::Key line = LineAcross();
    hk::CloseSegment();

    LXDocQV background;
    background.BuildSceneSegments(1, 1);
    EXPECT_EQ(hk::ShowSegmentName(KeyOf(&background)), "lxdoc1");
    EXPECT_EQ(hk::ShowOwnerByKey(KeyOf(&background)), model.GetModelKey());
    EXPECT_FALSE(hk::SegmentExists(DocPath(background) + "/DXF layers"));
    // The project's eight collections less the DXF layers.
    EXPECT_EQ(hk::FindContents(DocPath(background), "segment").size(), 7u);
    // the project's drawing and the model frame are untouched
    EXPECT_TRUE(hk::IsValidKey(line));
    EXPECT_TRUE(model.IsOriginSet());
    // The line has no colour of its own and shows the parcel collection's line colour, index 68.
    EXPECT_EQ(Pixel(120, 100), Palette(68));

    // building the project again empties the model and starts a new frame
    project.BuildSceneSegments(0, 0);
    EXPECT_FALSE(hk::IsValidKey(line));
    EXPECT_FALSE(hk::IsValidKey(KeyOf(&background))); // the flush takes every document's drawing
    EXPECT_FALSE(model.IsOriginSet());
    // With the model emptied the pixel falls back to the background, palette entry 0.
    EXPECT_EQ(Pixel(120, 100), Palette(0));
}

TEST_F(SceneDrawing, RebuildingALoadedProjectUnloadsItsObjectsAndDrawing)
{
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    LookAtOrigin();
    ParcelsCollectionQV* oldParcels = doc.GetParcelsCollection();
    // The tracked object counts live instances. The count is taken after it is added, so one fewer
    // after the rebuild means that the old collection's contents were destroyed.
    oldParcels->setAt("tracked", new Tracked(oldParcels));
    const int alive = Tracked::alive;
    const hk::Key oldDoc = KeyOf(&doc);
    hk::OpenSegmentByKey(KeyOf(oldParcels));
    const double xyz[] = {E0 - 5, N0, Z0, E0 + 5, N0, Z0};
    // Inserting through this call also keeps double-precision copies of the points under the
    // line's key. They live beside the scene, so unloading has to release them along with the
    // geometry.
    const hk::Key exact = model.InsertPolylineDP(2, xyz, 1);
    hk::CloseSegment();
    ASSERT_GT(DoubleCopyCount(exact), 0);
    const long copies = DoubleCopyTotal();
    // Sets the condition the test is about: the second build meets a document that is already
    // loaded.
    ASSERT_TRUE(doc.isLoadedCache());

    doc.BuildSceneSegments(0, 0);
    EXPECT_EQ(Tracked::alive, alive - 1);
    EXPECT_FALSE(hk::IsValidKey(oldDoc));
    EXPECT_EQ(DoubleCopyCount(exact), 0);
    EXPECT_LT(DoubleCopyTotal(), copies);
    // The collection is fetched from the document again, not taken from the earlier pointer, which
    // may not outlive the rebuild.
    EXPECT_EQ(doc.GetParcelsCollection()->count(), 0);
    EXPECT_TRUE(hk::IsValidKey(KeyOf(doc.GetParcelsCollection())));
    EXPECT_EQ(hk::ShowSegmentName(KeyOf(&doc)), "lxdoc0");

    doc.CacheUnload();
    // Unloading resets the stored key to 0 as well as deleting the segment, so no stale key is
    // left on the document.
    EXPECT_EQ(doc.getSegmentKey(), 0);
    EXPECT_FALSE(doc.isDrawn());
    EXPECT_FALSE(hk::SegmentExists(hk::ShowSegment(model.GetModelKey()) + "/lxdoc0"));
}

TEST_F(SceneDrawing, ObjectSegmentsAreOnePerObjectAndFollowVisibility)
{
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    LookAtOrigin();
    ParcelsCollectionQV* parcels = doc.GetParcelsCollection();
    auto* a = new ParcelsQV(parcels);
    auto* b = new ParcelsQV(parcels);
    auto* odd = new ParcelsQV(parcels);
    parcels->setAt("a", a);
    parcels->setAt("b", b);
    parcels->setAt("odd", odd);
    ASSERT_EQ(a->CreateNDCSegment("Lots"), 1);
    ASSERT_EQ(b->CreateNDCSegment("Lots"), 1);
    // Taken as a path, this name would lead out of the collection. It is stored as one flat name,
    // with each slash turned into an underscore and another put in front.
    ASSERT_EQ(odd->CreateNDCSegment("../north/lots"), 1);
    // a name is never a path, and a second object of one name has its own
    EXPECT_NE(KeyOf(a), KeyOf(b));
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(odd)}) {
        EXPECT_EQ(hk::ShowOwnerByKey(KeyOf(o)), KeyOf(parcels));
        hk::OpenSegmentByKey(KeyOf(o));
        void* owner = nullptr;
        // User index 0 of a segment holds the address of its object, which is how a segment leads
        // back to its owner.
        EXPECT_TRUE(hk::ShowUserIndex(0, &owner));
        EXPECT_EQ(owner, o);
        hk::CloseSegment();
    }
    EXPECT_EQ(hk::ShowSegmentName(KeyOf(a)), "lots");
    EXPECT_EQ(hk::ShowSegmentName(KeyOf(odd)), "_.._north_lots");
    // an object with nothing drawn above it gets no segment
    Parcels loose;
    EXPECT_EQ(loose.CreateNDCSegment("x"), 0);
    EXPECT_EQ(loose.getSegmentKey(), 0);

    hk::OpenSegmentByKey(KeyOf(a));
    LineAcross();
    hk::CloseSegment();
    a->setVisible();
    // 4 m east of the origin, on the line, in the colour inherited from the parcel collection.
    EXPECT_EQ(Pixel(120, 100), Palette(68));
    a->resetVisible();
    EXPECT_EQ(Pixel(120, 100), Palette(0));
    a->setVisible();
    EXPECT_EQ(Pixel(120, 100), Palette(68));
    // a hidden object's own segment stays hidden when its parent shows
    b->resetVisible();
    hk::OpenSegmentByKey(KeyOf(b));
    Pnt c("", E0, N0 + 5, Z0), d("", E0 + 5, N0 + 5, Z0);
    model.InsertLine(&c, &d, 1);
    hk::CloseSegment();
    // Showing the parent must not reach into b. Its line runs from 0 to 5 m east at 5 m north, and
    // pixel (110, 75) is 2 m east and 5 m north, on that line if it were visible.
    parcels->setVisible();
    EXPECT_EQ(Pixel(110, 75), Palette(0));

    DeleteGeometryByKey(KeyOf(b));
    // Both objects asked for the same name, so this also shows that deletion goes by key.
    EXPECT_TRUE(hk::IsValidKey(KeyOf(a)));
}

// Each case leaves out one thing. A missing elevation counts as 0 and still gives a label, a
// missing northing gives none, and without a segment the parcel is not drawn at all.
TEST_F(SceneDrawing, ParcelNamesAreLabelledAtTheirCentres)
{
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    LookAtOrigin();
    auto* parcels = new ParcelsQV(doc.GetParcelsCollection());
    doc.GetParcelsCollection()->setAt("Lots", parcels);
    parcels->CreateNDCSegment("Lots");

    struct Case
    {
        const char* name;
        bool northing;
        bool elevation;
        bool segment;
        bool labelled;
        double z; // of the label, in the model frame
    } cases[] = {
        {"Lot 1", true, true, true, true, 12.5 - Z0},
        {"Lot 2", true, false, true, true, 0.0 - Z0},
        {"Lot 3", false, true, true, false, 0},
        {"Lot 4", true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        auto* p = new ParcelQV(parcels);
        p->setName(c.name);
        parcels->GetParcelMap()->setAt(c.name, p);
        auto* centre = new Center(p);
        centre->setEasting(E0 + 10);
        if (c.northing)
            centre->setNorthing(N0 - 4);
        if (c.elevation)
            centre->setElevation(12.5);
        p->setCenter(centre);
        if (c.segment)
            p->CreateNDCSegment(c.name);
        // Called once the centre and the segment are in place, since the label is made here from
        // both.
        p->OnLoaded();
        // Lot 3 counts as drawn although it gets no label: the mark follows the segment, not the
        // text.
        EXPECT_EQ(p->isDrawn(), c.segment) << c.name;
        if (!c.segment)
            continue;
        const auto texts = hk::FindContents(hk::ShowSegment(KeyOf(p)), "text");
        ASSERT_EQ(texts.size(), c.labelled ? 1u : 0u) << c.name;
        if (!c.labelled)
            continue;
        hk::GeometryInfo gi;
        ASSERT_TRUE(hk::ShowGeometry(texts[0].key, &gi));
        EXPECT_EQ(gi.text, c.name);
        ASSERT_EQ(gi.points.size(), 1u);
        EXPECT_NEAR(gi.points[0].x, 10, 1e-4) << c.name;
        EXPECT_NEAR(gi.points[0].y, -4, 1e-4) << c.name;
        EXPECT_NEAR(gi.points[0].z, c.z, 1e-4) << c.name;
    }
}

// Layers live below the collection's segment but blocks live in the include library, so unloading
// has two places to clear.
TEST_F(SceneDrawing, UnloadingDxfLayersClearsTheirSegmentsAndBlocks)
{
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    LookAtOrigin();
    DXFObjectQV* walls = dxf.AddLayer("Walls", "plan.dxf");
    ASSERT_TRUE(hk::IsValidKey(KeyOf(walls)));
    EXPECT_EQ(hk::ShowOwnerByKey(KeyOf(walls)), KeyOf(&dxf));
    hk::OpenSegmentByKey(KeyOf(walls));
    hk::SetColorByIndex("lines", 3);
    const hk::Key line = LineAcross();
    hk::CloseSegment();
    hk::OpenSegment("?include library/block/door");
    hk::InsertMarker(0, 0, 0);
    hk::CloseSegment();
    EXPECT_EQ(Pixel(120, 100), Palette(3));

    // Remembered because unloading has to ask for a redraw itself; the pixel test renders anew and
    // would not notice if it did not.
    const int redraws = view.RedrawCount();
    dxf.CacheUnload();
    EXPECT_EQ(dxf.count(), 0);
    EXPECT_FALSE(hk::IsValidKey(line));
    // The collection's own segment stays, emptied, with its key still valid.
    EXPECT_TRUE(hk::IsValidKey(KeyOf(&dxf)));
    EXPECT_TRUE(hk::FindContents(hk::ShowSegment(KeyOf(&dxf)), "everything").empty());
    EXPECT_TRUE(hk::FindContents("?include library/block", "everything").empty());
    EXPECT_FALSE(dxf.isDrawn());
    EXPECT_GT(view.RedrawCount(), redraws);
    EXPECT_EQ(Pixel(120, 100), Palette(0));
}

// Takes away the scene that SetUp registered. The build still counts as done and the collections
// get their drawn marks and flags, but each key checked stays 0.
TEST_F(SceneDrawing, WithoutAScenePlainMarksStillFollow)
{
    SetSceneModel(nullptr);
    NDCView::SetMainView(nullptr);
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    EXPECT_EQ(doc.IsSceneBuilt(), 1);
    EXPECT_EQ(doc.getSegmentKey(), 0);
    EXPECT_EQ(doc.GetSurfacesCollection()->getSegmentKey(), 0);
    EXPECT_TRUE(doc.GetSurfacesCollection()->isDrawn());
    EXPECT_EQ(doc.GetParcelsCollection()->getFlags() & 0x6208, 0x6208);
    // The model object still exists, so it can be asked directly whether anything was built in it.
    EXPECT_FALSE(hk::SegmentExists(hk::ShowSegment(model.GetModelKey()) + "/lxdoc0"));
}
