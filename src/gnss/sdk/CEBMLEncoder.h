#pragma once

#include <cstdint>

#include "gnss/sdk/BEncoderC.h"

class BDictionaryC;
class BListC;

// Writes a value tree in the binary form of the receiver's wire: one
// identifier byte (the bencode letter with bit 7 set) and fixed-width
// big-endian fields; counts and lengths delimit everything, so there is no
// end marker. Only the element operations and the atom writers produce
// this form; the inherited key forms use them, while the bracket and byte
// operations still write bencode and are never called on this encoder.
class CEBMLEncoder : public BEncoderC
{
public:
    using BEncoderC::EncodeDouble;
    using BEncoderC::EncodeElement;
    using BEncoderC::EncodeFloat;
    using BEncoderC::EncodeInt;
    using BEncoderC::EncodeString;

    void EncodeInt(int value) override;
    void EncodeDouble(double value) override;
    void EncodeFloat(float value) override;
    void EncodeString(const std::string& value) override;
    // Null, a bare element or an atom of no known kind writes nothing.
    void EncodeElement(const BElementC* element) override;
    virtual void EncodeDictionary(const BDictionaryC* dictionary);
    virtual void EncodeList(const BListC* list);

private:
    void putUInt32(std::uint32_t value);
    void putUInt64(std::uint64_t value);
};
