// The correction link against casters we did not write: RTKLIB's str2str as
// NTRIP caster and lighttpd's Digest authentication, the fixtures proven
// with curl first.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "gnss/core/G2Base.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "platform/io/SerialPort.h"
#include "support/FakeCaster.h"
#include "support/Gpsfake.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

// Port number that stands for the pty in this fixture. SetUp gives it both to
// IoSerialPort::SetDevicePath and to SetForwardPort, and the two calls must use the same number or
// the forwarded bytes don't end up in the sink.
constexpr int kForwardPort = 71;

class PeerDriver : public G2Base
{
public:
    using G2Base::G2Base;
    ~PeerDriver() override { Shutdown(); }
};

bool have(const char* tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// The number comes from a short-lived FakeCaster whose destructor runs on return, which leaves the
// port for the peer process to bind.
int freePort()
{
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    return probe.Port();
}

// A missing or unreadable file gives an empty array, which the callers test with isEmpty() to skip
// rather than fail.
QByteArray correctionFile()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records what the driver reports by taking over two global service hooks. Entries keep their
// order of arrival and carry a "wait: " or "bar: " prefix, so a test can tell the two channels
// apart. The hooks are replaced, not chained, so only one instance can listen at a time.
class Messages
{
public:
    Messages()
    {
        driverServices().setWaitError = [this](const QString& t) { Add(QStringLiteral("wait: ") + t); };
        driverServices().postBarMessage = [this](const QString& title, const QString& t) {
            Add(QStringLiteral("bar: ") + title + QStringLiteral(" | ") + t);
        };
    }
    // The hooks capture this, so they have to be cleared before the list and its mutex go away.
    ~Messages()
    {
        driverServices().setWaitError = nullptr;
        driverServices().postBarMessage = nullptr;
    }
    // Returns a copy taken under the lock, so a test can go through it while further messages are
    // still being added.
    QStringList List() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_list;
    }

private:
    void Add(const QString& s)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_list << s;
    }
    mutable std::mutex m_lock;
    QStringList m_list;
};

class NtripPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is mapped before any test calls Connect, so the number already leads to the pty
        // when the link needs its forward port.
        IoSerialPort::SetDevicePath(kForwardPort, QString::fromLocal8Bit(sink.Path()));
        link = &driver.Internet();
        link->SetForwardPort(kForwardPort, 115200, 8, 1, 0);
        link->ForwardMode = 1;
        // The peers take a moment to listen; the link's own retries cover it.
        link->Timing.RetryPause = 100;
        link->Timing.AnswerExtra = 5000;
        link->Timing.ReceiveExtra = 5000;
        link->Timing.ConnectWait = 15000;
    }
    // The tests pass 1 as auth for the str2str casters and 2 for lighttpd's Digest. The remaining
    // arguments are fixed here; a test that needs others calls link->AddCaster itself.
    void AddCaster(int port, const char* mountpoint, const char* password, int auth)
    {
        link->AddCaster("127.0.0.1", port, mountpoint, "user", password, 0, 0.0, auth, 60, 1);
    }

    // Declaration order matters: members are destroyed in reverse, so the driver shuts down first,
    // while the pty and the message hooks it may still use exist.
    Messages messages;
    PtySink sink;
    PeerDriver driver;
    G2Internet* link = nullptr;
};

using str2str::casterArgs;
using str2str::feeder;
using str2str::Peer;

} // namespace

// The data goes from the scripted input through the str2str process to the link and out on the
// pty, so the comparison covers the whole path byte for byte.
TEST_F(NtripPeer, Str2strCasterStreamReachesTheReceiverUnchanged)
{
    const QByteArray file = correctionFile();
    if (!have("str2str") || file.isEmpty())
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    FakeCaster input(feeder(file, sink), 0);
    const int port = freePort();
    Peer caster(QStringLiteral("str2str"), casterArgs(input.Port(), port));
    ASSERT_TRUE(caster.Running());
    AddCaster(port, "MNT", "pass", 1);
    ASSERT_EQ(link->Connect(8), 1) << messages.List().join(';').toStdString();
    // One byte more than the file, because at least one probe precedes it. This also keeps the
    // subtraction below from going negative: 1001 bytes received for a 1000 byte file give one
    // probe, so byte 0 must be 'P' and the file starts at offset 1.
    ASSERT_TRUE(sink.WaitFor(file.size() + 1, 30000)) << sink.Data().size();
    // Only the subscription probes come before the file.
    QByteArray got = sink.Data();
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    link->Disconnect();
}

TEST_F(NtripPeer, Str2strCasterRefusesAWrongPassword)
{
    if (!have("str2str"))
        GTEST_SKIP() << "str2str is missing";
    FakeCaster input(feeder("x", sink), 0);
    const int port = freePort();
    Peer caster(QStringLiteral("str2str"), casterArgs(input.Port(), port));
    AddCaster(port, "MNT", "wrong", 1);
    // Failure is the expected result here, so the fixture's 15000 is cut to keep the test short.
    link->Timing.ConnectWait = 3000;
    EXPECT_EQ(link->Connect(8), 0);
    // value(0) yields an empty string when nothing was reported, so the check then fails instead
    // of reading past the list.
    EXPECT_EQ(messages.List().value(0), QStringLiteral("wait: ") + G2Text(15622));
}

TEST_F(NtripPeer, Str2strMissingMountpointFallsBackToTheNextCaster)
{
    if (!have("str2str"))
        GTEST_SKIP() << "str2str is missing";
    FakeCaster input1(feeder("x", sink), 0);
    FakeCaster input2(feeder("corrections", sink), 0);
    const int port1 = freePort();
    const int port2 = freePort();
    Peer first(QStringLiteral("str2str"), casterArgs(input1.Port(), port1));
    Peer second(QStringLiteral("str2str"), casterArgs(input2.Port(), port2));
    // The first caster runs and the password is right; only the mountpoint differs from the MNT
    // used elsewhere. That makes the mountpoint the sole reason to move on to the second entry.
    AddCaster(port1, "NONE", "pass", 1);
    AddCaster(port2, "MNT", "pass", 1);
    ASSERT_EQ(link->Connect(8), 1) << messages.List().join(';').toStdString();
    const QStringList shown = messages.List();
    EXPECT_EQ(shown.value(0), QStringLiteral("wait: ") + G2Text(15621));
    EXPECT_TRUE(shown.contains(QStringLiteral("bar: ") + G2Text(15606) + " | " +
                               G2Text(15607).arg(QStringLiteral("NONE@127.0.0.1"), QStringLiteral("MNT@127.0.0.1"))))
        << shown.join(';').toStdString();
    // Casters are counted from zero in the order they were added, so 1 is the entry on port2.
    EXPECT_EQ(link->ConnectedCaster.load(), 1);
    link->Disconnect();
}

TEST_F(NtripPeer, DigestAgainstLighttpd)
{
    const QByteArray file = correctionFile();
    if (!have("lighttpd") || file.isEmpty())
        GTEST_SKIP() << "lighttpd or the shared receiver logs are missing";
    // Each algorithm gets its own folder, port and server process. The server is declared after
    // the folder and so is destroyed before the folder is removed.
    for (const char* algorithm : {"MD5", "SHA-256"}) {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("doc")));
        // The file name is the mountpoint: a request for /MP makes lighttpd serve the corrections
        // as a plain static file.
        QFile mp(dir.filePath(QStringLiteral("doc/MP")));
        ASSERT_TRUE(mp.open(QIODevice::WriteOnly));
        mp.write(file);
        mp.close();
        QFile users(dir.filePath(QStringLiteral("users")));
        ASSERT_TRUE(users.open(QIODevice::WriteOnly));
        users.write("user:pass\n");
        users.close();
        const int port = freePort();
        QFile conf(dir.filePath(QStringLiteral("lighttpd.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // The placeholders are filled in ascending order: %1 the document folder, %2 the port,
        // then %3 and %4 together in the last call.
        conf.write(QStringLiteral("server.document-root = \"%1\"\nserver.port = %2\nserver.bind = \"127.0.0.1\"\n"
                                  "server.modules = (\"mod_auth\", \"mod_authn_file\")\n"
                                  "auth.backend = \"plain\"\nauth.backend.plain.userfile = \"%3\"\n"
                                  "auth.require = ( \"/\" => ( \"method\" => \"digest\", \"realm\" => \"ntrip\", "
                                  "\"require\" => \"valid-user\", \"algorithm\" => \"%4\" ) )\n"
                                  "mimetype.assign = ( \"\" => \"application/octet-stream\" )\n")
                       .arg(dir.filePath(QStringLiteral("doc")))
                       .arg(port)
                       .arg(users.fileName(), QLatin1String(algorithm))
                       .toUtf8());
        conf.close();
        // -D keeps lighttpd in the foreground, so the process started here is the server itself
        // and not a parent that exits at once.
        Peer server(QStringLiteral("lighttpd"), {QStringLiteral("-D"), QStringLiteral("-f"), conf.fileName()});
        ASSERT_TRUE(server.Running()) << algorithm;

        if (have("curl")) {
            // The fixture first proven with curl's own Digest.
            QProcess curl;
            const QString out = dir.filePath(QStringLiteral("curl.out"));
            // The retries on a refused connection also wait for lighttpd to start listening. They
            // stop after 10 seconds, within the 20 seconds allowed below. curl would save an error
            // page as well, which is why the content is compared and not just the exit.
            curl.start(QStringLiteral("curl"),
                       {QStringLiteral("-s"), QStringLiteral("--retry"), QStringLiteral("50"),
                        QStringLiteral("--retry-connrefused"), QStringLiteral("--retry-max-time"), QStringLiteral("10"),
                        QStringLiteral("--digest"), QStringLiteral("-u"), QStringLiteral("user:pass"),
                        QStringLiteral("-o"), out, QStringLiteral("http://127.0.0.1:%1/MP").arg(port)});
            ASSERT_TRUE(curl.waitForFinished(20000));
            QFile got(out);
            ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << algorithm;
            ASSERT_EQ(got.readAll(), file) << algorithm;
        }

        // The sink keeps the bytes of earlier passes, so this pass is judged from the current end.
        // If 1000 bytes are already there, the file must start exactly at offset 1000, with
        // nothing in front of it.
        const qsizetype before = sink.Data().size();
        // Without this the caster of the previous pass, whose server is gone, would still be in
        // the list.
        link->RemoveAllCasters();
        AddCaster(port, "MP", "pass", 2);
        ASSERT_EQ(link->Connect(8), 1) << algorithm << messages.List().join(';').toStdString();
        ASSERT_TRUE(sink.WaitFor(before + file.size(), 20000)) << algorithm;
        EXPECT_EQ(sink.Data().mid(before, file.size()), file) << algorithm;
        // The parsed challenge shows that the server really asked for this algorithm. Case is
        // ignored because only the name matters.
        EXPECT_TRUE(link->GetChallenge().algorithm.compare(algorithm, Qt::CaseInsensitive) == 0) << algorithm;
        link->Disconnect();

        // A wrong password is the caster's refusal, not a hang.
        link->RemoveAllCasters();
        // Called directly because the helper always passes 60 where this case passes 1.
        link->AddCaster("127.0.0.1", port, "MP", "user", "wrong", 0, 0.0, 2, 1, 1);
        EXPECT_EQ(link->Connect(8), 0) << algorithm;
        EXPECT_TRUE(messages.List().contains(QStringLiteral("wait: ") + G2Text(15622))) << algorithm;
    }
}

TEST(NtripGgaPeer, GpsdReadsTheUploadedPositionAndQuality)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    struct Case
    {
        double lat, lon, height;
        int solution;
        int gpsdStatus; // 1 fix, 2 DGPS, 3 RTK fixed, 4 RTK float
    };
    // The cases cover both signs of each coordinate, values below one degree that need leading
    // zeros, and values just short of a full degree: 64.9999999 is 64 degrees and 59.999994
    // minutes, which must not be rounded up to 60 minutes. Each row also has a different solution
    // type.
    const Case cases[] = {
        {47.123456789, 8.987654321, 512.345, G2SolRtkFixed, 3},
        {-33.8765432, -70.1234567, 12.5, G2SolRtkFloat, 4},
        {0.5, -0.25, -20.125, G2SolDifferential, 2},
        {64.9999999, 179.99999, 1.0, G2SolAutonomous, 1},
    };
    // One run per sentence: gpsd merges sentences of the same second.
    QElapsedTimer clock;
    clock.start();
    for (const Case& c : cases) {
        QByteArray gga;
        G2Internet::BuildGga(c.lat, c.lon, c.height, c.solution, 11, -1, QString(), gga);
        qvtest::TempFolder dir;
        dir.write(QStringLiteral("gga.nmea"), gga);
        // Under load gpsfake can end its one cycle before gpsd's report
        // reaches it; the sentence is then simply played again. The budget
        // is shared by the four cases.
        const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("gga.nmea")), 0.05,
                                                  qMax<qint64>(6000, 40000 - clock.elapsed()),
                                                  [](const QByteArray& o) { return o.contains("\"class\":\"TPV\""); });
        bool found = false;
        for (const QByteArray& line : out.split('\n')) {
            // Lines that aren't JSON parse to an empty object and fall out at the class test
            // below, as do reports without a position.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(u"class").toString() != u"TPV" || !o.contains(u"lat"))
                continue;
            found = true;
            // 1e-8 degrees is 6e-7 minutes, so the sentence needs at least six decimals in its
            // minutes to pass.
            EXPECT_NEAR(o.value(u"lat").toDouble(), c.lat, 1e-8) << gga.constData();
            EXPECT_NEAR(o.value(u"lon").toDouble(), c.lon, 1e-8) << gga.constData();
            EXPECT_NEAR(o.value(u"altHAE").toDouble(), c.height, 0.0006) << gga.constData();
            // gpsd leaves out the status of a plain fix.
            EXPECT_EQ(o.value(u"status").toInt(1), c.gpsdStatus) << gga.constData();
        }
        EXPECT_TRUE(found) << "gpsd did not report " << c.lat << " " << c.lon;
    }
}

namespace {

// A caster's source side: takes an NTRIP 1 SOURCE request for BASE (with or
// without the slash, as casters do) with the password "secret" from any
// server agent, then keeps what it is sent.
class SourceCaster
{
public:
    SourceCaster()
        : m_caster(
              [this](FakeCaster::Link& k, const QByteArray&) {
                  const QByteArray request = k.ReadRequest();
                  const bool source =
                      request.startsWith("SOURCE secret /BASE\r\n") || request.startsWith("SOURCE secret BASE\r\n");
                  if (!source || !request.contains("\r\nSource-Agent: NTRIP")) {
                      k.Send("ERROR - Bad Password\r\n");
                      return;
                  }
                  k.Send("ICY 200 OK\r\n");
                  // An empty read ends the session, whether the sender closed or nothing came
                  // within the time given.
                  for (QByteArray more = k.ReadSome(10000); !more.isEmpty(); more = k.ReadSome(10000)) {
                      {
                          // The lock is held only for the append, so a woken waiter doesn't run
                          // straight into it.
                          std::lock_guard<std::mutex> l(m_lock);
                          m_served += more;
                      }
                      m_grown.notify_all();
                  }
              },
              0)
    {
    }
    int Port() const { return m_caster.Port(); }
    // Searches everything received so far, since the stream may split or join blocks. Nothing is
    // consumed: bytes that came before the call count, and a second call for them succeeds at
    // once.
    bool WaitFor(const QByteArray& bytes, int ms)
    {
        std::unique_lock<std::mutex> l(m_lock);
        return m_grown.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_served.contains(bytes); });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_grown;
    QByteArray m_served;
    // Must stay the last member. Its handler uses the lock, the condition and the buffer, so it
    // has to start after them and be destroyed before them.
    FakeCaster m_caster;
};

} // namespace

TEST_F(NtripPeer, ServerAndStr2strServeTheSameScriptedCaster)
{
    if (!have("str2str"))
        GTEST_SKIP() << "str2str is missing";
    // str2str as the reference station's server proves the scripted caster.
    {
        SourceCaster caster;
        // Shared between the test body and the input's handler, hence atomic.
        std::atomic<bool> served{false};
        FakeCaster input(
            [&](FakeCaster::Link& k, const QByteArray&) {
                // Repeats the block until it has come out at the far end, as an early one may be
                // sent before str2str has its output connected. The 100 ms wait also paces the
                // loop.
                while (!served && k.Send("FROM-STR2STR"))
                    served = caster.WaitFor("FROM-STR2STR", 100);
            },
            0);
        Peer server(QStringLiteral("str2str"),
                    {QStringLiteral("-in"), QStringLiteral("tcpcli://127.0.0.1:%1").arg(input.Port()),
                     QStringLiteral("-out"), QStringLiteral("ntrips://:secret@127.0.0.1:%1/BASE").arg(caster.Port()),
                     QStringLiteral("-r"), QStringLiteral("100")});
        EXPECT_TRUE(caster.WaitFor("FROM-STR2STR", 20000));
        // Set even if the wait above timed out, so the handler's loop ends and the input can be
        // torn down.
        served = true;
    }
    // Our server, with the receiver's corrections coming in on the pty.
    SourceCaster caster;
    // The same scripted caster now judges our link, with Connect(16) in place of the 8 used for
    // receiving.
    link->SetServer("127.0.0.1", caster.Port(), "BASE", "secret");
    ASSERT_EQ(link->Connect(16), 1) << messages.List().join(';').toStdString();
    bool got = false;
    for (int i = 0; i < 100 && !got; ++i) {
        // Writing to the master side makes the bytes arrive as serial input on the link's port.
        // The block is repeated, for about 10 seconds at most (100 rounds of 100 ms), because one
        // write may come before the link reads the port.
        [[maybe_unused]] const ssize_t n = ::write(sink.MasterFd(), "CORR-BLOCK", 10);
        got = caster.WaitFor("CORR-BLOCK", 100);
    }
    EXPECT_TRUE(got);
    link->Disconnect();
}
