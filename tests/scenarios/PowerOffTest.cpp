// A power-off (the system's SIGTERM) ends the program from whatever screen is
// up, after saving what a shut-down saves: the program settings and the
// open project's settings file, both taken away just before so that only the
// shut-down can have written them again.

#include <QFile>

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

class PowerOff : public ScenarioTest
{
protected:
    static constexpr const char* kProject = "Evening";
    // Long enough for a busy machine, short of the 30 s after which the
    // fixture's stop gives up and kills.
    static constexpr int kPromptly = 15000;

    // Every power-off comes on a day's first project.
    void SetUp() override
    {
        ScenarioTest::SetUp();
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(newProjectInMetres(QString::fromLatin1(kProject)));
    }

    QString programIni() const { return program->programFolder() + QStringLiteral("/Korvath.ini"); }
    QString projectIni() const
    {
        return program->projectsFolder() + QStringLiteral("/%1/%1.ini").arg(QLatin1String(kProject));
    }

    // Powers off with the screen as it stands and checks the program ended
    // by itself, at once, with both settings files written anew.
    void powerOffAndExpectSaved()
    {
        // The new project's settings file comes a moment after its map.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(projectIni()); })) << projectIni().toStdString();
        ASSERT_TRUE(QFile::remove(programIni()));
        ASSERT_TRUE(QFile::remove(projectIni()));
        EXPECT_EQ(program->stop(kPromptly), 0) << "the program did not end after the power-off";
        // A program that ran on would go on opening windows.
        shot(QStringLiteral("after-power-off"));
        QFile ini(programIni());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "the program settings were not saved";
        EXPECT_TRUE(ini.readAll().contains("RecentProject=" + QByteArray(kProject)));
        EXPECT_TRUE(QFile::exists(projectIni())) << "the project settings were not saved";
    }
};

TEST_F(PowerOff, OnTheMainMenu)
{
    ASSERT_TRUE(mainMenu());
    shot(QStringLiteral("main-menu"));
    powerOffAndExpectSaved();
}

TEST_F(PowerOff, OnAModalDialogOverAMenuPage)
{
    ASSERT_TRUE(cutSheetReports());
    shot(QStringLiteral("cut-sheet-reports"));
    powerOffAndExpectSaved();
}

TEST_F(PowerOff, OnTheMap)
{
    shot(QStringLiteral("map"));
    powerOffAndExpectSaved();
}

} // namespace
