#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PRV7SDK::MPI {

class MPIMessage;
} // namespace PRV7SDK::MPI

class BListC;

namespace PRV7SDK::MPI {

// The code a result list starts with; false, leaving the code, when it
// starts with anything but an integer atom (a text there is no success).
bool ReadResultCode(const BListC& list, std::int32_t& code);

// One satellite of the satellite-view result.
struct SatelliteViewRecord
{
    std::int32_t satellite = 0;
    std::int32_t elevation = 0;
    std::int32_t azimuth = 0;
    bool healthy = false;
    std::int32_t trackedRov = 0;
    std::int32_t trackedRev = 0;
    std::int32_t snrRov = 0;
    std::int32_t snrRev = 0;
    std::int32_t satelliteSystem = 0;
    std::string signalName;
    std::int32_t almanacWeek = 0;
    std::int32_t almanacMsec = 0;
};

// Result lists of many entries. As every result decoder, they overwrite the
// caller's code only with a code the reply carries (an integer atom first in
// the "result" list) and answer whether that code is 0.

// One record per element after the code, in list order, filled whatever the
// code; an element that is no dictionary, a missing key or a value of
// another kind gives the record's default.
bool UnpackSatelliteView(const MPIMessage& reply, std::vector<SatelliteViewRecord>& records, std::int32_t& result);
// The names after the code, in list order; an element that is no string
// atom gives an empty name. A reply without a code answers false and
// leaves the code as preset, so the caller reports an unpacking error
// rather than a time-out; an empty list also empties the names.
bool UnpackNTRIPMountpointList(const MPIMessage& reply, std::vector<std::string>& names, std::int32_t& result);

} // namespace PRV7SDK::MPI
