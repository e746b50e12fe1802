// The stake line dialog in the running program on figures of the job's
// linework: the point at station and offset in closed form on a straight
// and an arc figure, what OK hands the stake bar, the intervals saved in
// the settings file only when they change, the start station, the line
// description, and Cancel. Pictures go beside the test executable.

#include "app/MainFrame.h"
#include "design/DesignHost.h"
#include "linework/figures/CFigures.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/StkLineDlg.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "ui/dialogs/BottomButton.h"

#include <QApplication>
#include <QFile>
#include <cmath>
#include <numbers>

namespace {

using D = CStkLineDlg;
constexpr double E0 = 500000.0, N0 = 4000000.0;
// Doubles near 4,000,000 are spaced about 5e-10 apart, so a millionth leaves room for rounding in
// the arc arithmetic. Single precision steps by 0.25 there, so a value that passes through a float
// on its way to the bar would normally miss this tolerance.
constexpr double kTol = 1e-6;

// One node of a test figure. The segment type sits on the node itself, so an arc's centre is
// listed as a node of its own between the arc's two ends.
struct Node
{
    const char* id;
    double e, n;
    int type = CFigures::SegLine;
    int arc = 0;
};

class StakeLine : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so the failure has to be
        // checked here before the program's objects are used.
        if (HasFatalFailure())
            return;
        figures = dynamic_cast<CFigures*>(designHost().jobFigures());
        ASSERT_NE(figures, nullptr);
        dlg = stake->GetLineDlg();
        ASSERT_NE(dlg, nullptr);
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT can leave answers queued. They are dropped before the
        // program is taken down, so that no later dialog consumes them.
        ModalScript::Clear();
        StakeComputeApp::TearDown();
    }
    FigInfo* Figure(std::initializer_list<Node> nodes, int kind = 0, const QString& name = QString())
    {
        FigInfo* f = figures->CreateFigInfo();
        // Numbers run from 1 in each test, because gtest builds a new fixture object per test. The
        // description test relies on this: its fifth figure is expected to read "EP:5".
        f->number = short(++number);
        f->kind = short(kind);
        f->name = name;
        for (const Node& d : nodes) {
            // The nodes are chained in the order given, and the figure is inserted into the job
            // only once it is complete. The points have no elevation.
            SegmentPnt* s = figures->CreateSegment(f, Pnt(d.id, d.e, d.n, NOVALUE), d.type, f->last);
            s->arc = d.arc;
        }
        figures->InsertFigure(f, 0);
        return f;
    }
    // North from (E0, N0), 100 long.
    FigInfo* Straight() { return Figure({{"A", E0, N0}, {"B", E0, N0 + 100.0}}); }
    // A quarter circle of radius 50 about (E0 + 50, N0), clockwise from
    // its west point to its north point.
    FigInfo* Arc()
    {
        return Figure({{"A", E0, N0}, {"C", E0 + 50.0, N0, CFigures::SegArcShort}, {"B", E0 + 50.0, N0 + 50.0}});
    }
    // Types into a field and then leaves it. The focus notification is sent by hand, with the
    // control ID in the low word and the code in the high word, since setting the text alone is
    // not the user's leaving of the field.
    void Enter(UINT id, const QString& text)
    {
        dlg->Field(id).SetWindowText(text);
        dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
    }
    // Notification code 0 is BN_CLICKED, so this is a button press without mouse events.
    void Press(UINT id) { dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(id), 0), 0); }
    bool Shown(UINT id)
    {
        CWnd* c = dlg->GetDlgItem(id);
        // isVisibleTo asks whether the control would show if the dialog did, so the result doesn't
        // depend on the dialog being on screen. A control that doesn't exist counts as not shown.
        return c && c->GetWidget() && c->GetWidget()->isVisibleTo(dlg->GetWidget());
    }
    bool OkEnabled() { return dlg->GetLeftButton() && dlg->GetLeftButton()->IsWindowEnabled(); }
    QString Ini() { return folder.program() + "/Korvath.ini"; }

    CFigures* figures = nullptr;
    D* dlg = nullptr;
    int number = 0;
};

} // namespace

TEST_F(StakeLine, StationAndOffsetGiveThePointAlongAndAcrossTheLine)
{
    // 20 along and 2 to the right: east of the straight line, towards the
    // centre of the clockwise arc.
    const double a = (270.0 + 20.0 / 50.0 * 180.0 / std::numbers::pi) * std::numbers::pi / 180.0;
    struct Case
    {
        const char* what;
        FigInfo* line;
        double e, n;
    };
    // The arc's point is worked out from its centre with angles clockwise from north. It starts at
    // 270 degrees, and 20 along a radius of 50 is 0.4 rad, or 22.918 degrees, giving 292.918. Two
    // to the right of a clockwise arc is towards the centre, so the radius is 48 and the point is
    // about E0 + 5.789, N0 + 18.692.
    const Case cases[] = {
        {"straight", Straight(), E0 + 2.0, N0 + 20.0},
        {"arc", Arc(), E0 + 50.0 + 48.0 * std::sin(a), N0 + 48.0 * std::cos(a)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(dlg->SetLine(c.line, 0), 1);
        // The start station goes in first because changing it overwrites the station. Station 120
        // is then 20 along the line.
        Enter(D::IdStartStation, "100");
        Enter(D::IdStation, "120");
        Enter(D::IdOffset, "2");
        ASSERT_TRUE(OkEnabled());
        dlg->OnOK();
        EXPECT_FALSE(dlg->GetWidget()->isVisible()) << "hidden for the stake bar";
        ASSERT_EQ(frame->GetMode(), FrameModes::PointStaking);
        EXPECT_NEAR(bar->TargetPnt().GetX(), c.e, kTol);
        EXPECT_NEAR(bar->TargetPnt().GetY(), c.n, kTol);
        EXPECT_EQ(bar->FromStakeLine(), 1);
        EXPECT_DOUBLE_EQ(bar->TargetStation(), 120.0);
        EXPECT_DOUBLE_EQ(bar->TargetOffset(), 2.0);
        // The bar's alignment is the line from station 100: the same point.
        AlignmentQV* alignment = dlg->GetAlignment();
        ASSERT_EQ(bar->GetAlignment(), alignment);
        EXPECT_DOUBLE_EQ(alignment->getStaStart(), 100.0);
        Pnt same;
        ASSERT_EQ(alignment->GetPointAtStation(&same, 120.0, 2.0, 1), 1);
        EXPECT_NEAR(same.GetX(), c.e, kTol);
        EXPECT_NEAR(same.GetY(), c.n, kTol);
        // Closes the bar so that the next case has to enter point staking again; otherwise the
        // mode check could pass on what this case left behind.
        frame->ShowStakePointBar(0, nullptr, nullptr);
    }
}

TEST_F(StakeLine, NoPointOffTheLineAndNoStakingWithoutOne)
{
    // With 0 as the second argument the dialog stays without a line; with 1 the line selection bar
    // is entered instead.
    ASSERT_EQ(dlg->SetLine(nullptr, 0), 1);
    EXPECT_FALSE(OkEnabled()) << "no line";
    dlg->OnOK();
    EXPECT_NE(frame->GetMode(), FrameModes::PointStaking);

    ASSERT_EQ(dlg->SetLine(Straight(), 0), 1);
    EXPECT_TRUE(OkEnabled());
    // The line is 100 long and starts at station 0, so these two lie just outside either end. They
    // run before the accepted station because a successful OK builds the alignment that is
    // expected to be null here.
    for (const char* station : {"100.01", "-0.01"}) {
        SCOPED_TRACE(station);
        Enter(D::IdStation, station);
        dlg->OnOK();
        EXPECT_TRUE(dlg->GetWidget()->isVisible()) << "OK did nothing";
        EXPECT_NE(frame->GetMode(), FrameModes::PointStaking);
        EXPECT_EQ(dlg->GetAlignment(), nullptr) << "nothing was built";
    }
    Enter(D::IdStation, "100");
    dlg->OnOK();
    EXPECT_EQ(frame->GetMode(), FrameModes::PointStaking) << "the end itself is on the line";
}

TEST_F(StakeLine, IntervalsAreSavedAtOnceAndOnlyWhenChanged)
{
    ASSERT_EQ(dlg->SetLine(Straight(), 0), 1);
    // The file's mere existence is the sign of a save, so it must be absent before the first case
    // and is removed again after each one that saves.
    QFile::remove(Ini());
    struct Case
    {
        UINT field;
        const char* text;
        bool saved;
        double stationInterval, offsetInterval;
    };
    // The cases build on one another and can't be reordered. "10.000" and "0.500" show that values
    // are compared, not texts: 0.500 saves nothing only because the row before has already set
    // 0.5.
    const Case cases[] = {
        {D::IdOffsetInterval, "1", false, 10.0, 1.0},
        {D::IdStationInterval, "10.000", false, 10.0, 1.0},
        {D::IdOffsetInterval, "0.5", true, 10.0, 0.5},
        {D::IdOffsetInterval, "0.500", false, 10.0, 0.5},
        {D::IdStationInterval, "25", true, 25.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Enter(c.field, c.text);
        EXPECT_EQ(QFile::exists(Ini()), c.saved);
        EXPECT_DOUBLE_EQ(stake->StationInterval, c.stationInterval);
        EXPECT_DOUBLE_EQ(stake->OffsetInterval, c.offsetInterval);
        if (c.saved) {
            QFile f(Ini());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            // Both intervals are looked for after each save, whichever of them was changed.
            EXPECT_TRUE(text.contains(QString("StationInterval=%1").arg(c.stationInterval))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString("OffsetInterval=%1").arg(c.offsetInterval)));
            f.close();
            QFile::remove(Ini());
        }
    }
    // The buttons step by the intervals.
    Enter(D::IdStation, "100");
    Press(D::IdStationUp);
    Press(D::IdStationUp);
    Press(D::IdStationDown);
    // With the interval now 25, two steps up and one down from 100 give 125. The offset below goes
    // from 0 to 0.5, 0 and then -0.5.
    EXPECT_DOUBLE_EQ(dlg->GetStation(), 125.0);
    Press(D::IdOffsetUp);
    Press(D::IdOffsetDown);
    Press(D::IdOffsetDown);
    EXPECT_DOUBLE_EQ(dlg->GetOffset(), -0.5);
    // A new line takes the manager's intervals again.
    stake->StationInterval = 5.0;
    dlg->SetLine(Straight(), 0);
    EXPECT_DOUBLE_EQ(dlg->GetStationInterval(), 5.0);
}

TEST_F(StakeLine, ANewStartStationBecomesTheStation)
{
    ASSERT_EQ(dlg->SetLine(Straight(), 0), 1);
    Enter(D::IdStartStation, "100");
    EXPECT_DOUBLE_EQ(dlg->GetStation(), 100.0);
    Press(D::IdStationUp);
    EXPECT_DOUBLE_EQ(dlg->GetStation(), 110.0);
    Enter(D::IdStartStation, "100.000");
    EXPECT_DOUBLE_EQ(dlg->GetStation(), 110.0) << "the same start station leaves the station";
    // The answer is queued ahead because the message opens while the field is being left. None
    // pending afterwards proves that the message did appear.
    ModalScript::QueueAnswer(1); // the parser's message
    Enter(D::IdStartStation, "abc");
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_DOUBLE_EQ(dlg->GetStartStation(), 100.0) << "a text that does not read changes nothing";
}

TEST_F(StakeLine, WholeLineModeAndCancel)
{
    FigInfo* line = Straight();
    ASSERT_EQ(dlg->SetLine(line, 0), 1);
    EXPECT_TRUE(Shown(D::IdStation));
    EXPECT_FALSE(Shown(D::IdDescription));
    EXPECT_EQ(dlg->GetLeftButton()->GetWindowText(), CLoadStr(22707));
    Press(D::IdModeLine);
    EXPECT_EQ(dlg->GetMode(), D::ModeWholeLine);
    EXPECT_FALSE(Shown(D::IdStation));
    EXPECT_FALSE(Shown(D::IdOffsetUp));
    EXPECT_TRUE(Shown(D::IdDescription));
    EXPECT_TRUE(Shown(D::IdPickLine));
    EXPECT_EQ(dlg->GetLeftButton()->GetWindowText(), CLoadStr(22708));
    EXPECT_EQ(dlg->DescriptionText(), D::DescribeLine(line));
    EXPECT_EQ(dlg->Button(D::IdModeLine)->GetCheck(), 1);
    EXPECT_EQ(dlg->Button(D::IdModePoint)->GetCheck(), 0);

    Enter(D::IdStartStation, "100"); // kept from the other mode's field
    // Staking the whole line enters the same frame mode as staking a single point; the bar is told
    // apart by the alignment it holds.
    dlg->OnOK();
    ASSERT_EQ(frame->GetMode(), FrameModes::PointStaking);
    EXPECT_EQ(bar->GetAlignment(), dlg->GetAlignment());
    EXPECT_EQ(bar->FromStakeLine(), 1);
    EXPECT_NEAR(dlg->GetAlignment()->GetLength(), 100.0, kTol);
    // A second stake replaces the alignment.
    frame->ShowStakeAlignmentBar(0, nullptr, 0);
    dlg->SetLine(line, 0);
    dlg->OnOK();
    EXPECT_EQ(bar->GetAlignment(), dlg->GetAlignment());
    frame->ShowStakeAlignmentBar(0, nullptr, 0);

    // Cancel: no return to the line, the sketch emptied, the main menu.
    dlg->SetLine(line, 0);
    NDCModel* model = app->GetNdcModel();
    // Draws a marker into the dialog's sketch segment by hand. Three segments are opened, one
    // inside the other, so three closes must follow.
    hk::OpenSegmentByKey(model->GetSceneKey());
    hk::OpenSegment("workarea");
    hk::OpenSegment("stakeline");
    hk::InsertMarker(1.0f, 2.0f, 0.0f);
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    const QString sketch = hk::ShowSegment(model->GetSceneKey()) + "/workarea/stakeline";
    // Without this check the later test for an empty sketch would also pass if the marker had
    // never been drawn.
    ASSERT_EQ(hk::FindContents(sketch, "marker").size(), 1u);
    dlg->OnCancel();
    EXPECT_EQ(bar->FromStakeLine(), 0);
    EXPECT_TRUE(hk::FindContents(sketch, "marker").empty());
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
}

TEST_F(StakeLine, WithoutALineTheLineBarIsEnteredForTheDialog)
{
    ASSERT_EQ(dlg->SetLine(nullptr, 1), 1);
    EXPECT_EQ(frame->GetMode(), FrameModes::LineSelection);
    EXPECT_EQ(frame->GetLineCaller(), CMainFrame::LineCaller::StakeLine);
    // IsCreated is asked first, so a dialog that has no window yet also counts as hidden.
    EXPECT_FALSE(dlg->IsCreated() && dlg->GetWidget()->isVisible());
}

TEST_F(StakeLine, LineDescriptionByFigureAndSegment)
{
    struct Case
    {
        FigInfo* line;
        int text;
        QStringList args;
    };
    // The order of the rows matters: braces are evaluated left to right, so the figures get
    // numbers 1 to 11, and a row put in the middle shifts the expected "EP:n" texts after it. For
    // kind 6 the arc value of the last node picks the text. For arcs it matters whether a node
    // follows the arc node. The last figure has no name, so string 22769 with its number stands
    // in.
    const Case cases[] = {
        {Figure({{"", E0, N0}, {"", E0 + 1, N0, 0, 2}}, 6), 22765, {"1"}},
        {Figure({{"", E0, N0}, {"", E0 + 1, N0, 0, 1}}, 6), 22766, {"2"}},
        {Figure({{"", E0, N0}, {"", E0 + 1, N0}}, 6), 22767, {"3"}},
        {Figure({{"", E0, N0}, {"", E0 + 1, N0}}, 7), 22768, {}},
        {Figure({{"P1", E0, N0}, {"P2", E0 + 1, N0, CFigures::SegArcPoint}, {"P3", E0 + 2, N0 + 1}}, 0, "EP"), 22770,
         {"EP:5", "P1", "P2", "P3"}},
        {Figure({{"P1", E0, N0}, {"P2", E0 + 1, N0, CFigures::SegArcPoint}}, 0, "EP"), 22771, {"EP:6", "P1", "P2"}},
        {Figure({{"P1", E0, N0}, {"C", E0 + 1, N0, CFigures::SegArcShort}, {"P3", E0 + 1, N0 + 1}}, 0, "EP"), 22772,
         {"EP:7", "P1", "C", "P3"}},
        {Figure({{"P1", E0, N0}, {"C", E0 + 1, N0, CFigures::SegArcLong}}, 0, "EP"), 22782, {"EP:8", "P1", "C"}},
        {Figure({{"P1", E0, N0}, {"P2", E0 + 1, N0}}, 0, "EP"), 27572, {"EP:9", "P1", "P2"}},
        {Figure({{"P1", E0, N0}}, 0, "EP"), 22774, {"EP:10", "P1"}},
        {Figure({{"P1", E0, N0}, {"P2", E0 + 1, N0}}), 27572, {CLoadStr(22769).arg(11), "P1", "P2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString expected = CLoadStr(c.text);
        for (const QString& a : c.args)
            expected = expected.arg(a);
        EXPECT_EQ(D::DescribeLine(c.line), expected);
    }
}

TEST_F(StakeLine, ReadableAt640x480InBothModes)
{
    ASSERT_EQ(dlg->SetLine(Figure({{"P1", E0, N0}, {"P2", E0, N0 + 100}}, 0, "EP"), 0), 1);
    QWidget* w = dlg->GetWidget();
    w->resize(640, 480);
    for (int mode : {D::ModeStationOffset, D::ModeWholeLine}) {
        SCOPED_TRACE(mode);
        dlg->SetMode(mode);
        // Lets pending layout and show events run after the mode change, so the picture and the
        // overlap check see the controls in their final places.
        QApplication::processEvents();
        dlg->SendMessage(WM_PAINT, 0, 0);
        w->grab().save(cmdtest::ScreenshotPath(mode == 1 ? "stake-line-point" : "stake-line-whole"));
        // The minimum counts keep the check from passing on a dialog that shows hardly any
        // controls, where nothing could overlap.
        EXPECT_GE(PickBarsApp::ExpectControlsApart(w), mode == 1 ? 20u : 7u);
    }
}
