// The receiver's procedure names and the request builders the facade calls.
#include <algorithm>
#include <iterator>

#include "gnss/sdk/BListC.h"
#include "gnss/sdk/MPIMessage.h"

namespace PRV7SDK::MPI {

namespace {

struct Procedure
{
    std::int32_t number;
    const char* name;
};

// In ascending number order; the receiver leaves numbers out, which have
// no name.
constexpr Procedure kProcedures[] = {
    {1, "rusa_AVRMaxRealTimejobsGet"},
    {2, "rusa_AVRRealTimeJobDelete"},
    {3, "rusa_AVRRealTimeJobGet"},
    {4, "rusa_AVRRealTimeJobSet"},
    {5, "rusa_AVRTemperature"},
    {6, "rusa_AVRUUID"},
    {7, "rusa_AVRUpgradeApply"},
    {8, "rusa_AVRUpgradesAvailable"},
    {9, "rusa_ActiveDiagnostics"},
    {10, "rusa_AntennaHeightGet"},
    {11, "rusa_AntennaHeightSet"},
    {12, "rusa_AntennaListExport"},
    {13, "rusa_AntennaListImport"},
    {14, "rusa_AntennaListReset"},
    {15, "rusa_AntennaTypeGet"},
    {16, "rusa_AntennaTypeList"},
    {17, "rusa_AntennaTypeSet"},
    {18, "rusa_Authenticate"},
    {19, "rusa_Backup"},
    {20, "rusa_BaseAverageGet"},
    {21, "rusa_BaseAverageSet"},
    {22, "rusa_BaseAverageTime"},
    {23, "rusa_BaseCache"},
    {24, "rusa_BaseConfigExport"},
    {25, "rusa_BaseConfigImport"},
    {26, "rusa_BaseConfigReset"},
    {27, "rusa_BaseConfigSave"},
    {28, "rusa_BaseConfigure"},
    {29, "rusa_BaseConfigureCurrent"},
    {30, "rusa_BaseCurID"},
    {31, "rusa_BaseDataPush"},
    {32, "rusa_BaseGNSSReInit"},
    {33, "rusa_BaseIDCount"},
    {34, "rusa_BaseIDDetails"},
    {35, "rusa_BaseIDErase"},
    {36, "rusa_BaseInformationRateGet"},
    {37, "rusa_BaseInformationRateSet"},
    {38, "rusa_BaseNextID"},
    {39, "rusa_BaseObservationRateGet"},
    {40, "rusa_BaseObservationRateSet"},
    {41, "rusa_BasePosFindNearest"},
    {42, "rusa_BasePosStatus"},
    {43, "rusa_BaseReferenceFormatGet"},
    {44, "rusa_BaseReferenceFormatSet"},
    {45, "rusa_BaseRestore"},
    {46, "rusa_BaseStart"},
    {47, "rusa_BaseStationIDGet"},
    {48, "rusa_BaseStationIDSet"},
    {49, "rusa_BaseStatus"},
    {50, "rusa_BaseStatusRateGet"},
    {51, "rusa_BaseStatusRateSet"},
    {52, "rusa_BaseStop"},
    {53, "rusa_BaseTimeSliceGet"},
    {54, "rusa_BaseTimeSliceSet"},
    {55, "rusa_Baseline"},
    {56, "rusa_BatteryCharge"},
    {57, "rusa_BatteryConnection"},
    {58, "rusa_BatteryDetails"},
    {59, "rusa_BatteryPresence"},
    {60, "rusa_BluetoothActiveGet"},
    {61, "rusa_BluetoothActiveSet"},
    {62, "rusa_BluetoothAddress"},
    {63, "rusa_BluetoothConnection"},
    {64, "rusa_BluetoothConnectionStatus"},
    {65, "rusa_BluetoothRalvexTest"},
    {66, "rusa_BluetoothNameGet"},
    {67, "rusa_BluetoothNameSet"},
    {68, "rusa_BluetoothPasscodeGet"},
    {69, "rusa_BluetoothPasscodeSet"},
    {70, "rusa_ConfigDump"},
    {71, "rusa_ConfigSlotCurrent"},
    {72, "rusa_ConfigSlotList"},
    {73, "rusa_ConfigSlotLoad"},
    {74, "rusa_ConfigSlotSave"},
    {76, "rusa_ConsoleSilenceGet"},
    {77, "rusa_ConsoleSilenceSet"},
    {78, "rusa_CoreBoardSerialNo"},
    {79, "rusa_CorrectionPacketCounts"},
    {80, "rusa_CorrectionRate"},
    {81, "rusa_CorrectionReceived"},
    {82, "rusa_CorrectionTimestamps"},
    {83, "rusa_CurrentVersion"},
    {84, "rusa_DOP"},
    {85, "rusa_DateGet"},
    {86, "rusa_DateLocal"},
    {87, "rusa_DateSet"},
    {88, "rusa_DetectedReferenceAntenna"},
    {89, "rusa_DetectedReferenceFormat"},
    {90, "rusa_DetectedReferenceReceiver"},
    {91, "rusa_Diagnostics"},
    {92, "rusa_DisplayAmbientLight"},
    {93, "rusa_DisplayAmbientTemperature"},
    {94, "rusa_DisplayBacklightControlGet"},
    {95, "rusa_DisplayBacklightControlSet"},
    {96, "rusa_DisplayNoGet"},
    {97, "rusa_DisplayNoSet"},
    {98, "rusa_DynDNSConfigGet"},
    {99, "rusa_DynDNSConfigSet"},
    {100, "rusa_DynDNSRunning"},
    {101, "rusa_DynDNSStart"},
    {102, "rusa_DynDNSStop"},
    {103, "rusa_ElevationMaskGet"},
    {104, "rusa_ElevationMaskSet"},
    {105, "rusa_EquipmentName"},
    {106, "rusa_EquipmentNoGet"},
    {107, "rusa_EquipmentNoSet"},
    {108, "rusa_Ext1DataFlow"},
    {109, "rusa_ExtendedPosition"},
    {110, "rusa_ExternalPowerGet"},
    {111, "rusa_ExternalPowerSet"},
    {112, "rusa_ExternalRadioType"},
    {113, "rusa_ExternalRadioTypeForceSet"},
    {114, "rusa_ExternalRadioTypeForceGet"},
    {115, "rusa_FlashMemStatus"},
    {116, "rusa_FormatConfig"},
    {117, "rusa_FormatFlash"},
    {118, "rusa_GNSSBaseCoordinateLLHGet"},
    {119, "rusa_GNSSBaseCoordinateLLHSet"},
    {120, "rusa_GNSSBaseNameGet"},
    {121, "rusa_GNSSBaseNameSet"},
    {122, "rusa_GNSSDOP"},
    {123, "rusa_GNSSEngineErrors"},
    {124, "rusa_GNSSEngineStatus"},
    {125, "rusa_GNSSFirmwareAvailable"},
    {126, "rusa_GNSSFirmwareLoad"},
    {127, "rusa_GNSSFirmwareProgress"},
    {128, "rusa_GNSSMasterRateGet"},
    {129, "rusa_GNSSMasterRateSet"},
    {130, "rusa_GNSSNetworkServiceGet"},
    {131, "rusa_GNSSNetworkServiceSet"},
    {132, "rusa_GNSSOperationModeGet"},
    {133, "rusa_GNSSOperationModeSet"},
    {134, "rusa_GNSSReceiverNVRAMClear"},
    {135, "rusa_GNSSReferenceBaseline"},
    {136, "rusa_GNSSReferenceCoordinateLLH"},
    {137, "rusa_GNSSReferenceID"},
    {138, "rusa_GNSSReferenceReceiverGet"},
    {139, "rusa_GNSSReferenceReceiverSet"},
    {140, "rusa_GNSSReplayStart"},
    {141, "rusa_GNSSReplayStop"},
    {142, "rusa_GPSExternalAntenna"},
    {143, "rusa_GalileoEnabledGet"},
    {144, "rusa_GalileoEnabledSet"},
    {145, "rusa_GlonassEnabledGet"},
    {146, "rusa_GlonassEnabledSet"},
    {147, "rusa_HardwareVersion"},
    {148, "rusa_Inclinometer"},
    {149, "rusa_InterfaceGet"},
    {150, "rusa_InterfaceSet"},
    {151, "rusa_InterfaceSilence"},
    {152, "rusa_InternalBatteryInUse"},
    {153, "rusa_InternalTemperatures"},
    {154, "rusa_L2CTrackingGet"},
    {155, "rusa_L2CTrackingSet"},
    {156, "rusa_L5TrackingGet"},
    {157, "rusa_L5TrackingSet"},
    {158, "rusa_DX4LoggingStatusGet"},
    {159, "rusa_DX4LoggingStatusSet"},
    {160, "rusa_LNABoardNoGet"},
    {161, "rusa_LNABoardNoSet"},
    {171, "rusa_LogClean"},
    {172, "rusa_LogDump"},
    {173, "rusa_MemoryUsage"},
    {174, "rusa_ModemAPNGet"},
    {175, "rusa_ModemAPNSet"},
    {176, "rusa_ModemBearerServiceGet"},
    {177, "rusa_ModemBearerServiceSet"},
    {178, "rusa_ModemConnection"},
    {179, "rusa_ModemConnectionStart"},
    {180, "rusa_ModemConnectionStatus"},
    {181, "rusa_ModemConnectionStop"},
    {182, "rusa_ModemConnectionTypeGet"},
    {183, "rusa_ModemConnectionTypeSet"},
    {184, "rusa_ModemDataFlow"},
    {185, "rusa_ModemDialupNumberGet"},
    {186, "rusa_ModemDialupNumberSet"},
    {187, "rusa_ModemFactoryReset"},
    {188, "rusa_ModemIPAddress"},
    {189, "rusa_ModemPinGet"},
    {190, "rusa_ModemPinSet"},
    {191, "rusa_ModemPinStatus"},
    {192, "rusa_ModemPowerGet"},
    {193, "rusa_ModemPowerSet"},
    {194, "rusa_ModemPukGet"},
    {195, "rusa_ModemPukSet"},
    {196, "rusa_ModemPukStatus"},
    {197, "rusa_ModemRSSI"},
    {198, "rusa_ModemReInit"},
    {199, "rusa_ModemService"},
    {200, "rusa_ModemSimPresent"},
    {201, "rusa_ModemTemperatureStatus"},
    {202, "rusa_ModemUpgradeApply"},
    {203, "rusa_ModemUpgradesAvailable"},
    {204, "rusa_ModemUsernamePasswordGet"},
    {205, "rusa_ModemUsernamePasswordSet"},
    {206, "rusa_NMEAMessageRatesGet"},
    {207, "rusa_NMEAOutputEnableSet"},
    {208, "rusa_NMEAStopAll"},
    {209, "rusa_NMEAStringCQControlGet"},
    {210, "rusa_NMEAStringCQControlSet"},
    {211, "rusa_NMEAStringOutputRateGet"},
    {212, "rusa_NMEAStringOutputRateSet"},
    {213, "rusa_NMEATalkerIDGet"},
    {214, "rusa_NMEATalkerIDSet"},
    {215, "rusa_NTRIPActiveSet"},
    {216, "rusa_NTRIPClientConfigurationGet"},
    {217, "rusa_NTRIPClientConfigurationSet"},
    {218, "rusa_NTRIPMountpointList"},
    {219, "rusa_NTRIPNMEAEnableGet"},
    {220, "rusa_NTRIPNMEAEnableSet"},
    {221, "rusa_NTRIPNMEAPosEnableGet"},
    {222, "rusa_NTRIPNMEAPosEnableSet"},
    {223, "rusa_NTRIPNMEAPosGet"},
    {224, "rusa_NTRIPNMEAPosSet"},
    {225, "rusa_NTRIPServerActiveGet"},
    {226, "rusa_NTRIPServerActiveSet"},
    {227, "rusa_NTRIPServerListenPortGet"},
    {228, "rusa_NTRIPServerListenPortSet"},
    {229, "rusa_NTRIPServerUsernamePasswordGet"},
    {230, "rusa_NTRIPServerUsernamePasswordSet"},
    {231, "rusa_NTRIPStatus"},
    {232, "rusa_NTripStatus"},
    {233, "rusa_NotifyEnable"},
    {234, "rusa_Ping"},
    {235, "rusa_PortCTSGet"},
    {236, "rusa_PortConfigurationGet"},
    {237, "rusa_PortConfigurationSet"},
    {238, "rusa_PortRTSSet"},
    {239, "rusa_Position"},
    {240, "rusa_PositionQuality"},
    {241, "rusa_PositionRateGet"},
    {242, "rusa_PositionRateSet"},
    {243, "rusa_PowerButton"},
    {244, "rusa_PowerButtonResetTimeGet"},
    {245, "rusa_PowerButtonResetTimeSet"},
    {246, "rusa_PowerDraw"},
    {247, "rusa_PowerSource"},
    {248, "rusa_ProtocolVersionCheck"},
    {249, "rusa_RadioBandwidthGet"},
    {250, "rusa_RadioBandwidthSet"},
    {251, "rusa_RadioBayContents"},
    {252, "rusa_RadioCapabilities"},
    {253, "rusa_RadioChannelGet"},
    {254, "rusa_RadioChannelScan"},
    {255, "rusa_RadioChannelSet"},
    {256, "rusa_RadioCommandCompletion"},
    {257, "rusa_RadioCompatibilityGet"},
    {258, "rusa_RadioCompatibilitySet"},
    {259, "rusa_RadioDataFlow"},
    {260, "rusa_RadioFrequencyGet"},
    {261, "rusa_RadioFrequencySet"},
    {262, "rusa_RadioRalvexGPIOGet"},
    {263, "rusa_RadioRalvexGPIOSet"},
    {264, "rusa_RadioPowerGet"},
    {265, "rusa_RadioPowerSet"},
    {266, "rusa_RadioSignalQuality"},
    {267, "rusa_RadioTxPowerGet"},
    {268, "rusa_RadioTxPowerSet"},
    {269, "rusa_RadioType"},
    {270, "rusa_RadioUpgradeApply"},
    {271, "rusa_RadioUpgradesAvailable"},
    {272, "rusa_Reboot"},
    {273, "rusa_ReferenceAntennaTypeGet"},
    {274, "rusa_ReferenceAntennaTypeSet"},
    {275, "rusa_RinexLoggingConfigGet"},
    {276, "rusa_RinexLoggingConfigSet"},
    {277, "rusa_RinexLoggingSpaceAvailable"},
    {278, "rusa_RinexLoggingStatusGet"},
    {279, "rusa_RinexLoggingStatusSet"},
    {280, "rusa_RinexStopModeGet"},
    {281, "rusa_RinexStopModeSet"},
    {282, "rusa_RinexTimeElapsed"},
    {283, "rusa_RinexTimeRemaining"},
    {284, "rusa_Rollback"},
    {285, "rusa_RollbackAvailable"},
    {287, "rusa_RollbackVersion"},
    {288, "rusa_RoverBaseStationIDGet"},
    {289, "rusa_RoverBaseStationIDSet"},
    {290, "rusa_RoverReferenceFormatGet"},
    {291, "rusa_RoverReferenceFormatSet"},
    {292, "rusa_SatelliteEnableGet"},
    {293, "rusa_SatelliteEnableSet"},
    {294, "rusa_SatelliteView"},
    {295, "rusa_SatellitesAvailable"},
    {296, "rusa_SatellitesAvailableCount"},
    {297, "rusa_SatellitesTracked"},
    {298, "rusa_SatellitesTrackedCount"},
    {299, "rusa_SatellitesUsed"},
    {300, "rusa_SatellitesUsedCount"},
    {302, "rusa_SerialPowerUpGet"},
    {303, "rusa_SerialPowerUpSet"},
    {304, "rusa_SessionID"},
    {307, "rusa_SettingChangeNotify"},
    {308, "rusa_SettingChanged"},
    {309, "rusa_Shutdown"},
    {310, "rusa_SoftwareVersion"},
    {314, "rusa_StatusLogPrefixGet"},
    {315, "rusa_StatusLogPrefixSet"},
    {317, "rusa_StorageDirList"},
    {318, "rusa_StorageDirMake"},
    {319, "rusa_StorageFileCopy"},
    {320, "rusa_StorageFileCopyFromRemote"},
    {321, "rusa_StorageFileCopyFromRemoteEnd"},
    {322, "rusa_StorageFileCopyToRemote"},
    {323, "rusa_StorageFileCopyToRemoteEnd"},
    {324, "rusa_StorageFileDelete"},
    {325, "rusa_StorageFileMove"},
    {326, "rusa_StorageFileSize"},
    {327, "rusa_StorageFileUnzip"},
    {328, "rusa_StorageFileZip"},
    {329, "rusa_StorageLogoLoad"},
    {330, "rusa_StorageOperationCancel"},
    {331, "rusa_StorageRemoteChunkRead"},
    {332, "rusa_StorageRemoteChunkWrite"},
    {333, "rusa_StorageRinexDelete"},
    {334, "rusa_StorageRinexExport"},
    {335, "rusa_StorageRinexList"},
    {336, "rusa_StorageSpace"},
    {337, "rusa_StorageStatus"},
    {338, "rusa_SystemConfigExport"},
    {339, "rusa_SystemConfigFactoryReset"},
    {340, "rusa_SystemConfigImport"},
    {341, "rusa_TemperatureShutdownOverrideGet"},
    {342, "rusa_TemperatureShutdownOverrideSet"},
    {343, "rusa_TimeGet"},
    {344, "rusa_TimeLocal"},
    {345, "rusa_TimeLocalOffsetGet"},
    {346, "rusa_TimeLocalOffsetSet"},
    {347, "rusa_TimeSet"},
    {348, "rusa_TimeZoneGet"},
    {349, "rusa_TimeZoneSet"},
    {350, "rusa_TrafoHelmMolo"},
    {351, "rusa_TrafoMoloBade"},
    {352, "rusa_TrafoProjectionLcc"},
    {353, "rusa_TrafoProjectionOm"},
    {354, "rusa_TrafoProjectionStd"},
    {355, "rusa_TrafoResidualEllips"},
    {356, "rusa_TrafoResidualPlane"},
    {357, "rusa_TrafoRxDatumHelmMolo"},
    {358, "rusa_TrafoRxDatumMoloBade"},
    {359, "rusa_TrafoRxProjectionLcc"},
    {360, "rusa_TrafoRxProjectionOm"},
    {361, "rusa_TrafoRxProjectionStd"},
    {362, "rusa_TrafoRxResidualEll"},
    {363, "rusa_TrafoRxResidualPlane"},
    {364, "rusa_TrafoTxActiveGet"},
    {365, "rusa_TrafoTxActiveSet"},
    {366, "rusa_TrafoTxClearAll"},
    {367, "rusa_TrafoRxClear"},
    {368, "rusa_TrafoTxDatumHelmMoloGet"},
    {369, "rusa_TrafoTxDatumHelmMoloSet"},
    {370, "rusa_TrafoTxDatumMoloBadeGet"},
    {371, "rusa_TrafoTxDatumMoloBadeSet"},
    {372, "rusa_TrafoTxIDGet"},
    {373, "rusa_TrafoTxIDSet"},
    {374, "rusa_TrafoTxList"},
    {375, "rusa_TrafoTxNameGet"},
    {376, "rusa_TrafoTxNameSet"},
    {377, "rusa_TrafoTxProjectionLccGet"},
    {378, "rusa_TrafoTxProjectionLccSet"},
    {379, "rusa_TrafoTxProjectionOmGet"},
    {380, "rusa_TrafoTxProjectionOmSet"},
    {381, "rusa_TrafoTxProjectionStdGet"},
    {382, "rusa_TrafoTxProjectionStdSet"},
    {383, "rusa_TrafoTxResidualEllGet"},
    {384, "rusa_TrafoTxResidualEllSet"},
    {385, "rusa_TrafoTxResidualPlaneGet"},
    {386, "rusa_TrafoTxResidualPlaneSet"},
    {387, "rusa_USBMemStatus"},
    {388, "rusa_USBMemoryPresent"},
    {389, "rusa_USBMemoryUsage"},
    {390, "rusa_UpgradeApply"},
    {391, "rusa_UpgradeStatus"},
    {392, "rusa_UpgradesAvailable"},
    {393, "rusa_Velocity"},
    {394, "rusa_VoltageChanged"},
};

} // namespace

std::string MPIMessage::FunctionName(std::int32_t procedure)
{
    const auto it = std::lower_bound(std::begin(kProcedures), std::end(kProcedures), procedure,
                                     [](const Procedure& p, std::int32_t n) { return p.number < n; });
    if (it == std::end(kProcedures) || it->number != procedure)
        return std::string();
    return it->name;
}

void MPIMessage::RequestNotifyEnable(int enable)
{
    auto* args = new BListC(nullptr);
    args->AddInt(enable);
    request(233, args);
}

void MPIMessage::RequestProtocolVersionCheck(const std::string& version)
{
    auto* args = new BListC(nullptr);
    args->AddString(version);
    request(248, args);
}

void MPIMessage::RequestGlonassEnabledSet(int enable)
{
    auto* args = new BListC(nullptr);
    args->AddInt(enable);
    request(146, args);
}

void MPIMessage::RequestPortConfigurationSet(int port, int setting1, int setting2, int setting3, int setting4,
                                             int setting5)
{
    auto* args = new BListC(nullptr);
    args->AddInt(port);
    args->AddInt(setting1);
    args->AddInt(setting2);
    args->AddInt(setting3);
    args->AddInt(setting4);
    args->AddInt(setting5);
    request(237, args);
}

void MPIMessage::RequestRadioChannelSet(int channel)
{
    auto* args = new BListC(nullptr);
    args->AddInt(channel);
    request(255, args);
}

void MPIMessage::RequestRadioChannelGet()
{
    request(253, new BListC(nullptr));
}

void MPIMessage::RequestRadioFrequencyGet()
{
    request(260, new BListC(nullptr));
}

void MPIMessage::RequestRadioBandwidthSet(int bandwidthCode)
{
    auto* args = new BListC(nullptr);
    args->AddInt(bandwidthCode);
    request(250, args);
}

void MPIMessage::RequestRadioBandwidthGet()
{
    request(249, new BListC(nullptr));
}

void MPIMessage::RequestRadioTxPowerSet(int transmitPowerCode)
{
    auto* args = new BListC(nullptr);
    args->AddInt(transmitPowerCode);
    request(268, args);
}

void MPIMessage::RequestRadioTxPowerGet()
{
    request(267, new BListC(nullptr));
}

void MPIMessage::RequestRadioCompatibilitySet(int compatibilityCode)
{
    auto* args = new BListC(nullptr);
    args->AddInt(compatibilityCode);
    request(258, args);
}

void MPIMessage::RequestRadioCompatibilityGet()
{
    request(257, new BListC(nullptr));
}

void MPIMessage::RequestRadioPowerSet(int power)
{
    auto* args = new BListC(nullptr);
    args->AddInt(power);
    request(265, args);
}

void MPIMessage::RequestSoftwareVersion(int componentSelector)
{
    auto* args = new BListC(nullptr);
    args->AddInt(componentSelector);
    request(310, args);
}

void MPIMessage::RequestHardwareVersion(int componentSelector)
{
    auto* args = new BListC(nullptr);
    args->AddInt(componentSelector);
    request(147, args);
}

void MPIMessage::RequestBaseDataPush(const std::string& data)
{
    auto* args = new BListC(nullptr);
    args->AddString(data);
    request(31, args);
}

void MPIMessage::RequestGNSSOperationModeSet(int operationMode)
{
    auto* args = new BListC(nullptr);
    args->AddInt(operationMode);
    request(133, args);
}

void MPIMessage::RequestGNSSBaseCoordinateLLHSet(double latitude, double longitude, double height,
                                                 const std::string& name)
{
    auto* args = new BListC(nullptr);
    args->AddDouble(latitude);
    args->AddDouble(longitude);
    args->AddDouble(height);
    args->AddString(name);
    request(119, args);
}

void MPIMessage::RequestSatelliteView()
{
    request(294, new BListC(nullptr));
}

void MPIMessage::RequestNTRIPMountpointList()
{
    request(218, new BListC(nullptr));
}

void MPIMessage::RequestNTRIPActiveSet(int active)
{
    auto* args = new BListC(nullptr);
    args->AddInt(active);
    request(215, args);
}

void MPIMessage::RequestNTRIPClientConfigurationSet(const std::string& host, int port, const std::string& user,
                                                    const std::string& password, const std::string& mountPoint)
{
    auto* args = new BListC(nullptr);
    args->AddString(host);
    args->AddInt(port);
    args->AddString(user);
    args->AddString(password);
    args->AddString(mountPoint);
    request(217, args);
}

void MPIMessage::RequestNTRIPStatus()
{
    request(231, new BListC(nullptr));
}

void MPIMessage::RequestNTRIPNMEAEnableSet(int enable)
{
    auto* args = new BListC(nullptr);
    args->AddInt(enable);
    request(220, args);
}

void MPIMessage::RequestNTRIPNMEAPosEnableSet(int enable)
{
    auto* args = new BListC(nullptr);
    args->AddInt(enable);
    request(222, args);
}

void MPIMessage::RequestAntennaHeightSet(double antennaHeight, int heightKind)
{
    auto* args = new BListC(nullptr);
    args->AddDouble(antennaHeight);
    args->AddInt(heightKind);
    request(11, args);
}

void MPIMessage::RequestAntennaTypeSet(const std::string& antennaTypeName)
{
    auto* args = new BListC(nullptr);
    args->AddString(antennaTypeName);
    request(17, args);
}

void MPIMessage::RequestAntennaTypeGet()
{
    request(15, new BListC(nullptr));
}

void MPIMessage::RequestPositionRateSet(int positionRate)
{
    auto* args = new BListC(nullptr);
    args->AddInt(positionRate);
    request(242, args);
}

void MPIMessage::RequestRadioType()
{
    request(269, new BListC(nullptr));
}

void MPIMessage::RequestRoverReferenceFormatSet(const std::string& referenceFormat)
{
    auto* args = new BListC(nullptr);
    args->AddString(referenceFormat);
    request(291, args);
}

void MPIMessage::RequestRoverReferenceFormatGet()
{
    request(290, new BListC(nullptr));
}

void MPIMessage::RequestRoverBaseStationIDSet(int first, int second)
{
    auto* args = new BListC(nullptr);
    args->AddInt(first);
    args->AddInt(second);
    request(289, args);
}

void MPIMessage::RequestBaseReferenceFormatSet(int interfaceNumber, const std::string& referenceFormat)
{
    auto* args = new BListC(nullptr);
    args->AddInt(interfaceNumber);
    args->AddString(referenceFormat);
    request(44, args);
}

void MPIMessage::RequestBaseObservationRateSet(int interfaceNumber, int rate)
{
    auto* args = new BListC(nullptr);
    args->AddInt(interfaceNumber);
    args->AddInt(rate);
    request(40, args);
}

void MPIMessage::RequestBaseInformationRateSet(int interfaceNumber, int rate)
{
    auto* args = new BListC(nullptr);
    args->AddInt(interfaceNumber);
    args->AddInt(rate);
    request(37, args);
}

void MPIMessage::RequestBaseStatusRateSet(int interfaceNumber, int rate)
{
    auto* args = new BListC(nullptr);
    args->AddInt(interfaceNumber);
    args->AddInt(rate);
    request(51, args);
}

void MPIMessage::RequestModemConnectionStart()
{
    request(179, new BListC(nullptr));
}

void MPIMessage::RequestModemConnectionStatus()
{
    request(180, new BListC(nullptr));
}

void MPIMessage::RequestModemSimPresent()
{
    request(200, new BListC(nullptr));
}

void MPIMessage::RequestModemPinSet(const std::string& pin)
{
    auto* args = new BListC(nullptr);
    args->AddString(pin);
    request(190, args);
}

void MPIMessage::RequestModemPukSet(const std::string& puk)
{
    auto* args = new BListC(nullptr);
    args->AddString(puk);
    request(195, args);
}

void MPIMessage::RequestModemAPNSet(const std::string& accessPointName)
{
    auto* args = new BListC(nullptr);
    args->AddString(accessPointName);
    request(175, args);
}

void MPIMessage::RequestModemAPNGet()
{
    request(174, new BListC(nullptr));
}

void MPIMessage::RequestModemReInit()
{
    request(198, new BListC(nullptr));
}

void MPIMessage::RequestPing()
{
    request(234, new BListC(nullptr));
}

void MPIMessage::RequestBatteryPresence()
{
    request(59, new BListC(nullptr));
}

void MPIMessage::RequestBatteryDetails(int batteryIndex)
{
    auto* args = new BListC(nullptr);
    args->AddInt(batteryIndex);
    request(58, args);
}

void MPIMessage::RequestInterfaceSet(int interfaceNumber, int mode)
{
    auto* args = new BListC(nullptr);
    args->AddInt(interfaceNumber);
    args->AddInt(mode);
    request(150, args);
}

void MPIMessage::RequestBaseTimeSliceSet(int interfaceNumber, int first, int second, int third)
{
    auto* args = new BListC(nullptr);
    args->AddInt(interfaceNumber);
    args->AddInt(first);
    args->AddInt(second);
    args->AddInt(third);
    request(54, args);
}

void MPIMessage::RequestModemUsernamePasswordSet(const std::string& user, const std::string& password)
{
    auto* args = new BListC(nullptr);
    args->AddString(user);
    args->AddString(password);
    request(205, args);
}

void MPIMessage::RequestModemUsernamePasswordGet()
{
    request(204, new BListC(nullptr));
}

void MPIMessage::RequestElevationMaskSet(double elevationMask)
{
    auto* args = new BListC(nullptr);
    args->AddDouble(elevationMask);
    request(104, args);
}

void MPIMessage::RequestGPSExternalAntenna()
{
    request(142, new BListC(nullptr));
}

void MPIMessage::RequestModemConnectionTypeSet(int connectionType)
{
    auto* args = new BListC(nullptr);
    args->AddInt(connectionType);
    request(183, args);
}

void MPIMessage::RequestModemConnectionTypeGet()
{
    request(182, new BListC(nullptr));
}

void MPIMessage::RequestGNSSDOP()
{
    request(122, new BListC(nullptr));
}

void MPIMessage::RequestDetectedReferenceFormat()
{
    request(89, new BListC(nullptr));
}

void MPIMessage::RequestSatellitesUsedCount()
{
    request(300, new BListC(nullptr));
}

void MPIMessage::RequestGNSSReferenceCoordinateLLH()
{
    request(136, new BListC(nullptr));
}

void MPIMessage::RequestGNSSReferenceID()
{
    request(137, new BListC(nullptr));
}

void MPIMessage::RequestRadioPowerGet()
{
    request(264, new BListC(nullptr));
}

void MPIMessage::RequestModemPowerSet(int power)
{
    auto* args = new BListC(nullptr);
    args->AddInt(power);
    request(193, args);
}

void MPIMessage::RequestModemPowerGet()
{
    request(192, new BListC(nullptr));
}

void MPIMessage::RequestGNSSNetworkServiceSet(int networkService)
{
    auto* args = new BListC(nullptr);
    args->AddInt(networkService);
    request(131, args);
}

void MPIMessage::RequestBaseStationIDSet(int stationIdentifier)
{
    auto* args = new BListC(nullptr);
    args->AddInt(stationIdentifier);
    request(48, args);
}

void MPIMessage::RequestBaseGNSSReInit()
{
    request(32, new BListC(nullptr));
}

} // namespace PRV7SDK::MPI
