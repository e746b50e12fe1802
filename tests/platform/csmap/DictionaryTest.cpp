/*
 * Looks up a coordinate system by name, checks the projection and datum resolved into its block,
 * then projects one position and frees the block.
 */
#include "CsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CsDictionary, ResolvesNamedKeys)
{
    qvtest::TempFolder user;
    cstest::useFolders(user);
    CsCsprm *prm = CS_csloc("UTM83-11");
    ASSERT_NE(prm, nullptr) << cstest::lastMessage();
    EXPECT_EQ(prm->prj_code, cs_PRJCOD_UTM);
    EXPECT_STREQ(prm->csdef.dat_knm, "NAD83");
    EXPECT_STREQ(prm->csdef.unit, "METER");
    EXPECT_DOUBLE_EQ(prm->datum.e_rad, 6378137.0);
    EXPECT_NEAR(1.0 / prm->datum.flat, 298.257222101, 1e-9);
    double ll[3] = {-117.0, 34.0, 0.0}, xy[3];
    ASSERT_EQ(CS_ll2cs(prm, xy, ll), 0);
    // The central meridian of UTM zone 11 is 117 W, so x there is the false easting alone.
    EXPECT_NEAR(xy[0], 500000.0, 1e-6);
    CS_free(prm);
}
