// A recorded OEM binary stream played by a Pellago receiver over a
// pseudo-terminal: every position the driver publishes against RTKLIB's
// own solution of the same observations, whole, in random chunks mixed
// with command answers, and with one frame damaged.

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "PellagoTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "platform/io/SerialPort.h"
#include "support/RecordedLogs.h"
#include "support/Rtklib.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace {

// A port number, not a device: play() maps it to the pseudo-terminal's path before opening it and
// clears the mapping at the end. It differs from the 47 of pellago::kPort.
constexpr int kPort = 48;
// The week of the closing frame that tells the stream is through.
constexpr int kEndWeek = 3000;

class Driver : public G2Pellago
{
public:
    using G2Pellago::G2Pellago;
    // Shutting down here, not in the base destructor, means that virtual calls made meanwhile
    // still find a whole Driver. play() has already called Shutdown() by then, so it must bear a
    // second call.
    ~Driver() override { Shutdown(); }
};


// The message number is little-endian in header bytes 4 and 5, and 42 is BESTPOS. The frame must
// hold at least six bytes.
bool isBestPos(const QByteArray& f)
{
    return static_cast<unsigned char>(f[4]) == 42 && f[5] == 0;
}

struct Published
{
    int week;
    // Whole seconds of the GPS week, the unit times() rounds the frame headers to.
    unsigned seconds;
    int solution;
    double lat, lon, height;
};

// Plays the bytes and collects the positions until the closing answer came.
QList<Published> play(const QList<QByteArray>& pieces)
{
    // Guards `out`, which the hook fills while this function waits.
    std::mutex lock;
    std::condition_variable done;
    QList<Published> out;
    std::atomic<bool> ended{false};
    // The services are global and the hook below refers to locals of this call, so the old set
    // must be back before returning.
    const G2DriverServices saved = driverServices();
    driverServices().onPositionPublished = [&](G2Base&, const G2Data& data, int mode, int) {
        std::lock_guard<std::mutex> g(lock);
        if (mode != 1)
            return;
        int week = 0;
        unsigned seconds = 0;
        G2BaseHelpers::DateToGpsTime(data.m_Position.GetTime(), &week, &seconds);
        // The closing frame ends the wait and is not recorded, so the result holds positions of
        // the recording alone.
        if (week == kEndWeek) {
            ended = true;
            done.notify_all();
            return;
        }
        const G2DataPosGeod& p = data.m_Position.m_Geod;
        out.append({week, seconds, data.m_Position.m_SolutionType, p.m_Lat, p.m_Lon, p.m_Height});
    };
    {
        // This block destroys the driver, and after it the receiver, before the hook is replaced.
        CGPSConfig config;
        structProfileG2& p = config.WorkingProfile;
        p.Model = 0x80010001;
        p.Mode = 4;
        p.Antenna.Height = 0;
        ScriptedReceiver rx;
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.start();
        Driver d(&config);
        d.Port().InactivityCheck = 0;
        EXPECT_EQ(d.Port().Open(kPort, 115200, 8, 1, 0, 0, 1, 0, nullptr), 1);
        d.Port().SetFrameMode(Framing::NovatelLineFeed, 0);
        for (const QByteArray& piece : pieces)
            rx.send(piece);
        // The recording ends inside a frame: NULs fill it up (its CRC then
        // fails), and those left over are no text.
        rx.send(QByteArray(2000, '\0'));
        // The stream is read in order, so once this frame is published everything sent ahead of it
        // has been through the parser.
        rx.send(pellago::bestPos(0, 16, 1, 1, 1, 0, 9, kEndWeek, 0, 0));
        std::unique_lock<std::mutex> g(lock);
        EXPECT_TRUE(done.wait_for(g, std::chrono::seconds(40), [&] { return ended.load(); }));
        // The hook takes the same lock; holding it through Shutdown() could block a thread that is
        // still publishing.
        g.unlock();
        d.Shutdown();
        IoSerialPort::SetDevicePath(kPort, QString());
    }
    driverServices() = saved;
    return out;
}

struct PellagoStream : ::testing::Test
{
    QByteArray file;
    QList<QByteArray> frames;
    // A skip raised in SetUp() also keeps the test body from running, so the tests may rely on
    // `frames` being loaded.
    void SetUp() override
    {
        const QString folder = qvtest::sharedData(QStringLiteral("gnss-logs"));
        QFile f(folder + QStringLiteral("/oemv_200911218.gps"));
        if (folder.isEmpty() || !f.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
        file = f.readAll();
        frames = qvtest::NovatelFramesOf(file);
    }
    // Week and rounded second of each BESTPOS frame, from its header bytes.
    QList<QPair<int, unsigned>> times(int skip = -1) const
    {
        QList<QPair<int, unsigned>> out;
        int n = 0;
        for (const QByteArray& f : frames) {
            // The counter moves for BESTPOS frames alone, because || stops at other messages. So
            // `skip` is a zero-based index among the BESTPOS frames, and -1 leaves none out.
            if (!isBestPos(f) || n++ == skip)
                continue;
            const int week = G2BaseHelpers::ReadUInt16(f, 14, ByteOrder::Little);
            const std::uint32_t ms = G2BaseHelpers::ReadUInt32(f, 16, ByteOrder::Little);
            // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2.
            out.append({week, unsigned((ms + 500) / 1000)});
        }
        return out;
    }
};

QList<QPair<int, unsigned>> timesOf(const QList<Published>& ours)
{
    QList<QPair<int, unsigned>> out;
    for (const Published& p : ours)
        out.append({p.week, p.seconds});
    return out;
}

} // namespace

TEST_F(PellagoStream, PositionsAgreeWithRtklib)
{
    if (!rtklib::installed())
        GTEST_SKIP() << "convbin and rnx2rtkp (rtklib) are not installed";
    QByteArray solution;
    ASSERT_TRUE(rtklib::solveNovatel(file, &solution));
    const QList<rtklib::Epoch> theirs = rtklib::epochs(solution);
    ASSERT_GT(theirs.size(), 40);

    const QList<Published> ours = play({file});
    // Comparing whole lists catches a missing, an extra and a misplaced position alike.
    EXPECT_EQ(timesOf(ours), times());
    int compared = 0;
    for (const Published& a : ours) {
        // An epoch without a solution has no position to compare; its time was checked above.
        if (a.solution == G2SolNone)
            continue;
        const auto b = std::find_if(theirs.begin(), theirs.end(), [&a](const rtklib::Epoch& e) {
            return e.week == a.week && std::lround(e.seconds) == long(a.seconds);
        });
        ASSERT_NE(b, theirs.end()) << a.week << " " << a.seconds;
        const double north = (a.lat - b->lat) * 111320.0;
        // A degree of longitude shrinks with the cosine of the latitude: 0.0001 degrees is 11.1 m
        // at the equator and 5.6 m at 60 degrees.
        const double east = (a.lon - b->lon) * 111320.0 * std::cos(b->lat * M_PI / 180.0);
        EXPECT_LT(std::hypot(north, east), 10.0) << a.seconds;
        EXPECT_LT(std::fabs(a.height - b->height), 15.0) << a.seconds;
        ++compared;
    }
    // Keeps the loop from passing by skipping: of the 49 positions the next test counts, three
    // have no solution.
    EXPECT_EQ(compared, 46);
}

TEST_F(PellagoStream, RandomChunksAmongAnswersDecodeAlike)
{
    const QList<Published> whole = play({file});
    ASSERT_EQ(whole.size(), 49);

    // Answers between the frames, and the bytes cut anywhere.
    QByteArray mixed;
    int n = 0;
    for (const QByteArray& f : frames) {
        mixed += f;
        if (++n % 7 == 0)
            mixed += "@GNSS,GET,DEVICE.POWER_LEVEL,OK,80\r\n@GNSS,SET,GPS.ELE_MASK,10,OK,0\r\n";
    }
    // A fixed seed cuts the same pieces in each run, so a failure can be repeated.
    QRandomGenerator random(183);
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < mixed.size();) {
        // bounded(300) yields 0 to 299, so a piece has 1 to 300 bytes and the loop moves on each
        // time. mid() shortens the last one.
        const qsizetype size = 1 + random.bounded(300);
        pieces.append(mixed.mid(at, size));
        at += size;
    }
    const QList<Published> chunked = play(pieces);
    ASSERT_EQ(chunked.size(), whole.size());
    for (int i = 0; i < whole.size(); ++i) {
        // Exact equality is right even for the doubles, since both runs decode the same frame
        // bytes.
        EXPECT_EQ(chunked[i].seconds, whole[i].seconds) << i;
        EXPECT_EQ(chunked[i].solution, whole[i].solution) << i;
        EXPECT_EQ(chunked[i].lat, whole[i].lat) << i;
        EXPECT_EQ(chunked[i].height, whole[i].height) << i;
    }
}

TEST_F(PellagoStream, OneFlippedBitDropsOnlyThatFrame)
{
    int bestPos = 0;
    QByteArray damaged;
    for (QByteArray f : frames) {
        // Index 20 is the 21st BESTPOS frame. The body starts at byte 28 and the latitude at 36,
        // so byte 40 is its fifth; the frame's CRC then no longer matches.
        if (isBestPos(f) && bestPos++ == 20)
            f[40] = char(f[40] ^ 0x04); // inside the latitude
        damaged += f;
    }
    const QList<Published> ours = play({damaged});
    EXPECT_EQ(timesOf(ours), times(20));
}
