#pragma once

// Protocol: the receivers' SET/GET/LOG command lines with "@GNSS" answers;
// position output as NovAtel OEM binary logs or NMEA 0183 sentences.

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"
#include "platform/win/Sync.h"

// The driver of the Pellago receivers: text commands of a verb and a dotted
// key, answers beginning "@GNSS". Two groups of models: the binary-output
// ones stream BESTPOSB and give their reference station on request (the
// timer thread polls it), the NMEA-output ones stream GGA, GST and ZDA and
// report the reference every ten seconds as "@VXREF".
class G2Pellago : public G2Base
{
public:
    explicit G2Pellago(CGPSConfig* config = nullptr);
    ~G2Pellago() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stopOutput, int powerOff) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override { return 1; }
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetConstellations(int systems) override;
    int GetConstellations(int* systems) override;
    int ResetReceiver() override { return 1; }
    int ClearReceiverMode() override { return 1; }
    int GetMemoryInfo() override { return 1; }
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    // Raw logging to the receiver's memory and occupation marks.
    int GetRawLogFileName(QString* name) override;
    int FormatMemory() override;
    int StartRawLogging(const char* fileName, int rateCode, int option) override;
    int StopRawLogging() override;
    int MarkOccupation(int kind, const char* information, const char* unused) override;
    // The correction link: the receiver's external port, radio and modem,
    // or the controller's internet link.
    int GetNtripSourcetableViaReceiver(int unused) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int ggaUpload) override;
    int StartDataLink(int type, HWND unused, double latitude, double longitude, double height,
                      int referenceId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int referenceId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int count) override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    int SendElevationMask(int degrees);
    // 1 when the baseline was computed, 0 when it was cleared.
    int UpdateBaseline();
    int StartTimerThread();
    int StopTimerThread();

    // True for the models that stream binary BESTPOSB.
    bool IsBinaryModel() const;

    int m_ReceiverGeneration = 0;
    int m_RadioKind = 0; // 1 XDL, 2 SATEL, 3 TRM
    std::atomic<int> m_NetworkStatus{-1};
    std::atomic<int> m_MountpointListCode{-1};
    QString m_RawFileName;
    std::atomic<int> m_RecordStatus{-1};
    int m_RadioModeMask = 0;
    int m_ConstellationFlags = 0;
    G2DataPosGeod m_BasePosition;
    int m_ReferenceInfoCounter = 0;
    std::atomic<int> m_SystemMode{-1};
    std::atomic<int> m_CurrentDataLink{-1};
    std::atomic<int> m_NetworkReady{0};

    // Timer periods (ms): between checks, and after a poll was sent.
    int m_TimerIdleMs = 5000;
    int m_TimerPollMs = 10000;
    // How long ConfigureReceiver lets the "GETALL" answers come in.
    int m_InfoWaitMs = 3000;
    // Whole seconds StartDataLink waits for the modem's "INIT OK".
    int m_NetworkReadySeconds = 60;
    // Between the tries of the switch to the radio (ms).
    int m_UhfRetryMs = 2000;

protected:
    // Called by the timer thread after each check (polled: a request went).
    virtual void TimerChecked(bool polled) { (void)polled; }

private:
    int send(const char* text, int wait = -1);
    int send(const QByteArray& text, int wait = -1, const QList<QByteArray>& secrets = {});
    // The values a SET line would carry are safe and the line fits; else
    // the wait box says which value (what) and nothing is sent.
    bool valuesFit(const QByteArray& line, const QList<QByteArray>& values, const QString& what);
    bool linkValuesFit();
    int radioStep(int type);
    int modemStep();
    int internetStep();
    void waitNetworkReady();
    void sendUnwaited(const char* text) { SendCommandLine(text, 0, 0, 1, 1000); }
    bool correctionLinkRover() const;
    int releaseFor(const QString& line, const QString& pending, int* verdict);
    int parseAt(const QString& line, const QString& pending, int* verdict);
    void storeValue(const QString& key, const QString& value);
    void storeHardwareInfo(int entry, const QString& value);
    void parseBinary(const QByteArray& frame);
    void parseGga(const QString& s);
    void publishedSolution();

    // What the timer thread reads: stored by the reader after each position.
    std::atomic<int> m_LastSolution{G2SolNone};
    std::atomic<int> m_LastCorrectionCount{0};

    // Guards the events' lifetime against the threads that pause and resume.
    pellago::ReferenceTimer m_Timer;
};
