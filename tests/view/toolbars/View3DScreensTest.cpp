// What the user sees of the 3D tools and of embedded views: the 3D bar in
// both layouts over an orbited map with both grids, a dialog with an
// embedded view that a double tap steps out of to the map view bar and the
// back button returns to, and the section view bar's embedded view.

#include "app/PickBarsFixture.h"

#include "app/AppFixture.h"
#include "app/QuorvexView.h"
#include "setup/TraverseCtrl.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"
#include "view/toolbars/MapViewBars.h"
#include "view/toolbars/View3DCtrlBar.h"
#include "view/toolbars/View3DSettingsDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>

namespace {

// A dialog of the kind the roads editors are: an embedded view over most
// of it, its drawing fitted with a margin.
class EmbeddedViewDialog : public CXGDialog
{
public:
    EmbeddedViewDialog() : CXGDialog(9901, nullptr) {}
    // The control starts with an empty rectangle, because its place depends on the header and
    // button bar; Lay sets it once the dialog has its final size.
    BOOL OnInitDialog() override
    {
        SetTitle("Profile");
        CXGDialog::OnInitDialog();
        control.Create(this, CRect(), 2611);
        control.ShowWindow(SW_SHOW);
        SetLayoutNeeded(true);
        return TRUE;
    }
    // To be called after the dialog has its geometry, since the control's place comes from the
    // client rectangle. It keeps 4 pixels free on each side, so a client width of 640 gives a
    // control 632 wide, set between header and button bar. It may be called again after a resize.
    void Lay()
    {
        const CRect client = GetClientRect();
        const int top = GetHeaderHeight() + 4;
        control.MoveWindow(4, top, client.Width() - 8, client.Height() - top - GetButtonBarHeight() - 4);
        // The drawing goes in on the first call. Later calls find a valid key and just move, refit
        // and redraw, so the lines are not inserted twice.
        if (!hk::IsValidKey(control.GetSegmentKey())) {
            control.AttachView();
            hk::OpenSegmentByKey(control.GetSegmentKey());
            hk::SetColorByValue("windows", QColor(255, 255, 255));
            hk::SetColorByValue("lines", QColor(0, 0, 160));
            hk::SetLineWeight(2);
            const hk::Pt profile[6] = {{0, 10, 0}, {20, 14, 0}, {45, 9, 0}, {70, 18, 0}, {90, 16, 0}, {100, 20, 0}};
            hk::InsertPolyline(6, profile);
            hk::SetColorByValue("lines", QColor(200, 0, 0));
            hk::InsertLine(0, 12, 0, 100, 17, 0);
            hk::CloseSegment();
        }
        // The box holds all of the drawing: x runs from 0 to 100, the profile's heights from 9 to
        // 20 and the red line's from 12 to 17.
        control.FitCameraToBox(0, 100, 8, 20, 0.05, 1);
        control.Redraw();
    }
    CNDCControl control;
};

struct Screen
{
    int width, height;
};

// Each TEST_P below runs once per Screen. SetUp brings the frame to that size before a test
// starts, so the tests compare against GetParam() and not against fixed numbers.
class View3DScreens : public PickBarsApp, public ::testing::WithParamInterface<Screen>
{
protected:
    bool UseProgramView() const override { return true; }
    void SetUp() override
    {
        PickBarsApp::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would go on to use an app and a frame that may not exist.
        if (HasFatalFailure())
            return;
        const Screen s = GetParam();
        ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, s.width, s.height));
        bar = dynamic_cast<C3DCtrlBar*>(frame->GetBar(FrameBar::View3D));
        ASSERT_NE(bar, nullptr);
    }
    // The current orientation is reached through the app but points at station and backsight,
    // which belong to this fixture. The pointers are taken out before the base class tears down.
    // The null checks cover a SetUp that stopped early.
    void TearDown() override
    {
        if (app && app->GetTraverseCtrl()) {
            COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
            o.StationPoint = o.BacksightPoint = nullptr;
        }
        PickBarsApp::TearDown();
    }
    // Builds a name such as view3d-one-row-480x640, so the runs at the two sizes do not overwrite
    // each other's pictures.
    QString Name(const char* what) const
    {
        return QString("%1-%2x%3").arg(what).arg(GetParam().width).arg(GetParam().height);
    }
    // Clicks the widget itself, so a checkable button changes its state as well as running its
    // command. A failed ASSERT in here leaves just this helper; the calling test goes on.
    void Press(UINT id)
    {
        auto* w = qobject_cast<QAbstractButton*>(bar->Button(id)->GetWidget());
        ASSERT_NE(w, nullptr);
        w->click();
    }
    // The buttons shown lie in the bar, apart, and their captions fit.
    void ExpectTidy(CWnd* barWnd, std::initializer_list<CBtn*> buttons)
    {
        // The geometries compared below are relative to each button's parent, so the checks hold
        // for buttons that are direct children of the bar's widget.
        QWidget* b = barWnd->GetWidget();
        const QRect inside(QPoint(0, 0), b->size());
        std::vector<QRect> seen;
        for (CBtn* btn : buttons) {
            QWidget* w = btn->GetWidget();
            // Buttons hidden in the current layout are passed over. isVisibleTo asks about
            // visibility within the bar, whether or not the bar's own window is on the screen.
            if (!w->isVisibleTo(b))
                continue;
            EXPECT_TRUE(inside.contains(w->geometry())) << btn->GetWindowText().toStdString();
            EXPECT_GT(w->width(), 20);
            EXPECT_GT(w->height(), 16);
            // Each button is compared with those accepted before it, which covers every pair once.
            for (const QRect& r : seen)
                EXPECT_FALSE(r.intersects(w->geometry())) << btn->GetWindowText().toStdString();
            seen.push_back(w->geometry());
            EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(btn->GetWindowText()), w->width())
                << btn->GetWindowText().toStdString();
        }
    }
    C3DCtrlBar* bar = nullptr;
    CgPoint station, backsight;
};

} // namespace

TEST_P(View3DScreens, OrbitedViewWithBothGridsAndTheBarInBothLayouts)
{
    // A little site and a station set-up toward a backsight.
    for (const Pnt& p : {Pnt("1", -40, -30, 0), Pnt("2", 40, 35, 5), Pnt("3", -20, 30, 2), Pnt("4", 30, -25, 1)})
        JobPoint(p);
    station.setPnt(Pnt("ST", -10, -10, 0));
    backsight.setPnt(Pnt("BS", 30, 25, 0));
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    o.StationPoint = &station;
    o.BacksightPoint = &backsight;
    C3DSettingsDlg* settings = frame->Get3DSettingsDlg();
    // Origin, lengths, then intervals: the grid runs from (-50, -40) to (50, 40) in 10 by 8 cells
    // and so lies under all four points.
    settings->Grid() = {-50, -40, 0, 100, 80, 10, 10};

    frame->Show3DBar(1);
    frame->RecalcLayout();
    // The condition never holds, so the event loop runs for the whole time limit and pending
    // layout and paint events are handled before the checks.
    qvtest::PumpUntil([] { return false; }, 50);
    ASSERT_TRUE(bar->IsBarShown());
    EXPECT_EQ(bar->GetWidget()->width(), GetParam().width) << "docked along the bottom";
    Press(C3DCtrlBar::IdHorzGrid);
    bar->RunCommandUpdates();
    Press(C3DCtrlBar::IdVertGrid);
    Press(C3DCtrlBar::IdOrbit);
    EXPECT_EQ(view->GetToolCode(), CQuorvexView::ToolOrbit);
    view->OrbitSteps(4, 8);
    view->SafeUpdate(1);
    // Two rows: orbit, grids and settings above; centre, look and close below.
    auto* orbit = bar->Button(C3DCtrlBar::IdOrbit)->GetWidget();
    auto* settingsBtn = bar->Button(C3DCtrlBar::IdSettings)->GetWidget();
    auto* closeBtn = bar->Button(C3DCtrlBar::IdClose)->GetWidget();
    EXPECT_TRUE(orbit->isVisibleTo(bar->GetWidget()));
    EXPECT_EQ(settingsBtn->geometry().right(), closeBtn->geometry().right()) << "settings and close line up";
    EXPECT_LT(settingsBtn->geometry().bottom(), closeBtn->geometry().top());
    ExpectTidy(bar, {bar->Button(C3DCtrlBar::IdOrbit), bar->Button(C3DCtrlBar::IdHorzGrid),
                     bar->Button(C3DCtrlBar::IdVertGrid), bar->Button(C3DCtrlBar::IdOrbitCentre),
                     bar->Button(C3DCtrlBar::IdSettings), bar->Button(C3DCtrlBar::IdStationView),
                     bar->Button(C3DCtrlBar::IdClose)});
    QCoreApplication::processEvents();
    const QImage twoRows = frame->GetWidget()->grab().toImage();
    twoRows.save(cmdtest::ScreenshotPath(Name("view3d-orbit-grids")));
    // Set when the X server test at the end of this file starts this one; it holds the path for
    // the picture. In an ordinary run it is empty and the capture of the root window is left out.
    const QString shot = qEnvironmentVariable("QV_VIEW3D_SCREENSHOT");
    if (!shot.isEmpty() && apptest::OnXServer())
        EXPECT_TRUE(apptest::RunTool("import", {"-window", "root", shot}));

    // One row, as beside a full view-control bar: orbit hidden, captions on.
    bar->SetBarHeight(true);
    bar->SetCompactLayout(0);
    frame->RecalcLayout();
    bar->GetWidget()->update();
    qvtest::PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(orbit->isVisibleTo(bar->GetWidget()));
    EXPECT_EQ(settingsBtn->geometry().top(), closeBtn->geometry().top());
    // Compared with the string resource and not with a literal, so the check does not depend on
    // the wording.
    EXPECT_EQ(bar->Button(C3DCtrlBar::IdClose)->GetWindowText(), CLoadStr(26296));
    ExpectTidy(bar, {bar->Button(C3DCtrlBar::IdHorzGrid), bar->Button(C3DCtrlBar::IdVertGrid),
                     bar->Button(C3DCtrlBar::IdOrbitCentre), bar->Button(C3DCtrlBar::IdSettings),
                     bar->Button(C3DCtrlBar::IdStationView), bar->Button(C3DCtrlBar::IdClose)});
    frame->GetWidget()->grab().toImage().save(cmdtest::ScreenshotPath(Name("view3d-one-row")));
}

TEST_P(View3DScreens, DoubleTapInADialogsViewShowsTheMapAndBackReturns)
{
    EmbeddedViewDialog dlg;
    dlg.ShowModeless(1);
    // The size has to be set before Lay, which reads the client rectangle.
    dlg.GetWidget()->setGeometry(0, 0, GetParam().width, GetParam().height);
    qvtest::PumpUntil([] { return false; }, 30);
    dlg.Lay();
    qvtest::PumpUntil([] { return false; }, 30);
    ASSERT_TRUE(hk::IsValidKey(dlg.control.GetSegmentKey()));
    QWidget* v = dlg.control.GetWidget();
    EXPECT_GT(v->width(), GetParam().width / 2);
    // The embedded view shows its drawing.
    const QImage inView = v->grab().toImage();
    // Samples every second pixel in both directions. By qGray the blue profile comes to 25 and the
    // red line to 68, both under 160, while the white background is 255, so a blank view counts
    // nothing.
    int dark = 0;
    for (int y = 0; y < inView.height(); y += 2)
        for (int x = 0; x < inView.width(); x += 2)
            dark += qGray(inView.pixel(x, y)) < 160;
    EXPECT_GT(dark, 30);
    dlg.GetWidget()->grab().toImage().save(cmdtest::ScreenshotPath(Name("dialog-embedded-view")));

    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(v->width() / 2, v->height() / 2),
                    v->mapToGlobal(QPointF(v->width() / 2, v->height() / 2)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the frame's mode can be checked on the
    // next line without pumping.
    QApplication::sendEvent(v, &dbl);
    EXPECT_EQ(frame->GetMode(), FrameModes::MapViewBar);
    EXPECT_FALSE(dlg.IsWindowVisible());
    auto* mapBar = dynamic_cast<CMapViewBar*>(frame->GetBar(FrameBar::MapView));
    ASSERT_NE(mapBar, nullptr);
    EXPECT_TRUE(mapBar->IsBarShown());
    // The bar has to remember which dialog it was called from, as its back button shows that same
    // dialog again.
    EXPECT_EQ(mapBar->GetCallingDialog(), &dlg);
    frame->RecalcLayout();
    qvtest::PumpUntil([] { return false; }, 30);
    ASSERT_NE(mapBar->GetBackButton(), nullptr);
    QWidget* back = mapBar->GetBackButton()->GetWidget();
    EXPECT_LE(back->width(), app->GetHiDpi()->ScaleX(400));
    EXPECT_TRUE(QRect(QPoint(0, 0), mapBar->GetWidget()->size()).contains(back->geometry()));
    frame->GetWidget()->grab().toImage().save(cmdtest::ScreenshotPath(Name("map-view-bar")));

    qobject_cast<QAbstractButton*>(back)->click();
    EXPECT_EQ(frame->GetMode(), FrameModes::Normal);
    EXPECT_FALSE(mapBar->IsBarShown());
    EXPECT_TRUE(dlg.IsWindowVisible());
    // The dialog is a local object, so its window is closed here before the object goes out of
    // scope.
    dlg.DestroyModeless();
}

TEST_P(View3DScreens, SectionViewBarHostsAnEmbeddedView)
{
    auto* section = dynamic_cast<CNDCSectionViewbar*>(frame->GetBar(FrameBar::SectionView));
    ASSERT_NE(section, nullptr);
    frame->ShowSectionViewBar(1);
    EXPECT_EQ(frame->GetMode(), FrameModes::SlopeStaking);
    const hk::Key key = section->Start();
    EXPECT_TRUE(hk::IsValidKey(key));
    EXPECT_EQ(section->Start(), key) << "one embedded view for the run";
    frame->RecalcLayout();
    qvtest::PumpUntil([] { return false; }, 30);
    QWidget* v = section->GetControl().GetWidget();
    const QSize barSize = section->GetWidget()->size();
    // The view fills the bar except for a border of one pixel: a bar 640 wide gives a view 638
    // wide, starting at 1.
    EXPECT_EQ(v->geometry(), QRect(1, 1, barSize.width() - 2, barSize.height() - 2));
    EXPECT_EQ(hk::ShowWindowSize(key), v->size());
    frame->ShowSectionViewBar(0);
    // Hiding the bar goes to point staking, although showing it had set slope staking.
    EXPECT_EQ(frame->GetMode(), FrameModes::PointStaking);
}

// The order counts: the X server test below asks for index 0, which is 640 by 480.
INSTANTIATE_TEST_SUITE_P(Screens, View3DScreens, ::testing::Values(Screen{640, 480}, Screen{480, 640}));

// The orbited view above on a private X server, shot from its screen.
TEST(View3DOnAnXServer, OrbitedViewWithBothGrids)
{
    apptest::XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    // The name is made of instantiation prefix, suite, test and parameter index. It is a plain
    // string, so renaming any of them means changing it here too.
    apptest::RunThisTestOnXServer(x, "Screens/View3DScreens.OrbitedViewWithBothGridsAndTheBarInBothLayouts/0",
                                  "QV_VIEW3D_SCREENSHOT", "view3d-xvfb.png");
}
