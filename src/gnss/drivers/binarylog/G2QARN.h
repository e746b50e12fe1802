#pragma once

// Protocol: the controller board's caret frames (lead byte, code, its
// complement, length, data, XOR); inside caret 11 the GSOF board's
// data-collector packets or the NovAtel board's OEM text commands; the
// boards' own output (GSOF reports, ACK/NAK bytes, NovAtel OEM binary logs)
// and the controller's tilt and magnetometer frames in one byte stream.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/GsofReport.h"

// The driver of QARN receivers and the models of other makes built alike.
// Behind the controller sits a GSOF board (kind 1) or a NovAtel board (kind
// 2), which caret reply 6 names; both are configured through caret 11. The
// port hands over raw read blocks; the driver's own scanner cuts them.
class G2QARN : public G2Base
{
public:
    explicit G2QARN(CGPSConfig* config = nullptr);
    ~G2QARN() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stopOutput, int) override;
    int SetAntenna(QString* = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override { return 1; }
    int RequestSatelliteInfo() override { return 1; }
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* name, int, int) override;
    int StopRawLogging() override;
    int MarkOccupation(int type, const char* name, const char*) override;
    int SupportsOccupationNames() override { return 1; }
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int casterNmea) override;
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int HasTiltSensor() override;
    int SupportsTiltCalibration() override { return 1; }
    int StartTiltCalibration() override;
    int HasTiltCompensation() override;
    int SupportsCompassCalibration() override { return 1; }
    int StartCompassCalibration() override;
    int CanCancelCompassCalibration() override { return 1; }
    int CancelCompassCalibration() override;
    int CompassCalibrationNeedsFinish() override { return 1; }
    int FinishCalibration() override;
    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;
    // One whole caret frame: a reply to the caret command waiting, or a
    // sensor frame (code 117) the controller streams on its own.
    int ParseCaretReply(const char* frame, int length, int* verdict) override;

    static constexpr int kBufferSize = 2000;

    // 1 when the controller accepted the command. Reader route and frame
    // mode stay as they are, so the driver's scanner sees the reply. wait is
    // used for code 11 only; reply receives the stored reply frame of the
    // codes that keep theirs. secrets: bytes the trace stars.
    int SendCaretCommand(int code, QByteArrayView data, int wait = -1, QByteArray* reply = nullptr,
                         const QList<QByteArray>& secrets = {});
    int SendCaretCommand(int code, const char* data, int length, int wait, char* replyBuffer, int* replyLength);
    // 0 when caret 11 with the text was accepted; 1 otherwise or for 256
    // bytes and more.
    int SendBoardText(const QByteArray& text, int wait);
    // An application-file packet; with no data and a GSOF message other than
    // 255 the one output record of that message on port 0 at 1 Hz. Empty when
    // too long.
    QByteArray BuildDcolPacket(int packetType, QByteArrayView data, int withHeader, int gsofMessage) const;
    // 0 when caret 11 with the packet was accepted (the board's ACK); 1
    // otherwise or for data of 256 bytes and more.
    int SendDcolPacket(int packetType, QByteArrayView data, int withHeader, int gsofMessage, int wait);

    // The scanner's handlers.
    int ParseSensorFrame(QByteArrayView frame);
    int ParseGsofPacket(QByteArrayView packet, int* verdict);
    int ParseNovatelLog(QByteArrayView message);

    // Tilt (degrees) and heading (degrees, 0..360) of a sensor frame; false
    // for a frame too short or without gravity.
    struct SensorAngles
    {
        double tiltX = 0, tiltY = 0;
        double heading = 0;
        int m1 = 0, m2 = 0, m3 = 0;
    };
    static bool ReadSensorFrame(QByteArrayView frame, SensorAngles* out);

    std::atomic<int> m_leadByte{0x5E};
    // 0 unknown, 1 GSOF board, 2 NovAtel board (caret reply 6).
    std::atomic<int> m_boardKind{0};
    // The built-in radio (caret reply 26): 1 and 4 channel tables, 2 SATEL,
    // 5 the radio shown as "HX".
    std::atomic<int> m_radioType{0};
    // StopOutput raises it, StartPositionOutput lowers it; output is asked
    // for again only at the outermost start.
    std::atomic<int> m_outputStopDepth{0};

protected:
    std::uint32_t model() const;
    bool receiverLogs() const;
    bool ownModel() const;
    int selectedMask() const;
    double antennaHeight(int measureType) const;
    int boardText(const char* text);
    int appFile(QByteArrayView records, int wait = -1);
    int radioLink(int action, int* failures, bool* success);
    int gsmLink(int* failures, bool* success);
    int controllerLink(int* failures);
    void storeReply(QByteArrayView frame);

    // Reader thread only.
    char m_buffer[kBufferSize] = {};
    int m_fill = 0;
    gsof::PageBuffer m_gsofPages;
    QString m_sourcetableText;

private:
    // Guards the base's module reply buffer between the reader that stores a
    // reply and the sender that copies it out.
    std::mutex m_replyLock;
};
