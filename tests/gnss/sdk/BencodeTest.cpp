// The text form: what the decoder accepts and refuses, the real atoms,
// the key forms, and bad input of every kind.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "SdkTrees.h"

using sdktest::Bencode;
using sdktest::Tree;

namespace {

std::string nested(const std::string& open, const std::string& inside, int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    s += inside;
    for (int i = 0; i < depth; ++i)
        s += "e";
    return s;
}

} // namespace

// Each input decoded from position 0: what it gives, written again as
// bencode, or null; and where the decoder stands afterwards.
TEST(Bencode, DecoderAcceptsAndRefuses)
{
    struct Case
    {
        std::string input;
        const char* again; // null: the decode fails
        std::size_t position;
    } const cases[] = {
        {"i-42e", "i-42e", 5},
        {"ie", "i0e", 2},
        {"i-e", "i0e", 3},
        {"i007e", "i7e", 5},
        {"i-0e", "i0e", 4},
        {"i2147483647e", "i2147483647e", 12},
        {"i-2147483648e", "i-2147483648e", 13},
        {"i12", nullptr, 0},
        {"i+1e", nullptr, 0},
        {"i1x2e", nullptr, 0},
        // Out of 32 bits: refused, never wrapped into another value.
        {"i2147483648e", nullptr, 0},
        {"i-2147483649e", nullptr, 0},
        {"i4294967297e", nullptr, 0},
        {"4:spam", "4:spam", 6},
        {"5:spam", nullptr, 0},
        {"0:", "0:", 2},
        {"004:spam", "4:spam", 8},
        {"3x:abc", nullptr, 0},
        {"3", nullptr, 0},
        // Counts that would wrap to 4 or 2 in 32 or 64 bits.
        {"4294967300:spam", nullptr, 0},
        {"18446744073709551618:ab", nullptr, 0},
        {"le", "le", 2},
        {"li1ei2e", "li1ei2ee", 7},
        {"lli1ee", "lli1eee", 6},
        {"li1ex", nullptr, 0},
        {"d1:ai1e", nullptr, 0},
        {"d", nullptr, 0},
        {"de", "de", 2},
        {"d1:ai1e1:ai2ee", "d1:ai2ee", 14},
        {"di1ei2ee", nullptr, 0},
        {"dli1eei2ee", nullptr, 0},
        {"dde1:ae", nullptr, 0},
        {"d1:ae", nullptr, 0},
        {"d1:a", nullptr, 0},
        {"d3:keylee", "d3:keylee", 9},
        {"d3:keyle", nullptr, 0},
        {"ld1:ai1eee", "ld1:ai1eee", 10},
        {"e", nullptr, 0},
        {"", nullptr, 0},
        {"x", nullptr, 0},
        {"-1", nullptr, 0},
        {"fe", nullptr, 0},
        {"f1.5", nullptr, 0},
        {"t", nullptr, 0},
        {"i5etrailing", "i5e", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        BDecoderC dec;
        Tree e(dec.Decode(c.input, 0));
        if (c.again) {
            ASSERT_TRUE(e);
            EXPECT_EQ(Bencode(e.get()), c.again);
        } else {
            EXPECT_FALSE(e);
        }
        EXPECT_EQ(dec.Position(), c.position);
    }
}

TEST(Bencode, EncoderWritesKeysInOrder)
{
    BDictionaryC d;
    d.Set("b", new BAtomC(nullptr, 1));
    d.SetString("a", "x");
    EXPECT_EQ(Bencode(&d), "d1:a1:x1:bi1ee");
}

TEST(Bencode, ZeroBytesAreCounted)
{
    BAtomC a(std::string("a\0b", 3));
    EXPECT_EQ(Bencode(&a), std::string("3:a\0b", 5));
    Tree back = sdktest::FromBencode(std::string("3:a\0b", 5));
    ASSERT_TRUE(back);
    EXPECT_TRUE(sdktest::SameTree(&a, back.get()));
}

TEST(Bencode, KeyFormsWriteTheKeyFirst)
{
    BEncoderC enc;
    BAtomC atom(nullptr, 3);
    enc.BeginDictionary();
    enc.EncodeInt("i", -5);
    enc.EncodeString("s", std::string("v\0", 2));
    enc.EncodeBytes("b", "xyz", 2);
    enc.EncodeBytes("n", "xyz", -1);
    enc.EncodeElement("e", &atom);
    enc.BeginList("l");
    enc.EndList();
    enc.BeginDictionary("d");
    enc.EndDictionary();
    enc.EndDictionary();
    EXPECT_EQ(enc.GetString(), std::string("d1:ii-5e1:s2:v") + '\0' + "1:b2:xy1:n0:1:ei3e1:lle1:ddee");
}

// Doubles and floats as the C locale's "%0.22E" writes them, and back bit
// for bit; the bencode libraries know neither.
TEST(Bencode, RealAtomsComeBackBitForBit)
{
    const double doubles[] = {1.5, -0.0, 0.1, M_PI, 5e-324, DBL_MIN, DBL_MAX, -1e300, INFINITY, -INFINITY};
    for (double v : doubles) {
        char text[64];
        std::snprintf(text, sizeof text, "%0.22lE", v);
        BAtomC atom(nullptr, v);
        const std::string bytes = Bencode(&atom);
        EXPECT_EQ(bytes, "f" + std::string(text) + "e");
        Tree back = sdktest::FromBencode(bytes);
        ASSERT_TRUE(back) << bytes;
        EXPECT_TRUE(sdktest::SameTree(&atom, back.get())) << bytes;
    }
    const float floats[] = {0.25f, -3.4f, 1e-45f, FLT_MIN, FLT_MAX, 16777217.0f, -INFINITY};
    for (float v : floats) {
        char text[64];
        std::snprintf(text, sizeof text, "%0.22E", double(v));
        BAtomC atom(nullptr, v);
        const std::string bytes = Bencode(&atom);
        EXPECT_EQ(bytes, "t" + std::string(text) + "e");
        Tree back = sdktest::FromBencode(bytes);
        ASSERT_TRUE(back) << bytes;
        EXPECT_TRUE(sdktest::SameTree(&atom, back.get())) << bytes;
    }
}

TEST(Bencode, RealTextThatDoesNotScanGivesZero)
{
    struct Case
    {
        std::string input;
        int kind;
        double value;
    } const cases[] = {
        {"f1.5e", BAtomC::KIND_DOUBLE, 1.5},
        {"f 2.5E+00e", BAtomC::KIND_DOUBLE, 2.5},
        {"f-7junke", BAtomC::KIND_DOUBLE, -7.0}, // the number before the garbage
        {"fxe", BAtomC::KIND_DOUBLE, 0.0},
        {"f.e", BAtomC::KIND_DOUBLE, 0.0},
        {"fee", BAtomC::KIND_DOUBLE, 0.0}, // the first byte is the number's, even an 'e'
        {"t0.25e", BAtomC::KIND_FLOAT, 0.25},
        {"t?e", BAtomC::KIND_FLOAT, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        BDecoderC dec;
        Tree e(dec.Decode(c.input, 0));
        const auto* atom = dynamic_cast<const BAtomC*>(e.get());
        ASSERT_TRUE(atom);
        EXPECT_EQ(atom->GetKind(), c.kind);
        EXPECT_EQ(c.kind == BAtomC::KIND_FLOAT ? double(atom->FloatValue()) : atom->DoubleValue(), c.value);
        EXPECT_EQ(dec.Position(), c.input.size());
    }
}

TEST(Bencode, DecodingFromAnOffsetLeavesTheRest)
{
    BDecoderC dec;
    const std::string input = "junkd1:ai1ee3:end";
    Tree e(dec.Decode(input, 4));
    ASSERT_TRUE(e);
    EXPECT_EQ(Bencode(e.get()), "d1:ai1ee");
    EXPECT_EQ(dec.Position(), 12u);
    EXPECT_EQ(dec.Remaining(), "3:end");
    // A failure puts the position back at the start it was given.
    EXPECT_FALSE(Tree(dec.Decode(input, 2)));
    EXPECT_EQ(dec.Position(), 2u);
    EXPECT_FALSE(Tree(dec.Decode(input, 400)));
    EXPECT_EQ(dec.Position(), 400u);
    EXPECT_EQ(dec.Remaining(), "");
}

TEST(Bencode, DecoderStartsAfreshAfterAFailure)
{
    BDecoderC dec;
    EXPECT_FALSE(Tree(dec.Decode("d1:ai1e", 0)));
    Tree e(dec.Decode("li1ee", 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(Bencode(e.get()), "li1ee");
}

TEST(Bencode, NestingIsLimited)
{
    for (const char* open : {"l", "d1:k"}) {
        SCOPED_TRACE(open);
        const std::string deepest = nested(open, "i1e", BDecoderC::kMaxDepth);
        Tree ok = sdktest::FromBencode(deepest);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Bencode(ok.get()), deepest);
        EXPECT_FALSE(sdktest::FromBencode(nested(open, "i1e", BDecoderC::kMaxDepth + 1)));
        // Far deeper than any stack would take.
        BDecoderC dec;
        EXPECT_FALSE(Tree(dec.Decode(nested(open, "", 1000000), 0)));
        EXPECT_EQ(dec.Position(), 0u);
    }
}

TEST(Bencode, TruncationAtEveryByteFails)
{
    // A message root is a dictionary; cut anywhere, it lacks its 'e'.
    sdktest::TreeMaker random(5, true, false);
    for (int n = 0; n < 20; ++n) {
        Tree tree = random.MakeDictionary(3);
        const std::string bytes = Bencode(tree.get());
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            BDecoderC dec;
            const std::string input = "xx" + bytes.substr(0, cut);
            EXPECT_FALSE(Tree(dec.Decode(input, 2))) << cut << ": " << sdktest::Hex(bytes);
            EXPECT_EQ(dec.Position(), 2u);
        }
        Tree whole = sdktest::FromBencode(bytes);
        EXPECT_TRUE(sdktest::SameTree(tree.get(), whole.get())) << sdktest::Hex(bytes);
    }
}

TEST(Bencode, RandomTreesRoundTrip)
{
    // "%E" text carries no NaN payload, so those stay out.
    sdktest::TreeMaker random(3, true, false);
    for (int n = 0; n < 300; ++n) {
        Tree tree = random.Make(5);
        const std::string bytes = Bencode(tree.get());
        BDecoderC dec;
        Tree back(dec.Decode(bytes, 0));
        ASSERT_TRUE(back) << sdktest::Hex(bytes);
        EXPECT_TRUE(sdktest::SameTree(tree.get(), back.get())) << sdktest::Hex(bytes);
        EXPECT_EQ(dec.Position(), bytes.size());
    }
}
