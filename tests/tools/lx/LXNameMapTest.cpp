// The name map against QMap<QString, Object*>, whose order and answers it
// keeps: after every insert, removal and rename the keys walk in the same
// order and every look-up answers the same, whether the names arrive in a
// run (where the remembered place is used) or not.
#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "tools/lx/LXNameMap.h"
#include "tools/lx/LXObject.h"

namespace {

using Model = QMap<QString, Object*>;

Object* tag(int i) { return reinterpret_cast<Object*>(std::intptr_t(i * 16 + 16)); }

// Keys, values and order as the model's; look-ups of every key and of the
// probes as the model's.
::testing::AssertionResult sameAs(const NameMap& map, const Model& model, const QStringList& probes)
{
    if (map.size() != model.size())
        return ::testing::AssertionFailure() << "size " << map.size() << " against " << model.size();
    auto m = model.cbegin();
    for (auto it = map.cbegin(); it != map.cend(); ++it, ++m) {
        if (it.key() != m.key() || it.value() != m.value())
            return ::testing::AssertionFailure() << "walk differs at " << qPrintable(m.key()) << " (map has "
                                                 << qPrintable(it.key()) << ")";
    }
    QStringList asked = probes;
    asked += model.keys();
    for (const QString& k : asked) {
        const auto lb = map.lowerBound(k);
        const auto mlb = model.lowerBound(k);
        const QString got = lb == map.cend() ? QStringLiteral("<end>") : lb.key();
        const QString want = mlb == model.cend() ? QStringLiteral("<end>") : mlb.key();
        if (got != want)
            return ::testing::AssertionFailure() << "lowerBound(" << qPrintable(k) << ") " << qPrintable(got)
                                                 << " against " << qPrintable(want);
        if (map.contains(k) != model.contains(k) || map.value(k) != model.value(k, nullptr)
            || (map.constFind(k) == map.cend()) != (model.constFind(k) == model.cend()))
            return ::testing::AssertionFailure() << "look-up of " << qPrintable(k) << " differs";
    }
    return ::testing::AssertionSuccess();
}

QStringList numbers(int from, int to, int step = 1)
{
    QStringList out;
    for (int i = from; step > 0 ? i <= to : i >= to; i += step)
        out << QString::number(i);
    return out;
}

QStringList shuffled(QStringList names, unsigned seed)
{
    std::mt19937 rng(seed);
    std::shuffle(names.begin(), names.end(), rng);
    return names;
}

} // namespace

TEST(NameMapOrder, InsertsInAnyOrderWalkAsQMap)
{
    struct Case
    {
        const char* name;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"a run from 1 over digit counts", numbers(1, 1200)},
        {"a run from 1000", numbers(1000, 2100)},
        {"backwards", numbers(1500, 1, -1)},
        {"every third", numbers(1, 3000, 3)},
        {"shuffled", shuffled(numbers(1, 1500), 7)},
        {"letters, case, blanks, non-ASCII and surrogates",
         {"PT1", "pt1", "Pt10", "pt2", "", " A", "A", "a", "Z", "\u00e9", "e", "E", "\u00c9", "\xf0\x9f\x98\x80",
          "\u00ff", "\ufffd", "PT1 ", "PT", "PT10", "1a", "1A", "10", "1"}},
    };
    const QStringList probes = {"", "0", "05", "1", "10", "1000", "9", "99999", "A", "a", "zz", "\u00e9t\u00e9"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameMap map;
        Model model;
        int i = 0;
        for (const QString& n : c.names) {
            map.insert(n, tag(++i));
            model.insert(n, tag(i));
            if (i % 97 == 0)
                ASSERT_TRUE(sameAs(map, model, probes)) << "after " << qPrintable(n);
        }
        EXPECT_TRUE(sameAs(map, model, probes));
    }
}

TEST(NameMapOrder, LessIsQStringsOrder)
{
    const QStringList words = {"",       "a",          "A",     "ab",     "a\u0000", "\u00e9", "\U0001F600", "\uffff",
                               "\ufffd", "10",         "9",     "1",      "1 ",      "abc",    "abd",          "ab\u00e9",
                               "Zz",     "\u0100zzzz", "zzzzz", "\u00ff", "\u00fe",  "0",      "00"};
    const NameMap::Less less;
    for (const QString& a : words)
        for (const QString& b : words)
            EXPECT_EQ(less(a, b), a < b) << qPrintable(a) << " < " << qPrintable(b);
}

// The place the map remembers is the entry after its last insert: removing
// that entry, or the one inserted, or renaming either, must leave a map that
// still walks and answers as QMap.
TEST(NameMapOrder, RemovalsAndRenamesAroundTheLastInsert)
{
    struct Step
    {
        enum Kind { Insert, Remove, Take, Rename, EraseAt, Clear } kind;
        const char* a;
        const char* b = "";
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    using S = Step;
    const std::vector<Case> cases = {
        {"the entry after the last insert goes",
         {{S::Insert, "1"}, {S::Insert, "3"}, {S::Insert, "2"}, {S::Remove, "3"}, {S::Insert, "25"}, {S::Insert, "4"}}},
        {"the last insert goes",
         {{S::Insert, "10"}, {S::Insert, "11"}, {S::Remove, "11"}, {S::Insert, "12"}, {S::Insert, "111"}}},
        {"taken at the end, then a run",
         {{S::Insert, "7"}, {S::Insert, "8"}, {S::Take, "8"}, {S::Insert, "80"}, {S::Insert, "81"}, {S::Insert, "9"}}},
        {"renamed backwards and forwards",
         {{S::Insert, "100"}, {S::Insert, "101"}, {S::Insert, "102"}, {S::Rename, "102", "001"},
          {S::Insert, "103"}, {S::Rename, "100", "999"}, {S::Insert, "104"}, {S::Insert, "1000"}}},
        {"erased through the iterator the look-up gave",
         {{S::Insert, "a"}, {S::Insert, "b"}, {S::Insert, "c"}, {S::EraseAt, "b"}, {S::Insert, "bb"},
          {S::EraseAt, "c"}, {S::Insert, "d"}}},
        {"a value replaced keeps its key",
         {{S::Insert, "K1"}, {S::Insert, "K2"}, {S::Insert, "K1"}, {S::Insert, "K15"}}},
        {"cleared and filled again",
         {{S::Insert, "5"}, {S::Insert, "6"}, {S::Clear, ""}, {S::Insert, "6"}, {S::Insert, "5"}, {S::Insert, "7"}}},
    };
    const QStringList probes = {"", "0", "1", "25", "3", "8", "80", "a", "bb", "z"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameMap map;
        Model model;
        int i = 0;
        for (const Step& s : c.steps) {
            const QString a = QString::fromUtf8(s.a), b = QString::fromUtf8(s.b);
            switch (s.kind) {
            case S::Insert:
                map.insert(a, tag(++i));
                model.insert(a, tag(i));
                break;
            case S::Remove:
                EXPECT_EQ(map.remove(a), model.remove(a));
                break;
            case S::Take:
                EXPECT_EQ(map.take(a), model.take(a));
                break;
            case S::Rename: {
                Object* o = map.take(a);
                model.remove(a);
                map.insert(b, o);
                model.insert(b, o);
                break;
            }
            case S::EraseAt:
                map.erase(map.find(a));
                model.erase(model.find(a));
                break;
            case S::Clear:
                map.clear();
                model.clear();
                break;
            }
            ASSERT_TRUE(sameAs(map, model, probes)) << "after step on " << s.a;
        }
    }
}

// The place a look-up gave, used as the insert's hint, and the copies, moves
// and swaps of a map whose last insert sits at the end.
TEST(NameMapOrder, HintedInsertsCopiesAndSwaps)
{
    NameMap map;
    Model model;
    int i = 0;
    for (const QString& n : numbers(1, 250)) {
        const auto place = map.lowerBound(n);
        ASSERT_TRUE(place == map.cend() || place.key() != n);
        map.insert(place, n, tag(++i));
        model.insert(n, tag(i));
    }
    // A hint at a key that is there replaces its value.
    map.insert(map.lowerBound(QStringLiteral("17")), QStringLiteral("17"), tag(1000));
    model.insert(QStringLiteral("17"), tag(1000));
    ASSERT_TRUE(sameAs(map, model, {"0", "300"}));

    NameMap copy(map);
    copy.insert(QStringLiteral("251"), tag(2000));
    EXPECT_FALSE(map.contains(QStringLiteral("251"))) << "copies are deep";
    NameMap moved(std::move(copy));
    moved.insert(QStringLiteral("252"), tag(2001));
    EXPECT_TRUE(copy.isEmpty());
    copy.insert(QStringLiteral("x"), tag(3));
    EXPECT_EQ(copy.size(), 1);

    NameMap other;
    other.insert(QStringLiteral("y"), tag(4));
    other.swap(moved);
    other.insert(QStringLiteral("253"), tag(2002));
    moved.insert(QStringLiteral("z"), tag(5));
    Model expected = model;
    for (const char* k : {"251", "252", "253"})
        expected.insert(QString::fromLatin1(k), tag(2000 + (k[2] - '1')));
    EXPECT_TRUE(sameAs(other, expected, {"0", "254"}));
    EXPECT_EQ(moved.keys(), (QStringList{"y", "z"}));

    NameMap assigned;
    assigned = map;
    assigned.insert(QStringLiteral("2500"), tag(6));
    model.insert(QStringLiteral("2500"), tag(6));
    EXPECT_TRUE(sameAs(assigned, model, {"0", "250", "2501"}));

    // The key of a value: the first in key order, as QMap gives it.
    assigned.insert(QStringLiteral("100a"), tag(6));
    model.insert(QStringLiteral("100a"), tag(6));
    for (Object* v : {tag(6), tag(1000), tag(1), tag(99999)})
        EXPECT_EQ(assigned.key(v, QStringLiteral("none")), model.key(v, QStringLiteral("none")));
}

// Look-ups over names stored already (a job's points replayed once more)
// start from the entry found last: runs up, down and with gaps answer as
// QMap, and so does every look-up after the entry found last was removed or
// the map was copied, moved or cleared.
TEST(NameMapOrder, RunsOfLookUpsOverStoredNames)
{
    NameMap map;
    Model model;
    int i = 0;
    for (const QString& n : numbers(1000, 1400)) {
        map.insert(n, tag(++i));
        model.insert(n, tag(i));
    }
    const struct
    {
        const char* name;
        QStringList asked;
    } runs[] = {
        {"up", numbers(1000, 1400)},
        {"down", numbers(1400, 1000, -1)},
        {"up with gaps and misses", numbers(990, 1410, 7)},
        {"names between stored ones", {"1000", "10000", "1001", "10010", "1002", "9", "1", ""}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        for (const QString& k : run.asked) {
            ASSERT_EQ(map.value(k), model.value(k, nullptr)) << qPrintable(k);
            const auto lb = map.lowerBound(k);
            const auto mlb = model.lowerBound(k);
            ASSERT_EQ(lb == map.cend() ? QString() : lb.key(), mlb == model.cend() ? QString() : mlb.key())
                << qPrintable(k);
        }
    }
    // Each entry removed right after it was found, then its neighbours asked.
    for (const QString& k : numbers(1100, 1200, 3)) {
        ASSERT_TRUE(map.contains(k));
        EXPECT_EQ(map.remove(k), model.remove(k));
        const QString next = QString::number(k.toInt() + 1);
        ASSERT_EQ(map.value(k), nullptr);
        ASSERT_EQ(map.value(next), model.value(next, nullptr)) << qPrintable(next);
        ASSERT_TRUE(map.contains(next));
        map.erase(map.find(next));
        model.remove(next);
        ASSERT_EQ(map.lowerBound(next).key(), model.lowerBound(next).key()) << qPrintable(next);
    }
    ASSERT_TRUE(sameAs(map, model, {"0", "1100", "1101", "9999"}));
    map.value(QStringLiteral("1300"));
    NameMap copy(map);
    NameMap moved(std::move(map));
    EXPECT_TRUE(sameAs(copy, model, {"1299", "1301"}));
    EXPECT_TRUE(sameAs(moved, model, {"1299", "1301"}));
    EXPECT_FALSE(map.contains(QStringLiteral("1300")));
    moved.value(QStringLiteral("1350"));
    NameMap other;
    other.insert(QStringLiteral("1350"), tag(1));
    other.swap(moved);
    EXPECT_EQ(moved.value(QStringLiteral("1350")), tag(1));
    EXPECT_FALSE(moved.contains(QStringLiteral("1351")));
    EXPECT_TRUE(sameAs(other, model, {"1349", "1351"}));
    other.value(QStringLiteral("1200"));
    other.clear();
    EXPECT_FALSE(other.contains(QStringLiteral("1200")));
    other.insert(QStringLiteral("1200"), tag(2));
    EXPECT_EQ(other.value(QStringLiteral("1200")), tag(2));
}

// Look-ups in the order the names were stored (a recompute going over the
// log that stored them), which is not their key order: every one answers as
// QMap, after removals that leave holes in the order and close them up,
// names stored again, copies, moves and swaps.
TEST(NameMapOrder, RunsOfLookUpsInTheOrderTheNamesCameIn)
{
    NameMap map;
    Model model;
    int i = 0;
    const QStringList stored = numbers(1, 3000);
    for (const QString& n : stored) {
        map.insert(n, tag(++i));
        model.insert(n, tag(i));
    }
    const auto askInOrder = [&](const NameMap& m, const QStringList& asked) -> ::testing::AssertionResult {
        for (const QString& k : asked) {
            if (m.value(k) != model.value(k, nullptr))
                return ::testing::AssertionFailure() << "value of " << qPrintable(k);
            const auto lb = m.lowerBound(k);
            const auto mlb = model.lowerBound(k);
            if ((lb == m.cend() ? QString() : lb.key()) != (mlb == model.cend() ? QString() : mlb.key()))
                return ::testing::AssertionFailure() << "lowerBound of " << qPrintable(k);
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(askInOrder(map, stored));
    ASSERT_TRUE(askInOrder(map, numbers(3000, 1, -1)));

    // Enough removals to close the order up, each right after its name was
    // found, then the run again with the removed names among it.
    for (const QString& k : numbers(100, 900, 2)) {
        ASSERT_TRUE(map.contains(k));
        ASSERT_EQ(map.remove(k), model.remove(k));
    }
    ASSERT_TRUE(askInOrder(map, stored));
    // Removed names stored again come last in the order.
    for (const QString& k : numbers(100, 300, 4)) {
        map.insert(k, tag(++i));
        model.insert(k, tag(i));
    }
    ASSERT_TRUE(askInOrder(map, stored));
    ASSERT_TRUE(askInOrder(map, numbers(100, 300, 4)));
    ASSERT_TRUE(sameAs(map, model, {"0", "99999"}));

    NameMap copy(map);
    ASSERT_TRUE(askInOrder(copy, stored));
    copy.insert(QStringLiteral("10a"), tag(9999));
    EXPECT_FALSE(map.contains(QStringLiteral("10a")));
    NameMap assigned;
    assigned = map;
    ASSERT_TRUE(askInOrder(assigned, stored));
    NameMap moved(std::move(map));
    ASSERT_TRUE(askInOrder(moved, stored));
    EXPECT_FALSE(map.contains(QStringLiteral("1")));
    map.insert(QStringLiteral("1"), tag(1));
    EXPECT_EQ(map.value(QStringLiteral("1")), tag(1));
    NameMap other;
    other.insert(QStringLiteral("x"), tag(5));
    other.swap(moved);
    ASSERT_TRUE(askInOrder(other, stored));
    EXPECT_EQ(moved.value(QStringLiteral("x")), tag(5));
    EXPECT_FALSE(moved.contains(QStringLiteral("2")));
    other.clear();
    EXPECT_FALSE(other.contains(QStringLiteral("2")));
    other.insert(QStringLiteral("2"), tag(2));
    other.insert(QStringLiteral("3"), tag(3));
    EXPECT_EQ(other.value(QStringLiteral("2")), tag(2));
    EXPECT_EQ(other.value(QStringLiteral("3")), tag(3));
}

// A stamp stays while only const look-ups come, and moves on with every
// change and every writable way in; no two maps share one.
TEST(NameMapStamp, MovesWithEveryWriteAndOnlyThen)
{
    NameMap map;
    for (const QString& k : numbers(1, 50))
        map.insert(k, tag(k.toInt()));
    const NameMap& seen = map;
    struct Case
    {
        const char* what;
        bool moves;
        std::function<void(NameMap&)> act;
    };
    const std::vector<Case> cases = {
        {"const look-ups", false,
         [&](NameMap&) {
             (void)seen.value(QStringLiteral("7"));
             (void)seen.lowerBound(QStringLiteral("70"));
             (void)seen.find(QStringLiteral("8"));
             (void)seen.contains(QStringLiteral("x"));
             for (auto it = seen.begin(); it != seen.end(); ++it)
                 (void)it.key();
             (void)seen.keys();
         }},
        {"an insert of a new name", true, [](NameMap& m) { m.insert(QStringLiteral("51"), tag(51)); }},
        {"a stored name given another object", true, [](NameMap& m) { m.insert(QStringLiteral("3"), tag(300)); }},
        {"a removal", true, [](NameMap& m) { m.remove(QStringLiteral("4")); }},
        {"a take", true, [](NameMap& m) { (void)m.take(QStringLiteral("5")); }},
        {"a writable index", true, [](NameMap& m) { (void)m[QStringLiteral("6")]; }},
        {"a writable find", true, [](NameMap& m) { (void)m.find(QStringLiteral("7")); }},
        {"a writable lower bound", true, [](NameMap& m) { (void)m.lowerBound(QStringLiteral("8")); }},
        {"a writable walk", true, [](NameMap& m) { (void)m.begin(); }},
        {"an assignment", true, [](NameMap& m) { m = NameMap(m); }},
        {"a swap", true,
         [](NameMap& m) {
             NameMap other;
             m.swap(other);
             m.swap(other);
         }},
        {"a clear", true, [](NameMap& m) { m.clear(); }},
    };
    for (const Case& c : cases) {
        const NameMap::Stamp before = map.stamp();
        c.act(map);
        EXPECT_EQ(map.stamp() != before, c.moves) << c.what;
    }
    const NameMap a, b;
    EXPECT_FALSE(a.stamp() == b.stamp());
    EXPECT_FALSE(NameMap(a).stamp() == a.stamp());
}

// The walk in the order of insertion visits each entry once, with its
// object, and no removed one.
TEST(NameMapStamp, InsertOrderWalkSkipsRemovedEntries)
{
    NameMap map;
    const QStringList names = shuffled(numbers(1, 300), 7);
    for (const QString& k : names)
        map.insert(k, tag(k.toInt()));
    QStringList gone;
    // Enough removals that the order is closed up once, and holes after.
    for (int i = 0; i < 240; ++i) {
        if (i % 5 == 4)
            continue;
        gone << names.at(i);
        map.remove(names.at(i));
    }
    QStringList walked;
    map.forEachInInsertOrder([&](const QString& key, Object* o) {
        EXPECT_EQ(o, tag(key.toInt())) << qPrintable(key);
        walked << key;
    });
    QStringList expected;
    for (const QString& k : names)
        if (!gone.contains(k))
            expected << k;
    EXPECT_EQ(walked, expected);
}
