#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gnss/sdk/BDecoderC.h"

// Reads one value tree in the binary form that CEBMLEncoder writes; bit 7
// of an identifier is ignored. It reads the caller's string in place, which
// must live and stay unchanged while Decode and Remaining use it. It never
// reads past the end, refuses counts that the bytes left cannot hold before
// it reserves room for them, limits nesting as the text decoder does, and a
// failure frees everything the decode made. An unknown identifier is
// reported on standard error by value and position only: payloads carry
// modem PINs and caster passwords.
class CEBMLDecoder : public BDecoderC
{
public:
    BElementC* Decode(const std::string& input, std::size_t start) override;
    std::string Remaining() const override;
    std::size_t Position() const override { return m_pos; }

private:
    BElementC* DecodeNextElement();
    BElementC* readList();
    BElementC* readDictionary();
    bool readUInt32(std::uint32_t& value);
    bool readUInt64(std::uint64_t& value);
    std::size_t left() const { return m_end - m_pos; }

    const std::string* m_input = nullptr;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    BElementC* m_current = nullptr;
    int m_depth = 0;
};
