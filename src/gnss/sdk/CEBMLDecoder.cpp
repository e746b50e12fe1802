/*
 * Rebuilds a value tree by recursive descent: one identifier byte picks the branch, and containers
 * call back for their children. Position, end, current container and depth are shared state that
 * Decode resets at the start. Null means failure at any level and travels up, each container
 * freeing what it had gathered.
 */
#include "gnss/sdk/CEBMLDecoder.h"

#include <bit>
#include <cstdio>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BDictionaryC.h"
#include "gnss/sdk/BListC.h"

namespace {

// The smallest element (an integer, a float, an empty string or an empty
// container) takes an identifier and a 4-byte field.
constexpr std::size_t kSmallestElement = 5;

} // namespace

BElementC* CEBMLDecoder::Decode(const std::string& input, std::size_t start)
{
    m_input = &input;
    m_pos = start;
    m_end = input.size();
    m_current = nullptr;
    m_depth = 0;
    BElementC* element = DecodeNextElement();
    // A failed decode consumes nothing: Remaining again returns everything from start on.
    if (!element)
        m_pos = start;
    return element;
}

std::string CEBMLDecoder::Remaining() const
{
    if (!m_input || m_pos >= m_end || m_end > m_input->size())
        return std::string();
    return m_input->substr(m_pos, m_end - m_pos);
}

bool CEBMLDecoder::readUInt32(std::uint32_t& value)
{
    // The position is compared first because left() is unsigned and would wrap to a huge number
    // for a start past the end.
    if (m_pos >= m_end || left() < 4)
        return false;
    value = 0;
    // Most significant byte first: 00 00 01 2C gives 300.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>((*m_input)[m_pos + std::size_t(i)]);
    m_pos += 4;
    return true;
}

bool CEBMLDecoder::readUInt64(std::uint64_t& value)
{
    // All 8 bytes are checked up front, so neither half can fail and their answers need no test.
    if (m_pos >= m_end || left() < 8)
        return false;
    std::uint32_t high = 0, low = 0;
    readUInt32(high);
    readUInt32(low);
    value = (std::uint64_t(high) << 32) | low;
    return true;
}

BElementC* CEBMLDecoder::DecodeNextElement()
{
    if (m_pos >= m_end)
        return nullptr;
    // With the top bit masked off, E9 and 69 both select 'i'.
    const int id = static_cast<unsigned char>((*m_input)[m_pos]) & 0x7F;
    ++m_pos;
    switch (id) {
    case 'i': {
        std::uint32_t v;
        if (!readUInt32(v))
            return nullptr;
        return new BAtomC(nullptr, std::bit_cast<std::int32_t>(v));
    }
    case 't': {
        std::uint32_t v;
        if (!readUInt32(v))
            return nullptr;
        return new BAtomC(nullptr, std::bit_cast<float>(v));
    }
    case 'f': {
        std::uint64_t v;
        if (!readUInt64(v))
            return nullptr;
        return new BAtomC(nullptr, std::bit_cast<double>(v));
    }
    case 's': {
        std::uint32_t n;
        // The length is held against the bytes left, so the text is complete and the position
        // cannot pass the end.
        if (!readUInt32(n) || n > left())
            return nullptr;
        auto* atom = new BAtomC(m_input->substr(m_pos, n));
        m_pos += n;
        return atom;
    }
    case 'l':
        return readList();
    case 'd':
        return readDictionary();
    default:
        if (id >= 0x20 && id < 0x7F)
            std::fprintf(stderr, "CEBMLDecoder::DecodeNextElement: unknown identifier: %c at %zu\n", id, m_pos);
        else
            std::fprintf(stderr, "CEBMLDecoder::DecodeNextElement: unknown identifier: 0x%02X at %zu\n", id, m_pos);
        return nullptr;
    }
}

BElementC* CEBMLDecoder::readList()
{
    std::uint32_t n;
    // With 12 bytes left a count of 3 is refused, as 12 / 5 admits 2. Dividing the bytes avoids a
    // product that might overflow, and the depth test bounds the recursion.
    if (!readUInt32(n) || n > left() / kSmallestElement || m_depth >= kMaxDepth)
        return nullptr;
    BElementC* outer = m_current;
    auto* list = new BListC(outer);
    list->Reserve(n);
    m_current = list;
    ++m_depth;
    bool ok = true;
    for (std::uint32_t i = 0; i < n && ok; ++i) {
        BElementC* e = DecodeNextElement();
        ok = e != nullptr;
        // Append ignores the null of a failed element and owns a good one, so deleting the list
        // below frees all that was read so far.
        list->Append(e);
    }
    --m_depth;
    // Restored ahead of the failure branch, so m_current does not keep pointing at a deleted list.
    m_current = outer;
    if (!ok) {
        delete list;
        return nullptr;
    }
    return list;
}

BElementC* CEBMLDecoder::readDictionary()
{
    std::uint32_t n;
    // Each entry is a key and a value.
    if (!readUInt32(n) || n > left() / (2 * kSmallestElement) || m_depth >= kMaxDepth)
        return nullptr;
    BElementC* outer = m_current;
    auto* dictionary = new BDictionaryC(outer);
    m_current = dictionary;
    ++m_depth;
    bool ok = true;
    for (std::uint32_t i = 0; i < n && ok; ++i) {
        BElementC* key = DecodeNextElement();
        BElementC* value = key ? DecodeNextElement() : nullptr;
        const auto* name = dynamic_cast<const BAtomC*>(key);
        if (name && value) {
            // A key of another kind than string names the empty key.
            dictionary->Set(name->StringValue(), value);
        } else {
            // The dictionary did not take this value, for instance because the key was a
            // container, so it is freed here; deleting null does nothing.
            delete value;
            ok = false;
        }
        // The key element served only for its text and still belongs to this loop in both
        // branches.
        delete key;
    }
    --m_depth;
    m_current = outer;
    if (!ok) {
        delete dictionary;
        return nullptr;
    }
    return dictionary;
}
