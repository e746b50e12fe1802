// The QARN scanner and parser without a port: caret replies and sensor
// frames, GSOF packets, NovAtel logs (the recorded OEMV log among them), cut
// anywhere and damaged.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <functional>
#include <mutex>
#include <random>

#include "ComNavBench.h"
#include "GsofTestSupport.h"
#include "NovatelTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/G2ComNav.h"
#include "gnss/drivers/binarylog/G2QARN.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "support/FrameModule.h"
#include "support/RecordedLogs.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"

namespace {

using H = G2BaseHelpers;
using Parser = oem::ParserOf<G2QARN>;

constexpr double kRad = M_PI / 180.0;

// Tilt corrections only move a rover's position.
class RoverApp : public CQVBaseApp
{
public:
    int GetInstrumentType() override { return 4; }
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

QByteArray caretPending(int code)
{
    return caretFrame(code, {});
}

// Every publication the parser made.
struct Published
{
    G2DriverServices saved = driverServices();
    std::mutex lock;
    QList<G2DataPosition> positions; // mode 1
    int notices = 0;                 // notify 1
    G2DataPosition last;
    Published()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int notify) {
            std::lock_guard<std::mutex> g(lock);
            if (mode == 1)
                positions.append(d.m_Position);
            if (notify == 1)
                ++notices;
            last = d.m_Position;
        };
    }
    ~Published() { driverServices() = saved; }
};

// A driver with a profile of the given model and board.
struct Bench
{
    CGPSConfig config;
    Parser d{&config};
    explicit Bench(int board = 1, std::uint32_t model = 0x20004)
    {
        config.WorkingProfile.Model = model;
        config.WorkingProfile.Mode = 4;
        d.m_boardKind = board;
    }
};

struct Raw
{
    int a1 = 1024, a2 = 1024, g = 1000, a3 = 1024, a4 = 1024;
    int m1 = 0, m2 = 0, m3 = 0, c1 = 0, c2 = 0, c3 = 0;
};

QByteArray sensorFrame(const Raw& r)
{
    QByteArray f = caretFrame(117, QByteArray(36, '\0'));
    H::WriteUInt16(f, 5, unsigned(r.a1), ByteOrder::Little);
    H::WriteUInt16(f, 7, unsigned(r.a2), ByteOrder::Little);
    H::WriteUInt16(f, 11, unsigned(r.g), ByteOrder::Little);
    H::WriteUInt16(f, 13, unsigned(r.a3), ByteOrder::Little);
    H::WriteUInt16(f, 15, unsigned(r.a4), ByteOrder::Little);
    H::WriteUInt16(f, 17, unsigned(r.m1) & 0xFFFFu, ByteOrder::Big);
    H::WriteUInt16(f, 19, unsigned(r.m2) & 0xFFFFu, ByteOrder::Big);
    H::WriteUInt16(f, 21, unsigned(r.m3) & 0xFFFFu, ByteOrder::Big);
    H::WriteUInt16(f, 23, unsigned(r.c1) & 0xFFFFu, ByteOrder::Little);
    H::WriteUInt16(f, 25, unsigned(r.c2) & 0xFFFFu, ByteOrder::Little);
    H::WriteUInt16(f, 27, unsigned(r.c3) & 0xFFFFu, ByteOrder::Little);
    // The check byte again, over the values written.
    unsigned char x = 0;
    for (qsizetype i = 0; i < f.size() - 1; ++i)
        x ^= static_cast<unsigned char>(f[i]);
    f[f.size() - 1] = char(x);
    return f;
}

// The raw values of a sensor tilted by tiltX and tiltY (degrees) whose
// receiver points to heading (degrees) in a field of horizontal strength
// 3000 and vertical 1500: accelerometers from the tilts, the magnetometer
// from the level field turned into the sensor's axes, plus its centres.
Raw tiltedSensor(double tiltX, double tiltY, double heading)
{
    Raw r;
    r.g = 20000;
    const auto split = [&](double tilt, int& plus, int& minus) {
        const int v = int(std::lround(r.g * std::sin(std::fabs(tilt) * kRad)));
        (tilt >= 0 ? plus : minus) = 1024 + v;
    };
    split(tiltX, r.a1, r.a3);
    split(tiltY, r.a2, r.a4);
    const double th = -tiltY * kRad, ph = -tiltX * kRad;
    const double h = (180.0 - heading) * kRad;
    const double x = 3000 * std::cos(h), y = 3000 * std::sin(h), v = 1500;
    // The level frame's axes in sensor terms (rows of a rotation).
    const double r1[3] = {std::cos(th), std::sin(th), 0};
    const double r2[3] = {std::sin(th) * std::sin(ph), -std::cos(th) * std::sin(ph), -std::cos(ph)};
    const double r3[3] = {-std::sin(th) * std::cos(ph), std::cos(th) * std::cos(ph), -std::sin(ph)};
    const double hh = r1[0] * x + r2[0] * y + r3[0] * v;
    const double kk = r1[1] * x + r2[1] * y + r3[1] * v;
    const double zz = r1[2] * x + r2[2] * y + r3[2] * v;
    r.c1 = 100;
    r.c2 = -50;
    r.c3 = 25;
    r.m1 = int(std::lround(hh)) + r.c1;
    r.m2 = int(std::lround(kk)) + r.c3;
    r.m3 = int(std::lround(zz)) + r.c2;
    return r;
}

QByteArray recording()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/oemv_200911218.gps")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int messageId(const QByteArray& log)
{
    return H::ReadUInt16(log, 4, ByteOrder::Little);
}

} // namespace

TEST(QARNReplies, CaretRepliesAnswerOnlyTheCommandWaiting)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int pending;
        QByteArray reply;
        int verdict; // -1 none
        std::function<bool(G2QARN&)> holds;
    };
    const Case cases[] = {
        {"identification", 0x20004, 1, caretFrame(1, "QRN-3000"), 0, [](G2QARN& d) { return d.m_Hardware.m_Info[1] == u"QRN-3000"; }},
        {"a reply for another command", 0x20004, 2, caretFrame(1, "QRN-3000"), -1,
         [](G2QARN& d) { return d.m_Hardware.m_Info[1].isEmpty(); }},
        {"firmware on an own-make model", 0x40000040, 3, caretFrame(3, "2.1"), 0,
         [](G2QARN& d) { return d.m_Hardware.m_Info[3] == u"2.1" && d.m_Hardware.m_Info[5].isEmpty(); }},
        {"firmware", 0x20004, 3, caretFrame(3, "2.1"), 0, [](G2QARN& d) { return d.m_Hardware.m_Info[5] == u"2.1"; }},
        {"battery, two voltages", 0x40000008, 5, caretFrame(5, bytes({0x03, 0xE8, 0xF4, 0x01})), 0,
         [](G2QARN& d) { return d.m_Hardware.m_Battery[1] == u"12.44 V" && d.m_Hardware.m_Battery[2] == u"6.22 V"; }},
        {"battery in percent", 0x40000080, 5, caretFrame(5, bytes({0, 0, 0, 0, 0, 0, 0, 0, 64})), 0,
         [](G2QARN& d) { return d.m_Hardware.m_Battery[1] == u"64%"; }},
        {"battery", 0x20004, 5, caretFrame(5, bytes({0x03, 0xE8})), 0,
         [](G2QARN& d) { return d.m_Hardware.m_Battery[1] == u"12.44V"; }},
        {"battery reply too short", 0x40000008, 5, caretFrame(5, bytes({0x03, 0xE8})), 1,
         [](G2QARN& d) { return d.m_Hardware.m_Battery[1].isEmpty(); }},
        {"GSOF board", 0x20004, 6, caretFrame(6, bytes({11})), 0, [](G2QARN& d) { return d.m_boardKind.load() == 1; }},
        {"NovAtel board", 0x20004, 6, caretFrame(6, bytes({1})), 0, [](G2QARN& d) { return d.m_boardKind.load() == 2; }},
        {"unknown board", 0x20004, 6, caretFrame(6, bytes({4})), 0, [](G2QARN& d) { return d.m_boardKind.load() == 0; }},
        {"radio type", 0x20004, 26, caretFrame(26, bytes({5})), 0, [](G2QARN& d) { return d.m_radioType.load() == 5; }},
        {"channel set", 0x20004, 67, caretFrame(67, bytes({0})), 0, nullptr},
        {"channel refused", 0x20004, 67, caretFrame(67, bytes({2})), 1, nullptr},
        {"frequency set", 0x20004, 68, caretFrame(68, bytes({1, 1})), 0, nullptr},
        {"frequency refused", 0x20004, 68, caretFrame(68, bytes({1, 0})), 1, nullptr},
        {"frequency reply cut short", 0x20004, 68, caretFrame(68, bytes({1})), 1, nullptr},
        {"baud set", 0x20004, 115, caretFrame(115, bytes({5})), 0, nullptr},
        {"baud refused", 0x20004, 115, caretFrame(115, bytes({0xFF})), 1, nullptr},
        {"source table follows", 0x20004, 50, caretFrame(50, bytes({1})), -1, nullptr},
        {"source table done", 0x20004, 50, caretFrame(50, bytes({0})), 0, nullptr},
        {"source table reply of another size", 0x20004, 50, caretFrame(50, bytes({0, 0})), -1, nullptr},
        {"radio settings kept whole", 0x20004, 66, caretFrame(66, bytes({2, 3, 5, 0})), 0,
         [](G2QARN& d) { return d.m_ModuleLength == 9; }},
        {"a code no rule names", 0x20004, 99, caretFrame(99, bytes({0})), -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(1, c.model);
        b.d.pend(caretPending(c.pending));
        EXPECT_EQ(b.d.feed(c.reply), c.verdict);
        if (c.holds) {
            EXPECT_TRUE(c.holds(b.d));
        }
    }
}

TEST(QARNReplies, SensorFrameAnswersTheTiltCalibrationAndIsNotDecodedThen)
{
    Published seen;
    Bench b;
    const QByteArray frame = sensorFrame(tiltedSensor(10, 0, 90));
    b.d.pend(caretPending(118));
    EXPECT_EQ(b.d.feed(frame), 0);
    EXPECT_EQ(seen.notices, 0);
    EXPECT_EQ(b.d.m_Working.m_Position.m_TiltX, 0.0);
    // The same frame unasked is sensor data.
    b.d.pend({});
    EXPECT_EQ(b.d.feed(frame), -1);
    EXPECT_EQ(seen.notices, 1);
    EXPECT_NEAR(b.d.m_Working.m_Position.m_TiltX, 10.0, 0.01);
}

// Tilt and heading of frames built from chosen angles, against the angles.
TEST(QARNSensor, TiltAndHeadingFollowTheClosedForms)
{
    struct Case
    {
        double tiltX, tiltY, heading;
    } cases[] = {
        {0, 0, 45},   {0, 0, 135},  {0, 0, 225},  {0, 0, 315},  {2, 0, 10},     {-2, 0, 100},
        {0, 2, 190},  {0, -2, 280}, {30, 0, 60},  {0, 30, 150}, {30, -30, 240}, {-12.5, 7.25, 330},
    };
    Published seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiltX << "/" << c.tiltY << "/" << c.heading);
        Bench b;
        b.config.WorkingProfile.ElectronicBubble.TiltRejectValue = 5.0;
        EXPECT_EQ(b.d.feed(sensorFrame(tiltedSensor(c.tiltX, c.tiltY, c.heading))), -1);
        const G2DataPosition& p = b.d.m_Working.m_Position;
        EXPECT_NEAR(p.m_TiltX, c.tiltX, 0.005);
        EXPECT_NEAR(p.m_TiltY, c.tiltY, 0.005);
        EXPECT_NEAR(p.m_Heading, c.heading, 0.05);
        EXPECT_EQ(p.m_HeadingValid, 1);
        EXPECT_EQ(p.m_TiltOverLimit, std::hypot(c.tiltX, c.tiltY) > 5.0 ? 1 : 0);
    }
    EXPECT_EQ(seen.notices, int(std::size(cases)));
}

TEST(QARNSensor, ImpossibleReadingsGiveNoNaN)
{
    Published seen;
    Bench b;
    // Without gravity the frame is dropped.
    Raw none;
    none.g = 0;
    EXPECT_EQ(b.d.feed(sensorFrame(none)), -1);
    EXPECT_EQ(seen.notices, 0);
    // An accelerometer beyond one g reads as a full 90 degrees.
    Raw over;
    over.a1 = 1024 + 2500;
    over.g = 1000;
    over.a4 = 1024 + 1500;
    EXPECT_EQ(b.d.feed(sensorFrame(over)), -1);
    EXPECT_EQ(seen.notices, 1);
    const G2DataPosition& p = b.d.m_Working.m_Position;
    EXPECT_DOUBLE_EQ(p.m_TiltX, 90.0);
    EXPECT_DOUBLE_EQ(p.m_TiltY, -90.0);
    EXPECT_TRUE(std::isfinite(p.m_Heading));
    // A frame too short for its fields is no sensor frame.
    EXPECT_EQ(b.d.feed(caretFrame(117, QByteArray(20, '\x10'))), -1);
    EXPECT_EQ(seen.notices, 1);
}

TEST(QARNSensor, WithoutTheBubbleTheTiltIsZero)
{
    Published seen;
    Bench b;
    b.config.WorkingProfile.ElectronicBubble.Enable = 0;
    b.d.m_Working.m_Position.m_RoverMode = 1;
    b.d.feed(sensorFrame(tiltedSensor(8, 3, 200)));
    const G2DataPosition& p = b.d.m_Working.m_Position;
    EXPECT_EQ(p.m_TiltX, 0.0);
    EXPECT_EQ(p.m_TiltY, 0.0);
    EXPECT_EQ(p.m_RoverMode, 0);
    EXPECT_NEAR(p.m_Heading, 200.0, 0.05);
}

// Every frame kind cut at every byte: nothing before its last byte, the
// whole frame once it is there.
TEST(QARNScanner, FramesSplitAtEveryByteAreTakenWhenTheirRestArrives)
{
    const QByteArray reply = caretFrame(6, bytes({1}));
    const QByteArray packet = gsoft::page(1, 0, 0, gsoft::positionTime(302400000, 1556, 9, 1, 7) +
                                                       gsoft::position(0.8, 0.15, 410.0));
    comnav::BestPosFields fields;
    fields.lat = 47.1;
    fields.lon = 8.2;
    fields.height = 450.0;
    const QByteArray log = comnav::bestPos(fields);
    struct Case
    {
        int board;
        QByteArray frame;
        bool publishes;
    } cases[] = {{1, reply, false}, {2, reply, false}, {1, packet, true}, {2, log, true}};
    for (const Case& c : cases) {
        for (int cut = 1; cut < c.frame.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << c.board << " at " << cut);
            Published seen;
            Bench b(c.board);
            b.d.pend(caretPending(6));
            EXPECT_EQ(b.d.feed(c.frame.left(cut)), -1);
            EXPECT_EQ(b.d.feed(c.frame.mid(cut)), c.publishes ? -1 : 0);
            EXPECT_EQ(seen.positions.size(), c.publishes ? 1 : 0);
        }
    }
}

TEST(QARNScanner, DamagedFramesAreDroppedWithoutAVerdict)
{
    const QByteArray packet = gsoft::page(1, 0, 0, gsoft::position(0.8, 0.15, 410.0));
    QByteArray badSum = packet;
    badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] ^ 0x40);
    comnav::BestPosFields fields;
    QByteArray badLog = comnav::bestPos(fields);
    badLog[40] = char(badLog[40] ^ 0x01);
    {
        Published seen;
        Bench b(1);
        b.d.pend(caretPending(11));
        EXPECT_EQ(b.d.feed(badSum), -1);
        EXPECT_TRUE(seen.positions.isEmpty());
        // The waiting command still gets the board's own answer.
        EXPECT_EQ(b.d.feed(badSum + QByteArray(1, '\x06')), 0);
        EXPECT_EQ(b.d.feed(QByteArray(1, '\x15')), 1);
    }
    {
        Published seen;
        Bench b(2);
        b.d.pend(caretPending(8));
        EXPECT_EQ(b.d.feed(badLog), -1);
        EXPECT_EQ(b.d.feed(badLog + caretFrame(8, {})), 0);
        EXPECT_TRUE(seen.positions.isEmpty());
        // A log after the reply in the same block does not take its verdict.
        EXPECT_EQ(b.d.feed(caretFrame(8, {}) + comnav::bestPos(fields)), 0);
        EXPECT_EQ(seen.positions.size(), 1);
    }
}

TEST(QARNScanner, LengthsThatRunPastTheBufferHoldNothingUp)
{
    Bench b(2);
    b.d.pend(caretPending(6));
    // A sync whose length could never fit is no log.
    QByteArray huge = bytes({0xAA, 0x44, 0x12, 28}) + QByteArray(24, '\0');
    H::WriteUInt16(huge, 8, 60000, ByteOrder::Little);
    EXPECT_EQ(b.d.feed(huge + caretFrame(6, bytes({0}))), 0);
    EXPECT_EQ(b.d.m_boardKind.load(), 1);
    // A block longer than the buffer keeps its last 2,000 bytes.
    b.d.m_boardKind = 2;
    EXPECT_EQ(b.d.feed(QByteArray(3000, '\x5E') + QByteArray(20, '\0') + caretFrame(6, bytes({11}))), 0);
    EXPECT_EQ(b.d.m_boardKind.load(), 1);
    // A caret frame whose length runs past the block waits for the rest.
    EXPECT_EQ(b.d.feed(caretFrame(6, QByteArray(200, '\x01')).left(100)), -1);
    EXPECT_EQ(b.d.feed(QByteArray(110, '\x01')), 0);
}

// Random bytes rich in frame starts, for every board: nothing is read past
// a block, and once they are flushed out a reply is taken again.
TEST(QARNScanner, AfterAnyGarbageTheNextReplyIsTaken)
{
    std::mt19937 random(1940);
    const QByteArray starts[] = {bytes({0x5E}), bytes({0x5E, 0x06, 0xF9}), bytes({0x02, 0x28, 0x40}),
                                 bytes({0xAA, 0x44, 0x12, 28}), bytes({0x06}), bytes({0x15})};
    for (int board : {0, 1, 2}) {
        SCOPED_TRACE(board);
        Published seen;
        Bench b(board);
        b.d.pend(caretPending(26));
        for (int block = 0; block < 300; ++block) {
            QByteArray junk;
            const int n = std::uniform_int_distribution<int>(1, 400)(random);
            while (junk.size() < n) {
                if (std::uniform_int_distribution<int>(0, 7)(random) == 0)
                    junk += starts[std::uniform_int_distribution<int>(0, int(std::size(starts)) - 1)(random)];
                else
                    junk += char(std::uniform_int_distribution<int>(0, 255)(random));
            }
            b.d.feed(junk);
        }
        b.d.feed(QByteArray(G2QARN::kBufferSize, '\0'));
        EXPECT_EQ(b.d.feed(caretFrame(26, bytes({4}))), 0);
        EXPECT_EQ(b.d.m_radioType.load(), 4);
    }
}

// The recording's NovAtel logs among sensor frames and caret replies, cut at
// random: the positions are those the ComNav driver reads from the same
// bytes; with a bit flipped in every other log, just those logs go.
TEST(QARNScanner, RecordedNovatelLogsAmongCaretFramesGiveTheComNavPositions)
{
    const QByteArray file = recording();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    QList<G2DataPosGeod> expected;
    {
        Published pub;
        CGPSConfig config;
        oem::ParserOf<G2ComNav> comnav(&config);
        for (qsizetype at = 0; at < file.size(); at += 4096) {
            const QByteArray chunk = file.mid(at, 4096);
            int v = 2;
            comnav.ProcessReceivedData(chunk.constData(), int(chunk.size()), &v);
        }
        for (const G2DataPosition& p : pub.positions)
            expected.append(p.m_Geod);
    }
    const QList<QByteArray> logs = qvtest::NovatelFramesOf(file);
    QList<int> bestPos; // indices of the BESTPOS logs
    for (int i = 0; i < logs.size(); ++i) {
        novatel::BinaryFrame f;
        ASSERT_TRUE(novatel::ReadFrame(logs[i], &f)) << "log " << i << " fails its own CRC";
        if (messageId(logs[i]) == 42)
            bestPos.append(i);
    }
    ASSERT_EQ(bestPos.size(), expected.size());
    ASSERT_GT(expected.size(), 40);

    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        std::mt19937 random(194);
        QByteArray stream;
        int sensors = 0, replies = 0;
        for (int i = 0; i < logs.size(); ++i) {
            QByteArray log = logs[i];
            if (damaged && i % 2 == 1) {
                const int bit = std::uniform_int_distribution<int>(0, int(log.size()) * 8 - 1)(random);
                log[bit / 8] = char(log[bit / 8] ^ (1 << (bit % 8)));
            }
            stream += log;
            if (i % 3 == 0) {
                stream += sensorFrame(tiltedSensor(1.0, -1.0, double(i % 360)));
                ++sensors;
            }
            if (i % 5 == 0) {
                stream += caretFrame(8, {});
                ++replies;
            }
        }
        // What may still wait for bytes a damaged length asked for.
        stream += QByteArray(G2QARN::kBufferSize, '\0');
        Published pub;
        Bench b(2);
        b.d.pend(caretPending(8));
        int accepted = 0, refused = 0;
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype n = std::uniform_int_distribution<int>(1, 700)(random);
            const int v = b.d.feed(stream.mid(at, n));
            accepted += v == 0 ? 1 : 0;
            refused += v == 1 ? 1 : 0;
            at += n;
        }
        EXPECT_EQ(refused, 0);
        EXPECT_GT(accepted, replies / 2);
        EXPECT_EQ(pub.notices, sensors);
        QList<G2DataPosGeod> want;
        for (int k = 0; k < bestPos.size(); ++k)
            if (!damaged || bestPos[k] % 2 == 0)
                want.append(expected[k]);
        ASSERT_EQ(pub.positions.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            EXPECT_DOUBLE_EQ(pub.positions[i].m_Geod.m_Lat, want[i].m_Lat) << i;
            EXPECT_DOUBLE_EQ(pub.positions[i].m_Geod.m_Lon, want[i].m_Lon) << i;
            EXPECT_DOUBLE_EQ(pub.positions[i].m_Geod.m_Height, want[i].m_Height) << i;
        }
    }
}

TEST(QARNGsof, ReportsCarryTheAgeAndBaselineLengthOfTheirSolution)
{
    struct Case
    {
        int flags1, flags2;
        double age;
    } cases[] = {{1, 7, 1.0}, {1, 3, 1.0}, {1, 1, 1.0}, {1, 0, -1.0}, {1, 4, -1.0}, {0, 7, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags1 << "/" << c.flags2);
        Published seen;
        Bench b(1);
        b.d.m_Working.m_Correction.m_Age = 7.0;
        const QByteArray records = gsoft::positionTime(302400000, 1556, 9, c.flags1, c.flags2) +
                                   gsoft::record(6, gsoft::f64(3.0) + gsoft::f64(4.0) + gsoft::f64(12.0)) +
                                   gsoft::position(0.8, 0.15, 410.0);
        // A single-page report is decoded at once.
        EXPECT_EQ(b.d.feed(gsoft::page(3, 0, 0, records)), -1);
        ASSERT_EQ(seen.positions.size(), 1);
        const G2Data& w = b.d.m_Working;
        EXPECT_EQ(w.m_Correction.m_Age, c.age);
        // Published, a baseline stays only with a differential solution.
        const bool differential = c.flags1 == 1 && (c.flags2 == 1 || c.flags2 == 3 || c.flags2 == 7);
        EXPECT_DOUBLE_EQ(w.m_Correction.m_BaselineLength, differential ? 13.0 : 0.0);
        EXPECT_EQ(w.m_Correction.m_BaselineLengthValid, differential ? 1 : 0);
        EXPECT_NEAR(seen.positions[0].m_Geod.m_Lat, 0.8 / kRad, 1e-9);
    }
}

TEST(QARNGsof, PagesAreJoinedUntilTheLastAndAcknowledgementsAnswer)
{
    Published seen;
    Bench b(1);
    const QByteArray records = gsoft::positionTime(302400000, 1556, 9, 1, 7) + gsoft::position(0.8, 0.15, 410.0);
    const QList<QByteArray> pages = gsoft::pages(9, records, 12);
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i + 1 < pages.size(); ++i)
        b.d.feed(pages[i]);
    EXPECT_TRUE(seen.positions.isEmpty());
    b.d.feed(pages.last());
    EXPECT_EQ(seen.positions.size(), 1);
    // ACK and NAK answer only on the GSOF board.
    b.d.pend(caretPending(11));
    EXPECT_EQ(b.d.feed(QByteArray(1, '\x06')), 0);
    EXPECT_EQ(b.d.feed(QByteArray(1, '\x15')), 1);
    Bench novatelBoard(2);
    novatelBoard.d.pend(caretPending(11));
    EXPECT_EQ(novatelBoard.d.feed(QByteArray(1, '\x06')), -1);
}

TEST(QARNGsof, PositionsAreTiltCorrectedOnlyWhereTheSensorAndProfileSayYes)
{
    RoverApp app;
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int bubble;
        int measureMode;
        int corrected;
    } cases[] = {
        {"sensor model", 0x20004, 1, 0, 1},
        {"bubble off", 0x20004, 0, 0, 0},
        {"tilt-suppressed screen", 0x20004, 1, 36, 0},
        {"model without the sensor", 0x40000008, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Published seen;
        driverServices().toolBarMeasureMode = [mode = c.measureMode] { return mode; };
        Bench b(1, c.model);
        structProfileG2& p = b.config.WorkingProfile;
        p.ElectronicBubble.Enable = c.bubble;
        p.ElectronicBubble.MagneticDeclinationComputed = 0;
        p.ElectronicBubble.MagneticDeclinationValue = 2.5;
        b.d.feed(sensorFrame(tiltedSensor(3, 0, 90)));
        b.d.m_Working.m_Position.m_TiltCorrected = 1;
        b.d.feed(gsoft::page(1, 0, 0, gsoft::positionTime(302400000, 1556, 9, 1, 7) +
                                          gsoft::position(0.8, 0.15, 410.0)));
        ASSERT_EQ(seen.positions.size(), 1);
        EXPECT_EQ(seen.positions[0].m_TiltCorrected, c.corrected);
        if (c.corrected == 1) {
            EXPECT_EQ(seen.positions[0].m_ApplyDeclination, 1);
            EXPECT_EQ(seen.positions[0].m_AutoDeclination, 0);
            EXPECT_EQ(seen.positions[0].m_ManualDeclination, 2.5);
        }
    }
}

namespace {

// One satellite of a SATVIS2 body.
QByteArray satVisEntry(std::uint32_t id, double elevation, double azimuth)
{
    QByteArray e(40, '\0');
    H::WriteUInt32(e, 0, id, ByteOrder::Little);
    H::WriteDouble(e, 8, elevation, ByteOrder::Little);
    H::WriteDouble(e, 16, azimuth, ByteOrder::Little);
    return e;
}

} // namespace

TEST(QARNNovatel, SatelliteViewsMarkWhatTheyConfirmAndDropTheRest)
{
    Bench b(2);
    G2DataSatelliteList& sats = b.d.m_Working.m_Satellites;
    const auto add = [&](int prn, int system) {
        G2DataSatellite s;
        s.m_Prn = prn;
        s.m_System = system;
        sats.AddOrUpdate(s, 0);
    };
    add(9, G2SysGps);      // no longer seen: goes
    add(4, G2SysGlonass);  // another system: stays
    QByteArray body(16, '\0');
    H::WriteUInt32(body, 0, 0, ByteOrder::Little); // GPS
    H::WriteUInt32(body, 12, 3, ByteOrder::Little);
    body += satVisEntry(5, 45.7, 120.9) + satVisEntry(7, -3.0, 10.0) + satVisEntry(12, 0.0, 359.9);
    EXPECT_EQ(b.d.feed(comnav::log(1043, body)), -1);
    ASSERT_EQ(sats.GetCount(G2SysAll), 3);
    QList<QList<int>> seen;
    for (int i = 0; i < sats.GetCount(G2SysAll); ++i) {
        const G2DataSatellite* s = sats.GetAt(i);
        seen.append({s->m_Prn, s->m_System, s->m_Elevation, s->m_Azimuth});
    }
    EXPECT_TRUE(seen.contains(QList<int>({5, G2SysGps, 45, 120})));
    EXPECT_TRUE(seen.contains(QList<int>({12, G2SysGps, 0, 359})));
    EXPECT_TRUE(seen.contains(QList<int>({4, G2SysGlonass, 0, 0})));

    // GLONASS ids carry the frequency channel in their high half.
    QByteArray glonass(16, '\0');
    H::WriteUInt32(glonass, 0, 1, ByteOrder::Little);
    H::WriteUInt32(glonass, 12, 1, ByteOrder::Little);
    glonass += satVisEntry(0xFFFB0003u, 20.0, 200.0);
    b.d.feed(comnav::log(1043, glonass));
    EXPECT_EQ(sats.GetCount(G2SysGlonass), 1);
    EXPECT_EQ(sats.GetCount(G2SysGps), 2);

    // BESTSATS: used exactly where the status is 0.
    QByteArray best(4, '\0');
    H::WriteUInt32(best, 0, 3, ByteOrder::Little);
    for (const auto& [system, id, status] : {std::tuple{0u, 5u, 0u}, std::tuple{0u, 12u, 4u},
                                             std::tuple{1u, 0xFFFB0003u, 0u}}) {
        QByteArray e(16, '\0');
        H::WriteUInt32(e, 0, system, ByteOrder::Little);
        H::WriteUInt32(e, 4, id, ByteOrder::Little);
        H::WriteUInt32(e, 8, status, ByteOrder::Little);
        best += e;
    }
    b.d.feed(comnav::log(1194, best));
    for (int i = 0; i < sats.GetCount(G2SysAll); ++i) {
        const G2DataSatellite* s = sats.GetAt(i);
        EXPECT_EQ(s->m_Used, s->m_Prn == 5 || s->m_Prn == 3 ? 1 : 0) << s->m_Prn;
    }
    // A count beyond the body reads only the entries that are there.
    QByteArray cut = best.left(4 + 16 + 8);
    H::WriteUInt32(cut, 0, 1000, ByteOrder::Little);
    b.d.feed(comnav::log(1194, cut));
    b.d.feed(comnav::log(1043, body.left(16 + 40 + 20)));
    EXPECT_EQ(sats.GetCount(G2SysGps), 1);
}

// A view with an angle no sky holds, or one an int cannot hold, is dropped
// whole: the list keeps what the last good view gave, and the stream goes on.
TEST(QARNNovatel, ASatelliteViewWithImpossibleAnglesIsDropped)
{
    const auto view = [&](const QByteArray& entries, int count) {
        QByteArray body(16, '\0');
        H::WriteUInt32(body, 12, std::uint32_t(count), ByteOrder::Little);
        return comnav::log(1043, body + entries);
    };
    const struct
    {
        const char* name;
        double elevation, azimuth;
        bool taken;
    } cases[] = {
        {"zenith and a full turn", 90.0, 360.0, true},
        {"fractions truncated", 89.99, 359.99, true},
        {"elevation past the zenith", 91.0, 10.0, false},
        {"elevation past an int", 1e300, 10.0, false},
        {"azimuth past a turn", 30.0, 361.0, false},
        {"azimuth below north", 30.0, -1.0, false},
        {"azimuth past an int", 30.0, -1e12, false},
        // The decoder reads what is no number as 0.
        {"azimuth no number", 30.0, std::nan(""), true},
        {"elevation no number", std::nan(""), 10.0, true},
    };
    for (const auto& c : cases) {
        Bench b(2);
        G2DataSatelliteList& sats = b.d.m_Working.m_Satellites;
        b.d.feed(view(satVisEntry(5, 45.7, 120.9), 1));
        ASSERT_EQ(sats.GetCount(G2SysGps), 1) << c.name;
        b.d.feed(view(satVisEntry(12, 10.0, 20.0) + satVisEntry(14, c.elevation, c.azimuth), 2));
        EXPECT_EQ(sats.GetCount(G2SysGps), c.taken ? 2 : 1) << c.name;
        QList<int> prns;
        for (int i = 0; i < sats.GetCount(G2SysAll); ++i)
            prns.append(sats.GetAt(i)->m_Prn);
        EXPECT_EQ(prns.contains(5), !c.taken) << c.name;
        for (int i = 0; i < sats.GetCount(G2SysAll); ++i) {
            EXPECT_GE(sats.GetAt(i)->m_Elevation, 0) << c.name;
            EXPECT_LE(sats.GetAt(i)->m_Elevation, 90) << c.name;
            EXPECT_GE(sats.GetAt(i)->m_Azimuth, 0) << c.name;
            EXPECT_LE(sats.GetAt(i)->m_Azimuth, 360) << c.name;
        }
        // The next good view is taken.
        b.d.feed(view(satVisEntry(7, 20.0, 30.0), 1));
        ASSERT_EQ(sats.GetCount(G2SysGps), 1) << c.name;
        EXPECT_EQ(sats.GetAt(0)->m_Prn, 7) << c.name;
    }
}

TEST(QARNNovatel, ReferenceStationBaselineAndDilution)
{
    Bench b(2);
    QByteArray ref(112, '\0');
    H::WriteDouble(ref, 0, 51.1, ByteOrder::Little);
    H::WriteDouble(ref, 8, -114.0, ByteOrder::Little);
    H::WriteDouble(ref, 16, 1060.5, ByteOrder::Little);
    H::WriteUInt32(ref, 36, 4, ByteOrder::Little);
    ref.replace(40, 5, QByteArray("AB12\0", 5));
    ref.replace(48, 20, QByteArray("LEIAR25.R3      LEIT"));
    b.d.feed(comnav::log(1325, ref));
    const G2DataCorrection& c = b.d.m_Working.m_Correction;
    EXPECT_EQ(c.m_RefPos.m_Lat, 51.1);
    EXPECT_EQ(c.m_RefPos.m_Lon, -114.0);
    EXPECT_EQ(c.m_RefPos.m_Height, 1060.5);
    EXPECT_EQ(c.m_StationId, u"AB12");
    EXPECT_EQ(c.m_RefAntenna, u"LEIAR25.R3      LEIT");
    EXPECT_EQ(c.m_Format, u"RTCMv3");
    // A station type it does not know leaves the format as it was.
    H::WriteUInt32(ref, 36, 9, ByteOrder::Little);
    b.d.feed(comnav::log(1325, ref));
    EXPECT_EQ(c.m_Format, u"RTCMv3");

    QByteArray line(44, '\0');
    H::WriteDouble(line, 8, 3.0, ByteOrder::Little);
    H::WriteDouble(line, 16, -4.0, ByteOrder::Little);
    H::WriteDouble(line, 24, 12.0, ByteOrder::Little);
    comnav::putFloat(line, 32, 0.5f);
    b.d.feed(comnav::log(686, line));
    EXPECT_DOUBLE_EQ(c.m_BaselineLength, 13.0);
    EXPECT_EQ(b.d.m_Working.m_Position.m_Baseline[1], -4.0);
    EXPECT_EQ(b.d.m_Working.m_Position.m_BaselineMatrix[0], 0.25);

    QByteArray dop(12, '\0');
    comnav::putFloat(dop, 4, 2.5f);
    comnav::putFloat(dop, 8, 1.5f);
    b.d.feed(comnav::log(174, dop));
    EXPECT_DOUBLE_EQ(b.d.m_Working.m_Satellites.m_Vdop, 2.0);
    comnav::putFloat(dop, 4, 10000.0f);
    b.d.feed(comnav::log(174, dop));
    EXPECT_EQ(b.d.m_Working.m_Satellites.m_Pdop, 0.0);
    EXPECT_EQ(b.d.m_Working.m_Satellites.m_Hdop, 0.0);
}
