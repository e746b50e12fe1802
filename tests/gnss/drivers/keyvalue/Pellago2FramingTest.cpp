// The extended Pellago receivers' framing on its own: which lines, binary
// logs and "@VXRTCM" frames come out of a byte stream however it is cut,
// and what damaged or oversized input leaves behind.

#include <gtest/gtest.h>

#include "PellagoTestSupport.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"
#include "support/TestSupport.h"

namespace {

using pellago2::Framer;

// What the framer handed on, each as one text: "L:" a line, "B:<id>" a
// binary log, "R:<number>:<payload>" an RTCM frame.
struct Recorder : Framer::Sink
{
    QList<QByteArray> seen;
    bool OnLine(const char* line, int length) override
    {
        const QByteArray l(line, length);
        seen.append("L:" + l);
        return l.startsWith("@GNSS");
    }
    void OnBinary(const novatel::BinaryFrame& frame) override
    {
        seen.append("B:" + QByteArray::number(frame.messageId) + ":" + QByteArray::number(frame.week));
    }
    void OnRtcm(int number, const unsigned char* payload, int length) override
    {
        seen.append("R:" + QByteArray::number(number) + ":" +
                    QByteArray(reinterpret_cast<const char*>(payload), length));
    }
};

QList<QByteArray> frameAll(const QList<QByteArray>& chunks, int* left = nullptr)
{
    Framer f;
    Recorder r;
    for (const QByteArray& c : chunks)
        f.Feed(c.constData(), int(c.size()), r);
    if (left)
        *left = f.Length();
    return r.seen;
}

const QByteArray kBest = pellago::bestPos(0, 50, 47.1, 8.2, 500.0, 48.0f, 12, 2100, 3000, 1.0f);

} // namespace

TEST(Pellago2Framing, FramesOfEachKindComeOutWhole)
{
    const QByteArray gga = pellago::gga(4, 1);
    struct Case
    {
        const char* name;
        QList<QByteArray> chunks;
        QList<QByteArray> expected;
        int left;
    };
    const Case cases[] = {
        {"short line, CR LF, then GGA", {"@GNSS,GET,A,OK,1\r\n" + gga + "\r"}, {"L:@GNSS,GET,A,OK,1", "L:" + gga}, 0},
        {"a 0x80 cuts a line", {"$GPGGA,12\x80" "3\r"}, {"L:3"}, 0},
        {"a control byte before CR cuts the line", {"ABC\x01" "DEF\r"}, {"L:DEF"}, 0},
        {"line split over chunks", {"@GNSS,GET,", "A,OK,1", "\r"}, {"L:@GNSS,GET,A,OK,1"}, 0},
        {"line without its CR waits", {"$GPVTG,1"}, {}, 8},
        {"RTCM frame split, CR LF in its payload", {"@VXRTCM1021,5,ab", "c\r\n*00\r\n"}, {"R:1021:abc\r\n"}, 0},
        {"RTCM frame then a line", {pellago::vxrtcm(1023, "xyz") + "$GPVTG\r"}, {"R:1023:xyz", "L:$GPVTG"}, 0},
        {"RTCM length 0", {"@VXRTCM1021,0,*00\r\n"}, {"L:VXRTCM1021,0,*00"}, 1},
        {"RTCM length of 19 digits", {"@VXRTCM1021,1000000000000000005,abcde*00\r\n"},
         {"L:VXRTCM1021,1000000000000000005,abcde*00"}, 1},
        {"RTCM length of 20 digits", {"@VXRTCM1021,00000000000000000005,abcde*00\r\n"},
         {"L:VXRTCM1021,00000000000000000005,abcde*00"}, 1},
        // The length must end within the first 25 bytes: at most 12 digits.
        {"RTCM of 19 digits stating 5", {"@VXRTCM1021,0000000000000000005,abcde*00\r\n"},
         {"L:VXRTCM1021,0000000000000000005,abcde*00"}, 1},
        {"RTCM of 12 digits stating 5", {"@VXRTCM1021,000000000005,abcde*00\r\n"}, {"R:1021:abcde"}, 0},
        {"RTCM above the largest message", {"@VXRTCM1021,1024,abc*00\r\n"}, {"L:VXRTCM1021,1024,abc*00"}, 1},
        {"RTCM wrong trailer", {"@VXRTCM1021,3,abc#00\r\n$GPVTG\r"}, {"L:VXRTCM1021,3,abc#00", "L:$GPVTG"}, 0},
        {"RTCM waits for its payload", {"@VXRTCM1021,900,abc"}, {}, 19},
        {"BESTPOS directly followed by NMEA", {kBest + "$GPVTG,1\r"}, {"B:42:2100", "L:$GPVTG,1"}, 0},
        {"BESTPOS byte by byte", {}, {"B:42:2100"}, 0},
        {"garbage before a frame", {QByteArray("\x7F\x90\xA9\r\n", 5) + kBest}, {"B:42:2100"}, 0},
        {"sync broken at the third byte", {QByteArray("\xAA\x44\x13", 3) + kBest}, {"B:42:2100"}, 0},
        {"a lone control byte stays", {"\n"}, {}, 1},
    };
    for (const Case& c : cases) {
        QList<QByteArray> chunks = c.chunks;
        if (chunks.isEmpty())
            for (char b : kBest)
                chunks.append(QByteArray(1, b));
        int left = -1;
        EXPECT_EQ(frameAll(chunks, &left), c.expected) << c.name;
        EXPECT_EQ(left, c.left) << c.name;
    }
}

TEST(Pellago2Framing, DamagedBinaryFrameDropsOnlyItself)
{
    // Lines after the frames: a damaged length makes the scan wait for the
    // bytes it states before the CRC can fail.
    QByteArray filler;
    while (filler.size() < Framer::kCapacity)
        filler += "$GPVTG,2\r\n";
    for (int bit = 3 * 8; bit < int(kBest.size()) * 8; bit += 7) {
        QByteArray bad = kBest;
        bad[bit / 8] = char(bad[bit / 8] ^ (1 << (bit % 8)));
        const QByteArray stream = kBest + bad + "\n$GPVTG,1\r" + kBest + "@GNSS,X\r" + filler;
        QList<QByteArray> chunks;
        for (qsizetype at = 0; at < stream.size(); at += 4096)
            chunks.append(stream.mid(at, 4096));
        // The damaged frame's printable bytes may pass as a stray line; no
        // binary log of it, and every frame around it intact.
        QList<QByteArray> kept;
        for (const QByteArray& s : frameAll(chunks))
            if (!s.startsWith("L:") || s == "L:$GPVTG,1" || s == "L:@GNSS,X")
                kept.append(s);
        EXPECT_EQ(kept, (QList<QByteArray>{"B:42:2100", "L:$GPVTG,1", "B:42:2100", "L:@GNSS,X"})) << "bit " << bit;
    }
}

TEST(Pellago2Framing, OverflowKeepsTheNewestBytes)
{
    // A 50,000-byte chunk: only its last 40,000 bytes are scanned, so the
    // line cut by the drop is lost and the one inside is found.
    QByteArray big(50000, 'x');
    const QByteArray early = "@GNSS,EARLY\r";
    const QByteArray late = "@GNSS,LATE\r";
    big.replace(5000, early.size(), early);
    big.replace(45000, late.size(), late);
    big[44999] = '\x01';
    int left = -1;
    EXPECT_EQ(frameAll({big}, &left), (QList<QByteArray>{"L:@GNSS,LATE"}));
    EXPECT_EQ(left, 50000 - 45000 - int(late.size()));

    // Chunks that fill the buffer drop the oldest unconsumed bytes exactly:
    // the frame they cut is lost, the one after it kept.
    Framer f;
    Recorder r;
    const QByteArray open = "$GPVTG," + QByteArray(30000, '1');
    f.Feed(open.constData(), int(open.size()), r);
    EXPECT_EQ(f.Length(), open.size());
    const QByteArray more = QByteArray(15000, '2') + "\r" + kBest;
    f.Feed(more.constData(), int(more.size()), r);
    ASSERT_EQ(r.seen.size(), 2);
    EXPECT_EQ(r.seen[0].size(), 2 + 40000 - 1 - kBest.size());
    EXPECT_TRUE(r.seen[0].startsWith("L:1"));
    EXPECT_EQ(r.seen[1], "B:42:2100");
    EXPECT_EQ(f.Length(), 0);
}

TEST(Pellago2Framing, AnswersAreReportedPerFeed)
{
    Framer f;
    Recorder r;
    const QByteArray a = "$GPVTG\r@GNSS,SET,X,OK\r";
    EXPECT_TRUE(f.Feed(a.constData(), int(a.size()), r));
    const QByteArray b = "$GPVTG\r";
    EXPECT_FALSE(f.Feed(b.constData(), int(b.size()), r));
    EXPECT_FALSE(f.Feed(nullptr, 0, r));
}
