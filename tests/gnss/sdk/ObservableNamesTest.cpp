// The observable tables both ways, with the receiver's spellings.
#include <gtest/gtest.h>

#include <set>

#include "gnss/sdk/ObservableNames.h"

namespace {

struct Row
{
    const char* name;
    int index;
    int callback;
};

const Row kRows[] = {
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

TEST(ObservableNames, BothWays)
{
    const auto& names = PRV7SDK::ObservableNames();
    const auto& numbers = PRV7SDK::CallbackNumbers();
    EXPECT_EQ(names.size(), 48u);
    EXPECT_EQ(numbers.size(), 48u);
    std::set<int> callbacks;
    for (const Row& r : kRows) {
        ASSERT_TRUE(names.count(r.index)) << r.name;
        EXPECT_EQ(names.at(r.index), r.name);
        ASSERT_TRUE(numbers.count(r.name)) << r.name;
        EXPECT_EQ(numbers.at(r.name), r.callback) << r.name;
        callbacks.insert(r.callback);
    }
    // Every number from 2 to 50 belongs to exactly one name.
    EXPECT_EQ(callbacks.size(), 48u);
    EXPECT_EQ(*callbacks.begin(), 2);
    EXPECT_EQ(*callbacks.rbegin(), 50);
}

TEST(ObservableNames, NamesNotHeld)
{
    const auto& names = PRV7SDK::ObservableNames();
    const auto& numbers = PRV7SDK::CallbackNumbers();
    for (int index : {-1, 38, 49})
        EXPECT_FALSE(names.count(index)) << index;
    // The corrected spellings are not the receiver's names.
    for (const char* name : {"obsDiagnostics", "obsInternalTemperatures", "Pong", "obsPowerButton", "", "obsposition"})
        EXPECT_FALSE(numbers.count(name)) << name;
}

TEST(ObservableNames, Version)
{
    EXPECT_STREQ(PRV7SDK::SdkVersion, "1.0.29");
}
