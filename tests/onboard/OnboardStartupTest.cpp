// A whole start and orderly end of the onboard build this executable links,
// in process, with its instrument behind the local service.
#include <gtest/gtest.h>

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QWidget>

#include <typeinfo>
#include <vector>

#include "../app/AppFixture.h"
#include "app/AppHosts.h"
#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/project/DlgStart.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "tools/lx/CgPoint.h"
#include "onboard/startup/OnboardStartup.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/HWAcceleration.h"
#include "platform/win/Registry.h"
#include "stakeout/StkManager.h"
#include "support/FakeInstrument.h"
#include "support/LoopbackInstrument.h"
#include "support/TestSupport.h"
#include "totalstation/T2.h"
#include "totalstation/T2Radio.h"
#include "ui/settings/ProfileRecords.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;

// The device's task bar, as a window of this program: it counts the
// notifications it is sent and the times it is shown.
class TaskBar : public CWnd
{
public:
    TaskBar()
    {
        MapMessage(WM_WININICHANGE, [this](WPARAM w, LPARAM l) {
            notices.push_back({int(w), int(l)});
            return LRESULT(0);
        });
    }
    QString GetClassName() const override { return QStringLiteral("HHTaskBar"); }
    bool eventSeen(QEvent* e)
    {
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
    std::vector<std::pair<int, int>> notices;
    int shows = 0;
};

class ShowCounter : public QObject
{
public:
    explicit ShowCounter(TaskBar& bar) : m_bar(bar) {}
    bool eventFilter(QObject*, QEvent* e) override { return m_bar.eventSeen(e); }

private:
    TaskBar& m_bar;
};

// The instrument's answers at a connect, with the model text it reports.
FakeInstrument::Script instrumentScript(const QByteArray& modelText)
{
    const FakeInstrument::Script robot = ralvexRobotScript();
    return [robot, modelText](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,5004,"))
            return {"%R1P,0,5004:0,\"" + modelText + "\"\r\n"};
        if (cmd.startsWith("%R1Q,2003,")) // angles with a small tilt
            return {"%R1P,0,2003:0,0.1,1.5,0,0,0.0000100,0.0000200,1\r\n"};
        return robot(cmd);
    };
}

// The program's hosts for one run, as the program's entry installs them.
struct HostsGuard
{
    explicit HostsGuard(CQuorvexApp& app) { InstallProgramHosts(&app); }
    ~HostsGuard() { RemoveProgramHosts(); }
};

// Answers the dialogs of a start: the start dialog makes the project
// "Onboard1" or opens it, noting what the instrument had received by then;
// anything else is cancelled and noted, before or after the start dialog.
struct StartAnswers
{
    bool openProject = false;
    bool started = false;
    // The station the store screen of the set-up offer names; empty: the
    // offer is declined.
    QString station;
    QByteArray logAtStartDialog;
    QStringList before, after;

    void Queue(FakeInstrument& inst)
    {
        for (int i = 0; i < 8; ++i)
            ModalScript::QueueAnswer([this, &inst](CDialog* dlg, const QString& text) {
                if (auto* start = dynamic_cast<CDlgStart*>(dlg)) {
                    started = true;
                    logAtStartDialog = inst.Log();
                    if (!openProject)
                        return int(CDlgStart::IdNewProject);
                    return start->SelectProject(QStringLiteral("Onboard1")) ? int(IDOK) : int(IDCANCEL);
                }
                if (dynamic_cast<CNewProjNameDlg*>(dlg))
                    return apptest::AnswerNewProjectName(dlg, QStringLiteral("Onboard1"));
                (started ? after : before) << QString::fromLatin1(typeid(*dlg).name()) + ": " + text;
                if (!started || station.isEmpty())
                    return int(IDCANCEL);
                // Yes to storing the station, then the set-up later.
                if (auto* store = dynamic_cast<CDlgEditPnts*>(dlg)) {
                    store->PointIdEdit().SetWindowText(station);
                    return int(IDOK);
                }
                return text.startsWith(CLoadStr(21987)) ? int(IDOK) : int(IDCANCEL);
            });
    }
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OnboardStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGPSSerial::SetSettleMilliseconds(0);
        // What the controller's registry holds before the run.
        CRegistryKey::SetStoreFile(folder.program() + "/Registry.json");
        CRegistryKey onTop;
        ASSERT_TRUE(onTop.Create(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shell\\OnTop")));
        onTop.SetDword(QString(), 7);
        CRegistryKey sip;
        ASSERT_TRUE(sip.Create(HKEY_CURRENT_USER, QStringLiteral("ControlPanel\\Sip")));
        sip.SetValue(QStringLiteral("SuggWords"), REG_BINARY, QByteArray("\x01\x00\x00\x00", 4));
        CRegistryKey camera;
        ASSERT_TRUE(camera.Create(HKEY_LOCAL_MACHINE, QStringLiteral("System\\State\\Hardware")));
        camera.SetValue(QStringLiteral("Camera"), REG_DWORD, QByteArray("\x01\x00\x00\x00", 4));
        CRegistryKey::SetStoreFile(QString());
        // A hand-held run's settings: robotic staking, a theme, a
        // notification-area window.
        QFile ini(folder.program() + "/Korvath.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SETTINGS]\nFirstLoadLanguage=NO\nDisplayTheme=2\nTrayIconWnd=4660\n"
                  "[STAKING]\nRoboticMode=YES\nRefModeTS=0\n[INSTRUMENT_LINK]\nLocalServiceUser=nobody\n");
        ini.close();
        SetHardwareAccelerationObserver([this](bool on) { acceleration.push_back(on); });
        ASSERT_TRUE(bar.Create(nullptr, CRect(0, 0, 100, 20)));
        bar.GetWidget()->installEventFilter(&counter);
    }
    void TearDown() override
    {
        SetHardwareAccelerationObserver(nullptr);
        CRadio_PS236EXT::SetMaker(nullptr);
        T2Hardware::LocalPort = 50000;
        T2Hardware::LocalServiceUser.clear();
        ModalScript::Clear();
        bar.DestroyWindow();
    }
    QString registryFile() const { return folder.program() + "/Registry.json"; }
    // A value of the controller's registry after the run.
    QByteArray registryValue(RegRoot root, const QString& key, const QString& name) const
    {
        CRegistryKey::SetStoreFile(registryFile());
        CRegistryKey k;
        QByteArray value;
        DWORD type = 0;
        if (k.Open(root, key))
            k.GetValue(name, &type, &value);
        CRegistryKey::SetStoreFile(QString());
        return value;
    }

    ProgramFolder folder;
    EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    std::vector<bool> acceleration;
    TaskBar bar;
    ShowCounter counter{bar};
};

// Each onboard build runs this under its own suite name.
#ifndef QV_ONBOARD_START_SUITE
#define QV_ONBOARD_START_SUITE TessalineStart
#endif
class QV_ONBOARD_START_SUITE : public OnboardStart
{
};

TEST_F(QV_ONBOARD_START_SUITE, StartConnectsTheInstrumentAndTheEndRestoresTheShell)
{
    ScriptedLocalService service(instrumentScript("PX72"));
    FakeInstrument& inst = service.inst;
    ASSERT_NE(service.Port(), 0);
    const QPalette before = QGuiApplication::palette();
    StartAnswers answers;
    answers.Queue(inst);
    {
        CQuorvexApp app;
        HostsGuard hosts(app);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.TrayIconWnd, 0) << "the notification-area window is not read";
        EXPECT_EQ(app.DisplayTheme, 0);
        EXPECT_EQ(T2Hardware::LocalServiceUser, "nobody");
        // The stored profile names a Bluetooth device.
        COMSetting& stored = *app.GetT2()->GetTsProfile()->GetPort(0);
        stored.Port = -1;
        stored.SetBluetooth("TS", "TS 16", "0x001A7DDA7111", "0426", "1");
        stored.Baud = 115200;
        ASSERT_TRUE(qvtest::PumpUntil([&] { return app.IsReady() == 1; }, 30000))
            << answers.before.join('\n').toStdString();
        ModalScript::Clear();

        const QByteArray& sent = answers.logAtStartDialog;
        EXPECT_TRUE(sent.startsWith("%R1Q,111,111:1\r\n")) << sent.constData();
        EXPECT_TRUE(sent.contains("\r\n%R1Q,0,0:\r\n")) << sent.constData();
        EXPECT_EQ(service.Connections(), 1);
        EXPECT_EQ(app.OnboardInstrument, 1);
        EXPECT_EQ(app.InstrumentType, 2);
        EXPECT_EQ(app.CameraPresent, 0);
        T2* t2 = app.GetT2();
        EXPECT_EQ(t2->IsConnected(), 1) << t2->GetLastConnectError().toStdString();
        // Only the total-station build learns its model from the model text.
        const unsigned expected = BuildProfile::BuildName() == "Corbilane" ? 0x10040u : BuildProfile::StartupModelCode();
        EXPECT_EQ(t2->GetModelCode(), expected) << std::hex << t2->GetModelCode() << " " << t2->GetModelText().toStdString() << inst.Log().constData();
        EXPECT_EQ(t2->GetSearchSettings().Mode, 64);
        const COMSetting& port = *t2->GetActiveProfile()->GetPort(0);
        EXPECT_EQ(port.Port, 1);
        EXPECT_EQ(port.Baud, 9600);
        EXPECT_EQ(port.DataBits, 8);
        EXPECT_EQ(port.StopBits, 1);
        EXPECT_EQ(port.Parity, 0);
        EXPECT_EQ(port.GetBluetoothAddress(), "");
        EXPECT_EQ(port.GetBluetoothName(), "");
        EXPECT_EQ(port.GetBluetoothUserName(), "");
        EXPECT_EQ(port.GetBluetoothPIN(), "");
        EXPECT_EQ(port.GetBluetoothParameter(), "");
        EXPECT_EQ(app.GetStakeManager()->RoboticMode, 0);
        EXPECT_EQ(app.GetStakeManager()->RefModeTS, 2);
        EXPECT_FALSE(t2->GetExternalRadio()->IsAvailable());
        // The colours follow the system's button colours.
        const structAppColours& c = app.AppColours;
        const QPalette pal = QGuiApplication::palette();
        EXPECT_EQ(c.Colour[0], RefFromColor(pal.color(QPalette::Button)));
        EXPECT_EQ(c.Colour[2], RefFromColor(pal.color(QPalette::ButtonText)));
        EXPECT_EQ(c.Colour[5], 0x00290FC0u);
        EXPECT_EQ(c.Colour[8], RefFromColor(pal.color(QPalette::Dark)));
        EXPECT_EQ(c.Colour[9], RefFromColor(pal.color(QPalette::Light)));
        EXPECT_EQ(acceleration, std::vector<bool>({true}));
        EXPECT_EQ(bar.notices.size(), 2u);

        bar.ShowWindow(SW_HIDE); // as the launcher leaves it
        const int showsBefore = bar.shows;
        app.TrayIconWnd = 99; // what a hand-held run would write back
        app.ShutDown();
        app.ExitInstance();
        EXPECT_EQ(bar.shows - showsBefore, 1);
        EXPECT_TRUE(bar.IsWindowVisible());
    }
    EXPECT_EQ(acceleration, std::vector<bool>({true, false}));
    ASSERT_EQ(bar.notices.size(), 4u);
    for (const auto& n : bar.notices)
        EXPECT_EQ(n, std::make_pair(0, 5000));
    EXPECT_EQ(registryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shell\\OnTop", QString()),
              QByteArray("\x00\x00\x00\x00", 4));
    EXPECT_EQ(registryValue(HKEY_CURRENT_USER, "ControlPanel\\Sip", "SuggWords"), QByteArray("\x01\x00\x00\x00", 4));
    const QByteArray ini = readFile(folder.program() + "/Korvath.ini");
    EXPECT_TRUE(ini.contains("RoboticMode=NO")) << ini.constData();
    EXPECT_TRUE(ini.contains("RefModeTS=2"));
    EXPECT_TRUE(ini.contains("DisplayTheme=0"));
    EXPECT_TRUE(ini.contains("LocalServiceUser=nobody"));
    // The hand-held run's key is left as it was, neither read nor written.
    EXPECT_TRUE(ini.contains("TrayIconWnd=4660"));
    EXPECT_FALSE(ini.contains("TrayIconWnd=99"));
    EXPECT_EQ(QGuiApplication::palette(), before);
}

} // namespace

namespace {

// A start through its answered dialogs to the map; what was left unasked
// is dropped.
void StartToTheMap(CQuorvexApp& app)
{
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.IsReady() == 1; }, 30000));
    ModalScript::Clear();
}

// The station question of the connect, once the start has a project: never
// before the start dialog, where no project could take the point.
bool OnlyTheStationQuestion(const QStringList& asked)
{
    return asked.size() == 1 && asked[0].contains(CLoadStr(21987));
}

// The instrument was connected during the start: opening a project from the
// start dialog runs no reconnect dialog, nor anything but the station
// question that waited for a project.
TEST_F(QV_ONBOARD_START_SUITE, AnOpenedProjectAsksNothingMore)
{
    ScriptedLocalService service(instrumentScript("PX74"));
    ASSERT_NE(service.Port(), 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the run that makes the project" : "the run that opens it");
        StartAnswers answers;
        answers.openProject = run == 1;
        answers.Queue(service.inst);
        CQuorvexApp app;
        HostsGuard hosts(app);
        ASSERT_NO_FATAL_FAILURE(StartToTheMap(app));
        EXPECT_TRUE(answers.started);
        EXPECT_EQ(service.Connections(), run + 1);
        ASSERT_NE(app.GetProjDoc(), nullptr);
        EXPECT_EQ(app.GetProjDoc()->GetProjectName(), "Onboard1");
        EXPECT_TRUE(OnlyTheStationQuestion(answers.after)) << answers.after.join('\n').toStdString();
        EXPECT_TRUE(answers.before.filter(CLoadStr(21987)).isEmpty()) << answers.before.join('\n').toStdString();
        EXPECT_EQ(app.GetT2()->IsConnected(), 1);
        app.ShutDown();
        app.ExitInstance();
    }
}

// Yes to the station question stores the station in the project the start
// made, as the first point of its job.
TEST_F(QV_ONBOARD_START_SUITE, TheStationOfTheStartIsStoredInItsProject)
{
    ScriptedLocalService service(instrumentScript("PX74"));
    ASSERT_NE(service.Port(), 0);
    StartAnswers answers;
    answers.station = QStringLiteral("OCC1");
    answers.Queue(service.inst);
    CQuorvexApp app;
    HostsGuard hosts(app);
    ASSERT_NO_FATAL_FAILURE(StartToTheMap(app));
    EXPECT_TRUE(answers.before.filter(CLoadStr(21987)).isEmpty()) << answers.before.join('\n').toStdString();
    ASSERT_FALSE(answers.after.isEmpty());
    EXPECT_TRUE(answers.after[0].contains(CLoadStr(21987))) << answers.after.join('\n').toStdString();
    ASSERT_NE(app.GetPoints(), nullptr);
    const CgPoint* stored = app.GetPoints()->FindPoint(QStringLiteral("OCC1"));
    ASSERT_NE(stored, nullptr) << answers.after.join('\n').toStdString();
    EXPECT_EQ(app.GetPoints()->GetPointCount(), 1);
    app.ShutDown();
    app.ExitInstance();
}

} // namespace

namespace {

// The real program of this build in a process of its own, on a private X
// server when there is one (a screenshot is kept beside the test program):
// it connects the instrument at its start and, asked to end by the system
// while the level dialog of the connect is open, ends in order.
TEST_F(QV_ONBOARD_START_SUITE, TheProgramConnectsToTheServiceAndEndsInOrder)
{
    ScriptedLocalService service(instrumentScript("PX72"));
    FakeInstrument& inst = service.inst;
    ASSERT_NE(service.Port(), 0);
    {
        QFile ini(folder.program() + "/Korvath.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("LocalServicePort=" + QByteArray::number(service.Port()) + "\n"); // the last group's
    }
    apptest::XServer x;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_PROGRAM_FOLDER", folder.program());
    env.insert("QV_RUNTIME_DIR", folder.runtime());
    if (x.Running()) {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x.Display());
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    program.setProcessEnvironment(env);
    program.start(QString::fromUtf8(QV_BIN_DIR) + "/" + BuildProfile::BuildName().toLower(), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Connected and identified; the level dialog then reads the tilt.
    const bool levelling = inst.WaitForFrames("%R1Q,2003,2003:1\r\n", 1, 40000);
    if (levelling && x.Running()) {
        const QString shot = QCoreApplication::applicationDirPath() + "/screenshots/" + BuildProfile::BuildName()
                             + "-connected.png";
        QDir().mkpath(QFileInfo(shot).path());
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start("import", {"-window", "root", shot});
        EXPECT_TRUE(grab.waitForFinished(20000) && grab.exitCode() == 0) << "no screenshot";
    }
    program.terminate();
    if (!program.waitForFinished(40000)) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the program did not end: " << program.readAllStandardError().constData()
               << "\nthe instrument received: " << inst.Log().constData();
    }
    EXPECT_TRUE(levelling) << inst.Log().constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.Connections(), 1);
    EXPECT_TRUE(inst.Log().startsWith("%R1Q,111,111:1\r\n%R1Q,0,0:\r\n")) << inst.Log().constData();
    EXPECT_EQ(registryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shell\\OnTop", QString()),
              QByteArray("\x00\x00\x00\x00", 4));
    const QByteArray ini = readFile(folder.program() + "/Korvath.ini");
    EXPECT_TRUE(ini.contains("RoboticMode=NO")) << ini.constData();
    EXPECT_TRUE(ini.contains("RefModeTS=2"));
    EXPECT_TRUE(ini.contains("DisplayTheme=0"));
}

} // namespace
