#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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

// What one line of the ETX robotic family says: "006" and "021" answers to
// set-up words, the 'Q' records (angles and distance with the lock, angles
// alone, angles with tilts, distance, battery, search and lock state) and
// the remote unit's frames. Angles in degrees, distances in metres; an empty
// member was not in the line.
struct T2EtxRoboticReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    // Model patches: the EDM commands of modes 0-3, the modes whose prepared
    // commands become usable, the laser pointer's commands, and the search
    // mode falling back from the fast search the instrument lacks.
    std::optional<std::array<QByteArray, 4>> EdmCommands;
    std::vector<int> EnabledEdmModes;
    bool LaserPointerCommands = false;
    bool NoFastSearch = false;
    // The lock state the record gives: 0 none, 1 locked (told), 2 lost.
    std::optional<int> Lock;
    // Values for the tracked copy (Sd NOVALUE without a distance).
    bool Track = false;
    double TrackHz = 0, TrackV = 0, TrackSd = 0;
    bool TrackNewDistance = false;
    // The answer's values; tilts only with the angles of a tilt record.
    std::optional<double> Hz, V, Sd, TiltAcross, TiltAlong;
    std::optional<int> BatteryDigit; // 0 full .. 3 low
    // The remote unit: which one answers (0 the instrument, 1 the remote),
    // the frame to send it on channel 1, the acknowledgement its frames
    // want, the handshake seen (and its clock started again), its version
    // fields and its battery reading (0-1023).
    std::optional<int> RemoteUnit;
    QByteArray Channel1Frame;
    bool AcknowledgeRemote = false;
    bool HandshakeSeen = false, RestartHandshakeClock = false;
    std::optional<QByteArray> RemoteName, RemoteFirmware;
    std::optional<int> RemoteBattery;
};

// What the driver knows beside the line: the radio it talks through (3: the
// remote unit's own), whether it tracks, the search running and the time
// since it started, the remote unit answering, and the time since the
// handshake's clock started (0 before any handshake).
struct T2EtxRoboticContext
{
    int radioKind = 0;
    bool trackingMode = false, trackingActive = false;
    bool searchRunning = false;
    std::uint32_t searchElapsed = 0; // ms
    int remoteUnit = 0;
    std::uint32_t handshakeElapsed = 0; // ms
};

T2EtxRoboticReply ReadEtxRoboticReply(const QByteArray& line, const QByteArray& pending,
                                      const T2EtxRoboticContext& context);
