#pragma once

#include <QByteArray>

#include <optional>

// What one line of the /D family says: letter answers ("Ea", "Ee", "Ef",
// "Dq", "De", "A") and the numbered parameters of "/Dm" and "/Dp". Angles
// in degrees, distances in metres; an empty member was not in the line.
struct T2SlashDReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    // A measurement record: the driver stamps it and tracks the answer's
    // values (NewData: as a new distance). An angle left empty keeps the
    // answer's last one, a distance left empty too.
    bool Measurement = false;
    bool NewData = false;
    std::optional<double> Hz, V, Sd;
    // An angle-and-tilt answer: its angles (-99999999 both when unreadable),
    // the tilt in degrees and whether the tilt is too large to measure.
    std::optional<double> AngleHz, AngleV;
    std::optional<double> TiltAcross, TiltAlong;
    std::optional<int> TiltWarning;
    std::optional<QByteArray> Serial;
    // The instrument lacks these: the model's commands for them go.
    bool NoReflectorless = false, NoReadMode = false, NoGuideLight = false;
    std::optional<double> Temperature, Pressure, Ppm;
    // "/Dm" parameters 0, 1, 3 and 4 (4 also tells the laser pointer: on at 0).
    std::optional<int> Dn0Value, TiltCorrection, DisplayIllumination, Dn4Value;
    // "/Dp" parameters 3, 4, 6, 8 (battery volts) and 9 (tenths of a version).
    std::optional<int> Do3Value, Compensator, Do6Value;
    std::optional<double> BatteryVolts, Version;
};

// The line as the reader framed it, the pending command and whether the
// last angle-and-tilt answer warned of its tilt.
T2SlashDReply ReadSlashDReply(const QByteArray& line, const QByteArray& pending, bool tiltWarning);
