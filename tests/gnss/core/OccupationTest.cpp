// Occupation averaging, the post-processing timer and the automatic-recording
// check of the position conversion service.
#include "PositionFixture.h"
#include "ToolRunner.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2Texts.h"

namespace {

constexpr double kLat0 = 48.1, kLon0 = 9.2; // inside UTM zone 32

std::vector<double> numbers(const QString& text)
{
    std::vector<double> r;
    for (const QString& t : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        r.push_back(t.toDouble());
    return r;
}

// A good RTK fixed epoch at an offset (east, north, up) from the origin.
G2Data epochAt(double east, double north, double up, double sdN = 0.01, double sdE = 0.01, double sdU = 0.02)
{
    G2Data d;
    G2DataPosition& p = d.m_Position;
    CGPSPosition::PositionFromOffset(kLat0, kLon0, east, north, up, &p.m_Geod.m_Lat, &p.m_Geod.m_Lon,
                                     &p.m_Geod.m_Height);
    p.m_Geod.m_SdLat = sdN;
    p.m_Geod.m_SdLon = sdE;
    p.m_Geod.m_SdHeight = sdU;
    p.m_SolutionType = G2SolRtkFixed;
    p.m_TiltEnabled = 0;
    p.m_TiltOverLimit = 0;
    p.m_AntennaHeight = 1.8;
    d.m_Satellites.m_SatsUsed = 12;
    d.m_Satellites.m_Pdop = 1.5;
    d.m_Satellites.m_Hdop = 0.8;
    d.m_Satellites.m_Vdop = 1.2;
    d.m_Correction.m_Age = 1;
    return d;
}

structToleranceG2 tolerance()
{
    structToleranceG2 t;
    t.RealTime = 1;
    t.Observations = 3;
    t.Solution = G2SolRtkFixed;
    t.SVComputed = 5;
    t.PDOP = 4;
    t.StdDevHorz = 0.05;
    t.StdDevVert = 0.08;
    t.CorrectionAge = 5;
    return t;
}

// The weighted adjustment of every epoch at once, about the fixed origin.
G2DataPosGeod fullAdjustment(const std::vector<G2Data>& epochs)
{
    double w[3] = {}, wl[3] = {};
    std::vector<std::array<double, 6>> rows;
    for (const G2Data& d : epochs) {
        const G2DataPosGeod& g = d.m_Position.m_Geod;
        double e, n, u;
        CGPSPosition::LocalOffset(kLat0, kLon0, g.m_Lat, g.m_Lon, g.m_Height, &e, &n, &u);
        const std::array<double, 6> r = {n, e, u, 1 / (g.m_SdLat * g.m_SdLat), 1 / (g.m_SdLon * g.m_SdLon),
                                         1 / (g.m_SdHeight * g.m_SdHeight)};
        rows.push_back(r);
        for (int k = 0; k < 3; ++k) {
            w[k] += r[size_t(3 + k)];
            wl[k] += r[size_t(3 + k)] * r[size_t(k)];
        }
    }
    double x[3], vpv = 0;
    for (int k = 0; k < 3; ++k)
        x[k] = wl[k] / w[k];
    for (const auto& r : rows)
        for (int k = 0; k < 3; ++k)
            vpv += r[size_t(3 + k)] * (r[size_t(k)] - x[k]) * (r[size_t(k)] - x[k]);
    const double s0 = std::max(1.0, epochs.size() > 1 ? vpv / double(epochs.size() - 1) : 1.0);
    G2DataPosGeod m;
    CGPSPosition::PositionFromOffset(kLat0, kLon0, x[1], x[0], x[2], &m.m_Lat, &m.m_Lon, &m.m_Height);
    m.m_SdLat = std::sqrt(s0 / w[0]);
    m.m_SdLon = std::sqrt(s0 / w[1]);
    m.m_SdHeight = std::sqrt(s0 / w[2]);
    return m;
}

void expectSame(const G2DataPosGeod& a, const G2DataPosGeod& b, const char* what)
{
    EXPECT_NEAR(a.m_Lat, b.m_Lat, 1e-10) << what;
    EXPECT_NEAR(a.m_Lon, b.m_Lon, 1e-10) << what;
    EXPECT_NEAR(a.m_Height, b.m_Height, 1e-5) << what;
    EXPECT_NEAR(a.m_SdLat, b.m_SdLat, 1e-7 + 1e-6 * b.m_SdLat) << what;
    EXPECT_NEAR(a.m_SdLon, b.m_SdLon, 1e-7 + 1e-6 * b.m_SdLon) << what;
    EXPECT_NEAR(a.m_SdHeight, b.m_SdHeight, 1e-7 + 1e-6 * b.m_SdHeight) << what;
}

class Occupation : public postest::PositionTest
{
protected:
    void SetUp() override
    {
        PositionTest::SetUp();
        pos->SetConfig(&config);
        pos->SetClock([this] { return now; });
        config.WorkingProfile.Mode = 4;
    }
    int take(const G2Data& d, int startRequested = 0, int compensated = 0)
    {
        return pos->ProcessOccupationEpoch(&d, &stats, startRequested, compensated);
    }

    CGPSConfig config;
    G2DataStatistics stats;
    std::uint64_t now = 0;
};

} // namespace

// Closed-form means of points a few metres apart; the geodetic positions of
// the chosen local offsets and of the expected mean come from CartConvert.
TEST_F(Occupation, WeightedMeanMatchesClosedFormAndCartConvert)
{
    struct Obs
    {
        double e, n, u, sd, sdU;
    };
    struct Case
    {
        const char* name;
        std::vector<Obs> obs;
    };
    const Case cases[] = {
        {"equal sigmas", {{0, 0, 100, 0.01, 0.02}, {2, 4, 101, 0.01, 0.02}}},
        {"unequal sigmas", {{0, 0, 100, 0.01, 0.02}, {3, -1, 100.4, 0.02, 0.04}, {-2, 2, 99.8, 0.04, 0.08}}},
        {"one epoch", {{1.5, -2.5, 100.2, 0.015, 0.03}}},
    };
    for (const Case& c : cases) {
        // Closed form per component: weights 1/sd^2, s0 from all residuals.
        double w[3] = {}, wl[3] = {};
        for (const Obs& o : c.obs) {
            const double l[3] = {o.n, o.e, o.u}, p[3] = {1 / (o.sd * o.sd), 1 / (o.sd * o.sd), 1 / (o.sdU * o.sdU)};
            for (int k = 0; k < 3; ++k) {
                w[k] += p[k];
                wl[k] += p[k] * l[k];
            }
        }
        const double x[3] = {wl[0] / w[0], wl[1] / w[1], wl[2] / w[2]};
        double vpv = 0;
        for (const Obs& o : c.obs) {
            const double l[3] = {o.n, o.e, o.u}, p[3] = {1 / (o.sd * o.sd), 1 / (o.sd * o.sd), 1 / (o.sdU * o.sdU)};
            for (int k = 0; k < 3; ++k)
                vpv += p[k] * (l[k] - x[k]) * (l[k] - x[k]);
        }
        const int n = int(c.obs.size());
        // Residuals of several metres: the peer's 1e-9 degree output moves
        // the precisions only in the seventh digit.
        const double s0 = n > 1 ? std::max(1.0, vpv / (n - 1)) : 1.0;

        QByteArray input;
        for (const Obs& o : c.obs)
            input += QByteArray::number(o.e, 'f', 6) + ' ' + QByteArray::number(o.n, 'f', 6) + ' '
                + QByteArray::number(o.u, 'f', 6) + '\n';
        input += QByteArray::number(x[1], 'f', 9) + ' ' + QByteArray::number(x[0], 'f', 9) + ' '
            + QByteArray::number(x[2], 'f', 9) + '\n';
        const QString out = RunTool(QStringLiteral("CartConvert"),
                                    {QStringLiteral("-r"), QStringLiteral("-l"), QString::number(kLat0),
                                     QString::number(kLon0), QStringLiteral("0"), QStringLiteral("-p"),
                                     QStringLiteral("9")},
                                    input);
        if (out.isEmpty())
            GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
        const std::vector<double> v = numbers(out);
        ASSERT_EQ(v.size(), size_t(3 * (n + 1))) << c.name;

        G2EpochList list;
        G2DataPosGeod mean;
        for (int i = 0; i < n; ++i) {
            const Obs& o = c.obs[size_t(i)];
            G2Data d;
            d.m_Position.m_SolutionType = G2SolRtkFixed;
            d.m_Position.m_Geod = {};
            d.m_Position.m_Geod.m_Lat = v[size_t(3 * i)];
            d.m_Position.m_Geod.m_Lon = v[size_t(3 * i + 1)];
            d.m_Position.m_Geod.m_Height = v[size_t(3 * i + 2)];
            d.m_Position.m_Geod.m_SdLat = o.sd;
            d.m_Position.m_Geod.m_SdLon = o.sd;
            d.m_Position.m_Geod.m_SdHeight = o.sdU;
            ASSERT_EQ(pos->AddWeightedEpoch(&d, list, mean), 1) << c.name;
        }
        EXPECT_NEAR(mean.m_Lat, v[size_t(3 * n)], 1e-9) << c.name;
        EXPECT_NEAR(mean.m_Lon, v[size_t(3 * n + 1)], 1e-9) << c.name;
        EXPECT_NEAR(mean.m_Height, v[size_t(3 * n + 2)], 1e-4) << c.name;
        EXPECT_NEAR(mean.m_SdLat, std::sqrt(s0 / w[0]), 1e-6 * std::sqrt(s0 / w[0])) << c.name;
        EXPECT_NEAR(mean.m_SdLon, std::sqrt(s0 / w[1]), 1e-6 * std::sqrt(s0 / w[1])) << c.name;
        EXPECT_NEAR(mean.m_SdHeight, std::sqrt(s0 / w[2]), 1e-6 * std::sqrt(s0 / w[2])) << c.name;
        if (n == 1) {
            EXPECT_DOUBLE_EQ(mean.m_SdLat, c.obs[0].sd);
            EXPECT_DOUBLE_EQ(mean.m_SdHeight, c.obs[0].sdU);
        }
    }
}

// Past ten epochs every epoch still counts exactly once: the mean and its
// precision equal the adjustment of all epochs together.
TEST_F(Occupation, LongOccupationsEqualTheFullAdjustment)
{
    std::vector<G2Data> epochs;
    G2EpochList list;
    G2DataPosGeod mean;
    for (int i = 0; i < 20; ++i) {
        // Scattered a few metres, precisions varying per epoch.
        const double e = std::sin(i * 1.7) * 2.5, n = std::cos(i * 2.3) * 3.0, u = 100 + std::sin(i * 0.9);
        const double sd = 0.01 + 0.004 * (i % 5);
        epochs.push_back(epochAt(e, n, u, sd, sd * 1.3, sd * 2));
        ASSERT_EQ(pos->AddWeightedEpoch(&epochs.back(), list, mean), 1) << i;
        if (i + 1 == 10 || i + 1 == 11 || i + 1 == 20)
            expectSame(mean, fullAdjustment(epochs), QByteArray::number(i + 1).constData());
    }
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(int(list.Kept().size()), G2EpochList::kKept);
}

TEST_F(Occupation, UnusableEpochsAreNeverAveraged)
{
    G2EpochList list;
    G2DataPosGeod mean;
    ASSERT_EQ(pos->AddWeightedEpoch(nullptr, list, mean), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    G2Data zero = epochAt(0, 0, 100, 0.0), manual = epochAt(0, 0, 100), bad = epochAt(0, 0, 100, nan);
    manual.m_Position.m_SolutionType = G2SolManual;
    G2Data noLat = epochAt(0, 0, 100);
    noLat.m_Position.m_Geod.m_Lat = nan;
    for (const G2Data* d : {&zero, &manual, &bad, &noLat})
        EXPECT_EQ(pos->AddWeightedEpoch(d, list, mean), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Kept().empty());
}

// Each row refuses one accepted-so-far occupation's next epoch for one
// reason; the mean, the observations and the tilt statistics stay as they were.
TEST_F(Occupation, RealTimeChecksRefuseInOrder)
{
    setJob("UTM84-32N");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    G2ReceiverModel lband = config.GetCurrentModel();
    lband.ModelId = 0x00990001u;
    lband.FeatureFlags = 0x20;
    config.ReplaceCatalogueRow(lband);

    struct Row
    {
        const char* name;
        std::function<void(G2Data&, structToleranceG2&, int& compensated)> change;
        QString text; // prefix of the status
    };
    const std::vector<Row> rows = {
        {"satellites", [](G2Data& d, structToleranceG2&, int&) { d.m_Satellites.m_SatsUsed = 4; }, G2Text(27044)},
        {"sensor error",
         [](G2Data& d, structToleranceG2&, int&) {
             d.m_Position.m_TiltEnabled = 1;
             d.m_Position.m_ErrorFlags = 4;
         },
         QStringLiteral("Initialize IMU")},
        {"correction age", [](G2Data& d, structToleranceG2&, int&) { d.m_Correction.m_Age = 9; }, G2Text(27045)},
        {"reference station",
         [this](G2Data& d, structToleranceG2&, int&) {
             config.WorkingProfile.Reference.ID = 5;
             d.m_Correction.m_StationId = QStringLiteral("7");
         },
         G2Text(27046)},
        {"solution", [](G2Data& d, structToleranceG2&, int&) { d.m_Position.m_SolutionType = G2SolRtkFloat; },
         G2Text(27047)},
        {"pdop", [](G2Data& d, structToleranceG2&, int&) { d.m_Satellites.m_Pdop = 6; }, G2Text(27048)},
        {"tilt over limit",
         [](G2Data& d, structToleranceG2&, int&) {
             d.m_Position.m_TiltEnabled = 1;
             d.m_Position.m_TiltOverLimit = 1;
         },
         G2Text(27038)},
        {"tilt missing",
         [nan](G2Data& d, structToleranceG2&, int&) {
             d.m_Position.m_TiltEnabled = 1;
             d.m_Position.m_TiltX = nan;
         },
         G2Text(27038)},
        {"compensation starting",
         [](G2Data& d, structToleranceG2&, int& c) {
             c = 1;
             d.m_Position.m_TiltStartupProgress = 40;
         },
         QStringLiteral("SMC Progress 40%")},
        {"precision", [](G2Data& d, structToleranceG2&, int&) { d.m_Position.m_Geod.m_SdLat = 0.2; },
         G2Text(27049)},
        {"reference mask",
         [this](G2Data& d, structToleranceG2& t, int&) {
             config.SelectModel(0x00990001u, 0);
             config.WorkingProfile.OmniSTAR.HPReferenceMask[3] = 17;
             t.Solution = 1024;
             d.m_Position.m_SolutionType = 1024;
             d.m_LBand.m_HpSatellites[0] = 16;
         },
         G2Text(27046)},
        {"zero deviation", [](G2Data& d, structToleranceG2&, int&) { d.m_Position.m_Geod.m_SdHeight = 0; },
         G2Text(27052)},
        {"NaN position", [nan](G2Data& d, structToleranceG2&, int&) { d.m_Position.m_Geod.m_Lon = nan; },
         G2Text(27052)},
        {"manual solution",
         [](G2Data& d, structToleranceG2& t, int&) {
             t.Solution = G2SolNone;
             d.m_Position.m_SolutionType = G2SolManual;
         },
         G2Text(27052)},
    };
    for (const Row& row : rows) {
        config.WorkingProfile = structProfileG2();
        config.WorkingProfile.Mode = 4;
        structToleranceG2 t = tolerance();
        G2Data bad = epochAt(1, 1, 100);
        int compensated = 0;
        row.change(bad, t, compensated);
        pos->StartOccupation(t);
        ASSERT_EQ(take(epochAt(0, 0, 100)), 4) << row.name;
        const G2DataStatistics before = stats;
        ASSERT_EQ(before.m_Observations, 1) << row.name;
        EXPECT_EQ(take(bad, 0, compensated), 4) << row.name;
        EXPECT_TRUE(stats.m_RtStatusText.startsWith(row.text)) << row.name << ": " << stats.m_RtStatusText.toStdString();
        EXPECT_EQ(stats.m_Rejected, 1) << row.name;
        EXPECT_EQ(stats.m_Observations, 1) << row.name;
        EXPECT_EQ(stats.m_Geod.m_Lat, before.m_Geod.m_Lat) << row.name;
        EXPECT_EQ(stats.m_Geod.m_SdLat, before.m_Geod.m_SdLat) << row.name;
        EXPECT_EQ(stats.m_Geod.m_SdHeight, before.m_Geod.m_SdHeight) << row.name;
        EXPECT_EQ(stats.m_TiltSamples, 0) << row.name;
        EXPECT_EQ(pos->GetRealTimeEpochs().Count(), 1) << row.name;
    }
}

TEST_F(Occupation, CompletionCounterAndCompensatedMode)
{
    setJob("UTM84-32N");
    pos->StartOccupation(tolerance());
    EXPECT_EQ(take(epochAt(0, 0, 100)), 4);
    EXPECT_EQ(stats.m_RtStatusText, QStringLiteral("2 more epochs needed"));
    EXPECT_EQ(stats.m_Cart.m_ConvertResult, 1);
    EXPECT_GT(stats.m_Cart.m_North, 5e6);

    // Four refusals, then an accepted epoch: the counter starts again.
    G2Data few = epochAt(0, 0, 100);
    few.m_Satellites.m_SatsUsed = 3;
    for (int i = 0; i < 4; ++i)
        take(few);
    EXPECT_EQ(stats.m_Rejected, 4);
    G2Data second = epochAt(0.01, 0.01, 100.01);
    second.m_Position.m_SolutionType = 0x10000;
    second.m_Satellites.m_SatsUsed = 9;
    second.m_Satellites.m_Pdop = 2.5;
    EXPECT_EQ(take(second), 4);
    EXPECT_EQ(stats.m_RtStatusText, QStringLiteral("1 more epoch needed"));
    EXPECT_EQ(stats.m_Rejected, 0);
    EXPECT_EQ(stats.m_MinSatsUsed, 9);
    EXPECT_EQ(stats.m_MaxPdop, 2.5);
    EXPECT_EQ(stats.m_LowestSolution, G2SolRtkFixed);

    // Five refusals stay counted after an accepted epoch, which completes.
    for (int i = 0; i < 5; ++i)
        take(few);
    EXPECT_EQ(take(epochAt(0.005, 0, 100)), 1);
    EXPECT_EQ(stats.m_Rejected, 5);
    EXPECT_EQ(stats.m_RtStatusText, G2Text(27056));
    EXPECT_EQ(stats.m_RtComplete, 1);
    EXPECT_EQ(stats.m_Observations, 3);
    EXPECT_EQ(stats.m_SingleEpoch, 3); // RTK float or better epochs

    // Compensated mode: one epoch completes.
    pos->StartOccupation(tolerance());
    G2Data smc = epochAt(0, 0, 100);
    smc.m_Position.m_TiltStartupProgress = 100;
    EXPECT_EQ(take(smc, 0, 1), 1);
    EXPECT_EQ(stats.m_RtStatusText, G2Text(27056));
    EXPECT_EQ(stats.m_ReceiverCompensatedTilt, 1);
    EXPECT_EQ(stats.m_Observations, 1);
    EXPECT_DOUBLE_EQ(stats.m_Geod.m_SdLat, 0.01);
}

// Without grid coordinates (no job system, or outside its range) the
// observation counts but the occupation cannot complete.
TEST_F(Occupation, MeanWithoutGridCoordinates)
{
    struct Row
    {
        const char* name;
        const char* job;
        double lonShift;
    };
    for (const Row& r : {Row{"no system", nullptr, 0}, Row{"outside the zone", "UTM84-32N", 40}}) {
        if (r.job)
            setJob(r.job);
        structToleranceG2 t = tolerance();
        t.Observations = 1;
        pos->StartOccupation(t);
        G2Data d = epochAt(0, 0, 100);
        d.m_Position.m_Geod.m_Lon += r.lonShift;
        EXPECT_EQ(take(d), 4) << r.name;
        EXPECT_EQ(stats.m_RtStatusText, G2Text(27051)) << r.name;
        EXPECT_EQ(stats.m_Observations, 1) << r.name;
        EXPECT_EQ(stats.m_RtComplete, 0) << r.name;
    }
}

TEST_F(Occupation, PostProcessingTimer)
{
    structToleranceG2 t;
    t.RealTime = 0;
    t.PostProcess = 1;
    t.PPUsage = 0;
    t.PPTime4SV = 30;
    t.PPTime6SV = 20;
    t.PPTime8SV = 10;
    auto at = [&](std::uint64_t seconds, int sats, int solution = G2SolRtkFixed) {
        now = 1000 * seconds + (std::uint64_t(1) << 32); // well past a 32-bit tick
        G2Data d = epochAt(0, 0, 100);
        d.m_Satellites.m_SatsUsed = sats;
        d.m_Position.m_SolutionType = solution;
        return take(d);
    };

    pos->StartOccupation(t);
    EXPECT_EQ(at(0, 8), 4);
    EXPECT_EQ(stats.m_PpStatusText, QStringLiteral("10 min Remain"));
    EXPECT_EQ(stats.m_PpTimerRunning, 1);
    EXPECT_EQ(at(541, 9, G2SolRtkFloat), 4);
    EXPECT_EQ(stats.m_PpStatusText, QStringLiteral("59 sec Remain"));
    EXPECT_EQ(stats.m_PpElapsed, 541000u);
    EXPECT_EQ(at(601, 8), 1);
    EXPECT_EQ(stats.m_PpStatusText, G2Text(27056));
    EXPECT_EQ(stats.m_PpComplete, 1);
    // True minima over the occupation.
    EXPECT_EQ(stats.m_LowestSolution, G2SolRtkFloat);
    EXPECT_EQ(stats.m_MinSatsUsed, 8);

    // A drop to three satellites restarts the timer, and the least count
    // then asks for the longest time.
    pos->StartOccupation(t);
    at(0, 8);
    EXPECT_EQ(at(100, 3), 4);
    EXPECT_EQ(stats.m_PpStatusText, G2Text(27044));
    at(200, 8);
    EXPECT_EQ(stats.m_PpStatusText, QStringLiteral("28 min Remain")); // 30 min - 100 s

    // A drop from nine to six lengthens the time for the rest.
    pos->StartOccupation(t);
    at(0, 9);
    at(60, 6);
    EXPECT_EQ(stats.m_PpStatusText, QStringLiteral("19 min Remain"));
    at(120, 9);
    EXPECT_EQ(stats.m_PpStatusText, QStringLiteral("18 min Remain"));
    EXPECT_EQ(stats.m_PpMinSats, 6);
}

TEST_F(Occupation, PostProcessingUsage)
{
    setJob("UTM84-32N");
    structToleranceG2 t = tolerance();
    t.Observations = 100;
    t.PostProcess = 1;
    t.PPUsage = 1;
    pos->StartOccupation(t);
    take(epochAt(0, 0, 100));
    EXPECT_EQ(stats.m_PpStatusText, QStringLiteral("Not Required"));
    EXPECT_EQ(stats.m_PpTimerRunning, 0);
    G2Data few = epochAt(0, 0, 100);
    few.m_Satellites.m_SatsUsed = 2;
    for (int i = 0; i < 5; ++i)
        take(few);
    EXPECT_EQ(stats.m_PpTimerRunning, 0);
    take(few); // the sixth refusal
    EXPECT_EQ(stats.m_PpTimerRunning, 1);

    t.PPUsage = 2;
    pos->StartOccupation(t);
    take(epochAt(0, 0, 100));
    EXPECT_EQ(stats.m_PpStatusText, QStringLiteral("Waiting to start"));
    EXPECT_EQ(stats.m_PpTimerRunning, 0);
    take(epochAt(0, 0, 100), 1);
    EXPECT_EQ(stats.m_PpTimerRunning, 1);
    EXPECT_TRUE(stats.m_PpStatusText.endsWith(QStringLiteral("Remain")));
}

TEST_F(Occupation, AutoRecordByDistanceAndTime)
{
    auto at = [](double east, double north) {
        G2Data d = epochAt(east, north, 100);
        d.m_Position.m_Cart.m_East = 500000 + east;
        d.m_Position.m_Cart.m_North = 5300000 + north;
        d.m_Position.m_Cart.m_Elev = 100;
        d.m_Position.m_Cart.m_ConvertResult = 1;
        return d;
    };
    double n = 0, e = 0, z = 0;
    pos->SetAutoRecordCriteria(G2SolRtkFloat, 5, 4, 0.05, 0.08, 1, 99, 5.0);
    G2Data first = at(0, 0);
    EXPECT_EQ(pos->CheckAutoRecord(&first, &n, &e, &z), 1);
    EXPECT_EQ(n, 5300000);
    EXPECT_EQ(e, 500000);
    G2Data near = at(3, 3), far = at(3, 4.1);
    EXPECT_EQ(pos->CheckAutoRecord(&near, &n, &e, &z), 4);
    EXPECT_EQ(e, 500003); // written before the interval test
    EXPECT_EQ(pos->CheckAutoRecord(&far, &n, &e, &z), 1);
    EXPECT_EQ(pos->CheckAutoRecord(&far, &n, &e, &z), 4);

    // Refusals by quality never move the last position.
    config.WorkingProfile.Reference.ID = 12;
    pos->SetAutoRecordCriteria(G2SolRtkFloat, 5, 4, 0.05, 0.08, 1, 99, 5.0);
    std::vector<G2Data> refused(7, at(20, 20));
    refused[0].m_Satellites.m_SatsUsed = 4;
    refused[1].m_Position.m_Geod.m_SdHeight = 0.1;
    refused[2].m_Position.m_Geod.m_SdLon = std::numeric_limits<double>::quiet_NaN();
    refused[3].m_Correction.m_StationId = QStringLiteral("13");
    refused[4].m_Position.m_SolutionType = G2SolDifferential;
    refused[5].m_Position.m_Cart.m_ConvertResult = 4;
    refused[6].m_Position.m_Cart.m_ConvertResult = 2;
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(pos->CheckAutoRecord(&refused[i], &n, &e, &z), 4) << i;
    G2Data ownStation = at(20, 20);
    ownStation.m_Correction.m_StationId = QStringLiteral("12");
    EXPECT_EQ(pos->CheckAutoRecord(&ownStation, &n, &e, &z), 1);
    EXPECT_EQ(pos->CheckAutoRecord(nullptr, &n, &e, &z), 4);

    // By time, on a clock past a 32-bit tick.
    pos->SetAutoRecordCriteria(G2SolRtkFloat, 5, 4, 0.05, 0.08, 0, 5.0, 99);
    now = (std::uint64_t(1) << 32) - 2000;
    EXPECT_EQ(pos->CheckAutoRecord(&first, &n, &e, &z), 1);
    now += 4000;
    EXPECT_EQ(pos->CheckAutoRecord(&first, &n, &e, &z), 4);
    now += 1000;
    EXPECT_EQ(pos->CheckAutoRecord(&first, &n, &e, &z), 1);
    EXPECT_EQ(pos->CheckAutoRecord(&first, &n, &e, &z), 4);
}

TEST(OccupationHelpers, RunningMean)
{
    EXPECT_DOUBLE_EQ(CGPSPosition::UpdateRunningMean(2.0, 0, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(CGPSPosition::UpdateRunningMean(2.0, 3, 6.0), 3.0);
}
