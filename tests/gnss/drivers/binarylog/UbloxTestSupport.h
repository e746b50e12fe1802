#pragma once

// UBX frames as the u-blox receivers send them.

#include <QByteArray>

#include <cstdint>

#include "gnss/drivers/binarylog/G2ublox.h"

namespace ublox {

inline void put(QByteArray& b, int at, std::int64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A NAV-PVT frame: 48.1173 N, 11.5166667 E, 545.4 m, of that fix type and
// those flags.
inline QByteArray pvt(int fixType, int flags, int numSv = 12)
{
    QByteArray p(92, '\0');
    put(p, 4, 2020, 2);
    p[6] = 5; p[7] = 17; p[8] = 10; p[9] = 20; p[10] = 30;
    p[20] = char(fixType);
    p[21] = char(flags);
    p[23] = char(numSv);
    put(p, 24, 115166667, 4);  // 11.5166667 E
    put(p, 28, 481173000, 4);  // 48.1173 N
    put(p, 32, 545400, 4);     // 545.4 m
    put(p, 40, 14, 4);
    put(p, 44, 21, 4);
    put(p, 60, 1500, 4);
    put(p, 64, 8440000, 4);
    return G2ublox::Frame(0x01, 0x07, p);
}

} // namespace ublox
