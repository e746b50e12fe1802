/*
 * Checks the design document as a whole: its collections, lookups by name, scene building,
 * unloading, units and the XML it writes. Helpers put points, groups and alignments into a
 * document under the keys the lookups use, and the tests then search it, serialize it to memory or
 * save it to a temporary folder. The project's answers, such as the name rule, base unit, clock
 * and job points, come from the installed host, so a test sets them before the call that depends
 * on them. Written files are compared with stored bytes or fragments and, where xmllint is
 * installed, checked for being well formed. A small parser client also reads parcels from a file
 * so that they can be written out again.
 */
#include "DesignTestHost.h"

#include <QFile>
#include <functional>
#include <QProcess>
#include <QStandardPaths>

#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CgPointsCollectionQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/GradeModelCollectionQV.h"
#include "design/LXDocQV.h"
#include "design/ParcelCollectionQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/ParcelsQV.h"
#include "design/PlanFeaturesCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "support/TestSupport.h"
#include "tools/lx/Application.h"
#include "tools/lx/ApplicationCollection.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/Curve.h"
#include "tools/lx/End.h"
#include "tools/lx/GradeModel.h"
#include "tools/lx/LXParser.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Line.h"
#include "tools/lx/PointType.h"
#include "tools/lx/Project.h"
#include "tools/lx/ProjectCollection.h"
#include "tools/lx/Roadways.h"
#include "tools/lx/RoadwaysCollection.h"
#include "tools/lx/Start.h"
#include "tools/lx/Surfaces.h"

namespace {

class DocTest : public DesignTest
{
};

// Serializes into memory and decodes the bytes as UTF-8, so a test can look at one object's XML
// without saving a file.
QString xmlOf(const Object& o)
{
    FStream s;
    o.toXml(s);
    return QString::fromUtf8(s.bytes());
}

// The coordinates go in as element text through OnEndElement, the way a parsed file delivers them,
// so "5 5" without a height is accepted too. The map key is the name exactly as given; differences
// in case are dealt with at lookup.
CgPoint* addPoint(CgPointsQV& g, const QString& name, const QString& coords)
{
    auto* p = new CgPoint(&g);
    p->setName(name);
    p->OnEndElement(coords);
    g.GetNameMap().map().insert(name, p);
    return p;
}

CgPointsQV* addGroup(LXDocQV& doc, const QString& name)
{
    auto* g = new CgPointsQV(doc.GetCgPointsCollection());
    g->setName(name);
    doc.GetCgPointsCollection()->setAt(name, g);
    return g;
}

// Alignments sit two levels down: the document holds named containers, and each container holds
// its alignments by name. An existing container is reused, because putting a new one under the
// same key would cut off the alignments added to it earlier.
AlignmentQV* addAlignment(LXDocQV& doc, const QString& container, const QString& name)
{
    auto* c = doc.GetAlignmentsCollection()->findAs<Alignments>(container);
    if (!c) {
        c = new Alignments(doc.GetAlignmentsCollection());
        c->setName(container);
        doc.GetAlignmentsCollection()->setAt(container, c);
    }
    auto* a = new AlignmentQV(c->alignment());
    a->setName(name);
    c->alignment()->setAt(name, a);
    return a;
}

// Runs xmllint --noout on the file; empty when it accepts it.
QString xmllintErrors(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // SKIP is a marker rather than an error text. Callers compare with it first, since any other
    // text that is not empty counts as a refusal by the checker.
    if (tool.isEmpty()) {
        return QStringLiteral("SKIP");
    }
    QProcess p;
    p.start(tool, {QStringLiteral("--noout"), path});
    p.waitForFinished(30000);
    // An exit code means something only after a normal exit, so a crash of the tool is tested for
    // separately and also counts as a refusal.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" exit ") + QString::number(p.exitCode());
    }
    return QString();
}

// A new document is usable without loading anything: the collections exist and point back to it as
// parent. Five of them start with the loaded mark, while plan features and figures start without
// it; figures gain it when the scene is built.
TEST_F(DocTest, NewDocumentHasEveryCollectionWithItsCacheMarks)
{
    LXDocQV doc;
    EXPECT_EQ(doc.getFlags(), 5);
    EXPECT_EQ(doc.IsSceneBuilt(), 0);
    ASSERT_NE(doc.GetAlignmentsCollection(), nullptr);
    ASSERT_NE(doc.GetGradeModelCollection(), nullptr);
    ASSERT_NE(doc.GetSurfacesCollection(), nullptr);
    ASSERT_NE(doc.GetPlanFeaturesCollection(), nullptr);
    ASSERT_NE(doc.GetParcelsCollection(), nullptr);
    ASSERT_NE(doc.GetCgPointsCollection(), nullptr);
    ASSERT_NE(doc.GetOsPointCollection(), nullptr);
    ASSERT_NE(doc.GetOsSurvey(), nullptr);
    ASSERT_NE(doc.GetFiguresCollection(), nullptr);
    EXPECT_TRUE(doc.GetAlignmentsCollection()->isLoadedCache());
    EXPECT_TRUE(doc.GetGradeModelCollection()->isLoadedCache());
    EXPECT_TRUE(doc.GetSurfacesCollection()->isLoadedCache());
    EXPECT_TRUE(doc.GetParcelsCollection()->isLoadedCache());
    EXPECT_TRUE(doc.GetCgPointsCollection()->isLoadedCache());
    EXPECT_FALSE(doc.GetPlanFeaturesCollection()->isLoadedCache());
    EXPECT_FALSE(doc.GetFiguresCollection()->isLoadedCache());
    EXPECT_EQ(doc.GetAlignmentsCollection()->getKind(), 73);
    EXPECT_EQ(doc.GetAlignmentsCollection()->getParent(), &doc);
    EXPECT_EQ(doc.GetAlignmentsCollection()->GetLXDocParent(), &doc);
}

// With letters allowed and case ignored, "cp1" matches CP1. The name exists both in the job group
// and in a file group, so the result shows which is searched first. The job group is not part of
// the document and is reached through the host alone.
TEST_F(DocTest, FindPointSearchesTheJobGroupFirstWithTheNameRule)
{
    host.alnum = true;
    CgPointsQV job;
    CgPoint* jobPoint = addPoint(job, QStringLiteral("CP1"), QStringLiteral("1 2 3"));
    LXDocQV doc;
    CgPointsQV* file = addGroup(doc, QStringLiteral("file"));
    CgPoint* filePoint = addPoint(*file, QStringLiteral("CP1"), QStringLiteral("9 9 9"));
    CgPoint* onlyFile = addPoint(*file, QStringLiteral("bm"), QStringLiteral("5 5"));
    CgPointsQV* second = addGroup(doc, QStringLiteral("second"));
    // This point is in the second group, so finding it shows that the walk goes on when the first
    // group has no match.
    CgPoint* inSecond = addPoint(*second, QStringLiteral("X9"), QStringLiteral("5 5"));

    EXPECT_EQ(doc.FindPoint(QStringLiteral("cp1")), filePoint) << "without a project the file groups answer";
    host.job = &job;
    EXPECT_EQ(doc.FindPoint(QStringLiteral("cp1")), jobPoint);
    EXPECT_EQ(doc.FindPoint(QStringLiteral("BM")), onlyFile);
    EXPECT_EQ(doc.FindPoint(QStringLiteral("x9")), inSecond);
    EXPECT_EQ(doc.FindPoint(QStringLiteral("nothing")), nullptr);
    // The rule is read from the host at lookup time: the same document and the same name now find
    // nothing, because both stored points are spelled CP1.
    host.caseSensitive = true;
    EXPECT_EQ(doc.FindPoint(QStringLiteral("cp1")), nullptr);
}

// Both containers hold a CL, and the one in A is returned. A name that exists in B alone is still
// found, so the search does not stop at the first container. Unlike points, alignments do not
// follow the host's case rule.
TEST_F(DocTest, FindAlignmentIsExactAndTakesTheFirstContainerInWalkOrder)
{
    LXDocQV doc;
    AlignmentQV* inA = addAlignment(doc, QStringLiteral("A"), QStringLiteral("CL"));
    addAlignment(doc, QStringLiteral("B"), QStringLiteral("CL"));
    AlignmentQV* onlyB = addAlignment(doc, QStringLiteral("B"), QStringLiteral("Ramp"));
    EXPECT_EQ(doc.FindAlignment(QStringLiteral("CL")), inA);
    EXPECT_EQ(doc.FindAlignment(QStringLiteral("Ramp")), onlyB);
    EXPECT_EQ(doc.FindAlignment(QStringLiteral("cl")), nullptr);
}

// One call searches points, alignments, point groups and the keyed collections. Points alone
// follow the host's name rule, so "cp1" finds CP1 while "Ground" does not find "ground".
TEST_F(DocTest, FindObjectLooksEveryKeyedCollectionUp)
{
    host.alnum = true;
    LXDocQV doc;
    CgPointsQV* group = addGroup(doc, QStringLiteral("file"));
    CgPoint* point = addPoint(*group, QStringLiteral("CP1"), QStringLiteral("1 2 3"));
    AlignmentQV* alignment = addAlignment(doc, QStringLiteral("A"), QStringLiteral("CL"));
    struct Case
    {
        const char* key;
        LXMapCollection* collection; // null: already in the document
        Object* expected;
    };
    auto* surface = new Tracked();
    auto* feature = new Tracked();
    auto* parcel = new Tracked();
    auto* figure = new Tracked();
    auto* roadway = new Tracked();
    const Case cases[] = {
        {"cp1", nullptr, point}, // the point rule applies
        {"CL", nullptr, alignment},
        {"file", nullptr, group},
        {"ground", doc.GetSurfacesCollection(), surface},
        {"kerb", doc.GetPlanFeaturesCollection(), feature},
        {"lot 4", doc.GetParcelsCollection(), parcel},
        {"EP:1", doc.GetFiguresCollection(), figure},
        {"main", doc.roadways(), roadway},
    };
    // The collections are all filled before the first lookup, so a key has to be found with the
    // other kinds present and not just in a document that holds nothing else.
    for (const Case& c : cases)
        if (c.collection)
            c.collection->setAt(QString::fromLatin1(c.key), c.expected);
    for (const Case& c : cases)
        EXPECT_EQ(doc.FindObject(QString::fromLatin1(c.key)), c.expected) << c.key;
    EXPECT_EQ(doc.FindObject(QStringLiteral("Ground")), nullptr) << "other keys compare exactly";
    EXPECT_EQ(doc.FindObject(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(doc.FindObject(QString()), nullptr);
}

// Four counted objects go into four different collections, one by appending and three by key, and
// the live count must fall from 4 to 0. The document therefore owns what is stored in it,
// including objects created without a parent; nothing may keep a pointer to them across an unload.
TEST_F(DocTest, UnloadReplacesEveryCollectionAndDeletesItsObjects)
{
    // The count is static and shared by the tests in this program, so it is reset before use.
    Tracked::alive = 0;
    LXDocQV doc;
    doc.GetGradeModelCollection()->append(new Tracked(doc.GetGradeModelCollection()));
    doc.GetParcelsCollection()->setAt(QStringLiteral("p"), new Tracked());
    doc.GetSurfacesCollection()->setAt(QStringLiteral("s"), new Tracked());
    doc.roadways()->setAt(QStringLiteral("r"), new Tracked());
    addGroup(doc, QStringLiteral("g"));
    // The loaded mark is set by hand, so that finding it cleared afterwards is the work of
    // CacheUnload.
    doc.setCache();
    ASSERT_EQ(Tracked::alive, 4);

    EXPECT_EQ(doc.CacheUnload(), 1);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_FALSE(doc.isLoadedCache());
    EXPECT_EQ(doc.GetGradeModelCollection()->count(), 0);
    EXPECT_EQ(doc.GetCgPointsCollection()->count(), 0);
    EXPECT_EQ(doc.roadways()->count(), 0);
    EXPECT_NE(doc.GetOsSurvey(), nullptr);
    EXPECT_NE(doc.GetFiguresCollection(), nullptr);
}

// Building with 0, 0 treats the document as the project's own and leaves it marked as built, drawn
// and loaded. A second such build unloads it first, so content has to be added after the build and
// is lost on the next one.
TEST_F(DocTest, BuildingTheProjectSceneUnloadsALoadedDocumentAndMarksTheCollections)
{
    Tracked::alive = 0;
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    EXPECT_EQ(doc.IsSceneBuilt(), 1);
    EXPECT_TRUE(doc.isDrawn());
    EXPECT_TRUE(doc.isLoadedCache());
    ASSERT_NE(doc.GetApplication(), nullptr);
    EXPECT_EQ(doc.GetApplication()->getName(), QStringLiteral("Varnholt Layout"));
    // The leading space belongs to the expected version text; trimming it here makes the
    // comparison fail.
    EXPECT_EQ(doc.GetApplication()->getVersion(), QStringLiteral(" 3.1.23.0"));
    EXPECT_FALSE(doc.GetApplication()->hasValue_Desc());
    EXPECT_TRUE(doc.SceneSegmentNames().contains(QStringLiteral("DXF layers")));
    // Masking first means that the listed flags must all be set, while other flags may have any
    // value.
    EXPECT_EQ(doc.GetCgPointsCollection()->getFlags() & 0xF009, 0xF009);
    EXPECT_EQ(doc.GetSurfacesCollection()->getFlags() & 0x3209, 0x3209);
    EXPECT_EQ(doc.GetFiguresCollection()->getKind(), 62);
    EXPECT_TRUE(doc.GetFiguresCollection()->isLoadedCache());

    doc.GetParcelsCollection()->setAt(QStringLiteral("p"), new Tracked());
    doc.BuildSceneSegments(0, 0);
    EXPECT_EQ(Tracked::alive, 0) << "a second build of the loaded project document unloads it";
    EXPECT_NE(doc.GetApplication(), nullptr);
    // The rebuild must not add a second application entry beside the one from the first build.
    EXPECT_EQ(doc.application()->count(), 1);
}

// With 3, 1 the document is a background layer. A repeated build leaves the parcel alive, unlike
// the project case above, and the seven segment names do not include the DXF layers.
TEST_F(DocTest, BackgroundDocumentKeepsItsContentAndHasNoDxfSegment)
{
    Tracked::alive = 0;
    LXDocQV doc;
    doc.BuildSceneSegments(3, 1);
    doc.GetParcelsCollection()->setAt(QStringLiteral("p"), new Tracked());
    doc.BuildSceneSegments(3, 1);
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_FALSE(doc.SceneSegmentNames().contains(QStringLiteral("DXF layers")));
    EXPECT_EQ(doc.SceneSegmentNames().size(), 7);
}

// Base units 1, 2 and 4 add a Units entry and return 1. Other codes add nothing and are returned
// as they came, so 7 gives 7 and an unset 0 gives 0.
TEST_F(DocTest, EnsureUnitsFollowsTheJobUnit)
{
    struct Case
    {
        int base;
        int result;
        const char* xml;
    } cases[] = {
        {1, 1,
         "<Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" pressureUnit=\"HPA\" "
         "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"></Metric></Units>"},
        {2, 1,
         "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicFeet\" pressureUnit=\"inHG\" "
         "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"></Imperial></Units>"},
        {4, 1,
         "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicFeet\" "
         "pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"></Imperial></Units>"},
        {0, 0, ""},
        {7, 7, ""},
    };
    for (const Case& c : cases) {
        host.baseUnit = c.base;
        // A fresh document for each row, because units once added stay and would decide the answer
        // for the next row.
        LXDocQV doc;
        EXPECT_EQ(doc.EnsureUnits(), c.result) << c.base;
        EXPECT_EQ(xmlOf(*doc.units()), QString::fromLatin1(c.xml)) << c.base;
        EXPECT_EQ(doc.EnsureUnits(), c.result == 1 ? 1 : c.base) << "a second call adds nothing";
    }
}

// A small document built in code; its file is compared byte for byte.
void buildSmallDocument(LXDocQV& doc)
{
    // The scene is built before any content goes in, since building a loaded project document
    // again would unload everything added below.
    doc.BuildSceneSegments(0, 0);
    auto* project = new Project(doc.project());
    project->setName(QStringLiteral("Demo"));
    doc.project()->append(project);

    CgPointsQV* g = addGroup(doc, QStringLiteral("Control"));
    CgPoint* p = addPoint(*g, QStringLiteral("1"), QStringLiteral("100 200 10.5"));
    // The ampersand makes the stored file cover escaping in an attribute value as well.
    p->setCode(QStringLiteral("CP&1"));

    AlignmentQV* cl = addAlignment(doc, QStringLiteral("Roads"), QStringLiteral("CL"));
    cl->setStaStart(0);
    cl->getStart()->OnEndElement(QStringLiteral("1000 2000"));

    auto* lots = new ParcelsQV(doc.GetParcelsCollection());
    lots->setName(QStringLiteral("Lots"));
    doc.GetParcelsCollection()->setAt(QStringLiteral("Lots"), lots);
    auto* lot = new ParcelQV(lots);
    lot->setName(QStringLiteral("L1"));
    lot->setArea(450.5);
    // The parcel needs its Center before the next line, which writes through getCenter.
    lot->setCenter(new Center(lot));
    lot->getCenter()->OnEndElement(QStringLiteral("10 20"));
    auto* geom = new CoordGeomQV(lot);
    auto* line = new Line(geom);
    line->getStart()->OnEndElement(QStringLiteral("0 0"));
    line->getEnd()->OnEndElement(QStringLiteral("10 0"));
    geom->GeomList().append(line);
    // The figure is complete by the time the parcel gets it: a CoordGeomQV holding one line from
    // (0, 0) to (10, 0).
    lot->SetCoordGeom(geom);
    lots->GetParcelMap()->setAt(QStringLiteral("L1"), lot);

    // Kept but never written.
    auto* walls = new PlanFeaturesQV(&doc);
    walls->setName(QStringLiteral("Walls"));
    doc.GetPlanFeaturesCollection()->setAt(QStringLiteral("Walls"), walls);
    auto* rw = new Roadways(doc.roadways());
    rw->setName(QStringLiteral("Roadways"));
    doc.roadways()->setAt(QStringLiteral("Roadways"), rw);
}

// Any change in element order, attribute order, number format or white space breaks this test, and
// small.xml then has to change with the writer. The date and time in the file come from the host's
// fixed clock, and the metric units from base unit 1.
TEST_F(DocTest, SmallDocumentIsWrittenByteForByte)
{
    host.baseUnit = 1;
    LXDocQV doc;
    buildSmallDocument(doc);
    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("small.xml"));
    ASSERT_EQ(doc.SaveToFile(path, 1, 0, 1, 1, 1, 1), 1);

    QFile expected(qvtest::dataFile(QStringLiteral("design/small.xml")));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(dir.read(QStringLiteral("small.xml")), expected.readAll());
    EXPECT_EQ(doc.getTime(), QStringLiteral("15:04:05")) << "times are written on the 24-hour clock";
    // The path was given explicitly, so the saved file is not registered as a background layer;
    // that happens for the user file alone.
    EXPECT_TRUE(host.layersAdded.isEmpty());
    // SaveToFile leaves the surface switch off, although it is called here with most of its
    // switches set to 1.
    EXPECT_FALSE(doc.includes().surfaces);
    EXPECT_FALSE(doc.includes().jobPoints);

    // The comparison with the stored bytes is already done at this point, so a machine without the
    // tool still runs the main check.
    const QString lint = xmllintErrors(path);
    if (lint == QLatin1String("SKIP")) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    EXPECT_TRUE(lint.isEmpty()) << lint.toStdString();
}

// With nothing optional set the root tag closes right after the time. The attributes have a fixed
// order, as the second check matches them as one run of text.
TEST_F(DocTest, RootWritesOptionalAttributesOnlyWhenPresent)
{
    LXDocQV doc;
    FStream plain;
    doc.toXml(plain);
    EXPECT_TRUE(plain.bytes().startsWith("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\""));
    EXPECT_TRUE(plain.bytes().contains(" date=\"2026-03-04\" time=\"15:04:05\">"));
    EXPECT_FALSE(plain.bytes().contains("version="));

    doc.setVersion(QStringLiteral("1.0"));
    doc.setLanguage(QStringLiteral("English"));
    // False is a value that was set, so it is written; leaving the attribute out depends on
    // whether a value is present, not on what it is.
    doc.setReadOnly(false);
    doc.setLandXMLId(12);
    // This is 2 to the power 32, one more than an unsigned 32-bit number can hold, so it would
    // come out as 0 if it were narrowed anywhere on the way.
    doc.setCrc(Q_INT64_C(4294967296));
    FStream full;
    doc.toXml(full);
    EXPECT_TRUE(full.bytes().contains(
        " time=\"15:04:05\" version=\"1.0\" language=\"English\" readOnly=\"false\" LandXMLId=\"12\" crc=\"4294967296\">"));
}

// Every kind of object, with text that needs escaping, is accepted by a real
// XML checker.
TEST_F(DocTest, DocumentWithEveryKindIsWellFormed)
{
    host.baseUnit = 4;
    CgPointsQV job;
    job.setName(QStringLiteral("Job <1> & \"2\""));
    // XML 1.0 does not permit character 1 in any form, not even as a reference, so escaping is not
    // enough: the writer has to keep it out of the file or xmllint refuses it. The apostrophe in
    // the name and the tab are legal but still pass through the escaping.
    addPoint(job, QStringLiteral("J'1"), QStringLiteral("1 2 3"))->setDesc(QString("tab\there") + QChar(1));
    host.job = &job;

    LXDocQV doc;
    buildSmallDocument(doc);
    addAlignment(doc, QStringLiteral("R&D"), QStringLiteral("<ramp>"));
    auto* gm = new GradeModel(doc.GetGradeModelCollection());
    gm->setName(QStringLiteral("G>1"));
    doc.GetGradeModelCollection()->append(gm);
    // This object gets no name, so if surfaces were written its start tag would look like that of
    // the figures block, and the count of 1 below would no longer hold.
    auto* surfaces = new Surfaces(doc.GetSurfacesCollection());
    doc.GetSurfacesCollection()->setAt(QStringLiteral("LandXML Surfaces"), surfaces);

    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("all.xml"));
    ASSERT_EQ(doc.SaveToFile(path, 1, 1, 1, 1, 1, 1), 1);
    const QByteArray bytes = dir.read(QStringLiteral("all.xml"));
    EXPECT_TRUE(bytes.contains("<CgPoints name=\"Job &lt;1&gt; &amp; &quot;2&quot;\">"));
    EXPECT_TRUE(bytes.contains("name=\"R&amp;D\""));
    EXPECT_FALSE(bytes.contains("<PlanFeatures")) << "plan features are never written";
    EXPECT_FALSE(bytes.contains("<Roadways")) << "roadways are never written";
    EXPECT_EQ(bytes.count("<Surfaces>"), 1) << "only the figures block; the surface switch is off";

    const QString lint = xmllintErrors(path);
    if (lint == QLatin1String("SKIP")) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    EXPECT_TRUE(lint.isEmpty()) << lint.toStdString();
}

// Both calls fail with 0: one because the target folder does not exist, the other because the path
// is empty and the host has no user file path to use instead. A failed save registers no
// background layer.
TEST_F(DocTest, SaveThatCannotWriteFailsAndKeepsTheOldFile)
{
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("keep.xml"), "old content");
    LXDocQV doc;
    EXPECT_EQ(doc.SaveToFile(dir.file(QStringLiteral("no-such-folder/x.xml")), 1, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(doc.SaveToFile(QString(), 1, 0, 0, 1, 1, 1), 0) << "no project, no user design file";
    EXPECT_EQ(dir.read(QStringLiteral("keep.xml")), QByteArray("old content"));
    EXPECT_TRUE(host.layersAdded.isEmpty());
}

// An empty path means the host's user file. The first save creates it and reports it to the host;
// the second finds it there already, so the list still has one entry.
TEST_F(DocTest, SavingToANewUserFileAddsItAsBackgroundLayerOnce)
{
    qvtest::TempFolder dir;
    host.userPath = dir.file(QStringLiteral("Site_User.xml"));
    LXDocQV doc;
    doc.BuildSceneSegments(0, 0);
    ASSERT_EQ(doc.SaveToFile(QString(), 1, 0, 0, 1, 1, 1), 1);
    ASSERT_EQ(doc.SaveToFile(QString(), 1, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(host.layersAdded, QStringList{host.userPath});
    EXPECT_TRUE(dir.read(QStringLiteral("Site_User.xml")).startsWith("<LandXML "));
    // No side file with the .saving suffix may remain beside the finished file.
    EXPECT_FALSE(QFile::exists(host.userPath + QStringLiteral(".saving")));
}

// Reports that it has observations and writes a recognisable header, so the test can see where the
// document places a survey's own output.
class SurveyWithObservations : public CSurvey
{
public:
    using CSurvey::CSurvey;
    bool hasObservations() const override { return true; }
    void WriteHeader(FStream& s) const override { s.write("<Header/>"); }
};

class SurveyHost : public TestHost
{
public:
    // Read when a survey is created. Changing it has no effect on the survey the document already
    // holds, so a ResetOsSurvey must follow.
    bool observations = false;
    CSurvey* createOsSurvey(LXDocQV* doc) override
    {
        return observations ? new SurveyWithObservations(doc) : new CSurvey(doc);
    }
};

// Uses TEST because it needs a host of its own kind, and so installs and removes it by hand. The
// host is set before the document is made, as the document's survey comes from the host.
TEST(DocSurvey, SurveyAndOsXmlRootAreWrittenOnlyWithObservations)
{
    SurveyHost h;
    setDesignHost(&h);
    LXDocQV doc;
    doc.GetOsSurvey()->setName(QStringLiteral("old"));
    // The reset returns the survey the document now holds, and the name set on the previous one is
    // gone.
    CSurvey* fresh = doc.ResetOsSurvey();
    EXPECT_EQ(fresh, doc.GetOsSurvey());
    EXPECT_TRUE(fresh->getName().isEmpty());
    // Without observations the document writes no Survey element, even though it does hold a
    // survey object.
    EXPECT_FALSE(xmlOf(doc).contains(QStringLiteral("<Survey>")));

    h.observations = true;
    doc.ResetOsSurvey()->setName(QStringLiteral("S&1"));
    const QString out = xmlOf(doc);
    // Removed as soon as the XML is in hand and ahead of the first ASSERT, which returns from the
    // function on failure and would otherwise leave a pointer to a destroyed host.
    setDesignHost(nullptr);
    const int survey = out.indexOf(QStringLiteral("<Survey><SurveyHeader name=\"S&amp;1\"></SurveyHeader></Survey>"));
    const int figures = out.indexOf(QStringLiteral("<Surfaces>"));
    const int root = out.indexOf(QStringLiteral("<OstrelLandXML xmlns="));
    // The positions fix the order of the parts: survey, then the figures block, then the extra
    // root. A missing survey gives -1 and stops the test here, before the comparisons.
    ASSERT_GE(survey, 0);
    EXPECT_LT(survey, figures);
    EXPECT_LT(figures, root);
    // The survey's header goes inside the extra root, which is the last thing before the
    // document's end tag.
    EXPECT_TRUE(out.contains(QStringLiteral("<Header/></OstrelLandXML></LandXML>")));
}

// Parcels of a file from a design program, read through the parser into the
// design classes and written back.
struct ParcelReader
{
    // These pointers say which elements are open at the moment: the start handler sets them and
    // the end handler clears them. A nested element is taken up when the pointer of its enclosing
    // element is set, so a Line outside a CoordGeom is passed over. The document itself must be
    // set before parsing starts.
    LXDocQV* doc = nullptr;
    ParcelsQV* parcels = nullptr;
    ParcelQV* parcel = nullptr;
    CoordGeomQV* geom = nullptr;
    CoordGeomType* element = nullptr;
    PointType* point = nullptr;
    QString text;

    static void start(void* u, const QString& name, const LXAttrList& attrs)
    {
        auto* r = static_cast<ParcelReader*>(u);
        // Text is cleared at each start tag, so at the end of a Start, End or Center it holds that
        // element's own characters and no white space from between the tags.
        r->text.clear();
        QString n;
        if (name == QLatin1String("Parcels")) {
            Object::xmlGetAttr(attrs, QStringLiteral("name"), n);
            r->parcels = new ParcelsQV(r->doc->GetParcelsCollection());
            r->parcels->OnStartElement(attrs);
            r->doc->GetParcelsCollection()->setAt(n, r->parcels);
        } else if (name == QLatin1String("Parcel") && r->parcels) {
            Object::xmlGetAttr(attrs, QStringLiteral("name"), n);
            r->parcel = new ParcelQV(r->parcels);
            // Created up front so that a Center found later in the parcel has a point to write
            // into.
            r->parcel->setCenter(new Center(r->parcel));
            r->parcel->OnStartElement(attrs);
            r->parcels->GetParcelMap()->setAt(n, r->parcel);
        } else if (name == QLatin1String("CoordGeom") && r->parcel) {
            r->geom = new CoordGeomQV(r->parcel);
            r->parcel->SetCoordGeom(r->geom);
        } else if ((name == QLatin1String("Line") || name == QLatin1String("Curve")) && r->geom) {
            // Line and Curve pointers have no common type in a conditional expression, so both
            // sides are cast to their base.
            r->element = name == QLatin1String("Line") ? static_cast<CoordGeomType*>(new Line(r->geom))
                                                       : static_cast<CoordGeomType*>(new Curve(r->geom));
            r->element->OnStartElement(attrs);
            r->geom->GeomList().append(r->element);
        } else if (name == QLatin1String("Start") && r->element) {
            r->point = r->element->getStart();
        } else if (name == QLatin1String("End") && r->element) {
            r->point = r->element->getEnd();
        } else if (name == QLatin1String("Center")) {
            // The same tag serves two owners. Inside a Curve it is the curve's centre; with no
            // element open the cast of null gives null and the parcel's centre is used.
            if (auto* c = dynamic_cast<Curve*>(r->element)) {
                r->point = c->getCenter();
            } else if (r->parcel) {
                r->point = r->parcel->getCenter();
            }
        }
    }
    static void end(void* u, const QString& name)
    {
        auto* r = static_cast<ParcelReader*>(u);
        if (r->point && (name == QLatin1String("Start") || name == QLatin1String("End") ||
                         name == QLatin1String("Center"))) {
            // Coordinates are complete only at the end tag. The pointer is cleared afterwards so
            // that a later end tag cannot write other text into this point.
            r->point->OnEndElement(r->text);
            r->point = nullptr;
        } else if (name == QLatin1String("Line") || name == QLatin1String("Curve")) {
            // Clearing the element is what lets a Center after the geometry reach the parcel and
            // not the last curve.
            r->element = nullptr;
        } else if (name == QLatin1String("CoordGeom")) {
            r->geom = nullptr;
        } else if (name == QLatin1String("Parcel")) {
            r->parcel = nullptr;
        } else if (name == QLatin1String("Parcels")) {
            r->parcels = nullptr;
        }
    }
    // Appends because a parser may hand over one text in several pieces; assigning would keep just
    // the last of them.
    static void chars(void* u, const QString& t) { static_cast<ParcelReader*>(u)->text += t; }
};

// Reads parcels through the parser, then saves and counts them again, so a parcel lost on either
// side shows up. The test is skipped where the shared file is absent.
TEST_F(DocTest, ParcelsOfARealFileAreWrittenBackWellFormed)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    if (folder.isEmpty() || !QFile::exists(folder + QStringLiteral("/subdivision.xml"))) {
        GTEST_SKIP() << "shared LandXML files are absent";
    }
    QFile f(folder + QStringLiteral("/subdivision.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    LXDocQV doc;
    ParcelReader reader;
    reader.doc = &doc;
    LXParser parser;
    parser.SetUserData(&reader);
    parser.SetElementHandler(&ParcelReader::start, &ParcelReader::end);
    parser.SetCharacterDataHandler(&ParcelReader::chars);
    const QByteArray all = f.readAll();
    // The whole file goes in as one block marked as final, so an unfinished document is reported
    // here as well.
    ASSERT_EQ(parser.Parse(all.constData(), int(all.size()), true), 1);

    ASSERT_EQ(doc.GetParcelsCollection()->count(), 1);
    // Taking the first entry relies on the count of 1 asserted just above.
    auto* parcels = dynamic_cast<ParcelsQV*>(doc.GetParcelsCollection()->map().first());
    ASSERT_NE(parcels, nullptr);
    EXPECT_EQ(parcels->GetParcelMap()->count(), 83);
    auto* lot1 = parcels->GetParcelMap()->findAs<ParcelQV>(QStringLiteral("Lot #1"));
    ASSERT_NE(lot1, nullptr);
    EXPECT_DOUBLE_EQ(lot1->getArea(), 41278.2994);
    ASSERT_NE(lot1->GetCoordGeom(), nullptr);
    EXPECT_FALSE(lot1->GetCoordGeom()->GeomList().isEmpty());

    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("parcels.xml"));
    // The last switch alone is on, and that is enough for the parcels to be written.
    ASSERT_EQ(doc.SaveToFile(path, 0, 0, 0, 0, 0, 1), 1);
    const QByteArray out = dir.read(QStringLiteral("parcels.xml"));
    // The space after the name keeps the enclosing Parcels element out of the count, which has to
    // equal the 83 that were read.
    EXPECT_EQ(out.count("<Parcel "), 83);
    EXPECT_TRUE(out.contains("<Parcel name=\"Lot #1\" area=\"41278.2994\">"));
    const QString lint = xmllintErrors(path);
    if (lint == QLatin1String("SKIP")) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    EXPECT_TRUE(lint.isEmpty()) << lint.toStdString();
}

} // namespace

namespace {

// One row per kind of object. The build step returns the object it stored, and the find step must
// return that same pointer, then null once the remove step has run.
struct KindCase
{
    const char* label;
    std::function<Object*(LXDocQV&)> build;
    std::function<Object*(LXDocQV&)> find;
    std::function<void(LXDocQV&)> remove;
    const char* written; // element start expected in the file; empty when never written
};

template <typename C>
void takeAndDelete(C* c, const QString& name)
{
    // Taking an object detaches it from its collection and passes ownership to the caller, so it
    // is deleted here. Deleting it while still stored would leave the collection with a dead
    // pointer.
    delete c->take(name);
}

TEST_F(DocTest, EachKindIsBuiltFoundWrittenAndRemoved)
{
    const KindCase cases[] = {
        {"alignments",
         [](LXDocQV& d) { return static_cast<Object*>(addAlignment(d, QStringLiteral("Roads"), QStringLiteral("CL"))); },
         [](LXDocQV& d) { return static_cast<Object*>(d.FindAlignment(QStringLiteral("CL"))); },
         [](LXDocQV& d) { takeAndDelete(d.GetAlignmentsCollection(), QStringLiteral("Roads")); },
         "<Alignments name=\"Roads\"><Alignment name=\"CL\" length=\"0\">"},
        {"point groups",
         [](LXDocQV& d) {
             // What is built and looked up is the point, while the remove step takes away the
             // whole group; the point must then no longer be found either.
             return static_cast<Object*>(addPoint(*addGroup(d, QStringLiteral("G")), QStringLiteral("P1"), "1 2 3"));
         },
         [](LXDocQV& d) { return static_cast<Object*>(d.FindPoint(QStringLiteral("P1"))); },
         [](LXDocQV& d) { takeAndDelete(d.GetCgPointsCollection(), QStringLiteral("G")); },
         "<CgPoints name=\"G\"><CgPoint name=\"P1\">1 2 3</CgPoint>"},
        {"parcels",
         [](LXDocQV& d) {
             auto* p = new ParcelsQV(d.GetParcelsCollection());
             p->setName(QStringLiteral("Lots"));
             d.GetParcelsCollection()->setAt(QStringLiteral("Lots"), p);
             return static_cast<Object*>(p);
         },
         [](LXDocQV& d) { return d.GetParcelsCollection()->find(QStringLiteral("Lots")); },
         [](LXDocQV& d) { takeAndDelete(d.GetParcelsCollection(), QStringLiteral("Lots")); },
         "<Parcels name=\"Lots\">"},
        {"grade models",
         [](LXDocQV& d) {
             auto* g = new GradeModel(d.GetGradeModelCollection());
             g->setName(QStringLiteral("GM"));
             d.GetGradeModelCollection()->append(g);
             return static_cast<Object*>(g);
         },
         [](LXDocQV& d) { return d.GetGradeModelCollection()->at(0); },
         [](LXDocQV& d) {
             // Grade models are kept in a list without keys, so the object is fetched by position
             // and removed by pointer. Removing does not delete it, hence the delete. Afterwards
             // at(0) on the empty list is expected to give null.
             Object* g = d.GetGradeModelCollection()->at(0);
             d.GetGradeModelCollection()->remove(g);
             delete g;
         },
         "<GradeModel name=\"GM\">"},
        {"surfaces",
         [](LXDocQV& d) {
             auto* s = new Surfaces(d.GetSurfacesCollection());
             // Name and key differ on purpose: the file shows the name Ground, while the lookup
             // uses the collection key. It appears in the output because the document is
             // serialized directly here; SaveToFile turns surfaces off.
             s->setName(QStringLiteral("Ground"));
             d.GetSurfacesCollection()->setAt(QStringLiteral("LandXML Surfaces"), s);
             return static_cast<Object*>(s);
         },
         [](LXDocQV& d) { return d.GetSurfacesCollection()->find(QStringLiteral("LandXML Surfaces")); },
         [](LXDocQV& d) { takeAndDelete(d.GetSurfacesCollection(), QStringLiteral("LandXML Surfaces")); },
         "<Surfaces name=\"Ground\">"},
        {"plan features",
         [](LXDocQV& d) {
             // Stored and found like the other kinds, but its row has no expected text, because
             // plan features do not go into the XML; the same holds for roadways below.
             auto* f = new PlanFeaturesQV(&d);
             f->setName(QStringLiteral("Walls"));
             d.GetPlanFeaturesCollection()->setAt(QStringLiteral("Walls"), f);
             return static_cast<Object*>(f);
         },
         [](LXDocQV& d) { return d.GetPlanFeaturesCollection()->find(QStringLiteral("Walls")); },
         [](LXDocQV& d) { takeAndDelete(d.GetPlanFeaturesCollection(), QStringLiteral("Walls")); }, ""},
        {"roadways",
         [](LXDocQV& d) {
             auto* r = new Roadways(d.roadways());
             r->setName(QStringLiteral("RW"));
             d.roadways()->setAt(QStringLiteral("RW"), r);
             return static_cast<Object*>(r);
         },
         [](LXDocQV& d) { return d.roadways()->find(QStringLiteral("RW")); },
         [](LXDocQV& d) { takeAndDelete(d.roadways(), QStringLiteral("RW")); }, ""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new document for each row, so one kind cannot supply the text or the object expected
        // for another.
        LXDocQV doc;
        Object* built = c.build(doc);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(c.find(doc), built);
        const QString before = xmlOf(doc);
        const QString fragment = QString::fromLatin1(c.written);
        if (fragment.isEmpty()) {
            // Neither name may appear anywhere in the output, which also rules out the object
            // being written under a different tag.
            EXPECT_FALSE(before.contains(QStringLiteral("Walls")) || before.contains(QStringLiteral("RW")));
        } else {
            EXPECT_TRUE(before.contains(fragment)) << before.toStdString();
        }
        c.remove(doc);
        EXPECT_EQ(c.find(doc), nullptr);
        // For the written kinds the text must disappear together with the object, which shows that
        // it came from that object and not from a fixed part of the document.
        if (!fragment.isEmpty()) {
            EXPECT_FALSE(xmlOf(doc).contains(fragment));
        }
    }
}

} // namespace
