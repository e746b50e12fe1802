#pragma once

// Protocol: NMEA 0183 version 4.10.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "gnss/core/G2Base.h"

// The driver of receivers that stream NMEA 0183 and take no commands beyond
// an optional start-up script: GGA is the epoch, the other sentences fill
// the working record in between. Corrections go through the controller's
// own link (serial forwarder or internet).
class G2NMEA : public G2Base
{
public:
    explicit G2NMEA(CGPSConfig* config = nullptr);
    ~G2NMEA() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetAntenna(QString* = nullptr) override { return 1; }
    int RequestReceiverInfo() override { return 1; }
    int SetDynamics(int, int) override { return 1; }
    int StartDataLink(int, HWND, double, double, double, int) override;
    int StopDataLink() override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload) override;
    int SupportsCorrectionLink() override;
    unsigned GetLinkInfoFields() override { return 36; }
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // Writes the text with CR LF without waiting for a reply, then pauses.
    int WriteLine(const char* text, int pauseMs);

    // ddmmyy of the last RMC or ZDA; empty until one came.
    QString m_DateText;
    std::atomic<int> m_DataSeen{0};
    int m_ErrorStatisticsSeen = 0;
    // GGA epochs since the last GST: its deviations count only while GST
    // keeps coming, else the dilution-derived ones take over again.
    int m_EpochsSinceGst = 0;
    // How long OpenSession waits for the first handled sentence.
    int m_DataWaitMs = 10000;

private:
    void parseGga(const QString& s, int* verdict);
    void parseVec(const QString& s);

    std::mutex m_SeenLock;
    std::condition_variable m_SeenSignal;
};
