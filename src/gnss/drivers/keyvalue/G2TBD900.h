#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/GsofReport.h"

// The driver of receivers built around a GSOF board: the board takes
// data-collector packets and streams GSOF, while the maker's controller
// board handles radio, modem, logging and work mode through caret frames
// (group C, which also carries the board packets in caret command 11),
// dollar frames (group D) or not at all (group B, the board alone).
class G2TBD900 : public G2Base
{
public:
    enum class Group { Caret, Dollar, BoardOnly };
    static Group GroupOf(std::uint32_t model);
    // The two models whose controller board logs ("#sic" in dollar 99).
    static bool LogsOnBoard(std::uint32_t model);

    explicit G2TBD900(CGPSConfig* config = nullptr);
    ~G2TBD900() override;

    // --- session, configuration, output (G2TBD900.cpp) ---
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
    int SetConstellations(int systems) override;
    int SetNmeaOutput(int, int port, int, int zda, int gga, int gsa, int gsv, int vtg, int gll, int, int rmc,
                      int gst) override;
    int GetNmeaOutput(int* version, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg, int* gll,
                      int* unused, int* rmc, int* gst) override;
    int SupportsOccupationNames() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }

    // --- logging on the controller board (G2TBD900Logging.cpp) ---
    int GetMemoryInfo() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* pointName, int interval, int) override;
    int StopRawLogging() override;
    int MarkOccupation(int kind, const char* pointName, const char*) override;

    // --- correction link (G2TBD900Link.cpp) ---
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int gga) override;
    int StartDataLink(int role, HWND, double latitude, double longitude, double height, int id) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int id) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;

    // --- board packets (G2TBD900.cpp) ---
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // Into out (at least length + 13 bytes): the packet's length, 0 when the
    // data (with the header) do not fit one length byte. Without data and
    // with a GSOF sub-type other than 255, the data become the output record
    // of that GSOF type at 1 Hz on PortIndex.
    int BuildPacket(char* out, int type, const char* data, int length, int header, int gsofSubType) const;
    // 0 accepted, 1 refused (also 256 data bytes and more: nothing sent), 2 no
    // answer. Group C carries the packet in caret command 11 (one try), the
    // others write it with three tries.
    int SendPacket(int type, const char* data, int length, int header, int gsofSubType, int wait);

    // The nine GSOF records of the position stream for the board port.
    static QByteArray GsofRequest(std::uint32_t model, int port);
    // Logging interval code -> the interval text and the rate (Hz) of marks.
    static QByteArray IntervalText(int code);
    static double IntervalRate(int code);
    // The bytes of the group C reference record and link bytes, the group D
    // and B correction-output record; pure, from the profile's values.
    static QByteArray CaretReferenceRecord(int message, int id, double latitudeRad, double longitudeRad,
                                           double height);
    static int RoverLinkByte(int correctionPort, int linkType);
    static int RoverFormatByte(int format);
    static int BaseLinkByte(int correctionPort, int linkType);
    static QByteArray CorrectionOutputRecord(int message, int msgRtcm, int port);
    // A "#sic" value for the point name: no ',', '|' or control character.
    static bool IsSafeLogValue(const QByteArray& value);

    // Board port the controller listens on (from the option reply); written
    // by the reader, read by the senders.
    std::atomic<int> m_PortIndex{0};
    // Board port of the correction input and output records.
    const int m_CorrectionPortIndex = 1;
    // StopOutput calls not yet matched by StartPositionOutput.
    int m_OutputHold = 0;

protected:
    std::uint32_t Model() const;
    Group ModelGroup() const { return GroupOf(Model()); }
    double AntennaHeight() const;
    int LinkType() const;
    // 1 when the caret command was accepted; texts with secrets are starred
    // in the trace.
    int Caret(int command, std::initializer_list<int> data = {}, const QList<QByteArray>& secrets = {});
    int Caret(int command, const QByteArray& data, const QList<QByteArray>& secrets = {});
    int Dollar(int command, int byte);
    // One type-100 packet with the file header; 0 accepted.
    int SendAppFile(const QByteArray& records, int wait);
    int SendSic(const char* line);
    // False, and the wait box told, for a point name the line cannot carry.
    bool AcceptPointName(const QByteArray& point);
    // Texts of the caret modem and caster commands, each after its length
    // byte; false (and the wait box told) when one is over 255 bytes.
    bool AppendText(QByteArray& out, const QByteArray& text, const char* what);
    int CheckWorkMode(bool switchMode);

private:
    void ApplyGsof();
    // The link start of each group; true when every step was accepted.
    bool StartCaretLink(int role, double latitude, double longitude, double height, int id);
    bool StartDollarLink(int role, double latitude, double longitude, double height, int id);
    bool StartBoardLink();
    bool FailCaretStart();
    // The rover (role 1) or reference (role 2) set-up after the link is up.
    bool SetUpRole(int role, double latitude, double longitude, double height, int id);
    // The controller's internet link by Internet.Mode, its corrections to
    // a serial port of their own or to the receiver port.
    bool StartInternet(bool viaForwardPort, int forwardPort, int baud);
    // Caster address, port, mountpoint (caret 56 only) and log-in as the
    // modem takes them; *fits false when a text was too long.
    QByteArray CasterRequest(bool withMountpoint, const QByteArray& mountpoint, bool* fits);
    int ConnectCasters(const char* mountpoint, int gga);

    gsof::PageBuffer m_Gsof{gsof::PageBuffer::Overflow::DropReport};
};
