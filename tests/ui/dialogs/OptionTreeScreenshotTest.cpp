// Pictures of a settings page built on the property tree, landscape and
// upright, written beside the test executable to be looked at.
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "OptionTreeTestSupport.h"
#include "platform/mfc/SysDraw.h"

using namespace dlgtest;
using namespace ottest;

namespace {

class OptionTreeShots : public DialogTest
{
};

TEST_F(OptionTreeShots, EveryRowKindLandscapeAndUpright)
{
    struct Screen
    {
        int w, h;
        const char* name;
    };
    for (const Screen s : {Screen{640, 480, "optiontree_640x480"}, Screen{480, 640, "optiontree_480x640"}}) {
        SCOPED_TRACE(s.name);
        App().SetScreen(s.w, s.h, true);
        TreeFixture f(s.w, s.h, 1 | 4 | 24 | 32);
        f.height->SetDescription("Vertical height of the antenna reference point above the mark, measured to the base of the mount.");
        auto* button = f.Insert(new COptionTreeItemStatic(), f.radio, "Radio test");
        button->SetStaticText("Run");
        button->SetButtonLook(TRUE);
        auto* notes = f.Insert(new COptionTreeItemEdit(), f.radio, "Notes");
        notes->CreateEditItem(OT_EDIT_MULTILINE, 0, 0);
        notes->SetEditText("Mounted on the roof pillar\r\nnorth-east corner");
        f.Insert(new COptionTreeItemStatic(), f.radio, "A label far too long for the label column of this page")
            ->CreateStaticItem();
        COptionTreeItem* closed = f.tree.InsertItem(new COptionTreeItem(), nullptr, "Logging (collapsed)");
        f.Insert(new COptionTreeItemEdit(), closed, "Interval")->CreateEditItem(OT_EDIT_NUMERICAL, 0, 0);
        f.tilt->SetCheck(TRUE);
        f.tree.SetSelectedItem(f.height);
        f.height->Select(TRUE);
        f.tree.GetList().Redraw();
        const QImage img = f.host.GetWidget()->grab().toImage();
        ASSERT_EQ(img.size(), QSize(s.w, s.h));
        img.save(ScreenshotFolder() + "/" + s.name + ".png");
        // The pane at the foot is grey and holds the selected row's title.
        EXPECT_EQ(img.pixelColor(s.w - 10, s.h - 10), ColorFromRef(GetSysColor(COLOR_3DFACE)));
        // The selected row's label sits on the highlight bar.
        const QPoint bar(DlgScaleX(16) + 2, f.RowMid(f.height));
        EXPECT_EQ(img.pixelColor(bar), ColorFromRef(GetSysColor(COLOR_HIGHLIGHT)));
        EXPECT_FALSE(closed->IsExpanded());
        EXPECT_TRUE(f.tree.IsItemShown(closed));
        // Scrolled to the end: the shortened label and the folded category.
        f.tree.EnsureVisible(closed);
        f.tree.GetList().Redraw();
        EXPECT_GT(f.tree.GetScrollOffset(), 0);
        f.host.GetWidget()->grab().toImage().save(ScreenshotFolder() + "/" + s.name + "_end.png");
    }
}

} // namespace
