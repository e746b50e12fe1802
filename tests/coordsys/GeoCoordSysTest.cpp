#include "CoordSysTestSupport.h"

TEST_F(CoordSysTest, KnownAndUnknownKeys)
{
    CGeoCoordSys cs;
    cs.SetKeyName("UTM83-11");
    EXPECT_EQ(cs.Exists(), 1);
    EXPECT_EQ(cs.GetProjectionCode(), 44);
    EXPECT_EQ(cs.IsUserDefined(), 0);
    EXPECT_EQ(cs.GetDescriptionText(), "NAD83 / UTM zone 11N\r\nNorth American Datum of 1983\r\nGeodetic Reference System of 1980");
    EXPECT_EQ(CGeoCoordSys::Exists("UTM84-32N"), 1);

    CGeoCoordSys unknown;
    unknown.SetKeyName("NOSUCH-1");
    EXPECT_EQ(unknown.Exists(), 0);
    EXPECT_EQ(unknown.GetProjectionCode(), -1);
    EXPECT_EQ(unknown.GetDatumTechnique(), -1);
    EXPECT_TRUE(unknown.GetDescriptionText().isEmpty());
    EXPECT_EQ(unknown.IsUserDefined(), 1);
}
