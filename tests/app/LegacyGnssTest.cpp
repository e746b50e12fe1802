// An installation upgraded from an older version: its Korvath.ini still holds
// GNSS profiles with passwords in the clear. The first start carries them into
// Settings.xml and takes them out of Korvath.ini; the second imports nothing.
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2CorrectionServers.h"
#include "platform/mfc/ModalScript.h"
#include "ui/settings/SettingsXML.h"
#include "support/TestSupport.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;
using apptest::QueueNewProject;

struct ProgramRun
{
    CQuorvexApp app;
    struct Hosts
    {
        explicit Hosts(CQuorvexApp* a) { InstallProgramHosts(a); }
        ~Hosts() { RemoveProgramHosts(); }
    } hosts{&app};

    bool Start(const char* project, const std::function<void()>& started = {})
    {
        if (!app.InitInstance())
            return false;
        if (started)
            started();
        QueueNewProject(project);
        return qvtest::PumpUntil([&] { return app.IsReady() == 1; }, 20000);
    }
    ~ProgramRun()
    {
        app.ShutDown();
        app.ExitInstance();
    }
};

} // namespace

TEST(LegacyGnssSettings, FirstStartImportsAndClearsTheOldSectionsSecondStartImportsNothing)
{
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    const QString ini = folder.program() + "/Korvath.ini";
    const QString xml = folder.program() + "/Settings.xml";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\nFirstLoadLanguage=NO\n"
                "[INSTRUMENT]\nType=4\nGNSSProfileRov=1\n"
                "[GNSS01]\nGNSSProfile=Old rover\nGNSSMode=4\nNTRIPIPAddress=caster.example\nNTRIPPort=2101\n"
                "NTRIPUsername=ann\nNTRIPPassword=clear-ntrip-pw\nGSMPIN=4711\n");
    }
    {
        ProgramRun first;
        ASSERT_TRUE(first.Start("One"));
        CGPSConfig& config = first.app.GetG2()->GetConfig();
        ASSERT_EQ(config.GetProfileCount(), 1);
        EXPECT_EQ(config.GetProfile(0)->Description, "Old rover");
        EXPECT_EQ(config.GetSelectedProfile(4), 0);
        EXPECT_EQ(config.WorkingProfile.Description, "Old rover"); // the rover is the instrument in use
        EXPECT_EQ(first.app.GetG2()->GetCorrectionServers().GetCount(0), 1);
        // Saved at once: the clear passwords have left Korvath.ini already.
        const QByteArray written = qvtest::ReadAll(ini);
        EXPECT_FALSE(written.contains("[GNSS01]"));
        EXPECT_FALSE(written.contains("clear-ntrip-pw"));
        EXPECT_FALSE(written.contains("4711"));
        const QByteArray settings = qvtest::ReadAll(xml);
        EXPECT_TRUE(settings.contains("<Description>Old rover</Description>"));
        EXPECT_FALSE(settings.contains("clear-ntrip-pw"));
    }
    {
        ProgramRun second;
        ASSERT_TRUE(second.Start("Two"));
        CGPSConfig& config = second.app.GetG2()->GetConfig();
        ASSERT_EQ(config.GetProfileCount(), 1);
        EXPECT_EQ(config.GetProfile(0)->Description, "Old rover");
        EXPECT_EQ(second.app.GetG2()->GetCorrectionServers().GetCount(0), 1);
    }
}

TEST(LegacyGnssSettings, AnUnsavedImportLeavesTheOldSectionsInKorvathIni)
{
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    const QString ini = folder.program() + "/Korvath.ini";
    // Settings.xml links to a file that nobody can replace, root included:
    // it reads as damaged and every save of the store fails.
    if (!QFile::exists("/proc/version"))
        GTEST_SKIP() << "no /proc/version to link to";
    ASSERT_TRUE(QFile::link("/proc/version", folder.program() + "/Settings.xml"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\nFirstLoadLanguage=NO\n[INSTRUMENT]\nType=4\nGNSSProfileRov=1\n"
                "[GNSS01]\nGNSSProfile=Old rover\nGNSSMode=4\nNTRIPIPAddress=caster.example\n");
    }
    QStringList told;
    const auto tell = [&](CDialog*, const QString& text) {
        told << text;
        return IDOK;
    };
    // The damaged file, then the failed save after the import, are told.
    ModalScript::QueueAnswer(tell);
    ModalScript::QueueAnswer(tell);
    {
        ProgramRun run;
        // Every later save fails the same way; those are only counted.
        int laterFailures = 0;
        ASSERT_TRUE(run.Start("One", [&] {
            run.app.GetSettingsXml()->SetProblemReporter([&](const CSettingsProblem&) { ++laterFailures; });
        }));
        EXPECT_EQ(run.app.GetG2()->GetConfig().GetProfileCount(), 1);
        ASSERT_EQ(told.size(), 2);
        EXPECT_TRUE(told[1].contains("could not be saved")) << told[1].toStdString();
        EXPECT_GT(laterFailures, 0);
    }
    const QByteArray written = qvtest::ReadAll(ini);
    EXPECT_TRUE(written.contains("[GNSS01]")) << written.toStdString();
    EXPECT_TRUE(written.contains("GNSSProfile=Old rover"));
    EXPECT_TRUE(written.contains("GNSSProfileRov=1"));
}
