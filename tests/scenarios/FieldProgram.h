#pragma once
// A real build of the program (marrowby unless a scenario names another) as
// a surveyor meets it on a fresh controller: an installation folder of its
// own ("<root>/Programs" with the language modules and coordinate
// dictionaries of the build, so projects go to
// "<root>/Projects"), a fresh home and XDG folders, serial ports that lead
// to the scenario's simulated instruments, and the scenario's screen.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include "scenarios/Desktop.h"

namespace scenario {

// Copies a folder's files with its sub-folders; false at the first that fails.
bool CopyTree(const QString& from, const QString& to);
// What the build puts beside the programs (language modules, coordinate
// dictionaries), copied into an installation folder.
void CopyRuntimeFiles(const QString& folder);

class FieldProgram
{
public:
    // program: the build's file name beside the tests' programs.
    explicit FieldProgram(const Desktop& desktop, const QString& program = QStringLiteral("marrowby"));
    ~FieldProgram();

    // The installation's folders, made before the start.
    QString root() const { return m_root.path(); }
    QString programFolder() const { return m_root.path() + QStringLiteral("/Programs"); }
    QString projectsFolder() const { return m_root.path() + QStringLiteral("/Projects"); }
    // The instrument settings the controller came with (its Settings.xml).
    void installSettings(const QByteArray& settingsXml) const;
    // The screen size the controller's settings file names, as a fresh
    // controller of that screen comes (the rest of the file as defaults).
    void installScreenSize(int width, int height) const;
    // The instrument's own service on the controller, for the
    // instrument-mounted builds: at this loopback port (added to the
    // controller's settings file).
    void installLocalService(int port) const;
    // Serial port n of the controller leads to device path.
    void connectPort(int n, const QString& devicePath) { m_ports.insert(n, devicePath); }
    // A variable of the program's environment from its next start on.
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }

    bool start();
    // As a person starts it on an instrument-mounted controller: through
    // its launcher (a program file of the build), installed beside the
    // program in the installation's folder, which the launcher hands on.
    // True once the launcher has ended and the program it started runs.
    bool startThroughLauncher(const QString& launcher);
    bool running() const;
    // Ends the program as the system does at power-off (SIGTERM runs its
    // orderly shut-down) and waits for it, ms at most; its exit code, -1
    // when it had to be killed.
    int stop(int ms = 30000);
    // Waits for the program to end by itself; its exit code, -1 when it
    // crashed or did not end.
    int waitForEnd(int ms = 30000);
    QString output() const;

private:
    const Desktop& m_desktop;
    QString m_program;
    QTemporaryDir m_root;
    QMap<int, QString> m_ports;
    QMap<QString, QString> m_environment;
    QProcess m_process;
    // The program the launcher started, a child of ours once the launcher
    // has ended; 0 when the program was started directly.
    pid_t m_launched = 0;
    // Its end, once it has been reaped (a look whether it runs reaps it).
    mutable int m_launchedExit = -1;
    mutable bool m_launchedEnded = false;
    // The program's environment and output, for a start of it or of its
    // launcher (which hands on the program folder itself).
    void prepareProcess(bool withFolder);
    // Reaps the launched program when it has ended; whether it has.
    bool reapLaunched(bool block) const;
};

} // namespace scenario
