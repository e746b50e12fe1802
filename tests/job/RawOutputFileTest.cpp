// The export file's text in each encoding, byte for byte as Qt's own
// conversions give it: 8-bit text with '?' for every UTF-16 unit outside
// Latin-1, UTF-8 and UTF-16LE after their marks; text written in many lines,
// past the point where pending text goes to the disk.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "job/RawOutputFile.h"

namespace {

QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

TEST(RawOutputFile, TextInEveryEncoding)
{
    // Latin-1 letters, a euro sign, a clef outside the basic plane.
    const QString line = QString::fromUtf8("M\u00dcHLE \u00e9 \u20ac \U0001D11E end\n");
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QString::number(i) + line;
    struct Case
    {
        int encoding;
        QByteArray mark;
        QByteArray (*bytes)(const QString&);
    };
    const Case cases[] = {
        {0, {}, [](const QString& t) { return t.toLatin1(); }},
        {1, {}, [](const QString& t) { return t.toLatin1(); }},
        {2, "\xEF\xBB\xBF", [](const QString& t) { return t.toUtf8(); }},
        {3, "\xFF\xFE", utf16le},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        for (const QStringList& lines : {QStringList{line}, many}) {
            const QString text = lines.join(QString());
            SCOPED_TRACE(c.encoding);
            const QString path = dir.filePath(QStringLiteral("out%1.txt").arg(c.encoding));
            CRawOutputFile out;
            ASSERT_EQ(out.Create(path, c.encoding), 1);
            // A line at a time, as an export writes them.
            for (const QString& l : lines)
                ASSERT_EQ(out.WriteText(l), 1);
            ASSERT_EQ(out.Close(), 1);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray got = f.readAll();
            EXPECT_EQ(got, c.mark + c.bytes(text));
        }
    }
    EXPECT_EQ(line.toLatin1().count('?'), 3); // the euro sign and both halves of the clef
}

} // namespace
