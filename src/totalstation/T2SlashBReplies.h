#pragma once

#include <QByteArray>

#include <array>
#include <optional>

// What one line of the /B family says: letter answers ("Ea", "Ee", "A",
// "B", "C") and streamed angle records. Angles in degrees, distances in
// metres; an empty member was not in the line.
struct T2SlashBReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    bool NoGuideLight = false; // the guide light's switch was refused
    // The answer's angles (an empty one keeps the last) and distance.
    std::optional<double> Hz, V, Sd;
    // A streamed record: its angles are tracked with the last distance.
    bool StreamedAngles = false;
    std::optional<double> TiltAcross, TiltAlong;
    std::optional<QByteArray> Model, Serial, Version, Firmware;
    // "B": the target command the settings give, the angle and distance
    // units, and whether the instrument has no tilt sensor.
    std::optional<QByteArray> TargetCommand;
    std::optional<int> AngleUnit, DistanceUnit;
    bool NoTiltSensor = false;
    // "C": the instrument measures sheets and without a prism: the first
    // two EDM commands and six modes offered.
    bool AllEdmModes = false;
};

// What the driver remembers: the angle unit of the settings answer, whether
// targets carry the prism offset, and the model's blank-padded prism field.
struct T2SlashBContext
{
    int angleUnit = 0;
    bool applyPrismOffset = false;
    bool paddedPrismField = false;
};

T2SlashBReply ReadSlashBReply(const QByteArray& line, const QByteArray& pending, const T2SlashBContext& context);
