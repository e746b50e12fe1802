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
    // pending: the correction link (data-link start and stop, rover input,
    // base output, NTRIP through the receiver, correction frames), raw
    // logging and occupation marks are not built; the base answers "not
    // supported" for them.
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
    int m_NetworkStatus = -1;
    std::atomic<int> m_MountpointListCode{-1};
    QString m_RawFileName;
    std::atomic<int> m_RecordStatus{-1};
    int m_RadioModeMask = 0;
    int m_ConstellationFlags = 0;
    G2DataPosGeod m_BasePosition;
    int m_ReferenceInfoCounter = 0;
    std::atomic<int> m_SystemMode{-1};
    int m_CurrentDataLink = -1;
    std::atomic<int> m_NetworkReady{0};

    // Timer periods (ms): between checks, and after a poll was sent.
    int m_TimerIdleMs = 5000;
    int m_TimerPollMs = 10000;
    // How long ConfigureReceiver lets the "GETALL" answers come in.
    int m_InfoWaitMs = 3000;

protected:
    // Called by the timer thread after each check (polled: a request went).
    virtual void TimerChecked(bool polled) { (void)polled; }

private:
    int send(const char* text, int wait = -1);
    void sendUnwaited(const char* text) { SendCommandLine(text, 0, 0, 1, 1000); }
    bool correctionLinkRover() const;
    int releaseFor(const QString& line, const QString& pending, int* verdict);
    int parseAt(const QString& line, const QString& pending, int* verdict);
    void storeValue(const QString& key, const QString& value);
    void storeHardwareInfo(int entry, const QString& value);
    void parseBinary(const QByteArray& frame);
    void parseGga(const QString& s);
    void countCorrection(double age);
    void publishedSolution();
    void timerThread();

    // What the timer thread reads: stored by the reader after each position.
    std::atomic<int> m_LastSolution{G2SolNone};
    std::atomic<int> m_LastCorrectionCount{0};

    // Guards the events' lifetime against the threads that pause and resume.
    std::mutex m_TimerLock;
    std::unique_ptr<CEvent> m_TimerStop;
    std::unique_ptr<CEvent> m_TimerPause;
    std::thread m_TimerThread;
};
