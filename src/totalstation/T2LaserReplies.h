#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What one line of a laser-meter family says: mostly readings the device
// sends on its own. A distance is in the device's unit (`DistanceUnit`, a
// unit code), which the driver turns into the job's; the notices tell the
// laser window of a new distance or direction.
struct T2LaserReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<QString> Text; // the device's name, answering the wake-up
    std::optional<double> Distance;
    int DistanceUnit = 0;
    std::optional<double> Direction;
    std::optional<int> Mode;
    bool NoticeDistance = false, NoticeDirection = false;
};

// The hand-held meter's words ("31" distance, "50" direction code, "?" its
// name); each reading is confirmed to the device while a window listens.
T2LaserReply ReadLaserMeterReply(const QByteArray& line);
// The rangefinders' "$PLTIT,HV" sentences and identity, with the pending
// command and the model's wake-up command.
T2LaserReply ReadPltitAngleReply(const QByteArray& line, const QByteArray& pending, const QByteArray& wake);
T2LaserReply ReadPltitRangeReply(const QByteArray& line, const QByteArray& pending, const QByteArray& wake);
