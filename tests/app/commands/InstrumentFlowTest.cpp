// The application's instrument flow: the set-up questions after a
// connection, the connect loop with the reconnect dialog on a scripted
// total station, suspend and resume, and the bar's flag worker.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "InstrumentAppFixture.h"
#include "app/AppCoordAvHost.h"
#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "frame/PowerThread.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "support/FakeInstrument.h"
#include "support/OrientedStation.h"
#include "totalstation/T2.h"
#include "totalstation/choice/DlgReconnect.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/Prompt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>

#include <memory>
#include <thread>

#include "support/PrivateBus.h"

namespace {

// Shared steps for the flow tests. Prompts open inside the calls under test, so their answers have
// to be queued before the call that raises them.
class InstrumentFlow : public cmdtest::InstrumentApp
{
protected:
    // Station 101 set up, so there is a set-up to confirm.
    void OrientStation()
    {
        StorePoints();
        OrientNorth(app->GetTraverseCtrl()->GetCurrentOrientation(), QStringLiteral("101"), 1.5);
    }
    // The demo station connects without a port.
    void ConnectDemo()
    {
        app->SetInstrumentType(3);
        T2* t = app->GetT2();
        ASSERT_EQ(t->SelectModel(1, 0), 1);
        ASSERT_EQ(t->Connect(), 1);
    }
    // The app's driver for a Ralvex model on the scripted instrument.
    void PrepareRalvex(FakeInstrument& inst)
    {
        app->SetInstrumentType(2);
        ASSERT_NE(PrepareDriver(inst, 0x10008), nullptr);
    }
    // Connected to an answering Ralvex; the level after the connect is closed.
    void ConnectRalvex(FakeInstrument& inst)
    {
        inst.SetScript(ralvexScript());
        // The order matters: the script is in place before the instrument starts, and
        // PrepareRalvex comes after the start because it hands the instrument's path to the serial
        // port.
        inst.Start();
        PrepareRalvex(inst);
        ModalScript::QueueAnswer(IDOK);
        ASSERT_EQ(app->GetT2()->Connect(), 1);
    }
    // Answers the next prompt and keeps its text.
    void Answer(int answer)
    {
        // The answer is captured by value because the lambda runs later, when a prompt opens and
        // this call has long returned.
        ModalScript::QueueAnswer([this, answer](CDialog*, const QString& text) {
            asked << text;
            return answer;
        });
    }
    // Prompt texts in the order they appeared. Only prompts answered through Answer() are
    // recorded, and a test that runs several cases has to clear the list between them.
    QStringList asked;
};

} // namespace

// ---- the set-up questions ------------------------------------------------------

TEST_F(InstrumentFlow, ResumeStationSetupAsksInTheOrderOfItsRules)
{
    // One row is the complete state before ResumeStationSetup, its three arguments, and what must
    // follow. For example, "the set-up refused" has confirm 1 and no link, answers 2 to the
    // question beginning with text 32116, and must end with the bar in mode 47 and the orientation
    // gone.
    struct Case
    {
        const char* name;
        int assistant, locked, justOpened, checkPending, measurePending, offered, confirm;
        bool linked;
        int check, connected, suppress;
        std::vector<int> answers; // scripted answers, in order (1 yes, 2 no)
        std::vector<int> texts;   // text numbers that begin the questions asked
        int barMode;              // -1: left as it was
        bool orientationKept;
    };
    // Rows that differ in one field show which rule wins. The two "assistant, linked" rows ask
    // 16660; the next one changes only suppress to 1 and gets 32116 instead. Likewise "already
    // offered" repeats "asked once" with offered 1, and no question comes.
    const std::vector<Case> cases = {
        {"locked: no question, measuring goes on", 0, 1, 0, 0, 0, 0, 1, true, 0, 0, 0, {}, {}, 2, true},
        {"confirm off: measuring goes on", 0, 0, 0, 0, 0, 0, 0, true, 0, 0, 0, {}, {}, 2, true},
        {"the set-up confirmed", 0, 0, 0, 0, 0, 0, 1, false, 0, 0, 0, {1}, {32116}, 2, true},
        {"the set-up refused", 0, 0, 0, 0, 0, 0, 1, false, 0, 0, 0, {2}, {32116}, 47, false},
        {"assistant, linked: backsight check accepted", 1, 0, 0, 0, 0, 0, 1, true, 0, 1, 0, {1}, {16660}, 25, true},
        {"assistant, linked: backsight check refused", 1, 0, 0, 0, 0, 0, 1, true, 0, 1, 0, {2}, {16660}, 47, false},
        {"assistant, suppressed: the confirmation instead", 1, 0, 0, 0, 0, 0, 1, true, 0, 1, 1, {1}, {32116}, 2, true},
        {"project just opened, linked", 1, 0, 1, 0, 0, 0, 1, true, 0, 0, 0, {1}, {16660}, 25, true},
        {"project just opened, no link", 1, 0, 1, 0, 0, 0, 1, false, 0, 0, 0, {2}, {32116}, 47, false},
        {"check and connected", 1, 0, 0, 0, 0, 0, 1, true, 1, 1, 0, {1}, {32116}, -1, true},
        {"a check pending, asked once", 1, 0, 0, 1, 0, 0, 1, true, 0, 0, 0, {1}, {16660}, 25, true},
        {"a check pending, already offered", 1, 0, 0, 1, 0, 1, 1, true, 0, 0, 0, {}, {}, -1, true},
        {"measuring pending, confirm off", 1, 0, 0, 0, 1, 0, 0, true, 0, 0, 0, {}, {}, 2, true},
        {"offered and no connection: nothing", 1, 0, 0, 0, 0, 1, 1, true, 0, 0, 0, {}, {}, -1, true},
    };
    OrientStation();
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.linked) {
            // A linked row uses the demo station, which connects without an instrument. The other
            // branch has to disconnect explicitly, since an earlier row may have left the demo
            // connected.
            ConnectDemo();
        } else {
            app->GetT2()->Disconnect();
            app->SetInstrumentType(2);
        }
        // A refused row drops the orientation, so it is set up again for each row; otherwise the
        // row after a refusal would start without a set-up to confirm.
        OrientNorth(ctrl->GetCurrentOrientation(), QStringLiteral("101"), 1.5);
        // All flags are written for each row, because the call changes some of them itself and the
        // app is shared by the whole table.
        ctrl->SetUseAssistantOnOpen(c.assistant);
        ctrl->ShowUseLastSetup = c.confirm;
        app->SetupLocked = c.locked;
        app->ProjectJustOpened = c.justOpened;
        app->SetupCheckPending[0] = c.checkPending;
        app->MeasureResumePending[1] = c.measurePending;
        app->SetupOffered = c.offered;
        bar->SetMode(0);
        asked.clear();
        for (int a : c.answers)
            Answer(a);
        app->ResumeStationSetup(c.check, c.connected, c.suppress);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        // An answer left over from a failed row must not be used up by the next one.
        ModalScript::Clear();
        // Fatal on purpose: the loop below indexes asked by the positions in texts.
        ASSERT_EQ(asked.size(), qsizetype(c.texts.size()));
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_TRUE(asked[qsizetype(i)].startsWith(CLoadStr(c.texts[i]))) << asked[qsizetype(i)].toStdString();
        if (c.barMode >= 0)
            EXPECT_EQ(bar->GetMode(), c.barMode);
        EXPECT_EQ(ctrl->GetCurrentOrientation().IsSetUp(0) != 0, c.orientationKept);
        EXPECT_EQ(app->ProjectJustOpened, 0);
        // The pending check is used up unless the set-up was already offered: "asked once" goes
        // from 1 to 0, while "already offered" keeps its 1.
        EXPECT_EQ(app->SetupCheckPending[0], c.offered ? c.checkPending : 0);
    }
}

// A set-up exists and its confirmation is on, so it is the receiver type that has to keep the
// question away. SetupOffered staying 0 shows that the call did not count as an offer either.
TEST_F(InstrumentFlow, GnssReceiversAreNeverAskedAboutTheStation)
{
    OrientStation();
    app->SetInstrumentType(4);
    app->GetTraverseCtrl()->ShowUseLastSetup = 1;
    app->ResumeStationSetup(1, 1, 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(app->SetupOffered, 0);
}

// ---- connecting -------------------------------------------------------------------

TEST_F(InstrumentFlow, AutomaticReconnectTriesFirstThenAsksWhileTheInstrumentIsSilent)
{
    struct Case
    {
        const char* name;
        bool answers;    // the instrument answers
        int reconnects;  // reconnect dialogs shown
        int result;
    } cases[] = {{"instrument answers", true, 0, 1}, {"instrument silent", false, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        inst.SetScript(c.answers ? ralvexScript() : FakeInstrument::Script([](const QByteArray&) {
            return QList<QByteArray>{};
        }));
        inst.Start();
        PrepareRalvex(inst);
        // One wake attempt and a one-second timeout keep the silent row short, as it has to fail
        // two connection attempts. They are set after PrepareRalvex has selected the model.
        app->GetT2()->ModelRecord().WakeAttempts = 1;
        app->GetT2()->ModelRecord().DefaultTimeoutSeconds = 1;
        app->AutoReconnect = 1;
        int reconnects = 0;
        // Both rows write to the same raw file, so the notes already there are counted first: the
        // answering row must add one, the silent row none.
        const qsizetype notes = ReadAll(app->GetRawFile()->GetPath()).count("Instrument Selected:");
        if (c.answers)
            ModalScript::QueueAnswer(IDOK); // the electronic level after the connect
        else {
            // The failed first attempt's notice, then the dialog: reconnect
            // once (failing again with its notice), then stop.
            Answer(0);
            // The answers are used in queue order: notice, dialog, notice, dialog. The cast counts
            // only real reconnect dialogs, so another dialog in this place would get the same
            // return value but leave the count below 2.
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                reconnects += dynamic_cast<CDlgReconnect*>(d) ? 1 : 0;
                return int(CDlgReconnect::IdReconnect);
            });
            Answer(0);
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                reconnects += dynamic_cast<CDlgReconnect*>(d) ? 1 : 0;
                return int(IDCANCEL);
            });
        }
        EXPECT_EQ(app->ConnectInstrument(nullptr, nullptr), c.result);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        // Besides clearing the queue for the next row, this drops any unused lambda that still
        // refers to reconnects, which ends with this pass.
        ModalScript::Clear();
        EXPECT_EQ(reconnects, c.reconnects);
        // A failed connection leaves the set-up check pending for later; a successful one leaves
        // nothing pending.
        EXPECT_EQ(app->SetupCheckPending[0], c.answers ? 0 : 1);
        // The selection note lands in the raw file only for a connection.
        const QString raw = ReadAll(app->GetRawFile()->GetPath());
        EXPECT_EQ(raw.count("Instrument Selected: Type=Total Station,"), notes + (c.answers ? 1 : 0)) << raw.toStdString();
        // The driver lets go of the port before inst, which stands behind it, is destroyed at the
        // end of the pass.
        app->GetT2()->Disconnect();
        app->SetupCheckPending[0] = 0;
    }
}

TEST_F(InstrumentFlow, NoInstrumentChosenOpensTheChoiceAtOnce)
{
    app->SetInstrumentType(64);
    QString what;
    // The text stays empty if no dialog opens, so the comparison below also fails when nothing was
    // shown. IDCANCEL ends the connect loop.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        what = dynamic_cast<CDlgReconnect*>(d) ? "reconnect" : "choice";
        return int(IDCANCEL);
    });
    app->ConnectInstrument(nullptr, nullptr);
    EXPECT_EQ(what, "choice");
}

// ---- suspend and resume --------------------------------------------------------------

TEST_F(InstrumentFlow, ResumeWakesTheInstrumentThatWasConnectedAtSuspend)
{
    FakeInstrument inst("\n");
    ConnectRalvex(inst);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->OnPowerNotify(PBT_TRANSITION, POWER_STATE_SUSPEND);
    EXPECT_EQ(app->ConnectedAtSuspend, 1);
    // Taken after the suspend, so the bytes beyond this length were sent by the resume alone.
    const QByteArray before = inst.Log();
    frame->OnPowerNotify(PBT_RESUMESUSPEND, 0);
    // The wake-up command went over the link again; nothing was asked.
    EXPECT_TRUE(inst.Log().mid(before.size()).startsWith("%R1Q,111,111:1\r\n")) << inst.Log().constData();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(app->ResumeBusy.load(), 0);

    // A second resume while one runs does nothing but redraw the bar.
    app->ResumeBusy = 1;
    // With ResumeBusy held at 1, an unchanged log proves that the second notice sent no command.
    const QByteArray during = inst.Log();
    frame->OnPowerNotify(PBT_RESUMESUSPEND, 0);
    EXPECT_EQ(inst.Log(), during);
    app->ResumeBusy = 0;
}

// The whole road: the login manager's sleep signals on a private system
// bus reach the frame's power thread, and the resume wakes the instrument.
class InstrumentFlowOnBus : public InstrumentFlow
{
protected:
    // Set in the constructor because the base SetUp starts the app, and the choice must be made
    // before that.
    InstrumentFlowOnBus() { queuedPower = false; }
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs; it copes because the base
        // checks app for null and resetting an empty pointer does nothing.
        if (bus.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon to stand in for the system bus";
        // The frame subscribes while the app starts: the login manager must
        // be on the bus by then.
        systemBus = std::make_unique<apptest::EnvGuard>("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        // A named connection of its own lets this process play the login manager apart from the
        // connection the program opens.
        logind = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("qv-fake-logind")));
        ASSERT_TRUE(logind->isConnected());
        ASSERT_TRUE(logind->registerService(QStringLiteral("org.freedesktop.login1")));
        InstrumentFlow::SetUp();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the base finishes with the app first, while the login manager and the
        // bus address are still there.
        InstrumentFlow::TearDown();
        logind.reset();
        systemBus.reset();
    }
    // The argument is true before sleeping and false after waking. send() only queues the message,
    // so callers have to wait for its effect.
    void EmitSleep(bool sleeping)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        logind->send(signal);
    }
    // Declared first and so destroyed last: the address guard and the connection below both depend
    // on this bus.
    PrivateBus bus;
    std::unique_ptr<apptest::EnvGuard> systemBus;
    std::unique_ptr<QDBusConnection> logind;
};

TEST_F(InstrumentFlowOnBus, SleepAndWakeSignalsWakeTheInstrumentOverItsLink)
{
    FakeInstrument inst("\n");
    ConnectRalvex(inst);
    app->ConnectedAtSuspend = 0;
    // The power thread subscribes in its own time; repeat until it hears one.
    QElapsedTimer t;
    t.start();
    // A signal sent before the subscription exists is lost, so it is repeated about every 100 ms
    // for up to 20 seconds.
    while (app->ConnectedAtSuspend == 0 && t.elapsed() < 20000) {
        EmitSleep(true);
        qvtest::PumpUntil([&] { return app->ConnectedAtSuspend == 1; }, 100);
    }
    ASSERT_EQ(app->ConnectedAtSuspend, 1);
    const QByteArray before = inst.Log();
    // One wake signal is enough, as the loop above has proved that the subscription works.
    EmitSleep(false);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return inst.Log().size() > before.size(); }, 10000));
    EXPECT_TRUE(inst.Log().mid(before.size()).startsWith("%R1Q,111,111:1\r\n")) << inst.Log().constData();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// Nothing was connected, so OnSuspend reports 0 and ConnectedAtSuspend stays 0; the reconnect
// after the resume then has nothing to restore.
TEST_F(InstrumentFlow, ASilentReceiverAtSuspendIsNotReconnected)
{
    app->SetInstrumentType(4);
    EXPECT_EQ(app->OnSuspend(), 0);
    app->ReconnectAfterResume();
    // No choice dialog, no reconnect dialog.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(app->ConnectedAtSuspend, 0);
}

// ---- the bar's flag worker --------------------------------------------------------------

TEST_F(InstrumentFlow, FlagWorkerSetsTheBarBitOnceAtATime)
{
    // The worker returns 0 without an app, 2 when another run holds InstrumentThreadBusy, and 1
    // when it has done its work. It adds bit 0x200 and keeps the others: 0x10 becomes 0x210.
    T2* t = app->GetT2();
    t->SetBarRequestWord(0x10);
    EXPECT_EQ(InstrumentFlagThreadProc(nullptr), 0);
    app->InstrumentThreadBusy = 1;
    EXPECT_EQ(InstrumentFlagThreadProc(app.get()), 2);
    EXPECT_EQ(t->GetBarRequestWord(), 0x10);
    app->InstrumentThreadBusy = 0;
    std::thread worker([&] { EXPECT_EQ(InstrumentFlagThreadProc(app.get()), 1); });
    // Joining first makes the worker's writes visible to the checks below and keeps app alive
    // while it runs.
    worker.join();
    EXPECT_EQ(t->GetBarRequestWord(), 0x210);
    EXPECT_EQ(app->InstrumentThreadBusy.load(), 0);
}

// ---- storing points -----------------------------------------------------------------------

TEST(StorePoint, WithoutAProjectNothingIsStoredOrAsked)
{
    // This test has no fixture, so it clears the script itself, builds its own app and undoes both
    // at the end.
    ModalScript::Clear();
    // Declared before the guards that use its paths, so the environment is restored before the
    // folder object goes.
    apptest::ProgramFolder folder;
    apptest::EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    apptest::EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    cmdtest::QueuedPowerNotices power;
    {
        CQuorvexApp app;
        // The hosts are installed before InitInstance and removed only after the inner block has
        // destroyed the app.
        InstallProgramHosts(&app);
        ASSERT_TRUE(app.InitInstance());
        // Either form counts as having no project: no document at all, or a document without a
        // folder.
        ASSERT_TRUE(!app.GetProjDoc() || app.GetProjDoc()->GetProjectFolder().isEmpty());
        Pnt p("7", 1000.0, 2000.0, 10.0);
        EXPECT_EQ(StorePointWithHelper(&app, p, 0, nullptr, nullptr, nullptr), -1);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        app.ShutDown();
        app.ExitInstance();
    }
    RemoveProgramHosts();
    ModalScript::Clear();
}
