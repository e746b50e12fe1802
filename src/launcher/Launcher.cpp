#include "launcher/Launcher.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <cstdio>

namespace {

// On a screen a person sees the message waits for them; the console gets it
// too, for a start from a shell or without a screen.
void reportMissing(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox::warning(nullptr, QCoreApplication::applicationName(), text);
}

} // namespace

QString FindMainProgram(const QString& launcherFolder, const QString& programName)
{
    const QFileInfo fi(launcherFolder + '/' + programName);
    return (fi.exists() && fi.isExecutable()) ? fi.absoluteFilePath() : QString();
}

int RunLauncher(int argc, char** argv, const QString& programName)
{
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = FindMainProgram(folder, programName);
    if (program.isEmpty()) {
        reportMissing(QStringLiteral("%1 not installed. Please re-install.").arg(programName));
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
