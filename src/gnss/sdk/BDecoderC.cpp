/*
 * Parses by recursive descent: Decode resets the state, and DecodeElement picks a reader from the
 * first byte and calls itself through the container readers. A null element means either a closing
 * 'e' or a failure, and only m_error tells them apart. m_current is the container being filled and
 * becomes the parent of whatever is created next. The position moves forward as bytes are
 * consumed, and Decode puts it back on failure.
 */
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
    BElementC* element = DecodeElement();
    m_current = nullptr;
    // A lone 'e' arrives here as null without the error flag, so both conditions are needed.
    // Resetting the position makes Remaining give everything from start again.
    if (m_error || !element) {
        delete element;
        m_pos = start;
        return nullptr;
    }
    return element;
}

std::string BDecoderC::Remaining() const { return m_pos < m_input.size() ? m_input.substr(m_pos) : std::string(); }

BElementC* BDecoderC::DecodeElement()
{
    if (atEnd()) {
        m_error = true;
        return nullptr;
    }
    const char c = at();
    if (c == 'd' || c == 'l') {
        // Containers nested 64 deep are accepted; the 65th fails before anything is allocated for
        // it.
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
            result = DecodeDictionary(d);
        } else {
            auto* l = new BListC(outer);
            m_current = l;
            result = DecodeList(l);
        }
        --m_depth;
        // Restoring the outer container links later siblings to it: in "li1eli2eei3e", the 3
        // belongs to the outer list again.
        m_current = outer;
        return result;
    }
    if (c == 'e') {
        ++m_pos;
        return nullptr;
    }
    if (c == 'i')
        return DecodeInt();
    if (c == 'f')
        return DecodeDouble();
    if (c == 't')
        return DecodeFloat();
    if (isDigit(c))
        return DecodeString();
    m_error = true;
    ++m_pos;
    return nullptr;
}

bool BDecoderC::readNumber(char stop, std::uint64_t limit, std::uint64_t& value)
{
    value = 0;
    while (!atEnd() && at() != stop) {
        if (!isDigit(at())) {
            m_error = true;
            return false;
        }
        value = value * 10 + std::uint64_t(at() - '0');
        // Checking after each digit keeps value at no more than ten times the limit plus 9, so
        // with the limits used here the 64-bit sum cannot wrap before it is refused.
        if (value > limit) {
            m_error = true;
            return false;
        }
        ++m_pos;
    }
    if (atEnd()) {
        m_error = true;
        return false;
    }
    ++m_pos;
    return true;
}

BElementC* BDecoderC::DecodeInt()
{
    ++m_pos;
    const bool negative = !atEnd() && at() == '-';
    if (negative)
        ++m_pos;
    // A value outside 32 bits is refused rather than wrapped into another.
    std::uint64_t magnitude;
    // The negative side reaches one further, so "i-2147483648e" is accepted while "i2147483648e"
    // fails. The sign is applied in 64 bits because that magnitude does not fit a positive int.
    if (!readNumber('e', negative ? 2147483648u : 2147483647u, magnitude))
        return nullptr;
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    return new BAtomC(m_current, int(value));
}

BElementC* BDecoderC::DecodeString()
{
    // No count can exceed the input, so one that would wrap into a small
    // one is refused as it grows.
    std::uint64_t count;
    if (!readNumber(':', m_input.size(), count))
        return nullptr;
    // readNumber leaves the position at most at the end of the input, so the subtraction cannot
    // wrap. For "4:spam" the position is 2, four bytes remain, and it ends at 6.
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
    // The search starts one byte after the number's first, so "f1.5e" gives the text "1.5", while
    // "fe" finds no terminator and fails.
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

BElementC* BDecoderC::DecodeDictionary(BDictionaryC* dictionary)
{
    ++m_pos;
    bool closed = false;
    while (!m_error && !atEnd()) {
        BElementC* key = DecodeElement();
        if (!key) {
            // A null key without an error is the closing 'e', the one way to finish normally.
            // Running out of input leaves closed false and fails the decode, unlike in a list.
            closed = !m_error;
            break;
        }
        const auto* name = dynamic_cast<const BAtomC*>(key);
        if (!name || name->GetKind() != BAtomC::KIND_STRING) {
            m_error = true;
            delete key;
            break;
        }
        BElementC* value = DecodeElement();
        // An 'e' here means a key without a value, so "d1:ae" fails even though DecodeElement
        // reported no error.
        if (!value) {
            m_error = true;
            delete key;
            break;
        }
        // The dictionary takes over the value but only copies the key's text, so the key atom is
        // freed on every path.
        dictionary->Set(name->StringValue(), value);
        delete key;
    }
    if (!closed)
        m_error = true;
    if (m_error) {
        // No outer container holds this dictionary yet, so deleting it frees its values once; the
        // null result and the flag then stop the callers.
        delete dictionary;
        return nullptr;
    }
    return dictionary;
}

BElementC* BDecoderC::DecodeList(BListC* list)
{
    ++m_pos;
    while (!m_error && !atEnd()) {
        BElementC* element = DecodeElement();
        // Null covers both the closing 'e' and an error; the flag, not the returned list, carries
        // the difference.
        if (!element)
            break;
        list->Append(element);
    }
    // A list cut off by the end of the input counts as complete; an error
    // inside it reaches Decode through the flag, which frees the whole tree.
    return list;
}
