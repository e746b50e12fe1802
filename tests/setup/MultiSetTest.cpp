// Multi-set rounds: targets and their face-1 observations, the reduction to
// means and spread, storing a point with the rounds' raw block, the set-up
// store of a reciprocal traverse, and turning to a target on a robotic
// instrument with its search mode borrowed for the rounds.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <tinyxml.h>
#include <cmath>

#include "SetupFixture.h"
#include "setup/MultiSetListDlg.h"
#include "setup/MultiSetObsDlg.h"
#include "setup/SetupCommon.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/XGDialog.h"

using namespace setuptest;

namespace {

// A robotic ETX-family instrument on a pseudo-terminal: every command
// acknowledged, the angle reading (circle 45, zenith 90) answered.
FakeInstrument::Script etxRobot()
{
    // Replies are chosen by comparing the whole command, terminator included. Anything that
    // matches no branch falls through to the plain acknowledgement at the end, so a new command
    // needs a branch only when the driver expects data back.
    return [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "C32066\x03")
            return {"Q10000000+05000000+00000+00000g 0000000\x03"};
        if (cmd == "C51071\x03")
            return {"Q2000\x03"};
        if (cmd == "C50070\x03")
            return {"Q100000\x03"};
        if (cmd == "C56064\x03")
            return {"Q0100000\x03"};
        // A command that starts with 0x06, the ASCII acknowledge character, gets no reply. Without
        // this branch it would reach the last line and be answered with yet another
        // acknowledgement.
        if (cmd.startsWith('\x06'))
            return {};
        return {"006\x03"};
    };
}


// The list is a member, so its targets and their observations outlast a DoModal call, and a test
// can open it again with the same state. The observation dialogs are made in the tests and work on
// pointers to the list's own records.
class MultiSet : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        attachMapView();
    }
    // The rounds on station 1 with backsight 2 (due north), from the
    // controller's current set-up.
    void startRounds()
    {
        // The order matters: the multi-set orientation takes what the current orientation holds at
        // that moment, so the set-up must be oriented before it is taken over.
        orientDueNorth();
        ctrl->GetMultiSetOrientation() = ctrl->GetCurrentOrientation();
        list.StartMultiSet("2");
    }
    // The driver on the robot, connected; waits on the clock pass at once.
    void connectRobot(FakeInstrument& robot)
    {
        // The script is set before the start so that the first command already finds its answers.
        robot.SetScript(etxRobot());
        robot.Start();
        prepare(driver, CMultiSetListDlg::SearchModel, robot);
        driver.GetTsProfile()->GetPort(1)->Port = 0;
        driver.SetPauseFunction([](int) {});
        // Each reading of the clock moves it on by 5000, starting with 105000, so a loop that
        // waits on ticks runs out after a few readings without real time passing. The counter sits
        // behind a shared pointer because std::function copies the lambda, and all copies must
        // advance the same clock.
        driver.SetTickSource([clock = std::make_shared<DWORD>(100000)] { return *clock += 5000; });
        // A failed ASSERT leaves only this helper, not the test that called it, and it compiles
        // only while the helper returns void.
        ASSERT_EQ(driver.Connect(), 1) << driver.GetLastConnectError().toStdString();
    }
    // A dialog without a left button counts as disabled, so callers need no null check of their
    // own.
    bool leftEnabled(CXGDialog& d) { return d.GetLeftButton() && d.GetLeftButton()->IsWindowEnabled(); }

    CMultiSetListDlg list;
};

} // namespace

TEST_F(MultiSet, FaceTwoAndReadingsAcrossZeroAreKeptInFaceOneTerms)
{
    struct Case
    {
        const char* what;
        std::vector<Shot> shots;
        double hz, zenith; // the last observation as kept
        int face;
    } cases[] = {
        {"face 2 turned", {Shot(10.0, 270.0, 50.0)}, 190.0, 90.0, 1},
        {"zenith 180 is face 2", {Shot(10.0, 180.0, 50.0)}, 190.0, 180.0, 1},
        {"just below 180 is face 1", {Shot(10.0, 179.999, 50.0)}, 10.0, 179.999, 0},
        {"after 359.9, 0.1 goes up a circle", {Shot(359.9, 90.0, 50.0), Shot(0.1, 90.0, 50.0)}, 360.1, 90.0, 0},
        {"after 0.1, 359.9 goes down a circle", {Shot(0.1, 90.0, 50.0), Shot(359.9, 90.0, 50.0)}, -0.1, 90.0, 0},
        {"a difference of 355 stays", {Shot(0.0, 90.0, 50.0), Shot(355.0, 90.0, 50.0)}, 355.0, 90.0, 0},
        {"face 2 wrapped after face 1", {Shot(359.9, 90.0, 50.0), Shot(180.1, 270.0, 50.0)}, 360.1, 90.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts the rounds anew. Otherwise AddTarget would refuse the second "P", and
        // the last direction of the previous case would influence the wrapping.
        list.StartMultiSet("BS");
        ASSERT_NE(list.AddTarget("P"), nullptr);
        for (const Shot& s : c.shots)
            ASSERT_TRUE(list.AddObservation("P", s));
        const structMultiSetListRec* t = list.FindTarget("P");
        const structMultiSetObsRec& last = t->observations.back();
        // The direction is compared as stored, not reduced to 0 to 360: -0.1 and 360.1 are valid
        // kept values, and reducing them would undo the wrapping.
        EXPECT_NEAR(last.shot.GetHA(), c.hz, 1e-9);
        EXPECT_NEAR(last.shot.GetZA(), c.zenith, 1e-9);
        EXPECT_EQ(last.face, c.face);
        EXPECT_EQ(last.used, 1);
        // Both faces are added up because every accepted observation starts as used, whichever
        // face it was measured in.
        EXPECT_EQ(t->usedCount[0] + t->usedCount[1], int(c.shots.size()));
    }
}

TEST_F(MultiSet, TargetsAndNames)
{
    // An empty backsight name is the azimuth-only row, and so is an empty
    // observation name.
    list.StartMultiSet(QString());
    // The backsight row exists even without a name, so the target count after a start is 1 and not
    // 0.
    ASSERT_EQ(list.GetTargetCount(), 1);
    EXPECT_EQ(list.GetBacksight()->name, CLoadStr(23214));
    EXPECT_EQ(list.GetBacksight()->kind, "BS");
    // The backsight counts as stored from the start, so it does not by itself raise the question
    // about unstored targets when the list is cancelled.
    EXPECT_EQ(list.GetBacksight()->stored, 1);
    EXPECT_TRUE(list.AddObservation(QString(), Shot(0.0, 90.0, 10.0)));
    EXPECT_EQ(list.GetBacksight()->usedCount[0], 1);
    // A shot for no target is dropped.
    EXPECT_FALSE(list.AddObservation("nobody", Shot(0.0, 90.0, 10.0)));
    // Names compare exactly, case included; a name twice is refused.
    ASSERT_NE(list.AddTarget("P1"), nullptr);
    EXPECT_NE(list.AddTarget("p1"), nullptr);
    EXPECT_EQ(list.AddTarget("P1"), nullptr);
    const structMultiSetListRec* fs = list.FindTarget("P1");
    EXPECT_EQ(fs->kind, "FS");
    EXPECT_EQ(fs->canMeasure, 1);
    EXPECT_EQ(fs->stored, 0);
    // The mean stays undefined until a reduction has run. Adding a target computes nothing.
    EXPECT_FALSE(defined(fs->mean.GetHA()));
    // A new start clears every target.
    list.StartMultiSet("2");
    EXPECT_EQ(list.GetTargetCount(), 1);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.GetCurrentTargetName(), QString());
}

// The spread divides by n, not n - 1. Directions 10.000 and 10.002 deviate by 0.001 each, so the
// root of 0.000002 / 2 gives 0.001, where n - 1 would give about 0.0014. In the first case the
// directions are kept as 359.9, 360.1 and 360.0. Their mean 360 is reported as 0, and the
// deviations 0.1, 0.1 and 0 give the root of 0.02 / 3.
TEST_F(MultiSet, ReductionMeansAndPopulationSpread)
{
    startRounds();
    struct Case
    {
        const char* what;
        std::vector<Shot> shots;
        double meanHz, sdHz, meanD, sdD;
    } cases[] = {
        {"across zero", {Shot(359.9, 90.0, 50.0), Shot(0.1, 90.0, 50.0), Shot(0.0, 90.0, 50.0)}, 0.0,
         std::sqrt(0.02 / 3.0), 50.0, 0.0},
        {"population form", {Shot(10.000, 90.0, 50.000), Shot(10.002, 90.0, 50.004)}, 10.001, 0.001, 50.002, 0.002},
        {"angles only", {Shot(20.0, 90.0, NOVALUE), Shot(20.002, 90.0, NOVALUE)}, 20.001, 0.001, NOVALUE, NOVALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.StartMultiSet("2");
        structMultiSetListRec* t = list.AddTarget("P");
        for (const Shot& s : c.shots)
            list.AddObservation("P", s);
        CMultiSetObsDlg dlg;
        dlg.SetTargets(t, list.GetBacksight());
        // The reduction runs without the dialog being shown and writes mean and spread straight
        // into the target record, which is why the checks read t and not the dialog.
        dlg.ReduceTarget(*t);
        EXPECT_NEAR(t->mean.GetHA(), c.meanHz, 1e-9);
        EXPECT_NEAR(t->spread.GetHA(), c.sdHz, 1e-7);
        EXPECT_NEAR(t->mean.GetZA(), 90.0, 1e-9);
        if (defined(c.meanD)) {
            EXPECT_NEAR(t->mean.GetSD(), c.meanD, 1e-9);
            EXPECT_NEAR(t->spread.GetSD(), c.sdD, 1e-9);
        } else {
            // With no distance measured the mean distance must stay undefined. A zero would look
            // like a real measurement to whatever stores the point.
            EXPECT_FALSE(defined(t->mean.GetSD()));
        }
    }
    EXPECT_NEAR(std::sqrt(0.02 / 3.0), 0.0816, 5e-5);
}

TEST_F(MultiSet, UntickingAnObservationTakesItOutOfTheMeans)
{
    startRounds();
    list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
    structMultiSetListRec* t = list.AddTarget("P");
    list.AddObservation("P", Shot(10.0, 90.0, 50.0, 1.8));
    list.AddObservation("P", Shot(190.004, 270.0, 50.004, 1.8)); // face 2: 10.004
    list.AddObservation("P", Shot(10.002, 90.0, 50.002, 1.8));
    // The expectations sit inside the queued handler, so a dialog that did not open would skip
    // them all without a failure. The counter, checked after DoModal, proves that the handler ran
    // to its end.
    int checked = 0;
    // The handler plays the user while DoModal is open, and the value it returns acts as the
    // button pressed.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CMultiSetObsDlg*>(d);
        if (!dlg)
            return int(IDCANCEL);
        EXPECT_TRUE(leftEnabled(*dlg));
        // Four rows are the header and three observations, so observation i of the target is in
        // grid row i + 1.
        EXPECT_EQ(dlg->Grid().GetRowCount(), 4);
        EXPECT_EQ(dlg->Grid().GetItemText(2, 1), "2");
        // The face-2 row unticked: its face count drops, the means move,
        // the row stays with a residual against the new means.
        auto* check = dynamic_cast<CGridCellCheck*>(dlg->Grid().GetCell(2, 0));
        EXPECT_NE(check, nullptr);
        if (!check)
            return int(IDCANCEL);
        // The box is set first and the click reported second. The counts and means are checked
        // only after the click, since that is what makes the dialog reduce the target again.
        check->SetCheck(FALSE);
        dlg->OnGridClick(2, 0);
        EXPECT_EQ(t->usedCount[1], 0);
        // Without the face-2 reading the mean direction is (10.000 + 10.002) / 2 = 10.001, and the
        // distance (50.000 + 50.002) / 2 = 50.001. With it ticked again the direction is (10.000 +
        // 10.004 + 10.002) / 3 = 10.002.
        EXPECT_NEAR(t->mean.GetHA(), 10.001, 1e-9);
        EXPECT_NEAR(t->mean.GetSD(), 50.001, 1e-9);
        EXPECT_EQ(dlg->Grid().GetRowCount(), 4);
        EXPECT_FALSE(dlg->Grid().GetItemText(2, 2).isEmpty());
        // A click elsewhere, or on the header, changes nothing.
        dlg->OnGridClick(2, 2);
        dlg->OnGridClick(0, 0);
        EXPECT_EQ(t->usedCount[1], 0);
        check->SetCheck(TRUE);
        dlg->OnGridClick(2, 0);
        EXPECT_EQ(t->usedCount[1], 1);
        EXPECT_NEAR(t->mean.GetHA(), 10.002, 1e-9);
        // Every observation out: placeholders, nothing to store.
        for (int row = 1; row <= 3; ++row) {
            dynamic_cast<CGridCellCheck*>(dlg->Grid().GetCell(row, 0))->SetCheck(FALSE);
            dlg->OnGridClick(row, 0);
        }
        // Rows taken out remain in the record and only their used state changes. With both face
        // counts at zero there is no mean, so the texts fall back to placeholders and storing is
        // disabled.
        EXPECT_EQ(t->usedCount[0] + t->usedCount[1], 0);
        EXPECT_TRUE(dlg->GetSummary().contains(CLoadStr(23256)));
        EXPECT_EQ(dlg->Grid().GetItemText(1, 2), CLoadStr(23257));
        EXPECT_EQ(dlg->Grid().GetItemText(1, 4), CLoadStr(23259));
        EXPECT_FALSE(leftEnabled(*dlg));
        ++checked;
        return int(IDCANCEL);
    });
    CMultiSetObsDlg dlg;
    dlg.SetTargets(t, list.GetBacksight());
    dlg.DoModal();
    EXPECT_EQ(checked, 1);
}

TEST_F(MultiSet, AnglesWithoutDistanceCannotBeStored)
{
    startRounds();
    list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
    structMultiSetListRec* t = list.AddTarget("P");
    list.AddObservation("P", Shot(10.0, 90.0, NOVALUE, 1.8));
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CMultiSetObsDlg*>(d);
        EXPECT_FALSE(leftEnabled(*dlg));
        // Lines 1 to 4 are there; the mean distance is empty.
        const QString summary = dlg->GetSummary();
        // The last two arguments are the used counts of face 1 and face 2: one reading at zenith
        // 90 gives 1 and 0.
        EXPECT_TRUE(summary.startsWith(CLoadStr(23251).arg("FS", "P", "1", "0")));
        EXPECT_TRUE(summary.contains(CLoadStr(23252).arg(setupcommon::angleText(10.0, 0),
                                                         setupcommon::angleText(90.0, 0), QString())));
        // Only the first ten characters are compared, so the check does not depend on the rest of
        // this line.
        EXPECT_TRUE(summary.contains(CLoadStr(23255).left(10)));
        // OK is answered although the button is disabled. The checks after DoModal thus show that
        // the OK path itself refuses a target without a distance, not just the button.
        return int(IDOK);
    });
    CMultiSetObsDlg dlg;
    dlg.SetTargets(t, list.GetBacksight());
    dlg.DoModal();
    EXPECT_EQ(t->stored, 0);
    EXPECT_TRUE(edited.isEmpty());
}

// The backsight row exists here but has no observation. A foresight direction means something only
// relative to the backsight's mean, so storing stops with a message before the store screen is
// reached.
TEST_F(MultiSet, NoPointBeforeTheBacksightHasAMean)
{
    startRounds();
    structMultiSetListRec* t = list.AddTarget("P");
    list.AddObservation("P", Shot(10.0, 90.0, 50.0, 1.8));
    ModalScript::QueueAnswer(IDOK);
    answerMessages(1);
    CMultiSetObsDlg dlg;
    dlg.SetTargets(t, list.GetBacksight());
    dlg.DoModal();
    // The whole list is compared, so a second message, such as a spread question, would fail the
    // test as well.
    EXPECT_EQ(messages, QStringList{CLoadStr(23260)});
    EXPECT_EQ(t->stored, 0);
    EXPECT_TRUE(edited.isEmpty());
}

// The stored point's raw block: the spread note with marks over the
// tolerances, a forced LS, the set-up, one RB per used backsight reading and
// one RF per used foresight reading as measured, then the point's record.
TEST_F(MultiSet, StoringAForesightWritesTheRawBlock)
{
    startRounds();
    // X is east and Y is north, so point 2 lies 100 m due north of station 1 at 1000, 2000, which
    // agrees with the backsight readings around 0.
    store("2", 1000.0, 2100.0, 50.0);
    list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
    list.AddObservation("2", Shot(180.0, 270.0, 100.0, 1.5));
    list.AddObservation("2", Shot(0.001, 90.0, 100.0, 1.5));
    // The third backsight reading is taken out by hand, so the flag and the face-1 count must be
    // changed together, from 2 to 1. It then adds nothing to the backsight mean, and the expected
    // block holds two RB lines instead of three.
    list.FindTarget("2")->observations[2].used = 0;
    list.FindTarget("2")->usedCount[0] = 1;
    structMultiSetListRec* t = list.AddTarget("10");
    list.AddObservation("10", Shot(90.0, 90.0, 50.0, 1.8));
    // In face 1 terms this is direction 90.002, so the means are 90.001 and 50.002 m and the
    // spreads 0.001 degrees and 0.002 m.
    list.AddObservation("10", Shot(270.002, 270.0, 50.004, 1.8));
    // Horizontal spread 0.001 degrees (3.6") over a 2" tolerance, distance
    // spread 2 mm over a 1 mm one; the zenith is within its tolerance.
    driver.SetEdmTolerance(2.0, 4);
    // The second argument selects the tolerance: 4 is the horizontal and 5 the zenith one, both in
    // seconds, and 6 is the distance in metres.
    driver.SetEdmTolerance(10.0, 5);
    driver.SetEdmTolerance(0.001, 6);
    app.utility.SetPrecAng(4, 0);
    ModalScript::QueueAnswer(IDOK);
    answerMessages(1); // accept the spread
    storeAsSideShot = 1;
    CMultiSetObsDlg dlg;
    dlg.SetTargets(t, list.GetBacksight());
    // The queued answer presses OK, yet DoModal returns IDCANCEL once the point is stored. Callers
    // must therefore look at the target's stored flag, not at the return value, to learn whether a
    // point was made.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(CLoadStr(35511)));
    EXPECT_EQ(t->stored, 1);
    EXPECT_EQ(t->canMeasure, 0);
    EXPECT_EQ(t->name, "10");
    CgPoint* p = points->FindPoint("10");
    ASSERT_NE(p, nullptr);
    // From 1000, 2000 the mean shot runs 50.002 m at azimuth 90.001, which gives about 1050.002
    // and 1999.999. The tolerance of 0.01 covers the difference from the round figures.
    EXPECT_NEAR(p->getPnt().GetX(), 1050.0, 0.01);
    EXPECT_NEAR(p->getPnt().GetY(), 2000.0, 0.01);
    // The orientation is rebuilt from the rounds: the backsight's mean.
    EXPECT_NEAR(ctrl->GetCurrentOrientation().BacksightShot.GetHA(), 0.0, 1e-9);
    EXPECT_EQ(ctrl->GetActiveMultiSetDialog(), nullptr);

    const QStringList all = records();
    // The search starts at the spread note because earlier records of the same test may precede
    // it. The note must come first in the block, ahead of the set-up and the readings it
    // describes.
    const int at = int(all.indexOf(QRegularExpression("^--Multi-set spread.*")));
    ASSERT_GE(at, 0) << all.join('\n').toStdString();
    QStringList block = all.mid(at);
    // The set-up's time of day is the clock's.
    block.removeIf([](const QString& l) { return l.startsWith("--setup_time,"); });
    // RB and RF carry the readings as measured, face 2 included, while BR carries the backsight's
    // mean. Angles here are written as degrees, minutes and seconds run together: 270.002 degrees
    // is 270 degrees and 7.2 seconds, hence AR270.00072.
    const QStringList golden = {
        "--Multi-set spread Hz 0.0010°* V 0.0000° SD 0.002m*",
        "LS,HI1.500,HR1.800",
        "OC,OP1,N 2000.0000,E 1000.0000,EL50.0000,--",
        "BK,OP1,BP2,BS0.00000,BC0.00000",
        "BR,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000",
        "RB,OP1,BP2,AR0.00000,ZE90.00000,SD100.0000,HR1.500,--",
        "RB,OP1,BP2,AR180.00000,ZE270.00000,SD100.0000,HR1.500,--",
        "RF,OP1,FP10,AR90.00000,ZE90.00000,SD50.0000,HR1.800,--TREE",
        "RF,OP1,FP10,AR270.00072,ZE270.00000,SD50.0040,HR1.800,--TREE",
    };
    // One record more than the expected ones is required, because the element after them is read
    // below. That SS record is checked by its start only.
    ASSERT_GE(block.size(), golden.size() + 1) << block.join('\n').toStdString();
    EXPECT_EQ(block.mid(0, golden.size()), golden) << block.join('\n').toStdString();
    EXPECT_TRUE(block[golden.size()].startsWith("SS,OP1,FP10,")) << block[golden.size()].toStdString();
}

TEST_F(MultiSet, ADeclinedSpreadOrStoreLeavesTheTargetMeasurable)
{
    startRounds();
    list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
    structMultiSetListRec* t = list.AddTarget("10");
    list.AddObservation("10", Shot(90.0, 90.0, 50.0, 1.8));
    // The directions 90.00 and 90.01 spread by 0.005 degrees, or 18 seconds, well over the 2
    // second tolerance set next, so the spread question must appear.
    list.AddObservation("10", Shot(90.01, 90.0, 50.0, 1.8));
    driver.SetEdmTolerance(2.0, 4);
    ModalScript::QueueAnswer(IDOK);
    answerMessages(0); // the spread declined
    CMultiSetObsDlg dlg;
    dlg.SetTargets(t, list.GetBacksight());
    dlg.DoModal();
    EXPECT_EQ(messages.size(), 1);
    // Declining the spread ends the attempt before the store screen opens. The single entry
    // counted further down comes from the second attempt.
    EXPECT_TRUE(edited.isEmpty());
    // Accepted, but the store screen cancelled.
    storeAnswer = 0;
    ModalScript::QueueAnswer(IDOK);
    answerMessages(1);
    CMultiSetObsDlg again;
    again.SetTargets(t, list.GetBacksight());
    again.DoModal();
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(t->stored, 0);
    // A target is closed to measuring only by a completed store. After either refusal more rounds
    // can be added to it.
    EXPECT_EQ(t->canMeasure, 1);
    EXPECT_EQ(points->FindPoint("10"), nullptr);
}

// Storing the set-up from the backsight page needs all six: the backsight
// shown, its mean, a complete set-up, the reciprocal observation, not
// stored yet, and TraverseReciprocate on.
TEST_F(MultiSet, StoreSetupNeedsAllSixConditions)
{
    struct Case
    {
        const char* what;
        // Each function breaks exactly one condition after everything has been set up to hold. The
        // first case has none and proves that the common set-up is complete, without which the
        // failing cases would show nothing.
        std::function<void(CMultiSetListDlg&, TraverseCtrl&, CMultiSetObsDlg&)> spoil;
        bool can;
    } cases[] = {
        {"all hold", nullptr, true},
        {"a foresight shown", [](CMultiSetListDlg& list, TraverseCtrl&, CMultiSetObsDlg& d) {
             d.SetTargets(list.AddTarget("X"), list.GetBacksight());
             list.AddObservation("X", Shot(10.0, 90.0, 50.0, 1.8));
         }, false},
        {"no backsight mean", [](CMultiSetListDlg& list, TraverseCtrl& ctrl, CMultiSetObsDlg&) {
             // This is the backsight's only observation, so taking it out leaves nothing to
             // average when the dialog is refreshed.
             list.GetBacksight()->observations[0].used = 0;
         }, false},
        {"no complete set-up", [](CMultiSetListDlg& list, TraverseCtrl& ctrl, CMultiSetObsDlg&) {
             ctrl.GetMultiSetOrientation().StationSet = 0;
         }, false},
        {"not reciprocal", [](CMultiSetListDlg& list, TraverseCtrl& ctrl, CMultiSetObsDlg&) {
             // The shot back to 2 is reciprocal only if the earlier foresight was the present
             // station 1. Renaming it to 7 breaks that link and leaves the geometry unchanged.
             ctrl.GetDuzStat()->curForesight.SetIdTxt("7");
         }, false},
        {"stored already", [](CMultiSetListDlg& list, TraverseCtrl& ctrl, CMultiSetObsDlg&) { list.GetBacksight()->setupStored = 1; }, false},
        {"TraverseReciprocate off", [](CMultiSetListDlg& list, TraverseCtrl& ctrl, CMultiSetObsDlg&) { ctrl.TraverseReciprocate = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Station 1 was measured as the foresight from station 2 (the
        // backsight now), so the backsight shot is the reciprocal one.
        startRounds();
        // The controller lives through all the cases, so each turn of the loop writes these fields
        // and TraverseReciprocate again. Otherwise what one case spoiled would carry over into the
        // next.
        DuzStat& s = *ctrl->GetDuzStat();
        s.curStation = Pnt("2", 1000.0, 2100.0, 50.0);
        s.curForesight = Pnt("1", 1000.0, 2000.0, 50.0);
        s.curForesightShot = Shot(180.0, 90.0, 100.0, 1.5);
        s.TravInstHeight = 1.5;
        ctrl->TraverseReciprocate = 1;
        list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
        CMultiSetObsDlg dlg;
        dlg.SetTargets(list.GetBacksight(), list.GetBacksight());
        if (c.spoil)
            c.spoil(list, *ctrl, dlg);
        // The records were changed without the dialog's knowledge, so it must reduce and rebuild
        // its summary before its state is read.
        dlg.Refresh();
        EXPECT_EQ(dlg.CanStoreSetup(), c.can);
        EXPECT_EQ(dlg.GetSummary().contains(CLoadStr(23263).left(12)), c.can);
    }
}

TEST_F(MultiSet, StoringTheSetupOnTheBacksightPage)
{
    startRounds();
    store("7", 1000.0, 2200.0, 50.0);
    // This is the earlier set-up: station 2, backsight 7 at 100 m due north and foresight 1 at 100
    // m due south, hence direction 180. The shot from 1 back to 2 closes the pair.
    DuzStat& s = *ctrl->GetDuzStat();
    s.curStation = Pnt("2", 1000.0, 2100.0, 50.0);
    s.TravBacksightPnt = Pnt("7", 1000.0, 2200.0, 50.0);
    s.TravBacksightAzimuth = 0.0;
    s.TravBacksightShot = Shot(0.0, 90.0, 100.0, 1.5);
    s.curForesight = Pnt("1", 1000.0, 2000.0, 50.0);
    s.curForesightShot = Shot(180.0, 90.0, 100.0, 1.5);
    s.TravInstHeight = 1.5;
    ctrl->TraverseReciprocate = 1;
    list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CMultiSetObsDlg*>(d);
        EXPECT_EQ(dlg->GetLeftButton()->GetWindowText(), CLoadStr(23262));
        EXPECT_TRUE(leftEnabled(*dlg));
        // OnOK is called directly so that the dialog is still open afterwards and the button can
        // be seen to go dead. The setupStored flag on the backsight record is what blocks a second
        // store.
        dlg->OnOK();
        // Once per multi-set.
        EXPECT_FALSE(leftEnabled(*dlg));
        return int(IDCANCEL);
    });
    CMultiSetObsDlg dlg;
    dlg.SetTargets(list.GetBacksight(), list.GetBacksight());
    dlg.DoModal();
    EXPECT_EQ(list.GetBacksight()->setupStored, 1);
    EXPECT_TRUE(records().join('\n').contains(CLoadStr(15102)));
}

TEST_F(MultiSet, ListAddsRefusesAndSelects)
{
    startRounds();
    store("20", 1010.0, 2010.0);
    // The proposed name is deliberately one that the job already holds, so that Next ID has
    // something to step over.
    ctrl->SetNextPointId("20", 0, 0);
    int runs = 0;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CMultiSetListDlg*>(d);
        ++runs;
        // Nothing current yet: both buttons wait.
        EXPECT_FALSE(leftEnabled(*dlg));
        // A job point and an existing target are refused with the notice.
        answerMessages(1, 2);
        dlg->NameEdit().SetWindowText("20");
        dlg->OnAdd();
        dlg->NameEdit().SetWindowText("2");
        dlg->OnAdd();
        EXPECT_EQ(messages, (QStringList{CLoadStr(23212), CLoadStr(23212)}));
        // Still only the backsight: a refused name adds no row.
        EXPECT_EQ(dlg->GetTargetCount(), 1);
        // Next ID steps over the job point 20 (and the target names).
        dlg->OnNextId();
        EXPECT_EQ(dlg->NameEdit().GetWindowText(), "21");
        dlg->OnAdd();
        EXPECT_EQ(dlg->GetTargetCount(), 2);
        // A newly added target becomes the current one, which is what enables the buttons without
        // a click in the grid.
        EXPECT_EQ(dlg->GetCurrentTargetName(), "21");
        EXPECT_TRUE(dlg->NameEdit().GetWindowText().isEmpty());
        EXPECT_EQ(dlg->Grid().GetItemText(2, 0), "21");
        EXPECT_EQ(dlg->Grid().GetItemText(2, 1), "FS");
        EXPECT_EQ(dlg->Grid().GetItemImage(2, 4), 12);
        // The images in use are 12 for a target still open and 13 for a stored one, so the list
        // needs at least 14.
        EXPECT_TRUE(dlg->Grid().GetImageList() && dlg->Grid().GetImageList()->GetImageCount() > 13);
        EXPECT_EQ(dlg->Grid().GetItemText(1, 4), CLoadStr(23211));
        EXPECT_TRUE(leftEnabled(*dlg));
        // The header row picks nothing; the backsight row picks it.
        dlg->OnGridClick(0, false);
        EXPECT_EQ(dlg->GetCurrentTargetName(), "21");
        // The second argument tells a single click (false) from a double click (true). A single
        // click only makes the row current.
        dlg->OnGridClick(1, false);
        EXPECT_EQ(dlg->GetCurrentTargetName(), "2");
        return int(IDOK);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    EXPECT_EQ(runs, 1);
    // OK told the driver the backsight comes next.
    EXPECT_EQ(driver.GetLastTargetKind(), 2);
}

TEST_F(MultiSet, CancelAsksOnlyWithUnstoredTargets)
{
    startRounds();
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    EXPECT_TRUE(messages.isEmpty());

    list.AddTarget("P");
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        answerMessages(0); // keep the dialog open
        // Cancelling is tried twice: answered with no here, where the dialog must survive, then
        // with yes through the returned IDCANCEL. That makes two questions in all.
        d->OnCancel();
        EXPECT_EQ(messages, QStringList{CLoadStr(23213)});
        answerMessages(1);
        return int(IDCANCEL);
    });
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(unanswered.isEmpty());
}

// The controller's flow through the real list: the backsight's own
// observation first, a measured shot for the current target, and the end.
TEST_F(MultiSet, ControllerFlowThroughTheList)
{
    // The hook builds the real list dialog and returns null for the other kinds. It is set before
    // connect() is called again.
    traverseHost().makeModeDialog = [](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
        if (kind == ModeDialogKind::MultiSetList)
            return std::make_unique<MultiSetListModeDialog>();
        return nullptr;
    };
    connect();
    orientDueNorth();
    answerMessages(1); // use the current set-up
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CMultiSetListDlg*>(d);
        dlg->NameEdit().SetWindowText("30");
        dlg->OnAdd();
        return int(IDOK);
    });
    ctrl->RunMultiSet(0);
    auto* list = dynamic_cast<MultiSetListModeDialog*>(ctrl->GetModeDialog(ModeDialogKind::MultiSetList));
    ASSERT_NE(list, nullptr);
    // The reference is still read after the rounds have ended, which relies on the controller
    // keeping the mode dialog when the list closes.
    CMultiSetListDlg& dlg = list->Dialog();
    EXPECT_EQ(dlg.GetBacksight()->name, "2");
    // The backsight already has one face-1 observation although no shot was passed in: the start
    // takes it from the set-up in use.
    EXPECT_EQ(dlg.GetBacksight()->usedCount[0], 1);
    EXPECT_EQ(barModes.last(), 3);
    EXPECT_EQ(mapPrompt(), CLoadStr(25982).arg("30"));

    const Shot shot(45.0, 275.0, 20.0, 1.8);
    // The list opens again as soon as the shot has been added, so the answers to it must be queued
    // before the shot is handed over.
    ModalScript::QueueAnswer(IDCANCEL);
    answerMessages(1); // close with target 30 unstored
    ctrl->RunMultiSet(2, &shot);
    const structMultiSetListRec* t = dlg.FindTarget("30");
    ASSERT_EQ(t->observations.size(), 1u);
    EXPECT_EQ(t->usedCount[1], 1);
    // Zenith 275 is face 2, so direction 45 is kept as 45 + 180 = 225 and counted under index 1.
    EXPECT_NEAR(t->observations[0].shot.GetHA(), 225.0, 1e-9);
    EXPECT_EQ(barRestores, 1);
    EXPECT_TRUE(mapPrompt().isEmpty());
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}


TEST_F(MultiSet, TurningToFaceTwoWithTheSearchModeBorrowed)
{
    FakeInstrument robot{"\x03"};
    connectRobot(robot);
    ASSERT_EQ(driver.GetSearchSettings().Mode, 4096);
    ASSERT_TRUE(driver.CanTurn());
    startRounds();
    structMultiSetListRec* t = list.AddTarget("P");
    // Two face-1 readings against one in face 2: the face with fewer used readings is turned to
    // next. From 30 and 80 that is 30 + 180 = 210 and 360 - 80 = 280.
    list.AddObservation("P", Shot(30.0, 80.0, 50.0, 1.8));
    list.AddObservation("P", Shot(30.0, 80.0, 50.0, 1.8));
    list.AddObservation("P", Shot(210.0, 280.0, 50.0, 1.8));

    // The turn the driver sends for a direction, as reference.
    auto turnCommand = [&](double hz, double v) {
        // Remembering how many commands were sent so far limits the search to those caused by this
        // turn. The T10 filter drops the rest of the traffic.
        const int from = int(robot.Commands().size());
        driver.TurnTo(hz, v, 1);
        QList<QByteArray> out;
        for (const QByteArray& c : robot.Commands().mid(from))
            if (c.startsWith("T10"))
                out << c;
        return out;
    };
    // The expected command is recorded from a direct TurnTo and compared later, so the test does
    // not depend on how the driver encodes angles.
    const QList<QByteArray> toFace2 = turnCommand(210.0, 280.0);
    ASSERT_FALSE(toFace2.isEmpty()) << QByteArrayList(robot.Commands()).join('|').toStdString();

    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CMultiSetListDlg*>(d);
        dlg->OnGridClick(2, false);
        return int(IDOK);
    });
    answerMessages(1); // the narrowed search notice
    const int from = int(robot.Commands().size());
    EXPECT_EQ(list.DoModal(), IDOK);
    QList<QByteArray> turns;
    for (const QByteArray& c : robot.Commands().mid(from))
        if (c.startsWith("T10"))
            turns << c;
    EXPECT_EQ(turns, toFace2);
    EXPECT_EQ(messages, QStringList{CLoadStr(23219)});
    // Mode 32 is in force only while the rounds run. The user's 4096 is held by the driver until
    // the rounds are cancelled or started anew.
    EXPECT_EQ(driver.GetSearchSettings().Mode, 32);
    EXPECT_EQ(driver.GetLastTargetKind(), 1);

    // Equal counts turn to face 1.
    list.AddObservation("P", Shot(210.0, 280.0, 50.0, 1.8));
    // The fourth observation makes it two against two, and a tie goes to face 1.
    EXPECT_EQ(t->usedCount[0], t->usedCount[1]);
    const QList<QByteArray> toFace1 = turnCommand(30.0, 80.0);
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        dynamic_cast<CMultiSetListDlg*>(d)->OnGridClick(2, false);
        return int(IDOK);
    });
    const int from2 = int(robot.Commands().size());
    // No answer is queued for a search notice this time, because the mode is already switched and
    // must not be switched or announced again.
    list.DoModal();
    turns.clear();
    for (const QByteArray& c : robot.Commands().mid(from2))
        if (c.startsWith("T10"))
            turns << c;
    EXPECT_EQ(turns, toFace1);

    // Cancel gives the user's search mode back, with its notice.
    messages.clear();
    ModalScript::QueueAnswer(IDCANCEL);
    // The answers are used in order: the question about unstored targets comes first, and only a
    // yes there leads to the search mode being restored with its notice.
    answerMessages(1); // close with P unstored
    answerMessages(1); // the notice
    list.DoModal();
    EXPECT_EQ(messages, (QStringList{CLoadStr(23213), CLoadStr(23218)}));
    EXPECT_EQ(driver.GetSearchSettings().Mode, 4096);
    EXPECT_EQ(list.IsSearchSwitched(), 0);
}

TEST_F(MultiSet, TheBorrowedSearchModeIsNeverSaved)
{
    T2 t;
    // The profile lists made first, as the program has them.
    TiXmlElement lists("Profiles");
    t.SaveTsProfiles(&lists);
    ASSERT_EQ(t.SelectModel(CMultiSetListDlg::SearchModel, 1), 1);
    T2SearchSettings wide = t.GetSearchSettings();
    wide.Mode = 4096;
    t.SetSearchSettings(wide);
    // Before a profile save, and on disconnect.
    t.HoldSearchMode(32);
    EXPECT_EQ(t.GetSearchSettings().Mode, 32);
    // The profile is remembered to make sure that the save left the same one selected. Otherwise
    // the mode read below could belong to another profile.
    const CProfileT2* held = t.GetTsProfile();
    TiXmlElement parent("Profiles");
    t.SaveTsProfiles(&parent);
    ASSERT_EQ(t.GetTsProfile(), held);
    // Saving puts the user's mode back and ends the hold, so the temporary 32 cannot reach the
    // saved profile.
    EXPECT_EQ(t.GetSearchSettings().Mode, 4096);
    EXPECT_EQ(t.IsSearchModeHeld(), 0);
    t.HoldSearchMode(32);
    t.Disconnect();
    EXPECT_EQ(t.GetSearchSettings().Mode, 4096);
    // A mode the user set meanwhile stays.
    t.HoldSearchMode(32);
    T2SearchSettings s = t.GetSearchSettings();
    s.Mode = 1024;
    t.SetSearchSettings(s);
    // The held mode is restored only if the driver still shows the mode that was borrowed. Here it
    // shows 1024 instead of 32, so nothing is changed and 0 is returned.
    EXPECT_EQ(t.RestoreHeldSearchMode(), 0);
    EXPECT_EQ(t.GetSearchSettings().Mode, 1024);
}

TEST_F(MultiSet, ANewStartGivesTheSearchModeBack)
{
    FakeInstrument robot{"\x03"};
    connectRobot(robot);
    startRounds();
    answerMessages(1);
    list.SwitchSearchMode();
    EXPECT_EQ(driver.GetSearchSettings().Mode, 32);
    answerMessages(1);
    // Starting anew also ends a borrowing left over from the previous rounds, with the same notice
    // as a cancel, so the next rounds begin from the user's own mode.
    list.StartMultiSet("2");
    EXPECT_EQ(driver.GetSearchSettings().Mode, 4096);
    EXPECT_EQ(messages, (QStringList{CLoadStr(23219), CLoadStr(23218)}));
}

TEST_F(MultiSet, DoubleClickOpensTheObservationsAndAStoredTargetStaysShut)
{
    startRounds();
    list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
    structMultiSetListRec* t = list.AddTarget("10");
    list.AddObservation("10", Shot(90.0, 90.0, 50.0, 1.8));
    int observed = 0;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CMultiSetListDlg*>(d);
        // OK without a current target does nothing.
        dlg->OnOK();
        EXPECT_EQ(dlg->GetCurrent(), nullptr);
        // This answer is queued from inside the running handler because the observation dialog
        // opens within the double click below, while the list's own DoModal is still active.
        ModalScript::QueueAnswer([&](CDialog* o, const QString&) {
            observed += dynamic_cast<CMultiSetObsDlg*>(o) != nullptr;
            return int(IDOK); // stores the point
        });
        dlg->OnGridClick(2, true);
        // Stored: its image changes and it cannot be measured again.
        EXPECT_EQ(dlg->Grid().GetItemImage(2, 4), 13);
        // The target is still current, but a stored target cannot be measured again, so the button
        // goes dead as soon as the observation dialog closes.
        EXPECT_FALSE(leftEnabled(*dlg));
        return int(IDCANCEL); // all stored: no question
    });
    list.DoModal();
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(t->stored, 1);
    EXPECT_NE(points->FindPoint("10"), nullptr);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}
