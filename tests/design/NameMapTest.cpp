/*
 * Checks lookup, insertion and removal in a map from names to object pointers. The parameterised
 * test sets two naming switches on the host, fills a map with three keys and runs one table row
 * per instance, comparing both the return value and the output pointer. The plain test takes one
 * key through insertion, replacement, repeated insertion and removal, so each step builds on the
 * state left by the one before.
 */
#include "DesignTestHost.h"

#include "design/NameMap.h"

namespace {

struct LookupCase
{
    bool alnum;
    bool caseSensitive;
    int mode;
    const char* asked;
    const char* expectKey; // key whose object is found; "" = not found
    bool found;            // result (mode 2 finds without an object)
};

class NameLookup : public DesignTest, public ::testing::WithParamInterface<LookupCase>
{
};

// Keys stored as written: all capitals, all small letters, mixed case.
TEST_P(NameLookup, FollowsModeAndCaseRule)
{
    const LookupCase& c = GetParam();
    host.alnum = c.alnum;
    host.caseSensitive = c.caseSensitive;
    Object upper, lower, mixed;
    NameMap map;
    map.insert(QStringLiteral("PT1"), &upper);
    map.insert(QStringLiteral("bm2"), &lower);
    map.insert(QStringLiteral("Cp3"), &mixed);
    const QMap<QString, Object*> byKey{{"PT1", &upper}, {"bm2", &lower}, {"Cp3", &mixed}};

    // The sentinel is not stored in the map, so a lookup that assigns out, even to null, can be
    // told from one that leaves it untouched. For CP3 in mode 2 the call returns 1 and out still
    // points at the sentinel.
    Object sentinel;
    Object* out = &sentinel;
    EXPECT_EQ(FindInNameMap(map, QString::fromLatin1(c.asked), out, c.mode), c.found ? 1 : 0);
    const QString key = QString::fromLatin1(c.expectKey);
    // An empty key stands for a miss as well as for a mode 2 hit; the return value checked above
    // tells the two apart.
    if (key.isEmpty()) {
        EXPECT_EQ(out, &sentinel) << "out is left alone";
    } else {
        EXPECT_EQ(out, byKey.value(key));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NameLookup,
    ::testing::Values(
        // exact mode ignores the settings
        LookupCase{true, false, 1, "PT1", "PT1", true}, LookupCase{true, false, 1, "pt1", "", false},
        LookupCase{false, false, 1, "Cp3", "Cp3", true},
        // mode 2: any case, existence only
        LookupCase{false, false, 2, "pt1", "", true}, LookupCase{false, false, 2, "CP3", "", true},
        LookupCase{false, false, 2, "zz", "", false},
        // mode 0, alphanumeric names without case: upper, then lower
        LookupCase{true, false, 0, "pt1", "PT1", true}, LookupCase{true, false, 0, "BM2", "bm2", true},
        LookupCase{true, false, 0, "Bm2", "bm2", true}, LookupCase{true, false, 0, "Cp3", "", false},
        LookupCase{true, false, 0, "cp3", "", false},
        // mode 0 with case-sensitive names, or without alphanumeric names: exact
        LookupCase{true, true, 0, "pt1", "", false}, LookupCase{true, true, 0, "PT1", "PT1", true},
        LookupCase{true, true, 0, "BM2", "", false}, LookupCase{false, false, 0, "pt1", "", false},
        LookupCase{false, false, 0, "Cp3", "Cp3", true}));

TEST(NameMapEdit, AddReplacesAndHandsBackTheOldEntryRemoveKeepsTheObject)
{
    NameMap map;
    // Both objects live on the stack, so adding or removing must not delete an entry.
    Object a, b;
    EXPECT_EQ(AddToNameMap(map, QStringLiteral("x"), &a), nullptr);
    EXPECT_EQ(AddToNameMap(map, QStringLiteral("x"), &b), &a);
    EXPECT_EQ(map.value(QStringLiteral("x")), &b);
    EXPECT_EQ(AddToNameMap(map, QStringLiteral("x"), &b), nullptr) << "storing the same object again replaces nothing";
    EXPECT_TRUE(RemoveFromNameMap(map, QStringLiteral("x")));
    EXPECT_FALSE(RemoveFromNameMap(map, QStringLiteral("x")));
    EXPECT_TRUE(map.isEmpty());
}

} // namespace
