// The ComNav driver against a scripted receiver: the command lines of each
// operation for a table of profiles, acceptance only by the right answer,
// the correction link set-ups, the connection through the manager and the
// real binary stream.

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "ComNavBench.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "support/FakeCaster.h"
#include "support/TestSupport.h"

namespace {

using comnav::Bench;
using comnav::Driver;
using comnav::InstrumentType;
using comnav::Lines;
using comnav::output;

// Expected lists are built by adding to this one. A change of the output stops the running logs
// first, so rate 2 expects kStop + output(2): the stop, then the lines of the new rate.
const Lines kStop = {"unlogall thisport"};

// The values here come back word for word in the expected command lines: address, port, user and
// password make "tst setcors caster.example 2101 surveyor s3cret". A change here has to be carried
// into the tables. Tests that need other values overwrite single fields afterwards.
void fillProfile(structProfileG2& p)
{
    std::strcpy(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "surveyor");
    std::strcpy(p.NTRIP.Password, "s3cret");
    std::strcpy(p.Mobile.GSM.APN, "internet.example");
    std::strcpy(p.Mobile.GSM.Username, "gsmuser");
    std::strcpy(p.Mobile.GSM.Password, "gsmpass");
    std::strcpy(p.NetServer.IPAddress, "10.1.2.3");
    std::strcpy(p.intRTK.IPAddress, "second.example");
    p.intRTK.Port = 2102;
    std::strcpy(p.intRTK.StationID, "ROVERMP");
    // Shows up as "com com1 38400" when the external radio is set up.
    p.Correction.Port.Baud = 38400;
    // Written to the row that Selected_Tolerance points at, the one in use. The 15 reaches the
    // receiver in four lines, from "ecutoff 15" to "rtkelevmask user 15".
    p.Tolerance[p.Selected_Tolerance].SVElevation = 15;
}

// The tables initialise this by position, so the order of the fields matters. A case that only
// needs silent must still spell out the two before it, as in: 4, {}, {"lockoutsystem glonass"}.
struct Case
{
    const char* name;
    std::function<void(structProfileG2&, Driver&)> setup;
    std::function<int(Driver&)> operation;
    // Compared with what the operation returns. A case that also checks driver state folds both
    // into one number: 1 if the return value and the state are right, otherwise 0.
    int result;
    Lines commands;
    int instrument = 4;
    // Keyed by the command line, with the answer to give to it. Lines without an entry get the
    // bench's ordinary answer, which is why most cases leave this empty.
    QMap<QByteArray, QByteArray> replies = {};
    // A line listed here gets no answer but still counts as sent, so it stays in the expected
    // commands. The radio case lists "$$0011", the beginning of the frame "$$00118readpara", and
    // not a command line.
    QSet<QByteArray> silent = {};
};

// Each case gets a bench, a profile and a driver of its own, so cases do not depend on their
// order. The ASSERT returns from this function, so a driver that does not open ends the whole
// table, while a failed EXPECT lets the next case run. The case name in the message tells which
// row failed.
void runCases(const QList<Case>& cases)
{
    for (const Case& c : cases) {
        // A named object, so it lives to the end of the iteration. Being declared first it is
        // destroyed last, after the driver and the bench.
        InstrumentType type(c.instrument);
        Bench b;
        b.receiver.replies = c.replies;
        b.receiver.silent = c.silent;
        fillProfile(b.config.WorkingProfile);
        // The driver is given a pointer to the bench's configuration, so what the setup writes
        // into the profile below is meant for this driver. Declared after the bench, it is also
        // destroyed before it.
        Driver d(&b.config);
        d.m_SourcetableWait = 1;
        c.setup(b.config.WorkingProfile, d);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.operation(d), c.result) << c.name;
        // The whole exchange is compared, in order and without extras. "power off without stop"
        // expects an empty list, so opening the driver may not add a line either. Joined to one
        // text, a difference is readable in the test output.
        EXPECT_EQ(b.lines().join('\n').toStdString(), c.commands.join('\n').toStdString()) << c.name;
    }
}

const auto noSetup = [](structProfileG2&, Driver&) {};

} // namespace

// A refusal does not cut these lists short. With "bd2ecutoff 15" answered by ERROR the fourth
// elevation line is still sent, and with "lockoutsystem glonass" unanswered "lockoutsystem bd2"
// still follows; only the result drops to 0.
TEST(DriverComNav, SessionConfigurationAndOutputSendTheirLines)
{
    // The third argument of SetNmeaOutput is a speed code: 512 gives 4800, 2048 gives 9600,
    // 0x20000 gives 115200. From the fourth on each argument is an interval code: 1 gives 0.050, 2
    // gives 0.100, 16 gives 1.000, 64 gives 5.000, 256 gives 15.000, and 0 leaves the message out.
    // The tenth argument yields no line: the 64 in "every message" and the 32 in "nmea" have no
    // counterpart among the commands.
    const QList<Case> cases = {
        {"session", noSetup, [](Driver& d) { return d.OpenSession(); }, 1, {"unlogall thisport", "log versiona"}},
        // "OK!" is no answer to the version request: only its log is.
        {"session without version log", noSetup, [](Driver& d) { return d.OpenSession(); }, 0,
         {"unlogall thisport", "log versiona"}, 4, {{"log versiona", "OK!"}}},
        {"configuration", noSetup, [](Driver& d) { return d.ConfigureReceiver(); }, 1,
         {"ecutoff 15", "gloecutoff 15", "bd2ecutoff 15", "rtkelevmask user 15", "log versiona",
          "undulation user 0", "unlockoutsystem gps", "unlockoutsystem glonass", "unlockoutsystem bd2"}},
        {"elevation, one refused", noSetup, [](Driver& d) { return d.SetElevationMask(); }, 0,
         {"ecutoff 15", "gloecutoff 15", "bd2ecutoff 15", "rtkelevmask user 15"}, 4, {{"bd2ecutoff 15", "ERROR"}}},
        {"rate 1", noSetup, [](Driver& d) { return d.SetPositionRate(1) == 1 && d.m_PositionRate == 1 ? 1 : 0; }, 1,
         kStop + output(1)},
        {"rate 2", noSetup, [](Driver& d) { return d.SetPositionRate(2) == 1 && d.m_PositionRate == 2 ? 1 : 0; }, 1,
         kStop + output(2)},
        // No such rate: the receiver goes back to once a second.
        {"rate 3", noSetup, [](Driver& d) { return d.SetPositionRate(3) == 1 && d.m_PositionRate == 1 ? 1 : 0; }, 1,
         kStop + output(1)},
        {"rate 4", noSetup, [](Driver& d) { return d.SetPositionRate(4) == 1 && d.m_PositionRate == 4 ? 1 : 0; }, 1,
         kStop + output(4)},
        // The processor answers in words of its own, not "OK!".
        {"output, cpu answers OK", noSetup, [](Driver& d) { return d.StartPositionOutput(); }, 0, output(1), 4,
         {{"set cpufreq 416", "OK!"}}},
        {"gps only", noSetup,
         [](Driver& d) { return d.SetConstellations(4) == 1 && d.m_Constellations == 4 ? 1 : 0; }, 1,
         {"unlockoutsystem gps", "lockoutsystem glonass", "lockoutsystem bd2"}},
        {"constellations refused keep the mask", noSetup,
         [](Driver& d) {
             // Any value other than the requested 4 would do. It makes a mask that was kept
             // distinguishable from one that was overwritten.
             d.m_Constellations = 0x2C;
             // The driver has to return 0 here, yet the case expects 1, because the lambda reports
             // whether refusal and unchanged mask came together.
             return d.SetConstellations(4) == 0 && d.m_Constellations == 0x2C ? 1 : 0;
         },
         1, {"unlockoutsystem gps", "lockoutsystem glonass", "lockoutsystem bd2"}, 4, {},
         {"lockoutsystem glonass"}},
        {"power off", noSetup, [](Driver& d) { return d.PowerOff(1, 1); }, 1, kStop},
        {"power off without stop", noSetup, [](Driver& d) { return d.PowerOff(0, 1); }, 1, {}},
        {"reference info", noSetup, [](Driver& d) { return d.RequestReferenceInfo(); }, 1,
         {"log refstationb ontime 5"}},
        {"nmea", noSetup, [](Driver& d) { return d.SetNmeaOutput(0, 0, 0x20000, 0, 16, 0, 64, 0, 0, 32, 2, 0); }, 1,
         kStop + Lines{"com com1 115200", "unlogall com1", "log com1 gpgga ontime 1.000", "log com1 gpgsv ontime 5.000",
                       "log com1 gprmc ontime 0.100"} + output(1)},
        {"nmea, nothing asked", noSetup, [](Driver& d) { return d.SetNmeaOutput(0, 0, 2048, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
         1, kStop + Lines{"com com1 9600", "unlogall com1"} + output(1)},
        {"nmea, every message", noSetup,
         [](Driver& d) { return d.SetNmeaOutput(0, 0, 512, 1, 2, 4, 8, 16, 32, 64, 128, 256); }, 1,
         kStop + Lines{"com com1 4800", "unlogall com1", "log com1 gpzda ontime 0.050", "log com1 gpgga ontime 0.100",
                       "log com1 gpgsa ontime 0.200", "log com1 gpgsv ontime 0.500", "log com1 gpvtg ontime 1.000",
                       "log com1 gpgll ontime 2.000", "log com1 gprmc ontime 10.000", "log com1 gpgst ontime 15.000"} +
             output(1)},
        {"raw logging", noSetup, [](Driver& d) { return d.StartRawLogging("a", 16, 0); }, 1,
         kStop + Lines{"set static on"} + output(1)},
        {"raw logging, no such interval", noSetup, [](Driver& d) { return d.StartRawLogging("a", 3, 0); }, 0,
         output(1)},
        {"raw logging off", noSetup, [](Driver& d) { return d.StopRawLogging(); }, 1, {"set static off"}},
    };
    runCases(cases);
}

// The counterpart of SetNmeaOutput: the twelve results stand in the order of its twelve arguments
// and use the same codes.
TEST(DriverComNav, NmeaReadBackTakesTheCom1Rows)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    int v[12];
    // The prefill is a value that no result may have, so an output the driver leaves unset shows
    // up as -7 instead of passing for a 0.
    std::fill(std::begin(v), std::end(v), -7);
    // Index 2 is the speed code, 0x20000 for 115200. Index 4 is GGA with 16 for an interval of
    // 1.000, index 10 is RMC with 4 for 0.200.
    EXPECT_EQ(d.GetNmeaOutput(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]), 1);
    // The COM2 row sets nothing; GGA once a second, RMC five times.
    EXPECT_EQ(QList<int>(std::begin(v), std::end(v)), (QList<int>{0, 4, 0x20000, 0, 16, 0, 0, 0, 0, 0, 4, 0}));
    // The read back stops the position output, asks its two questions and starts the output again,
    // so a caller does not have to restart it.
    EXPECT_EQ(b.lines(), (kStop + Lines{"log comconfiga", "log loglista"} + output(1)));
}

TEST(DriverComNav, RawLoggingFramesCarryTheirIntervalAndSum)
{
    // The literal is split because a hex escape takes all hex digits that follow: "\x031" would be
    // one character, not 0x03 and '1'. The 0x03 counts the three bytes after it, '1', 0x01 and
    // 0x0A, which makes 9 in all.
    QByteArray first("$$SJ\x18\x03" "1\x01\x0A", 9);
    unsigned char sum = 0;
    // The sum is the exclusive or of the bytes from 'S' on; the two leading '$' are left out.
    for (qsizetype i = 2; i < first.size(); ++i)
        sum ^= static_cast<unsigned char>(first[i]);
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    const QList<QByteArray> frames = G2ComNav::RawLoggingFrames(16);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], first + char(sum) + "\r\n");
    // The frame without content: its count byte is 0, so the length 6 must be given or the literal
    // would end at that byte. The sum is 0x53 ^ 0x4A ^ 0x18 = 0x01, and the zero count does not
    // change it.
    EXPECT_EQ(frames[1], QByteArray("$$SJ\x18\x00", 6) + char('S' ^ 'J' ^ 0x18) + "\r\n");
    // Byte 7 carries the interval. The codes 16 to 128 give whole seconds, 1, 2, 5 and 10, and the
    // codes 1, 2, 4 and 8 for the shorter ones give 0xFD down to 0xFA.
    for (const auto& [flag, rate] : {std::pair{1, 0xFD}, {2, 0xFC}, {4, 0xFB}, {8, 0xFA}, {32, 2}, {64, 5}, {128, 10}})
        EXPECT_EQ(static_cast<unsigned char>(G2ComNav::RawLoggingFrames(flag).value(0).at(7)), rate) << flag;
    // 256 is a valid interval for the NMEA messages but not here: an interval that cannot be
    // expressed gives no frames at all, rather than a frame with a substitute.
    EXPECT_TRUE(G2ComNav::RawLoggingFrames(256).isEmpty());
}

TEST(DriverComNav, CorrectionsGoToTheRadioInFramesOf55)
{
    QByteArray data;
    // Cut to eight bits, i * 7 gives 120 different values, so a lost, doubled or swapped byte is
    // noticed. Among them are 0 at i = 0, a line feed at i = 38 and a carriage return at i = 75,
    // which must pass through as plain data.
    for (int i = 0; i < 120; ++i)
        data += char(i * 7);
    const QList<QByteArray> frames = G2ComNav::CorrectionFrames(data);
    // 120 bytes split into 55 + 55 + 10. The checks below are ASSERTs where a wrong value would
    // make the later indexing run past the end of a frame.
    ASSERT_EQ(frames.size(), 3);
    QByteArray joined;
    for (const QByteArray& f : frames) {
        ASSERT_TRUE(f.startsWith(QByteArray("$$VD\x18", 5)));
        const int n = static_cast<unsigned char>(f[5]);
        // Five bytes of header and the count make 6, then come the n data bytes, then the sum and
        // the line end, 3 more. The first frame is therefore 64 bytes long and the last one 19.
        ASSERT_EQ(f.size(), 6 + n + 3);
        unsigned char sum = 0;
        // The sum takes in the header after "$$", the count and the data, so it ends just before
        // its own place at 6 + n.
        for (qsizetype i = 2; i < 6 + n; ++i)
            sum ^= static_cast<unsigned char>(f[i]);
        EXPECT_EQ(static_cast<unsigned char>(f[6 + n]), sum);
        EXPECT_TRUE(f.endsWith("\r\n"));
        joined += f.mid(6, n);
    }
    EXPECT_EQ(static_cast<unsigned char>(frames[0][5]), 55);
    EXPECT_EQ(static_cast<unsigned char>(frames[2][5]), 10);
    EXPECT_EQ(joined, data);
    // The text frames carry their sum differently: after a '*', as two upper case hex digits
    // padded with a zero.
    EXPECT_EQ(G2ComNav::AppendChecksum("$$00118readpara"),
              QByteArray("$$00118readpara*") +
                  QByteArray::number([] {
                      unsigned s = 0;
                      // This loop includes the two '$', unlike the ones for the binary frames. Two
                      // equal characters cancel out in an exclusive or, so the result is the same
                      // either way.
                      for (char c : QByteArray("$$00118readpara"))
                          s ^= static_cast<unsigned char>(c);
                      return s;
                  }(), 16).toUpper().rightJustified(2, '0'));
}

// In the rover cases com1 is cleared only if the log list shows a binary log there; otherwise only
// com2 is. Connecting to a mountpoint adds its own line and a second "saveconfig" to the rover
// lines. A rejected mountpoint name drops that one line and makes the result 0, but the closing
// "saveconfig" is still sent.
TEST(DriverComNav, RoverBaseAndSourceTableLines)
{
    // Makes the setup for one correction format. The inner lambda copies format and set, since it
    // is called from the table long after this call has returned.
    const auto base = [](int format, int set) {
        return [=](structProfileG2& p, Driver& d) {
            p.Correction.Message = format;
            p.Correction.MsgRTCM = set;
            // The port is set by hand because StartBaseOutput is called here without StartDataLink
            // before it. It is the port named in "unlogall com1" and in each of the log lines.
            d.m_LinkPortName = "com1";
        };
    };
    // The position is printed with ten decimals and the height with three. The 12 is the station
    // number that ends the "dgpstxid" line.
    const auto start = [](Driver& d) { return d.StartBaseOutput(51.5, -0.25, 45.0, 12); };
    const Lines fix = {"unlogall com1", "fix position 51.5000000000 -0.2500000000 45.000"};
    // Closes the base lines in each case, even if a log was refused or the format has no lines of
    // its own.
    const Lines save = {"saveconfig"};
    const auto modem = [](structProfileG2& p, Driver&) { p.Correction.Mode = 8; };
    // Correction.Message picks the lines: 1 the rtcm lines, 2 rtcmv3 with 1004 and 1012, 4 cmr, 32
    // the messages ending in 4 (1074, 1084, 1124), 64 those ending in 5. For format 1 MsgRTCM
    // picks the observation logs, and set 3 leaves only "rtcm3b". Format 8 sends neither a
    // "dgpstxid" line nor a log, and still counts as a success.
    const QList<Case> cases = {
        {"rtcm2 set 1", base(1, 1), start, 1,
         fix + Lines{"dgpstxid rtcm 12", "log com1 rtcm3b ontime 15.0", "log com1 rtcm1819b ontime 1.0",
                     "log com1 rtcm31b ontime 1.0"} + save},
        {"rtcm2 set 2", base(1, 2), start, 1,
         fix + Lines{"dgpstxid rtcm 12", "log com1 rtcm3b ontime 15.0", "log com1 rtcm1b ontime 1.0"} + save},
        {"rtcm2 set 4", base(1, 4), start, 1,
         fix + Lines{"dgpstxid rtcm 12", "log com1 rtcm3b ontime 15.0", "log com1 rtcm1b ontime 1.0",
                     "log com1 rtcm1819b ontime 1.0", "log com1 rtcm31b ontime 1.0"} + save},
        {"rtcm2 set 3", base(1, 3), start, 1,
         fix + Lines{"dgpstxid rtcm 12", "log com1 rtcm3b ontime 15.0"} + save},
        {"rtcm3", base(2, 1), start, 1,
         fix + Lines{"dgpstxid rtcmv3 12", "log com1 rtcm1004b ontime 1", "log com1 rtcm1005b ontime 5",
                     "log com1 rtcm1012b ontime 1", "log com1 rtcm1033b ontime 10"} + save},
        {"cmr", base(4, 1), start, 1,
         fix + Lines{"dgpstxid cmr 12", "log com1 cmrobsb ontime 1.0", "log com1 cmrrefb ontime 10.0"} + save},
        {"msm4", base(32, 1), start, 1,
         fix + Lines{"dgpstxid rtcmv3 12", "log com1 rtcm1005b ontime 5", "log com1 rtcm1033b ontime 10",
                     "log com1 rtcm1074b ontime 2", "log com1 rtcm1084b ontime 2", "log com1 rtcm1124b ontime 2 1"} +
             save},
        {"msm5", base(64, 1), start, 1,
         fix + Lines{"dgpstxid rtcmv3 12", "log com1 rtcm1005b ontime 5", "log com1 rtcm1033b ontime 10",
                     "log com1 rtcm1075b ontime 2", "log com1 rtcm1085b ontime 2", "log com1 rtcm1125b ontime 2 1"} +
             save},
        {"0x8000", base(0x8000, 1), start, 1,
         fix + Lines{"dgpstxid rtcmv3 12", "log com1 rtcm1104b ontime 3", "log com1 rtcm1004b ontime 3 1",
                     "log com1 rtcm1012b ontime 3 2", "log com1 rtcm1005b ontime 5", "log com1 rtcm1033b ontime 10"} +
             save},
        {"other format", base(8, 1), start, 1, fix + save},
        {"base, a log refused", base(4, 1), start, 0,
         fix + Lines{"dgpstxid cmr 12", "log com1 cmrobsb ontime 1.0", "log com1 cmrrefb ontime 10.0"} + save, 4, {},
         {"log com1 cmrobsb ontime 1.0"}},
        {"rover", noSetup, [](Driver& d) { return d.SetRoverCorrectionInput(2); }, 1,
         {"fix none", "log loglista", "unlogall com2", "rtkobsmode 0", "rtksource auto", "saveconfig"}},
        {"rover, binary logs on com1", noSetup,
         [](Driver& d) { return d.SetRoverCorrectionInput(2) == 1 && d.m_Com1Binary == 1 ? 1 : 0; }, 1,
         {"fix none", "log loglista", "unlogall com1", "unlogall com2", "rtkobsmode 0", "rtksource auto",
          "saveconfig"},
         4, {{"log loglista", "COM1,BESTPOSB,BINARY,ONTIME,1.0,0.0,HOLD\r\nOK!"}}},
        {"source table by the modem", modem,
         [](Driver& d) { return d.GetNtripSourcetableViaReceiver(0) == 1 && d.m_Sourcetable.GetCount() == 2 ? 1 : 0; },
         1, {"tst setcors caster.example 2101 surveyor s3cret"}},
        // Outside the caster set-up an "OK!" does not answer the request.
        {"source table answered OK only", modem, [](Driver& d) { return d.GetNtripSourcetableViaReceiver(0); }, 0,
         {"tst setcors caster.example 2101 surveyor s3cret"}, 4,
         {{"tst setcors caster.example 2101 surveyor s3cret", "OK!"}}},
        {"source table already read", modem,
         [](Driver& d) {
             // One entry is in the table beforehand. The request then succeeds without a line to
             // the receiver, so a table once read is not fetched again.
             G2DataNTRIPMountpoint m;
             m.m_Mountpoint = QStringLiteral("KEPT");
             d.m_Sourcetable.AddMountpoint(m);
             return d.GetNtripSourcetableViaReceiver(0);
         },
         1, {}},
        {"source table, password with a blank", [](structProfileG2& p, Driver&) {
             p.Correction.Mode = 8;
             // The command separates its words by blanks, so this password would fall apart into
             // two words. The expected outcome is a 0 with nothing sent.
             std::strcpy(p.NTRIP.Password, "a b");
         },
         [](Driver& d) { return d.GetNtripSourcetableViaReceiver(0); }, 0, {}},
        {"source table, no link", noSetup, [](Driver& d) { return d.GetNtripSourcetableViaReceiver(0); }, 1, {}},
        {"ntrip by the modem", modem, [](Driver& d) { return d.ConnectNtripViaReceiver("NEAR01", 0, 1); }, 1,
         {"fix none", "log loglista", "unlogall com2", "rtkobsmode 0", "rtksource auto", "saveconfig",
          "tst setcorsmp NEAR01 client", "saveconfig"}},
        // A caster's mountpoint name with a line end is not passed on.
        {"ntrip, mountpoint with a line end", modem,
         [](Driver& d) { return d.ConnectNtripViaReceiver("NEAR01\r\nfreset", 0, 1); }, 0,
         {"fix none", "log loglista", "unlogall com2", "rtkobsmode 0", "rtksource auto", "saveconfig", "saveconfig"}},
        {"link info rover", noSetup, [](Driver& d) { return int(d.GetLinkInfoFields()); }, 0x65, {}},
        {"link info reference",
         [](structProfileG2& p, Driver&) { p.Mode = 16; }, [](Driver& d) { return int(d.GetLinkInfoFields()); }, 0, {}},
    };
    runCases(cases);
}

TEST(DriverComNav, DataLinksByTypeAndSubType)
{
    // The type goes to Correction.Mode and the sub type to Mobile.Mode. Message 2 fixes the format
    // to the one baseOutput spells out. The receiver's number stands in as user and password of
    // the caster link when no credentials are set, hence "1220458 1220458" in the expected lines.
    const auto link = [](int type, int sub) {
        return [=](structProfileG2& p, Driver& d) {
            p.Correction.Mode = type;
            p.Mobile.Mode = sub;
            p.Correction.Message = 2;
            d.m_ReceiverId = "1220458";
        };
    };
    // The first argument is the request: 1 sets up a rover, 2 a base, and 3 and 4 read and write
    // the radio. The position and the station number 7 appear only in the lines of the base.
    const auto rover = [](Driver& d) { return d.StartDataLink(1, HWND(0), 51.5, -0.25, 45.0, 7); };
    const auto base = [](Driver& d) { return d.StartDataLink(2, HWND(0), 51.5, -0.25, 45.0, 7); };
    const Lines head = {"unlogall thisport", "unlogall gprs"};
    // There is no "unlogall com1" here because the bench's ordinary log list names no binary log
    // on that port.
    const Lines roverInput = {"fix none", "log loglista", "unlogall com2", "rtkobsmode 0", "rtksource auto",
                              "saveconfig"};
    // The base lines are the same for all links apart from the port: com1 for the external radio,
    // com2 for the internal one, gprs for the modem.
    const auto baseOutput = [](const char* port) {
        const QByteArray p(port);
        return Lines{"unlogall " + p, "fix position 51.5000000000 -0.2500000000 45.000", "dgpstxid rtcmv3 7",
                     "log " + p + " rtcm1004b ontime 1", "log " + p + " rtcm1005b ontime 5",
                     "log " + p + " rtcm1012b ontime 1", "log " + p + " rtcm1033b ontime 10", "saveconfig"};
    };
    // Radio and modem are never on together: the one is switched off before the other comes on.
    // The internal radio cases show the same order the other way round.
    const Lines modemUp = {"set datalink radio off", "set datalink gprs on", "tst connect com2 gprs"};
    // All cases end in output(1), the refused ones too, so a failed link still leaves the receiver
    // sending positions. What a failure skips differs: a refused "interfacemode gprs" ends the
    // server branch at once, while an APN that cannot be sent loses only its own line and the
    // caster line still follows. In both the result is 0.
    const QList<Case> cases = {
        {"external radio, rover", link(2, 0), rover, 1,
         head + Lines{"com com1 38400", "set datalink radio off", "set datalink gprs off"} + roverInput + output(1)},
        {"external radio, base", link(2, 0), base, 1,
         head + Lines{"com com1 38400", "set datalink radio off", "set datalink gprs off"} + baseOutput("com1") +
             output(1)},
        {"internal radio, rover", link(4, 0), rover, 1,
         head + Lines{"set datalink gprs off", "set datalink radio on", "interfacemode com2 auto auto on"} +
             roverInput + output(1)},
        {"internal radio, base", link(4, 0), base, 1,
         head + Lines{"set datalink gprs off", "set datalink radio on", "interfacemode com2 auto auto on"} +
             baseOutput("com2") + output(1)},
        {"internal radio, read", link(4, 0), [](Driver& d) { return d.StartDataLink(3, HWND(0), 0, 0, 0, 0); }, 1,
         head + Lines{"set datalink gprs off", "set datalink radio on"} + output(1)},
        {"internal radio, write", link(4, 0), [](Driver& d) { return d.StartDataLink(4, HWND(0), 0, 0, 0, 0); }, 1,
         head + Lines{"set datalink gprs off", "set datalink radio on"} + output(1)},
        // The radio does not answer: nothing more is set up.
        {"internal radio silent", link(4, 0), rover, 0,
         head + Lines{"set datalink gprs off", "set datalink radio on"} + output(1), 4, {}, {"$$0011"}},
        {"modem to a server, rover", link(8, 2), rover, 1,
         head + modemUp + Lines{"interfacemode gprs auto auto on", "set datalink gsm Client 10.1.2.3"} + roverInput +
             output(1)},
        {"modem as server, base", link(8, 2), base, 1,
         head + modemUp + Lines{"set datalink gsm Server"} + baseOutput("gprs") + output(1), 16},
        // A refused step ends the branch: no client set-up, no rover input.
        {"modem to a server, refused", link(8, 2), rover, 0, head + modemUp + Lines{"interfacemode gprs auto auto on"} +
                                                                 output(1),
         4, {}, {"interfacemode gprs auto auto on"}},
        {"modem ntrip", link(8, 8), rover, 1,
         head + modemUp + Lines{"tst setgprs internet.example gsmuser gsmpass", "interfacemode gprs auto auto on",
                                "tst setcors caster.example 2101 surveyor s3cret"} +
             output(1)},
        {"modem caster link, rover", link(8, 2048), rover, 1,
         head + modemUp + Lines{"tst setgprs internet.example gsmuser gsmpass",
                                "tst setcors second.example 2102 1220458 1220458", "tst setcorsmp ROVERMP client",
                                "interfacemode gprs auto auto on"} +
             output(1)},
        {"modem caster link, base", link(8, 2048), base, 1,
         head + modemUp + Lines{"tst setgprs internet.example gsmuser gsmpass",
                                "tst setcors second.example 2102 1220458 1220458", "tst setcorsmp 1220458 server"} +
             baseOutput("gprs") + output(1),
         16},
        {"modem, apn with a line end", [link](structProfileG2& p, Driver& d) {
             link(8, 8)(p, d);
             // Inside a command the line end would make "freset" a line of its own. The expected
             // list therefore has no "tst setgprs" line at all.
             std::strcpy(p.Mobile.GSM.APN, "apn\r\nfreset");
         },
         rover, 0,
         head + modemUp + Lines{"interfacemode gprs auto auto on", "tst setcors caster.example 2101 surveyor s3cret"} +
             output(1)},
        {"no link", link(1, 0), rover, 1, head + output(1)},
    };
    runCases(cases);
}

TEST(DriverComNav, InternalRadioFramesCarryTheReadSettings)
{
    // 1 is the rover, 2 the base and 4 the writing of settings. The first two read the radio
    // before they set it; writing takes what the driver already holds.
    for (const int request : {1, 2, 4}) {
        InstrumentType type(4);
        Bench b;
        fillProfile(b.config.WorkingProfile);
        b.config.WorkingProfile.Correction.Mode = 4;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        if (request == 4) {
            // Writing sends what the radio page holds, read before.
            d.m_RadioConfig.m_CurrentFrequency = 463125000.0;
            // The protocol number 3 and the power number 1 are the "31" at the end of the expected
            // frame; the texts do not appear in it.
            d.m_RadioConfig.AddProtocol(3, QStringLiteral("Transparent"), 1);
            d.m_RadioConfig.AddPower(1, QStringLiteral("1 W"), 1);
        }
        EXPECT_EQ(d.StartDataLink(request, HWND(0), 51.5, -0.25, 45.0, 7), 1) << request;
        // One digit of the frame tells the role, 0 for the base and 1 for the rover. Writing uses
        // 1 as well.
        const QByteArray role = request == 2 ? "0" : "1";
        QList<QByteArray> want;
        if (request != 4)
            want.append(G2ComNav::AppendChecksum("$$00118readpara"));
        // The frequency is sent in hundreds: 463125000 becomes 4631250. For a rover the frame text
        // is thus "$$0000A4631250131" before its checksum.
        want.append(G2ComNav::AppendChecksum("$$0000A4631250" + role + "31"));
        EXPECT_EQ(b.receiver.takenFrames(), want) << request;
        EXPECT_EQ(d.m_RadioConfig.m_CurrentFrequency, 463125000.0) << request;
        // Exactly one pause is expected for each of the three requests.
        EXPECT_EQ(d.pauses, QList<int>{10000}) << request;
    }
}

// m_AlertFlag stands for a running link. The first part checks that it follows the result of
// StartDataLink, the second that StopDataLink clears it.
TEST(DriverComNav, TheLinkRunsOnlyWhenItWasSetUpAndStopsWithItsLines)
{
    struct LinkCase
    {
        const char* name;
        int type, sub;
        QSet<QByteArray> silent;
        int result;
    };
    // The refusals sit at different depths: one among the radio and modem switches, the other in
    // the rover lines, after the modem has been connected.
    const LinkCase cases[] = {
        {"external radio", 2, 0, {}, 1},
        {"external radio refused", 2, 0, {"set datalink gprs off"}, 0},
        {"modem rover input refused", 8, 2, {"log loglista"}, 0},
    };
    for (const LinkCase& c : cases) {
        InstrumentType type(4);
        Bench b;
        b.receiver.silent = c.silent;
        fillProfile(b.config.WorkingProfile);
        b.config.WorkingProfile.Correction.Mode = c.type;
        b.config.WorkingProfile.Mobile.Mode = c.sub;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(d.StartDataLink(1, HWND(0), 0, 0, 0, 0), c.result) << c.name;
        // Comparing with the result covers both directions: 1 after a complete set-up and 0 after
        // a refusal at either depth.
        EXPECT_EQ(d.m_AlertFlag.load(), c.result) << c.name;
        // Expected after the refused set-ups as well, so a failure may not leave the check
        // switched off.
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1) << c.name;
    }
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Set by hand, since no link is started on this bench; otherwise the 0 expected after stopping
    // would hold without StopDataLink doing a thing.
    d.m_AlertFlag = 1;
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    EXPECT_EQ(b.lines(), (Lines{"tst setcors disconn", "set datalink radio off", "set datalink gprs off",
                                "unlogall gprs", "saveconfig"}));
    EXPECT_EQ(d.pauses, QList<int>{8000});
}

TEST(DriverComNav, CasterLinkCredentialsAreSealedSettingsAndNeverTraced)
{
    InstrumentType type(4);
    Bench b;
    fillProfile(b.config.WorkingProfile);
    b.config.WorkingProfile.Correction.Mode = 8;
    b.config.WorkingProfile.Mobile.Mode = 2048;
    Driver d(&b.config);
    d.m_ReceiverId = "1220458";
    // Set on the class and not on the driver, so the values do not end with d. While they are set
    // they take the place of the receiver's number.
    G2ComNav::SetCasterLinkCredentials("fielduser", "fieldpass");
    EXPECT_EQ(d.CasterLinkUser(), "fielduser");
    EXPECT_EQ(d.CasterLinkPassword(), "fieldpass");
    qvtest::TempFolder dir;
    CGPSSerial::SetTraceSetting(1);
    d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, HWND(0), 0, 0, 0, 0), 1);
    d.Port().Close();
    CGPSSerial::SetTraceSetting(0);
    // The receiver must get the real credentials; only the trace has to do without them.
    EXPECT_TRUE(b.lines().contains("tst setcors second.example 2102 fielduser fieldpass"));
    const QByteArray traced = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Without this check an empty trace would pass the loop below, because it contains no secret
    // either.
    EXPECT_TRUE(traced.contains("tst setcors")) << traced.left(400).constData();
    for (const char* secret : {"fieldpass", "fielduser", "gsmpass", "gsmuser"})
        EXPECT_FALSE(traced.contains(secret)) << secret;
    // Empty values bring back the receiver's number as user, which the caster link cases in the
    // table of data links count on.
    G2ComNav::SetCasterLinkCredentials("", "");
    EXPECT_EQ(d.CasterLinkUser(), "1220458");
}

TEST(DriverComNav, TheFactoryMakesItForItsModels)
{
    // The factory looks drivers up by class name, so the classes have to be registered before the
    // first one is made.
    G2RegisterBinaryLogDrivers();
    for (std::uint32_t model : {0x80120001u, 0x80140001u}) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(model).className));
        ASSERT_NE(dynamic_cast<G2ComNav*>(d.get()), nullptr) << std::hex << model;
        EXPECT_EQ(d->m_SupportedSystems, 0x2C);
        EXPECT_EQ(d->m_AdditionalSystems, 0x2C);
        EXPECT_EQ(d->m_PositionRate.load(), 1);
    }
}

// Here the manager chooses and opens the driver, not the test. Results arrive through the service
// callbacks, which are global and have to be put back at the end.
TEST(DriverComNav, ConnectingThroughTheManagerPublishesItsPositions)
{
    G2RegisterBinaryLogDrivers();
    // The callbacks set below refer to local variables of this test. Leaving them in place would
    // let a later driver call into variables that no longer exist.
    const G2DriverServices saved = driverServices();
    positionServices() = PositionServices();
    positionServices().showMessage = [](const QString&, const QString&) {};
    QStringList errors;
    driverServices().endWait = [&errors](const QString& e) { errors << e; };
    std::mutex lock;
    std::condition_variable arrived;
    int published = 0;
    driverServices().onPositionPublished = [&](G2Base&, const G2Data&, int mode, int) {
        // Positions are published from another thread than the one waiting below, so the counter
        // is only touched under the lock. Other modes than 1 wake the waiting thread but do not
        // count.
        std::lock_guard<std::mutex> g(lock);
        published += mode == 1 ? 1 : 0;
        arrived.notify_all();
    };
    {
        Bench b;
        fillProfile(b.config.WorkingProfile);
        // Started by hand because this test does not go through b.open.
        b.rx.start();
        G2 g2;
        g2.GetConfig().WorkingProfile = b.config.WorkingProfile;
        ASSERT_EQ(g2.Connect(nullptr), 1);
        // One entry that is empty: the wait was ended exactly once, and without an error text.
        EXPECT_EQ(errors, QStringList{QString()});
        const Lines lines = b.lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), "unlogall thisport");
        EXPECT_TRUE(lines.contains("log bestposb ontime 1.0"));
        comnav::BestPosFields f;
        f.lat = 35.5;
        f.lon = 139.25;
        f.height = 40.0;
        f.undulation = 36.5f;
        // The "OK!" between the two positions is on purpose: a text answer in the middle of the
        // logs may not cost the position after it.
        b.rx.send(comnav::bestPos(f) + "OK!\r\n" + comnav::bestPos(f, 1556, 302401000));
        std::unique_lock<std::mutex> g(lock);
        EXPECT_TRUE(arrived.wait_for(g, std::chrono::seconds(20), [&] { return published >= 2; }));
        // The callback takes the same lock. It has to be free before the manager is queried and
        // disconnected, or a position arriving now would block there.
        g.unlock();
        G2Data data;
        ASSERT_EQ(g2.GetCurrentData(&data), 1);
        EXPECT_DOUBLE_EQ(data.m_Position.m_Geod.m_Lat, 35.5);
        EXPECT_DOUBLE_EQ(data.m_Position.m_Geod.m_Lon, 139.25);
        // The published height is the sum of height and undulation: 40.0 + 36.5 = 76.5.
        EXPECT_NEAR(data.m_Position.m_Geod.m_Height, 76.5, 1e-6);
        EXPECT_EQ(data.m_Position.m_SolutionType, int(G2SolRtkFixed));
        g2.Disconnect(1, 0);
    }
    // Done after the block above has closed, so the manager and the bench are gone before the
    // callbacks change.
    driverServices() = saved;
    positionServices() = PositionServices();
    G2UnregisterDriverClass(QStringLiteral("G2ComNav"));
}

TEST(DriverComNav, TheRealBinaryStreamPublishesEveryBestPosition)
{
    // The recording is not required: without it the test is skipped and does not fail.
    QFile file(qvtest::sharedData(QStringLiteral("gnss-logs/oemv_200911218.gps")));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    const QByteArray stream = file.readAll();
    const G2DriverServices saved = driverServices();
    std::mutex lock;
    std::condition_variable arrived;
    int published = 0, solved = 0;
    driverServices().onPositionPublished = [&](G2Base&, const G2Data& data, int mode, int) {
        if (mode != 1)
            return;
        std::lock_guard<std::mutex> g(lock);
        ++published;
        // Counted apart from the total, because a position without a solution is published too. Of
        // the 49 in the recording 46 have one, so 3 must arrive without.
        solved += data.m_Position.m_SolutionType != G2SolNone ? 1 : 0;
        arrived.notify_all();
    };
    {
        Bench b;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartPositionOutput(), 1);
        b.rx.send(stream);
        std::unique_lock<std::mutex> g(lock);
        // Waits for the exact number, so a lost log runs into the timeout and the message shows
        // how far the count came. The lock is held again on return, which makes reading solved
        // below well defined.
        EXPECT_TRUE(arrived.wait_for(g, std::chrono::seconds(30), [&] { return published == 49; })) << published;
        EXPECT_EQ(solved, 46);
    }
    driverServices() = saved;
}

// The controller's own internet link: the receiver's radio and modem are
// switched off and the corrections come through the driver.
// Link type 1024 as an NTRIP server: the receiver's corrections come in on
// the forwarding port and go to the caster after its handshake.
TEST(DriverComNav, ControllerInternetLinkAsNtripServer)
{
    constexpr int kForward = 47;
    PtySink forward;
    ASSERT_FALSE(forward.Path().isEmpty());
    // The port number is redirected to the pseudo terminal before the link is started, since the
    // driver only knows the number from the profile. The mapping is not tied to the driver and is
    // taken back at the end of the test.
    IoSerialPort::SetDevicePath(kForward, QString::fromLocal8Bit(forward.Path()));
    std::mutex m;
    std::condition_variable cv;
    QByteArray hello, served;
    FakeCaster caster(
        [&](FakeCaster::Link& k, const QByteArray&) {
            // The first data on the connection is kept apart as the handshake. The answer goes out
            // only after it, and what is read from then on counts as corrections.
            const QByteArray first = k.ReadSome(5000);
            {
                std::lock_guard<std::mutex> l(m);
                hello = first;
            }
            k.Send("ICY 200 OK\r\n");
            // An empty read ends the loop, so the caster stops serving once nothing more comes.
            for (QByteArray more = k.ReadSome(5000); !more.isEmpty(); more = k.ReadSome(5000)) {
                std::lock_guard<std::mutex> l(m);
                served += more;
                cv.notify_all();
            }
        },
        0);
    Bench b;
    fillProfile(b.config.WorkingProfile);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    // Within link type 1024 this picks the role: 16 is the NTRIP server here, 8 the NTRIP client
    // and 4 the plain network client in the test below.
    p.Internet.Mode = 16;
    p.Internet.DataPort = kForward;
    p.Correction.Port.Baud = 115200;
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = std::uint16_t(caster.Port());
    std::strcpy(p.NTRIP.CasterMountpoint, "BASE");
    std::strcpy(p.NTRIP.Password, "secret");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    std::atomic<bool> done{false};
    // Runs beside StartDataLink, so data is already coming in on the port while the link is being
    // set up.
    std::thread reference([&] {
        // The reference receiver keeps producing corrections until the caster has some.
        for (int i = 0; i < 100 && !done; ++i) {
            {
                std::unique_lock<std::mutex> l(m);
                // The wait is also the pause between two blocks. 20 bytes are two blocks of ten,
                // and 100 rounds of 100 ms limit the thread to about ten seconds.
                if (cv.wait_for(l, std::chrono::milliseconds(100), [&] { return served.size() >= 20; }))
                    return;
            }
            [[maybe_unused]] const ssize_t n = ::write(forward.MasterFd(), "CORR-BLOCK", 10);
        }
    });
    const int started = d.StartDataLink(1, HWND(0), 0, 0, 0, 0);
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::seconds(10), [&] { return served.size() >= 20; });
    }
    done = true;
    // The thread must be joined before the function ends, because destroying a joinable
    // std::thread terminates the program. That is why the checks come after this line.
    reference.join();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    EXPECT_EQ(d.Internet().ForwardMode.load(), 1);
    {
        std::lock_guard<std::mutex> l(m);
        // The handshake is made of the password and CasterMountpoint from the profile; the user
        // name is not part of this line.
        EXPECT_TRUE(hello.startsWith("SOURCE secret /BASE\r\n")) << hello.constData();
        EXPECT_TRUE(served.startsWith("CORR-BLOCK")) << served.constData();
    }
    const Lines lines = b.lines();
    EXPECT_TRUE(lines.contains("com com1 115200")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("set datalink gprs off"));
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.Internet().IsSocketOpen(), 0);
    IoSerialPort::SetDevicePath(kForward, QString());
}

// Three blocks with benches of their own. The NTRIP client stops after reading the source table
// and sends no rover lines; the network client sends them once it is connected.
TEST(DriverComNav, ControllerInternetLinkAsNtripOrNetworkClient)
{
    const Lines head = {"unlogall thisport", "unlogall gprs", "set datalink radio off", "set datalink gprs off"};
    const Lines roverInput = {"fix none", "log loglista", "unlogall com2", "rtkobsmode 0", "rtksource auto",
                              "saveconfig"};
    {
        FakeCaster caster([](FakeCaster::Link& l, const QByteArray&) {
            // The table has a single STR line, which is the count of 1 expected in m_Sourcetable
            // below.
            l.Send("SOURCETABLE 200 OK\r\n\r\nSTR;NEAR01;Near;RTCM 3.2;1004(1);2;GPS;NET;DEU;52.50;13.40;1;0;sNTRIP;"
                   "none;B;N;9600;\r\nENDSOURCETABLE\r\n");
        });
        Bench b;
        fillProfile(b.config.WorkingProfile);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 1024;
        p.Internet.Mode = 8;
        std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
        p.NTRIP.Port = std::uint16_t(caster.Port());
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, HWND(0), 0, 0, 0, 0), 1);
        EXPECT_EQ(d.m_Sourcetable.GetCount(), 1);
        EXPECT_EQ(d.Internet().ForwardMode.load(), 4);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        EXPECT_EQ(b.lines().join('\n').toStdString(), (head + output(1)).join('\n').toStdString());
    }
    {
        // The host sends nothing and only holds the connection open until the driver closes it, so
        // the link can run and be stopped.
        FakeCaster host([](FakeCaster::Link& k, const QByteArray&) { k.ReadUntilClosed(10000); }, 0);
        Bench b;
        fillProfile(b.config.WorkingProfile);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 1024;
        p.Internet.Mode = 4;
        std::strcpy(p.Network.IPAddress, "127.0.0.1");
        p.Network.Port = std::uint16_t(host.Port());
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, HWND(0), 0, 0, 0, 0), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        // The rover lines stand after the radio and modem have been switched off and before the
        // position output comes back.
        EXPECT_EQ(b.lines().join('\n').toStdString(), (head + roverInput + output(1)).join('\n').toStdString());
        EXPECT_EQ(d.StopDataLink(), 1);
        EXPECT_EQ(d.Internet().IsSocketOpen(), 0);
    }
    {
        // Nobody listens: the link does not run, and the receiver is left
        // without the rover set-up.
        Bench b;
        fillProfile(b.config.WorkingProfile);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 1024;
        p.Internet.Mode = 4;
        std::strcpy(p.Network.IPAddress, "127.0.0.1");
        p.Network.Port = 1;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, HWND(0), 0, 0, 0, 0), 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        // The lines from head are sent before the connection is tried, so they appear although it
        // fails, and the position output is started again all the same.
        EXPECT_EQ(b.lines().join('\n').toStdString(), (head + output(1)).join('\n').toStdString());
    }
}
