// The measurement-mode hooks of the observation controller: the dialog
// modes with scripted results, the map picks of the reference-point modes,
// the vertical plane, multi-set rounds and moving the instrument.
#include <gtest/gtest.h>

#include <QList>
#include <cmath>
#include <deque>
#include <map>

#include "SetupFixture.h"
#include "setup/ModeDialogs.h"
#include "setup/OrientateSetupDlg.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"

using namespace setuptest;

namespace {

// A mode dialog that answers its modal runs from a script and remembers
// what it was handed.
class ScriptedDialog : public TraverseModeDialog
{
public:
    // One call of SetShot. Only the presence of the shot is kept, because the pointer need not be
    // valid after the call.
    struct ShotCall
    {
        bool hasShot;
        int mode, clear;
    };
    // The modal results still to be given, taken from the front, one for each run.
    std::deque<int> results;
    int runs = 0;
    QList<ShotCall> shotCalls;
    QList<std::pair<int, Pnt>> picked;
    QList<std::pair<QString, Shot>> observations;
    QStringList setsStarted;
    QString currentTarget;
    const Pnt* benchmarkPoint = nullptr;
    // A copy of the point taken during the call. The tests use the pointer only to tell null from
    // set and read coordinates from here.
    Pnt benchmarkCopy;
    double benchmarkHeight = NOVALUE;
    int benchmarkCalls = 0;
    int modeless = 0, started = 0;

    int DoModal() override
    {
        ++runs;
        // An empty script answers 2, which the controller takes as a cancel, so a run that no test
        // planned ends the mode instead of repeating it.
        if (results.empty())
            return 2;
        const int r = results.front();
        results.pop_front();
        return r;
    }
    void SetShot(const Shot* shot, int mode, int clear) override { shotCalls.append({shot != nullptr, mode, clear}); }
    void SetBenchmark(const Pnt* point, double height, const Shot&) override
    {
        ++benchmarkCalls;
        benchmarkPoint = point;
        benchmarkCopy = point ? *point : Pnt();
        benchmarkHeight = height;
    }
    void SetPickedPoint(int slot, const Pnt& point) override { picked.append({slot, point}); }
    void ShowModeless() override { ++modeless; }
    void Start() override { ++started; }
    // A new set drops the earlier observations, so the list always shows what was added since the
    // last start.
    void StartMultiSet(const QString& id) override
    {
        setsStarted << id;
        observations.clear();
    }
    void AddObservation(const QString& id, const Shot& shot) override { observations.append({id, shot}); }
    QString GetCurrentTargetName() const override { return currentTarget; }
};

// Fixture in which every mode dialog is a ScriptedDialog, so the tests see only what the
// controller does around a dialog: bar, prompt, picks and posted commands. Results are put into
// scripted before the first run of a kind. Once a dialog is made, its own results have to be
// changed. Host calls are counted, and a pick is ended with finishPick.
class Hooks : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        attachMapView();
        TraverseCtrlHost& h = traverseHost();
        h.makeModeDialog = [this](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
            // Lets a test play a host that cannot supply a dialog.
            if (!makeDialogs)
                return nullptr;
            auto d = std::make_unique<ScriptedDialog>();
            // The script is copied at this moment. Later changes to the map do not reach a dialog
            // that already exists.
            d->results = scripted[kind];
            // The controller owns the dialog after the return. This raw pointer is for looking
            // only and relies on the controller keeping the dialog.
            made[kind] = d.get();
            return d;
        };
        h.postMeasure = [this] { ++measurePosts; };
        h.enterSelectPoint = [this](const QString& prompt, std::function<void(int, const Pnt*)> done) {
            pickPrompts << prompt;
            pickDone = std::move(done);
        };
        h.leaveSelectPoint = [this] { ++picksLeft; };
        h.resetMapOperator = [this] { ++operatorResets; };
        h.postMainCommand = [this](int c) { mainCommands << c; };
        h.restoreFullScreen = [this] { ++fullScreenRestores; };
    }
    // Ends the pick the controller asked for.
    void finishPick(int command, const Pnt* point)
    {
        ASSERT_TRUE(bool(pickDone));
        // The member is emptied before the call because the callback may ask for another pick at
        // once, as after a refused station. Clearing it afterwards would throw that new request
        // away.
        auto done = std::move(pickDone);
        pickDone = nullptr;
        done(command, point);
    }
    // Looks with count first, since indexing the map would insert a null entry for a kind that was
    // never made.
    ScriptedDialog* dialog(ModeDialogKind kind) { return made.count(kind) ? made[kind] : nullptr; }
    QString prompt() const { return mapPrompt(); }

    bool makeDialogs = true;
    std::map<ModeDialogKind, std::deque<int>> scripted;
    std::map<ModeDialogKind, ScriptedDialog*> made;
    int measurePosts = 0, picksLeft = 0, operatorResets = 0, fullScreenRestores = 0;
    QStringList pickPrompts;
    QList<int> mainCommands;
    std::function<void(int, const Pnt*)> pickDone;
};

} // namespace

// ---- dialog modes -----------------------------------------------------------------------

TEST_F(Hooks, DialogModesKeepOrRestoreTheBarAndMeasureOnlyWhenQuick)
{
    using K = ModeDialogKind;
    struct Case
    {
        const char* name;
        K kind;
        std::function<int(TraverseCtrl&, const Shot*)> hook;
        bool withShot;
        // The result the dialog returns, and whether quick measuring is on.
        int result, quick;
        // The expected values: return value of the hook, bar restores, posted measurements, and
        // the mode and clear flags handed to SetShot.
        int answer, restores, posts, mode, clear;
    };
    // Result 2 is the only refusal. It returns 0 and restores the bar, while 1, 3 and 4 all return
    // 1 and leave the bar. A measurement is posted only when the dialog was accepted and quick is
    // on. Mode is 0 for horizontal and 1 for vertical, and clear is 1 when a mode starts and 0
    // when a shot arrives, so that the earlier shot survives.
    const Case cases[] = {
        {"horizontal offset accepted, quick", K::AngleOffset,
         [](TraverseCtrl& c, const Shot*) { return c.RunHorzAngleOffset(); }, false, 1, 1, 1, 0, 1, 0, 1},
        {"horizontal offset cancelled, quick", K::AngleOffset,
         [](TraverseCtrl& c, const Shot*) { return c.RunHorzAngleOffset(); }, false, 2, 1, 0, 1, 0, 0, 1},
        {"horizontal offset accepted", K::AngleOffset, [](TraverseCtrl& c, const Shot*) { return c.RunHorzAngleOffset(); },
         false, 1, 0, 1, 0, 0, 0, 1},
        {"vertical offset shot, result 4, quick", K::AngleOffset,
         [](TraverseCtrl& c, const Shot* s) { return c.OnVertAngleOffsetShot(s); }, true, 4, 1, 1, 0, 1, 1, 0},
        {"vertical offset run cancelled", K::AngleOffset,
         [](TraverseCtrl& c, const Shot*) { return c.RunVertAngleOffset(); }, false, 2, 0, 0, 1, 0, 1, 1},
        {"horizontal offset shot, result 3", K::AngleOffset,
         [](TraverseCtrl& c, const Shot* s) { return c.OnHorzAngleOffsetShot(s); }, true, 3, 1, 1, 0, 1, 0, 0},
        {"vertical offset run accepted, quick", K::AngleOffset,
         [](TraverseCtrl& c, const Shot*) { return c.RunVertAngleOffset(); }, false, 1, 1, 1, 0, 1, 1, 1},
        {"horizontal offset shot cancelled", K::AngleOffset,
         [](TraverseCtrl& c, const Shot* s) { return c.OnHorzAngleOffsetShot(s); }, true, 2, 1, 0, 1, 0, 0, 0},
    };
    const Shot shot(10.0, 90.0, 25.0, 1.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dialogs are kept by the controller: a made one takes the next script.
        scripted[c.kind] = {c.result};
        if (ScriptedDialog* kept = dialog(c.kind)) {
            kept->results = {c.result};
            kept->shotCalls.clear();
        }
        // The counters run on over the cases, so they start again at zero for each.
        barRestores = measurePosts = 0;
        ctrl->QuickMeasureMode = c.quick;
        EXPECT_EQ(c.hook(*ctrl, c.withShot ? &shot : nullptr), c.answer);
        EXPECT_EQ(barRestores, c.restores);
        EXPECT_EQ(measurePosts, c.posts);
        ScriptedDialog* d = dialog(c.kind);
        ASSERT_NE(d, nullptr);
        // One hook call must hand over the shot exactly once, including the null shot at the start
        // of a mode.
        ASSERT_EQ(d->shotCalls.size(), 1);
        EXPECT_EQ(d->shotCalls[0].hasShot, c.withShot);
        EXPECT_EQ(d->shotCalls[0].mode, c.mode);
        EXPECT_EQ(d->shotCalls[0].clear, c.clear);
    }
}

// The real dialog keeps its slots between the sight and the reflector, so the controller has to
// reopen the same object and not build a new one.
TEST_F(Hooks, DialogsAreMadeOnceAndKeptBetweenRuns)
{
    // Both results go in before the first run, because the script is copied when the dialog is
    // made.
    scripted[ModeDialogKind::AngleOffset] = {1, 1};
    ctrl->RunHorzAngleOffset();
    ScriptedDialog* first = dialog(ModeDialogKind::AngleOffset);
    ctrl->OnHorzAngleOffsetShot(nullptr);
    EXPECT_EQ(dialog(ModeDialogKind::AngleOffset), first);
    EXPECT_EQ(first->runs, 2);
}

// A missing dialog must end like a cancel: answer 0, the bar restored and nothing measured.
TEST_F(Hooks, WithoutADialogTheModeIsRefused)
{
    makeDialogs = false;
    // Quick is on so that the count of 0 posts below means something. With quick off, nothing
    // would be posted anyway.
    ctrl->QuickMeasureMode = 1;
    EXPECT_EQ(ctrl->RunHorzAngleOffset(), 0);
    EXPECT_EQ(barRestores, 1);
    EXPECT_EQ(measurePosts, 0);
    EXPECT_EQ(ctrl->RunTrilateration(), 0);
}

// This mode needs shots while its dialog stays open, so it is started and shown without a modal
// run.
TEST_F(Hooks, TrilaterationRunsModeless)
{
    EXPECT_EQ(ctrl->RunTrilateration(), 1);
    ScriptedDialog* d = dialog(ModeDialogKind::Trilateration);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->modeless, 1);
    EXPECT_EQ(d->started, 1);
    EXPECT_EQ(d->runs, 0);
}

// ---- check shot, benchmark, check backsight ------------------------------------------

TEST_F(Hooks, CheckShotRefusesTheStationAndTakesTheBacksight)
{
    orientDueNorth();
    ctrl->StartPickCheckPoint();
    ASSERT_EQ(pickPrompts, QStringList{CLoadStr(25995)});
    EXPECT_EQ(ctrl->GetPendingPoint(), nullptr);

    // Queued before the pick ends, because the refusal message comes up inside finishPick.
    answerMessages(1);
    const Pnt station("1", 1000.0, 2000.0, 50.0);
    // Point 1 is the station itself, and a check shot to the place where the instrument stands
    // cannot be measured.
    finishPick(2382, &station);
    EXPECT_EQ(messages, QStringList{CLoadStr(15497)});
    EXPECT_EQ(pickPrompts.size(), 2) << "a new pick follows the refusal";
    EXPECT_EQ(ctrl->GetPendingPoint(), nullptr);

    const Pnt backsight("2", 1000.0, 2100.0, 50.0);
    finishPick(2382, &backsight);
    ASSERT_NE(ctrl->GetPendingPoint(), nullptr);
    EXPECT_EQ(ctrl->GetPendingPoint()->GetY(), 2100.0);
    EXPECT_EQ(prompt(), CLoadStr(25982).arg("2"));
    EXPECT_EQ(barModes.last(), 26);
    // Both picks were left, the refused one too. The map operator stays as it is, since no pick
    // was cancelled.
    EXPECT_EQ(picksLeft, 2);
    EXPECT_EQ(operatorResets, 0);

    ctrl->ClearPendingPoint();
    EXPECT_EQ(ctrl->GetPendingPoint(), nullptr);
    EXPECT_TRUE(prompt().isEmpty());
    // The only restore so far. Taking the backsight as check point did not touch the bar beyond
    // entering mode 26.
    EXPECT_EQ(barRestores, 1);
}

// A pick can end without a point in two ways. Both restore the bar and leave no pending point, but
// only command 2383 also resets the map operator.
TEST_F(Hooks, CancelledCheckPickResetsOperatorAndBar)
{
    for (int command : {2383, 2382}) {
        SCOPED_TRACE(command);
        barRestores = operatorResets = 0;
        ctrl->StartPickCheckPoint();
        finishPick(command, nullptr);
        EXPECT_EQ(ctrl->GetPendingPoint(), nullptr);
        EXPECT_EQ(barRestores, 1);
        EXPECT_EQ(operatorResets, command == 2382 ? 0 : 1);
    }
}

// The height is read from the driver when the mode starts, and the target height of the later shot
// does not replace it. Result 3 of the dialog asks for a map pick, after which the same dialog
// runs again with the point.
TEST_F(Hooks, BenchmarkTakesTheInstrumentHeightAndAPickedPoint)
{
    driver.SetTargetHeight(1.62, 4);
    scripted[ModeDialogKind::Benchmark] = {3, 1};
    ctrl->StartBenchmark();
    EXPECT_EQ(barModes.last(), 24);
    EXPECT_EQ(prompt(), CLoadStr(25993));
    EXPECT_DOUBLE_EQ(ctrl->GetBenchmarkHeight(), 1.62);

    // The target height of 1.3 differs from the 1.62 set above, so the check on the dialog's
    // height shows which one was used.
    const Shot shot(30.0, 88.0, 12.0, 1.3);
    ctrl->OnBenchmarkShot(&shot);
    EXPECT_TRUE(prompt().isEmpty());
    EXPECT_EQ(barRestores, 1);
    ScriptedDialog* d = dialog(ModeDialogKind::Benchmark);
    ASSERT_NE(d, nullptr);
    // On the first run no benchmark has been chosen yet, and the dialog is told so with a null
    // point.
    EXPECT_EQ(d->benchmarkPoint, nullptr);
    EXPECT_DOUBLE_EQ(d->benchmarkHeight, 1.62);
    ASSERT_EQ(pickPrompts, QStringList{CLoadStr(25994)});

    const Pnt bm("BM1", 10.0, 20.0, 101.5);
    finishPick(2382, &bm);
    // One call with the shot and one more after the pick, each followed by a run.
    EXPECT_EQ(d->benchmarkCalls, 2);
    ASSERT_NE(d->benchmarkPoint, nullptr);
    EXPECT_DOUBLE_EQ(d->benchmarkCopy.GetZ(), 101.5);
    EXPECT_EQ(d->runs, 2);
}

// No script is set, so the dialog answers 2. Bar and full screen must still be restored once each.
TEST_F(Hooks, CheckBacksightRunsItsDialogAndRestoresTheScreen)
{
    const Shot shot(0.01, 90.0, 100.0, 1.5);
    ctrl->OnCheckBacksightShot(&shot);
    ScriptedDialog* d = dialog(ModeDialogKind::CheckBacksight);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->runs, 1);
    ASSERT_EQ(d->shotCalls.size(), 1);
    EXPECT_TRUE(d->shotCalls[0].hasShot);
    EXPECT_EQ(barRestores, 1);
    EXPECT_EQ(fullScreenRestores, 1);
}

// ---- vertical plane ----------------------------------------------------------------------

namespace {

// Places everything so that results can be worked out by hand. The station is at the origin,
// circle readings equal grid azimuths, and both instrument and target height are 0, so the Z of a
// point is just the vertical part of the shot. The plane is X = 10.
class Plane : public Hooks
{
protected:
    // Station at the origin with its circle reading equal to the grid
    // azimuth; plane points A (10, 0) and B (10, 10).
    void SetUp() override
    {
        Hooks::SetUp();
        store("S", 0.0, 0.0, 0.0);
        COrientate& o = ctrl->GetCurrentOrientation();
        o.SetStationPoint("S");
        // The flags are set directly, which makes the set-up count as complete without going
        // through the set-up dialog.
        o.StationSet = o.HeightSet = o.BacksightObserved = 1;
        o.BacksightAzimuth = 0.0;
        o.BacksightShot = Shot(0.0, 90.0, 10.0, 0.0);
        o.InstrumentHeight = 0.0;
        driver.SetTargetHeight(0.0, 4);
        ctrl->GetDuzStat()->planePoint1 = Pnt("A", 10.0, 0.0, 0.0);
        ctrl->GetDuzStat()->planePoint2 = Pnt("B", 10.0, 10.0, 0.0);
    }
    // Turns a shot back into coordinates through the driver, so that a projected shot is judged by
    // the point it gives. EXPECT is used because ASSERT needs a function that returns void.
    Pnt reduce(const Shot& shot)
    {
        Pnt p;
        EXPECT_EQ(driver.ComputePointFromShot(shot, &p, 0, &ctrl->GetCurrentOrientation()), 1);
        return p;
    }
};

} // namespace

// At azimuth 45 the sight meets X = 10 in (10, 10), at a horizontal distance of the square root of
// 200, 14.1421. With zenith 80 the height is 14.1421 / tan 80 = 2.4937 and the slope distance
// 14.1421 / sin 80 = 14.3603.
TEST_F(Plane, SightMeetsThePlaneInClosedForm)
{
    const double h = std::sqrt(200.0);
    const double v = h / std::tan(80.0 * kRadPerDeg);
    Shot shot(45.0, 80.0, NOVALUE, 1.7);
    ASSERT_EQ(ctrl->ProjectShotToPlane(shot), 1);
    // The literal is rounded to four decimals, hence the wider tolerance than in the other checks.
    EXPECT_NEAR(shot.GetSD() * std::sin(shot.GetZA() * kRadPerDeg), 14.1421, 1e-4);
    EXPECT_NEAR(shot.GetSD() * std::cos(shot.GetZA() * kRadPerDeg), v, 1e-9);
    EXPECT_NEAR(shot.GetZA(), 80.0, 1e-9);
    // The projected point is on the plane itself and not at the foot of a pole, so the 1.7 has to
    // be replaced by 0.
    EXPECT_EQ(shot.GetTH(), 0.0);
    const Pnt p = reduce(shot);
    EXPECT_NEAR(p.GetX(), 10.0, 1e-9);
    EXPECT_NEAR(p.GetY(), 10.0, 1e-9);
    EXPECT_NEAR(p.GetZ(), v, 1e-9);

    // Zenith 90: the slope distance is the horizontal one.
    Shot level(45.0, 90.0, NOVALUE, 1.7);
    ASSERT_EQ(ctrl->ProjectShotToPlane(level), 1);
    EXPECT_NEAR(level.GetSD(), h, 1e-9);
}

// Reading 225 with zenith 280 is the second-face form of 45 and 80, since 225 - 180 = 45 and 360 -
// 280 = 80. The job reckoned from south changes the azimuth numbers, not the sight on the ground.
// Both must meet the plane in (10, 10).
TEST_F(Plane, FaceTwoAndAJobFromSouthGiveTheSamePoint)
{
    Shot face2(225.0, 280.0, NOVALUE, 1.7);
    ASSERT_EQ(ctrl->ProjectShotToPlane(face2), 1);
    const Pnt p2 = reduce(face2);
    EXPECT_NEAR(p2.GetX(), 10.0, 1e-9);
    EXPECT_NEAR(p2.GetY(), 10.0, 1e-9);
    EXPECT_GT(face2.GetZA(), 180.0) << "the shot stays a face-2 shot";

    // Directions reckoned from south: the set-up's azimuth is 180 for grid north.
    app.utility.SetDirection(DIR_ReversedAzimuth, 0);
    ctrl->GetCurrentOrientation().BacksightAzimuth = 180.0;
    Shot south(45.0, 80.0, NOVALUE, 1.7);
    ASSERT_EQ(ctrl->ProjectShotToPlane(south), 1);
    // Reduced while the job still reckons from south, because the set-up azimuth of 180 is valid
    // only under that setting. The setting is put back straight afterwards.
    const Pnt ps = reduce(south);
    app.utility.SetDirection(DIR_Azimuth, 0);
    EXPECT_NEAR(ps.GetX(), 10.0, 1e-9);
    EXPECT_NEAR(ps.GetY(), 10.0, 1e-9);
}

// At azimuth 30 the sight meets X = 10 at Y = 10 / tan 30 = 17.3205. The projection only completes
// the shot, and the point and its records come from StoreShot.
TEST_F(Plane, TheProjectedShotIsStoredOnThePlaneWithItsRecord)
{
    Shot shot(30.0, 85.0, NOVALUE, 1.7);
    ASSERT_EQ(ctrl->ProjectShotToPlane(shot), 1);
    // Taken after the projection, so only what the storing writes is examined.
    const int mark = int(records().size());
    Pnt stored;
    ASSERT_EQ(ctrl->StoreShot(shot, MK_VerticalPlane, "P1", &stored), 1);
    EXPECT_NEAR(stored.GetX(), 10.0, 1e-9);
    EXPECT_NEAR(stored.GetY(), 10.0 / std::tan(30.0 * kRadPerDeg), 1e-9);
    const QStringList written = records().mid(mark);
    ASSERT_FALSE(written.isEmpty());
    // The note with the names of both plane points has to come first, ahead of the records of the
    // point.
    EXPECT_EQ(written.first(), "--VS,PAA,PBB");
}

// Three sights without a usable meeting point. One is within 0.05 degrees of the zenith, one runs
// along Y and so parallel to X = 10, and one points away, where the line would meet the plane only
// at a negative distance.
TEST_F(Plane, SightsThatMissThePlaneAreNotProjected)
{
    struct Case
    {
        const char* name;
        double ha, za;
    };
    for (const Case& c : {Case{"at the zenith", 45.0, 0.05}, Case{"parallel", 0.0, 80.0},
                          Case{"behind the instrument", 225.0, 80.0}}) {
        SCOPED_TRACE(c.name);
        Shot shot(c.ha, c.za, NOVALUE, 1.7);
        const Shot before = shot;
        EXPECT_EQ(ctrl->ProjectShotToPlane(shot), 0);
        // A refused projection leaves the shot exactly as it was, with no half-written distance or
        // height.
        EXPECT_EQ(shot, before);
    }
}

// Result 3 asks for the first plane point, and the two results of 1 accept the dialog, once after
// the pick and once on the second run.
TEST_F(Plane, DialogPicksPlanePointsAndEntersModeTen)
{
    scripted[ModeDialogKind::PlanarProjection] = {3, 1, 1};
    ctrl->RunPlanarProjection();
    ASSERT_EQ(pickPrompts, QStringList{CLoadStr(25978)});
    // A moved onto B: the plane has no direction, mode 10 is not entered.
    const Pnt onB("9", 10.0, 10.0, 0.0);
    finishPick(2382, &onB);
    // The picked point is kept even though it makes the plane unusable. Only entering the mode is
    // refused.
    EXPECT_EQ(ctrl->GetDuzStat()->planePoint1, onB);
    EXPECT_TRUE(barModes.isEmpty());
    EXPECT_EQ(barRestores, 1);

    ctrl->GetDuzStat()->planePoint1 = Pnt("A", 10.0, 0.0, 0.0);
    ctrl->RunPlanarProjection();
    // The list holds a single 10, so the first attempt added nothing to it.
    EXPECT_EQ(barModes, QList<int>{10});
}

// Results 3 and 4 each ask for a pick with its own prompt, and 1 ends the definition and posts the
// menu command.
TEST_F(Hooks, TraverseDefinitionPicksItsPointsThenGoesToTheMenu)
{
    scripted[ModeDialogKind::TraverseDefine] = {3, 4, 1};
    ctrl->RunTraverseDefine();
    ASSERT_EQ(pickPrompts, QStringList{CLoadStr(25976)});
    const Pnt second("5", 1.0, 2.0, 3.0);
    finishPick(2382, &second);
    ASSERT_EQ(pickPrompts.size(), 2);
    EXPECT_EQ(pickPrompts[1], CLoadStr(25977));
    // The second pick is given up. The dialog still comes back for its last result, but no point
    // is handed over.
    finishPick(2383, nullptr);
    ScriptedDialog* d = dialog(ModeDialogKind::TraverseDefine);
    ASSERT_EQ(d->picked.size(), 1);
    // The point picked after result 3 goes to slot 2.
    EXPECT_EQ(d->picked[0].first, 2);
    EXPECT_EQ(d->picked[0].second, second);
    EXPECT_EQ(mainCommands, QList<int>{2589});
    EXPECT_EQ(ctrl->GetTraverseData(), d);
}

// ---- multi-set rounds -------------------------------------------------------------------------

TEST_F(Hooks, MultiSetOnAnAzimuthOnlySetup)
{
    // Without a backsight point, the multi-set list has no name to show for the backsight.
    orientDueNorth(false);
    scripted[ModeDialogKind::MultiSetList] = {1, 2};
    answerMessages(1);
    ctrl->RunMultiSet(0);
    EXPECT_EQ(messages, QStringList{CLoadStr(26008)});
    ScriptedDialog* list = dialog(ModeDialogKind::MultiSetList);
    ASSERT_NE(list, nullptr);
    // This string resource takes the place of the missing backsight name, both as the start of the
    // set and as the target of its first observation.
    const QString row = CLoadStr(23214);
    EXPECT_EQ(list->setsStarted, QStringList{row});
    ASSERT_EQ(list->observations.size(), 1);
    EXPECT_EQ(list->observations[0].first, row);
    // The backsight reading already taken opens the set, so it need not be measured again.
    EXPECT_EQ(list->observations[0].second, ctrl->GetCurrentOrientation().BacksightShot);
    EXPECT_EQ(ctrl->GetMultiSetOrientation().StationPoint, ctrl->GetCurrentOrientation().StationPoint);
    EXPECT_EQ(barModes.last(), 3);
    // Nothing to measure yet: the prompt names an empty target.
    EXPECT_EQ(prompt(), CLoadStr(25982).arg(QString()));

    // A shot while the list names no target is ignored.
    const Shot shot(33.0, 91.0, 40.0, 1.5);
    // Step 2 brings a measured shot. With no target named, the shot belongs to nothing, so it is
    // neither added nor is the list shown again.
    ctrl->RunMultiSet(2, &shot);
    EXPECT_EQ(list->observations.size(), 1);
    EXPECT_EQ(list->runs, 1);

    list->currentTarget = "4";
    ctrl->RunMultiSet(2, &shot);
    ASSERT_EQ(list->observations.size(), 2);
    EXPECT_EQ(list->observations[1].first, "4");
    // The second run answers 2, which ends the mode and gives back the bar and an empty prompt.
    EXPECT_EQ(list->runs, 2);
    EXPECT_EQ(barRestores, 1);
    EXPECT_TRUE(prompt().isEmpty());
}

// Answering no to the question means not using the set-up in force. The set-up dialog opens
// instead and hands its result to the multi-set only, while the current orientation must stay as
// it is.
TEST_F(Hooks, MultiSetAnsweredNoLeadsThroughTheSetupDialog)
{
    connect();
    orientDueNorth();
    store("3", 1050.0, 2000.0, 50.0);
    scripted[ModeDialogKind::MultiSetList] = {2};
    answerMessages(0);
    ctrl->RunMultiSet(0);
    COrientateSetupDlg* setup = ctrl->GetSetupDialog();
    ASSERT_NE(setup, nullptr);
    // Tells the set-up dialog that a multi-set starts when it is confirmed, in place of the usual
    // backsight measurement.
    EXPECT_EQ(setup->MultiSetFollows, 1);

    // The user sets up on 1 with 3 as backsight and presses the start button.
    StationSetup s = setup->GetSetup();
    s.Orientation.SetStationPoint("1");
    s.Orientation.SetBacksightPoint("3");
    s.Orientation.StationSet = 1;
    setup->SetSetup(s);
    setup->OnOK();
    ScriptedDialog* list = dialog(ModeDialogKind::MultiSetList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->setsStarted, QStringList{"3"});
    // Nothing has been observed to the new backsight 3 yet, so the set starts empty.
    EXPECT_TRUE(list->observations.isEmpty());
    EXPECT_EQ(ctrl->GetSetupDialog(), nullptr);
    ASSERT_NE(ctrl->GetMultiSetOrientation().BacksightPoint, nullptr);
    EXPECT_EQ(ctrl->GetMultiSetOrientation().BacksightPoint->getName(), "3");
    // The set-up in force is untouched and no backsight was asked for.
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightPoint->getName(), "2");
    // A normal set-up would go on to ask for the backsight through mode 18, which must not happen
    // here.
    EXPECT_FALSE(barModes.contains(18));
    EXPECT_EQ(barRestores, 1);
}

// ---- moving the instrument ---------------------------------------------------------------------

TEST_F(Hooks, MoveInstrumentReconnectsAfterAClosedPeer)
{
    connect();
    orientDueNorth();
    store("10", 1030.0, 2040.0, 50.5);
    answerMessages(1);
    // Step 1 asks whether to move and then waits in mode 27 for a shot to the new place. Step 2
    // below delivers that point.
    ctrl->MoveInstrument(1);
    EXPECT_EQ(messages, QStringList{CLoadStr(26001)});
    EXPECT_EQ(barModes.last(), 27);
    EXPECT_EQ(prompt(), CLoadStr(26002));

    // The instrument goes away while it is carried; the second try finds
    // it at its new place.
    FakeInstrument moved{"\n"};
    CircleInstrument movedCircle;
    moved.SetScript(movedCircle.script());
    // The second instrument runs before the first is unplugged, so it is ready when the port is
    // switched over.
    moved.Start();
    inst.Unplug();
    messages.clear();
    // The carry and set-up questions, then the driver's own word on the port.
    answerMessages(1, 3);
    // This is the question whether to try again. The port is pointed at the new instrument before
    // it is answered with 1, so the first try fails and the next one connects. A scripted answer
    // of this kind adds its text to messages itself.
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        messages << text;
        IoSerialPort::SetDevicePath(kCom, moved.Path());
        return 1;
    });
    answerMessages(1);
    const Pnt newStation("10", 1030.0, 2040.0, 50.5);
    ctrl->MoveInstrument(2, &newStation);
    // The message at position 2 is the driver's own, so it is only counted and not compared.
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages.mid(0, 2), (QStringList{CLoadStr(26003), CLoadStr(26004)}));
    EXPECT_EQ(messages.mid(3), (QStringList{CLoadStr(26005), CLoadStr(26006)}));
    EXPECT_TRUE(driver.IsConnected());
    COrientateSetupDlg* setup = ctrl->GetSetupDialog();
    ASSERT_NE(setup, nullptr);
    const COrientate& next = setup->GetSetup().Orientation;
    ASSERT_NE(next.StationPoint, nullptr);
    ASSERT_NE(next.BacksightPoint, nullptr);
    EXPECT_EQ(next.StationPoint->getName(), "10");
    // After the move the old station becomes the backsight, because it is the known point that was
    // just measured from.
    EXPECT_EQ(next.BacksightPoint->getName(), "1");
    // Closes the set-up dialog that the move opened. The driver then disconnects before its peer
    // stops.
    ctrl->RunStationSetup(TraverseCtrl::StepCancel);
    driver.Disconnect();
    moved.Stop();
}

// The instrument is gone and the user declines another try. No set-up dialog may open, and station
// 1 with backsight 2 must remain in force.
TEST_F(Hooks, MoveInstrumentGivenUpKeepsTheOrientation)
{
    connect();
    orientDueNorth();
    inst.Unplug();
    answerMessages(1, 3);
    // Three answers of 1 cover the two questions and the driver's message. This 0 is the refusal
    // to try the connection again.
    answerMessages(0);
    const Pnt newStation("10", 1030.0, 2040.0, 50.5);
    ctrl->MoveInstrument(2, &newStation);
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.mid(0, 2), (QStringList{CLoadStr(26003), CLoadStr(26004)}));
    EXPECT_EQ(messages[3], CLoadStr(26005));
    EXPECT_EQ(ctrl->GetSetupDialog(), nullptr);
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint->getName(), "1");
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightPoint->getName(), "2");

    // Without a stored new station only the bar and the prompt go back.
    ctrl->MoveInstrument(0);
    EXPECT_EQ(barRestores, 1);
    EXPECT_TRUE(prompt().isEmpty());
}
