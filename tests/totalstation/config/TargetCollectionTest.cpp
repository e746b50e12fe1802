#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "TargetTestSupport.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetSendHost.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/settings/Profiles.h"

namespace {

using targettest::indexOf;
using targettest::TargetApp;

CTargetCollection builtIns()
{
    CTargetCollection list;
    list.AddBuiltInTargets();
    return list;
}

CTarget userTarget(const char* name, int family = 0, int kind = CTarget::UserDefinedKind)
{
    return CTarget(QString::fromUtf8(name), CTarget::Prism, kind, 9, 0.0, family);
}

TEST(TargetBuiltIns, FortySixTargetsInTableOrderWithFamilyBoundaries)
{
    const CTargetCollection list = builtIns();
    ASSERT_EQ(list.GetCount(), CTargetCollection::BuiltInCount);
    ASSERT_EQ(list.GetCount(), 46);
    // First index of each family 0..6, and the end.
    const int starts[] = {0, 2, 11, 18, 24, 31, 40, 46};
    for (int family = 0; family <= 6; ++family)
        for (int i = starts[family]; i < starts[family + 1]; ++i) {
            const CTarget* t = list.GetAt(i);
            EXPECT_EQ(t->GetManufacturer(), family) << i;
            EXPECT_EQ(t->GetHeight(), 0.0) << i;
            EXPECT_EQ(t->GetEdmMode(), -1) << i;
            // The family 5 user slots are the only rows the user may edit.
            EXPECT_EQ(t->IsBuiltIn(), i >= 35 && i <= 37 ? 0 : 1) << i << ' ' << t->GetName().toStdString();
        }

    struct Row
    {
        int index;
        const char* name;
        int type, kind, define;
        double constant;
    };
    const Row rows[] = {
        {0, "Default Prism", 0, 1, 9, 0.0},
        {1, "Default Reflectorless", 1, 2, 9, 0.0},
        {2, "Tolvane Round Prism", 0, 1, 0, 0.0},
        {7, "VRK604", 0, 8, 12, 28.1},
        {8, "Tolvane RVX Target", 2, 7, 10, 34.4},
        {10, "Reflectorless", 1, 2, 13, 34.4},
        {11, "Circular Prism", 0, 1, 0, 0.0},
        {17, "Reflectorless", 1, 2, 13, 34.4},
        {18, "Circular", 0, 1, 0, 0.0},
        {22, "Foil", 2, 6, 2, 34.4},
        {23, "Reflectorless", 1, 2, 13, 34.4},
        {24, "Circular Prism", 0, 1, 1, 0.0},
        {26, "Mini(JP)", 0, 3, 6, 34.4},
        {29, "Foil", 2, 6, 0, 34.4},
        {30, "Reflectorless", 1, 2, 13, 34.4},
        {31, "Tolvane Round Prism", 0, 1, 0, 0.0},
        {33, "Reflective Tape", 2, 6, 2, 34.4},
        {36, "Tolvane User2", 0, 4, 5, 0.0},
        {39, "Reflectorless", 1, 2, 13, 34.4},
        {40, "Tolvane Round Prism", 0, 1, 0, 0.0},
        {44, "Tolvane 360 Mini Prism", 0, 5, 7, 30.0},
        {45, "Reflectorless", 1, 2, 13, 34.4},
    };
    for (const Row& r : rows) {
        const CTarget* t = list.GetAt(r.index);
        EXPECT_EQ(t->GetName(), QLatin1String(r.name)) << r.index;
        EXPECT_EQ(t->GetType(), r.type) << r.index;
        EXPECT_EQ(t->GetKind(), r.kind) << r.index;
        EXPECT_EQ(t->GetDefine(), r.define) << r.index;
        EXPECT_DOUBLE_EQ(t->GetPrismConstant(), r.constant) << r.index;
    }
}

TEST(TargetBuiltIns, AddingThemAgainAddsNothingAndResetsOnlyHeightAndEdm)
{
    CTargetCollection list = builtIns();
    list.GetAt(3)->SetHeight(1.8);      // family 1 "Tolvane 360 Prism"
    list.GetAt(3)->SetPrismConstant(5.0);
    list.GetAt(3)->SetEdmMode(2);
    list.GetAt(0)->SetPrismConstant(7.0); // family 0: everything comes back
    list.AddBuiltInTargets();
    EXPECT_EQ(list.GetCount(), 46);
    EXPECT_EQ(list.GetAt(3)->GetHeight(), 0.0);
    EXPECT_EQ(list.GetAt(3)->GetEdmMode(), -1);
    EXPECT_EQ(list.GetAt(3)->GetPrismConstant(), 5.0);
    EXPECT_EQ(list.GetAt(0)->GetPrismConstant(), 0.0);
}

TEST(TargetCollection, AddingMergesByFamilyAndExactName)
{
    struct Case
    {
        const char* name;
        int family;
        int define;
        int appended;      // AddTarget's result
        bool takesAll;     // constant and code taken over too
    };
    const Case cases[] = {
        {"Default Prism", 0, 9, 0, true},
        {"Tolvane 360 Prism", 1, 3, 0, false},
        {"Tolvane User2", 5, 5, 0, true},        // a user slot
        {"Tolvane Round Prism", 5, 0, 0, false}, // not a slot
        {"Tolvane Round Prism", 6, 0, 0, false}, // family 1 has the name
        {"Reflectorless", 6, 13, 0, false},       // so has this
        {"Reflective Tape", 6, 2, 0, true},       // family 1 lacks it
        {"default prism", 0, 9, 1, false},        // other letter case: a new target
        {"Default Prism", 3, 9, 1, false},        // no family 3 target of that name
        {"Stake Prism", 0, 9, 1, false},
    };
    for (const Case& c : cases) {
        CTargetCollection list = builtIns();
        CTarget t(QString::fromUtf8(c.name), CTarget::Prism, 3, c.define, 99.0, c.family);
        t.SetHeight(1.5);
        t.SetEdmMode(2);
        EXPECT_EQ(list.AddTarget(&t), c.appended) << c.name << ' ' << c.family;
        EXPECT_EQ(list.GetCount(), 46 + c.appended) << c.name;
        const CTarget* got = c.appended ? list.GetAt(46) : list.FindByName(QString::fromUtf8(c.name), c.family);
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_EQ(got->GetName(), QString::fromUtf8(c.name));
        EXPECT_EQ(got->GetHeight(), 1.5) << c.name;
        EXPECT_EQ(got->GetEdmMode(), 2) << c.name;
        if (!c.appended) {
            EXPECT_EQ(got->GetPrismConstant() == 99.0, c.takesAll) << c.name << ' ' << c.family;
            EXPECT_EQ(got->GetKind() == 3, c.takesAll) << c.name << ' ' << c.family;
        }
    }
    CTargetCollection list;
    EXPECT_EQ(list.AddTarget(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(TargetCollection, OfferingRule)
{
    CTargetCollection list;
    const CTarget targets[] = {
        userTarget("A", 1, 1),     // 0 family 1
        userTarget("U0", 0),       // 1 user-defined, family 0
        userTarget("B", 5, 1),     // 2 family 5
        userTarget("Slot", 5),     // 3 a family 5 user slot
        userTarget("C", 6, 1),     // 4 family 6
        userTarget("D", 1, 1),     // 5 family 1
    };
    for (const CTarget& t : targets)
        list.AddTarget(&t);

    struct Case
    {
        int family;
        std::vector<int> offered;
        int first;
    };
    const Case cases[] = {
        {0, {1}, 1},
        {1, {0, 1, 5}, 0},
        {5, {1, 2, 3}, 1},
        {6, {1, 4}, 4}, // the first of family 6 is its own, not a user target
        {3, {1}, 1},
    };
    for (const Case& c : cases) {
        std::vector<int> offered;
        for (int n = 0;; ++n) {
            const int i = list.FindNthTargetOfType(n, c.family);
            if (i < 0)
                break;
            offered.push_back(i);
        }
        EXPECT_EQ(offered, c.offered) << c.family;
        EXPECT_EQ(list.FindFirstOfFamily(c.family), c.first) << c.family;
    }
    // Nothing suitable: 0.
    const CTargetCollection plain = builtIns();
    CTargetCollection noUsers;
    const CTarget f1 = userTarget("A", 1, 1);
    noUsers.AddTarget(&f1);
    EXPECT_EQ(noUsers.FindFirstOfFamily(3), 0);
    EXPECT_EQ(noUsers.FindNthTargetOfType(0, 3), -1);
    EXPECT_EQ(plain.FindFirstOfFamily(4), 24);
}

TEST(TargetCollection, AccessAtTheEdges)
{
    CTargetCollection empty;
    EXPECT_EQ(empty.GetAt(0), nullptr);
    EXPECT_EQ(empty.GetCurrentTarget(CTargetCollection::Foresight), nullptr);
    EXPECT_EQ(empty.GetCurrentTargetKind(CTargetCollection::Foresight), 1);
    EXPECT_EQ(empty.RemoveAt(0), 0);
    EXPECT_EQ(empty.CheckCurrentTargets(1), 0);

    CTargetCollection list;
    for (const char* name : {"T0", "T1", "T2"}) {
        const CTarget t = userTarget(name);
        list.AddTarget(&t);
    }
    for (int index : {3, 5, -1})
        EXPECT_EQ(list.GetAt(index)->GetName(), QStringLiteral("T0")) << index;

    const CTarget replacement = userTarget("New");
    EXPECT_EQ(list.SetAt(&replacement, 3), 0);
    EXPECT_EQ(list.SetAt(&replacement, -1), 0);
    EXPECT_EQ(list.SetAt(nullptr, 1), 0);
    EXPECT_EQ(list.SetAt(&replacement, 2), 1);
    EXPECT_EQ(list.GetAt(2)->GetName(), QStringLiteral("New"));

    EXPECT_EQ(list.RemoveAt(3), 0);
    EXPECT_EQ(list.GetCount(), 3);

    EXPECT_EQ(list.SetCurrentForesightIndex(7), 0);
    EXPECT_EQ(list.SetCurrentForesightIndex(1), 7);
    EXPECT_EQ(list.SetCurrentBacksightIndex(2), 0);
    EXPECT_EQ(list.GetCurrentTarget(CTargetCollection::Foresight)->GetName(), QStringLiteral("T1"));
    EXPECT_EQ(list.GetCurrentTarget(CTargetCollection::Backsight)->GetName(), QStringLiteral("New"));
    EXPECT_EQ(list.GetCurrentTarget(0)->GetName(), QStringLiteral("New")); // any other kind: backsight
}

TEST(TargetCollection, RemovingKeepsTheCurrentTargets)
{
    struct Case
    {
        int foresight, backsight, removed;
        int foresightAfter, backsightAfter;
    };
    const Case cases[] = {
        {2, 3, 1, 1, 2}, // before both
        {2, 3, 2, 0, 2}, // at the foresight
        {2, 3, 3, 2, 0}, // at the backsight
        {2, 3, 4, 2, 3}, // after both
        {0, 4, 0, 0, 3}, // the first, current: falls back to the (new) first
        {1, 1, 0, 0, 0},
        {1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        CTargetCollection list;
        for (const char* name : {"T0", "T1", "T2", "T3", "T4"}) {
            const CTarget t = userTarget(name);
            list.AddTarget(&t);
        }
        list.SetCurrentForesightIndex(c.foresight);
        list.SetCurrentBacksightIndex(c.backsight);
        const QString fsName = list.GetAt(c.foresight)->GetName();
        const QString bsName = list.GetAt(c.backsight)->GetName();
        ASSERT_EQ(list.RemoveAt(c.removed), 1);
        EXPECT_EQ(list.GetCurrentForesightIndex(), c.foresightAfter) << c.foresight << c.backsight << c.removed;
        EXPECT_EQ(list.GetCurrentBacksightIndex(), c.backsightAfter) << c.foresight << c.backsight << c.removed;
        // A current target that was not removed is still the same target.
        if (c.foresight != c.removed) {
            EXPECT_EQ(list.GetCurrentTarget(CTargetCollection::Foresight)->GetName(), fsName);
        }
        if (c.backsight != c.removed) {
            EXPECT_EQ(list.GetCurrentTarget(CTargetCollection::Backsight)->GetName(), bsName);
        }
    }
}

TEST(TargetCollection, CheckCurrentTargetsFitsTheFamilyAndTheModel)
{
    TargetApp app;
    app.useModel(0x10000001); // family 3's model: 0 IR, 2 Foil, 3 RL
    CTargetCollection list = builtIns();
    const CTarget mine = userTarget("Mine");
    list.AddTarget(&mine); // 46

    struct Case
    {
        int foresight, backsight, family;
        int foresightAfter, backsightAfter;
    };
    const Case cases[] = {
        {2, 0, 3, 18, 18},   // family 1 and 0 targets on a family 3 model
        {2, 0, 0, 0, 0},     // no family: the first generic target
        {23, 46, 3, 23, 46}, // its own and a user target suit
        {46, 46, 6, 46, 46},
        {46, 11, 0, 46, 0},  // a user target is of family 0
        {99, 0, 1, 2, 2},    // out of range reads as the first target
    };
    for (const Case& c : cases) {
        list.SetCurrentForesightIndex(c.foresight);
        list.SetCurrentBacksightIndex(c.backsight);
        EXPECT_EQ(list.CheckCurrentTargets(c.family), 1);
        EXPECT_EQ(list.GetCurrentForesightIndex(), c.foresightAfter) << c.foresight << ' ' << c.family;
        EXPECT_EQ(list.GetCurrentBacksightIndex(), c.backsightAfter) << c.backsight << ' ' << c.family;
    }
    // The EDM modes of both current targets were checked against the model.
    list.SetCurrentForesightIndex(23); // family 3 "Reflectorless"
    list.SetCurrentBacksightIndex(22); // family 3 "Foil"
    list.CheckCurrentTargets(3);
    EXPECT_EQ(list.GetAt(23)->GetEdmMode(), 3);
    EXPECT_EQ(list.GetAt(22)->GetEdmMode(), 2);
}

TEST(TargetCollection, SelectTargetOfType)
{
    TargetApp app;
    app.useModel(0x10000001);
    CTargetCollection list = builtIns();
    EXPECT_EQ(list.SelectTargetOfType(CTargetCollection::Foresight, CTarget::Reflectorless, 3, 0.0), 1);
    EXPECT_EQ(list.GetCurrentForesightIndex(), 23);
    EXPECT_EQ(list.GetAt(23)->GetEdmMode(), 3);
    EXPECT_EQ(list.SelectTargetOfType(CTargetCollection::Backsight, CTarget::Tape, 1, 1.25), 1);
    EXPECT_EQ(list.GetCurrentBacksightIndex(), 8); // "Tolvane RVX Target", the first tape of family 1
    EXPECT_EQ(list.GetAt(8)->GetHeight(), 1.25);
    EXPECT_EQ(list.GetAt(8)->GetEdmMode(), 2);
    EXPECT_EQ(list.GetCurrentForesightIndex(), 23);

    // No tape target among the generic ones: nothing changes.
    EXPECT_EQ(list.SelectTargetOfType(CTargetCollection::Foresight, CTarget::Tape, 0, 2.0), 0);
    EXPECT_EQ(list.GetCurrentForesightIndex(), 23);
}

TEST(TargetCollection, CurrentIndexesMoveThroughProfilesAndDefaults)
{
    TargetApp app;
    CTargetCollection list = builtIns();
    CProfileT2 profile;
    profile.SetCurrentForesightIndex(12);
    profile.SetCurrentBacksightIndex(5);
    app.driver.SetDefaultForesightTargetIndex(40);
    app.driver.SetDefaultBacksightTargetIndex(41);

    list.LoadCurrentIndexes(&profile, 0);
    EXPECT_EQ(list.GetCurrentForesightIndex(), 12);
    EXPECT_EQ(list.GetCurrentBacksightIndex(), 5);
    list.LoadCurrentIndexes(&profile, 1);
    EXPECT_EQ(list.GetCurrentForesightIndex(), 40);
    EXPECT_EQ(list.GetCurrentBacksightIndex(), 41);

    list.StoreCurrentIndexes(&profile, 0);
    EXPECT_EQ(profile.GetCurrentForesightIndex(), 40);
    EXPECT_EQ(profile.GetCurrentBacksightIndex(), 41);
    list.SetCurrentForesightIndex(3);
    list.SetCurrentBacksightIndex(4);
    list.StoreCurrentIndexes(nullptr, 1);
    EXPECT_EQ(app.driver.GetDefaultForesightTargetIndex(), 3);
    EXPECT_EQ(app.driver.GetDefaultBacksightTargetIndex(), 4);
    EXPECT_EQ(profile.GetCurrentForesightIndex(), 40);
}

TEST(TargetCollection, AssignmentCopiesTargetsAndIndexes)
{
    CTargetCollection list = builtIns();
    list.SetCurrentForesightIndex(3);
    list.SetCurrentBacksightIndex(4);
    CTargetCollection copy;
    const CTarget stray = userTarget("Stray");
    copy.AddTarget(&stray);
    copy = list;
    EXPECT_EQ(copy.GetCount(), 46);
    EXPECT_EQ(copy.GetCurrentForesightIndex(), 3);
    EXPECT_EQ(copy.GetCurrentBacksightIndex(), 4);
    EXPECT_EQ(indexOf(copy, QStringLiteral("Stray"), 0), -1);
    copy.GetAt(0)->SetHeight(2.0);
    EXPECT_EQ(list.GetAt(0)->GetHeight(), 0.0);
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 46);
}

// Records what sending the target does, in order.
class RecordingHost : public CTargetSendHost
{
public:
    std::vector<std::string> events;
    CProgressWnd* ShowProgress(int range, const QString& title, const QString& text) override
    {
        events.push_back("show " + std::to_string(range) + ' ' + title.toStdString() + '|' + text.toStdString());
        return reinterpret_cast<CProgressWnd*>(&events);
    }
    void HideProgress() override { events.push_back("hide"); }
    int ApplyCurrentTarget(int send, CProgressWnd* progress) override
    {
        events.push_back("apply " + std::to_string(send)
                         + (progress == reinterpret_cast<CProgressWnd*>(&events) ? " with progress" : " without"));
        return 1;
    }
};

TEST(TargetCollection, SendingTargetAndEdmIsGatedByConnectionAndInstrument)
{
    struct Case
    {
        int connected, type;
        std::uint32_t model;
        int result;
        bool update;
    };
    const Case cases[] = {
        {0, 2, 0x10001, 0, false},  {1, 4, 0x10001, 0, false},   {1, 64, 0x10001, 0, false},
        {1, 2, 0x10001, 1, true},   {1, 3, 0x10001, 1, true},    {1, 256, 0x10001, 1, true},
        {1, 2, 0x40001, 1, false},  {1, 2, 0x20001, 1, false},
    };
    RecordingHost host;
    SetTargetSendHost(&host);
    for (const Case& c : cases) {
        TargetApp app;
        app.type = c.type;
        app.driver.connected = c.connected;
        app.useModel(c.model);
        host.events.clear();
        CTargetCollection list = builtIns();
        EXPECT_EQ(list.SetInstrumentTargetAndEdm(), c.result) << c.connected << ' ' << c.type << std::hex << c.model;
        if (c.result) {
            EXPECT_EQ(host.events, (std::vector<std::string>{"show 4 Setting Target/EDM|", "apply 1 with progress", "hide"}));
        } else {
            EXPECT_TRUE(host.events.empty());
        }
        EXPECT_EQ(app.driver.updates, c.update ? 1 : 0) << std::hex << c.model;
    }
    {
        TargetApp app;
        app.withDriver = false;
        host.events.clear();
        EXPECT_EQ(builtIns().SetInstrumentTargetAndEdm(), 0);
        EXPECT_TRUE(host.events.empty());
    }
    SetTargetSendHost(nullptr);
}

} // namespace

namespace {

// The built-in host shows the program driver's window without a cancel
// button, and hides it again.
TEST(TargetSendHost, BuiltInHostUsesTheDriversProgressWindow)
{
    SetTargetSendHost(nullptr);
    CTargetSendHost* host = GetTargetSendHost();
    {
        TargetApp app;
        CProgressWnd* w = host->ShowProgress(4, QStringLiteral("Setting Target/EDM"), QString());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w, app.driver.ShowProgress(0, 4, QStringLiteral("Setting Target/EDM"), QString()));
        EXPECT_FALSE(w->HasCancelButton());
        EXPECT_EQ(w->GetTitle(), QStringLiteral("Setting Target/EDM"));
        ASSERT_NE(w->GetWidget(), nullptr);
        EXPECT_TRUE(w->GetWidget()->isVisible());
        host->HideProgress();
        EXPECT_FALSE(w->GetWidget()->isVisible());
    }
    {
        TargetApp app;
        app.withDriver = false;
        EXPECT_EQ(host->ShowProgress(4, QStringLiteral("Setting Target/EDM"), QString()), nullptr);
        host->HideProgress(); // nothing to hide, nothing breaks
    }
}

} // namespace
