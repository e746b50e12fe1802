// A calculation opened from the menu and left again: the curve calculator
// comes up over the map, its right button leads back to the main menu, and
// the exit works as before.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

class MenuWayOut : public ScenarioTest
{
};

TEST_F(MenuWayOut, CurveCalculatorLeadsBackToTheMainMenu)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("WayOut")));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 3, 10); // Calculations
    SCREEN(calculations, QStringLiteral("Calculations"));
    shot(QStringLiteral("calculations"));
    desktop.click(calculations, 480, 251); // Curve Editor, the fourth of the second column
    SCREEN(calculator, QStringLiteral("Curve Calculator"));
    shot(QStringLiteral("curve-calculator"));
    pressBottom(calculator, 2, 3); // the right button
    SCREEN(back, QStringLiteral("Main Menu - "));
    shot(QStringLiteral("main-menu"));
    pressBottom(back, 1, 2); // Exit
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 2; }))
        << "no exit question; shown: " << desktop.describe().toStdString();
    desktop.key(QStringLiteral("Return")); // Yes
    EXPECT_EQ(program->waitForEnd(), 0);
}

} // namespace
