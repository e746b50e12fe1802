// The tables an import writes, byte for byte against the ones an earlier
// build wrote from the same files (tests/data/shapefile/golden): lines with
// measures, odd records and repeated descriptions, points whose IDs are in
// the job already, and polygons, imported one after another into one job.
// The bulk paths of the tables (writes gathered, laid out on a thread of
// their own, sent to the disk in runs) must not change a byte.
//
// QV_WRITE_GOLDEN=1 writes the goldens anew from this build.
#include "linework/shapefile/ImportShape.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <deque>

#include "../figures/FiguresFixture.h"
#include "ImportHostFake.h"
#include "ShapeTestSupport.h"
#include "design/AutomapCollectionQV.h"
#include "job/RawTestSupport.h"
#include "platform/mfc/ModalScript.h"

namespace {

const QString kGolden = QStringLiteral(QV_TEST_DATA "/shapefile/golden/");

class IdHost : public shapetest::ImportHostBase
{
public:
    // IDs handed out before the numbered ones: names the job holds already.
    std::deque<QString> given;
    int next = 1;
    QString NextPointId() override { return given.empty() ? QString::number(next) : given.front(); }
    void SetNextPointId(const QString& id, int) override
    {
        if (!given.empty() && id == given.front()) {
            given.pop_front();
            return;
        }
        next = id.isEmpty() ? next : id.toInt();
        while (store->PointExists(QString::number(next), 0))
            ++next;
    }
};

// The table's bytes with what depends on the day left out: the date of the
// last change in the header and every TIMESTAMP field, each byte as '*'.
QByteArray Steady(QByteArray all)
{
    if (all.size() < 32)
        return all;
    all[1] = all[2] = all[3] = 0;
    const int headerLength = qFromLittleEndian<quint16>(all.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(all.constData() + 10);
    int offset = 1;
    for (int at = 32; at + 32 <= headerLength && all.at(at) != '\x0D'; at += 32) {
        const int width = quint8(all.at(at + 16));
        if (qstrncmp(all.constData() + at, "TIMESTAMP", 11) == 0)
            for (qsizetype r = headerLength; r + recordLength <= all.size(); r += recordLength)
                std::fill(all.begin() + r + offset, all.begin() + r + offset + width, '*');
        offset += width;
    }
    return all;
}

// Where two tables first differ: the record (or the header) and the bytes
// there.
std::string FirstDifference(const QByteArray& got, const QByteArray& want)
{
    const qsizetype n = std::min(got.size(), want.size());
    qsizetype at = 0;
    while (at < n && got[at] == want[at])
        ++at;
    const int headerLength = want.size() >= 12 ? qFromLittleEndian<quint16>(want.constData() + 8) : 0;
    const int recordLength = want.size() >= 12 ? qFromLittleEndian<quint16>(want.constData() + 10) : 1;
    const QString where = at < headerLength ? QStringLiteral("header byte %1").arg(at)
                                            : QStringLiteral("record %1 byte %2")
                                                  .arg((at - headerLength) / recordLength)
                                                  .arg((at - headerLength) % recordLength);
    return QStringLiteral("sizes %1 and %2; first difference at %3: got \"%4\", want \"%5\"")
        .arg(got.size())
        .arg(want.size())
        .arg(where, QString::fromUtf8(got.mid(at, 40)), QString::fromUtf8(want.mid(at, 40)))
        .toStdString();
}

class ShapeImportGolden : public figtest::Figures
{
protected:
    void SetUp() override
    {
        figtest::Figures::SetUp();
        rules.doc = &features;
        automap.SetFileName(dir.file("automap.csv"));
        ids.store = store;
        ids.figures = figures;
        ids.automap = &automap;
        ids.current = fence;
        ModalScript::SetStrict([](const QString&) { return IDOK; });
    }
    void TearDown() override
    {
        ModalScript::SetStrict(nullptr);
        figtest::Figures::TearDown();
    }
    // The fixture's files into the job, one after another; the summaries.
    QStringList ImportAll()
    {
        for (const char* f : {"lines.shp", "lines.shx", "lines.dbf", "lines.cpg", "points.shp", "points.dbf",
                              "polygons.shp", "polygons.dbf"})
            QFile::copy(kGolden + f, dir.file(QString::fromLatin1(f)));
        QStringList summaries;
        for (const char* f : {"lines.shp", "points.shp", "polygons.shp"}) {
            if (QLatin1String(f) == QLatin1String("points.shp")) {
                // IDs the lines took already (overwritten in their records),
                // one of them twice, and new names among them.
                ids.given = {QStringLiteral("7"),  QStringLiteral("P1"), QStringLiteral("7"),
                             QStringLiteral("12000"), QStringLiteral("P2"), QStringLiteral("1")};
            }
            CImportShape import(ids);
            QString summary, error;
            EXPECT_EQ(import.Import(dir.file(QString::fromLatin1(f)), &summary, &error, nullptr), 1)
                << f << ": " << error.toStdString();
            summaries << summary;
        }
        return summaries;
    }

    RawTestApp app;
    IdHost ids;
    AutomapCollectionQV automap;
};

TEST_F(ShapeImportGolden, TablesAreTheBytesAnEarlierBuildWrote)
{
    const QStringList summaries = ImportAll();
    ASSERT_EQ(summaries.size(), 3);
    EXPECT_TRUE(summaries[0].contains(QStringLiteral("13262"))) << summaries[0].toStdString();
    // The tables as the import left them on the disk, and the automap
    // library it saved.
    const struct
    {
        const char* file;
        const char* golden;
        bool table;
    } outputs[] = {{"job.dbf", "job.dbf.qz", true},
                   {"job_figures.dbf", "job_figures.dbf.qz", true},
                   {"automap.csv", "automap.csv.qz", false}};
    const bool write = qEnvironmentVariableIntValue("QV_WRITE_GOLDEN") == 1;
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.file);
        QFile out(dir.file(QString::fromLatin1(o.file)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray got = o.table ? Steady(out.readAll()) : out.readAll();
        QFile golden(kGolden + QString::fromLatin1(o.golden));
        if (write) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(qCompress(got, 9));
            continue;
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "no golden " << o.golden;
        const QByteArray want = qUncompress(golden.readAll());
        ASSERT_FALSE(want.isEmpty());
        EXPECT_TRUE(got == want) << FirstDifference(got, want);
    }
}

// The tables read as other programs read them: dbfread takes every record
// of both, with the point IDs given over the lines' records kept once.
TEST_F(ShapeImportGolden, OtherReadersTakeTheTables)
{
    ImportAll();
    const auto r = shapetest::Tool(
        "python3", {"-c",
                    "import dbfread,sys\n"
                    "p=list(dbfread.DBF(sys.argv[1],encoding='utf-8'))\n"
                    "f=list(dbfread.DBF(sys.argv[2],encoding='utf-8'))\n"
                    "ids=[r['PNTID'] for r in p]\n"
                    "print(len(p),len(set(ids)),len(f),ids.count('7'),p[6]['DESC'],p[-1]['PNTID'])\n",
                    dir.file("job.dbf"), dir.file("job_figures.dbf")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // 13,262 line vertices less the 8 that are no number; 40 points of
    // which 4 went over names stored already (7 twice, then 12000 and 1);
    // 3 + 2 + 8 polygon points. Figure nodes: one a line point, and the
    // polygons 4, 2 (too few to close) and 9. Point 7 took the description
    // of the third point, which went over it last.
    EXPECT_EQ(r.out.trimmed().toStdString(), "13303 13303 13269 1 MH 13301")
        << "records, distinct IDs, figure nodes, records named 7, point 7's description, last ID";
    const auto ogr = shapetest::Tool("ogrinfo", {"-ro", "-so", "-al", dir.file("job_figures.dbf")});
    ASSERT_EQ(ogr.code, 0) << ogr.err.toStdString();
    EXPECT_TRUE(ogr.out.contains(QStringLiteral("Feature Count: 13269"))) << ogr.out.toStdString();
}

} // namespace
