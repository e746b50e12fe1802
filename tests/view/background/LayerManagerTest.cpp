// The layer manager dialog: its tree, icon taps, the extents it hands the
// map, adding files through the chooser and the copy into the project.

#include "view/background/BackgroundFixture.h"

#include "app/MainFrame.h"
#include "app/QuorvexDoc.h"
#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "tools/lx/CgPoint.h"
#include "design/CgPointsCollectionQV.h"
#include "design/CgPointsQV.h"
#include "design/ParcelsCollectionQV.h"
#include "platform/graphics/Kit.h"
#include "setup/TraverseCtrl.h"
#include "tools/Pnt.h"
#include "ui/dialogs/XGDialog.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/dxf/NDCDxf.h"

using namespace bgtest;

namespace {

class LayerManager : public BackgroundApp
{
protected:
    // Site plan loaded as a drawing, and a LandXML document.
    void LoadBoth()
    {
        // The drawing lies in the job folder and the LandXML file outside it, so tests meet both
        // kinds of path. The two asserts at the end keep a failed load from surfacing later as a
        // null record.
        WriteFile(Job("plan.dxf"), SitePlan());
        Manager()->LoadDxfLayers(Job("plan.dxf"), 0, QString());
        data.write("design.xml", LandXmlFile(Metres));
        Manager()->LoadLandXMLLayer(data.file("design.xml"), QString(), 0, 1);
        ASSERT_NE(Record(LayerDxfFile, "plan.dxf"), nullptr);
        ASSERT_NE(Record(LayerLandXmlDoc, "design.xml"), nullptr);
    }
    // Reads the image from the tree control rather than from the record, so a record that changed
    // without its icon being redrawn is noticed.
    int Icon(RecTree* r) { return Manager()->GetTree().GetItemImage(r->item); }
};

TEST_F(LayerManager, TreeHoldsTheGroupsAndTheLoadedFilesWithTheirStates)
{
    Shown();
    LoadBoth();
    for (int kind : {LayerJob, LayerDatabase, LayerDrawings, LayerLandXml})
        EXPECT_EQ(OfKind(kind).size(), 1) << kind;
    EXPECT_EQ(OfKind(LayerImages).size(), 1);
    // Without automap entries the database group holds one layer, the one for points without a
    // code.
    ASSERT_EQ(OfKind(LayerPointCode).size(), 1);
    EXPECT_EQ(OfKind(LayerPointCode)[0]->name, CLoadStr(CBackGndMgrDlg::TextNoCode));
    // The drawing's layers sorted by name, the switched-off one hidden.
    QStringList layers;
    RecTree* file = Record(LayerDxfFile, "plan.dxf");
    // Walks the siblings in the order the tree shows them, so the comparison checks the sorting as
    // well as the names.
    for (HTREEITEM i = Manager()->GetTree().GetChildItem(file->item); i; i = Manager()->GetTree().GetNextSiblingItem(i))
        layers << Manager()->GetTree().GetItemText(i);
    EXPECT_EQ(layers, QStringList({"Doors", "Hidden", "Walls"}));
    EXPECT_EQ(Record(LayerDxfLayer, "Hidden")->visible, 0);
    EXPECT_EQ(Icon(Record(LayerDxfLayer, "Hidden")), int(CBackGndMgrDlg::IconOff));
    // One of three layers is off, which gives the file the partly shown icon while its own visible
    // value stays 1.
    EXPECT_EQ(Icon(file), int(CBackGndMgrDlg::IconPartly));
    EXPECT_EQ(file->visible, 1);
    EXPECT_EQ(file->key, Job("plan.dxf"));
    QStringList collections;
    for (RecTree* c : OfKind(LayerCollection))
        collections << c->name;
    EXPECT_EQ(collections, CBackGndMgrDlg::CollectionNames);
    for (int kind : {LayerJob, LayerDrawings, LayerLandXml})
        EXPECT_EQ(Icon(OfKind(kind)[0]), int(CBackGndMgrDlg::IconGroup));
    // A point code layer for each automap entry, found without regard to case.
    doc->GetAutomapCollection()->GetOrAddEntry("TREE");
    Manager()->RefreshDatabaseLayers();
    // The second refresh must not add the same code again: the count stays at 2, the layer without
    // a code plus TREE.
    Manager()->RefreshDatabaseLayers();
    EXPECT_EQ(OfKind(LayerPointCode).size(), 2);
    ASSERT_NE(Record(LayerPointCode, "TREE"), nullptr);
}

TEST_F(LayerManager, IconTapsByKindAndState)
{
    Shown();
    LoadBoth();
    // The code layer appears after the refresh, so ABC has to be in the automap before its record
    // is looked up.
    doc->GetAutomapCollection()->GetOrAddEntry("ABC");
    Manager()->RefreshDatabaseLayers();
    RecTree* file = Record(LayerDxfFile, "plan.dxf");
    RecTree* walls = Record(LayerDxfLayer, "Walls");
    RecTree* hidden = Record(LayerDxfLayer, "Hidden");
    RecTree* xml = Record(LayerLandXmlDoc, "design.xml");
    RecTree* points = Record(LayerCollection, "Points");
    RecTree* database = OfKind(LayerDatabase)[0];
    RecTree* abc = Record(LayerPointCode, "ABC");
    ASSERT_NE(abc, nullptr);
    // One row of the tap table: the record tapped, the record looked at, its visible value before
    // and after, and the icon it shows in the end. The two records differ where a parent switches
    // its children.
    struct Case
    {
        const char* what;
        RecTree* tapped;
        RecTree* watched;
        int before, after;
        int iconAfter;
    };
    // Each row taps once and looks at one record.
    const Case cases[] = {
        {"a partly shown file hides every layer", file, walls, 1, 0, CBackGndMgrDlg::IconOff},
        {"a hidden file shows every layer", file, hidden, 0, 1, CBackGndMgrDlg::IconOn},
        {"a layer toggles itself", walls, walls, 1, 0, CBackGndMgrDlg::IconOff},
        {"and back", walls, walls, 0, 1, CBackGndMgrDlg::IconOn},
        {"a document hides its collections", xml, points, 1, 0, CBackGndMgrDlg::IconOff},
        {"a hidden document shows them", xml, points, 0, 1, CBackGndMgrDlg::IconOn},
        {"a collection toggles itself", points, points, 1, 0, CBackGndMgrDlg::IconOff},
        {"the database group hides its code layers", database, abc, 1, 0, CBackGndMgrDlg::IconOff},
        {"a code layer toggles itself", abc, abc, 0, 1, CBackGndMgrDlg::IconOn},
    };
    // The rows build on one another and cannot be reordered freely. Walls goes 1, 0 by the file
    // tap, back to 1 by the next file tap, then 0 and 1 by its own. Checking the value before the
    // tap shows at once when an earlier row left another state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.watched->visible, c.before);
        Tap(c.tapped, true);
        EXPECT_EQ(c.watched->visible, c.after);
        EXPECT_EQ(Icon(c.watched), c.iconAfter);
    }
    // The drawing's objects follow their layers.
    EXPECT_TRUE(walls->layerObject->isVisible());
    // The table left Walls shown, so this one tap hides it, and the drawing's object has to follow
    // the record.
    Tap(walls, true);
    EXPECT_FALSE(walls->layerObject->isVisible());
    // A label tap only selects.
    Tap(hidden, false);
    // Hidden was switched on by the second row of the table; had the label tap toggled, it would
    // be 0 here.
    EXPECT_EQ(hidden->visible, 1);
    EXPECT_EQ(Manager()->GetTree().GetSelectedItem(), hidden->item);
    // Groups have no effect.
    for (int kind : {LayerDrawings, LayerJob, LayerLandXml})
        EXPECT_FALSE(Manager()->TapIcon(OfKind(kind)[0])) << kind;
}

TEST_F(LayerManager, HidingACollectionOfTheWorkAreaDocumentClearsTheWorkArea)
{
    Shown();
    LoadBoth();
    RecTree* xml = Record(LayerLandXmlDoc, "design.xml");
    auto* design = dynamic_cast<LXDocQV*>(xml->designObject);
    ASSERT_NE(design, nullptr);
    // Takes the first parcel; dereferencing begin() requires the loaded document to hold at least
    // one.
    Object* parcel = *design->GetParcelsCollection()->map().begin();
    doc->SetWorkAreaObject(parcel);
    // The parcel lies in another collection than the one tapped, yet the work area is cleared,
    // since the rule goes by document.
    Tap(Record(LayerCollection, "Chains"), true); // any collection of the document
    EXPECT_EQ(doc->GetWorkAreaObject(), nullptr);
    // Set once more because the tap before cleared it; otherwise the last check would compare
    // against a work area already gone.
    doc->SetWorkAreaObject(parcel);
    Tap(Record(LayerCollection, "Chains"), true); // shown again: the work area stays
    EXPECT_EQ(doc->GetWorkAreaObject(), parcel);
}

TEST_F(LayerManager, ExtentsCoverTheVisibleLayersAndAreInvalidWhenAllIsHidden)
{
    Shown();
    NDCView* view = app->GetHoopsView();
    ASSERT_NE(view, nullptr);
    // The doors are a horizontal line at northing 2010, so their box has no height. That lets the
    // test see that a flat extent still counts as valid.
    WriteFile(Job("plan.dxf"), Drawing({{"Walls", 1, 1000, 2000, 1100, 2050}, {"Doors", 3, 1010, 2010, 1020, 2010}}));
    Manager()->LoadDxfLayers(Job("plan.dxf"), 0, QString());
    // The view's station and target overlays always count; here they hold
    // only the target arrow, one unit about the model origin the drawing set.
    hk::DPt lo{0, 0, 0}, hi{0, 0, 0};
    // The key's box comes in model coordinates, relative to the origin. It is asked for after the
    // drawing is loaded, because loading sets that origin.
    ASSERT_TRUE(hk::ComputeBoundingBox(view->GetTargetKey(), &lo, &hi));
    const double ox = app->GetNdcModel()->OriginX(), oy = app->GetNdcModel()->OriginY();
    struct Box
    {
        double left, right, bottom, top;
    };
    // Adding the origin turns the box into job coordinates, in which GetExtents answers. Taking
    // the minimum and maximum makes the result independent of which corner is called low.
    const Box arrow{std::min(lo.x, hi.x) + ox, std::max(lo.x, hi.x) + ox, std::min(lo.y, hi.y) + oy,
                    std::max(lo.y, hi.y) + oy};
    auto expectBox = [](const BackgroundExtents& e, const Box& b) {
        ASSERT_EQ(e.valid, 1);
        EXPECT_NEAR(e.left, b.left, 1e-6);
        EXPECT_NEAR(e.right, b.right, 1e-6);
        EXPECT_NEAR(e.bottom, b.bottom, 1e-6);
        EXPECT_NEAR(e.top, b.top, 1e-6);
    };
    BackgroundExtents e;
    Manager()->GetExtents(&e);
    // Unites a drawing's box with the arrow's, since the overlays count beside the layers. For the
    // walls, the left edge expected is the smaller of 1000 and the arrow's left edge.
    auto with = [&arrow](Box b) {
        return Box{std::min(b.left, arrow.left), std::max(b.right, arrow.right), std::min(b.bottom, arrow.bottom),
                   std::max(b.top, arrow.top)};
    };
    expectBox(e, with({1000, 1100, 2000, 2050}));
    // Only the doors.
    Tap(Record(LayerDxfLayer, "Walls"), true);
    // With Walls hidden the drawing adds 1010 to 1020 by 2010 to 2010, so the expected box is that
    // line united with the arrow.
    Manager()->GetExtents(&e);
    expectBox(e, with({1010, 1020, 2010, 2010}));
    // Everything hidden: the overlays alone.
    Tap(Record(LayerDxfFile, "plan.dxf"), true);
    Manager()->GetExtents(&e);
    expectBox(e, arrow);
    // Overlays that shrink to one point leave nothing to fit to.
    FlushSegmentContents(hk::ShowSegment(view->GetTargetKey()), "everything");
    hk::OpenSegmentByKey(view->GetOrientationKey());
    hk::InsertMarker(3, 4, 0);
    hk::CloseSegment();
    Manager()->GetExtents(&e);
    EXPECT_EQ(e.valid, 0);
    double x0, y0, x1, y1;
    // The camera's query refuses the same state, so the four values must not be read after it
    // returned false.
    EXPECT_FALSE(Manager()->GetExtentBox(&x0, &y0, &x1, &y1));
    // The drawing again: the camera's fit takes its rectangle.
    Tap(Record(LayerDxfFile, "plan.dxf"), true);
    ASSERT_TRUE(Manager()->GetExtentBox(&x0, &y0, &x1, &y1));
    EXPECT_NEAR(x1, 1100.0, 1e-6);
    // The marker stays in the view and still counts. It lies at 4 in model coordinates, hence 4 +
    // oy in the job, and the bottom is the lower of that and the walls' 2000.
    EXPECT_NEAR(y0, std::min(2000.0, 4 + oy), 1e-6);
}

TEST_F(LayerManager, RemoveTakesTheFileAndItsLayersButLeavesTheJobDocument)
{
    Shown();
    LoadBoth();
    // The job's own design document, as the restore lists it.
    WriteFile(Job("Site1_User.xml"), LandXmlFile(Metres, "Job"));
    // The path of the job's own file makes the load fill the existing design document instead of
    // creating one. The document count therefore stays at 1, which is design.xml.
    Manager()->LoadLandXMLLayer(Job("Site1_User.xml"), QString(), 0, 0);
    RecTree* own = Record(LayerLandXmlDoc, "Site1_User.xml");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->designObject, doc->GetDesignDoc());
    // First among the documents.
    EXPECT_EQ(Manager()->GetTree().GetChildItem(OfKind(LayerLandXml)[0]->item), own->item);
    EXPECT_EQ(Documents()->GetDocCount(), 1);

    // OnRemove works on the tree's selection, so the record has to be selected first. Record
    // pointers of removed files are not used again; the later steps look theirs up anew.
    Manager()->GetTree().SelectItem(Record(LayerDxfFile, "plan.dxf")->item);
    Manager()->OnRemove();
    EXPECT_TRUE(OfKind(LayerDxfFile).isEmpty());
    EXPECT_TRUE(OfKind(LayerDxfLayer).isEmpty());
    // The layer objects stay in the collection, their drawings unloaded.
    ASSERT_NE(doc->GetDxfCollection()->FindLayer("Walls"), nullptr);
    // A segment key of 0 means that the layer has nothing in the scene, although its object can
    // still be found by name.
    EXPECT_EQ(doc->GetDxfCollection()->FindLayer("Walls")->getSegmentKey(), 0);

    Manager()->GetTree().SelectItem(Record(LayerLandXmlDoc, "design.xml")->item);
    Manager()->OnRemove();
    EXPECT_EQ(Documents()->GetDocCount(), 0);
    // The four collections left belong to the job's own document; those of design.xml went with
    // it.
    EXPECT_EQ(OfKind(LayerCollection).size(), 4);

    Manager()->GetTree().SelectItem(Record(LayerLandXmlDoc, "Site1_User.xml")->item);
    Manager()->OnRemove();
    EXPECT_TRUE(OfKind(LayerLandXmlDoc).isEmpty());
    // Removing the record takes the document out of the list but not its content: the point group
    // read above is still there.
    EXPECT_EQ(doc->GetDesignDoc()->GetCgPointsCollection()->count(), 1) << "the job's design stays loaded";

    // Nothing removable selected: told so.
    Manager()->GetTree().SelectItem(OfKind(LayerJob)[0]->item);
    // The message answer must be in place before the call, as OnRemove does not return until the
    // box is closed.
    QueueMessage();
    Manager()->OnRemove();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], CLoadStr(CBackGndMgrDlg::TextRemoveNothing));
}

// The chooser's filter entry the Add command starts with.
TEST(LayerManagerAdd, FilterEntryFollowsTheSelectedKind)
{
    // A file or image record gives the same entry as its group. Kinds without an entry of their
    // own, and -1, fall back to entry 1.
    const std::pair<int, int> cases[] = {{LayerDrawings, 1}, {LayerDxfFile, 1}, {LayerImages, 3}, {LayerImage, 3},
                                         {LayerLandXml, 2},  {LayerLandXmlDoc, 2}, {LayerJob, 1}, {LayerCollection, 1},
                                         {-1, 1}};
    for (auto [kind, entry] : cases)
        EXPECT_EQ(CBackGndMgrDlg::AddFilterEntry(kind), entry) << kind;
}

TEST(LayerManagerAdd, ConfigurationFieldsAndLists)
{
    // The second argument is the field's index between commas. A field that is no number or does
    // not exist gives -1, so "x,1" at 0 does not move on to the 1, and a stored 0 stays distinct
    // from a missing value.
    EXPECT_EQ(CBackGndMgrDlg::GetConfValue("0,Walls", 0), 0);
    EXPECT_EQ(CBackGndMgrDlg::GetConfValue("1", 0), 1);
    EXPECT_EQ(CBackGndMgrDlg::GetConfValue("x,1", 0), -1);
    EXPECT_EQ(CBackGndMgrDlg::GetConfValue("1", 1), -1);
    EXPECT_EQ(CBackGndMgrDlg::GetConfValue("", 0), -1);
    // Names are compared as whole fields and with their case: "Walls2" does not match "Walls", and
    // neither does "walls".
    EXPECT_TRUE(CBackGndMgrDlg::IsListed("0,Walls,Doors", "Walls"));
    EXPECT_TRUE(CBackGndMgrDlg::IsListed("Doors", "Doors"));
    EXPECT_FALSE(CBackGndMgrDlg::IsListed("0,Walls2", "Walls"));
    EXPECT_FALSE(CBackGndMgrDlg::IsListed("0,walls", "Walls"));
}

TEST(LayerManagerAdd, SavedPathsAreRelativeOnlyInsideTheProjectAndKeepTheirCase)
{
    qvtest::TempFolder root;
    QDir().mkpath(root.file("Job/sub"));
    QDir().mkpath(root.file("JobX"));
    // The trailing slash belongs to the folder: with it, the path of "JobX/a.dxf" does not begin
    // with the job's path, though "Job" alone would match.
    const QString job = root.file("Job") + "/";
    struct Case
    {
        QString path, saved;
    };
    const Case cases[] = {
        {job + "Plan.DXF", "Plan.DXF"},
        {job + "sub/Detail.dxf", "sub/Detail.dxf"},
        // Only containing the folder's text is not lying inside it.
        {root.file("JobX/a.dxf"), root.file("JobX/a.dxf")},
        {"/elsewhere" + job + "b.dxf", "/elsewhere" + job + "b.dxf"},
        {root.file("JOB/c.dxf"), root.file("JOB/c.dxf")},
    };
    // A path is shortened when it begins with the job folder, case included. "sub/Detail.dxf"
    // results for a file below it, while "JOB/c.dxf" and the path under "/elsewhere" stay whole.
    for (const Case& c : cases)
        EXPECT_EQ(CBackGndMgrDlg::PathToSave(c.path, job), c.saved) << c.path.toStdString();
    // The way back: a relative entry is joined to the job folder, and an absolute one is returned
    // unchanged.
    EXPECT_EQ(CBackGndMgrDlg::ResolveSavedPath("sub/Detail.dxf", job), job + "sub/Detail.dxf");
    EXPECT_EQ(CBackGndMgrDlg::ResolveSavedPath("Plan.DXF", job), job + "Plan.DXF");
    EXPECT_EQ(CBackGndMgrDlg::ResolveSavedPath("/data/x.dxf", job), "/data/x.dxf");
}

TEST_F(LayerManager, AddingADrawingThatTheProjectHoldsAsksAndCopiesBesideIt)
{
    Shown();
    // The two names differ in case alone, and that is enough for the question to come up even
    // where the file system keeps both apart.
    data.write("Site.DXF", SitePlan());
    WriteFile(Job("site.dxf"), "an older copy");
    struct Case
    {
        const char* what;
        int answer;
        const char* loaded;
        const char* oldCopy; // what site.dxf holds afterwards
    };
    const Case cases[] = {
        {"the middle button makes a second copy", int(XGDlg::IdMiddle), "site-01.dxf", "an older copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file chooser comes before the question, and both answers have to be queued before
        // AddFile runs into them.
        qvtest::QueueChooseFile(data.file("Site.DXF"));
        QueueQuestion(c.answer);
        EXPECT_EQ(Manager()->AddFile(0, 1), 1);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains("Site.DXF")) << asked[0].toStdString();
        ASSERT_NE(Record(LayerDxfFile, c.loaded), nullptr);
        EXPECT_EQ(Record(LayerDxfFile, c.loaded)->key, Job(c.loaded));
        // The new file must hold the chosen drawing, byte for byte, while the older copy keeps its
        // text. This tells a second copy from an overwritten one.
        EXPECT_EQ(ReadAll(Job(c.loaded)), SitePlan());
        EXPECT_EQ(ReadAll(Job("site.dxf")), QByteArray(c.oldCopy));
        // The chosen file is copied, not moved.
        EXPECT_TRUE(QFile::exists(data.file("Site.DXF")));
    }
    // Right button: nothing happens.
    WriteFile(Job("other.dxf"), "kept");
    data.write("Other.dxf", SitePlan());
    qvtest::QueueChooseFile(data.file("Other.dxf"));
    // The answer 0 ends the command: AddFile returns 0, the project's file is untouched and no
    // record appears.
    QueueQuestion(0);
    EXPECT_EQ(Manager()->AddFile(0, 1), 0);
    EXPECT_EQ(ReadAll(Job("other.dxf")), QByteArray("kept"));
    EXPECT_EQ(Record(LayerDxfFile, "other.dxf"), nullptr);
    // Left button: the old copy goes, the new one takes the plain name.
    qvtest::QueueChooseFile(data.file("Other.dxf"));
    QueueQuestion(1);
    EXPECT_EQ(Manager()->AddFile(0, 1), 1);
    // The older text "kept" is gone, so the plain name now belongs to the fresh copy.
    EXPECT_EQ(ReadAll(Job("other.dxf")), SitePlan());
    EXPECT_NE(Record(LayerDxfFile, "other.dxf"), nullptr);
}

TEST_F(LayerManager, AFolderThatRefusesTheCopyOrTheDeleteLoadsNothing)
{
    Shown();
    data.write("Site.DXF", SitePlan());
    data.write("New.dxf", SitePlan());
    WriteFile(Job("site.dxf"), "an older copy");
    // The folder is locked after the older copy has been written, since that write needs the
    // folder open.
    qvtest::UnwritableFolder locked(jobFolder);
    // An account such as root may write despite the folder's permissions; the refusals tested here
    // would then not happen.
    if (!locked.made())
        GTEST_SKIP() << "this file system lets root write everywhere";
    struct Case
    {
        const char* chosen;
        int answer; // to the replace question; -1 when none comes
        int text;
        const char* named;
    };
    // The first file meets an older copy, so the replace question is answered with 1 and the
    // deletion fails. The second has a free name, so no question comes and the copying itself
    // fails.
    const Case cases[] = {
        {"Site.DXF", 1, CBackGndMgrDlg::TextNotDeleted, "site.dxf"},
        {"New.dxf", -1, CBackGndMgrDlg::TextNotCopied, "New.dxf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Messages gather over the rows; without clearing, the count of 1 would hold for the first
        // row alone.
        told.clear();
        qvtest::QueueChooseFile(data.file(c.chosen));
        if (c.answer >= 0)
            QueueQuestion(c.answer);
        QueueMessage();
        EXPECT_EQ(Manager()->AddFile(1, 1), 0);
        ASSERT_EQ(told.size(), 1);
        // The message ends with a blank line and the reason, and the file's name stands before it.
        // For a failed deletion that is the project's copy, for a failed copy the chosen file.
        EXPECT_TRUE(told[0].endsWith("\r\n\r\n" + CLoadStr(c.text))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(c.named)) << told[0].toStdString();
    }
    EXPECT_TRUE(OfKind(LayerDxfFile).isEmpty());
    // A failed replacement must not cost the user the copy that was there.
    EXPECT_EQ(ReadAll(Job("site.dxf")), QByteArray("an older copy"));
}

TEST_F(LayerManager, AFileLoadedAlreadyIsRefusedAlsoAsTheDrawingOfADwg)
{
    Shown();
    WriteFile(Job("site.dxf"), SitePlan());
    Manager()->LoadDxfLayers(Job("site.dxf"), 0, QString());
    ASSERT_NE(Record(LayerDxfFile, "site.dxf"), nullptr);
    data.write("Site.DXF", SitePlan());
    // The content is no drawing, so the refusal has to come from the name: a site.dwg would become
    // the site.dxf that is already loaded.
    data.write("site.dwg", "not really a drawing");
    for (const char* chosen : {"Site.DXF", "site.dwg"}) {
        SCOPED_TRACE(chosen);
        // Emptied per file, so that the single message checked below belongs to this choice.
        told.clear();
        qvtest::QueueChooseFile(data.file(chosen));
        QueueMessage();
        EXPECT_EQ(Manager()->AddFile(1, 1), 0);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], CLoadStr(CBackGndMgrDlg::TextAlreadyLoaded));
    }
    // Neither refusal left a second record behind.
    EXPECT_EQ(OfKind(LayerDxfFile).size(), 1);
    // A LandXML file loaded twice is refused the same way.
    data.write("design.xml", LandXmlFile(Metres));
    qvtest::QueueChooseFile(data.file("design.xml"));
    EXPECT_EQ(Manager()->AddFile(2, 1), 1);
    // The same path is chosen again. The first call returned 1 and the second has to return 0,
    // with the document count still 1.
    qvtest::QueueChooseFile(data.file("design.xml"));
    QueueMessage();
    EXPECT_EQ(Manager()->AddFile(2, 1), 0);
    EXPECT_EQ(Documents()->GetDocCount(), 1);
}

TEST_F(LayerManager, AddedSurveyPointsTakeTheNextIds)
{
    Shown();
    data.write("survey.xml", "<OstrelLandXML><Point uniqueID=\"u1\"><Grid hghthO=\"12.5\" n=\"1000\" e=\"2000\"/>"
                             "<PointCode code=\"CP\"/></Point><Point uniqueID=\"u2\"><Grid hghthO=\"1\" n=\"3\" e=\"4\"/>"
                             "</Point></OstrelLandXML>");
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    // Sets where the numbering starts: the file's two points take 500 and 501, and the control
    // moves on to 502.
    ctrl->SetNextPointIdText("500", 0, 0);
    qvtest::QueueChooseFile(data.file("survey.xml"));
    EXPECT_EQ(Manager()->AddFile(2, 1), 1);
    EXPECT_EQ(Manager()->GetPointsStored(), 2);
    Pnt p;
    // The file's order decides the IDs: u1 comes first and becomes 500.
    ASSERT_EQ(doc->GetPoints()->LookupPnt(p, "500"), 1);
    EXPECT_EQ(p.GetDesc(), "CP");
    // The file's n goes to Y and its e to X. With 1000 and 2000 in the file, exchanged axes would
    // be noticed here.
    EXPECT_DOUBLE_EQ(p.GetY(), 1000.0);
    EXPECT_DOUBLE_EQ(p.GetX(), 2000.0);
    EXPECT_DOUBLE_EQ(p.GetZ(), 12.5);
    ASSERT_EQ(doc->GetPoints()->LookupPnt(p, "501"), 1);
    EXPECT_EQ(ctrl->GetNextPointIdText(), "502");
    EXPECT_EQ(doc->GetPoints()->LookupPnt(p, "u1"), 0) << "the file's own IDs are not used";
}

TEST_F(LayerManager, ASurveyPointThatCannotBeStoredTakesTheDocumentBack)
{
    Shown();
    data.write("survey.xml", "<OstrelLandXML><Point uniqueID=\"u1\"><Grid hghthO=\"1\" n=\"10\" e=\"20\"/></Point>"
                             "<Point uniqueID=\"u2\"><Grid hghthO=\"2\" n=\"30\" e=\"40\"/></Point></OstrelLandXML>");
    const QString table = doc->GetProjectFiles()->GetPathName(QStringLiteral(".dbf"));
    // The table's present size serves as the limit below, so existing records remain writable
    // while a longer file is refused.
    const qint64 size = QFile(table).size();
    ASSERT_GT(size, 0);
    {
        // The point table cannot grow: a point is refused.
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size));
        ASSERT_TRUE(limit.active());
        QueueMessage(); // the store's own word on the refused point
        QueueMessage();
        Manager()->LoadLandXMLLayer(data.file("survey.xml"), QString(), 0, 1);
    }
    ASSERT_FALSE(told.isEmpty());
    // The import's own message comes after the store's, hence the look at the last one.
    EXPECT_TRUE(told.last().startsWith(CLoadStr(CBackGndMgrDlg::TextImportFailed))) << told.last().toStdString();
    // What was stored stays in the job, and the message says how much.
    const int stored = doc->GetPoints()->GetPointCount();
    // How many points got in before the refusal is left open, 0 or 1. The message must agree with
    // the count: with none stored it reads "0 of 2".
    EXPECT_LT(stored, 2);
    EXPECT_EQ(Manager()->GetPointsStored(), stored);
    EXPECT_TRUE(told.last().contains(QString("%1 of 2").arg(stored))) << told.last().toStdString();
    // The points stored stay in the job, but the document and its tree record are taken back.
    EXPECT_EQ(Documents()->GetDocCount(), 0);
    EXPECT_TRUE(OfKind(LayerLandXmlDoc).isEmpty());
}

TEST_F(LayerManager, TheJobsOwnFileDeclinedOrDamagedLeavesItsDocumentAsItWas)
{
    Shown();
    CgPointsCollectionQV* groups = doc->GetDesignDoc()->GetCgPointsCollection();
    const int before = groups->count();
    const QString own = Job("Site1_User.xml");
    // A file in feet raises a question that the metric files of the other tests do not, which
    // gives the test a load to decline.
    const QByteArray feet = LandXmlFile("<Units><Imperial linearUnit=\"foot\"/></Units>", "Job");
    WriteFile(own, feet);
    QueueQuestion(0);
    Manager()->LoadLandXMLLayer(own, QString(), 0, 0);
    EXPECT_EQ(asked.size(), 1);
    // Comparing with the count taken at the start shows that the declined file left nothing in the
    // job's design.
    EXPECT_EQ(groups->count(), before);
    EXPECT_EQ(Record(LayerLandXmlDoc, "Site1_User.xml"), nullptr);

    // Cutting the text after 150 bytes leaves unfinished XML. It fails with one message and no
    // question, again without adding a group.
    WriteFile(own, LandXmlFile(Metres, "Job").left(150));
    QueueMessage();
    Manager()->LoadLandXMLLayer(own, QString(), 0, 0);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(groups->count(), before);
    EXPECT_EQ(Record(LayerLandXmlDoc, "Site1_User.xml"), nullptr);

    // Accepted: asked once, read into the job's document once.
    WriteFile(own, feet);
    QueueQuestion(1);
    Manager()->LoadLandXMLLayer(own, QString(), 0, 0);
    // The counter still holds the declined question, so 2 means that this load asked once.
    EXPECT_EQ(asked.size(), 2);
    // One more group, not two: the file went into the job's document a single time.
    EXPECT_EQ(groups->count(), before + 1);
    ASSERT_NE(Record(LayerLandXmlDoc, "Site1_User.xml"), nullptr);
    EXPECT_EQ(Documents()->GetDocCount(), 0);
}

} // namespace

namespace {

// A drawing with one insert of a block on layer P.
QByteArray DrawingWithInsert()
{
    // DXF text is made of pairs, a group code on one line and its value on the next. The block
    // MARK has its base point at 1,0 and a line from there to 2,0. The insert places it on layer P
    // at 10,5, which are the x and y the test reads back.
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nP\n70\n0\n62\n1\n0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nMARK\n10\n1\n20\n0\n0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n0\nENDBLK\n"
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nP\n2\nMARK\n10\n10\n20\n5\n0\nENDSEC\n0\nEOF\n";
}

} // namespace

// The point tool opened on a block insert's point keeps the insert by name:
// a later read of a drawing deletes the inserts, and the tool is left with
// nothing to point at rather than a freed one.
TEST_F(LayerManager, PointToolOnAnInsertOutlivesALaterRead)
{
    WriteFile(Job("marks.dxf"), DrawingWithInsert());
    Manager()->LoadDxfLayers(Job("marks.dxf"), 0, QString());
    // The reader holds the inserts of the drawing, and the pointer found here is valid until the
    // next one is read.
    NDCDxf* reader = app->GetProjDoc()->GetDxfCollection()->GetDxfReader();
    CDxfInsert* insert = reader->FindInsertByBlockName(QStringLiteral("MARK"));
    ASSERT_NE(insert, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->SetMode(FrameModes::Normal);
    // The point is given the insert's own position, as the tool would have it after a pick on the
    // block.
    const Pnt p("M1", insert->x, insert->y, 0);
    frame->SelectPoint(&p, insert);
    // While the drawing stands, looking the insert up by name leads back to the same object.
    ASSERT_EQ(frame->PendingBlockInsert(), insert);

    WriteFile(Job("plan.dxf"), SitePlan());
    // From here on the insert pointer must not be followed; the checks below compare with null and
    // leave it alone.
    Manager()->LoadDxfLayers(Job("plan.dxf"), 0, QString());
    EXPECT_EQ(frame->PendingBlockInsert(), nullptr);
    // Opening the tool again without a new insert must not bring the old one back.
    frame->ShowPointTool(0, nullptr);
    EXPECT_EQ(frame->PendingBlockInsert(), nullptr);
}

namespace {

// Ink (not the map background) of a job point's marker and label.
int InkAround(NDCView* view, NDCModel* model, double e, double n)
{
    const QImage img = view->RenderImage();
    // The scene is drawn relative to the model's origin, so the job coordinates are converted
    // before they are mapped to pixels.
    hk::DPt px;
    EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {model->RelativeX(e), model->RelativeY(n), 0},
                                       "local pixels", &px));
    // The lower left pixel stands for the background, so nothing may be drawn in that corner of
    // the view.
    const QRgb background = img.pixel(0, img.height() - 1);
    int ink = 0;
    // The window reaches further up and to the right than down and to the left, 20 and 30 pixels
    // against 8, because the label is to be counted with the marker. Positions outside the image
    // count as no ink.
    for (int y = int(px.y) - 20; y <= int(px.y) + 8; ++y)
        for (int x = int(px.x) - 8; x <= int(px.x) + 30; ++x)
            ink += img.rect().contains(x, y) && img.pixel(x, y) != background;
    return ink;
}

TEST_F(LayerManager, TheNoCodeLayerShowsAndHidesTheJobsUncodedPoints)
{
    Shown();
    NDCView* view = app->GetHoopsView();
    NDCModel* model = app->GetNdcModel();
    ASSERT_NE(view, nullptr);
    // a code the automap defines: one without a definition is drawn with
    // the uncoded points
    ASSERT_NE(doc->GetAutomapCollection()->GetOrAddEntry("TREE"), nullptr);
    // The points lie 40 apart in easting, so that in the fitted view the window around one does
    // not take in the other.
    Pnt coded("C1", 1000, 2000, 0, "TREE"), uncoded("U1", 1040, 2000, 0);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&coded, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&uncoded, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    // The view must show both points before pixels are read; the frame runs from 990 to 1050 in
    // easting and contains the two.
    view->FitTwoPoints(Pnt("", 990, 1990, 0), Pnt("", 1050, 2010, 0), 0);
    // Both points have to be visible first, otherwise the zero after the tap would prove nothing.
    ASSERT_GT(InkAround(view, model, 1000, 2000), 0);
    ASSERT_GT(InkAround(view, model, 1040, 2000), 0);

    RecTree* noCode = Record(LayerPointCode, CLoadStr(CBackGndMgrDlg::TextNoCode));
    ASSERT_NE(noCode, nullptr);
    Tap(noCode, true);
    ASSERT_EQ(noCode->visible, 0);
    // Zero means that the label went with the marker, as both lie within the counted window.
    EXPECT_EQ(InkAround(view, model, 1040, 2000), 0) << "the uncoded point and its label are hidden";
    EXPECT_GT(InkAround(view, model, 1000, 2000), 0) << "the coded one is not";
    Tap(noCode, true);
    EXPECT_GT(InkAround(view, model, 1040, 2000), 0);
}

} // namespace

namespace {

// The picture of a marker: which pixels around it are not background.
QImage MarkAround(const QImage& img, const QPointF& at)
{
    // Cuts 17 by 17 pixels with the point in the middle, 8 on either side. Reduced to one bit per
    // pixel, two cuts compare by their light and dark pattern rather than by exact colours.
    return img.copy(int(at.x()) - 8, int(at.y()) - 8, 17, 17).convertToFormat(QImage::Format_Mono);
}

TEST_F(LayerManager, BackgroundPointsAreMarkedWithTheirSymbolsAndCanBePicked)
{
    Shown();
    NDCView* view = app->GetHoopsView();
    NDCModel* model = app->GetNdcModel();
    ASSERT_NE(view, nullptr);
    AutomapObjectQV* tree = doc->GetAutomapCollection()->GetOrAddEntry("TREE");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->ApplySymbol(10), 1); // a square
    // Coordinates stand northing first, so "2000 1000 1" is easting 1000, northing 2000. T1
    // carries the code in lower case and must still get TREE's symbol, U1 has no code, and NOXY
    // has no coordinates.
    data.write("survey.xml", "<?xml version=\"1.0\"?>\n<LandXML version=\"1.1\">" + Metres +
                                 "<CgPoints name=\"Survey\"><CgPoint name=\"T1\" code=\"tree\">2000 1000 1</CgPoint>"
                                 "<CgPoint name=\"U1\">2000 1040 1</CgPoint><CgPoint name=\"NOXY\" code=\"TREE\"/>"
                                 "</CgPoints></LandXML>\n");
    QueueMessage();
    Manager()->LoadLandXMLLayer(data.file("survey.xml"), QString(), 0, 1);
    ASSERT_NE(Record(LayerLandXmlDoc, "survey.xml"), nullptr);
    // One of the file's three points has no position, so the message is filled with 1, 3 and the
    // file's name.
    EXPECT_EQ(told, QStringList({CLoadStr(CBackGndMgrDlg::TextPointsUnplaced).arg(1).arg(3).arg("survey.xml")}));

    CgPointsQV* group = Documents()->GetPointGroupAt(0);
    ASSERT_NE(group, nullptr);
    auto* t1 = dynamic_cast<CgPoint*>(group->GetNameMap().map().value("T1"));
    auto* u1 = dynamic_cast<CgPoint*>(group->GetNameMap().map().value("U1"));
    // A name missing from the group gives a null pointer, which the cast passes on, so this one
    // check covers both steps.
    ASSERT_TRUE(t1 && u1);
    view->FitTwoPoints(Pnt("", 990, 1990, 0), Pnt("", 1050, 2010, 0), 0);
    // the marks alone, without the names beside them
    app->LabelID = app->LabelDesc = app->LabelElev = 0;
    // The label switches have just changed, and the view has to be updated before the picture is
    // taken.
    view->SafeUpdate(0);
    const QImage img = view->RenderImage();
    auto pixel = [&](double e, double n) {
        hk::DPt px;
        EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {model->RelativeX(e), model->RelativeY(n), 0},
                                           "local pixels", &px));
        return QPointF(px.x, px.y);
    };
    const QImage coded = MarkAround(img, pixel(1000, 2000)), plain = MarkAround(img, pixel(1040, 2000));
    // A spot between the two points gives the pattern of bare background to compare with.
    const QImage empty = MarkAround(img, pixel(1020, 2005));
    EXPECT_NE(coded, empty) << "the coded point is marked";
    EXPECT_NE(plain, empty) << "the uncoded point is marked";
    EXPECT_NE(coded, plain) << "each by its own symbol";
    // A pick of the marker finds the point through its group.
    EXPECT_EQ(view->FindPickedObject(hk::Key(t1->getSegmentKey())), t1);
    EXPECT_EQ(view->FindPickedObject(hk::Key(u1->getSegmentKey())), u1);
    // The collections the map cannot draw yet say so.
    RecTree* doc = Record(LayerLandXmlDoc, "survey.xml");
    QStringList shown;
    for (HTREEITEM i = Manager()->GetTree().GetChildItem(doc->item); i; i = Manager()->GetTree().GetNextSiblingItem(i))
        shown << Manager()->GetTree().GetItemText(i);
    EXPECT_EQ(shown, QStringList({"Points", "Chains", "Alignments", "Parcels"}));
}

// A background document's alignment, parcel and surface chain are drawn
// where they lie, and hiding a collection takes its drawing away.
TEST_F(LayerManager, BackgroundDesignObjectsAreDrawnAndHideWithTheirCollection)
{
    Shown();
    NDCView* view = app->GetHoopsView();
    NDCModel* model = app->GetNdcModel();
    ASSERT_NE(view, nullptr);
    // Northing first: the alignment runs along N 5100, the parcel's edge
    // along N 5000 and the chain between two points along N 5050.
    data.write("roads.xml",
               "<?xml version=\"1.0\"?>\n<LandXML version=\"1.1\">" + Metres
                   + "<CgPoints name=\"Design\"><CgPoint name=\"C1\">5050 1000 1</CgPoint>"
                     "<CgPoint name=\"C2\">5050 1100 1</CgPoint></CgPoints>"
                     "<Alignments name=\"Roads\"><Alignment name=\"Main\" length=\"100\" staStart=\"0\"><CoordGeom>"
                     "<Line><Start>5100 1000</Start><End>5100 1100</End></Line></CoordGeom></Alignment></Alignments>"
                     "<Parcels><Parcel name=\"Lot 1\"><CoordGeom><Line><Start>5000 1000</Start><End>5000 1100</End>"
                     "</Line></CoordGeom></Parcel></Parcels>"
                     "<Surfaces><Surface name=\"Figures\"><SourceData><Chain name=\"F1\">C1 C2</Chain></SourceData>"
                     "</Surface></Surfaces></LandXML>\n");
    Manager()->LoadLandXMLLayer(data.file("roads.xml"), QString(), 0, 0);
    RecTree* file = Record(LayerLandXmlDoc, "roads.xml");
    ASSERT_NE(file, nullptr);
    QStringList shown;
    QList<RecTree*> collections;
    for (HTREEITEM i = Manager()->GetTree().GetChildItem(file->item); i; i = Manager()->GetTree().GetNextSiblingItem(i))
        shown << Manager()->GetTree().GetItemText(i);
    // Collections are gathered over the whole tree, so those of this file are picked out by the
    // key they share with its record.
    for (RecTree* r : OfKind(LayerCollection))
        if (r->key == file->key)
            collections << r;
    EXPECT_EQ(shown, QStringList({"Points", "Chains", "Alignments", "Parcels"})) << "nothing says it is not drawn";
    // The table below takes 1, 2 and 3 as indexes into this list, for Chains, Alignments and
    // Parcels.
    ASSERT_EQ(collections.size(), 4);

    view->FitTwoPoints(Pnt("", 990, 4990, 0), Pnt("", 1110, 5110, 0), 0);
    app->LabelID = app->LabelDesc = app->LabelElev = 0;
    // Updates the view on each call, since a tap changes what is shown, and maps the position anew
    // before cutting the picture.
    auto around = [&](double e, double n) {
        view->SafeUpdate(0);
        hk::DPt px;
        EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {model->RelativeX(e), model->RelativeY(n), 0},
                                           "local pixels", &px));
        return MarkAround(view->RenderImage(), QPointF(px.x, px.y));
    };
    // Northing 5025 lies halfway between the parcel's edge and the chain. Easting 1050 is the
    // middle of the lines, which run from 1000 to 1100, so the markers of C1 and C2 at the ends
    // stay out of the cut.
    const QImage empty = around(1050, 5025);
    struct Case
    {
        const char* what;
        int collection;
        double n;
    } cases[] = {{"chain", 1, 5050}, {"alignment", 2, 5100}, {"parcel", 3, 5000}};
    // Hidden has to equal the empty cut exactly. The second tap shows the collection again, so the
    // next row starts with everything drawn.
    for (const Case& c : cases) {
        EXPECT_NE(around(1050, c.n), empty) << c.what << " drawn";
        Tap(collections[c.collection], true);
        EXPECT_EQ(around(1050, c.n), empty) << c.what << " hidden with its collection";
        Tap(collections[c.collection], true);
        EXPECT_NE(around(1050, c.n), empty) << c.what << " shown again";
    }
}

} // namespace

namespace {

TEST_F(LayerManager, ResetTakesInEveryShownLayer)
{
    Shown();
    NDCView* view = app->GetHoopsView();
    NDCModel* model = app->GetNdcModel();
    ASSERT_NE(view, nullptr);
    // The drawing, the LandXML points and the job's point lie far apart, so a fit that leaves one
    // of them out fails on its row.
    WriteFile(Job("plan.dxf"), Drawing({{"Walls", 1, 1000, 2000, 1100, 2050}}));
    Manager()->LoadDxfLayers(Job("plan.dxf"), 0, QString());
    // its points lie about 1000 5000; marked, they count in the extents
    data.write("design.xml", LandXmlFile(Metres));
    Manager()->LoadLandXMLLayer(data.file("design.xml"), QString(), 0, 1);
    // a point measured after the layers were last shown or hidden
    Pnt far("FAR", 3000, 4000, 0);
    // The point comes after the layers were loaded, so an extent remembered from then would miss
    // it.
    ASSERT_EQ(doc->GetPoints()->AddPoint(&far, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);

    view->SetViewDirection(2); // what Reset does
    const QSize size = hk::ShowWindowSize(view->GetViewKey());
    // Tells whether a job position maps into the window, its edges included. Whether something is
    // drawn there is not looked at.
    auto onScreen = [&](double e, double n) {
        hk::DPt px;
        EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {model->RelativeX(e), model->RelativeY(n), 0},
                                           "local pixels", &px));
        return px.x >= 0 && px.y >= 0 && px.x <= size.width() && px.y <= size.height();
    };
    // The positions reach from 1000 to 3000 in easting and from 2000 to 5050 in northing, so one
    // view has to hold them together.
    struct Case
    {
        const char* what;
        double e, n;
    } cases[] = {{"drawing", 1000, 2000}, {"drawing's far corner", 1100, 2050}, {"job point", 3000, 4000},
                 {"LandXML point", 1080, 5050}};
    for (const Case& c : cases)
        EXPECT_TRUE(onScreen(c.e, c.n)) << c.what;
    // The job's points hidden: the drawing fills the view again.
    ASSERT_EQ(OfKind(LayerDatabase).size(), 1);
    ASSERT_NE(Record(LayerLandXmlDoc, "design.xml"), nullptr);
    // With the database group and the document hidden, the drawing is the one layer left to fit
    // to.
    Tap(OfKind(LayerDatabase)[0], true);
    Tap(Record(LayerLandXmlDoc, "design.xml"), true);
    view->SetViewDirection(2);
    EXPECT_TRUE(onScreen(1000, 2000));
    // The far point has to fall outside. Had the hidden layers still counted, it would be on
    // screen as in the first part.
    EXPECT_FALSE(onScreen(3000, 4000));
}

} // namespace
