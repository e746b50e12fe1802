// The COGO tools as a surveyor opens them from the calculations menu of a
// new project: the inverse bar, an unknown point told, the empty history in
// the results window (not made on disk by looking), the area calculation
// with its bar and back to the menu.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

// Where the bars' buttons and the area entry are on the 640 by 480 screen.
constexpr int kHistoryX = 620, kHistoryFromBottom = 200;
constexpr int kCloseX = 600, kCloseFromBottom = 60;
constexpr int kAreaX = 480, kAreaY = 143;
constexpr int kAreaBarFromBottom = 60;

class CogoDay : public ScenarioTest
{
protected:
    Window calculations()
    {
        const Window menu = mainMenu();
        if (!menu)
            return menu;
        pressMenuRow(menu, 3, 10); // Calculations
        return screen(QStringLiteral("Calculations"));
    }
};

TEST_F(CogoDay, InverseAndAreaFromTheCalculationsMenu)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Cogo")));
    const QString history = program->projectsFolder() + QStringLiteral("/Cogo/CogoCalcs.txt");

    // The inverse bar over the map, the from field taking the keys.
    {
        const Window page = calculations();
        ASSERT_TRUE(page);
        shot(QStringLiteral("calculations"));
        desktop.click(page, 160, 143); // Inverse
        SCREEN(map, kMainWindow);
        ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
        shot(QStringLiteral("inverse-bar"));
        // An id the job does not hold is told when the field is left.
        desktop.type(QStringLiteral("NOPE"));
        desktop.key(QStringLiteral("Tab"));
        ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 2; }))
            << "no not-found message; shown: " << desktop.describe().toStdString();
        shot(QStringLiteral("inverse-unknown-point"));
        desktop.key(QStringLiteral("Return"));
        ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
        // The history button: the results window, empty, on a file not made.
        desktop.click(map, kHistoryX, map.height - kHistoryFromBottom);
        SCREEN(results, QStringLiteral("Inverse"));
        shot(QStringLiteral("inverse-history"));
        EXPECT_FALSE(QFile::exists(history));
        pressBottom(results, 0, 1);
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Inverse"))) << desktop.describe().toStdString();
        desktop.click(map, kCloseX, map.height - kCloseFromBottom);
        ASSERT_TRUE(desktop.waitOnTop(QStringLiteral("Main Menu - "))) << desktop.describe().toStdString();
        desktop.key(QStringLiteral("Escape"));
        ASSERT_TRUE(desktop.waitOnTop(kMainWindow)) << desktop.describe().toStdString();
    }

    // The area: no boundary yet, Define to the bar, Done back, Cancel out.
    {
        const Window page = calculations();
        ASSERT_TRUE(page);
        desktop.click(page, kAreaX, kAreaY);
        SCREEN(area, QStringLiteral("Area Calculation"));
        shot(QStringLiteral("area-empty"));
        pressBottom(area, 0, 2); // Define
        SCREEN(map, kMainWindow);
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Area Calculation"))) << desktop.describe().toStdString();
        shot(QStringLiteral("area-bar"));
        desktop.click(map, map.width - 30, map.height - kAreaBarFromBottom); // Done
        SCREEN(again, QStringLiteral("Area Calculation"));
        shot(QStringLiteral("area-again"));
        pressBottom(again, 1, 2); // Cancel
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Area Calculation"))) << desktop.describe().toStdString();
    }
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
