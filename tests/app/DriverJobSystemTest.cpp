// A receiver driver's switch of the job system (the simulated receiver of a
// demo profile) reaches the program, which takes it on its own thread.
#include <gtest/gtest.h>

#include <thread>

#include "AppFixture.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "coordsys/GeoidChoice.h"
#include "gnss/core/G2JobSystem.h"
#include "support/TestSupport.h"

using apptest::EnvGuard;
using apptest::ProgramFolder;

TEST(DriverJobSystem, TheProgramTakesTheKeyOnItsOwnThreadAndOnlyWhileItsHostsStand)
{
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    CQuorvexApp app;
    app.SetCoordSysKey(QStringLiteral("UTM83-11"));
    app.SetVerticalDatum(GeoidEllipsoidal + 1, QStringLiteral("model.geo"));
    InstallProgramHosts(&app);
    // From the connection thread, as a driver's session opens.
    bool taken = false;
    std::thread([&] { taken = G2SwitchJobSystem(QStringLiteral("UTM84-32N")); }).join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(app.JobCoordSysName, QStringLiteral("UTM83-11")) << "not on the driver's thread";
    EXPECT_TRUE(qvtest::PumpUntil([&] { return app.JobCoordSysName == QStringLiteral("UTM84-32N"); }));
    EXPECT_EQ(app.GetVerticalModel(), QString());
    RemoveProgramHosts();
    EXPECT_FALSE(G2SwitchJobSystem(QStringLiteral("UTM83-11")));
    EXPECT_EQ(app.JobCoordSysName, QStringLiteral("UTM84-32N"));
}
