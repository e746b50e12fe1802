#pragma once

#include <QByteArray>

#include <optional>

// What one line of the *ST family says: letter answers ("Ea", "Ee", "A",
// "B"), streamed "*ST" status records and the remote key. Angles in degrees,
// distances in metres; an empty member was not in the line.
struct T2StReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    bool NoGuideLight = false; // the guide light's switch was refused
    // "Ea": the answer's angles and distance (NOVALUE without one), tracked
    // as a new distance.
    bool Measurement = false;
    double Hz = 0, V = 0, Sd = 0;
    // "Ee": the angles (-99999999 both when unreadable) and the tilt
    // (NOVALUE where a field is no number).
    std::optional<double> AngleHz, AngleV, TiltAcross, TiltAlong;
    // A "*ST" record: the lock, the battery and the tracked values
    // (-99999999 without a distance).
    bool StatusRecord = false;
    bool Locked = false;
    int BatteryPercent = 0;
    // "A": model, serial number, version and firmware fields.
    std::optional<QByteArray> Model, Version, Firmware;
    int Serial = 0;
    // "B": the target command the settings give and the distance unit.
    std::optional<QByteArray> TargetCommand;
    std::optional<bool> FeetDistances;
    bool RemoteKey = false; // the instrument's remote key was pressed
};

// The line as the reader framed it, the pending command, whether targets
// carry the prism offset and whether the settings gave feet.
T2StReply ReadStReply(const QByteArray& line, const QByteArray& pending, bool applyPrismOffset, bool feetDistances);
