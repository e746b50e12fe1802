// The built-in profiles on each controller model, and the GNSS manager's
// store.
#include <gtest/gtest.h>
#include <vector>

#include "GnssConfigTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"

using namespace gnsscfg;

namespace {

struct Sample
{
    QString name;
    int mode;
    std::uint32_t model;
    int port, baud;
};

struct ControllerCase
{
    int controller;
    std::vector<Sample> profiles;
};

const Sample kDemo = {"GNSS Demo", 32, 0x400001, 1, 38400};
const Sample kRover = {"Rover Sample", 4, 0x400001, 1, 38400};
const Sample kReference = {"Reference Sample", 16, 0x400001, 1, 38400};

TEST(SampleProfiles, ByControllerModel)
{
    const ControllerCase cases[] = {
        {0, {kDemo, kRover, kReference}},
        {1, {kDemo, {"Internal GNSS", 4, 0x400001, 4, 0}, kRover, kReference}},
        {2, {kDemo, {"Internal GNSS", 4, 0x400001, 8, 0}, kRover, kReference}},
        {11, {kDemo, {"Internal GNSS", 4, 0x200002, 2, 115200}, kRover, kReference}},
        {16, {kDemo, {"Internal GNSS", 4, 0x400001, 3, 9600}, kRover, kReference}},
        {18, {kDemo, {"Internal GNSS", 4, 0x400001, 3, 9600}, kRover, kReference}},
        {30, {kDemo, {"Internal GNSS", 4, 0x400001, 3, 9600}, kRover, kReference}},
        {17, {kDemo, {"Nethra Internal GNSS", 4, 0x30020, 5, 57600}, kRover, kReference}},
        {20, {kDemo, {"Zorvent Internal GNSS B", 4, 0x80000004, 3, 38400}}},
        {21, {kDemo, {"Zorvent Internal GNSS A", 4, 0x80000002, 3, 38400}}},
        {26, {kDemo, {"Internal GNSS", 4, 0x400001, 2, 9600}, kRover, kReference}},
        {99, {kDemo, kRover, kReference}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controller);
        TestApp app;
        app.Utility().ControllerModel = c.controller;
        CGPSConfig config;
        config.CreateSampleProfiles();
        ASSERT_EQ(config.GetProfileCount(), int(c.profiles.size()));
        for (int i = 0; i < config.GetProfileCount(); ++i) {
            const structProfileG2& p = *config.GetProfile(i);
            const Sample& s = c.profiles[size_t(i)];
            EXPECT_EQ(p.Description, s.name);
            EXPECT_EQ(p.Mode, s.mode);
            EXPECT_EQ(p.Model, s.model);
            EXPECT_EQ(p.Port.Port, s.port);
            EXPECT_EQ(p.Port.Baud, s.baud);
        }
        // The last profile added of each mode is its selection.
        for (int mode : {4, 16, 32}) {
            int last = -1;
            for (int i = 0; i < config.GetProfileCount(); ++i)
                if (config.GetProfile(i)->Mode == mode)
                    last = i;
            if (last >= 0) {
                EXPECT_EQ(config.GetSelectedProfile(mode), last) << mode;
            }
        }
    }
}

TEST(SampleProfiles, TheFirstControllersInternalReceiverIsDifferential)
{
    TestApp app;
    app.Utility().ControllerModel = 1;
    CGPSConfig config;
    config.CreateSampleProfiles();
    const structProfileG2& internal = *config.GetProfile(1);
    EXPECT_EQ(internal.Tolerance[0].Solution, 8);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(internal.Tolerance[i].Description, QStringLiteral("Differential"));
        EXPECT_EQ(internal.Tolerance[i].Solution, 32);
        EXPECT_EQ(internal.Tolerance[i].StdDevHorz, 2.0);
        EXPECT_EQ(internal.Tolerance[i].StdDevVert, 2.0);
        EXPECT_EQ(internal.Tolerance[i].PDOP, 4.0);
    }
    // The next sample starts from the reset again.
    EXPECT_EQ(config.GetProfile(2)->Tolerance[2].Solution, 0x8000);
}

TEST(SampleProfiles, WithoutAnApplicationTheControllerIsUnknown)
{
    ASSERT_EQ(QVGetBaseApp(), nullptr);
    EXPECT_EQ(GnssControllerModel(), 0);
    CSurveyUtility utility;
    EXPECT_EQ(utility.ControllerModel, 0);
}

TEST(SampleProfiles, TheGnssManagerOwnsAStoreWithTheBuiltInProfiles)
{
    G2 manager;
    CGPSConfig& config = manager.GetConfig();
    EXPECT_EQ(ProfileNames(config), (QStringList{"GNSS Demo", "Rover Sample", "Reference Sample"}));
    EXPECT_EQ(config.WorkingProfile.Description, QStringLiteral("Reference Sample"));

    config.DeleteProfile(0);
    config.AddProfile(QStringLiteral("Mine"), 4);
    manager.ResetState();
    EXPECT_EQ(ProfileNames(config), (QStringList{"GNSS Demo", "Rover Sample", "Reference Sample"}));
    EXPECT_EQ(config.GetSelectedProfile(4), 1);
    EXPECT_EQ(config.GetSelectedProfile(32), 0);
}

} // namespace
