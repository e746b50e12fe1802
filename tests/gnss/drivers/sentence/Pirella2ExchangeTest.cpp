// The second-generation Pirella receive path fed frame by frame: the
// verdict at the prompt, the port name learned from the first prompt, the
// modem and battery blocks, the epochs and the text reply readers; and the
// argument checks of the commands that carry user texts.

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "gnss/config/CGPSConfig.h"
#include "Pirella2Bench.h"
#include "support/QbfBlockBuilder.h"

namespace {

using pirella2bench::Driver;
using qbftest::Block;

// A command is released by a frame only when that frame is a valid prompt, and the verdict handed
// out is then the reply state the earlier lines left behind. The state reads 0 for accepted, 1 for
// refused and 2 for undecided. The rows therefore vary the order of echo, error line and prompt,
// since that order decides the result.
TEST(Pirella2Verdict, ThePromptReportsTheStateOfItsCommand)
{
    struct Case
    {
        const char* what;
        QByteArray pending;
        QList<QByteArray> lines; // the last one is judged
        // handled is 1 when the judged frame releases the waiting command. The verdict counts only
        // in that case, so the number given beside a handled of 0 is not compared.
        int handled, verdict;
        int state; // the reply state afterwards
    };
    // The newest $R line sets the state. In the two warning rows the same error line gives 0 when
    // the echo follows it and 1 when it follows the echo. A prompt needs a known port name and '>'
    // as its fifth character, which "ABCD>" and "COM1 >" each miss in one respect. For the antenna
    // list and the source table the echo does not settle the state, so a prompt straight after it
    // still reports 2.
    const Case cases[] = {
        {"accepted, at the prompt", "setElevationMask, PVT,10", {"$R: setElevationMask, PVT,10", "COM1>"}, 1, 0, 0},
        {"the echo alone releases nobody", "setElevationMask, PVT,10", {"$R: setElevationMask, PVT,10"}, 0, 2, 0},
        {"accepted with a listing", "lstDiskInfo, DSK1", {"$R; lstDiskInfo, DSK1", "COM1>"}, 1, 0, 0},
        {"refused, at the prompt", "getFoo", {"$R? getFoo: Invalid command!", "COM1>"}, 1, 1, 1},
        {"a refusal releases nobody before the prompt", "getFoo", {"$R? getFoo: Invalid command!"}, 0, 2, 1},
        {"the warning before the echo", "getPVTMode",
         {"$R? ASCII commands between prompts were discarded!", "$R: getPVTMode", "PVTMode, Rover, StandAlone, auto",
          "COM1>"}, 1, 0, 0},
        {"the warning after the echo", "getPVTMode",
         {"$R: getPVTMode", "$R? ASCII commands between prompts were discarded!", "COM1>"}, 1, 1, 1},
        {"Bluetooth prompt", "getPVTMode", {"$R: getPVTMode", "BT01>"}, 1, 0, 0},
        {"USB prompt", "getPVTMode", {"$R? getPVTMode", "USB1>"}, 1, 1, 1},
        {"network prompt", "getPVTMode", {"$R: getPVTMode", "IP10>"}, 1, 0, 0},
        {"a prompt before any echo", "getPVTMode", {"COM1>"}, 1, 2, 2},
        {"no port in the prompt", "getPVTMode", {"$R: getPVTMode", "ABCD>"}, 0, 2, 0},
        {"'>' not fifth", "getPVTMode", {"$R: getPVTMode", "COM1 >"}, 0, 2, 0},
        {"NMEAOnce never releases", "exeNMEAOnce, COM1, GGA",
         {"$R: exeNMEAOnce, COM1, GGA", "COM1>exeNMEAOnce, COM1, GGA"}, 0, 0, 0},
        {"the antenna list is judged by its content", "fwd,Gnss_receiver,lstAntennaInfo, Main",
         {"$R; fwd,Gnss_receiver,lstAntennaInfo, Main", "COM1>"}, 1, 2, 2},
        {"the source table is judged by its content", "lstNTRIPSourceTable, Caster1",
         {"$R; lstNTRIPSourceTable, Caster1", "COM1>"}, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh driver for each row keeps the port name and reply state of one exchange out of
        // the next.
        Driver d;
        d.pending(c.pending);
        // Starting from undecided means that a 0 or 1 found later was set by the lines fed here.
        d.m_ReplyState = 2;
        const Driver::Fed f = d.feedLines(c.lines);
        EXPECT_EQ(f.handled, c.handled);
        if (c.handled) {
            EXPECT_EQ(f.verdict, c.verdict);
        }
        // The state is compared for unhandled rows too. A refusal without its prompt has already
        // moved it to 1 although nobody has been released yet.
        EXPECT_EQ(d.m_ReplyState.load(), c.state);
    }
}

// The driver keeps the first usable name it meets in a prompt, and later prompts from other ports
// do not replace it.
TEST(Pirella2Verdict, TheFirstPromptNamesThePort)
{
    struct Case
    {
        QList<QByteArray> prompts;
        QByteArray name;
    };
    // The '>' characters are dropped before the length is measured. "COM1" with "abcdefgh" makes
    // twelve characters and is passed over, so the following BT01 is taken, while "COM1" with
    // "abcdefg" makes eleven and is kept. Lines that are no prompt leave the name open for the
    // next one.
    const Case cases[] = {
        {{"USB1>", "COM1>"}, "USB1"},
        {{"BT01>", "COM1>", "USB1>"}, "BT01"},
        {{"$R: x", "COM1>"}, "COM1"},
        // Longer than the eleven characters the commands take: not a name.
        {{"COM1>>>>>>>>>>>abcdefgh", "BT01>"}, "BT01"},
        {{"COM1>>>>>>>>>>>abcdefg"}, "COM1abcdefg"},
        {{"$R: x"}, ""},
    };
    for (const Case& c : cases) {
        Driver d;
        d.pending("getPVTMode");
        d.feedLines(c.prompts);
        EXPECT_EQ(d.PromptPortName(), c.name) << c.prompts.join(' ').constData();
    }
}

// The modem state block as stream 5 sends it.
QByteArray cellular(unsigned state, unsigned error, int length = 40)
{
    // State and error are the bytes at 36 and 37, so 38 is the shortest length that holds both.
    // The tests pass 37 and 38 to probe that edge.
    return Block(4055, length).u1(36, state).u1(37, error);
}

// count entries of length bytes from offset 20, each charge then status.
QByteArray batteries(const QList<QPair<int, int>>& entries, int count = -1, int length = 4)
{
    // A negative count stands for the true number of entries. Any other value is written as given,
    // which lets a test announce more entries than the block has room for.
    const int n = int(entries.size());
    Block b(4083, 20 + n * length);
    // Byte 14 holds the number of entries and byte 15 the length of one. A reader has to step by
    // that length and not by a fixed two or four bytes: with a length of 9 the second entry starts
    // at 29.
    b.u1(14, unsigned(count < 0 ? n : count)).u1(15, unsigned(length));
    for (int i = 0; i < n; ++i)
        b.u1(20 + i * length, unsigned(entries[i].first)).u1(21 + i * length, unsigned(entries[i].second));
    return b;
}

// Each entry's text is built from its charge and status. Status 5 adds " - In Use", 0 and 4
// replace the whole text by "Not Present", and 1 leaves the charge alone. A charge of 255 adds no
// percentage.
TEST(Pirella2Blocks, BatteryTexts)
{
    struct Case
    {
        const char* what;
        QByteArray block;
        QString first, second;
    };
    // "old" marks a slot that was not written, which differs from the empty text that a present
    // battery without a charge gets. In the count row the block is 24 bytes long, but two entries
    // of four bytes from offset 20 would need 28, so even the complete first entry is ignored.
    const Case cases[] = {
        {"in use without a charge", batteries({{255, 5}}), QStringLiteral(" - In Use"), QStringLiteral("old")},
        {"charged, not in use", batteries({{80, 1}}), QStringLiteral("80%"), QStringLiteral("old")},
        {"in use with a charge", batteries({{42, 5}, {100, 1}}), QStringLiteral("42% - In Use"), QStringLiteral("100%")},
        {"absent whatever the charge", batteries({{90, 4}, {0, 0}}), QStringLiteral("Not Present"),
         QStringLiteral("Not Present")},
        {"present without a charge", batteries({{255, 1}}), QString(), QStringLiteral("old")},
        {"entries beyond two are skipped", batteries({{10, 1}, {20, 1}, {30, 5}}), QStringLiteral("10%"),
         QStringLiteral("20%")},
        {"wider entries", batteries({{55, 5}, {66, 1}}, -1, 9), QStringLiteral("55% - In Use"), QStringLiteral("66%")},
        {"no entries", batteries({}), QStringLiteral("old"), QStringLiteral("old")},
        // A count past the block's end: nothing of it is taken.
        {"count beyond the block", batteries({{10, 1}}, 2), QStringLiteral("old"), QStringLiteral("old")},
        {"entries shorter than their two bytes", batteries({{10, 1}}, -1, 1), QStringLiteral("old"),
         QStringLiteral("old")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d;
        // All three slots are filled beforehand, the third included, because the block may only
        // write the first two even when it lists three batteries.
        d.m_Hardware.m_Battery[0] = d.m_Hardware.m_Battery[1] = d.m_Hardware.m_Battery[2] = QStringLiteral("old");
        // The block comes unasked from the stream, so it must not release a command that happens
        // to be waiting.
        EXPECT_EQ(d.feed(c.block).handled, 0);
        EXPECT_EQ(d.m_Hardware.m_Battery[0], c.first);
        EXPECT_EQ(d.m_Hardware.m_Battery[1], c.second);
        EXPECT_EQ(d.m_Hardware.m_Battery[2], QStringLiteral("old"));
    }
}

TEST(Pirella2Blocks, CellularStatus)
{
    struct Case
    {
        QByteArray block;
        unsigned char state, error;
    };
    const Case cases[] = {
        {cellular(4, 0), 4, 0},
        {cellular(254, 3), 254, 3},
        {cellular(1, 1, 38), 1, 1},
        // Too short for its two bytes: the last state stays.
        {cellular(4, 4, 37), 2, 2},
    };
    for (const Case& c : cases) {
        Driver d;
        // A known earlier state is needed for the short block: reading 2 and 2 afterwards shows
        // that the rejected block changed neither value.
        d.feed(cellular(2, 2));
        EXPECT_EQ(d.feed(c.block).handled, 0);
        // 99 occurs in none of the blocks, so a read that returned 1 without filling its outputs
        // would be noticed.
        unsigned char state = 99, error = 99;
        ASSERT_EQ(d.ReadCellularStatus(&state, &error), 1);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(error, c.error);
    }
}

// The receive path must not wait for a reader, so a block that cannot get the lock at once is
// discarded and the previous state stays. If either side waited here, the test would hang, because
// the holder lets go only after both calls have returned.
TEST(Pirella2Blocks, ACellularBlockThatFindsTheLockHeldIsDropped)
{
    Driver d;
    d.feed(cellular(2, 0));
    std::mutex m;
    std::condition_variable cv;
    bool held = false, done = false;
    std::thread holder([&] {
        // The lock lives in the thread's scope and is given up when the thread function ends,
        // after done has been set.
        CSingleLock lock(d.CellDataLock());
        std::unique_lock<std::mutex> g(m);
        // held is set only once the cell lock has been taken, so the main thread cannot feed its
        // block too early.
        held = true;
        cv.notify_all();
        cv.wait(g, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> g(m);
        // The predicate covers a notification sent before this wait began, as well as spurious
        // wakeups.
        cv.wait(g, [&] { return held; });
    }
    d.feed(cellular(4, 0));
    unsigned char state = 0, error = 0;
    // The reader gives up as the block did.
    EXPECT_EQ(d.ReadCellularStatus(&state, &error), 0);
    {
        std::lock_guard<std::mutex> g(m);
        done = true;
        cv.notify_all();
    }
    // Joining first guarantees that the lock has been released, so the next read is expected to
    // succeed.
    holder.join();
    ASSERT_EQ(d.ReadCellularStatus(&state, &error), 1);
    // The value is still that of the first block: the one fed under the lock was dropped and not
    // queued for later.
    EXPECT_EQ(state, 2);
    // The next block brings the state.
    d.feed(cellular(4, 0));
    ASSERT_EQ(d.ReadCellularStatus(&state, &error), 1);
    EXPECT_EQ(state, 4);
}

// One thread feeds blocks while another polls, and each successful read must return a state and an
// error of the same block. The blocks alternate between 4 with 0 and 254 with 3, so a mixture such
// as 4 with 3 can only be a torn read.
TEST(Pirella2Blocks, CellularStatusPolledWhileBlocksArrive)
{
    Driver d;
    constexpr int kBlocks = 2000;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread poller([&] {
        while (!stop.load()) {
            unsigned char state = 0, error = 0;
            // Only successful reads are judged, since a read that finds the lock taken gives up
            // and returns no pair. A state of 0 is passed over below because the poller may run
            // before the first block.
            if (d.ReadCellularStatus(&state, &error) == 1) {
                ++reads;
                // Each block writes a matching pair: a torn read shows a pair
                // from two blocks.
                if (state != 0 && error != (state == 4 ? 0 : 3))
                    ++torn;
            }
        }
    });
    // Odd turns send 4 with 0. The last index is 1999, so that pair ends the sequence and is the
    // one expected at the end.
    for (int i = 0; i < kBlocks; ++i)
        d.feed(i % 2 ? cellular(4, 0) : cellular(254, 3));
    // At least one read after the last block.
    const int before = reads.load();
    // Without this wait a poller that was scheduled late might never have read anything, and zero
    // torn reads would prove nothing.
    while (reads.load() == before)
        std::this_thread::yield();
    // The poller loops until it sees this flag, so it has to be set before the join.
    stop = true;
    poller.join();
    EXPECT_EQ(torn.load(), 0);
    unsigned char state = 0, error = 9;
    ASSERT_EQ(d.ReadCellularStatus(&state, &error), 1);
    EXPECT_EQ(state, 4);
    EXPECT_EQ(error, 0);
}

QByteArray pvt(unsigned mode, unsigned age = 100)
{
    // Latitude and longitude go in as radians at 16 and 24, the height at 32 and the correction
    // age at 78. An age of 65535 is the value the driver turns into -1.0.
    return Block(4007, 96).time(3600000, 2100).u1(14, mode).f8(16, 0.8).f8(24, 0.2).f8(32, 312.5).u2(78, age);
}

QByteArray inputLink(std::uint32_t accepted)
{
    // Only the number at byte 32 varies between tests. It ends up as the count of received
    // corrections.
    return Block(4090, 40).u1(14, 1).u1(15, 20).u1(17, 97).u4(32, accepted);
}

// The epochs are fed to one driver in sequence, and the order matters: the correction status of an
// epoch depends on whether an InputLink block arrived since the epoch before.
TEST(Pirella2Blocks, EpochsUseThisGenerationsRules)
{
    CGPSConfig config;
    Driver d(&config);
    d.m_AlertFlag = 1;
    d.feed(inputLink(3));
    d.feed(pvt(0x84));
    // 0x84 is mode 4 with the top bit set. Mode 4 alone gives a fixed solution further down, so
    // here the extra bit is what turns the epoch into no solution.
    EXPECT_EQ(d.m_Working.m_Position.m_SolutionType, G2SolNone);
    EXPECT_EQ(d.m_Working.m_Correction.m_Status, QStringLiteral("Receiving data"));
    // No InputLink block between two epochs: nothing came.
    d.feed(pvt(4, 65535));
    EXPECT_EQ(d.m_Working.m_Correction.m_Status, QStringLiteral("No data"));
    EXPECT_EQ(d.m_Working.m_Correction.m_Age, -1.0);
    EXPECT_EQ(d.m_Working.m_Position.m_SolutionType, G2SolRtkFixed);
    // The first generation's correction counter and modem text are not read here.
    d.feed(Block(5919, 14));
    // The count is still the 3 from the InputLink block, so block 5919 has neither raised nor
    // cleared it.
    EXPECT_EQ(d.m_Working.m_Correction.m_Received, 3);
    const QByteArray text = "+MIPSTAT: 1,1";
    d.feed(Block(4075, 80 + int(text.size())).u2(18, unsigned(text.size())).text(80, text));
    EXPECT_EQ(d.m_Working.m_Correction.m_Status, QStringLiteral("No data"));
    // The block carries 0.8 radians and the driver stores degrees, which makes about 45.8366.
    EXPECT_NEAR(d.m_Working.m_Position.m_Geod.m_Lat, 0.8 * 57.295779513082320, 1e-12);
}

// Tilt must come out as 0 both in the data handed to the publishing hook and in the copy from
// GetData, so that a consumer never meets a leftover or unset value for an epoch that has none.
TEST(Pirella2Blocks, AnEpochWithoutTiltIsPublishedAsCarryingNone)
{
    CGPSConfig config;
    Driver d(&config);
    std::atomic<int> published{0};
    // -1 is neither of the expected values, so a hook that never ran cannot be mistaken for one
    // that reported 0.
    std::atomic<int> tiltEnabled{-1}, overLimit{-1};
    driverServices().onPositionPublished = [&](G2Base&, const G2Data& data, int mode, int) {
        if (mode != 1)
            return;
        tiltEnabled = data.m_Position.m_TiltEnabled;
        overLimit = data.m_Position.m_TiltOverLimit;
        ++published;
    };
    d.feed(pvt(4));
    EXPECT_EQ(d.feed(Block(5921, 14)).handled, 0);
    // The hook refers to local variables of this test and sits in services shared beyond it, so it
    // has to be removed before they go out of scope.
    driverServices().onPositionPublished = nullptr;
    G2Data shared;
    d.GetData(shared);
    EXPECT_EQ(shared.m_Position.m_SolutionType, G2SolRtkFixed);
    EXPECT_EQ(shared.m_Position.m_TiltEnabled, 0);
    EXPECT_EQ(shared.m_Position.m_TiltOverLimit, 0);
    // The hook's values are compared only if it was called with mode 1. The copy from GetData is
    // checked in either case.
    if (published.load()) {
        EXPECT_EQ(tiltEnabled.load(), 0);
        EXPECT_EQ(overLimit.load(), 0);
    }
}

// Here the binary block itself is the answer: it releases the waiting command with verdict 0,
// without an echo or a prompt before it.
TEST(Pirella2Blocks, ReceiverStatusAnswersItsCommand)
{
    Driver d;
    d.pending("exeQBFOnce, BT01, ReceiverStatus");
    const Driver::Fed f = d.feed(Block(4014, 24).u4(16, 7));
    EXPECT_EQ(f.handled, 1);
    EXPECT_EQ(f.verdict, 0);
    EXPECT_EQ(d.Blocks().receiverUpTime, 7u);
}

// The table is built line by line. The header empties it, each STR line adds a mountpoint, and
// only the end line releases the command with success. A prompt that comes first also releases it,
// but with verdict 2, so a partial table is not reported as complete.
TEST(Pirella2Replies, SourceTable)
{
    const QByteArray pending = "lstNTRIPSourceTable, Caster1";
    const QByteArray str1 = "STR;MNT1;Here;RTCM 3.2;1004(1);2;GPS+GLO;NET;DEU;52.00;13.00;1;0;sNTRIP;none;B;N;2400;";
    const QByteArray str2 = "STR;MNT2;There;RTCM 3.2;1004(1);2;GPS;NET;DEU;52.10;13.10;1;0;sNTRIP;none;B;N;2400;";
    Driver d;
    // An entry from before makes the clearing visible: the count must fall to 0 at the header
    // line, ahead of the first new entry.
    d.m_Sourcetable.AddMountpoint(G2DataNTRIPMountpoint());
    d.pending(pending);
    d.m_ReplyState = 2;
    EXPECT_EQ(d.feed("$R; " + pending).handled, 0);
    EXPECT_EQ(d.feed("SOURCETABLE 200 OK").handled, 0);
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 0);
    EXPECT_EQ(d.feed(str1).handled, 0);
    EXPECT_EQ(d.feed(str2).handled, 0);
    const Driver::Fed end = d.feed("ENDSOURCETABLE");
    EXPECT_EQ(end.handled, 1);
    EXPECT_EQ(end.verdict, 0);
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 2);
    // Entries keep the order in which they arrived, so the second line is found at index 1.
    EXPECT_EQ(d.m_Sourcetable.GetAt(1)->m_Mountpoint, QStringLiteral("MNT2"));
    // The listing cut off before its end: the prompt releases nobody.
    Driver cut;
    cut.pending(pending);
    cut.m_ReplyState = 2;
    // The echo does not settle this command, so the state is still 2 when the prompt comes. The
    // one entry already read stays in the table.
    const Driver::Fed f = cut.feedLines({"$R; " + pending, "SOURCETABLE 200 OK", str1, "COM1>"});
    EXPECT_EQ(f.handled, 1);
    EXPECT_EQ(f.verdict, 2);
    EXPECT_EQ(cut.m_Sourcetable.GetCount(), 1);
    // "ENDSOURCETABLE" is no "SOURCETABLE": the table is kept.
    EXPECT_EQ(cut.feed("ENDSOURCETABLE").verdict, 0);
    EXPECT_EQ(cut.m_Sourcetable.GetCount(), 1);
    // Without the command waiting, the lines are nobody's.
    Driver idle;
    // A different command is pending, so the end line must not release it.
    idle.pending("getPVTMode");
    EXPECT_EQ(idle.feed("ENDSOURCETABLE").handled, 0);
}

// Signal names and satellite numbers are reduced to one bit per system: 4 for GPS, 8 for GLO, 16
// for GAL, 32 for CMP and 64 for GEO. The same bits serve the capabilities and the tracking list.
TEST(Pirella2Replies, CapabilitiesAndTracking)
{
    struct Case
    {
        QByteArray line;
        int capabilities, permitted;
    };
    // Two signals of one system still give a single bit, as GPSL1+GPSL2 shows. The permitted
    // systems are the capabilities without the GPS bit: 4 | 8 | 16 becomes 8 | 16, and GPS alone
    // becomes 0.
    const Case cases[] = {
        {"ReceiverCapabilities, GPSL1, 2", 4, 0},
        {"ReceiverCapabilities, GPSL1+GPSL2+GLOL1+GALL1, 2", 4 | 8 | 16, 8 | 16},
        {"ReceiverCapabilities, GPSL1+CMPL1+GEOL1, 2", 4 | 32 | 64, 32 | 64},
        {"ReceiverCapabilities, GLOL1, 2", 8, 8},
    };
    for (const Case& c : cases) {
        Driver d;
        // With every bit set beforehand, a result that was merged into the old value instead of
        // replacing it would fail.
        d.m_ReceiverCapabilities = d.m_PermittedSystems = 0xFF;
        d.pending("getReceiverCapabilities");
        d.feed(c.line);
        EXPECT_EQ(d.m_ReceiverCapabilities, c.capabilities) << c.line.constData();
        EXPECT_EQ(d.m_PermittedSystems, c.permitted) << c.line.constData();
    }
    Driver d;
    // The receiver repeats the list in answer to a set command as well. Only the reply to the get
    // command is stored, so the text must stay empty here.
    d.pending("setSatelliteTracking, GPS");
    d.feed("SatelliteTracking, G01+R01");
    EXPECT_TRUE(d.m_TrackingListText.isEmpty());
    d.pending("getSatelliteTracking");
    d.feed("SatelliteTracking, G01+G02+R01+E11+S120");
    EXPECT_EQ(d.m_TrackingListText, QStringLiteral("G01+G02+R01+E11+S120"));
    // G, R, E and S give 4, 8, 16 and 64. The repeated G adds nothing.
    EXPECT_EQ(d.m_Constellations, 4 | 8 | 16 | 64);
    // The list's first system counts though no '+' stands before it.
    d.feed("SatelliteTracking, C05+E11");
    // C and E give 32 and 16. The bits of the previous list are gone, so each reply is evaluated
    // from zero.
    EXPECT_EQ(d.m_Constellations, 16 | 32);
    d.pending("getPVTMode");
    d.feed("PVTMode, Rover, StandAlone+DGPS+PPP, auto");
    // Only the field between the second and third comma is kept. PPP anywhere in that list raises
    // the flag checked next.
    EXPECT_EQ(d.m_PvtModeText, QStringLiteral("StandAlone+DGPS+PPP"));
    EXPECT_EQ(d.m_LBandPppFlag, 1);
}

// The port in the reply selects the slot, so modes read for COM1 must survive the later reply for
// BT01.
TEST(Pirella2Replies, PortModesAndFileNaming)
{
    Driver d;
    d.pending("getDataInOut, COM1");
    d.feed("DataInOut, COM1, CMD, QBF+NMEA");
    d.pending("getDataInOut, BT01");
    // 120 characters exceed the field, so the output modes of this port have to be cut while its
    // input modes stay whole.
    const QByteArray longModes = QByteArray(120, 'x');
    d.feed("DataInOut, BT01, RTCMv3, " + longModes);
    EXPECT_EQ(d.m_PortInputModes[G2Pirella2::Com1], QByteArray("CMD"));
    EXPECT_EQ(d.m_PortOutputModes[G2Pirella2::Com1], QByteArray("QBF+NMEA"));
    EXPECT_EQ(d.m_PortInputModes[G2Pirella2::Bt01], QByteArray("RTCMv3"));
    // Cut at the 99 characters the receiver's mode field holds.
    EXPECT_EQ(d.m_PortOutputModes[G2Pirella2::Bt01], QByteArray(99, 'x'));

    d.pending("getFileNaming, DSK1");
    d.feed("FileNaming, DSK1, IGS, \"my job\"");
    EXPECT_EQ(d.m_SavedNamingType, QByteArray("IGS"));
    // Quotes and blanks are both removed from the name, which turns "my job" into myjob.
    EXPECT_EQ(d.m_SavedNamingName, QByteArray("myjob"));
    // Both or neither.
    d.feed("FileNaming, DSK1, Incremental");
    // The reply names a type but no file name, so the saved pair stays as it was. Taking the new
    // type alone would combine it with a name that belongs to the old one.
    EXPECT_EQ(d.m_SavedNamingType, QByteArray("IGS"));
}

// Builds a complete exchange from echo to prompt, because the antenna list is judged only when the
// prompt arrives.
QList<QByteArray> antennaInfo(const QByteArray& name, int offsets)
{
    QList<QByteArray> r = {"$R; fwd,Gnss_receiver,lstAntennaInfo, Main", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>",
                           "<AntennaInfo version=\"0.1\">"};
    // Without a name the Antenna line is left out altogether, so the driver has nothing to read it
    // from.
    if (!name.isEmpty())
        r.append("  <Antenna ID=\"" + name + "\" />");
    // The up values run 0.0810, 0.0820, 0.0830 and so on, so each stored offset shows which line
    // it came from.
    for (int i = 0; i < offsets; ++i)
        r.append("    <offset north=\"0.0000\" east=\"0.0000\" up=\"0.0" + QByteArray::number(81 + i) + "0\" />");
    r.append("</AntennaInfo>");
    r.append("COM1>");
    return r;
}

// Success needs a name and exactly two offset lines, the first for L1 and the second for L2.
// Everything else gives verdict 1, yet the parts that were read stay in the driver.
TEST(Pirella2Replies, AntennaInformation)
{
    struct Case
    {
        const char* what;
        QByteArray name;
        int offsets;
        int verdict;
        double l1, l2;
    };
    // With four lines the third clears both values and the fourth is stored as L1 again, hence
    // 0.084 and 0 with a refusal.
    const Case cases[] = {
        {"name and two offsets", "DRXTN-KW24      NONE", 2, 0, 0.081, 0.082},
        {"one offset", "DRXTN-KW24      NONE", 1, 1, 0.081, 0},
        {"no name", "", 2, 1, 0.081, 0.082},
        // A third line clears both, a fourth starts again as the first.
        {"three offsets", "DRXTN-KW24      NONE", 3, 1, 0, 0},
        {"four offsets", "DRXTN-KW24      NONE", 4, 1, 0.084, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d;
        d.pending("fwd,Gnss_receiver,lstAntennaInfo, Main");
        d.m_ReplyState = 2;
        const Driver::Fed f = d.feedLines(antennaInfo(c.name, c.offsets));
        EXPECT_EQ(f.handled, 1);
        EXPECT_EQ(f.verdict, c.verdict);
        // The name is compared in the refused rows as well: it is stored when its line arrives,
        // before the offsets are known to be complete.
        EXPECT_EQ(d.m_AntennaInfoName, QString::fromLatin1(c.name));
        EXPECT_NEAR(d.m_AntennaL1Offset, c.l1, 1e-12);
        EXPECT_NEAR(d.m_AntennaL2Offset, c.l2, 1e-12);
    }
}

// The address is taken from the line of the cellular interface only, and the port stored beside it
// comes from the configured network profile, since the reply does not contain one.
TEST(Pirella2Replies, CellularAddressFromTheIpParameters)
{
    const QList<QByteArray> reply = {
        "$R; lstInternalFile, ipparameters",
        "<ipparameters>",
        "  <interface type=\"Ethernet\" inet addr=\"192.168.1.5\" />",
        "  <interface type=\"Cellular\" name=\"ppp0\" inet addr=\"10.64.3.17\" mask=\"255.255.255.255\" />",
        "</ipparameters>",
        "COM1>",
    };
    CGPSConfig config;
    config.WorkingProfile.Network.Port = 2101;
    Driver d(&config);
    d.pending("lstInternalFile, ipparameters");
    d.m_ReplyState = 2;
    // The Ethernet line comes first on purpose: a reader that took the first address would store
    // 192.168.1.5.
    const Driver::Fed f = d.feedLines(reply);
    EXPECT_EQ(f.verdict, 0);
    EXPECT_EQ(d.m_Working.m_Correction.m_NetAddress, QStringLiteral("10.64.3.17"));
    EXPECT_EQ(d.m_Working.m_Correction.m_NetPort, 2101);
    // Every line with a '<' is kept, each with its line feed.
    EXPECT_EQ(d.m_IpParametersText.count(u'\n'), 4);
    // No cellular interface: nothing stored.
    Driver none(&config);
    none.pending("lstInternalFile, ipparameters");
    // The address must stay empty, although an Ethernet address is present.
    none.feedLines({"<ipparameters>", "  <interface type=\"Ethernet\" inet addr=\"192.168.1.5\" />", "</ipparameters>"});
    EXPECT_TRUE(none.m_Working.m_Correction.m_NetAddress.isEmpty());
}

// Sizes arrive in bytes and are stored in units of 1024. The free space of 8589934592 is 2 to the
// power of 33, so a conversion through 32 bits would leave 0 instead of 8388608.
TEST(Pirella2Replies, DiskListingKeepsSizesAboveFourGigabytes)
{
    Driver d;
    d.pending("lstDiskInfo, DSK1");
    d.feedLines({"<DiskInfo>", "  <Disk name=\"DSK1\" free=\"8589934592\" size=\"16106127360\">",
                 "    <File name=\"log0001.qbf\" size=\"2048\" current=\"yes\" />",
                 "    <File name=\"log0000.qbf\" size=\"10240\" current=\"no\" />"});
    std::uint64_t free = 0, total = 0;
    d.m_FileList.GetFreeSpace(&free);
    d.m_FileList.GetTotalSpace(&total);
    EXPECT_EQ(free, 8589934592ull / 1024);
    EXPECT_EQ(total, 16106127360ull / 1024);
    ASSERT_EQ(d.m_FileList.GetFileCount(), 2);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Name, QStringLiteral("log0001.qbf"));
    // 2048 bytes make 2 units. The files keep the order of the listing, not the order of their
    // names.
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Size, 2);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Current, 1);
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_Current, 0);
}

// Two internal files are read through the same command with different arguments, and the pending
// command decides how a line is understood.
TEST(Pirella2Replies, LBandAccessAndUserId)
{
    CGPSConfig config;
    config.OptionFlags = 0x1;
    Driver d(&config);
    d.pending("lstInternalFile, LBAS1Access");
    d.feed("-LBAS1-Access, 7F01AA, /cpx/files/acc.bin");
    // The access reply adds 0x200 to the option flags in the configuration and leaves the 0x1 that
    // was set before.
    EXPECT_EQ(config.OptionFlags, 0x201u);
    EXPECT_EQ(d.m_LBandConfig.m_AccessCode, QStringLiteral("7F01AA"));
    EXPECT_EQ(d.m_LBandConfig.m_Text3, QStringLiteral("None"));
    struct Case
    {
        QByteArray line;
        QString id;
    };
    // Only the first row delivers an id. In the second the user id stands alone after the keyword,
    // and in the third it comes before it. Neither replaces the stored one.
    const Case cases[] = {
        {"augm_data_dec version=2 userid=\"LB1234\" state=on", QStringLiteral("LB1234")},
        {"augm_data_dec userid=\"LB99\"", QStringLiteral("kept")},
        {"userid=\"LB1\" augm_data_dec x", QStringLiteral("kept")},
    };
    for (const Case& c : cases) {
        Driver u;
        u.m_LBandConfig.m_ServiceSerial = QStringLiteral("kept");
        u.pending("lstInternalFile, Identification");
        u.feed(c.line);
        EXPECT_EQ(u.m_LBandConfig.m_ServiceSerial, c.id) << c.line.constData();
    }
}

// Characters with a meaning in the command syntax become four-character escapes, and a text that
// cannot be carried unchanged is refused as a whole. The size counts the terminator as well.
TEST(Pirella2Arguments, QuotedPasswords)
{
    struct Case
    {
        QString text;
        int size;
        int result;
        QByteArray out;
    };
    // "fits" needs four characters and a terminator, so five are enough. "ab," grows to "ab%%CM",
    // six characters, and no longer fits into six with its terminator. A single percent sign
    // passes, two in a row do not. Characters inside Latin-1 go out as one byte; the euro sign has
    // none there.
    const Case cases[] = {
        {QStringLiteral("plain"), 64, 1, "plain"},
        {QStringLiteral("a\"b'c$d&e,f"), 64, 1, "a%%DQb%%SQc%%DLd%%AMe%%CMf"},
        {QStringLiteral("100%"), 64, 1, "100%"},
        {QString(), 64, 1, ""},
        {QStringLiteral("caf\u00e9"), 64, 1, "caf\xe9"},
        {QStringLiteral("fits"), 5, 1, "fits"},
        // The escape would take these for its own.
        {QStringLiteral("a%%b"), 64, 0, ""},
        {QStringLiteral("tab\there"), 64, 0, ""},
        {QStringLiteral("line\r\n"), 64, 0, ""},
        {QStringLiteral("\u20ac"), 64, 0, ""},
        // Cut, it would be another password.
        {QStringLiteral("toolong"), 5, 0, ""},
        {QStringLiteral("ab,"), 6, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The filling contains no zero byte, so the string read back ends where the function put
        // its terminator.
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(G2Pirella2::QuoteArgument(c.text, buffer, c.size), c.result) << c.text.toStdString();
        EXPECT_EQ(QByteArray(buffer), c.out) << c.text.toStdString();
    }
    EXPECT_EQ(G2Pirella2::QuoteArgument(QStringLiteral("x"), nullptr, 8), 0);
}

// These texts are not escaped, so both checks refuse quotes, '$', '&', commas and control
// characters including 0x7f. The mountpoint check is the stricter of the two: it also refuses the
// semicolon and the blank.
TEST(Pirella2Arguments, TextsPutIntoCommandsAsTheyStand)
{
    struct Case
    {
        QByteArray text;
        bool command, mountpoint;
    };
    const Case cases[] = {
        {"internet.example", true, true},
        {"user_01", true, true},
        {"a\"b", false, false},
        {"it's", false, false},
        {"$GPGGA", false, false},
        {"a&b", false, false},
        {"a,b", false, false},
        {"a\rb", false, false},
        {"a\x7f", false, false},
        {"a;b", true, false},
        {"a b", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G2Pirella2::IsSafeCommandText(c.text), c.command) << c.text.constData();
        EXPECT_EQ(G2Pirella2::IsSafeMountpoint(c.text), c.mountpoint) << c.text.constData();
    }
}

} // namespace
