// The logging sessions of a session-based receiver, with a driver that lists
// and applies them, and how the program opens the logging dialogs: from the
// task menu and from the offer after connecting, for each model family.
#include <gtest/gtest.h>

#include "RawLoggingSupport.h"
#include "gnss/dialogs/GPSDlgLogCtrl.h"
#include "gnss/dialogs/GPSDlgLogCtrlCHC.h"
#include "gnss/dialogs/RawLoggingDialogs.h"
#include "gnss/dialogs/TreePageItems.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

using namespace logtest;
using S = CGPSDlgLogCtrlCHC;

namespace {

// Tests fill media.sessions before connecting, then work the dialog through its own handlers. The
// driver calls end up in the call log, which is where the applied values are checked.
class LogSessions : public LogTest
{
public:
    // Runs the dialog as it opens (its sessions loaded), act working it; a
    // dialog that act ends is left alone.
    void run(const std::function<void(S&)>& act)
    {
        S dlg(g2);
        // The answer has to be queued before DoModal, because act runs inside that call. Capturing
        // dlg and act by reference works since both outlive it.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            dlg.WindowProc(S::MsgLoad, 0, 0);
            act(dlg);
            // 99 is neither IDOK nor IDCANCEL, so it can't be taken for a button; tests ask
            // Closed() whether the dialog ended itself.
            return 99;
        });
        dlg.DoModal();
    }
    // Row 0 is the header, so the first session is row 1.
    static void click(S& dlg, int row, bool twice = false) { dlg.OnRowClicked(row, twice); }
    static int Selected(S& dlg, S::Item which)
    {
        return treepage::SelectedData(treepage::Combo(dlg.ItemAt(which)));
    }
    // Keeps just the apply commands, in call order, so loading and other driver traffic can't
    // disturb an exact comparison.
    QStringList applied()
    {
        QStringList out;
        for (const QString& c : calls.take())
            if (c.startsWith("SetLogSession"))
                out << c;
        return out;
    }
};

TEST_F(LogSessions, OneSessionOpensItsViewAndOkCloses)
{
    media.sessions = {Session(3, QStringLiteral("DAILY"), 1, 16, 0)};
    ASSERT_TRUE(connectModel(kChcSessions));
    bool ended = false;
    run([&](S& dlg) {
        // View 1 is the settings of one session and view 0 the list; a single session skips the
        // list.
        EXPECT_EQ(dlg.View(), 1);
        ASSERT_NE(dlg.Selected(), nullptr);
        EXPECT_EQ(dlg.ItemAt(S::ItRoot)->GetLabel(), CLoadStr(S::TextRoot).replace("%d", "3"));
        EXPECT_EQ(Selected(dlg, S::ItFirst), 1);
        EXPECT_EQ(Selected(dlg, S::ItFormat), 1);
        EXPECT_EQ(Selected(dlg, S::ItInterval), 16);
        EXPECT_EQ(Selected(dlg, S::ItSecond), 0);
        treepage::Edit(dlg.ItemAt(S::ItName))->SetEditText(QStringLiteral("WEEKLY"));
        treepage::Combo(dlg.ItemAt(S::ItInterval))->SelectByData(512, TRUE);
        dlg.OnOK();
        // Read in here because the dialog is local to run and gone once it returns.
        ended = dlg.Closed();
    });
    EXPECT_TRUE(ended);
    // The name and the interval (16 to 512) were edited; the other values go out as they were
    // loaded.
    EXPECT_EQ(applied(), QStringList{"SetLogSession 3 WEEKLY 1 1 512 0"});
    // The driver's list keeps the applied values.
    G2DataFileCHC* kept = g2.GetDriver()->m_FileListCHC.GetAt(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_Name, QLatin1String("WEEKLY"));
}

TEST_F(LogSessions, SeveralSessionsReturnToTheListWithTheSameSelection)
{
    // The numbers skip from 2 to 5 so that row 3 must show the session's own number, not its row.
    media.sessions = {Session(1, QStringLiteral("A"), 0, 16, 1), Session(2, QStringLiteral("B"), 1, 64, 0),
                      Session(5, QStringLiteral("C"), 7, 1024, 2)};
    ASSERT_TRUE(connectModel(kChcSessions));
    run([&](S& dlg) {
        EXPECT_EQ(dlg.View(), 0);
        ASSERT_EQ(dlg.Grid().GetRowCount(), 4);
        const QStringList headers{dlg.Grid().GetItemText(0, 0), dlg.Grid().GetItemText(0, 1),
                                  dlg.Grid().GetItemText(0, 2), dlg.Grid().GetItemText(0, 3)};
        EXPECT_EQ(headers, (QStringList{CLoadStr(S::TextNumber), CLoadStr(S::TextName), CLoadStr(S::TextFirst),
                                        CLoadStr(S::TextSecond)}));
        const QString on = CLoadStr(S::TextOn), off = CLoadStr(S::TextOff), other = CLoadStr(S::TextOther);
        EXPECT_EQ(dlg.Grid().GetItemText(1, 2), off);
        EXPECT_EQ(dlg.Grid().GetItemText(1, 3), on);
        EXPECT_EQ(dlg.Grid().GetItemText(2, 2), on);
        EXPECT_EQ(dlg.Grid().GetItemText(3, 0), QLatin1String("5"));
        // Odd values read differently by column: session 5 has 7 in the first, shown as other, and
        // 2 in the second, shown as off.
        EXPECT_EQ(dlg.Grid().GetItemText(3, 2), other);
        EXPECT_EQ(dlg.Grid().GetItemText(3, 3), off);
        // Nothing chosen yet: OK is off and does nothing.
        EXPECT_FALSE(dlg.GetLeftButton()->IsWindowEnabled());
        dlg.OnOK();
        EXPECT_EQ(dlg.View(), 0);
        // A value other than 0 and 1 selects the nearest entry.
        click(dlg, 3);
        // A single click just selects and enables OK; it takes OK to leave the list.
        EXPECT_TRUE(dlg.GetLeftButton()->IsWindowEnabled());
        dlg.OnOK();
        EXPECT_EQ(dlg.View(), 1);
        // Session 5 holds 7 here, and of the entries 0 and 1 the nearer is 1.
        EXPECT_EQ(Selected(dlg, S::ItFirst), 1);
        // Cancel in the session view goes back to the list.
        dlg.OnCancel();
        EXPECT_EQ(dlg.View(), 0);
        // A double click opens the session at once, without OK.
        click(dlg, 2, true);
        EXPECT_EQ(dlg.View(), 1);
        treepage::Combo(dlg.ItemAt(S::ItSecond))->SelectByData(1, TRUE);
        dlg.OnOK();
        // With several sessions OK applies and goes back to the list, where the one-session dialog
        // would close.
        EXPECT_EQ(dlg.View(), 0);
        EXPECT_EQ(dlg.Grid().GetSelectedRange(), CCellRange(2, 0, 2, 3));
        EXPECT_EQ(dlg.Grid().GetItemText(2, 3), on);
        EXPECT_FALSE(dlg.Closed());
    });
    // One line in all: opening session 5 and cancelling it applied nothing.
    EXPECT_EQ(applied(), QStringList{"SetLogSession 2 B 1 1 64 1"});
    EXPECT_EQ(calls.count("RequestLogSessions"), 0); // taken already
}

TEST_F(LogSessions, NoSessionsShowOnlyTheHeader)
{
    ASSERT_TRUE(connectModel(kChcSessions));
    run([&](S& dlg) {
        EXPECT_EQ(dlg.View(), 0);
        EXPECT_EQ(dlg.Grid().GetRowCount(), 1);
        EXPECT_FALSE(dlg.GetLeftButton()->IsWindowEnabled());
        // The sessions are asked for once.
        dlg.WindowProc(S::MsgLoad, 0, 0);
        dlg.OnCancel();
        EXPECT_TRUE(dlg.Closed());
    });
    EXPECT_EQ(calls.count("RequestLogSessions"), 1);
}

TEST_F(LogSessions, TheTaskMenuOpensTheDialogOfTheModelsFamily)
{
    managerServices().runRawLoggingDialog = [this](bool chc) { RunRawLoggingDialog(g2, chc); };
    struct Case
    {
        std::uint32_t model;
        bool sessions;
    };
    for (const Case& c : {Case{kGeneric, false}, Case{kChcSessions, true}}) {
        ASSERT_TRUE(connectModel(c.model));
        // Stays false when no dialog opens at all, so that fails the check as well.
        bool right = false;
        QueueMenu(nullptr, 4);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            right = c.sessions ? dynamic_cast<S*>(d) != nullptr : dynamic_cast<CGPSDlgLogCtrl*>(d) != nullptr;
            return IDCANCEL;
        });
        g2.ShowTaskMenu();
        EXPECT_TRUE(right) << std::hex << c.model;
        // Each model needs a fresh connection, so the current one ends before the next pass.
        g2.Disconnect(1, 0);
    }
}

TEST_F(LogSessions, TheOfferAfterConnectingOpensTheDialogOfTheModelsFamily)
{
    managerServices().runRawLoggingDialog = [this](bool chc) { RunRawLoggingDialog(g2, chc); };
    // Set before connecting, because the offer and the dialog it opens both run within
    // connectModel.
    g2.m_PromptRawLogging = 1;
    struct Case
    {
        std::uint32_t model;
        int answer;
        const char* opened; // null: none
    };
    for (const Case& c : {Case{kGeneric, IDOK, "log"}, Case{kChcSessions, IDOK, "sessions"}, Case{kGeneric, IDCANCEL, nullptr}}) {
        QString opened;
        prompts.clear();
        answer(c.answer);
        // A declined offer should open nothing, so no dialog answer is queued that a later pass
        // could pick up.
        if (c.opened)
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                // Any unexpected dialog is recorded as "other", so the comparison fails instead of
                // passing unnoticed.
                opened = dynamic_cast<S*>(d) ? "sessions" : dynamic_cast<CGPSDlgLogCtrl*>(d) ? "log" : "other";
                return IDCANCEL;
            });
        ASSERT_TRUE(connectModel(c.model));
        // The offer appears exactly once per connection, whichever the family and the answer.
        EXPECT_EQ(prompts, QStringList{CLoadStr(15141)});
        EXPECT_EQ(opened, c.opened ? QString::fromLatin1(c.opened) : QString());
        g2.Disconnect(1, 0);
    }
}

} // namespace
