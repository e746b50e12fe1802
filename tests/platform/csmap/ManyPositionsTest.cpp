// Many positions converted in one call give, bit for bit, what one call a
// position gives, failures included; and one call a position gives what
// PROJ itself gives for the block's text.

#include "CsTestSupport.h"

#include "platform/csmap/CsProjBuild.h"

#include <proj.h>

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
// Degrees to radians as a caller of PROJ turns them: one product.
constexpr double kDeg = M_PI / 180.0;

// Poles, the antimeridian, out of zone, beyond the poles, NaN and HUGE_VAL.
const Position kAwkward[] = {
    {-117.0, 34.0, 12.5},      {-117.0, 90.0, 0.0},        {-117.0, -90.0, 1.0},   {180.0, 0.0, 0.0},
    {-180.0, 45.0, 0.0},       {179.9999999, -30.0, 0.0},  {100.0, 10.0, 0.0},     {63.0, 0.0, 0.0},
    {-117.0, 91.0, 0.0},       {-117.0, -90.0000001, 0.0}, {kNan, 34.0, 0.0},      {-117.0, kNan, 0.0},
    {HUGE_VAL, 34.0, 0.0},     {-117.0, -HUGE_VAL, 0.0},   {0.0, 0.0, 0.0},        {1e-310, -1e-310, 0.0},
    {-117.0, 34.0, kNan},      {540.0, 34.0, 0.0},         {-117.5, 34.2, -HUGE_VAL},
    {9.0, 47.0, 400.0},        {5.4, 52.1, 3.0},
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The awkward positions again and again, each round nudged, up to n.
std::vector<Position> positions(std::size_t n)
{
    std::vector<Position> v;
    for (int round = 0; v.size() < n; ++round) {
        for (const Position &p : kAwkward) {
            if (v.size() == n)
                break;
            v.push_back({p[0] + round * 1e-3, p[1] - round * 1e-4, p[2]});
        }
    }
    return v;
}

struct OneByOne {
    std::vector<Position> xy;
    std::vector<int> rc;
    int failed = 0;
    int errnum = 0;
    std::string message;
};

OneByOne oneAtATime(const CsCsprm *prm, const std::vector<Position> &ll)
{
    OneByOne r;
    CS_erpt(0);
    for (const Position &p : ll) {
        Position xy{0.0, 0.0, 0.0};
        const int rc = CS_ll2cs(prm, xy.data(), p.data());
        r.failed += rc != 0;
        r.rc.push_back(rc);
        r.xy.push_back(xy);
    }
    r.errnum = CS_errnum();
    r.message = cstest::lastMessage();
    return r;
}

// A block no dictionary system has: feet, a false origin, a turned grid
// with its axes swapped and reversed.
CsCsprm turnedAzimuthalInFeet()
{
    CsCsprm *base = CS_csloc("N83-2230");
    EXPECT_NE(base, nullptr) << cstest::lastMessage();
    CsCsprm prm = *base;
    CS_free(base);
    std::strcpy(prm.csdef.prj_knm, "AZMED");
    prm.csdef.org_lng = -117.0;
    prm.csdef.org_lat = 33.0;
    prm.csdef.prj_prm1 = 12.5;
    prm.csdef.quad = -3;
    prm.csdef.x_off = 1640416.667;
    prm.csdef.y_off = 328083.333;
    EXPECT_EQ(CSgenericS(&prm), 0) << cstest::lastMessage();
    return prm;
}

class ManyPositions : public ::testing::Test {
protected:
    void SetUp() override { cstest::useFolders(m_user); }

    // Every position of ll through both paths, the many-at-once one on a
    // copy and, when inPlace, over the positions themselves.
    void expectSameAsOneAtATime(const CsCsprm *prm, const std::vector<Position> &ll, bool inPlace)
    {
        const OneByOne one = oneAtATime(prm, ll);
        std::vector<Position> xy = ll;
        if (!inPlace)
            xy.assign(ll.size(), Position{-1.0, -1.0, -1.0});
        CS_erpt(0);
        const auto *in = inPlace ? reinterpret_cast<const double(*)[3]>(xy.data())
                                 : reinterpret_cast<const double(*)[3]>(ll.data());
        const int failed = CS_ll2csArray(prm, static_cast<int>(ll.size()), reinterpret_cast<double(*)[3]>(xy.data()), in);
        ASSERT_EQ(failed, one.failed);
        EXPECT_EQ(CS_errnum(), one.errnum);
        EXPECT_EQ(cstest::lastMessage(), one.message);
        for (std::size_t i = 0; i < ll.size(); ++i) {
            SCOPED_TRACE("position " + std::to_string(i) + " (" + std::to_string(ll[i][0]) + ", " +
                         std::to_string(ll[i][1]) + ")");
            EXPECT_TRUE(sameBits(xy[i][2], ll[i][2])) << "the height is copied";
            if (one.rc[i] != 0) {
                EXPECT_EQ(xy[i][0], HUGE_VAL);
                EXPECT_EQ(xy[i][1], HUGE_VAL);
            } else {
                EXPECT_TRUE(sameBits(xy[i][0], one.xy[i][0])) << xy[i][0] << " against " << one.xy[i][0];
                EXPECT_TRUE(sameBits(xy[i][1], one.xy[i][1])) << xy[i][1] << " against " << one.xy[i][1];
            }
        }
    }

    qvtest::TempFolder m_user;
};

} // namespace

TEST_F(ManyPositions, GiveTheBitsAndFailuresOfOneAtATimeInEverySystemKind)
{
    // 4097 leaves a lone position after runs of any power of two up to 4096.
    const std::vector<Position> ll = positions(4097);
    for (const char *key : {"UTM83-11", "N83-2230", "UPS84-N", "CH1903Plus.LV95", "Amersfoort.RDNew", "DHDN.GK3",
                            "RGF93.Lambert-93", "LL83"}) {
        SCOPED_TRACE(key);
        CsCsprm *prm = CS_csloc(key);
        ASSERT_NE(prm, nullptr) << cstest::lastMessage();
        expectSameAsOneAtATime(prm, ll, false);
        expectSameAsOneAtATime(prm, ll, true);
        CS_free(prm);
    }
    SCOPED_TRACE("turned azimuthal grid in feet");
    const CsCsprm turned = turnedAzimuthalInFeet();
    expectSameAsOneAtATime(&turned, ll, false);
}

TEST_F(ManyPositions, FewPositionsAndRefusedArguments)
{
    CsCsprm *prm = CS_csloc("UTM83-11");
    ASSERT_NE(prm, nullptr) << cstest::lastMessage();
    for (std::size_t n : {1u, 2u, 3u}) {
        SCOPED_TRACE(n);
        expectSameAsOneAtATime(prm, positions(n), false);
    }
    const std::vector<Position> failing = {{-117.0, 91.0, 2.0}};
    expectSameAsOneAtATime(prm, failing, false);
    double xy[1][3] = {{7.0, 7.0, 7.0}};
    const double ll[1][3] = {{-117.0, 34.0, 0.0}};
    EXPECT_EQ(CS_ll2csArray(prm, 0, xy, ll), 0);
    EXPECT_EQ(xy[0][0], 7.0) << "nothing is written for no positions";
    EXPECT_EQ(CS_ll2csArray(nullptr, 1, xy, ll), -1);
    EXPECT_EQ(CS_ll2csArray(prm, 1, nullptr, ll), -1);
    EXPECT_EQ(CS_ll2csArray(prm, 1, xy, nullptr), -1);
    EXPECT_EQ(CS_ll2csArray(prm, -1, xy, ll), -1);
    CS_free(prm);
}

// A metre grid with PROJ's own false origin and plain axes is PROJ's answer
// untouched; a failed position before must not change the next one.
TEST_F(ManyPositions, OneAtATimeIsProjsOwnAnswerForAPlainMetreGrid)
{
    CsCsprm *prm = CS_csloc("UTM83-11");
    ASSERT_NE(prm, nullptr) << cstest::lastMessage();
    ASSERT_EQ(prm->proj.toMetre, 1.0);
    ASSERT_EQ(prm->proj.x_off, 0.0);
    ASSERT_EQ(prm->proj.y_off, 0.0);
    ASSERT_EQ(prm->proj.quad, 1);
    PJ_CONTEXT *ctx = proj_context_create();
    proj_log_level(ctx, PJ_LOG_NONE);
    PJ *pj = proj_create(ctx, prm->proj.opText);
    ASSERT_NE(pj, nullptr);
    int failures = 0;
    for (const Position &p : positions(200)) {
        proj_errno_reset(pj);
        const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(p[0] * kDeg, p[1] * kDeg, 0, 0));
        const bool projFailed = !std::isfinite(c.xy.x) || !std::isfinite(c.xy.y);
        double xy[3] = {0.0, 0.0, 0.0};
        const int rc = CS_ll2cs(prm, xy, p.data());
        SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
        ASSERT_EQ(rc != 0, projFailed);
        failures += projFailed;
        if (!projFailed) {
            EXPECT_TRUE(sameBits(xy[0], c.xy.x)) << xy[0] << " against " << c.xy.x;
            EXPECT_TRUE(sameBits(xy[1], c.xy.y)) << xy[1] << " against " << c.xy.y;
        }
    }
    EXPECT_GT(failures, 0) << "the positions must include failures";
    proj_destroy(pj);
    proj_context_destroy(ctx);
    CS_free(prm);
}
