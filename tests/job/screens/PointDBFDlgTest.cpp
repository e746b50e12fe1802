// The coordinate database browser and point picker on a job of 300 points,
// driven through its grid and buttons with scripted answers: enabling by
// the selected range, picks, header sorting, Delete, Add, Stake and Map.
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/TextDlg.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

using namespace screenstest;

namespace {

// Runs CCgPointDBFDlg against a real store and a small scene, with the rest of the program
// replaced by lambdas that count or record calls. SetUp fills the store, then wires the grid host,
// the view and the services. A test calls Browse() for a dialog, selects rows and sends
// WM_COMMAND, then reads back the buttons, the store, the raw records, the markers or the
// counters. The lambdas and the grid host point into the fixture, so TearDown drops the dialog
// first and then resets the services. Modal answers must be queued before the command that asks.
constexpr int kPoints = 300;

// The program's delete and edit of a grid row's point, on the test's store.
class GridHost : public CgPointsQV::GridHost
{
public:
    // Not owned: both pointers are set in SetUp from the fixture's own store and raw file, before
    // the dialog can reach the host.
    CSvPnts* store = nullptr;
    CTDSRaw* raw = nullptr;
    QStringList edited;
    // Returns 1 only if the store deleted the point, and only then writes the DP record, so a
    // refused delete leaves no trace in the raw file. The name is taken first, because the point
    // may not be there to ask after DeletePoint.
    int DeleteJobPoint(CgPointsQV&, CgPoint* point) override
    {
        const QString name = point->getName();
        if (store->DeletePoint(point, 1) != 1)
            return 0;
        raw->WriteDPRecord(name);
        return 1;
    }
    // Records the name and returns 0 without touching the store, so a test can tell that an edit
    // was asked for, and for which point.
    int EditJobPoint(CgPoint* point) override
    {
        edited << point->getName();
        return 0;
    }
};

class PointDatabase : public JobScreens
{
protected:
    void SetUp() override
    {
        JobScreens::SetUp();
        // The first coordinate grows by 1 with the ID, so sorting on it gives 1 to 300 with no
        // ties. The second repeats every 17 points (16 gives 5032, 17 gives 5000 again) and could
        // not fix an order by itself.
        for (int i = 1; i <= kPoints; ++i)
            Stored(QString::number(i), 1000.0 + i, 5000.0 + 2.0 * (i % 17), 100.0 + i * 0.01,
                   i % 2 ? "TOPO" : "CURB");
        gridHost.store = store.get();
        gridHost.raw = &raw;
        CgPointsQV::SetGridHost(&gridHost);

        model.Init();
        view.Init();
        view.SetWindowSize(QSize(200, 200));
        // Images are made in memory, so no bitmap resource is needed. Id 521 gets its own colour,
        // and Markers() counts images under the same number.
        model.SetBitmapLoader([](int id) {
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(id == 521 ? Qt::red : Qt::blue);
            return img;
        });
        model.ResetScene();

        PointDBServices& s = pointDBServices();
        s.mapView = [this] { return &view; };
        s.showMainMenu = [this] { ++mainMenus; };
        s.setViewControlState = [this](int on) { viewControl << on; };
        s.stakePoint = [this](CgPoint* p) { staked << p->getName(); };
        // Adds one point in place of the store-points screen, so the grid must show one row more
        // when the command returns.
        s.storePointsLoop = [this](CWnd*) {
            ++loops;
            Stored("5001", 2000.0, 6000.0, 50.0);
        };
        // Hides the dialog that opened the map bar, which is why the Map tests find the browser
        // invisible and call ShowModeless again before going on.
        viewServices().showMapViewBar = [this](CWnd* dialog) {
            ++mapBars;
            if (auto* d = dynamic_cast<CXGDialog*>(dialog))
                d->HideModeless();
        };
    }
    void TearDown() override
    {
        // The dialog goes while its services, grid host and store still exist. The services are
        // then replaced by empty ones, since their lambdas hold this fixture's address and would
        // outlive it.
        dlg.reset();
        pointDBServices() = PointDBServices();
        viewServices() = NDCViewServices();
        CgPointsQV::SetGridHost(nullptr);
        JobScreens::TearDown();
    }

    // Makes a new dialog, dropping an earlier one, and leaves it visible in browse mode. Grid(),
    // SelectRows() and Enabled() use dlg unchecked, so Browse() must come first.
    CCgPointDBFDlg& Browse()
    {
        dlg = std::make_unique<CCgPointDBFDlg>();
        dlg->ShowModeless(1);
        dlg->MoveWindow(0, 0, 640, 480);
        dlg->SetMode(CCgPointDBFDlg::Browse, 0);
        return *dlg;
    }
    CGridCtrl& Grid() { return dlg->Grid(); }
    // Selects whole grid rows, both ends included. Row 0 is the header, so data rows start at 1.
    // The range is set again after the click because a click on the last row can reduce the
    // selection to that row.
    void SelectRows(int from, int to)
    {
        Grid().SetSelectedRange(from, 1, to, Grid().GetColumnCount() - 1);
        Grid().OnViewClicked(to, 1, false);
        Grid().SetSelectedRange(from, 1, to, Grid().GetColumnCount() - 1);
        dlg->EnableButtons();
    }
    // Takes one row out of a range. The view's model has no header row, so grid row 4 is model row
    // 3. The buttons are not refreshed here; a test that checks them must call EnableButtons()
    // itself.
    void Unselect(int row)
    {
        QTableView* v = Grid().GetView();
        v->selectionModel()->select(v->model()->index(row - 1, 0),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    bool Enabled(UINT id) { return dlg->Button(id)->IsWindowEnabled(); }
    // Asks the job, not the grid's cells, for the point at a row, so it follows the current sort
    // order and also works after a picker is gone. A row without a point gives an empty string.
    QString RowName(int row)
    {
        CgPoint* p = rules.job->GetRowPoint(row);
        return p ? p->getName() : QString();
    }
    size_t Markers()
    {
        return hk::FindContents(hk::ShowSegment(view.GetWorkAreaKey()) + "/markers/0/521", "image").size();
    }

    GridHost gridHost;
    HDB db;
    // Must stay above view: members are built in declaration order and destroyed in reverse, and
    // view keeps a pointer to model.
    NDCModel model;
    NDCView view{&model};
    std::unique_ptr<CCgPointDBFDlg> dlg;
    int mainMenus = 0;
    int mapBars = 0;
    int loops = 0;
    QList<int> viewControl;
    QStringList staked;
};

TEST_F(PointDatabase, ButtonsFollowTheSelectedRange)
{
    CCgPointDBFDlg& d = Browse();
    // 300 points and the header row make 301.
    EXPECT_EQ(Grid().GetRowCount(), kPoints + 1);
    EXPECT_EQ(d.GetPage(), 0);
    EXPECT_TRUE(Shown(*d.Button(CCgPointDBFDlg::IdEdit)));
    EXPECT_FALSE(Shown(*d.Button(CCgPointDBFDlg::IdStake)));

    // Edit and Stake need exactly one row, Average more than one, Delete at least one. In the last
    // case rows 3 and 5 remain selected, so Delete and Average are on while Edit and Stake are
    // off.
    struct Case
    {
        const char* what;
        int from, to, hole; // hole 0: none
        bool edit, del, stake, average;
    } cases[] = {
        {"none", -1, -1, 0, false, false, false, false},
        {"one row", 7, 7, 0, true, true, true, false},
        {"rows 3 to 5, 4 not selected", 3, 5, 4, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from < 0) {
            Grid().SetSelectedRange(-1, -1, -1, -1);
            d.EnableButtons();
        } else {
            SelectRows(c.from, c.to);
        }
        if (c.hole)
            Unselect(c.hole);
        // Needed after Unselect(), which changes the selection without updating the buttons.
        d.EnableButtons();
        EXPECT_EQ(Enabled(CCgPointDBFDlg::IdEdit), c.edit);
        EXPECT_EQ(Enabled(CCgPointDBFDlg::IdDelete), c.del);
        EXPECT_EQ(Enabled(CCgPointDBFDlg::IdStake), c.stake);
        EXPECT_EQ(Enabled(CCgPointDBFDlg::IdAverage), c.average);
    }

    // The second page holds Stake, Average, Summary and Map.
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdNextPage, 0);
    EXPECT_EQ(d.GetPage(), 1);
    EXPECT_TRUE(Shown(*d.Button(CCgPointDBFDlg::IdStake)));
    EXPECT_FALSE(Shown(*d.Button(CCgPointDBFDlg::IdEdit)));
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdPrevPage, 0);
    EXPECT_EQ(d.GetPage(), 0);
}

TEST_F(PointDatabase, HeaderSortClearsTheSelectionAndReversesOnASecondClick)
{
    CCgPointDBFDlg& d = Browse();
    SelectRows(10, 10);
    // Checked before the sort, so that the disabled button afterwards shows a change and not the
    // starting state.
    EXPECT_TRUE(Enabled(CCgPointDBFDlg::IdEdit));
    // The east column: the points stand in ID order from west to east.
    Grid().OnViewClicked(0, 2, false);
    EXPECT_FALSE(Grid().GetSelectedRange().IsValid());
    EXPECT_FALSE(Enabled(CCgPointDBFDlg::IdEdit));
    EXPECT_EQ(RowName(1), "1");
    EXPECT_EQ(RowName(kPoints), QString::number(kPoints));
    Grid().OnViewClicked(0, 2, false);
    EXPECT_EQ(RowName(1), QString::number(kPoints));
    EXPECT_EQ(RowName(kPoints), "1");
    // A double-click on the header after the sort does nothing.
    Grid().OnViewClicked(0, 2, true);
    EXPECT_TRUE(gridHost.edited.isEmpty());
    (void)d;
}

TEST_F(PointDatabase, PickModeHidesTheCommandsAndReturnsTheRowsPoint)
{
    CCgPointDBFDlg& d = Browse();
    d.SetMode(CCgPointDBFDlg::Pick, 0);
    // IdNextPage is hidden too, so the second page with Stake and Map cannot be reached while
    // picking.
    for (UINT id : {CCgPointDBFDlg::IdEdit, CCgPointDBFDlg::IdFind, CCgPointDBFDlg::IdMap, CCgPointDBFDlg::IdNextPage})
        EXPECT_FALSE(Shown(*d.Button(id))) << id;
    EXPECT_FALSE(d.GetLeftButton()->IsWindowEnabled());
    // A double-click confirms the row selected.
    SelectRows(12, 12);
    EXPECT_TRUE(d.GetLeftButton()->IsWindowEnabled());
    const QString name = RowName(12);
    Grid().OnViewClicked(12, 1, true);
    ASSERT_NE(d.GetResult(), nullptr);
    EXPECT_EQ(d.GetResult()->getName(), name);
    EXPECT_TRUE(gridHost.edited.isEmpty());

    // The program's picker: made, run and deleted for one pick.
    ModalScript::QueueAnswer([&](CDialog* picker, const QString&) {
        // The cast relies on PickPoint opening no other modal dialog before the picker. The script
        // selects row 40 and answers OK, as a user would.
        auto* p = static_cast<CCgPointDBFDlg*>(picker);
        EXPECT_EQ(p->GetMode(), CCgPointDBFDlg::Pick);
        p->Grid().SetSelectedRange(40, 1, 40, 2);
        return IDOK;
    });
    CgPoint* picked = CCgPointDBFDlg::PickPoint(0);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->getName(), RowName(40));
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(CCgPointDBFDlg::PickPoint(0), nullptr);
    // Nothing selected: no point, whatever the button.
    ModalScript::QueueAnswer(IDOK);
    EXPECT_EQ(CCgPointDBFDlg::PickPoint(0), nullptr);
}

TEST_F(PointDatabase, DeleteAskedAndAnsweredNoChangesNothingYesDeletesTheSelectedRows)
{
    CCgPointDBFDlg& d = Browse();
    SelectRows(3, 5);
    Unselect(4);
    // Names are read before anything is deleted, because the rows below move up and the same row
    // numbers then mean other points.
    const QString kept = RowName(4);
    const QStringList gone = {RowName(3), RowName(5)};
    AnswerPrompt(IDCANCEL);
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdDelete, 0);
    EXPECT_EQ(prompts.value(0), CLoadStr(CCgPointDBFDlg::TextDeleteQuestion));
    EXPECT_EQ(store->GetPointGroup()->GetPointCount(), kPoints);

    AnswerPrompt(IDOK);
    // No new selection is made: the declined question must have left rows 3 and 5 selected.
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdDelete, 0);
    EXPECT_EQ(store->GetPointGroup()->GetPointCount(), kPoints - 2);
    // 298 points and the header make 299 rows.
    EXPECT_EQ(Grid().GetRowCount(), kPoints - 1);
    for (const QString& name : gone)
        EXPECT_EQ(store->FindPoint(name), nullptr) << name.toStdString();
    EXPECT_NE(store->FindPoint(kept), nullptr);
    const QStringList records = RawRecords();
    for (const QString& name : gone)
        EXPECT_TRUE(records.contains("DP,PN" + name)) << name.toStdString();
    // Exactly two records: neither the declined round nor the unselected row 4 wrote one.
    EXPECT_EQ(records.filter("DP,").size(), 2);
}

TEST_F(PointDatabase, AddStakeAndEditActOnTheJob)
{
    CCgPointDBFDlg& d = Browse();
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdAdd, 0);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(Grid().GetRowCount(), kPoints + 2);

    SelectRows(20, 20);
    // Read after Add, since the new point may have shifted the rows.
    const QString name = RowName(20);
    Grid().OnViewClicked(20, 2, true); // a double-click edits in browse mode
    EXPECT_EQ(gridHost.edited, QStringList{name});

    SelectRows(21, 21);
    const QString stakedName = RowName(21);
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdStake, 0);
    EXPECT_EQ(staked, QStringList{stakedName});
    EXPECT_FALSE(d.IsWindowVisible());
    // Staking closes without the main menu; closing brings it up.
    EXPECT_EQ(mainMenus, 0);
    d.ShowModeless(1);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(mainMenus, 1);
}

TEST_F(PointDatabase, EscapeClosesTheBrowserAsItsCloseButtonDoes)
{
    CCgPointDBFDlg& d = Browse();
    SelectRows(5, 5);
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdMap, 0);
    // Makes sure there is a marker to clear; otherwise the zero at the end would prove nothing.
    ASSERT_GT(Markers(), 0u);
    d.ShowModeless(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.GetWidget()));
    Grid().SetFocus();
    ASSERT_TRUE(dlgtest::PumpUntil([&] { return QApplication::focusWidget() != nullptr; }));
    // The key goes to the widget with the focus inside the grid, not to the dialog, so Escape has
    // to find its way up. That needs an active window, hence the waits before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dlgtest::PumpUntil([&] { return !d.IsWindowVisible(); }));
    EXPECT_EQ(mainMenus, 1);
    EXPECT_EQ(Markers(), 0u);
}

TEST_F(PointDatabase, MapMarksEverySelectedRowAndCentresOnOne)
{
    CCgPointDBFDlg& d = Browse();
    SelectRows(30, 33);
    Unselect(31);
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdMap, 0);
    // Rows 30, 32 and 33: one marker for each row still selected, none for 31.
    EXPECT_EQ(Markers(), 3u);
    EXPECT_EQ(mapBars, 1);
    EXPECT_EQ(viewControl, (QList<int>{1, 0}));
    EXPECT_FALSE(d.IsWindowVisible());

    d.ShowModeless(1);
    SelectRows(50, 50);
    float target[3] = {0, 0, 0};
    float w = 0, h = 0;
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdMap, 0);
    // One, not four: a new Map command replaces the earlier markers.
    EXPECT_EQ(Markers(), 1u);
    view.GetFieldAndTarget(&w, &h, target);
    CgPoint* p = store->FindPoint(RowName(50));
    ASSERT_NE(p, nullptr);
    // The view returns floats, which near 5000 are about 0.0005 apart, so the comparison needs a
    // tolerance.
    EXPECT_NEAR(target[0], p->getPnt().GetX(), 0.01);
    EXPECT_NEAR(target[1], p->getPnt().GetY(), 0.01);
    // Closing clears the markers.
    d.ShowModeless(1);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Markers(), 0u);
}

TEST_F(PointDatabase, SummaryShowsTheCollectionsText)
{
    CCgPointDBFDlg& d = Browse();
    QString shown;
    ModalScript::QueueAnswer([&shown](CDialog* viewer, const QString&) {
        // If another kind of dialog came up, shown would stay empty and the check for 300 would
        // fail.
        if (auto* text = dynamic_cast<CTextDlg*>(viewer))
            shown = text->GetText();
        return IDCANCEL;
    });
    d.SendMessage(WM_COMMAND, CCgPointDBFDlg::IdSummary, 0);
    EXPECT_EQ(shown, rules.job->GetSummaryText());
    EXPECT_TRUE(shown.contains("300")) << shown.toStdString();
}

} // namespace
