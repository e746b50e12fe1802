// The value tree: key order, ownership by parent link, the typed readers,
// copies and the debug listing.
#include <gtest/gtest.h>

#include <functional>

#include "SdkTrees.h"

using sdktest::Tree;

namespace {

// An atom that says when it is deleted.
class Probe : public BAtomC
{
public:
    // The flag lies outside the atom and must outlive it, as the destructor writes through the
    // pointer.
    explicit Probe(bool* gone, int value = 7) : BAtomC(nullptr, value), m_gone(gone) {}
    ~Probe() override { *m_gone = true; }

private:
    bool* m_gone;
};

// Names the encoder operations a tree calls, in order.
class RecordingEncoder : public BEncoderC
{
public:
    using BEncoderC::EncodeElement;
    using BEncoderC::EncodeInt;
    using BEncoderC::EncodeString;
    std::string calls;

    // The list, dictionary, int and string operations only log and produce no bytes. EncodeElement
    // also calls the base, which comes back through the virtual calls; that is how a dictionary
    // value logs as "Element Int(5)".
    void BeginList() override { calls += "BeginList "; }
    void EndList() override { calls += "EndList "; }
    void BeginDictionary() override { calls += "BeginDictionary "; }
    void EndDictionary() override { calls += "EndDictionary "; }
    void EncodeInt(int v) override { calls += "Int(" + std::to_string(v) + ") "; }
    void EncodeString(const std::string& v) override { calls += "String(" + v + ") "; }
    void EncodeElement(const BElementC* e) override
    {
        calls += "Element ";
        BEncoderC::EncodeElement(e);
    }
};

std::vector<std::string> keysOf(const BDictionaryC& d)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : d.Entries())
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(ValueTree, KeysAreWalkedInPlainByteOrder)
{
    BDictionaryC d;
    // The insertion order differs from the walk order, so only sorting can give the expected list.
    // Bytes compare as unsigned: "B" is 0x42, "a" is 0x61, and 0xFF comes last, where signed chars
    // would put it first.
    d.Set("ab", new BAtomC(nullptr, 3));
    d.Set("\xff", new BAtomC(nullptr, 4)); // above every ASCII byte
    d.Set("a", new BAtomC(nullptr, 1));
    d.Set("B", new BAtomC(nullptr, 2));
    d.Set("", new BAtomC(nullptr, 0));
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"", "B", "a", "ab", "\xff"}));
    EXPECT_EQ(sdktest::Bencode(&d), "d0:i0e1:Bi2e1:ai1e2:abi3e1:\xffi4ee");
}

TEST(ValueTree, SameKeyTwiceKeepsTheSecondAndFreesTheFirst)
{
    bool firstGone = false, secondGone = false;
    {
        BDictionaryC d;
        auto* second = new Probe(&secondGone, 2);
        d.Set("k", new Probe(&firstGone, 1));
        d.Set("k", second);
        // The replaced value is deleted inside Set, not later with the dictionary.
        EXPECT_TRUE(firstGone);
        EXPECT_EQ(d.Count(), 1);
        EXPECT_EQ(d.Get("k"), second);
        // Set has to notice that old and new are the same pointer; freeing the old one first would
        // leave a deleted atom in the dictionary.
        d.Set("k", second); // storing the same value again keeps it
        EXPECT_FALSE(secondGone);
        EXPECT_EQ(d.Get("k"), second);
        EXPECT_EQ(d.Get("K"), nullptr);
        d.SetString("k", "text");
        EXPECT_TRUE(secondGone);
        EXPECT_EQ(sdktest::Bencode(&d), "d1:k4:texte");
    }
}

TEST(ValueTree, DictionaryFreesOnlyValuesWithAParentLink)
{
    bool linkedGone = false, unlinkedGone = false;
    // Kept outside the inner block because the test has to delete it after the dictionary is gone.
    auto* unlinked = new Probe(&unlinkedGone);
    {
        BDictionaryC d;
        d.Set("a", new Probe(&linkedGone));
        d.Set("b", unlinked);
        EXPECT_EQ(unlinked->GetParent(), &d);
        // Clearing the link moves ownership out of the dictionary although the entry is still in
        // it; the destructor then passes this value over.
        unlinked->SetParent(nullptr); // taken over by someone else
    }
    EXPECT_TRUE(linkedGone);
    EXPECT_FALSE(unlinkedGone);
    delete unlinked;
    EXPECT_TRUE(unlinkedGone);
}

TEST(ValueTree, ListFreesEveryElementWhateverItsLink)
{
    // The reverse of the dictionary's rule: clearing the parent link does not take an element away
    // from the list, so nobody else may delete it.
    bool aGone = false, bGone = false;
    {
        BListC l;
        auto* b = new Probe(&bGone);
        l.Append(new Probe(&aGone));
        l.Append(b);
        // A null is dropped, so the size stays at 2.
        l.Append(nullptr);
        EXPECT_EQ(l.Size(), 2u);
        EXPECT_EQ(b->GetParent(), &l);
        b->SetParent(nullptr);
    }
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
}

TEST(ValueTree, TypedReadersByPosition)
{
    BListC l;
    l.AddInt(-3);
    l.AddInt(2);
    l.AddDouble(2.5);
    l.Append(new BAtomC(nullptr, 0.75f));
    l.AddString(std::string("x\0y", 3));
    l.Append(new BListC(nullptr));
    l.AddInt(0);
    struct Case
    {
        unsigned index;
        int integer;
        bool flag;
        double real;
        float single;
        std::string text;
    } const cases[] = {
        {0, -3, true, -3.0, -3.0f, ""},
        {1, 2, true, 2.0, 2.0f, ""},
        // Atoms of another kind read 0 for the members they do not hold.
        {2, 0, false, 2.5, 0.0f, ""},
        {3, 0, false, 0.0, 0.75f, ""},
        {4, 0, false, 0.0, 0.0f, std::string("x\0y", 3)},
        // Not an atom, and past the end: nothing to read, nothing to crash.
        {5, 0, false, 0.0, 0.0f, ""},
        {6, 0, false, 0.0, 0.0f, ""},
        {7, 0, false, 0.0, 0.0f, ""},
        {4000000000u, 0, false, 0.0, 0.0f, ""},
    };
    // Index 4000000000 does not fit a signed int and would turn into -294967296 if the bounds
    // check used one. An int atom also reads as a real, -3 as -3.0, but a double atom does not
    // read as a float, nor a float atom as a double.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each variable starts with a value the case does not expect, so a reader that left its
        // argument alone would fail. Reading past the end therefore has to write 0, false or an
        // empty text.
        int integer = 99;
        bool flag = !c.flag;
        float single = 99.0f;
        std::string text = "stale";
        l.ReadInt(c.index, integer);
        l.ReadBool(c.index, flag);
        l.ReadFloat(c.index, single);
        l.ReadString(c.index, text);
        EXPECT_EQ(l.GetInt(c.index), c.integer);
        EXPECT_EQ(integer, c.integer);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(l.GetDouble(c.index), c.real);
        EXPECT_EQ(single, c.single);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ValueTree, CloneIsDeepAndOutlivesTheOriginal)
{
    auto* original = new BDictionaryC(nullptr);
    auto* list = new BListC(nullptr);
    list->AddString(std::string("a\0b", 3));
    list->Append(new BAtomC(nullptr, 0.25f));
    auto* inner = new BDictionaryC(nullptr);
    inner->Set("n", new BAtomC(nullptr, -1.5));
    list->Append(inner);
    original->Set("list", list);
    original->Set("int", new BAtomC(nullptr, 42));
    // Taken while the original is alive, to compare with the copy's bytes after the original is
    // deleted.
    const std::string before = sdktest::Bencode(original);

    Tree copy(original->Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(sdktest::SameTree(original, copy.get()));
    EXPECT_EQ(copy->GetParent(), nullptr);
    auto* copiedList = static_cast<BDictionaryC*>(copy.get())->Get("list");
    ASSERT_NE(copiedList, list);
    // The copies hang off the copy, so nothing points into the original.
    EXPECT_EQ(copiedList->GetParent(), copy.get());
    EXPECT_EQ(static_cast<BListC*>(copiedList)->Elements()[0]->GetParent(), copiedList);
    // From here a node shared between the trees would be freed memory, so the reads below need a
    // copy at every level. The SameTree check has to come before this.
    delete original;
    EXPECT_EQ(sdktest::Bencode(copy.get()), before);
    std::string text;
    static_cast<BListC*>(copiedList)->ReadString(0, text);
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_EQ(BElementC().Clone(), nullptr);
}

TEST(ValueTree, EncodeCallsTheEncoderByKind)
{
    // make is a function so that each case builds its own tree, which the Tree in the loop then
    // frees.
    struct Case
    {
        const char* what;
        std::function<BElementC*()> make;
        std::string calls;
    } const cases[] = {
        {"empty list", [] { return new BListC(nullptr); }, "BeginList EndList "},
        {"empty dictionary", [] { return new BDictionaryC(nullptr); }, "BeginDictionary EndDictionary "},
        // A list calls its elements itself; a dictionary hands its values to
        // the encoder, so an encoder that replaces EncodeElement sees them.
        {"list", [] {
             auto* l = new BListC(nullptr);
             l->AddInt(1);
             l->AddString("s");
             return l;
         },
         "BeginList Int(1) String(s) EndList "},
        {"dictionary", [] {
             auto* d = new BDictionaryC(nullptr);
             d->Set("k", new BAtomC(nullptr, 5));
             return d;
         },
         "BeginDictionary String(k) Element Int(5) EndDictionary "},
        {"bare element", [] { return new BElementC(nullptr); }, ""},
    };
    for (const Case& c : cases) {
        Tree e(c.make());
        RecordingEncoder enc;
        // Encode is called on the tree itself, not through EncodeElement, so no "Element " is
        // logged for the root.
        e->Encode(enc);
        EXPECT_EQ(enc.calls, c.calls) << c.what;
    }
}

TEST(ValueTree, PrintListsTheTreeWithTabs)
{
    BDictionaryC d;
    d.Set("a", new BAtomC(nullptr, 1));
    auto* list = new BListC(nullptr);
    list->AddString(std::string("x\0y", 3)); // the listing stops at the zero byte
    list->AddDouble(1.5);
    list->Append(new BAtomC(nullptr, 0.25f));
    list->Append(new BDictionaryC(nullptr));
    d.Set("b", list);
    auto* inner = new BDictionaryC(nullptr);
    inner->Set("k", new BListC(nullptr));
    d.Set("c", inner);

    // Print writes to standard output; the capture has to start before it and lasts until
    // GetCapturedStdout takes the text.
    testing::internal::CaptureStdout();
    d.Print(0);
    const std::string listing = testing::internal::GetCapturedStdout();
    // A container indents itself by its own level on top of the tabs already on the line. The
    // dictionary in the list is at level 2: two tabs as a list element and two of its own make
    // four.
    EXPECT_EQ(listing, "Dictionary:\n"
                       "\t'a':\tINT: 1\n"
                       "\t'b':\t\tList: \n"
                       "\t\tSTRING: x\n"
                       "\t\tDOUBLE: 1.500000\n"
                       "\t\tFLOAT: 0.250000\n"
                       "\t\t\t\tDictionary:\n"
                       "\t'c':\t\tDictionary:\n"
                       "\t\t'k':\t\t\tList: \n");
}
