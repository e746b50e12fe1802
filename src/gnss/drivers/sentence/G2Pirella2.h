#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "gnss/drivers/sentence/G2PirellaCommon.h"
#include "gnss/drivers/sentence/QbfBlocks.h"

// The second-generation Pirella driver: the command lines and "$@" blocks
// of the first generation, on whichever receiver port the controller is
// plugged into (its name learned from the first prompt), with commands for
// the GNSS engine forwarded and the receiver's own modem and batteries
// reported in blocks. This file holds the exchange and the receive path;
// G2Pirella2Session.cpp the start-up, set-up and position output.
class G2Pirella2 : public G2PirellaCommon
{
public:
    explicit G2Pirella2(CGPSConfig* config = nullptr);
    ~G2Pirella2() override;

    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    // --- start-up, configuration and position output (G2Pirella2Session.cpp) ---
    int OpenSession() override;
    int ConfigureReceiver() override;
    // message: when given, the firmware's antenna check may fill it.
    int SetAntenna(QString* message = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override { return 1; }
    int RequestSatelliteInfo() override { return 1; }
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char*, int) override { return 1; }

    // --- correction link (G2Pirella2Link.cpp) ---
    // mode: 1 rover, 2 reference station, 3 read and 4 write the radio.
    int StartDataLink(int mode, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    // format: the correction format code, or -1 for the rover mode alone.
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int gga) override;
    // open 1: the radio on COM1 joined to our BT01; 0: both ports as they were.
    int ChainRadioPort(int open);
    // The receiver's rate text for a baud rate; empty for one it lacks.
    static QByteArray BaudText(int baud);
    // The receiver's name of a dynamic-DNS provider (1, 2); empty for another.
    static QByteArray DynamicDnsProvider(int provider);

    // --- L-band, seed, logging and files (G2Pirella2Files.cpp) ---
    int SetLBandConfig() override;
    // The seed kind of SeedReceiver: 1 applies the position, others clear it.
    int SetSeedPosition(void* position) override;
    int StartRawLogging(const char* name, int interval, int) override;
    // kind 0 begin, 1 end; 0 for an id or description a comment cannot carry.
    int MarkOccupation(int kind, const char* pointId, const char* description) override;
    // "*" for every file, else a file of the last listing by its name.
    int DeleteFiles(const char* name, int) override;
    // The receiver's interval text of a logging rate flag; empty for another.
    static QByteArray IntervalText(int code);

    int SendSatelliteUsage();
    // "+"-joined mode lists; either may be null or empty.
    int SetPvtMode(const char* add, const char* remove);
    // The code the firmware knows the catalogue antenna by; empty for one it
    // has no model of.
    static QByteArray AntennaCode(int catalogueId);

    // --- the exchange ---
    // One command line, CR LF added; corrections from the controller's own
    // internet link are held back while it is sent. wait -1: the default.
    // secrets: the texts in it (PIN, passwords) the trace stars.
    ReplyVerdict SendLine(const char* text, int wait = -1, int tries = 1, int delayMs = 1000,
                          const QList<QByteArray>& secrets = {});
    ReplyVerdict SendReceiverLine(const char* text) override { return SendLine(text); }
    // A command for the receiver's GNSS engine, wrapped in a forward line.
    ReplyVerdict ForwardLine(const char* text, int wait = -1, int tries = 1, int delayMs = 1000);
    // A password as a quoted command argument takes the receiver's escapes
    // for quote, apostrophe, '$', '&' and ','. 0, with an empty buffer, for a
    // text the escape cannot carry ("%%", control or non-Latin-1 characters)
    // or one that does not fit size - 1 bytes escaped.
    static int QuoteArgument(const QString& text, char* buffer, int size);
    // A text put into a command as it stands (APN, user, host): none of
    // quote, apostrophe, '$', '&', ',' or a control character.
    static bool IsSafeCommandText(const QByteArray& text);
    // A mountpoint name the receiver's NTRIP commands can carry.
    static bool IsSafeMountpoint(const QByteArray& name);
    // The modem state and error of the last cellular block; 0 when the lock
    // was not had within 100 ms.
    int ReadCellularStatus(unsigned char* state, unsigned char* error);

    // The receiver port that answers us, from the first prompt; empty until then.
    QByteArray PromptPortName() const;

    enum DataPort { Com1 = 0, Bt01 = 1, kDataPorts = 2 };
    static constexpr int kPromptSize = 11;
    static constexpr int kModeSize = 99;
    static constexpr int kNamingSize = 49;

    // Shared by the sender and the reader: 2 no verdict yet, 0 accepted, 1 refused.
    std::atomic<int> m_ReplyState{2};

    // Written by the reader before the prompt that releases the command
    // asking for them; read by the sender after its verdict.
    QString m_PvtModeText;
    double m_AntennaL1Offset = 0;
    double m_AntennaL2Offset = 0;
    int m_AntennaL1OffsetSeen = 0;
    int m_AntennaL2OffsetSeen = 0;
    QString m_AntennaInfoName;
    QByteArray m_PortInputModes[kDataPorts];
    QByteArray m_PortOutputModes[kDataPorts];
    QString m_IpParametersText;
    int m_ReceiverCapabilities = 0;
    int m_PermittedSystems = 0;
    int m_LBandPppFlag = 0;

    const qbf::Sink& Blocks() const { return m_Blocks; }
    // The last PVTGeodetic position; false before the first one.
    bool LastFix(G2DataPosGeod* fix) const;

    // The reply wait of one source-table listing through the modem, seconds.
    int m_SourcetableWait = 20;

protected:
    // For a subclass that must see a block find the lock held.
    CMutex& CellDataLock() { return m_CellDataMutex; }

private:
    class BlockSink : public qbf::Sink
    {
    public:
        explicit BlockSink(G2Pirella2& d) : m_d(d) {}
        G2Data& Work() override { return m_d.m_Working; }
        G2DataHardware& Hardware() override { return m_d.m_Hardware; }
        double AntennaHeight() override;
        bool DataLinkUp() override { return m_d.m_AlertFlag.load() == 1; }
        bool Rover() override { return m_d.InstrumentType() == 4; }
        int XyzToLlh(double x, double y, double z, double* lat, double* lon, double* height) override;
        void EndOfEpoch() override;
        void CellularStatus(unsigned state, unsigned error) override;
        void PositionDecoded() override;

    private:
        G2Pirella2& m_d;
    };

    void VerdictOfLine(const QString& line, const QString& pending, int* handled, int* verdict);
    void ReadReplyLine(const QString& line, const QString& pending, int* handled, int* verdict);
    void ReadAntennaInfoLine(const QString& line);
    void ReadIpParametersLine(const QString& line);

    BlockSink m_Blocks{*this};
    qbf::Options m_BlockOptions = qbf::Options::Second();

    // The parser holds it while it writes the working data; the caller
    // takes it to publish that data.
    std::mutex m_WorkLock;

    // The name is written once by the reader and read by every sender.
    mutable std::mutex m_PromptLock;
    QByteArray m_PromptPortName;

    // Private to this object: the data-link start polls the modem state
    // from its own thread while the blocks arrive.
    CMutex m_CellDataMutex;
    unsigned char m_CellularState = 0;
    unsigned char m_CellularError = 0;

    // Written by the reader, read by the occupation marks.
    mutable std::mutex m_FixLock;
    G2DataPosGeod m_LastFix;
    bool m_LastFixSeen = false;

    // The steps of StartDataLink by link type; each returns its failure sum.
    int StartCellular(int mode);
    int StartInternet();
    int StartRadio(int mode);
    // The modem's state readings until it is connected; 0 connected.
    int WaitForModem();
};
