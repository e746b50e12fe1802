// The road manager as a surveyor opens it from the main menu of a new
// project: the empty list under the project's group, a new alignment named
// in the prompt and its road settings, Cancel back to the list and Back to
// the menu.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

// The list's button column: a third of the width at the right, under the
// title, one button row of 33 base pixels after another (Edit, New, Delete,
// Map, Back).
constexpr int kNewY = 72, kBackY = 171;

class RoadsDay : public ScenarioTest
{
};

TEST_F(RoadsDay, ANewAlignmentFromTheRoadManager)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Roads")));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 9, 10); // Alignments
    SCREEN(list, QStringLiteral("Road Manager"));
    shot(QStringLiteral("road-manager-empty"));
    const int buttonX = list.width - list.width / 6;
    desktop.click(list, buttonX, sy(kNewY));
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 3; })) << desktop.describe().toStdString();
    shot(QStringLiteral("road-manager-new-name"));
    desktop.key(QStringLiteral("ctrl+a"));
    desktop.type(QStringLiteral("North"));
    desktop.key(QStringLiteral("Return"));
    SCREEN(settings, QStringLiteral("Road Settings: North"));
    shot(QStringLiteral("road-settings-new"));
    pressBottom(settings, 2, 3); // Cancel
    SCREEN(again, QStringLiteral("Road Manager"));
    shot(QStringLiteral("road-manager-north"));
    desktop.click(again, buttonX, sy(kBackY)); // Back
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Road Manager"))) << desktop.describe().toStdString();
    // Back on the menu it was opened from, then the map.
    SCREEN(mainAgain, QStringLiteral("Main Menu - "));
    pressBottom(mainAgain, 0, 2); // Map
    SCREEN(map, kMainWindow);
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
