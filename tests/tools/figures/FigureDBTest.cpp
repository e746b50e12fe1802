// The figure table: records of a figure come back together in node order,
// changes survive closing, older tables are converted only when the copy is
// complete, damaged tables are refused untouched, and GIS readers agree with
// us on what the file holds.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>

#include "platform/codebase/DbfTable.h"
#include "support/TestSupport.h"
#include "tools/FeatureControl.h"
#include "tools/figures/FigInfo.h"
#include "tools/figures/FigureDB.h"

namespace {

SegmentRec rec(int fig, int seq, const char* point, int type = 0, const char* name = "EP", const char* code = "EP",
               int featSeq = 1, int kind = 0, int ended = 0)
{
    SegmentRec r;
    r.figureNumber = fig;
    r.sequence = seq;
    r.segmentType = type;
    r.pointName = QString::fromUtf8(point);
    r.figureName = QString::fromUtf8(name);
    r.featureCode = QString::fromUtf8(code);
    r.featureSequence = featSeq;
    r.kind = kind;
    r.ended = ended;
    return r;
}

// "figure:sequence:point" of every record in reading order.
QStringList readAll(FigureDB& db)
{
    QStringList out;
    SegmentRec r;
    for (int more = db.RecFirst(); more; more = db.RecNext()) {
        EXPECT_EQ(db.RecGet(r), 1);
        out << QStringLiteral("%1:%2:%3").arg(r.figureNumber).arg(r.sequence).arg(r.pointName);
    }
    return out;
}

QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class FigureTable : public ::testing::Test
{
protected:
    qvtest::TempFolder dir;
    QString path = dir.file("job_figures.dbf");
};

} // namespace

// Appends that interleave figures still read back figure by figure, each in
// node order, across closing and opening.
TEST_F(FigureTable, RecordsOfAFigureComeBackTogetherInNodeOrder)
{
    {
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        for (const SegmentRec& r : {rec(7, 2, "B"), rec(3, 1, "X"), rec(7, 1, "A"), rec(3, 3, "Z"), rec(7, 3, "C"),
                                    rec(3, 2, "Y")}) {
            ASSERT_EQ(db.AddRecord(r), 1);
        }
        EXPECT_EQ(db.RecCount(), 6);
        EXPECT_EQ(readAll(db), QStringList({"7:1:A", "7:2:B", "7:3:C", "3:1:X", "3:2:Y", "3:3:Z"}));
        EXPECT_EQ(db.DBClose(), 1);
    }
    FigureDB db;
    int status = -1;
    ASSERT_EQ(db.DBOpen(path, status), 1) << db.ErrorText().toStdString();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(db), QStringList({"7:1:A", "7:2:B", "7:3:C", "3:1:X", "3:2:Y", "3:3:Z"}));
}

// Every field keeps its value, texts of other scripts and figure sequences
// far beyond 16 bits included.
TEST_F(FigureTable, EveryFieldRoundTrips)
{
    const SegmentRec in = rec(32767, 100000, "PT-9", 6, "Zaun Süd", "FENCE-\"A\"&<B>", 12, 7, 1);
    {
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        ASSERT_EQ(db.AddRecord(in), 1);
    }
    FigureDB db;
    int status = 0;
    ASSERT_EQ(db.DBOpen(path, status), 1);
    ASSERT_EQ(db.RecFind(32767, 100000), 1);
    SegmentRec out;
    ASSERT_EQ(db.RecGet(out), 1);
    EXPECT_EQ(out.figureNumber, in.figureNumber);
    EXPECT_EQ(out.sequence, in.sequence);
    EXPECT_EQ(out.segmentType, in.segmentType);
    EXPECT_EQ(out.pointName, in.pointName);
    EXPECT_EQ(out.figureName, in.figureName);
    EXPECT_EQ(out.featureCode, in.featureCode);
    EXPECT_EQ(out.featureSequence, in.featureSequence);
    EXPECT_EQ(out.kind, in.kind);
    EXPECT_EQ(out.ended, in.ended);
    EXPECT_EQ(db.RecFind(32767, 1), 0);
}

// Update through a node, delete one node and a whole figure; reopening shows
// exactly what is left.
TEST_F(FigureTable, UpdateAndDeleteSurviveReopening)
{
    FeatureControl feature;
    feature.SetCode(QStringLiteral("CL"));
    FigInfo fig;
    fig.number = 4;
    fig.name = QStringLiteral("kerb");
    fig.feature = &feature;
    fig.featureSequence = 2;
    SegmentPnt a, b;
    a.figure = b.figure = &fig;
    a.sequence = 1;
    b.sequence = 2;
    a.pnt.SetIdTxt(QStringLiteral("10"));
    b.pnt.SetIdTxt(QStringLiteral("11"));
    {
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        ASSERT_EQ(db.UpdateSegment(a), 1);
        ASSERT_EQ(db.UpdateSegment(b), 1);
        ASSERT_EQ(db.AddRecord(rec(5, 1, "20")), 1);
        ASSERT_EQ(db.AddRecord(rec(5, 2, "21")), 1);
        fig.ended = 1;
        b.type = 3;
        ASSERT_EQ(db.RecFind(4, 2), 1);
        ASSERT_EQ(db.RecUpdate(b), 1);
        ASSERT_EQ(db.DeleteSegment(a), 1);
        ASSERT_EQ(db.DeleteFigure(5), 1);
        ASSERT_EQ(db.DBFlush(), 1);
        EXPECT_EQ(db.RecCount(), 1);
    }
    FigureDB db;
    int status = 0;
    ASSERT_EQ(db.DBOpen(path, status), 1);
    EXPECT_EQ(readAll(db), QStringList({"4:2:11"}));
    SegmentRec r;
    db.RecFirst();
    db.RecGet(r);
    EXPECT_EQ(r.segmentType, 3);
    EXPECT_EQ(r.ended, 1);
    EXPECT_EQ(r.featureCode, "CL");
    EXPECT_EQ(r.figureName, "kerb");
    EXPECT_EQ(r.featureSequence, 2);
}

// A table of the older layout (no feature sequence, kind or ended flag) is
// told apart, converted with its records kept and the new fields zero.
TEST_F(FigureTable, OlderLayoutIsUpgradedWithItsRecords)
{
    {
        CDbfTable old;
        ASSERT_TRUE(old.Create(path, {{"FIGNUM", 'N', 6, 0},
                                      {"NODESEQ", 'N', 6, 0},
                                      {"SEGTYPE", 'N', 4, 0},
                                      {"PNTNAME", 'C', 32, 0},
                                      {"FIGNAME", 'C', 32, 0},
                                      {"FEATCODE", 'C', 32, 0}}));
        const QStringList pts = {"1", "2", "3"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(old.WriteDouble(i, 0, 9));
            ASSERT_TRUE(old.WriteDouble(i, 1, i + 1));
            ASSERT_TRUE(old.WriteDouble(i, 2, i == 1 ? 3 : 0));
            ASSERT_TRUE(old.WriteString(i, 3, pts[i]));
            ASSERT_TRUE(old.WriteString(i, 4, "EDGE"));
            ASSERT_TRUE(old.WriteString(i, 5, "EDGE"));
        }
        ASSERT_TRUE(old.Close());
    }
    FigureDB db;
    int status = 0;
    EXPECT_EQ(db.DBOpen(path, status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(db.DBUpgrade(path), 1) << db.ErrorText().toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("job_figures~upgrade.dbf")));
    ASSERT_EQ(db.DBOpen(path, status), 1);
    EXPECT_EQ(readAll(db), QStringList({"9:1:1", "9:2:2", "9:3:3"}));
    ASSERT_EQ(db.RecFind(9, 2), 1);
    SegmentRec r;
    db.RecGet(r);
    EXPECT_EQ(r.segmentType, 3);
    EXPECT_EQ(r.featureSequence, 0);
    EXPECT_EQ(r.ended, 0);
}

// Files that are not sound figure tables are refused with status 3 and stay
// byte for byte; upgrading them fails the same way.
TEST_F(FigureTable, DamagedAndForeignTablesAreLeftAlone)
{
    QByteArray sound;
    {
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        ASSERT_EQ(db.AddRecord(rec(1, 1, "1")), 1);
        ASSERT_EQ(db.AddRecord(rec(1, 2, "2")), 1);
        ASSERT_EQ(db.DBClose(), 1);
        sound = dir.read("job_figures.dbf");
    }
    QByteArray foreign;
    {
        CDbfTable t;
        const QString other = dir.file("points.dbf");
        ASSERT_TRUE(t.Create(other, {{"PNTID", 'C', 32, 0}, {"NORTH", 'N', 20, 6}}));
        ASSERT_TRUE(t.WriteString(0, 0, "1"));
        ASSERT_TRUE(t.Close());
        foreign = dir.read("points.dbf");
    }
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"text", QByteArray("FIGNUM,NODESEQ\n1,1\n")},
        {"cut in the header", sound.left(40)},
        {"cut in the records", sound.left(sound.size() - 30)},
        {"a point table", foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("job_figures.dbf", c.bytes);
        FigureDB db;
        int status = 0;
        EXPECT_EQ(db.DBOpen(path, status), 0);
        EXPECT_EQ(status, 3);
        EXPECT_FALSE(db.ErrorText().isEmpty());
        EXPECT_EQ(db.DBUpgrade(path), 0);
        db.DBClose();
        EXPECT_EQ(dir.read("job_figures.dbf"), c.bytes);
    }
    FigureDB db;
    int status = 0;
    EXPECT_EQ(db.DBOpen(dir.file("missing_figures.dbf"), status), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(db.DBCreate(path), 0) << "an existing file is never replaced";
}

// GDAL and shapelib read our table with the nine columns in order and the
// values we wrote.
TEST_F(FigureTable, GisReadersSeeTheNineColumns)
{
    {
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        ASSERT_EQ(db.AddRecord(rec(12, 1, "100", 0, "Kerb line", "KB", 3, 0, 1)), 1);
        ASSERT_EQ(db.AddRecord(rec(12, 2, "101", 3, "Kerb line", "KB", 3, 0, 1)), 1);
        ASSERT_EQ(db.DBClose(), 1);
    }
    const QString ogrinfo = tool("ogrinfo");
    if (ogrinfo.isEmpty()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    }
    const QString info = run(ogrinfo, {"-ro", "-al", path});
    int last = -1;
    for (int f = 0; f < FigureDB::FieldCount; ++f) {
        const int at = info.indexOf(QString::fromLatin1(FigureDB::FieldName(f)) + QStringLiteral(": "));
        ASSERT_GE(at, 0) << FigureDB::FieldName(f) << "\n" << info.toStdString();
        EXPECT_GT(at, last) << "columns out of order";
        last = at;
    }
    EXPECT_TRUE(info.contains("Feature Count: 2"));
    EXPECT_TRUE(info.contains(QRegularExpression("PNTNAME \\(String\\) = 101")));
    EXPECT_TRUE(info.contains(QRegularExpression("FIGNAME \\(String\\) = Kerb line")));
    EXPECT_TRUE(info.contains(QRegularExpression("SEGTYPE \\(Integer\\) = 3")));

    const QString dbfdump = tool("dbfdump");
    if (dbfdump.isEmpty()) {
        GTEST_SKIP() << "dbfdump (shapelib) is not installed";
    }
    const QStringList lines = run(dbfdump, {path}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].simplified(), "FIGNUM NODESEQ SEGTYPE PNTNAME FIGNAME FEATCODE FEATSEQ FIGKIND ENDED");
    EXPECT_EQ(lines[2].simplified(), "12 2 3 101 Kerb line KB 3 0 1");
}

// A table that GDAL wrote from a CSV reads as ours.
TEST_F(FigureTable, ReadsATableWrittenByOgr2ogr)
{
    const QString ogr2ogr = tool("ogr2ogr");
    if (ogr2ogr.isEmpty()) {
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    }
    dir.write("src.csv", "FIGNUM,NODESEQ,SEGTYPE,PNTNAME,FIGNAME,FEATCODE,FEATSEQ,FIGKIND,ENDED\n"
                         "2,2,6,B,Hedge,HG,1,0,0\n"
                         "2,1,6,A,Hedge,HG,1,0,0\n"
                         "1,1,0,C,Wall,WL,4,0,1\n");
    dir.write("src.csvt", "Integer,Integer,Integer,String,String,String,Integer,Integer,Integer\n");
    run(ogr2ogr, {"-f", "ESRI Shapefile", dir.file("gdal"), dir.file("src.csv")});
    const QString written = dir.file("gdal/src.dbf");
    ASSERT_TRUE(QFile::exists(written));
    FigureDB db;
    int status = 0;
    ASSERT_EQ(db.DBOpen(written, status), 1) << db.ErrorText().toStdString();
    EXPECT_EQ(readAll(db), QStringList({"2:1:A", "2:2:B", "1:1:C"}));
    ASSERT_EQ(db.RecFind(1, 1), 1);
    SegmentRec r;
    db.RecGet(r);
    EXPECT_EQ(r.figureName, "Wall");
    EXPECT_EQ(r.featureSequence, 4);
    EXPECT_EQ(r.ended, 1);
}

// The table of a figure store, written in bulk or node by node, is the file
// that writing each record's fields one by one makes: nodes of several
// figures, a rewritten node, a node whose values fill or pass the fields'
// widths, and one refused for a number too wide.
TEST_F(FigureTable, BulkAndSingleWritesMakeTheFileOfFieldWrites)
{
    const QString longText = QString::fromUtf8("\u00e9").repeated(40);
    const SegmentRec nodes[] = {
        rec(1, 1, "1"),
        rec(1, 2, "2", 2333, "Kerb \u0416", "KB", 12),
        rec(2, 1, "P1", 0, "", "", 0, 1, 1),
        rec(1, 3, "3", -1, longText.toUtf8().constData(), longText.toUtf8().constData(), 999999, 9999, 99),
        rec(999999, 999999999, "x"),
    };
    const SegmentRec tooWide = rec(1234567, 1, "w");
    const SegmentRec rewrite = rec(1, 2, "2b", 2334, "Kerb", "KB", 13, 0, 1);

    // Field by field through the table itself.
    const QString refPath = dir.file("ref.dbf");
    {
        FigureDB made;
        ASSERT_EQ(made.DBCreate(refPath), 1);
    }
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(refPath));
        auto put = [&](int r, const SegmentRec& n) {
            return t.WriteDouble(r, 0, n.figureNumber) && t.WriteDouble(r, 1, n.sequence)
                   && t.WriteDouble(r, 2, n.segmentType) && t.WriteString(r, 3, n.pointName)
                   && t.WriteString(r, 4, n.figureName) && t.WriteString(r, 5, n.featureCode)
                   && t.WriteDouble(r, 6, n.featureSequence) && t.WriteDouble(r, 7, n.kind)
                   && t.WriteDouble(r, 8, n.ended);
        };
        int r = 0;
        for (const SegmentRec& n : nodes)
            ASSERT_TRUE(put(r++, n)) << r;
        ASSERT_TRUE(put(1, rewrite));
        ASSERT_TRUE(t.Close());
    }
    const QByteArray reference = dir.read("ref.dbf");

    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "writes gathered" : "written at once");
        QFile::remove(path);
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        int status = 0;
        ASSERT_EQ(db.DBOpen(path, status), 1);
        db.SetWriteBehind(bulk);
        for (const SegmentRec& n : nodes)
            ASSERT_EQ(db.AddRecord(n), 1) << n.pointName.toStdString();
        EXPECT_EQ(db.AddRecord(tooWide), 0);
        ASSERT_EQ(db.AddRecord(rewrite), 1);
        db.SetWriteBehind(false);
        ASSERT_EQ(db.DBClose(), 1);
        const QByteArray made = dir.read("job_figures.dbf");
        ASSERT_EQ(made.size(), reference.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            if (made[i] != reference[i]) {
                ADD_FAILURE() << "first difference at byte " << i;
                break;
            }
        }
    }
}

// A new record is laid over the last new one with only its differing fields
// put: a run where each node changes one field from the one before (and back),
// broken by a refused node, a rewrite of an old record and a delete, must
// still make the file of writes field by field.
TEST_F(FigureTable, NodesLaidOverTheLastMakeTheFileOfFieldWrites)
{
    struct Step
    {
        enum { Add, Rewrite, Delete } what;
        SegmentRec node;
    };
    const SegmentRec first = rec(7, 1, "100", 0, "Kerb", "KB", 3, 0, 0);
    auto with = [&](auto change) {
        SegmentRec r = first;
        change(r);
        return r;
    };
    const std::vector<Step> steps = {
        {Step::Add, first},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 2; })},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 3, r.pointName = QStringLiteral("1"); })},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 4, r.segmentType = 2333; })},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 5, r.figureName = QString(); })},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 6, r.featureCode = QStringLiteral("K"); })},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 7, r.featureSequence = 0; })},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 8, r.kind = 1; })},
        {Step::Add, with([](SegmentRec& r) { r.sequence = 9, r.ended = 1; })},
        {Step::Add, with([](SegmentRec& r) { r.figureNumber = 8; })},
        // too wide for its field: refused, and nothing of it is laid
        {Step::Add, with([](SegmentRec& r) { r.figureNumber = 1234567, r.pointName = QStringLiteral("w"); })},
        {Step::Add, with([](SegmentRec& r) { r.figureNumber = 8, r.sequence = 2; })},
        // an old record staged between two new ones
        {Step::Rewrite, with([](SegmentRec& r) { r.sequence = 3, r.pointName = QStringLiteral("rewritten"); })},
        {Step::Add, with([](SegmentRec& r) { r.figureNumber = 9; })},
        {Step::Delete, with([](SegmentRec& r) { r.figureNumber = 9; })},
        {Step::Add, with([](SegmentRec& r) { r.figureNumber = 8, r.sequence = 4; })},
        {Step::Add, with([](SegmentRec& r) { r.figureNumber = 8, r.sequence = 5, r.pointName = QStringLiteral("2"); })},
    };

    const QString refPath = dir.file("ref.dbf");
    {
        FigureDB made;
        ASSERT_EQ(made.DBCreate(refPath), 1);
    }
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(refPath));
        std::map<std::pair<int, int>, int> where;
        for (const Step& s : steps) {
            const SegmentRec& n = s.node;
            const auto key = std::make_pair(n.figureNumber, n.sequence);
            if (s.what == Step::Delete) {
                ASSERT_TRUE(t.Delete(where.at(key)));
                continue;
            }
            if (n.figureNumber > 999999) {
                // what the refused node leaves: its record begun, then deleted
                const int r = t.RecordCount();
                ASSERT_FALSE(t.WriteDouble(r, 0, n.figureNumber));
                if (r < t.RecordCount())
                    ASSERT_TRUE(t.Delete(r));
                continue;
            }
            const int r = s.what == Step::Rewrite ? where.at(key) : t.RecordCount();
            where[key] = r;
            ASSERT_TRUE(t.WriteDouble(r, 0, n.figureNumber) && t.WriteDouble(r, 1, n.sequence)
                        && t.WriteDouble(r, 2, n.segmentType) && t.WriteString(r, 3, n.pointName)
                        && t.WriteString(r, 4, n.figureName) && t.WriteString(r, 5, n.featureCode)
                        && t.WriteDouble(r, 6, n.featureSequence) && t.WriteDouble(r, 7, n.kind)
                        && t.WriteDouble(r, 8, n.ended));
        }
        ASSERT_TRUE(t.Close());
    }

    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "writes gathered" : "written at once");
        QFile::remove(path);
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        int status = 0;
        ASSERT_EQ(db.DBOpen(path, status), 1);
        db.SetWriteBehind(bulk);
        for (const Step& s : steps) {
            const SegmentRec& n = s.node;
            SCOPED_TRACE(QStringLiteral("%1:%2").arg(n.figureNumber).arg(n.sequence).toStdString());
            if (s.what == Step::Delete) {
                ASSERT_EQ(db.DeleteFigure(n.figureNumber), 1);
            } else if (s.what == Step::Rewrite) {
                ASSERT_EQ(db.AddRecord(n), 1); // its node has a record: rewritten
            } else {
                EXPECT_EQ(db.AddRecord(n), n.figureNumber > 999999 ? 0 : 1);
            }
        }
        db.SetWriteBehind(false);
        // Closing packs the deleted record away, so the file is compared open.
        ASSERT_EQ(db.DBFlush(), 1);
        const QByteArray made = dir.read("job_figures.dbf");
        const QByteArray reference = dir.read("ref.dbf");
        ASSERT_EQ(made.size(), reference.size());
        const auto at = std::mismatch(made.begin(), made.end(), reference.begin());
        EXPECT_EQ(at.first, made.end()) << "first difference at byte " << (at.first - made.begin());
    }
}

// The look-up keeps a figure's consecutive nodes together; nodes that meet
// in one stretch of it (many figures, long figures, negative and very large
// sequences, the same sequence in many figures) must each still find their
// own record, through changes and a reopening.
TEST_F(FigureTable, EveryNodeFindsItsOwnRecordWhereNodesCrowdTogether)
{
    struct Run
    {
        int figure, first, count;
    };
    const Run runs[] = {{1, 1, 2000}, {2, 1, 3}, {3, -40, 80}, {32767, 999998000, 600}, {4, 1, 1},
                        {5, 16, 16}, {6, 1, 17}};
    auto pointOf = [](int figure, int sequence) { return QStringLiteral("%1/%2").arg(figure).arg(sequence); };
    std::vector<std::pair<int, int>> nodes;
    for (const Run& r : runs)
        for (int i = 0; i < r.count; ++i)
            nodes.emplace_back(r.figure, r.first + i);
    // Many short figures besides: the same sequences in each.
    for (int f = 100; f < 700; ++f)
        for (int s = 1; s <= 5; ++s)
            nodes.emplace_back(f, s);
    auto check = [&](FigureDB& db) {
        SegmentRec got;
        for (const auto& [f, s] : nodes) {
            ASSERT_EQ(db.RecFind(f, s), 1) << f << ":" << s;
            ASSERT_EQ(db.RecGet(got), 1);
            ASSERT_EQ(got.pointName, pointOf(f, s));
        }
        EXPECT_EQ(db.RecFind(1, 2001), 0);
        EXPECT_EQ(db.RecFind(3, 40), 0);
        EXPECT_EQ(db.RecFind(699, 6), 0);
        EXPECT_EQ(db.RecFind(7, 1), 0);
    };
    {
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        for (const auto& [f, s] : nodes)
            ASSERT_EQ(db.AddRecord(rec(f, s, pointOf(f, s).toUtf8().constData())), 1);
        EXPECT_EQ(db.RecCount(), long(nodes.size()));
        check(db);
        // A rewrite of a stored node finds its record instead of adding one.
        ASSERT_EQ(db.AddRecord(rec(3, 0, "3/0")), 1);
        EXPECT_EQ(db.RecCount(), long(nodes.size()));
        ASSERT_EQ(db.DeleteFigure(2), 1);
        EXPECT_EQ(db.RecCount(), long(nodes.size()) - 3);
        EXPECT_EQ(db.RecFind(1, 1), 1);
        EXPECT_EQ(db.RecFind(2, 1), 0);
        ASSERT_EQ(db.AddRecord(rec(2, 1, "2/1")), 1);
        ASSERT_EQ(db.AddRecord(rec(2, 2, "2/2")), 1);
        ASSERT_EQ(db.AddRecord(rec(2, 3, "2/3")), 1);
        EXPECT_EQ(db.DBClose(), 1);
    }
    FigureDB db;
    int status = -1;
    ASSERT_EQ(db.DBOpen(path, status), 1);
    EXPECT_EQ(db.RecCount(), long(nodes.size()));
    check(db);
}

// Appends, rewrites, moves and removals in a long mixed run, on sequences
// that follow each other, leave gaps, go below 1 or far beyond, against a
// plain ordered map of what the table must hold: after every step the
// count, and at checkpoints every node's record, the absent places and the
// reading order, also after reopening.
TEST_F(FigureTable, LookUpAgreesWithAMapOfTheNodesThroughMixedChanges)
{
    struct Held
    {
        int record;
        QString point;
    };
    std::map<std::pair<int, int>, Held> model;
    int records = 0;
    std::mt19937 random(247);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto sequence = [&] {
        switch (pick(0, 9)) {
        case 0: return pick(-5, 0);
        case 1: return pick(150, 400);
        case 2: return 1000000 + pick(0, 3);
        default: return pick(1, 140);
        }
    };
    auto expectedOrder = [&] {
        std::map<int, int> firstRecord;
        for (const auto& [k, h] : model) {
            auto [it, made] = firstRecord.emplace(k.first, h.record);
            if (!made)
                it->second = std::min(it->second, h.record);
        }
        std::vector<std::tuple<int, int, QString>> order;
        for (const auto& [k, h] : model)
            order.emplace_back(firstRecord[k.first], k.second, QStringLiteral("%1:%2:%3").arg(k.first).arg(k.second).arg(h.point));
        std::sort(order.begin(), order.end());
        QStringList out;
        for (const auto& o : order)
            out << std::get<2>(o);
        return out;
    };
    auto check = [&](FigureDB& db) {
        EXPECT_EQ(db.RecCount(), long(model.size()));
        SegmentRec got;
        for (const auto& [k, h] : model) {
            ASSERT_EQ(db.RecFind(k.first, k.second), 1) << k.first << ":" << k.second;
            ASSERT_EQ(db.RecGet(got), 1);
            ASSERT_EQ(got.pointName, h.point) << k.first << ":" << k.second;
        }
        for (int f = 1; f <= 7; ++f)
            for (int s : {-6, -1, 0, 1, 2, 63, 64, 65, 100, 139, 141, 200, 1000000, 1000004})
                if (!model.count({f, s}))
                    ASSERT_EQ(db.RecFind(f, s), 0) << f << ":" << s;
        EXPECT_EQ(readAll(db), expectedOrder());
    };
    FigInfo figure;
    SegmentPnt moved;
    moved.figure = &figure;
    {
        FigureDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        for (int step = 0; step < 3000; ++step) {
            const int f = pick(1, 6);
            const int what = pick(0, 19);
            if (what < 14) {
                const int s = sequence();
                const QString point = QStringLiteral("p%1").arg(step);
                ASSERT_EQ(db.AddRecord(rec(f, s, point.toUtf8().constData())), 1);
                auto [it, made] = model.try_emplace({f, s}, Held{records, point});
                if (made)
                    ++records;
                else
                    it->second.point = point;
            } else if (what < 17 && !model.empty()) {
                // A stored node moves to another place, taking over a node
                // that stood there.
                auto from = std::next(model.begin(), pick(0, int(model.size()) - 1));
                const Held held = from->second;
                figure.number = short(pick(1, 6));
                moved.sequence = sequence();
                moved.pnt.SetIdTxt(QStringLiteral("m%1").arg(step));
                ASSERT_EQ(db.RecFind(from->first.first, from->first.second), 1);
                ASSERT_EQ(db.RecUpdate(moved), 1);
                model.erase(from);
                model[{figure.number, moved.sequence}] = Held{held.record, moved.pnt.GetIdTxt()};
            } else if (what < 19 && !model.empty()) {
                auto gone = std::next(model.begin(), pick(0, int(model.size()) - 1));
                figure.number = short(gone->first.first);
                moved.sequence = gone->first.second;
                ASSERT_EQ(db.DeleteSegment(moved), 1);
                model.erase(gone);
            } else {
                ASSERT_EQ(db.DeleteFigure(f), 1);
                std::erase_if(model, [f](const auto& e) { return e.first.first == f; });
            }
            ASSERT_EQ(db.RecCount(), long(model.size())) << "step " << step;
            if (step % 500 == 499)
                check(db);
        }
        check(db);
        EXPECT_EQ(db.DBClose(), 1);
    }
    // Reopened, the table is packed: the records are numbered again in the
    // same order, so the reading order stays.
    FigureDB db;
    int status = -1;
    ASSERT_EQ(db.DBOpen(path, status), 1);
    check(db);
}
