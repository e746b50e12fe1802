#include "gnss/sdk/ListResults.h"

#include <cmath>
#include <limits>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BDictionaryC.h"
#include "gnss/sdk/BListC.h"
#include "gnss/sdk/MPIMessage.h"

namespace PRV7SDK::MPI {

namespace {

const BAtomC* atomOf(const BDictionaryC& d, const char* key)
{
    return dynamic_cast<const BAtomC*>(d.Get(key));
}

std::int32_t intOf(const BDictionaryC& d, const char* key)
{
    const BAtomC* a = atomOf(d, key);
    return a && a->GetKind() == BAtomC::KIND_INT ? a->IntValue() : 0;
}

// Truncated toward zero; a value outside the 32-bit range saturates and a
// NaN gives 0, where a plain conversion would be undefined.
std::int32_t truncated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

std::int32_t millisecondsOf(const BDictionaryC& d, const char* key)
{
    const BAtomC* a = atomOf(d, key);
    if (!a || (a->GetKind() != BAtomC::KIND_INT && a->GetKind() != BAtomC::KIND_DOUBLE))
        return 0;
    return truncated(a->GetDouble());
}

SatelliteViewRecord recordOf(const BDictionaryC& d)
{
    SatelliteViewRecord r;
    r.satellite = intOf(d, "sat");
    r.elevation = intOf(d, "elevation");
    r.azimuth = intOf(d, "azimuth");
    r.healthy = intOf(d, "healthy") != 0;
    r.trackedRov = intOf(d, "tracked_rov");
    r.trackedRev = intOf(d, "tracked_rev");
    r.snrRov = intOf(d, "snr_rov");
    r.snrRev = intOf(d, "snr_rev");
    r.satelliteSystem = intOf(d, "sat_system");
    if (const BAtomC* a = atomOf(d, "signal_name"); a && a->GetKind() == BAtomC::KIND_STRING)
        r.signalName = a->StringValue();
    r.almanacWeek = intOf(d, "almanac_week");
    r.almanacMsec = millisecondsOf(d, "almanac_msec");
    return r;
}

} // namespace

bool ReadResultCode(const BListC& list, std::int32_t& code)
{
    const auto* a = list.Size() > 0 ? dynamic_cast<const BAtomC*>(list.Elements()[0]) : nullptr;
    if (!a || a->GetKind() != BAtomC::KIND_INT)
        return false;
    code = a->IntValue();
    return true;
}

bool UnpackSatelliteView(const MPIMessage& reply, std::vector<SatelliteViewRecord>& records, std::int32_t& result)
{
    const BListC* list = reply.GetResult();
    std::int32_t code = 0;
    if (!list || !ReadResultCode(*list, code))
        return result == 0;
    result = code;
    records.assign(list->Size() - 1, SatelliteViewRecord());
    for (unsigned i = 1; i < list->Size(); ++i) {
        if (const auto* d = dynamic_cast<const BDictionaryC*>(list->Elements()[i]))
            records[i - 1] = recordOf(*d);
    }
    return result == 0;
}

bool UnpackNTRIPMountpointList(const MPIMessage& reply, std::vector<std::string>& names, std::int32_t& result)
{
    const BListC* list = reply.GetResult();
    if (!list)
        return false;
    if (list->Size() == 0) {
        names.clear();
        return false;
    }
    std::int32_t code = 0;
    if (!ReadResultCode(*list, code))
        return false;
    result = code;
    if (code != 0)
        return false;
    names.clear();
    for (unsigned i = 1; i < list->Size(); ++i) {
        std::string name;
        list->ReadString(i, name);
        names.push_back(name);
    }
    return true;
}

} // namespace PRV7SDK::MPI
