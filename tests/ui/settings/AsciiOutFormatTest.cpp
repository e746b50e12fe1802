// ASCII export formats and options: name rules, validated setters, and their
// two sections of Settings.xml.
#include "SettingsTestSupport.h"
#include "platform/resources/ResourceModule.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "ui/settings/AsciiOutFormat.h"

#include <QFile>
#include <tinyxml.h>

using namespace settingstest;

namespace {

// The texts come from the English module of the source tree.
class TextApp : public CQVBaseApp
{
public:
    TextApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }

private:
    std::unique_ptr<CResourceModule> m_module;
};

class AsciiFormats : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(app.GetResourceModule()); }
    TextApp app;
    CSettingsXML store;
    qvtest::TempFolder dir;
};

CAsciiOutFormat* makeFormat(const QString& name, QList<int> codes, int sort = 1000, int time = 2000)
{
    auto* f = new CAsciiOutFormat;
    f->Set(name, &codes, 0, sort, time);
    return f;
}

QStringList names(const CAsciiOutFormatCollection& list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetAt(i)->GetName();
    return out;
}

} // namespace

TEST_F(AsciiFormats, EveryTextIsInTheModule)
{
    for (int id : {16056, 16057, 16058, 16059, 16060, 16061, 16062, 16063, 16064, 16065, 16304, 16314, 16315, 21323,
                   21324, 23602})
        EXPECT_FALSE(CLoadStr(id).isEmpty()) << id;
}

TEST_F(AsciiFormats, NameRules)
{
    const CAsciiOutFormatCollection* list = store.GetAsciiOutFormats();
    const struct
    {
        QString name;
        bool withList;
        int text; // 0: accepted
    } cases[] = {
        {"", false, 16062},
        {QString(25, 'N'), false, 0},
        {QString(26, 'N'), false, 16063},
        {"P.N.E", false, 16064},
        {"NEZ", true, 0},
        {"standard", true, 16065},
        {"standard", false, 0},
        {QString::fromUtf8("Süd Koordinaten"), true, 0},
    };
    for (const auto& c : cases) {
        QString error = "untouched";
        EXPECT_EQ(CAsciiOutFormat::ValidateName(c.name, c.withList ? list : nullptr, &error), c.text ? 0 : 1)
            << c.name.toStdString();
        EXPECT_EQ(error, c.text ? CLoadStr(c.text) : QString("untouched")) << c.name.toStdString();
    }
    for (QChar forbidden : QStringLiteral(",.*?\\/:;\"'<>|!()&%")) {
        QString error;
        EXPECT_EQ(CAsciiOutFormat::ValidateName(QString("A") + forbidden + "B", nullptr, &error), 0) << forbidden.toLatin1();
        EXPECT_EQ(error, CLoadStr(16064));
    }
    EXPECT_EQ(CAsciiOutFormat::IsNameAcceptable("cst"), 1);
    EXPECT_EQ(CAsciiOutFormat::IsNameAcceptable("EXTENDED"), 1);
    EXPECT_EQ(CAsciiOutFormat::IsNameAcceptable("a,b"), 0);
}

TEST_F(AsciiFormats, ListStartsWithTheBuiltInsAndKeepsItsOwnCopies)
{
    CAsciiOutFormatCollection list(&store);
    EXPECT_EQ(names(list), (QStringList{"Standard", "Extended", "CST"}));
    EXPECT_EQ(list.GetAt(1)->GetFields(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(list.GetAt(2)->GetField(3), 4);
    EXPECT_EQ(list.GetAt(2)->GetField(4), -1);
    EXPECT_EQ(list.CountUserFormats(), 0);

    EXPECT_EQ(list.Add(nullptr), 0);
    EXPECT_EQ(list.Add(makeFormat("bad;name", {1})), 0);
    ASSERT_EQ(list.Add(makeFormat("NEZ", {1, 3, 2, 4})), 1);
    int at = -2;
    EXPECT_EQ(list.FindFormat("nez", &at)->GetName(), "NEZ");
    EXPECT_EQ(at, 3);
    EXPECT_EQ(list.FindFormat("none", &at), nullptr);
    EXPECT_EQ(at, -1);

    CAsciiOutFormatCollection copy(&store);
    copy = list;
    ASSERT_EQ(copy.RemoveAt(3), 1);
    EXPECT_EQ(copy.RemoveAt(3), 0);
    EXPECT_EQ(copy.RemoveAt(-1), 0);
    EXPECT_EQ(list.CountUserFormats(), 1) << "the copy is independent";
    EXPECT_EQ(copy.CountUserFormats(), 0);
}

TEST_F(AsciiFormats, SettersKeepTheOldValueAndSayWhy)
{
    CAsciiOutSpec spec(store.GetAsciiOutFormats());
    EXPECT_EQ(spec.GetPointRange(), "All");
    EXPECT_EQ(spec.GetPrecDef(), 3);
    EXPECT_EQ(spec.GetAngularFormat(), 1);
    EXPECT_EQ(spec.GetOutputFormat(), "Standard");

    const struct
    {
        const char* what;
        std::function<int(QString*)> set;
        int text;
    } cases[] = {
        {"precision 8", [&](QString* e) { return spec.SetPrecDef(8, e); }, 16056},
        {"precision -1", [&](QString* e) { return spec.SetPrecDef(-1, e); }, 16056},
        {"delimiter 2", [&](QString* e) { return spec.SetDelimType(2, e); }, 16057},
        {"angles 3", [&](QString* e) { return spec.SetAngularFormat(3, e); }, 16058},
        {"no format", [&](QString* e) { return spec.SetOutputFormat("", e); }, 16059},
        {"unknown format", [&](QString* e) { return spec.SetOutputFormat("PNEZD", e); }, 16060},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(c.set(&error), 0) << c.what;
        EXPECT_EQ(error, CLoadStr(c.text)) << c.what;
    }
    EXPECT_EQ(spec.GetPrecDef(), 3);
    EXPECT_EQ(spec.GetDelimType(), 0);
    EXPECT_EQ(spec.GetAngularFormat(), 1);
    EXPECT_EQ(spec.GetOutputFormat(), "Standard");

    EXPECT_EQ(spec.SetOutputFormat("extended"), 1);
    for (auto [prec, decimals] : {std::pair{0, 0}, {1, 1}, {6, 6}, {7, 12}}) {
        ASSERT_EQ(spec.SetPrecDef(prec), 1);
        EXPECT_EQ(spec.GetDecimalPlaces(), decimals) << prec;
    }

    QString text, label, delimiter, error;
    EXPECT_EQ(CAsciiOutSpec::GetPrecDefText(7, text), 1);
    EXPECT_EQ(text, "12");
    EXPECT_EQ(CAsciiOutSpec::GetPrecDefText(8, text, &error), 0);
    EXPECT_EQ(error, CLoadStr(16056));
    EXPECT_EQ(CAsciiOutSpec::GetDelimiter(1, label, delimiter), 1);
    EXPECT_EQ(label, CLoadStr(21324));
    EXPECT_EQ(delimiter, " ");
    EXPECT_EQ(CAsciiOutSpec::GetAngularFormatText(0, text), 1);
    EXPECT_EQ(text, CLoadStr(23602));
    EXPECT_EQ(CAsciiOutSpec::GetEncodingText(1, text), 1);
    EXPECT_EQ(text, CLoadStr(16315));
    EXPECT_EQ(CAsciiOutSpec::GetEncodingText(2, text, &error), 0);
    EXPECT_EQ(error, CLoadStr(16304));

    // SetAll stores first and then judges.
    EXPECT_EQ(spec.SetAll("1-20", 5, 1, 0, 1, 2, "CST", store.GetAsciiOutFormats(), &error), 0);
    EXPECT_EQ(spec.GetIncludeAvgMeas(), 2);
    EXPECT_EQ(spec.SetAll("1-20", 5, 1, 0, 1, 1, "Nope", store.GetAsciiOutFormats(), &error), 0);
    EXPECT_EQ(error, CLoadStr(16060));
    EXPECT_EQ(spec.SetAll("1-20", 5, 1, 0, 1, 1, "cst", store.GetAsciiOutFormats(), &error), 1);
    EXPECT_EQ(spec.GetPointRange(), "1-20");
    EXPECT_EQ(CAsciiOutSpec::IsValidOutputFormat("anything", nullptr), 1);
}

TEST_F(AsciiFormats, TheTwoSectionsInSettingsXml)
{
    // Only built-ins: no formats section, the options always.
    ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
    QStringList children = rootChildren(dir.read("Settings.xml"));
    EXPECT_FALSE(children.contains("AsciiOutputFormats"));
    EXPECT_TRUE(children.contains("AsciiOutputSpec"));

    // Many columns make a FieldDefines far past the store's usual text limit.
    QList<int> many;
    for (int i = 0; i < 120; ++i)
        many << 1 + i % 12;
    ASSERT_EQ(store.GetAsciiOutFormats()->Add(makeFormat("Wide", many, 1001, 2001)), 1);
    ASSERT_EQ(store.GetAsciiOutFormats()->Add(makeFormat(QString::fromUtf8("Süd Nord"), {5, 0, 5})), 1);
    ASSERT_EQ(store.GetAsciiOutSpec()->SetOutputFormat("wide"), 1);
    ASSERT_EQ(store.GetAsciiOutSpec()->SetPrecDef(7), 1);
    store.GetAsciiOutSpec()->SetIncludeHeader(1);
    ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
    bool haveXmllint = false;
    EXPECT_EQ(xmllintComplaint(dir.file("Settings.xml"), &haveXmllint), QString());

    CSettingsXML back;
    back.Load(dir.file("Settings.xml"));
    const CAsciiOutFormatCollection* list = back.GetAsciiOutFormats();
    EXPECT_EQ(names(*list), (QStringList{"Standard", "Extended", "CST", "Wide", QString::fromUtf8("Süd Nord")}));
    EXPECT_EQ(list->GetAt(3)->GetFields(), many);
    EXPECT_EQ(list->GetAt(3)->GetSortDefine(), 1001);
    EXPECT_EQ(list->GetAt(3)->GetGnssTimeDefine(), 2001);
    EXPECT_EQ(list->GetAt(4)->GetFields(), (QList<int>{5, 0, 5}));
    EXPECT_EQ(list->GetAt(4)->IsBuiltIn(), 0);
    const CAsciiOutSpec* spec = back.GetAsciiOutSpec();
    EXPECT_EQ(spec->GetOutputFormat(), "wide");
    EXPECT_EQ(spec->GetDecimalPlaces(), 12);
    EXPECT_EQ(spec->GetIncludeHeader(), 1);
    EXPECT_EQ(spec->GetFormatList(), list);

    // A second save writes the same bytes.
    const QByteArray first = dir.read("Settings.xml");
    ASSERT_EQ(back.SaveToFile(dir.file("Again.xml")), 1);
    EXPECT_EQ(dir.read("Again.xml"), first);
}

TEST_F(AsciiFormats, OddValuesInTheFile)
{
    dir.write("Settings.xml",
              "<KSettings Version=\"2.2\">"
              "<AsciiOutputFormats>"
              "<AsciiOutputFormat FormatName=\"Standard\" FieldDefines=\"9\"/>"
              "<AsciiOutputFormat FormatName=\"Bad.Name\" FieldDefines=\"1\"/>"
              "<AsciiOutputFormat FormatName=\"Gaps\" FieldDefines=\"1,,2\" SortDefine=\"\" GNSSTimeDefine=\"7\"/>"
              "<AsciiOutputFormat FormatName=\"Junk\" FieldDefines=\"1,x,2\"/>"
              "<AsciiOutputFormat FieldDefines=\"1\"/>"
              "<Other/>"
              "</AsciiOutputFormats>"
              "<AsciiOutputSpec PrecDef=\"9\" DelimType=\"1\" AngularFormat=\"x\" IncludeHeader=\"true\" "
              "IncludeAvgMeas=\"yes\" OutputFormat=\"Gone\"/>"
              "<Farlo_Profiles>kept</Farlo_Profiles>"
              "</KSettings>");
    QList<CSettingsProblem> problems;
    store.SetProblemReporter([&problems](const CSettingsProblem& p) { problems << p; });
    store.Load(dir.file("Settings.xml"));
    const CAsciiOutFormatCollection* list = store.GetAsciiOutFormats();
    EXPECT_EQ(names(*list), (QStringList{"Standard", "Extended", "CST", "Standard", "Gaps", "Junk"}));
    // The user's "Standard" sits after the built-in, where a look-up never finds it.
    EXPECT_EQ(list->FindFormat("Standard")->IsBuiltIn(), 1);
    EXPECT_EQ(list->GetAt(4)->GetFields(), (QList<int>{1, 2}));
    EXPECT_EQ(list->GetAt(4)->GetSortDefine(), 1000);
    EXPECT_EQ(list->GetAt(4)->GetGnssTimeDefine(), 7);
    EXPECT_EQ(list->GetAt(5)->GetFields(), (QList<int>{1, 0, 2}));

    const CAsciiOutSpec* spec = store.GetAsciiOutSpec();
    EXPECT_EQ(spec->GetPrecDef(), 3);
    EXPECT_EQ(spec->GetDelimType(), 1);
    EXPECT_EQ(spec->GetAngularFormat(), 1) << "a text that is no number keeps the default";
    // The user learns which values were not taken.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].kind, CSettingsProblem::DefaultedValues);
    EXPECT_TRUE(problems[0].reason.contains("PrecDef=\"9\"")) << problems[0].reason.toStdString();
    EXPECT_TRUE(problems[0].reason.contains("AngularFormat=\"x\"")) << problems[0].reason.toStdString();
    EXPECT_FALSE(problems[0].reason.contains("DelimType")) << problems[0].reason.toStdString();
    EXPECT_TRUE(problems[0].Message().contains("AngularFormat=\"x\"")) << problems[0].Message().toStdString();
    EXPECT_EQ(spec->GetIncludeHeader(), 1);
    EXPECT_EQ(spec->GetIncludeAvgMeas(), 0);
    EXPECT_EQ(spec->GetOutputFormat(), "Standard");

    // The rest of the file survives the next save.
    ASSERT_EQ(store.SaveToFile(dir.file("Out.xml")), 1);
    EXPECT_TRUE(dir.read("Out.xml").contains("<Farlo_Profiles>kept</Farlo_Profiles>"));

    // A file without the sections gives the defaults again, and says nothing.
    problems.clear();
    dir.write("Bare.xml", "<KSettings Version=\"2.2\"/>");
    store.Load(dir.file("Bare.xml"));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(names(*store.GetAsciiOutFormats()), (QStringList{"Standard", "Extended", "CST"}));
    EXPECT_EQ(store.GetAsciiOutSpec()->GetDelimType(), 0);
    EXPECT_EQ(store.GetAsciiOutSpec()->GetIncludeHeader(), 0);
}
