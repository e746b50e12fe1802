// The binary form on the receiver's wire: its exact bytes, what the reader
// refuses, and trees through both forms.
#include <gtest/gtest.h>

#include "SdkTrees.h"

using sdktest::Binary;
using sdktest::Bytes;
using sdktest::Hex;
using sdktest::Tree;

namespace {

std::string u32(std::uint32_t v) { return Bytes({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}); }

std::string str(const std::string& s) { return "\xF3" + u32(std::uint32_t(s.size())) + s; }

std::string integer(std::int32_t v) { return "\xE9" + u32(std::uint32_t(v)); }

std::string captureError(const std::function<void()>& run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(Ebml, ElementsAsTheWireWritesThem)
{
    auto typeDictionary = [] {
        auto* d = new BDictionaryC(nullptr);
        d->SetString("type", "rpc-request");
        return d;
    };
    auto list = [] {
        auto* l = new BListC(nullptr);
        l->AddInt(1);
        l->AddString("ab");
        return l;
    };
    struct Case
    {
        const char* what;
        std::function<BElementC*()> make;
        std::string bytes;
    } const cases[] = {
        {"integer -2", [] { return new BAtomC(nullptr, -2); }, Bytes({0xE9, 0xFF, 0xFF, 0xFF, 0xFE})},
        {"double 1.0", [] { return new BAtomC(nullptr, 1.0); },
         Bytes({0xE6, 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {"float 1.0", [] { return new BAtomC(nullptr, 1.0f); }, Bytes({0xF4, 0x3F, 0x80, 0x00, 0x00})},
        {"empty string", [] { return new BAtomC(std::string()); }, Bytes({0xF3, 0x00, 0x00, 0x00, 0x00})},
        {"type dictionary", typeDictionary,
         Bytes({0xE4, 0, 0, 0, 1, 0xF3, 0, 0, 0, 4}) + "type" + Bytes({0xF3, 0, 0, 0, 0x0B}) + "rpc-request"},
        {"list", list, Bytes({0xEC, 0, 0, 0, 2, 0xE9, 0, 0, 0, 1, 0xF3, 0, 0, 0, 2, 'a', 'b'})},
        {"empty list", [] { return new BListC(nullptr); }, Bytes({0xEC, 0, 0, 0, 0})},
        {"empty dictionary", [] { return new BDictionaryC(nullptr); }, Bytes({0xE4, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree e(c.make());
        EXPECT_EQ(Hex(Binary(e.get())), Hex(c.bytes));
        Tree back = sdktest::FromBinary(c.bytes);
        EXPECT_TRUE(sdktest::SameTree(e.get(), back.get()));
    }
    EXPECT_EQ(Bytes({0xE4, 0, 0, 0, 1, 0xF3, 0, 0, 0, 4}).size() + 4 + 5 + 11, 30u);
}

TEST(Ebml, DictionaryKeysInByteOrder)
{
    BDictionaryC d;
    d.Set("type", new BAtomC(nullptr, 1));
    d.Set("arguments", new BAtomC(nullptr, 2));
    d.Set("function", new BAtomC(nullptr, 3));
    EXPECT_EQ(Hex(Binary(&d)),
              Hex("\xE4" + u32(3) + str("arguments") + integer(2) + str("function") + integer(3) + str("type") + integer(1)));
}

TEST(Ebml, InheritedKeyFormsWriteBinary)
{
    CEBMLEncoder enc;
    BListC list;
    list.AddInt(9);
    enc.EncodeInt("i", -1);
    enc.EncodeString("s", "v");
    enc.EncodeDouble("d", 1.0);
    enc.EncodeFloat("f", 1.0f);
    enc.EncodeElement("l", &list);
    enc.EncodeElement(nullptr);
    BElementC bare;
    enc.EncodeElement(&bare);
    EXPECT_EQ(Hex(enc.GetString()),
              Hex(str("i") + integer(-1) + str("s") + str("v") + str("d") + Bytes({0xE6, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}) +
                  str("f") + Bytes({0xF4, 0x3F, 0x80, 0, 0}) + str("l") + "\xEC" + u32(1) + integer(9)));
}

TEST(Ebml, IdentifiersReadWithoutBit7)
{
    // A dictionary {"k": [5, 1.0f, 1.0]} with every identifier's bit 7 clear.
    const std::string plain = "d" + u32(1) + "s" + u32(1) + "k" + "l" + u32(3) + "i" + u32(5) + "t" +
                              Bytes({0x3F, 0x80, 0, 0}) + "f" + Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    Tree e = sdktest::FromBinary(plain);
    ASSERT_TRUE(e);
    EXPECT_EQ(sdktest::Bencode(e.get()), sdktest::Bencode(sdktest::FromBencode("d1:kli5et1.0ef1.0eee").get()));
}

TEST(Ebml, BadInputGivesNullAndTheStartPosition)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"nothing", ""},
        {"integer cut short", Bytes({0xE9, 0, 0, 0})},
        {"float cut short", Bytes({0xF4, 0x3F})},
        {"double cut short", Bytes({0xE6, 0x3F, 0xF0, 0, 0, 0, 0, 0})},
        {"string length cut short", Bytes({0xF3, 0, 0})},
        {"string longer than the input", Bytes({0xF3, 0, 0, 0, 3, 'a', 'b'})},
        {"string length with the top bit", Bytes({0xF3, 0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
        {"list whose second element is cut off", "\xEC" + u32(2) + str("abcdef") + Bytes({0xF3, 0, 0, 0, 9, 'x'})},
        {"list count cut short", Bytes({0xEC, 0, 0, 0})},
        {"dictionary key without value", "\xE4" + u32(1) + str("key-without")},
        {"dictionary value cut off", "\xE4" + u32(1) + str("k") + Bytes({0xF3, 0, 0, 0, 9, 'x'})},
        {"dictionary key that is a list", "\xE4" + u32(1) + "\xEC" + u32(0) + integer(1)},
        {"unknown identifier inside", "\xEC" + u32(2) + integer(1) + Bytes({0xE1, 0, 0, 0, 0})},
        // Counts the remaining bytes cannot hold, refused before any room
        // is reserved: each element takes at least 5 bytes.
        {"list count 2^30", "\xEC" + u32(0x40000000) + integer(1)},
        {"list count 2^31", "\xEC" + u32(0x80000000) + integer(1)},
        {"list count 2^32 - 1", "\xEC" + u32(0xFFFFFFFF) + integer(1) + integer(2)},
        {"list count one above what fits", "\xEC" + u32(3) + integer(1) + integer(2) + Bytes({0xE9, 0, 0, 0})},
        {"dictionary count 2^30", "\xE4" + u32(0x40000000) + str("a") + integer(1)},
        {"dictionary count 2^32 - 1", "\xE4" + u32(0xFFFFFFFF) + str("a") + integer(1)},
        {"dictionary of two in 19 bytes", "\xE4" + u32(2) + str("") + integer(1) + Bytes({0xF3, 0, 0, 0, 0, 0xE9, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t start : {std::size_t(0), std::size_t(3)}) {
            const std::string input = std::string(start, 'x') + c.bytes;
            CEBMLDecoder dec;
            testing::internal::CaptureStderr();
            Tree e(dec.Decode(input, start));
            testing::internal::GetCapturedStderr();
            EXPECT_FALSE(e) << Hex(input);
            EXPECT_EQ(dec.Position(), start);
        }
    }
}

TEST(Ebml, CountsThatJustFitAreRead)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* bencode;
    } const cases[] = {
        {"list of three integers", "\xEC" + u32(3) + integer(1) + integer(2) + integer(3), "li1ei2ei3ee"},
        {"list of empty lists", "\xEC" + u32(2) + "\xEC" + u32(0) + "\xEC" + u32(0), "llelee"},
        {"dictionary of two in 20 bytes", "\xE4" + u32(2) + str("") + integer(1) + str("") + integer(2), "d0:i2ee"},
        {"integer key names the empty key", "\xE4" + u32(1) + integer(7) + integer(1), "d0:i1ee"},
    };
    for (const Case& c : cases) {
        Tree e = sdktest::FromBinary(c.bytes);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(sdktest::Bencode(e.get()), c.bencode) << c.what;
    }
}

TEST(Ebml, UnknownIdentifierIsReportedWithoutThePayload)
{
    struct Case
    {
        std::string bytes;
        std::string line;
    } const cases[] = {
        {"\xE1" "PIN 4711, caster password hunter2", "unknown identifier: a at 1\n"},
        {"\xE4" + u32(1) + str("pin") + "\xFA" + "4711", "unknown identifier: z at 14\n"},
        // A control byte would reach the terminal as it stands.
        {Bytes({0x9B, '2', 'J'}), "unknown identifier: 0x1B at 1\n"},
    };
    for (const Case& c : cases) {
        const std::string said = captureError([&] {
            CEBMLDecoder dec;
            EXPECT_FALSE(Tree(dec.Decode(c.bytes, 0)));
        });
        EXPECT_EQ(said, "CEBMLDecoder::DecodeNextElement: " + c.line);
        EXPECT_EQ(said.find("4711"), std::string::npos);
    }
}

TEST(Ebml, DecodingFromAnOffsetLeavesTheRest)
{
    const std::string element = "\xEC" + u32(1) + str("abc");
    const std::string input = "head" + element + "tail";
    CEBMLDecoder dec;
    Tree e(dec.Decode(input, 4));
    ASSERT_TRUE(e);
    EXPECT_EQ(sdktest::Bencode(e.get()), "l3:abce");
    EXPECT_EQ(dec.Position(), 4 + element.size());
    EXPECT_EQ(dec.Remaining(), "tail");
    // What follows is no element.
    Tree second(dec.Decode(input, 4 + element.size()));
    EXPECT_FALSE(second);
    EXPECT_EQ(dec.Remaining(), "tail");
    EXPECT_FALSE(Tree(dec.Decode(input, input.size() + 10)));
    EXPECT_EQ(dec.Remaining(), "");
    EXPECT_EQ(CEBMLDecoder().Remaining(), "");
}

TEST(Ebml, NestingIsLimited)
{
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "\xE4" + u32(1) + str("k");
        return s + integer(1);
    };
    Tree ok = sdktest::FromBinary(nested(BDecoderC::kMaxDepth));
    ASSERT_TRUE(ok);
    EXPECT_EQ(Binary(ok.get()), nested(BDecoderC::kMaxDepth));
    EXPECT_FALSE(sdktest::FromBinary(nested(BDecoderC::kMaxDepth + 1)));
    std::string lists;
    for (int i = 0; i < 200000; ++i)
        lists += "\xEC" + u32(1);
    CEBMLDecoder dec;
    EXPECT_FALSE(Tree(dec.Decode(lists + integer(1), 0)));
    EXPECT_EQ(dec.Position(), 0u);
}

TEST(Ebml, TruncationAtEveryByteFails)
{
    sdktest::TreeMaker random(17);
    for (int n = 0; n < 30; ++n) {
        Tree tree = n % 2 ? random.MakeDictionary(3) : random.Make(4);
        const std::string bytes = Binary(tree.get());
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            CEBMLDecoder dec;
            const std::string input = "\xE9\xE9" + bytes.substr(0, cut);
            EXPECT_FALSE(Tree(dec.Decode(input, 2))) << cut << ": " << Hex(bytes);
            EXPECT_EQ(dec.Position(), 2u);
        }
        Tree whole = sdktest::FromBinary(bytes);
        EXPECT_TRUE(sdktest::SameTree(tree.get(), whole.get())) << Hex(bytes);
    }
}

TEST(Ebml, RandomTreesRoundTripThroughBothForms)
{
    sdktest::TreeMaker random(23, true, false);
    for (int n = 0; n < 300; ++n) {
        Tree tree = random.Make(5);
        const std::string binary = Binary(tree.get());
        CEBMLDecoder dec;
        Tree back(dec.Decode(binary, 0));
        ASSERT_TRUE(back) << Hex(binary);
        EXPECT_TRUE(sdktest::SameTree(tree.get(), back.get())) << Hex(binary);
        EXPECT_EQ(dec.Position(), binary.size());
        // Read from the wire and written as text, it is the text of the original.
        EXPECT_EQ(sdktest::Bencode(back.get()), sdktest::Bencode(tree.get()));
        Tree viaText = sdktest::FromBencode(sdktest::Bencode(back.get()));
        EXPECT_EQ(Binary(viaText.get()), binary);
    }
}

TEST(Ebml, NaNPatternsSurviveTheWire)
{
    const std::uint64_t quiet = 0x7FF8000000000123ull, signalling = 0xFFF0000000000001ull;
    BListC l;
    l.AddDouble(std::bit_cast<double>(quiet));
    l.AddDouble(std::bit_cast<double>(signalling));
    l.Append(new BAtomC(nullptr, std::bit_cast<float>(0x7FC00042u)));
    Tree back = sdktest::FromBinary(Binary(&l));
    EXPECT_TRUE(sdktest::SameTree(&l, back.get()));
}
