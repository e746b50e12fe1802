// Framing and field decoding of the transformation messages, against frames
// built bit by bit and against rtklib's convbin on a recorded stream.

#include "RtcmFrames.h"

#include "support/Rtklib.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <utility>

using namespace rtcmtest;

namespace {

// The low width bits of raw are written to a buffer and read back as a signed or unsigned number.
struct BitCase
{
    std::uint64_t raw;
    int width;
    bool isSigned;
    // Results are signed 64-bit even for unsigned reads, so 64 unsigned one bits are expected as
    // -1.
    std::int64_t expected;
};

TEST(RtcmBits, ReadsEachWidthAndSign)
{
    // Most rows sit on the sign bit. 0x40000 has just bit 18 set, the top bit of 19, so it reads
    // as 262144 - 524288 = -262144 when signed and as 262144 when unsigned. Width 1 signed has the
    // values 0 and -1.
    const BitCase cases[] = {
        {0x40000, 19, true, -262144},   {0x3FFFF, 19, true, 262143},  {0x40000, 19, false, 262144},
        {0x7FFFFF, 23, true, -1},       {1, 1, false, 1},             {1, 1, true, -1},
        {0x3FFFFFFFFull, 35, false, 0x3FFFFFFFFll}, {0x400000000ull, 35, true, -17179869184ll},
        {~0ull, 64, false, -1},         {0x8000000000000000ull, 64, true, std::int64_t(0x8000000000000000ull)},
    };
    for (const BitCase& c : cases) {
        // Start at an odd bit so that fields straddle bytes.
        Bits b;
        // The three bits in front and the two behind contain ones, so a read that starts early or
        // runs on picks up a foreign bit. A 19-bit field then covers bits 3 to 21 and touches
        // three bytes.
        b.put(0x5, 3).put(c.raw, c.width).put(0x3, 2);
        std::uint64_t cursor = 3;
        EXPECT_EQ(CRTCMTransformaitonMessages::ReadField(b.bytes().data(), cursor, c.width, c.isSigned), c.expected)
            << "width " << c.width;
        // The cursor moves on by exactly the width, which lets consecutive fields be read without
        // computing offsets.
        EXPECT_EQ(cursor, 3u + std::uint64_t(c.width));
    }
}

TEST(RtcmBits, TextsOfAnyLength)
{
    Bits b;
    // One leading bit puts the characters off byte boundaries. 0xE9 is not valid UTF-8 by itself,
    // so the text matches only if bytes are taken as Latin-1.
    b.put(1, 1).put('A', 8).put('b', 8).put(0xE9, 8);
    std::uint64_t cursor = 1;
    // A count of zero gives an empty text and must leave the cursor alone, since a message may
    // hold an empty name.
    EXPECT_EQ(CRTCMTransformaitonMessages::ReadTextField(b.bytes().data(), cursor, 0), QString());
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(CRTCMTransformaitonMessages::ReadTextField(b.bytes().data(), cursor, 3), QString::fromLatin1("Ab\xE9"));
    // One leading bit plus three characters of eight bits is 25.
    EXPECT_EQ(cursor, 25u);
}

TEST(RtcmBits, Crc24qOfAKnownFrame)
{
    // The check value of CRC-24Q over "123456789".
    const std::string s = "123456789";
    EXPECT_EQ(CRTCMTransformaitonMessages::Crc24q(reinterpret_cast<const unsigned char*>(s.data()), s.size()),
              0xCDE703u);
}

// Many fields sit at the end of their range, such as -262144 (-2^18) for 19 bits or -17179869184
// (-2^34) for 35, so a wrong width or a lost sign changes the result. The small values between
// them, such as 1, -1, 5 and 0, reveal a shift by a few bits. One name has the longest length its
// five-bit counter can give and the other is empty.
DatumRaw extremeDatum()
{
    DatumRaw r;
    r.source = std::string(31, 'S');
    r.target = "";
    r.id = 255;
    // All ten bits are set so that the test can see which of them the decoder keeps.
    r.utilized = 0x3FF;
    r.plate = 31;
    r.computation = 1;
    r.height = 3;
    r.lat0 = -262144;
    r.lon0 = 524287;
    r.latExt = 16383;
    r.lonExt = 1;
    r.dx = -4194304;
    r.dy = 4194303;
    r.dz = -1;
    r.r1 = -2147483648ll;
    r.r2 = 2147483647;
    r.r3 = 5;
    r.ds = -16777216;
    r.xp = -17179869184ll;
    r.yp = 17179869183ll;
    r.zp = 0;
    r.as = rawMajor(6378137.0);
    r.bs = rawMinor(6356752.314);
    r.at = rawMajor(6377397.155);
    r.bt = rawMinor(6356078.963);
    r.hq = 7;
    r.vq = 1;
    return r;
}

// Compares decoded values with the raw integers times their scale. The utilized field is left to
// the callers because the decoder alters it, and the three origin coordinates are compared just
// where withOrigin is set, which is for message 1022.
void expectDatumValues(const RtcmDatumValues& v, const DatumRaw& r, bool withOrigin)
{
    EXPECT_EQ(v.sourceName, QString::fromStdString(r.source));
    EXPECT_EQ(v.targetName, QString::fromStdString(r.target));
    EXPECT_EQ(v.systemId, int(r.id));
    EXPECT_EQ(v.plateNumber, int(r.plate));
    EXPECT_EQ(v.computation, int(r.computation));
    EXPECT_EQ(v.heightIndicator, int(r.height));
    EXPECT_DOUBLE_EQ(v.validity[0], double(r.lat0) * 2.0);
    EXPECT_DOUBLE_EQ(v.validity[1], double(r.lon0) * 2.0);
    EXPECT_DOUBLE_EQ(v.validity[2], double(r.latExt) * 2.0);
    EXPECT_DOUBLE_EQ(v.validity[3], double(r.lonExt) * 2.0);
    EXPECT_DOUBLE_EQ(v.dX, double(r.dx) * 0.001);
    EXPECT_DOUBLE_EQ(v.dY, double(r.dy) * 0.001);
    EXPECT_DOUBLE_EQ(v.dZ, double(r.dz) * 0.001);
    EXPECT_DOUBLE_EQ(v.R1, double(r.r1) * 0.00002);
    EXPECT_DOUBLE_EQ(v.R2, double(r.r2) * 0.00002);
    EXPECT_DOUBLE_EQ(v.R3, double(r.r3) * 0.00002);
    EXPECT_DOUBLE_EQ(v.dS, double(r.ds) * 0.00001);
    if (withOrigin) {
        EXPECT_DOUBLE_EQ(v.XP, double(r.xp) * 0.001);
        EXPECT_DOUBLE_EQ(v.YP, double(r.yp) * 0.001);
        EXPECT_DOUBLE_EQ(v.ZP, double(r.zp) * 0.001);
    }
    // Axes travel as millimetres above a fixed base, 6370000 m for semi-major and 6350000 m for
    // semi-minor: a raw 8137000 gives 8137 + 6370000 = 6378137 m. Swapping the two bases would
    // shift an axis by 20 km.
    EXPECT_DOUBLE_EQ(v.as, double(r.as) * 0.001 + 6370000.0);
    EXPECT_DOUBLE_EQ(v.bs, double(r.bs) * 0.001 + 6350000.0);
    EXPECT_DOUBLE_EQ(v.at, double(r.at) * 0.001 + 6370000.0);
    EXPECT_DOUBLE_EQ(v.bt, double(r.bt) * 0.001 + 6350000.0);
    EXPECT_EQ(v.horizontalQuality, int(r.hq));
    EXPECT_EQ(v.verticalQuality, int(r.vq));
}

TEST(RtcmDecode, DatumMessagesGiveEveryFieldExactly)
{
    DatumRaw r = extremeDatum();
    {
        // Each message gets a new set in its own scope, so Received() reflects that message alone.
        CRTCMTransformaitonMessages set;
        EXPECT_EQ(feed(set, frame(datumBody(1021, r))), 1);
        expectDatumValues(set.m1021.values, r, false);
        // Bits 5-9 of the utilized-message field are dropped.
        EXPECT_EQ(set.m1021.values.utilized, 0x7C);
        EXPECT_EQ(set.Received(), int(RtcmBit1021));
    }
    {
        r.computation = 3;
        // 0x3E0 sets bits 5 to 9 and nothing else, so the decoded field has to be 0.
        r.utilized = 0x3E0;
        CRTCMTransformaitonMessages set;
        feed(set, frame(datumBody(1022, r)));
        expectDatumValues(set.m1022.values, r, true);
        EXPECT_EQ(set.m1022.values.utilized, 0);
    }
}

TEST(RtcmDecode, GridMessagesGiveEveryFieldExactly)
{
    // Both messages share one raw structure but differ in field widths and scales, so the extremes
    // are chosen per message: mean1 goes down to -128 in 1023 and to -512 in 1024.
    for (int number : {1023, 1024}) {
        GridRaw g;
        g.id = 200;
        g.horizontal = 0;
        g.vertical = 1;
        g.origin1 = number == 1023 ? -1048576 : -16777216;
        g.origin2 = number == 1023 ? 2097151 : 67108863;
        g.spacing1 = 4095;
        g.spacing2 = 1;
        g.mean1 = number == 1023 ? -128 : -512;
        g.mean2 = number == 1023 ? 127 : 511;
        g.meanHeight = -16384;
        // Neighbouring nodes differ in each list, r1 running from -256 to -241 and r2 from 255 to
        // 240, so a skipped node or exchanged lists would show.
        for (int i = 0; i < 16; ++i) {
            g.r1[i] = -256 + i;
            g.r2[i] = 255 - i;
            g.rh[i] = i * 7 - 50;
        }
        g.hMethod = 2;
        g.vMethod = 1;
        g.hq = 5;
        g.vq = 6;
        g.mjd = 63;
        CRTCMTransformaitonMessages set;
        feed(set, frame(gridBody(number, g)));
        // The cast gives both arms of the conditional the common base type, and the reference
        // binds to the member in the set without copying it.
        const CRTCMGrid& grid = number == 1023 ? static_cast<const CRTCMGrid&>(set.m1023) : set.m1024;
        const bool plane = number == 1024;
        // An assertion rather than an expectation: if the grid was not accepted, the comparisons
        // that follow mean nothing.
        ASSERT_EQ(grid.valid, 1) << number;
        EXPECT_EQ(set.Received(), plane ? int(RtcmBit1024) : int(RtcmBit1023));
        EXPECT_EQ(grid.systemId, 200);
        EXPECT_EQ(grid.horizontalShift, 0);
        EXPECT_EQ(grid.verticalShift, 1);
        // The same field has another step in each message: -1048576 * 0.5 is -524288 in 1023, and
        // -16777216 * 10 is -167772160 in 1024.
        EXPECT_DOUBLE_EQ(grid.origin1, double(g.origin1) * (plane ? 10.0 : 0.5));
        EXPECT_DOUBLE_EQ(grid.origin2, double(g.origin2) * (plane ? 10.0 : 0.5));
        EXPECT_DOUBLE_EQ(grid.spacing1, 4095 * (plane ? 10.0 : 0.5));
        EXPECT_DOUBLE_EQ(grid.spacing2, plane ? 10.0 : 0.5);
        EXPECT_DOUBLE_EQ(grid.mean1, double(g.mean1) * (plane ? 0.01 : 0.001));
        EXPECT_DOUBLE_EQ(grid.mean2, double(g.mean2) * (plane ? 0.01 : 0.001));
        // The mean height has a step of 0.01 in both messages: -16384 * 0.01.
        EXPECT_DOUBLE_EQ(grid.meanHeight, -163.84);
        // The loop indexes the vectors up to 15, so their size must be certain before it runs.
        ASSERT_EQ(grid.first.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_DOUBLE_EQ(grid.first[i], double(g.r1[i]) * (plane ? 0.001 : 0.00003));
            EXPECT_DOUBLE_EQ(grid.second[i], double(g.r2[i]) * (plane ? 0.001 : 0.00003));
            EXPECT_DOUBLE_EQ(grid.heights[i], double(g.rh[i]) * 0.001);
        }
        EXPECT_EQ(grid.horizontalMethod, 2);
        EXPECT_EQ(grid.verticalMethod, 1);
        EXPECT_EQ(grid.horizontalQuality, 5);
        EXPECT_EQ(grid.verticalQuality, 6);
        EXPECT_EQ(grid.julianDay, 63);
        // x is the second coordinate, y the first.
        EXPECT_DOUBLE_EQ(grid.geometry.x0, grid.origin2);
        EXPECT_DOUBLE_EQ(grid.geometry.y0, grid.origin1);
    }
}

TEST(RtcmDecode, ProjectionMessagesGiveEveryFieldExactly)
{
    CRTCMTransformaitonMessages set;
    // These are the top of a signed 34-bit field and the bottom of a signed 35-bit one. Neither
    // fits in 32 bits, so a decoder that went through int would lose the upper part.
    const std::int64_t maxLat = (1ll << 33) - 1, minLon = -(1ll << 34);
    feed(set, frame(tmBody(9, 1, maxLat, minLon, (1ull << 30) - 1, (1ull << 36) - 1, -(1ll << 34))));
    EXPECT_EQ(set.m1025.systemId, 9);
    EXPECT_DOUBLE_EQ(set.m1025.latitude, double(maxLat) * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1025.longitude, double(minLon) * 0.000000011);
    // The raw scale counts steps of 0.00001 ppm above 993000 ppm, and the last factor turns ppm
    // into a plain ratio: 1073741823 gives 10737.41823 + 993000 = 1003737.41823 ppm, or
    // 1.00373741823.
    EXPECT_DOUBLE_EQ(set.m1025.scale, (double((1ull << 30) - 1) * 0.00001 + 993000.0) * 0.000001);
    EXPECT_DOUBLE_EQ(set.m1025.falseEasting, double((1ull << 36) - 1) * 0.001);
    EXPECT_DOUBLE_EQ(set.m1025.falseNorthing, double(-(1ll << 34)) * 0.001);

    // The set is not reset between messages, so the received bits add up for the check at the end.
    feed(set, frame(lccBody(3, 4, -5, 6, -(1ll << 33), 7, 123456789, -987654321)));
    EXPECT_EQ(set.m1026.projectionType, 4);
    EXPECT_DOUBLE_EQ(set.m1026.latitude, -5 * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1026.longitude, 6 * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1026.parallel1, double(-(1ll << 33)) * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1026.parallel2, 7 * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1026.easting, 123456.789);
    EXPECT_DOUBLE_EQ(set.m1026.northing, -987654.321);

    feed(set, frame(omBody(4, 7, 1, 11, -12, (1ull << 35) - 1, -(1ll << 25), 0, 1, -1)));
    EXPECT_EQ(set.m1027.rectification, 1);
    EXPECT_DOUBLE_EQ(set.m1027.latitude, 11 * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1027.longitude, -12 * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1027.azimuth, double((1ull << 35) - 1) * 0.000000011);
    EXPECT_DOUBLE_EQ(set.m1027.skewDifference, double(-(1ll << 25)) * 0.000000011);
    // A raw scale of 0 leaves just the base. This member stays in ppm, unlike the scale of 1025
    // above, which is a ratio.
    EXPECT_DOUBLE_EQ(set.m1027.scalePpm, 993000.0);
    EXPECT_DOUBLE_EQ(set.m1027.easting, 0.001);
    EXPECT_DOUBLE_EQ(set.m1027.northing, -0.001);
    EXPECT_EQ(set.Received(), int(RtcmBit1025 | RtcmBit1026 | RtcmBit1027));
}

TEST(RtcmDecode, ShortBodiesAreRefusedAndReadNothingBeyond)
{
    // Every message cut one byte short of its fields: no bit, nothing held.
    DatumRaw d = extremeDatum();
    d.computation = 1;
    DatumRaw d2 = d;
    d2.computation = 3;
    GridRaw g;
    // Parameters are mostly zero because the length is what matters here. The two datum bodies
    // need separate records, since the tests use computation 1 with 1021 and 3 with 1022.
    const std::vector<std::pair<int, std::vector<unsigned char>>> bodies = {
        {1021, datumBody(1021, d)}, {1022, datumBody(1022, d2)}, {1023, gridBody(1023, g)},
        {1024, gridBody(1024, g)},  {1025, tmBody(1, 1, 0, 0, 0, 0, 0)},
        {1026, lccBody(1, 4, 0, 0, 0, 0, 0, 0)}, {1027, omBody(1, 7, 0, 0, 0, 0, 0, 0, 0, 0)},
    };
    for (const auto& [number, body] : bodies) {
        // The frame is built around the shortened body, so its length and parity agree with it. It
        // passes the framing, and the refusal has to come from the length check of the message
        // decoder.
        std::vector<unsigned char> cut(body.begin(), body.end() - 1);
        CRTCMTransformaitonMessages set;
        feed(set, frame(cut));
        EXPECT_EQ(set.Received(), 0) << number;
        // The block handed over directly is a heap copy of exactly its size,
        // so a read past it would show under the address sanitizer.
        std::vector<unsigned char> exact(cut);
        // The fields start at bit 12, after the message number. The call returns 1 even for a
        // refused body, so Received() is what tells whether anything was taken.
        EXPECT_EQ(set.DecodeMessage(number, 12, exact.data(), exact.size()), 1);
        EXPECT_EQ(set.Received(), 0) << number;
        // The whole body is accepted.
        std::vector<unsigned char> whole(body);
        // Uses the same set again, which also shows that a refusal does not keep a later complete
        // body from being accepted.
        set.DecodeMessage(number, 12, whole.data(), whole.size());
        EXPECT_NE(set.Received(), 0) << number;
    }
    // A name counter of 31 with fewer characters behind it.
    Bits b;
    // The counter promises 31 characters, or 248 bits, while one character follows; the reader has
    // to compare the counter with the length before it takes the text.
    b.put(1021, 12).put(31, 5).put('A', 8);
    CRTCMTransformaitonMessages set;
    feed(set, frame(b.bytes()));
    EXPECT_EQ(set.Received(), 0);
}

// Frames the stream by the set, recording every whole frame the set accepts.
std::vector<std::pair<int, int>> ourFrames(const QByteArray& stream, int chunk)
{
    // Entries are pairs of length and message type. The length counts the three header bytes and
    // the body but not the three parity bytes, to agree with the len that convbin prints.
    std::vector<std::pair<int, int>> frames;
    RtcmFrameBuffer buffer;
    const auto* bytes = reinterpret_cast<const unsigned char*>(stream.constData());
    // The last piece is shortened to what remains. The chunk size has to be positive, or the loop
    // would not advance.
    for (int at = 0; at < stream.size(); at += chunk) {
        const int n = std::min(chunk, int(stream.size()) - at);
        // The callback captures nothing, so the list it fills is passed through the untyped
        // context pointer and cast back inside.
        buffer.Input(bytes + at, n, [](void* ctx, const unsigned char* f, int bodyLength) {
            auto* out = static_cast<std::vector<std::pair<int, int>>*>(ctx);
            // The type is the first 12 bits of the body, at bit 24 behind the header. A body of
            // fewer than two bytes cannot hold them and is recorded as type 0.
            const int type = bodyLength >= 2 ? int(CRTCMTransformaitonMessages::ReadBits(f, 24, 12, false)) : 0;
            out->emplace_back(bodyLength + 3, type);
        }, &frames);
    }
    return frames;
}

std::vector<std::pair<int, int>> convbinFrames(const QString& file, const QString& folder)
{
    std::vector<std::pair<int, int>> frames;
    // Picks the frame lines out of convbin's trace, allowing for padding in front of the length;
    // other trace lines do not match and are passed over.
    static const QRegularExpression re(QStringLiteral("decode_rtcm3: len=\\s*(\\d+) type=(\\d+)"));
    for (const QByteArray& line : rtklib::convbinTrace(file, QStringLiteral("rtcm3"), folder).split('\n')) {
        const auto m = re.match(QString::fromLatin1(line));
        if (m.hasMatch())
            frames.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return frames;
}

TEST(RtcmFraming, RecordedStreamAndDamageMatchConvbin)
{
    const QString log = qvtest::sharedData("gnss-logs/GMSD7_20121014.rtcm3");
    if (log.isEmpty())
        GTEST_SKIP() << "the recorded GNSS logs are not beside the project";
    if (QStandardPaths::findExecutable("convbin").isEmpty())
        GTEST_SKIP() << "rtklib's convbin is not installed";
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray recorded = f.readAll();
    // Guards against an empty or truncated log, with which the comparison would prove little.
    ASSERT_GT(recorded.size(), 100000);

    // Our own messages, damage and garbage ahead of the real stream (which
    // ends inside a frame).  convbin skips a damaged frame whole where we look
    // inside it for a start byte, so the damage here holds none.
    QByteArray stream;
    auto append = [&stream](const std::vector<unsigned char>& v) { stream.append(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); };
    std::vector<unsigned char> bad = frame(tmBody(1, 1, 0, 0, 0, 0, 0));
    // Byte 10 lies inside the body, past the three header bytes, so the header stays believable
    // and the parity check is what rejects the frame.
    bad[10] ^= 0x10;
    append(bad);
    append({0x00, 0x12, 0x77});
    append(frame(datumBody(1021, extremeDatum())));
    // 0x3ED, the first 12 bits, is 1005.
    append(frame({0x3E, 0xD0}));   // a message number alone
    append(frame({}));             // length 0
    // The longest body the ten-bit length allows, filled with the start byte. Its frame is valid,
    // so it has to be taken whole and not searched for starts inside. Its type reads as 0xD3D, or
    // 3389.
    append(frame(std::vector<unsigned char>(1023, 0xD3)));
    append(frame(lccBody(2, 4, 1, 2, 3, 4, 5, 6)));
    stream += recorded;

    qvtest::TempFolder folder;
    const QString copy = folder.file("stream.rtcm3");
    folder.write("stream.rtcm3", stream);
    const auto expected = convbinFrames(copy, folder.path());
    ASSERT_GT(expected.size(), 1000u);
    // One and seven bytes split headers, bodies and parity at many places, the middle sizes
    // deliver several frames with a cut one at the end, and the last delivers everything in one
    // call. The frames found must not depend on this.
    for (int chunk : {1, 7, 4000, 4500, int(stream.size())}) {
        const auto ours = ourFrames(stream, chunk);
        // A frame too short for a message number: convbin reads its type
        // from the parity bytes, so only its length is compared.
        auto listed = ours;
        // A recorded length below 5 means a body of fewer than two bytes. The empty frame added
        // above has length 3, so its type is copied from the expected list and its length is still
        // compared.
        for (std::size_t i = 0; i < std::min(listed.size(), expected.size()); ++i)
            if (listed[i].first < 5)
                listed[i].second = expected[i].second;
        // The common part is compared before the sizes, so a failure names the first frame that
        // differs instead of giving just two totals.
        for (std::size_t i = 0; i < std::min(listed.size(), expected.size()); ++i)
            ASSERT_EQ(listed[i], expected[i]) << "frame " << i << ", chunks of " << chunk;
        ASSERT_EQ(listed.size(), expected.size()) << "chunks of " << chunk;
    }
}

// The messages gpsd's gpsdecode reads of an RTCM 3 stream, counted by
// type; empty when it is not installed.
QMap<int, int> gpsdecodeTypes(const QString& file)
{
    QMap<int, int> out;
    const QString tool = QStandardPaths::findExecutable("gpsdecode");
    if (tool.isEmpty())
        return out;
    QProcess p;
    // gpsdecode reads its standard input, so the log is attached there directly instead of being
    // passed as an argument.
    p.setStandardInputFile(file);
    p.start(tool, {"-j"});
    p.waitForFinished(60000);
    // The lazy match stops at the first type after the class, so a later key of that name in the
    // same line is not picked up.
    static const QRegularExpression re(QStringLiteral("\"class\":\"RTCM3\".*?\"type\":(\\d+)"));
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const auto m = re.match(QString::fromLatin1(line));
        if (m.hasMatch())
            ++out[m.captured(1).toInt()];
    }
    return out;
}

// Both recorded reference streams, GLONASS and MSM alike: their frames by
// message as our framing cuts them, in any chunks, and as RTKLIB's convbin
// and gpsd's gpsdecode count them where they are installed. Neither stream
// carries a transformation message, so the set takes none of them.
TEST(RecordedLogs, RtcmStreamsHoldTheirFramesByMessage)
{
    struct Case
    {
        const char* file;
        // Expected number of frames by message number. Whole maps are compared, so an unexpected
        // message type fails as well as a wrong count.
        QMap<int, int> golden;
    };
    const Case cases[] = {
        {"testglo.rtcm3", {{1004, 186}, {1005, 19}, {1012, 186}, {1019, 19}, {1020, 19}}},
        {"GMSD7_20121014.rtcm3",
         {{1007, 28}, {1008, 28}, {1019, 15}, {1020, 16}, {1033, 28}, {1077, 257}, {1087, 257}, {1117, 257},
          {1127, 257}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString log = qvtest::sharedData(QStringLiteral("gnss-logs/") + QLatin1String(c.file));
        // The skip leaves the test function, so if the first log is absent the second is not
        // tried.
        if (log.isEmpty())
            GTEST_SKIP() << "the recorded GNSS logs are not beside the project";
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray stream = f.readAll();
        // The map is rebuilt for each chunk size, so counts do not carry over between runs.
        for (int chunk : {1, 4000, int(stream.size())}) {
            QMap<int, int> ours;
            for (const auto& frame : ourFrames(stream, chunk))
                ++ours[frame.second];
            EXPECT_EQ(ours, c.golden) << "chunks of " << chunk;
        }
        const QMap<int, int> convbin = rtklib::convbinTypes(stream, QStringLiteral("rtcm3"));
        // An empty map means there is nothing to compare with and must not be taken for a count of
        // zero. The check against the golden counts above runs either way.
        if (!convbin.isEmpty())
            EXPECT_EQ(convbin, c.golden) << "convbin counts otherwise";
        const QMap<int, int> gpsd = gpsdecodeTypes(log);
        if (!gpsd.isEmpty())
            EXPECT_EQ(gpsd, c.golden) << "gpsdecode counts otherwise";

        CRTCMTransformaitonMessages set;
        set.InputData(reinterpret_cast<const unsigned char*>(stream.constData()), int(stream.size()));
        // The logs hold well-formed frames of other types, so any bit here would mean that a
        // message was taken for one it is not.
        EXPECT_EQ(set.Received(), 0);
    }
}

TEST(RtcmFraming, SplitDamagedAndMixedInput)
{
    const auto tm = frame(tmBody(1, 1, 0, 0, rawScale(0.9996), 500000000, 0));
    const auto lcc = frame(lccBody(1, 4, 0, 0, 0, 0, 0, 0));
    const auto unknown = frame({0x3E, 0xD0, 0x00, 0x00});   // message 1005
    auto join = [](std::initializer_list<std::vector<unsigned char>> parts) {
        std::vector<unsigned char> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto damaged = lcc;
    // Byte 5 belongs to the body, so the flipped bit breaks the parity while the length in the
    // header stays right.
    damaged[5] ^= 0x01;

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        // 0 reports that bytes had to be thrown away, not that nothing was decoded: "garbage
        // first" returns 0 and still delivers message 1025.
        int result;     // of the one call
        int received;
    };
    // The false start declares a body of one byte, so it spans 3 + 1 + 3 = 7 bytes and fails its
    // parity; the real frame right behind it still has to be found. An unknown message with good
    // parity does not lower the result, and neither does an unfinished frame, which just waits for
    // more bytes.
    const Case cases[] = {
        {"two frames", join({tm, lcc}), 1, RtcmBit1025 | RtcmBit1026},
        {"garbage first", join({{0x01, 0x02, 0x7F}, tm}), 0, RtcmBit1025},
        {"false start byte", join({{0xD3, 0x00, 0x01, 0x55, 0x00, 0x00, 0x00}, tm}), 0, RtcmBit1025},
        {"damaged then good", join({damaged, tm}), 0, RtcmBit1025},
        {"unknown skipped", join({unknown, tm}), 1, RtcmBit1025},
        {"only a prefix", std::vector<unsigned char>(tm.begin(), tm.begin() + 4), 1, 0},
    };
    for (const Case& c : cases) {
        CRTCMTransformaitonMessages set;
        EXPECT_EQ(feed(set, c.bytes), c.result) << c.name;
        EXPECT_EQ(set.Received(), c.received) << c.name;
    }

    // A frame split over calls completes with the last piece, also when the
    // set is reset in between.
    CRTCMTransformaitonMessages set;
    // The first cut falls inside the three-byte header, before the length is complete, and the
    // second leaves out one parity byte.
    feed(set, std::vector<unsigned char>(tm.begin(), tm.begin() + 2));
    feed(set, std::vector<unsigned char>(tm.begin() + 2, tm.end() - 1));
    // Reset drops the decoded messages but keeps the buffered bytes. If it emptied the buffer, the
    // frame in progress would be lost and the last byte could not complete it.
    set.Reset();
    EXPECT_EQ(set.BufferedBytes(), int(tm.size()) - 1);
    EXPECT_EQ(set.Received(), 0);
    feed(set, std::vector<unsigned char>(tm.end() - 1, tm.end()));
    EXPECT_EQ(set.Received(), int(RtcmBit1025));
    // The completed frame must be removed from the buffer, or it would be looked at again with the
    // next input.
    EXPECT_EQ(set.BufferedBytes(), 0);

    // Nothing and empty calls change nothing.
    EXPECT_EQ(set.InputData(nullptr, 5), 1);
    EXPECT_EQ(set.InputData(tm.data(), 0), 1);
    EXPECT_EQ(set.InputData(tm.data(), -3), 1);
    EXPECT_EQ(set.BufferedBytes(), 0);
}

TEST(RtcmFraming, LongGarbageNeverOverflowsOrGoesNegative)
{
    CRTCMTransformaitonMessages set;
    // A start byte with the longest length stays waiting for its frame; the
    // rest of a large block of garbage is skipped up to the next start byte.
    std::vector<unsigned char> block(9000, 0x55);
    block[0] = 0xD3;
    block[1] = 0x03;
    // The length field holds 0x3FF, or 1023, so the claimed frame takes 3 + 1023 + 3 = 1029 of the
    // 9000 bytes.
    block[2] = 0xFF;
    EXPECT_EQ(feed(set, block), 0);
    // The fill count is checked from both sides: skipping more than is held would make it
    // negative, and keeping the whole block would push it past 4000.
    EXPECT_GE(set.BufferedBytes(), 0);
    EXPECT_LE(set.BufferedBytes(), 4000);
    const auto tm = frame(tmBody(1, 1, 0, 0, 0, 0, 0));
    feed(set, tm);
    // A good frame sent afterwards still decodes, so the garbage did not leave the buffer stuck.
    EXPECT_EQ(set.Received(), int(RtcmBit1025));
}

} // namespace
