// Result and callback decoders: shapes, counts, range checks, records.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "SdkReplies.h"
#include "gnss/sdk/Decoders.h"

using namespace PRV7SDK::MPI;
using sdktest::Joined;
using sdktest::V;
using sdktest::Values;

namespace {

constexpr std::int32_t kTimeout = -3;

// Decodes and answers the outputs as one text.
using ResultRead = std::function<bool(const MPIMessage&, std::int32_t&, std::string&)>;

struct ResultCase
{
    const char* what;
    ResultRead read;
    Values list;
    std::int32_t preset;
    bool answer;
    std::int32_t code;
    std::string outputs;
};

ResultRead IntRead(bool (*f)(const MPIMessage&, std::int32_t*, std::int32_t&))
{
    return [f](const MPIMessage& m, std::int32_t& c, std::string& o) {
        std::int32_t v = -99;
        const bool a = f(m, &v, c);
        o = Joined(v);
        return a;
    };
}

const ResultRead kCode = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    o.clear();
    return UnpackResultCode(m, c);
};
const ResultRead kInt = IntRead(UnpackIntResult);
const ResultRead kRadioType = IntRead(UnpackRadioType);
const ResultRead kCompat = IntRead(UnpackRadioCompatibilityGet);
const ResultRead kConnType = IntRead(UnpackModemConnectionTypeGet);
const ResultRead kBool = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    bool v = false;
    const bool a = UnpackBoolResult(m, &v, c);
    o = Joined(v);
    return a;
};
const ResultRead kString = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    std::string v = "preset";
    const bool a = UnpackStringResult(m, &v, c);
    o = v;
    return a;
};
const ResultRead kTriple = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    double a = -1, b = -1, d = -1;
    const bool r = UnpackDoubleTripleResult(m, &a, &b, &d, c);
    o = Joined(a, b, d);
    return r;
};
const ResultRead kUsed = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    std::int32_t a = -1, b = -1, d = -1;
    const bool r = UnpackSatellitesUsedCount(m, &a, &b, &d, c);
    o = Joined(a, b, d);
    return r;
};
const ResultRead kPresence = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    bool a = false, b = false;
    const bool r = UnpackBatteryPresence(m, &a, &b, c);
    o = Joined(a, b);
    return r;
};
const ResultRead kNtrip = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    bool a = false, b = false, d = false, e = false;
    std::int32_t n = -1;
    const bool r = UnpackNTRIPStatus(m, &a, &b, &d, &n, &e, c);
    o = Joined(a, b, d, n, e);
    return r;
};
const ResultRead kModemStatus = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    std::int32_t s = -1;
    bool f[5] = {};
    const bool r = UnpackModemConnectionStatus(m, &s, &f[0], &f[1], &f[2], &f[3], &f[4], c);
    o = Joined(s, f[0], f[1], f[2], f[3], f[4]);
    return r;
};
const ResultRead kAntenna = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    std::string t = "preset";
    double d = -1;
    const bool r = UnpackAntennaTypeGet(m, &t, &d, c);
    o = Joined(t, d);
    return r;
};
const ResultRead kUserPass = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    std::string u = "u", p = "p";
    const bool r = UnpackModemUsernamePasswordGet(m, &u, &p, c);
    o = Joined(u, p);
    return r;
};
const ResultRead kVersion = [](const MPIMessage& m, std::int32_t& c, std::string& o) {
    std::string v = "preset";
    bool ok = true;
    const bool r = UnpackProtocolVersionCheck(m, &v, &ok, c);
    o = Joined(v, ok);
    return r;
};

class ResultDecoders : public testing::TestWithParam<ResultCase>
{
};

TEST_P(ResultDecoders, ReadTheirShapesOnly)
{
    const ResultCase& c = GetParam();
    MPIMessage reply;
    ASSERT_TRUE(sdktest::Load(reply, sdktest::MessagePayload("rpc-result", c.list)));
    std::int32_t code = c.preset;
    std::string outputs;
    EXPECT_EQ(c.read(reply, code, outputs), c.answer) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(outputs, c.outputs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResultDecoders,
    testing::Values(
        ResultCase{"int with code", kInt, {0, 17}, kTimeout, true, 0, "17"},
        ResultCase{"int alone, preset timeout", kInt, {17}, kTimeout, false, kTimeout, "17"},
        ResultCase{"int alone, preset 0", kInt, {17}, 0, true, 0, "17"},
        ResultCase{"int, one too many", kInt, {0, 17, 3}, kTimeout, false, kTimeout, "-99"},
        ResultCase{"int, receiver code", kInt, {2, 5}, kTimeout, false, 2, "5"},
        ResultCase{"int, text where the code goes", kInt, {"0", 5}, kTimeout, false, kTimeout, "-99"},
        ResultCase{"code alone", kCode, {4}, kTimeout, false, 4, ""},
        ResultCase{"code, empty list", kCode, {}, kTimeout, false, kTimeout, ""},
        ResultCase{"code, success", kCode, {0}, kTimeout, true, 0, ""},
        ResultCase{"code, two elements", kCode, {0, 1}, kTimeout, false, kTimeout, ""},
        ResultCase{"radio type in range", kRadioType, {0, 8}, kTimeout, true, 0, "8"},
        ResultCase{"radio type out of range", kRadioType, {0, 9}, kTimeout, false, 0, "-99"},
        ResultCase{"radio type negative", kRadioType, {0, -1}, kTimeout, false, 0, "-99"},
        ResultCase{"compatibility 3", kCompat, {0, 3}, kTimeout, true, 0, "3"},
        ResultCase{"compatibility 4", kCompat, {0, 4}, kTimeout, false, 0, "-99"},
        ResultCase{"connection type 7", kConnType, {0, 7}, kTimeout, true, 0, "7"},
        ResultCase{"connection type 8", kConnType, {0, 8}, kTimeout, false, 0, "-99"},
        ResultCase{"flag 2 is true", kBool, {0, 2}, kTimeout, true, 0, "true"},
        ResultCase{"string", kString, {0, "RTCM3"}, kTimeout, true, 0, "RTCM3"},
        ResultCase{"string alone", kString, {"AUTO"}, kTimeout, false, kTimeout, "AUTO"},
        ResultCase{"integer read as double", kTriple, {0, 3, 1.5, -2.25}, kTimeout, true, 0, "3,1.5,-2.25"},
        ResultCase{"triple short", kTriple, {0, 1.0}, kTimeout, false, kTimeout, "-1,-1,-1"},
        ResultCase{"satellites used", kUsed, {0, 9, 7, 5}, kTimeout, true, 0, "9,7,5"},
        ResultCase{"battery presence", kPresence, {0, 1, 0}, kTimeout, true, 0, "true,false"},
        ResultCase{"ntrip status", kNtrip, {0, 1, 0, 1, 42, 1}, kTimeout, true, 0, "true,false,true,42,true"},
        ResultCase{"modem status", kModemStatus, {3, 5, 1, 1, 0, 0, 1}, kTimeout, false, 3,
                   "5,true,true,false,false,true"},
        ResultCase{"antenna", kAntenna, {0, "ANT1", 0.25}, kTimeout, true, 0, "ANT1,0.25"},
        ResultCase{"user and password alone", kUserPass, {"me", "pw"}, kTimeout, false, kTimeout, "me,pw"},
        ResultCase{"version alone sets code 0", kVersion, {"2.1", 0}, kTimeout, false, 0, "2.1,false"},
        ResultCase{"version with code", kVersion, {0, "2.1", 1}, kTimeout, true, 0, "2.1,true"},
        ResultCase{"version, other length", kVersion, {0}, kTimeout, true, kTimeout, "preset,true"}));

TEST(ResultDecoders, NoResultListLeavesEverything)
{
    MPIMessage error;
    ASSERT_TRUE(sdktest::Load(error, sdktest::MessagePayload("rpc-error", {0, 17})));
    std::int32_t code = kTimeout;
    std::int32_t value = -99;
    EXPECT_FALSE(UnpackIntResult(error, &value, code));
    EXPECT_EQ(code, kTimeout);
    EXPECT_EQ(value, -99);
}

Values BatteryList()
{
    Values v;
    v.push_back(0);       // code
    v.push_back(2);       // e1 number
    v.push_back("BATT-A"); // e2 name
    for (int e = 3; e <= 19; ++e)
        v.push_back(e == 12 ? 1 : (e >= 3 && e <= 9) ? e % 2 : 100 + e);
    v.push_back(12.5f);   // e20 float
    for (int e = 21; e <= 30; ++e)
        v.push_back(100 + e);
    return v;
}

TEST(BatteryDetails, ThirtyOneElementsFillTheRecord)
{
    MPIMessage reply;
    ASSERT_TRUE(sdktest::Load(reply, sdktest::MessagePayload("rpc-result", BatteryList())));
    BatteryDetailsRecord r;
    std::int32_t code = kTimeout;
    ASSERT_TRUE(UnpackBatteryDetails(reply, &r, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(r.name, "BATT-A");
    EXPECT_EQ(r.number, 2);
    EXPECT_TRUE(r.flags[0]);  // e3
    EXPECT_FALSE(r.flags[1]); // e4
    EXPECT_TRUE(r.flag12);
    EXPECT_EQ(r.e10, 110);
    EXPECT_EQ(r.e11, 111);
    EXPECT_EQ(r.e13, 113);
    EXPECT_EQ(r.e14, 114);
    EXPECT_EQ(r.e15, 115);
    EXPECT_EQ(r.ints16[0], 116);
    EXPECT_EQ(r.ints16[3], 119);
    EXPECT_FLOAT_EQ(r.value, 12.5f);
    EXPECT_EQ(r.ints21[0], 121);
    EXPECT_EQ(r.ints21[9], 130);
}

TEST(BatteryDetails, OtherLengthsAreRpcErrorsButACodeAndValue)
{
    struct Row { Values list; std::int32_t code; bool answer; };
    Values thirty = BatteryList();
    thirty.pop_back();
    for (const Row& row : {Row{thirty, -1, false}, Row{{0, 5}, 0, true}, Row{{2, 5}, 2, false}, Row{{0}, -1, false}}) {
        MPIMessage reply;
        ASSERT_TRUE(sdktest::Load(reply, sdktest::MessagePayload("rpc-result", row.list)));
        BatteryDetailsRecord r;
        std::int32_t code = kTimeout;
        EXPECT_EQ(UnpackBatteryDetails(reply, &r, code), row.answer) << row.list.size();
        EXPECT_EQ(code, row.code) << row.list.size();
        EXPECT_EQ(r.number, 0);
        EXPECT_TRUE(r.name.empty());
    }
}

// Callback decoders.

using CallbackRead = std::function<bool(const MPIMessage&, std::string&)>;

struct CallbackCase
{
    const char* what;
    CallbackRead read;
    Values arguments;
    bool answer;
    std::string outputs;
};

const CallbackRead kPosition = [](const MPIMessage& m, std::string& o) {
    std::int32_t w = -1, s = -1;
    double t = -1, a = -1, b = -1, c = -1;
    const bool r = UnpackPositionSolution(m, w, t, s, a, b, c);
    o = Joined(w, t, s, a, b, c);
    return r;
};
const CallbackRead kTracked = [](const MPIMessage& m, std::string& o) {
    std::int32_t a = -1, b = -1, c = -1, d = -1;
    const bool r = UnpackSatellitesTracked(m, a, b, c, d);
    o = Joined(a, b, c, d);
    return r;
};
const CallbackRead kBase = [](const MPIMessage& m, std::string& o) {
    std::int32_t s = -1;
    const bool r = UnpackBaseStatus(m, s);
    o = Joined(s);
    return r;
};
const CallbackRead kTemps = [](const MPIMessage& m, std::string& o) {
    std::int8_t a = 0, b = 0;
    bool f = false;
    const bool r = UnpackInternalTemperatures(m, a, b, f);
    o = Joined(int(a), int(b), f);
    return r;
};
const CallbackRead kCompletion = [](const MPIMessage& m, std::string& o) {
    std::int32_t op = -1, res = -1;
    const bool r = UnpackRadioCommandCompletion(m, op, res);
    o = Joined(op, res);
    return r;
};
const CallbackRead kStorage = [](const MPIMessage& m, std::string& o) {
    std::int32_t a = -1, s = -1, d = -1;
    std::string t = "t";
    const bool r = UnpackStorageStatus(m, a, s, t, d);
    o = Joined(a, s, t, d);
    return r;
};
const CallbackRead kUpgrade = [](const MPIMessage& m, std::string& o) {
    std::int32_t s = -1, c = -1;
    std::string t = "t";
    const bool r = UnpackUpgradeStatus(m, s, t, c);
    o = Joined(s, t, c);
    return r;
};
const CallbackRead kCorrection = [](const MPIMessage& m, std::string& o) {
    std::int32_t v = -1;
    const bool r = UnpackCorrectionReceived(m, v);
    o = Joined(v);
    return r;
};
const CallbackRead kEnum = [](const MPIMessage& m, std::string& o) {
    std::int32_t v = -1;
    const bool r = UnpackEnumValue(m, v);
    o = Joined(v);
    return r;
};
const CallbackRead kExtended = [](const MPIMessage& m, std::string& o) {
    ExtendedPositionRecord p;
    p.gpsWeek = -1;
    const bool r = UnpackExtendedPosition(m, p);
    o = Joined(p.gpsWeek, p.secondsOfWeek, p.solution, p.latitude, p.longitude, p.values[3]);
    return r;
};
const CallbackRead kBluetooth = [](const MPIMessage& m, std::string& o) {
    bool c = false;
    std::string a = "a", b = "b";
    const bool r = UnpackBluetoothConnection(m, c, a, b);
    o = Joined(c, a, b);
    return r;
};

class CallbackDecoders : public testing::TestWithParam<CallbackCase>
{
};

TEST_P(CallbackDecoders, ReadTheirExactCount)
{
    const CallbackCase& c = GetParam();
    MPIMessage m;
    ASSERT_TRUE(sdktest::Load(m, sdktest::MessagePayload("rpc-callback", c.arguments, "obsPosition")));
    std::string outputs;
    EXPECT_EQ(c.read(m, outputs), c.answer) << c.what;
    EXPECT_EQ(outputs, c.outputs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallbackDecoders,
    testing::Values(
        CallbackCase{"position", kPosition, {2200, 345600.5, 4, 0.5, 0.25, 99.0}, true, "2200,345600.5,4,0.5,0.25,99"},
        CallbackCase{"position five", kPosition, {1, 2.0, 3, 4.0, 5.0}, true, "-1,-1,-1,-1,-1,-1"},
        CallbackCase{"position seven", kPosition, {1, 2.0, 3, 4.0, 5.0, 6.0, 7.0}, true, "-1,-1,-1,-1,-1,-1"},
        CallbackCase{"tracked stops at the bad one", kTracked, {1, 3, 7, 8}, false, "1,-1,-1,-1"},
        CallbackCase{"tracked", kTracked, {2, 0, 7, 8}, true, "2,0,7,8"},
        CallbackCase{"base status 8 is 9", kBase, {8}, true, "9"},
        CallbackCase{"base status 9 refused", kBase, {9}, false, "-1"},
        CallbackCase{"temperatures low bytes", kTemps, {200, -5, 1}, true, "-56,-5,true"},
        CallbackCase{"completion", kCompletion, {12, 3}, true, "12,3"},
        CallbackCase{"completion bad outcome", kCompletion, {12, 4}, false, "12,-1"},
        CallbackCase{"storage", kStorage, {1, 35, "SD", 4}, true, "1,35,SD,4"},
        CallbackCase{"storage state 36", kStorage, {1, 36, "SD", 4}, false, "1,-1,t,-1"},
        CallbackCase{"upgrade 9", kUpgrade, {9, "x", 1}, true, "9,x,1"},
        CallbackCase{"upgrade 10", kUpgrade, {10, "x", 1}, false, "-1,t,-1"},
        CallbackCase{"correction 3", kCorrection, {3}, false, "-1"},
        CallbackCase{"enum 8", kEnum, {8}, true, "8"},
        CallbackCase{"enum 9", kEnum, {9}, false, "-1"},
        CallbackCase{"extended nine", kExtended, {2200, 10.5, 4, 0.5, 0.25, 1.0, 2.0, 3.0, 4.0}, true,
                     "2200,10.5,4,0.5,0.25,4"},
        CallbackCase{"extended eight reads nothing", kExtended, {2200, 10.5, 4, 0.5, 0.25, 1.0, 2.0, 3.0}, true,
                     "-1,0,0,0,0,0"},
        CallbackCase{"extended ten reads nothing", kExtended, {2200, 10.5, 4, 0.5, 0.25, 1.0, 2.0, 3.0, 4.0, 5.0},
                     true, "-1,0,0,0,0,0"},
        CallbackCase{"bluetooth", kBluetooth, {1, "dev", "00:11"}, true, "true,dev,00:11"}));

TEST(CallbackDecoders, HelmertNamesAreCutAt31)
{
    Values v{1, 2, std::string(40, 'N'), 3, "short"};
    for (int i = 5; i <= 9; ++i)
        v.push_back(i);
    for (int i = 10; i <= 24; ++i)
        v.push_back(double(i) + 0.5);
    v.push_back(25);
    v.push_back(26);
    MPIMessage m;
    ASSERT_TRUE(sdktest::Load(m, sdktest::MessagePayload("rpc-callback", v, "obsTrafoHelmmolo")));
    TrafoHelmmoloRecord r;
    std::memset(r.name1, 'x', sizeof r.name1);
    ASSERT_TRUE(UnpackTrafoHelmmolo(m, r));
    EXPECT_EQ(std::string(r.name1), std::string(31, 'N'));
    EXPECT_EQ(std::string(r.name2), "short");
    EXPECT_EQ(r.third, 3);
    EXPECT_EQ(r.ints[4], 9);
    EXPECT_DOUBLE_EQ(r.doubles[0], 10.5);
    EXPECT_DOUBLE_EQ(r.doubles[14], 24.5);
    EXPECT_EQ(r.tail[1], 26);

    v.push_back(27.0);
    v.push_back(28.0);
    v.push_back(29.0);
    MPIMessage mb;
    ASSERT_TRUE(sdktest::Load(mb, sdktest::MessagePayload("rpc-callback", v, "obsTrafoMolobade")));
    TrafoMolobadeRecord b;
    ASSERT_TRUE(UnpackTrafoMolobade(mb, b));
    EXPECT_EQ(b.tail[0], 25);
    EXPECT_DOUBLE_EQ(b.extra[2], 29.0);
    TrafoHelmmoloRecord untouched;
    ASSERT_TRUE(UnpackTrafoHelmmolo(mb, untouched)); // 30 is not its count
    EXPECT_EQ(untouched.first, 0);
}

TEST(CallbackDecoders, ResidualTriplesInterleave)
{
    Values v;
    for (int e = 0; e < 64; ++e)
        v.push_back(e < 4 || e >= 59 ? V(e) : V(double(e)));
    MPIMessage m;
    ASSERT_TRUE(sdktest::Load(m, sdktest::MessagePayload("rpc-callback", v, "obsTrafoResidualellips")));
    TrafoResidualEllipsRecord r;
    ASSERT_TRUE(UnpackTrafoResidualEllips(m, r));
    EXPECT_EQ(r.ints[3], 3);
    EXPECT_DOUBLE_EQ(r.doubles[6], 10.0);
    EXPECT_DOUBLE_EQ(r.a[0], 11.0);
    EXPECT_DOUBLE_EQ(r.b[0], 12.0);
    EXPECT_DOUBLE_EQ(r.c[0], 13.0);
    EXPECT_DOUBLE_EQ(r.a[15], 56.0);
    EXPECT_DOUBLE_EQ(r.c[15], 58.0);
    EXPECT_EQ(r.tail[0], 59);
    EXPECT_EQ(r.tail[4], 63);
}

} // namespace
