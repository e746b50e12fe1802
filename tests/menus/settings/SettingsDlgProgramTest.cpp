// The settings dialog in the running program with a project open: the
// reference-point row and the GNSS manager's own flags.
#include <gtest/gtest.h>

#include "menus/settings/SettingsDlg.h"
#include "app/commands/CommandsFixture.h"
#include "gnss/core/G2.h"
#include "stakeout/StkManager.h"
#include "tools/HiDpi.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

namespace {

using Item = CSettingsDlg::Item;

// Works the settings dialog in the running program, where the open project supplies the points
// that the reference rows need. Each test opens the dialog through the application, changes rows
// and announces each change to the tree, then calls ApplyAll and looks at the pending settings,
// the stake manager or the GNSS manager.
class SettingsInProgram : public cmdtest::RunningApp
{
protected:
    void Choose(CSettingsDlg& dlg, Item item, int value)
    {
        auto* list = static_cast<COptionTreeItemComboBox*>(dlg.ItemOf(item));
        ASSERT_NE(list, nullptr);
        // Selecting by data does not stand for the user's change by itself; the notification below
        // does, and the dialog shows or hides its rows on it. The check between them makes sure
        // that the list offers the value at all.
        list->SelectByData(value, TRUE);
        ASSERT_EQ(int(list->GetItemData(list->GetCurSel())), value);
        dlg.Tree().SendNotify(OTN_ITEMCHANGED, list);
    }
};

TEST_F(SettingsInProgram, TheReferencePointShowsWhileEitherListAsksForIt)
{
    CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeStaking);
    COptionTreeItem* point = dlg->ItemOf(Item::RefPoint);
    ASSERT_NE(point, nullptr) << "a project's points are open";
    struct Step
    {
        Item list;
        int mode;
        bool shown;
    };
    EXPECT_TRUE(point->IsHidden());
    // The steps build on each other, since each changes one list and the other keeps its mode.
    // After both are at 4, setting TS to 1 leaves the row shown because GS still asks for it; GS 6
    // then hides it.
    for (const Step& s : {Step{Item::RefModeTs, 4, true}, Step{Item::RefModeGs, 4, true},
                          Step{Item::RefModeTs, 1, true}, Step{Item::RefModeGs, 6, false},
                          Step{Item::RefModeGs, 4, true}, Step{Item::RefModeGs, 0, false}}) {
        // List and mode in one number, the last two digits being the mode.
        SCOPED_TRACE(int(s.list) * 100 + s.mode);
        Choose(*dlg, s.list, s.mode);
        EXPECT_EQ(!point->IsHidden(), s.shown);
        EXPECT_EQ(dlg->Tree().IsItemShown(point), s.shown ? TRUE : FALSE);
    }
    Choose(*dlg, Item::RefModeTs, 4);
    auto* edit = static_cast<COptionTreeItemEdit*>(point);
    // The spaces are there on purpose: the stored name must come out trimmed, as 1001.
    edit->SetEditText(" 1001 ");
    dlg->Tree().SendNotify(OTN_ITEMCHANGED, edit);
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_EQ(app->PendingSetting("STAKING", "RefPnt"), "1001");
    EXPECT_EQ(app->PendingSetting("STAKING", "RefModeTS"), "4");
}

// The reference line of two job points (mode 7, "Ref. line" in either list):
// its two edits show while a list asks for it, and OK hands the names to the
// stake manager. The staking page at 640x480 with the line shown is kept for
// looking at.
TEST_F(SettingsInProgram, TheReferenceLineShowsWhileEitherListAsksForIt)
{
    app->ScreenWidth = 640;
    app->ScreenHeight = 480;
    // Screen size and scaling come before the dialog is made, so that it is built for 640x480.
    app->GetHiDpi()->InitScaling(640, 480);
    CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeStaking);
    dlg->GetWidget()->resize(640, 480);
    COptionTreeItem* point = dlg->ItemOf(Item::RefPoint);
    COptionTreeItem* first = dlg->ItemOf(Item::RefLine1);
    COptionTreeItem* second = dlg->ItemOf(Item::RefLine2);
    ASSERT_NE(first, nullptr) << "a project's points are open";
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetLabel(), CLoadStr(29005));
    EXPECT_EQ(second->GetLabel(), CLoadStr(29006));
    // Point names are typed (or picked) here: the rows are never read-only.
    for (COptionTreeItem* edit : {point, first, second}) {
        EXPECT_FALSE(edit->IsItemReadOnly()) << edit->GetLabel().toStdString();
        EXPECT_EQ(static_cast<COptionTreeItemEdit*>(edit)->GetFlags(), 312u);
    }
    struct Step
    {
        Item list;
        int mode;
        bool line, point;
    };
    // Traced through both lists: GS 7 shows the line, TS 4 adds the point, GS 0 takes the line
    // away and leaves the point, and TS 7 swaps the point for the line.
    for (const Step& s : {Step{Item::RefModeTs, 1, false, false}, Step{Item::RefModeGs, 7, true, false},
                          Step{Item::RefModeTs, 4, true, true}, Step{Item::RefModeGs, 0, false, true},
                          Step{Item::RefModeTs, 7, true, false}}) {
        SCOPED_TRACE(int(s.list) * 100 + s.mode);
        Choose(*dlg, s.list, s.mode);
        for (COptionTreeItem* edit : {first, second}) {
            EXPECT_EQ(!edit->IsHidden(), s.line);
            EXPECT_EQ(dlg->Tree().IsItemShown(edit), s.line ? TRUE : FALSE);
        }
        EXPECT_EQ(!point->IsHidden(), s.point);
    }
    auto* list = static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(Item::RefModeTs));
    EXPECT_EQ(list->GetLBText(list->GetCurSel()), CLoadStr(29004));

    // The scroll and the event run come before the picture, or it could show the tree at its
    // earlier position.
    dlg->Tree().EnsureVisible(second);
    QCoreApplication::processEvents();
    dlg->GetWidget()->grab().save(cmdtest::ScreenshotPath("settings_staking_refline_640x480"));

    static_cast<COptionTreeItemEdit*>(first)->SetEditText(" 101 ");
    static_cast<COptionTreeItemEdit*>(second)->SetEditText("102");
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_EQ(app->PendingSetting("STAKING", "RefModeTS"), "7");
    EXPECT_EQ(app->PendingSetting("STAKING", "RefLine1"), "101");
    EXPECT_EQ(app->PendingSetting("STAKING", "RefLine2"), "102");
    ASSERT_NE(app->GetStakeManager(), nullptr);
    // ApplyAll has to reach the live manager as well as the settings, so that staking uses the new
    // line without a restart.
    EXPECT_EQ(app->GetStakeManager()->GetRefLine1(), "101");
    EXPECT_EQ(app->GetStakeManager()->GetRefLine2(), "102");
    EXPECT_EQ(app->GetStakeManager()->RefModeTS, 7);
}

TEST_F(SettingsInProgram, GnssFlagsGoToTheManager)
{
    G2* g2 = app->GetG2();
    ASSERT_NE(g2, nullptr);
    const int before = g2->m_SkipModemSetting;
    CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
    auto* box = static_cast<COptionTreeItemCheckBox*>(dlg->ItemOf(Item::SkipModemSetting));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCheck() ? 1 : 0, before);
    // Flipped from whatever the manager holds, so the test does not depend on the default.
    box->SetCheck(before ? 0 : 1);
    dlg->Tree().SendNotify(OTN_ITEMCHANGED, box);
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_EQ(g2->m_SkipModemSetting, before ? 0 : 1);
    // And Korvath.ini has it for the next start.
    g2->m_SkipModemSetting = before;
    // The manager was just set back to its old value, so only a value read from the file can bring
    // the new one.
    app->LoadSettings();
    EXPECT_EQ(g2->m_SkipModemSetting, before ? 0 : 1);
}

} // namespace
