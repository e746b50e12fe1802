#pragma once

#include <cstring>

// The receive buffer of the scanners that keep a fixed number of bytes: a
// block is appended after dropping just enough of the oldest bytes, and a
// block longer than the buffer leaves only its own last bytes.
inline void AppendBounded(char* buffer, int capacity, int& fill, const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    if (length > capacity) {
        std::memcpy(buffer, bytes + (length - capacity), std::size_t(capacity));
        fill = capacity;
        return;
    }
    if (fill + length > capacity) {
        const int drop = fill + length - capacity;
        std::memmove(buffer, buffer + drop, std::size_t(fill - drop));
        fill -= drop;
    }
    std::memcpy(buffer + fill, bytes, std::size_t(length));
    fill += length;
}
