// The GSOF-board driver's parse slot: acknowledgements, refusals, the
// identification and option packets, and GSOF reports assembled from pages
// and read back by an independent reader of the published layouts.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>

#include "TBD900TestSupport.h"

using namespace gsoft;
using tbdtest::Driver;

namespace {

// Degrees in one radian. The independent reader gives latitude, longitude and heading in radians
// and the driver publishes degrees, so 0.5 is expected as about 28.6479.
constexpr double kDeg = 57.29577951308232;

// Declaration order matters: config is built before the driver that takes its address and
// destroyed after it, so the driver's shutdown still finds it alive.
struct Parse
{
    CGPSConfig config;
    Driver d{&config};
    explicit Parse(std::uint32_t model = tbdtest::kDollarModel)
    {
        // Runs after the driver is built, so the model reaches it only through the config pointer.
        config.WorkingProfile.Model = model;
        config.WorkingProfile.Antenna.Model = 100;
    }
};

// Long enough to need two pages of 200 bytes: the data of records 6, 8, 9, 11, 12 and 35 alone
// take 24 + 13 + 16 + 34 + 38 + 35 = 160 bytes, before the headers and the other records.
QByteArray report()
{
    QByteArray r = positionTime(302400500, 2290, 14, 0x01, 0x07);
    r += record(6, f64(120.5) + f64(-33.25) + f64(4.75));
    r += record(8, be({3}) + f32(1.25f) + f32(0.5f) + f32(0.0f));
    r += record(9, f32(1.7f) + f32(0.8f) + f32(1.4f) + f32(1.0f));
    // Six different values, 1 to 6, so that two swapped elements of the matrix would show.
    r += record(11, f32(0.1f) + f32(1.0f) + f32(2.0f) + f32(3.0f) + f32(4.0f) + f32(5.0f) + f32(6.0f) + f32(1.0f) +
                        u16(10));
    // rms, sigma east, sigma north, covariance, sigma up, ...
    r += record(12, f32(0.1f) + f32(0.011f) + f32(0.022f) + f32(0.0f) + f32(0.033f) + f32(0) + f32(0) + f32(0) +
                        f32(1) + u16(10));
    r += record(34, be({2}) + svEntry({5, 0, 0x40, 45, 270, 180}) + svEntry({7, 2, 0x00, 12, 30, 160}));
    // The base lies close to the rover but not on it (0.8920 against 0.8921), so mixing up the two
    // positions fails the comparison.
    r += record(35, be({0x08}) + QByteArray("BASE0001", 8) + u16(815) + f64(0.8920) + f64(-0.0211) + f64(348.5));
    r += position(0.8921, -0.0212, 352.25);
    return r;
}

// The first record of that type wins. A missing one gives an empty object, whose fields read as 0,
// so the comparison fails instead of the test crashing.
QJsonObject recordOf(const QJsonObject& report, int type)
{
    for (const QJsonValue& v : report.value(QLatin1String("report")).toArray())
        if (v.toObject().value(QLatin1String("type")).toInt() == type)
            return v.toObject();
    return {};
}

double jd(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toDouble();
}

} // namespace

TEST(TBD900Parse, SingleBytesAndPacketsGiveTheirVerdicts)
{
    // One driver takes all the cases in turn, so a broken frame must also leave nothing behind
    // that changes the verdict on the next.
    Parse t;
    QByteArray badSum = tbdtest::packet(75, QByteArray(8, '\1'));
    // The sum is the last byte but one, before the closing 0x03. Flipping one bit of it is enough
    // to make it wrong.
    badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] ^ 0x40);
    QByteArray badLength = tbdtest::packet(75, QByteArray(8, '\1'));
    // Byte 3 holds the data length; it now says 9 for 8 data bytes.
    badLength[3] = char(9);
    // The result is what feed returns. The verdict stays at feed's starting value of 2 when the
    // driver writes none, which is how "no verdict" is told from a refusal.
    struct Case { const char* name; QByteArray frame; int result; int verdict; };
    const Case cases[] = {
        {"acknowledge", "\x06", 1, kAccepted},
        {"negative acknowledge", "\x15", 1, kRefused},
        {"any other first byte", "X123", 1, kRefused},
        {"bad sum: no verdict", badSum, 0, 2},
        {"length byte that does not match", badLength, 0, 2},
        {"too short for a packet", QByteArray("\x02\x00\x07", 3), 0, 2},
        {"unknown packet type", tbdtest::packet(99, "abc"), 0, kRefused},
        {"GSOF page settles nothing", page(1, 0, 0, QByteArray()), 0, kAccepted},
    };
    for (const Case& c : cases) {
        int v = 2;
        EXPECT_EQ(t.d.feed(c.frame, &v), c.result) << c.name;
        EXPECT_EQ(v, c.verdict) << c.name;
    }
}

// The reply carries the serial before the type, but the information list holds the type at 0 and
// the serial at 1; the other three keep their order. Both models answer 1, so the result alone
// does not tell whether the list was filled.
TEST(TBD900Parse, IdentificationFillsTheInformationOnlyOnBoardOnlyModels)
{
    const QByteArray reply = tbdtest::identity("5021K400", "BD990", "5.45", "1.10", "2.01");
    Parse board(tbdtest::kBoardModel);
    int v = 2;
    EXPECT_EQ(board.d.feed(reply, &v), 1);
    EXPECT_EQ(v, kAccepted);
    const QString* info = board.d.m_Hardware.m_Info;
    EXPECT_EQ((QStringList{info[0], info[1], info[2], info[3], info[4]}),
              (QStringList{"BD990", "5021K400", "5.45", "1.10", "2.01"}));

    Parse dollar(tbdtest::kDollarModel);
    EXPECT_EQ(dollar.d.feed(reply, &v), 1);
    EXPECT_TRUE(dollar.d.m_Hardware.m_Info[0].isEmpty());

    // A short reply gives what it holds, never bytes beyond it.
    Parse shortReply(tbdtest::kBoardModel);
    // Eleven bytes: the serial takes its 8, the type gets the 3 that remain, and the later fields
    // stay empty.
    EXPECT_EQ(shortReply.d.feed(tbdtest::packet(7, QByteArray("SER12345BD9", 11)), &v), 1);
    EXPECT_EQ(shortReply.d.m_Hardware.m_Info[1], QStringLiteral("SER12345"));
    EXPECT_EQ(shortReply.d.m_Hardware.m_Info[0], QStringLiteral("BD9"));
    EXPECT_TRUE(shortReply.d.m_Hardware.m_Info[4].isEmpty());
}

TEST(TBD900Parse, OptionReplySetsThePortIndexUnlessTooShort)
{
    Parse t;
    int v = 2;
    // The seventh data byte is the port counted from 1, so 4 becomes index 3.
    EXPECT_EQ(t.d.feed(tbdtest::packet(75, tbdtest::bytes({1, 2, 3, 4, 5, 6, 4, 8})), &v), 1);
    EXPECT_EQ(v, kAccepted);
    EXPECT_EQ(t.d.m_PortIndex.load(), 3);
    // Six data bytes end before the port byte. The reply still counts as an answer, and the index
    // keeps its earlier 3.
    EXPECT_EQ(t.d.feed(tbdtest::packet(75, tbdtest::bytes({1, 2, 3, 4, 5, 6})), &v), 1);
    EXPECT_EQ(t.d.m_PortIndex.load(), 3);
}

TEST(TBD900Gsof, AWholeReportReadsAsTheIndependentReaderReadsIt)
{
    // At least two pages are required below, or the joining of pages would go untested.
    const QList<QByteArray> packets = pages(9, report(), 200);
    ASSERT_GE(packets.size(), 2);
    const QList<QJsonObject> read = readBack(packets);
    if (read.isEmpty())
        GTEST_SKIP() << "python3 did not run";
    ASSERT_EQ(read.size(), 1);
    const QJsonObject& r = read[0];

    Parse t;
    // A height other than zero, so that leaving out the antenna reduction would show in the
    // published height.
    t.config.WorkingProfile.Antenna.Height = 2.0;
    const double antenna = t.config.GetAntennaHeight(1);
    for (const QByteArray& p : packets)
        t.d.feed(p);
    const G2Data got = t.d.published();
    const G2DataPosition& pos = got.m_Position;
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_Lat, jd(recordOf(r, 2), "lat") * kDeg);
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_Lon, jd(recordOf(r, 2), "lon") * kDeg);
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_Height, jd(recordOf(r, 2), "height") - antenna);
    EXPECT_DOUBLE_EQ(pos.m_AntennaHeight, antenna);
    EXPECT_EQ(pos.m_SolutionType, G2SolRtkFixed);
    EXPECT_DOUBLE_EQ(got.m_Correction.m_Age, 1.0);
    // The count of used satellites comes from the time record (14), not from the length of the
    // satellite list, which is 2 here.
    EXPECT_EQ(got.m_Satellites.m_SatsUsed, recordOf(r, 1).value(QLatin1String("svs")).toInt());
    const QJsonObject delta = recordOf(r, 6);
    EXPECT_DOUBLE_EQ(pos.m_Baseline[0], jd(delta, "dx"));
    EXPECT_DOUBLE_EQ(pos.m_Baseline[2], jd(delta, "dz"));
    // With 120.5, -33.25 and 4.75 the length is the root of 15648.375, about 125.0935.
    EXPECT_NEAR(got.m_Correction.m_BaselineLength,
                std::sqrt(jd(delta, "dx") * jd(delta, "dx") + jd(delta, "dy") * jd(delta, "dy") +
                          jd(delta, "dz") * jd(delta, "dz")),
                1e-9);
    EXPECT_NEAR(pos.m_Speed, jd(recordOf(r, 8), "speed"), 1e-6);
    EXPECT_NEAR(pos.m_Course, jd(recordOf(r, 8), "heading") * kDeg, 1e-4);
    EXPECT_NEAR(got.m_Satellites.m_Hdop, jd(recordOf(r, 9), "hdop"), 1e-6);
    // Sigma north belongs to latitude, sigma east to longitude.
    EXPECT_NEAR(pos.m_Geod.m_SdLat, jd(recordOf(r, 12), "north"), 1e-7);
    EXPECT_NEAR(pos.m_Geod.m_SdLon, jd(recordOf(r, 12), "east"), 1e-7);
    EXPECT_NEAR(pos.m_Geod.m_SdHeight, jd(recordOf(r, 12), "up"), 1e-7);
    const QJsonObject cov = recordOf(r, 11);
    // The report holds six covariances; the driver publishes the full symmetric 3 by 3 matrix by
    // rows, so xy is expected at both 1 and 3.
    const double expected[9] = {jd(cov, "xx"), jd(cov, "xy"), jd(cov, "xz"), jd(cov, "xy"), jd(cov, "yy"),
                                jd(cov, "yz"), jd(cov, "xz"), jd(cov, "yz"), jd(cov, "zz")};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(pos.m_BaselineMatrix[i], expected[i], 1e-6) << i;
    const QJsonObject base = recordOf(r, 35);
    EXPECT_EQ(got.m_Correction.m_StationId, QString::number(base.value(QLatin1String("id")).toInt()));
    EXPECT_DOUBLE_EQ(got.m_Correction.m_RefPos.m_Lat, jd(base, "lat") * kDeg);
    EXPECT_DOUBLE_EQ(got.m_Correction.m_RefPos.m_Height, jd(base, "height"));
    ASSERT_EQ(got.m_Satellites.GetCount(G2SysAll), 2);
}

TEST(TBD900Gsof, PositionFlagsGiveTheSolutionTypeAndTheCorrectionAge)
{
    // The second flags count only when the first say there is a position: 0x07 gives a fixed
    // solution with 0x01, but none, and an age of -1, with 0x00.
    struct Case { int flags1, flags2, type; double age; };
    const Case cases[] = {
        {0x01, 0x05, G2SolAutonomous, -1.0}, {0x01, 0x07, G2SolRtkFixed, 1.0}, {0x01, 0x03, G2SolRtkFloat, 1.0},
        {0x01, 0x01, G2SolDifferential, 1.0}, {0x01, 0x04, G2SolType64, -1.0}, {0x00, 0x07, G2SolNone, -1.0},
    };
    for (const Case& c : cases) {
        // A new driver for each case, so a type or age left from the case before cannot pass for a
        // result.
        Parse t;
        t.d.feed(page(1, 0, 0, positionTime(1000, 2290, 9, c.flags1, c.flags2) + position(0.5, 0.1, 10)));
        const G2Data got = t.d.published();
        EXPECT_EQ(got.m_Position.m_SolutionType, c.type) << c.flags1 << "/" << c.flags2;
        EXPECT_DOUBLE_EQ(got.m_Correction.m_Age, c.age) << c.flags1 << "/" << c.flags2;
    }
}

TEST(TBD900Gsof, DopWithoutASolutionLeavesTheOldValues)
{
    Parse t;
    t.d.feed(page(1, 0, 0, positionTime(1000, 2290, 9, 1, 7) + record(9, f32(1.5f) + f32(0.7f) + f32(1.2f) +
                                                                          f32(1.0f)) + position(0.5, 0.1, 10)));
    EXPECT_NEAR(t.d.published().m_Satellites.m_Hdop, 0.7, 1e-6);
    // The flags now say no solution, while the DOP record holds 9 in every field, a value that
    // would be noticed if it were taken over.
    t.d.feed(page(2, 0, 0, positionTime(2000, 2290, 0, 0, 0) + record(9, f32(9.f) + f32(9.f) + f32(9.f) + f32(9.f)) +
                               position(0.5, 0.1, 10)));
    EXPECT_EQ(t.d.published().m_Position.m_SolutionType, G2SolNone);
    EXPECT_NE(t.d.published().m_Satellites.m_Hdop, 9.0);
}

// Only a report whose pages all came, in order, from one transmission and
// within the buffer is read; anything else is dropped whole.
TEST(TBD900Gsof, BrokenTransmissionsAreDroppedWhole)
{
    const QByteArray fix = positionTime(1000, 2290, 9, 1, 7);
    const QByteArray pos = position(0.7, 0.2, 50);
    // A record of 240 equal bytes that fills a page and gives the driver no position.
    const QByteArray filler = record(200, QByteArray(240, '\x11'));
    struct Case { const char* name; QList<QByteArray> packets; bool published; };
    QList<QByteArray> overflow;
    // The position comes first: a buffer that kept what fits would read it.
    overflow.append(page(4, 0, 9, fix + pos));
    // Nine fillers of 240 data bytes make 2160, past the 2000 limit whatever the headers add.
    for (int i = 1; i <= 9; ++i)
        overflow.append(page(4, i, 9, filler));
    const Case cases[] = {
        {"three pages in order", {page(3, 0, 2, fix), page(3, 1, 2, filler), page(3, 2, 2, pos)}, true},
        {"a missing page", {page(3, 0, 2, fix), page(3, 2, 2, pos)}, false},
        {"a repeated page", {page(3, 0, 2, fix), page(3, 1, 2, filler), page(3, 1, 2, filler), page(3, 2, 2, pos)},
         false},
        {"last page of another transmission", {page(3, 0, 2, fix), page(3, 1, 2, filler), page(5, 2, 2, pos)},
         false},
        {"over 2000 bytes", overflow, false},
    };
    for (const Case& c : cases) {
        Parse t;
        for (const QByteArray& p : c.packets)
            t.d.feed(p);
        // A fresh driver is taken to have latitude 0 and the report holds 0.7 radians, so any
        // other value than 0 means it was read.
        const bool published = t.d.published().m_Position.m_Geod.m_Lat != 0.0;
        EXPECT_EQ(published, c.published) << c.name;
    }
    // The next whole report after a broken one is read again.
    Parse t;
    t.d.feed(page(3, 0, 2, fix));
    t.d.feed(page(3, 2, 2, pos));
    t.d.feed(page(6, 0, 0, fix + pos));
    EXPECT_NEAR(t.d.published().m_Position.m_Geod.m_Lat, 0.7 * kDeg, 1e-9);
}

TEST(TBD900Gsof, PagedSatelliteRecordEmptiesTheListOnItsFirstPageOnly)
{
    Parse t;
    // The first hex digit of the page byte is the page and the second the number of pages: 0x12
    // starts a list and 0x22 continues it, even from a later transmission. Hence 3 and 9 add up to
    // two satellites, and 11 then stands alone.
    const auto sats = [](int pageByte, int prn) {
        return record(48, be({1, pageByte, 1}) + svEntry({prn, 0, 0x40, 30, 100, 160}));
    };
    t.d.feed(page(1, 0, 0, sats(0x12, 3) + position(0.5, 0.1, 1)));
    t.d.feed(page(2, 0, 0, sats(0x22, 9) + position(0.5, 0.1, 1)));
    EXPECT_EQ(t.d.published().m_Satellites.GetCount(G2SysAll), 2);
    t.d.feed(page(3, 0, 0, sats(0x12, 11) + position(0.5, 0.1, 1)));
    EXPECT_EQ(t.d.published().m_Satellites.GetCount(G2SysAll), 1);
}

TEST(TBD900Gsof, BaseRecordWithoutItsValidFlagResetsTheCorrection)
{
    Parse t;
    const QByteArray base = record(35, be({0x08}) + QByteArray("B", 8) + u16(12) + f64(0.1) + f64(0.2) + f64(3));
    t.d.feed(page(1, 0, 0, positionTime(1000, 2290, 9, 1, 7) + base + position(0.5, 0.1, 1)));
    EXPECT_EQ(t.d.published().m_Correction.m_StationId, QStringLiteral("12"));
    QByteArray invalid = base;
    // A record opens with its type and length, so byte 2 is the first data byte, the one with the
    // valid flag.
    invalid[2] = 0;
    // No time record this time, so the age of -1 must come from the base record itself and not
    // from new position flags.
    t.d.feed(page(2, 0, 0, invalid + position(0.5, 0.1, 1)));
    EXPECT_TRUE(t.d.published().m_Correction.m_StationId.isEmpty());
    EXPECT_DOUBLE_EQ(t.d.published().m_Correction.m_Age, -1.0);
}

TEST(TBD900Packet, BuilderFramesSumsAndRefusesWhatDoesNotFit)
{
    Parse t;
    // This index is expected back as the fourth byte of the output record below.
    t.d.m_PortIndex = 2;
    char out[300];
    // No data and a sub-type: the output record of that GSOF type at 1 Hz.
    int n = t.d.BuildPacket(out, 100, nullptr, 0, 1, 12);
    EXPECT_EQ(QByteArray(out, n), tbdtest::appFile(tbdtest::bytes({7, 6, 10, 2, 3, 0, 12, 0})));
    n = t.d.BuildPacket(out, 6, nullptr, 0, 0, 255);
    EXPECT_EQ(QByteArray(out, n), tbdtest::bytes({0x02, 0, 6, 0, 6, 0x03}));
    const QByteArray full(255, 'x');
    // The largest packet: 255 data bytes and 6 of framing. One more byte in front of the data no
    // longer fits the one-byte length, and the builder returns 0.
    EXPECT_EQ(t.d.BuildPacket(out, 100, full.constData(), 255, 0, 255), 261);
    EXPECT_EQ(t.d.BuildPacket(out, 100, full.constData(), 255, 1, 255), 0);
    const QByteArray over(256, 'x');
    EXPECT_EQ(t.d.BuildPacket(out, 100, over.constData(), 256, 0, 255), 0);
    // Nothing is sent for 256 bytes and more.
    EXPECT_EQ(t.d.SendPacket(100, over.constData(), 256, 0, 255, 1), kRefused);
}
