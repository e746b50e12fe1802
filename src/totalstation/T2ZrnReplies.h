#pragma once

#include <QByteArray>

#include <optional>

// What one line of the ZRN family says: "@" warnings, "CONF" values and
// the data words of "GET" (an index, an information block ending in the
// unit code, a sign and 8 or 16 digits). Angles in degrees, distances in
// metres; an empty member was not in the line.
struct T2ZrnReply
{
    int Answered = 0; // 1 when the line answers the pending command
    std::optional<int> Status;
    std::optional<int> Status2; // the warning's own number
    // Refusals of the identification steps: what the instrument lacks. The
    // marks let a later step see that an earlier one was refused.
    bool MarkPasswordRefused = false;
    bool NoPositioning = false; // the positioning command goes
    bool NoAtrOrSearch = false; // ATR and search go, and their settings
    bool MarkGuideLightRefused = false;
    bool NoGuideLight = false;
    bool NoLaserPointer = false;
    bool NoAtr = false;
    bool NoEdmModes = false; // the first five EDM modes go
    bool NoTilt = false;
    std::optional<int> AngleRefused; // 1 refused, 0 taken
    std::optional<double> BatteryPercent;
    std::optional<double> Version;
    std::optional<qlonglong> SerialNumber;
    // The instrument type's letters (leading zeros off); they tell the
    // reflectorless EDM and the ATR (see NoReflectorless and NoAtrOrSearch).
    std::optional<QByteArray> InstrumentType;
    bool NoReflectorless = false; // EDM modes 2 and 3 go
    // Words 21 and 22 (the vertical completes the stored horizontal), 31.
    std::optional<double> Hz, V;
    std::optional<double> Sd;
    std::optional<double> TiltAcross, TiltAlong;
};

// What the driver's model copy and link remember from earlier steps.
struct T2ZrnContext
{
    bool passwordRefused = false; // the identify command's mark
    bool guideLightRefused = false; // the guide light's mark
    bool angleRefused = false;
};

T2ZrnReply ReadZrnReply(const QByteArray& line, const QByteArray& pending, const T2ZrnContext& context);
