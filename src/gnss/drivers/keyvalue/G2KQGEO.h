#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/keyvalue/G2KQGEOFrames.h"

// The driver of the KQ GEO receivers (0x80180001, 0x80180002): "$$KQ"
// command frames over a raw byte stream that the driver scans itself for
// frames, NMEA sentences and the board's own binary output.
class G2KQGEO : public G2Base
{
public:
    static constexpr std::uint32_t kModelM8 = 0x80180001u;
    static constexpr std::uint32_t kModelM8Mini = 0x80180002u;
    static constexpr int kBufferSize = 8000;

    explicit G2KQGEO(CGPSConfig* config = nullptr);
    ~G2KQGEO() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override { return 1; }
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override { return 1; }
    int RequestSatelliteInfo() override { return 1; }
    int StartPositionOutput() override { return 1; }
    int UnusedCapabilityFlag() override { return 1; }
    int StopOutput() override { return 1; }
    int SetDynamics(int, int) override { return 1; }
    int SetConstellations(int) override { return 1; }
    int SetNmeaOutput(int, int, int, int, int, int, int, int, int, int, int, int) override { return 1; }
    int GetNmeaOutput(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*) override { return 1; }
    int SupportsOccupationNames() override { return 1; }
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int gga) override;
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int role, HWND, double latitude, double longitude, double height, int id) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int id) override;
    int GetBasePosition(double*, double*, double*) override { return 1; }
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int count) override;
    int HasTiltSensor() override;
    int SupportsTiltCalibration() override { return 1; }
    int StartTiltCalibration() override;
    int GetTiltCalibrationProgress(int* percent, int*) override;
    int HasTiltCompensation() override;
    int SupportsCompassCalibration() override { return 1; }
    int StartCompassCalibration() override;
    int GetCompassCalibrationProgress(int* percent, int* timedOut) override;
    int AppliesDeclinationItself() override { return 1; }
    int ProcessReceivedData(const char* bytes, int count, int* verdict) override;

    // 0 accepted, 1 refused (also for bad arguments, nothing sent), 2 no
    // verdict. secrets: texts the trace hides.
    ReplyVerdict SendFrame(int command, const char* payload, int length, int wait, int tries, int delayMs,
                           const QList<QByteArray>& secrets = {});
    // One frame whose checksum held; always 1.
    int ParseFrame(int command, const char* payload, int length, int* verdict);
    // One sentence with its carriage return; always 0.
    int ParseNmea(const char* sentence, int length, int* verdict);
    // Puts the text of a GSM state code on the wait box.
    void ShowGsmState(int code);
    static QString GsmStateText(int code);

    // Written by the reader, read by the senders (one value each).
    std::atomic<int> m_BoardKind{99};
    std::atomic<int> m_LinkState{99};
    std::atomic<int> m_SourcetableReceived{0};
    std::atomic<int> m_GsmState{0};
    std::atomic<int> m_TiltCalibrating{0};
    std::atomic<int> m_TiltProgress{0};
    std::atomic<int> m_CompassProgress{0};
    std::atomic<std::uint32_t> m_CalibrationStart{0};
    // Reader thread only.
    QString m_ZdaDate;
    int RxLength() const { return m_RxLength; }

protected:
    // Milliseconds of a steady clock; tests stand in for it.
    virtual std::uint32_t Tick() const;
    std::uint32_t Model() const;
    kqgeo::Shared SharedValues() const;
    double AntennaHeight() const;
    int LinkType() const;
    // A payload whose profile text did not fit: said on the wait box.
    bool Refuse(const kqgeo::Payload& p);

private:
    // Whether a reply of this number may settle the command now waiting.
    bool Awaited(int command) const;
    void settle(int command, int verdict, int* out) const;
    void onSensor(QByteArrayView payload);
    void onState(QByteArrayView payload);
    void onSourcetable(QByteArrayView payload);
    void onGga(const QString& s);
    void clearFormatBit(std::uint32_t bit);
    int pollGsmState();

    char m_RxBuffer[kBufferSize] = {};
    int m_RxLength = 0;
};
