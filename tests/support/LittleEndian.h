#pragma once

// Little-endian fields laid into a byte buffer, as the binary receivers the
// simulators play write them.

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace littleendian {

// The buffer grows to hold the field.
inline void putLittle(QByteArray& b, qsizetype at, std::uint64_t v, int bytes)
{
    if (b.size() < at + bytes)
        b.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A float or double by its bit pattern.
template <class T> void putBits(QByteArray& b, qsizetype at, T v)
{
    std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t> bits;
    std::memcpy(&bits, &v, sizeof bits);
    putLittle(b, at, bits, int(sizeof bits));
}

} // namespace littleendian
