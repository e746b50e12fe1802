#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What one line of the numeric-code family says: tagged measurement
// records, "Er:"/"Wa:" messages and the plain answers to five-digit codes.
// Angles in degrees, distances in metres; an empty member was not in the line.
struct T2NumericReply
{
    int Answered = 0; // 1 when the line answers the pending command
    int Status2 = 0; // 1-4: which EDM error message, 0 none
    std::optional<int> Status;
    // The record's angles; Tracked: also the tracked values, with the slope
    // distance when Sd has one (as a new distance).
    std::optional<double> Hz, V, Sd;
    bool Tracked = false;
    // One levelling line: the across (X) or along (Y) tilt.
    std::optional<double> TiltAcross, TiltAlong;
    // The serial number's answer: the line, and the model and version the
    // earlier answers kept become current again.
    std::optional<QByteArray> Serial;
    // The model the identity answers name ("" for an instrument whose codes
    // are not known) and the version line (its runs of blanks made one).
    std::optional<QString> ModelName;
    std::optional<QByteArray> VersionLine;
    std::optional<QByteArray> Battery; // the text after the colon
    std::optional<double> Temperature, Pressure, Ppm; // °C, hPa
    std::optional<int> AtmosphericMode, Do6Value, Compensator, TiltCorrection;
};

T2NumericReply ReadNumericReply(const QByteArray& line, const QByteArray& pending);
