// The extended Pellago driver's parse slot: a mixed recorded stream in
// chunks of every size against the first Pellago driver's positions, the
// transformation messages it passes on, the tilt and heading of "@VXPOSE",
// the stored GET values, the L-band line and the simulated receiver.

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <mutex>

#include "PellagoTestSupport.h"
#include "coordsys/RtcmFrames.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "support/RecordedLogs.h"
#include "support/TestSupport.h"

namespace {

using pellago::Parser;
using pellago::Parser2;

constexpr std::uint32_t kBinaryModel1 = 0x80010001;  // first driver, BESTPOSB
constexpr std::uint32_t kNmeaModel1 = 0x80110004;    // first driver, NMEA
constexpr std::uint32_t kBinaryModel2 = 0x80010010;  // extended, BESTPOSB
constexpr std::uint32_t kNoTimeModel2 = 0x80010004;  // extended, no GST/ZDA
constexpr std::uint32_t kNmeaModel2 = 0x02000004;    // extended, GGA
constexpr std::uint32_t kSwappedModel2 = 0x02000008; // extended, swapped tilt axes
constexpr std::uint32_t kSimulatedModel = 0x80010020;

// One published position cut down to the values that both drivers have to agree on. The time is
// kept as GPS week and whole seconds, so it compares without rounding.
struct Fix
{
    int week;
    unsigned seconds;
    int solution;
    double lat, lon, height;
    // Compares the doubles exactly, with no tolerance: a test that compares lists of fixes needs
    // the same values from both drivers to the last bit, and in the same order.
    bool operator==(const Fix&) const = default;
};

// The positions a driver publishes while the body runs.
class Collector
{
public:
    // Replaces the position hook that the drivers share, after saving the whole set of services
    // for the destructor. The hook captures this object, so a Collector has to be declared before
    // the driver it listens to; it is then destroyed after that driver.
    Collector()
    {
        m_saved = driverServices();
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& data, int mode, int) {
            // Publications in another mode are left out, so the lists compared later hold mode 1
            // positions alone.
            if (mode != 1)
                return;
            int week = 0;
            unsigned seconds = 0;
            G2BaseHelpers::DateToGpsTime(data.m_Position.GetTime(), &week, &seconds);
            const G2DataPosGeod& g = data.m_Position.m_Geod;
            // The hook appends and take() empties the same list, so both hold this lock while they
            // touch it.
            std::lock_guard<std::mutex> lock(m_lock);
            m_fixes.append({week, seconds, data.m_Position.m_SolutionType, g.m_Lat, g.m_Lon, g.m_Height});
        };
    }
    // Puts back every service, not just the hook, so the next driver in the same process does not
    // call into a dead object.
    ~Collector() { driverServices() = m_saved; }
    // Hands out the fixes gathered so far and empties the list; a second call returns only what
    // was published in between.
    QList<Fix> take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        QList<Fix> out = m_fixes;
        m_fixes.clear();
        return out;
    }

private:
    G2DriverServices m_saved;
    std::mutex m_lock;
    QList<Fix> m_fixes;
};

// A file that cannot be opened gives an empty array, which the caller takes as a reason to skip
// the test.
QByteArray sharedLog(const char* name)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs")) + u'/' + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies the bytes, so the vector may be a temporary that ends with the calling expression.
QByteArray bytesOf(const std::vector<unsigned char>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// One body of each transformation message, as the coordinate-system tests
// build them.
QList<Parser2::Rtcm> transformationMessages()
{
    using namespace rtcmtest;
    // The same grid parameters go into the bodies of 1023 and 1024.
    GridRaw g;
    g.spacing1 = 10;
    g.spacing2 = 10;
    // These are bare message bodies paired with their numbers. pellago::vxrtcm() wraps them for
    // the stream, while the directly fed decoder takes them as they are.
    return {
        {1021, bytesOf(datumBody(1021, besselShift()))},
        {1022, bytesOf(datumBody(1022, besselShift()))},
        {1023, bytesOf(gridBody(1023, g))},
        {1024, bytesOf(gridBody(1024, g))},
        {1025, bytesOf(tmBody(1, 0, rawAngle(0), rawAngle(9), rawScale(0.9996), 500000000, 0))},
        {1026, bytesOf(lccBody(2, 1, rawAngle(46.5), rawAngle(3), rawAngle(44), rawAngle(49), 700000000, 6600000000))},
        {1027, bytesOf(omBody(3, 2, 1, rawAngle(46), rawAngle(8), std::uint64_t(rawAngle(90)), 0, rawScale(1.0), 600000000,
                              200000000))},
    };
}

// Fills the profile fields that the tests share. The drivers get a pointer to this config, and
// each caller here completes it before constructing the driver.
void configure(CGPSConfig& config, std::uint32_t model, int mode = 4)
{
    structProfileG2& p = config.WorkingProfile;
    p.Model = model;
    p.Mode = mode;
    p.Correction.Mode = 4;
    p.Antenna.Height = 0;
}

// Gives the reference positions: the first driver gets one whole frame per feed, so nothing has to
// be put together from pieces. The fixes are taken while the driver still exists.
QList<Fix> firstDriverFixes(std::uint32_t model, const QList<QByteArray>& frames)
{
    Collector c;
    CGPSConfig config;
    configure(config, model);
    Parser d(&config);
    for (const QByteArray& f : frames)
        d.feed(f);
    return c.take();
}

// Runs the extended driver over the stream cut into pieces of the given size and returns its
// positions. The chunk has to be positive, or the loop would not advance. Either output pointer
// may be null when the caller does not need that result.
QList<Fix> extendedFixes(std::uint32_t model, const QByteArray& stream, int chunk, QList<Parser2::Rtcm>* rtcm,
                         int* received)
{
    Collector c;
    CGPSConfig config;
    configure(config, model);
    Parser2 d(&config);
    // The last piece is cut to what is left: 20 bytes in chunks of 7 go in as 7, 7 and 6.
    for (qsizetype at = 0; at < stream.size(); at += chunk)
        d.feed(QByteArray(stream.constData() + at, std::min<qsizetype>(chunk, stream.size() - at)));
    // The messages passed on live in the driver, so they are copied out before it goes out of
    // scope.
    if (rtcm)
        *rtcm = d.rtcm;
    if (received)
        *received = d.RtcmMessages().Received();
    return c.take();
}

} // namespace

TEST(Pellago2Parse, MixedStreamGivesTheFirstDriversPositions)
{
    const QByteArray oemv = sharedLog("oemv_200911218.gps");
    const QByteArray ubx = sharedLog("ubx_20080526.ubx");
    if (oemv.isEmpty() || ubx.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps or ubx_20080526.ubx is absent";
    const QList<QByteArray> binary = qvtest::NovatelFramesOf(oemv);
    QList<QByteArray> nmea;
    for (const QString& s : qvtest::NmeaSentencesOf(ubx, 100000))
        nmea.append(s.toLatin1());
    const QList<Parser2::Rtcm> messages = transformationMessages();
    // A log with few usable frames would make the comparisons below mean little, so this stops the
    // test early.
    ASSERT_GT(binary.size(), 100);
    ASSERT_GT(nmea.size(), 100);

    // Binary logs, sentences, answers and transformation frames in turn.
    QByteArray stream;
    QList<Parser2::Rtcm> sent;
    // The longer list sets the number of rounds; the shorter one runs out and the rest of the
    // stream goes on without it.
    const qsizetype rounds = std::max(binary.size(), nmea.size());
    for (qsizetype i = 0; i < rounds; ++i) {
        if (i < binary.size())
            stream += binary[i];
        if (i < nmea.size())
            stream += nmea[i] + "\r\n";
        if (i % 50 == 0)
            stream += "@GNSS,GET,DEVICE.INFO.SERIAL,OK,42\r\n";
        // The size of the sent list is also the index of the next message. One goes out at i = 0,
        // 97, 194 and so on up to 582, so all seven need at least 583 rounds; the assertion after
        // the loop catches logs that are too short.
        if (i % 97 == 0 && sent.size() < messages.size()) {
            stream += pellago::vxrtcm(messages[sent.size()].number, messages[sent.size()].payload);
            sent.append(messages[sent.size()]);
        }
    }
    ASSERT_EQ(sent.size(), messages.size());

    // Each reference gets only its own kind of frame. The extended driver sees both kinds mixed,
    // so it matches only if its model picks the right one and ignores the other.
    const QList<Fix> fromBinary = firstDriverFixes(kBinaryModel1, binary);
    const QList<Fix> fromGga = firstDriverFixes(kNmeaModel1, nmea);
    // Two empty lists would compare equal, so both references must hold a fair number of positions
    // first.
    ASSERT_GT(fromBinary.size(), 10);
    ASSERT_GT(fromGga.size(), 10);
    // What the set makes of the messages handed to it directly.
    CRTCMTransformaitonMessages direct;
    for (const Parser2::Rtcm& m : messages)
        direct.DecodeMessage(m.number, 12, reinterpret_cast<const unsigned char*>(m.payload.constData()),
                             std::size_t(m.payload.size()));
    // With zero here, the later comparison of the received state would also pass for a driver that
    // decodes nothing.
    ASSERT_NE(direct.Received(), 0);

    // Chunks that, with what an incomplete frame leaves, never overflow.
    for (int chunk : {1, 7, 333, 4093, 20011}) {
        QList<Parser2::Rtcm> passed;
        int received = 0;
        EXPECT_EQ(extendedFixes(kBinaryModel2, stream, chunk, &passed, &received), fromBinary) << "chunk " << chunk;
        EXPECT_EQ(passed, sent) << "chunk " << chunk;
        EXPECT_EQ(received, direct.Received()) << "chunk " << chunk;
        EXPECT_EQ(extendedFixes(kNmeaModel2, stream, chunk, nullptr, nullptr), fromGga) << "chunk " << chunk;
    }

    // 50,000-byte chunks: each keeps only its last 40,000 bytes, so the
    // positions are the first driver's for the frames wholly inside those.
    constexpr int kChunk = 50000;
    // The last chunk must be full too, because the kept part is counted from its end. A last chunk
    // of 45,000 bytes would keep those from 5,000 on, while the calculation below assumes 10,000.
    QByteArray padded = stream;
    while (padded.size() % kChunk != 0)
        padded += '\n';
    QList<QByteArray> kept;
    qsizetype at = 0;
    for (const QByteArray& f : binary) {
        // The search starts where the previous frame ended, so a frame whose bytes occur twice is
        // matched in stream order.
        const qsizetype start = stream.indexOf(f, at);
        ASSERT_GE(start, 0);
        at = start + f.size();
        // The integer division rounds down to the start of the chunk. A frame at 123,456 lies in
        // the chunk from 100,000, whose kept part starts at 110,000, so it counts if it ends by
        // 150,000. A frame that runs across 150,000 is dropped, as the next chunk loses its first
        // 10,000 bytes.
        const qsizetype chunkStart = start / kChunk * kChunk;
        const qsizetype keptFrom = chunkStart + kChunk - 40000;
        if (start >= keptFrom && at <= chunkStart + kChunk)
            kept.append(f);
    }
    // At least one frame must be lost, otherwise this part would not exercise the overflow at all.
    ASSERT_LT(kept.size(), binary.size());
    EXPECT_EQ(extendedFixes(kBinaryModel2, padded, kChunk, nullptr, nullptr), firstDriverFixes(kBinaryModel1, kept));

    // A flipped bit in one BESTPOS loses that epoch and nothing else.
    qsizetype best = -1;
    int index = 0;
    // Bytes 4 and 5 of a binary log hold its message ID, low byte first, so 42 followed by 0 is
    // BESTPOS. The loop stops at the first one.
    for (; index < binary.size(); ++index)
        if (static_cast<unsigned char>(binary[index][4]) == 42 && binary[index][5] == 0)
            break;
    ASSERT_LT(index, binary.size());
    best = stream.indexOf(binary[index]);
    QByteArray damaged = stream;
    // Byte 40 lies in the body, behind the header, so the frame keeps its sync bytes and length
    // and only its checksum no longer fits.
    damaged[best + 40] = char(damaged[best + 40] ^ 0x10);
    // The expected result is what the first driver makes of the same logs with that one frame
    // taken out.
    QList<QByteArray> without = binary;
    without.removeAt(index);
    QList<Parser2::Rtcm> passed;
    EXPECT_EQ(extendedFixes(kBinaryModel2, damaged, 4093, &passed, nullptr), firstDriverFixes(kBinaryModel1, without));
    EXPECT_EQ(passed, sent);
}

// Feeds single pose lines and checks the tilt, the limit flag and the heading derived from them,
// then how the tilt carries over into a position epoch.
TEST(Pellago2Parse, PoseGivesTiltAndTheHeadingOfItsAxes)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        const char* line;
        // The tilts are the expected results, field6 repeats the heading in the line, and offset
        // is the number of degrees expected on top: 0 where field 11 is 1, otherwise 180 on the
        // compensating models.
        double tiltX, tiltY, field6, offset;
        int overLimit;
        int flag4; // bit 4 of the status flags
    };
    // Fields: 3 and 4 the angles, 6 the heading, 8 the tilt state, 11 the
    // heading reference.
    const Case cases[] = {
        {"normal, field 11 = 1", kNmeaModel2, "@VXPOSE,1,2.0,3.0,0,45.0,0,1,0,0,1*00", 3.0, 2.0, 45.0, 0.0, 1, 0},
        {"normal, no field 11", kNmeaModel2, "@VXPOSE,1,2.0,3.0,0,45.0,0,0,0*00", 3.0, 2.0, 45.0, 180.0, 1, 4},
        {"normal, field 11 = 0", kNmeaModel2, "@VXPOSE,1,0.1,0.2,0,300.0,0,0,0,0,0", 0.2, 0.1, 300.0, 180.0, 0, 4},
        {"swapped axes", kSwappedModel2, "@VXPOSE,1,2.0,3.0,0,45.0,0,0,0,0,1", -2.0, 3.0, 45.0, 0.0, 1, 0},
        {"binary model", kBinaryModel2, "@VXPOSE,1,-1.5,0.25,0,10.0,0,1,0,0,1", 0.25, -1.5, 10.0, 0.0, 1, 0},
    };
    for (const Case& c : cases) {
        CGPSConfig config;
        configure(config, c.model);
        config.WorkingProfile.ElectronicBubble.Enable = 1;
        config.WorkingProfile.ElectronicBubble.TiltReject = 1;
        config.WorkingProfile.ElectronicBubble.TiltRejectValue = 1.0;
        Parser2 d(&config);
        // Bit 4 is set beforehand, so the checks can tell a pose that clears it from one that
        // leaves it alone.
        d.m_Working.m_Position.m_Flags = 4;
        // No command is pending, so the line answers nothing and the verdict is -1.
        EXPECT_EQ(d.feed(QByteArray(c.line) + "\r\n"), -1) << c.name;
        const G2DataPosition& pos = d.published().m_Position;
        EXPECT_DOUBLE_EQ(pos.m_TiltX, c.tiltX) << c.name;
        EXPECT_DOUBLE_EQ(pos.m_TiltY, c.tiltY) << c.name;
        EXPECT_EQ(pos.m_TiltOverLimit, c.overLimit) << c.name;
        // The direction of the tilt, measured from the Y axis. The first row has X 3 and Y 2:
        // atan2 gives 56.31 degrees, and 360 - 56.31 leaves 303.69 after the reduction.
        const double azimuth = std::fmod(360.0 - std::atan2(c.tiltX, c.tiltY) * 180.0 / M_PI + 720.0, 360.0);
        const bool compensates = c.model != kSwappedModel2;
        if (compensates) {
            // In the first row 45 - 303.69 + 0 + 720 is 461.31, so the heading is 101.31; the
            // second row adds 180 and gets 281.31. Since fmod keeps the sign of its argument, the
            // 720 is needed to keep the result out of the negative range.
            EXPECT_NEAR(pos.m_Heading, std::fmod(c.field6 - azimuth + c.offset + 720.0, 360.0), 1e-9) << c.name;
            EXPECT_EQ(pos.m_HeadingValid, 1) << c.name;
            // The flag goes out with the next position.
            EXPECT_EQ(d.m_Working.m_Position.m_Flags & 4, c.flag4) << c.name;
        } else {
            // The swapped-axis models do not compensate: no heading.
            EXPECT_EQ(pos.m_HeadingValid, 0) << c.name;
            EXPECT_EQ(pos.m_Heading, 0.0) << c.name;
            EXPECT_EQ(d.m_Working.m_Position.m_Flags & 4, 4) << c.name;
        }
    }

    // The next GGA epoch keeps the pose's tilt; without the electronic
    // bubble the angles are not taken and no epoch is over the tilt limit.
    for (int bubble : {1, 0}) {
        CGPSConfig config;
        configure(config, kNmeaModel2);
        config.WorkingProfile.ElectronicBubble.Enable = bubble;
        config.WorkingProfile.ElectronicBubble.TiltRejectValue = 1.0;
        Parser2 d(&config);
        // Both lines go in with one feed, and the pose ends in a lone carriage return, which has
        // to be enough to end a line.
        d.feed("@VXPOSE,1,2.0,3.0,0,45.0,0,1,0,0,1\r" + pellago::gga(4, 1) + "\r\n");
        const G2DataPosition pos = d.published().m_Position;
        EXPECT_EQ(pos.m_SolutionType, G2SolRtkFixed) << bubble;
        EXPECT_EQ(pos.m_TiltX, bubble ? 3.0 : 0.0) << bubble;
        EXPECT_EQ(pos.m_TiltY, bubble ? 2.0 : 0.0) << bubble;
        EXPECT_EQ(pos.m_TiltOverLimit, bubble ? 1 : 0) << bubble;
    }
}

// One driver serves all rows, so values stay from row to row and the order of the table matters.
TEST(Pellago2Parse, GetAnswersStoreTheirValues)
{
    CGPSConfig config;
    configure(config, kBinaryModel2, 16);
    // The answer with the local address carries no port; the check of that row expects this one
    // from the profile.
    config.WorkingProfile.PPP.Port = 2101;
    // All sixteen bits are set so that the row with the board model can show which one it clears.
    config.CurrentModel.CorrectionFormats = 0xFFFF;
    Parser2 d(&config);
    struct Case
    {
        const char* pending;
        const char* line;
        // The expected return of feed(): 0 when the line answers the pending command, 1 when it
        // refuses it, -1 when it does not answer it.
        int verdict;
        std::function<bool()> check;
    };
    // Some rows rest on earlier ones: the refusal must leave the BASE stored before it, and
    // disabling BEIDOU must leave the 16 that GALILEO set. A refusal can still store something, as
    // the 208 of STARTRECORD shows. Of the two baud rates, 57600 has a code and 4800 gives 0. Rows
    // whose check is simply true test the verdict alone.
    const Case cases[] = {
        {"GET,DEVICE.SYS_MODE", "@GNSS,GET,DEVICE.SYS_MODE,OK,BASE", 0, [&] { return d.m_SystemMode == 1; }},
        // A refusal keeps the value and needs no field 5.
        {"GET,DEVICE.SYS_MODE", "@GNSS,GET,DEVICE.SYS_MODE,ERROR", 1, [&] { return d.m_SystemMode == 1; }},
        {"GET,DEVICE.CUR_DATALINK", "@GNSS,GET,DEVICE.CUR_DATALINK,OK,DUAL", 0,
         [&] { return d.m_CurrentDataLink == 5; }},
        // Another key's answer is stored but does not answer.
        {"GET,DISK.TYPE", "@GNSS,GET,DEVICE.CUR_DATALINK,OK,UHF", -1, [&] { return d.m_CurrentDataLink == 2; }},
        {"GET,DISK.TYPE", "@GNSS,GET,DISK.TYPE,OK,SDCARD", 0, [&] { return d.m_DiskType == 1; }},
        {"GET,DISK.FREESPACE", "@GNSS,GET,DISK.FREESPACE,OK,123456", 0,
         [&] { return d.m_SdFreeSpace == 123456 && d.m_InternalFreeSpace == 123456; }},
        {"GET,GPS.INFO.MODEL", "@GNSS,GET,GPS.INFO.MODEL,OK,novatel oem7", 0,
         [&] {
             // The model text is stored in capitals, and this board takes bit 0x1000 out of the
             // correction formats: 0xFFFF becomes 0xEFFF.
             return d.m_NovatelBoard == 1 && d.m_Hardware.m_Info[5] == u"NOVATEL OEM7" &&
                    config.CurrentModel.CorrectionFormats == 0xEFFF;
         }},
        {"GET,NETWORK.INFO.MODEL", "@GNSS,GET,NETWORK.INFO.MODEL,OK,ME909", 0,
         [&] { return d.m_Hardware.m_Options[6] == u"ME909"; }},
        {"GET,ANTENNA.HL1", "@GNSS,GET,ANTENNA.HL1,OK,623", 0, [&] { return std::fabs(d.m_AntennaHl1 - 62.3) < 1e-9; }},
        {"GET,GPS.BASE.POSITION", "@GNSS,GET,GPS.BASE.POSITION,OK,REPEAT,8.5|47.25|455.5", 0,
         [&] {
             // The answer lists longitude first, then latitude and height.
             return d.m_BasePosition.m_Lat == 47.25 && d.m_BasePosition.m_Lon == 8.5 &&
                    d.m_BasePosition.m_Height == 455.5;
         }},
        {"GET,EXTERNAL.BAUD", "@GNSS,GET,EXTERNAL.BAUD,OK,57600", 0, [&] { return d.m_ExternalBaudCode == 0x40000; }},
        {"GET,EXTERNAL.BAUD", "@GNSS,GET,EXTERNAL.BAUD,OK,4800", 0, [&] { return d.m_ExternalBaudCode == 0; }},
        {"GET,DEVICE.LOGLIST",
         "@GNSS,GET,DEVICE.LOGLIST,OK,GGA:1000|GSA:0|GSV:5000|ZDA:60000|GST:2000|GLL:0|RMC:1234|VTG:30000", 0,
         [&] {
             // Each interval becomes a rate code: 1000 gives 16, 2000 gives 32, 5000 gives 64,
             // 30000 gives 512 and 60000 gives 1024. Zero and an interval without a code, such as
             // 1234, give 0. In the next row GSA and GGA have changed places and are passed over,
             // but GSV stands in its own third place and goes from 64 to 16.
             return d.m_NmeaRateGga == 16 && d.m_NmeaRateGsa == 0 && d.m_NmeaRateGsv == 64 && d.m_NmeaRateZda == 1024 &&
                    d.m_NmeaRateGst == 32 && d.m_NmeaRateGll == 0 && d.m_NmeaRateRmc == 0 && d.m_NmeaRateVtg == 512;
         }},
        // Pairs out of their order set nothing (the earlier rates stay).
        {"GET,DEVICE.LOGLIST", "@GNSS,GET,DEVICE.LOGLIST,OK,GSA:1000|GGA:2000|GSV:1000", 0,
         [&] { return d.m_NmeaRateGga == 16 && d.m_NmeaRateGsa == 0 && d.m_NmeaRateGsv == 16; }},
        {"GET,SENSOR.INFO.HARDWARE_VER", "@GNSS,GET,SENSOR.INFO.HARDWARE_VER,OK,0", 0,
         [&] { return d.m_TiltSensorPresent == 0 && d.HasTiltCompensation() == 0; }},
        {"GET,NETWORK.LOCAL_IP", "@GNSS,GET,NETWORK.LOCAL_IP,OK,10.1.2.3", 0,
         [&] {
             return d.m_Working.m_Correction.m_NetAddress == u"10.1.2.3" && d.m_Working.m_Correction.m_NetPort == 2101;
         }},
        {"GET,DEVICE.RECORD.STATUS", "@GNSS,GET,DEVICE.RECORD.STATUS,OK,503", 0, [&] { return d.m_RecordStatus == 503; }},
        {"SET,DEVICE.RECORD.STARTRECORD", "@GNSS,SET,DEVICE.RECORD.STARTRECORD,ERROR,208", 1,
         [&] { return d.m_RecordStatus == 208; }},
        {"GET,GPS.GALILEO", "@GNSS,GET,GPS.GALILEO,OK,ENABLE", 0, [&] { return d.m_ConstellationFlags == 16; }},
        {"GET,GPS.BEIDOU", "@GNSS,GET,GPS.BEIDOU,OK,DISABLE", 0, [&] { return d.m_ConstellationFlags == 16; }},
        {"SET,NETWORK.RESET", "@SET,NETWORK.RESET,OK", 0, [] { return true; }},
        {"LOG,GSA,ONCE", "$GPGSA,A,3,01,02,03,04,,,,,,,,,9999.0,9999.0,9999.0*00", 0,
         [&] { return d.m_Working.m_Satellites.m_Pdop == 0.0; }},
        {"SET,DEVICE.FORMAT,INTERNAL", "WRITE FILE SUCCESSFUL", 0, [] { return true; }},
    };
    for (const Case& c : cases) {
        // The verdict depends on the command pending at that moment, so it is set before the line
        // is fed.
        d.pend(c.pending);
        EXPECT_EQ(d.feed(QByteArray(c.line) + "\r\n"), c.verdict) << c.line;
        EXPECT_TRUE(c.check()) << c.line;
    }
}

TEST(Pellago2Parse, SentencesByModel)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        QByteArray line;
        std::function<bool(const G2Data&)> check;
    };
    // This line and the GST below are each fed to two models, so a different result can come only
    // from the model.
    const QByteArray zda = "$GPZDA,120000.00,20,12,2026,00,00*00";
    const QByteArray gst = "$GPGST,120000.00,1.0,2.0,3.0,4.0,0.011,0.012,0.013*00";
    // In the GST row the last three values are the deviations of latitude, longitude and height.
    // In the VTG row 36.0 km/h has to arrive as 10 m/s.
    const Case cases[] = {
        {"GGA quality 7 is autonomous", kNmeaModel2, pellago::gga(7, 0),
         [](const G2Data& d) { return d.m_Position.m_SolutionType == G2SolAutonomous; }},
        {"GGA quality 6 is no fix", kNmeaModel2, pellago::gga(6, 0),
         [](const G2Data& d) { return d.m_Position.m_SolutionType == G2SolNone; }},
        {"GGA quality 4 is fixed", kNmeaModel2, pellago::gga(4, 1),
         [](const G2Data& d) { return d.m_Position.m_SolutionType == G2SolRtkFixed; }},
        {"GGA not read on a binary model", kBinaryModel2, pellago::gga(4, 1),
         [](const G2Data& d) { return d.m_Position.m_SolutionType == G2SolNone; }},
        {"ZDA sets the time", kBinaryModel2, zda,
         [](const G2Data& d) { return d.m_Position.GetTime().GetYear() == 2026; }},
        {"ZDA ignored on 0x80010004", kNoTimeModel2, zda,
         [](const G2Data& d) { return d.m_Position.GetTime().GetYear() != 2026; }},
        {"GST sets the deviations", kBinaryModel2, gst,
         [](const G2Data& d) { return d.m_Position.m_Geod.m_SdLat == 0.011 && d.m_Position.m_Geod.m_SdHeight == 0.013; }},
        {"GST ignored on 0x80010004", kNoTimeModel2, gst,
         [](const G2Data& d) { return d.m_Position.m_Geod.m_SdLat == 0.0; }},
        {"VTG course and speed", kNoTimeModel2, "$GPVTG,90.0,T,,M,1.0,N,36.0,K,A*00",
         [](const G2Data& d) { return d.m_Position.m_Course == 90.0 && std::fabs(d.m_Position.m_Speed - 10.0) < 1e-12; }},
    };
    for (const Case& c : cases) {
        // Each row gets its own config and driver, so a value left by one sentence cannot satisfy
        // the check of another.
        CGPSConfig config;
        configure(config, c.model);
        Parser2 d(&config);
        d.feed(c.line + "\r\n");
        // Only a position epoch publishes these; the working record holds them.
        EXPECT_TRUE(c.check(d.m_Working)) << c.name;
    }
}

TEST(Pellago2Parse, LBandLine)
{
    CGPSConfig config;
    configure(config, kNmeaModel2);
    Parser2 d(&config);
    // A complete line comes first so that the short one has something to clear.
    d.feed("@VXLBD,1545.5225,SVC7,3,4,6,7,8*00\r\n@VXLBD,1.0\r\n");
    d.feed("@GNSS,GET,X,OK,1\r\n");
    // The second line has only its frequency: the rest cleared.
    const G2DataLBandInfo& l = d.published().m_LBand;
    // The line gives the frequency in MHz and the record holds Hz, so 1.0 becomes 1,000,000.
    EXPECT_EQ(l.m_Frequency, 1000000.0);
    EXPECT_EQ(l.m_TrackingState, u"Unknown");
    EXPECT_EQ(l.m_StatusLast, 0);
    d.feed("@VXLBD,1545.5225,SVC7,3,4,6,7,8\r\n@GNSS,GET,X,OK,1\r\n");
    const G2DataLBandInfo& m = d.published().m_LBand;
    EXPECT_DOUBLE_EQ(m.m_Frequency, 1545522500.0);
    EXPECT_EQ(m.m_ServiceId, u"SVC7");
    EXPECT_EQ(m.m_TrackingState, u"RTK integer fixed");
    // The first number after the service name, 3, lands here, while 4, 7 and 8 fill the three
    // status values in that order.
    EXPECT_EQ(m.m_StatusLast, 3);
    EXPECT_EQ(m.m_StatusValues[0], 4);
    EXPECT_EQ(m.m_StatusValues[1], 7);
    EXPECT_EQ(m.m_StatusValues[2], 8);
}

// The logs fed below carry other coordinates and no solution, yet the published fixes must be
// fixed ones close to one built-in place.
TEST(Pellago2Parse, SimulatedReceiverMakesUpItsFix)
{
    Collector c;
    CGPSConfig config;
    configure(config, kSimulatedModel, 32);
    Parser2 d(&config);
    d.pend("LOG,GSA,ONCE");
    // The sentence names no satellites, but it still answers the pending command.
    EXPECT_EQ(d.feed("$GPGSA,A,1,,,,,,,,,,,,,,,*00\r\n"), 0);
    for (int i = 0; i < 20; ++i)
        d.feed(pellago::bestPos(1, 0, 10.0, 20.0, 30.0, 0.0f, 3, 2100, 1000u * unsigned(i), 0.0f));
    const QList<Fix> fixes = c.take();
    // Each log must publish exactly one position, none dropped and none doubled.
    ASSERT_EQ(fixes.size(), 20);
    for (const Fix& f : fixes) {
        EXPECT_EQ(f.solution, G2SolRtkFixed);
        double e = 0, n = 0, u = 0;
        CGPSPosition::GeodeticToGeocentric(53.562502, 9.973679, 0, &e, &n, &u);
        double x = 0, y = 0, z = 0;
        CGPSPosition::GeodeticToGeocentric(f.lat, f.lon, 0, &x, &y, &z);
        // Both points are converted with height 0, so this is the distance in metres over the
        // ground, and it has to stay below 2.45 cm. The height has its own limits below.
        EXPECT_LT(std::hypot(x - e, y - n, z - u), 0.0245);
        // The made-up height stays between 19.975 and 20.023, whatever the logs say; the 1e-9 only
        // allows for rounding.
        EXPECT_GE(f.height, 19.975 - 1e-9);
        EXPECT_LE(f.height, 20.023 + 1e-9);
    }
    const G2Data data = d.published();
    // The satellite figures are made up as well: ten in use, all of them GPS, although the
    // sentence fed at the start listed none.
    EXPECT_EQ(data.m_Satellites.m_SatsUsed, 10);
    EXPECT_EQ(data.m_Satellites.GetCount(G2SysGps), 10);
    EXPECT_DOUBLE_EQ(data.m_Satellites.m_Hdop, 0.9);
    EXPECT_EQ(data.m_Correction.m_Age, 1.0);
}
