// The figure list as a surveyor opens it from the topo bar's figure field in
// a new project: a new figure started there is listed with no nodes, the list
// is left with Cancel, the topo bar names the new active figure, and the map
// and the menu work as before.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

// The figure field is the upper right part of the topo bar at the bottom of
// the screen: right of the three line buttons, in the upper row (x in 400ths
// of the bar, y in base pixels from the bottom).
constexpr int kFigureX = 250, kFigureFromBottom = 50;
// The list's New button, the third of its row of five under the header (y in
// base pixels).
constexpr int kNewX = 370, kNewY = 40;

class FigureList : public ScenarioTest
{
};

TEST_F(FigureList, OpenedFromTheTopoBarStartsAFigure)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Lines")));
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("map"));
    // The figure field's caption, around where it is tapped.
    const QRect figureField(map.x + barX(map, kFigureX - 100), map.y + map.height - sy(kFigureFromBottom) - sy(8),
                            barX(map, 200), sy(16));
    const QImage noFigure = desktop.grab(figureField);
    ASSERT_FALSE(noFigure.isNull());
    ASSERT_TRUE(tapUntil(map, barX(map, kFigureX), map.height - sy(kFigureFromBottom),
                         [&] { return desktop.waitOnTop(QStringLiteral("Figure List"), 0); }))
        << desktop.describe().toStdString();
    SCREEN(list, QStringLiteral("Figure List"));
    shot(QStringLiteral("figure-list-empty"));
    ASSERT_TRUE(tapUntil(list, kNewX, sy(kNewY), [&] { return desktop.waitOnTop(QStringLiteral("New Figure"), 0); }))
        << desktop.describe().toStdString();
    SCREEN(newFigure, QStringLiteral("New Figure"));
    shot(QStringLiteral("new-figure"));
    pressBottom(newFigure, 0, 2); // OK
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("New Figure"))) << desktop.describe().toStdString();
    SCREEN(listed, QStringLiteral("Figure List"));
    shot(QStringLiteral("figure-list-new-figure"));
    pressBottom(listed, 1, 2); // Cancel
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Figure List"))) << desktop.describe().toStdString();
    SCREEN(back, kMainWindow);
    shot(QStringLiteral("map-again"));
    // The new figure is the active one: the bar names it.
    EXPECT_TRUE(waitUntil([&] { return desktop.grab(figureField) != noFigure; }, 10000))
        << "the topo bar still shows no figure";
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
