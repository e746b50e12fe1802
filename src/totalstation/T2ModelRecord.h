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
};

// A laser meter that is not driven through a model row.
struct T2LaserDeviceRecord
{
    std::uint32_t ModelCode;
    char16_t DisplayName[150];
    int Flags[4];
};

inline constexpr std::uint32_t T2_NO_MODEL = 0x88880000u;

// Reply-parser families, by model code.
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

// The static tables (row order is the tables' order).
const T2ModelRecord* T2ModelTable(int* count);
const T2LaserDeviceRecord* T2LaserDeviceTable(int* count);
T2Family T2FamilyOf(std::uint32_t modelCode);

inline QString T2SlotText(const char16_t* s) { return QString::fromUtf16(s); }
