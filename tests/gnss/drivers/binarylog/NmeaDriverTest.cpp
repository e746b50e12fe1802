// The NMEA-only driver: its sentence parser on tables of sentences, the
// sentences of a real u-blox recording, the blind start-up scripts and the
// data wait on a pseudo-terminal, and the controller-side correction link
// against str2str and a second pty pair; RTKLIB's sentences of a real
// recording against RTKLIB's own solution.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Internet.h"
#include "gnss/drivers/binarylog/G2NMEA.h"
#include "platform/io/SerialPort.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/ScriptedReceiver.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

// Ports 46 and 47 are plain keys. A test maps them to pseudo-terminal paths with SetDevicePath
// before it opens them and maps them back to an empty path at its end, so that a later test does
// not inherit a stale device.
constexpr int kReceiverPort = 46;
constexpr int kForwardSource = 47;

// Drives the parser directly on the caller's thread through feed() and hands out what it holds
// through published(), so that most cases need no port. The tests with a StreamBench or a PtySink
// use the same class with its port open.
class Nmea : public G2NMEA
{
public:
    using G2NMEA::G2NMEA;
    // Shutdown has to run here and not wait for the base destructor: once this destructor has
    // ended, virtual calls such as Pause resolve to the base's versions instead of the override
    // below.
    ~Nmea() override { Shutdown(); }
    // Any pause the driver asks for through this call returns at once, so a test does not sleep
    // through it.
    void Pause(int) override {}
    // The parser's return for one line; the verdict it left (2 untouched).
    int feed(const QByteArray& line, int* verdict = nullptr)
    {
        // The sentinel lets a test tell a verdict of 0, which a published GGA leaves, from a line
        // that wrote no verdict at all.
        int v = 2;
        const int r = ProcessReceivedData(line.constData(), int(line.size()), &v);
        if (verdict)
            *verdict = v;
        return r;
    }
    G2Data published()
    {
        // A snapshot: the returned record does not follow later sentences, so a test calls this
        // again after each feed whose effect it wants to see.
        G2Data d;
        GetData(d);
        return d;
    }
};

QByteArray sentence(const QByteArray& body)
{
    // Takes the text from the dollar sign up to, but without, the asterisk. The trim guarantees
    // that the result ends in the last checksum digit, which the wrong and cut checksum cases
    // below rely on.
    QByteArray s = body;
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

// A GGA with the given talker, quality, HDOP and altitude fields.
QByteArray gga(const char* talker = "GP", const char* quality = "4", const char* hdop = "0.9",
               const char* altitude = "100.000")
{
    // The defaults give a fixed RTK epoch: latitude 48 + 7.038/60 = 48.1173 degrees, longitude 11
    // + 31/60 = 11.51667 degrees, and a height of 100.000 + 47.500 = 147.5 m above the ellipsoid.
    return sentence(QByteArray("$") + talker + "GGA,123519.00,4807.038,N,01131.000,E," + quality + ",08," + hdop +
                    "," + altitude + ",M,47.500,M,1.0,0031");
}

// Counts published epochs through the process-wide service hook. One instance may exist at a time,
// since a second would replace the first one's hook and clear it on leaving. Declare it before the
// driver: locals die in reverse order, so the hook then outlives the driver that calls it.
struct Published
{
    int count = 0;
    G2Data last;
    Published()
    {
        // Captures this, hence the reset in the destructor. Nothing here is locked, which suits
        // tests that feed lines on their own thread; EpochLog further down is the counterpart for
        // epochs from the reader thread.
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int, int) {
            ++count;
            last = d;
        };
    }
    ~Published() { driverServices().onPositionPublished = nullptr; }
};

} // namespace

// A line must pass the checksum and the field count before it counts as handled. Handled, verdict
// and published are checked apart because they differ: a VTG is handled, yet leaves the verdict
// untouched and publishes nothing.
TEST(DriverNmea, EpochsComeOnlyFromWholeGgaSentences)
{
    struct Case
    {
        const char* name;
        QByteArray line;
        int handled;
        int verdict;
        int published;
    };
    QByteArray wrong = gga();
    // Swaps the last checksum digit for one that is sure to differ: a '0' becomes '1', anything
    // else becomes '0'.
    wrong[wrong.size() - 1] = wrong.at(wrong.size() - 1) == '0' ? '1' : '0';
    QByteArray noChecksum = gga();
    noChecksum.truncate(noChecksum.lastIndexOf('*'));
    // Leaves one of the two checksum digits, as when a line is cut off in transmission.
    const QByteArray cut = gga().left(gga().size() - 1);
    // The short GGA leaves off the trailing station field that gga() carries but has a valid
    // checksum, so it is its field count that gets it refused.
    const Case cases[] = {
        {"GP talker", gga("GP"), 1, 0, 1},
        {"GN talker", gga("GN"), 1, 0, 1},
        {"15 fields", sentence("$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.000,M,47.500,M,1.0"), 0, 2, 0},
        {"no checksum", noChecksum, 0, 2, 0},
        {"wrong checksum", wrong, 0, 2, 0},
        {"cut checksum", cut, 0, 2, 0},
        {"binary junk", QByteArray("\xb5\x62\x01\x07\x5c\x00", 6), 0, 2, 0},
        {"empty", QByteArray(), 0, 2, 0},
        {"GLL ignored", sentence("$GPGLL,4807.038,N,01131.000,E,123519.00,A"), 0, 2, 0},
        {"VTG handled, no verdict", sentence("$GPVTG,54.7,T,,M,5.5,N,10.2,K"), 1, 2, 0},
    };
    for (const Case& c : cases) {
        // Both objects are made anew for each case, so the counter and the data flag start from
        // zero and no sentence of an earlier case can influence the next.
        Published seen;
        Nmea d;
        int verdict = 2;
        EXPECT_EQ(d.feed(c.line, &verdict), c.handled) << c.name;
        EXPECT_EQ(verdict, c.verdict) << c.name;
        EXPECT_EQ(seen.count, c.published) << c.name;
        // The flag follows handled sentences and not epochs: the VTG raises it without publishing,
        // while junk and damaged lines leave it at 0.
        EXPECT_EQ(d.m_DataSeen.load(), c.handled) << c.name;
    }
}

TEST(DriverNmea, GgaQualityGivesSolutionAndDopDeviations)
{
    struct Case
    {
        const char* quality;
        int solution;
        double factor;
    };
    // Quality 3 is expected to count as fixed just like 4. The qualities 0, 6 and empty still give
    // a handled epoch, but with no solution and the widest factor, 4.0.
    const Case cases[] = {
        {"1", G2SolAutonomous, 4.0}, {"2", G2SolDifferential, 1.0}, {"3", G2SolRtkFixed, 0.01},
        {"4", G2SolRtkFixed, 0.01},  {"5", G2SolRtkFloat, 0.2},     {"9", G2SolType64, 1.0},
        {"0", G2SolNone, 4.0},       {"6", G2SolNone, 4.0},         {"", G2SolNone, 4.0},
    };
    for (const Case& c : cases) {
        Nmea d;
        // VDOP 1.6 from a GSA; the GGA's HDOP 0.9 replaces the GSA's 1.1.
        ASSERT_EQ(d.feed(sentence("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.1,1.6")), 1);
        // The GGA has to come after the GSA: it is the sentence that publishes, and it picks up
        // the VDOP already stored.
        ASSERT_EQ(d.feed(gga("GP", c.quality)), 1) << c.quality;
        const G2DataPosition& p = d.published().m_Position;
        EXPECT_EQ(p.m_SolutionType, c.solution) << c.quality;
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdLat, 0.9 * c.factor) << c.quality;
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdLon, 0.9 * c.factor) << c.quality;
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdHeight, 1.6 * c.factor) << c.quality;
        EXPECT_NEAR(p.m_Geod.m_Lat, 48.1173, 1e-12);
        EXPECT_NEAR(p.m_Geod.m_Lon, 11.516666666666667, 1e-12);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Height, 147.5);
        EXPECT_DOUBLE_EQ(d.published().m_Correction.m_Age, 1.0);
        EXPECT_EQ(d.published().m_Correction.m_StationId, QStringLiteral("0031"));
        EXPECT_EQ(d.published().m_Satellites.m_SatsUsed, 8);
    }
}

// NMEA carries no tilt, so an occupation must not refuse its epochs as
// tilted: a fixed epoch of the driver is averaged (it fails later only for
// want of a job system here, never on the tilt).
TEST(DriverNmea, EpochsAreNotRefusedForTilt)
{
    Nmea d;
    ASSERT_EQ(d.feed(sentence("$GPGSA,A,3,04,05,07,09,12,15,18,24,,,,,1.4,0.8,1.1")), 1);
    ASSERT_EQ(d.feed(gga("GP", "4")), 1);
    const G2Data epoch = d.published();
    EXPECT_EQ(epoch.m_Position.m_TiltEnabled, 0);
    EXPECT_EQ(epoch.m_Position.m_TiltOverLimit, 0);
    // The limits leave ample room, so that nothing but the tilt is in question: the epoch is fixed
    // with 8 satellites, PDOP 1.4 and correction age 1.0, and its deviations are 0.9 * 0.01 =
    // 0.009 horizontally and 1.1 * 0.01 = 0.011 vertically.
    structToleranceG2 tolerance;
    tolerance.RealTime = 1;
    tolerance.Solution = G2SolRtkFixed;
    tolerance.SVComputed = 5;
    tolerance.PDOP = 4.0;
    tolerance.StdDevHorz = tolerance.StdDevVert = 1.0;
    tolerance.CorrectionAge = 5.0;
    CGPSPosition position;
    position.StartOccupation(tolerance);
    G2DataStatistics statistics;
    position.ProcessOccupationEpoch(&epoch, &statistics, 0, 0);
    EXPECT_NE(statistics.m_RtStatusText, QStringLiteral("Tilt over limit"));
    // The count shows that the epoch entered the average; the status text is printed on failure
    // because it names the reason for a refusal.
    EXPECT_EQ(statistics.m_Observations, 1) << statistics.m_RtStatusText.toStdString();
}

TEST(DriverNmea, GstDeviationsHoldOnlyWhileGstKeepsComing)
{
    Nmea d;
    // The last three fields are the latitude, longitude and height deviations. The error ellipse
    // before them, 0.02 and 0.01 at 45 degrees, has different values, so reading the wrong fields
    // would show.
    const QByteArray gst = sentence("$GPGST,123519.00,0.5,0.02,0.01,45.0,0.011,0.012,0.031");
    ASSERT_EQ(d.feed(gga("GP", "5", "1.5")), 1);
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_SdLat, 0.2 * 1.5);
    // No VDOP yet: the height deviation comes from the HDOP too.
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_SdHeight, 0.2 * 1.5);
    ASSERT_EQ(d.feed(gst), 1);
    ASSERT_EQ(d.feed(gga("GP", "5", "1.5")), 1);
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_SdLat, 0.011);
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_SdLon, 0.012);
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_SdHeight, 0.031);
    // One epoch without GST may fall between two (a GST after its GGA).
    ASSERT_EQ(d.feed(gga("GP", "5", "1.5")), 1);
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_SdLat, 0.011);
    // GST stopped: the deviations are no longer frozen.
    ASSERT_EQ(d.feed(gga("GP", "5", "1.5")), 1);
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_SdLat, 0.2 * 1.5);
}

// Each case feeds its sentences to a fresh driver and then looks at the record that the closing
// GGA publishes. Fields that a sentence leaves empty must keep their earlier value instead of
// turning into zero.
TEST(DriverNmea, SentencesBetweenEpochsFillTheRecord)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> lines;
        // The check gets the driver as well as the record, because the date text is read from the
        // driver itself.
        std::function<void(const G2Data&, const Nmea&)> check;
    };
    const Case cases[] = {
        {"VTG course and km/h",
         {sentence("$GPVTG,54.7,T,,M,5.5,N,36.0,K")},
         [](const G2Data& g, const Nmea&) {
             // Speeds are kept in metres per second: 36.0 km/h / 3.6 = 10.0. The 5.5 knots in the
             // same sentence do not agree with that on purpose of the check, so taking the knots
             // field would fail.
             EXPECT_DOUBLE_EQ(g.m_Position.m_Course, 54.7);
             EXPECT_NEAR(g.m_Position.m_Speed, 10.0, 1e-12);
         }},
        {"VTG without speed keeps it",
         {sentence("$GPVTG,54.7,T,,M,5.5,N,36.0,K"), sentence("$GPVTG,80.0,T,,M,,N,,K")},
         [](const G2Data& g, const Nmea&) {
             EXPECT_DOUBLE_EQ(g.m_Position.m_Course, 80.0);
             // The second VTG has a course but no speed, so the course moves on to 80.0 while the
             // 10 m/s of the first sentence stay.
             EXPECT_NEAR(g.m_Position.m_Speed, 10.0, 1e-12);
         }},
        {"RMC knots, course, date",
         {sentence("$GPRMC,123519,A,4807.038,N,01131.000,E,10.0,84.4,150318,003.1,W")},
         [](const G2Data& g, const Nmea& d) {
             // RMC gives its speed in knots, so 10.0 becomes 10 * 1852 / 3600, about 5.144 m/s.
             EXPECT_NEAR(g.m_Position.m_Speed, 10.0 * 1852 / 3600, 1e-12);
             EXPECT_DOUBLE_EQ(g.m_Position.m_Course, 84.4);
             // The text is day, month and two-digit year. The ZDA cases must arrive at the same
             // form: day 5, month 3 and year 2018 become 050318, and a ZDA without a month leaves
             // the previous date whole instead of changing its day alone.
             EXPECT_EQ(d.m_DateText, QStringLiteral("150318"));
         }},
        {"ZDA pads day and month",
         {sentence("$GPZDA,123519.00,5,3,2018,00,00")},
         [](const G2Data&, const Nmea& d) { EXPECT_EQ(d.m_DateText, QStringLiteral("050318")); }},
        {"ZDA two-digit year",
         {sentence("$GPZDA,123519.00,15,03,18,00,00")},
         [](const G2Data&, const Nmea& d) { EXPECT_EQ(d.m_DateText, QStringLiteral("1503")); }},
        {"ZDA missing month keeps date",
         {sentence("$GPZDA,123519.00,15,03,2018,00,00"), sentence("$GPZDA,123519.00,16,,2018,00,00")},
         [](const G2Data&, const Nmea& d) { EXPECT_EQ(d.m_DateText, QStringLiteral("150318")); }},
        {"VEC baseline and matrix",
         {sentence("$PASHR,VEC,1,0,10,300.0,400.0,0.0,0.01,0.02,0.03,0.004,0.005,0.006")},
         [](const G2Data& g, const Nmea&) {
             // A symmetric 3 by 3 matrix stored flat, with element (row, column) at row * 3 +
             // column. The three variances sit at 0, 4 and 8, and each covariance has to appear
             // twice, for example 0.004 at both 1 and 3.
             const double* m = g.m_Position.m_BaselineMatrix;
             EXPECT_DOUBLE_EQ(g.m_Position.m_Baseline[0], 300.0);
             EXPECT_DOUBLE_EQ(g.m_Position.m_Baseline[1], 400.0);
             EXPECT_DOUBLE_EQ(m[0], 0.01);
             EXPECT_DOUBLE_EQ(m[4], 0.02);
             EXPECT_DOUBLE_EQ(m[8], 0.03);
             EXPECT_DOUBLE_EQ(m[1], 0.004);
             EXPECT_DOUBLE_EQ(m[3], 0.004);
             EXPECT_DOUBLE_EQ(m[2], 0.005);
             EXPECT_DOUBLE_EQ(m[6], 0.005);
             EXPECT_DOUBLE_EQ(m[5], 0.006);
             EXPECT_DOUBLE_EQ(m[7], 0.006);
             // The length is derived from the components: the root of 300² + 400² + 0² is 500.
             EXPECT_DOUBLE_EQ(g.m_Correction.m_BaselineLength, 500.0);
         }},
        {"GGA without altitude keeps height",
         {gga(), gga("GP", "4", "0.9", "")},
         [](const G2Data& g, const Nmea&) { EXPECT_DOUBLE_EQ(g.m_Position.m_Geod.m_Height, 147.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nmea d;
        for (const QByteArray& l : c.lines)
            d.feed(l);
        // Published with the next GGA (unless the case ends with one).
        if (!c.lines.last().contains("GGA"))
            ASSERT_EQ(d.feed(gga()), 1);
        c.check(d.published(), d);
    }
}

// A GGA carries a time of day without a date, so the epoch's date must come from an earlier
// sentence, here the ZDA.
TEST(DriverNmea, GgaTimeTakesTheLastDate)
{
    Nmea d;
    ASSERT_EQ(d.feed(sentence("$GPZDA,123519.00,15,03,2018,00,00")), 1);
    ASSERT_EQ(d.feed(sentence("$GPGGA,123456.50,4807.038,N,01131.000,E,1,08,0.9,100.000,M,47.500,M,,")), 1);
    // The sentence says 56.50 seconds and the expected time has 56: the fraction is not kept in
    // the time compared here.
    const G2DateTime expected(2018, 3, 15, 12, 34, 56);
    G2DataPosition utc;
    // The expected time goes through SetTime as well, so both sides are compared in whatever form
    // GetTime returns and the test does not depend on the leap second setting.
    utc.SetTime(expected, 1);
    EXPECT_EQ(d.published().m_Position.GetTime(), utc.GetTime());
}

// The sentences of a real u-blox recording: every GGA an epoch, the used
// satellites those of its GSA, GLL and GRS not handled.
TEST(DriverNmea, RealRecordingSentences)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx")));
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared receiver logs missing";
    Published seen;
    Nmea d;
    int ignored = 0, mismatched = 0, gsaChecked = 0;
    QList<int> gsaUsed;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // The recording mixes binary messages with text, so a piece between two line feeds may
        // have binary bytes ahead of its sentence. Searching for the talker drops those bytes, and
        // the trim removes the carriage return.
        const qsizetype at = raw.indexOf("$GP");
        if (at < 0)
            continue;
        const QByteArray line = raw.mid(at).trimmed();
        if (line.startsWith("$GPGLL") || line.startsWith("$GPGRS")) {
            ignored += d.feed(line) == 0 ? 1 : 0;
            continue;
        }
        if (line.startsWith("$GPGSA") && d.feed(line) == 1) {
            // Fields 3 to 14 of a GSA are its twelve satellite slots, and unused slots are empty.
            // The list is replaced with each handled GSA and then compared with the epochs that
            // follow it.
            gsaUsed.clear();
            const QList<QByteArray> fields = line.split(',');
            for (int i = 3; i <= 14 && i < fields.size(); ++i)
                if (!fields[i].isEmpty())
                    gsaUsed.append(fields[i].toInt());
            continue;
        }
        // Comparing the count before and after tells whether this very line published an epoch,
        // whatever kind of sentence it was.
        const int before = seen.count;
        d.feed(line);
        // The recording starts with a GSA before any GSV: the first two
        // epochs have no listed satellite to mark.
        if (seen.count != before && seen.count > 2 && !gsaUsed.isEmpty()) {
            ++gsaChecked;
            int used = 0;
            const G2DataSatelliteList& s = seen.last.m_Satellites;
            // A marked satellite that the GSA does not list adds 100 instead of 1, so it cannot
            // make up for a missing one. With 8 listed, 7 right and 1 foreign satellite give 107
            // and not 8.
            for (int i = 0; i < s.GetCount(G2SysAll); ++i)
                if (s.GetAt(i)->m_Used)
                    used += gsaUsed.contains(s.GetAt(i)->m_Prn) ? 1 : 100;
            if (used != int(gsaUsed.size()))
                ADD_FAILURE() << "epoch " << seen.count << " used " << used << " of " << gsaUsed.size();
            mismatched += used == int(gsaUsed.size()) ? 0 : 1;
        }
    }
    EXPECT_EQ(seen.count, 242);
    // GLL and GRS each come once per epoch, hence twice the number of epochs.
    EXPECT_EQ(ignored, 2 * 242);
    // Keeps the next expectation meaningful: with no epochs compared, a mismatch count of zero
    // would prove nothing.
    EXPECT_GT(gsaChecked, 200);
    EXPECT_EQ(mismatched, 0);
}

namespace {

// The closing commands of the two start-up scripts. The session test uses them twice, as the
// trigger that makes the receiver stream and as the last line it must have received.
const char* const kLastOemLine = "saveconfig";
const char* const kLastAshLine = "$PASHS,NME,GSV,A,ON,5";

// A receiver on a pseudo-terminal and a driver whose port is open on it.
struct StreamBench
{
    // The driver is given a pointer to this configuration and changes it, so the bench must be
    // declared before the driver and outlive it.
    CGPSConfig config;
    ScriptedReceiver rx;
    explicit StreamBench(std::uint32_t model)
    {
        // The settle time is a static setting of the class and applies to all serial ports, not
        // just to this bench.
        CGPSSerial::SetSettleMilliseconds(0);
        // The mapping must be in place before open(), which knows the port by its number alone.
        IoSerialPort::SetDevicePath(kReceiverPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kReceiverPort;
        p.Port.Baud = 9600;
        // This value and the correction baud rate below are chosen to differ from the 4 and 38400
        // that a script leaves behind, so a test can see whether the profile was overwritten.
        p.Internet.DataPort = 0;
        p.Correction.Port.Baud = 9600;
    }
    ~StreamBench() { IoSerialPort::SetDevicePath(kReceiverPort, QString()); }
    bool open(Nmea& d)
    {
        rx.start();
        d.Port().InactivityCheck = 0;
        return d.Port().Open(kReceiverPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) == 1;
    }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> out;
        // Empty lines are dropped so that the number of entries is the number of commands.
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty())
                out.append(l);
        return out;
    }
};

} // namespace

// The scripts are written blind; the receiver here starts streaming only
// once it has read the last line, so the data wait also proves the order.
TEST(DriverNmea, OpenSessionScriptsAndWaitsForData)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        const char* first;
        const char* last;
        int lines;
        int mask;
        bool overwritesProfile;
    };
    const Case cases[] = {
        {"OEM script", 0x80000002, "unlogall thisport", kLastOemLine, 16, 10, true},
        {"ASH script", 0x80000004, "$PASHS,NME,ALL,A,OFF", kLastAshLine, 16, 10, true},
        {"no script", 0x400001, nullptr, nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamBench b(c.model);
        // The binary line in front of the GGA must be passed over: the session has to find its
        // data behind it.
        const QByteArray stream = QByteArray("\xb5\x62junk\r\n", 8) + gga() + "\r\n";
        // The receiver answers nothing until the script's last line arrives. For the model without
        // a script c.last is null, so it is tested before the comparison, and the stream is sent
        // by hand once the port is open.
        b.rx.answerOthers([&c, stream](const QByteArray& line) {
            return c.last && line == c.last ? stream.chopped(2) : QByteArray();
        });
        Nmea d(&b.config);
        // A starting value that none of the cases expects at the end, since they want 10 or 0, so
        // an untouched mask would be noticed.
        d.m_ElevationMask = 5;
        ASSERT_TRUE(b.open(d));
        if (!c.last)
            b.rx.send(stream);
        EXPECT_EQ(d.OpenSession(), 1);
        const QList<QByteArray> got = b.lines();
        // This has to be an ASSERT, because first() and last() below need a list that is not
        // empty.
        ASSERT_EQ(got.size(), c.lines);
        if (c.first) {
            EXPECT_EQ(got.first(), c.first);
            EXPECT_EQ(got.last(), c.last);
        }
        EXPECT_EQ(d.m_ElevationMask, c.mask);
        const structProfileG2& p = b.config.WorkingProfile;
        EXPECT_EQ(p.Internet.DataPort, c.overwritesProfile ? 4 : 0);
        EXPECT_EQ(p.Correction.Port.Baud, c.overwritesProfile ? 38400 : 9600);
    }
}

TEST(DriverNmea, SilentReceiverFailsTheSession)
{
    StreamBench b(0x400001);
    Nmea d(&b.config);
    // Shortens the wait for data, which this test has to sit out to its end. The model has no
    // start-up script, so no commands are written first.
    d.m_DataWaitMs = 200;
    ASSERT_TRUE(b.open(d));
    // Binary bytes are not data either.
    b.rx.send(QByteArray("\xb5\x62\x0a\x04\x00\x00\x0e\x34\r\n", 10));
    EXPECT_EQ(d.OpenSession(), 0);
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);
}

// Separates the result of a start from the running state it leaves. A failed internet start
// returns 0 but keeps the flag at 1, so the link still has to be stopped, while the radio link
// never sets the flag. StopDataLink returns 1 in both situations.
TEST(DriverNmea, CorrectionLinkChoices)
{
    struct Case
    {
        const char* name;
        int linkType;
        int internetMode;
        int result;
        int running;
    };
    // Nothing listens on the profile's caster or network address.
    const Case cases[] = {
        {"radio link is not ours", 4, 8, 0, 0},
        {"internet, unknown mode", 1024, 2, 0, 1},
        {"internet, network client refused", 1024, 4, 0, 1},
        {"internet, caster unreachable", 1024, 8, 0, 1},
    };
    // Borrows a listening port from the system and closes it again, which yields a port number
    // where a connection is refused.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int closedPort = probe.Port();
    probe.Stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGPSConfig config;
        structProfileG2& p = config.WorkingProfile;
        p.Correction.Mode = c.linkType;
        p.Internet.Mode = c.internetMode;
        std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
        std::strcpy(p.Network.IPAddress, "127.0.0.1");
        p.NTRIP.Port = static_cast<std::uint16_t>(closedPort);
        p.Network.Port = static_cast<std::uint16_t>(closedPort);
        Nmea d(&config);
        // These three waits bound how long the unreachable cases can take.
        d.Internet().Timing.ConnectWait = 1000;
        d.Internet().Timing.SocketConnect = 1000;
        d.Internet().Timing.AnswerExtra = 1000;
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), c.result);
        EXPECT_EQ(d.m_AlertFlag.load(), c.running);
        EXPECT_EQ(d.StopDataLink(), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
}

TEST(DriverNmea, SupportsCorrectionLinkByModelAndMode)
{
    struct Case
    {
        std::uint32_t model;
        int instrument;
        int supported;
    };
    // The answer depends on both columns: model 0x400001 is supported with instrument 4 and
    // refused with 32.
    const Case cases[] = {
        {0x400001, 4, 1},   {0x80000002, 4, 1}, {0x80400004, 4, 0},
        {0x00100400, 4, 0}, {0x00200002, 4, 0}, {0x400001, 32, 0},
    };
    for (const Case& c : cases) {
        CGPSConfig config;
        config.WorkingProfile.Model = c.model;
        // The hook refers to the loop variable, so it is set anew for each case and cleared after
        // the loop, before anything could call it with a dead reference.
        driverServices().instrumentType = [&c] { return c.instrument; };
        Nmea d(&config);
        EXPECT_EQ(d.SupportsCorrectionLink(), c.supported) << std::hex << c.model << " " << c.instrument;
        EXPECT_EQ(d.GetLinkInfoFields(), 36u);
    }
    driverServices().instrumentType = nullptr;
}

// The catalogue offers an NMEA receiver the controller's internet and serial
// links exactly when this driver can feed it through them; otherwise the link
// page could never set up a link the driver supports, or offer one it refuses.
TEST(DriverNmea, CatalogueOffersTheLinksTheDriverFeeds)
{
    const std::uint32_t others[] = {0x00100400, 0x00200002, 0x80000002, 0x80000004, 0x80400004, 0x80820001};
    driverServices().instrumentType = [] { return 4; };
    int rows = 0;
    for (const G2ReceiverModel& m : G2ReceiverModelTable()) {
        // Takes the whole 0x0040 family by its upper 16 bits plus the listed models. For example
        // 0x00400001 passes the mask, while 0x80400004 has 0x8040 there and is taken because it is
        // on the list.
        if ((m.ModelId & 0xFFFF0000u) != 0x00400000u && std::find(std::begin(others), std::end(others), m.ModelId) == std::end(others))
            continue;
        ++rows;
        CGPSConfig config;
        config.WorkingProfile.Model = m.ModelId;
        Nmea d(&config);
        const bool feeds = d.SupportsCorrectionLink() == 1;
        // Comparing for equality checks both directions at once: a link offered but not supported
        // fails, and so does one supported but not offered. Bit 1024 is the internet link, 256 the
        // serial one, and 0x8 the internet mode used for NTRIP below.
        EXPECT_EQ((m.LinkTypes & 1024u) != 0, feeds) << std::hex << m.ModelId;
        EXPECT_EQ((m.LinkTypes & 256u) != 0, feeds) << std::hex << m.ModelId;
        EXPECT_EQ((m.InternetModes & 0x8u) != 0, feeds) << std::hex << m.ModelId;
    }
    driverServices().instrumentType = nullptr;
    // Guards against a filter that matches nothing, which would let the loop pass without a single
    // comparison.
    EXPECT_GE(rows, 6);
}

// Link type 256: what arrives on the controller's second serial link goes
// to the receiver port unchanged.
TEST(DriverNmea, SerialLinkForwardsToTheReceiver)
{
    PtySink receiver;
    ScriptedReceiver source;
    IoSerialPort::SetDevicePath(kReceiverPort, QString::fromLocal8Bit(receiver.Path()));
    IoSerialPort::SetDevicePath(kForwardSource, QString::fromLocal8Bit(source.deviceName()));
    CGPSSerial::SetSettleMilliseconds(0);
    CGPSConfig config;
    structProfileG2& p = config.WorkingProfile;
    p.Correction.Mode = 256;
    p.SerialRTK.Port = kForwardSource;
    p.SerialRTK.Baud = 9600;
    {
        // The inner scope destroys the driver, and with it the open ports, before the two device
        // paths are taken back.
        Nmea d(&config);
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kReceiverPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
        source.start();
        ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        // Steps of 7 modulo 256 run through all byte values before they repeat, because 7 is odd.
        // The 600 bytes therefore include zero, line ends and flow control characters, which a
        // terminal not in raw mode would alter or swallow.
        QByteArray rtcm;
        for (int i = 0; i < 600; ++i)
            rtcm.append(char(i * 7 + 0xD3));
        source.send(rtcm);
        // Waits for the number of bytes first; the comparison after it then catches changed or
        // surplus ones.
        EXPECT_TRUE(receiver.WaitFor(rtcm.size(), 10000)) << receiver.Data().size();
        EXPECT_EQ(receiver.Data(), rtcm);
        d.StopDataLink();
    }
    IoSerialPort::SetDevicePath(kReceiverPort, QString());
    IoSerialPort::SetDevicePath(kForwardSource, QString());
}

TEST(DriverNmea, BluetoothLinkWithoutAdapterFails)
{
    CGPSConfig config;
    structProfileG2& p = config.WorkingProfile;
    p.Correction.Mode = 256;
    p.SerialRTK.Port = -1;
    // With a Bluetooth device set and no port number, the same link type goes by way of the
    // adapter. The test accepts any result but 1, as the failure code is not what matters, and
    // then checks that no forwarding was left running.
    p.SerialRTK.SetBluetooth("rx", "rx", "00:11:22:33:44:55", "1234", "");
    Nmea d(&config);
    EXPECT_NE(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.SerialForwarder().IsForwarding(), 0);
    d.StopDataLink();
}

// Link type 1024 with the receiver port as output: str2str serves the
// recorded corrections; the source table comes when the link starts and the
// mountpoint's stream when it is chosen.
// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(NmeaPeer, NtripThroughTheControllerReachesTheReceiverUnchanged)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    PtySink receiver;
    IoSerialPort::SetDevicePath(kReceiverPort, QString::fromLocal8Bit(receiver.Path()));
    CGPSSerial::SetSettleMilliseconds(0);
    // The corrections travel from this feeder to str2str, from there over NTRIP to the driver, and
    // through its receiver port into the pseudo-terminal, where they are compared with the file.
    FakeCaster input(str2str::feeder(file, receiver), 0);
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    // Finds a free port number for str2str, which must be told its port on the command line. The
    // probe has to be stopped first, or str2str could not listen there.
    const int port = probe.Port();
    probe.Stop();
    str2str::Peer caster(QStringLiteral("str2str"), str2str::casterArgs(input.Port(), port));
    ASSERT_TRUE(caster.Running());

    CGPSConfig config;
    structProfileG2& p = config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Internet.Mode = 8;
    p.Internet.DataPort = 0;
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = static_cast<std::uint16_t>(port);
    std::strcpy(p.NTRIP.Username, "user");
    std::strcpy(p.NTRIP.Password, "pass");
    qvtest::TempFolder dir;
    // Tracing is a static setting, switched off again after the scope. It is on here so that the
    // end of the test can search the receiver port's trace.
    CGPSSerial::SetTraceSetting(1);
    {
        Nmea d(&config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kReceiverPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
        G2Internet& link = d.Internet();
        link.Timing.RetryPause = 100;
        link.Timing.AnswerExtra = 5000;
        link.Timing.ReceiveExtra = 5000;
        link.Timing.ConnectWait = 15000;
        // str2str may still be starting: the fetch is asked again, as a user would.
        int fetched = 0;
        QElapsedTimer clock;
        clock.start();
        // The time limit ends the loop if the table never arrives, and the ASSERT after it then
        // reports the failure.
        while (fetched != 1 && clock.elapsed() < 20000)
            fetched = d.StartDataLink(1, 0, 0, 0, 0, 0);
        ASSERT_EQ(fetched, 1);
        EXPECT_EQ(link.ForwardMode.load(), 2);
        ASSERT_GE(d.m_Sourcetable.GetCount(), 1);
        // A mountpoint the caster does not have is refused, nothing written.
        EXPECT_EQ(d.ConnectNtripViaReceiver("NOPE", 0, 0), 0);
        // Has to be checked before the valid mountpoint is chosen, because from then on bytes do
        // arrive.
        EXPECT_EQ(receiver.Data(), QByteArray());
        ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
        ASSERT_TRUE(receiver.WaitFor(file.size() + 1, 30000)) << receiver.Data().size();
        const QByteArray got = receiver.Data();
        // The stream opens with a varying number of 'P' bytes, so their count is derived from the
        // surplus. With 3 bytes more than the file, the first 3 must be 'PPP' and the rest the
        // file, byte for byte.
        const qsizetype probes = got.size() - file.size();
        EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
        EXPECT_EQ(got.mid(probes), file);
        d.StopDataLink();
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    IoSerialPort::SetDevicePath(kReceiverPort, QString());
    // The receiver port's trace saw the corrections but never the caster's
    // credentials, plain or encoded.
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Shows that the trace really recorded the stream; an empty trace would pass the two searches
    // below without proving anything.
    EXPECT_GT(trace.size(), file.size());
    EXPECT_FALSE(trace.contains("user:pass"));
    // NTRIP sends the user name and password as Base64 in the request header, so the encoded form
    // has to be looked for as well.
    EXPECT_FALSE(trace.contains(QByteArray("user:pass").toBase64()));
}

namespace {

// Every epoch the driver publishes, taken on the reader thread.
struct EpochLog
{
    // Guards the epoch list, which the reader thread appends to while the test thread waits for it
    // and copies it.
    std::mutex lock;
    std::condition_variable grown;
    QList<G2DataPosition> epochs;
    EpochLog()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int) {
            // Publications with another mode are left out, so the list lines up with the GGA
            // sentences sent.
            if (mode != 1)
                return;
            {
                // The lock ends with this inner block, before the notification, so the woken
                // thread does not run straight into a mutex still held.
                std::lock_guard<std::mutex> g(lock);
                epochs.append(d.m_Position);
            }
            grown.notify_all();
        };
    }
    ~EpochLog() { driverServices().onPositionPublished = nullptr; }
    QList<G2DataPosition> waitFor(int count)
    {
        std::unique_lock<std::mutex> g(lock);
        // The predicate covers epochs that came before the wait began as well as spurious wakeups.
        // After 30 seconds the list is returned as it stands, so the caller must check its size.
        grown.wait_for(g, std::chrono::seconds(30), [&] { return epochs.size() >= count; });
        return epochs;
    }
};

} // namespace

// RTKLIB solves a real OEMV recording and writes its epochs as RMC and GGA;
// played to the driver through the pty they must give back RTKLIB's own
// solution lines to the digits the sentences carry.
TEST(NmeaPeer, RtklibSentencesGiveRtklibsSolution)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/oemv_200911218.gps")));
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    if (!rtklib::installed())
        GTEST_SKIP() << "convbin and rnx2rtkp (rtklib) are not installed";
    QByteArray solution, nmea;
    ASSERT_TRUE(rtklib::solveNovatel(f.readAll(), &solution, &nmea));
    const QList<rtklib::Epoch> theirs = rtklib::epochs(solution);
    // Rules out a run that passes on an empty or very short solution.
    ASSERT_GT(theirs.size(), 40);
    // One GGA per solution line is what allows the two lists to be compared index by index further
    // down.
    ASSERT_EQ(nmea.count("GGA,"), theirs.size());

    // GPS was 15 s ahead of UTC in December 2009.
    const int leap = G2::GetLeapSecondValue();
    // The sentences carry UTC and the solution GPS time, so the offset must be the one valid at
    // the recording. The setting is global: the old value is saved before and put back ahead of
    // the size check, which leaves the function when it fails.
    G2::SetLeapSecondValue(15);
    QList<G2DataPosition> ours;
    {
        // The log is declared first and so destroyed last; the driver, whose reader thread calls
        // into it, is gone by then.
        EpochLog log;
        StreamBench b(0x400001);
        Nmea d(&b.config);
        ASSERT_TRUE(b.open(d));
        b.rx.send(nmea);
        ours = log.waitFor(int(theirs.size()));
    }
    G2::SetLeapSecondValue(leap);

    ASSERT_EQ(ours.size(), theirs.size());
    // GGA carries minutes to 7 decimals and height and separation to
    // millimetres; the solution lines degrees to 9 decimals, height to 0.1 mm.
    const double angle = 0.5e-7 / 60.0 + 0.5e-9;
    // Half a unit of the last digit for each rounded number: 0.5 mm each for altitude and
    // separation plus 0.05 mm for the solution line, together 1.05 mm. The angle limit is formed
    // the same way and comes to about 1.3e-9 degrees.
    const double height = 2 * 0.5e-3 + 0.5e-4;
    for (int i = 0; i < ours.size(); ++i) {
        const G2DataPosition& a = ours[i];
        const rtklib::Epoch& b = theirs[i];
        EXPECT_NEAR(a.m_Geod.m_Lat, b.lat, angle) << i;
        EXPECT_NEAR(a.m_Geod.m_Lon, b.lon, angle) << i;
        // The driver keeps the antenna height apart from the point's height, so the two are added
        // before the comparison with the solution's height.
        EXPECT_NEAR(a.m_Geod.m_Height + a.m_AntennaHeight, b.height, height) << i;
        int week = 0;
        unsigned seconds = 0;
        // Yields whole seconds of the GPS week, so the exact comparison below holds for epochs
        // that fall on full seconds.
        G2BaseHelpers::DateToGpsTime(a.GetTime(), &week, &seconds);
        EXPECT_EQ(a.m_TimeBase, 2) << i;
        EXPECT_EQ(week, b.week) << i;
        EXPECT_EQ(double(seconds), b.seconds) << i;
    }
}
