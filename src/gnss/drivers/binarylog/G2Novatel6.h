#pragma once

#include "gnss/drivers/binarylog/G2Novatel5.h"

// The driver of NovAtel OEM6 boards: the OEM4/5 language without module
// commands, modem or L-band, satellites sent every five seconds, and the
// satellites of each GSV sentence sorted by its talker. It shares the
// OEM4/5 driver's logs, files and raw logging.
class G2Novatel6 : public G2Novatel5
{
public:
    explicit G2Novatel6(CGPSConfig* config = nullptr);
    ~G2Novatel6() override;

    int ConfigureReceiver() override;
    int SetPortBaudRate(int baud) override;
    int ApplyElevationMask(int angle) override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int RequestSatelliteInfo() override { return 1; }
    int SetConstellations(int) override { return 1; }
    int CanResetRtk() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    // No L-band, seed or static initialisation on this board.
    int RequestLBandStatus() override { return 0; }
    int SetHighPrecisionStaticInit(int) override { return 0; }
    int SetSeedPosition(void*) override { return 0; }
    int SetLBandConfig() override { return 0; }
    int GetLBandConfig() override { return 0; }
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload) override;
    int StartDataLink(int type, HWND radio, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;

    // The satellites in use, one list per system, each forgotten once it is
    // ten seconds old.
    DataGSA m_GsaGps;
    DataGSA m_GsaGlonass;
    DataGSA m_GsaGalileo;
    DataGSA m_GsaBeidou;

protected:
    void readSatelliteSentences(const novatel::LogLine& line, int* verdict) override;
    void readVersionLog(const novatel::LogLine& line, int* verdict) override;
    bool readsPassThrough() const override { return false; }

private:
    void readGsaLists(const QString& sentence);
    void readGsvByTalker(const QString& sentence, int system, int* verdict);
};
