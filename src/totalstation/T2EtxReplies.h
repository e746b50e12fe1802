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

// What one line of the quote-prefixed ETX family says: "006"
// acknowledgements, angle and distance records of variable width, and the
// identity answer, whose lines come one after another.
struct T2QuotedEtxReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    // The answer's angles, tracked; with a distance also a new distance.
    std::optional<double> Hz, V, Sd;
    // Where the identity answer has got to (-1 done, 0 model next, 1 serial
    // number next) and the texts it gave.
    std::optional<int> IdentCounter;
    std::optional<QByteArray> Model, Serial;
};

// The line (which may hold NULs), the pending command and where the
// identity answer had got to.
T2QuotedEtxReply ReadQuotedEtxReply(const QByteArray& line, const QByteArray& pending, int identCounter);
