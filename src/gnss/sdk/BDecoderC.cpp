#include "gnss/sdk/BDecoderC.h"

#include <cstdint>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BDictionaryC.h"
#include "gnss/sdk/BListC.h"
#include "gnss/sdk/NumberText.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

BElementC* BDecoderC::Decode(const std::string& input, std::size_t start)
{
    m_input = input;
    m_pos = start;
    m_error = false;
    m_current = nullptr;
    m_depth = 0;
    BElementC* element = decodeElement();
    m_current = nullptr;
    if (m_error || !element) {
        delete element;
        m_pos = start;
        return nullptr;
    }
    return element;
}

std::string BDecoderC::Remaining() const { return m_pos < m_input.size() ? m_input.substr(m_pos) : std::string(); }

BElementC* BDecoderC::decodeElement()
{
    if (atEnd()) {
        m_error = true;
        return nullptr;
    }
    const char c = at();
    if (c == 'd' || c == 'l') {
        if (m_depth >= kMaxDepth) {
            m_error = true;
            return nullptr;
        }
        BElementC* outer = m_current;
        ++m_depth;
        BElementC* result;
        if (c == 'd') {
            auto* d = new BDictionaryC(outer);
            m_current = d;
            result = decodeDictionary(d);
        } else {
            auto* l = new BListC(outer);
            m_current = l;
            result = decodeList(l);
        }
        --m_depth;
        m_current = outer;
        return result;
    }
    if (c == 'e') {
        ++m_pos;
        return nullptr;
    }
    if (c == 'i')
        return decodeInt();
    if (c == 'f' || c == 't')
        return decodeReal(c == 't');
    if (isDigit(c))
        return decodeString();
    m_error = true;
    ++m_pos;
    return nullptr;
}

BElementC* BDecoderC::decodeInt()
{
    ++m_pos;
    const bool negative = !atEnd() && at() == '-';
    if (negative)
        ++m_pos;
    // A value outside 32 bits is refused rather than wrapped into another.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    while (!atEnd() && at() != 'e') {
        if (!isDigit(at())) {
            m_error = true;
            return nullptr;
        }
        magnitude = magnitude * 10 + std::uint64_t(at() - '0');
        if (magnitude > limit) {
            m_error = true;
            return nullptr;
        }
        ++m_pos;
    }
    if (atEnd()) {
        m_error = true;
        return nullptr;
    }
    ++m_pos;
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    return new BAtomC(m_current, int(value));
}

BElementC* BDecoderC::decodeString()
{
    // The count can never exceed the input, so it is checked as it grows
    // and cannot wrap into a small one.
    std::uint64_t count = 0;
    while (!atEnd() && at() != ':') {
        if (!isDigit(at())) {
            m_error = true;
            return nullptr;
        }
        count = count * 10 + std::uint64_t(at() - '0');
        if (count > m_input.size()) {
            m_error = true;
            return nullptr;
        }
        ++m_pos;
    }
    if (atEnd()) {
        m_error = true;
        return nullptr;
    }
    ++m_pos;
    if (count > m_input.size() - m_pos) {
        m_error = true;
        return nullptr;
    }
    auto* atom = new BAtomC(m_current, m_input.substr(m_pos, std::size_t(count)));
    m_pos += std::size_t(count);
    return atom;
}

BElementC* BDecoderC::decodeReal(bool isFloat)
{
    ++m_pos;
    // The number's first byte is taken whatever it is; an 'e' after it ends it.
    const std::size_t start = m_pos;
    const std::size_t end = start < m_input.size() ? m_input.find('e', start + 1) : std::string::npos;
    if (end == std::string::npos) {
        m_error = true;
        return nullptr;
    }
    const std::string text = m_input.substr(start, end - start);
    m_pos = end + 1;
    if (isFloat)
        return new BAtomC(m_current, sdknumber::ScanFloat(text));
    return new BAtomC(m_current, sdknumber::ScanDouble(text));
}

BElementC* BDecoderC::decodeDictionary(BDictionaryC* dictionary)
{
    ++m_pos;
    bool closed = false;
    while (!m_error && !atEnd()) {
        BElementC* key = decodeElement();
        if (!key) {
            closed = !m_error;
            break;
        }
        const auto* name = dynamic_cast<const BAtomC*>(key);
        if (!name || name->GetKind() != BAtomC::KIND_STRING) {
            m_error = true;
            delete key;
            break;
        }
        BElementC* value = decodeElement();
        if (!value) {
            m_error = true;
            delete key;
            break;
        }
        dictionary->Set(name->StringValue(), value);
        delete key;
    }
    if (!closed)
        m_error = true;
    if (m_error) {
        delete dictionary;
        return nullptr;
    }
    return dictionary;
}

BElementC* BDecoderC::decodeList(BListC* list)
{
    ++m_pos;
    while (!m_error && !atEnd()) {
        BElementC* element = decodeElement();
        if (!element)
            break;
        list->Append(element);
    }
    // A list cut off by the end of the input counts as complete; an error
    // inside it reaches Decode through the flag, which frees the whole tree.
    return list;
}
