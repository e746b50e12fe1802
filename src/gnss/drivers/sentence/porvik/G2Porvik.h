#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gnss/core/G2Base.h"
#include "gnss/sdk/MPIApiCallbacks.h"
#include "platform/win/Sync.h"

namespace PRV7SDK {
class Api;
}
class G2Porvik;

// The receiver's notices, written into the driver's working record on the
// reader thread (the SDK runs callbacks there, one at a time).
class PorvikCallbackHandler : public PRV7SDK::MPIApiCallbacks
{
public:
    explicit PorvikCallbackHandler(PRV7SDK::Api* api);
    ~PorvikCallbackHandler() override;

    // Everything off, then the seven notices the driver reads, in the order
    // the receiver expects them.
    void Subscribe();

    void ExtendedPositionCallback(PRV7SDK::MPI::ExtendedPositionRecord* record) override;
    void VelocityCallback(int week, double seconds, int solution, double north, double east, double up) override;
    void SatellitesUsedCallback(int gps, int glonass, int other) override;
    void DopCallback(double hdop, double vdop, double third) override;
    void CorrectionReceivedCallback(int flag) override;
    void RadioCommandCompletionCallback(std::int32_t operation,
                                        PRV7SDK::MPI::Radio::RadioOperationResult result) override;
    void PowerButtonCallback(bool state, double seconds) override;

    // Before a radio set call: forgets earlier completions. The completion
    // may come before the call's own reply has been read, so it is kept
    // until the caller knows its operation id.
    void BeginRadioCommand();
    // True when the operation completed with success within ms.
    bool AwaitRadioCommand(int operation, int ms);

    // Null pointers: the callbacks do nothing.
    std::atomic<G2Porvik*> Driver{nullptr};
    std::atomic<G2Data*> WorkData{nullptr};
    // Milliseconds of the steady clock; tests inject their own.
    std::function<std::uint32_t()> Clock;
    // Written by the reader thread, read by the caller blocked on the
    // event or by the next position.
    std::atomic<std::uint32_t> LastCorrectionTick{0};
    std::atomic<std::uint32_t> PreviousCorrectionTick{0};
    CEvent RadioCommandEvent{false, false};
    std::atomic<int> AwaitedRadioCommand{-1};
    std::atomic<int> RadioCommandSucceeded{0};

private:
    std::mutex m_RadioLock;
    std::vector<std::pair<int, int>> m_Completed; // operation, outcome
};

// The receiver of the Porvik line: every request is one blocking SDK call,
// every notice an SDK callback.
class G2Porvik : public G2Base
{
public:
    explicit G2Porvik(CGPSConfig* config = nullptr);
    ~G2Porvik() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stopOutput, int) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetConstellations(int mask) override;
    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    // Not offered by this receiver: accepted and ignored.
    int SetDynamics(int, int) override { return 1; }
    int GetMemoryInfo() override { return 1; }
    int RequestFileList() override { return 1; }
    int GetRawLogFileName(QString*) override { return 1; }
    int StartRawLogging(const char*, int, int) override { return 1; }
    int StopRawLogging() override { return 1; }
    int MarkOccupation(int, const char*, const char*) override { return 1; }
    int DeleteFiles(const char*, int) override { return 1; }
    int SupportsCorrectionLink() override { return 1; }

    // --- correction link and radio (G2PorvikLink.cpp) ---
    int GetNtripSourcetableViaReceiver(int) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int sendGga) override;
    int StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int SendCorrectionData(const char* bytes, int length) override;

    // The codes the receiver takes for a profile's format, mode and network.
    static std::string RoverReferenceFormat(int format);
    static std::string BaseReferenceFormat(int format);
    static int BaseOutputInterface(int correctionMode);
    static int NetworkService(int network);
    // The battery's text as the information page shows it.
    static QString BatteryText(bool valid, int millivolts, int remaining, int full);
    // An SDK text widened byte by byte, up to its first zero.
    static QString ToCString(const std::string& text);

    PRV7SDK::Api* SdkApi() const { return m_Api.get(); }
    PorvikCallbackHandler* Callbacks() const { return m_Callbacks.get(); }
    int RadioKind() const { return m_RadioKind; }
    // Held by every writer of the working record: the callbacks write it on
    // the reader thread, the queries on the caller's.
    std::mutex& WorkLock() { return m_WorkLock; }
    // Publishes under the working record's lock.
    void PublishWork(int mode);

    // Each SDK call's wait; tests shorten it before OpenSession.
    int m_SdkCallTimeoutMs = 10000;
    // The radio command's completion wait.
    int m_RadioCommandWaitMs = 5000;
    int m_PermittedSystems = 8;

private:
    int instrumentType() const;
    // The notice and the switch to the receiver's own or the user's antenna.
    int switchAntennaModel(PRV7SDK::Api& api);
    int linkSerial(PRV7SDK::Api& api, int action, double latitude, double longitude, double height, int stationId);
    int linkRadio(PRV7SDK::Api& api, int action, double latitude, double longitude, double height, int stationId);
    int linkModem(PRV7SDK::Api& api, int action);
    int linkInternet(PRV7SDK::Api& api);
    int readRadioSettings(PRV7SDK::Api& api);
    int applyRadioSettings(PRV7SDK::Api& api);
    // One radio set call and its completion; 1 when the receiver took it.
    int radioCommand(const std::function<std::int32_t(int*)>& call);

    std::unique_ptr<PRV7SDK::Api> m_Api;
    std::unique_ptr<PorvikCallbackHandler> m_Callbacks;
    int m_RadioKind = 0;
    G2DataPosGeod m_BasePosition;
    int m_BasePositionSet = 0;
    std::mutex m_WorkLock;
    // Between the reader's hand-over of bytes and a new session's facade.
    std::mutex m_ApiLock;
};

// Registers G2Porvik with the driver factory; only the build that carries
// the SDK calls it.
void G2RegisterPorvikDriver();
