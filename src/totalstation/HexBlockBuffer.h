#pragma once

#include <cstdint>

// The data block of an instrument reply, sent as text with two hexadecimal
// characters per byte. The reply parser clears it on the first such reply
// and stores character pair n into byte n.
struct HexBlockBuffer
{
    static constexpr int Size = 3600;

    std::uint8_t data[Size];
    // One more than the highest position written so far.
    std::uint16_t length;

    // All bytes and the length to 0; a new buffer needs this before use.
    void Clear();
    // Stores one byte from its two characters. The position comes from the
    // length of an instrument reply, so it is checked here: a position
    // outside the buffer is refused (0, nothing written, length unchanged).
    // 1 when stored.
    int SetByteFromHex(int position, char high, char low);
    // 1-9, A-F and a-f give their values; every other character, 0
    // included, gives 0.
    static int HexDigitValue(char c);
};
