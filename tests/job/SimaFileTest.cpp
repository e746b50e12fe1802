// SIMA files: export from and import into the point store, checked against
// the C library's iconv for code page 932.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "ReplayTestSupport.h"
#include "job/SimaFile.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

namespace {

QString iconvTool()
{
    return QStandardPaths::findExecutable(QStringLiteral("iconv"));
}

// The bytes through iconv; empty when it fails.
QByteArray runIconv(const QByteArray& bytes, const char* from, const char* to)
{
    QProcess p;
    p.start(iconvTool(), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"), QString::fromLatin1(to)});
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// Answers every question, keeping its text.
void answerAll(QStringList& asked, QList<int> answers)
{
    for (int a : answers)
        ModalScript::QueueAnswer([&asked, a](CDialog*, const QString& text) {
            asked << text;
            return a;
        });
}

Pnt stored(ReplayJob& job, const char* id)
{
    auto* p = dynamic_cast<JobPoint*>(job.points->FindPoint(QString::fromUtf8(id)));
    return p ? p->getPnt() : Pnt();
}

} // namespace

// Export: header, points in the user's coordinate order, a signed elevation,
// an empty field for a missing one, the note, and the trailer; the bytes are
// code page 932 with line feeds, as iconv reads them.
TEST(SimaFile, ExportAndImportRoundTrip)
{
    if (iconvTool().isEmpty())
        GTEST_SKIP() << "iconv is not installed";
    const QString desc1 = QStringLiteral("測量～－①髙");
    struct Case
    {
        int order, importOrder;
        const char* systemName;
        const char* expected;
    };
    const Case cases[] = {
        {1, 4, "JGD2K-09",
         "G00,4,/p/job,\nZ00,\nZ01,0,\nA00,\n"
         "A01,1,測量～－①髙,5000.250000,1000.500000,+100.000000,杭,\n"
         "A01,2,,5001.000000,1001.000000,,\n"
         "A01,3,A，B,-2.500000,-1.500000,-3.250000,\n"
         "A99,\nG99\n"},
        {2, 3, "jgd2k",
         "G00,4,/p/job,\nZ00,\nZ01,\nA00,\n"
         "A01,1,測量～－①髙,1000.500000,5000.250000,+100.000000,杭,\n"
         "A01,2,,1001.000000,5001.000000,,\n"
         "A01,3,A，B,-1.500000,-2.500000,-3.250000,\n"
         "A99,\nG99\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        QByteArray bytes;
        {
            ReplayJob job;
            Pnt p1(QStringLiteral("1"), 1000.5, 5000.25, 100.0, desc1);
            p1.SetNote(QStringLiteral("杭"));
            ASSERT_EQ(job.points->AddPoint(&p1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0), 1);
            ASSERT_EQ(job.store(QStringLiteral("2"), 1001.0, 5001.0, NOVALUE), 1);
            ASSERT_EQ(job.store(QStringLiteral("3"), -1.5, -2.5, -3.25, QStringLiteral("A,B")), 1);
            ASSERT_TRUE(job.app.utility.SetCoordinateOrder(c.order));
            job.coordSys = QString::fromLatin1(c.systemName);
            SimaFile sima;
            ASSERT_EQ(sima.Export(job.dir.file(QStringLiteral("out.sim")), QStringLiteral("/p/job")), 1);
            bytes = job.dir.read(QStringLiteral("out.sim"));
        }
        EXPECT_FALSE(bytes.contains('\r'));
        EXPECT_EQ(QString::fromUtf8(runIconv(bytes, "CP932", "UTF-8")), QString::fromUtf8(c.expected));

        // Back into a job of its own, in the same order.
        ReplayJob other;
        ASSERT_TRUE(other.app.utility.SetCoordinateOrder(c.importOrder));
        other.dir.write(QStringLiteral("in.sim"), bytes);
        SimaFile in;
        EXPECT_EQ(in.Import(other.dir.file(QStringLiteral("in.sim"))), 3);
        const Pnt a = stored(other, "1"), b = stored(other, "2"), d = stored(other, "3");
        EXPECT_EQ(a.GetDesc(), desc1);
        EXPECT_EQ(a.GetY(), 5000.25);
        EXPECT_EQ(a.GetX(), 1000.5);
        EXPECT_EQ(a.GetZ(), 100.0);
        EXPECT_EQ(b.GetZ(), 0.0); // a point without elevation comes back at 0
        EXPECT_EQ(d.GetDesc(), QStringLiteral("A，B"));
        EXPECT_EQ(d.GetX(), -1.5);
        EXPECT_EQ(d.GetZ(), -3.25);
        EXPECT_EQ(other.nextPointId, QStringLiteral("4"));
    }
}

// IDs with letters: a notice, then numbers from 1 in the database's order.
TEST(SimaFile, ExportRenumbersIdsThatAreNotDigits)
{
    ReplayJob job;
    ASSERT_EQ(job.store(QStringLiteral("B7"), 1, 2, 3, QStringLiteral("FIRST")), 1);
    ASSERT_EQ(job.store(QStringLiteral("12"), 4, 5, 6, QStringLiteral("SECOND")), 1);
    QStringList order;
    CCgPointDB* db = job.points->GetPointGroup()->GetDatabase();
    for (int more = db->RecFirst(); more; more = db->RecNext())
        order << stored(job, db->RecName().toUtf8().constData()).GetDesc();
    ASSERT_EQ(order.size(), 2);

    QStringList asked;
    answerAll(asked, {0});
    SimaFile sima;
    ASSERT_EQ(sima.Export(job.dir.file(QStringLiteral("n.sim")), QStringLiteral("job")), 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QLatin1String("Point ID must be numerical")));
    const QStringList lines = QString::fromLatin1(job.dir.read(QStringLiteral("n.sim"))).split(u'\n');
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("A01,1,") + order[0] + u','));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("A01,2,") + order[1] + u','));
}

// An empty job still gives a file that ends as the format asks; a failed
// write is a failed export that the user is told of.
TEST(SimaFile, EmptyJobAndWriteError)
{
    ReplayJob job;
    SimaFile sima;
    ASSERT_EQ(sima.Export(job.dir.file(QStringLiteral("e.sim")), QStringLiteral("job")), 1);
    EXPECT_EQ(job.dir.read(QStringLiteral("e.sim")), QByteArray("G00,4,job,\nZ00,\nZ01,\nG99\n"));

    QStringList told;
    answerAll(told, {0});
    EXPECT_EQ(sima.Export(job.dir.file(QStringLiteral("no/such/e.sim")), QStringLiteral("job")), 0);
    EXPECT_EQ(told, QStringList{CLoadStr(25118).arg(QStringLiteral("job"))});

    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(job.store(QString::number(i + 1), 1000.0 + i, 5000.0 + i, 100.0, QStringLiteral("POINT")), 1);
    QStringList asked;
    answerAll(asked, {0});
    {
        qvtest::FileSizeLimit limit(300);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(sima.Export(job.dir.file(QStringLiteral("w.sim")), QStringLiteral("/p/job")), 0);
    }
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], CLoadStr(25118).arg(QStringLiteral("/p/job")));
}

// Import of whole lines in either form of file: a refused ID, an unreadable
// coordinate and a blank one each ask with their line number; "no" stops.
TEST(SimaFile, ImportAsksPerLineAndReadsWholeLines)
{
    const QString longDesc = QString(250, u'D');
    const QStringList lines = {
        QStringLiteral("G00,4,x,"),
        QStringLiteral("Z00,"),
        QStringLiteral("A00,"),
        QStringLiteral("A01,1,DUP,1.0,2.0,3.0,"),
        QStringLiteral("A01,5,,10.0,20.0,.,"),
        QStringLiteral("A01,6,BAD,1.0x,2.0,3.0,"),
        QStringLiteral("A01,7,") + longDesc + QStringLiteral(",30.0,40.0,+5.0,"),
        QStringLiteral("A01,8,, ,2.0,1.0,"),
        QStringLiteral("A01,9,AFTER,1.0,2.0,3.0,"),
        QStringLiteral("A99,"),
        QStringLiteral("G99"),
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    QByteArray lf, crlf("\xEF\xBB\xBF");
    for (const QString& l : lines) {
        lf += SimaFile::ToShiftJis(l) + '\n';
        crlf += l.toUtf8() + "\r\n";
    }
    const Case cases[] = {{"code page 932, LF", lf}, {"UTF-8 mark, CRLF", crlf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayJob job;
        ASSERT_EQ(job.store(QStringLiteral("1"), 0, 0, 0, QStringLiteral("OLD")), 1);
        job.dir.write(QStringLiteral("in.sim"), c.bytes);
        QStringList asked;
        answerAll(asked, {1, 1, 0});
        SimaFile sima;
        EXPECT_EQ(sima.Import(job.dir.file(QStringLiteral("in.sim"))), 2);
        EXPECT_EQ(asked, (QStringList{CLoadStr(25110).arg(4), CLoadStr(25110).arg(6), CLoadStr(25110).arg(8)}));
        EXPECT_EQ(stored(job, "1").GetDesc(), QStringLiteral("OLD"));
        const Pnt five = stored(job, "5");
        EXPECT_EQ(five.GetY(), 10.0); // order 1: northing first
        EXPECT_EQ(five.GetX(), 20.0);
        EXPECT_EQ(five.GetZ(), 0.0);
        EXPECT_TRUE(five.GetDesc().isEmpty());
        EXPECT_EQ(job.points->FindPoint(QStringLiteral("6")), nullptr);
        const Pnt seven = stored(job, "7");
        EXPECT_EQ(seven.GetY(), 30.0);
        EXPECT_EQ(seven.GetDesc(), longDesc);
        EXPECT_EQ(seven.GetZ(), 5.0);
        EXPECT_EQ(job.points->FindPoint(QStringLiteral("8")), nullptr);
        EXPECT_EQ(job.points->FindPoint(QStringLiteral("9")), nullptr); // "no" stopped the import
        EXPECT_EQ(job.nextPointId, QStringLiteral("8"));
        EXPECT_EQ(job.points->GetAddsRefused(), 0);
        EXPECT_EQ(job.points->GetPointCount(), 3);
    }
    ReplayJob job;
    SimaFile sima;
    EXPECT_EQ(sima.Import(job.dir.file(QStringLiteral("missing.sim"))), -1);
}

// A file made by iconv in code page 932 holding the characters in which it
// differs from plain Shift_JIS (wave dash, minus, circled and IBM digits).
TEST(SimaFile, ImportReadsCodePage932AsIconvWritesIt)
{
    if (iconvTool().isEmpty())
        GTEST_SKIP() << "iconv is not installed";
    const QString desc = QStringLiteral("～－①髙∥￢");
    const QByteArray bytes =
        runIconv((QStringLiteral("A01,1,") + desc + QStringLiteral(",1.0,2.0,3.0,\n")).toUtf8(), "UTF-8", "CP932");
    ASSERT_FALSE(bytes.isEmpty());
    ReplayJob job;
    job.dir.write(QStringLiteral("cp.sim"), bytes);
    SimaFile sima;
    ASSERT_EQ(sima.Import(job.dir.file(QStringLiteral("cp.sim"))), 1);
    EXPECT_EQ(stored(job, "1").GetDesc(), desc);
    EXPECT_EQ(SimaFile::ToShiftJis(desc), bytes.mid(6, bytes.indexOf(',', 6) - 6));
}

TEST(SimaFile, ImportsTheSampleFile)
{
    ReplayJob job;
    SimaFile sima;
    ASSERT_EQ(sima.Import(qvtest::dataFile(QStringLiteral("points/sample.sim"))), 3);
    const Pnt a = stored(job, "1"), b = stored(job, "2"), c = stored(job, "3");
    EXPECT_EQ(a.GetDesc(), QStringLiteral("基準点"));
    EXPECT_EQ(a.GetY(), -12345.678);
    EXPECT_EQ(a.GetX(), 23456.789);
    EXPECT_EQ(a.GetZ(), 45.12);
    EXPECT_EQ(b.GetDesc(), QStringLiteral("～－①"));
    EXPECT_EQ(b.GetZ(), 0.0);
    EXPECT_TRUE(c.GetDesc().isEmpty());
    EXPECT_EQ(c.GetZ(), -1.5);
}
