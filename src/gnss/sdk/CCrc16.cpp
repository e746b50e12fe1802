/*
 * Computes a CRC byte by byte from a 256-entry table built at compile time. Both public updates
 * end in feed, and the register carries over between calls, so input split into pieces gives the
 * same value.
 */
#include "gnss/sdk/CCrc16.h"

namespace {

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // 0x8408 is 0x1021 with its bits reversed, since the low bit leaves first; entry 1 comes
        // out as 0x1189.
        unsigned r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ 0x8408 : r >> 1;
        table[i] = std::uint16_t(r);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = makeTable();

} // namespace

const std::array<std::uint16_t, 256>& CCrc16::Table() { return kTable; }

void CCrc16::feed(const unsigned char* bytes, std::size_t count)
{
    // From 0xFFFF a zero byte selects entry 255, 0x0F78, and leaves 0x0F78 ^ 0x00FF = 0x0F87.
    for (std::size_t i = 0; i < count; ++i)
        m_register = std::uint16_t(kTable[(bytes[i] ^ m_register) & 0xFF] ^ (m_register >> 8));
}

void CCrc16::Update(const void* bytes, int count)
{
    if (count > 0 && bytes)
        feed(static_cast<const unsigned char*>(bytes), std::size_t(count));
}

void CCrc16::UpdateString(const std::string& bytes)
{
    feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
