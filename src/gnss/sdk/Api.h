#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gnss/sdk/Decoders.h"
#include "gnss/sdk/ListResults.h"

namespace PRV7SDK {

namespace MPI {
class MPIMessage;
}
class ITransmit;
class MPIApiCallbacks;
class MPIMessager;

using ResultCode = std::int32_t;
enum : ResultCode {
    REMOTE_SUCCESS = 0,
    REMOTE_BAD_PARAM = 1,
    REMOTE_NOT_READY = 2,
    REMOTE_HW_FAILURE = 3,
    REMOTE_NOT_SUPPORTED = 4,
    REMOTE_COMMS_ERROR = 5,
    REMOTE_NONFATAL_HW_FAILURE = 6,
    MPI_RPC_ERROR = -1,
    MPI_COMMS_CLOSED = -2,
    MPI_TIMEOUT = -3,
    MPI_VERSION_MISMATCH = -4,
    MPI_BAD_PACKET = -5,
    MPI_WOULD_BLOCK = -6,
};

// Empty for a code outside the table.
std::string ResultCodeName(ResultCode code);

// The receiver's procedures as blocking calls: each returns the receiver's
// code, MPI_TIMEOUT when no reply (or no code) came. Outputs may be null
// and are written only from a reply. Not to be called from a callback.
class Api
{
public:
    static constexpr int kCallTimeoutMs = 10000;

    explicit Api(ITransmit* transmitter);
    ~Api();
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    // Another handler or null (no delivery) from the next notification on.
    // Waits for a callback under way, so that once it returns no callback
    // runs on the old handler and its owner may delete it; a caller must
    // not hold anything that callbacks wait for.
    void SetCallbacks(MPIApiCallbacks* callbacks);
    MPIApiCallbacks* GetCallbacks() const;
    void ReceiveBytes(const std::string& bytes);
    bool ObservableEnable(const std::string& observable, bool enable);
    // Decodes a notification and calls its callback when the handler has
    // subscribed it; a number without a row is dropped. Says nothing.
    void DispatchCallback(const boost::shared_ptr<MPI::MPIMessage>& message);

    // Tests only: a shorter wait than the receiver's 10 s.
    void SetCallTimeoutForTests(int milliseconds) { m_timeoutMs = milliseconds; }

    // General.
    ResultCode Ping();
    // -1 without a reply, else 0: the flag tells whether the versions match.
    ResultCode ProtocolVersionCheck(const std::string& version, std::string* receiverVersion, bool* compatible);
    ResultCode NotifyEnable(int enable);
    ResultCode SoftwareVersion(int component, std::string* version);
    ResultCode HardwareVersion(int component, std::string* version);
    ResultCode PortConfigurationSet(int port, int setting1, int setting2, int setting3, int setting4, int setting5);
    ResultCode InterfaceSet(int interfaceNumber, int mode);
    // GNSS engine.
    ResultCode GNSSOperationModeSet(int mode);
    ResultCode GlonassEnabledSet(int enable);
    ResultCode GNSSNetworkServiceSet(int service);
    ResultCode ElevationMaskSet(double elevationMask);
    ResultCode PositionRateSet(int milliseconds);
    ResultCode AntennaHeightSet(double height, int heightKind);
    ResultCode AntennaTypeSet(const std::string& antennaType);
    ResultCode AntennaTypeGet(std::string* antennaType, double* value);
    ResultCode GPSExternalAntenna(bool* external);
    ResultCode GNSSDOP(double* first, double* second, double* third);
    ResultCode SatellitesUsedCount(int* first, int* second, int* third);
    ResultCode SatelliteView(std::vector<MPI::SatelliteViewRecord>* satellites);
    // Rover and received corrections.
    ResultCode RoverReferenceFormatSet(const std::string& format);
    ResultCode RoverReferenceFormatGet(std::string* format);
    ResultCode DetectedReferenceFormat(std::string* format);
    ResultCode RoverBaseStationIDSet(int first, int second);
    ResultCode GNSSReferenceCoordinateLLH(double* latitude, double* longitude, double* height);
    ResultCode GNSSReferenceID(int* station);
    // Base station.
    ResultCode GNSSBaseCoordinateLLHSet(double latitude, double longitude, double height, const std::string& name);
    ResultCode BaseStationIDSet(int station);
    ResultCode BaseReferenceFormatSet(int interfaceNumber, const std::string& format);
    ResultCode BaseObservationRateSet(int interfaceNumber, int milliseconds);
    ResultCode BaseInformationRateSet(int interfaceNumber, int milliseconds);
    ResultCode BaseStatusRateSet(int interfaceNumber, int milliseconds);
    ResultCode BaseTimeSliceSet(int interfaceNumber, int first, int second, int third);
    ResultCode BaseDataPush(const std::string& data);
    ResultCode BaseGNSSReInit();
    // Radio. The setters answer an operation number; the outcome comes later
    // as the radio-command-completion notification.
    ResultCode RadioPowerSet(int power);
    ResultCode RadioPowerGet(bool* powered);
    ResultCode RadioType(int* type);
    ResultCode RadioChannelSet(int channel, int* operation);
    ResultCode RadioChannelGet(int* channel);
    ResultCode RadioFrequencyGet(int* frequency);
    ResultCode RadioBandwidthSet(int spacingHz, int* operation);
    ResultCode RadioBandwidthGet(int* spacingHz);
    ResultCode RadioTxPowerSet(int milliwatts, int* operation);
    ResultCode RadioTxPowerGet(int* milliwatts);
    ResultCode RadioCompatibilitySet(int protocol, int* operation);
    ResultCode RadioCompatibilityGet(int* protocol);
    // NTRIP client of the receiver.
    ResultCode NTRIPActiveSet(int active);
    ResultCode NTRIPClientConfigurationSet(const std::string& host, int port, const std::string& user,
                                           const std::string& password, const std::string& mountPoint);
    ResultCode NTRIPStatus(bool* first, bool* second, bool* third, int* state, bool* fifth);
    ResultCode NTRIPNMEAEnableSet(int enable);
    ResultCode NTRIPNMEAPosEnableSet(int enable);
    ResultCode NTRIPMountpointList(std::vector<std::string>* mountPoints);
    // Modem.
    ResultCode ModemPowerSet(int power);
    ResultCode ModemPowerGet(bool* powered);
    ResultCode ModemSimPresent(bool* present);
    ResultCode ModemPinSet(const std::string& pin);
    ResultCode ModemPukSet(const std::string& puk);
    ResultCode ModemAPNSet(const std::string& accessPointName);
    ResultCode ModemAPNGet(std::string* accessPointName);
    ResultCode ModemUsernamePasswordSet(const std::string& user, const std::string& password);
    ResultCode ModemUsernamePasswordGet(std::string* user, std::string* password);
    ResultCode ModemConnectionTypeSet(int connectionType);
    ResultCode ModemConnectionTypeGet(int* connectionType);
    ResultCode ModemConnectionStart();
    ResultCode ModemConnectionStatus(int* state, bool* first, bool* second, bool* third, bool* fourth,
                                     bool* fifth);
    ResultCode ModemReInit();
    // Power.
    ResultCode BatteryPresence(bool* first, bool* second);
    ResultCode BatteryDetails(int battery, MPI::BatteryDetailsRecord* details);

private:
    template <class Build, class Decode>
    ResultCode call(const char* name, Build build, Decode decode);
    // Tells the transmitter which bytes its trace must star.
    void secret(const std::string& bytes);

    MPIMessager* m_messager = nullptr;
    // Held while a notification is dispatched; recursive, so that a
    // callback may change the handler.
    mutable std::recursive_mutex m_callbacksLock;
    MPIApiCallbacks* m_callbacks = nullptr;
    int m_timeoutMs = kCallTimeoutMs;
};

} // namespace PRV7SDK
