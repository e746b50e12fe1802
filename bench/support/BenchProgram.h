#pragma once
// The real program started on a new project, for benches that go through its
// own hosts: its texts and coordinate-system dictionaries in a program
// folder of its own, removed when the process ends.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/AppHosts.h"
#include "app/QuorvexApp.h"

#include "../../tests/app/NewProjectAnswers.h"
#include "BenchMain.h"

namespace qvbench {

inline void CopyFolder(const QString& from, const QString& to, const QStringList& filters = {})
{
    QDir().mkpath(to);
    for (const QFileInfo& fi : QDir(from).entryInfoList(filters, QDir::Files))
        QFile::copy(fi.absoluteFilePath(), to + "/" + fi.fileName());
}

inline bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The program, never torn down (its windows outlive main); its folder goes
// with the process, so that a large job does not stay behind.
inline std::unique_ptr<CQuorvexApp> StartProgram(QTemporaryDir& root, const QString& project)
{
    static const QString made = root.path();
    std::atexit([] { QDir(made).removeRecursively(); });
    const QString folder = root.path() + "/Programs/App";
    CopyFolder(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"), folder + "/kvresources");
    CopyFolder(QStringLiteral(QV_SOURCE_DIR "/resources/csmap"), folder + "/Mapping", {"*.csd"});
    QDir().mkpath(root.path() + "/run");
    qputenv("QV_PROGRAM_FOLDER", folder.toLocal8Bit());
    qputenv("QV_RUNTIME_DIR", (root.path() + "/run").toLocal8Bit());
    qputenv("QV_SECRET_FOLDER", (root.path() + "/secrets").toLocal8Bit());
    apptest::QueueNewProject(project);
    auto app = std::make_unique<CQuorvexApp>();
    InstallProgramHosts(app.get());
    app->InitInstance();
    app->FirstLoadLanguage = 0;
    if (!PumpUntil([&app] { return app->IsReady() == 1; }, 20000))
        qFatal("the program did not start");
    app->SetUnattended(1);
    return app;
}

// The main of such a bench: the program's windows off screen.
inline int RunWithProgram(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // The program's objects go with the process.
    return RunBenchmarks(argc, argv);
}

} // namespace qvbench
