// The GNSS measure commands on a scripted driver: the paced reference
// request, continuous recording stopped by any command, the measure, offset
// and base dialogs by command, the recording criteria from the profile, the
// end of an occupation and the follow button's double tap.
#include <gtest/gtest.h>

#include "TaskTestSupport.h"
#include "gnss/config/structProfileG2.h"

using namespace tasktest;

namespace {

// The screen hooks write a line to the opened list instead of showing anything, so a test can
// compare which screens ran and in what order. The measure and offset hooks share dialogResult as
// their answer.
class MeasureCommands : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        G2TaskServices& s = g2TaskServices();
        s.measureDialog = [this](unsigned command, QString* text) {
            // The flag is read while the dialog runs: "measuring 1" shows that it was raised
            // before the dialog opened, and the tests look for 0 once the command has returned.
            opened << QStringLiteral("measure %1 measuring %2").arg(command).arg(g2.m_Measuring.load());
            *text = measureText;
            return dialogResult;
        };
        s.offsetDialog = [this] {
            opened << QStringLiteral("offset measuring %1").arg(g2.m_Measuring.load());
            return dialogResult;
        };
        s.tiltOffsetDialog = [this] { opened << QStringLiteral("tilt offset"); };
        s.referenceKnownDialog = [this] { opened << QStringLiteral("known base"); };
        s.referenceAutoDialog = [this](int mode) { opened << QStringLiteral("automatic base %1").arg(mode); };
        s.hasPendingPoint = [this] { return pendingPoint; };
        s.startPickBacksightPoint = [this] { opened << QStringLiteral("pick backsight"); };
        s.referencePointStep = [this] { opened << QStringLiteral("reference point step"); };
        s.redrawView = [this] { ++redraws; };
        s.refreshView = [this] { opened << QStringLiteral("refresh"); };
        s.setFollowButton = [this](int checked) { opened << QStringLiteral("follow button %1").arg(checked); };
        managerServices().mapLocked = [this] {
            ++pans; // every pan asks first whether the map is locked
            return 0;
        };
    }

    QString measureText = QStringLiteral("P100 stored");
    bool pendingPoint = false;
    int redraws = 0;
    int pans = 0;
};

TEST_F(MeasureCommands, EveryFifteenthCommandOfARoverAsksForReferenceInformation)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    calls.take();
    for (int n = 1; n <= 31; ++n) {
        // The log is not emptied inside the loop, so the count grows: (n + 14) / 15 in whole
        // numbers gives 1 for n = 1 to 15, 2 from 16 and 3 at 31. Command 99 opens no dialog but
        // still counts.
        EXPECT_EQ(g2.RunMeasureCommand(99), 1);
        // The first, the sixteenth and the thirty-first command ask.
        EXPECT_EQ(calls.count(QStringLiteral("RequestReferenceInfo")), (n + 14) / 15) << n;
    }
    // The offset point counts as a command too.
    g2.MeasureOffsetPoint();
    // The 31 commands and the offset point make 32: two full rounds of 15 and 2 more.
    EXPECT_EQ(g2.m_ReferenceInfoCounter, 2);

    // A reference receiver is not asked.
    driverServices().instrumentType = [] { return 16; };
    // At 2 the next command would not be due anyway. Starting the round again makes the empty log
    // depend on the instrument type alone.
    g2.m_ReferenceInfoCounter = 0;
    calls.take();
    g2.RunMeasureCommand(99);
    EXPECT_TRUE(calls.take().isEmpty());
}

TEST_F(MeasureCommands, ACommandDuringContinuousRecordingOnlyStopsIt)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    for (unsigned command : {15u, 34u, 35u, 41u}) {
        SCOPED_TRACE(command);
        // Recording holds the measuring flag at 1 by itself. The command that ends it is used up
        // by doing so: it returns 1 with no dialog and no redraw, and both flags are back at 0.
        g2.SetContinuousRecording(1);
        EXPECT_EQ(g2.m_Measuring.load(), 1);
        opened.clear();
        redraws = 0;
        EXPECT_EQ(g2.RunMeasureCommand(command), 1);
        EXPECT_EQ(g2.m_ContinuousRecording.load(), 0);
        EXPECT_EQ(g2.m_Measuring.load(), 0);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(redraws, 0);
    }
    g2.SetContinuousRecording(1);
    EXPECT_EQ(g2.MeasureOffsetPoint(), 1);
    EXPECT_EQ(g2.m_ContinuousRecording.load(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MeasureCommands, EachCommandOpensItsDialog)
{
    // dialogResult is what the dialog hook answers, result what the command makes of it. They can
    // differ: 26 with a pending point returns 1 on an answer of 0.
    struct Case
    {
        unsigned command;
        int dialogResult;
        bool pending, alert;
        int result;
        QStringList opened;
        QString text; // the kept result text
        QStringList calls;
    };
    // For 15, 35 and 40 an answer of 1 is success and the other answers tried are not: 35 answered
    // with 2 returns 0, and 40 answered with 0 skips the reference point step. A failed 15 or 40
    // leaves no result text, while 26 with a pending point keeps it. With the alert flag set, 41
    // and 43 open no base screen but send correction input -1 and stop the data link, still
    // returning 1.
    const Case cases[] = {
        {15, 1, false, false, 1, {"measure 15 measuring 1"}, "P100 stored", {}},
        {15, 0, false, false, 0, {"measure 15 measuring 1"}, "", {}},
        {44, 1, false, false, 1, {"measure 44 measuring 1"}, "P100 stored", {}},
        {40, 1, false, false, 1, {"measure 40 measuring 1", "reference point step"}, "P100 stored", {}},
        {40, 0, false, false, 0, {"measure 40 measuring 1"}, "", {}},
        {26, 0, true, false, 1, {"measure 26 measuring 1"}, "not stored", {}},
        {26, 1, false, false, 1, {"pick backsight"}, "", {}},
        {35, 1, false, false, 1, {"offset measuring 1"}, "", {}},
        {35, 2, false, false, 0, {"offset measuring 1"}, "", {}},
        {36, 1, false, false, 1, {"tilt offset"}, "", {}},
        {41, 1, false, false, 1, {"known base"}, "", {}},
        {42, 1, false, false, 1, {"automatic base 0"}, "", {}},
        {43, 1, false, false, 1, {"automatic base 1"}, "", {}},
        {41, 1, false, true, 1, {}, "", {"SetRoverCorrectionInput -1", "StopDataLink"}},
        {43, 1, false, true, 1, {}, "", {"SetRoverCorrectionInput -1", "StopDataLink"}},
        {99, 1, false, false, 1, {}, "", {}},
    };
    ASSERT_TRUE(connect(0x400001, 4, {}));
    driverServices().instrumentType = [] { return 16; }; // no reference requests in the way
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.command).arg(c.dialogResult).arg(c.alert).toStdString());
        dialogResult = c.dialogResult;
        pendingPoint = c.pending;
        g2.GetDriver()->m_AlertFlag = c.alert ? 1 : 0;
        g2.m_MeasureResultText.clear();
        opened.clear();
        calls.take();
        redraws = 0;
        // A failing dialog supplies a text too, so an empty kept text shows that the command
        // discarded it.
        measureText = c.dialogResult == 1 ? QStringLiteral("P100 stored") : QStringLiteral("not stored");
        EXPECT_EQ(g2.RunMeasureCommand(c.command), c.result);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(g2.GetMeasureResultText(), c.text);
        EXPECT_EQ(calls.take(), c.calls);
        EXPECT_EQ(g2.m_Measuring.load(), 0);
        EXPECT_EQ(redraws, 1);
    }
}

// A mode whose screen is not in the program tells the user and measures
// and stores nothing, rather than carrying on without its screen.
TEST_F(MeasureCommands, AModeWithoutItsScreenSaysSoAndStoresNothing)
{
    G2TaskServices& s = g2TaskServices();
    s.referenceKnownDialog = nullptr;
    s.referenceAutoDialog = nullptr;
    ASSERT_TRUE(connect(0x400001, 4, {}));
    driverServices().instrumentType = [] { return 16; };
    for (unsigned command : {41u, 42u, 43u}) {
        SCOPED_TRACE(command);
        QStringList notices;
        ModalScript::QueueAnswer([&notices](CDialog*, const QString& text) {
            notices << text;
            return 0;
        });
        opened.clear();
        calls.take();
        EXPECT_EQ(g2.RunMeasureCommand(command), 0);
        // One notice also means that the queued answer was used up. It refers to this pass's list,
        // so it must not be left for the next pass, and the index below needs the entry.
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0], CLoadStr(91731));
        EXPECT_FALSE(notices[0].isEmpty());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(calls.take().isEmpty()) << "nothing measured";
        EXPECT_EQ(g2.m_Measuring.load(), 0);
    }
}

// The rover's mode menu offers text 28442 for mode 35 and 28443 for mode
// 34: the labels must name what those commands run.
TEST_F(MeasureCommands, TheModeMenuLabelsNameTheCommandsTheyRun)
{
    EXPECT_EQ(CLoadStr(28442), "Offset Point");
    EXPECT_EQ(CLoadStr(28443), "Continuous");
}

TEST_F(MeasureCommands, WithoutAConnectionNothingRuns)
{
    // Both calls return 1 without a connection, the same value as after a stored point, so it is
    // the empty list and the redraw count that show nothing ran.
    EXPECT_EQ(g2.RunMeasureCommand(15), 1);
    EXPECT_EQ(g2.MeasureOffsetPoint(), 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(redraws, 0);
}

TEST_F(MeasureCommands, TheViewIsRedrawnOnlyWhileNotFollowing)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    for (int follow : {0, 1}) {
        g2.m_FollowPosition = follow;
        redraws = 0;
        g2.RunMeasureCommand(15);
        g2.MeasureOffsetPoint();
        // The command and the offset point ask for one redraw each, hence 2.
        EXPECT_EQ(redraws, follow ? 0 : 2) << follow;
    }
}

TEST_F(MeasureCommands, OffsetPointRunsTheMeasureDialogForTheOffset)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    for (int stored : {1, 0}) {
        dialogResult = stored;
        opened.clear();
        EXPECT_EQ(g2.MeasureOffsetPoint(), stored);
        // MeasureOffsetPoint passes 35 to the measure dialog, whereas RunMeasureCommand(35) opens
        // the offset dialog.
        EXPECT_EQ(opened, QStringList{"measure 35 measuring 1"});
        EXPECT_EQ(g2.m_Measuring.load(), 0);
    }
}

TEST_F(MeasureCommands, ContinuousRecordingTakesTheProfilesCriteria)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    structProfileG2& p = profile();
    // Entry 1 is both selected and filled, so limits taken from another entry would show in the
    // rows below.
    p.Selected_Tolerance = 1;
    p.Tolerance[1].SVComputed = 7;
    p.Tolerance[1].Solution = G2SolRtkFloat;
    p.Tolerance[1].PDOP = 3.0;
    p.Tolerance[1].StdDevHorz = 0.05;
    p.Tolerance[1].StdDevVert = 0.1;
    p.AutoRecord.Mode = 1;
    p.AutoRecord.Distance = 5.0;
    EXPECT_EQ(g2.RunMeasureCommand(34), 1);
    EXPECT_EQ(g2.m_ContinuousRecording.load(), 1);
    EXPECT_EQ(g2.m_Measuring.load(), 1);

    // Builds an epoch with one deviation for latitude, longitude and height and a fixed east, so
    // the distance between two epochs is their difference in north.
    auto epoch = [](int satellites, int solution, double pdop, double sd, double north) {
        G2Data d;
        d.m_Satellites.m_SatsUsed = satellites;
        d.m_Satellites.m_Pdop = pdop;
        d.m_Position.m_SolutionType = solution;
        d.m_Position.m_Geod.m_SdLat = d.m_Position.m_Geod.m_SdLon = sd;
        d.m_Position.m_Geod.m_SdHeight = sd;
        d.m_Position.m_Cart.m_ConvertResult = 1;
        d.m_Position.m_Cart.m_North = north;
        d.m_Position.m_Cart.m_East = 100;
        return d;
    };
    struct Case
    {
        const char* name;
        G2Data data;
        int result;
    };
    // The order of the rows matters, because the distance is taken from the last recorded point.
    // The first four break one limit each, such as 6 satellites against 7, or 0.08 against the
    // horizontal 0.05 though within the vertical 0.1. The fifth is recorded at north 0 with a
    // solution just equal to the limit. North 4 is under 5 m and gives 4; it does not move the
    // reference, so north 6 counts as 6 m, not 2 m, and gives 1.
    const Case cases[] = {
        {"too few satellites", epoch(6, G2SolRtkFixed, 2, 0.01, 0), 4},
        {"solution below float", epoch(9, G2SolDifferential, 2, 0.01, 0), 4},
        {"PDOP too high", epoch(9, G2SolRtkFixed, 3.5, 0.01, 0), 4},
        {"deviation too large", epoch(9, G2SolRtkFixed, 2, 0.08, 0), 4},
        {"first recorded point", epoch(9, G2SolRtkFloat, 2, 0.01, 0), 1},
        {"4 m on: inside the distance", epoch(9, G2SolRtkFixed, 2, 0.01, 4), 4},
        {"6 m on: recorded", epoch(9, G2SolRtkFixed, 2, 0.01, 6), 1},
    };
    for (const Case& c : cases) {
        double n, e, z;
        EXPECT_EQ(g2.GetPositionService().CheckAutoRecord(&c.data, &n, &e, &z), c.result) << c.name;
    }
    // Any command ends it again.
    g2.RunMeasureCommand(15);
    EXPECT_EQ(g2.m_ContinuousRecording.load(), 0);
}

TEST_F(MeasureCommands, FinishingAnOccupationMarksTheLogAndResetsTheReceiver)
{
    struct Case
    {
        int stored, names, kinematic, antenna;
        QStringList calls;
    };
    // The mark needs both stored and names. Dynamics and antenna follow their own flags, even when
    // nothing was stored, and the mark goes out before the dynamics change.
    const Case cases[] = {
        {1, 1, 0, 0, {"MarkOccupation 1 P7 kerb"}},
        {1, 0, 0, 0, {}},
        {0, 1, 0, 0, {}},
        {0, 0, 1, 1, {"SetDynamics 1 1", "SetAntenna"}},
        {1, 1, 1, 0, {"MarkOccupation 1 P7 kerb", "SetDynamics 1 1"}},
    };
    Pnt point;
    point.SetIdTxt(QStringLiteral("P7"));
    point.SetDesc(QStringLiteral("kerb"));
    // Without a driver nothing is sent.
    g2.FinishOccupation(1, 1, &point, 1, 1);
    ASSERT_TRUE(connect(0x400001, 4, {}));
    for (const Case& c : cases) {
        calls.take();
        g2.FinishOccupation(c.stored, c.names, &point, c.kinematic, c.antenna);
        EXPECT_EQ(calls.take(), c.calls) << c.stored << c.names << c.kinematic << c.antenna;
    }
}

TEST_F(MeasureCommands, TwoTapsWithin750MsFollowTheReceiverALaterTapStopsAndPansOnce)
{
    struct Tap
    {
        std::uint32_t at;
        int follow;
        int pans;
        QStringList opened;
    };
    // Each tap is timed against the one before, whatever that one did: 500 ms starts following,
    // 800 ms stops it, and the stopping tap at 101300 also begins the pair that 102049 completes.
    // 749 ms still counts as a double tap and 750 ms does not. A tap that starts following neither
    // pans nor refreshes by itself.
    const Tap taps[] = {
        {100000, 0, 1, {"refresh", "follow button 0"}},
        {100500, 1, 0, {"follow button 1"}},
        {101300, 0, 1, {"refresh", "follow button 0"}},
        {102049, 1, 0, {"follow button 1"}}, // 749 ms
        {102799, 0, 1, {"refresh", "follow button 0"}}, // 750 ms
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.at);
        tick = t.at;
        pans = 0;
        opened.clear();
        g2.ToggleFollowPosition();
        EXPECT_EQ(g2.m_FollowPosition.load(), t.follow);
        EXPECT_EQ(pans, t.pans);
        EXPECT_EQ(opened, t.opened);
    }
}

} // namespace
