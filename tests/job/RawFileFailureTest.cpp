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
#include "job/RawReplay.h"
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

namespace {

// Hands the replay's records to a list.
class SeenInterpreter : public CRawRecordInterpreter
{
public:
    int ReplayRecord(CTDSRaw&, const QString& line, DuzStat*) override
    {
        seen << line;
        return 1;
    }
    QStringList seen;
};

// What the editor's load of the file lists.
QStringList EditorLines(CTDSRaw& raw)
{
    QStringList lines;
    RawReplayServices& replay = rawReplayServices();
    auto kept = replay.addEditorLine;
    replay.addEditorLine = [&lines](const QString& line) { lines << line; };
    raw.ProcessRawFile(RawReplayEditorLoad);
    replay.addEditorLine = std::move(kept);
    return lines;
}

} // namespace

// A last record cut off (by a kill or a full disk) stays damaged once the
// job goes on: the reader counts it and never hands it out, the replay never
// sees it, and the editor shows it as a note, while the record appended after
// it is read whole. The cut value would otherwise read as a value: EL100.0
// of EL100.0300, a record ending after a comma, half a cipher block.
TEST_F(RawTorn, ACutLastRecordStaysDamagedAfterTheNextAppend)
{
    const QString whole = QStringLiteral("SP,PN1,N 1.0000,E 2.0000,EL100.0300,--CP");
    const QString appended = QStringLiteral("SP,PNP801,N 1.0000,E 2.0000,EL3.0000,--");
    const QByteArray key = "Tq4#Lm9z";
    enum Form { Ansi, Utf8, Utf16, Enciphered };
    const struct
    {
        const char* name;
        Form form;
        int cutAt; // characters of the whole record kept, or bytes of its block
    } cases[] = {
        {"8-bit, inside a number", Ansi, int(whole.indexOf("EL100.0") + 7)},
        {"UTF-8, inside a number", Utf8, int(whole.indexOf("EL100.0") + 7)},
        {"UTF-16, inside a number", Utf16, int(whole.indexOf("EL100.0") + 7)},
        {"8-bit, after a comma", Ansi, int(whole.indexOf(",EL") + 1)},
        {"UTF-8, after a comma", Utf8, int(whole.indexOf(",E ") + 1)},
        {"UTF-16, after a comma", Utf16, int(whole.indexOf(",--") + 1)},
        {"enciphered, inside the length", Enciphered, 1},
        {"enciphered, after the length", Enciphered, 2},
        {"enciphered, inside the first cipher group", Enciphered, 7},
        {"enciphered, one byte short", Enciphered, -1},
    };
    auto encode = [](const QString& text, Form form) {
        if (form != Utf16)
            return text.toUtf8();
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString("torn-%1.%2").arg(int(&c - cases)).arg(c.form == Enciphered ? "rae" : "raw"));
        const int enciphered = c.form == Enciphered ? 1 : 0;
        if (c.form == Enciphered) {
            CTDSRaw writer;
            writer.SetEnciphered(1);
            writer.SetCipherKey(key);
            ASSERT_EQ(writer.OpenForJob(path, 1), 1);
            ASSERT_EQ(writer.Open(1), 1);
            ASSERT_EQ(writer.WriteRecordText("DP,PN7"), 1);
            const qint64 firstBlock = QFileInfo(path).size();
            ASSERT_EQ(writer.WriteRecordText(whole), 1);
            writer.Close();
            const QByteArray bytes = qvtest::ReadAll(path);
            const qint64 keep = c.cutAt < 0 ? bytes.size() - 1 : firstBlock + c.cutAt;
            writeBytes(path, bytes.left(keep));
        } else {
            const QByteArray mark = c.form == Utf8 ? QByteArray("\xEF\xBB\xBF") : c.form == Utf16 ? QByteArray("\xFF\xFE", 2) : QByteArray();
            writeBytes(path, mark + encode("DP,PN7\n", c.form) + encode(whole.left(c.cutAt), c.form));
        }
        int damaged = 0;
        EXPECT_EQ(ReadAllRecords(path, enciphered, key, &damaged), QStringList{"DP,PN7"}) << "the cut record is not read";
        EXPECT_EQ(damaged, 1);

        {
            CTDSRaw raw;
            raw.SetEnciphered(enciphered);
            raw.SetCipherKey(key);
            ASSERT_EQ(raw.OpenForJob(path, 1), 1);
            ASSERT_EQ(raw.WriteSPRecord(Pnt("P801", 2.0, 1.0, 3.0, "")), 1);
        }
        EXPECT_EQ(ReadAllRecords(path, enciphered, key, &damaged), (QStringList{"DP,PN7", appended}))
            << "the cut record is still not read";
        EXPECT_EQ(damaged, 1) << "and still counted damaged";

        CTDSRaw raw;
        raw.SetEnciphered(enciphered);
        raw.SetCipherKey(key);
        SeenInterpreter replay;
        raw.SetRecordInterpreter(&replay);
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        EXPECT_EQ(replay.seen, (QStringList{"DP,PN7", appended})) << "the replay never takes the cut record";
        EXPECT_EQ(raw.GetDamagedRecordCount(), 1);

        const QStringList editor = EditorLines(raw);
        ASSERT_EQ(editor.size(), 3) << editor.join('\n').toStdString();
        EXPECT_EQ(editor[0], "DP,PN7");
        EXPECT_TRUE(editor[1].startsWith("--Damaged record, not read: ")) << editor[1].toStdString();
        if (c.form != Enciphered)
            EXPECT_EQ(editor[1].mid(editor[1].indexOf(": ") + 2), whole.left(c.cutAt)) << "the cut text is shown";
        EXPECT_EQ(editor[2], appended);
        // A second append leaves the cut record as it is.
        ASSERT_EQ(raw.WriteRecordText("DP,PN8"), 1);
        EXPECT_EQ(ReadAllRecords(path, enciphered, key, &damaged), (QStringList{"DP,PN7", appended, "DP,PN8"}));
        EXPECT_EQ(damaged, 1);
    }
}

// A record is never written ending in the mark of a cut-off line, whatever
// its text holds.
TEST_F(RawTorn, ARecordHoldingTheCutMarkIsReadWhole)
{
    const QString path = dir.file("mark.raw");
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    ASSERT_EQ(raw.WriteRecordText(QString("SP,PN1,--end") + QChar(0x18)), 1);
    ASSERT_EQ(raw.WriteNote(QString("note") + QChar(0x18)), 1);
    int damaged = 0;
    EXPECT_EQ(ReadAllRecords(path, 0, {}, &damaged), (QStringList{"SP,PN1,--end ", "--note "}));
    EXPECT_EQ(damaged, 0);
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
