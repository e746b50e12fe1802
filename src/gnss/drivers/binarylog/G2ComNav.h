#pragma once

// Protocol: the maker's OEM command language ("log", "unlogall", "fix",
// "com" answered by "OK!"), the OEM4/OEM6 binary logs, the "$$" frames of
// the internal radio and the "tst" commands of the internal GSM/GPRS modem.

#include <QByteArray>
#include <QList>

#include <atomic>

#include "gnss/core/G2Base.h"

// The driver of ComNav receivers: positions, DOPs, the reference station and
// the satellites arrive as binary logs, the replies as text lines; the
// receiver's own radio and modem run the correction link, or the
// controller's internet link does.
class G2ComNav : public G2Base
{
public:
    explicit G2ComNav(CGPSConfig* config = nullptr);
    ~G2ComNav() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stopOutput, int) override;
    int SetAntenna(QString* = nullptr) override { return 1; }
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override { return 1; }
    int StartPositionOutput() override;
    int UnusedCapabilityFlag() override { return 1; }
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetPositionRate(int code) override { return ApplyPositionRate(code); }
    int SetConstellations(int mask) override;
    int SetNmeaOutput(int version, int port, int baud, int zda, int gga, int gsa, int gsv, int vtg, int gll, int unused,
                      int rmc, int gst) override;
    int GetNmeaOutput(int* version, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg, int* gll,
                      int* unused, int* rmc, int* gst) override;
    int StartRawLogging(const char* name, int interval, int option) override;
    int StopRawLogging() override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int casterOption) override;
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int request, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double*, double*, double*) override { return 1; }
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int length) override;
    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    // "*" and the XOR of every character as two upper-case hex digits.
    static QByteArray AppendChecksum(const QByteArray& text);
    // The frames that carry corrections to the receiver's radio: at most 55
    // bytes each.
    static QList<QByteArray> CorrectionFrames(QByteArrayView bytes);
    // The raw-logging frames for an interval rate flag; empty for a flag
    // the receiver has no rate for.
    static QList<QByteArray> RawLoggingFrames(int interval);

    static constexpr int kBufferSize = 40000;
    static constexpr int kChunkSize = 55;

    // The receiver port the base corrections leave by: "com2", "com1", "gprs".
    QByteArray m_LinkPortName = "com2";
    // The serial number of the version log without its leading zeros.
    QByteArray m_ReceiverId;
    // What "log comconfiga" and "log loglista" reported of COM1: its baud
    // code and the rate codes of ZDA, GGA, GSA, GSV, VTG, GLL, RMC, GST.
    int m_NmeaBaud = 0;
    int m_NmeaRates[8] = {};
    std::atomic<int> m_Com1Binary{0};
    // While the receiver's modem is set up as a caster link, "OK!" answers
    // "tst setcors"; otherwise only the source table does.
    std::atomic<int> m_ServerSetup{0};
    // Seconds the source table may take: the receiver's modem dials in and
    // reads it from the caster first.
    int m_SourcetableWait = 120;

    // The user and password "tst setcors" gives the receiver's caster link;
    // sealed settings, the receiver identifier when none is stored.
    QByteArray CasterLinkUser() const;
    QByteArray CasterLinkPassword() const;
    static void SetCasterLinkCredentials(const QByteArray& user, const QByteArray& password);

protected:
    // What has come in and is not yet a whole line or log (reader thread).
    QByteArray m_Buffer;
    // Bytes handed on as they were read; the parser frames them itself.
    int readLine(const QByteArray& line, const QByteArray& pending, int* verdict);
    int readLog(QByteArrayView log, const QByteArray& pending, int* verdict);

private:
    ReplyVerdict send(const QByteArray& text, int wait = -1, int tries = 1, const QList<QByteArray>& secrets = {});
    bool sendAll(std::initializer_list<QByteArray> texts);
    int referenceMode() const;
    double antennaHeight() const;
    QByteArray radioParameters(int role) const;
    int readRadioReply(const QByteArray& line, const QByteArray& pending, int* verdict);
    int startReceiverModem(int request, bool* stop);
    int startControllerLink(bool* stop);
    void setWait(const QString& text);
};
