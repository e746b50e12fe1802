// The feature list of the tools library: look-up by code with the default
// feature, the sorted display strings, and the field reader.

#include "tools/EdFcfDocBase.h"

#include <gtest/gtest.h>

TEST(EdFcfDocBase, FieldReader)
{
    // The two adjacent commas enclose an empty field that still counts, which puts "last" at index
    // 3.
    const QString line = QStringLiteral("KEY,desc,,last");
    // A limit of -1 leaves the field whole, 2 cuts "desc" to "de" and 0 leaves nothing. An index
    // of -1 or past the last field gives an empty string.
    struct Case
    {
        int index, limit;
        const char* expected;
    } cases[] = {{0, -1, "KEY"}, {1, -1, "desc"}, {2, -1, ""}, {3, -1, "last"}, {4, -1, ""},
                 {1, 2, "de"},   {0, 0, ""},      {-1, -1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CEdFcfDocBase::get_string_segment(line, c.index, c.limit), QString::fromLatin1(c.expected))
            << c.index << " " << c.limit;
}

TEST(EdFcfDocBase, LookUpAndDefault)
{
    CEdFcfDocBase doc;
    EXPECT_EQ(doc.FindFeat(QStringLiteral("A")), nullptr) << "nothing before a default exists";
    FeatureControl* a = doc.AddFeature(QStringLiteral("A"));
    EXPECT_EQ(doc.FindFeat(QStringLiteral("A")), a) << "a first added feature is no default";
    auto* def = new FeatureControl();
    // The default goes to index 0, although an "A" was added before it.
    doc.SetDefaultFeature(def);
    EXPECT_EQ(doc.GetAt(0), def);
    FeatureControl* a2 = doc.AddFeature(QStringLiteral("A"));
    EXPECT_EQ(doc.FindFeat(QStringLiteral("A")), a2) << "the later of two";
    EXPECT_EQ(doc.FindFeat(QStringLiteral("a")), def) << "codes are exact";
    EXPECT_EQ(doc.FindFeatNotDefault(QStringLiteral("a")), nullptr);
    EXPECT_EQ(doc.FindFeat(QString()), def);
    EXPECT_EQ(doc.FindFeatNotDefault(QString()), nullptr);
    // The default is at 0 and the first "A" at 1, so the second "A" gets number 2, held as text.
    EXPECT_EQ(a2->GetNumber(), QStringLiteral("2"));
    // Codes are cut to 50 characters, so the look-up below must use the cut form of these 60.
    FeatureControl* longCode = doc.AddFeature(QString(60, u'L'));
    EXPECT_EQ(longCode->GetCode(), QString(50, u'L'));
    EXPECT_EQ(doc.FindFeatNotDefault(QString(50, u'L')), longCode);
    doc.ResetContents();
    EXPECT_EQ(doc.GetCount(), 0);
    EXPECT_EQ(doc.GetDefaultFeature(), nullptr);
    EXPECT_TRUE(doc.GetListStrings().isEmpty());
}

TEST(EdFcfDocBase, DisplayStringsStaySorted)
{
    EXPECT_EQ(CEdFcfDocBase::CreateListStr(QStringLiteral("TREE"), QStringLiteral("Oak")),
              QStringLiteral("TREE - Oak"));
    EXPECT_EQ(CEdFcfDocBase::CreateListStr(QStringLiteral("TREE"), QString()), QStringLiteral("TREE"));
    // Case is ignored first: plain character order would put "Banana" ahead, as 'B' is 66 and 'a'
    // is 97.
    EXPECT_LT(CEdFcfDocBase::CompareAlpha(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
    // Strings that differ only in case still get a fixed order, lower case after upper.
    EXPECT_GT(CEdFcfDocBase::CompareAlpha(QStringLiteral("b"), QStringLiteral("B")), 0);
    EXPECT_EQ(CEdFcfDocBase::CompareAlpha(QStringLiteral("Same"), QStringLiteral("Same")), 0);

    CEdFcfDocBase doc;
    for (const char* code : {"fence", "CURB", "Tree", "bush"})
        doc.AddFeature(QString::fromLatin1(code));
    EXPECT_EQ(doc.GetListStrings(), (QStringList{"bush", "CURB", "fence", "Tree"}));
    // GetAt follows the order of adding, so index 0 is "fence" even though "bush" heads the sorted
    // strings.
    doc.GetAt(0)->SetDescription(QStringLiteral("Post"));
    doc.RebuildListStrings();
    EXPECT_EQ(doc.GetListStrings(), (QStringList{"bush", "CURB", "fence - Post", "Tree"}));
}
