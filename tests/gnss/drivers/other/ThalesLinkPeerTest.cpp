// The Ashtech-language driver's correction link against peers: GeographicLib's
// GeoConvert reading the base position, an RTKLIB str2str caster whose table
// the receiver's modem relays, and loopback peers of the SP80's use of the
// controller's internet link (TCP server, NTRIP caster taking an upload).

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "ThalesTestSupport.h"
#include "support/FakeCaster.h"
#include "support/Str2StrPeer.h"
#include "support/WaitBox.h"

using namespace thales;
using Driver = TestDriver;

namespace {

// Degrees and minutes of our text ("3330.0000000000": the minutes are the
// last 13 characters) as minutes of arc.
double ourMinutes(const QByteArray& text)
{
    // The minutes take a fixed 13 characters (two digits, a point, ten decimals), so whatever
    // stands before them is the degrees, however many digits that is. "3330.0000000000" splits
    // into 33 and 30, giving 33 * 60 + 30 = 2010; "030.0000000000" splits into 0 and 30.
    return text.left(text.size() - 13).toDouble() * 60.0 + text.right(13).toDouble();
}

// GeoConvert's "33:30:00.0000000000S" as signed minutes of arc.
double theirMinutes(QByteArray text, char* hemisphere)
{
    *hemisphere = text.at(text.size() - 1);
    // The letter is cut off so that the last part parses as a number; the direction leaves through
    // hemisphere and the returned value carries no sign. "33:30:00.0000000000" becomes 33 * 60 +
    // 30 + 0 / 60 = 2010.
    text.chop(1);
    const QList<QByteArray> parts = text.split(':');
    // NaN lies within no tolerance, so text in another layout shows up as a failed comparison and
    // not as a wrong position.
    if (parts.size() != 3)
        return NAN;
    return parts[0].toDouble() * 60.0 + parts[1].toDouble() + parts[2].toDouble() / 60.0;
}

TEST(ThalesLinkPeer, BasePositionsAgreeWithGeoConvert)
{
    const QString geoconvert = QStandardPaths::findExecutable(QStringLiteral("GeoConvert"));
    if (geoconvert.isEmpty())
        GTEST_SKIP() << "GeoConvert (package geographiclib-tools) is not installed";
    struct Place
    {
        double lat, lon;
    };
    // Both signs; the minutes 59.99999999999' that round to 60 as printed.
    const double carry = 33.0 + 59.99999999999 / 60.0;
    // -0.5 and -0.0001 have zero whole degrees, so their sign survives in the hemisphere letter
    // alone. The minutes of carry have eleven nines after the point; at ten decimals they round to
    // 60, which must turn into 34 degrees and 0 minutes.
    const std::vector<Place> places = {{-33.5, 151.25},         {48.1173, 11.516666666667}, {-0.5, -0.0001},
                                       {carry, -carry},         {89.999999, -179.9999999},  {-12.345678912345, 7.0},
                                       {0.0083333333333, -70.999999999999}, {45.0, -122.4194155}};
    // Seventeen significant digits reproduce a double exactly, so GeoConvert and the driver
    // convert the same value and a difference comes from the conversion.
    QByteArray input;
    for (const Place& p : places)
        input += QByteArray::number(p.lat, 'g', 17) + ' ' + QByteArray::number(p.lon, 'g', 17) + '\n';
    QProcess run;
    run.start(geoconvert, {QStringLiteral("-:"), QStringLiteral("-p"), QStringLiteral("9")});
    ASSERT_TRUE(run.waitForStarted(10000));
    run.write(input);
    // Closing the channel gives GeoConvert its end of input; without it the tool would go on
    // waiting for lines and waitForFinished would time out.
    run.closeWriteChannel();
    ASSERT_TRUE(run.waitForFinished(30000));
    const QList<QByteArray> out = run.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(out.size(), qsizetype(places.size()));
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        SCOPED_TRACE(out[qsizetype(i)].constData());
        const QList<QByteArray> theirs = out[qsizetype(i)].simplified().split(' ');
        ASSERT_EQ(theirs.size(), 2);
        // Split at the commas, the command has seven fields: $PASHS, POS, latitude, its letter,
        // longitude, its letter, height. The height is written with three decimals, so 12.3456
        // becomes 12.346.
        const QList<QByteArray> fields = G2Thales::BasePositionCommand(p.lat, p.lon, 12.3456).split(',');
        ASSERT_EQ(fields.size(), 7);
        EXPECT_EQ(fields[0] + ',' + fields[1], "$PASHS,POS");
        EXPECT_EQ(fields[6], "12.346");
        for (int axis = 0; axis < 2; ++axis) {
            const QByteArray ours = fields[2 + 2 * axis];
            // The minutes: two whole digits, ten decimals, below 60.
            ASSERT_GE(ours.size(), 14);
            EXPECT_EQ(ours.at(ours.size() - 11), '.');
            EXPECT_LT(ours.right(13).toDouble(), 60.0);
            const QByteArray degrees = ours.left(ours.size() - 13);
            EXPECT_EQ(degrees, QByteArray::number(degrees.toInt())) << "degrees without leading zeros";
            char hemisphere = 0;
            const double expected = theirMinutes(theirs[axis], &hemisphere);
            // Ten decimals round the minutes by at most 5e-11, well inside the tolerance.
            // Comparing the sum of degrees and minutes also lets a carried 34 degrees 0 minutes
            // match 33:59:59.9999999994, since both are about 2040 minutes.
            EXPECT_NEAR(ourMinutes(ours), expected, 1e-9);
            EXPECT_EQ(fields[3 + 2 * axis], QByteArray(1, hemisphere));
        }
    }
    EXPECT_EQ(G2Thales::DegreesMinutes(-33.5), "3330.0000000000");
    EXPECT_EQ(G2Thales::DegreesMinutes(carry), "3400.0000000000");
    EXPECT_EQ(G2Thales::DegreesMinutes(-0.5), "030.0000000000");
}

// The receiver's modem fetches the table of a live caster and relays it
// line by line; the driver reads the same table as the controller's own
// fetch from that caster.
TEST(ThalesLinkPeer, ModemSourcetableEqualsTheControllersFetch)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str (package rtklib) is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    G2DataNTRIPSourcetable own;
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    // An empty table would let the comparison below pass without having compared a single
    // mountpoint.
    ASSERT_GT(own.GetCount(), 0);
    const QByteArray raw = str2str::RawSourcetable(caster.Port());
    ASSERT_TRUE(raw.contains("ENDSOURCETABLE"));

    Bench b(kSP80);
    b.config.WorkingProfile.Correction.Mode = 8;
    b.ashtech.set("$PASHS,NTR,LOD", "$PASHR,ACK*3D\r\n$PASHR,NTR,OK*00");
    b.ashtech.set("$PASHQ,NTR,TBL", "$PASHR,NTR,TBL*00\r\n" + str2str::AsRelayed(raw).trimmed());
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A blank entry is planted first: if the fetch added to the table instead of replacing it,
    // this entry would remain and show up in the differences.
    d.m_Sourcetable.AddMountpoint(G2DataNTRIPMountpoint());
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_EQ(str2str::TableDifferences(d.m_Sourcetable, own), QStringList());
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), (Lines{"$PASHS,NTR,MTP,OFF", "$PASHS,NTR,LOD", "$PASHQ,NTR,TBL"}));
}

void controllerInternet(structProfileG2& p, int mode, int port)
{
    // Correction mode 1024 selects the controller's internet link; Internet.Mode then picks its
    // kind, with 4 a TCP client, 8 an NTRIP client and 16 an NTRIP upload in these tests. Server
    // and caster settings get the same loopback port, so one helper serves all three.
    p.Correction.Mode = 1024;
    p.Correction.Port.Port = 1;
    p.Correction.Port.Baud = 115200;
    p.Correction.Message = 2;
    p.Internet.Mode = mode;
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = std::uint16_t(port);
    std::strcpy(p.NTRIP.Username, "user");
    std::strcpy(p.NTRIP.Password, "pass");
    std::strcpy(p.NTRIP.CasterMountpoint, "BASE");
    std::strcpy(p.Network.IPAddress, "127.0.0.1");
    p.Network.Port = std::uint16_t(port);
}

// The timings belong to the link object inside the driver, so this has to run after the driver is
// built and before StartDataLink opens a connection.
void quickLink(G2Internet& net)
{
    net.Timing.RetryPause = 100;
    net.Timing.ConnectWait = 5000;
    net.Timing.SocketConnect = 3000;
}

const Lines kRoverSP80 = {"$PASHS,CPD,MOD,ROV", "$PASHS,DIF,PRT,ALL", "$PASHS,LCS,OUT,ON,C"};

// TCP client: what the server sends reaches the receiver through the
// driver's port.
TEST(ThalesLinkPeer, ControllerTcpClientFeedsTheReceiver)
{
    // One RTCM frame; the line end keeps the scripted receiver from taking
    // it as the start of the next command.
    const QByteArray corrections("\xD3\x00\x04\x4C\xE0\x00\x80\xED\xED\xD6\r\n", 12);
    // Sent once the start is done, between the driver's command lines.
    std::atomic<bool> started{false};
    // While the start is running the handler only polls; a connection on which the client sends
    // something in that time ends without corrections. Afterwards it sends the frame and holds the
    // link open until the client closes it or the wait runs out.
    FakeCaster server(
        [&](FakeCaster::Link& k, const QByteArray&) {
            while (!started.load())
                if (!k.ReadSome(50).isEmpty())
                    return;
            k.Send(corrections);
            k.ReadUntilClosed(30000);
        },
        0);
    WaitBox box;
    Bench b(kSP80);
    controllerInternet(b.config.WorkingProfile, 4, server.Port());
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    quickLink(d.Internet());
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1) << box.errorList().join(u'|').toStdString();
    // Set after StartDataLink has returned, so the frame cannot mix with the commands and replies
    // of the start.
    started = true;
    EXPECT_EQ(d.Internet().ForwardMode.load(), 2);
    EXPECT_TRUE(qvtest::WaitUntil([&] { return b.rx.bytesReceived().contains(corrections); }, 20000));
    EXPECT_EQ(box.textList().first(), QStringLiteral("Testing internet connection"));
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.Internet().IsSocketOpen(), 0);
    ASSERT_TRUE(b.synced(d));
    const Lines lines = b.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), kRoverSP80);
}

TEST(ThalesLinkPeer, ControllerNtripClientReadsTheTableOrFails)
{
    FakeCaster caster([](FakeCaster::Link& l, const QByteArray&) {
        l.Send("SOURCETABLE 200 OK\r\n\r\nSTR;NEAR01;Near;RTCM 3.2;1004(1);2;GPS;NET;DEU;52.50;13.40;1;0;sNTRIP;"
               "none;B;N;9600;\r\nENDSOURCETABLE\r\n");
    });
    {
        WaitBox box;
        Bench b(kSP80);
        controllerInternet(b.config.WorkingProfile, 8, caster.Port());
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        quickLink(d.Internet());
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        ASSERT_NE(d.m_Sourcetable.FindMountpoint(QStringLiteral("NEAR01")), nullptr);
        EXPECT_EQ(d.Internet().ForwardMode.load(), 2);
        const QString testing = QStringLiteral("Testing internet connection");
        EXPECT_EQ(box.textList().mid(0, 2), (QStringList{testing, testing}));
        // The table again, through the same link type.
        d.m_Sourcetable.RemoveAll();
        // With link 1024 this call reads from the caster itself; this test scripts no table reply
        // at the receiver, and the emptied table must hold its one entry again.
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
        EXPECT_EQ(d.m_Sourcetable.GetCount(), 1);
    }
    {
        // Nothing listens: the start fails before the rover step.
        FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
        // A listener is opened to obtain a free port number and stopped at once, which leaves a
        // port with nothing behind it.
        const int closed = probe.Port();
        probe.Stop();
        Bench b(kSP80);
        controllerInternet(b.config.WorkingProfile, 8, closed);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        quickLink(d.Internet());
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        EXPECT_EQ(d.IsOutputOn(), 1);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), Lines());
    }
}

TEST(ThalesLinkPeer, ControllerNtripClientConnectsToTheMountpoint)
{
    std::mutex m;
    QByteArray request;
    FakeCaster caster([&](FakeCaster::Link& l, const QByteArray& r) {
        // The space after the slash separates the table request from one that names a mountpoint,
        // such as "GET /NEAR01 ".
        if (r.startsWith("GET / ")) {
            l.Send("SOURCETABLE 200 OK\r\n\r\nSTR;NEAR01;Near;RTCM 3.2;1004(1);2;GPS;NET;DEU;52.50;13.40;1;0;"
                   "sNTRIP;none;B;N;9600;\r\nENDSOURCETABLE\r\n");
            return;
        }
        {
            std::lock_guard<std::mutex> g(m);
            request = QByteArray(r.constData(), r.size());
        }
        l.Send("ICY 200 OK\r\n\r\n");
        l.ReadUntilClosed(30000);
    });
    Bench b(kSP80);
    controllerInternet(b.config.WorkingProfile, 8, caster.Port());
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    quickLink(d.Internet());
    // The start reads the table; the stream opens on the mountpoint chosen.
    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(b.synced(d));
    const qsizetype before = b.lines().size();
    EXPECT_EQ(d.ConnectNtripViaReceiver("NEAR01", 0, 0), 1);
    ASSERT_EQ(d.Internet().GetCasterCount(), 1);
    {
        std::lock_guard<std::mutex> g(m);
        EXPECT_TRUE(request.startsWith("GET /NEAR01 ")) << request.constData();
    }
    d.Internet().Disconnect();
    // Nothing for the receiver itself.
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines().size(), before);
}

// NTRIP server: the reference receiver's bytes on the forwarding port reach
// the caster unchanged, after the upload's handshake.
TEST(ThalesLinkPeer, ControllerNtripServerUploadsTheForwardedBytes)
{
    constexpr int kForward = 59;
    PtySink forward;
    ASSERT_FALSE(forward.Path().isEmpty());
    // Port number 59 is mapped to the pseudo-terminal, so the driver opens it like a serial port
    // while the test writes to the master side. The mapping is static and is therefore set back at
    // the end.
    IoSerialPort::SetDevicePath(kForward, QString::fromLocal8Bit(forward.Path()));
    std::mutex m;
    std::condition_variable cv;
    QByteArray hello, served;
    FakeCaster caster(
        [&](FakeCaster::Link& k, const QByteArray&) {
            const QByteArray first = k.ReadSome(5000);
            {
                std::lock_guard<std::mutex> l(m);
                hello = QByteArray(first.constData(), first.size());
            }
            k.Send("ICY 200 OK\r\n");
            // The first empty read ends the loop. Each block is appended under the lock and then
            // announced, so the waiting test checks the size again.
            for (QByteArray more = k.ReadSome(5000); !more.isEmpty(); more = k.ReadSome(5000)) {
                std::lock_guard<std::mutex> l(m);
                served += more;
                cv.notify_all();
            }
        },
        0);
    WaitBox box;
    Bench b(kSP80);
    controllerInternet(b.config.WorkingProfile, 16, caster.Port());
    b.config.WorkingProfile.Internet.DataPort = kForward;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    quickLink(d.Internet());
    EXPECT_EQ(d.StartDataLink(2, 0, 1.0, 2.0, 3.0, 4), 1);
    EXPECT_EQ(d.Internet().ForwardMode.load(), 1);
    // All 256 byte values, including zero, CR, LF and the flow-control characters, would expose a
    // path that treats the bytes as text or as terminal input.
    QByteArray block;
    for (int i = 0; i < 256; ++i)
        block.append(char(i));
    ASSERT_EQ(::write(forward.MasterFd(), block.constData(), size_t(block.size())), block.size());
    {
        std::unique_lock<std::mutex> l(m);
        // The predicate is checked under the lock before the first wait, so bytes that arrived
        // earlier are not missed.
        EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(20), [&] { return served.size() >= block.size(); }));
        EXPECT_TRUE(hello.startsWith("SOURCE pass /BASE\r\n")) << hello.constData();
        EXPECT_EQ(served, block);
    }
    EXPECT_TRUE(box.textList().contains(QStringLiteral("Initializing NTRIPServer")));
    EXPECT_EQ(d.StopDataLink(), 1);
    IoSerialPort::SetDevicePath(kForward, QString());
    ASSERT_TRUE(b.synced(d));
    // The base step ran after the upload started.
    EXPECT_TRUE(b.lines().contains("$PASHS,CPD,MOD,BAS"));
}

} // namespace
