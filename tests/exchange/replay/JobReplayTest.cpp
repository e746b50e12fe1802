// The job, set-up, point and shot handlers of the replay as the program
// chains them: units, heights, orientation and job date restored from the
// log, shots reduced by the total-station driver from that set-up, the
// store rules of a recomputation, and the traverse kept in the station
// state. A typed record checked and an export change nothing of the job.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "exchange/replay/JobReplay.h"
#include "exchange/replay/PointReplay.h"
#include "job/ReplayTestSupport.h"
#include "job/TDSRaw.h"
#include "job/points/db/JobPoint.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"

namespace {

constexpr double kRad = M_PI / 180.0;
constexpr double kUsFoot = 1200.0 / 3937.0;

// One traverse-list call as it reached the seam.
struct ListCall
{
    QString what; // "start" or "add"
    QString point;
    int role = -1;
    bool operator==(const ListCall&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ListCall& c)
{
    return os << c.what.toStdString() << ' ' << c.point.toStdString() << ' ' << c.role;
}

class JobReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        job.app.utility.SetPointFinder(job.points);
        job.app.utility.SetRefractionCurvature(0);
        job.app.utility.SetScale(1.0);
        CRawRecordReplay::Services s;
        s.orientation = [this] { return &orientation; };
        interp.SetServices(s);
        install(false);
        raw.SetRecordInterpreter(&interp);
    }
    void TearDown() override { job.app.utility.SetPointFinder(nullptr); }

    // The chain of the program: job hooks, then point hooks; the shots are
    // reduced by the driver through the live orientation and its height.
    void install(bool recordList)
    {
        CPointReplayHooks::Services p;
        p.reduceShot = [this](const Shot& shot, Pnt& out) {
            COrientate o = orientation;
            o.InstrumentHeight = job.app.utility.ConvertDistance(t2.GetTargetHeight(4), UL_Metre, UL_Job);
            return t2.ComputePointFromShot(shot, &out, 0, &o);
        };
        p.driverHeight = [this] { return t2.GetTargetHeight(4); };
        if (recordList) {
            p.startTraverse = [this](DuzStat& stat, COrientate& setup) {
                calls.push_back({QStringLiteral("start"), setup.StationPoint ? setup.StationPoint->getName() : "", -1});
                stat.travLength = 0.0;
                stat.travLegs = 0;
            };
            p.addTraverseRecord = [this](const Pnt& point, const Shot* shot, int role) {
                EXPECT_EQ(shot, nullptr);
                calls.push_back({QStringLiteral("add"), point.GetIdTxt(), role});
            };
        }
        points = std::make_unique<CPointReplayHooks>(p);
        CJobReplayHooks::Services j;
        j.setDriverHeight = [this](double metres) { t2.SetTargetHeight(metres, 4); };
        hooks = std::make_unique<CJobReplayHooks>(j, points.get());
        interp.SetHooks(hooks.get());
    }

    enum Pass { Live, Checked, Export };
    int replay(const QString& line, Pass pass = Live)
    {
        RawReplayState& r = raw.ReplayState();
        r.surveyData = pass == Export ? 1 : 0;
        const int result = interp.ReplayRecord(raw, line, pass == Checked ? nullptr : &job.stat);
        if (pass == Export) {
            interp.PassEnded(raw);
            r.surveyData = 0;
        }
        return result;
    }
    void recompute(bool overwrite)
    {
        RawReplayState& r = raw.ReplayState();
        r.ClearSwitches();
        r.recalculate = 1;
        r.overwrite = overwrite ? 1 : 0;
    }
    CgPoint* point(const QString& id) { return job.points->FindPoint(id); }
    void drop(const QString& id)
    {
        if (CgPoint* p = point(id))
            job.points->DeletePoint(p, 0);
    }

    ReplayJob job;
    T2 t2;
    COrientate orientation;
    std::vector<ListCall> calls;
    std::unique_ptr<CPointReplayHooks> points;
    std::unique_ptr<CJobReplayHooks> hooks;
    CRawRecordReplay interp;
    CTDSRaw raw;
};

} // namespace

// A mode record sets direction, units, scale and refraction only in a live
// replay, and the units only where the family differs: a job in US feet and
// inches stays so when the record says US feet. A value that is not a
// number keeps its setting; a wrong tag fails the record but is used; a
// short record changes nothing.
TEST_F(JobReplay, ModeRecordSetsTheJobsUnits)
{
    struct Case
    {
        const char* line;
        Pass pass;
        int result;
        int direction, length, angle;
        double scale;
        int refraction;
    };
    // The job before each record: US feet and inches, gon, azimuths, 1.0, off.
    const Case cases[] = {
        {"MO,AD1,UN1,SF0.999600,EC1,EO0.0,AU0", Live, 1, DIR_ReversedAzimuth, UL_Metre, UA_Dms, 0.9996, 1},
        {"MO,AD0,UN2,SF1.000000,EC0,EO0.0,AU1", Live, 1, DIR_Azimuth, UL_UsFeetInches, UA_Gon, 1.0, 0},
        {"MO,AD2,UN0,SF1.000000,EC0,EO0.0,AU2", Live, 1, DIR_Bearing, UL_IntlFoot, UA_Radian, 1.0, 0},
        {"MO,AD0,UNx,SF1.000000,EC0,EO0.0,AU?", Live, 0, DIR_Azimuth, UL_UsFeetInches, UA_Gon, 1.0, 0},
        {"MO,AD1,UN1,SFabc,EC1,EO0.0,AU0", Live, 0, DIR_ReversedAzimuth, UL_Metre, UA_Dms, 1.0, 1},
        {"MO,AD0,XX1,SF1.000000,EC0,EO0.0,AU0", Live, 0, DIR_Azimuth, UL_Metre, UA_Dms, 1.0, 0},
        {"MO,AD1,UN1,SF0.9996", Live, 0, DIR_Azimuth, UL_UsFeetInches, UA_Gon, 1.0, 0},
        {"MO,AD1,UN1,SF0.999600,EC1,EO0.0,AU0", Checked, 1, DIR_Azimuth, UL_UsFeetInches, UA_Gon, 1.0, 0},
        {"MO,AD1,UN1,SF0.999600,EC1,EO0.0,AU0", Export, 1, DIR_Azimuth, UL_UsFeetInches, UA_Gon, 1.0, 0},
    };
    CSurveyUtility& u = job.app.utility;
    for (const Case& c : cases) {
        u.SetDirection(DIR_Azimuth);
        u.SetUnitLen(UL_UsFeetInches);
        u.SetUnitAng(UA_Gon);
        u.SetScale(1.0);
        u.SetRefractionCurvature(0);
        raw.ReplayState().ClearSwitches();
        EXPECT_EQ(replay(QString::fromLatin1(c.line), c.pass), c.result) << c.line;
        EXPECT_EQ(u.GetDirection(0), c.direction) << c.line;
        EXPECT_EQ(u.GetUnitLen(0), c.length) << c.line;
        EXPECT_EQ(u.GetUnitAng(0), c.angle) << c.line;
        EXPECT_DOUBLE_EQ(u.GetScale(0), c.scale) << c.line;
        EXPECT_EQ(u.GetRefractionCurvature(0), c.refraction) << c.line;
    }
}

// A height record gives the driver its instrument height in metres, in a
// live replay only; a value that does not read keeps the height before.
TEST_F(JobReplay, HeightRecordSetsTheDriversHeight)
{
    struct Case
    {
        const char* line;
        Pass pass;
        int length;
        int result;
        double driverMetres; // 9.0 before each record, after an LS of 2.0
    };
    const Case cases[] = {
        {"LS,HI1.550,HR1.800", Live, UL_Metre, 1, 1.55},
        {"LS,HI1.550,HR1.800", Live, UL_UsFoot, 1, 1.55 * kUsFoot},
        {"LS,HIx,HR1.800", Live, UL_Metre, 0, 2.0},
        {"LS,HI1.550", Live, UL_Metre, 0, 9.0},
        {"LS,HI1.550,HR1.800", Checked, UL_Metre, 1, 9.0},
        {"LS,HI1.550,HR1.800", Export, UL_Metre, 1, 9.0},
    };
    for (const Case& c : cases) {
        job.app.utility.SetUnitLen(c.length);
        raw.ReplayState().ClearSwitches();
        raw.ReplayState().instrumentHeight = 2.0;
        t2.SetTargetHeight(9.0, 4);
        EXPECT_EQ(replay(QString::fromLatin1(c.line), c.pass), c.result) << c.line;
        EXPECT_NEAR(t2.GetTargetHeight(4), c.driverMetres, 1e-12) << c.line;
    }
}

// BK clears the orientation and rebuilds it: station, backsight point (none
// for BP0), azimuth, circle reading as the backsight observation, height.
// BR replaces the observation only. A check or an export leaves the live
// orientation; a short record leaves it uncleared; an angle that is not a
// number gives no azimuth or observation rather than 0.
TEST_F(JobReplay, SetupRecordsRebuildTheOrientation)
{
    ASSERT_EQ(job.store(QStringLiteral("1"), 500.0, 400.0, 10.0), 1);
    ASSERT_EQ(job.store(QStringLiteral("2"), 600.0, 400.0, 12.0), 1);
    struct Case
    {
        QStringList lines;
        Pass pass;
        int result; // of the last line
        const char* station;
        const char* backsight;
        double azimuth;     // 7.0 before
        double circle;      // 3.0 before
        double zenith;
        double slope;
        int observed;       // 1 before
    };
    const Case cases[] = {
        {{"BK,OP1,BP2,BS90.3000,BC10.1500"}, Live, 1, "1", "2", 90.5, 10.25, 90.0, NOVALUE, 1},
        {{"BK,OP 1 ,BP0,BS45.0000,BC0.0000"}, Live, 1, "1", "", 45.0, 0.0, 90.0, NOVALUE, 1},
        {{"BK,OP9,BP2,BS45.0000,BC0.0000"}, Live, 1, "", "2", 45.0, 0.0, 90.0, NOVALUE, 1},
        {{"BK,OP1,BX2,BS45.0000,BC0.0000"}, Live, 0, "1", "2", 45.0, 0.0, 90.0, NOVALUE, 1},
        {{"BK,OP1,BP2,BSabc,BCx"}, Live, 0, "1", "2", 7.0, 3.0, 80.0, 5.0, 0},
        {{"BK,OP1,BP2,BS45.0000"}, Live, 0, "2", "1", 7.0, 3.0, 80.0, 5.0, 1},
        {{"BK,OP1,BP2,BS90.3000,BC10.1500"}, Checked, 1, "2", "1", 7.0, 3.0, 80.0, 5.0, 1},
        {{"BK,OP1,BP2,BS90.3000,BC10.1500"}, Export, 1, "2", "1", 7.0, 3.0, 80.0, 5.0, 1},
        {{"BK,OP1,BP0,BS90.3000,BC10.1500", "BR,OP1,BP2,AR10.3000,ZE89.3000,SD25.0000"},
         Live, 1, "1", "2", 90.5, 10.5, 89.5, 25.0, 1},
        {{"BK,OP1,BP2,BS90.3000,BC10.1500", "BR,OP1,BP2,ARx,ZE89.3000,SD25.0000"},
         Live, 0, "1", "2", 90.5, 10.25, 90.0, NOVALUE, 1},
    };
    for (const Case& c : cases) {
        const std::string trace = c.lines.join(" | ").toStdString();
        orientation = COrientate();
        orientation.SetStationPoint(QStringLiteral("2"));
        orientation.SetBacksightPoint(QStringLiteral("1"));
        orientation.BacksightAzimuth = 7.0;
        orientation.BacksightShot = Shot(3.0, 80.0, 5.0, 0.0);
        orientation.StationSet = orientation.BacksightObserved = orientation.HeightSet = 1;
        raw.ReplayState().ClearSwitches();
        raw.ReplayState().instrumentHeight = 1.55;
        raw.ReplayState().targetHeight = 1.8;
        int result = -1;
        for (const QString& line : c.lines)
            result = replay(line, c.pass);
        EXPECT_EQ(result, c.result) << trace;
        const QString station = orientation.StationPoint ? orientation.StationPoint->getName() : QString();
        const QString backsight = orientation.BacksightPoint ? orientation.BacksightPoint->getName() : QString();
        EXPECT_EQ(station, QString::fromLatin1(c.station)) << trace;
        EXPECT_EQ(backsight, QString::fromLatin1(c.backsight)) << trace;
        EXPECT_NEAR(orientation.BacksightAzimuth, c.azimuth, 1e-9) << trace;
        EXPECT_NEAR(orientation.BacksightShot.GetHA(), c.circle, 1e-9) << trace;
        EXPECT_NEAR(orientation.BacksightShot.GetZA(), c.zenith, 1e-9) << trace;
        EXPECT_EQ(orientation.BacksightShot.GetSD(), c.slope) << trace;
        EXPECT_EQ(orientation.BacksightObserved, c.observed) << trace;
        if (c.pass == Live && c.result == 1)
            EXPECT_DOUBLE_EQ(orientation.BacksightShot.GetTH(), 1.8) << trace;
        if (c.pass == Live && QString::fromLatin1(c.station) == "1" && c.lines.size() == 1 && c.azimuth != 7.0) {
            EXPECT_DOUBLE_EQ(orientation.InstrumentHeight, 1.55) << trace;
            EXPECT_EQ(orientation.StationSet, 1) << trace;
        }
    }
}

// The first job record of a job gives its date and time; a second one, or
// a later replay, does not; the next job opened has its own.
TEST_F(JobReplay, JobDateIsTheFirstJobRecordsOfTheJob)
{
    const QString first = job.rawFile({QStringLiteral("JB,NMa,DT03-15-2011,TM14:05:09"),
                                       QStringLiteral("JB,NMa,DT04-01-2012,TM08:00:00")},
                                      QStringLiteral("a.raw"));
    const QString second = job.rawFile({QStringLiteral("JB,NMb,DT12-24-2020,TM18:30:00")}, QStringLiteral("b.raw"));
    const QString shortDate = job.rawFile({QStringLiteral("JB,NMc,DT01-01-2001"),
                                           QStringLiteral("JB,NMc,DT05-06-2007,TM07:00:00")},
                                          QStringLiteral("c.raw"));
    ASSERT_EQ(raw.OpenForJob(first, 1), 1);
    EXPECT_EQ(raw.ReplayState().jobDate, QStringLiteral("03-15-2011"));
    EXPECT_EQ(raw.ReplayState().jobTime, QStringLiteral("14:05:09"));
    ASSERT_EQ(raw.ProcessRawFile(RawReplayOverwrite), 1);
    EXPECT_EQ(raw.ReplayState().jobDate, QStringLiteral("03-15-2011"));
    ASSERT_EQ(raw.OpenForJob(second, 1), 1);
    EXPECT_EQ(raw.ReplayState().jobDate, QStringLiteral("12-24-2020"));
    EXPECT_EQ(raw.ReplayState().jobTime, QStringLiteral("18:30:00"));
    ASSERT_EQ(raw.OpenForJob(shortDate, 1), 1);
    EXPECT_EQ(raw.ReplayState().jobDate, QStringLiteral("05-06-2007")) << "a short record sets nothing";
}

// The store rules of a recomputation, for every existing state, measured or
// not, first-pass mark or not, with and without overwriting: whether the
// point is replaced, its state after, and the note it keeps.
TEST_F(JobReplay, StoreRules)
{
    enum { None = -1 };
    struct Case
    {
        int existing, measured, mark, overwrite;
        bool stored;
        int stateAfter;
    };
    const Case cases[] = {
        {None, 0, 0, 0, true, 0}, {None, 0, 0, 1, true, 0}, {None, 1, 0, 0, true, 3}, {None, 1, 0, 1, true, 3},
        {None, 0, 1, 0, true, 2}, {None, 0, 1, 1, true, 2}, {None, 1, 1, 1, true, 3},
        {0, 0, 0, 0, false, 0},   {0, 0, 0, 1, true, 0},    {0, 1, 0, 0, false, 0},   {0, 1, 0, 1, true, 3},
        {0, 0, 1, 0, false, 0},   {0, 0, 1, 1, true, 2},
        {2, 0, 0, 0, false, 2},   {2, 0, 0, 1, false, 2},   {2, 1, 0, 0, false, 2},   {2, 1, 0, 1, false, 2},
        {2, 0, 1, 0, false, 2},   {2, 0, 1, 1, true, 2},    {2, 1, 1, 1, false, 2},
        {3, 0, 0, 0, false, 3},   {3, 0, 0, 1, false, 3},   {3, 1, 0, 0, false, 3},   {3, 1, 0, 1, true, 3},
        {3, 0, 1, 0, false, 3},   {3, 0, 1, 1, true, 2},    {3, 1, 1, 1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "existing " << c.existing << " measured " << c.measured << " mark "
                                        << c.mark << " overwrite " << c.overwrite);
        drop(QStringLiteral("P"));
        if (c.existing != None) {
            ASSERT_EQ(job.store(QStringLiteral("P"), 1.0, 2.0, 3.0), 1);
            point(QStringLiteral("P"))->setPntSurv(c.existing);
            dynamic_cast<JobPoint*>(point(QStringLiteral("P")))->SetNote(QStringLiteral("kept note"));
        }
        recompute(c.overwrite);
        Pnt p(QStringLiteral(" P "), 10.0, 20.0, 30.0, QStringLiteral("new"));
        p.SetNote(QStringLiteral("record's note"));
        EXPECT_EQ(raw.StoreReplayedPoint(p, c.measured, c.mark, 1), c.stored ? 1 : 0);
        CgPoint* after = point(QStringLiteral("P"));
        ASSERT_NE(after, nullptr) << "the name is stored without its blanks";
        EXPECT_EQ(after->getEasting(), c.stored ? 10.0 : 1.0);
        EXPECT_EQ(after->hasValue_PntSurv() ? int(after->getPntSurv()) : 0, c.stateAfter);
        const QString note = dynamic_cast<JobPoint*>(after)->GetNote();
        EXPECT_EQ(note, c.existing == None ? QString() : QStringLiteral("kept note"));
    }
    // Outside a recomputation nothing is stored.
    drop(QStringLiteral("Q"));
    raw.ReplayState().ClearSwitches();
    EXPECT_EQ(raw.StoreReplayedPoint(Pnt(QStringLiteral("Q"), 1.0, 2.0, 3.0), 1, 0, 1), 0);
    EXPECT_EQ(point(QStringLiteral("Q")), nullptr);
}

// Side shots reduced through the driver from a replayed set-up, against the
// closed form: station N 4,000,000 E 500,000 Z 100, HI 1.55, HR 1.80, the
// circle reading equal to the azimuth, in every quadrant, zenith 90 and 80,
// in metres and US feet with degrees and gon raw angles.
TEST_F(JobReplay, SideShotsAgainstTheClosedForm)
{
    struct Case
    {
        int length, angle;
        const char* ar;
        const char* ze;
        double azimuthDeg, zenithDeg;
    };
    const Case cases[] = {
        {UL_Metre, UA_Dms, "30.0000", "90.0000", 30.0, 90.0},
        {UL_Metre, UA_Dms, "135.3000", "80.0000", 135.5, 80.0},
        {UL_Metre, UA_Dms, "210.1530", "90.0000", 210.0 + 15.0 / 60 + 30.0 / 3600, 90.0},
        {UL_Metre, UA_Dms, "315.0000", "80.0000", 315.0, 80.0},
        {UL_UsFoot, UA_Dms, "135.3000", "80.0000", 135.5, 80.0},
        {UL_UsFoot, UA_Gon, "350.0000", "100.0000", 315.0, 90.0},
        {UL_Metre, UA_Gon, "50.0000", "88.8889", 45.0, 88.8889 * 0.9},
        {UL_UsFoot, UA_Gon, "250.0000", "88.8889", 225.0, 88.8889 * 0.9},
    };
    const double sd = 123.4567;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ar << " " << c.ze << " unit " << c.length << "/" << c.angle);
        job.app.utility.SetUnitLen(c.length);
        job.app.utility.SetUnitAng(c.angle);
        drop(QStringLiteral("STN"));
        drop(QStringLiteral("10"));
        ASSERT_EQ(job.store(QStringLiteral("STN"), 500000.0, 4000000.0, 100.0), 1);
        recompute(true);
        const QString zero = c.angle == UA_Gon ? QStringLiteral("0.0000") : QStringLiteral("0.0000");
        ASSERT_EQ(replay(QStringLiteral("LS,HI1.550,HR1.800")), 1);
        ASSERT_EQ(replay(QStringLiteral("BK,OPSTN,BP0,BS%1,BC%1").arg(zero)), 1);
        ASSERT_EQ(replay(QStringLiteral("SS,OPSTN,FP10,AR%1,ZE%2,SD%3,--topo")
                             .arg(QString::fromLatin1(c.ar), QString::fromLatin1(c.ze))
                             .arg(sd, 0, 'f', 4)),
                  1);
        CgPoint* p = point(QStringLiteral("10"));
        ASSERT_NE(p, nullptr);
        const double hd = sd * std::sin(c.zenithDeg * kRad);
        EXPECT_NEAR(p->getNorthing(), 4000000.0 + hd * std::cos(c.azimuthDeg * kRad), 1e-4);
        EXPECT_NEAR(p->getEasting(), 500000.0 + hd * std::sin(c.azimuthDeg * kRad), 1e-4);
        EXPECT_NEAR(p->getElevation(), 100.0 + 1.55 - 1.80 + sd * std::cos(c.zenithDeg * kRad), 1e-4);
        EXPECT_EQ(p->getCode(), QStringLiteral("topo"));
        EXPECT_EQ(int(p->getPntSurv()), 3);
        EXPECT_EQ(raw.ReplayState().nextPointText, QStringLiteral("10"));
    }
}

// Traverse shots from A to B, B to C, then from D: the second adds the first
// leg to the length and B to the list; D starts a new traverse from the live
// set-up. A shot from the same station again adds nothing.
TEST_F(JobReplay, TraverseShotsKeepLengthLegsAndList)
{
    for (const char* id : {"A", "B", "C", "D", "E"})
        ASSERT_EQ(job.store(QString::fromLatin1(id), 0.0, 0.0, 0.0), 1);
    const QStringList log = {
        "LS,HI1.500,HR1.500",
        "BK,OPA,BP0,BS0.0000,BC0.0000",
        "TR,OPA,FPB,AR90.0000,ZE90.0000,SD100.0000,--",
        "BK,OPB,BPA,BS270.0000,BC0.0000",
        "TR,OPB,FPC,AR90.0000,ZE80.0000,SD50.0000,--",
        "TR,OPB,FPC,AR90.0000,ZE80.0000,SD50.0000,--",
        "BK,OPD,BPC,BS0.0000,BC0.0000",
        "TR,OPD,FPE,AR0.0000,ZE90.0000,SD10.0000,--",
    };
    for (bool withList : {true, false}) {
        SCOPED_TRACE(withList ? "with the list" : "without the list");
        install(withList);
        calls.clear();
        job.stat = DuzStat();
        raw.ReplayState().ClearSwitches();
        t2.SetTargetHeight(1.5, 4);
        std::vector<std::pair<double, int>> sums;
        for (const QString& line : log) {
            ASSERT_EQ(replay(line), 1) << line.toStdString();
            if (line.startsWith(u"TR"))
                sums.emplace_back(job.stat.travLength, job.stat.travLegs);
        }
        const std::vector<std::pair<double, int>> want = {{0.0, 0}, {100.0, 1}, {100.0, 1}, {0.0, 0}};
        ASSERT_EQ(sums.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(sums[i].first, want[i].first, 1e-9) << "shot " << i;
            EXPECT_EQ(sums[i].second, want[i].second) << "shot " << i;
        }
        EXPECT_EQ(job.stat.curStation.GetIdTxt(), QStringLiteral("D"));
        EXPECT_EQ(job.stat.curForesight.GetIdTxt(), QStringLiteral("E"));
        EXPECT_DOUBLE_EQ(job.stat.curForesightShot.GetSD(), 10.0);
        EXPECT_NEAR(job.stat.TravInstHeight, 1.5, 1e-12);
        EXPECT_EQ(job.stat.TravBacksightPnt.GetIdTxt(), QStringLiteral("C"));
        if (withList) {
            const std::vector<ListCall> wantCalls = {
                {"start", "A", -1}, {"add", "B", 2}, {"start", "D", -1}};
            EXPECT_EQ(calls, wantCalls);
        }
    }
    // A check or an export keeps no traverse.
    install(true);
    calls.clear();
    job.stat = DuzStat();
    for (Pass pass : {Checked, Export})
        for (const QString& line : log)
            replay(line, pass);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(job.stat.travLegs, 0);
    EXPECT_TRUE(job.stat.curStation.GetIdTxt().isEmpty());
}

// A look-up pass collects the names its set-ups and shots touch, in log
// order; the points themselves are not stored.
TEST_F(JobReplay, TouchedNamesOfALookUpPass)
{
    ASSERT_EQ(job.store(QStringLiteral("1"), 500.0, 400.0, 10.0), 1);
    const QString file = job.rawFile({QStringLiteral("LS,HI1.500,HR1.800"),
                                      QStringLiteral("BK,OP1,BP0,BS0.0000,BC0.0000"),
                                      QStringLiteral("SS,OP1,FP10,AR90.0000,ZE90.0000,SD5.0000,--a"),
                                      QStringLiteral("SP,PN11,N 1.0,E 2.0,EL3.0,--b"),
                                      QStringLiteral("TR,OP1,FP12,AR90.0000,ZE90.0000,SD5.0000,--c"),
                                      QStringLiteral("SS,OP1,XX13,AR90.0000,ZE90.0000,SD5.0000,--d")},
                                     QStringLiteral("touched.raw"));
    ASSERT_EQ(raw.OpenForJob(file, 1), 1);
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPointMatching), 1);
    EXPECT_EQ(raw.GetCollectedNames(), QStringLiteral("1,0,10,12"));
    EXPECT_EQ(point(QStringLiteral("10")), nullptr);
    EXPECT_EQ(point(QStringLiteral("11")), nullptr);
}

// Names with blanks at their ends are stored without them; a shot whose
// numbers do not read stores nothing; one whose tag is wrong is still
// reduced (the record fails); an azimuth observation from a station not in
// the job stores nothing and leaves the last point name.
TEST_F(JobReplay, BadShotRecords)
{
    ASSERT_EQ(job.store(QStringLiteral("1"), 500.0, 400.0, 10.0), 1);
    recompute(true);
    ASSERT_EQ(replay(QStringLiteral("LS,HI1.500,HR1.500")), 1);
    ASSERT_EQ(replay(QStringLiteral("BK,OP1,BP0,BS0.0000,BC0.0000")), 1);
    struct Case
    {
        const char* line;
        int result;
        const char* stored; // or null
        double easting;
        const char* lastName;
    };
    const Case cases[] = {
        {"SS,OP1,FP 20 ,AR90.0000,ZE90.0000,SD5.0000,--a", 1, "20", 505.0, "20"},
        {"SS,OP1,FP21,AX90.0000,ZE90.0000,SD5.0000,--b", 0, "21", 505.0, "21"},
        {"SS,OP1,FP22,ARnone,ZE90.0000,SD5.0000,--c", 0, nullptr, 0.0, "22"},
        {"SS,OP1,FP23,AR90.0000,ZE90.0000", 0, nullptr, 0.0, "22"},
        {"OB,OP1,FP24,AZ270.0000,ZE90.0000,SD5.0000,--d", 1, "24", 495.0, "24"},
        {"OB,OP77,FP25,AZ0.0000,ZE90.0000,SD5.0000,--e", 1, nullptr, 0.0, "24"},
        {"SP,PN 26 ,N 1.0000,E 2.0000,EL3.0000,--f", 1, "26", 2.0, "26"},
        {"SP,PN27,N 1.0000,X 2.0000,EL3.0000,--g", 0, "27", 2.0, "27"},
        {"SP,PN28,N 1.0000,E two,EL3.0000,--h", 0, nullptr, 0.0, "28"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replay(QString::fromLatin1(c.line)), c.result) << c.line;
        if (c.stored) {
            CgPoint* p = point(QString::fromLatin1(c.stored));
            ASSERT_NE(p, nullptr) << c.line;
            EXPECT_NEAR(p->getEasting(), c.easting, 1e-9) << c.line;
        }
        EXPECT_EQ(raw.ReplayState().nextPointText, QString::fromLatin1(c.lastName)) << c.line;
    }
    EXPECT_EQ(point(QStringLiteral("22")), nullptr);
    EXPECT_EQ(point(QStringLiteral("23")), nullptr);
    EXPECT_EQ(point(QStringLiteral("25")), nullptr);
    EXPECT_EQ(point(QStringLiteral("28")), nullptr);
}

namespace {

struct Expected
{
    const char* id;
    double n, e, z;
};

} // namespace

// A job recorded with the raw writers, recomputed: a set-up with side
// shots, a three-station traverse, and a later SP that moves the first
// station. Points deleted from the job come back; with overwriting the
// moved station's shots are reduced again from where it now stands, while
// the traverse stations stay where their set-up records put them.
TEST_F(JobReplay, RecomputeAJobRecordedByTheRawWriters)
{
    const QString path = job.rawFile({}, QStringLiteral("recorded.raw"));
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    double hiMetres = 1.5;
    raw.SetInstrumentHeightSource([&hiMetres] { return hiMetres; });
    raw.WriteModeRecord(DIR_Azimuth, UL_Metre, UA_Dms, 1.0, 0);
    const Pnt s1(QStringLiteral("S1"), 1000.0, 1000.0, 100.0, QStringLiteral("stn"));
    ASSERT_EQ(raw.WriteSPRecord(s1), 1);
    raw.WriteLSRecord(1.5, 1.8, 1);
    raw.WriteSetup(&s1, nullptr, 0.0, Shot(0.0, 90.0, 25.0, 1.8), 0);
    Pnt p10(QStringLiteral("10"), 0, 0, 0, QStringLiteral("a")), p11(QStringLiteral("11"), 0, 0, 0, QStringLiteral("b"));
    raw.WriteSSRecord(s1, p10, Shot(45.0, 90.0, 20.0, 1.8));
    raw.WriteSSRecord(s1, p11, Shot(200.0, 80.0, 30.0, 1.8));
    // The traverse: S1 east to T1, north to T2, west to T3.
    const Pnt t1(QStringLiteral("T1"), 1100.0, 1000.0, 99.7), t2p(QStringLiteral("T2"), 1100.0, 1050.0, 99.4);
    Pnt t1Shot = t1, t2Shot = t2p, t3Shot(QStringLiteral("T3"), 0, 0, 0);
    raw.WriteTRRecord(s1, t1Shot, Shot(90.0, 90.0, 100.0, 1.8), 1);
    raw.WriteSetup(&t1, &s1, 270.0, Shot(0.0, 90.0, 100.0, 1.8), 0);
    raw.WriteTRRecord(t1, t2Shot, Shot(90.0, 90.0, 50.0, 1.8), 1);
    raw.WriteSetup(&t2p, &t1, 180.0, Shot(0.0, 90.0, 50.0, 1.8), 0);
    raw.WriteTRRecord(t2p, t3Shot, Shot(90.0, 90.0, 80.0, 1.8), 1);
    // The first station found to stand 10 m further east and 1 m higher.
    ASSERT_EQ(raw.WriteSPRecord(Pnt(QStringLiteral("S1"), 1010.0, 1000.0, 101.0, QStringLiteral("stn"))), 1);

    const double r2 = std::sqrt(0.5) * 20.0;
    const double hd11 = 30.0 * std::sin(80.0 * kRad), vd11 = 30.0 * std::cos(80.0 * kRad);
    const double n11 = hd11 * std::cos(200.0 * kRad), e11 = hd11 * std::sin(200.0 * kRad);
    // As the live job had them: the shots from where S1 was thought to be.
    const Expected live[] = {
        {"S1", 1000.0, 1010.0, 101.0}, {"10", 1000.0 + r2, 1000.0 + r2, 99.7},
        {"11", 1000.0 + n11, 1000.0 + e11, 99.7 + vd11}, {"T1", 1000.0, 1100.0, 99.7},
        {"T2", 1050.0, 1100.0, 99.4}, {"T3", 1050.0, 1020.0, 99.1},
    };
    struct Case
    {
        int mode;
        QStringList deleted;
        Expected after[6];
    };
    const Case cases[] = {
        // Without overwriting only the deleted points come back, 10 from
        // the station as the job now has it.
        {RawReplayRecalculate,
         {"10", "T3"},
         {{"S1", 1000.0, 1010.0, 101.0}, {"10", 1000.0 + r2, 1010.0 + r2, 100.7},
          {"11", 1000.0 + n11, 1000.0 + e11, 99.7 + vd11}, {"T1", 1000.0, 1100.0, 99.7},
          {"T2", 1050.0, 1100.0, 99.4}, {"T3", 1050.0, 1020.0, 99.1}}},
        {RawReplayOverwrite,
         {"10", "T3"},
         {{"S1", 1000.0, 1010.0, 101.0}, {"10", 1000.0 + r2, 1010.0 + r2, 100.7},
          {"11", 1000.0 + n11, 1010.0 + e11, 100.7 + vd11}, {"T1", 1000.0, 1100.0, 99.7},
          {"T2", 1050.0, 1100.0, 99.4}, {"T3", 1050.0, 1020.0, 99.1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const Expected& p : live) {
            drop(QString::fromLatin1(p.id));
            ASSERT_EQ(job.store(QString::fromLatin1(p.id), p.e, p.n, p.z), 1);
        }
        for (const QString& id : c.deleted)
            drop(id);
        job.stat = DuzStat();
        ASSERT_EQ(raw.ProcessRawFile(c.mode), 1);
        for (const Expected& p : c.after) {
            CgPoint* got = point(QString::fromLatin1(p.id));
            ASSERT_NE(got, nullptr) << p.id;
            EXPECT_NEAR(got->getNorthing(), p.n, 1e-4) << p.id;
            EXPECT_NEAR(got->getEasting(), p.e, 1e-4) << p.id;
            EXPECT_NEAR(got->getElevation(), p.z, 1e-4) << p.id;
        }
        // The traverse S1, T1, T2 (its last foresight T3 is no leg yet).
        EXPECT_NEAR(job.stat.travLength, 150.0, 1e-9);
        EXPECT_EQ(job.stat.travLegs, 2);
        EXPECT_EQ(job.nextPointId, QStringLiteral("S1")) << "the last point named";
    }
}

// Every record that restores the job, read in an export's conversion pass
// and checked one by one as typed records, leaves the job as it was: units,
// coordinate system, vertical reference, transformation, orientation, the
// driver's height, the traverse list, points and the next point ID. The same
// log replayed live does reach them.
TEST_F(JobReplay, ExportsAndChecksChangeNothingOfTheJob)
{
    CTransform transform;
    QStringList keys, datums;
    CRawRecordReplay::Services s;
    s.orientation = [this] { return &orientation; };
    s.transform = [&transform] { return &transform; };
    s.setCoordSysKey = [&keys](const QString& key) { keys << key; };
    s.setVerticalDatum = [&datums](const QString& text) { datums << text; };
    interp.SetServices(s);
    install(true);
    transformServices().jobPoint = [](const QString&, QString* desc, double* n, double* e, double* z) {
        *desc = "stn";
        *n = *e = *z = 1;
        return true;
    };
    transformServices().gridToWgs = [](double n, double e, double z, double* lat, double* lon, double* h) {
        *lat = n / 1000;
        *lon = e / 1000;
        *h = z;
        return 1;
    };
    ASSERT_EQ(job.store(QStringLiteral("1"), 500.0, 400.0, 10.0), 1);
    ASSERT_EQ(job.store(QStringLiteral("5"), 600.0, 400.0, 10.0), 1);
    const QStringList log = {
        "JB,NMjob,DT03-15-2011,TM14:05:09",
        "MO,AD1,UN2,SF0.999600,EC1,EO0.0,AU1",
        "CS,CO3,ZGUTM NAD83,ZNUTM83-11,DN",
        "LS,HI1.550,HR1.800",
        "BK,OP1,BP5,BS90.0000,BC0.0000",
        "BR,OP1,BP5,AR0.0000,ZE90.0000,SD100.0000",
        "HA,N 4000000.0000,E 500000.0000,TH2000.0000,TE1000.0000,RT12.500000000,SC1.0001000000",
        "VA,PV3,N 0.0,E 0.0,LZ1.2500,SO0.00100,SA-0.00200,GN3:g2012a.bin",
        "CT,PN1,DM3",
        "RP,PN1,N 300.0,E 400.0,EL50.0",
        "SP,PN7,N 1.0000,E 2.0000,EL3.0000,--x",
        "SS,OP1,FP8,AR10.0000,ZE90.0000,SD5.0000,--y",
        "TR,OP1,FP9,AR20.0000,ZE90.0000,SD5.0000,--z",
        "DP,PN5",
    };
    const QString file = job.rawFile(log, QStringLiteral("restore.raw"));
    ASSERT_EQ(raw.OpenForJob(file, RawReplayEditorLoad), 1) << "a pass that restores nothing";
    CSurveyUtility& u = job.app.utility;
    const auto unchanged = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(u.GetUnitLen(0), UL_Metre);
        EXPECT_EQ(u.GetUnitAng(0), UA_Dms);
        EXPECT_EQ(u.GetDirection(0), DIR_Azimuth);
        EXPECT_EQ(u.GetRefractionCurvature(0), 0);
        EXPECT_TRUE(keys.isEmpty());
        EXPECT_TRUE(datums.isEmpty());
        EXPECT_EQ(transform.Method, 0);
        EXPECT_EQ(transform.ControlPoints.GetCount(), 0);
        EXPECT_EQ(orientation.StationPoint, nullptr);
        EXPECT_EQ(orientation.BacksightAzimuth, 0.0);
        EXPECT_EQ(t2.GetTargetHeight(4), 9.0);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(job.stat.travLegs, 0);
        EXPECT_TRUE(job.stat.curStation.GetIdTxt().isEmpty());
        EXPECT_EQ(point(QStringLiteral("7")), nullptr);
        EXPECT_NE(point(QStringLiteral("5")), nullptr);
        EXPECT_EQ(raw.GetCollectedNames(), QStringLiteral("before"));
    };
    // A look-up's collecting switch on: a check still collects nothing.
    raw.ReplayState().lookupSecond = 1;
    raw.ReplayState().collectedNames = QStringLiteral("before");
    t2.SetTargetHeight(9.0, 4);
    orientation = COrientate();
    calls.clear();
    job.nextPointId.clear();
    ASSERT_EQ(raw.RebuildSurveyData(), 1);
    unchanged("export");
    EXPECT_TRUE(job.nextPointId.isEmpty());
    raw.ReplayState().recalculate = raw.ReplayState().overwrite = raw.ReplayState().lookupSecond = 1;
    for (const QString& line : log)
        EXPECT_EQ(interp.ReplayRecord(raw, line, nullptr), 1) << line.toStdString();
    raw.ReplayState().ClearSwitches();
    unchanged("checked");

    ASSERT_EQ(raw.ProcessRawFile(RawReplayOverwrite), 1);
    EXPECT_EQ(u.GetUnitLen(0), UL_UsFoot);
    EXPECT_EQ(u.GetUnitAng(0), UA_Gon);
    EXPECT_EQ(u.GetDirection(0), DIR_ReversedAzimuth);
    EXPECT_EQ(keys.value(0), QStringLiteral("UTM83-11"));
    EXPECT_EQ(datums.value(0), QStringLiteral("3:g2012a.bin"));
    EXPECT_EQ(transform.Method, 2);
    EXPECT_EQ(transform.ControlPoints.GetCount(), 1);
    ASSERT_NE(orientation.StationPoint, nullptr);
    EXPECT_EQ(orientation.StationPoint->getName(), QStringLiteral("1"));
    EXPECT_NEAR(t2.GetTargetHeight(4), 1.55 * kUsFoot, 1e-12);
    EXPECT_FALSE(calls.empty());
    EXPECT_NE(point(QStringLiteral("7")), nullptr);
    EXPECT_EQ(point(QStringLiteral("5")), nullptr);
    EXPECT_EQ(job.nextPointId, QStringLiteral("9"));
    transformServices() = TransformServices();
}
