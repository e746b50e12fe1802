// Payloads of the receiver SDK: the binary form from the receiver's wire and
// the text form of the same trees.
#include "FuzzTargets.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "gnss/sdk/BDecoderC.h"
#include "gnss/sdk/BElementC.h"
#include "gnss/sdk/BEncoderC.h"
#include "gnss/sdk/CEBMLDecoder.h"
#include "gnss/sdk/CEBMLEncoder.h"

namespace qvfuzz {

namespace {

template <class Encoder>
std::string encode(const BElementC* tree)
{
    Encoder enc;
    enc.EncodeElement(tree);
    return enc.GetString();
}

// A tree that was read must survive both forms: written, read again and
// written once more it gives the same bytes. Anything else is a codec fault.
void checkBothForms(const BElementC* tree)
{
    const std::string text = encode<BEncoderC>(tree);
    const std::string binary = encode<CEBMLEncoder>(tree);
    BDecoderC textDecoder;
    CEBMLDecoder binaryDecoder;
    const std::unique_ptr<BElementC> fromText(textDecoder.Decode(text, 0));
    const std::unique_ptr<BElementC> fromBinary(binaryDecoder.Decode(binary, 0));
    if (!fromText || !fromBinary || textDecoder.Position() != text.size() ||
        binaryDecoder.Position() != binary.size() || encode<BEncoderC>(fromText.get()) != text ||
        encode<CEBMLEncoder>(fromBinary.get()) != binary)
        std::abort();
}

} // namespace

int SdkBinary(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CEBMLDecoder dec;
    const std::unique_ptr<BElementC> tree(dec.Decode(input, 0));
    if (tree) {
        checkBothForms(tree.get());
        if (dec.Remaining().size() != size - dec.Position())
            std::abort();
    } else if (dec.Position() != 0) {
        std::abort();
    }
    return 0;
}

int SdkBencode(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    BDecoderC dec;
    const std::unique_ptr<BElementC> tree(dec.Decode(input, 0));
    if (tree)
        checkBothForms(tree.get());
    else if (dec.Position() != 0)
        std::abort();
    return 0;
}

} // namespace qvfuzz
