// The raw file when the disk refuses it or a record was cut off: every record
// reported written is on the disk, a refusal is told once, a torn record never
// swallows the next one, and the editor's rewrite is never left half done.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/resource.h>


#include "RawTestSupport.h"
#include "support/TestSupport.h"

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct Told
{
    int count = 0;
    QString path, why;
};

class RawRefused : public ::testing::TestWithParam<qvtest::SmallDisk::Refusal>
{
protected:
    RawTestApp app;
    CTDSRaw raw;
    Told told;
    void SetUp() override
    {
        raw.SetWriteFailureNotice([this](const QString& path, const QString& why) {
            ++told.count;
            told.path = path;
            told.why = why;
        });
    }
};

// A full disk still takes records into the last page of the file, so some
// records go in: exactly those reported written, the rest refused.
TEST_P(RawRefused, OnlyRecordsReportedWrittenAreInTheFileAndTheRefusalIsToldOnce)
{
    qvtest::SmallDisk disk(64 * 1024);
    const QString path = disk.file("job.raw");
    if (disk.mounted()) {
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        ASSERT_EQ(raw.WriteSPRecord(Pnt("P1", 2.0, 1.0, 3.0, "CP")), 1);
    }
    const QByteArray before = qvtest::ReadAll(path);
    if (!disk.refuse(GetParam()))
        GTEST_SKIP() << disk.why().toStdString();

    QStringList written{"SP,PNP1,N 1.0000,E 2.0000,EL3.0000,--CP"};
    for (int i = 0; i < 289; ++i) {
        const Pnt p(QString("T%1").arg(i), 100.0, 5064.5 + i, 100.17, "fence line");
        if (raw.WriteSPRecord(p) == 1)
            written << QString("SP,PNT%1,N %2,E 100.0000,EL100.1700,--fence line").arg(i).arg(5064.5 + i, 0, 'f', 4);
    }
    EXPECT_LT(written.size(), 290);
    EXPECT_EQ(told.count, 1) << "told once, not once a record";
    EXPECT_EQ(told.path, path);
    EXPECT_FALSE(told.why.isEmpty());
    if (GetParam() == qvtest::SmallDisk::ReadOnly) {
        EXPECT_EQ(written.size(), 1);
        EXPECT_EQ(qvtest::ReadAll(path), before);
        return;
    }
    int damaged = 0;
    EXPECT_EQ(ReadAllRecords(path, 0, {}, &damaged), written);
    EXPECT_EQ(damaged, 0) << "no torn record left behind";
}

TEST_P(RawRefused, StoringResumesWhenTheDiskTakesWritesAgain)
{
    if (GetParam() != qvtest::SmallDisk::Full)
        GTEST_SKIP() << "a read-only disk stays so";
    qvtest::SmallDisk disk(64 * 1024);
    const QString path = disk.file("job.raw");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    ASSERT_TRUE(disk.refuse(GetParam()));
    // Until the file's last page is full.
    QStringList written;
    for (int i = 0; i < 1000 && told.count == 0; ++i)
        if (raw.WriteRecordText(QString("DP,PN%1").arg(i)) == 1)
            written << QString("DP,PN%1").arg(i);
    ASSERT_EQ(told.count, 1);
    EXPECT_EQ(raw.WriteRecordText("DP,PNlost"), 0);
    disk.release();
    EXPECT_EQ(raw.WriteRecordText("DP,PNback"), 1);
    written << "DP,PNback";
    EXPECT_EQ(ReadAllRecords(path), written);
    ASSERT_TRUE(disk.refuse(GetParam()));
    for (int i = 0; i < 1000 && told.count == 1; ++i)
        if (raw.WriteRecordText(QString("DP,PNx%1").arg(i)) == 1)
            written << QString("DP,PNx%1").arg(i);
    EXPECT_EQ(told.count, 2) << "a new failure after a success is told again";

    // A batch left open: the failure shows at the flush that meets it.
    disk.release();
    ASSERT_EQ(raw.Open(1), 1);
    raw.SetFlushEachWrite(0);
    for (int i = 0; i < 1000; ++i)
        raw.WriteRecordText(QString("DP,PNbatch%1").arg(i));
    ASSERT_TRUE(disk.refuse(GetParam()));
    raw.Close();
    EXPECT_EQ(told.count, 3);
    disk.release();
    EXPECT_EQ(ReadAllRecords(path), written);
}

TEST_P(RawRefused, TheEditorsRewriteIsRefusedAndTheFileKept)
{
    qvtest::SmallDisk disk(256 * 1024);
    const QString path = disk.file("job.raw");
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QString("SP,PN%1,N 5064.5000,E 100.0000,EL100.1700,--edited").arg(i);
    if (disk.mounted()) {
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        for (int i = 0; i < 20; ++i)
            raw.WriteDPRecord(QString::number(i));
    }
    const QByteArray before = qvtest::ReadAll(path);
    if (GetParam() == qvtest::SmallDisk::Full) {
        // Room for the backup, none for the 2,000 new lines.
        ASSERT_TRUE(disk.fill());
        QFile filler(disk.file(".filler"));
        ASSERT_TRUE(filler.resize(filler.size() - 8192));
    } else if (!disk.refuse(GetParam())) {
        GTEST_SKIP() << disk.why().toStdString();
    }
    EXPECT_EQ(raw.RewriteWithBackup(&lines), 0);
    EXPECT_EQ(qvtest::ReadAll(path), before);
    if (GetParam() == qvtest::SmallDisk::Full)
        EXPECT_EQ(told.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Disk, RawRefused, ::testing::Values(qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly),
                         [](const auto& info) { return info.param == qvtest::SmallDisk::Full ? "Full" : "ReadOnly"; });

class RawTorn : public ::testing::Test
{
protected:
    RawTestApp app;
    qvtest::TempFolder dir;
};

TEST_F(RawTorn, ACutLastRecordIsDamagedAndTheNextStandsAlone)
{
    const struct
    {
        const char* name;
        QByteArray mark;
        bool wide;
    } encodings[] = {{"8-bit", {}, false}, {"UTF-8", "\xEF\xBB\xBF", false}, {"UTF-16", QByteArray("\xFF\xFE", 2), true}};
    auto encode = [](const QString& text, bool wide) {
        if (!wide)
            return text.toUtf8();
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    for (const auto& e : encodings) {
        for (const QString& cut : {QString("SP,PNP516,N 5064.5000"), QString("SP,PN1,N 1.0000,E 2.0000,EL100")}) {
            SCOPED_TRACE(std::string(e.name) + " " + cut.toStdString());
            const QString path = dir.file(QString("torn-%1.raw").arg(e.name));
            writeBytes(path, e.mark + encode("DP,PN7\n", e.wide) + encode(cut, e.wide));
            int damaged = 0;
            EXPECT_EQ(ReadAllRecords(path, 0, {}, &damaged), QStringList{"DP,PN7"}) << "the cut record is not read";
            EXPECT_EQ(damaged, 1);

            CTDSRaw raw;
            ASSERT_EQ(raw.OpenForJob(path, 1), 1);
            ASSERT_EQ(raw.WriteSPRecord(Pnt("P801", 2.0, 1.0, 3.0, "")), 1);
            EXPECT_EQ(ReadAllRecords(path, 0, {}, &damaged),
                      (QStringList{"DP,PN7", cut, "SP,PNP801,N 1.0000,E 2.0000,EL3.0000,--"}));
            EXPECT_EQ(damaged, 0);
        }
    }
}

TEST_F(RawTorn, AReaderOpeningForAppendLeavesTheFileAlone)
{
    const QString path = dir.file("job.raw");
    writeBytes(path, "\xEF\xBB\xBF" "DP,PN7\nSP,PNP516,N 5064.5000");
    const QByteArray before = qvtest::ReadAll(path);
    ReadAllRecords(path);
    EXPECT_EQ(qvtest::ReadAll(path), before);
}

// The editor's rewrite in a second process killed at a random byte (of the
// backup or of the new file): the file is always one whole version.
TEST_F(RawTorn, ARewriteKilledMidWayLeavesOneWholeVersion)
{
    const QString path = dir.file("job.raw");
    auto run = [&](qulonglong limit, int version) {
        QProcess child;
        child.start(QStringLiteral(QV_REWRITE_PROBE), {path, QString::number(limit), QString::number(version)});
        child.waitForFinished(30000);
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    };
    {
        CTDSRaw raw;
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        raw.WriteDPRecord("0");
    }
    QByteArray versions[2];
    for (int v : {0, 1}) {
        ASSERT_TRUE(run(RLIM_INFINITY, v));
        versions[v] = qvtest::ReadAll(path);
    }
    ASSERT_NE(versions[0], versions[1]);

    // From the short version to the long one, killed past the size of the
    // backup, so inside the writing of the new text.
    ASSERT_TRUE(run(RLIM_INFINITY, 0));
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const qulonglong from = qulonglong(versions[0].size()), to = qulonglong(versions[1].size());
        const qulonglong limit = from + 1 + QRandomGenerator::global()->bounded(to - from - 1);
        EXPECT_FALSE(run(limit, 1)) << "the limit of " << limit << " bytes stops the rewrite";
        const QByteArray now = qvtest::ReadAll(path);
        EXPECT_EQ(now, versions[0]) << "size " << now.size() << " after a kill at " << limit;
        for (int k = 1; QFile::remove(CTDSRaw::BackupName(path, k)); ++k) {
        }
        if (now != versions[0])
            ASSERT_TRUE(run(RLIM_INFINITY, 0));
    }
}

} // namespace
