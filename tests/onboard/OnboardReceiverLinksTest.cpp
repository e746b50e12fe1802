// The onboard builds' receiver links: the connect test of a receiver's
// network port, Bluetooth without switching the radio on, and the newer
// Tolvane receiver's network-port link reached directly instead of through
// the Bluetooth group network. Every peer is on loopback.

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "Tolvane2Bench.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "link/CGPSSerial.h"
#include "platform/io/Bluez.h"
#include "support/FakeCaster.h"
#include "support/ScriptedBluez.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "tools/IniConfig.h"

namespace {

// The onboard links, the probe address and a gate in front of every connect
// of the second link for a test's length. The gate answers each try from
// the script (true lets the connect go on to the address), then lets every
// further try go on; it counts the tries.
class OnboardLinks
{
public:
    OnboardLinks()
    {
        CGPSSerial::SetOnboardLinks(true);
        // The gate holds its own shared pointer to the state, so a connect still inside it keeps
        // the state alive after this object is gone. With the script {false, false}, tries 0 and 1
        // are refused; try 2 is past the end and goes on.
        CGPSSerial::SetAuxConnectGate([state = m_state](const QString& host, int port) {
            std::lock_guard<std::mutex> g(state->lock);
            state->hosts << QStringLiteral("%1:%2").arg(host).arg(port);
            const std::size_t n = state->tries++;
            return n < state->script.size() ? state->script[n] : true;
        });
    }
    // The gate goes first, so later connects no longer consult the script. The probe address
    // returns to a fixed value, not to one saved at construction, so tests may change it freely
    // while this object lives.
    ~OnboardLinks()
    {
        CGPSSerial::SetAuxConnectGate(nullptr);
        CGPSSerial::SetOnboardLinks(false);
        CGPSSerial::SetPanProbe(QStringLiteral("192.168.253.2"), 48888);
    }
    OnboardLinks(const OnboardLinks&) = delete;
    OnboardLinks& operator=(const OnboardLinks&) = delete;

    // Also clears the count and the recorded hosts, so tries() and hosts() speak only of connects
    // made after this call.
    void script(std::vector<bool> answers)
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->script = std::move(answers);
        m_state->tries = 0;
        m_state->hosts.clear();
    }
    int tries() const
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        return int(m_state->tries);
    }
    // Builds a separate list while the lock is held, so the caller can read it while further
    // connects are being recorded.
    QStringList hosts() const
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        return QStringList(m_state->hosts.begin(), m_state->hosts.end());
    }

private:
    struct State
    {
        mutable std::mutex lock;
        std::vector<bool> script;
        std::size_t tries = 0;
        QStringList hosts;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A loopback port that nobody listens on any more.
int ClosedPort()
{
    // The server is started only to obtain a port number, which is read before the stop. Tests use
    // the result both as an address that refuses and as a local port that is free to bind.
    FakeCaster gone([](FakeCaster::Link&, const QByteArray&) {});
    const int port = gone.Port();
    gone.Stop();
    return port;
}

// A receiver's network port on loopback: it counts the connections it saw
// end from the far side.
struct ReceiverPort
{
    // The handler either returns at once or waits up to ten seconds for the far side to close. In
    // both cases it counts the connection as ended just before it returns.
    explicit ReceiverPort(bool closesAtOnce)
        : server([this, closesAtOnce](FakeCaster::Link& k, const QByteArray&) {
              if (!closesAtOnce)
                  k.ReadUntilClosed(10000);
              ended.fetch_add(1);
          },
                 0)
    {
    }
    // Declared before the server, so it exists before a handler can run and is destroyed only
    // after the server is.
    std::atomic<int> ended{0};
    FakeCaster server;
};

struct ProbeCase
{
    const char* what;
    // The gate's answers in order; an empty list lets each connect go on to the address.
    std::vector<bool> gate;
    enum { Listening, ClosingAtOnce, Nobody } peer;
    // The result is what the probe returns and what ReceiverReached() says afterwards. Tries
    // counts calls of the gate, connections those the server took; a try refused by the gate never
    // reaches the server, so two refusals and a success give 3 tries but 1 connection.
    int result, tries, connections;
};

TEST(OnboardReceiverProbe, UpToThreeConnectTriesAndTheLinkLeftClosed)
{
    // In the last case the gate lets all three connects through and the address itself refuses
    // them, giving 3 tries and 0 connections. Closing at once still gives 1, so a completed
    // connect is enough and no data is awaited.
    const ProbeCase cases[] = {
        {"accepts at once", {}, ProbeCase::Listening, 1, 1, 1},
        {"refuses twice, then accepts", {false, false}, ProbeCase::Listening, 1, 3, 1},
        {"refuses three times", {false, false, false}, ProbeCase::Listening, 0, 3, 0},
        {"accepts and closes at once", {}, ProbeCase::ClosingAtOnce, 1, 1, 1},
        {"nobody listens", {}, ProbeCase::Nobody, 0, 3, 0},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        OnboardLinks links;
        ReceiverPort receiver(c.peer == ProbeCase::ClosingAtOnce);
        // Read before the server may be stopped, so that the probe still has a definite port to
        // try when nobody listens.
        const int port = receiver.server.Port();
        if (c.peer == ProbeCase::Nobody)
            receiver.server.Stop();
        CGPSSerial::SetPanProbe(QStringLiteral("127.0.0.1"), port);
        links.script(c.gate);
        CGPSSerial serial;
        EXPECT_EQ(serial.ReceiverReached(), 0);
        EXPECT_EQ(serial.ProbeReceiverLink(QStringLiteral("00:11:22:33:44:55")), c.result);
        EXPECT_EQ(serial.ReceiverReached(), c.result);
        // The probe keeps its result but not its connection: the second link is closed even where
        // the receiver was reached.
        EXPECT_EQ(serial.IsAuxOpen(), 0);
        EXPECT_EQ(links.tries(), c.tries);
        // One identical entry for each try, so a retry must go to the same host and port as the
        // first.
        EXPECT_EQ(links.hosts(), QStringList(c.tries, QStringLiteral("127.0.0.1:%1").arg(port)));
        // Each connection the receiver took is closed from our side.
        ASSERT_TRUE(receiver.server.WaitConnections(c.connections, 5000));
        // The handler counts an end on its own time after the link is closed, hence a wait instead
        // of a direct comparison.
        ASSERT_TRUE(qvtest::WaitUntil([&] { return receiver.ended.load() == c.connections; }, 10000));
        // The count is compared after the stop, when no late connection can be added to it.
        receiver.server.Stop();
        EXPECT_EQ(receiver.server.Connections(), c.connections);
        // The channel itself was never opened by the probe.
        EXPECT_EQ(serial.IsOpen(), 0);
    }
}

// ---------------------------------------------------------------- Bluetooth

class OnboardBluetooth : public scriptedbluez::Fixture
{
};

bool adapterPowered()
{
    IoBluezAdapterState state;
    // An adapter that cannot be read counts as off.
    return IoBluezReadAdapter(&state) && state.powered;
}

TEST_F(OnboardBluetooth, OpeningALinkLeavesARadioThatIsOffAsItIs)
{
    ASSERT_TRUE(bluez->setPowered(false));
    ASSERT_FALSE(adapterPowered());
    {
        // The block limits the onboard setting to the first channel; the open after it runs with
        // onboard links off, on the same radio, which must still be off by then.
        OnboardLinks links;
        CGPSSerial serial;
        int port = 0, baud = 0, socketError = 0;
        EXPECT_EQ(serial.OpenBluetooth(&port, &baud, scriptedbluez::kAddressText, QString(), QStringLiteral("1"),
                                       &socketError),
                  0);
        // It started at 0, so another value shows that the failed open filled it in.
        EXPECT_NE(socketError, 0);
        EXPECT_FALSE(serial.GetLastErrorText().isEmpty());
        QList<QPair<QString, quint64>> found;
        // Searching for devices is a second way in which the radio could be switched on, so it is
        // tried before the adapter is read again.
        EXPECT_NE(serial.InquireBluetoothDevices(found, 1), 1);
        EXPECT_FALSE(adapterPowered());
        EXPECT_FALSE(bluez->deviceCalls().contains(QStringLiteral("Pair")));
    }
    // The hand-held build switches it on for the same link.
    CGPSSerial serial;
    int port = 0, baud = 0;
    // The return value is left unchecked, because only the state of the radio matters here.
    serial.OpenBluetooth(&port, &baud, scriptedbluez::kAddressText, QString(), QStringLiteral("1"));
    EXPECT_TRUE(adapterPowered());
}

// ------------------------------------------------ the receiver's network port

using namespace tolvanetest;

class OnboardTolvaneLink : public scriptedbluez::Fixture
{
protected:
    void SetUp() override
    {
        scriptedbluez::Fixture::SetUp();
        // A skip or fatal failure in the base's SetUp returns normally to this point, so it has to
        // be asked for before the scripted Bluez is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bluez->addNetwork(false));
        // Starts with the radio off, without which the check in expectNoGroupNetworkWork would
        // prove nothing.
        ASSERT_TRUE(bluez->setPowered(false));
    }
    void TearDown() override
    {
        // These settings outlive the test; left in place, they would send the probe of a later
        // test to this test's ports.
        for (const char* key : {"ReceiverSocketHost", "ReceiverSocketPort", "ReceiverSocketLocalPort"})
            config_setItemValue(QStringLiteral("Tolvane2"), QString::fromLatin1(key), QString());
        // The handler refers to a list local to the test, so it must not stay installed after the
        // test has returned.
        driverServices().setWaitText = nullptr;
        scriptedbluez::Fixture::TearDown();
    }
    // Network client over the receiver's own port: link type 1024 without
    // a forwarding serial port.
    static void networkPortProfile(Bench& b, int serverPort)
    {
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 1024;
        p.Correction.Message = 2;
        p.Internet.Mode = 4;
        p.Internet.DataPort = 0;
        // The receiver is named by its Bluetooth address, so the group network would be a possible
        // route; the tests show that it is not taken.
        p.Port.SetBluetooth(QStringLiteral("Rover"), QStringLiteral("Rover"), scriptedbluez::kAddressText, QString(),
                            QString());
        std::strcpy(p.Network.IPAddress, "127.0.0.1");
        p.Network.Port = static_cast<std::uint16_t>(serverPort);
    }
    // Reads the log of the scripted Bluez after the link has been used: no Connect, no Pair, and
    // the radio still off as SetUp left it. The log is printed on failure to show which call was
    // made.
    void expectNoGroupNetworkWork()
    {
        const QStringList calls = bluez->deviceCalls();
        EXPECT_FALSE(calls.contains(QStringLiteral("Connect"))) << calls.join(u',').toStdString();
        EXPECT_FALSE(calls.contains(QStringLiteral("Pair"))) << calls.join(u',').toStdString();
        EXPECT_FALSE(adapterPowered());
    }
};

TEST_F(OnboardTolvaneLink, TheReceiversPortIsProbedAndTheNetworkClientReachesIt)
{
    // Used when the shared log cannot be opened, so the test runs with or without that file.
    QByteArray file = QByteArray(4000, '\xd3');
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (f.open(QIODevice::ReadOnly))
        file = f.readAll();
    OnboardLinks links;
    SocketSink sink; // the receiver's network port
    FakeCaster server(str2str::feeder(file, sink), 0);
    FakeCaster spare([](FakeCaster::Link&, const QByteArray&) {});
    // The number of a port that was just free, noted before the stop releases it, for the data
    // connection to use as its local end.
    const int localPort = spare.Port();
    spare.Stop();
    // The probe and the data connection both lead to the sink, which is why it sees two
    // connections in the end.
    CGPSSerial::SetPanProbe(QStringLiteral("127.0.0.1"), sink.server.Port());
    config_setItemValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketHost"), QStringLiteral("127.0.0.1"));
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketPort"), sink.server.Port());
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketLocalPort"), localPort);
    // The receiver's port takes the connection only on the third try.
    links.script({false, false});

    Bench b;
    QStringList texts;
    driverServices().setWaitText = [&texts](const QString& t) { texts.append(t); };
    networkPortProfile(b, server.Port());
    {
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.Internet().Timing.RetryPause = 100;
        ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1) << b.errors.join(u'|').toStdString();
        EXPECT_EQ(d.Port().ReceiverReached(), 1);
        // Three tries of the probe, then the data connection.
        EXPECT_EQ(links.tries(), 4);
        const QList<QByteArray> sent = b.rx.sent();
        // Keeps just the three kinds of command that set up the receiver's port, so other commands
        // sent in between do not disturb the comparison of their order.
        QList<QByteArray> portCommands;
        for (const QByteArray& s : sent)
            if (s.startsWith("$PTVQS,PRT,100") || s.startsWith("$PTVQS,NET,102") || s.startsWith("$PTVQS,RTK,1,1,100"))
                portCommands << s;
        // The first command carries the port the receiver is to open, here the sink's own; the
        // next two then refer to port 100.
        const QList<QByteArray> expected = {"$PTVQS,PRT,100,1,0," + QByteArray::number(sink.server.Port()) + ",1,0",
                                            "$PTVQS,NET,102,100,0,0", "$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,0"};
        // The first three, before the rover's correction input is set.
        EXPECT_EQ(portCommands.mid(0, 3), expected);
        EXPECT_TRUE(texts.contains(G2Text(15603)));
        // Waits for one byte more than the file, 4001 for the 4000-byte fallback. The later check
        // wants the file at the very end, so what is extra has to come before it.
        ASSERT_TRUE(sink.WaitFor(file.size() + 1, 30000)) << sink.Data().size();
        d.StopDataLink();
        d.StopOutput();
    }
    // Taken after the driver is destroyed, so nothing more can be sent into the sink while it is
    // compared.
    const QByteArray got = sink.Data();
    EXPECT_TRUE(got.endsWith(file));
    // The probe's connection and the data connection.
    EXPECT_EQ(sink.server.Connections(), 2);
    EXPECT_TRUE(b.errors.isEmpty()) << b.errors.join(u'|').toStdString();
    expectNoGroupNetworkWork();
}

// A receiver socket set to another place moves the connect test with the
// data link: the fixed probe address, where nobody listens, is not tried.
TEST_F(OnboardTolvaneLink, TheProbeGoesWhereTheReceiverSocketIsSet)
{
    // No script is set, so each connect goes on and the recorded hosts show where the driver
    // itself chose to go.
    OnboardLinks links;
    const int closedPort = ClosedPort();
    // Two places are offered, this closed one through the probe address and the listening one
    // through the settings below; only the choice of the settings lets the link start.
    CGPSSerial::SetPanProbe(QStringLiteral("127.0.0.1"), closedPort);
    ReceiverPort receiver(false);
    const int port = receiver.server.Port();
    config_setItemValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketHost"), QStringLiteral("127.0.0.1"));
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketPort"), port);
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketLocalPort"), ClosedPort());
    FakeCaster server([](FakeCaster::Link& k, const QByteArray&) { k.ReadUntilClosed(10000); }, 0);

    Bench b;
    networkPortProfile(b, server.Port());
    {
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1) << b.errors.join(u'|').toStdString();
        EXPECT_EQ(d.Port().ReceiverReached(), 1);
        const QStringList hosts = links.hosts();
        // Stops the test before front() is called on an empty list.
        ASSERT_FALSE(hosts.isEmpty());
        EXPECT_EQ(hosts.front(), QStringLiteral("127.0.0.1:%1").arg(port));
        EXPECT_FALSE(hosts.contains(QStringLiteral("127.0.0.1:%1").arg(closedPort))) << hosts.join(u',').toStdString();
        d.StopDataLink();
        d.StopOutput();
    }
    EXPECT_TRUE(b.errors.isEmpty()) << b.errors.join(u'|').toStdString();
}

// No receiver socket is set here, so the probe uses the address given to SetPanProbe. Its three
// refused tries end the link with a single message, before the network client makes a connection.
TEST_F(OnboardTolvaneLink, AReceiverThatNeverAnswersEndsTheLinkWithItsText)
{
    OnboardLinks links;
    const int closedPort = ClosedPort();
    CGPSSerial::SetPanProbe(QStringLiteral("127.0.0.1"), closedPort);
    FakeCaster server([](FakeCaster::Link&, const QByteArray&) {}, 0);

    Bench b;
    networkPortProfile(b, server.Port());
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(b.errors, QStringList{G2Text(15617)});
    EXPECT_EQ(links.tries(), 3);
    EXPECT_EQ(d.Port().ReceiverReached(), 0);
    EXPECT_EQ(d.Port().IsAuxOpen(), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // The network client is never started.
    EXPECT_EQ(server.Connections(), 0);
    // StartDataLink failed, so there is no data link to stop, only the output.
    d.StopOutput();
    expectNoGroupNetworkWork();
}

TEST_F(OnboardTolvaneLink, ARefusedPortCommandEndsTheLinkBeforeAnyProbe)
{
    OnboardLinks links;
    Bench b;
    // The port number is a mere placeholder, as the link ends before the network client would use
    // it.
    networkPortProfile(b, 1);
    // Set before the link starts. This is the second of the three port commands, so the refusal
    // falls after the port is set up but before the connect test.
    b.rx.refuse("$PTVQS,NET,102,100,0,0");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(links.tries(), 0);
    // That text belongs to a probe without an answer, and no probe was made.
    EXPECT_FALSE(b.errors.contains(G2Text(15617)));
    d.StopOutput();
}

} // namespace
