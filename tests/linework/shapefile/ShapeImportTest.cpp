// The Shapefile import on files made by GDAL, shapelib's tools and pyshp:
// the points and figures it stores against what ogrinfo reads, and damaged
// files of every kind.
#include "linework/shapefile/ImportShape.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <map>

#include "../figures/FiguresFixture.h"
#include "ImportHostFake.h"
#include "ShapeTestSupport.h"
#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "job/RawTestSupport.h"
#include "linework/shapefile/ImportShapeDlg.h"
#include "linework/shapefile/ShapeReader.h"
#include "platform/codebase/DbfTable.h"
#include "platform/mfc/ModalScript.h"
#include "tools/FeatureControl.h"
#include "tools/QvConst.h"
#include "tools/controls/ProgressWnd.h"

namespace {

using shapetest::Ogrinfo;
using shapetest::Tool;

// Stands in for the job's ID controller. The import asks for an ID with NextPointId and moves on
// with SetNextPointId, so next ends one past the last stored point when numbering starts at 1.
// Stored relies on that as its upper bound.
class Host : public shapetest::ImportHostBase
{
public:
    int next = 1;
    // Sum of the show arguments passed in, so it counts the calls that asked for the next ID to be
    // shown; Reopen sets it back to 0.
    int shown = 0;
    // Cancels the import's progress when this ID is asked for.
    CProgressWnd* progress = nullptr;
    int cancelAt = 0;
    QString NextPointId() override
    {
        // The cancel is raised while an ID is being handed out, and the ID is still returned. A
        // test can thus cancel in the middle of a line and see whether that line is finished.
        if (progress && next == cancelAt)
            progress->Cancel();
        return QString::number(next);
    }
    void SetNextPointId(const QString& id, int show) override
    {
        // As the observation controller: on to the next free ID.
        next = id.toInt();
        // Skips numbers the job already holds, so files imported one after another into one job do
        // not overwrite each other's points.
        while (store->PointExists(QString::number(next), 0))
            ++next;
        shown += show;
    }
};

// pyshp's writer: the script gets w (the writer) and ends with w.close().
QString Pyshp(const QString& base, const QString& type, const QString& body)
{
    // Both places are filled by a single arg call, so a "%1" or "%2" inside the body is not
    // replaced again. NAME is already declared as the first field; a body that adds fields must
    // give w.record a value for them after the name.
    const QString script = QStringLiteral("import shapefile,sys\nw=shapefile.Writer(sys.argv[1],shapeType=shapefile.%1)\n"
                                          "w.field('NAME','C',80)\n%2\nw.close()\n")
                               .arg(type, body);
    const auto r = Tool("python3", {"-c", script, base});
    // An empty string means success, so callers compare with QString() and a failing comparison
    // prints Python's own error text.
    return r.code == 0 ? QString() : r.err;
}

// Every record of a dBASE table as stored: the field texts without their
// padding, '|' between them, the deletion mark first; a TIMESTAMP field,
// which holds the time of the store, as "*".
QString TableRecords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no table)");
    const QByteArray all = file.readAll();
    // The fixed part of a dBASE header is 32 bytes; the counts read below lie inside it.
    if (all.size() < 32)
        return QStringLiteral("(short table)");
    // Little-endian header fields: the record count at byte 4, the header length at 8 and the
    // record length at 10.
    const int count = qFromLittleEndian<qint32>(all.constData() + 4);
    const int headerLength = qFromLittleEndian<quint16>(all.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(all.constData() + 10);
    struct Field
    {
        QByteArray name;
        int offset, width;
    };
    std::vector<Field> fields;
    // Byte 0 of a record is the deletion mark, so the first field begins at 1.
    int offset = 1;
    // Field descriptors are 32 bytes each and end at a 0x0D byte. The name is in the first 11
    // bytes, padded with zeros, and the width at byte 16. A record stores no field offsets, so
    // they are summed up from the widths.
    for (int at = 32; at + 32 <= headerLength && all.at(at) != '\x0D'; at += 32) {
        const int width = quint8(all.at(at + 16));
        fields.push_back({QByteArray(all.constData() + at, int(qstrnlen(all.constData() + at, 11))), offset, width});
        offset += width;
    }
    QStringList out;
    // The sizes come first so that a change in the layout shows even if the texts agree. For 15
    // records of 192 bytes in a file of 3202, 322 bytes are left: the 32-byte header, nine
    // descriptors of 32, and two single bytes.
    out << QStringLiteral("%1 records of %2 bytes, file %3 bytes").arg(count).arg(recordLength).arg(all.size());
    // Bounded by the file's size as well as by the count: a table that claims more records than it
    // holds gives fewer lines, while the first line still shows the count it claims.
    for (int r = 0; r < count && headerLength + (r + 1) * recordLength <= all.size(); ++r) {
        const char* rec = all.constData() + headerLength + r * recordLength;
        // The mark is kept untrimmed, so a live record starts with a blank before the first '|'.
        QStringList values{QString(QChar::fromLatin1(rec[0]))};
        for (const Field& f : fields)
            values << (f.name == "TIMESTAMP" ? QStringLiteral("*")
                                             : QString::fromUtf8(rec + f.offset, f.width).trimmed());
        out << values.join(u'|');
    }
    return out.join(u'\n') + u'\n';
}

// Fixture for imports into a real job in a temporary folder. Successive Import calls add to the
// same job until Reopen starts an empty one. The result of the last import stays in summary,
// error, shapes and vertices for the test to check.
class ShapeImport : public figtest::Figures
{
protected:
    void SetUp() override
    {
        // The base goes first: the store, figures and fence handed to the host below are its
        // members.
        figtest::Figures::SetUp();
        rules.doc = &features;
        host.store = store;
        host.figures = figures;
        automap.SetFileName(dir.file("automap.csv"));
        host.automap = &automap;
        host.current = fence;
        // Message texts are noted in told and answered with OK, so no box waits for a user. A test
        // that needs another answer queues it with ModalScript::QueueAnswer.
        ModalScript::SetStrict([this](const QString& what) {
            told << what;
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it must be gone before the fixture is.
        ModalScript::SetStrict(nullptr);
        figtest::Figures::TearDown();
    }
    // A fresh job in the same folder.
    void Reopen()
    {
        // Both tables are deleted before the project is opened, or the new job would start with
        // the old points and figures. The shapefiles a test wrote into the folder stay.
        QFile::remove(dir.file("job.dbf"));
        QFile::remove(dir.file("job_figures.dbf"));
        openProject();
        // The host holds plain pointers, so they are fetched anew after openProject. Numbering
        // goes back to 1 as well, since the tests look points up by fixed IDs.
        host.store = store;
        host.figures = figures;
        host.next = 1;
        host.shown = 0;
        automap.Clear();
    }
    // Uses a new CImportShape for each file and copies its counts before it goes out of scope. The
    // result is 1 for an import that ran, including one cancelled through its progress, and 0 for
    // one that failed or whose field chooser was cancelled.
    int Import(const QString& path, CProgressWnd* progress = nullptr)
    {
        summary.clear();
        error.clear();
        CImportShape import(host);
        const int r = import.Import(path, &summary, &error, progress);
        shapes = import.ShapeCount();
        vertices = import.VertexCount();
        return r;
    }
    // The stored points in ID order: x, y, z (no elevation as NOVALUE).
    std::vector<std::vector<double>> Stored() const
    {
        std::vector<std::vector<double>> out;
        // Walks the numbers below the host's next ID; one without a stored point is passed over,
        // so the result has no gaps.
        for (int i = 1; i < host.next; ++i) {
            Pnt p;
            if (store->LookupPnt(p, QString::number(i)) == 1)
                out.push_back({p.GetX(), p.GetY(), p.GetZ()});
        }
        return out;
    }
    QString Description(int id) const
    {
        Pnt p;
        store->LookupPnt(p, QString::number(id));
        return p.GetDesc();
    }
    void NeedPyshp() const { ASSERT_TRUE(shapetest::HavePyshp()) << "python3-pyshp is in scripts/install-deps"; }

    // Declared before the host and the automap, so it is built before them and destroyed after
    // them.
    RawTestApp app;
    Host host;
    AutomapCollectionQV automap;
    QString summary, error;
    int shapes = 0, vertices = 0;
    QStringList told;
};

// One file to write with pyshp and the counts its import must report. shapes leaves null shapes
// out, vertices includes a polygon's closing vertex, and figures is 0 for the point types.
struct FileCase
{
    const char* what;
    const char* type;
    const char* body;
    int shapes, vertices, figures;
};

// The stored points are ogrinfo's vertices, in file order, less each
// polygon's closing vertex; 2-D files give points without elevation.
TEST_F(ShapeImport, StoredPointsAreTheVerticesOgrinfoReads)
{
    NeedPyshp();
    // The triangle shows how the counts part: 4 vertices are read, 3 points are stored and one
    // figure is made. The line of two parts gives 2 + 3 = 5 vertices and still a single figure. Of
    // the three records in the last case one is counted, the other two being null.
    const FileCase cases[] = {
        {"points", "POINT", "w.point(1.5,2.5);w.record('a')\nw.point(3,4);w.record('b')", 2, 2, 0},
        {"points with Z and M", "POINTZ", "w.pointz(1,2,3,9);w.record('a')", 1, 1, 0},
        {"a multi-part line", "POLYLINE", "w.line([[[0,0],[1,1]],[[5,5],[6,7],[8,9]]]);w.record('a')", 1, 5, 1},
        {"lines with Z and M", "POLYLINEZ",
         "w.linez([[[0,0,1,7],[10,0,2,8],[10,10,3,9]]]);w.record('a')\nw.linez([[[20,0,5,1],[30,0,6,2]]]);w.record('b')",
         2, 5, 2},
        {"a triangle", "POLYGON", "w.poly([[[0,0],[0,10],[10,0],[0,0]]]);w.record('a')", 1, 4, 1},
        {"a triangle with Z", "POLYGONZ", "w.polyz([[[0,0,1],[0,10,2],[10,0,3],[0,0,1]]]);w.record('a')", 1, 4, 1},
        {"multipoints", "MULTIPOINT", "w.multipoint([[1,1],[2,2],[3,3]]);w.record('a')", 1, 3, 0},
        {"multipoints with Z", "MULTIPOINTZ", "w.multipointz([[1,1,5],[2,2,6]]);w.record('a')", 1, 2, 0},
        {"null shapes among lines", "POLYLINE", "w.null();w.record('n')\nw.line([[[0,0],[1,1]]]);w.record('a')\nw.null();w.record('m')",
         1, 2, 1},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        // The files are named after the type, so the two POLYLINE cases write the same names, one
        // after the other, each just before its own import.
        const QString base = dir.file(QString("case_%1").arg(c.type));
        ASSERT_EQ(Pyshp(base, c.type, c.body), QString());
        ASSERT_EQ(Import(base + ".shp"), 1) << error.toStdString();
        EXPECT_EQ(shapes, c.shapes);
        EXPECT_EQ(vertices, c.vertices);
        EXPECT_EQ(figures->FigureCount(), c.figures);
        std::vector<std::vector<double>> expected;
        const bool polygon = QString(c.type).startsWith("POLYGON");
        for (const auto& f : Ogrinfo(base + ".shp").features) {
            for (size_t i = 0; i < f.vertices.size(); ++i) {
                // Drops one vertex a feature, which fits the polygons here because they have a
                // single ring.
                if (polygon && i + 1 == f.vertices.size())
                    continue;
                auto v = f.vertices[i];
                // Brings ogrinfo's vertices to the three values Stored returns: a 2-D vertex gets
                // NOVALUE as its elevation, and resize cuts off a measure behind the elevation, so
                // (1,2,3,9) becomes (1,2,3).
                if (!f.z)
                    v.push_back(NOVALUE);
                v.resize(3);
                expected.push_back(v);
            }
        }
        EXPECT_EQ(Stored(), expected);
        // The closing vertex is not stored as a point of its own; the figure has a fourth node
        // that goes back to the first point.
        if (polygon) {
            const FigInfo* f = figures->GetFirstFigure();
            ASSERT_TRUE(f);
            EXPECT_EQ(f->closed, 1);
            EXPECT_EQ(f->nodeCount, 4) << "three points and the first again";
            EXPECT_EQ(f->name, "a");
        }
        EXPECT_TRUE(summary.contains(QString("%1 shapes").arg(c.shapes))) << summary.toStdString();
        EXPECT_EQ(host.shown, 1) << "the next ID is shown once, at the end";
    }
}

// Lines of several parts with measures, a vertex given twice running, a
// vertex that is no number, a description longer than a point's, an empty
// one, a polygon and points, imported one after another into one job: the
// points, figures and both tables, record for record and in file order.
TEST_F(ShapeImport, TheJobHoldsTheseRecordsInThisOrder)
{
    NeedPyshp();
    // 71 characters, longer than any of the limits below. The first 63 are sixty w's, the é, A and
    // B, which make 60 + 2 + 1 + 1 = 64 bytes in UTF-8; this shows that the limit is in bytes and
    // that a two-byte character counts twice.
    const QString longText = QString(60, u'w') + QString::fromUtf8("\u00e9ABCDEFGHIJ");
    // The records take the IDs 1 to 6 (two parts, with the repeated vertex kept), 7 and 8 (the
    // vertex whose elevation is NaN left out), 9 and 10, then 11. The null shape takes neither an
    // ID nor a figure.
    ASSERT_EQ(Pyshp(dir.file("mix_lines"), "POLYLINEZ",
                    QString("n=float('nan')\n"
                            "w.linez([[[0,0,1,7],[10,0,2,8],[10,0,2,8],[10,10,3,9]],[[20,0,5,1],[30,0,6,2]]]);w.record('EP')\n"
                            "w.linez([[[40,0,1,0],[40,5,n,0],[50,0,2,0]]]);w.record('')\n"
                            "w.linez([[[60,0,1,0],[61,1,1,0]]]);w.record('%1')\n"
                            "w.null();w.record('none')\n"
                            "w.linez([[[70.125,-3.5,0.0005,0]]]);w.record('Kerb, left')\n")
                        .arg(longText)),
              QString());
    // Without this file the table's text would be decoded as Windows-1252 and the é would come out
    // as two other characters.
    dir.write("mix_lines.cpg", "UTF-8");
    ASSERT_EQ(Pyshp(dir.file("mix_poly"), "POLYGONZ", "w.polyz([[[0,0,1],[0,10,2],[10,0,3],[0,0,1]]]);w.record('Lot')"),
              QString());
    ASSERT_EQ(Pyshp(dir.file("mix_points"), "POINTZ", "w.pointz(1.5,2.5,3.5,4);w.record('a')\nw.pointz(1.5,2.5,3.5,4);w.record('a')"),
              QString());
    for (const char* file : {"mix_lines.shp", "mix_poly.shp", "mix_points.shp"})
        ASSERT_EQ(Import(dir.file(file)), 1) << file << error.toStdString();
    // The point keeps what its 64 bytes hold, its code 32 characters, the
    // feature made for it 50.
    auto expect = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("<description>"), longText.left(63))
            .replace(QStringLiteral("<feature>"), longText.left(50))
            .replace(QStringLiteral("<code>"), longText.left(32))
            .toStdString();
    };
    // An empty description and one with a comma both leave the figure with the host's current
    // feature, FENCE, the second of them as s2. The polygon's last node names point 12 again,
    // closing the figure.
    EXPECT_EQ(figtest::dump(*figures, true).toStdString(), expect(R"(1 EP [EP] s1 e0 c0 n6: 1/0/1 2/0/2 3/0/3 4/0/4 5/0/5 6/0/6
2 FENCE [FENCE] s1 e0 c0 n2: 7/0/1 8/0/2
3 <feature> [<feature>] s1 e0 c0 n2: 9/0/1 10/0/2
4 FENCE [FENCE] s2 e0 c0 n1: 11/0/1
5 Lot [Lot] s1 e1 c1 n4: 12/0/1 13/0/2 14/0/3 12/0/4
)"));
    // One record a node, so 6 + 2 + 2 + 1 + 4 = 15. The polygon has four records for three points,
    // the last one repeating ID 12.
    EXPECT_EQ(TableRecords(dir.file("job_figures.dbf")).toStdString(), expect(R"(15 records of 192 bytes, file 3202 bytes
 |1|1|0|1|EP|EP|1|0|0
 |1|2|0|2|EP|EP|1|0|0
 |1|3|0|3|EP|EP|1|0|0
 |1|4|0|4|EP|EP|1|0|0
 |1|5|0|5|EP|EP|1|0|0
 |1|6|0|6|EP|EP|1|0|0
 |2|1|0|7|FENCE|FENCE|1|0|0
 |2|2|0|8|FENCE|FENCE|1|0|0
 |3|1|0|9|<feature>|<feature>|1|0|0
 |3|2|0|10|<feature>|<feature>|1|0|0
 |4|1|0|11|FENCE|FENCE|2|0|0
 |5|1|0|12|Lot|Lot|1|0|1
 |5|2|0|13|Lot|Lot|1|0|1
 |5|3|0|14|Lot|Lot|1|0|1
 |5|4|0|12|Lot|Lot|1|0|1
)"));
    // The coordinates stand as Y, X, elevation: the vertex (70.125, -3.5, 0.0005) reads -3.5,
    // 70.125, 0.0005. There are 11 + 3 + 2 = 16 records, fewer than vertices read because the
    // closing and the NaN vertex are missing.
    EXPECT_EQ(TableRecords(dir.file("job.dbf")).toStdString(), expect(R"(16 records of 319 bytes, file 5618 bytes
 |1|EP|0.000000|0.000000|1.000000|EP|0|1|0|*||0|0|0|
 |2|EP|0.000000|10.000000|2.000000|EP|0|1|0|*||0|0|0|
 |3|EP|0.000000|10.000000|2.000000|EP|0|1|0|*||0|0|0|
 |4|EP|10.000000|10.000000|3.000000|EP|0|1|0|*||0|0|0|
 |5|EP|0.000000|20.000000|5.000000|EP|0|1|0|*||0|0|0|
 |6|EP|0.000000|30.000000|6.000000|EP|0|1|0|*||0|0|0|
 |7||0.000000|40.000000|1.000000||0|1|0|*||0|0|0|
 |8||0.000000|50.000000|2.000000||0|1|0|*||0|0|0|
 |9|<description>|0.000000|60.000000|1.000000|<code>|0|1|0|*||0|0|0|
 |10|<description>|1.000000|61.000000|1.000000|<code>|0|1|0|*||0|0|0|
 |11|Kerb, left|-3.500000|70.125000|0.000500|Kerb, left|0|1|0|*||0|0|0|
 |12|Lot|0.000000|0.000000|1.000000|Lot|0|1|0|*||0|0|0|
 |13|Lot|10.000000|0.000000|2.000000|Lot|0|1|0|*||0|0|0|
 |14|Lot|0.000000|10.000000|3.000000|Lot|0|1|0|*||0|0|0|
 |15|a|2.500000|1.500000|3.500000|a|0|1|0|*||0|0|0|
 |16|a|2.500000|1.500000|3.500000|a|0|1|0|*||0|0|0|
)"));
}

// A NaN or an infinity in one coordinate, the elevation included, refuses that vertex alone; the
// import still returns 1 and the rest of the record is kept. In the point file records 2 and 3 go,
// so the count is 2; in the multipoint file the refused vertex is still counted, giving 3 with 2
// stored.
TEST_F(ShapeImport, VerticesThatAreNoNumbersAreLeftOutAndTheirRecordsTold)
{
    NeedPyshp();
    const struct
    {
        const char* what;
        const char* type;
        const char* body;
        const char* records; // told, in the file's numbering from 1
        int vertices;        // counted: points once stored, other vertices once read
        std::vector<std::vector<double>> stored;
    } cases[] = {
        {"multipoints", "MULTIPOINTZ", "n=float('nan')\nw.multipointz([[1,1,1],[n,2,2],[3,3,3]]);w.record('a')", "1", 3,
         {{1, 1, 1}, {3, 3, 3}}},
        {"points", "POINTZ",
         "n=float('nan');i=float('inf')\n"
         "w.pointz(1,2,3);w.record('a')\nw.pointz(n,2,3);w.record('b')\nw.pointz(4,5,i);w.record('c')\n"
         "w.pointz(6,7,8);w.record('d')",
         "2, 3", 2, {{1, 2, 3}, {6, 7, 8}}},
        {"a line", "POLYLINE",
         "n=float('nan')\nw.line([[[0,0],[1,n],[2,2]]]);w.record('a')\nw.line([[[5,5],[6,6]]]);w.record('b')", "1", 5,
         {{0, 0, NOVALUE}, {2, 2, NOVALUE}, {5, 5, NOVALUE}, {6, 6, NOVALUE}}},
        {"a polygon", "POLYGONZ",
         "n=float('nan')\nw.polyz([[[0,0,1],[0,10,n],[10,0,3],[0,0,1]]]);w.record('a')", "1", 4,
         {{0, 0, 1}, {10, 0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        const QString base = dir.file(QString("nan_%1").arg(c.type));
        ASSERT_EQ(Pyshp(base, c.type, c.body), QString());
        ASSERT_EQ(Import(base + ".shp"), 1) << error.toStdString();
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(vertices, c.vertices);
        // The whole refusal text with its record numbers filled in must appear, so a wrong record
        // number fails as surely as a missing message.
        EXPECT_TRUE(summary.contains(CLoadStr(CImportShape::TextVerticesRefused).arg(c.records)))
            << summary.toStdString();
        // The positions left are searched as any others.
        for (const auto& v : c.stored)
            EXPECT_NE(store->GetPointGroup()->FindNearestPointAt(0.001, v[1], v[0], v[2], 0), nullptr);
    }
}

TEST_F(ShapeImport, MeasureArraysChangeNothing)
{
    NeedPyshp();
    ASSERT_TRUE(shapetest::Have("shpcreate"));
    // shapelib's tools write no measures; pyshp writes them for Z types.
    const QString plain = dir.file("plain");
    // shpcreate makes an empty file, shpadd adds one line as x y z triples, and the dbf tools add
    // the matching table with one record. The line is the one pyshp writes below, apart from the
    // measures.
    ASSERT_EQ(Tool("shpcreate", {plain, "arcz"}).code, 0);
    ASSERT_EQ(Tool("shpadd", {plain, "-z", "0", "0", "1", "10", "0", "2", "10", "10", "3"}).code, 0);
    ASSERT_EQ(Tool("dbfcreate", {plain, "-s", "NAME", "20"}).code, 0);
    ASSERT_EQ(Tool("dbfadd", {plain, "Kerb"}).code, 0);
    ASSERT_EQ(Pyshp(dir.file("measured"), "POLYLINEZ", "w.linez([[[0,0,1,5],[10,0,2,6],[10,10,3,7]]]);w.record('Kerb')"),
              QString());
    ASSERT_EQ(Import(plain + ".shp"), 1) << error.toStdString();
    // Taken now because Reopen throws the first job away.
    const auto first = Stored();
    Reopen();
    ASSERT_EQ(Import(dir.file("measured.shp")), 1) << error.toStdString();
    EXPECT_EQ(Stored(), first);
    // Two imports that stored nothing would also compare equal, so the count is checked too.
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(Description(1), "Kerb");
}

TEST_F(ShapeImport, GdalPointsFromACsvImportAsOgrinfoReadsThem)
{
    ASSERT_TRUE(shapetest::Have("ogr2ogr"));
    dir.write("pts.csv", "id,name,x,y,z\n1,Manhole,100.25,200.5,12.75\n2,\"Kerb, left\",101,201,13\n");
    // The -oo options name the CSV columns that make up the geometry; with the z column the points
    // get elevations, so ogrinfo's vertices have the three values Stored gives.
    const auto r = Tool("ogr2ogr", {"-f", "ESRI Shapefile", dir.file("pts.shp"), dir.file("pts.csv"), "-oo",
                                    "X_POSSIBLE_NAMES=x", "-oo", "Y_POSSIBLE_NAMES=y", "-oo", "Z_POSSIBLE_NAMES=z"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Unattended: the first field (id) gives the descriptions.
    ASSERT_EQ(Import(dir.file("pts.shp")), 1) << error.toStdString();
    const auto layer = Ogrinfo(dir.file("pts.shp"));
    ASSERT_EQ(layer.features.size(), 2u);
    EXPECT_EQ(Stored(), (std::vector<std::vector<double>>{layer.features[0].vertices[0], layer.features[1].vertices[0]}));
    EXPECT_EQ(Description(1), "1");
}

TEST_F(ShapeImport, TheChosenFieldDescribesPointsAndMakesAutomapEntries)
{
    NeedPyshp();
    const QString longText = QString(70, u'x');
    // CODE is added behind NAME, so a test can tell a chosen field from the first one. With two
    // points a line, the four lines start at the IDs 1, 3, 5 and 7, which are looked up below.
    ASSERT_EQ(Pyshp(dir.file("d"), "POLYLINE",
                    QString("w.field('CODE','C',80)\n"
                            "w.line([[[0,0],[1,1]]]);w.record('a','EP')\n"
                            "w.line([[[2,2],[3,3]]]);w.record('b','Kerb, left')\n"
                            "w.line([[[4,4],[5,5]]]);w.record('c','%1')\n"
                            "w.line([[[6,6],[7,7]]]);w.record('d','Caf\\u00e9')\n")
                        .arg(longText)),
              QString());
    dir.write("d.cpg", "UTF-8");
    // An attended import asks which field gives the descriptions; otherwise it would take the
    // first without asking.
    host.unattended = 0;
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto* chooser = dynamic_cast<CImportShapeDlg*>(dlg);
        // Another dialog in the chooser's place is cancelled, so the expectations on the import
        // then fail.
        if (!chooser)
            return IDCANCEL;
        // No field, NAME, CODE.
        EXPECT_EQ(chooser->FieldBox().GetCount(), 3);
        EXPECT_TRUE(chooser->PromptLabel().GetWindowText().contains("POLYLINE"));
        // Entry 0 stands for no field, so index 2 is CODE, the second field of the table.
        chooser->FieldBox().SetCurSel(2);
        chooser->OnOK();
        return IDOK;
    });
    ASSERT_EQ(Import(dir.file("d.shp")), 1) << error.toStdString();
    EXPECT_EQ(Description(1), "EP");
    EXPECT_EQ(Description(3), "Kerb, left");
    EXPECT_EQ(Description(5), longText.left(65));
    EXPECT_EQ(Description(7), QString::fromUtf8("Café")) << "UTF-8 as the code-page file says";
    ASSERT_TRUE(automap.Find("EP"));
    EXPECT_FALSE(automap.Find("Kerb, left")) << "no entry for a description with a comma";
    // Figures are found by the ID of their first point, which makes the checks independent of the
    // order of the list.
    std::map<QString, const FigInfo*> byFirst;
    for (const FigInfo* f = figures->GetFirstFigure(); f; f = f->next)
        byFirst[f->first->pnt.GetIdTxt()] = f;
    EXPECT_EQ(byFirst["1"]->feature, automap.Find("EP")->GetFeature());
    EXPECT_EQ(byFirst["3"]->feature, fence) << "the topo bar's feature without an entry";
    EXPECT_TRUE(QFile::exists(dir.file("automap.csv"))) << "the library is saved after an entry was added";
}

TEST_F(ShapeImport, CancellingTheFieldChooserImportsNothing)
{
    NeedPyshp();
    ASSERT_EQ(Pyshp(dir.file("c"), "POINT", "w.point(1,2);w.record('a')"), QString());
    host.unattended = 0;
    // With the answer IDCANCEL the import ends as a failure with its own message, before a point
    // is stored.
    ModalScript::QueueAnswer([](CDialog*, const QString&) { return IDCANCEL; });
    EXPECT_EQ(Import(dir.file("c.shp")), 0);
    EXPECT_EQ(error, CLoadStr(CImportShape::TextChooserCancelled));
    EXPECT_TRUE(Stored().empty());
}

// A small PolyLine file written byte by byte, so that every field can be
// broken on purpose.
QByteArray LineFile(int type, const std::vector<std::vector<std::pair<double, double>>>& records)
{
    // Content of one record: the type (4 bytes), the box (32), the part and point counts (8), one
    // part start (4) and 16 bytes a vertex, so 48 + 16n. The values are appended in the machine's
    // own byte order, which must be little-endian for the format's content fields.
    QByteArray body;
    for (size_t r = 0; r < records.size(); ++r) {
        QByteArray c;
        auto i32 = [&](qint32 v) { c.append(reinterpret_cast<const char*>(&v), 4); };
        auto f64 = [&](double v) { c.append(reinterpret_cast<const char*>(&v), 8); };
        i32(type);
        // The bounding box stays zero whatever the vertices are, here and in the file header; the
        // import takes such files all the same.
        for (int k = 0; k < 4; ++k)
            f64(0);
        i32(1);
        i32(qint32(records[r].size()));
        i32(0);
        for (auto [x, y] : records[r]) {
            f64(x);
            f64(y);
        }
        char h[8];
        // Record headers are big-endian, unlike the content. The length is in 16-bit words without
        // the 8 header bytes: two vertices make 80 bytes, so 40.
        qToBigEndian<qint32>(qint32(r + 1), h);
        qToBigEndian<qint32>(qint32(c.size() / 2), h + 4);
        body += QByteArray(h, 8) + c;
    }
    QByteArray head(100, '\0');
    // The file code and the length in words, which includes these 100 bytes, are big-endian; the
    // version and the shape type after them are little-endian.
    qToBigEndian<qint32>(9994, head.data());
    qToBigEndian<qint32>(qint32((100 + body.size()) / 2), head.data() + 24);
    qToLittleEndian<qint32>(1000, head.data() + 28);
    qToLittleEndian<qint32>(type, head.data() + 32);
    return head + body;
}

// One way to damage the file and what must come of it. breakIt changes a copy in place; a
// messageText of 0 means that no message is compared.
struct BadCase
{
    const char* what;
    std::function<void(QByteArray&)> breakIt;
    int result;
    int messageText;
    int storedPoints;
};

TEST_F(ShapeImport, DamagedMainFilesEndWithTheirMessageAndKeepWhatWasStored)
{
    const QByteArray good = LineFile(3, {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {4, 4}}});
    // 188: the file header, the first record's header, its fixed 44 bytes, one part start and two
    // vertices. From here, + 4 is the content length, + 8 + 36 the part count and + 8 + 40 the
    // point count.
    const qsizetype second = 100 + 8 + 44 + 4 + 32; // the second record header
    auto setI32 = [](QByteArray& b, qsizetype at, qint32 v, bool big) {
        big ? qToBigEndian<qint32>(v, b.data() + at) : qToLittleEndian<qint32>(v, b.data() + at);
    };
    // Damage in the file header stores nothing. Damage in the second record keeps the two points
    // of the first, whether it ends the import with an error or, as with a negative point count or
    // an empty content, is passed over with result 1.
    const BadCase cases[] = {
        {"a header cut short", [](QByteArray& b) { b.truncate(60); }, 0, CImportShape::TextBadHeader, 0},
        {"a wrong file code", [&](QByteArray& b) { setI32(b, 0, 9995, true); }, 0, CImportShape::TextBadHeader, 0},
        {"a wrong version", [&](QByteArray& b) { setI32(b, 28, 999, false); }, 0, CImportShape::TextBadHeader, 0},
        {"an unknown shape type", [&](QByteArray& b) { setI32(b, 32, 2, false); }, 0, CImportShape::TextBadHeader, 0},
        {"a measured type", [&](QByteArray& b) { setI32(b, 32, 23, false); }, 0, CImportShape::TextTypeRefused, 0},
        {"a multipatch", [&](QByteArray& b) { setI32(b, 32, 31, false); }, 0, CImportShape::TextTypeRefused, 0},
        {"the second record cut", [](QByteArray& b) { b.chop(10); }, 0, CImportShape::TextBadRecord, 2},
        {"a record header cut", [&](QByteArray& b) { b.truncate(second + 5); }, 0, CImportShape::TextBadRecord, 2},
        {"a content length past the end", [&](QByteArray& b) { setI32(b, second + 4, 0x7fffffff, true); }, 0,
         CImportShape::TextBadRecord, 2},
        {"a point count the content cannot hold", [&](QByteArray& b) { setI32(b, second + 8 + 40, 100000000, false); },
         0, CImportShape::TextBadRecord, 2},
        {"a part count the content cannot hold", [&](QByteArray& b) { setI32(b, second + 8 + 36, 0x7fffffff, false); },
         0, CImportShape::TextBadRecord, 2},
        {"a negative point count", [&](QByteArray& b) { setI32(b, second + 8 + 40, -5, false); }, 1, 0, 2},
        {"content length 0", [&](QByteArray& b) { setI32(b, second + 4, 0, true); b.truncate(second + 8); }, 1, 0, 2},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        QByteArray bytes = good;
        c.breakIt(bytes);
        dir.write("bad.shp", bytes);
        EXPECT_EQ(Import(dir.file("bad.shp")), c.result);
        // Compares the start of the message only, because the texts can have a place such as %1
        // that the import fills in.
        if (c.messageText)
            EXPECT_TRUE(error.startsWith(CLoadStr(c.messageText).left(14))) << error.toStdString();
        EXPECT_EQ(int(Stored().size()), c.storedPoints);
    }
    EXPECT_TRUE(CLoadStr(CImportShape::TextTypeRefused).contains("%1"));
}

// The import gathers its table writes: a disk that refuses them fails the
// import at its end, and the job keeps only what really reached it.
TEST_F(ShapeImport, ATableThatRefusesItsWritesFailsTheImport)
{
    std::vector<std::vector<std::pair<double, double>>> lines(1);
    for (int i = 0; i < 400; ++i)
        lines[0].push_back({1000.0 + i, 2000.0 + i});
    dir.write("long.shp", LineFile(3, lines));
    // The job's table already has its header, so the limit is set from its present size. At 319
    // bytes a point record, 20000 more bytes have room for 62 whole records of the 400.
    const qint64 before = QFileInfo(dir.file("job.dbf")).size();
    int result = 1;
    {
        // Room for some of the 400 points only.
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(before + 20000));
        // Without a working limit the import would succeed and the test would say nothing about
        // refused writes.
        ASSERT_TRUE(limit.active());
        result = Import(dir.file("long.shp"));
    }
    EXPECT_EQ(result, 0);
    // A refused write is told with the same text as a damaged record.
    EXPECT_TRUE(error.startsWith(CLoadStr(CImportShape::TextBadRecord).left(14))) << error.toStdString();
    // The table on disk opens (it would be refused if it claimed records it
    // does not hold) with fewer than all the points.
    CDbfTable table;
    ASSERT_TRUE(table.Open(dir.file("job.dbf"), true)) << table.LastError().toStdString();
    EXPECT_LT(table.RecordCount(), 400);
}

// The records a table holds on the disk, read apart from the job's own.
int RecordsOnDisk(const QString& path)
{
    CDbfTable table;
    // -1 tells a table that does not open from one that is empty.
    return table.Open(path, true) ? table.RecordCount() : -1;
}

// Lines of 100 vertices each.
std::vector<std::vector<std::pair<double, double>>> Lines(int count)
{
    // Line r runs along y = 2000 + r with x from 1000 to 1099, so no two vertices share a
    // position.
    std::vector<std::vector<std::pair<double, double>>> lines(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < 100; ++i)
            lines[size_t(r)].push_back({1000.0 + i, 2000.0 + r});
    return lines;
}

// A refusal met while the import goes on ends it there, and the job's
// look-up then holds what the tables do.
TEST_F(ShapeImport, ARefusalInTheMiddleEndsTheImport)
{
    dir.write("many.shp", LineFile(3, Lines(200)));
    int result = 1;
    {
        // Some 3000 of the 20000 points' records.
        qvtest::FileSizeLimit limit(1000000);
        ASSERT_TRUE(limit.active());
        result = Import(dir.file("many.shp"));
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(error.startsWith(CLoadStr(CImportShape::TextBadRecord).left(14))) << error.toStdString();
    // The host's next ID shows how far the import got, apart from how much reached the disk.
    EXPECT_LT(host.next, 20000) << "the import stopped before the last vertex";
    const int points = RecordsOnDisk(dir.file("job.dbf"));
    EXPECT_GT(points, 0);
    // 1,000,000 bytes hold at most 3134 records of 319 bytes, so 3200 is a bound with a little
    // room. A node record has 192 bytes, so the point table is the first to meet the limit.
    EXPECT_LT(points, 3200);
    EXPECT_EQ(store->GetPointGroup()->GetDatabase()->RecCount(), points);
    EXPECT_GT(RecordsOnDisk(dir.file("job_figures.dbf")), 0);
}

// A damaged record far into the file, or a cancel, ends the import with
// every point and node before it on the disk.
TEST_F(ShapeImport, AnImportEndedEarlyKeepsWhatItStoredOnTheDisk)
{
    // Four lines less the last 10 bytes: the fourth record is incomplete, so three lines of 100
    // vertices remain.
    QByteArray cut = LineFile(3, Lines(4));
    cut.chop(10);
    dir.write("cut.shp", cut);
    dir.write("whole.shp", LineFile(3, Lines(6)));
    // A cancel is no failure: it returns 1 and is told in the summary, while the cut record
    // returns 0 with an error. ID 250 lies in the third line, which is still completed, hence 300
    // points and not 250.
    const struct
    {
        const char* what;
        const char* file;
        int cancelAt; // the ID whose asking cancels; 0 for none
        int result;
        int stored;
    } cases[] = {
        {"a cut record", "cut.shp", 0, 0, 300},
        {"a cancel in the third line", "whole.shp", 250, 1, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        CProgressWnd progress;
        host.progress = &progress;
        host.cancelAt = c.cancelAt;
        EXPECT_EQ(Import(dir.file(c.file), &progress), c.result) << error.toStdString();
        // The progress window is local to this pass of the loop, so the host must not keep its
        // address.
        host.progress = nullptr;
        if (c.result == 0)
            EXPECT_TRUE(error.startsWith(CLoadStr(CImportShape::TextBadRecord).left(14))) << error.toStdString();
        else
            EXPECT_TRUE(summary.contains(CLoadStr(CImportShape::TextCancelled))) << summary.toStdString();
        EXPECT_EQ(int(Stored().size()), c.stored);
        EXPECT_EQ(RecordsOnDisk(dir.file("job.dbf")), c.stored);
        // Open lines have one node a point, so both tables hold the same number of records, and
        // 100 of them make a figure.
        EXPECT_EQ(RecordsOnDisk(dir.file("job_figures.dbf")), c.stored);
        EXPECT_EQ(figures->FigureCount(), c.stored / 100);
    }
}

TEST_F(ShapeImport, AnUnreadableTableGivesNoDescriptions)
{
    NeedPyshp();
    ASSERT_EQ(Pyshp(dir.file("t"), "POINT", "w.point(1,2);w.record('Tree')"), QString());
    // The whole table is kept in memory, so each damaged copy starts from the good bytes and not
    // from the damage of the case before.
    const QByteArray table = QFile(dir.file("t.dbf")).open(QIODevice::ReadOnly) ? dir.read("t.dbf") : QByteArray();
    ASSERT_FALSE(table.isEmpty());
    struct Case
    {
        const char* what;
        std::function<void()> breakIt;
        const char* description;
    };
    const Case cases[] = {
        {"whole", [&] { dir.write("t.dbf", table); }, "Tree"},
        {"missing", [&] { QFile::remove(dir.file("t.dbf")); }, ""},
        {"cut in its header", [&] { dir.write("t.dbf", table.left(40)); }, ""},
        {"descriptors past the header length",
         [&] {
             QByteArray b = table;
             // A header length of 40 ends inside the first field descriptor, which takes the bytes
             // 32 to 63.
             qToLittleEndian<quint16>(40, b.data() + 8);
             dir.write("t.dbf", b);
         },
         ""},
        {"a record length that is not the fields'",
         [&] {
             QByteArray b = table;
             // The single field of 80 characters and the deletion mark make records of 81 bytes,
             // so 500 contradicts the descriptors.
             qToLittleEndian<quint16>(500, b.data() + 10);
             dir.write("t.dbf", b);
         },
         ""},
        {"its record cut", [&] { dir.write("t.dbf", table.left(table.size() - 40)); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        c.breakIt();
        // A table that cannot be used costs the descriptions and nothing else: the import still
        // returns 1 and the point is stored.
        ASSERT_EQ(Import(dir.file("t.shp")), 1) << error.toStdString();
        EXPECT_EQ(Description(1), c.description);
    }
}

TEST(ShapeReader, CutAndFlippedFilesNeverReadPastTheirSize)
{
    // Type 13 should have elevations, but LineFile writes none, so they would lie beyond the
    // record's content even before a byte is changed.
    const QByteArray good = LineFile(13, {{{0, 0}, {1, 1}, {2, 2}}, {{3, 3}}});
    qvtest::TempFolder dir;
    auto readAll = [&](const QByteArray& bytes) {
        dir.write("f.shp", bytes);
        CShapeMainReader r;
        // A file refused at its header is a proper end here; what counts is that files which get
        // further stay within their bounds.
        if (!r.Open(dir.file("f.shp")) || r.ReadHeader() != 1)
            return;
        ShapeRecord rec;
        while (r.ReadRecord(rec) == CShapeMainReader::Record) {
            // A vertex takes 16 bytes for x and y, so a record can never hold more of them than
            // the file's size allows, whatever count a changed byte claims.
            EXPECT_LE(qint64(rec.x.size()) * 16, r.Size());
            EXPECT_EQ(rec.x.size(), rec.y.size());
        }
        EXPECT_LE(r.Consumed(), r.Size());
    };
    // Every length from an empty file to one byte short, so a cut falls inside each field once.
    for (qsizetype n = 0; n < good.size(); ++n)
        readAll(good.left(n));
    // One bit is changed at a time, in a fresh copy. The lowest bit makes a value slightly wrong;
    // the highest can make a count negative or very large, depending on the byte.
    for (qsizetype at = 0; at < good.size(); ++at)
        for (int bit : {0, 7}) {
            QByteArray b = good;
            b[at] = char(b[at] ^ (1 << bit));
            readAll(b);
        }
}

// The measured types and the multipatch have names, so a refusal can say what the file holds, but
// they are not imported. A number that is no shape type, such as 2, gets the same name as 0.
TEST(ShapeReader, TypeNamesAndWhatIsImported)
{
    const struct { int type; const char* name; bool imported; } cases[] = {
        {1, "POINT", true}, {3, "POLYLINE", true}, {5, "POLYGON", true}, {8, "MULTIPOINT", true},
        {11, "POINTZ", true}, {13, "POLYLINEZ", true}, {15, "POLYGONZ", true}, {18, "MULTIPOINTZ", true},
        {21, "POINTM", false}, {23, "POLYLINEM", false}, {25, "POLYGONM", false}, {28, "MULTIPOINTM", false},
        {31, "MULTIPATCH", false}, {0, "NULL SHAPE", false}, {2, "NULL SHAPE", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CImportShape::GetShapeTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(CImportShape::IsSupportedShapeType(c.type), c.imported) << c.type;
    }
}

TEST(ShapeReader, TextIsWindows1252UnlessACodePageFileSaysUtf8)
{
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this tells
    // the two apart; é alone would not.
    EXPECT_EQ(CShapeDbfReader::Decode("\x80 caf\xe9", false), QString::fromUtf8("€ café"));
    EXPECT_EQ(CShapeDbfReader::Decode("caf\xc3\xa9", true), QString::fromUtf8("café"));
    // The dot in the folder name must stay: only the file's own extension is replaced.
    EXPECT_EQ(CShapeDbfReader::TablePathFor("/a/b.c/roads.shp"), "/a/b.c/roads.dbf");
}

} // namespace

namespace {

// The field chooser as a user sees it.
TEST(ShapeImportDialog, ScreenShowsThePromptOverTheFieldBox)
{
    RawTestApp app;
    // No scripted answers here: the dialog has to come up for real to be measured.
    ModalScript::SetStrict(nullptr);
    std::vector<CShapeDBFRecordInfo> fields(3);
    fields[0].name = "NAME";
    fields[1].name = "CODE";
    fields[2].name = "LAYER";
    CImportShapeDlg dlg;
    dlg.SetFields(&fields, CImportShape::GetShapeTypeName(13));
    QImage shot;
    QRect prompt, box;
    int entries = 0;
    // DoModal does not return while the dialog is open, so this timer looks at it from inside its
    // event loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = dlg.GetWidget();
        // Until the dialog is visible and has a real width, its geometry means nothing; the next
        // tick tries again.
        if (!w || !w->isVisible() || w->width() < 100)
            return;
        // Stopped before processEvents, which could otherwise run this same handler again. The
        // pending events are then worked off so that the picture and the geometry are those of the
        // finished layout.
        poll.stop();
        QApplication::processEvents();
        shot = w->grab().toImage();
        prompt = dlg.PromptLabel().GetWidget()->geometry();
        box = dlg.FieldBox().GetWidget()->geometry();
        entries = dlg.FieldBox().GetCount();
        // Comes last, after everything the checks need has been copied out of the dialog.
        dlg.EndDialog(IDCANCEL);
    });
    poll.start();
    // Ends the dialog after 20 seconds if the poll never found it ready; the picture is then null
    // and the test fails instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { dlg.EndDialog(IDCANCEL); });
    watchdog.start(20000);
    dlg.DoModal();
    ASSERT_FALSE(shot.isNull()) << "the dialog never came up";
    // The picture is saved only if the environment names a folder for it.
    if (const QByteArray dir = qgetenv("QV_SHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/shapefile-fields.png");
    EXPECT_EQ(entries, 4) << "no field, then the three fields";
    EXPECT_LE(prompt.bottom(), box.top()) << "the prompt stands above the box";
    EXPECT_GT(box.width(), shot.width() / 2);
    EXPECT_LE(box.right(), shot.width());
    // The dialog was ended with IDCANCEL, so no field counts as chosen.
    EXPECT_EQ(dlg.GetChosenField(), -1);
}

} // namespace
