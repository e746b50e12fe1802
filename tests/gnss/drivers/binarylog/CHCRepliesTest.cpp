// The CHC reply parser: verdicts by frame name, the identification and
// status replies, the module replies, and the board output joined from
// "RG"/"RH" frames into positions, dilutions, satellites and references.
#include <gtest/gtest.h>

#include <cmath>

#include "CHCBench.h"
#include "ComNavBench.h"
#include "GsofTestSupport.h"
#include "NovatelTestSupport.h"
#include "gnss/core/G2BaseHelpers.h"

namespace {

using chc::reply;
using H = G2BaseHelpers;

// Runs the driver's reply parser without a port. sent() notes a command as awaiting its reply and
// feed() hands over a frame and returns the verdict: 0 accepted, 1 refused or not there yet, 2
// more parts to come, -1 not a reply to that command.
struct Parser : oem::ParserOf<chc::Driver>
{
    using oem::ParserOf<chc::Driver>::ParserOf;
    using G2CHC::m_outputFill;
    using G2CHC::m_identityParts;
    // A command frame of that name as if just sent.
    void sent(const char* name, const QByteArray& data = {})
    {
        pend(G2CHC::CommandFrame(QByteArrayView(name, 2), 1, 8, data));
    }
    // Module commands use destination 11 where the controller's use 8, and the code sits inside
    // the sub-frame.
    void sentModule(int code) { pend(G2CHC::CommandFrame("VS", 1, 11, G2CHC::BuildModuleFrame(code, {}))); }
    // Output bytes cut into "RG" frames of at most size data bytes.
    void stream(const QByteArray& bytes, int size = 55)
    {
        // The last frame takes what is left and may be shorter; empty input feeds nothing.
        for (qsizetype at = 0; at < bytes.size(); at += size)
            feed(reply("RG", bytes.mid(at, size)));
    }
    void stream(const QList<QByteArray>& messages, int size = 55)
    {
        // Cuts message by message, so no frame holds bytes of two messages. Join them into one
        // array first to test a boundary inside a frame.
        for (const QByteArray& m : messages)
            stream(m, size);
    }
};

// Every publication of the working record, in order.
struct Published
{
    // Copied before the constructor body replaces the hook, and put back by the destructor. The
    // hook captures this object, so tests declare it before the parser, which is then destroyed
    // first.
    G2DriverServices saved = driverServices();
    QList<G2Data> seen;
    QList<int> modes;
    Published()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int) {
            seen.append(d);
            modes.append(mode);
        };
    }
    ~Published() { driverServices() = saved; }
};

QByteArray nmea(const char* body)
{
    // Trimming removes any line end that is already there, so the sentence closes with exactly one
    // CR LF.
    QByteArray s(body);
    H::AppendNmeaChecksum(s);
    return s.trimmed() + "\r\n";
}

QByteArray psrDop(float pdop, float hdop, std::initializer_list<int> prns)
{
    // The fixed part is 28 bytes, with the satellite count in its last four. The numbers follow at
    // 4 bytes each, written at the current end so that the array grows.
    QByteArray b(28, '\0');
    comnav::putFloat(b, 4, pdop);
    comnav::putFloat(b, 8, hdop);
    H::WriteUInt32(b, 24, std::uint32_t(prns.size()), ByteOrder::Little);
    for (int p : prns)
        H::WriteUInt32(b, b.size(), std::uint32_t(p), ByteOrder::Little);
    return comnav::log(174, b);
}

QByteArray refStation(int type, const char* id)
{
    // Zero-filled, so a short id is padded. It starts at byte 36 of 44, which leaves room for 8
    // characters.
    QByteArray b(44, '\0');
    H::WriteDouble(b, 4, 4027893.0, ByteOrder::Little);
    H::WriteDouble(b, 12, 307045.0, ByteOrder::Little);
    H::WriteDouble(b, 20, 4919474.0, ByteOrder::Little);
    H::WriteUInt32(b, 32, std::uint32_t(type), ByteOrder::Little);
    std::memcpy(b.data() + 36, id, std::strlen(id));
    return comnav::log(175, b);
}

} // namespace

TEST(CHCReplies, VerdictsGoOnlyToTheCommandOfTheSameName)
{
    struct Case
    {
        const char* sent;
        QByteArray frame;
        int verdict; // -1: not a reply
    } cases[] = {
        {"RG", reply("RG"), 0},
        {"SJ", reply("RG"), -1},
        {"RZ", reply("RZ"), 0},
        {"FY", reply("FY"), 0},
        {"SG", reply("SG"), 0},
        {"RZ", reply("SG"), -1},
        {"VR", reply("VR"), 0},
        {"ST", reply("ST"), 0},
        {"SJ", reply("ST"), -1},
        {"SD", reply("SD", QByteArray(5, '\x50')), 0},
        {"SD", reply("SD", QByteArray(3, '\x50')), 1},
        {"SI", reply("SD", QByteArray(5, '\x50')), -1},
        {"RZ", QByteArray("\r\n<OK\r\n[COM1]", 13), 0},
        {"RZ", QByteArray("\r\n<OK\r\n", 7), -1},
        {"RZ", QByteArray("$$RZ\x81", 5), -1},
        // A length byte beyond the frame: nothing read from it.
        {"RZ", QByteArray("$$RZ\x81\x30", 6) + "ab", -1},
        {"VS", reply("VI", G2CHC::BuildModuleFrame(200, QByteArray(3, '\0'))), -1},
        {"RZ", reply("VI", G2CHC::BuildModuleFrame(105, {})), -1},
        {"VS", reply("VI", G2CHC::BuildModuleFrame(105, {})), 0},
    };
    for (const Case& c : cases) {
        // A new parser for each row, so that neither the pending command nor buffered bytes reach
        // the next one.
        Parser d;
        d.sent(c.sent);
        EXPECT_EQ(d.feed(c.frame), c.verdict) << c.sent << " / " << c.frame.toHex().toStdString();
    }
}

TEST(CHCReplies, BatteryLevelOfTheStatusReply)
{
    // The level is the second data byte. The text does not follow it in proportion: 60 gives 10%,
    // 73 gives 50%, 80 gives 100%, and 200 stays at 100%. The last also needs the byte read as
    // unsigned.
    const struct
    {
        int byte;
        const char* text;
    } cases[] = {{80, "100%"}, {60, "10%"}, {73, "50%"}, {200, "100%"}};
    for (const auto& c : cases) {
        Parser d;
        d.sent("SD");
        EXPECT_EQ(d.feed(reply("SD", QByteArray(1, 'x') + char(c.byte) + QByteArray(3, '\0'))), 0);
        EXPECT_EQ(d.m_Hardware.m_Battery[1], QLatin1String(c.text)) << c.byte;
    }
}

TEST(CHCReplies, IdentificationComesInThreePartsOfFixedSizes)
{
    struct Case
    {
        // What goes into the identification; the two kinds and the model text after them are what
        // the parser must make of it.
        int board, radio, model;
        int boardKind, radioKind;
        const char* radioModel;
    } cases[] = {
        {1, 1, 3, 1, 1, "CHC-FX589 (410-430MHz)"},
        {2, 2, 0, 2, 2, "SATEL"},
        {1, 1, 9, 1, 1, "Motorola Radio"},
        {0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Parser d;
        d.sent("SI");
        const QByteArray id = chc::identity(c.board, c.radio, c.model);
        // Verdict 2 keeps the command pending until the 18-byte part completes the 128 bytes.
        EXPECT_EQ(d.feed(reply("SI", id.mid(0, 55))), 2);
        EXPECT_EQ(d.feed(reply("SI", id.mid(55, 55))), 2);
        EXPECT_EQ(d.feed(reply("SI", id.mid(110, 18))), 0);
        EXPECT_EQ(d.m_boardKind.load(), c.boardKind);
        EXPECT_EQ(d.m_radioKind.load(), c.radioKind);
        EXPECT_EQ(d.m_RadioConfig.m_Ints2[0], c.radioKind);
        // The name depends on the radio family first: family 2 gives SATEL, family 1 looks up the
        // model byte, and the model 9 falls back to the general name.
        EXPECT_EQ(d.m_RadioConfig.GetInfoValue1(), QLatin1String(c.radioModel));
        EXPECT_EQ(d.m_Hardware.m_Info[0], u"2241733");
        EXPECT_EQ(d.m_Hardware.m_Info[1], u"i80");
        // The version starts at byte 52 and the first part ends after byte 54, so "2.1" and ".3"
        // arrive in different frames. It can only be read from the joined parts.
        EXPECT_EQ(d.m_Hardware.m_Info[2], u"2.1.3");
    }
    // Parts of other sizes are ignored: two parts and a wrong third leave
    // the kinds unknown and give no verdict.
    Parser d;
    d.sent("SI");
    const QByteArray id = chc::identity(1, 1);
    d.feed(reply("SI", id.mid(0, 55)));
    // A 40-byte part is not counted, so the 55-byte part after it still becomes the second. The
    // 17-byte one is passed over in the same way and the count stays at 2.
    EXPECT_EQ(d.feed(reply("SI", id.mid(55, 40))), 2);
    d.feed(reply("SI", id.mid(55, 55)));
    EXPECT_EQ(d.feed(reply("SI", id.mid(110, 17))), 2);
    EXPECT_EQ(d.m_boardKind.load(), 0);
    EXPECT_EQ(d.m_identityParts, 2);
}

TEST(CHCReplies, ModuleRepliesFillTheRadioLists)
{
    Parser d;
    // Set by hand in place of an identification, as the protocol list belongs to the radio family.
    d.m_radioKind = 2;
    d.sentModule(110);
    EXPECT_EQ(d.feed(chc::moduleReply(110, QByteArray("\x08\x1A\x90\x00\x00", 5))), 0);
    // A reference, so the checks below see what later replies change.
    const G2DataRadioConfig& r = d.m_RadioConfig;
    EXPECT_EQ(r.GetProtocolCount(), 4);
    EXPECT_EQ(r.GetSelectedProtocolName(), u"Satel 3AS");
    // The channel comes low byte first: 0x901A is 36890, and 36890 steps of 12500 Hz are 461125000
    // Hz.
    EXPECT_DOUBLE_EQ(r.m_CurrentFrequency, (0x90 * 256 + 0x1A) * 12500.0);
    EXPECT_EQ(r.m_CurrentFrequencyPresent, 1);

    d.sentModule(118);
    EXPECT_EQ(d.feed(chc::moduleReply(118, QByteArray("\x04\x00\x00", 3))), 0);
    EXPECT_EQ(r.GetSelectedPower(), 4);
    d.sentModule(137);
    EXPECT_EQ(d.feed(chc::moduleReply(137, QByteArray("\x02\x00\x00", 3))), 0);
    EXPECT_EQ(r.GetSelectedBandwidth(), 2);
    d.sentModule(131);
    EXPECT_EQ(d.feed(chc::moduleReply(131, QByteArray("\x09\x00\x00", 3))), 0);
    EXPECT_EQ(d.m_code131, 9);

    QByteArray table;
    // Sixteen channel numbers from 36800 to 36815, two bytes each with the low byte first, so the
    // table takes 32 bytes.
    for (int i = 0; i < 16; ++i)
        table += char((36800 + i) & 0xFF), table += char((36800 + i) >> 8);
    d.sentModule(133);
    EXPECT_EQ(d.feed(chc::moduleReply(133, table + QByteArray(2, '\0'))), 0);
    ASSERT_EQ(r.GetChannelCount(), 16);
    // Names count from 1 while the index counts from 0. The last channel is 36815 x 12500 Hz =
    // 460.1875 MHz.
    EXPECT_EQ(r.GetChannel(15)->m_Name, u"16 - 460.1875 MHz");
    // No new command is noted here: the pending "VS" for code 133 also accepts a reply with code
    // 135.
    EXPECT_EQ(d.feed(chc::moduleReply(135, QByteArray("\x03\x00\x00", 3))), 0);
    EXPECT_EQ(r.GetSelectedChannel(), 3);

    // Wrong sizes and unknown codes give no verdict.
    EXPECT_EQ(d.feed(chc::moduleReply(118, QByteArray("\x04", 1))), -1);
    EXPECT_EQ(d.feed(chc::moduleReply(133, QByteArray(20, '\x01'))), -1);
    EXPECT_EQ(d.feed(chc::moduleReply(250, QByteArray("\x04\x00\x00", 3))), -1);
    // The power set earlier is still there, so the rejected reply for code 118 changed nothing.
    EXPECT_EQ(r.GetSelectedPower(), 4);
}

TEST(CHCReplies, GsmStateIsAcceptedOnlyWhenItIsTheAwaitedOne)
{
    G2DriverServices saved = driverServices();
    QStringList texts;
    // The hook holds a reference to the local list, so the services are restored before the test
    // ends.
    driverServices().setWaitText = [&texts](const QString& t) { texts << t; };
    Parser d;
    // Only this state gives verdict 0. The other known states give 1, which lets the caller ask
    // again.
    d.m_awaitedGsmState = 4;
    d.sentModule(99);
    EXPECT_EQ(d.feed(chc::moduleReply(99, QByteArray("\x07\x00\x00\x00\x00", 5))), 1);
    EXPECT_EQ(d.feed(chc::moduleReply(99, QByteArray("\x01\x00\x00\x00\x00", 5))), 1);
    EXPECT_EQ(d.feed(chc::moduleReply(99, QByteArray("\x04\x00\x00\x00\x00", 5))), 0);
    driverServices() = saved;
    // Three replies but two texts: not every state has a text to show.
    EXPECT_EQ(texts, QStringList({"Waiting for signal", "Connected to NTRIP caster"}));
}

TEST(CHCReplies, NovatelLogsAreJoinedOverFrameBoundariesAndDecoded)
{
    Published pub;
    Parser d;
    comnav::BestPosFields f;
    f.lat = 47.25;
    f.lon = 8.5;
    f.height = 512.0;
    const QByteArray bestpos = comnav::bestPos(f);
    // A data-collector acknowledgement byte before it is dropped.
    d.stream(QByteArray(1, '\x06') + bestpos, 17);
    // The log arrives in 17-byte pieces and is published once, when it is complete.
    ASSERT_EQ(pub.seen.size(), 1);
    EXPECT_EQ(pub.modes[0], 1);
    EXPECT_DOUBLE_EQ(pub.seen[0].m_Position.m_Geod.m_Lat, 47.25);
    EXPECT_EQ(pub.seen[0].m_Position.m_SolutionType, G2SolRtkFixed);
    EXPECT_EQ(d.m_outputFill, 0);

    d.stream(psrDop(10000.0f, 9000.0f, {5, 38, 61, 62}));
    // Dilutions as large as 10000 and 9000 are stored as 0, not as real values.
    EXPECT_EQ(d.m_Working.m_Satellites.m_Pdop, 0.0);
    EXPECT_EQ(d.m_Working.m_Satellites.m_Hdop, 0.0);
    EXPECT_EQ(d.m_Working.m_Satellites.m_Vdop, 0.0);
    ASSERT_EQ(d.m_usedCount, 4);
    // 38 and 61 are both raised by 27, to 65 and 88, while 5 and 62 stay as they are.
    EXPECT_EQ(QList<int>(d.m_used, d.m_used + 4), QList<int>({5, 65, 88, 62}));
    d.stream(psrDop(2.5f, 1.5f, {}));
    // The log has no vertical value, so it is derived: sqrt(2.5 * 2.5 - 1.5 * 1.5) = 2.0.
    EXPECT_DOUBLE_EQ(d.m_Working.m_Satellites.m_Vdop, 2.0);

    // A value other than -1, so that the reset by a station of type 0 can be seen.
    d.m_Working.m_Correction.m_Age = 3;
    d.stream(refStation(0, "0005"));
    EXPECT_EQ(d.m_Working.m_Correction.m_Age, -1);
    d.stream(refStation(4, "0005"));
    EXPECT_EQ(d.m_Working.m_Correction.m_StationId, u"0005");
    EXPECT_EQ(d.m_Working.m_Correction.m_Format, u"RTCM3");

    QByteArray xyz(44, '\0');
    H::WriteDouble(xyz, 8, 10.0, ByteOrder::Little);
    H::WriteDouble(xyz, 16, -20.0, ByteOrder::Little);
    H::WriteDouble(xyz, 24, 30.0, ByteOrder::Little);
    comnav::putFloat(xyz, 32, 0.5f);
    comnav::putFloat(xyz, 36, 0.25f);
    comnav::putFloat(xyz, 40, 2.0f);
    // A stray value off the diagonal, to show that the whole matrix is rewritten and not just its
    // diagonal.
    d.m_Working.m_Position.m_BaselineMatrix[1] = 7;
    d.stream(comnav::log(686, xyz), 200);
    const G2DataPosition& p = d.m_Working.m_Position;
    EXPECT_EQ(QList<double>(p.m_Baseline, p.m_Baseline + 3), QList<double>({10.0, -20.0, 30.0}));
    // The log carries standard deviations and the matrix holds their squares: 0.5, 0.25 and 2.0
    // become 0.25, 0.0625 and 4.0.
    EXPECT_EQ(QList<double>(p.m_BaselineMatrix, p.m_BaselineMatrix + 9),
              QList<double>({0.25, 0, 0, 0, 0.0625, 0, 0, 0, 4.0}));
    // Only the position log published; the dilution, station and baseline logs changed the working
    // record without calling the hook.
    EXPECT_EQ(pub.seen.size(), 1);
}

TEST(CHCReplies, StreamBytesThatStartNoMessageOrOverflowAreDropped)
{
    Published pub;
    Parser d;
    comnav::BestPosFields f;
    f.lat = 1.5;
    const QByteArray good = comnav::bestPos(f);
    QByteArray damaged = good;
    // One changed byte is enough to break the log's checksum, and the parser has to find the next
    // start by itself.
    damaged[40] = char(damaged[40] ^ 0x55);
    // Unknown bytes, a damaged log and an unending sentence, then a good log.
    d.stream(QByteArray("\x07\x09zz", 4) + damaged + good);
    ASSERT_EQ(pub.seen.size(), 1);
    EXPECT_DOUBLE_EQ(pub.seen[0].m_Position.m_Geod.m_Lat, 1.5);
    // More than 2100 bytes without a line end. The buffer must stay within its size, and the good
    // log after the line end must still be decoded.
    d.stream(QByteArray("$GPGGA,") + QByteArray(2100, '1'), 250);
    EXPECT_LE(d.m_outputFill, G2CHC::kOutputSize);
    d.stream("\r\n");
    d.stream(good);
    EXPECT_EQ(pub.seen.size(), 2);

    // The second stream: a message of 8 x (first byte) + 10 bytes, joined
    // but not decoded; a new stream kind starts an empty buffer.
    d.m_batchCount = 5;
    // The first byte is 2, so the message is 8 x 2 + 10 = 26 bytes long: 11 now and 15 with the
    // next frame.
    d.feed(reply("RH", QByteArray(1, '\x02') + QByteArray(10, 'h')));
    EXPECT_EQ(d.m_outputFill, 11);
    d.feed(reply("RH", QByteArray(15, 'h')));
    EXPECT_EQ(d.m_outputFill, 0);
    // Two frames came in but the count fell by one, from 5 to 4.
    EXPECT_EQ(d.m_batchCount.load(), 4);
    d.feed(reply("RH", QByteArray(1, '\x02') + QByteArray(10, 'h')));
    d.stream(good.left(30));
    // 30 and not 41: the 11 bytes left over from "RH" were discarded when "RG" data arrived.
    EXPECT_EQ(d.m_outputFill, 30);
}

TEST(CHCReplies, GsofReportsInTheStreamPublishTheirPosition)
{
    using namespace gsoft;
    Published pub;
    Parser d;
    d.m_boardKind = 1;
    const QByteArray records = positionTime(302400000, 1556, 9, 1, 3) + position(0.8, 0.1, 400.0) +
                               record(9, f32(2.0f) + f32(1.0f) + f32(1.7f) + f32(1.0f));
    QByteArray bytes;
    for (const QByteArray& p : pages(1, records, 20))
        bytes += p;
    // 23-byte frames do not line up with the report's pages, so both levels of joining are used.
    d.stream(bytes, 23);
    ASSERT_EQ(pub.seen.size(), 1);
    // The record holds radians and the position degrees, hence the factor.
    EXPECT_NEAR(pub.seen[0].m_Position.m_Geod.m_Lat, 0.8 * 57.29577951308232, 1e-12);
    EXPECT_EQ(pub.seen[0].m_Position.m_SolutionType, G2SolRtkFloat);
    // The DOP record came after the position: in the working record only.
    EXPECT_DOUBLE_EQ(d.m_Working.m_Satellites.m_Pdop, 2.0);

    // The GGA gives the correction age on this board, published without a
    // new position.
    d.stream(nmea("$GPGGA,120000.00,4715.0000,N,00830.0000,E,4,12,0.9,400.0,M,48.0,M,2.0,0001"));
    // The GGA updates the published correction age without calling the position hook, so the count
    // stays at 1.
    EXPECT_EQ(pub.seen.size(), 1);
    EXPECT_DOUBLE_EQ(d.published().m_Correction.m_Age, 2.0);
    d.m_boardKind = 2;
    d.stream(nmea("$GPGGA,120000.00,4715.0000,N,00830.0000,E,4,12,0.9,400.0,M,48.0,M,5.0,0001"));
    // The same sentence with age 5.0 is passed over on board kind 2, where the age of 2.0 remains.
    EXPECT_DOUBLE_EQ(d.published().m_Correction.m_Age, 2.0);
}

TEST(CHCReplies, GsaPairsKeepOneEpochsUsedListOnly)
{
    Parser d;
    // Lists the satellites marked as used, in list order, as pairs of system and number.
    const auto usedOf = [](const G2DataSatelliteList& s) {
        QList<QPair<int, int>> used;
        for (int i = 0; i < s.GetCount(G2SysAll); ++i)
            if (s.GetAt(i)->m_Used)
                used.append({s.GetAt(i)->m_System, s.GetAt(i)->m_Prn});
        return used;
    };
    const QList<QByteArray> epoch = {
        nmea("$GNGSA,A,3,02,05,07,,,,,,,,,,1.8,0.9,1.5"),
        nmea("$GNGSA,A,3,66,67,,,,,,,,,,,1.8,0.9,1.5"),
        nmea("$GPGSV,1,1,03,02,40,100,45,05,30,200,40,07,20,300,35"),
        nmea("$GLGSV,1,1,02,66,50,050,42,67,10,150,30"),
    };
    // Repeated epochs show that the used list starts anew: three GPS and two GLONASS satellites
    // make 5 every time instead of adding up.
    for (int i = 0; i < 5; ++i) {
        d.stream(epoch.mid(0, 3));
        // Not finished before the GLONASS sentences.
        EXPECT_EQ(d.published().m_Satellites.GetCount(G2SysGlonass), i == 0 ? 0 : 2);
        d.stream(epoch[3]);
        EXPECT_EQ(d.m_usedCount, 5) << "epoch " << i;
    }
    const G2DataSatelliteList s = d.published().m_Satellites;
    ASSERT_EQ(s.GetCount(G2SysAll), 5);
    // GLONASS is numbered by its slot once the systems are assigned.
    const QList<QPair<int, int>> used = {
        {G2SysGps, 2}, {G2SysGps, 5}, {G2SysGps, 7}, {G2SysGlonass, 2}, {G2SysGlonass, 3}};
    // The sentences number GLONASS from 65, so 66 and 67 become slots 2 and 3.
    EXPECT_EQ(usedOf(s), used);
    EXPECT_EQ(s.GetCount(G2SysGlonass), 2);

    // A GPS-only stream: its epochs end with the last GPS sentence.
    d.stream(nmea("$GPGSA,A,3,02,05,,,,,,,,,,,1.8,0.9,1.5"));
    d.stream(nmea("$GPGSV,2,1,05,02,40,100,45,05,30,200,40,07,20,300,35,09,10,010,20"));
    // The first of two GSV sentences must not publish; these five satellites are still those of
    // the last mixed epoch.
    EXPECT_EQ(d.published().m_Satellites.GetCount(G2SysAll), 5);
    d.stream(nmea("$GPGSV,2,2,05,12,05,020,"));
    const G2DataSatelliteList g = d.published().m_Satellites;
    EXPECT_EQ(g.GetCount(G2SysAll), 5);
    EXPECT_EQ(g.GetCount(G2SysGlonass), 0);
    // GPS 7 and both GLONASS satellites were used in the epoch before and must not linger here.
    EXPECT_EQ(usedOf(g), (QList<QPair<int, int>>{{G2SysGps, 2}, {G2SysGps, 5}}));
}
