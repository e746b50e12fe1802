#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

#include "coordsys/RTCMTransformation.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Data.h"
#include "gnss/core/G2DataRadioConfig.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/RadioModemSetup.h"
#include "link/CGPSSerial.h"
#include "link/COMSetting.h"
#include "link/ReplyVerdict.h"
#include "platform/win/Sync.h"
#include "tools/Pnt.h"

class CGPSConfig;
class CGPSPosition;

// What G2Base::PublishPosition does with the working record's position.
enum G2PublishMode : int
{
    G2KeepPosition = 0, // the last published position stays; the rest is new
    G2NewPosition = 1,  // the working position, converted to the grid
};
// When the manager hears of a publish.
enum G2PublishNotice : int
{
    G2NoticeIfNew = 0,  // only of a new position
    G2NoticeAlways = 1, // also of a kept one: new sensor values
};

class G2Base;
struct structProfileG2;

// What the driver base needs of the program above it. The application fills
// it at start-up; an empty member gives the fall-back noted beside it.
struct G2DriverServices
{
    // The wait box of a connect request (UI thread) and its worker side.
    // Empty runWait: the caller blocks until the connection thread ends.
    std::function<bool(const QString& title, const QString& text)> runWait;
    std::function<void(const QString&)> setWaitText;
    std::function<void(const QString&)> setWaitError;
    // A notice the wait box keeps beside its text (a radio that does not
    // match the model, say); empty: nothing shown.
    std::function<void(const QString&)> setWaitNotice;
    std::function<void(const QString&)> endWait;
    // Empty: the platform's program folder.
    std::function<QString()> programFolder;
    // Empty: 4, a GNSS rover.
    std::function<int()> instrumentType;
    // Settings.xml after a profile change; empty: 1, nothing saved.
    std::function<int()> saveSettings;
    // Redraw request to the instrument tool bar; empty: nothing.
    std::function<void()> postToolBarMove;
    // The manager's conversion service that turns published positions into
    // the job grid. Empty or null: no conversion, result 4.
    std::function<CGPSPosition*()> positionService;
    // Job distance unit <-> metres; empty: the job works in metres.
    std::function<double(double)> metresToJob;
    std::function<double(double)> jobToMetres;
    // The job's local transformation on a grid point in the job's unit;
    // empty: published grid points are not transformed.
    std::function<void(double* e, double* n, double* z)> transformPoint;
    // The manager's checks on a published position (reader thread, data
    // lock released); empty: nothing is told.
    std::function<void(G2Base& driver, const G2Data&, int mode, int notify)> onPositionPublished;
    // A comment line in the job's raw file; empty: nothing written, 0.
    std::function<int(const QString&)> writeRawNote;
    // The manager's GPSSkipModemSetting; empty: 0.
    std::function<int()> skipModemSetting;
    // The tool bar's measurement mode (36 = tilt offset); empty: 0.
    std::function<int()> toolBarMeasureMode;
    // A title and text for the instrument message bar (any thread); empty:
    // nothing shown.
    std::function<void(const QString& title, const QString& text)> postBarMessage;
    // A one-button message box with its button's images (UI thread, the
    // caller waits until it closes); empty: nothing shown.
    std::function<void(const QString& title, const QString& text, int image, int disabledImage)> showMessage;
};
G2DriverServices& driverServices();

// Takes correction data from a second serial link of the controller and
// passes it to the receiver through its driver.
class G2Serial
{
public:
    G2Serial();
    virtual ~G2Serial();
    G2Serial(const G2Serial&) = delete;
    G2Serial& operator=(const G2Serial&) = delete;

    int Start(int port, int baud, int dataBits, int stopBits, int parity, const QString& btAddress,
              const QString& btPin, const QString& btParameter, int mode);
    void Stop();
    int IsForwarding() const { return m_thread.joinable() ? 1 : 0; }

    G2Base* m_Owner = nullptr;
    CGPSSerial m_Port;
    COMSetting m_Settings;
    int m_Mode = 0;

private:
    void StartForwardThread();
    void StopForwarding();
    void ForwardThread();

    // Private to this object: no other process can open and set them.
    CEvent m_frame{false, false};
    CEvent m_stop{false, false};
    std::thread m_thread;
};

// The PRNs the last GSA sentence of one system reports as used.
class DataGSA
{
public:
    DataGSA();
    virtual ~DataGSA() = default;
    void Clear();
    void Add(int prn);
    int GetAt(int index) const;
    void ApplyUsed(G2DataSatelliteList& list, int system) const;
    int GetCount() const { return m_Count; }

    static constexpr int kCapacity = 30;

private:
    int m_Prn[kCapacity] = {};
    int m_Count = 0;
    std::uint32_t m_Stamp = 0;
};

// When the GSV group of each system last completed.
class DataGSV
{
public:
    DataGSV() = default;
    virtual ~DataGSV() = default;
    void MarkSystem(int system);
    int IsNewestSystem(int system) const;

private:
    std::uint32_t m_LastMark = 0;
    std::uint32_t m_Completed[5] = {};
};

// The abstract GNSS receiver driver: the receiver port, the reader, connection
// and cyclic-command threads, send-and-wait, publishing of the working
// receiver data, and the operations every driver may override (87 virtual
// operations, the destructor first; the base answers "not supported").
class G2Base : public G2BaseHelpers
{
public:
    explicit G2Base(CGPSConfig* config = nullptr);
    ~G2Base() override;
    G2Base(const G2Base&) = delete;
    G2Base& operator=(const G2Base&) = delete;

    // --- the driver interface, in slot order (slot 0 is the destructor) ---
    virtual int OpenSession() { return 0; }
    virtual int ConfigureReceiver() { return 0; }
    virtual int PowerOff(int, int) { return 0; }
    virtual int SetPortBaudRate(int) { return 0; }
    // 0 refused; a driver may say why in *error.
    virtual int SetAntenna(QString* error = nullptr) { return 0; }
    virtual int SetElevationMask() { return 0; }
    virtual int RequestReceiverInfo() { return 0; }
    virtual int RequestReferenceInfo() { return 0; }
    virtual int RequestLBandStatus() { return 0; }
    virtual int RequestServiceStatus(int, int) { return 0; }                 // 10
    virtual int RequestSatelliteInfo() { return 0; }
    virtual int StartPositionOutput() { return 0; }
    virtual int UnusedCapabilityFlag() { return 0; }
    virtual int StopOutput() { return 0; }
    virtual int SetDynamics(int, int) { return 0; }
    virtual int SetHighPrecisionStaticInit(int) { return 0; }
    virtual int SetPositionRate(int) { return 0; }
    virtual int SetConstellations(int) { return 0; }
    virtual int GetConstellations(int* systems);
    virtual int SetGlonassBiasMode(int, int, double) { return 0; }           // 20
    virtual int GetGlonassBiasMode(int*, int*, double*) { return 0; }
    virtual int SupportsGlonassBias() { return 0; }
    virtual int SetNmeaOutput(int, int, int, int, int, int, int, int, int, int, int, int) { return 0; }
    virtual int GetNmeaOutput(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*) { return 0; }
    virtual int ResetReceiver() { return 0; }
    virtual int ClearReceiverMode() { return 0; }
    virtual int GetMemoryInfo() { return 0; }
    virtual int RequestFileList() { return 0; }
    virtual int GetRawLogFileName(QString*) { return 0; }
    virtual int FormatMemory() { return 0; }                                 // 30
    virtual int StartRawLogging(const char*, int, int) { return 0; }
    virtual int StopRawLogging() { return 0; }
    virtual int SetLoggingAutoStart(int) { return 0; }
    virtual int GetLoggingAutoStart(int*) { return 0; }
    virtual int MarkOccupation(int, const char*, const char*) { return 0; }
    virtual int SupportsOccupationNames() { return 0; }
    // The file's single-byte name and its index in the file list, or "*" and -1 for all.
    virtual int DeleteFiles(const char*, int) { return 0; }
    virtual int RequestLogSessions(void*) { return 0; }
    virtual int SetLogSession(void*) { return 0; }
    // The argument is the G2DataPosGeod to seed with; a driver that serves
    // more seed requests reads their kind from SeedKind().
    virtual int SetSeedPosition(void*) { return 0; }                         // 40
    virtual int ResetRtk() { return 0; }
    virtual int CanResetRtk() { return 0; }
    virtual int SetLBandConfig() { return 0; }
    virtual int GetLBandConfig() { return 0; }
    virtual int NeedsNtripRestartConfirm() { return 0; }
    virtual int GetNtripSourcetableViaReceiver(int) { return 0; }
    virtual int ConnectNtripViaReceiver(const char*, int, int) { return 0; }
    virtual int SupportsCorrectionLink() { return 0; }
    virtual int StartDataLink(int, HWND, double, double, double, int) { return 0; }
    virtual int StopDataLink() { return 0; }                                 // 50
    virtual int SetRoverCorrectionInput(int) { return 0; }
    virtual int StartBaseOutput(double, double, double, int) { return 0; }
    virtual int GetBasePosition(double*, double*, double*) { return 0; }
    virtual unsigned GetLinkInfoFields() { return 0x7F; }
    virtual int SendCorrectionData(const char*, int) { return 0; }
    virtual int SendNativeCorrectionData(const char*, int) { return 0; }
    virtual int HandlesLinkInternally(int, int) { return 0; }
    virtual int HasReceiverBubbleSetting() { return 0; }
    virtual int SetReceiverBubble(int) { return 0; }
    virtual int GetReceiverBubble(int*, int) { return 0; }                   // 60
    virtual int UsesExternalCalibrationTool() { return 0; }
    virtual int IsTiltCompensationFixed() { return 0; }
    virtual int GetSensorCalibrationDate(int*, int*, int*, int*, int*, int*) { return 0; }
    virtual int HasTiltSensor() { return 0; }
    virtual int SupportsShakeMeasurement() { return 0; }
    virtual int SupportsTiltCalibration() { return 0; }
    virtual int StartTiltCalibration() { return 0; }
    virtual int CanCancelTiltCalibration() { return 0; }
    virtual int CancelTiltCalibration() { return 0; }
    virtual int TiltCalibrationNeedsFinish() { return 0; }                   // 70
    virtual int FinishTiltCalibration() { return 0; }
    virtual int GetTiltCalibrationProgress(int*, int*) { return 0; }
    virtual int HasTiltCompensation() { return 0; }
    virtual int SupportsCompassCalibration() { return 0; }
    virtual int StartCompassCalibration() { return 0; }
    virtual int CanCancelCompassCalibration() { return 0; }
    virtual int CancelCompassCalibration() { return 0; }
    virtual int CompassCalibrationNeedsFinish() { return 0; }
    virtual int FinishCalibration() { return 0; }
    virtual int GetCompassCalibrationProgress(int*, int*) { return 0; }      // 80
    virtual int AppliesDeclinationItself() { return 0; }
    virtual int ProcessReceivedData(const char*, int, int*) { return 0; }
    virtual int AuxCommandA(int, int) { return 0; }
    virtual int AuxCommandB() { return 0; }
    virtual int AuxCommandC() { return 0; }
    virtual int GetAuxState() { return 0; }                                  // 86

    // Seeds the receiver: kind 1 applies the position, 2 and 3 are the
    // satellite service's own requests (no position; an empty record goes).
    int SeedReceiver(G2DataPosGeod* position, int kind);
    int SeedKind() const { return m_SeedKind; }

    // --- connection ---
    // 1 when the connection thread ended the wait without an error text.
    int StartConnectThread(int request, const QString& title);
    int OpenPort();

    // --- commands (Part of every driver's wrappers) ---
    static constexpr int kCommandSize = 2000;
    // kNoReply also when the send lock was not had, no try was made or the
    // command is too long. secrets: byte ranges the trace writes as '*'
    // (APN, passwords).
    ReplyVerdict SendCommand(const char* command, int length, int wait, int tries, int delayMs);
    ReplyVerdict SendCommand(const char* command, int length, int wait, int tries, int delayMs,
                             const QList<QByteArray>& secrets);
    // One text line: CR LF appended, then SendCommand. length is ignored
    // (callers pass 0); a text with no room for its CR LF is not sent (kNoReply).
    ReplyVerdict SendCommandLine(const char* text, int length, int wait, int tries, int delayMs);
    // The same with byte ranges the trace stars, as SendCommand takes them.
    ReplyVerdict SendCommandLine(const char* text, int length, int wait, int tries, int delayMs,
                                 const QList<QByteArray>& secrets);
    // One try with a wait in milliseconds: for the waits a setting shortens.
    ReplyVerdict SendCommandWithinMs(const char* command, int length, int waitMs);
    ReplyVerdict SendCommandLineOnce(const char* text, int length, int wait)
    {
        return SendCommandLine(text, length, wait, 1, 1000);
    }
    // Raw bytes (corrections, lines that want no reply), written at once
    // even while a command waits for its reply; 0 once the driver closes.
    int WritePort(const char* bytes, int length);
    int SetCycleCommands(const char* const commands[8], const int lengths[8]);
    int StartCycleCommands(int intervalMs, int waitSeconds);
    int StopCycleCommands();

    // Runs a request on the driver's own request thread and returns at
    // once, so that a screen polling a silent receiver is never held up by
    // the command's wait. False, nothing run, while the previous request has
    // not finished: requests never overlap. Shutdown waits for the thread.
    bool PostRequest(std::function<void(G2Base&)> request);
    bool IsRequestRunning() const { return m_RequestBusy.load(); }

    // --- publishing ---
    // mode: G2KeepPosition or G2NewPosition (any other value copies the
    // working position as it is); notify: a G2PublishNotice.
    void PublishPosition(int mode, int notify);
    int GetData(G2Data& out);

    // --- raw logging ---
    int IsRawLogging();
    void SetRawLoggingState(int logging);
    void GetRawLogFile(QString& out);
    int StartRawLoggingWithNote(const QString& fileName, int rate, int option);
    int StopRawLoggingWithNote(const QString& fileName);
    int MarkOccupationText(int kind, const QString& id, const QString& description);
    int IsTiltSuppressedMode();

    // --- NMEA satellites ---
    int ParseGsaGsv(const QString& sentence, int result, int* verdict);

    // --- small member helpers ---
    int HasSatelliteSystems(int mask) const;
    int ForwardRtcmTransformation(const char* bytes, int length);
    int StoreProfileDevice(const char* mountpoint, int format, int ggaUpload);

    // --- alternative reply parsers (routes 1-3) ---
    virtual int ParseRadioReply(const char* reply, int length, int* verdict);
    virtual int ParseCaretReply(const char* reply, int length, int* verdict);
    virtual int ParseModuleTextReply(const char* reply, int length, int* verdict);

    // --- radio modems behind the receiver port (G2RadioModem.cpp) ---
    // kind: the modem's command dialect (the profile's radio type). 1 done.
    int QueryRadioModem(int kind);
    int ApplyRadioModemSettings(int kind);
    int QueryModemSettings(int kind, const char* prefix, RadioModemSetup* out);
    int SetFrequencyHoppingModem(int kind, const char* prefix, int hoppingType, int value, int unused,
                                 int powerMw, RadioModemSetup* setup);
    // The offered powers for a modem whose limits are low and high (mW).
    // names Watts: the fixed steps of a watt and more are named in watts
    // ("1 W"), as the profile's radio page lists them.
    enum class PowerNames { Milliwatts, Watts };
    static void FillPowerList(G2DataRadioConfig& config, int low, int high, PowerNames names = PowerNames::Milliwatts);

    // --- auxiliary modules behind the receiver port (G2ModuleFrames.cpp) ---
    // 1 when the module accepted the command. wait is used for command 11
    // only; reply/replyLength receive the stored reply frame when given.
    int SendCaretFrame(int command, const char* data, int length, int wait, char* reply, int* replyLength);
    // The same with texts in the data (log-ins, passwords) that the trace stars.
    int SendCaretFrame(int command, const char* data, int length, int wait, char* reply, int* replyLength,
                       const QList<QByteArray>& secrets);
    int SendDollarFrame(int command, const char* data, int length);
    void SetInternetRelayPaused(int resume);
    int ConfigureGsmModule();
    int CloseGsmModule();
    int SetGsmModuleServer();
    int SetGsmModuleClient(const char* mountpoint, int gga);

    // Closes the port and ends the reader, cyclic and forwarding threads.
    // Every driver class that overrides what these threads call (parsers,
    // correction operations) calls it first in its destructor, so that no
    // thread calls into a part already destroyed; the base destructor calls
    // it again.
    void Shutdown();

    int IsDataFlowing() const { return m_DataFlow.load(); }
    CGPSSerial& Port() { return m_Port; }
    structProfileG2* GetProfile() const { return m_Profile; }
    void SetConfig(CGPSConfig* config);
    G2Serial& SerialForwarder() { return m_Serial; }
    G2Internet& Internet() { return m_Internet; }
    // The transformation messages received with the corrections.
    CRTCMTransformaitonMessages& RtcmMessages() { return m_RtcmMessages; }

    // Members drivers and callers read and set directly.
    G2Data m_Working;
    std::uint32_t m_ModelId = 0;
    int m_DefaultWait = 5;
    // Set by the UI and connection threads, read by the position checks on
    // the reader thread.
    std::atomic<int> m_PositionRate{0};
    std::atomic<int> m_ReaderRoute{0};
    int m_ElevationMask = 0;
    std::atomic<int> m_AlertFlag{0}; // 1 while the correction data link runs
    int m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysSbas;
    int m_Constellations = 0;
    int m_AdditionalSystems = 0;
    // 8 once the receiver's version log names a GLONASS card, else 0.
    std::atomic<int> m_GlonassCapable{0};
    int m_PortOpenOption = 0;
    int m_BluetoothPort = 0;
    G2DataSatelliteList m_Satellites;
    int m_DataLinkAction = 0;   // link role of the next start: 1 rover, 2 reference
    HWND m_DataLinkWindow = 0;  // second link parameter of the next start
    // Set by the reference-start dialogs once the base position is chosen;
    // until then the link page may not start a reference link.
    int m_ReferencePositionSet = 0;
    int m_RestartConfirmed = 1;
    // The dialect of the radio exchange running (1: none); read by the reader.
    std::atomic<int> m_RadioKind{1};
    RadioModemSetup m_ModemSetup;
    G2DataHardware m_Hardware;
    G2DataRadioConfig m_RadioConfig;
    G2DataMobileConfig m_MobileConfig;
    G2DataLBandConfig m_LBandConfig;
    G2DataNTRIPSourcetable m_Sourcetable;
    G2DataFileList m_FileList;
    G2DataFileListCHC m_FileListCHC;
    G2DataTiltCompass m_TiltCompass;
    CRTCMTransformaitonMessages m_RtcmMessages;
    char m_ModuleBuffer[kCommandSize] = {};
    int m_ModuleLength = 0;
    QString m_ModuleText;
    // Set only while "NETHRA,OPEN" waits (source-table fetch, NTRIP client).
    std::atomic<int> m_SourcetableFetch{0};
    std::atomic<int> m_NtripOpening{0};

protected:
    // The rate-code body several families share: keep the code, then stop and
    // restart the output so the new rate takes effect. Always 1.
    int ApplyPositionRate(int code);
    void ConnectThread();
    void ReaderThread();
    void CycleCommandThread();
    ReplyVerdict sendCommandMs(const char* command, int length, int waitMs, int tries, int delayMs,
                               const QList<QByteArray>& secrets);
    int SendAndWaitOnce(const char* command, int length, int waitMs, ReplyVerdict* code);
    // One module text command (CR LF added unless raw).
    ReplyVerdict SendModuleText(const QByteArray& command, int wait = -1, const QList<QByteArray>& secrets = {},
                       bool raw = false);
    ReplyVerdict ModuleCsq();
    // Radio exchange steps: a text command with CR LF, a binary command
    // with its sum byte, and typed escape characters.
    ReplyVerdict RadioText(const QByteArray& command, int wait = -1);
    ReplyVerdict RadioSum(std::initializer_list<int> bytes, int wait = -1);
    void RadioTyped(char c);
    int RadioEscape(const QByteArray& escape, int tries, bool cleanEachTry);
    int ProbeRadioPower(int kind, int* low, int* high);
    int QueryRadioDialect(int kind);
    int ApplyRadioDialect(int kind);
    int WriteModem(int kind, const QByteArray& prefix, int hoppingType, int value, int powerMw);
    int ReadModem(int kind, const QByteArray& prefix);
    // Lets a test or a fuzz harness hand the reply parsers a command as if
    // it had just been sent.
    void SetLastCommand(const char* bytes, int length);
    // A copy of the command waiting for its verdict (empty while none
    // waits), taken under the command's lock so that the reader may ask
    // while the sender ends its wait.
    QByteArray PendingCommand() const;
    // The whole command buffer as last written (its first byte is 0 once the
    // wait has ended), under the same lock.
    QByteArray LastCommandBytes() const;
    CGPSConfig* Config() const { return m_Config; }
    QByteArray ModuleGgaCommand();
    int OpenAutoBaud(int port, int baud);
    void WaitText(const QString& text);
    void WaitError(const QString& text);
    void WaitNotice(const QString& text);
    // Through the driver services; the images default to the prompt's OK button.
    void ShowMessage(const QString& title, const QString& text, int image = 594, int disabledImage = 628);
    // Pause of the connection thread; tests may shorten it.
    virtual void Pause(int ms);
    // Starts the connection thread; false when the system refused a thread.
    virtual bool LaunchConnectThread();

private:
    void StopReaderThread();
    void EndConnectWait(const QString& error);
    void ToolBarMove();
    int SaveSettings();

    CGPSSerial m_Port;
    CEvent m_FrameEvent{false, false};
    CMutex m_GetDataLock;
    G2Data m_Shared;
    structProfileG2* m_Profile = nullptr;
    CGPSConfig* m_Config = nullptr;
    G2Serial m_Serial;
    G2Internet m_Internet;
    std::atomic<int> m_DataFlow{1};

    // Verdict and stop events; private to this object so that nothing
    // outside can forge a verdict.
    CEvent m_ResponsePass{false, false};
    CEvent m_ResponseFail{false, false};
    CEvent m_PortDead{false, true};
    CEvent m_Closing{false, true};
    CMutex m_SendLock;
    char m_Command[kCommandSize + 1] = {};
    int m_CommandLength = 0;
    // Counts the commands stored for their verdict, under m_CommandLock.
    std::uint64_t m_CommandSerial = 0;
    mutable std::mutex m_CommandLock;
    // Part of a modem answer split over "#PASS" logs.
    QString m_PassFragment;

    CEvent m_ReaderStop{false, false};
    std::thread m_Reader;
    std::mutex m_RequestLock;
    std::thread m_RequestThread;
    std::atomic<bool> m_RequestBusy{false};

    CEvent m_CycleStop{false, false};
    std::thread m_Cycle;
    std::mutex m_CycleLock;
    QByteArray m_CycleCommands[8];
    int m_CycleInterval = 0;
    int m_CycleWait = 2;

    int m_RawState = 0;
    QString m_RawFile;

    int m_ConnectRequest = 0;
    std::thread m_Connect;
    CEvent m_ConnectDone{false, true};
    QString m_ConnectError;
    std::mutex m_ConnectLock;

    std::uint32_t m_PrevTick = 0;
    Pnt m_PrevPoint;
    int m_SeedKind = 1;
};
