// The offset, plane and stake records written straight from the station state.
#include <gtest/gtest.h>

#include "RawTestSupport.h"
#include "support/TestSupport.h"
#include "tools/DuzStat.h"

namespace {

// Fills one station state with values for every kind of record written below. The folder is
// declared before the raw file object, so it outlives it.
class RawStationState : public ::testing::Test
{
public:
    void SetUp() override
    {
        path = dir.file("job.raw");
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        raw.SetProjectPath(dir.file("job"));
        stat.OffsetShot = Shot(90.0, 90.0, 12.5, 1.5);
        stat.OffsetHorizontalAngle = 45.5;
        stat.OffsetZenith = 88.25;
        stat.OffsetForward = 1.25;
        stat.OffsetRight = -0.5;
        stat.OffsetUp = 0.125;
        stat.planePoint1 = Pnt("A7", 0, 0, 0);
        stat.planePoint2 = Pnt("B8", 1, 1, 0);
        StakeStat& k = stat.Stake;
        // Easting comes before northing. The staked point lies 0.01 west, 0.02 north and 0.05
        // above the design, which the point stake case gets back as design minus staked: ED0.010,
        // ND-0.020, LD-0.050.
        k.DesignPnt = Pnt("D1", 5000.0, 1000.0, 100.0, "DES");
        k.StakedPnt = Pnt("S1", 4999.99, 1000.02, 100.05);
        k.ST = 12.5;
        k.OD = 2;
        k.OL = 0.0;
        k.EL = 99.5;
        k.GD = 100.0;
        k.AS = 0.5;
        k.HH = 3.0;
        k.VH = 1.5;
        k.HC = 4.0;
        k.VC = -0.5;
        k.CF = 1;
        k.DS = 2.0;
        k.OB = 2.0;
    }

    RawTestApp app;
    qvtest::TempFolder dir;
    QString path;
    CTDSRaw raw;
    DuzStat stat;
};

} // namespace

TEST_F(RawStationState, RecordsComeFromTheStationState)
{
    struct Case { const char* name; int kind; QStringList lines; };
    // Angles are held in decimal degrees and written as degrees, minutes and seconds: 45.5 becomes
    // 45.30000 and 88.25 becomes 88.15000. Both angle kinds and the distance kind first write the
    // shot itself.
    const Case cases[] = {
        {"angle offset", MK_AngleOffsetHorizontal,
         {"OF,AR90.00000,ZE90.00000,SD12.5000", "OF,OL45.30000,--Right Angle Offset"}},
        {"remote height", MK_AngleOffsetVertical,
         {"OF,AR90.00000,ZE90.00000,SD12.5000", "OF,ZE88.15000,--Vert Angle Offset"}},
        {"distance offsets", MK_DistanceOffset,
         {"OF,AR90.00000,ZE90.00000,SD12.5000", "OF,HD1.2500,--Horizontal Distance Offset",
          "OF,LR-0.5000,--Left / Right Offset", "OF,VD0.1250,--Elevation Offset"}},
        {"vertical plane", MK_VerticalPlane, {"--VS,PAA7,PBB8"}},
        {"slope stake", MK_SlopeStake,
         {"SL,ST12.500,OD2,EL99.500,GD100.000,AS0.500,HH3.000,VH1.500,HC4.000,VC-0.500,CF1,DS2.000000,OB2.000000"}},
        {"point stake", MK_PointStake,
         {"CF,EL100.0500,GD100.0000", "DE,PND1,N 1000.000,E 5000.000,EL100.000,--DES", "SD,ND-0.020,ED0.010,LD-0.050"}},
    };
    // Grows with each case, because the file is only appended to and is read back whole. A failure
    // in one case therefore also shows up in those after it.
    QStringList expected;
    for (const Case& c : cases) {
        raw.WriteOffsetRecords(stat, c.kind);
        expected << c.lines;
        EXPECT_EQ(ReadAllRecords(path), expected) << c.name;
    }
    // Writing never changes the state it reads.
    EXPECT_EQ(stat.Stake.DesignPnt.GetDesc(), "DES");
}

TEST(StationState, InitStatusClearsEverything)
{
    DuzStat s;
    s.Job.CrewMembers = "Ann";
    s.LastKind = MK_SlopeStake;
    s.curForesight = Pnt("7", 1, 2, 3);
    s.Stake.ST = 5.0;
    s.Stake.StakeForm = 8;
    // Resetting does not mean zero everywhere: the stake value goes to NOVALUE and the form to 1,
    // while the last kind does go to 0.
    s.InitStatus();
    EXPECT_EQ(s.Job, DuzJobInfo());
    EXPECT_EQ(s.LastKind, 0);
    EXPECT_EQ(s.curForesight, Pnt());
    EXPECT_EQ(s.Stake.ST, NOVALUE);
    EXPECT_EQ(s.Stake.StakeForm, 1);
}
