#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "gnss/drivers/sentence/G2PirellaCommon.h"
#include "gnss/drivers/sentence/QbfBlocks.h"

// The driver of the Pirella receivers: set/get/exe/lst command lines judged
// by their "$R" echo and the port prompt, binary "$@" blocks for positions
// and status, and pass-through to the controller (COM1) and the radio or
// cellular modem (COM2) inside the receiver. This file holds the exchange
// and the receive path.
class G2Pirella : public G2PirellaCommon
{
public:
    explicit G2Pirella(CGPSConfig* config = nullptr);
    ~G2Pirella() override;

    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    // --- session, configuration and position output (G2PirellaSession.cpp) ---
    int OpenSession() override;
    int ConfigureReceiver() override;
    // message: when given, the firmware's antenna check may fill it.
    int SetAntenna(QString* message = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override { return 1; }
    int RequestSatelliteInfo() override { return 1; }
    int SetDynamics(int, int) override { return 1; }
    int StartPositionOutput() override;
    int StopOutput() override;
    int GetConstellations(int* systems) override;
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    // "+"-joined mode lists; either may be null or empty.
    int SetPvtMode(const char* add, const char* remove);
    // The 20-character type-and-radome code the firmware knows a catalogue
    // antenna by; "NULL" and blanks for any other.
    static QByteArray AntennaCode(int catalogueId);

    // --- correction link, rover input and base output (G2PirellaLink.cpp) ---
    int StartDataLink(int mode, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int message) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    // --- the cellular modem behind COM2 and NTRIP through it (G2PirellaModem.cpp) ---
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int sendGga) override;
    // Up to five rounds of the model's escape to command mode: 1 when one
    // round was accepted.
    int EscapeModem();
    // 1 for the models with the "at*e2" commands, 2 for the "at+mip" ones,
    // 0 for a model without a modem.
    static int ModemCommandSet(std::uint32_t model);

    // --- raw logging, files, occupations, seed and L-band (G2PirellaLogging.cpp) ---
    int StartRawLogging(const char* fileName, int interval, int) override;
    int MarkOccupation(int kind, const char* pointId, const char* description) override;
    int DeleteFiles(const char* fileName, int) override;
    int SetSeedPosition(void* position) override;
    int SetLBandConfig() override;
    // The receiver's text for a logging interval code; empty for any other.
    static QByteArray IntervalText(int code);

    // Patterns 0-3 of the three GPIO lines; any other sends nothing (1).
    int SetGpioLines(int pattern);
    // Power of the device on COM2, through the controller on COM1; keeps
    // 20 s between two switches, sleeping on the calling thread.
    int SwitchDevicePower(int on);
    // "baud<rate>" for the rates the receiver takes, else empty.
    static QByteArray BaudText(int baud);

    // One command line, CR LF added. wait -1: the default reply wait.
    ReplyVerdict SendLine(const char* text, int wait = -1, int tries = 1, int delayMs = 1000);
    ReplyVerdict SendReceiverLine(const char* text) override { return SendLine(text); }
    // A device command behind the receiver, sent as it stands.
    ReplyVerdict SendDeviceCommand(const char* bytes, int wait = 1);

    // Pass-through to the controller on COM1: the port is joined to ours,
    // exchange runs with the line framed by line feeds, and both are put
    // back whichever way it ends. 1 when the opening and the exchange (its
    // result 1) succeeded.
    int WithControllerPort(const std::function<int()>& exchange);
    // The radio or modem on COM2 (1 open, 0 close): 1 when every command
    // was accepted.
    int ChainModemPort(int open);

    enum ReceiverPort { Com1 = 0, Com2 = 1, Com3 = 2, kPorts = 3 };
    static constexpr int kModeSize = 49;

    // Shared by the sender and the reader: 2 no verdict yet, 0 accepted, 1 refused.
    std::atomic<int> m_ReplyState{2};
    std::atomic<int> m_NtripServerHandshake{0};
    std::atomic<int> m_RestartingLink{0};

    // The reply wait of one source-table listing through the modem, seconds.
    int m_SourcetableWait = 20;

    // Written by the reader, read by the sender after its verdict.
    int m_ModemKind = 0;
    int m_SignalQuality = 99;
    // Read and written by the reader only.
    bool m_AnswerOkPending = false;
    QString m_LastModemReply;
    QByteArray m_PortInputModes[kPorts];
    QByteArray m_PortOutputModes[kPorts];
    QString m_PvtModeText;
    G2DataPosGeod m_StaticPosition;
    QString m_AntennaInfoName;
    double m_AntennaL1Offset = 0;
    double m_AntennaL2Offset = 0;
    int m_AntennaL1OffsetSeen = 0;
    int m_AntennaL2OffsetSeen = 0;
    int m_AntennaOffsetLines = 0;
    int m_ReceiverCapabilities = 0;
    int m_PermittedSystems = 0;
    // The receiver's access file says it offers the L-band service.
    int m_LBandOffered = 0;
    int m_LBandPppFlag = 0;
    QString m_LBandAccessFile;

    // Session and link state, written and read by the operations' threads.
    std::uint32_t m_LastPowerSwitchTime = 0;
    bool m_PowerSwitched = false;
    QByteArray m_CorrectionPortName;
    QByteArray m_CorrectionPortInput = "none";
    int m_AntennaModelApplied = 0;
    int m_ConfiguringReceiver = 0;

    const qbf::Sink& Blocks() const { return m_Blocks; }

    // How often a closed server link started a restart; for tests.
    int RestartsStarted() const { return m_RestartsStarted.load(); }
    void WaitForRestart();

protected:
    std::uint32_t Model() const;
    // Tick count in ms for the power-switch spacing; tests may stand in.
    virtual std::uint32_t Tick() const;
    // Sums the verdicts of lines sent with the default wait; 0: all accepted.
    int SendLines(std::initializer_list<const char*> lines);
    // The reconnect of a restart; runs on the restart thread.
    virtual int RestartLink();
    // Ends early once the driver goes, so that a restart never holds up
    // the destructor for its modem waits.
    void Pause(int ms) override;

private:
    class BlockSink : public qbf::Sink
    {
    public:
        explicit BlockSink(G2Pirella& d) : m_d(d) {}
        G2Data& Work() override { return m_d.m_Working; }
        G2DataHardware& Hardware() override { return m_d.m_Hardware; }
        double AntennaHeight() override;
        bool DataLinkUp() override { return m_d.m_AlertFlag.load() == 1; }
        bool Rover() override;
        int XyzToLlh(double x, double y, double z, double* lat, double* lon, double* height) override;
        void EndOfEpoch() override;
        void ServerLinkClosed() override { m_d.StartRestart(); }

    private:
        G2Pirella& m_d;
    };

    void ReplyVerdictOfLine(const QString& line, const QString& pending, int* handled, int* verdict);
    void ParseTextReply(const QString& line, const QString& pending, int* handled, int* verdict);
    // 1 a battery line read, -1 one with a state no int holds (nothing
    // taken from that battery), 0 no battery line.
    int ReadBatteryLine(const QString& line);
    bool ReadModemLine(const QString& line, const QString& pending, int* verdict);
    bool ReadNtripLine(const QString& line, int* handled, int* verdict);
    void ReadSettingLine(const QString& line, const QString& pending);
    void ReadAntennaInfoLine(const QString& line);
    void ReadDiskLine(const QString& line);
    bool ReadRadioLine(const QString& line, const QString& pending, int* verdict);
    int ClosePassThrough(ReceiverPort device);
    // Link type 8 between the port settings and the rover or base step.
    bool StartModemLink(int mode);
    bool DialE2(const structProfileG2& p);
    bool DialMip(const structProfileG2& p);
    bool OpenConnection(const structProfileG2& p, int mode);
    bool OpenServer(const structProfileG2& p);
    bool OpenSocket(const char* host, int port, int odmWait, int odmTries, int odmPause, bool watchOff);
    // The caster of the profile through the escaped modem; the waits are
    // those of the G24's open command.
    bool OpenCaster(const structProfileG2& p, int odmWait, int odmTries, int odmPause, bool watchOff);
    void SendUpstreamLines(const structProfileG2& p);
    // 1 when every value the modem link or the caster request would carry
    // can be sent; else the wait box says which one cannot.
    bool ModemValuesSendable(const structProfileG2& p, int mobileMode);
    // One modem command: raw bytes or a command line, up to tries times
    // with a pause between. secrets never reach the trace.
    ReplyVerdict Modem(const QByteArray& bytes, int wait = -1, int tries = 1, int pauseMs = 1000,
                       const QList<QByteArray>& secrets = {});
    ReplyVerdict ModemLine(const QByteArray& text, int wait = -1, int tries = 1, int pauseMs = 1000,
                           const QList<QByteArray>& secrets = {});
    ReplyVerdict CasterRequest(const QByteArray& request, int wait, const QList<QByteArray>& secrets);
    void StopModem();
    void clearTable();
    int tableCount();
    void StartRestart();
    void RestartThread();

    BlockSink m_Blocks{*this};
    qbf::Options m_BlockOptions = qbf::Options::First();

    // One restart at a time; the handle is joined before the driver goes.
    std::mutex m_RestartLock;
    std::thread m_RestartThread;
    std::atomic<bool> m_RestartRunning{false};
    std::mutex m_StopLock;
    std::condition_variable m_StopChanged;
    bool m_Stopping = false;
    std::atomic<int> m_RestartsStarted{0};
    // The parser holds it while it writes the working data; any other
    // thread takes it to write or publish that data.
    std::mutex m_WorkLock;
    // The reader fills the source table while the caller's fetch may empty
    // it after a failed request.
    std::mutex m_TableLock;
};
