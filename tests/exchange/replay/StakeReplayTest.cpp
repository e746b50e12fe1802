// The stake handlers of the replay: each stake record into the station
// state's statistics, the staked point's count, row and reset, the days of
// the JB records, a check that changes nothing, and every cut-sheet type
// written from records the raw writers made, read back by Python's csv
// module and by csvkit's csvstat.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <functional>
#include <memory>

#include "exchange/replay/RawRecordReplay.h"
#include "exchange/replay/StakeReplay.h"
#include "job/RawValues.h"
#include "job/ReplayTestSupport.h"
#include "job/TDSRaw.h"
#include "tools/QvConst.h"

namespace {

// The interpreter with the stake hooks on a raw file in a stake-report pass
// of one kind, without an output file.
class StakeHandlers : public ::testing::Test
{
protected:
    // The chain is wired by hand: the interpreter calls the hooks, the raw file calls the
    // interpreter. The stake-report switches are set directly because these tests hand single
    // lines to the interpreter and start no ProcessRawFile pass.
    void SetUp() override
    {
        interp.SetHooks(&hooks);
        raw.SetRecordInterpreter(&interp);
        raw.ReplayState().stakeReport = 1;
        raw.ReplayState().value = 12;
    }
    void TearDown() override { raw.ReplayState().ClearSwitches(); }
    // Sends one line through the interpreter to the hooks, with job.stat as the target. The tests
    // expect 1 for a line read in full and 0 for one with a missing or mistagged field.
    int Replay(const QString& line) { return interp.ReplayRecord(raw, line, &job.stat); }

    // Members are destroyed in reverse order, so raw goes before the interpreter it points to, and
    // the interpreter before its hooks.
    ReplayJob job;
    CStakeReplayHooks hooks;
    CRawRecordReplay interp;
    CTDSRaw raw;
};

// Values a case starts from, so that a field left alone is seen as such.
StakeStat preset()
{
    StakeStat s;
    s.StakeForm = 1;
    // The numbers go in as X, Y, Z. The bad-northing case relies on this: it expects Y to be still
    // 2.0 afterwards.
    s.DesignPnt = Pnt(QStringLiteral("OLD"), 1.0, 2.0, 3.0, QStringLiteral("old"));
    s.ST = 7.0;
    s.OD = 2;
    s.OL = 3.0;
    s.EL = 4.0;
    s.GD = 5.0;
    // The three deltas share one value that no record in the cases carries, so a delta that was
    // not read shows as 0.5.
    s.ND = s.ED = s.LD = 0.5;
    return s;
}

} // namespace

TEST_F(StakeHandlers, RecordsFillTheStatistics)
{
    // Shared by the SL and SR cases. The two layouts differ only in the OL field that SR adds at
    // the end, so SR with this text alone is a record one field short.
    const QString slope = QStringLiteral("ST20.000,OD2,EL98.000,GD99.000,AS0.010,HH3.000,VH-1.250,HC10.000,VC-0.500,"
                                         "CF1,DS2.000000,OB1.500000");
    struct Case
    {
        // Each case brings its own check because the records touch different fields, and the
        // fields a record must leave alone matter as much as those it sets.
        const char* name;
        QString line;
        int result;
        std::function<void(const StakeStat&)> check;
    };
    const Case cases[] = {
        {"long cut-fill", "CF,ST12.500,OD1,OL2.000,EL99.5000,GD100.0000", 1,
         [](const StakeStat& s) {
             EXPECT_DOUBLE_EQ(s.ST, 12.5);
             EXPECT_EQ(s.OD, 1);
             EXPECT_DOUBLE_EQ(s.OL, 2.0);
             EXPECT_DOUBLE_EQ(s.EL, 99.5);
             EXPECT_DOUBLE_EQ(s.GD, 100.0);
         }},
        {"short cut-fill: no station from its elevation", "CF,EL99.5000,GD100.0000", 1,
         [](const StakeStat& s) {
             // The short layout carries only EL and GD, so station, offset side and offset keep
             // the preset 7.0, 2 and 3.0 instead of taking a value from the wrong field.
             EXPECT_DOUBLE_EQ(s.ST, 7.0);
             EXPECT_EQ(s.OD, 2);
             EXPECT_DOUBLE_EQ(s.OL, 3.0);
             EXPECT_DOUBLE_EQ(s.EL, 99.5);
             EXPECT_DOUBLE_EQ(s.GD, 100.0);
         }},
        {"cut-fill of neither layout", "CF,XX1.0,GD2.0", 0,
         [](const StakeStat& s) {
             // With neither ST nor EL as its first tag the record fits no layout, and nothing is
             // stored: even the well-formed GD2.0 leaves GD at 5.0.
             EXPECT_DOUBLE_EQ(s.EL, 4.0);
             EXPECT_DOUBLE_EQ(s.GD, 5.0);
         }},
        {"mistagged offset still read", "CF,ST1.0,OD1,XX2.5,EL3.0,GD4.0", 0,
         [](const StakeStat& s) { EXPECT_DOUBLE_EQ(s.OL, 2.5); }},
        {"cut-fill without its last field", "CF,ST1.0,OD1,OL2.0,EL3.0", 0,
         [](const StakeStat& s) {
             // Fields are stored as they are read, not held back until the record proves complete.
             // EL becomes 3.0 although the record fails; GD, which never came, stays 5.0.
             EXPECT_DOUBLE_EQ(s.EL, 3.0);
             EXPECT_DOUBLE_EQ(s.GD, 5.0);
         }},
        {"design point", "DE,PND1,N 1000.000,E 5000.000,EL100.000,--KERB, EDGE", 1,
         [](const StakeStat& s) {
             // The tag is cut from the name, so PND1 gives D1. N goes to Y and E to X. The
             // description is the rest of the line after the dashes, so its own comma does not
             // split it.
             EXPECT_EQ(s.DesignPnt.GetIdTxt(), QStringLiteral("D1"));
             EXPECT_DOUBLE_EQ(s.DesignPnt.GetY(), 1000.0);
             EXPECT_DOUBLE_EQ(s.DesignPnt.GetX(), 5000.0);
             EXPECT_DOUBLE_EQ(s.DesignPnt.GetZ(), 100.0);
             EXPECT_EQ(s.DesignPnt.GetDesc(), QStringLiteral("KERB, EDGE"));
             EXPECT_EQ(s.StakeForm, 1);
         }},
        {"design northing no number", "DE,PND2,N abc,E 5000.000,EL100.000,--X", 0,
         [](const StakeStat& s) {
             // A field that is no number keeps its old value, here the preset Y of 2.0, and
             // reading goes on: the easting after it is still taken, while the result is 0.
             EXPECT_EQ(s.DesignPnt.GetIdTxt(), QStringLiteral("D2"));
             EXPECT_DOUBLE_EQ(s.DesignPnt.GetY(), 2.0);
             EXPECT_DOUBLE_EQ(s.DesignPnt.GetX(), 5000.0);
         }},
        {"deltas", "SD,ND0.020,ED-0.010,LD-0.050", 1,
         [](const StakeStat& s) {
             EXPECT_DOUBLE_EQ(s.ND, 0.02);
             EXPECT_DOUBLE_EQ(s.ED, -0.01);
             EXPECT_DOUBLE_EQ(s.LD, -0.05);
         }},
        {"deltas short of one", "SD,ND0.020,ED-0.010", 0,
         [](const StakeStat& s) { EXPECT_DOUBLE_EQ(s.LD, 0.5); }},
        {"offset elevation", "OE,ST12.500,OE0.250", 1,
         [](const StakeStat& s) {
             EXPECT_DOUBLE_EQ(s.ST, 12.5);
             EXPECT_DOUBLE_EQ(s.OE, 0.25);
             EXPECT_EQ(s.StakeForm, 2);
         }},
        {"slope", "SL," + slope, 1,
         [](const StakeStat& s) {
             // The form tells which kind of record filled the group: 2 after OE, 4 after SL, 8
             // after SR.
             EXPECT_EQ(s.StakeForm, 4);
             // Both arrays list the fields in the same order; the index printed on a failure names
             // the field, so 5 means VH. Add new fields to both and raise the loop's limit.
             const double values[] = {s.ST, s.EL, s.GD, s.AS, s.HH, s.VH, s.HC, s.VC, s.DS, s.OB};
             const double expected[] = {20.0, 98.0, 99.0, 0.01, 3.0, -1.25, 10.0, -0.5, 2.0, 1.5};
             for (int i = 0; i < 10; ++i)
                 EXPECT_DOUBLE_EQ(values[i], expected[i]) << i;
             EXPECT_EQ(s.OD, 2);
             EXPECT_EQ(s.CF, 1);
             EXPECT_DOUBLE_EQ(s.OL, 3.0) << "a slope without offset keeps it";
         }},
        {"slope with offset", "SR," + slope + ",OL6.000", 1,
         [](const StakeStat& s) {
             EXPECT_EQ(s.StakeForm, 8);
             EXPECT_DOUBLE_EQ(s.OL, 6.0);
             EXPECT_DOUBLE_EQ(s.VH, -1.25);
         }},
        {"slope with offset missing it", "SR," + slope, 0,
         [](const StakeStat& s) {
             // The form is set to 8 even though the record fails for want of OL, and the offset
             // keeps its preset 3.0.
             EXPECT_EQ(s.StakeForm, 8);
             EXPECT_DOUBLE_EQ(s.OL, 3.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one job.stat, so it is set anew each time; otherwise values from the
        // case before could pass for values just read.
        job.stat.Stake = preset();
        job.stat.StakeDayCount = 0;
        EXPECT_EQ(Replay(c.line), c.result);
        c.check(job.stat.Stake);
        EXPECT_EQ(job.stat.StakeDayCount, 0) << "only a staked point counts";
    }
}

TEST_F(StakeHandlers, StakedPointsCountAndStartAFreshGroup)
{
    struct Case
    {
        const char* name;
        QString line;
        int result;
    };
    // The last two records fail with 0 but must still count and start a fresh group, just as the
    // good ones do.
    const Case cases[] = {
        {"total station", "SK,OP1,FPS1,AR12.30155,ZE90.00000,SD25.1234,--ASB", 1},
        {"GNSS", "GK,PNG1,N 1.0000,E 2.0000,EL3.0000,--G", 1},
        {"mistagged name", "SK,OP1,XXS1,AR1,ZE2,SD3,--d", 0},
        {"without its description", "SK,OP1,FPS1,AR1,ZE2,SD3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A group whose values must not reach the next point.
        job.stat.Stake = preset();
        // The preset form is already 1, the value expected after the reset, so another one is
        // needed here to show that the reset happened.
        job.stat.Stake.StakeForm = 4;
        job.stat.StakeDayCount = 3;
        EXPECT_EQ(Replay(c.line), c.result);
        // The count goes from 3 to 4 for a failing record too: a staked point with a damaged line
        // is still a staked point.
        EXPECT_EQ(job.stat.StakeDayCount, 4);
        const StakeStat& s = job.stat.Stake;
        EXPECT_EQ(s.StakeForm, 1);
        // The whole group is cleared once the point is done. ST held 7.0 and LD 0.5; left in
        // place, they would show up as measurements of the next point.
        EXPECT_EQ(s.ST, NOVALUE);
        EXPECT_EQ(s.LD, NOVALUE);
        EXPECT_TRUE(s.DesignPnt.GetIdTxt().isEmpty());
        // The point's own name must not linger either, although the record has just brought one.
        EXPECT_TRUE(s.StakedPnt.GetIdTxt().isEmpty());
    }
}

TEST_F(StakeHandlers, JobDatesCountStakedPointsPerDay)
{
    // The name and the description are empty, yet the record counts as complete: the tags have to
    // be there, their contents may be empty.
    const QString sk = QStringLiteral("SK,OP1,FPS,AR1,ZE2,SD3,--");
    struct Step
    {
        QString line;
        int count;
        const char* current;
    };
    // The steps build on each other and must run in this order. A second job record of the same
    // day keeps the count at 2, so the next point makes 3; a new date sets it back to 0.
    const Step steps[] = {
        {"JB,NMjob,DT12-18-2020,TM08:00:00", 0, "12-18-2020"},
        {sk, 1, "12-18-2020"},
        {sk, 2, "12-18-2020"},
        {"JB,NMjob,DT12-18-2020,TM13:00:00", 2, "12-18-2020"},
        {sk, 3, "12-18-2020"},
        {"JB,NMjob,DT12-19-2020,TM08:00:00", 0, "12-19-2020"},
        {sk, 1, "12-19-2020"},
    };
    // Without this the first job record would be compared with whatever day and count the
    // statistics held before.
    job.stat.ResetStakeReport();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line.toStdString());
        EXPECT_EQ(Replay(s.line), 1);
        EXPECT_EQ(job.stat.StakeDayCount, s.count);
        EXPECT_EQ(job.stat.StakeDayCurrent, QString::fromLatin1(s.current));
    }
    EXPECT_EQ(Replay(QStringLiteral("JB,NMjob,XX12-20-2020,TM08:00:00")), 0) << "mistagged date";
}

TEST_F(StakeHandlers, ACheckOrAnExportChangesNoStatistics)
{
    job.stat.Stake = preset();
    job.stat.StakeDayCount = 3;
    job.stat.StakeDayCurrent = QStringLiteral("12-18-2020");
    job.stat.StakeDayCounted = QStringLiteral("12-18-2020");
    const DuzStat before = job.stat;
    // A copy, so the handlers work on a state of their own and not on the one in the raw file.
    RawReplayState state = raw.ReplayState();
    COrientate orientation;
    const struct
    {
        RawHandler handler;
        QString line;
    } calls[] = {
        {RawHandler::StakeStatistics, "SL,ST20.000,OD1,EL1,GD1,AS1,HH1,VH1,HC1,VC1,CF0,DS1,OB1"},
        {RawHandler::StakeStatistics, "CF,ST12.500,OD1,OL2.000,EL99.5000,GD100.0000"},
        {RawHandler::StakeStatistics, "DE,PND1,N 1000.000,E 5000.000,EL100.000,--X"},
        {RawHandler::StakeStatistics, "SK,OP1,FPS1,AR1,ZE2,SD3,--d"},
        {RawHandler::JobDay, "JB,NMjob,DT12-19-2020,TM08:00:00"},
    };
    for (const auto& call : calls) {
        // The last member marks a check; the next test passes false there and the day does change.
        // The hooks are called directly, and each line must still give 1 while job.stat, reached
        // through the context, stays as it was.
        RawReplayContext c{raw, state, job.stat, true, orientation, true};
        EXPECT_EQ(hooks.Handle(call.handler, c, call.line), 1) << call.line.toStdString();
    }
    // Outside a check the SK line would have raised this to 4 and the JB line with its new date
    // would have set it to 0.
    EXPECT_EQ(job.stat.StakeDayCount, 3);
    EXPECT_EQ(job.stat.StakeDayCurrent, before.StakeDayCurrent);
    EXPECT_EQ(job.stat.Stake.ST, 7.0);
    EXPECT_EQ(job.stat.Stake.StakeForm, 1);
    EXPECT_EQ(job.stat.Stake.DesignPnt.GetIdTxt(), QStringLiteral("OLD"));
}

TEST_F(StakeHandlers, OtherHandlersGoOnToTheNextHooks)
{
    struct Next : CRawRecordHooks
    {
        int Handle(RawHandler handler, RawReplayContext&, const QString&) override
        {
            heard << handler;
            // A 0 makes the chain's answer visible: the JB line below gives 1 when no further
            // hooks are set, and 0 with these behind.
            return 0;
        }
        bool HearsCode(char16_t first, char16_t second) const override { return first == u'Q' && second == u'Q'; }
        QList<RawHandler> heard;
    } next;
    hooks.SetNext(&next);
    RawReplayState state = raw.ReplayState();
    COrientate orientation;
    RawReplayContext c{raw, state, job.stat, true, orientation, false};
    // A side shot is no stake record, so the call only passes through to the next hooks.
    EXPECT_EQ(hooks.Handle(RawHandler::SideShot, c, QStringLiteral("SS,OP1")), 0);
    // The day is the stake hooks'; the next hooks hear of the job record too.
    EXPECT_EQ(hooks.Handle(RawHandler::JobDay, c, QStringLiteral("JB,NMjob,DT12-19-2020,TM08:00:00")), 0);
    EXPECT_EQ(job.stat.StakeDayCurrent, QStringLiteral("12-19-2020"));
    EXPECT_EQ(next.heard, (QList<RawHandler>{RawHandler::SideShot, RawHandler::JobDay}));
    // SK is answered by the stake hooks themselves, QQ only through the next ones, and SS by
    // neither.
    EXPECT_TRUE(hooks.HearsCode(u'S', u'K'));
    EXPECT_TRUE(hooks.HearsCode(u'Q', u'Q'));
    EXPECT_FALSE(hooks.HearsCode(u'S', u'S'));
    // next lives in this function while hooks lives as long as the fixture, so the pointer must be
    // taken out before next is gone.
    hooks.SetNext(nullptr);
}

// ------------------------------------------------------------ cut sheets

namespace {

QString findTool(const char* name)
{
    // Gives an empty text when the program is not on the path; the cut-sheet test skips itself on
    // that.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs the programs at once (each starts slowly) and gives their outputs.
QList<QByteArray> runAll(const QString& program, const QList<QStringList>& argumentLists)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QStringList& arguments : argumentLists) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(program, arguments);
    }
    QList<QByteArray> out;
    // The waits follow the order of the starts, so output i belongs to argument list i whichever
    // program ends first. What an early one has written stays buffered in its QProcess until read
    // here.
    for (auto& p : runs) {
        p->waitForFinished(60000);
        // An EXPECT, since ASSERT returns without a value and so cannot stand in a function that
        // returns a list.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        out << p->readAllStandardOutput();
    }
    return out;
}

// The rows of a CSV text as a list of lists of texts.
QList<QStringList> jsonRows(const QByteArray& json)
{
    QList<QStringList> rows;
    // Text that is no JSON gives an empty document and so no rows, which the caller's check for an
    // empty list catches. Python's csv reader yields only strings, so toString loses nothing.
    for (const auto& r : QJsonDocument::fromJson(json).array()) {
        QStringList row;
        for (const auto& v : r.toArray())
            row << v.toString();
        rows << row;
    }
    return rows;
}

QStringList split(const char* text)
{
    // Splits at every comma and knows no quotes, so expected values must not contain a comma
    // themselves.
    return QString::fromUtf8(text).split(u',');
}

// A job's raw file of staked points as the stakeout screens log them: a
// point stake, an alignment stake, a slope stake measured by GNSS, a slope
// stake with offset, a reference-line stake with a note of too few commas,
// and on the next day another point stake.
QString writeStakeJob(ReplayJob& job)
{
    const QString path = job.dir.file(QStringLiteral("stakes.raw"));
    CTDSRaw w;
    EXPECT_EQ(w.OpenForJob(path, 1), 1);
    w.SetProjectPath(job.dir.file(QStringLiteral("stakes")));
    const Pnt station(QStringLiteral("1"), 5000.0, 1000.0, 100.0, QStringLiteral("STN"));
    const Shot shot{12.5, 90.0, 25.1234, 1.5};
    w.WriteRecordText(QStringLiteral("JB,NMstakes,DT12-18-2020,TM08:00:00"));

    RawMeasurement point;
    point.designPoint = Pnt(QStringLiteral("D1"), 5000.0, 1000.0, 100.0, QStringLiteral("DES"));
    // The sheets show design minus staked: 1000 - 999.98 = 0.020 north, 5000 - 5000.01 = -0.010
    // east, 100 - 100.05 = -0.050 in height, and a distance of sqrt(0.02² + 0.01²) = 0.022.
    point.stakedPoint = Pnt(QStringLiteral("S1"), 5000.01, 999.98, 100.05, QStringLiteral("ASB"));
    // The offset records must come before the staked point's record, because on replay that record
    // closes the group and clears it.
    w.WriteOffsetRecords(point, 2011);
    // The writer takes a pointer to a point it could change, so it gets a copy; point itself is
    // used again for the second day.
    Pnt s1 = point.stakedPoint;
    w.WriteSKRecord(station, &s1, shot);

    RawMeasurement alignment;
    alignment.designPoint = Pnt(QStringLiteral("D2"), 5010.0, 1010.0, 100.0, QStringLiteral("CL"));
    alignment.stakedPoint = Pnt(QStringLiteral("S2"), 5010.0, 1010.0, 99.5, QStringLiteral("CURB"));
    alignment.station = 12.5;
    // Comes out as Right in the type 2 row; 2 in the slope stake below gives Left and 0 On Line.
    // The cut there is 100.0 - 99.5 = 0.500.
    alignment.offsetDirection = 1;
    alignment.offset = 2.0;
    alignment.offsetElevation = 0.25;
    w.WriteOffsetRecords(alignment, 2013);
    Pnt s2 = alignment.stakedPoint;
    w.WriteSKRecord(station, &s2, shot);

    // No points and no offset are set here. The name G3 and the description in the type 12 row
    // come from the GK record alone, and the offset column reads N/A.
    RawMeasurement slope;
    slope.station = 20.0;
    slope.offsetDirection = 2;
    slope.measuredElevation = 98.0;
    slope.referenceElevation = 99.0;
    slope.stationDifference = 0.01;
    slope.slopeHorizontal = 3.0;
    slope.slopeVertical = -1.25;
    slope.geometryHorizontal = 10.0;
    slope.alignmentVertical = -0.5;
    slope.designSlope = 2.0;
    slope.observedSlope = 1.5;
    w.WriteOffsetRecords(slope, 2014);
    Pnt g3(QStringLiteral("G3"), 5020.0, 1020.0, 98.0, QStringLiteral("SLOPE"));
    w.WriteGKRecord(g3);

    // Starts from the first slope, so whatever is not set again, such as the station difference
    // 0.01 and the horizontal 10.0, appears in both type 12 rows.
    RawMeasurement offsetSlope = slope;
    offsetSlope.designPoint = Pnt(QStringLiteral("D4"), 5030.0, 1030.0, 97.5, QStringLiteral("TOE"));
    offsetSlope.stakedPoint = Pnt(QStringLiteral("S4"), 5030.0, 1030.0, 97.0, QStringLiteral("FILL"));
    offsetSlope.station = 30.0;
    offsetSlope.offsetDirection = 0;
    offsetSlope.measuredElevation = 97.0;
    offsetSlope.referenceElevation = 97.5;
    offsetSlope.slopeVertical = 0.75;
    offsetSlope.cutFill = 1;
    offsetSlope.designSlope = 3.0;
    offsetSlope.observedSlope = 2.5;
    // Setting an offset is what turns the N/A of the first slope into 6.000 in this row.
    offsetSlope.offset = 6.0;
    w.WriteOffsetRecords(offsetSlope, 2014);
    Pnt s4 = offsetSlope.stakedPoint;
    w.WriteSKRecord(station, &s4, shot);

    w.WriteRefLineStakeNote(RawRefLineStake{"10+00.000", "10+00.010", "1.234", "1.200", "0.5", "0.5", "0.1", "0.1",
                                            "55", "1000.1", "1000.0", "2000.1", "2000.0", "99.9", "100.0", "-0.100",
                                            "KERB", "MAIN"});
    // Holds 17 values where the note above has 18, so it must give no row: type 24 expects one
    // row, not two.
    w.WriteNote(QStringLiteral("RefLineStake,SS1,DS2,SO3,DO4,SH5,DH6,SV7,DV8,PN9,SY1,DY2,SX3,DX4,SZ5,DZ6,CF7,DE8"));

    // The new date ends the first day at four points, S1, S2, G3 and S4, and S5 is then the only
    // one of the second.
    w.WriteRecordText(QStringLiteral("JB,NMstakes,DT12-19-2020,TM08:00:00"));
    RawMeasurement next = point;
    next.stakedPoint.SetIdTxt(QStringLiteral("S5"));
    w.WriteOffsetRecords(next, 2011);
    Pnt s5 = next.stakedPoint;
    w.WriteSKRecord(station, &s5, shot);
    // The file has to be closed here because the test opens it again through another CTDSRaw.
    w.Close();
    return path;
}

} // namespace

TEST(CutSheets, EveryReportTypeFromWrittenRecords)
{
    const QString python = findTool("python3");
    const QString csvstat = findTool("csvstat");
    if (python.isEmpty() || csvstat.isEmpty())
        GTEST_SKIP() << "python3 or csvstat (csvkit) is not installed";
    ReplayJob job;
    job.app.encoding = 2;
    const QString rawPath = writeStakeJob(job);

    struct Case
    {
        int type;
        QList<QStringList> rows; // after the header; empty: only counted
        // Kept apart from rows because for some types only the number of rows is checked and rows
        // is empty.
        int rowCount;
        int columns; // of every row
    };
    const QStringList point1 = split("D1,S1,-0.050,1000.000,5000.000,100.000,0.020,-0.010,DES,ASB");
    QStringList point5 = point1;
    point5[1] = QStringLiteral("S5");
    // This row has no column for the staked point's name, so S1 and S5, which differ in nothing
    // else, give the same row twice.
    QStringList deltas1 = split("D1,DES,0.022,-0.050,5000.000,1000.000,100.000,5000.0100,999.9800,100.0500");
    const QList<Case> cases = {
        {1, {point1, point5}, 2, 10},
        {2, {split("12.500,Right,2.000,0.500,99.500,100.000,CURB")}, 1, 7},
        {3, {}, 3, 14},
        {12,
         {split("20.000,Left,Cut,2.00:1,N/A,G3,98.000,99.000,0.010,3.000,-1.250,10.000,-0.500,1.50:1,SLOPE"),
          split("30.000,On Line,Fill,3.00:1,6.000,S4,97.000,97.500,0.010,3.000,0.750,10.000,-0.500,2.50:1,FILL")},
         2, 15},
        {16, {deltas1, deltas1}, 2, 10},
        {18, {}, 5, 14},
        // The days' rows hold the date and the count only.
        {20, {split("12-18-2020,4"), split("12-19-2020,1")}, 2, 2},
        {24,
         {split("10+00.000,10+00.010,1.234,1.200,0.5,0.5,0.1,0.1,55,1000.1,1000.0,2000.1,2000.0,99.9,100.0,-0.100,"
                "KERB,MAIN")},
         1, 18},
    };

    CRawRecordReplay interp;
    CStakeReplayHooks hooks;
    interp.SetHooks(&hooks);
    CTDSRaw raw;
    raw.SetRecordInterpreter(&interp);
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    QStringList outputs;
    for (const Case& c : cases) {
        outputs << job.dir.file(QStringLiteral("cut%1.csv").arg(c.type));
        // Every type is a separate pass over the same open raw file, so a count or group left over
        // from one pass would spoil the next. An ASSERT, as the programs below need all the files.
        ASSERT_EQ(raw.ProcessRawFile(RawReplayStakeReport, outputs.back(), c.type), 1) << c.type;
    }

    QList<QStringList> pythonRuns, csvstatRuns;
    for (const QString& out : outputs) {
        // With -c the path after the script is sys.argv[1]. The utf-8-sig codec drops a byte order
        // mark that would otherwise stick to the first header, and newline='' leaves line ends to
        // the csv module.
        pythonRuns << QStringList{QStringLiteral("-c"),
                                  QStringLiteral("import csv,json,sys\n"
                                                 "print(json.dumps(list(csv.reader(open(sys.argv[1], "
                                                 "encoding='utf-8-sig', newline='')))))"),
                                  out};
        csvstatRuns << QStringList{QStringLiteral("-e"), QStringLiteral("utf-8-sig"), QStringLiteral("--csv"), out};
    }
    const QList<QByteArray> read = runAll(python, pythonRuns);
    const QList<QByteArray> stats = runAll(csvstat, csvstatRuns);
    // Outputs are matched to cases by index, so the sizes must agree before the loop.
    ASSERT_EQ(read.size(), cases.size());
    ASSERT_EQ(stats.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        QList<QStringList> rows = jsonRows(read[i]);
        ASSERT_FALSE(rows.isEmpty());
        const QStringList header = rows.takeFirst();
        EXPECT_EQ(rows.size(), c.rowCount);
        for (const QStringList& row : rows)
            EXPECT_EQ(row.size(), c.columns);
        if (c.type != 20)
            EXPECT_EQ(header.size(), c.columns) << "rows as wide as the header";
        if (!c.rows.isEmpty())
            EXPECT_EQ(rows, c.rows);

        // csvstat: one line per header column, each named as ours.
        QList<QByteArray> lines = stats[i].trimmed().split('\n');
        ASSERT_FALSE(lines.isEmpty());
        // The first line is csvstat's own heading; after it line k describes column k.
        lines.removeFirst();
        ASSERT_EQ(lines.size(), header.size());
        for (qsizetype k = 0; k < lines.size(); ++k)
            EXPECT_TRUE(QString::fromUtf8(lines[k]).contains(header[k].trimmed())) << lines[k].toStdString();
    }
    // The point stakes' cut-fill column sums as the two records.
    const QList<QByteArray> pointStats = stats[0].split('\n');
    ASSERT_GT(pointStats.size(), 3);
    EXPECT_TRUE(pointStats[3].contains(",-0.1,")) << pointStats[3].toStdString();
}
