// The "$@" block decoders: one fixture per block built from the receiver's
// layouts, do-not-use values, the satellite-number mapping, the two
// generations' differences, the base position against GeographicLib's
// CartConvert, and every block cut and inflated without a read outside it.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <functional>

#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/QbfBlocks.h"
#include "support/QbfBlockBuilder.h"

namespace {

using qbftest::Block;
using qbftest::channelStatus;

// A sink that only stores: the decoder writes into work and hardware, and the two callbacks become
// counters. lastFix, pvtSatelliteIds, pvtSatelliteCount and receiverUpTime, which the tests read
// through it, come from qbf::Sink. Whatever one decode leaves here is seen by the next on the same
// object, so tests that need a fresh start build a new one per row.
class FakeSink : public qbf::Sink
{
public:
    G2Data& Work() override { return work; }
    G2DataHardware& Hardware() override { return hardware; }
    double AntennaHeight() override { return 1.8; }
    // Down unless a test raises it, and with the link down a PVT block leaves the first
    // generation's correction status alone.
    bool DataLinkUp() override { return linkUp; }
    bool Rover() override { return rover; }
    int XyzToLlh(double x, double y, double z, double* lat, double* lon, double* h) override
    {
        // Turns the conversion's result code into the 1 or 0 of the sink interface.
        return CGPSPosition::GeocentricToGeodetic(x, y, z, lat, lon, h) == CGPSPosition::Converted ? 1 : 0;
    }
    void EndOfEpoch() override { ++epochs; }
    void ServerLinkClosed() override { ++closed; }

    G2Data work;
    G2DataHardware hardware;
    bool linkUp = false;
    bool rover = true;
    int epochs = 0;
    int closed = 0;
};

qbf::Result decode(const QByteArray& b, FakeSink& s, const qbf::Options& o = qbf::Options::First())
{
    return qbf::Decode(QByteArrayView(b), o, s);
}

// The defaults are raw units: age 150 is hundredths of a second (1.5), angles are radians, and the
// velocities 3 and 4 at offsets 44 and 48 combine to a speed of 5. The seed word keeps its kind
// from bit 13 up and its age below, so (2 << 13) | 100 is kind 2 with age 100.
QByteArray pvt(unsigned mode, unsigned age = 150, float course = 45.5f, unsigned seed = 0)
{
    return Block(4007, 96)
        .time(345600500, 2000)
        .u1(14, mode)
        .f8(16, 0.8)
        .f8(24, -0.2)
        .f8(32, 512.25)
        .f4(44, 3.0f)
        .f4(48, 4.0f)
        .f4(56, course)
        .u2(78, age)
        .u2(86, seed);
}

// Y and Z are fixed at 4 and 12, so an x of 3 gives a length of sqrt(9 + 16 + 144) = 13. The
// floats from offset 64 are stored as xx, yy, zz, xy, xz, yz, which is not the order of the
// decoded matrix. The dilutions from 88 on are hundredths.
QByteArray posCart(double x)
{
    return Block(4044, 104)
        .f8(40, x).f8(48, 4.0).f8(56, 12.0)
        .f4(64, 0.01f).f4(68, 0.02f).f4(72, 0.03f).f4(76, 0.004f).f4(80, 0.005f).f4(84, 0.006f)
        .u2(88, 150).u2(90, 90).u2(92, 120).u1(98, 14);
}

QByteArray baseStation(unsigned source, double x, double y, double z)
{
    return Block(5949, 48).u2(14, 1234).u1(17, source).f8(20, x).f8(28, y).f8(36, z);
}

// A negative declared writes the text's true size into the length field; other values let a test
// state a length that does not match the text. The block itself is sized by the real text, which
// starts at offset 80.
QByteArray asciiIn(const QByteArray& text, int declared = -1)
{
    return Block(4075, 80 + int(text.size())).u2(18, unsigned(declared < 0 ? text.size() : declared)).text(80, text);
}

// The first text has exactly 20 characters and fills 156 to 175, right up to the next field. The
// decoder must stop by field width here, since there is no zero to end it.
QByteArray receiverSetup()
{
    return Block(5902, 216).text(156, "SN-00012345678901234").text(176, "PIRELLA-R10").text(196, "4.14.10.1");
}

// Every block the decoders read, with ordinary values.
QList<QByteArray> fixtures()
{
    // Tests pick entries by index (1, 2, 4 and 7 to 11), so a new block belongs at the end. The
    // cut and inflate test walks the whole list and takes up additions by itself.
    return {
        pvt(4, 150, 45.5f, (2u << 13) | 100),
        Block(4008, 20).u1(14, 3).u1(15, 1).u1(16, 5).u1(17, 62).u1(18, 40),
        Block(4012, 28).u1(14, 2).u1(15, 6).u1(16, 5).u2(18, 12345).i2(20, 3050).u1(22, 40).u2(24, 900).i2(26, -550),
        channelStatus({{5, 120, 1, 30, 0, 0x0008}, {75, 200, 1, 10, 0, 0}}),
        Block(4014, 24).u4(16, 42),
        posCart(3.0),
        asciiIn("+MIPOPEN: 1,1,\r\n"),
        Block(4090, 56).u1(14, 2).u1(15, 20).u1(17, 97).u4(32, 321).u1(37, 98).u4(52, 654),
        Block(4201, 40).u1(14, 1).u4(16, 1545500000).u2(20, 2400).f4(24, -120.5f).u2(28, 4550).u1(34, 3).u2(36, 600),
        Block(4202, 68).u1(16, 2).u1(17, 1).i1(44, 27).i1(45, 6).i1(46, 30).text(48, "LBAS1-APEX-SERVICE01"),
        receiverSetup(),
        Block(5906, 28).f4(16, 4.0f).f4(20, 9.0f).f4(24, -2.0e10f),
        Block(5919, 14),
        Block(5921, 14),
        baseStation(8, 4027893.924, 307041.993, 4919474.975),
    };
}

TEST(QbfBlocks, HeaderSyncAndBlockNumber)
{
    EXPECT_TRUE(qbf::IsBlock(QByteArray("$@x")));
    EXPECT_FALSE(qbf::IsBlock(QByteArray("$@")));      // two bytes are not a block
    EXPECT_FALSE(qbf::IsBlock(QByteArray("$R: ok")));
    // The third argument of Block is the revision; 5 must not leak into the number. Four bytes, as
    // in the next check, end before the number field and give -1.
    EXPECT_EQ(qbf::BlockNumber(Block(5921, 14, 5).bytes()), 5921);
    EXPECT_EQ(qbf::BlockNumber(QByteArray("$@ab")), -1);
}

TEST(QbfBlocks, SolutionTypeFromTheModeByte)
{
    // Bit 6 takes no part in the choice: 0x44 still reads as kind 4. Kinds without a meaning of
    // their own, such as 0 and 7, end as G2SolNone.
    const struct { unsigned mode; int type; } rows[] = {
        {1, G2SolAutonomous}, {3, G2SolAutonomous}, {2, G2SolDifferential}, {4, G2SolRtkFixed},
        {5, G2SolRtkFloat}, {6, G2SolType64}, {9, 0x400}, {10, 0x200}, {0, G2SolNone}, {7, G2SolNone},
        {0x80 | 4, G2SolNone}, // a 2-D solution whatever the kind says
        {0x40 | 4, G2SolRtkFixed},
    };
    for (const auto& r : rows) {
        FakeSink s;
        ASSERT_EQ(decode(pvt(r.mode), s), qbf::Result::Decoded);
        EXPECT_EQ(s.work.m_Position.m_SolutionType, r.type) << r.mode;
    }
}

TEST(QbfBlocks, PvtGeodeticFields)
{
    struct Row
    {
        unsigned age;
        float course;
        unsigned seed;
        double wantAge, wantCourse, wantSeedAge;
        int wantSeedKind;
    };
    // The second row holds the do-not-use values: age 65535 becomes -1 and course -2e10 becomes 0.
    // An age of 0 in the third row is a real value and stays 0, so -1 alone marks an absent age.
    const Row rows[] = {
        {150, 45.5f, 0, 1.5, 45.5, 0, 0},
        {65535, -2.0e10f, (2u << 13) | 100, -1.0, 0.0, 100, 2},
        {0, 0.0f, 100, 0.0, 0.0, 0, 0}, // an age without a seed kind is no seed
    };
    for (const Row& r : rows) {
        FakeSink s;
        ASSERT_EQ(decode(pvt(4, r.age, r.course, r.seed), s), qbf::Result::Decoded);
        const G2DataPosition& p = s.work.m_Position;
        // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so the exact digits of the
        // radian factor matter here.
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Lat, 0.8 * 57.295779513082195);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Lon, -0.2 * 57.295779513082195);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Height, 512.25);
        EXPECT_DOUBLE_EQ(p.m_Speed, 5.0);
        EXPECT_DOUBLE_EQ(p.m_AntennaHeight, 1.8);
        EXPECT_DOUBLE_EQ(p.m_Course, r.wantCourse);
        EXPECT_DOUBLE_EQ(s.work.m_Correction.m_Age, r.wantAge);
        EXPECT_DOUBLE_EQ(s.work.m_LBand.m_SeedAge, r.wantSeedAge);
        EXPECT_EQ(s.work.m_LBand.m_SeedKind, r.wantSeedKind);
        EXPECT_EQ(p.m_TimeBase, 2);
        G2DateTime want;
        // The block's time is 345600500 ms, but the expected date is built from 345600 whole
        // seconds: the half second does not show in the decoded time.
        G2BaseHelpers::GpsTimeToDate(want, 2000, 345600);
        EXPECT_NEAR(p.GetTime().m_dt, want.m_dt, 1e-9);
        // The decoder also leaves a copy of the position in the sink itself, apart from the work
        // data.
        EXPECT_DOUBLE_EQ(s.lastFix.m_Lat, p.m_Geod.m_Lat);
        EXPECT_DOUBLE_EQ(s.lastFix.m_Height, 512.25);
    }
}

TEST(QbfBlocks, CorrectionStatusFollowsTheMessageCountPerGeneration)
{
    struct Row
    {
        bool second, linkUp, rover;
        int before, after;
        const char* first;  // after the first epoch
        const char* second_; // after the second, with no new message
    };
    const Row rows[] = {
        {false, true, true, 0, 3, "Receiving data", "Not receiving data"},
        {false, true, false, 0, 3, "", ""},   // the first generation writes it for a rover only
        {false, false, true, 0, 3, "", ""},
        {true, true, false, 0, 3, "Receiving data", "No data"},
    };
    for (const Row& r : rows) {
        FakeSink s;
        s.linkUp = r.linkUp;
        s.rover = r.rover;
        const qbf::Options o = r.second ? qbf::Options::Second() : qbf::Options::First();
        // Sets the message count directly, without an input block. The first decode finds it
        // changed and the second finds the same 3 again, which is what turns the status to the "no
        // data" text of the generation.
        s.work.m_Correction.m_Received = r.after;
        decode(pvt(4), s, o);
        EXPECT_EQ(s.work.m_Correction.m_Status, QLatin1String(r.first));
        decode(pvt(4), s, o);
        EXPECT_EQ(s.work.m_Correction.m_Status, QLatin1String(r.second_));
    }
}

TEST(QbfBlocks, SecondGenerationSkipsItsUnreadBlocksAndUsesItsOwnConstant)
{
    FakeSink s;
    const qbf::Options o = qbf::Options::Second();
    EXPECT_EQ(decode(Block(4008, 20).u1(14, 1).u1(15, 1).u1(16, 5), s, o), qbf::Result::Ignored);
    EXPECT_EQ(decode(asciiIn("+MIPSTAT: 1,1"), s, o), qbf::Result::Ignored);
    EXPECT_EQ(decode(Block(5919, 14), s, o), qbf::Result::Ignored);
    // With the first generation's options the 4008 block would fill the used list and 5919 would
    // raise m_Received by one. The zeros show that an ignored block leaves no trace.
    EXPECT_EQ(s.pvtSatelliteCount, 0);
    EXPECT_EQ(s.closed, 0);
    EXPECT_EQ(s.work.m_Correction.m_Received, 0);
    decode(pvt(4), s, o);
    // The factor differs from the first generation's in the 14th decimal. At 45.8 degrees that is
    // about 1e-13, some 14 units in the last place, so the comparison does tell the two apart.
    EXPECT_DOUBLE_EQ(s.work.m_Position.m_Geod.m_Lat, 0.8 * 57.295779513082320);
}

TEST(QbfBlocks, SatelliteNumberMapping)
{
    // The rows sit mostly at range edges. Each system takes off its own offset: 61 - 37 = 24 for
    // GLONASS, 102 - 70 = 32 for Galileo, 140 - 100 = 40 for SBAS and 172 - 140 = 32 for BeiDou.
    // Number 62 is GLONASS with no known satellite, hence prn 0 with a system set.
    const struct { int number, prn, system; } rows[] = {
        {1, 1, G2SysGps}, {37, 37, G2SysGps}, {38, 1, G2SysGlonass}, {61, 24, G2SysGlonass}, {62, 0, G2SysGlonass},
        {63, 0, G2SysNone}, {71, 1, G2SysGalileo}, {102, 32, G2SysGalileo}, {106, 0, G2SysNone}, {107, 107, 128},
        {119, 119, 128}, {120, 20, G2SysSbas}, {140, 40, G2SysSbas}, {141, 1, G2SysBeidou}, {172, 32, G2SysBeidou},
        {173, 0, G2SysNone}, {0, 0, G2SysNone}, {255, 0, G2SysNone},
    };
    for (const auto& r : rows) {
        // Starts from -1, which no row expects, so an output left unwritten fails the check.
        int prn = -1, system = -1;
        qbf::MapSatellite(r.number, &prn, &system);
        EXPECT_EQ(prn, r.prn) << r.number;
        EXPECT_EQ(system, r.system) << r.number;
    }
}

TEST(QbfBlocks, ChannelStatusAddsOnlyUsableChannelsToAnEmptiedList)
{
    FakeSink s;
    G2DataSatellite old;
    old.m_Prn = 30;
    old.m_System = G2SysGps;
    s.work.m_Satellites.AddOrUpdate(old, 0);
    // The old satellite and this count must both be gone after the decode; the count is checked
    // against 0 at the end.
    s.work.m_Satellites.m_SatsTracked = 9;
    // 0x0008 is the value 2 in the two bits from bit 2, while 0x4001 holds only ones in its
    // two-bit fields, so a nonzero status is not enough for "used". Elevation 0 and azimuth 359
    // are the last accepted values beside the refused -1 and 360.
    const QByteArray b = channelStatus({
        {5, 120, 1, 30, 0, 0x0008},     // used: field 1 of the status is 2
        {75, 359, 1, 0, 0, 0x4001},     // Galileo 5, status fields 1 and 3: not used
        {6, 100, 1, -1, 0, 0},          // below the horizon
        {7, 360, 1, 20, 0, 0},          // azimuth out of range
        {8, 100, 2, 20, 0, 0},          // unhealthy
        {9, 100, 1, 20, 1, 0},          // second antenna
        {40, 0x1E00 | 45, 1, 10, 0, 0}, // bits above 8 of the azimuth word are not the azimuth
    });
    ASSERT_EQ(decode(b, s), qbf::Result::Decoded);
    const G2DataSatelliteList& list = s.work.m_Satellites;
    // Numbers 5, 75 and 40 remain. 75 maps to Galileo 5, the same prn as the GPS satellite, and
    // must stay a separate entry; 40 maps to GLONASS 3.
    ASSERT_EQ(list.GetCount(G2SysAll), 3);
    EXPECT_EQ(list.GetAt(0)->m_Prn, 5);
    EXPECT_EQ(list.GetAt(0)->m_Used, 1);
    EXPECT_EQ(list.GetAt(0)->m_Azimuth, 120);
    EXPECT_EQ(list.GetAt(0)->m_Elevation, 30);
    EXPECT_EQ(list.GetAt(1)->m_Prn, 5);
    EXPECT_EQ(list.GetAt(1)->m_System, G2SysGalileo);
    EXPECT_EQ(list.GetAt(1)->m_Used, 0);
    EXPECT_EQ(list.GetAt(2)->m_Prn, 3);
    EXPECT_EQ(list.GetAt(2)->m_System, G2SysGlonass);
    EXPECT_EQ(list.GetAt(2)->m_Azimuth, 45);
    EXPECT_EQ(list.m_SatsTracked, 0);

    // Channels that are all unusable still empty the list.
    ASSERT_EQ(decode(channelStatus({{6, 100, 1, -1, 0, 0}, {7, 360, 1, 20, 0, 0}}), s), qbf::Result::Decoded);
    EXPECT_EQ(s.work.m_Satellites.GetCount(G2SysAll), 0);
}

TEST(QbfBlocks, SatVisibilityAndUsedList)
{
    FakeSink s;
    const QList<QByteArray> f = fixtures();
    ASSERT_EQ(decode(f[2], s), qbf::Result::Decoded);
    const G2DataSatelliteList& list = s.work.m_Satellites;
    ASSERT_EQ(list.GetCount(G2SysAll), 2);
    EXPECT_EQ(list.GetAt(0)->m_Prn, 5);
    // Angles come in hundredths of a degree and are cut toward zero: 12345 gives 123 and -550
    // gives -5, not -6. Unlike the channel status block, this one keeps satellites below the
    // horizon.
    EXPECT_EQ(list.GetAt(0)->m_Azimuth, 123);
    EXPECT_EQ(list.GetAt(0)->m_Elevation, 30);
    // The number is stored as it came: 40 stays 40 here, where the channel status block turns it
    // into GLONASS 3.
    EXPECT_EQ(list.GetAt(1)->m_Prn, 40);
    EXPECT_EQ(list.GetAt(1)->m_Elevation, -5);

    // Planted in the slot that number 62 will meet, so that a skipped entry can be told from one
    // overwritten with 0. The count still includes the skipped slot.
    s.pvtSatelliteIds[1] = 17;
    ASSERT_EQ(decode(f[1], s), qbf::Result::Decoded);
    EXPECT_EQ(s.pvtSatelliteCount, 3);
    EXPECT_EQ(s.pvtSatelliteIds[0], 5);
    EXPECT_EQ(s.pvtSatelliteIds[1], 17); // number 62 keeps the old entry
    EXPECT_EQ(s.pvtSatelliteIds[2], 40);

    // 255 satellites of one byte each: the table's capacity is the limit.
    Block many(4008, 16 + 255);
    many.u1(14, 255).u1(15, 1);
    // The numbers cycle through 1 to 37, none of which is skipped. The block is well formed, so
    // the surplus is cut off at the table's size and the result is still Decoded, not Dropped.
    for (int i = 0; i < 255; ++i)
        many.u1(16 + i, unsigned(i % 37 + 1));
    ASSERT_EQ(decode(many, s), qbf::Result::Decoded);
    EXPECT_EQ(s.pvtSatelliteCount, qbf::kMaxPvtSatellites);
}

TEST(QbfBlocks, PosCartBaselineAndDilution)
{
    FakeSink s;
    ASSERT_EQ(decode(posCart(3.0), s), qbf::Result::Decoded);
    const G2DataPosition& p = s.work.m_Position;
    EXPECT_DOUBLE_EQ(p.m_Baseline[0], 3.0);
    EXPECT_DOUBLE_EQ(p.m_Baseline[2], 12.0);
    // The matrix is 3 x 3 by rows, so xy is at 1, yy at 4 and zz at 8, while the block stores the
    // diagonal first.
    EXPECT_FLOAT_EQ(float(p.m_BaselineMatrix[0]), 0.01f); // xx
    EXPECT_FLOAT_EQ(float(p.m_BaselineMatrix[1]), 0.004f); // xy
    EXPECT_FLOAT_EQ(float(p.m_BaselineMatrix[2]), 0.005f); // xz
    EXPECT_FLOAT_EQ(float(p.m_BaselineMatrix[4]), 0.02f); // yy
    EXPECT_FLOAT_EQ(float(p.m_BaselineMatrix[5]), 0.006f); // yz
    EXPECT_FLOAT_EQ(float(p.m_BaselineMatrix[8]), 0.03f); // zz
    EXPECT_DOUBLE_EQ(s.work.m_Correction.m_BaselineLength, 13.0);
    EXPECT_EQ(s.work.m_Correction.m_BaselineLengthValid, 1);
    EXPECT_DOUBLE_EQ(s.work.m_Satellites.m_Pdop, 1.5);
    EXPECT_DOUBLE_EQ(s.work.m_Satellites.m_Hdop, 0.9);
    EXPECT_DOUBLE_EQ(s.work.m_Satellites.m_Vdop, 1.2);
    EXPECT_EQ(s.work.m_Satellites.m_SatsUsed, 14);

    // No baseline: cleared even though Y and Z hold values.
    QByteArray none = posCart(-2.0e10);
    // 255 is the do-not-use value of the satellite count and must read as 0. The sink still holds
    // the earlier baseline, so the zeros below prove that the decoder clears old values and does
    // not merely skip the new ones.
    G2BaseHelpers::WriteUInt8(none, 98, 255);
    ASSERT_EQ(decode(none, s), qbf::Result::Decoded);
    for (double v : p.m_Baseline)
        EXPECT_EQ(v, 0.0);
    for (double v : p.m_BaselineMatrix)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(s.work.m_Correction.m_BaselineLengthValid, 0);
    EXPECT_EQ(s.work.m_Satellites.m_SatsUsed, 0);
}

TEST(QbfBlocks, AsciiInTextsOfTheModem)
{
    // The third text holds both keywords, but its +MIPSTAT ends before the state digit, so it must
    // not count as a closed link. Other texts, like RING, are decoded without touching the status.
    const struct { QByteArray text; const char* status; int closed; } rows[] = {
        {"+MIPOPEN: 1,1,\r\n", "Connection established", 0},
        {"+MIPSTAT: 1,0\r\n", "Connection terminated", 1},
        {"+MIPOPEN: 1,1,+MIPSTAT: 1,", "Connection established", 0},
        {"RING", "before", 0},
    };
    for (const auto& r : rows) {
        FakeSink s;
        s.work.m_Correction.m_Status = QStringLiteral("before");
        ASSERT_EQ(decode(asciiIn(r.text), s), qbf::Result::Decoded);
        EXPECT_EQ(s.work.m_Correction.m_Status, QLatin1String(r.status)) << r.text.constData();
        EXPECT_EQ(s.closed, r.closed);
    }
    // A declared length past the block drops it.
    FakeSink s;
    // The text is a full "link closed" message of 13 characters, so only the length check keeps
    // the closed counter at 0.
    EXPECT_EQ(decode(asciiIn("+MIPSTAT: 1,0", 200), s), qbf::Result::Dropped);
    EXPECT_EQ(s.closed, 0);
}

TEST(QbfBlocks, InputLinkCountAndReceivedMessages)
{
    FakeSink s;
    const QList<QByteArray> f = fixtures();
    ASSERT_EQ(decode(f[7], s), qbf::Result::Decoded);
    // The two inputs are 20 bytes apart, with counts 321 and 654. The later one replaces the
    // earlier; they are not added up to 975.
    EXPECT_EQ(s.work.m_Correction.m_Received, 654); // the last correction input wins
    decode(Block(5919, 14), s);
    // Block 5919 carries no count of its own: each one adds 1 to the stored value.
    EXPECT_EQ(s.work.m_Correction.m_Received, 655);
    // Inputs that are not correction formats change nothing.
    decode(Block(4090, 36).u1(14, 1).u1(15, 20).u1(17, 5).u4(32, 1), s);
    EXPECT_EQ(s.work.m_Correction.m_Received, 655);
}

TEST(QbfBlocks, LBandTrackerAndDecoder)
{
    FakeSink s;
    const QList<QByteArray> f = fixtures();
    ASSERT_EQ(decode(f[8], s), qbf::Result::Decoded);
    const G2DataLBandInfo& l = s.work.m_LBand;
    EXPECT_DOUBLE_EQ(l.m_Frequency, 1545500000.0);
    // The second frequency is the first plus the offset from the block, here -120.5. When the
    // offset is the do-not-use value, as in the next block, it equals the first.
    EXPECT_DOUBLE_EQ(l.m_Frequency2, 1545500000.0 - 120.5);
    EXPECT_EQ(l.m_BaudRate, 2400);
    EXPECT_DOUBLE_EQ(l.m_CN0, 45.5);
    EXPECT_DOUBLE_EQ(l.m_LockTime, 600);
    EXPECT_EQ(l.m_TrackingState, QLatin1String("Locked"));
    EXPECT_EQ(l.m_ServiceStatus1, G2Text(26745));

    // State 9 is outside the known ones and reads as "Error".
    decode(Block(4201, 40).u1(14, 1).u4(16, 1000).f4(24, -2.0e10f).u1(34, 9), s);
    EXPECT_DOUBLE_EQ(l.m_Frequency2, 1000.0);
    EXPECT_EQ(l.m_TrackingState, QLatin1String("Error"));
    decode(Block(4201, 40).u1(14, 0).u4(16, 77), s); // count 0: nothing read
    EXPECT_DOUBLE_EQ(l.m_Frequency, 1000.0);

    ASSERT_EQ(decode(f[9], s), qbf::Result::Decoded);
    // The decoder block writes the same field the tracker block filled before, so the later block
    // of the two decides the text.
    EXPECT_EQ(l.m_ServiceStatus1, QLatin1String("Locked - Access enabled"));
    EXPECT_EQ(l.m_ServiceName, QLatin1String("LBAS1-APEX-SERVICE01")); // 20 characters, no zero
    // The year byte counts from 2000: 27, 6, 30 is 30 June 2027.
    EXPECT_NEAR(l.m_Expiry1.m_dt, G2DateTime(2027, 6, 30, 0, 0, 0).m_dt, 1e-9);
    // A month of -128 marks the whole date as unset. The valid year and day beside it are dropped
    // too, and the date falls back to 1 January 2000.
    decode(Block(4202, 68).u1(16, 0).u1(17, 0).i1(44, 27).i1(45, -128).i1(46, 1), s);
    EXPECT_EQ(l.m_ServiceStatus1, QLatin1String("No signal - Access disabled"));
    EXPECT_NEAR(l.m_Expiry1.m_dt, G2DateTime(2000, 1, 1, 0, 0, 0).m_dt, 1e-9);
}

TEST(QbfBlocks, ReceiverSetupCovarianceAndEpochEnd)
{
    FakeSink s;
    const QList<QByteArray> f = fixtures();
    ASSERT_EQ(decode(f[10], s), qbf::Result::Decoded);
    // The block stores the serial number first, but m_Info takes product, version, serial.
    EXPECT_EQ(s.hardware.m_Info[0], QLatin1String("PIRELLA-R10"));
    EXPECT_EQ(s.hardware.m_Info[1], QLatin1String("4.14.10.1"));
    EXPECT_EQ(s.hardware.m_Info[2], QLatin1String("SN-00012345678901234"));
    ASSERT_EQ(decode(f[11], s), qbf::Result::Decoded);
    // The block holds variances, so 4 and 9 become deviations 2 and 3. The do-not-use value
    // becomes 0 and never reaches the square root as a negative number.
    EXPECT_DOUBLE_EQ(s.work.m_Position.m_Geod.m_SdLat, 2.0);
    EXPECT_DOUBLE_EQ(s.work.m_Position.m_Geod.m_SdLon, 3.0);
    EXPECT_DOUBLE_EQ(s.work.m_Position.m_Geod.m_SdHeight, 0.0);
    // This block has a result of its own, so a caller can tell it from ordinary data; the up time
    // is left in the sink.
    EXPECT_EQ(decode(f[4], s), qbf::Result::ReceiverStatus);
    EXPECT_EQ(s.receiverUpTime, 42u);
    EXPECT_EQ(decode(Block(5921, 14), s), qbf::Result::Decoded);
    EXPECT_EQ(s.epochs, 1);
}

TEST(QbfBlocks, RevisionIsIgnoredAndUnknownNumbersAreNot)
{
    FakeSink s;
    EXPECT_EQ(decode(Block(5921, 14, 3), s), qbf::Result::Decoded);
    EXPECT_EQ(s.epochs, 1);
    // Ignored means a sound block that nobody reads, as against Dropped for one whose lengths do
    // not hold.
    EXPECT_EQ(decode(Block(4999, 40), s), qbf::Result::Ignored);
    EXPECT_EQ(decode(Block(4055, 40), s), qbf::Result::Ignored);
}

TEST(QbfBlocks, BaseStationFormatsAndPosition)
{
    const struct { unsigned source; const char* format; } rows[] = {
        {0, "RTCM2"}, {2, "RTCM2"}, {4, "CMR"}, {8, "RTCM3"}, {9, "RTCMV"}, {10, "CMR+"}, {1, "Unknown"}, {255, "Unknown"},
    };
    for (const auto& r : rows) {
        FakeSink s;
        ASSERT_EQ(decode(baseStation(r.source, 0, 0, 0), s), qbf::Result::Decoded);
        EXPECT_EQ(s.work.m_Correction.m_Format, QLatin1String(r.format));
        EXPECT_EQ(s.work.m_Correction.m_StationId, QLatin1String("1234"));
        // An all-zero vector stands for "no position", while format and station number are still
        // taken from the block.
        EXPECT_EQ(s.work.m_Correction.HasBasePosition(), 0);
    }
    FakeSink s;
    ASSERT_EQ(decode(baseStation(8, 0, 0, 6356752.314), s), qbf::Result::Decoded); // the pole: only all-zero clears
    EXPECT_NEAR(s.work.m_Correction.m_RefPos.m_Lat, 90.0, 1e-9);
    // Z is the ellipsoid's polar radius rounded to the millimetre, hence a height of 0 only within
    // 1e-3.
    EXPECT_NEAR(s.work.m_Correction.m_RefPos.m_Height, 0.0, 1e-3);
}

TEST(QbfBlocks, BaseStationPositionAgreesWithCartConvert)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("CartConvert"));
    if (tool.isEmpty())
        GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
    // The points differ in the signs of X, Y and Z, so eastern and western longitudes and both
    // hemispheres are covered.
    const double xyz[][3] = {{4027893.924, 307041.993, 4919474.975}, {-2694892.460, -4297418.476, 3854579.793},
                             {1116841.238, 6275618.012, -1187418.334}};
    for (const auto& p : xyz) {
        FakeSink s;
        ASSERT_EQ(decode(baseStation(8, p[0], p[1], p[2]), s), qbf::Result::Decoded);
        QProcess cc;
        // -r asks for geocentric to geodetic, and -p 9 prints enough digits for the 1e-9 degree
        // comparison below.
        cc.start(tool, {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("9")});
        ASSERT_TRUE(cc.waitForStarted());
        cc.write(QString::asprintf("%.3f %.3f %.3f\n", p[0], p[1], p[2]).toLatin1());
        // The tool reads points until its input ends; without this it would keep waiting and
        // waitForFinished would time out.
        cc.closeWriteChannel();
        ASSERT_TRUE(cc.waitForFinished(30000));
        // Removes the line end and folds runs of spaces, so that the split gives exactly latitude,
        // longitude and height.
        const QList<QByteArray> v = cc.readAllStandardOutput().simplified().split(' ');
        ASSERT_EQ(v.size(), 3);
        const G2DataPosGeod& b = s.work.m_Correction.m_RefPos;
        EXPECT_NEAR(b.m_Lat, v[0].toDouble(), 1e-9);
        EXPECT_NEAR(b.m_Lon, v[1].toDouble(), 1e-9);
        EXPECT_NEAR(b.m_Height, v[2].toDouble(), 1e-4);
    }
}

TEST(QbfBlocks, BadCountsAndLengthsDropTheBlockUntouched)
{
    struct Row
    {
        const char* what;
        QByteArray block;
    };
    Block shortLen = Block(5921, 14);
    shortLen.u2(6, 7);
    // Each row breaks one length rule. For example, ten used satellites of 1 byte from offset 16
    // need 26 bytes in a block of 20, and 255 state sub-blocks of 8 bytes need 2040 in a block of
    // 40.
    const Row rows[] = {
        {"length below the header", Block(5921, 20).u2(6, 10)},
        {"length beyond the frame", Block(5921, 20).u2(6, 400)},
        {"used list count x length past the block", Block(4008, 20).u1(14, 10).u1(15, 1)},
        {"visibility sub-block too short", Block(4012, 28).u1(14, 2).u1(15, 4)},
        {"channel count past the block", Block(4013, 40).u1(14, 255).u1(15, 12).u1(16, 8)},
        {"state sub-blocks past the block", Block(4013, 40).u1(14, 1).u1(15, 12).u1(16, 8).u1(29, 255)},
        {"channel sub-block too short", Block(4013, 40).u1(14, 1).u1(15, 4).u1(16, 8)},
        {"input link count", Block(4090, 56).u1(14, 255).u1(15, 20)},
        {"text past the block", asciiIn("abc", 65535)},
        {"setup block cut", Block(5902, 200)},
        {"PVT block cut", Block(4007, 60)},
    };
    for (const Row& r : rows) {
        FakeSink s;
        G2DataSatellite keep;
        keep.m_Prn = 12;
        // A valid channel block empties this list, so the satellite survives only if the decoder
        // checks counts and lengths before it clears anything. Keep that order when changing a
        // decoder.
        s.work.m_Satellites.AddOrUpdate(keep, 0);
        EXPECT_EQ(decode(r.block, s), qbf::Result::Dropped) << r.what;
        EXPECT_EQ(s.work.m_Satellites.GetCount(G2SysAll), 1) << r.what;
        // The first two rows are end-of-epoch blocks, which would count an epoch if the length
        // field were not checked first.
        EXPECT_EQ(s.epochs, 0) << r.what;
    }
}

// Every fixture cut at each byte, with its length field kept and with it
// set to the cut, and with every count byte inflated to 255: the decoder
// reads inside the bytes it is given (the fuzz harness runs the same under
// AddressSanitizer) and never reports an epoch from a broken block.
TEST(QbfBlocks, EveryBlockCutAndInflated)
{
    for (const QByteArray& whole : fixtures()) {
        const int number = qbf::BlockNumber(whole);
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            // Exact-size copies so that a read past the end leaves the buffer.
            for (int relabel = 0; relabel < 2; ++relabel) {
                QByteArray part(whole.constData(), cut);
                // The length field takes bytes 6 and 7, so a shorter piece has no room for it.
                if (relabel && cut >= 8)
                    G2BaseHelpers::WriteUInt16(part, 6, unsigned(cut), ByteOrder::Little);
                FakeSink s;
                const qbf::Result r = decode(part, s);
                // With the old length kept, the block claims more bytes than it has and must be
                // dropped. Once relabelled, a piece with a full header agrees with its own length
                // and may decode, so its result is left open.
                if (!relabel || cut < qbf::kHeaderSize) {
                    EXPECT_EQ(r, qbf::Result::Dropped) << number << " cut " << cut;
                }
                // Holds for relabelled pieces too: the end-of-epoch block has 14 bytes, so its
                // longest cut has 13 and must not count.
                EXPECT_EQ(s.epochs, 0);
            }
        }
        // These offsets hold counts, sub-block sizes or the low byte of the text length in one
        // block or another; in the rest they are plain data. That is why only the bound on the
        // table is checked and not the result.
        for (int at : {14, 15, 16, 18, 29}) {
            if (at >= whole.size())
                continue;
            QByteArray inflated = whole;
            G2BaseHelpers::WriteUInt8(inflated, at, 255);
            FakeSink s;
            decode(inflated, s);
            EXPECT_LE(s.pvtSatelliteCount, qbf::kMaxPvtSatellites);
        }
    }
}

} // namespace
