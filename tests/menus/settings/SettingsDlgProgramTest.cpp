// The settings dialog in the running program with a project open: the
// reference-point row and the GNSS manager's own flags.
#include <gtest/gtest.h>

#include "menus/settings/SettingsDlg.h"
#include "app/commands/CommandsFixture.h"
#include "gnss/core/G2.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

namespace {

using Item = CSettingsDlg::Item;

class SettingsInProgram : public cmdtest::RunningApp
{
protected:
    void Choose(CSettingsDlg& dlg, Item item, int value)
    {
        auto* list = static_cast<COptionTreeItemComboBox*>(dlg.ItemOf(item));
        ASSERT_NE(list, nullptr);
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
    for (const Step& s : {Step{Item::RefModeTs, 4, true}, Step{Item::RefModeGs, 4, true},
                          Step{Item::RefModeTs, 1, true}, Step{Item::RefModeGs, 6, false},
                          Step{Item::RefModeGs, 4, true}, Step{Item::RefModeGs, 0, false}}) {
        SCOPED_TRACE(int(s.list) * 100 + s.mode);
        Choose(*dlg, s.list, s.mode);
        EXPECT_EQ(!point->IsHidden(), s.shown);
        EXPECT_EQ(dlg->Tree().IsItemShown(point), s.shown ? TRUE : FALSE);
    }
    Choose(*dlg, Item::RefModeTs, 4);
    auto* edit = static_cast<COptionTreeItemEdit*>(point);
    edit->SetEditText(" 1001 ");
    dlg->Tree().SendNotify(OTN_ITEMCHANGED, edit);
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_EQ(app->PendingSetting("STAKING", "RefPnt"), "1001");
    EXPECT_EQ(app->PendingSetting("STAKING", "RefModeTS"), "4");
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
    box->SetCheck(before ? 0 : 1);
    dlg->Tree().SendNotify(OTN_ITEMCHANGED, box);
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_EQ(g2->m_SkipModemSetting, before ? 0 : 1);
    // And Korvath.ini has it for the next start.
    g2->m_SkipModemSetting = before;
    app->LoadSettings();
    EXPECT_EQ(g2->m_SkipModemSetting, before ? 0 : 1);
}

} // namespace
