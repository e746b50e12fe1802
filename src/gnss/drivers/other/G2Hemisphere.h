#pragma once

// Protocol: the "$J" command language of Hemisphere receivers, with NMEA
// 0183 output.

#include <QString>

#include <atomic>

#include "gnss/core/G2Base.h"

// The driver of the single-frequency model with the small command set: "$J"
// commands answered by "$>" replies, positions from NMEA (GGA dated by the
// last RMC or ZDA, published by the GST that follows it).
class G2Hemisphere : public G2Base
{
public:
    explicit G2Hemisphere(CGPSConfig* config = nullptr);
    ~G2Hemisphere() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetAntenna(QString* = nullptr) override { return 1; }
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestLBandStatus() override { return RequestReferenceInfo(); }
    int RequestSatelliteInfo() override { return 1; }
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int ClearReceiverMode() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    // SBAS and L-band only; the settings record of actions 3 and 4 is a
    // RadioModemSetup (frequency in Hz, data rate).
    int StartDataLink(int action, HWND record, double, double, double, int) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int) override { return 1; }
    int StartBaseOutput(double, double, double, int) override { return 1; }
    int GetBasePosition(double*, double*, double*) override { return 1; }
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // 1 when sent and accepted; a mask over 60 is not sent (0).
    int SendElevationMask(unsigned mask);

    // Applications the receiver holds, by the names it reports them under.
    enum Application { LBand, Waas, AutoDiff, LocDiff, RtkBase, kApplications };
    int ApplicationNumber(Application a) const { return m_Applications[a].load(); }
    int CurrentApplication() const { return m_CurrentApplication.load(); }
    int IsOutputOn() const { return m_OutputOn.load(); }

protected:
    ReplyVerdict Send(const char* text, int wait = -1);

private:
    int StartLink(int action, RadioModemSetup* record);
    int ReplyChecks(const QString& line, const QByteArray& pending);
    void ParseNmea(const QString& line);

    // ddmmyy of the last RMC or ZDA; the reader's own.
    QString m_DateText;
    std::atomic<int> m_CurrentApplication{-1};
    std::atomic<int> m_Applications[kApplications] = {-1, -1, -1, -1, -1};
    std::atomic<int> m_OutputOn{0};
};
