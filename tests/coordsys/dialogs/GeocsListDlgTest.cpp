// The list of coordinate systems with scripted menu choices and answers:
// the rows a list gives, the buttons a selection allows, removal for good or
// from the list only, the selection after a removal, double click, the three
// ways of adding and what each tells the selection afterwards.
#include "CoordSysDialogTestSupport.h"
#include "coordsys/GeocsCollection.h"
#include "coordsys/dialogs/GeoPredefDlg.h"
#include "coordsys/dialogs/GeocsListDlg.h"
#include "menus/MenuTestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"

#include <functional>

using namespace csdlgtest;

namespace {

// Fixture for scripted runs: a modal dialog or message box takes the next queued answer instead of
// waiting for a user, and answers are used in the order they were queued. A test therefore has to
// queue them in the order in which the boxes will come up.
class GeocsListDlgTest : public CoordSysDialogTest
{
public:
    void SetUp() override
    {
        CoordSysDialogTest::SetUp();
        DefineUserSystem("MINE", 500000.0);
        CoordSysDlgServices& s = coordSysDlgServices();
        s.openDictionaries = [](const QString&) { return 1; };
        // The predefined chooser starts on this key, so OK picks it.
        s.jobCoordSysName = [this] { return offered; };
    }
    // Runs act in place of the user while the dialog is up; what act returns becomes the result of
    // DoModal. The answer has to be queued before DoModal, which blocks, and no older answer may
    // be left waiting, because the cast does not check that the dialog really is a CGeocsListDlg.
    int Run(CGeocsListDlg& d, std::function<int(CGeocsListDlg&)> act)
    {
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) { return act(*static_cast<CGeocsListDlg*>(dlg)); });
        return d.DoModal();
    }
    // Gives one text per row, key and kind joined by a slash. Row 0 is already a system: this grid
    // counts no header row.
    static QStringList Rows(CGeocsListDlg& d)
    {
        QStringList out;
        for (int row = 0; row < d.Grid().GetRowCount(); ++row)
            out << d.Grid().GetItemText(row, 0) + "/" + d.Grid().GetItemText(row, 1);
        return out;
    }
    // The grid's own click, as a tap on the row reports it.
    static void Tap(CGeocsListDlg& d, int row, bool twice = false) { d.Grid().OnViewClicked(row, 0, twice); }
    // A null button counts as disabled, so callers can pass the pointer unchecked.
    static bool Enabled(CBtn* b) { return b && b->IsWindowEnabled(); }
    // Answers the removal question and records it.
    void QueueRemovalAnswer(int answer)
    {
        // The answer is captured by value because the lambda runs later, after this function has
        // returned.
        ModalScript::QueueAnswer([this, answer](CDialog*, const QString& text) {
            asked << text;
            return answer;
        });
    }
    // Answers the predefined chooser with OK (on the offered key) or cancel.
    void QueuePredefined(int answer)
    {
        ModalScript::QueueAnswer([this, answer](CDialog* dlg, const QString&) {
            // On another dialog the test is marked as failed but the answer is still returned, so
            // the script goes on.
            auto* chooser = dynamic_cast<CGeoPredefDlg*>(dlg);
            EXPECT_NE(chooser, nullptr) << "the predefined chooser was expected";
            if (chooser) {
                EXPECT_EQ(chooser->GetSelectedKey(), offered);
            }
            return answer;
        });
    }

    // Answers the definition editor after acting on it.
    static void QueueDetails(std::function<void(CGeocsDetailsDlg&)> act, int answer = IDOK)
    {
        // A box other than the editor is cancelled, so a script that is out of step stores nothing
        // through it. In the editor, act runs before the answer is given, which lets it type the
        // values that OK then stores.
        ModalScript::QueueAnswer([act, answer](CDialog* dlg, const QString& text) {
            auto* details = dynamic_cast<CGeocsDetailsDlg*>(dlg);
            if (!details) {
                ADD_FAILURE() << "the definition editor was expected, not " << text.toStdString();
                return IDCANCEL;
            }
            details->ShowWindow(SW_SHOW); // focus needs a shown window
            act(*details);
            return answer;
        });
    }

    // Read at the time the job service and the chooser check run, so a test can change it after
    // SetUp and both follow.
    QString offered = QStringLiteral("UTM83-10");
    QStringList asked;
    // Keys of user systems carry a trailing colon in the lists, although SetUp defines the system
    // without one.
    QString user = QStringLiteral("MINE:");
};

TEST_F(GeocsListDlgTest, SetupDropsDuplicatesAndUnknownNamesAndTheButtonsFollowTheSelection)
{
    // Five names lead to three rows: utm83-11 repeats the first name in another case and is
    // dropped, and NO-SUCH-SYSTEM gets no row. The key mine: differs in case from the defined one
    // and is still found as the user system.
    QStringList names{"UTM83-11", "utm83-11", "NO-SUCH-SYSTEM", "mine:", "LL84"};
    CGeocsListDlg dlg;
    EXPECT_EQ(dlg.Setup(names, "NOT-LISTED"), 1);
    // One spelling per system stays in the caller's list; unknown names stay
    // there but are not shown.
    EXPECT_EQ(names, QStringList({"UTM83-11", "NO-SUCH-SYSTEM", "mine:", "LL84"}));
    const int result = Run(dlg, [&](CGeocsListDlg& d) {
        EXPECT_EQ(d.GetTitle(), CLoadStr(CGeocsListDlg::TextTitle));
        const QString predefined = CLoadStr(CGeocsListDlg::TextPredefined);
        const QString userText = CLoadStr(CGeocsListDlg::TextUserDefined);
        EXPECT_EQ(Rows(d), QStringList({"UTM83-11/" + predefined, "mine:/" + userText, "LL84/" + predefined}));
        // A key not in the list selects nothing.
        EXPECT_EQ(d.GetSelectedIndex(), -1);
        EXPECT_FALSE(Enabled(d.EditButton()));
        EXPECT_FALSE(Enabled(d.RemoveButton()));
        EXPECT_TRUE(Enabled(d.AddButton()));
        // Row 2 is LL84, a predefined system: it can be taken off the list but not edited. Row 1,
        // tapped next, is the user system and allows both.
        Tap(d, 2);
        EXPECT_FALSE(Enabled(d.EditButton()));
        EXPECT_TRUE(Enabled(d.RemoveButton()));
        Tap(d, 1);
        EXPECT_TRUE(Enabled(d.EditButton()));
        EXPECT_TRUE(Enabled(d.RemoveButton()));
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(GeocsListDlgTest, RemovalForGoodOnlyOfUserSystemsAndTheSelectionMovesUp)
{
    const QString question = QStringLiteral(
        "The coordinate system selected for removal is a user defined system. Do you want to permanently remove "
        "this system? (Press 'No' to keep the system but remove from this list)");
    // The selection keeps its row number after a removal unless that row is gone. Removing MINE:
    // from row 1 of three moves LL84 up into row 1, which is then selected; removing LL84 from row
    // 2 leaves rows 0 and 1, so the selection falls back to row 1, MINE:.
    struct Case
    {
        const char* what;
        QString current;
        int answer;         // -1: no question expected
        QStringList rows;   // keys left
        // Keys to be deleted for good, expected only where the question is answered with IDOK.
        QStringList removed;
        QString key;        // the selection afterwards
    } const cases[] = {
        {"user system, yes", user, IDOK, {"UTM83-11", "LL84"}, {user}, "LL84"},
        {"user system, no", user, IDCANCEL, {"UTM83-11", "LL84"}, {}, "LL84"},
        {"predefined, never asked", "UTM83-11", -1, {"MINE:", "LL84"}, {}, "MINE:"},
        {"last row: the new last row", "LL84", -1, {"UTM83-11", "MINE:"}, {}, "MINE:"},
    };
    for (const Case& c : cases) {
        asked.clear();
        // Setup edits the list handed to it, so each case starts with a fresh one.
        QStringList names{"UTM83-11", "MINE:", "LL84"};
        CGeocsListDlg dlg;
        dlg.Setup(names, c.current);
        Run(dlg, [&](CGeocsListDlg& d) {
            if (c.answer >= 0)
                QueueRemovalAnswer(c.answer);
            // SendMessage returns after the command has been handled, the question included, so
            // the row count can be checked right away.
            d.SendMessage(WM_COMMAND, CGeocsListDlg::IdRemove, 0);
            EXPECT_EQ(d.Grid().GetRowCount(), 2) << c.what;
            return IDOK;
        });
        EXPECT_EQ(asked, c.answer >= 0 ? QStringList{question} : QStringList{}) << c.what;
        // The entry already in removed shows that GetResult appends to this list and does not
        // clear it.
        QStringList rows, removed{"kept"};
        QString key;
        EXPECT_EQ(dlg.GetResult(rows, removed, key), 1);
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(removed, QStringList{"kept"} + c.removed) << c.what;
        EXPECT_EQ(key, c.key) << c.what;
    }
    // The only row removed leaves no selection and nothing to remove.
    QStringList one{"LL84"};
    CGeocsListDlg dlg;
    dlg.Setup(one, "LL84");
    Run(dlg, [&](CGeocsListDlg& d) {
        d.SendMessage(WM_COMMAND, CGeocsListDlg::IdRemove, 0);
        EXPECT_EQ(d.Grid().GetRowCount(), 0);
        EXPECT_EQ(d.GetSelectedIndex(), -1);
        EXPECT_FALSE(Enabled(d.RemoveButton()));
        return IDOK;
    });
    QStringList rows, removed;
    // A leftover value shows that GetResult empties the key when nothing is selected.
    QString key = "stale";
    dlg.GetResult(rows, removed, key);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(key, "");
}

TEST_F(GeocsListDlgTest, DoubleClickClosesWithThatRowAsTheKey)
{
    QStringList names{"UTM83-11", "LL84"};
    CGeocsListDlg dlg;
    dlg.Setup(names, "UTM83-11");
    // A real run, so that only the double click can end it with OK.
    dlgtest::RealModalRuns real;
    // The tap has to be arranged before DoModal, which does not return until the dialog closes.
    // Row 1 is LL84 while Setup selected UTM83-11, so the key checked below also proves that the
    // double click moved the selection.
    dlgtest::WhenModalUp([&] { Tap(dlg, 1, true); }, false);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    QStringList rows, removed;
    QString key;
    dlg.GetResult(rows, removed, key);
    EXPECT_EQ(key, "LL84");
}

TEST_F(GeocsListDlgTest, AddingTellsTheSelectionOnlyOfAStoredNewSystem)
{
    // The two flags differ on purpose: a new system sets both, a stored copy sets just the
    // definition flag, and adding a predefined system sets neither.
    struct Case
    {
        const char* what;
        int item;
        // Queues the answers after the menu's.
        std::function<void(GeocsListDlgTest&)> answers;
        QStringList rows;
        int newStored;
        int definitionStored;
    } const cases[] = {
        {"predefined", CGeocsListDlg::AddPredefined, [](GeocsListDlgTest& t) { t.QueuePredefined(IDOK); },
         {"LL84", "UTM83-10"}, 0, 0},
        {"predefined cancelled", CGeocsListDlg::AddPredefined,
         [](GeocsListDlgTest& t) { t.QueuePredefined(IDCANCEL); }, {"LL84"}, 0, 0},
        {"new, stored", CGeocsListDlg::AddNew,
         [](GeocsListDlgTest&) { QueueDetails([](CGeocsDetailsDlg& d) { FillValid(d); }); },
         {"LL84", "NEWTM:"}, 1, 1},
        {"new, cancelled", CGeocsListDlg::AddNew, [](GeocsListDlgTest&) { ModalScript::QueueAnswer(IDCANCEL); },
         {"LL84"}, 0, 0},
        // The copy is stored under its own key in place of the predefined row.
        {"copy, stored", CGeocsListDlg::AddCopy,
         [](GeocsListDlgTest& t) {
             t.offered = "BritishNatGrid";
             t.QueuePredefined(IDOK);
             // The editor's answer is queued behind the chooser's because a copy first picks the
             // predefined system and then opens the editor on it.
             QueueDetails([](CGeocsDetailsDlg& d) {
                 EXPECT_EQ(d.GetMode(), CGeocsDetailsDlg::ModeCopy);
                 // The copy needs a key of its own. SITE10 typed here is listed as SITE10: and
                 // replaces the BritishNatGrid row.
                 d.KeyBox().SetWindowText("SITE10");
             });
         },
         {"LL84", "SITE10:"}, 0, 1},
        // The predefined system added for the copy stays.
        {"copy, definition cancelled", CGeocsListDlg::AddCopy,
         [](GeocsListDlgTest& t) {
             t.offered = "BritishNatGrid";
             t.QueuePredefined(IDOK);
             QueueDetails([](CGeocsDetailsDlg&) {}, IDCANCEL);
         },
         {"LL84", "BritishNatGrid"}, 0, 0},
    };
    for (const Case& c : cases) {
        // The copy cases change the offered key, so it is set back before each run.
        offered = "UTM83-10";
        QStringList names{"LL84"};
        CGeocsListDlg dlg;
        dlg.Setup(names, "LL84");
        int rowsAfter = -1;
        Run(dlg, [&](CGeocsListDlg& d) {
            // The menu is the first box that Add opens, so its answer goes into the queue ahead of
            // those of the case.
            menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
                EXPECT_EQ(m.GetTitle(), CLoadStr(CGeocsListDlg::TextAddTitle));
                EXPECT_EQ(m.GetKeepButtons(), 0);
                EXPECT_EQ(m.GetItemCount(), 3);
                EXPECT_EQ(m.GetItemLabel(2), CLoadStr(CGeocsListDlg::TextAddCopy));
                m.ChooseItem(c.item);
                return CMenu1Dlg::ResultChosen;
            });
            c.answers(*this);
            d.SendMessage(WM_COMMAND, CGeocsListDlg::IdAdd, 0);
            rowsAfter = d.Grid().GetRowCount();
            return IDOK;
        });
        QStringList rows, removed;
        QString key;
        dlg.GetResult(rows, removed, key);
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(dlg.IsNewSystemStored(), c.newStored) << c.what;
        EXPECT_EQ(dlg.IsDefinitionStored(), c.definitionStored) << c.what;
        // What was added is selected; a cancelled copy leaves the grid unfilled.
        const bool refilled = QString(c.what) != "copy, definition cancelled";
        // For the cancelled copy the result holds two keys, LL84 and BritishNatGrid, while the
        // grid still shows 1 row. The other cases show as many rows as the result has keys.
        EXPECT_EQ(rowsAfter, refilled ? int(c.rows.size()) : 1) << c.what;
        EXPECT_EQ(key, c.rows.size() > 1 ? c.rows.last() : QString("LL84")) << c.what;
    }
    // Asks the dictionary itself, after the dialogs are gone, whether the copy was really stored.
    EXPECT_EQ(CGeoCoordSys::Exists("SITE10:"), 1);
}

TEST_F(GeocsListDlgTest, EditStoresTheUserSystemAndACopyOfAnUneditableSystemIsRefused)
{
    UseDictionaryWithUnshowableDatum();
    offered = kUnshowable;
    QStringList names{"MINE:"};
    CGeocsListDlg dlg;
    dlg.Setup(names, "MINE:");
    // Its datum shift is one the editor cannot take.
    CGeoCoordSys offeredSystem;
    offeredSystem.SetKeyName(offered);
    // Precondition of the refusal below: with an editable datum technique the copy would open the
    // editor and not the message.
    ASSERT_EQ(CGeoCoordSys::IsEditableDatumTechnique(offeredSystem.GetDatumTechnique()), 0);
    QStringList messages;
    Run(dlg, [&](CGeocsListDlg& d) {
        QueueDetails([](CGeocsDetailsDlg& details) {
            EXPECT_EQ(details.GetMode(), CGeocsDetailsDlg::ModeEdit);
            Type(details, 29, "700000");
            // Queued while the editor is still up, so that it is next in line when the notice
            // follows, ahead of the menu answer queued further down.
            ModalScript::QueueAnswer(IDOK); // the restart notice
        });
        d.SendMessage(WM_COMMAND, CGeocsListDlg::IdEdit, 0);

        menutest::QueueMenuAnswer([](CMenu1Dlg& m) {
            m.ChooseItem(CGeocsListDlg::AddCopy);
            return CMenu1Dlg::ResultChosen;
        });
        QueuePredefined(IDOK);
        ModalScript::QueueAnswer([&](CDialog* box, const QString& text) {
            auto* shown = dynamic_cast<CXGDialog*>(box);
            // A box of another type gives an empty title, which makes the comparison below fail.
            messages << (shown ? shown->GetTitle() : QString()) + ": " + text;
            return IDOK;
        });
        d.SendMessage(WM_COMMAND, CGeocsListDlg::IdAdd, 0);
        return IDOK;
    });
    EXPECT_EQ(messages, QStringList{CLoadStr(CGeocsListDlg::TextCopyTitle) + ": "
                                    + CLoadStr(CGeocsListDlg::TextNotEditable)});
    EXPECT_EQ(dlg.IsNewSystemStored(), 0);
    // This flag comes from the edit alone, since the refused copy stored nothing.
    EXPECT_EQ(dlg.IsDefinitionStored(), 1);
    // CS_csdef returns an allocated definition or null; the caller has to release it with CS_free.
    // Reading it back shows that the typed 700000 reached the dictionary.
    CsCsdef* def = CS_csdef("MINE:");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->x_off, 700000.0);
    CS_free(def);
    QStringList rows, removed;
    QString key;
    dlg.GetResult(rows, removed, key);
    // As with a cancelled copy, the predefined system picked for the refused copy stays in the
    // list.
    EXPECT_EQ(rows, QStringList({"MINE:", kUnshowable}));
}

} // namespace
