// The menu tree's loop and its main page, with the program stood in for by
// a host that records what the pages ask and answers as scripted.
#include <gtest/gtest.h>
#include <tuple>

#include "MenuTestSupport.h"
#include "menus/MenuApp.h"
#include "platform/mfc/App.h"
#include "platform/mfc/EndRequestReset.h"
#include "ui/dialogs/BottomButton.h"
#include "view/NDCView.h"

using namespace menutest;

namespace {

// Apart from the fixed project path, an override returns a public field, or counts or records its
// call in one. The fields are read at the time of the call, so a test can change an answer while a
// menu is running, as the power-off test does by clearing project from its callback.
class ScriptedMenuHost : public CMenuHost
{
public:
    bool HasOpenProject() override { return project; }
    QString GetProjectPath() override { return QStringLiteral("/data/Projects/Job1/Job1"); }
    int GetTopoBarKind() override { return kind; }
    // Storing k in kind as well as recording it lets the next page see the swap: from kind 0, two
    // choices of item 11 ask for 1 and then for 0.
    void ShowTopoToolbars(int k) override
    {
        swaps.push_back(k);
        kind = k;
    }
    int IsInstrumentConnected() override { return connected; }
    // Dropping connected to 0 makes the page that comes back offer item 9, the connection, where
    // item 10 stood before.
    void DisconnectInstruments() override
    {
        ++disconnects;
        connected = 0;
    }
    // The result stays 0 and connected is left alone, yet choosing item 9 still ends with an empty
    // stack, so that item does not depend on a result of 1.
    int RunInstrumentDialog() override
    {
        ++instrumentDialogs;
        return 0;
    }
    int IsTotalStationConnected() override { return totalStation; }
    int RunStartDialog() override
    {
        ++startDialogs;
        return startResult;
    }
    int GetSetupState() override { return setupState; }
    // The call is counted before the callback runs, because the callback may start a whole nested
    // menu loop inside this call.
    void PromptInitialSetup() override
    {
        ++initialSetups;
        if (onInitialSetup)
            onInitialSetup();
    }
    void ResumeStationSetup(int a, int b, int c) override { resumes.emplace_back(a, b, c); }
    void ShowAlignmentList() override { ++alignmentLists; }
    // The count goes up before the callback, so the callback sees the current question included,
    // and exitAnswer is read after it. With 0 the exit is declined and the main page comes back.
    int OnExitCommand() override
    {
        ++exitQuestions;
        if (onExitQuestion)
            onExitQuestion();
        return exitAnswer;
    }
    void ReportPageUnavailable(int page) override { unavailable.push_back(page); }

    bool project = true;
    int kind = 0;
    std::vector<int> swaps;
    int connected = 0;
    int disconnects = 0;
    int instrumentDialogs = 0;
    int totalStation = 0;
    int startDialogs = 0;
    int startResult = 0;
    int setupState = 0;
    int initialSetups = 0;
    // Empty unless a test sets it. PromptInitialSetup checks it first, since calling an empty
    // std::function throws.
    std::function<void()> onInitialSetup;
    std::vector<std::tuple<int, int, int>> resumes;
    int alignmentLists = 0;
    int exitQuestions = 0;
    int exitAnswer = 0;
    std::function<void()> onExitQuestion;
    std::vector<int> unavailable;
};

// The host is registered by address and lives in the fixture beside the menu. The three
// application flags are zeroed before a test starts, because tests here leave other values behind,
// such as 1 in SetupOffered.
class MenuTree : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetMenuHost(&menuHost);
        App().SetupMenuPage = 0;
        App().SetupOffered = 0;
        App().ProjectJustOpened = 0;
    }
    // Answers the next main page with its left (map) button.
    static void QueueLeft()
    {
        // The handler is queued now and runs when the page opens. The click and the returned
        // result belong together: 1 goes with the left button and 2, in QueueRight, with the right
        // one.
        QueueMenuAnswer([](CMenu1Dlg& m) {
            m.GetLeftButton()->Click();
            return 1;
        });
    }
    static void QueueRight()
    {
        QueueMenuAnswer([](CMenu1Dlg& m) {
            m.GetRightButton()->Click();
            return 2;
        });
    }
    ScriptedMenuHost menuHost;
    CMenuApp menu;
};

// An empty stack is reported as page -1, and removing from it is harmless: the count stays 0 and
// does not go negative. Using the stack alone sets neither the running nor the held flag.
TEST_F(MenuTree, StackKeepsPagesInOrder)
{
    EXPECT_EQ(menu.TopPage(), -1);
    menu.PopPage(); // nothing to remove
    EXPECT_EQ(menu.GetPageCount(), 0);
    menu.PushPage(0);
    menu.PushPage(4);
    EXPECT_EQ(menu.TopPage(), 4);
    menu.PopPage();
    EXPECT_EQ(menu.TopPage(), 0);
    menu.ClearPages();
    EXPECT_EQ(menu.TopPage(), -1);
    EXPECT_EQ(menu.IsRunning(), 0);
    EXPECT_EQ(menu.IsHeld(), 0);
}

TEST_F(MenuTree, NothingIsShownWithAnEmptyStackOrWithoutAProject)
{
    // Strict scripting fails any modal run that would open.
    menu.Show();
    EXPECT_EQ(menu.GetPageCount(), 0);
    menuHost.project = false;
    menu.PushPage(0);
    menu.PushPage(4);
    menu.Show();
    EXPECT_EQ(menu.GetPages(), (std::vector<int>{0, 4}));
    // ShowMainMenu resets the stack to the main page even though no project lets it open: {0, 4}
    // becomes {0}, not {0, 4, 0}. Show, just before, left both pages where they were.
    menu.ShowMainMenu();
    EXPECT_EQ(menu.GetPages(), (std::vector<int>{0}));
}

TEST_F(MenuTree, MainPageTitleButtonsAndItems)
{
    struct Case
    {
        int kind, connected;
        int leftText, leftImage, topoBitmap, instrumentText, instrumentId;
    };
    // The first and third rows differ only in kind, so the picture of item 11, 694 or 693, follows
    // the kind. The second row has kind 1 with an instrument connected and expects another left
    // button and the disconnect item 10.
    const Case cases[] = {
        {0, 0, 16511, 3284, 694, 19006, 9},
        {1, 1, 16510, 637, 693, 19007, 10},
        {2, 0, 16511, 3284, 693, 19006, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " connected " << c.connected);
        menuHost.kind = c.kind;
        menuHost.connected = c.connected;
        // A value other than 0 is planted here so that the first check in the handler proves that
        // the main page has cleared it by the time it is open.
        App().SetupMenuPage = 19;
        QueueMenuAnswer([&](CMenu1Dlg& m) {
            EXPECT_EQ(App().SetupMenuPage, 0);
            EXPECT_EQ(m.GetTitle(), CLoadStr(20332) + "/data/Projects/Job1/Job1");
            // Without this check a string missing from the resources would compare equal to itself
            // as empty, and the title check would pass without its prefix.
            EXPECT_FALSE(CLoadStr(20332).isEmpty());
            EXPECT_EQ(m.GetButtonLayout(), 1);
            EXPECT_EQ(m.GetKeepButtons(), 1);
            EXPECT_EQ(m.GetLeftButton()->GetWindowText(), CLoadStr(c.leftText));
            EXPECT_EQ(m.GetLeftButton()->GetImageId(), c.leftImage);
            EXPECT_EQ(m.GetRightButton()->GetWindowText(), CLoadStr(20333));
            EXPECT_EQ(m.GetRightButton()->GetImageId(), 595);
            EXPECT_EQ(m.GetRightButton()->GetDisabledImageId(), 3153);
            // The wide left button takes four of six parts.
            EXPECT_GT(m.GetLeftButton()->GetWidget()->width(), 2 * m.GetRightButton()->GetWidget()->width() - 4);
            struct Item
            {
                int label, id, bitmap, sub;
            };
            // The order of the list is part of what is checked, and the ids do not follow it: the
            // instrument item sits at index 5 with id 9 or 10.
            const Item items[] = {
                {20335, 0, 696, 0}, {20337, 1, 589, 1}, {15544, 2, 2887, 1}, {20342, 4, 654, 1},
                {15555, 11, c.topoBitmap, 0}, {c.instrumentText, c.instrumentId, 2913, 0}, {19026, 5, 637, 1},
                {20350, 8, 700, 1}, {20348, 7, 2815, 1}, {20346, 6, 1971, 0},
            };
            EXPECT_EQ(m.GetItemCount(), 10);
            // The count check above does not stop the handler, so the loop is bounded by the real
            // count too and does not read past a menu that is too short.
            for (int k = 0; k < 10 && k < m.GetItemCount(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(m.GetItemLabel(k), CLoadStr(items[k].label));
                EXPECT_FALSE(m.GetItemLabel(k).isEmpty());
                EXPECT_EQ(m.GetItemId(k), items[k].id);
                EXPECT_EQ(m.GetItemBitmap(k), items[k].bitmap);
                EXPECT_EQ(m.GetItemSubMenu(k), items[k].sub);
                EXPECT_EQ(m.GetItemEnabled(k), 1);
            }
            m.GetLeftButton()->Click();
            return 1;
        });
        menu.ShowMainMenu();
        EXPECT_EQ(menu.GetPageCount(), 0);
    }
}

// Three menus are scripted for a case: the main page, the sub-page and the main page again. The
// ids are those of the main page's items, not page numbers: id 7 opens page 5, data management.
TEST_F(MenuTree, EachSubMenuItemShowsItsPageAndItsRightButtonComesBack)
{
    struct Case
    {
        int id, title;
    };
    // Measurement modes and staking need an instrument: one is connected.
    menuHost.totalStation = 1;
    const Case cases[] = {{1, 20337}, {2, 28404}, {4, 20342}, {5, 19026}, {8, 20350}, {7, 20348}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QueueChooseId(c.id);
        QString shown;
        QueueMenuAnswer([&](CMenu1Dlg& m) {
            shown = m.GetTitle();
            m.GetRightButton()->Click();
            return 2;
        });
        QueueMenuAnswer([&](CMenu1Dlg& m) {
            EXPECT_EQ(m.GetTitle(), CLoadStr(20332) + "/data/Projects/Job1/Job1") << "the main page again";
            m.GetLeftButton()->Click();
            return 1;
        });
        menu.ShowMainMenu();
        EXPECT_EQ(shown, CLoadStr(c.title));
        EXPECT_TRUE(menuHost.unavailable.empty());
        EXPECT_EQ(menu.GetPageCount(), 0);
    }
}

// A number without a page must be removed as well as reported, or the loop would meet it again for
// ever. The -5 shows that a negative number on the stack is not mistaken for the -1 of an empty
// one.
TEST_F(MenuTree, AnUnusedPageNumberIsReportedAndTakenOff)
{
    for (int page : {2, 13, 14, 15, 16, 21, -5}) {
        SCOPED_TRACE(page);
        menuHost.unavailable.clear();
        menu.PushPage(page);
        menu.Show(); // strict scripting: no menu opens
        EXPECT_EQ(menuHost.unavailable, (std::vector<int>{page}));
        EXPECT_EQ(menu.GetPageCount(), 0);
    }
}

// A declined exit needs a second scripted page, answered with the map button. After an accepted
// exit nothing more is queued, so a main page opening again would fail the test. The question
// count runs on from 1 to 2.
TEST_F(MenuTree, RightButtonAsksToExitAndADeclinedExitShowsTheMainPageAgain)
{
    menuHost.exitAnswer = 0;
    QueueRight();
    QueueLeft();
    menu.ShowMainMenu();
    EXPECT_EQ(menuHost.exitQuestions, 1);
    EXPECT_EQ(menu.GetPageCount(), 0);

    menuHost.exitAnswer = 1;
    QueueRight();
    menu.ShowMainMenu();
    EXPECT_EQ(menuHost.exitQuestions, 2);
    EXPECT_EQ(menu.GetPageCount(), 0);
}

// A power-off while a page is shown: the page ends as cancelled and the loop
// ends with it, so that the program gets back to its message loop and shuts
// down; no page opens again (strict scripting fails any that would).
TEST_F(MenuTree, APowerOffOnAPageEndsTheLoop)
{
    struct Case
    {
        const char* name;
        std::vector<int> pagesBefore; // answered with the item, before the power-off
    };
    const Case cases[] = {
        {"main page", {}},
        {"settings page over the main page", {1}},
        {"calculations page over the main page", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menuHost.exitQuestions = 0;
        // Before the mend the loop shows the main page for ever: a few
        // rounds are enough to tell.
        menuHost.onExitQuestion = [this] {
            // Taking the project away is the emergency stop, as the menu shows no page without
            // one. The check of project after the run then tells whether the stop was needed.
            if (menuHost.exitQuestions > 3)
                menuHost.project = false;
        };
        for (int id : c.pagesBefore)
            QueueChooseId(id);
        int powerOffs = 0;
        QueueMenuAnswer([&](CMenu1Dlg&) {
            ++powerOffs;
            AfxGetApp()->RequestEnd();
            return IDCANCEL;
        });
        menu.ShowMainMenu();
        // The end request outlasts the menu run, so it is dropped here before the next case opens
        // its pages.
        AfxForgetEndRequest();
        EXPECT_EQ(powerOffs, 1);
        // The cancelled main page may still ask the exit question once; a second question would
        // mean that the page had opened again.
        EXPECT_LE(menuHost.exitQuestions, 1);
        EXPECT_TRUE(menuHost.project) << "the loop ran on after the power-off";
        menuHost.project = true;
    }
}

// Items 11 and 10 keep the main page, so another answer has to be queued after them. Item 9
// empties the stack, and nothing follows it. The parts build on each other: item 9 can be chosen
// at the end because item 10 has disconnected the instrument.
TEST_F(MenuTree, TopoBarSwapAndInstrumentItemsStayOrClear)
{
    QueueChooseId(11);
    QueueChooseId(11);
    QueueLeft();
    menu.ShowMainMenu();
    EXPECT_EQ(menuHost.swaps, (std::vector<int>{1, 0}));

    menuHost.connected = 1;
    QueueChooseId(10); // disconnect: the page comes back
    QueueMenuAnswer([](CMenu1Dlg& m) {
        // Now offered as the connection.
        EXPECT_EQ(m.GetItemId(5), 9);
        m.OnOK();
        return 1;
    });
    menu.ShowMainMenu();
    EXPECT_EQ(menuHost.disconnects, 1);

    QueueChooseId(9); // the connection dialog, then the map
    menu.ShowMainMenu();
    EXPECT_EQ(menuHost.instrumentDialogs, 1);
    EXPECT_EQ(menu.GetPageCount(), 0);
}

// Choosing item 6 sets the held flag and keeps the main page on the stack. Show respects the flag,
// whereas ShowMainMenu clears it and opens the page at once.
TEST_F(MenuTree, AlignmentListHoldsTheMenuUntilReleasedButHomeStillWorks)
{
    QueueChooseId(6);
    menu.ShowMainMenu();
    EXPECT_EQ(menuHost.alignmentLists, 1);
    EXPECT_EQ(menu.IsHeld(), 1);
    EXPECT_EQ(menu.GetPages(), (std::vector<int>{0}));

    // Command 2589 while held: nothing opens (strict scripting would fail).
    menu.Show();
    EXPECT_EQ(menu.GetPages(), (std::vector<int>{0}));

    // The window closes: the held flag goes and the page comes back.
    menu.SetHeld(0);
    QueueLeft();
    menu.Show();
    EXPECT_EQ(menu.GetPageCount(), 0);

    // Home is the way back from any state.
    QueueChooseId(6);
    menu.ShowMainMenu();
    // If the menu were not held here, the call below would prove nothing about getting out of the
    // held state, so the test stops.
    ASSERT_EQ(menu.IsHeld(), 1);
    QueueLeft();
    menu.ShowMainMenu();
    EXPECT_EQ(menu.IsHeld(), 0);
    EXPECT_EQ(menu.GetPageCount(), 0);
}

TEST_F(MenuTree, ProjectStartByTheStartDialogsResult)
{
    struct Case
    {
        const char* name;
        int result, setup, totalStation;
        bool mainAgain;
        int initialSetups;
        size_t resumes;
        int justOpened, menuPage, offered;
    };
    // With a set-up in the opened project, a connected station leads to the initial set-up prompt,
    // while a missing one leads to ResumeStationSetup(0, 0, 0) and sets ProjectJustOpened.
    // Cancelling is the one result that shows the main page again.
    const Case cases[] = {
        {"cancelled", 0, 0, 0, true, 0, 0, 0, 0, 1},
        {"created", int(ID_FILE_NEW), 0, 0, false, 0, 0, 0, 0, 1},
        {"opened without a set-up", int(ID_FILE_OPEN), 0, 1, false, 0, 1, 0, 0, 1},
        {"opened with a set-up, station connected", int(ID_FILE_OPEN), 1, 1, false, 1, 0, 0, 0, 0},
        {"opened with a set-up, not connected", int(ID_FILE_OPEN), 1, 0, false, 0, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menuHost.startResult = c.result;
        menuHost.setupState = c.setup;
        menuHost.totalStation = c.totalStation;
        menuHost.initialSetups = 0;
        menuHost.resumes.clear();
        menuHost.unavailable.clear();
        App().ProjectJustOpened = 0;
        // Starting from 1 makes the 0 expected in the fourth row visible as a reset done by the
        // menu.
        App().SetupOffered = 1;
        menu.PushPage(13); // below the main page: a number without a page
        menu.PushPage(0);
        QueueChooseId(0);
        // The map button empties the whole stack, page 13 included, so the cancelled case expects
        // no report. In the other cases only the main page goes and page 13 is reported next.
        if (c.mainAgain)
            QueueLeft();
        menu.Show();
        EXPECT_EQ(menu.GetPageCount(), 0);
        // Only the main page went: the page below it came next.
        EXPECT_EQ(menuHost.unavailable, c.mainAgain ? std::vector<int>{} : std::vector<int>{13});
        EXPECT_EQ(menuHost.initialSetups, c.initialSetups);
        EXPECT_EQ(menuHost.resumes.size(), c.resumes);
        if (!menuHost.resumes.empty())
            EXPECT_EQ(menuHost.resumes[0], std::make_tuple(0, 0, 0));
        EXPECT_EQ(App().ProjectJustOpened, c.justOpened);
        EXPECT_EQ(App().SetupOffered, c.offered);
        ModalScript::Clear();
    }
}

// When the nested loop returns, the stack that the outer page stood on is gone. The outer loop
// must accept that and end, without removing a page it no longer owns or reporting -1 as an
// unavailable page.
TEST_F(MenuTree, NestedLoopEmptyingTheStackUnderTheOuterPage)
{
    menuHost.startResult = int(ID_FILE_OPEN);
    menuHost.setupState = 1;
    menuHost.totalStation = 1;
    // The first-station offer empties the stack, pushes a first-step page
    // and runs the menu inside the main page's action.
    menuHost.onInitialSetup = [&] {
        menu.ClearPages();
        menu.PushPage(MenuPageFirstStepsEmpty);
        menu.Show();
    };
    QueueChooseId(0);
    QString inner;
    QueueMenuAnswer([&](CMenu1Dlg& m) {
        inner = m.GetTitle();
        m.GetLeftButton()->Click();
        return 1;
    });
    menu.ShowMainMenu();
    EXPECT_EQ(menuHost.initialSetups, 1);
    EXPECT_EQ(inner, CLoadStr(16685));
    EXPECT_TRUE(menuHost.unavailable.empty());
    EXPECT_EQ(menu.GetPageCount(), 0);
}

TEST_F(MenuTree, MapRedrawsWaitForTheLoop)
{
    NDCView::SetReady(1);
    // The -1 tells a handler that did not run from one that saw the flag at 0.
    int readyDuringMenu = -1;
    QueueMenuAnswer([&](CMenu1Dlg& m) {
        readyDuringMenu = NDCView::IsReady();
        m.OnOK();
        return 1;
    });
    menu.ShowMainMenu();
    EXPECT_EQ(readyDuringMenu, 0);
    EXPECT_EQ(NDCView::IsReady(), 1);
    // The flag is static and would outlive this test, so it is put back to 0.
    NDCView::SetReady(0);
}

} // namespace

namespace {

TEST_F(MenuTree, EachActionKindLeavesTheStackAndFlagsAsItSays)
{
    struct Case
    {
        const char* name;
        MenuAction kind;
        int featureResult;
        std::vector<int> pages;
        int running, held;
        bool featureRan;
    };
    // Only Push uses the page number 17 given to RunAction, and it does not run the feature.
    // ClearThenFeature empties the stack beforehand, whereas FeatureClearOnOne does so afterwards
    // and only for a result of 1.
    const Case cases[] = {
        {"push", MenuAction::Push, 0, {0, 3, 17}, 1, 0, false},
        {"clear, then the feature", MenuAction::ClearThenFeature, 0, {}, 1, 0, true},
        {"feature returning 1 clears", MenuAction::FeatureClearOnOne, 1, {}, 1, 0, true},
        {"feature returning 0 keeps the page", MenuAction::FeatureClearOnOne, 0, {0, 3}, 1, 0, true},
        {"leave", MenuAction::Leave, 0, {0, 3}, 0, 0, true},
        {"hold", MenuAction::Hold, 0, {0, 3}, 1, 1, true},
        {"stay", MenuAction::Stay, 0, {0, 3}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuApp m;
        m.PushPage(0);
        m.PushPage(3);
        // Running starts at 1 so that the drop to 0 made by Leave can be seen.
        m.SetRunning(1);
        std::vector<int> seenPages;
        bool ran = false;
        m.RunAction(c.kind, [&] {
            ran = true;
            seenPages = m.GetPages(); // what the feature finds
            return c.featureResult;
        }, 17);
        EXPECT_EQ(ran, c.featureRan);
        EXPECT_EQ(m.GetPages(), c.pages);
        EXPECT_EQ(m.IsRunning(), c.running);
        EXPECT_EQ(m.IsHeld(), c.held);
        if (c.kind == MenuAction::ClearThenFeature)
            EXPECT_TRUE(seenPages.empty());
    }
}

} // namespace

namespace {

// Leave lowers the running flag but keeps {0, 5}, so the next Show opens page 5 first. Its right
// button takes it off and uncovers the main page, whose map button empties the stack.
TEST_F(MenuTree, AfterALeaveCommand2589BringsBackThatPageNotTheMainPage)
{
    menu.PushPage(MenuPageMain);
    menu.PushPage(MenuPageDataManagement);
    menu.RunAction(MenuAction::Leave, [] { return 0; });
    // The page left on top comes first; once it goes, the main page.
    QStringList titles;
    QueueMenuAnswer([&](CMenu1Dlg& m) {
        titles << m.GetTitle();
        m.GetRightButton()->Click();
        return 2;
    });
    QueueMenuAnswer([&](CMenu1Dlg& m) {
        titles << m.GetTitle();
        m.GetLeftButton()->Click();
        return 1;
    });
    menu.Show();
    EXPECT_EQ(titles, QStringList({CLoadStr(20348), CLoadStr(20332) + "/data/Projects/Job1/Job1"}));
    EXPECT_EQ(menu.GetPageCount(), 0);
}

} // namespace
