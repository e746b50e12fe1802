// The trace script's files and lines without an instrument: names, runs in
// one second, an uncreatable file, the header of every mode, the wall and
// pipe layers, and an engine that traces nothing when the setting is off.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
#include "support/TestSupport.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/units/COrientate.h"

namespace {

struct FolderHost : CStakeHost
{
    QString folder;
    QString ProjectFolder() override { return folder; }
};

class AutoLocTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.folder = dir.path() + "/";
        SetStakeHost(&host);
        station.setName("S");
        station.setEasting(100.0);
        station.setNorthing(200.0);
        station.setElevation(10.0);
        orientation.StationPoint = &station;
        orientation.BacksightAzimuth = 90.0;
        orientation.InstrumentHeight = 1.25;
        engine.Setup(nullptr, &orientation, 1.25);
    }
    void TearDown() override { SetStakeHost(nullptr); }
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static QString stamp(const QDateTime& t) { return t.toString("yyyyMMdd_HHmmss"); }

    qvtest::TempFolder dir;
    FolderHost host;
    CgPoint station;
    COrientate orientation;
    CAutoLocator engine;
};

} // namespace

// Runs within one second never share a file: the second gets a numbered
// name of its own and the first file stays as it was written.
TEST_F(AutoLocTrace, RunsInOneSecondGetFilesOfTheirOwn)
{
    // Earlier runs' files for this second and the next two.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 3; ++s)
        dir.write("AutoLoc_" + stamp(now.addSecs(s)) + ".SCR", "EARLIER RUN\n");
    ASSERT_EQ(engine.OpenTrace(), 1);
    const QString path = engine.GetTracePath();
    EXPECT_TRUE(path.endsWith("_2.SCR")) << path.toStdString();
    ASSERT_EQ(engine.WriteTraceHeader(4), 1);
    ASSERT_EQ(engine.CloseTrace(), 1);
    EXPECT_EQ(engine.CloseTrace(), 0) << "a second close does nothing";
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(dir.read("AutoLoc_" + stamp(now.addSecs(s)) + ".SCR"), "EARLIER RUN\n");
    const QByteArray text = read(path);
    EXPECT_TRUE(text.startsWith("; Point Stake Mode: WALL\nFILEDIA 0\nANGBASE 90\nANGDIR 1\nAUPREC 8\nAUNITS 0\n"
                                "LUPREC 5\n-LAYER n OCCUPY s OCCUPY c 1 OCCUPY\n\n-LAYER n NEXTSHOT c 6 NEXTSHOT\n\n"
                                "LINE 100.00000,200.00000,11.25000\n@10.00000<90.00000\n\n"))
        << text.constData();
    EXPECT_TRUE(text.endsWith("\nZOOM E\nFILEDIA 1\n"));
}

// A file that cannot be made: the trace stays closed and every writer
// answers 0 without writing.
TEST_F(AutoLocTrace, AnUncreatableFileLeavesTheRunUntraced)
{
    host.folder = dir.path() + "/no/such/folder/";
    EXPECT_EQ(engine.OpenTrace(), 0);
    EXPECT_FALSE(engine.IsTracing());
    CAutoLocShot shot;
    CAutoLocPipeData pipe;
    EXPECT_EQ(engine.WriteTraceHeader(2), 0);
    EXPECT_EQ(engine.WriteTraceLine("; x"), 0);
    EXPECT_EQ(engine.TraceShot(1, shot), 0);
    EXPECT_EQ(engine.TracePipe(pipe), 0);
    EXPECT_EQ(engine.TraceWall(Pnt(), Pnt(), Pnt()), 0);
    EXPECT_EQ(engine.TraceNextShot(Pnt(), Pnt()), 0);
    EXPECT_EQ(engine.CloseTrace(), 0);
    host.folder.clear();
    EXPECT_EQ(engine.OpenTrace(), 0) << "no project, no trace";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AutoLocTrace, HeaderNamesEveryModeAndUnknownOthers)
{
    const char* names[] = {"UNKNOWN", "POINT", "FLOOR", "CEILING", "WALL", "PIPE", "UNKNOWN"};
    for (int mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(engine.OpenTrace(), 1);
        const QString path = engine.GetTracePath();
        engine.WriteTraceHeader(mode);
        engine.CloseTrace();
        EXPECT_TRUE(read(path).startsWith(QByteArray("; Point Stake Mode: ") + names[mode] + "\n"));
    }
}

// The wall and pipe layers, their extensions by 10 and their ticks, worked
// by hand for a wall due east and a pipe due north falling 1 in 10.
TEST_F(AutoLocTrace, WallAndPipeLayersWithTheirExtensions)
{
    ASSERT_EQ(engine.OpenTrace(), 1);
    const QString path = engine.GetTracePath();
    engine.TraceWall(Pnt("", 0, 0, 5), Pnt("", 4, 0, 5), Pnt("", 2, 0, 6));
    CAutoLocPipeData pipe;
    pipe.SetStart(0, 0, 10);
    pipe.SetEnd(0, 10, 9);
    engine.TracePipe(pipe);
    CAutoLocShot shot;
    shot.point = Pnt("", 100.0, 205.0, 9.0); // due north of the station
    engine.TraceShot(7, shot);
    engine.TraceNextShot(Pnt("", 1, 2, 3), Pnt("", 4, 5, 6));
    engine.CloseTrace();
    const QByteArray text = read(path);
    const QByteArray wall = "-LAYER n WALL s WALL c 4 WALL\n\n"
                            "LINE -10.00000,0.00000,5.00000\n0.00000,0.00000,5.00000\n4.00000,0.00000,5.00000\n"
                            "14.00000,0.00000,5.00000\n\n"
                            "LINE 0.00000,0.00000,5.00000\n0.00000,-0.10000,5.00000\n\n"
                            "LINE 4.00000,0.00000,5.00000\n4.00000,-0.10000,5.00000\n\n"
                            "-LAYER n LAYOUT_POINT s LAYOUT_POINT c 2 LAYOUT_POINT\n\n"
                            "LINE 2.00000,10.00000,6.00000\n2.00000,0.00000,6.00000\n2.00000,-10.00000,6.00000\n\n"
                            "LINE 2.00000,0.00000,6.00000\n2.10000,0.00000,6.00000\n\n";
    EXPECT_TRUE(text.contains(wall)) << text.constData();
    const QByteArray pipeLines = "-LAYER n PIPE s PIPE c 2 PIPE\n\n"
                                 "LINE 0.00000,-10.00000,11.00000\n0.00000,0.00000,10.00000\n"
                                 "0.00000,10.00000,9.00000\n0.00000,20.00000,8.00000\n\n"
                                 "LINE 0.00000,0.00000,10.00000\n0.10000,0.00000,10.00000\n\n"
                                 "LINE 0.00000,10.00000,9.00000\n0.10000,10.00000,9.00000\n\n";
    EXPECT_TRUE(text.contains(pipeLines)) << text.constData();
    EXPECT_TRUE(text.contains("-LAYER n SHOT7 s SHOT7 c 3 SHOT7\n\nLINE 100.00000,200.00000,11.25000\n"
                              "100.00000,205.00000,9.00000\n100.10000,205.00000,9.00000\n\n"));
    EXPECT_TRUE(text.contains("-LAYER s NEXTSHOT\n\nLINE 1.00000,2.00000,3.00000\n4.00000,5.00000,6.00000\n\n"));
}

// A pipe without plan length has no slope: its extensions stay on its ends
// and nothing is divided by zero.
TEST_F(AutoLocTrace, APipeWithoutPlanLengthTracesItsEnds)
{
    ASSERT_EQ(engine.OpenTrace(), 1);
    const QString path = engine.GetTracePath();
    CAutoLocPipeData pipe;
    pipe.SetStart(3, 4, 0);
    pipe.SetEnd(3, 4, 2);
    EXPECT_EQ(engine.TracePipe(pipe), 1);
    engine.CloseTrace();
    const QByteArray text = read(path);
    EXPECT_TRUE(text.contains("LINE 3.00000,4.00000,0.00000\n3.00000,4.00000,0.00000\n3.00000,4.00000,2.00000\n"
                              "3.00000,4.00000,2.00000\n\n"))
        << text.constData();
    EXPECT_FALSE(text.contains("nan"));
    EXPECT_FALSE(text.contains("inf"));
}

// Results and angle tolerance of an engine without shots.
TEST_F(AutoLocTrace, EmptyEngineHasNoResultAndNoAngleTolerance)
{
    Pnt point("KEEP", 1, 2, 3);
    Shot observation(1, 2, 3);
    EXPECT_EQ(engine.GetResult(&point, &observation), 0);
    EXPECT_EQ(point.GetIdTxt(), "KEEP");
    EXPECT_DOUBLE_EQ(point.GetX(), 1.0);
    EXPECT_DOUBLE_EQ(observation.GetSD(), 3.0);
    EXPECT_EQ(engine.GetAngleTolerance(), 0.0);
    EXPECT_EQ(engine.GetWallShotPoints(nullptr, nullptr), 0);
    // Descriptions per mode; other modes have none and take none.
    engine.SetDescriptionFor(2, "F");
    engine.SetDescriptionFor(9, "X");
    EXPECT_EQ(engine.GetFloorDescription(), "F");
    EXPECT_TRUE(engine.GetDescriptionFor(9).isEmpty());
    EXPECT_EQ(engine.ShowPointDialog(4, nullptr), 0);
    EXPECT_EQ(engine.ShowPointDialog(5, nullptr), 0);
}

// The iteration flag for staking asks the stake manager's point-stake mode:
// only the layout modes 2-5 with RL_MODE 0 iterate.
TEST(LayoutTargetHeights, IterationOnlyInLayoutModesOnTheDot)
{
    int mode = 0;
    CTH_Data::SetPointStakeModeSource([&mode] { return mode; });
    CTH_Data record;
    struct Case
    {
        int stakeMode, rlMode, autoLoc, forStaking;
    };
    for (const Case c : {Case{0, 0, 1, 0}, Case{1, 0, 1, 0}, Case{2, 0, 1, 1}, Case{3, 0, 1, 1}, Case{4, 0, 1, 1},
                         Case{5, 0, 1, 1}, Case{6, 0, 1, 0}, Case{2, 1, 1, 0}, Case{2, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.stakeMode << "/" << c.rlMode << "/" << c.autoLoc);
        mode = c.stakeMode;
        record.SetMode(c.rlMode);
        record.SetAutoLoc(c.autoLoc);
        EXPECT_EQ(record.GetAutoLoc(1), c.forStaking);
        EXPECT_EQ(record.GetAutoLoc(0), c.autoLoc) << "the stored flag whatever the mode";
    }
    CTH_Data::SetPointStakeModeSource({});
    mode = 2;
    record.SetMode(0);
    record.SetAutoLoc(1);
    EXPECT_EQ(record.GetAutoLoc(1), 0) << "without a stake manager no layout runs";
}

// Laser layout makes the first reflectorless target of the family current
// for both kinds with height 0, and switching off brings the earlier ones
// back.
TEST(LayoutTargets, OnSelectsReflectorlessOffRestores)
{
    struct Targets : CAutoLocTargets
    {
        int current[3] = {0, 7, 9};
        QStringList calls;
        int GetCurrentIndex(int kind) override { return current[kind]; }
        void SetCurrentIndex(int kind, int index) override
        {
            current[kind] = index;
            calls << QString("set %1 %2").arg(kind).arg(index);
        }
        int SelectTargetOfType(int kind, int type, int family, double height) override
        {
            current[kind] = 30;
            calls << QString("select %1 type %2 family %3 height %4").arg(kind).arg(type).arg(family).arg(height);
            return 1;
        }
    } targets;
    CAutoLocator engine;
    engine.SetLayoutTargets(1, &targets);
    EXPECT_EQ(targets.calls, (QStringList{"select 1 type 1 family 0 height 0", "select 2 type 1 family 0 height 0"}));
    targets.calls.clear();
    engine.SetLayoutTargets(0, &targets);
    EXPECT_EQ(targets.calls, (QStringList{"set 1 7", "set 2 9"}));
    EXPECT_EQ(targets.current[1], 7);
    EXPECT_EQ(targets.current[2], 9);
}
