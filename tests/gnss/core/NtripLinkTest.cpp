/*
 * Runs G2Internet against casters played by FakeCaster on the local host and checks what comes out
 * at the far end: bytes at a pseudo terminal or in the driver's overrides, texts shown to the
 * user, and requests seen by the caster. The argument of Connect chooses the role: 8 reads
 * corrections from a caster, 4 from a plain network host, and 16 sends the reference receiver's
 * data to a caster. ForwardMode chooses where received bytes go. The sessions run beside the test,
 * so results are awaited with time limits and shared buffers are locked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <random>

#include "gnss/core/G2Base.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "platform/io/SerialPort.h"
#include "coordsys/RtcmFrames.h"
#include "support/FakeCaster.h"
#include "support/TestSupport.h"

namespace {

// The next two numbers are in use as well: 62 for the port that will not open and for the driver's
// own port, 63 for the forward mode test.
constexpr int kForwardPort = 61;

// Stands in for a receiver by collecting what the link hands over. Shutdown runs in this
// destructor, while the mutex, the condition and the buffers that the overrides touch still exist.
class LinkDriver : public G2Base
{
public:
    using G2Base::G2Base;
    ~LinkDriver() override { Shutdown(); }
    int SendCorrectionData(const char* bytes, int length) override
    {
        {
            std::lock_guard<std::mutex> l(lock);
            corrections.append(bytes, length);
        }
        // Notified after the inner block has released the mutex, so a woken waiter can take it at
        // once.
        grown.notify_all();
        return 1;
    }
    int SendNativeCorrectionData(const char* bytes, int length) override
    {
        {
            std::lock_guard<std::mutex> l(lock);
            native.append(bytes, length);
        }
        grown.notify_all();
        return 1;
    }
    // Returns true as soon as n or more bytes are there and false when the time runs out first.
    // The size is tested under the lock, so bytes that came before the call count too.
    bool WaitNative(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> l(lock);
        return grown.wait_for(l, std::chrono::milliseconds(ms), [&] { return native.size() >= n; });
    }
    // Returns a copy made under the lock, because the link may append while the caller compares.
    QByteArray Native()
    {
        std::lock_guard<std::mutex> l(lock);
        return native;
    }
    QByteArray native;
    bool WaitCorrections(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> l(lock);
        return grown.wait_for(l, std::chrono::milliseconds(ms), [&] { return corrections.size() >= n; });
    }
    QByteArray Corrections()
    {
        std::lock_guard<std::mutex> l(lock);
        return corrections;
    }
    // One mutex and one condition serve both buffers. A wake-up may concern the other buffer,
    // which the size test in the wait takes care of.
    std::mutex lock;
    std::condition_variable grown;
    QByteArray corrections;
};

// Messages the link shows, in order.
class Shown
{
public:
    // Takes over the global message handlers and remembers the previous ones. A second object made
    // inside a test receives the messages from then on, and the outer one gets them back
    // afterwards, so objects must end in reverse order of creation.
    Shown() : m_oldWait(driverServices().setWaitError), m_oldBar(driverServices().postBarMessage)
    {
        driverServices().setWaitError = [this](const QString& t) { Add(QStringLiteral("wait: ") + t); };
        driverServices().postBarMessage = [this](const QString& title, const QString& t) {
            Add(QStringLiteral("bar: ") + title + QStringLiteral(" | ") + t);
        };
    }
    ~Shown()
    {
        driverServices().setWaitError = m_oldWait;
        driverServices().postBarMessage = m_oldBar;
    }
    void Add(const QString& s)
    {
        {
            // Held during the append so that a message cannot slip in between WaitFor's test and
            // its sleep and be missed. The order is m_waitLock first, then m_lock, as in WaitFor.
            std::lock_guard<std::mutex> l(m_waitLock);
            QMutexLocker k(&m_lock);
            m_list << s;
        }
        m_added.notify_all();
    }
    bool WaitFor(const QString& s, int ms)
    {
        std::unique_lock<std::mutex> l(m_waitLock);
        // Has locks m_lock through List, so the wait has to use a mutex of its own; waiting on
        // m_lock would lock it twice.
        return m_added.wait_for(l, std::chrono::milliseconds(ms), [&] { return Has(s); });
    }
    QStringList List() const
    {
        QMutexLocker l(&m_lock);
        return m_list;
    }
    // Compares whole strings, so s must include the prefix "wait: " or "bar: ".
    bool Has(const QString& s) const { return List().contains(s); }

private:
    std::function<void(const QString&)> m_oldWait;
    std::function<void(const QString&, const QString&)> m_oldBar;
    mutable QMutex m_lock;
    std::mutex m_waitLock;
    std::condition_variable m_added;
    QStringList m_list;
};

// XORs everything after the leading $, so body must start with it and must not contain the *. The
// result has two upper-case digits: 0x5 becomes "05".
QByteArray nmeaChecksum(const QByteArray& body)
{
    unsigned x = 0;
    for (qsizetype i = 1; i < body.size(); ++i)
        x ^= static_cast<unsigned char>(body[i]);
    return QByteArray::number(x, 16).toUpper().rightJustified(2, '0');
}

// Gives an empty array both when the file is missing and when it cannot be opened; the callers
// then skip their test.
QByteArray correctionFile()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A caster session that answers ICY 200 OK and sends the bytes in blocks.
FakeCaster::Session streamSession(const QByteArray& bytes, int block = 1000)
{
    // The bytes are captured by value because the session runs after this function has returned,
    // and may run again when the link reconnects.
    return [bytes, block](FakeCaster::Link& link, const QByteArray&) {
        link.Send("ICY 200 OK\r\n");
        for (qsizetype at = 0; at < bytes.size(); at += block)
            if (!link.Send(bytes.mid(at, block)))
                return;
        // Keeps the socket open after the last block. A close here would make the link connect
        // again and receive the bytes a second time.
        link.ReadUntilClosed(10000);
    };
}

// Brings the waits down so that failure paths end inside the limits the tests set themselves. A
// test that depends on which wait expires first sets those values again after this call.
void shorten(G2Internet& link)
{
    link.Timing.RetryPause = 50;
    link.Timing.AnswerExtra = 2000;
    link.Timing.ReceiveExtra = 1500;
    link.Timing.ConnectWait = 4000;
    link.Timing.QuietConnectWait = 1000;
    link.Timing.ServerSilence = 300;
    link.Timing.NetworkReceive = 1500;
    link.Timing.UidPause = 50;
    link.Timing.GgaPause = 50;
    link.Timing.PauseSettle = 0;
}

// The order of the members matters: driver is destroyed first and takes its link with it, while
// the sink and the message handlers it uses are still there.
class NtripLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IoSerialPort::SetDevicePath(kForwardPort, QString::fromLocal8Bit(sink.Path()));
        // The link belongs to the driver; this pointer is not owned and ends with it.
        link = &driver.Internet();
        shorten(*link);
        link->SetForwardPort(kForwardPort, 115200, 8, 1, 0);
        // Mode 1 writes to the forward port, where sink collects the bytes.
        link->ForwardMode = 1;
    }
    // The 0 after the password leaves GGA uploads off; tests that need them call link->AddCaster
    // with 1 there. With auth 1 the login goes out as Basic, with 2 as Digest.
    void AddCaster(const FakeCaster& caster, const char* mountpoint, int auth = 1, int retries = 1, int enabled = 1)
    {
        link->AddCaster("127.0.0.1", caster.Port(), mountpoint, "user", "pass", 0, 0.0, auth, retries, enabled);
    }
    void AddCasterAt(int port, const char* mountpoint)
    {
        link->AddCaster("127.0.0.1", port, mountpoint, "user", "pass", 0, 0.0, 1, 1, 1);
    }
    // A caster is started just to learn a port number. Once it is gone nobody listens there, so a
    // connection is refused.
    static int freePort()
    {
        FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
        return probe.Port(); // closed again when probe goes
    }

    Shown shown;
    PtySink sink;
    LinkDriver driver;
    G2Internet* link = nullptr;
};

} // namespace

TEST_F(NtripLink, StreamReachesTheReceiverWhole)
{
    const QByteArray file = correctionFile();
    if (file.isEmpty())
        GTEST_SKIP() << "shared receiver logs are absent";
    // Blocks of 777 bytes cut the messages at arbitrary places, so the link must not depend on
    // whole frames per read.
    FakeCaster caster(streamSession(file, 777));
    AddCaster(caster, "GMSD7");
    ASSERT_EQ(link->Connect(8), 1) << shown.List().join(';').toStdString();
    // Waiting for the full size comes first; comparing earlier would see a part of the stream.
    ASSERT_TRUE(sink.WaitFor(file.size(), 20000)) << sink.Data().size();
    EXPECT_EQ(sink.Data(), file);
    EXPECT_TRUE(caster.Requests().value(0).startsWith("GET /GMSD7 HTTP/1.0\r\n"));
    EXPECT_TRUE(caster.Requests().value(0).contains("Authorization: Basic dXNlcjpwYXNz\r\n"));
    EXPECT_EQ(link->Disconnect(), 1);
    EXPECT_EQ(link->IsSocketOpen(), 0);
}

// Line breaks inside a setting are dropped before the request is built. The mountpoint becomes
// "MPX-Injected: 1" and stays within the request line, and the password becomes "pass" before it
// is encoded.
TEST_F(NtripLink, ControlCharactersInSettingsAddNoRequestLines)
{
    FakeCaster caster(streamSession("x"));
    link->AddCaster("127.0.0.1", caster.Port(), "MP\r\nX-Injected: 1", "user", "pa\nss", 0, 0.0, 1, 1, 1);
    ASSERT_EQ(link->Connect(8), 1);
    const QByteArray request = caster.Requests().value(0);
    EXPECT_TRUE(request.startsWith("GET /MPX-Injected: 1 HTTP/1.0\r\n")) << request.constData();
    // Six line ends: the request line, four header lines and the empty line that closes the
    // header. Adding a header to the request changes this number.
    EXPECT_EQ(request.count('\n'), 6) << request.constData();
    EXPECT_TRUE(request.contains("Authorization: Basic " + QByteArray("user:pass").toBase64() + "\r\n"));
}

TEST_F(NtripLink, ChunkedStreamSplitAndJoinedAcrossWrites)
{
    const QByteArray file = correctionFile();
    if (file.isEmpty())
        GTEST_SKIP() << "shared receiver logs are absent";
    // Chunks of varying size written in pieces that cut sizes, data and line
    // ends anywhere, several chunks per write too.
    QByteArray coded;
    for (qsizetype at = 0, k = 0; at < file.size(); ++k) {
        // Sizes run 1, 132, 263 and so on up to 1500, capped by what is left of the file. They are
        // written in hexadecimal, so 132 goes out as 84.
        const qsizetype n = std::min<qsizetype>(file.size() - at, 1 + (k * 131) % 1500);
        coded += QByteArray::number(n, 16) + "\r\n" + file.mid(at, n) + "\r\n";
        at += n;
    }
    coded += "0\r\n\r\n";
    FakeCaster caster([coded](FakeCaster::Link& l, const QByteArray&) {
        l.Send("HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\n");
        // The first three coded bytes are "1\r\n", the complete size line of the first chunk, so
        // the header and a size arrive together and the data byte follows in a later write.
        l.Send("Transfer-Encoding: chunked\r\n\r\n" + coded.left(3));
        // The fixed seed gives the same cuts in each run, so a failure can be repeated.
        std::mt19937 rng(3);
        for (qsizetype at = 3; at < coded.size();) {
            // Between 1 and 2500 bytes: small pieces split a size line or a line end, large ones
            // hold more than one chunk.
            const qsizetype n = 1 + rng() % 2500;
            l.Send(coded.mid(at, n));
            at += n;
        }
        l.ReadUntilClosed(10000);
    });
    AddCaster(caster, "CHUNK");
    ASSERT_EQ(link->Connect(8), 1);
    ASSERT_TRUE(sink.WaitFor(file.size(), 20000)) << sink.Data().size();
    // Equality also shows that no size line or chunk end leaked into the stream.
    EXPECT_EQ(sink.Data(), file);
}

TEST_F(NtripLink, CasterAnswersGiveTheirTexts)
{
    struct Case
    {
        QByteArray answer;
        int text;
    };
    // A caster that answers with its sourcetable instead of a stream does not know the mountpoint,
    // so it gets the same text as a 404.
    const Case cases[] = {
        {"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"c\"\r\n\r\n", 15622},
        {"HTTP/1.1 404 Not Found\r\n\r\n", 15621},
        {"HTTP/1.1 409 Conflict\r\n\r\n", 15623},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", 15624},
        {"HTTP/1.1 501 Not Implemented\r\n\r\n", 15625},
        {"HTTP/1.1 503 Service Unavailable\r\n\r\n", 15626},
        {"SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\nSTR;OTHER;\r\nENDSOURCETABLE\r\n", 15621},
    };
    for (const Case& c : cases) {
        // A fresh collector per case makes the first message in it the one that this answer
        // caused.
        Shown seen;
        G2Internet l;
        shorten(l);
        // Mode 4 hands bytes to SendCorrectionData, so the check at the end of the loop can show
        // that no part of an error answer was taken for corrections.
        l.ForwardMode = 4;
        LinkDriver d;
        // A link made on its own has no driver until this is set, unlike the one obtained from
        // driver.Internet().
        l.Driver = &d;
        FakeCaster caster([&c](FakeCaster::Link& k, const QByteArray&) {
            k.Send(c.answer);
            k.ReadUntilClosed(3000); // some casters keep the line open
        });
        l.AddCaster("127.0.0.1", caster.Port(), "MP", "user", "pass", 0, 0.0, 1, 1, 1);
        EXPECT_EQ(l.Connect(8), 0) << c.answer.constData();
        EXPECT_EQ(seen.List().value(0), QStringLiteral("wait: ") + G2Text(c.text)) << c.answer.constData();
        EXPECT_TRUE(d.Corrections().isEmpty());
    }
}

TEST_F(NtripLink, QuietModeShowsNoHttpTexts)
{
    FakeCaster caster([](FakeCaster::Link& k, const QByteArray&) { k.Send("HTTP/1.1 500 Oops\r\n\r\n"); });
    link->QuietMode = 1;
    AddCaster(caster, "MP");
    link->Connect(8);
    // Ends the link before the messages are gone through, so the list is complete by then.
    link->Disconnect();
    // This loop would also pass on an empty list; the check after it proves that the bar message
    // still came through in quiet mode.
    for (const QString& s : shown.List())
        EXPECT_FALSE(s.startsWith(QStringLiteral("wait:"))) << s.toStdString();
    EXPECT_TRUE(shown.Has(QStringLiteral("bar: ") + G2Text(15606) + " | " +
                          G2Text(15608).arg(QStringLiteral("MP@127.0.0.1"))));
}

TEST_F(NtripLink, SelectedCasterFailsAndTheNextConnects)
{
    FakeCaster missing([](FakeCaster::Link& k, const QByteArray&) {
        k.Send("SOURCETABLE 200 OK\r\n\r\nSTR;B;\r\nENDSOURCETABLE\r\n");
    });
    FakeCaster good(streamSession(QByteArray(3000, 'x')));
    FakeCaster third(streamSession("never"));
    AddCaster(missing, "A");
    AddCaster(good, "B");
    AddCaster(third, "C");
    ASSERT_EQ(link->Connect(8), 1);
    // The index in the order of adding: A is 0, B is 1.
    EXPECT_EQ(link->ConnectedCaster.load(), 1);
    EXPECT_EQ(shown.List().value(0), QStringLiteral("wait: ") + G2Text(15621));
    EXPECT_TRUE(shown.Has(QStringLiteral("bar: ") + G2Text(15606) + " | " +
                          G2Text(15607).arg(QStringLiteral("A@127.0.0.1"), QStringLiteral("B@127.0.0.1"))))
        << shown.List().join(';').toStdString();
    // The search stops at the first caster that delivers, so C is not contacted at all.
    EXPECT_EQ(third.Connections(), 0);
}

TEST_F(NtripLink, ListWrapsFromTheSelectedCasterAndSkipsDisabledOnes)
{
    FakeCaster first(streamSession(QByteArray(100, 'a')));
    FakeCaster disabled(streamSession(QByteArray(100, 'b')));
    AddCaster(disabled, "OFF", 1, 1, 0);
    AddCaster(first, "FIRST");
    AddCasterAt(freePort(), "DEAD");
    // The list is OFF (0), FIRST (1), DEAD (2). The search begins at 2, which refuses, wraps to 0,
    // which is disabled, and ends at 1.
    link->SelectedCaster = 2;
    ASSERT_EQ(link->Connect(8), 1) << shown.List().join(';').toStdString();
    EXPECT_EQ(link->ConnectedCaster.load(), 1);
    EXPECT_EQ(disabled.Connections(), 0);
    ASSERT_TRUE(sink.WaitFor(100, 5000));
    EXPECT_EQ(sink.Data(), QByteArray(100, 'a'));
}

TEST_F(NtripLink, CasterClosingMidStreamIsReconnected)
{
    std::atomic<int> session{0};
    FakeCaster caster([&session](FakeCaster::Link& k, const QByteArray&) {
        k.Send("ICY 200 OK\r\n");
        k.Send(session++ == 0 ? QByteArray("first-part|") : QByteArray("second-part"));
        // The counter was raised in the line above, so 2 means the second session. The first one
        // returns here and thereby closes the socket in the middle of the stream.
        if (session == 2)
            k.ReadUntilClosed(10000);
    });
    AddCaster(caster, "MP");
    ASSERT_EQ(link->Connect(8), 1);
    // 11 bytes of "first-part|" plus 11 of "second-part". The second ICY answer must not appear
    // between them.
    ASSERT_TRUE(sink.WaitFor(22, 10000)) << sink.Data().constData();
    EXPECT_EQ(sink.Data(), QByteArray("first-part|second-part"));
    EXPECT_EQ(caster.Connections(), 2);
}

TEST_F(NtripLink, RefusedAndSilentCastersFailCleanly)
{
    AddCasterAt(freePort(), "GONE");
    EXPECT_EQ(link->Connect(8), 0);

    // Without this the refused entry would still be in the list and be tried as well.
    link->RemoveAllCasters();
    FakeCaster silent([](FakeCaster::Link& k, const QByteArray&) { k.ReadUntilClosed(10000); });
    AddCaster(silent, "MUTE");
    EXPECT_EQ(link->Connect(8), 0);
    EXPECT_EQ(link->IsSocketOpen(), 0);

    // Accepted but never a byte of corrections: the connect times out.
    Shown seen;
    FakeCaster dry([](FakeCaster::Link& k, const QByteArray&) {
        k.Send("ICY 200 OK\r\n");
        k.ReadUntilClosed(10000);
    });
    link->RemoveAllCasters();
    // Raised above ConnectWait so that the wait for the first correction byte expires first; that
    // is the wait whose text is expected.
    link->Timing.ReceiveExtra = 10000;
    link->Timing.ConnectWait = 300;
    AddCaster(dry, "DRY");
    EXPECT_EQ(link->Connect(8), 0);
    EXPECT_EQ(seen.List().value(0), QStringLiteral("wait: ") + G2Text(15627));
}

TEST_F(NtripLink, NoForwardingNoSocket)
{
    FakeCaster caster(streamSession("x"));
    AddCaster(caster, "MP");
    link->ForwardMode = 0;
    // Server and network client are set up for each type, so a missing address cannot be the
    // reason for the failure; the forward mode is.
    for (int type : {8, 16, 4}) {
        link->SetServer("127.0.0.1", caster.Port(), "MP", "pw");
        link->SetNetworkClient("127.0.0.1", caster.Port(), "", "", 0);
        EXPECT_EQ(link->Connect(type), 0) << type;
    }
    EXPECT_EQ(link->Connect(5), 0);
    EXPECT_EQ(caster.Connections(), 0);
}

TEST_F(NtripLink, ForwardPortThatWillNotOpenGivesItsText)
{
    FakeCaster caster(streamSession("x"));
    AddCaster(caster, "MP");
    // The number gets a path that does not exist. The forward mode test maps the same number again
    // before it uses it.
    IoSerialPort::SetDevicePath(kForwardPort + 1, QStringLiteral("/nonexistent/tty"));
    link->SetForwardPort(kForwardPort + 1, 115200, 8, 1, 0);
    EXPECT_EQ(link->Connect(8), 0);
    EXPECT_EQ(shown.List().value(0), QStringLiteral("wait: ") + G2Text(15598));
}

TEST_F(NtripLink, DigestCasterWithStaleNonce)
{
    // A caster that checks the Digest answer itself, with the pieces of the
    // authorization line, and calls the first answer's nonce stale.
    std::atomic<int> round{0};
    FakeCaster caster([&round](FakeCaster::Link& k, const QByteArray& request) {
        // Counts the sessions: the first request is challenged, the second is answered as stale,
        // the third gets the stream.
        const int r = round++;
        if (r == 0) {
            k.Send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                   "WWW-Authenticate: Digest realm=\"ntrip\", qop=\"auth-int,auth\", nonce=\"old\", opaque=\"op\", "
                   "algorithm=MD5-sess\r\n\r\n");
            return;
        }
        const auto field = [&](const char* name) {
            // Takes a value with or without quotes, up to the next quote, comma or line end. The
            // name is not tied to a word start, so nonce has to precede cnonce in the line to be
            // found as itself.
            const QRegularExpression rx(QStringLiteral("%1=\"?([^\",\\r]*)").arg(QLatin1String(name)));
            return rx.match(QString::fromLatin1(request)).captured(1).toLatin1();
        };
        ntrip::DigestInput in;
        in.algorithm = field("algorithm");
        in.user = "user";
        in.realm = "ntrip";
        in.password = "pass";
        in.uri = "/MP";
        in.nonce = field("nonce");
        in.nc = field("nc");
        in.cnonce = field("cnonce");
        in.qop = field("qop");
        // From the offer "auth-int,auth" the link must pick auth, return opaque unchanged, and
        // send the response that this side calculates from the same fields.
        const bool right = in.qop == "auth" && field("opaque") == "op" && field("response") == ntrip::DigestResponse(in);
        if (!right) {
            k.Send("HTTP/1.1 401 Unauthorized\r\n\r\n");
        } else if (in.nonce == "old") {
            // A stale answer means that the login was right but the nonce has expired, so the link
            // has to try again with the new nonce and without bothering the user.
            k.Send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"ntrip\", qop=\"auth\", "
                   "nonce=\"new\", opaque=\"op\", algorithm=MD5-sess, stale=true\r\n\r\n");
        } else {
            // Data follows the header in the same write; those nine bytes belong to the stream and
            // must not be dropped with the header.
            k.Send("HTTP/1.1 200 OK\r\n\r\nDIGEST-OK");
            k.ReadUntilClosed(10000);
        }
    });
    AddCaster(caster, "MP", 2);
    ASSERT_EQ(link->Connect(8), 1) << shown.List().join(';').toStdString();
    ASSERT_TRUE(sink.WaitFor(9, 5000));
    EXPECT_EQ(sink.Data(), QByteArray("DIGEST-OK"));
    const QList<QByteArray> requests = caster.Requests();
    ASSERT_EQ(requests.size(), 3);
    // The first request goes out without a login, because the nonce is not known before the
    // challenge.
    EXPECT_FALSE(requests[0].contains("Authorization"));
    EXPECT_TRUE(requests[1].contains("nonce=\"old\""));
    EXPECT_TRUE(requests[2].contains("nonce=\"new\""));
    for (const QByteArray& r : requests)
        EXPECT_FALSE(r.contains("Basic")) << r.constData();
    EXPECT_TRUE(shown.List().isEmpty()) << shown.List().join(';').toStdString();
}

TEST_F(NtripLink, GgaUploadsAndMovVpt)
{
    driver.m_Working.m_Position.m_Geod.m_Lat = 47.5;
    driver.m_Working.m_Position.m_Geod.m_Lon = 8.25;
    driver.m_Working.m_Position.m_Geod.m_Height = 400;
    driver.m_Working.m_Position.m_SolutionType = G2SolRtkFixed;
    driver.m_Working.m_Satellites.m_SatsUsed = 9;
    // Published before connecting, so that there is a position for the first GGA.
    driver.PublishPosition(1, 0);

    std::mutex m;
    std::condition_variable cv;
    QByteArray uploads;
    FakeCaster caster([&](FakeCaster::Link& k, const QByteArray&) {
        k.Send("ICY 200 OK\r\n");
        for (int i = 0; i < 200; ++i) {
            // Steady data keeps the link receiving while the session collects its uploads between
            // the writes.
            k.Send("rtcm");
            const QByteArray got = k.ReadSome(100);
            std::lock_guard<std::mutex> l(m);
            uploads += got;
            cv.notify_all();
            // The GGA is searched for from the VPT onwards, so one sent earlier does not end the
            // loop. The first test shields the second from a start index of -1.
            if (uploads.contains("$GPVPT") && uploads.indexOf("$GPGGA", uploads.indexOf("$GPVPT")) >= 0)
                break;
        }
        k.ReadUntilClosed(10000);
    });
    link->AddCaster("127.0.0.1", caster.Port(), "MP", "user", "pass", 1, 0.0, 1, 1, 1);
    ASSERT_EQ(link->Connect(8), 1);
    EXPECT_EQ(link->RequestMov(), 1);
    {
        // Waits until MOV has arrived before VPT is requested, so the two requests are seen one
        // after the other.
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return uploads.contains("$GPMOV\r\n"); }));
    }
    EXPECT_EQ(link->RequestVpt(-12.5, 130.75, 10.0), 1);
    {
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] {
            return uploads.contains("$GPVPT") && uploads.indexOf("$GPGGA", uploads.indexOf("$GPVPT")) >= 0;
        }));
    }
    link->Disconnect();
    QByteArray all;
    {
        std::lock_guard<std::mutex> l(m);
        all = uploads;
    }
    // 47.5 degrees are 47 degrees 30 minutes, written 4730; 8.25 become 00815. The fixed solution
    // gives quality 4, and 9 satellites are padded to 09.
    EXPECT_TRUE(all.contains(",4730.00000000,N,00815.00000000,E,4,09,2.0,400.000,M,0.000,M,,*"));
    // The sign turns into the hemisphere: -12.5 is 1230 S. This line ends without a checksum.
    EXPECT_TRUE(all.contains("$GPVPT,,1230.00000000,S,13045.00000000,E,,,,10.000,M,0.000,M,,\r\n")) << all.constData();
    // A sent MOV or VPT makes the next GGA go out at once, well inside the
    // 10 s interval.
    EXPECT_GE(all.indexOf("$GPGGA", all.indexOf("$GPMOV")), 0) << all.constData();
    EXPECT_GE(all.indexOf("$GPGGA", all.indexOf("$GPVPT")), 0) << all.constData();
    EXPECT_EQ(link->RequestMov(), 0); // no link
}

TEST_F(NtripLink, NetworkClientSendsUidTwiceAndForwards)
{
    std::atomic<bool> done{false};
    QByteArray heard;
    std::mutex m;
    FakeCaster host(
        [&](FakeCaster::Link& k, const QByteArray&) {
            QByteArray got;
            // Ends after two UID lines, or when a read brings nothing, so a link that sends just
            // one fails the comparison instead of hanging the test.
            while (got.count("$GPUID") < 2) {
                const QByteArray more = k.ReadSome(5000);
                if (more.isEmpty())
                    break;
                got += more;
            }
            {
                std::lock_guard<std::mutex> l(m);
                heard = got;
            }
            k.Send("corrections");
            k.ReadUntilClosed(10000);
            done = true;
        },
        0);
    link->SetNetworkClient("127.0.0.1", host.Port(), "rover", "s3cret", 0);
    ASSERT_EQ(link->Connect(4), 1);
    ASSERT_TRUE(sink.WaitFor(11, 5000));
    EXPECT_EQ(sink.Data(), QByteArray("corrections"));
    {
        std::lock_guard<std::mutex> l(m);
        const QByteArray uid = "$GPUID,rover,s3cret*" + nmeaChecksum("$GPUID,rover,s3cret") + "\r\n";
        // Comparing with the exact doubled line also rules out other text before, between or after
        // the two.
        EXPECT_EQ(heard, uid + uid);
    }
    link->Disconnect();
}

TEST_F(NtripLink, NetworkClientEndsOnSilenceOrClose)
{
    // With true the session ends after its byte and closes the socket; with false the socket stays
    // open but silent, so the receive limit set in shorten has to end the link.
    for (bool close : {true, false}) {
        Shown seen;
        FakeCaster host(
            [close](FakeCaster::Link& k, const QByteArray&) {
                k.Send("x");
                if (!close)
                    k.ReadUntilClosed(10000);
            },
            0);
        link->SetNetworkClient("127.0.0.1", host.Port(), "", "", 0);
        ASSERT_EQ(link->Connect(4), 1) << close << seen.List().join(';').toStdString();
        // The thread ends by itself; Disconnect then finds it done.
        ASSERT_TRUE(sink.WaitFor(1, 5000));
        EXPECT_EQ(link->Disconnect(), 1);
    }
}

// Here the data runs the other way: the test writes into the pseudo terminal as the reference
// receiver, and the link reads it there and sends it to the caster.
TEST_F(NtripLink, ServerSendsReceiverFramesAfterTheHandshake)
{
    std::mutex m;
    std::condition_variable cv;
    QByteArray served;
    FakeCaster caster(
        [&](FakeCaster::Link& k, const QByteArray&) {
            const QByteArray hello = k.ReadSome(5000);
            // A handshake that differs gets no answer, so Connect cannot succeed with it.
            if (!hello.startsWith("SOURCE secret /BASE\r\nSource-Agent: NTRIP Varnholt\r\n\r\n"))
                return;
            k.Send("ICY 200 OK\r\n");
            for (QByteArray more = k.ReadSome(5000); !more.isEmpty(); more = k.ReadSome(5000)) {
                std::lock_guard<std::mutex> l(m);
                served += more;
                cv.notify_all();
            }
        },
        0);
    link->SetServer("127.0.0.1", caster.Port(), "BASE", "secret");
    std::thread receiver([&] {
        // The reference receiver keeps producing corrections.
        for (int i = 0; i < 50; ++i) {
            {
                std::unique_lock<std::mutex> l(m);
                // Serves as the pause between blocks too: it waits up to 100 ms and ends the
                // thread once two blocks of 10 bytes have arrived.
                if (cv.wait_for(l, std::chrono::milliseconds(100), [&] { return served.size() >= 20; }))
                    return;
            }
            [[maybe_unused]] const ssize_t n = ::write(sink.MasterFd(), "CORR-BLOCK", 10);
        }
    });
    const int connected = link->Connect(16);
    // Joined before the checks, since destroying a thread that is still joinable ends the whole
    // program.
    receiver.join();
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(served.startsWith("CORR-BLOCK")) << served.constData();
    link->Disconnect();
}

TEST_F(NtripLink, ServerRefusalAndSilenceAreShown)
{
    FakeCaster refusing([](FakeCaster::Link& k, const QByteArray&) {
        k.ReadSome(5000);
        k.Send("ERROR - Bad Password\r\n");
    }, 0);
    link->SetServer("127.0.0.1", refusing.Port(), "BASE", "wrong");
    EXPECT_EQ(link->Connect(16), 0);
    // The part after "ERROR - " is put into the text as the reason.
    EXPECT_EQ(shown.List().value(0), QStringLiteral("wait: ") + G2Text(15855).arg(QStringLiteral("Bad Password")));

    // Accepted, but the reference receiver says nothing.
    Shown seen;
    FakeCaster accepting([](FakeCaster::Link& k, const QByteArray&) {
        k.ReadSome(5000);
        k.Send("OK\r\n");
        k.ReadUntilClosed(10000);
    }, 0);
    link->SetServer("127.0.0.1", accepting.Port(), "BASE", "right");
    // Connect succeeds on the caster's answer alone; receiver data is not needed for it. A plain
    // OK is accepted just like ICY 200 OK.
    ASSERT_EQ(link->Connect(16), 1) << seen.List().join(';').toStdString();
    // The warning comes from the running link after Connect has returned, so it has to be waited
    // for.
    EXPECT_TRUE(seen.WaitFor(
        QStringLiteral("bar: NTRIPServer Warning | The instrument has stopped producing corrections."), 10000))
        << seen.List().join(';').toStdString();
    link->Disconnect();
}

TEST_F(NtripLink, SourcetableFetchedWholeOrNotAtAll)
{
    QByteArray table = "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    for (int i = 0; i < 4000; ++i)
        table += "STR;MP" + QByteArray::number(i) + ";Place;RTCM 3;1004(1);2;GPS;NET;DEU;50." +
                 QByteArray::number(i % 100) + ";8.5;0;0;gen;none;B;N;9600;\r\n";
    // The NET line is part of a valid table but is not a mountpoint, so the count stays at 4000.
    const QByteArray whole = table + "NET;NET;x;B;N;;;;\r\nENDSOURCETABLE\r\n";
    // An entry with nothing after STR; makes the table invalid, although 4000 good ones precede
    // it.
    const QByteArray broken = table + "STR;\r\nENDSOURCETABLE\r\n";
    for (const QByteArray* answer : {&whole, &broken}) {
        FakeCaster caster([answer](FakeCaster::Link& k, const QByteArray& request) {
            if (request != "GET / HTTP/1.0\r\nUser-Agent: NTRIP Varnholt\r\nAccept: */*\r\nConnection: close\r\n\r\n")
                return;
            // Blocks of 1400 bytes cut entries in the middle, so lines have to be joined across
            // reads.
            for (qsizetype at = 0; at < answer->size(); at += 1400)
                k.Send(answer->mid(at, 1400));
            k.ReadUntilClosed(10000); // the link ends at the end mark, not at the close
        });
        G2DataNTRIPSourcetable st;
        const int ok = link->GetSourcetable("127.0.0.1", caster.Port(), &st);
        if (answer == &whole) {
            EXPECT_EQ(ok, 1);
            ASSERT_EQ(st.GetCount(), 4000);
            EXPECT_EQ(st.GetAt(3999)->m_Mountpoint, QStringLiteral("MP3999"));
            EXPECT_EQ(st.GetAt(3999)->m_FormatCode, G2FormatRtcm3);
        } else {
            EXPECT_EQ(ok, 0);
            // None of the good entries is kept: the caller gets a complete table or an empty one.
            EXPECT_EQ(st.GetCount(), 0);
        }
        EXPECT_EQ(link->IsSocketOpen(), 0);
    }
    // Closed before the end mark.
    FakeCaster cut([](FakeCaster::Link& k, const QByteArray&) { k.Send("SOURCETABLE 200 OK\r\n\r\nSTR;A;\r\n"); });
    G2DataNTRIPSourcetable st;
    EXPECT_EQ(link->GetSourcetable("127.0.0.1", cut.Port(), &st), 0);
    EXPECT_EQ(st.GetCount(), 0);
}

TEST_F(NtripLink, PausedLinkForwardsNothing)
{
    driver.m_Working.m_Position.m_SolutionType = G2SolAutonomous;
    driver.PublishPosition(1, 0);
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    // The step counter makes test and session take turns. Each side moves on after it has seen the
    // other's step, because await tests for equality and would miss a step that was already
    // passed.
    auto advance = [&](int to) {
        {
            std::lock_guard<std::mutex> l(m);
            step = to;
        }
        cv.notify_all();
    };
    auto await = [&](int at) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(10), [&] { return step == at; });
    };
    FakeCaster caster([&](FakeCaster::Link& k, const QByteArray&) {
        // The A is needed for Connect to succeed, since an answer without any data runs into the
        // connect wait.
        k.Send("ICY 200 OK\r\nA");
        if (!await(1))
            return;
        k.ReadSome(2000); // the GGA after A
        k.Send("B");
        // With GGA before every read, the next GGA means B has been handled.
        k.ReadSome(2000);
        advance(2);
        if (!await(3))
            return;
        k.Send("C");
        k.ReadUntilClosed(10000);
    });
    link->ForwardMode = 4;
    // Without an interval a GGA goes out before each read, which the session uses as a sign that
    // the previous bytes were dealt with.
    link->GgaIntervalMs = 0;
    link->AddCaster("127.0.0.1", caster.Port(), "MP", "user", "pass", 1, 0.0, 1, 1, 1);
    ASSERT_EQ(link->Connect(8), 1);
    // Must come before advance(1), which lets the session send B; otherwise B could arrive while
    // forwarding is still on.
    link->SetPaused(1);
    advance(1);
    ASSERT_TRUE(await(2));
    link->SetPaused(0);
    advance(3);
    EXPECT_TRUE(driver.WaitCorrections(2, 5000));
    // B is dropped during the pause, not kept for later, so resuming goes on with C.
    EXPECT_EQ(driver.Corrections(), QByteArray("AC"));
    link->Disconnect();
}

TEST_F(NtripLink, ForwardModesReachTheirDestinationAndTheTransformationReader)
{
    const std::vector<unsigned char> frame = rtcmtest::frame(rtcmtest::datumBody(1021, rtcmtest::besselShift()));
    const QByteArray message(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
    constexpr int kDriverPort = 62;
    // Mode 1 writes to the forward port, 2 to the driver's own port, 4 calls SendCorrectionData
    // and 8 calls SendNativeCorrectionData.
    for (int mode : {1, 2, 4, 8}) {
        LinkDriver d;
        PtySink receiver;
        IoSerialPort::SetDevicePath(kDriverPort, QString::fromLocal8Bit(receiver.Path()));
        // Mode 2 alone needs the driver's own port open, because the link writes through it.
        if (mode == 2)
            ASSERT_EQ(d.Port().Open(kDriverPort, 115200, 8, 1, 0, 0, 0, 0, nullptr), 1);
        PtySink forward;
        IoSerialPort::SetDevicePath(kForwardPort + 2, QString::fromLocal8Bit(forward.Path()));
        G2Internet& l = d.Internet();
        shorten(l);
        l.SetForwardPort(kForwardPort + 2, 115200, 8, 1, 0);
        l.ForwardMode = mode;
        FakeCaster caster(streamSession(message));
        l.AddCaster("127.0.0.1", caster.Port(), "MP", "user", "pass", 0, 0.0, 1, 1, 1);
        ASSERT_EQ(l.Connect(8), 1) << mode;
        switch (mode) {
        case 1: ASSERT_TRUE(forward.WaitFor(message.size(), 5000)); EXPECT_EQ(forward.Data(), message); break;
        case 2: ASSERT_TRUE(receiver.WaitFor(message.size(), 5000)); EXPECT_EQ(receiver.Data(), message); break;
        case 4: ASSERT_TRUE(d.WaitCorrections(message.size(), 5000)); EXPECT_EQ(d.Corrections(), message); break;
        case 8: ASSERT_TRUE(d.WaitNative(message.size(), 5000)); EXPECT_EQ(d.Native(), message); break;
        }
        l.Disconnect();
        // Every block also went to the driver's transformation messages.
        EXPECT_NE(d.RtcmMessages().Received(), 0) << mode;
    }
}

// A dropped link is rebuilt when the receiver delivers more data. Once the retries are used up the
// link closes the forward port, which is how the test notices the end.
TEST_F(NtripLink, ServerReconnectsOnTheNextFrameUntilItsRetriesAreSpent)
{
    std::mutex m;
    std::condition_variable cv;
    QByteArray served;
    std::atomic<int> sessions{0};
    // Two sessions take one block each and drop the link; later ones refuse.
    FakeCaster caster(
        [&](FakeCaster::Link& k, const QByteArray&) {
            const int session = ++sessions;
            k.ReadSome(5000);
            if (session > 2) {
                k.Send("ERROR - Mount Point Taken or Invalid\r\n");
                return;
            }
            k.Send("OK\r\n");
            // Takes one read of data and returns, which closes the connection under the link.
            const QByteArray got = k.ReadSome(5000);
            std::lock_guard<std::mutex> l(m);
            served += got;
            cv.notify_all();
        },
        0);
    link->SetServer("127.0.0.1", caster.Port(), "BASE", "pw");
    ASSERT_EQ(link->Connect(16), 1);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        [[maybe_unused]] const ssize_t n = ::write(sink.MasterFd(), "BLOCK", 5);
        std::unique_lock<std::mutex> l(m);
        // The predicate looks at the port, not at served. The 50 ms limit also paces the writes,
        // so up to 200 blocks are spread over about ten seconds.
        ended = cv.wait_for(l, std::chrono::milliseconds(50), [&] { return !link->ForwardPort.IsOpen(); });
    }
    ASSERT_TRUE(ended);
    EXPECT_GE(served.count("BLOCK"), 2);
    // Two good sessions, then one more failed reconnection than Retries (3).
    EXPECT_EQ(sessions.load(), 2 + 4);
    // The refusal is the first text shown, so the two dropped sessions before it were rebuilt
    // without a message.
    EXPECT_EQ(shown.List().value(0),
              QStringLiteral("wait: ") + G2Text(15855).arg(QStringLiteral("Mount Point Taken or Invalid")));
    link->Disconnect();
}
