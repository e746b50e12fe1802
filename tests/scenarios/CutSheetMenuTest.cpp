// Cut sheets from the menu: the import and export page's reports item opens
// the cut-sheet dialog over the map, a report of the new job is written to
// a named file and shown, the dialog stays for another, and its right
// button leaves to the menu page.

#include "scenarios/ScenarioFixture.h"

#include <QFile>

using namespace scenario;

namespace {

class CutSheetMenu : public ScenarioTest
{
};

TEST_F(CutSheetMenu, AReportIsWrittenAndShown)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Cuts")));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 7, 10); // Import / Export
    SCREEN(page, QStringLiteral("Import / Export"));
    pressMenuRow(page, 10, 11); // Reports
    SCREEN(dialog, QStringLiteral("Cut Sheet Reports"));
    shot(QStringLiteral("cut-sheet-reports"));
    pressBottom(dialog, 0, 3); // Create
    SCREEN(chooser, QStringLiteral("Save the Cut Sheet"));
    desktop.fill(chooser, 360, chooser.height - sy(46), QStringLiteral("stakes.csv")); // Name
    shot(QStringLiteral("cut-sheet-file"));
    pressBottom(chooser, 0, 2); // Save
    SCREEN(viewer, QStringLiteral("stakes.csv"));
    shot(QStringLiteral("cut-sheet-shown"));
    EXPECT_TRUE(QFile::exists(program->projectsFolder() + QStringLiteral("/Cuts/stakes.csv")));
    pressBottom(viewer, 0, 1); // Back
    SCREEN(again, QStringLiteral("Cut Sheet Reports"));
    pressBottom(again, 2, 3); // Back
    // The page it was opened from stays.
    SCREEN(pageAgain, QStringLiteral("Import / Export"));
    shot(QStringLiteral("after-cut-sheets"));
    desktop.key(QStringLiteral("Escape"));
    SCREEN(mainAgain, QStringLiteral("Main Menu - "));
    pressBottom(mainAgain, 0, 2); // Map
    SCREEN(map, kMainWindow);
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
