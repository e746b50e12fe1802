#pragma once

#include <array>
#include <cstdint>
#include <string>

// CRC-16/X-25 (the frame check sequence of RFC 1662): reflected polynomial
// 0x1021, preset 0xFFFF, final complement. Fed as bytes arrive, so the
// frame reader checks a header or payload without keeping it.
class CCrc16
{
public:
    void Reset() { m_register = 0xFFFF; }
    // A count of zero or less changes nothing.
    void Update(const void* bytes, int count);
    void UpdateString(const std::string& bytes);
    void Finish() { m_register = std::uint16_t(~m_register); }
    std::uint16_t Value() const { return m_register; }

    static const std::array<std::uint16_t, 256>& Table();

private:
    void feed(const unsigned char* bytes, std::size_t count);

    std::uint16_t m_register = 0xFFFF;
};
