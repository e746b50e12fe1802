// The row list driven as a user does: taps, divider drags and keys on a
// shown tree, with the editing windows opening and committing.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "OptionTreeTestSupport.h"

using namespace dlgtest;
using namespace ottest;

namespace {

class OptionTreeInput : public DialogTest
{
};

TEST_F(OptionTreeInput, TapsOnLabelsExpandAndCollapseWithoutSelecting)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    f.tree.SetSelectedItem(f.name);
    f.name->Select(TRUE);
    f.host.log.clear();
    // A label without children: nothing changes.
    f.TapLabel(f.height);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.name);
    EXPECT_TRUE(f.host.log.empty());
    // Collapsing the focused row's parent drops the focus.
    f.TapLabel(f.general);
    EXPECT_FALSE(f.general->IsExpanded());
    EXPECT_EQ(f.host.Codes(), (std::vector<int>{OTN_ITEMEXPANDING, OTN_SELCHANGE}));
    EXPECT_EQ(f.host.log.back().item, nullptr);
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(f.name->IsSelected());
    EXPECT_EQ(f.Shown(), (std::vector<COptionTreeItem*>{f.general, f.radio, f.channel, f.password}));
    // The host may refuse: taps and Left/Right then never fold, and the
    // arrows move the focus instead.
    f.host.cancel = {OTN_ITEMEXPANDING};
    f.host.log.clear();
    const CRect box = f.general->GetExpandBox();
    f.Tap(QPoint(box.CenterPoint().x, box.CenterPoint().y - f.tree.GetScrollOffset()));
    EXPECT_FALSE(f.general->IsExpanded());
    EXPECT_EQ(f.host.Codes(), std::vector<int>{OTN_ITEMEXPANDING});
    f.tree.SetSelectedItem(f.radio);
    f.Key(Qt::Key_Left);
    EXPECT_TRUE(f.radio->IsExpanded());
    EXPECT_EQ(f.tree.GetSelectedItem(), f.general);
    f.Key(Qt::Key_Right);
    EXPECT_FALSE(f.general->IsExpanded());
    EXPECT_EQ(f.tree.GetSelectedItem(), f.channel) << "moving down skips the category";
    // Allowed again: the expand box opens it.
    f.host.cancel.clear();
    f.Tap(QPoint(box.CenterPoint().x, box.CenterPoint().y - f.tree.GetScrollOffset()));
    EXPECT_TRUE(f.general->IsExpanded());
}

TEST_F(OptionTreeInput, TapsOnValuesSelectAndOpenEditableRowsOnly)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    f.TapValue(f.name);
    EXPECT_EQ(f.host.Codes(), (std::vector<int>{OTN_CLICK, OTN_SELCHANGE, OTN_ITEMBUTTONCLICK}));
    EXPECT_EQ(f.tree.GetSelectedItem(), f.name);
    EXPECT_TRUE(f.Editing(f.name));
    EXPECT_TRUE(f.name->IsActivated());
    auto* line = qobject_cast<QLineEdit*>(f.name->GetWidget());
    EXPECT_EQ(line->selectedText(), "Base") << "the whole text is selected for typing over";
    // The field lies on the value column.
    EXPECT_EQ(CRect::FromQt(f.name->GetWidget()->geometry()), f.name->GetValueRect());

    // A read-only row is selected but not opened; the edit before commits.
    f.host.log.clear();
    f.TapValue(f.serial);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.serial);
    EXPECT_FALSE(f.serial->GetWidget()->isVisible());
    EXPECT_FALSE(f.name->GetWidget()->isVisible());
    EXPECT_EQ(f.host.ItemsOf(OTN_ITEMCHANGED), std::vector<COptionTreeItem*>{f.name});
    EXPECT_EQ(f.host.Count(OTN_SELCHANGE), 1);

    // The host may refuse the opening.
    f.host.cancel = {OTN_ITEMBUTTONCLICK};
    f.TapValue(f.channel);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.channel);
    EXPECT_FALSE(f.channel->GetWidget()->isVisible());
    // Tapping the selected row again sends no selection change.
    f.host.log.clear();
    f.TapValue(f.channel);
    EXPECT_EQ(f.host.Count(OTN_SELCHANGE), 0);
    EXPECT_EQ(f.host.Count(OTN_CLICK), 1);
    // Below the last row: the selection goes.
    f.Tap(QPoint(100, 235));
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(f.host.ItemsOf(OTN_SELCHANGE).back(), nullptr);
    for (COptionTreeItem* row : f.Rows())
        EXPECT_FALSE(row->IsSelected());
}

TEST_F(OptionTreeInput, EditRowsCommitOnEveryFocusLoss)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    for (int round = 0; round < 2; ++round) {
        f.host.log.clear();
        f.TapValue(f.name);
        ASSERT_TRUE(f.Editing(f.name));
        // No change made: it still commits and tells the host.
        f.tree.GetList().SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return f.host.Count(OTN_ITEMCHANGED) == 1; }));
        EXPECT_EQ(f.host.ItemsOf(OTN_ITEMCHANGED).front(), f.name);
        EXPECT_FALSE(f.name->GetWidget()->isVisible());
        EXPECT_FALSE(f.name->IsActivated());
    }
    // Typed text is what the host reads when told.
    f.TapValue(f.channel);
    ASSERT_TRUE(f.Editing(f.channel));
    QTest::keyClicks(f.channel->GetWidget(), "17");
    QString seen;
    f.host.MapMessage(WM_NOTIFY, [&](WPARAM, LPARAM l) {
        const auto* r = reinterpret_cast<const NMOPTIONTREE*>(l);
        if (int(r->hdr.code) == OTN_ITEMCHANGED)
            seen = static_cast<COptionTreeItemEdit*>(r->otiItem)->GetEditText();
        return LRESULT(0);
    });
    f.tree.GetList().SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, "17");
}

// Keys of an open edit row leave it by the forwarding table, and the row
// list opens the next row.
TEST_F(OptionTreeInput, KeysLeaveAnEditRowAndOpenTheNext)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    struct Case
    {
        const char* what;
        COptionTreeItemEdit* from;
        int caret; // -1: all selected as on opening
        int key;
        Qt::KeyboardModifiers mods;
        CWnd* to;  // the row being edited after the key; null: none
        COptionTreeItem* selected;
    };
    const Case cases[] = {
        {"Enter goes on", f.name, -1, Qt::Key_Return, Qt::NoModifier, f.height, f.height},
        {"Tab goes on", f.height, -1, Qt::Key_Tab, Qt::NoModifier, f.tilt, f.tilt},
        {"Shift+Tab goes back", f.height, -1, Qt::Key_Backtab, Qt::ShiftModifier, f.name, f.name},
        {"Down", f.name, -1, Qt::Key_Down, Qt::NoModifier, f.height, f.height},
        {"Up", f.height, -1, Qt::Key_Up, Qt::NoModifier, f.name, f.name},
        {"Right at the end", f.name, 4, Qt::Key_Right, Qt::NoModifier, f.height, f.height},
        {"Left at the start", f.height, 0, Qt::Key_Left, Qt::NoModifier, f.name, f.name},
        {"Enter skips read-only and category rows", f.channel, -1, Qt::Key_Return, Qt::NoModifier, f.password, f.password},
        {"Up onto a category opens nothing", f.channel, -1, Qt::Key_Up, Qt::NoModifier, nullptr, f.radio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.TapValue(c.from);
        ASSERT_TRUE(f.Editing(c.from));
        if (c.caret >= 0)
            c.from->SetSel(c.caret, c.caret);
        f.host.log.clear();
        f.Key(c.key, c.mods);
        EXPECT_EQ(f.tree.GetSelectedItem(), c.selected);
        EXPECT_EQ(f.host.ItemsOf(OTN_ITEMCHANGED), std::vector<COptionTreeItem*>{c.from});
        EXPECT_FALSE(c.from->GetWidget()->isVisible());
        if (c.to) {
            EXPECT_TRUE(f.Editing(c.to));
        } else {
            EXPECT_EQ(CWnd::GetFocus(), &f.tree.GetList());
        }
        f.tree.GetList().SetFocus();
        qvtest::PumpUntil([&] { return CWnd::GetFocus() == &f.tree.GetList(); });
    }
    // Inside the text the arrows move the caret and the row stays open.
    f.TapValue(f.name);
    ASSERT_TRUE(f.Editing(f.name));
    f.name->SetSel(2, 2);
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_Right);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.name);
    EXPECT_TRUE(f.name->GetWidget()->hasFocus());
}

TEST_F(OptionTreeInput, ListKeysMoveTheFocus)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    f.tree.GetList().SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return CWnd::GetFocus() == &f.tree.GetList(); }));
    struct Case
    {
        int key;
        COptionTreeItem* selected;
    };
    // Nothing selected: Down takes the first row; Next skips categories.
    const Case cases[] = {{Qt::Key_Down, f.general}, {Qt::Key_Down, f.receiver}, {Qt::Key_End, f.password},
                          {Qt::Key_Up, f.channel},   {Qt::Key_Up, f.radio},      {Qt::Key_Left, f.radio},
                          {Qt::Key_Home, f.general}, {Qt::Key_Right, f.receiver}};
    for (const Case& c : cases) {
        f.Key(c.key);
        EXPECT_EQ(f.tree.GetSelectedItem(), c.selected) << c.key;
    }
    // The Left above folded the open category; Right opens it, a second
    // Right moves down, Left on a folded one moves up.
    EXPECT_FALSE(f.radio->IsExpanded());
    f.tree.SetSelectedItem(f.radio);
    f.Key(Qt::Key_Right);
    EXPECT_TRUE(f.radio->IsExpanded());
    EXPECT_EQ(f.tree.GetSelectedItem(), f.radio);
    f.Key(Qt::Key_Right);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.channel);
    f.tree.SetSelectedItem(f.radio);
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_Left);
    EXPECT_FALSE(f.radio->IsExpanded());
    EXPECT_EQ(f.tree.GetSelectedItem(), f.serial);
    f.Key(Qt::Key_Right);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.serial) << "nothing selectable below the folded category";
    f.tree.SetSelectedItem(f.radio);
    f.Key(Qt::Key_Right);
    EXPECT_TRUE(f.radio->IsExpanded());
    // Enter opens a nested editable row, not a category or read-only one.
    for (COptionTreeItem* row : {static_cast<COptionTreeItem*>(f.radio), static_cast<COptionTreeItem*>(f.serial)}) {
        f.tree.SetSelectedItem(row);
        f.Key(Qt::Key_Return);
        EXPECT_FALSE(row->IsActivated());
        EXPECT_EQ(CWnd::GetFocus(), &f.tree.GetList());
    }
    f.tree.SetSelectedItem(f.channel);
    f.Key(Qt::Key_Return);
    EXPECT_TRUE(f.Editing(f.channel));
    // Tab on a category does nothing.
    f.tree.GetList().SetFocus();
    f.tree.SetSelectedItem(f.general);
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.general);
    EXPECT_EQ(CWnd::GetFocus(), &f.tree.GetList()) << "Tab stays in the list";
}

// One tap on a check row's value is one change: the first tap of a closed
// row must not only open it.
TEST_F(OptionTreeInput, EachTapOnACheckRowTogglesAndCommits)
{
    App().SetScreen(640, 480, true);
    TreeFixture f(640, 480);
    ASSERT_TRUE(f.Activate());
    EXPECT_FALSE(f.tilt->GetCheck());
    for (const bool want : {true, false, true}) {
        SCOPED_TRACE(want);
        f.host.log.clear();
        f.TapValue(f.tilt);
        EXPECT_EQ(bool(f.tilt->GetCheck()), want);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return f.host.Count(OTN_ITEMCHANGED) == 1; }));
        EXPECT_EQ(f.host.ItemsOf(OTN_ITEMCHANGED), std::vector<COptionTreeItem*>{f.tilt});
        EXPECT_FALSE(f.tilt->GetWidget()->isVisible());
        if (want) {
            f.tree.GetList().Redraw();
            f.host.GetWidget()->grab().toImage().save(ScreenshotFolder() + "/optiontree_check_one_tap.png");
        }
    }
    // A tap on the label only selects.
    f.host.log.clear();
    f.TapLabel(f.tilt);
    EXPECT_TRUE(f.tilt->GetCheck());
    EXPECT_EQ(f.host.Count(OTN_ITEMCHANGED), 0);
}

TEST_F(OptionTreeInput, CheckRowsToggleAndCommitOnlyInsideTheTree)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    EXPECT_FALSE(f.tilt->GetCheck());
    // Opened from the keyboard, the box itself takes the tap.
    const auto openByTab = [&f] {
        f.TapValue(f.height);
        ASSERT_TRUE(f.Editing(f.height));
        f.Key(Qt::Key_Tab);
        ASSERT_TRUE(f.Editing(f.tilt));
    };
    openByTab();
    f.host.log.clear();
    const CRect hit = f.tilt->GetHitRect();
    ASSERT_FALSE(hit.IsRectEmpty());
    QTest::mouseClick(f.tilt->GetWidget(), Qt::LeftButton, Qt::NoModifier, hit.CenterPoint().ToQt());
    EXPECT_TRUE(f.tilt->GetCheck());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return f.host.Count(OTN_ITEMCHANGED) == 1; }));
    EXPECT_FALSE(f.tilt->GetWidget()->isVisible());
    EXPECT_FALSE(f.tilt->HasFocus());

    // Focus that leaves for a field outside the tree is no commit.
    CEditEx outside;
    outside.Create(&f.host, CRect(0, 230, 50, 240), 99);
    outside.ShowWindow(SW_SHOW);
    openByTab();
    f.host.log.clear();
    outside.SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return QApplication::focusWidget() == outside.GetWidget(); }));
    EXPECT_EQ(f.host.Count(OTN_ITEMCHANGED), 0);
    EXPECT_TRUE(f.tilt->HasFocus());
}

TEST_F(OptionTreeInput, ComboRowsDropDownAfterTheTapAndCommitOncePerOpening)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    auto* box = qobject_cast<QComboBox*>(f.rate->GetWidget());
    ASSERT_NE(box, nullptr);
    f.TapValue(f.rate);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->view()->isVisible()) << "the list drops only after the tap is handled";
    ASSERT_TRUE(qvtest::PumpUntil([&] { return box->view()->isVisible(); }));
    f.host.log.clear();
    box->setCurrentIndex(2);
    emit box->activated(2);
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_EQ(f.host.ItemsOf(OTN_ITEMCHANGED), std::vector<COptionTreeItem*>{f.rate});
    EXPECT_EQ(f.rate->GetCurSel(), 1);
    box->hidePopup();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !box->isVisible(); }));
    // The next opening commits again.
    f.tree.GetList().SetFocus();
    f.TapValue(f.rate);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return box->view()->isVisible(); }));
    emit box->activated(0);
    EXPECT_EQ(f.host.Count(OTN_ITEMCHANGED), 2);
    box->hidePopup();
    // A dropped list cancelled without a choice hides the row's window.
    f.TapValue(f.rate);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return box->view()->isVisible(); }));
    box->hidePopup();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !box->isVisible(); }));
    EXPECT_EQ(f.host.Count(OTN_ITEMCHANGED), 2);
}

TEST_F(OptionTreeInput, DividerDragStopsAtItsLimitsAtTwoScales)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        App().SetScreen(320 * scale, 240 * scale, true);
        TreeFixture f(320 * scale, 240 * scale);
        ASSERT_TRUE(f.Activate());
        f.tree.SetLabelColumn(120 * scale);
        f.tree.GetList().Redraw();
        const int right = f.tree.GetList().GetListClientRect().right;
        struct Case
        {
            int to, expected;
        };
        const Case cases[] = {{0, (16 + 25) * scale}, {right + 40, right - 25 * scale}, {150 * scale, 150 * scale}};
        for (const Case& c : cases) {
            const int y = f.RowMid(f.name);
            QTest::mousePress(f.List(), Qt::LeftButton, Qt::NoModifier, QPoint(f.tree.GetLabelColumn(), y));
            EXPECT_TRUE(f.tree.GetList().IsDragging());
            f.tree.GetList().OnMouseMove(0, CPoint(c.to, y));
            EXPECT_EQ(f.tree.GetList().GetDragX(), c.to);
            QTest::mouseRelease(f.List(), Qt::LeftButton, Qt::NoModifier, QPoint(c.to, y));
            EXPECT_FALSE(f.tree.GetList().IsDragging());
            EXPECT_EQ(f.tree.GetLabelColumn(), c.expected) << c.to;
        }
        // The host may refuse the drag.
        f.host.cancel = {OTN_COLUMNCLICK};
        const int before = f.tree.GetLabelColumn();
        QTest::mousePress(f.List(), Qt::LeftButton, Qt::NoModifier, QPoint(before, f.RowMid(f.name)));
        EXPECT_FALSE(f.tree.GetList().IsDragging());
        QTest::mouseRelease(f.List(), Qt::LeftButton, Qt::NoModifier, QPoint(10, f.RowMid(f.name)));
        EXPECT_EQ(f.tree.GetLabelColumn(), before);
        EXPECT_EQ(f.host.Count(OTN_COLUMNCLICK), 4);
    }
}

TEST_F(OptionTreeInput, DeletingAnOpenRowLeavesNoWindowBehind)
{
    TreeFixture f;
    ASSERT_TRUE(f.Activate());
    f.TapValue(f.channel);
    ASSERT_TRUE(f.Editing(f.channel));
    QPointer<QWidget> field = f.channel->GetWidget();
    f.host.log.clear();
    f.tree.DeleteItem(f.radio);
    EXPECT_EQ(f.host.Count(OTN_ITEMCHANGED), 0) << "a row being deleted is not committed";
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(field.isNull());
    // The list still answers keys.
    f.tree.GetList().SetFocus();
    f.Key(Qt::Key_End);
    EXPECT_EQ(f.tree.GetSelectedItem(), f.serial);
}

} // namespace
