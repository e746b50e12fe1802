// The combo box with item data and the coloured static text.
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <climits>
#include <gtest/gtest.h>
#include <vector>

#include "DialogTestSupport.h"
#include "platform/mfc/DC.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"

using namespace dlgtest;

namespace {

// A parent window that records the notifications of its controls.
struct Parent : CWnd
{
    // The handler captures this, so the object must stay at its address for as long as the window
    // can receive messages.
    Parent()
    {
        Create(nullptr, CRect(0, 0, 320, 240));
        MapMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) {
            notes.push_back({LOWORD(w), HIWORD(w), l});
            return LRESULT(0);
        });
    }
    struct Note
    {
        int id, code;
        LPARAM from;
    };
    std::vector<Note> notes;
};

class ComboTest : public DialogTest
{
protected:
    void Fill(const std::vector<int>& data)
    {
        for (int d : data)
            combo.AddItem(QString("Item %1").arg(d), d);
    }
    // Declared before combo, so it is built first and destroyed last: the control never outlives
    // its parent window.
    Parent parent;
    CComboEx combo;
    void SetUp() override
    {
        // The base goes first because it resets the shared application state, including the screen
        // scaling, before a control is created.
        DialogTest::SetUp();
        ASSERT_TRUE(combo.Create(&parent, CRect(10, 10, 110, 110), 3001));
    }
};

TEST_F(ComboTest, AOneEntryListSelectsItAndTellsTheParentOnlyTheFirstTime)
{
    Fill({42});
    // The only entry holds 42, yet asking for 7 with the exact flag set still selects it: a list
    // of one leaves no choice.
    combo.SelectByData(7, 1);
    EXPECT_EQ(combo.GetCurSel(), 0);
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].id, 3001);
    EXPECT_EQ(parent.notes[0].code, CBN_SELCHANGE);
    EXPECT_EQ(parent.notes[0].from, LPARAM(combo.GetSafeHwnd()));
    // Clearing the selection makes the next call select afresh, so the unchanged count shows that
    // a repeat sends no second notification.
    combo.SetCurSel(-1);
    combo.SelectByData(42, 0);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(parent.notes.size(), 1u);
}

TEST_F(ComboTest, SelectionByDataExactNearestAndFirst)
{
    Fill({10, 20, 30});
    struct Case
    {
        // start is the index selected beforehand, value the data searched for, exact the flag
        // passed on, and want the index expected afterwards, -1 for none.
        int start, value, exact, want;
    };
    const Case cases[] = {
        {1, 30, 1, 2},  // found
        {1, 25, 1, 1},  // not found: the selection stays
        {-1, 25, 1, -1},
        {2, 15, 0, 0},  // equally near 10 and 20: the first wins
        {0, 26, 0, 2},
        {0, -100, 0, 0},
        {0, 1000, 0, 2},
    };
    for (const Case& c : cases) {
        // Each row sets its own start, since an exact miss keeps the old selection. With exact 0
        // the smallest distance wins: 26 is 6 from 20 but 4 from 30, giving index 2.
        combo.SetCurSel(c.start);
        combo.SelectByData(c.value, c.exact);
        EXPECT_EQ(combo.GetCurSel(), c.want) << c.value << " exact " << c.exact;
    }
    // Starting at 1 tells falling back to the first entry apart from leaving the selection alone.
    combo.SetCurSel(1);
    combo.SelectByDataOrFirst(99);
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.SelectByDataOrFirst(30);
    EXPECT_EQ(combo.GetSelData(), 30);
    EXPECT_EQ(combo.GetSelText(), "Item 30");
    // With several entries none of these calls notifies the parent, unlike the first selection in
    // a one-entry list.
    EXPECT_TRUE(parent.notes.empty());
}

TEST_F(ComboTest, NearestSelectionDoesNotOverflowAtTheEndsOfTheRange)
{
    // From 1000 the distance to INT_MIN is 2147484648, one thousand and one above INT_MAX, while
    // INT_MAX is only 2147482647 away. A difference held in a 32-bit int would wrap and could pick
    // the wrong end.
    Fill({INT_MIN, INT_MAX});
    combo.SelectByData(1000, 0);
    EXPECT_EQ(combo.GetCurSel(), 1);
    combo.SelectByData(-1000, 0);
    EXPECT_EQ(combo.GetCurSel(), 0);
}

TEST_F(ComboTest, NothingSelectedReadsAsMinusOneAndEmpty)
{
    combo.SelectByData(5, 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.GetSelData(), -1);
    // Two entries keep the one-entry rule out of play, and the explicit -1 makes the result
    // independent of what adding entries selects.
    Fill({1, 2});
    combo.SetCurSel(-1);
    EXPECT_EQ(combo.GetSelData(), -1);
    EXPECT_EQ(combo.GetSelText(), "");
}

TEST_F(ComboTest, EveryPlacementKeepsTheListHeightMeasuredAtCreation)
{
    const int list = combo.GetListHeight();
    const int box = combo.GetWidget()->height();
    // The 100 is the height of the creation rectangle, 110 - 10, to which the closed box's own
    // height is added.
    EXPECT_EQ(list, 100 + box);
    combo.SetWindowPos(20, 30, 150, 20);
    EXPECT_EQ(combo.GetFullHeight(), list);
    EXPECT_EQ(combo.GetWidget()->x(), 20);
    EXPECT_EQ(combo.GetWidget()->width(), 150);
    CRect r(5, 40, 205, 60);
    // The rectangle is passed as a variable because the call rewrites it: bottom goes from 60 to
    // 40 + list, while the other edges stay.
    combo.MoveWindow(r);
    EXPECT_EQ(r, CRect(5, 40, 205, 40 + list));
    EXPECT_EQ(combo.GetFullHeight(), list);
    EXPECT_EQ(combo.GetDroppedControlRect().Height(), list);
}

TEST_F(ComboTest, DroppingDownTellsTheParentAndRestoresTheTopEntry)
{
    Fill({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Must be set before the list opens, as opening is what scrolls to it; the top index is read
    // while the list is still down.
    combo.m_nTopOnDropDown = 6;
    combo.ShowDropDown(TRUE);
    EXPECT_EQ(combo.GetTopIndex(), 6);
    combo.ShowDropDown(FALSE);
    // Only the first and last notes are pinned, so others may arrive in between.
    ASSERT_GE(parent.notes.size(), 2u);
    EXPECT_EQ(parent.notes.front().code, CBN_DROPDOWN);
    EXPECT_EQ(parent.notes.back().code, CBN_CLOSEUP);
}

using StaticTest = DialogTest;

TEST_F(StaticTest, FontHeightIsAbsoluteAndBoldChangesTheWeight)
{
    Parent parent;
    CStaticEx label;
    ASSERT_TRUE(label.Create(&parent, CRect(0, 0, 200, 40), 4001, "Elevation"));
    EXPECT_EQ(label.GetWindowText(), "Elevation");
    // The sign is dropped, so -12 and 12 both read back as 12. The result is 1 when the font was
    // set.
    EXPECT_EQ(label.SetFontHeight(-12), 1);
    EXPECT_EQ(label.GetFontHeight(), 12);
    EXPECT_EQ(label.SetFontHeight(12), 1);
    EXPECT_EQ(label.GetFontHeight(), 12);
    EXPECT_EQ(label.SetBold(1), 1);
    EXPECT_TRUE(label.GetWidget()->font().bold());
    EXPECT_EQ(label.GetFontHeight(), 12);
    EXPECT_EQ(label.SetBold(0), 1);
    EXPECT_FALSE(label.GetWidget()->font().bold());

    // Never created, so there is no window to take a font: the setter returns 0 and the height
    // reads as 0.
    CStaticEx unmade;
    EXPECT_EQ(unmade.SetFontHeight(10), 0);
    EXPECT_EQ(unmade.GetFontHeight(), 0);
}

TEST_F(StaticTest, ColoursStartFromTheDialogBackgroundAndFollowSetTextColor)
{
    Parent parent;
    CStaticEx label;
    label.Create(&parent, CRect(0, 0, 200, 40), 4002, "Cut 0.25");
    EXPECT_EQ(label.GetBackColor(), App().GetAppColours()->Colour[0]);
    EXPECT_EQ(label.GetTextColor(), RGB(0, 0, 0));
    // Changing the text colour must leave the background role of the palette as it was.
    label.SetTextColor(RGB(200, 0, 0));
    EXPECT_EQ(label.GetWidget()->palette().color(QPalette::WindowText), QColor(200, 0, 0));
    EXPECT_EQ(label.GetWidget()->palette().color(QPalette::Window), ColorFromRef(App().GetAppColours()->Colour[0]));
}

TEST_F(StaticTest, TextExtentUsesTheOwnFontAndIsZeroForNoText)
{
    Parent parent;
    CStaticEx label;
    label.Create(&parent, CRect(0, 0, 200, 40), 4003, QString());
    // Without an argument the control's own text is measured. Empty text gives zero height too,
    // not the height of a blank line.
    EXPECT_EQ(label.GetTextExtent(), CSize(0, 0));
    label.SetFontHeight(20);
    // QFontMetrics keeps the font it was built from, so it is made after the height is set.
    const QFontMetrics fm(label.GetWidget()->font());
    const CSize ext = label.GetTextExtent("Station 1+00");
    EXPECT_EQ(ext.cx, fm.horizontalAdvance("Station 1+00"));
    EXPECT_EQ(ext.cy, fm.height());
    label.SetWindowText("Own text");
    EXPECT_EQ(label.GetTextExtent().cx, fm.horizontalAdvance("Own text"));
}

} // namespace
