// The list box: the framework's prefix search and which selection changes
// are announced to the parent.
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "platform/mfc/MoreControls.h"

namespace {

struct Parent : CWnd
{
    Parent()
    {
        Create(nullptr, CRect(0, 0, 200, 200));
        MapMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
            // The low word is the control's id, 7 for both lists below, and the high word is the
            // notification code.
            if (LOWORD(w) == 7)
                codes.push_back(HIWORD(w));
            return 0;
        });
    }
    std::vector<WORD> codes;
};

} // namespace

TEST(ListBox, PrefixSearchIgnoresCaseAndWrapsFromTheStart)
{
    Parent parent;
    CListBox list;
    ASSERT_TRUE(list.Create(&parent, CRect(0, 0, 100, 100), 7));
    EXPECT_EQ(list.FindString(-1, "MH"), LB_ERR);
    for (const char* s : {"CURB", "MH100", "MH200", "mhx", "TREE"})
        list.AddString(s);
    struct Case
    {
        int start;
        const char* prefix;
        int found;
    };
    // The search begins after the start index: from 3 it looks at "TREE", wraps to "CURB" and
    // finds "MH100" at 1. A start of -1, or one past the end such as 99, begins at the top. The
    // whole prefix must fit, so "MH1000" does not find "MH100".
    const Case cases[] = {
        {-1, "mh", 1}, {1, "MH", 2}, {3, "MH", 1}, {-1, "MH2", 2}, {-1, "tr", 4},
        {-1, "X", LB_ERR}, {-1, "MH1000", LB_ERR}, {4, "C", 0}, {99, "TREE", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " from " + std::to_string(c.start));
        EXPECT_EQ(list.FindString(c.start, c.prefix), c.found);
    }
    EXPECT_EQ(list.GetText(1), "MH100");
    EXPECT_EQ(list.GetText(9), "");
}

TEST(ListBox, OnlyTheUsersChoiceIsAnnounced)
{
    Parent parent;
    CListBox list;
    ASSERT_TRUE(list.Create(&parent, CRect(0, 0, 100, 100), 7));
    for (const char* s : {"A", "B", "C"})
        list.AddString(s);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    // An index past the end is not just refused: it also clears the selection made before.
    EXPECT_EQ(list.SetCurSel(5), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_TRUE(parent.codes.empty());
    auto* w = qobject_cast<QListWidget*>(list.GetWidget());
    ASSERT_NE(w, nullptr);
    parent.GetWidget()->show();
    // The row's rectangle is in the viewport's coordinates, so the click has to go to the viewport
    // and not to the list widget.
    const QRect row = w->visualItemRect(w->item(1));
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(list.GetCurSel(), 1);
    ASSERT_FALSE(parent.codes.empty());
    EXPECT_EQ(parent.codes.back(), LBN_SELCHANGE);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}
