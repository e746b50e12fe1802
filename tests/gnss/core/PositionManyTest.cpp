// The many-position conversions give each position what the one-position
// calls give it, bit for bit: Result, outputs written or left, error texts,
// with geoid models, a system's own model, range checks, the Helmert hook
// and a received transformation, and failures anywhere in the array.

#include "PositionFixture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <latch>
#include <thread>

using namespace postest;

namespace {

constexpr double kUntouched = -12345.0;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Around 44..46 N, 76..74 W (on and off the geoid grid below), out of the
// zone, beyond the pole, not numbers.
std::vector<PositionLlh> Geodetic(std::size_t n)
{
    static const PositionLlh kSeeds[] = {
        {44.5, -75.5, 100.0}, {44.2, -75.13, 52.25}, {45.9, -74.2, 10.0}, {44.86, -74.9, -3.0},
        {44.3, -81.5, 30.0},  {91.0, -75.0, 0.0},    {kNan, -75.0, 0.0},  {44.6, kNan, 1.0},
        {44.4, -75.4, kNan},  {44.1, -75.9, 1e4},    {43.0, -75.0, 5.0},  {44.7, -75.2, 0.0},
    };
    std::vector<PositionLlh> v;
    for (int round = 0; v.size() < n; ++round)
        for (const PositionLlh& p : kSeeds)
            if (v.size() < n)
                v.push_back({p.latitude + round * 1e-3, p.longitude - round * 7e-4, p.height + round});
    return v;
}

void ExpectSame(const PositionNeh& a, const PositionNeh& b, std::size_t i)
{
    EXPECT_TRUE(SameBits(a.northing, b.northing) && SameBits(a.easting, b.easting) &&
                SameBits(a.elevation, b.elevation))
        << i << ": " << a.northing << " " << a.easting << " " << a.elevation << " against " << b.northing << " "
        << b.easting << " " << b.elevation;
}

void ExpectSame(const PositionLlh& a, const PositionLlh& b, std::size_t i)
{
    EXPECT_TRUE(SameBits(a.latitude, b.latitude) && SameBits(a.longitude, b.longitude) &&
                SameBits(a.height, b.height))
        << i << ": " << a.latitude << " " << a.longitude << " " << a.height << " against " << b.latitude << " "
        << b.longitude << " " << b.height;
}

class PositionMany : public PositionTest
{
protected:
    // Both ways for the job's system; the grid positions of the way there
    // (and some no system takes) are those of the way back.
    void ExpectBothWaysAsOneAtATime(std::size_t count)
    {
        const std::vector<PositionLlh> in = Geodetic(count);
        std::vector<PositionNeh> one(count, {kUntouched, kUntouched, kUntouched}), many = one;
        std::vector<CGPSPosition::Result> oneResult(count), manyResult(count);
        std::vector<QString> oneText(count), manyText;
        for (std::size_t i = 0; i < count; ++i) {
            oneResult[i] = pos->WgsToGrid(in[i].latitude, in[i].longitude, in[i].height, &one[i].northing,
                                          &one[i].easting, &one[i].elevation);
            if (oneResult[i] == CGPSPosition::ConversionFailed)
                oneText[i] = pos->GetErrorMessage();
        }
        const QString lastText = pos->GetErrorMessage();
        pos->WgsToGridMany(in, many, manyResult, &manyText);
        EXPECT_EQ(pos->GetErrorMessage(), lastText);
        int failed = 0;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(manyResult[i], oneResult[i]) << i;
            ExpectSame(many[i], one[i], i);
            EXPECT_EQ(manyText[i], oneText[i]) << i;
            failed += oneResult[i] == CGPSPosition::ConversionFailed;
        }
        if (count >= 12) {   // every seed once
            EXPECT_GT(failed, 0);
            EXPECT_LT(failed, static_cast<int>(count));
        }

        std::vector<PositionNeh> grid = one;
        for (std::size_t i = 0; i < count; i += 5)
            grid[i] = {kNan, 1e12, 3.0};
        std::vector<PositionLlh> back(count, {kUntouched, kUntouched, kUntouched}), backMany = back;
        for (std::size_t i = 0; i < count; ++i) {
            oneResult[i] = pos->GridToWgs(grid[i].northing, grid[i].easting, grid[i].elevation, &back[i].latitude,
                                          &back[i].longitude, &back[i].height);
            oneText[i] = oneResult[i] == CGPSPosition::ConversionFailed ? pos->GetErrorMessage() : QString();
        }
        const QString lastBack = pos->GetErrorMessage();
        pos->GridToWgsMany(grid, backMany, manyResult, &manyText);
        EXPECT_EQ(pos->GetErrorMessage(), lastBack);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(manyResult[i], oneResult[i]) << i;
            ExpectSame(backMany[i], back[i], i);
            EXPECT_EQ(manyText[i], oneText[i]) << i;
        }
    }

    void WriteGeoid()
    {
        std::vector<float> values(25, -34.0f);
        for (int i = 0; i < 25; ++i)
            values[i] -= 0.21f * i;
        values[7] = -88.8888f;   // a node without a value
        writeMapping("part.geo", cstest::gtx(44.0, -76.0, 0.5, 0.5, 5, 5, values));
    }
};

} // namespace

TEST_F(PositionMany, EachPositionAsTheOnePositionCallsGiveIt)
{
    WriteGeoid();
    writeMapping("Vertical.csd", "QVCSMAP 1 VERTICAL\nUTM27-18=part.geo\n");
    CS_recvr();
    struct Case
    {
        const char* key;
        int choice;
        const char* file;
    } const cases[] = {
        {"UTM84-18N", 0, ""}, {"UTM84-18N", 3, "part.geo"}, {"UTM27-18", 0, ""}, {"UTM27-18", 1, ""},
        {"DHDN.GK3", 3, "part.geo"}, {"LL84", 0, ""}, {"UTMCSRS-18", 3, "part.geo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " choice " + std::to_string(c.choice));
        setJob(c.key, c.choice, c.file);
        // Runs of the library and a short one.
        ExpectBothWaysAsOneAtATime(1100);
        ExpectBothWaysAsOneAtATime(3);
    }
}

TEST_F(PositionMany, HelmertHookAndReceivedTransformationGoOneByOne)
{
    WriteGeoid();
    setJob("UTM84-18N", 3, "part.geo");
    positionServices().applyHelmert = [](double& lat, double& lon, double& h, int direction) {
        lat += direction ? -2e-6 : 2e-6;
        lon += 1e-6;
        h += direction ? -0.5 : 0.5;
    };
    ExpectBothWaysAsOneAtATime(200);
    positionServices().applyHelmert = nullptr;

    FakeRtcm rtcm;
    rtcm.geoUndulation = 1;
    rtcm.geoN = 12.0;
    RtcmTransformationUse use;
    use.used = use.useGeoid = use.useTransformation = true;
    positionServices().rtcmUse = [&] { return use; };
    positionServices().rtcmSource = [&]() -> RtcmTransformationSource* { return &rtcm; };
    ExpectBothWaysAsOneAtATime(200);
    // The profile uses it but no link runs: the library converts, unchecked.
    positionServices().rtcmSource = [] { return nullptr; };
    ExpectBothWaysAsOneAtATime(200);
}

// The program's hook is always filled; the array runs whole unless the
// step says it changes positions now.
TEST_F(PositionMany, AHelmertStepOutOfForceLeavesTheArrayWhole)
{
    WriteGeoid();
    setJob("UTM84-18N", 3, "part.geo");
    bool inForce = false;
    int calls = 0;
    positionServices().applyHelmert = [&](double& lat, double& lon, double& h, int direction) {
        ++calls;
        if (inForce) {
            lat += direction ? -2e-6 : 2e-6;
            lon += 1e-6;
            h += direction ? -0.5 : 0.5;
        }
    };
    positionServices().helmertInForce = [&] { return inForce; };
    const std::vector<PositionLlh> in = Geodetic(40);
    std::vector<PositionNeh> out(in.size(), {kUntouched, kUntouched, kUntouched});
    std::vector<CGPSPosition::Result> results(in.size());
    pos->WgsToGridMany(in, out, results);
    std::vector<PositionLlh> back(in.size());
    std::vector<CGPSPosition::Result> backResults(in.size());
    pos->GridToWgsMany(out, back, backResults);
    EXPECT_EQ(calls, 0) << "a step that changes nothing is not asked for each position";
    ExpectBothWaysAsOneAtATime(200);

    inForce = true;
    calls = 0;
    pos->WgsToGridMany(in, out, results);
    EXPECT_EQ(calls, static_cast<int>(in.size())) << "in force, every position takes the step";
    ExpectBothWaysAsOneAtATime(200);
    positionServices().applyHelmert = nullptr;
    positionServices().helmertInForce = nullptr;
}

TEST_F(PositionMany, ABusyLockFailsEveryPosition)
{
    setJob("UTM84-18N");
    const std::vector<PositionLlh> in = Geodetic(4);
    std::vector<PositionNeh> out(4, {kUntouched, kUntouched, kUntouched});
    std::vector<CGPSPosition::Result> results(4, CGPSPosition::Converted);
    std::thread holder;
    std::latch held(1), release(1);
    holder = std::thread([&] {
        pos->ConvertMutex().lock();
        held.count_down();
        release.wait();
        pos->ConvertMutex().unlock();
    });
    held.wait();
    EXPECT_EQ(pos->WgsToGridMany(in, out, results), 0);
    release.count_down();
    holder.join();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], CGPSPosition::ConversionFailed);
        EXPECT_EQ(out[i].northing, kUntouched);
    }
    EXPECT_EQ(pos->WgsToGridMany(in, out, results), 4) << "the lock free again, the four convert";
}

TEST_F(PositionMany, BetweenSystemsEachAsTheOnePositionCallGivesIt)
{
    WriteGeoid();
    struct Case
    {
        const char* first;
        const char* second;
        int direction;
        bool secondModel;
    } const cases[] = {
        {"UTM84-18N", "LL84", 1, false}, {"UTM84-18N", "LL84", 0, true}, {"UTM27-18", "UTM83-18", 1, true},
        {"DHDN.GK3", "UTM84-18N", 0, true}, {"UTM84-18N", "NO-SUCH", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second + " " + std::to_string(c.direction));
        pos->LoadGeoidModels("part.geo", c.secondModel ? "part.geo" : "");
        const QString sourceKey = c.direction == 1 ? c.first : c.second;
        // The source positions: the geodetic ones in the source system.
        const std::vector<PositionLlh> ll = Geodetic(700);
        std::vector<PositionNeh> source(ll.size());
        for (std::size_t i = 0; i < ll.size(); ++i) {
            double n = ll[i].latitude, e = ll[i].longitude, h = ll[i].height;
            double sn = 1e12, se = -1e12, sh = h;
            pos->ConvertBetweenSystems("LL84", &n, &e, &h, sourceKey, &sn, &se, &sh, 1);
            source[i] = {sn, se, sh};
        }
        std::vector<PositionNeh> one(ll.size(), {kUntouched, kUntouched, kUntouched}), many = one;
        std::vector<CGPSPosition::Result> oneResult(ll.size()), manyResult(ll.size());
        std::vector<QString> oneText(ll.size()), manyText;
        for (std::size_t i = 0; i < ll.size(); ++i) {
            PositionNeh s = source[i];
            PositionNeh& t = one[i];
            oneResult[i] = c.direction == 1
                ? pos->ConvertBetweenSystems(c.first, &s.northing, &s.easting, &s.elevation, c.second, &t.northing,
                                             &t.easting, &t.elevation, 1)
                : pos->ConvertBetweenSystems(c.first, &t.northing, &t.easting, &t.elevation, c.second, &s.northing,
                                             &s.easting, &s.elevation, 0);
            if (oneResult[i] == CGPSPosition::ConversionFailed)
                oneText[i] = pos->GetErrorMessage();
        }
        const QString lastText = pos->GetErrorMessage();
        pos->ConvertBetweenSystemsMany(c.first, c.second, c.direction, source, many, manyResult, &manyText);
        EXPECT_EQ(pos->GetErrorMessage(), lastText);
        int failed = 0;
        for (std::size_t i = 0; i < ll.size(); ++i) {
            ASSERT_EQ(manyResult[i], oneResult[i]) << i;
            ExpectSame(many[i], one[i], i);
            EXPECT_EQ(manyText[i], oneText[i]) << i;
            failed += oneResult[i] == CGPSPosition::ConversionFailed;
        }
        EXPECT_GT(failed, 0);

        // The same through the caller's own records, source and target
        // fields side by side in one record wider than a cache line's half.
        struct Record
        {
            double northing, easting, height;
            double toNorthing, toEasting, toElevation;
            int result;
        };
        std::vector<Record> records(ll.size());
        for (std::size_t i = 0; i < ll.size(); ++i)
            records[i] = {source[i].northing, source[i].easting, source[i].elevation,
                          kUntouched, kUntouched, kUntouched, 0};
        Record* r = records.data();
        const PositionRows from{&r->northing, &r->easting, &r->height, sizeof(Record)};
        const PositionRowsOut to{&r->toNorthing, &r->toEasting, &r->toElevation, &r->result, sizeof(Record)};
        std::vector<QString> rowText;
        const int converted =
            pos->ConvertBetweenSystemsRows(c.first, c.second, c.direction, ll.size(), from, to, &rowText);
        EXPECT_EQ(pos->GetErrorMessage(), lastText);
        EXPECT_EQ(converted, static_cast<int>(ll.size()) - failed);
        for (std::size_t i = 0; i < ll.size(); ++i) {
            const Record& got = records[i];
            ASSERT_EQ(got.result, oneResult[i]) << i;
            ExpectSame({got.toNorthing, got.toEasting, got.toElevation}, one[i], i);
            ExpectSame({got.northing, got.easting, got.height}, source[i], i);
            EXPECT_EQ(rowText[i], oneText[i]) << i;
        }
    }
}

TEST_F(PositionMany, RecordsOfABusyLockAllFailAndKeepTheirValues)
{
    struct Record
    {
        double n, e, h;
        int result;
    };
    std::vector<Record> records(3, {kUntouched, kUntouched, kUntouched, 1});
    records[1] = {4.9e6, 5e5, 10.0, 1};
    Record* r = records.data();
    const PositionRows from{&r->n, &r->e, &r->h, sizeof(Record)};
    const PositionRowsOut to{&r->n, &r->e, &r->h, &r->result, sizeof(Record)};
    std::latch held(1), release(1);
    std::thread holder([&] {
        pos->ConvertMutex().lock();
        held.count_down();
        release.wait();
        pos->ConvertMutex().unlock();
    });
    held.wait();
    EXPECT_EQ(pos->ConvertBetweenSystemsRows("UTM84-18N", "LL84", 1, records.size(), from, to), 0);
    release.count_down();
    holder.join();
    for (const Record& got : records)
        EXPECT_EQ(got.result, CGPSPosition::ConversionFailed);
    EXPECT_EQ(records[1].n, 4.9e6);
    // Free again, the one real position converts in place.
    EXPECT_EQ(pos->ConvertBetweenSystemsRows("UTM84-18N", "LL84", 1, 1, {&r[1].n, &r[1].e, &r[1].h, 0},
                                             {&r[1].n, &r[1].e, &r[1].h, &r[1].result, 0}),
              1);
    EXPECT_EQ(records[1].result, CGPSPosition::Converted);
    EXPECT_NEAR(records[1].n, 44.25, 0.01);
}
