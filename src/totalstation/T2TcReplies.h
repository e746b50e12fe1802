#pragma once

#include <QByteArray>

#include <array>
#include <optional>

// What one line of the TC family says about the command waiting for it.
// Angles in degrees; an empty member was not in the line.
struct T2TcReply
{
    int Answered = 0; // 1 when the line answers the pending command
    // The instrument measures without a prism too: the first four EDM modes'
    // commands become these.
    std::optional<std::array<QByteArray, 4>> EdmCommands;
    // The distance unit of the instrument's conditions: 1 US survey feet,
    // 2 international feet, 3 metres.
    std::optional<int> DistanceUnit;
    std::optional<double> Hz, V;
    // A slope distance in metres, or in the job's unit where the instrument's
    // unit is not known (its conditions not read in this connection).
    std::optional<double> Sd, SdInJobUnit;
    std::optional<double> BatteryPercent;
    std::optional<qlonglong> SerialNumber;
};

// The line without its line end, the pending command and the distance unit
// the conditions gave (0 before any).
T2TcReply ReadTcReply(const QByteArray& line, const QByteArray& pending, int distanceUnit);
