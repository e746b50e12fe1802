// The instrument bar's Measure road: which driver call each mode makes, the
// variants' dialogs and arithmetic, where each mode's result goes, and the
// failure path's report, all against a driver whose measurement the test
// answers and a host that records what the bar handed it.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "T2BarTestSupport.h"
#include "support/OrientedStation.h"
#include "tools/DuzStat.h"
#include "tools/QvConst.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/UnitsTestSupport.h"

using namespace bartest;

namespace {

using C = BarControllerCall;

// A driver whose measurement the test answers.
class MeasureDriver : public BarDriver
{
public:
    // One entry per call, written on entry, so a call that fails or one made from inside another
    // call is counted too.
    struct Call
    {
        int kind;       // as asked; 0 the default kind
        int fineAim;    // -1 when not given
        // Read from the driver as the call arrives: a mode that passes kind 0 is judged by the
        // default it set just before.
        int defaultKind;
    };
    std::vector<Call> measures;
    int succeed = 1;
    Shot reply{100.0, 80.0, 20.0, 1.5};
    int tilt = 0;
    std::function<void()> during; // runs inside the measurement, as pumped messages do

    // Records the call, runs `during`, then answers from `succeed` and `reply`. The shot is
    // emptied before the answer is chosen, so a failure leaves none of the caller's old readings
    // behind.
    int Measure(Shot* shot, int kind, CProgressWnd*, int* errorOut, const int* fineAim) override
    {
        measures.push_back({kind, fineAim ? *fineAim : -1, GetDefaultMeasureKind()});
        if (during)
            during();
        *shot = Shot();
        // The failure is left in two places, the driver's last error and errorOut when one is
        // given. Tests that pass a status expect to find 1292 in it afterwards.
        if (!succeed) {
            SetLastError(64, 1292);
            if (errorOut)
                *errorOut = 1292;
            return 0;
        }
        *shot = reply;
        // Kind 0 is resolved to the default before the test. Kind 0 with default 2 therefore loses
        // its distance as kind 2 does, while kind 0 with default 1 keeps the reply's 20.0.
        if ((kind == 0 ? GetDefaultMeasureKind() : kind) == 2)
            shot->SD = NOVALUE;
        return 1;
    }
    int HasTiltRead() override { return tilt; }
};

// Owns the orientation it hands out, so the pointer is good as long as the controller lives.
class SetupController : public CTraverseCtrlBase
{
public:
    COrientate* GetOrientation() override { return &orientation; }
    COrientate orientation;
};

// The application with a station state and an oriented set-up on station
// "S", so that shots reduce to points.
struct StateApp : BarApp
{
    StateApp()
    {
        utility.SetPointFinder(&points);
        utility.SetUnitLen(UL_Metre, 0);
        points.add(QStringLiteral("S"), 2000.0, 1000.0, 50.0);
        OrientNorth(controller.orientation, QStringLiteral("S"), 1.5);
    }
    // Both pointers refer to members of this object. The members are destroyed before the base
    // class's destructor runs, so the pointers are cleared here while their targets still exist.
    ~StateApp() override
    {
        m_pUtility = nullptr;
        m_pTraverseCtrl = nullptr;
    }
    // The create hooks hand out the members' addresses instead of allocating, so whoever receives
    // them must not delete them.
    void CreateUtility() override { m_pUtility = &utility; }
    void CreateTraverseCtrl() override { m_pTraverseCtrl = &controller; }
    DuzStat* GetDuzStat() override { return &state; }
    DuzStat state;
    CSurveyUtility utility;
    SetupController controller;
    unitstest::FakePoints points;
};

// The bar is declared last, so it is built after the driver, application and host and destroyed
// before them. The driver and host are connected only in SetUp, after the bar's constructor has
// run.
class BarMeasure : public ::testing::Test
{
protected:
    MeasureDriver driver;
    StateApp app;
    FakeBarHost host;
    CT2DialogBar bar;

    void SetUp() override
    {
        app.driver = &driver;
        SetT2BarHost(&host);
        // Pauses are noted instead of waited for, which keeps the tests quick and lets one check
        // that no pause was asked for.
        driver.SetPauseFunction([this](int ms) { pauses.push_back(ms); });
        // The target service is backed by the fixture: kind 2 has the fixed height 1.3, and other
        // kinds share foresightHeight. Setting a height for kind 2 is ignored, so a test cannot
        // disturb the 1.3.
        t2Services().currentTarget = [this](int kind, T2TargetInfo& out) {
            out.Height = kind == 2 ? 1.3 : foresightHeight;
            return true;
        };
        t2Services().setTargetHeight = [this](int kind, double h) {
            if (kind != 2)
                foresightHeight = h;
        };
    }
    void TearDown() override
    {
        // The services are global and their lambdas capture this fixture, so they are replaced
        // before it goes away. Clearing the script also drops answers that a failed test left
        // queued for the next one.
        t2Services() = T2ProgramServices();
        SetT2BarHost(nullptr);
        ModalScript::Clear();
    }
    void content(int value)
    {
        // Sets all the content choices at once, so a table row need not say which of them its mode
        // reads.
        bar.m_nMultiSetContent = bar.m_nResectionContent = bar.m_nBacksightContent = value;
        bar.m_nMode5Content = bar.m_nMode12Content = value;
    }
    // The calls of the host besides the shot's display.
    std::vector<FakeBarHost::Call> handedOn() const
    {
        // Keeps the order of the calls, since the tests compare whole lists. "clearArrow" is not
        // filtered out, which is why a failed shot still leaves one entry.
        std::vector<FakeBarHost::Call> out;
        for (const FakeBarHost::Call& c : host.calls)
            if (c.what != "observation" && c.what != "sound" && c.what != "stakeShot" && c.what != "stakePosition"
                && c.what != "centre")
                out.push_back(c);
        return out;
    }
    // Queues the answer to the next message and keeps its text.
    void catchMessage(QString* shown)
    {
        // The text is written when the message opens, not here, so the caller's string must
        // outlive the queued answer. It stays empty if no message comes, and the tests use that as
        // their sign.
        ModalScript::QueueAnswer([shown](CDialog*, const QString& text) {
            *shown = text;
            return IDOK;
        });
    }
    std::vector<int> pauses;
    double foresightHeight = 1.8;
};

} // namespace

// Runs one bar through a table of modes and contents, calling MeasureByMode directly and so
// leaving out the storing that OnMeasureDone does. Driver, host and content are set afresh for
// each row, because the rows share them.
TEST_F(BarMeasure, EachModeMakesItsDriverCall)
{
    struct Case
    {
        int mode;
        int content;
        int kind;        // as asked; -1 no measurement
        int fineAim;     // -1 not asked
        int defaultKind; // the driver's default kind at the call (0: not checked)
        int success;
        const char* extra; // a host call the mode makes besides ("" none)
    };
    // Other is a content that is neither of the two named ones. Modes 3, 4, 18, 19, 20 and 25
    // refuse it without asking the driver, while 16 and 17 measure regardless of it.
    constexpr int Both = AnglesAndDistance, Angles = AnglesOnly, Other = 5;
    std::vector<Case> cases;
    for (int mode : {0, 1, 2, 11, 13, 14, 21, 24, 27, 31, 44, 45})
        cases.push_back({mode, Both, 1, 0, 0, 1, ""});
    for (int mode : {3, 4}) {
        cases.push_back({mode, Angles, 2, 0, 0, 1, ""});
        cases.push_back({mode, Both, 1, 0, 0, 1, ""});
        cases.push_back({mode, Other, -1, -1, 0, 0, ""});
    }
    // These modes ask for kind 0 and choose through the driver's default kind instead: 2 for
    // angles, 1 for angles with distance.
    for (int mode : {5, 6, 12}) {
        cases.push_back({mode, Angles, 0, 0, 2, 1, ""});
        cases.push_back({mode, Both, 0, 0, 1, 1, ""});
    }
    // Fine aim is asked for only when a distance is measured; the angles-only call passes 0.
    for (int mode : {18, 20}) {
        cases.push_back({mode, Angles, 2, 0, 0, 1, ""});
        cases.push_back({mode, Both, 1, 1, 0, 1, ""});
        cases.push_back({mode, Other, -1, -1, 0, 0, ""});
    }
    for (int mode : {19, 25}) {
        cases.push_back({mode, Angles, 2, 0, 0, 1, ""});
        cases.push_back({mode, Both, 1, 0, 0, 1, ""});
        cases.push_back({mode, Other, -1, -1, 0, 0, ""});
    }
    // Modes 7 to 10 need something besides the driver: 7 offsets a full shot, 8 and 10 measure
    // angles and get the distance elsewhere, and 9 takes the whole shot from a dialog.
    cases.push_back({7, Both, 1, 0, 0, 1, "offsetDialog"});
    cases.push_back({8, Both, 2, 0, 0, 1, "distanceDialog"});
    cases.push_back({9, Both, -1, -1, 0, 1, "shotDialog"});
    cases.push_back({10, Both, 2, 0, 0, 1, "ctrl"});
    cases.push_back({16, Other, 2, 0, 0, 1, ""});
    cases.push_back({26, Both, -1, -1, 0, 1, "ctrl26"}); // no pending point: the pick starts
    cases.push_back({17, Other, 1, 1, 0, 1, ""});
    // Modes without a measurement of their own: the call returns 0 and the driver is not reached.
    for (int mode : {15, 22, 23, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46, 47})
        cases.push_back({mode, Both, -1, -1, 0, 0, ""});

    // Counts the modes met in the table, so that a mode added to the bar without a row here fails
    // the last check.
    std::map<int, int> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " content " << c.content);
        ++seen[c.mode];
        driver.measures.clear();
        host.calls.clear();
        host.dialogAnswer = 1;
        // The same values must suit two dialogs. Mode 7 reads them as 5 along, 1 to the right and
        // 0 up; mode 8 reads a distance of 5 with the slope flag on. Both give a valid shot.
        host.dialogValues[0] = 5.0, host.dialogValues[1] = 1.0, host.dialogValues[2] = 0.0;
        host.manualShot = Shot(10.0, 90.0, 12.0);
        // A row expecting default 2 starts from 1 and the others start from 2, so modes 5, 6 and
        // 12 pass only if they really set the default.
        driver.SetDefaultMeasureKind(c.defaultKind == 2 ? 1 : 2); // the opposite of what the mode sets
        content(c.content);
        bar.SetMode(c.mode);
        Shot shot;
        int status = 2;
        EXPECT_EQ(bar.MeasureByMode(c.mode, shot, nullptr, &status), c.success);
        if (c.kind < 0) {
            EXPECT_TRUE(driver.measures.empty());
        } else {
            ASSERT_EQ(driver.measures.size(), 1u);
            EXPECT_EQ(driver.measures[0].kind, c.kind);
            EXPECT_EQ(driver.measures[0].fineAim, c.fineAim);
            if (c.defaultKind)
                EXPECT_EQ(driver.measures[0].defaultKind, c.defaultKind);
        }
        const QString extra = QString::fromLatin1(c.extra);
        if (extra == "ctrl26")
            EXPECT_TRUE(host.called(FakeBarHost::ctrl(C::StartPickBacksightPoint)));
        else if (extra == "ctrl")
            EXPECT_TRUE(host.called(FakeBarHost::ctrl(C::ComputePlanarShot)));
        else if (!extra.isEmpty())
            EXPECT_TRUE(host.called(extra));
        if (!c.success)
            EXPECT_EQ(status, 2) << "a mode without a measurement leaves the status for the general text";
    }
    EXPECT_EQ(int(seen.size()), CT2DialogBar::kModeCount) << "every mode is in the table";
}

// With a point pending, mode 26 measures once. Without one it starts the pick and still returns 1,
// so the return value alone does not tell the two apart: the caller's distance, 3.0 on entry, is
// then replaced by NOVALUE.
TEST_F(BarMeasure, CheckShotModeMeasuresOnlyAgainstAPendingPoint)
{
    bar.SetMode(26);
    for (int pending : {0, 1}) {
        SCOPED_TRACE(pending);
        driver.measures.clear();
        host.calls.clear();
        host.pendingPoint = pending;
        Shot shot(1.0, 2.0, 3.0);
        int status = 2;
        EXPECT_EQ(bar.MeasureByMode(26, shot, nullptr, &status), 1);
        EXPECT_EQ(driver.measures.size(), pending ? 1u : 0u);
        EXPECT_EQ(host.called(FakeBarHost::ctrl(C::StartPickBacksightPoint)), pending == 0);
        if (!pending)
            EXPECT_EQ(shot.SD, NOVALUE) << "no observation to show after the pick starts";
    }
}

TEST_F(BarMeasure, ResultsGoWhereTheirModeSends)
{
    using V = std::vector<FakeBarHost::Call>;
    // Spells a store call as the fake host logs it: stored(2015, 8) becomes "store2015/raw8", and
    // a raw value of -1 gives "store2009/raw-1".
    const QString store = QStringLiteral("store%1/raw%2");
    const auto ctrl = [](C call, int arg = 0) { return FakeBarHost::Call{FakeBarHost::ctrl(call), arg}; };
    const auto stored = [&](int kind, int raw) { return FakeBarHost::Call{store.arg(kind).arg(raw), 0}; };
    // Calls are listed in the order they must happen. Modes 18 to 20 release the lock before the
    // station setup runs, and mode 27 stores its shot before the instrument moves. Mode 26 depends
    // on the pending point and has its own test.
    const std::map<int, V> expected = {
        {0, {}},
        {1, {ctrl(C::StoreSideShot)}},
        {2, {stored(120, 2)}},
        {3, {ctrl(C::RunMultiSet, 2)}},
        {4, {{"resectionShot", 0}}},
        {5, {ctrl(C::AngleOffsetResult)}},
        {6, {ctrl(C::AngleOffset2Result)}},
        {7, {stored(2008, 7)}},
        {8, {stored(2015, 8)}},
        {9, {stored(120, 9)}},
        {10, {stored(2009, -1)}},
        {11, {ctrl(C::LineIntersectResult)}},
        {12, {ctrl(C::LineAngleOffsetResult)}},
        {13, {ctrl(C::LineDistanceOffsetResult)}},
        {14, {ctrl(C::LinePerpPointResult)}},
        {16, {stored(120, -1)}},
        {17, {}},
        {18, {ctrl(C::ReleaseLockForBacksight), ctrl(C::RunStationSetup, 5)}},
        {19, {ctrl(C::ReleaseLockForBacksight), ctrl(C::RunStationSetup, 11)}},
        {20, {ctrl(C::ReleaseLockForBacksight), ctrl(C::RunStationSetup, 6)}},
        {21, {ctrl(C::RoomSetupResult)}},
        {24, {ctrl(C::BenchmarkResult)}},
        {25, {ctrl(C::CheckBacksightResult)}},
        {27, {stored(120, -1), ctrl(C::MoveInstrument, 0), {"moveTo:S1", 0}}},
        {31, {{"referenceLineShot", 0}}},
        {44, {stored(120, 44)}},
        {45, {ctrl(C::StoreSideShot)}},
        {47, {}},
    };
    const Shot shot(12.5, 91.0, 33.0, 1.7);
    for (const auto& [mode, calls] : expected) {
        SCOPED_TRACE(mode);
        bar.SetMode(mode);
        // Each mode is finished once with success and once without. Selecting target 2 beforehand
        // makes the check on the target selection meaningful, as it must be back at 1 on both
        // paths.
        for (int success : {1, 0}) {
            host.calls.clear();
            host.shots.clear();
            driver.SetTargetSelection(2);
            QString shown;
            if (!success)
                catchMessage(&shown);
            bar.OnMeasureDone(shot, success, 2);
            if (success) {
                EXPECT_EQ(handedOn(), calls);
                for (const Shot& s : host.shots)
                    EXPECT_EQ(s.SD, shot.SD) << "the measured shot is what is handed on";
                EXPECT_TRUE(host.called("observation"));
            } else {
                EXPECT_FALSE(shown.isEmpty()) << "the driver's general text";
                EXPECT_EQ(handedOn(), (V{{"clearArrow", 0}})) << "a failure stores and hands on nothing";
            }
            EXPECT_EQ(driver.GetTargetSelection(), 1) << "the foresight target is in use again";
        }
    }
    // A refused move stores nothing: the flow only ends.
    bar.SetMode(27);
    host.calls.clear();
    // The store call is made but answers 0. "moveTo:S1", which follows a successful store, is then
    // missing, while MoveInstrument with 0 comes in both cases.
    host.storeAnswer = 0;
    bar.OnMeasureDone(shot, 1, 2);
    EXPECT_EQ(handedOn(), (V{stored(120, -1), ctrl(C::MoveInstrument, 0)}));
}

TEST_F(BarMeasure, CheckShotStoresWhenAcceptedAndPicksTheNextPoint)
{
    using V = std::vector<FakeBarHost::Call>;
    struct Case
    {
        const char* name;
        int pending, accept, averaged;
        V calls;
    };
    // Asking for the pending point is itself logged by the host, so it heads each expected list,
    // even the one where nothing else happens.
    const FakeBarHost::Call has{FakeBarHost::ctrl(C::HasPendingPoint), 0};
    const FakeBarHost::Call pick{FakeBarHost::ctrl(C::StartPickBacksightPoint), 0};
    const FakeBarHost::Call check{"checkShot", 0};
    const FakeBarHost::Call store{"store120/raw26", 0};
    // The numbers are pending, accept and averaged. A refused check picks again without storing;
    // an accepted one stores first and then picks. When the store went to averaging, the pick is
    // left out.
    const Case cases[] = {
        {"no pending point", 0, 1, 0, {has}},
        {"check refused", 1, 0, 0, {has, check, pick}},
        {"check accepted", 1, 1, 0, {has, check, store, pick}},
        {"went to averaging", 1, 1, 1, {has, check, store}},
    };
    bar.SetMode(26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        host.pendingPoint = c.pending;
        host.checkShotAnswer = c.accept;
        host.storeAverages = c.averaged;
        bar.OnMeasureDone(Shot(1.0, 90.0, 5.0), 1, 2);
        EXPECT_EQ(handedOn(), c.calls);
    }
}

// Each row plants an error in the driver and reports a failed measurement with a status.
// OnMeasureResult returns 1 even so: the value does not say whether the shot succeeded.
TEST_F(BarMeasure, FailuresShowTheDriversTextOnce)
{
    struct Case
    {
        const char* name;
        int errorClass, detail, status;
        int tilt, checkLevel;
        bool message, level;
    };
    // The level dialog needs three things together: the 4096 error, a tilt sensor and the
    // pre-check switched off. The last two rows each take one away and get the message alone.
    const Case cases[] = {
        {"time-out", 0x8000, 0, 1292, 0, 0, true, false},
        {"no error to report", 1, 0, 2, 0, 0, false, false},
        {"mode without a measurement", 0, 0, 2, 0, 0, true, false},
        {"tilt out of range, no pre-check", 4096, 0, 2, 1, 0, true, true},
        {"tilt out of range, already asked", 4096, 0, 2, 1, 1, true, false},
        {"tilt out of range, no tilt sensor", 4096, 0, 2, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        driver.tilt = c.tilt;
        host.checkLevel = c.checkLevel;
        driver.SetLastError(c.errorClass, c.detail);
        QString expected;
        // The expected text comes from the driver itself, so the test does not depend on its
        // wording. It is fetched before the bar reports, because reporting clears the last error.
        driver.GetErrorText(c.errorClass, c.status, driver.GetModelCode(), &expected);
        QString shown;
        // An answer is queued only where a message is due. An empty queue afterwards proves that
        // the message was shown; its IDOK also accepts the offer to level in the row that has one.
        if (c.message)
            catchMessage(&shown);
        EXPECT_EQ(bar.OnMeasureResult(Shot(), 0, c.status), 1);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        if (c.message) {
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_TRUE(shown.contains(expected)) << shown.toStdString();
        }
        EXPECT_EQ(host.called("levelDialog"), c.level);
        EXPECT_EQ(driver.GetLastError(nullptr), 0) << "the error is reported once";
        EXPECT_TRUE(host.called("clearArrow"));
        EXPECT_FALSE(host.called("observation"));
    }
}

TEST_F(BarMeasure, ShotsShowAndOnlyDistancesOfAnOrientedStationMoveTheStake)
{
    struct Case
    {
        const char* name;
        Shot shot;
        int oriented, trackMap;
        bool stake, centre;
    };
    // The numbers are oriented and trackMap. Centring the map needs tracking on top of what moves
    // the stake, so the last two rows have tracking on and still must not centre.
    const Case cases[] = {
        {"oriented with a distance", Shot(10.0, 90.0, 20.0, 1.5), 1, 0, true, false},
        {"tracked on the map", Shot(10.0, 90.0, 20.0, 1.5), 1, 1, true, true},
        {"angles only", Shot(10.0, 90.0, NOVALUE, 1.5), 1, 1, false, false},
        {"not oriented", Shot(10.0, 90.0, 20.0, 1.5), 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        host.oriented = c.oriented;
        driver.SetTrackMapOn(c.trackMap);
        bar.DisplayShot(c.shot);
        EXPECT_TRUE(host.called("observation"));
        EXPECT_EQ(host.called("stakeShot"), c.stake);
        EXPECT_EQ(host.called("stakePosition"), c.stake);
        EXPECT_EQ(host.called("centre"), c.centre);
    }
}

// A typed horizontal distance is divided by the sine of the zenith angle: 10 at 80 degrees gives
// about 10.154. At 280 degrees the sine is negative, yet the result must be the same positive
// length.
TEST_F(BarMeasure, ManualDistanceBecomesTheSlopeDistance)
{
    constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
    struct Case
    {
        const char* name;
        double zenith;
        double distance;
        int slope, answer;
        int success;
        double sd;
        bool refused;
    };
    const Case cases[] = {
        {"horizontal at 80 degrees", 80.0, 10.0, 0, 1, 1, 10.0 / std::sin(80.0 * kRadPerDeg), false},
        {"horizontal on face two", 280.0, 10.0, 0, 1, 1, 10.0 / std::sin(80.0 * kRadPerDeg), false},
        {"slope as typed", 80.0, 10.0, 1, 1, 1, 10.0, false},
        {"horizontal straight up", 0.0, 10.0, 0, 1, 0, NOVALUE, true},
        {"horizontal straight down", 180.0, 10.0, 0, 1, 0, NOVALUE, true},
        {"cancelled", 80.0, 10.0, 0, 0, 0, NOVALUE, false},
    };
    bar.SetMode(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.reply = Shot(33.0, c.zenith, NOVALUE, 1.5);
        host.dialogAnswer = c.answer;
        host.dialogValues[0] = c.distance;
        host.dialogValues[1] = c.slope;
        QString shown;
        if (c.refused)
            catchMessage(&shown);
        Shot shot;
        int status = 2;
        EXPECT_EQ(bar.MeasureManualDistance(shot, nullptr, &status), c.success);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(shown.isEmpty(), !c.refused);
        if (c.success) {
            EXPECT_NEAR(shot.SD, c.sd, 1e-9);
            EXPECT_TRUE(std::isfinite(shot.SD));
            EXPECT_EQ(shot.ZA, c.zenith);
        }
    }
}

TEST_F(BarMeasure, DistanceOffsetsAndManualShots)
{
    // The distance-offset dialog's values move the measured shot.
    driver.reply = Shot(100.0, 90.0, 20.0, 1.5);
    host.dialogAnswer = 1;
    host.dialogValues[0] = 1.0, host.dialogValues[1] = 2.0, host.dialogValues[2] = 0.0;
    Shot shot;
    int status = 2;
    ASSERT_EQ(bar.MeasureDistanceOffset(shot, nullptr, &status), 1);
    // The sight is level, so the 20 measured is horizontal: 1 along and 2 to the right give sides
    // of 21 and 2, about 21.095.
    EXPECT_NEAR(shot.SD, std::sqrt(21.0 * 21.0 + 4.0), 1e-9);
    EXPECT_DOUBLE_EQ(app.state.OffsetShot.SD, 20.0) << "the shot as measured is recorded";

    // Offsets onto the instrument end the shot with a message.
    host.dialogValues[0] = -20.0, host.dialogValues[1] = 0.0;
    QString shown;
    catchMessage(&shown);
    EXPECT_EQ(bar.MeasureDistanceOffset(shot, nullptr, &status), 0);
    EXPECT_FALSE(shown.isEmpty());

    host.dialogAnswer = 0;
    EXPECT_EQ(bar.MeasureDistanceOffset(shot, nullptr, &status), 0) << "cancel";

    // The offsets in force for the group-code modes.
    host.haveOffsets = 1;
    host.offsets[0] = 1.0, host.offsets[1] = 2.0, host.offsets[2] = 0.0;
    ASSERT_EQ(bar.MeasureWithOffsets(shot, nullptr, &status), 1);
    EXPECT_NEAR(shot.SD, std::sqrt(21.0 * 21.0 + 4.0), 1e-9);
    host.haveOffsets = 0;
    ASSERT_EQ(bar.MeasureWithOffsets(shot, nullptr, &status), 1);
    EXPECT_EQ(shot.SD, 20.0);

    // A manual shot preloads the last one and takes the foresight height.
    driver.SetTargetHeight(1.25, 1);
    driver.SetTargetSelection(1);
    // A typed distance of zero is turned down even though the dialog was accepted.
    const struct
    {
        const char* name;
        Shot entered;
        int answer, success;
    } manual[] = {
        {"typed", Shot(10.0, 95.0, 12.0), 1, 1},
        {"no distance", Shot(10.0, 95.0, 0.0), 1, 0},
        {"cancelled", Shot(10.0, 95.0, 12.0), 0, 0},
    };
    for (const auto& c : manual) {
        SCOPED_TRACE(c.name);
        host.shots.clear();
        host.manualShot = c.entered;
        host.dialogAnswer = c.answer;
        // The argument works both ways: it carries the last shot into the dialog and brings the
        // entered one back. The height is not typed but comes from the selected target, here 1.25.
        Shot last(1.0, 2.0, 3.0);
        EXPECT_EQ(bar.EnterManualShot(last, nullptr), c.success);
        ASSERT_EQ(host.shots.size(), 1u);
        EXPECT_EQ(host.shots[0].HA, 1.0) << "the dialog starts from the last shot";
        if (c.success) {
            EXPECT_EQ(last.HA, 10.0);
            EXPECT_EQ(last.ZA, 95.0);
            EXPECT_EQ(last.SD, 12.0);
            EXPECT_NEAR(last.TH, 1.25, 1e-12);
        }
    }
}

TEST_F(BarMeasure, StakeShotSwitchesTrackingToTheEdmCommandAndKeepsTheShot)
{
    driver.reply = Shot(45.0, 90.0, 30.0, 1.5);
    Shot shot;
    int status = 2;
    ASSERT_EQ(bar.MeasureStakeShot(shot, nullptr, &status), 1);
    EXPECT_EQ(app.state.StakeShot.SD, 30.0);
    driver.succeed = 0;
    EXPECT_EQ(bar.MeasureStakeShot(shot, nullptr, &status), 0);
    // The first shot left 30.0 in the state. A failed one must wipe it, or the stake would go on
    // using an outdated position.
    EXPECT_EQ(app.state.StakeShot.HA, NOVALUE);
    EXPECT_EQ(app.state.StakeShot.SD, NOVALUE);
    EXPECT_EQ(status, 1292);
    // The default EDM entry is not built at run time: with tracking off the
    // instrument is left as it is.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(BarMeasure, ASecondMeasureDuringTheWaitIsDropped)
{
    bar.SetMode(2);
    int inner = 0;
    // Presses Measure again from inside the driver's call. The driver logs calls on entry, so a
    // second one would show in `measures`; without the running flag the two would call each other
    // without end.
    driver.during = [&] {
        ++inner;
        EXPECT_EQ(CT2DialogBar::IsMeasureRunning(), 1);
        bar.OnMeasureCommand(); // a tap, or a dialog's posted 2587
    };
    bar.OnMeasureCommand();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(driver.measures.size(), 1u);
    EXPECT_EQ(host.count("store120/raw2"), 1);
    EXPECT_EQ(CT2DialogBar::IsMeasureRunning(), 0);

    // A refused measurement releases the flag too.
    driver.during = nullptr;
    driver.succeed = 0;
    QString shown;
    catchMessage(&shown);
    bar.OnMeasureCommand();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(CT2DialogBar::IsMeasureRunning(), 0);
    EXPECT_EQ(host.count("store120/raw2"), 1) << "nothing stored";
    driver.succeed = 1;
    bar.OnMeasureCommand();
    EXPECT_EQ(host.count("store120/raw2"), 2) << "the bar is ready for the next press";
}

// The pre-check asks once before the measurement. Answer 1 opens the level dialog and 0 skips it,
// but both go on to exactly one driver call.
TEST_F(BarMeasure, LevelQuestionBeforeMeasuringStillMeasures)
{
    // The tilt sensor reads nothing usable: the pre-check says not level.
    driver.tilt = 1;
    host.checkLevel = 1;
    bar.SetMode(0);
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        host.calls.clear();
        driver.measures.clear();
        QString asked;
        ModalScript::QueueAnswer([&asked, answer](CDialog*, const QString& text) {
            asked = text;
            return answer;
        });
        bar.OnMeasureCommand();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_FALSE(asked.isEmpty());
        EXPECT_EQ(host.called("levelDialog"), answer == 1);
        EXPECT_EQ(driver.measures.size(), 1u);
    }
}
