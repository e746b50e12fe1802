/*
 * Carries a test from connect(), which writes a catalogue row and the working profile, to a
 * TaskDriver built by the factories that SetUp registers, and on to the answer QueueMenu leaves
 * for the next menu run. Results land in two lists: driver operations in calls, dialog openings in
 * opened. The driver works on a copy of the script taken when it is built, so script changes go
 * before connect(); a LogScript is reached through a pointer and stays shared with the test. SetUp
 * replaces process-wide services, and TearDown disconnects before it puts them back.
 */
#pragma once
// The GNSS manager connected to a scripted driver on a receiver played on a
// pseudo-terminal, for the task menu and the measure commands: the driver
// answers the menu's questions from its script and records every operation
// the menu and the commands call; the program's dialogs are recorders.

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/tasks/G2TaskServices.h"
#include "link/CGPSSerial.h"
#include "menus/MenuTestSupport.h"
#include "platform/io/SerialPort.h"
#include "support/HelloDriver.h"
#include "support/ScriptedReceiver.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tasktest {

using namespace dlgtest;

// The port number written to the profile; SetUp maps it to the pseudo-terminal's device path.
constexpr int kPort = 45;

// The receiver's logging medium, its files and its logging sessions, as the
// logging dialogs ask for them; the driver changes it as the receiver would.
struct LogScript
{
    int listResult = 1; // RequestFileList
    QList<G2DataFile> files;
    int memoryResult = 1;
    qint64 freeKb = -1, totalKb = -1; // -1: the receiver does not say
    int nameResult = 1;               // GetRawLogFileName
    QString logging;                  // the file being logged; empty: none
    int startResult = 1, stopResult = 1, formatResult = 1;
    QList<int> deleteResults; // taken in order; none left: accepted
    int autoStartResult = 1, autoStart = 0;
    QList<G2DataFileCHC> sessions;
};

// What the driver answers.
struct DriverScript
{
    // The defaults describe a receiver with a correction link and link information but no optional
    // functions, so a test sets just what differs.
    int correctionLink = 1;
    unsigned linkInfoFields = 0x7F;
    int canResetRtk = 0;
    int glonassBias = 0;
    int lbandFlag = 0;
    QString serviceState; // published by RequestServiceStatus
    int auxState = 0;
    int auxResult = 1;
    int positionRate = 1;
    LogScript* logging = nullptr; // null: the base slots (no logging)
};

// Operations called, in order, from any thread.
class CallLog
{
public:
    void add(const QString& call)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls << call;
    }
    // Hands over the list and leaves the log empty, in one step under the lock, so a call added
    // from another thread falls either into this result or into the next one.
    QStringList take()
    {
        std::lock_guard<std::mutex> g(m_lock);
        QStringList out;
        out.swap(m_calls);
        return out;
    }
    int count(const QString& call) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return int(m_calls.count(call));
    }

private:
    // mutable, because count() is const and still has to lock.
    mutable std::mutex m_lock;
    QStringList m_calls;
};

class TaskDriver : public HelloProtocolDriver
{
public:
    // The script is copied, the log is not: the log belongs to the fixture and must outlive the
    // driver.
    TaskDriver(const DriverScript& script, CallLog* log) : m_script(script), m_log(log)
    {
        m_LBandConfig.m_Modes[0] = script.lbandFlag;
        m_PositionRate = script.positionRate;
    }
    // Shut down here, while the overrides and m_log still exist; once this destructor has
    // finished, virtual calls no longer reach this class.
    ~TaskDriver() override { Shutdown(); }

    int SupportsCorrectionLink() override { return m_script.correctionLink; }
    unsigned GetLinkInfoFields() override { return m_script.linkInfoFields; }
    int CanResetRtk() override { return m_script.canResetRtk; }
    int SupportsGlonassBias() override { return m_script.glonassBias; }
    int RequestServiceStatus(int flags, int option) override
    {
        m_log->add(QStringLiteral("RequestServiceStatus %1 %2").arg(flags).arg(option));
        // The state goes into the working data first and is then published, so a reader of the
        // published position finds the new value as soon as this returns.
        m_Working.m_LBand.m_ServiceState = m_script.serviceState;
        PublishPosition(1, 0);
        return 1;
    }
    int RequestReferenceInfo() override { return record("RequestReferenceInfo"); }
    int SetPositionRate(int code) override
    {
        // Kept in the driver as well as logged, so that the stored rate follows the change.
        m_PositionRate = code;
        return record(QStringLiteral("SetPositionRate %1").arg(code));
    }
    int SetHighPrecisionStaticInit(int off) override { return record(QStringLiteral("SetHighPrecisionStaticInit %1").arg(off)); }
    int ResetRtk() override { return record("ResetRtk"); }
    int SetSeedPosition(void* seed) override
    {
        const auto* p = static_cast<const G2DataPosGeod*>(seed);
        // The kind is not an argument but is asked for at the time of the call. A null position is
        // logged with latitude -1, which keeps it apart from a position at 0.
        return record(QStringLiteral("SetSeedPosition %1 %2").arg(SeedKind()).arg(p ? p->m_Lat : -1.0));
    }
    int AuxCommandA(int a, int b) override { return record(QStringLiteral("AuxCommandA %1 %2").arg(a).arg(b)); }
    int AuxCommandB() override
    {
        m_log->add(QStringLiteral("AuxCommandB"));
        // The scripted result can be a refusal, which record() cannot express because it returns
        // 1.
        return m_script.auxResult;
    }
    int AuxCommandC() override
    {
        m_log->add(QStringLiteral("AuxCommandC"));
        return m_script.auxResult;
    }
    int GetAuxState() override { return m_script.auxState; }
    int SetDynamics(int kinematic, int now) override { return record(QStringLiteral("SetDynamics %1 %2").arg(kinematic).arg(now)); }
    int SetAntenna(QString*) override { return record("SetAntenna"); }
    int PowerOff(int a, int b) override { return record(QStringLiteral("PowerOff %1 %2").arg(a).arg(b)); }
    int MarkOccupation(int kind, const char* id, const char* desc) override
    {
        return record(QStringLiteral("MarkOccupation %1 %2 %3").arg(kind).arg(QLatin1String(id), QLatin1String(desc)));
    }
    int SetRoverCorrectionInput(int format) override { return record(QStringLiteral("SetRoverCorrectionInput %1").arg(format)); }
    int StopDataLink() override { return record("StopDataLink"); }
    int StartTiltCalibration() override { return record("StartTiltCalibration"); }
    int StartCompassCalibration() override { return record("StartCompassCalibration"); }
    // Neither waits nor logs, so tests run without the delay and the call lists stay free of it.
    void Pause(int) override {}

    // --- logging, files and sessions (through the script's LogScript) ---
    int RequestFileList() override
    {
        LogScript* l = m_script.logging;
        m_log->add(QStringLiteral("RequestFileList"));
        if (!l)
            return G2Base::RequestFileList();
        // The list is rebuilt only for a result of 1; otherwise the driver keeps the files it had.
        // The lock covers the whole rebuild, so that another thread using it does not see a
        // half-filled list.
        if (l->listResult == 1) {
            std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
            m_FileList.RemoveAllFiles();
            for (const G2DataFile& f : l->files)
                m_FileList.AddFile(f);
        }
        return l->listResult;
    }
    int GetMemoryInfo() override
    {
        LogScript* l = m_script.logging;
        m_log->add(QStringLiteral("GetMemoryInfo"));
        if (!l)
            return G2Base::GetMemoryInfo();
        // 0 is a real answer, a full medium, and is stored; a negative value clears the figure, so
        // that it counts as unknown. Both figures are set whatever memoryResult says.
        if (l->freeKb >= 0)
            m_FileList.SetFreeSpace(std::uint64_t(l->freeKb));
        else
            m_FileList.ClearFreeSpace();
        if (l->totalKb >= 0)
            m_FileList.SetTotalSpace(std::uint64_t(l->totalKb));
        else
            m_FileList.ClearTotalSpace();
        return l->memoryResult;
    }
    int GetRawLogFileName(QString* name) override
    {
        // Not logged, unlike the other file operations, so asking for the name does not show up in
        // a test's expected calls.
        LogScript* l = m_script.logging;
        if (!l)
            return G2Base::GetRawLogFileName(name);
        *name = l->logging;
        return l->nameResult;
    }
    int StartRawLogging(const char* name, int rate, int format) override
    {
        LogScript* l = m_script.logging;
        m_log->add(QStringLiteral("StartRawLogging %1 %2 %3").arg(QLatin1String(name)).arg(rate).arg(format));
        // Only an accepted start changes the name, which GetRawLogFileName then reports until an
        // accepted stop clears it. Without a LogScript the call is logged and refused with 0.
        if (l && l->startResult == 1)
            l->logging = QString::fromLatin1(name);
        return l ? l->startResult : 0;
    }
    int StopRawLogging() override
    {
        LogScript* l = m_script.logging;
        m_log->add(QStringLiteral("StopRawLogging"));
        if (l && l->stopResult == 1)
            l->logging.clear();
        return l ? l->stopResult : 0;
    }
    int FormatMemory() override
    {
        m_log->add(QStringLiteral("FormatMemory"));
        // Gives the scripted result and leaves the script's file list as it is.
        return m_script.logging ? m_script.logging->formatResult : 0;
    }
    int SetLoggingAutoStart(int on) override
    {
        m_log->add(QStringLiteral("SetLoggingAutoStart %1").arg(on));
        if (m_script.logging)
            m_script.logging->autoStart = on;
        return m_script.logging ? 1 : 0;
    }
    int GetLoggingAutoStart(int* on) override
    {
        LogScript* l = m_script.logging;
        if (!l)
            return 0;
        *on = l->autoStart;
        return l->autoStartResult;
    }
    int DeleteFiles(const char* name, int index) override
    {
        LogScript* l = m_script.logging;
        m_log->add(QStringLiteral("DeleteFiles %1 %2").arg(QLatin1String(name)).arg(index));
        if (!l)
            return 0;
        // Results are used up from the front, so {0, 1} refuses the first call and accepts the
        // second; once the list is empty, calls are accepted.
        const int result = l->deleteResults.isEmpty() ? 1 : l->deleteResults.takeFirst();
        // The name * clears the whole list whatever the index. A single file goes only when the
        // index is in range and the name at that place matches; if not, nothing is removed, yet
        // the result is still 1.
        if (result == 1 && qstrcmp(name, "*") == 0)
            l->files.clear();
        else if (result == 1 && index >= 0 && index < l->files.size() && l->files[index].m_Name == QLatin1String(name))
            l->files.removeAt(index);
        return result;
    }
    int RequestLogSessions(void* list) override
    {
        LogScript* l = m_script.logging;
        m_log->add(QStringLiteral("RequestLogSessions"));
        auto* sessions = static_cast<G2DataFileListCHC*>(list);
        if (!l || !sessions)
            return 0;
        // The caller's list is replaced, not added to, so asking twice does not double the
        // sessions.
        sessions->RemoveAll();
        for (const G2DataFileCHC& s : l->sessions)
            sessions->Add(s);
        return 1;
    }
    int SetLogSession(void* session) override
    {
        // A null session is a call of its own kind and is logged as none.
        const auto* s = static_cast<const G2DataFileCHC*>(session);
        if (!s)
            return record(QStringLiteral("SetLogSession none"));
        return record(QStringLiteral("SetLogSession %1 %2 %3 %4 %5 %6")
                          .arg(s->m_Number)
                          .arg(s->m_Name)
                          .arg(s->m_OnOff1)
                          .arg(s->m_Format)
                          .arg(s->m_Interval)
                          .arg(s->m_OnOff2));
    }

private:
    // Logs the call and reports success, for the operations whose refusal no test scripts.
    int record(const QString& call)
    {
        m_log->add(call);
        return 1;
    }

    // A copy, but its logging pointer still leads to the test's own LogScript. Changes to that one
    // are seen while connected, and the test sees what the driver changes there.
    DriverScript m_script;
    CallLog* m_log;
};

// The driver classes of the models the tests use.
inline const QStringList kClasses = {QStringLiteral("G2NMEA"), QStringLiteral("G2Novatel5"),
                                     QStringLiteral("G2Pyrlo"), QStringLiteral("G2Tolvane2")};

// Members are open: the tests' tables set them through the fixture.
class TaskTest : public dlgtest::DialogTest
{
public:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Saved before anything is replaced, because TearDown puts back exactly these objects.
        saved = driverServices();
        savedPosition = positionServices();
        positionServices().showMessage = [](const QString&, const QString&) {};
        driverServices().endWait = [](const QString&) {};
        qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        App().settingsXml = &settings;
        // Takes out the waiting time of the serial link, which the played receiver does not need.
        CGPSSerial::SetSettleMilliseconds(0);
        ASSERT_FALSE(rx.deviceName().isEmpty());
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        // The answer and the baud rate are set before the receiver starts. 9600 is also the rate
        // connect() writes to the profile.
        rx.script("HELLO", {"OK"});
        rx.listenAt(9600);
        rx.start();
        for (const QString& c : kClasses)
            G2RegisterDriverClass(c, [this] {
                // Runs when the manager asks for a driver, not when the class is registered, so it
                // copies the script as it stands at connect().
                auto* d = new TaskDriver(script, &calls);
                return d;
            });
        managerServices() = G2ManagerServices();
        managerServices().runRawLoggingDialog = [this](bool chc) { opened << (chc ? "raw logging CHC" : "raw logging"); };
        gnssConfigServices() = GnssConfigServices();
        gnssConfigServices().correctionLinkPage = [this](CGPSConfig&, CWnd*) {
            opened << QStringLiteral("correction link page");
            return IDCANCEL;
        };
        G2TaskServices& s = g2TaskServices();
        // Put back to the defaults first, so that a hook not replaced below, such as the NTRIP
        // dialog, keeps its default behaviour.
        s = G2TaskServices();
        auto dialog = [this](const char* name) {
            // dialogResult is read when the dialog opens, so a test can change it after SetUp.
            // Keeping the bare name pointer is fine because string literals are passed.
            return [this, name] {
                opened << QString::fromLatin1(name);
                return dialogResult;
            };
        };
        s.infoDialog = dialog("info");
        s.datumInfoDialog = dialog("datum info");
        s.lbandDialog = dialog("L-band");
        s.glonassBiasDialog = dialog("GLONASS bias");
        s.nmeaDialog = dialog("NMEA");
        s.linkInfoDialog = [this](int type, int transformation) {
            opened << QStringLiteral("link info %1 %2").arg(type).arg(transformation);
            return dialogResult;
        };
        s.seedDialog = [this](int kind, const QString& title, G2DataPosGeod* position) {
            opened << QStringLiteral("seed %1 [%2]").arg(kind).arg(title);
            // Written before the result is returned, so even a cancelled dialog leaves a latitude
            // behind. That lets a test show that the caller goes by the result.
            position->m_Lat = 47.5;
            return dialogResult;
        };
        s.terminalDialog = [this] {
            opened << QStringLiteral("terminal");
            return terminalEndsConnection;
        };
        s.instrumentChoice = [this] { opened << QStringLiteral("instrument choice"); };
        s.setInstrumentType = [this](int type) { opened << QStringLiteral("instrument type %1").arg(type); };
        s.connectInstrument = [this] { opened << QStringLiteral("connect instrument"); };
        s.instrumentCombination = [this](int index) { return combination[index]; };
        // The clock stands still until a test changes tick, which makes time-dependent steps
        // repeatable.
        s.tickCount = [this] { return tick; };
        driverServices().saveSettings = [this] {
            opened << QStringLiteral("settings saved");
            return 1;
        };
        g2.m_ShowRefSetup = 0;
        // A snapshot for tests with tables, which copy it back between rows to undo their profile
        // changes.
        baseProfile = g2.GetConfig().WorkingProfile;
    }
    void TearDown() override
    {
        // First of all, while the recorders, the driver factories and the port mapping that the
        // connection uses are still in place.
        g2.Disconnect(1, 0);
        for (const QString& c : kClasses)
            G2UnregisterDriverClass(c);
        g2TaskServices() = G2TaskServices();
        gnssConfigServices() = GnssConfigServices::Defaults();
        managerServices() = G2ManagerServices();
        // The empty path takes away the mapping made in SetUp.
        IoSerialPort::SetDevicePath(kPort, QString());
        driverServices() = saved;
        positionServices() = savedPosition;
        App().settingsXml = nullptr;
        qunsetenv("QV_PROGRAM_FOLDER");
        DialogTest::TearDown();
    }

    // A catalogue row for the model with the flags the menu reads.
    struct Row
    {
        // The tests fill these by position, so a new field goes after the existing ones; put in
        // between, it would shift the values in every table.
        std::uint32_t rateMask = 0;
        std::uint32_t features = 0;
        std::uint32_t rawKind = 0;
        int terminal = 0;
        std::uint32_t nmeaMask = 0;
        // Further catalogue fields (the logging capabilities).
        std::function<void(G2ReceiverModel&)> more;
    };

    // Connects a receiver of that model in that profile mode (4 rover, 16
    // reference) with the catalogue row's flags.
    bool connect(std::uint32_t model, int mode, const Row& row)
    {
        // Starts from the catalogue's own row for the model, if there is one, so that fields the
        // tests do not set keep their values. For an unknown model it stays a default row that
        // gets the id below.
        G2ReceiverModel r;
        for (const G2ReceiverModel& m : g2.GetConfig().GetCatalogue())
            if (m.ModelId == model)
                r = m;
        r.ModelId = model;
        r.RateMask = row.rateMask;
        r.FeatureFlags = row.features;
        r.RawLoggingKind = row.rawKind;
        r.Terminal = row.terminal;
        r.NmeaOutputMask = row.nmeaMask;
        // Called last, so it can also override the flags just copied.
        if (row.more)
            row.more(r);
        // The row and the profile have to be in place before Connect.
        g2.GetConfig().ReplaceCatalogueRow(r);
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = model;
        p.Mode = mode;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        return g2.Connect(nullptr) == 1;
    }

    // A reference to the live profile: what a test writes here is what the menu reads, with no
    // further step.
    structProfileG2& profile() { return g2.GetConfig().WorkingProfile; }

    G2DriverServices saved;
    PositionServices savedPosition;
    qvtest::TempFolder dir;
    CSettingsXML settings;
    ScriptedReceiver rx;
    DriverScript script;
    structProfileG2 baseProfile;
    CallLog calls;
    QStringList opened;
    int dialogResult = 1;
    bool terminalEndsConnection = false;
    int combination[2] = {0, 0};
    std::uint32_t tick = 100000;
    // Declared last and so destroyed first, while the call log, the script and the receiver its
    // driver uses still exist.
    G2 g2;
};

// What one menu run showed.
struct MenuSeen
{
    QString title, helpPage;
    // Filled together with labels, one element a row, so the same index means the same entry in
    // each list.
    QList<int> ids, bitmaps;
    QStringList labels;
};

// Reads the next menu and chooses the id (-1: cancels it).
inline void QueueMenu(MenuSeen* seen, int choose)
{
    // The pointer is kept until the menu runs, so the MenuSeen has to live that long; null skips
    // the reading. The lists are added to and not cleared, so each run needs a fresh MenuSeen.
    menutest::QueueMenuAnswer([seen, choose](CMenu1Dlg& m) {
        if (seen) {
            seen->title = m.GetTitle();
            seen->helpPage = m.GetHelpPage();
            for (int i = 0; i < m.GetItemCount(); ++i) {
                seen->ids << m.GetItemId(i);
                seen->bitmaps << m.GetItemBitmap(i);
                seen->labels << m.GetItemLabel(i);
            }
        }
        // A negative choose skips the search and goes straight to the cancel. Otherwise the first
        // row with the id is chosen by its position, since ChooseItem takes an index and not an
        // id.
        for (int i = 0; choose >= 0 && i < m.GetItemCount(); ++i)
            if (m.GetItemId(i) == choose) {
                m.ChooseItem(i);
                return CMenu1Dlg::ResultChosen;
            }
        // A missing id is reported as a failure, and the menu is then cancelled, so that the run
        // ends and the test can go on.
        if (choose >= 0)
            ADD_FAILURE() << "no item " << choose;
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
}

} // namespace tasktest
