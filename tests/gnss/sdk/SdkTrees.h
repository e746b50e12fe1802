/*
 * Makes value trees from a seed, from encoded bytes or from a JSON description, and turns them
 * back into bytes or JSON or compares two of them. TreeMaker supplies input, SameTree judges what
 * a round trip gives back, and Describe and Build are the two directions of the JSON form used
 * with the peers that RunPython starts. A returned Tree owns its nodes, while Build returns a raw
 * pointer that the caller must take over. Apart from a TreeMaker's generator, no state lasts from
 * one call to the next.
 */
#pragma once

// Value trees for the SDK codec tests: random trees, comparison by value,
// the encodings, and the description the python peers read.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BDecoderC.h"
#include "gnss/sdk/BDictionaryC.h"
#include "gnss/sdk/BEncoderC.h"
#include "gnss/sdk/BListC.h"
#include "gnss/sdk/CEBMLDecoder.h"
#include "gnss/sdk/CEBMLEncoder.h"

namespace sdktest {

using Tree = std::unique_ptr<BElementC>;

inline std::string Bencode(const BElementC* e)
{
    BEncoderC enc;
    enc.EncodeElement(e);
    return enc.GetString();
}

inline std::string Binary(const BElementC* e)
{
    CEBMLEncoder enc;
    enc.EncodeElement(e);
    return enc.GetString();
}

// Decode returns a raw pointer that the Tree takes over at once, so the nodes outlive the local
// decoder. A null result becomes an empty Tree.
inline Tree FromBencode(const std::string& bytes)
{
    BDecoderC dec;
    return Tree(dec.Decode(bytes, 0));
}

inline Tree FromBinary(const std::string& bytes)
{
    CEBMLDecoder dec;
    return Tree(dec.Decode(bytes, 0));
}

inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(char(b));
    return s;
}

inline std::string Hex(const std::string& bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex(' ').toStdString();
}

// Equal kinds and values; reals bit for bit.
inline bool SameTree(const BElementC* a, const BElementC* b)
{
    // Two nulls are equal and a null differs from any element. The dictionary loop below relies on
    // this, as Get gives null for a key that dictB lacks.
    if (!a || !b)
        return a == b;
    const auto* atomA = dynamic_cast<const BAtomC*>(a);
    const auto* atomB = dynamic_cast<const BAtomC*>(b);
    if (atomA || atomB) {
        if (!atomA || !atomB || atomA->GetKind() != atomB->GetKind())
            return false;
        switch (atomA->GetKind()) {
        case BAtomC::KIND_INT:
            return atomA->IntValue() == atomB->IntValue();
        case BAtomC::KIND_DOUBLE:
            // Comparing bits tells 0.0 from -0.0 and lets a NaN equal itself; the == of reals
            // would decide both the other way round.
            return std::bit_cast<std::uint64_t>(atomA->DoubleValue()) ==
                   std::bit_cast<std::uint64_t>(atomB->DoubleValue());
        case BAtomC::KIND_FLOAT:
            return std::bit_cast<std::uint32_t>(atomA->FloatValue()) ==
                   std::bit_cast<std::uint32_t>(atomB->FloatValue());
        default:
            return atomA->StringValue() == atomB->StringValue();
        }
    }
    const auto* listA = dynamic_cast<const BListC*>(a);
    const auto* listB = dynamic_cast<const BListC*>(b);
    if (listA || listB) {
        if (!listA || !listB || listA->Size() != listB->Size())
            return false;
        for (unsigned i = 0; i < listA->Size(); ++i) {
            if (!SameTree(listA->Elements()[i], listB->Elements()[i]))
                return false;
        }
        return true;
    }
    const auto* dictA = dynamic_cast<const BDictionaryC*>(a);
    const auto* dictB = dynamic_cast<const BDictionaryC*>(b);
    if (!dictA || !dictB || dictA->Count() != dictB->Count())
        return false;
    // The counts are equal and keys are unique, so one direction is enough: a key held only by
    // dictB leaves some key of dictA without a partner.
    for (const auto& [key, value] : dictA->Entries()) {
        if (!SameTree(value, dictB->Get(key)))
            return false;
    }
    return true;
}

// Random trees of every kind. Byte strings and keys carry zero bytes and
// bytes above 0x7F; reals are random bit patterns with the special values
// mixed in.
class TreeMaker
{
public:
    // The seed fixes the series of draws within one build. Without reals, the atoms are ints and
    // strings, which is what the bencode peer can take; without nan, a NaN is thrown away and
    // drawn again.
    explicit TreeMaker(unsigned seed, bool reals = true, bool nan = true) : m_rng(seed), m_reals(reals), m_nan(nan) {}

    Tree Make(int depth = 4) { return Tree(make(depth)); }
    // A dictionary at the root, as every message has.
    Tree MakeDictionary(int depth = 4) { return Tree(make(depth, 5)); }

    std::string RandomBytes(int most)
    {
        std::string s(std::size_t(pick(0, most)), '\0');
        for (char& c : s)
            c = char(pick(0, 3) == 0 ? 0 : pick(0, 255));
        return s;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    double randomDouble()
    {
        static const double special[] = {0.0, -0.0, 1.0, 0.1, INFINITY, -INFINITY, 5e-324, 1.7976931348623157e308};
        if (pick(0, 3) == 0)
            return special[pick(0, 7)];
        // Random bits, not a random range, spread the values over all exponents. A NaN needs all
        // eleven exponent bits set, about one pattern in 2048, so the loop seldom repeats.
        for (;;) {
            const double d = std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(m_rng));
            if (m_nan || !std::isnan(d))
                return d;
        }
    }

    float randomFloat()
    {
        static const float special[] = {0.0f, -0.0f, 0.25f, 1e-45f, 3.4028235e38f, -INFINITY};
        if (pick(0, 3) == 0)
            return special[pick(0, 5)];
        for (;;) {
            const float f = std::bit_cast<float>(std::uniform_int_distribution<std::uint32_t>()(m_rng));
            if (m_nan || !std::isnan(f))
                return f;
        }
    }

    // Returns a new node that the caller or the enclosing container must own. Each level passes
    // depth - 1, and at depth 0 or below only atoms are on offer, so the recursion ends.
    BElementC* make(int depth, int forced = -1)
    {
        // 0 int, 1 string, 2 double, 3 float, 4 list, 5 dictionary
        std::vector<int> kinds = {0, 1};
        if (m_reals)
            kinds.insert(kinds.end(), {2, 3});
        if (depth > 0)
            kinds.insert(kinds.end(), {4, 5});
        // The pick is an index into kinds, not a kind: without reals, index 2 is kind 4, a list. A
        // forced kind skips the choice, so MakeDictionary(0) still has a dictionary at its root,
        // with atoms alone below it.
        switch (forced >= 0 ? forced : kinds[std::size_t(pick(0, int(kinds.size()) - 1))]) {
        case 0:
            return new BAtomC(nullptr, std::uniform_int_distribution<int>(INT32_MIN, INT32_MAX)(m_rng));
        case 1:
            return new BAtomC(RandomBytes(12));
        case 2:
            return new BAtomC(nullptr, randomDouble());
        case 3:
            return new BAtomC(nullptr, randomFloat());
        case 4: {
            auto* l = new BListC(nullptr);
            for (int i = pick(0, 5); i > 0; --i)
                l->Append(make(depth - 1));
            return l;
        }
        default: {
            auto* d = new BDictionaryC(nullptr);
            // Short random keys can repeat, and Set then replaces the earlier value, so the
            // dictionary may end with fewer entries than were drawn.
            for (int i = pick(0, 5); i > 0; --i)
                d->Set(RandomBytes(6), make(depth - 1));
            return d;
        }
        }
    }

    std::mt19937 m_rng;
    bool m_reals;
    bool m_nan;
};

// The bytes of an unsigned value, high byte first, and back.
template <class T>
std::string BigEndian(T value)
{
    std::string s(sizeof(T), '\0');
    // The lowest byte goes to the last place: the bits of 0.25f, 0x3E800000, become 3E 80 00 00.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        s[sizeof(T) - 1 - i] = char((value >> (8 * i)) & 0xFF);
    return s;
}

template <class T>
T FromBigEndian(const std::string& bytes)
{
    T value = 0;
    // Stops at the shorter of type and input: the bytes 12 34 read as a 32-bit value give 0x1234,
    // and bytes past sizeof(T) are ignored. The cast to unsigned char keeps a byte above 0x7F from
    // being sign-extended over the higher bits.
    for (std::size_t i = 0; i < sizeof(T) && i < bytes.size(); ++i)
        value = T(value << 8) | T(static_cast<unsigned char>(bytes[i]));
    return value;
}

// The peers' description of a tree: {"i": n}, {"s": hex}, {"f": hex of the
// double's 8 bytes}, {"t": hex of the float's 4 bytes}, {"l": [...]},
// {"d": [[hex key, ...]]}; the bencode peer knows no reals.
inline QJsonObject Describe(const BElementC* e)
{
    auto hex = [](const std::string& s) {
        return QString::fromLatin1(QByteArray(s.data(), qsizetype(s.size())).toHex());
    };
    if (const auto* a = dynamic_cast<const BAtomC*>(e)) {
        switch (a->GetKind()) {
        case BAtomC::KIND_INT:
            return {{"i", a->IntValue()}};
        case BAtomC::KIND_DOUBLE:
            return {{"f", hex(BigEndian(std::bit_cast<std::uint64_t>(a->DoubleValue())))}};
        case BAtomC::KIND_FLOAT:
            return {{"t", hex(BigEndian(std::bit_cast<std::uint32_t>(a->FloatValue())))}};
        default:
            return {{"s", hex(a->StringValue())}};
        }
    }
    if (const auto* l = dynamic_cast<const BListC*>(e)) {
        QJsonArray items;
        for (const BElementC* x : l->Elements())
            items.append(Describe(x));
        return {{"l", items}};
    }
    QJsonArray entries;
    // An array of pairs keeps the order of Entries() and lets a key be any bytes. The cast is
    // unchecked, so an element that reaches this point must be a dictionary, not null or a bare
    // element.
    for (const auto& [key, value] : static_cast<const BDictionaryC*>(e)->Entries())
        entries.append(QJsonArray{hex(key), Describe(value)});
    return {{"d", entries}};
}

// The tree that a description gives, built through the tree's own adders.
inline BElementC* Build(const QJsonObject& o)
{
    auto bytes = [](const QJsonValue& v) { return QByteArray::fromHex(v.toString().toLatin1()).toStdString(); };
    // The first member found decides the kind. With none of them the result is an empty
    // dictionary, since the array of a missing "d" is empty.
    if (o.contains("i"))
        return new BAtomC(nullptr, o["i"].toInt());
    if (o.contains("s"))
        return new BAtomC(bytes(o["s"]));
    if (o.contains("f"))
        return new BAtomC(nullptr, std::bit_cast<double>(FromBigEndian<std::uint64_t>(bytes(o["f"]))));
    if (o.contains("t"))
        return new BAtomC(nullptr, std::bit_cast<float>(FromBigEndian<std::uint32_t>(bytes(o["t"]))));
    if (o.contains("l")) {
        auto* l = new BListC(nullptr);
        for (const QJsonValue& x : o["l"].toArray())
            l->Append(Build(x.toObject()));
        return l;
    }
    auto* d = new BDictionaryC(nullptr);
    for (const QJsonValue& x : o["d"].toArray())
        d->Set(bytes(x.toArray()[0]), Build(x.toArray()[1].toObject()));
    return d;
}

// Runs the system python with a script; false when python or one of the
// modules is missing (why says which), or the script failed.
inline bool RunPython(const QStringList& args, const QByteArray& input, QByteArray* output, std::string* why)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess p;
    p.start(python, args);
    if (!p.waitForStarted(10000)) {
        *why = "python3 is not installed";
        return false;
    }
    p.write(input);
    // Sends end of file; a script that reads its input to the end would otherwise wait until the
    // time limit.
    p.closeWriteChannel();
    // A run over 50 seconds, a crash and a non-zero exit code all end here, with the script's
    // error text in why and output left as it was.
    if (!p.waitForFinished(50000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = "python3 failed: " + p.readAllStandardError().toStdString();
        return false;
    }
    *output = p.readAllStandardOutput();
    return true;
}

// Whether the system python imports the module (a Debian package's).
inline bool HavePythonModule(const char* module)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {"-c", QStringLiteral("import %1").arg(QLatin1String(module))});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace sdktest
