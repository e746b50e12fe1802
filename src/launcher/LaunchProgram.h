#pragma once

#include <QString>

#include "launcher/LauncherBuild.h"

// Installs the input-method module, checks free memory and the
// installation, renews its own shortcuts and starts the main program with
// the launcher's folder as its one argument. 1 when the main program was started; 0 when the
// user declined at the memory question, nothing is installed, or the start
// failed (the reason is told in a message box). *startTried says whether a
// start was tried at all (the splash then stays for the wait).
int LaunchMainProgram(const LauncherBuild& build, const LauncherPlaces& places, bool* startTried = nullptr);

// The path of the main program beside the launcher, empty when it is missing.
QString FindMainProgram(const QString& launcherFolder, const QString& programName);

// A file that may be copied in and run: a regular file, not a link, owned by
// root or this user and not writable by others.
bool IsUsableCodeFile(const QString& path, QString* why = nullptr);

// The texts a person meets.
QString LauncherMemoryQuestion(int megabytes);
QString LauncherNotInstalledText(const QString& productTitle);
