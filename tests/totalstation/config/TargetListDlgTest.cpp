// The target list over a working copy: columns, rows and buttons per
// family; new, edit, copy as new and delete through the real new/edit target
// dialog; and OK making the edits last in the store and Settings.xml.

#include "TargetDialogTestSupport.h"

#include "totalstation/config/Target.h"

using namespace tdtest;

namespace {

// Runs the target list on a working copy of the collection, as its caller would, and checks both
// the grid and the collection behind it. RunList scripts the list, and inside that callback
// further answers are queued for the new/edit dialog or message box that a button click opens.
// Such an answer must be queued before the click. Edits reach the working copy at once, even when
// the list is cancelled; OK is what carries them to the store and the settings file.
class TargetListTest : public TargetDialogTest
{
protected:
    // Runs the list on the copy; act drives it and gives the answer.
    int RunList(CTargetCollection* copy, int selected, int family, std::function<int(CTargetListDlg&)> act)
    {
        Answer<CTargetListDlg>(std::move(act));
        CTargetListDlg dlg;
        dlg.SetContext(copy, selected, family);
        const int result = dlg.DoModal();
        // Kept after the dialog closes, so a test can check the selected collection index as well
        // as the grid row.
        lastSelected = dlg.GetSelectedIndex();
        return result;
    }
    // Texts of one column from top to bottom. Row 0 holds the headings, so the entries start at
    // row 1.
    static QStringList Column(CTargetListDlg& d, int col)
    {
        QStringList out;
        for (int row = 1; row < d.Grid().GetRowCount(); ++row)
            out << d.Grid().GetItemText(row, col);
        return out;
    }
    // Gives a grid row, not a collection index: the heading row and entries filtered out by family
    // make the two differ.
    static int SelectedRow(CTargetListDlg& d) { return d.Grid().GetSelectedRange().minRow; }
    // The new/edit dialog's next run: the name typed, then OK.
    static void NameNext(const QString& name)
    {
        Answer<CNewTargetDlg>([name](CNewTargetDlg& n) {
            n.NameEdit().SetWindowText(name);
            return IDOK;
        });
    }
    int lastSelected = -1;
};

} // namespace

TEST_F(TargetListTest, ColumnsRowsAndButtonsPerFamily)
{
    struct Case
    {
        int family;
        int columns;
        QString firstSelected; // the row the selected index shows
        bool newOn, editOn, deleteOn, copyOn;
    };
    const Case cases[] = {
        {0, 4, "Default Prism", true, false, false, true},
        {1, 5, "Tolvane Round Prism", true, false, false, true},
        {2, 4, "", true, false, false, true},
        {5, 5, "", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        UseFamily(c.family);
        CTargetCollection copy = Targets();
        // A user target with manufacturer 0 belongs to no single family, which makes it the probe
        // for which lists take shared user targets.
        CTarget user(QStringLiteral("Pole A"), CTarget::Prism, CTarget::UserDefinedKind, 9, 12.0, 0);
        ASSERT_EQ(copy.AddTarget(&user), 1);
        const int first = copy.FindFirstOfFamily(c.family);
        int columns = 0;
        QStringList names, constants;
        QString selected, heading3;
        // Same order as the flags in Case: new, edit, delete, copy.
        bool on[4] = {};
        RunList(&copy, first, c.family, [&](CTargetListDlg& d) {
            columns = d.Grid().GetColumnCount();
            names = Column(d, 0);
            constants = Column(d, 3);
            heading3 = d.Grid().GetItemText(0, 3);
            const int row = SelectedRow(d);
            // A row below 1 is the heading or no selection, and is reported as an empty name.
            selected = row >= 1 ? d.Grid().GetItemText(row, 0) : QString();
            on[0] = d.NewButton().IsWindowEnabled();
            on[1] = d.EditButton().IsWindowEnabled();
            on[2] = d.DeleteButton().IsWindowEnabled();
            on[3] = d.CopyButton().IsWindowEnabled();
            return IDCANCEL;
        });
        EXPECT_EQ(columns, c.columns);
        int offered = 0;
        for (int i = 0; i < copy.GetCount(); ++i) {
            const CTarget* t = copy.GetAt(i);
            // Restates the list's filter independently: entries of the family itself, plus user
            // targets of manufacturer 0 except in family 5. "Pole A" therefore counts for families
            // 0, 1 and 2, but not for 5.
            if (t->GetManufacturer() == c.family || (c.family != 5 && t->GetManufacturer() == 0 && t->IsUserDefined()))
                ++offered;
        }
        EXPECT_EQ(names.size(), offered);
        EXPECT_EQ(names.contains("Pole A"), c.family != 5) << "family 5 takes only its own user slots";
        EXPECT_EQ(names.contains("Default Prism"), c.family == 0);
        // Family 5 has no "Pole A" row, so indexOf would give -1 and at() would be out of range.
        if (c.family != 5)
            EXPECT_EQ(constants.at(names.indexOf("Pole A")), "12.0mm");
        // The column count decides first: families 1 and 5 have five columns and share 15799,
        // family 2 takes 15798 and family 0 takes 28853.
        EXPECT_EQ(heading3, CLoadStr(c.columns == 5 ? 15799 : c.family == 2 ? 15798 : 28853));
        // An empty name in the table means the selection is not checked, not that there must be
        // none.
        if (!c.firstSelected.isEmpty())
            EXPECT_EQ(selected, c.firstSelected);
        EXPECT_EQ(on[0], c.newOn);
        EXPECT_EQ(on[1], c.editOn);
        EXPECT_EQ(on[2], c.deleteOn);
        EXPECT_EQ(on[3], c.copyOn);
    }
    // Family 5 lets its user slots be edited and nothing else.
    UseFamily(5);
    CTargetCollection copy = Targets();
    // The copy is looked up afresh, since the slot is passed to the list as a collection index.
    const int slot = targettest::indexOf(copy, QStringLiteral("Tolvane User1"), 5);
    ASSERT_GE(slot, 0);
    bool edit = false, del = true;
    RunList(&copy, slot, 5, [&](CTargetListDlg& d) {
        edit = d.EditButton().IsWindowEnabled();
        del = d.DeleteButton().IsWindowEnabled();
        return IDCANCEL;
    });
    EXPECT_TRUE(edit);
    EXPECT_FALSE(del);
}

TEST_F(TargetListTest, CopyingABuiltInGivesAUserTargetOfferedToEveryFamilyBut5)
{
    UseFamily(1);
    CTargetCollection copy = Targets();
    const int round = targettest::indexOf(copy, QStringLiteral("Tolvane Round Prism"), 1);
    ASSERT_GE(round, 0);
    bool copyOn = false, editOn = true;
    RunList(&copy, round, 1, [&](CTargetListDlg& d) {
        copyOn = d.CopyButton().IsWindowEnabled();
        editOn = d.EditButton().IsWindowEnabled();
        // Queued first, because the click opens the new/edit dialog and runs it to its end before
        // returning.
        NameNext(QStringLiteral("My Round"));
        Click(d, CTargetListDlg::IdCopy);
        return IDCANCEL;
    });
    EXPECT_TRUE(copyOn);
    EXPECT_FALSE(editOn) << "a built-in target is only copied";
    // Looked up under family 0 although its source belongs to family 1: the copy loses the
    // manufacturer, and that is why other families can offer it.
    const int mine = targettest::indexOf(copy, QStringLiteral("My Round"), 0);
    ASSERT_GE(mine, 0);
    // The new entry is selected, and it stays in the working copy although the list was cancelled.
    EXPECT_EQ(lastSelected, mine);
    const CTarget* t = copy.GetAt(mine);
    EXPECT_EQ(t->GetKind(), CTarget::UserDefinedKind);
    EXPECT_DOUBLE_EQ(t->GetPrismConstant(), copy.GetAt(round)->GetPrismConstant());
    for (int family = 0; family <= 6; ++family) {
        SCOPED_TRACE(family);
        bool shown = false;
        // The driver's model has to match the family given to the list, so both change together in
        // each round.
        UseFamily(family);
        RunList(&copy, 0, family, [&](CTargetListDlg& d) {
            shown = Column(d, 0).contains("My Round");
            return IDCANCEL;
        });
        EXPECT_EQ(shown, family != 5);
    }
}

TEST_F(TargetListTest, ACopyNamedLikeAnyTargetIsRefused)
{
    UseFamily(1);
    CTargetCollection copy = Targets();
    const int count = copy.GetCount();
    const int round = targettest::indexOf(copy, QStringLiteral("Tolvane Round Prism"), 1);
    RunList(&copy, round, 1, [&](CTargetListDlg& d) {
        // A family-0 name, in a family-1 list.
        Answer<CNewTargetDlg>([this](CNewTargetDlg& n) {
            n.NameEdit().SetWindowText(QStringLiteral("Default Prism"));
            // Queued from inside the dialog's own answer, so it is waiting when IDOK triggers the
            // name check and the refusal box.
            Record();
            return IDOK;
        });
        Click(d, CTargetListDlg::IdCopy);
        return IDCANCEL;
    });
    // The name is taken by an entry this list does not even show, so uniqueness is checked over
    // the whole collection, and nothing was added.
    EXPECT_EQ(copy.GetCount(), count);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(CLoadStr(28857).arg("Default Prism"))) << messages[0].toStdString();
}

TEST_F(TargetListTest, NewEditAndDeleteKeepTheSelectionOnARealRow)
{
    UseFamily(0);
    CTargetCollection copy; // user targets only, the first one selected
    for (const char* name : {"A1", "A2", "A3"}) {
        CTarget t(QString::fromLatin1(name), CTarget::Prism, CTarget::UserDefinedKind, 9, 0.0, 0);
        ASSERT_EQ(copy.AddTarget(&t), 1);
    }
    // Points at "A3". Deleting "A1" at index 0 shifts it down, so the index must become 1 to keep
    // meaning the same target.
    copy.SetCurrentForesightIndex(2);
    QStringList afterDelete, afterNew, afterEdit;
    int selectedAfterDelete = -1, selectedRowAfterDelete = -1;
    RunList(&copy, 0, 0, [&](CTargetListDlg& d) {
        // Answers the confirmation box, which must be queued before the click that raises it.
        Record(IDOK); // yes, delete "A1"
        Click(d, CTargetListDlg::IdDelete);
        afterDelete = Column(d, 0);
        selectedRowAfterDelete = SelectedRow(d);
        // After the delete the selection stays at index 0, now "A2", which is grid row 1 below the
        // headings.
        selectedAfterDelete = d.GetSelectedIndex();
        // "B1" is appended at index 2 and becomes the selection, so the edit further down needs no
        // selecting step.
        NameNext(QStringLiteral("B1"));
        Click(d, CTargetListDlg::IdNew);
        afterNew = Column(d, 0);
        // Edit the selected new target: the name stays, the constant changes.
        Answer<CNewTargetDlg>([](CNewTargetDlg& n) {
            n.ConstantEdit().SetWindowText(QStringLiteral("-30"));
            return IDOK;
        });
        Click(d, CTargetListDlg::IdEdit);
        // Column 3 shows the prism constant; the value is checked in the grid here and in the
        // collection at index 2 below.
        afterEdit = Column(d, 3);
        return IDCANCEL;
    });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], CLoadStr(28861) + u'|' + CLoadStr(26569).arg("A1"));
    EXPECT_EQ(afterDelete, QStringList({"A2", "A3"}));
    EXPECT_EQ(selectedAfterDelete, 0);
    EXPECT_EQ(selectedRowAfterDelete, 1);
    EXPECT_EQ(copy.GetCurrentForesightIndex(), 1) << "the current target moved with its entry";
    EXPECT_EQ(afterNew, QStringList({"A2", "A3", "B1"}));
    EXPECT_EQ(afterEdit.last(), "-30.0mm");
    EXPECT_DOUBLE_EQ(copy.GetAt(2)->GetPrismConstant(), -30.0);
}

TEST_F(TargetListTest, BuiltInTargetsAreNeverDeleted)
{
    UseFamily(0);
    CTargetCollection copy = Targets();
    const int count = copy.GetCount();
    // Index 0 of an unchanged store list is a built-in entry, and no confirmation is queued
    // because none is expected.
    RunList(&copy, 0, 0, [&](CTargetListDlg& d) {
        d.OnDelete(); // the command, though the button is disabled
        return IDCANCEL;
    });
    EXPECT_EQ(copy.GetCount(), count);
}

TEST_F(TargetListTest, ANamelessFirstEntryDisappears)
{
    UseFamily(0);
    CTarget nameless;
    // Marked as a user target but left without a name, giving a hole at index 0 ahead of "A1" and
    // "A2".
    nameless.SetKind(CTarget::UserDefinedKind);
    CTargetCollection withHole;
    withHole.AddTarget(&nameless);
    for (const char* name : {"A1", "A2"}) {
        CTarget t(QString::fromLatin1(name), CTarget::Prism, CTarget::UserDefinedKind, 9, 0.0, 0);
        withHole.AddTarget(&t);
    }
    // Proves that the collection itself accepts the nameless entry, so its later removal is the
    // list's doing.
    ASSERT_EQ(withHole.GetCount(), 3);
    QStringList names;
    QString clickedName;
    // Opened on index 2, "A2". Dropping the hole leaves two entries, so the selection has to
    // become index 1; an unchanged 2 would lie past the end.
    RunList(&withHole, 2, 0, [&](CTargetListDlg& d) {
        names = Column(d, 0);
        clickedName = withHole.GetAt(d.GetSelectedIndex())->GetName();
        return IDCANCEL;
    });
    EXPECT_EQ(withHole.GetCount(), 2);
    EXPECT_EQ(names, QStringList({"A1", "A2"}));
    EXPECT_EQ(clickedName, "A2") << "rows and the selection keep their own targets";
}

TEST_F(TargetListTest, OkMakesTheEditsLastWithTheStoresCurrentTargetsKept)
{
    UseFamily(0);
    // A reference to the store's own collection, while copy below is a separate value; only OK may
    // carry changes from one to the other.
    CTargetCollection& own = Targets();
    CTarget a(QStringLiteral("A1"), CTarget::Prism, CTarget::UserDefinedKind, 9, 0.0, 0);
    CTarget b(QStringLiteral("B1"), CTarget::Prism, CTarget::UserDefinedKind, 9, 0.0, 0);
    own.AddTarget(&a);
    own.AddTarget(&b);
    const int bIndex = targettest::indexOf(own, QStringLiteral("B1"), 0);
    // "B1" was added after "A1", so deleting "A1" must lower this index by one for the foresight
    // target to remain "B1".
    own.SetCurrentForesightIndex(bIndex);
    own.SetCurrentBacksightIndex(0);
    CTargetCollection copy = own;
    const int aIndex = targettest::indexOf(copy, QStringLiteral("A1"), 0);
    EXPECT_EQ(RunList(&copy, aIndex, 0, [&](CTargetListDlg& d) {
                  Record(IDOK);
                  Click(d, CTargetListDlg::IdDelete);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(targettest::indexOf(own, QStringLiteral("A1"), 0), -1);
    EXPECT_EQ(own.GetCurrentForesightIndex(), bIndex - 1);
    EXPECT_EQ(own.GetAt(own.GetCurrentForesightIndex())->GetName(), "B1");
    // A fresh settings object read from disk shows that OK wrote the file. SetUp removed any
    // earlier one, so what is loaded comes from this test.
    CSettingsXML back;
    ASSERT_EQ(back.Load(CSettingsXML::DefaultPath()), 1);
    EXPECT_EQ(targettest::indexOf(*back.GetTargetCollection(), QStringLiteral("A1"), 0), -1);
    // "B1" must survive the round trip, so the missing "A1" is a real deletion and not an empty
    // list.
    EXPECT_GE(targettest::indexOf(*back.GetTargetCollection(), QStringLiteral("B1"), 0), 0);
}

TEST_F(TargetListTest, Screenshots)
{
    for (int family : {0, 1}) {
        SCOPED_TRACE(family);
        UseFamily(family);
        CTargetCollection copy = Targets();
        // Adds a user row so the picture and the layout check cover more than built-in entries.
        CTarget user(QStringLiteral("Pole A"), CTarget::Prism, CTarget::UserDefinedKind, 9, 12.0, 0);
        copy.AddTarget(&user);
        QImage shot;
        RunList(&copy, copy.FindFirstOfFamily(family), family, [&](CTargetListDlg& d) {
            shot = Shoot(d, QStringLiteral("target_list_family%1").arg(family));
            const QStringList faults = dlgtest::LayoutFaults(&d);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
            return IDCANCEL;
        });
        EXPECT_EQ(shot.size(), QSize(640, 480));
    }
}
