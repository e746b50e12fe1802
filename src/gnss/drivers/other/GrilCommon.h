#pragma once

// Protocol: the GRIL command language of JPS-message receivers. Commands
// carry an identifier between percent signs ("%ack%", "%req%", "%req-<state>%")
// that the reply echoes after its five-character header ("RE..." accepted).

#include <QByteArray>
#include <QString>

#include "link/ReplyVerdict.h"

class CGPSConfig;
class G2Base;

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

// The command sent with the default wait and one try: accepted or not.
bool Accepted(G2Base& driver, const QByteArray& text);

// printf into a command text.
QByteArray Printed(const char* format, ...);

// A value that goes inside a command argument: no double quote, comma,
// brace, '%' or control character; a file name also no '/' and no "..".
// Anything else could end the argument or the command, or reach another
// folder of the receiver.
bool IsSafeValue(const QByteArray& value, bool fileName);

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
