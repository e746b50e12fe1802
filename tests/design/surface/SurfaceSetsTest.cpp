/*
 * Checks volume results, refusals, report text, display flags and layer paths against values that
 * can be worked out by hand. The volume fixture builds three surfaces in the engine before each of
 * its tests, and the requests reach them by name, so the names in SetUp and in the requests must
 * agree. The display and path tests run without that fixture and work on flags and strings alone.
 */
#include "design/surface/SurfaceSets.h"

#include "design/surface/SurfaceQV.h"
#include "platform/surface/SurfaceTestUtil.h"

#include <gtest/gtest.h>

using namespace surfacesets;

namespace {

// A level 10 by 10 square, so its area is 100 and a height difference of 2 between two of them
// gives 200.
std::vector<TwPoint> plane(double z)
{
    return {{0, 0, z}, {10, 0, z}, {10, 10, z}, {0, 10, z}};
}

// Four corners at 0 and the apex (5, 5) at 6: four faces, exactly a pyramid
// of volume 100 * 6 / 3 = 200.
std::vector<TwPoint> pyramid()
{
    return {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 6}};
}

QList<TwPoint> square(double lo, double hi)
{
    return {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
}

class SurfaceVolumes : public surftest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(surftest::build("Top", plane(5)));
        ASSERT_TRUE(surftest::build("Base", plane(3)));
        ASSERT_TRUE(surftest::build("Pyramid", pyramid()));
    }
};

} // namespace

TEST_F(SurfaceVolumes, ClosedFormVolumesWithAndWithoutArea)
{
    struct Case
    {
        const char* what;
        VolumeRequest request;
        double cut, fill, area;
    };
    // Expected figures come from geometry: two planes give (5 - 3) * 100 = 200. Against its apex,
    // the pyramid leaves 600 - 200 = 400 of the enclosing box as fill. The three-vertex area is
    // half the square, 50, under a height of 5 - 4 = 1.
    const Case cases[] = {
        {"plane 5 over plane 3", {"Top", "Base", 0.0, false, {}}, 200.0, 0.0, 100.0},
        {"plane 3 under plane 5", {"Base", "Top", 0.0, false, {}}, 0.0, 200.0, 100.0},
        {"pyramid against 0", {"Pyramid", "", 0.0, false, {}}, 200.0, 0.0, 100.0},
        {"pyramid against its apex", {"Pyramid", "", 6.0, false, {}}, 0.0, 400.0, 100.0},
        {"planes inside the middle square", {"Top", "Base", 0.0, true, square(2.5, 7.5)}, 50.0, 0.0, 25.0},
        // Height 6 (1 - r / 5) over the square of Chebyshev radius 2.5.
        {"pyramid inside the middle square", {"Pyramid", "", 0.0, true, square(2.5, 7.5)}, 100.0, 0.0, 25.0},
        {"a three-vertex area", {"Top", "", 4.0, true, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}, 50.0, 0.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double r[5];
        ASSERT_EQ(ComputeVolume(c.request, r), VolumeOutcome::Done);
        EXPECT_NEAR(r[0], c.cut, 1e-6);
        EXPECT_NEAR(r[1], c.fill, 1e-6);
        // The net volume is signed, cut minus fill, and the mean depth in r[3] follows it: plane 3
        // against plane 5 gives -200 and -2.
        EXPECT_NEAR(r[2], c.cut - c.fill, 1e-6);
        EXPECT_NEAR(r[4], c.area, 1e-6);
        EXPECT_NEAR(r[3], (c.cut - c.fill) / c.area, 1e-9);
    }
}

TEST_F(SurfaceVolumes, RefusedInputsAreToldApart)
{
    double r[5];
    // Both surfaces exist here, so the vertex count alone can cause the refusal; two vertices
    // enclose no area.
    VolumeRequest twoVertices{"Top", "Base", 0.0, true, {{0, 0, 0}, {10, 10, 0}}};
    EXPECT_EQ(ComputeVolume(twoVertices, r), VolumeOutcome::TooFewVertices);
    VolumeRequest unknown{"Missing", "", 0.0, false, {}};
    EXPECT_EQ(ComputeVolume(unknown, r), VolumeOutcome::Rejected);
    // An area the surface does not reach: the engine refuses it, which must
    // come back as a refusal and not as a report of zeros.
    VolumeRequest outside{"Top", "", 0.0, true, square(100, 110)};
    EXPECT_EQ(ComputeVolume(outside, r), VolumeOutcome::Rejected);
}

TEST_F(SurfaceVolumes, ReportNamesTheSecondSurfaceOrTheElevation)
{
    // Same order as ComputeVolume fills: cut, fill, net, mean depth, area.
    const double r[5] = {200, 0, 200, 2, 100};
    const QString bySurface = VolumeReport("Top", "Base", 7.0, r);
    EXPECT_TRUE(bySurface.contains("Base"));
    // The elevation is passed even with a second surface named, to prove that the name takes
    // precedence and 7.0 stays out of the report.
    EXPECT_FALSE(bySurface.contains("7.000"));
    const QString byElevation = VolumeReport("Top", QString(), 7.0, r);
    EXPECT_TRUE(byElevation.contains("7.000"));
    EXPECT_TRUE(byElevation.contains("200.000"));
    EXPECT_TRUE(byElevation.contains("100.000"));
    EXPECT_EQ(byElevation.count("\r\n"), 7);
}

TEST(SurfaceDisplayOptions, ImagesAndTapsFollowTheThreeBits)
{
    struct Case
    {
        int flags;
        int image;
    };
    // DisplayReserved does not count towards the image: alone it still reads as off, while one or
    // two of the three option bits read as partly on.
    const Case cases[] = {
        {0, ImageOff},
        {SurfaceQV::ShowContours, ImagePartly},
        {SurfaceQV::ShowContours | SurfaceQV::ShowFaces, ImagePartly},
        {SurfaceQV::DisplayBits, ImageOn},
        {SurfaceQV::DisplayReserved, ImageOff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceImage(c.flags), c.image) << c.flags;
    EXPECT_EQ(OptionBit(0), SurfaceQV::ShowContours);
    EXPECT_EQ(OptionBit(1), SurfaceQV::ShowTriangles);
    EXPECT_EQ(OptionBit(2), SurfaceQV::ShowFaces);
    EXPECT_EQ(OptionBit(3), 0);

    // One option on: a tap switches all three off; the next switches all on,
    // leaving other flags alone.
    SurfaceQV s;
    s.setFlags(SurfaceQV::ShowTriangles | SurfaceQV::DisplayReserved);
    EXPECT_FALSE(ToggleSurface(&s));
    EXPECT_EQ(s.getFlags(), int(SurfaceQV::DisplayReserved));
    EXPECT_TRUE(ToggleSurface(&s));
    EXPECT_EQ(s.getFlags(), int(SurfaceQV::DisplayBits | SurfaceQV::DisplayReserved));
    EXPECT_FALSE(ToggleSurface(nullptr));
}

TEST(SurfaceLayerPaths, RelativeOnlyWithoutSlashAndCutOnlyAtTheFront)
{
    struct Case
    {
        const char* path;
        const char* resolved;
        const char* listed;
    };
    // The project folder is matched without regard to case and must end at a slash, so /JOBS/a is
    // cut but /jobs/AB is kept whole. A name with a slash inside, such as sub/ground.twb, is left
    // as it stands by both functions.
    const Case cases[] = {
        {"ground.twb", "/jobs/A/ground.twb", "ground.twb"},
        {"no extension", "/jobs/A/no extension", "no extension"},
        {"/data/ground.twb", "/data/ground.twb", "/data/ground.twb"},
        {"/JOBS/a/ground.twb", "/JOBS/a/ground.twb", "ground.twb"},
        {"/jobs/AB/ground.twb", "/jobs/AB/ground.twb", "/jobs/AB/ground.twb"},
        {"sub/ground.twb", "sub/ground.twb", "sub/ground.twb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveLayerPath(c.path, "/jobs/A"), c.resolved) << c.path;
        EXPECT_EQ(LayerPathForProject(c.path, "/jobs/A/"), c.listed) << c.path;
    }
    // A blank directly before the hyphen counts; a blank after it does not.
    EXPECT_TRUE(HasBlankHyphen("a -b"));
    EXPECT_FALSE(HasBlankHyphen("a-b"));
    EXPECT_FALSE(HasBlankHyphen("a- b"));
}
