// The surface manager as a surveyor opens it from the main menu, and the
// screens it opens in turn: each comes up over the map and takes the keys,
// and closing one gives them back to the screen under it. The map is
// brought forward whenever it is activated, and an activation asked for as
// one screen went used to arrive after the next had opened: the map then
// covered the new screen and kept the keys, and taps meant for the screen
// landed on the map.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

class DialogsOnTop : public ScenarioTest
{
};

TEST_F(DialogsOnTop, TheSurfaceManagerAndTheScreensItOpensTakeTheKeys)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Surfaces")));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 8, 10); // Data Management
    SCREEN(data, QStringLiteral("Data Management"));
    pressMenuRow(data, 2, 3); // Surface Manager
    SCREEN_WITH_KEYS(sets, QStringLiteral("Surface Sets"));
    shot(QStringLiteral("surface-sets"));
    // Its bottom row: Surface Settings, Volumes, Open, Remove, Save, Back.
    pressBottom(sets, 0, 6);
    SCREEN_WITH_KEYS(settings, QStringLiteral("Surface Settings"));
    shot(QStringLiteral("surface-settings"));
    pressBottom(settings, 0, 2); // OK
    SCREEN_WITH_KEYS(setsAgain, QStringLiteral("Surface Sets"));
    pressBottom(setsAgain, 1, 6); // Volumes
    SCREEN_WITH_KEYS(volumes, QStringLiteral("Volume Calculation"));
    shot(QStringLiteral("volumes"));
    pressBottom(volumes, 2, 3); // Back
    SCREEN_WITH_KEYS(setsLast, QStringLiteral("Surface Sets"));
    EXPECT_EQ(setsLast.id, sets.id);
    pressBottom(setsLast, 5, 6); // Back
    SCREEN(dataAgain, QStringLiteral("Data Management"));
    pressBottom(dataAgain, 0, 1); // Back
    SCREEN(mainAgain, QStringLiteral("Main Menu - "));
    pressBottom(mainAgain, 0, 2); // Map
    SCREEN_WITH_KEYS(map, kMainWindow);
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
