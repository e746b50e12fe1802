/*
 * Checks the full-screen calls on Qt widgets and the state of the input panel. SHFullScreen
 * changes a top-level window, and the query functions and the window state show the result. The
 * input panel is one instance shared by the tests, so what a test leaves behind reaches the next:
 * both close the panel, and the one that changes the open height puts it back.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include "platform/shell/Shell.h"

TEST(FullScreen, HideAndShowTaskBarSwitchesWindowState)
{
    QWidget w;
    w.resize(320, 240);
    w.show();
    ASSERT_TRUE(SHFullScreen(&w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
    EXPECT_TRUE(IsTaskBarHidden(&w));
    EXPECT_TRUE(IsSipButtonHidden(&w));
    EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);

    ASSERT_TRUE(SHFullScreen(&w, SHFS_SHOWTASKBAR));
    EXPECT_FALSE(IsTaskBarHidden(&w));
    EXPECT_TRUE(IsSipButtonHidden(&w)) << "flags not named keep their state";
    EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
}

TEST(FullScreen, HiddenWindowTakesStateWhenShown)
{
    QWidget w;
    ASSERT_TRUE(SHFullScreen(&w, SHFS_HIDETASKBAR));
    EXPECT_FALSE(w.isVisible()) << "the call must not show a hidden window";
    w.show();
    EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);
}

// Null, a child widget and contradictory flags are all refused, and the refused call leaves no
// trace on the window.
TEST(FullScreen, RefusesBadCalls)
{
    QWidget top;
    QWidget child(&top);
    EXPECT_FALSE(SHFullScreen(nullptr, SHFS_HIDETASKBAR));
    EXPECT_FALSE(SHFullScreen(&child, SHFS_HIDETASKBAR));
    EXPECT_FALSE(SHFullScreen(&top, SHFS_HIDETASKBAR | SHFS_SHOWTASKBAR));
    EXPECT_FALSE(IsTaskBarHidden(&top));
    EXPECT_FALSE(IsTaskBarHidden(nullptr));
}

TEST(InputPanel, AnOpenPanelTakesNoRoomUntilItsHeightIsKnown)
{
    // The program opens the panel at every start; a desktop shows none, so
    // the windows kept above it must keep the whole screen.
    CInputPanel& sip = CInputPanel::Instance();
    ASSERT_FALSE(sip.IsOpen());
    sip.Open();
    EXPECT_TRUE(sip.IsOpen());
    // Needs an open height of 0, so a test that sets another must restore it.
    EXPECT_EQ(sip.GetHeight(), 0);
    sip.Close();
}

TEST(InputPanel, StateHeightAndNotices)
{
    CInputPanel& sip = CInputPanel::Instance();
    const int before = sip.GetOpenHeight();
    sip.Close();
    sip.SetOpenHeight(80);
    QSignalSpy spy(&sip, &CInputPanel::StateChanged);

    EXPECT_FALSE(sip.IsOpen());
    EXPECT_EQ(sip.GetHeight(), 0);
    sip.Open();
    EXPECT_TRUE(sip.IsOpen());
    EXPECT_EQ(sip.GetHeight(), 80);
    sip.Open(); // no change, no notice
    sip.SetOpenHeight(120);
    EXPECT_EQ(sip.GetHeight(), 120);
    sip.Close();
    EXPECT_EQ(sip.GetHeight(), 0);
    sip.SetOpenHeight(-5); // closed: stored, no notice
    EXPECT_EQ(sip.GetOpenHeight(), 0);

    // The three notices are opening at 80, the change to 120 while open, and closing at 0. The
    // second Open and the height set while closed add none; that -5 is stored as 0.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[0], (QList<QVariant>{true, 80}));
    EXPECT_EQ(spy[1], (QList<QVariant>{true, 120}));
    EXPECT_EQ(spy[2], (QList<QVariant>{false, 0}));
    sip.SetOpenHeight(before);
}
