#include "gnss/sdk/Api.h"

#include "gnss/sdk/CallbackDispatch.h"
#include "gnss/sdk/Console.h"
#include "gnss/sdk/ITransmit.h"
#include "gnss/sdk/MPIMessage.h"
#include "gnss/sdk/MPIMessager.h"

namespace PRV7SDK {

std::string ResultCodeName(ResultCode code)
{
    switch (code) {
    case REMOTE_SUCCESS: return "REMOTE_SUCCESS";
    case REMOTE_BAD_PARAM: return "REMOTE_BAD_PARAM";
    case REMOTE_NOT_READY: return "REMOTE_NOT_READY";
    case REMOTE_HW_FAILURE: return "REMOTE_HW_FAILURE";
    case REMOTE_NOT_SUPPORTED: return "REMOTE_NOT_SUPPORTED";
    case REMOTE_COMMS_ERROR: return "REMOTE_COMMS_ERROR";
    case REMOTE_NONFATAL_HW_FAILURE: return "REMOTE_NONFATAL_HW_FAILURE";
    case MPI_RPC_ERROR: return "MPI_RPC_ERROR";
    case MPI_COMMS_CLOSED: return "MPI_COMMS_CLOSED";
    case MPI_TIMEOUT: return "MPI_TIMEOUT";
    case MPI_VERSION_MISMATCH: return "MPI_VERSION_MISMATCH";
    case MPI_BAD_PACKET: return "MPI_BAD_PACKET";
    case MPI_WOULD_BLOCK: return "MPI_WOULD_BLOCK";
    default: return std::string();
    }
}

Api::Api(ITransmit* transmitter) : m_messager(new MPIMessager(this))
{
    m_messager->SetTransmitter(transmitter);
}

Api::~Api()
{
    delete m_messager;
}

void Api::SetCallbacks(MPIApiCallbacks* callbacks)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbacksLock);
    m_callbacks = callbacks;
}

MPIApiCallbacks* Api::GetCallbacks() const
{
    std::lock_guard<std::recursive_mutex> lock(m_callbacksLock);
    return m_callbacks;
}

void Api::ReceiveBytes(const std::string& bytes)
{
    if (!bytes.empty())
        m_messager->ReceiveBytes(bytes);
}

void Api::DispatchCallback(const boost::shared_ptr<MPI::MPIMessage>& message)
{
    if (!message)
        return;
    // The handler is read once, and kept, for the whole notification.
    std::lock_guard<std::recursive_mutex> lock(m_callbacksLock);
    if (m_callbacks)
        DeliverNotification(*m_callbacks, *message);
}

bool Api::ObservableEnable(const std::string& observable, bool enable)
{
    MPI::MPIMessage request;
    request.BuildCallbackRequest(observable, enable);
    const boost::shared_ptr<MPI::MPIMessage> reply = m_messager->SendAndWait(request, m_timeoutMs);
    // An error reply is a refusal, not a subscription.
    if (reply && reply->GetType() != MPI::RPC_ERROR)
        return true;
    ConsoleWrite("Error activating the " + observable + "notification.");
    return false;
}

void Api::secret(const std::string& bytes)
{
    if (!bytes.empty() && m_messager->GetTransmitter())
        m_messager->GetTransmitter()->AddTransmitSecret(bytes);
}

template <class Build, class Decode>
ResultCode Api::call(const char* name, Build build, Decode decode)
{
    ResultCode result = MPI_TIMEOUT;
    MPI::MPIMessage request;
    build(request);
    const boost::shared_ptr<MPI::MPIMessage> reply = m_messager->SendAndWait(request, m_timeoutMs);
    if (!reply) {
        ConsoleWrite(std::string("TIMEOUT when waiting for ") + name + " message." + ResultCodeName(result));
        return result;
    }
    if (!decode(*reply, result))
        ConsoleWrite(std::string("Error unpacking ") + name + " message." + ResultCodeName(result));
    return result;
}

ResultCode Api::ProtocolVersionCheck(const std::string& version, std::string* receiverVersion, bool* compatible)
{
    ResultCode result = MPI_TIMEOUT;
    MPI::MPIMessage request;
    request.RequestProtocolVersionCheck(version);
    const boost::shared_ptr<MPI::MPIMessage> reply = m_messager->SendAndWait(request, m_timeoutMs);
    if (!reply) {
        ConsoleWrite("TIMEOUT when waiting for ProtocolVersionCheck message." + ResultCodeName(result));
        return MPI_RPC_ERROR;
    }
    if (!MPI::UnpackProtocolVersionCheck(*reply, receiverVersion, compatible, result))
        ConsoleWrite("Error unpacking ProtocolVersionCheck message." + ResultCodeName(result));
    return REMOTE_SUCCESS;
}

ResultCode Api::Ping()
{
    return call(
        "Ping", [&](MPI::MPIMessage& q) { q.RequestPing(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::NotifyEnable(int enable)
{
    return call(
        "NotifyEnable", [&](MPI::MPIMessage& q) { q.RequestNotifyEnable(enable); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::SoftwareVersion(int component, std::string* version)
{
    return call(
        "SoftwareVersion", [&](MPI::MPIMessage& q) { q.RequestSoftwareVersion(component); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackStringResult(r, version, c); });
}

ResultCode Api::HardwareVersion(int component, std::string* version)
{
    return call(
        "HardwareVersion", [&](MPI::MPIMessage& q) { q.RequestHardwareVersion(component); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackStringResult(r, version, c); });
}

ResultCode Api::PortConfigurationSet(int port, int setting1, int setting2, int setting3, int setting4, int setting5)
{
    return call(
        "PortConfigurationSet", [&](MPI::MPIMessage& q) { q.RequestPortConfigurationSet(port, setting1, setting2, setting3, setting4, setting5); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::InterfaceSet(int interfaceNumber, int mode)
{
    return call(
        "InterfaceSet", [&](MPI::MPIMessage& q) { q.RequestInterfaceSet(interfaceNumber, mode); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::GNSSOperationModeSet(int mode)
{
    return call(
        "GNSSOperationModeSet", [&](MPI::MPIMessage& q) { q.RequestGNSSOperationModeSet(mode); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::GlonassEnabledSet(int enable)
{
    return call(
        "GlonassEnabledSet", [&](MPI::MPIMessage& q) { q.RequestGlonassEnabledSet(enable); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::GNSSNetworkServiceSet(int service)
{
    return call(
        "GNSSNetworkServiceSet", [&](MPI::MPIMessage& q) { q.RequestGNSSNetworkServiceSet(service); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ElevationMaskSet(double elevationMask)
{
    return call(
        "ElevationMaskSet", [&](MPI::MPIMessage& q) { q.RequestElevationMaskSet(elevationMask); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::PositionRateSet(int milliseconds)
{
    return call(
        "PositionRateSet", [&](MPI::MPIMessage& q) { q.RequestPositionRateSet(milliseconds); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::AntennaHeightSet(double height, int heightKind)
{
    return call(
        "AntennaHeightSet", [&](MPI::MPIMessage& q) { q.RequestAntennaHeightSet(height, heightKind); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::AntennaTypeSet(const std::string& antennaType)
{
    return call(
        "AntennaTypeSet", [&](MPI::MPIMessage& q) { q.RequestAntennaTypeSet(antennaType); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::AntennaTypeGet(std::string* antennaType, double* value)
{
    return call(
        "AntennaTypeGet", [&](MPI::MPIMessage& q) { q.RequestAntennaTypeGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackAntennaTypeGet(r, antennaType, value, c); });
}

ResultCode Api::GPSExternalAntenna(bool* external)
{
    return call(
        "GPSExternalAntenna", [&](MPI::MPIMessage& q) { q.RequestGPSExternalAntenna(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackBoolResult(r, external, c); });
}

ResultCode Api::GNSSDOP(double* first, double* second, double* third)
{
    return call(
        "GNSSDOP", [&](MPI::MPIMessage& q) { q.RequestGNSSDOP(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackDoubleTripleResult(r, first, second, third, c); });
}

ResultCode Api::SatellitesUsedCount(int* first, int* second, int* third)
{
    return call(
        "SatellitesUsedCount", [&](MPI::MPIMessage& q) { q.RequestSatellitesUsedCount(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackSatellitesUsedCount(r, first, second, third, c); });
}

ResultCode Api::SatelliteView(std::vector<MPI::SatelliteViewRecord>* satellites)
{
    std::vector<MPI::SatelliteViewRecord> none;
    return call(
        "SatelliteView", [&](MPI::MPIMessage& q) { q.RequestSatelliteView(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackSatelliteView(r, satellites ? *satellites : none, c); });
}

ResultCode Api::RoverReferenceFormatSet(const std::string& format)
{
    return call(
        "RoverReferenceFormatSet", [&](MPI::MPIMessage& q) { q.RequestRoverReferenceFormatSet(format); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::RoverReferenceFormatGet(std::string* format)
{
    return call(
        "RoverReferenceFormatGet", [&](MPI::MPIMessage& q) { q.RequestRoverReferenceFormatGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackStringResult(r, format, c); });
}

ResultCode Api::DetectedReferenceFormat(std::string* format)
{
    return call(
        "DetectedReferenceFormat", [&](MPI::MPIMessage& q) { q.RequestDetectedReferenceFormat(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackStringResult(r, format, c); });
}

ResultCode Api::RoverBaseStationIDSet(int first, int second)
{
    return call(
        "RoverBaseStationIDSet", [&](MPI::MPIMessage& q) { q.RequestRoverBaseStationIDSet(first, second); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::GNSSReferenceCoordinateLLH(double* latitude, double* longitude, double* height)
{
    return call(
        "GNSSReferenceCoordinateLLH", [&](MPI::MPIMessage& q) { q.RequestGNSSReferenceCoordinateLLH(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackDoubleTripleResult(r, latitude, longitude, height, c); });
}

ResultCode Api::GNSSReferenceID(int* station)
{
    return call(
        "GNSSReferenceID", [&](MPI::MPIMessage& q) { q.RequestGNSSReferenceID(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, station, c); });
}

ResultCode Api::GNSSBaseCoordinateLLHSet(double latitude, double longitude, double height, const std::string& name)
{
    return call(
        "GNSSBaseCoordinateLLHSet", [&](MPI::MPIMessage& q) { q.RequestGNSSBaseCoordinateLLHSet(latitude, longitude, height, name); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseStationIDSet(int station)
{
    return call(
        "BaseStationIDSet", [&](MPI::MPIMessage& q) { q.RequestBaseStationIDSet(station); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseReferenceFormatSet(int interfaceNumber, const std::string& format)
{
    return call(
        "BaseReferenceFormatSet", [&](MPI::MPIMessage& q) { q.RequestBaseReferenceFormatSet(interfaceNumber, format); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseObservationRateSet(int interfaceNumber, int milliseconds)
{
    return call(
        "BaseObservationRateSet", [&](MPI::MPIMessage& q) { q.RequestBaseObservationRateSet(interfaceNumber, milliseconds); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseInformationRateSet(int interfaceNumber, int milliseconds)
{
    return call(
        "BaseInformationRateSet", [&](MPI::MPIMessage& q) { q.RequestBaseInformationRateSet(interfaceNumber, milliseconds); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseStatusRateSet(int interfaceNumber, int milliseconds)
{
    return call(
        "BaseStatusRateSet", [&](MPI::MPIMessage& q) { q.RequestBaseStatusRateSet(interfaceNumber, milliseconds); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseTimeSliceSet(int interfaceNumber, int first, int second, int third)
{
    return call(
        "BaseTimeSliceSet", [&](MPI::MPIMessage& q) { q.RequestBaseTimeSliceSet(interfaceNumber, first, second, third); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseDataPush(const std::string& data)
{
    return call(
        "BaseDataPush", [&](MPI::MPIMessage& q) { q.RequestBaseDataPush(data); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BaseGNSSReInit()
{
    return call(
        "BaseGNSSReInit", [&](MPI::MPIMessage& q) { q.RequestBaseGNSSReInit(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::RadioPowerSet(int power)
{
    return call(
        "RadioPowerSet", [&](MPI::MPIMessage& q) { q.RequestRadioPowerSet(power); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::RadioPowerGet(bool* powered)
{
    return call(
        "RadioPowerGet", [&](MPI::MPIMessage& q) { q.RequestRadioPowerGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackBoolResult(r, powered, c); });
}

ResultCode Api::RadioType(int* type)
{
    return call(
        "RadioType", [&](MPI::MPIMessage& q) { q.RequestRadioType(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackRadioType(r, type, c); });
}

ResultCode Api::RadioChannelSet(int channel, int* operation)
{
    return call(
        "RadioChannelSet", [&](MPI::MPIMessage& q) { q.RequestRadioChannelSet(channel); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, operation, c); });
}

ResultCode Api::RadioChannelGet(int* channel)
{
    return call(
        "RadioChannelGet", [&](MPI::MPIMessage& q) { q.RequestRadioChannelGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, channel, c); });
}

ResultCode Api::RadioFrequencyGet(int* frequency)
{
    return call(
        "RadioFrequencyGet", [&](MPI::MPIMessage& q) { q.RequestRadioFrequencyGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, frequency, c); });
}

ResultCode Api::RadioBandwidthSet(int spacingHz, int* operation)
{
    return call(
        "RadioBandwidthSet", [&](MPI::MPIMessage& q) { q.RequestRadioBandwidthSet(spacingHz); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, operation, c); });
}

ResultCode Api::RadioBandwidthGet(int* spacingHz)
{
    return call(
        "RadioBandwidthGet", [&](MPI::MPIMessage& q) { q.RequestRadioBandwidthGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, spacingHz, c); });
}

ResultCode Api::RadioTxPowerSet(int milliwatts, int* operation)
{
    return call(
        "RadioTxPowerSet", [&](MPI::MPIMessage& q) { q.RequestRadioTxPowerSet(milliwatts); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, operation, c); });
}

ResultCode Api::RadioTxPowerGet(int* milliwatts)
{
    return call(
        "RadioTxPowerGet", [&](MPI::MPIMessage& q) { q.RequestRadioTxPowerGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, milliwatts, c); });
}

ResultCode Api::RadioCompatibilitySet(int protocol, int* operation)
{
    return call(
        "RadioCompatibilitySet", [&](MPI::MPIMessage& q) { q.RequestRadioCompatibilitySet(protocol); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackIntResult(r, operation, c); });
}

ResultCode Api::RadioCompatibilityGet(int* protocol)
{
    return call(
        "RadioCompatibilityGet", [&](MPI::MPIMessage& q) { q.RequestRadioCompatibilityGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackRadioCompatibilityGet(r, protocol, c); });
}

ResultCode Api::NTRIPActiveSet(int active)
{
    return call(
        "NTRIPActiveSet", [&](MPI::MPIMessage& q) { q.RequestNTRIPActiveSet(active); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::NTRIPClientConfigurationSet(const std::string& host, int port, const std::string& user, const std::string& password, const std::string& mountPoint)
{
    secret(user);
    secret(password);
    return call(
        "NTRIPClientConfigurationSet", [&](MPI::MPIMessage& q) { q.RequestNTRIPClientConfigurationSet(host, port, user, password, mountPoint); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::NTRIPStatus(bool* first, bool* second, bool* third, int* state, bool* fifth)
{
    return call(
        "NTRIPStatus", [&](MPI::MPIMessage& q) { q.RequestNTRIPStatus(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackNTRIPStatus(r, first, second, third, state, fifth, c); });
}

ResultCode Api::NTRIPNMEAEnableSet(int enable)
{
    return call(
        "NTRIPNMEAEnableSet", [&](MPI::MPIMessage& q) { q.RequestNTRIPNMEAEnableSet(enable); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::NTRIPNMEAPosEnableSet(int enable)
{
    return call(
        "NTRIPNMEAPosEnableSet", [&](MPI::MPIMessage& q) { q.RequestNTRIPNMEAPosEnableSet(enable); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::NTRIPMountpointList(std::vector<std::string>* mountPoints)
{
    std::vector<std::string> none;
    return call(
        "NTRIPMountpointList", [&](MPI::MPIMessage& q) { q.RequestNTRIPMountpointList(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackNTRIPMountpointList(r, mountPoints ? *mountPoints : none, c); });
}

ResultCode Api::ModemPowerSet(int power)
{
    return call(
        "ModemPowerSet", [&](MPI::MPIMessage& q) { q.RequestModemPowerSet(power); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ModemPowerGet(bool* powered)
{
    return call(
        "ModemPowerGet", [&](MPI::MPIMessage& q) { q.RequestModemPowerGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackBoolResult(r, powered, c); });
}

ResultCode Api::ModemSimPresent(bool* present)
{
    return call(
        "ModemSimPresent", [&](MPI::MPIMessage& q) { q.RequestModemSimPresent(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackBoolResult(r, present, c); });
}

ResultCode Api::ModemPinSet(const std::string& pin)
{
    secret(pin);
    return call(
        "ModemPinSet", [&](MPI::MPIMessage& q) { q.RequestModemPinSet(pin); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ModemPukSet(const std::string& puk)
{
    secret(puk);
    return call(
        "ModemPukSet", [&](MPI::MPIMessage& q) { q.RequestModemPukSet(puk); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ModemAPNSet(const std::string& accessPointName)
{
    return call(
        "ModemAPNSet", [&](MPI::MPIMessage& q) { q.RequestModemAPNSet(accessPointName); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ModemAPNGet(std::string* accessPointName)
{
    return call(
        "ModemAPNGet", [&](MPI::MPIMessage& q) { q.RequestModemAPNGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackStringResult(r, accessPointName, c); });
}

ResultCode Api::ModemUsernamePasswordSet(const std::string& user, const std::string& password)
{
    secret(user);
    secret(password);
    return call(
        "ModemUsernamePasswordSet", [&](MPI::MPIMessage& q) { q.RequestModemUsernamePasswordSet(user, password); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ModemUsernamePasswordGet(std::string* user, std::string* password)
{
    return call(
        "ModemUsernamePasswordGet", [&](MPI::MPIMessage& q) { q.RequestModemUsernamePasswordGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackModemUsernamePasswordGet(r, user, password, c); });
}

ResultCode Api::ModemConnectionTypeSet(int connectionType)
{
    return call(
        "ModemConnectionTypeSet", [&](MPI::MPIMessage& q) { q.RequestModemConnectionTypeSet(connectionType); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ModemConnectionTypeGet(int* connectionType)
{
    return call(
        "ModemConnectionTypeGet", [&](MPI::MPIMessage& q) { q.RequestModemConnectionTypeGet(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackModemConnectionTypeGet(r, connectionType, c); });
}

ResultCode Api::ModemConnectionStart()
{
    return call(
        "ModemConnectionStart", [&](MPI::MPIMessage& q) { q.RequestModemConnectionStart(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::ModemConnectionStatus(int* state, bool* first, bool* second, bool* third, bool* fourth, bool* fifth)
{
    return call(
        "ModemConnectionStatus", [&](MPI::MPIMessage& q) { q.RequestModemConnectionStatus(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackModemConnectionStatus(r, state, first, second, third, fourth, fifth, c); });
}

ResultCode Api::ModemReInit()
{
    return call(
        "ModemReInit", [&](MPI::MPIMessage& q) { q.RequestModemReInit(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackResultCode(r, c); });
}

ResultCode Api::BatteryPresence(bool* first, bool* second)
{
    return call(
        "BatteryPresence", [&](MPI::MPIMessage& q) { q.RequestBatteryPresence(); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackBatteryPresence(r, first, second, c); });
}

ResultCode Api::BatteryDetails(int battery, MPI::BatteryDetailsRecord* details)
{
    return call(
        "BatteryDetails", [&](MPI::MPIMessage& q) { q.RequestBatteryDetails(battery); },
        [&](const MPI::MPIMessage& r, ResultCode& c) { return MPI::UnpackBatteryDetails(r, details, c); });
}

} // namespace PRV7SDK
