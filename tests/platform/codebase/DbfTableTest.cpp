#include <QDir>
#include <algorithm>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <locale.h>
#include <string>

#include "platform/codebase/DbfTable.h"
#include <shapefil.h>
#include "support/TestSupport.h"

namespace {

QList<CDbfTable::Field> fields()
{
    return {{"NAME", 'C', 12, 0}, {"VALUE", 'N', 12, 3}, {"NOTE", 'C', 8, 0}};
}

// A table of three records: A 1.5 "x", B (no value) "é", C -2.25 "".
QString makeTable(const qvtest::TempFolder& dir, const QString& name = QStringLiteral("t.dbf"))
{
    const QString path = dir.file(name);
    CDbfTable t;
    EXPECT_TRUE(t.Create(path, fields())) << t.LastError().toStdString();
    EXPECT_TRUE(t.WriteString(0, 0, "A") && t.WriteDouble(0, 1, 1.5) && t.WriteString(0, 2, "x"));
    EXPECT_TRUE(t.WriteString(1, 0, "B") && t.WriteNull(1, 1) && t.WriteString(1, 2, QString::fromUtf8("é")));
    EXPECT_TRUE(t.WriteString(2, 0, "C") && t.WriteDouble(2, 1, -2.25) && t.WriteString(2, 2, ""));
    EXPECT_TRUE(t.Close());
    return path;
}

QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// A table of one field whose records hold exactly these bytes (each the
// field's width), as another program may have written them.
void writeRawField(const QString& path, const CDbfTable::Field& field, const QList<QByteArray>& texts)
{
    {
        CDbfTable t;
        ASSERT_TRUE(t.Create(path, {field}));
        for (int r = 0; r < texts.size(); ++r) {
            ASSERT_TRUE(field.type == 'C' ? t.WriteString(r, 0, "x") : t.WriteDouble(r, 0, 0));
        }
        ASSERT_TRUE(t.Close());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype header = qsizetype(quint8(bytes[8])) | qsizetype(quint8(bytes[9])) << 8;
    for (int r = 0; r < texts.size(); ++r) {
        ASSERT_EQ(texts[r].size(), field.width);
        bytes.replace(header + r * (field.width + 1) + 1, field.width, texts[r]);
    }
    f.seek(0);
    f.write(bytes);
}

} // namespace

TEST(DbfTable, WritesAndReadsBack)
{
    qvtest::TempFolder dir;
    const QString path = makeTable(dir);
    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    ASSERT_EQ(t.FieldCount(), 3);
    EXPECT_EQ(t.FieldAt(1).type, 'N');
    EXPECT_EQ(t.FieldAt(1).width, 12);
    EXPECT_EQ(t.FieldAt(1).decimals, 3);
    EXPECT_EQ(t.FieldIndex("value"), 1);
    EXPECT_EQ(t.FieldIndex("MISSING"), -1);
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.ReadString(0, 0), "A");
    EXPECT_DOUBLE_EQ(t.ReadDouble(0, 1), 1.5);
    EXPECT_TRUE(t.IsNull(1, 1));
    EXPECT_FALSE(t.IsNull(2, 1));
    EXPECT_DOUBLE_EQ(t.ReadDouble(2, 1), -2.25);
    EXPECT_EQ(t.ReadString(1, 2), QString::fromUtf8("é"));
    EXPECT_EQ(t.ReadString(5, 0), QString());
    EXPECT_FALSE(t.WriteString(0, 0, "Z")) << "a read-only table takes no writes";
}

TEST(DbfTable, LongTextIsCutAtACharacterBoundary)
{
    qvtest::TempFolder dir;
    CDbfTable t;
    ASSERT_TRUE(t.Create(dir.file("t.dbf"), fields()));
    // Seven ASCII letters and a two-byte letter do not fit 8 bytes whole.
    ASSERT_TRUE(t.WriteString(0, 2, QString::fromUtf8("abcdefgé")));
    ASSERT_TRUE(t.Close());
    ASSERT_TRUE(t.Open(dir.file("t.dbf")));
    EXPECT_EQ(t.ReadString(0, 2), "abcdefg");
}

TEST(DbfTable, CreateNeverReplacesAFile)
{
    qvtest::TempFolder dir;
    dir.write("t.dbf", "keep me");
    CDbfTable t;
    EXPECT_FALSE(t.Create(dir.file("t.dbf"), fields()));
    EXPECT_FALSE(t.LastError().isEmpty());
    EXPECT_EQ(dir.read("t.dbf"), QByteArray("keep me"));
}

TEST(DbfTable, DeletedRecordsGoOnPack)
{
    qvtest::TempFolder dir;
    const QString path = makeTable(dir);
    CDbfTable t;
    ASSERT_TRUE(t.Open(path));
    ASSERT_TRUE(t.Delete(1));
    EXPECT_TRUE(t.IsDeleted(1));
    EXPECT_EQ(t.DeletedCount(), 1);
    ASSERT_TRUE(t.Close());
    ASSERT_TRUE(t.Open(path));
    EXPECT_TRUE(t.IsDeleted(1)) << "the mark is kept in the file";
    EXPECT_EQ(t.DeletedCount(), 1);
    ASSERT_TRUE(t.Pack()) << t.LastError().toStdString();
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.ReadString(0, 0), "A");
    EXPECT_EQ(t.ReadString(1, 0), "C");
    EXPECT_DOUBLE_EQ(t.ReadDouble(1, 1), -2.25);
    EXPECT_FALSE(QFile::exists(dir.file("t~pack.dbf")));
}

// The marks of a table larger than one read of them, deleted records on
// either side of where one read ends and the next begins, are counted as
// the records themselves tell.
TEST(DbfTable, DeletedRecordsOfALargeTableAreCountedAtOpen)
{
    qvtest::TempFolder dir;
    const QString path = dir.file("large.dbf");
    const int length = 1 + 12 + 12 + 8; // the mark and the fields
    const int perRead = (1 << 20) / length;
    const int records = 2 * perRead + 77;
    {
        CDbfTable t;
        ASSERT_TRUE(t.Create(path, fields()));
        ASSERT_TRUE(t.SetWriteBehind(true));
        for (int r = 0; r < records; ++r) {
            ASSERT_TRUE(t.WriteString(r, 0, QString::number(r)) && t.WriteDouble(r, 1, r) && t.WriteString(r, 2, "n"));
        }
        ASSERT_TRUE(t.SetWriteBehind(false));
        for (int r : {0, perRead - 1, perRead, 2 * perRead - 1, 2 * perRead, records - 1, 12345}) {
            ASSERT_TRUE(t.Delete(r)) << r;
        }
        ASSERT_TRUE(t.Close());
    }
    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    ASSERT_EQ(t.RecordCount(), records);
    int marked = 0;
    for (int r = 0; r < records; ++r) {
        marked += t.IsDeleted(r);
    }
    EXPECT_EQ(marked, 7);
    EXPECT_EQ(t.DeletedCount(), marked);
}

// Damaged files are refused with a reason and left byte for byte as they were.
TEST(DbfTable, DamagedFilesAreRefusedAndKept)
{
    qvtest::TempFolder dir;
    QFile f(makeTable(dir));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    const int header = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    struct Case
    {
        const char* what;
        QByteArray content;
    };
    QByteArray badVersion = bytes;
    badVersion[0] = 'Z';
    QByteArray badWidths = bytes;
    badWidths[32 + 16] = char(40); // first field wider than the record
    QByteArray noTerminator = bytes;
    noTerminator[header - 1] = ' ';
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"shorter than a header", bytes.left(20)},
        {"header only, records missing", bytes.left(header)},
        {"last record cut", bytes.left(bytes.size() - 6)},
        {"not a dBASE version", badVersion},
        {"field widths do not fill the record", badWidths},
        {"field list without its end mark", noTerminator},
        {"text file", QByteArray("PNTID,NORTH,EAST\n1,2,3\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("bad.dbf", c.content);
        CDbfTable t;
        EXPECT_FALSE(t.Open(dir.file("bad.dbf")));
        EXPECT_FALSE(t.LastError().isEmpty());
        EXPECT_EQ(dir.read("bad.dbf"), c.content);
    }
}

// The system refuses to let the file grow (a full disk behaves alike): the
// append fails, the table keeps its whole records, and later writes work
// again once there is room.
TEST(DbfTable, RefusedWriteLeavesAConsistentTable)
{
    qvtest::TempFolder dir;
    const QString path = makeTable(dir);
    CDbfTable t;
    ASSERT_TRUE(t.Open(path));
    const qint64 size = QFile(path).size();

    bool wrote = false, flushed = false, updated = false;
    {
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size));
        ASSERT_TRUE(limit.active());
        wrote = t.WriteString(3, 0, "D") && t.WriteDouble(3, 1, 4.0);
        flushed = t.Flush();
        // An update inside the file still works.
        updated = t.WriteString(0, 2, "y") && t.Flush();
    }

    EXPECT_FALSE(wrote && flushed);
    EXPECT_FALSE(t.LastError().isEmpty());
    EXPECT_TRUE(updated);
    EXPECT_EQ(t.RecordCount(), 3);
    // With room again the same append goes through.
    ASSERT_TRUE(t.WriteString(3, 0, "D") && t.WriteDouble(3, 1, 4.0) && t.Flush());
    ASSERT_TRUE(t.Close());

    CDbfTable r;
    ASSERT_TRUE(r.Open(path, true)) << r.LastError().toStdString();
    ASSERT_EQ(r.RecordCount(), 4);
    EXPECT_EQ(r.ReadString(0, 2), "y");
    EXPECT_EQ(r.ReadString(3, 0), "D");
}

TEST(DbfTable, GdalReadsOurTable)
{
    const QString ogrinfo = tool("ogrinfo");
    if (ogrinfo.isEmpty()) {
        GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
    }
    qvtest::TempFolder dir;
    const QString path = makeTable(dir);
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(path));
        ASSERT_TRUE(t.Delete(2));
        ASSERT_TRUE(t.Close());
    }
    QProcess p;
    p.start(ogrinfo, {"-ro", "-al", "-q", path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("NAME (String) = A")) << out.toStdString();
    EXPECT_TRUE(out.contains("VALUE (Real) = 1.5")) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("NOTE (String) = é"))) << out.toStdString();
    EXPECT_FALSE(out.contains("NAME (String) = C")) << "a deleted record is not a feature";
}

// Numbers are written as the C library's "%W.Df" writes them in the "C"
// locale: rounding of ties and of values just off them, negative zero, values
// filling the field, and values too wide, which are cut and refused.
TEST(DbfTable, NumbersAreWrittenAsPrintfWritesThem)
{
    struct Case { int width, decimals; double value; };
    const Case cases[] = {
        {20, 6, 0.0},           {20, 6, -0.0},          {20, 6, 0.0000005},        {20, 6, 0.0000015},
        {20, 6, 2.675},         {20, 6, 0.1 + 0.2},     {20, 6, -9999.9999995},    {20, 6, 4000000.123456},
        {20, 6, 1e12},          {20, 6, -1e12},         {20, 6, 1e13},             {20, 6, 5e-324},
        {20, 6, 1e300},         {4, 0, 0.5},            {4, 0, 1.5},               {4, 0, 2.5},
        {4, 0, -0.5},           {4, 0, 9999},           {4, 0, -999},              {4, 0, 10000},
        {9, 0, 123456789},      {12, 3, 0.0005},        {12, 3, 0.0015},           {12, 3, 1234567.8915},
    };
    qvtest::TempFolder dir;
    QList<CDbfTable::Field> layout;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        layout.append({QByteArray("V") + QByteArray::number(i), 'N', cases[i].width, cases[i].decimals});
    }
    const QString path = dir.file("n.dbf");
    {
        CDbfTable t;
        ASSERT_TRUE(t.Create(path, layout)) << t.LastError().toStdString();
        for (int i = 0; i < int(std::size(cases)); ++i) {
            char want[512];
            std::snprintf(want, sizeof want, "%*.*f", cases[i].width, cases[i].decimals, cases[i].value);
            EXPECT_EQ(t.WriteDouble(0, i, cases[i].value), std::strlen(want) <= size_t(cases[i].width)) << want;
        }
        ASSERT_TRUE(t.Close());
    }
    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    qsizetype at = 1; // past the deletion mark
    const qsizetype headerLength = qsizetype(quint8(bytes[8])) | qsizetype(quint8(bytes[9])) << 8;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        char want[512];
        std::snprintf(want, sizeof want, "%*.*f", cases[i].width, cases[i].decimals, cases[i].value);
        const QByteArray field = bytes.mid(headerLength + at, cases[i].width);
        EXPECT_EQ(field, QByteArray(want).left(cases[i].width)) << "case " << i;
        at += cases[i].width;
        if (std::strlen(want) <= size_t(cases[i].width)) {
            EXPECT_EQ(t.ReadDouble(0, i), std::strtod(want, nullptr)) << "case " << i;
        }
    }
}

// Under a locale with a decimal comma the table still holds decimal points
// (GIS readers and other locales read it), and tables that older versions
// wrote with a decimal comma keep their fractions.
TEST(DbfTable, NumbersIgnoreTheUserLocale)
{
    qvtest::TempFolder dir;
    const QString locales = dir.file("locales");
    QDir().mkpath(locales);
    if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"}) != 0) {
        GTEST_SKIP() << "localedef or the de_DE locale source is not installed";
    }
    const QString comma = dir.file("comma.dbf");
    {
        CDbfTable t;
        ASSERT_TRUE(t.Create(comma, fields()));
        ASSERT_TRUE(t.WriteString(0, 0, "A") && t.WriteDouble(0, 1, 1.0));
        ASSERT_TRUE(t.Close());
        QFile f(comma);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("       1.000");
        ASSERT_GE(at, 0);
        bytes.replace(at, 12, "    -2,375  ");
        f.seek(0);
        f.write(bytes);
    }
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string keep = old ? old : "C";
    qputenv("LOCPATH", QFile::encodeName(locales));
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const QString path = makeTable(dir);
    double oldValue = 0;
    {
        CDbfTable t;
        if (t.Open(comma, true)) {
            oldValue = t.ReadDouble(0, 1);
        }
    }
    std::setlocale(LC_NUMERIC, keep.c_str());
    if (oldLocPath.isNull()) {
        qunsetenv("LOCPATH");
    } else {
        qputenv("LOCPATH", oldLocPath);
    }
    ASSERT_TRUE(german);
    ASSERT_STREQ(probe, "1,5") << "the locale really has a decimal comma";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("       1.500")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("      -2.250"));
    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    EXPECT_DOUBLE_EQ(t.ReadDouble(0, 1), 1.5);
    EXPECT_DOUBLE_EQ(oldValue, -2.375);
}

// The readers take values straight from the record; they must read every
// field as the library's own attribute readers do (padding at both ends,
// a NUL ending the value, starred or blank numbers empty).
// Wide text fields, whose padding is passed over several blanks at a time:
// padding of every length up to the width, blanks inside the text, a NUL.
TEST(DbfTable, ReadsWideTextsAsTheLibraryReadsThem)
{
    constexpr int kWidth = 21;
    QList<QByteArray> texts;
    for (int pad = 0; pad <= kWidth; ++pad) {
        texts << QByteArray(kWidth - pad, 'a').append(QByteArray(pad, ' '));
        texts << QByteArray(" b  c").append(QByteArray(kWidth - 5, ' ')).left(kWidth);
        texts << (QByteArray(pad, ' ') + QByteArray("d e").append(QByteArray(kWidth, ' '))).left(kWidth);
    }
    texts << QByteArray("ab  \0cd", 7).append(QByteArray(kWidth - 7, ' ')) << QByteArray("\xc3\xa9").append(QByteArray(kWidth - 2, ' '));
    qvtest::TempFolder dir;
    const QString path = dir.file("w.dbf");
    writeRawField(path, {"W", 'C', kWidth, 0}, texts);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    DBFHandle lib = DBFOpen(QFile::encodeName(path).constData(), "rb");
    ASSERT_NE(lib, nullptr);
    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    for (int r = 0; r < texts.size(); ++r) {
        EXPECT_EQ(t.ReadString(r, 0), QString::fromUtf8(DBFReadStringAttribute(lib, r, 0))) << texts[r].constData();
    }
    DBFClose(lib);
}

// Numbers of every length and place of the point read as strtod reads them
// in the "C" locale: the short plain ones a faster way, the rest as before.
TEST(DbfTable, ReadsNumbersAsStrtodReadsThem)
{
    constexpr int kWidth = 24;
    QList<QByteArray> texts = {"0", "-0", "-0.000000", "5.", ".5", "-.5", ".", "-", "+2.5", "1.2.3", "4000123.123456",
                               "999999999999999", "9999999999999999", "0.1234567890123456", "123456789012345.6",
                               "9007199254740993", "1e3", "12abc", "1,5", "00000000000000012.5",
                               "nan", "-inf", "12 34", "\t-7.25"};
    std::uint64_t seed = 99;
    auto next = [&seed] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
    for (int i = 0; i < 400; ++i) {
        const int digits = 1 + int(next() % 18);
        QByteArray t;
        for (int d = 0; d < digits; ++d) {
            t += char('0' + next() % 10);
        }
        if (next() % 4) {
            t.insert(qsizetype(next() % quint64(digits + 1)), '.');
        }
        if (next() % 2) {
            t.prepend('-');
        }
        texts << t;
    }
    qvtest::TempFolder dir;
    const QString path = dir.file("n.dbf");
    QList<QByteArray> padded;
    for (const QByteArray& t : texts) {
        ASSERT_LE(t.size(), kWidth);
        padded << QByteArray(kWidth - t.size(), ' ') + t;
    }
    writeRawField(path, {"N", 'N', kWidth, 6}, padded);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (int r = 0; r < texts.size(); ++r) {
        QByteArray text = texts[r];
        text.replace(',', '.'); // a decimal comma is read as a point
        const double want = strtod_l(text.constData(), nullptr, c);
        const double got = t.ReadDouble(r, 0);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << texts[r].constData() << " read " << got;
    }
    freelocale(c);
}

TEST(DbfTable, ReadsFieldsAsTheLibraryReadsThem)
{
    const QByteArray texts[] = {"  ab    ", "        ", QByteArray("ab\0cd   ", 8), "\xc3\xa9      ", " x  y   ", "12345678"};
    const QByteArray numbers[] = {"    1.50", "        ", "********", "   -0.25", "  *1.5  ", "1e3     ",
                                  "  +2.5  ", "   .5   ", "  12abc ", "     inf", "-0      ", "99999.99",
                                  "\t7.5    ", QByteArray("4.5\0-9  ", 8), "  12 34 "};
    const int rows = int(std::max(std::size(texts), std::size(numbers)));
    qvtest::TempFolder dir;
    const QString path = dir.file("r.dbf");
    {
        CDbfTable t;
        ASSERT_TRUE(t.Create(path, {{"T", 'C', 8, 0}, {"N", 'N', 8, 2}}));
        for (int r = 0; r < rows; ++r) {
            ASSERT_TRUE(t.WriteString(r, 0, "x") && t.WriteDouble(r, 1, 0));
        }
        ASSERT_TRUE(t.Close());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype header = qsizetype(quint8(bytes[8])) | qsizetype(quint8(bytes[9])) << 8;
    for (int r = 0; r < rows; ++r) {
        const qsizetype at = header + r * 17 + 1;
        bytes.replace(at, 8, texts[r % std::size(texts)]);
        bytes.replace(at + 8, 8, numbers[r % std::size(numbers)]);
    }
    f.seek(0);
    f.write(bytes);
    f.close();

    DBFHandle lib = DBFOpen(QFile::encodeName(path).constData(), "rb");
    ASSERT_NE(lib, nullptr);
    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    for (int r = 0; r < rows; ++r) {
        for (int field : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "record " << r << " field " << field);
            EXPECT_EQ(t.ReadString(r, field), QString::fromUtf8(DBFReadStringAttribute(lib, r, field)));
            EXPECT_EQ(t.IsNull(r, field), bool(DBFIsAttributeNULL(lib, r, field)));
            if (field == 1) {
                EXPECT_EQ(t.ReadDouble(r, field), DBFReadDoubleAttribute(lib, r, field));
            }
            // The one-look read of a value says null where IsNull does, and
            // reads the rest as ReadDouble does, bit for bit (NaN and -0 too).
            double value = 12345.0;
            const bool read = t.ReadNumber(r, field, value);
            EXPECT_EQ(read, !t.IsNull(r, field));
            if (read) {
                const double want = t.ReadDouble(r, field);
                EXPECT_EQ(std::memcmp(&value, &want, sizeof want), 0) << value << " against " << want;
            } else {
                EXPECT_EQ(value, 12345.0) << "a null leaves the value alone";
            }
        }
    }
    DBFClose(lib);
}

namespace {

// n records "P<i>" i*0.5 "n<i>", in immediate or gathered mode.
bool appendRecords(CDbfTable& t, int from, int n, bool behind)
{
    t.SetWriteBehind(behind);
    bool ok = true;
    for (int i = from; i < from + n && ok; ++i)
        ok = t.WriteString(i, 0, QStringLiteral("P%1").arg(i)) && t.WriteDouble(i, 1, i * 0.5)
             && t.WriteString(i, 2, QStringLiteral("n%1").arg(i));
    return t.SetWriteBehind(false) && ok;
}

} // namespace

TEST(DbfTable, GatheredWritesMakeTheSameFile)
{
    qvtest::TempFolder dir;
    QByteArray bytes[2];
    for (const bool behind : {false, true}) {
        const QString path = dir.file(behind ? QStringLiteral("b.dbf") : QStringLiteral("i.dbf"));
        CDbfTable t;
        ASSERT_TRUE(t.Create(path, fields()));
        ASSERT_TRUE(appendRecords(t, 0, 3000, behind)) << t.LastError().toStdString();
        // An update of an early record in between, then more appends.
        t.SetWriteBehind(behind);
        ASSERT_TRUE(t.WriteString(7, 2, QStringLiteral("changed")));
        ASSERT_TRUE(appendRecords(t, 3000, 10, behind));
        ASSERT_TRUE(t.Close());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes[behind] = f.readAll();
    }
    EXPECT_EQ(bytes[0].size(), bytes[1].size());
    EXPECT_TRUE(bytes[0] == bytes[1]);
}

// Reads in runs and at random places between updates and appends, with
// the writes gathered and without: every read gives what was written last,
// and the table reopened holds it all.
TEST(DbfTable, ReadsGiveTheLastWritesWhereverTheyFall)
{
    qvtest::TempFolder dir;
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "gathered" : "one by one");
        const QString path = dir.file(behind ? QStringLiteral("b.dbf") : QStringLiteral("i.dbf"));
        QStringList model;
        {
            CDbfTable t;
            ASSERT_TRUE(t.Create(path, fields()));
            ASSERT_TRUE(appendRecords(t, 0, 2000, behind));
            for (int i = 0; i < 2000; ++i)
                model << QStringLiteral("n%1").arg(i);
            t.SetWriteBehind(behind);
            unsigned seed = 5;
            auto next = [&seed](unsigned m) { return int((seed = seed * 1103515245u + 12345u) / 65536u % m); };
            for (int step = 0; step < 3000; ++step) {
                const int r = next(unsigned(model.size()));
                switch (next(4)) {
                case 0: // an update
                    model[r] = QStringLiteral("u%1").arg(step);
                    ASSERT_TRUE(t.WriteString(r, 2, model[r]));
                    break;
                case 1: // a run of reads, as a scan makes them
                    for (int k = r; k < std::min<int>(r + 40, int(model.size())); ++k)
                        ASSERT_EQ(t.ReadString(k, 2), model[k]) << k;
                    break;
                case 2: // an append, then a read of it and of its neighbour
                    model << QStringLiteral("a%1").arg(step);
                    ASSERT_TRUE(t.WriteString(int(model.size()) - 1, 0, QStringLiteral("Q")));
                    ASSERT_TRUE(t.WriteString(int(model.size()) - 1, 2, model.last()));
                    ASSERT_EQ(t.ReadString(int(model.size()) - 1, 2), model.last());
                    ASSERT_EQ(t.ReadString(int(model.size()) - 2, 2), model[model.size() - 2]);
                    break;
                default: // one read anywhere
                    ASSERT_EQ(t.ReadString(r, 2), model[r]) << r;
                    break;
                }
            }
            ASSERT_TRUE(t.SetWriteBehind(false));
            ASSERT_TRUE(t.Close());
        }
        CDbfTable back;
        ASSERT_TRUE(back.Open(path, true));
        ASSERT_EQ(back.RecordCount(), model.size());
        for (int i = 0; i < model.size(); ++i)
            ASSERT_EQ(back.ReadString(i, 2), model[i]) << i;
    }
}

// Bulk work of more than a run of blocks: the blocks are synced on another
// thread as they go, the file is the one of writes made one by one, and it
// is whole after a flush and after a close without one (write-behind left
// on, or switched off first).
TEST(DbfTable, ABulkOfManyBlocksMakesTheSameFileHoweverItEnds)
{
    qvtest::TempFolder dir;
    const QList<CDbfTable::Field> wide = {{"TEXT", 'C', 200, 0}, {"VALUE", 'N', 20, 6}};
    enum End { Flushed, ClosedBehind, SwitchedOff, AtOnce };
    QByteArray bytes[4];
    for (const End end : {AtOnce, Flushed, ClosedBehind, SwitchedOff}) {
        SCOPED_TRACE(int(end));
        const QString path = dir.file(QStringLiteral("w%1.dbf").arg(int(end)));
        CDbfTable t;
        ASSERT_TRUE(t.Create(path, wide));
        t.SetWriteBehind(end != AtOnce);
        // Some 5 MB, past the 4 MB run after which blocks start to the disk.
        for (int r = 0; r < 24000; ++r) {
            ASSERT_TRUE(t.Stage(r, true) && t.PutString(0, QStringLiteral("record %1").arg(r)) && t.PutDouble(1, r * 0.125)
                        && t.WriteStaged())
                << r << t.LastError().toStdString();
        }
        if (end == Flushed) {
            ASSERT_TRUE(t.Flush()) << t.LastError().toStdString();
        }
        if (end == SwitchedOff) {
            ASSERT_TRUE(t.SetWriteBehind(false));
        }
        ASSERT_TRUE(t.Close()) << t.LastError().toStdString();
        bytes[end] = qvtest::ReadAll(path);
        CDbfTable back;
        ASSERT_TRUE(back.Open(path, true)) << back.LastError().toStdString();
        EXPECT_EQ(back.RecordCount(), 24000);
        EXPECT_EQ(back.ReadString(23999, 0), QStringLiteral("record 23999"));
    }
    for (const End end : {Flushed, ClosedBehind, SwitchedOff})
        EXPECT_TRUE(bytes[end] == bytes[AtOnce]) << int(end);
}

TEST(DbfTable, AGatheredWriteThatIsRefusedFailsByTheNextFlushAndKeepsTheTableWhole)
{
    qvtest::TempFolder dir;
    const QString path = makeTable(dir);
    CDbfTable t;
    ASSERT_TRUE(t.Open(path));
    const qint64 size = QFile(path).size();
    bool written = true;
    {
        // Room for about a hundred more records of 33 bytes.
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size + 3300));
        ASSERT_TRUE(limit.active());
        t.SetWriteBehind(true);
        for (int i = 3; i < 20003 && written; ++i)
            written = t.WriteString(i, 0, QStringLiteral("P%1").arg(i)) && t.WriteDouble(i, 1, i);
        written = written && t.Flush();
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(t.LastError().isEmpty());
    const int kept = t.RecordCount();
    EXPECT_GE(kept, 3);
    EXPECT_LT(kept, 110);
    // With room again, the table takes records after the ones it kept.
    ASSERT_TRUE(t.WriteString(kept, 0, QStringLiteral("after")) && t.Flush()) << t.LastError().toStdString();
    ASSERT_TRUE(t.Close());

    CDbfTable r;
    ASSERT_TRUE(r.Open(path, true)) << r.LastError().toStdString();
    ASSERT_EQ(r.RecordCount(), kept + 1);
    EXPECT_EQ(r.ReadString(0, 0), "A");
    for (int i = 3; i < kept; ++i)
        ASSERT_EQ(r.ReadString(i, 0), QStringLiteral("P%1").arg(i)) << i;
    EXPECT_EQ(r.ReadString(kept, 0), "after");
}
