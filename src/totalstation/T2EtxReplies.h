#pragma once

#include <QByteArray>

#include <optional>
#include <utility>

// What one line of the ETX family says: "006" acknowledgements of set-up
// words (some of which patch the model copy) and the records of angles
// ('<' whole seconds, '\'' tenths) and distances ('(' 0.1 mm, '?' mm).
// Angles in degrees, distances in metres; an empty member was not in the line.
struct T2EtxReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    bool Acknowledge = false; // the record is acknowledged, or it comes again
    std::optional<double> Hz, V, Sd;
    // Model patches the acknowledgements mean: a motorised instrument, the
    // reflectorless EDM entries, the guide light's commands, and the command
    // of EDM mode `first` (a prism mode switching reflectorless off first).
    bool MotorisedTurning = false;
    bool ReflectorlessModes = false;
    bool GuideLightCommands = false;
    std::optional<std::pair<int, QByteArray>> EdmCommand;
};

// What the model copy says: whether the reflectorless entries are on (EDM
// mode 2 has a command) and whether distance records carry the angles too.
struct T2EtxContext
{
    bool reflectorlessModes = false;
    bool distanceWithAngles = false;
};

T2EtxReply ReadEtxReply(const QByteArray& line, const QByteArray& pending, const T2EtxContext& context);
