// CR5 files: both layouts read back by Python's struct module, the point
// numbers, the error texts, and no file left by a refused or failed write.
#include "exchange/coordfiles/ExportCR5.h"
#include "job/ReplayTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The file as Python's struct reads it: the header's name, number and
// layout, then each record's number, coordinates and description.
QJsonArray PythonRead(const QString& path)
{
    // The "<" means little-endian without padding, so the header takes 30 + 4 + 4 = 38 bytes and a
    // record 4 + 3 * 8 + 17 = 45, the start and step of the loop. Northing precedes easting. The
    // description is returned as hex so that its padding and code page bytes are compared too.
    const QString script = QStringLiteral(
        "import struct,sys,json\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "name,last,layout=struct.unpack_from('<30sii',b,0)\n"
        "out=[[name.rstrip(b'\\0').decode('cp1252'),last,layout,len(b)]]\n"
        "for o in range(38,len(b),45):\n"
        "    n,north,east,el,d=struct.unpack_from('<iddd17s',b,o)\n"
        "    out.append([n,north,east,el,d.hex()])\n"
        "print(json.dumps(out))\n");
    QProcess p;
    p.start(QStandardPaths::findExecutable("python3"), {"-c", script, path});
    p.waitForFinished(30000);
    // If Python fails or runs out of time there is no valid JSON and the array is empty, so
    // callers check its size before they use the entries.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

QString Hex(const QByteArray& text, int size)
{
    // "TREE" at size 17 gives its 4 bytes and 13 zeros. A text longer than size is not cut.
    return QString::fromLatin1((text + QByteArray(size - text.size(), '\0')).toHex());
}

class Cr5 : public ::testing::Test
{
protected:
    // A missing python3 fails the test here, before its body runs, instead of letting unread files
    // pass.
    void SetUp() override { ASSERT_FALSE(QStandardPaths::findExecutable("python3").isEmpty()); }
    ReplayJob job;
    CExportCR5 cr5;
    QString error;
};

TEST(Cr5Numbers, OnlyTheNumberAsWrittenBackCounts)
{
    // -1 is the answer for an id that is no number, while "-3" and "0" are numbers. "007" reads as
    // 7 but would be written back as "7", so it does not count. 2147483647 is the largest int; one
    // more is refused instead of wrapping.
    struct Case
    {
        const char* id;
        int number;
    } cases[] = {{"1", 1},    {"42", 42},    {"-3", -3},   {"0", 0},      {"007", -1}, {"12a", -1},
                 {"1.0", -1}, {" 12", -1},   {"", -1},     {"1e3", -1},   {"A1", -1},  {"2147483647", 2147483647},
                 {"2147483648", -1}, {"99999999999", -1}, {"nan", -1}, {"inf", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CExportCR5::ParsePointNumber(QString::fromLatin1(c.id)), c.number) << c.id;
}

TEST_F(Cr5, BothLayoutsOfTheSamePoints)
{
    // store takes easting before northing, so 1000.5 and 5000.25 appear in the opposite order in
    // the records below.
    ASSERT_EQ(job.store("1", 1000.5, 5000.25, 100.125, "TREE"), 1);
    ASSERT_EQ(job.store("2", 1001, 5001, 101, "a description of 20 c"), 1);
    ASSERT_EQ(job.store("12a", 1, 2, 3, "not a number"), 1);
    ASSERT_EQ(job.store("5", 1005, 5005, 105, QString::fromUtf8("café €")), 1);
    cr5.SetJobName("Quarry");
    ASSERT_EQ(cr5.WriteSparse(job.points, job.dir.file("sparse.cr5"), &error), 1) << error.toStdString();
    ASSERT_EQ(cr5.WriteContiguous(job.points, job.dir.file("contiguous.cr5"), &error), 1) << error.toStdString();

    const QJsonArray sparse = PythonRead(job.dir.file("sparse.cr5"));
    ASSERT_EQ(sparse.size(), 4);
    // The header holds the last number 5 and -1 for the sparse layout. "12a" has no record: 38 + 3
    // * 45 = 173 bytes.
    EXPECT_EQ(sparse[0].toArray(), QJsonArray({"Quarry", 5, -1, 173}));
    EXPECT_EQ(sparse[1].toArray(), QJsonArray({1, 5000.25, 1000.5, 100.125, Hex("TREE", 17)}));
    // Sixteen characters of the description are kept, which leaves the last of the 17 bytes as a
    // zero.
    EXPECT_EQ(sparse[2].toArray(), QJsonArray({2, 5001.0, 1001.0, 101.0, Hex("a description of", 17)}));
    EXPECT_EQ(sparse[3].toArray(), QJsonArray({5, 5005.0, 1005.0, 105.0, Hex("caf\xe9 \x80", 17)}));

    const QJsonArray contiguous = PythonRead(job.dir.file("contiguous.cr5"));
    ASSERT_EQ(contiguous.size(), 6);
    // The contiguous layout is marked 1 and has a record for each number from 1 to 5: 38 + 5 * 45
    // = 263 bytes. Numbers 3 and 4 have no point and are filled with -1 and fixed coordinates.
    EXPECT_EQ(contiguous[0].toArray(), QJsonArray({"Quarry", 5, 1, 263}));
    EXPECT_EQ(contiguous[2].toArray()[0].toInt(), 2);
    for (int i : {3, 4})
        EXPECT_EQ(contiguous[i].toArray(), QJsonArray({-1, 5000.0, 5000.0, 100.0, Hex("", 17)})) << i;
    EXPECT_EQ(contiguous[5].toArray()[0].toInt(), 5);
    // "12a" is left out without being counted; the count is for numbers that find no place.
    EXPECT_EQ(cr5.SkippedCount(), 0);
}

TEST_F(Cr5, TheHeaderNamesTheJobAndTheLastRecordsNumber)
{
    ASSERT_EQ(job.store("3", 1, 2, 3), 1);
    ASSERT_EQ(job.store("B7", 1, 2, 3), 1);
    cr5.SetJobName(QString::fromUtf8("Ünterwald-Nord-2024")); // cut to ten bytes, one of them 0xDC
    ASSERT_EQ(cr5.WriteSparse(job.points, job.dir.file("a.cr5"), &error), 1);
    const QJsonArray a = PythonRead(job.dir.file("a.cr5"));
    ASSERT_EQ(a.size(), 2);
    // B7 gets no record, since 83 = 38 + 45 leaves room for point 3 alone, yet the header's number
    // is the -1 that B7 parses to.
    EXPECT_EQ(a[0].toArray(), QJsonArray({QString::fromUtf8("Ünterwald-"), -1, -1, 83}));
}

TEST_F(Cr5, ContiguousSkipsNumbersThatHaveNoPlaceAndCountsThem)
{
    // The results of store are not checked, so the test holds whether or not the second 4 becomes
    // a point. For the same reason the skipped count below is only given a lower limit.
    for (const char* id : {"2", "1", "-3", "0", "4", "4"})
        job.store(id, 1, 2, 3);
    ASSERT_EQ(cr5.WriteContiguous(job.points, job.dir.file("c.cr5"), &error), 1);
    QJsonArray numbers;
    const QJsonArray c = PythonRead(job.dir.file("c.cr5"));
    for (int i = 1; i < c.size(); ++i)
        numbers.append(c[i].toArray()[0]);
    // The walk follows the database; whatever its order, numbers only rise.
    int last = 0;
    for (const QJsonValue& v : numbers) {
        const int n = v.toInt();
        if (n != -1) {
            EXPECT_GT(n, last);
            last = n;
        }
    }
    EXPECT_EQ(last, 4);
    EXPECT_EQ(c.size() - 1, 4) << "records 1 to 4, gaps held";
    EXPECT_GE(cr5.SkippedCount(), 2) << "0 and -3 at least";
}

TEST_F(Cr5, RefusalsSayWhyAndLeaveNoFile)
{
    EXPECT_EQ(cr5.WriteSparse(job.points, job.dir.file("empty.cr5"), &error), 0);
    EXPECT_EQ(error, CLoadStr(CExportCR5::TextNoPoints));
    EXPECT_FALSE(QFile::exists(job.dir.file("empty.cr5")));

    // With a point in the job, the empty path is the only thing left to refuse.
    ASSERT_EQ(job.store("1", 1, 2, 3), 1);
    EXPECT_EQ(cr5.WriteSparse(job.points, QString(), &error), 0);
    EXPECT_EQ(error, CLoadStr(CExportCR5::TextNoPath));

    // An existing file is refused, not replaced, and its content must come through untouched.
    job.dir.write("there.cr5", "kept");
    EXPECT_EQ(cr5.WriteContiguous(job.points, job.dir.file("there.cr5"), &error), 0);
    EXPECT_EQ(error, CLoadStr(CExportCR5::TextExists));
    QFile kept(job.dir.file("there.cr5"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");

    EXPECT_EQ(cr5.WriteSparse(job.points, job.dir.file("no/such/folder.cr5"), &error), 0);
    EXPECT_EQ(error, CLoadStr(CExportCR5::TextNotWritten));

    EXPECT_EQ(cr5.WriteSparse(nullptr, job.dir.file("x.cr5"), &error), 0);
}

TEST_F(Cr5, AWriteThatFailsRemovesTheFile)
{
    for (int i = 1; i <= 20; ++i)
        job.store(QString::number(i), i, i, i, "POINT");
    {
        // The whole file would take 38 + 20 * 45 = 938 bytes. With 100 allowed, the header and one
        // record fit (83 bytes) and the second record does not, so the failure comes in the middle
        // of the file.
        qvtest::FileSizeLimit limit(100);
        EXPECT_EQ(cr5.WriteSparse(job.points, job.dir.file("cut.cr5"), &error), 0);
    }
    EXPECT_EQ(error, CLoadStr(CExportCR5::TextNotWritten));
    EXPECT_FALSE(QFile::exists(job.dir.file("cut.cr5")));
}

TEST_F(Cr5, AHighestNumberBeyondWhatCanBeWrittenIsRefusedBeforeWriting)
{
    ASSERT_EQ(job.store("1", 1, 2, 3), 1);
    // Two points are enough for a huge file, because this layout needs a record for each number up
    // to the highest: 2000000 * 45 bytes against a limit of 1048576.
    ASSERT_EQ(job.store("2000000", 1, 2, 3), 1); // 90 MB of records
    qvtest::FileSizeLimit limit(1 << 20);
    EXPECT_EQ(cr5.WriteContiguous(job.points, job.dir.file("huge.cr5"), &error), 0);
    EXPECT_EQ(error, CLoadStr(CExportCR5::TextNotWritten));
    EXPECT_FALSE(QFile::exists(job.dir.file("huge.cr5")));
}

} // namespace
