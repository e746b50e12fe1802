// The second class starts its output again from the reader thread when the
// solution type changes: beside a command waiting for its reply, and alone.

#include <gtest/gtest.h>

#include "GrilTestSupport.h"
#include "gnss/drivers/other/GrilCommon.h"

using namespace griltest;

namespace {

constexpr std::uint32_t kMarvaneModel = 0x04000002;

QByteArray navpos(const char* solution)
{
    return QByteArray("NP,NAVPOS,1,103020.00,0,") + solution +
           ",{7,5},x,N55d45m30.000000s,E037d37m12.000000s,152.000,,,0.6,0.8,0.012,0.025,36,,271.5,,,,,,2.0";
}

const QByteArray kFirstEm = "em,/cur/term,/msg/jps/DL:1";

} // namespace

// The reader waits for the send lock the waiting command holds: that
// command's reply is read only after its wait, and then the output goes out
// from the reader.
TEST(GrilThreads, TheOutputRestartsFromTheReaderWhileACommandWaits)
{
    Bench b(kMarvaneModel);
    b.gril.reply("%req%print,/par/rcv:on", navpos("R") + "\r\n" + reply("%req%", "/par/rcv={id=A,model=DELTA}"));
    Parser<G2Marvane> d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.StartPositionOutput(), 1);
    ASSERT_EQ(d.LastSolution(), G2SolNone);
    EXPECT_EQ(gril::SendGrilCommand(d, "%req%print,/par/rcv:on"), kNoReply);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.rx.timesReceived("em,/cur/term,/msg/jps/NP:1") == 2; }, 10000));
    EXPECT_EQ(d.LastSolution(), G2SolRtkFixed);
    const Lines lines = b.lines();
    const qsizetype at = lines.indexOf("%req%print,/par/rcv:on");
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at + 1), (Lines{kFirstEm, "em,/cur/term,/msg/jps/AP:1", "em,/cur/term,/msg/jps/AB:1",
                                        "em,/cur/term,/msg/jps/NP:1"}));
    // The data the reader read on the way is the driver's.
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFixed);
}

TEST(GrilThreads, OnlyAChangeOfSolutionWhileOutputRunsRestartsIt)
{
    Bench b(kMarvaneModel);
    Parser<G2Marvane> d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Output off: the type is read, nothing is sent.
    b.rx.send(navpos("F") + "\r\n");
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.rx.timesReceived(kFirstEm), 0);
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFloat);

    ASSERT_EQ(d.StartPositionOutput(), 1);
    // No command of the test's own meanwhile: the restarts would wait for
    // its send lock.
    for (const char* s : {"F", "F", "R", "R", "A"})
        b.rx.send(navpos(s) + "\r\n");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.rx.timesReceived("em,/cur/term,/msg/jps/NP:1") == 4; }, 10000));
    EXPECT_EQ(d.LastSolution(), G2SolAutonomous);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.rx.timesReceived(kFirstEm), 4);
    EXPECT_EQ(d.StopOutput(), 1);
    b.rx.send(navpos("D") + "\r\n");
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.rx.timesReceived(kFirstEm), 4);
}

// The first class never restarts its output itself.
TEST(GrilThreads, TheFirstClassLeavesItsOutputAlone)
{
    Bench b(0x00080001);
    Parser<G2Javad> d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.StartPositionOutput(), 1);
    for (const char* s : {"A", "R", "F"})
        b.rx.send(navpos(s) + "\r\n");
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.rx.timesReceived("%ack%em,/cur/term,/msg/jps/DL:1"), 1);
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFloat);
}
