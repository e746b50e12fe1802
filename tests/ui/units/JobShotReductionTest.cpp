/*
 * Checks that JobShotReduction hands on a job's scale and refraction switch unchanged and gives
 * the earth radius in the job's length unit.
 */
#include <gtest/gtest.h>

#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/JobShotReduction.h"

TEST(JobShotReduction, TakesTheJobsScaleSwitchAndRadiusInItsUnit)
{
    struct Case { const char* name; int unit; double scale; int refraction; double radius; };
    // 6370000 m in international feet (0.3048 m) and US survey feet (1200/3937 m).
    const Case cases[] = {
        {"metres", UL_Metre, 0.9996, 1, 6370000.0},
        {"international feet", UL_IntlFoot, 1.0, 0, 6370000.0 / 0.3048},
        {"US survey feet", UL_UsFoot, 1.000215, 1, 6370000.0 * 3937.0 / 1200.0},
    };
    // The two kinds of feet must not be mixed: the radius is about 20898950.13 in international
    // feet and 20898908.33 in US survey feet, 41.8 apart.
    for (const Case& c : cases) {
        CSurveyUtility u;
        u.SetUnitLen(c.unit, 0);
        u.SetScale(c.scale, 0);
        u.SetRefractionCurvature(c.refraction, 0);
        const ShotReduction r = JobShotReduction(u);
        EXPECT_EQ(r.scale, c.scale) << c.name;
        EXPECT_EQ(r.refraction, c.refraction) << c.name;
        EXPECT_NEAR(r.earthRadius, c.radius, 1e-6) << c.name;
    }
}
