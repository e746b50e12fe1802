// The newer Tolvane driver's reply table on sentences fed as the reader
// thread hands them over: pairing with the waiting command, the position
// replies with their latency rule, and the status, device and file readers.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"
#include "TolvaneTestSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr std::uint32_t kTiltModel = 0x101000;
constexpr std::uint32_t kVectorModel = 0x100100;   // two batteries, no tilt

using tolvanetest::sentence;

// A driver that is fed by hand: tests pass bytes straight to ProcessReceivedData on their own
// thread and name the command that is supposed to be waiting with pend(). The clock is a plain
// field, so rules that depend on elapsed time can be stepped exactly. A usual test primes the
// driver with say(), then reads the outcome through published() or the driver's own members.
class Tolvane : public G2Tolvane2
{
public:
    using G2Tolvane2::G2Tolvane2;
    // While this body runs the object is still a Tolvane, so anything Shutdown() winds down still
    // gets the Tick() below. Once the base destructor runs, virtual calls land in the base class.
    ~Tolvane() override { Shutdown(); }
    // Puts a command in the waiting slot without sending it. It stays there after an answer: the
    // DPM and DCF checks further down call this once and get two replies released.
    void pend(const QByteArray& body)
    {
        // An empty body must stay zero bytes long, since framing it would leave something that
        // looks like a waiting command.
        const QByteArray s = body.isEmpty() ? QByteArray() : sentence(body);
        SetLastCommand(s.constData(), int(s.size()));
    }
    // Result and verdict (2 untouched) of one chunk.
    int feed(const QByteArray& chunk, int* verdict = nullptr)
    {
        // Answers write 0 for accepted or 1 for refused, so a 2 that survives proves the driver
        // left the verdict alone.
        int v = 2;
        const int r = ProcessReceivedData(chunk.constData(), int(chunk.size()), &v);
        if (verdict)
            *verdict = v;
        return r;
    }
    int say(const QByteArray& body, int* verdict = nullptr) { return feed(sentence(body), verdict); }
    // Returns by value, so a test can keep an earlier state and compare it with a later one.
    G2Data published()
    {
        G2Data d;
        GetData(d);
        return d;
    }
    // Stands still unless a test adds to it, so the age of a position is exactly what the test
    // made it.
    std::uint32_t now = 100000;

protected:
    std::uint32_t Tick() const override { return now; }
};

// A TPV reply of 26 data fields (27 with the checksum).
QByteArray tpv(int latency, int invalid = 0, int code = 2, const char* lat = "4807.0380")
{
    // Counted from 0, the latency is field 4, the solution code 7, the invalid flag 9, and
    // latitude, longitude and height are 12 to 14. Field 17 is the height deviation, 18 the speed
    // in knots, 19 the course, 20 and 21 the two dilution values and 25 the satellites used. Code
    // 2 is a fixed solution, code 3 an autonomous one.
    QList<QByteArray> f = {"$PTVQR", "TPV", "123519", "141012", QByteArray::number(latency), "0", "0",
                           QByteArray::number(code), "0", QByteArray::number(invalid), "0", "0", lat, "-01131.0000",
                           "512.250", "0.010", "0.012", "0.020", "10.0", "45.5", "0.8", "1.2", "0", "0", "0", "14"};
    return f.join(',');
}

// A POS reply of the tilt model: two satellite systems (counts 9 and 6),
// a tilt block with total tilt a, direction d and heading h (radians).
QByteArray posTilt(int latency, double a, double d, double h, int tiltStatus = 1, int code = 2)
{
    // Counted from 0, fields 14 to 19 hold the covariance, 20 to 22 the position, 26 and 29 the
    // satellite counts, 30 the tilt status, 33, 35 and 37 the angles a, d and h, and 41 the height
    // deviation. Seventeen significant digits carry a double through text without loss, so the
    // 1e-9 checks see just the driver's own arithmetic.
    QList<QByteArray> f = {"$PTVQR", "POS", "101500", "141012", QByteArray::number(latency), "0", "0",
                           QByteArray::number(code), "0", "0", "0", "0", "0", "0",
                           "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "4807.0380", "-01131.5000", "512.5", "5",
                           "0", "0", "9", "0", "0", "6", QByteArray::number(tiltStatus), "1", "0",
                           QByteArray::number(a, 'g', 17), "0", QByteArray::number(d, 'g', 17), "0",
                           QByteArray::number(h, 'g', 17), "0", "0.011", "0.012", "0.013"};
    return f.join(',');
}

class Tolvane2Replies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous latency is static, shared by the driver objects, and a late epoch spoils
        // the one after it. Without this reset a test that ends on a late epoch would clear the
        // first position of the next test.
        G2Tolvane2::s_PreviousLatency = 0;
        // Tests that need the tilt sensor or a third battery overwrite this before they build
        // their driver.
        config.WorkingProfile.Model = kVectorModel;
    }
    CGPSConfig config;
};

} // namespace

TEST_F(Tolvane2Replies, PairingWithTheWaitingCommand)
{
    // The names count the checksum: this one has 15 data fields and the checksum makes 16. The
    // shorter one lacks the last field, the station, and is not taken as an answer.
    const QByteArray gga16 = "$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.0,M,47.5,M,1.0,0031";
    const QByteArray gga15 = "$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.0,M,47.5,M,1.0";
    // released is the return value, 1 when the sentence answers the waiting command. A row with
    // released 0 expects the untouched verdict 2, because a sentence that answers nothing may not
    // decide anything.
    struct Case
    {
        const char* pending;
        QByteArray reply;
        int released;
        int verdict;
    };
    // A set ($PTVQS) is answered by an ACK of the same word, a query ($PTVQQ) by the reply that
    // carries the data. A missing code is treated by word: for CFG it releases with a refusal, for
    // TPV and RTP it leaves the command waiting. MSG replies release nothing, even when a MSG
    // query waits.
    const Case cases[] = {
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG,0", 1, 0},
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG,3", 1, 1},
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG", 1, 1},        // no code: refused
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG,x", 1, 1},      // not a number
        {"$PTVQS,CFG,64,1", "$XXXXX,ACK,CFG,0", 1, 0},      // any head
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,RTK,0", 0, 2},      // a late ACK of another word
        {"$PTVQS,TPV,1,200,1", "$PTVQR,ACK,TPV,4", 1, 0},   // code 4 accepts here
        {"$PTVQS,TPV,1,200,1", "$PTVQR,ACK,TPV,0", 1, 0},
        {"$PTVQS,TPV,1,200,1", "$PTVQR,ACK,TPV", 0, 2},     // withdrawn
        {"$PTVQS,RTP,1,200", "$PTVQR,ACK,RTP,4", 1, 0},
        {"$PTVQS,RTP,1,200", "$PTVQR,ACK,RTP", 0, 2},
        {"$PTVQQ,GGA,0,200", gga16, 1, 0},
        {"$PTVQQ,GGA,0,200", gga15, 0, 2},
        {"$PTVQS,GGA,0,200", gga16, 0, 2},                  // a set waits for its ACK
        {"$PTVQQ,BAT,0,200", "$PTVQR,BAT,0,200,5,3,7,0,0", 1, 0},
        {"$PTVQQ,CFG,0,200,8192", "$PTVQR,CFG,8192,1", 1, 1},
        {"$PTVQQ,CFG,0,200,64", "$PTVQR,CFG,64", 1, 1},
        {"$PTVQQ,MSG,0,200,0", "$PTVQR,MSG,0,1,0,0,Connected to the internet.", 0, 2},
        {"$PTVQQ,MSG,0,200,0", "$PTVQR,MSG,0,0", 0, 2},
        {"$PTVQQ,SVP,0,200", "$PTVQR,SVP,0,200,1,5,120,45,7", 1, 0},
        {"$PTVQQ,SVP,0,200", "$PTVQR,SVP,0,200", 0, 2},
        {"$PTVQQ,RTK,0,200", "$PTVQR,RTK,0,1", 1, 0},
        {"$PTVQQ,RTK,0,200", "$PTVQR,RTK,0", 1, 1},
        {"$PTVQQ,XYZ,0,200", "$PTVQR,XYZ,0", 0, 2},         // unknown words are ignored
        {"", "$PTVQR,ACK,CFG,0", 0, 2},                     // nothing waits
    };
    for (const Case& c : cases) {
        // A new driver for each row, so that no waiting command or stored reply of one row can
        // decide the next.
        Tolvane d(&config);
        d.pend(c.pending);
        int verdict = 2;
        EXPECT_EQ(d.say(c.reply, &verdict), c.released) << c.pending << " <- " << c.reply.constData();
        EXPECT_EQ(verdict, c.verdict) << c.pending << " <- " << c.reply.constData();
    }
}

TEST_F(Tolvane2Replies, OnlyTheAnswerDecidesTheVerdictOfAChunk)
{
    Tolvane d(&config);
    d.pend("$PTVQS,CFG,64,1");
    // A refusal followed by a position and an acceptance of another word.
    const QByteArray chunk = sentence("$PTVQR,ACK,CFG,3") + sentence(tpv(100)) + sentence("$PTVQR,ACK,RTK,0");
    // Reading on after the answer must not overwrite it. If the last sentence decided, the result
    // would be 0, since RTK is not the waiting word; if a later acceptance counted, the verdict
    // would be 0.
    int verdict = 2;
    EXPECT_EQ(d.feed(chunk, &verdict), 1);
    EXPECT_EQ(verdict, 1);
}

TEST_F(Tolvane2Replies, AckOfTpvCodeFourClearsTheSolution)
{
    Tolvane d(&config);
    // A fixed solution has to be there first, or the check for none at the end would pass without
    // the ACK doing anything.
    d.say(tpv(100));
    ASSERT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFixed);
    d.pend("$PTVQS,TPV,1,200,1");
    int verdict = 2;
    // Code 4 accepts the command and takes the solution away at the same time: result 1 and
    // verdict 0, yet the solution type drops to none.
    EXPECT_EQ(d.say("$PTVQR,ACK,TPV,4", &verdict), 1);
    EXPECT_EQ(verdict, 0);
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);
}

TEST_F(Tolvane2Replies, TpvPositionAndLatencySequences)
{
    Tolvane d(&config);
    d.SetLatencyTolerance(1200);
    ASSERT_EQ(d.say(tpv(100)), 0);   // a stream, never a release
    G2Data p = d.published();
    EXPECT_EQ(p.m_Position.m_SolutionType, G2SolRtkFixed);
    // Degrees and minutes are split before scaling: 4807.0380 is 48 + 7.038/60 = 48.1173, and
    // -01131.0000 is -(11 + 31/60), the sign covering the minutes as well.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, 48.1173, 1e-12);
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lon, -11.516666666666667, 1e-12);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_Height, 512.25);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdHeight, 0.02);
    // The speed arrives in knots and is kept in metres per second: 10 * 1852 / 3600 is about
    // 5.144.
    EXPECT_NEAR(p.m_Position.m_Speed, 10.0 * 1852.0 / 3600.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Course, 45.5);
    // The reply has no PDOP of its own; it is built from the two dilution values: the root of 0.64
    // + 1.44 is about 1.442.
    EXPECT_NEAR(p.m_Satellites.m_Pdop, std::sqrt(0.8 * 0.8 + 1.2 * 1.2), 1e-12);
    EXPECT_EQ(p.m_Satellites.m_SatsUsed, 14);
    EXPECT_EQ(p.m_Position.GetTime().GetDay(), 14);
    // No tilt in this reply: never a tilt over the limit.
    EXPECT_EQ(p.m_Position.m_TiltOverLimit, 0);

    struct Step
    {
        double tolerance;
        int latency, invalid;
        int solution;
    };
    // An epoch counts if neither its own latency nor the one before exceeds the tolerance now in
    // force. Row one: 1201 fails, the next 100 fails because 1201 came before it, the third
    // passes. Row two: 1200 is still within 1200, and the invalid flag costs its own epoch but not
    // the following one. Row three: 4000 passes at 5000, but once the tolerance is 1200 it spoils
    // the next epoch.
    const Step sequences[][3] = {
        // A late epoch spoils itself and the next one.
        {{1200, 1201, 0, G2SolNone}, {1200, 100, 0, G2SolNone}, {1200, 100, 0, G2SolRtkFixed}},
        {{1200, 1200, 0, G2SolRtkFixed}, {1200, 100, 1, G2SolNone}, {1200, 100, 0, G2SolRtkFixed}},
        // Static dynamics widen the tolerance.
        {{5000, 4000, 0, G2SolRtkFixed}, {5000, 4000, 0, G2SolRtkFixed}, {1200, 100, 0, G2SolNone}},
    };
    for (const auto& sequence : sequences) {
        // Each sequence starts from an on-time history, so the rows do not affect one another.
        G2Tolvane2::s_PreviousLatency = 0;
        Tolvane e(&config);
        for (const Step& s : sequence) {
            e.SetLatencyTolerance(s.tolerance);
            e.say(tpv(s.latency, s.invalid));
            EXPECT_EQ(e.published().m_Position.m_SolutionType, s.solution) << s.latency << " at " << s.tolerance;
        }
    }
}

TEST_F(Tolvane2Replies, MalformedPositionsAreIgnoredWhole)
{
    Tolvane d(&config);
    d.say(tpv(100));
    const G2Data before = d.published();
    // A latitude of 10 degrees is far from the stored 48.1173, so a reply of the wrong length that
    // was read after all would show.
    QByteArray shortTpv = tpv(100, 0, 2, "1000.0");
    // Dropping ",14" leaves one field too few, and the long reply has one too many, around the
    // accepted 26.
    shortTpv.chop(3);   // 25 data fields
    QByteArray longTpv = tpv(100, 0, 2, "1000.0") + ",1";
    d.say(shortTpv);
    d.say(longTpv);
    // Non-numeric fields read as the receiver's C reader reads them.
    d.say("$PTVQR,SVP,0,200,99,abc");
    d.say("$PTVQR,DIR,1,50,104");
    // Compared exactly, without a tolerance, because the stored value must not have been touched
    // at all.
    EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, before.m_Position.m_Geod.m_Lat);
    // Later sentences are still read.
    d.say(tpv(100, 0, 3));
    // Code 3 gives another type than the first reply did, so this can only come from the sentence
    // just read.
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolAutonomous);
}

TEST_F(Tolvane2Replies, ZdaWatchdogClearsAStalledSolution)
{
    Tolvane d(&config);
    d.say("$GPZDA,123519.00,14,10,2012,00,00");
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);   // no position yet: nothing
    d.say(tpv(100));
    // An age of 1750 is still accepted and 1751 is not. The ZDA sentences do not restart the
    // count, otherwise the last one would find an age of 1 and keep the solution. At 1751 GNZDA
    // changes nothing and GPZDA clears, so the talker matters too.
    d.now += 1750;
    d.say("$GPZDA,123519.00,14,10,2012,00,00");
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFixed);
    d.now += 1;
    d.say("$GNZDA,123519.00,14,10,2012,00,00");
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFixed);
    d.say("$GPZDA,123519.00,14,10,2012,00,00");
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);
}

TEST_F(Tolvane2Replies, PosOfTheTiltModel)
{
    config.WorkingProfile.Model = kTiltModel;
    // The largest tilt below is 0.2 rad, about 11.5 degrees, so with a limit of 15 the cases keep
    // their fixed solution.
    config.WorkingProfile.ElectronicBubble.Enable = 1;
    config.WorkingProfile.ElectronicBubble.TiltReject = 1;
    config.WorkingProfile.ElectronicBubble.TiltRejectValue = 15.0;
    struct Case
    {
        double a, d, h;
    };
    // The tilt is turned from its direction d into the frame of the heading h. For 0.1, 1.0 and
    // 0.25 the angle is 0.75: X is -0.1 * sin 0.75 = -0.0682 rad or -3.91 degrees, Y is 0.1 * cos
    // 0.75 = 0.0732 rad or 4.19 degrees. The negative direction checks the signs, the zeros a
    // level sensor.
    for (const Case& c : {Case{0.1, 1.0, 0.25}, Case{0.05, -2.0, 3.0}, Case{0.0, 0.0, 0.0}, Case{0.2, 0.5, 0.5}}) {
        G2Tolvane2::s_PreviousLatency = 0;
        Tolvane d(&config);
        d.SetLatencyTolerance(1200);
        d.say(posTilt(100, c.a, c.d, c.h));
        const G2DataPosition p = d.published().m_Position;
        const double rad = 180.0 / M_PI;
        EXPECT_NEAR(p.m_TiltX, -c.a * std::sin(c.d - c.h) * rad, 1e-9) << c.a << " " << c.d;
        EXPECT_NEAR(p.m_TiltY, c.a * std::cos(c.d - c.h) * rad, 1e-9) << c.a << " " << c.d;
        EXPECT_EQ(p.m_SolutionType, G2SolRtkFixed);
        EXPECT_NEAR(p.m_Geod.m_Lat, 48.1173, 1e-12);
        EXPECT_NEAR(p.m_Geod.m_Lon, -11.525, 1e-12);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdHeight, 0.013);
        // The six covariance numbers fill the upper triangle of a 3 by 3 matrix row by row: 0.4 is
        // the middle of the diagonal, index 4, and index 3 below the diagonal stays 0.
        EXPECT_DOUBLE_EQ(p.m_BaselineMatrix[4], 0.4);
        EXPECT_DOUBLE_EQ(p.m_BaselineMatrix[3], 0.0);
        EXPECT_EQ(p.m_Flags & 4, 0);
        // The satellites used are the sum over the systems, 9 + 6.
        EXPECT_EQ(d.published().m_Satellites.m_SatsUsed, 15);
    }

    // Latency 65535 is accepted whatever the tolerance; the tilt status 0
    // marks the sensor not ready.
    G2Tolvane2::s_PreviousLatency = 0;
    Tolvane d(&config);
    d.SetLatencyTolerance(100);
    d.say(posTilt(65535, 0.1, 1.0, 0.25, 0));
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFixed);
    EXPECT_EQ(d.published().m_Position.m_Flags & 4, 4);
    // An ordinary latency of 101 is over the tolerance of 100 and is refused, so 65535 passed as a
    // special value and not because no limit applied.
    d.say(posTilt(101, 0.1, 1.0, 0.25));
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);

    // Fewer than 23 fields: nothing; no date: the time stays.
    Tolvane e(&config);
    e.say("$PTVQR,POS,101500,141012,100,0,0,2");
    EXPECT_EQ(e.published().m_Position.m_TimeBase, 0);
    QByteArray noDate = posTilt(100, 0.1, 1.0, 0.25);
    // Emptying the field instead of removing it keeps the later fields at their positions, so the
    // date is the one thing missing.
    noDate.replace(",141012,", ",,");
    e.say(noDate);
    EXPECT_EQ(e.published().m_Position.m_TimeBase, 0);
}

TEST_F(Tolvane2Replies, VectorReplyBaselineAgreesWithCartConvert)
{
    // CartConvert turns latitude, longitude and height into geocentric coordinates and serves as
    // an independent check of the driver's own conversion.
    if (QStandardPaths::findExecutable(QStringLiteral("CartConvert")).isEmpty())
        GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
    CGPSPosition position;
    driverServices().positionService = [&position] { return &position; };
    struct Case
    {
        const char* lat;   // ddmm.mmmm of the RTP reply
        const char* lon;
        double height;
        double rover[3];
    };
    // The second reference lies south of the equator and its rover has negative x and z, so a lost
    // sign would show.
    const Case cases[] = {
        {"4807.0380", "1131.0000", 512.3, {4177000.0, 855000.0, 4727000.0}},
        {"-3351.5000", "15112.2500", 40.0, {-4646000.0, 2553000.0, -3534000.0}},
    };
    for (const Case& c : cases) {
        Tolvane d(&config);
        // The rover's own epoch: a fixed solution keeps its baseline.
        d.say(tpv(100));
        d.say(QByteArray("$PTVQR,RTP,0,200,1,") + c.lat + "," + c.lon + "," + QByteArray::number(c.height));
        // The model without tilt sends one field fewer ahead of the covariance: counted from 0,
        // 0.1 to 0.6 are fields 13 to 18 here, not 14 to 19, and the rover's x, y and z follow at
        // 19 to 21.
        QList<QByteArray> f = {"$PTVQR", "POS", "101500", "141012", "100", "0", "0", "2", "0", "0", "7", "0", "0",
                               "0.1", "0.2", "0.3", "0.4", "0.5", "0.6"};
        for (double v : c.rover)
            f.append(QByteArray::number(v, 'f', 4));
        d.say(f.join(','));
        // The vector rides on the next position epoch.
        d.say(tpv(100));
        const G2Data p = d.published();

        // The reference is taken back from the driver, so the tool starts from the degrees the
        // driver published and not from the text of the reply.
        const G2DataPosGeod ref = p.m_Correction.m_RefPos;
        QProcess tool;
        tool.start(QStringLiteral("CartConvert"), {QStringLiteral("-p"), QStringLiteral("9")});
        ASSERT_TRUE(tool.waitForStarted());
        // Twelve decimals of a degree are about a tenth of a micrometre on the ground and six of
        // the height a micrometre, far below the 1e-4 m allowed in the comparison.
        tool.write(QByteArray::number(ref.m_Lat, 'f', 12) + " " + QByteArray::number(ref.m_Lon, 'f', 12) + " " +
                   QByteArray::number(ref.m_Height, 'f', 6) + "\n");
        // The tool reads until its input ends; without this it would keep waiting and
        // waitForFinished() would time out.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished());
        // simplified() also removes the line end, so the split gives just x, y and z.
        const QList<QByteArray> w = tool.readAllStandardOutput().simplified().split(' ');
        ASSERT_EQ(w.size(), 3);
        // The baseline points from the reference to the rover: rover minus reference on each
        // geocentric axis.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p.m_Position.m_Baseline[i], c.rover[i] - w[i].toDouble(), 1e-4) << c.lat << " " << i;
        const double length = std::hypot(p.m_Position.m_Baseline[0], p.m_Position.m_Baseline[1], p.m_Position.m_Baseline[2]);
        EXPECT_NEAR(p.m_Correction.m_BaselineLength, length, 1e-3);
        EXPECT_DOUBLE_EQ(p.m_Position.m_BaselineMatrix[8], 0.6);

        // A float or fixed solution only: a code 3 epoch drops the vector.
        f[7] = "3";
        // Field 7 is the solution code and the rest of the reply is unchanged, so the zero
        // baseline after the next TPV comes from the code alone.
        d.say(f.join(','));
        d.say(tpv(100));
        EXPECT_EQ(d.published().m_Position.m_Baseline[0], 0.0);
    }
    driverServices().positionService = nullptr;
}

TEST_F(Tolvane2Replies, CorrectionSatelliteAndBaseReplies)
{
    Tolvane d(&config);
    // The age comes in thousandths of a second: 2500 is 2.5.
    d.say("$PTVQR,RTD,1,0,0,2500,950,1,24");
    G2DataCorrection c = d.published().m_Correction;
    EXPECT_DOUBLE_EQ(c.m_Age, 2.5);
    EXPECT_EQ(c.m_LinkValue, 9);
    EXPECT_EQ(c.m_Format, "Tolvane 4G");
    // Without corrections the age becomes -1, since 0 would read as perfectly fresh, and the
    // format name is emptied.
    d.say("$PTVQR,RTD,0");
    c = d.published().m_Correction;
    EXPECT_EQ(c.m_Age, -1);
    EXPECT_EQ(c.m_Format, "");

    // Four entries of four numbers. The first number of an entry tells its system: 5, 70, 150 and
    // 200 fall into different ranges, and one GLONASS, one Galileo and one BeiDou satellite are
    // counted.
    d.say("$PTVQR,SVP,0,200,4,5,120,45,7,70,200,30,0,150,10,20,7,200,300,60,7");
    const G2DataSatelliteList s = d.published().m_Satellites;
    ASSERT_EQ(s.GetCount(G2SysAll), 4);
    EXPECT_EQ(s.GetCount(G2SysGlonass), 1);
    EXPECT_EQ(s.GetCount(G2SysGalileo), 1);
    EXPECT_EQ(s.GetCount(G2SysBeidou), 1);
    // A count beyond the entries: the complete ones only.
    d.say("$PTVQR,SVP,0,200,9,5,120,45,7,6,100");
    // Nine are announced, but after 5,120,45,7 the second entry breaks off and is dropped. The
    // list of four from before is replaced, not added to.
    EXPECT_EQ(d.published().m_Satellites.GetCount(G2SysAll), 1);

    d.say("$PTVQR,RTK,0,1,0,0,0,0,0,0,0,4807.0380,-1131.5,100.5");
    EXPECT_NEAR(d.m_BasePosition.m_Lat, 48.1173, 1e-12);
    EXPECT_NEAR(d.m_BasePosition.m_Lon, -11.525, 1e-12);
    d.say("$GNGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.0,M,47.5,M,1.0,0031");
    // The station field 0031 loses its leading zeros.
    EXPECT_EQ(d.published().m_Correction.m_StationId, "31");
}

TEST_F(Tolvane2Replies, OptionAndIdentityReaders)
{
    Tolvane d(&config);
    struct Cfg
    {
        const char* reply;
        int constellations;
    };
    // The receiver's bits are mapped one by one: 1 gives 8, 4 gives 16, and 21 = 1 + 4 + 16 gives
    // 8 + 16 + 32 = 56, so the receiver's 16 becomes 32.
    for (const Cfg& c : {Cfg{"$PTVQR,CFG,64,21", 56}, Cfg{"$PTVQR,CFG,64,1", 8}, Cfg{"$PTVQR,CFG,64,0", 0},
                         Cfg{"$PTVQR,CFG,64,4", 16}}) {
        d.pend("$PTVQQ,CFG,0,200,64");
        int verdict = 2;
        EXPECT_EQ(d.say(c.reply, &verdict), 1) << c.reply;
        EXPECT_EQ(verdict, 0) << c.reply;
        EXPECT_EQ(d.m_ConstellationFlags.load(), c.constellations) << c.reply;
    }
    d.say("$PTVQR,CFG,16384,0");
    EXPECT_EQ(d.m_NmeaOption.load(), 1);
    d.say("$PTVQR,CFG,131072,1");
    EXPECT_EQ(d.m_BubbleState.load(), 1);

    // A radio reply that announces more channels than it carries.
    d.say("$PTVQR,CFG,32768,22,5,3,1,2,1,440.125,0,2,500,2,441.5,0");
    EXPECT_EQ(d.m_RadioTypeCode.load(), 22);
    // This has to stop the test when it fails, because the checks below dereference both channels.
    ASSERT_EQ(d.m_RadioConfig.GetChannelCount(), 2);
    EXPECT_EQ(d.m_RadioConfig.GetChannel(0)->m_Name, "1 - 440.1250 MHz");
    // Frequencies arrive in MHz and are stored in Hz: 441.5 becomes 441500000.
    EXPECT_DOUBLE_EQ(d.m_RadioConfig.GetChannel(1)->m_Frequency, 441500000.0);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedProtocol(), 3);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedBandwidth(), 2);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedPower(), 500);

    d.say("$PTVQR,BAT,0,7,5,11,0,0,0");
    // Levels come in tenths of a full charge, so 7 is 70%. -1 means no battery, and values out of
    // range such as 11 or -2 read as an error. With two batteries the second level is the 11 and
    // the 5 between them is skipped; the three-battery model below reads the three in a row.
    EXPECT_EQ(d.m_Hardware.m_Battery[0], "70%");
    EXPECT_EQ(d.m_Hardware.m_Battery[1], "Error");   // two batteries: field 6
    config.WorkingProfile.Model = 0x100040;
    Tolvane three(&config);
    three.say("$PTVQR,BAT,0,-1,0,-2,0,0,0");
    EXPECT_EQ(three.m_Hardware.m_Battery[0], "None");
    EXPECT_EQ(three.m_Hardware.m_Battery[1], "0%");
    EXPECT_EQ(three.m_Hardware.m_Battery[2], "Error");

    // The number after the serial decides how the remaining fields are read: 5 brings versions, 23
    // a date as day, month and two-digit year, 21 the modem, 12 and 22 the permitted systems.
    d.say("$PTVQR,INF,7,SN123,5,2,0,7,2,1,3,4,9,9,9");
    EXPECT_EQ(d.m_Hardware.m_Info[0], "Model 7");
    EXPECT_EQ(d.m_Hardware.m_Info[1], "SN123");
    EXPECT_EQ(d.m_Hardware.m_Info[2], "2.07");
    EXPECT_EQ(d.m_Hardware.m_Info[3], "4.03");
    d.say("$PTVQR,INF,6,SN123,23,0,5,9,26");
    EXPECT_EQ(d.m_Hardware.m_Info[0], "Unknown");
    EXPECT_EQ(d.m_Hardware.m_Info[5], "2026-09-05");
    d.say("$PTVQR,INF,7,SN123,21,0,Quectel,EG25,0,0,861234");
    EXPECT_EQ(d.m_Hardware.m_Info[6], "Quectel EG25 (IMEI: 861234)");
    d.say("$PTVQR,INF,7,SN123,12,0,1");
    d.say("$PTVQR,INF,7,SN123,22,0,1");
    // The two reports add up: the second must not wipe out the system set by the first.
    EXPECT_EQ(d.m_PermittedSystems, 8 | 32);
}

TEST_F(Tolvane2Replies, MessagesMemoryFilesAndLogging)
{
    Tolvane d(&config);
    // The query waits throughout the loop to show that no message releases it: say() returns 0 for
    // each row.
    d.pend("$PTVQQ,MSG,0,200,0");
    struct Msg
    {
        const char* text;
        std::atomic<int> Tolvane::*flag;
        int value;
    };
    // Matching ignores case, and "not initialised" must not be taken for the "initialised" it
    // contains. One driver serves all rows, so the two rows that expect 0 clear a flag that an
    // earlier row has set.
    for (const Msg& m : {Msg{"Connected to the Internet.", &Tolvane::m_InternetConnected, 1},
                         Msg{"DEVICE INITIALISED", &Tolvane::m_ModemInitialised, 1},
                         Msg{"Device not initialised.", &Tolvane::m_ModemInitialised, 0},
                         Msg{"connected to ntrip caster", &Tolvane::m_CasterConnected, 1},
                         Msg{"Connection established.", &Tolvane::m_ConnectionEstablished, 1},
                         Msg{"Disconnected from the internet", &Tolvane::m_InternetConnected, 0}}) {
        EXPECT_EQ(d.say(QByteArray("$PTVQR,MSG,0,1,0,0,") + m.text), 0) << m.text;
        EXPECT_EQ((d.*m.flag).load(), m.value) << m.text;
        EXPECT_EQ(d.published().m_Correction.m_Status, QString::fromLatin1(m.text));
        EXPECT_EQ(d.ExpectedReplyText(), QString::fromLatin1(m.text));
    }
    QString error;
    driverServices().setWaitError = [&error](const QString& t) { error = t; };
    d.ReportReceiverMessage();
    EXPECT_TRUE(error.contains(QStringLiteral("Disconnected from the internet"))) << error.toStdString();
    // The hook holds a reference to the local string, so it is removed before the string goes out
    // of scope.
    driverServices().setWaitError = nullptr;
    d.say("$PTVQR,MSG,0,0");
    EXPECT_EQ(d.published().m_Correction.m_Status, "");

    struct Mst
    {
        const char* reply;
        int verdict;
        std::uint64_t total;
        int freeKnown;
        std::uint64_t free;
    };
    // Free space is total minus used: 8000 - 3000 = 5000. With 9000 used the unsigned difference
    // would wrap to a huge number, so it is left unknown while the total still counts. Kinds 19
    // and 16 carry the pair at different places, and kind 3 is refused.
    for (const Mst& m : {Mst{"$PTVQR,MST,19,0,0,0,0,8000,3000", 0, 8000, 1, 5000},
                         Mst{"$PTVQR,MST,16,8000,3000", 0, 8000, 1, 5000},
                         Mst{"$PTVQR,MST,19,0,0,0,0,8000,9000", 0, 8000, 0, 0},   // used above total
                         Mst{"$PTVQR,MST,3,0,0,0,0,8000,3000", 1, 0, 0, 0}}) {
        Tolvane e(&config);
        e.pend("$PTVQQ,MST,0,200");
        int verdict = 2;
        EXPECT_EQ(e.say(m.reply, &verdict), 1) << m.reply;
        EXPECT_EQ(verdict, m.verdict) << m.reply;
        std::uint64_t total = 0, free = 0;
        EXPECT_EQ(e.m_FileList.GetTotalSpace(&total), m.verdict == 0 ? 1 : 0) << m.reply;
        EXPECT_EQ(total, m.total) << m.reply;
        EXPECT_EQ(e.m_FileList.GetFreeSpace(&free), m.freeKnown) << m.reply;
        EXPECT_EQ(free, m.free) << m.reply;
    }

    // Set by hand in place of a directory query. The page below does not declare itself the last
    // one, so the flag must still be 1 after it.
    d.m_DirListingPending = 1;
    d.say("$PTVQR,DIR,0,3,104,A.m00,12345,101500,141012,99,B.txt,1,0,0,126,C.m00,999,235959,311212");
    EXPECT_EQ(d.m_DirListingPending.load(), 1);
    // The page has entries of five fields: kind, name, size, time and date. Kind 99 is skipped, so
    // three entries give two files, and the size 12345 is kept as 12, a coarser unit than the one
    // sent.
    ASSERT_EQ(d.m_FileList.GetFileCount(), 2);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Size, 12);
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_Name, "C.m00");
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_DateTime.GetYear(), 2012);
    d.say("$PTVQR,DIR");   // no last-page flag: the listing ends
    EXPECT_EQ(d.m_DirListingPending.load(), 0);

    d.say("$PTVQR,LOG,1,0,0,0,0,KVX\\0001.m00");
    EXPECT_EQ(d.m_LoggingActive.load(), 1);
    EXPECT_EQ(d.LogFileName(), "KVX\\0001.m00");
    d.say("$PTVQR,LOG,0");
    EXPECT_EQ(d.LogFileName(), "");
    d.say("$PTVQR,ROL,0,1");
    EXPECT_EQ(d.m_LoggingActive.load(), 1);
}

TEST_F(Tolvane2Replies, RadioChannelTablesByRadioName)
{
    struct Case
    {
        const char* name;
        int channels, first, last;
        int verdict;
    };
    // A known radio gets a generated table whose numbers begin at 0 or at 1: 16 channels run from
    // 0 to 15, 32 from 1 to 32. An unknown name still releases the query, but with a refusal and
    // no table.
    for (const Case& c : {Case{"|Pac Crest PDL 450", 16, 0, 15, 0}, Case{"|Pac Crest ADL", 32, 1, 32, 0},
                          Case{"|Satel Easy", 20, 0, 19, 0}, Case{"|Microhard nL400", 16, 0, 15, 0},
                          Case{"Satel", 0, 0, 0, 1}, Case{"|Other", 0, 0, 0, 1}}) {
        Tolvane d(&config);
        d.pend("$PTVQQ,DCT,0,200");
        int verdict = 2;
        EXPECT_EQ(d.say(QByteArray("$PTVQR,DCT,0,") + c.name + ",1,5", &verdict), 1) << c.name;
        EXPECT_EQ(verdict, c.verdict) << c.name;
        ASSERT_EQ(d.m_RadioConfig.GetChannelCount(), c.channels) << c.name;
        if (c.channels == 0)
            continue;
        EXPECT_EQ(d.m_RadioConfig.GetChannel(0)->m_Number, c.first) << c.name;
        EXPECT_EQ(d.m_RadioConfig.GetChannel(c.channels - 1)->m_Name, QString::number(c.last)) << c.name;
        EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 5) << c.name;
        // The second report only selects.
        d.say(QByteArray("$PTVQR,DCT,0,") + c.name + ",1,7");
        // If the second report filled the table again, 16 channels would become 32.
        EXPECT_EQ(d.m_RadioConfig.GetChannelCount(), c.channels) << c.name;
        EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 7) << c.name;
    }
    // Not a channel report (field 5 not 1) and a missing channel: nothing.
    Tolvane d(&config);
    d.say("$PTVQR,DCT,0,|Satel Easy,0,5");
    d.say("$PTVQR,DCT,0,|Satel Easy,1");
    EXPECT_EQ(d.m_RadioConfig.GetChannelCount(), 0);
}

TEST_F(Tolvane2Replies, DevicePortAndNetworkReaders)
{
    Tolvane d(&config);
    // Radio, modem with and without SIM, a skipped type, and a count larger
    // than the triples present.
    d.pend("$PTVQQ,DPM,0,200");
    int verdict = 2;
    // After the count come triples of number, name and kind: 1 is a radio, 2 and 17 are modems
    // with and without a SIM, 5 is skipped. "Cut" has no kind, so reading ends there although nine
    // were announced. Bars around a name are stripped.
    EXPECT_EQ(d.say("$PTVQR,DPM,0,200,9,1,|Pac Crest ADL,1,0,Int Modem,2,3,|WiFi|,17,4,Other,5,6,Cut", &verdict), 1);
    EXPECT_EQ(verdict, 0);
    ASSERT_EQ(d.m_RadioConfig.GetDeviceCount(), 1);
    EXPECT_EQ(d.m_RadioConfig.GetDevice(0)->m_Name, "Pac Crest ADL");
    EXPECT_EQ(d.m_RadioConfig.GetDevice(0)->m_Selected, 1);
    ASSERT_EQ(d.m_MobileConfig.GetDeviceCount(), 2);
    EXPECT_EQ(d.m_MobileConfig.GetDevice(0)->m_Ints[2], 1);
    EXPECT_EQ(d.m_MobileConfig.GetDevice(1)->m_Name, "WiFi");
    EXPECT_EQ(d.m_MobileConfig.GetDevice(1)->m_Ints[2], 0);
    // Without a count the query is still released, but refused.
    EXPECT_EQ(d.say("$PTVQR,DPM,0,200", &verdict), 1);
    EXPECT_EQ(verdict, 1);

    struct Baud
    {
        int code, bit;
    };
    // The codes map to bits out of order: 9 gives 0x40000 and 10 gives 0x20000. Codes 11 and 0
    // both end at 8.
    for (const Baud& b : {Baud{1, 16}, Baud{4, 256}, Baud{7, 8192}, Baud{8, 0x4000}, Baud{9, 0x40000},
                          Baud{10, 0x20000}, Baud{11, 8}, Baud{0, 8}}) {
        d.say("$PTVQR,PRT,1," + QByteArray::number(b.code));
        EXPECT_EQ(d.m_NmeaPortBaud.load(), b.bit) << b.code;
    }
    // Code 1 would have set 16 for port 1, so the 8 left by the last row shows that port 2 is not
    // stored here.
    d.say("$PTVQR,PRT,2,1");
    EXPECT_EQ(d.m_NmeaPortBaud.load(), 8);   // another port: unchanged

    d.pend("$PTVQQ,DCF,0,200");
    EXPECT_EQ(d.say("$PTVQR,DCF,0,200,1,2,3,4,5,6,7", &verdict), 1);
    EXPECT_EQ(verdict, 0);
    EXPECT_EQ(d.m_DialSettings[6], 7);
    // Seven numbers make a complete answer; three release the query with a refusal.
    EXPECT_EQ(d.say("$PTVQR,DCF,0,200,1,2,3", &verdict), 1);
    EXPECT_EQ(verdict, 1);
    d.say("$PTVQR,CNF,Survey 2");
    EXPECT_EQ(d.ReceiverConfigName(), "Survey 2");
    d.say("$PTVQR,ANT,0,0,0,1.5,0.0625,0.1,0.2,0,0,0,0");
    EXPECT_DOUBLE_EQ(d.m_AntennaOffsets[1], 0.0625);
    d.say("$PTVQR,CTL,512,1");
    EXPECT_EQ(d.m_RadioConfig.m_Pairs9[1][0], 1);

    // Mountpoint names: a count beyond the names, a repeat and a name that
    // would split a sentence sent back.
    d.say("$PTVQR,NET,103,6,MOUNT1,MOUNT2,MOUNT1,BAD NAME");
    // Six names are announced and four present. The repeated MOUNT1 and the name with a space are
    // dropped, which leaves MOUNT1 and MOUNT2.
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 2);
    d.say("$PTVQR,NET,104,MOUNT2,Town,RTCM 3.2,1004(1),2,GPS+GLO,NET,DEU,48.12,11.52,1,1,gen,none,B,N,9600,x;y");
    const G2DataNTRIPMountpoint* m = d.m_Sourcetable.FindMountpoint(QStringLiteral("MOUNT2"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_Identifier, "Town");
    EXPECT_DOUBLE_EQ(m->m_Latitude, 48.12);
    EXPECT_EQ(m->m_Nmea, 1);
    // A semicolon separates the fields of an NTRIP source table, so it is taken out of the free
    // text.
    EXPECT_EQ(m->m_Misc, "xy");
    d.say("$PTVQR,NET,104,NOSUCH,Elsewhere");
    // Details for a name that is not in the list add no entry.
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 2);
}
