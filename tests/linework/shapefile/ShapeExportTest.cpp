// The Shapefile export as GDAL's ogrinfo and shapelib's dbfdump read its
// files: geometry, arcs in chords, fields, encoding and reported failures.
#include "linework/shapefile/ShapeExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <memory>

#include "../figures/FiguresFixture.h"
#include "ShapeTestSupport.h"
#include "job/RawTestSupport.h"
#include "linework/features/FeatureDB.h"
#include "job/points/db/CgPointDB.h"
#include "platform/codebase/DbfTable.h"
#include "platform/mfc/ModalScript.h"
#include "tools/SurveyGeom.h"

namespace {

using shapetest::OgrLayer;
using shapetest::Ogrinfo;

// Builds small jobs, exports them to the Shapefile Export folder and checks the files with outside
// readers. Export writes points, figures and feature tables in two calls; Ogrinfo turns a written
// file into a layer of fields, attributes and vertices, and Vertices picks one figure from it.
// Prompts go to told through the strict handler, while the returned exporter answers AllWritten
// and ReportLines about the same run. Feature tests load a list like this one with LoadList, then
// fill and commit one record at a time before exporting.
const QByteArray kList =
    "$F1,\n"
    "TREE,,1,,,,,\n"
    "1,Species Type,20,\n"
    "2,Height,2,100,0,5,\n"
    "2,Girth,0,100,2,0,\n"
    "500,Dead,DEAD,0,TRUE,\n"
    "$F2,\n"
    "PIPE,,2,,,,PIPES,\n"
    "1,Material,8,\n";

// Adds the export and its prompts to the figure fixture. The exporter takes its points and figures
// from the base class and its point table from rules.job, so what a test stores through point or
// Figure is what gets written.
class ShapeExport : public figtest::Figures
{
protected:
    void SetUp() override
    {
        figtest::Figures::SetUp();
        ModalScript::SetStrict([this](const QString& what) {
            told << what;
            return IDOK;
        });
    }
    void TearDown() override
    {
        ModalScript::SetStrict(nullptr);
        figtest::Figures::TearDown();
    }
    std::unique_ptr<CShapeExport> Export(CFeatureDB* features = nullptr)
    {
        // Without a database an empty one is made, and none keeps it alive while the test still
        // uses the returned exporter.
        if (!features) {
            none = std::make_unique<CFeatureDB>(dir.path());
            features = none.get();
        }
        CShapeExport::Job job;
        job.folder = dir.path();
        job.name = "job";
        job.points = store;
        job.figures = figures;
        job.pointTable = &rules.job->GetDatabase()->Table();
        auto shapes = std::make_unique<CShapeExport>(*features, job);
        // 1 is expected even when a file could not be written: the disk-limit test passes through
        // here too. Failures have to be read from AllWritten and ReportLines.
        EXPECT_EQ(shapes->ExportShapefiles(11, 0), 1);
        EXPECT_EQ(shapes->ExportShapefiles(13, 1), 1);
        return shapes;
    }
    QString Out(const QString& name) const { return dir.file("Shapefile Export/" + name); }
    // The figure's vertices in the all-figures file, by its number.
    std::vector<std::vector<double>> Vertices(const OgrLayer& layer, int number) const
    {
        // Figures are found by attribute and not by position in the file: from "FIG_NUM
        // (Integer64) = 3" the part after the equals sign gives 3. No match returns an empty list,
        // which the callers' size checks catch.
        for (const auto& f : layer.features)
            for (const QString& a : f.attributes)
                if (a.startsWith("FIG_NUM (") && a.section(" = ", 1).toInt() == number)
                    return f.vertices;
        return {};
    }
    FigInfo* Figure(const std::vector<std::pair<Pnt, int>>& nodes)
    {
        // A null figure starts a new one; each later call passes on the figure the call before
        // returned.
        FigInfo* f = nullptr;
        for (const auto& [p, action] : nodes)
            f = figures->AddPointToFigure(p, action, nullptr, f);
        return f;
    }
    void SetUpGis() { ASSERT_TRUE(shapetest::Have("ogrinfo")) << "gdal-bin is in scripts/install-deps"; }
    // The feature list loaded both ways, as the project opens it.
    void LoadList(CFeatureDB& db, const QByteArray& list)
    {
        dir.write("features.txt", list);
        ASSERT_TRUE(db.LoadFeatureList(dir.file("features.txt"), 1));
        ASSERT_TRUE(db.LoadFeatureList(dir.file("features.txt"), 0));
        db.SetLoaded(true);
    }

    RawTestApp app;
    std::unique_ptr<CFeatureDB> none;
    QStringList told;
};

TEST_F(ShapeExport, AllPointsArePointZWithTheirColumnsAndNoCoordinateColumns)
{
    SetUpGis();
    point("P1", 1000.5, 2000.25, 10.125, "Café");
    point("P2", 1001, 2002, 11, "Жук");
    // Stored directly to have a point with no elevation; it must come out with z 0, as the layer
    // is PointZ.
    Pnt flat("P3", 1003, 2003, NOVALUE, "FLAT");
    ASSERT_EQ(store->AddPoint(&flat, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0), 1);
    auto shapes = Export();
    const OgrLayer layer = Ogrinfo(Out("job.shp"));
    EXPECT_EQ(layer.geometry, "3D Point");
    ASSERT_EQ(layer.features.size(), 3u) << layer.all.toStdString();
    QStringList names;
    for (const QString& f : layer.fields)
        names << f.section(u':', 0, 0);
    EXPECT_EQ(names, QStringList({"PNTID", "CODE", "TIMESTAMP", "NOTE"}));
    EXPECT_TRUE(layer.fields.contains("PNTID: String (32.0)")) << layer.fields.join(" | ").toStdString();
    std::map<QString, std::vector<double>> at;
    for (const auto& f : layer.features) {
        EXPECT_EQ(f.kind, "POINT");
        EXPECT_TRUE(f.z);
        ASSERT_EQ(f.vertices.size(), 1u);
        for (const QString& a : f.attributes)
            if (a.startsWith("PNTID"))
                at[a.section(" = ", 1)] = f.vertices[0];
    }
    EXPECT_EQ(at["P1"], (std::vector<double>{1000.5, 2000.25, 10.125}));
    EXPECT_EQ(at["P3"], (std::vector<double>{1003, 2003, 0}));
    // The text as GDAL decodes ISO-8859-1 from the table's language driver.
    EXPECT_TRUE(layer.all.contains("CODE (String) = Café")) << layer.all.toStdString();
    EXPECT_TRUE(layer.all.contains("CODE (String) = ???")) << "never the low bytes of the Cyrillic codes";
    EXPECT_FALSE(QFile::exists(Out("job.cpg")));
    const QString meta = shapetest::Tool("ogrinfo", {"-al", "-so", "-mdd", "all", Out("job.shp")}).out;
    EXPECT_TRUE(meta.contains("ENCODING_FROM_LDID=ISO-8859-1")) << meta.toStdString();
    // Only the three Cyrillic letters are counted, as é exists in ISO-8859-1. Replaced characters
    // are reported but do not make AllWritten false.
    EXPECT_TRUE(shapes->ReportLines().join("\n").contains("job.shp: 3 characters"))
        << shapes->ReportLines().join("\n").toStdString();
    EXPECT_TRUE(shapes->AllWritten());
}

TEST_F(ShapeExport, AnOldCodePageFileGoesAndTheFilesAreReplaced)
{
    SetUpGis();
    QDir(dir.path()).mkpath("Shapefile Export");
    // A .cpg left behind would tell readers UTF-8, while the table is written in ISO-8859-1.
    dir.write("Shapefile Export/job.cpg", "UTF-8");
    // The old file is far longer than the new one, which needs 144 bytes for its single point: 100
    // of header and 44 of record.
    dir.write("Shapefile Export/job.shp", QByteArray(5000, 'x'));
    point("P1", 1, 2, 3);
    Export();
    EXPECT_FALSE(QFile::exists(Out("job.cpg")));
    EXPECT_EQ(Ogrinfo(Out("job.shp")).features.size(), 1u);
    // shapelib's own reader agrees on the attribute file.
    const QString dump = shapetest::Tool("dbfdump", {Out("job.dbf")}).out;
    EXPECT_TRUE(dump.contains("P1")) << dump.toStdString();
}

// One arc of three nodes and the chords expected of it. Azimuths are in degrees; mAz counts only
// for an arc through a point, since the other arcs take the centre as middle node.
struct ArcCase
{
    const char* what;
    int action;      // of the middle node
    int longWay;
    double sAz, mAz, eAz; // azimuths from the centre (100, 100), radius 10
    double angle;
    // Vertices strictly between the ends, one each six degrees: 90 gives 15 steps and so 14, 45
    // gives 7, 270 gives 44, and 5 gives none.
    int intermediate;
    // The first chord vertex lies six degrees from the start in the direction of travel: 0 becomes
    // 6 clockwise and 354 the long way, and 90 becomes 84 counter-clockwise.
    double firstAz;
};

TEST_F(ShapeExport, ArcsBecomeChordsOfSixDegreesWithRisingElevations)
{
    SetUpGis();
    const ArcCase cases[] = {
        {"90 degrees about a centre", CFigures::ActionArcCentre, 0, 0, 0, 90, 90, 14, 6},
        {"45 degrees about a centre", CFigures::ActionArcCentre, 0, 0, 0, 45, 45, 7, 6},
        {"5 degrees about a centre", CFigures::ActionArcCentre, 0, 0, 0, 5, 5, 0, 0},
        {"the long way round", CFigures::ActionArcCentre, 1, 0, 0, 90, 270, 44, 354},
        {"counter-clockwise", CFigures::ActionArcCentre, 0, 90, 0, 0, 90, 14, 84},
        {"through a point", CFigures::ActionArcPoint, 0, 0, 45, 90, 90, 14, 6},
    };
    const Pnt centre("C", 100, 100, 0);
    auto onCircle = [&](const QString& name, double az, double z) {
        Pnt p;
        trav(centre, az, 10.0, p);
        return point(name, p.GetX(), p.GetY(), z);
    };
    std::map<int, const ArcCase*> byNumber;
    int i = 0;
    for (const ArcCase& c : cases) {
        const QString k = QString::number(++i);
        const Pnt s = onCircle("S" + k, c.sAz, 10);
        // The middle node gets elevation 0 in both kinds of arc, so any influence on the chord
        // elevations would show.
        const Pnt m = c.action == CFigures::ActionArcPoint ? onCircle("M" + k, c.mAz, 0) : point("C" + k, 100, 100, 0);
        const Pnt e = onCircle("E" + k, c.eAz, 25);
        FigInfo* f = figures->AddPointToFigure(s, CFigures::ActionLine, nullptr, nullptr);
        f = figures->AddPointToFigure(m, c.action, nullptr, f, c.longWay);
        f = figures->AddPointToFigure(e, CFigures::ActionLine, nullptr, f);
        ASSERT_TRUE(f && f->first && f->first->next) << c.what;
        ASSERT_NE(f->first->next->type, 0) << c.what << ": the middle node is an arc node";
        byNumber[f->number] = &c;
    }
    Export();
    const OgrLayer layer = Ogrinfo(Out("job_figures.shp"));
    EXPECT_EQ(layer.geometry, "3D Line String");
    EXPECT_TRUE(layer.fields.contains("FIG_NUM: Integer64 (16.0)")) << layer.fields.join(" | ").toStdString();
    EXPECT_TRUE(layer.fields.contains("CODE: String (32.0)")) << layer.fields.join(" | ").toStdString();
    ASSERT_EQ(layer.features.size(), std::size(cases));
    for (const auto& [number, c] : byNumber) {
        const auto v = Vertices(layer, number);
        // The two end nodes are added; the middle node, centre or arc point, gives no vertex.
        ASSERT_EQ(int(v.size()), c->intermediate + 2) << c->what;
        for (int j = 1; j <= c->intermediate; ++j) {
            ASSERT_EQ(v[size_t(j)].size(), 3u);
            const Pnt at("", v[size_t(j)][0], v[size_t(j)][1], 0);
            EXPECT_NEAR(dist(centre, at, 1), 10.0, 1e-6) << c->what << " vertex " << j;
            // The rise from 10 to 25 follows the angle: at 90 degrees the first vertex is at 10 +
            // 15 * 6 / 90 = 11.
            EXPECT_NEAR(v[size_t(j)][2], 10 + 15 * 6.0 * j / c->angle, 1e-6) << c->what << ": elevations rise linearly";
            if (j == 1)
                EXPECT_NEAR(azm(centre, at), c->firstAz, 1e-6) << c->what;
        }
    }
}

TEST_F(ShapeExport, PlainNodesSplinesAndAnUnfinishedArcGiveOneVertexEach)
{
    SetUpGis();
    const Pnt p1 = point("1", 0, 0, 1), p2 = point("2", 10, 0, 2);
    // An arc of about 5 degrees through a point: no intermediate vertex,
    // and the point on the arc gives none of its own.
    const Pnt a = point("A", 20, 0.2, 3), p3 = point("3", 30, 0, 4);
    const Pnt p4 = point("4", 40, 5, 5), p5 = point("5", 50, 0, 6), open = point("6", 60, 3, 7);
    FigInfo* f = Figure({{p1, CFigures::ActionLine}, {p2, CFigures::ActionLine}, {a, CFigures::ActionArcPoint},
                         {p3, CFigures::ActionLine}, {p4, CFigures::ActionSpline}, {p5, CFigures::ActionLine},
                         {open, CFigures::ActionArcPoint}});
    ASSERT_TRUE(f);
    Export();
    const auto v = Vertices(Ogrinfo(Out("job_figures.shp")), f->number);
    ASSERT_EQ(v.size(), 6u);
    // Seven nodes give six vertices, because A, at elevation 3, drops out: its arc has a radius of
    // about 250 and turns some 4.6 degrees, short of the six a chord needs. The spline node 4
    // stays a single vertex, and so does node 6, whose arc has no end node.
    const double expected[6][3] = {{0, 0, 1}, {10, 0, 2}, {30, 0, 4}, {40, 5, 5}, {50, 0, 6}, {60, 3, 7}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[size_t(i)], (std::vector<double>{expected[i][0], expected[i][1], expected[i][2]})) << i;
}

TEST(ShapeExportArcs, ArcNodesWithoutAPlainNodeOnEachSideArePlainVertices)
{
    // Built by hand: the figure model itself never starts a figure so.
    SegmentPnt n[4];
    const double xy[4][2] = {{100, 110}, {100, 100}, {100, 100}, {110, 100}};
    // Zero is a plain node, the others are arc nodes. The first has nothing before it, the second
    // sits between two arc nodes, and the third has a plain node after it but an arc node before
    // it, so none qualifies.
    const short types[4] = {1, 1, 3, 0};
    for (int i = 0; i < 4; ++i) {
        n[i].pnt = Pnt(QString::number(i), xy[i][0], xy[i][1], 0);
        n[i].type = types[i];
        n[i].prev = i ? &n[i - 1] : nullptr;
        n[i].next = i < 3 ? &n[i + 1] : nullptr;
    }
    FigInfo f;
    f.first = &n[0];
    EXPECT_EQ(CShapeExport::CountArcPoints(&n[0], 6, nullptr), 0) << "an arc node first";
    EXPECT_EQ(CShapeExport::CountArcPoints(&n[1], 6, nullptr), 0) << "two arc nodes in a row";
    EXPECT_EQ(CShapeExport::CountArcPoints(&n[2], 6, nullptr), 0);
    std::vector<double> x, y, z;
    CShapeExport::FigureVertices(&f, x, y, z);
    // Nodes refused as arcs are kept as vertices, so none of the four is lost.
    EXPECT_EQ(x.size(), 4u);
    f.first = nullptr; // the nodes are on the stack
}

TEST_F(ShapeExport, FeatureTablesCarryTheirColumnsAndSkipRecordsWhosePointIsGone)
{
    SetUpGis();
    CFeatureDB db(dir.path());
    LoadList(db, kList);
    point("T1", 5, 6, 7);
    point("T2", 8, 9, 10);
    const Pnt s = point("L1", 0, 0, 0), e = point("L2", 3, 4, 5);
    FigInfo* pipe = Figure({{s, CFigures::ActionLine}, {e, CFigures::ActionLine}});
    ASSERT_TRUE(pipe);
    // Fills and stores one record for a point ID or figure number; it gives 0 when the list lacks
    // the feature.
    auto commit = [&](const QString& key, int isPoint, const std::function<void(FeatureDef&)>& fill) {
        db.FindRecord(key, isPoint, nullptr);
        int index = 0;
        while (db.GetFeature(index, isPoint) && db.GetFeature(index, isPoint)->name != (isPoint ? "TREE" : "PIPE"))
            ++index;
        FeatureDef* f = db.GetFeature(index, isPoint);
        if (!f)
            return 0;
        // The same definition is filled for every record of a feature, so without this T2 could
        // still carry the height and girth set for T1.
        CFeatureDB::ResetToDefaults(f);
        fill(*f);
        db.chosenFeature = index;
        return db.CommitRecord(key, isPoint);
    };
    // Attributes stand in the order of the list's lines: Species Type, Height, Girth, Dead.
    ASSERT_EQ(commit("T1", 1, [](FeatureDef& f) {
                  f.attributes[0].text.value = "Oak é";
                  f.attributes[1].number.value = 12;
                  f.attributes[2].number.value = 1.25;
                  f.attributes[3].logical.value = 1;
              }), 1);
    ASSERT_EQ(commit("GONE", 1, [](FeatureDef& f) { f.attributes[0].text.value = "Ash"; }), 1);
    ASSERT_EQ(commit("T2", 1, [](FeatureDef& f) { f.attributes[0].text.value = "Elm"; }), 1);
    ASSERT_EQ(commit(QString::number(pipe->number), 0, [](FeatureDef& f) { f.attributes[0].text.value = "PVC"; }), 1);
    // No figure has number 999, as no point has the ID GONE, so each table has one record to leave
    // out.
    ASSERT_EQ(commit("999", 0, [](FeatureDef& f) { f.attributes[0].text.value = "Clay"; }), 1);

    auto shapes = Export(&db);
    const OgrLayer trees = Ogrinfo(Out("TREE.shp"));
    EXPECT_EQ(trees.geometry, "3D Point");
    ASSERT_EQ(trees.features.size(), 2u) << "the record after the missing point is still written";
    // Names are cut to the ten characters a DBF column allows. The list's number gives the text
    // width for Species Type, 20, and the decimals for Height and Girth: 2 makes Height 7.2 and 0
    // makes Girth an integer.
    EXPECT_EQ(trees.fields, QStringList({"NAME: String (32.0)", "SPECIES_TY: String (20.0)", "HEIGHT: Real (7.2)",
                                         "GIRTH: Integer (4.0)", "DEAD: String (1.0)"}))
        << trees.all.toStdString();
    // 1.25 is written as 1 because Girth has no decimals, and a logical 1 as T.
    EXPECT_EQ(trees.features[0].attributes, QStringList({"NAME (String) = T1", "SPECIES_TY (String) = Oak é",
                                                         "HEIGHT (Real) = 12.00", "GIRTH (Integer) = 1",
                                                         "DEAD (String) = T"}));
    EXPECT_EQ(trees.features[1].vertices[0], (std::vector<double>{8, 9, 10}));
    // The last filled entry of the list's PIPE line names the file; TREE leaves it empty and its
    // file takes the feature's own name.
    const OgrLayer pipes = Ogrinfo(Out("PIPES_figures.shp"));
    EXPECT_TRUE(QFile::exists(Out("PIPES_figures.shp"))) << shapes->ReportLines().join("\n").toStdString();
    EXPECT_EQ(pipes.geometry, "3D Line String");
    ASSERT_EQ(pipes.features.size(), 1u);
    EXPECT_EQ(pipes.features[0].vertices, (std::vector<std::vector<double>>{{0, 0, 0}, {3, 4, 5}}));
    const QString report = shapes->ReportLines().join("\n");
    EXPECT_TRUE(report.contains("TREE.shp: 1 records left out")) << report.toStdString();
    EXPECT_TRUE(report.contains("PIPES_figures.shp: 1 records left out")) << report.toStdString();
    // A left-out record counts as not fully written, unlike a replaced character.
    EXPECT_FALSE(shapes->AllWritten());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains("TREE.shp: 1 records left out")) << "the final prompt lists it";
}

TEST_F(ShapeExport, AttributeNamesAreReadableAndEveryValueHasItsOwnColumn)
{
    SetUpGis();
    ASSERT_TRUE(shapetest::HavePyshp()) << "python3-pyshp is in scripts/install-deps";
    // Accents, names alike in ten letters, an empty one, non-ASCII letters
    // only, and 300 long names.
    QStringList names = {QString::fromUtf8("Höhe"), "Colour Code A", "Colour Code B", "", QString::fromUtf8("ÄÖÜ")};
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("Measurement %1").arg(i);
    QByteArray list = "$F1,\nSIGN,,1,,,,,\n";
    for (const QString& n : names)
        list += "1," + n.toUtf8() + ",8,\n";
    CFeatureDB db(dir.path());
    LoadList(db, list);
    point("S1", 5, 6, 7);
    QStringList values;
    // Each value is unique, so two columns swapped or merged would show in the record read back.
    for (int i = 0; i < names.size(); ++i)
        values << QStringLiteral("v%1").arg(i);
    db.FindRecord("S1", 1, nullptr);
    FeatureDef* sign = db.GetFeature(0, 1);
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(sign->attributes.size(), size_t(names.size()));
    for (size_t i = 0; i < sign->attributes.size(); ++i)
        sign->attributes[i].text.value = values[int(i)];
    db.chosenFeature = 0;
    ASSERT_EQ(db.CommitRecord("S1", 1), 1);
    auto shapes = Export(&db);

    // pyshp decodes the names in the code page the language driver 87 names.
    const shapetest::Run py = shapetest::Tool(
        "python3", {"-c",
                    "import json,shapefile,sys\n"
                    "r=shapefile.Reader(sys.argv[1],encoding='latin1')\n"
                    "print(json.dumps({'fields':[f[0] for f in r.fields[1:]],"
                    "'records':[list(x) for x in r.records()]}))\n",
                    Out("SIGN.shp")});
    ASSERT_EQ(py.code, 0) << py.err.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(py.out.toUtf8()).object();
    QStringList fields;
    for (const QJsonValue& f : read["fields"].toArray())
        fields << f.toString();
    // One more than the attributes for the leading NAME column; the script's fields[1:] has
    // already dropped pyshp's deletion flag.
    ASSERT_EQ(fields.size(), names.size() + 1) << py.out.left(400).toStdString();
    // Both Colour Code names cut to COLOUR_COD, so the second is shortened further to make room
    // for _1; the empty name becomes FIELD. Accented letters are raised to capitals and kept.
    EXPECT_EQ(fields.mid(0, 6), QStringList({"NAME", QString::fromUtf8("HÖHE"), "COLOUR_COD", "COLOUR_C_1", "FIELD",
                                             QString::fromUtf8("ÄÖÜ")}));
    QStringList seen;
    for (const QString& f : fields) {
        // Ten is a limit in bytes, and Latin-1 uses one byte for each letter, Ö included.
        EXPECT_LE(f.toLatin1().size(), 10) << f.toStdString();
        EXPECT_FALSE(seen.contains(f, Qt::CaseInsensitive)) << f.toStdString();
        seen << f;
    }
    QJsonArray record{"S1"};
    for (const QString& v : values)
        record.append(v);
    EXPECT_EQ(read["records"].toArray(), QJsonArray({record}));

    const OgrLayer layer = Ogrinfo(Out("SIGN.shp"));
    for (const char* line : {"HÖHE: String (8.0)", "COLOUR_C_1: String (8.0)", "HÖHE (String) = v0",
                             "COLOUR_COD (String) = v1", "COLOUR_C_1 (String) = v2"})
        EXPECT_TRUE(layer.all.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(shapes->AllWritten()) << shapes->ReportLines().join("\n").toStdString();
}

TEST_F(ShapeExport, AFileTheDiskRefusesIsListedAsNotWritten)
{
    // 300 points need 100 + 300 * 44 = 13300 bytes in the .shp, well over the 4096 allowed below.
    for (int i = 0; i < 300; ++i)
        point(QString("P%1").arg(i), i, i, i);
    std::unique_ptr<CShapeExport> shapes;
    {
        qvtest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        shapes = Export();
    }
    EXPECT_FALSE(shapes->AllWritten());
    EXPECT_TRUE(shapes->ReportLines().contains("Not written: job.shp")) << shapes->ReportLines().join("\n").toStdString();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains("Not written: job.shp"));
}

} // namespace
