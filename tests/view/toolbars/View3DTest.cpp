// The 3D view's tools in the running program: the grid settings and the two
// reference grids in the map's scene, the 3D control bar's commands, update
// handlers and point picks, the map view bar and the section view bar, and
// screenshots of an orbited view with both grids and of a dialog with an
// embedded view.

#include "app/PickBarsFixture.h"

#include "app/QuorvexView.h"
#include "app/project/ProjectIni.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/units/CSurveyUtility.h"
#include "view/toolbars/MapViewBars.h"
#include "view/toolbars/View3DCtrlBar.h"
#include "view/toolbars/View3DSettingsDlg.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// The tests drive the settings dialog and the bar, then read the result from the scene's segments
// through GridIn and LinesIn, so they check what is drawn as well as what the dialog holds.
class View3D : public PickBarsApp
{
protected:
    bool UseProgramView() const override { return true; }
    void SetUp() override
    {
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        settings = frame->Get3DSettingsDlg();
        ASSERT_NE(settings, nullptr);
        bar = dynamic_cast<C3DCtrlBar*>(frame->GetBar(FrameBar::View3D));
        ASSERT_NE(bar, nullptr);
        model = app->GetNdcModel();
        window = frame->GetView();
        ASSERT_NE(window, nullptr);
    }
    // A drawing in the model from (x1, y1, z1) to (x2, y2, z2), world units.
    void DrawLine(double x1, double y1, double z1, double x2, double y2, double z2)
    {
        // The shift to the model's origin is done in double and the result is narrowed to float
        // afterwards. The other way round would lose precision: near 2,000,000 neighbouring floats
        // are 0.125 apart.
        double a[3] = {x1, y1, z1}, b[3] = {x2, y2, z2};
        model->ShiftToOrigin(a[0], a[1], a[2]);
        model->ShiftToOrigin(b[0], b[1], b[2]);
        hk::OpenSegmentByKey(model->GetModelKey());
        hk::OpenSegment("drawing");
        hk::InsertLine(float(a[0]), float(a[1]), float(a[2]), float(b[0]), float(b[1]), float(b[2]));
        hk::CloseSegment();
        hk::CloseSegment();
    }
    // The grid geometry in scene/<which>; false without one.
    bool GridIn(const char* which, hk::GeometryInfo* info) const
    {
        // The segment is addressed by its path below the scene, so a grid drawn elsewhere is not
        // found.
        const QString path = hk::ShowSegment(view->GetSceneKey()) + "/" + which;
        if (!hk::SegmentExists(path))
            return false;
        const auto grids = hk::FindContents(path, "grid");
        // Exactly one grid is accepted. If a redraw left the old grid beside the new one, this
        // would return false and the test would fail. The info is filled just when a single grid
        // is there.
        return grids.size() == 1 && hk::ShowGeometry(grids[0].key, info);
    }
    // Counts the polylines in the segment itself and in its direct subsegments, not deeper ones. A
    // missing segment counts as 0, so a grid that was removed and one that was never drawn look
    // the same.
    int LinesIn(const char* which) const
    {
        const QString path = hk::ShowSegment(view->GetSceneKey()) + "/" + which;
        if (!hk::SegmentExists(path))
            return 0;
        int n = 0;
        for (const hk::Found& s : hk::FindContents(path, "segment"))
            n += int(hk::FindContents(hk::ShowSegment(s.key), "polyline").size());
        return n + int(hk::FindContents(path, "polyline").size());
    }
    // A tap on the bar's button as the user gives it: a toggle changes state.
    void Press(UINT id)
    {
        CBtn* b = bar->Button(id);
        ASSERT_NE(b, nullptr);
        auto* w = qobject_cast<QAbstractButton*>(b->GetWidget());
        ASSERT_NE(w, nullptr);
        w->click();
    }
    // The text the job's unit shows for metres, and the metres of a text.
    QString Length(double metres) const { return app->GetUtility()->FormatLength(metres, 0, 1, 0, -1); }
    // Length and Metres let the tests type and read texts in whatever unit the job uses. A text
    // that does not parse gives NOVALUE, so it cannot pass for a length of zero.
    double Metres(const QString& text) const
    {
        bool ok = false;
        const double v = app->GetUtility()->RecallDistance(text, 0, 1, 0, nullptr, 0, 0, &ok);
        return ok ? v : NOVALUE;
    }
    // The origin's elevation is fixed at 0; tests that need another one assign Grid() directly.
    void SetGrid(double ox, double oy, double lx, double ly, double ix, double iy)
    {
        settings->Grid() = {ox, oy, 0, lx, ly, ix, iy};
    }
    // A station set-up of stored points by number (0 none; the same number
    // the same point) and its state.
    void SetUpStation(int station, int backsight, int oriented)
    {
        stationPoint.setName("ST");
        stationPoint.setPnt(Pnt("ST", 1000, 2000, 50));
        backsightPoint.setName("BS");
        backsightPoint.setPnt(Pnt("BS", 1030, 2040, 52));
        // 0 gives no point, 5 the station and any other number the backsight. Passing 5 twice
        // therefore stores the same address in both places, which is how a test sets up one point
        // as both.
        auto record = [this](int n) -> CgPoint* { return n == 0 ? nullptr : n == 5 ? &stationPoint : &backsightPoint; };
        COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
        o.StationPoint = record(station);
        o.BacksightPoint = record(backsight);
        // The three flags move together, so a test sees a set-up that is either complete or
        // without any of them.
        o.StationSet = oriented;
        o.HeightSet = oriented;
        o.BacksightObserved = oriented;
    }
    void TearDown() override
    {
        // The points set by SetUpStation are members of this fixture, so the orientation must let
        // go of them before the program is taken down.
        if (app && app->GetTraverseCtrl()) {
            COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
            o.StationPoint = o.BacksightPoint = nullptr;
        }
        PickBarsApp::TearDown();
    }

    C3DSettingsDlg* settings = nullptr;
    C3DCtrlBar* bar = nullptr;
    NDCModel* model = nullptr;
    CQuorvexView* window = nullptr;
    CgPoint stationPoint, backsightPoint;
};

} // namespace

// The number of cells is the length divided by the interval, rounded up: 100 / 30 gives 4 rows and
// 50 / 10 gives 5 columns. Rows follow the x values and columns the y values.
TEST_F(View3D, HorizontalGridCellsFromLengthsAndIntervals)
{
    struct Case
    {
        double lx, ly, ix, iy;
        int cells1, cells2; // 0: no grid
        bool told;
    };
    const Case cases[] = {
        {100, 50, 30, 10, 4, 5, false},
        {100, 100, 25, 25, 4, 4, false},
        {10, 10, 0, 5, 0, 0, false},             // an empty drawing's zero interval
        {10, 10, -2, 5, 0, 0, false},
        {10, 10, NOVALUE, 5, 0, 0, false},
        {1e6, 1e6, 0.01, 0.01, 0, 0, true},     // far too many cells: refused with a message
    };
    // The cases share one scene and their order matters. The zero interval comes after a case that
    // drew 4 by 4 cells, so it also shows that a refused grid takes the previous one away.
    for (const Case& c : cases) {
        QStringList told;
        // Queued before the call, because the message appears while ShowHorizontalGrid is still
        // running. The last case asks for 1e6 / 0.01, or 1e8 cells each way.
        if (c.told)
            QueueTold(told, 1);
        SetGrid(500, 600, c.lx, c.ly, c.ix, c.iy);
        settings->ShowHorizontalGrid(1);
        hk::GeometryInfo gi;
        const bool drawn = GridIn("xygrid", &gi);
        EXPECT_EQ(drawn, c.cells1 > 0) << c.lx << "/" << c.ix;
        if (drawn) {
            EXPECT_EQ(gi.rows, c.cells1);
            EXPECT_EQ(gi.columns, c.cells2);
            // The origin in the model's frame.
            EXPECT_NEAR(gi.points[0].x, model->RelativeX(500), 1e-3);
            EXPECT_NEAR(gi.points[0].y, model->RelativeY(600), 1e-3);
        }
        EXPECT_EQ(told.size(), c.told ? 1 : 0);
        // No answer may be left over, or it would go to a dialog of a later case.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
    settings->ShowHorizontalGrid(0);
    hk::GeometryInfo gi;
    EXPECT_FALSE(GridIn("xygrid", &gi));
}

TEST_F(View3D, DefaultGridIsAFifthOfTheDrawingFromItsCorner)
{
    // The extremes come from different lines: the first gives x from 1000 to 1100 and the largest
    // y, 2050, the second the smallest y, 1990, and the lowest z, 40. The lengths are thus 100 and
    // 60, and a fifth of them 20 and 12.
    DrawLine(1000, 2000, 50, 1100, 2050, 60);
    DrawLine(1020, 1990, 55, 1040, 2010, 40);
    // A default-constructed ProjectGrid stands for a project without grid settings.
    settings->Grid() = ProjectGrid();
    // Showing the grid of a project without settings computes them and saves.
    const QString ini = ProjectIni::FilePath(*doc->GetProjectFiles());
    settings->ShowHorizontalGrid(1);
    const ProjectGrid& g = settings->Grid();
    EXPECT_NEAR(g.LengthX, 100, 1e-3);
    EXPECT_NEAR(g.LengthY, 60, 1e-3);
    EXPECT_NEAR(g.IntervalX, 20, 1e-3);
    EXPECT_NEAR(g.IntervalY, 12, 1e-3);
    EXPECT_NEAR(g.OriginX, 1000, 1e-3);
    EXPECT_NEAR(g.OriginY, 1990, 1e-3);
    EXPECT_NEAR(g.OriginZ, 40, 1e-3);
    // The test never saves the project itself, so the key can be in the file just because showing
    // the grid wrote it.
    EXPECT_TRUE(ReadAll(ini).contains("GridHorzOriginX=1000"));
    hk::GeometryInfo gi;
    ASSERT_TRUE(GridIn("xygrid", &gi));
    EXPECT_EQ(gi.rows, 5);
    EXPECT_EQ(gi.columns, 5);
    // The grid itself does not widen the extents it comes from.
    settings->ComputeDefaultGrid();
    // By now the grid is part of the scene. Had it counted as drawing, a second computation could
    // start from larger extents.
    EXPECT_NEAR(settings->Grid().LengthX, 100, 1e-3);
}

TEST_F(View3D, DialogCancelRestoresTheOriginAndHiddenGridStaysHidden)
{
    SetGrid(1000, 2000, 100, 100, 50, 50);
    settings->ShowHorizontalGrid(1);
    // Edit the origin, let the field lose the focus, then cancel.
    ModalScript::QueueAnswer([this](CDialog* dlg, const QString&) {
        auto* d = dynamic_cast<C3DSettingsDlg*>(dlg);
        d->Edit(C3DSettingsDlg::IdOriginE).SetWindowText(Length(1200));
        // Setting the text from code does not move the focus, so the notification is sent by hand,
        // with the control's id in the low word and the code in the high word. SendMessage returns
        // after the handler has run, so the scene can be read at once.
        d->SendMessage(WM_COMMAND, MAKELONG(WORD(C3DSettingsDlg::IdOriginE), EN_KILLFOCUS), 0);
        hk::GeometryInfo moved;
        const auto grids = hk::FindContents(hk::ShowSegment(QVGetApp()->GetHoopsView()->GetSceneKey()) + "/xygrid", "grid");
        EXPECT_EQ(grids.size(), 1u);
        EXPECT_NEAR(d->Grid().OriginX, 1200, 0.01) << "the shown grid follows the edit";
        return IDCANCEL;
    });
    // The queued answer runs inside this call, while the dialog is open, and its return value is
    // the button the dialog closes with.
    settings->DoModal();
    // Compared exactly: the old origin has to come back as it was stored, not as a number read
    // back from the field's text.
    EXPECT_EQ(settings->Grid().OriginX, 1000);
    hk::GeometryInfo gi;
    ASSERT_TRUE(GridIn("xygrid", &gi));
    EXPECT_NEAR(gi.points[0].x, model->RelativeX(1000), 1e-3);

    // A hidden grid is not drawn by a change; a text that does not parse is
    // told by the unit service and changes nothing.
    settings->ShowHorizontalGrid(0);
    QStringList told;
    ModalScript::QueueAnswer([this, &told](CDialog* dlg, const QString&) {
        auto* d = dynamic_cast<C3DSettingsDlg*>(dlg);
        d->Edit(C3DSettingsDlg::IdLengthX).SetWindowText(Length(300));
        d->SendMessage(WM_COMMAND, MAKELONG(WORD(C3DSettingsDlg::IdLengthX), EN_KILLFOCUS), 0);
        // The answer for the message is queued here, after the dialog has taken its own, right
        // before the edit that brings the message up.
        QueueTold(told, 1);
        d->Edit(C3DSettingsDlg::IdIntervalX).SetWindowText("abc");
        d->SendMessage(WM_COMMAND, MAKELONG(WORD(C3DSettingsDlg::IdIntervalX), EN_KILLFOCUS), 0);
        return IDOK;
    });
    settings->DoModal();
    EXPECT_FALSE(GridIn("xygrid", &gi));
    EXPECT_NEAR(settings->Grid().LengthX, 300, 0.01);
    // The rejected text leaves the interval at 50 although the dialog closes with OK, while the
    // valid length from the same session is kept.
    EXPECT_EQ(settings->Grid().IntervalX, 50);
    EXPECT_EQ(told.size(), 1);
}

TEST_F(View3D, ProjectFileKeepsTheSevenGridKeys)
{
    const QString ini = ProjectIni::FilePath(*doc->GetProjectFiles());
    settings->Grid() = {1000.5, 2000.25, 10, 500, 400, 50, 40};
    ASSERT_TRUE(doc->SaveProjectIni());
    const QString text = QString::fromLatin1(ReadAll(ini));
    for (const char* key : {"GridHorzOriginX=1000.5", "GridHorzOriginY=2000.25", "GridHorzOriginZ=10",
                            "GridHorzLengthX=500", "GridHorzLengthY=400", "GridHorzIntervalX=50",
                            "GridHorzIntervalY=40"})
        EXPECT_TRUE(text.contains(key)) << key;
    // A key without a value leaves the setting as it is.
    QString edited = text;
    // One key loses its value and another gets a new one, so a single load shows both that empty
    // values are passed over and that the file is really read.
    edited.replace("GridHorzLengthY=400", "GridHorzLengthY=");
    edited.replace("GridHorzOriginX=1000.5", "GridHorzOriginX=1111");
    WriteFile(ini, edited.toLatin1());
    // 77 differs from the 400 saved before and from zero, so finding it after the load proves that
    // the empty key did not touch the setting.
    settings->Grid().LengthY = 77;
    ASSERT_TRUE(doc->LoadProjectIni(0));
    EXPECT_EQ(settings->Grid().OriginX, 1111);
    EXPECT_EQ(settings->Grid().LengthY, 77);
    EXPECT_EQ(settings->Grid().IntervalY, 40);
    // Without an origin easting nothing of the grid is written.
    settings->Grid() = {NOVALUE, 5, 5, 5, 5, 5, 5};
    ASSERT_TRUE(doc->SaveProjectIni());
    EXPECT_FALSE(ReadAll(ini).contains("GridHorz"));
}

// The orbit state is held in several places: the 3D bar, the view's tool code, the view control
// bar's flag and the button's check mark. The test checks that they agree after switching on and
// that closing the bar ends the tool.
TEST_F(View3D, OrbitOnThenCloseLeavesTheDefaultOperator)
{
    frame->Show3DBar(1);
    EXPECT_EQ(frame->GetMode(), FrameModes::View3D);
    ASSERT_NE(bar->Button(C3DCtrlBar::IdOrbit), nullptr);
    Press(C3DCtrlBar::IdOrbit);
    EXPECT_EQ(bar->GetOrbitState(), 1);
    EXPECT_EQ(view->GetToolCode(), CQuorvexView::ToolOrbit);
    EXPECT_EQ(dynamic_cast<IViewControlBar*>(frame->GetBar(FrameBar::ViewControl))->GetOrbitFlag(), 1);
    EXPECT_TRUE(Enabled(bar, C3DCtrlBar::IdOrbit));
    EXPECT_EQ(bar->Button(C3DCtrlBar::IdOrbit)->GetCheck(), 1);

    // Another camera tool clears the check mark on the next update.
    window->SetPanOperator(1);
    // The tool was changed on the window, past the bar, so the mark is compared after the update
    // handlers have run.
    bar->RunCommandUpdates();
    EXPECT_EQ(bar->Button(C3DCtrlBar::IdOrbit)->GetCheck(), 0);
    window->SetOrbitOperator(1);
    bar->RunCommandUpdates();
    EXPECT_EQ(bar->Button(C3DCtrlBar::IdOrbit)->GetCheck(), 1);

    Command(bar, C3DCtrlBar::IdClose);
    EXPECT_NE(frame->GetMode(), FrameModes::View3D);
    EXPECT_NE(view->GetToolCode(), CQuorvexView::ToolOrbit);
    EXPECT_EQ(dynamic_cast<IViewControlBar*>(frame->GetBar(FrameBar::ViewControl))->GetOrbitFlag(), 0);
    EXPECT_FALSE(bar->IsBarShown());
}

TEST_F(View3D, StationButtonsFollowTheSetUp)
{
    struct Case
    {
        int station, backsight;
        int oriented;
        bool vertical, look;
    };
    // The vertical grid needs two different points; the view from the station also needs the
    // orientation. The first two cases are marked as oriented to show that the flag is not enough
    // without a proper pair.
    const Case cases[] = {
        {0, 0, 1, false, false}, // no set-up
        {5, 5, 1, false, false}, // the same point twice
        {5, 9, 0, true, false},  // not oriented
        {5, 9, 1, true, true},
    };
    frame->Show3DBar(1);
    for (const Case& c : cases) {
        SetUpStation(c.station, c.backsight, c.oriented);
        EXPECT_EQ(Enabled(bar, C3DCtrlBar::IdVertGrid), c.vertical) << c.station << "/" << c.backsight;
        EXPECT_EQ(Enabled(bar, C3DCtrlBar::IdStationView), c.look) << c.station << "/" << c.backsight;
        for (UINT always : {C3DCtrlBar::IdOrbitCentre, C3DCtrlBar::IdSettings, C3DCtrlBar::IdHorzGrid,
                            C3DCtrlBar::IdClose, C3DCtrlBar::IdOrbit})
            EXPECT_TRUE(Enabled(bar, always));
    }
    // The vertical grid stands between station and backsight.
    Press(C3DCtrlBar::IdVertGrid);
    // This relies on the set-up left by the last case, with the backsight 30 east and 40 north of
    // the station, 50 apart in plan.
    EXPECT_GT(LinesIn("vertgrid"), 10);
    Command(bar, C3DCtrlBar::IdStationView);
    const hk::Camera cam = hk::ShowNetCamera(view->GetSceneKey());
    EXPECT_EQ(cam.projection, hk::Projection::Perspective);
    // The camera's position is in the model's frame, so the station's easting is converted before
    // comparing.
    EXPECT_NEAR(cam.position.x, model->RelativeX(1000), 1e-3);
    Press(C3DCtrlBar::IdVertGrid);
    // The button is a toggle, so the second press takes the lines out again.
    EXPECT_EQ(LinesIn("vertgrid"), 0);
}

// Closing the settings with the pick button puts the frame into point choosing and leaves the
// purpose with the bar. OnPointPicked then reads that purpose, goes back to the 3D mode and opens
// the dialog again.
TEST_F(View3D, PickedGridOriginReopensTheDialogAndOkAppliesBothGrids)
{
    SetGrid(0, 0, 100, 100, 25, 25);
    SetUpStation(5, 9, 1);
    frame->Show3DBar(1);
    // SetCheck sets the marks without a click; the grids are expected in the scene after the
    // dialog has closed with OK.
    bar->Button(C3DCtrlBar::IdHorzGrid)->SetCheck(1);
    bar->Button(C3DCtrlBar::IdVertGrid)->SetCheck(1);
    ModalScript::QueueAnswer([](CDialog*, const QString&) { return int(C3DSettingsDlg::IdPickOrigin); });
    Command(bar, C3DCtrlBar::IdSettings);
    EXPECT_EQ(bar->GetPickPurpose(), C3DCtrlBar::PickGridOrigin);
    EXPECT_EQ(frame->GetMode(), FrameModes::PointChooser);

    // Cancelled: the dialog comes back unchanged.
    QString shown;
    // Has to be queued before OnPointPicked, which opens the dialog itself and returns when that
    // has closed.
    ModalScript::QueueAnswer([&shown](CDialog* dlg, const QString&) {
        shown = dynamic_cast<C3DSettingsDlg*>(dlg)->Edit(C3DSettingsDlg::IdOriginE).GetWindowText();
        return IDCANCEL;
    });
    bar->OnPointPicked(0, nullptr);
    EXPECT_EQ(settings->Grid().OriginX, 0);
    EXPECT_EQ(frame->GetMode(), FrameModes::View3D);
    hk::GeometryInfo gi;
    EXPECT_FALSE(GridIn("vertgrid", &gi));

    ModalScript::QueueAnswer([](CDialog*, const QString&) { return int(C3DSettingsDlg::IdPickOrigin); });
    Command(bar, C3DCtrlBar::IdSettings);
    ModalScript::QueueAnswer([&shown](CDialog* dlg, const QString&) {
        shown = dynamic_cast<C3DSettingsDlg*>(dlg)->Edit(C3DSettingsDlg::IdOriginE).GetWindowText();
        return IDOK;
    });
    const Pnt picked("P7", 1234.5, 2345.5, 12);
    bar->OnPointPicked(kPickConfirmed, &picked);
    // Nothing left in the queue shows that the dialog did open a second time.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_NEAR(Metres(shown), 1234.5, 0.01) << shown.toStdString();
    // The field's text is compared with a tolerance, but the stored origin exactly: OK must keep
    // the picked 1234.5 and not replace it by a value rounded through the display unit.
    EXPECT_EQ(settings->Grid().OriginX, 1234.5);
    ASSERT_TRUE(GridIn("xygrid", &gi));
    EXPECT_NEAR(gi.points[0].x, model->RelativeX(1234.5), 1e-3);
    EXPECT_GT(LinesIn("vertgrid"), 10) << "OK applies the vertical toggle too";
}

TEST_F(View3D, OrbitCentreGoesToThePickedPointWithItsMarker)
{
    frame->Show3DBar(1);
    Command(bar, C3DCtrlBar::IdOrbitCentre);
    // The same callback serves the grid origin and the orbit centre; the purpose noted here
    // decides what the picked point is used for.
    EXPECT_EQ(bar->GetPickPurpose(), C3DCtrlBar::PickOrbitCentre);
    const Pnt centre("C1", 1050, 2020, 45);
    bar->OnPointPicked(kPickConfirmed, &centre);
    EXPECT_EQ(bar->GetRotationCentreId(), "C1");
    const hk::Camera cam = hk::ShowNetCamera(view->GetSceneKey());
    // The centre becomes the camera's target. World coordinates are turned into the model's frame
    // first, as the scene is drawn relative to the model's origin.
    EXPECT_NEAR(cam.target.x, model->RelativeX(1050), 1e-3);
    EXPECT_NEAR(cam.target.y, model->RelativeY(2020), 1e-3);
    EXPECT_EQ(frame->GetMode(), FrameModes::View3D);
    // A cancelled pick moves nothing.
    Command(bar, C3DCtrlBar::IdOrbitCentre);
    bar->OnPointPicked(0, nullptr);
    // Both the remembered point and the camera have to survive a cancelled pick, which arrives as
    // code 0 with no point.
    EXPECT_EQ(bar->GetRotationCentreId(), "C1");
    EXPECT_NEAR(hk::ShowNetCamera(view->GetSceneKey()).target.x, model->RelativeX(1050), 1e-3);
}
