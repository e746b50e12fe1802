#pragma once
// The "$@" blocks of a Pirella receiver, built field by field, for the
// driver tests and the scenarios' rover alike.

#include <QByteArray>
#include <QList>

#include <cstdint>

#include "support/LittleEndian.h"

namespace qbftest {

// One "$@" block as the receiver lays it out: sync bytes, CRC (left 0),
// id with the revision in bits 13-15, the whole length, time of week and
// week, then the fields put in by offset.
class Block
{
public:
    Block(int number, int length, int revision = 0) : m_b(length, '\0')
    {
        m_b[0] = 0x24;
        m_b[1] = 0x40;
        u2(4, unsigned(number) | (unsigned(revision) << 13));
        u2(6, unsigned(length));
    }
    Block& u1(int at, unsigned v)
    {
        qvtest::putLittle(m_b, at, v & 0xFF, 1);
        return *this;
    }
    Block& i1(int at, int v) { return u1(at, unsigned(v) & 0xFF); }
    Block& u2(int at, unsigned v)
    {
        qvtest::putLittle(m_b, at, v & 0xFFFF, 2);
        return *this;
    }
    Block& i2(int at, int v) { return u2(at, unsigned(v) & 0xFFFF); }
    Block& u4(int at, std::uint32_t v)
    {
        qvtest::putLittle(m_b, at, v, 4);
        return *this;
    }
    Block& f4(int at, float v)
    {
        qvtest::putBits(m_b, at, v);
        return *this;
    }
    Block& f8(int at, double v)
    {
        qvtest::putBits(m_b, at, v);
        return *this;
    }
    Block& text(int at, const QByteArray& t)
    {
        for (qsizetype i = 0; i < t.size(); ++i)
            u1(at + int(i), static_cast<unsigned char>(t[i]));
        return *this;
    }
    Block& time(std::uint32_t towMs, unsigned week) { return u4(8, towMs).u2(12, week); }
    operator QByteArray() const { return m_b; }
    QByteArray bytes() const { return m_b; }

private:
    QByteArray m_b;
};

// Satellite channel of the channel-status block: L1 = 12, L2 = 8.
struct Channel
{
    int number, azimuth, health, elevation, antenna;
    unsigned pvtStatus;
};

inline QByteArray channelStatus(const QList<Channel>& channels)
{
    constexpr int l1 = 12, l2 = 8;
    Block b(4013, 20 + int(channels.size()) * (l1 + l2));
    b.u1(14, unsigned(channels.size())).u1(15, l1).u1(16, l2);
    int at = 20;
    for (const Channel& c : channels) {
        b.u1(at, unsigned(c.number)).u2(at + 4, unsigned(c.azimuth)).u2(at + 6, unsigned(c.health));
        b.i1(at + 8, c.elevation).u1(at + 9, 1);
        b.u1(at + l1, unsigned(c.antenna)).u2(at + l1 + 4, c.pvtStatus);
        at += l1 + l2;
    }
    return b;
}

} // namespace qbftest
