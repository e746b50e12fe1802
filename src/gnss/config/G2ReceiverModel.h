#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Names and raw codes of one group of receiver-specific solution types
// (codes 256-1024, 4096-0x4000 or 0x10000-0x40000).
struct G2SolutionGroup
{
    QString Names[3];
    int RawCodes[3] = {0, 0, 0};
    bool operator==(const G2SolutionGroup&) const = default;
};

// One row of the receiver model catalogue: what a receiver model offers.
// The profile store keeps a copy of the selected model's row; the driver
// factory, the drivers and the GNSS pages read that copy. Masks are one bit
// per choice unless said otherwise; flags are 0 or 1.
struct G2ReceiverModel
{
    std::uint32_t ModelId = 0; // make in the high 16 bits
    QString Name;
    std::uint32_t Modes = 0x14; // 4 rover, 16 reference

    // --- receiver connection ---
    std::uint32_t ReceiverPorts = 1; // bits 2, 4, 8, 16: receiver ports 0-3 offered; 1 no choice
    std::uint32_t SwitchBaud = 0;    // baud the driver switches to after connecting; 0 none
    int FixedPort = 0;               // 1: the port settings below cannot be changed
    int Port = 1;
    int Baud = 38400;
    int DataBits = 8;
    int StopBits = 1;
    int Parity = 0;
    QString PortNames[10];
    QString BatteryNames[3];
    // Labels of the receiver information rows (identity, information, options).
    QString IdentityLabels[3];
    QString InfoLabels[10];
    QString OptionLabels[15];
    std::uint32_t AntennaIds[4] = {100, 0, 0, 0}; // filled from the first; 100 user defined

    // --- what the GNSS core reads ---
    std::uint32_t RateMask = 0;    // 1: 1 Hz, 2: 2 Hz, 4: 5 Hz offered
    int KeepLink = 1;              // an RTK solution at connect means the link runs
    int EditLink = 1;              // the correction-link page may open at connect
    std::uint32_t FeatureFlags = 0; // 0x20, 0x40, 0x200 satellite services; others for the pages
    // The satellite service of feature 0x20 runs from the task menu, not as
    // a correction link of the rover.
    int LBandFromTasks = 0;
    // The correction age of its solutions is not checked against the tolerance.
    int CorrectionAgeExempt = 0;
    std::uint32_t RawLoggingKind = 1; // 0, 8, 16: no receiver raw logging
    G2SolutionGroup SolutionGroups[3];
    int Terminal = 0;               // the receiver terminal is offered
    std::uint32_t NmeaOutputMask = 0; // non-zero: NMEA output dialog offered

    // --- correction link ---
    std::uint32_t LinkTypes = 1;        // 1 none, 2 device on a receiver port, 4 radio, 8 modem,
                                        // 16, 32 L-band, 128, 256 forwarding, 1024 internet, 4096
    std::uint32_t BuiltInLinkPorts = 0; // ports carrying a built-in link device
    int BuiltInPortBaudSettable = 0;
    std::uint32_t RadioPorts = 0;       // port masks per link kind (port-bit form)
    std::uint32_t ModemPorts = 0;
    std::uint32_t InternetPorts = 0;
    std::uint32_t SerialLinkPorts = 0;  // link type 2
    std::uint32_t BaudRates = 0;        // 0x10 300 ... 0x4000 38400, 0x40000 57600, 0x20000 115200
    int ParitySettable = 0;
    int DataBitsSettable = 0;
    int StopBitsSettable = 0;
    std::uint32_t FlowControl = 1;      // bits 1, 2, 4
    std::uint32_t CorrectionFormats = 0; // 1 RTCM 2, 2 RTCM 3, 4 CMR, 8 CMR+ ... 0x8000 own format
    QString OwnFormatName;               // name of format 0x8000
    std::uint32_t Rtcm2Messages = 0;     // 1 RTK, 2 DGPS, 4 both
    std::uint32_t RadioModels = 0;
    std::uint32_t BuiltInRadioModels = 0;
    std::uint32_t LBandServices = 0;     // bits 2 and 4
    std::uint32_t ModemModels = 0;       // bits 2, 4, 8
    std::uint32_t NetworkModes = 1;      // modem network modes (profile Mobile Mode)

    // --- modem and internet capability words ---
    std::uint32_t ExternalAntennaOption = 0;
    std::uint32_t ModemModes = 0;
    std::uint32_t ModemOptions = 0;
    std::uint32_t InternetModes = 0;
    std::uint32_t RoverDataPortOptions = 0;
    std::uint32_t ReferenceDataPortOptions = 0;
    std::uint32_t ReferenceModemBits = 0;    // needed in reference mode
    std::uint32_t ReferenceInternetBits = 0;
    int RoverInternetKind = 0;               // 2: no port needed
    int ReferenceInternetKind = 0;

    // --- NMEA output ---
    std::uint32_t NmeaMessages = 0; // 1 ZDA, 2 GGA, 4 GSA ... 0x100 GST
    std::uint32_t NmeaVersions = 0; // 1 "4.0", 2 "4.1"
    std::uint32_t NmeaPorts = 0;
    std::uint32_t NmeaOwnPort = 0;
    std::uint32_t NmeaBauds = 0;
    std::uint32_t NmeaRates = 0;

    // --- raw logging on the receiver ---
    std::uint32_t LogFormats = 0; // 1 native, 2 RINEX 2, 4 RINEX 3
    QString NativeLogFormat;
    int MaxFileNameLength = 0;    // 0: names not checked
    std::uint32_t LogIntervals = 0;
    int LogFileList = 0;
    int LogMemoryFormat = 0;
    int LogAppend = 0;
    int LogAutoStart = 0;
    int LogDeleteAll = 0;
    int LogDeleteOne = 0;
    int LogReportsState = 0;      // 1 the receiver reports it, 0 the profile keeps it
    std::uint32_t ReceiverLoggingKind = 0; // 8 named file, 16 on/off

    // --- measurement ---
    int PostProcessing = 0;       // the receiver can log for post-processing
    std::uint32_t SolutionTypes = 0; // solution-type codes the model reports
    int ElevationMask = 0;        // the elevation mask can be set
    int BaseIdFilter = 0;         // a rover can filter by base id
    int ReferenceId = 0;          // the reference-station id is supported

    std::uint32_t Make() const { return ModelId & 0xFFFF0000u; }
    bool operator==(const G2ReceiverModel&) const = default;
};

// The built-in catalogue of the hand-held build, in catalogue order. Every
// reader goes over it in this order (make list, model list, selection).
const std::vector<G2ReceiverModel>& G2ReceiverModelTable();

// The three models the builds for instrument-mounted controllers leave out;
// a profile naming one falls back to the first row of its make there.
const std::vector<std::uint32_t>& G2OnboardAbsentModels();

// The catalogue a build uses: the table, less the onboard-absent rows when
// onboard is set. Row order is kept.
std::vector<G2ReceiverModel> G2BuildModelCatalogue(bool onboard);

// Which catalogue new profile stores take; the application sets it once at
// start-up from its build profile.
void G2SetOnboardCatalogue(bool onboard);
bool G2IsOnboardCatalogue();

// Which driver class serves a model id, and the option its port opens with.
struct G2ModelDriver
{
    const char* DriverClass = nullptr; // null: no driver serves the id
    int PortOpenOption = 0;
};
// The catalogue row's driver; for an id without a row, the driver that
// serves it all the same, else its make's driver for unlisted ids.
G2ModelDriver G2DriverForModel(std::uint32_t modelId);
// The ids of that second kind: served, but without a catalogue row.
std::vector<std::uint32_t> G2ServedModelsWithoutRow();

// One make of the make list.
struct G2Make
{
    const char* Name;
    std::uint32_t Id;
};
// The forty makes in list order.
const std::vector<G2Make>& G2MakeTable();
