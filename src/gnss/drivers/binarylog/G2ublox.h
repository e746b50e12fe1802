#pragma once

// Protocol: UBX, as the maker's public receiver protocol descriptions give it.

#include <QByteArray>

#include <atomic>
#include <cstdint>

#include "gnss/core/G2Base.h"

// The driver of u-blox receivers through UBX frames: configuration by
// CFG messages acknowledged with ACK-ACK/ACK-NAK, the epoch from NAV-PVT
// with NAV-DOP, NAV-DGPS and NAV-SAT between; NMEA text is skipped.
// Corrections come through the controller's internet link.
class G2ublox : public G2Base
{
public:
    explicit G2ublox(CGPSConfig* config = nullptr);
    ~G2ublox() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetAntenna(QString* = nullptr) override { return 1; }
    int SetElevationMask() override;
    int RequestReceiverInfo() override { return 1; }
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetConstellations(int mask) override;
    int GetConstellations(int* systems) override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload) override;
    int SupportsCorrectionLink() override;
    int StartDataLink(int, HWND, double, double, double, int) override;
    int StopDataLink() override;
    unsigned GetLinkInfoFields() override { return 36; }
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // One UBX frame through send-and-wait: kAccepted when acknowledged or
    // answered.
    ReplyVerdict SendMessage(int cls, int id, const QByteArray& payload, int wait = 5, int tries = 1,
                             int delayMs = 1000);
    ReplyVerdict SendMessageRate(int cls, int id, int rate);
    static QByteArray Frame(int cls, int id, const QByteArray& payload);
    // The system code of a UBX gnssId (QZSS only where satellites are listed).
    static int SystemOfGnssId(int gnssId, bool withQzss);

    static constexpr int kBufferSize = 8000;
    static constexpr int kBlockRoom = 15;

    // Written by the reader from CFG-GNSS replies, read by the sender once
    // the reply's verdict released it.
    int m_BlockCount = 0;
    unsigned char m_Blocks[kBlockRoom][8] = {};

private:
    int handleMessage(int cls, int id, const unsigned char* payload, int length, int* verdict);
    void handlePvt(const unsigned char* p);
    void handleSat(const unsigned char* p, int length);

    char m_Buffer[kBufferSize] = {};
    int m_Fill = 0;
};
