// The launcher started by a person: while its main program is missing the
// splash shows, the reason is on the screen above it, and the launcher ends
// once it has been read; with the program only in its packed file the copy
// it makes starts on the installation's files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

#include "Desktop.h"
#include "FieldProgram.h"

namespace {

// The process running that program file, -1 when none does.
pid_t ProcessRunning(const QString& file)
{
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty())
        return -1;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == real)
            return pid_t(pid);
    }
    return -1;
}

// A program of the build copied to target, runnable.
bool InstallBuilt(const char* program, const QString& target)
{
    if (!QFile::copy(QStringLiteral(QV_BIN_DIR "/") + QLatin1String(program), target))
        return false;
    return QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
}

// A screen of its own and a folder for the installation and the account.
class LauncherScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop.ok())
            GTEST_SKIP() << "no virtual screen: " << desktop.error().toStdString();
        ASSERT_TRUE(dir.isValid());
    }

    scenario::Desktop desktop;
    QTemporaryDir dir;
};

} // namespace

TEST_F(LauncherScenario, MissingMainProgramIsShownOnTheScreenAndTheLauncherEnds)
{
    const QString launcherPath = dir.filePath(QStringLiteral("lumenbrisk"));
    ASSERT_TRUE(InstallBuilt("lumenbrisk", launcherPath));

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

// The installation as it is delivered: the launcher, the program packed
// beside it, the language modules and dictionaries; a fresh account. The
// launcher copies the program into the user's system folder and starts the
// copy, which finds its files through the folder the launcher hands it.
TEST_F(LauncherScenario, APackedProgramStartedByTheLauncherFindsItsInstallation)
{
    const QString install = dir.filePath(QStringLiteral("Programs"));
    ASSERT_TRUE(QDir().mkpath(install));
    ASSERT_TRUE(InstallBuilt("lumenbrisk", install + QStringLiteral("/lumenbrisk")));
    ASSERT_TRUE(InstallBuilt("marrowby", install + QStringLiteral("/marrowby.ex_")));
    scenario::CopyRuntimeFiles(install);

    // Nothing of the test's own set-up reaches the programs.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QV_LAUNCHER_WAIT_MS"), QStringLiteral("0"));
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess launcher;
    launcher.setProcessEnvironment(desktop.environment(env));
    launcher.setWorkingDirectory(dir.path());
    launcher.start(install + QStringLiteral("/lumenbrisk"), {});
    ASSERT_TRUE(launcher.waitForFinished(60000));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();

    // The program runs as the copy: found by its file, as the launcher does
    // not wait for it.
    const QString copy = dir.filePath(QStringLiteral("home/.local/share/varnholt-tarvolin/system/marrowby"));
    pid_t program = -1;
    scenario::waitUntil([&] { return (program = ProcessRunning(copy)) > 0; }, 20000);
    ASSERT_GT(program, 0) << "the copy does not run";
    const scenario::Window first = desktop.waitFor(QStringLiteral("Choose a Language"), 30000);
    QDir().mkpath(QStringLiteral(QV_SCENARIO_SHOTS));
    desktop.screenshot(QStringLiteral(QV_SCENARIO_SHOTS "/launcher-packed-program.png"));
    // Its language modules found in the launcher's folder, not "Corrupt
    // Installation".
    EXPECT_TRUE(first) << "the first screen: " << desktop.describe().toStdString() << " ("
                       << desktop.visibleCount() << " windows)";

    ::kill(program, SIGTERM);
    const bool ended = scenario::waitUntil([&] { return ::kill(program, 0) != 0; }, 30000);
    if (!ended)
        ::kill(program, SIGKILL);
    EXPECT_TRUE(ended) << "a power-off at the first screen ends the program";
}
