// The address check for servers typed for the receiver's modem, against the
// system's own reader of dotted addresses, and the rule that keeps control
// characters out of receiver commands.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"

namespace {

// inet_pton returns 1 only for a complete dotted address, 0 for malformed text and -1 for an
// unknown family, hence the comparison with 1.
bool SystemTakes(const char* text)
{
    in_addr a{};
    return ::inet_pton(AF_INET, text, &a) == 1;
}

TEST(InternetAddress, AgreesWithInetPtonExceptWhereNoted)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* differs; // why the check and inet_pton part, or null
    } cases[] = {
        {"192.168.1.1", true, nullptr},
        {"0.0.0.0", true, nullptr},
        {"255.255.255.255", true, nullptr},
        {"256.1.1.1", false, nullptr},
        {"1.2.3.256", false, nullptr},
        {"1.2.3.4.5", false, nullptr},
        {"1.2.3", false, nullptr},
        {"1.2.3.", false, nullptr},
        {".1.2.3", false, nullptr},
        {"1..2.3", false, nullptr},
        {"1.2.3.4 ", false, nullptr},
        {" 1.2.3.4", false, nullptr},
        {"-1.2.3.4", false, nullptr},
        {"+1.2.3.4", false, nullptr},
        {"0x7f.0.0.1", false, nullptr},
        {"caster.example", false, nullptr},
        {"1.2.3.4/24", false, nullptr},
        {"1234.1.1.1", false, nullptr},
        {"1.2.3.0255", false, nullptr},
        {"", true, "empty means no server typed yet"},
        {"01.2.3.4", true, "a leading zero is still a number from 0 to 255; inet_pton refuses it"},
        {"1.2.3.010", true, "the same, never read as octal"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(G2Internet::IsValidIpAddress(QString::fromLatin1(k.text)), k.valid);
        // A row with a reason must really differ from the system, so a difference that disappears
        // fails the test as much as a new one does.
        if (k.differs)
            EXPECT_NE(SystemTakes(k.text), k.valid) << k.differs;
        else
            EXPECT_EQ(SystemTakes(k.text), k.valid);
    }
}

TEST(InternetAddress, CommandTextsRefuseControlCharactersOnly)
{
    // Empty text, quotes, separators, asterisk and dollar all pass: the rule looks at control
    // characters and not at punctuation.
    for (const char* good : {"", "internet.example", "user name", "p\"a;s,s*$", "0123456789"})
        EXPECT_TRUE(G2IsSafeCommandText(QString::fromLatin1(good))) << good;
    // DEL is 0x7f, above the printable ASCII characters, so a test for codes below 0x20 alone
    // would let it through.
    for (const char* bad : {"a\rb", "a\nb", "tab\there", "esc\x1b", "del\x7f"})
        EXPECT_FALSE(G2IsSafeCommandText(QString::fromLatin1(bad))) << bad;
    // The null character is built as a QChar because a C string would end at it, leaving the empty
    // text that is accepted above.
    EXPECT_FALSE(G2IsSafeCommandText(QString(QChar(0)) + "after"));
    // The u with dots is U+00FC, outside ASCII, and still passes.
    EXPECT_TRUE(G2IsSafeCommandText(QString::fromUtf8("Zürich")));
    // The mountpoint rule refuses the same characters and more.
    for (const char* bad : {"MP\r", "MP\n1", "M\x7f"})
        EXPECT_FALSE(G2IsSafeMountpointName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(G2IsSafeMountpointName(QStringLiteral("RTCM3_MAX")));
}

} // namespace
