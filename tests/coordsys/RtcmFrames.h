/*
 * Packs raw integer field values into the bit layouts of messages 1021 to 1027, wraps a body in a
 * frame and hands it to the decoder under test. A test fills a DatumRaw or GridRaw, or passes raw
 * values directly, and a body function writes them through Bits in wire order. After that, frame
 * adds the header and checksum, and feed passes the bytes to the set. The body functions expect
 * message units, so metres, degrees and scale factors have to go through the raw helpers first.
 */
#pragma once
// Builds RTCM 3 transformation frames bit by bit for the tests.

#include "coordsys/RTCMTransformation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rtcmtest {

// Fields are packed without gaps. m_Bytes holds m_Count / 8 bytes, rounded up, and the unused low
// bits of the last byte stay zero.
class Bits
{
public:
    Bits& put(std::uint64_t v, int width)
    {
        // The top bit goes out first and bits above width are dropped silently: put(5, 3) on an
        // empty object gives the byte 0xA0.
        for (int i = width - 1; i >= 0; --i) {
            if (m_Count % 8 == 0)
                m_Bytes.push_back(0);
            if ((v >> i) & 1u)
                m_Bytes.back() |= (unsigned char)(0x80u >> (m_Count % 8));
            ++m_Count;
        }
        return *this;
    }
    // Two's complement of v in width bits.
    Bits& sput(std::int64_t v, int width) { return put(std::uint64_t(v) & mask(width), width); }
    Bits& text(const std::string& s, int counterWidth = 5)
    {
        // The size must fit the counter, 31 characters for 5 bits, because put would cut the count
        // while the loop still writes every character.
        put(s.size(), counterWidth);
        for (unsigned char c : s)
            put(c, 8);
        return *this;
    }
    const std::vector<unsigned char>& bytes() const { return m_Bytes; }
    std::size_t bitCount() const { return m_Count; }

private:
    // Shifting a 64-bit value by 64 is undefined, hence the separate result for full width.
    static std::uint64_t mask(int width) { return width >= 64 ? ~0ull : ((1ull << width) - 1); }
    std::vector<unsigned char> m_Bytes;
    std::size_t m_Count = 0;
};

// A whole frame around a body (message number first).
inline std::vector<unsigned char> frame(const std::vector<unsigned char>& body)
{
    std::vector<unsigned char> f;
    f.reserve(body.size() + 6);
    f.push_back(0xD3);
    // The length is a 10-bit number split over two bytes, so a body may have at most 1023 bytes.
    f.push_back((unsigned char)((body.size() >> 8) & 0x03));
    f.push_back((unsigned char)(body.size() & 0xFF));
    f.insert(f.end(), body.begin(), body.end());
    // The checksum covers header and body, so it is taken before its own three bytes are appended,
    // high byte first.
    const std::uint32_t crc = CRTCMTransformaitonMessages::Crc24q(f.data(), f.size());
    f.push_back((unsigned char)(crc >> 16));
    f.push_back((unsigned char)(crc >> 8));
    f.push_back((unsigned char)crc);
    return f;
}

// Raw field values of a datum message (1021, or 1022 with the origin).
struct DatumRaw
{
    std::string source = "ETRF89", target = "DHDN";
    unsigned id = 1, utilized = 0, plate = 0, computation = 1, height = 0;
    std::int64_t lat0 = 0, lon0 = 0;
    unsigned latExt = 0, lonExt = 0;
    std::int64_t dx = 0, dy = 0, dz = 0, r1 = 0, r2 = 0, r3 = 0, ds = 0;
    std::int64_t xp = 0, yp = 0, zp = 0;
    std::uint64_t as = 0, bs = 0, at = 0, bt = 0;
    unsigned hq = 0, vq = 0;
};

inline std::vector<unsigned char> datumBody(int number, const DatumRaw& r)
{
    Bits b;
    b.put(number, 12).text(r.source).text(r.target).put(r.id, 8).put(r.utilized, 10).put(r.plate, 5);
    b.put(r.computation, 4).put(r.height, 2).sput(r.lat0, 19).sput(r.lon0, 20).put(r.latExt, 14).put(r.lonExt, 14);
    b.sput(r.dx, 23).sput(r.dy, 23).sput(r.dz, 23).sput(r.r1, 32).sput(r.r2, 32).sput(r.r3, 32).sput(r.ds, 25);
    if (number == 1022)
        b.sput(r.xp, 35).sput(r.yp, 35).sput(r.zp, 35);
    b.put(r.as, 24).put(r.bs, 25).put(r.at, 24).put(r.bt, 25).put(r.hq, 3).put(r.vq, 3);
    return b.bytes();
}

// Raw axes for an ellipsoid given in metres.
inline std::uint64_t rawMajor(double a) { return std::uint64_t((a - 6370000.0) * 1000.0 + 0.5); }
// Adding 0.5 turns the cast's truncation into rounding: 6356752.314 gives 6752314. b must not lie
// below the 6350000 m offset, as the result is unsigned.
inline std::uint64_t rawMinor(double b) { return std::uint64_t((b - 6350000.0) * 1000.0 + 0.5); }

// A seven-parameter shift from WGS 84 to a Bessel datum, heights shifted.
inline DatumRaw besselShift()
{
    DatumRaw d;
    d.computation = 1;
    d.height = 1;
    d.dx = -582000;   // mm
    d.dy = -105000;
    d.dz = -414000;
    d.r1 = -51000;    // units of 0.00002"
    d.r2 = -17500;
    d.r3 = 153500;
    d.ds = -829900;   // units of 0.00001 ppm
    d.as = rawMajor(6378137.0);
    d.bs = rawMinor(6356752.314);
    d.at = rawMajor(6377397.155);
    d.bt = rawMinor(6356078.963);
    return d;
}

struct GridRaw
{
    unsigned id = 1, horizontal = 1, vertical = 1;
    std::int64_t origin1 = 0;
    std::uint64_t origin2 = 0;   // signed for 1023, unsigned for 1024
    unsigned spacing1 = 1, spacing2 = 1;
    std::int64_t mean1 = 0, mean2 = 0, meanHeight = 0;
    std::int64_t r1[16] = {}, r2[16] = {}, rh[16] = {};
    unsigned hMethod = 0, vMethod = 0, hq = 0, vq = 0, mjd = 0;
};

inline std::vector<unsigned char> gridBody(int number, const GridRaw& g)
{
    const bool plane = number == 1024;
    Bits b;
    b.put(number, 12).put(g.id, 8).put(g.horizontal, 1).put(g.vertical, 1);
    if (plane)
        b.sput(g.origin1, 25).put(g.origin2, 26).put(g.spacing1, 12).put(g.spacing2, 12).sput(g.mean1, 10).sput(g.mean2, 10);
    else
        b.sput(g.origin1, 21).sput(std::int64_t(g.origin2), 22).put(g.spacing1, 12).put(g.spacing2, 12).sput(g.mean1, 8).sput(g.mean2, 8);
    b.sput(g.meanHeight, 15);
    // The three residuals of a point lie side by side, 27 bits per point and 432 bits for the
    // grid.
    for (int i = 0; i < 16; ++i)
        b.sput(g.r1[i], 9).sput(g.r2[i], 9).sput(g.rh[i], 9);
    b.put(g.hMethod, 2).put(g.vMethod, 2).put(g.hq, 3).put(g.vq, 3).put(g.mjd, 6);
    return b.bytes();
}

// Angles of the projection messages in their units of 0.000000011 degrees.
inline std::int64_t rawAngle(double degrees)
{
    // The cast truncates toward zero, so the half unit takes the sign of v. 9 degrees is
    // 818181818.18 units and becomes 818181818.
    const double v = degrees / 0.000000011;
    return std::int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

inline std::vector<unsigned char> tmBody(unsigned id, unsigned type, std::int64_t lat, std::int64_t lon,
                                         std::uint64_t scale, std::uint64_t east, std::int64_t north)
{
    Bits b;
    // 90 degrees is about 8.18e9 units and fits 34 signed bits; 180 degrees is about 16.4e9 and
    // needs 35.
    b.put(1025, 12).put(id, 8).put(type, 6).sput(lat, 34).sput(lon, 35).put(scale, 30).put(east, 36).sput(north, 35);
    return b.bytes();
}

inline std::vector<unsigned char> lccBody(unsigned id, unsigned type, std::int64_t lat, std::int64_t lon,
                                          std::int64_t p1, std::int64_t p2, std::uint64_t east, std::int64_t north)
{
    Bits b;
    b.put(1026, 12).put(id, 8).put(type, 6).sput(lat, 34).sput(lon, 35).sput(p1, 34).sput(p2, 34).put(east, 36).sput(north, 35);
    return b.bytes();
}

inline std::vector<unsigned char> omBody(unsigned id, unsigned type, unsigned rect, std::int64_t lat, std::int64_t lon,
                                         std::uint64_t az, std::int64_t diff, std::uint64_t scale, std::uint64_t east,
                                         std::int64_t north)
{
    Bits b;
    b.put(1027, 12).put(id, 8).put(type, 6).put(rect, 1).sput(lat, 34).sput(lon, 35).put(az, 35).sput(diff, 26);
    b.put(scale, 30).put(east, 36).sput(north, 35);
    return b.bytes();
}

// Scale factor k in the units of the projection messages.
inline std::uint64_t rawScale(double k) { return std::uint64_t((k * 1e6 - 993000.0) / 0.00001 + 0.5); }

inline int feed(CRTCMTransformaitonMessages& set, const std::vector<unsigned char>& bytes)
{
    return set.InputData(bytes.data(), int(bytes.size()));
}

} // namespace rtcmtest
