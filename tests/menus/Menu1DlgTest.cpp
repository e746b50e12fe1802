// The button menu: results, chosen ids, layouts on the surface, keys,
// scrolling and what it takes from and gives back to the program.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "platform/mfc/ScrollBar.h"
#include "platform/shell/Shell.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/BottomButton.h"

using namespace menutest;

namespace {

// Counts the refresh calls, so a test can tell which ways of ending a menu ask for one.
class RecordingMenuHost : public CMenuHost
{
public:
    void RefreshStationOrientation() override { ++refreshes; }
    int refreshes = 0;
};

// Fixture for tests that fill a CMenu1Dlg, queue a function that works it while it is up, and then
// compare what RunMenu returned with the chosen id or index. The queueing has to come before
// RunMenu, which runs the function.
class Menu1 : public MenuTest
{
protected:
    // Item i gets id firstId + i, so with the default the third item has id 12. The check also
    // pins that AddItem returns the new item's index.
    static void AddItems(CMenu1Dlg& m, int count, int firstId = 10)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(m.AddItem(QString("Item %1").arg(i), firstId + i, 0, 0, 1), i);
    }
    // Builds a key message without sending it; the tests pass it to PreTranslateMessage
    // themselves, so no keyboard focus is needed.
    static MSG Key(CWnd* target, UINT vk) { return MSG{target ? target->GetSafeHwnd() : HWND_NULL, WM_KEYDOWN, vk, 0}; }
};

TEST_F(Menu1, EachWayOfEndingGivesItsResultAndId)
{
    struct Case
    {
        const char* name;
        int layout;
        std::function<int(CMenu1Dlg&)> act;
        // Result 8 covers an item, the middle button and Enter, so the id is what tells them
        // apart: the item's own id, 99 for the middle button, and -1 when nothing was chosen.
        int result, id;
    };
    const Case cases[] = {
        {"item button", 1,
         [](CMenu1Dlg& m) {
             m.GetSurface()->GetButton(2)->Click();
             return 8;
         },
         8, 12},
        {"left button", 1, [](CMenu1Dlg& m) { m.GetLeftButton()->Click(); return 1; }, 1, -1},
        {"right button", 1, [](CMenu1Dlg& m) { m.GetRightButton()->Click(); return 2; }, 2, -1},
        {"middle button", 3, [](CMenu1Dlg& m) { m.GetMiddleButton()->Click(); return 8; }, 8, 99},
        {"Escape on the surface", 1,
         [](CMenu1Dlg& m) {
             MSG msg = Key(m.GetSurface()->GetButton(0), 0x1B);
             EXPECT_TRUE(m.PreTranslateMessage(&msg));
             return 2;
         },
         2, -1},
        {"F1 on the surface", 1,
         [](CMenu1Dlg& m) {
             MSG msg = Key(m.GetSurface()->GetButton(0), 0x70);
             EXPECT_TRUE(m.PreTranslateMessage(&msg));
             return 1;
         },
         1, -1},
        {"Escape on a bottom button", 1,
         [](CMenu1Dlg& m) {
             MSG msg = Key(m.GetLeftButton(), 0x1B);
             EXPECT_TRUE(m.PreTranslateMessage(&msg));
             return 2;
         },
         2, -1},
        {"Enter off the buttons", 1,
         [](CMenu1Dlg& m) {
             MSG msg = Key(m.GetSurface()->GetScrollBar(), 0x0D);
             EXPECT_TRUE(m.PreTranslateMessage(&msg));
             return 8;
         },
         8, -1},
        {"Enter on a bottom button is no choice", 1,
         [](CMenu1Dlg& m) {
             MSG msg = Key(m.GetSurface(), 0x0D);
             // Here the key goes to the surface through the surface's own PreTranslateMessage, not
             // through the menu dialog as in the cases above. It ends the menu with 8 but leaves
             // the id at -1.
             EXPECT_TRUE(m.GetSurface()->PreTranslateMessage(&msg));
             return 8;
         },
         8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMenu1Dlg m;
        AddItems(m, 4);
        m.SetButtonLayout(c.layout);
        m.SetMiddleButton("Middle", -1, -1);
        QueueMenuAnswer(c.act);
        EXPECT_EQ(m.RunMenu(1), c.result);
        EXPECT_EQ(m.GetChosenId(), c.id);
        // The surface is gone once the menu has ended.
        EXPECT_EQ(m.GetSurface(), nullptr);
    }
}

TEST_F(Menu1, ItemIdsNeedNotBeUniqueOrOrderedAndTheMiddleButtonIsTold)
{
    CMenu1Dlg m;
    // 99 is also the id the middle button gives, and 7 is used twice. The id alone cannot tell
    // these choices apart, so the checks rest on the index: 0 for the first run and 2 for the
    // second.
    m.AddItem("A", 99, 0, 0, 1);
    m.AddItem("B", 7, 0, 0, 1);
    m.AddItem("C", 7, 0, 0, 1);
    QueueMenuAnswer([](CMenu1Dlg& d) {
        d.GetSurface()->GetButton(0)->Click();
        return 8;
    });
    EXPECT_EQ(m.RunMenu(1), 8);
    EXPECT_EQ(m.GetChosenIndex(), 0);
    EXPECT_EQ(m.GetChosenId(), 99);
    QueueMenuAnswer([](CMenu1Dlg& d) {
        d.GetSurface()->GetButton(2)->Click();
        return 8;
    });
    EXPECT_EQ(m.RunMenu(1), 8);
    EXPECT_EQ(m.GetChosenIndex(), 2);
}

TEST_F(Menu1, KeepButtonsZeroShowsTheRightButtonOnly)
{
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        CMenu1Dlg m;
        AddItems(m, 3);
        m.SetButtonLayout(1);
        QueueMenuAnswer([keep](CMenu1Dlg& d) {
            // Keep 0 overrides the layout 1 set above: the running menu reports layout 2 and has
            // no left button, while the right one remains as the way out.
            EXPECT_EQ(d.GetButtonLayout(), keep ? 1 : 2);
            EXPECT_EQ(d.GetLeftButton() != nullptr, keep == 1);
            EXPECT_NE(d.GetRightButton(), nullptr);
            d.OnCancel();
            return 2;
        });
        EXPECT_EQ(m.RunMenu(keep), 2);
        EXPECT_EQ(m.GetKeepButtons(), keep);
    }
}

TEST_F(Menu1, FiftyItemsAtMostAndTheLastOneCanBeChosen)
{
    CMenu1Dlg m;
    AddItems(m, 50, 100);
    EXPECT_EQ(m.AddItem("one too many", 1, 0, 0, 1), -1);
    EXPECT_EQ(m.GetItemCount(), 50);
    QueueMenuAnswer([](CMenu1Dlg& d) {
        CMenu2Dlg* s = d.GetSurface();
        EXPECT_EQ(s->GetButtonCount(), 50);
        EXPECT_EQ(s->GetLayout().layout, MenuGrid::Layout::TwoColumnsScrolling);
        // The button is reached by its command id, counted from FirstButtonId, so the fiftieth
        // item is offset 49 and its id is 100 + 49 = 149.
        d.SendMessage(WM_COMMAND, MenuGrid::FirstButtonId + 49, 0);
        return 8;
    });
    EXPECT_EQ(m.RunMenu(1), 8);
    EXPECT_EQ(m.GetChosenId(), 149);
}

TEST_F(Menu1, ZeroItemsShowOnlyTheBottomButtonsAndEnterChoosesNothing)
{
    CMenu1Dlg m;
    QueueMenuAnswer([](CMenu1Dlg& d) {
        EXPECT_EQ(d.GetSurface()->GetButtonCount(), 0);
        EXPECT_FALSE(d.GetSurface()->GetScrollBar()->IsWindowVisible());
        MSG msg = Key(d.GetSurface(), 0x0D);
        EXPECT_TRUE(d.PreTranslateMessage(&msg));
        // Arrows have nowhere to go.
        MSG down = Key(d.GetSurface(), 0x28);
        // The return value is left unchecked; the call just has to come through when there is no
        // button to move to.
        d.PreTranslateMessage(&down);
        return 8;
    });
    EXPECT_EQ(m.RunMenu(0), 8);
    EXPECT_EQ(m.GetChosenId(), -1);
    // Commands of buttons that do not exist choose nothing.
    CMenu1Dlg n;
    AddItems(n, 2);
    QueueMenuAnswer([](CMenu1Dlg& d) {
        d.SendMessage(WM_COMMAND, MenuGrid::FirstButtonId + 5, 0);
        // The surface goes when a menu ends, so finding it here shows that the unknown command,
        // offset 5 with two items, did not end the menu.
        EXPECT_NE(d.GetSurface(), nullptr);
        d.OnCancel();
        return 2;
    });
    EXPECT_EQ(n.RunMenu(1), 2);
    EXPECT_EQ(n.GetChosenId(), -1);
}

TEST_F(Menu1, ButtonsShowTheirItemsInTwoColumnOrder)
{
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        CMenu1Dlg m;
        for (int i = 0; i < 11; ++i)
            m.AddItem(QString("Item %1").arg(i), i, 0, i == 3 ? 1 : 0, i == 4 ? 0 : 1);
        m.SetTwoColumnOrder(order);
        QueueMenuAnswer([order](CMenu1Dlg& d) {
            CMenu2Dlg* s = d.GetSurface();
            EXPECT_FALSE(s->FitsOneColumn());
            // Button 1 is the top of the right column.
            EXPECT_EQ(s->GetButton(1)->GetWindowText(), order ? "Item 6" : "Item 1");
            // Buttons are numbered across the rows, so button 2 starts the second row on the left.
            // With order 0 the items follow the buttons. With order 1 they run down the left
            // column first: 11 items put 0 to 5 there, and item 6 tops the right column.
            EXPECT_EQ(s->GetButton(2)->GetWindowText(), order ? "Item 1" : "Item 2");
            for (int n = 0; n < 11; ++n) {
                // Arrow and enabled state belong to the item, not to the button position. With
                // order 1, item 3 is the fourth on the left and so sits on button 6.
                const int k = s->MapButtonToItem(n);
                EXPECT_EQ(s->GetButton(n)->HasSubMenuArrow(), k == 3) << n;
                EXPECT_EQ(s->GetButton(n)->IsWindowEnabled() != 0, k != 4) << n;
            }
            s->GetButton(1)->Click();
            return 8;
        });
        EXPECT_EQ(m.RunMenu(1), 8);
        EXPECT_EQ(m.GetChosenId(), order ? 6 : 1);
    }
}

TEST_F(Menu1, SurfaceFillsTheContentAreaAndScrollsWhenTheButtonsDoNotFit)
{
    CMenu1Dlg m;
    AddItems(m, 40);
    QueueMenuAnswer([](CMenu1Dlg& d) {
        CMenu2Dlg* s = d.GetSurface();
        CRect content = d.GetClientRect();
        d.LayoutControls(content);
        const CRect placed = s->GetWindowRect();
        const CRect dlgRect = d.GetWindowRect();
        EXPECT_EQ(placed.left - dlgRect.left, content.left + 3);
        EXPECT_EQ(placed.top - dlgRect.top, content.top + 2);
        // The margins are 3 on the left and 2 on top. A width smaller by 6 leaves 3 on the right,
        // and a height smaller by 5 leaves 3 at the bottom.
        EXPECT_EQ(placed.Width(), content.Width() - 6);
        EXPECT_EQ(placed.Height(), content.Height() - 5);

        const MenuGrid::Result& lay = s->GetLayout();
        EXPECT_EQ(lay.layout, MenuGrid::Layout::TwoColumnsScrolling);
        CScrollBar* bar = s->GetScrollBar();
        EXPECT_TRUE(bar->IsWindowVisible() || !d.IsWindowVisible());
        EXPECT_EQ(bar->GetScrollMax(), lay.rangeMax);
        EXPECT_EQ(bar->GetScrollPage(), s->GetClientRect().Height());
        const int pitch = s->GetItemHeight() + 1;
        const int y0 = s->GetButton(0)->GetWidget()->y();

        bar->SendRequest(SB_LINEDOWN);
        EXPECT_EQ(s->GetScrollPosition(), pitch);
        EXPECT_EQ(s->GetButton(0)->GetWidget()->y(), y0 - pitch);
        bar->SendRequest(SB_PAGEDOWN);
        EXPECT_EQ(s->GetScrollPosition(), pitch + lay.page);
        bar->SendRequest(SB_THUMBPOSITION, 30000); // clamped to the range
        // The range maximum is inclusive, so the last position is one more than maximum minus
        // page. With a maximum of 999 and a page of 300 it would be 700, showing 700 to 999.
        const int bottom = lay.rangeMax - lay.page + 1;
        EXPECT_EQ(s->GetScrollPosition(), bottom);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to match the
        // exclusive bottom of the layout's rectangle.
        EXPECT_EQ(s->GetButton(39)->GetWidget()->geometry().bottom() + 1, lay.buttons[39].bottom - bottom);
        bar->SendRequest(SB_LINEUP);
        EXPECT_EQ(s->GetScrollPosition(), bottom - pitch);
        bar->SendRequest(SB_THUMBPOSITION, 0);
        EXPECT_EQ(s->GetButton(0)->GetWidget()->y(), y0);
        d.OnCancel();
        return 2;
    });
    EXPECT_EQ(m.RunMenu(1), 2);
}

TEST_F(Menu1, ThumbDragMovesAtMostOncePer120Ms)
{
    DWORD clock = 5000;
    // Has to be set before the menu runs, because the surface takes its starting time when it is
    // made. The lambda reads clock by reference, so later assignments take effect at once.
    CMenu2Dlg::SetTickSource([&] { return clock; });
    CMenu1Dlg m;
    AddItems(m, 40);
    QueueMenuAnswer([&](CMenu1Dlg& d) {
        CMenu2Dlg* s = d.GetSurface();
        CScrollBar* bar = s->GetScrollBar();
        // The surface was made at 5000: a step within 120 ms is dropped.
        clock = 5120;
        // 5120 - 5000 is exactly 120 and is still dropped; 121 passes, so the gap must be greater
        // than 120.
        bar->SendRequest(SB_THUMBTRACK, 50);
        EXPECT_EQ(s->GetScrollPosition(), 0);
        clock = 5121;
        bar->SendRequest(SB_THUMBTRACK, 50);
        EXPECT_EQ(s->GetScrollPosition(), 50);
        clock = 5200;
        bar->SendRequest(SB_THUMBTRACK, 90);
        EXPECT_EQ(s->GetScrollPosition(), 50);
        // The release always lands.
        bar->SendRequest(SB_THUMBPOSITION, 90);
        EXPECT_EQ(s->GetScrollPosition(), 90);
        // 121 ms after the last drag step that moved, at 5121, but only 42 ms after the release at
        // 5200. The step passes, so a release does not restart the waiting time.
        clock = 5242;
        bar->SendRequest(SB_THUMBTRACK, 20);
        EXPECT_EQ(s->GetScrollPosition(), 20);
        // The counter wraps after 49.7 days; steps are told apart by subtraction.
        clock = 0xFFFFFFF0u;
        bar->SendRequest(SB_THUMBTRACK, 30);
        EXPECT_EQ(s->GetScrollPosition(), 30);
        // Unsigned subtraction wraps as well: 0x60 - 0xFFFFFFF0 is 0x70, or 112. The tick values
        // must stay 32-bit unsigned for this to work.
        clock = 0x60; // 112 ms later
        bar->SendRequest(SB_THUMBTRACK, 40);
        EXPECT_EQ(s->GetScrollPosition(), 30);
        clock = 0x69; // 121 ms later
        bar->SendRequest(SB_THUMBTRACK, 40);
        EXPECT_EQ(s->GetScrollPosition(), 40);
        d.OnCancel();
        return 2;
    });
    EXPECT_EQ(m.RunMenu(1), 2);
}

TEST_F(Menu1, HotKeysComeToTheSurfaceAndGoBackToTheMainWindow)
{
    CMenu1Dlg m;
    AddItems(m, 3);
    // Kept to compare addresses after the menu has ended. The surface is gone by then, so the
    // pointer must not be dereferenced.
    CMenu2Dlg* surface = nullptr;
    QueueMenuAnswer([&](CMenu1Dlg& d) {
        surface = d.GetSurface();
        EXPECT_TRUE(IsTaskBarHidden(d.GetWidget()));
        EXPECT_TRUE(IsSipButtonHidden(d.GetWidget()));
        // A hardware key posted to the surface acts as a key on it.
        d.GetSurface()->SendMessage(WM_HOTKEY, 0x1B, 0);
        return 2;
    });
    EXPECT_EQ(m.RunMenu(1), 2);
    ASSERT_NE(surface, nullptr);
    // Released from the frame, taken by the surface, then handed back.
    auto has = [&](int flag, CWnd* w) {
        return std::find(host.hotKeys.begin(), host.hotKeys.end(), std::make_pair(flag, w)) != host.hotKeys.end();
    };
    EXPECT_TRUE(has(0, nullptr));
    EXPECT_TRUE(has(1, surface));
    ASSERT_GE(host.hotKeys.size(), 2u);
    EXPECT_EQ(host.hotKeys.back(), std::make_pair(1, static_cast<CWnd*>(nullptr)));
}

TEST_F(Menu1, OkRefreshesTheStationOrientationOnlyOnOk)
{
    RecordingMenuHost menuHost;
    SetMenuHost(&menuHost);
    CMenu1Dlg m;
    AddItems(m, 2);
    ModalScript::QueueAnswer(IDOK);
    EXPECT_EQ(m.RunMenu(1), 1);
    EXPECT_EQ(menuHost.refreshes, 1);
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(m.RunMenu(1), 2);
    // Id 11 is the second item, as ids start at 10. Choosing it ends the menu with 8, and the
    // count must stay at the 1 left by the OK run.
    QueueChooseId(11);
    EXPECT_EQ(m.RunMenu(1), 8);
    EXPECT_EQ(m.GetChosenId(), 11);
    EXPECT_EQ(menuHost.refreshes, 1);
}

// A person at the keys: arrows move between the buttons, Down from the
// last row reaches the left bottom button, Enter chooses.
TEST_F(Menu1, ArrowKeysAndEnterInARealRun)
{
    RealModalRuns real;
    CMenu1Dlg m;
    AddItems(m, 5);
    std::vector<int> seen;
    // Gives -1 when no item button has the focus. The test on s covers a menu that has ended,
    // whose surface is null.
    auto focusedButton = [&](CMenu1Dlg& d) {
        CMenu2Dlg* s = d.GetSurface();
        for (int n = 0; s && n < s->GetButtonCount(); ++n)
            if (QApplication::focusWidget() == s->GetButton(n)->GetWidget())
                return n;
        return -1;
    };
    WhenModalUp([&] {
        // Focus may arrive a little after the dialog is up, so the test waits for it before
        // sending the first key.
        PumpUntil([&] { return focusedButton(m) == 0; });
        seen.push_back(focusedButton(m));
        const bool two = !m.GetSurface()->FitsOneColumn();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        seen.push_back(focusedButton(m));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        seen.push_back(focusedButton(m));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); // wraps to the bottom
        seen.push_back(focusedButton(m));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // leaves for the left button
        // -2 marks the left bottom button, to keep it apart from -1, which means the focus is on
        // no item button.
        seen.push_back(QApplication::focusWidget() == m.GetLeftButton()->GetWidget() ? -2 : focusedButton(m));
        m.GetSurface()->GetButton(two ? 3 : 1)->SetFocus();
        PumpUntil([&] { return focusedButton(m) == (two ? 3 : 1); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(m.RunMenu(1), 8);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], 0);
    // The number of columns depends on the room the screen gives, so either outcome is accepted.
    // Down from button 0 lands on 2 in two columns and on 1 in one; both layouts have button 4 in
    // the last row.
    if (seen[1] == 2) { // two columns of three rows
        EXPECT_EQ(seen, (std::vector<int>{0, 2, 0, 4, -2}));
        EXPECT_EQ(m.GetChosenId(), 13);
    } else { // one column
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 4, -2}));
        EXPECT_EQ(m.GetChosenId(), 11);
    }
}

} // namespace
