// The ComNav reply parser on its own: the receive buffer and its framing,
// the text replies against the command waiting, and the binary logs, hand
// built and from a real receiver against RTKLIB's reading of it.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <random>

#include "ComNavBench.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "support/Rtklib.h"
#include "support/TestSupport.h"
#include "NovatelTestSupport.h"

namespace {

using comnav::BestPosFields;
using comnav::bestPos;
using comnav::log;
using oem::framesOf;

// Drives the driver without a port: pend() records a command as the one waiting, feed() hands
// bytes straight to the receive slot, and the tests read what the parser left behind. A config is
// optional.
class Parser : public G2ComNav
{
public:
    using G2ComNav::G2ComNav;
    // Shutdown runs here, while the derived object is still whole; once the base destructor runs,
    // virtual calls no longer reach this class.
    ~Parser() override { Shutdown(); }
    void pend(const QByteArray& command) { SetLastCommand(command.constData(), int(command.size())); }
    // The slot's result and the verdict it left: -1 nothing recognised.
    int feed(const QByteArray& bytes)
    {
        // Preset, so that bytes which are recognised but settle no command come back as kNoReply,
        // which the tables keep apart from -1.
        int verdict = kNoReply;
        const int r = ProcessReceivedData(bytes.constData(), int(bytes.size()), &verdict);
        return r == 1 ? verdict : -1;
    }
    QByteArray buffered() const { return m_Buffer; }
};

// Every published position of the parser, in order.
struct Published
{
    // Copied before the constructor body swaps the hook, so that the destructor can put it back.
    // The tests declare this object ahead of the Parser, which is therefore destroyed first, with
    // the hook still in place.
    G2DriverServices saved = driverServices();
    QList<G2DataPosition> positions;
    Published()
    {
        // The lambda holds this, so the object must stay where it was built and must not be
        // copied. Calls with a mode other than 1 are ignored.
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int) {
            if (mode == 1)
                positions.append(d.m_Position);
        };
    }
    ~Published() { driverServices() = saved; }
};

QByteArray realLog()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/oemv_200911218.gps")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The body holds PDOP at offset 4 and HDOP at offset 8, and no VDOP, so the parser has to derive
// that one.
QByteArray psrDop(float pdop, float hdop)
{
    QByteArray b(12, '\0');
    comnav::putFloat(b, 4, pdop);
    comnav::putFloat(b, 8, hdop);
    return log(174, b);
}

} // namespace

TEST(ComNavReplies, OkAcceptsOnlyTheCommandsItAnswers)
{
    struct Case
    {
        QByteArray command;
        QByteArray reply;
        // The same "tst setcors h 2101 u p" with the same "OK!" gives kNoReply at 0 and kAccepted
        // at 1.
        int serverSetup;
        int verdict; // -1 nothing recognised
    };
    // "set cpufreq 416" is not settled by "OK!" but by the "Modified Cpu Frequency" line, and that
    // line does not settle "set pvtfreq 1". The upper-case row shows that commands are matched
    // without regard to case.
    const Case cases[] = {
        {"unlogall thisport\r\n", "OK!\r", 0, kAccepted},
        {"log bestposb ontime 1.0\r\n", "OK!\r", 0, kAccepted},
        {"LOG BESTPOSB ONTIME 1.0\r\n", "OK!\r", 0, kAccepted},
        // A one-shot log answers with itself.
        {"log versiona\r\n\r\n", "OK!\r", 0, kNoReply},
        {"log comconfiga\r\n", "OK!\r", 0, kAccepted},
        {"ecutoff 10\r\n\r\n", "OK!\r", 0, kAccepted},
        {"bd2ecutoff 10\r\n\r\n", "OK!\r", 0, kAccepted},
        {"rtkelevmask user 10\r\n\r\n", "OK!\r", 0, kAccepted},
        {"unlockoutsystem bd2\r\n", "OK!\r", 0, kAccepted},
        {"set datalink gsm Server\r\n", "OK!\r", 0, kAccepted},
        {"tst setcors disconn\r\n", "OK!\r", 0, kAccepted},
        {"tst setcors h 2101 u p\r\n", "OK!\r", 0, kNoReply},
        {"tst setcors h 2101 u p\r\n", "OK!\r", 1, kAccepted},
        {"set cpufreq 416\r\n", "OK!\r", 0, kNoReply},
        {"set cpufreq 416\r\n", "Modified Cpu Frequency to 416MHz\r", 0, kAccepted},
        {"set pvtfreq 1\r\n", "Modified Cpu Frequency to 416MHz\r", 0, kNoReply},
        {"softpower now\r\n", "OK!\r", 0, kNoReply},
        {"", "OK!\r", 0, kNoReply},
        {"unlogall thisport\r\n", "ERROR\r", 0, -1},
        // Noise inside a reply that is not a log: the line is dropped.
        {"unlogall thisport\r\n", "OK\x01!\r", 0, -1},
    };
    for (const Case& c : cases) {
        Parser d;
        d.m_ServerSetup = c.serverSetup;
        d.pend(c.command);
        EXPECT_EQ(d.feed(c.reply), c.verdict) << c.command.constData() << " / " << c.reply.constData();
    }
}

TEST(ComNavReplies, VersionListingsBaselineAndRadioReplies)
{
    {
        comnav::InstrumentType reference(16);
        CGPSConfig config;
        Parser d(&config);
        d.pend("log versiona\r\n\r\n");
        // Zero bytes inside a log line are taken out, not the line.
        QByteArray version = comnav::versionReply();
        // The length has to be given: the literal starts with a zero byte and would otherwise read
        // as empty.
        version.insert(20, QByteArray("\x00\xFF", 2));
        // "OK!" alone leaves this command at kNoReply, so the kAccepted here is earned by the
        // version listing after it.
        EXPECT_EQ(d.feed("OK!\r\n" + version + "\r\n"), kAccepted);
        EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("0001220458"));
        EXPECT_EQ(d.m_Hardware.m_Info[1], QStringLiteral("K5-HW2"));
        EXPECT_EQ(d.m_Hardware.m_Info[2], QStringLiteral("K5-3.4.1"));
        EXPECT_EQ(d.m_Hardware.m_Info[3], QStringLiteral("K5-BOOT1"));
        // The receiver id is the first info field without its leading zeros, and the same text
        // goes into the profile as the mountpoint.
        EXPECT_EQ(d.m_ReceiverId, "1220458");
        EXPECT_STREQ(config.WorkingProfile.NTRIP.CasterMountpoint, "1220458");
        // Not asked for: nothing taken.
        Parser other;
        other.pend("log bestposb ontime 1.0\r\n");
        EXPECT_EQ(other.feed(version + "\r"), -1);
        EXPECT_TRUE(other.m_ReceiverId.isEmpty());
    }
    struct Baud
    {
        const char* row;
        int code;
    };
    // The codes do not rise with the rate: 57600 gives 0x40000, twice the 0x20000 of 115200. The
    // 1200 row has no code of its own and ends up with 2048, the same as 9600.
    for (const Baud& b : {Baud{"COM1|4800|N", 512}, Baud{"COM1|19200|N", 8192}, Baud{"COM1|38400|N", 0x4000},
                          Baud{"COM1|57600|N", 0x40000}, Baud{"COM1|115200|N", 0x20000}, Baud{"COM1|9600|N", 2048},
                          Baud{"COM1|1200|N", 2048}}) {
        Parser d;
        d.pend("log comconfiga\r\n");
        EXPECT_EQ(d.feed(QByteArray(b.row) + "\r"), kNoReply) << b.row;
        EXPECT_EQ(d.m_NmeaBaud, b.code) << b.row;
    }
    {
        Parser d;
        d.pend("log loglista\r\n");
        // The COM2 row and the row that stops before its period leave their rates at 0, and the
        // binary row raises m_Com1Binary instead. GPGST, the one complete ASCII row for COM1,
        // accounts for the single rate of 32.
        d.feed("COM1,GPGST,ASCII,ONTIME,2.000000,0.0,HOLD\r"
               "COM2,GPGGA,ASCII,ONTIME,1.000000,0.0,HOLD\r"
               "COM1,GPZDA,ASCII,ONTIME\r"
               "COM1,PSRDOPB,BINARY,ONTIME,1.0,0.0,HOLD\r");
        EXPECT_EQ(QList<int>(std::begin(d.m_NmeaRates), std::end(d.m_NmeaRates)), (QList<int>{0, 0, 0, 0, 0, 0, 0, 32}));
        EXPECT_EQ(d.m_Com1Binary.load(), 1);
        // Outside its request the same row is nobody's.
        Parser e;
        e.pend("log comconfiga\r\n");
        EXPECT_EQ(e.feed("COM1,PSRDOPB,BINARY,ONTIME,1.0,0.0,HOLD\r"), -1);
        EXPECT_EQ(e.m_Com1Binary.load(), 0);
    }
    {
        Parser d;
        // Taken without a pending command. The length comes from the three components: the root of
        // 9 + 16 + 144 = 169, which is 13.
        EXPECT_EQ(d.feed("$GPNTR,021512.00,1,FIX,3.000,4.000,12.000,0.0*3F\r"), kNoReply);
        EXPECT_EQ(d.m_Working.m_Correction.m_BaselineLength, 13.0);
        // One empty component makes the whole length unknown: the earlier 13 gives way to 0 and
        // the valid flag falls. The absent checksum does not matter.
        EXPECT_EQ(d.feed("$GPNTR,021512.00,1,FIX,3.000,,12.000\r"), kNoReply);
        EXPECT_EQ(d.m_Working.m_Correction.m_BaselineLength, 0.0);
        EXPECT_EQ(d.m_Working.m_Correction.m_BaselineLengthValid, 0);
    }
    struct Radio
    {
        QByteArray line;
        int mode;
        int verdict;
        double hz;
        int protocols, protocol, power;
    };
    // After "$$SW" come seven digits of frequency in units of 100 Hz, then one digit each for
    // protocol and power: 4631250 gives 463125000 Hz, and "31" gives protocol 3 and power 1. The
    // second literal is split so that the digits after \x01 and \x02 are not drawn into the
    // escapes. In the third row protocol 4 finds no match among the two offered, so the selection
    // is -1. The last row is too short and is refused.
    const Radio radios[] = {
        {"$$SW4631250" "31", 4, kAccepted, 463125000.0, 4, 3, 1},
        // Control bytes inside the radio's line are dropped, the line kept.
        {QByteArray("$$SW46\x01" "31250\x02" "22", 15), 4, kAccepted, 463125000.0, 4, 2, 2},
        {"$$SW4500000" "40", 16, kAccepted, 450000000.0, 2, -1, 0},
        {"$$SW45000", 4, -1, 0, 0, -1, 0},
    };
    for (const Radio& r : radios) {
        CGPSConfig config;
        // The number of protocols offered follows the profile's mode, 4 for mode 4 and 2 for mode
        // 16, so it is set before the parser gets the config.
        config.WorkingProfile.Mode = r.mode;
        Parser d(&config);
        d.pend(G2ComNav::AppendChecksum("$$00118readpara"));
        EXPECT_EQ(d.feed(r.line + "\r\n"), r.verdict) << r.line.constData();
        if (r.verdict != kAccepted)
            continue;
        EXPECT_EQ(d.m_RadioConfig.m_CurrentFrequency, r.hz);
        EXPECT_EQ(d.m_RadioConfig.m_CurrentFrequencyPresent, 1);
        EXPECT_EQ(d.m_RadioConfig.GetProtocolCount(), r.protocols);
        EXPECT_EQ(d.m_RadioConfig.GetSelectedProtocol(), r.protocol);
        EXPECT_EQ(d.m_RadioConfig.GetPowerCount(), 3);
        EXPECT_EQ(d.m_RadioConfig.GetSelectedPower(), r.power);
    }
    Parser d;
    d.pend("$$0000A4631250131*5B");
    // "$$SR0" settles a waiting "$$" radio command; under "unlogall" the same line is still
    // recognised but settles nothing.
    EXPECT_EQ(d.feed("$$SR0\r"), kAccepted);
    d.pend("unlogall thisport\r\n");
    EXPECT_EQ(d.feed("$$SR0\r"), kNoReply);
}

TEST(ComNavReplies, BestPositionsGiveTimeTypeAndEllipsoidalHeight)
{
    struct Case
    {
        const char* name;
        BestPosFields f;
        int type;
        bool position;
    };
    // The coordinates are the same in each row and exact in binary, so latitude can be compared
    // without a tolerance.
    const auto fields = [](std::uint32_t status, std::uint32_t type, int used, float undulation) {
        BestPosFields f;
        f.status = status;
        f.type = type;
        f.used = used;
        f.lat = 31.25;
        f.lon = 121.5;
        f.height = 12.0;
        f.undulation = undulation;
        f.age = 0;
        return f;
    };
    // The last two rows part two kinds of refusal: status 1 takes away both type and coordinates,
    // while three satellites under status 0 take away the type and leave the coordinates. Both are
    // still published.
    const Case cases[] = {
        {"fixed, geoid height", fields(0, 50, 12, 10.5f), G2SolRtkFixed, true},
        // After "undulation user 0" the receiver's height is already above the ellipsoid.
        {"fixed, ellipsoidal", fields(0, 50, 12, 0.0f), G2SolRtkFixed, true},
        {"float", fields(0, 34, 9, 0.0f), G2SolRtkFloat, true},
        {"single", fields(0, 16, 6, 0.0f), G2SolAutonomous, true},
        {"pseudorange differential", fields(0, 17, 6, 0.0f), G2SolDifferential, true},
        {"integrity warning", fields(13, 18, 6, 0.0f), G2SolType64, true},
        {"insufficient observations", fields(1, 50, 12, 0.0f), G2SolNone, false},
        {"three satellites", fields(0, 50, 3, 0.0f), G2SolNone, true},
    };
    for (const Case& c : cases) {
        CGPSConfig config;
        Published out;
        Parser d(&config);
        // The time is in milliseconds, and the check below expects it as 302415 whole seconds.
        EXPECT_EQ(d.feed(bestPos(c.f, 1556, 302415400)), kNoReply) << c.name;
        ASSERT_EQ(out.positions.size(), 1) << c.name;
        const G2DataPosition& p = out.positions[0];
        EXPECT_EQ(p.m_SolutionType, c.type) << c.name;
        int week = 0;
        unsigned seconds = 0;
        G2BaseHelpers::DateToGpsTime(p.GetTime(), &week, &seconds);
        EXPECT_EQ(week, 1556) << c.name;
        EXPECT_EQ(seconds, 302415u) << c.name;
        EXPECT_EQ(p.m_TimeBase, 2) << c.name;
        EXPECT_EQ(p.m_Geod.m_Lat, c.position ? 31.25 : 0.0) << c.name;
        // The published height is above the ellipsoid: 12.0 + 10.5 = 22.5 in the first row.
        EXPECT_NEAR(p.m_Geod.m_Height, c.position ? 12.0 + c.f.undulation : 0.0, 1e-6) << c.name;
        EXPECT_EQ(p.m_AntennaHeightType, 1) << c.name;
    }
}

TEST(ComNavReplies, DilutionReferenceStationSourceTableAndSatellites)
{
    CGPSConfig config;
    Parser d(&config);
    d.feed(psrDop(2.5f, 1.5f));
    EXPECT_DOUBLE_EQ(d.m_Working.m_Satellites.m_Pdop, 2.5);
    EXPECT_DOUBLE_EQ(d.m_Working.m_Satellites.m_Hdop, 1.5);
    // Derived from the other two: 2.5 squared less 1.5 squared is 6.25 - 2.25 = 4, whose root is
    // 2.0.
    EXPECT_DOUBLE_EQ(d.m_Working.m_Satellites.m_Vdop, 2.0);
    // A PDOP of 9999 stands for no value and clears all three, the HDOP of 30 included.
    d.feed(psrDop(9999.0f, 30.0f));
    EXPECT_EQ(d.m_Working.m_Satellites.m_Pdop, 0.0);
    EXPECT_EQ(d.m_Working.m_Satellites.m_Hdop, 0.0);
    EXPECT_EQ(d.m_Working.m_Satellites.m_Vdop, 0.0);
    // The same sentinel is the board's own: another board passes its value.
    double p = 0, h = 0, v = 0;
    novatel::DilutionOfPrecision(10000.0, 5.0, &p, &h, &v, 10000.0);
    EXPECT_EQ(p + h + v, 0.0);
    novatel::DilutionOfPrecision(9999.0, 5.0, &p, &h, &v, 10000.0);
    EXPECT_EQ(p, 9999.0);

    // Source table: accepted only by the request that asks for it.
    d.pend("tst setcors caster.example 2101 u p\r\n");
    EXPECT_EQ(d.feed(comnav::sourcetableLog()), kAccepted);
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 2);
    d.pend("log bestposb ontime 1.0\r\n");
    EXPECT_EQ(d.feed(comnav::sourcetableLog()), kNoReply);

    // Satellites: 16-byte records (both layout bits), systems by PRN.
    QByteArray body(6, '\0');
    body[0] = 4;
    body[4] = char(0xC0 | 32);
    body[5] = 6;
    // One PRN for each of three systems, and 200, which belongs to none of them yet stays in the
    // list. 150 and 200 do not fit a signed char, so the parser has to read the byte as unsigned.
    const int prns[] = {5, 40, 150, 200};
    for (int i = 0; i < 4; ++i) {
        QByteArray r(16, '\0');
        r[0] = char(prns[i]);
        G2BaseHelpers::WriteUInt16(r, 1, unsigned(100 + i), ByteOrder::Little);
        r[3] = char(10 + i);
        // This byte decides m_Used: the second record has 0 here and must come out unused.
        r[5] = char(i == 1 ? 0 : 40 + i);
        body += r;
    }
    d.feed(log(911, body));
    const G2DataSatelliteList& list = d.m_Working.m_Satellites;
    ASSERT_EQ(list.GetCount(G2SysAll), 4);
    const int systems[] = {G2SysGps, G2SysGlonass, G2SysBeidou, G2SysNone};
    for (int i = 0; i < 4; ++i) {
        const G2DataSatellite* s = list.GetAt(i);
        EXPECT_EQ(s->m_Prn, prns[i]);
        EXPECT_EQ(s->m_System, systems[i]) << prns[i];
        EXPECT_EQ(s->m_Azimuth, 100 + i);
        EXPECT_EQ(s->m_Elevation, 10 + i);
        EXPECT_EQ(s->m_Used, i == 1 ? 0 : 1);
    }
    EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("50%"));
    EXPECT_EQ(d.m_Hardware.m_Battery[1], QStringLiteral("50%"));
    // 8-byte records, only the second battery, absent; a count past the body.
    QByteArray small(6, '\0');
    small[0] = 9;
    small[4] = char(0x80);
    // One record: PRN 7, azimuth 0x0010 = 16, elevation 0x2D = 45. The count in the header says 9,
    // so the parser must stop at the end of the body and not at the count.
    small += QByteArray("\x07\x10\x00\x2D\x00\x21\x00\x00", 8);
    // A marker: the log below reports on the second battery alone, so this entry has to survive
    // it.
    d.m_Hardware.m_Battery[0] = QStringLiteral("kept");
    d.feed(log(911, small));
    ASSERT_EQ(list.GetCount(G2SysAll), 1);
    EXPECT_EQ(list.GetAt(0)->m_Prn, 7);
    EXPECT_EQ(list.GetAt(0)->m_Elevation, 45);
    EXPECT_EQ(d.m_Hardware.m_Battery[1], QStringLiteral("Not Present"));
    EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("kept"));
}

TEST(ComNavReplies, ReferenceStationAgreesWithCartConvert)
{
    if (QStandardPaths::findExecutable(QStringLiteral("CartConvert")).isEmpty())
        GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
    CGPSPosition position;
    const G2DriverServices saved = driverServices();
    driverServices().positionService = [&position] { return &position; };
    struct Case
    {
        double x, y, z;
        std::uint32_t type;
        const char* format;
    };
    // The signs cover both hemispheres in latitude and in longitude. Types 1 to 4 name a format, 9
    // is reported as "Unknown" and 0 as an empty text.
    const Case cases[] = {
        {-2850000.123, 4650000.456, 3290000.789, 4, "RTCM3"},
        {4177000.0, 855000.0, 4727000.0, 1, "RTCM2"},
        {-4646000.5, 2553000.25, -3534000.75, 3, "CMR"},
        {1113194.9, -6090000.0, 1500000.0, 2, "RTCA"},
        {6378137.0, 0.0, 0.0, 9, "Unknown"},
        {6378137.0, 1.0, 0.0, 0, ""},
    };
    for (const Case& c : cases) {
        QByteArray body(44, '\0');
        G2BaseHelpers::WriteDouble(body, 4, c.x, ByteOrder::Little);
        G2BaseHelpers::WriteDouble(body, 12, c.y, ByteOrder::Little);
        G2BaseHelpers::WriteDouble(body, 20, c.z, ByteOrder::Little);
        G2BaseHelpers::WriteUInt32(body, 32, c.type, ByteOrder::Little);
        // The two trailing zeros are padding and must not end up in the station id.
        body.replace(36, 8, QByteArray("BASE01\0\0", 8));
        Parser d;
        EXPECT_EQ(d.feed(log(175, body)), kNoReply);
        const G2DataCorrection& corr = d.m_Working.m_Correction;
        EXPECT_EQ(corr.m_StationId, QStringLiteral("BASE01"));
        EXPECT_EQ(corr.m_Format, QLatin1String(c.format));
        QProcess tool;
        tool.start(QStringLiteral("CartConvert"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("9")});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(QByteArray::number(c.x, 'f', 4) + " " + QByteArray::number(c.y, 'f', 4) + " " +
                   QByteArray::number(c.z, 'f', 4) + "\n");
        // The tool reads until its input ends; with the channel left open, waitForFinished would
        // run into its timeout.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished());
        const QList<QByteArray> w = tool.readAllStandardOutput().simplified().split(' ');
        ASSERT_EQ(w.size(), 3);
        EXPECT_NEAR(corr.m_RefPos.m_Lat, w[0].toDouble(), 1e-8) << c.x;
        EXPECT_NEAR(corr.m_RefPos.m_Lon, w[1].toDouble(), 1e-8) << c.x;
        EXPECT_NEAR(corr.m_RefPos.m_Height, w[2].toDouble(), 1e-3) << c.x;
    }
    driverServices() = saved;
}

TEST(ComNavReplies, TheBufferDropsWhatIsNoLogAndNeverHoldsUpTheNext)
{
    BestPosFields f;
    f.lat = 10.0;
    const QByteArray good = bestPos(f);
    QByteArray badCrc = bestPos(f);
    badCrc[40] = char(badCrc[40] ^ 1);
    QByteArray huge = log(42, QByteArray(72, '\0'));
    huge[8] = char(0x60); // 60,000 bytes of body: more than the buffer ever holds
    huge[9] = char(0xEA);
    QByteArray shortHeader = good;
    shortHeader[3] = 12;
    struct Case
    {
        const char* name;
        QByteArray before;
        int published;
    };
    // The two damaged headers are cut to 40 and 30 bytes, so the good log starts inside the length
    // they claim. A parser that waited for those bytes would swallow it.
    const Case cases[] = {
        {"damaged log", badCrc, 1},
        {"impossible length", huge.left(40), 1},
        {"header too short", shortHeader.left(30), 1},
        {"unknown log", log(4711, "abcd"), 1},
        {"sync bytes in noise", QByteArray("\xAA\x44\x13\xAA\x45\x00\xFE", 7), 1},
        {"more than the buffer", QByteArray(50000, 'x'), 1},
        {"ascii with noise", QByteArray("OK\x01!", 4), 1},
    };
    for (const Case& c : cases) {
        Published out;
        Parser d;
        d.pend("unlogall thisport\r\n");
        d.feed(c.before + good);
        EXPECT_EQ(out.positions.size(), c.published) << c.name;
        if (!out.positions.isEmpty())
            EXPECT_EQ(out.positions.last().m_Geod.m_Lat, 10.0) << c.name;
        // A few leftover bytes are allowed, but fewer than a whole position log: 28 header + 72
        // body + 4 checksum = 104.
        EXPECT_LT(d.buffered().size(), 60) << c.name;
    }
    // A block larger than the buffer keeps its end only.
    Published out;
    Parser d;
    // The filler alone is as long as the buffer, so the first log is pushed out and just the
    // second is published.
    d.feed(good + QByteArray(G2ComNav::kBufferSize, 'y') + good);
    EXPECT_EQ(out.positions.size(), 1);
    // An unfinished log waits for its rest.
    d.feed(good.left(50));
    EXPECT_EQ(d.buffered(), good.left(50));
    d.feed(good.mid(50));
    EXPECT_EQ(out.positions.size(), 2);
    EXPECT_TRUE(d.buffered().isEmpty());
}

TEST(ComNavReplies, ALogSplitAtEveryByteDecodesOnce)
{
    BestPosFields f;
    f.lat = 48.5;
    const QByteArray stream = bestPos(f) + "OK!\r\n" + psrDop(2.5f, 1.5f);
    // The cut runs from 1 to one byte short of the end, so neither half is empty, and it falls
    // inside each log and inside the text line in turn.
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        Published out;
        Parser d;
        d.pend("unlogall thisport\r\n");
        const int first = d.feed(stream.left(cut));
        const int second = d.feed(stream.mid(cut));
        ASSERT_EQ(out.positions.size(), 1) << cut;
        EXPECT_EQ(out.positions[0].m_Geod.m_Lat, 48.5) << cut;
        // Either feed may complete the "OK!". When the DOP log follows it in the same feed, the
        // verdict must still be kAccepted.
        EXPECT_TRUE(first == kAccepted || second == kAccepted) << cut;
        EXPECT_DOUBLE_EQ(d.m_Working.m_Satellites.m_Pdop, 2.5) << cut;
        EXPECT_TRUE(d.buffered().isEmpty()) << cut;
    }
}

TEST(ComNavReplies, TheRealLogInAnyChunksAgreesWithRtklib)
{
    const QByteArray file = realLog();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    const QList<QByteArray> frames = framesOf(file);
    QList<QPair<int, std::uint32_t>> stamps; // week and milliseconds of each BESTPOS
    // Bytes 4 and 5 hold the message id, low byte first; the casts keep a byte above 127 from
    // being sign-extended.
    for (const QByteArray& fr : frames)
        if ((static_cast<unsigned char>(fr[4]) | static_cast<unsigned char>(fr[5]) << 8) == 42)
            stamps.append({G2BaseHelpers::ReadUInt16(fr, 14, ByteOrder::Little),
                           G2BaseHelpers::ReadUInt32(fr, 16, ByteOrder::Little)});
    ASSERT_EQ(stamps.size(), 49);

    // The whole file in random chunks; the same with "OK!" lines between logs.
    QByteArray interleaved;
    for (const QByteArray& fr : frames)
        interleaved += fr + "OK!\r\n";
    QList<QList<G2DataPosition>> runs;
    // The fixed seed repeats the chunk sizes with the same standard library. The generator is not
    // reset between passes, so the two over the file are cut differently.
    std::mt19937 random(192);
    // The cast gives all three pointers one type, without which the list in the loop could not be
    // deduced.
    for (const QByteArray* stream : {&file, &file, const_cast<const QByteArray*>(&interleaved)}) {
        Published out;
        CGPSConfig config;
        Parser d(&config);
        d.pend("log bestposb ontime 1.0\r\n");
        for (qsizetype at = 0; at < stream->size();) {
            const qsizetype n = std::uniform_int_distribution<int>(1, 700)(random);
            d.feed(stream->mid(at, n));
            at += n;
        }
        runs.append(out.positions);
    }
    ASSERT_EQ(runs[0].size(), 49);
    for (const QList<G2DataPosition>& run : runs) {
        ASSERT_EQ(run.size(), runs[0].size());
        for (int i = 0; i < run.size(); ++i) {
            EXPECT_EQ(run[i].m_Geod.m_Lat, runs[0][i].m_Geod.m_Lat) << i;
            EXPECT_EQ(run[i].m_Geod.m_Height, runs[0][i].m_Geod.m_Height) << i;
            EXPECT_EQ(run[i].m_SolutionType, runs[0][i].m_SolutionType) << i;
        }
    }
    QList<rtklib::Epoch> ours;
    for (int i = 0; i < runs[0].size(); ++i) {
        const G2DataPosition& p = runs[0][i];
        int week = 0;
        unsigned seconds = 0;
        G2BaseHelpers::DateToGpsTime(p.GetTime(), &week, &seconds);
        EXPECT_EQ(week, stamps[i].first) << i;
        EXPECT_EQ(seconds, stamps[i].second / 1000) << i;
        // Epochs without a solution are left out of the comparison: 49 positions less 3 leave 46.
        if (p.m_SolutionType != G2SolNone)
            ours.append({week, double(seconds), p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height});
    }
    EXPECT_EQ(ours.size(), 46);

    // Asked this late so that the checks above also run without RTKLIB.
    if (!rtklib::installed())
        GTEST_SKIP() << "convbin and rnx2rtkp (rtklib) are not installed";
    QByteArray solution;
    ASSERT_TRUE(rtklib::solveNovatel(file, &solution));
    const QList<rtklib::Epoch> theirs = rtklib::epochs(solution);
    ASSERT_EQ(theirs.size(), ours.size());
    for (int i = 0; i < ours.size(); ++i) {
        const rtklib::Epoch& a = ours[i];
        const rtklib::Epoch& b = theirs[i];
        EXPECT_EQ(a.week, b.week) << i;
        EXPECT_EQ(a.seconds, b.seconds) << i;
        const double north = (a.lat - b.lat) * 111320.0;
        // A degree is taken as 111320 m, and one of longitude shrinks with the cosine of the
        // latitude. The limits are metres because RTKLIB computes its own solution, which cannot
        // agree to the digit.
        const double east = (a.lon - b.lon) * 111320.0 * std::cos(b.lat * M_PI / 180.0);
        EXPECT_LT(std::hypot(north, east), 10.0) << i;
        EXPECT_LT(std::fabs(a.height - b.height), 15.0) << i;
    }
}
