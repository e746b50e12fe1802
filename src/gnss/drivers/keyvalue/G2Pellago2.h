#pragma once

// Protocol: the Pellago SET/GET/LOG command lines with "@GNSS" answers, read
// from the raw byte stream together with NovAtel OEM binary logs and
// "@VXRTCM" frames that carry RTCM 3 transformation messages.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gnss/drivers/keyvalue/G2PellagoCommon.h"
#include "platform/win/Sync.h"

namespace novatel {
struct BinaryFrame;
}

namespace pellago2 {

// The largest RTCM 3 message body; a longer stated length is no frame.
constexpr int kMaxRtcmLength = 1023;

// The receive buffer of the extended receivers: the port hands over raw
// chunks, and this finds the text lines, the binary logs and the "@VXRTCM"
// frames in them. Consumed bytes leave by moving the read index; the
// unread rest moves to the front only when a chunk would not fit behind it.
class Framer
{
public:
    static constexpr int kCapacity = 40000;

    struct Sink
    {
        virtual ~Sink() = default;
        // One line without its CR; true when it answered the command.
        virtual bool OnLine(const char* line, int length) = 0;
        // One whole binary frame whose CRC-32 matched.
        virtual void OnBinary(const novatel::BinaryFrame& frame) = 0;
        virtual void OnRtcm(int number, const unsigned char* payload, int length) = 0;
    };

    Framer();
    // Appends the chunk (a chunk longer than the buffer keeps only its last
    // kCapacity bytes; on overflow the oldest bytes go) and consumes every
    // complete frame. Returns true when any line answered the command.
    bool Feed(const char* bytes, int length, Sink& sink);
    int Length() const { return m_Length; }
    QByteArray Pending() const;

private:
    void append(const char* bytes, int length);
    void drop(int n)
    {
        m_Start += n;
        m_Length -= n;
    }
    // 0 frame or garbage consumed, 1 waiting for more bytes.
    int takeText(Sink& sink, bool& answered);
    int takeRtcm(Sink& sink);
    int takeBinary(Sink& sink);

    std::vector<char> m_Buffer;
    int m_Start = 0;
    int m_Length = 0;
};

} // namespace pellago2

// The driver of the extended Pellago receivers. Three model groups differ:
// the binary-position ones stream BESTPOSB instead of GGA, the simulated one
// makes up its fix (demo profiles only), the axis-swapped ones report their
// tilt angles in the other order.
class G2Pellago2 : public G2PellagoCommon, private pellago2::Framer::Sink
{
public:
    explicit G2Pellago2(CGPSConfig* config = nullptr);
    ~G2Pellago2() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetPositionRate(int code) override;
    int SetConstellations(int systems) override;
    int GetConstellations(int* systems) override;
    int SetNmeaOutput(int, int, int baud, int zda, int gga, int gsa, int gsv, int vtg, int gll, int gns, int rmc,
                      int gst) override;
    int GetNmeaOutput(int* a, int* b, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg, int* gll,
                      int* gns, int* rmc, int* gst) override;
    int GetMemoryInfo() override;
    int GetRawLogFileName(QString* name) override;
    int FormatMemory() override;
    int StartRawLogging(const char* pointName, int rateCode, int kind) override;
    int StopRawLogging() override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int sendGga) override;
    unsigned GetLinkInfoFields() override;
    int SetLBandConfig() override;
    int GetLBandConfig() override;
    // The receiver runs every link type itself.
    int HandlesLinkInternally(int, int) override { return 1; }
    int UsesExternalCalibrationTool() override;
    int HasTiltSensor() override;
    int SupportsTiltCalibration() override;
    int StartTiltCalibration() override;
    int GetTiltCalibrationProgress(int* percent, int* unused) override;
    int HasTiltCompensation() override;
    int AppliesDeclinationItself() override { return 1; }
    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    // One text line without its CR; true when it answers the command.
    bool ParseLine(const char* line, int length, int* verdict);
    int ParseBinaryLog(int messageId, int week, double seconds, QByteArrayView message, int* verdict);
    virtual int PassRtcmMessage(int number, const unsigned char* payload, int length);

    std::uint32_t Model() const;
    bool IsBinaryPositionModel() const;
    bool IsSimulatedModel() const;
    bool IsAxisSwappedModel() const;
    int ReceiveLength() const { return m_Framer.Length(); }

    // Reply state, written by the parse slot; the operations reset a member
    // before the GET whose answer they read.
    std::atomic<int> m_NetworkSignalLevel{-1};
    QString m_RecordPointName;
    std::atomic<int> m_ConstellationFlags{0};
    std::atomic<int> m_NovatelBoard{0};
    std::atomic<int> m_TiltSensorPresent{1};
    std::atomic<int> m_ExternalBaudCode{0};
    std::atomic<int> m_NmeaRateGga{0}, m_NmeaRateGsa{0}, m_NmeaRateGsv{0}, m_NmeaRateZda{0};
    std::atomic<int> m_NmeaRateGst{0}, m_NmeaRateGll{0}, m_NmeaRateRmc{0}, m_NmeaRateVtg{0};
    double m_AntennaHl1 = 0, m_AntennaHl2 = 0; // mm
    std::atomic<int> m_DiskType{0};
    std::atomic<std::int64_t> m_SdFreeSpace{0}, m_SdTotalSpace{0};
    std::atomic<std::int64_t> m_InternalFreeSpace{0}, m_InternalTotalSpace{0};
    // 1 XDL, 2 SATEL, 3 TRM, 0 not known: which radio keys exist.
    std::atomic<int> m_RadioKind{0};
    std::int64_t m_CalibrationStartTick = 0;
    bool m_CalibrationEnded = false;

    // Between the tries of the radio settings (the UHF switch: m_UhfRetryMs).
    int m_RadioRetryMs = 5000;

protected:
    // Milliseconds of a monotonic clock; the level calibration times by it.
    virtual std::int64_t NowMs() const;

private:
    bool OnLine(const char* line, int length) override;
    void OnBinary(const novatel::BinaryFrame& frame) override;
    void OnRtcm(int number, const unsigned char* payload, int length) override;

    bool linkValuesFit(int job) override;
    QByteArray formatName(int code) const;
    int radioLinkStep(int job) override;
    int readRadio();
    int writeRadio();
    bool callSignFits();
    int modemLinkStep(int job) override;
    int ntripClientStep(int mobileMode);
    int ipLinkStep(int job);
    int dynamicDnsStep();
    bool storeRadioValue(const QString& key, const QString& value);
    bool rover() const;
    int parseReply(const QString& line, const QString& pending, int* verdict);
    int parseData(const QString& line, const QString& asReceived, const QString& pending, int* verdict);
    void storeValue(const QString& key, const QString& value);
    void parseGga(const QString& s);
    void parseBestPos(const novatel::BinaryFrame& frame);
    void parseRefStation(const novatel::BinaryFrame& frame);
    void parsePose(QString s);
    void parseLBand(const QString& s);
    void simulateFix();
    void simulateSatellites();
    void tiltStep();
    void publishEpoch();

    pellago2::Framer m_Framer;
    // What the verdict of the line being parsed is; the framer's sink
    // carries no verdict of its own.
    int m_LineVerdict = kNoReply;
};
