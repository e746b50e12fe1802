// The raw file a job writes, byte for byte, plain and enciphered: the same
// records must give the files kept in tests/data, and those files must read
// back and split into the fields kept beside them.
#include <gtest/gtest.h>

#include <QFile>

#include "RawTestSupport.h"
#include "support/TestSupport.h"

namespace {

QString kept(const char* name) { return QStringLiteral(QV_TEST_DATA "/rawfile/") + QLatin1String(name); }

// Points, side shots, notes with commas and line ends, deletions, empty
// fields and multi-byte text, as a job writes them.
void writeSample(const QString& path, int enciphered)
{
    CTDSRaw raw;
    raw.SetEnciphered(enciphered);
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    raw.Open(1);
    raw.SetFlushEachWrite(0);
    const Pnt station("1", 5000.0, 1000.0, 100.0, "STN");
    const Shot shot(12.5043, 91.25, 25.1234, 1.5);
    for (int i = 0; i < 12; ++i) {
        Pnt p(QString::number(1000 + i), 5000.0 + i * 0.01, 1000.0 - i * 0.02, 100.0 + i * 0.001,
              i % 2 ? QStringLiteral("FENCE") : QString::fromUtf8("Stra\u00dfe \u6e2c"));
        switch (i % 4) {
        case 0: raw.WriteSPRecord(p); break;
        case 1: raw.WriteSSRecord(station, p, shot); break;
        case 2: raw.WriteNote(QStringLiteral("Fence, north,,\r\nend %1").arg(i)); break;
        default: raw.WriteDPRecord(p.GetIdTxt()); break;
        }
    }
    raw.WriteRecordText(QStringLiteral("RB,,OP1,,BP0,AR1,ZE2,SD,HR1.5,"));
    raw.Close();
    raw.SetFlushEachWrite(1);
}

// Each record as its fields, split by the field reader, joined by '|'.
QString fieldsOf(const QString& path, int enciphered)
{
    CTDSRaw raw;
    raw.SetEnciphered(enciphered);
    if (!raw.OpenForJob(path, 1) || !raw.Open(1))
        return QString();
    raw.RewindRecords();
    QString out, line, field;
    while (raw.ReadRecord(line)) {
        QStringList parts;
        // A note is its mark and its text, whatever the index asked.
        const int last = line.startsWith(QLatin1String("--")) ? 1 : 1000;
        for (int k = 0; k <= last && CTDSRaw::GetRecordField(line, k, QString(), field, 0); ++k)
            parts << field;
        out += parts.join(u'|') + u'\n';
    }
    raw.Close();
    return out;
}

} // namespace

TEST(StoredRawFile, EqualsTheKeptFilesAndSplitsAsKept)
{
    RawTestApp app;
    qvtest::TempFolder dir;
    const QString fields = QString::fromUtf8(qvtest::ReadAll(kept("stored_fields.txt")));
    ASSERT_FALSE(fields.isEmpty()) << "tests/data/rawfile/stored_fields.txt is missing";
    for (int enciphered : {0, 1}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        const char* name = enciphered ? "stored.rae" : "stored.raw";
        const QByteArray want = qvtest::ReadAll(kept(name));
        ASSERT_FALSE(want.isEmpty()) << name << " is missing";
        const QString path = dir.file(QLatin1String(name));
        writeSample(path, enciphered);
        EXPECT_EQ(qvtest::ReadAll(path), want);
        EXPECT_EQ(fieldsOf(kept(name), enciphered), fields);
    }
}
