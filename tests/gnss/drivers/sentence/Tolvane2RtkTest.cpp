// The newer Tolvane driver's correction input and output against a scripted
// receiver: the RTK sentence of each link and format, the reference output
// with its position text, the source table and mountpoint connection through
// the receiver's modem, and values that must never reach a sentence.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <cstring>

#include "gnss/config/G2ReceiverModel.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/SentenceDrivers.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "tools/IniConfig.h"
#include "Tolvane2Bench.h"

namespace {

using namespace tolvanetest;

TEST(Tolvane2Rtk, FormatNmeaAngle)
{
    // Degrees are not padded, minutes have two digits and ten decimals: 47.5 is 47 and 30. -0.5
    // keeps its sign in front of zero degrees, while negative zero prints without one.
    // 0.99999999999999 has 59.9999999999994 minutes, which round to 60 at ten decimals and so
    // become 1 degree 00.
    const std::pair<double, const char*> cases[] = {
        {-0.5, "-030.0000000000"},   {0.5, "030.0000000000"},     {47.5, "4730.0000000000"},
        {-8.25, "-815.0000000000"},  {0.0, "000.0000000000"},     {-0.0, "000.0000000000"},
        {-179.75, "-17945.0000000000"}, {12.0000001, "1200.0000060000"},
        // Minutes that print as 60 carry into the degrees.
        {0.99999999999999, "100.0000000000"}, {-47.99999999999999, "-4800.0000000000"},
    };
    for (const auto& [degrees, expected] : cases)
        EXPECT_EQ(G2Tolvane2::FormatNmeaAngle(degrees), QByteArray(expected)) << degrees;
}

// The profile values that decide the RTK sentence. mode is the correction link: 2 the device port,
// 4 the radio, 8 the receiver's modem, 1024 the internet. mobile refines link 8 into dial-up (2),
// TCP (4) or NTRIP (8), and message is the correction format.
struct Link
{
    int mode;
    int mobile;
    int message;
    int network;
    const char* user;
    const char* password;
};

// Sets every value of the link, so nothing of an earlier row remains in a shared profile. The
// log-in goes into the Network part, apart from the NTRIP one that modemProfile() fills. Both
// texts must fit the profile's buffers, as strcpy checks no length.
void applyLink(structProfileG2& p, const Link& l)
{
    p.Correction.Mode = l.mode;
    p.Mobile.Mode = l.mobile;
    p.Correction.Message = l.message;
    p.Correction.Network = l.network;
    std::strcpy(p.Network.Username, l.user);
    std::strcpy(p.Network.Password, l.password);
}

TEST(Tolvane2Rtk, RoverInputByLinkAndFormat)
{
    struct Case
    {
        const char* name;
        Link link;
        int argument;
        Lines expected;
        int result;
    };
    // Switches the forwarding of transformation messages off and goes out ahead of the RTK
    // sentence. The RTCM 3 and MSM rows over modem NTRIP expect the form with 201 instead, and
    // that one follows the RTK sentence.
    const QByteArray off = "$PTVQQ,RTM,0,0,896";
    // Traced for RTCM 3 over modem NTRIP: the link is 100, format 2 becomes 13, and network 1
    // becomes the 4 in the tail 1,1,4,0,0. Networks 4 and 5 become 1 and 2; 6 has no code, so
    // nothing is sent. A TCP log-in is put in as a 1 with user and password, and a comma, star or
    // line break in either refuses the call before the first sentence.
    const Case cases[] = {
        {"radio, CMR+", {4, 0, 8, 0, "", ""}, 1, {off, "$PTVQS,RTK,1,1,3,12,65535,,0,0,0,1,0"}, 1},
        {"device port, RTCM 2", {2, 0, 1, 0, "", ""}, 1, {off, "$PTVQS,RTK,1,1,3,10,65535,,0,6,3,1,0"}, 1},
        {"device port, unknown format", {2, 0, 64, 0, "", ""}, 1, {off, "$PTVQS,RTK,1,1,3,,65535,,0,,0,1,0"}, 1},
        {"no set-up", {16, 0, 2, 0, "", ""}, 1, {off, "$PTVQS,RTK,1,1,0,14,65535,,0,0,0,1,0"}, 1},
        {"internet, RTCM 3, network 1", {1024, 0, 2, 1, "", ""}, 1,
         {off, "$PTVQS,RTK,1,1,3,13,65535,,0,6,4,1,1,4,0,0"}, 1},
        {"internet, own format, network 5", {1024, 0, 16, 5, "", ""}, 1,
         {off, "$PTVQS,RTK,1,1,3,0,65535,,0,0,0,1,1,2,0,0"}, 1},
        {"internet, network kind without a code", {1024, 0, 2, 6, "", ""}, 1, {}, 0},
        {"modem NTRIP, RTCM 3 forwards transformations", {8, 8, 2, 1, "", ""}, 1,
         {"$PTVQS,RTK,1,1,100,13,65535,,0,6,4,1,1,4,0,0", "$PTVQQ,RTM,0,201,896"}, 1},
        {"modem NTRIP, MSM forwards transformations", {8, 8, 8192, 0, "", ""}, 1,
         {"$PTVQS,RTK,1,1,100,18,65535,,0,6,4,1,1,0,0,0", "$PTVQQ,RTM,0,201,896"}, 1},
        {"modem NTRIP, CMR", {8, 8, 4, 4, "", ""}, 1, {off, "$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,1,1,0,0"}, 1},
        {"modem TCP with log-in", {8, 4, 4, 0, "surveyor", "s3cret"}, 1,
         {off, "$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,1,0,1,surveyor,s3cret,0"}, 1},
        {"modem TCP without log-in", {8, 4, 4, 0, "", ""}, 1, {off, "$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,1,0,0,0"}, 1},
        {"modem TCP, password with a comma", {8, 4, 4, 0, "surveyor", "a,b"}, 1, {}, 0},
        {"modem TCP, user with a star", {8, 4, 4, 0, "sur*", "pw"}, 1, {}, 0},
        {"modem TCP, password with a line break", {8, 4, 4, 0, "u", "p\r\n$PTVQS,PWR,0"}, 1, {}, 0},
        {"modem dial-up, RTCM 2", {8, 2, 1, 0, "", ""}, 1, {off, "$PTVQS,RTK,1,1,3,10,65535,,0,6,3,1,0"}, 1},
        {"switched off", {4, 0, 8, 0, "", ""}, -1, {off, "$PTVQS,RTK,2,0,3"}, 1},
    };
    Bench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applyLink(b.config.WorkingProfile, c.link);
        // The bench and its error list outlive the rows, so messages of an earlier row would be
        // counted again.
        b.errors.clear();
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SetRoverCorrectionInput(c.argument), c.result);
        // The sentences are compared whole and in order, so an extra one fails the row as well.
        EXPECT_EQ(text(b.rx.sent()), text(c.expected));
        // A refused log-in has to be reported exactly once. The network kind without a code, 6, is
        // left out of this check.
        if (c.result == 0 && c.link.network <= 5)
            EXPECT_EQ(b.errors.size(), 1);
    }
}

TEST(Tolvane2Rtk, RefusedRtkSentenceFailsButTheForwardingSwitchIsSent)
{
    Bench b;
    applyLink(b.config.WorkingProfile, {8, 8, 2, 0, "", ""});
    // The text must match the sentence the driver builds for this link, or the script would not
    // refuse it and the result would be 1.
    b.rx.refuse("$PTVQS,RTK,1,1,100,13,65535,,0,6,4,1,1,0,0,0");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The result follows the RTK sentence: the forwarding switch sent after it cannot turn the
    // failure into a success.
    EXPECT_EQ(d.SetRoverCorrectionInput(1), 0);
    EXPECT_EQ(b.rx.sent().last(), "$PTVQQ,RTM,0,201,896");
}

TEST(Tolvane2Rtk, ReferenceOutputByFormat)
{
    struct Case
    {
        const char* name;
        int message;
        int msgRtcm;
        const char* codes; // F, B, C
        const char* list;
        int result;
    };
    // The list follows the format, and for RTCM 2 also msgRtcm: 1 gives the RTK list, 2 the DGPS
    // list, and 4 joins them, where the DGPS part comes without its leading 12. An unknown format
    // leaves code and list empty, yet the sentence still goes out and succeeds.
    const Case cases[] = {
        {"RTCM 2 RTK", 1, 1, "7,7,7,0,6,3", "0,12,0,4,0", 1},
        {"RTCM 2 DGPS", 1, 2, "3,7,7,0,6,3", "12,4,14,10", 1},
        {"RTCM 2 both", 1, 4, "10,7,7,0,6,3", "0,12,0,4,0,4,14,10", 1},
        {"RTCM 3", 2, 1, "13,7,7,0,6,4", "4,10,15,0,0", 1},
        {"CMR", 4, 1, "9,7,7,0,0,0", "0,10,15,4", 1},
        {"CMR+", 8, 1, "12,7,7,0,0,0", "0,4", 1},
        {"own format", 16, 1, "0,7,7,0,0,0", "0,0,0,10,15,4,0", 1},
        {"own 4G format", 512, 1, "16,7,7,0,0,0", "4,10,15,0", 1},
        {"MSM", 8192, 1, "18,7,7,0,6,4", "4,10,5,0,0", 1},
        {"unknown format", 64, 1, ",7,7,0,0,0", "", 1},
    };
    // 47.5 and -8.25 in the form of FormatNmeaAngle(), with the height rounded to three decimals:
    // 512.3456 becomes 512.346. The RTK and the INI sentence must carry the same text.
    const QByteArray position = "4730.0000000000,-815.0000000000,512.346";
    Bench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.config.WorkingProfile.Correction.Message = c.message;
        b.config.WorkingProfile.Correction.MsgRTCM = c.msgRtcm;
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartBaseOutput(47.5, -8.25, 512.3456, 7), c.result);
        const Lines expected = {"$PTVQS,RTK,0,1,3," + QByteArray(c.codes) + "," + position + ",3,0,1," + c.list,
                                "$PTVQS,INI,16," + position};
        EXPECT_EQ(text(b.rx.sent()), text(expected));
    }
    // An RTCM 2 message set without a list is refused, nothing sent.
    b.config.WorkingProfile.Correction.Message = 1;
    b.config.WorkingProfile.Correction.MsgRTCM = 3;
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartBaseOutput(47.5, -8.25, 512.3456, 7), 0);
    EXPECT_TRUE(b.rx.sent().isEmpty());
    // A refused INI fails the start.
    b.config.WorkingProfile.Correction.Message = 8;
    b.rx.refuse("$PTVQS,INI,16," + position);
    // The RTK sentence is not refused here, so the 0 comes from the INI sentence alone: a start
    // needs both.
    EXPECT_EQ(d.StartBaseOutput(47.5, -8.25, 512.3456, 7), 0);
}

TEST(Tolvane2Rtk, BasePositionReadBack)
{
    Bench b;
    // Three scripted answers serve the three calls below in turn: two positions, then a refusal.
    // 4807.0380 and -1131.5 are 48.1173 and -11.525 degrees.
    b.rx.reply("$PTVQQ,RTK,0,200,3", {"$PTVQR,RTK,0,1,0,0,0,0,0,0,0,4807.0380,-1131.5,100.5",
                                         "$PTVQR,RTK,0,1,0,0,0,0,0,0,0,4807.0380,-1131.5,100.5", "$PTVQR,ACK,RTK,3"});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    double lat = 0, lon = 0, h = 0;
    ASSERT_EQ(d.GetBasePosition(&lat, &lon, &h), 1);
    EXPECT_NEAR(lat, 48.11730, 1e-9);
    EXPECT_NEAR(lon, -11.525, 1e-9);
    EXPECT_DOUBLE_EQ(h, 100.5);
    // Null outputs are skipped, so a caller may ask for a single value.
    EXPECT_EQ(d.GetBasePosition(nullptr, &lon, nullptr), 1);
    // Refused: the outputs stay as they were.
    double untouched = -1;
    // The script holds no -1, so finding it again shows that a failed call writes nothing.
    EXPECT_EQ(d.GetBasePosition(&untouched, nullptr, nullptr), 0);
    EXPECT_EQ(untouched, -1);
}

TEST(Tolvane2Rtk, LinkInformationAndRestartConfirmation)
{
    struct Case
    {
        int instrument;
        int mode;
        unsigned rows;
        int confirm;
    };
    // rows is a set of bits: 124 and 108 differ by 16, which the modem link 8 adds, and instrument
    // 16 has no rows at all. The restart is confirmed for links 8, 4 and 2 but not for 1024.
    const Case cases[] = {{16, 8, 0, 1}, {4, 8, 124, 1}, {4, 4, 108, 1}, {4, 2, 108, 1}, {4, 1024, 108, 0}};
    Bench b;
    for (const Case& c : cases) {
        b.instrument = c.instrument;
        b.config.WorkingProfile.Correction.Mode = c.mode;
        // The port is not opened: these answers come from the profile and the instrument without
        // asking the receiver.
        Tolvane d(&b.config);
        EXPECT_EQ(d.GetLinkInfoFields(), c.rows) << c.instrument << " " << c.mode;
        EXPECT_EQ(d.NeedsNtripRestartConfirm(), c.confirm) << c.mode;
        EXPECT_EQ(d.CanResetRtk(), 1);
        EXPECT_EQ(d.SupportsCorrectionLink(), 1);
    }
}

// ------------------------------------------------------------------ NTRIP

void modemProfile(structProfileG2& p)
{
    // Link 8 with mobile mode 8 is NTRIP through the receiver's modem, and message 2 is RTCM 3.
    // The log-in goes into the NTRIP part, which the mountpoint connection reads, not into the
    // Network part that applyLink() sets.
    p.Correction.Mode = 8;
    p.Mobile.Mode = 8;
    p.Correction.Message = 2;
    p.Correction.Network = 0;
    std::strcpy(p.NTRIP.Username, "rover");
    std::strcpy(p.NTRIP.Password, "pw42");
}

TEST(Tolvane2Rtk, NamesOnlyAreAskedOnce)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    // The reply brings names without details, which is enough for a call with the argument 0.
    b.rx.reply("$PTVQQ,NET,0,200,103", {"$PTVQR,NET,103,2,ALPHA,BETA"});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    // Answered from the table in memory, as the single query counted below shows.
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    // State 1 stands for names alone, 2 for a table with details, and 0 for no usable table.
    EXPECT_EQ(d.m_SourcetableState.load(), 1);
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 2);
    EXPECT_EQ(b.rx.sent().count("$PTVQQ,NET,0,200,103"), 1);
    // Fetching the table leaves the receiver's message output running, so it is stopped while the
    // bench is still there to answer.
    d.StopOutput();
}

TEST(Tolvane2Rtk, RefusedTableAndADetailThatNeverComes)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    b.rx.refuse("$PTVQQ,NET,0,200,103");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The argument 1 asks for the details too, but without names there is nothing to ask them for.
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 0);
    EXPECT_EQ(d.m_SourcetableState.load(), 0);
    // Three tries with the wait of ten seconds (the receiver refuses at once).
    EXPECT_EQ(b.rx.sent().count("$PTVQQ,NET,0,200,103"), 3);

    b.rx.reply("$PTVQQ,NET,0,200,103", {"$PTVQR,NET,103,2,ALPHA,BETA"});
    b.rx.refuse("$PTVQQ,NET,0,200,104,ALPHA");
    // The names are read this time and ALPHA's details refused. The state must fall back to 0, or
    // a later call could take the half-read table for a finished one.
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 0);
    EXPECT_EQ(d.m_SourcetableState.load(), 0);
    const Lines sent = b.rx.sent();
    EXPECT_EQ(sent.count("$PTVQQ,NET,0,200,104,ALPHA"), 3);
    // The loop stops before the next entry; the output runs again.
    EXPECT_EQ(sent.count("$PTVQQ,NET,0,200,104,BETA"), 0);
    EXPECT_EQ(sent.last(), "$PTVQQ,MSG,0,201,0");
    // Both pauses belong to the three tries for ALPHA: 3000 after the first refusal and 6000 after
    // the second. The refused name queries of the first call added none.
    EXPECT_EQ(d.pauses, (QList<int>{3000, 6000}));
    d.StopOutput();
}

// The fields of a source-table entry as the receiver's NET 104 reply
// carries them.
QByteArray net104(const G2DataNTRIPMountpoint& m)
{
    // The order of these 18 fields is what the driver reads by, so a comma inside one would shift
    // the rest. Positions go out with two decimals, and the exact comparison in expectSameEntry()
    // therefore needs a caster table without finer ones.
    const QStringList f = {m.m_Mountpoint, m.m_Identifier, m.m_Format, m.m_FormatDetails,
                           QString::number(m.m_Carrier), m.m_NavSystem, m.m_Network, m.m_Country,
                           QString::number(m.m_Latitude, 'f', 2), QString::number(m.m_Longitude, 'f', 2),
                           QString::number(m.m_Nmea), QString::number(m.m_Solution), m.m_Generator,
                           m.m_Compression, m.m_Authentication, m.m_Fee, m.m_Bitrate, m.m_Misc};
    return "$PTVQR,NET,104," + f.join(u',').toUtf8();
}

void expectSameEntry(const G2DataNTRIPMountpoint& a, const G2DataNTRIPMountpoint& b)
{
    // Format details, network, compression, fee, bit rate and the free text at the end are carried
    // in the reply but not compared here.
    EXPECT_EQ(a.m_Mountpoint, b.m_Mountpoint);
    EXPECT_EQ(a.m_Identifier, b.m_Identifier);
    EXPECT_EQ(a.m_Format, b.m_Format);
    // The format code is not part of the NET 104 reply, so equality shows that the driver derives
    // it from the format text just as the direct download does.
    EXPECT_EQ(a.m_FormatCode, b.m_FormatCode);
    EXPECT_EQ(a.m_Carrier, b.m_Carrier);
    EXPECT_EQ(a.m_NavSystem, b.m_NavSystem);
    EXPECT_EQ(a.m_Country, b.m_Country);
    EXPECT_DOUBLE_EQ(a.m_Latitude, b.m_Latitude);
    EXPECT_DOUBLE_EQ(a.m_Longitude, b.m_Longitude);
    EXPECT_EQ(a.m_Nmea, b.m_Nmea);
    EXPECT_EQ(a.m_Solution, b.m_Solution);
    EXPECT_EQ(a.m_Generator, b.m_Generator);
    EXPECT_EQ(a.m_Authentication, b.m_Authentication);
}

// str2str's caster stands for the caster behind the receiver's modem: the
// scripted receiver answers NET 103 and 104 from that caster's table.
// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(Tolvane2RtkPeer, SourcetableThroughTheModemEqualsTheCasters)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    // The input of str2str is a connection that stays open for up to 30 seconds and delivers
    // nothing, which is enough because the test reads just the table.
    FakeCaster input([](FakeCaster::Link& k, const QByteArray&) { k.ReadUntilClosed(30000); }, 0);
    // Opened to obtain a free port number and stopped again, since str2str has to bind that port
    // itself.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    str2str::Peer caster(QStringLiteral("str2str"), str2str::casterArgs(input.Port(), port));
    ASSERT_TRUE(caster.Running());
    G2Internet net;
    G2DataNTRIPSourcetable table;
    // str2str may still be starting.
    for (int i = 0; i < 100 && net.GetSourcetable("127.0.0.1", port, &table) != 1; ++i)
        QThread::msleep(100);
    // With an empty table the comparison loop at the end would pass without comparing anything.
    ASSERT_GE(table.GetCount(), 1);

    Bench b;
    modemProfile(b.config.WorkingProfile);
    // The NET 103 reply has the count first, then the names in the caster's order. The comparison
    // by index below relies on the driver keeping that order.
    QByteArray names = "$PTVQR,NET,103," + QByteArray::number(table.GetCount());
    for (int i = 0; i < table.GetCount(); ++i) {
        const G2DataNTRIPMountpoint* m = table.GetAt(i);
        names += "," + m->m_Mountpoint.toUtf8();
        const QByteArray query = "$PTVQQ,NET,0,200,104," + m->m_Mountpoint.toUtf8();
        // The first entry's detail is refused twice, then answered.
        if (i == 0)
            b.rx.reply(query, {"$PTVQR,ACK,NET,3", "$PTVQR,ACK,NET,3", net104(*m)});
        else
            b.rx.reply(query, {net104(*m)});
    }
    b.rx.reply("$PTVQQ,NET,0,200,103", {names});
    QStringList waits;
    driverServices().setWaitText = [&waits](const QString& t) { waits.append(t); };
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
    driverServices().setWaitText = nullptr;
    EXPECT_EQ(d.m_SourcetableState.load(), 2);
    // The two refusals of the first entry cost these pauses; entries that are answered at once add
    // none.
    EXPECT_EQ(d.pauses, (QList<int>{3000, 6000}));
    // The wait box must show the progress, here entry 1 of the total.
    EXPECT_TRUE(waits.contains(G2Text(15602).arg(1).arg(table.GetCount())));
    ASSERT_EQ(d.m_Sourcetable.GetCount(), table.GetCount());
    for (int i = 0; i < table.GetCount(); ++i) {
        SCOPED_TRACE(i);
        expectSameEntry(*d.m_Sourcetable.GetAt(i), *table.GetAt(i));
    }
    // Asked again with details: the table is whole, nothing is sent.
    b.rx.sent();
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
    EXPECT_EQ(b.rx.sent().count("$PTVQQ,NET,0,200,103"), 0);
    d.StopOutput();
}

TEST(Tolvane2Rtk, MountpointConnectsThroughTheModem)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    b.rx.reply("$PTVQQ,NET,0,200,104,MNT2",
               {"$PTVQR,NET,104,MNT2,Town,RTCM 3.2,1004(1),2,GPS,NET,DEU,48.12,11.52,1,1,gen,none,B,N,9600,x"});
    // The caster connection is reported after the CTL switch.
    b.rx.reply("$PTVQS,CTL,128,1",
               {"@" + sentence("$PTVQR,ACK,CTL,0") + sentence("$PTVQR,MSG,0,1,0,0,Connected to NTRIP caster.")});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    G2DataNTRIPMountpoint m;
    // An entry with a name and no details, as a names-only query leaves it. The call below gives 0
    // and -1 in place of a format and an NMEA flag, so the driver has to ask for the entry before
    // it connects.
    m.m_Mountpoint = QStringLiteral("MNT2");
    d.m_Sourcetable.AddMountpoint(m);
    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT2", 0, -1), 1);
    const Lines sent = b.rx.sent();
    // The caster link is switched off before its settings change and on again as the last step.
    // NET 102 carries the password ahead of the user. The inputs are then released one after
    // another with RTK,2,0, and the rover input is set up as SetRoverCorrectionInput() does for
    // RTCM 3 over modem NTRIP with network 0.
    const Lines steps = {"$PTVQS,CTL,128,0", "$PTVQQ,NET,0,200,104,MNT2", "$PTVQS,NET,102,100,2,0,MNT2,pw42,rover",
                         "$PTVQS,RTK,2,0,100", "$PTVQS,RTK,2,0,101", "$PTVQS,RTK,2,0,102", "$PTVQS,RTK,2,0,1",
                         "$PTVQS,RTK,2,0,2", "$PTVQS,RTK,2,0,3",
                         "$PTVQS,RTK,1,1,100,13,65535,,0,6,4,1,1,0,0,0", "$PTVQQ,RTM,0,201,896",
                         "$PTVQS,CTL,128,1"};
    // Other sentences may precede the connection, so the comparison starts at its first step; from
    // there the sequence must be unbroken.
    const qsizetype at = sent.indexOf(steps.first());
    ASSERT_GE(at, 0);
    EXPECT_EQ(text(sent.mid(at, steps.size())), text(steps));
    EXPECT_EQ(sent.last(), "$PTVQQ,MSG,0,201,0");
    // The entry's format and NMEA flag went into the profile with its name.
    const structNTRIPG2& n = b.config.WorkingProfile.NTRIP;
    EXPECT_STREQ(n.CasterMountpoint, "MNT2");
    EXPECT_EQ(n.CasterFormat, 2);
    EXPECT_EQ(n.CasterNMEA, 1);
    d.StopOutput();
}

TEST(Tolvane2Rtk, CasterNeverConnectedFailsAfterTwentySeconds)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    // The switch is accepted, but the message after it reports no connection, so the driver has to
    // go on waiting. Both sentences are framed here and come in one answer.
    b.rx.reply("$PTVQS,CTL,128,1",
               {"@" + sentence("$PTVQR,ACK,CTL,0") + sentence("$PTVQR,MSG,0,1,0,0,No caster answers")});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 0), 0);
    // Twenty elements of 1000 ms: the twenty seconds are waited in steps of one second, so a
    // connection reported in between could end the wait early.
    EXPECT_EQ(d.pauses, QList<int>(20, 1000));
    // The message output is started again after a failure as well.
    EXPECT_EQ(b.rx.sent().last(), "$PTVQQ,MSG,0,201,0");
    // The receiver's last message is on the wait box.
    ASSERT_FALSE(b.errors.isEmpty());
    EXPECT_TRUE(b.errors.last().contains(u"No caster")) << b.errors.last().toStdString();
    d.StopOutput();
}

TEST(Tolvane2Rtk, UnsafeNamesAndCredentialsSendNothing)
{
    struct Case
    {
        const char* name;
        int mode;
        const char* mountpoint;
        const char* user;
        const char* password;
    };
    // A comma starts a new field, a star the checksum and a dollar a new sentence, and a line
    // break ends one, so such text would change what the receiver reads. The row with link 1024
    // shows that the mountpoint is checked without the modem too.
    const Case cases[] = {
        {"mountpoint with a comma", 8, "MNT,1", "rover", "pw"},
        {"mountpoint with a dollar", 1024, "MNT$", "rover", "pw"},
        {"mountpoint with a line break", 8, "MNT\r\n$PTVQS,PWR,0", "rover", "pw"},
        {"password with a star", 8, "MNT", "rover", "p*w"},
        {"user with a comma", 8, "MNT", "ro,ver", "pw"},
    };
    Bench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        structProfileG2& p = b.config.WorkingProfile;
        // Puts usable values back before the row's one bad value goes in, because the profile is
        // shared by the rows.
        modemProfile(p);
        p.Correction.Mode = c.mode;
        std::strcpy(p.NTRIP.Username, c.user);
        std::strcpy(p.NTRIP.Password, c.password);
        b.errors.clear();
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ConnectNtripViaReceiver(c.mountpoint, 2, 0), 0);
        // Not even the CTL sentence that opens a connection goes out, so the values are checked
        // before the first step.
        EXPECT_TRUE(b.rx.sent().isEmpty());
        // This has to stop the test when it fails, because the next check reads the first element.
        ASSERT_EQ(b.errors.size(), 1);
        EXPECT_TRUE(b.errors[0].contains(u"cannot be sent")) << b.errors[0].toStdString();
    }
}

TEST(Tolvane2Rtk, CredentialsAreStarredInTheTrace)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    std::strcpy(b.config.WorkingProfile.NTRIP.Username, "Kx7user");
    std::strcpy(b.config.WorkingProfile.NTRIP.Password, "Zq9secret");
    // Whether the connection succeeds does not matter here; the attempt just has to put the NET
    // 102 sentence into the trace.
    const QByteArray trace = traceOf<Tolvane>(b, [](Tolvane& d) { d.ConnectNtripViaReceiver("MNT", 2, 0); });
    // The sentence itself must be in the trace, or the absence of the log-in below would prove
    // nothing.
    EXPECT_TRUE(trace.contains("NET,102")) << trace.left(400).constData();
    EXPECT_FALSE(trace.contains("Zq9secret"));
    EXPECT_FALSE(trace.contains("Kx7user"));
}

// ------------------------------------------------------------------ link 1024

// Link 1024 with the receiver's socket: str2str serves the recorded
// corrections; they reach the socket unchanged and decode as the file does.
// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(Tolvane2RtkPeer, InternetCorrectionsReachTheReceiversSocketUnchanged)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    // The sink plays the receiver's socket and collects what the driver forwards.
    SocketSink sink;
    FakeCaster input(str2str::feeder(file, sink), 0);
    // The two probes obtain free ports, one for the caster and one for the driver's local end, and
    // are stopped before those are bound.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int casterPort = probe.Port();
    probe.Stop();
    FakeCaster localProbe([](FakeCaster::Link&, const QByteArray&) {});
    const int localPort = localProbe.Port();
    localProbe.Stop();
    str2str::Peer caster(QStringLiteral("str2str"), str2str::casterArgs(input.Port(), casterPort));
    ASSERT_TRUE(caster.Running());

    // The driver finds its socket through these settings, so they must be in place before it
    // connects. Reading one back confirms that the names match.
    config_setItemValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketHost"), QStringLiteral("127.0.0.1"));
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketPort"), sink.server.Port());
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketLocalPort"), localPort);
    const G2Tolvane2::ReceiverSocket s = G2Tolvane2::ReceiverSocketSetting();
    EXPECT_EQ(s.port, sink.server.Port());

    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Correction.Message = 2;
    p.Internet.DataPort = 0;
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = static_cast<std::uint16_t>(casterPort);
    std::strcpy(p.NTRIP.Username, "user");
    std::strcpy(p.NTRIP.Password, "pass");
    {
        // In a scope of its own, so that the driver and its link are gone before the collected
        // data is judged.
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        G2Internet& link = d.Internet();
        link.Timing.RetryPause = 100;
        link.Timing.ConnectWait = 15000;
        // str2str may still be starting: the caller asks again, as a user would.
        int connected = 0;
        for (int i = 0; i < 20 && connected != 1; ++i) {
            connected = d.ConnectNtripViaReceiver("MNT", 2, 0);
            // A failed attempt is taken down before the next one, so each try starts from a closed
            // link.
            if (connected != 1)
                link.Disconnect();
        }
        ASSERT_EQ(connected, 1);
        EXPECT_EQ(link.ForwardMode.load(), 4);
        // The internet link uses the same link code 3 as the device port, followed by the tail
        // 1,1,0,0,0 for network 0.
        EXPECT_TRUE(b.rx.sent().contains("$PTVQS,RTK,1,1,3,13,65535,,0,6,4,1,1,0,0,0"));
        // One byte more than the file, because at least one probe byte goes ahead of the
        // corrections.
        ASSERT_TRUE(sink.WaitFor(file.size() + 1, 30000)) << sink.Data().size();
        link.Disconnect();
        d.StopOutput();
    }
    const QByteArray got = sink.Data();
    // What exceeds the file's size must stand in front and consist of P bytes. With two extra
    // bytes, for example, the data must be "PP" followed by the whole file; a byte lost or
    // inserted further on would fail the comparison.
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    if (!QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty()) {
        const QMap<int, int> fromFile = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
        // Two empty results would be equal, so the file has to decode to something first.
        EXPECT_FALSE(fromFile.isEmpty());
        EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), fromFile);
    }
    for (const char* key : {"ReceiverSocketHost", "ReceiverSocketPort", "ReceiverSocketLocalPort"})
        config_setItemValue(QStringLiteral("Tolvane2"), QString::fromLatin1(key), QString());
}

} // namespace

namespace {

// Every catalogue row the factory gives this driver offers the links its
// rover input sets up, and no other (no second controller port).
TEST(Tolvane2Rtk, CatalogueRowsOfferTheLinksTheDriverSetsUp)
{
    // The sentence drivers have to be registered before the factory is asked for one by its class
    // name.
    G2RegisterSentenceDrivers();
    Bench b;
    int rows = 0;
    for (const G2ReceiverModel& m : b.config.GetCatalogue()) {
        if (G2ChooseDriverClass(m.ModelId).className != u"G2Tolvane2")
            continue;
        SCOPED_TRACE(m.ModelId);
        ++rows;
        // Compared as a whole, 1039, so a link too many fails just as a missing one does.
        EXPECT_EQ(m.LinkTypes, 1u | 2u | 4u | 8u | 1024u);
        std::unique_ptr<G2Base> made(G2MakeDriver(QStringLiteral("G2Tolvane2")));
        EXPECT_NE(dynamic_cast<G2Tolvane2*>(made.get()), nullptr);
        b.config.WorkingProfile.Model = m.ModelId;
        // Link 1 is offered by the rows too but is not set up in this loop.
        for (int link : {2, 4, 8, 1024}) {
            if (!(m.LinkTypes & unsigned(link)))
                continue;
            // Mobile mode 8 makes link 8 an NTRIP connection, which needs no log-in in the Network
            // part.
            applyLink(b.config.WorkingProfile, {link, 8, 2, 0, "", ""});
            Tolvane d(&b.config);
            ASSERT_TRUE(b.open(d));
            EXPECT_EQ(d.SetRoverCorrectionInput(1), 1) << link;
            const Lines sent = b.rx.sent();
            // Searched for by its beginning, since the link and format codes differ between links
            // and the RTM switch may stand before or after it.
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QByteArray& s) {
                return s.startsWith("$PTVQS,RTK,1,1,");
            })) << link;
        }
    }
    // A fixed count, so that a catalogue or factory change that leaves the loop without rows
    // cannot pass unnoticed.
    EXPECT_EQ(rows, 7);
}

} // namespace
