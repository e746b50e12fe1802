#pragma once

#include "launcher/LaunchProgram.h"
#include "launcher/LauncherBuild.h"

// The splash launcher's program: shows the splash, checks memory and the
// installation, renews its shortcuts, starts the main program and ends.
// 0 when the main program was started.
int RunLauncher(int argc, char** argv, const LauncherBuild& build);
