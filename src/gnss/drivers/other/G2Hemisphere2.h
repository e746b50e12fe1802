#pragma once

// Protocol: the "$J" command language of Hemisphere receivers, with NMEA
// 0183 output and the "$BIN" binary message 1.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "gnss/core/G2Base.h"

// The driver of the RTK, L-band and multi-constellation models (and the
// receivers of other makes that speak the same language). Positions come
// from "$BIN" message 1; NMEA adds deviations, satellites and the base id.
// Model 0x40004 reaches the module behind its port C (modem, UHF radio, SD
// card) by "$JRELAY,PORTC," commands, whose replies come back behind the
// same prefix.
//
// Where the L-band record keeps what the parser reads: m_Frequency the
// commanded and m_Frequency2 the used frequency (Hz), m_BaudRate the symbol
// rate, m_CN0 the signal level, m_LockTime the value after the symbol rate,
// m_TrackingState the solution text, m_ServiceName and m_Subscription1/2 the
// service texts, m_Expiry1/2 the two dates, m_ServiceStatus1/2 the remaining
// times, m_ServiceId the text of field 11, m_TextO the signal quality,
// m_CountE the signal value, m_CountF the service status, m_ValuePair[0] the
// correction age; the beam table is m_HpSatellites (frequency key),
// m_SatArray3 (value) and m_SatArray2 (longitude), m_ServiceSatCount rows.
class G2Hemisphere2 : public G2Base
{
public:
    explicit G2Hemisphere2(CGPSConfig* config = nullptr);
    ~G2Hemisphere2() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetPortBaudRate(int baud) override;
    int SetAntenna(QString* = nullptr) override { return 1; }
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestLBandStatus() override { return RequestReferenceInfo(); }
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetHighPrecisionStaticInit(int off) override;
    int SetConstellations(int systems) override;
    int GetConstellations(int* systems) override;
    int ClearReceiverMode() override { return 1; }
    // Model 0x40004 logs to the SD card of its module (port M), the others
    // to their flash (port T).
    int GetMemoryInfo() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* fileName, int rateCode, int) override;
    // The same, leaving the name as the receiver got it (".bin" added).
    int StartRawLogging(QByteArray& fileName, int rateCode);
    int StopRawLogging() override;
    int DeleteFiles(const char* name, int) override;
    int IsMediumPresent();
    int SetSeedPosition(void* position) override;
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SetLBandConfig() override;
    int GetLBandConfig() override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int gga) override;
    int SupportsCorrectionLink() override { return 1; }
    // The settings record of actions 3 and 4 is a RadioModemSetup (L-band:
    // frequency in Hz and data rate).
    int StartDataLink(int action, HWND record, double latitude, double longitude, double height,
                      int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    // 0 on success.
    int SetRadioPower(int on);
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int length) override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    int SendElevationMask(unsigned mask);
    int ProcessBinaryPosition(QByteArrayView block);
    int ProcessTextLine(const QString& line, int* verdict);

    // What the replies left, read under the driver's lock.
    QString ControllerPort() const;
    G2DataPosGeod LocalBase() const;
    QString LogFileName() const;
    int BeamCount() const { return m_BeamCount.load(); }
    int MediumPresent() const { return m_MediumPresent.load(); }
    void SetFileListing(int on) { m_FileListing = on; }
    int ModuleState() const { return m_ModuleState.load(); }
    int ModuleConnection() const { return m_ModuleConnection.load(); }
    int ModuleValue() const { return m_ModuleValue.load(); }
    int AtlasIncluded() const;
    // The satellite systems the "$>JPRN" and "$>JDIFFX" replies reported.
    int ReportedSystems() const { return m_ReportedSystems.load(); }

    // A value for one field of a module command: no comma, '*', '$' or
    // control character. A file name also no '/', '\\' or "..".
    static bool IsSafeValue(const QByteArray& value);
    static bool IsSafeFileName(const QByteArray& name);

protected:
    ReplyVerdict Send(const char* text, int wait = -1);
    ReplyVerdict Send(const QByteArray& text, int wait = -1, int tries = 1, const QList<QByteArray>& secrets = {});
    std::uint32_t Model() const;
    int LinkType() const;

private:
    // What one reply rule made of a line.
    enum class Rule { NotMine, Pass, Fail, NoVerdict };
    class ReplyReader; // the reply rules, a table
    Rule LBeamRules(const QString& line, const QString& f1, const QString& f2, const QString& p1);
    Rule OmsReply(const QString& line);
    Rule MediumRules(const QString& line, const QString& f1, const QString& f2, const QString& p1,
                     const QString& pending);
    Rule ModuleRules(const QString& line, const QString& f1, const QString& f2, const QString& pending);
    Rule RadioReply(const QString& line, const QString& f2);
    void NmeaRules(const QString& line);
    void StartCycle();
    int LinkSteps(int action, RadioModemSetup* record, int* failures);
    void RoverInputSet();
    int RadioLink(int action);
    int GsmLink();
    int LBandLink(int action, RadioModemSetup* record);
    int InternetLink();
    int PollModule(int polls, int wantedState);
    int ConnectModuleNtrip(const char* mountpoint, int gga);
    QByteArray PortName() const;
    bool CheckValues(std::initializer_list<std::pair<const char*, QByteArray>> values);
    // Medium of the model: command prefix, port letter, missing text.
    QByteArray MediumPrefix() const;
    QByteArray LogPort() const;
    int LoggingFailed();

    mutable std::mutex m_StateLock;
    QString m_ControllerPort;
    G2DataPosGeod m_LocalBase;
    QString m_LogFileName;
    std::atomic<int> m_MediumPresent{0};
    std::atomic<int> m_FileListing{0};
    std::atomic<int> m_BeamCount{0};
    std::atomic<int> m_ModuleState{-1};
    std::atomic<int> m_ModuleConnection{-1};
    std::atomic<int> m_ModuleValue{-1};
    // Set by a "$>JRTK,17" reply that gave the local base position.
    std::atomic<int> m_LocalBaseRead{0};
    std::atomic<int> m_ReportedSystems{0};
};
