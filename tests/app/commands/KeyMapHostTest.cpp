// What the shortcut keys reach in the running program through its key-map
// host.
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "app/MainFrame.h"
#include "frame/FrameMode.h"
#include "ui/KeyMapHost.h"
#include "view/NDCView.h"

namespace {

using cmdtest::RunningApp;

// The check-shot key asks for the point to check against on the map.
TEST_F(RunningApp, TheCheckShotKeyStartsTheCheckPointPick)
{
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetMode(), FrameModes::Normal);
    GetKeyMapHost().StartPickBacksightPoint();
    EXPECT_EQ(frame->GetMode(), FrameModes::PointChooser);
    ASSERT_NE(app->GetHoopsView(), nullptr);
    EXPECT_EQ(app->GetHoopsView()->GetPromptText(), CLoadStr(25995));
}

} // namespace
