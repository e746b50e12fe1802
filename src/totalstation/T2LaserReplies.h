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

// What one line of the angle encoder with a rangefinder says: identities of
// both ("#ID", "$ID", "$SN"), the encoder's direction ("#OK" zero, "#ANG")
// and "$PLTIT,HV" sentences with direction, inclination and distances.
struct T2PltitAngReply
{
    int Answered = 0;
    std::optional<QString> Text; // the encoder's name, answering the wake-up
    std::optional<QString> EncoderFirmware, EncoderDate;
    std::optional<QString> LaserModel, LaserFirmware, LaserDate, LaserSerial;
    // The horizontal direction and vertical angle, both also tracked while
    // the track lock is had; a "#ANG" reading counts only with that lock.
    bool NeedsTrackLock = false;
    std::optional<double> Direction, V;
    // The laser window's distance, in the device's unit.
    std::optional<double> Distance;
    int DistanceUnit = 0;
    // The slope distance in metres, a new tracked distance.
    std::optional<double> Sd;
    bool NoticeDistance = false, NoticeDirection = false;
};

T2PltitAngReply ReadPltitAngReply(const QByteArray& line, const QByteArray& pending, const QByteArray& wake);
