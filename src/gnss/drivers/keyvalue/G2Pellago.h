#pragma once

// Protocol: the receivers' SET/GET/LOG command lines with "@GNSS" answers;
// position output as NovAtel OEM binary logs or NMEA 0183 sentences.

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "gnss/drivers/keyvalue/G2PellagoCommon.h"
#include "platform/win/Sync.h"

// The driver of the Pellago receivers: text commands of a verb and a dotted
// key, answers beginning "@GNSS". Two groups of models: the binary-output
// ones stream BESTPOSB and give their reference station on request (the
// timer thread polls it), the NMEA-output ones stream GGA, GST and ZDA and
// report the reference every ten seconds as "@VXREF".
class G2Pellago : public G2PellagoCommon
{
public:
    explicit G2Pellago(CGPSConfig* config = nullptr);
    ~G2Pellago() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetConstellations(int systems) override;
    int GetConstellations(int* systems) override;
    int GetMemoryInfo() override { return 1; }
    // Raw logging to the receiver's memory.
    int GetRawLogFileName(QString* name) override;
    int FormatMemory() override;
    int StartRawLogging(const char* fileName, int rateCode, int option) override;
    int StopRawLogging() override;
    int GetNtripSourcetableViaReceiver(int unused) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int ggaUpload) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int referenceId) override;
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    int SendElevationMask(int degrees);
    // 1 when the baseline was computed, 0 when it was cleared.
    int UpdateBaseline();

    // True for the models that stream binary BESTPOSB.
    bool IsBinaryModel() const;

    int m_ReceiverGeneration = 0;
    int m_RadioKind = 0; // 1 XDL, 2 SATEL, 3 TRM
    std::atomic<int> m_MountpointListCode{-1};
    QString m_RawFileName;
    int m_ConstellationFlags = 0;
    std::atomic<int> m_NetworkReady{0};

    // Whole seconds StartDataLink waits for the modem's "INIT OK".
    int m_NetworkReadySeconds = 60;

private:
    bool linkValuesFit(int job) override;
    int radioLinkStep(int type) override;
    int modemLinkStep(int job) override;
    void waitNetworkReady();
    void sendUnwaited(const char* text) { SendCommandLine(text, 0, 0, 1, 1000); }
    bool correctionLinkRover() const;
    int releaseFor(const QString& line, const QString& pending, int* verdict);
    int parseAt(const QString& line, const QString& pending, int* verdict);
    void storeValue(const QString& key, const QString& value);
    void parseBinary(const QByteArray& frame);
    void parseGga(const QString& s);
    void publishedSolution();
};
