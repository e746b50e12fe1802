// The profile list, the selection of each mode and the working profile.
#include <gtest/gtest.h>
#include <vector>

#include "GnssConfigTestSupport.h"
#include "gnss/config/CGPSConfig.h"

using namespace gnsscfg;

namespace {

struct Op
{
    enum Kind { Add, Load, Delete, Rename, Store, Edit } kind;
    QString name;
    int arg = 0; // mode for Add, index for Load and Delete
};

struct SequenceCase
{
    const char* what;
    std::vector<Op> ops;
    QStringList list;
    int rover, reference, demo;
    QString working;
    int lastStore; // result of the last Store; -9 when none ran
};

Op add(const char* name, int mode) { return {Op::Add, QString::fromUtf8(name), mode}; }
Op load(int index) { return {Op::Load, {}, index}; }
Op del(int index) { return {Op::Delete, {}, index}; }
Op rename(const char* name) { return {Op::Rename, QString::fromUtf8(name), 0}; }
Op store() { return {Op::Store, {}, 0}; }
Op edit() { return {Op::Edit, {}, 0}; }

TEST(ProfileStore, OperationSequences)
{
    const SequenceCase cases[] = {
        {"adding selects the new profile for its mode only",
         {add("R1", 4), add("B1", 16), add("R2", 4)}, {"R1", "B1", "R2"}, 2, 1, 0, "R2", -9},
        {"load selects for the loaded profile's mode",
         {add("R1", 4), add("B1", 16), add("R2", 4), load(0)}, {"R1", "B1", "R2"}, 0, 1, 0, "R1", -9},
        {"load past the end changes nothing",
         {add("R1", 4), add("R2", 4), load(5), load(-1)}, {"R1", "R2"}, 1, 0, 0, "R2", -9},
        {"delete before the selections moves them down",
         {add("R1", 4), add("R2", 4), add("B1", 16), del(0)}, {"R2", "B1"}, 0, 1, -1, "B1", -9},
        {"delete at the selection takes the mode's first remaining profile",
         {add("R1", 4), add("B1", 16), add("R2", 4), del(2)}, {"R1", "B1"}, 0, 1, 0, "R2", -9},
        {"delete at the selection skips other modes",
         {add("B1", 16), add("R1", 4), add("R2", 4), load(2), del(2)}, {"B1", "R1"}, 1, 0, 0, "R2", -9},
        {"deleting a mode's last profile leaves no selection",
         {add("R1", 4), add("B1", 16), del(1)}, {"R1"}, 0, -1, 0, "B1", -9},
        {"delete after the selections leaves them",
         {add("R1", 4), add("B1", 16), add("R2", 4), load(0), load(1), del(2)}, {"R1", "B1"}, 0, 1, 0, "B1", -9},
        {"delete out of range does nothing",
         {add("R1", 4), del(1), del(-1)}, {"R1"}, 0, 0, 0, "R1", -9},
        {"store after an edit writes the entry",
         {add("R1", 4), edit(), store()}, {"R1"}, 0, 0, 0, "R1", 1},
        {"store after a rename stores nothing",
         {add("R1", 4), rename("Other"), store()}, {"R1"}, 0, 0, 0, "Other", 0},
        {"store with an empty list stores nothing",
         {store()}, {}, 0, 0, 0, "", 0},
        {"store on a deleted mode's selection stores nothing",
         {add("R1", 4), add("B1", 16), del(1), store()}, {"R1"}, 0, -1, 0, "B1", 0},
        {"demo profiles have their own selection",
         {add("R1", 4), add("D1", 32)}, {"R1", "D1"}, 0, 0, 1, "D1", -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGPSConfig config;
        int lastStore = -9;
        for (const Op& op : c.ops) {
            switch (op.kind) {
            case Op::Add: config.AddProfile(op.name, op.arg); break;
            case Op::Load: config.LoadProfile(op.arg); break;
            case Op::Delete: config.DeleteProfile(op.arg); break;
            case Op::Rename: config.WorkingProfile.Description = op.name; break;
            case Op::Store: lastStore = config.StoreWorkingProfile(); break;
            case Op::Edit: config.WorkingProfile.Antenna.Height = 2.25; break;
            }
        }
        EXPECT_EQ(ProfileNames(config), c.list);
        EXPECT_EQ(config.GetSelectedProfile(4), c.rover);
        EXPECT_EQ(config.GetSelectedProfile(16), c.reference);
        EXPECT_EQ(config.GetSelectedProfile(32), c.demo);
        EXPECT_EQ(config.WorkingProfile.Description, c.working);
        EXPECT_EQ(lastStore, c.lastStore);
        if (c.lastStore == 1) {
            EXPECT_EQ(config.GetProfile(config.GetSelectedProfile(4))->Antenna.Height, 2.25);
        }
    }
}

// A selection left on another mode's profile of the same name is not the
// entry the working profile came from; storing would change that profile's mode.
TEST(ProfileStore, StoreNeverOverwritesAnotherModesProfile)
{
    CGPSConfig config;
    config.AddProfile(QStringLiteral("Same"), 16);
    config.AddProfile(QStringLiteral("Same"), 4);
    config.SetSelectedProfile(4, 0);
    config.WorkingProfile.Antenna.Height = 3.0;
    EXPECT_EQ(config.StoreWorkingProfile(), 0);
    EXPECT_EQ(config.GetProfile(0)->Mode, 16);
    EXPECT_EQ(config.GetProfile(0)->Antenna.Height, 0.0);
    config.SetSelectedProfile(4, 1);
    EXPECT_EQ(config.StoreWorkingProfile(), 1);
    EXPECT_EQ(config.GetProfile(1)->Antenna.Height, 3.0);
}

TEST(ProfileStore, TheGenericDemoNameBecomesTheDemoProfilesName)
{
    CGPSConfig config;
    config.AddProfile(QStringLiteral("Demo"), 32);
    config.WorkingProfile.Model = 0x80080001;
    config.AddProfile(QStringLiteral("Demo"), 32);
    config.WorkingProfile.Model = 0x400001;
    config.AddProfile(QStringLiteral("demo"), 32);
    EXPECT_EQ(ProfileNames(config), (QStringList{"GNSS Demo", "Demo", "demo"}));
    EXPECT_EQ(config.GetProfile(0)->Mode, 32);
}

TEST(ProfileStore, StoredProfilesAreCopiesOfTheWorkingProfile)
{
    CGPSConfig config;
    config.AddProfile(QStringLiteral("R1"), 4);
    config.WorkingProfile.Reference.Description = QStringLiteral("edited, not stored");
    EXPECT_TRUE(config.GetProfile(0)->Reference.Description.isEmpty());
    config.LoadProfile(0);
    EXPECT_TRUE(config.WorkingProfile.Reference.Description.isEmpty());
}

TEST(ProfileStore, LoadSelectedProfileByMode)
{
    CGPSConfig config;
    config.AddProfile(QStringLiteral("R1"), 4);
    config.AddProfile(QStringLiteral("B1"), 16);
    config.LoadSelectedProfile(4);
    EXPECT_EQ(config.WorkingProfile.Description, QStringLiteral("R1"));
    config.LoadSelectedProfile(8); // not a profile mode
    EXPECT_EQ(config.WorkingProfile.Description, QStringLiteral("R1"));
    config.SetSelectedProfile(16, -1);
    config.LoadSelectedProfile(16);
    EXPECT_EQ(config.WorkingProfile.Description, QStringLiteral("R1"));
}

TEST(ProfileStore, ResetProfilesEmptiesTheListAndResetsTheWorkingProfile)
{
    CGPSConfig config;
    config.AddProfile(QStringLiteral("R1"), 4);
    config.AddProfile(QStringLiteral("B1"), 16);
    config.WorkingProfile.Model = 0x80080001;
    config.ResetProfiles();
    EXPECT_EQ(config.GetProfileCount(), 0);
    EXPECT_EQ(config.GetSelectedProfile(4), 0);
    EXPECT_EQ(config.GetSelectedProfile(16), 0);
    EXPECT_EQ(config.WorkingProfile.Model, 0x400001u);
    EXPECT_TRUE(config.WorkingProfile.Description.isEmpty());
}

struct NameCase
{
    int instrumentType;
    QString name;
};

TEST(ProfileStore, CurrentProfileNameFollowsTheInstrumentType)
{
    const NameCase cases[] = {
        {4, "R1"},
        {16, "B1"},
        {32, "GNSS Demo"}, // the demo always shows under its own name
        {64, "B1"},        // no GNSS type: the working profile as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instrumentType);
        TestApp app;
        app.instrumentType = c.instrumentType;
        CGPSConfig config;
        config.AddProfile(QStringLiteral("D1"), 32);
        config.AddProfile(QStringLiteral("R1"), 4);
        config.AddProfile(QStringLiteral("B1"), 16);
        QString out;
        EXPECT_EQ(config.GetCurrentProfileName(out), c.name);
        EXPECT_EQ(out, c.name);
        EXPECT_EQ(config.WorkingProfile.Description, c.name);
    }
}

TEST(ProfileStore, ProfileComboListsOneModeAndLoadsItsSelection)
{
    CGPSConfig config;
    config.AddProfile(QStringLiteral("R1"), 4);
    config.AddProfile(QStringLiteral("B1"), 16);
    config.AddProfile(QStringLiteral("R2"), 4);
    config.LoadProfile(0);
    config.LoadProfile(1); // working: B1

    Combo c;
    config.FillProfileCombo(&c.combo, 4);
    EXPECT_EQ(c.Texts(), (QStringList{"R1", "R2"}));
    EXPECT_EQ(c.Data(), (QList<int>{0, 2}));
    EXPECT_EQ(c.combo.GetSelData(), 0);
    EXPECT_EQ(config.WorkingProfile.Description, QStringLiteral("R1"));

    // A selection left between entries takes the nearest one.
    config.SetSelectedProfile(4, 1);
    config.FillProfileCombo(&c.combo, 4);
    EXPECT_EQ(config.GetSelectedProfile(4), 0);

    // No profile of the mode: no selection, the working profile stays.
    config.FillProfileCombo(&c.combo, 32);
    EXPECT_EQ(c.combo.GetCount(), 0);
    EXPECT_EQ(config.GetSelectedProfile(32), -1);
    EXPECT_EQ(config.WorkingProfile.Description, QStringLiteral("R1"));

    config.FillProfileCombo(nullptr, 4); // nothing to fill
    EXPECT_EQ(config.GetSelectedProfile(4), 0);
}

} // namespace
