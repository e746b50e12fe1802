#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PRV7SDK::MPI {

class MPIMessage;

// Result decoders read a reply's "result" list, either the values alone or
// the code followed by them; a list of any other length is not read. The
// code is overwritten only from an integer atom the reply carries, and the
// answer is whether it is 0. An enumeration out of range answers false at
// once, leaving that output and the later ones.
//
// Callback decoders read a notification's "arguments" list of one exact
// length; another length reads nothing and answers true. Only an
// enumeration out of range answers false.

enum : std::int32_t { kResultRpcError = -1 };

struct ExtendedPositionRecord
{
    std::int32_t gpsWeek = 0;
    double secondsOfWeek = 0.0;
    std::int32_t solution = 0;
    double latitude = 0.0;  // radians
    double longitude = 0.0; // radians
    double values[4] = {};
};

struct TrafoProjectionStdRecord
{
    std::int32_t ints[3] = {};
    double doubles[5] = {};
};

struct TrafoProjectionLccRecord
{
    std::int32_t ints[3] = {};
    double doubles[6] = {};
};

struct TrafoProjectionOmRecord
{
    std::int32_t ints[4] = {};
    double doubles[7] = {};
};

struct TrafoResidualEllipsRecord
{
    std::int32_t ints[4] = {};
    double doubles[7] = {};
    double a[16] = {};
    double b[16] = {};
    double c[16] = {};
    std::int32_t tail[5] = {};
};

struct TrafoResidualPlaneRecord
{
    std::int32_t ints[8] = {};
    double doubles[3] = {};
    double a[16] = {};
    double b[16] = {};
    double c[16] = {};
    std::int32_t tail[5] = {};
};

struct TrafoHelmmoloRecord
{
    static constexpr int kNameSize = 32;
    std::int32_t first = 0;
    std::int32_t second = 0;
    char name1[kNameSize] = {};
    std::int32_t third = 0;
    char name2[kNameSize] = {};
    std::int32_t ints[5] = {};
    double doubles[15] = {};
    std::int32_t tail[2] = {};
};

struct TrafoMolobadeRecord : TrafoHelmmoloRecord
{
    double extra[3] = {};
};

struct BatteryDetailsRecord
{
    std::string name;          // e2
    std::int32_t number = 0;   // e1
    bool flags[7] = {};        // e3..e9
    bool flag12 = false;       // e12
    std::int32_t e10 = 0;
    std::int32_t e11 = 0;
    std::int32_t e14 = 0;
    std::int32_t e15 = 0;
    std::int32_t e13 = 0;
    std::int32_t ints16[4] = {}; // e16..e19
    float value = 0.0f;          // e20
    std::int32_t ints21[10] = {}; // e21..e30
};

struct DiagnosticsEntry
{
    std::uint32_t words[3] = {};
};
using DiagnosticsList = std::vector<DiagnosticsEntry>;

// Result decoders.
bool UnpackResultCode(const MPIMessage& reply, std::int32_t& result);
bool UnpackIntResult(const MPIMessage& reply, std::int32_t* value, std::int32_t& result);
bool UnpackBoolResult(const MPIMessage& reply, bool* value, std::int32_t& result);
bool UnpackStringResult(const MPIMessage& reply, std::string* value, std::int32_t& result);
bool UnpackRadioCompatibilityGet(const MPIMessage& reply, std::int32_t* value, std::int32_t& result);
bool UnpackRadioType(const MPIMessage& reply, std::int32_t* value, std::int32_t& result);
bool UnpackModemConnectionTypeGet(const MPIMessage& reply, std::int32_t* value, std::int32_t& result);
bool UnpackBatteryPresence(const MPIMessage& reply, bool* first, bool* second, std::int32_t& result);
bool UnpackSatellitesUsedCount(const MPIMessage& reply, std::int32_t* a, std::int32_t* b, std::int32_t* c,
                               std::int32_t& result);
bool UnpackDoubleTripleResult(const MPIMessage& reply, double* a, double* b, double* c, std::int32_t& result);
bool UnpackNTRIPStatus(const MPIMessage& reply, bool* a, bool* b, bool* c, std::int32_t* d, bool* e,
                       std::int32_t& result);
bool UnpackModemConnectionStatus(const MPIMessage& reply, std::int32_t* state, bool* a, bool* b, bool* c, bool* d,
                                 bool* e, std::int32_t& result);
bool UnpackAntennaTypeGet(const MPIMessage& reply, std::string* name, double* value, std::int32_t& result);
bool UnpackModemUsernamePasswordGet(const MPIMessage& reply, std::string* user, std::string* password,
                                    std::int32_t& result);
// Answers the compatibility flag, not the code; the values alone set the code to 0.
bool UnpackProtocolVersionCheck(const MPIMessage& reply, std::string* version, bool* compatible,
                                std::int32_t& result);
// Exactly 31 elements, e0 the code; any other length is an RPC error,
// unless it is the two of a code and a value.
bool UnpackBatteryDetails(const MPIMessage& reply, BatteryDetailsRecord* record, std::int32_t& result);

// Callback decoders.
bool UnpackExtendedPosition(const MPIMessage& message, ExtendedPositionRecord& record);
bool UnpackPositionSolution(const MPIMessage& message, std::int32_t& week, double& seconds, std::int32_t& solution,
                            double& a, double& b, double& c);
bool UnpackIntTriple(const MPIMessage& message, std::int32_t& a, std::int32_t& b, std::int32_t& c);
bool UnpackSatellitesTracked(const MPIMessage& message, std::int32_t& a, std::int32_t& b, std::int32_t& c,
                             std::int32_t& d);
bool UnpackDoubleTriple(const MPIMessage& message, double& a, double& b, double& c);
bool UnpackSingleInt(const MPIMessage& message, std::int32_t& value);
bool UnpackSingleDouble(const MPIMessage& message, double& value);
bool UnpackIntPair(const MPIMessage& message, std::int32_t& a, std::int32_t& b);
bool UnpackBoolPair(const MPIMessage& message, bool& a, bool& b);
bool UnpackRadioCommandCompletion(const MPIMessage& message, std::int32_t& operation, std::int32_t& outcome);
bool UnpackBatteryConnection(const MPIMessage& message, std::int32_t& battery, bool& connected);
bool UnpackPowerButton(const MPIMessage& message, bool& pressed, double& value);
bool UnpackInclinometer(const MPIMessage& message, bool& valid, double& a, double& b);
bool UnpackNTripStatusCallback(const MPIMessage& message, bool& a, bool& b, bool& c, std::int32_t& d, bool& e);
// The two temperatures are the low bytes of their integers, signed.
bool UnpackInternalTemperatures(const MPIMessage& message, std::int8_t& a, std::int8_t& b, bool& flag);
bool UnpackSingleBool(const MPIMessage& message, bool& value);
bool UnpackCorrectionReceived(const MPIMessage& message, std::int32_t& value);
bool UnpackBaseStatus(const MPIMessage& message, std::int32_t& status);
bool UnpackEnumValue(const MPIMessage& message, std::int32_t& value);
bool UnpackStorageStatus(const MPIMessage& message, std::int32_t& a, std::int32_t& state, std::string& text,
                         std::int32_t& d);
bool UnpackUpgradeStatus(const MPIMessage& message, std::int32_t& state, std::string& text, std::int32_t& c);
bool UnpackBluetoothConnection(const MPIMessage& message, bool& connected, std::string& a, std::string& b);
bool UnpackTrafoProjectionStd(const MPIMessage& message, TrafoProjectionStdRecord& record);
bool UnpackTrafoProjectionLcc(const MPIMessage& message, TrafoProjectionLccRecord& record);
bool UnpackTrafoProjectionOm(const MPIMessage& message, TrafoProjectionOmRecord& record);
bool UnpackTrafoResidualEllips(const MPIMessage& message, TrafoResidualEllipsRecord& record);
bool UnpackTrafoResidualPlane(const MPIMessage& message, TrafoResidualPlaneRecord& record);
bool UnpackTrafoHelmmolo(const MPIMessage& message, TrafoHelmmoloRecord& record);
bool UnpackTrafoMolobade(const MPIMessage& message, TrafoMolobadeRecord& record);
// Reads nothing: the receiver's diagnostics entries carry nothing we use.
bool UnpackDiagnostics(const MPIMessage& message, DiagnosticsList& list);

} // namespace PRV7SDK::MPI
