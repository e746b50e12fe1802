// Whole-record writes: a record laid out in memory and written in one call
// must give the file that writing its fields one by one gives, byte for byte,
// whether writes gather or not; a value the field writes would refuse or
// store another way is refused before anything reaches the table.
#include <QFile>
#include <QString>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <tuple>

#include "platform/codebase/DbfTable.h"
#include "support/TestSupport.h"

namespace {

QList<CDbfTable::Field> layout()
{
    return {{"NAME", 'C', 8, 0}, {"VALUE", 'N', 20, 6}, {"COUNT", 'N', 4, 0}, {"RATE", 'F', 12, 3},
            {"NOTE", 'C', 6, 0}};
}

struct Row
{
    QString name;
    std::optional<double> value, count, rate; // none: an empty field
    QString note;
};

// Text cut inside a character, at the field's end, with a zero character;
// numbers at their rounding, minus zero, whole and not whole numbers in a
// field without decimals, widths filled exactly.
const Row& row(int i)
{
    static const Row rows[] = {
        {"A", 1.5, 3.0, 0.25, "x"},
        {"", std::nullopt, 0.0, std::nullopt, ""},
        {"LONGERNAME", -123456.123456, -7.0, 1e7, QString::fromUtf8("\u00e9")},
        {QString::fromUtf8("\u00e9\u00e9\u00e9\u00e9\u00e9"), 4.0000005, 9999.0, -0.0005, QString::fromUtf8("\u0416\u0416\u0416")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), -0.0, -0.0, 12.5, QString::fromUtf8("ab\u20ac")},
        {"TAB\t", 1e12, 2.5, 0.0, "      "},
        {"12345678", 0.1 + 0.2, -999.0, 99999999.999, "\u00e9t\u00e9"},
        // Signed numbers that fill their fields to the last character.
        {"FULL", -999999999999.5, -999.0, -9999999.999, "w"},
    };
    return rows[i % (sizeof rows / sizeof rows[0])];
}

bool fieldWrites(CDbfTable& t, int r, const Row& v)
{
    auto num = [&](int f, const std::optional<double>& x) { return x ? t.WriteDouble(r, f, *x) : t.WriteNull(r, f); };
    return t.WriteString(r, 0, v.name) && num(1, v.value) && num(2, v.count) && num(3, v.rate)
           && t.WriteString(r, 4, v.note);
}

bool wholeRecord(CDbfTable& t, int r, const Row& v)
{
    auto num = [&](int f, const std::optional<double>& x) { return x ? t.PutDouble(f, *x) : t.PutNull(f); };
    return t.Stage(r) && t.PutString(0, v.name) && num(1, v.value) && num(2, v.count) && num(3, v.rate)
           && t.PutString(4, v.note) && t.WriteStaged();
}

// 500 appends, a rewrite of record 3 by one field and of record 5 whole, and
// more appends after them, so that whole appends follow a changed record.
QByteArray makeFile(const qvtest::TempFolder& dir, bool whole, bool behind)
{
    static int made = 0;
    const QString path = dir.file(QStringLiteral("t%1.dbf").arg(++made));
    CDbfTable t;
    EXPECT_TRUE(t.Create(path, layout())) << t.LastError().toStdString();
    t.SetWriteBehind(behind);
    auto write = [&](int r, const Row& v) {
        EXPECT_TRUE(whole ? wholeRecord(t, r, v) : fieldWrites(t, r, v)) << r << " " << t.LastError().toStdString();
    };
    for (int r = 0; r < 500; ++r)
        write(r, row(r));
    EXPECT_TRUE(t.WriteString(3, 4, QStringLiteral("new")));
    write(500, row(2));
    write(5, row(6));
    write(501, row(4));
    EXPECT_TRUE(t.SetWriteBehind(false));
    EXPECT_TRUE(t.Close());
    return qvtest::ReadAll(path);
}

} // namespace

TEST(DbfWholeRecord, MakesTheFileThatFieldWritesMake)
{
    qvtest::TempFolder dir;
    const QByteArray reference = makeFile(dir, false, false);
    ASSERT_GT(reference.size(), 500 * 51);
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "gathered" : "immediate");
        EXPECT_TRUE(makeFile(dir, false, behind) == reference);
        const QByteArray whole = makeFile(dir, true, behind);
        ASSERT_EQ(whole.size(), reference.size());
        for (qsizetype i = 0; i < whole.size(); ++i) {
            if (whole[i] != reference[i]) {
                ADD_FAILURE() << "first difference at byte " << i;
                break;
            }
        }
    }
}

TEST(DbfWholeRecord, RefusesWhatTheFieldWriteWouldRefuseOrStoreAnotherWay)
{
    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("t.dbf"));
    CDbfTable t, other;
    ASSERT_TRUE(t.Create(path, layout()));
    ASSERT_TRUE(wholeRecord(t, 0, row(0)) && t.Flush());
    ASSERT_TRUE(other.Create(dir.file(QStringLiteral("o.dbf")), layout()));
    ASSERT_TRUE(wholeRecord(other, 0, row(0)));
    const qint64 size = QFile(path).size();

    EXPECT_FALSE(t.PutString(0, QStringLiteral("x"))) << "nothing staged";
    EXPECT_FALSE(t.Stage(2)) << "past the end";
    using Op = std::function<bool(CDbfTable&)>;
    const struct
    {
        const char* what;
        Op put;
        Op fieldWrite; // the write of the single field, where it refuses too
    } cases[] = {
        {"five digits in a field of four", [](CDbfTable& x) { return x.PutDouble(2, 12345.0); },
         [](CDbfTable& x) { return x.WriteDouble(0, 2, 12345.0); }},
        {"a number too wide for its decimals", [](CDbfTable& x) { return x.PutDouble(1, 1e15); },
         [](CDbfTable& x) { return x.WriteDouble(0, 1, 1e15); }},
        {"a coordinate one character too wide by its sign", [](CDbfTable& x) { return x.PutDouble(1, -9999999999999.0); },
         [](CDbfTable& x) { return x.WriteDouble(0, 1, -9999999999999.0); }},
        {"a fraction rounding up to one digit too many", [](CDbfTable& x) { return x.PutDouble(3, 99999999.9996); },
         [](CDbfTable& x) { return x.WriteDouble(0, 3, 99999999.9996); }},
        {"no such field", [](CDbfTable& x) { return x.PutNull(9); }, [](CDbfTable& x) { return x.WriteNull(0, 9); }},
        // Stored by the field writes in a way of the library's own.
        {"a number into a text field", [](CDbfTable& x) { return x.PutDouble(0, 1.0); }, nullptr},
        {"text into a number field", [](CDbfTable& x) { return x.PutString(1, QStringLiteral("1.5")); }, nullptr},
        {"not a number", [](CDbfTable& x) { return x.PutDouble(1, std::numeric_limits<double>::quiet_NaN()); },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(t.Stage(1));
        EXPECT_FALSE(c.put(t));
        if (c.fieldWrite)
            EXPECT_FALSE(c.fieldWrite(other));
    }
    ASSERT_TRUE(t.Flush());
    EXPECT_EQ(t.RecordCount(), 1) << "a staged record that was not written is not in the table";
    EXPECT_EQ(QFile(path).size(), size);
    EXPECT_TRUE(t.Close());
}

// A whole append refused by the system while writes gather fails by the next
// flush at the latest, and the table keeps the records that reached the disk.
TEST(DbfWholeRecord, ARefusedGatheredAppendKeepsTheTableWhole)
{
    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("t.dbf"));
    CDbfTable t;
    ASSERT_TRUE(t.Create(path, layout()));
    ASSERT_TRUE(wholeRecord(t, 0, row(0)) && t.Flush());
    const qint64 size = QFile(path).size();
    bool written = true;
    int tried = 1;
    {
        // Room for about a hundred records of 51 bytes.
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size + 5100));
        ASSERT_TRUE(limit.active());
        t.SetWriteBehind(true);
        for (; tried < 20000 && written; ++tried)
            written = wholeRecord(t, tried, row(tried));
        written = written && t.Flush();
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(t.LastError().isEmpty());
    t.SetWriteBehind(false);
    const int kept = t.RecordCount();
    EXPECT_GE(kept, 1);
    EXPECT_LT(kept, 110);
    ASSERT_TRUE(wholeRecord(t, kept, row(2)) && t.Flush()) << t.LastError().toStdString();
    ASSERT_TRUE(t.Close());

    // The records kept read as the same rows written field by field.
    CDbfTable ref;
    ASSERT_TRUE(ref.Create(dir.file(QStringLiteral("ref.dbf")), layout()));
    for (int i = 0; i < kept; ++i)
        ASSERT_TRUE(fieldWrites(ref, i, row(i)));
    ASSERT_TRUE(fieldWrites(ref, kept, row(2)));
    CDbfTable r;
    ASSERT_TRUE(r.Open(path, true)) << r.LastError().toStdString();
    ASSERT_EQ(r.RecordCount(), kept + 1);
    for (int i = 0; i <= kept; ++i)
        for (int f = 0; f < 5; ++f)
            ASSERT_EQ(r.ReadString(i, f), ref.ReadString(i, f)) << i << " " << f;
}

// Which fields of a new record are taken as lying there already: only those
// of the same value as the last new record laid whole, and only while no
// other write came between.
TEST(DbfLaidFields, OnlyTheLastWholeNewRecordsValuesAreTakenAsLaid)
{
    CDbfLaidFields laid(2);
    auto record = [&](bool isNew, const QString& text, double number, bool hasNumber, bool laidWhole = true) {
        const bool over = laid.Begin(isNew);
        const bool sameText = laid.SameText(0, text, true);
        const bool sameNumber = laid.SameNumber(1, number, hasNumber, true);
        laid.Laid(isNew, laidWhole);
        return std::make_tuple(over, sameText, sameNumber);
    };
    using R = std::tuple<bool, bool, bool>;
    EXPECT_EQ(record(true, "a", 1.0, true), R(false, false, false)) << "the first new record is laid whole";
    EXPECT_EQ(record(true, "a", 1.0, true), R(true, true, true));
    EXPECT_EQ(record(true, "b", 1.0, true), R(true, false, true));
    EXPECT_EQ(record(true, "b", 2.0, true), R(true, true, false)) << "a changed value is the one laid next";
    EXPECT_EQ(record(true, "b", 2.0, false), R(true, true, false)) << "no value is not the value's bits";
    EXPECT_EQ(record(true, "b", 0.0, false), R(true, true, true)) << "no value whatever the number";
    EXPECT_EQ(record(true, "b", 0.0, true), R(true, true, false));
    // Texts over the same characters: the same only at the same length.
    static const QChar chars[] = {u'a', u'b', u'c'};
    EXPECT_EQ(record(true, QString::fromRawData(chars, 3), 0.0, true), R(true, false, true));
    EXPECT_EQ(record(true, QString::fromRawData(chars, 3), 0.0, true), R(true, true, true));
    EXPECT_EQ(record(true, QString::fromRawData(chars, 2), 0.0, true), R(true, false, true));
    EXPECT_EQ(record(true, QStringLiteral("ab"), 0.0, true), R(true, true, true)) << "the same text elsewhere";
    EXPECT_EQ(record(true, "b", 0.0, true), R(true, false, true));
    EXPECT_EQ(record(true, "b", -0.0, true), R(true, true, false)) << "-0 may be stored apart from 0";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(record(true, "b", nan, true), R(true, true, false));
    EXPECT_EQ(record(true, "b", nan, true), R(true, true, true));

    EXPECT_EQ(record(false, "b", nan, true), R(false, false, false)) << "an old record is laid on its own bytes";
    EXPECT_EQ(record(true, "b", nan, true), R(false, false, false)) << "and the next new one whole";
    EXPECT_EQ(record(true, "b", nan, true, false), R(true, true, true));
    EXPECT_EQ(record(true, "b", nan, true), R(false, false, false)) << "after a record written field by field";
    laid.Forget();
    EXPECT_EQ(record(true, "b", nan, true), R(false, false, false)) << "after the table was closed";

    // A field written on its own is not what the staged bytes hold.
    laid.Begin(true);
    EXPECT_FALSE(laid.SameText(0, "b", false));
    EXPECT_FALSE(laid.SameNumber(1, nan, true, false));
    EXPECT_FALSE(laid.SameText(0, "c", false));
    laid.Laid(true, true);
    laid.Begin(true);
    EXPECT_TRUE(laid.SameText(0, "b", true)) << "the field write did not replace the laid value";
}
