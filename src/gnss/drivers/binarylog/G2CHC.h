#pragma once

// Protocol: the controller board's "$$" frames (two-letter name, route byte,
// length, data, XOR, CR LF); inside them the module sub-frames of the radio
// and GSM module, the GSOF board's data-collector packets or the NovAtel
// board's OEM commands, and the boards' output streams.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/GsofReport.h"
#include "platform/win/Sync.h"

// The driver of CHC receivers. The receiver's controller board carries one
// of two positioning boards: a GSOF board (kind 1), set up with
// data-collector packets and streaming GSOF reports, or a NovAtel board
// (kind 2), set up with OEM text commands and streaming binary logs and NMEA.
// The controller hands out the stream in batches; a thread of the driver
// asks for the next batch.
class G2CHC : public G2Base
{
public:
    // How the batch thread runs; tests shorten the period and watch it.
    struct BumpTiming
    {
        // 0: the receiver's rule (a third of the batch plus three seconds
        // once the board is known, else ten seconds).
        int periodMs = 0;
        // Told after each event the thread handled: 0 a bump (or the period)
        // with sent = whether it asked for a batch, 1 on, 2 off, 3 close.
        std::function<void(int event, bool sent)> observer;
    };

    explicit G2CHC(CGPSConfig* config = nullptr);
    G2CHC(CGPSConfig* config, BumpTiming timing);
    ~G2CHC() override;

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
    int SetPositionRate(int code) override;
    int GetRawLogFileName(QString* name) override;
    int MarkOccupation(int endFlag, const char* name, const char*) override;
    int SupportsOccupationNames() override { return 1; }
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int, int casterNmea) override;
    int SupportsCorrectionLink() override { return 1; }
    int StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double*, double*, double*) override { return 1; }
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int length) override;
    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    static constexpr int kFramePiece = 55;
    static constexpr int kOutputSize = 2000;
    static constexpr int kIdentitySize = 128;
    static constexpr int kUsedCapacity = 50;

    // "$$", name, route (source high, destination low), length, data, XOR of
    // name to data, CR LF. Empty for data over 255 bytes.
    static QByteArray CommandFrame(QByteArrayView name, int source, int destination, QByteArrayView data);
    // The module sub-frame a "VS" frame carries.
    static QByteArray BuildModuleFrame(int code, QByteArrayView data);
    // An application-file packet; with no data and a GSOF message other than
    // 255, the one output record of that message. Empty when too long.
    QByteArray BuildDcolPacket(int packetType, QByteArrayView data, int withHeader, int gsofMessage) const;
    QByteArray BuildOutputRecord(int gsofMessage) const;
    // An "FY" occupation record: type 6 begin, 12 antenna, 7 end.
    static QByteArray BuildOccupationRecord(int type, int week, double secondsOfWeek, double latitude,
                                            double longitude, double height, QByteArrayView payload);

    // 0 accepted, 1 refused, 2 no answer. source -1: by the profile's port.
    int SendFramedCommand(QByteArrayView name, int source, int destination, QByteArrayView data, int wait = -1,
                          int tries = 1, int delayMs = 1000, const QList<QByteArray>& secrets = {});
    int SendLogRequests();
    int StopCorrectionOutputs(int port);

    std::atomic<int> m_boardKind{0};
    std::atomic<int> m_radioKind{0};
    std::atomic<int> m_batchCount{0};
    std::atomic<int> m_batchSize{100};
    // The module state the GSM set-up waits for (4 connected to the caster).
    std::atomic<int> m_awaitedGsmState{255};
    std::uint32_t m_awaitedGsmTick = 0;
    G2DateTime m_occupationStart;
    // What the last "VI" 131 reported, sent back with module command 130.
    int m_code131 = 0;
    int m_code131Present = 0;

protected:
    // The parser's parts (G2CHCReplies.cpp).
    int readFrame(QByteArrayView frame, QByteArrayView name, QByteArrayView data, int* verdict);
    void takeStream(QByteArrayView data);
    void decodeMessage(QByteArrayView message);
    // A new position: published without a tilt limit.
    void publishEpoch();
    void readNovatelLog(QByteArrayView message);
    void readNmea(QByteArrayView sentence);
    int readIdentification(QByteArrayView data, int* verdict);
    int readModuleReply(QByteArrayView frame, int n, int* verdict);
    void finishEpoch();
    double antennaHeight() const;

    // Reader thread only.
    char m_identity[kIdentitySize] = {};
    int m_identityParts = 0;
    char m_output[kOutputSize] = {};
    int m_outputFill = 0;
    int m_streamKind = 0;
    gsof::PageBuffer m_gsofPages;
    int m_used[kUsedCapacity] = {};
    int m_usedCount = 0;
    int m_gsaPairing = 1;
    // An epoch just finished: the next "$GNGSA" starts a fresh used list.
    bool m_epochFinished = false;
    DataGSV m_gsv;
    // Set by the sender for "RG", taken by the reader before its next frame,
    // so that only the reader touches the buffer and the identification.
    std::atomic<bool> m_outputReset{false};
    std::atomic<bool> m_identityReset{false};
    std::atomic<bool> m_outputStopped{true};

private:
    int source(int asked) const;
    int sendText(const QByteArray& text, int wait = -1);
    int sendPacket(const QByteArray& data, bool withHeader = true);
    int module(int code, QByteArrayView data = {}, int wait = -1, int tries = 1,
               const QList<QByteArray>& secrets = {});
    int startRadio(int action, int* errors);
    int startGsm(int* errors);
    int startControllerLink(int* errors);
    int selectedMask() const;

    void bumpThread(int periodMs);
    void signalBump() { m_bump.Set(); }
    // The switch is taken at once; the events only wake the thread, which
    // may see a bump before the switch that came first.
    void bumpOn()
    {
        m_bumping = true;
        m_bumpOn.Set();
    }
    void bumpOff()
    {
        m_bumping = false;
        m_bumpOff.Set();
    }
    void bumpClose() { m_bumpClose.Set(); }

    // Private to the driver: nothing outside can steer the batch thread.
    CEvent m_bump{false, true};
    CEvent m_bumpOn{false, true};
    CEvent m_bumpOff{false, true};
    CEvent m_bumpClose{false, true};
    std::atomic<bool> m_bumping{false};
    BumpTiming m_timing;
    std::thread m_bumpThread;
};
