// The second Hemisphere driver's links with outside peers: RTKLIB's str2str
// as the caster whose source table the module relays and whose corrections
// the controller's internet link hands to the receiver, convbin reading them
// back; a second pseudo-terminal as the controller's correction port; and
// the trace of a GSM and NTRIP run.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <cstring>
#include <unistd.h>

#include "HemisphereLinkSupport.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"

using namespace hemisphere;

namespace {

bool haveStr2Str()
{
    return !QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty();
}

// What the receiver got from a mark on; nothing before the mark is set.
struct ReceiverSink
{
    const ScriptedReceiver& rx;
    std::atomic<qsizetype> mark{-1};
    QByteArray Data() const
    {
        const qsizetype m = mark.load();
        return m < 0 ? QByteArray() : rx.bytesReceived().mid(m);
    }
    bool WaitFor(qsizetype n, int ms)
    {
        return qvtest::WaitUntil([&] { return Data().size() >= n; }, ms);
    }
    void Mark() { mark = rx.bytesReceived().size(); }
};

} // namespace

// Starts str2str, so it stays out of the thread-sanitizer run.
TEST(HemisphereLinkPeer, ModuleSourcetableEqualsTheCastersOwn)
{
    if (!haveStr2Str())
        GTEST_SKIP() << "str2str is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    G2DataNTRIPSourcetable own;
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    ASSERT_GT(own.GetCount(), 0);
    const QByteArray raw = str2str::RawSourcetable(caster.Port());
    ASSERT_TRUE(raw.contains("ENDSOURCETABLE"));

    // The module relays every line of the caster's answer; a broken entry
    // among them is left out.
    QByteArray relayed;
    for (const QByteArray& line : str2str::AsRelayed(raw).split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.isEmpty())
            continue;
        if (l.startsWith("ENDSOURCETABLE"))
            relayed += "$JRELAY,PORTC,$>NTRIP,STR;\r\n";
        relayed += "$JRELAY,PORTC,$>NTRIP," + l + "\r\n";
    }
    relayed.chop(2);
    Bench b(kRelayModel, 8);
    structProfileG2& p = b.config.WorkingProfile;
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = std::uint16_t(caster.Port());
    const QByteArray command = "$JRELAY,PORTC,$GSMCFG,NTRIP,127.0.0.1," + QByteArray::number(caster.Port());
    b.hemisphere.replies[command] = relayed;
    Fast2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    G2DataNTRIPMountpoint stale;
    stale.m_Mountpoint = QStringLiteral("STALE");
    d.m_Sourcetable.AddMountpoint(stale);
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_EQ(str2str::TableDifferences(d.m_Sourcetable, own), QStringList());
    EXPECT_EQ(b.lines(), (Lines{"$JOFF", command} + outputLines(kRelayModel, 8)));

    // Through the controller's own link the table is the same.
    Bench b2(kRelayModel, 1024);
    b2.config.WorkingProfile.NTRIP = p.NTRIP;
    Fast2 d2(&b2.config);
    ASSERT_TRUE(b2.open(d2, Framing::DollarBin));
    d2.Internet().Timing.RetryPause = 100;
    EXPECT_EQ(d2.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_EQ(str2str::TableDifferences(d2.m_Sourcetable, own), QStringList());
}

TEST(HemisphereLinkPeer, InternetCorrectionsReachTheReceiverAsConvbinReadsThem)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (!haveStr2Str() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    Bench b(kFlashModel, 1024);
    ReceiverSink sink{b.rx};
    // A reference station sends whole messages; the link hands them on as
    // they came, with nothing of its own between them.
    str2str::FedCaster<ReceiverSink> caster(str2str::rtcm3Blocks(file, 1000), sink);
    ASSERT_TRUE(caster.Running());
    str2str::UseCaster(b.config.WorkingProfile, caster.Port());
    b.config.WorkingProfile.Internet.DataPort = 0;
    Fast2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    G2Internet& link = d.Internet();
    ASSERT_EQ(str2str::StartWhileCasterStarts(link, [&d] { return d.StartDataLink(1, 0, 0, 0, 0, 0); }), 1);
    EXPECT_EQ(link.ForwardMode.load(), 4);
    EXPECT_GT(d.m_Sourcetable.GetCount(), 0);
    EXPECT_TRUE(b.lines().contains("$JDIFF,THIS"));
    // Nothing but corrections reaches the receiver from here on.
    d.StopCycleCommands();
    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
    d.Send("$JASC,SYNC");
    sink.Mark();
    const QByteArray tail = file.right(256);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return sink.Data().endsWith(tail); }, 40000)) << sink.Data().size();
    // The caster's probes until the receiver was marked, then the stream
    // byte for byte (the link's stop commands follow it).
    const QByteArray got = sink.Data();
    d.StopDataLink();
    const qsizetype at = got.indexOf(file.left(16));
    ASSERT_GE(at, 0);
    EXPECT_EQ(got.left(at), QByteArray(at, 'P'));
    EXPECT_TRUE(got.mid(at) == file) << got.size() - at << " of " << file.size();
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got, QStringLiteral("rtcm3")), theirs);
}

TEST(HemisphereLinkPeer, SerialCorrectionsReachTheReceiverUnchanged)
{
    PtySink correctionPort;
    constexpr int kCorrectionPort = 86;
    IoSerialPort::SetDevicePath(kCorrectionPort, QString::fromLocal8Bit(correctionPort.Path()));
    Bench b(kFlashModel, 256);
    b.config.WorkingProfile.SerialRTK.Port = kCorrectionPort;
    b.config.WorkingProfile.SerialRTK.Baud = 9600;
    Fast2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.SerialForwarder().IsForwarding(), 1);
    d.StopCycleCommands();
    d.Send("$JASC,SYNC");
    ReceiverSink sink{b.rx};
    sink.Mark();
    QByteArray bytes;
    for (int i = 0; i < 600; ++i)
        bytes.append(char((i * 37) & 0xFF));
    bytes.append("\r\n\0\xD3", 4);
    ASSERT_EQ(::write(correctionPort.MasterFd(), bytes.constData(), size_t(bytes.size())), bytes.size());
    ASSERT_TRUE(sink.WaitFor(bytes.size(), 10000)) << sink.Data().size();
    EXPECT_EQ(sink.Data(), bytes);
    d.StopDataLink();
    EXPECT_EQ(d.SerialForwarder().IsForwarding(), 0);
    IoSerialPort::SetDevicePath(kCorrectionPort, QString());
}

TEST(HemisphereLinkPeer, SerialLinkFailsOnAPortThatDoesNotOpen)
{
    Bench b(kFlashModel, 256);
    b.config.WorkingProfile.SerialRTK.Port = 97; // no device behind it
    Fast2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    // The rover step does not follow a failed link; the output does.
    EXPECT_EQ(b.rx.timesReceived("$JMODE,BASE,NO"), 0);
    EXPECT_EQ(b.lines().mid(b.lines().size() - 10), outputLines(kFlashModel, 256));
}

TEST(HemisphereLinkPeer, CredentialsStayOutOfTheTrace)
{
    Bench b(kRelayModel, 8);
    structProfileG2& p = b.config.WorkingProfile;
    p.Mobile.Mode = 8;
    std::strcpy(p.Mobile.GSM.APN, "Apn7net");
    std::strcpy(p.Mobile.GSM.Username, "Gu4user");
    std::strcpy(p.Mobile.GSM.Password, "Gp9word");
    std::strcpy(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "caster");
    std::strcpy(p.NTRIP.Password, "Zq9secret");
    b.rx.script(kGsmStatus, {gsmStatus(24, 8)});
    b.hemisphere.replies["$JRELAY,PORTC,$GSMCFG,NTRIP,caster.example,2101,MNT,caster,Zq9secret"] =
        "$JRELAY,PORTC,$>GSMCFG,NTRIP,caster.example,2101,MNT,caster,Zq9secret";
    qvtest::TempFolder dir;
    CGPSSerial::SetTraceSetting(1);
    {
        Fast2 d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 1), 1);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    EXPECT_TRUE(trace.contains("$APNCFG,")) << trace.left(400).constData();
    EXPECT_TRUE(trace.contains("$GSMCFG,NTRIP,caster.example,2101,MNT,caster,"));
    for (const char* secret : {"Apn7net", "Gu4user", "Gp9word", "Zq9secret"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
    // The module heard them all the same.
    EXPECT_TRUE(b.lines().contains("$JRELAY,PORTC,$APNCFG,Apn7net,Gu4user,Gp9word"));
}
