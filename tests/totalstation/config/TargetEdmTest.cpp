#include <gtest/gtest.h>

#include "TargetTestSupport.h"
#include "totalstation/config/Target.h"

// EDM-mode choice against rows of the driver's model table:
//   0x10000001  0 IR-Default, 1 IR-Quick, 2 Foil, 3 RL-Default (R), 4 RL-Long Range (R)
//   0x10000004  0 IR Default, 1 IR Quick, 2 RL Default (R), 3 Foil
//   0x10001     0-2 IR, 3 IR Tape, 4 IR Tracking, 5 RL Standard (R), 6 RL Tracking (R)
//   0x10002     0 IR Standard, 1 IR Fast, 2 RL Long (R), 3 RL Standard (R), 4 Manual Setting: no tape
//   0x20002     0 IR Fine, 1 IR Coarse; the reflectorless entries are not offered
//   0x40004     no EDM modes at all
namespace {

using targettest::TargetApp;

TEST(TargetEdm, DefaultModeIsTheFirstSuitableEntryAndNeverPastTheList)
{
    struct Case
    {
        std::uint32_t model;
        int prism, reflectorless, tape;
    };
    const Case cases[] = {
        {0x10000001, 0, 3, 2},
        {0x10000004, 0, 2, 3},
        {0x10001, 0, 5, 3},
        {0x10002, 0, 2, -1},
        {0x20002, 0, -1, -1},
        {0x40004, -1, -1, -1},
    };
    TargetApp app;
    for (const Case& c : cases) {
        app.useModel(c.model);
        for (const auto& [type, expected] :
             {std::pair{CTarget::Prism, c.prism}, {CTarget::Reflectorless, c.reflectorless}, {CTarget::Tape, c.tape}}) {
            CTarget t;
            t.SetType(type);
            EXPECT_EQ(t.FindDefaultEdmMode(), expected) << std::hex << c.model << " type " << type;
        }
    }
    app.withDriver = false;
    EXPECT_EQ(CTarget().FindDefaultEdmMode(), -1);
}

TEST(TargetEdm, CheckKeepsAgreeingModesAndReplacesTheRest)
{
    struct Case
    {
        std::uint32_t model;
        int type, before, after;
        bool driverTold;
    };
    const Case cases[] = {
        {0x10000001, CTarget::Prism, -1, 0, true},
        {0x10000001, CTarget::Prism, 1, 1, false},
        {0x10000001, CTarget::Prism, 3, 0, true},  // reflectorless mode on a prism
        {0x10000001, CTarget::Prism, 15, 0, true}, // no valid index
        {0x10000001, CTarget::Reflectorless, 0, 3, true},
        {0x10000001, CTarget::Reflectorless, 4, 4, false},
        {0x10000001, CTarget::Tape, 3, 3, false},  // a reflectorless mode agrees with tape
        {0x10000001, CTarget::Tape, 2, 2, true},   // found again: the foil entry
        {0x10000004, CTarget::Tape, -1, 3, true},
        {0x10002, CTarget::Tape, -1, -1, false},   // nothing suits: none chosen
        {0x40004, CTarget::Prism, -1, -1, false},
        {0x40004, CTarget::Prism, 2, 2, false},    // kept while no model says otherwise
    };
    TargetApp app;
    for (const Case& c : cases) {
        app.useModel(c.model);
        app.driver.edmSets.clear();
        CTarget t;
        t.SetType(c.type);
        t.SetEdmMode(c.before);
        app.driver.edmSets.clear();
        EXPECT_EQ(t.CheckEdmMode(), 1);
        EXPECT_EQ(t.GetEdmMode(), c.after) << std::hex << c.model << std::dec << " type " << c.type << " from "
                                           << c.before;
        if (c.driverTold)
            EXPECT_EQ(app.driver.edmSets, (std::vector<std::pair<int, int>>{{c.after, 0}}));
        else
            EXPECT_TRUE(app.driver.edmSets.empty());
    }
}

TEST(TargetEdm, SettingAModePassesItToTheDriverUnlessItIsNone)
{
    TargetApp app;
    app.useModel(0x10001);
    CTarget t;
    t.SetEdmMode(4, 1);
    t.SetEdmMode(-1);
    t.SetEdmMode(2);
    EXPECT_EQ(t.GetEdmMode(), 2);
    EXPECT_EQ(app.driver.edmSets, (std::vector<std::pair<int, int>>{{4, 1}, {2, 0}}));

    app.withDriver = false;
    t.SetEdmMode(5);
    EXPECT_EQ(t.GetEdmMode(), 5);
}

} // namespace
