#pragma once

// What both Hemisphere driver classes send and read alike.

#include <QByteArray>
#include <QString>

#include <cstdio>

#include "gnss/core/G2DateTime.h"

class G2Base;
class G2DataHardware;
class G2DataLBandInfo;

namespace hemisphere {

// A command line as the receiver's documentation writes it (printf forms);
// longer than a command may be: empty, and so never sent whole.
template <class... Args> QByteArray Printed(const char* format, Args... args)
{
    char line[2001];
    const int n = std::snprintf(line, sizeof line, format, args...);
    return n < 0 || n >= int(sizeof line) ? QByteArray() : QByteArray(line, n);
}

// "$JMASK,<mask>" with the working profile's selected mask; 1 always.
int SetProfileMask(G2Base& driver, int overLimit);
// "$JMASK,<mask>" and the driver's mask kept when accepted (1), else 0. A
// mask over 60 is not sent and gives overLimit.
int SendMask(G2Base& driver, unsigned mask, int overLimit);
// "$>JI": the receiver's identity and versions.
void ReadReceiverInfo(const QString& line, G2DataHardware& hardware, G2DataLBandInfo& lband);
// "$>JLBEAM,Sent ...": commanded and used frequency and the symbol rate.
// withAuto: field 10 "AUTO" makes the commanded frequency 0.
void ReadBeamInUse(const QString& line, bool withAuto, G2DataLBandInfo& lband);
// month/day/year; false, *out untouched, when a part is missing.
bool ReadServiceDate(QString text, G2DateTime* out);

} // namespace hemisphere
