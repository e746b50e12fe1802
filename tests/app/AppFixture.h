#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

#include "app/AppHosts.h"
#include "app/NewProjectAnswers.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/project/DlgStart.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/NewProjNameDlg.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"

#include "platform/win/Registry.h"
#include "support/TestSupport.h"

namespace apptest {

// Sets an environment variable for the life of the object.
class EnvGuard
{
public:
    EnvGuard(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvGuard() { qputenv(m_name, m_old); }

private:
    const char* m_name;
    QByteArray m_old;
};

// A program folder with the language module the program needs, and a
// runtime folder of its own so that the single-instance guard of one test
// never meets another test's program.
struct ProgramFolder
{
    qvtest::TempFolder root;
    QString program() const { return root.path() + "/Programs/App"; }
    QString runtime() const { return root.path() + "/run"; }

    ProgramFolder()
    {
        QDir().mkpath(program());
        QDir().mkpath(runtime());
        const QString source = QString::fromUtf8(QV_SOURCE_DIR) + "/resources/kvresources";
        const QString target = program() + "/kvresources";
        QDir().mkpath(target);
        for (const QFileInfo& fi : QDir(source).entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), target + "/" + fi.fileName());
        // The coordinate-system dictionaries, as the build puts them beside
        // the program; start-up opens them.
        const QString dictionaries = program() + "/Mapping";
        QDir().mkpath(dictionaries);
        for (const QFileInfo& fi : QDir(QString::fromUtf8(QV_SOURCE_DIR) + "/resources/csmap").entryInfoList({"*.csd"}))
            QFile::copy(fi.absoluteFilePath(), dictionaries + "/" + fi.fileName());
    }

    // Reads a value of the program's registry key from its store file.
    QString RegistryText(const QString& name) const
    {
        const QString saved = CRegistryKey::StoreFile();
        CRegistryKey::SetStoreFile(program() + "/" + QFileInfo(saved).fileName());
        CRegistryKey key;
        QString value;
        if (key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt Software, Inc.\\Quorvex"))
            value = key.GetString(name).value_or(QString());
        CRegistryKey::SetStoreFile(QString());
        return value;
    }
};

// The program in folders of its own with its hosts in, before its start;
// the hosts go before the application object.
struct InstalledProgram
{
    ProgramFolder folder;
    EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    CQuorvexApp app;
    InstalledProgram() { InstallProgramHosts(&app); }
    ~InstalledProgram() { RemoveProgramHosts(); }
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;
};

// The project manager's answer that opens the project of that name.
inline void QueueOpenProject(const QString& name)
{
    ModalScript::QueueAnswer([name](CDialog* dlg, const QString&) {
        auto* start = dynamic_cast<CDlgStart*>(dlg);
        return start && start->SelectProject(name) ? IDOK : IDCANCEL;
    });
}

// True when this test program runs on an X server and xdotool is there.
inline bool OnXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
           && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

// Runs an outside tool to its end while the program's windows keep answering.
inline bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    const bool done = qvtest::PumpUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
    if (!done) {
        p.kill();
        p.waitForFinished();
    }
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A private X server (Xvfb) for the tests that need the program's real boxes
// on a screen; absent tools skip the test.
class XServer
{
public:
    XServer()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // Xvfb picks a free display and writes its number to the given fd.
        m_x.start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (!m_x.waitForStarted(10000))
            return;
        while (m_display.isEmpty() && m_x.state() == QProcess::Running && m_x.waitForReadyRead(10000))
            m_display = QString::fromLatin1(m_x.readAllStandardOutput()).trimmed();
    }
    ~XServer()
    {
        m_x.terminate();
        m_x.waitForFinished(5000);
    }
    bool Running() const { return !m_display.isEmpty(); }
    QString Display() const { return ":" + m_display; }

    // Waits until the process shows a window on this server.
    bool WaitForWindowOf(qint64 pid)
    {
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", Display());
        search.setProcessEnvironment(env);
        search.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(pid)});
        if (!search.waitForFinished(30000)) {
            search.kill();
            search.waitForFinished();
            return false;
        }
        return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
    }

private:
    QProcess m_x;
    QString m_display;
};

// Runs one test of this test program again on a private X server, where it
// moves the pointer or presses keys with xdotool; the run writes its
// screenshot to the file the variable names. The caller skips without one.
inline void RunThisTestOnXServer(XServer& x, const QString& filter, const char* shotVariable, const QString& shotName)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    const QString shot = folder + "/" + shotName;
    QFile::remove(shot);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.Display());
    env.insert(shotVariable, shot);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForFinished(55000)) << "the run on the X server did not end";
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
}

// Starts the program with a new project "Site1" open; with hosts, its hosts
// are in place before the first document is made, as the program starts for
// real. A failure is the caller's fatal one.
inline void StartWithNewProject(std::unique_ptr<CQuorvexApp>& app, bool hosts)
{
    ModalScript::Clear();
    app = std::make_unique<CQuorvexApp>();
    if (hosts)
        InstallProgramHosts(app.get());
    ASSERT_TRUE(app->InitInstance());
    app->FirstLoadLanguage = 0; // the first-run language list is not asked here
    QueueNewProject("Site1");
    QElapsedTimer t;
    t.start();
    while (app->IsReady() != 1 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(app->IsReady(), 1);
}

// The program started as it starts, with a new project "Site1" open; the
// tests of a screen or a flow on the job build on it.
class JobOpen : public ::testing::Test
{
protected:
    void SetUp() override { StartWithNewProject(app, true); }
    void TearDown() override
    {
        ModalScript::Clear();
        if (app) {
            app->ShutDown();
            app->ExitInstance();
            app.reset();
        }
        RemoveProgramHosts();
    }

    ProgramFolder folder;
    EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    std::unique_ptr<CQuorvexApp> app;
};

} // namespace apptest
