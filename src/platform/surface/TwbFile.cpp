/*
 * Turns a list of surfaces into one block of little-endian bytes and back, with a CRC-32 over the
 * whole as its last four bytes. Encoding appends field after field to a byte array and computes
 * the checksum last. Decoding tests magic, version and checksum first, then walks the rest with a
 * bounded cursor. It compares each count with the bytes left before it sizes a vector. The
 * caller's list is filled only when every test has passed.
 */
#include "platform/surface/TwbFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tw {

namespace {

const char kMagic[8] = {'Q', 'V', 'T', 'W', 'B', '\r', '\n', '\x1a'};

void putU32(QByteArray& b, uint32_t v)
{
    // Shifting the value out byte by byte makes the file independent of the machine's byte order:
    // 0x01020304 is stored as 04 03 02 01.
    char c[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    b.append(c, 4);
}

void putF64(QByteArray& b, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    // The low half goes first, which keeps the whole double little-endian; Reader::f64 joins the
    // halves in the same order.
    putU32(b, uint32_t(v & 0xffffffffu));
    putU32(b, uint32_t(v >> 32));
}

void putText(QByteArray& b, const std::string& s)
{
    putU32(b, uint32_t(s.size()));
    b.append(s.data(), qsizetype(s.size()));
}

// A cursor over bytes it does not own, so the buffer must outlive it. m_left never exceeds what
// remains, and each read tests it before touching memory. A failed u32 moves nothing, but a failed
// f64 or text may already have consumed its first four bytes.
class Reader
{
public:
    Reader(const char* data, size_t size) : m_p(data), m_left(size) {}
    size_t left() const { return m_left; }

    bool u32(uint32_t& v)
    {
        if (m_left < 4)
            return false;
        const auto* u = reinterpret_cast<const unsigned char*>(m_p);
        v = uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
        m_p += 4;
        m_left -= 4;
        return true;
    }
    bool f64(double& d)
    {
        uint32_t lo, hi;
        if (!u32(lo) || !u32(hi))
            return false;
        const uint64_t v = (uint64_t(hi) << 32) | lo;
        std::memcpy(&d, &v, 8);
        return true;
    }
    bool text(std::string& s, size_t maxLen)
    {
        uint32_t n;
        // The length is tested against the bytes left before the copy, so a length of 200 with 50
        // bytes remaining is refused without reading on.
        if (!u32(n) || n > maxLen || n > m_left)
            return false;
        s.assign(m_p, n);
        m_p += n;
        m_left -= n;
        return s.find('\0') == std::string::npos;
    }

    void skip(size_t n)
    {
        n = std::min(n, m_left);
        m_p += n;
        m_left -= n;
    }

private:
    const char* m_p;
    size_t m_left;
};

} // namespace

uint32_t crc32(const char* data, size_t size)
{
    // Built once, at the first call. Entry i is the CRC remainder of the single byte i, which lets
    // the loop below take a byte per step instead of a bit. Starting from all ones and inverting
    // at the end is the usual CRC-32 convention; an empty input gives 0.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

QByteArray encodeTwb(const std::vector<TwbSurface>& surfaces)
{
    // One surface with faces of its own raises the whole file to version 2, and the surfaces
    // without any then write a section count of 0.
    bool faces = false;
    for (const TwbSurface& s : surfaces)
        faces = faces || !s.faces.empty();
    const uint32_t version = faces ? 2 : 1;
    QByteArray b;
    b.append(kMagic, 8);
    putU32(b, version);
    putU32(b, uint32_t(surfaces.size()));
    for (const TwbSurface& s : surfaces) {
        putText(b, s.name);
        putText(b, s.title);
        putU32(b, uint32_t(s.vertices.size()));
        for (const TwPoint& p : s.vertices) {
            putF64(b, p.x);
            putF64(b, p.y);
            putF64(b, p.z);
        }
        putU32(b, uint32_t(s.edges.size()));
        for (const auto& e : s.edges) {
            putU32(b, e.first);
            putU32(b, e.second);
        }
        if (version < 2)
            continue;
        putU32(b, s.faces.empty() ? 0 : 1);
        if (s.faces.empty())
            continue;
        putU32(b, kTwbFacesTag);
        // The byte length lets a reader pass over the section unread: 5 faces of three u32 give
        // 60.
        putU32(b, uint32_t(s.faces.size() * 12));
        for (const auto& f : s.faces)
            for (uint32_t v : f)
                putU32(b, v);
    }
    // The checksum is computed before putU32 appends it, so it covers everything except itself.
    putU32(b, crc32(b.constData(), size_t(b.size())));
    return b;
}

bool decodeTwb(const QByteArray& bytes, std::vector<TwbSurface>& surfaces, std::string& error)
{
    surfaces.clear();
    const size_t size = size_t(bytes.size());
    // Magic, version, surface count and checksum need 20 bytes. The subtractions from size below
    // rely on this minimum, being unsigned.
    if (size < 8 + 4 + 4 + 4 || std::memcmp(bytes.constData(), kMagic, 8) != 0) {
        error = "not a surface file";
        return false;
    }
    Reader crcReader(bytes.constData() + size - 4, 4);
    uint32_t stored = 0;
    crcReader.u32(stored);
    // This reader begins after the magic and stops short of the checksum, so a well-formed file
    // leaves exactly 0 bytes at the end.
    Reader r(bytes.constData() + 8, size - 8 - 4);
    uint32_t version = 0, count = 0;
    r.u32(version);
    // Tested before the checksum, so that a file of a newer format is reported by its version and
    // not as damaged.
    if (version == 0 || version > kTwbVersion) {
        error = "surface file of an unknown version " + std::to_string(version);
        return false;
    }
    if (crc32(bytes.constData(), size - 4) != stored) {
        error = "surface file is damaged (checksum)";
        return false;
    }
    // Each surface takes at least its four counts.
    if (!r.u32(count) || count > r.left() / 16) {
        error = "surface file is damaged (surface count)";
        return false;
    }
    // Filled apart from the caller's list, which was cleared above and stays empty when any later
    // test fails.
    std::vector<TwbSurface> out(count);
    for (TwbSurface& s : out) {
        uint32_t nv = 0, ne = 0;
        if (!r.text(s.name, kTwbMaxText) || s.name.empty() || !r.text(s.title, kTwbMaxText)) {
            error = "surface file is damaged (name)";
            return false;
        }
        // A vertex takes 24 bytes, so 100 bytes left allow at most 4. Once the count has passed,
        // the reads in the loop cannot run short and their results need no test; edges and faces
        // work the same way.
        if (!r.u32(nv) || nv > r.left() / 24) {
            error = "surface file is damaged (vertex count)";
            return false;
        }
        s.vertices.resize(nv);
        for (TwPoint& p : s.vertices) {
            r.f64(p.x);
            r.f64(p.y);
            r.f64(p.z);
            // An infinite or NaN coordinate can carry a correct checksum, so it has to be refused
            // by value.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                error = "surface file is damaged (vertex)";
                return false;
            }
        }
        if (!r.u32(ne) || ne > r.left() / 8) {
            error = "surface file is damaged (edge count)";
            return false;
        }
        s.edges.resize(ne);
        for (auto& e : s.edges) {
            r.u32(e.first);
            r.u32(e.second);
            // Indices count from 0: with 3 vertices, 0 to 2 are valid. A surface without vertices
            // can therefore have no edges.
            if (e.first >= nv || e.second >= nv || e.first == e.second) {
                error = "surface file is damaged (edge)";
                return false;
            }
        }
        if (version < 2)
            continue;
        uint32_t sections = 0;
        // A section has at least its tag and length, 8 bytes, which bounds the loop by the size of
        // the file.
        if (!r.u32(sections) || sections > r.left() / 8) {
            error = "surface file is damaged (section count)";
            return false;
        }
        for (uint32_t k = 0; k < sections; ++k) {
            uint32_t tag = 0, length = 0;
            if (!r.u32(tag) || !r.u32(length) || length > r.left()) {
                error = "surface file is damaged (section)";
                return false;
            }
            if (tag != kTwbFacesTag) {
                r.skip(length); // a later version's: not ours to read
                continue;
            }
            // Whole triangles only, 12 bytes each. A second section of this tag is refused once
            // the first has given triangles.
            if (length % 12 != 0 || !s.faces.empty()) {
                error = "surface file is damaged (triangles)";
                return false;
            }
            s.faces.resize(length / 12);
            for (auto& f : s.faces) {
                r.u32(f[0]);
                r.u32(f[1]);
                r.u32(f[2]);
                if (f[0] >= nv || f[1] >= nv || f[2] >= nv || f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) {
                    error = "surface file is damaged (triangle)";
                    return false;
                }
            }
        }
    }
    // The counts must account for every byte up to the checksum.
    if (r.left() != 0) {
        error = "surface file is damaged (trailing bytes)";
        return false;
    }
    surfaces = std::move(out);
    return true;
}

} // namespace tw
