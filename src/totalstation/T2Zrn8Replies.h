#pragma once

#include <QByteArray>

#include <optional>

// What one line of the ZRN-8 family says: blank-separated data words of an
// index (21, 22 angles in 400-gon or degrees, 31 the slope distance).
// Angles in degrees, the distance in metres.
struct T2Zrn8Reply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    // The instrument has only the older distance read ("B").
    bool OlderDistanceRead = false;
    // The answer's angles; a measurement also with its slope distance
    // (NOVALUE when the line has none), which the driver tracks.
    std::optional<double> Hz, V;
    bool Measurement = false;
    double Sd = 0;
};

T2Zrn8Reply ReadZrn8Reply(const QByteArray& line, const QByteArray& pending);
