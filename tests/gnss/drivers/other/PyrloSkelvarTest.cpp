// The Pyrlo driver's Skelvar service: its settings read and written on a
// scripted receiver, the satellite channel, the quick start, the datum sets
// against PROJ's cct, the automatic switch to IP on its own thread, and the
// over-IP link to a str2str caster that serves a recorded stream.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <functional>
#include <optional>

#include "PyrloTestSupport.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2SkelvarService.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "tools/IniConfig.h"
#include "ui/units/CSurveyUtility.h"

using namespace pyrlo;

namespace {

constexpr std::uint32_t kModelSerial = 0x20000002;

// Reading and writing the service settings both stop the position output first and start it again
// at the end. The expected lines are thus kStop, the part under test, and kStart.
const Lines kStop = {"[OUTPUT]PVT1B,OFF", "[OUTPUT]ZRSTATUS1B,OFF"};
const Lines kStart = {"[OUTPUT]ZRSTATUS1B,ONTIME,1,", "[OUTPUT]PVT1B,ONTIME,1,"};

// The service's caster settings for one test, cleared again after it.
struct CasterSettings
{
    // Without arguments the settings are written empty, which stands for no caster at all.
    explicit CasterSettings(const QString& host = QString(), int port = 0, const QStringList& mounts = {})
    {
        store(host, port, mounts);
    }
    // The items outlive the object that wrote them, so they are emptied here. Otherwise the next
    // test would start with this test's caster.
    ~CasterSettings() { store(QString(), 0, {}); }
    static void store(const QString& host, int port, const QStringList& mounts)
    {
        set(QStringLiteral("CasterHost"), host);
        set(QStringLiteral("CasterPort"), port ? QString::number(port) : QString());
        // Runs over the full number of mountpoints, not over the list given, so a short list
        // blanks the remaining items. The keys count from 1: entry 0 is stored as Mountpoint1.
        for (int i = 0; i < G2SkelvarMountpointCount; ++i)
            set(QStringLiteral("Mountpoint%1").arg(i + 1), i < mounts.size() ? mounts.at(i) : QString());
    }
    // A copy would empty the settings in its destructor while the original is still in use.
    CasterSettings(const CasterSettings&) = delete;
    static void set(const QString& key, const QString& value)
    {
        config_setItemValue(QStringLiteral("Skelvar"), key, value);
    }
};

// The real switch thread and transformations, on a test clock and date.
class ServiceDriver : public ParserDriver<G2Pyrlo>
{
public:
    using ParserDriver<G2Pyrlo>::ParserDriver;
    using G2Pyrlo::ApplyDatumTransform;
    using G2Pyrlo::ConnectSkelvarIp;
    // The switch thread calls the overrides below and uses members of this class. It must have
    // ended before those members are destroyed, so the join is done here and not left to a base
    // class.
    ~ServiceDriver() override
    {
        Shutdown();
        JoinSkelvarIpThread();
    }
    // Time moves only when a test moves it, so a limit of five minutes can be tested to the
    // millisecond without waiting.
    std::int64_t NowMs() const override { return clock.load(); }
    // Waits inside the driver return at once, which keeps the tests short.
    void Pause(int) override {}
    // Without a date it returns false and leaves the output alone, and the driver then sends
    // coordinates untransformed.
    bool TransformEpoch(double* e) const override
    {
        if (!epoch)
            return false;
        *e = *epoch;
        return true;
    }
    // Stands in for the network. As long as ipResult is empty the real link step runs; otherwise
    // the step is written down and the preset result returned. A disconnect of 0 is a connect, and
    // other values end the link.
    int SkelvarLinkStep(int disconnect) override
    {
        if (!ipResult)
            return G2Pyrlo::SkelvarLinkStep(disconnect);
        if (disconnect == 0 && holdConnect) {
            step("connecting");
            // Called without stepLock held. The waiting function itself calls stepsSoFar(), which
            // takes that lock, so holding it here would block for good.
            holdConnect();
            step("connected");
        } else {
            step(disconnect == 0 ? "connected" : "ended");
        }
        // The count goes up after the step has been noted, so a test that waits for the count
        // finds the step in the list. Ending the link is counted like connecting.
        return ++ipCalls, *ipResult;
    }
    void setLockTime(std::int64_t ms) { SetLastLockTime(ms); }

    // Atomic because the test advances it while driver threads read it.
    std::atomic<std::int64_t> clock{1000000};
    // The date as a decimal year.
    std::optional<double> epoch = 2026.5;
    // Set: the over-IP step answers this instead of connecting.
    std::optional<int> ipResult;
    std::atomic<int> ipCalls{0};
    // Where a connect waits, and what the over-IP step did, in order.
    std::function<void()> holdConnect;
    void step(const char* what)
    {
        std::lock_guard<std::mutex> g(stepLock);
        steps.append(QString::fromLatin1(what));
    }
    QStringList stepsSoFar() const
    {
        // Returns a copy made under the lock, which the test can go on using while the switch
        // thread adds steps.
        std::lock_guard<std::mutex> g(stepLock);
        return steps;
    }

private:
    // Mutable, because the const reader has to lock it as well.
    mutable std::mutex stepLock;
    QStringList steps;
};

// Builds a status message that is zero except for two bytes. The state goes into byte 5, and the
// tests here send 4 for a lost lock.
QByteArray zrStatus(int state)
{
    QByteArray p(35, '\0');
    p[4] = 2;
    p[5] = char(state);
    return message("ZRSTATUS1B", p);
}

// cct's output for geocentric lines "X Y Z epoch"; empty without cct.
QList<std::array<double, 3>> cct(const QStringList& args, const QByteArray& input)
{
    // Returned empty when cct is not there or does not start, so a caller checks the size before
    // it takes an element.
    QList<std::array<double, 3>> out;
    if (QStandardPaths::findExecutable(QStringLiteral("cct")).isEmpty())
        return out;
    QProcess p;
    // Six decimals of a metre are far finer than the tolerance of 0.0001 m used in the
    // comparisons.
    p.start(QStringLiteral("cct"), QStringList{QStringLiteral("-d"), QStringLiteral("6")} + args);
    if (!p.waitForStarted(5000))
        return out;
    p.write(input);
    // End of input tells cct to finish. Without it the process would go on reading, and the wait
    // below would run to its limit of 30 seconds.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // Runs of blanks become one before the split, and lines with fewer than three words, such
        // as the empty one after the last line end, are passed over.
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 3)
            out.append({w[0].toDouble(), w[1].toDouble(), w[2].toDouble()});
    }
    return out;
}

// PROJ's form of a set: metres, arc-seconds and parts per million.
QStringList helmertArgs(const G2DatumSet& s)
{
    // The set holds radians and PROJ takes arc-seconds. Seventeen significant digits carry a
    // double over as text without loss.
    const auto arc = [](double r) { return QString::number(r / G2RadiansPerArcSecond, 'g', 17); };
    const auto n = [](double v) { return QString::number(v, 'g', 17); };
    // The convention fixes the sense of the rotations. The other one PROJ knows, position_vector,
    // has the opposite signs, so a set with rotations would disagree. The scale is a plain ratio
    // and is multiplied by a million for parts per million.
    return {QStringLiteral("+proj=helmert"),        QStringLiteral("+convention=coordinate_frame"),
            QStringLiteral("+x=") + n(s.T[0]),      QStringLiteral("+y=") + n(s.T[1]),
            QStringLiteral("+z=") + n(s.T[2]),      QStringLiteral("+dx=") + n(s.TRate[0]),
            QStringLiteral("+dy=") + n(s.TRate[1]), QStringLiteral("+dz=") + n(s.TRate[2]),
            QStringLiteral("+rx=") + arc(s.R[0]),   QStringLiteral("+ry=") + arc(s.R[1]),
            QStringLiteral("+rz=") + arc(s.R[2]),   QStringLiteral("+drx=") + arc(s.RRate[0]),
            QStringLiteral("+dry=") + arc(s.RRate[1]), QStringLiteral("+drz=") + arc(s.RRate[2]),
            QStringLiteral("+s=") + n(s.Scale * 1e6),  QStringLiteral("+ds=") + n(s.ScaleRate * 1e6),
            QStringLiteral("+t_epoch=") + n(s.Epoch)};
}

// A user set with rotations of arc-seconds, where the order of the axes
// shows, in the profile's units.
void fillUserSet(structLBandG2& l)
{
    // Mode 2 selects the set typed by the user; the other modes in these tests need no values in
    // the profile.
    l.DatumTransMode = 2;
    l.DatumRefYear = 2010;
    l.DatumTransX = 1.5;
    l.DatumTransY = -2.0;
    l.DatumTransZ = 0.7;
    // Translations are in metres but their rates in millimetres per year, so 1.2 corresponds to
    // 0.0012 m per year.
    l.DatumTransXRate = 1.2; // mm/yr
    l.DatumTransYRate = -0.8;
    l.DatumTransZRate = 2.0;
    l.DatumTransRx = 1.2; // arc-seconds
    l.DatumTransRy = -0.8;
    l.DatumTransRz = 2.5;
    l.DatumTransRxRate = 0.01;
    l.DatumTransRyRate = -0.02;
    l.DatumTransRzRate = 0.03;
    // Parts per billion, so 3.0 corresponds to 0.003 in PROJ's parts per million.
    l.DatumTransScale = 3.0; // ppb
    l.DatumTransScaleRate = 0.5;
}

} // namespace

TEST(PyrloSkelvar, DatumSetsAgreeWithProjHelmert)
{
    if (QStandardPaths::findExecutable(QStringLiteral("cct")).isEmpty())
        GTEST_SKIP() << "cct (proj-bin) is not installed";
    // Both hemispheres and both signs of longitude are covered, so a wrong sign cannot hide.
    const double points[][3] = {{-33.8688, 151.2093, 45.0}, {40.0150, -105.2705, 1655.0}, {52.52, 13.405, 34.0}};
    // For the user set, with its reference year 2010, the first epoch lies 13 years before and the
    // other two after it. The yearly rates are thus applied with both signs.
    const double epochs[] = {1997.0, 2012.25, 2026.97};
    for (int mode : {2, 3, 4, 5}) {
        CGPSConfig config;
        structLBandG2& l = config.WorkingProfile.LBand;
        if (mode == 2)
            fillUserSet(l);
        else
            l.DatumTransMode = mode;
        G2DatumSet set;
        ASSERT_TRUE(G2SelectDatumSet(l, &set)) << mode;
        QByteArray input;
        QList<std::array<double, 3>> ours;
        ServiceDriver d(&config);
        for (double epoch : epochs) {
            for (const auto& p : points) {
                // The driver takes the date through TransformEpoch, and PROJ takes the same date
                // from the fourth column of its input line.
                d.epoch = epoch;
                double lat = p[0], lon = p[1], h = p[2];
                ASSERT_EQ(d.ApplyDatumTransform(&lat, &lon, &h), 1);
                // Capitals hold the geocentric point before the transformation and small letters
                // the one after it. The driver works in degrees and height, so both are converted
                // to compare metres.
                double x, y, z, X, Y, Z;
                CGPSPosition::GeodeticToGeocentric(p[0], p[1], p[2], &X, &Y, &Z);
                CGPSPosition::GeodeticToGeocentric(lat, lon, h, &x, &y, &z);
                // The input lines and the driver's results are added in the same order, so line i
                // of PROJ's output belongs to entry i. Nine points go through one run of cct for a
                // mode.
                input += QString::asprintf("%.6f %.6f %.6f %.4f\n", X, Y, Z, epoch).toLatin1();
                ours.append({x, y, z});
            }
        }
        const QList<std::array<double, 3>> theirs = cct(helmertArgs(set), input);
        // Stops here when cct returned fewer lines, because the loop below takes both lists by the
        // same index.
        ASSERT_EQ(theirs.size(), ours.size()) << mode;
        for (qsizetype i = 0; i < ours.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(ours[i][k], theirs[i][k], 1e-4) << "mode " << mode << " point " << i << " axis " << k;
    }
    // The user set in PROJ's units as typed: mm/yr, arc-seconds, ppb.
    CGPSConfig config;
    // Above, helmertArgs() received the set after its units had been converted, so a wrong
    // conversion would have been on both sides. Here PROJ gets the typed numbers, converted by
    // hand, and such an error shows.
    fillUserSet(config.WorkingProfile.LBand);
    ServiceDriver d(&config);
    d.epoch = 2026.5;
    double lat = 52.52, lon = 13.405, h = 34.0, X, Y, Z, x, y, z;
    // This has to come before the transformation, which overwrites lat, lon and h.
    CGPSPosition::GeodeticToGeocentric(lat, lon, h, &X, &Y, &Z);
    ASSERT_EQ(d.ApplyDatumTransform(&lat, &lon, &h), 1);
    CGPSPosition::GeodeticToGeocentric(lat, lon, h, &x, &y, &z);
    const auto typed = cct({QStringLiteral("+proj=helmert"), QStringLiteral("+convention=coordinate_frame"),
                            QStringLiteral("+x=1.5"), QStringLiteral("+y=-2"), QStringLiteral("+z=0.7"),
                            QStringLiteral("+dx=0.0012"), QStringLiteral("+dy=-0.0008"), QStringLiteral("+dz=0.002"),
                            QStringLiteral("+rx=1.2"), QStringLiteral("+ry=-0.8"), QStringLiteral("+rz=2.5"),
                            QStringLiteral("+drx=0.01"), QStringLiteral("+dry=-0.02"), QStringLiteral("+drz=0.03"),
                            QStringLiteral("+s=0.003"), QStringLiteral("+ds=0.0005"), QStringLiteral("+t_epoch=2010")},
                           QString::asprintf("%.6f %.6f %.6f 2026.5\n", X, Y, Z).toLatin1());
    ASSERT_EQ(typed.size(), 1);
    EXPECT_NEAR(x, typed[0][0], 1e-4);
    EXPECT_NEAR(y, typed[0][1], 1e-4);
    EXPECT_NEAR(z, typed[0][2], 1e-4);
}

// The seed goes back into the service's frame: PROJ's inverse of the set.
TEST(PyrloSkelvar, SeedGoesBackIntoTheServiceFrame)
{
    if (QStandardPaths::findExecutable(QStringLiteral("cct")).isEmpty())
        GTEST_SKIP() << "cct (proj-bin) is not installed";
    Bench b(kModelSerial);
    b.config.WorkingProfile.LBand.DatumTransMode = 5;
    ServiceDriver d(&b.config);
    d.epoch = 2026.5;
    ASSERT_TRUE(b.open(d));
    // The seed is given in the user's frame, while the receiver works in the frame of the service.
    // It is therefore moved the opposite way from a received position.
    G2DataPosGeod seed;
    seed.m_Lat = 52.52;
    seed.m_Lon = 13.405;
    seed.m_Height = 34.0;
    EXPECT_EQ(d.SeedReceiver(&seed, 1), 1);
    ASSERT_TRUE(b.synced(d));
    double X, Y, Z;
    CGPSPosition::GeodeticToGeocentric(seed.m_Lat, seed.m_Lon, seed.m_Height, &X, &Y, &Z);
    // The option -I makes cct run the transformation backwards, with the same set and date that
    // the driver uses.
    const auto back = cct(QStringList{QStringLiteral("-I")} + helmertArgs(*G2FixedDatumSet(5)),
                          QString::asprintf("%.6f %.6f %.6f 2026.5\n", X, Y, Z).toLatin1());
    ASSERT_EQ(back.size(), 1);
    double lat, lon, h;
    CGPSPosition::GeocentricToGeodetic(back[0][0], back[0][1], back[0][2], &lat, &lon, &h);
    double s, dd, mm, ss, s2, dd2, mm2, ss2;
    // Splitting with five decimals rounds the seconds in the same way as the text that is sent.
    // The signs in s and s2 are not needed, as this point lies north and east.
    CSurveyUtility::SplitDms(lat, 5, &s, &dd, &mm, &ss);
    CSurveyUtility::SplitDms(lon, 5, &s2, &dd2, &mm2, &ss2);
    // The whole line is compared as text. The last digit of the latitude seconds is worth about
    // 0.3 mm, so driver and PROJ have to agree to that order.
    const QByteArray want =
        QString::asprintf("[MXDQUICKSTART]START,%.0f,%.0f,%.5f,%.0f,%.0f,%.5f,%.4f", dd, mm, ss, dd2, mm2, ss2, h)
            .toLatin1();
    EXPECT_EQ(b.lines(), Lines{want});
}

TEST(PyrloSkelvar, SeedActions)
{
    struct Case
    {
        const char* name;
        // Action 1 starts with a seed, 2 cancels and 3 resets. Another number sends no line and
        // still returns 1.
        int action;
        double lat, lon;
        int result;
        Lines lines;
        // An empty date switches the transformation off, so mode 5 then sends the same line as no
        // datum set.
        std::optional<double> epoch = 2026.5;
        int mode = 0;
    };
    // For -33.51234 the fraction gives 30.7404 minutes and then 44.424 seconds. For 10.999999999
    // the seconds are 59.9999964, which rounds to 60.00000 and must become 11,0,0 rather than
    // 10,59,60. For -0.5 the degrees are zero, and the minus is kept as "-0" because it would be
    // lost otherwise.
    const Case cases[] = {
        {"no datum set: the seed as given", 1, -33.51234, 151.2, 1,
         {"[MXDQUICKSTART]START,-33,30,44.42400,151,12,0.00000,12.5000"}},
        {"seconds that round to 60 carry into the minutes", 1, 10.999999999, -0.5, 1,
         {"[MXDQUICKSTART]START,11,0,0.00000,-0,30,0.00000,12.5000"}},
        {"no date: no transformation", 1, -33.51234, 151.2, 1,
         {"[MXDQUICKSTART]START,-33,30,44.42400,151,12,0.00000,12.5000"}, std::nullopt, 5},
        {"cancel", 2, 0, 0, 1, {"[MXDQUICKSTART]CANCEL"}},
        {"reset", 3, 0, 0, 1, {"[MXDQUICKSTART]RESET"}},
        {"any other action sends nothing", 9, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        Bench b(kModelSerial);
        b.config.WorkingProfile.LBand.DatumTransMode = c.mode;
        ServiceDriver d(&b.config);
        d.epoch = c.epoch;
        ASSERT_TRUE(b.open(d)) << c.name;
        G2DataPosGeod seed;
        seed.m_Lat = c.lat;
        seed.m_Lon = c.lon;
        seed.m_Height = 12.5;
        EXPECT_EQ(d.SeedReceiver(&seed, c.action), c.result) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        EXPECT_EQ(b.lines(), c.lines) << c.name;
    }
    Bench b(kModelSerial);
    b.pyrlo.replies["[MXDQUICKSTART]CANCEL"] = {"[??]"};
    ServiceDriver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A cancel needs no position, so null is accepted here. The receiver's refusal comes back as
    // 0.
    EXPECT_EQ(d.SeedReceiver(nullptr, 2), 0);
}

TEST(PyrloSkelvar, ReadBackAsksEverySetting)
{
    CasterSettings caster;
    // The second run refuses one question. The result turns to 0, but the list of questions stays
    // the same: a refusal neither ends the reading nor keeps the output from being started again.
    for (bool refused : {false, true}) {
        Bench b(kModelSerial);
        if (refused)
            b.pyrlo.replies["[3RDPARTYVANTIX]"] = {"[??]"};
        else
            b.pyrlo.replies["[3RDPARTYVANTIX]"] = {"[3RDPARTYVANTIX]ON"};
        b.pyrlo.replies["[PRDGPSMODE]"] = {"[PRDGPSMODE]ZRMXD,ON,EXTERNAL"};
        b.pyrlo.replies["[RAPIDRECOVERY]"] = {"[RAPIDRECOVERY]ENABLE,9"};
        b.pyrlo.replies["[OUTPUT]ZRSATLIST1B,ONCE"] = {"[OK]OUTPUT\r\n" + message("ZRSATLIST1B", QByteArray(1, '\0'))};
        ServiceDriver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Set to 1 beforehand, so that the 0 checked below is known to have been written by the
        // call.
        d.m_LBandConfig.m_Ints5[1] = 1;
        EXPECT_EQ(d.GetLBandConfig(), refused ? 0 : 1);
        ASSERT_TRUE(b.synced(d));
        const Lines asked = {"[PRDGPSMODE]",   "[RTKMODE]", "[3RDPARTYVANTIX]", "[DEFINEZRSAT]",
                             "[OUTPUT]ZRSATLIST1B,ONCE", "[RAPIDRECOVERY]"};
        EXPECT_EQ(b.lines(), kStop + asked + kStart);
        EXPECT_EQ(b.config.WorkingProfile.LBand.UserDefSatID, 680);
        EXPECT_DOUBLE_EQ(b.config.WorkingProfile.LBand.UserDefSatFreq, 1546.66);
        // No caster set: no table, so no primary caster.
        EXPECT_EQ(d.m_LBandConfig.m_Ints5[1], 0);
        if (!refused) {
            // EXTERNAL gives 1 for the source, as IP does in the reply tests, and INTERNAL gives
            // 0.
            EXPECT_EQ(d.m_LBandConfig.m_Modes[0], 1);
            EXPECT_EQ(d.m_LBandConfig.m_Modes[1], 1);
            EXPECT_EQ(d.m_LBandConfig.m_Modes[3], 1);
            EXPECT_EQ(d.m_LBandConfig.m_Recovery, 9);
        }
    }
}

TEST(PyrloSkelvar, WriteSendsTheSettingsAndTheChannel)
{
    struct Case
    {
        const char* name;
        // Changes the driver's settings or the profile after the common values have been set, so a
        // row states only what is different.
        std::function<void(ServiceDriver&, structLBandG2&)> set;
        // The lines expected between stopping the output and starting it again.
        Lines middle;
        int result = 1;
    };
    const Lines base = {"[PRDGPSMODE]ZRMXD,ON,INTERNAL", "[3RDPARTYVANTIX]ON", "[RAPIDRECOVERY]DISABLE"};
    // Feeds a mode line as the answer to its question, which stores both the text and the state of
    // its X_ON or X_OFF. A row then changes m_Modes[2], and the stored line is sent back with the
    // matching ending. Without a stored line no RTKMODE is sent.
    const auto storeRtk = [](ServiceDriver& d, const QByteArray& reply) {
        d.pend("[RTKMODE]\r\n");
        d.feed(reply);
    };
    // Channel selection 1 is the user's own satellite, defined in kHz before it is switched on:
    // 1545.0 becomes 1545000.0. Another selection, such as 543, is itself the satellite number.
    // When number or frequency is out of range, neither the definition nor the channel line goes
    // out and the result is 0, though the earlier settings were sent.
    const Case cases[] = {
        {"the satellite, channel off", [](ServiceDriver&, structLBandG2&) {}, base + Lines{"[SKELVARALTSAT]OFF"}},
        {"Vantix off turns the stored mode's X_ON off",
         [&](ServiceDriver& d, structLBandG2&) {
             storeRtk(d, "[RTKMODE]ROVER,RTCM,0,,STATIC,A,X_ON");
             d.m_LBandConfig.m_Modes[2] = 0;
         },
         Lines{"[PRDGPSMODE]ZRMXD,ON,INTERNAL", "[RTKMODE]ROVER,RTCM,0,,STATIC,A,X_OFF", "[3RDPARTYVANTIX]ON",
               "[RAPIDRECOVERY]DISABLE", "[SKELVARALTSAT]OFF"}},
        {"Vantix on turns X_OFF on",
         [&](ServiceDriver& d, structLBandG2&) {
             storeRtk(d, "[RTKMODE]ROVER,RTCM,0,,STATIC,A,X_OFF");
             d.m_LBandConfig.m_Modes[2] = 1;
         },
         Lines{"[PRDGPSMODE]ZRMXD,ON,INTERNAL", "[RTKMODE]ROVER,RTCM,0,,STATIC,A,X_ON", "[3RDPARTYVANTIX]ON",
               "[RAPIDRECOVERY]DISABLE", "[SKELVARALTSAT]OFF"}},
        {"a stored mode holding a second command is not sent",
         [&](ServiceDriver& d, structLBandG2&) {
             // The stored text goes back to the receiver as a command line, so a second bracketed
             // command inside it would travel along. The driver leaves the line out, sends the
             // other settings and returns 0.
             storeRtk(d, "[RTKMODE]ROVER,X_ON[SHUTDOWN]HALT");
             d.m_LBandConfig.m_Modes[2] = 0;
         },
         base + Lines{"[SKELVARALTSAT]OFF"}, 0},
        {"other makers' bases off saves the profile",
         [](ServiceDriver& d, structLBandG2&) { d.m_LBandConfig.m_Modes[3] = 0; },
         {"[PRDGPSMODE]ZRMXD,ON,INTERNAL", "[3RDPARTYVANTIX]OFF", "[PROFILE]SAVEAS,\"NONE\"", "[RAPIDRECOVERY]DISABLE",
          "[SKELVARALTSAT]OFF"}},
        {"rapid recovery with its value",
         [](ServiceDriver& d, structLBandG2&) {
             d.m_LBandConfig.m_Ints5[0] = 1;
             d.m_LBandConfig.m_Recovery = 5;
         },
         {"[PRDGPSMODE]ZRMXD,ON,INTERNAL", "[3RDPARTYVANTIX]ON", "[RAPIDRECOVERY]ENABLE,5", "[SKELVARALTSAT]OFF"}},
        {"a user satellite is defined first",
         [](ServiceDriver&, structLBandG2& l) {
             l.ChannelSelection = 1;
             l.UserDefSatID = 600;
             l.UserDefSatFreq = 1545.0;
         },
         base + Lines{"[DEFINEZRSAT]DEFINE,600,1545000.0", "[SKELVARALTSAT]ON,600"}},
        {"a user satellite id out of range is not sent",
         [](ServiceDriver&, structLBandG2& l) {
             l.ChannelSelection = 1;
             l.UserDefSatID = 700;
             l.UserDefSatFreq = 1545.0;
         },
         base, 0},
        {"a user frequency out of range is not sent",
         [](ServiceDriver&, structLBandG2& l) {
             l.ChannelSelection = 1;
             l.UserDefSatID = 600;
             l.UserDefSatFreq = 1560.5;
         },
         base, 0},
        {"a listed satellite by its id", [](ServiceDriver&, structLBandG2& l) { l.ChannelSelection = 543; },
         base + Lines{"[SKELVARALTSAT]ON,543"}},
        {"off", [](ServiceDriver& d, structLBandG2&) { d.m_LBandConfig.m_Modes[0] = 0; },
         Lines{"[PRDGPSMODE]ZRMXD,OFF,INTERNAL", "[3RDPARTYVANTIX]ON", "[RAPIDRECOVERY]DISABLE", "[SKELVARALTSAT]OFF"}},
        {"over IP without a caster fails and asks nothing",
         [](ServiceDriver& d, structLBandG2&) { d.m_LBandConfig.m_Modes[1] = 1; },
         Lines{"[PRDGPSMODE]ZRMXD,ON,EXTERNAL", "[3RDPARTYVANTIX]ON", "[RAPIDRECOVERY]DISABLE", "[SKELVARALTSAT]OFF"},
         0},
    };
    CasterSettings caster;
    for (const Case& c : cases) {
        Bench b(kModelSerial);
        ServiceDriver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        // Common start for the rows: the service on, the satellite as its source, other makers'
        // bases on. It has to stand before c.set(), which may change these values.
        d.m_LBandConfig.m_Modes[0] = 1;
        d.m_LBandConfig.m_Modes[1] = 0;
        d.m_LBandConfig.m_Modes[3] = 1;
        c.set(d, b.config.WorkingProfile.LBand);
        d.clock = 5000000;
        EXPECT_EQ(d.SetLBandConfig(), c.result) << c.name;
        // No row may leave a connection behind, the over-IP row included, because it has no caster
        // to connect to.
        EXPECT_FALSE(d.SkelvarLink().IsSocketOpen()) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        EXPECT_EQ(b.lines(), kStop + c.middle + kStart) << c.name;
    }
}

// The automatic switch on, the service on with the satellite as its source,
// and an over-IP step that answers 1.
struct SwitchBench
{
    // The step result is set before the port is opened, so a switch pass cannot reach the real
    // network.
    SwitchBench()
    {
        b.config.WorkingProfile.LBand.SourceAutoSwitch = 1;
        d.ipResult = 1;
    }
    bool open()
    {
        if (!b.open(d))
            return false;
        // Set once the port is open. The pass looks at these values: the service has to be on and
        // its source still the satellite.
        d.m_LBandConfig.m_Modes[0] = 1;
        d.m_LBandConfig.m_Modes[1] = 0;
        return true;
    }
    // The order of these three members matters. They are destroyed from the last to the first, so
    // the driver joins its thread while the bench, its configuration and the message bar still
    // exist.
    Told bar;
    Bench b{kModelSerial};
    ServiceDriver d{&b.config};
};

// Lost lock for five minutes starts one pass of the switch, which writes the
// IP source and tells the user once.
TEST(PyrloSkelvar, LostLockSwitchesToIpOnce)
{
    SwitchBench s;
    Told& bar = s.bar;
    Bench& b = s.b;
    ServiceDriver& d = s.d;
    ASSERT_TRUE(s.open());
    d.m_LBandConfig.m_Modes[3] = 1;
    d.setLockTime(d.clock.load());
    // One millisecond short of the 300000 that make five minutes. A status message at this time
    // must start nothing, and the single millisecond added below reaches the limit.
    d.clock += 299999;
    b.rx.send(zrStatus(4) + "\r\n");
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 0);
    d.clock += 1;
    // Two messages arrive past the limit, and the count below still has to be 1, so the second
    // must not start another pass.
    b.rx.send(zrStatus(4) + "\r\n" + zrStatus(4) + "\r\n");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return bar.postedCount() == 1; }, 20000));
    // The thread is joined before the counts are read, since it may still be running when the
    // message appears.
    d.JoinSkelvarIpThread();
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 1);
    EXPECT_EQ(d.ipCalls.load(), 1);
    ASSERT_TRUE(b.synced(d));
    {
        std::lock_guard<std::mutex> g(bar.lock);
        ASSERT_EQ(bar.posted.size(), 1);
        EXPECT_EQ(bar.posted[0].first, QStringLiteral("Skelvar"));
        EXPECT_EQ(bar.posted[0].second,
                  QStringLiteral("Skelvar IP has been started because the LBand demodulator has lost signal lock."));
    }
    // The source is written to the receiver once, as EXTERNAL, and from then on the driver counts
    // as switched. That is why the source is set back by hand for the second part.
    EXPECT_EQ(b.rx.timesReceived("[PRDGPSMODE]ZRMXD,ON,EXTERNAL"), 1);
    // A pass that fails tells nothing.
    d.m_LBandConfig.m_Modes[1] = 0;
    d.ipResult = 0;
    d.clock += 300000;
    b.rx.send(zrStatus(4) + "\r\n");
    // This pass posts no message, so the number of over-IP steps is the sign to wait for.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return d.ipCalls.load() == 2; }, 20000));
    // Only after the join is it certain that no message comes late, which gives the unchanged
    // count below its meaning.
    d.JoinSkelvarIpThread();
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 2);
    EXPECT_EQ(bar.postedCount(), 1);
}

// A power-off while the switch pass connects: the pass ends first, the link
// is ended after it, and a lost lock after the power-off starts no pass.
TEST(PyrloSkelvar, APowerOffDuringTheSwitchEndsThePassFirst)
{
    SwitchBench s;
    Bench& b = s.b;
    ServiceDriver& d = s.d;
    // Set on the switch thread and read on the test's, hence atomic.
    std::atomic<bool> atConnect{false};
    d.holdConnect = [&] {
        atConnect = true;
        // Let the power-off run into the pass: it either ends the link at
        // once or waits for the pass to end.
        qvtest::WaitUntil([&] { return d.SkelvarEnded() || d.stepsSoFar().contains(QStringLiteral("ended")); },
                          20000);
    };
    ASSERT_TRUE(s.open());
    d.setLockTime(d.clock.load());
    d.clock += 300000;
    b.rx.send(zrStatus(4) + "\r\n");
    // The pass has to be inside the connect before the power-off begins. An earlier power-off
    // would not overlap it, and the order would go untested.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return atConnect.load(); }, 20000));
    d.PowerOff(0, 0);
    // Were the link ended while the pass still connects, the list would read connecting, ended,
    // connected, and the link would be up after the power-off.
    EXPECT_EQ(d.stepsSoFar(), (QStringList{QStringLiteral("connecting"), QStringLiteral("connected"),
                                           QStringLiteral("ended")}));
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 1);
    // Lost lock again, and a settings write: nothing connects.
    d.m_LBandConfig.m_Modes[1] = 0;
    // Five more minutes without lock would start a pass on a driver still in use. After the
    // power-off the number of starts stays at 1.
    d.clock += 300000;
    b.rx.send(zrStatus(4) + "\r\n");
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(d.SkelvarIpThreadStarts(), 1);
    d.m_LBandConfig.m_Modes[1] = 1;
    // The direct way to connect, past the lock timer, must be closed as well.
    d.ConnectSkelvarIp(0);
    // The first three steps are those checked above, so mid(3) looks at what was added since.
    EXPECT_FALSE(d.stepsSoFar().mid(3).contains(QStringLiteral("connected"))) << d.stepsSoFar().join(u' ').toStdString();
}

TEST(PyrloSkelvar, ConfigurationWithoutACasterShowsTheIpError)
{
    CasterSettings caster;
    Told services;
    Bench b(kModelSerial);
    b.pyrlo.replies["[PRDGPSMODE]"] = {"[PRDGPSMODE]ZRMXD,ON,EXTERNAL"};
    ServiceDriver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A missing caster does not fail the configuration. It returns 1, and the user learns of the
    // problem from the text checked below.
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    ASSERT_TRUE(b.synced(d));
    std::lock_guard<std::mutex> g(services.lock);
    EXPECT_TRUE(services.waits.contains(QStringLiteral("Skelvar IP Error")));
    // The product information is needed for the login. With no caster there is nothing to log in
    // to, so the question is not asked.
    EXPECT_EQ(b.rx.timesReceived("[PRODUCTINFO]"), 0);
}

namespace {

void answerLogin(Receiver& r, const QByteArray& serial)
{
    // Serial and part number from this line make the user name, joined by a dot. The password is
    // both without the dot, followed by the 1720 that the PVT1B message below carries: SN1, PART9
    // and 1720 give SN1PART91720.
    r.replies["[PRODUCTINFO]"] = {"[PRODUCTINFO]" + serial + ",PART9,EXTRA"};
    r.replies["[OUTPUT]PVT1B,ONCE"] = {"[OK]OUTPUT\r\n" + message("PVT1B", pvtPayload(Pvt{}), 1720)};
}

} // namespace

// The five casters of the over-IP link, the one SourceMP selects, and no
// login from a missing piece. The caster's port is closed: nothing connects.
TEST(PyrloSkelvar, OverIpCastersAndTheirLogin)
{
    // Opens a listener just to learn a free port number and closes it again, so that connections
    // to this port fail at once.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    CasterSettings settings(QStringLiteral("127.0.0.1"), port,
                            {QStringLiteral("C1"), QStringLiteral("F1"), QStringLiteral("F15"), QStringLiteral("F30"),
                             QStringLiteral("F60")});
    const struct
    {
        // The index of the wanted mountpoint. 2 and 4 are taken as they stand; 7 and -1 lie
        // outside the five entries and fall back to 0.
        int sourceMp;
        // With an empty serial the login would be incomplete, so no caster is made at all.
        QByteArray serial;
        int selected; // -1: no casters made
    } cases[] = {{2, "SN1", 2}, {4, "SN1", 4}, {7, "SN1", 0}, {-1, "SN1", 0}, {0, "", -1}};
    for (const auto& c : cases) {
        Bench b(kModelSerial);
        b.config.WorkingProfile.LBand.SourceMP = c.sourceMp;
        b.pyrlo.replies["[PRODUCTINFO]"] = {"[PRODUCTINFO]" + c.serial + ",PART9,EXTRA"};
        b.pyrlo.replies["[OUTPUT]PVT1B,ONCE"] = {"[OK]OUTPUT\r\n" + message("PVT1B", pvtPayload(Pvt{}), 1720)};
        ServiceDriver d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_LBandConfig.m_Modes[0] = 1;
        d.m_LBandConfig.m_Modes[1] = 1;
        // Returns 0 in each row, because nothing listens on the port. The casters are made before
        // the connection is tried, which is why they can be examined afterwards.
        EXPECT_EQ(d.ConnectSkelvarIp(0), 0) << c.sourceMp;
        G2Internet& link = d.SkelvarLink();
        if (c.selected < 0) {
            EXPECT_EQ(link.GetCasterCount(), 0);
            continue;
        }
        // Checked before the loop, which takes the casters by index.
        ASSERT_EQ(link.GetCasterCount(), G2SkelvarMountpointCount);
        EXPECT_EQ(link.SelectedCaster.load(), c.selected) << c.sourceMp;
        // The expected spacing of the data goes by the place of the mountpoint, not by its name.
        const double intervals[] = {1, 1, 15, 30, 60};
        for (int i = 0; i < G2SkelvarMountpointCount; ++i) {
            const G2InternetNTRIPClient* k = link.GetCaster(i);
            EXPECT_EQ(k->Port, port);
            EXPECT_EQ(k->User, "SN1.PART9");
            EXPECT_EQ(k->Password, "SN1PART91720");
            EXPECT_DOUBLE_EQ(k->ExpectedInterval, intervals[i]);
            EXPECT_EQ(k->SendGga, 0);
            // The table could not be read: no caster is tried.
            EXPECT_EQ(k->Enabled, 0);
        }
        EXPECT_EQ(link.GetCaster(2)->Mountpoint, "F15");
        EXPECT_EQ(link.ForwardMode.load(), 8);
        EXPECT_EQ(link.QuietMode, 1);
    }
}

// The service over IP from a str2str caster that knows the receiver's login:
// the selected mountpoint's stream reaches the receiver in packets whole, a
// wrong piece of the login is refused, and the login is never traced.
TEST(PyrloSkelvarPeer, StreamFromTheCasterReachesTheReceiver)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    // The first 64 KiB of the recording are enough for the comparison and keep the transfer short.
    const QByteArray file = f.read(64 * 1024);

    Bench b(kModelSerial);
    PacketSink sink{b.pyrlo};
    // This listener feeds the recording to str2str, which passes it on as the caster. The feeder
    // is given the sink, which sees what has come out at the receiver's end.
    FakeCaster input(str2str::feeder(file, sink), 0);
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    // The login the caster knows, put together in the same way as the driver does it from the
    // receiver's answers.
    const QByteArray user = "SN123.PART9", password = "SN123PART91720";
    str2str::Peer caster(QStringLiteral("str2str"),
                         str2str::casterArgs(input.Port(), port, QString::fromLatin1(user),
                                             QString::fromLatin1(password), QStringLiteral("FULL15")));
    ASSERT_TRUE(caster.Running());
    // A running process need not be listening yet. Reading the table to its closing line shows
    // that the caster answers.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return str2str::RawSourcetable(port).contains("ENDSOURCETABLE"); }, 20000));
    CasterSettings settings(QStringLiteral("127.0.0.1"), port,
                            {QStringLiteral("C1"), QStringLiteral("F1"), QStringLiteral("FULL15"), QStringLiteral("F30"),
                             QStringLiteral("F60")});
    // Selects index 2, where the settings above hold FULL15, the one mountpoint this caster
    // serves.
    b.config.WorkingProfile.LBand.SourceMP = 2;
    qvtest::TempFolder dir;
    // Tracing is switched on so that the test can look for the login in the written file
    // afterwards.
    CGPSSerial::SetTraceSetting(1);
    {
        // A serial number that is not the receiver's: the caster refuses.
        answerLogin(b.pyrlo, "SN124");
        ServiceDriver d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.open(d));
        // Shortens the pause between attempts, so the refused login ends quickly.
        d.SkelvarLink().Timing.RetryPause = 50;
        d.m_LBandConfig.m_Modes[0] = 1;
        d.m_LBandConfig.m_Modes[1] = 1;
        EXPECT_EQ(d.ConnectSkelvarIp(0), 0);
        // The caster was there (its table was read): the login was refused.
        EXPECT_EQ(d.FetchSkelvarSourcetable(), 1);
        EXPECT_EQ(sink.Data().size(), 0);
        d.ConnectSkelvarIp(1);
    }
    answerLogin(b.pyrlo, "SN123");
    ServiceDriver d(&b.config);
    d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
    ASSERT_TRUE(b.attach(d));
    d.m_LBandConfig.m_Modes[0] = 1;
    d.m_LBandConfig.m_Modes[1] = 1;
    // The settings select the over-IP source, so writing them also connects, and 1 means that the
    // link came up.
    EXPECT_EQ(d.SetLBandConfig(), 1);
    EXPECT_EQ(d.SkelvarLink().GetCasterCount(), G2SkelvarMountpointCount);
    EXPECT_EQ(d.SkelvarLink().SelectedCaster.load(), 2);
    EXPECT_EQ(d.m_LBandConfig.m_Ints5[1], 0); // read by the link start, not here
    ASSERT_TRUE(sink.WaitFor(1, 20000));
    // An early snapshot, compared with the final data further down.
    const QByteArray probes = sink.Data();
    // 0xD3 is the byte an RTCM 3 frame begins with. What stands before it are the feeder's P
    // bytes, which are not part of the recording.
    const qsizetype first = probes.indexOf('\xD3');
    ASSERT_TRUE(qvtest::WaitUntil(
        [&] {
            const QByteArray got = sink.Data();
            const qsizetype at = got.indexOf('\xD3');
            return at >= 0 && got.size() - at >= file.size();
        },
        40000))
        << sink.Data().size();
    // The link is ended before the data is read for the last time.
    d.ConnectSkelvarIp(1);
    const QByteArray got = sink.Data();
    const qsizetype at = got.indexOf('\xD3');
    // If the first frame had already arrived in the snapshot, it must still be at the same place,
    // so nothing was put in front of it later.
    EXPECT_TRUE(first < 0 || first == at);
    // In front of the recording there may be P bytes and nothing else. A lost or damaged packet
    // would show here or in the full comparison that follows.
    EXPECT_EQ(got.left(at), QByteArray(at, 'P'));
    EXPECT_EQ(got.mid(at), file);
    // Native service data goes in packets of format 1.
    for (const QByteArray& p : b.pyrlo.receivedPackets())
        EXPECT_EQ(p.at(16), '\x01') << p.left(12).toHex().constData();
    // The setting is shared by the tests of this process, so it is switched off again.
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Proves that the trace was written at all. With an empty file the two checks below would pass
    // without meaning anything.
    EXPECT_TRUE(trace.contains("PRODUCTINFO"));
    EXPECT_FALSE(trace.contains(password));
    EXPECT_FALSE(trace.contains(user));

    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    // A second opinion from convbin on the content: the number of messages of each type in the
    // sent and in the received data.
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    // Two empty results would agree with each other, so an empty one ends the test here.
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got.mid(at), QStringLiteral("rtcm3")), theirs);
}
