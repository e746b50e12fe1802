/*
 * Runs a GNSS driver's working side: it opens the receiver port, sends commands and waits for
 * their verdicts, reads incoming frames, and publishes positions. One reader thread takes frames
 * from the port and passes them to the parsers; a verdict they reach releases the thread waiting
 * in SendAndWaitOnce. Parsers fill m_Working, and PublishPosition copies it under m_GetDataLock
 * into m_Shared, which GetData hands out. Connecting, cyclic commands and posted requests each
 * have their own thread, and Shutdown ends them in a fixed order. Calls to the windows above go
 * through driverServices, whose members may be empty.
 */
#include "gnss/core/G2Base.h"

#include <QtMath>

#include <chrono>
#include <cmath>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structNTRIPG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Texts.h"
#include "tools/Angles.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"

namespace {

// ReadFrame is given a buffer of this size but not the size itself, so it must hold the longest
// frame a port delivers.
constexpr int kFrameSize = 2001;

// Looks the text up by its id and falls back to the given Latin-1 text when the lookup comes back
// empty, so an error text set through it is never empty by accident.
QString text(int id, const char* fallback)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// The PRNs of the last GSA sentence; only the one driver's reader uses it.
DataGSA& gsaList()
{
    static DataGSA list;
    return list;
}

} // namespace

// One set of services serves all drivers. A member can be empty, so the code here tests each one
// before calling it.
G2DriverServices& driverServices()
{
    static G2DriverServices services;
    return services;
}

// ---------------------------------------------------------------- DataGSA/GSV

DataGSA::DataGSA() : m_Stamp(G2DataSatelliteList::TickCount()) {}

void DataGSA::Clear()
{
    m_Count = 0;
    m_Stamp = G2DataSatelliteList::TickCount();
}

void DataGSA::Add(int prn)
{
    // Beyond the capacity the PRN is dropped; nothing is written outside.
    if (m_Count < kCapacity)
        m_Prn[m_Count++] = prn;
    // The stamp is renewed even when the PRN was dropped: it tells when the list was last fed, not
    // when it last grew.
    m_Stamp = G2DataSatelliteList::TickCount();
}

// Gives 0 for an index outside the list and also for the whole list once ten seconds have passed
// since the last Clear or Add, so a receiver that stops sending does not leave old PRNs in use.
int DataGSA::GetAt(int index) const
{
    if (index < 0 || index >= kCapacity || index >= m_Count)
        return 0;
    if (G2DataSatelliteList::TickCount() - m_Stamp >= 10000u)
        return 0;
    return m_Prn[index];
}

// Reads through GetAt, so the ten-second age limit applies here too.
void DataGSA::ApplyUsed(G2DataSatelliteList& list, int system) const
{
    for (int i = 0; i < m_Count; ++i)
        list.SetUsed(GetAt(i), 1, system);
}

namespace {
// The slot of a system in m_Completed. The order must match the order table in IsNewestSystem,
// which turns a slot back into a system.
int systemIndex(int system)
{
    switch (system) {
    case G2SysGps: return 0;
    case G2SysGlonass: return 1;
    case G2SysGalileo: return 2;
    case G2SysBeidou: return 3;
    case G2SysSbas: return 4;
    default: return -1;
    }
}
} // namespace

void DataGSV::MarkSystem(int system)
{
    std::uint32_t now = G2DataSatelliteList::TickCount();
    // Two systems marked in the same millisecond still get different marks: at tick 5000 the first
    // is stored as 5000 and the second as 5001, so the later one counts as newer.
    if (now == m_LastMark)
        now = m_LastMark + 1;
    const int i = systemIndex(system);
    if (i >= 0)
        m_Completed[i] = now;
    m_LastMark = now;
}

int DataGSV::IsNewestSystem(int system) const
{
    static const int order[5] = {G2SysGps, G2SysGlonass, G2SysGalileo, G2SysBeidou, G2SysSbas};
    bool any = false;
    for (std::uint32_t c : m_Completed)
        any = any || c != 0;
    // Until a system has been marked, GPS stands in as the newest, so exactly one system answers
    // 1.
    if (!any)
        return system == G2SysGps ? 1 : 0;
    const std::uint32_t now = G2DataSatelliteList::TickCount();
    // Signed ages: a mark moved one tick ahead of the clock (two marks in one
    // millisecond) is the newest, not 49 days old.
    auto age = [&](int i) { return m_Completed[i] ? std::int64_t(std::int32_t(now - m_Completed[i])) : INT64_MAX; };
    // The smallest age wins. With marks 5000 for GPS and 5001 for GLONASS, at tick 5000 the ages
    // are 0 and -1, so GLONASS is the newest. A slot never marked has the largest possible age and
    // cannot win against a marked one.
    int best = 0;
    for (int i = 1; i < 5; ++i)
        if (age(i) < age(best))
            best = i;
    return order[best] == system ? 1 : 0;
}

// ------------------------------------------------------------------ G2Serial

G2Serial::G2Serial() = default;

G2Serial::~G2Serial()
{
    m_Port.InactivityCheck = 0;
    m_Port.Close();
    m_Port.CloseAuxSocket();
    m_Port.CloseBluetooth();
    // The thread must be joined before the port and events it uses are destroyed, and destroying a
    // thread object that is still joinable would end the program.
    StopForwarding();
}

// Opens the second port, whose frames ForwardThread passes to the owner; mode picks the way they
// are passed. Gives 1 when open and 0 when it failed; another code from the Bluetooth search is
// returned as it is.
int G2Serial::Start(int port, int baud, int dataBits, int stopBits, int parity, const QString& btAddress,
                    const QString& btPin, const QString& btParameter, int mode)
{
    m_Mode = mode;
    StopForwarding();
    // Started before the port opens, so the first frame already finds a reader. Each failure with
    // result 0 below therefore has to stop the thread again.
    StartForwardThread();
    m_Port.Close();
    m_Port.InactivityCheck = 0;
    m_Port.SetFrameMode(Framing::Raw, 200);
    m_Port.FrameReadyEvent = &m_frame;
    if (port == -1) {
        // Port and baud are handed over by address, so the ordinary open further down uses the
        // values the Bluetooth search leaves in them.
        const int r = m_Port.OpenBluetooth(&port, &baud, btAddress, btPin, btParameter);
        if (r != 1) {
            if (r == 0)
                StopForwarding();
            return r;
        }
    }
    if (m_Port.Open(port, baud, dataBits, stopBits, parity, 0, 1, 101, nullptr) != 1) {
        StopForwarding();
        return 0;
    }
    return 1;
}

void G2Serial::Stop()
{
    m_Port.Close();
    StopForwarding();
}

void G2Serial::StartForwardThread()
{
    // Both events are cleared first: a stop left over from an earlier run would end the new thread
    // at once. The earlier thread must already be joined, as a running one may not be assigned
    // over.
    m_frame.Reset();
    m_stop.Reset();
    m_Port.FrameReadyEvent = &m_frame;
    m_thread = std::thread([this] { ForwardThread(); });
}

// Does nothing when no thread is running, so Start, Stop and the destructor can call it without
// checking.
void G2Serial::StopForwarding()
{
    if (m_thread.joinable()) {
        m_stop.Set();
        m_thread.join();
    }
}

void G2Serial::ForwardThread()
{
    char frame[kFrameSize];
    for (;;) {
        // The frame event has index 0; the stop event or a failed wait gives another result and
        // ends the thread.
        if (WaitForMultipleEvents({&m_frame, &m_stop}, false, INFINITE) != WAIT_OBJECT_0)
            return;
        int length = 0;
        if (m_Port.ReadFrame(frame, &length) != 1 || !m_Owner)
            continue;
        // Modes 4 and 8 go through the driver's own correction methods; with another mode the
        // bytes go to the receiver port unchanged through WritePort.
        switch (m_Mode) {
        case 4: m_Owner->SendCorrectionData(frame, length); break;
        case 8: m_Owner->SendNativeCorrectionData(frame, length); break;
        default: m_Owner->WritePort(frame, length); break;
        }
    }
}

// -------------------------------------------------------------------- G2Base

G2Base::G2Base(CGPSConfig* config)
{
    m_Shared.Reset();
    m_Working.Reset();
    m_Serial.m_Owner = this;
    m_Internet.Driver = this;
    SetConfig(config);
    m_Port.FrameReadyEvent = &m_FrameEvent;
    // The thread that raises the trace notice is held for two seconds, so that the text can be
    // read before the next one replaces it.
    m_Port.TraceNotice = [this](const QString& t) {
        WaitText(t);
        Pause(2000);
    };
    // Started last, once the frame event, the owner pointers and the profile are in place for it
    // to use.
    m_Reader = std::thread([this] { ReaderThread(); });
}

// Keeps plain pointers into the configuration, which must therefore outlive their use here. The
// model id is a copy, so it follows a change of model only when this is called again. A null
// configuration leaves no profile, and OpenPort then fails with 0.
void G2Base::SetConfig(CGPSConfig* config)
{
    m_Config = config;
    m_Profile = config ? &config->GetWorkingProfile() : nullptr;
    m_ModelId = config ? config->GetCurrentModel().ModelId : 0;
}

G2Base::~G2Base()
{
    Shutdown();
    // The caller never deletes a driver while a connect request runs; should
    // it, the request is waited for rather than left on freed memory.
    if (m_Connect.joinable())
        m_Connect.join();
}

// Once m_Closing is set, sendCommandMs and WritePort send nothing more, and a command waiting for
// its answer returns with kNoReply. The joins below rely on this to be short.
void G2Base::Shutdown()
{
    // A command still waiting for its verdict (a cyclic one, say) ends now
    // rather than holding up its thread's join for its whole wait.
    m_Closing.Set();
    // The link's thread writes through this driver; it ends first.
    m_Internet.Disconnect();
    m_Port.InactivityCheck = 0;
    m_Port.Close();
    m_Port.CloseAuxSocket();
    m_Port.CloseBluetooth();
    StopReaderThread();
    // A driver normally stops its cyclic commands itself; a forgotten thread
    // would run on freed memory.
    StopCycleCommands();
    {
        // The closing event ends a command the request still waits on.
        std::lock_guard<std::mutex> g(m_RequestLock);
        if (m_RequestThread.joinable())
            m_RequestThread.join();
    }
    m_Serial.Stop();
}

// Runs one request at a time on a thread of its own. Gives false for an empty request or while
// another is still running; nothing is queued, so the caller has to try again.
bool G2Base::PostRequest(std::function<void(G2Base&)> request)
{
    std::lock_guard<std::mutex> g(m_RequestLock);
    if (!request || m_RequestBusy.load())
        return false;
    if (m_RequestThread.joinable())
        m_RequestThread.join(); // finished: only its last steps remain
    // Set before the thread starts. The thread clears the flag itself, and a quick request could
    // otherwise clear it first and leave it set for good.
    m_RequestBusy.store(true);
    m_RequestThread = std::thread([this, request = std::move(request)] {
        request(*this);
        m_RequestBusy.store(false);
    });
    return true;
}

// Must not be called on the reader thread, as a thread cannot join itself.
void G2Base::StopReaderThread()
{
    if (m_Reader.joinable()) {
        m_ReaderStop.Set();
        m_Reader.join();
    }
}

// Stops and restarts the position output around the new code. The result is 1 whatever the two
// output calls did.
int G2Base::ApplyPositionRate(int code)
{
    m_PositionRate = code;
    StopOutput();
    StartPositionOutput();
    return 1;
}

int G2Base::GetConstellations(int* systems)
{
    if (systems)
        *systems = m_Constellations;
    return 1;
}

void G2Base::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void G2Base::WaitText(const QString& t)
{
    if (driverServices().setWaitText)
        driverServices().setWaitText(t);
}

// Only the first error of a connection is kept, because it is the closest to the cause: when
// OpenPort reports a port that did not open, the general text ConnectThread adds afterwards does
// not replace it. The window still gets each text, and is called after the lock is released.
void G2Base::WaitError(const QString& t)
{
    {
        std::lock_guard<std::mutex> g(m_ConnectLock);
        if (m_ConnectError.isEmpty())
            m_ConnectError = t;
    }
    if (driverServices().setWaitError)
        driverServices().setWaitError(t);
}

void G2Base::WaitNotice(const QString& t)
{
    if (driverServices().setWaitNotice)
        driverServices().setWaitNotice(t);
}

void G2Base::ShowMessage(const QString& title, const QString& text, int image, int disabledImage)
{
    if (driverServices().showMessage)
        driverServices().showMessage(title, text, image, disabledImage);
}

void G2Base::ToolBarMove()
{
    if (driverServices().postToolBarMove)
        driverServices().postToolBarMove();
}

// Without a save service the settings count as saved, so callers do not fail for lack of one.
int G2Base::SaveSettings()
{
    return driverServices().saveSettings ? driverServices().saveSettings() : 1;
}

// Ends the wait with the first error kept, which may be older than the one passed in. An empty
// error means success only when WaitError was not called before it.
void G2Base::EndConnectWait(const QString& error)
{
    if (!error.isEmpty())
        WaitError(error);
    QString first;
    {
        std::lock_guard<std::mutex> g(m_ConnectLock);
        first = m_ConnectError;
    }
    if (driverServices().endWait)
        driverServices().endWait(first);
    // Set last: StartConnectThread goes on from here, and by then the wait window has been told
    // the result.
    m_ConnectDone.Set();
}

// ---------------------------------------------------------------- connection

int G2Base::StartConnectThread(int request, const QString& title)
{
    // An earlier connect thread has to be joined before m_Connect is assigned again; assigning
    // over a joinable thread ends the program.
    if (m_Connect.joinable())
        m_Connect.join();
    // Written before the thread starts, so ConnectThread reads it without a lock.
    m_ConnectRequest = request;
    {
        std::lock_guard<std::mutex> g(m_ConnectLock);
        m_ConnectError.clear();
    }
    m_ConnectDone.Reset();

    // The texts of the wait window for each request number. A title of 0 leaves the heading empty,
    // and a title passed by the caller replaces the one from the table.
    static const struct { int request, title, status; } texts[] = {
        {1, 26461, 26428}, {2, 26462, 26463}, {3, 26464, 26465}, {4, 26466, 26463},
        {5, 26481, 26482}, {6, 26481, 26483}, {7, 35580, 35581}, {8, 0, 15155}, {9, 0, 15154},
    };
    QString heading, status;
    for (const auto& t : texts)
        if (t.request == request) {
            heading = t.title ? G2Text(t.title) : QString();
            status = G2Text(t.status);
        }
    if (!title.isEmpty())
        heading = title;

    if (!LaunchConnectThread()) {
        // Nothing would end the wait: end it at once with the reason.
        EndConnectWait(QStringLiteral("The connection could not be started."));
    }

    bool ok;
    if (driverServices().runWait) {
        ok = driverServices().runWait(heading, status);
    } else {
        // With no wait window this thread simply blocks until the request is done, and success is
        // judged by the kept error alone.
        m_ConnectDone.Wait(INFINITE);
        std::lock_guard<std::mutex> g(m_ConnectLock);
        ok = m_ConnectError.isEmpty();
    }
    // runWait may return before the request has ended, so the end is waited for here in either
    // case. The event has to stay set after the wait above, or this second one would not return.
    m_ConnectDone.Wait(INFINITE);
    if (m_Connect.joinable())
        m_Connect.join();
    std::lock_guard<std::mutex> g(m_ConnectLock);
    // Both must agree: a wait that ended badly or a kept error makes the connection fail.
    return ok && m_ConnectError.isEmpty() ? 1 : 0;
}

bool G2Base::LaunchConnectThread()
{
    // The std::thread constructor throws system_error when the system cannot start a thread; that
    // becomes false, so the caller can end the wait itself.
    try {
        m_Connect = std::thread([this] { ConnectThread(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Carries out the request number stored by StartConnectThread. Each branch must reach
// EndConnectWait at the bottom, since the waiting thread is released only there. An unknown number
// does nothing and ends without an error.
void G2Base::ConnectThread()
{
    QString error;
    structProfileG2* p = m_Profile;
    switch (m_ConnectRequest) {
    case 1:
        // Only 0 sets the error here. Other results of OpenPort are not turned into one at this
        // point.
        if (OpenPort() == 0)
            error = text(15153, "The receiver did not connect.");
        break;
    case 2:
    case 4:
        // The old correction state is dropped before the link starts, so values from an earlier
        // link are not taken for the new one's.
        m_Working.m_Correction.Reset();
        if (StartDataLink(m_DataLinkAction, m_DataLinkWindow, p ? p->Reference.Latitude : 0.0,
                          p ? p->Reference.Longitude : 0.0, p ? p->Reference.Height : 0.0,
                          p ? p->Reference.ID : -1) == 1) {
            WaitText(G2Text(26484));
            Pause(2000);
        } else {
            WaitText(QStringLiteral("Modem initialization failed."));
            // A start that failed may have been partly carried out, so the link is stopped before
            // the error is reported.
            StopDataLink();
            error = text(26487, "The data link did not start.");
        }
        break;
    case 3:
        SetRoverCorrectionInput(-1);
        StopDataLink();
        break;
    case 5:
        if (GetNtripSourcetableViaReceiver(m_RestartConfirmed) == 0)
            error = text(26488, "The source table could not be read.");
        break;
    case 6:
        // This call reports success with a value other than 0, and the correction state is reset
        // only then.
        if (ConnectNtripViaReceiver(p ? p->NTRIP.CasterMountpoint : "", p ? p->NTRIP.CasterFormat : 0,
                                    p ? p->NTRIP.CasterNMEA : 0) != 0)
            m_Working.m_Correction.Reset();
        else
            error = text(26489, "The caster connection failed.");
        break;
    case 7:
        if (FormatMemory() == 0)
            error = text(35577, "The receiver memory was not formatted.");
        break;
    case 8:
    case 9:
        if ((m_ConnectRequest == 8 ? SetLBandConfig() : GetLBandConfig()) == 1) {
            WaitText(G2Text(26484));
            Pause(1000);
        } else {
            error = QStringLiteral("Configuration problem.");
        }
        break;
    default:
        break;
    }
    EndConnectWait(error);
}

// Opens the port, starts the session, configures the receiver and then starts its position output.
// Gives 1 when all of it succeeded and 0 when it failed; other codes from the Bluetooth search,
// the session or the configuration are passed on unchanged.
int G2Base::OpenPort()
{
    if (!m_Profile)
        return 0;
    structProfileG2& p = *m_Profile;
    // Local copies: the port and rate found for a Bluetooth device are used for this connection,
    // while the profile keeps its -1 and searches again next time.
    int port = p.Port.Port;
    int baud = p.Port.Baud;
    if (port == -1) {
        WaitText(G2Text(26440));
        SaveSettings();
        const int r = m_Port.OpenBluetooth(&port, &baud, p.Port.GetBluetoothAddress(), p.Port.GetBluetoothPIN(),
                                           p.Port.GetBluetoothParameter());
        // Only 0 is reported as an error; another code than 1 returns without a text, but the port
        // found is still remembered.
        if (r == 0) {
            WaitError(text(34911, "The Bluetooth device did not connect."));
            return 0;
        }
        m_BluetoothPort = port;
        if (r != 1)
            return r;
    }
    const QString folder =
        driverServices().programFolder ? driverServices().programFolder() : ::GetProgramFolder();
    m_Port.SetTracePath(folder + QStringLiteral("/TraceGNSS.txt"));

    int result;
    if (p.Mode == 32) {
        result = m_Port.OpenPlayback(folder + QStringLiteral("/DemoNMEA.txt"), 0);
        if (result == 0)
            WaitError(text(15152, "The demo file could not be opened."));
    } else {
        // The inactivity check stays off until the session has been tried, as a receiver that is
        // not yet set up may send nothing. It comes back on below even when the opening failed.
        m_Port.InactivityCheck = 0;
        // A baud of 0 or 1 is not a rate but asks for the search in OpenAutoBaud; 38400, for
        // example, is opened directly. A port still at -1 here is also opened directly.
        if ((baud != 0 && baud != 1) || port == -1) {
            if (m_Port.Open(port, baud, p.Port.DataBits, p.Port.StopBits, p.Port.Parity, m_PortOpenOption, 1, 0,
                            nullptr) == 1) {
                WaitText(G2Text(26428));
                result = OpenSession();
                if (result == 0)
                    WaitError(text(35503, "The receiver does not answer."));
            } else {
                WaitError(text(26490, "The port could not be opened."));
                result = 0;
            }
        } else {
            result = OpenAutoBaud(port, baud);
        }
        m_Port.InactivityCheck = 1;
    }
    if (result != 1)
        return result;

    WaitText(G2Text(26438));
    const int configured = ConfigureReceiver();
    const G2ReceiverModel* model = m_Config ? &m_Config->GetCurrentModel() : nullptr;
    if (model && model->RawLoggingKind != 0) {
        WaitText(G2Text(16686));
        // Called for its effect: it asks the receiver for its log file and keeps the answer,
        // before position output starts. This happens even when the configuration did not succeed.
        IsRawLogging();
    }
    if (configured != 1)
        return configured;
    // Without the service the type counts as 4, so the rover correction input is set.
    const int type = driverServices().instrumentType ? driverServices().instrumentType() : 4;
    if (type == 4) {
        WaitText(G2Text(16687));
        SetRoverCorrectionInput(-1);
    }
    StartPositionOutput();
    if (type == 4 && model && model->KeepLink == 1 && SupportsCorrectionLink() == 1 &&
        driverServices().skipModemSetting && driverServices().skipModemSetting() == 1) {
        WaitText(G2Text(26456));
        Pause(3000);
    }
    return 1;
}

// Tries the rates from the fastest down until a session opens. With baud 1, a switch rate of
// 115200 and a receiver answering at 38400, it fails at 115200 and 57600, finds 38400, switches
// both ends to 115200 and records that; with baud 0 it stays at 38400.
int G2Base::OpenAutoBaud(int port, int baud)
{
    structProfileG2& p = *m_Profile;
    const int switchBaud = m_Config ? int(m_Config->GetCurrentModel().SwitchBaud) : 0;
    static const int rates[] = {115200, 57600, 38400, 19200, 9600, 4800};
    for (int rate : rates) {
        if (m_Port.Open(port, rate, p.Port.DataBits, p.Port.StopBits, p.Port.Parity, m_PortOpenOption, 1, 0,
                        nullptr) != 1) {
            // A port that will not open ends the search, since another rate would not help. Of the
            // two texts the first is the one kept as the reason.
            WaitError(text(26490, "The port could not be opened."));
            WaitError(text(35503, "The receiver does not answer."));
            return 0;
        }
        QString found = CLoadStr(26491);
        // The loaded text is a printf pattern that receives one integer, the rate; a translation
        // must keep exactly that placeholder.
        found = found.isEmpty() ? QStringLiteral("Receiver found at %1 baud").arg(rate)
                                : QString::asprintf(found.toLatin1().constData(), rate);
        WaitText(found);
        if (OpenSession() != 1) {
            m_Port.Close();
            continue;
        }
        int inUse = rate;
        if (baud == 1 && switchBaud != 0 && switchBaud != rate) {
            WaitText(QStringLiteral("Switching connection to %1 baud").arg(switchBaud));
            // A refused switch or a port that cannot follow keeps the detected
            // rate, which is what the profile then records.
            if (SetPortBaudRate(switchBaud) == 1) {
                bool followed = false;
                if (m_Port.SetLineSettings(switchBaud, p.Port.DataBits, p.Port.StopBits, p.Port.Parity) == 1) {
                    // The session is opened a second time to prove that both ends really run at
                    // the new rate before it is recorded.
                    followed = OpenSession() == 1;
                    if (followed)
                        inUse = switchBaud;
                    else
                        m_Port.SetLineSettings(rate, p.Port.DataBits, p.Port.StopBits, p.Port.Parity);
                }
                // Back at the detected rate the receiver must still answer;
                // otherwise nothing can reach it and the connection failed.
                if (!followed && OpenSession() != 1) {
                    m_Port.Close();
                    WaitError(text(35503, "The receiver does not answer."));
                    return 0;
                }
            }
        }
        // The rate found replaces the 0 or 1 in the profile, so the next connection opens directly
        // at it without searching.
        p.Port.Baud = inUse;
        SaveSettings();
        return 1;
    }
    WaitError(text(35503, "The receiver does not answer."));
    return 0;
}

// -------------------------------------------------------------------- reader

void G2Base::ReaderThread()
{
    char frame[kFrameSize];
    // The loop raises m_DataFlow again only after it has lowered it itself; the first rise of a
    // connection is not made here.
    bool inactivitySeen = false;
    for (;;) {
        if (WaitForMultipleEvents({&m_FrameEvent, &m_ReaderStop}, false, INFINITE) != WAIT_OBJECT_0)
            return;
        int length = 0;
        if (m_Port.ReadFrame(frame, &length) != 1)
            continue;
        // The port reports its own state through the same frame queue, as plain text. The exchange
        // makes the tool bar move once per loss, however often the message repeats.
        if (length >= 12 && std::memcmp(frame, "COM_INACTIVE", 12) == 0) {
            if (m_DataFlow.exchange(0) == 1) {
                inactivitySeen = true;
                ToolBarMove();
            }
            continue;
        }
        if (length >= 8 && std::memcmp(frame, "COM_DEAD", 8) == 0) {
            // The port is gone: the receiver is offline before a waiting
            // command ends with no answer.
            if (m_DataFlow.exchange(0) == 1) {
                inactivitySeen = true;
                ToolBarMove();
            }
            // Releases a command waiting in SendAndWaitOnce, which then ends with kNoReply instead
            // of waiting out its time.
            m_PortDead.Set();
            continue;
        }
        if (m_DataFlow.load() == 0 && inactivitySeen) {
            m_DataFlow = 1;
            ToolBarMove();
        }
        // The parsers write a ReplyVerdict; kNoReply stays when the frame
        // answers nothing.
        int verdict = kNoReply;
        int handled;
        // The command this frame is read against; a verdict reached for
        // another (or for none) must not release one sent meanwhile.
        std::uint64_t command;
        {
            std::lock_guard<std::mutex> g(m_CommandLock);
            command = m_CommandSerial;
        }
        // Read once, so the parser chosen here and the tool bar decision at the end of the loop go
        // by the same route.
        const int route = m_ReaderRoute.load();
        switch (route) {
        case 1: handled = ParseRadioReply(frame, length, &verdict); break;
        case 2: handled = ParseCaretReply(frame, length, &verdict); break;
        case 3: handled = ParseModuleTextReply(frame, length, &verdict); break;
        default: handled = ProcessReceivedData(frame, length, &verdict); break;
        }
        if (handled != 1)
            continue;
        if (verdict == kAccepted || verdict == kRefused) {
            std::lock_guard<std::mutex> g(m_CommandLock);
            // The comparison and the Set share one lock. If command 8 is registered while a frame
            // is read against command 7, the numbers differ and the verdict is dropped; if the Set
            // comes first, command 8 clears the event before it is written.
            if (m_CommandSerial == command)
                (verdict == kAccepted ? m_ResponsePass : m_ResponseFail).Set();
        }
        if (route < 1 || route > 3)
            ToolBarMove();
    }
}

// ------------------------------------------------------------------ commands

ReplyVerdict G2Base::SendCommand(const char* command, int length, int wait, int tries, int delayMs)
{
    return SendCommand(command, length, wait, tries, delayMs, {});
}

ReplyVerdict G2Base::SendCommand(const char* command, int length, int wait, int tries, int delayMs,
                                 const QList<QByteArray>& secrets)
{
    // Here wait is in seconds: -1 takes the driver's default, and another negative value means no
    // waiting.
    if (wait == -1)
        wait = m_DefaultWait;
    return sendCommandMs(command, length, wait < 0 ? 0 : wait * 1000, tries, delayMs, secrets);
}

ReplyVerdict G2Base::SendCommandWithinMs(const char* command, int length, int waitMs)
{
    return sendCommandMs(command, length, waitMs < 0 ? 0 : waitMs, 1, 0, {});
}

// The one way a command goes out. The send lock is held over all tries, so only one command at a
// time can be waiting for an answer. A null command, a bad length, a busy lock or a closing driver
// gives kNoReply with nothing sent.
ReplyVerdict G2Base::sendCommandMs(const char* command, int length, int waitMs, int tries, int delayMs,
                                   const QList<QByteArray>& secrets)
{
    if (!command)
        return kNoReply;
    // Length 0 stands for text ended by a zero byte; a command with zero bytes inside must give
    // its length.
    if (length == 0)
        length = int(std::strlen(command));
    if (length < 0 || length > kCommandSize)
        return kNoReply;
    // Another command may hold the lock through its whole reply wait. If that takes more than two
    // seconds, this one is given up.
    if (!m_SendLock.Lock(2000))
        return kNoReply;
    if (m_Closing.IsSet()) {
        // The driver is going: nothing more is sent.
        m_SendLock.Unlock();
        return kNoReply;
    }
    // Registered before the first write, and cleared before the lock is released, so that one
    // command does not clear the entries of the next.
    for (const QByteArray& s : secrets)
        m_Port.AddTraceSecret(s);
    ReplyVerdict code = kNoReply;
    for (int t = 1; t <= tries; ++t) {
        // Only an accepted command ends the tries; a refused one is sent again like an unanswered
        // one. The result is that of the last try, and with tries below 1 nothing is sent.
        if (SendAndWaitOnce(command, length, waitMs, &code) == 1)
            break;
        if (t < tries && delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
    if (!secrets.isEmpty())
        m_Port.ClearTraceSecrets();
    m_SendLock.Unlock();
    return code;
}

ReplyVerdict G2Base::SendCommandLine(const char* text, int length, int wait, int tries, int delayMs)
{
    return SendCommandLine(text, length, wait, tries, delayMs, {});
}

// Adds carriage return and line feed before sending. The length parameter is ignored, the text
// being measured up to its zero byte. It may have at most kCommandSize - 3 bytes, leaving room for
// the line end and the closing zero; longer text is refused, not cut.
ReplyVerdict G2Base::SendCommandLine(const char* text, int, int wait, int tries, int delayMs,
                                     const QList<QByteArray>& secrets)
{
    if (!text)
        return kNoReply;
    char line[kCommandSize];
    const std::size_t n = std::strlen(text);
    if (n + 3 > sizeof line)
        return kNoReply;
    std::memcpy(line, text, n);
    line[n] = '\r';
    line[n + 1] = '\n';
    line[n + 2] = 0;
    return SendCommand(line, 0, wait, tries, delayMs, secrets);
}

int G2Base::SendAndWaitOnce(const char* command, int length, int waitMs, ReplyVerdict* code)
{
    const int oldCheck = m_Port.InactivityCheck.load();
    // A wait longer than the inactivity period would make the port report a silent receiver while
    // it is still working. With a period of 5 s, a wait of 10 s turns the check off for this
    // command and one of 3 s leaves it on.
    const bool changed = waitMs > m_Port.InactivitySeconds.load() * 1000 && oldCheck != 0;
    if (changed)
        m_Port.InactivityCheck = 0;
    if (length == 0)
        length = int(std::strlen(command));
    {
        // The command is kept for the parsers to compare replies with, and the new serial number
        // makes verdicts from frames read earlier count for nothing. The length was checked by
        // sendCommandMs.
        std::lock_guard<std::mutex> g(m_CommandLock);
        m_CommandLength = length;
        std::memset(m_Command, 0, sizeof m_Command);
        std::memcpy(m_Command, command, size_t(length));
        ++m_CommandSerial;
    }
    // Cleared after the serial number changed and before the write: a late verdict for the command
    // before is wiped out, while an answer to this one cannot yet have come.
    m_ResponsePass.Reset();
    m_ResponseFail.Reset();
    m_PortDead.Reset();
    int result = 0;
    if (m_Port.Write(command, length) <= 0) {
        *code = kNoReply;
    } else {
        // The order of the events fixes the results below: index 0 is accepted and 1 is refused. A
        // dead port, a closing driver and a timeout all end as kNoReply.
        const DWORD r = WaitForMultipleEvents({&m_ResponsePass, &m_ResponseFail, &m_PortDead, &m_Closing}, false,
                                              DWORD(waitMs < 0 ? 0 : waitMs));
        if (r == WAIT_OBJECT_0) {
            *code = kAccepted;
            result = 1;
        } else if (r == WAIT_OBJECT_0 + 1) {
            *code = kRefused;
        } else {
            *code = kNoReply;
        }
    }
    {
        std::lock_guard<std::mutex> g(m_CommandLock);
        // An empty command text shows the parsers that no command is pending any more.
        m_Command[0] = 0;
    }
    if (changed)
        m_Port.InactivityCheck = oldCheck;
    return result;
}

int G2Base::WritePort(const char* bytes, int length)
{
    // Not behind the send lock: a command holds it through its whole reply
    // wait, and corrections must reach the receiver meanwhile. The port
    // keeps each write whole, so nothing interleaves with a command.
    if (m_Closing.IsSet())
        return 0;
    return m_Port.Write(bytes, length);
}

// Checks all eight entries before it touches anything, so a bad one leaves the old set running.
// After a good check the cycle is stopped and not restarted; StartCycleCommands does that. The
// bytes are copied, and a length of 0 leaves its slot unused.
int G2Base::SetCycleCommands(const char* const commands[8], const int lengths[8])
{
    for (int i = 0; i < 8; ++i)
        if (lengths[i] < 0 || lengths[i] > kCommandSize || (lengths[i] > 0 && !commands[i]))
            return 0;
    if (StopCycleCommands() == 0)
        return 0;
    std::lock_guard<std::mutex> g(m_CycleLock);
    for (int i = 0; i < 8; ++i)
        m_CycleCommands[i] = lengths[i] > 0 ? QByteArray(commands[i], lengths[i]) : QByteArray();
    return 1;
}

int G2Base::StartCycleCommands(int intervalMs, int waitSeconds)
{
    if (StopCycleCommands() == 0)
        return 0;
    // Interval and wait are written without a lock, which is allowed because the cycle thread has
    // just been joined.
    m_CycleInterval = intervalMs;
    m_CycleWait = waitSeconds == -1 ? 2 : waitSeconds;
    m_CycleStop.Reset();
    m_Cycle = std::thread([this] { CycleCommandThread(); });
    return 1;
}

// The stop event is looked at only between rounds, so this can take as long as the commands of the
// current round. It must not be called on the cycle thread itself.
int G2Base::StopCycleCommands()
{
    if (m_Cycle.joinable()) {
        m_CycleStop.Set();
        m_Cycle.join();
    }
    return 1;
}

void G2Base::CycleCommandThread()
{
    for (;;) {
        // The pause comes before each round, the first included, and the round's own time adds to
        // it. With an interval of 1000 ms and three commands that each wait 2 s unanswered, a
        // round starts about every 7 s.
        if (m_CycleStop.Wait(DWORD(m_CycleInterval)) == WAIT_OBJECT_0)
            return;
        // Copied so that the lock is not held while the commands wait for their answers.
        QByteArray commands[8];
        {
            std::lock_guard<std::mutex> g(m_CycleLock);
            for (int i = 0; i < 8; ++i)
                commands[i] = m_CycleCommands[i];
        }
        for (const QByteArray& c : commands)
            if (!c.isEmpty())
                SendCommand(c.constData(), int(c.size()), m_CycleWait, 1, 1000);
    }
}

// ---------------------------------------------------------------- publishing

void G2Base::PublishPosition(int mode, int notify)
{
    // If a reader holds the data for more than 100 ms, this update is dropped together with its
    // notice, rather than holding up the receiver thread.
    if (!m_GetDataLock.Lock(100))
        return;
    G2DataPosition previous;
    // Saved first, because the copy from m_Working overwrites the grid position, speed and course
    // worked out here for the last position.
    previous.CopyFrom(m_Shared.m_Position, 0);
    m_Shared.CopyFrom(m_Working);
    G2DataPosition& pos = m_Shared.m_Position;
    // Used when only other data, such as satellites, is new: everything is taken over except the
    // position, which stays as last published.
    if (mode == G2KeepPosition) {
        pos.CopyFrom(previous, 1);
    } else if (mode == G2NewPosition) {
        const G2DriverServices& s = driverServices();
        CGPSPosition* service = s.positionService ? s.positionService() : nullptr;
        double n = 0, e = 0, z = 0;
        // Without a position service the code is 4, which is handled below like a conversion that
        // failed.
        const int code =
            service ? service->WgsToGrid(pos.m_Geod.m_Lat, pos.m_Geod.m_Lon, pos.m_Geod.m_Height, &n, &e, &z) : 4;
        pos.m_Cart.m_ConvertResult = code;
        if (code == 1) {
            // The grid values come in metres and are changed to job units before the
            // transformation, which takes east before north.
            if (s.metresToJob) {
                n = s.metresToJob(n);
                e = s.metresToJob(e);
                z = s.metresToJob(z);
            }
            if (s.transformPoint)
                s.transformPoint(&e, &n, &z);
        } else {
            // Outside the range or failed: no grid position at all, never a
            // valid-looking (0,0,0).
            n = e = z = NOVALUE;
        }
        pos.m_Cart.m_East = e;
        pos.m_Cart.m_North = n;
        pos.m_Cart.m_Elev = z;
        pos.m_Cart.m_SdEast = pos.m_Geod.m_SdLon;
        pos.m_Cart.m_SdNorth = pos.m_Geod.m_SdLat;
        pos.m_Cart.m_SdElev = pos.m_Geod.m_SdHeight;

        if (code != 1) {
            // Speed and course start afresh from the next grid point rather
            // than across the gap.
            m_PrevTick = 0;
        } else if (pos.m_SolutionType != 2 && pos.m_Speed == -99 && pos.m_Course == -99) {
            // Reached when the driver gave neither speed nor course, both being -99, and the
            // solution type is not 2: they are then worked out from the last two grid points.
            const std::uint32_t now = G2DataSatelliteList::TickCount();
            // The grid values are in job units by now; they go back to metres so that the speed
            // comes out in metres per second.
            auto back = [&s](double v) { return s.jobToMetres ? s.jobToMetres(v) : v; };
            Pnt here;
            here.SetXYZ(back(e), back(n), back(z));
            if (m_PrevTick == 0) {
                pos.m_Speed = 0;
                pos.m_Course = 0;
                // A tick of 0 means that there is no earlier point, so a clock that happens to
                // read 0 is stored as 1.
                m_PrevTick = now == 0 ? 1 : now;
                m_PrevPoint = here;
            } else if (now == m_PrevTick) {
                // No time has passed: keep the last speed and course.
                pos.m_Speed = previous.m_Speed;
                pos.m_Course = previous.m_Course;
            } else {
                const double de = here.GetX() - m_PrevPoint.GetX();
                const double dn = here.GetY() - m_PrevPoint.GetY();
                // The course runs clockwise from north, hence atan2 with east first. A move of 3 m
                // east and 4 m north in 2000 ms gives about 36.87 degrees and 5 m / 2 s = 2.5 m/s.
                // A receiver standing still has no direction and keeps its last course.
                pos.m_Course = (de == 0 && dn == 0) ? previous.m_Course
                                                    : angles::wrap360(qRadiansToDegrees(std::atan2(de, dn)));
                pos.m_Speed = std::hypot(de, dn) / (double(now - m_PrevTick) * 0.001);
                m_PrevTick = now;
                m_PrevPoint = here;
            }
        }
    }
    m_GetDataLock.Unlock();
    // Called after the lock is released, so a slow listener does not make GetData fail. A kept
    // position is passed on only when the caller asks for G2NoticeAlways.
    if ((mode == G2NewPosition || notify == G2NoticeAlways) && driverServices().onPositionPublished)
        driverServices().onPositionPublished(*this, m_Shared, mode, notify);
}

// Gives 0 and leaves out unchanged when the data cannot be locked within 100 ms. The text is
// detached while the lock is still held.
int G2Base::GetData(G2Data& out)
{
    CSingleLock lock(m_GetDataLock, 100);
    if (!lock.IsLocked())
        return 0;
    out.CopyFrom(m_Shared);
    out.DetachText();
    return 1;
}

// --------------------------------------------------------------- raw logging

int G2Base::IsRawLogging()
{
    // State 0 means not yet asked, 1 not logging and 2 logging. The receiver is asked only in
    // state 0; after that the kept answer is used, and a reply without a file name counts as not
    // logging.
    if (m_RawState == 0) {
        QString name;
        if (GetRawLogFileName(&name) == 1 && !name.isEmpty()) {
            m_RawFile = name;
            m_RawState = 2;
        } else {
            m_RawFile.clear();
            m_RawState = 1;
        }
    }
    return m_RawState == 2 ? 1 : 0;
}

// Sets the state without asking the receiver and leaves the file name as it was.
void G2Base::SetRawLoggingState(int logging)
{
    m_RawState = logging == 1 ? 2 : 1;
}

void G2Base::GetRawLogFile(QString& out)
{
    // Called first so that a state not yet asked for is looked up, which fills m_RawFile.
    IsRawLogging();
    out = m_RawFile;
}

namespace {
int note(const QString& t)
{
    return driverServices().writeRawNote ? driverServices().writeRawNote(t) : 0;
}
} // namespace

int G2Base::StartRawLoggingWithNote(const QString& fileName, int rate, int option)
{
    // A name of more than 99 characters is refused before the receiver is asked, and the known
    // logging state stays as it is.
    if (fileName.size() > 99)
        return 0;
    const QByteArray name = fileName.toLatin1();
    const int r = StartRawLogging(name.constData(), rate, option);
    if (r == 1) {
        m_RawState = 2;
        // Taken back from the Latin-1 bytes, so the kept name is what the receiver was given, even
        // where a character could not be converted.
        m_RawFile = QString::fromLatin1(name);
        note(QStringLiteral("GNSS Raw Data Logging Started: File=%1,Rate=%2mSec").arg(m_RawFile).arg(GetRateMs(rate)));
    } else {
        m_RawState = 1;
        m_RawFile.clear();
    }
    return r;
}

// The file name serves only the note; the stop itself goes to whatever the receiver is logging.
int G2Base::StopRawLoggingWithNote(const QString& fileName)
{
    // Only a stop the receiver accepted is noted; a refused one leaves the
    // receiver logging, and so the state.
    const int r = StopRawLogging();
    if (r != 1)
        return 0;
    note(QStringLiteral("GNSS Raw Data Logging Stopped: File=%1").arg(fileName));
    m_RawState = 1;
    m_RawFile.clear();
    return r;
}

int G2Base::SeedReceiver(G2DataPosGeod* position, int kind)
{
    // Drivers take the record as given and may write into it; without a
    // position they still get a record of their own, never a null.
    G2DataPosGeod none;
    m_SeedKind = kind;
    const int result = SetSeedPosition(static_cast<void*>(position ? position : &none));
    m_SeedKind = 1;
    return result;
}

int G2Base::MarkOccupationText(int kind, const QString& id, const QString& description)
{
    // Named copies keep the bytes alive until MarkOccupation returns, as it receives only pointers
    // into them.
    const QByteArray a = id.toLatin1();
    const QByteArray b = description.toLatin1();
    return MarkOccupation(kind, a.constData(), b.constData());
}

int G2Base::IsTiltSuppressedMode()
{
    return driverServices().toolBarMeasureMode && driverServices().toolBarMeasureMode() == 36 ? 1 : 0;
}

// ------------------------------------------------------------ NMEA satellites

int G2Base::ParseGsaGsv(const QString& sentence, int result, int* verdict)
{
    // Field numbers count from 1, the sentence name being the first. A sentence that is neither
    // GSV nor GSA, or a GSV that does not complete its group, returns the result passed in.
    QString word;
    if (GetField(sentence, 1, word) == 0)
        return result;
    int inView = 0;
    if ((word == u"$GPGSV" || word == u"$GLGSV" || word == u"$GNGSV") && CountFields(sentence) >= 4 &&
        GetFieldInt(sentence, 4, &inView) == 1) {
        int total = 0, number = 0;
        if (GetFieldInt(sentence, 2, &total) == 1 && GetFieldInt(sentence, 3, &number) == 1) {
            if (number == 1)
                m_Satellites.RemoveSystem(G2SysAll);
            // A GSV sentence carries up to four satellites of four fields each: for k = 1 they are
            // fields 9 to 12. A satellite whose number, elevation or azimuth cannot be read is
            // skipped, and the others still count.
            for (int k = 0; k < 4; ++k) {
                int prn = 0, elevation = 0, azimuth = 0;
                if (GetFieldInt(sentence, 5 + 4 * k, &prn) != 1 || GetFieldInt(sentence, 6 + 4 * k, &elevation) != 1 ||
                    GetFieldInt(sentence, 7 + 4 * k, &azimuth) != 1)
                    continue;
                G2DataSatellite s;
                if (prn >= 1 && prn <= 32) {
                    s.m_System = G2SysGps;
                } else if (prn >= 65 && prn <= 96) {
                    s.m_System = G2SysGlonass;
                } else if (prn >= 33 && prn <= 64) {
                    s.m_System = G2SysSbas;
                    // NMEA numbers SBAS satellites from 33, while the list uses their PRNs: 33 +
                    // 87 = 120.
                    prn += 87;
                } else {
                    s.m_System = G2SysNone;
                }
                s.m_Prn = prn;
                s.m_Elevation = elevation;
                s.m_Azimuth = azimuth;
                double signal = 0;
                GetFieldDouble(sentence, 8 + 4 * k, &signal);
                s.m_Signal[0] = signal;
                m_Satellites.AddOrUpdate(s, 0);
            }
            // Only the last sentence of a group publishes, so a half-filled list is not shown. The
            // used marks are set again here because the list was rebuilt from the first sentence
            // on.
            if (number == total) {
                const DataGSA& used = gsaList();
                for (int i = 0; i < used.GetCount(); ++i)
                    m_Satellites.SetUsed(used.GetAt(i), 1, G2SysNone);
                m_Working.m_Satellites.CopyFrom(m_Satellites, 1);
                if (verdict)
                    *verdict = kAccepted;
                PublishPosition(G2KeepPosition, G2NoticeIfNew);
                result = 1;
            }
        }
    }
    if (word == u"$GPGSA" || word == u"$GLGSA" || word == u"$GNGSA") {
        DataGSA& used = gsaList();
        used.Clear();
        // Fields 4 to 15 are the twelve satellite slots of a GSA sentence; empty ones are left
        // out.
        for (int f = 4; f <= 15; ++f) {
            int prn = 0;
            // The same shift by 87 as for GSV; without it the used marks would not find the SBAS
            // satellites in the list.
            if (GetFieldInt(sentence, f, &prn) == 1)
                used.Add(prn >= 33 && prn <= 64 ? prn + 87 : prn);
        }
        G2DataSatelliteList& list = m_Working.m_Satellites;
        double v = 0;
        // A DOP value that cannot be read leaves the earlier one in place.
        if (GetFieldDouble(sentence, 16, &v) == 1)
            list.m_Pdop = v;
        if (GetFieldDouble(sentence, 17, &v) == 1)
            list.m_Hdop = v;
        if (GetFieldDouble(sentence, 18, &v) == 1)
            list.m_Vdop = v;
        list.m_SatsUsed = used.GetCount();
        if (verdict)
            *verdict = kAccepted;
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        return 1;
    }
    return result;
}

// ------------------------------------------------------------ small helpers

int G2Base::HasSatelliteSystems(int mask) const
{
    // Mask 0 asks the opposite question: whether the receiver has no additional systems at all.
    if (mask == 0)
        return m_AdditionalSystems == 0 ? 1 : 0;
    // All systems of the mask must be there. With m_AdditionalSystems at 6, mask 2 gives 1, but
    // mask 3 gives 0 because bit 1 is missing.
    return (m_AdditionalSystems & mask) == mask ? 1 : 0;
}

int G2Base::ForwardRtcmTransformation(const char* bytes, int length)
{
    if (bytes && length > 0)
        m_RtcmMessages.InputData(reinterpret_cast<const unsigned char*>(bytes), length);
    return 1;
}

// Puts the mountpoint, format and GGA setting into the profile and saves it. Without a profile, or
// with a name that is refused, it gives 0 and changes nothing; otherwise the result is that of the
// save.
int G2Base::StoreProfileDevice(const char* mountpoint, int format, int ggaUpload)
{
    if (!m_Profile)
        return 0;
    structNTRIPG2& n = m_Profile->NTRIP;
    // A copy first: callers may hand in the profile's own field.
    const QByteArray name(mountpoint ? mountpoint : "");
    // The name goes into receiver commands: a bad one is refused, not cut.
    if (size_t(name.size()) >= sizeof n.CasterMountpoint || !G2IsSafeMountpointName(name))
        return 0;
    // The field is zeroed first and the name is shorter than the field, so it always ends with a
    // zero byte and nothing of a longer earlier name remains.
    std::memset(n.CasterMountpoint, 0, sizeof n.CasterMountpoint);
    std::memcpy(n.CasterMountpoint, name.constData(), size_t(name.size()));
    n.CasterFormat = format;
    // The format is held in two places of the profile, which are kept equal here.
    m_Profile->Correction.Message = format;
    n.CasterNMEA = ggaUpload;
    return SaveSettings();
}
