#pragma once

#include <QByteArray>

#include <optional>

// What one line of the Ralvex family says: "%R1P,<link>,<transaction>:<code>,<values>",
// read against the request that is waiting for it. Angles in degrees,
// distances in metres; an empty member was not in the line.
struct T2RalvexReply
{
    int Answered = 0; // 1 when the line answers the pending request
    // The request the line answers, and what its return code makes of it.
    int Request = 0;
    bool HasStatus = false;
    int StatusClass = 0;
    int StatusCode = 0;
    // A return code in place of the values: the request fails with this
    // error class and the status code, at once rather than at its time-out.
    std::optional<int> RefusedClass;

    // Angles of 2003, 2107, 2108 and the tracked values of 2117.
    std::optional<double> Hz, V, Sd;
    // 2003 with its tilt flag: across and along the line of sight, or
    // NOVALUE for both when the flag is off.
    std::optional<double> TiltAcross, TiltAlong;

    std::optional<int> SoftwareMajor, SoftwareMinor;       // 110
    std::optional<int> SerialNumber;                       // 5003
    std::optional<QByteArray> ModelName;                   // 5004, quotes taken off
    bool OlderGeneration = false;                          // 5004: the earlier request set
    std::optional<double> BatteryVolts;                    // 5009
    std::optional<int> FirmwareRelease, FirmwareVersion;   // 5034
    std::optional<int> CapabilityBits;                     // 5035
    std::optional<int> BatteryPercent;                     // 5039
    std::optional<int> PlummetIntensity;                   // 5041
    std::optional<int> FeatureFlag;                        // 5139, 9008
    std::optional<int> LockStatus;                         // 6021
    std::optional<int> MeasureProgram;                     // 17018
    std::optional<int> RequestValue;                       // 2026, 23313
    std::optional<QByteArray> HexBlock;                    // 23314, hexadecimal digits
    std::optional<double> PairFirst, PairSecond;           // 23619, 23624
    // The running scan's percentage and the name of its data file as the
    // instrument wrote it (quotes kept); only with return code 0.
    std::optional<int> ScanProgress;                       // 23816
    std::optional<QByteArray> ScanFileName;                // 23817
};

// A request "%R1Q,<request>,<transaction>:<parameters>" with the given
// transaction number in place of the one it was written with; empty for a
// line of another shape.
QByteArray WithRalvexTransaction(const QByteArray& request, int transaction);

// Reads a line against the pending request's text; a line that answers
// another transaction, or a value that does not fit, answers nothing.
T2RalvexReply ReadRalvexReply(const QByteArray& line, const QByteArray& pending);
