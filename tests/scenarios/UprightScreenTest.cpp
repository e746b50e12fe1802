// A controller held upright (480 x 640): a first start through the language
// choice, the project manager and the new-project wizard to the map and its
// menu, every screen inside the screen so that its bottom row (the project
// manager's Open, the map's Menu) can be tapped; a second start opens the
// project from the manager's Open, past the instrument choice. A fresh
// controller, with no settings naming a size, follows its screen and writes
// no size of its own, so the same settings on another screen follow that
// one.

#include <QFile>

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

class UprightScreen : public ScenarioTest
{
protected:
    UprightScreen() : ScenarioTest(kWidth, kHeight) {}

    // The window lies wholly on the screen and fills its width, as every
    // full-screen page of the program does.
    void expectFillsTheScreen(const Window& shown)
    {
        const Window w = desktop.measured(shown);
        EXPECT_GE(w.x, 0) << w.title.toStdString();
        EXPECT_GE(w.y, 0) << w.title.toStdString();
        EXPECT_LE(w.x + w.width, kWidth) << w.title.toStdString();
        EXPECT_LE(w.y + w.height, kHeight) << w.title.toStdString();
        EXPECT_EQ(w.width, kWidth) << w.title.toStdString();
    }

    // A first start through the language choice and a new project to the
    // map and its menu, each filling the upright screen, then the exit.
    void firstDayFitsTheScreen(const QString& project)
    {
        ASSERT_TRUE(program->start());
        SCREEN(language, QStringLiteral("Choose a Language"));
        expectFillsTheScreen(language);
        EXPECT_EQ(desktop.measured(language).height, kHeight);
        shot(QStringLiteral("language"));
        ASSERT_TRUE(newProjectInMetres(project));
        SCREEN(map, kMainWindow);
        expectFillsTheScreen(map);
        EXPECT_EQ(desktop.measured(map).height, kHeight);
        shot(QStringLiteral("map"));
        const Window menu = mainMenu();
        ASSERT_TRUE(menu);
        expectFillsTheScreen(menu);
        shot(QStringLiteral("main-menu"));
        pressBottom(menu, 0, 2); // back to the map
        SCREEN(mapAgain, kMainWindow);
        ASSERT_EQ(exitThroughMenu(), 0);
    }
};

TEST_F(UprightScreen, EveryScreenOfAFirstDayFitsAndTheProjectOpensAgain)
{
    program->installScreenSize(kWidth, kHeight);
    firstDayFitsTheScreen(QStringLiteral("Upright"));
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(program->start());
    SCREEN(projects, QStringLiteral("Project Manager"));
    expectFillsTheScreen(projects);
    EXPECT_EQ(desktop.measured(projects).height, kHeight);
    shot(QStringLiteral("project-manager"));
    desktop.click(projects, 200, sy(78)); // the project of the list
    pressBottom(projects, 3, 4);      // Open
    // No instrument was chosen on the first day: the choice is offered.
    SCREEN(choice, QStringLiteral("Instrument"));
    expectFillsTheScreen(choice);
    shot(QStringLiteral("instrument"));
    pressBottom(choice, 0, 2); // back: none now
    SCREEN(reopened, kMainWindow);
    shot(QStringLiteral("reopened"));
    EXPECT_EQ(desktop.measured(reopened).height, kHeight);
    EXPECT_EQ(exitThroughMenu(), 0);
}

TEST_F(UprightScreen, AFreshStartFollowsTheScreenAndWritesNoSize)
{
    firstDayFitsTheScreen(QStringLiteral("Fresh"));
    if (HasFatalFailure())
        return;

    const QString ini = program->programFolder() + QStringLiteral("/Korvath.ini");
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray written = settings.readAll();
    EXPECT_TRUE(written.contains("[DISPLAY]"));
    EXPECT_FALSE(written.contains("ResolutionTest")) << "a size nobody chose was written";

    // The same settings on a larger landscape screen: that screen is
    // followed, not the one the settings were first written on.
    constexpr int kLaterWidth = 800, kLaterHeight = 600;
    Desktop landscape(kLaterWidth, kLaterHeight);
    ASSERT_TRUE(landscape.ok()) << landscape.error().toStdString();
    FieldProgram later(landscape);
    ASSERT_TRUE(QFile::copy(ini, later.programFolder() + QStringLiteral("/Korvath.ini")));
    ASSERT_TRUE(later.start());
    const Window projects = landscape.waitOnTop(QStringLiteral("Project Manager"));
    ASSERT_TRUE(projects) << "shown: " << landscape.describe().toStdString() << "\nprogram said:\n"
                          << later.output().toStdString();
    landscape.screenshot(QStringLiteral(QV_SCENARIO_SHOTS
                                        "/UprightScreen.AFreshStartFollowsTheScreenAndWritesNoSize/07-later-start.png"));
    const Window shown = landscape.measured(projects);
    EXPECT_EQ(shown.width, kLaterWidth);
    EXPECT_EQ(shown.height, kLaterHeight);
    EXPECT_EQ(later.stop(), 0);
}

} // namespace
