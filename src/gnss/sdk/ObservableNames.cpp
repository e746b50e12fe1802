#include "gnss/sdk/ObservableNames.h"

namespace PRV7SDK {

namespace {

struct Observable
{
    const char* name;
    int index;
    int callback;
};

// The receiver's own spellings, "observerDiagnostics" and
// "obsInternalTermperatures" included: a corrected name would never match.
constexpr Observable kObservables[] = {
    {"obsPosition", 0, 3},
    {"obsVelocity", 1, 4},
    {"obsPositionquality", 2, 9},
    {"obsSatellitesAvailable", 3, 5},
    {"obsSatellitesUsed", 4, 6},
    {"obsDop", 5, 8},
    {"observerDiagnostics", 6, 10},
    {"obsRadioSignalQuality", 7, 11},
    {"obsCorrectionReceived", 8, 12},
    {"obsCorrectionRate", 9, 13},
    {"obsBaseStatus", 10, 27},
    {"obsBaseline", 11, 41},
    {"obsStorageStatus", 12, 28},
    {"obsUpgradeStatus", 13, 29},
    {"obsFlashMemStatus", 14, 30},
    {"obsUsbMemStatus", 15, 31},
    {"obsRadioDataflow", 16, 23},
    {"obsExt1Dataflow", 17, 24},
    {"obsRadioCommandcompletion", 18, 14},
    {"obsModemRssi", 19, 15},
    {"obsModemDataflow", 20, 18},
    {"obsModemConnection", 21, 17},
    {"obsModemService", 22, 16},
    {"obsBatteryConnection", 23, 20},
    {"obsBatteryCharge", 24, 21},
    {"obsInternalBattery", 25, 22},
    {"obsPowerbutton", 26, 26},
    {"pong", 27, 2},
    {"obsGpsExternalAntenna", 28, 25},
    {"obsTrafoHelmmolo", 29, 32},
    {"obsTrafoMolobade", 30, 33},
    {"obsTrafoResidualellips", 31, 34},
    {"obsTrafoResidualplane", 32, 35},
    {"obsTrafoProjectionstd", 33, 36},
    {"obsTrafoProjectionlcc", 34, 37},
    {"obsTrafoProjectionom", 35, 38},
    {"obsBluetoothConnection", 36, 39},
    {"obsSettingChanged", 37, 40},
    {"obsInclinometer", 39, 42},
    {"obsSatellitesTracked", 40, 7},
    {"obsExtendedPosition", 41, 43},
    {"obsVoltageChanged", 42, 46},
    {"obsNTripStatus", 43, 44},
    {"obsInternalTermperatures", 44, 49},
    {"obsModemTemperatureShutdown", 45, 19},
    {"obsGNSSSatellitesUsed", 46, 47},
    {"obsGNSSSatellitesAvailable", 47, 48},
    {"obsExternalRadioType", 48, 50},
};

} // namespace

// Built on first use rather than by static initialisation, so that another
// static object may use them safely.
const std::map<int, std::string>& ObservableNames()
{
    static const std::map<int, std::string> names = [] {
        std::map<int, std::string> m;
        for (const Observable& o : kObservables)
            m.emplace(o.index, o.name);
        return m;
    }();
    return names;
}

const std::map<std::string, int>& CallbackNumbers()
{
    static const std::map<std::string, int> numbers = [] {
        std::map<std::string, int> m;
        for (const Observable& o : kObservables)
            m.emplace(o.name, o.callback);
        return m;
    }();
    return numbers;
}

} // namespace PRV7SDK
