#include "launcher/Launcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

QString FindMainProgram(const QString& launcherFolder, const QString& programName)
{
    const QFileInfo fi(launcherFolder + '/' + programName);
    return (fi.exists() && fi.isExecutable()) ? fi.absoluteFilePath() : QString();
}

int RunLauncher(int argc, char** argv, const QString& programName)
{
    int qtArgc = argc > 0 ? 1 : 0;
    QCoreApplication app(qtArgc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = FindMainProgram(folder, programName);
    if (program.isEmpty()) {
        std::fprintf(stderr, "%s was not found in %s\n", qPrintable(programName), qPrintable(folder));
        return 1;
    }
    // The main program reads no arguments; the launcher's folder is passed
    // as the original launcher did.
    if (!QProcess::startDetached(program, {folder}, folder)) {
        std::fprintf(stderr, "%s could not be started\n", qPrintable(program));
        return 1;
    }
    return 0;
}
