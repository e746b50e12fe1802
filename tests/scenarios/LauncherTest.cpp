// The launcher started by a person while its main program is missing: the
// splash shows, the reason is on the screen above it, and the launcher ends
// once it has been read.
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

    // The user's folders stay in the test's own tree.
    QProcessEnvironment env = desktop.environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("QV_LAUNCHER_SYSTEM_FOLDER"), dir.filePath(QStringLiteral("system")));
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.start(launcherPath, {});
    ASSERT_TRUE(launcher.waitForStarted(10000));
    ASSERT_TRUE(desktop.waitFor(QStringLiteral("Starting Varnholt Tarvolin"))) << desktop.describe().toStdString();
    const scenario::Window box = desktop.waitOnTop(QStringLiteral("Varnholt Tarvolin"));
    ASSERT_TRUE(box) << "no message on the screen; windows: " << desktop.describe().toStdString()
                     << "; console: " << launcher.readAllStandardError().toStdString();
    QDir().mkpath(QStringLiteral(QV_SCENARIO_SHOTS));
    desktop.screenshot(QStringLiteral(QV_SCENARIO_SHOTS "/launcher-missing-program.png"));
    // Still there until it has been read.
    EXPECT_EQ(launcher.state(), QProcess::Running);
    desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("system/marrowby")))) << "nothing is copied in";
}
