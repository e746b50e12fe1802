/*
 * Checks the single target record: what its constructors set, which values its setters refuse, and
 * which names, codes and images its numbers map to. Setters are tested through their return value,
 * 1 for taken and 0 for refused, and then by reading the field back, since a refusal has to leave
 * the old value in place. Expected error texts come from the same lookup the code uses, so the
 * tests pin which message is given and not its wording. The duplicate-name test also needs an
 * application object with a settings store behind it; the other tests work on bare targets.
 */
#include <gtest/gtest.h>

#include "TargetTestSupport.h"
#include "support/TestSupport.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetTexts.h"
#include "ui/settings/SettingsXML.h"

namespace {

using targettest::TargetApp;

TEST(Target, EmptyAndFullConstructorsStartAsTheTablesNeed)
{
    const CTarget empty;
    EXPECT_EQ(empty.GetManufacturer(), 0);
    EXPECT_TRUE(empty.GetName().isEmpty());
    EXPECT_EQ(empty.GetType(), CTarget::Prism);
    EXPECT_EQ(empty.GetHeight(), 0.0);
    EXPECT_EQ(empty.GetEdmMode(), -1);
    EXPECT_EQ(empty.GetKind(), 4);
    EXPECT_EQ(empty.GetDefine(), 9);
    EXPECT_EQ(empty.GetPrismConstant(), 0.0);

    // The last four arguments all differ (8, 12, 28.1, 1), so two of them swapped in the
    // constructor would show up in the getters below.
    const CTarget full(QStringLiteral("VRK604"), 0, 8, 12, 28.1, 1);
    EXPECT_EQ(full.GetName(), QStringLiteral("VRK604"));
    EXPECT_EQ(full.GetKind(), 8);
    EXPECT_EQ(full.GetDefine(), 12);
    EXPECT_DOUBLE_EQ(full.GetPrismConstant(), 28.1);
    EXPECT_EQ(full.GetManufacturer(), 1);
    EXPECT_EQ(full.GetHeight(), 0.0);
    EXPECT_EQ(full.GetEdmMode(), -1);
}

TEST(Target, NameCheck)
{
    struct Case
    {
        const char* name;
        // 0 means no limit: the same 17 letters are refused with 16 and accepted with 0.
        int maxLength;
        int errorId; // 0: accepted
        // The name expected after trimming; null in the refused rows, where it is not read.
        const char* stored;
    };
    const Case cases[] = {
        {"  Pole prism \t", 0, 0, "Pole prism"},
        {"", 0, TextTargetNameEmpty, nullptr},
        {"   ", 0, TextTargetNameEmpty, nullptr},
        {"ABCDEFGHIJKLMNOPQ", 16, TextTargetNameTooLong, nullptr},
        {"ABCDEFGHIJKLMNOP", 16, 0, "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQ", 0, 0, "ABCDEFGHIJKLMNOPQ"},
        {"  ABCDEFGHIJKLMNOP  ", 16, 0, "ABCDEFGHIJKLMNOP"}, // blanks do not count
        {"ÄÖÜäöüßÉÈÊËÀÂÎÏÔ", 16, 0, "ÄÖÜäöüßÉÈÊËÀÂÎÏÔ"},   // characters, not bytes
        {"Prisma Süd", 16, 0, "Prisma Süd"},
        {"a-b_c (1)", 16, 0, "a-b_c (1)"},
    };
    for (const Case& c : cases) {
        CTarget t;
        // A known name goes in first, so that a refusal can be told apart from a name that was
        // cleared or overwritten.
        t.SetName(QStringLiteral("Before"));
        QString error;
        // The 0 switches the duplicate check off, so no target list is needed here. Decoding as
        // UTF-8 makes the accented row 16 characters, though it takes 32 bytes.
        const int ok = t.SetName(QString::fromUtf8(c.name), &error, 0, 1, c.maxLength);
        EXPECT_EQ(ok, c.errorId == 0 ? 1 : 0) << c.name;
        if (c.errorId == 0) {
            EXPECT_EQ(t.GetName(), QString::fromUtf8(c.stored)) << c.name;
            EXPECT_TRUE(error.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(t.GetName(), QStringLiteral("Before")) << c.name;
            // The too-long message has a place for the limit; the other messages are compared as
            // they stand.
            const QString expected = c.errorId == TextTargetNameTooLong ? TargetText(c.errorId).arg(c.maxLength)
                                                                        : TargetText(c.errorId);
            EXPECT_EQ(error, expected) << c.name;
        }
    }
    // The loop fills expected and actual text alike, so it would not notice a message that lacks
    // the place for the number. This line does.
    EXPECT_TRUE(TargetText(TextTargetNameTooLong).arg(16).contains(QStringLiteral("16")));

    // Every one of the twelve characters is refused, wherever it stands.
    for (const char* c = CTarget::ForbiddenNameChars; *c; ++c) {
        // The character is tried inside a name and as the whole name; alone it must still give the
        // bad-character message, not the one for an empty name.
        for (const QString& name : {QStringLiteral("a%1b").arg(QLatin1Char(*c)), QString(QLatin1Char(*c))}) {
            CTarget t;
            QString error;
            EXPECT_EQ(t.SetName(name, &error), 0) << name.toStdString();
            EXPECT_EQ(error, TargetText(TextTargetNameBadChar)) << name.toStdString();
            EXPECT_TRUE(t.GetName().isEmpty());
        }
    }

    // Without an error text the check still refuses.
    CTarget t;
    EXPECT_EQ(t.SetName(QStringLiteral("x/y")), 0);
    EXPECT_TRUE(t.GetName().isEmpty());
}

TEST(Target, DuplicateTestLooksAtTheListTheTargetIsMeantFor)
{
    TargetApp app;
    CSettingsXML store;
    // Rows without a list of their own are checked against this store's collection, so it has to
    // be set before any name is tested.
    app.store = &store;
    CTargetCollection* program = store.GetTargetCollection();
    ASSERT_NE(program, nullptr);
    const CTarget inStore(QStringLiteral("Only In Store"), 0, 4, 9, 0.0, 0);
    program->AddTarget(&inStore);

    // Copied after the first target was added and before the second, so that each list ends up
    // holding one name the other lacks.
    CTargetCollection working(*program);
    const CTarget inCopy(QStringLiteral("Only In Copy"), 0, 4, 9, 0.0, 0);
    working.AddTarget(&inCopy);
    working.RemoveAt(0); // "Only In Store" leaves the working copy
    // Guards the index used above: if the list had held other targets or another order, the wrong
    // one would have been removed and the cases below would mean nothing.
    ASSERT_EQ(working.GetAt(0)->GetName(), QStringLiteral("Only In Copy"));

    struct Case
    {
        const char* name;
        // Both must be 1 for a taken name to be refused; the last two rows clear one each.
        int checkDuplicate, isNew;
        const CTargetCollection* list;
        int expected;
    };
    const Case cases[] = {
        {"Only In Copy", 1, 1, &working, 0},  // the dialog's copy holds it
        {"Only In Store", 1, 1, &working, 1}, // deleted in the copy: free again
        {"Only In Store", 1, 1, nullptr, 0},  // no list: the program's
        {"Only In Copy", 1, 1, nullptr, 1},
        {"only in copy", 1, 1, &working, 1},  // case counts
        {"Only In Copy", 1, 0, &working, 1},  // editing a target keeps its name
        {"Only In Copy", 0, 1, &working, 1},
    };
    for (const Case& c : cases) {
        CTarget t;
        QString error;
        // The limit of 16 plays no part, as the longest name here has 13 characters, so a refusal
        // can come from the duplicate check alone.
        EXPECT_EQ(t.SetName(QString::fromUtf8(c.name), &error, c.checkDuplicate, c.isNew, 16, c.list), c.expected)
            << c.name << ' ' << c.checkDuplicate << c.isNew << (c.list ? " copy" : " program");
        if (!c.expected) {
            EXPECT_EQ(error, TargetText(TextTargetNameTaken).arg(QString::fromUtf8(c.name)));
        }
    }
}

TEST(Target, RangeCheckedSettersKeepTheFieldOnRefusal)
{
    struct Case
    {
        // Member pointers let one loop drive three setters that share a signature.
        int (CTarget::*set)(int);
        int (CTarget::*get)() const;
        // Highest accepted value; the range starts at 0.
        int last;
    };
    const Case cases[] = {
        {&CTarget::SetType, &CTarget::GetType, 2},
        {&CTarget::SetKind, &CTarget::GetKind, 9},
        {&CTarget::SetManufacturer, &CTarget::GetManufacturer, 6},
    };
    for (const Case& c : cases) {
        CTarget t;
        // Starting from 1 also exposes clamping: -1 pulled up to 0, or last + 1 pulled down to
        // last, would both differ from 1.
        EXPECT_EQ((t.*c.set)(1), 1);
        for (int bad : {-1, c.last + 1, INT_MIN, INT_MAX}) {
            EXPECT_EQ((t.*c.set)(bad), 0) << bad;
            EXPECT_EQ((t.*c.get)(), 1) << bad;
        }
        for (int good : {0, c.last}) {
            EXPECT_EQ((t.*c.set)(good), 1);
            EXPECT_EQ((t.*c.get)(), good);
        }
    }
}

TEST(Target, RelativeConstantIsTheStoredOneLess34_4)
{
    CTarget t;
    t.SetPrismConstant(23.1);
    // 23.1 - 34.4 = -11.3. The tolerance is there because these decimals have no exact binary
    // form.
    EXPECT_NEAR(t.GetRelativeConstant(), -11.3, 1e-12);
    t.SetRelativeConstant(0.0);
    EXPECT_NEAR(t.GetPrismConstant(), 34.4, 1e-12);
    t.SetRelativeConstant(-34.4);
    EXPECT_NEAR(t.GetPrismConstant(), 0.0, 1e-12);
}

TEST(Target, NamesAndCodes)
{
    // 3 and -1 lie outside the types and fall back to the name of type 0.
    const std::pair<int, const char*> typeNames[] = {{0, "Prism"}, {1, "RL"}, {2, "Tape"}, {3, "Prism"}, {-1, "Prism"}};
    for (const auto& [type, name] : typeNames)
        EXPECT_EQ(CTarget::GetTypeName(type), QLatin1String(name)) << type;

    struct Kind
    {
        int kind;
        const char* name;
        // Image ids for size argument 0 and 1; in each row the large one is the small one plus 16.
        int small, large;
    };
    const Kind kinds[] = {
        {0, "360", 3342, 3358},         {1, "Circular", 3346, 3362},        {2, "Reflectorless", 3345, 3361},
        {3, "Mini", 3344, 3360},        {4, "User Defined", 3348, 3364},    {5, "360 Mini", 3343, 3359},
        {6, "Reflective Tape", 3347, 3363}, {7, "RVX Tape", 3347, 3363},    {8, "VRK604", 3342, 3358},
        {9, "Mini Zero", 3344, 3360},   {10, "Undefined", 3346, 3362},      {-1, "Undefined", 3346, 3362},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(CTarget::GetKindName(k.kind), QLatin1String(k.name)) << k.kind;
        EXPECT_EQ(CTargetCollection::GetKindImageId(k.kind, 0), k.small) << k.kind;
        EXPECT_EQ(CTargetCollection::GetKindImageId(k.kind, 1), k.large) << k.kind;
        CTarget t;
        // Kinds 10 and -1 are refused by the setter, so they are tested for name and images but
        // not for being user defined.
        if (t.SetKind(k.kind)) {
            EXPECT_EQ(t.IsUserDefined(), k.kind == 4 ? 1 : 0) << k.kind;
        }
    }

    // Types 0 and 1 trade places in the code, so passing the type through unchanged would fail.
    const std::pair<int, int> reflectorCodes[] = {{0, 1}, {1, 0}, {2, 2}};
    for (const auto& [type, code] : reflectorCodes) {
        CTarget t;
        t.SetType(type);
        EXPECT_EQ(t.GetReflectorTypeCode(), code) << type;
    }
}

TEST(Target, BuiltInTest)
{
    struct Case
    {
        // The family is handed to the constructor as the manufacturer.
        int family, define;
        const char* name;
        int builtIn;
    };
    // Families 1 and 4 count as built in even with a free name. In 5 and 6 the define decides,
    // except that a generic name wins over a user slot. In family 0 the name decides, and its case
    // matters.
    const Case cases[] = {
        {1, 99, "Mine", 1},
        {4, 0, "Mine", 1},
        {5, 0, "Tolvane Round Prism", 1},
        {5, 4, "Tolvane User1", 0},
        {5, 6, "Tolvane User3", 0},
        {5, 7, "Tolvane 360 Mini Prism", 1},
        {5, 5, "Default Prism", 1}, // a user slot named like a generic target
        {6, 13, "Reflectorless", 1},
        {6, 7, "Tolvane 360 Mini Prism", 1},
        {6, 5, "Mine", 0},
        {0, 9, "Default Prism", 1},
        {0, 9, "Default Reflectorless", 1},
        {0, 9, "default prism", 0},
        {0, 9, "Mine", 0},
    };
    for (const Case& c : cases) {
        CTarget t(QString::fromLatin1(c.name), 0, 1, c.define, 0.0, c.family);
        EXPECT_EQ(t.IsBuiltIn(), c.builtIn) << c.family << ' ' << c.define << ' ' << c.name;
    }
}

} // namespace
