// The group-code editors in the running program, driven through their
// controls with every question answered: deleting groups (also from the
// defaults), the code grid's four columns, the pattern buttons, new groups
// copied from either set, new codes with the library's connect flag, saving
// as defaults, and OK and Cancel on the project's set and its files.
#include "../../../ui/dialogs/DialogTestSupport.h"

#include "GroupCodeFixture.h"

#include <QDir>
#include <QFile>

#include "app/AppGroupCodeHost.h"
#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "linework/groupcodes/GroupCodeDlgs.h"
#include "linework/groupcodes/GroupCodeHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

namespace {

using E = CGroupCodeCollectDlg;
using namespace groupcodes;

// Answers are queued first and handed out in that order as dialogs open, so a test queues the
// reply before the click that raises the question. Replies for questions inside the editor are
// queued from within Run's callback, when the editor's own entry has already been taken.
class Editor : public GroupCodeApp
{
protected:
    void TearDown() override
    {
        // Tests that stand in for the program's host put it back.
        if (app)
            InstallGroupCodeHost(app.get());
        GroupCodeApp::TearDown();
    }
    // Runs the editor through the program's command; act drives it and
    // gives its ending.
    int Run(std::function<int(E&)> act)
    {
        // The callback takes its own copy of act. If some other dialog comes up in place of the
        // editor, it is cancelled and act does not run, so the values a test collects keep their
        // starting values. RunGroupCodeDefaults then gives 1 for an editor closed with OK and 0
        // for a cancelled one.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) {
            auto* editor = dynamic_cast<E*>(d);
            return editor ? act(*editor) : IDCANCEL;
        });
        return app->RunGroupCodeDefaults();
    }
    // The next question: answered yes or no, the option ticked or not;
    // what it asked goes to asked.
    void Answer(bool yes, bool tick = false)
    {
        // The text is recorded before the dialog's type is looked at, so asked also counts
        // questions that are not a CPrompt. For a prompt, both the check box and the prompt's own
        // state are set, also to 0, so the option does not depend on how it was ticked beforehand.
        ModalScript::QueueAnswer([this, yes, tick](CDialog* d, const QString& text) {
            asked << text;
            if (auto* prompt = dynamic_cast<CPrompt*>(d)) {
                prompt->CheckBox().SetCheck(tick ? 1 : 0);
                prompt->SetCheck(tick ? 1 : 0);
            }
            return yes ? IDOK : IDCANCEL;
        });
    }
    static QStringList Names(const CGroupCodeEngine& e)
    {
        QStringList out;
        for (int g = 0; g < e.Groups().GetGroupCount(); ++g)
            out << e.Groups().GetGroupAt(g)->GetName();
        return out;
    }
    // Reads the names from the list control, not from the set behind it, so a comparison also
    // shows whether the list was refilled after a command.
    static QStringList ListNames(E& d)
    {
        QStringList out;
        for (int i = 0; i < d.GroupList().GetCount(); ++i)
            out << d.GroupList().GetLBText(i);
        return out;
    }
    // Column 4 holds the code's text. The columns before it act on a click: 0 deletes, 1 moves up,
    // 2 moves down and 3 cycles the line toggle.
    static QStringList GridCodes(E& d)
    {
        QStringList out;
        for (int r = 0; r < d.Grid().GetRowCount(); ++r)
            out << d.Grid().GetItemText(r, 4);
        return out;
    }
    CGroupCodeEngine* Defaults() { return app->GetSettingsXml()->GetGroupCodeDefaults(); }
    // A file that cannot be opened gives an empty array, so a check that a name is absent needs a
    // second check that some other name is present.
    static QByteArray SettingsFile()
    {
        QFile f(CSettingsXML::DefaultPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Joins the contents of the .ini files in the project's folder, so the checks need not know
    // which of them holds the group codes. A file that does not open adds nothing.
    QByteArray ProjectIni()
    {
        const QDir dir(doc->GetProjectFolder());
        QByteArray out;
        for (const QString& name : dir.entryList({"*.ini"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                out += f.readAll();
        }
        return out;
    }

    // In the order the questions came up. The fixture is built anew for each test, so the list
    // starts empty.
    QStringList asked;
};

// The order counts as well as the names: tests pick groups by index, such as 2 for Structures, and
// compare whole lists. The project's set and the defaults both start with these four.
const QStringList kBuiltIn = {"Road-2Lane", "Road-4Lane", "Structures", "Utilities"};

} // namespace

TEST_F(Editor, DeletingTheLastGroupThenEveryGroupLeavesAnEmptyListAndOKWritesTheProject)
{
    ASSERT_EQ(Names(*engine), kBuiltIn);
    QStringList afterFirst;
    int selected = -1;
    int rowsAtEnd = -1;
    EXPECT_EQ(Run([&](E& d) {
                  // One yes for each of the four groups. The fifth delete click further down has
                  // no group to ask about, which is why asked is expected to stay at 4.
                  for (int i = 0; i < 4; ++i)
                      Answer(true);
                  EXPECT_EQ(d.GroupList().GetCurSel(), 3) << "the last group is current";
                  Click(&d.Button(E::IdDeleteGroup));
                  afterFirst = ListNames(d);
                  selected = d.GroupList().GetCurSel();
                  // The selection goes from 2 to 1 to 0 and then to -1, as the group before the
                  // deleted one becomes current until none is left.
                  for (int i = 0; i < 3; ++i)
                      Click(&d.Button(E::IdDeleteGroup));
                  rowsAtEnd = d.Grid().GetRowCount();
                  EXPECT_EQ(d.GroupList().GetCurSel(), -1);
                  // A sum of 0 means neither button is checked. Having no group must look
                  // different from having a group with pattern 0, which checks IdPattern0.
                  EXPECT_EQ(d.Button(E::IdPattern12).GetCheck() + d.Button(E::IdPattern0).GetCheck(), 0);
                  // Without a group the commands only refresh.
                  Click(&d.Button(E::IdDeleteGroup));
                  Click(&d.Button(E::IdNewCode));
                  Click(&d.Button(E::IdPattern3));
                  return IDOK;
              }),
              1);
    EXPECT_EQ(afterFirst, QStringList({"Road-2Lane", "Road-4Lane", "Structures"}));
    EXPECT_EQ(selected, 2) << "the group before it";
    EXPECT_EQ(rowsAtEnd, 0);
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(asked.value(0), CLoadStr(TextDeleteGroup).arg("Utilities"));
    EXPECT_TRUE(Names(*engine).isEmpty());
    EXPECT_EQ(engine->Groups().GetCurrentGroup(), nullptr);
    EXPECT_TRUE(ProjectIni().contains("GroupCount=0")) << ProjectIni().toStdString();
    EXPECT_EQ(Names(*Defaults()), kBuiltIn) << "the defaults were not asked to change";
}

TEST_F(Editor, CancelLeavesTheProjectsSetAsItWas)
{
    EXPECT_EQ(Run([&](E& d) {
                  // The deletion is confirmed, so the group is gone from the editor's copy. Ending
                  // with IDCANCEL drops that copy, and the project's set still has its four
                  // groups.
                  Answer(true);
                  Click(&d.Button(E::IdDeleteGroup));
                  return IDCANCEL;
              }),
              0);
    EXPECT_EQ(Names(*engine), kBuiltIn);
}

TEST_F(Editor, TheCodeGridsColumnsDeleteMoveAndCycleTheLineToggle)
{
    // Set before the editor opens, because the editor's copy starts with the same current group as
    // the project's set.
    engine->Groups().SetCurrentGroup(2); // Structures: HOUSE, DECK, O/HANG ...
    QList<int> images;
    QList<int> toggles;
    QStringList before, upFirst, downLast, upSecond, keptOnNo, deleted;
    int selectedRow = -1;
    Run([&](E& d) {
        // The first delete click gets no and the second yes, so the same row is first kept and
        // then removed.
        Answer(false);
        Answer(true);
        // This group belongs to the editor's copy, so the toggles read through it show the edit
        // before OK or Cancel decides about it.
        CGroupCodeGroup* g = d.GetCollection()->GetCurrentGroup();
        before = GridCodes(d);
        for (int i = 0; i < 4; ++i) {
            d.Grid().OnViewClicked(0, 3, false);
            // Image and toggle are read after the click, so the two lists run in parallel: toggle
            // 2 goes with image 22, 3 with 18, 0 with 24 and 1 with 17. The code starts at toggle
            // 1.
            images << d.Grid().GetItemImage(0, 3);
            toggles << g->GetItemAt(0)->GetLineToggle();
        }
        d.Grid().OnViewClicked(0, 1, false);
        upFirst = GridCodes(d);
        d.Grid().OnViewClicked(d.Grid().GetRowCount() - 1, 2, false);
        downLast = GridCodes(d);
        d.Grid().OnViewClicked(1, 1, false);
        upSecond = GridCodes(d);
        const CCellRange range = d.Grid().GetSelectedRange();
        // The row counts only if the selection begins in column 1, the one clicked. The -2 differs
        // both from the expected 0 and from the -1 left when the callback did not run.
        selectedRow = range.minCol == 1 ? range.minRow : -2;
        // Row 2 is still O/HANG here, since the move before it swapped rows 0 and 1 only.
        d.Grid().OnViewClicked(2, 0, false);
        keptOnNo = GridCodes(d);
        d.Grid().OnViewClicked(2, 0, false);
        deleted = GridCodes(d);
        return IDCANCEL;
    });
    ASSERT_EQ(before.size(), 12);
    EXPECT_EQ(before.mid(0, 3), QStringList({"HOUSE", "DECK", "O/HANG"}));
    EXPECT_EQ(toggles, QList<int>({2, 3, 0, 1})) << "four clicks come back to the start";
    EXPECT_EQ(images, QList<int>({22, 18, 24, 17}));
    EXPECT_EQ(upFirst, before) << "the first cannot go up";
    EXPECT_EQ(downLast, before) << "the last cannot go down";
    QStringList swapped = before;
    swapped.swapItemsAt(0, 1);
    EXPECT_EQ(upSecond, swapped);
    EXPECT_EQ(selectedRow, 0) << "the moved code stays the current one";
    EXPECT_EQ(keptOnNo, swapped);
    QStringList less = swapped;
    less.removeAt(2);
    EXPECT_EQ(deleted, less);
    EXPECT_EQ(asked, QStringList({CLoadStr(TextDeleteCode).arg("O/HANG"), CLoadStr(TextDeleteCode).arg("O/HANG")}));
    EXPECT_EQ(engine->GetCurrentGroup()->GetItemCount(), 12) << "cancelled: the project's set is untouched";
}

TEST_F(Editor, PatternButtonsSetTheGroupsPatternAndTheReversingButtonSwitchesByItsImage)
{
    // The steps build on one another. While pattern 1 or 2 is active, the reversing button
    // switches to the other one. From any other pattern it goes back to the one its image shows:
    // after 2 and then 3 the image is still that of pattern 2, so the next click gives 2, not 1.
    // After 1 and then 0 it gives 1.
    struct Step
    {
        UINT button;
        int pattern;
        int image12; // image of the reversing button afterwards
    };
    // Road-2Lane starts with pattern 1.
    const Step steps[] = {
        {E::IdPattern12, 2, E::ImagePattern2}, {E::IdPattern12, 1, E::ImagePattern1},
        {E::IdPattern12, 2, E::ImagePattern2}, {E::IdPattern3, 3, E::ImagePattern2},
        {E::IdPattern12, 2, E::ImagePattern2}, {E::IdPattern4, 4, E::ImagePattern2},
        {E::IdPattern0, 0, E::ImagePattern2},  {E::IdPattern12, 2, E::ImagePattern2},
        {E::IdPattern12, 1, E::ImagePattern1}, {E::IdPattern0, 0, E::ImagePattern1},
        {E::IdPattern12, 1, E::ImagePattern1},
    };
    engine->Groups().SetCurrentGroup(0);
    Run([&](E& d) {
        CGroupCodeGroup* g = d.GetCollection()->GetCurrentGroup();
        int n = 0;
        for (const Step& s : steps) {
            // The running number tells which step failed, as the same button occurs in several of
            // them.
            SCOPED_TRACE(n++);
            Click(&d.Button(s.button));
            EXPECT_EQ(g->GetCodePattern(), s.pattern);
            EXPECT_EQ(d.Button(E::IdPattern12).GetImageId(), s.image12);
            EXPECT_EQ(d.Button(E::IdPattern12).GetCheck(), s.pattern == 1 || s.pattern == 2 ? 1 : 0);
            EXPECT_EQ(d.Button(E::IdPattern0).GetCheck(), s.pattern == 0 ? 1 : 0);
        }
        Click(&d.Button(E::IdShowPanel));
        EXPECT_EQ(g->GetShowPanel(), 1);
        return IDOK;
    });
    // Read again from the project's set, because g pointed into the editor's copy. This shows that
    // OK carried both the pattern and the panel flag over.
    EXPECT_EQ(engine->Groups().GetGroupAt(0)->GetCodePattern(), 1);
    EXPECT_EQ(engine->Groups().GetGroupAt(0)->GetShowPanel(), 1);
}

TEST_F(Editor, NewGroupCopiesATwelveCodeGroupOfSettingsXmlAndRefusesAKnownName)
{
    // The project's own group shows which set an entry comes from.
    ASSERT_EQ(engine->Groups().AddGroup(QStringLiteral("Project Only")), 1);
    QStringList entries;
    QString info;
    bool keptOpen = false;
    QStringList told;
    auto newGroup = [&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CGroupCodeGroupDlg*>(d);
        if (!dlg)
            return IDCANCEL;
        for (int i = 0; i < dlg->SourceList().GetCount(); ++i)
            entries << dlg->SourceList().GetLBText(i);
        EXPECT_EQ(dlg->InfoLine().GetWindowText(), CLoadStr(TextNoSourceInfo));
        // The list names the set in brackets after the group, and both sets have a Structures
        // group, so the full text is needed to hit the one from the settings.
        const int structures = dlg->SourceList().FindStringExact(-1, "Structures (Settings.xml)");
        dlgtest::ChooseInList(*dlg, dlg->SourceList(), CGroupCodeGroupDlg::IdSource,
                              int(dlg->SourceList().GetItemData(structures)));
        info = dlg->InfoLine().GetWindowText();
        // Spaces around the name and different capitals still count as the existing Road-2Lane, so
        // the name is refused.
        dlg->NameEdit().SetWindowText(QStringLiteral("  road-2LANE "));
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told << text;
            return IDOK;
        });
        // Called directly so that the refusal can be watched from inside the dialog's run. The
        // dialog must still be open afterwards, and the IDOK returned at the end then closes it
        // with the second name.
        dlg->OnOK();
        keptOpen = !dlg->HasScriptedRunEnded();
        dlg->NameEdit().SetWindowText(QStringLiteral("Kerbs"));
        return IDOK;
    };
    Run([&](E& d) {
        ModalScript::QueueAnswer(newGroup);
        Click(&d.Button(E::IdNewGroup));
        // value() gives an empty string for a selection of -1, so a missing selection shows up as
        // a failed comparison.
        EXPECT_EQ(ListNames(d).value(d.GroupList().GetCurSel()), "Kerbs");
        EXPECT_EQ(GridCodes(d).size(), 12);
        return IDOK;
    });
    const QString project = doc->GetProjectFolder() + QFileInfo(doc->GetProjectName()).completeBaseName();
    EXPECT_EQ(entries.value(0), CLoadStr(TextNoSource));
    EXPECT_TRUE(entries.contains("Project Only (" + project + ")")) << entries.join(" | ").toStdString();
    EXPECT_TRUE(entries.contains("Utilities (Settings.xml)"));
    // The entry for no source, the project's five groups (the four built-in ones and Project
    // Only), and the four of the settings.
    EXPECT_EQ(entries.size(), 1 + 5 + 4);
    EXPECT_EQ(info, CLoadStr(TextSourceInfo).arg(12).arg("Structures (Settings.xml)"));
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(told, QStringList({CLoadStr(TextDuplicateGroup)}));
    CGroupCodeGroup* made = engine->Groups().FindGroup("Kerbs");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(engine->GetCurrentGroup(), made);
    EXPECT_EQ(made->GetItemCount(), 12);
    EXPECT_EQ(made->GetItemAt(11)->GetCode(), "FP");
    EXPECT_EQ(made->GetCodePattern(), 0);
    EXPECT_EQ(made->GetShowPanel(), 1);
}

TEST_F(Editor, NewCodesTakeTheLibrarysConnectFlagAndRefuseACommaWithTheFieldSelected)
{
    // Answers the code lookup without a dialog: the code set in chosen is handed back as if the
    // user had picked it, and the library is the project's own.
    struct LookupHost : GroupCodeHost
    {
        QString chosen;
        AutomapCollectionQV* library = nullptr;
        int translateAutomapCode(QString& code) override
        {
            code = chosen;
            return 1;
        }
        AutomapCollectionQV* automap() override { return library; }
    };
    AutomapCollectionQV* library = doc->GetAutomapCollection();
    ASSERT_NE(library, nullptr);
    struct Case
    {
        const char* code;
        const char* connect;
        int toggle;
    };
    // "1" and "0" are what "Connect points" of the attribute dialog writes.
    const Case cases[] = {{"TREEA", "Y", 1}, {"TREEB", "y", 1}, {"TREEC", "N", 0},
                          {"TREED", "", 0},  {"TREEE", "1", 1}, {"TREEF", "0", 0}};
    LookupHost host;
    host.library = library;
    setGroupCodeHost(&host);
    // Belongs to no set. It gains one code per case, so it holds six when the loop is done.
    CGroupCodeGroup group;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The entry and its connect field must be in the library before the lookup, since that is
        // when the dialog reads the flag.
        AutomapObjectQV* entry = library->GetOrAddEntry(c.code);
        ASSERT_NE(entry, nullptr);
        entry->SetField(AutomapObjectQV::FieldConnect, c.connect);
        host.chosen = c.code;
        CGroupCodeItemDlg dlg(frame);
        ASSERT_EQ(dlg.SetGroup(&group), 1);
        // No case expects -1, so a callback that did not run cannot pass for a result.
        int toggle = -1;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            Click(&dlg.Button(CGroupCodeItemDlg::IdSpline)); // overruled by the library
            Click(&dlg.Button(CGroupCodeItemDlg::IdLookup));
            toggle = dlg.GetLineToggle();
            EXPECT_EQ(dlg.CodeEdit().GetWindowText(), c.code);
            EXPECT_EQ(dlg.Button(CGroupCodeItemDlg::IdLine).GetCheck(), c.toggle == 1 ? 1 : 0);
            return IDOK;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(toggle, c.toggle);
        // New codes go to the end of the group, so the last item is the one just made.
        EXPECT_EQ(group.GetItemAt(group.GetItemCount() - 1)->GetLineToggle(), c.toggle);
    }
    EXPECT_EQ(group.GetCurrentIndex(), 0) << "a new code makes the first one current";

    // A refused code: said, and the field selected for typing over.
    QStringList told;
    CGroupCodeItemDlg dlg(frame);
    dlg.SetGroup(&group);
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        dlg.CodeEdit().SetWindowText(QStringLiteral("A,B"));
        ModalScript::QueueAnswer([&told](CDialog* d, const QString& text) {
            told << text + " / " + static_cast<CXGDialog*>(d)->GetTitle();
            return IDOK;
        });
        dlg.OnOK();
        EXPECT_FALSE(dlg.HasScriptedRunEnded());
        // The refused code is still in the field, so the run ends with Cancel and the group stays
        // at six codes.
        return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_EQ(told, QStringList({CLoadStr(TextCodeBadChar) + " / " + CLoadStr(TextBadCodeTitle)}));
    EXPECT_EQ(group.GetItemCount(), 6);
    CGroupCodeItemDlg none(frame);
    EXPECT_EQ(none.SetGroup(nullptr), 0);
}

TEST_F(Editor, DeletingWithTheOptionAlsoDeletesTheDefaultAtOnceEvenWhenCancelled)
{
    ASSERT_EQ(engine->Groups().AddGroup(QStringLiteral("Project Only")), 1);
    engine->Groups().SetCurrentGroup(1); // Road-4Lane, in both sets
    Run([&](E& d) {
        // Both deletions are confirmed with the option ticked. Road-4Lane is in the defaults and
        // goes from there too. Project Only is not, so the second tick leaves the other three
        // defaults alone.
        Answer(true, true);
        Answer(true, true);
        Click(&d.Button(E::IdDeleteGroup)); // Road-4Lane
        // Looked up by name, because the first deletion has shifted the indexes.
        d.GroupList().SetCurSel(d.GroupList().FindStringExact(-1, "Project Only"));
        Click(&d.Button(E::IdDeleteGroup));
        return IDCANCEL;
    });
    EXPECT_EQ(Names(*Defaults()), QStringList({"Road-2Lane", "Structures", "Utilities"}));
    const QByteArray file = SettingsFile();
    EXPECT_FALSE(file.contains("Road-4Lane"));
    // Shows that the settings file was really read, without which the absence of Road-4Lane would
    // prove nothing.
    EXPECT_TRUE(file.contains("Road-2Lane"));
    EXPECT_EQ(Names(*engine).size(), 5) << "cancelled: the project keeps both";
}

TEST_F(Editor, SaveAsDefaultsTakesTheProjectsSetOutsideTheEditorAndCancelKeepsIt)
{
    ASSERT_EQ(engine->Groups().AddGroup(QStringLiteral("Project Only")), 1);
    QStringList told;
    Run([&](E& d) {
        Answer(true);
        Click(&d.Button(E::IdDeleteGroup)); // Project Only, in the copy alone
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told << text;
            return IDOK;
        });
        // Project Only is already missing from the editor's copy, but the command stores the
        // project's set, which still has it. That is why the group turns up in the defaults, and
        // cancelling afterwards does not take it out again.
        Click(&d.Button(E::IdSaveDefaults));
        return IDCANCEL;
    });
    EXPECT_EQ(told, QStringList({CLoadStr(TextSavedAsDefaults)}));
    EXPECT_EQ(Names(*Defaults()), QStringList(kBuiltIn) << "Project Only");
    EXPECT_TRUE(SettingsFile().contains("Project Only"));
}

TEST_F(Editor, WithoutAProjectTheEditorsWorkOnTheProgramWideSet)
{
    // The plain host supplies no project, so the editor opens the defaults instead. TearDown puts
    // the program's host back.
    GroupCodeHost noProject; // the program-wide set, no project
    setGroupCodeHost(&noProject);
    ASSERT_EQ(engine->Groups().AddGroup(QStringLiteral("Project Only")), 1);
    QStringList entries;
    auto newGroup = [&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CGroupCodeGroupDlg*>(d);
        if (!dlg)
            return IDCANCEL;
        for (int i = 0; i < dlg->SourceList().GetCount(); ++i)
            entries << dlg->SourceList().GetLBText(i);
        dlg->NameEdit().SetWindowText(QStringLiteral("Everywhere"));
        return IDOK;
    };
    Run([&](E& d) {
        ModalScript::QueueAnswer(newGroup);
        // Project Only was added to the project's set alone, so its absence here shows that the
        // editor did not open that set.
        EXPECT_EQ(ListNames(d), kBuiltIn);
        Click(&d.Button(E::IdNewGroup));
        return IDOK;
    });
    EXPECT_EQ(entries, QStringList({CLoadStr(TextNoSource), "Road-2Lane (Settings.xml)", "Road-4Lane (Settings.xml)",
                                    "Structures (Settings.xml)", "Utilities (Settings.xml)"}));
    EXPECT_EQ(Names(*Defaults()), QStringList(kBuiltIn) << "Everywhere");
    EXPECT_TRUE(SettingsFile().contains("Everywhere")) << "OK writes the program-wide set's file";
    EXPECT_EQ(Names(*engine), QStringList(kBuiltIn) << "Project Only") << "the project's set is not touched";
}

TEST_F(Editor, TheBarsEditorButtonShowsAndHidesThePanelAtOnce)
{
    // Kept as text, because OK replaces the project's groups with the editor's copy and the group
    // is compared by name afterwards.
    const QString name = Group(4, 0)->GetName();
    Enter();
    EXPECT_EQ(bar->Thickness(), app->GetHiDpi()->ScaleY(64));
    // Queued before the press, since the bar's button opens the editor and comes back only when it
    // has closed.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* e = dynamic_cast<E*>(d);
        if (e)
            Click(&e->Button(E::IdShowPanel));
        return IDOK;
    });
    Press(CGroupCodeToolbar::IdEditor);
    CWnd* panel = frame->GetGroupCodePanel();
    EXPECT_TRUE(panel->IsWindowVisible());
    // With the panel shown the bar is half as thick, 32 instead of 64 before scaling. Hiding the
    // panel brings the 64 back.
    EXPECT_EQ(bar->Thickness(), app->GetHiDpi()->ScaleY(32));
    // OK gave the project's set the editor's copy, and its file.
    EXPECT_EQ(engine->GetCurrentGroup()->GetName(), name);
    EXPECT_EQ(engine->GetCurrentGroup()->GetShowPanel(), 1);
    // The three lines must follow one another directly, which ties the pattern and the panel flag
    // to this group. Either kind of line ending is accepted.
    EXPECT_TRUE(ProjectIni().contains("Name=" + name.toUtf8() + "\r\nPattern=1\r\nShowPanel=YES")
                || ProjectIni().contains("Name=" + name.toUtf8() + "\nPattern=1\nShowPanel=YES"));
    // The same click on the same button now turns the flag off, as the editor opens with the state
    // the first run saved.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* e = dynamic_cast<E*>(d);
        if (e)
            Click(&e->Button(E::IdShowPanel));
        return IDOK;
    });
    Press(CGroupCodeToolbar::IdEditor);
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ(bar->Thickness(), app->GetHiDpi()->ScaleY(64));
}
