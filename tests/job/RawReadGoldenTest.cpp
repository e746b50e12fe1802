// What the reader and the field reader make of awkward raw files, compared
// with a dump the reader made before its field splitting and reading were
// made faster (tests/data/rawfile/odd). Every record, its position and
// every field with every kind of tag check, plain (UTF-8, UTF-16, 8-bit)
// and enciphered (damaged blocks, a cut-off last block), small and large
// enough to cross the read buffers and to be deciphered ahead.
//
// Also: a line changed between two field reads is split again, however it
// was changed and wherever it is held.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "RawTestSupport.h"
#include "support/TestSupport.h"

namespace {

QString odd(const QString& name) { return QStringLiteral(QV_TEST_DATA "/rawfile/odd/") + name; }

// Control characters and everything outside ASCII as \u{...}, so that the
// dump is plain text whatever a field holds.
QString esc(QStringView s)
{
    QString out;
    for (const char32_t c : s.toUcs4()) {
        if (c >= 0x20 && c < 0x7f && c != u'\\')
            out += QChar(char16_t(c));
        else
            out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
    }
    return out;
}

// A long text by its length, head and digest, to keep the dump small.
QString shortText(QStringView s)
{
    if (s.size() <= 64)
        return QStringLiteral("\"%1\"").arg(esc(s));
    const QByteArray sum = QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1 units \"%2...\" %3").arg(s.size()).arg(esc(s.left(24)), QLatin1String(sum));
}

QString outText(int r, const QString& out)
{
    return QStringLiteral("%1%2%3").arg(r).arg(out.isNull() ? QStringLiteral(" null ") : QStringLiteral(" "),
                                              shortText(out));
}

// One line's fields as the field readers give them, index by index and with
// every kind of tag: none, the field's own, another, the free-text mark.
void dumpFields(const QString& line, QString& dump, bool full)
{
    // Lines whose every index gives a field: a few indices are enough.
    const bool note = line.startsWith(QLatin1String("--")) || line.isEmpty() || line.front() == u'\r'
        || line.front() == u'\n';
    QString field = QStringLiteral("kept from before"); // out's text before a read must not matter
    int past = 0;
    for (int k = -1; past < 2 && k < 1000; ++k) {
        if (note && k > 3)
            break;
        const int r0 = CTDSRaw::GetRecordField(line, k, QString(), field, 0);
        if (!r0)
            ++past;
        const QString own = field.left(2);
        dump += QStringLiteral(" f%1 c0 %2").arg(k).arg(outText(r0, field));
        if (!full) {
            const int r = CTDSRaw::GetRecordField(line, k, own, field, 1);
            dump += QStringLiteral(" [%1] %2\n").arg(esc(own), outText(r, field));
            continue;
        }
        for (const QString& tag : {QString(), own, QStringLiteral("ZZ"), QStringLiteral("--")}) {
            const int r = CTDSRaw::GetRecordField(line, k, tag, field, 1);
            dump += QStringLiteral(" [%1] %2").arg(esc(tag), outText(r, field));
        }
        double d = 12345.5;
        const int rd = CTDSRaw::GetRecordDouble(line, k, own, d, 1);
        int i = -777;
        const int ri = CTDSRaw::GetRecordInt(line, k, QString(), i, 1);
        QString holder;
        QStringView view;
        const int rv = CTDSRaw::GetFieldView(line, k, own, view, holder, 1);
        double dv = -1.25;
        const int rdv = CTDSRaw::GetFieldDouble(QStringView(line), k, QStringView(), dv, 0);
        dump += QStringLiteral(" d %1 %2 i %3 %4 v %5 %6 dv %7 %8\n")
                    .arg(rd)
                    .arg(d, 0, 'g', 17)
                    .arg(ri)
                    .arg(i)
                    .arg(rv)
                    .arg(shortText(view))
                    .arg(rdv)
                    .arg(dv, 0, 'g', 17);
    }
}

// Every record of the file from the first, with its position, its fields,
// and the field 1 of the record before asked again after them; then the
// reader's count of damaged records.
enum class Fields { None, Some, All };

QString dumpReading(CTDSRaw& raw, Fields fields)
{
    QString dump;
    raw.RewindRecords();
    QString line, before;
    qint64 at = -2;
    for (int n = 0; raw.ReadRecord(line, &at); ++n) {
        dump += QStringLiteral("record %1 at %2: %3\n").arg(n).arg(at).arg(shortText(line));
        if (fields == Fields::None)
            continue;
        dumpFields(line, dump, fields == Fields::All);
        QString field;
        const int r = CTDSRaw::GetRecordField(before, 1, QString(), field, 0);
        dump += QStringLiteral(" before %1\n").arg(outText(r, field));
        // A copy of its own: the reader sets the next record into the
        // memory line holds, which a share would make it give up.
        before = QString(line.constData(), line.size());
    }
    dump += QStringLiteral("damaged %1\n").arg(raw.GetDamagedRecordCount());
    return dump;
}

// The file read as a job opens it (copied first: opening converts an 8-bit
// file), then read again from the start: both readings must agree.
QString dumpFile(const QString& path, int enciphered, int ahead, Fields fields)
{
    CTDSRaw raw;
    raw.SetEnciphered(enciphered);
    raw.SetDecipherAhead(ahead);
    if (!raw.OpenForJob(path, 1) || !raw.Open(1))
        return QStringLiteral("not opened");
    const QString first = dumpReading(raw, fields);
    const QString again = dumpReading(raw, fields);
    raw.Close();
    return first == again ? first : first + QStringLiteral("read again differs:\n") + again;
}

QString copied(const qvtest::TempFolder& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A large file of the fixture's records, many times over: whole lines of a
// plain file (its cut-off last line only at the end), whole blocks of an
// enciphered one (each deciphers on its own).
QByteArray repeated(const QByteArray& bytes, int enciphered, int times)
{
    qsizetype head = 0, tail = bytes.size();
    if (!enciphered) {
        head = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
        tail = bytes.lastIndexOf('\n') + 1;
    }
    QByteArray out = bytes.left(head);
    for (int i = 0; i < times; ++i)
        out += bytes.mid(head, tail - head);
    return out + bytes.mid(tail);
}

QString digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

struct Fixture
{
    const char* name;
    int enciphered;
};
constexpr Fixture kFixtures[] = {{"odd.raw", 0}, {"odd16.raw", 0}, {"odd8.raw", 0}, {"odd.rae", 1}};

// The dump of every fixture, small and large, as one text: what
// odd_fields.txt keeps.
QString dumpAll(const qvtest::TempFolder& dir)
{
    QString all;
    for (const Fixture& f : kFixtures) {
        const QByteArray bytes = qvtest::ReadAll(odd(QLatin1String(f.name)));
        if (bytes.isEmpty())
            return QStringLiteral("missing %1").arg(QLatin1String(f.name));
        // A vector, not a list: the arrays of two initializer lists in a
        // conditional die with the expression.
        for (int ahead : f.enciphered ? std::vector<int>{1, 0} : std::vector<int>{1}) {
            const QString tag = QStringLiteral("%1 ahead %2").arg(QLatin1String(f.name)).arg(ahead);
            all += QStringLiteral("== %1\n").arg(tag);
            all += dumpFile(copied(dir, QStringLiteral("small%1_").arg(ahead) + QLatin1String(f.name), bytes),
                            f.enciphered, ahead, Fields::All);
            // About 400 kB: several read buffers, deciphered ahead.
            const QByteArray big = repeated(bytes, f.enciphered, f.enciphered ? 80 : 90);
            const QString path = copied(dir, QStringLiteral("big%1_").arg(ahead) + QLatin1String(f.name), big);
            all += QStringLiteral("== %1 large, %2 bytes: records %3 fields %4\n")
                       .arg(tag)
                       .arg(big.size())
                       .arg(digest(dumpFile(path, f.enciphered, ahead, Fields::None)))
                       .arg(digest(dumpFile(path, f.enciphered, ahead, Fields::Some)));
        }
    }
    return all;
}

} // namespace

TEST(RawReadGolden, ReadsAndSplitsAwkwardFilesAsBefore)
{
    RawTestApp app;
    qvtest::TempFolder dir;
    const QString want = QString::fromUtf8(qvtest::ReadAll(odd(QStringLiteral("odd_fields.txt"))));
    ASSERT_FALSE(want.isEmpty()) << "tests/data/rawfile/odd/odd_fields.txt is missing";
    const QString got = dumpAll(dir);
    if (got != want) {
        // Where they part, and the whole dump beside the kept one for a diff.
        const QStringList a = got.split(u'\n'), b = want.split(u'\n');
        qsizetype k = 0;
        while (k < a.size() && k < b.size() && a[k] == b[k])
            ++k;
        const QString path = QDir::temp().filePath(QStringLiteral("odd_fields.got.txt"));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(got.toUtf8());
        ADD_FAILURE() << "line " << k + 1 << "\n got: " << qPrintable(a.value(k)) << "\nwant: "
                      << qPrintable(b.value(k)) << "\nwhole dump in " << qPrintable(path);
    }
}

// The field reader finds its split again for a line it was asked about
// before; a line changed in between, by any road, must be split anew.
TEST(RawReadGolden, ChangedLineIsSplitAgain)
{
    struct Case
    {
        const char* what;
        std::function<void(QString&, char16_t*)> change;
    };
    const Case cases[] = {
        {"a character set through operator[]", [](QString& s, char16_t*) { s[2] = u'X'; }},
        {"cut in place", [](QString& s, char16_t*) { s.truncate(6); }},
        {"appended to", [](QString& s, char16_t*) { s.append(u",EL9"); }},
        {"replaced in place", [](QString& s, char16_t*) { s.replace(u',', u';'); }},
        {"written through data()", [](QString& s, char16_t*) { s.data()[6] = u','; }},
        {"assigned the same text", [](QString& s, char16_t*) { s = QStringLiteral("SP,PN1,N 2,E 3"); }},
        {"its raw memory written under it", [](QString&, char16_t* raw) { raw[6] = u','; }},
    };
    for (const Case& c : cases) {
        for (bool rawMemory : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (rawMemory ? ", raw memory" : ", own memory"));
            char16_t buffer[] = u"SP,PN1,N 2,E 3";
            QString line = rawMemory ? QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 14)
                                     : QString::fromUtf16(buffer, 14);
            QString field;
            ASSERT_EQ(CTDSRaw::GetRecordField(line, 1, QString(), field, 0), 1);
            EXPECT_EQ(field, QStringLiteral("PN1"));
            c.change(line, buffer);
            // What a line of the same text never asked about gives.
            const QString fresh = QString::fromUtf16(line.utf16(), line.size());
            for (int k = 0; k < 6; ++k) {
                QString want, got;
                const int rw = CTDSRaw::GetRecordField(fresh, k, QStringLiteral("PN"), want, 1);
                const int rg = CTDSRaw::GetRecordField(line, k, QStringLiteral("PN"), got, 1);
                EXPECT_EQ(rg, rw) << k;
                EXPECT_EQ(got, want) << k;
                // Asked again of the fresh copy after the line: no split of
                // the line's may answer for it.
                EXPECT_EQ(CTDSRaw::GetRecordField(fresh, k, QString(), want, 0),
                          CTDSRaw::GetRecordField(QString::fromUtf16(line.utf16(), line.size()), k, QString(), got, 0));
                EXPECT_EQ(got, want) << k;
            }
        }
    }
}

// A field read into the line itself, and lines of the same text held by two
// strings or read on two threads at once.
TEST(RawReadGolden, FieldsOfSharedAndAliasedLines)
{
    QString line = QStringLiteral("SS,OP1,FP2,AR1.5,--far, away");
    const QString copy = line;
    QString field;
    EXPECT_EQ(CTDSRaw::GetRecordField(line, 2, QStringLiteral("FP"), line, 1), 1);
    EXPECT_EQ(line, QStringLiteral("2"));
    EXPECT_EQ(CTDSRaw::GetRecordField(copy, 4, QStringLiteral("--"), field, 1), 1);
    EXPECT_EQ(field, QStringLiteral("far, away"));
    EXPECT_EQ(CTDSRaw::GetRecordField(line, 0, QString(), field, 0), 1);
    EXPECT_EQ(field, QStringLiteral("2"));

    auto reader = [](QString text, QString* fields) {
        QString f;
        for (int round = 0; round < 2000; ++round) {
            QString joined;
            for (int k = 0; CTDSRaw::GetRecordField(text, k, QString(), f, 0); ++k)
                joined += f + u'|';
            if (round == 0)
                *fields = joined;
            else if (joined != *fields)
                *fields = QStringLiteral("changed in round %1").arg(round);
        }
    };
    QString a, b;
    std::thread one(reader, QStringLiteral("SP,PN1,N 2,E 3"), &a);
    std::thread two(reader, QStringLiteral("SS,OP7,,FP8,AR9"), &b);
    one.join();
    two.join();
    EXPECT_EQ(a, QStringLiteral("SP|PN1|N 2|E 3|"));
    EXPECT_EQ(b, QStringLiteral("SS|OP7|FP8|AR9|"));
}

namespace {

// What the view field readers give for every index of a line, each tag check.
QString viewFields(QStringView line, const std::function<void()>& between)
{
    QString out;
    for (int k = -1; k < 12; ++k) {
        for (int check : {0, 1}) {
            between();
            QString holder;
            QStringView view;
            const int r = CTDSRaw::GetFieldView(line, k, check ? QStringView(u"PN") : QStringView(), view, holder,
                                                check);
            between();
            double d = -1.25;
            const int rd = CTDSRaw::GetFieldDouble(line, k, QStringView(), d, check);
            out += QStringList{QString::number(k), QString::number(check), QString::number(r), shortText(view),
                               QString::number(rd), QString::number(d, 'g', 17)}
                       .join(u' ')
                + u'\n';
        }
    }
    return out;
}

} // namespace

// A view of the record the reader has just set and split finds that split
// again; any other view, of the line's front or end, of a copy or of
// another text of the same length, is split as its own text, however the
// calls on it and on the line take turns.
TEST(RawReadGolden, ViewsOfTheLineJustReadAreSplitAsTheirText)
{
    RawTestApp app;
    qvtest::TempFolder dir;
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const QString path = copied(dir, QLatin1String(f.name), qvtest::ReadAll(odd(QLatin1String(f.name))));
        ASSERT_FALSE(path.isEmpty());
        CTDSRaw raw;
        raw.SetEnciphered(f.enciphered);
        ASSERT_TRUE(raw.OpenForJob(path, 1) && raw.Open(1));
        QString line;
        int records = 0;
        while (raw.ReadRecord(line)) {
            ++records;
            const qsizetype n = line.size();
            QString reversed(line);
            std::reverse(reversed.begin(), reversed.end());
            const QString copy(line.constData(), n);
            struct View
            {
                const char* what;
                QStringView text;
            };
            const View views[] = {
                {"the line", QStringView(line)},
                {"its front", QStringView(line).first(std::max<qsizetype>(n - 1, 0))},
                {"its end", QStringView(line).sliced(std::min<qsizetype>(n, 1))},
                {"a copy", QStringView(copy)},
                {"its text reversed", QStringView(reversed)},
            };
            // Between two field reads of a view, the line asked about as a
            // string and as a view, so that its split is the one kept.
            QString field;
            const auto askLine = [&] {
                CTDSRaw::GetRecordField(line, 1, QString(), field, 0);
                QString holder;
                QStringView v;
                CTDSRaw::GetFieldView(QStringView(line), 0, QStringView(), v, holder, 0);
            };
            for (const View& v : views) {
                SCOPED_TRACE(std::string(v.what) + " of record " + std::to_string(records) + ": "
                             + v.text.toString().toStdString());
                // The same text in memory of its own, split afresh for
                // every read: a short other text read in between leaves no
                // split of it kept.
                const QString fresh = v.text.toString();
                const QString want = viewFields(QStringView(fresh), [] {
                    QString holder;
                    QStringView other;
                    CTDSRaw::GetFieldView(QStringView(u"A,B"), 0, QStringView(), other, holder, 0);
                });
                EXPECT_EQ(viewFields(v.text, askLine), want);
            }
        }
        raw.Close();
        // Every record was looked at.
        EXPECT_EQ(records, ReadAllRecords(path, f.enciphered).size());
        EXPECT_GE(records, 4);
    }
}
