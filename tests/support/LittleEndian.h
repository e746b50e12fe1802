#pragma once

// Little-endian fields of the binary messages simulated receivers write and
// read, written here rather than with the program's own helpers so that a
// fault in those cannot hide in both ends of a test.

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qvtest {

inline void putLittle(QByteArray& b, qsizetype at, std::uint64_t v, int bytes)
{
    if (b.size() < at + bytes)
        b.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A float or double by its bits.
template <class T>
void putBits(QByteArray& b, qsizetype at, T v)
{
    std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t> bits;
    std::memcpy(&bits, &v, sizeof bits);
    putLittle(b, at, bits, int(sizeof bits));
}

// 0 for bytes past the end.
inline std::uint64_t getLittle(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | (at + i < b.size() ? static_cast<unsigned char>(b[at + i]) : 0u);
    return v;
}

} // namespace qvtest
