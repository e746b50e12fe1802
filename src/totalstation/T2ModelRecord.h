#pragma once

#include <QString>
#include <cstdint>

#include "link/Framing.h"

// One command of a model: the bytes to send and how many. Length 0 means the
// model has no such command, -1 that the command is built at run time (or,
// for the angle and distance reads, only awaited), 1 with empty text one NUL.
struct T2CommandSlot
{
    char Text[152];
    int Length;
};

struct EdmModeEntry
{
    char16_t LongName[150];
    char16_t ShortName[150];
    char Command[152];
    int Length;
    int Reflectorless;
};

// Reply-parser families.
enum class T2Family
{
    None,
    Ralvex,
    Zrn,
    Zrn8,
    PathCommand,
    LaserMeterText,
    EtxRobotic,
    Etx,
    Tc,
    BangK,
    PltitAngle,
    PltitRange,
    PltitAng,
    SpaceSeparated,
    SpaceSeparatedSecond,
    SlashD,
    StarSt,
    SlashB,
    NumericCode,
    QuoteEtx
};

// The fixed definition of one total-station model. A model becomes current
// by copying its record into the driver; run-time patches go into the copy.
struct T2ModelRecord
{
    std::uint32_t ModelCode;
    int Baud, DataBits, StopBits, Parity;
    char16_t DisplayName[150];
    int DeviceTriggered;
    Framing PortFrameMode;
    int ReadIntervalTimeout;
    int Unused;
    double WriteDelaySeconds;
    char CommandSeparator;
    char ReplyTerminators[7];
    int DefaultTimeoutSeconds;
    int SendAttempts;
    char PauseChar;
    int PauseMilliseconds;
    T2CommandSlot WakeCommand;
    int WakeDelaySeconds, WakeAttempts, PowerToggleSeconds;
    T2CommandSlot Channel2WakeCommand;
    int Channel2WakeDelaySeconds, Channel2WakeAttempts, Channel2PowerToggleSeconds;
    T2CommandSlot IdentifyCommand, Channel2OpenCommand;
    T2CommandSlot StreamCommand;
    int StreamTimeout;
    T2CommandSlot AngleTiltCommand, ReadModeCommand1, ReadModeCommand2;
    int LiveAngleFlag;
    T2CommandSlot AngleReadCommand;
    int AngleReadTimeout;
    T2CommandSlot DistanceStartCommand;
    T2CommandSlot DistanceReadCommand;
    int DistanceReadTimeout;
    int DistanceResend;
    double DistanceDelaySeconds;
    T2CommandSlot BreakCommand, DistanceRead2Command;
    int DistanceRead2Timeout;
    T2CommandSlot LaserPointerOffCommand, LaserPointerOnCommand;
    T2CommandSlot GuideLightOffCommand, GuideLightLowCommand, GuideLightMediumCommand, GuideLightHighCommand;
    T2CommandSlot SearchAreaCommand, SearchCommand;
    int SearchTimeout, SearchResend;
    T2CommandSlot StopCommand, SearchNextCommand, Channel2StopCommand;
    int SearchModeMask;
    T2CommandSlot LockOffCommand, LockOnCommand;
    int LockOnTimeout;
    T2CommandSlot StatusCommand;
    T2CommandSlot AtrOffCommand, AtrOnCommand, AtrStatusCommand, FineAdjustCommand;
    T2CommandSlot PositionCommand;
    int PositionTimeout, PositionResend;
    T2CommandSlot SetHzCommand, StopMeasureCommand, StartContinuousCommand, QuickDistanceCommand, AngleOnlyCommand;
    int ResendEdmMode;
    EdmModeEntry EdmModes[15];
    T2CommandSlot PrismModeCommand, ReflectorlessModeCommand;
    T2CommandSlot TargetCommand;
    int TargetSendFlag;      // 0 in every row
    double TargetPauseSeconds; // pause after the target command
    int TargetOnRequest;     // 1: sent only when asked
    int ZeroPrismConstantFlag;
    int SettingsFlag;
    T2CommandSlot InfoCommand;
    int InfoTimeout;
    int ReadSettingsAtConnect;
    T2CommandSlot Channel1CloseCommand, Channel2CloseCommand;
    T2CommandSlot CompensatorOffCommand, CompensatorOnCommand;

    // What single models do otherwise, read where it matters (0 in most rows).
    T2Family Family; // the parser of its replies
    int DefaultSearchMode; // the search mode a profile of the model starts with
    int FrameReadDelayMs; // the port's wait before it frames a reply
    // An idle port while tracking ends the tracking instead of the link.
    int TrackingOutlivesIdlePort;
    int GuideLightClearsLaserPointer; // both share the instrument's switch
    int SecondChannel; // its second port opens after the first at a connect
    int RemoteLink; // it can be driven through its own remote unit (radio connection 3)
    // The bar's target send is all it gets: the target sets its EDM mode.
    int EdmModeFromTarget;
    int FineAimBySearch; // fine aiming is a short search
    // Instrument-mounted builds learn the exact model from its model text.
    int ModelFromOnboardText;
    // The long-range reflectorless modes stay though the device's
    // configuration answer lacks them.
    int KeepsLongReflectorless;
    int CannotScan;
    int AutoLocate; // the automatic locator can drive it
    // The prism field of the settings answer's target command is blank-padded.
    int PaddedTargetPrismField;
    // The angle-and-tilt command stays though the settings answer names no
    // tilt sensor.
    int KeepsAngleTilt;
    int TriggeredUnlessStrict; // device-triggered except where strictness is asked
    int LaserPlummet; // 0 none, 1 intensity in percent, 2 in quarters
    // The settings' tilt correction when the tilt stream starts; 0 leaves it.
    int StreamTiltCorrection;
    int DistanceUnasked; // it sends its distances on its own: the driver waits
    // A distance measured with angles needs no break afterwards.
    int NoBreakAfterAngleDistance;
};

// A laser meter that is not driven through a model row.
struct T2LaserDeviceRecord
{
    std::uint32_t ModelCode;
    char16_t DisplayName[150];
    int Flags[4];
    int ThreeD; // measures points in space (and lays them out), not distances alone
};

inline constexpr std::uint32_t T2_NO_MODEL = 0x88880000u;


// The static tables (row order is the tables' order).
const T2ModelRecord* T2ModelTable(int* count);
const T2LaserDeviceRecord* T2LaserDeviceTable(int* count);
// The model's row; null for a code without one.
const T2ModelRecord* T2ModelOf(std::uint32_t modelCode);
T2Family T2FamilyOf(std::uint32_t modelCode);
// The laser device's row; null for any other code.
const T2LaserDeviceRecord* T2LaserDeviceOf(std::uint32_t modelCode);

inline QString T2SlotText(const char16_t* s) { return QString::fromUtf16(s); }
