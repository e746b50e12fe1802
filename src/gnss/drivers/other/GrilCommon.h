#pragma once

// Protocol: the GRIL command language of JPS-message receivers. Commands
// carry an identifier between percent signs ("%ack%", "%req%", "%req-<state>%")
// that the reply echoes after its five-character header ("RE..." accepted).

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

#include "link/ReplyVerdict.h"

class CGPSConfig;
class G2Base;
class G2DataNTRIPSourcetable;
struct structProfileG2;

namespace gril {
class Replies;
}

namespace gril {

// The command with LF then CR appended (in this order, unlike
// SendCommandLine), through G2Base::SendCommand. wait -1: the driver's
// default; 0: no reply awaited. kNoReply, nothing sent, for a text of more
// than 1997 characters.
ReplyVerdict SendGrilCommand(G2Base& driver, const char* text, int length, int wait = -1, int tries = 1,
                             int pauseMs = 1000);
ReplyVerdict SendGrilCommand(G2Base& driver, const QByteArray& text, int wait = -1);
// The same with the parts the trace stars (PINs, passwords).
ReplyVerdict SendGrilCommand(G2Base& driver, const QByteArray& text, int wait, const QList<QByteArray>& secrets);

// One try with its wait in milliseconds.
ReplyVerdict SendGrilCommandWithinMs(G2Base& driver, const QByteArray& text, int waitMs);

// The command sent with the default wait and one try: accepted or not.
bool Accepted(G2Base& driver, const QByteArray& text);

// printf into a command text.
QByteArray Printed(const char* format, ...);

// A value that goes inside a command argument: no double quote, comma,
// brace, '%' or control character; a file name also no '/' and no "..".
// Anything else could end the argument or the command, or reach another
// folder of the receiver.
bool IsSafeValue(const QByteArray& value, bool fileName);

// A profile value that goes into a receiver command, with its name for the
// wait box.
struct Setting
{
    const char* name;
    QByteArray value;
    bool mountpoint = false;
};
// The name of the first setting a command could not carry safely (empty:
// all safe). A mountpoint also needs a name the caster protocol allows.
QString UnsafeSetting(std::initializer_list<Setting> settings);
// The wait box's refusal of that setting.
QString UnsafeSettingText(const QString& name);

// The receiver's state poll: the command again until its reply reports the
// awaited state, at most tries times with pause between. 0 when it did, 1
// (a failure to count) when not.
int PollState(G2Base& driver, const QByteArray& text, int tries, const std::function<void(int)>& pause);

// The profile's link types, radio kinds and network modes these links use.
enum Link { kLinkNone = 1, kLinkRadio = 4, kLinkModem = 8, kLinkInternet = 1024 };
enum Radio {
    kRadioPacificCrest = 2,
    kRadioSatel = 8,
    kRadioHopping = 256,
    kRadioUhf1 = 2048,
    kRadioUhf2 = 4096,
    kRadioInternalUhf = 8192,
    kRadioUhf3 = 0x40000,
    kRadioPacificCrestAdl = 0x2000000,
};
enum NetworkMode { kModeTcp = 4, kModeNtrip = 8 };

// The first profile value of the receiver modem's link that a command could
// not carry safely (empty: none, or another link type).
QString UnsafeLinkSetting(const structProfileG2& profile);
// The controller's internet link: corrections forwarded to the receiver's
// port, the network client connected or the caster's table read. The
// failures to count.
int InternetLink(G2Base& driver, G2DataNTRIPSourcetable& table);
// True, with the wait box told which, when a profile value of the link
// could not go into a command.
bool RefuseUnsafeLink(G2Base& driver);
// What both classes' ConnectNtripViaReceiver do before the receiver's own
// client: the result for other link types, a refused mountpoint and the
// controller's caster; -1 when the receiver's modem is to connect.
int ConnectNtripCommon(G2Base& driver, const QByteArray& mountpoint, int ggaUpload);
// The same for GetNtripSourcetableViaReceiver: other link types, and the
// controller's own fetch; -1 when the receiver's modem is to be asked.
int SourcetableCommon(G2Base& driver);

// The correction format codes of the profile.
enum Format { kFormatOff = 0, kFormatRtcm2 = 1, kFormatRtcm3 = 2, kFormatCmr = 4, kFormatCmrPlus = 8 };

// The rover's correction input on input (the first class's input path, the
// second's port letter; empty: base mode off only). 1 when what counts was
// accepted.
int SetRoverInput(G2Base& driver, bool marvane, const QByteArray& input, int format);
// The reference station's output on port (path or letter) from a position
// in degrees and a height in metres (antenna height of kind 1 added).
int StartBaseOutput(G2Base& driver, bool marvane, CGPSConfig* config, const QByteArray& port, double latitude,
                    double longitude, double height, int stationId);
// One reference-position command: hemisphere letters, degrees, minutes and
// seconds to 5 decimals, the height signed to 3.
QByteArray ReferencePosition(const char* parameter, double latitude, double longitude, double height);

// The internal UHF modem's power in dBm for mW, kept within 15 to 30.
int UhfPowerDbm(int milliwatts);

// The bodies both classes share.
// The port as the configuration leaves it (watch off until its end).
void PreparePort(G2Base& driver);
// The three mask commands; the mask is the driver's only when all were taken.
int SetElevationMaskValue(G2Base& driver, int mask);
// The profile's mask and its solution mode ("cd" for code differential).
int SetElevationMask(G2Base& driver);
// The base mode, then the reference position, both read into replies.
int GetBasePosition(G2Base& driver, const Replies& replies, double* latitude, double* longitude, double* height);
// The single GSA and GSV outputs, the epoch's satellites in use anew.
int RequestSatelliteInfo(G2Base& driver, Replies& replies);
// The correction's base position, asked only while the output runs.
int RequestReferenceInfo(G2Base& driver, const Replies& replies);
// The rows of the link information dialog: none while the active
// instrument is the GNSS reference, else fields.
unsigned LinkInfoFields(unsigned fields);
int PowerOff(G2Base& driver, int stop, int powerDown);
int SetDynamics(G2Base& driver, int kinematic, int applyNow);
int ResetReceiver(G2Base& driver);
int GetMemoryInfo(G2Base& driver);
// kind 0 starts an occupation, 1 stores it, 2 drops it. 0 and nothing sent
// when the point name or the description is not a safe value; else 1.
int MarkOccupation(G2Base& driver, CGPSConfig* config, int kind, const char* name, const char* description);
// "%ack%create,/log/<name>" then the log interval; 0, nothing sent, for an
// unsafe name. The accepted sum as 1 or 0.
int StartLogCommands(G2Base& driver, const char* name, int rateCode);
// "*" removes every log file; any other name must be safe.
int DeleteFiles(G2Base& driver, const char* name);

// The receiver's angle text: a hemisphere letter (S or W first: negative),
// then degrees, minutes and seconds separated by o, d, m, s or an
// apostrophe, as in "N55d45m30.000000s". Degrees; 0 when a part is missing.
double ParseGrilAngle(const QString& text);

} // namespace gril
