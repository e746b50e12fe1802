// The track bar on QSlider: its position through the messages, and what the
// owner hears when the user moves it by key, page and drag.
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/mfc/ScrollBar.h"
#include "platform/mfc/Wnd.h"

namespace {

struct Owner : CWnd
{
    Owner()
    {
        MapMessage(WM_HSCROLL, [this](WPARAM w, LPARAM l) {
            // The position as the owner reads it when told.
            auto* bar = HWND(l) == slider.GetSafeHwnd() ? &slider : nullptr;
            heard.emplace_back(UINT(w & 0xFFFF), bar ? int(bar->SendMessage(TBM_GETPOS)) : -1);
            high.push_back(int((w >> 16) & 0xFFFF));
            return LRESULT(0);
        });
    }
    CSliderCtrl slider;
    std::vector<std::pair<UINT, int>> heard;
    std::vector<int> high;
};

class Slider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.Create(nullptr, CRect(0, 0, 300, 60)));
        ASSERT_TRUE(owner.slider.Create(&owner, CRect(0, 0, 300, 30), 2617));
        owner.slider.SetRange(1000, 1200);
    }
    QSlider* Widget() { return qobject_cast<QSlider*>(owner.slider.GetWidget()); }
    Owner owner;
};

TEST_F(Slider, PositionGoesThroughTheMessagesClampedToTheRange)
{
    ASSERT_NE(Widget(), nullptr);
    const struct
    {
        int set, expected;
    } cases[] = {{1100, 1100}, {900, 1000}, {5000, 1200}, {1000, 1000}};
    for (const auto& c : cases) {
        owner.slider.SendMessage(TBM_SETPOS, TRUE, c.set);
        EXPECT_EQ(owner.slider.SendMessage(TBM_GETPOS), c.expected) << c.set;
        EXPECT_EQ(Widget()->value(), c.expected) << c.set;
    }
    // Setting it tells the owner nothing.
    EXPECT_TRUE(owner.heard.empty());
    // A narrower range pulls the position in.
    owner.slider.SendMessage(TBM_SETPOS, TRUE, 1150);
    owner.slider.SetRange(1000, 1120);
    EXPECT_EQ(owner.slider.GetPos(), 1120);
}

TEST_F(Slider, KeyStepsReportTheNewPositionThenTheEndOfTracking)
{
    owner.slider.SetPos(1100);
    QTest::keyClick(Widget(), Qt::Key_Right);
    // Qt's Page Up raises the value: the track bar's page-down step.
    QTest::keyClick(Widget(), Qt::Key_PageUp);
    QTest::keyClick(Widget(), Qt::Key_Home);
    const std::vector<std::pair<UINT, int>> expected = {
        {TB_LINEDOWN, 1101}, {TB_ENDTRACK, 1101}, {TB_PAGEDOWN, 1121},
        {TB_ENDTRACK, 1121}, {TB_TOP, 1000},      {TB_ENDTRACK, 1000},
    };
    EXPECT_EQ(owner.heard, expected);
}

TEST_F(Slider, ADragTracksAndEndsOnRelease)
{
    Widget()->setSliderDown(true);
    Widget()->setSliderPosition(1050);
    Widget()->setSliderDown(false);
    ASSERT_GE(owner.heard.size(), 3u);
    EXPECT_EQ(owner.heard[0], std::make_pair(TB_THUMBTRACK, 1050));
    EXPECT_EQ(owner.high[0], 1050);
    EXPECT_EQ(owner.heard[owner.heard.size() - 2], std::make_pair(TB_THUMBPOSITION, 1050));
    EXPECT_EQ(owner.heard.back(), std::make_pair(TB_ENDTRACK, 1050));
    EXPECT_EQ(owner.slider.GetPos(), 1050);
}

} // namespace
