#pragma once

// Protocol: the receiver controller's "$$" module frames (name, 16-bit
// length, data, XOR, CR LF), the NovAtel board's OEM text commands and
// binary logs, and the GSOF board's data-collector packets, all on one line.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/ControllerBoard.h"
#include "gnss/drivers/binarylog/DcolPacket.h"
#include "gnss/drivers/binarylog/GsofReport.h"

// The driver of Zorvent receivers and of the models of other makes built
// alike. The controller answers module frames; behind it a NovAtel board
// (model 0x80480001) takes text commands, every other model's GSOF board
// takes data-collector packets. The port hands over raw read blocks; the
// driver's own scanner reassembles them.
class G2Zorvent : public G2Base
{
public:
    explicit G2Zorvent(CGPSConfig* config = nullptr);
    ~G2Zorvent() override;

    // The controller's identification and the routing the driver wants.
    struct ModuleStatus
    {
        char serial[8] = {};
        int year = 0, month = 0, day = 0;
        std::uint8_t firmware = 0, hardware = 0;            // version x 10
        std::uint8_t batteryVolts = 0, batteryPercent = 0;  // volts x 10
        std::uint8_t gsmModel = 0, gsmVersion = 0;          // model 1-5, version x 10
        // Routing: role 1 rover, 0 base; route 0 radio, 1 modem, 2 port or
        // controller link; channel 0-15; power 128-130; link rate 2 9600, 1 19200.
        std::uint8_t role = 0, route = 0, channel = 0, power = 0, linkRate = 0;
        bool sameRouting(const ModuleStatus& o) const
        {
            return role == o.role && route == o.route && channel == o.channel && power == o.power &&
                   linkRate == o.linkRate;
        }
    };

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
    int SetConstellations(int mask) override;
    int SetNmeaOutput(int version, int port, int baud, int zda, int gga, int gsa, int gsv, int vtg, int gll, int gns,
                      int rmc, int gst) override;
    int GetNmeaOutput(int* version, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg, int* gll,
                      int* gns, int* rmc, int* gst) override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* name, int rate, int) override;
    int StopRawLogging() override;
    int MarkOccupation(int, const char*, const char*) override { return 1; }
    int DeleteFiles(const char* name, int) override;
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload) override;
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double*, double*, double*) override { return 1; }
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int length) override;
    int HasTiltSensor() override;
    int SupportsTiltCalibration() override { return 1; }
    int StartTiltCalibration() override;
    int CanCancelTiltCalibration() override { return 1; }
    int GetTiltCalibrationProgress(int* percent, int* timedOut) override;
    int HasTiltCompensation() override;
    int SupportsCompassCalibration() override { return 1; }
    int StartCompassCalibration() override;
    int CanCancelCompassCalibration() override { return 1; }
    int GetCompassCalibrationProgress(int* percent, int* timedOut) override;
    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    static constexpr int kBufferSize = 2000;
    static constexpr int kModuleFrameSize = 400;
    // The largest module frame the scanner takes.
    static constexpr int kLargestFrame = 300;

    // Appends the XOR of bytes 2 to n-1 and CR LF; n + 3, or 0 for n below 6.
    // The frame must have room for the three bytes.
    static int FinishModuleFrame(char* frame, int length);
    // A whole module frame: name, 16-bit length, data, XOR, CR LF.
    static QByteArray ModuleFrame(const char* name, QByteArrayView data);
    // The board's frequency code of an output-rate flag (shared with the
    // other GSOF-board drivers).
    static int GetRateCode(unsigned rateFlag) { return dcol::GetRateCode(rateFlag); }
    // The logging interval code of a rate flag (251 5 Hz, 254 2 Hz, else
    // seconds).
    static int LogIntervalCode(int rateFlag);

    // Codes of SendCommand: 0 accepted, 1 refused, 2 no answer.
    int SendTextCommand(const QByteArray& text);
    int SendDcolPacket(int packetType, QByteArrayView data, int header, int wait);

    // Module commands: 1 accepted, 0 otherwise.
    int QueryModuleStatus(ModuleStatus* out);
    int SetModuleRouting(const ModuleStatus& wanted);
    int QueryGprsSettings();
    int SetGprsClient(int mode, const char* userId, const char* stationId, const char* mountpoint);
    int SwitchGsmModule(int on);
    int QueryGsmConnection();
    int QueryApnSettings();
    int SetApnLogin();
    int SelectModuleMountpoint(const char* mountpoint);
    int RequestModuleSourcetable();
    int SendModuleCorrection(const char* bytes, int length);
    int SendModuleHello();
    int SendSensorCommand(int command, int value);
    int ReadFileList();
    int QueryCurrentFile(QString* out);
    int SetLogFile(const char* name, double antennaHeight);
    int SetLogInterval(int code);
    int StopLogFile();
    int DeleteLogFile(const char* name);

    // The scanner's handlers: each gets one whole frame and returns 1 when
    // it answered the command waiting (the verdict then set).
    int ParseModuleFrame(const char* frame, int length, int* verdict);
    int ParseTextReply(const char* line, int length, int* verdict);
    int ParseNovatelLog(const char* log, int length, int* verdict);
    int ParseDcolPacket(const char* packet, int length, int* verdict);

    // Copies taken under the parser's lock.
    ModuleStatus Status() const;
    QByteArray ModuleFrameBuffer() const;
    QString CurrentLogFile() const;

    std::atomic<int> m_outputStopDepth{0};
    std::atomic<int> m_tiltCalibrating{0};
    std::atomic<int> m_compassCalibrating{0};
    std::atomic<int> m_tiltPercent{0};
    std::atomic<int> m_compassPercent{0};
    std::atomic<int> m_boardPort{0};
    int m_dataPort = 1;
    QByteArray m_baseOutputPort = "com2";
    // Byte 6 of a mountpoint frame: the modem takes the mountpoint as an
    // NTRIP client's.
    static constexpr int kMountpointFrameMode = 0;

protected:
    // Milliseconds of a steady clock; tests run their own.
    virtual std::int64_t NowMs() const;

    std::uint32_t model() const;
    bool novatelBoard() const { return model() == 0x80480001u; }
    double antennaHeight(int measureType) const;
    int selectedMask() const;
    // SendCommand with the driver's default wait; 1 accepted, 0 otherwise.
    int module(const QByteArray& frame, int wait = -1, int tries = 1, const QList<QByteArray>& secrets = {});
    int appFile(QByteArrayView records, int wait = -1);
    int textsAccepted(std::initializer_list<QByteArray> texts);
    int gprsLink(int* failures);
    QList<QByteArray> gprsSecrets() const;
    void advanceCalibration();
    // Cuts the first whole module frame out of [from, to) of the buffer into
    // frames; 1 cut, 0 none, -1 one that waits for more bytes.
    int cutEmbedded(int from, int to, board::Frames& frames);
    // The module frames with more to read than a verdict; f is whole, its
    // XOR checked. The verdict, or (sensor) 1 when the frame answered.
    int parseStatusFrame(const char* f, int n);
    int parseSensorFrame(const char* f, int n, int* verdict);
    int parseFileTable(const char* f, int n);
    int parseCurrentFile(const char* f, int n);

    // Reader thread only.
    char m_buffer[kBufferSize] = {};
    int m_fill = 0;
    // Bytes of an overlong log still to come and to be dropped.
    int m_dropping = 0;
    // A page of another transmission or out of order drops the report it
    // would join, as does one that does not fit: no report is decoded with
    // a hole in it.
    gsof::PageBuffer m_gsofPages{gsof::PageBuffer::Overflow::DropReport};

    std::atomic<std::int64_t> m_calibrationStart{0};
    // Set by a failed session opening: the reader empties its buffers.
    std::atomic<int> m_emptyBuffers{0};

private:
    // Between the reader that fills the status, the frame buffer and the log
    // file, and the sender that reads them once the reply has come.
    mutable std::mutex m_parsedLock;
    ModuleStatus m_status;
    char m_moduleFrame[kModuleFrameSize] = {};
    QString m_currentFile;
};
