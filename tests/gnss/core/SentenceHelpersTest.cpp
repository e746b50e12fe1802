/*
 * Checks the field, checksum, binary, time and datum helpers of H, mostly against tables of inputs
 * with their expected results. Readers that can fail return 1 or 0, and the tests preset the
 * output with a marker value to show that a failed read leaves it alone. SentenceFields answers
 * the same questions from an object built over one sentence, so it is compared call by call with
 * the static functions. Other expectations come from independent sources: QString::split, the C
 * library, the PROJ tool cct and recorded receiver logs. Tests that need those logs or cct skip
 * themselves when these are absent.
 */
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/SentenceFields.h"
#include "support/TestSupport.h"
#include "ToolRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using H = G2BaseHelpers;

namespace {
// Field numbers start at 1 with "$GPGGA", and '*' separates like a comma, so the checksum digits
// "47" are field 16. Fields 14 and 15 are empty.
const QString kGga = QStringLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
}

TEST(SentenceFields, GgaFieldsAndEmptyFields)
{
    EXPECT_EQ(H::CountFields(kGga), 16);
    QString f = QStringLiteral("unchanged");
    ASSERT_EQ(H::GetField(kGga, 1, f), 1);
    EXPECT_EQ(f, QStringLiteral("$GPGGA"));
    ASSERT_EQ(H::GetField(kGga, 4, f), 1);
    EXPECT_EQ(f, QStringLiteral("N"));
    f = QStringLiteral("unchanged");
    // An empty field is reported just as a missing one is: the result is 0 and the output keeps
    // its old text. Callers can't tell the two apart by the return value; CountFields still counts
    // the empty field.
    EXPECT_EQ(H::GetField(kGga, 14, f), 0);
    EXPECT_EQ(H::GetField(kGga, 15, f), 0);
    EXPECT_EQ(f, QStringLiteral("unchanged"));
    ASSERT_EQ(H::GetField(kGga, 16, f), 1);
    EXPECT_EQ(f, QStringLiteral("47"));
    EXPECT_EQ(H::GetField(kGga, 17, f), 0);
    EXPECT_EQ(H::GetField(kGga, 0, f), 0);
    EXPECT_EQ(H::GetField(kGga, -3, f), 0);
    // An empty string has no fields at all, while any text without a separator has one.
    EXPECT_EQ(H::CountFields(QString()), 0);
}

TEST(SentenceFields, BracesAndQuotesProtectSeparators)
{
    struct Case
    {
        const char* sentence;
        int count;
        int n;
        const char* field;   // nullptr: missing
    };
    // Separators inside braces or quotes don't split. The outer pair of braces is removed from the
    // result, but inner braces and quotes stay: "{x,{y;z}}" reads as "x,{y;z}", while "\"b,c\""
    // keeps its quotes. A trailing or leading separator still bounds an empty field, so "a,b,"
    // counts 3.
    const Case cases[] = {
        {"a,{b,c},d", 3, 2, "b,c"},
        {"a,\"b,c\",d", 3, 2, "\"b,c\""},
        {"a,{x,{y;z}},d", 3, 2, "x,{y;z}"},
        {"a;b*c", 3, 3, "c"},
        {"a,b,", 3, 3, nullptr},
        {",b", 2, 1, nullptr},
        {"{\"q,\"},e", 2, 2, "e"},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromLatin1(c.sentence);
        EXPECT_EQ(H::CountFields(s), c.count) << c.sentence;
        QString f;
        const int ok = H::GetField(s, c.n, f);
        if (c.field) {
            EXPECT_EQ(ok, 1) << c.sentence;
            EXPECT_EQ(f, QString::fromLatin1(c.field)) << c.sentence;
        } else {
            EXPECT_EQ(ok, 0) << c.sentence;
        }
    }
}

// The one-scan reader must answer every field number as the rescanning
// functions do, on the shapes that move a field's bounds: separators first
// and last, braces and quotes, empty and missing fields, numbers that stop
// early, characters beyond Latin-1 and a field too long for the stack.
TEST(SentenceFields, OneScanReadsEveryFieldAsTheRescans)
{
    const QString sentences[] = {
        kGga,
        QStringLiteral("$GPGSV,3,1,12,02,24,082,37,05,45,205,40,07,59,287,42,09,73,009,44*71"),
        QStringLiteral("$X,12345678901,-17,abc,3.5e2,4294967295,-1,  42x,"),
        QStringLiteral(",b,,;*"),
        QStringLiteral("{a,b},c,{},{7},\"q,1\",\"{\",2"),
        QStringLiteral("a,{x,{y;z}},d,}5,{6"),
        QStringLiteral("$Y,1\u00e9,\u20ac3,2.5\u00b5"),
        QStringLiteral("$Z,") + QString(100, u'7') + QStringLiteral(",") + QString(70, u'1') + QStringLiteral(".5"),
        QStringLiteral("*"),
        QStringLiteral("x"),
        QString(),
    };
    for (const QString& s : sentences) {
        const SentenceFields fields(s);
        EXPECT_EQ(fields.Count(), H::CountFields(s)) << s.toStdString();
        // The range runs past both ends on purpose: -1 and 0 lie before the first field, and the
        // last two numbers lie after the final one.
        for (int n = -1; n <= H::CountFields(s) + 2; ++n) {
            // Both outputs start with the same marker, so comparing them afterwards also proves
            // that the two readers agree on leaving the output untouched. The number readers below
            // get equal starting values for the same reason.
            QString a = QStringLiteral("unchanged"), b = a;
            EXPECT_EQ(fields.GetField(n, a), H::GetField(s, n, b)) << s.toStdString() << " field " << n;
            EXPECT_EQ(a, b) << s.toStdString() << " field " << n;
            int i = 99, j = 99;
            EXPECT_EQ(fields.GetFieldInt(n, &i), H::GetFieldInt(s, n, &j)) << s.toStdString() << " field " << n;
            EXPECT_EQ(i, j) << s.toStdString() << " field " << n;
            double x = -9, y = -9;
            EXPECT_EQ(fields.GetFieldDouble(n, &x), H::GetFieldDouble(s, n, &y)) << s.toStdString() << " field " << n;
            EXPECT_EQ(x, y) << s.toStdString() << " field " << n;
            // And the numbers are the C library's reading of the field's
            // Latin-1 text (integers saturated to int).
            if (b != QStringLiteral("unchanged")) {
                // Reached only when the field was present, since otherwise b still holds the
                // marker. The clamp matters for a value such as 12345678901, which must come out
                // as INT_MAX (2147483647) and not as its low 32 bits.
                const QByteArray latin1 = b.toLatin1();
                const long long wide = std::strtoll(latin1.constData(), nullptr, 10);
                EXPECT_EQ(j, int(std::clamp<long long>(wide, INT_MIN, INT_MAX))) << latin1.constData();
                EXPECT_EQ(y, std::strtod(latin1.constData(), nullptr)) << latin1.constData();
            }
        }
    }
}

// Without braces or quotes a field is what lies between separators, which
// QString::split finds on its own.
TEST(SentenceFields, PlainSentencesSplitAsSplitSplitsThem)
{
    const QString sentences[] = {kGga, QStringLiteral("$GNRMC,120000.00,A,4807.038,N,,E,0.4,84.4,150326,,,R,V*1C"),
                                 QStringLiteral(",a;;b*"), QStringLiteral("plain")};
    for (const QString& s : sentences) {
        // The split keeps empty parts, which the count depends on: ",a;;b*" gives "", "a", "", "b"
        // and "", so five fields of which only 2 and 4 are present.
        const QStringList parts = s.split(QRegularExpression(QStringLiteral("[,;*]")));
        EXPECT_EQ(H::CountFields(s), parts.size()) << s.toStdString();
        const SentenceFields fields(s);
        for (int n = 1; n <= parts.size(); ++n) {
            QString f;
            const int present = H::GetField(s, n, f);
            EXPECT_EQ(present, parts[n - 1].isEmpty() ? 0 : 1) << s.toStdString() << " field " << n;
            if (present)
                EXPECT_EQ(f, parts[n - 1]) << s.toStdString() << " field " << n;
        }
    }
}

TEST(SentenceFields, NumberReaders)
{
    const QString s = QStringLiteral("$X,12345678901,-17,abc,3.5e2,4294967295,-1,  42x,");
    std::uint64_t u64 = 0;
    ASSERT_EQ(H::GetFieldUInt64(s, 2, &u64), 1);
    // The value needs more than 32 bits, so a reader that passed through a 32-bit type would fail
    // here.
    EXPECT_EQ(u64, 12345678901ull);
    int i = 99;
    ASSERT_EQ(H::GetFieldInt(s, 3, &i), 1);
    EXPECT_EQ(i, -17);
    // Text that isn't a number still returns 1, because the result tells only whether the field is
    // present. A caller that must reject "abc" has to look at the text itself.
    ASSERT_EQ(H::GetFieldInt(s, 4, &i), 1);   // no digits read as 0
    EXPECT_EQ(i, 0);
    double d = -1;
    ASSERT_EQ(H::GetFieldDouble(s, 4, &d), 1);
    EXPECT_EQ(d, 0.0);
    ASSERT_EQ(H::GetFieldDouble(s, 5, &d), 1);
    EXPECT_DOUBLE_EQ(d, 350.0);
    unsigned u = 0;
    ASSERT_EQ(H::GetFieldUInt(s, 6, &u), 1);
    EXPECT_EQ(u, 4294967295u);
    ASSERT_EQ(H::GetFieldUInt(s, 7, &u), 1);
    EXPECT_EQ(u, 4294967295u);   // strtoul negates modulo 2^32
    ASSERT_EQ(H::GetFieldInt(s, 8, &i), 1);
    EXPECT_EQ(i, 42);
    // The marker 5 must survive: for an empty field the integer is not set to 0, unlike for a
    // field without digits.
    i = 5;
    EXPECT_EQ(H::GetFieldInt(s, 9, &i), 0);   // empty last field
    EXPECT_EQ(i, 5);
}

TEST(SentenceFields, EightBitFieldNeverOverrunsTheBuffer)
{
    char buf[4];
    std::memset(buf, 'x', sizeof buf);
    // A field that doesn't fit is refused whole, not cut short, and the buffer isn't touched, so
    // the 'x' written before must still be there.
    EXPECT_EQ(H::GetFieldA(kGga, 1, buf, sizeof buf), 0);   // "$GPGGA" needs 7 bytes
    EXPECT_EQ(buf[0], 'x');
    ASSERT_EQ(H::GetFieldA(kGga, 4, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "N");
    // The smallest buffer that works: six characters and the closing NUL.
    char exact[7];
    ASSERT_EQ(H::GetFieldA(kGga, 1, exact, sizeof exact), 1);
    EXPECT_STREQ(exact, "$GPGGA");
    QByteArray b;
    ASSERT_EQ(H::GetFieldA(kGga, 3, b), 1);
    EXPECT_EQ(b, QByteArray("4807.038"));
}

TEST(NmeaAngle, Table)
{
    struct Case
    {
        const char* text;
        const char* hemi;
        double degrees;
    };
    // The two digits before the full stop are whole minutes and what stands before them is
    // degrees: "4807.038" is 48 + 7.038 / 60 = 48.1173. With only two digits there are no degrees,
    // so "12.5" is 12.5 minutes. Surrounding blanks are ignored, and the sign turns negative for
    // capital "S" and "W".
    const Case cases[] = {
        {"4807.038", "N", 48.1173},
        {"01131.000", "W", -(11.0 + 31.0 / 60.0)},
        {"12.5", "N", 12.5 / 60.0},
        {" 3552.37449 ", "S", -(35.0 + 52.37449 / 60.0)},
        {"4807.038", "s", 48.1173},   // hemisphere compared case-sensitively
        {"4807", "N", 0.0},           // no full stop
        {".5", "S", 0.0},             // full stop first: no value, no sign
    };
    for (const Case& c : cases)
        EXPECT_NEAR(H::ParseNmeaAngle(QString::fromLatin1(c.text), QString::fromLatin1(c.hemi)), c.degrees, 1e-12)
            << c.text;
}

TEST(Checksums, NmeaExampleAndTamperedCopy)
{
    EXPECT_EQ(H::VerifyChecksum(kGga.toLatin1(), kGga.size()), 1);
    QByteArray bad = kGga.toLatin1();
    // Here the stated checksum changes and the data stays, so 48 no longer matches the computed
    // 47. The next case puts in a character that isn't a hex digit at all.
    bad.back() = '8';
    EXPECT_EQ(H::VerifyChecksum(bad, bad.size()), 0);
    QByteArray notHex = kGga.toLatin1();
    notHex.back() = 'G';
    EXPECT_EQ(H::VerifyChecksum(notHex, notHex.size()), 0);
    EXPECT_EQ(H::VerifyChecksum(QByteArray("hello"), 5), 0);
    EXPECT_EQ(H::VerifyChecksum(QByteArray(), 0), 0);
}

TEST(Checksums, BuildingASentenceGivesOneThatVerifies)
{
    // The text stops before the '*', because AppendNmeaChecksum adds the '*', the two hex digits
    // and the line end itself.
    QByteArray s("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    H::AppendNmeaChecksum(s);
    EXPECT_TRUE(s.endsWith("*47\r\n"));
    // Takes off the CR and LF again so that the array ends with the checksum digits, as kGga does.
    s.chop(2);
    EXPECT_EQ(H::VerifyChecksum(s, s.size()), 1);
}

TEST(Checksums, OtherFrameForms)
{
    // STX/ETX frame: sum of the bytes between STX and the checksum.
    QByteArray framed;
    framed.append('\x02');
    framed.append("\x10\x20\xF0", 3);
    // The sum is kept to eight bits: 0x10 + 0x20 + 0xF0 = 0x120, stored as 0x20. STX and ETX are
    // left out of it.
    framed.append(static_cast<char>((0x10 + 0x20 + 0xF0) & 0xFF));
    framed.append('\x03');
    EXPECT_EQ(H::VerifyChecksum(framed, framed.size()), 1);
    // Only the bytes held count, whatever length the caller claims.
    EXPECT_EQ(H::VerifyChecksum(framed, 4096), 1);
    QByteArray wrong = framed;
    // Index 4 is the checksum byte, after STX and the three data bytes.
    wrong[4] = static_cast<char>(wrong[4] + 1);
    EXPECT_EQ(H::VerifyChecksum(wrong, wrong.size()), 0);

    // Rotating checksum after '@'.
    QByteArray rot("ABCDE,12345@");
    // Computes the expected value independently of the helper. For each byte the sum is rotated
    // left by two bits and then XORed with the byte: 'A' gives 0x41, which rotates to 0x05, and
    // XOR 'B' (0x42) gives 0x47. The '@' is the last byte taken in.
    std::uint8_t c = 0;
    for (char ch : rot)
        c = static_cast<std::uint8_t>(((c << 2) | (c >> 6)) ^ static_cast<std::uint8_t>(ch));
    // One more rotation follows the last byte, with nothing XORed in. Without it the result
    // wouldn't match.
    c = static_cast<std::uint8_t>((c << 2) | (c >> 6));
    rot += QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    EXPECT_EQ(H::VerifyChecksum(rot, rot.size()), 1);
    rot[2] = 'X';
    EXPECT_EQ(H::VerifyChecksum(rot, rot.size()), 0);

    // Log line with a CRC-32 after '*'.
    const QByteArray body("BESTPOSA,COM1,0,78.0,FINESTEERING,1419,336208.000;SOL_COMPUTED");
    // The CRC covers the text between '#' and '*' but neither of those characters. It is written
    // as eight hex digits, and the padding keeps leading zeros that QByteArray::number would drop.
    QByteArray log = "#" + body + "*" + QByteArray::number(H::Crc32(body), 16).rightJustified(8, '0');
    EXPECT_EQ(H::VerifyChecksum(log, log.size()), 1);
    // Index 5 is the 'P' of "BESTPOSA", so the data no longer agree with the CRC.
    log[5] = 'Q';
    EXPECT_EQ(H::VerifyChecksum(log, log.size()), 0);
}

TEST(Checksums, Crc32AndByteSum)
{
    // This isn't the CRC-32 of zlib, which gives 0x352441C2 for "abc", so a library call can't
    // simply be put in its place.
    EXPECT_EQ(H::Crc32(QByteArrayView("abc")), 0xCA6598D0u);
    EXPECT_EQ(H::Crc32(0, "abc"), 0u);
    // The arguments after the data are the start offset and the count, and the sum wraps at eight
    // bits. From offset 1, a count of 50 adds 0xFF + 1 = 0x100, which leaves 0. A start at or past
    // the end also gives 0.
    const QByteArray ff("\xFF\xFF\x01", 3);
    EXPECT_EQ(H::ByteSum(ff, 0, 3), (0xFF + 0xFF + 1) & 0xFF);
    EXPECT_EQ(H::ByteSum(ff, 1, 0), 0xFF);   // the first byte always counts
    EXPECT_EQ(H::ByteSum(ff, 1, 50), (0xFF + 1) & 0xFF);   // stops at the end of the data
    EXPECT_EQ(H::ByteSum(ff, 3, 1), 0);
}

// Every binary log of a real receiver carries this CRC over its header and body.
TEST(Checksums, Crc32MatchesRealReceiverBinaryLogs)
{
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/oemv_200911218.gps"));
    if (path.isEmpty())
        GTEST_SKIP() << "shared receiver logs are absent";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray d = f.readAll();
    int checked = 0;
    // Searches byte by byte for the three sync bytes, since the logs may have other data between
    // them. The bound keeps the header bytes read below inside the file, and 500 logs are enough
    // to check.
    for (qsizetype i = 0; i + 12 < d.size() && checked < 500; ++i) {
        if (d[i] != '\xAA' || d[i + 1] != '\x44' || d[i + 2] != '\x12')
            continue;
        // The header states its own length in byte 3, and the message length is a little-endian
        // 16-bit number at offset 8. Together they give the span the CRC covers, with the four CRC
        // bytes right after it.
        const int headerLength = H::ByteAt(d, i + 3);
        const int messageLength = H::ReadUInt16(d, i + 8, ByteOrder::Little);
        const qsizetype total = headerLength + messageLength;
        // A log cut off by the end of the file has no complete CRC to compare.
        if (i + total + 4 > d.size())
            break;
        EXPECT_EQ(H::Crc32(total, d.constData() + i), H::ReadUInt32(d, i + total, ByteOrder::Little))
            << "at offset " << i;
        ++checked;
        // Moves to the last CRC byte; the loop's own ++i then lands on the byte after the log.
        i += total + 3;
    }
    // Without this the test would pass even if no log had been found in the file.
    EXPECT_GT(checked, 50);
}

TEST(Checksums, Base64Rfc4648Vectors)
{
    // The lengths cover each padding case: one byte left over gives "==", two give "=", and a
    // multiple of three gives none.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"Man", "TWFu"},  {"Ma", "TWE="},        {"foobar", "Zm9vYmFy"}, {"user:pass", "dXNlcjpwYXNz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(H::Base64Encode(QByteArrayView(c.first)), QByteArray(c.second)) << c.first;
    // The source ends at its NUL.
    EXPECT_EQ(H::Base64Encode(QByteArrayView("Ma\0n", 4)), QByteArray("TWE="));
}

TEST(BinaryFields, ReadersBothByteOrdersAndNeverPastTheEnd)
{
    // Each byte is one more than its offset, so an expected value shows which bytes were read and
    // in what order. Offset 1 gives 0x0203 big-endian and 0x0302 little-endian.
    const QByteArray m("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    EXPECT_EQ(H::ReadUInt16(m, 1, ByteOrder::Big), 0x0203);
    EXPECT_EQ(H::ReadUInt16(m, 1, ByteOrder::Little), 0x0302);
    EXPECT_EQ(H::GetUInt16(m, 7, ByteOrder::Big), 0x0809);
    EXPECT_EQ(H::ReadUInt32(m, 5, ByteOrder::Big), 0x06070809u);
    EXPECT_EQ(H::GetUInt32(m, 5, ByteOrder(2)), 0x09080706u); // any order but Big reads little-endian
    EXPECT_EQ(H::ReadUInt64(m, 1, ByteOrder::Big), 0x0203040506070809ull);
    // Past the end: nothing is read.
    EXPECT_EQ(H::ReadUInt16(m, 8, ByteOrder::Big), 0);
    // The read is all or nothing: offset 6 needs bytes 6 to 9 and the last is 8, so the result is
    // 0 and not a number made of the three bytes that exist. A caller can't tell this 0 from a
    // stored zero.
    EXPECT_EQ(H::ReadUInt32(m, 6, ByteOrder::Big), 0u);
    EXPECT_EQ(H::ReadUInt64(m, 2, ByteOrder::Big), 0u);
    EXPECT_EQ(H::ByteAt(m, 9), 0);
    EXPECT_EQ(H::ByteAt(m, -1), 0);
    EXPECT_EQ(H::ReadInt32(m, -2, ByteOrder::Little), 0);

    // The sign must survive the assembly of the bytes: FF FE is -2 read big-endian and -257
    // little-endian, and FE FF FF FF read little-endian over 32 bits is -2.
    const QByteArray neg("\xFF\xFE\xFF\xFF\xFF", 5);
    EXPECT_EQ(H::ReadInt16(neg, 0, ByteOrder::Big), -2);
    EXPECT_EQ(H::GetInt16(neg, 0, ByteOrder::Little), static_cast<std::int16_t>(0xFEFF));
    EXPECT_EQ(H::ReadInt32(neg, 1, ByteOrder::Little), -2);
}

TEST(BinaryFields, WritersRoundTrip)
{
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        // The array starts empty, so the writers must extend it themselves. The fields adjoin at
        // offsets 0, 1, 3 and 7, and the final double brings the size to 7 + 8 = 15.
        QByteArray b;
        // Only the low eight bits are stored, so 0x1AB is read back as 0xAB.
        H::WriteUInt8(b, 0, 0x1AB);
        H::WriteUInt16(b, 1, 0xBEEF, order);
        H::WriteUInt32(b, 3, 0xDEADBEEFu, order);
        H::WriteDouble(b, 7, -1234.5678, order);
        ASSERT_EQ(b.size(), 15);
        EXPECT_EQ(H::ReadUInt8(b, 0), 0xAB);
        EXPECT_EQ(H::ReadUInt16(b, 1, order), 0xBEEF);
        EXPECT_EQ(H::ReadUInt32(b, 3, order), 0xDEADBEEFu);
        EXPECT_EQ(H::ReadDouble(b, 7, order), -1234.5678);
    }
    // A round trip alone would pass if writer and reader shared the same wrong order, so the bytes
    // of 1.0 are also compared with the IEEE 754 layout.
    QByteArray be;
    H::WriteDouble(be, 0, 1.0, ByteOrder::Big);
    EXPECT_EQ(be, QByteArray("\x3F\xF0\0\0\0\0\0\0", 8));
    QByteArray r("....", 4);
    // The three bytes land from offset 1 in reverse order, and the byte before them stays as it
    // was.
    H::WriteBytes("abc", 3, 1, r, 1);
    EXPECT_EQ(r, QByteArray(".cba"));
}

TEST(BinaryFields, ByteCopiesAreBounded)
{
    const QByteArray m("ABCDEFGH");
    char dst[6];
    std::memset(dst, '#', sizeof dst);
    // Takes three bytes from offset 2, "CDE", and stores them reversed with a closing NUL. The two
    // refused calls after it must leave this text in place.
    ASSERT_EQ(H::ReadBytes(dst, sizeof dst, 3, 2, m, 1, 1), 1);
    EXPECT_STREQ(dst, "EDC");
    EXPECT_EQ(H::ReadBytes(dst, sizeof dst, 6, 0, m, 0, 1), 0);   // 6 + NUL does not fit
    EXPECT_EQ(H::ReadBytes(dst, sizeof dst, 3, 6, m, 0, 0), 0);   // past the message
    EXPECT_STREQ(dst, "EDC");

    char t[5];
    std::memset(t, '#', sizeof t);
    ASSERT_EQ(H::CopyBytesTerminated(m, t, sizeof t, 1, 3), 1);
    // The buffer was filled with '#', so two zero bytes after "BCD" show that the rest of the
    // buffer is cleared, not just one terminator written.
    EXPECT_EQ(std::memcmp(t, "BCD\0\0", 5), 0);
    EXPECT_EQ(H::CopyBytesTerminated(m, t, sizeof t, 0, 5), 0);   // count must be below the size
    EXPECT_EQ(H::CopyBytesTerminated(m, t, sizeof t, 6, 4), 0);   // past the message
}

TEST(BinaryFields, ExtractedStringsStopAtTheFirstNulAndAtTheMessagesEnd)
{
    const QByteArray name20("RECEIVER-NAME-20CHRS");
    // The layout the offsets below rely on: two lead bytes, the name at 2 to 21, "ID", NUL and
    // "junk" at 22 to 28, and three Latin-1 bytes at 29 to 31, for a size of 32. The explicit 7 is
    // needed because the constructor would otherwise stop at the NUL.
    const QByteArray block = QByteArray("\x01\x02") + name20 + QByteArray("ID\0junk", 7) + QByteArray("\xE9t\xE9");
    struct Case { qsizetype offset; int count; QString text; };
    const Case cases[] = {
        {2, 20, QString::fromLatin1(name20)},            // a full field without a NUL keeps all its characters
        {22, 7, QStringLiteral("ID")},                   // the text ends at the NUL
        {29, 3, QString::fromLatin1("\xE9t\xE9")},       // one character per byte
        {29, 40, QString::fromLatin1("\xE9t\xE9")},      // cut at the end of the message
        {32, 4, QString()},                              // starts past the end
        {-1, 4, QString()},
        {2, 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(H::ExtractString(block, c.offset, c.count), c.text) << c.offset << " " << c.count;
}

TEST(Rates, CodesAndBack)
{
    EXPECT_EQ(H::GetRateMs(0x4000000), 3600000);
    // Codes and periods without a counterpart give 0 in both directions.
    EXPECT_EQ(H::GetRateMs(2048), 0);
    EXPECT_EQ(H::GetRateMs(16), 1000);
    EXPECT_EQ(H::GetRateMs(0), 0);
    EXPECT_EQ(H::GetRateFlag(120000), 0);
    // Each single-bit code from 1 to 1024 must come back from its period, which holds only while
    // no two of them share the same period.
    for (int code = 1; code <= 1024; code <<= 1)
        EXPECT_EQ(H::GetRateFlag(H::GetRateMs(code)), code) << code;
}

TEST(GpsTime, KnownDates)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        int week;
        unsigned sow;
    };
    // Weeks count from 6 January 1980 and do not wrap at 1024. No leap seconds are added: midnight
    // on 6 May 2018 is exactly second 0 of week 2000. 26 May 2008 is a Monday, so 05:59:11 is
    // 86400 + 21551 = 107951.
    const Case cases[] = {
        {1980, 1, 6, 0, 0, 0, 0, 0},
        {2018, 5, 6, 0, 0, 0, 2000, 0},
        {2008, 5, 26, 5, 59, 11, 1481, 107951},
        {2026, 12, 17, 12, 0, 0, 2449, 388800},
    };
    for (const Case& c : cases) {
        const G2DateTime date(c.y, c.mo, c.d, c.h, c.mi, c.s);
        // The starting values differ from the first case's 0 and 0, so an output that was never
        // written would show.
        int week = -1;
        unsigned sow = 1;
        H::DateToGpsTime(date, &week, &sow);
        EXPECT_EQ(week, c.week) << c.y;
        EXPECT_EQ(sow, c.sow) << c.y;
        EXPECT_EQ(H::GetGpsWeek(date), c.week);
        EXPECT_EQ(H::GetGpsSecondsOfWeek(date), c.sow);
        G2DateTime back;
        H::GpsTimeToDate(back, c.week, c.sow);
        EXPECT_EQ(back.Format(), date.Format());
    }
}

namespace {
G2DateTime FixedClock()
{
    return G2DateTime(2026, 12, 17, 8, 30, 0);
}
} // namespace

TEST(NmeaDate, MakeDateTime)
{
    // The clock is shared by the whole program, so it is taken off again at the end. The checks
    // between are EXPECT and not ASSERT, which would return early and leave the fixed clock in
    // force for later tests.
    G2BaseHelpersClock::Set(&FixedClock);
    G2DateTime out;
    H::MakeDateTime(out, QStringLiteral("060118"), QStringLiteral("120000"));
    EXPECT_EQ(out.Format(), QStringLiteral("2018-01-06 12:00:00"));
    // The date is day, month, two-digit year. Year 99 is replaced by the clock's year, 2026, while
    // 18 was taken as 2018, and the fraction of the second is dropped.
    H::MakeDateTime(out, QStringLiteral("060199"), QStringLiteral("120000.55"));
    EXPECT_EQ(out.Format(), QStringLiteral("2026-01-06 12:00:00"));
    // Without a date the day comes from the clock, but the time of day is still the one given.
    H::MakeDateTime(out, QString(), QStringLiteral("235959"));
    EXPECT_EQ(out.Format(), QStringLiteral("2026-12-17 23:59:59"));
    H::MakeDateTime(out, QStringLiteral("310218"), QStringLiteral("000000"));   // 31 February
    EXPECT_FALSE(out.IsValid());
    G2BaseHelpersClock::Set(nullptr);
}

TEST(Helmert, FirstOrderFormulaInverseAndProj)
{
    // Parameters of a realistic frame change: mm, mas, ppb with rates.
    const double masToRad = 4.84813681109536e-9;
    const double tx = 0.0016, ty = 0.0019, tz = 0.0024, dtx = 0.0, dty = 0.0, dtz = -0.0001;
    const double rx = 0.1 * masToRad, ry = -0.2 * masToRad, rz = 0.3 * masToRad;
    const double drx = 0.01 * masToRad, dry = 0.02 * masToRad, drz = 0.03 * masToRad;
    const double d = -0.02e-9, dd = 0.03e-9;
    const double X0 = 4027894.006, Y0 = 307045.600, Z0 = 4919474.910;

    double x = X0, y = Y0, z = Z0;
    // The coordinates are changed in place. The first year is the epoch of the parameters and
    // 2020.0 the epoch they are brought to, so each rate acts over ten years; the 0 before it
    // selects the forward direction.
    H::HelmertTransform14(2010.0, tx, ty, tz, dtx, dty, dtz, rx, ry, rz, drx, dry, drz, d, dd, 0, 2020.0, &x, &y, &z);
    // Hand-checked against the first-order formula.
    const double dt = 10.0;
    // Each parameter is moved to 2020 first: RX is 0.1 + 0.01 * 10 = 0.2 mas, RZ is 0.6 mas, RY
    // comes to about zero, and the scale is -0.02 + 0.3 = 0.28 ppb. The translation is added after
    // scaling.
    const double RX = rx + drx * dt, RY = ry + dry * dt, RZ = rz + drz * dt, K = 1 + d + dd * dt;
    EXPECT_NEAR(x, (X0 + RZ * Y0 - RY * Z0) * K + tx + dtx * dt, 1e-6);
    EXPECT_NEAR(y, (Y0 - RZ * X0 + RX * Z0) * K + ty + dty * dt, 1e-6);
    EXPECT_NEAR(z, (Z0 + RY * X0 - RX * Y0) * K + tz + dtz * dt, 1e-6);

    // Works on copies, because x, y and z are still needed for the comparison with PROJ.
    double xi = x, yi = y, zi = z;
    H::HelmertTransform14(2010.0, tx, ty, tz, dtx, dty, dtz, rx, ry, rz, drx, dry, drz, d, dd, 1, 2020.0, &xi, &yi, &zi);
    EXPECT_NEAR(xi, X0, 1e-4);
    EXPECT_NEAR(yi, Y0, 1e-4);
    EXPECT_NEAR(zi, Z0, 1e-4);

    // PROJ's time-dependent Helmert (rotations in arc-seconds, scale in ppm).
    if (!HaveTool(QStringLiteral("cct")))
        GTEST_SKIP() << "cct (proj-bin) is not installed";
    // The same parameters in PROJ's units: 0.1 mas is 0.0001 arc-seconds, and -0.02 ppb is
    // -0.00002 ppm. The fourth number on the input line is the time of the point, from which cct
    // works out the ten years.
    const QString out = RunTool(QStringLiteral("cct"),
                                {QStringLiteral("-d"), QStringLiteral("6"), QStringLiteral("+proj=helmert"),
                                 QStringLiteral("+convention=coordinate_frame"), QStringLiteral("+x=0.0016"),
                                 QStringLiteral("+y=0.0019"), QStringLiteral("+z=0.0024"), QStringLiteral("+dz=-0.0001"),
                                 QStringLiteral("+rx=0.0001"), QStringLiteral("+ry=-0.0002"), QStringLiteral("+rz=0.0003"),
                                 QStringLiteral("+drx=0.00001"), QStringLiteral("+dry=0.00002"),
                                 QStringLiteral("+drz=0.00003"), QStringLiteral("+s=-0.00002"), QStringLiteral("+ds=0.00003"),
                                 QStringLiteral("+t_epoch=2010")},
                                "4027894.006 307045.600 4919474.910 2020\n");
    const QStringList v = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_GE(v.size(), 3) << out.toStdString();
    EXPECT_NEAR(x, v[0].toDouble(), 2e-6);
    EXPECT_NEAR(y, v[1].toDouble(), 2e-6);
    EXPECT_NEAR(z, v[2].toDouble(), 2e-6);
}

// Real NMEA output of a receiver: every sentence verifies, a changed byte
// does not, and fields split as the talker intended.
TEST(RealNmea, ReceiverSentencesVerify)
{
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx"));
    if (path.isEmpty())
        GTEST_SKIP() << "shared receiver logs are absent";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray d = f.readAll();
    // Accepts only a complete sentence: no '$', '*' or line end may stand between the header and
    // the checksum. A sentence broken off by other data is therefore passed over instead of
    // failing the test.
    static const QRegularExpression re(QStringLiteral("\\$GP[A-Z]{3},[^*$\\r\\n]*\\*[0-9A-F]{2}"));
    // Latin-1 maps each byte to one character, so binary data between the sentences can be
    // searched too, and toLatin1 gives back the very bytes matched.
    auto it = re.globalMatch(QString::fromLatin1(d));
    int sentences = 0;
    while (it.hasNext()) {
        const QString s = it.next().captured(0);
        const QByteArray b = s.toLatin1();
        EXPECT_EQ(H::VerifyChecksum(b, b.size()), 1) << b.constData();
        QByteArray t = b;
        // Index 7 is the first character after "$GPxxx,". The replacement differs from whatever
        // was there, and one changed byte changes the XOR.
        t[7] = t[7] == '0' ? '1' : '0';
        EXPECT_EQ(H::VerifyChecksum(t, t.size()), 0) << t.constData();
        if (s.startsWith(QLatin1String("$GPGGA"))) {
            EXPECT_EQ(H::CountFields(s), 16) << b.constData();
            QString hemi;
            ASSERT_EQ(H::GetField(s, 4, hemi), 1);
            EXPECT_EQ(hemi, QStringLiteral("N"));
            QString lat;
            ASSERT_EQ(H::GetField(s, 3, lat), 1);
            EXPECT_NEAR(H::ParseNmeaAngle(lat, hemi), 35.873, 0.01);
        }
        if (s.startsWith(QLatin1String("$GPZDA"))) {
            // Field 1 is the sentence name and field 2 the time, so the date starts at field 3, in
            // the order day, month, year.
            int day = 0, month = 0, year = 0;
            ASSERT_EQ(H::GetFieldInt(s, 3, &day), 1);
            ASSERT_EQ(H::GetFieldInt(s, 4, &month), 1);
            ASSERT_EQ(H::GetFieldInt(s, 5, &year), 1);
            EXPECT_EQ(G2DateTime(year, month, day, 0, 0, 0).Format(), QStringLiteral("2008-05-26 00:00:00"));
        }
        ++sentences;
    }
    EXPECT_GT(sentences, 2000);
}

TEST(SentenceFields, ZdaDatesAsDayMonthYear)
{
    struct Case { const char* sentence; const char* date; };
    // Day and month are padded to two digits and the year keeps its last two, so 5, 3, 2008
    // becomes "050308". The talker letters don't matter, nor do absent zone fields after the year,
    // but a missing day gives an empty text and not a partial date.
    const Case cases[] = {
        {"$GPZDA,201530.00,5,3,2008,00,00*6B", "050308"},
        {"$GNZDA,201530.00,26,11,2026,00,00*4A", "261126"},
        {"$GPZDA,201530.00,05,03,1999*7A", "050399"},
        {"$GPZDA,201530.00,,3,2008,00,00*4F", ""}, // no day
    };
    for (const Case& c : cases)
        EXPECT_EQ(H::ZdaDateText(QString::fromLatin1(c.sentence)), QString::fromLatin1(c.date)) << c.sentence;
}
