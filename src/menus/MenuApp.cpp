/*
 * Runs a stack of page numbers as a loop of modal menus. RunLoop shows the page on top, and that
 * page answers the user's choice by changing the stack or the flags m_running and m_held, which
 * the loop tests again before the next page. A page that changes none of them is shown once more.
 * Features are reached through the installed host, and RunAction fixes the order in which stack,
 * flags and feature are touched.
 */
#include "menus/MenuApp.h"

#include "menus/Menu1Dlg.h"
#include "menus/MenuHost.h"
#include "platform/mfc/App.h"
#include "platform/mfc/WinTypes.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCView.h"

namespace {

// Texts and images of the main page.
constexpr int kTitle = 20332;
constexpr int kLeftMapText = 16510, kLeftMapImage = 637;
constexpr int kLeftOtherText = 16511, kLeftOtherImage = 3284;
constexpr int kRightText = 20333, kRightImage = 595, kRightDisabled = 3153;

// Main page item ids.
enum : int
{
    // Ids of this page's items, not page numbers: ItemCalculations is 4 while MenuPageCalculations
    // is 3, so one cannot stand in for the other.
    ItemProjectStart = 0,
    ItemSettings = 1,
    ItemMeasurementModes = 2,
    ItemCalculations = 4,
    ItemStaking = 5,
    ItemAlignments = 6,
    ItemDataManagement = 7,
    ItemImportExport = 8,
    ItemConnect = 9,
    ItemDisconnect = 10,
    ItemTopoBars = 11,
};

CMenuHost g_defaultHost;
CMenuHost* g_host = nullptr;

} // namespace

CMenuHost& GetMenuHost()
{
    return g_host ? *g_host : g_defaultHost;
}

// Takes effect at the next GetMenuHost call. A running RunLoop keeps the reference it took at its
// start, so the earlier host must outlive that loop.
void SetMenuHost(CMenuHost* host)
{
    g_host = host;
}

CMenuApp::CMenuApp() = default;

CMenuApp::~CMenuApp() = default;

void CMenuApp::PushPage(int page)
{
    m_pages.push_back(page);
}

void CMenuApp::PopPage()
{
    if (!m_pages.empty())
        m_pages.pop_back();
}

// No page has the number -1, so ShowPage answers the result of an empty stack with false.
int CMenuApp::TopPage() const
{
    return m_pages.empty() ? -1 : m_pages.back();
}

void CMenuApp::ClearPages()
{
    m_pages.clear();
}

// Leaves m_held alone: while that is 1 the loop ends before showing a page, so SetHeld(0) has to
// come first.
void CMenuApp::Show()
{
    m_running = 1;
    RunLoop();
}

void CMenuApp::ShowMainMenu()
{
    // A flag left at 1 would end RunLoop at its first test.
    m_held = 0;
    ClearPages();
    PushPage(MenuPageMain);
    m_running = 1;
    RunLoop();
}

// True means only that a page function ran, whatever the user chose there. Numbers without a case,
// such as 2 or 13, give false.
bool CMenuApp::ShowPage(int page)
{
    switch (page) {
    case MenuPageMain: MainPage(); break;
    case MenuPageSettings: SettingsPage(); break;
    case MenuPageCalculations: CalculationsPage(); break;
    case MenuPageStaking: StakingPage(); break;
    case MenuPageDataManagement: DataManagementPage(); break;
    case MenuPageImportExport: ImportExportPage(); break;
    case MenuPageTransformation: TransformationPage(); break;
    case MenuPageMeasurementModes: MeasurementModesPage(); break;
    case MenuPageMeasureModes9: MeasureModesPage9(); break;
    case MenuPageMeasureModes10: MeasureModesPage10(); break;
    case MenuPageMeasureModes11: MeasureModesPage11(); break;
    case MenuPageMeasureModes12: MeasureModesPage12(); break;
    case MenuPageRotateTranslate: Page17(); break;
    case MenuPageFirstStepsEmpty: Page18(); break;
    case MenuPageFirstStepsPoints: Page19(); break;
    case MenuPageFirstStepsSetUp: Page20(); break;
    default: return false;
    }
    return true;
}

void CMenuApp::RunLoop()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    while (!m_pages.empty()) {
        // Leaving here keeps the stack, so a later Show resumes at the same page.
        if (!host.HasOpenProject() || m_running == 0 || m_held == 1)
            break;
        // Once the program is ending every page ends as cancelled at once;
        // going round again would never give the shut-down its turn.
        if (AfxEndRequested())
            break;
        const int page = TopPage();
        if (!ShowPage(page)) {
            // A page without a function would stay on top for ever.
            host.ReportPageUnavailable(page);
            // The report may itself have changed the stack, so only the page that failed is
            // popped. With 0 and 13 stacked, 13 is reported and removed, and the main page is
            // next.
            if (TopPage() == page)
                PopPage();
        }
    }
}

void CMenuApp::RunAction(MenuAction kind, const std::function<int()>& feature, int page)
{
    // An empty feature counts as a result of 0, so FeatureClearOnOne then keeps the stack.
    auto run = [&] { return feature ? feature() : 0; };
    switch (kind) {
    case MenuAction::Push:
        PushPage(page);
        break;
    case MenuAction::ClearThenFeature:
        // Cleared before the feature runs, so that pages pushed by the feature survive.
        ClearPages();
        run();
        break;
    case MenuAction::FeatureClearOnOne:
        if (run() == 1)
            ClearPages();
        break;
    case MenuAction::Leave:
        // Set before the feature, which may start the menu again itself; setting it afterwards
        // would undo that. The stack is kept for Show.
        m_running = 0;
        run();
        break;
    case MenuAction::Hold:
        // Set first as well: if the window closes within the call and clears the flag, setting it
        // afterwards would leave the menu held with nothing left to release it.
        m_held = 1;
        run();
        break;
    case MenuAction::Stay:
        run();
        break;
    }
}

void CMenuApp::MainPage()
{
    CMenuHost& host = GetMenuHost();
    if (CQVBaseApp* app = QVGetBaseApp())
        app->SetupMenuPage = 0;

    // Read once, so the left button, the item's image and the toggle below agree even if the bars
    // change while the menu is open.
    const int kind = host.GetTopoBarKind();
    CMenu1Dlg dlg;
    dlg.SetTitle(CLoadStr(kTitle) + host.GetProjectPath());
    // The project's name ends its path: the folders give way first.
    dlg.SetTitleElide(Qt::ElideMiddle);
    dlg.SetHelpPage(QStringLiteral("Main_Menu_Button.htm"));
    dlg.SetButtonLayout(1);
    dlg.SetWideLeftButton(1);
    if (kind == 1)
        dlg.SetLeftButton(CLoadStr(kLeftMapText), kLeftMapImage, -1);
    else
        dlg.SetLeftButton(CLoadStr(kLeftOtherText), kLeftOtherImage, -1);
    dlg.SetRightButton(CLoadStr(kRightText), kRightImage, kRightDisabled);

    const bool connected = host.IsInstrumentConnected() != 0;
    // The switch below goes by id, so these rows can be reordered freely. The fourth argument is 1
    // on exactly the items that push a page.
    dlg.AddItem(CLoadStr(20335), ItemProjectStart, 696, 0, 1);
    dlg.AddItem(CLoadStr(20337), ItemSettings, 589, 1, 1);
    dlg.AddItem(CLoadStr(15544), ItemMeasurementModes, 2887, 1, 1);
    dlg.AddItem(CLoadStr(20342), ItemCalculations, 654, 1, 1);
    dlg.AddItem(CLoadStr(15555), ItemTopoBars, kind != 0 ? 693 : 694, 0, 1);
    // Label and id come from the same reading of the connection, so the button does what it says.
    dlg.AddItem(CLoadStr(connected ? 19007 : 19006), connected ? ItemDisconnect : ItemConnect, 2913, 0, 1);
    dlg.AddItem(CLoadStr(19026), ItemStaking, 637, 1, 1);
    dlg.AddItem(CLoadStr(20350), ItemImportExport, 700, 1, 1);
    dlg.AddItem(CLoadStr(20348), ItemDataManagement, 2815, 1, 1);
    dlg.AddItem(CLoadStr(20346), ItemAlignments, 1971, 0, 1);

    const int result = dlg.RunMenu(1);
    // Unless the exit question gives 1, the stack stays as it is and the loop shows this page
    // again.
    if (result == CMenu1Dlg::ResultCancel) {
        if (host.OnExitCommand() == 1)
            ClearPages();
        return;
    }
    if (result == CMenu1Dlg::ResultOk) {
        ClearPages();
        return;
    }
    if (result != CMenu1Dlg::ResultChosen)
        return;
    // Adapts a host call without a result to the int that RunAction expects.
    auto feature = [](auto f) {
        return std::function<int()>([f] {
            f();
            return 0;
        });
    };
    switch (dlg.GetChosenId()) {
    case ItemProjectStart: RunProjectStart(); break;
    case ItemSettings: RunAction(MenuAction::Push, nullptr, MenuPageSettings); break;
    case ItemMeasurementModes: RunAction(MenuAction::Push, nullptr, MenuPageMeasurementModes); break;
    case ItemCalculations: RunAction(MenuAction::Push, nullptr, MenuPageCalculations); break;
    case ItemStaking: RunAction(MenuAction::Push, nullptr, MenuPageStaking); break;
    case ItemImportExport: RunAction(MenuAction::Push, nullptr, MenuPageImportExport); break;
    case ItemDataManagement: RunAction(MenuAction::Push, nullptr, MenuPageDataManagement); break;
    case ItemTopoBars:
        // Kind 0 asks for 1, any other kind asks for 0.
        RunAction(MenuAction::Stay, feature([&host, kind] { host.ShowTopoToolbars(kind == 0 ? 1 : 0); }));
        break;
    case ItemDisconnect: RunAction(MenuAction::Stay, feature([&host] { host.DisconnectInstruments(); })); break;
    case ItemConnect:
        // The connection dialog runs, then the map shows.
        host.RunInstrumentDialog();
        // Done whatever the dialog returned, so a cancelled connection ends the menu too.
        ClearPages();
        break;
    case ItemAlignments: RunAction(MenuAction::Hold, feature([&host] { host.ShowAlignmentList(); })); break;
    default: break;
    }
}

// Opening or creating a project pops the main page, which ends the loop when it was the only one.
// Any other result changes nothing, and the main page returns.
void CMenuApp::RunProjectStart()
{
    CMenuHost& host = GetMenuHost();
    CQVBaseApp* app = QVGetBaseApp();
    const int result = host.RunStartDialog();
    if (result == int(ID_FILE_OPEN)) {
        if (host.GetSetupState() != 0) {
            if (host.IsTotalStationConnected()) {
                if (app) {
                    // Both flags are reset before the prompt, so it already finds them at 0.
                    app->SetupMenuPage = 0;
                    app->SetupOffered = 0;
                }
                host.PromptInitialSetup();
            } else {
                if (app)
                    app->ProjectJustOpened = 1;
                host.ResumeStationSetup(0, 0, 0);
            }
        } else {
            host.ResumeStationSetup(0, 0, 0);
        }
        // Pops whatever is on top, so the set-up calls above must leave the main page there.
        PopPage();
    } else if (result == int(ID_FILE_NEW)) {
        PopPage();
    }
}
