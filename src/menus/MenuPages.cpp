// The settings, calculations, staking, data management, import and export,
// transformation and rotate/translate pages of the menu tree.
#include "menus/Menu1Dlg.h"
#include "menus/MenuApp.h"
#include "menus/MenuHost.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCView.h"

namespace {

// A feature whose result the page does not read.
template <class F>
std::function<int()> Void(F f)
{
    // f is copied into the closure, so the closure does not refer back to Void's own argument. The
    // fixed 0 lets a feature without a result fit RunAction, which takes an int-returning
    // function.
    return [f] {
        f();
        return 0;
    };
}

// StakingItems uses this to hide the four layout entries: types 4 and 32 count as rovers, every
// other number does not.
bool IsRover(int type)
{
    return type == 4 || type == 32;
}

// The traverse measured with the total station, defined and closed on a
// known point: the tree has no survey page, and the closure is a
// calculation.
constexpr int kTraverseClosure = 14;

} // namespace

// Builds a fresh dialog on each call, fills it from the frame and the items, runs it and copies
// out the choice. The return value is the dialog's result code. chosenId is written whatever that
// result is, so a caller must test the result before it acts on the id.
int CMenuApp::RunPageMenu(const Frame& frame, const std::vector<Item>& items, int* chosenId, QString* label)
{
    CMenu1Dlg dlg;
    dlg.SetTitle(CLoadStr(frame.title));
    // An empty help page leaves the dialog without a SetHelpPage call, as with the frame Page17
    // passes.
    if (!frame.helpPage.isEmpty())
        dlg.SetHelpPage(frame.helpPage);
    dlg.SetButtonLayout(frame.layout);
    // Only layouts 2 and 5 change a bottom button here. Any other layout, such as the 6 of
    // TransformationPage, keeps what SetButtonLayout set up.
    if (frame.layout == 2)
        dlg.SetRightButton(QString(), 2922, -1);
    else if (frame.layout == 5)
        dlg.SetLeftButton(CLoadStr(20330), 2712, -1);
    // Buttons are added in list order, while the id travels with its item. Reordering a list
    // therefore moves the buttons without changing what they do.
    for (const Item& item : items)
        dlg.AddItem(CLoadStr(item.label), item.id, item.bitmap, item.subMenu, 1);
    const int result = dlg.RunMenu(1);
    *chosenId = dlg.GetChosenId();
    // label is optional, and every page below passes nullptr. When given, it becomes empty if the
    // chosen index lies outside the items, so no text of an earlier choice stays in it.
    if (label) {
        const int index = dlg.GetChosenIndex();
        *label = index >= 0 && index < dlg.GetItemCount() ? dlg.GetItemLabel(index) : QString();
    }
    return result;
}

// Turns a menu result into page-stack work. Cancel goes back one page, OK clears the whole stack,
// and only a chosen item returns true. After false the stack has already been handled, so the
// caller just returns and must not pop again.
bool CMenuApp::ChosenOrBottom(int result)
{
    if (result == CMenu1Dlg::ResultCancel)
        PopPage();
    else if (result == CMenu1Dlg::ResultOk)
        ClearPages();
    return result == CMenu1Dlg::ResultChosen;
}

// Each entry is label text, id and bitmap, with an optional submenu mark. The ids must match the
// cases in SettingsPage, since an id without a case falls to default and the button does nothing.
std::vector<CMenuApp::Item> CMenuApp::SettingsItems() const
{
    return {{20404, 0, 3049}, {20402, 1, 3050}, {20483, 3, 3052}, {20414, 4, 3053},
            {28961, 6, 3556}, {16485, 9, 380},  {20406, 5, 3054}};
}

void CMenuApp::SettingsPage()
{
    // The guard lives until the function returns, so both the menu and the action started from it
    // run within its scope.
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    // No case uses -1, so the switch does nothing unless RunPageMenu delivers a real id.
    int id = -1;
    if (!ChosenOrBottom(RunPageMenu({20337, QStringLiteral("settings_menu.htm")}, SettingsItems(), &id, nullptr)))
        return;
    switch (id) {
    case 0: RunAction(MenuAction::Leave, Void([&host] { host.ShowSettingsDlg(0); })); break;
    // The host's own int goes back to RunAction here, in contrast to the fixed 0 from Void.
    // Wrapping this call in Void would lose that result.
    case 1: RunAction(MenuAction::FeatureClearOnOne, [&host] { return host.RunUnitsPage(); }); break;
    // Accepted and applied, the choice is seen on the map.
    case 3: RunAction(MenuAction::FeatureClearOnOne, [&host] { return host.RunJobCoordSysSelection(); }); break;
    case 4: RunAction(MenuAction::FeatureClearOnOne, [&host] { return host.RunKeyMapDlg(); }); break;
    case 6: RunAction(MenuAction::FeatureClearOnOne, [&host] { return host.ChooseLanguage(); }); break;
    case 9: RunAction(MenuAction::FeatureClearOnOne, [&host] { return host.RunAutomapLibrary(); }); break;
    case 5: RunAction(MenuAction::FeatureClearOnOne, [&host] { return host.RunJobInfoPage(); }); break;
    default: break;
    }
}

// The submenu mark 1 stands on ids 4 and 11, the two entries that CalculationsPage answers with a
// page push. The last entry shares kTraverseClosure with the switch, so the two cannot drift
// apart.
std::vector<CMenuApp::Item> CMenuApp::CalculationsItems() const
{
    return {{19015, 0, 2923},    {19019, 1, 2926},  {19017, 2, 2924},  {19042, 10, 2928},
            {20462, 4, 3067, 1}, {20412, 11, 3061, 1}, {20411, 13, 3056}, {20464, 5, 3068},
            {20466, 6, 2930},    {20468, 7, 2929},  {20472, 9, 2925},  {20413, 12, 3062},
            {20392, kTraverseClosure, 3704}};
}

void CMenuApp::CalculationsPage()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    int id = -1;
    if (!ChosenOrBottom(
            RunPageMenu({20342, QStringLiteral("calculations_menu.htm")}, CalculationsItems(), &id, nullptr)))
        return;
    switch (id) {
    case 0: RunAction(MenuAction::Leave, Void([&host] { host.EnterPickIntoEdit(); })); break;
    case 1: RunAction(MenuAction::Leave, Void([&host] { host.ShowTravIntersect(); })); break;
    case 2: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowOffsetIntersectBar(); })); break;
    case 10: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowTapeDlg(); })); break;
    // A push carries no feature, hence the nullptr. The third argument names the page to open.
    case 4: RunAction(MenuAction::Push, nullptr, MenuPageRotateTranslate); break;
    case 11: RunAction(MenuAction::Push, nullptr, MenuPageTransformation); break;
    case 13: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowDrawToolbar(); })); break;
    case 5: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowCurveEditor(); })); break;
    case 6: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowAreaCalcDlg(); })); break;
    case 7: RunAction(MenuAction::Leave, Void([&host] { host.ShowTriangleDlg(); })); break;
    case 9: RunAction(MenuAction::Stay, Void([&host] { host.RunCalculator(); })); break;
    case 12: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowPatternToolbar(); })); break;
    case kTraverseClosure: RunAction(MenuAction::Leave, Void([&host] { host.RunTraverseDefinition(); })); break;
    default: break;
    }
}

// The list is rebuilt on each call from the instrument's present state. A rover gets six entries:
// 0, 1, 6, 3, 2, 4. Another instrument for which CanAutoLocate(0) is not 0 gets ten, with 7 to 10
// placed after the first. For a rover CanAutoLocate is not even asked.
std::vector<CMenuApp::Item> CMenuApp::StakingItems() const
{
    CMenuHost& host = GetMenuHost();
    // Wall, pipe, floor and ceiling need an instrument that finds the
    // target itself.
    const bool layout = !IsRover(host.GetInstrumentType()) && host.CanAutoLocate(0) != 0;
    std::vector<Item> items{{19027, 0, 2943}};
    if (layout) {
        items.push_back({15585, 7, 3318});
        items.push_back({15653, 8, 3351});
        items.push_back({15586, 9, 3319});
        items.push_back({15587, 10, 3317});
    }
    // Appended after the optional block, so these five close the list in either case. Their
    // positions shift by four, but their ids stay the same.
    items.insert(items.end(), {{19028, 1, 2946}, {19029, 6, 3229}, {24759, 3, 3075}, {20364, 2, 3074}, {20366, 4, 3076}});
    return items;
}

void CMenuApp::StakingPage()
{
    NDCRedrawGuard guard;
    // Comes before the menu is built, because StakingItems asks the host about the instrument. A
    // refusal returns without running the menu or any of this function's own page-stack calls.
    if (!RequireInstrument())
        return;
    CMenuHost& host = GetMenuHost();
    int id = -1;
    if (!ChosenOrBottom(RunPageMenu({19026, QStringLiteral("staking_menu.htm")}, StakingItems(), &id, nullptr)))
        return;
    // Makes the feature for one layout entry. mode is captured by value because the parameter is
    // gone once stakeIn returns. The mode has to be set before StakePoint, which takes no argument
    // and so cannot be told the mode directly.
    auto stakeIn = [&host](int mode) {
        return Void([&host, mode] {
            host.SetPointStakeMode(mode);
            host.StakePoint();
        });
    };
    switch (id) {
    case 0:
        RunAction(MenuAction::ClearThenFeature, Void([&host] {
                      // Plain point staking resets the mode first, so that a mode set earlier by
                      // one of the entries 7 to 10 does not carry over into it.
                      host.ResetPointStakeMode();
                      host.StakePoint();
                  }));
        break;
    // The mode numbers do not follow the ids: 7, 8, 9 and 10 give modes 4, 5, 2 and 3. Keep the
    // pairs together when adding an entry.
    case 7: RunAction(MenuAction::ClearThenFeature, stakeIn(4)); break;
    case 8: RunAction(MenuAction::ClearThenFeature, stakeIn(5)); break;
    case 9: RunAction(MenuAction::ClearThenFeature, stakeIn(2)); break;
    case 10: RunAction(MenuAction::ClearThenFeature, stakeIn(3)); break;
    case 1: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.StakeLine(); })); break;
    case 6: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowStakeHeightDlg(0); })); break;
    case 3: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.ShowStakeList(); })); break;
    case 2:
        RunAction(MenuAction::ClearThenFeature, Void([&host] {
                      // The bar appears only when the surface selection returns 1. Any other
                      // result ends the feature quietly, and RunAction gets 0 from Void either
                      // way.
                      if (host.RunSurfaceSelect() == 1)
                          host.ShowStakeBarFree();
                  }));
        break;
    case 4: RunAction(MenuAction::ClearThenFeature, Void([&host] { host.StakeAlignment(); })); break;
    default: break;
    }
}

std::vector<CMenuApp::Item> CMenuApp::DataManagementItems() const
{
    return {{20439, 0, 3078}, {20484, 1, 3079}, {20447, 2, 3080}};
}

void CMenuApp::DataManagementPage()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    int id = -1;
    if (!ChosenOrBottom(
            RunPageMenu({20348, QStringLiteral("data_management_menu.htm")}, DataManagementItems(), &id, nullptr)))
        return;
    switch (id) {
    case 0: RunAction(MenuAction::Leave, Void([&host] { host.ShowPointsDatabase(); })); break;
    // The same manager is opened from ImportExportPage, there with 1, 1, 1 or 1, 1, 2 and with its
    // result passed on. Here the result is dropped.
    case 1: RunAction(MenuAction::Leave, Void([&host] { host.OpenBackgroundManager(1, 0, 0); })); break;
    case 2: RunAction(MenuAction::Leave, Void([&host] { host.ShowSurfaceManager(); })); break;
    default: break;
    }
}

// The ids are out of numeric order because the list follows the display. Id 1005 stands apart from
// the run 0 to 9 and is the only entry with the submenu mark.
std::vector<CMenuApp::Item> CMenuApp::ImportExportItems() const
{
    // The Shapefile and KML exports have their commands only here.
    return {{20428, 0, 3082}, {20417, 1, 3083}, {20420, 2, 3084}, {20421, 3, 3085}, {20419, 6, 3087},
            {21898, 4, 3090}, {16354, 5, 3091}, {20418, 7, 3086}, {20416, 8, 3088}, {20422, 9, 3089},
            {20373, 1005, 3077, 1}};
}

void CMenuApp::ImportExportPage()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    int id = -1;
    if (!ChosenOrBottom(
            RunPageMenu({20350, QStringLiteral("Import_Export_Menu.htm")}, ImportExportItems(), &id, nullptr)))
        return;
    // Shared by ids 0 to 8, whose features all return an int that RunAction receives. Ids 9 and
    // 1005 return nothing to the page and go through Void with actions of their own.
    const MenuAction once = MenuAction::FeatureClearOnOne;
    switch (id) {
    case 0: RunAction(once, [&host] { return host.RunImportXyzDialog(); }); break;
    case 1: RunAction(once, [&host] { return host.ExportAscii(); }); break;
    case 2: RunAction(once, [&host] { return host.OpenBackgroundManager(1, 1, 1); }); break;
    case 3: RunAction(once, [&host] { return host.RunExportDxfDialog(); }); break;
    case 6: RunAction(once, [&host] { return host.ExportLandXml(); }); break;
    case 4: RunAction(once, [&host] { return host.ExportShapefile(); }); break;
    case 5: RunAction(once, [&host] { return host.ExportKml(); }); break;
    // Differs from id 2 only in the last argument, 2 instead of 1.
    case 7: RunAction(once, [&host] { return host.OpenBackgroundManager(1, 1, 2); }); break;
    case 8: RunAction(once, [&host] { return host.ShowTemplateOpenToolbar(); }); break;
    case 9: RunAction(MenuAction::Leave, Void([&host] { host.ShowTemplateSaveToolbar(); })); break;
    case 1005: RunAction(MenuAction::Stay, Void([&host] { host.RunCutSheetReport(); })); break;
    default: break;
    }
}

// Settings, 3 and 4 are offered in every state; 1 and 2 depend on the transform state. With method
// 2, calculate 1 and no point adjustment the ids are 0, 1, 3, 4. With method 0 they are 0, 3, 4,
// whatever the other fields hold.
std::vector<CMenuApp::Item> CMenuApp::TransformationItems() const
{
    const CMenuHost::TransformState t = GetMenuHost().GetTransformState();
    std::vector<Item> items{{35605, 0, 3467}};
    if (t.method == 2 && t.calculate == 1)
        items.push_back({35606, 1, 3464});
    if (t.method != 0 && t.allowPointAdjustment == 1)
        items.push_back({35607, 2, 3466});
    items.push_back({35608, 3, 3465});
    items.push_back({16578, 4, 3467});
    return items;
}

void CMenuApp::TransformationPage()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    // The converter is set up first so that the commands work on the job's
    // system and geoid.
    host.LoadJobSystem(1, 1);
    int id = -1;
    const Frame frame{20412, QStringLiteral("transformation_setup.htm"), 6};
    // TransformationItems reads the transform state while the arguments are evaluated, hence after
    // LoadJobSystem. Building the list earlier could offer entries for the state before the load.
    if (!ChosenOrBottom(RunPageMenu(frame, TransformationItems(), &id, nullptr)))
        return;
    switch (id) {
    case 0: RunAction(MenuAction::Stay, Void([&host] { host.ShowTransformSettings(); })); break;
    case 1: RunAction(MenuAction::Hold, Void([&host] { host.ShowTransformControlDlg(); })); break;
    case 2: RunAction(MenuAction::Stay, Void([&host] { host.AdjustGnssPoints(); })); break;
    case 3: RunAction(MenuAction::Stay, Void([&host] { host.ImportLocFile(); })); break;
    case 4: RunAction(MenuAction::Stay, Void([&host] { host.ResetTransform(1, 1); })); break;
    default: break;
    }
}

std::vector<CMenuApp::Item> CMenuApp::Page17Items() const
{
    std::vector<Item> items{{20438, 0, 0}, {20440, 1, 0}};
    // Applying needs points, so its entry appears only when the host counts at least one.
    if (GetMenuHost().GetRotTransPointCount() > 0)
        items.push_back({23504, 2, 0});
    return items;
}

void CMenuApp::Page17()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    int id = -1;
    // Unlike the other pages this one does not use ChosenOrBottom: every result but a chosen item,
    // OK included, goes back a single page and leaves the rest of the stack.
    if (RunPageMenu({20462, QString()}, Page17Items(), &id, nullptr) != CMenu1Dlg::ResultChosen) {
        PopPage();
        return;
    }
    switch (id) {
    case 0: RunAction(MenuAction::Leave, Void([&host] { host.ShowRotTransPage(); })); break;
    case 1: RunAction(MenuAction::Hold, Void([&host] { host.ShowRtsMatchDlg(); })); break;
    // The one entry here whose result is passed on to RunAction; the other two go through Void.
    case 2: RunAction(MenuAction::FeatureClearOnOne, [&host] { return host.ApplyRotTrans(); }); break;
    default: break;
    }
}
