// The DXF export of the job's points, figures and contours: the file as it
// stands (a golden file), its layer table and texts, figure vertices on
// their arcs, contours on their levels, writes that fail, and what ezdxf,
// GDAL, LibreCAD and our own reader make of the file.

#include "platform/surface/TwSurface.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/figures/CFiguresBase.h"
#include "tools/figures/FigInfo.h"
#include "view/dxf/DxfExportHost.h"
#include "view/dxf/DxfTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

using qvtest::dataFile;
using qvtest::ReadAll;

// Figures built node by node, as the figure store links them.
class TestFigures : public CFiguresBase
{
public:
    // Gives back the figures and nodes that Add made with new, so a FigInfo from Add is valid only
    // as long as its TestFigures.
    ~TestFigures() override { freeAll(); }
    struct Node
    {
        QString id;
        double e, n, z;
        // In the figures below, 0 is a straight node, 1 the centre of an arc taken the short way,
        // 2 the centre of one taken the long way, 3 a point the arc passes through and 6 a spline
        // node.
        int type = 0;
    };
    // Figures are numbered from 1 as they are added. after is null for the first node and then
    // follows the last one linked, so the chain keeps the order of nodes.
    FigInfo* Add(const QString& code, const std::vector<Node>& nodes)
    {
        auto* f = new FigInfo;
        f->number = short(++m_count);
        f->code = code;
        addToList(f);
        SegmentPnt* after = nullptr;
        for (const Node& n : nodes) {
            auto* s = new SegmentPnt;
            s->pnt = Pnt(n.id, n.e, n.n, n.z);
            s->type = short(n.type);
            linkNode(f, s, after);
            after = s;
        }
        return f;
    }

private:
    int m_count = 0;
};

// The tests fill the public members and the export reads them through the const methods. The
// figures belong to this object; the features in automap belong to the feature document.
class FakeJob : public DxfExportHost
{
public:
    int PointCount() const override { return int(points.size()); }
    void ForEachPoint(const std::function<void(const DxfExportPoint&)>& visit) const override
    {
        for (const DxfExportPoint& p : points)
            visit(p);
    }
    QList<FeatureControl*> AutomapFeatures() const override { return automap; }
    const CFiguresBase* Figures() const override { return &figures; }
    QStringList ContourSurfaceNames() const override { return surfaces; }

    std::vector<DxfExportPoint> points;
    QList<FeatureControl*> automap;
    TestFigures figures;
    QStringList surfaces;
};

// The program's texts and a feature-code document: TREE on "Trees", BOE on
// "Böschung", AB on "A/B", DOT on "my.layer" (used by entities, not in the
// table) and IDLE, never drawn.
class FeatureApp : public ShippedTextsApp
{
public:
    FeatureApp()
    {
        doc.SetDefaultFeature(new FeatureControl);
        add("TREE", "Trees", 3, 5, 1);
        add("BOE", QString::fromUtf8("B\u00f6schung"), 1, 2, 1);
        add("AB", "A/B", 4, 4, 1);
        add("DOT", "my.layer", 6, 6, 1);
        add("IDLE", "Idle", 7, 7, 0);
    }
    CEdFcfDocBase* GetFeatDoc_Base() override { return &doc; }
    FeatureControl* add(const QString& code, const QString& layer, int pointColour, int lineColour, int inUse)
    {
        FeatureControl* f = doc.AddFeature(code);
        f->SetLineLayer(layer);
        f->SetSymbolColour(short(pointColour));
        f->SetLineColour(short(lineColour));
        f->SetInUse(inUse);
        return f;
    }
    CEdFcfDocBase doc;
};

// An empty code makes an uncoded point and an empty note leaves the note label out, so the
// defaults give a plain point such as P2 of the small job.
DxfExportPoint Point(const char* id, double e, double n, double z, const char* code = "", const char* note = "")
{
    DxfExportPoint p;
    p.id = QString::fromUtf8(id);
    p.code = QString::fromUtf8(code);
    p.note = QString::fromUtf8(note);
    p.easting = e;
    p.northing = n;
    p.elevation = z;
    return p;
}

class DxfExport : public DxfScene
{
protected:
    void SetUp() override
    {
        DxfScene::SetUp();
        // The read-back test passes the same 4 to FigureVertices when it counts vertices; change
        // the two together.
        model.SetViewRes(4);
        reader().SetExportHost(&job);
        // Every feature but the default goes in, IDLE included, so leaving out the unused ones is
        // up to the export.
        for (int i = 0; i < features.doc.GetCount(); ++i)
            if (features.doc.GetAt(i) != features.doc.GetDefaultFeature())
                job.automap.append(features.doc.GetAt(i));
    }
    // The small job: coded and uncoded points with and without notes, a
    // straight, an arc and a spline figure.
    void SmallJob()
    {
        // P1 has a code and a note, P2 neither, P3 a code only. That makes 3 ID, 3 elevation, 2
        // code and 1 note label, the nine texts that later tests expect.
        job.points = {Point("P1", 1000, 2000, 10.5, "TREE", "Oak"), Point("P2", 1010.25, 2003.5, 11),
                      Point("P3", 1020, 2010, 12, "BOE")};
        job.figures.Add("TREE", {{"P1", 1000, 2000, 10.5}, {"P2", 1010.25, 2003.5, 11}});
        // radius 10 about (1000, 2000), 16.26 degrees clockwise
        job.figures.Add("BOE", {{"A", 1006, 2008, 10}, {"C", 1000, 2000, 10, 1}, {"B", 1008, 2006, 10}});
        job.figures.Add("", {{"S1", 1030, 2000, 9, 6}, {"S2", 1035, 2005, 9, 6}, {"S3", 1040, 2000, 9, 6},
                             {"S4", 1045, 2005, 9}});
    }
    // After the path come the figures flag and the points flag, then a flag and a layer name each
    // for the ID, elevation, code and note labels. Empty names fall back to PNT_ID, PNT_ELEV,
    // PNT_DESC and PNT_NOTE.
    int WriteAll(const QString& path, const QString& size = QStringLiteral("2.5"), int contours = 0)
    {
        return reader().WritePointsDxf(path, 1, 1, 1, QString(), 1, QString(), 1, QString(), 1, QString(), size,
                                       contours);
    }
    // Runs a program; false when it is not there or failed (the reason in why).
    static bool Run(const QString& program, const QStringList& args, QString* out, QString* why, int ms = 50000)
    {
        // why tells the failures apart: not started, not finished within ms, or a non-zero exit,
        // which passes on the program's own error output. The tests here skip on false.
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(5000)) {
            *why = program + QStringLiteral(" is not installed");
            return false;
        }
        if (!p.waitForFinished(ms)) {
            p.kill();
            // A QProcess should not be destroyed while its program still runs, so the end of the
            // killed one is waited for.
            p.waitForFinished(2000);
            *why = program + QStringLiteral(" did not finish");
            return false;
        }
        *out = QString::fromUtf8(p.readAllStandardOutput());
        if (p.exitCode() != 0) {
            *why = QString::fromUtf8(p.readAllStandardError());
            return false;
        }
        return true;
    }

    // Declared before job and so destroyed after it, because job.automap holds pointers into this
    // document.
    FeatureApp features;
    FakeJob job;
};

// Sanitising swaps each forbidden character for one underscore, 13 for 13 in the second case, and
// keeps blanks, dots and letters beyond ASCII. Escaping touches only characters beyond ASCII and
// works on UTF-16 units, so U+1F600 comes out as its surrogates D83D and DE00.
TEST(DxfExportNames, LayerNamesAndTextsAreSanitisedAndEscaped)
{
    const struct
    {
        const char* in;
        const char* sanitised;
        const char* escaped;
    } cases[] = {
        {"A/B", "A_B", "A/B"},
        {"<>/\\\":;?*|,='", "_____________", "<>/\\\":;?*|,='"},
        {"my layer.1", "my layer.1", "my layer.1"},
        {"B\u00f6schung", "B\u00f6schung", "B\\U+00F6schung"},
        {"\u20ac\U0001F600", "\u20ac\U0001F600", "\\U+20AC\\U+D83D\\U+DE00"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(NDCDxf::SanitizeLayerName(QString::fromUtf8(c.in)), QString::fromUtf8(c.sanitised));
        // The old content shows that the result is replaced, not appended to, for an empty input
        // too.
        QString out = QStringLiteral("old");
        EXPECT_EQ(NDCDxf::EncodeUnicodeEscapes(QString::fromUtf8(c.in), &out), 1);
        EXPECT_EQ(out, QString::fromUtf8(c.escaped));
    }
    EXPECT_EQ(NDCDxf::EncodeUnicodeEscapes(QStringLiteral("x"), nullptr), 0);
}

TEST_F(DxfExport, TheSmallJobIsWrittenByteForByte)
{
    SmallJob();
    const QString path = folder.file("job.dxf");
    ASSERT_EQ(WriteAll(path), 1);
    const QByteArray bytes = ReadAll(path);
    // With QV_WRITE_GOLDEN set, this run's file is copied to the path it names. QFile::copy does
    // not overwrite, so that path must still be free. The comparison below uses the golden file of
    // the data folder either way.
    if (qEnvironmentVariableIsSet("QV_WRITE_GOLDEN"))
        QFile(path).copy(qEnvironmentVariable("QV_WRITE_GOLDEN"));
    const QByteArray golden = ReadAll(dataFile("dxf/export_small_job.dxf"));
    ASSERT_FALSE(golden.isEmpty()) << "golden file missing";
    EXPECT_EQ(bytes, golden) << bytes.toStdString();
    // what the format asks of the file, apart from the golden copy
    EXPECT_TRUE(bytes.startsWith(" 0\nSECTION\n 2\nHEADER\n 9\n$PDMODE\n 70\n    3\n 9\n$PDSIZE\n 40\n2.5\n"));
    EXPECT_TRUE(bytes.endsWith(" 0\nENDSEC\n 0\nEOF"));
    // A label starts a quarter of the text size east of its point: 1000 + 2.5 / 4 = 1000.625. Each
    // further label drops by 1.25 sizes, 3.125 here: 2000, 1996.875, 1993.75. Group code 10 has no
    // leading blank in an ID label but has one in the others, and readers of the golden file will
    // see both forms.
    EXPECT_TRUE(bytes.contains(" 1\nP1\n 8\nPNT_ID\n10\n1000.625000\n 20\n2000.000000\n 30\n10.500000\n 40\n 2.5\n"));
    // the code label 3.125 below the ID label, the elevation below that
    EXPECT_TRUE(bytes.contains(" 1\nTREE\n 8\nPNT_DESC\n 10\n1000.625000\n 20\n1996.875000\n"));
    EXPECT_TRUE(bytes.contains(" 1\n10.500\n 8\nPNT_ELEV\n 10\n1000.625000\n 20\n1993.750000\n"));
    // an uncoded point: layer DEFAULT, colour 0, its elevation right below its ID
    EXPECT_TRUE(bytes.contains(" 0\nPOINT\n 8\nDEFAULT\n 10\n1010.250000\n 20\n2003.500000\n 30\n11.000000\n 62\n0\n"));
    EXPECT_TRUE(bytes.contains(" 1\n11.000\n 8\nPNT_ELEV\n 10\n1010.875000\n 20\n2000.375000\n"));
    EXPECT_TRUE(bytes.contains(" 0\nPOINT\n 8\nB\\U+00F6schung\n"));
    // One text height for each label: 3 IDs, 1 note, 3 elevations, 2 codes. The blank before 2.5
    // keeps the header's $PDSIZE, written without one, out of the count.
    EXPECT_EQ(bytes.count(" 40\n 2.5\n"), 3 + 1 + 3 + 2);
}

TEST_F(DxfExport, WithEveryFlagOffTheFileHoldsTheLayerTableAndNothingElse)
{
    const QString path = folder.file("empty.dxf");
    // The figures and points flags are off. All four label flags are on, yet no label layer is
    // expected, since those come with the points.
    ASSERT_EQ(reader().WritePointsDxf(path, 0, 0, 1, "ID", 1, "EL", 1, "DE", 1, "NO", "2.5", 0), 1);
    auto layer = [](const char* n) { return QByteArray(" 0\nLAYER\n 2\n") + n + "\n 70\n0\n 62\n7\n 6\nCONTINUOUS\n"; };
    QByteArray expected = " 0\nSECTION\n 2\nHEADER\n 9\n$PDMODE\n 70\n    3\n 9\n$PDSIZE\n 40\n2.5\n 0\nENDSEC\n"
                          " 0\nSECTION\n 2\nTABLES\n 0\nTABLE\n 2\nLAYER\n";
    // Layer names are sanitised and then escaped, so A/B appears as A_B. Idle is absent because
    // its feature is not in use, and my.layer is not listed either.
    for (const char* n : {"DEFAULT", "Trees", "B\\U+00F6schung", "A_B"})
        expected += layer(n);
    expected += " 0\nENDTAB\n 0\nENDSEC\n 0\nSECTION\n 2\nENTITIES\n 0\nENDSEC\n 0\nEOF";
    EXPECT_EQ(ReadAll(path), expected);

    // label layers in the table's order (ID, elevation, note, description);
    // one named like a feature layer has two entries; CONTOUR with contours
    ASSERT_EQ(reader().WritePointsDxf(path, 0, 1, 1, "ID", 1, "Trees", 1, "DE", 1, "NO", "2.5", 1), 1);
    const QByteArray bytes = ReadAll(path);
    QStringList names;
    static const QRegularExpression entry(QStringLiteral(" 0\nLAYER\n 2\n([^\n]*)\n"));
    for (auto m = entry.globalMatch(QString::fromUtf8(bytes)); m.hasNext();)
        names << m.next().captured(1);
    // The first Trees is the elevation labels' layer, the second the feature's own. Notes come
    // before descriptions here although the arguments run the other way. CONTOUR is entered for
    // the flag alone, as this job has no surfaces.
    EXPECT_EQ(names, QStringList({"DEFAULT", "ID", "Trees", "NO", "DE", "Trees", "B\\U+00F6schung", "A_B", "CONTOUR"}));
}

// The size falls back to 0.2, and the header, the text heights and the label offsets all follow
// it: x = 100 + 0.2 / 4 = 100.05, and the elevation label at y = 200 - 1.25 * 0.2 = 199.75. "1,5"
// is no number because of its comma.
TEST_F(DxfExport, ATextSizeThatIsNoNumberIsWrittenAsTheSizeUsed)
{
    job.points = {Point("P1", 100, 200, 5)};
    for (const char* size : {"", "abc", "nan", "1,5"}) {
        SCOPED_TRACE(size);
        const QString path = folder.file("size.dxf");
        ASSERT_EQ(WriteAll(path, QString::fromUtf8(size)), 1);
        const QByteArray bytes = ReadAll(path);
        EXPECT_TRUE(bytes.contains("$PDSIZE\n 40\n0.2\n"));
        EXPECT_EQ(bytes.count(" 40\n 0.2\n"), 2);
        EXPECT_TRUE(bytes.contains("10\n100.050000\n 20\n200.000000\n"));
        EXPECT_TRUE(bytes.contains(" 10\n100.050000\n 20\n199.750000\n"));
    }
}

TEST_F(DxfExport, NotesCannotBreakTheGroupStructure)
{
    // DXF is a run of line pairs, a group code and then its value. Written as it stands, this note
    // would end after "line one" and its group 0 would open a LINE entity. Each line break has to
    // become a blank.
    job.points = {Point("P1", 100, 200, 5, "TREE", "line one\n 0\nLINE")};
    const QString path = folder.file("note.dxf");
    ASSERT_EQ(WriteAll(path), 1);
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.contains(" 1\nline one  0 LINE\n 8\nPNT_NOTE\n"));
    EXPECT_FALSE(bytes.contains("\nLINE\n"));
}

TEST_F(DxfExport, ArcVerticesLieOnTheirArcOneDegreeApart)
{
    const double cx = 612000.0, cy = 5234000.0, r = 25.0;
    // deg is an azimuth, clockwise from north, hence the sine for the easting and the cosine for
    // the northing.
    auto on = [&](double deg) { return TestFigures::Node{"", cx + r * std::sin(deg * M_PI / 180), cy + r * std::cos(deg * M_PI / 180), 100}; };
    struct Case
    {
        const char* what;
        int type;           // of the middle node
        TestFigures::Node middle;
        int vertices;       // written before the end node
    };
    // The arc runs from 10 to 47.3 degrees. The short way has vertices at 10, 11 and so on to 47,
    // which makes 38. The long way covers 322.7 degrees, with vertices 0, 1 and so on to 322
    // degrees from the start, which makes 323. The end node follows as one more.
    const Case cases[] = {
        {"by centre, short way", 1, {"C", cx, cy, 100}, 38},     // 37.3 degrees
        {"by centre, long way", 2, {"C", cx, cy, 100}, 323},     // 360 - 37.3
        {"through a point", 3, on(20.0), 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFigures figs;
        TestFigures::Node a = on(10.0), b = on(47.3), m = c.middle;
        a.id = "A";
        b.id = "B";
        m.type = c.type;
        FigInfo* f = figs.Add("TREE", {a, m, b});
        const std::vector<Pnt> v = NDCDxf::FigureVertices(*f, 8);
        ASSERT_EQ(int(v.size()), c.vertices + 1);
        EXPECT_EQ(v.back().GetIdTxt(), "B");
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            EXPECT_NEAR(std::hypot(v[i].GetX() - cx, v[i].GetY() - cy), r, 1e-9) << i;
            EXPECT_EQ(v[i].GetDesc(), "TREE");
            // one degree on, clockwise (by centre the short way, or
            // through the point) or counter-clockwise (the long way)
            if (i + 2 < v.size()) {
                // The last step, from the final whole degree to the end node, is left out because
                // it is shorter, 0.3 or 0.7 degrees. A full step has a chord of 2 * 25 * sin(0.5
                // degrees), about 0.436.
                const double chord = std::hypot(v[i + 1].GetX() - v[i].GetX(), v[i + 1].GetY() - v[i].GetY());
                EXPECT_NEAR(chord, 2 * r * std::sin(0.5 * M_PI / 180), 1e-9) << i;
                // With x east and y north, a negative cross product of two successive radii means
                // a clockwise turn.
                const double cross = (v[i].GetX() - cx) * (v[i + 1].GetY() - cy) - (v[i].GetY() - cy) * (v[i + 1].GetX() - cx);
                EXPECT_EQ(cross < 0, c.type != 2) << i;
            }
        }
        EXPECT_NEAR(v.front().GetX(), a.e, 1e-9);
    }
}

// No arc can be built in the last four cases: there is no end node, no start node, the three
// points lie on a line, or start and end coincide and leave two distinct points where a circle
// needs three. The nodes then stay as plain vertices in their order.
TEST_F(DxfExport, FigureEndsAndOddNodesKeepTheirVertices)
{
    struct Case
    {
        const char* what;
        std::vector<TestFigures::Node> nodes;
        QStringList ids; // vertices by the id they keep (arc points have none)
    };
    const Case cases[] = {
        {"two straight nodes", {{"A", 0, 0, 0}, {"B", 10, 0, 0}}, {"A", "B"}},
        {"ending with an arc node and no end", {{"A", 0, 0, 0}, {"B", 10, 0, 0}, {"C", 20, 0, 0, 1}}, {"A", "B", "C"}},
        {"a centre node first", {{"C", 0, 0, 0, 1}, {"A", 10, 0, 0}, {"B", 20, 0, 0}}, {"C", "A", "B"}},
        {"an arc through three points on a line", {{"A", 0, 0, 0}, {"M", 5, 0, 0, 3}, {"B", 10, 0, 0}}, {"A", "M", "B"}},
        {"a circle through a point on it", {{"A", 0, 0, 0}, {"M", 10, 0, 0, 3}, {"A", 0, 0, 0}}, {"A", "M", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFigures figs;
        FigInfo* f = figs.Add("TREE", c.nodes);
        QStringList ids;
        for (const Pnt& p : NDCDxf::FigureVertices(*f, 8))
            ids << p.GetIdTxt();
        EXPECT_EQ(ids, c.ids);
    }
    // a figure of one node writes nothing at all
    job.figures.Add("TREE", {{"A", 0, 0, 0}});
    const QString path = folder.file("one.dxf");
    ASSERT_EQ(reader().WritePointsDxf(path, 1, 0, 0, {}, 0, {}, 0, {}, 0, {}, "1", 0), 1);
    EXPECT_FALSE(ReadAll(path).contains("POLYLINE"));
}

TEST_F(DxfExport, ContoursOfATiltedPlaneLieOnTheirElevations)
{
    twLoadTw("");
    twSetContourInterval(1.0);
    // Rises 0.05 for each unit east and 0.02 for each unit north, so the 100 by 100 grid ends at
    // 100 + 5 + 2 = 107.
    auto plane = [](double x, double y) { return 100.0 + 0.05 * (x - 612000) + 0.02 * (y - 5234000); };
    ASSERT_EQ(twAddListStart("Plane"), 1);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            twAddListPnt(612000 + 25.0 * i, 5234000 + 25.0 * j, plane(612000 + 25.0 * i, 5234000 + 25.0 * j));
    ASSERT_EQ(twAddListEnd(), 1);
    // No surface goes by the second name; the export still returns 1 and writes the contours of
    // the first.
    job.surfaces = {"Plane", "NoSuchSurface"};
    const QString path = folder.file("contours.dxf");
    ASSERT_EQ(reader().WritePointsDxf(path, 0, 0, 0, {}, 0, {}, 0, {}, 0, {}, "1", 1), 1);
    const QString text = QString::fromUtf8(ReadAll(path));
    static const QRegularExpression head(QStringLiteral(" 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n([^\n]*)\n 66\n1\n 70\n0\n"));
    static const QRegularExpression vertex(QStringLiteral(" 0\nVERTEX\n 8\nCONTOUR\n 10\n([^\n]*)\n 20\n([^\n]*)\n 30\n([^\n]*)\n 70\n0\n"));
    QSet<int> levels;
    int vertices = 0;
    // Cut at each SEQEND, a piece holds one polyline at most, so the vertices found in it belong
    // to the level in its head. What follows the last polyline has no such head and is passed
    // over.
    for (const QString& line : text.split(QStringLiteral(" 0\nSEQEND\n 8\nCONTOUR\n"))) {
        const auto h = head.match(line);
        if (!h.hasMatch())
            continue;
        const double level = h.captured(1).toDouble();
        EXPECT_DOUBLE_EQ(level, std::round(level));
        levels.insert(int(level));
        for (auto m = vertex.globalMatch(line); m.hasNext(); ++vertices) {
            const auto v = m.next();
            // The written x and y, put back into the plane, must give the level again, within the
            // rounding of the decimals in the file.
            EXPECT_NEAR(plane(v.captured(1).toDouble(), v.captured(2).toDouble()), level, 2e-6);
            EXPECT_DOUBLE_EQ(v.captured(3).toDouble(), level);
        }
    }
    // 100 at the corner up to 107 at the opposite one
    EXPECT_EQ(levels, QSet<int>({101, 102, 103, 104, 105, 106}));
    EXPECT_GT(vertices, 12);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 0\nENDSEC\n 0\nEOF")));
    twClearManager();
}

TEST_F(DxfExport, AFailedWriteReturns0AndKeepsTheEarlierFile)
{
    // A POINT entity alone takes about 70 bytes here, so 4000 of them come to some 280,000, more
    // than the 262,144 of the larger limit below even before the labels.
    for (int i = 0; i < 4000; ++i)
        job.points.push_back(Point(qPrintable(QString::number(i)), 1000 + i, 2000, 10, "TREE", "a note"));

    // the folder refuses the file
    {
        qvtest::TempFolder locked;
        qvtest::UnwritableFolder refuse(locked.path());
        if (refuse.made()) {
            EXPECT_EQ(WriteAll(locked.file("job.dxf")), 0);
            // Hidden files are listed too, so that a leftover temporary file whose name starts
            // with a dot would show.
            EXPECT_TRUE(QDir(locked.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
    // the file system stops taking writes part-way: a size limit, a full disk
    const QByteArray earlier = "the earlier export\n";
    {
        const QString path = folder.file("limited.dxf");
        folder.write("limited.dxf", earlier);
        // Set up only after the earlier file is written, and confined to this block so that it
        // does not reach the disk test below.
        qvtest::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(WriteAll(path), 0);
        EXPECT_EQ(ReadAll(path), earlier);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"limited.dxf"}));
    }
    // Kept to the end of the test because the final retry uses the same disk. A skip here comes
    // after the failures above have been checked.
    qvtest::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a tmpfs of its own: " << disk.why().toStdString();
    const QString path = disk.file("job.dxf");
    {
        // The inner block closes the file, so the earlier content is written out before the export
        // runs.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    ASSERT_EQ(WriteAll(path), 0);
    EXPECT_EQ(ReadAll(path), earlier);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"job.dxf"}));
    // and with room again the same export goes through
    job.points.resize(50);
    // The smaller export fits and replaces the earlier file, so the failed run left the disk with
    // room to write.
    EXPECT_EQ(WriteAll(path), 1);
    EXPECT_TRUE(ReadAll(path).endsWith("EOF"));
}

TEST_F(DxfExport, OurReaderReadsTheExportBack)
{
    SmallJob();
    const QString path = folder.file("job.dxf");
    ASSERT_EQ(WriteAll(path), 1);
    QString error;
    ASSERT_EQ(Read(path, &error), 1) << error.toStdString();
    const std::vector<SceneItem> items = AllItems();
    EXPECT_EQ(Count(items, "marker"), 3);
    QStringList texts;
    for (const SceneItem& i : items)
        if (i.type == "text")
            texts << i.text;
    texts.sort();
    EXPECT_EQ(texts, QStringList({"10.500", "11.000", "12.000", "BOE", "Oak", "P1", "P2", "P3", "TREE"}));
    // the layers by their decoded names
    EXPECT_NE(Layer("Trees"), nullptr);
    // The file holds B\U+00F6schung, so finding the layer by this name shows that the reader
    // undoes the escape.
    EXPECT_NE(Layer(QString::fromUtf8("B\u00f6schung")), nullptr);
    EXPECT_NE(Layer("PNT_ID"), nullptr);
    // the figures' vertices as written
    size_t vertices = 0;
    for (const FigInfo* f = job.figures.GetFirstFigure(); f; f = f->next)
        vertices += NDCDxf::FigureVertices(*f, 4).size();
    // Summed over all polylines: the points of the straight, the arc and the spline figure must
    // come back with none lost and none added.
    size_t drawn = 0;
    for (const SceneItem& i : items)
        if (i.type == "polyline")
            drawn += i.points.size();
    EXPECT_EQ(drawn, vertices);
    // P2's marker is picked out by its position and only then is its elevation compared, so a
    // misplaced marker fails as well as a wrong height.
    bool found = false;
    for (const SceneItem& i : items)
        if (i.type == "marker" && std::fabs(i.points[0].x - 1010.25) < 1e-3 && std::fabs(i.points[0].y - 2003.5) < 1e-3)
            found = std::fabs(i.points[0].z - 11) < 1e-3;
    EXPECT_TRUE(found);
}

TEST_F(DxfExport, EzdxfReadsThePointsLabelsAndLayers)
{
    SmallJob();
    const QString path = folder.file("job.dxf"), json = folder.file("job.json");
    ASSERT_EQ(WriteAll(path), 1);
    QString out, why;
    if (!Run("/usr/bin/python3", {QV_SOURCE_DIR "/tests/view/dxf/ezdxf_export_check.py", path, json}, &out, &why))
        GTEST_SKIP() << "python3-ezdxf is needed: " << why.toStdString();
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonArray points = o["points"].toArray();
    ASSERT_EQ(points.size(), 3);
    // In an entry, index 0 is the layer, 1 the easting and 3 the elevation; the entries follow the
    // order of job.points.
    EXPECT_EQ(points[0].toArray()[0].toString(), "Trees");
    EXPECT_DOUBLE_EQ(points[1].toArray()[1].toDouble(), 1010.25);
    EXPECT_DOUBLE_EQ(points[1].toArray()[3].toDouble(), 11.0);
    // ezdxf keeps the escape as written, or (since 0.18.1) decodes it as we do
    const QString escaped = points[2].toArray()[0].toString();
    EXPECT_TRUE(escaped == "B\\U+00F6schung" || escaped == QString::fromUtf8("B\u00f6schung")) << escaped.toStdString();
    QStringList texts;
    for (const QJsonValue& t : o["texts"].toArray()) {
        // An entry holds the text, its layer and its height. The expected list is in file order:
        // ID, code, elevation and note for each point, without those it lacks.
        texts << t.toArray()[0].toString() + "@" + t.toArray()[1].toString();
        EXPECT_DOUBLE_EQ(t.toArray()[2].toDouble(), 2.5);
    }
    EXPECT_EQ(texts, QStringList({"P1@PNT_ID", "TREE@PNT_DESC", "10.500@PNT_ELEV", "Oak@PNT_NOTE", "P2@PNT_ID",
                                  "11.000@PNT_ELEV", "P3@PNT_ID", "BOE@PNT_DESC", "12.000@PNT_ELEV"}));
    QStringList layers;
    for (const QJsonValue& l : o["layers"].toArray())
        layers << l.toString();
    for (const char* l : {"DEFAULT", "PNT_ID", "PNT_ELEV", "PNT_NOTE", "PNT_DESC", "Trees", "A_B"})
        EXPECT_TRUE(layers.contains(l)) << l;
    EXPECT_DOUBLE_EQ(o["pdsize"].toDouble(), 2.5);
    EXPECT_EQ(o["polylines"].toArray().size(), 3);
    // ezdxf may object to layer names but to nothing else. The first letter is left off so that
    // "Invalid" and "invalid" both match.
    for (const QJsonValue& e : o["errors"].toArray())
        EXPECT_TRUE(e.toString().contains("nvalid layer name")) << e.toString().toStdString();
}

TEST_F(DxfExport, OgrinfoListsThePointsWithTheirLayers)
{
    SmallJob();
    const QString path = folder.file("job.dxf");
    ASSERT_EQ(WriteAll(path), 1);
    QString listing, why;
    if (!Run("ogrinfo", {"-ro", "-al", path}, &listing, &why))
        GTEST_SKIP() << "ogrinfo (gdal-bin) is needed: " << why.toStdString();
    // The lazy middle part ties a Layer line to the nearest POINT Z after it. Other entities can
    // match too, so the test only asks that the three points are among the pairs found.
    static const QRegularExpression feature(QStringLiteral("Layer \\(String\\) = ([^\n]*)\n(?:.*\n)*?\\s*POINT Z \\(([^)]*)\\)"));
    QStringList found;
    for (auto m = feature.globalMatch(listing); m.hasNext();) {
        const auto g = m.next();
        found << g.captured(1).trimmed() + " " + g.captured(2);
    }
    for (const char* p : {"Trees 1000 2000 10.5", "DEFAULT 1010.25 2003.5 11", "B\\U+00F6schung 1020 2010 12"})
        EXPECT_TRUE(found.contains(QString::fromUtf8(p))) << p << "\n" << listing.toStdString();
}

// Two time limits are nested: timeout ends librecad after 40 seconds, within the 45 that Run
// allows. If Run acted first, its kill would reach only the timeout program, and librecad could go
// on running.
TEST_F(DxfExport, LibreCadDrawsTheExport)
{
    SmallJob();
    const QString path = folder.file("job.dxf"), pdf = folder.file("job.pdf");
    ASSERT_EQ(WriteAll(path), 1);
    QString out, why;
    // LibreCAD waits on a dialog for a file it cannot read: a time limit
    if (!Run("timeout", {"40", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out, &why, 45000))
        GTEST_SKIP() << "librecad is needed: " << why.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << out.toStdString();
    // With -singlefile the page is named job.png, without a page number, which is the name loaded
    // next.
    if (!Run("pdftoppm", {"-png", "-r", "50", "-singlefile", pdf, folder.file("job")}, &out, &why))
        GTEST_SKIP() << "pdftoppm (poppler-utils) is needed: " << why.toStdString();
    const QImage page(folder.file("job.png"));
    ASSERT_FALSE(page.isNull());
    // A pixel darker than mid-grey counts as drawn. Asking for more than 50 tells a drawing from a
    // blank page without depending on where LibreCAD places it.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50) << "LibreCAD drew nothing of the export";
    if (qEnvironmentVariableIsSet("QV_KEEP_SCREENS"))
        page.save(QDir::temp().filePath("dxf_export_librecad.png"));
}

} // namespace
