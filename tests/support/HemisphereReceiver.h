#pragma once

// A Hemisphere receiver's answers to its "$J" command lines and its binary
// position message ("$BIN" message 1), for the driver tests' scripted
// receiver and the scenarios' rover alike.

#include <QByteArray>
#include <QMap>

#include <optional>

#include "support/LittleEndian.h"
#include "support/ScriptedLineReplies.h"

namespace hemisphere {

struct Bin1
{
    int week = 1481;
    double seconds = 108094.0;
    double lat = 35.872934655, lon = 138.389812890;
    float height = 1009.5f;
    float north = 0, east = 0, up = 0, residual = 0;
    int mode = 4;
    int age = 0, extendedAge = 0, satellites = 8;
};

using littleendian::putBits;
using littleendian::putLittle;

// "$BIN", id, length, the data, the sum of the data bytes, CR LF.
inline QByteArray binBlock(int id, const QByteArray& data)
{
    QByteArray b("$BIN");
    putLittle(b, 4, unsigned(id), 2);
    putLittle(b, 6, unsigned(data.size()), 2);
    b += data;
    unsigned sum = 0;
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    putLittle(b, b.size(), sum & 0xFFFF, 2);
    return b + "\r\n";
}

inline QByteArray bin1(const Bin1& p)
{
    QByteArray d(52, '\0');
    d[0] = char(p.age);
    d[1] = char(p.satellites);
    putLittle(d, 2, unsigned(p.week), 2);
    putBits(d, 4, p.seconds);
    putBits(d, 12, p.lat);
    putBits(d, 20, p.lon);
    putBits(d, 28, p.height);
    putBits(d, 32, p.north);
    putBits(d, 36, p.east);
    putBits(d, 40, p.up);
    putBits(d, 44, p.residual);
    putLittle(d, 48, unsigned(p.mode), 2);
    putLittle(d, 50, unsigned(p.extendedAge), 2);
    return binBlock(1, d);
}

// The receiver's side: every "$J" line answered "$>", the queries with what a
// receiver reports; replies set per command win ("" leaves it unanswered).
// Relayed commands are answered behind the same prefix.
// Set replies before the receiver starts, or through set() once it runs.
struct Receiver : ScriptedLineReplies
{
    QByteArray port = "PORTA";

    QByteArray respond(const QByteArray& line) const
    {
        if (line.isEmpty())
            return {};
        if (std::optional<QByteArray> reply = scripted(line))
            return *reply;
        static const QByteArray kRelay = "$JRELAY,PORTC,$";
        if (line.startsWith(kRelay))
            return "$JRELAY,PORTC,$>" + line.mid(kRelay.size());
        if (line == "$JSHOW,THISPORT")
            return "$>JSHOW,THISPORT," + port;
        if (line == "$JI")
            return "$>JI,810884,1,3,09102003,01/01/1900,01/01/3003,6.1Aa01,46";
        if (line == "$JT")
            return "$>JT,SX2i";
        if (line == "$JK,SHOW")
            return "$>JK,01/01/3003,0,1E,OPT=,20HZ";
        if (line == "$JRTK,17")
            return "$>JRTK,17,35.872934,138.389812,1009.479,LOCAL";
        if (line == "$JPRN,EXCLUDE")
            return "$>JPRN,EXCLUDE,GPS,NONE,GLO,NONE,GAL,ALL,BDS,NONE";
        if (line == "$JDIFFX,INCLUDE")
            return "$>JDIFFX,INCLUDE,SBAS,ATLAS";
        if (line.startsWith("$JFLASH,"))
            return "$>JFLASH," + line.mid(8);
        if (line.startsWith("$JBAUD,"))
            return "$>JBAUD," + line.mid(7);
        if (line.startsWith("$JRTK,"))
            return "$>JRTK," + line.split(',').value(1) + ",OK";
        if (line.startsWith("$J"))
            return "$>";
        return {};
    }
};

} // namespace hemisphere
