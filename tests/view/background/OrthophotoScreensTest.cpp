// What the user sees of an orthophoto: the picture under a drawing's lines
// and the job's points, the manager listing it, and the two property
// dialogs; at 640 x 480, and once on a private X server.

#include "view/background/OrthophotoFixture.h"

#include "app/AppFixture.h"
#include "app/MainFrame.h"
#include "design/AutomapCollectionQV.h"
#include "job/points/CSvPnts.h"
#include "tools/Pnt.h"
#include "view/NDCView.h"
#include "view/background/BackGndPropDlg.h"

#include <QLabel>
#include <QLineEdit>

using namespace bgtest;

namespace {

// A field, two roads and a roof: something to tell apart under the lines.
QImage Aerial(int w, int h)
{
    // Sizes are fractions of the picture. At 240 x 140 the roof covers columns 24 to 71 and rows
    // 70 to 104, which the pixel checks further down rely on.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(120, 150, 80));
    p.fillRect(0, h * 3 / 10, w, h / 10, QColor(90, 90, 95));
    p.fillRect(w * 6 / 10, 0, w / 14, h, QColor(90, 90, 95));
    p.fillRect(w / 10, h / 2, w / 5, h / 4, QColor(170, 60, 50));
    return image;
}

QImage Shoot(CDialog* d, const QString& name)
{
    // The first grab is thrown away: it makes the widget lay itself out and paint, the events this
    // raises are then handled, and the second grab shows the settled state.
    d->GetWidget()->grab();
    QCoreApplication::processEvents();
    const QImage img = d->GetWidget()->grab().toImage();
    img.save(ScreenshotPath(name));
    return img;
}

// No label or field is cut or lies over another, and each lies inside.
void ExpectTidy(CDialog* d)
{
    QWidget* w = d->GetWidget();
    std::vector<QRect> seen;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->isHidden() || (!qobject_cast<QLabel*>(c) && !qobject_cast<QLineEdit*>(c)))
            continue;
        EXPECT_TRUE(QRect(QPoint(0, 0), w->size()).contains(c->geometry()));
        for (const QRect& r : seen)
            EXPECT_FALSE(r.intersects(c->geometry()));
        seen.push_back(c->geometry());
        // Text width is checked for labels alone; a line edit scrolls text longer than itself.
        if (auto* l = qobject_cast<QLabel*>(c)) {
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
        }
    }
    // Keeps a dialog in which no label or field was found from passing with nothing checked.
    EXPECT_GE(seen.size(), 2u);
}

class OrthophotoScreens : public BackgroundApp
{
};

TEST_F(OrthophotoScreens, PictureUnderLinesAndPointsAndItsDialogs)
{
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    WriteFile(Job("plan.dxf"), SitePlan());
    const QString picture = data.file("aerial.tif");
    ASSERT_TRUE(Aerial(240, 140).save(picture, "TIFF"));
    // Half a unit a pixel with the first pixel's centre at -9.75, 59.75 puts the picture's edges
    // at x -10 to 110 and y -10 to 60, so the three points below lie well inside it.
    data.write("aerial.tfw", WorldText({0.5, 0, 0, -0.5, -9.75, 59.75}));
    ASSERT_NE(doc->GetAutomapCollection()->GetOrAddEntry("KERB"), nullptr);
    // Two points carry the KERB code, whose entry was made just above, and the third has no code.
    for (Pnt p : {Pnt("201", 20, 20, 0, "KERB"), Pnt("202", 80, 40, 0, "KERB"), Pnt("203", 50, 5, 0)})
        ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);

    CBackGndMgrDlg* dlg = Shown();
    Manager()->LoadDxfLayers(Job("plan.dxf"), 0, QString());
    Manager()->AddImageLayer(picture, "tif", QString());
    RecTree* image = Record(LayerImage, "aerial.tif");
    ASSERT_NE(image, nullptr);
    Manager()->RefreshDatabaseLayers();
    // OnProperties acts on the selected record, so the selection decides which dialog opens. The
    // picture is chosen here and the drawing later, each before its own answer is used.
    dlg->GetTree().SelectItem(image->item);
    qvtest::PumpUntil([] { return false; }, 50);
    dlg->GetWidget()->grab().toImage().save(ScreenshotPath("orthophoto-layers"));

    // Declared outside the answers so the shots outlive the dialogs. A dialog that did not open
    // leaves a null image of width 0, which the width checks below catch.
    QImage dxfShot, imageShot;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        imageShot = Shoot(d, "orthophoto-image-properties");
        ExpectTidy(d);
        return IDCANCEL;
    });
    Manager()->OnProperties();
    dlg->GetTree().SelectItem(Record(LayerDxfFile, "plan.dxf")->item);
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        dxfShot = Shoot(d, "orthophoto-dxf-properties");
        ExpectTidy(d);
        return IDCANCEL;
    });
    Manager()->OnProperties();
    // Both dialogs are expected to take the full width of the 640 pixel screen.
    EXPECT_EQ(dxfShot.width(), 640);
    EXPECT_EQ(imageShot.width(), 640);

    dlg->HideModeless();
    NDCView* view = app->GetHoopsView();
    ASSERT_NE(view, nullptr);
    view->FitToScene();
    view->SafeUpdate(0);
    qvtest::PumpUntil([] { return false; }, 50);
    const QImage map = frame->GetWidget()->grab().toImage();
    map.save(ScreenshotPath("orthophoto-map"));
    if (const QString xvfb = qEnvironmentVariable("QV_ORTHOPHOTO_SCREENSHOT"); !xvfb.isEmpty())
        map.save(xvfb);
    // The picture's roof shows through where no line or point lies.
    const QImage scene = hk::RenderImage(view->GetViewKey());
    hk::DPt px;
    // The scene holds coordinates relative to the model's origin, so it is subtracted first. World
    // 5, 12 is picture column (5 + 10) / 0.5 = 30 and row (60 - 12) / 0.5 = 96, inside the roof.
    ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world",
                                       {5 - app->GetNdcModel()->OriginX(), 12 - app->GetNdcModel()->OriginY(), 0},
                                       "local pixels", &px));
    // An exact match, so it needs the picture to be stored without loss and drawn with its colours
    // unchanged.
    EXPECT_EQ(scene.pixelColor(int(px.x), int(px.y)), QColor(170, 60, 50));
    // The drawing's wall line (from 0,0 to 100,50) is drawn over the picture.
    ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world",
                                       {40 - app->GetNdcModel()->OriginX(), 20 - app->GetNdcModel()->OriginY(), 0},
                                       "local pixels", &px));
    int line = 0;
    // Searches 5 x 5 pixels, since rounding to whole pixels can miss a thin line by one or two. A
    // pixel in none of the picture's three colours counts as drawn over it.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = scene.pixelColor(int(px.x) + dx, int(px.y) + dy);
            if (c != QColor(120, 150, 80) && c != QColor(90, 90, 95) && c != QColor(170, 60, 50))
                ++line;
        }
    EXPECT_GT(line, 0) << "the line is hidden under the picture";
}

// Runs the fixture test above by name on the private server and is skipped when that does not run.
// The name has no prefix or index because that test takes no parameters.
TEST(OrthophotoScreensOnAnXServer, PictureUnderLinesAndPoints)
{
    apptest::XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    apptest::RunThisTestOnXServer(x, "OrthophotoScreens.PictureUnderLinesAndPointsAndItsDialogs",
                                  "QV_ORTHOPHOTO_SCREENSHOT", "orthophoto-map-xvfb.png");
}

} // namespace
