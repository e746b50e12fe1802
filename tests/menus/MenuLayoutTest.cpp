// The menu's geometry and key arithmetic as tables of cases.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "menus/MenuLayout.h"

using namespace menutest;
using MenuGrid::Layout;

namespace {

// Adds nothing of its own; it gives the geometry tests the common set-up, which those that read
// the application's flags rely on.
class MenuGeometry : public MenuTest
{
};

// The expected heights are 35 in landscape and 40 in portrait, plus 10 for the large font, all
// doubled on the 640 by 480 screens: (35 + 10) x 2 = 90.
TEST_F(MenuGeometry, ItemHeightFollowsOrientationLargeFontAndScreenScale)
{
    struct Case
    {
        int w, h, landscape, large, expected;
    };
    const Case cases[] = {
        {320, 240, 1, 0, 35}, {320, 240, 1, 1, 45}, {240, 320, 0, 0, 40}, {240, 320, 0, 1, 50},
        {640, 480, 1, 0, 70}, {640, 480, 1, 1, 90}, {480, 640, 0, 0, 80}, {480, 640, 0, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " large " << c.large);
        App().SetScreen(c.w, c.h, true);
        App().landscape = c.landscape;
        App().largeFont = c.large;
        EXPECT_EQ(MenuGrid::ItemHeight(c.landscape, c.large), c.expected);
        // The surface takes the same height from the application's flags.
        CMenu1Dlg owner;
        // Built after the screen and flags of the case are set, so the height it reports belongs
        // to this case.
        CMenu2Dlg surface(&owner);
        EXPECT_EQ(surface.GetItemHeight(), c.expected);
    }
}

TEST_F(MenuGeometry, LayoutsWithTheirButtonsAndScrollRange)
{
    struct Case
    {
        const char* name;
        CRect client;
        int h, count;
        Layout layout;
        CRect first, second, last;
        bool scrollBar;
        CRect bar;
        int rangeMax, page;
    };
    const CRect none;
    // A row takes the item height plus one pixel, and the grid one more. Three items of 35 need 3
    // x 36 + 1 = 109 of 200 pixels; half of the remaining 91 is 45, so the first button starts at
    // 46. Forty items in twenty rows end at 20 x 36 = 720, which is also the range.
    const Case cases[] = {
        {"one column, centred", CRect(0, 0, 300, 200), 35, 3, Layout::OneColumn, CRect(37, 46, 262, 81),
         CRect(37, 82, 262, 117), CRect(37, 118, 262, 153), false, none, 0, 0},
        {"one column, exactly fitting", CRect(0, 0, 300, 145), 35, 4, Layout::OneColumn, CRect(37, 1, 262, 36),
         CRect(37, 37, 262, 72), CRect(37, 109, 262, 144), false, none, 0, 0},
        {"two columns, centred", CRect(0, 0, 300, 200), 35, 9, Layout::TwoColumns, CRect(1, 10, 150, 45),
         CRect(151, 10, 299, 45), CRect(1, 154, 150, 189), false, none, 0, 0},
        {"two columns scrolling", CRect(0, 0, 300, 200), 35, 40, Layout::TwoColumnsScrolling, CRect(1, 1, 141, 36),
         CRect(142, 1, 282, 36), CRect(142, 685, 282, 720), true, CRect(283, 0, 299, 199), 720, 200},
        {"two columns scrolling, odd count", CRect(0, 0, 300, 100), 35, 7, Layout::TwoColumnsScrolling,
         CRect(1, 1, 141, 36), CRect(142, 1, 282, 36), CRect(1, 109, 141, 144), true, CRect(283, 0, 299, 99), 144, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuGrid::Result r = MenuGrid::Lay(c.client, c.h, c.count, 16);
        EXPECT_EQ(r.layout, c.layout);
        // Stops the test on a wrong count, as the lines below index the first two buttons and the
        // last one.
        ASSERT_EQ(int(r.buttons.size()), c.count);
        EXPECT_EQ(r.buttons[0], c.first);
        EXPECT_EQ(r.buttons[1], c.second);
        EXPECT_EQ(r.buttons.back(), c.last);
        EXPECT_EQ(r.scrollBarShown, c.scrollBar);
        if (c.scrollBar) {
            EXPECT_EQ(r.scrollBar, c.bar);
            EXPECT_EQ(r.viewport.right, c.bar.left);
            EXPECT_EQ(r.rangeMax, c.rangeMax);
            EXPECT_EQ(r.page, c.page);
            // The last row can be scrolled fully into the view.
            EXPECT_EQ(r.rangeMax - r.page + 1, r.buttons.back().bottom + 1 - c.client.bottom);
        }
        // No two buttons overlap.
        for (size_t i = 0; i < r.buttons.size(); ++i)
            for (size_t j = i + 1; j < r.buttons.size(); ++j)
                EXPECT_FALSE(r.buttons[i].left < r.buttons[j].right && r.buttons[j].left < r.buttons[i].right
                             && r.buttons[i].top < r.buttons[j].bottom && r.buttons[j].top < r.buttons[i].bottom)
                    << i << " overlaps " << j;
    }
    EXPECT_TRUE(MenuGrid::Lay(CRect(0, 0, 300, 200), 35, 0, 16).buttons.empty());
}

TEST_F(MenuGeometry, ElevenItemsWhereTenFitInOneColumn)
{
    // 10 x 36 + 1 = 361 <= 380 < 11 x 36 + 1: two columns of six rows.
    const CRect client(0, 0, 300, 380);
    ASSERT_TRUE(MenuGrid::FitsOneColumn(client.Height(), 35, 10));
    ASSERT_FALSE(MenuGrid::FitsOneColumn(client.Height(), 35, 11));
    const MenuGrid::Result r = MenuGrid::Lay(client, 35, 11, 16);
    EXPECT_EQ(r.layout, Layout::TwoColumns);
    // Counts the buttons whose left edge is 1, that is the left column, which takes the odd item:
    // 6 of 11.
    int rows = 0;
    for (const CRect& b : r.buttons)
        rows += b.left == 1 ? 1 : 0;
    EXPECT_EQ(rows, 6);

    std::vector<int> left, right, plainLeft;
    for (int n = 0; n < 11; ++n) {
        // Buttons are numbered across the rows, so even n lie in the left column. With the order
        // flag at 1 the items run down the columns instead: button 1 shows item 6 and button 3
        // shows item 7. With 0, button and item agree on the left side.
        const int k = MenuGrid::MapButtonToItem(n, 11, 1, false);
        (n % 2 == 0 ? left : right).push_back(k);
        if (n % 2 == 0)
            plainLeft.push_back(MenuGrid::MapButtonToItem(n, 11, 0, false));
    }
    EXPECT_EQ(left, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(right, (std::vector<int>{6, 7, 8, 9, 10}));
    EXPECT_EQ(plainLeft, (std::vector<int>{0, 2, 4, 6, 8, 10}));
    // In one column the order flag changes nothing.
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ(MenuGrid::MapButtonToItem(n, 11, 1, true), n);
}

// Shrink to fit halves the buttons only of a menu that would scroll: 9
// items are five rows, 5 x 36 + 1 = 181.
TEST_F(MenuGeometry, ShrinkToFitHalvesOnlyAMenuThatWouldScroll)
{
    struct Case
    {
        const char* name;
        int clientHeight, count, shrink, expected;
    };
    // At 181 pixels the five rows just fit and the height stays 35. At 180 they would scroll, and
    // 35 / 2 gives 17 in whole numbers. With no items there is nothing to shrink, even in 10
    // pixels.
    const Case cases[] = {
        {"fits, shrink on", 181, 9, 1, 35},
        {"one pixel short, shrink on", 180, 9, 1, 17},
        {"one pixel short, shrink off", 180, 9, 0, 35},
        {"one column, shrink on", 400, 3, 1, 35},
        {"no items", 10, 0, 1, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int h = MenuGrid::FittedItemHeight(c.clientHeight, 35, c.count, c.shrink);
        EXPECT_EQ(h, c.expected);
        const MenuGrid::Result r = MenuGrid::Lay(CRect(0, 0, 300, c.clientHeight), h, c.count, 16);
        // The row with shrink off is left out because its full-height menu does scroll. At height
        // 17, nine buttons need 9 x 18 + 1 = 163 pixels even in one column, within the 180.
        if (c.shrink == 1)
            EXPECT_FALSE(r.scrollBarShown) << "half height fits where full height scrolled";
    }
}

TEST_F(MenuGeometry, ArrowKeysMoveTheFocus)
{
    // These are the Windows virtual-key codes of the left, up, right and down arrows.
    constexpr unsigned L = 0x25, U = 0x26, R = 0x27, D = 0x28;
    constexpr int Out = MenuGrid::FocusLeftButton;
    struct Case
    {
        int count;
        bool oneColumn;
        int n;
        unsigned key;
        int expected;
    };
    // Up from the top row wraps to the lowest button of the same column: of five items, 0 goes to
    // 4 but 1 goes to 3, as there is no button 5. Down does not wrap; it leaves the grid for the
    // left bottom button. Left and right swap the two buttons of a row, and a button alone in its
    // row keeps the focus.
    const Case cases[] = {
        // One column of four.
        {4, true, 1, D, 2}, {4, true, 3, D, Out}, {4, true, 0, U, 3}, {4, true, 2, U, 1},
        {4, true, 2, R, 2}, {4, true, 2, L, 2}, {4, true, 0, L, 0},
        // Two columns, five items: the right cell of the last row is empty.
        {5, false, 1, D, 3}, {5, false, 3, D, Out}, {5, false, 4, D, Out}, {5, false, 2, D, 4},
        {5, false, 0, U, 4}, {5, false, 1, U, 3}, {5, false, 4, U, 2}, {5, false, 3, U, 1},
        {5, false, 0, R, 1}, {5, false, 1, R, 0}, {5, false, 4, R, 4},
        {5, false, 0, L, 1}, {5, false, 1, L, 0}, {5, false, 2, L, 3}, {5, false, 3, L, 2}, {5, false, 4, L, 4},
        // Two columns, six items.
        {6, false, 1, U, 5}, {6, false, 5, D, Out},
        // Other keys leave the focus.
        {6, false, 2, 0x41, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " n " << c.n << " key " << c.key);
        EXPECT_EQ(MenuGrid::ArrowTarget(c.n, c.count, c.oneColumn, c.key), c.expected);
    }
}

} // namespace
