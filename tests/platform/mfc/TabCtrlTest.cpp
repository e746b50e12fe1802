// The tab control on QTabBar: tab sizes, what the owner hears when the user
// switches by click or key (and may refuse), and the child dialogs it holds,
// shown one at a time.
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/MoreControls.h"
#include "platform/mfc/TabCtrl.h"
#include "platform/mfc/Wnd.h"

namespace {

// The selection is read inside the handler, so a test can tell a notice sent before the move from
// one sent after it.
struct Heard
{
    UINT code;
    int curSel; // the control's selection when the owner was told
};

// Parent window of the tab control that logs its notices and can veto a switch. The handler
// captures this, so an Owner has to stay where it was built.
struct Owner : CWnd
{
    Owner()
    {
        // Logs first, then answers. Only TCN_SELCHANGING can be refused, with a nonzero result;
        // other codes get 0 even while refuse is set.
        MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM l) {
            const auto* nm = reinterpret_cast<const NMHDR*>(l);
            heard.push_back({nm->code, tabs.GetCurSel()});
            return LRESULT(nm->code == TCN_SELCHANGING && refuse ? 1 : 0);
        });
    }
    CTabCtrl tabs;
    std::vector<Heard> heard;
    bool refuse = false;
};

struct Page : CDialog
{
    Page() : CDialog(3355) {}
    BOOL OnInitDialog() override
    {
        ++inits;
        return TRUE;
    }
    int inits = 0;
};

class TabCtrlTest : public ::testing::Test
{
protected:
    // The owner is created first because the tab bar and the pages are all made as its children;
    // the pages are siblings of the bar, not inside it. Appending at GetItemCount() numbers the
    // tabs 0 to 3, matching the page indices used below.
    void SetUp() override
    {
        ASSERT_TRUE(owner.Create(nullptr, CRect(0, 0, 400, 300)));
        ASSERT_TRUE(owner.tabs.Create(&owner, CRect(1, 25, 401, 57), 2158));
        for (const char* t : {"Type", "Resolution", "Distance", "Video"})
            owner.tabs.InsertItem(owner.tabs.GetItemCount(), QString::fromLatin1(t));
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(pages[i].CreateChild(&owner, CRect(0, 58, 400, 250)));
            owner.tabs.SetItemWindow(i, &pages[i]);
        }
        owner.tabs.ShowItemWindow(0);
        owner.GetWidget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.GetWidget()));
    }
    QTabBar* Bar() { return qobject_cast<QTabBar*>(owner.tabs.GetWidget()); }
    // Lists every visible page in rising order, so comparing with {2} proves both that page 2 is
    // shown and that the other three are hidden.
    std::vector<int> Shown()
    {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (pages[i].IsWindowVisible())
                out.push_back(i);
        return out;
    }
    // Clicks the middle of the tab. The rectangle is used directly as a position in the bar, so
    // GetItemRect must answer in the bar's own coordinates.
    void Click(int tab)
    {
        const CRect r = owner.tabs.GetItemRect(tab);
        QTest::mouseClick(Bar(), Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    // Members are destroyed in reverse order, so the pages go before the owner and still have
    // their parent while they are torn down.
    Owner owner;
    Page pages[4];
};

TEST_F(TabCtrlTest, TabsAreAtLeastTheItemAndMinimumWidthsAndTheItemHeight)
{
    ASSERT_NE(Bar(), nullptr);
    ASSERT_EQ(Bar()->count(), 4);
    EXPECT_EQ(owner.tabs.GetItemText(1), QStringLiteral("Resolution"));
    // The larger of the two widths is the floor: 97 in the first case, 120 in the second, 50 in
    // the third. The last case also shrinks the item again, so the height has to come back from 30
    // to 25.
    const struct
    {
        CSize item;
        int minWidth;
    } cases[] = {{{50, 25}, 97}, {{120, 30}, 40}, {{50, 25}, 0}};
    for (const auto& c : cases) {
        owner.tabs.SetItemSize(c.item);
        owner.tabs.SetMinTabWidth(c.minWidth);
        for (int i = 0; i < 4; ++i) {
            const CRect r = owner.tabs.GetItemRect(i);
            const int textWidth = Bar()->fontMetrics().horizontalAdvance(owner.tabs.GetItemText(i));
            EXPECT_GE(r.Width(), std::max(c.item.cx, c.minWidth)) << i << " " << c.minWidth;
            // The text is never clipped, whatever the sizes say.
            EXPECT_GT(r.Width(), textWidth) << i;
            EXPECT_EQ(r.Height(), c.item.cy) << i;
        }
    }
    // With four tabs the valid indices are 0 to 3; an index outside them gives an empty rectangle.
    EXPECT_TRUE(owner.tabs.GetItemRect(4).IsRectEmpty());
    EXPECT_TRUE(owner.tabs.GetItemRect(-1).IsRectEmpty());
}

TEST_F(TabCtrlTest, SetCurSelMovesSilentlyAndRefusesANonTab)
{
    EXPECT_EQ(owner.tabs.GetCurSel(), 0);
    // The return value is the previous selection, here 0; a refused index gives -1 and leaves tab
    // 2 current.
    EXPECT_EQ(owner.tabs.SetCurSel(2), 0);
    EXPECT_EQ(owner.tabs.GetCurSel(), 2);
    EXPECT_EQ(Bar()->currentIndex(), 2);
    for (int bad : {-1, 4, 99}) {
        EXPECT_EQ(owner.tabs.SetCurSel(bad), -1) << bad;
        EXPECT_EQ(owner.tabs.GetCurSel(), 2) << bad;
    }
    EXPECT_TRUE(owner.heard.empty());
    // Showing pages is the caller's business after a silent move.
    EXPECT_EQ(Shown(), std::vector<int>{0});
}

// A click runs in a fixed order: the owner is asked while tab 0 is still current, then the
// selection moves, then the owner is told.
TEST_F(TabCtrlTest, AClickTellsTheOwnerBeforeAndAfterAndShowsOnePage)
{
    Click(2);
    EXPECT_EQ(owner.tabs.GetCurSel(), 2);
    ASSERT_EQ(owner.heard.size(), 2u);
    EXPECT_EQ(owner.heard[0].code, TCN_SELCHANGING);
    EXPECT_EQ(owner.heard[0].curSel, 0); // still the old tab when asked
    EXPECT_EQ(owner.heard[1].code, TCN_SELCHANGE);
    EXPECT_EQ(owner.heard[1].curSel, 2);
    EXPECT_EQ(Shown(), std::vector<int>{2});
    // A click on the current tab changes nothing.
    Click(2);
    EXPECT_EQ(owner.heard.size(), 2u);
}

TEST_F(TabCtrlTest, ArrowKeysSwitchTabsLikeClicks)
{
    Bar()->setFocus();
    QTest::keyClick(Bar(), Qt::Key_Right);
    EXPECT_EQ(owner.tabs.GetCurSel(), 1);
    EXPECT_EQ(Shown(), std::vector<int>{1});
    QTest::keyClick(Bar(), Qt::Key_Right);
    QTest::keyClick(Bar(), Qt::Key_Left);
    EXPECT_EQ(owner.tabs.GetCurSel(), 1);
    // Three keys with two notices each make six. Entry 4 is the question for the last key, Left,
    // asked while tab 2 is still current.
    ASSERT_EQ(owner.heard.size(), 6u);
    EXPECT_EQ(owner.heard[4].code, TCN_SELCHANGING);
    EXPECT_EQ(owner.heard[4].curSel, 2);
}

TEST_F(TabCtrlTest, ARefusedChangeKeepsTheTabAndThePage)
{
    owner.refuse = true;
    Click(3);
    EXPECT_EQ(owner.tabs.GetCurSel(), 0);
    EXPECT_EQ(Bar()->currentIndex(), 0);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    // A refusal ends the switch after the question, so no TCN_SELCHANGE follows.
    ASSERT_EQ(owner.heard.size(), 1u);
    EXPECT_EQ(owner.heard[0].code, TCN_SELCHANGING);
    owner.refuse = false;
    // ClickTab takes the user's path from code: unlike SetCurSel, it also brings up the tab's
    // page.
    owner.tabs.ClickTab(3);
    EXPECT_EQ(owner.tabs.GetCurSel(), 3);
    EXPECT_EQ(Shown(), std::vector<int>{3});
}

TEST_F(TabCtrlTest, ChildDialogsAreInitialisedChildrenNotWindows)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages[i].inits, 1) << i;
        EXPECT_TRUE(pages[i].IsChildDialog()) << i;
        ASSERT_NE(pages[i].GetWidget(), nullptr) << i;
        EXPECT_FALSE(pages[i].GetWidget()->isWindow()) << i;
        EXPECT_EQ(pages[i].GetWidget()->parentWidget(), owner.GetWidget()) << i;
        EXPECT_EQ(owner.tabs.GetItemWindow(i), &pages[i]);
    }
    EXPECT_EQ(owner.tabs.GetItemWindow(4), nullptr);
    // Made once only.
    EXPECT_FALSE(pages[0].CreateChild(&owner));
    Page orphan;
    EXPECT_FALSE(orphan.CreateChild(nullptr));
    EXPECT_FALSE(orphan.IsCreated());
}

TEST_F(TabCtrlTest, TheCurrentTabSurvivesHidingAndShowingTheOwner)
{
    Click(1);
    // Qt hides the children along with their parent and shows again only those not hidden
    // explicitly, so pages 0, 2 and 3 must stay hidden.
    owner.GetWidget()->hide();
    owner.GetWidget()->show();
    EXPECT_EQ(owner.tabs.GetCurSel(), 1);
    EXPECT_EQ(Bar()->currentIndex(), 1);
    EXPECT_EQ(Shown(), std::vector<int>{1});
}

TEST_F(TabCtrlTest, InsertingBeforeTheCurrentTabKeepsItCurrent)
{
    owner.tabs.SetCurSel(1);
    EXPECT_EQ(owner.tabs.InsertItem(0, QStringLiteral("First")), 0);
    // The selection follows the tab, not the number: "Resolution" moves from 1 to 2 when a tab
    // goes in ahead of it.
    EXPECT_EQ(owner.tabs.GetCurSel(), 2);
    EXPECT_EQ(owner.tabs.GetItemText(2), QStringLiteral("Resolution"));
    // An index past the end appends; five tabs exist by now, so 99 becomes 5.
    EXPECT_EQ(owner.tabs.InsertItem(99, QStringLiteral("Last")), 5);
    EXPECT_EQ(Bar()->count(), 6);
    EXPECT_TRUE(owner.heard.empty());
    owner.tabs.DeleteAllItems();
    EXPECT_EQ(owner.tabs.GetCurSel(), -1);
    EXPECT_EQ(Bar()->count(), 0);
}

} // namespace
