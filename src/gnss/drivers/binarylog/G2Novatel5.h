#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/NovatelLogLine.h"

// The driver of NovAtel OEM4 and OEM5 boards and of the receivers built on
// them: text commands answered by "<OK"/"<ERROR", ASCII and binary logs and
// NMEA sentences. Models 0x20001 and 0x30010 reach the board through a
// module (caret and dollar frames).
class G2Novatel5 : public G2Base
{
public:
    explicit G2Novatel5(CGPSConfig* config = nullptr);
    ~G2Novatel5() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetPortBaudRate(int baud) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestLBandStatus() override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int kinematic, int apply) override;
    int SetHighPrecisionStaticInit(int off) override;
    int SetConstellations(int mask) override;
    int ResetReceiver() override;
    int ClearReceiverMode() override;
    int SetSeedPosition(void* seed) override;
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SetLBandConfig() override;
    int GetLBandConfig() override;
    // pending: the board's own data link (StartDataLink, StopDataLink) is not
    // built; until it is, no link is offered that could only fail.
    int SupportsCorrectionLink() override { return 0; }
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // Appends CR LF and sends; model 0x20001 sends it inside module
    // command 11.
    ReplyVerdict SendCommandLine(const char* command, int wait = -1, int tries = 1, int delayMs = 1000);
    int ApplyElevationMask(int angle);

    // The model id of the selected profile, read at each use.
    std::uint32_t Model() const;

    static constexpr int kUsedPrnRoom = 64;

    int m_StopDepth = 0;
    // The correction-link port ("com1", "com2", "aux", "xcom2", "xcom3"),
    // the %s of the link commands; set when the data link starts.
    char m_LinkPort[5] = {};
    QString m_PassText;
    int m_SourcetableReceiving = 0;
    QString m_SourcetableEntry;
    QString m_CurrentFile;
    // Written by the satellite request before it sends, read by the reader.
    std::atomic<int> m_CombinedGsa{0};
    int m_UsedPrnCount = 0;
    int m_UsedPrns[kUsedPrnRoom] = {};
    // 1 once a whole version log was read (the GLONASS capability is known).
    std::atomic<int> m_VersionRead{0};
    G2DataPosGeod m_FixedPosition;
    int m_PositionOutput = 0;

protected:
    // The work-mode switch of model 0x30010; 1 when the mode was right.
    int CheckWorkMode();
    // The pending command as text; empty while nothing waits.
    QString PendingText() const;

private:
    ReplyVerdict sendText(const QByteArray& command) { return SendCommandLine(command.constData()); }
    int linkCommand(const char* format);
    void readBinary(const char* frame, int length);
    void readBestPos(const novatel::LogLine& line);
    void readPsrDop(const novatel::LogLine& line);
    void readBaselineXyz(const novatel::LogLine& line);
    void storePositionTime(int week, double seconds);
    int readGsa(const novatel::LogLine& line, bool combined, int* verdict);
    int readGsv(const novatel::LogLine& line, bool glonass, int* verdict);
    void endSatelliteEpoch();
    int readVersion(const novatel::LogLine& line);
    int readStatusLogs(const novatel::LogLine& line, int* verdict);
    int readLBandLogs(const novatel::LogLine& line, int* verdict);
    int readPassThrough(const novatel::LogLine& line, int* verdict);
    void readSourcetableLine(const QString& data, int* verdict);
    double antennaHeight();
};
