#pragma once

#include <QString>

// The splash launcher: starts its main program by file name from its own
// folder and ends; a missing one is reported on screen before it ends.
// pending: the splash screen, shortcuts, memory and installation checks come
// with the launcher work.
int RunLauncher(int argc, char** argv, const QString& programName);

// The path of the main program beside the launcher, empty when it is missing.
QString FindMainProgram(const QString& launcherFolder, const QString& programName);
