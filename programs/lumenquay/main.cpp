/*
 * Runs the launcher for the tessaline build with the instrument-mounted screen profile.
 */
#include "launcher/Launcher.h"

int main(int argc, char** argv)
{
    return RunLauncher(argc, argv, MakeLauncherBuild(QStringLiteral("tessaline"), ScreenProfile::InstrumentMounted));
}
