#pragma once

// What a Pellago receiver writes: its binary logs with their CRC-32 and its
// NMEA sentences, and the driver with a command set as if just sent.

#include <QByteArray>

#include <cstring>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/keyvalue/G2Pellago.h"

namespace pellago {

class Parser : public G2Pellago
{
public:
    using G2Pellago::G2Pellago;
    ~Parser() override { Shutdown(); }
    void pend(const QByteArray& command) { SetLastCommand(command.constData(), int(command.size())); }
    // The parser's verdict for one frame, -1 when it released nothing.
    int feed(const QByteArray& frame)
    {
        int verdict = 2;
        const int r = ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        return r == 1 ? verdict : -1;
    }
    G2Data published()
    {
        G2Data d;
        GetData(d);
        return d;
    }
};

// Sync, a 28-byte header, the body and its CRC-32.
inline QByteArray frame(int id, int week, std::uint32_t ms, const QByteArray& body)
{
    using H = G2BaseHelpers;
    QByteArray f(28, '\0');
    f[0] = char(0xAA);
    f[1] = char(0x44);
    f[2] = char(0x12);
    f[3] = char(28);
    H::WriteUInt16(f, 4, unsigned(id), ByteOrder::Little);
    H::WriteUInt16(f, 8, unsigned(body.size()), ByteOrder::Little);
    H::WriteUInt16(f, 14, unsigned(week), ByteOrder::Little);
    H::WriteUInt32(f, 16, ms, ByteOrder::Little);
    f += body;
    QByteArray crc;
    H::WriteUInt32(crc, 0, H::Crc32(f), ByteOrder::Little);
    return f + crc;
}

inline void putFloat(QByteArray& b, qsizetype at, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    G2BaseHelpers::WriteUInt32(b, at, bits, ByteOrder::Little);
}

inline QByteArray bestPos(std::uint32_t status, std::uint32_t type, double lat, double lon, double height,
                          float undulation, int satellites, int week, std::uint32_t ms, float age)
{
    using H = G2BaseHelpers;
    QByteArray b(72, '\0');
    H::WriteUInt32(b, 0, status, ByteOrder::Little);
    H::WriteUInt32(b, 4, type, ByteOrder::Little);
    H::WriteDouble(b, 8, lat, ByteOrder::Little);
    H::WriteDouble(b, 16, lon, ByteOrder::Little);
    H::WriteDouble(b, 24, height, ByteOrder::Little);
    putFloat(b, 32, undulation);
    putFloat(b, 40, 0.01f);
    putFloat(b, 44, 0.02f);
    putFloat(b, 48, 0.03f);
    putFloat(b, 56, age);
    b[64] = char(satellites);
    b[65] = char(satellites);
    return frame(42, week, ms, b);
}

inline QByteArray refStation(std::uint32_t status, double x, double y, double z, std::uint32_t health,
                             std::uint32_t type, const char* id)
{
    using H = G2BaseHelpers;
    QByteArray b(44, '\0');
    H::WriteUInt32(b, 0, status, ByteOrder::Little);
    H::WriteDouble(b, 4, x, ByteOrder::Little);
    H::WriteDouble(b, 12, y, ByteOrder::Little);
    H::WriteDouble(b, 20, z, ByteOrder::Little);
    H::WriteUInt32(b, 28, health, ByteOrder::Little);
    H::WriteUInt32(b, 32, type, ByteOrder::Little);
    std::memcpy(b.data() + 36, id, std::min<std::size_t>(std::strlen(id), 5));
    return frame(175, 2000, 0, b);
}

// 47 22.5 N, 8 30.0 W, 500 m above the geoid, 48 m separation, station 0012.
inline QByteArray gga(int quality, int age)
{
    QByteArray s = "$GPGGA,120000.00,4722.5000,N,00830.0000,W," + QByteArray::number(quality) + ",11,0.9,500.0,M,48.0,M," +
                   (age ? QByteArray::number(age) : QByteArray()) + ",0012";
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

} // namespace pellago
