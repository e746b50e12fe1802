#pragma once

#include <QString>
#include <functional>
#include <vector>

class CMenu1Dlg;

// Page numbers of the menu tree.
enum MenuPage : int
{
    MenuPageMain = 0,
    MenuPageSettings = 1,
    MenuPageCalculations = 3,
    MenuPageStaking = 4,
    MenuPageDataManagement = 5,
    MenuPageImportExport = 6,
    MenuPageTransformation = 7,
    MenuPageMeasurementModes = 8,
    MenuPageMeasureModes9 = 9,
    MenuPageMeasureModes10 = 10,
    MenuPageMeasureModes11 = 11,
    MenuPageMeasureModes12 = 12,
    MenuPageRotateTranslate = 17,
    MenuPageFirstStepsEmpty = 18,
    MenuPageFirstStepsPoints = 19,
    MenuPageFirstStepsSetUp = 20,
};

// What a page item does with the stack around its feature.
enum class MenuAction
{
    Push,              // the page stays below the pushed one
    ClearThenFeature,  // the map shows when the feature ends
    FeatureClearOnOne, // a modal feature; 1 empties the stack, else the page again
    Leave,             // a tool takes the screen; command 2589 brings the page back
    Hold,              // a window runs; the menu waits until it releases it
    Stay,              // the same page again
};

// The program's menu tree: a stack of page numbers, the top one shown as a
// full-screen button menu until the stack empties or the menu gives the
// screen to a tool.
class CMenuApp
{
public:
    // Commands of the main frame that the menu uses.
    static constexpr unsigned CommandShowMenu = 2589;
    static constexpr unsigned CommandAlignmentList = 1748;

    // One button of a page: label text number, id, bitmap, sub-menu flag.
    struct Item
    {
        int label;
        int id;
        int bitmap;
        int subMenu = 0;
    };
    // The frame of a page: title text, help page and bottom buttons (2 the
    // right button alone, 5 the left alone, 6 one close button).
    struct Frame
    {
        int title;
        QString helpPage;
        int layout = 2;
    };

    CMenuApp();
    virtual ~CMenuApp();

    void PushPage(int page);
    void PopPage();
    int TopPage() const;
    void ClearPages();
    int GetPageCount() const { return int(m_pages.size()); }
    const std::vector<int>& GetPages() const { return m_pages; }

    void SetHeld(int flag) { m_held = flag; }
    int IsHeld() const { return m_held; }
    int IsRunning() const { return m_running; }
    void SetRunning(int flag) { m_running = flag; }

    // Resumes at the page on top; nothing when the stack is empty.
    void Show();
    // Back to the main page from any state.
    void ShowMainMenu();
    // Runs the page's function; false when the number has none.
    bool ShowPage(int page);
    void RunLoop();

    // Runs an item's feature as its kind asks; Push takes the page number.
    void RunAction(MenuAction kind, const std::function<int()>& feature, int page = -1);

    // Pages.
    void MainPage();
    void SettingsPage();
    void CalculationsPage();
    void StakingPage();
    void DataManagementPage();
    void ImportExportPage();
    void TransformationPage();
    void MeasurementModesPage();
    void MeasureModesPage9();
    void MeasureModesPage10();
    void MeasureModesPage11();
    void MeasureModesPage12();
    void Page17();
    void Page18();
    void Page19();
    void Page20();

    // 1 when a page that needs an instrument may be built; 0 when it has
    // been taken off the stack or replaced by the station page.
    int RequireInstrument();

    // The items a page offers in the current state, in their order (the
    // menu is built from exactly these).
    std::vector<Item> SettingsItems() const;
    std::vector<Item> CalculationsItems() const;
    std::vector<Item> StakingItems() const;
    std::vector<Item> DataManagementItems() const;
    std::vector<Item> ImportExportItems() const;
    std::vector<Item> TransformationItems() const;
    std::vector<Item> Page17Items() const;
    std::vector<Item> MeasurementModesItems() const;
    std::vector<Item> Page9Items() const;
    std::vector<Item> Page18Items() const;
    std::vector<Item> Page19Items() const;

private:
    void RunProjectStart();
    // Builds the page's menu and runs it; the result of CMenu1Dlg::RunMenu,
    // the chosen id and the chosen item's label.
    static int RunPageMenu(const Frame& frame, const std::vector<Item>& items, int* chosenId, QString* label);
    // The usual answer to the bottom buttons: right pops, left clears;
    // true when an item was chosen.
    bool ChosenOrBottom(int result);
    // The page that needs a laser device's items.
    static bool IsLaserModel();
    // The instrument bar's measurement-mode commands the pages start by
    // name; any other command passes as its number, from a page's items.
    enum class MeasureCommand : int {
        SideShot = 2, // measuring again, through the store dialog
        Resection = 4,
        StationSetup = 18,
        RoomSetup = 21,
        LaserSetup = 22, // the laser distance meter's set-up dialog
        BaselineTool = 30,
    };
    void StartMode(MeasureCommand command, const QString& caption);
    // Pages 10 to 12: a fixed group of modes, each started without a caption.
    void RunModeGroup(const Frame& frame, const std::vector<Item>& items);

    std::vector<int> m_pages;
    int m_running = 0;
    int m_held = 0;
};
