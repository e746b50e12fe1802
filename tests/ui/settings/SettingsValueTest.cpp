/*
 * Checks the static readers and writers of CSettingsXML on small TinyXML trees built in memory.
 * For reading, Holder puts a single V under an element and the test hands that element to a
 * reader. For writing, written lends a scratch parent to a writer and returns the text left in V.
 * Many output variables start with a marker value, which tells a stored result from one left
 * alone. The last test also prints and parses a whole document.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "ui/settings/SettingsXML.h"

namespace {

using S = CSettingsXML;

// An element with one child "V" holding the text (no child for null).
struct Holder
{
    // Null and "" are different inputs: null gives no V at all, "" gives a V without a text node.
    // ReadInt returns 0 for the first, but 1 with the value 0 for the second.
    explicit Holder(const char* text)
    {
        if (text) {
            auto* v = new TiXmlElement("V");
            if (*text)
                v->LinkEndChild(new TiXmlText(text));
            // The element takes ownership of v here and deletes it with itself, so Holder needs no
            // destructor.
            e.LinkEndChild(v);
        }
    }
    TiXmlElement e{"E"};
};

// The text is copied into the returned string before parent and its children are destroyed. A
// missing V and an empty V both come back as "".
std::string written(const std::function<int(TiXmlElement*)>& write)
{
    TiXmlElement parent("P");
    EXPECT_EQ(write(&parent), 1);
    const TiXmlElement* v = parent.FirstChildElement("V");
    return v && v->GetText() ? v->GetText() : "";
}

TEST(SettingsValues, WritersUseTheFileForms)
{
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteDouble(p, "V", 1.5); }), "1.500000000000");
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteDouble(p, "V", -0.0344); }), "-0.034400000000");
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteBool(p, "V", 1); }), "TRUE");
    // The flag is not tested for nonzero: 1 gives TRUE, but 2 gives FALSE.
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteBool(p, "V", 2); }), "FALSE");
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteInt(p, "V", -2004353024); }), "-2004353024");
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteString(p, "V", QString::fromUtf8("Süd 大")); }),
              "Süd 大");
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteText(p, "V", QByteArray("ATD0123")); }), "ATD0123");
    // Bytes that are not UTF-8 would make the file unreadable; they become
    // their 8-bit characters.
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteText(p, "V", QByteArray("AT\xE9\r")); }), "AT\xC3\xA9\r");
    EXPECT_EQ(written([](TiXmlElement* p) { return S::WriteText(p, "V", QByteArray("ATZ\r")); }), "ATZ\r");
    EXPECT_EQ(S::WriteInt(nullptr, "V", 1), 0);
}

TEST(SettingsValues, BooleansReadAsThePartOfTheFileThatIsKnown)
{
    const struct
    {
        const char* text;
        int result;
        // The loop starts value at 7, so an expected 7 means the reader left it alone. Note that
        // "true" is accepted in lower case while "false" is refused.
        int value;
    } cases[] = {
        {"TRUE", 1, 1}, {"true", 1, 1}, {"True", 1, 1}, {"FALSE", 1, 0},
        {"false", 0, 7}, {"1", 0, 7},   {"", 0, 7},     {nullptr, 0, 7},
    };
    for (const auto& c : cases) {
        Holder h(c.text);
        int value = 7;
        EXPECT_EQ(S::ReadBool(&h.e, "V", value), c.result) << (c.text ? c.text : "(none)");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "(none)");
    }
}

TEST(SettingsValues, NumbersReadTheirLeadingNumber)
{
    const struct
    {
        const char* text;
        // Tells whether the child exists, not whether its text is a number: "abc" gives 1 and
        // stores zero.
        int result;
        // The integer stops at the first character that is no digit, so "1.5e3" is 1 here and 1500
        // as a double.
        int i;
        double d;
        short s;
    } cases[] = {
        {"42abc", 1, 42, 42.0, 42},
        {"abc", 1, 0, 0.0, 0},
        {"", 1, 0, 0.0, 0},
        {"-17.75", 1, -17, -17.75, -17},
        {"1.5e3", 1, 1, 1500.0, 1},
        {"70000", 1, 70000, 70000.0, 4464}, // kept in 16 bits
        {nullptr, 0, 99, 99.0, 99},
    };
    for (const auto& c : cases) {
        Holder h(c.text);
        int i = 99;
        double d = 99.0;
        short s = 99;
        const char* label = c.text ? c.text : "(none)";
        EXPECT_EQ(S::ReadInt(&h.e, "V", i), c.result) << label;
        EXPECT_EQ(S::ReadDouble(&h.e, "V", d), c.result) << label;
        EXPECT_EQ(S::ReadShort(&h.e, "V", s), c.result) << label;
        EXPECT_EQ(i, c.i) << label;
        EXPECT_DOUBLE_EQ(d, c.d) << label;
        EXPECT_EQ(s, c.s) << label;
    }
}

TEST(SettingsValues, TextsAreCutTo259CharactersAndBytesFitTheBuffer)
{
    const std::string longText(300, 'x');
    Holder h(longText.c_str());
    QString text = "old";
    EXPECT_EQ(S::ReadString(&h.e, "V", text), 1);
    EXPECT_EQ(text.size(), 259);

    char buffer[8];
    // The filler is not zero, so the end that EXPECT_STREQ finds must come from ReadText: seven
    // letters and a terminator fill the eight bytes.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(S::ReadText(&h.e, "V", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "xxxxxxx");

    QByteArray bytes;
    EXPECT_EQ(S::ReadText(&h.e, "V", bytes), 1);
    EXPECT_EQ(bytes.size(), 300);

    Holder empty(nullptr);
    text = "old";
    EXPECT_EQ(S::ReadString(&empty.e, "V", text), 0);
    EXPECT_EQ(text, "old");
}

TEST(SettingsValues, TextCutDoesNotSplitACharacterPair)
{
    // 258 letters and then a character outside the basic plane.
    const QString s = QString(258, QChar('a')) + QString::fromUtf8("𝄞") + "tail";
    // The character takes two QChars, at positions 258 and 259. A plain cut to 259 would keep its
    // first half alone, so the result must stop at 258.
    Holder h(s.toUtf8().constData());
    QString text;
    S::ReadString(&h.e, "V", text);
    EXPECT_EQ(text, QString(258, QChar('a')));
}

TEST(SettingsValues, AttributesOfTheStore)
{
    TiXmlElement e("E");
    EXPECT_EQ(S::SetAttribute(&e, "Name", QString::fromUtf8("Bär")), 1);
    QString out = "x";
    EXPECT_EQ(S::GetAttribute(&e, "Name", &out), 1);
    EXPECT_EQ(out, QString::fromUtf8("Bär"));
    // Unlike the element readers, a missing attribute still returns 1 and clears the output; 0 is
    // the answer to a null argument.
    EXPECT_EQ(S::GetAttribute(&e, "Missing", &out), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(S::GetAttribute(&e, "Name", nullptr), 0);
    EXPECT_EQ(S::GetAttribute(nullptr, "Name", &out), 0);
    EXPECT_EQ(S::SetAttribute(nullptr, "Name", out), 0);
}

TEST(SettingsValues, SecretsAreSealedAndOlderPlainOnesStillRead)
{
    TiXmlElement parent("P");
    ASSERT_EQ(S::WriteSecret(&parent, "PIN", "4711"), 1);
    const char* stored = parent.FirstChildElement("PIN")->GetText();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored).find("4711"), std::string::npos);
    QString pin;
    EXPECT_EQ(S::ReadSecret(&parent, "PIN", pin), 1);
    EXPECT_EQ(pin, "4711");

    // Text that was never sealed must come back as it stands.
    Holder plain("0000");
    EXPECT_EQ(S::ReadSecret(&plain.e, "V", pin), 1);
    EXPECT_EQ(pin, "0000");
}

} // namespace

#include "ui/settings/XmlSupport.h"

namespace {

TEST(SettingsValues, ByteTextsWithControlCharactersSurviveAFile)
{
    TiXmlDocument doc;
    auto* root = new TiXmlElement("R");
    doc.LinkEndChild(root);
    // XML parsers turn a literal carriage return into a line feed, and a bare & is not allowed in
    // text, so both need another form in the printed bytes.
    ASSERT_EQ(CSettingsXML::WriteText(root, "Init", QByteArray("AT&F\r\nATZ\r")), 1);
    TiXmlDocument back;
    ASSERT_TRUE(qvxml::ParseBytes(qvxml::PrintDocument(doc), back));
    QByteArray bytes;
    ASSERT_EQ(CSettingsXML::ReadText(back.RootElement(), "Init", bytes), 1);
    EXPECT_EQ(bytes, QByteArray("AT&F\r\nATZ\r"));
}

} // namespace
