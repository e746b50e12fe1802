#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "gnss/sdk/CCrc16.h"

class BDictionaryC;
class BListC;

namespace PRV7SDK::MPI {

// The code of a message's "type" string; 0 while none is known, and for a
// received frame that carries no usable message (the messager drops it).
enum MessageType : std::int32_t {
    MESSAGE_NONE = 0,
    RPC_REQUEST = 1,
    RPC_CALLBACK_ADD = 2,
    RPC_CALLBACK_REMOVE = 3,
    RPC_CALLBACK = 4,
    RPC_RESULT = 6,
    RPC_ERROR = 7,
    RPC_CALLBACK_ADD_RESULT = 8,
    RPC_CALLBACK_REMOVE_RESULT = 9,
};

// One SDK message: its dictionary, the frame it goes out in, and the frame
// reader that finds received frames in a byte stream.
//
// Frame: 09 17, kind, 0, 0, sequence, 0, payload length (2 bytes), CRC-16
// of those nine bytes, the payload (the dictionary in the binary element
// form), CRC-16 of the payload; numbers high byte first.
class MPIMessage
{
public:
    // The largest payload the 16-bit length can announce, and its frame.
    static constexpr std::int32_t kMaxPayload = 65535;
    static constexpr std::int32_t kMaxFrame = kMaxPayload + 13;

    MPIMessage();
    ~MPIMessage();
    MPIMessage(const MPIMessage&) = delete;
    MPIMessage& operator=(const MPIMessage&) = delete;

    // For a request the remote procedure; for a notification the callback
    // number of its observable; 0 otherwise.
    std::int32_t GetProcedure() const { return m_procedure; }
    void SetProcedure(std::int32_t procedure) { m_procedure = procedure; }
    std::int32_t GetType() const { return m_type; }
    void SetType(std::int32_t type) { m_type = type; }

    // The request dictionary for the procedure number already set; takes
    // the list over (null sends an empty list).
    void BuildRequest(BListC* arguments);
    // Subscribes (add) or cancels an observable; number and type code stay.
    void BuildCallbackRequest(const std::string& observable, bool add);
    // Empty for 0, the numbers without a procedure, and outside 1 to 394.
    static std::string FunctionName(std::int32_t procedure);

    // The next value of the one process-wide counter, shared by every
    // sending thread; wraps from 255 to 0.
    void AssignSequence();
    std::uint8_t GetSequence() const { return m_sequence; }

    // Frames the dictionary. Fails, leaving no frame, when there is no
    // dictionary or its payload would not fit the 16-bit length.
    bool Encode();
    void GetFrame(const std::uint8_t*& bytes, std::int32_t& count) const;

    // Goes on scanning the caller's buffer from where the last call stopped.
    // True when a frame with good checksums ends within the count; frameEnd
    // is then the index of its last byte, and this message holds what the
    // frame carried (type code 0 when it carried no usable message).
    bool ParseFrame(const std::uint8_t* bytes, std::int32_t count, std::int32_t& frameEnd);
    // Header, payload and checksums of the last frame ParseFrame completed.
    std::int32_t FrameSize() const { return m_frameSize; }
    // Abandons a partly scanned frame, for a caller that dropped bytes.
    void ResetParser();
    // Whether a kind-3 frame whose header checked but whose payload did not
    // went by since the last call, and the sequence byte it carried (its
    // header checksum vouches for it): a reply spoilt on the way.
    bool TakeDamagedReply(std::uint8_t& sequence);

    // Replaces the content with the decoded payload. False, leaving an empty
    // dictionary, type code 0 and procedure 0, when the payload is no
    // dictionary with a known "type" string (or, for a notification, with
    // a "function" string).
    bool DecodePayload(const std::string& payload);
    // The type code of the "type" string; an unknown one leaves it.
    void ReadType();
    // The callback number of the "function" string; 0 for a name not known.
    void ReadCallbackNumber();

    // Not owned; null unless an rpc-result holds a "result" list.
    BListC* GetResult() const;
    // Not owned; null unless an "arguments" list is held.
    BListC* GetArguments() const;
    const boost::shared_ptr<BDictionaryC>& GetDictionary() const { return m_dictionary; }

    // The content (number, type, frame, a deep copy of the dictionary) with
    // the sequence byte and receive state of a new message.
    boost::shared_ptr<MPIMessage> Clone() const;

    // Request builders: one per remote procedure the facade calls, each
    // with the receiver's argument order; integers and doubles go as
    // integer and double atoms, never as floats.
    void RequestNotifyEnable(int enable);
    void RequestProtocolVersionCheck(const std::string& version);
    void RequestGlonassEnabledSet(int enable);
    void RequestPortConfigurationSet(int port, int setting1, int setting2, int setting3, int setting4, int setting5);
    void RequestRadioChannelSet(int channel);
    void RequestRadioChannelGet();
    void RequestRadioFrequencyGet();
    void RequestRadioBandwidthSet(int bandwidthCode);
    void RequestRadioBandwidthGet();
    void RequestRadioTxPowerSet(int transmitPowerCode);
    void RequestRadioTxPowerGet();
    void RequestRadioCompatibilitySet(int compatibilityCode);
    void RequestRadioCompatibilityGet();
    void RequestRadioPowerSet(int power);
    void RequestSoftwareVersion(int componentSelector);
    void RequestHardwareVersion(int componentSelector);
    void RequestBaseDataPush(const std::string& data);
    void RequestGNSSOperationModeSet(int operationMode);
    void RequestGNSSBaseCoordinateLLHSet(double latitude, double longitude, double height, const std::string& name);
    void RequestSatelliteView();
    void RequestNTRIPMountpointList();
    void RequestNTRIPActiveSet(int active);
    void RequestNTRIPClientConfigurationSet(const std::string& host, int port, const std::string& user,
                                            const std::string& password, const std::string& mountPoint);
    void RequestNTRIPStatus();
    void RequestNTRIPNMEAEnableSet(int enable);
    void RequestNTRIPNMEAPosEnableSet(int enable);
    void RequestAntennaHeightSet(double antennaHeight, int heightKind);
    void RequestAntennaTypeSet(const std::string& antennaTypeName);
    void RequestAntennaTypeGet();
    void RequestPositionRateSet(int positionRate);
    void RequestRadioType();
    void RequestRoverReferenceFormatSet(const std::string& referenceFormat);
    void RequestRoverReferenceFormatGet();
    void RequestRoverBaseStationIDSet(int first, int second);
    void RequestBaseReferenceFormatSet(int interfaceNumber, const std::string& referenceFormat);
    void RequestBaseObservationRateSet(int interfaceNumber, int rate);
    void RequestBaseInformationRateSet(int interfaceNumber, int rate);
    void RequestBaseStatusRateSet(int interfaceNumber, int rate);
    void RequestModemConnectionStart();
    void RequestModemConnectionStatus();
    void RequestModemSimPresent();
    void RequestModemPinSet(const std::string& pin);
    void RequestModemPukSet(const std::string& puk);
    void RequestModemAPNSet(const std::string& accessPointName);
    void RequestModemAPNGet();
    void RequestModemReInit();
    void RequestPing();
    void RequestBatteryPresence();
    void RequestBatteryDetails(int batteryIndex);
    void RequestInterfaceSet(int interfaceNumber, int mode);
    void RequestBaseTimeSliceSet(int interfaceNumber, int first, int second, int third);
    void RequestModemUsernamePasswordSet(const std::string& user, const std::string& password);
    void RequestModemUsernamePasswordGet();
    void RequestElevationMaskSet(double elevationMask);
    void RequestGPSExternalAntenna();
    void RequestModemConnectionTypeSet(int connectionType);
    void RequestModemConnectionTypeGet();
    void RequestGNSSDOP();
    void RequestDetectedReferenceFormat();
    void RequestSatellitesUsedCount();
    void RequestGNSSReferenceCoordinateLLH();
    void RequestGNSSReferenceID();
    void RequestRadioPowerGet();
    void RequestModemPowerSet(int power);
    void RequestModemPowerGet();
    void RequestGNSSNetworkServiceSet(int networkService);
    void RequestBaseStationIDSet(int stationIdentifier);
    void RequestBaseGNSSReInit();

private:
    void request(std::int32_t procedure, BListC* arguments);

    std::int32_t m_procedure = 0;
    std::int32_t m_type = MESSAGE_NONE;
    boost::shared_ptr<BDictionaryC> m_dictionary;
    std::string m_frame;

    // Receive state.
    std::int32_t m_frameEnd = 0;
    std::int32_t m_scan = 0;
    std::uint16_t m_received = 0;
    CCrc16 m_crc;
    std::uint16_t m_payloadLength = 0;
    std::int32_t m_frameSize = 0;
    std::uint16_t m_payloadCount = 0;
    int m_state = 1;
    std::string m_payload;
    bool m_complete = false;
    // The sequence byte of the frame being read; it becomes the message's
    // only when that frame turns out good.
    std::uint8_t m_frameSequence = 0;
    bool m_haveFrameSequence = false;
    bool m_damaged = false;
    std::uint8_t m_damagedSequence = 0;

    std::uint8_t m_kind = 0;
    std::uint8_t m_sequence = 0;
};

} // namespace PRV7SDK::MPI
