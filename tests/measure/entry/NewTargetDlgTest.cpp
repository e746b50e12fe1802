// The new and edit target dialog: the constant check, absolute and
// relative constants by instrument family, the name rules, the type and
// kind lists and help pages by family, and new targets added to the list
// (and found in Settings.xml when it is read back) or kept open when the
// list does not take them.

#include "EntryTestSupport.h"

#include "measure/entry/NewTargetDlg.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/SettingsXML.h"

using namespace entrytest;

namespace {

// A model of each target family (0: no instrument).
const std::uint32_t kFamilyModel[7] = {0, 0x10001, 0x10000002, 0x10000001, 0x10000004, 0x10101, 0x10002};

class NewTargetDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        App().instrumentType = 2;
        CTarget user(QStringLiteral("P1"), CTarget::Prism, CTarget::UserDefinedKind, 9, 10.0, 0);
        list.AddTarget(&user);
    }
    // The driver for the family; none for family 0.
    T2* Driver(int family)
    {
        if (family == 0)
            return nullptr;
        EXPECT_EQ(driver.SelectModel(kFamilyModel[family], 1), 1);
        EXPECT_EQ(driver.GetTargetFamily(), family);
        return &driver;
    }
    void Prepare(CNewTargetDlg& dlg, int family, CTarget* target, int rename, CTargetCollection* collection)
    {
        dlg.SetDriver(Driver(family));
        dlg.SetTarget(collection, target, rename);
    }
    T2 driver;
    CTargetCollection list;
};

} // namespace

TEST(NewTargetConstant, AcceptedAndRefusedTexts)
{
    struct Case
    {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {
        {"-12.5", true, -12.5}, {"+0", true, 0.0},    {"30mm", true, 30.0},  {"30MM", true, 30.0},
        {"", true, 0.0},        {"-5-", true, -5.0},  {"17.5", true, 17.5},  {".5mm", true, 0.5},
        {"5-", false, 0},       {"+-5", false, 0},    {"1.2.3", false, 0},   {"12m", false, 0},
        {"m12mm", false, 0},    {"1e3", false, 0},    {" 12", false, 0},     {"12 mm", false, 0},
        {"12mmm", false, 0},    {"mm12", false, 0},   {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99.0;
        EXPECT_EQ(CNewTargetDlg::ParseConstant(QString::fromLatin1(c.text), &value), c.accepted);
        EXPECT_DOUBLE_EQ(value, c.accepted ? c.value : 99.0) << "a refused text leaves the value";
    }
}

TEST_F(NewTargetDlgTest, RelativeConstantsStay34Point4ApartForTheirFamilies)
{
    struct Case
    {
        const char* name;
        int family;
        QString typedRelative;
        QString absoluteShown;
        double stored;
    };
    const Case cases[] = {
        {"family 1, relative 0", 1, "0.0", "34.4", 34.4},     {"family 1, relative -34.4", 1, "-34.4", "0.0", 0.0},
        {"family 5, relative 0", 5, "0.0", "34.4", 34.4},     {"family 5, relative -34.4", 5, "-34.4", "0.0", 0.0},
        {"family 6, relative 0", 6, "0.0", "34.4", 34.4},     {"family 6, relative -34.4", 6, "-34.4", "0.0", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTarget target(QStringLiteral("R1"), CTarget::Prism, 1, 9, 20.0, c.family);
        CNewTargetDlg dlg;
        Prepare(dlg, c.family, &target, 0, &list);
        QString absolute, relativeBefore, labels[2];
        bool relativeShown = false;
        ASSERT_EQ(RunShown(dlg,
                           [&] {
                               relativeBefore = dlg.RelativeEdit().GetWindowText();
                               relativeShown = dlg.RelativeEdit().IsWindowVisible();
                               labels[0] = dlg.ConstantLabel().GetWindowText();
                               labels[1] = dlg.RelativeLabel().GetWindowText();
                               Leave(dlg.RelativeEdit(), c.typedRelative);
                               absolute = dlg.ConstantEdit().GetWindowText();
                               Press(dlg, IDOK);
                           }),
                  IDOK);
        EXPECT_TRUE(relativeShown);
        EXPECT_EQ(relativeBefore, "-14.4");
        EXPECT_EQ(labels[0], CLoadStr(15806));
        EXPECT_EQ(labels[1], CLoadStr(15805));
        EXPECT_EQ(absolute, c.absoluteShown);
        EXPECT_NEAR(target.GetPrismConstant(), c.stored, 1e-9);
        EXPECT_EQ(target.GetKind(), CTarget::UserDefinedKind) << "instrument families keep user kinds";
    }

    // The absolute constant typed while the relative one is left alone decides.
    CTarget target(QStringLiteral("R2"), CTarget::Prism, 4, 9, 0.0, 1);
    CNewTargetDlg dlg;
    Prepare(dlg, 1, &target, 0, &list);
    ASSERT_EQ(RunShown(dlg,
                       [&] {
                           dlg.ConstantEdit().SetWindowText("30mm");
                           Press(dlg, IDOK);
                       }),
              IDOK);
    EXPECT_DOUBLE_EQ(target.GetPrismConstant(), 30.0);
}

TEST_F(NewTargetDlgTest, ListsLabelsAndHelpByFamily)
{
    struct Case
    {
        int family;
        bool editing;
        QList<int> types;
        bool kindEnabled;
        bool relative;
        int constantLabel;
        const char* help;
    };
    const Case cases[] = {
        {0, false, {0, 1}, true, false, 94715, "Screen-TM-NewTarget.htm"},
        {1, false, {0, 2}, false, true, 15806, "Screen-TM-NewTarget-Tolvane.htm"},
        {2, true, {0, 2}, false, false, 15807, "Screen-EditTarget-Pellago.htm"},
        {3, false, {0, 2}, false, false, 15807, "Screen-TM-NewTarget-Pellago.htm"},
        {4, true, {0}, false, false, 15807, "Screen-EditTarget-Pellago.htm"},
        {5, true, {0}, false, true, 15806, "Screen-EditTarget-Tolvane.htm"},
        {6, false, {0}, false, true, 15806, "Screen-TM-NewTarget-Tolvane.htm"},
        {0, true, {0, 1}, true, false, 94715, "Screen-EditTarget.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << (c.editing ? " editing" : " new"));
        CTarget target(QStringLiteral("E1"), CTarget::Prism, 3, 9, 0.0, 0);
        CNewTargetDlg dlg;
        Prepare(dlg, c.family, c.editing ? &target : nullptr, 0, &list);
        QList<int> types, kinds;
        int kind = -1;
        bool kindEnabled = false, relative = false, nameEnabled = false;
        QString label, title;
        ASSERT_EQ(Run(dlg,
                      [&] {
                          types = ComboData(dlg.TypeList());
                          kinds = ComboData(dlg.KindList());
                          kind = dlg.KindList().GetSelData();
                          kindEnabled = dlg.KindList().IsWindowEnabled();
                          relative = !dlg.RelativeEdit().GetWidget()->isHidden();
                          label = dlg.ConstantLabel().GetWindowText();
                          nameEnabled = dlg.NameEdit().IsWindowEnabled();
                          title = dlg.GetTitle();
                          return IDCANCEL;
                      }),
                  IDCANCEL);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(kinds, (QList<int>{0, 1, 2, 3, 4, 5, 9}));
        EXPECT_EQ(kind, c.editing ? 3 : 4) << "the edited target's kind, else User Defined";
        EXPECT_EQ(kindEnabled, c.kindEnabled);
        EXPECT_EQ(relative, c.relative);
        EXPECT_EQ(label, CLoadStr(c.constantLabel));
        EXPECT_NE(label, "");
        EXPECT_EQ(nameEnabled, !c.editing) << "editing without rename fixes the name";
        EXPECT_EQ(title, CLoadStr(c.editing ? 28856 : 28858));
        EXPECT_TRUE(dlg.GetHelpPage().endsWith(QString::fromLatin1(c.help))) << dlg.GetHelpPage().toStdString();
    }

    // Tape stays on offer for a target of families 1-3 whatever is connected.
    CTarget tape(QStringLiteral("T1"), CTarget::Tape, 6, 9, 34.4, 2);
    CNewTargetDlg dlg;
    Prepare(dlg, 0, &tape, 0, &list);
    QList<int> types;
    int type = -1;
    Run(dlg, [&] {
        types = ComboData(dlg.TypeList());
        type = dlg.TypeList().GetSelData();
        return IDCANCEL;
    });
    EXPECT_EQ(types, (QList<int>{0, 1, 2}));
    EXPECT_EQ(type, 2);
}

TEST_F(NewTargetDlgTest, NameRules)
{
    struct Case
    {
        const char* name;
        CTarget* target; // null: a new one
        int rename;
        QString typed; // null: as shown
        QString message;
        QString stored;
    };
    CTarget held(QStringLiteral("P1"), CTarget::Prism, 4, 9, 10.0, 0);
    const Case cases[] = {
        {"17 characters", nullptr, 0, "ABCDEFGHIJKLMNOPQ", CLoadStr(15870).arg(16), ""},
        {"a slash", nullptr, 0, "A/B", CLoadStr(28866), ""},
        {"blank", nullptr, 0, "   ", CLoadStr(28865), ""},
        {"taken by another target", nullptr, 0, "P1", CLoadStr(28857).arg("P1"), ""},
        {"copy under a taken name", &held, 1, "P1", CLoadStr(28857).arg("P1"), ""},
        {"spaces around", nullptr, 0, " P2 ", "", "P2"},
        {"16 characters", nullptr, 0, "ABCDEFGHIJKLMNOP", "", "ABCDEFGHIJKLMNOP"},
        {"edit keeps its listed name", &held, 0, QString(), "", "P1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTargetCollection copy = list;
        CNewTargetDlg dlg;
        Prepare(dlg, 0, c.target, c.rename, &copy);
        messages.clear();
        bool refocused = false, up = false;
        const int result = RunShown(dlg, [&] {
            if (!c.typed.isNull())
                dlg.NameEdit().SetWindowText(c.typed);
            if (!c.message.isEmpty())
                Record();
            Press(dlg, IDOK);
            if (c.message.isEmpty())
                return;
            refocused = HasFocus(dlg.NameEdit());
            up = dlg.GetWidget()->isVisible();
            Press(dlg, IDCANCEL);
        });
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0], c.message);
            EXPECT_TRUE(refocused);
            EXPECT_TRUE(up);
            EXPECT_EQ(copy.GetCount(), list.GetCount()) << "nothing added";
            continue;
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(dlg.GetTarget()->GetName(), c.stored);
        if (!c.target)
            EXPECT_NE(copy.FindByName(c.stored, 0), nullptr) << "a new target is added to the list";
    }
}

TEST_F(NewTargetDlgTest, RefusedConstantsNameTheFamilysHint)
{
    struct Case
    {
        int family;
        bool relativeEdit;
        int hint;
    };
    const Case cases[] = {{0, false, 28853}, {1, false, 15799}, {3, false, 15798}, {6, true, 15797}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << (c.relativeEdit ? " relative" : ""));
        CTarget target(QStringLiteral("C1"), CTarget::Prism, 4, 9, 12.0, c.family);
        CNewTargetDlg dlg;
        Prepare(dlg, c.family, &target, 0, &list);
        messages.clear();
        bool refocused = false;
        QString kept;
        EXPECT_EQ(RunShown(dlg,
                           [&] {
                               CEditEx& edit = c.relativeEdit ? dlg.RelativeEdit() : dlg.ConstantEdit();
                               Leave(edit, "12m");
                               kept = edit.GetWindowText();
                               Record();
                               Press(dlg, IDOK);
                               refocused = HasFocus(edit);
                               Press(dlg, IDCANCEL);
                           }),
                  IDCANCEL);
        EXPECT_EQ(kept, "12m") << "a refused text stays as typed";
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], CLoadStr(28864).arg(CLoadStr(c.hint)));
        EXPECT_FALSE(CLoadStr(c.hint).isEmpty());
        EXPECT_TRUE(refocused);
        EXPECT_DOUBLE_EQ(target.GetPrismConstant(), 12.0);
    }
}

TEST_F(NewTargetDlgTest, NewTargetReachesSettingsXmlOrKeepsTheDialogOpen)
{
    qvtest::TempFolder dir;
    {
        CSettingsXML store;
        store.SetProblemReporter([](const CSettingsProblem&) {});
        CTargetCollection* programList = store.GetTargetCollection();
        ASSERT_NE(programList, nullptr);
        const int before = programList->GetCount();
        CNewTargetDlg dlg;
        Prepare(dlg, 0, nullptr, 0, programList);
        ASSERT_EQ(RunShown(dlg,
                           [&] {
                               dlg.NameEdit().SetWindowText("Pole 7");
                               ChooseInList(dlg, dlg.TypeList(), CNewTargetDlg::IdType, CTarget::Reflectorless);
                               ChooseInList(dlg, dlg.KindList(), CNewTargetDlg::IdKind, 2);
                               Leave(dlg.ConstantEdit(), "-17.5mm");
                               Press(dlg, IDOK);
                           }),
                  IDOK);
        EXPECT_EQ(programList->GetCount(), before + 1);
        ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
    }
    CSettingsXML again;
    again.SetProblemReporter([](const CSettingsProblem&) {});
    ASSERT_EQ(again.Load(dir.file("Settings.xml")), 1);
    const CTarget* read = again.GetTargetCollection()->FindByName("Pole 7", 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), CTarget::Reflectorless);
    EXPECT_EQ(read->GetKind(), 2);
    EXPECT_DOUBLE_EQ(read->GetPrismConstant(), -17.5);

    // Without a list to take it the dialog says so and stays open.
    CNewTargetDlg orphan;
    Prepare(orphan, 0, nullptr, 0, nullptr);
    messages.clear();
    bool up = false;
    EXPECT_EQ(RunShown(orphan,
                       [&] {
                           orphan.NameEdit().SetWindowText("Lost");
                           Record();
                           Press(orphan, IDOK);
                           up = orphan.GetWidget()->isVisible();
                           Press(orphan, IDCANCEL);
                       }),
              IDCANCEL);
    EXPECT_TRUE(up);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], CLoadStr(28860));
}
