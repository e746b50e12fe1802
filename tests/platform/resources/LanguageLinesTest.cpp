// The language lines of the settings file in each of its encodings, and the
// first-line-wins rule of both settings.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "platform/resources/LanguageLines.h"

namespace {

// The encoder writes no byte order mark by default, so the little-endian one is put in front by
// hand.
QByteArray utf16(const QString& text)
{
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
}

// One settings file as raw bytes and what parsing it must give. The expected language is written
// in UTF-8 whatever encoding the bytes use: a lone E9 in Latin-1 and C3 A9 in UTF-8 both stand for
// the same letter.
struct LanguageCase
{
    const char* name;
    QByteArray bytes;
    const char* language;
    bool checkOff;
};

TEST(LanguageLines, EachEncodingAndTheFirstLineOfEachSetting)
{
    // The version check stays on unless its line says so: "NO", "0" and "10" turn it off, "YES"
    // and "1" do not.
    const LanguageCase cases[] = {
        {"UTF-8 after its mark", "\xEF\xBB\xBF[S]\nLanguage=Res\xC3\xA9.dll\r\nCheckLanguageVersion=NO\n",
         "Res\xC3\xA9.dll", true},
        {"UTF-16 after its mark", utf16(u"CheckLanguageVersion=1\r\nLanguage=ResFRA.dll\r\n"_qs), "ResFRA.dll", false},
        {"Latin-1 without a mark", "Language=Res\xE9\n", "Res\xC3\xA9", false},
        {"the first of each wins", "CheckLanguageVersion=YES\nLanguage=A\nLanguage=B\nCheckLanguageVersion=0\n", "A",
         false},
        {"a 0 anywhere turns the check off", "CheckLanguageVersion=10\n", "", true},
        {"indented lines are no settings", " Language=A\n\tCheckLanguageVersion=0\n", "", false},
        {"empty", "", "", false},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageLines l = LanguageLines::Parse(c.bytes);
        EXPECT_EQ(l.language, QString::fromUtf8(c.language));
        EXPECT_EQ(l.versionCheckOff, c.checkOff);
    }
}

TEST(LanguageLines, ALongLineIsCutAt1999Characters)
{
    const QByteArray name(3000, 'x');
    const LanguageLines l = LanguageLines::Parse("Language=" + name + "\n");
    // The limit counts the whole line, and "Language=" uses 9 characters of it, so 1990 of the
    // 3000 remain.
    EXPECT_EQ(l.language.size(), 1999 - 9);
}

} // namespace
