// The CHC driver against a scripted receiver: the frames of each slot byte
// for byte, for both board kinds and both radio families.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "CHCBench.h"
#include "ComNavBench.h"
#include "GsofTestSupport.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "gnss/drivers/binarylog/DcolPacket.h"
#include "support/TestSupport.h"

using chc::Bench;
using chc::Driver;
using chc::Frame;

namespace {

// Glues the data of the matching frames together in arrival order, so a payload that the driver
// cut into several frames can be compared with the original in one piece. No match gives an empty
// array.
QByteArray joinedData(const QList<Frame>& frames, const char* name)
{
    QByteArray out;
    for (const Frame& f : frames)
        if (f.name == name)
            out += f.data;
    return out;
}

// Keeps one entry per frame, unlike joinedData, so a test can check where the frame boundaries
// fall as well as the bytes.
QList<QByteArray> dataOf(const QList<Frame>& frames, const char* name)
{
    QList<QByteArray> out;
    for (const Frame& f : frames)
        if (f.name == name)
            out.append(f.data);
    return out;
}

// The callers may split a literal at an odd digit: the compiler joins the pieces before fromHex
// pairs the digits.
QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

} // namespace

TEST(CHCDriver, CommandFramesAreLaidOutByteForByte)
{
    // "$$", name, route, length, data, XOR from the name on, CR LF.
    EXPECT_EQ(G2CHC::CommandFrame("ST", 1, 8, hex("00")), hex("2424535418010" "01e0d0a"));
    // The route byte holds the source in its high digit and the destination in its low one, so 3
    // and 8 give 0x38. Check byte: 0x53 ^ 0x49 ^ 0x38 ^ 0x00 = 0x22.
    EXPECT_EQ(G2CHC::CommandFrame("SI", 3, 8, {}), hex("2424534938002" "20d0a"));
    EXPECT_EQ(G2CHC::CommandFrame("RG", 1, 8, hex("64")), hex("24245247180164" "680d0a"));
    // The module sub-frame: 0x40, code, its complement, length, 0, data, XOR.
    EXPECT_EQ(G2CHC::BuildModuleFrame(105, hex("00")), hex("4069960100" "00" "be"));
    // The length field is one byte, so 256 data bytes cannot be announced. The builder then
    // returns an empty array instead of a cut frame.
    EXPECT_TRUE(G2CHC::CommandFrame("RZ", 1, 8, QByteArray(256, 'x')).isEmpty());
    // An occupation record: header, length, type, week, seconds, position,
    // payload, 16-bit sum.
    const QByteArray r = G2CHC::BuildOccupationRecord(7, 1556, 302400.0, 47.0, 8.0, 500.0, hex("0a000000"));
    // 4 lead bytes, 41 counted bytes and 2 sum bytes make 47. The 41 are the type, 4 for the week,
    // 32 for seconds and position, and the 4 payload bytes.
    ASSERT_EQ(r.size(), 47);
    // The fourth byte, 0x29, is the count of 41, then comes type 7 and week 1556 (0x0614) with its
    // low byte first.
    EXPECT_EQ(r.left(9), hex("010bf4290714060000"));
    // The sum runs over the first 45 bytes, lead bytes included, and is stored low byte first in
    // the last two.
    unsigned sum = 0;
    for (int i = 0; i < 45; ++i)
        sum += static_cast<unsigned char>(r[i]);
    EXPECT_EQ(static_cast<unsigned char>(r[45]) | static_cast<unsigned char>(r[46]) << 8, int(sum & 0xFFFF));
}

TEST(CHCDriver, TheFactoryMakesItForItsModels)
{
    // Registration comes first, as the driver is then made by its class name alone.
    G2RegisterBinaryLogDrivers();
    for (std::uint32_t model : {0x80080001u, 0x80080002u, 0x80440002u}) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(model).className));
        // The cast gives null for a missing driver as well as for one of another class, and the
        // ASSERT stops the test before the pointer is used below.
        ASSERT_NE(dynamic_cast<G2CHC*>(d.get()), nullptr) << std::hex << model;
        EXPECT_EQ(d->m_SupportedSystems, 124);
        EXPECT_EQ(d->m_PositionRate.load(), 1);
        // Known not to be logging: nothing is asked.
        EXPECT_EQ(d->IsRawLogging(), 0);
    }
}

TEST(CHCDriver, SessionLearnsTheBoardAndRadioAndNarrowsTheLinks)
{
    struct Case
    {
        int board, radio, instrument;
        // The link mask expected after the session. The bench starts with 1, 2, 4, 8 and 1024 set:
        // the first row loses 2, the second loses 4, and the third keeps them all.
        std::uint32_t links;
    } cases[] = {
        {1, 1, 4, 1 | 4 | 8 | 1024},
        {2, 1, 16, 1 | 2 | 8 | 1024},
        {2, 2, 16, 1 | 2 | 4 | 8 | 1024},
    };
    for (const Case& c : cases) {
        // Declared ahead of the bench and the driver, so it is destroyed after both at the end of
        // the round.
        comnav::InstrumentType type(c.instrument);
        Bench b;
        b.receiver.board = c.board;
        b.receiver.radio = c.radio;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Opened step by step instead of through Bench::session(), which clears the recorded
        // frames. The three requests of the session are checked below.
        ASSERT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(d.m_boardKind.load(), c.board);
        EXPECT_EQ(d.m_radioKind.load(), c.radio);
        EXPECT_EQ(b.config.CurrentModel.LinkTypes, c.links);
        EXPECT_EQ(b.receiver.names(), QList<QByteArray>({"ST", "SI", "RG"}));
        EXPECT_EQ(d.Port().GetFrameMode(), Framing::DoubleDollar);
        // The instrument type decides before the board does: the first row expects 0x64, the two
        // rows with instrument 16 expect 0.
        EXPECT_EQ(d.GetLinkInfoFields(), c.instrument == 16 ? 0u : c.board == 1 ? 0x64u : 0x65u);
    }
}

TEST(CHCDriver, EachIdentificationRequestStartsItsPartsAfresh)
{
    Bench b;
    // The receiver then sends the two 55-byte parts but not the closing one of 18 bytes, so the
    // identification stays incomplete.
    b.receiver.identityParts = 2;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Two parts only: no answer, the board stays unknown.
    EXPECT_EQ(d.OpenSession(), 0);
    EXPECT_EQ(d.m_boardKind.load(), 0);
    EXPECT_EQ(d.GetLinkInfoFields(), 0u);
    // The next request's parts are not taken for the third of the last.
    b.receiver.change([](chc::Receiver& r) {
        r.identityParts = 3;
        r.board = 2;
    });
    // The same driver asks again. Had it kept its count of two parts, the new first part would
    // have arrived in the place of the third, so success here shows that the count was reset.
    EXPECT_EQ(d.OpenSession(), 1);
    EXPECT_EQ(d.m_boardKind.load(), 2);
    // The identification text is "i80 2241733"; the part before the blank ends up in this entry.
    EXPECT_EQ(d.m_Hardware.m_Info[1], u"i80");
}

TEST(CHCDriver, SourceOfTheRouteByteFollowsTheProfilesPort)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    d.StopOutput();
    b.config.WorkingProfile.Port.Port = -1;
    d.StopOutput();
    const QList<Frame> f = b.receiver.taken();
    ASSERT_EQ(f.size(), 2);
    // The profile's port is 47 for the first stop and -1 for the second. Only the source digit of
    // the route changes, from 1 to 3, while the destination stays 8.
    EXPECT_EQ(f[0].route, 0x18);
    EXPECT_EQ(f[1].route, 0x38);
}

// Nine GSOF output records: a 79-byte file in an 85-byte packet, sent as
// "RZ" frames of 55 and 30 bytes; the rate code by the position rate.
TEST(CHCDriver, GsofBoardOutputRequestsAreOnePacketInTwoFrames)
{
    // The code is not in proportion to the rate, so the pairs are spelled out: 1 gives 3, 2 gives
    // 11 and 4 gives 2.
    for (const auto& [rate, code] : {std::pair{1, 3}, std::pair{2, 11}, std::pair{4, 2}}) {
        Bench b;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.SetPositionRate(rate), 1);
        const QList<Frame> f = b.receiver.taken();
        ASSERT_EQ(b.receiver.names(), QList<QByteArray>({"RG", "RZ", "RZ", "RG"}));
        // The data byte of "RG" is the number of output frames requested. Zero silences the output
        // before the packet goes out, and 0x64 at the end asks for up to 100 frames again.
        EXPECT_EQ(f[0].data, hex("00"));
        EXPECT_EQ(f[1].data.size(), 55);
        EXPECT_EQ(f[2].data.size(), 30);
        EXPECT_EQ(f[3].data, hex("64"));
        // The packet is cut without regard to its content, so the two pieces must be joined before
        // it can be decoded.
        const QByteArray packet = f[1].data + f[2].data;
        const QList<QJsonObject> theirs = gsoft::readBack({packet});
        // An empty list means that the outside decoder did not run. The skip leaves the whole
        // test, so the remaining rates are not tried; the frame checks above have already been
        // made for this rate.
        if (theirs.isEmpty())
            GTEST_SKIP() << "python3 did not run";
        const QJsonArray records = theirs[0].value(u"records").toArray();
        ASSERT_EQ(records.size(), 9) << rate;
        QList<int> messages;
        for (const QJsonValue v : records) {
            messages.append(v.toObject().value(u"gsof").toInt());
            EXPECT_EQ(v.toObject().value(u"rate").toInt(), code) << rate;
        }
        // The comparison covers the order of the records too, not just which messages are
        // requested.
        EXPECT_EQ(messages, QList<int>({1, 6, 8, 9, 11, 12, 48, 35, 2}));
    }
}

TEST(CHCDriver, NovatelBoardIsConfiguredWithTextCommands)
{
    Bench b;
    // The board kind is learned from the identification, so it has to be set before the session
    // opens.
    b.receiver.board = 2;
    b.config.WorkingProfile.Tolerance[0].SVElevation = 12;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    // The mask of 12 from the profile shows up in the last three texts. The list is compared
    // whole, so an added, missing or reordered command fails here.
    EXPECT_EQ(b.receiver.boardTexts(),
              QList<QByteArray>({"posave off", "unlogall thisport", "unlogall com2", "nmeatalker auto",
                                 "log gpgga ontime 1", "log gpgsv ontime 10", "log rangecmpb ontime 5",
                                 "log psrdopb ontime 1", "log refstationb ontime 10", "log bestposb ontime 1.0",
                                 "ecutoff 12", "gloecutoff 12", "rtkelevmask user 12"}));
    // On this board the mask goes out as text only and the member stays 0; the GSOF board test
    // below expects the member to take the new value.
    EXPECT_EQ(d.m_ElevationMask, 0);
    // The receiver's default battery byte is 80, which the driver reports as full.
    EXPECT_EQ(d.m_Hardware.m_Battery[1], u"100%");
    EXPECT_EQ(d.m_Hardware.m_Info[0], u"2241733");
    const QList<QByteArray> names = b.receiver.names();
    EXPECT_EQ(names.first(), "SJ");
    // The configuration closes by reading battery and identification between two "RG" frames, so
    // that their replies do not mix with running output.
    EXPECT_EQ(names.mid(names.size() - 4), QList<QByteArray>({"RG", "SD", "SI", "RG"}));
}

TEST(CHCDriver, GsofBoardTakesAntennaAndMaskPackets)
{
    Bench b;
    b.config.WorkingProfile.Tolerance[0].SVElevation = 15;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // A null antenna is accepted and sent as a record of height 0.0, as the first packet below
    // shows.
    EXPECT_EQ(d.SetAntenna(nullptr), 1);
    EXPECT_EQ(d.SetElevationMask(), 1);
    EXPECT_EQ(d.m_ElevationMask, 15);
    const QList<QByteArray> rz = dataOf(b.receiver.taken(), "RZ");
    ASSERT_EQ(rz.size(), 3);
    EXPECT_EQ(rz[0], dcol::BuildDcolPacket(0x64, dcol::AntennaRecord(0.0), true));
    // The record starts at byte 11 with its type and the count of bytes after it: type 1, 8 bytes,
    // the first of them the mask, 0x0f for 15 degrees.
    EXPECT_EQ(rz[1].mid(11, 10), hex("01080f016300000100" "00"));
    EXPECT_EQ(rz[2].mid(11, 3), hex("0a0100"));
    const QList<QJsonObject> theirs = gsoft::readBack(rz);
    // The byte checks above stand on their own; the decoder's opinion is added only where it could
    // run.
    if (!theirs.isEmpty()) {
        ASSERT_EQ(theirs.size(), 3);
        for (const QJsonObject& o : theirs)
            EXPECT_FALSE(o.contains(u"dropped"));
    }
}

TEST(CHCDriver, CorrectionDataGoOutInFramesOf55Bytes)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // 56 bytes is one more than a frame takes, the smallest size that forces a second frame. XOR
    // with the index makes the bytes all different, so a lost or swapped byte shows.
    QByteArray corrections(56, '\0');
    for (int i = 0; i < 56; ++i)
        corrections[i] = char(0xD3 ^ i);
    EXPECT_EQ(d.SendCorrectionData(corrections.constData(), 56), 1);
    // The receiver does not answer "VD", so the driver has no reply to wait for and may return
    // before the receiver thread has recorded both frames.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.receiver.taken().size() == 2; }));
    const QList<Frame> f = b.receiver.taken();
    EXPECT_EQ(f[0].data.size(), 55);
    EXPECT_EQ(f[1].data.size(), 1);
    EXPECT_EQ(f[0].route, 0x18);
    EXPECT_EQ(joinedData(f, "VD"), corrections);
}

TEST(CHCDriver, BaseAndRoverOutputsByBoardAndFormat)
{
    {
        // NovAtel board, RTCM 2 with both message sets: 1 before 18/19.
        Bench b;
        b.receiver.board = 2;
        b.config.WorkingProfile.Correction.Message = 1;
        b.config.WorkingProfile.Correction.MsgRTCM = 4;
        b.config.WorkingProfile.Antenna.Height = 0;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.StartBaseOutput(47.5, 8.25, 400.0, 27), 1);
        const QList<QByteArray> t = b.receiver.boardTexts();
        // Guards the index and the mid() below against a short list. With the six texts compared
        // from index 9 on, the total is exactly 15.
        ASSERT_GE(t.size(), 13);
        EXPECT_EQ(t[0], "fix position 47.5000000000 8.2500000000 400.0000");
        // Station 27 from the call becomes the RTCM identifier, and type 1 is logged before types
        // 18 and 19.
        EXPECT_EQ(t.mid(9), QList<QByteArray>({"interfacemode com2 novatel rtcm off", "dgpstxid rtcm \"27\"",
                                                "log com2 rtcm3b ontime 15.0", "log com2 rtcm22b ontime 15.0",
                                                "log com2 rtcm1b ontime 1.0", "log com2 rtcm1819b ontime 1.0"}));
        b.receiver.clear();
        // With -1 the driver only releases the fixed position. With 2, further down, it also sends
        // an "RM" frame.
        EXPECT_EQ(d.SetRoverCorrectionInput(-1), 1);
        EXPECT_EQ(b.receiver.names(), QList<QByteArray>({"RZ"}));
        EXPECT_EQ(b.receiver.boardTexts(), QList<QByteArray>({"fix none"}));
        b.receiver.clear();
        EXPECT_EQ(d.SetRoverCorrectionInput(2), 1);
        EXPECT_EQ(dataOf(b.receiver.taken(), "RM"), QList<QByteArray>({"j"}));
    }
    {
        // GSOF board, CMR: both outputs off, the station, then CMR on.
        Bench b;
        b.config.WorkingProfile.Correction.Message = 4;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.StartBaseOutput(45.0, 9.0, 300.0, 5), 1);
        // The driver class records its pauses instead of sleeping, so the one second wait can be
        // checked without being spent.
        EXPECT_EQ(d.pauses, QList<int>({1000}));
        const QList<QByteArray> rz = dataOf(b.receiver.taken(), "RZ");
        ASSERT_EQ(rz.size(), 4);
        // The first and last packets address the same output (bytes 02 01): zeros follow when it
        // is switched off, 03 and 02 appear when CMR is switched on.
        EXPECT_EQ(rz[0].mid(11, 10), hex("07080201000000000000"));
        EXPECT_EQ(rz[1].mid(11, 10), hex("07080301000021000000"));
        EXPECT_EQ(rz[3].mid(11, 10), hex("07080201030002000000"));
        const QList<QJsonObject> theirs = gsoft::readBack({rz[2]});
        if (!theirs.isEmpty()) {
            const QJsonObject st = theirs[0].value(u"records").toArray()[0].toObject();
            // The call takes degrees but the packet carries radians: 45 degrees become about
            // 0.7854. Station 5 travels twice, as a name and as a number.
            EXPECT_DOUBLE_EQ(st.value(u"lat").toDouble(), 45.0 * 0.017453292519943295);
            EXPECT_EQ(st.value(u"name").toString(), u"5");
            EXPECT_EQ(st.value(u"id").toInt(), 5);
        }
    }
}

TEST(CHCDriver, RadioSettingsAreReadAndWrittenByRadioFamily)
{
    struct Case
    {
        int radio, action;
        // The module codes in the order sent. Action 3 reads the settings and action 4 writes
        // them; with radio family 0 the read ends after code 105 and fails.
        QList<int> codes;
        int result;
    } cases[] = {
        {1, 3, {105, 110}, 1},
        {2, 3, {105, 110, 118, 137, 131, 133, 135}, 1},
        {0, 3, {105}, 0},
        {1, 4, {105, 96, 109}, 1},
        {2, 4, {105, 96, 117, 136, 130, 134}, 1},
    };
    for (const Case& c : cases) {
        Bench b;
        b.receiver.radio = c.radio;
        b.config.WorkingProfile.Correction.Mode = 4;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // In hertz. Divided by the 12500 Hz step this gives the channel 36810 that the write case
        // expects under code 109.
        d.m_RadioConfig.m_CurrentFrequency = 460125000.0;
        EXPECT_EQ(d.StartDataLink(c.action, 0, 0, 0, 0, 0), c.result) << c.radio << "/" << c.action;
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
        QList<int> codes;
        QList<QByteArray> data;
        for (const auto& [code, bytes] : b.receiver.moduleCommands()) {
            codes.append(code);
            data.append(bytes);
        }
        EXPECT_EQ(codes, c.codes) << c.radio << "/" << c.action;
        if (c.radio == 1 && c.action == 4) {
            // 460.125 MHz is channel 36810: low 0xCA, high 0x8F.
            EXPECT_EQ(data[2], hex("ca8f"));
        }
        if (c.radio == 2 && c.action == 3) {
            // These are the first values that the scripted module returns for codes 118 and 131.
            EXPECT_EQ(d.m_RadioConfig.GetSelectedPower(), 3);
            EXPECT_EQ(d.m_code131, 7);
        }
        // Output is stopped and the controller prepared before the first module command; the final
        // "RG" comes in all rows, the failing one included.
        const QList<QByteArray> names = b.receiver.names();
        EXPECT_EQ(names.mid(0, 4), QList<QByteArray>({"RG", "SJ", "SG", "VR"}));
        EXPECT_EQ(names.last(), "RG");
    }
}

TEST(CHCDriver, GsmLinkWaitsForTheCasterStateAndKeepsPasswordsOutOfTheTrace)
{
    qvtest::TempFolder dir;
    // The trace setting is static and would carry over into later tests, so it is put back to 0
    // once the driver is gone.
    CGPSSerial::SetTraceSetting(1);
    Bench b;
    b.receiver.gsmState = 4;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    p.Mobile.Mode = 8;
    std::strcpy(p.Mobile.GSM.APN, "apn.example");
    std::strcpy(p.Mobile.GSM.Username, "gsmuser");
    std::strcpy(p.Mobile.GSM.Password, "gsm-s3cret");
    std::strcpy(p.NTRIP.IPAddress, "192.0.2.17");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "caster");
    std::strcpy(p.NTRIP.Password, "cst-s3cret");
    QList<QPair<int, QByteArray>> commands;
    {
        Driver d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        // The trace's own notice pauses too; the module gets its 5 s once.
        EXPECT_EQ(d.pauses.count(5000), 1);
        // Copied to the outer list so that the checks can run after the driver's block has ended.
        // The port is closed before the trace is read.
        commands = b.receiver.moduleCommands();
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    QList<int> codes;
    for (const auto& c : commands)
        codes.append(c.first);
    // The last code, 99, asks for the state. The receiver answers with 4 at once, so a single
    // query is enough.
    EXPECT_EQ(codes, QList<int>({96, 86, 87, 82, 93, 105, 107, 116, 43, 99}));
    EXPECT_EQ(commands[1].second, "apn.example");
    // The two texts are separated by a zero byte, hence the explicit size: 7 + 1 + 10 = 18.
    EXPECT_EQ(commands[2].second, QByteArray("gsmuser\0gsm-s3cret", 18));
    // Four address bytes, then port 2101 as 0x0835 with the high byte first, unlike the channel
    // numbers, then a closing 01.
    EXPECT_EQ(commands[3].second, hex("c000021108350" "1"));
    // Four fields, each ended by a zero byte: 6 + 2 + 7 + 11 = 26.
    EXPECT_EQ(commands[6].second, QByteArray("RTCM3\0m\0caster\0cst-s3cret\0", 26));
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // An empty trace would pass the searches below without proving anything.
    ASSERT_FALSE(trace.isEmpty());
    for (const QByteArray& s : {QByteArray("gsm-s3cret"), QByteArray("cst-s3cret")}) {
        EXPECT_FALSE(trace.contains(s)) << s.constData();
        EXPECT_FALSE(trace.contains(s.toHex())) << s.constData();
        EXPECT_FALSE(trace.contains(s.toHex().toUpper())) << s.constData();
    }
}

TEST(CHCDriver, AFailedLinkSetUpLeavesTheAlertFlagClear)
{
    Bench b;
    // Code 105 opens the module exchange, so its silence makes the set-up fail at an early step.
    b.receiver.silentModule = {105};
    b.config.WorkingProfile.Correction.Mode = 2;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // The output is restarted all the same.
    EXPECT_EQ(b.receiver.names().last(), "RG");
    // 0x64 tells a restart from a stop, which uses the same frame name with 00.
    EXPECT_EQ(b.receiver.taken().last().data, hex("64"));
    b.receiver.change([](chc::Receiver& r) { r.silentModule.clear(); });
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
}

TEST(CHCDriver, OccupationMarksCarryThePublishedPosition)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    G2DateTime t;
    G2BaseHelpers::GpsTimeToDate(t, 1556, 302400);
    d.m_Working.m_Position.SetTime(t, 2);
    d.m_Working.m_Position.m_Geod.m_Lat = 47.0;
    d.m_Working.m_Position.m_AntennaHeight = 1.5;
    // The marks use the published record, so a change of the working position has to be published
    // before it can reach them.
    d.PublishPosition(1, 0);
    EXPECT_EQ(d.MarkOccupation(0, "PT7", nullptr), 1);
    G2BaseHelpers::GpsTimeToDate(t, 1556, 302465);
    d.m_Working.m_Position.SetTime(t, 2);
    d.PublishPosition(1, 0);
    EXPECT_EQ(d.MarkOccupation(1, "PT7", nullptr), 1);
    const QList<QByteArray> fy = dataOf(b.receiver.taken(), "FY");
    ASSERT_EQ(fy.size(), 4);
    EXPECT_EQ(fy[0].size(), 47);
    EXPECT_EQ(fy[0].mid(4, 1), hex("06"));
    // The point name is preceded by its length, 3.
    EXPECT_EQ(fy[0].mid(41, 4), QByteArray("\x03PT7", 4));
    EXPECT_EQ(fy[1].mid(4, 1), hex("0c"));
    // After the byte 02 comes the antenna height 1.5 as a little-endian float, 0x3FC00000.
    EXPECT_EQ(fy[1].mid(41, 5), hex("020000c03f"));
    EXPECT_EQ(fy[2], hex("0000008910"));
    EXPECT_EQ(fy[3].mid(4, 1), hex("07"));
    // 65 seconds from the begin mark.
    EXPECT_EQ(fy[3].mid(41, 4), hex("41000000"));
    EXPECT_EQ(fy[3].mid(5, 4), hex("14060000"));
}
