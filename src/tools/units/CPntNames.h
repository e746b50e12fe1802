#pragma once

#include <QString>

// Point-name helpers. Names order "naturally": runs of digits compare by
// their number, other runs by letters without regard to case, so 9 < 10 <
// A2 < a10 < B.
class CPntNames
{
public:
    // The name with its trailing number stepped by step (a name without one
    // counts as ending in 0; leading zeros keep the width). The result always
    // differs from the name: a step of 0 counts as 1, and a step that would
    // take the number below 0 is applied upwards instead, so loops that step
    // until a free name is found always end.
    static QString IncrementName(const QString& name, int step);

    // Negative, zero or positive as a sorts before, with or after b. Names
    // that differ only in case or leading zeros still order (never 0).
    static int CompareNames(const QString& a, const QString& b);
    static int CompareNames(QStringView a, QStringView b);
    // A range of point IDs: an empty maximum leaves it open, else the
    // minimum sorts before it.
    static bool IsRangeValid(const QString& minimum, const QString& maximum);

    // True when lower <= name <= upper in name order; an empty bound is open.
    static bool IsInList(const QString& name, const QString& lower, const QString& upper);

    // Range text: items separated by commas; an item is a name, a range
    // "low-high", or "All" (any case) for every name. Empty text covers nothing.
    static bool IsInRange(const QString& name, const QString& rangeText);
};
