// The records a re-adjustment appends by the ten thousand are built without
// the formatter: they must come out as the formatter would have made them,
// in every file form.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

#include "RawTestSupport.h"
#include "job/RawFormat.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

namespace {

std::string printed(double v)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string fixed4(double v)
{
    QByteArray out("x");
    rawfmt::appendFixed4(out, v);
    return out.mid(1).toStdString();
}

TEST(RawFixed4, SameCharactersAsPrintf)
{
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.00005, -0.00005, 0.00004999, 0.00015, 0.00025, 1.23455,
                            2.5e-5, 1e-300, -1e-300, 0.99995, -0.99995, 9.99995, 3700000.12345, 499999.99995,
                            -99999999.0, NOVALUE, 99999999999.99995, 1e11, -1e11, 1e15, 1.7e308,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::nan("")};
    for (double v : cases)
        EXPECT_EQ(fixed4(v), printed(v)) << v;
}

// Decimals on and beside every half of the last place, where the rounding
// of the scaled value and of the exact value can differ, over the ranges
// that grid coordinates take.
TEST(RawFixed4, HalvesOfTheLastPlace)
{
    std::mt19937_64 rng(175);
    int differing = 0;
    for (double scale : {1.0, 1e3, 1e6, 1e8, 1e10}) {
        std::uniform_int_distribution<long long> whole(0, static_cast<long long>(scale * 1e4));
        for (int i = 0; i < 20000; ++i) {
            const double base = (static_cast<double>(whole(rng)) + 0.5) / 1e4;
            for (double v : {base, std::nextafter(base, 0.0), std::nextafter(base, 1e300), -base,
                             base + 1e-9 * (i % 7)})
                if (fixed4(v) != printed(v) && ++differing < 10)
                    ADD_FAILURE() << std::hexfloat << v << ": " << fixed4(v) << " against " << printed(v);
        }
    }
    EXPECT_EQ(differing, 0);
}

// One file per form; the AP records of the fast writer against the same
// records through the formatter, byte for byte.
class RawAppend : public ::testing::TestWithParam<int>
{
public:
    enum Form { Ansi, Utf8, Utf16, Enciphered };

    enum Writer { Formatter, Fast, Batched };

    // A raw file of this form (its byte-order mark first, as the job makes
    // it) filled by fill, and its bytes as they came to the disk.
    QByteArray inFile(const QString& name, const std::function<void(CTDSRaw&)>& fill)
    {
        const QString path = dir.file(name);
        const int form = GetParam();
        if (form == Utf8 || form == Utf16) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(form == Utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray("\xFF\xFE", 2));
        }
        {
            CTDSRaw raw;
            raw.SetEnciphered(form == Enciphered);
            EXPECT_EQ(raw.OpenForJob(path, 1), 1);
            EXPECT_EQ(raw.Open(1), 1);
            raw.SetFlushEachWrite(0);
            fill(raw);
            raw.Close();
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QByteArray write(const QString& name, Writer writer)
    {
        return inFile(name, [writer](CTDSRaw& raw) {
            // A batch holds the records it can make as plain text; the
            // others go out alone, in their place, as a re-adjustment does.
            QByteArray batch;
            const auto send = [&raw, &batch] {
                if (!batch.isEmpty())
                    EXPECT_EQ(raw.WriteRecordsUtf8(batch), 1);
                batch.clear();
            };
            for (Pnt p : points()) {
                if (writer == Batched) {
                    char text[CTDSRaw::APRecordRoom];
                    if (const qsizetype n = raw.APRecordText(text, p.GetIdTxt(), p.GetY(), p.GetX(), p.GetZ(), p.GetDesc())) {
                        batch.append(text, n);
                        continue;
                    }
                    send();
                    EXPECT_EQ(raw.WriteAPRecord(p), 1);
                } else if (writer == Fast) {
                    EXPECT_EQ(raw.WriteAPRecord(p), 1);
                } else {
                    EXPECT_EQ(raw.WriteLine("AP,PN%s,N %.4f,E %.4f,EL%.4f,--%s",
                                            CTDSRaw::FieldText(p.GetIdTxt()).constData(), p.GetY(), p.GetX(),
                                            p.GetZ(), CTDSRaw::FreeText(p.GetDesc()).constData()),
                              1);
                }
            }
            send();
        });
    }

    static std::vector<Pnt> points()
    {
        return {
            Pnt("G1", 500000.12346, 3700000.00006, 100.0, "GNSS"),
            Pnt("G1b", 500000.12345, 3700000.00005, 100.00005, "ties"),
            Pnt("G,2", -0.00001, 1e-7, -12.34566, "with, commas"),
            Pnt("G3", NOVALUE, NOVALUE, NOVALUE, "line\nbreak\rand\ftab\t"),
            Pnt(QString::fromUtf8("Straße"), 1.0, 2.0, 3.0, QString::fromUtf8("Flurstück ½, π")),
            Pnt("G5", 1.0, 2.0, 3.0, QString(1100, QChar(u'x'))),
            Pnt("G6", 1.0, 2.0, 3.0, QString::fromUtf8("\u2028sep")),
            Pnt("G7", 1.0, 2.0, 3.0, "bell\a and del\x7f"),
            Pnt("", 0.0, 0.0, 0.0, ""),
            Pnt("G8", 5.0, 6.0, 7.0, "after the empty one"),
        };
    }

    RawTestApp app;
    qvtest::TempFolder dir;
};

TEST_P(RawAppend, ApRecordsAsTheFormatterWritesThem)
{
    const QByteArray formatted = write("formatted.raw", Formatter);
    const QByteArray fast = write("fast.raw", Fast);
    ASSERT_GT(formatted.size(), 100);
    EXPECT_EQ(fast, formatted);
    EXPECT_EQ(write("batched.raw", Batched), formatted);
    const QStringList records = ReadAllRecords(dir.file("fast.raw"), GetParam() == Enciphered);
    ASSERT_EQ(records.size(), int(points().size()));
    EXPECT_EQ(records[0], "AP,PNG1,N 3700000.0001,E 500000.1235,EL100.0000,--GNSS");
    EXPECT_EQ(records[2], "AP,PNG2,N 0.0000,E -0.0000,EL-12.3457,--with, commas");
}

// Records handed over together are the records handed over one by one:
// plain runs, texts that need encoding or cutting, controls, a last record
// without its line end.
TEST_P(RawAppend, RecordsTogetherAsOneByOne)
{
    const QList<QByteArray> records = {
        "SP,PN1,N 1.0000,E 2.0000,EL3.0000,--a",
        "SP,PN2,N 1.0000,E 2.0000,EL3.0000,--b",
        "--Stra\xc3\x9f" "e",
        "--tab\there",
        "SP,PN3,N 1.0000,E 2.0000,EL3.0000,--" + QByteArray(1100, 'x'),
        "SP,PN4,N 1.0000,E 2.0000,EL3.0000,--" + QByteArray(CTDSRaw::MaxRecordChars - 36, 'y'),
        "",
        "SP,PN5,N 1.0000,E 2.0000,EL3.0000,--no line end",
    };
    const auto written = [this](const QString& name, bool together, const QList<QByteArray>& rs) {
        return inFile(name, [together, &rs](CTDSRaw& raw) {
            if (together) {
                EXPECT_EQ(raw.WriteRecordsUtf8(rs.join('\n')), 1);
            } else {
                for (const QByteArray& r : rs)
                    EXPECT_EQ(raw.WriteRecordUtf8(r), 1);
            }
        });
    };
    const QByteArray one = written("one.raw", false, records);
    ASSERT_GT(one.size(), 2000);
    EXPECT_EQ(written("together.raw", true, records), one);
    // Each record alone at the end, where the last has no line end (no
    // bytes at all are no record).
    for (qsizetype i = 0; i < records.size(); ++i)
        if (!records[i].isEmpty())
            EXPECT_EQ(written(QStringLiteral("alone%1.raw").arg(i), true, {records[i]}),
                      written(QStringLiteral("single%1.raw").arg(i), false, {records[i]}))
                << i;
    const QStringList back = ReadAllRecords(dir.file("together.raw"), GetParam() == Enciphered);
    EXPECT_EQ(back, ReadAllRecords(dir.file("one.raw"), GetParam() == Enciphered));
    EXPECT_TRUE(back.contains(QString::fromUtf8("--Straße")));
    EXPECT_TRUE(back.contains("--tab\there"));
    const QString atTheLimit = QStringLiteral("SP,PN4,N 1.0000,E 2.0000,EL3.0000,--") + QString(CTDSRaw::MaxRecordChars - 36, u'y');
    EXPECT_TRUE(back.contains(atTheLimit)) << "a record of the longest length stays whole";
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(back.last(), "SP,PN5,N 1.0000,E 2.0000,EL3.0000,--no line end");
}

std::string formName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"Ansi", "Utf8", "Utf16", "Enciphered"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Forms, RawAppend,
                         ::testing::Values(RawAppend::Ansi, RawAppend::Utf8, RawAppend::Utf16, RawAppend::Enciphered),
                         formName);


// A reading that goes on while appends are collected, as a re-adjustment
// reads: every record appended before the reading reaches the end is read,
// in its place, whatever part of the file the read buffer held.
TEST(RawAppendWhileReading, CollectedAppendsAreReadAtTheEnd)
{
    RawTestApp app;
    qvtest::TempFolder dir;
    const QString path = dir.file("job.raw");
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    ASSERT_EQ(raw.Open(1), 1);
    raw.SetFlushEachWrite(0);
    constexpr int kStored = 4000; // several read buffers
    for (int i = 0; i < kStored; ++i) {
        Pnt p(QString::number(i), 1.0, 2.0, 3.0, "S");
        ASSERT_EQ(raw.WriteSPRecord(p), 1);
    }
    ASSERT_EQ(raw.SetFlushEachWrite(0), 1);

    raw.RewindRecords();
    QString line;
    int read = 0, appended = 0;
    QStringList tail;
    while (raw.ReadRecord(line)) {
        if (read++ < kStored) {
            // One append for every tenth record read, collected, not written.
            if (read % 10 == 0) {
                Pnt p("A" + QString::number(appended++), 4.0, 5.0, 6.0, "A");
                ASSERT_EQ(raw.WriteAPRecord(p), 1);
            }
        } else {
            tail.append(line);
        }
    }
    ASSERT_EQ(appended, kStored / 10);
    ASSERT_EQ(tail.size(), appended);
    for (int i = 0; i < appended; ++i)
        ASSERT_EQ(tail[i], QString("AP,PNA%1,N 5.0000,E 4.0000,EL6.0000,--A").arg(i));
    raw.Close();
    EXPECT_EQ(ReadAllRecords(path).size(), kStored + appended);
}

} // namespace
