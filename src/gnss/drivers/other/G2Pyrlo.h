#pragma once

// Protocol: Pyrlo receivers' bracketed command words ("[WORD]args" CR LF,
// answered "[WORD]...", "[OK]WORD" or "[??]"), binary messages whose name
// ends in B, and "[PACKB]" correction packets, both checked by CRC-16/XMODEM.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "gnss/core/G2Base.h"

// Where this driver keeps the L-band settings and status the shared records
// have no named field for:
// - m_LBandConfig: m_Modes[0] the Skelvar flag (the task menu reads it),
//   m_Modes[1] its source (0 satellite, 1 IP), m_Modes[2] the Vantix flag,
//   m_Modes[3] the Vantix flag for other makers' bases, m_Ints5[0] the
//   rapid-recovery flag and m_Recovery its value, m_Ints5[1] whether the
//   Skelvar caster's table could be read (its primary caster is there).
// - m_Working.m_LBand: m_ServiceCounter the beam number, m_ServiceName the
//   satellite, m_CN0 the signal density, m_TrackingState the demodulator
//   state, m_StatusLast the status byte, m_PercentA/B the lock percentages,
//   m_ServiceState the quick-start state number, m_ServiceStatus2 its text,
//   m_ValuePair the quick-start values; the satellite table is
//   m_HpSatellites (id), m_SatArray3 (value), m_SatValues[0] (integer) and
//   m_SatArray2 (byte), m_ServiceSatCount rows.
// - m_Working.m_Radio: m_Texts label/value pairs, m_Values[0] the frequency
//   (Hz), [1] to [4] fields 2, 4, 5 and 9, m_Int field 6, m_Text5 the
//   protocol.
class G2Pyrlo : public G2Base
{
public:
    explicit G2Pyrlo(CGPSConfig* config = nullptr);
    ~G2Pyrlo() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int shutDown) override;
    int SetPortBaudRate(int baud) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestServiceStatus(int flags, int) override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int mode, int apply) override;
    int SetConstellations(int mask) override;
    int GetConstellations(int* mask) override;
    int SetGlonassBiasMode(int mode, int make, double value) override;
    int GetGlonassBiasMode(int* mode, int* make, double* value) override;
    int SupportsGlonassBias() override { return 1; }
    int ResetReceiver() override;
    int ClearReceiverMode() override { return 1; }
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    // --- receiver files and raw logging (G2PyrloLogging.cpp) ---
    int GetMemoryInfo() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int FormatMemory() override;
    int StartRawLogging(const char* name, int rateCode, int) override;
    int StopRawLogging() override;
    int SetLoggingAutoStart(int on) override;
    int GetLoggingAutoStart(int* on) override;
    int DeleteFiles(const char* name, int) override;
    // --- Skelvar service (G2PyrloSkelvar.cpp) ---
    int SetSeedPosition(void* seed) override;
    int SetLBandConfig() override { return ConfigureSkelvar(4); }
    int GetLBandConfig() override { return ConfigureSkelvar(3); }
    // --- correction links (G2PyrloLink.cpp) ---
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int gga) override;
    int StartDataLink(int action, HWND, double lat, double lon, double height, int) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double lat, double lon, double height, int) override;
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int count) override;
    int SendNativeCorrectionData(const char* bytes, int count) override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    int SelectReceiverProfile();
    int ApplyRtkSettings();
    int SendElevationMask(int mask);
    int SetReceiverPort(int index, int baud, int dataBits, int stopBits, int parity, int flow);
    QByteArray CorrectionPortName() const;

    // mode 3 reads the service settings back, 4 writes them, any other the
    // part of a link start.
    int ConfigureSkelvar(int mode);
    int ApplySkelvarChannel();
    int FetchSkelvarSourcetable();
    // Ends the automatic switch's thread; every class that overrides what
    // the thread calls does so after Shutdown in its destructor.
    void JoinSkelvarIpThread();
    // Stops new switch passes and waits for the one under way to end.
    void EndSkelvarPass();
    // The ITRF epoch of now (decimal year); false when the date is unknown.
    virtual bool TransformEpoch(double* epoch) const;
    // A position through the profile's datum set (from the service's frame;
    // inverse 1 back into it). 1 when it was transformed.
    int TransformPosition(double* lat, double* lon, double* height, int inverse) const;

    // The waits of the receiver-file operations in seconds; tests shorten
    // them.
    struct FileWaits
    {
        int Format = 150;
        int StartLog = 70;
        int Status = 2;
        int ProfileSave = 10;
    } m_FileWaits;

    // --- packets ---
    static constexpr int kPacketPayload = 480;
    // The byte every correction byte of a "[PACKB]" packet is XOR-ed with.
    static constexpr unsigned char kPacketMask = 0x00;
    // One "[PACKB]" packet of at most kPacketPayload correction bytes.
    static QByteArray MakePacket(int formatCode, QByteArrayView corrections);
    // The packet format code of a profile correction format.
    static int FormatCode(int correctionFormat);
    // East, north, up in 2^-11 m to geocentric metres at latitude and
    // longitude (degrees).
    static void LocalToGeocentric(double lat, double lon, double north, double east, double up, double* x,
                                  double* y, double* z);
    // The same at the working position.
    void LocalToGeocentric(double north, double east, double up, double* x, double* y, double* z) const;

    // --- text grammar ---
    static int GetReplyField(const QString& line, int n, QString& out);
    static int CountReplyFields(const QString& line);
    static int GetReplyFieldDouble(const QString& line, int n, double* out);
    static int GetReplyFieldInt(const QString& line, int n, int* out);
    // The bracketed word at the start of a frame, upper case; empty when
    // there is none, it is over 49 characters or holds unprintable ones.
    static QString HeaderOf(QByteArrayView frame);
    static int IsReplyToPendingOutput(const QString& header, const QString& pendingWord, const QString& pending2,
                                      const QString& pending3);

    // --- what the replies left, for the operations and the other threads ---
    QByteArray ProfileName() const;
    QString LastRtkModeReply() const;
    QByteArray Credential(int piece) const; // 1 to 3
    int LoggingAutoStart() const { return m_LoggingAutoStart.load(); }
    int UsedSatelliteCount() const;
    int SkelvarIpThreadStarts() const { return m_SkelvarIpStarts.load(); }
    // Set by PowerOff until the next session: no switch pass, no over-IP link.
    bool SkelvarEnded() const { return m_SkelvarEnded.load(); }
    int PacketsUnanswered() const { return m_PacketsUnanswered.load(); }
    int PacketAcknowledgements() const { return m_PacketAcks.load(); }
    G2Internet& SkelvarLink() { return m_SkelvarLink; }
    static QString SetLinkLabel(const char* name) { return QString::asprintf(" [%s]", name); }
    QString RtkLinkLabel() const { return m_RtkLabel; }
    QString SkelvarLinkLabel() const { return m_SkelvarLabel; }

protected:
    ReplyVerdict Send(const QByteArray& text, int wait = -1);
    ReplyVerdict Send(const char* text, int wait = -1) { return Send(QByteArray(text), wait); }
    std::uint32_t Model() const;
    // The active instrument: 4 a GNSS rover, 16 a reference.
    static int InstrumentType();
    int LinkType() const;
    int SendPackets(int formatCode, const char* bytes, int count);
    // The steady clock in milliseconds; tests move it.
    virtual std::int64_t NowMs() const;
    void SetLastLockTime(std::int64_t ms) { m_LastLockMs = ms; }

    // disconnect 1: only ends the over-IP link. 1 connected or ended.
    // Once the receiver was powered off it only ends the link.
    int ConnectSkelvarIp(int disconnect);
    // The link's own work behind ConnectSkelvarIp, one caller at a time.
    virtual int SkelvarLinkStep(int disconnect);
    virtual int ApplyDatumTransform(double* lat, double* lon, double* height);
    void StartSkelvarIpThread();
    // Runs SkelvarIpThread once; false when a pass still runs.
    virtual bool LaunchSkelvarIpThread();
    void SkelvarIpThread();

private:
    int ProcessBinary(QByteArrayView frame, const QString& header, const QString& pending, int* verdict);
    int ProcessText(const QString& rawLine, const QString& header, const QString& pending, int* verdict);
    // Reads one text reply, a function per reply word (G2PyrloReplies.cpp).
    class TextReader;
    // The listing, logging status, drive and format replies; -1 when the
    // line is none of them.
    int ProcessFileReply(const QString& line, const QString& header, const QString& pending, int* verdict);
    int DeleteFile(const QString& name);
    int SendFh1(const char* command, double interval = 0);
    void Pvt(QByteArrayView payload, QByteArrayView frame);
    void ChannelStatus(QByteArrayView payload);
    void RtkStatus(QByteArrayView payload, QByteArrayView frame);
    void ZrStatus(QByteArrayView payload);
    // False, nothing stored, for a value an int cannot hold.
    bool ZrSatList(QByteArrayView payload);
    void EchoDgps(QByteArrayView payload);

    mutable std::mutex m_StateLock;
    QByteArray m_CorrectionPort;
    QByteArray m_ProfileName = "NONE";
    QString m_LastRtkMode;
    QByteArray m_Credentials[3];
    int m_BiasMode = 0, m_BiasMake = 0;
    double m_BiasValue = 0;
    std::atomic<int> m_LoggingAutoStart{0};
    // Reader thread only: written by the position, read by the channel status.
    int m_UsedCount = 0;
    int m_Used[100] = {};
    std::atomic<std::int64_t> m_LastLockMs{0};
    std::atomic<int> m_SkelvarIpStarts{0};
    // Per driver object: one counter for the run would be shared by drivers
    // of two connections.
    std::atomic<int> m_RadioStatusCalls{0};
    // Set by the reader when a "[PACKB]" acknowledgement arrives; while none
    // comes the writer stops waiting for one (see SendPackets).
    std::mutex m_PacketLock;
    std::condition_variable m_PacketAnswered;
    std::atomic<bool> m_PacketAcked{false};
    std::atomic<int> m_PacketsUnanswered{0};
    std::atomic<int> m_PacketAcks{0};
    std::atomic<bool> m_PacketWait{true};
    G2Internet m_SkelvarLink;
    // Fetched once per driver object: the first result is kept.
    std::mutex m_SourcetableLock;
    int m_SkelvarTableFetched = 0;
    int m_SkelvarTableResult = 0;
    std::mutex m_SkelvarThreadLock;
    std::thread m_SkelvarThread;
    std::atomic<bool> m_SkelvarThreadRunning{false};
    // A pass may be connecting while PowerOff disconnects: the two take
    // turns, and after the power-off nothing connects again.
    std::mutex m_SkelvarLinkLock;
    std::atomic<bool> m_SkelvarEnded{false};
    // The last file of the listing so far (reader thread, under the file
    // list's lock).
    QString m_ListedFile;
    QString m_RtkLabel, m_SkelvarLabel;
};
