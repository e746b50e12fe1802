// The GSOF report decoder and the data-collector packets, against reports
// built from the published layouts and read back by an independent reader.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Data.h"
#include "gnss/drivers/binarylog/DcolPacket.h"
#include "gnss/drivers/binarylog/GsofReport.h"
#include "GsofTestSupport.h"

using namespace gsoft;

namespace {

constexpr double kDeg = 57.29577951308232;

// Feeds packets through a page buffer into a working record, counting the
// position publications and the reports completed.
struct Decoder
{
    gsof::PageBuffer pages;
    G2Data working;
    double antenna = 0;
    int published = 0;
    int reports = 0;
    gsof::PageBuffer::Result take(const QByteArray& p)
    {
        // Records are applied when a page completes a report; until then the working record stays
        // as it was. It is not reset between reports, so a later one builds on what the earlier
        // one left.
        const auto r = pages.Take(p);
        if (r == gsof::PageBuffer::Complete) {
            ++reports;
            gsof::ApplyRecords(pages.Records(), working, antenna, [this] { ++published; });
        }
        return r;
    }
};

// Nine records, of types 1, 2, 6, 8, 9, 11, 12, 34 and 35. Values that could be swapped by mistake
// are distinct, such as 1 to 6 in the matrix and 0.011, 0.022 and 0.033 for the sigmas.
QByteArray fullReport()
{
    QByteArray r = positionTime(302400500, 1556, 11, 0x01, 0x07);
    r += position(0.8921, -0.0212, 350.25);
    r += record(6, f64(12.5) + f64(-3.25) + f64(0.75));
    r += record(8, be({3}) + f32(1.5f) + f32(1.0f) + f32(0.0f));
    r += record(9, f32(1.8f) + f32(0.9f) + f32(1.5f) + f32(1.1f));
    r += record(11, f32(0.1f) + f32(1.0f) + f32(2.0f) + f32(3.0f) + f32(4.0f) + f32(5.0f) + f32(6.0f) + f32(1.0f) +
                        u16(10));
    r += record(12, f32(0.1f) + f32(0.011f) + f32(0.022f) + f32(0.0f) + f32(0.033f) + f32(0) + f32(0) + f32(0) +
                        f32(1) + u16(10));
    // An entry lists PRN, system, flags, elevation, azimuth and signal. The -2 makes sure that
    // elevation is read as signed.
    r += record(34, be({3}) + svEntry({5, 0, 0x40, 45, 270, 180}) + svEntry({3, 2, 0x00, 12, 30, 160}) +
                        svEntry({20, 5, 0x40, -2, 359, 100}));
    r += record(35, be({0x08}) + QByteArray("BASE0001", 8) + u16(4711) + f64(0.8920) + f64(-0.0211) + f64(348.5));
    return r;
}

// A missing key reads as 0, which cannot be told from a true zero.
double jd(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toDouble();
}

} // namespace

TEST(GsofReport, EachRecordReadsAsTheIndependentReaderReadsIt)
{
    const QByteArray p = page(7, 0, 0, fullReport());
    const QList<QJsonObject> theirs = readBack({p});
    if (theirs.isEmpty())
        GTEST_SKIP() << "python3 did not run";
    ASSERT_EQ(theirs.size(), 1);
    // Keyed by record type, so two records of one type would collapse into one and the count of 9
    // would fail.
    QMap<int, QJsonObject> rec;
    for (const QJsonValue v : theirs[0].value(u"report").toArray())
        rec.insert(v.toObject().value(u"type").toInt(), v.toObject());
    ASSERT_EQ(rec.size(), 9);

    Decoder d;
    // Set before take(), which passes it on when the report completes. It comes off the reported
    // height: 350.25 - 1.8 = 348.45.
    d.antenna = 1.8;
    ASSERT_EQ(d.take(p), gsof::PageBuffer::Complete);
    EXPECT_EQ(d.published, 1);
    const G2DataPosition& pos = d.working.m_Position;
    G2DateTime t;
    // The integer division drops the half second, 302400500 ms to 302400 s. The 1e-9 day allowed
    // below is under 0.1 ms, so the decoder has to drop it too.
    G2BaseHelpers::GpsTimeToDate(t, rec[1].value(u"week").toInt(), unsigned(rec[1].value(u"ms").toInt() / 1000));
    EXPECT_NEAR(pos.GetTime().GetDays(), t.GetDays(), 1e-9);
    EXPECT_EQ(pos.m_TimeBase, 2);
    EXPECT_EQ(d.working.m_Satellites.m_SatsUsed, rec[1].value(u"svs").toInt());
    EXPECT_EQ(pos.m_SolutionType, G2SolRtkFixed);
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_Lat, jd(rec[2], "lat") * kDeg);
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_Lon, jd(rec[2], "lon") * kDeg);
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_Height, jd(rec[2], "height") - 1.8);
    EXPECT_EQ(pos.m_AntennaHeight, 1.8);
    EXPECT_DOUBLE_EQ(pos.m_Baseline[0], jd(rec[6], "dx"));
    EXPECT_DOUBLE_EQ(pos.m_Baseline[1], jd(rec[6], "dy"));
    EXPECT_DOUBLE_EQ(pos.m_Baseline[2], jd(rec[6], "dz"));
    EXPECT_DOUBLE_EQ(pos.m_Speed, jd(rec[8], "speed"));
    EXPECT_NEAR(pos.m_Course, jd(rec[8], "heading") * kDeg, 1e-9);
    EXPECT_DOUBLE_EQ(d.working.m_Satellites.m_Pdop, jd(rec[9], "pdop"));
    EXPECT_DOUBLE_EQ(d.working.m_Satellites.m_Hdop, jd(rec[9], "hdop"));
    EXPECT_DOUBLE_EQ(d.working.m_Satellites.m_Vdop, jd(rec[9], "vdop"));
    // The six values of the record fill a symmetric 3 by 3 matrix row by row, so xy, xz and yz
    // each appear twice.
    const char* matrix[9] = {"xx", "xy", "xz", "xy", "yy", "yz", "xz", "yz", "zz"};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(pos.m_BaselineMatrix[i], jd(rec[11], matrix[i])) << i;
    // Sigma north belongs to latitude, sigma east to longitude.
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_SdLat, jd(rec[12], "north"));
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_SdLon, jd(rec[12], "east"));
    EXPECT_DOUBLE_EQ(pos.m_Geod.m_SdHeight, jd(rec[12], "up"));

    const QJsonArray svs = rec[34].value(u"satellites").toArray();
    const G2DataSatelliteList& list = d.working.m_Satellites;
    ASSERT_EQ(list.GetCount(G2SysAll), svs.size());
    const QMap<int, int> systems = {{0, G2SysGps}, {2, G2SysGlonass}, {5, G2SysBeidou}};
    for (int i = 0; i < svs.size(); ++i) {
        const QJsonObject s = svs[i].toObject();
        const G2DataSatellite* ours = list.GetAt(i);
        EXPECT_EQ(ours->m_Prn, s.value(u"prn").toInt());
        EXPECT_EQ(ours->m_System, systems.value(s.value(u"system").toInt()));
        EXPECT_EQ(ours->m_Used, (s.value(u"flags1").toInt() & 0x40) ? 1 : 0);
        EXPECT_EQ(ours->m_Elevation, s.value(u"elevation").toInt());
        EXPECT_EQ(ours->m_Azimuth, s.value(u"azimuth").toInt());
        // The signal is sent in quarter steps: 180 reads as 45.0.
        EXPECT_DOUBLE_EQ(ours->m_Signal[0], s.value(u"snr1").toInt() * 0.25);
    }
    const G2DataCorrection& c = d.working.m_Correction;
    ASSERT_TRUE(rec[35].value(u"valid").toBool());
    // The station id is the number 4711 as text, not the eight-character name beside it.
    EXPECT_EQ(c.m_StationId, QString::number(rec[35].value(u"id").toInt()));
    EXPECT_DOUBLE_EQ(c.m_RefPos.m_Lat, jd(rec[35], "lat") * kDeg);
    EXPECT_DOUBLE_EQ(c.m_RefPos.m_Lon, jd(rec[35], "lon") * kDeg);
    EXPECT_DOUBLE_EQ(c.m_RefPos.m_Height, jd(rec[35], "height"));
}

TEST(GsofReport, SolutionTypeFollowsThePositionFlags)
{
    struct Case
    {
        // With bit 0 of flags1 clear there is no solution, even when flags2 is 7. In flags2 the
        // values 1, 3 and 7 step from differential to float to fixed; 4 alone gives type 64, and
        // 5, which lacks the middle bit, reads as autonomous. The row with 0x21 and 0x0F shows
        // that the higher bits set there change nothing.
        int flags1, flags2, type;
    } cases[] = {
        {1, 1, G2SolDifferential}, {1, 3, G2SolRtkFloat}, {1, 7, G2SolRtkFixed}, {1, 4, G2SolType64},
        {1, 5, G2SolAutonomous},   {1, 0, G2SolAutonomous}, {0x21, 0x0F, G2SolRtkFixed}, {0, 7, G2SolNone},
    };
    for (const Case& c : cases) {
        Decoder d;
        // Preset, so that a DOP merely left alone shows as 9 and not as cleared.
        d.working.m_Satellites.m_Pdop = 9;
        const QByteArray dop = record(9, f32(1.8f) + f32(0.9f) + f32(1.5f) + f32(1.1f));
        d.take(page(1, 0, 0, positionTime(1000, 1500, 8, c.flags1, c.flags2) + dop));
        EXPECT_EQ(d.working.m_Position.m_SolutionType, c.type) << c.flags1 << "/" << c.flags2;
        // Without a solution the DOPs stay cleared.
        EXPECT_DOUBLE_EQ(d.working.m_Satellites.m_Pdop, c.type == G2SolNone ? 0.0 : double(1.8f));
    }
}

TEST(GsofReport, AReportOverThreePagesIsDecodedOnceItsLastPageCame)
{
    // Cut by byte count, 90 to a page, without regard to record boundaries, so the pages must be
    // joined before the records are read.
    const QList<QByteArray> three = pages(3, fullReport(), 90);
    ASSERT_EQ(three.size(), 3);
    Decoder d;
    EXPECT_EQ(d.take(three[0]), gsof::PageBuffer::Stored);
    EXPECT_EQ(d.take(three[1]), gsof::PageBuffer::Stored);
    EXPECT_EQ(d.reports, 0);
    EXPECT_EQ(d.take(three[2]), gsof::PageBuffer::Complete);
    EXPECT_EQ(d.reports, 1);
    EXPECT_EQ(d.published, 1);
    const QList<QJsonObject> theirs = readBack(three);
    if (!theirs.isEmpty()) {
        ASSERT_EQ(theirs.size(), 1);
        EXPECT_EQ(theirs[0].value(u"report").toArray().size(), 9);
    }
    // The records joined over the pages equal the single-page report.
    Decoder one;
    one.take(page(4, 0, 0, fullReport()));
    EXPECT_DOUBLE_EQ(d.working.m_Position.m_Geod.m_Lat, one.working.m_Position.m_Geod.m_Lat);
    EXPECT_DOUBLE_EQ(d.working.m_Correction.m_RefPos.m_Height, one.working.m_Correction.m_RefPos.m_Height);
    EXPECT_EQ(d.working.m_Satellites.GetCount(G2SysAll), 3);
}

TEST(GsofReport, BadPacketsAndPagesAreDroppedWithoutReadingPastThem)
{
    const QList<QByteArray> three = pages(3, fullReport(), 90);
    QByteArray wrongSum = page(1, 0, 0, fullReport());
    wrongSum[wrongSum.size() - 2] = char(wrongSum[wrongSum.size() - 2] + 1);
    QByteArray shortened = page(1, 0, 0, fullReport());
    shortened.remove(10, 1);
    // This packet is well formed and differs in its type alone, 0x41 in place of 0x40.
    const QByteArray otherType = packet(0x41, be({1, 0, 0}) + fullReport());
    // A gap, a swap or a foreign page must void the whole transmission: in those three rows
    // three[2] is a proper last page, yet it completes nothing. The foreign page repeats the bytes
    // of three[1] and differs in its transmission number, 9 instead of 3.
    struct Case
    {
        const char* name;
        QList<QByteArray> packets;
    } cases[] = {
        {"wrong sum", {wrongSum}},
        {"length not the packet's", {shortened}},
        {"another packet type", {otherType}},
        {"a page missing", {three[0], three[2]}},
        {"pages in the wrong order", {three[1], three[0], three[2]}},
        {"a page of another transmission", {three[0], page(9, 1, 2, fullReport().mid(90, 90)), three[2]}},
        {"a packet cut before its records", {QByteArray("\x02\x00\x40", 3)}},
    };
    for (const Case& c : cases) {
        Decoder d;
        for (const QByteArray& p : c.packets)
            d.take(p);
        EXPECT_EQ(d.reports, 0) << c.name;
        EXPECT_EQ(d.published, 0) << c.name;
    }
    const QList<QJsonObject> theirs = readBack({wrongSum});
    if (!theirs.isEmpty())
        EXPECT_EQ(theirs[0].value(u"dropped").toString(), u"sum");
}

TEST(GsofReport, RecordsThatRunPastTheReportOrAreTooShortAreNotRead)
{
    // A DOP record of 4 bytes only, a good velocity record, then a position
    // record whose length claims more than the report holds.
    Decoder d;
    // A solution type is set first, because without one the DOPs stay cleared anyway and the zero
    // below would prove nothing about the short record.
    d.working.m_Position.m_SolutionType = G2SolAutonomous;
    const QByteArray shortDop = record(9, f32(7.0f));
    const QByteArray speed = record(8, be({3}) + f32(2.5f) + f32(0.0f) + f32(0.0f));
    QByteArray runaway = position(0.5, 0.5, 10);
    // Byte 1 is the record's length: it now claims 60 where 24 bytes follow.
    runaway[1] = char(60);
    d.take(page(1, 0, 0, shortDop + speed + runaway));
    // The report still completes, since the packet itself is sound; the faulty records are passed
    // over and the velocity record between them is read.
    EXPECT_EQ(d.reports, 1);
    EXPECT_DOUBLE_EQ(d.working.m_Satellites.m_Pdop, 0.0);
    EXPECT_DOUBLE_EQ(d.working.m_Position.m_Speed, 2.5);
    EXPECT_EQ(d.published, 0);
    EXPECT_DOUBLE_EQ(d.working.m_Position.m_Geod.m_Lat, 0.0);

    // Pages beyond the buffer: the bytes that do not fit are dropped.
    Decoder big;
    // Each filler takes 242 bytes with its two-byte record header, 2420 over ten pages, enough to
    // fill the buffer. The last page still completes the report, but its position record finds no
    // room and nothing is published.
    const QByteArray filler = record(200, QByteArray(240, '\x11'));
    for (int i = 0; i < 10; ++i)
        big.take(page(2, i, 10, filler));
    EXPECT_EQ(big.pages.Fill(), gsof::PageBuffer::kSize);
    EXPECT_EQ(big.take(page(2, 10, 10, position(0.1, 0.1, 1))), gsof::PageBuffer::Complete);
    EXPECT_EQ(big.published, 0);
}

TEST(GsofReport, TheMultiPageSatelliteRecordEmptiesTheListOnItsFirstPageOnly)
{
    Decoder d;
    // pageInfo has the page number in its high half and the page count in its low half: 0x12 is
    // page 1 of 2, 0x22 page 2 of 2.
    const auto sv48 = [](int pageInfo, std::initializer_list<Sv> svs) {
        QByteArray body = be({1, pageInfo, int(svs.size())});
        for (const Sv& s : svs)
            body += svEntry(s);
        return record(48, body);
    };
    // Each page comes as a complete report of its own, so the list has to last from one report to
    // the next: 2 satellites, then 1 more, then a new first page that leaves 1.
    d.take(page(1, 0, 0, sv48(0x12, {{1, 0, 0x40, 10, 10, 160}, {2, 3, 0, 20, 20, 150}})));
    d.take(page(2, 0, 0, sv48(0x22, {{70, 2, 0, 30, 30, 140}})));
    ASSERT_EQ(d.working.m_Satellites.GetCount(G2SysAll), 3);
    EXPECT_EQ(d.working.m_Satellites.GetAt(1)->m_System, G2SysGalileo);
    d.take(page(3, 0, 0, sv48(0x12, {{9, 1, 0, 5, 5, 100}})));
    ASSERT_EQ(d.working.m_Satellites.GetCount(G2SysAll), 1);
    EXPECT_EQ(d.working.m_Satellites.GetAt(0)->m_System, G2SysSbas);
    // Base information without its valid bit resets the correction record.
    d.working.m_Correction.m_StationId = QStringLiteral("12");
    d.take(page(4, 0, 0, record(35, be({0x00}) + QByteArray(8, 'x') + u16(1) + f64(1) + f64(1) + f64(1))));
    EXPECT_TRUE(d.working.m_Correction.m_StationId.isEmpty());
}

TEST(DcolPacket, ApplicationFilesReadAsTheIndependentReaderReadsThem)
{
    QByteArray outputs;
    for (int m : {1, 6, 8, 9, 11, 12, 48, 35, 2})
        outputs += dcol::GsofOutputRecord(m, dcol::GsofRateCode(2));
    const QByteArray file = dcol::BuildDcolPacket(dcol::kAppFile, outputs, true);
    // The nine records make a 79-byte file and an 85-byte packet.
    EXPECT_EQ(file.size(), 85);
    // Seven bytes of file header and nine records of 8 make 79; six bytes of packet framing bring
    // it to 85.
    EXPECT_EQ(static_cast<unsigned char>(file[3]), 79);
    const QByteArray antenna = dcol::BuildDcolPacket(dcol::kAppFile, dcol::AntennaRecord(1.25), true);
    const QByteArray station = dcol::BuildDcolPacket(
        dcol::kAppFile, dcol::ReferenceStationRecord(321, 0.9, -0.02, 355.5), true);
    // The length has to fit one byte. With the 7-byte file header 249 becomes 256 and is refused
    // with an empty array; without that header 255 still fits and gives 255 + 6 = 261.
    EXPECT_TRUE(dcol::BuildDcolPacket(dcol::kAppFile, QByteArray(249, 'x'), true).isEmpty());
    EXPECT_EQ(dcol::BuildDcolPacket(dcol::kAppFile, QByteArray(255, 'x'), false).size(), 261);

    const QList<QJsonObject> theirs = readBack({file, antenna, station});
    if (theirs.isEmpty())
        GTEST_SKIP() << "python3 did not run";
    ASSERT_EQ(theirs.size(), 3);
    for (const QJsonObject& o : theirs)
        ASSERT_FALSE(o.contains(u"dropped")) << QJsonDocument(o).toJson().toStdString();
    EXPECT_EQ(theirs[0].value(u"file").toArray(), QJsonArray({0, 0, 0, 3, 0, 1, 0}));
    const QJsonArray records = theirs[0].value(u"records").toArray();
    ASSERT_EQ(records.size(), 9);
    // Must keep the same types in the same order as the loop that built outputs.
    const int order[9] = {1, 6, 8, 9, 11, 12, 48, 35, 2};
    for (int i = 0; i < 9; ++i) {
        const QJsonObject r = records[i].toObject();
        EXPECT_EQ(r.value(u"gsof").toInt(), order[i]);
        EXPECT_EQ(r.value(u"rate").toInt(), 11) << "2 Hz";
        EXPECT_EQ(r.value(u"port").toInt(), 1);
    }
    EXPECT_DOUBLE_EQ(theirs[1].value(u"records").toArray()[0].toObject().value(u"height").toDouble(), 1.25);
    const QJsonObject st = theirs[2].value(u"records").toArray()[0].toObject();
    EXPECT_EQ(st.value(u"name").toString(), u"321");
    EXPECT_DOUBLE_EQ(st.value(u"lat").toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(st.value(u"lon").toDouble(), -0.02);
    EXPECT_DOUBLE_EQ(st.value(u"height").toDouble(), 355.5);
    EXPECT_EQ(st.value(u"id").toInt(), 321);
    // The record carries the low byte of the id next to the full number: 321 & 0xFF is 65.
    EXPECT_EQ(st.value(u"low").toInt(), 321 & 0xFF);
    // The codes do not follow the rate: 1 Hz is 3, 2 Hz is 11 and 4 Hz is 2. Byte 4 of the record
    // holds the code.
    for (int rate : {1, 4})
        EXPECT_EQ(static_cast<unsigned char>(dcol::GsofOutputRecord(1, dcol::GsofRateCode(rate))[4]),
                  rate == 4 ? 2 : 3);
}
