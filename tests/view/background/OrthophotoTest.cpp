// Orthophoto layers: the world file, where the picture's corners lie (as
// gdal reports them), its pixels in the rendered map, the bad inputs that
// leave nothing behind, and the manager's add, restore, hide and remove.

#include "view/background/OrthophotoFixture.h"

#include "app/MainFrame.h"
#include "view/NDCView.h"
#include "view/background/ImageLayer.h"

#include <cmath>
#include <limits>

using namespace bgtest;

namespace {

// ---------------------------------------------------------------- world files

struct WorldCase
{
    const char* name;
    QByteArray text;
    int error;
};

class WorldFiles : public ::testing::TestWithParam<WorldCase>
{
};

// A world file's lines run a, d, b, e, c, f: pixel width, two rotation terms, pixel height, then
// the centre of the upper-left pixel. So the fourth line, -0.5, is checked as e and the sixth,
// 2000, as f.
TEST_P(WorldFiles, AreReadOrRefusedWithTheirText)
{
    const WorldCase& c = GetParam();
    qvtest::TempFolder dir;
    dir.write("a.jgw", c.text);
    WorldFile w;
    EXPECT_EQ(orthophoto::ReadWorldFile(dir.file("a.jgw"), &w), c.error);
    if (c.error == 0) {
        EXPECT_DOUBLE_EQ(w.a, 0.5);
        EXPECT_DOUBLE_EQ(w.d, 0.0);
        EXPECT_DOUBLE_EQ(w.e, -0.5);
        EXPECT_DOUBLE_EQ(w.f, 2000.0);
    }
}

// The two good cases show that blanks and carriage returns do not matter. nan and inf have to be
// refused although common number parsers accept these words, and a zero first line because it
// gives the pixels no width.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldFiles,
    ::testing::Values(WorldCase{"six", "0.5\n0\n0\n-0.5\n1000\n2000\n", 0},
                      WorldCase{"crlf and blanks", "  0.5\r\n0.0\r\n0\r\n-0.5\r\n1000.0\r\n2000\r\n", 0},
                      WorldCase{"five", "0.5\n0\n0\n-0.5\n1000\n", orthophoto::TextBadWorldFile},
                      WorldCase{"not a number", "0.5\n0\nx\n-0.5\n1000\n2000\n", orthophoto::TextBadWorldFile},
                      WorldCase{"nan", "0.5\n0\n0\nnan\n1000\n2000\n", orthophoto::TextBadWorldFile},
                      WorldCase{"infinite", "0.5\n0\n0\n-0.5\ninf\n2000\n", orthophoto::TextBadWorldFile},
                      WorldCase{"zero pixel", "0\n0\n0\n-0.5\n1000\n2000\n", orthophoto::TextBadWorldFile},
                      WorldCase{"empty", "", orthophoto::TextBadWorldFile}),
    [](const auto& info) {
        // gtest takes only letters, digits and underscores here, so "crlf and blanks" becomes
        // crlf_and_blanks. The names must still differ after that. The cast keeps isalnum defined
        // where plain char is signed.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(WorldFile, MissingFileAndItsNameBesideTheImage)
{
    WorldFile w;
    EXPECT_EQ(orthophoto::ReadWorldFile("/nonexistent/plan.jgw", &w), orthophoto::TextNoWorldFile);
    // The new extension is the first and last letters of the one passed in, then w: jpg gives jgw,
    // tif gives tfw. It is in lower case even beside a .JPG.
    EXPECT_EQ(orthophoto::WorldFilePath("/d/plan.JPG", "jpg"), "/d/plan.jgw");
    EXPECT_EQ(orthophoto::WorldFilePath("/d/plan.tif", "tif"), "/d/plan.tfw");
    EXPECT_EQ(orthophoto::WorldFilePath("/d/plan.PNG", "png"), "/d/plan.pgw");
    // Any other extension names no world file that normally exists.
    EXPECT_EQ(orthophoto::WorldFilePath("/d/plan.bmp", "bmp"), "/d/plan.");
}

TEST(WorldFile, CornersLieOnPixelEdgesHalfAPixelOutFromTheCentres)
{
    const WorldFile w{0.5, 0, 0, -0.5, 1000, 2000};
    // c and f place the centre of the upper-left pixel, so the edge at column n lies n - 0.5
    // pixels from it. Column 0 gives 1000 - 0.5 * 0.5 = 999.75, column 1000 gives 1000 + 999.5 *
    // 0.5 = 1499.75. Rows work alike with the negative e: row 500 gives 2000 - 499.5 * 0.5 =
    // 1750.25.
    const WorldPoint ul = orthophoto::CornerAt(w, 0, 0), lr = orthophoto::CornerAt(w, 1000, 500);
    EXPECT_DOUBLE_EQ(ul.x, 999.75);
    EXPECT_DOUBLE_EQ(ul.y, 2000.25);
    EXPECT_DOUBLE_EQ(lr.x, 1499.75);
    EXPECT_DOUBLE_EQ(lr.y, 1750.25);
    // Rotation terms move each corner along both axes.
    const WorldFile r{0.4, 0.1, 0.1, -0.4, 5000, 3000};
    const WorldPoint c = orthophoto::CornerAt(r, 10, 20);
    EXPECT_DOUBLE_EQ(c.x, 5000 + 9.5 * 0.4 + 19.5 * 0.1);
    EXPECT_DOUBLE_EQ(c.y, 3000 + 9.5 * 0.1 - 19.5 * 0.4);
}

// ---------------------------------------------------------------- in the program

class Orthophotos : public BackgroundApp
{
protected:
    NDCModel* Model() { return app->GetNdcModel(); }
    // A picture of the four colours with its world file beside it.
    QString Picture(const QString& name, int w, int h, std::initializer_list<double> world, const char* format)
    {
        // The extension is taken as the last three letters of name, so name needs a three-letter
        // one. world holds the six numbers in file order: a, d, b, e, c, f.
        const QString path = data.file(name);
        EXPECT_TRUE(FourColours(w, h).save(path, format)) << name.toStdString();
        const QString ext = name.right(3).toLower();
        data.write(orthophoto::WorldFilePath(name, ext), WorldText(world));
        return path;
    }
    // gdal's copy of a picture of ours, placed by our world file, with the
    // world file gdal writes beside it.
    QString GdalCopy(const QString& source, const QString& name, const QString& ext, QString* error)
    {
        // The path is returned even when gdal failed, so a caller has to look at error before
        // using the file.
        const QString out = data.file(name);
        QStringList args = ext == "jpg"   ? QStringList{"-of", "JPEG", "-co", "WORLDFILE=YES", "-co", "QUALITY=95"}
                           : ext == "png" ? QStringList{"-of", "PNG", "-co", "WORLDFILE=YES"}
                                          : QStringList{"-of", "GTiff", "-co", "TFW=YES"};
        *error = RunTool("gdal_translate", args << "-q" << source << out);
        // A GeoTIFF copy already gets a .tfw, the name our reader looks for; the other two need
        // theirs renamed to .jgw or .pgw.
        if (error->isEmpty() && ext != "tif") {
            // gdal names the world file of these .wld.
            const QString wld = out.left(out.size() - 3) + "wld";
            const QString ours = orthophoto::WorldFilePath(out, ext);
            // QFile::rename does not replace an existing file, so one already under the target
            // name has to go first.
            QFile::remove(ours);
            if (!QFile::rename(wld, ours))
                *error = "gdal wrote no world file " + wld;
        }
        return out;
    }
    // Null both for no image and for several, so a single null check also proves the count.
    RecTree* OnlyImage()
    {
        const QList<RecTree*> images = OfKind(LayerImage);
        return images.size() == 1 ? images[0] : nullptr;
    }
};

struct Placed
{
    const char* name;
    const char* ext;
    // An initializer_list does not own its numbers. They last as long as the Placed built from the
    // braces, not as long as a copy of it, so the cases are written out in place in the test's
    // scope.
    std::initializer_list<double> world;
};

// gdal makes a copy with a world file of its own and then tells where that copy's corners lie. For
// the rotated tif, 40 by 20 pixels, the upper-left corner is at 5000.25 - 0.2 - 0.05 = 5000 and
// 3000.5 - 0.05 + 0.2 = 3000.65, the lower-right one at 5000.25 + 15.8 + 1.95 = 5018 and 3000.5 +
// 3.95 - 7.8 = 2996.65.
TEST_F(Orthophotos, CornersAndExtentsAreWhereGdalPutsThem)
{
    if (!HaveTool("gdal_translate") || !HaveTool("gdalinfo"))
        GTEST_SKIP() << "gdal_translate and gdalinfo (Debian package gdal-bin) are not installed";
    const Placed cases[] = {
        {"north-up tif", "tif", {0.5, 0, 0, -0.5, 1000, 2000}},
        {"rotated tif", "tif", {0.4, 0.1, 0.1, -0.4, 5000.25, 3000.5}},
        {"north-up jpg", "jpg", {0.25, 0, 0, -0.25, 1010, 1995}},
        {"rotated jpg", "jpg", {0.3, -0.05, -0.05, -0.3, 4990, 3010}},
        {"north-up png", "png", {0.2, 0, 0, -0.2, 1020, 1990}},
        {"rotated png", "png", {0.35, 0.02, 0.02, -0.35, 4980.5, 3020}},
    };
    Shown();
    int n = 0;
    for (const Placed& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = Picture(QString("src%1.tif").arg(n), 40, 20, c.world, "TIFF");
        QString error;
        const QString file = GdalCopy(source, QString("gdal%1.%2").arg(n).arg(c.ext), c.ext, &error);
        // The number keeps the file names different. FindRecord below looks up by file name while
        // the layers of earlier cases are still loaded.
        ++n;
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        Corners g;
        ASSERT_TRUE(GdalCorners(file, &g, &error)) << error.toStdString();
        // Each case restored as a saved layer, so the one-image rule of
        // the user's add does not stop the next.
        Manager()->AddImageLayer(file, c.ext, "1,100");
        RecTree* r = Manager()->FindRecord(LayerImage, QFileInfo(file).fileName());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->imageWidth, 40);
        EXPECT_EQ(r->imageHeight, 20);
        EXPECT_NEAR(r->upperLeft.GetX(), g.ul[0], 1e-6);
        EXPECT_NEAR(r->upperLeft.GetY(), g.ul[1], 1e-6);
        EXPECT_NEAR(r->lowerRight.GetX(), g.lr[0], 1e-6);
        EXPECT_NEAR(r->lowerRight.GetY(), g.lr[1], 1e-6);
        const std::vector<hk::DPt> shell = ShellCorners(Model(), r->shellName);
        ASSERT_EQ(shell.size(), 4u);
        // The shell starts at the picture's lower-left corner and goes round counter-clockwise.
        // Its points may be off by 2e-3, where the record's corners must agree to 1e-6.
        const double* want[4] = {g.ll, g.lr, g.ur, g.ul};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(shell[size_t(i)].x, want[i][0], 2e-3) << i;
            EXPECT_NEAR(shell[size_t(i)].y, want[i][1], 2e-3) << i;
        }
    }
}

TEST_F(Orthophotos, EachColourIsDrawnWhereItsQuadrantLies)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), app->GetMainFrame(), 640, 480));
    Shown();
    // The braces fill the fields in file order: a = 0.5, d = 0.1, b = 0.1, e = -0.5, c = 2000, f =
    // 1000. The picture spans 80 * 0.5 + 60 * 0.1 = 46 units from west to east, so the second one,
    // moved 100 east, does not overlap it.
    const WorldFile w{0.5, 0.1, 0.1, -0.5, 2000, 1000};
    const int W = 80, H = 60;
    // Two pictures restored: each keeps its own texture.
    const QString first = Picture("first.tif", W, H, {w.a, w.d, w.b, w.e, w.c, w.f}, "TIFF");
    const QString second = Picture("second.jpg", W, H, {w.a, w.d, w.b, w.e, w.c + 100, w.f}, "JPEG");
    Manager()->RestoreLayer(first, "1,100");
    Manager()->RestoreLayer(second, "1,100");
    ASSERT_EQ(OfKind(LayerImage).size(), 2);
    for (RecTree* r : OfKind(LayerImage))
        EXPECT_TRUE(hk::TextureDefined(r->textureName)) << r->textureName.toStdString();
    Manager()->HideModeless();
    NDCView* view = app->GetHoopsView();
    ASSERT_NE(view, nullptr);
    // The camera is fitted before the shot and left alone afterwards; the pixel positions computed
    // below fit the shot only while both use the same view.
    view->FitToScene();
    view->SafeUpdate(0);
    hk::UpdateDisplay();
    const QImage shot = hk::RenderImage(view->GetViewKey());
    ASSERT_FALSE(shot.isNull());
    shot.save(ScreenshotPath("orthophoto-quadrants"));
    for (double shift : {0.0, 100.0}) {
        for (int q = 0; q < 4; ++q) {
            // q counts left to right, then top to bottom, and the sample is the middle of its
            // quadrant. For q = 0 that is column 20, row 15, at x = 2000 + 9.75 + 1.45 = 2011.2
            // and y = 1000 + 1.95 - 7.25 = 994.7.
            const double column = (q % 2 ? 0.75 : 0.25) * W, row = (q / 2 ? 0.75 : 0.25) * H;
            const WorldPoint at = orthophoto::CornerAt({w.a, w.d, w.b, w.e, w.c + shift, w.f}, column, row);
            hk::DPt px;
            ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world",
                                               {at.x - Model()->OriginX(), at.y - Model()->OriginY(), 0},
                                               "local pixels", &px));
            const QColor got = shot.pixelColor(int(px.x), int(px.y));
            const QColor& want = Quadrants[q];
            // The differences of the three channels are added up; 60 in all leaves room for the
            // loss in the JPEG picture.
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                          + std::abs(got.blue() - want.blue()),
                      60)
                << "shift " << shift << " quadrant " << q << " at " << px.x << "," << px.y << " got "
                << got.name().toStdString();
        }
    }
}

struct BadInput
{
    const char* name;
    int text;
};

// Each input is bad in one way only: the broken and the huge picture have good world files, and
// the two with a missing or short world file are valid JPEGs. That ties each message to its own
// check.
TEST_F(Orthophotos, BadInputIsToldAndLeavesNoRecordNoSegment)
{
    Shown();
    // No world file.
    const QString lonely = data.file("lonely.jpg");
    ASSERT_TRUE(FourColours(8, 8).save(lonely, "JPEG"));
    // A world file of five numbers.
    const QString five = data.file("five.jpg");
    ASSERT_TRUE(FourColours(8, 8).save(five, "JPEG"));
    data.write("five.jgw", "0.5\n0\n0\n-0.5\n1000\n");
    // No picture in the file.
    data.write("broken.jpg", "this is no picture");
    data.write("broken.jgw", WorldText({0.5, 0, 0, -0.5, 1000, 2000}));
    // A JPEG whose header claims 65000 x 65000 pixels: far more than free memory.
    QByteArray huge;
    {
        QBuffer b(&huge);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(FourColours(16, 16).save(&b, "JPEG"));
    }
    // FF C0 starts the baseline frame header. After the marker come two bytes of length and one of
    // precision, then the height at offset 5 and the width at offset 7, high byte first.
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int i : {5, 7}) {
        // 0xFD * 256 + 0xE8 = 64768 + 232 = 65000. At three bytes a pixel the picture would take
        // 12,675,000,000 bytes.
        huge[sof + i] = char(0xFD);
        huge[sof + i + 1] = char(0xE8);
    }
    data.write("huge.jpg", huge);
    data.write("huge.jgw", WorldText({0.5, 0, 0, -0.5, 1000, 2000}));
    const struct
    {
        QString file;
        int text;
    } cases[] = {
        {lonely, orthophoto::TextNoWorldFile},
        {five, orthophoto::TextBadWorldFile},
        {data.file("broken.jpg"), orthophoto::TextNotAnImage},
        {data.file("huge.jpg"), orthophoto::TextNoMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Emptied for each case, so that the comparison below sees the message of this add alone.
        told.clear();
        QueueMessage();
        Manager()->AddImageLayer(c.file, "jpg", QString());
        EXPECT_EQ(told, QStringList{CLoadStr(c.text)});
        EXPECT_TRUE(OfKind(LayerImage).isEmpty());
        EXPECT_FALSE(SegmentHasShells(Model()));
    }
}

TEST_F(Orthophotos, OneImageForTheUserConfigurationsOnRestoreAndRemoval)
{
    Shown();
    const QString a = Picture("a.jpg", 16, 8, {1, 0, 0, -1, 100, 200}, "JPEG");
    const QString b = Picture("b.tif", 16, 8, {1, 0, 0, -1, 300, 200}, "TIFF");
    Manager()->AddImageLayer(a, "jpg", QString());
    RecTree* r = OnlyImage();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "a.jpg");
    EXPECT_EQ(r->visible, 1);
    EXPECT_EQ(r->imageValue, 100);
    EXPECT_EQ(r->imageData.size(), 16 * 8 * 3);
    // Upper-left pixel red, top row first.
    EXPECT_NEAR(uchar(r->imageData[0]), Quadrants[0].red(), 30);
    EXPECT_NEAR(uchar(r->imageData[2]), Quadrants[0].blue(), 30);
    // The record sits under the images group, which is a root of its own.
    RecTree* group = OfKind(LayerImages).value(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Manager()->GetTree().GetParentItem(r->item), group->item);
    EXPECT_EQ(Manager()->GetTree().GetItemText(group->item), CLoadStr(CBackGndMgrDlg::TextImages));

    // The user's second add is refused.
    QueueMessage();
    Manager()->AddImageLayer(b, "tif", QString());
    EXPECT_EQ(told, QStringList{CLoadStr(orthophoto::TextTwoImages)});
    EXPECT_EQ(OfKind(LayerImage).size(), 1);

    // The saved form, and its restore: "0,40" hidden with 40; "1" keeps 100.
    int n = 0;
    // Looks for the index of a among the saved layers; an empty path marks the end of the list and
    // stops the walk.
    while (!Manager()->GetLayerFile(n).isEmpty() && Manager()->GetLayerFile(n) != a)
        ++n;
    EXPECT_EQ(Manager()->GetLayerConf(n), "1,100");
    Manager()->AddImageLayer(b, "tif", "0,40");
    // A saved configuration gets past the one-image rule although a is still loaded. Its first
    // number is the visibility, the second the image value.
    RecTree* hidden = Record(LayerImage, "b.tif");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->visible, 0);
    EXPECT_EQ(hidden->imageValue, 40);
    const QString modelPath = hk::ShowSegment(Model()->GetModelKey());
    EXPECT_FALSE(hk::ShowNetAttributes(hk::KeyOfSegment(modelPath + "/orthophoto/" + hidden->shellName)).visible
                 & hk::VisFaces);
    EXPECT_TRUE(hk::ShowNetAttributes(hk::KeyOfSegment(modelPath + "/orthophoto/" + r->shellName)).visible
                & hk::VisFaces);
    // A tap on its icon shows it.
    Tap(hidden, true);
    EXPECT_EQ(hidden->visible, 1);
    EXPECT_TRUE(hk::ShowNetAttributes(hk::KeyOfSegment(modelPath + "/orthophoto/" + hidden->shellName)).visible
                & hk::VisFaces);
    EXPECT_NE(hidden->textureName, r->textureName);

    // Removal takes texture and shell; the other image stays drawn.
    const QString texture = r->textureName, shell = r->shellName;
    // OnRemove acts on the tree's selection. The record must be taken as gone after it, which is
    // why the texture and shell names were copied first and nothing below reads r.
    Manager()->GetTree().SelectItem(r->item);
    Manager()->OnRemove();
    EXPECT_EQ(Record(LayerImage, "a.jpg"), nullptr);
    EXPECT_FALSE(hk::TextureDefined(texture));
    EXPECT_FALSE(hk::SegmentExists(modelPath + "/orthophoto/" + shell));
    EXPECT_TRUE(hk::TextureDefined(hidden->textureName));
    Manager()->AddImageLayer(b, "tif", "1");
    // Both are b.tif, since one file may be restored twice. They share a name, so the new record
    // is fetched as the last of its kind and not by name.
    EXPECT_EQ(OfKind(LayerImage).size(), 2) << "a saved layer is restored whatever else is loaded";
    EXPECT_EQ(OfKind(LayerImage).last()->imageValue, 100);
}

TEST_F(Orthophotos, ChosenThroughTheAddCommand)
{
    Shown();
    const QString a = Picture("field.jpg", 16, 8, {1, 0, 0, -1, 100, 200}, "JPEG");
    // The answer is queued before AddFile, which opens the chooser and returns 1 once the layer is
    // in.
    qvtest::QueueChooseFile(a);
    EXPECT_EQ(Manager()->AddFile(3, 1), 1);
    RecTree* r = OnlyImage();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->key, a);
}

// A PNG with its .pgw world file comes in through the manager's own Add as
// the other pictures do.
TEST_F(Orthophotos, APngWithItsWorldFileIsAddedThroughTheAddCommand)
{
    Shown();
    const QString a = Picture("ortho.png", 16, 8, {0.5, 0, 0, -0.5, 300, 400}, "PNG");
    ASSERT_TRUE(QFile::exists(data.file("ortho.pgw")));
    qvtest::QueueChooseFile(a);
    EXPECT_EQ(Manager()->AddFile(0, 3), 1);
    RecTree* r = OnlyImage();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->key, a);
    EXPECT_EQ(r->imageWidth, 16);
    EXPECT_NEAR(r->upperLeft.GetX(), 300 - 0.25, 1e-9);
    // The lower edge of the last row: half a pixel past its centre.
    EXPECT_NEAR(r->lowerRight.GetY(), 400 - (8 - 0.5) * 0.5, 1e-9);
}

// What each way into the chooser lists of a folder holding every kind, and
// what its title says: the menu's imports name themselves, the manager's
// Add is the background layer's.
TEST_F(Orthophotos, TheChooserListsItsKindsUnderItsOwnTitle)
{
    Shown();
    // Each file holds a single letter, so what gets listed depends on the name and not on the
    // contents.
    for (const char* name : {"plan.dxf", "site.xml", "photo.jpg", "scan.tif", "ortho.png", "ortho.pgw", "notes.txt"})
        data.write(name, "x");
    struct Case
    {
        const char* what;
        // type decides the kinds offered and the title. The first two cases differ only in entry
        // and list the same files, so entry does not narrow the list.
        int type, entry;
        const char* title;
        QStringList listed;
    };
    const Case cases[] = {
        {"the manager's Add", 0, 1, "Add Background Layer",
         {"ortho.png", "photo.jpg", "plan.dxf", "scan.tif", "site.xml"}},
        {"Add with a picture chosen", 0, 3, "Add Background Layer",
         {"ortho.png", "photo.jpg", "plan.dxf", "scan.tif", "site.xml"}},
        {"Import Drawing", 1, 1, "Import Drawing", {"plan.dxf"}},
        {"Import LandXML", 2, 1, "Import LandXML", {"site.xml"}},
        {"pictures", 3, 1, "Add Background Layer", {"ortho.png", "photo.jpg", "scan.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList listed;
        qvtest::ChooserRun seen;
        // listed and seen are filled while AddFile has the chooser open, so this is queued ahead
        // of the call. Nothing is chosen, hence the 0 it returns.
        qvtest::QueueListFolder(QFileInfo(data.file("plan.dxf")).path(), &listed, &seen);
        EXPECT_EQ(Manager()->AddFile(c.type, c.entry), 0);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, c.title);
        // Sorted because the chooser's own order is not under test. The world file and the text
        // file are expected in no case.
        listed.sort();
        EXPECT_EQ(listed, c.listed);
    }
}

} // namespace
