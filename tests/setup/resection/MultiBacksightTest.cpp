/*
 * Drives MultiBacksightSolver with made-up backsights whose corrections are known in advance and
 * checks the mean, spread, residuals and corrections that come back. The helper fill turns each Bs
 * into a point, a reading and two flags, pushed in step so that one index means the same backsight
 * in the solver's lists; a test then calls Solve and compares. Directions go through circleGap,
 * because a mean near north may land on either side of 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "setup/resection/MultiBacksightSolver.h"

namespace {

// A backsight at the given correction (azimuth minus reading) and distance:
// placed at an azimuth that varies with its index, read accordingly.
struct Bs
{
    double correction, distance;
    int use = 1;
};

void fill(MultiBacksightSolver& s, const std::vector<Bs>& list)
{
    s.Station = Pnt("STN", 500.0, 800.0, 10.0);
    int i = 0;
    for (const Bs& b : list) {
        const double az = 23.0 + 71.0 * i++;
        s.Points.push_back(Pnt("B", 500.0 + b.distance * std::sin(az * M_PI / 180.0),
                               800.0 + b.distance * std::cos(az * M_PI / 180.0), 0.0));
        // Adding 720 keeps the dividend positive, since fmod keeps its sign: azimuth 23 with
        // correction 359 gives 384, so a reading of 24.
        s.Observations.push_back(Shot(std::fmod(az - b.correction + 720.0, 360.0), 90.0, NOVALUE));
        s.UseFlags.push_back(b.use);
        // i has already been incremented above, so 1 marks the first backsight.
        s.ReferenceFlags.push_back(i == 1 ? 1 : 0);
    }
}

// Directions compared on the circle: 359.9999999 is near 0.
double circleGap(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

TEST(MultiBacksight, MeanResidualsAndSpread)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<Bs> list;
        // 1 needs at least two used backsights; a single one still yields its mean.
        int result;
        // The spread ignores the weights: residuals 7.5 and -2.5 are squared and averaged evenly.
        double mean, sd;
        // Mean minus correction, wrapped to a half turn: 20 - 210 = -190 becomes 170.
        std::vector<double> residuals;
    };
    const Case cases[] = {
        {"across north", 1, {{359, 100}, {1, 100}}, 1, 0.0, 1.0, {1, -1}},
        {"across south", 1, {{179, 100}, {181, 100}}, 1, 180.0, 1.0, {1, -1}},
        {"distance weights", 1, {{10, 100}, {20, 300}}, 1, 17.5, std::sqrt((7.5 * 7.5 + 2.5 * 2.5) / 2), {7.5, -2.5}},
        {"equal weights", 0, {{10, 100}, {20, 300}}, 1, 15.0, 5.0, {5, -5}},
        {"one used", 1, {{42.5, 80}}, 0, 42.5, 0.0, {0}},
        {"unused point", 1, {{10, 100}, {30, 100}, {210, 50, 0}}, 1, 20.0, 10.0, {10, -10, 170}},
        {"negative mean", 1, {{359.5, 100}, {359.7, 100}}, 1, 359.6, 0.1, {0.1, -0.1}},
        {"none", 1, {}, 0, 0.0, 0.0, {}},
        {"none used", 1, {{10, 100, 0}}, 0, 0.0, 0.0, {-10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiBacksightSolver s;
        fill(s, c.list);
        double mean = -1, sd = -1;
        EXPECT_EQ(s.Solve(c.mode, mean, sd), c.result);
        EXPECT_LT(circleGap(mean, c.mean), 1e-9) << mean;
        EXPECT_GE(mean, 0.0);
        EXPECT_LT(mean, 360.0);
        EXPECT_NEAR(sd, c.sd, 1e-9);
        ASSERT_EQ(s.Residuals.size(), c.residuals.size());
        ASSERT_EQ(s.Corrections.size(), c.list.size());
        for (size_t i = 0; i < c.residuals.size(); ++i) {
            EXPECT_NEAR(s.Residuals[i], c.residuals[i], 1e-9) << i;
            EXPECT_LT(circleGap(s.Corrections[i], c.list[i].correction), 1e-9) << i;
        }
    }
}

TEST(MultiBacksight, BacksightsOnTheStationGiveNoMean)
{
    MultiBacksightSolver s;
    // Zero distances make the distance weights sum to zero, which must not end in a division.
    fill(s, {{10, 0}, {20, 0}});
    double mean = -1, sd = -1;
    EXPECT_EQ(s.Solve(1, mean, sd), 0);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(sd, 0.0);
    EXPECT_TRUE(std::isfinite(s.Corrections.at(0)));
    EXPECT_TRUE(std::isfinite(s.Residuals.at(1)));
}

TEST(MultiBacksight, PlaneAzimuthRunsClockwiseFromNorth)
{
    EXPECT_DOUBLE_EQ(MultiBacksightSolver::PlaneAzimuth(0, 0, 0, 10), 0.0);
    EXPECT_NEAR(MultiBacksightSolver::PlaneAzimuth(0, 0, 10, 0), 90.0, 1e-12);
    EXPECT_NEAR(MultiBacksightSolver::PlaneAzimuth(0, 0, -10, 0), 270.0, 1e-12);
    EXPECT_NEAR(MultiBacksightSolver::PlaneAzimuth(5, 5, 5, -5), 180.0, 1e-12);
}
