#pragma once

#include <QByteArray>

#include <optional>

// What one line of the space-separated families says: a streamed record of
// slope distance (thousandths), V and Hz (DDD.MMSS without the point).
// Angles in degrees; an empty member was not in the line.
struct T2SpaceReply
{
    int Answered = 0; // 1 when the line is a record (streamed or answering DC1)
    std::optional<double> Hz, V;
    // The slope distance in metres (second family), or in the job's unit
    // (first family), which the driver turns into metres.
    std::optional<double> Sd, SdInJobUnit;
};

// The first family gives the distance in the job's unit, the second in metres.
T2SpaceReply ReadSpaceSeparatedReply(const QByteArray& line, const QByteArray& pending);
T2SpaceReply ReadSpaceSeparated2Reply(const QByteArray& line, const QByteArray& pending);
