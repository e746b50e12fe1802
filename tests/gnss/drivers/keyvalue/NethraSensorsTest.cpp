// The tilt sensor, compass and shake measurement of the "#sic" driver: which
// models have them, calibration starts and progress, the "$PSIC,AAT," angles
// and the "$PSIC,SMC," positions of the shake measurement.

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cmath>
#include <mutex>

#include "NethraTestSupport.h"
#include "tools/base/QVBaseApp.h"

using namespace nethratest;

namespace {

using Lines = QList<QByteArray>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// Tilt corrections only move a rover's position.
class RoverApp : public CQVBaseApp
{
public:
    int GetInstrumentType() override { return 4; }
};

// Fields 3 to 16 of the sensor sentence; 6 heading, 7 and 8 the tilts, 15 progress.
QByteArray aat(const char* heading, const char* tiltX, const char* tiltY, const char* progress,
               const char* last = "0")
{
    return sentence(QByteArray("$PSIC,AAT,1,0.0,0.0,") + heading + "," + tiltX + "," + tiltY + ",0,0,0,0,0,1," +
                    progress + "," + last);
}

const QByteArray kGga = sentence("$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.000,M,47.500,M,1.5,0031");
// 16 fields with the checksum: the receiver's own ground point, status 3.
const QByteArray kSmc = sentence("$PSIC,SMC,123520.00,4807.040,N,01131.010,E,4,12,95.250,1.0,0032,0,0,3");
const QByteArray kSmcShort = sentence("$PSIC,SMC,123520.00,4807.040,N,01131.010,E,4,12,95.250,1.0,0032,0,3");

constexpr double kGgaLat = 48.0 + 7.038 / 60.0;
constexpr double kGgaLon = 11.0 + 31.0 / 60.0;
constexpr double kSmcLat = 48.0 + 7.040 / 60.0;
constexpr double kSmcLon = 11.0 + 31.010 / 60.0;

// Positions and tilt updates as the driver publishes them.
struct Published
{
    std::mutex lock;
    QList<G2Data> epochs;   // new positions
    QList<int> sensorOnly;  // tilt updates: their notify flag
    Published()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int notify) {
            std::lock_guard<std::mutex> g(lock);
            if (mode == 1)
                epochs.append(d);
            else
                sensorOnly.append(notify);
        };
    }
    ~Published() { driverServices().onPositionPublished = nullptr; }
};

struct Sensor
{
    RoverApp app;
    CGPSConfig config;
    Published seen;
    Nethra d;
    explicit Sensor(std::uint32_t model, int mode = 4) : d(&config)
    {
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = mode;
        p.Antenna.Model = 100; // user defined: no offsets
        p.Antenna.Height = 2.0;
        p.ElectronicBubble.Enable = 1;
        p.ElectronicBubble.TiltReject = 1;
        p.ElectronicBubble.TiltRejectValue = 0.5;
        p.ElectronicBubble.TiltCompensated = 1;
        d.m_CommandSet = 5;
    }
    G2DataPosition working() const { return d.m_Working.m_Position; }
};

// On a scripted receiver as well, for the commands.
struct Linked : Sensor
{
    FakeNethra fake;
    explicit Linked(std::uint32_t model, int mode = 4) : Sensor(model, mode) { EXPECT_TRUE(fake.open(d)); }
    void silence(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(fake.lock);
        fake.silent.insert(line);
    }
};

} // namespace

TEST(NethraSensors, ModelsAndModesThatHaveTheSensors)
{
    struct Case
    {
        std::uint32_t model;
        int mode;
        int tilt;         // HasTiltSensor
        int compensation; // HasTiltCompensation
        int shake;
    };
    const Case cases[] = {
        {0x30200, 4, 1, 1, 1},    {0x31000, 4, 1, 1, 1},    {0x30100, 4, 1, 1, 0},    {0x80280001, 4, 1, 1, 0},
        {0x80040010, 4, 1, 1, 0},
        // A reference has no pole to tilt, but the model keeps its compensation.
        {0x30200, 16, 0, 1, 0},   {0x80030008, 16, 0, 1, 0},
        {0x30004, 4, 0, 0, 0},    {0x80030080, 4, 0, 0, 0}, {0x30400, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.model << " mode " << std::dec << c.mode);
        Sensor s(c.model, c.mode);
        EXPECT_EQ(s.d.HasTiltSensor(), c.tilt);
        EXPECT_EQ(s.d.HasTiltCompensation(), c.compensation);
        EXPECT_EQ(s.d.SupportsShakeMeasurement(), c.shake);
        EXPECT_EQ(s.d.SupportsTiltCalibration(), 1);
        EXPECT_EQ(s.d.SupportsCompassCalibration(), 1);
        EXPECT_EQ(s.d.AppliesDeclinationItself(), 1);
    }
}

TEST(NethraSensors, CalibrationsStartOnTheReceiversWordAndEndAtAHundred)
{
    Linked k(0x30100);
    int percent = -1;
    EXPECT_EQ(k.d.StartTiltCalibration(), 1);
    EXPECT_EQ(k.d.GetTiltCalibrationProgress(&percent, nullptr), 1);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(k.d.GetCompassCalibrationProgress(&percent, nullptr), 0);

    EXPECT_EQ(k.d.feed(aat("0.0", "0.0", "0.0", "40")), 0);
    EXPECT_EQ(k.d.GetTiltCalibrationProgress(&percent, nullptr), 1);
    EXPECT_EQ(percent, 40);
    // One progress for both: the compass shows it without running.
    EXPECT_EQ(k.d.GetCompassCalibrationProgress(&percent, nullptr), 0);
    EXPECT_EQ(percent, 40);

    EXPECT_EQ(k.d.StartCompassCalibration(), 1);
    EXPECT_EQ(k.d.feed(aat("0.0", "0.0", "0.0", "100")), 0);
    // A finished calibration ends both.
    EXPECT_EQ(k.d.GetTiltCalibrationProgress(&percent, nullptr), 0);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(k.d.GetCompassCalibrationProgress(&percent, nullptr), 0);
    EXPECT_EQ(percent, 0);

    // A refused start leaves no calibration running, even one that ran.
    ASSERT_EQ(k.d.StartTiltCalibration(), 1);
    k.fake.refuse("#sic,,set,sensor.acc");
    EXPECT_EQ(k.d.StartTiltCalibration(), 0);
    EXPECT_EQ(k.d.GetTiltCalibrationProgress(&percent, nullptr), 0);
    k.silence("#sic,,set,sensor.mag");
    k.d.m_DefaultWait = 1;
    EXPECT_EQ(k.d.StartCompassCalibration(), 0);
    EXPECT_EQ(k.d.GetCompassCalibrationProgress(&percent, nullptr), 0);
    EXPECT_EQ(k.fake.lines(), (Lines{"#sic,,set,sensor.acc", "#sic,,set,sensor.mag", "#sic,,set,sensor.acc",
                                     "#sic,,set,sensor.acc", "#sic,,set,sensor.mag"}));

    // Without a sensor nothing is asked of the receiver.
    Linked none(0x30004);
    EXPECT_EQ(none.d.StartTiltCalibration(), 0);
    EXPECT_EQ(none.d.StartCompassCalibration(), 0);
    EXPECT_TRUE(none.fake.lines().isEmpty());
}

TEST(NethraSensors, SensorSentenceGivesHeadingTiltAndProgress)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int bubble;
        int reject;
        int suppressed; // the tool bar measures a tilt offset
        const char* heading;
        const char* tiltX;
        const char* tiltY;
        double expectedHeading;
        double expectedX;
        double expectedY;
        int enabled;
        int overLimit;
    };
    const Case cases[] = {
        {"180 + 270 = 450 is 90", 0x30100, 1, 1, 0, "180.0", "0.2", "0.1", 90.0, 0.2, -0.1, 1, 0},
        {"the turned sensor adds 180", 0x30200, 1, 1, 0, "180.0", "0.2", "0.1", 0.0, 0.2, -0.1, 1, 0},
        {"turned, 200 + 180", 0x30200, 1, 1, 0, "200.0", "0.0", "0.0", 20.0, 0.0, 0.0, 1, 0},
        {"45.5 + 270", 0x80280001, 1, 1, 0, "45.5", "-0.3", "-0.2", 315.5, -0.3, 0.2, 1, 0},
        {"over the limit", 0x30100, 1, 1, 0, "0.0", "1.0", "0.5", 270.0, 1.0, -0.5, 1, 1},
        {"no reject: never over", 0x30100, 1, 0, 0, "0.0", "1.0", "0.5", 270.0, 1.0, -0.5, 0, 0},
        {"tilt offset measured: no reject", 0x30100, 1, 1, 1, "0.0", "1.0", "0.5", 270.0, 1.0, -0.5, 0, 0},
        // The bubble off clears the tilt; heading and progress still count.
        {"bubble off", 0x30100, 0, 1, 0, "10.0", "1.0", "0.5", 280.0, 0.0, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sensor s(c.model);
        s.config.WorkingProfile.ElectronicBubble.Enable = c.bubble;
        s.config.WorkingProfile.ElectronicBubble.TiltReject = c.reject;
        // A declination from the profile would be the program's to add; the
        // receiver's heading is taken as it comes.
        s.config.WorkingProfile.ElectronicBubble.MagneticDeclinationComputed = 0;
        s.config.WorkingProfile.ElectronicBubble.MagneticDeclinationValue = 12.0;
        if (c.suppressed)
            driverServices().toolBarMeasureMode = [] { return 36; };
        s.d.m_Working.m_Position.m_TipPresent = 1;
        EXPECT_EQ(s.d.feed(aat(c.heading, c.tiltX, c.tiltY, "55")), 0);
        driverServices().toolBarMeasureMode = nullptr;
        const G2DataPosition p = s.working();
        EXPECT_NEAR(p.m_Heading, c.expectedHeading, 1e-9);
        EXPECT_EQ(p.m_HeadingValid, 1);
        EXPECT_DOUBLE_EQ(p.m_TiltX, c.expectedX);
        EXPECT_DOUBLE_EQ(p.m_TiltY, c.expectedY);
        EXPECT_EQ(p.m_TiltEnabled, c.enabled);
        EXPECT_EQ(p.m_TiltOverLimit, c.overLimit);
        EXPECT_EQ(p.m_TipPresent, c.bubble ? 1 : 0);
        int percent = 0;
        s.d.GetTiltCalibrationProgress(&percent, nullptr);
        EXPECT_EQ(percent, 55);
        // A tilt update: the shared record takes the sensor group, the
        // position stays as it was.
        EXPECT_TRUE(s.seen.epochs.isEmpty());
        EXPECT_EQ(s.seen.sensorOnly, QList<int>{1});
        const G2Data shared = s.d.published();
        EXPECT_NEAR(shared.m_Position.m_Heading, c.expectedHeading, 1e-9);
        EXPECT_DOUBLE_EQ(shared.m_Position.m_TiltY, c.expectedY);
    }
}

TEST(NethraSensors, ASensorSentenceShortOfAFieldChangesNothing)
{
    const QByteArray bad[] = {
        sentence("$PSIC,AAT,1,0.0,0.0,180.0,1.0,0.5,0,0,0,0,0,1,40"), // no field 16
        aat("180.0", "", "0.5", "40"),                                 // no tilt X
        aat("", "1.0", "0.5", "40"),                                   // no heading
        aat("180.0", "1.0", "0.5", ""),                                // no progress
        aat("180.0", "1.0", "0.5", "40", ""),                          // no field 16 before the checksum
    };
    for (const QByteArray& line : bad) {
        SCOPED_TRACE(line.constData());
        Sensor s(0x30100);
        s.d.m_TiltCalibrating = 1;
        s.d.m_TiltCalibrationPercent = 7;
        EXPECT_EQ(s.d.feed(line), 0);
        const G2DataPosition p = s.working();
        EXPECT_EQ(p.m_HeadingValid, 0);
        EXPECT_EQ(p.m_TiltX, 0.0);
        EXPECT_EQ(s.d.m_TiltCalibrationPercent.load(), 7);
        EXPECT_EQ(s.d.m_TiltCalibrating.load(), 1);
        EXPECT_TRUE(s.seen.sensorOnly.isEmpty());
    }
}

TEST(NethraSensors, ShakeMeasurementTakesItsPositionsFromTheSensorSentence)
{
    enum Answer { Accepted, Refused, Silent };
    for (const Answer a : {Accepted, Refused, Silent}) {
        SCOPED_TRACE(a);
        Linked k(0x30200);
        if (a == Refused)
            k.fake.refuse("#sic,,set,sensor.smc,on");
        if (a == Silent) {
            k.silence("#sic,,set,sensor.smc,on");
            k.d.m_DefaultWait = 1;
        }
        EXPECT_EQ(k.d.AuxCommandA(1, 0), a == Accepted ? 1 : 0);
        EXPECT_EQ(k.d.m_ShakeMode.load(), a == Accepted ? 1 : 0);
        k.d.feed(kGga);
        k.d.feed(kSmc);
        k.d.feed(kSmcShort);
        ASSERT_EQ(k.seen.epochs.size(), 1);
        const G2Data first = k.seen.epochs.front();
        if (a != Accepted) {
            // A receiver that did not switch keeps its GGA positions coming.
            EXPECT_NEAR(first.m_Position.m_Geod.m_Lat, kGgaLat, 1e-12);
            EXPECT_NEAR(first.m_Position.m_Geod.m_Height, 145.5, 1e-9);
            continue;
        }
        const G2DataPosition& p = first.m_Position;
        EXPECT_NEAR(p.m_Geod.m_Lat, kSmcLat, 1e-12);
        EXPECT_NEAR(p.m_Geod.m_Lon, kSmcLon, 1e-12);
        // Taken as sent: no separation added, no antenna taken off.
        EXPECT_NEAR(p.m_Geod.m_Height, 95.25, 1e-9);
        EXPECT_NEAR(p.m_AntennaHeight, 2.0, 1e-9);
        EXPECT_EQ(p.m_SolutionType, G2SolRtkFixed);
        EXPECT_EQ(first.m_Satellites.m_SatsUsed, 12);
        EXPECT_NEAR(first.m_Correction.m_Age, 1.0, 1e-12);
        EXPECT_EQ(first.m_Correction.m_StationId, QStringLiteral("0032"));
        EXPECT_EQ(p.m_SensorInt1, 3);
        // The receiver's ground point is the sensor position of the epoch.
        EXPECT_EQ(k.working().m_TipPresent, 1);
        EXPECT_NEAR(k.working().m_TipLat, kSmcLat, 1e-12);
        EXPECT_NEAR(k.working().m_TipHeight, 95.25, 1e-9);
        EXPECT_EQ(p.GetTime().GetHour(), 12);
        EXPECT_EQ(p.GetTime().GetMinute(), 35);

        // Ended: GGA again, the sensor sentence ignored.
        EXPECT_EQ(k.d.AuxCommandB(), 1);
        EXPECT_EQ(k.d.m_ShakeMode.load(), 0);
        k.d.feed(kSmc);
        k.d.feed(kGga);
        ASSERT_EQ(k.seen.epochs.size(), 2);
        EXPECT_NEAR(k.seen.epochs[1].m_Position.m_Geod.m_Lat, kGgaLat, 1e-12);
        EXPECT_EQ(k.fake.lines(), (Lines{"#sic,,set,sensor.smc,on", "#sic,,set,sensor.smc,off"}));
    }
}

TEST(NethraSensors, TheTiltStepGivesTheGroundPoint)
{
    // Heading 270 + 180 = 90 (east); the pole leans 3 degrees about the
    // second axis, so the tip lies east of the antenna's foot.
    const double tilt = 3.0;
    const double pole = 2.0;
    {
        SCOPED_TRACE("shake measurement: the receiver's ground point stands");
        Linked k(0x30200);
        k.d.feed(aat("270.0", "0.0", "3.0", "0"));
        ASSERT_EQ(k.d.AuxCommandA(1, 0), 1);
        k.d.feed(kSmc);
        ASSERT_EQ(k.seen.epochs.size(), 1);
        const G2DataPosition& p = k.seen.epochs[0].m_Position;
        EXPECT_EQ(p.m_TiltCorrected, 1);
        EXPECT_NEAR(p.m_Geod.m_Lat, kSmcLat, 1e-12);
        EXPECT_NEAR(p.m_Geod.m_Lon, kSmcLon, 1e-12);
        EXPECT_NEAR(p.m_Geod.m_Height, 95.25, 1e-9);
    }
    {
        SCOPED_TRACE("no tilt step on a reference");
        Sensor s(0x30200, 16);
        s.d.feed(aat("270.0", "0.0", "3.0", "0"));
        s.d.feed(kGga);
        ASSERT_EQ(s.seen.epochs.size(), 1);
        EXPECT_EQ(s.seen.epochs[0].m_Position.m_TiltCorrected, 0);
        EXPECT_NEAR(s.seen.epochs[0].m_Position.m_Geod.m_Lon, kGgaLon, 1e-12);
    }
    // Last: the peer's part skips when GeographicLib's tools are missing.
    {
        SCOPED_TRACE("GGA: the ground point from the antenna, the pole and the tilt");
        Sensor s(0x30200);
        s.d.feed(aat("270.0", "0.0", "3.0", "0"));
        s.d.feed(kGga);
        ASSERT_EQ(s.seen.epochs.size(), 1);
        const G2DataPosition& p = s.seen.epochs[0].m_Position;
        EXPECT_EQ(p.m_TiltCorrected, 1);
        EXPECT_EQ(p.m_ApplyDeclination, 0);
        // WGS84: one metre east is 1 / (N cos(lat)) radians of longitude.
        const double a = 6378137.0, f = 1.0 / 298.257223563, e2 = f * (2.0 - f);
        const double sinLat = std::sin(kGgaLat * kRad);
        const double n = a / std::sqrt(1.0 - e2 * sinLat * sinLat);
        const double east = pole * std::sin(tilt * kRad);
        EXPECT_NEAR(p.m_Geod.m_Lat, kGgaLat, 1e-10);
        EXPECT_NEAR(p.m_Geod.m_Lon, kGgaLon + east / (n * std::cos(kGgaLat * kRad)) / kRad, 1e-10);
        EXPECT_NEAR(p.m_Geod.m_Height, 147.5 - pole * std::cos(tilt * kRad), 1e-6);

        // GeographicLib's local east-north-up frame at the antenna's foot agrees.
        if (QStandardPaths::findExecutable(QStringLiteral("CartConvert")).isEmpty()) {
            GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
        }
        const QStringList args = {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("9"),
                                  QStringLiteral("-l"), QString::number(kGgaLat, 'f', 12),
                                  QString::number(kGgaLon, 'f', 12), QStringLiteral("145.5")};
        const double up = pole * (1.0 - std::cos(tilt * kRad));
        const QByteArray enu = QByteArray::number(east, 'f', 9) + " 0 " + QByteArray::number(up, 'f', 9) + "\n";
        const QStringList w = runTool(QStringLiteral("CartConvert"), args, enu).split(u' ');
        ASSERT_EQ(w.size(), 3);
        EXPECT_NEAR(p.m_Geod.m_Lat, w[0].toDouble(), 1e-10);
        EXPECT_NEAR(p.m_Geod.m_Lon, w[1].toDouble(), 1e-10);
        EXPECT_NEAR(p.m_Geod.m_Height, w[2].toDouble(), 1e-6);
    }
}
