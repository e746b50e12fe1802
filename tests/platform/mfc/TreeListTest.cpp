// Tree and report-list controls: which changes are announced and in what
// order, handles after deletions, columns inserted between others.
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <vector>

#include "platform/mfc/ListCtrl.h"
#include "platform/mfc/TreeCtrl.h"

namespace {

// One notification in a form that fits both controls. Tree notes carry the action, items and data
// with row -2; list notes carry only the row. -2 is used because -1 is a real list answer, a click
// on no row.
struct Note
{
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    HTREEITEM newItem;
    LPARAM newData;
    int row;
};

// A parent window that records every notification of its controls.
struct Parent : CWnd
{
    Parent()
    {
        Create(nullptr, CRect(0, 0, 300, 300));
        MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM l) -> LRESULT {
            const auto* h = reinterpret_cast<const NMHDR*>(l);
            // The control id decides which structure the pointer is read as. The tests create
            // trees with id 10 and the list with 11; a tree under another id would be read as
            // NMITEMACTIVATE.
            if (h->idFrom == 10) {
                const auto* t = reinterpret_cast<const NMTREEVIEW*>(h);
                // Recorded before onNote runs, so the entry keeps the handles as they were sent
                // even if the callback deletes or inserts items.
                notes.push_back({h->code, t->action, t->itemOld.hItem, t->itemNew.hItem, t->itemNew.lParam, -2});
                if (onNote)
                    onNote(*t);
            } else {
                const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(h);
                notes.push_back({h->code, 0, nullptr, nullptr, 0, a->iItem});
            }
            return 0;
        });
    }
    std::vector<Note> notes;
    // Optional hook for tree notes, run while the control is still inside its notification.
    std::function<void(const NMTREEVIEW&)> onNote;
};

// A tree handle is the address of its QTreeWidgetItem, which lets a test reach the Qt item behind
// it. Handles must keep that form for this cast to hold.
QTreeWidgetItem* Q(HTREEITEM h)
{
    return reinterpret_cast<QTreeWidgetItem*>(h);
}

TEST(TreeCtrl, OnlyTheUsersExpandingIsAnnouncedAndMayFillTheItem)
{
    // The parent is declared before the control in each of these tests, so the control is
    // destroyed first and its parent outlives it.
    Parent p;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&p, CRect(0, 0, 200, 200), 10));
    const HTREEITEM a = tree.InsertItem("a", 0, 0);
    const HTREEITEM b = tree.InsertItem("b", 0, 0);
    tree.SetItemData(b, 2);
    // Gives b a child for the expanding handler to replace, the usual way of filling a branch on
    // demand.
    tree.InsertItem("placeholder", 0, 0, b);
    tree.Expand(a, TVE_EXPAND);
    tree.Expand(b, TVE_EXPAND);
    tree.Expand(b, TVE_COLLAPSE);
    EXPECT_TRUE(p.notes.empty()) << "expanding from code is silent";

    p.onNote = [&](const NMTREEVIEW& nm) {
        if (nm.hdr.code != TVN_ITEMEXPANDING)
            return;
        // The first child is the placeholder. It is deleted and two items are added while the
        // expansion is still under way, so the control must bear a change of children inside its
        // own notice.
        tree.DeleteItem(tree.GetChildItem(nm.itemNew.hItem));
        tree.InsertItem("one", 0, 0, nm.itemNew.hItem);
        tree.InsertItem("two", 0, 0, nm.itemNew.hItem);
    };
    // Expanding through the Qt widget bypasses CTreeCtrl::Expand and so stands in for the user.
    qobject_cast<QTreeWidget*>(tree.GetWidget())->expandItem(Q(b));
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_EQ(p.notes[0].code, TVN_ITEMEXPANDING);
    EXPECT_EQ(p.notes[0].newItem, b);
    EXPECT_EQ(p.notes[0].newData, 2);
    const HTREEITEM one = tree.GetChildItem(b);
    EXPECT_EQ(tree.GetItemText(one), "one");
    EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(one)), "two");
    EXPECT_EQ(tree.GetNextSiblingItem(tree.GetNextSiblingItem(one)), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetParentItem(one), b);
    // a, b, one and two; the placeholder is gone.
    EXPECT_EQ(tree.GetCount(), 4);
}

TEST(TreeCtrl, SelectionChangesCarryOldAndNewAndClicksComeAfterThem)
{
    Parent p;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&p, CRect(0, 0, 200, 200), 10));
    tree.GetWidget()->show();
    const HTREEITEM a = tree.InsertItem("a", 0, 0);
    const HTREEITEM b = tree.InsertItem("b", 0, 0);
    // Unlike Expand, selecting from code is announced, with TVC_UNKNOWN as the action since no
    // mouse was involved.
    tree.SelectItem(a);
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_EQ(p.notes[0].code, TVN_SELCHANGED);
    EXPECT_EQ(p.notes[0].action, TVC_UNKNOWN);
    EXPECT_EQ(p.notes[0].oldItem, nullptr);
    EXPECT_EQ(p.notes[0].newItem, a);
    tree.SelectItem(a);
    EXPECT_EQ(p.notes.size(), 1u) << "selecting the selected item changes nothing";

    p.notes.clear();
    auto* w = qobject_cast<QTreeWidget*>(tree.GetWidget());
    // visualItemRect answers in viewport coordinates, so the click is sent to the viewport and not
    // to the tree widget.
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(Q(b)).center());
    // The selection change comes first, so an owner handling NM_CLICK already finds b selected.
    ASSERT_EQ(p.notes.size(), 2u);
    EXPECT_EQ(p.notes[0].code, TVN_SELCHANGED);
    EXPECT_EQ(p.notes[0].action, TVC_BYMOUSE);
    EXPECT_EQ(p.notes[0].oldItem, a);
    EXPECT_EQ(p.notes[0].newItem, b);
    EXPECT_EQ(p.notes[1].code, NM_CLICK);
    EXPECT_EQ(tree.GetSelectedItem(), b);
}

// The deleted item is mid, while selection and highlight sit on its child low. The control has to
// forget handles anywhere below the deleted item, or it would keep pointers to freed items.
TEST(TreeCtrl, DeletingASubtreeForgetsItsSelectionAndDropHighlight)
{
    Parent p;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&p, CRect(0, 0, 200, 200), 10));
    const HTREEITEM top = tree.InsertItem("top", 0, 0);
    const HTREEITEM mid = tree.InsertItem("mid", 0, 0, top);
    const HTREEITEM low = tree.InsertItem("low", 0, 0, mid);
    tree.SelectItem(low);
    tree.SelectDropTarget(low);
    EXPECT_EQ(tree.GetDropHilightItem(), low);
    // Moves the highlight away and back, which shows that only the latest target is remembered.
    tree.SelectDropTarget(top);
    EXPECT_EQ(tree.GetDropHilightItem(), top);
    tree.SelectDropTarget(low);
    EXPECT_TRUE(tree.DeleteItem(mid));
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(tree.ItemHasChildren(top));
    EXPECT_TRUE(tree.SelectDropTarget(top)); // no stale item is touched
}

TEST(ListCtrl, ColumnsInsertedBetweenKeepTheirNeighboursAndClicksNameTheRow)
{
    Parent p;
    CListCtrl list;
    ASSERT_TRUE(list.Create(&p, CRect(0, 0, 280, 200), 11));
    list.GetWidget()->show();
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 90), 0);
    EXPECT_EQ(list.InsertColumn(1, "Date", LVCFMT_LEFT, 70), 1);
    // Inserting at 1 pushes "Date" to 2, and each width travels with its column: 90, 50, 70.
    EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_LEFT, 50), 1);
    ASSERT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnHeading(0), "Name");
    EXPECT_EQ(list.GetColumnHeading(1), "Size");
    EXPECT_EQ(list.GetColumnHeading(2), "Date");
    EXPECT_EQ(list.GetColumnWidth(0), 90);
    EXPECT_EQ(list.GetColumnWidth(1), 50);
    EXPECT_EQ(list.GetColumnWidth(2), 70);

    for (const char* name : {"a", "b", "c"})
        list.SetItemText(list.InsertItem(list.GetItemCount(), name), 1, QString(name) + " size");
    EXPECT_EQ(list.GetItemText(2, 0), "c");
    EXPECT_EQ(list.GetItemText(2, 1), "c size");
    // Rows 0 to 2 exist; writing to row 3 fails and does not add one.
    EXPECT_FALSE(list.SetItemText(3, 0, "none"));
    // The search begins after the given row, so -1 covers the whole list. For the same reason a
    // search from 1 further down misses the selected row 1.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);

    auto* w = qobject_cast<QTreeWidget*>(list.GetWidget());
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(w->topLevelItem(1)).center());
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_EQ(p.notes[0].code, NM_CLICK);
    EXPECT_EQ(p.notes[0].row, 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);
    // Below the last row: a click naming no row.
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, QPoint(10, w->viewport()->height() - 5));
    ASSERT_EQ(p.notes.size(), 2u);
    EXPECT_EQ(p.notes[1].row, -1);

    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    // The search from the top would stop at row 1 if that were still selected, so 2 also proves
    // that the earlier selection is gone.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 3) << "the columns stay";
}

} // namespace

// A window that sees the tree's presses first and keeps those on an image.
struct PressFilter : Parent
{
    // Returning TRUE keeps the message from the control. Every press is logged before that
    // decision, so a press that is held back still appears in hits.
    BOOL PreTranslateMessage(MSG* m) override
    {
        if (m->message != WM_LBUTTONDOWN || !tree)
            return FALSE;
        // The position is packed with x in the low 16 bits and y in the next 16: 0x0014000A is x
        // 10, y 20.
        const CPoint at(int(m->lParam & 0xFFFF), int((m->lParam >> 16) & 0xFFFF));
        UINT flags = 0;
        hits.push_back({tree->HitTest(at, &flags), flags});
        return flags == TVHT_ONITEMICON;
    }
    // Null until the test sets it; until then no press is examined.
    CTreeCtrl* tree = nullptr;
    std::vector<std::pair<HTREEITEM, UINT>> hits;
};

TEST(TreeCtrl, HitTestTellsTheImageFromTheTextAndPressesArePreTranslated)
{
    PressFilter p;
    CTreeCtrl tree;
    p.tree = &tree;
    ASSERT_TRUE(tree.Create(&p, CRect(0, 0, 200, 200), 10));
    QPixmap off(16, 16), on(16, 16);
    off.fill(Qt::white);
    on.fill(Qt::black);
    tree.SetImageList({off, on});
    p.GetWidget()->show();
    const HTREEITEM root = tree.InsertItem("root", 0, 0);
    const HTREEITEM child = tree.InsertItem("child with a long label", 1, 1, root);
    tree.Expand(root, TVE_EXPAND);
    EXPECT_EQ(tree.GetItemImage(child), 1);
    ASSERT_TRUE(tree.SetItemImage(child, 0, 0));
    EXPECT_EQ(tree.GetItemImage(child), 0);

    auto* w = qobject_cast<QTreeWidget*>(tree.GetWidget());
    // This rectangle is in the control's coordinates, the same ones HitTest takes.
    const QRect image = tree.GetItemImageRect(child).ToQt();
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(image.size(), QSize(16, 16));
    struct Case
    {
        QPoint at;
        HTREEITEM item;
        UINT flags;
    };
    // The image is 16 wide, so 40 to the right of its centre is well past its edge and on the
    // text, which is why the label is long. Four left of it lies in the child's indent, and y 190
    // is below both rows in a control 200 high.
    const Case cases[] = {
        {image.center(), child, TVHT_ONITEMICON},
        {image.center() + QPoint(40, 0), child, TVHT_ONITEMLABEL},
        {QPoint(image.left() - 4, image.center().y()), child, TVHT_ONITEMINDENT},
        {QPoint(image.center().x(), 190), nullptr, TVHT_NOWHERE},
    };
    for (const Case& c : cases) {
        UINT flags = 0;
        EXPECT_EQ(tree.HitTest(CPoint(c.at.x(), c.at.y()), &flags), c.item) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(flags, c.flags) << c.at.x() << "," << c.at.y();
    }

    // A press on the text goes on to select; one on the image is kept back.
    const QPoint offset = w->viewport()->pos();
    // Subtracting the viewport's offset turns a control position into the viewport position
    // mouseClick needs.
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, image.center() + QPoint(40, 0) - offset);
    EXPECT_EQ(tree.GetSelectedItem(), child);
    // Puts the selection elsewhere first, so that a press wrongly let through would show as a move
    // back to child.
    tree.SelectItem(root);
    p.notes.clear();
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, image.center() - offset);
    EXPECT_EQ(tree.GetSelectedItem(), root);
    ASSERT_EQ(p.hits.size(), 2u);
    EXPECT_EQ(p.hits[0], std::make_pair(child, TVHT_ONITEMLABEL));
    EXPECT_EQ(p.hits[1], std::make_pair(child, TVHT_ONITEMICON));
}
