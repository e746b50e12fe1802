// What the user sees: the layer manager with a drawing that has a hidden
// layer, point code layers and a LandXML document, and the map it draws,
// in landscape and portrait; and the same shot on a private X server.

#include "view/background/BackgroundFixture.h"

#include "app/AppFixture.h"
#include "app/MainFrame.h"
#include "design/AutomapCollectionQV.h"
#include "tools/HiDpi.h"
#include "view/NDCView.h"

#include <QAbstractButton>
#include <QFontMetrics>

using namespace bgtest;

namespace {

struct Screen
{
    int width, height;
};

class LayerScreens : public BackgroundApp, public ::testing::WithParamInterface<Screen>
{
protected:
    void SetUp() override
    {
        BackgroundApp::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the code below would go on with an application that may not be set up.
        if (HasFatalFailure())
            return;
        const Screen s = GetParam();
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, s.width, s.height));
    }
    // Gives "background-layers-640x480", for example, so the two screen sizes do not overwrite
    // each other's pictures.
    QString Name(const char* what) const
    {
        return QString("%1-%2x%3").arg(what).arg(GetParam().width).arg(GetParam().height);
    }
    CMainFrame* frame = nullptr;
};

TEST_P(LayerScreens, ManagerAndTheMapItDraws)
{
    WriteFile(Job("plan.dxf"), SitePlan());
    data.write("design.xml", LandXmlFile(Metres));
    // The codes go into the collection before RefreshDatabaseLayers is called, because the test
    // looks up the record of KERB right after it.
    for (const char* code : {"TREE", "ABC", "KERB"})
        doc->GetAutomapCollection()->GetOrAddEntry(code);
    CBackGndMgrDlg* dlg = Shown();
    Manager()->LoadDxfLayers(Job("plan.dxf"), 0, QString());
    Manager()->LoadLandXMLLayer(data.file("design.xml"), QString(), 0, 1);
    Manager()->RefreshDatabaseLayers();
    Tap(Record(LayerPointCode, "KERB"), true);
    dlg->GetTree().SelectItem(Record(LayerDxfLayer, "Hidden")->item);
    // The condition is never true, so events are pumped until the time limit and pending layout
    // and painting can finish before anything is measured.
    qvtest::PumpUntil([] { return false; }, 50);

    // Everything inside the dialog, apart, with its text fitting.
    QWidget* w = dlg->GetWidget();
    // A child's geometry is relative to its parent, so the bounds start at 0, 0 and not at the
    // dialog's place on the screen.
    const QRect inside(QPoint(0, 0), w->size());
    QWidget* tree = dlg->GetTree().GetWidget();
    EXPECT_TRUE(inside.contains(tree->geometry()));
    EXPECT_GT(tree->height(), 100);
    // The list starts with the tree, so each button is held against the tree and the buttons
    // before it: six pairs for the three buttons.
    std::vector<QRect> seen{tree->geometry()};
    for (UINT id : {CBackGndMgrDlg::IdAdd, CBackGndMgrDlg::IdRemove, CBackGndMgrDlg::IdProperties}) {
        auto* b = qobject_cast<QAbstractButton*>(dlg->GetButton(id).GetWidget());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(inside.contains(b->geometry())) << b->text().toStdString();
        for (const QRect& r : seen)
            EXPECT_FALSE(r.intersects(b->geometry())) << b->text().toStdString();
        seen.push_back(b->geometry());
        // Measured in the button's own font, as a style may give it another than the dialog's.
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
    }
    const QImage shot = w->grab().toImage();
    shot.save(ScreenshotPath(Name("background-layers")));
    // The test on the private X server passes this variable's name along; when it is set, the same
    // shot is also saved to the path it holds.
    if (const QString xvfb = qEnvironmentVariable("QV_LAYERS_SCREENSHOT"); !xvfb.isEmpty())
        shot.save(xvfb);

    // The LandXML document opened, its collections in view.
    RecTree* xml = Record(LayerLandXmlDoc, "design.xml");
    // The document's node is opened first, since a collection below a closed node has no row to
    // scroll to.
    dlg->GetTree().Expand(xml->item, TVE_EXPAND);
    dlg->GetTree().SelectItem(xml->item);
    dlg->GetTree().EnsureVisible(Record(LayerCollection, "Parcels")->item);
    qvtest::PumpUntil([] { return false; }, 50);
    w->grab().toImage().save(ScreenshotPath(Name("background-layers-landxml")));

    // The map of the visible layers, fitted to them.
    dlg->HideModeless();
    NDCView* view = app->GetHoopsView();
    ASSERT_NE(view, nullptr);
    // The view is fitted before it is updated, so the frame drawn and grabbed below uses the new
    // extent.
    view->FitToScene();
    view->SafeUpdate(0);
    qvtest::PumpUntil([] { return false; }, 50);
    frame->GetWidget()->grab().toImage().save(ScreenshotPath(Name("background-map")));
}

// The order counts: the landscape size is case 0, which the X server test below asks for by
// number.
INSTANTIATE_TEST_SUITE_P(Screens, LayerScreens, ::testing::Values(Screen{640, 480}, Screen{480, 640}));

// A plain TEST without the fixture, as the work is done by the fixture test it names. It is
// skipped when the server does not run.
TEST(LayerScreensOnAnXServer, ManagerWithDrawingCodesAndDocument)
{
    apptest::XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    // The full name of a parameterised case is prefix, suite, test and index, so renaming one of
    // them or reordering the sizes has to be followed here. The variable's name must match the one
    // that test reads.
    apptest::RunThisTestOnXServer(x, "Screens/LayerScreens.ManagerAndTheMapItDraws/0", "QV_LAYERS_SCREENSHOT",
                                  "background-layers-xvfb.png");
}

} // namespace
