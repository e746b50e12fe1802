// The newer Tolvane driver on a pseudo-terminal: sentences sent with their
// checksum and answered by a scripted receiver in raw chunks, streamed
// positions published on the reader thread while another thread changes
// the latency tolerance, and RTCM transformation frames carried inside
// "RTM" replies, checked against gpsd's decoder.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "coordsys/RtcmFrames.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"
#include "gnss/drivers/sentence/TolvaneReplies.h"
#include "gnss/drivers/sentence/TolvaneSentence.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"
#include "TolvaneTestSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr int kPort = 81;

using tolvanetest::sentence;

QByteArray tpv(int latency)
{
    return sentence("$PTVQR,TPV,123519,141012," + QByteArray::number(latency) +
                    ",0,0,2,0,0,0,0,4807.0380,-01131.0000,512.250,0.010,0.012,0.020,10.0,45.5,0.8,1.2,0,0,0,14");
}

class Tolvane : public G2Tolvane2
{
public:
    using G2Tolvane2::G2Tolvane2;
    ~Tolvane() override { Shutdown(); }
};

// Counts epochs published with a new position, on whatever thread.
struct Epochs
{
    std::mutex lock;
    std::condition_variable grown;
    int count = 0;
    Epochs()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data&, int mode, int) {
            if (mode != 1)
                return;
            {
                std::lock_guard<std::mutex> g(lock);
                ++count;
            }
            grown.notify_all();
        };
    }
    ~Epochs() { driverServices().onPositionPublished = nullptr; }
    bool waitFor(int n)
    {
        std::unique_lock<std::mutex> g(lock);
        return grown.wait_for(g, std::chrono::seconds(30), [&] { return count >= n; });
    }
};

struct Bench
{
    CGPSConfig config;
    ScriptedReceiver rx;
    Bench()
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        config.WorkingProfile.Model = 0x100100;
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2Tolvane2& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        return d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) == 1;
    }
};

QByteArray bytes(const std::vector<unsigned char>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

constexpr int kOwnCount = std::numeric_limits<int>::min();

QByteArray rtm(const QByteArray& payload, int count = kOwnCount)
{
    return sentence("$PTVQR,RTM,0,0," + QByteArray::number(count == kOwnCount ? payload.size() : count) + "," +
                    payload);
}

// The frames of an RTCM 3 stream, whole ones only.
QList<QByteArray> rtcmFrames(const QByteArray& stream, int limit)
{
    QList<QByteArray> out;
    for (qsizetype at = 0; at + 6 <= stream.size() && out.size() < limit;) {
        if (static_cast<unsigned char>(stream.at(at)) != 0xD3) {
            ++at;
            continue;
        }
        const int length = ((static_cast<unsigned char>(stream.at(at + 1)) & 3) << 8) |
                           static_cast<unsigned char>(stream.at(at + 2));
        if (at + length + 6 > stream.size())
            break;
        out.append(stream.mid(at, length + 6));
        at += length + 6;
    }
    return out;
}

// gpsd's decoder's message types and lengths, in order.
QList<std::pair<int, int>> gpsdecode(const QByteArray& stream)
{
    QProcess tool;
    tool.start(QStringLiteral("gpsdecode"), {});
    if (!tool.waitForStarted())
        return {};
    tool.write(stream);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(30000))
        return {};
    static const QRegularExpression re(QStringLiteral("\"type\":(\\d+),\"length\":(\\d+)"));
    QList<std::pair<int, int>> out;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        const auto m = re.match(QString::fromLatin1(line));
        if (m.hasMatch())
            out.append({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return out;
}

} // namespace

TEST(Tolvane2Stream, SentencesGoWithChecksumAndMeetTheirReplies)
{
    Bench b;
    // What the receiver answers to each set or query (raw: no CR LF added
    // to the last line, it comes with the reply's own ending).
    b.rx.answerOthers([](const QByteArray& line) -> QByteArray {
        if (line.startsWith("$PTVQS,CFG,64,1*"))
            return sentence("$PTVQR,ACK,CFG,0").trimmed();
        if (line.startsWith("$PTVQS,CFG,64,2*"))
            // A late acknowledgement of another word first: it ends nothing.
            return sentence("$PTVQR,ACK,RTK,0") + sentence("$PTVQR,ACK,CFG,3").trimmed();
        if (line.startsWith("$PTVQS,RTK,1*"))
            return sentence("$PTVQR,ACK,CFG,0").trimmed();
        if (line.startsWith("$PTVQQ,GGA,0,200*"))
            return sentence("$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.0,M,47.5,M,1.0,0031").trimmed();
        if (line.startsWith("$PTVQQ,LONG"))
            return sentence("$PTVQR,ACK,LONG,0").trimmed();
        return {};
    });
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    struct Case
    {
        QByteArray body;
        int result;
    };
    const QByteArray longest = "$PTVQQ,LONG," + QByteArray(1994 - 12, 'A');
    ASSERT_EQ(longest.size(), 1994);
    const Case cases[] = {
        {"$PTVQS,CFG,64,1", 0},
        {"$PTVQS,CFG,64,2", 1},
        {"$PTVQS,RTK,1", 2},   // an acknowledgement of another word only
        {"$PTVQQ,GGA,0,200", 0},
        {longest, 0},
        {longest + "A", 2},    // no room for its ending: never sent
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.SendSentence(c.body.constData(), 0, -1, 1, 0, QString()), c.result) << c.body.left(20).constData();

    const QList<QByteArray> got = b.rx.received();
    ASSERT_EQ(got.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got.at(i) + "\r\n", sentence(cases[i].body)) << i;
    EXPECT_EQ(b.rx.timesReceived(sentence(longest + "A").trimmed()), 0);
}

TEST(Tolvane2Stream, PublishingWhileAnotherThreadTunesTheTolerance)
{
    Bench b;
    Epochs epochs;
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    constexpr int kEpochs = 40;
    std::atomic<bool> stop{false};
    std::thread tuner([&] {
        int i = 0;
        while (!stop.load()) {
            d.SetLatencyTolerance((i++ % 2) ? 1200.0 : 5000.0);
            G2Data seen;
            d.GetData(seen);
            (void)d.LatencyTolerance();
        }
    });
    // Sentences cut across writes, as a receiver's buffers cut them.
    QByteArray stream;
    for (int i = 0; i < kEpochs; ++i)
        stream += tpv(100) + "garbage";
    for (qsizetype at = 0; at < stream.size(); at += 97)
        b.rx.send(stream.mid(at, 97));
    EXPECT_TRUE(epochs.waitFor(kEpochs));
    stop = true;
    tuner.join();
    G2Data last;
    d.GetData(last);
    EXPECT_EQ(last.m_Position.m_SolutionType, G2SolRtkFixed);
    EXPECT_EQ(last.m_Satellites.m_SatsUsed, 14);
}

TEST(Tolvane2Stream, TransformationFramesInsideRtmReplies)
{
    using namespace rtcmtest;
    const QByteArray datum = bytes(frame(datumBody(1021, besselShift())));

    // A frame split over two replies arrives whole, once.
    {
        CGPSConfig config;
        Tolvane d(&config);
        int v = 2;
        const QByteArray first = rtm(datum.left(9)), second = rtm(datum.mid(9));
        d.ProcessReceivedData(first.constData(), int(first.size()), &v);
        EXPECT_EQ(d.RtcmMessages().Received() & RtcmBit1021, 0);
        d.ProcessReceivedData(second.constData(), int(second.size()), &v);
        EXPECT_EQ(d.RtcmMessages().Received() & RtcmBit1021, RtcmBit1021);
        EXPECT_EQ(d.RtcmMessages().BufferedBytes(), 0);
    }
    // A count that runs past the sentence drops it whole; the next is read.
    {
        CGPSConfig config;
        Tolvane d(&config);
        int v = 2;
        const QByteArray liar = rtm(datum.left(9), 200) + rtm(datum, int(datum.size()) + 1) + rtm(datum, -5);
        d.ProcessReceivedData(liar.constData(), int(liar.size()), &v);
        EXPECT_EQ(d.RtcmMessages().BufferedBytes(), 0);
        EXPECT_EQ(d.RtcmMessages().Received(), 0);
        const QByteArray good = rtm(datum);
        d.ProcessReceivedData(good.constData(), int(good.size()), &v);
        EXPECT_EQ(d.RtcmMessages().Received() & RtcmBit1021, RtcmBit1021);
    }

    const QString log = qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3"));
    if (log.isEmpty())
        GTEST_SKIP() << "the recorded GNSS logs are not beside the project";
    if (QStandardPaths::findExecutable(QStringLiteral("gpsdecode")).isEmpty())
        GTEST_SKIP() << "gpsdecode (gpsd-clients) is not installed";
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> frames = rtcmFrames(f.readAll(), 200);
    ASSERT_EQ(frames.size(), 200);
    frames.insert(7, datum);

    // Each frame in a reply of its own; replies whose binary payload holds
    // a sentence ending would be cut by any reader, so none is built here
    // from such a frame.
    QByteArray stream, sent;
    for (const QByteArray& fr : frames) {
        const QByteArray s = rtm(fr);
        tolvane::Assembler probe;
        if (probe.feed(s) != QList<QByteArray>{s})
            continue;
        stream += s;
        sent += fr;
    }
    ASSERT_GT(sent.size(), 10000);
    tolvane::Assembler a;
    QByteArray carried;
    for (qsizetype at = 0; at < stream.size(); at += 333)
        for (const QByteArray& s : a.feed(QByteArrayView(stream).sliced(at, std::min<qsizetype>(333, stream.size() - at))))
            if (const auto payload = tolvane::ReadRtm(s))
                carried += *payload;
    EXPECT_EQ(carried, sent);

    {
        // The driver hands the same bytes to its transformation set. Its reader
        // thread is done with before gpsdecode runs: the thread sanitizer loses
        // track of this process's locks once Qt has started a child process.
        CGPSConfig config;
        Tolvane d(&config);
        int v = 2;
        for (qsizetype at = 0; at < stream.size(); at += 1000) {
            const QByteArray chunk = stream.mid(at, 1000);
            d.ProcessReceivedData(chunk.constData(), int(chunk.size()), &v);
        }
        EXPECT_EQ(d.RtcmMessages().Received() & RtcmBit1021, RtcmBit1021);
        EXPECT_EQ(d.RtcmMessages().BufferedBytes(), 0);
    }

    const auto expected = gpsdecode(sent);
    ASSERT_GT(expected.size(), 150);
    EXPECT_EQ(gpsdecode(carried), expected);
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), std::pair{1021, int(datum.size()) - 6}) != expected.end());
}
