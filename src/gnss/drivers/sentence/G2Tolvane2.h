#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "gnss/drivers/sentence/G2TolvaneBase.h"
#include "platform/win/Sync.h"

// The driver of the newer Tolvane receivers: $PTVQ sentences over a raw
// byte stream that the driver frames itself. This file holds the receive
// path (framing, reply pairing, position, status, device and file replies).
class G2Tolvane2 : public G2TolvaneBase
{
public:
    explicit G2Tolvane2(CGPSConfig* config = nullptr);
    ~G2Tolvane2() override;

    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;
    int HasTiltSensor() override;
    int HasTiltCompensation() override { return HasTiltSensor(); }

    // --- session, set-up and position output (G2Tolvane2Session.cpp) ---
    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stopOutput, int switchOff) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int mode, int) override;
    int SetPositionRate(int code) override { return ApplyPositionRate(code); }
    int SetConstellations(int systems) override;
    int GetConstellations(int* systems) override;
    int SetNmeaOutput(int option, int portKind, int baudBit, int zda, int gga, int gsa, int gsv, int vtg, int gll,
                      int gns, int rmc, int gst) override;
    int GetNmeaOutput(int* option, int* portKind, int* baudBit, int* zda, int* gga, int* gsa, int* gsv, int* vtg,
                      int* gll, int* gns, int* rmc, int* gst) override;
    int SetCutoffAngle(int degrees);
    // The receiver's rate number of a rate bit; 0 (off) for anything else.
    static int NmeaRateNumber(int rateBit);
    // The AMG name of a catalogue antenna the receiver knows; empty when it
    // does not know the code with that mark.
    static QByteArray KnownAntennaName(int code, int modelOffset);

    // --- bubble, tilt and auxiliary commands ---
    int HasReceiverBubbleSetting() override { return 1; }
    int SetReceiverBubble(int on) override;
    int GetReceiverBubble(int* state, int) override;
    int IsTiltCompensationFixed() override { return 1; }
    int AppliesDeclinationItself() override { return 1; }
    int AuxCommandA(int a, int b) override;
    int AuxCommandB() override;
    int AuxCommandC() override;
    int GetAuxState() override { return m_AuxState.load(); }

    // --- RTK input and output, NTRIP through the receiver (G2Tolvane2Rtk.cpp) ---
    int SetRoverCorrectionInput(int on) override;
    int StartBaseOutput(double latitude, double longitude, double height, int id) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int length) override;
    int GetNtripSourcetableViaReceiver(int withDetails) override;
    // format <= 0 and nmea < 0: none given.
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int nmea) override;
    int NeedsNtripRestartConfirm() override;
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    int HandlesLinkInternally(int, int) override { return 1; }

    // --- correction link set-up (G2Tolvane2Link.cpp) ---
    // type: 1 rover, 2 reference, 3 read the internal radio, 4 write it.
    int StartDataLink(int type, HWND, double latitude, double longitude, double height, int id) override;
    int StopDataLink() override;
    // The receiver port of a cable link; 1 when both sentences were accepted.
    int SetCorrectionPort(int instrumentType, const QByteArray& portCode);
    // The receiver's port code of a profile port index (above 7: unchanged).
    static QByteArray PortCodeOf(int port, int linkMode, std::uint32_t model, const QByteArray& unchanged);

    // --- raw and RINEX logging, files, occupations (G2Tolvane2Logging.cpp) ---
    int GetMemoryInfo() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* fileName, int rateBit, int kind) override;
    int StopRawLogging() override;
    int MarkOccupation(int type, const char* pointId, const char*) override;
    int SupportsOccupationNames() override { return m_RinexLogging.load(); }
    int DeleteFiles(const char* name, int) override;
    // The receiver's logging rate text of a rate bit; empty for any other.
    static QByteArray LoggingRateText(int rateBit);
    // The raw log-session folder below KVX (setting "RawSessionFolder" of
    // the group "Tolvane2"; default "Default": the receiver fixes it).
    static QByteArray RawSessionFolderSetting();
    std::atomic<int> m_RinexLogging{0};

    // Where the receiver's own socket listens behind its network link, and
    // the local port it expects the controller to come from. Settings of the
    // group "Tolvane2"; defaults 192.168.253.2, 48888, 48640.
    struct ReceiverSocket
    {
        QString host;
        int port = 0;
        int localPort = 0;
    };
    static ReceiverSocket ReceiverSocketSetting();

    // One complete sentence; 1 when it ended the wait of the pending command,
    // its verdict then in *verdict.
    int ParseReply(const char* sentence, int length, int* verdict);
    // Puts the receiver's last message on the wait box as the link error.
    void ReportReceiverMessage();

    static G2DateTime ParseDateTime(const QString& date, const QString& time)
    {
        return tolvane::ParseDateTime(date, time);
    }
    static double ParseSignedAngle(const QString& text) { return tolvane::ParseSignedAngle(text); }
    static QString FormatBatteryLevel(int level) { return tolvane::FormatBatteryLevel(level); }

    // Largest accepted position latency (ms); any thread.
    void SetLatencyTolerance(double ms);
    double LatencyTolerance() const;

    QString ReceiverConfigName() const;
    QByteArray LogFileName() const;

    // Polled by the operations that wait for them; written on the reader.
    std::atomic<int> m_ModemInitialised{0};
    std::atomic<int> m_InternetConnected{0};
    std::atomic<int> m_CasterConnected{0};
    std::atomic<int> m_ConnectionEstablished{0};
    std::atomic<int> m_DirListingPending{0};
    std::atomic<int> m_LoggingActive{0};
    std::atomic<int> m_ConstellationFlags{0};
    std::atomic<int> m_AuxState{0};
    std::atomic<int> m_NmeaOption{0};
    std::atomic<int> m_RadioTypeCode{0};
    std::atomic<int> m_RadioTypeValue{0};
    std::atomic<int> m_BubbleState{0};
    std::atomic<int> m_NmeaPortBaud{8};
    int m_PermittedSystems = 0;
    // Receiver port code of the correction link (RTK, NET, DPM, PRT); set by
    // the link set-up.
    QByteArray m_PortId = "3";
    // What the source table holds: 0 nothing, 1 names, 2 names with details.
    std::atomic<int> m_SourcetableState{0};
    int m_SourcetableIndex = 0;
    // Corrections go to the receiver's socket instead of its port.
    std::atomic<int> m_SocketPath{0};
    // Read by the set-up operations after their query was answered.
    int m_DialSettings[7] = {};
    double m_AntennaOffsets[4] = {};
    G2DataPosGeod m_BasePosition;

    // One value for the whole program: a late epoch also spoils the next
    // one, even across a reconnect.
    static std::atomic<int> s_PreviousLatency;

protected:
    // Ends the link set-up's waits and sleeps at once; the destructor calls
    // it first.
    void BeginClosing();
    bool Closing() const { return m_Closing.load(); }
    void Pause(int ms) override;
    // Tick count in ms for the position watchdog; tests may stand in.
    virtual std::uint32_t Tick() const;

private:
    // Refuses a value that cannot go into a comma-separated sentence; says why on the wait box.
    bool safeField(const QByteArray& value, int maxLength);
    // Waits up to seconds (1 s steps) for a flag the reader sets.
    bool waitForFlag(const std::atomic<int>& flag, int seconds);
    bool linkRadio(int type, double latitude, double longitude, double height, int id);
    bool linkModem(int type, double latitude, double longitude, double height, int id);
    bool linkModemNetwork(int mobileMode, const QByteArray& device, int deviceMode, bool sim, double latitude,
                          double longitude, double height, int id);
    bool linkModemDialUp(int type, const QByteArray& device, const QByteArray& deviceType, double latitude,
                         double longitude, double height, int id);
    bool linkInternet(int type);
    bool linkModemValuesSafe();
    bool listFiles(int fileType);
    bool fetchSourcetableViaModem(bool withDetails);
    int connectViaModem(const QByteArray& mountpoint, int format);
    int connectViaInternet(const QByteArray& mountpoint, int nmea);
    void switchRtkInputsOff();

    using Handler = void (G2Tolvane2::*)(const tolvane::Fields&, QByteArrayView, Outcome&);
    struct Route
    {
        bool (*matches)(const tolvane::Fields&);
        Handler handler;
    };
    static const Route kRoutes[];

    int latencyTolerance();
    bool epochValid(int latency, bool posReply);

    void onAck(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtm(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onTpv(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onAckTpv(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onZda(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onGsa(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onVtg(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onGga(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onPos(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onSvp(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtd(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtp(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onAckRtp(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtk(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onCtl(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDcf(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onCnf(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDpm(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onPrt(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDct(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onMsg(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onAnt(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onNet(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onBat(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onCfg(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onInf(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onMst(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDir(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onLog(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRol(const tolvane::Fields&, QByteArrayView, Outcome&);
    void applyPosTilt(const tolvane::PosTiltReply& r);
    void applyPosVector(const tolvane::PosVectorReply& r);

    std::atomic<bool> m_Closing{false};
    CEvent m_ClosingEvent{false, true};
    tolvane::Assembler m_Assembler;
    // Guards the tolerance; private so that nothing outside can hold it.
    mutable RecursiveTimedMutex m_LatencyLock;
    double m_LatencyTolerance = 1200.0;
    std::uint32_t m_LastPositionTick = 0;

    // Texts written by the reader and read by the others, under m_TextLock.
    QString m_ReceiverConfigName;
    QByteArray m_LogFileName;
};
