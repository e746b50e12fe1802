// Geometry of the header and the bottom buttons in all seven layouts.
#include <QWidget>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/XGDialog.h"

using namespace dlgtest;

namespace {

struct Box
{
    int x, y, w, h; // w < 0: no button; h < 0: button made but hidden
};
constexpr Box None{0, 0, -1, 0};
constexpr Box Hidden{0, 0, 0, -1};

struct LayoutCase
{
    const char* name;
    int screenW, screenH;
    bool scaled;
    int layout;
    int wideLeft;
    Box left, middle, right;
    int freeTop, freeBottom;
};

Box Actual(CBottomButton* b)
{
    if (!b)
        return None;
    QWidget* w = b->GetWidget();
    if (!w || w->isHidden())
        return Hidden;
    return Box{w->x(), w->y(), w->width(), w->height()};
}

void ExpectBox(const Box& want, const Box& got, const char* which, const char* name)
{
    SCOPED_TRACE(std::string(name) + " " + which);
    if (want.w < 0) {
        EXPECT_LT(got.w, 0) << "button should not exist";
        return;
    }
    if (want.h < 0) {
        EXPECT_TRUE(got.w >= 0 && got.h < 0) << "button should exist hidden";
        return;
    }
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
}

// Expected values worked out by hand from the layout rules:
// 320 x 240 and 240 x 320 scale 1; 800 x 240 at scale 1; 640 x 480 at scale
// 2 (sx(1) = 2, sy(32) = 64, sy(20) = 40); 480 x 272 at 1.5 x 1.133
// (sx(1) = 2, sy(1) = 1, sy(32) = 36, sy(20) = 23, sx(120) = 180).
const LayoutCase kCases[] = {
    {"L1 320", 320, 240, true, 1, 0, {1, 207, 158, 32}, None, {160, 207, 159, 32}, 20, 208},
    {"L1 320 wide", 320, 240, true, 1, 1, {1, 207, 211, 32}, None, {213, 207, 106, 32}, 20, 208},
    {"L1 800 scale 1", 800, 240, false, 1, 0, {1, 207, 359, 32}, None, {361, 207, 438, 32}, 20, 208},
    {"L2 320", 320, 240, true, 2, 0, None, None, {1, 207, 318, 32}, 20, 208},
    {"L3 240", 240, 320, true, 3, 0, {1, 287, 79, 32}, {81, 287, 79, 32}, {161, 287, 78, 32}, 20, 288},
    {"L4 240", 240, 320, true, 4, 0, {1, 287, 96, 32}, {98, 287, 48, 32}, {147, 287, 92, 32}, 20, 288},
    {"L5 320", 320, 240, true, 5, 0, {1, 207, 318, 32}, None, None, 20, 208},
    {"L6 320", 320, 240, true, 6, 0, None, None, {1, 207, 318, 32}, 20, 208},
    {"L0 320", 320, 240, true, 0, 0, None, None, None, 20, 240},
    {"L1 640x480", 640, 480, true, 1, 0, {2, 414, 317, 64}, None, {320, 414, 318, 64}, 40, 416},
    {"L3 640x480", 640, 480, true, 3, 0, {2, 414, 210, 64}, {214, 414, 210, 64}, {426, 414, 212, 64}, 40, 416},
    {"L4 640x480", 640, 480, true, 4, 0, {2, 414, 256, 64}, {260, 414, 128, 64}, {390, 414, 248, 64}, 40, 416},
    {"L6 640x480", 640, 480, true, 6, 0, None, None, {2, 414, 636, 64}, 40, 416},
    {"L1 480x272", 480, 272, true, 1, 0, {2, 235, 239, 36}, None, {242, 235, 236, 36}, 23, 236},
    {"L3 480x272", 480, 272, true, 3, 0, {2, 235, 158, 36}, {162, 235, 158, 36}, {322, 235, 156, 36}, 23, 236},
    {"L4 480x272", 480, 272, true, 4, 0, {2, 235, 192, 36}, {196, 235, 96, 36}, {294, 235, 184, 36}, 23, 236},
};

class LayoutTable : public DialogTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(LayoutTable, ButtonsAndFreeAreaMatchTheRules)
{
    const LayoutCase& c = GetParam();
    App().SetScreen(c.screenW, c.screenH, c.scaled);
    CXGDialog dlg(100);
    dlg.SetButtonLayout(c.layout);
    dlg.SetWideLeftButton(c.wideLeft);
    dlg.ShowModeless(1);
    ASSERT_TRUE(dlg.IsCreated());
    CRect r = dlg.GetClientRect();
    const int header = dlg.LayoutControls(r);

    ExpectBox(c.left, Actual(dlg.GetLeftButton()), "left", c.name);
    ExpectBox(c.middle, Actual(dlg.GetMiddleButton()), "middle", c.name);
    ExpectBox(c.right, Actual(dlg.GetRightButton()), "right", c.name);
    EXPECT_EQ(header, c.freeTop) << c.name;
    EXPECT_EQ(r.top, c.freeTop) << c.name;
    EXPECT_EQ(r.bottom, c.freeBottom) << c.name;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, c.screenW);
    // The header spans the top.
    QWidget* h = dlg.GetHeader()->GetWidget();
    EXPECT_EQ(h->geometry(), QRect(0, 0, c.screenW, header)) << c.name;
    EXPECT_EQ(dlg.GetHeaderHeight(), header);
    dlg.DestroyModeless();
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, LayoutTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

using XGLayout = DialogTest;

TEST_F(XGLayout, AMiddleButtonOnceWantedStaysButIsHiddenInOtherLayouts)
{
    CXGDialog dlg(100);
    dlg.SetButtonLayout(3);
    dlg.SetButtonLayout(1);
    EXPECT_TRUE(dlg.IsMiddleWanted());
    dlg.ShowModeless(1);
    CRect r = dlg.GetClientRect();
    dlg.LayoutControls(r);
    ExpectBox(Hidden, Actual(dlg.GetMiddleButton()), "middle", "L1 after L3");
    ExpectBox({1, 207, 158, 32}, Actual(dlg.GetLeftButton()), "left", "L1 after L3");
}

TEST_F(XGLayout, WithoutFullScreenTheGivenRectangleIsLaidOutAsItIs)
{
    host.fullScreen = 0;
    CXGDialog dlg(100);
    dlg.ShowModeless(1);
    CRect r(10, 50, 250, 200); // top is always taken as 0
    EXPECT_EQ(dlg.LayoutControls(r), 20);
    EXPECT_EQ(r, CRect(10, 20, 250, 168));
    // u = 240 / 6 = 40: left from 11, 119 wide; right from 131 to 249.
    ExpectBox({11, 167, 119, 32}, Actual(dlg.GetLeftButton()), "left", "offset rect");
    ExpectBox({131, 167, 118, 32}, Actual(dlg.GetRightButton()), "right", "offset rect");
}

TEST_F(XGLayout, AnOpenInputPanelShortensTheDialog)
{
    CInputPanel::Instance().SetOpenHeight(80);
    CInputPanel::Instance().Open();
    CXGDialog dlg(100);
    dlg.ShowModeless(1);
    CRect r = dlg.GetClientRect();
    dlg.LayoutControls(r);
    EXPECT_EQ(dlg.GetWidget()->height(), 160);
    EXPECT_EQ(r.bottom, 160 - 32);
    ExpectBox({1, 160 - 33, 158, 32}, Actual(dlg.GetLeftButton()), "left", "input panel up");
}

TEST_F(XGLayout, FirstPaintLaysTheDialogOutAndClearsTheFlag)
{
    CXGDialog dlg(100);
    dlg.ShowModeless(1);
    EXPECT_TRUE(dlg.IsLayoutNeeded());
    dlg.GetWidget()->grab();
    EXPECT_FALSE(dlg.IsLayoutNeeded());
    ExpectBox({160, 207, 159, 32}, Actual(dlg.GetRightButton()), "right", "after paint");
    EXPECT_EQ(dlg.GetWidget()->size(), QSize(320, 240));
}

} // namespace

namespace {

TEST_F(XGLayout, TheMainGridIsFittedToTheDialogOrHidden)
{
    struct GridDlg : CXGDialog
    {
        GridDlg() : CXGDialog(400) { SetMainGrid(&grid); }
        CWnd grid;
    };
    GridDlg fitted;
    fitted.ShowModeless(1);
    EXPECT_EQ(fitted.GetDlgItem(XGDlg::IdMainGrid), &fitted.grid);
    EXPECT_EQ(fitted.grid.GetWidget()->geometry(), QRect(1, 2, 317, 240 - 2 - 6 - 32));

    GridDlg own;
    own.m_bGridAutoFit = 0;
    own.ShowModeless(1);
    EXPECT_TRUE(own.grid.GetWidget()->isHidden());
}

} // namespace
