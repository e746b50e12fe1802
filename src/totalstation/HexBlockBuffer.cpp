#include "totalstation/HexBlockBuffer.h"

#include <cstring>

void HexBlockBuffer::Clear()
{
    std::memset(data, 0, sizeof data);
    length = 0;
}

int HexBlockBuffer::HexDigitValue(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

int HexBlockBuffer::SetByteFromHex(int position, char high, char low)
{
    if (position < 0 || position >= Size)
        return 0;
    data[position] = std::uint8_t((HexDigitValue(high) * 16 + HexDigitValue(low)) & 0xFF);
    if (length <= position)
        length = std::uint16_t(position + 1);
    return 1;
}
