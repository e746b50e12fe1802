// The PROJ operations behind parameter blocks and shift handles are cached
// within a bound; blocks and handles outlive the eviction of their
// operation, and copies of a block work after the original is freed.

#include "CsTestSupport.h"

#include "platform/csmap/CsProjBuild.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void fillCacheWithOtherSystems()
{
    // More distinct zones than the cache holds.
    for (int zone = 1; zone <= 60; ++zone) {
        for (const char *hemisphere : {"N", "S"}) {
            const std::string key = "UTM84-" + std::to_string(zone) + hemisphere;
            CsCsprm *p = CS_csloc(key.c_str());
            ASSERT_NE(p, nullptr) << key << ": " << cstest::lastMessage();
            double xy[3] = {0, 0, 0};
            const double ll[3] = {-177.0 + 6.0 * (zone - 1), 10.0, 0.0};
            CS_ll2cs(p, xy, ll);
            CS_free(p);
            ASSERT_LE(csmap::operationCacheSize(), csmap::operationCacheLimit());
        }
    }
}

} // namespace

TEST(OperationCache, StaysBoundedAndEvictedOperationsAreMadeAgain)
{
    qvtest::TempFolder user;
    cstest::useFolders(user);
    csmap::releaseOperations();
    ASSERT_EQ(csmap::operationCacheSize(), 0u);
    ASSERT_LT(csmap::operationCacheLimit(), 120u) << "the test must overflow the cache";

    CsCsprm *grid = CS_csloc("DHDN.GK3");
    ASSERT_NE(grid, nullptr) << cstest::lastMessage();
    const double ll[3] = {9.2, 50.1, 0.0};
    double before[3] = {0, 0, 0};
    ASSERT_EQ(CS_ll2cs(grid, before, ll), 0);

    CsDatum *dhdn = CS_dtloc("DHDN");
    CsDatum *wgs = CS_dtloc("WGS84");
    ASSERT_TRUE(dhdn && wgs);
    CsDtShift *shift = CS_bwInit(dhdn, wgs);
    ASSERT_NE(shift, nullptr);
    double shiftedBefore[3];
    ASSERT_EQ(CS_bw3dFowrd(shiftedBefore, ll, shift), 0);

    fillCacheWithOtherSystems();
    EXPECT_EQ(csmap::operationCacheSize(), csmap::operationCacheLimit());

    double after[3] = {0, 0, 0};
    ASSERT_EQ(CS_ll2cs(grid, after, ll), 0) << cstest::lastMessage();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    double shiftedAfter[3];
    ASSERT_EQ(CS_bw3dFowrd(shiftedAfter, ll, shift), 0);
    EXPECT_EQ(shiftedAfter[0], shiftedBefore[0]);
    EXPECT_EQ(shiftedAfter[1], shiftedBefore[1]);
    EXPECT_EQ(shiftedAfter[2], shiftedBefore[2]);

    // A copied block keeps working once the original is gone and the
    // library has let go of every operation.
    const CsCsprm copy = *grid;
    CS_free(grid);
    CS_recvr();
    EXPECT_EQ(csmap::operationCacheSize(), 0u);
    double fromCopy[3] = {0, 0, 0};
    ASSERT_EQ(CS_ll2cs(&copy, fromCopy, ll), 0) << cstest::lastMessage();
    EXPECT_EQ(fromCopy[0], before[0]);
    EXPECT_EQ(fromCopy[1], before[1]);
    double back[3] = {0, 0, 0};
    ASSERT_EQ(CS_cs2ll(&copy, back, fromCopy), 0);
    EXPECT_NEAR(back[0], ll[0], 1e-9);
    EXPECT_NEAR(back[1], ll[1], 1e-9);

    CS_free(shift);
    CS_free(dhdn);
    CS_free(wgs);
}
