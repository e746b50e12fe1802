#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstring>

// Fixed character arrays of the GNSS profile hold UTF-8. A text longer than
// the array is cut at the last whole character that fits before the
// terminating zero, so a cut never leaves half a character behind.
namespace CharText {

// Bytes of utf8 that fit in capacity - 1 without splitting a character.
inline std::size_t FittingLength(const QByteArray& utf8, std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(std::size_t(utf8.size()), capacity - 1);
    if (n < std::size_t(utf8.size())) {
        // Step back over continuation bytes (10xxxxxx) to a lead byte.
        while (n > 0 && (static_cast<unsigned char>(utf8[qsizetype(n)]) & 0xC0) == 0x80)
            --n;
    }
    return n;
}

inline void Set(char* array, std::size_t capacity, const QString& text)
{
    if (capacity == 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    const std::size_t n = FittingLength(utf8, capacity);
    std::memcpy(array, utf8.constData(), n);
    std::memset(array + n, 0, capacity - n);
}

template <std::size_t N>
void Set(char (&array)[N], const QString& text)
{
    Set(array, N, text);
}

template <std::size_t N>
QString Get(const char (&array)[N])
{
    return QString::fromUtf8(array, qsizetype(strnlen(array, N)));
}

} // namespace CharText
