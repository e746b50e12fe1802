// A calculation opened from the menu and left again: the curve calculator
// comes up over the map, its right button leaves it (the menu it asks for
// was cleared when the calculator opened, so the map is what stays), and
// the map's menu and the exit work as before.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

class MenuWayOut : public ScenarioTest
{
};

TEST_F(MenuWayOut, CurveCalculatorLeavesTheMapUsable)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("WayOut")));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 3, 10); // Calculations
    SCREEN(calculations, QStringLiteral("Calculations"));
    shot(QStringLiteral("calculations"));
    desktop.click(calculations, calculations.width * 3 / 4, sy(145)); // Curve Editor, the fourth of the second column
    SCREEN(calculator, QStringLiteral("Curve Calculator"));
    shot(QStringLiteral("curve-calculator"));
    pressBottom(calculator, 2, 3); // the right button
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; }))
        << "shown: " << desktop.describe().toStdString();
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("map"));
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
