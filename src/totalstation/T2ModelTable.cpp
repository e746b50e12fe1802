/*
 * Builds the static tables of models and laser devices and looks rows up by code. Row fills a
 * zeroed record with the port settings, then a family function adds commands and EDM modes,
 * branching on the model code where rows differ. After all rows are in place, buildTable patches
 * the settings of single models by code. The tables are built at the first request and stay
 * constant, so the pointers handed out remain valid while the program runs. Which command slots a
 * row fills also steers the driver: Measure picks its order of reads by the slots that are not
 * empty.
 */
#include "totalstation/T2ModelRecord.h"

#include <cstring>
#include <vector>

// The model table: every supported total station, angle encoder, rangefinder
// and laser meter as data. Rows are built once from their family's reference
// commands plus the row's own differences.

#define SOH "\x01"
// These are string literals, so they join neighbouring texts at compile time. Keeping them apart
// matters: in ETX "C067" the escape ends with its own literal, while "\x03C067" would take the
// following hex digits into the escape.
#define STX "\x02"
#define ETX "\x03"
#define EOT "\x04"
#define ACK "\x06"
#define DC1 "\x11"
#define DC2 "\x12"
#define X13 "\x13"

namespace {

// Copies at most 149 characters and then the terminator, which fits the 150-unit name fields. The
// cast through unsigned char keeps bytes above 0x7F from being sign-extended.
void setText16(char16_t* dst, const char* ascii)
{
    int i = 0;
    for (; ascii[i] && i < 149; ++i)
        dst[i] = char16_t(static_cast<unsigned char>(ascii[i]));
    dst[i] = 0;
}

// Text with its own length.
void S(T2CommandSlot& s, const char* text)
{
    // Clearing first and copying one byte less than the array guarantees a terminator. A text over
    // 151 characters is cut, and Length is that of the cut text. Counting stops at a zero byte, so
    // commands containing one need SL.
    std::memset(s.Text, 0, sizeof s.Text);
    std::strncpy(s.Text, text, sizeof s.Text - 1);
    s.Length = int(std::strlen(s.Text));
}

// Text with a length that differs from it.
void SL(T2CommandSlot& s, const char* text, int length)
{
    // S sets Length from the text, so the override has to come after it. Bytes counted beyond the
    // text are zeros from the cleared buffer.
    S(s, text);
    s.Length = length;
}

// Length 1 over an empty text makes the command a single zero byte. With plain S the length would
// be 0, which means there is no command.
void Nul(T2CommandSlot& s) { SL(s, "", 1); }
// The -1 also makes the slot count as present wherever the driver tests for Length != 0.
void RunTime(T2CommandSlot& s) { SL(s, "", -1); }

// The default length -2 means "count the text", because 0 and -1 already have meanings of their
// own. An empty text therefore gets Length 0, the same as EdmOff. The index must stay below 15,
// the size of EdmModes; it is not checked here.
void Edm(T2ModelRecord& r, int i, const char* longName, const char* shortName, const char* cmd, int refl = 0,
         int length = -2)
{
    EdmModeEntry& e = r.EdmModes[i];
    setText16(e.LongName, longName);
    setText16(e.ShortName, shortName);
    std::memset(e.Command, 0, sizeof e.Command);
    std::strncpy(e.Command, cmd ? cmd : "", sizeof e.Command - 1);
    e.Length = length == -2 ? int(std::strlen(e.Command)) : length;
    e.Reflectorless = refl;
}

// The reflectorless flag comes before the length in Edm's parameters, so both have to be passed
// here to reach the -1.
void EdmRT(T2ModelRecord& r, int i, const char* longName, const char* shortName, int refl = 0)
{
    Edm(r, i, longName, shortName, "", refl, -1);
}

// An entry offered only once the reply parser enables it.
void EdmOff(T2ModelRecord& r, int i, const char* longName, const char* shortName, const char* cmd, int refl = 0)
{
    // The command text is stored in full although Length is 0, so enabling the entry later needs
    // no second copy of the text.
    Edm(r, i, longName, shortName, cmd, refl, 0);
}

// Makes the record with port and framing settings only. The model code is set here, before any
// family function runs, because those functions branch on it.
T2ModelRecord Row(std::uint32_t code, const char* name, int baud, int dataBits, char parity, int stopBits, char sep,
                  const char* terms, int frame, int timeout, int triggered = 0)
{
    T2ModelRecord r;
    // Zeroing gives every slot not filled later Length 0, which means no such command, and leaves
    // the single-model settings off. It needs a record of plain data: a member with a constructor,
    // such as a QString, would be destroyed by it.
    std::memset(&r, 0, sizeof r);
    r.ModelCode = code;
    r.Baud = baud;
    r.DataBits = dataBits;
    r.StopBits = stopBits;
    // 'O' becomes 1, 'E' becomes 2, and 'N' or any other letter 0.
    r.Parity = parity == 'O' ? 1 : parity == 'E' ? 2 : 0;
    setText16(r.DisplayName, name);
    r.DeviceTriggered = triggered;
    r.PortFrameMode = Framing(frame);
    r.ReadIntervalTimeout = -1;
    r.CommandSeparator = sep;
    // Room for six terminators and the closing zero. An empty string, as in row 0x80080001, leaves
    // the row without terminators.
    std::strncpy(r.ReplyTerminators, terms, sizeof r.ReplyTerminators - 1);
    r.DefaultTimeoutSeconds = timeout;
    return r;
}

const char* const CR = "\r";
const char* const CR_ACK_NAK = "\r\x06\x15";
const char* const LF = "\n";
const char* const ETX_T = "\x03";

// ---- families -----------------------------------------------------------

void starSt(T2ModelRecord& r)
{
    // Many texts here are bracketed by *ST0 and *ST1, the same two lines that are kept alone as
    // read-mode commands 1 and 2. When editing a bracketed text keep both ends, because the whole
    // text is one command slot.
    S(r.WakeCommand, "*ST0\r\n");
    S(r.IdentifyCommand, "B\r\n");
    S(r.AngleTiltCommand, "Ee\r\n");
    S(r.ReadModeCommand1, "*ST0\r\n");
    S(r.ReadModeCommand2, "*ST1\r\n");
    S(r.AngleReadCommand, "*ST0\r\nEe\r\n*ST1\r\n");
    S(r.BreakCommand, DC2 "*ST1\r\n");
    // The family has no DistanceReadCommand, so a distance shot takes its angles and distance from
    // this one exchange.
    S(r.DistanceRead2Command, "Ea\r\n");
    S(r.LaserPointerOffCommand, "*ST0\r\n*/PF 2,1\r\n*GLOFF\r\n*ST1\r\n");
    S(r.LaserPointerOnCommand, "*ST0\r\n*/PF 2,1\r\n*GLON\r\n*ST1\r\n");
    S(r.GuideLightOffCommand, "*ST0\r\n*/PF 1,3\r\n*GLOFF\r\n*ST1\r\n");
    S(r.GuideLightHighCommand, "*ST0\r\n*/PF 1,3\r\n*GLON\r\n*ST1\r\n");
    RunTime(r.SearchCommand);
    S(r.StopCommand, "*R\r\n*ST1\r\n");
    S(r.LockOffCommand, "*ST0\r\n*TBSP\r\n*R\r\n*ST1\r\n");
    S(r.LockOnCommand, "*ST0\r\n*TBON\r\n*ST1\r\n");
    RunTime(r.StatusCommand);
    S(r.AtrOffCommand, "*ST0\r\n*/PA 0,0,1.3000,1.3000\r\n*ST1\r\n");
    S(r.AtrOnCommand, "*ST0\r\n*/PA 1,0,1.3000,1.3000\r\n*ST1\r\n");
    RunTime(r.PositionCommand);
    RunTime(r.SetHzCommand);
    S(r.StopMeasureCommand, "*ST0\r\nXa\r\n*ST1\r\n");
    S(r.StartContinuousCommand, "*ST0\r\nXd\r\n*ST3\r\n");
    RunTime(r.QuickDistanceCommand);
    RunTime(r.AngleOnlyCommand);
    S(r.PrismModeCommand, "*ST0\r\n/C 0\r\n*ST1\r\n");
    S(r.ReflectorlessModeCommand, "*ST0\r\n/C 2\r\n*ST1\r\n");
    S(r.InfoCommand, "*ST0\r\nA\r\n*ST1\r\n");
    S(r.Channel1CloseCommand, "*ST0\r\n");
    r.SearchModeMask = 0x800;
    // Entries 0 and 3 send the same Xa, and 1 and 4 the same Xc. Prism or reflectorless is chosen
    // by the separate commands with /C 0 and /C 2 above, not by the entry's own text.
    Edm(r, 0, "IR Fine", "IR Fine", "Xa\r\n");
    Edm(r, 1, "IR Rapid", "IR Rpd", "Xc\r\n");
    EdmRT(r, 2, "IR Tracking", "IR Trk");
    Edm(r, 3, "RL Fine", "RL Fine", "Xa\r\n", 1);
    Edm(r, 4, "RL Rapid", "RL Rpd", "Xc\r\n", 1);
}

// Three shapes in one function: 0x80000001, 0x40000001 and all other rows of the family. Each
// branch tests the code again, so a new special model must be considered at every test.
void slashB(T2ModelRecord& r)
{
    const std::uint32_t c = r.ModelCode;
    Nul(r.WakeCommand);
    if (c == 0x80000001 || c == 0x40000001)
        S(r.IdentifyCommand, "B\r\n");
    else
        S(r.IdentifyCommand, "C\r\nB\r\n/C 0\r\n");
    if (c == 0x80000001 || c == 0x40000001)
        S(r.AngleTiltCommand, "Ee\r\n");
    if (c == 0x40000001) {
        S(r.ReadModeCommand1, "*ST0\r\n");
        S(r.ReadModeCommand2, "*ST1\r\n");
    }
    // One zero byte is a real command with Length 1. Leaving the slot empty instead would make
    // ReadAngles return success without asking for angles.
    Nul(r.AngleReadCommand);
    S(r.BreakCommand, DC2);
    S(r.DistanceRead2Command, "Ea\r\n");
    if (c != 0x80000001 && c != 0x40000001) {
        S(r.GuideLightOffCommand, "*GLOFF\r\n");
        S(r.GuideLightHighCommand, "*GLON\r\n");
    }
    RunTime(r.SetHzCommand);
    if (c == 0x40000001)
        Nul(r.AngleOnlyCommand);
    if (c != 0x40000001)
        S(r.InfoCommand, "A\r\n");
    r.TargetOnRequest = 1;
    // Here the mode text carries its own /C line, so one entry sets both the target type and the
    // measuring mode.
    if (c == 0x80000001) {
        Edm(r, 0, "Prism Fine[s]", "P Fine[s]", "/C 0\r\nXa\r\n");
        Edm(r, 1, "Non-Prism Fine[s]", "NP Fine[s]", "/C 1\r\nXa\r\n", 1);
        Edm(r, 2, "Sheet Fine[s]", "Sht Fine[s]", "/C 2\r\nXa\r\n");
    } else if (c == 0x40000001) {
        // This row writes /C0 without the space that the other rows have. The spelling is part of
        // the row's data and should not be unified.
        Edm(r, 0, "IR Fine", "IR Fine", "/C0\r\nXa\r\n");
        Edm(r, 1, "IR Rapid", "IR Rpd", "/C0\r\nXc\r\n");
        Edm(r, 2, "RL Fine", "RL Fine", "/C2\r\nXa\r\n", 1);
        Edm(r, 3, "RL Rapid", "RL Rpd", "/C2\r\nXc\r\n", 1);
        Edm(r, 4, "Sheet Fine", "Sht Fine", "/C1\r\nXa\r\n");
        Edm(r, 5, "Sheet Rapid", "Sht Rpd", "/C1\r\nXc\r\n");
    } else {
        // The two IR entries carry no /C line; the /C 0 at the end of this branch's
        // IdentifyCommand precedes them. The other entries bring their own /C line and stay off
        // until enabled.
        Edm(r, 0, "IR Fine", "IR Fine", "Xa\r\n");
        Edm(r, 1, "IR Rapid", "IR Rpd", "Xc\r\n");
        EdmOff(r, 2, "RL Fine", "RL Fine", "/C 2\r\nXa\r\n", 1);
        EdmOff(r, 3, "RL Rapid", "RL Rpd", "/C 2\r\nXc\r\n", 1);
        EdmOff(r, 4, "Sheet Fine", "Sht Fine", "/C 1\r\nXa\r\n");
        EdmOff(r, 5, "Sheet Rapid", "Sht Rpd", "/C 1\r\nXc\r\n");
    }
}

// The angle encoder reads its distance with the first read command, the
// angle output with the second.
void spaceSeparated(T2ModelRecord& r, bool encoder)
{
    Nul(r.WakeCommand);
    Nul(r.AngleReadCommand);
    S(r.BreakCommand, DC2);
    // The slot chosen decides how a shot runs. The encoder's distance read comes in addition to a
    // separate angle read, while the other row's single exchange has to bring angles and distance
    // together.
    if (encoder)
        S(r.DistanceReadCommand, DC1);
    else
        S(r.DistanceRead2Command, DC1);
}

// Serves both the robots and the simpler rows; basic separates the two, and single codes are
// tested where a row differs further. Every request here carries its number twice, as in
// %R1Q,2107,2107:1, so a changed number has to be changed in both places.
void ralvex(T2ModelRecord& r)
{
    const std::uint32_t c = r.ModelCode;
    // The rows without motor, lock and search.
    const bool basic = c == 0x10008 || c == 0x10020 || c == 0x10100 || c == 0x10000001;
    r.LiveAngleFlag = 1;
    // Two codes wake without the 2024 request, and two others add request 5004 to the default
    // text. The second switch below groups the codes differently, so the two cannot be merged.
    switch (c) {
    case 0x10080:
    case 0x10100:
        S(r.WakeCommand, "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n");
        break;
    case 0x10001:
    case 0x10000008:
        S(r.WakeCommand, "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n%R1Q,5004,5004:\r\n");
        break;
    default:
        S(r.WakeCommand, "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n");
        break;
    }
    switch (c) {
    // These two rows keep IdentifyCommand at Length 0, so they have no identification command.
    case 0x10080:
    case 0x10100:
        break;
    case 0x10008:
    case 0x10020:
    case 0x10000001:
        S(r.IdentifyCommand, "%R1Q,109,109:0\r\n%R1Q,5004,5004:\r\n");
        break;
    case 0x10000008:
        S(r.IdentifyCommand, "%R1Q,5004,5004:\r\n%R1Q,5035,5035:\r\n%R1Q,5003,5003:\r\n");
        break;
    default:
        S(r.IdentifyCommand, "%R1Q,109,109:0\r\n%R1Q,5004,5004:\r\n%R1Q,5035,5035:\r\n%R1Q,5003,5003:\r\n");
        break;
    }
    S(r.AngleTiltCommand, "%R1Q,2003,2003:1\r\n");
    // This list is not the same as basic: 0x10008 is basic and still gets the two commands, while
    // 0x10000002 is a robot and does not.
    if (c != 0x10020 && c != 0x10100 && c != 0x10000001 && c != 0x10000002) {
        S(r.ReadModeCommand1, "%R1Q,5043,5043:1\r\n");
        S(r.ReadModeCommand2, "%R1Q,5043,5043:0\r\n");
    }
    S(r.AngleReadCommand, "%R1Q,2107,2107:1\r\n");
    S(r.DistanceStartCommand, "%R1Q,2008,2008:1,1\r\n");
    // The same request goes into different slots. In the basic rows it is paired with a separate
    // angle read; in the robots it has to deliver angles and distance in one exchange.
    if (basic)
        S(r.DistanceReadCommand, "%R1Q,2108,2108:30000,1\r\n");
    else
        S(r.DistanceRead2Command, "%R1Q,2108,2108:30000,1\r\n");
    S(r.LaserPointerOffCommand, "%R1Q,1004,1004:0\r\n");
    S(r.LaserPointerOnCommand, "%R1Q,1004,1004:1\r\n");
    S(r.GuideLightOffCommand, "%R1Q,1059,1059:0\r\n");
    S(r.GuideLightLowCommand, "%R1Q,1059,1059:1\r\n");
    S(r.GuideLightMediumCommand, "%R1Q,1059,1059:2\r\n");
    S(r.GuideLightHighCommand, "%R1Q,1059,1059:3\r\n");
    if (!basic) {
        RunTime(r.SearchCommand);
        // The bits add up to 0x1E0. The default search mode 64 that buildTable gives these rows is
        // one of them.
        r.SearchModeMask = 0x20 | 0x40 | 0x80 | 0x100;
        if (c != 0x10080)
            S(r.StopCommand, "c\r\n");
        S(r.LockOffCommand, "%R1Q,18007,18007:0\r\n");
        // Three requests in one slot, the first of them the counterpart of the lock-off request.
        // They are kept in the order in which they are to go out.
        S(r.LockOnCommand, "%R1Q,18007,18007:1\r\n%R1Q,9037,9037:0.00,0.00,0\r\n%R1Q,9013,9013:\r\n");
        S(r.AtrOffCommand, "%R1Q,18005,18005:0\r\n");
        S(r.AtrOnCommand, "%R1Q,18005,18005:1\r\n");
        S(r.AtrStatusCommand, "%R1Q,18006,18006:\r\n");
        S(r.FineAdjustCommand, "%R1Q,9037,9037:0.07,0.07,0\r\n");
        RunTime(r.PositionCommand);
        S(r.StopMeasureCommand, "%R1Q,2008,2008:0,1\r\n");
        // 0x10080 has no 2117 request here; it repeats the 2108 request with 5000 in place of the
        // 30000 of the normal distance read.
        if (c == 0x10080)
            S(r.QuickDistanceCommand, "%R1Q,2108,2108:5000,1\r\n");
        else
            S(r.QuickDistanceCommand, "%R1Q,2117,2117:\r\n");
        // The other robots first send the request of StopMeasureCommand and then ask for the
        // angles; 0x10080 asks for the angles alone.
        if (c == 0x10080)
            S(r.AngleOnlyCommand, "%R1Q,2003,2003:1\r\n");
        else
            S(r.AngleOnlyCommand, "%R1Q,2008,2008:0,1\r\n%R1Q,2003,2003:1\r\n");
    }
    // 0x10100 is the one basic row with a status command, and it uses the angle request for it.
    // The other basic rows keep the slot empty.
    if (c == 0x10100) {
        S(r.StatusCommand, "%R1Q,2003,2003:1\r\n");
        S(r.AngleOnlyCommand, "%R1Q,2003,2003:1\r\n");
    } else if (!basic) {
        S(r.StatusCommand, "%R1Q,6021,6021:\r\n");
    }
    RunTime(r.SetHzCommand);
    if (c == 0x10080)
        S(r.StartContinuousCommand, "%R1Q,2008,2008:1,1\r\n");
    S(r.InfoCommand, "%R1Q,5004,5004:\r\n%R1Q,5003,5003:\r\n%R1Q,110,110:\r\n%R1Q,5034,5034:\r\n%R1Q,5039,5039:\r\n");
    S(r.CompensatorOffCommand, "%R1Q,2006,2006:0\r\n");
    S(r.CompensatorOnCommand, "%R1Q,2006,2006:1\r\n");

    // The mode numbers of request 2020 mean something else in this row: 4 is the reflectorless
    // long range here but the IR Standard Long mode below. That is why the row has its own list
    // and returns early.
    if (c == 0x10000001) {
        Edm(r, 0, "IR-Default", "IR Def", "%R1Q,2020,2020:2\r\n");
        Edm(r, 1, "IR-Quick", "IR Qck", "%R1Q,2020,2020:3\r\n");
        Edm(r, 2, "Foil", "Foil", "%R1Q,2020,2020:1\r\n");
        Edm(r, 3, "RL-Default", "RL Def", "%R1Q,2020,2020:5\r\n", 1);
        Edm(r, 4, "RL-Long Range", "RL Long", "%R1Q,2020,2020:4\r\n", 1);
        return;
    }
    Edm(r, 0, "IR Standard", "IR Std", "%R1Q,2020,2020:2\r\n");
    Edm(r, 1, "IR Standard Long", "IR StdL", "%R1Q,2020,2020:4\r\n");
    Edm(r, 2, "IR Fast", "IR Fast", "%R1Q,2020,2020:3\r\n");
    Edm(r, 3, "IR Tape", "IR Tape", "%R1Q,2020,2020:1\r\n");
    if (basic) {
        // The leading 18007 request is the one the robots use as LockOffCommand, so the lock is
        // switched off before the reflectorless mode is set.
        Edm(r, 4, "RL Standard", "RL Std", "%R1Q,18007,18007:0\r\n%R1Q,2020,2020:5\r\n", 1);
        return;
    }
    // This row has fixed texts for its tracking modes, where the robots below build the IR
    // tracking command at run time. Its reflectorless entries also go without the lock-off
    // request.
    if (c == 0x10101) {
        Edm(r, 4, "IR Tracking", "IR Trk", "%R1Q,2020,2020:6\r\n");
        Edm(r, 5, "RL Standard", "RL Std", "%R1Q,2020,2020:5\r\n", 1);
        Edm(r, 6, "RL Tracking", "RL Trk", "%R1Q,2020,2020:8\r\n", 1);
        return;
    }
    EdmRT(r, 4, "IR Tracking", "IR Trk");
    Edm(r, 5, "RL Standard", "RL Std", "%R1Q,18007,18007:0\r\n%R1Q,2020,2020:5\r\n", 1);
    Edm(r, 6, "RL Tracking", "RL Trk", "%R1Q,18007,18007:0\r\n%R1Q,2020,2020:8\r\n", 1);
}

void zrn(T2ModelRecord& r)
{
    // Settings are written with SET or PUT and values asked for with GET, several lines to a slot
    // where one step needs more than one.
    S(r.WakeCommand, "a\r\n");
    S(r.IdentifyCommand, "PASSWORD\r\nZRN/EXTEND\r\nCONF/151\r\nGET/I/WI13\r\nGET/I/WI61\r\n");
    S(r.AngleTiltCommand, "GET/I/WI61\r\nGET/I/WI62\r\n");
    S(r.ReadModeCommand1, "SET/102/1\r\n");
    S(r.ReadModeCommand2, "SET/102/0\r\n");
    // Two GET lines, so the angles arrive as two separate answers; both must be in before
    // ReadAngles accepts the reading.
    S(r.AngleReadCommand, "SET/160/0\r\nGET/M/WI21\r\nGET/M/WI22\r\n");
    S(r.DistanceReadCommand, "SET/160/0\r\nGET/M/WI31\r\n");
    S(r.LaserPointerOffCommand, "SET/36/0\r\n");
    S(r.LaserPointerOnCommand, "SET/36/1\r\n");
    // Two settings are switched side by side, 80 and 35. Off clears both, and from low to high 81
    // goes 0, 1, 2 while 35 goes 1, 2, 3, so a level has to be changed in both.
    S(r.GuideLightOffCommand, "SET/80/0\r\nSET/35/0\r\n");
    S(r.GuideLightLowCommand, "SET/80/1\r\nSET/81/0\r\nSET/35/1\r\n");
    S(r.GuideLightMediumCommand, "SET/80/1\r\nSET/81/1\r\nSET/35/2\r\n");
    S(r.GuideLightHighCommand, "SET/80/1\r\nSET/81/2\r\nSET/35/3\r\n");
    RunTime(r.SearchCommand);
    r.SearchModeMask = 0x20;
    S(r.AtrOffCommand, "SET/158/0\r\n");
    S(r.AtrOnCommand, "SET/158/1\r\n");
    RunTime(r.PositionCommand);
    RunTime(r.SetHzCommand);
    // The blank before the line end belongs to the command and must not be trimmed.
    S(r.TargetCommand, "PUT/58...8+00000000 \r\n");
    r.TargetPauseSeconds = 0.4;
    r.SettingsFlag = 1;
    S(r.InfoCommand, "CONF/90\r\nGET/I/WI13\r\nGET/I/WI12\r\n");
    Edm(r, 0, "IR Standard", "IR Std", "SET/161/0\r\n");
    Edm(r, 1, "IR Fast", "IR Fast", "SET/161/1\r\n");
    Edm(r, 2, "RL Long", "RL Long", "SET/161/6\r\n", 1);
    Edm(r, 3, "RL Standard", "RL Std", "SET/161/7\r\n", 1);
    // The only entry without a SET/161 line. It sends just the SET/160/0 that also opens the angle
    // and distance reads, so it picks no EDM mode by number.
    Edm(r, 4, "Manual Setting", "Manual", "SET/160/0\r\n");
}

void zrn8(T2ModelRecord& r)
{
    // Waking and reading angles share one command, so the answer to a wake-up has the same form as
    // an angle reading.
    S(r.WakeCommand, "p\r\n");
    S(r.AngleReadCommand, "p\r\n");
    S(r.DistanceReadCommand, "u\r\n");
}

void numericCode(T2ModelRecord& r)
{
    // The commands are single letters without a line end, and the rows of this family have no
    // command separator either. Adding a line end would send additional bytes.
    S(r.WakeCommand, "e");
    S(r.AngleReadCommand, "e");
    S(r.DistanceRead2Command, "a");
}

// nulAngles splits the family. Those four rows ask for angles with a zero byte and measure with
// Ea, and they alone get guide-light commands; the others use the X13 character and Ef.
void slashD(T2ModelRecord& r)
{
    const std::uint32_t c = r.ModelCode;
    const bool nulAngles = c == 0x4000001 || c == 0x4000008 || c == 0x40000002 || c == 0x80020002;
    // The one row woken by a full command instead of a zero byte.
    if (c == 0x100008)
        S(r.WakeCommand, "Ee\r\n");
    else
        Nul(r.WakeCommand);
    if (c == 0x40000002)
        S(r.IdentifyCommand, "Dq\r\n/Do 2,1\r\nA\r\n");
    else
        S(r.IdentifyCommand, "Dq\r\n/Do 2,1\r\n");
    S(r.AngleTiltCommand, "Ee\r\n");
    S(r.ReadModeCommand1, "/Dn 1,1\r\n");
    S(r.ReadModeCommand2, "/Dn 1,0\r\n");
    if (nulAngles) {
        Nul(r.AngleReadCommand);
        Nul(r.AngleOnlyCommand);
    } else {
        S(r.AngleReadCommand, X13);
        S(r.AngleOnlyCommand, X13);
    }
    S(r.DistanceStartCommand, "Ee\r\n");
    S(r.BreakCommand, DC2);
    S(r.DistanceRead2Command, nulAngles ? "Ea\r\n" : "Ef\r\n");
    S(r.LaserPointerOffCommand, "/Dn 4,1\r\n");
    S(r.LaserPointerOnCommand, "/Dn 4,0\r\n");
    if (nulAngles) {
        S(r.GuideLightOffCommand, "/Dn 2,0\r\n");
        S(r.GuideLightLowCommand, "/Dn 2,1\r\n");
        S(r.GuideLightMediumCommand, "/Dn 2,2\r\n");
        S(r.GuideLightHighCommand, "/Dn 2,3\r\n");
    }
    RunTime(r.SetHzCommand);
    S(r.TargetCommand, "/Do 1,0\r\n");
    // The target text above is a stored default that is sent only when asked for, not with every
    // change of mode.
    r.TargetOnRequest = 1;
    S(r.InfoCommand, "A\r\n/Dp 8\r\n/Dp 9\r\n");

    // The first letter picks the /Do line (p 0,0, r 0,2, n 0,1) and the second the measuring line
    // (f Xa, a Xb, c Xc). So na is /Do 0,1 followed by Xb.
    const char* pf = "/Do 0,0\r\nXa\r\n";
    const char* pa = "/Do 0,0\r\nXb\r\n";
    const char* pc = "/Do 0,0\r\nXc\r\n";
    const char* rf = "/Do 0,2\r\nXa\r\n";
    const char* ra = "/Do 0,2\r\nXb\r\n";
    const char* rc = "/Do 0,2\r\nXc\r\n";
    const char* nf = "/Do 0,1\r\nXa\r\n";
    const char* na = "/Do 0,1\r\nXb\r\n";
    const char* nc = "/Do 0,1\r\nXc\r\n";
    // The position in the list is the mode's index, and it differs between models: index 3 is
    // Reflector - Fine in 0x4000001 but No Prism - Fine in 0x40000002. An index must therefore not
    // be carried over from one model to another.
    switch (c) {
    case 0x4000001:
        Edm(r, 0, "Prism - Fine", "P Fine", pf);
        Edm(r, 1, "Prism - Average", "P Avg", pa);
        Edm(r, 2, "Prism - Coarse", "P Crs", pc);
        Edm(r, 3, "Reflector - Fine", "R Fine", rf, 1);
        Edm(r, 4, "Reflector - Average", "R Avg", ra, 1);
        Edm(r, 5, "Reflector - Coarse", "R Crs", rc, 1);
        Edm(r, 6, "No Prism - Fine", "NP Fine", nf, 1);
        Edm(r, 7, "No Prism - Average", "NP Avg", na, 1);
        Edm(r, 8, "No Prism - Coarse", "NP Crs", nc, 1);
        break;
    case 0x40000002:
        Edm(r, 0, "Prism - Fine", "P Fine", pf);
        Edm(r, 1, "Prism - Average", "P Avg", pa);
        Edm(r, 2, "Prism - Coarse", "P Crs", pc);
        Edm(r, 3, "No Prism - Fine", "NP Fine", nf, 1);
        Edm(r, 4, "No Prism - Average", "NP Avg", na, 1);
        Edm(r, 5, "No Prism - Coarse", "NP Crs", nc, 1);
        Edm(r, 6, "Reflector - Fine", "R Fine", rf, 1);
        Edm(r, 7, "Reflector - Average", "R Avg", ra, 1);
        Edm(r, 8, "Reflector - Coarse", "R Crs", rc, 1);
        break;
    case 0x4000008:
        Edm(r, 0, "Prism - Fine", "P Fine", pf);
        Edm(r, 1, "Prism - Average", "P Avg", pa);
        Edm(r, 2, "Prism - Coarse", "P Crs", pc);
        // Run-time entries have Length -1. With such a mode a distance shot can take the tracked
        // value instead of sending a measuring command.
        EdmRT(r, 3, "Prism - Loop Fine", "P LFine");
        EdmRT(r, 4, "Prism - Loop Coarse", "P LCrs");
        Edm(r, 5, "Reflector - Fine", "R Fine", rf, 1);
        Edm(r, 6, "Reflector - Average", "R Avg", ra, 1);
        Edm(r, 7, "Reflector - Coarse", "R Crs", rc, 1);
        Edm(r, 8, "No Prism - Fine", "NP Fine", nf, 1);
        Edm(r, 9, "No Prism - Average", "NP Avg", na, 1);
        Edm(r, 10, "No Prism - Coarse", "NP Crs", nc, 1);
        EdmRT(r, 11, "No Prism - Loop Fine", "NP LFine", 1);
        EdmRT(r, 12, "No Prism - Loop Coarse", "NP LCrs", 1);
        break;
    // Uses all 15 places of EdmModes. Another entry needs a larger array first, since Edm does not
    // check the index.
    case 0x100008:
        Edm(r, 0, "Prism - Fine", "P Fine", pf);
        Edm(r, 1, "Prism - Average", "P Avg", pa);
        Edm(r, 2, "Prism - Coarse", "P Crs", pc);
        EdmRT(r, 3, "Prism - Loop Fine", "P LFine");
        EdmRT(r, 4, "Prism - Track", "P Track");
        Edm(r, 5, "Reflector - Fine", "R Fine", rf, 1);
        Edm(r, 6, "Reflector - Average", "R Avg", ra, 1);
        Edm(r, 7, "Reflector - Coarse", "R Crs", rc, 1);
        EdmRT(r, 8, "Reflector - Loop Fine", "R LFine", 1);
        EdmRT(r, 9, "Reflector - Track", "R Track", 1);
        Edm(r, 10, "No Prism - Fine", "NP Fine", nf, 1);
        Edm(r, 11, "No Prism - Average", "NP Avg", na, 1);
        Edm(r, 12, "No Prism - Coarse", "NP Crs", nc, 1);
        EdmRT(r, 13, "No Prism - Loop Fine", "NP LFine", 1);
        EdmRT(r, 14, "No Prism - Track", "NP Track", 1);
        break;
    // A new row of this family also ends up here unless it gets a case of its own.
    default: // 0x80010002 and the rows that share its entries
        Edm(r, 0, "Prism - Fine", "P Fine", pf);
        Edm(r, 1, "Prism - Average", "P Avg", pa);
        Edm(r, 2, "Prism - Coarse", "P Crs", pc);
        EdmRT(r, 3, "Prism - Loop Fine", "P LFine");
        EdmRT(r, 4, "Prism - Loop Coarse", "P LCrs");
        Edm(r, 5, "Reflector - Fine", "R Fine", rf, 1);
        Edm(r, 6, "Reflector - Average", "R Avg", ra, 1);
        Edm(r, 7, "Reflector - Coarse", "R Crs", rc, 1);
        EdmRT(r, 8, "Reflector - Loop Fine", "R LFine", 1);
        EdmRT(r, 9, "Reflector - Loop Coarse", "R LCrs", 1);
        Edm(r, 10, "No Prism - Fine", "NP Fine", nf, 1);
        Edm(r, 11, "No Prism - Average", "NP Avg", na, 1);
        Edm(r, 12, "No Prism - Coarse", "NP Crs", nc, 1);
        EdmRT(r, 13, "No Prism - Loop Fine", "NP LFine", 1);
        EdmRT(r, 14, "No Prism - Loop Coarse", "NP LCrs", 1);
        break;
    }
}

// The instrument is driven over two channels. The texts that begin with STX are those for waking,
// opening and stopping the second channel and for the next search; the others start without it.
void etxRobotic(T2ModelRecord& r)
{
    S(r.WakeCommand, "C51071" ETX);
    S(r.Channel2WakeCommand, STX "Y91" ETX);
    // Several messages in one slot, each closed by its own ETX. The ETX is also this row's command
    // separator.
    S(r.IdentifyCommand, "ZB52031" ETX "ZD33600040" ETX "ZB21027" ETX "ZBA1104" ETX "ZBA2107" ETX "ZBA0105" ETX
                         "C56064" ETX "ZH00018" ETX);
    S(r.Channel2OpenCommand, STX "I0172" ETX);
    S(r.AngleTiltCommand, "C32066" ETX);
    S(r.AngleReadCommand, "C32066" ETX);
    S(r.DistanceReadCommand, "C10066" ETX);
    S(r.BreakCommand, "ZB21027" ETX);
    S(r.GuideLightOffCommand, "ZD50027" ETX);
    S(r.GuideLightHighCommand, "ZD51026" ETX);
    // What depends on the moment, such as search, positioning and setting the circle, is built
    // when needed and is only marked as present here.
    RunTime(r.SearchCommand);
    S(r.StopCommand, "T1C+000+000038" ETX);
    S(r.SearchNextCommand, STX "Kt93" ETX);
    S(r.Channel2StopCommand, STX "Kn87" ETX);
    r.SearchModeMask = 0x20 | 0x400 | 0x1000;
    S(r.LockOffCommand, "T30087" ETX);
    S(r.StatusCommand, "C12064" ETX);
    S(r.FineAdjustCommand, "T40080" ETX);
    RunTime(r.PositionCommand);
    RunTime(r.SetHzCommand);
    RunTime(r.StopMeasureCommand);
    RunTime(r.StartContinuousCommand);
    RunTime(r.QuickDistanceCommand);
    RunTime(r.AngleOnlyCommand);
    S(r.TargetCommand, "ZP1+00016" ETX);
    S(r.InfoCommand, "C51071" ETX);
    Edm(r, 0, "IR Fine 0.2mm", "IR F0.2", "ZB23025" ETX);
    Edm(r, 1, "IR Fine 1mm", "IR F1", "ZB24030" ETX);
    Edm(r, 2, "IR Coarse 1mm", "IR C1", "ZB21027" ETX);
    Edm(r, 3, "IR Coarse 10mm", "IR C10", "ZB22024" ETX);
    EdmRT(r, 4, "IR Tracking", "IR Trk");
    // Each reflectorless entry sends two messages, first the choice between normal (ZBA1104) and
    // long range (ZBA2107), then the measuring mode. They stay off until enabled.
    EdmOff(r, 5, "RL Fine", "RL Fine", "ZBA1104" ETX "ZB23025" ETX, 1);
    EdmOff(r, 6, "RL Coarse", "RL Crs", "ZBA1104" ETX "ZB22024" ETX, 1);
    EdmOff(r, 7, "RL Long Fine", "RLL Fine", "ZBA2107" ETX "ZB23025" ETX, 1);
    EdmOff(r, 8, "RL Long Coarse", "RLL Crs", "ZBA2107" ETX "ZB22024" ETX, 1);
}

// third selects a variant whose distance command sits in the second read slot, so one exchange has
// to give angles and distance. In the other variant the angles are read separately.
void etx(T2ModelRecord& r, bool third)
{
    if (third) {
        S(r.WakeCommand, "Z10091" ETX);
        S(r.IdentifyCommand, "Z34093" ETX "Z32091" ETX);
        // The angle command is followed by C067, the same message that this variant's distance
        // read consists of.
        S(r.AngleReadCommand, "Z10091" ETX "C067" ETX);
        S(r.DistanceRead2Command, "C067" ETX);
    } else {
        S(r.WakeCommand, "<060" ETX);
        S(r.IdentifyCommand, "ZB1041" ETX "ZB0040" ETX "Z34093" ETX "Z32091" ETX "ZA1042" ETX "TMP073" ETX);
        S(r.AngleReadCommand, "<060" ETX "C067" ETX);
        S(r.DistanceReadCommand, "C067" ETX);
        S(r.BreakCommand, "Z12089" ETX);
        // Offered once the instrument accepts the guide-light command.
        SL(r.GuideLightOffCommand, "ZA0043" ETX, 0);
        SL(r.GuideLightHighCommand, "ZA1042" ETX, 0);
    }
    RunTime(r.SetHzCommand);
    if (third) {
        Edm(r, 0, "IR Fine", "IR Fine", "Z34093" ETX);
        Edm(r, 1, "IR Coarse", "IR Crs", "Z32091" ETX);
    } else {
        Edm(r, 0, "IR Fine", "IR Fine", "(040" ETX);
        Edm(r, 1, "IR Coarse", "IR Crs", "?063" ETX);
        EdmOff(r, 2, "RL Fine", "RL Fine", "ZB1041" ETX "Z34093" ETX, 1);
        EdmOff(r, 3, "RL Coarse", "RL Crs", "ZB1041" ETX "Z32091" ETX, 1);
    }
}

// Row 0x80080001 gets no wake, angle or distance commands at all, just the run-time circle setting
// and a list of mode names.
void quoteEtx(T2ModelRecord& r)
{
    const std::uint32_t c = r.ModelCode;
    if (c != 0x80080001) {
        S(r.WakeCommand, "Z10091" ETX "\r\nC067" ETX "\r\n" ACK "006" ETX "\r\n");
        S(r.AngleReadCommand, "Z10091" ETX "\r\nC067" ETX "\r\n" ACK "006" ETX "\r\n");
        S(r.DistanceStartCommand, "Z34093" ETX "\r\n");
        S(r.BreakCommand, ACK "006" ETX "\r\n");
        S(r.DistanceRead2Command, "C067" ETX "\r\n");
    }
    // 0x80000002 is the family's one row whose circle cannot be set from the program.
    if (c != 0x80000002)
        RunTime(r.SetHzCommand);
    if (c == 0x80080001) {
        // The empty texts give these entries Length 0: they have names and a reflectorless flag
        // but no command of their own.
        Edm(r, 0, "Prism Fine", "IR Fine", "");
        Edm(r, 1, "Prism Coarse", "IR Crs", "");
        Edm(r, 2, "Reflectorless Fine", "RL Fine", "", 1);
        Edm(r, 3, "Reflectorless Coarse", "RL Crs", "", 1);
        Edm(r, 4, "Sheet Fine", "Sheet Fine", "");
        Edm(r, 5, "Sheet Coarse", "Sheet Crs", "");
        Edm(r, 6, "Reflectorless Repeat", "RL Repeat", "", 1);
        Edm(r, 7, "Reflectorless Track", "RL Track", "", 1);
    }
}

// Puts the text between the control characters, followed by a check character. Both arguments must
// be string literals. The check is not computed, so whoever changes a text must supply the
// matching character as well.
#define TCF(text, check) SOH "CT" STX text ETX check EOT "\r\n"

// In the second variant each request is followed by a separate ACK frame, while the first sends
// its requests one after another.
void tc(T2ModelRecord& r, bool second)
{
    if (second) {
        S(r.WakeCommand, TCF(ACK, "B"));
        S(r.IdentifyCommand, TCF("?CND", "P") TCF(ACK, "B"));
        S(r.AngleReadCommand, TCF("?HAN", "R") TCF(ACK, "B") TCF("?VAN", " ") TCF(ACK, "B"));
        // The slot keeps its word but has Length -1, so it counts as run-time like the other
        // variant's and not as eight characters to send.
        SL(r.DistanceReadCommand, "DISTANCE", -1);
        S(r.InfoCommand, TCF("?BAT", "R") TCF(ACK, "B"));
    } else {
        S(r.WakeCommand, TCF("?BAT", "R"));
        S(r.IdentifyCommand, TCF("?CND", "P") TCF("!TGTR", "^") TCF("!TGTN", "Z"));
        S(r.AngleReadCommand, TCF("?HAN", "R") TCF("?VAN", " "));
        RunTime(r.DistanceReadCommand);
        RunTime(r.SetHzCommand);
        S(r.InfoCommand, TCF("?BAT", "R") TCF("?SER", "%"));
    }
    S(r.BreakCommand, TCF("$DOF", "9"));
    // Both modes open with the same $DNX frame; the second frame, $MSR or $TRK, makes the
    // difference.
    Edm(r, 0, "IR Fine", "IR Fine", TCF("$DNX", "J") TCF("$MSR", "R"));
    Edm(r, 1, "IR Coarse", "IR Crs", TCF("$DNX", "J") TCF("$TRK", "Q"));
    if (!second) {
        // Without text these two entries have Length 0, so there is no fixed command behind them.
        Edm(r, 2, "RL Fine", "RL Fine", "", 1);
        Edm(r, 3, "RL Coarse", "RL Crs", "", 1);
    }
}

void bangK(T2ModelRecord& r)
{
    S(r.WakeCommand, "FMW\r\n");
    S(r.AngleReadCommand, "FMW\r\n");
    S(r.DistanceRead2Command, "FMS\r\n");
    RunTime(r.SetHzCommand);
    // The blanks fill fixed columns. A different value has to keep the total width.
    S(r.TargetCommand, "!KA    |           0.035 m   \r\n");
    S(r.InfoCommand, "?K00a\r\n?K00A\r\n");
}

// Commands are readable paths with the value as the last part. Waking, reading and switching are
// single lines; identification sets four values in a row.
void pathCommand(T2ModelRecord& r)
{
    r.LiveAngleFlag = 1;
    S(r.WakeCommand, "get/SN\r\n");
    S(r.IdentifyCommand, "set/edm_mode/0\r\nset/prism_type/0\r\nset/prism_cons/0\r\nset/hz_direction/0\r\n");
    S(r.AngleTiltCommand, "meas/tilt_all\r\n");
    S(r.ReadModeCommand1, "set/laser_plumb/1\r\n");
    S(r.ReadModeCommand2, "set/laser_plumb/0\r\n");
    // This asks for gon while AngleOnlyCommand further down asks for degrees, so the two answers
    // must not be read with the same unit.
    S(r.AngleReadCommand, "meas/angle_gon\r\n");
    S(r.DistanceRead2Command, "meas/all\r\n");
    S(r.LaserPointerOffCommand, "set/laser_pointer/0\r\n");
    S(r.LaserPointerOnCommand, "set/laser_pointer/1\r\n");
    RunTime(r.SetHzCommand);
    S(r.AngleOnlyCommand, "meas/angle_degree\r\n");
    S(r.InfoCommand, "get/SN\r\nget/instrument_model\r\nget/battery_level\r\n");
    Edm(r, 0, "IR Default", "IR Def", "set/edm_mode/0\r\n");
    Edm(r, 1, "IR Quick", "IR Qck", "set/edm_mode/1\r\n");
    Edm(r, 2, "RL Default", "RL Def", "set/edm_mode/7\r\n", 1);
    Edm(r, 3, "Foil", "RL Std", "set/edm_mode/10\r\n");
}

// Runs once, from T2ModelTable. Rows are added first and patched afterwards, and their order here
// is the order of the table.
std::vector<T2ModelRecord> buildTable()
{
    std::vector<T2ModelRecord> t;
    // Works on its own copy of the row and stores it when finished. commands is a plain function
    // pointer, so the lambdas passed to it cannot capture anything; a fixed argument such as
    // spaceSeparated's bool is written inside them.
    auto add = [&t](T2Family family, T2ModelRecord r, void (*commands)(T2ModelRecord&)) {
        r.Family = family;
        if (commands)
            commands(r);
        t.push_back(r);
    };
    // The command separators: none, line feed or ETX. L and E match the last character of the
    // messages in the rows that use them.
    const char N = 0, L = '\n', E = '\x03';
    // The demo has a row like any model but no commands, so lookups by its code succeed.
    add(T2Family::None, Row(0x1, "Total Station Demo", 1200, 8, 'N', 1, N, CR, 2, 1), nullptr);
    add(T2Family::StarSt, Row(0x40001, "Robotic (*ST)", 9600, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), starSt);
    add(T2Family::SlashB, Row(0x40008, "Mechanical (/B) 8", 9600, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::SlashB, Row(0x40010, "Mechanical (/B) 10", 9600, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::SlashB, Row(0x40002, "Mechanical (/B) 2", 9600, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::SpaceSeparated, Row(0x40004, "Angle Output (Space)", 1200, 8, 'N', 1, N, CR, 2, 1), [](T2ModelRecord& r) { spaceSeparated(r, false); });
    add(T2Family::Ralvex, Row(0x10001, "TPS Robot (Ralvex)", 19200, 8, 'N', 1, L, CR, 2, 7), ralvex);
    add(T2Family::Ralvex, Row(0x10101, "Robotic Series A+", 19200, 8, 'N', 1, L, CR, 2, 7), ralvex);
    add(T2Family::Ralvex, Row(0x10040, "Robotic Series B", 19200, 8, 'N', 1, L, CR, 2, 7), ralvex);
    add(T2Family::Ralvex, Row(0x10010, "Robotic Series C", 19200, 8, 'N', 1, L, CR, 2, 7), ralvex);
    add(T2Family::Ralvex, Row(0x10080, "PORVIK Robot 60", 19200, 8, 'N', 1, L, CR, 2, 7), ralvex);
    add(T2Family::Ralvex, Row(0x10008, "Mechanical Series A", 115200, 8, 'N', 1, L, CR, 2, 1), ralvex);
    add(T2Family::Ralvex, Row(0x10020, "Mechanical Series B", 115200, 8, 'N', 1, L, CR, 2, 1), ralvex);
    add(T2Family::Ralvex, Row(0x10100, "Mechanical Series C", 115200, 8, 'N', 1, L, CR, 2, 1), ralvex);
    add(T2Family::Zrn, Row(0x10002, "Motorised (ZRN)", 9600, 8, 'N', 1, L, CR, 2, 4), zrn);
    add(T2Family::Zrn8, Row(0x10004, "Mechanical (ZRN-8)", 2400, 7, 'E', 1, N, CR, 2, 1), zrn8);
    // The last argument of Row marks the model as device-triggered; rows that omit it get 0.
    add(T2Family::LaserMeterText, Row(0x20000002, "Laser Meter (Text)", 9600, 8, 'N', 1, N, CR, 2, 1, 1), [](T2ModelRecord& r) {
        S(r.WakeCommand, "cfm\r\n");
    });
    add(T2Family::NumericCode, Row(0x100001, "Mechanical (Numeric)", 1200, 8, 'N', 1, N, CR, 4, 1), numericCode);
    add(T2Family::NumericCode, Row(0x80010001, "Mechanical (Numeric) 2", 1200, 8, 'N', 1, N, CR, 4, 1), numericCode);
    add(T2Family::SlashD, Row(0x80010002, "Mechanical (/D)", 38400, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashD);
    add(T2Family::EtxRobotic, Row(0x20001, "Robotic (ETX)", 9600, 8, 'N', 1, E, ETX_T, 2, 4), etxRobotic);
    add(T2Family::SlashB, Row(0x20010, "Mechanical (/B) A", 9600, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::SlashB, Row(0x20020, "Mechanical (/B) B", 9600, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::Etx, Row(0x20002, "Mechanical (ETX)", 1200, 7, 'E', 1, E, ETX_T, 2, 1), [](T2ModelRecord& r) { etx(r, false); });
    add(T2Family::QuoteEtx, Row(0x2000001, "Mechanical (Quote ETX)", 4800, 7, 'E', 1, L, LF, 2, 1), quoteEtx);
    add(T2Family::QuoteEtx, Row(0x80080001, "Mechanical (Quote ETX) 2", 9600, 8, 'N', 1, N, "", 2, 3), quoteEtx);
    add(T2Family::SlashB, Row(0x80000001, "Mechanical (/B) C", 1200, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::QuoteEtx, Row(0x80000002, "Mechanical (Quote ETX) 3", 4800, 7, 'E', 1, L, LF, 2, 1), quoteEtx);
    add(T2Family::Tc, Row(0x400001, "Mechanical (TC)", 4800, 8, 'N', 1, L, LF, 2, 2), [](T2ModelRecord& r) { tc(r, false); });
    add(T2Family::Tc, Row(0x400002, "Mechanical (TC) 2", 4800, 8, 'N', 1, L, LF, 2, 1), [](T2ModelRecord& r) { tc(r, true); });
    add(T2Family::BangK, Row(0x800001, "Mechanical (!K)", 1200, 7, 'O', 2, L, LF, 2, 4), bangK);
    // The "no model" code has a real row with commands, so T2ModelOf does not return null for it.
    add(T2Family::None, Row(T2_NO_MODEL, "No Model", 1200, 7, 'O', 2, L, LF, 2, 1), [](T2ModelRecord& r) {
        S(r.AngleReadCommand, "S14\r\nB\r\nQ\r\n");
        S(r.DistanceStartCommand, "S14\r\nB\r\n");
        S(r.DistanceReadCommand, "Q\r\n");
    });
    add(T2Family::SpaceSeparated, Row(0x1000001, "Angle Encoder (Space)", 1200, 8, 'N', 1, N, CR, 2, 2), [](T2ModelRecord& r) { spaceSeparated(r, true); });
    add(T2Family::PltitAngle, Row(0x1000002, "Angle Encoder ($PLTIT)", 4800, 8, 'N', 1, N, CR, 2, 2, 1), [](T2ModelRecord& r) {
        S(r.WakeCommand, "$PLTIT,RQ,HV\r\n");
    });
    auto range = [](T2ModelRecord& r) {
        S(r.WakeCommand, "$PLTIT,RQ,ID\r\n");
        // The text has 14 characters, so Length 15 includes one zero byte from the cleared buffer.
        // Plain S would drop it.
        SL(r.InfoCommand, "$PLTIT,RQ,ID\r\n", 15);
    };
    add(T2Family::PltitRange, Row(0x1000003, "Rangefinder ($PLTIT)", 4800, 8, 'N', 1, N, CR, 2, 2, 1), range);
    add(T2Family::PltitRange, Row(0x1000004, "Rangefinder ($PLTIT) 2", 4800, 8, 'N', 1, N, CR, 2, 2, 1), range);
    add(T2Family::PltitAng, Row(0x1000008, "Rangefinder (#ANG)", 4800, 8, 'N', 1, L, CR, 2, 2), [](T2ModelRecord& r) {
        S(r.WakeCommand, "#ID\r\n");
        S(r.AngleReadCommand, "$GO,1\r\n");
        S(r.DistanceRead2Command, "$GO,1\r\n");
        S(r.AngleOnlyCommand, "#ANG\r\n");
        // Length 20 against 17 characters: three zero bytes follow the text.
        SL(r.InfoCommand, "#ID\r\n $ID\r\n $SN\r\n", 20);
    });
    add(T2Family::SlashD, Row(0x4000001, "Mechanical (/D) A", 38400, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashD);
    add(T2Family::Etx, Row(0x4000002, "Mechanical (ETX) A", 1200, 7, 'E', 1, E, ETX_T, 2, 1), [](T2ModelRecord& r) { etx(r, false); });
    add(T2Family::SlashB, Row(0x4000004, "Mechanical (/B) D", 1200, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::SlashD, Row(0x4000008, "Mechanical (/D) B", 38400, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashD);
    add(T2Family::SlashD, Row(0x100004, "Mechanical (/D) C", 38400, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashD);
    add(T2Family::SlashD, Row(0x100008, "Mechanical (/D) D", 9600, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashD);
    add(T2Family::Etx, Row(0x8000001, "Mechanical (ETX) B", 4800, 8, 'N', 1, E, ETX_T, 2, 1), [](T2ModelRecord& r) { etx(r, true); });
    add(T2Family::Ralvex, Row(0x10000001, "Mechanical Series E", 115200, 8, 'N', 1, L, CR, 2, 1), ralvex);
    add(T2Family::Ralvex, Row(0x10000002, "Robotic Series E", 19200, 8, 'N', 1, L, CR, 2, 7), ralvex);
    add(T2Family::PathCommand, Row(0x10000004, "Total Station (Path)", 19200, 8, 'N', 1, L, CR, 2, 7), pathCommand);
    add(T2Family::Ralvex, Row(0x10000008, "Robotic Series F", 19200, 8, 'N', 1, L, CR, 2, 7), ralvex);
    add(T2Family::SlashD, Row(0x40000002, "Mechanical (/D) E", 38400, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashD);
    add(T2Family::SlashB, Row(0x40000001, "Mechanical (/B) E", 1200, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::SlashB, Row(0x80020001, "Mechanical (/B) F", 1200, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashB);
    add(T2Family::SlashD, Row(0x80020002, "Mechanical (/D) F", 38400, 8, 'N', 1, L, CR_ACK_NAK, 4, 2), slashD);
    add(T2Family::SpaceSeparatedSecond, Row(0x80040001, "Angle Output (Space) 2", 9600, 8, 'N', 1, N, CR, 2, 1), [](T2ModelRecord& r) {
        Nul(r.WakeCommand);
        Nul(r.AngleReadCommand);
        S(r.BreakCommand, DC2);
        S(r.DistanceRead2Command, DC1);
    });

    // What single models do otherwise.
    const auto row = [&t](std::uint32_t code) -> T2ModelRecord& {
        // Returns a reference into the vector, so the assignments below change the stored row. The
        // patches must stay behind the last add, because a growing vector moves its rows.
        for (T2ModelRecord& r : t)
            if (r.ModelCode == code)
                return r;
        static T2ModelRecord unknown; // a code without a row changes nothing
        return unknown;
    };
    // The same seven codes as isRalvexRobot. Each default set here and in the next three lines is
    // a bit of that row's SearchModeMask: 64 lies in 0x1E0, 32 is 0x20, 2048 is 0x800 and 4096 is
    // 0x1000.
    for (std::uint32_t code : {0x10001u, 0x10010u, 0x10040u, 0x10080u, 0x10101u, 0x10000002u, 0x10000008u})
        row(code).DefaultSearchMode = 64;
    row(0x10002).DefaultSearchMode = 32;
    row(0x40001).DefaultSearchMode = 2048;
    row(0x20001).DefaultSearchMode = 4096;
    row(0x10002).FrameReadDelayMs = 1;
    row(0x40001).TrackingOutlivesIdlePort = 1;
    row(0x40001).GuideLightClearsLaserPointer = 1;
    row(0x40001).EdmModeFromTarget = 1;
    row(0x20001).EdmModeFromTarget = 1;
    row(0x20001).SecondChannel = 1;
    row(0x20001).RemoteLink = 1;
    row(0x20001).FineAimBySearch = 1;
    row(0x10001).ModelFromOnboardText = 1;
    row(0x10040).KeepsLongReflectorless = 1;
    row(0x10040).CannotScan = 1;
    // Close to the list of robots above but not equal: 0x10101 is missing and 0x40001 is added.
    for (std::uint32_t code : {0x10001u, 0x10010u, 0x10040u, 0x10080u, 0x40001u, 0x10000002u, 0x10000008u})
        row(code).AutoLocate = 1;
    row(0x80000001).PaddedTargetPrismField = 1;
    row(0x80000001).NoBreakAfterAngleDistance = 1;
    row(0x40000001).KeepsAngleTilt = 1;
    row(0x1000008).TriggeredUnlessStrict = 1;
    // Again a list of its own: 0x10101 is in and 0x10000002 is out. Do not merge it with the two
    // lists above.
    for (std::uint32_t code : {0x10001u, 0x10010u, 0x10040u, 0x10080u, 0x10101u, 0x10000008u})
        row(code).LaserPlummet = 1;
    row(0x10000004).LaserPlummet = 2;
    row(0x100008).StreamTiltCorrection = 2;
    // The row's distance slot is marked as run-time, which goes with waiting for the distance
    // instead of asking for it.
    row(0x400001).DistanceUnasked = 1;
    return t;
}

// The rows are written by index into a vector of fixed size, so a further device needs the size
// raised first. Only the first one measures points in space; the second keeps ThreeD at 0.
std::vector<T2LaserDeviceRecord> buildLaserTable()
{
    std::vector<T2LaserDeviceRecord> t(2);
    std::memset(t.data(), 0, sizeof(T2LaserDeviceRecord) * t.size());
    t[0].ModelCode = 0x20000004;
    setText16(t[0].DisplayName, "3D Laser Meter");
    t[0].Flags[0] = 1;
    t[0].Flags[1] = 1;
    t[0].Flags[2] = 1;
    t[0].ThreeD = 1;
    t[1].ModelCode = 0x20000008;
    setText16(t[1].DisplayName, "Hand-held Laser Meter");
    t[1].Flags[3] = 1;
    return t;
}

} // namespace

// The static is built at the first call, and the language makes that safe when several threads
// arrive together. The table does not change afterwards, so rows may be kept by pointer. count may
// be null.
const T2ModelRecord* T2ModelTable(int* count)
{
    static const std::vector<T2ModelRecord> table = buildTable();
    if (count)
        *count = int(table.size());
    return table.data();
}

const T2LaserDeviceRecord* T2LaserDeviceTable(int* count)
{
    static const std::vector<T2LaserDeviceRecord> table = buildLaserTable();
    if (count)
        *count = int(table.size());
    return table.data();
}

// Goes through the rows in order and returns the first match. The result points into the shared
// constant table, so changes for a connected instrument belong in a copy.
const T2ModelRecord* T2ModelOf(std::uint32_t code)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i)
        if (table[i].ModelCode == code)
            return &table[i];
    return nullptr;
}

// None is also the family of the demo and "no model" rows, so this result does not prove that the
// code is unknown; T2ModelOf tells that.
T2Family T2FamilyOf(std::uint32_t code)
{
    const T2ModelRecord* row = T2ModelOf(code);
    return row ? row->Family : T2Family::None;
}

// Searches only the separate laser table. The text laser meter 0x20000002 is a model row and gives
// null here, while 0x20000004 and 0x20000008 are found here and not by T2ModelOf.
const T2LaserDeviceRecord* T2LaserDeviceOf(std::uint32_t code)
{
    int count = 0;
    const T2LaserDeviceRecord* table = T2LaserDeviceTable(&count);
    for (int i = 0; i < count; ++i)
        if (table[i].ModelCode == code)
            return &table[i];
    return nullptr;
}
