/*
 * Appends bencode text to one growing string. The key forms write the key through the string
 * writer and then call the matching value form, all by virtual call, while strings and byte blocks
 * meet in one counted writer. Tree elements write themselves by calling back into the encoder.
 */
#include "gnss/sdk/BEncoderC.h"

#include <charconv>

#include "gnss/sdk/BElementC.h"
#include "gnss/sdk/NumberText.h"

void BEncoderC::Put(const void* bytes, std::size_t count)
{
    // An empty block may come with a null pointer, which must not reach append.
    if (count)
        m_out.append(static_cast<const char*>(bytes), count);
}

void BEncoderC::BeginList(const std::string& key)
{
    EncodeString(key);
    BeginList();
}

void BEncoderC::BeginList() { Put('l'); }

void BEncoderC::EndList() { Put('e'); }

void BEncoderC::BeginDictionary(const std::string& key)
{
    EncodeString(key);
    BeginDictionary();
}

void BEncoderC::BeginDictionary() { Put('d'); }

void BEncoderC::EndDictionary() { Put('e'); }

void BEncoderC::EncodeInt(const std::string& key, int value)
{
    EncodeString(key);
    EncodeInt(value);
}

void BEncoderC::EncodeInt(int value)
{
    // Enough for the longest int, the 11 characters of -2147483648. to_chars adds no terminator,
    // so the length comes from r.ptr; 42 becomes i42e.
    char text[16];
    const auto r = std::to_chars(text, text + sizeof text, value);
    Put('i');
    Put(text, std::size_t(r.ptr - text));
    Put('e');
}

void BEncoderC::EncodeDouble(const std::string& key, double value)
{
    EncodeString(key);
    EncodeDouble(value);
}

void BEncoderC::EncodeDouble(double value)
{
    Put('f');
    m_out += sdknumber::ExponentText(value);
    Put('e');
}

void BEncoderC::EncodeFloat(const std::string& key, float value)
{
    EncodeString(key);
    EncodeFloat(value);
}

void BEncoderC::EncodeFloat(float value)
{
    Put('t');
    // Widening to double is exact; the letter t alone tells a reader that the value was a float.
    m_out += sdknumber::ExponentText(double(value));
    Put('e');
}

void BEncoderC::EncodeString(const std::string& key, std::string value)
{
    EncodeString(key);
    EncodeString(value);
}

void BEncoderC::EncodeString(const std::string& value) { putCounted(value.data(), value.size()); }

void BEncoderC::EncodeBytes(const std::string& key, const void* bytes, int count)
{
    EncodeString(key);
    EncodeBytes(bytes, count);
}

void BEncoderC::EncodeBytes(const void* bytes, int count)
{
    putCounted(bytes, count > 0 && bytes ? std::size_t(count) : 0);
}

// The text abc is written as 3:abc. The length counts bytes, so the content may hold colons or
// zero bytes.
void BEncoderC::putCounted(const void* bytes, std::size_t count)
{
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, count);
    Put(text, std::size_t(r.ptr - text));
    Put(':');
    Put(bytes, count);
}

void BEncoderC::EncodeElement(const std::string& key, const BElementC* element)
{
    EncodeString(key);
    EncodeElement(element);
}

void BEncoderC::EncodeElement(const BElementC* element)
{
    if (element)
        element->Encode(*this);
}
