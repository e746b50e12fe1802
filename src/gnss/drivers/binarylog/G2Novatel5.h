#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/NovatelLogLine.h"

class ParameterBlock;
struct RadioModemSetup;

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
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int type, HWND radio, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload) override;
    int GetMemoryInfo() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* fileName, int rateCode, int) override;
    int StopRawLogging() override;
    int MarkOccupation(int kind, const char* pointName, const char*) override;
    int DeleteFiles(const char* name, int) override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // Appends CR LF and sends; model 0x20001 sends it inside module
    // command 11.
    ReplyVerdict SendCommandLine(const char* command, int wait = -1, int tries = 1, int delayMs = 1000);
    virtual int ApplyElevationMask(int angle);

    // "sendhex <port> <count> <hex>" of a modem packet, lower-case hex;
    // empty when the command would pass the receiver's 2000 bytes.
    static QByteArray FormatSendHex(const char* port, const ParameterBlock& packet);
    // A directory entry's date (eight digits) and time (up to six, leading
    // zeros left out); the GPS epoch when they do not read.
    static G2DateTime MakeFileDateTime(const QString& date, const QString& time);

    // The model id of the selected profile, read at each use.
    std::uint32_t Model() const;

    static constexpr int kUsedPrnRoom = 64;

    int m_StopDepth = 0;
    // The correction-link port ("com1", "com2", "aux", "xcom2", "xcom3"),
    // the %s of the link commands; set when the data link starts.
    char m_LinkPort[5] = {};
    QString m_PassText;
    // 1 while a source table comes through the modem (reader and link thread).
    std::atomic<int> m_SourcetableReceiving{0};
    QString m_SourcetableEntry;
    QString m_CurrentFile; // under m_FileLock: the reader writes it
    std::mutex m_FileLock;
    // Written by the satellite request before it sends, read by the reader.
    std::atomic<int> m_CombinedGsa{0};
    int m_UsedPrnCount = 0;
    int m_UsedPrns[kUsedPrnRoom] = {};
    // 1 once a whole version log was read (the GLONASS capability is known).
    std::atomic<int> m_VersionRead{0};
    G2DataPosGeod m_FixedPosition;
    // The radio settings record of the link start running (types 3 and 4).
    RadioModemSetup* m_LinkRecord = nullptr;
    int m_PositionOutput = 0;

protected:
    // The work-mode switch of model 0x30010; 1 when the mode was right.
    int CheckWorkMode();
    // The parser's steps that differ between the OEM4/5 and OEM6 boards.
    virtual void readSatelliteSentences(const novatel::LogLine& line, int* verdict);
    virtual void readVersionLog(const novatel::LogLine& line, int* verdict);
    virtual bool readsPassThrough() const { return true; }
    // The wait for a modem packet's answer, in seconds; tests may shorten it.
    virtual int ModemWait(int seconds) const { return seconds; }
    // The port settings every configuration starts with.
    CGPSSerial& prepareConfiguration();
    // Satellite k (0-3) of a GSV sentence; false when its numbers are not all there.
    bool readGsvSatellite(const QString& sentence, int k, G2DataSatellite* satellite);
    // After the link: the rover input (type 1) or the base output (type 2).
    int startRoleAfterLink(int type, double latitude, double longitude, double height, int stationId);
    // The end of every link start: returns ok.
    int endLinkStart(int ok);
    // The link port's name from the profile's port (another value keeps it).
    void takeLinkPortFromProfile();
    // "com ..." and "interfacemode ..." for the link port; 1 when both were accepted.
    int setUpLinkPort();
    // The pending command as text; empty while nothing waits.
    QString PendingText() const;

    ReplyVerdict sendText(const QByteArray& command) { return SendCommandLine(command.constData()); }
    int linkCommand(const char* format);

private:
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
    void readFileLogs(const novatel::LogLine& line, int* verdict);
    // The data link by model (G2Novatel5Link.cpp); 1 when nothing counted failed.
    int linkModuleBoard(int type);
    int linkDollarModule(int type);
    int linkTextBoard(int type);
    int linkRadioBehindPort(int type);
    int linkModemBehindPort();
    int moduleSignalWait();
    // A modem packet through "sendhex" on the link port. Refused before
    // anything is sent when it cannot go whole; its secrets never reach the trace.
    ReplyVerdict sendPacket(const ParameterBlock* packet, int wait, const QList<QByteArray>& secrets = {});
    ReplyVerdict sendDisconnectPacket(int tries);
    int sourcetableThroughModem();
    int ntripThroughModem(const char* mountpoint, int ggaUpload);
    int moduleCommand(int command, const QByteArray& data, const QList<QByteArray>& secrets = {});
    void readSourcetableLine(const QString& data, int* verdict);
    void endSourcetable(int* verdict);
    void addSourcetableEntry(const QString& line);
    double antennaHeight();
};
