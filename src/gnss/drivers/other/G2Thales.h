#pragma once

// Protocol: the Ashtech command language: "$PASHS" sets, "$PASHQ" queries,
// "$PASHR" replies (ACK, NAK or data), NMEA GST and GGA, NTRIP source-table
// lines and the binary "$PASHR,VST," block of RTCM 3 transformation messages.

#include <QString>

#include <atomic>
#include <initializer_list>
#include <utility>
#include <cstdint>
#include <mutex>

#include "gnss/core/G2Base.h"

// The driver of the ProMark 500/800 and the SP80. The two differ in many
// commands; every operation branches on the working profile's model.
class G2Thales : public G2Base
{
public:
    static constexpr std::uint32_t kProMark = 0x200001;
    static constexpr std::uint32_t kSP80 = 0x80210001;
    // A field value that goes into a command line: at most this many bytes.
    static constexpr int kMaxFieldLength = 399;

    explicit G2Thales(CGPSConfig* config = nullptr);
    ~G2Thales() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int mode, int apply) override;
    int SetConstellations(int mask) override;
    int ResetReceiver() override;
    int ClearReceiverMode() override { return 1; }
    int GetMemoryInfo() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* site, int rate, int) override;
    int StopRawLogging() override;
    int MarkOccupation(int kind, const char* id, const char* description) override;
    int SupportsOccupationNames() override { return 1; }
    int DeleteFiles(const char* name, int index) override;
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int ggaUpload) override;
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* lat, double* lon, double* height) override;
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // "$PASHS,ELM" then "$PASHS,PEM"; 1 when both are accepted.
    int SendElevationMask(int mask);
    // Satellites of one system from an SP80 block reply; 0 when read, 1
    // without a count.
    int ParseSatelliteBlock(const QString& frame, int system);

    // The base position line: whole degrees run straight into minutes with
    // ten decimals, height with three.
    static QByteArray BasePositionCommand(double latitude, double longitude, double height);
    QByteArray PortLetter() const { return m_PortLetter; }

    std::uint32_t Model() const;
    int FileCount() const { return m_FileCount.load(); }
    int FileIndex() const { return m_FileIndex.load(); }
    int SystemsToSwitchOn() const { return m_SystemsToSwitchOn.load(); }
    int IsOutputOn() const { return m_OutputOn.load(); }
    G2DataPosGeod BasePosition() const;

protected:
    void SetFileIndex(int index) { m_FileIndex = index; }

private:
    ReplyVerdict Send(const char* text, int wait = -1) { return SendCommandLineOnce(text, 0, wait); }
    ReplyVerdict Send(const QByteArray& text, int wait = -1) { return Send(text.constData(), wait); }
    ReplyVerdict SendSecret(const QByteArray& text, int wait, const QList<QByteArray>& secrets)
    {
        return SendCommandLine(text.constData(), 0, wait, 1, 1000, secrets);
    }
    int ListProMarkFiles();
    // Steps of StartDataLink; each returns its sum.
    int LinkPortStep();
    int LinkRadioStep(int action);
    int RadioStepSP80(int action);
    int RadioStepProMark(int action);
    int LinkInternetStep();
    int LinkModemStep();
    int ModemNtrip(const QList<QByteArray>& secrets);
    int ModemDirectIp(const QList<QByteArray>& secrets);
    int BaseMessagesSP80(const QByteArray& letter);
    void BaseMessagesProMark(const QByteArray& letter);
    // False, with a wait-dialog error naming the first, when a value would
    // split or end the "$PASHS" line it goes into.
    bool CheckLinkValues(std::initializer_list<std::pair<const char*, QByteArray>> values);
    void ApplyModelDefaults();

    // Reads one text frame, a function per reply (G2ThalesReplies.cpp).
    class ReplyReader;
    // Reply rules, each for its own kind of frame.
    void ParsePosition(const QString& s);
    void ParseVector(const QString& s);
    int ParseSat(const QString& s);
    void ParsePower(const QString& s, int* verdict, int* handled);
    void ParseIdentity(const QString& s, int* verdict, int* handled);
    void ParseChannelTable(const QString& s, int* verdict, int* handled);
    void ParseRadioSettings(const QString& s, int* verdict, int* handled);
    void ParseRadioSettingsSP80(const QString& s, int* verdict);
    void ParseRadioSettingsProMark(const QString& s, int* verdict);
    // False, nothing taken, for a file time field out of its range.
    bool ParseFls(const QString& s);
    void ParseFilList(const QString& s, int* verdict, int* handled);

    // The receiver port corrections flow through (A, D or none); the
    // correction link sets it.
    QByteArray m_PortLetter;
    // Written by the parser on the reader thread, read by the command
    // threads after their verdict.
    std::atomic<int> m_FileCount{0};
    std::atomic<int> m_FileIndex{-1};
    std::atomic<int> m_SystemsToSwitchOn{0};
    std::atomic<int> m_OutputOn{0};
    // 1 from an unanswered "$PASHQ,DDS" until the reader has marked the
    // correction record as without data; the DDS reply clears it.
    std::atomic<int> m_DdsMissing{0};
    // 1 from an SP80 satellite request until the reader has emptied the list.
    std::atomic<int> m_ClearSatellites{0};
    std::atomic<int> m_DefaultsApplied{0};
    mutable std::mutex m_BaseLock;
    G2DataPosGeod m_BasePosition;
};
