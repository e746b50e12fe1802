#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

#include "gnss/core/G2Base.h"

// The driver of the older NovAtel receivers: ASCII commands answered by the
// port prompt ("Com1>"), and every record polled with a "once" log request
// that the receiver answers with one $-sentence. While the output runs the
// cyclic command thread polls date, satellites, speed, baseline and position.
class G2Novatel3 : public G2Base
{
public:
    explicit G2Novatel3(CGPSConfig* config = nullptr);
    ~G2Novatel3() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetAntenna(QString* = nullptr) override { return 1; }
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int mode, int apply) override;
    int ResetReceiver() override;
    int ClearReceiverMode() override;
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int mode, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int) override { return ClearReceiverMode(); }
    int StartBaseOutput(double, double, double, int) override { return 1; }
    int GetBasePosition(double*, double*, double*) override { return 1; }
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    // "com1" or "com2" as the receiver's prompt named it; empty until one came.
    QString ControllerPort() const;
    // The port the corrections use; set by the data-link operations.
    QByteArray CorrectionPort() const { return m_CorrectionPort; }
    int IsOutputRunning() const { return m_OutputRunning.load(); }

private:
    int send(const QByteArray& command) { return SendCommandLineOnce(command.constData(), 0, -1); }
    void takeCorrectionPort();
    int sendLinkCommands(int mode, double latitude, double longitude, double height, int stationId);
    void sendRadioSetup();
    int readSentences(const QString& s, const QString& id, int* verdict);

    // The prompt's digit (1 or 2), 0 before any prompt: written by the reader.
    std::atomic<int> m_ControllerPortDigit{0};
    QByteArray m_CorrectionPort;
    std::atomic<int> m_OutputRunning{0};
    // Field 23 of the previous decode-status sentence.
    int m_LastDecodeCount = 0;
};
