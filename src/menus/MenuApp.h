#pragma once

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

private:
    void RunProjectStart();

    std::vector<int> m_pages;
    int m_running = 0;
    int m_held = 0;
};
