// The launcher started by a person while its main program is missing: the
// reason is on the screen, and the launcher ends once it has been read.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Desktop.h"

TEST(LauncherScenario, MissingMainProgramIsShownOnTheScreenAndTheLauncherEnds)
{
    scenario::Desktop desktop;
    if (!desktop.ok())
        GTEST_SKIP() << "no virtual screen: " << desktop.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString launcherPath = dir.filePath(QStringLiteral("lumenbrisk"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_BIN_DIR "/lumenbrisk"), launcherPath));
    QFile::setPermissions(launcherPath, QFile::permissions(launcherPath) | QFileDevice::ExeOwner);

    QProcess launcher;
    launcher.setProcessEnvironment(desktop.environment(QProcessEnvironment::systemEnvironment()));
    launcher.start(launcherPath, {});
    ASSERT_TRUE(launcher.waitForStarted(10000));
    const scenario::Window box = desktop.waitFor(QStringLiteral("lumenbrisk"));
    ASSERT_TRUE(box) << "no message on the screen; windows: " << desktop.describe().toStdString()
                     << "; console: " << launcher.readAllStandardError().toStdString();
    QDir().mkpath(QStringLiteral(QV_SCENARIO_SHOTS));
    desktop.screenshot(QStringLiteral(QV_SCENARIO_SHOTS "/launcher-missing-program.png"));
    // Still there until it has been read.
    EXPECT_EQ(launcher.state(), QProcess::Running);
    desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 1);
    EXPECT_TRUE(launcher.readAllStandardError().contains("marrowby not installed. Please re-install."));
}
