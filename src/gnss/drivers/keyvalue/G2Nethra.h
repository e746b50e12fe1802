#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/keyvalue/SicProtocol.h"

// The driver of the receivers that speak the "#sic" key tree: one command
// line, one "@SIC" answer, NMEA and "$PSIC" sentences in between. Five
// command sets; the model and the version command choose one at
// configuration. The port delivers text lines.
class G2Nethra : public G2Base
{
public:
    explicit G2Nethra(CGPSConfig* config = nullptr);
    ~G2Nethra() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override { return 1; }
    int RequestSatelliteInfo() override { return 1; }
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetPositionRate(int code) override { return ApplyPositionRate(code); }
    int SetConstellations(int systems) override;
    int GetConstellations(int* systems) override;
    // --- raw logging, memory and sensors (G2NethraLogging.cpp, G2NethraSensors.cpp)
    int GetMemoryInfo() override;
    int GetRawLogFileName(QString* name) override;
    // name: file and point name; it goes into "#sic" values, so one holding
    // ',', '|' or a control character is refused (0) before anything is sent.
    int StartRawLogging(const char* name, int rateCode, int format) override;
    int StopRawLogging() override;
    int MarkOccupation(int kind, const char* name, const char* description) override;
    int SupportsOccupationNames() override { return 1; }
    int HasTiltSensor() override;
    int SupportsShakeMeasurement() override;
    int SupportsTiltCalibration() override { return 1; }
    int StartTiltCalibration() override;
    int GetTiltCalibrationProgress(int* percent, int*) override;
    int HasTiltCompensation() override;
    int SupportsCompassCalibration() override { return 1; }
    int StartCompassCalibration() override;
    int GetCompassCalibrationProgress(int* percent, int*) override;
    int AppliesDeclinationItself() override { return 1; }
    // Shake measurement on and off: while on, positions come from the
    // receiver's "$PSIC,SMC," and GGA is ignored.
    int AuxCommandA(int, int) override;
    int AuxCommandB() override;
    // --- end of raw logging, memory and sensors
    int ProcessReceivedData(const char* line, int length, int* verdict) override;

    // One "#sic" command (without its line end): CR LF added, then sent
    // and waited for. wait -1: the default wait.
    ReplyVerdict SendSicCommand(const char* command, int wait, int tries, int delayMs);
    ReplyVerdict SendSicCommand(const QByteArray& command, int wait, int tries, int delayMs)
    {
        return SendSicCommand(command.constData(), wait, tries, delayMs);
    }

    int CommandSet() const { return m_CommandSet.load(); }

    // 0 until configuration picks the set; fixed for the connection.
    std::atomic<int> m_CommandSet{0};
    std::uint32_t m_LastModeSwitch = 0;
    std::atomic<int> m_ReportedWorkMode{0};
    std::atomic<int> m_RadioModel{0};
    // ddmmyy of the last ZDA; the controller's date stands in until one came.
    QString m_LastZdaDate;
    QString m_RecordName;
    std::atomic<int> m_TiltCalibrating{0};
    std::atomic<int> m_CompassCalibrating{0};
    std::atomic<int> m_TiltCalibrationPercent{0};
    std::atomic<int> m_CompassCalibrationPercent{0};
    std::atomic<int> m_ShakeMode{0};
    int m_PermittedSystems = 0;

    // --- work mode, base, correction link, radio and modem
    // (G2NethraLink.cpp, G2NethraRadio.cpp) ---
    int StartDataLink(int purpose, HWND, double latitude, double longitude, double height, int id) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int id) override;
    unsigned GetLinkInfoFields() override;
    int SupportsCorrectionLink() override { return 1; }
    int GetBasePosition(double*, double*, double*) override { return 1; }
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int sendGga) override;
    // Two work-mode or data-link switches at least 5 s apart, on the
    // driver's tick clock (G2DataSatelliteList::TickCount).
    void WaitModeSwitchSpacing();
    // "rtcm23", "cmr", "scmrx", "rtcm32" or "rtcm30" for a correction format.
    static QByteArray BaseFormatText(int message);
    // The last item of the older sets' modem set-up: its meaning is not
    // known, so it is a setting (NTRIP group, sealed) with the value the
    // receivers have always been sent.
    static QByteArray ModemSetupCode();
    // True when the value may go into a "#sic" command ('|'-joined lists
    // included); forbidden: extra characters refused beside '|', ',' and
    // control characters. A refusal puts its reason on the wait box.
    bool SafeSicValue(const QByteArray& value, const QString& what, const char* forbidden = "");
    // Seconds of the modem start and the source table; tests shorten them.
    int m_ModemWait = 120;
    int m_SourcetableWait = 20;

private:
    int radioRead();
    int radioWrite();
    int modemSetup();
    int sourcetableViaModem();
    int connectViaModem(const char* mountpoint);
    QList<QByteArray> modemSecrets() const;
    bool modemValuesSafe(bool joinedLogin);
    bool safeMountpoint(const QByteArray& name);
    // A command whose secrets the trace stars (in the receiver's upper-case
    // echo too).
    ReplyVerdict sendSecret(const QByteArray& command, int wait, int tries, const QList<QByteArray>& secrets);
    // The link and radio rows of the reply table: 1 when the row is theirs,
    // with the parser's return in *result and the verdict in *verdict.
    bool parseLinkValue(const sic::Match& m, const QString& line, const QString& pending, int* verdict);
    bool parseRadioValue(const sic::Match& m, const QString& line, int* verdict);
    bool parseLinkCatch(const sic::Match& m, const QString& line, int* result, int* verdict);
    int onWorkMode(const QString& line);
    int onRadioModel(const QString& line, bool uhf);
    int onRadioFrequencies(const QString& line);
    int onRadioChannel(const QString& line);
    int onRadioProtocol(const QString& line);
    int onUhfProtocols(const QString& line);
    int onUhfProtocol(const QString& line);
    int onUhfPower(const QString& line);
    void rebuildProtocols();

protected:
    std::uint32_t Model() const;

private:
    int parseValue(const sic::Match& m, const QString& line, const QString& pending);
    int parseCatch(const sic::Match& m, const QString& line, int* verdict);
    void parseStream(int row, const QString& line);
    void onGga(const QString& s);
    void onBpq(const QString& s);
    void onBaselineVector(const QString& s);
    void onBaselineCovariance(const QString& s);
    int onIdentification(const QString& s);
    int onDeviceInfo(const QString& s);
    int onTracking(const QString& s);
    int onPowerFree(const QString& s);
    // Counted sends: 0 when every one was accepted.
    int sendAll(std::initializer_list<QByteArray> commands, int wait, int tries);
    // --- raw logging, memory and sensors
    int onMemory(bool total, const QString& line);
    int onRecordName(const QString& line);
    int onRecordStatus(const QString& line);
    void onSensorAngles(const QString& line);
    void onShakePosition(const QString& line);
    // The tilt step of a GGA or shake-measurement epoch.
    void applyTiltStep();
    int sendBracketed(const QList<QByteArray>& commands, QString* name = nullptr);
    int startCalibration(const char* command, std::atomic<int>& calibrating);
    bool isTiltSensorModel() const;
    // --- end of raw logging, memory and sensors

    // Bits of the systems the tracking answers named; the query reads them.
    std::atomic<int> m_TrackedSystems{0};
};
