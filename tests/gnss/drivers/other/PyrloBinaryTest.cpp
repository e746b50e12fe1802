// The Pyrlo binary messages: which frames are taken, what each message makes
// of its fields, and the station ids of real correction streams as RTKLIB
// reads them.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include "PyrloTestSupport.h"

using namespace pyrlo;

namespace {

// Packs one satellite block of a CHNLSTATUS1B message: four header bytes, then six bytes for each
// signal from sig(). Elevation takes the low 7 bits of the 16-bit word and azimuth the 9 bits
// above. For 45 and 270 degrees that is 45 + 270 * 128 = 34605 (0x872D), stored as 2D 87.
QByteArray sat(int number, unsigned elevation, unsigned azimuth, const QList<QByteArray>& signalList)
{
    QByteArray s(4, '\0');
    s[0] = char(number);
    s[1] = char(signalList.size());
    H::WriteUInt16(s, 2, (elevation & 0x7F) | (azimuth & 0x1FF) << 7, ByteOrder::Little);
    for (const QByteArray& g : signalList)
        s += g;
    return s;
}

// Packs one six-byte signal entry. The code sits above the two low bits of byte 1, the tracking
// state above the three low bits of byte 2, and the level is in quarters of a dB-Hz, so level4 =
// 180 means 45.0. The level has to fit a byte, at most 255 or 63.75.
QByteArray sig(int code, int state, int level4)
{
    QByteArray g(6, '\0');
    g[1] = char(code << 2);
    g[2] = char(state << 3);
    g[3] = char(level4);
    return g;
}

// The announced count goes into byte 8 of a nine-byte head and is independent of the satellite
// bytes that follow. Tests use this to announce more satellites than the payload holds.
QByteArray channelPayload(int count, const QByteArray& satellites)
{
    QByteArray p(9, '\0');
    p[8] = char(count);
    return p + satellites;
}

// Cuts a recorded stream into its RTCM 3 frames, each returned whole with its three header bytes
// and three CRC bytes. A file that cannot be opened gives an empty list, so callers must check
// that they got frames before they rely on a loop over them.
QList<QByteArray> rtcm3Frames(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    // CRC-24Q worked bit by bit, starting from zero. Each byte enters at the top of the 24-bit
    // register.
    const auto crc24q = [](const char* d, qsizetype n) {
        std::uint32_t crc = 0;
        for (qsizetype i = 0; i < n; ++i) {
            crc ^= std::uint32_t(static_cast<unsigned char>(d[i])) << 16;
            for (int b = 0; b < 8; ++b) {
                crc <<= 1;
                // The polynomial includes bit 24, so the XOR also clears the bit that was just
                // shifted out and the register stays within 24 bits.
                if (crc & 0x1000000u)
                    crc ^= 0x1864CFBu;
            }
        }
        return crc & 0xFFFFFFu;
    };
    QList<QByteArray> frames;
    // Six bytes are the smallest frame: preamble and length take three, the CRC three, with an
    // empty payload between.
    for (qsizetype at = 0; at + 6 <= all.size();) {
        // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended;
        // without it the test for 0xD3 would fail where char is signed.
        const auto u8 = [&](qsizetype i) { return std::uint32_t(static_cast<unsigned char>(all[i])); };
        if (u8(at) != 0xD3) {
            ++at;
            continue;
        }
        // The length is ten bits, two from the second byte and eight from the third; the upper six
        // bits of the second byte are masked off. D3 00 13 gives a payload of 19 bytes and a frame
        // of 25.
        const qsizetype len = qsizetype((u8(at + 1) & 3) << 8 | u8(at + 2));
        if (at + len + 6 > all.size())
            break;
        const std::uint32_t want = u8(at + 3 + len) << 16 | u8(at + 4 + len) << 8 | u8(at + 5 + len);
        // The CRC covers the header and the payload. On a mismatch the scan moves on by a single
        // byte and not by the length, because a 0xD3 inside other data carries a meaningless
        // length and a real frame may start within it.
        if (crc24q(all.constData() + at, len + 3) != want) {
            ++at;
            continue;
        }
        frames.append(all.mid(at, len + 6));
        at += len + 6;
    }
    return frames;
}

// The message number is the first twelve bits of the payload, which starts at byte 3. Message 1005
// is 0x3ED, so the bytes 3E Dx give 62 * 16 + 13 = 1005.
int messageNumber(const QByteArray& frame)
{
    return int(static_cast<unsigned char>(frame[3])) << 4 | static_cast<unsigned char>(frame[4]) >> 4;
}

// Feeds one echoed correction message and returns the station id the driver took from it. The id
// is cleared first, so an empty result means that this echo gave none and an id from an earlier
// call cannot pass for a new one. Nothing is pending here, hence the expected -1.
QString echoedStation(Driver& d, const QByteArray& echoed)
{
    d.m_Working.m_Correction.m_StationId.clear();
    EXPECT_EQ(d.feed(message("ECHODGPSB", echoed)), -1);
    return d.m_Working.m_Correction.m_StationId;
}

// RTKLIB's marker name of an RTCM 3 stream; empty when convbin is missing.
QString convbinMarker(const QString& file)
{
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        return {};
    QTemporaryDir dir;
    QProcess p;
    // The output name is relative, so convbin writes into the temporary directory, which goes away
    // with dir. The input file needs an absolute path, since a relative one would be looked up
    // there as well.
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("convbin"), {QStringLiteral("-r"), QStringLiteral("rtcm3"), file, QStringLiteral("-o"),
                                        QStringLiteral("o.obs")});
    if (!p.waitForFinished(60000))
        return {};
    QFile obs(dir.filePath(QStringLiteral("o.obs")));
    if (!obs.open(QIODevice::ReadOnly))
        return {};
    // RINEX header lines hold their value in the first 60 columns and the label after them.
    // Shorter lines give an empty label and are passed over.
    for (const QByteArray& line : obs.readAll().split('\n'))
        if (line.mid(60).startsWith("MARKER NAME"))
            return QString::fromLatin1(line.left(60)).trimmed();
    return {};
}

} // namespace

// Each damaged frame is fed to a fresh driver that waits for exactly this message. The verdict -1
// then shows that the wait goes on, and the untouched position shows that no field was used before
// the frame was rejected.
TEST(PyrloBinary, OnlyWholeCheckedFramesAreTaken)
{
    const QByteArray good = message("PVT1B", pvtPayload(Pvt{}));
    QByteArray altered = good;
    altered[20] = char(altered[20] ^ 0x01);
    QByteArray lying = good;
    // The length field follows the seven characters of "[PVT1B]", hence offset 7. It is raised by
    // one while the frame keeps its size.
    H::WriteUInt16(lying, 7, H::ReadUInt16(good, 7, ByteOrder::Little) + 1, ByteOrder::Little);
    QByteArray badDigits = good;
    // The frame ends in check digits written as text, and G is the first letter past the
    // hexadecimal ones.
    badDigits[badDigits.size() - 1] = 'G';
    const struct
    {
        const char* name;
        QByteArray frame;
    } dropped[] = {
        {"one altered payload byte", altered},
        {"a length that does not match the frame", lying},
        {"check digits that are not hexadecimal", badDigits},
        {"a frame cut short", good.left(good.size() - 3)},
        {"eight bytes after the header", QByteArray("[PVT1B]") + QByteArray(8, '\x09')},
    };
    for (const auto& c : dropped) {
        Driver d;
        d.pend("[OUTPUT]PVT1B,ONCE\r\n");
        EXPECT_EQ(d.feed(c.frame), -1) << c.name;
        EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone) << c.name;
        EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0) << c.name;
    }
    // The counterpart: the same frame undamaged ends the wait with 0 and publishes the latitude,
    // so the rejections above come from the damage and not from the set-up.
    Driver d;
    d.pend("[OUTPUT]PVT1B,ONCE\r\n");
    EXPECT_EQ(d.feed(good), 0);
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_Lat, 50.0);
}

// The verdict is 0 just where the pending command asks for this very message with ONCE. A periodic
// request, a request for another message, a bare header and no command at all leave the wait as it
// is.
TEST(PyrloBinary, AMessageEndsOnlyTheWaitOfItsOnceOutput)
{
    const QByteArray pvt = message("PVT1B", pvtPayload(Pvt{}));
    const struct
    {
        const char* pending;
        int verdict;
    } cases[] = {
        {"[OUTPUT]PVT1B,ONCE", 0},
        {"[OUTPUT]PVT1B,ONTIME,1,", -1},
        {"[OUTPUT]CHNLSTATUS1B,ONCE,,", -1},
        {"[PVT1B]", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        Driver d;
        d.pend(QByteArray(c.pending) + "\r\n");
        EXPECT_EQ(d.feed(pvt), c.verdict) << c.pending;
        // Taken in every case: the position is published all the same.
        EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_Lat, 50.0) << c.pending;
    }
}

TEST(PyrloBinary, PositionMessages)
{
    // One position message and what must be published from it. Each case starts from the default
    // Pvt, which stands for a fixed solution at 50 N, 10 E, and changes a few fields.
    struct Case
    {
        const char* name;
        Pvt pvt;
        double lat, lon;
        int type;
        // Expected correction format. An empty text means that the format is not checked, as in
        // the cases without a 3D solution.
        const char* first;
        // Expected status text: "3D Solution", or the reason for the failure when the flags report
        // no solution.
        const char* second;
        double pdop, hdop, vdop;
        int used;
        // How often the position must pass through the datum conversion. It happens for the
        // Skelvar differential mode, where the published latitude is 51 and not 50, so the test
        // also sees that the converted value is the one used.
        int datumCalls;
    };
    const QByteArray gps5 = QByteArray::fromHex("1f00000000000000");
    // Three bits set mean three used satellites. With fewer than four the solution type falls to 2
    // although the mode still reports a fixed solution, and the format text stays.
    const QByteArray gps3 = QByteArray::fromHex("0700000000000000");
    // Angles come in units of 1/7372800 degree, so 73728000 is 10 degrees. The fractions byte 0x88
    // adds half a unit to each angle. It is added to a negative latitude too: -368640000 + 0.5
    // lies slightly north of -50 degrees. A dilution byte of 255 means no value and is published
    // as 0.
    Case cases[] = {
        {"RTK fixed by RTCM 3 dual", Pvt{}, 50.0, 10.0, 0x10000, "RTCM3 Dual-Full", "3D Solution", 13.0, 5.0, 12.0, 5,
         0},
        {"Skelvar differential goes through the datum", [] { Pvt p; p.mode = 0x12; return p; }(), 51.0, 10.0, 256,
         "(DGPS) SkelvarGPS", "3D Solution", 13.0, 5.0, 12.0, 5, 1},
        {"float", [] { Pvt p; p.mode = 0x34; return p; }(), 50.0, 10.0, 2048, "CMR", "3D Solution", 13.0, 5.0, 12.0, 5,
         0},
        {"autonomous", [] { Pvt p; p.mode = 0x07; return p; }(), 50.0, 10.0, 8, "None", "3D Solution", 13.0, 5.0, 12.0,
         5, 0},
        {"an unknown mode", [] { Pvt p; p.mode = 0x90; return p; }(), 50.0, 10.0, 2, "Unknown", "3D Solution", 13.0,
         5.0, 12.0, 5, 0},
        {"fewer than four used satellites", [&] { Pvt p; p.masks = {gps3}; return p; }(), 50.0, 10.0, 2,
         "RTCM3 Dual-Full", "3D Solution", 13.0, 5.0, 12.0, 3, 0},
        {"no dilution", [] { Pvt p; p.dop[0] = p.dop[1] = p.dop[2] = 255; return p; }(), 50.0, 10.0, 0x10000,
         "RTCM3 Dual-Full", "3D Solution", 0, 0, 0, 5, 0},
        {"no 3D solution: the failure text", [] { Pvt p; p.flags = 0x02; p.failure = 6; return p; }(), 50.0, 10.0, 2,
         "", "Navigation PDOP too high", 13.0, 5.0, 12.0, 5, 0},
        {"an unknown failure", [] { Pvt p; p.flags = 0; p.failure = 11; return p; }(), 50.0, 10.0, 2, "",
         "Unknown Nav Failure", 13.0, 5.0, 12.0, 5, 0},
        {"bit 2 is a solution too, fractions of the units count",
         [] { Pvt p; p.flags = 0x04; p.fractions = 0x88; p.lat = -368640000; return p; }(),
         (-368640000 + 0.5) / 7372800.0, (73728000 + 0.5) / 7372800.0, 0x10000, "RTCM3 Dual-Full", "3D Solution",
         13.0, 5.0, 12.0, 5, 0},
    };
    for (const Case& c : cases) {
        CGPSConfig config;
        Driver d(&config);
        d.feed(message("PVT1B", pvtPayload(c.pvt)));
        const G2Data data = d.published();
        const G2DataPosition& p = data.m_Position;
        // Half a unit is about 6.8e-8 degrees, far above this tolerance, so a lost fraction fails
        // the test.
        EXPECT_NEAR(p.m_Geod.m_Lat, c.lat, 1e-12) << c.name;
        EXPECT_NEAR(p.m_Geod.m_Lon, c.lon, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Height, 123.456) << c.name;
        EXPECT_EQ(p.m_SolutionType, c.type) << c.name;
        if (*c.first) {
            EXPECT_EQ(data.m_Correction.m_Format, QLatin1String(c.first)) << c.name;
        }
        EXPECT_EQ(data.m_Correction.m_Status, QLatin1String(c.second)) << c.name;
        EXPECT_NEAR(data.m_Satellites.m_Pdop, c.pdop, 1e-12) << c.name;
        EXPECT_NEAR(data.m_Satellites.m_Hdop, c.hdop, 1e-12) << c.name;
        EXPECT_NEAR(data.m_Satellites.m_Vdop, c.vdop, 1e-12) << c.name;
        EXPECT_EQ(data.m_Satellites.m_SatsUsed, c.used) << c.name;
        EXPECT_EQ(d.datumCalls, c.datumCalls) << c.name;
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdLat, 1.0) << c.name;
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdHeight, 3.0) << c.name;
        EXPECT_DOUBLE_EQ(data.m_Correction.m_Age, 1.5) << c.name;
        EXPECT_EQ(data.m_Satellites.m_ListMarker, 7) << c.name;
    }
}

// The time of the message becomes the position time when the time status is 3, while the week is
// kept for either status tried here. An age of zero is published as -1.0.
TEST(PyrloBinary, TimeWeekAndAge)
{
    Driver d;
    Pvt p;
    p.age = 0;
    // 345600600 ms are four days and 0.6 s into week 1720. The driver rounds to whole seconds,
    // which gives 345601.
    d.feed(message("PVT1B", pvtPayload(p), 1720, 345600600, 3));
    G2Data data = d.published();
    EXPECT_EQ(data.m_Correction.m_Age, -1.0);
    EXPECT_EQ(data.m_Position.m_TimeBase, 2);
    G2DateTime want;
    H::GpsTimeToDate(want, 1720, 345601); // 345600.6 s rounds up
    // The tolerance is in days and comes to less than a tenth of a millisecond, so a time cut to
    // 345600 or left at 345600.6 would be noticed.
    EXPECT_NEAR(data.m_Position.m_Time.GetDays(), want.GetDays(), 1e-9);
    EXPECT_EQ(d.Credential(3), "1720");
    // A time status below 3 leaves the time alone; the week still counts.
    Driver e;
    e.feed(message("PVT1B", pvtPayload(p), 1999, 1000, 2));
    EXPECT_EQ(e.published().m_Position.m_TimeBase, 0);
    EXPECT_EQ(e.Credential(3), "1999");
}

// The course has to follow the signs of both velocity components. East -1024 with north 0 is -90
// degrees as a plain arctangent and must come out as 270. The velocities are in 1/1024 m/s, so
// 1024 both ways is a speed of about 1.414.
TEST(PyrloBinary, SpeedAndHeadingAllRoundTheCompass)
{
    const struct
    {
        int north, east;
        double heading;
    } cases[] = {{1024, 0, 0.0}, {0, 1024, 90.0}, {-1024, 0, 180.0}, {0, -1024, 270.0},
                 {-1024, -1024, 225.0}, {1024, -1024, 315.0}, {-1024, 1024, 135.0}};
    for (const auto& c : cases) {
        Driver d;
        Pvt p;
        p.vNorth = c.north;
        p.vEast = c.east;
        d.feed(message("PVT1B", pvtPayload(p)));
        const G2DataPosition pos = d.published().m_Position;
        EXPECT_NEAR(pos.m_Course, c.heading, 1e-9) << c.north << " " << c.east;
        EXPECT_GE(pos.m_Course, 0.0);
        // 360 itself is excluded: due north has to read 0.
        EXPECT_LT(pos.m_Course, 360.0);
        EXPECT_NEAR(pos.m_Speed, std::hypot(c.north, c.east) / 1024.0, 1e-12);
    }
}

// The systems byte tells which masks follow, eight bytes each, in the order of its bits. A mask of
// a system that is not counted still has to be stepped over, or the next one would be read from
// the wrong place.
TEST(PyrloBinary, UsedSatellitesByMaskAndSystem)
{
    Pvt p;
    // GPS 1 and 32, GLONASS k=0 (38), Galileo skipped, SBAS k=3 (123).
    p.systems = 0x01 | 0x02 | 0x04 | 0x10;
    // Bit 0 of byte 0 is GPS 1 and bit 7 of byte 3 is GPS 32. The Galileo mask has 32 bits set on
    // purpose: counting it would give 36 satellites, not 4.
    p.masks = {QByteArray::fromHex("0100008000000000"), QByteArray::fromHex("0100000000000000"),
               QByteArray::fromHex("ffffffff00000000"), QByteArray::fromHex("0800000000000000")};
    Driver d;
    d.feed(message("PVT1B", pvtPayload(p)));
    EXPECT_EQ(d.UsedSatelliteCount(), 4);

    // The satellites the channel status reports are marked by that list.
    QByteArray sats = sat(1, 30, 100, {sig(0, 12, 160)}) + sat(32, 40, 200, {sig(0, 12, 160)}) +
                      sat(38, 50, 300, {sig(0, 12, 160)}) + sat(2, 60, 10, {sig(0, 12, 160)}) +
                      sat(123, 20, 250, {});
    d.feed(message("CHNLSTATUS1B", channelPayload(5, sats)));
    const G2DataSatelliteList list = d.published().m_Satellites;
    ASSERT_EQ(list.GetCount(G2SysAll), 5);
    int used = 0;
    for (int i = 0; i < list.GetCount(G2SysAll); ++i)
        used += list.GetAt(i)->m_Used;
    EXPECT_EQ(used, 4);

    // Masks the frame does not hold are not read: two announced, one there.
    Pvt cut;
    cut.systems = 0x03;
    // 0x0F marks GPS 1 to 4. The second mask announced in systems is missing from the payload and
    // must add nothing.
    cut.masks = {QByteArray::fromHex("0f00000000000000")};
    Driver e;
    e.feed(message("PVT1B", pvtPayload(cut)));
    EXPECT_EQ(e.UsedSatelliteCount(), 4);
}

// Six satellites are announced and three are listed: GPS 5, GLONASS 40 and SBAS 130. The others
// each break one condition for a row, as noted beside them. SBAS 130 stays although its only
// signal has state 0 and no level.
TEST(PyrloBinary, ChannelStatusFillsTheSkyPlot)
{
    const QByteArray sats =
        sat(5, 45, 270, {sig(0, 12, 180), sig(1, 11, 160), sig(5, 10, 120), sig(26, 12, 100)}) + // GPS, four slots
        sat(40, 10, 90, {sig(3, 6, 200)}) +  // GLONASS tracked, level too weak to store
        sat(7, 30, 30, {sig(0, 4, 200)}) +   // GPS not tracked
        sat(33, 30, 30, {sig(0, 12, 200)}) + // no system of ours
        sat(12, 0, 0, {sig(0, 12, 200)}) +   // no position in the sky
        sat(130, 35, 180, {sig(0, 0, 0)});   // SBAS always tracked
    Driver d;
    d.pend("[OUTPUT]CHNLSTATUS1B,ONCE,,\r\n");
    EXPECT_EQ(d.feed(message("CHNLSTATUS1B", channelPayload(6, sats))), 0);
    const G2DataSatelliteList list = d.published().m_Satellites;
    ASSERT_EQ(list.GetCount(G2SysAll), 3);
    const G2DataSatellite* gps = nullptr;
    // The satellite is looked up by its number, so the test does not depend on the order of the
    // list. The pointer refers into the local copy and is valid as long as that is.
    for (int i = 0; i < 3; ++i)
        if (list.GetAt(i)->m_Prn == 5)
            gps = list.GetAt(i);
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(gps->m_System, G2SysGps);
    EXPECT_EQ(gps->m_Elevation, 45);
    EXPECT_EQ(gps->m_Azimuth, 270);
    // Levels of 180, 160, 120 and 100 quarters. Codes 0, 1, 5 and 26 land in slots 0, 1, 2 and 4,
    // and slots without a signal stay at zero.
    const double want[6] = {45.0, 40.0, 30.0, 0.0, 25.0, 0.0};
    for (int s = 0; s < 6; ++s)
        EXPECT_DOUBLE_EQ(gps->m_Signal[s], want[s]) << s;
    EXPECT_EQ(list.GetCount(G2SysGlonass), 1);
    EXPECT_EQ(list.GetCount(G2SysSbas), 1);
}

TEST(PyrloBinary, ChannelCountsPastTheFrameAreNotRead)
{
    // Twelve satellites announced, two there, the second with signals cut.
    const QByteArray whole = sat(5, 45, 270, {sig(0, 12, 180)});
    QByteArray cut = sat(6, 45, 270, {sig(0, 12, 180), sig(1, 12, 180)});
    // The second satellite has 4 + 2 * 6 = 16 bytes, of which 12 remain: its header, one whole
    // signal and two bytes of the next. It is dropped altogether, not listed with the one signal
    // that is complete.
    cut.chop(4);
    Driver d;
    d.feed(message("CHNLSTATUS1B", channelPayload(12, whole + cut)));
    const G2DataSatelliteList list = d.published().m_Satellites;
    ASSERT_EQ(list.GetCount(G2SysAll), 1);
    EXPECT_EQ(list.GetAt(0)->m_Prn, 5);
}

// CartConvert: local east, north, up at the origin to geodetic, to
// geocentric, less the origin's geocentric position.
TEST(PyrloBinary, LocalToGeocentricAgreesWithCartConvert)
{
    if (QStandardPaths::findExecutable(QStringLiteral("CartConvert")).isEmpty())
        GTEST_SKIP() << "geographiclib-tools is not installed";
    // Runs CartConvert with the given input lines and returns its rows of three numbers. Lines
    // with another number of fields are skipped, so a failed run shows up as a wrong row count in
    // the checks on size.
    const auto run = [](const QStringList& args, const QByteArray& input) {
        QProcess p;
        p.start(QStringLiteral("CartConvert"), args);
        p.waitForStarted(5000);
        p.write(input);
        // Closing the input tells CartConvert that no more lines follow; without it the program
        // would go on reading and the wait would run into its timeout.
        p.closeWriteChannel();
        p.waitForFinished(30000);
        QList<QList<double>> rows;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() == 3)
                rows.append({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
        }
        return rows;
    };
    const double vectors[][3] = {{10000, 0, 0}, {0, 10000, 0}, {0, 0, 10000}, {-6000, 7000, 3000}};
    // Both hemispheres, the equator and a place near the pole. The longitude changes with the
    // latitude and goes past 180 degrees, to 218.7 for -67.5.
    for (double lat : {-67.5, -12.0, 0.0, 47.3, 89.0}) {
        const double lon = 151.2 - lat;
        QByteArray local;
        for (const auto& v : vectors)
            local += QByteArray::number(v[0], 'f', 4) + ' ' + QByteArray::number(v[1], 'f', 4) + ' ' +
                     QByteArray::number(v[2], 'f', 4) + '\n';
        const QString lat0 = QString::number(lat, 'f', 10), lon0 = QString::number(lon, 'f', 10);
        const auto geodetic = run({QStringLiteral("-r"), QStringLiteral("-l"), lat0, lon0, QStringLiteral("0"),
                                   QStringLiteral("-p"), QStringLiteral("10")},
                                  local);
        ASSERT_EQ(geodetic.size(), 4);
        // The origin goes in as the first line, so row 0 is its geocentric position and row i + 1
        // belongs to vector i. Subtracting row 0 leaves the vector alone, which is what the driver
        // computes.
        QByteArray llh = lat0.toLatin1() + ' ' + lon0.toLatin1() + " 0\n";
        for (const auto& g : geodetic)
            llh += QByteArray::number(g[0], 'f', 12) + ' ' + QByteArray::number(g[1], 'f', 12) + ' ' +
                   QByteArray::number(g[2], 'f', 6) + '\n';
        const auto xyz = run({QStringLiteral("-p"), QStringLiteral("6")}, llh);
        ASSERT_EQ(xyz.size(), 5);
        for (int i = 0; i < 4; ++i) {
            double x, y, z;
            // East, north, up as the message has them, in 2^-11 m.
            G2Pyrlo::LocalToGeocentric(lat, lon, vectors[i][1] * 2048, vectors[i][0] * 2048, vectors[i][2] * 2048, &x,
                                       &y, &z);
            EXPECT_NEAR(x, xyz[i + 1][0] - xyz[0][0], 0.001) << lat << " " << i;
            EXPECT_NEAR(y, xyz[i + 1][1] - xyz[0][1], 0.001) << lat << " " << i;
            EXPECT_NEAR(z, xyz[i + 1][2] - xyz[0][2], 0.001) << lat << " " << i;
        }
    }
}

// The baseline arrives as local east, north and up and is turned into geocentric axes with the
// latitude and longitude of the working position. The position message must therefore be fed
// before the RTK status.
TEST(PyrloBinary, RtkStatusGivesTheBaselineAtTheWorkingPosition)
{
    Driver d;
    d.feed(message("PVT1B", pvtPayload(Pvt{}))); // 50 N, 10 E
    // Byte 0 the solution flags, byte 14 announces no blocks; east, north,
    // up as the last twelve bytes before the check value... and two more.
    QByteArray p(15, '\0');
    p[0] = 0x01;
    QByteArray tail;
    // East 3 m, north 4 m and up 12 m in units of 1/2048 m. The length is the root of 9 + 16 +
    // 144, which is 13 and is checked below; turning the axes does not change it.
    for (std::int32_t v : {3 * 2048, 4 * 2048, 12 * 2048})
        H::WriteUInt32(tail, tail.size(), std::uint32_t(v), ByteOrder::Little);
    p += tail + QByteArray(2, '\0');
    d.feed(message("RTKSTATUS1B", p));
    double x, y, z;
    G2Pyrlo::LocalToGeocentric(50.0, 10.0, 4 * 2048, 3 * 2048, 12 * 2048, &x, &y, &z);
    EXPECT_DOUBLE_EQ(d.m_Working.m_Position.m_Baseline[0], x);
    EXPECT_DOUBLE_EQ(d.m_Working.m_Position.m_Baseline[1], y);
    EXPECT_DOUBLE_EQ(d.m_Working.m_Position.m_Baseline[2], z);
    EXPECT_EQ(d.m_Working.m_Correction.m_BaselineLengthValid, 1);
    EXPECT_NEAR(d.m_Working.m_Correction.m_BaselineLength, 13.0, 1e-9);

    p[0] = 0x02; // no solution: the baseline goes
    // The same driver still holds the baseline of the first message, so this checks that it is
    // cleared and not merely left unset.
    d.feed(message("RTKSTATUS1B", p));
    EXPECT_EQ(d.m_Working.m_Position.m_Baseline[0], 0.0);
    EXPECT_EQ(d.m_Working.m_Correction.m_BaselineLengthValid, 0);
}

// The driver runs on a clock that the test moves by hand, in milliseconds. While the status
// reports no lock, the time since the last lock is compared with 300000, and at that point the
// correction source changes from the satellite to IP.
TEST(PyrloBinary, LBandStatusSwitchesToIpAfterFiveMinutesUnlocked)
{
    // Builds a status message with the tracking state and satellite of choice. State 9 reads as
    // locked and state 4 as signal detection; satellite 2 has a known name and 77 has none.
    const auto status = [](int state, int satellite = 2) {
        QByteArray p(35, '\0');
        H::WriteUInt32(p, 0, 0x40000000u, ByteOrder::Little); // beam 256 << 22
        p[4] = char(satellite);
        p[5] = char(state);
        H::WriteUInt32(p, 6, 180, ByteOrder::Little); // 45 dB-Hz
        H::WriteUInt32(p, 14, 97, ByteOrder::Little);
        H::WriteUInt32(p, 18, 88, ByteOrder::Little);
        p[30] = char(0x5A);
        return message("ZRSTATUS1B", p);
    };
    CGPSConfig config;
    config.WorkingProfile.LBand.SourceAutoSwitch = 1;
    Driver d(&config);
    d.m_LBandConfig.m_Modes[1] = 0; // from the satellite
    d.setLockTime(d.clock.load());
    d.feed(status(9));
    // A reference into the working data, so the checks further down see what later messages have
    // changed.
    const G2DataLBandInfo& l = d.m_Working.m_LBand;
    EXPECT_EQ(l.m_TrackingState, QStringLiteral("Locked"));
    EXPECT_EQ(l.m_ServiceName, QStringLiteral("PAC-W, 143.5E"));
    EXPECT_EQ(l.m_ServiceCounter, 256u);
    EXPECT_DOUBLE_EQ(l.m_CN0, 45.0);
    EXPECT_DOUBLE_EQ(l.m_PercentA, 97.0);
    EXPECT_DOUBLE_EQ(l.m_PercentB, 88.0);
    EXPECT_EQ(l.m_StatusLast, 0x5A);

    // One millisecond short of five minutes: still no switch. The single step that follows reaches
    // exactly 300000, and that already counts.
    d.clock += 299999;
    d.feed(status(4));
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 0);
    EXPECT_EQ(l.m_TrackingState, QStringLiteral("Signal Detection"));
    d.clock += 1;
    d.feed(status(4));
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 1);
    EXPECT_EQ(d.m_LBandConfig.m_Modes[1], 1); // the source is IP now
    // The user goes back to the satellite: the count starts again from the
    // switch.
    d.m_LBandConfig.m_Modes[1] = 0;
    // Counted from the last lock this would be 301 s and would start a second switch at once.
    // Counted from the first switch it is one second, so the number of starts stays at 1.
    d.clock += 1000;
    d.feed(status(4));
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 1);
    d.clock += 300000;
    d.feed(status(4, 77));
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 2);
    EXPECT_EQ(l.m_ServiceName, QStringLiteral("Unknown"));

    // No switch without the profile's automatic switch, or from IP already.
    for (int variant : {0, 1}) {
        CGPSConfig c;
        c.WorkingProfile.LBand.SourceAutoSwitch = variant == 0 ? 0 : 1;
        Driver e(&c);
        e.m_LBandConfig.m_Modes[1] = variant == 0 ? 0 : 1;
        e.setLockTime(e.clock.load());
        e.clock += 600000;
        e.feed(status(4));
        EXPECT_EQ(e.SkelvarIpThreadStarts(), 0) << variant;
    }
}

// The list is a count byte and entries of twelve bytes: a 16-bit number, a double and two single
// bytes. Of 20 announced entries the first twelve are kept; of three, all three.
TEST(PyrloBinary, SatelliteListKeepsTwelveRows)
{
    for (int announced : {20, 3}) {
        QByteArray p(1, char(announced));
        for (int i = 0; i < announced; ++i) {
            QByteArray e(12, '\0');
            H::WriteUInt16(e, 0, unsigned(100 + i), ByteOrder::Little);
            // The fraction shows how the value becomes an integer: 1545.75 has to be stored as
            // 1545, cut off and not rounded up to 1546.
            H::WriteDouble(e, 2, 1545.75 + i, ByteOrder::Little);
            e[10] = char(i);
            // Values from 200 up do not fit a signed char, so this byte must be read back as
            // unsigned.
            e[11] = char(200 + i);
            p += e;
        }
        Driver d;
        d.feed(message("ZRSATLIST1B", p));
        const G2DataLBandInfo l = d.published().m_LBand;
        const int rows = std::min(announced, 12);
        EXPECT_EQ(l.m_ServiceSatCount, rows);
        for (int i = 0; i < rows; ++i) {
            EXPECT_EQ(l.m_HpSatellites[i], 100 + i);
            EXPECT_EQ(l.m_SatArray3[i], 1545 + i);
            EXPECT_EQ(l.m_SatValues[0][i], i);
            EXPECT_EQ(l.m_SatArray2[i], 200 + i);
        }
    }
    // Entries the frame does not hold are not read.
    QByteArray p(1, char(5));
    p += QByteArray(12 * 2 + 5, '\x01');
    Driver d;
    d.feed(message("ZRSATLIST1B", p));
    EXPECT_EQ(d.published().m_LBand.m_ServiceSatCount, 2);
}

// A list with a value an int cannot hold is refused whole: the table keeps
// the last good list, and the next good one is taken.
TEST(PyrloBinary, ASatelliteListPastAnIntIsRefused)
{
    const auto list = [](std::initializer_list<double> values) {
        QByteArray p(1, char(values.size()));
        int i = 0;
        for (double v : values) {
            QByteArray e(12, '\0');
            H::WriteUInt16(e, 0, unsigned(100 + i++), ByteOrder::Little);
            H::WriteDouble(e, 2, v, ByteOrder::Little);
            p += e;
        }
        return message("ZRSATLIST1B", p);
    };
    const struct
    {
        double value;
        bool taken;
        // The value after cutting off its fraction. Anything above -2147483649 and below
        // 2147483648 therefore still fits, such as 2147483647.9. The lowest int is written as a
        // difference because 2147483648 is itself no int.
        int stored;
    } cases[] = {
        {2147483647.9, true, 2147483647}, {-2147483648.9, true, -2147483647 - 1}, {2147483648.0, false, 0},
        {-2147483649.0, false, 0},        {1e300, false, 0},                      {std::nan(""), false, 0},
    };
    for (const auto& c : cases) {
        Driver d;
        d.feed(list({1545.0}));
        ASSERT_EQ(d.published().m_LBand.m_ServiceSatCount, 1);
        // The bad value comes second, after a good 1546. Had the list been stored entry by entry,
        // row 0 would now show 1546 and not the 1545 of the list before.
        const QByteArray frame = list({1546.0, c.value});
        int verdict = kNoReply;
        // Called directly and not through feed, so that the verdict starts as kNoReply and a
        // refusal can be told from a message that was simply not answered.
        d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        const G2DataLBandInfo l = d.published().m_LBand;
        if (c.taken) {
            EXPECT_EQ(l.m_ServiceSatCount, 2) << c.value;
            EXPECT_EQ(l.m_SatArray3[1], c.stored) << c.value;
            continue;
        }
        EXPECT_EQ(verdict, kRefused) << c.value;
        EXPECT_EQ(l.m_ServiceSatCount, 1) << c.value;
        EXPECT_EQ(l.m_SatArray3[0], 1545) << c.value;
        d.feed(list({1547.0}));
        EXPECT_EQ(d.published().m_LBand.m_SatArray3[0], 1547) << c.value;
    }
}

// Real frames are wrapped as echoes and the id taken from them is compared with the one known for
// the stream. When convbin is installed its marker name must agree as well.
TEST(PyrloBinary, EchoedRtcm3GivesTheStationRtklibReads)
{
    const QString gmsd = qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3"));
    const QString glo = qvtest::sharedData(QStringLiteral("gnss-logs/testglo.rtcm3"));
    if (gmsd.isEmpty() || glo.isEmpty())
        GTEST_SKIP() << "the recorded RTCM 3 streams are not there";
    const QList<QByteArray> frames = rtcm3Frames(gmsd);
    ASSERT_FALSE(frames.isEmpty());
    Driver d;
    int echoed = 0;
    for (const QByteArray& f : frames) {
        // In the first stream the messages checked are the antenna and receiver descriptors, which
        // carry the id directly after the message number.
        const int m = messageNumber(f);
        if (m != 1007 && m != 1008 && m != 1033)
            continue;
        ++echoed;
        EXPECT_EQ(echoedStation(d, '\x70' + f), QStringLiteral("611")) << m;
    }
    // Without this a recording that holds none of these messages would let the test pass with
    // nothing checked.
    EXPECT_GT(echoed, 0);
    const QString marker = convbinMarker(gmsd);
    if (!marker.isEmpty()) {
        // Compared as numbers, so leading zeros in the marker do not matter.
        EXPECT_EQ(marker.toInt(), 611) << marker.toStdString();
    }

    int zero = 0;
    for (const QByteArray& f : rtcm3Frames(glo)) {
        const int m = messageNumber(f);
        if (m != 1004 && m != 1005 && m != 1012)
            continue;
        ++zero;
        // Station 0 is a valid id and must appear as the text "0". The id was cleared before the
        // echo, so an empty text would mean that it was ignored.
        EXPECT_EQ(echoedStation(d, '\x70' + f), QStringLiteral("0")) << m;
    }
    EXPECT_GT(zero, 0);
    const QString gloMarker = convbinMarker(glo);
    if (!gloMarker.isEmpty()) {
        EXPECT_EQ(gloMarker.toInt(), 0);
    }
    // Every echo is counted, whatever its id.
    EXPECT_EQ(d.m_Working.m_Correction.m_Received, echoed + zero);
}

TEST(PyrloBinary, EchoedHeadersOfOtherFormats)
{
    const struct
    {
        const char* name;
        // The first byte is the code of the format and decides where the id is looked for; the
        // rest is the start of the correction message. For RTCM 2, 4A A5 gives type 4A >> 2 = 18
        // and station 2 * 256 + 165 = 677. For CMR the id is the low five bits of F7, 23. For 1017
        // it is the twelve bits 7B4, 1972.
        QByteArray echoed;
        const char* id; // "" none taken
    } cases[] = {
        // RTCM 2: preamble, type 18 and station 0x2A5 (677) over bytes 2 and 3.
        {"RTCM 2 type 18", QByteArray::fromHex("4066" "4a" "a5" "0000"), "677"},
        {"RTCM 2 type 1", QByteArray::fromHex("4066" "05" "01" "0000"), "257"},
        {"RTCM 2 type 31 has no id of ours", QByteArray::fromHex("4066" "7e" "01" "0000"), ""},
        {"CMR", QByteArray::fromHex("6002" "93" "00" "f7"), "23"},
        {"CMR without its sync byte", QByteArray::fromHex("6002" "92" "00" "f7"), ""},
        {"RTCM 3 1017 keeps its id further on", QByteArray::fromHex("70d3001a" "3f90" "00000000" "7b40"), "1972"},
        {"RTCM 3 1019 names no station", QByteArray::fromHex("70d3001a" "3fb" "0" "26"), ""},
        {"0x10", QByteArray::fromHex("10" "0000000000000000000000" "ff07"), "1023"},
        {"0x50", QByteArray::fromHex("50000000" "2a04"), "42"},
        {"0x90", QByteArray::fromHex("900000000000" "0101"), "257"},
        {"an unknown code", QByteArray::fromHex("20000000000000"), ""},
        {"too short to hold its id", QByteArray::fromHex("10000000"), ""},
    };
    for (const auto& c : cases) {
        Driver d;
        EXPECT_EQ(echoedStation(d, c.echoed), QLatin1String(c.id)) << c.name;
        // The echo counts as received even when no id could be taken from it.
        EXPECT_EQ(d.m_Working.m_Correction.m_Received, 1) << c.name;
    }
    // The same id again leaves the text as it is.
    Driver d;
    d.m_Working.m_Correction.m_StationId = QStringLiteral("0677");
    // This echo carries station 677. The stored "0677" is the same number in another spelling, so
    // it must not be replaced by "677".
    d.feed(message("ECHODGPSB", QByteArray::fromHex("40664aa50000")));
    EXPECT_EQ(d.m_Working.m_Correction.m_StationId, QStringLiteral("0677"));
}

TEST(PyrloBinary, UnknownAndLongHeadersAreNotMessages)
{
    Driver d;
    d.pend("[OUTPUT]FOOB,ONCE\r\n");
    EXPECT_EQ(d.feed(message("FOOB", QByteArray(10, '\0'))), -1);
    // A header over 49 characters makes a text line, which has no header.
    const QByteArray name = QByteArray(49, 'X') + 'B';
    d.pend("[OUTPUT]" + name + ",ONCE\r\n");
    EXPECT_EQ(d.feed(message(name, pvtPayload(Pvt{}))), -1);
    QByteArray unprintable = message("PV\x01T1B", pvtPayload(Pvt{}));
    d.pend("[OUTPUT]PV\x01T1B,ONCE\r\n");
    EXPECT_EQ(d.feed(unprintable), -1);
    EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0);
}

// Every cut copy and every one-byte change of a message of each kind is
// dropped: nothing published, no wait ended. (CRC-16 catches every change
// of a single byte.)
TEST(PyrloBinary, CutOrChangedCopiesOfEveryMessageAreDropped)
{
    QByteArray rtk(29, '\0');
    rtk[0] = 1;
    const QList<QPair<QByteArray, QByteArray>> kinds = {
        {"PVT1B", pvtPayload(Pvt{})},
        {"CHNLSTATUS1B", channelPayload(1, sat(5, 45, 270, {sig(0, 12, 180)}))},
        {"RTKSTATUS1B", rtk},
        {"ZRSTATUS1B", QByteArray(35, '\x09')},
        {"ZRSATLIST1B", QByteArray(1, '\x01') + QByteArray(12, '\x02')},
    };
    for (const auto& k : kinds) {
        const QByteArray whole = message(k.first, k.second);
        const QByteArray pending = "[OUTPUT]" + k.first + ",ONCE\r\n";
        {
            Driver d;
            d.pend(pending);
            // First the unchanged message has to end the wait. Otherwise the -1 expected for each
            // damaged copy below would prove nothing.
            ASSERT_EQ(d.feed(whole), 0) << k.first.constData();
        }
        // Eleven bytes hold "[PVT1B]" and four more, but end inside the longer names such as
        // "[CHNLSTATUS1B]". The cuts thus fall in the header, the payload and the check digits.
        for (qsizetype n = 11; n < whole.size(); ++n) {
            Driver d;
            d.pend(pending);
            EXPECT_EQ(d.feed(whole.left(n)), -1) << k.first.constData() << " cut at " << n;
        }
        // The name and its two brackets, so changes start at the first byte behind the header. A
        // change in the name would test the lookup of the name and not the check value.
        const qsizetype header = k.first.size() + 2;
        for (qsizetype i = header; i < whole.size(); ++i) {
            QByteArray changed = whole;
            // Flipping the lowest bit turns a check digit 0 into 1, which is still hexadecimal,
            // and an A into @, which is not. Both kinds have to be rejected.
            changed[i] = char(changed[i] ^ 0x01);
            Driver d;
            d.pend(pending);
            EXPECT_EQ(d.feed(changed), -1) << k.first.constData() << " changed at " << i;
            EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0);
            EXPECT_EQ(d.published().m_LBand.m_ServiceSatCount, 0);
        }
    }
}
