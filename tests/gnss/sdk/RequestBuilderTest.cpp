// Procedure names and request builders: each builder's request in the text
// form, which shows the procedure's name, the atom kinds and their order.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "SdkMessages.h"

using namespace sdktest;
using PRV7SDK::MPI::MPIMessage;

TEST(ProcedureNames, NumbersWithAndWithoutAName)
{
    struct Case
    {
        std::int32_t number;
        const char* name;
    } const cases[] = {
        {0, ""},
        {75, ""},
        {286, ""},
        {395, ""},
        {-1, ""},
        {-234, ""},
        {162, ""},
        {170, ""},
        {316, ""},
        {INT32_MIN, ""},
        {INT32_MAX, ""},
        {1, "rusa_AVRMaxRealTimejobsGet"},
        {394, "rusa_VoltageChanged"},
        {74, "rusa_ConfigSlotSave"},
        {76, "rusa_ConsoleSilenceGet"},
        {161, "rusa_LNABoardNoSet"},
        {171, "rusa_LogClean"},
        {232, "rusa_NTripStatus"},
        {231, "rusa_NTRIPStatus"},
        {285, "rusa_RollbackAvailable"},
        {287, "rusa_RollbackVersion"},
        {234, "rusa_Ping"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MPIMessage::FunctionName(c.number), c.name) << c.number;
}

TEST(ProcedureNames, EveryNameIsDistinctAndPrefixed)
{
    std::set<std::string> names;
    int named = 0;
    for (std::int32_t n = 1; n <= 394; ++n) {
        const std::string name = MPIMessage::FunctionName(n);
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(name.rfind("rusa_", 0), 0u) << n;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // 394 numbers less the 18 the receiver leaves out.
    EXPECT_EQ(named, 376);
}

TEST(ProcedureNames, ANumberWithoutANameSendsAnEmptyFunction)
{
    MPIMessage m;
    m.SetProcedure(75);
    m.SetType(PRV7SDK::MPI::RPC_REQUEST);
    m.BuildRequest(nullptr);
    EXPECT_EQ(Bencode(m.GetDictionary().get()), "d9:argumentsle8:function0:4:type11:rpc-requeste");
}

TEST(RequestBuilders, GoldenRequests)
{
    struct Case
    {
        const char* builder;
        std::int32_t procedure;
        std::function<void(MPIMessage&)> build;
        std::string request;
    } const cases[] = {
        {"RequestNotifyEnable", 233, [](MPIMessage& m) { m.RequestNotifyEnable(27); },
         "d9:argumentsli27ee8:function17:rusa_NotifyEnable4:type11:rpc-requeste"},
        {"RequestProtocolVersionCheck", 248,
         [](MPIMessage& m) { m.RequestProtocolVersionCheck(std::string("1.0.29")); },
         "d9:argumentsl6:1.0.29e8:function25:rusa_ProtocolVersionCheck4:type11:rpc-requeste"},
        {"RequestGlonassEnabledSet", 146, [](MPIMessage& m) { m.RequestGlonassEnabledSet(19); },
         "d9:argumentsli19ee8:function22:rusa_GlonassEnabledSet4:type11:rpc-requeste"},
        {"RequestPortConfigurationSet", 237,
         [](MPIMessage& m) { m.RequestPortConfigurationSet(2, 115200, 8, 0, 1, -1); },
         "d9:argumentsli2ei115200ei8ei0ei1ei-1ee8:function25:rusa_PortConfigurationSet4:type11:rpc-requeste"},
        {"RequestRadioChannelSet", 255, [](MPIMessage& m) { m.RequestRadioChannelSet(33); },
         "d9:argumentsli33ee8:function20:rusa_RadioChannelSet4:type11:rpc-requeste"},
        {"RequestRadioChannelGet", 253, [](MPIMessage& m) { m.RequestRadioChannelGet(); },
         "d9:argumentsle8:function20:rusa_RadioChannelGet4:type11:rpc-requeste"},
        {"RequestRadioFrequencyGet", 260, [](MPIMessage& m) { m.RequestRadioFrequencyGet(); },
         "d9:argumentsle8:function22:rusa_RadioFrequencyGet4:type11:rpc-requeste"},
        {"RequestRadioBandwidthSet", 250, [](MPIMessage& m) { m.RequestRadioBandwidthSet(-1); },
         "d9:argumentsli-1ee8:function22:rusa_RadioBandwidthSet4:type11:rpc-requeste"},
        {"RequestRadioBandwidthGet", 249, [](MPIMessage& m) { m.RequestRadioBandwidthGet(); },
         "d9:argumentsle8:function22:rusa_RadioBandwidthGet4:type11:rpc-requeste"},
        {"RequestRadioTxPowerSet", 268, [](MPIMessage& m) { m.RequestRadioTxPowerSet(26); },
         "d9:argumentsli26ee8:function20:rusa_RadioTxPowerSet4:type11:rpc-requeste"},
        {"RequestRadioTxPowerGet", 267, [](MPIMessage& m) { m.RequestRadioTxPowerGet(); },
         "d9:argumentsle8:function20:rusa_RadioTxPowerGet4:type11:rpc-requeste"},
        {"RequestRadioCompatibilitySet", 258, [](MPIMessage& m) { m.RequestRadioCompatibilitySet(7); },
         "d9:argumentsli7ee8:function26:rusa_RadioCompatibilitySet4:type11:rpc-requeste"},
        {"RequestRadioCompatibilityGet", 257, [](MPIMessage& m) { m.RequestRadioCompatibilityGet(); },
         "d9:argumentsle8:function26:rusa_RadioCompatibilityGet4:type11:rpc-requeste"},
        {"RequestRadioPowerSet", 265, [](MPIMessage& m) { m.RequestRadioPowerSet(7); },
         "d9:argumentsli7ee8:function18:rusa_RadioPowerSet4:type11:rpc-requeste"},
        {"RequestSoftwareVersion", 310, [](MPIMessage& m) { m.RequestSoftwareVersion(23); },
         "d9:argumentsli23ee8:function20:rusa_SoftwareVersion4:type11:rpc-requeste"},
        {"RequestHardwareVersion", 147, [](MPIMessage& m) { m.RequestHardwareVersion(33); },
         "d9:argumentsli33ee8:function20:rusa_HardwareVersion4:type11:rpc-requeste"},
        {"RequestBaseDataPush", 31,
         [](MPIMessage& m) {
             m.RequestBaseDataPush(std::string("\x01\xd3"
                                               "data",
                                               6));
         },
         std::string("d9:argumentsl6:\x01\xd3"
                     "datae8:function17:rusa_BaseDataPush4:type11:rpc-requeste",
                     73)},
        {"RequestGNSSOperationModeSet", 133, [](MPIMessage& m) { m.RequestGNSSOperationModeSet(36); },
         "d9:argumentsli36ee8:function25:rusa_GNSSOperationModeSet4:type11:rpc-requeste"},
        {"RequestGNSSBaseCoordinateLLHSet", 119,
         [](MPIMessage& m) {
             m.RequestGNSSBaseCoordinateLLHSet(0.8726646259971648, -0.2181661564992912, 312.25, std::string("BASE 1"));
         },
         "d9:argumentslf8.7266462599716476677969E-01ef-2.1816615649929119169492E-01ef3.1225000000000000000000E+02e6:"
         "BASE 1e8:function29:rusa_GNSSBaseCoordinateLLHSet4:type11:rpc-requeste"},
        {"RequestSatelliteView", 294, [](MPIMessage& m) { m.RequestSatelliteView(); },
         "d9:argumentsle8:function18:rusa_SatelliteView4:type11:rpc-requeste"},
        {"RequestNTRIPMountpointList", 218, [](MPIMessage& m) { m.RequestNTRIPMountpointList(); },
         "d9:argumentsle8:function24:rusa_NTRIPMountpointList4:type11:rpc-requeste"},
        {"RequestNTRIPActiveSet", 215, [](MPIMessage& m) { m.RequestNTRIPActiveSet(11); },
         "d9:argumentsli11ee8:function19:rusa_NTRIPActiveSet4:type11:rpc-requeste"},
        {"RequestNTRIPClientConfigurationSet", 217,
         [](MPIMessage& m) {
             m.RequestNTRIPClientConfigurationSet(std::string("caster.example.net"), 2101, std::string("surveyor"),
                                                  std::string("s3cret:pw"), std::string("MOUNT01"));
         },
         "d9:argumentsl18:caster.example.neti2101e8:surveyor9:s3cret:pw7:MOUNT01e8:function32:rusa_"
         "NTRIPClientConfigurationSet4:type11:rpc-requeste"},
        {"RequestNTRIPStatus", 231, [](MPIMessage& m) { m.RequestNTRIPStatus(); },
         "d9:argumentsle8:function16:rusa_NTRIPStatus4:type11:rpc-requeste"},
        {"RequestNTRIPNMEAEnableSet", 220, [](MPIMessage& m) { m.RequestNTRIPNMEAEnableSet(-3); },
         "d9:argumentsli-3ee8:function23:rusa_NTRIPNMEAEnableSet4:type11:rpc-requeste"},
        {"RequestNTRIPNMEAPosEnableSet", 222, [](MPIMessage& m) { m.RequestNTRIPNMEAPosEnableSet(12); },
         "d9:argumentsli12ee8:function26:rusa_NTRIPNMEAPosEnableSet4:type11:rpc-requeste"},
        {"RequestAntennaHeightSet", 11, [](MPIMessage& m) { m.RequestAntennaHeightSet(1.8, 1); },
         "d9:argumentslf1.8000000000000000444089E+00ei1ee8:function21:rusa_AntennaHeightSet4:type11:rpc-requeste"},
        {"RequestAntennaTypeSet", 17, [](MPIMessage& m) { m.RequestAntennaTypeSet(std::string("ANT 2000 NONE")); },
         "d9:argumentsl13:ANT 2000 NONEe8:function19:rusa_AntennaTypeSet4:type11:rpc-requeste"},
        {"RequestAntennaTypeGet", 15, [](MPIMessage& m) { m.RequestAntennaTypeGet(); },
         "d9:argumentsle8:function19:rusa_AntennaTypeGet4:type11:rpc-requeste"},
        {"RequestPositionRateSet", 242, [](MPIMessage& m) { m.RequestPositionRateSet(3); },
         "d9:argumentsli3ee8:function20:rusa_PositionRateSet4:type11:rpc-requeste"},
        {"RequestRadioType", 269, [](MPIMessage& m) { m.RequestRadioType(); },
         "d9:argumentsle8:function14:rusa_RadioType4:type11:rpc-requeste"},
        {"RequestRoverReferenceFormatSet", 291,
         [](MPIMessage& m) { m.RequestRoverReferenceFormatSet(std::string("RTCM3")); },
         "d9:argumentsl5:RTCM3e8:function28:rusa_RoverReferenceFormatSet4:type11:rpc-requeste"},
        {"RequestRoverReferenceFormatGet", 290, [](MPIMessage& m) { m.RequestRoverReferenceFormatGet(); },
         "d9:argumentsle8:function28:rusa_RoverReferenceFormatGet4:type11:rpc-requeste"},
        {"RequestRoverBaseStationIDSet", 289, [](MPIMessage& m) { m.RequestRoverBaseStationIDSet(1, 4095); },
         "d9:argumentsli1ei4095ee8:function26:rusa_RoverBaseStationIDSet4:type11:rpc-requeste"},
        {"RequestBaseReferenceFormatSet", 44,
         [](MPIMessage& m) { m.RequestBaseReferenceFormatSet(3, std::string("CMR+")); },
         "d9:argumentsli3e4:CMR+e8:function27:rusa_BaseReferenceFormatSet4:type11:rpc-requeste"},
        {"RequestBaseObservationRateSet", 40, [](MPIMessage& m) { m.RequestBaseObservationRateSet(40, 41); },
         "d9:argumentsli40ei41ee8:function27:rusa_BaseObservationRateSet4:type11:rpc-requeste"},
        {"RequestBaseInformationRateSet", 37, [](MPIMessage& m) { m.RequestBaseInformationRateSet(21, 22); },
         "d9:argumentsli21ei22ee8:function27:rusa_BaseInformationRateSet4:type11:rpc-requeste"},
        {"RequestBaseStatusRateSet", 51, [](MPIMessage& m) { m.RequestBaseStatusRateSet(21, 22); },
         "d9:argumentsli21ei22ee8:function22:rusa_BaseStatusRateSet4:type11:rpc-requeste"},
        {"RequestModemConnectionStart", 179, [](MPIMessage& m) { m.RequestModemConnectionStart(); },
         "d9:argumentsle8:function25:rusa_ModemConnectionStart4:type11:rpc-requeste"},
        {"RequestModemConnectionStatus", 180, [](MPIMessage& m) { m.RequestModemConnectionStatus(); },
         "d9:argumentsle8:function26:rusa_ModemConnectionStatus4:type11:rpc-requeste"},
        {"RequestModemSimPresent", 200, [](MPIMessage& m) { m.RequestModemSimPresent(); },
         "d9:argumentsle8:function20:rusa_ModemSimPresent4:type11:rpc-requeste"},
        {"RequestModemPinSet", 190, [](MPIMessage& m) { m.RequestModemPinSet(std::string("0000")); },
         "d9:argumentsl4:0000e8:function16:rusa_ModemPinSet4:type11:rpc-requeste"},
        {"RequestModemPukSet", 195, [](MPIMessage& m) { m.RequestModemPukSet(std::string("12345678")); },
         "d9:argumentsl8:12345678e8:function16:rusa_ModemPukSet4:type11:rpc-requeste"},
        {"RequestModemAPNSet", 175, [](MPIMessage& m) { m.RequestModemAPNSet(std::string("internet.example")); },
         "d9:argumentsl16:internet.examplee8:function16:rusa_ModemAPNSet4:type11:rpc-requeste"},
        {"RequestModemAPNGet", 174, [](MPIMessage& m) { m.RequestModemAPNGet(); },
         "d9:argumentsle8:function16:rusa_ModemAPNGet4:type11:rpc-requeste"},
        {"RequestModemReInit", 198, [](MPIMessage& m) { m.RequestModemReInit(); },
         "d9:argumentsle8:function16:rusa_ModemReInit4:type11:rpc-requeste"},
        {"RequestPing", 234, [](MPIMessage& m) { m.RequestPing(); },
         "d9:argumentsle8:function9:rusa_Ping4:type11:rpc-requeste"},
        {"RequestBatteryPresence", 59, [](MPIMessage& m) { m.RequestBatteryPresence(); },
         "d9:argumentsle8:function20:rusa_BatteryPresence4:type11:rpc-requeste"},
        {"RequestBatteryDetails", 58, [](MPIMessage& m) { m.RequestBatteryDetails(22); },
         "d9:argumentsli22ee8:function19:rusa_BatteryDetails4:type11:rpc-requeste"},
        {"RequestInterfaceSet", 150, [](MPIMessage& m) { m.RequestInterfaceSet(17, 18); },
         "d9:argumentsli17ei18ee8:function17:rusa_InterfaceSet4:type11:rpc-requeste"},
        {"RequestBaseTimeSliceSet", 54, [](MPIMessage& m) { m.RequestBaseTimeSliceSet(1, 2, -3, 4); },
         "d9:argumentsli1ei2ei-3ei4ee8:function21:rusa_BaseTimeSliceSet4:type11:rpc-requeste"},
        {"RequestModemUsernamePasswordSet", 205,
         [](MPIMessage& m) { m.RequestModemUsernamePasswordSet(std::string("user"), std::string("")); },
         "d9:argumentsl4:user0:e8:function29:rusa_ModemUsernamePasswordSet4:type11:rpc-requeste"},
        {"RequestModemUsernamePasswordGet", 204, [](MPIMessage& m) { m.RequestModemUsernamePasswordGet(); },
         "d9:argumentsle8:function29:rusa_ModemUsernamePasswordGet4:type11:rpc-requeste"},
        {"RequestElevationMaskSet", 104, [](MPIMessage& m) { m.RequestElevationMaskSet(10.0); },
         "d9:argumentslf1.0000000000000000000000E+01ee8:function21:rusa_ElevationMaskSet4:type11:rpc-requeste"},
        {"RequestGPSExternalAntenna", 142, [](MPIMessage& m) { m.RequestGPSExternalAntenna(); },
         "d9:argumentsle8:function23:rusa_GPSExternalAntenna4:type11:rpc-requeste"},
        {"RequestModemConnectionTypeSet", 183, [](MPIMessage& m) { m.RequestModemConnectionTypeSet(0); },
         "d9:argumentsli0ee8:function27:rusa_ModemConnectionTypeSet4:type11:rpc-requeste"},
        {"RequestModemConnectionTypeGet", 182, [](MPIMessage& m) { m.RequestModemConnectionTypeGet(); },
         "d9:argumentsle8:function27:rusa_ModemConnectionTypeGet4:type11:rpc-requeste"},
        {"RequestGNSSDOP", 122, [](MPIMessage& m) { m.RequestGNSSDOP(); },
         "d9:argumentsle8:function12:rusa_GNSSDOP4:type11:rpc-requeste"},
        {"RequestDetectedReferenceFormat", 89, [](MPIMessage& m) { m.RequestDetectedReferenceFormat(); },
         "d9:argumentsle8:function28:rusa_DetectedReferenceFormat4:type11:rpc-requeste"},
        {"RequestSatellitesUsedCount", 300, [](MPIMessage& m) { m.RequestSatellitesUsedCount(); },
         "d9:argumentsle8:function24:rusa_SatellitesUsedCount4:type11:rpc-requeste"},
        {"RequestGNSSReferenceCoordinateLLH", 136, [](MPIMessage& m) { m.RequestGNSSReferenceCoordinateLLH(); },
         "d9:argumentsle8:function31:rusa_GNSSReferenceCoordinateLLH4:type11:rpc-requeste"},
        {"RequestGNSSReferenceID", 137, [](MPIMessage& m) { m.RequestGNSSReferenceID(); },
         "d9:argumentsle8:function20:rusa_GNSSReferenceID4:type11:rpc-requeste"},
        {"RequestRadioPowerGet", 264, [](MPIMessage& m) { m.RequestRadioPowerGet(); },
         "d9:argumentsle8:function18:rusa_RadioPowerGet4:type11:rpc-requeste"},
        {"RequestModemPowerSet", 193, [](MPIMessage& m) { m.RequestModemPowerSet(21); },
         "d9:argumentsli21ee8:function18:rusa_ModemPowerSet4:type11:rpc-requeste"},
        {"RequestModemPowerGet", 192, [](MPIMessage& m) { m.RequestModemPowerGet(); },
         "d9:argumentsle8:function18:rusa_ModemPowerGet4:type11:rpc-requeste"},
        {"RequestGNSSNetworkServiceSet", 131, [](MPIMessage& m) { m.RequestGNSSNetworkServiceSet(38); },
         "d9:argumentsli38ee8:function26:rusa_GNSSNetworkServiceSet4:type11:rpc-requeste"},
        {"RequestBaseStationIDSet", 48, [](MPIMessage& m) { m.RequestBaseStationIDSet(8); },
         "d9:argumentsli8ee8:function21:rusa_BaseStationIDSet4:type11:rpc-requeste"},
        {"RequestBaseGNSSReInit", 32, [](MPIMessage& m) { m.RequestBaseGNSSReInit(); },
         "d9:argumentsle8:function19:rusa_BaseGNSSReInit4:type11:rpc-requeste"},
    };
    std::set<std::int32_t> procedures;
    for (const Case& c : cases) {
        MPIMessage m;
        c.build(m);
        EXPECT_EQ(m.GetProcedure(), c.procedure) << c.builder;
        EXPECT_EQ(m.GetType(), PRV7SDK::MPI::RPC_REQUEST) << c.builder;
        ASSERT_TRUE(m.GetDictionary()) << c.builder;
        EXPECT_EQ(Bencode(m.GetDictionary().get()), c.request) << c.builder;
        // Ready to go out: a frame of kind 2.
        ASSERT_TRUE(m.Encode()) << c.builder;
        EXPECT_EQ(FrameBytes(m)[2], 2) << c.builder;
        EXPECT_TRUE(procedures.insert(c.procedure).second) << c.builder;
    }
    EXPECT_EQ(procedures.size(), 68u);
}

TEST(RequestBuilders, AtomKindsInOrder)
{
    // The text form shows doubles and integers apart; this shows that no
    // builder sends a float and that the kinds come in the receiver's order.
    struct Case
    {
        const char* builder;
        std::function<void(MPIMessage&)> build;
        std::vector<int> kinds;
    } const cases[] = {
        {"RequestGNSSBaseCoordinateLLHSet",
         [](MPIMessage& m) { m.RequestGNSSBaseCoordinateLLHSet(1, 2, 3, "n"); },
         {BAtomC::KIND_DOUBLE, BAtomC::KIND_DOUBLE, BAtomC::KIND_DOUBLE, BAtomC::KIND_STRING}},
        {"RequestPortConfigurationSet", [](MPIMessage& m) { m.RequestPortConfigurationSet(1, 2, 3, 4, 5, 6); },
         std::vector<int>(6, BAtomC::KIND_INT)},
        {"RequestAntennaHeightSet",
         [](MPIMessage& m) { m.RequestAntennaHeightSet(2, 1); },
         {BAtomC::KIND_DOUBLE, BAtomC::KIND_INT}},
        {"RequestElevationMaskSet", [](MPIMessage& m) { m.RequestElevationMaskSet(5); }, {BAtomC::KIND_DOUBLE}},
        {"RequestNTRIPClientConfigurationSet",
         [](MPIMessage& m) { m.RequestNTRIPClientConfigurationSet("h", 1, "u", "p", "m"); },
         {BAtomC::KIND_STRING, BAtomC::KIND_INT, BAtomC::KIND_STRING, BAtomC::KIND_STRING, BAtomC::KIND_STRING}},
        {"RequestPing", [](MPIMessage& m) { m.RequestPing(); }, {}},
    };
    for (const Case& c : cases) {
        MPIMessage m;
        c.build(m);
        const BListC* args = m.GetArguments();
        ASSERT_NE(args, nullptr) << c.builder;
        ASSERT_EQ(args->Size(), c.kinds.size()) << c.builder;
        for (unsigned i = 0; i < args->Size(); ++i) {
            const auto* a = dynamic_cast<const BAtomC*>(args->Elements()[i]);
            ASSERT_NE(a, nullptr) << c.builder;
            EXPECT_EQ(a->GetKind(), c.kinds[i]) << c.builder << " argument " << i;
        }
    }
}
