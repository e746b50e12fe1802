/*
 * Runs the driver's connect through an external radio module, with a scripted instrument playing
 * both the module and the instrument behind it, and a stub library playing the controller. The
 * fixture points process-wide hooks at these two and puts them back after each test, so the
 * library path has to be set before a driver loads it. Most connects go through one helper that
 * takes a table row, scripts the module, answers the dialogs and compares the bytes sent and the
 * controller calls made. The pause hook follows the radio's state instead of the clock, which
 * keeps the order of events fixed without real waiting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <dlfcn.h>
#include <sys/stat.h>

#include "messages/RegisteredMessages.h"
#include "menus/MenuTestSupport.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "support/FakeInstrument.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2Radio.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The stub library's own controls, on the handle the driver loads too.
struct Stub
{
    // Opening the same file again yields the image already loaded, so the driver and the tests
    // share one stub state. It is null when loading fails, which SetUp checks before anything is
    // called through it.
    void* handle = ::dlopen(QV_CONTROLLER_STUB, RTLD_NOW);
    // Sets what the controller will report and whether its switches obey, and starts the call log
    // afresh. PortCheckSwitchesTheUartOnlyOnThePs236 relies on that when it compares the whole log
    // row by row.
    void reset(int uartReadable, int uart, int power, int uartSwitchable = 1, int powerSwitchable = 1)
    {
        using Fn = void (*)(int, int, int, int, int);
        // The function type is written out by hand and the compiler cannot compare it with the
        // library, so it has to change together with the stub.
        reinterpret_cast<Fn>(::dlsym(handle, "StubReset"))(uartReadable, uart, power, uartSwitchable,
                                                             powerSwitchable);
    }
    QByteArray log() const
    {
        using Fn = const char* (*)();
        // Copies the text, so a log taken earlier does not change with later controller calls.
        return QByteArray(reinterpret_cast<Fn>(::dlsym(handle, "StubLog"))());
    }
    ~Stub()
    {
        // The destructor also runs after a failed load, when there is no handle to close.
        if (handle)
            ::dlclose(handle);
    }
};

constexpr int kRadioPort = 6; // the controller's port for the external radio

// Declared ahead because the fixture's helper takes it by reference; the full type follows in the
// same unnamed namespace further down.
struct ModuleCase;

class RadioLink : public InstrumentLinkTest
{
protected:
    void connectThroughModule(const ModuleCase& c);
    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        // A fatal failure here skips the test body and the reset below, which would otherwise call
        // through a null handle. TearDown still runs.
        ASSERT_NE(stub.handle, nullptr) << ::dlerror();
        stub.reset(1, 0, 0);
        T2Hardware::ExpansionPortLibrary = QString::fromLocal8Bit(QV_CONTROLLER_STUB);
        T2Hardware::Ps236Source = [] { return false; };
    }
    void TearDown() override
    {
        // These settings are static and outlive the fixture, so whatever stayed here would reach
        // the next test.
        T2Hardware::ExpansionPortLibrary.clear();
        T2Hardware::Ps236Source = nullptr;
        T2Hardware::ControllerModelSource = nullptr;
        IoSerialPort::SetDevicePath(kRadioPort, QString());
        InstrumentLinkTest::TearDown();
    }
    // A robotic Ralvex profile on the external radio, the module on its port.
    // Pauses are not waited out, except those in which the module is
    // expected to report: an inquiry or a call ends with the module's reply
    // (or the pause's own time).
    void prepareModule(T2& t, FakeInstrument& module, std::uint32_t code = 0x10001)
    {
        // The port number leads to the fake instrument's terminal only from here on, so this has
        // to precede Connect.
        IoSerialPort::SetDevicePath(kRadioPort, module.Path());
        // A fatal failure leaves only this helper; the calling test carries on after it.
        ASSERT_EQ(t.SelectModel(code, 1), 1);
        t.GetTsProfile()->GetPort(0)->Port = 0;
        // Kind 9 is the external module. It holds only while the library can be used: without it,
        // ExternalRadioReadsTheKindInUse expects 1.
        t.GetTsProfile()->GetRadio()->SetConnection(9);
        // This wait ends only when stop is signalled, never by time, so no timed status request
        // slips in between the logged commands. The exact comparison of the Disconnect bytes
        // depends on that.
        t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
        CRadio_PS236EXT* radio = t.GetExternalRadio();
        // Replaces the driver's pauses. The state is read on entry, and an awaited pause then
        // spins until the reader thread has changed that state or ms have passed. If the reply was
        // handled before the pause began, the state is already another one and the pause may
        // return at once.
        t.SetPauseFunction([this, radio](int ms) {
            pauses.append(ms);
            const int state = radio->GetState();
            bool awaited = state == CRadio_PS236EXT::InquiryStarted || state == CRadio_PS236EXT::ReceivingNames;
            if (state == CRadio_PS236EXT::Calling) {
                // Counts only pauses entered while a call is running, so onCallPause gets 1 for
                // the first of them however many pauses the inquiry took.
                ++callPauses;
                // onCallPause, when set, decides alone and callAnswered is not looked at.
                awaited = onCallPause ? onCallPause(callPauses) : callAnswered;
            }
            QDeadlineTimer deadline(ms);
            while (awaited && !deadline.hasExpired() && radio->GetState() == state)
                QThread::yieldCurrentThread();
        });
    }

    Stub stub;
    QList<int> pauses;
    int callPauses = 0;
    // Whether the module will report the call: a pause in which it reports
    // is waited out, any other is not. onCallPause may send the report
    // itself (true when it did).
    bool callAnswered = true;
    std::function<bool(int)> onCallPause;
};


} // namespace

// Stored kind 0 leaves the choice open: with the library, model 0x10001 uses 9 while 0 stays
// stored, and model 0x10008 uses 1. When 9 is stored but the library is absent, the fallback 1 is
// also written back.
TEST_F(RadioLink, ExternalRadioReadsTheKindInUse)
{
    const struct
    {
        int stored;
        std::uint32_t model;
        bool library;
        int used;
        int storedAfter;
    } cases[] = {
        {0, 0x10001, true, 9, 0},  {0, 0x10001, false, 1, 1}, {0, 0x10008, true, 1, 0},
        {9, 0x10008, true, 9, 9},  {9, 0x10001, false, 1, 1}, {8, 0x10001, true, 1, 1},
        {10, 0x10001, true, 1, 1}, {3, 0x20001, false, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " model " << std::hex << c.model);
        T2Hardware::ExpansionPortLibrary = c.library ? QString::fromLocal8Bit(QV_CONTROLLER_STUB) : QString();
        T2 t; // the library, once loaded, stays with its driver
        CRadio& r = *t.GetTsProfile()->GetRadio();
        r.SetConnection(c.stored);
        // This call may rewrite the stored kind, so it has to come before the check of
        // GetStoredConnection.
        EXPECT_EQ(r.GetConnection(c.model), c.used);
        EXPECT_EQ(r.GetStoredConnection(), c.storedAfter);
        EXPECT_EQ(CRadio::ExternalRadioAvailable && CRadio::ExternalRadioAvailable(), c.library);
    }
    CRadio r;
    // Kind 11 ends up as 1 without any GetConnection in between.
    r.SetConnection(11);
    EXPECT_EQ(r.GetStoredConnection(), 1);
}

TEST_F(RadioLink, LibraryIsTakenOnlyFromATrustedFile)
{
    qvtest::TempFolder dir;
    const QString copy = dir.file(QStringLiteral("expansion.so"));
    // Working on a copy lets the rows change the permissions without touching the library the
    // other tests load.
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(QV_CONTROLLER_STUB), copy));
    const struct
    {
        const char* name;
        QString path;
        // The last octal digit is for other users: 5 is read and execute, 7 adds write. 0757
        // therefore differs from 0755 only in that one bit.
        mode_t mode;
        bool usable;
        const char* why;
    } cases[] = {
        {"owner-writable copy", copy, 0755, true, ""},
        {"writable by others", copy, 0757, false, "other users"},
        {"relative path", QStringLiteral("expansion.so"), 0755, false, "absolute"},
        {"missing file", dir.file(QStringLiteral("none.so")), 0755, false, "does not exist"},
        {"not set", QString(), 0755, false, "no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode has to be in place before the radio object below looks at the file. Each row
        // makes a new object, so no library loaded for an earlier row is carried over.
        ASSERT_EQ(::chmod(copy.toLocal8Bit().constData(), c.mode), 0);
        T2Hardware::ExpansionPortLibrary = c.path;
        CRadio_PS236EXT radio;
        EXPECT_EQ(radio.IsAvailable(), c.usable);
        EXPECT_TRUE(radio.GetLibraryProblem().contains(QLatin1String(c.why)))
            << radio.GetLibraryProblem().toStdString();
    }
    // A library without the entry points is loaded but not used.
    T2Hardware::ExpansionPortLibrary = QStringLiteral("/lib/x86_64-linux-gnu/libm.so.6");
    // Where this file is absent or does not pass the check, the block is skipped and the missing
    // entry points go untested on that system.
    if (IsTrustedCodeFile(T2Hardware::ExpansionPortLibrary)) {
        CRadio_PS236EXT radio;
        EXPECT_FALSE(radio.IsAvailable());
        EXPECT_TRUE(radio.GetLibraryProblem().contains(QLatin1String("entry point")));
    }
}

// An unreadable UART state stops the check at once, with no attempt to switch, while a readable
// one that is off gets exactly one attempt. The two failures have different texts, 15809 and
// 15808.
TEST_F(RadioLink, PortCheckSwitchesTheUartOnlyOnThePs236)
{
    T2Hardware::Ps236Source = [] { return true; };
    const struct
    {
        const char* name;
        int readable, uart, switchable;
        int result;
        int text;
        const char* calls;
    } cases[] = {
        {"already on", 1, 1, 1, 1, 0, "GetExpansionUART 1;"},
        {"switched on", 1, 0, 1, 1, 0, "GetExpansionUART 0;SetExpansionUART 1;"},
        {"unreadable", 0, 0, 1, 0, 15809, "GetExpansionUART 0;"},
        {"refuses to switch", 1, 0, 0, 0, 15808, "GetExpansionUART 0;SetExpansionUART 1;"},
    };
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    CRadio& r = *t.GetTsProfile()->GetRadio();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub.reset(c.readable, c.uart, 0, c.switchable);
        // Set again for each row, so that none depends on what the check before it left stored.
        r.SetConnection(9);
        QString error;
        EXPECT_EQ(r.CheckExternalRadioPort(*t.GetExternalRadio(), 0x10001, &error), c.result);
        EXPECT_EQ(error, c.text ? CLoadStr(c.text) : QString());
        EXPECT_EQ(stub.log(), QByteArray(c.calls));
    }
    // Another controller is never asked.
    T2Hardware::Ps236Source = [] { return false; };
    // The UART is made unreadable on purpose: had the check asked, it would have failed. Result 1
    // with an empty log shows that it did not ask.
    stub.reset(0, 0, 0);
    r.SetConnection(9);
    EXPECT_EQ(r.CheckExternalRadioPort(*t.GetExternalRadio(), 0x10001, nullptr), 1);
    EXPECT_TRUE(stub.log().isEmpty());
}

// Lines go straight into the parser without a port. State carries over from one line to the next,
// so their order is part of the test.
TEST_F(RadioLink, ModuleRepliesOutOfOrderAndStrayNames)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10010, 1), 1);
    CRadio_PS236EXT& radio = *t.GetExternalRadio();
    // Outside an inquiry: names add nothing, the count does not go below
    // none, and a call in progress keeps its state.
    radio.ParseReply("CONNECT 0 RFCOMM 1");
    EXPECT_EQ(radio.GetState(), CRadio_PS236EXT::Connected);
    radio.ParseReply("NAME 00:07:80:00:00:01 \"eKT_1\"");
    EXPECT_EQ(radio.GetState(), CRadio_PS236EXT::Connected);
    EXPECT_EQ(radio.GetNamesExpected(), 0);
    EXPECT_TRUE(radio.MatchingDevices().empty());
    radio.ParseReply("INQUIRY 3"); // a count while no inquiry runs is only remembered
    EXPECT_EQ(radio.GetNamesExpected(), 3);
    radio.ParseReply("INQUIRY 00:07:80:00:00:01 001f00"); // addresses are ignored
    EXPECT_EQ(radio.GetNamesExpected(), 3);
    radio.ParseReply("NO CARRIER 0 ERROR 0");
    EXPECT_EQ(radio.GetState(), CRadio_PS236EXT::Idle);
    // A reply from the instrument itself proves that the link is up, even when no CONNECT was
    // seen. AnExistingLinkNeedsNoModuleCommand covers the same situation through a whole connect.
    radio.ParseReply("%R1P,0,0:0");
    EXPECT_EQ(radio.GetState(), CRadio_PS236EXT::Connected);
    EXPECT_EQ(radio.IsLinked(), 1);
}

namespace {

// The quotes belong to the name and turn up again in the failure text. The "QM_" devices count as
// matches in the tables below; the printer and the phone do not.
const RadioModule::Device ours = {"00:07:80:00:00:01", "\"QM_7001\""};
const RadioModule::Device ours2 = {"00:07:80:00:00:03", "\"QM_7002\""};
const RadioModule::Device printer = {"00:07:80:00:00:02", "\"Printer\""};
const RadioModule::Device phone = {"00:07:80:00:00:04", "\"Phone\""};

struct ModuleCase
{
    const char* name;
    QList<RadioModule::Device> devices;
    int reportedCount;
    // The address of an earlier call. When it equals that of the only match, the module calls
    // without asking the user.
    QString remembered;
    bool connects;
    int choose; // list item to choose (id from 1), 0 no list expected, -1 cancel the list
    // Compared only when choose is not 0.
    int listItems;
    int result;
    QByteArray called; // the address called, empty for none
    int text;          // the failure text told, 0 none
};

} // namespace

// Plays one row from inquiry to disconnect. Dialog answers are queued before Connect, because
// Connect opens the dialogs itself and returns only when they are done. The checks then follow the
// order of events: dialogs, bytes sent, result, and the controller's power.
void RadioLink::connectThroughModule(const ModuleCase& c)
{
        SCOPED_TRACE(c.name);
        // Shared with the script, which answers from this same object.
        auto module = std::make_shared<RadioModule>();
        module->devices = c.devices;
        module->reportedCount = c.reportedCount;
        module->connects = c.connects;
        callAnswered = c.connects;
        FakeInstrument inst("\n");
        inst.SetScript(radioModuleScript(module));
        inst.Start();
        stub.reset(1, 0, 0);
        // Declared after the instrument, so it is destroyed first and does not outlive the
        // terminal it talks to.
        T2 t;
        prepareModule(t, inst);
        t.GetTsProfile()->GetRadio()->SetCalledAddress(c.remembered);
        // Stays -1 if the list never opens, which cannot be mistaken for an item count.
        int listed = -1;
        if (c.choose != 0)
            menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
                listed = m.GetItemCount();
                if (c.choose < 0)
                    return int(CMenu1Dlg::ResultCancel);
                CMenu2Dlg* s = m.GetSurface();
                // Buttons are numbered by their place in the grid and not by item, so each is
                // mapped to its item until the wanted id is found. With no surface or no such id
                // the list is cancelled, and the row fails on its result.
                for (int n = 0; s && n < s->GetButtonCount(); ++n)
                    if (m.GetItemId(s->MapButtonToItem(n)) == c.choose) {
                        m.SendMessage(WM_COMMAND, MenuGrid::FirstButtonId + UINT(n), 0);
                        return int(CMenu1Dlg::ResultChosen);
                    }
                return int(CMenu1Dlg::ResultCancel);
            });
        QString told;
        if (c.text)
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                told = text;
                return 0;
            });
        EXPECT_EQ(t.Connect(), c.result) << t.GetLastConnectError().toStdString();
        // An answer still queued means that an expected message was never shown.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        if (c.choose != 0) {
            EXPECT_EQ(listed, c.listItems);
        }
        const QByteArray log = inst.Log();
        EXPECT_TRUE(log.contains("INQUIRY 10 NAME\n"));
        if (!c.called.isEmpty()) {
            // Compared as one string, so the order counts and no other command may come between
            // the four.
            EXPECT_TRUE(log.contains("SET BT PAIR *\nSET BT AUTH * 5829\nSET CONTROL AUTOCALL 1 2000 RFCOMM\nCALL "
                                     + c.called + " 1 RFCOMM\n"))
                << log.constData();
        } else {
            EXPECT_FALSE(log.contains("CALL 0")) << log.constData();
            // The line break in front keeps "SET CONTROL AUTOCALL 1" from matching, since it also
            // contains "CALL ".
            EXPECT_FALSE(log.contains("\nCALL ")) << log.constData();
        }
        if (c.text) {
            // Only the beginning is compared because a device name can follow, as it does after
            // text 15547.
            EXPECT_TRUE(told.startsWith(CLoadStr(c.text))) << told.toStdString();
        }
        if (c.result == 1) {
            // A successful call is remembered, also when the device was picked from the list.
            EXPECT_EQ(t.GetTsProfile()->GetRadio()->GetCalledAddress(), QString::fromLatin1(c.called));
            EXPECT_EQ(t.IsConnected(), 1);
            // The instrument behind the call is woken and identified.
            EXPECT_TRUE(log.contains("%R1Q,5004,5004:\r\n")) << log.constData();
            const QByteArray before = inst.Log();
            t.Disconnect();
            // Cutting off the earlier log leaves only what Disconnect itself sent.
            EXPECT_EQ(inst.Log().mid(before.size()),
                      QByteArray("SET CONTROL AUTOCALL\nCLOSE 0\n+++\nSET CONTROL AUTOCALL\nCLOSE 0\n"));
        } else {
            EXPECT_FALSE(t.IsReaderRunning());
            if (!c.text && c.choose < 0) {
                // Cancelling is the user's own choice, so the error is the marker for showing no
                // message.
                EXPECT_EQ(t.GetLastConnectError(), DONT_DISPLAY_ERROR_MESSAGE);
            }
        }
        // The port's power is switched on for the module and off at the end.
        EXPECT_TRUE(stub.log().startsWith("GetExpansionPOWER 0;SetExpansionPOWER 1;")) << stub.log().constData();
        EXPECT_TRUE(stub.log().endsWith("SetExpansionPOWER 0;")) << stub.log().constData();
}

TEST_F(RadioLink, ModuleCallsTheDeviceTheUserMeans)
{
    const ModuleCase cases[] = {
        {"lone match called before is called", {ours, printer}, -1, "00:07:80:00:00:01", true, 0, 0, 1,
         ours.address, 0},
        {"lone match never called is offered", {ours, printer}, -1, QString(), true, 1, 1, 1, ours.address, 0},
    };
    for (const ModuleCase& c : cases)
        connectThroughModule(c);
}

// The list holds only matches when there are some: of three devices the printer is left out, so
// item 2 is the second QM device. Without a match both strangers are listed and item 2 is the
// phone.
TEST_F(RadioLink, ModuleOffersTheDevicesItFound)
{
    const ModuleCase cases[] = {
        {"two matches are offered", {ours, printer, ours2}, -1, QString(), true, 2, 2, 1, ours2.address, 0},
        {"no match offers every device", {printer, phone}, -1, QString(), true, 2, 2, 1, phone.address, 0},
    };
    for (const ModuleCase& c : cases)
        connectThroughModule(c);
}

// An empty inquiry and a cancelled list end before any CALL; a lost carrier ends after it. Only
// the cancelled list goes without a message.
TEST_F(RadioLink, ModuleFailuresEndTheConnect)
{
    const ModuleCase cases[] = {
        {"an inquiry count of 0", {}, 0, QString(), true, 0, 0, 0, QByteArray(), 15550},
        {"no carrier", {ours}, -1, "00:07:80:00:00:01", false, 0, 0, 0, ours.address, 15547},
        {"the list cancelled", {printer, phone}, -1, QString(), true, -1, 2, 0, QByteArray(), 0},
    };
    for (const ModuleCase& c : cases)
        connectThroughModule(c);
}

TEST_F(RadioLink, AnExistingLinkNeedsNoModuleCommand)
{
    auto module = std::make_shared<RadioModule>();
    module->linked = true;
    FakeInstrument inst("\n");
    inst.SetScript(radioModuleScript(module));
    inst.Start();
    stub.reset(1, 0, 1); // powered already
    T2 t;
    prepareModule(t, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    for (const QByteArray& cmd : inst.Commands())
        EXPECT_TRUE(cmd.startsWith("%R1Q,")) << cmd.constData();
    // Read before Disconnect. Power that was already on is only queried, not switched.
    EXPECT_EQ(stub.log(), QByteArray("GetExpansionPOWER 1;"));
    t.Disconnect();
}

TEST_F(RadioLink, ConnectInTheEleventhPauseStillCounts)
{
    for (const bool inTime : {true, false}) {
        SCOPED_TRACE(inTime ? "in the eleventh pause" : "never");
        auto module = std::make_shared<RadioModule>();
        module->devices = {ours};
        module->connects = false;
        // The module acknowledges the call but reports neither a connection nor a failure, so the
        // radio stays in Calling through all the pauses.
        module->callFailure = "CALL 0\r\n";
        FakeInstrument inst("\n");
        inst.SetScript(radioModuleScript(module));
        inst.Start();
        T2 t;
        prepareModule(t, inst);
        t.GetTsProfile()->GetRadio()->SetCalledAddress(QStringLiteral("00:07:80:00:00:01"));
        // The counter belongs to the fixture and would otherwise run on from the first round into
        // the second.
        callPauses = 0;
        onCallPause = [&](int n) {
            if (n != 11 || !inTime)
                return false;
            // Set before CONNECT is sent, because the driver may start identifying the instrument
            // as soon as it has read that line.
            module->linked = true;
            inst.Send("CONNECT 0 RFCOMM 1\r\n");
            // Makes the pause wait until the reader has taken in the CONNECT; pauses 1 to 10
            // return at once.
            return true;
        };
        if (!inTime)
            ModalScript::QueueAnswer(0);
        EXPECT_EQ(t.Connect(), inTime ? 1 : 0) << t.GetLastConnectError().toStdString();
        EXPECT_EQ(callPauses, 11);
        if (!inTime) {
            EXPECT_EQ(t.GetLastConnectError(), CLoadStr(15547) + QStringLiteral("\"QM_7001\""));
        }
        // The function refers to locals of this round while the fixture lives on, so it is dropped
        // before they go.
        onCallPause = nullptr;
        t.Disconnect();
    }
}
