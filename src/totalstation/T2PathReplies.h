#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What one line of the path-command family ("get/...", "set/...",
// "meas/...") says about the command waiting for it. Angles in degrees,
// distances in metres; an empty member was not in the line.
struct T2PathReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status; // the reply status the line sets
    std::optional<QString> SerialText, ModelText, BatteryText;
    std::optional<int> PlummetIntensity;
    std::optional<double> Ppm, RefractionCoefficient, Temperature, Pressure;
    std::optional<int> Compensator, HzCorrection, DisplayIllumination;
    // Across and along; both NOVALUE when the instrument has no tilt reading.
    std::optional<double> TiltAcross, TiltAlong;
    // Angles of the answer; the tracked copy takes them under the track lock,
    // with TrackedStatus set only when that lock was had.
    std::optional<double> Hz, V;
    std::optional<double> TrackedHz, TrackedV;
    std::optional<int> TrackedStatus;
    // A full measurement: slope distance with both angles, also tracked.
    std::optional<double> Sd;
};

// The line as the instrument sent it (up to its NUL) and the pending command.
T2PathReply ReadPathReply(const QByteArray& line, const QByteArray& pending);
