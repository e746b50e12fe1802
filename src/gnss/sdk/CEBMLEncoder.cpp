/*
 * Writes each value as an identifier byte followed by fixed-width fields. EncodeElement picks the
 * writer from the element's type, and the container writers call it again for their children, so a
 * whole tree goes out from one call.
 */
#include "gnss/sdk/CEBMLEncoder.h"

#include <bit>
#include <cstdint>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BDictionaryC.h"
#include "gnss/sdk/BListC.h"

void CEBMLEncoder::putUInt32(std::uint32_t value)
{
    // The highest byte leaves first: 300 goes out as 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        Put(char((value >> shift) & 0xFF));
}

void CEBMLEncoder::putUInt64(std::uint64_t value)
{
    putUInt32(std::uint32_t(value >> 32));
    putUInt32(std::uint32_t(value));
}

void CEBMLEncoder::EncodeInt(int value)
{
    Put(char(0xE9));
    putUInt32(std::uint32_t(value));
}

void CEBMLEncoder::EncodeDouble(double value)
{
    Put(char(0xE6));
    // The bit pattern itself is sent, so the value is not rounded by a detour through text.
    putUInt64(std::bit_cast<std::uint64_t>(value));
}

void CEBMLEncoder::EncodeFloat(float value)
{
    Put(char(0xF4));
    putUInt32(std::bit_cast<std::uint32_t>(value));
}

void CEBMLEncoder::EncodeString(const std::string& value)
{
    Put(char(0xF3));
    // The length field is 32 bits wide; the text ab becomes F3 00 00 00 02 61 62.
    putUInt32(std::uint32_t(value.size()));
    Put(value.data(), value.size());
}

void CEBMLEncoder::EncodeElement(const BElementC* element)
{
    // A null element fails all three casts and so falls through without output.
    if (const auto* list = dynamic_cast<const BListC*>(element)) {
        EncodeList(list);
    } else if (const auto* dictionary = dynamic_cast<const BDictionaryC*>(element)) {
        EncodeDictionary(dictionary);
    } else if (const auto* atom = dynamic_cast<const BAtomC*>(element)) {
        switch (atom->GetKind()) {
        case BAtomC::KIND_INT:
            EncodeInt(atom->IntValue());
            break;
        case BAtomC::KIND_DOUBLE:
            EncodeDouble(atom->GetDouble());
            break;
        case BAtomC::KIND_STRING:
            EncodeString(atom->StringValue());
            break;
        case BAtomC::KIND_FLOAT:
            EncodeFloat(atom->FloatValue());
            break;
        }
    }
}

void CEBMLEncoder::EncodeDictionary(const BDictionaryC* dictionary)
{
    Put(char(0xE4));
    putUInt32(std::uint32_t(dictionary->Count()));
    for (const auto& [key, value] : dictionary->Entries()) {
        // Keys go out as full string elements, identifier included, since the decoder reads them
        // with its general element reader.
        EncodeString(key);
        EncodeElement(value);
    }
}

void CEBMLEncoder::EncodeList(const BListC* list)
{
    Put(char(0xEC));
    putUInt32(list->Size());
    for (const BElementC* e : list->Elements())
        EncodeElement(e);
}
