// A command sent while the controller's own internet link writes its
// corrections into the receiver port: RTKLIB's str2str is the caster, the
// scripted receiver sees every byte in the order it crossed the line.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Pirella2Bench.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

using pirella2bench::Bench;
using pirella2bench::Driver;

// The receiver's side of the line: correction bytes (probes 'P' and RTCM 3
// frames) are taken off before its command reader, and every crossing is
// kept in order, the receiver's answers as markers.
class Wire
{
public:
    explicit Wire(ScriptedReceiver& rx)
    {
        rx.answerFrames([this](QByteArray& pending) { return takeCorrections(pending); });
        rx.tap([this](bool toDriver, const QByteArray& bytes) {
            std::lock_guard<std::mutex> g(m_lock);
            m_order.append(toDriver ? QByteArray("\x01", 1) : QByteArray(bytes.constData(), bytes.size()));
        });
    }
    bool WaitFor(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_grown.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_corrections.size() >= n; });
    }
    QByteArray Data() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return QByteArray(m_corrections.constData(), m_corrections.size());
    }
    // Everything the receiver read, with \x01 where it answered.
    QByteArray Order() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        QByteArray all;
        for (const QByteArray& b : m_order)
            all += b;
        return all;
    }

private:
    QByteArray takeCorrections(QByteArray& pending)
    {
        qsizetype taken = 0;
        while (taken < pending.size()) {
            if (m_frameLeft > 0) {
                const qsizetype n = std::min<qsizetype>(m_frameLeft, pending.size() - taken);
                m_frameLeft -= n;
                taken += n;
                continue;
            }
            const auto c = static_cast<unsigned char>(pending[taken]);
            if (!m_header.isEmpty()) {
                // A frame's first three bytes may arrive apart.
                m_header += char(c);
                ++taken;
                if (m_header.size() == 3) {
                    m_frameLeft = ((static_cast<unsigned char>(m_header[1]) & 3) << 8 |
                                   static_cast<unsigned char>(m_header[2])) + 3;
                    m_header.clear();
                }
            } else if (c == 'P') {
                ++taken;
            } else if (c == 0xD3) {
                m_header += char(c);
                ++taken;
            } else {
                break;
            }
        }
        if (taken > 0) {
            std::lock_guard<std::mutex> g(m_lock);
            m_corrections += QByteArray(pending.constData(), taken);
            m_grown.notify_all();
        }
        pending.remove(0, taken);
        return {};
    }

    mutable std::mutex m_lock;
    std::condition_variable m_grown;
    QByteArray m_corrections;
    QList<QByteArray> m_order;
    // Receiver thread only: where the frame being taken stands.
    QByteArray m_header;
    qsizetype m_frameLeft = 0;
};

// str2str's input: probes until the test says go, then the file a thousand
// bytes at a time, each once the receiver has the one before.
struct Feed
{
    std::mutex lock;
    std::condition_variable changed;
    bool go = false;

    FakeCaster::Session session(const QByteArray& file, Wire& wire)
    {
        auto fed = std::make_shared<std::atomic<bool>>(false);
        return [this, file, &wire, fed](FakeCaster::Link& k, const QByteArray&) {
            for (;;) {
                std::unique_lock<std::mutex> g(lock);
                if (changed.wait_for(g, std::chrono::milliseconds(20), [&] { return go; }))
                    break;
                g.unlock();
                if (!k.Send("P"))
                    return;
            }
            if (fed->exchange(true))
                return;
            const qsizetype base = wire.Data().size();
            for (qsizetype at = 0; at < file.size(); at += 1000)
                if (!k.Send(file.mid(at, 1000)) ||
                    !wire.WaitFor(base + std::min<qsizetype>(at + 1000, file.size()), 5000))
                    return;
            k.ReadUntilClosed(30000);
        };
    }
    void start()
    {
        std::lock_guard<std::mutex> g(lock);
        go = true;
        changed.notify_all();
    }
};

// The driver's own quarter second after the line back to commands is kept:
// corrections not held back would cross it.
struct RealTime : G2Pirella2
{
    using G2Pirella2::G2Pirella2;
    ~RealTime() override { Shutdown(); }
};

QByteArray sharedLog()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// str2str as the caster of MNT on a free port, its input fed by the Feed.
struct Caster
{
    Caster(const QByteArray& file, Wire& wire) : input(feed.session(file, wire), 0)
    {
        FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
        port = probe.Port();
        probe.Stop();
        peer = std::make_unique<str2str::Peer>(QStringLiteral("str2str"), str2str::casterArgs(input.Port(), port));
    }
    bool Running() const { return peer->Running(); }

    Feed feed;
    FakeCaster input;
    int port = 0;
    std::unique_ptr<str2str::Peer> peer;
};

TEST(Pirella2LinkPeer, NoCorrectionCrossesACommandAndAllArriveAfterwards)
{
    const QByteArray file = sharedLog();
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || file.isEmpty())
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";

    Bench b;
    Wire wire(b.receiver.rx);
    RealTime d(&b.config);
    ASSERT_TRUE(b.session(d));

    Caster caster(file, wire);
    ASSERT_TRUE(caster.Running());
    Feed& feed = caster.feed;
    const int port = caster.port;

    G2Internet& link = d.Internet();
    link.Driver = &d;
    link.ForwardMode = 2;
    link.AddCaster("127.0.0.1", port, "MNT", "user", "pass", 0, 1.0, 1, 3, 1);
    ASSERT_EQ(str2str::StartWhileCasterStarts(link, [&] { return link.Connect(8); }), 1);
    ASSERT_TRUE(wire.WaitFor(1, 20000));

    EXPECT_EQ(d.SendLine("getPVTMode"), kAccepted);
    // From the line that ends a pass-through to the prompt, the command alone.
    const QByteArray order = wire.Order();
    const qsizetype from = order.lastIndexOf("SSSSSSSSSS\r\n");
    ASSERT_GE(from, 0);
    const qsizetype answered = order.indexOf('\x01', from);
    ASSERT_GT(answered, from);
    EXPECT_EQ(order.mid(from, answered - from), QByteArray("SSSSSSSSSS\r\ngetPVTMode\r\n"));
    EXPECT_EQ(link.Paused.load(), 0);

    // The probes come through again, then the whole file in order.
    const qsizetype before = wire.Data().size();
    ASSERT_TRUE(wire.WaitFor(before + 1, 10000));
    feed.start();
    ASSERT_TRUE(wire.WaitFor(before + 1 + file.size(), 30000)) << wire.Data().size();
    link.Disconnect();
    const QByteArray got = wire.Data();
    const qsizetype probes = got.indexOf('\xD3');
    ASSERT_GE(probes, 0);
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);

    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), theirs);
}

// The rover's internet link started by the driver: the source table from
// str2str, then its mountpoint, whose stream reaches the receiver port as
// the caster sent it.
// The log's whole RTCM 3 frames: it is cut inside its last one, which would
// take the commands after it for its rest.
QByteArray wholeFrames(const QByteArray& log)
{
    qsizetype at = 0;
    while (at + 3 <= log.size() && static_cast<unsigned char>(log[at]) == 0xD3) {
        const qsizetype next =
            at + 6 + ((static_cast<unsigned char>(log[at + 1]) & 3) << 8 | static_cast<unsigned char>(log[at + 2]));
        if (next > log.size())
            break;
        at = next;
    }
    return log.left(at);
}

TEST(Pirella2LinkPeer, InternetLinkStreamReachesTheReceiverUnchanged)
{
    const QByteArray file = wholeFrames(sharedLog());
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || file.isEmpty())
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    ASSERT_GT(file.size(), 100000);

    Bench b;
    Wire wire(b.receiver.rx);
    RealTime d(&b.config);
    ASSERT_TRUE(b.session(d));

    Caster caster(file, wire);
    ASSERT_TRUE(caster.Running());
    Feed& feed = caster.feed;
    str2str::UseCaster(b.config.WorkingProfile, caster.port);

    G2Internet& link = d.Internet();
    ASSERT_EQ(str2str::StartWhileCasterStarts(link, [&] { return d.StartDataLink(1, 0, 0, 0, 0, 0); }), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    EXPECT_EQ(link.ForwardMode.load(), 2);
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 1);
    EXPECT_EQ(d.m_Sourcetable.GetAt(0)->m_Mountpoint, u"MNT");
    const pirella2bench::Lines started = b.receiver.sent();
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.last(), "setDataInOut, BT01, auto");

    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
    ASSERT_TRUE(wire.WaitFor(1, 20000));
    const qsizetype before = wire.Data().size();
    feed.start();
    ASSERT_TRUE(wire.WaitFor(before + file.size(), 30000)) << wire.Data().size();
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    const QByteArray got = wire.Data();
    const qsizetype frames = got.indexOf('\xD3');
    ASSERT_GE(frames, 0);
    EXPECT_EQ(got.left(frames), QByteArray(frames, 'P'));
    EXPECT_EQ(got.mid(frames), file);

    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got.mid(frames), QStringLiteral("rtcm3")), theirs);
}

// Without an open link no line goes before the command.
TEST(Pirella2Link, NoLinkNoLineBeforeTheCommand)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.SendLine("getPVTMode"), kAccepted);
    EXPECT_EQ(d.ForwardLine("setSignalUsage, all, all"), kAccepted);
    EXPECT_EQ(b.receiver.sent(), (pirella2bench::Lines{"getPVTMode", "fwd,Gnss_receiver,setSignalUsage, all, all"}));
    EXPECT_TRUE(d.pauses.isEmpty());
    // A forward line that would not fit the command buffer is not sent cut.
    const QByteArray tooLong(G2Base::kCommandSize, 'x');
    EXPECT_EQ(d.ForwardLine(tooLong.constData()), kNoReply);
    EXPECT_TRUE(b.receiver.sent().isEmpty());
}

} // namespace
