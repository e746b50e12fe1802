// Measurement, reduction, target heights and the status thread: the driver
// against scripted instruments on pseudo-terminals, with an application
// that holds a station set-up.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/Wnd.h"
#include "platform/resources/ResourceModule.h"
#include "platform/win/Sync.h"
#include "support/FakeInstrument.h"
#include "support/StatusStepper.h"
#include "support/TestSupport.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointFinder.h"
#include "ui/units/UnitsTestSupport.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

class SetupController : public CTraverseCtrlBase
{
public:
    COrientate* GetOrientation() override { return &orientation; }
    COrientate orientation;
};

// An application with job points, a unit service, a station state and a
// traverse controller whose set-up the driver reduces through.
class SurveyApp : public CQVBaseApp
{
public:
    SurveyApp() : module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources")))
    {
        utility.SetPointFinder(&points);
        utility.SetUnitLen(UL_Metre, 0);
    }
    ~SurveyApp() override
    {
        m_pUtility = nullptr;
        m_pTraverseCtrl = nullptr;
    }
    void CreateUtility() override { m_pUtility = &utility; }
    void CreateTraverseCtrl() override { m_pTraverseCtrl = &controller; }
    int GetInstrumentType() override { return instrumentType; }
    DuzStat* GetDuzStat() override { return &stat; }
    const CResourceModule* GetResourceModule() override { return module.get(); }
    // Station "S" (easting 1000, northing 2000, elevation 50 unless given)
    // oriented with a backsight azimuth and circle reading.
    COrientate setup(double backsightAzimuth = 0.0, double backsightCircle = 0.0, double hi = 1.5,
                     double stationZ = 50.0)
    {
        points.add(QStringLiteral("S"), 2000.0, 1000.0, stationZ);
        COrientate o;
        o.SetStationPoint(QStringLiteral("S"));
        o.StationSet = 1;
        o.HeightSet = 1;
        o.BacksightObserved = 1;
        o.BacksightAzimuth = backsightAzimuth;
        o.BacksightShot = Shot(backsightCircle, 90.0, 10.0, 0.0);
        o.InstrumentHeight = hi;
        return o;
    }

    std::unique_ptr<CResourceModule> module;
    CSurveyUtility utility;
    SetupController controller;
    DuzStat stat;
    int instrumentType = 2;
    unitstest::FakePoints points;
};

// What the driver handed to the program.
struct Handed
{
    QMutex lock;
    std::vector<std::array<double, 5>> tracks;
    std::vector<Shot> observed, working;
    QStringList markers, errors;
    int arrowsCleared = 0;
    int relocks = 0;

    void install()
    {
        T2ProgramServices& s = t2Services();
        s = T2ProgramServices();
        s.postTrackUpdate = [this](double e, double n, double z, double speed, double az) {
            QMutexLocker l(&lock);
            tracks.push_back({e, n, z, speed, az});
        };
        s.showObservation = [this](const Shot& given, const Shot& work, const QString& error, const QString& marker) {
            QMutexLocker l(&lock);
            observed.push_back(given);
            working.push_back(work);
            errors.append(error);
            markers.append(marker);
        };
        s.clearStakeArrow = [this] { ++arrowsCleared; };
        s.requestRelock = [this] { ++relocks; };
    }
};

// A Ralvex instrument that answers every request with success, a chosen
// call with a return code, and a few requests with their values.
struct RalvexInstrument
{
    int failingCall = -1;
    int returnCode = 0;
    QMap<int, QByteArray> values; // call -> ",v1,v2,..."
    QMutex lock;

    FakeInstrument::Script script()
    {
        return [this](const QByteArray& cmd) -> QList<QByteArray> {
            if (!cmd.startsWith("%R1Q,"))
                return {"?\r\n"};
            const int call = cmd.mid(5).split(',').first().toInt();
            if (call == 5035)
                return {"%R1P,0,5035:0,0,3072\r\n"};
            QMutexLocker l(&lock);
            const int rc = call == failingCall ? returnCode : 0;
            QByteArray answer = ralvexAnswer(cmd, rc);
            if (values.contains(call))
                answer = "%R1P,0," + QByteArray::number(call) + ":" + QByteArray::number(rc) + values.value(call)
                         + "\r\n";
            return {answer};
        };
    }
};

class Measurement : public InstrumentLinkTest
{
protected:
    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        handed.install();
        t2Services().currentTarget = [this](int kind, T2TargetInfo& out) {
            out.Height = kind == 2 ? backsightHeight : foresightHeight;
            return true;
        };
        t2Services().setTargetHeight = [this](int kind, double h) { (kind == 2 ? backsightHeight : foresightHeight) = h; };
    }
    void TearDown() override
    {
        t2Services() = T2ProgramServices();
        InstrumentLinkTest::TearDown();
    }
    // Connects the driver to the instrument with a clock the test moves.
    void connect(T2& t, FakeInstrument& inst, std::uint32_t code, FakeInstrument::Script script)
    {
        connectScripted(t, inst, code, std::move(script), [&] { t.SetTickSource([this] { return clock.load(); }); });
        mark = int(inst.Commands().size());
    }
    QList<QByteArray> sent(const FakeInstrument& inst) const { return inst.Commands().mid(mark); }

    SurveyApp app;
    Handed handed;
    std::atomic<DWORD> clock{100000};
    double foresightHeight = 1.8, backsightHeight = 1.3;
    int mark = 0;
};

bool sentWith(const QList<QByteArray>& frames, const QByteArray& part)
{
    for (const QByteArray& f : frames)
        if (f.contains(part))
            return true;
    return false;
}

// The index of the first frame holding part; -1 when none does.
int firstWith(const QList<QByteArray>& frames, const QByteArray& part)
{
    for (int i = 0; i < frames.size(); ++i)
        if (frames[i].contains(part))
            return i;
    return -1;
}

} // namespace

// ---- reduction ----------------------------------------------------------------------

TEST_F(Measurement, ReductionInClosedForm)
{
    struct Case
    {
        const char* name;
        double scale;
        int direction;
        double backsightAzimuth, backsightCircle, ha;
        double wantE, wantN;
    };
    const Case cases[] = {
        {"north along the circle zero", 1.0, DIR_Azimuth, 0.0, 0.0, 0.0, 1000.0, 2100.0},
        {"combined scale shortens the plan distance", 0.9996, DIR_Azimuth, 0.0, 0.0, 0.0, 1000.0, 2099.96},
        {"orientation correction of 90 turns east", 1.0, DIR_Azimuth, 90.0, 0.0, 0.0, 1100.0, 2000.0},
        {"circle reading adds to the correction", 1.0, DIR_Azimuth, 30.0, 30.0, 270.0, 900.0, 2000.0},
        {"azimuths from south: zero points south", 1.0, DIR_ReversedAzimuth, 0.0, 0.0, 0.0, 1000.0, 1900.0},
    };
    T2 t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.utility.SetScale(c.scale, 0);
        app.utility.SetDirection(c.direction, 0);
        app.utility.SetRefractionCurvature(0, 0);
        COrientate o = app.setup(c.backsightAzimuth, c.backsightCircle, 1.5);
        Pnt out;
        ASSERT_EQ(t.ComputePointFromShot(Shot(c.ha, 90.0, 100.0, 2.0), &out, 0, &o), 1);
        EXPECT_NEAR(out.GetX(), c.wantE, 1e-9);
        EXPECT_NEAR(out.GetY(), c.wantN, 1e-9);
        EXPECT_NEAR(out.GetZ(), 50.0 + 1.5 - 2.0, 1e-9);
        Pnt last;
        ASSERT_EQ(t.GetLastMeasuredPoint(last), 1);
        EXPECT_EQ(last.GetY(), out.GetY());
    }
}

// Earth curvature and refraction against the textbook formulas written out
// here (k = 0.14, R = 6370 km), for a long shot at several zenith angles.
TEST_F(Measurement, CurvatureAndRefractionMatchTheTextbook)
{
    T2 t;
    app.utility.SetRefractionCurvature(1, 0);
    for (double zenith : {60.0, 85.0, 90.0, 95.0, 120.0}) {
        SCOPED_TRACE(zenith);
        COrientate o = app.setup(0.0, 0.0, 0.0);
        Pnt out;
        ASSERT_EQ(t.ComputePointFromShot(Shot(0.0, zenith, 2000.0, 0.0), &out, 0, &o), 1);
        const double k = 0.14, R = 6370000.0, s = 2000.0, z = zenith * kDeg;
        const double d = s * std::sin(z);
        const double plan = d - (2.0 - k) * s * s * std::sin(z) * std::cos(z) / (2.0 * R);
        const double rise = s * std::cos(z) + (1.0 - k) * d * d / (2.0 * R);
        EXPECT_NEAR(out.GetY() - 2000.0, plan, 1e-7);
        EXPECT_NEAR(out.GetZ() - 50.0, rise, 1e-7);
        // The correction is there: at 90 degrees the rise is about 0.27 m.
        if (zenith == 90.0)
            EXPECT_NEAR(rise, 0.27, 0.01);
    }
    // In a foot job the radius goes into feet as well.
    app.utility.SetUnitLen(UL_IntlFoot, 0);
    COrientate o = app.setup(0.0, 0.0, 0.0);
    Pnt out;
    ASSERT_EQ(t.ComputePointFromShot(Shot(0.0, 90.0, 2000.0, 0.0), &out, 0, &o), 1);
    EXPECT_NEAR(out.GetZ() - 50.0, 0.86 * 2000.0 * 2000.0 / (2.0 * 6370000.0 / 0.3048), 1e-7);
}

TEST_F(Measurement, ShotsThatCannotBeReducedLeaveEverythingAlone)
{
    T2 t;
    app.utility.SetRefractionCurvature(0, 0);
    const Pnt before(QStringLiteral("keep"), 1.0, 2.0, 3.0);
    struct Case
    {
        const char* name;
        Shot shot;
        std::function<void(COrientate&)> spoil;
    };
    const std::vector<Case> cases = {
        {"no distance", Shot(0.0, 90.0, NOVALUE, 0.0), nullptr},
        {"no instrument height", Shot(0.0, 90.0, 10.0, 0.0), [](COrientate& o) { o.HeightSet = 0; }},
        {"no station", Shot(0.0, 90.0, 10.0, 0.0), [](COrientate& o) { o.StationPoint = nullptr; }},
        {"backsight not observed", Shot(0.0, 90.0, 10.0, 0.0), [](COrientate& o) { o.BacksightObserved = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrientate o = app.setup();
        if (c.spoil)
            c.spoil(o);
        Pnt out = before;
        EXPECT_EQ(t.ComputePointFromShot(c.shot, &out, 1, &o), 0);
        EXPECT_EQ(out, before);
        Pnt last;
        EXPECT_EQ(t.GetLastMeasuredPoint(last), 0);
        EXPECT_EQ(app.stat.LastShot, Shot());
    }
    COrientate o = app.setup();
    EXPECT_EQ(t.ComputePointFromShot(Shot(0.0, 90.0, 10.0, 0.0), nullptr, 1, &o), 0);

    // A station without elevation: the point keeps the elevation it had.
    COrientate flat = app.setup(0.0, 0.0, 1.5, NOVALUE);
    Pnt out = before;
    ASSERT_EQ(t.ComputePointFromShot(Shot(0.0, 90.0, 10.0, 0.0), &out, 0, &flat), 1);
    EXPECT_EQ(out.GetZ(), 3.0);
    EXPECT_NEAR(out.GetY(), 2010.0, 1e-9);
}

// Without a given set-up the controller's is used, with the driver's own
// instrument height, and the shot goes into the station state.
TEST_F(Measurement, DefaultSetUpIsTheControllersWithTheDriversHeight)
{
    T2 t;
    app.utility.SetRefractionCurvature(0, 0);
    app.controller.orientation = app.setup(0.0, 0.0, 9.0);
    t.SetTargetHeight(1.25, 4);
    Pnt out;
    const Shot shot(0.0, 90.0, 20.0, 0.25);
    ASSERT_EQ(t.ComputePointFromShot(shot, &out, 1), 1);
    EXPECT_NEAR(out.GetZ(), 50.0 + 1.25 - 0.25, 1e-9);
    EXPECT_EQ(app.stat.LastShot, shot);
    EXPECT_EQ(app.controller.orientation.InstrumentHeight, 9.0);

    // The height is kept in metres and handed out in the job's unit.
    app.utility.SetUnitLen(UL_IntlFoot, 0);
    ASSERT_EQ(t.ComputePointFromShot(Shot(0.0, 90.0, 20.0, 0.0), &out, 0), 1);
    EXPECT_NEAR(out.GetZ(), 50.0 + 1.25 / 0.3048, 1e-9);
}

TEST_F(Measurement, TargetHeightsAndPrismOffsetsByKind)
{
    T2 t;
    CProfileT2* p = t.GetTsProfile();
    p->TargetHeightTemp = 0.7;
    p->PrismOffsetFS = 0.01;
    p->PrismOffsetBS = 0.02;
    p->PrismOffsetRF = 0.03;
    t.SetTargetHeight(1.6, 4);
    struct Case
    {
        int kind;
        double height;
    };
    for (const Case& c : {Case{1, 1.8}, Case{2, 1.3}, Case{3, 0.7}, Case{4, 1.6}, Case{9, 1.8}, Case{0, 1.8}})
        EXPECT_DOUBLE_EQ(t.GetTargetHeight(c.kind), c.height) << c.kind;

    t.SetTargetHeight(2.2, 2);
    t.SetTargetHeight(2.1, 7); // acts as a foresight
    t.SetTargetHeight(0.9, 3);
    EXPECT_EQ(backsightHeight, 2.2);
    EXPECT_EQ(foresightHeight, 2.1);
    EXPECT_EQ(p->TargetHeightTemp, 0.9);

    // Laser layout: every kind but the instrument height is the locator's
    // height of the record's mode; mode 0 has none.
    t.SetLaserLayoutMode(1);
    CTH_Data* locator = p->GetTargetHeights();
    locator->SetMode(0);
    for (int kind : {1, 2, 3})
        EXPECT_EQ(t.GetTargetHeight(kind), 0.0) << kind;
    EXPECT_DOUBLE_EQ(t.GetTargetHeight(4), 1.6);
    locator->SetMode(2);
    EXPECT_DOUBLE_EQ(t.GetTargetHeight(1), locator->RL_B);
    t.SetTargetHeight(0.33, 1);
    EXPECT_DOUBLE_EQ(locator->RL_B, 0.33);
    EXPECT_EQ(foresightHeight, 2.1);
    t.SetLaserLayoutMode(0);

    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    EXPECT_DOUBLE_EQ(t.GetPrismOffset(1), 0.01);
    EXPECT_DOUBLE_EQ(t.GetPrismOffset(2), 0.02);
    EXPECT_DOUBLE_EQ(t.GetPrismOffset(5), 0.0);
    EXPECT_DOUBLE_EQ(t.GetPrismOffset(3), 0.01);
    t.SendTarget(2, 0, nullptr);
    EXPECT_DOUBLE_EQ(t.GetPrismOffset(3), 0.02);
    t.GetTsProfile()->EdmModeIndex = 5; // "RL Standard"
    EXPECT_DOUBLE_EQ(t.GetPrismOffset(3), 0.03);
    app.instrumentType = 3;
    EXPECT_EQ(t.GetPrismOffset(3), 0.0);
}

// ---- measurement ----------------------------------------------------------------

// A robotic Ralvex: which requests go out, in which order, for each kind and
// switch.
TEST_F(Measurement, RalvexCommandsFollowKindAtrAndSearch)
{
    const QByteArray angles = "%R1Q,2107,", distance = "%R1Q,2108,", fineAim = "%R1Q,9037,9037:0.07",
                     lockOn = "%R1Q,9013,";
    struct Case
    {
        const char* name;
        int kind;
        bool atr, autoSearch, fineAimAsked;
        QList<QByteArray> inOrder;
        QList<QByteArray> never;
    };
    const std::vector<Case> cases = {
        {"full shot: the distance request brings the angles", 1, false, false, false, {distance}, {angles}},
        {"angles only: no distance", 2, false, false, false, {angles}, {distance, fineAim}},
        {"automatic search before the shot", 1, false, true, false, {lockOn, distance}, {angles}},
        {"angles only never searches", 2, false, true, false, {angles}, {lockOn, distance}},
        {"ATR: fine aim, then the distance", 1, true, false, false, {fineAim, distance}, {angles}},
        {"ATR angles only: no fine aim unless asked", 2, true, false, false, {angles}, {fineAim, distance}},
        {"ATR angles only asked to aim: aim, then angles", 2, true, false, true, {fineAim, angles}, {distance}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        RalvexInstrument ralvex;
        T2 t;
        connect(t, inst, 0x10001, ralvex.script());
        T2SearchSettings s = t.GetSearchSettings();
        s.Auto = c.autoSearch ? 1 : 0;
        t.SetSearchSettings(s);
        t.SetAtrOn(c.atr ? 1 : 0);
        const int ask = c.fineAimAsked ? 1 : 0;
        Shot shot;
        int error = -1;
        ASSERT_EQ(t.Measure(&shot, c.kind, nullptr, &error, c.fineAimAsked ? &ask : nullptr), 1);
        const QList<QByteArray> frames = sent(inst);
        int previous = -1;
        for (const QByteArray& part : c.inOrder) {
            const int at = firstWith(frames, part);
            EXPECT_GT(at, previous) << part.constData() << " in " << frames.join("|").constData();
            previous = at;
        }
        for (const QByteArray& part : c.never)
            EXPECT_FALSE(sentWith(frames, part)) << part.constData() << " in " << frames.join("|").constData();
        EXPECT_NEAR(shot.GetHA(), 0.5 / kDeg, 1e-9);
        EXPECT_NEAR(shot.GetZA(), 1.5 / kDeg, 1e-9);
        EXPECT_EQ(shot.GetSD(), c.kind == 1 ? 10.0 : NOVALUE);
        EXPECT_DOUBLE_EQ(shot.GetTH(), 1.8);
        t.Disconnect();
    }
}

// Each failure gives its error code and leaves the error pair that the
// message is made from; the distance limits are inclusive.
TEST_F(Measurement, FailuresReportTheirClass)
{
    struct Case
    {
        const char* name;
        int kind;
        int failingCall, returnCode;
        double maxDistance;
        int autoSearch;
        int result, error, errorClass;
    };
    const std::vector<Case> cases = {
        {"distance read refused", 1, 2108, 1292, 1000.0, 0, 0, 1292, 64},
        {"angle read refused", 2, 2107, 1283, 1000.0, 0, 0, 1283, 256},
        {"search finds nothing", 1, 9013, 8710, 1000.0, 1, 0, 512, 512},
        {"beyond the EDM maximum", 1, -1, 0, 9.999, 0, 0, 128, 128},
        {"exactly at the EDM maximum", 1, -1, 0, 10.0, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        RalvexInstrument ralvex;
        ralvex.failingCall = c.failingCall == 9013 ? -1 : c.failingCall;
        ralvex.returnCode = c.returnCode;
        T2 t;
        connect(t, inst, 0x10001, ralvex.script());
        if (c.failingCall == 9013) {
            // Every lock and search request fails.
            inst.SetScript([plain = ralvex.script()](const QByteArray& cmd) -> QList<QByteArray> {
                if (cmd.startsWith("%R1Q,9013,") || cmd.startsWith("%R1Q,9037,") || cmd.startsWith("%R1Q,9052,")
                    || cmd.startsWith("%R1Q,9051,"))
                    return {ralvexAnswer(cmd, 8710)};
                return plain(cmd);
            });
        }
        t.SetEdmTolerance(c.maxDistance, 2);
        T2SearchSettings s = t.GetSearchSettings();
        s.Auto = c.autoSearch;
        t.SetSearchSettings(s);
        t.SetTrackingActive(1);
        Shot shot;
        int error = -1;
        EXPECT_EQ(t.Measure(&shot, c.kind, nullptr, &error), c.result);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(t.GetLastError(nullptr), c.errorClass);
        EXPECT_EQ(t.IsTrackingActive(), 1) << "continuous measurement is given back";
        // A read that failed leaves no distance; one beyond the limits
        // shows what was measured.
        if (c.result == 0)
            EXPECT_EQ(shot.GetSD(), c.error == 128 ? 10.0 : NOVALUE);
        // A failure always has a text for the user.
        QString text;
        if (c.result == 0)
            EXPECT_EQ(t.GetErrorText(t.GetLastError(nullptr), error, t.GetModelCode(), &text), 1);
        t.Disconnect();
    }
}

// The ETX robot reads the angles first, then the distance; it has no
// built-in target table, so the prism offset is added; the distance comes
// back in the job's unit.
TEST_F(Measurement, EtxRobotReadsAnglesBeforeTheDistance)
{
    const QByteArray angleRecord = "Q10000000+05000000+00000+00000g 0000000\x03";
    const QByteArray distanceRecord = "Q0001000000m" + QByteArray(54, '0') + "\x03";
    FakeInstrument inst(QByteArray("\x03", 1));
    T2 t;
    const FakeInstrument::Script plain = etxRoboticScript();
    connect(t, inst, 0x20001, [&](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "C32066\x03")
            return {angleRecord};
        if (cmd == "C10066\x03")
            return {distanceRecord};
        return plain(cmd);
    });
    t.GetTsProfile()->PrismOffsetFS = 0.03;
    app.utility.SetUnitLen(UL_IntlFoot, 0);
    Shot shot;
    ASSERT_EQ(t.Measure(&shot, 1), 1);
    const QList<QByteArray> frames = sent(inst);
    const int a = frames.indexOf("C32066\x03"), d = frames.indexOf("C10066\x03");
    ASSERT_GE(a, 0);
    EXPECT_GT(d, a) << frames.join("|").constData();
    EXPECT_NEAR(shot.GetHA(), 45.0, 1e-9);
    EXPECT_NEAR(shot.GetZA(), 90.0, 1e-9);
    EXPECT_NEAR(shot.GetSD(), 100.03 / 0.3048, 1e-9);
    EXPECT_NEAR(shot.GetTH(), 1.8 / 0.3048, 1e-9);
    t.Disconnect();
}

// The /D instrument in a loop EDM mode: the tracked values are the shot,
// unless they are more than two seconds old or the prism is not locked.
TEST_F(Measurement, SlashDTrackedShotMustBeFresh)
{
    struct Case
    {
        const char* name;
        DWORD age;
        int locked;
        int result, error;
    };
    const std::vector<Case> cases = {
        {"1.9 s old", 1900, 1, 1, -1},
        {"2.1 s old", 2100, 1, 0, 64},
        {"not locked, not tracking", 100, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst(QByteArray("\n\0", 2));
        T2 t;
        connect(t, inst, 0x100004, [](const QByteArray&) { return QList<QByteArray>{"\x06"}; });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        t.GetTsProfile()->EdmModeIndex = 3; // "Prism - Loop Fine"
        if (c.locked) {
            t.SetLockStatus(1);
            t.SetTrackingMode(T2::Tracking::On);
        }
        clock = 500000;
        QByteArray record = "Ef,1234567,3240000,1800000,0\r\n"; // 123.4567 m, V 90, Hz 50
        t.DispatchReply(record.constData(), int(record.size()), 0);
        clock = 500000 + c.age;
        Shot shot;
        int error = -1;
        EXPECT_EQ(t.Measure(&shot, 1, nullptr, &error), c.result);
        EXPECT_EQ(error, c.error);
        if (c.result == 1) {
            EXPECT_NEAR(shot.GetSD(), 123.4567, 1e-9);
            EXPECT_NEAR(shot.GetHA(), 50.0, 1e-9);
            EXPECT_TRUE(sent(inst).isEmpty()) << "a tracked shot asks the instrument nothing";
        } else {
            EXPECT_EQ(shot.GetSD(), NOVALUE);
            EXPECT_EQ(shot.GetHA(), NOVALUE);
        }
        t.Disconnect();
    }
}

// The demo has no instrument: without an entry screen the shot counts as
// cancelled; with one, a zero distance is no distance, and while staking
// the entry starts from the ideal shot disturbed within the tolerance.
TEST_F(Measurement, DemoShotsComeFromTheEntry)
{
    app.instrumentType = 3;
    T2 t;
    Shot shot;
    int error = -1;
    EXPECT_EQ(t.Measure(&shot, 1, nullptr, &error), 0);
    EXPECT_EQ(error, 0);

    Shot entered(12.0, 91.0, 0.0);
    const Shot* offered = nullptr;
    Shot prefill;
    t2Services().runManualShot = [&](const Shot* p, Shot& out) {
        offered = p;
        if (p)
            prefill = *p;
        out = entered;
        return 1;
    };
    EXPECT_EQ(t.Measure(&shot, 1, nullptr, &error), 0);
    EXPECT_EQ(error, 64);
    EXPECT_EQ(offered, nullptr);
    ASSERT_EQ(t.Measure(&shot, 2, nullptr, &error), 1);
    EXPECT_EQ(shot.GetHA(), 12.0);

    entered = Shot(12.0, 91.0, 25.0);
    t.GetTsProfile()->PrismOffsetFS = 0.5; // never added for the demo
    ASSERT_EQ(t.Measure(&shot, 1, nullptr, &error), 1);
    EXPECT_EQ(shot.GetSD(), 25.0);
    EXPECT_EQ(t.GetTrackedReading().Sd, 25.0);

    const Shot ideal(100.0, 90.0, 50.0);
    t2Services().barMode = [] { return 17; };
    t2Services().stakeTargetShot = [&](Shot& out) {
        out = ideal;
        return true;
    };
    t2Services().stakingTolerance = [] { return 0.05; };
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(t.Measure(&shot, 1), 1);
        ASSERT_NE(offered, nullptr);
        const double tol = 0.05 * 1.2;
        EXPECT_LE(std::fabs(prefill.GetSD() - 50.0), tol);
        EXPECT_LE(std::fabs(prefill.GetHA() - 100.0), std::atan2(tol, 50.0) / kDeg);
        EXPECT_LE(std::fabs(prefill.GetZA() - 90.0), std::atan2(tol, 50.0) / kDeg);
    }
}

TEST_F(Measurement, ErrorTextsByClassThenDetail)
{
    T2 t;
    struct Case
    {
        int errorClass, detail;
        std::uint32_t model;
        int result;
        const char* contains;
    };
    const Case cases[] = {
        {128, 0, 0, 1, "EDM limits"},
        {0x8000, 0, 0, 1, "in time"},
        {0x10000, 0, 0, 1, "Target not available on instrument."},
        {2, 512, 0, 1, "prism"},
        {2, 8710, 0x10001, 1, "8710"},
        {2, 0, 0, 0, ""},
        {0x40003, 64, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorClass);
        QString text;
        EXPECT_EQ(t.GetErrorText(c.errorClass, c.detail, c.model, &text), c.result);
        if (c.result == 1) {
            QString expected = QString::fromLatin1(c.contains);
            if (c.detail == 8710) {
                // The make's own text for the code follows the general one.
                ASSERT_EQ(t.GetReturnCodeText(0x10001, 8710, expected), 1);
            }
            EXPECT_TRUE(text.contains(expected)) << text.toStdString();
        } else {
            EXPECT_TRUE(text.isEmpty());
        }
    }
    EXPECT_EQ(t.GetErrorText(64, 64, 0, nullptr), 0);
}

// ---- status thread and delivery ----------------------------------------------------

// A robotic Ralvex on the status thread, stepped cycle by cycle: what each
// cycle sends, in order, and what it hands on.
TEST_F(Measurement, StatusCyclesPollInTheirOrder)
{
    const QByteArray status = "%R1Q,6021,6021:\r\n", quick = "%R1Q,2117,2117:\r\n";
    FakeInstrument inst("\n");
    RalvexInstrument ralvex;
    ralvex.values.insert(2117, ",0.0,1.5707963267948966,100.0");
    ralvex.values.insert(2003, ",0.5,1.5,0,0,0,0,0");
    ralvex.values.insert(6021, ",0"); // not locked
    const auto lockAnswer = [&](const char* answer) {
        QMutexLocker l(&ralvex.lock);
        ralvex.values.insert(6021, answer);
    };
    T2 t;
    CycleStepper stepper;
    // The fixture's instrument keeps the thread still; this test steps it.
    inst.SetScript(ralvex.script());
    inst.Start();
    prepare(t, 0x10001, inst);
    t.SetStatusWait(stepper.wait());
    t.SetPauseFunction([](int) {});
    t.SetTickSource([this] { return clock.load(); });
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    app.utility.SetRefractionCurvature(0, 0);
    app.controller.orientation = app.setup(0.0, 0.0, 1.5);
    t.SetTargetHeight(1.5, 4); // the instrument height is the driver's
    t.SetTargetHeight(1.5, 1); // the program's target, through the driver

    const auto cycle = [&] {
        const int before = int(inst.Commands().size());
        EXPECT_TRUE(stepper.cycle());
        return inst.Commands().mid(before);
    };

    EXPECT_EQ(cycle(), (QList<QByteArray>{status})) << "idle: the status only";

    t.SetPause(1);
    EXPECT_TRUE(cycle().isEmpty()) << "paused: nothing at all";
    t.SetPause(0);

    // Tracking without lock: no distance asked, the map loses its arrow
    // (once more than when the connect switched tracking off).
    QCoreApplication::processEvents();
    const int clearedBefore = handed.arrowsCleared;
    t.SetTrackingMode(T2::Tracking::On);
    EXPECT_EQ(cycle(), (QList<QByteArray>{status}));
    QCoreApplication::processEvents();
    EXPECT_EQ(handed.arrowsCleared, clearedBefore + 1);
    EXPECT_TRUE(handed.tracks.empty());

    // Locked: the quick distance, then the point goes to the map.
    lockAnswer(",1");
    EXPECT_EQ(cycle(), (QList<QByteArray>{status, quick}));
    {
        QMutexLocker l(&handed.lock);
        ASSERT_EQ(handed.tracks.size(), 1u);
        const auto& first = handed.tracks[0];
        EXPECT_NEAR(first[0], 1000.0, 1e-6);
        EXPECT_NEAR(first[1], 2100.0, 1e-6);
        EXPECT_NEAR(first[2], 50.0, 1e-6);
        EXPECT_EQ(first[3], 0.0) << "the first point has no speed";
        EXPECT_EQ(first[4], 0.0) << "nor a direction";
        EXPECT_TRUE(handed.observed.empty()) << "no continuous measurement: nothing delivered";
    }

    // Two seconds on, the prism 100 m east: speed and direction of travel.
    {
        QMutexLocker l(&ralvex.lock);
        ralvex.values.insert(2117, ",1.5707963267948966,1.5707963267948966,100.0");
    }
    clock = clock + 2000;
    t.SetTrackingActive(1);
    EXPECT_EQ(cycle(), (QList<QByteArray>{status, quick}));
    {
        QMutexLocker l(&handed.lock);
        ASSERT_EQ(handed.tracks.size(), 2u);
        EXPECT_NEAR(handed.tracks[1][3], std::sqrt(2.0) * 100.0 / 2.0, 1e-6);
        EXPECT_NEAR(handed.tracks[1][4], 135.0, 1e-6);
        ASSERT_EQ(handed.observed.size(), 1u);
        EXPECT_NEAR(handed.observed[0].GetHA(), 90.0, 1e-9);
        EXPECT_EQ(handed.observed[0].GetSD(), 100.0);
    }

    // Continuous measurement without tracking: the angle request feeds the
    // observation.
    t.SetTrackingMode(T2::Tracking::Off);
    const QList<QByteArray> frames = cycle();
    EXPECT_EQ(frames, (QList<QByteArray>{status, "%R1Q,2008,2008:0,1\r\n", "%R1Q,2003,2003:1\r\n"}));
    {
        QMutexLocker l(&handed.lock);
        EXPECT_EQ(handed.observed.size(), 2u);
    }

    // The tilt stream replaces every other poll; the level hears of each
    // reading by a posted message.
    CWnd level;
    level.Create(nullptr, CRect(0, 0, 50, 50));
    int levelNotices = 0;
    level.MapMessage(QvMessages().T2_Message, [&](WPARAM, LPARAM) {
        ++levelNotices;
        return LRESULT(0);
    });
    t.SetNotifyWindow(&level);
    ASSERT_EQ(t.SetStreamMode(T2::StreamMode::TiltOn), 1);
    EXPECT_EQ(cycle(), (QList<QByteArray>{QByteArray(t.GetModelRecord().AngleTiltCommand.Text,
                                                     t.GetModelRecord().AngleTiltCommand.Length)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(levelNotices, 1);
    t.SetStreamMode(T2::StreamMode::TiltOff);
    t.Disconnect();
    EXPECT_FALSE(t.IsStatusThreadRunning());
    level.DestroyWindow();
}

// A model that streams by itself (quick distance -1) is processed without
// a request; a new link starts again with a point without speed.
TEST_F(Measurement, StreamingModelProcessesWithoutARequest)
{
    // The status answer carries the streamed values: 100 m at V 90 and the
    // horizontal angle given, prism locked.
    std::atomic<int> hz{0};
    FakeInstrument inst(QByteArray("\x03", 1));
    T2 t;
    CycleStepper stepper;
    const FakeInstrument::Script plain = etxRoboticScript();
    inst.SetScript([&](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "C12064\x03")
            return {"Q0001000000m10000000+" + QByteArray::number(hz.load()).rightJustified(8, '0') + "g00010000\x03"};
        return plain(cmd);
    });
    inst.Start();
    prepare(t, 0x20001, inst);
    t.GetTsProfile()->GetPort(1)->Port = 0;
    t.SetStatusWait(stepper.wait());
    t.SetTickSource([this] { return clock.load(); });
    app.utility.SetRefractionCurvature(0, 0);
    app.controller.orientation = app.setup(0.0, 0.0, 1.5);
    for (int link = 0; link < 2; ++link) {
        SCOPED_TRACE(link);
        stepper.idle.Reset();
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        t.SetTrackingMode(T2::Tracking::On);
        const int before = int(inst.Commands().size());
        ASSERT_TRUE(stepper.cycle());
        EXPECT_EQ(inst.Commands().mid(before), (QList<QByteArray>{"C12064\x03"})) << "the status poll only";
        QMutexLocker l(&handed.lock);
        ASSERT_EQ(handed.tracks.size(), std::size_t(link + 1));
        EXPECT_EQ(handed.tracks[link][3], 0.0) << "no speed for a link's first point";
        l.unlock();
        t.Disconnect();
        hz = 10000000; // 90 degrees: the next point lies east
        clock = clock + 2000;
    }
    EXPECT_NEAR(handed.tracks[1][0], 1100.0, 1e-6);
}

// The status thread reduces each tracked point with the profile's prism
// offset, EDM mode and target heights while the screens change them: every
// point comes out with one of the heights set, never a mixture, and under
// the thread sanitizer no value is touched by both threads unguarded (the
// program's target is read on the screens' thread only).
TEST_F(Measurement, StatusThreadReducesBesideScreensThatChangeTheProfile)
{
    FakeInstrument inst(QByteArray("\x03", 1));
    T2 t;
    const FakeInstrument::Script plain = etxRoboticScript();
    inst.SetScript([&](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "C12064\x03")
            return {"Q0001000000m10000000+00000000g00010000\x03"};
        return plain(cmd);
    });
    inst.Start();
    prepare(t, 0x20001, inst);
    t.GetTsProfile()->GetPort(1)->Port = 0;
    // Free-running: a cycle follows the last one at once.
    t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(0) == WAIT_OBJECT_0; });
    t.SetTickSource([this] { return clock.load(); });
    app.utility.SetRefractionCurvature(0, 0);
    app.controller.orientation = app.setup(0.0, 0.0, 1.5);
    const double heights[] = {1.0, 1.25, 1.5, 1.75};
    t.SetTargetHeight(heights[0], 1);
    t.SetTargetHeight(heights[0], 3);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    t.SetTrackingMode(T2::Tracking::On);
    const auto tracked = [&] {
        QMutexLocker l(&handed.lock);
        return handed.tracks.size();
    };
    int i = 0;
    for (; i < 400 || tracked() < 50; ++i) {
        ASSERT_LT(i, 5000000) << "the status thread delivers no points";
        const double h = heights[i % 4];
        t.SetTargetHeight(h, 1); // the program's foresight target
        t.SetTargetHeight(h, 3);
        t.SetTargetSelection(i % 3 == 0 ? 3 : 1);
        t.SetPrismOffset(0.001 * (i % 5), 1);
        t.SetEdmMode(i % 2, 0);
    }
    t.Disconnect();
    QMutexLocker l(&handed.lock);
    for (const auto& p : handed.tracks) {
        // Level shots from a station at 50 with no instrument height: the
        // point lies the target height below it.
        bool known = false;
        for (double h : heights)
            known = known || std::abs(p[2] - (50.0 - h)) < 1e-6;
        EXPECT_TRUE(known) << p[2];
    }
}

TEST_F(Measurement, DeliveryKeepsTheLastShotAndMarksStaleSlashDData)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x100004, 1), 1);
    t.SetTickSource([this] { return clock.load(); });
    t.GetTsProfile()->PrismOffsetFS = 0.1;
    clock = 10000;
    const QByteArray record = "Ef,1000000,3240000,0,0\r\n";
    t.DispatchReply(record.constData(), int(record.size()), 0); // the last measurement's tick

    const Shot first(10.0, 90.0, 50.0), second(20.0, 80.0, 60.0);
    t.DeliverMeasurement(first, 0);
    clock = 11000;
    t.DeliverMeasurement(second, 0);
    clock = 13000;
    t.DeliverMeasurement(second, 1);
    QMutexLocker l(&handed.lock);
    ASSERT_EQ(handed.observed.size(), 3u);
    EXPECT_EQ(handed.observed[0], first) << "the first call shows the shot given";
    EXPECT_EQ(handed.working[0].GetHA(), 10.0);
    EXPECT_NEAR(handed.working[0].GetSD(), 50.1, 1e-9) << "no built-in table: the offset in force is added";
    EXPECT_EQ(handed.observed[1], second);
    EXPECT_EQ(handed.working[1].GetHA(), 10.0) << "without a new shot the last one stays";
    EXPECT_EQ(handed.working[2].GetHA(), 20.0);
    EXPECT_EQ(handed.markers, (QStringList{QString(), QString(), QStringLiteral("!!! ")}));
}

TEST_F(Measurement, BinaryResourceOfTheLanguageModule)
{
    qvtest::TempFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("binary"));
    QFile version(folder.file(QStringLiteral("version.txt")));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("1.0.0.0\n");
    version.close();
    std::unique_ptr<CResourceModule> module = CResourceModule::Load(folder.path());
    ASSERT_TRUE(module);

    T2 t;
    EXPECT_EQ(t.LoadBinaryResource(module.get()), 0);
    EXPECT_EQ(t.LoadBinaryResource(nullptr), 0);
    EXPECT_TRUE(t.GetBinaryData().isEmpty());

    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    QFile data(folder.file(QStringLiteral("binary/3118.bin")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(bytes);
    data.close();
    EXPECT_EQ(t.LoadBinaryResource(module.get()), 1);
    EXPECT_EQ(t.LoadBinaryResource(module.get()), 1);
    EXPECT_EQ(t.GetBinaryData(), bytes + bytes) << "each load appends";
    bool found = true;
    EXPECT_TRUE(module->GetCustomResource(QStringLiteral("../binary"), 3118, &found).isEmpty());
    EXPECT_FALSE(found);
}

// A model whose status is only awaited: every cycle tells the instrument bar
// without a byte to the instrument.
TEST_F(Measurement, StatusWithoutCommandStillTellsTheBar)
{
    FakeInstrument inst("\n");
    T2 t;
    CycleStepper stepper;
    inst.SetScript([](const QByteArray&) { return QList<QByteArray>{"\x06"}; });
    inst.Start();
    prepare(t, 0x40001, inst);
    t.SetStatusWait(stepper.wait());
    CWnd bar;
    bar.Create(nullptr, CRect(0, 0, 50, 50));
    int moves = 0;
    bar.MapMessage(WM_MOVE, [&](WPARAM, LPARAM) {
        ++moves;
        return LRESULT(0);
    });
    t.SetInstrumentBarWindow(&bar);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    QCoreApplication::processEvents();
    const int atConnect = moves;
    const int before = int(inst.Commands().size());
    ASSERT_TRUE(stepper.cycle());
    ASSERT_TRUE(stepper.cycle());
    QCoreApplication::processEvents();
    EXPECT_EQ(moves - atConnect, 2);
    EXPECT_EQ(inst.Commands().size(), before);
    t.SetInstrumentBarWindow(nullptr);
    t.Disconnect();
    bar.DestroyWindow();
}

// Tracking the stake bar asked back is switched on once; a stop of the
// user's (Escape, or a measurement cancelled from its progress window)
// holds against it, so no tracking, and no search, starts by itself.
TEST_F(Measurement, ResumedTrackingObeysTheUsersStop)
{
    FakeInstrument inst("\n");
    RalvexInstrument ralvex;
    T2 t;
    // While silent the distance is never answered: only a cancel ends the wait.
    std::atomic<bool> silent{false};
    const FakeInstrument::Script answers = ralvex.script();
    connect(t, inst, 0x10001, [&](const QByteArray& cmd) {
        return silent && cmd.startsWith("%R1Q,2108,") ? QList<QByteArray>() : answers(cmd);
    });
    struct Case
    {
        const char* name;
        bool wanted;
        std::function<void(T2&)> stop;
        int resumed;
    };
    const std::vector<Case> cases = {
        {"asked back: switched on", true, [](T2&) {}, 1},
        {"not asked: nothing", false, [](T2&) {}, 0},
        {"the user's Escape holds", true, [](T2& d) { d.HoldStop(); }, 0},
        {"a cancelled measurement holds", true,
         [&silent](T2& d) {
             CProgressWnd progress(nullptr, QStringLiteral("Measuring"));
             progress.Cancel();
             Shot shot;
             int error = 0;
             silent = true;
             EXPECT_EQ(d.Measure(&shot, 1, &progress, &error), 0);
             silent = false;
             int detail = 0;
             EXPECT_EQ(d.GetLastError(&detail), 1) << "cancelled";
             EXPECT_EQ(d.IsStopHeld(), 1);
         },
         0},
        {"measuring again releases the stop", true,
         [](T2& d) {
             d.HoldStop();
             d.ReleaseStop();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.SetTrackingMode(T2::Tracking::Off);
        t.ReleaseStop();
        c.stop(t);
        t.SetResumeTracking(c.wanted ? 1 : 0);
        mark = int(inst.Commands().size());
        EXPECT_EQ(t.ResumeTracking(), c.resumed);
        EXPECT_EQ(t.GetTrackingMode(), c.resumed);
        EXPECT_EQ(t.GetResumeTracking(), 0) << "the wish is used up either way";
        const QList<QByteArray> frames = sent(inst);
        EXPECT_FALSE(sentWith(frames, "%R1Q,9029,") || sentWith(frames, "%R1Q,9013,")) << frames.join("|").constData();
        if (!c.resumed)
            EXPECT_TRUE(frames.isEmpty()) << frames.join("|").constData();
    }
    t.Disconnect();
}
