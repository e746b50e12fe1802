// Conversions between systems of many positions in one call give, bit for
// bit, what one call a position gives: datum shifts, vertical models,
// failures anywhere in the array, and the text of the last failure.

#include "CsTestSupport.h"
#include "GeoidGrids.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Position = std::array<double, 3>;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Geodetic positions over the regions of the systems below, with poles,
// the antimeridian, NaN, HUGE_VAL and positions far from any zone mixed in.
std::vector<Position> geodetic(std::size_t n)
{
    static const Position kSeeds[] = {
        {-75.0, 45.0, 100.0},  {-117.2, 34.1, 12.5}, {9.0, 50.0, 300.0},    {5.4, 52.1, 3.0},
        {7.4, 46.9, 540.0},    {-117.1, 32.9, 8.0}, {-75.6, 44.2, -30.0},  {-117.0, 90.0, 0.0},
        {180.0, 0.0, 0.0},     {-76.0, 44.0, 1.0},   {100.0, 10.0, 0.0},    {-117.0, 91.0, 0.0},
        {kNan, 34.0, 0.0},     {-117.0, kNan, 0.0},  {HUGE_VAL, 34.0, 0.0}, {-75.0, 45.0, kNan},
        {540.0, 34.0, 0.0},    {-75.2, 44.6, 20.0},  {2.3, 48.8, 35.0},     {12.0, -80.0, 0.0},
    };
    std::vector<Position> v;
    for (int round = 0; v.size() < n; ++round) {
        for (const Position &p : kSeeds) {
            if (v.size() == n)
                break;
            v.push_back({p[0] + round * 7e-4, p[1] - round * 3e-4, p[2] + round});
        }
    }
    return v;
}

// The geodetic positions in the source system (one call each) where src is
// a grid; those that fail stay, with grid values no system takes.
std::vector<Position> inSystem(const char *src, std::size_t n)
{
    std::vector<Position> v = geodetic(n);
    for (std::size_t i = 0; i < v.size(); ++i) {
        Position p = v[i];
        if (CS_cnvrt3D("LL84", src, p.data()) == 0)
            v[i] = p;
        else if (i % 3 == 0)
            v[i] = {1e12, -1e12, 5.0};
    }
    return v;
}

// Geodetic positions on either side of a system's useful range, in the
// band near its edges that still takes the inverse and beyond, with a
// turn of longitude and NaN.
std::vector<Position> acrossTheRangesEdges(const CsCsdef &d)
{
    std::vector<Position> from;
    const double offsets[] = {-0.6, -0.11, -0.1, -0.0001, 0.0, 0.0001, 0.05, 0.0999, 0.1, 0.1001, 0.3, 1.0};
    const double midLng = (d.ll_min[0] + d.ll_max[0]) / 2, midLat = (d.ll_min[1] + d.ll_max[1]) / 2;
    for (double o : offsets) {
        for (double t : {0.1, 0.5, 0.9}) {
            const double lat = d.ll_min[1] + t * (d.ll_max[1] - d.ll_min[1]);
            const double lng = d.ll_min[0] + t * (d.ll_max[0] - d.ll_min[0]);
            from.push_back({d.ll_min[0] + o, lat, 0.0});
            from.push_back({d.ll_max[0] - o, lat, 0.0});
            from.push_back({lng, std::max(d.ll_min[1] + o, -90.0), 0.0});
            from.push_back({lng, std::min(d.ll_max[1] - o, 90.0), 0.0});
        }
    }
    from.push_back({midLng, midLat, 0.0});
    from.push_back({midLng + 360.0, midLat, 0.0});
    from.push_back({kNan, midLat, 0.0});
    from.push_back({midLng, kNan, 0.0});
    return from;
}

struct Expected {
    std::vector<Position> out;
    std::vector<int> rc;
    int failed = 0;
    std::string message;
};

Expected oneAtATime(const char *src, const char *dst, bool threeD, const std::vector<Position> &in)
{
    Expected e;
    CS_erpt(0);
    for (Position p : in) {
        const int rc = threeD ? CS_cnvrt3D(src, dst, p.data()) : CS_cnvrt(src, dst, p.data());
        e.failed += rc != 0;
        e.rc.push_back(rc);
        e.out.push_back(p);
    }
    e.message = cstest::lastMessage();
    return e;
}

void expectSameAsOneAtATime(const char *src, const char *dst, bool threeD, const std::vector<Position> &in)
{
    SCOPED_TRACE(std::string(src) + " to " + dst + (threeD ? " (3D)" : ""));
    const Expected one = oneAtATime(src, dst, threeD, in);
    std::vector<Position> many = in;
    std::vector<int> status(in.size(), 7);
    CS_erpt(0);
    auto *coord = reinterpret_cast<double(*)[3]>(many.data());
    const int n = static_cast<int>(in.size());
    const int failed =
        threeD ? CS_cnvrt3DArray(src, dst, n, coord, status.data()) : CS_cnvrtArray(src, dst, n, coord, status.data());
    EXPECT_EQ(failed, one.failed);
    EXPECT_EQ(cstest::lastMessage(), one.message);
    for (std::size_t i = 0; i < in.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i) + " (" + std::to_string(in[i][0]) + ", " +
                     std::to_string(in[i][1]) + ")");
        ASSERT_EQ(status[i], one.rc[i]);
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(sameBits(many[i][k], one.out[i][k])) << k << ": " << many[i][k] << " against " << one.out[i][k];
    }
}

class ConversionArray : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::useFolders(m_user);
        CS_recvr();
    }
    void TearDown() override { CS_recvr(); }

    qvtest::TempFolder m_user;
};

struct Pair {
    const char *src;
    const char *dst;
};

// Same datum, three- and seven-parameter shifts on either side, grid to
// grid across datums, feet, polar and oblique grids, geodetic to geodetic,
// and datums of their own that need no shift to WGS 84 (in metres and in
// feet, either way).
const Pair kPairs[] = {
    {"LL84", "UTM84-18N"},       {"UTM84-18N", "LL84"},         {"LL84", "DHDN.GK3"},
    {"DHDN.GK3", "LL84"},        {"LL84", "Amersfoort.RDNew"},  {"CH1903Plus.LV95", "LL84"},
    {"UTM27-18", "UTM83-18"},    {"N83-2230", "LL27"},          {"LLED50", "LL84"},
    {"LL84", "UPS84-N"},         {"LLOSGB36", "DHDN.GK3"},    {"LL84", "LL84"},
    {"UTM83-11", "LL84"},        {"LL84", "UTM83-11"},          {"N83-2230", "LL84"},
};

} // namespace

TEST_F(ConversionArray, GivesTheBitsFailuresAndTextOfOneAtATime)
{
    // 1500 positions: runs of 512 and a short one.
    for (const Pair &p : kPairs) {
        ASSERT_EQ(CS_csIsValid(p.src), 1) << p.src;
        ASSERT_EQ(CS_csIsValid(p.dst), 1) << p.dst;
        const std::vector<Position> in = inSystem(p.src, 1500);
        expectSameAsOneAtATime(p.src, p.dst, false, in);
        expectSameAsOneAtATime(p.src, p.dst, true, in);
    }
}

TEST_F(ConversionArray, FewPositionsAndASingleFailureAtEitherEnd)
{
    for (std::size_t n : {1u, 2u, 511u, 512u, 513u}) {
        SCOPED_TRACE(n);
        std::vector<Position> in = inSystem("LL84", n);
        in.front() = {-117.0, 95.0, 1.0};
        expectSameAsOneAtATime("LL84", "DHDN.GK3", false, in);
        in.front() = {9.0, 50.0, 1.0};
        in.back() = {kNan, 50.0, 1.0};
        expectSameAsOneAtATime("LL84", "DHDN.GK3", true, in);
    }
}

TEST_F(ConversionArray, AnUnknownSystemFailsEveryPositionWithItsText)
{
    const std::vector<Position> in = geodetic(40);
    expectSameAsOneAtATime("LL84", "NO-SUCH-SYSTEM", false, in);
    expectSameAsOneAtATime("NO-SUCH-SYSTEM", "LL84", true, in);
    EXPECT_NE(cstest::lastMessage().find("NO-SUCH-SYSTEM"), std::string::npos) << cstest::lastMessage();
    double c[1][3] = {{1, 2, 3}};
    int status[1] = {7};
    EXPECT_EQ(CS_cnvrtArray("LL84", "UTM84-18N", 0, c, status), 0);
    EXPECT_EQ(status[0], 7) << "nothing is touched for no positions";
    EXPECT_EQ(CS_cnvrtArray("LL84", "UTM84-18N", 1, c, nullptr), 1);
}

// A system with its own vertical model, on a grid that covers part of the
// positions and has a node without a value: heights through the model on
// both sides, and the model's own failure text.
TEST_F(ConversionArray, VerticalModelsAndTheirFailures)
{
    std::vector<float> values(16, -34.0f);
    for (int i = 0; i < 16; ++i)
        values[i] += 0.1f * i;
    values[5] = -88.8888f;
    m_user.write("part.geo", cstest::gtx(44.0, -76.0, 0.5, 0.5, 4, 4, values));
    m_user.write("Vertical.csd", "QVCSMAP 1 VERTICAL\nUTM84-18N=part.geo\nDHDN.GK3=missing.geo\n");
    CS_recvr();
    ASSERT_EQ(CSbcclu("UTM84-18N")->vrt_kind, cs_VRTKIND_GEOID);
    for (const Pair &p : {Pair{"LL84", "UTM84-18N"}, Pair{"UTM84-18N", "LL84"}, Pair{"UTM84-18N", "UTM27-18"},
                          Pair{"LL84", "DHDN.GK3"}}) {
        const std::vector<Position> in = inSystem(p.src, 700);
        expectSameAsOneAtATime(p.src, p.dst, false, in);
        expectSameAsOneAtATime(p.src, p.dst, true, in);
    }
}

TEST_F(ConversionArray, RangeChecksOfEachPointAlone)
{
    for (const char *key : {"UTM84-18N", "N83-2230", "LL84", "Amersfoort.RDNew"}) {
        SCOPED_TRACE(key);
        const CsCsprm *prm = CSbcclu(key);
        ASSERT_NE(prm, nullptr);
        const std::vector<Position> pts = inSystem(key, 1100);
        std::vector<int> outside(pts.size(), 7);
        const auto *p = reinterpret_cast<const double(*)[3]>(pts.data());
        const int n = CS_xychkArray(prm, static_cast<int>(pts.size()), p, outside.data());
        int expected = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const int one = CS_xychk(prm, 1, p + i);
            expected += one;
            ASSERT_EQ(outside[i], one) << i;
        }
        EXPECT_EQ(n, expected);
        EXPECT_GT(expected, 0) << "the points must include some outside";
        EXPECT_LT(expected, static_cast<int>(pts.size()));
    }
}

// Grid points converted from WGS 84 positions, checked knowing where they
// came from, across each useful range's edges (and the band near them that
// still takes the inverse), in systems of another datum too.
TEST_F(ConversionArray, RangeChecksOfPointsFromTheirOriginsAsEachAlone)
{
    for (const char *key : {"UTM84-18N", "UTM27-18", "N83-2230", "DHDN.GK3", "UPS84-N"}) {
        SCOPED_TRACE(key);
        const CsCsprm *prm = CSbcclu(key);
        ASSERT_NE(prm, nullptr);
        const CsCsdef &d = prm->csdef;
        const bool xyRange = d.xy_max[0] > d.xy_min[0] && d.xy_max[1] > d.xy_min[1];
        const bool llRange = d.ll_max[0] > d.ll_min[0] && d.ll_max[1] > d.ll_min[1];
        const std::vector<Position> from = acrossTheRangesEdges(d);
        std::vector<Position> grid;
        std::vector<Position> origins;
        for (const Position &f : from) {
            Position g = f;
            if (CS_cnvrt("LL84", key, g.data()) != 0)
                g = {1e12, -1e12, 0.0};   // a failure keeps its origin, with a grid no system takes
            grid.push_back(g);
            origins.push_back(f);
        }
        std::vector<int> outside(grid.size(), 7);
        const auto *p = reinterpret_cast<const double(*)[3]>(grid.data());
        const auto *o = reinterpret_cast<const double(*)[3]>(origins.data());
        const int n = CS_xychkArrayFrom(prm, static_cast<int>(grid.size()), p, o, outside.data());
        int expected = 0;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            const int one = CS_xychk(prm, 1, p + i);
            expected += one;
            ASSERT_EQ(outside[i], one) << i << " from " << from[i][0] << ", " << from[i][1];
        }
        EXPECT_EQ(n, expected);
        if (llRange && !xyRange) {
            EXPECT_GT(expected, 0) << "the points must include some outside";
            EXPECT_LT(expected, static_cast<int>(grid.size()));
        }
    }
}

TEST_F(ConversionArray, GeoidHeightsOfEachPositionAlone)
{
    std::vector<float> values(16, -34.0f);
    for (int i = 0; i < 16; ++i)
        values[i] -= 0.37f * i;
    values[6] = -88.8888f;
    m_user.write("g.geo", cstest::gtx(44.0, -76.0, 0.5, 0.5, 4, 4, values));
    CsGeoidHeight *model = CSnewGeoidHeight((m_user.path() + "/g.geo").toUtf8().constData());
    ASSERT_NE(model, nullptr) << cstest::lastMessage();
    const std::vector<Position> ll = geodetic(300);
    std::vector<double> heights(ll.size(), -1.0);
    std::vector<int> status(ll.size(), 7);
    const auto *p = reinterpret_cast<const double(*)[3]>(ll.data());
    const int failed = CScalcGeoidHeightArray(model, static_cast<int>(ll.size()), p, heights.data(), status.data());
    int expected = 0;
    for (std::size_t i = 0; i < ll.size(); ++i) {
        double n = -1.0;
        const int rc = CScalcGeoidHeight(model, &n, p[i]);
        expected += rc != 0;
        ASSERT_EQ(status[i], rc) << i;
        ASSERT_TRUE(sameBits(heights[i], n)) << i;
    }
    EXPECT_EQ(failed, expected);
    EXPECT_GT(expected, 0);
    EXPECT_LT(expected, static_cast<int>(ll.size()));
    CSdeleteGeoidHeight(model);
}

// A geodetic position that is not a number fails with its own text, not
// with that of the failure before it.
TEST_F(ConversionArray, AGeodeticPositionNotANumberFailsWithItsOwnText)
{
    double far[3] = {-117.0, 95.0, 0.0};
    ASSERT_NE(CS_cnvrt("LL84", "DHDN.GK3", far), 0);
    const std::string before = cstest::lastMessage();
    double bad[3] = {kNan, 50.0, 0.0};
    ASSERT_NE(CS_cnvrt("LL84", "DHDN.GK3", bad), 0);
    EXPECT_EQ(cstest::lastMessage(), "The grid position cannot be converted to latitude and longitude.");
    EXPECT_NE(cstest::lastMessage(), before);
    double ll[3] = {9.0, 50.0, 0.0};
    ASSERT_EQ(CS_cnvrt("DHDN.GK3", "LL84", ll), 0) << cstest::lastMessage();
    ll[0] = HUGE_VAL;
    ASSERT_NE(CS_cnvrt("LLDHDN", "LL84", ll), 0);
    EXPECT_EQ(cstest::lastMessage(), "The grid position cannot be converted to latitude and longitude.");
}

// Positions read where a caller keeps them (latitude first, a field
// between) give what the array call gives on rows of their own, and the
// range check of each grid point alone: on the path that
// only projects, across datums, from a grid, to a system with a grid
// range, with failures anywhere in runs of 512 and at the range's edges.
TEST_F(ConversionArray, FromTheCallersLayoutAsTheArrayAndItsRangeCheck)
{
    struct Kept {
        double latitude, spare, longitude, height;
    };
    const Pair pairs[] = {{"LL84", "UTM84-18N"}, {"LL84", "UPS84-N"},  {"LL84", "UTM27-18"},
                          {"LL84", "DHDN.GK3"},  {"UTM84-18N", "LL84"}, {"LL84", "Amersfoort.RDNew"},
                          {"LL84", "NO-SUCH-SYSTEM"}};
    for (const Pair &p : pairs) {
        for (bool checked : {true, false}) {
            SCOPED_TRACE(std::string(p.src) + " to " + p.dst + (checked ? ", range checked" : ""));
            const CsCsprm *prm = checked ? CSbcclu(p.dst) : nullptr;
            std::vector<Position> in = inSystem(p.src, 1100);
            if (prm && std::string(p.src) == "LL84") {
                const std::vector<Position> edges = acrossTheRangesEdges(prm->csdef);
                in.insert(in.begin() + 300, edges.begin(), edges.end());
            }
            const int n = static_cast<int>(in.size());
            std::vector<Kept> kept;
            for (const Position &q : in)
                kept.push_back({q[1], -1.0, q[0], q[2]});

            std::vector<Position> rows = in;
            std::vector<int> rowStatus(in.size(), 7), rowOutside(in.size(), 7);
            CS_erpt(0);
            const int rowFailed = CS_cnvrtArray(p.src, p.dst, n, reinterpret_cast<double(*)[3]>(rows.data()),
                                                rowStatus.data());
            const std::string rowMessage = cstest::lastMessage();
            for (std::size_t i = 0; prm && i < in.size(); ++i)
                rowOutside[i] = CS_xychk(prm, 1, reinterpret_cast<const double(*)[3]>(&rows[i]));

            std::vector<Position> coord(in.size(), Position{7.0, 7.0, 7.0});
            std::vector<int> status(in.size(), 7), outside(in.size(), 7);
            CS_erpt(0);
            const CsRowsIn from{&kept[0].longitude, &kept[0].latitude, &kept[0].height, sizeof(Kept)};
            const int failed = CS_cnvrtArrayFrom(p.src, p.dst, n, from, reinterpret_cast<double(*)[3]>(coord.data()),
                                                 status.data(), prm, prm ? outside.data() : nullptr);
            EXPECT_EQ(failed, rowFailed);
            EXPECT_EQ(cstest::lastMessage(), rowMessage);
            int outsideCount = 0;
            for (std::size_t i = 0; i < in.size(); ++i) {
                SCOPED_TRACE("position " + std::to_string(i) + " (" + std::to_string(in[i][0]) + ", " +
                             std::to_string(in[i][1]) + ")");
                ASSERT_EQ(status[i], rowStatus[i]);
                for (int k = 0; k < 3; ++k)
                    ASSERT_TRUE(sameBits(coord[i][k], rows[i][k])) << k << ": " << coord[i][k] << " against "
                                                                   << rows[i][k];
                if (prm)
                    ASSERT_EQ(outside[i], status[i] == 0 ? rowOutside[i] : 0);
                else
                    ASSERT_EQ(outside[i], 7) << "no range asked, none written";
                outsideCount += prm && status[i] == 0 && outside[i];
            }
            if (prm && std::string(p.src) == "LL84")
                EXPECT_GT(outsideCount, 0) << "the positions must include some outside the range";
        }
    }
}

TEST_F(ConversionArray, ThreeDFromTheCallersLayoutAsOneAtATime)
{
    // Records wider than a position, fields out of order, with failures
    // (not numbers, far off) among them; every pair, inverse alone or not.
    struct Kept {
        double northing, spare, easting, height;
    };
    std::vector<Pair> pairs(std::begin(kPairs), std::end(kPairs));
    pairs.push_back({"UTM84-18N", "NO-SUCH-SYSTEM"});
    for (const Pair &p : pairs) {
        SCOPED_TRACE(std::string(p.src) + " to " + p.dst);
        std::vector<Position> in = inSystem(p.src, 1100);
        for (std::size_t i = 5; i < in.size(); i += 97)
            in[i] = i % 2 ? Position{kNan, in[i][1], 1.0} : Position{1e15, -1e15, kNan};
        const Expected one = oneAtATime(p.src, p.dst, true, in);
        std::vector<Kept> kept;
        for (const Position &q : in)
            kept.push_back({q[1], -1.0, q[0], q[2]});
        std::vector<Position> coord(in.size(), Position{7.0, 7.0, 7.0});
        std::vector<int> status(in.size(), 7);
        CS_erpt(0);
        const CsRowsIn from{&kept[0].easting, &kept[0].northing, &kept[0].height, sizeof(Kept)};
        const int failed = CS_cnvrt3DArrayFrom(p.src, p.dst, static_cast<int>(in.size()), from,
                                               reinterpret_cast<double(*)[3]>(coord.data()), status.data());
        EXPECT_EQ(failed, one.failed);
        EXPECT_GT(failed, 0);
        EXPECT_EQ(cstest::lastMessage(), one.message);
        for (std::size_t i = 0; i < in.size(); ++i) {
            SCOPED_TRACE("position " + std::to_string(i));
            ASSERT_EQ(status[i], one.rc[i]);
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(sameBits(coord[i][k], one.out[i][k])) << k << ": " << coord[i][k] << " against "
                                                                  << one.out[i][k];
            EXPECT_EQ(kept[i].spare, -1.0);
        }
    }
}
