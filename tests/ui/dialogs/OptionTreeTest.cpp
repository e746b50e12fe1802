// The property tree's model: ids, notifications, hit tests, selection walks,
// column limits, auto-sizing and the row drawing that can be checked from
// the painted picture.
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <gtest/gtest.h>

#include "OptionTreeTestSupport.h"
#include "platform/mfc/SysDraw.h"
#include "support/ScrollBarLook.h"

using namespace dlgtest;
using namespace ottest;

namespace {

// Each test builds a tree under a host that records the tree's notifications, either by hand or
// through TreeFixture, drives it through its public calls and compares the recorded log, the state
// of the rows or painted pixels with a table of expected values. The log is cleared just before a
// step whose notices are counted, so setup calls leave nothing in it. Geometry and pictures are
// read after a redraw or refresh wherever the step before changed what is painted. Hosts made by
// hand are declared before their tree and so outlive it.
class OptionTree : public DialogTest
{
};

// Deleting everything does not set the numbering back to its first state. The two rows here get 1
// and 2, and the first row after DeleteAllItems gets 2, not 1 and not 3. Code that stores ids must
// not take 1 to be the first row of a refilled tree.
TEST_F(OptionTree, ItemIdsStartAtOneAndAtTwoAfterDeletingAll)
{
    NotifyHost host;
    host.Create(nullptr, CRect(0, 0, 320, 240));
    COptionTree tree;
    ASSERT_TRUE(tree.Create(0, CRect(0, 0, 320, 240), &host, 24, OT_TREE_ID));
    tree.SetNotify(1, &host);
    // A null item is refused and uses up no id: the next row still gets 1, and the insert notices
    // checked further down name the two real rows only.
    EXPECT_EQ(tree.InsertItem(nullptr, nullptr, "none"), nullptr);
    COptionTreeItem* first = tree.InsertItem(new COptionTreeItem(), nullptr, "First");
    EXPECT_EQ(first->GetItemID(), 1);
    EXPECT_EQ(tree.GetRootItem()->GetFirstChild(), first);
    EXPECT_EQ(first->GetParentItem(), tree.GetRootItem());
    EXPECT_EQ(first->GetLabel(), "First");
    COptionTreeItem* second = tree.InsertItem(new COptionTreeItem(), first, "Second");
    EXPECT_EQ(second->GetItemID(), 2);
    EXPECT_EQ(host.ItemsOf(OTN_INSERTITEM), (std::vector<COptionTreeItem*>{first, second}));
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.front().wParam, WPARAM(OT_TREE_ID));
    EXPECT_EQ(host.log.front().idFrom, OT_TREE_ID);
    EXPECT_EQ(host.log.front().from, tree.GetSafeHwnd());
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetRootItem()->GetFirstChild(), nullptr);
    EXPECT_EQ(tree.InsertItem(new COptionTreeItem(), nullptr, "Again")->GetItemID(), 2);
}

TEST_F(OptionTree, DeletingAnnouncesEveryDescendantParentsFirstAndClearsTheSelection)
{
    TreeFixture f;
    // The extra row hangs below an edit row, not a category, so the delete order is checked three
    // levels deep and the selection sits well inside the branch that goes.
    COptionTreeItem* nested = f.Insert(new COptionTreeItem(), f.name, "Nested");
    f.host.log.clear();
    f.tree.SetSelectedItem(nested);
    f.tree.DeleteItem(f.general);
    // The order is depth first: nested follows its parent name and comes before name's sibling
    // height. A walk level by level would put it last. Only addresses are compared, so the list
    // may name rows that have already been deleted.
    EXPECT_EQ(f.host.ItemsOf(OTN_DELETEITEM),
              (std::vector<COptionTreeItem*>{f.general, f.receiver, f.name, nested, f.height, f.tilt, f.rate, f.serial}));
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(f.tree.GetRootItem()->GetFirstChild(), f.radio);
    // The rest of the tree still paints and walks.
    f.tree.GetList().Redraw();
    EXPECT_EQ(f.Shown(), (std::vector<COptionTreeItem*>{f.radio, f.channel, f.password}));

    f.host.log.clear();
    f.tree.DeleteAllItems();
    const std::vector<COptionTreeItem*> all = f.host.ItemsOf(OTN_DELETEITEM);
    // The leading null is a notice without an item, sent before those of the rows. A host that
    // handles OTN_DELETEITEM must therefore accept a null item.
    EXPECT_EQ(all, (std::vector<COptionTreeItem*>{nullptr, f.radio, f.channel, f.password}));
    // A null item takes the root: the root stays and takes new rows.
    f.tree.DeleteItem(nullptr);
    EXPECT_NE(f.tree.InsertItem(new COptionTreeItem(), nullptr, "New"), nullptr);
}

TEST_F(OptionTree, OnlyTheTreeCodesReachTheHostAndRepliesComeBack)
{
    TreeFixture f;
    struct Case
    {
        int code;
        bool delivered;
    };
    // Both edges of the accepted range are covered: -1101 and -1111 pass while -1100 and -1112 do
    // not, and -1104 is a gap inside the range. A plain range check would fail on -1104.
    const Case cases[] = {{-1101, true}, {-1102, true}, {-1103, true}, {-1104, false}, {-1105, true},
                          {-1106, true}, {-1107, true}, {-1108, true}, {-1109, true}, {-1110, true},
                          {-1111, true}, {-1112, false}, {-1100, false}, {-2, false}, {-3, false}};
    // The host is also set to answer 1 to codes it must never receive. Were -1104, -2 or -3 let
    // through, the reply would show it. So -1108 returns 1, -1101 is delivered but returns 0, and
    // -1104 returns 0 unsent.
    f.host.cancel = {-1104, -1108, -1109, -1110, -2, -3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        f.host.log.clear();
        const LRESULT reply = f.tree.SendNotify(c.code, f.name);
        EXPECT_EQ(f.host.Count(c.code), c.delivered ? 1 : 0);
        EXPECT_EQ(reply, (c.delivered && f.host.cancel.count(c.code)) ? 1 : 0);
        if (c.delivered) {
            EXPECT_EQ(f.host.log.front().item, f.name);
        }
    }
    // Notification off: nothing is sent, and every question reads "go on".
    f.tree.SetNotify(0, &f.host);
    f.host.log.clear();
    // These codes are still in the host's cancel set, so a reply of 0 shows that the host was not
    // asked, not that it agreed.
    for (int code : {-1108, -1109, -1110})
        EXPECT_EQ(f.tree.SendNotify(code, f.name), 0);
    f.tree.InsertItem(new COptionTreeItem(), nullptr, "Quiet");
    EXPECT_TRUE(f.host.log.empty());
    // A host that is gone is no receiver.
    f.tree.SetNotify(1, &f.host);
    {
        // The inner scope destroys this host while it is still the tree's receiver, and nobody
        // calls SetNotify again. The tree has to find out for itself that the receiver is gone and
        // then answer 0, as with notification off.
        NotifyHost gone;
        gone.Create(nullptr, CRect(0, 0, 10, 10));
        f.tree.SetNotify(1, &gone);
    }
    EXPECT_EQ(f.tree.SendNotify(-1108, f.name), 0);
}

// Hit codes over the rows, at the base screen and at twice its size.
TEST_F(OptionTree, HitTestCodesAtTwoScales)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // The screen is set before the tree is made because the expected sizes follow it: the
        // expand box is 9 wide on the 320 by 240 base and 18 on the doubled screen.
        App().SetScreen(320 * scale, 240 * scale, true);
        TreeFixture f(320 * scale, 240 * scale);
        f.tree.SetLabelColumn(100 * scale);
        f.tree.GetList().Redraw();
        const int col = f.tree.GetLabelColumn();
        // The divider can be gripped 5 units to either side, both ends included. With the column
        // at 100, x 94 is label, 95 to 105 is divider and 106 is value; at twice the size the
        // column is 200 and the grip runs from 190 to 210.
        const int s5 = 5 * scale;
        const int name = f.RowMid(f.name);
        const int cat = f.RowMid(f.general);
        const CRect box = f.general->GetExpandBox();
        // The centre of this box is used as a test point below. With an empty rectangle that point
        // would mean nothing, so the test stops here instead.
        ASSERT_FALSE(box.IsRectEmpty());
        EXPECT_EQ(box.Width(), 9 * scale);
        struct Case
        {
            int x, y, code;
        };
        const Case cases[] = {
            {col - s5 - 1, name, OT_HIT_LABEL}, {col - s5, name, OT_HIT_COLUMN}, {col, name, OT_HIT_COLUMN},
            {col + s5, name, OT_HIT_COLUMN},    {col + s5 + 1, name, OT_HIT_VALUE}, {20 * scale, name, OT_HIT_LABEL},
            // A category row has no value column: all of it is label.
            {col, cat, OT_HIT_LABEL},           {col + 50, cat, OT_HIT_LABEL},
            {box.CenterPoint().x, box.CenterPoint().y, OT_HIT_EXPAND},
            {5, 235 * scale, OT_HIT_NOWHERE},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
            EXPECT_EQ(f.tree.HitTest(CPoint(c.x, c.y)), c.code);
        }
        EXPECT_EQ(f.tree.FindItemAt(CPoint(col + 20, name)), f.name);
        // At the base size ten rows of 21 end at 210, so y 235 lies below the last row and no item
        // is found there.
        EXPECT_EQ(f.tree.FindItemAt(CPoint(5, 235 * scale)), nullptr);
    }
}

// From every row: Next skips category and read-only rows, Prev skips
// nothing; at either end the selection stays and nobody is told.
TEST_F(OptionTree, SelectionWalksFromEveryRow)
{
    TreeFixture f;
    f.tree.GetList().Redraw();
    // The walks go over shown rows only, so the table below holds only while both categories are
    // open and every row is listed.
    ASSERT_EQ(f.Shown(), f.Rows());
    using W = COptionTreeItem* (COptionTree::*)();
    struct Case
    {
        COptionTreeItem* from;
        W walk;
        COptionTreeItem* to; // null: none found, selection stays
    };
    const W next = &COptionTree::SelectNextShown;
    const W prev = &COptionTree::SelectPrevShown;
    // From rate, one Next passes over serial, which is read-only, and radio, a category, and lands
    // on channel. Going back from channel, Prev stops on radio at once. The receiver row counts as
    // a normal stop for Next although it is static text.
    const Case cases[] = {
        {f.general, next, f.receiver}, {f.receiver, next, f.name}, {f.name, next, f.height},
        {f.height, next, f.tilt},      {f.tilt, next, f.rate},     {f.rate, next, f.channel},
        {f.serial, next, f.channel},   {f.radio, next, f.channel}, {f.channel, next, f.password},
        {f.password, next, nullptr},   {f.general, prev, nullptr}, {f.receiver, prev, f.general},
        {f.rate, prev, f.tilt},        {f.channel, prev, f.radio}, {f.radio, prev, f.serial},
        {f.password, prev, f.channel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->GetLabel().toStdString() + (c.walk == next ? " next" : " prev"));
        // The starting row is set before the log is cleared, so a notice caused by the setup
        // cannot be mistaken for one from the walk.
        f.tree.SetSelectedItem(c.from);
        f.host.log.clear();
        EXPECT_EQ((f.tree.*c.walk)(), c.to);
        COptionTreeItem* now = c.to ? c.to : c.from;
        EXPECT_EQ(f.tree.GetSelectedItem(), now);
        EXPECT_EQ(f.host.ItemsOf(OTN_SELCHANGE), c.to ? std::vector<COptionTreeItem*>{c.to} : std::vector<COptionTreeItem*>{});
        // The focused row and the selected marks are checked apart: the row that ends up focused
        // must be the only marked one, also when the walk found nothing and the focus stayed where
        // it was.
        for (COptionTreeItem* row : f.Rows())
            EXPECT_EQ(row->IsSelected(), row == now ? TRUE : FALSE) << row->GetLabel().toStdString();
    }
    // Without a selection: Next takes the first row whatever its kind, Prev
    // the last; Home and End the ends.
    struct Start
    {
        W walk;
        COptionTreeItem* to;
    };
    const Start starts[] = {{next, f.general}, {prev, f.password}, {&COptionTree::SelectFirstShown, f.general},
                            {&COptionTree::SelectLastShown, f.password}};
    for (const Start& s : starts) {
        // Marks and focus are reset by separate calls, and both are needed to start with no
        // selection, since the last case above left a row selected.
        f.tree.SelectItems(nullptr, FALSE);
        f.tree.SetSelectedItem(nullptr);
        f.host.log.clear();
        EXPECT_EQ((f.tree.*s.walk)(), s.to);
        EXPECT_EQ(f.host.ItemsOf(OTN_SELCHANGE), std::vector<COptionTreeItem*>{s.to});
    }
}

TEST_F(OptionTree, LabelColumnLimitsAtTwoScales)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        App().SetScreen(320 * scale, 240 * scale, true);
        TreeFixture f(300 * scale, 200 * scale);
        // The tree is narrower than the screen, 300 against 320, so the upper limit is seen to
        // come from the tree's own width: 300 - 16 = 284 at the base size and 600 - 32 = 568 at
        // twice that.
        const int w = 300 * scale;
        struct Case
        {
            int x, expected;
        };
        // Both limits are themselves allowed values. Only the limits grow with the scale; a
        // position is taken in real pixels, so 120 stays 120 on either screen, while 800 is cut to
        // 284 on the small one.
        const Case cases[] = {{-40, 16 * scale}, {3, 16 * scale}, {16 * scale, 16 * scale}, {120, 120},
                              {w - 16 * scale - 1, w - 16 * scale - 1}, {w - 16 * scale, w - 16 * scale},
                              {w + 500, w - 16 * scale}};
        for (const Case& c : cases) {
            f.tree.SetLabelColumn(c.x);
            EXPECT_EQ(f.tree.GetLabelColumn(), c.expected) << c.x;
        }
        // Without a size only the lower limit holds.
        COptionTree bare;
        bare.SetLabelColumn(5000);
        EXPECT_EQ(bare.GetLabelColumn(), 5000);
        bare.SetLabelColumn(1);
        EXPECT_EQ(bare.GetLabelColumn(), 16 * scale);
    }
}

TEST_F(OptionTree, ColumnFitsTheWidestLabelAfterTheFirstPaintOnly)
{
    NotifyHost host;
    host.Create(nullptr, CRect(0, 0, 320, 240));
    COptionTree tree;
    tree.Create(0, CRect(0, 0, 320, 240), &host, 24, OT_TREE_ID);
    // Category labels must not take part in the fit. This one is wider than any row's label, so
    // counting it would push the column far to the right.
    COptionTreeItem* cat = tree.InsertItem(new COptionTreeItem(), nullptr, "A category label far wider than any row");
    // A label of spaces draws nothing and measures nothing.
    tree.InsertItem(new COptionTreeItemStatic(), cat, QString(60, ' '));
    EXPECT_EQ(tree.GetLabelColumn(), 160);
    tree.ExpandAll();
    EXPECT_EQ(tree.GetLabelColumn(), 160) << "only spaces and a category: nothing to fit";
    // A pass that finds nothing to measure does not use up the one automatic fit. It stays pending
    // until a row with a visible label turns up, otherwise a tree filled late would keep its
    // starting column.
    EXPECT_TRUE(tree.IsAutoSizePending());

    COptionTreeItem* row = tree.InsertItem(new COptionTreeItemStatic(), cat, "Elevation mask");
    tree.GetList().Redraw();
    EXPECT_FALSE(tree.IsAutoSizePending());
    const int widest = row->GetLabelExtent().cx;
    ASSERT_GT(widest, 0);
    // The fitted column is the 16 pixel margin, 5 pixels on either side of the text and the widest
    // label: a label 80 wide would give 16 + 10 + 80 = 106.
    EXPECT_EQ(tree.GetLabelColumn(), 16 + 2 * 5 + widest);
    // Once fitted, later paints leave a user's column alone.
    tree.SetLabelColumn(200);
    tree.GetList().Redraw();
    EXPECT_EQ(tree.GetLabelColumn(), 200);
}

TEST_F(OptionTree, PostedUpdateRunsAfterTheCurrentHandler)
{
    TreeFixture f;
    f.tree.GetList().Redraw();
    // This paint uses up the automatic fit, so the column can only come back to this value later
    // through the posted update, not through an ordinary repaint.
    const int fitted = f.tree.GetLabelColumn();
    f.tree.SetLabelColumn(60);
    f.tree.PostUpdate();
    // The column is still where it was put, so PostUpdate has done nothing yet. The work waits for
    // the event loop, and unlike a later paint it fits the column anew over the user's setting.
    EXPECT_EQ(f.tree.GetLabelColumn(), 60);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return f.tree.GetLabelColumn() == fitted; }));
}

TEST_F(OptionTree, ShortenedTextsEndInDotsAndKeepOneCharacter)
{
    // The image is declared before the painter and the device context so that it is destroyed
    // after them; a QPainter must not outlive the image it paints on.
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    CDC dc(&p);
    dc.SelectFont(COptionTree::GetNormalFont());
    const QString longLabel = QString("Horizontal tolerance ").repeated(30); // past any fixed buffer
    const int full = dc.GetTextExtent("Short").cx;
    struct Case
    {
        QString text;
        int width;
        QString expected; // empty: check the form only
    };
    // The last argument of ShortenText, 1 here, is added to the text's width before it is compared
    // with the room. "Short" therefore stays whole in full + 1 pixels and is cut in exactly full
    // pixels. With no room at all the first character and the dots still come back, wider than
    // asked for, so callers cannot rely on the result fitting.
    const Case cases[] = {{"", 5, ""}, {"Short", full + 1, "Short"}, {"Short", full, ""},
                          {longLabel, 120, ""}, {longLabel, 1, ""}, {"Wide", 0, "W..."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString() + " in " + std::to_string(c.width));
        const QString out = COptionTreeItem::ShortenText(dc, c.text, c.width, 1);
        if (c.text.isEmpty() || dc.GetTextExtent(c.text).cx + 1 <= c.width) {
            EXPECT_EQ(out, c.text);
            continue;
        }
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(out, c.expected);
        }
        ASSERT_TRUE(out.endsWith("..."));
        const QString kept = out.left(out.size() - 3);
        EXPECT_GE(kept.size(), 1);
        EXPECT_TRUE(c.text.startsWith(kept));
        // Fits, unless only the last character was left.
        if (kept.size() > 1) {
            EXPECT_LE(dc.GetTextExtent(out).cx + 1, c.width);
        }
        // One more character would not have fitted.
        if (kept.size() < c.text.size() - 1) {
            // Together with the check that the result fits, this fixes the cut at the longest
            // start of the text that still leaves room for the dots; a result that is merely short
            // enough would fail here.
            EXPECT_GT(dc.GetTextExtent(c.text.left(kept.size() + 1) + "...").cx + 1, c.width);
        }
    }
}

TEST_F(OptionTree, SharedFontsAreEightPointTahomaNormalAndBold)
{
    for (int scale : {1, 2}) {
        // Both trees die at the end of a round, and the next round must get fonts of 16 points,
        // not the 8 point ones of the round before. The shared fonts may not be kept past a change
        // of screen.
        App().SetScreen(320 * scale, 240 * scale, true);
        auto first = std::make_unique<COptionTree>();
        COptionTree second;
        // Same address twice: the call hands out one shared font and does not build a new one each
        // time.
        EXPECT_EQ(&COptionTree::GetNormalFont(), &COptionTree::GetNormalFont());
        EXPECT_EQ(COptionTree::GetNormalFont().family(), "Tahoma");
        EXPECT_DOUBLE_EQ(COptionTree::GetNormalFont().pointSizeF(), 8.0 * scale);
        EXPECT_EQ(COptionTree::GetBoldFont().weight(), QFont::Bold);
        EXPECT_DOUBLE_EQ(COptionTree::GetBoldFont().pointSizeF(), 8.0 * scale);
        // One tree going leaves the fonts to the other.
        first.reset();
        EXPECT_DOUBLE_EQ(COptionTree::GetNormalFont().pointSizeF(), 8.0 * scale);
    }
}

TEST_F(OptionTree, ComboSelectByDataExactAndNearest)
{
    TreeFixture f;
    auto* combo = f.Insert(new COptionTreeItemComboBox(), f.radio, "Mode");
    ASSERT_TRUE(combo->CreateComboItem(0));
    EXPECT_EQ(combo->GetDropDownHeight(), 100);
    // A nearest match is asked for while the list is empty, so there is no candidate to fall back
    // on, and the selection has to stay at CB_ERR.
    combo->SelectByData(10, FALSE);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR) << "nothing to choose from";
    for (int data : {10, 20, 30}) {
        const int i = combo->AddString(QString("Mode %1").arg(data));
        combo->SetItemData(i, data);
    }
    struct Case
    {
        int start, value;
        BOOL exact;
        int expected;
    };
    // An exact search that finds nothing leaves the selection alone: 15 keeps index 2. A nearest
    // search takes the smallest distance, and on a tie the earlier entry: 15 is as far from 10 as
    // from 20 and gives index 0, 16 gives index 1. Values beyond either end take the end entry.
    const Case cases[] = {{2, 15, TRUE, 2}, {2, 15, FALSE, 0}, {0, 16, FALSE, 1}, {0, 20, TRUE, 1},
                          {1, -5, FALSE, 0}, {0, 1000, FALSE, 2}, {1, 25, FALSE, 1}};
    for (const Case& c : cases) {
        combo->SetCurSel(c.start);
        combo->SelectByData(c.value, c.exact);
        EXPECT_EQ(combo->GetCurSel(), c.expected) << c.value << (c.exact ? " exact" : " nearest");
    }
    // Wide entries widen the dropped list beyond the value column.
    const int narrow = combo->GetDropWidth();
    combo->AddString(QString("A very long mode name that needs a wide list ").repeated(2));
    EXPECT_GT(combo->GetDropWidth(), narrow + 100);
    // Without a tree nothing is made.
    COptionTreeItemComboBox loose;
    EXPECT_FALSE(loose.CreateComboItem(0));
    EXPECT_FALSE(loose.IsCreated());
}

TEST_F(OptionTree, EditNumbersTellUnreadableTextFromZero)
{
    TreeFixture f;
    struct Case
    {
        QString text;
        int i;
        bool iok;
        double d;
        bool dok;
    };
    // Both readers take the number at the start of the text and ignore what follows. The integer
    // reader stops at the first character that is no digit, so "+1e3" is 1 to it and 1000 to the
    // other, and ".5" is unreadable to it but 0.5 to the other.
    const Case cases[] = {{"12", 12, true, 12.0, true},        {"  -7 m", -7, true, -7.0, true},
                          {"0", 0, true, 0.0, true},           {"3.75", 3, true, 3.75, true},
                          {"+1e3", 1, true, 1000.0, true},     {"abc", 0, false, 0.0, false},
                          {"", 0, false, 0.0, false},          {"-", 0, false, 0.0, false},
                          {".5", 0, false, 0.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        f.name->SetEditText(c.text);
        // The flag is preset to the opposite of what is expected, so the call must really write it
        // in both the good and the bad case.
        bool ok = !c.iok;
        EXPECT_EQ(f.name->GetEditInt(&ok), c.i);
        EXPECT_EQ(ok, c.iok);
        ok = !c.dok;
        EXPECT_DOUBLE_EQ(f.name->GetEditDouble(&ok), c.d);
        EXPECT_EQ(ok, c.dok);
        EXPECT_EQ(f.name->GetEditInt(), c.i);
    }
    // The last digit is rounded, not cut off: 0.6666 with three decimals gives 0.667.
    f.name->SetEditDouble(2.0 / 3.0, 3);
    EXPECT_EQ(f.name->GetEditText(), "0.667");
    f.name->SetEditInt(-42);
    EXPECT_EQ(f.name->GetEditText(), "-42");
    // No window: 0, unreadable, and writes go nowhere.
    COptionTreeItemEdit loose;
    bool ok = true;
    EXPECT_EQ(loose.GetEditInt(&ok), 0);
    EXPECT_FALSE(ok);
    loose.SetEditInt(5);
    EXPECT_EQ(loose.GetEditText(), "");
    EXPECT_FALSE(loose.CreateEditItem(0, 0, 0));
}

TEST_F(OptionTree, EditRowOptions)
{
    TreeFixture f;
    // Read-only and multi-line rows; numbers take digits only.
    EXPECT_TRUE(f.serial->IsItemReadOnly());
    EXPECT_FALSE(f.name->IsItemReadOnly());
    auto* notes = f.Insert(new COptionTreeItemEdit(), f.radio, "Notes");
    ASSERT_TRUE(notes->CreateEditItem(OT_EDIT_MULTILINE, 0, 0));
    EXPECT_TRUE(notes->IsMultiLine());
    EXPECT_EQ(notes->GetRowHeight(), 75);
    EXPECT_EQ(f.name->GetRowHeight(), 21);
    auto* line = qobject_cast<QLineEdit*>(f.height->GetWidget());
    ASSERT_NE(line, nullptr);
    line->clear();
    // Keys are filtered one by one, so the letter, the point and the minus sign drop out and the
    // digits close up to 1253. Neither a negative number nor a fraction can be typed into such a
    // row.
    QTest::keyClicks(line, "12a.5-3");
    EXPECT_EQ(line->text(), "1253");
    EXPECT_EQ(qobject_cast<QLineEdit*>(f.password->GetWidget())->echoMode(), QLineEdit::Password);
    // The field is registered with the page that holds the tree.
    EXPECT_EQ(f.name->GetHost(), &f.host);
    // Making the window again replaces the old one.
    const HWND before = f.name->GetSafeHwnd();
    QWidget* old = f.name->GetWidget();
    ASSERT_TRUE(f.name->CreateEditItem(0, 0, 8));
    // The handle survives while the widget behind it is replaced. Code may keep the row's HWND
    // across a second CreateEditItem, but must fetch the QWidget pointer again.
    EXPECT_EQ(f.name->GetSafeHwnd(), before);
    EXPECT_NE(f.name->GetWidget(), old);
    // The remade field has to be registered with the list again under the row's id, or looking it
    // up by id would miss it.
    EXPECT_EQ(f.tree.GetList().GetDlgItem(UINT(f.name->GetItemID())), f.name);
}

// What a row shows is read back from the painted picture: a masked row
// looks exactly like a plain row holding as many "*".
TEST_F(OptionTree, MaskedRowsDrawOneStarPerCharacterAndLongTextIsCut)
{
    TreeFixture f;
    auto* stars = f.Insert(new COptionTreeItemEdit(), f.radio, "Stars");
    stars->CreateEditItem(0, 0, 0);
    // Cuts one row's value cell out of the list's picture. The redraw comes first, because the
    // text was just changed and the rectangle and the picture have to match the same paint.
    auto picture = [&](COptionTreeItem* row) {
        f.tree.GetList().Redraw();
        const CRect v = row->GetValueRect();
        return f.tree.GetList().GetPicture().copy(v.left, v.top, v.Width(), v.Height());
    };
    struct Case
    {
        QString secret;
    };
    // The second text has 11 characters but more bytes in UTF-8, so a mask that counted bytes
    // would draw too many stars.
    for (const QString secret : {"abc", "pässwörd 12", ""}) {
        SCOPED_TRACE(secret.toStdString());
        f.password->SetEditText(secret);
        stars->SetEditText(QString(secret.size(), '*'));
        EXPECT_EQ(f.password->GetShownText(), QString(secret.size(), '*'));
        EXPECT_EQ(picture(f.password), picture(stars));
    }
    // An empty masked row shows nothing at all.
    f.password->SetEditText("");
    const QImage empty = picture(f.password);
    EXPECT_EQ(empty.pixelColor(empty.width() / 2, empty.height() / 2), ColorFromRef(GetSysColor(COLOR_WINDOW)));

    // Text beyond the row's limit is cut to it when drawn.
    auto* shortRow = f.Insert(new COptionTreeItemEdit(), f.radio, "Code");
    ASSERT_TRUE(shortRow->CreateEditItem(0, 0, 5));
    shortRow->SetEditText("ABCDEFGHIJ");
    f.tree.GetList().Redraw();
    // The text read back is the shortened one: after a paint the characters past the limit are
    // gone from the row itself, not only from the picture.
    EXPECT_EQ(shortRow->GetEditText(), "ABCDE");
}

TEST_F(OptionTree, ExpandBoxesShowPlusWhenCollapsedAndChildrenBelow)
{
    TreeFixture f;
    // A third level, drawn one step further in.
    COptionTreeItem* nested = f.Insert(new COptionTreeItemStatic(), f.name, "Nested");
    f.tree.ExpandAll();
    f.tree.GetList().Redraw();
    // The fixture's ten rows and the nested one.
    ASSERT_EQ(f.Shown().size(), 11u);
    EXPECT_EQ(nested->GetPosition().x, 16);
    EXPECT_EQ(f.name->GetPosition().x, 0);
    EXPECT_EQ(nested->GetPosition().y, f.name->GetPosition().y + 21);

    // Tells minus from plus by two pixels just off the centre of the box: one to the left of it,
    // on the level stroke, and one above it, on the upright stroke. In a 9 pixel box these are at
    // (3, 4) and (4, 3). Testing the centre itself would not do, as both signs are dark there.
    auto strokes = [&](COptionTreeItem* row) {
        const CRect b = row->GetExpandBox();
        const QImage& img = f.tree.GetList().GetPicture();
        // The expand box is kept in the coordinates of the whole content, so the scroll offset is
        // taken off to reach the pixel in the visible picture.
        const int top = b.top - f.tree.GetScrollOffset();
        const bool across = img.pixelColor(b.left + 3, top + b.Height() / 2).lightness() < 60;
        const bool down = img.pixelColor(b.left + b.Width() / 2, top + 3).lightness() < 60;
        return std::make_pair(across, down);
    };
    EXPECT_EQ(strokes(f.name), std::make_pair(true, false)) << "expanded: minus";
    f.name->Expand(FALSE);
    // Expand only changes the row's state here; the list has to be refreshed before the picture
    // and the list of shown rows are read again.
    f.tree.RefreshList();
    EXPECT_EQ(strokes(f.name), std::make_pair(true, true)) << "collapsed: plus";
    EXPECT_EQ(f.Shown().size(), 10u);
    // Rows whose children are hidden draw no box and no children.
    f.general->SetChildrenHidden(TRUE);
    f.tree.RefreshList();
    EXPECT_TRUE(f.general->GetExpandBox().IsRectEmpty());
    EXPECT_EQ(f.Shown(), (std::vector<COptionTreeItem*>{f.general, f.radio, f.channel, f.password}));
    // The total height covers only what is shown, so with its children hidden the category counts
    // its own row of 21 and the rows below it close up.
    EXPECT_EQ(f.general->GetTotalHeight(), 21);
}

TEST_F(OptionTree, ScrollRangeScrollingAndEnsureVisible)
{
    TreeFixture f(320, 120);
    CRect client = f.tree.GetList().GetListClientRect();
    const int content = f.tree.GetList().GetContentHeight();
    ASSERT_EQ(content, 10 * 21);
    EXPECT_TRUE(f.tree.GetList().IsScrollBarShown());
    // The largest offset is the content less the view: with a view 120 high, 210 - 120 = 90. Every
    // case below must stay between 0 and this value.
    const int top = content - client.Height(); // the last row fully in view
    const int page = client.Height() + 1;
    struct Case
    {
        UINT code;
        int pos, expected;
    };
    // The cases build on each other, each starting from the offset the one before left, so their
    // order matters. Two lines down give 21 and 42, one up gives 21, and a page down from there is
    // held at the end. The position counts for SB_THUMBTRACK only, where 5000 is cut to the end as
    // well.
    const Case cases[] = {{SB_LINEDOWN, 0, 21},       {SB_LINEDOWN, 0, 42},         {SB_LINEUP, 0, 21},
                          {SB_PAGEDOWN, 0, top},      {SB_LINEDOWN, 0, top},        {SB_LINEUP, 0, top - 21},
                          {SB_PAGEUP, 0, 0},          {SB_THUMBTRACK, 33, 33},      {SB_PAGEDOWN, 0, qMin(top, 33 + page)},
                          {SB_THUMBTRACK, 5000, top}, {SB_THUMBTRACK, 7, 7}};
    for (const Case& c : cases) {
        f.tree.GetList().SendMessage(WM_VSCROLL, MAKELONG(WORD(c.code), WORD(c.pos)));
        EXPECT_EQ(f.tree.GetScrollOffset(), c.expected) << c.code;
    }
    // A row below the view is brought in.
    f.tree.EnsureVisible(f.password);
    f.tree.GetList().Redraw();
    const int y = f.password->GetPosition().y - f.tree.GetScrollOffset();
    EXPECT_GE(y, 0);
    EXPECT_LE(y + f.password->GetRowHeight(), client.Height());
    // A collapsed parent is opened for it.
    f.radio->Expand(FALSE);
    f.tree.RefreshList();
    f.tree.EnsureVisible(f.channel);
    EXPECT_TRUE(f.radio->IsExpanded());
    EXPECT_TRUE(f.tree.IsItemShown(f.channel));

    // Content lower than the list: the rows cannot move.
    TreeFixture tall(320, 400);
    EXPECT_FALSE(tall.tree.GetList().IsScrollBarShown());
    for (UINT code : {SB_LINEDOWN, SB_PAGEDOWN}) {
        tall.tree.GetList().SendMessage(WM_VSCROLL, code);
        EXPECT_EQ(tall.tree.GetScrollOffset(), 0);
    }
    // Rows that shrink under a scrolled view take it back to the top.
    f.tree.GetList().SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    // Folding both categories leaves two rows, 42 pixels in a view of 120. The old offset would
    // then show empty space, so the refresh has to correct it.
    f.general->Expand(FALSE);
    f.radio->Expand(FALSE);
    f.tree.RefreshList();
    EXPECT_EQ(f.tree.GetScrollOffset(), 0);
}

// Program Settings with its sections closed is one row too long: the thumb
// fills most of the bar and must still read as the thumb, at the top while
// the first row shows and at the bottom once scrolled down.
TEST_F(OptionTree, TheScrollBarsThumbStandsOutFromItsTrough)
{
    // Ten rows need 210 pixels and the tree has 190, so the range to scroll is less than one page
    // and a single page message reaches either end.
    TreeFixture f(320, 190);
    ASSERT_TRUE(f.tree.GetList().IsScrollBarShown());
    auto* bar = f.tree.GetList().GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "scrolled down" : "at the top");
        f.tree.GetList().SendMessage(WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP);
        const qvtest::ScrollBarLook look = qvtest::LookOf(bar);
        ASSERT_GT(look.trough.height(), 0);
        EXPECT_GT(look.thumb.height(), look.trough.height());
        // With the thumb at the top the free trough lies below it, and after scrolling down it
        // lies above.
        EXPECT_EQ(look.thumb.top() < look.trough.top(), !down);
        // The thumb's grey must be more than 15 below the trough's: 150 against 170 passes, 160
        // against 170 does not.
        EXPECT_LT(look.thumbGrey + 15, look.troughGrey) << look.thumbGrey << " against " << look.troughGrey;
    }
}

TEST_F(OptionTree, ExpandItemOpensTheBranchAndScrollsToIt)
{
    TreeFixture f(320, 60);
    f.general->Expand(FALSE);
    f.radio->Expand(FALSE);
    f.tree.RefreshList();
    EXPECT_EQ(f.tree.GetScrollOffset(), 0);
    // A null item is accepted and opens nothing; general is still folded when checked below.
    f.tree.ExpandItem(nullptr);
    f.tree.ExpandItem(f.radio);
    EXPECT_TRUE(f.radio->IsExpanded());
    EXPECT_FALSE(f.general->IsExpanded());
    // Opening radio gives four rows, 84 pixels, in a tree 60 high, so there is room to scroll by
    // the 21 pixels of the row above it. In a taller tree the offset would stop short of this.
    EXPECT_EQ(f.tree.GetScrollOffset(), 21) << "the opened row at the top";
    f.tree.ExpandAll();
    for (COptionTreeItem* row : {f.general, f.radio})
        EXPECT_TRUE(row->IsExpanded());
}

TEST_F(OptionTree, DescriptionPaneTexts)
{
    struct Case
    {
        DWORD options;
        bool select;
        QString title, text;
    };
    // Bit 4 brings the prompt shown while nothing is selected. Without it the pane stays empty but
    // is still visible and still takes its 50 pixels, leaving the list 240 - 50 = 190.
    const Case cases[] = {
        {1 | 4 | 24, false, "No Item Selected", "Select an item to see its description."},
        {1 | 24, false, "", ""},
        {1 | 4 | 24, true, "Antenna height", "Height of the antenna above the mark."},
    };
    for (const Case& c : cases) {
        TreeFixture f(320, 240, c.options);
        f.height->SetDescription("Height of the antenna above the mark.");
        if (c.select)
            f.tree.SetSelectedItem(f.height);
        QString title, text;
        f.tree.GetInfo().GetShownTexts(&title, &text);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(f.tree.GetInfo().IsWindowVisible());
        // The pane takes 50 pixels at the foot; the list the rest.
        EXPECT_EQ(f.tree.GetInfo().GetWindowRect().Height(), 50);
        EXPECT_EQ(f.tree.GetList().GetClientRect().Height(), 190);
        // The pane paints its title in dark text on its grey face.
        const QImage img = f.tree.GetInfo().GetWidget()->grab().toImage();
        // Counts dark pixels in the top 20 lines, where the title is drawn. The grey face is too
        // light to count, so any hit means text, and an empty title must give none.
        int dark = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += img.pixelColor(x, y).lightness() < 80 ? 1 : 0;
        EXPECT_EQ(dark > 0, !c.title.isEmpty());
    }
    TreeFixture plain;
    EXPECT_FALSE(plain.tree.GetInfo().IsWindowVisible());
    EXPECT_EQ(plain.tree.GetList().GetClientRect().Height(), 240);
}

TEST_F(OptionTree, DisabledTreeDrawsStaticTextGreyAndCategoriesFilled)
{
    // Without the category shading the fill shows only while disabled.
    TreeFixture f(320, 240, 8);
    const QPoint onCategory(f.tree.GetLabelColumn() + 60, f.RowMid(f.general));
    f.receiver->SetStaticText("MMMMMMMMMMMM");
    // Returns the lowest lightness in the rectangle, or 255 if the rectangle is empty. An empty
    // one would pass the check for grey text, so the check for black text on the enabled tree has
    // to come first.
    auto darkest = [&](const CRect& r) {
        const QImage& img = f.tree.GetList().GetPicture();
        int best = 255;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                best = qMin(best, img.pixelColor(x, y).lightness());
        return best;
    };
    f.tree.GetList().Redraw();
    EXPECT_LT(darkest(f.receiver->GetValueRect()), 40) << "button text is black";
    EXPECT_EQ(f.tree.GetList().GetPicture().pixelColor(onCategory), ColorFromRef(GetSysColor(COLOR_WINDOW)));
    // The tree is disabled, not the list inside it; the list must take its look from the tree the
    // next time it paints.
    f.tree.EnableWindow(FALSE);
    f.tree.GetList().Redraw();
    EXPECT_GT(darkest(f.receiver->GetValueRect()), 90) << "grey text when disabled";
    const QImage& img = f.tree.GetList().GetPicture();
    EXPECT_EQ(img.pixelColor(onCategory), ColorFromRef(GetSysColor(COLOR_3DFACE)));
}

} // namespace

namespace {

TEST_F(OptionTree, OptionBitsShadeTheMarginAndTheCategories)
{
    const QColor window = ColorFromRef(GetSysColor(COLOR_WINDOW));
    const QColor face = ColorFromRef(GetSysColor(COLOR_3DFACE));
    struct Case
    {
        DWORD options;
        QColor margin, category;
    };
    // The two bits work on their own: 8 fills the margin, 16 the category rows, and 24 is both
    // together. Each case needs a new tree because the options are given when the fixture is
    // built.
    const Case cases[] = {{0, window, window}, {8, face, window}, {16, window, face}, {24, face, face}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TreeFixture f(320, 240, c.options);
        f.tree.GetList().Redraw();
        const QImage& img = f.tree.GetList().GetPicture();
        // Below the expand box of a nested row, and right of a category's label.
        EXPECT_EQ(img.pixelColor(3, f.RowMid(f.name)), c.margin);
        EXPECT_EQ(img.pixelColor(f.tree.GetLabelColumn() + 60, f.RowMid(f.general)), c.category);
    }
}

} // namespace
