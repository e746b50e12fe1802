// The $PTVQ framing on raw chunks, the command/reply pairing rule and the
// small conversions, on bytes alone.

#include <gtest/gtest.h>

#include <cmath>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Data.h"
#include "gnss/drivers/sentence/TolvaneSentence.h"
#include "TolvaneTestSupport.h"
#include "support/TestSupport.h"

using namespace tolvane;

namespace {

using tolvanetest::sentence;

QList<QByteArray> feedAll(Assembler& a, const QList<QByteArray>& chunks)
{
    QList<QByteArray> out;
    for (const QByteArray& c : chunks)
        out += a.feed(c);
    return out;
}

} // namespace

TEST(TolvaneFraming, TwoSentencesCutAtEverySplitPoint)
{
    const QByteArray first = sentence("$PTVQR,ACK,CFG,0");
    const QByteArray second = sentence("$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.0,M,47.5,M,1.0,0031");
    // Line noise, a lone CR LF and a stray asterisk between them.
    const QByteArray stream = "\x01\x7f*\r\n" + first + "noise*\r" + second;
    for (int cut = 0; cut <= stream.size(); ++cut) {
        Assembler a;
        const QList<QByteArray> got = feedAll(a, {stream.left(cut), stream.mid(cut)});
        ASSERT_EQ(got, (QList<QByteArray>{first, second})) << "cut at " << cut;
        EXPECT_EQ(a.pending(), 0) << cut;
    }
    // Byte by byte, and a sentence cut across three chunks.
    Assembler a;
    QList<QByteArray> bytes;
    for (char c : stream)
        bytes.append(QByteArray(1, c));
    EXPECT_EQ(feedAll(a, bytes), (QList<QByteArray>{first, second}));
    Assembler b;
    EXPECT_TRUE(b.feed(second.left(10)).isEmpty());
    EXPECT_TRUE(b.feed(second.mid(10, 20)).isEmpty());
    EXPECT_EQ(b.feed(second.mid(30) + first.left(5)), QList<QByteArray>{second});
    EXPECT_EQ(b.buffered(), first.left(5));
}

TEST(TolvaneFraming, SentenceEndNeedsAsteriskTwoCharactersAndCrLf)
{
    struct Case
    {
        const char* bytes;
        int sentences;
    };
    const Case cases[] = {
        {"$PTVQR,BAT*1A\r\n", 1},
        {"$*AB\r\n", 1},          // the shortest: five bytes after the dollar
        {"$PTVQR,BAT*1A\n", 0},    // no CR
        {"$PTVQR,BAT*1A\r", 0},    // no LF yet
        {"$PTVQR,BAT*1\r\n", 0},   // one checksum character
        {"$PTVQR,BAT,1\r\n", 0},   // no asterisk
        {"$$PTVQR,BAT*1A\r\n", 1}, // the first dollar starts it
    };
    for (const Case& c : cases) {
        Assembler a;
        EXPECT_EQ(a.feed(QByteArray(c.bytes)).size(), c.sentences) << c.bytes;
    }
}

TEST(TolvaneFraming, OldestBytesGiveWayAtTheCapacity)
{
    const QByteArray early = sentence("$PTVQR,BAT,0,200,7,1,2,0,0");
    const QByteArray late = sentence("$PTVQR,CFG,64,21");

    // One chunk of 9,000 bytes: its first 1,000 bytes are dropped unread.
    QByteArray big = early + QByteArray(9000 - early.size() - late.size(), 'x') + late;
    ASSERT_EQ(big.size(), 9000);
    Assembler a;
    EXPECT_EQ(a.feed(big), QList<QByteArray>{late});

    // A sentence that never ends is pushed out by newer data; what follows
    // is still read.
    Assembler b;
    EXPECT_TRUE(b.feed("$PTVQR,TPV,1,2,3").isEmpty());
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(b.feed(QByteArray(1000, 'y')).isEmpty()) << i;
        EXPECT_LE(b.pending(), Assembler::kCapacity);
    }
    EXPECT_EQ(b.feed(late), QList<QByteArray>{late});
    EXPECT_EQ(b.pending(), 0);

    // Room made for a chunk drops the oldest bytes of a waiting sentence.
    Assembler c;
    c.feed("$PTVQR,MSG,");
    c.feed(QByteArray(Assembler::kCapacity - 20, 'z'));
    EXPECT_EQ(c.feed(late), QList<QByteArray>{late});
    EXPECT_EQ(c.pending(), 0);
}

TEST(TolvanePairing, WhichReplyEndsWhichWait)
{
    struct Case
    {
        const char* pending;
        Answers kind;
        const char* word;
        bool releases;
    };
    const Answers ack = Answers::Acknowledgement, data = Answers::Data;
    const Case cases[] = {
        {"$PTVQS,CFG,64,1*3B\r\n", ack, "CFG", true},
        {"$PTVQQ,CFG,0,200,64*11\r\n", ack, "CFG", true},
        {"$PTVQS,CFG,64,1*3B\r\n", ack, "RTK", false},   // a late ACK of another word
        {"$PTVQQ,GGA,0,200*55\r\n", data, "GGA", true},
        {"$PTVQS,GGA,1*55\r\n", data, "GGA", false},     // data answers queries only
        {"$PTVQQ,BAT,0,200*55\r\n", data, "INF", false},
        {"$PTVQQ,BAT*55\r\n", data, "BAT", true},
        {"", ack, "CFG", false},                           // nothing waits
        {"$GPGGA,1*55\r\n", data, "1", false},           // not one of ours
        {"$PTVQQ,BAT,0,200*55\r\n", ack, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Releases(QByteArray(c.pending), c.kind, QString::fromLatin1(c.word)), c.releases)
            << c.pending << " / " << c.word;
}

TEST(TolvaneConversions, AnglesDatesAndCodes)
{
    struct Angle
    {
        const char* text;
        double degrees;
    };
    for (const Angle& a : {Angle{"4807.0380", 48.1173}, Angle{"-4807.0380", -48.1173}, Angle{"01131.0000", 11.516666666666667},
                           Angle{"11131.5", 111.525}, Angle{"31-31.5", -31.525}, Angle{"0.5", 0.5 / 60.0},
                           Angle{"4807", 0.0}, Angle{".5", 0.0}, Angle{"", 0.0}})
        EXPECT_NEAR(ParseSignedAngle(QString::fromLatin1(a.text)), a.degrees, 1e-12) << a.text;
    EXPECT_NEAR(DdmmToDegrees(4807.038), 48.1173, 1e-12);
    EXPECT_NEAR(DdmmToDegrees(-12230.5), -122.50833333333334, 1e-12);

    const G2DateTime t = ParseDateTime(QStringLiteral("141012"), QStringLiteral("235959.50"));
    EXPECT_EQ(t.GetYear(), 2012);
    EXPECT_EQ(t.GetMonth(), 10);
    EXPECT_EQ(t.GetDay(), 14);
    EXPECT_EQ(t.GetHour(), 23);
    EXPECT_EQ(t.GetSecond(), 59);

    struct Code
    {
        int code;
        int tpv, pos;
    };
    for (const Code& c : {Code{1, 32, 32}, Code{253, 32, 32}, Code{2, 0x8000, 0x8000}, Code{255, 8, 8},
                          Code{4, 2, 2048}, Code{251, 2, 2048}, Code{5, 0x4000, 0x4000}, Code{6, 4096, 4096},
                          Code{7, 8192, 8192}, Code{0, 2, 2}, Code{250, 2, 2}, Code{-1, 2, 2}}) {
        EXPECT_EQ(SolutionTypeFromCode(c.code, false), c.tpv) << c.code;
        EXPECT_EQ(SolutionTypeFromCode(c.code, true), c.pos) << c.code;
    }

    struct Format
    {
        int code;
        const char* text;
    };
    for (const Format& f : {Format{0, "Tolvane"}, Format{4, "Tolvane"}, Format{5, "RTCM"}, Format{15, "RTCM"},
                            Format{16, "CMR"}, Format{18, "CMR"}, Format{19, "CMR+"}, Format{21, "CMR+"},
                            Format{22, "RTCM"}, Format{23, "RTCM"}, Format{24, "Tolvane 4G"}, Format{25, "Unknown"},
                            Format{-1, "Unknown"}})
        EXPECT_EQ(CorrectionFormatText(f.code), QString::fromLatin1(f.text)) << f.code;

    for (const auto& [prn, system] : {std::pair{1, 4}, std::pair{64, 4}, std::pair{65, 8}, std::pair{96, 8},
                                      std::pair{97, 4}, std::pair{140, 16}, std::pair{190, 16}, std::pair{191, 32},
                                      std::pair{227, 32}, std::pair{228, 4}})
        EXPECT_EQ(SystemOfPrn(prn), system) << prn;

    for (const auto& [level, text] : {std::pair{11, "Error"}, std::pair{-2, "Error"}, std::pair{-1, "None"},
                                      std::pair{0, "0%"}, std::pair{7, "70%"}, std::pair{10, "100%"}})
        EXPECT_EQ(FormatBatteryLevel(level), QString::fromLatin1(text)) << level;
}
