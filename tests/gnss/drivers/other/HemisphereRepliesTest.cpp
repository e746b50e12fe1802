// The reply rules of both Hemisphere drivers as tables of (pending command,
// line) -> (verdict, what it wrote), their NMEA, the beam table and the
// "$BIN" message 1.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "HemisphereTestSupport.h"

using namespace hemisphere;

namespace {

using Two = Parser<G2Hemisphere2>;
using One = Parser<G2Hemisphere>;
// No verdict: the line does not settle the pending command, which goes on waiting. In the tables
// below 0 means accepted and 1 refused.
constexpr int kNone = -1;

// Takes its argument by value, so the caller's literal can be completed in place. trimmed()
// removes a line end, because feed() is given bare lines.
QByteArray withChecksum(QByteArray s)
{
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

} // namespace

TEST(Hemisphere2Replies, RulesGiveTheirVerdictsAndFields)
{
    struct Case
    {
        const char* pending; // as sent, CR LF added
        const char* line;
        int verdict;
        // Run after the line was fed, to read what it stored. Where one reply fills several
        // fields, the table repeats the row with another reader.
        std::function<QString(Two&)> field; // nullptr: nothing to read
        const char* value;
    };
    // The inner lambda copies i, since the parameter is gone by the time the table's reader runs.
    const auto info = [](int i) { return [i](Two& d) { return d.m_Hardware.m_Info[i]; }; };
    // A bare "$>" names no command, so the pending one decides: a relayed output command counts
    // with PORTM or PORTT at its end, but not with PORTA or without a port. A reply that names its
    // command has to fit the pending one, so "$>JBAUD,19200,OK" settles "$JBAUD,19200" and not
    // "$JI". Some values are changed on the way in: the long port name is cut to 11 characters,
    // and power 26 is stored as 27.
    const Case cases[] = {
        // Bare acknowledgements: by the pending command.
        {"$JOFF", "$>", 0, nullptr, nullptr},
        {"$JMASK,10", "$>", 0, nullptr, nullptr},
        {"$JASC,GPGGA,1", "$>", 0, nullptr, nullptr},
        {"$JASC,GPGSV,1", "$>", 0, nullptr, nullptr}, // accepted like every other output command
        {"$JASC,GLGSV,1", "$>", 0, nullptr, nullptr},
        {"$JPRN,EXCLUDE,GPS,NONE", "$>", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$JBIN,1,1,PORTM", "$>", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$JBIN,1,1", "$>", kNone, nullptr, nullptr},
        // Logging to flash goes to port T, acknowledged as port M is.
        {"$JRELAY,PORTC,$JBIN,94,1.0,PORTT", "$>", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$JASC,GPGGA,1.0,PORTT", "$>", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$JASC,GPGGA,1.0,PORTA", "$>", kNone, nullptr, nullptr},
        {"$JI", "$>", kNone, nullptr, nullptr},
        {"", "$>", kNone, nullptr, nullptr}, // nothing pending
        {"$JSAVE", "$>Unknown Command: JSAVE", 1, nullptr, nullptr},
        {"$JBAUD,19200", "$>JBAUD,19200,OK", 0, nullptr, nullptr},
        {"$JI", "$>JBAUD,19200,OK", kNone, nullptr, nullptr},
        {"$JSHOW,THISPORT", "$>JSHOW,THISPORT,PORTB", 0, [](Two& d) { return d.ControllerPort(); }, "PORTB"},
        {"$JSHOW,THISPORT", "$>JSHOW,THISPORT,PORTVERYLONGNAME0123456789ABCDEF", 0,
         [](Two& d) { return d.ControllerPort(); }, "PORTVERYLON"},
        {"$JAPP,1", "$> REBOOTING TO APPLICATION", 0, nullptr, nullptr},
        {"$JI", "$>JI,810884,1,3,09102003,01/01/1900,01/01/3003,6.1Aa01,46", 0, info(4), "46"},
        {"$JI", "$>JI,810884,1,3,09102003,01/01/1900,01/01/3003,6.1Aa01,46", 0,
         [](Two& d) { return d.published().m_LBand.m_ServiceSerial; }, "810884"},
        {"$JT", "$>JT,SX2i", 0, info(5), "SX2i"},
        {"$JK,SHOW", "$>JK,01/01/3003,0,1E,OPT=,20HZ", 0, info(6), "20HZ"},
        {"$JK,SHOW", "$>JK,01/01/3003,0,1E,OPT=,20HZ", 0, info(7), "OPT="},
        // The cyclic base query.
        {"$JRTK,17", "$>JRTK,17,35.5,138.25,990.125,LOCAL", 0,
         [](Two& d) { return QString::number(d.LocalBase().m_Height, 'f', 3); }, "990.125"},
        {"$JRTK,17", "$>JRTK,17,35.5,138.25,990.125,REMOTE", 0,
         [](Two& d) { return QString::number(d.m_Working.m_Correction.m_RefPos.m_Lon, 'f', 2); }, "138.25"},
        {"$JRTK,17", "$>JRTK,17,35.5,,990.125,LOCAL", kNone, nullptr, nullptr},
        {"$JRTK,17", "$>JRTK,17,FAILED", 1, nullptr, nullptr},
        {"$JRTK,12,1", "$>JRTK,12,OK", 0, nullptr, nullptr},
        {"$JRTK,12,1", "$>JRTK,17,OK", kNone, nullptr, nullptr},
        // Replies behind the relay prefix of port C.
        {"$JRELAY,PORTC,$GSM,STATUS", "$JRELAY,PORTC,$>GSM,STATUS,23,x,8,0", 0,
         [](Two& d) { return QStringLiteral("%1 %2 %3").arg(d.ModuleState()).arg(d.ModuleConnection()).arg(d.ModuleValue()); },
         "23 8 0"},
        {"$JRELAY,PORTC,$GSM,STATUS", "$JRELAY,PORT", kNone, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSM,STATUS", "$JRELAY,PORTC,", kNone, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSM,NTRIPGGA,ON", "$JRELAY,PORTC,$>GSM,NTRIPGGA", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSM,DIAL", "$JRELAY,PORTC,$>GSM,DIAL", kNone, nullptr, nullptr},
        {"$JRELAY,PORTC,$POWERSTATE,GSM,OFF", "$JRELAY,PORTC,$>POWERSTATE,GSM,OFF", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$JAUTOUPGRADE,OFF", "$JRELAY,PORTC,$>JAUTOUPGRADE,OFF", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSMCFG,IDLE", "$JRELAY,PORTC,$>GSMCFG,IDLE", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSMCFG,NTRIP,host,2101,MOUNT,user,pw", "$>GSMCFG,NTRIP,host,2101,MOUNT", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSMCFG,NTRIP,host,2101,MOUNT,user,pw", "$>GSMCFG,NTRIP,host,2101,OTHER", kNone, nullptr,
         nullptr},
        {"$JRELAY,PORTC,$GSMCFG,DIRECT,host,9000", "$>GSMCFG,DIRECT,host,9000", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$APNCFG,internet,,", "$>APNCFG,OK", 0, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSMCFG,NTRIP,host,2101", "$>NTRIP,SOURCETABLE 200 OK", kNone, nullptr, nullptr},
        {"$JRELAY,PORTC,$GSMCFG,NTRIP,host,2101", "$>NTRIP,STR;MOUNT;Town;RTCM 3;1004(1);2;GPS;NET;JPN;35.87;138.39;1;0;sNTRIP;none;B;N;9600;",
         kNone, [](Two& d) { return QString::number(d.m_Sourcetable.GetCount()); }, "1"},
        {"$JRELAY,PORTC,$GSMCFG,NTRIP,host,2101", "$>NTRIP,ENDSOURCETABLE", 0, nullptr, nullptr},
        {"$JHP,STATIC,NO", "$>JHP MISSING L2", 1, nullptr, nullptr},
        {"$JRELAY,PORTC,$JRADIO,VERSION", "$JRELAY,PORTC,$>JRADIO,VERSION,UHF400,2.1,B", 0,
         [](Two& d) { return d.m_RadioConfig.GetInfoValue1() + u'|' + d.m_RadioConfig.GetInfoValue2(); },
         "UHF400 B|2.1"},
        {"$JRELAY,PORTC,$JRADIO,POWER", "$>JRADIO,POWER,26", 0,
         [](Two& d) { return QString::number(d.m_RadioConfig.GetSelectedPower()); }, "27"},
        {"$JRELAY,PORTC,$JRADIO,POWER", "$>JRADIO,POWER,Please Wait...", kNone, nullptr, nullptr},
        {"$JRELAY,PORTC,$JRADIO,MODES", "$>JRADIO,MODES", kNone, nullptr, nullptr},
        {"$JRELAY,PORTC,$JRADIO,FREQUENCY", "$>JRADIO,FREQUENCY,450.125,12.5", 0,
         [](Two& d) { return QString::number(d.m_RadioConfig.m_CurrentFrequency, 'f', 0); }, "450125000"},
        {"$JPRN,EXCLUDE", "$>JPRN,EXCLUDE,GPS,NONE,GAL,NONE", 0,
         [](Two& d) { return QString::number(d.ReportedSystems()); }, "20"},
        {"$JDIFFX,INCLUDE", "$>JDIFFX,INCLUDE,SBAS", 0, [](Two& d) { return QString::number(d.AtlasIncluded()); },
         "0"},
        {"$JSAVE", "$> Save Complete", 0, nullptr, nullptr},
        // The L-band service.
        {"$JOMS", "$>JOMS,OmniSTAR,HP,VBS,x,01/02/2027,03/04/2028,90061,0,x,AB", 0,
         [](Two& d) {
             // The remaining time is given in seconds: 90061 = 86400 + 3600 + 60 + 1, shown as "1D
             // 1h 1m 1s". The date is read month first, so "03/04/2028" is the 4th of March. The
             // next row drops the last field: the line still answers the command, but no service
             // name is stored.
             const G2DataLBandInfo& l = d.published().m_LBand;
             return l.m_ServiceName + u'|' + l.m_Subscription1 + u'|' + l.m_Subscription2 + u'|' +
                    l.m_Expiry2.Format("yyyy-MM-dd") + u'|' + l.m_ServiceStatus1 + u'|' + l.m_ServiceStatus2 + u'|' +
                    l.m_ServiceId;
         },
         "OmniSTAR|n/a|VBS|2028-03-04|1D 1h 1m 1s|0|AB"},
        {"$JOMS", "$>JOMS,OmniSTAR,HP,VBS,x,01/02/2027,03/04/2028,90061,0,x", 0,
         [](Two& d) { return d.published().m_LBand.m_ServiceName; }, ""},
        {"$JLBEAM", "$>JLBEAM,Sent 1545.9850 Used 1545.9750 Baud 1200 MSV", 0,
         [](Two& d) {
             // "Sent" goes to m_Frequency and "Used" to m_Frequency2, both turned from MHz into
             // whole Hz: 1545.9850 becomes 1545985000.
             const G2DataLBandInfo& l = d.published().m_LBand;
             return QStringLiteral("%1 %2 %3").arg(l.m_Frequency, 0, 'f', 0).arg(l.m_Frequency2, 0, 'f', 0).arg(l.m_BaudRate);
         },
         "1545985000 1545975000 1200"},
        // Status lines: data, no verdict.
        {"$JI", "$PSAT,RTKSTAT,FIX,RTCM3,(,3,4,),x,y", kNone,
         [](Two& d) { return d.published().m_Correction.m_Format; }, "RTCM3"},
        {"", "$RD1,1,2,1545.985,4,20,42,8,9,10,11,3", kNone,
         [](Two& d) { return d.m_Working.m_LBand.m_TextO + u' ' + QString::number(d.m_Working.m_LBand.m_CountF); },
         "20 3"},
        // Nothing matches: no verdict, the command runs into its wait.
        {"$JI", "", kNone, nullptr, nullptr},
        {"$JI", "$>WHATEVER,1", kNone, nullptr, nullptr},
        {"$JI", "garbage", kNone, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A new parser for each row, so neither a stored value nor a pending command carries over
        // into the next one.
        Two d;
        // An empty string means that nothing is pending, not that an empty command was sent;
        // pend() is skipped for it.
        const QByteArray pending = *c.pending ? QByteArray(c.pending) + "\r\n" : QByteArray();
        if (!pending.isEmpty())
            d.pend(pending);
        EXPECT_EQ(d.feed(c.line), c.verdict) << c.pending << " <- " << c.line;
        if (c.field)
            EXPECT_EQ(c.field(d), QString::fromUtf8(c.value)) << c.pending << " <- " << c.line;
    }
}

TEST(Hemisphere2Replies, FileListingAndMediumReplies)
{
    Two d;
    // Set by hand because no RequestFileList runs here.
    d.SetFileListing(1);
    d.pend("$JFLASH,DIR\r\n");
    EXPECT_EQ(d.feed("$>JFLASH,LOG001.BIN"), 0);
    // Neither this line nor the card entry without a size below gives a verdict or adds a file,
    // which leaves the count at 2.
    EXPECT_EQ(d.feed("$>JFLASH"), kNone);
    d.pend("$JRELAY,PORTC,$JSD,DIR\r\n");
    EXPECT_EQ(d.feed("$JRELAY,PORTC,$>JSD,FILE,LOG002.BIN,2048"), 0);
    EXPECT_EQ(d.feed("$JRELAY,PORTC,$>JSD,FILE,LOG003.BIN"), kNone);
    ASSERT_EQ(d.m_FileList.GetFileCount(), 2);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Name, QStringLiteral("LOG001.BIN"));
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_Size, 2048);
    // The listing carries no date, so the entry gets this fixed one. It must not be taken for the
    // time the file was written.
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_DateTime.Format(), QStringLiteral("1900-01-01 01:01:01"));
    // Ended before the next replies: "$>JFLASH,CONNECTED" has the same form as a flash entry such
    // as "$>JFLASH,LOG001.BIN".
    d.SetFileListing(0);

    struct Case
    {
        const char* pending;
        const char* line;
        int verdict;
    };
    // These rows share one parser, unlike the big table above, because presence, free space and
    // file name are read from it after the loop. The last row repeats a valid reply under a
    // command it does not belong to.
    const Case cases[] = {
        {"$JFLASH,QUERYCONNECT", "$>JFLASH,CONNECTED", 0},
        {"$JRELAY,PORTC,$JSD,FREESPACE", "$JRELAY,PORTC,$>JSD,FREESPACE,1048576", 0},
        {"$JRELAY,PORTC,$JSD,FILE,NAME", "$JRELAY,PORTC,$>JSD,FILE,NAME,LOG009.BIN", 0},
        {"$JFLASH,FILE,OPEN", "$>JFLASH,FILE,OPEN", 0},
        {"$JFLASH,FORMAT", "$>JFLASH,FORMAT", kNone},
        {"$JI", "$>JFLASH,CONNECTED", kNone},
    };
    for (const Case& c : cases) {
        d.pend(QByteArray(c.pending) + "\r\n");
        EXPECT_EQ(d.feed(c.line), c.verdict) << c.pending;
    }
    EXPECT_EQ(d.MediumPresent(), 1);
    std::uint64_t free = 0;
    EXPECT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
    // Bytes come in and units of 1024 are kept: 1048576 / 1024 = 1024.
    EXPECT_EQ(free, 1024u);
    EXPECT_EQ(d.LogFileName(), QStringLiteral("LOG009.BIN"));

    // A card with more than 4 GiB free: the count is not cut to 32 bits.
    d.pend("$JRELAY,PORTC,$JSD,FREESPACE\r\n");
    // 12884901888 is exactly three times 2^32, so a count cut to 32 bits would come out as 0 and
    // not as some merely smaller number.
    EXPECT_EQ(d.feed("$JRELAY,PORTC,$>JSD,FREESPACE,12884901888"), 0);
    EXPECT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
    EXPECT_EQ(free, 12582912u);
}

TEST(Hemisphere2Replies, BeamTableKeepsTwelveDistinctBeamsInRange)
{
    Two d;
    d.pend("$JLBEAM\r\n");
    // The "Sent" line answers the command and opens the table; the beam lines that follow fill it
    // without a verdict of their own.
    ASSERT_EQ(d.feed("$>JLBEAM,Sent 1545.9850 Used 1545.9850 Baud 1200"), 0);
    // Writes the frequency with four fixed decimals and the longitude in brackets, the form the
    // beam lines have.
    const auto beam = [&](double mhz, int longitude) {
        return d.feed(QByteArray("$>JLBEAM,") + QByteArray::number(mhz, 'f', 4) + ",1200,x,7,(" +
                      QByteArray::number(longitude) + ")");
    };
    EXPECT_EQ(beam(1525.1450, -101), kNone);
    EXPECT_EQ(beam(1525.1450, -101), kNone); // repeated: kept once
    EXPECT_EQ(beam(1525.1450, 181), kNone);  // no such longitude
    EXPECT_EQ(beam(1525.1450, -181), kNone);
    EXPECT_EQ(d.BeamCount(), 1);
    // One beam is stored already. The passes i = 1 to 11 fill the table to twelve, and i = 12, at
    // 1542 MHz, is the one dropped; slot 11 therefore holds 1541 MHz.
    for (int i = 1; i < 13; ++i)
        beam(1530.0 + i, 10 * i);
    EXPECT_EQ(d.BeamCount(), 12); // the thirteenth is dropped
    const G2DataLBandInfo l = d.published().m_LBand;
    // The table keeps the order of arrival, with the frequency in Hz, the longitude and the fourth
    // field under the same index in three arrays.
    EXPECT_EQ(l.m_HpSatellites[0], 1525145000);
    EXPECT_EQ(l.m_SatArray2[0], -101);
    EXPECT_EQ(l.m_SatArray3[0], 7);
    EXPECT_EQ(l.m_HpSatellites[11], 1541000000);
    // The next query starts the table afresh.
    ASSERT_EQ(d.feed("$>JLBEAM,Sent 1545.9850 Used 1545.9850 Baud 1200"), 0);
    EXPECT_EQ(d.BeamCount(), 0);
    // Tried again on an empty table. The earlier line with 181 had the frequency of a stored beam,
    // so its count would have stayed at 1 through the rule on repeats as well.
    EXPECT_EQ(beam(1525.1450, 181), kNone);
    EXPECT_EQ(d.BeamCount(), 0);
}

// A beam whose key in Hz or whose value an int cannot hold is refused and
// not stored; the beams around it are.
TEST(Hemisphere2Replies, ABeamPastAnIntIsRefused)
{
    // An int ends at 2147483647. 2147.4830 MHz is 2147483000 Hz and fits, 2147.4840 MHz is
    // 2147484000 Hz and does not. The value -2147483648.5 passes because cutting off its fraction
    // gives -2147483648, the lowest int, whereas 2147483648 is one past the highest.
    const struct
    {
        QByteArray frequency, value;
        int verdict;
    } cases[] = {
        {"2147.4830", "7", kNone},          {"2147.4840", "7", kRefused},  {"2147.4900", "7", kRefused},
        {"-2147.4840", "7", kRefused},      {"1e300", "7", kRefused},      {"1545.0000", "2147483648", kRefused},
        {"1545.0000", "-2147483648.5", kNone}, {"1545.0000", "1e20", kRefused},
    };
    for (const auto& c : cases) {
        Two d;
        d.pend("$JLBEAM\r\n");
        ASSERT_EQ(d.feed("$>JLBEAM,Sent 1545.9850 Used 1545.9850 Baud 1200"), 0);
        // A beam on either side of the tested one shows that a refusal neither damages what is
        // stored nor blocks what follows.
        ASSERT_EQ(d.feed("$>JLBEAM,1525.1450,1200,x,7,(-101)"), kNone);
        EXPECT_EQ(d.feed("$>JLBEAM," + c.frequency + ",1200,x," + c.value + ",(10)"), c.verdict) << c.frequency.constData();
        EXPECT_EQ(d.BeamCount(), c.verdict == kNone ? 2 : 1) << c.frequency.constData();
        ASSERT_EQ(d.feed("$>JLBEAM,1530.0000,1200,x,8,(20)"), kNone);
        const G2DataLBandInfo l = d.published().m_LBand;
        // Index 2 if the tested beam was kept, 1 if it was refused. Finding the 1530 MHz beam
        // there means that a refused one leaves no gap.
        const int last = d.BeamCount() - 1;
        EXPECT_EQ(l.m_HpSatellites[last], 1530000000) << c.frequency.constData();
        EXPECT_EQ(l.m_SatArray3[last], 8) << c.frequency.constData();
        EXPECT_EQ(l.m_HpSatellites[0], 1525145000) << c.frequency.constData();
    }
}

TEST(Hemisphere2Replies, NmeaFillsDeviationsSatellitesAndTheBaseId)
{
    Two d;
    // Complete with its checksum, this one is read, and its last field becomes the station id
    // "0123". The shorter line after it ends in "0999", which must not show up in the published
    // data.
    EXPECT_EQ(d.feed(withChecksum("$GPGGA,055911.00,3552.37449,N,13823.38721,E,4,08,1.17,956.1,M,38.3,M,2.0,0123")),
              kNone);
    // A GGA of 15 fields is not read.
    EXPECT_EQ(d.feed("$GPGGA,055911.00,3552.37449,N,13823.38721,E,4,08,1.17,956.1,M,38.3,M,2.0,0999"), kNone);
    // The last three numbers are the deviations of latitude, longitude and height. The error
    // ellipse before them, 0.011 and 0.012, must not be mistaken for them.
    EXPECT_EQ(d.feed(withChecksum("$GPGST,055911.00,1.2,0.011,0.012,45,0.021,0.022,0.033")), kNone);
    EXPECT_EQ(d.feed(withChecksum("$GNGSA,A,3,01,03,06,,,,,,,,,,9999.0,9999.0,9999.0")), kNone);
    // The deviations go out with the next binary position.
    EXPECT_EQ(d.published().m_Position.m_Geod.m_SdLat, 0.0);
    // The binary message triggers the publishing, so what the NMEA lines left in the working data
    // becomes visible with it.
    d.feed(bin1(Bin1()));
    G2Data p = d.published();
    EXPECT_EQ(p.m_Correction.m_StationId, QStringLiteral("0123"));
    // GGA carries no position for this class: the binary message does.
    EXPECT_EQ(p.m_Position.m_Geod.m_Lat, Bin1().lat);
    EXPECT_EQ(p.m_Position.m_Geod.m_SdLat, 0.021);
    EXPECT_EQ(p.m_Position.m_Geod.m_SdHeight, 0.033);
    // The receiver sends 9999.0 when it has no value, and that is stored as 0. The real figures
    // fed next must replace it, so the zero is no lasting state.
    EXPECT_EQ(d.m_Working.m_Satellites.m_Pdop, 0.0);
    EXPECT_EQ(d.m_Working.m_Satellites.m_Hdop, 0.0);
    EXPECT_EQ(d.feed(withChecksum("$GNGSA,A,3,01,03,06,,,,,,,,,,1.8,0.9,1.5")), kNone);
    EXPECT_EQ(d.m_Working.m_Satellites.m_Pdop, 1.8);
    EXPECT_EQ(d.m_Working.m_Satellites.m_Vdop, 1.5);
}

// Without a tilt sensor no epoch may be refused for tilt: a position left at
// its defaults counts as tilted over the limit, and no point could be
// averaged.
TEST(Hemisphere2Binary, PositionIsNotHeldToATiltLimit)
{
    Two d;
    d.feed(bin1(Bin1()));
    const G2Data p = d.published();
    EXPECT_EQ(p.m_Position.m_Geod.m_Lat, Bin1().lat);
    // Both flags are checked on a parser without a configuration, where nothing could have
    // switched the tilt handling off.
    EXPECT_EQ(p.m_Position.m_TiltEnabled, 0);
    EXPECT_EQ(p.m_Position.m_TiltOverLimit, 0);
}

TEST(Hemisphere2Binary, NavigationModesGiveSolutionAndText)
{
    struct Case
    {
        int mode;
        int solution;
        const char* text;
    };
    // Solution and text are chosen separately: mode 2 is an autonomous solution whose text reads
    // "No solution", and modes 12 and 15 have an Atlas text but count as no solution. 0x86 is 0x80
    // + 6, so the top bit has to be masked off before the mode is looked up.
    const Case cases[] = {
        {2, G2SolAutonomous, "No solution"},
        {4, G2SolDifferential, "DGPS"},
        {5, G2SolRtkFloat, "RTK float"},
        {0x86, G2SolRtkFixed, "RTK fixed"},
        {7, G2SolRtkFloat, "RTK float (SureFix enabled)"},
        {8, G2SolRtkFixed, "RTK integer fixed (SureFix enabled)"},
        {9, G2SolRtkFixed, "RTK SureFixed"},
        {10, G2SolRtkFixed, "aRTK integer fixed"},
        {11, G2SolRtkFloat, "aRTK float"},
        {12, G2SolNone, "aRTK Atlas converged"},
        {15, G2SolNone, "Atlas un-converged"},
        {0, G2SolNone, "No solution"},
        {3, G2SolNone, "No solution"},
    };
    for (const Case& c : cases) {
        Two d;
        Bin1 b;
        b.mode = c.mode;
        // A binary message answers no command, so even a good one gives no verdict.
        EXPECT_EQ(d.feed(bin1(b)), kNone) << c.mode;
        const G2Data p = d.published();
        EXPECT_EQ(p.m_Position.m_SolutionType, c.solution) << c.mode;
        EXPECT_EQ(p.m_LBand.m_TrackingState, QLatin1String(c.text)) << c.mode;
    }
}

TEST(Hemisphere2Binary, PositionTimeHeadingAndCorrectionAge)
{
    // Declared before the parser that gets its address, and so destroyed after it.
    CGPSConfig config;
    config.WorkingProfile.Antenna.Model = 175;
    config.WorkingProfile.Antenna.Height = 2.0;
    const double antenna = config.GetAntennaHeight(1);
    // Guards the height check below: with an antenna height of 0 it would pass even if nothing
    // were subtracted.
    ASSERT_GT(antenna, 1.0);
    Two d(&config);
    Bin1 b;
    b.seconds = 108094.6; // rounds to the next second
    b.north = -3.0f;
    b.east = -4.0f;
    b.age = 3;
    d.feed(bin1(b));
    G2Data p = d.published();
    G2DateTime want;
    // 108094.6 s is rounded, not cut, so the expected time is built from 108095 and not from
    // 108094.
    G2BaseHelpers::GpsTimeToDate(want, 1481, 108095);
    EXPECT_EQ(p.m_Position.m_Time.Format(), want.Format());
    EXPECT_EQ(p.m_Position.m_TimeBase, 2);
    EXPECT_EQ(p.m_Position.m_Geod.m_Lat, b.lat);
    // The message gives the height of the antenna; the published one is lower by the antenna
    // height, which is published beside it.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Height, double(b.height) - antenna, 1e-9);
    EXPECT_EQ(p.m_Position.m_AntennaHeight, antenna);
    EXPECT_EQ(p.m_Satellites.m_SatsUsed, 8);
    // North -3 and east -4 make a speed of exactly 5.
    EXPECT_NEAR(p.m_Position.m_Speed, 5.0, 1e-6);
    // South-west bound: 90 - atan2(-3, -4) in degrees.
    EXPECT_NEAR(p.m_Position.m_Course, 233.1301023542, 1e-6);
    EXPECT_EQ(p.m_Correction.m_Age, 3.0);
    EXPECT_EQ(p.m_Correction.m_Received, 0); // the first age counts nothing

    struct Step
    {
        int age, extended;
        double published;
        int received;
    };
    // A new correction shows as an age no older than the last one.
    const Step steps[] = {{4, 0, 4, 0}, {1, 0, 1, 1}, {0, 2, 2, 1}, {0, 1, 1, 2}, {0, 0, -1, 2}, {5, 0, 5, 2}};
    // The steps share one parser and depend on their order. After the age 3 above, 4 is older and
    // counts nothing; 1 is not older than 4, count 1. With age 0 the extended age is used: 2 is
    // older than 1, then 1 is not older than 2, count 2. Both zero means that there is no age,
    // published as -1 and not counted. The last step, 5, is merely an ageing correction.
    for (const Step& s : steps) {
        b.age = s.age;
        b.extendedAge = s.extended;
        d.feed(bin1(b));
        p = d.published();
        EXPECT_EQ(p.m_Correction.m_Age, s.published) << s.age << "/" << s.extended;
        EXPECT_EQ(p.m_Correction.m_Received, s.received) << s.age << "/" << s.extended;
    }
    // Heading of a north-west course, which the formula makes negative.
    b.north = 1.0f;
    b.east = -1.0f;
    d.feed(bin1(b));
    // atan2(1, -1) is 135 degrees, and 90 - 135 = -45 is brought into range by adding 360.
    EXPECT_NEAR(d.published().m_Position.m_Course, 315.0, 1e-6);
}

TEST(Hemisphere2Binary, BlocksThatAreNotAWholeMessageOneChangeNothing)
{
    Bin1 b;
    const QByteArray good = bin1(b);
    QByteArray badSum = good;
    badSum[good.size() - 4] = char(badSum[good.size() - 4] ^ 1);
    QByteArray flipped = good;
    // Byte 20 lies in the data, so the stored checksum no longer fits, whereas badSum keeps the
    // data and alters the end of the block.
    flipped[20] = char(flipped[20] ^ 0x10);
    // The 52 data bytes behind the 8 bytes of header. With them binBlock() builds blocks that are
    // well formed but carry another number or another length, which separates those checks from
    // the checksum's.
    const QByteArray data = good.mid(8, 52);
    const QList<QByteArray> blocks = {
        badSum,
        flipped,
        binBlock(2, data),
        binBlock(1, data.left(51)),
        binBlock(1, data + QByteArray(4, '\0')),
        good.left(good.size() - 5), // ends inside its checksum
        good.left(30),
        "$BIN",
        "$BIN\x01",
    };
    for (const QByteArray& block : blocks) {
        // Starts from default data, so a latitude of 0 and no solution mean that nothing of the
        // block was stored.
        Two d;
        EXPECT_EQ(d.feed(block), kNone);
        EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0) << block.toHex().constData();
        EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);
    }
    // The undamaged block must pass, or the refusals above would prove nothing.
    Two d;
    d.feed(good);
    EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, b.lat);
}

// A time of week no week holds (found by fuzzing: the cast of 1e283 to
// unsigned is undefined) makes the whole message bad: nothing of it stored.
TEST(Hemisphere2Binary, ATimeOfWeekNoWeekHoldsChangesNothing)
{
    // A week has 7 * 86400 = 604800 seconds. NaN compares false with both limits, so a check that
    // merely looks for values outside them would let it through to the cast.
    for (const double seconds : {-7.55196e+283, -2.0, 604800.5, 1e300, std::nan(""), HUGE_VAL}) {
        Bin1 b;
        b.seconds = seconds;
        // Set so that the age can be seen missing below: the time has to be checked before the
        // first field is stored, not just before the position.
        b.age = 3;
        Two d;
        EXPECT_EQ(d.feed(bin1(b)), kNone) << seconds;
        EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0) << seconds;
        EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone) << seconds;
        EXPECT_NE(d.published().m_Correction.m_Age, 3.0) << seconds;
    }
    // The ends of the valid range: 0 is the first second, and 604799.4 rounds down to 604799, the
    // last one.
    for (const double seconds : {0.0, 604799.4}) {
        Bin1 b;
        b.seconds = seconds;
        Two d;
        d.feed(bin1(b));
        EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, b.lat) << seconds;
    }
}

TEST(HemisphereReplies, FirstClassChecksAndNmea)
{
    struct Case
    {
        const char* pending;
        const char* line;
        int verdict;
    };
    // The first class has rules of its own: "$>JT" is accepted with nothing pending, and a short
    // "$>JOMS,VBS" is enough. A bare "$>" still needs a fitting command, and so does the reboot
    // line.
    const Case cases[] = {
        {"$JOFF", "$>", 0},          {"$JNP,7", "$>", 0},          {"$JASC,GPGGA,1", "$>", 0},
        {"$JFREQ,AUTO", "$>", 0},    {"$JI", "$>", kNone},         {"", "$>", kNone},
        {"$JAPP,1", "$> Rebooting to Application", 0},             {"$JI", "$> Rebooting to Application", kNone},
        {"$JI", "$>JI,810884,1,3,09102003,01/01/1900,01/01/3003,6.1Aa01,46", 0},
        {"", "$>JT,SX2i", 0},        {"$JLBEAM", "$>JLBEAM,Sent 1545.9850 Used 1545.9750 Baud 1200", 0},
        {"$JOMS", "$>JOMS,VBS", 0},  {"$JI", "$GPGGA,1", kNone},   {"$JI", "", kNone},
    };
    for (const Case& c : cases) {
        One d;
        if (*c.pending)
            d.pend(QByteArray(c.pending) + "\r\n");
        EXPECT_EQ(d.feed(c.line), c.verdict) << c.pending << " <- " << c.line;
    }

    One d;
    d.pend("$JAPP\r\n");
    // Two application names are followed by their numbers in the same order, so WAAS gets 1 and
    // LBAND 2. One that the reply does not name, such as RtkBase, reads -1.
    EXPECT_EQ(d.feed("$>JAPP,WAAS,LBAND,1,2"), 0);
    EXPECT_EQ(d.CurrentApplication(), 1);
    EXPECT_EQ(d.ApplicationNumber(G2Hemisphere::Waas), 1);
    EXPECT_EQ(d.ApplicationNumber(G2Hemisphere::LBand), 2);
    EXPECT_EQ(d.ApplicationNumber(G2Hemisphere::RtkBase), -1);
    EXPECT_EQ(d.feed("$>JAPP,WAAS"), 0); // fields missing: nothing taken, still an answer
    EXPECT_EQ(d.CurrentApplication(), 1);

    // RMC dates the GGA; the GST after it publishes the epoch.
    d.feed(withChecksum("$GPRMC,055911.00,A,3552.37449,N,13823.38721,E,1.0,42.46,260508,,,D"));
    d.feed(withChecksum("$GPGGA,055911.00,3552.37449,N,13823.38721,E,5,08,1.17,956.1,M,38.3,M,2.0,0012"));
    EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0);
    d.feed(withChecksum("$GPGST,055911.00,1.2,0.011,0.012,45,0.021,0.022,0.033"));
    const G2Data p = d.published();
    // The field is degrees and minutes run together: 3552.37449 is 35 degrees and 52.37449
    // minutes.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, 35.0 + 52.37449 / 60.0, 1e-12);
    // Height above the ellipsoid: 956.1 above sea level plus the geoid separation of 38.3.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Height, 994.4, 1e-9);
    EXPECT_EQ(p.m_Position.m_SolutionType, G2SolRtkFloat);
    EXPECT_EQ(p.m_Position.m_Geod.m_SdHeight, 0.033);
    EXPECT_EQ(p.m_Position.m_Time.Format(), QStringLiteral("2008-05-26 05:59:29")); // GPS time: 18 leap seconds
    // RMC gives the speed in knots, and 1.0 knot is 0.514444 m/s.
    EXPECT_NEAR(p.m_Position.m_Speed, 0.514444, 1e-9);
    // Kept as text, so the leading zeros survive.
    EXPECT_EQ(p.m_Correction.m_StationId, QStringLiteral("0012"));
    // The tracking text is published by this line itself and needs no further epoch.
    d.feed("$RD1,1,2,3,4,500,42");
    EXPECT_EQ(d.published().m_LBand.m_TrackingState, QStringLiteral("No Lock"));
    // Two fields short of the line before. The text changes to "Error", so a broken status line
    // does not leave the old state standing.
    d.feed("$RD1,1,2,3,4");
    EXPECT_EQ(d.published().m_LBand.m_TrackingState, QStringLiteral("Error"));
}
