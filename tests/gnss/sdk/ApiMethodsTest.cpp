// Every blocking method once against the scripted peer: the request it
// sends, the outputs it fills and the code it returns.
#include <functional>
#include <gtest/gtest.h>

#include "SdkPeer.h"

using namespace PRV7SDK;
using sdktest::Joined;
using sdktest::Values;

namespace {

struct MethodCase
{
    const char* name;
    std::function<ResultCode(Api&, std::string&)> call;
    std::string arguments;
    Values reply;
    ResultCode code;
    std::string outputs;
};

std::ostream& operator<<(std::ostream& out, const MethodCase& c)
{
    return out << c.name;
}

#define NOOUT(expr) [](Api& a, std::string& o) { o.clear(); return a.expr; }

const MethodCase kMethods[] = {
    {"Ping", NOOUT(Ping()), "", {0}, 0, ""},
    {"NotifyEnable", NOOUT(NotifyEnable(1)), "i:1", {0}, 0, ""},
    {"SoftwareVersion", [](Api& a, std::string& o) { std::string v; auto r = a.SoftwareVersion(2, &v); o = v; return r; },
     "i:2", {0, "5.10"}, 0, "5.10"},
    {"HardwareVersion", [](Api& a, std::string& o) { std::string v; auto r = a.HardwareVersion(0, &v); o = v; return r; },
     "i:0", {0, "R3"}, 0, "R3"},
    {"PortConfigurationSet", NOOUT(PortConfigurationSet(1, 2, 3, 4, 5, 6)), "i:1,i:2,i:3,i:4,i:5,i:6", {0}, 0, ""},
    {"InterfaceSet", NOOUT(InterfaceSet(3, 1)), "i:3,i:1", {1}, 1, ""},
    {"GNSSOperationModeSet", NOOUT(GNSSOperationModeSet(2)), "i:2", {0}, 0, ""},
    {"GlonassEnabledSet", NOOUT(GlonassEnabledSet(0)), "i:0", {0}, 0, ""},
    {"GNSSNetworkServiceSet", NOOUT(GNSSNetworkServiceSet(4)), "i:4", {0}, 0, ""},
    {"ElevationMaskSet", NOOUT(ElevationMaskSet(0.25)), "d:0.25", {0}, 0, ""},
    {"PositionRateSet", NOOUT(PositionRateSet(1000)), "i:1000", {0}, 0, ""},
    {"AntennaHeightSet", NOOUT(AntennaHeightSet(1.5, 2)), "d:1.5,i:2", {0}, 0, ""},
    {"AntennaTypeSet", NOOUT(AntennaTypeSet("ANT 1")), "s:ANT 1", {0}, 0, ""},
    {"AntennaTypeGet",
     [](Api& a, std::string& o) { std::string t; double d = 0; auto r = a.AntennaTypeGet(&t, &d); o = Joined(t, d); return r; },
     "", {0, "ANT 1", 0.125}, 0, "ANT 1,0.125"},
    {"GPSExternalAntenna", [](Api& a, std::string& o) { bool b = false; auto r = a.GPSExternalAntenna(&b); o = Joined(b); return r; },
     "", {0, 1}, 0, "true"},
    {"GNSSDOP",
     [](Api& a, std::string& o) { double x = 0, y = 0, z = 0; auto r = a.GNSSDOP(&x, &y, &z); o = Joined(x, y, z); return r; },
     "", {0, 1.5, 2.5, 3.5}, 0, "1.5,2.5,3.5"},
    {"SatellitesUsedCount",
     [](Api& a, std::string& o) { int x = 0, y = 0, z = 0; auto r = a.SatellitesUsedCount(&x, &y, &z); o = Joined(x, y, z); return r; },
     "", {0, 8, 6, 4}, 0, "8,6,4"},
    {"SatelliteView",
     [](Api& a, std::string& o) { std::vector<MPI::SatelliteViewRecord> v; auto r = a.SatelliteView(&v); o = Joined(v.size()); return r; },
     "", {0}, 0, "0"},
    {"RoverReferenceFormatSet", NOOUT(RoverReferenceFormatSet("RTCM3")), "s:RTCM3", {0}, 0, ""},
    {"RoverReferenceFormatGet", [](Api& a, std::string& o) { std::string v; auto r = a.RoverReferenceFormatGet(&v); o = v; return r; },
     "", {0, "AUTO"}, 0, "AUTO"},
    {"DetectedReferenceFormat", [](Api& a, std::string& o) { std::string v; auto r = a.DetectedReferenceFormat(&v); o = v; return r; },
     "", {0, "CMR"}, 0, "CMR"},
    {"RoverBaseStationIDSet", NOOUT(RoverBaseStationIDSet(7, 9)), "i:7,i:9", {0}, 0, ""},
    {"GNSSReferenceCoordinateLLH",
     [](Api& a, std::string& o) { double x = 0, y = 0, z = 0; auto r = a.GNSSReferenceCoordinateLLH(&x, &y, &z); o = Joined(x, y, z); return r; },
     "", {0, 0.75, 0.25, 120.5}, 0, "0.75,0.25,120.5"},
    {"GNSSReferenceID", [](Api& a, std::string& o) { int v = 0; auto r = a.GNSSReferenceID(&v); o = Joined(v); return r; },
     "", {0, 1023}, 0, "1023"},
    {"GNSSBaseCoordinateLLHSet", NOOUT(GNSSBaseCoordinateLLHSet(0.5, -0.25, 99.5, "BASE")), "d:0.5,d:-0.25,d:99.5,s:BASE",
     {0}, 0, ""},
    {"BaseStationIDSet", NOOUT(BaseStationIDSet(12)), "i:12", {0}, 0, ""},
    {"BaseReferenceFormatSet", NOOUT(BaseReferenceFormatSet(1, "CMR")), "i:1,s:CMR", {0}, 0, ""},
    {"BaseObservationRateSet", NOOUT(BaseObservationRateSet(1, 1000)), "i:1,i:1000", {0}, 0, ""},
    {"BaseInformationRateSet", NOOUT(BaseInformationRateSet(2, 5000)), "i:2,i:5000", {0}, 0, ""},
    {"BaseStatusRateSet", NOOUT(BaseStatusRateSet(3, 10000)), "i:3,i:10000", {0}, 0, ""},
    {"BaseTimeSliceSet", NOOUT(BaseTimeSliceSet(1, 2, 3, 4)), "i:1,i:2,i:3,i:4", {0}, 0, ""},
    {"BaseDataPush", NOOUT(BaseDataPush("D3")), "s:D3", {0}, 0, ""},
    {"BaseGNSSReInit", NOOUT(BaseGNSSReInit()), "", {0}, 0, ""},
    {"RadioPowerSet", NOOUT(RadioPowerSet(1)), "i:1", {0}, 0, ""},
    {"RadioPowerGet", [](Api& a, std::string& o) { bool b = false; auto r = a.RadioPowerGet(&b); o = Joined(b); return r; },
     "", {0, 1}, 0, "true"},
    {"RadioType", [](Api& a, std::string& o) { int v = -1; auto r = a.RadioType(&v); o = Joined(v); return r; },
     "", {0, 8}, 0, "8"},
    {"RadioChannelSet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioChannelSet(5, &v); o = Joined(v); return r; },
     "i:5", {0, 77}, 0, "77"},
    {"RadioChannelGet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioChannelGet(&v); o = Joined(v); return r; },
     "", {0, 5}, 0, "5"},
    {"RadioFrequencyGet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioFrequencyGet(&v); o = Joined(v); return r; },
     "", {0, 438125000}, 0, "438125000"},
    {"RadioBandwidthSet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioBandwidthSet(12500, &v); o = Joined(v); return r; },
     "i:12500", {0, 78}, 0, "78"},
    {"RadioBandwidthGet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioBandwidthGet(&v); o = Joined(v); return r; },
     "", {0, 25000}, 0, "25000"},
    {"RadioTxPowerSet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioTxPowerSet(500, &v); o = Joined(v); return r; },
     "i:500", {0, 79}, 0, "79"},
    {"RadioTxPowerGet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioTxPowerGet(&v); o = Joined(v); return r; },
     "", {0, 1000}, 0, "1000"},
    {"RadioCompatibilitySet", [](Api& a, std::string& o) { int v = 0; auto r = a.RadioCompatibilitySet(2, &v); o = Joined(v); return r; },
     "i:2", {0, 80}, 0, "80"},
    {"RadioCompatibilityGet", [](Api& a, std::string& o) { int v = -1; auto r = a.RadioCompatibilityGet(&v); o = Joined(v); return r; },
     "", {0, 4}, 0, "-1"},
    {"NTRIPActiveSet", NOOUT(NTRIPActiveSet(1)), "i:1", {2}, 2, ""},
    {"NTRIPClientConfigurationSet", NOOUT(NTRIPClientConfigurationSet("caster", 2101, "me", "pw", "MP1")),
     "s:caster,i:2101,s:me,s:pw,s:MP1", {0}, 0, ""},
    {"NTRIPStatus",
     [](Api& a, std::string& o) {
         bool x = false, y = false, z = false, w = false;
         int n = 0;
         auto r = a.NTRIPStatus(&x, &y, &z, &n, &w);
         o = Joined(x, y, z, n, w);
         return r;
     },
     "", {0, 1, 1, 0, 3, 1}, 0, "true,true,false,3,true"},
    {"NTRIPNMEAEnableSet", NOOUT(NTRIPNMEAEnableSet(1)), "i:1", {0}, 0, ""},
    {"NTRIPNMEAPosEnableSet", NOOUT(NTRIPNMEAPosEnableSet(0)), "i:0", {0}, 0, ""},
    {"NTRIPMountpointList",
     [](Api& a, std::string& o) { std::vector<std::string> v; auto r = a.NTRIPMountpointList(&v); o = Joined(v.size(), v.empty() ? "" : v[0]); return r; },
     "", {0, "MP1", "MP2"}, 0, "2,MP1"},
    {"ModemPowerSet", NOOUT(ModemPowerSet(0)), "i:0", {0}, 0, ""},
    {"ModemPowerGet", [](Api& a, std::string& o) { bool b = true; auto r = a.ModemPowerGet(&b); o = Joined(b); return r; },
     "", {0, 0}, 0, "false"},
    {"ModemSimPresent", [](Api& a, std::string& o) { bool b = false; auto r = a.ModemSimPresent(&b); o = Joined(b); return r; },
     "", {0, 1}, 0, "true"},
    {"ModemPinSet", NOOUT(ModemPinSet("1234")), "s:1234", {0}, 0, ""},
    {"ModemPukSet", NOOUT(ModemPukSet("87654321")), "s:87654321", {0}, 0, ""},
    {"ModemAPNSet", NOOUT(ModemAPNSet("internet")), "s:internet", {0}, 0, ""},
    {"ModemAPNGet", [](Api& a, std::string& o) { std::string v; auto r = a.ModemAPNGet(&v); o = v; return r; },
     "", {0, "internet"}, 0, "internet"},
    {"ModemUsernamePasswordSet", NOOUT(ModemUsernamePasswordSet("user", "secret")), "s:user,s:secret", {0}, 0, ""},
    {"ModemUsernamePasswordGet",
     [](Api& a, std::string& o) { std::string u, p; auto r = a.ModemUsernamePasswordGet(&u, &p); o = Joined(u, p); return r; },
     "", {0, "user", "secret"}, 0, "user,secret"},
    {"ModemConnectionTypeSet", NOOUT(ModemConnectionTypeSet(3)), "i:3", {0}, 0, ""},
    {"ModemConnectionTypeGet", [](Api& a, std::string& o) { int v = -1; auto r = a.ModemConnectionTypeGet(&v); o = Joined(v); return r; },
     "", {0, 7}, 0, "7"},
    {"ModemConnectionStart", NOOUT(ModemConnectionStart()), "", {0}, 0, ""},
    {"ModemConnectionStatus",
     [](Api& a, std::string& o) {
         int s = 0;
         bool f[5] = {};
         auto r = a.ModemConnectionStatus(&s, &f[0], &f[1], &f[2], &f[3], &f[4]);
         o = Joined(s, f[0], f[1], f[2], f[3], f[4]);
         return r;
     },
     "", {0, 4, 1, 0, 1, 0, 1}, 0, "4,true,false,true,false,true"},
    {"ModemReInit", NOOUT(ModemReInit()), "", {6}, 6, ""},
    {"BatteryPresence",
     [](Api& a, std::string& o) { bool x = false, y = true; auto r = a.BatteryPresence(&x, &y); o = Joined(x, y); return r; },
     "", {0, 1, 0}, 0, "true,false"},
    {"BatteryDetails",
     [](Api& a, std::string& o) { MPI::BatteryDetailsRecord d; auto r = a.BatteryDetails(2, &d); o = Joined(d.number); return r; },
     "i:2", {0, 5}, 0, "0"},
};

class ApiMethods : public testing::TestWithParam<MethodCase>
{
};

TEST_P(ApiMethods, SendTheirRequestAndReadTheReply)
{
    const MethodCase& c = GetParam();
    const Values reply = c.reply;
    sdktest::Rig rig([reply](const sdktest::Request& r) {
        return std::vector<std::string>{sdktest::ReplyFrame(r.sequence, reply)};
    });
    testing::internal::CaptureStdout();
    std::string outputs;
    const ResultCode code = c.call(*rig.api, outputs);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(outputs, c.outputs);
    const auto requests = rig.peer->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].function, std::string("rusa_") + c.name);
    EXPECT_EQ(requests[0].type, "rpc-request");
    EXPECT_EQ(requests[0].arguments, c.arguments);
    // A failure is reported with the method's name and the code's text;
    // a success says nothing.
    const bool decodedOk = c.code == 0 && c.outputs != "-1";
    EXPECT_EQ(console, decodedOk ? std::string() : "Error unpacking " + std::string(c.name) + " message." + ResultCodeName(code));
}

INSTANTIATE_TEST_SUITE_P(All, ApiMethods, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<MethodCase>& i) { return std::string(i.param.name); });

TEST(ApiMethods, AllSixtyEightAreInTheTable)
{
    // ProtocolVersionCheck has its own tests for its return rule.
    EXPECT_EQ(std::size(kMethods) + 1, 68u);
}

} // namespace
