#pragma once

// The frames and sentences the KQ GEO receivers send.

#include <QByteArray>

#include <cstring>

#include "gnss/drivers/keyvalue/G2KQGEO.h"

namespace kqtest {

inline QByteArray frame(int command, const QByteArray& payload)
{
    return kqgeo::BuildFrame(command, payload);
}
inline QByteArray ack(int command)
{
    return frame(command, QByteArray(1, '\0'));
}

inline QByteArray nmea(const QByteArray& body)
{
    QByteArray s = "$" + body;
    unsigned char x = 0;
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    return s + "*" + QByteArray::number(x, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

inline QByteArray gga(const char* quality, const char* altitude = "100.0", const char* separation = "-30.5")
{
    return nmea(QByteArray("GNGGA,123519.00,4807.038,N,01131.000,E,") + quality + ",08,0.9," + altitude + ",M," +
                separation + ",M,1.5,0117");
}

inline void putFloat(QByteArray& b, int at, float v)
{
    std::memcpy(b.data() + at, &v, 4);
}
inline void putDouble(QByteArray& b, int at, double v)
{
    std::memcpy(b.data() + at, &v, 8);
}

inline QByteArray sensor(float heading, float tiltX, float tiltY)
{
    QByteArray p(40, '\0');
    putDouble(p, 0, 48.1);
    putDouble(p, 8, 11.5);
    putFloat(p, 16, 520.25f);
    putFloat(p, 20, tiltX);
    putFloat(p, 24, tiltY);
    putFloat(p, 28, heading);
    return frame(130, p);
}

} // namespace kqtest
