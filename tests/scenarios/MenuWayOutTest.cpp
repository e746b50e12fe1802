// A menu entry whose screen the program cannot show yet: the surveyor is
// told so and is back on the map, with its menu and the exit working as
// before.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

class MenuWayOut : public ScenarioTest
{
};

TEST_F(MenuWayOut, CurveEditorSaysItIsNotAvailableAndTheMapStaysUsable)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("WayOut")));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 3, 10); // Calculations
    SCREEN(calculations, QStringLiteral("Calculations"));
    shot(QStringLiteral("calculations"));
    desktop.click(calculations, 480, 251); // Curve Editor, the fourth of the second column
    // The notice comes on top, over the map.
    SCREEN(notice, kMainWindow);
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 2; }))
        << "no notice; shown: " << desktop.describe().toStdString();
    shot(QStringLiteral("curve-editor-notice"));
    pressBottom(notice, 0, 1); // OK
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; }))
        << "shown: " << desktop.describe().toStdString();
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("map"));
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
