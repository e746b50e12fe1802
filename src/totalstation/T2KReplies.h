#pragma once

#include <QByteArray>

#include <optional>

// What one line of the !K family says about the command waiting for it.
// Angles in degrees; an empty member was not in the line.
struct T2KReply
{
    int Answered = 0; // 1 when the line answers the pending command
    // Values of a measurement line, each stored even when the line lacks
    // the others; the answer counts only when it is complete.
    std::optional<double> Hz, V;
    // The slope distance in metres, or in the job's unit when the line
    // names no unit.
    std::optional<double> Sd, SdInJobUnit;
    std::optional<qlonglong> SerialNumber;
    std::optional<QByteArray> Version;
};

T2KReply ReadKReply(const QByteArray& line, const QByteArray& pending);
