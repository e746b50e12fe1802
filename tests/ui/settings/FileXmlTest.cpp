/*
 * Drives the CFileXML wrapper over TinyXML through real files in a temporary folder and through
 * loose elements built in memory. The file tests follow one path: Create or Open ties the object
 * to a path and a document, the static helpers build or read the elements, and Save writes the
 * document back to that path. The helpers need no open file, so the attribute rules are checked on
 * bare elements. They answer 1 or 0 and hand the value over in an output argument, which keeps its
 * old content when the attribute is missing.
 */
#include <climits>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "ui/settings/FileXML.h"

namespace {

TEST(FileXml, CreateThenSaveWritesOnlyTheDeclaration)
{
    qvtest::TempFolder dir;
    CFileXML file;
    ASSERT_NE(file.Create(dir.file("a.xml")), nullptr);
    EXPECT_EQ(file.Save(), 1);
    // The comparison is byte for byte, with the blank before the closing mark and the line end, so
    // an added element or a changed declaration fails here.
    EXPECT_EQ(dir.read("a.xml"), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"));
}

TEST(FileXml, WriteThenOpenGivesBackEveryKindOfAttribute)
{
    qvtest::TempFolder dir;
    const QString path = dir.file("t.xml");
    {
        // The writer has its own block and is destroyed before the file is opened again, so what
        // is read below comes from the disk and not from this object.
        CFileXML file;
        TiXmlDocument* doc = file.Create(path);
        TiXmlElement* root = CFileXML::AddChildElement("Local_Transformation_Settings", doc);
        TiXmlElement* a = CFileXML::AddChildElement("Point", root);
        TiXmlElement* b = CFileXML::AddChildElement("Point", root);
        CFileXML::AddChildElement("Other", root);
        // The name mixes a non-ASCII letter with quotes, an ampersand and angle brackets; it
        // survives only if UTF-8 conversion and XML escaping work in both directions.
        EXPECT_EQ(CFileXML::SetAttribute(a, "Name", QString::fromUtf8("Säule \"7\" & <8>")), 1);
        EXPECT_EQ(CFileXML::SetAttributeDouble(a, "Scale", 2.5, 3), 1);
        EXPECT_EQ(CFileXML::SetAttributeInt(a, "Id", -42), 1);
        EXPECT_EQ(CFileXML::SetAttributeBool(a, "Use", 1), 1);
        // A flag of 2 does not count as true: it is stored as FALSE, as the check on b below
        // shows.
        EXPECT_EQ(CFileXML::SetAttributeBool(b, "Use", 2), 1);
        EXPECT_EQ(CFileXML::SetAttributeInt(b, "Id", 1), 1);
        EXPECT_EQ(CFileXML::SetAttributeInt(b, "Id", 2), 1); // replaces
        ASSERT_EQ(file.Save(), 1);
    }
    CFileXML file;
    TiXmlDocument* doc = file.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(file.GetPath(), path);
    TiXmlElement* root = CFileXML::GetChildElement("Local_Transformation_Settings", doc);
    TiXmlElement* a = CFileXML::GetChildElement("Point", root);
    TiXmlElement* b = CFileXML::GetNextElement("Point", a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CFileXML::GetNextElement("Point", b), nullptr); // "Other" is not a Point

    QString name;
    double scale = 0;
    int id = 0, use = 7;
    EXPECT_EQ(CFileXML::GetAttribute(a, "Name", name), 1);
    EXPECT_EQ(name, QString::fromUtf8("Säule \"7\" & <8>"));
    EXPECT_EQ(CFileXML::GetAttributeDouble(a, "Scale", scale), 1);
    EXPECT_DOUBLE_EQ(scale, 2.5);
    // The last argument of SetAttributeDouble is the number of decimals, so 2.5 with 3 is stored
    // as 2.500.
    EXPECT_STREQ(a->Attribute("Scale"), "2.500");
    EXPECT_EQ(CFileXML::GetAttributeInt(a, "Id", id), 1);
    EXPECT_EQ(id, -42);
    EXPECT_EQ(CFileXML::GetAttributeBool(a, "Use", use), 1);
    EXPECT_EQ(use, 1);
    EXPECT_STREQ(b->Attribute("Use"), "FALSE");
    EXPECT_EQ(CFileXML::GetAttributeInt(b, "Id", id), 1);
    EXPECT_EQ(id, 2);
}

TEST(FileXml, BooleanAttributeIsTrueOnlyForTheWordTrue)
{
    // Letter case is ignored, but 1 and yes read as 0. Empty text is still a present attribute, so
    // the call returns 1 and gives 0.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {{"TRUE", 1}, {"true", 1}, {"True", 1}, {"FALSE", 0}, {"1", 0}, {"yes", 0}, {"", 0}};
    for (const auto& c : cases) {
        TiXmlElement e("E");
        e.SetAttribute("B", c.text);
        int value = 9;
        EXPECT_EQ(CFileXML::GetAttributeBool(&e, "B", value), 1) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST(FileXml, MissingAttributesAndElementsLeaveTheOutputAlone)
{
    TiXmlElement e("E");
    // The starting values are not the usual zero or empty ones, so a helper that cleared its
    // output before looking for the attribute would be caught.
    QString text = "keep";
    double d = 1.25;
    int i = 5, b = 6;
    EXPECT_EQ(CFileXML::GetAttribute(&e, "A", text), 0);
    EXPECT_EQ(CFileXML::GetAttributeDouble(&e, "A", d), 0);
    EXPECT_EQ(CFileXML::GetAttributeInt(&e, "A", i), 0);
    EXPECT_EQ(CFileXML::GetAttributeBool(&e, "A", b), 0);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(d, 1.25);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(b, 6);
    // A missing element or parent is reported by null, never a crash.
    EXPECT_EQ(CFileXML::GetAttribute(nullptr, "A", text), 0);
    EXPECT_EQ(CFileXML::SetAttribute(nullptr, "A", text), 0);
    EXPECT_EQ(CFileXML::AddChildElement("X", nullptr), nullptr);
    EXPECT_EQ(CFileXML::GetChildElement("X", static_cast<TiXmlNode*>(nullptr)), nullptr);
    EXPECT_EQ(CFileXML::GetNextElement("X", static_cast<TiXmlElement*>(nullptr)), nullptr);
}

TEST(FileXml, NumbersReadAsTheLeadingNumberOfTheText)
{
    // Reading stops at the first character that does not fit. The integer is not taken from the
    // double: -3e2 gives -300.0 as a double but -3 as an integer, where the exponent ends the
    // number. Text without a number gives 0, and 99999999999 is held at INT_MAX instead of
    // wrapping.
    const struct
    {
        const char* text;
        double d;
        int i;
    } cases[] = {{"12.75abc", 12.75, 12}, {"  -3e2", -300.0, -3}, {"abc", 0.0, 0}, {"+7", 7.0, 7},
                 {"99999999999", 99999999999.0, INT_MAX}};
    for (const auto& c : cases) {
        TiXmlElement e("E");
        e.SetAttribute("N", c.text);
        double d = -1;
        int i = -1;
        CFileXML::GetAttributeDouble(&e, "N", d);
        CFileXML::GetAttributeInt(&e, "N", i);
        EXPECT_DOUBLE_EQ(d, c.d) << c.text;
        EXPECT_EQ(i, c.i) << c.text;
    }
}

TEST(FileXml, LongTextAttributesAreCutTo259Characters)
{
    TiXmlElement e("E");
    // 300 characters go in and 259 come out. Both directions use the helpers, so the test does not
    // tell whether writing or reading makes the cut.
    CFileXML::SetAttribute(&e, "T", QString(300, QChar('w')));
    QString out;
    CFileXML::GetAttribute(&e, "T", out);
    EXPECT_EQ(out.size(), 259);
}

TEST(FileXml, OpenFailsAndClosesOnMissingOrBrokenFiles)
{
    qvtest::TempFolder dir;
    dir.write("broken.xml", "<?xml version=\"1.0\"?>\n<Root><A></Root>");
    CFileXML file;
    // The object is first tied to another path, so the checks after the failed Open show that the
    // old path and document are dropped.
    file.Create(dir.file("other.xml"));
    EXPECT_EQ(file.Open(dir.file("missing.xml")), nullptr);
    EXPECT_TRUE(file.GetPath().isEmpty());
    EXPECT_EQ(file.GetDocument(), nullptr);
    EXPECT_EQ(file.Open(dir.file("broken.xml")), nullptr);
    EXPECT_FALSE(file.GetLastError().isEmpty());
    EXPECT_EQ(file.Save(), 0); // closed: nothing to write
}

TEST(FileXml, SaveIntoAMissingFolderFailsAndSaysWhy)
{
    qvtest::TempFolder dir;
    CFileXML file;
    file.Create(dir.file("no/such/folder/a.xml"));
    EXPECT_EQ(file.Save(), 0);
    EXPECT_FALSE(file.GetLastError().isEmpty());
}

TEST(FileXml, OtherEncodingsAreReadAndSavedAsUtf8)
{
    qvtest::TempFolder dir;
    // 8-bit text as an older editor leaves it, and UTF-16 with its mark.
    dir.write("latin.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<R N=\"Gr\xFCn \x80\"/>");
    const QString utf16Text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<R N=\"Süd\"/>");
    QByteArray utf16("\xFF\xFE", 2);
    // The text is appended in the byte order of the machine, which agrees with the mark above on
    // little-endian hosts. The size is doubled because append counts bytes, not characters.
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    dir.write("utf16.xml", utf16);

    const struct
    {
        // In windows-1252 the byte 0xFC is ü and 0x80 is the euro sign. In Latin-1 0x80 would be a
        // control character, so the euro sign proves which table was used.
        const char* file;
        const char* expected;
    } cases[] = {{"latin.xml", "Grün €"}, {"utf16.xml", "Süd"}};
    for (const auto& c : cases) {
        CFileXML file;
        TiXmlDocument* doc = file.Open(dir.file(c.file));
        ASSERT_NE(doc, nullptr) << c.file;
        QString value;
        CFileXML::GetAttribute(CFileXML::GetChildElement("R", doc), "N", value);
        EXPECT_EQ(value, QString::fromUtf8(c.expected)) << c.file;
        ASSERT_EQ(file.Save(), 1);
        const QByteArray saved = dir.read(c.file);
        // The input named another encoding, so the declaration has to change together with the
        // bytes; otherwise the next reader would decode UTF-8 with the old table.
        EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << saved.constData();
        EXPECT_TRUE(saved.contains(QByteArray(c.expected))) << c.file;
        bool haveTool = false;
        const QString complaint = settingstest::xmllintComplaint(dir.file(c.file), &haveTool);
        EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
    }
}

} // namespace
