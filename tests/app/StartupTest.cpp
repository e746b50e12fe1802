/*
 * Checks the application object inside the test process, then the built program in child
 * processes. Tests that reach the start dialog call InitInstance, queue answers for the modal
 * dialogs and then pump events, because the start finishes in the message loop. The order matters:
 * folders and environment variables are set before the application starts, and answers are queued
 * before events are pumped. The child process tests steer the program through its environment and
 * signals, and judge it by its exit, its standard error and the files and registry texts it
 * leaves.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QDir>
#include <csignal>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "gnss/core/G2.h"
#include "app/QuorvexDoc.h"
#include "app/project/DlgStart.h"
#include "menus/Menu1Dlg.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"
#include "app/QuorvexView.h"
#include "messages/RegisteredMessages.h"
#include "platform/win/NamedObjects.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "stakeout/StkManager.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;
using apptest::QueueNewProject;
using apptest::XServer;

// Runs the event loop until pred holds or ms milliseconds have passed. The predicate is tested
// before each pass, so a condition that already holds returns without processing events, and once
// more at the end, so one that turns true in the last pass still counts.
template <class Pred>
bool PumpUntil(Pred pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

TEST(RegisteredMessages, OneNumberPerNameInTheRegisteredRange)
{
    int count = 0;
    const QString* names = RegisteredMessageNames(&count);
    ASSERT_EQ(count, 24);
    // The message struct is read as a flat array of UINT, so its members must be UINTs in the same
    // order as the names. A message added to one needs the same position in the other.
    const UINT* numbers = reinterpret_cast<const UINT*>(&QvMessages());
    QSet<UINT> seen;
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(numbers[i], 0xC000u) << names[i].toStdString();
        EXPECT_LE(numbers[i], 0xFFFFu) << names[i].toStdString();
        EXPECT_EQ(numbers[i], RegisterWindowMessageW(names[i])) << names[i].toStdString();
        seen.insert(numbers[i]);
    }
    // The set drops duplicates, so its size equals count only when no two names share a number.
    EXPECT_EQ(seen.size(), count);

    // Another thread asking for the same names gets the same numbers.
    UINT fromThread = 0;
    std::thread t([&] { fromThread = RegisterWindowMessageW("T2_UpdateStakeBar"); });
    // The join comes before the read, so the thread's write to the captured variable is complete
    // when it is compared.
    t.join();
    EXPECT_EQ(fromThread, QvMessages().T2_UpdateStakeBar);
}

TEST(RegisteredMessages, InvalidNameCharactersAreTheFifteen)
{
    EXPECT_EQ(INVALID_NAME_CHARACTERS.size(), 15);
    // The literal holds fifteen different characters. Together with the size check this pins the
    // set exactly: nothing can be added or swapped without a failure.
    for (QChar c : QString("~#%&*{}\\/:<>?|\""))
        EXPECT_TRUE(INVALID_NAME_CHARACTERS.contains(c)) << QString(c).toStdString();
}

TEST(Application, ConstructionGivesTheDocumentedDefaults)
{
    CQuorvexApp app;
    EXPECT_EQ(app.DefaultCoordSysName, "UTM83-11");
    EXPECT_EQ(app.FontName, "tahoma");
    EXPECT_EQ(app.ScreenWidth, 320);
    EXPECT_EQ(app.ScreenHeight, 240);
    EXPECT_EQ(app.InstrumentType, 64);
    EXPECT_EQ(app.PointIDRangeMin, "1");
    EXPECT_EQ(app.DefaultOccupied.GetIdTxt(), "1");
    EXPECT_EQ(app.DefaultOccupied.GetX(), 100.0);
    EXPECT_EQ(app.GetStartPosition(), std::make_pair(-1, -1));
    EXPECT_EQ(app.GetScaleConstant(), 1.0);
    EXPECT_EQ(app.IsVariant1947(), 0);
    QString version;
    app.GetVersionText(version);
    // The leading space is part of the expected text.
    EXPECT_EQ(version, " 3.1.23.0");
    // The constructor's four objects exist; the rest wait for initialisation.
    EXPECT_NE(app.GetNdcModel(), nullptr);
    EXPECT_NE(app.GetRawFile(), nullptr);
    EXPECT_NE(app.GetMenuApp(), nullptr);
    EXPECT_EQ(app.GetT2(), nullptr);
    EXPECT_EQ(app.GetG2(), nullptr);
}

TEST(Application, FactoriesMakeOneObjectAndKeepIt)
{
    CQuorvexApp app;
    TraverseCtrl* first = app.GetTraverseCtrl();
    ASSERT_NE(first, nullptr);
    // Asking for creation again must leave the existing object in place, since callers may still
    // hold the first pointer.
    app.CreateTraverseCtrl();
    EXPECT_EQ(app.GetTraverseCtrl(), first);
    StkManager* stake = app.GetStakeManager();
    app.CreateStakeManager();
    EXPECT_EQ(app.GetStakeManager(), stake);
    CSurveyUtility* util = app.GetUtility();
    app.CreateUtility();
    EXPECT_EQ(app.GetUtility(), util);
}

TEST(Application, StationStateIsTheControllersAndStartsFreshOnInit)
{
    CQuorvexApp app;
    DuzStat* stat = app.GetDuzStat();
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat, app.GetTraverseCtrl()->GetDuzStat());
    EXPECT_EQ(static_cast<CQVBaseApp&>(app).GetDuzStat(), stat) << "the tools library reaches the same record";
    stat->Job.Note1 = "kept until a project change";
    stat->LastKind = MK_SlopeStake;
    COrientate& current = app.GetTraverseCtrl()->GetCurrentOrientation();
    current.StationSet = 1;
    // stat and current were taken before this call and are read after it, so Init has to reset the
    // records in place. Replacing the objects would leave both pointing at the old ones.
    app.GetTraverseCtrl()->Init();
    EXPECT_EQ(stat->Job, DuzJobInfo());
    EXPECT_EQ(stat->LastKind, 0);
    EXPECT_EQ(current.StationSet, 0);
}

TEST(Application, PointIdRangeRefusesAMinimumNotBelowTheMaximum)
{
    CQuorvexApp app;
    // Starts non-empty, so that finding it empty after the accepted range shows that success
    // leaves no old text behind.
    QString error = "old";
    EXPECT_EQ(app.SetPointIdRange("20", "10", &error), 0);
    // A refused range changes neither end: the minimum is still the constructor's 1 and the
    // maximum is still empty.
    EXPECT_EQ(app.GetPointIdRangeMin(), "1");
    EXPECT_EQ(app.GetPointIdRangeMax(), "");
    // Equal ends are refused too, and the error pointer may be null.
    EXPECT_EQ(app.SetPointIdRange("50", "50", nullptr), 0);
    // The ends are compared as numbers. As text, "5" would sort after "10" and this range would be
    // refused.
    EXPECT_EQ(app.SetPointIdRange("5", "10", &error), 1);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(app.GetPointIdRangeMax(), "10");
    // An empty maximum means no upper end. It also replaces the stored 10, otherwise 900 would lie
    // above the maximum.
    EXPECT_EQ(app.SetPointIdRange("900", "", &error), 1);
    EXPECT_EQ(app.GetPointIdRangeMin(), "900");
}

TEST(Application, AutomapDefaultsToDefaultCsvInTheProjectsFolder)
{
    CQuorvexApp app;
    app.ProgramFolder = "/Program Files/App";
    QString path;
    // With 1 the full path is given: the program folder's last part is replaced, so "/Program
    // Files/App" leads to "/Program Files/Projects". With 0 only the bare file name comes back.
    app.GetAutomapFile(path, 1);
    EXPECT_EQ(path, "/Program Files/Projects/default.csv");
    app.GetAutomapFile(path, 0);
    EXPECT_EQ(path, "default.csv");
}

// Once the start has chosen the data folder, the default template lies
// where the projects go, whatever the program folder is called.
TEST(Application, AutomapDefaultsToTheDataFolderOnceChosen)
{
    qvtest::TempFolder dir;
    struct Case
    {
        const char* program;
        const char* data;
    };
    // The first two cases tell the chosen folder from the one beside the program. For
    // "/Programs/Tarvolin" the neighbour would be "/Programs/Projects", but the expected folder is
    // "/Projects". In the third case both rules give the same path.
    for (const Case c : {Case{"/Tarvolin", "/Tarvolin"}, Case{"/Programs/Tarvolin", "/Projects"},
                         Case{"/Programs", "/Projects"}}) {
        SCOPED_TRACE(c.program);
        QDir().mkpath(dir.path() + c.program);
        // The data folder has to exist on disk, because a DataPath that is missing is passed over,
        // as the last block shows.
        QDir().mkpath(dir.path() + c.data);
        CQuorvexApp app;
        app.ProgramFolder = dir.path() + c.program;
        app.DataPath = dir.path() + c.data + "/";
        QString path;
        app.GetAutomapFile(path, 1);
        EXPECT_EQ(path, dir.path() + c.data + "/default.csv");
    }
    // A data folder that is gone leaves the one beside the program.
    CQuorvexApp app;
    app.ProgramFolder = dir.path() + "/Programs";
    app.DataPath = dir.path() + "/Gone/";
    QString path;
    app.GetAutomapFile(path, 1);
    EXPECT_EQ(path, dir.path() + "/Projects/default.csv");
}

TEST(Application, JobCoordSysNameFallsBackForUnknownNames)
{
    CQuorvexApp app;
    // With no key set the name stays empty; the fallback is for a key that is set but not known.
    EXPECT_EQ(app.GetJobCoordSysName(), "");
    app.SetCoordSysKey("NO-SUCH-SYSTEM-XYZ");
    EXPECT_EQ(app.GetJobCoordSysName(), "UTM83-11");
    // The fallback is also stored in the field, not just returned.
    EXPECT_EQ(app.JobCoordSysName, "UTM83-11");
}

TEST(Application, HelpFolderFoundBesideTheProgramOrNotAtAll)
{
    qvtest::TempFolder dir;
    CQuorvexApp app;
    app.ProgramFolder = dir.path();
    // The same object is asked before and after the folder is made, so a failed search must not be
    // remembered. The path found ends in a slash.
    EXPECT_EQ(app.FindHelpFolder(), "");
    QDir().mkpath(dir.path() + "/HelpEnglish");
    EXPECT_EQ(app.FindHelpFolder(), dir.path() + "/HelpEnglish/");
}

// Answers the first start's language list with the item of that id.
void QueueLanguage(int id)
{
    // The id is captured by value because the answer runs later, when the dialog opens and this
    // function has returned.
    ModalScript::QueueAnswer([id](CDialog* dlg, const QString&) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
        // If another dialog comes first, it is cancelled and this answer is used up.
        if (!menu)
            return IDCANCEL;
        // Items are found by id, so the answer does not depend on their order in the list.
        for (int k = 0; k < menu->GetItemCount(); ++k) {
            if (menu->GetItemId(k) == id)
                menu->ChooseItem(k);
        }
        return CMenu1Dlg::ResultChosen;
    });
}


TEST(Application, StartsShowsTheMainWindowAndShutsDownInOrder)
{
    // Declared first so that it outlives the environment guards and the application, which use its
    // paths.
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    // The log is shared by all application objects in the process, so entries from earlier tests
    // must go before the order is compared.
    CQuorvexApp::DeletionLog().clear();
    const QString projects = folder.root.path() + "/Projects";
    {
        // The inner scope ends the application's life before the checks below, because the last
        // entries of the deletion log come from its destructor.
        CQuorvexApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.ProgramFolder, folder.program());
        ASSERT_NE(app.GetMainFrame(), nullptr);
        ASSERT_NE(app.GetMainFrame()->GetView(), nullptr);
        EXPECT_NE(app.GetT2(), nullptr);
        EXPECT_NE(app.GetG2(), nullptr);
        EXPECT_NE(app.GetTransform(), nullptr);
        EXPECT_NE(app.GetKeyMapDlg(), nullptr);
        EXPECT_NE(app.GetHdb(), nullptr);
        // QV_StartApp reaches the frame through the message queue; the start
        // dialog then creates a project.
        // A first start asks for the language first.
        QueueLanguage(0);
        QueueNewProject("Job1");
        // InitInstance has returned, but the start is not complete: the application becomes ready
        // only once events are pumped.
        EXPECT_EQ(app.IsReady(), 0);
        ASSERT_TRUE(PumpUntil([&] { return app.IsReady() == 1; }));
        // Both queued answers were used, so the language list and the start dialog did appear.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_TRUE(app.GetMainFrame()->IsWindowVisible());
        EXPECT_EQ(folder.RegistryText("StatusRunning"), "YES");
        // The install location is what precedes "/Programs/".
        EXPECT_EQ(folder.RegistryText("InstallLoc"), folder.root.path() + "/");
        // No data folder yet: the one beside "Programs" is made and kept.
        EXPECT_EQ(app.GetDataPath(), projects + "/");
        EXPECT_EQ(app.RecentProject, "Job1");
        ASSERT_NE(app.GetProjDoc(), nullptr);
        EXPECT_EQ(app.GetProjDoc()->GetProjectFolder(), projects + "/Job1/");
        EXPECT_TRUE(QFile::exists(projects + "/Job1/Job1.ini"));
        EXPECT_TRUE(QFile::exists(projects + "/Job1/Job1.dbf"));
        EXPECT_TRUE(QFile::exists(projects + "/Job1/Job1.raw"));
        // Removed here so that finding it again at the end proves it was written during the way
        // out, and not left from the project's creation.
        QFile::remove(projects + "/Job1/Job1.ini");

        app.ShutDown();
        EXPECT_EQ(app.IsReady(), 0);
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        EXPECT_EQ(folder.RegistryText("StatusRunning"), "NO");
        app.ExitInstance();
    }
    // Both settings files were written on the way out.
    EXPECT_TRUE(QFile::exists(projects + "/Job1/Job1.ini"));
    QFile ini(folder.program() + "/Korvath.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("Job1"));
    // The list comparison checks order as well as content. A new owned object that is logged, or a
    // changed order of deletion, has to be matched here.
    const QStringList expected = {
        "total-station driver", "GNSS manager", "transformation", "key map", "observation controller",
        // the project's surfaces are listed by the surface manager, its
        // background layers by the layer manager, from the first open
        "surface manager", "background manager",
        // made before the settings are read, so it is there for the whole run
        "stake manager", "graphics view", "scene model", "graphics database", "graphics access adapter",
        // destructor
        "raw file", "unit service", "resource module", "coordinate-system list", "settings store", "menu tree",
    };
    EXPECT_EQ(CQuorvexApp::DeletionLog(), expected);
}

TEST(Application, LeavingTheStartDialogShutsTheProgramDown)
{
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    CQuorvexApp app;
    ASSERT_TRUE(app.InitInstance());
    QueueLanguage(0);
    // Answers are taken in the order queued: first the language list, then this one for the start
    // dialog.
    ModalScript::QueueAnswer(IDCANCEL);
    // The application never becomes ready on this path, so the vanished main frame is the sign to
    // wait for. The test does not call ShutDown itself.
    ASSERT_TRUE(PumpUntil([&] { return app.GetMainFrame() == nullptr; }));
    EXPECT_EQ(app.IsReady(), 0);
    EXPECT_EQ(folder.RegistryText("StatusRunning"), "NO");
    app.ExitInstance();
}

TEST(Application, TheGnssManagerHoldsItsSettingsAndCorrectionServers)
{
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.program() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // FirstLoadLanguage=NO leaves out the language question, which is why a single answer is
    // queued below. YES and NO are mixed so that a setting that is not read shows up.
    write("Korvath.ini", "[SETTINGS]\nFirstLoadLanguage=NO\nGPSSkipModemSetting=NO\nGPSPromptRawLogging=YES\n"
                         "GPSOnPOZTagging=NO\nGPSAdvancedSettings=NO\nShowGPSRefSetup=YES\n");
    write("Settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"2.2\">"
                          "<GNSS_Correction_Servers><Server00><Type>3</Type><Address>feed.example</Address>"
                          "<Port>2101</Port><UserID>U1</UserID><StationID>S1</StationID></Server00>"
                          "</GNSS_Correction_Servers></KSettings>\n");
    {
        CQuorvexApp app;
        ASSERT_TRUE(app.InitInstance());
        G2* g2 = app.GetG2();
        ASSERT_NE(g2, nullptr);
        EXPECT_EQ(g2->m_SkipModemSetting, 0);
        EXPECT_EQ(g2->m_PromptRawLogging, 1);
        EXPECT_EQ(g2->m_OnPozTagging, 0);
        EXPECT_EQ(g2->m_AdvancedSettings, 0);
        EXPECT_EQ(g2->m_ShowRefSetup, 1);
        // The server was written with Type 3, and the list is asked by that type: one entry, at
        // index 0.
        ASSERT_EQ(g2->GetCorrectionServers().GetCount(3), 1);
        EXPECT_EQ(g2->GetCorrectionServers().GetAt(0, 3)->StationID, "S1");
        g2->m_ShowRefSetup = 0; // the reminder was ticked off during the run
        ModalScript::QueueAnswer(IDCANCEL); // the start dialog
        ASSERT_TRUE(PumpUntil([&] { return app.GetMainFrame() == nullptr; }));
        app.ExitInstance();
    }
    QFile ini(folder.program() + "/Korvath.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // Four of the settings come back as they were read. ShowGPSRefSetup was YES in the file and is
    // NO now, because the field was changed during the run. GPSLeapSecondValue was not in the
    // file, so its 18 comes from the program.
    for (const char* line : {"GPSSkipModemSetting=NO", "GPSPromptRawLogging=YES", "GPSOnPOZTagging=NO",
                             "GPSAdvancedSettings=NO", "ShowGPSRefSetup=NO", "GPSLeapSecondValue=18"})
        EXPECT_TRUE(text.contains(line)) << line;
}

TEST(Application, MissingLanguageModuleEndsStartUp)
{
    qvtest::TempFolder empty;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", empty.path());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", empty.path());
    QString shown;
    // Takes the place of the message box, so the test does not wait for a user, and keeps the text
    // for the check at the end.
    SetMessageBoxHook([&](const QString& text, const QString&, UINT) {
        shown = text;
        return IDOK;
    });
    {
        CQuorvexApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        // ExitInstance is called even though InitInstance failed.
        app.ExitInstance();
    }
    // The hook refers to a local string, so it must be removed before the test returns.
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(shown, "Corrupt Installation, missing kvresources.dll");
}

// The real program, in its own processes.
class ProgramProcess
{
public:
    // Gives the child a copy of the current environment with the test's folders put in, so the
    // test process's own variables stay as they are. The offscreen platform lets it run without a
    // display.
    ProgramProcess(const ProgramFolder& folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_PROGRAM_FOLDER", folder.program());
        env.insert("QV_RUNTIME_DIR", folder.runtime());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_p.setProcessEnvironment(env);
        m_p.setProgram(QString::fromUtf8(QV_BIN_DIR) + "/marrowby");
    }
    // Returned by reference so that a test can still change the environment before it starts the
    // process.
    QProcess& process() { return m_p; }

private:
    QProcess m_p;
};

// With no screen and nobody to answer it, the start dialog counts as left:
// the program starts, shuts down in order and ends by itself.
TEST(Program, StartsAndEndsCleanlyWhenNobodyAnswersTheStartDialog)
{
    ProgramFolder folder;
    ProgramProcess first(folder);
    first.process().start();
    ASSERT_TRUE(first.process().waitForStarted(5000));
    ASSERT_TRUE(first.process().waitForFinished(30000)) << "the program did not end by itself";
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process().exitCode(), 0);
    EXPECT_EQ(folder.RegistryText("StatusRunning"), "NO");
    EXPECT_EQ(folder.RegistryText("InstallLoc"), folder.root.path() + "/");
    // The data folder was set up and the global settings written on the way out.
    EXPECT_TRUE(QFileInfo(folder.root.path() + "/Projects").isDir());
    QFile ini(folder.program() + "/Korvath.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains((folder.root.path() + "/Projects/").toUtf8()));
}

TEST(Program, SecondStartShowsAMessageAndEndsWhileTheFirstRuns)
{
    ProgramFolder folder;
    // The running first instance is stood in for by holding its guard.
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    CSingleInstanceGuard first("AppAlreadyRunningQV");
    // If the name were already held, this process would not be standing in for the first instance.
    ASSERT_FALSE(first.AlreadyExists());

    ProgramProcess second(folder);
    second.process().start();
    ASSERT_TRUE(second.process().waitForFinished(15000)) << "the second start did not end by itself";
    // The message is expected on standard error, which is read once the process has finished so
    // that the text is complete.
    const QString said = QString::fromLocal8Bit(second.process().readAllStandardError());
    EXPECT_FALSE(said.trimmed().isEmpty());
    // Being turned away as the second instance counts as an ordinary end, not as an error code.
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(folder.RegistryText("StatusRunning"), ""); // the second start left it alone
}

// A termination request while the program shows its first box or dialog on a
// screen ends it within a second, normally (no crash, no core).
TEST(Program, TerminationWhileTheFirstBoxShowsEndsItAtOnce)
{
    struct Case
    {
        const char* what;
        bool withLanguageModule;
        int signal;
    } cases[] = {
        {"missing language module box, SIGTERM", false, SIGTERM},
        {"missing language module box, SIGINT", false, SIGINT},
        {"start dialog, SIGTERM", true, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XServer x;
        // Skipping returns from the whole test, so the remaining cases are not tried either.
        if (!x.Running())
            GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
        ProgramFolder folder;
        if (!c.withLanguageModule) {
            // Without this folder the start stops at the missing module box instead of going on to
            // the start dialog.
            ASSERT_TRUE(QDir(folder.program() + "/kvresources").removeRecursively());
        }
        ProgramProcess program(folder);
        QProcessEnvironment env = program.process().processEnvironment();
        // Replaces the offscreen platform set by ProgramProcess, since the test has to see a real
        // window on the X server.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x.Display());
        program.process().setProcessEnvironment(env);
        program.process().start();
        ASSERT_TRUE(program.process().waitForStarted(5000));
        // The signal must arrive while the box or dialog is showing, so the window is awaited
        // first. The state check after it makes sure the program had not already ended by itself.
        ASSERT_TRUE(x.WaitForWindowOf(program.process().processId())) << "no window was shown";
        ASSERT_EQ(program.process().state(), QProcess::Running);

        ::kill(pid_t(program.process().processId()), c.signal);
        QElapsedTimer t;
        t.start();
        const bool ended = program.process().waitForFinished(1000);
        // A program that ignored the signal is killed and waited for, so that no process is left
        // over. The case still fails through the saved result.
        if (!ended) {
            program.process().kill();
            program.process().waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "still running a second after the signal";
        EXPECT_LT(t.elapsed(), 1000);
        // A process that dies from an unhandled signal reports CrashExit, so NormalExit shows that
        // the program handled the request and left through its own exit.
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << "ended by the signal, not by itself";
        // The registry text is checked only for the run that got as far as the start dialog.
        if (c.withLanguageModule) {
            EXPECT_EQ(folder.RegistryText("StatusRunning"), "NO");
        }
    }
}

} // namespace
