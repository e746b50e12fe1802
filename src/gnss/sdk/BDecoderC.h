#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class BElementC;
class BDictionaryC;
class BListC;

// Reads one value tree in the bencode form that BEncoderC writes. Lenient
// where senders are sloppy: leading zeros, "ie" as 0, a list that the input
// ends before its 'e'. Every other flaw fails the whole decode: the result
// is null, the position is the start again and nothing made is kept.
// Received payloads are outside input, so nesting is limited and counts are
// checked against the bytes that are really there.
class BDecoderC
{
public:
    // Deeper containers fail the decode instead of the stack.
    static constexpr int kMaxDepth = 64;

    BDecoderC() = default;
    virtual ~BDecoderC() = default;
    BDecoderC(const BDecoderC&) = delete;
    BDecoderC& operator=(const BDecoderC&) = delete;

    // The element at start, owned by the caller, or null. Bytes after it
    // are left unread. A lone 'e' gives null too.
    virtual BElementC* Decode(const std::string& input, std::size_t start);
    // The input from the position on.
    virtual std::string Remaining() const;
    virtual std::size_t Position() const { return m_pos; }

private:
    BElementC* DecodeElement();
    BElementC* DecodeInt();
    BElementC* DecodeString();
    BElementC* DecodeDouble() { return decodeReal(false); }
    BElementC* DecodeFloat() { return decodeReal(true); }
    BElementC* DecodeDictionary(BDictionaryC* dictionary);
    BElementC* DecodeList(BListC* list);
    BElementC* decodeReal(bool isFloat);
    // Decimal digits up to the stop byte, which is passed; false, with the
    // error flag set, for another byte, the end, or a value above limit.
    bool readNumber(char stop, std::uint64_t limit, std::uint64_t& value);
    bool atEnd() const { return m_pos >= m_input.size(); }
    char at() const { return m_input[m_pos]; }

    std::string m_input;
    std::size_t m_pos = 0;
    bool m_error = false;
    BElementC* m_current = nullptr;
    int m_depth = 0;
};
