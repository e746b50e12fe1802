// The satellite-view and mount-point results, and the enumeration checks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SdkMessages.h"
#include "gnss/sdk/EnumChecks.h"
#include "gnss/sdk/ListResults.h"

using namespace sdktest;
using PRV7SDK::MPI::MPIMessage;
using PRV7SDK::MPI::SatelliteViewRecord;

namespace {

constexpr std::int32_t kTimeout = -3;

// A received rpc-result whose "result" list is the given list (null: none).
std::unique_ptr<MPIMessage> reply(BListC* result, const char* type = "rpc-result")
{
    BDictionaryC d(nullptr);
    d.SetString("type", type);
    if (result)
        d.Set("result", result);
    auto m = std::make_unique<MPIMessage>();
    const std::string frame = Frame(3, 1, Binary(&d));
    std::int32_t end = 0;
    if (!m->ParseFrame(reinterpret_cast<const std::uint8_t*>(frame.data()), std::int32_t(frame.size()), end))
        throw std::runtime_error("no frame");
    return m;
}

BListC* list(std::initializer_list<BElementC*> elements)
{
    auto* l = new BListC(nullptr);
    for (BElementC* e : elements)
        l->Append(e);
    return l;
}

BAtomC* integer(int v)
{
    return new BAtomC(nullptr, v);
}
BAtomC* real(double v)
{
    return new BAtomC(nullptr, v);
}
BAtomC* text(const std::string& s)
{
    return new BAtomC(s);
}

BDictionaryC* satellite(int sat, std::function<void(BDictionaryC&)> change = {})
{
    auto* d = new BDictionaryC(nullptr);
    d->Set("sat", integer(sat));
    d->Set("elevation", integer(45));
    d->Set("azimuth", integer(270));
    d->Set("healthy", integer(1));
    d->Set("tracked_rov", integer(2));
    d->Set("tracked_rev", integer(3));
    d->Set("snr_rov", integer(44));
    d->Set("snr_rev", integer(41));
    d->Set("sat_system", integer(1));
    d->SetString("signal_name", "L1C");
    d->Set("almanac_week", integer(2250));
    d->Set("almanac_msec", integer(345600000));
    if (change)
        change(*d);
    return d;
}

} // namespace

TEST(SatelliteView, RecordsInListOrder)
{
    auto m = reply(list({integer(0), satellite(12), satellite(7)}));
    std::vector<SatelliteViewRecord> records(5);
    std::int32_t code = kTimeout;
    EXPECT_TRUE(PRV7SDK::MPI::UnpackSatelliteView(*m, records, code));
    EXPECT_EQ(code, 0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].satellite, 12);
    EXPECT_EQ(records[1].satellite, 7);
    const SatelliteViewRecord& r = records[0];
    EXPECT_EQ(r.elevation, 45);
    EXPECT_EQ(r.azimuth, 270);
    EXPECT_TRUE(r.healthy);
    EXPECT_EQ(r.trackedRov, 2);
    EXPECT_EQ(r.trackedRev, 3);
    EXPECT_EQ(r.snrRov, 44);
    EXPECT_EQ(r.snrRev, 41);
    EXPECT_EQ(r.satelliteSystem, 1);
    EXPECT_EQ(r.signalName, "L1C");
    EXPECT_EQ(r.almanacWeek, 2250);
    EXPECT_EQ(r.almanacMsec, 345600000);
}

TEST(SatelliteView, CodesAndShapes)
{
    struct Case
    {
        const char* what;
        std::function<BListC*()> result; // null: no "result" entry
        const char* type;
        std::int32_t code;
        bool ok;
        int records; // -1: the vector stays as it was
        std::vector<int> satellites = {};
    } const cases[] = {
        {"a failure code still fills the records",
         [] {
             return list({integer(3), satellite(1)});
         },
         "rpc-result",
         3,
         false,
         1,
         {1}},
        {"a code alone: no satellites", [] { return list({integer(0)}); }, "rpc-result", 0, true, 0},
        {"a failure code alone", [] { return list({integer(5)}); }, "rpc-result", 5, false, 0},
        {"an empty list keeps the preset", [] { return list({}); }, "rpc-result", kTimeout, false, -1},
        {"no result list", [] { return nullptr; }, "rpc-result", kTimeout, false, -1},
        {"an error reply",
         [] {
             return list({integer(0), satellite(1)});
         },
         "rpc-error", kTimeout, false, -1},
        {"a code that is a string",
         [] {
             return list({text("0"), satellite(1)});
         },
         "rpc-result", kTimeout, false, -1},
        {"elements that are no dictionary give defaults",
         [] {
             return list({integer(0), integer(9), list({integer(1)}), text("x"), satellite(4)});
         },
         "rpc-result",
         0,
         true,
         4,
         {0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        auto m = reply(c.result(), c.type);
        std::vector<SatelliteViewRecord> records(7);
        records[0].satellite = 99;
        std::int32_t code = kTimeout;
        EXPECT_EQ(PRV7SDK::MPI::UnpackSatelliteView(*m, records, code), c.ok) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        if (c.records < 0) {
            EXPECT_EQ(records.size(), 7u) << c.what;
            EXPECT_EQ(records[0].satellite, 99) << c.what;
            continue;
        }
        ASSERT_EQ(records.size(), std::size_t(c.records)) << c.what;
        for (std::size_t i = 0; i < c.satellites.size(); ++i)
            EXPECT_EQ(records[i].satellite, c.satellites[i]) << c.what << " record " << i;
    }
}

TEST(SatelliteView, EntryValues)
{
    struct Case
    {
        const char* what;
        std::function<void(BDictionaryC&)> change;
        std::function<bool(const SatelliteViewRecord&)> check;
    } const cases[] = {
        {"almanac_msec 12.9 as a double", [](BDictionaryC& d) { d.Set("almanac_msec", real(12.9)); },
         [](const SatelliteViewRecord& r) { return r.almanacMsec == 12; }},
        {"almanac_msec -12.9 truncates toward zero", [](BDictionaryC& d) { d.Set("almanac_msec", real(-12.9)); },
         [](const SatelliteViewRecord& r) { return r.almanacMsec == -12; }},
        {"almanac_msec 12 as an integer", [](BDictionaryC& d) { d.Set("almanac_msec", integer(12)); },
         [](const SatelliteViewRecord& r) { return r.almanacMsec == 12; }},
        {"almanac_msec beyond the 32-bit range", [](BDictionaryC& d) { d.Set("almanac_msec", real(1e300)); },
         [](const SatelliteViewRecord& r) { return r.almanacMsec == INT32_MAX; }},
        {"almanac_msec far below", [](BDictionaryC& d) { d.Set("almanac_msec", real(-INFINITY)); },
         [](const SatelliteViewRecord& r) { return r.almanacMsec == INT32_MIN; }},
        {"almanac_msec not a number", [](BDictionaryC& d) { d.Set("almanac_msec", real(NAN)); },
         [](const SatelliteViewRecord& r) { return r.almanacMsec == 0; }},
        {"almanac_msec as a string", [](BDictionaryC& d) { d.SetString("almanac_msec", "12"); },
         [](const SatelliteViewRecord& r) { return r.almanacMsec == 0; }},
        {"healthy 2 is healthy", [](BDictionaryC& d) { d.Set("healthy", integer(2)); },
         [](const SatelliteViewRecord& r) { return r.healthy; }},
        {"healthy 0", [](BDictionaryC& d) { d.Set("healthy", integer(0)); },
         [](const SatelliteViewRecord& r) { return !r.healthy; }},
        {"healthy as a string", [](BDictionaryC& d) { d.SetString("healthy", "yes"); },
         [](const SatelliteViewRecord& r) { return !r.healthy; }},
        {"a number that is a list", [](BDictionaryC& d) { d.Set("azimuth", list({integer(270)})); },
         [](const SatelliteViewRecord& r) { return r.azimuth == 0 && r.elevation == 45; }},
        {"a number as a double", [](BDictionaryC& d) { d.Set("snr_rov", real(44.0)); },
         [](const SatelliteViewRecord& r) { return r.snrRov == 0 && r.snrRev == 41; }},
        {"a signal name that is an integer", [](BDictionaryC& d) { d.Set("signal_name", integer(5)); },
         [](const SatelliteViewRecord& r) { return r.signalName.empty(); }},
        {"a signal name with a zero byte",
         [](BDictionaryC& d) {
             d.SetString("signal_name", std::string("L\0"
                                                    "5",
                                                    3));
         },
         [](const SatelliteViewRecord& r) {
             return r.signalName == std::string("L\0"
                                                "5",
                                                3);
         }},
    };
    for (const Case& c : cases) {
        auto m = reply(list({integer(0), satellite(3, c.change)}));
        std::vector<SatelliteViewRecord> records;
        std::int32_t code = kTimeout;
        EXPECT_TRUE(PRV7SDK::MPI::UnpackSatelliteView(*m, records, code)) << c.what;
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_TRUE(c.check(records[0])) << c.what;
    }
}

TEST(SatelliteView, DictionaryMissingEveryKey)
{
    auto m = reply(list({integer(0), new BDictionaryC(nullptr)}));
    std::vector<SatelliteViewRecord> records;
    std::int32_t code = kTimeout;
    EXPECT_TRUE(PRV7SDK::MPI::UnpackSatelliteView(*m, records, code));
    ASSERT_EQ(records.size(), 1u);
    const SatelliteViewRecord& r = records[0];
    EXPECT_EQ(r.satellite, 0);
    EXPECT_FALSE(r.healthy);
    EXPECT_TRUE(r.signalName.empty());
    EXPECT_EQ(r.almanacMsec, 0);
}

TEST(MountpointList, CodesAndNames)
{
    struct Case
    {
        const char* what;
        std::function<BListC*()> result;
        std::int32_t code;
        bool ok;
        std::vector<std::string> names;
    } const cases[] = {
        {"a code and two names",
         [] {
             return list({integer(0), text("MNT1"), text("RTCM3_NEAR")});
         },
         0,
         true,
         {"MNT1", "RTCM3_NEAR"}},
        {"a code alone", [] { return list({integer(0)}); }, 0, true, {}},
        {"a failure code keeps the names",
         [] {
             return list({integer(1), text("A")});
         },
         1,
         false,
         {"old"}},
        // No code: the caller reports an unpacking error, not a time-out.
        {"an empty list", [] { return list({}); }, kTimeout, false, {}},
        {"no result list", [] { return nullptr; }, kTimeout, false, {"old"}},
        {"a first element that is a name",
         [] {
             return list({text("A"), text("B")});
         },
         kTimeout,
         false,
         {"old"}},
        {"a first element that is a list",
         [] {
             return list({list({}), text("B")});
         },
         kTimeout,
         false,
         {"old"}},
        {"names that are not string atoms",
         [] {
             return list({integer(0), integer(4), list({text("x")}), new BDictionaryC(nullptr), text("Z")});
         },
         0,
         true,
         {"", "", "", "Z"}},
    };
    for (const Case& c : cases) {
        auto m = reply(c.result());
        std::vector<std::string> names = {"old"};
        std::int32_t code = kTimeout;
        EXPECT_EQ(PRV7SDK::MPI::UnpackNTRIPMountpointList(*m, names, code), c.ok) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(EnumChecks, Ranges)
{
    using Check = bool (*)(std::int32_t, std::int32_t&);
    struct Case
    {
        const char* what;
        Check check;
        std::int32_t low, high, shift;
    } const cases[] = {
        {"ToEnum3", PRV7SDK::MPI::ToEnum3, 0, 2, 0},           {"ToEnum4", PRV7SDK::MPI::ToEnum4, 0, 3, 0},
        {"ToEnum8", PRV7SDK::MPI::ToEnum8, 0, 7, 0},           {"ToEnum9", PRV7SDK::MPI::ToEnum9, 0, 8, 0},
        {"ToEnum10", PRV7SDK::MPI::ToEnum10, 0, 9, 0},         {"ToEnum36", PRV7SDK::MPI::ToEnum36, 0, 35, 0},
        {"ToBaseStatus", PRV7SDK::MPI::ToBaseStatus, 0, 8, 1},
    };
    for (const Case& c : cases) {
        for (std::int32_t v : {c.low, c.high, (c.low + c.high) / 2}) {
            std::int32_t out = -77;
            EXPECT_TRUE(c.check(v, out)) << c.what << " " << v;
            EXPECT_EQ(out, v + c.shift) << c.what << " " << v;
        }
        for (std::int32_t v : {c.low - 1, c.high + 1, INT32_MIN, INT32_MAX}) {
            std::int32_t out = -77;
            EXPECT_FALSE(c.check(v, out)) << c.what << " " << v;
            EXPECT_EQ(out, -77) << c.what << " " << v;
        }
    }
}
