/*
 * Reads real LandXML files and small in-place ones into LXDocQV documents, then checks the objects
 * against fixed numbers, against what xmllint finds in the same XML, and against a second reading
 * of a saved copy. The helpers in the unnamed namespace reduce a document to plain lists and
 * numbers, so two documents can be compared by value, not by pointer. Tests run on the ReaderTest
 * fixture, whose load and loadFile give a Loaded holding the result code and the document.
 * Pointers taken from a document are good only while that document lives. Where the shared files
 * or xmllint are absent, a test ends as skipped, not as failed.
 */
#include "ReaderSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CgPointsCollectionQV.h"
#include "design/CgPointsQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CrossSectsQV.h"
#include "design/DesignTestHost.h"
#include "design/GradeModelCollectionQV.h"
#include "design/GradeModelQV.h"
#include "design/ParcelCollectionQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/ParcelsQV.h"
#include "design/PlanFeaturesCollectionQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/SurfacesCollectionQV.h"
#include "design/ZonesQV.h"
#include "design/surface/SurfaceQV.h"
#include "support/Xmllint.h"
#include "tools/Pnt.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/Line.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"

using lxtest::Loaded;
using lxtest::ReaderTest;

namespace {

// An empty result means the shared folder is absent; callers test for it and skip. The file itself
// is not looked for here, so a wrong name shows up later as a failed load.
QString sharedFile(const char* name)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(name);
}

// What xmllint finds at an XPath of the file: a number or a text.
QString xpath(const QString& file, const QString& expr)
{
    // A failed run and an empty answer both come back as an empty string, so callers that must
    // tell them apart go through xpathCount.
    QString out;
    const int rc = qvtest::RunXmllint({QStringLiteral("--xpath"), expr, file}, &out);
    return rc == 0 ? out.trimmed() : QString();
}

// Gives -1 when xmllint gave no number, because toInt on an empty text leaves ok false. That keeps
// "could not count" apart from a true count of 0, and callers skip on the negative value.
int xpathCount(const QString& file, const QString& expr)
{
    bool ok = false;
    const int n = xpath(file, QStringLiteral("count(%1)").arg(expr)).toInt(&ok);
    return ok ? n : -1;
}

// Flattens all alignment groups into one list, in the order of the collections' maps. The
// round-trip test pairs two documents by index and so depends on that order being the same in
// both.
QList<AlignmentQV*> alignments(LXDocQV& doc)
{
    QList<AlignmentQV*> out;
    for (Object* o : doc.GetAlignmentsCollection()->map()) {
        if (auto* c = dynamic_cast<Alignments*>(o)) {
            for (Object* a : c->alignment()->map()) {
                out << dynamic_cast<AlignmentQV*>(a);
            }
        }
    }
    return out;
}

// Takes the first entry of the first profile that has one. A profile with an empty collection is
// passed over, and nullptr means no profile of the alignment has a vertical.
ProfAlignQV* firstVertical(AlignmentQV* a)
{
    for (Object* o : a->GetProfiles()->map()) {
        if (auto* p = dynamic_cast<Profile*>(o)) {
            for (Object* v : p->GetProfAlignCollection()->map()) {
                return dynamic_cast<ProfAlignQV*>(v);
            }
        }
    }
    return nullptr;
}

// Adds up the parcels of all groups, so the total does not depend on how they are divided among
// groups.
int parcelCount(LXDocQV& doc)
{
    int n = 0;
    for (Object* o : doc.GetParcelsCollection()->map()) {
        if (auto* p = dynamic_cast<ParcelsQV*>(o)) {
            n += p->GetParcelMap()->count();
        }
    }
    return n;
}

// Everything a road-tools save must keep of one alignment, as numbers.
QList<double> alignmentFingerprint(AlignmentQV* a)
{
    // The order is fixed, since lists are compared by position: length, start station, element
    // count, the kind of each element, then plan points and profile heights. Two elements, with
    // all points found and a vertical present, give 3 + 2 + 5 * 2 * 2 + 4 = 29 numbers.
    QList<double> f;
    f << a->GetLength() << a->getStaStart() << a->GetElementCount();
    for (int i = 0; i < a->GetElementCount(); ++i) {
        f << a->GetElementAt(i)->getKind();
    }
    const double start = a->getStaStart();
    // Stations are taken as shares of the length, so one set suits any alignment: with start 1000
    // and length 180, t = 0.5 asks for station 1090. The second offset of -7.5 also brings in the
    // direction of the road, which points on the line itself would not show.
    for (double t : {0.0, 0.17, 0.5, 0.83, 1.0}) {
        for (double offset : {0.0, -7.5}) {
            Pnt p;
            if (a->GetPointAtStation(&p, start + t * a->GetLength(), offset, 0)) {
                f << p.X << p.Y;
            } else {
                // One NAN stands in for two coordinates, so a point found in only one of two
                // documents normally changes the list's size as well.
                f << NAN;
            }
        }
    }
    if (ProfAlignQV* v = firstVertical(a)) {
        for (double t : {0.0, 0.3, 0.6, 0.99}) {
            // Starting from NAN makes a height that the call does not set visible as NAN. The
            // profile is asked by distance from the start, not by station, so the start station is
            // not added here.
            double z = NAN;
            v->GetElevationAtDistance(&z, t * a->GetLength());
            f << z;
        }
    }
    return f;
}

// The size check guards the indexing of b below. Being an ASSERT in a helper, it leaves only this
// function, and the calling test goes on with its next alignment.
void expectSameNumbers(const QList<double>& a, const QList<double>& b, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (int i = 0; i < a.size(); ++i) {
        // NAN equals nothing, itself included, so a value missing from both lists needs its own
        // test to count as the same.
        if (std::isnan(a[i])) {
            EXPECT_TRUE(std::isnan(b[i])) << what << " value " << i;
        } else {
            // The tolerance is relative above 1 and absolute below: 2000 may differ by 0.002,
            // while 0.5 may differ by 0.000001. A NAN in b alone fails, as no comparison with it
            // holds.
            EXPECT_NEAR(a[i], b[i], 1e-6 * std::max(1.0, std::fabs(a[i]))) << what << " value " << i;
        }
    }
}

} // namespace

// Checks fixed counts first, then the surfaces against xmllint's own count of the same file, so an
// error shared by the reader and the fixed numbers would still show there.
TEST_F(ReaderTest, SubdivisionFileGivesEveryPartThatXmllintCounts)
{
    const QString file = sharedFile("subdivision.xml");
    if (file.isEmpty()) {
        GTEST_SKIP() << "the shared LandXML files are absent";
    }
    Loaded l = loadFile(file);
    ASSERT_EQ(l.ok, 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    LXDocQV& doc = *l.doc;

    auto* points = doc.GetCgPointsCollection()->findAs<CgPointsQV>(QStringLiteral("Points"));
    ASSERT_NE(points, nullptr);
    // The group's own count and the size of its name map must agree; two points falling under one
    // name would leave the map smaller.
    EXPECT_EQ(points->getCount(), 639);
    EXPECT_EQ(points->GetNameMap().count(), 639);
    auto* p1 = dynamic_cast<CgPoint*>(points->GetNameMap().map().value(QStringLiteral("1")));
    ASSERT_NE(p1, nullptr);
    EXPECT_DOUBLE_EQ(p1->getNorthing(), 1145.99755444);
    EXPECT_DOUBLE_EQ(p1->getEasting(), -626.27773323);

    const QList<AlignmentQV*> all = alignments(doc);
    ASSERT_EQ(all.size(), 6);
    for (AlignmentQV* a : all) {
        SCOPED_TRACE(a->getName().toStdString());
        EXPECT_GT(a->GetElementCount(), 0);
        // The two getters differ only in their first letter: GetLength comes from the geometry,
        // getLength from the file's attribute. The tolerance leaves room for the digits the
        // attribute was rounded to.
        EXPECT_NEAR(a->GetLength(), a->getLength(), 1e-4) << "geometry length against the file's";
        ProfAlignQV* v = firstVertical(a);
        ASSERT_NE(v, nullptr);
        // A grade needs two profile points; with fewer there is no line to take heights from.
        EXPECT_GE(v->PVIElements().size(), 2);
    }
    EXPECT_EQ(parcelCount(doc), 83);

    SurfacesQV* set = doc.GetSurfacesCollection()->findAs<SurfacesQV>(QStringLiteral("LandXML Surfaces"));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetSurfaceCollection()->count(), 2);
    for (const QString& name : set->GetSurfaceCollection()->map().keys()) {
        SCOPED_TRACE(name.toStdString());
        auto* s = set->GetSurfaceCollection()->findAs<SurfaceQV>(name);
        ASSERT_TRUE(s && s->getDefinition() && s->getDefinition()->getPnts());
        // LandXML elements sit in a default namespace, which a plain XPath name would not match,
        // hence local-name(). The surface name goes between single quotes, so it must not hold an
        // apostrophe.
        const QString inSurface = QStringLiteral("//*[local-name()='Surface'][@name='%1']").arg(name);
        const int pCount = xpathCount(file, inSurface + QStringLiteral("//*[local-name()='P']"));
        const int fCount = xpathCount(file, inSurface + QStringLiteral("//*[local-name()='F']"));
        // The skip leaves the whole test, not just this pass of the loop. The checks above have
        // already run by then.
        if (pCount < 0) {
            GTEST_SKIP() << "xmllint is not installed";
        }
        EXPECT_EQ(s->getDefinition()->getPnts()->getP().size(), pCount);
        // A definition may hold several Faces blocks, so their lists are summed before the
        // comparison with the F elements of the whole surface.
        int faces = 0;
        for (Faces* f : s->getDefinition()->FacesMap()) {
            faces += f->Flist().size();
        }
        EXPECT_EQ(faces, fCount);
        // One point, its numbers read by xmllint: northing first.
        LXP* first = s->getDefinition()->getPnts()->getP().first();
        // The point is looked up by its id, not its position, so the order in which the reader
        // stores points does not matter.
        const QStringList text =
            xpath(file, inSurface + QStringLiteral("//*[local-name()='P'][@id='%1']/text()").arg(first->getId()))
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(text.size(), 3);
        EXPECT_DOUBLE_EQ(first->getNorthing(), text[0].toDouble());
        EXPECT_DOUBLE_EQ(first->getEasting(), text[1].toDouble());
        EXPECT_DOUBLE_EQ(first->getElevation(), text[2].toDouble());
    }
}

// Here several elements share one name, so the test checks that merging them by name loses no
// geometry.
TEST_F(ReaderTest, SurveyFileGivesItsPointsAndPlanFeatures)
{
    const QString file = sharedFile("Partridge_Survey.xml");
    if (file.isEmpty()) {
        GTEST_SKIP() << "the shared LandXML files are absent";
    }
    Loaded l = loadFile(file);
    ASSERT_EQ(l.ok, 1) << messages.join(QLatin1Char('\n')).toStdString();
    LXDocQV& doc = *l.doc;
    // Exactly one group is asserted before first() is called, which needs a map that is not empty.
    ASSERT_EQ(doc.GetCgPointsCollection()->count(), 1);
    auto* points = dynamic_cast<CgPointsQV*>(doc.GetCgPointsCollection()->map().first());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getCount(), 2896);
    EXPECT_EQ(points->GetNameMap().count(), 2896);

    ASSERT_EQ(doc.GetPlanFeaturesCollection()->count(), 1);
    auto* features = dynamic_cast<PlanFeaturesQV*>(doc.GetPlanFeaturesCollection()->map().first());
    ASSERT_NE(features, nullptr);
    // 118 PlanFeature elements under 13 names: one feature per name holds
    // the geometry of every element of that name.
    int geometries = 0;
    for (Object* o : features->GetFeatureMap().map()) {
        geometries += dynamic_cast<PlanFeatureQV*>(o)->GetCoordGeoms()->count();
    }
    EXPECT_EQ(geometries, 118);
    const QString names = QStringLiteral("//*[local-name()='PlanFeature']");
    const int elements = xpathCount(file, names);
    if (elements < 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    EXPECT_EQ(geometries, elements);
    QSet<QString> distinct;
    // xmllint prints the attributes as name="BRDD", one after another. Cutting at the quotes
    // leaves name= and BRDD in turn; pieces with an equals sign or only blanks are dropped, and
    // what stays are the values. A feature name holding an equals sign would be lost here.
    for (const QString& n : xpath(file, names + QStringLiteral("/@name")).split(QLatin1Char('"'))) {
        if (!n.trimmed().isEmpty() && !n.contains(QLatin1Char('='))) {
            distinct.insert(n);
        }
    }
    EXPECT_EQ(features->GetFeatureMap().count(), distinct.size());

    const QString text = xpath(file, QStringLiteral("//*[local-name()='CgPoint'][@name='234']/text()"));
    if (text.isEmpty()) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    const QStringList numbers = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Northing and easting are enough for this check; an elevation may follow and is not compared.
    ASSERT_GE(numbers.size(), 2);
    auto* p = dynamic_cast<CgPoint*>(points->GetNameMap().map().value(QStringLiteral("234")));
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->getNorthing(), numbers[0].toDouble());
    EXPECT_DOUBLE_EQ(p->getEasting(), numbers[1].toDouble());

    auto* brdd = dynamic_cast<PlanFeatureQV*>(features->GetFeatureMap().map().value(QStringLiteral("BRDD")));
    ASSERT_NE(brdd, nullptr);
    // Every geometry element is counted but only Line elements are counted by xmllint, so the two
    // agree only because BRDD is made of nothing but lines.
    int lines = 0;
    for (Object* g : brdd->GetCoordGeoms()->list()) {
        lines += dynamic_cast<CoordGeomQV*>(g)->GeomList().size();
    }
    EXPECT_EQ(lines, xpathCount(file, QStringLiteral("//*[local-name()='PlanFeature'][@name='BRDD']//*[local-name()='Line']")));
    auto* geometry = dynamic_cast<CoordGeomQV*>(brdd->GetCoordGeoms()->at(0));
    ASSERT_TRUE(geometry && !geometry->GeomList().isEmpty());
    auto* line = dynamic_cast<Line*>(geometry->GeomList().first());
    ASSERT_NE(line, nullptr);
    // The line start refers to a point by name instead of holding coordinates. The reference must
    // be kept, and it names the point checked above.
    EXPECT_EQ(line->getStart()->getPntRef(), QStringLiteral("234"));
}

// Compares two readings, one of the source and one of the saved copy, so digits lost or elements
// dropped by the writer show up as differing numbers.
TEST_F(ReaderTest, RoadToolsSaveOfTheSubdivisionReadsBackTheSame)
{
    const QString file = sharedFile("subdivision.xml");
    if (file.isEmpty()) {
        GTEST_SKIP() << "the shared LandXML files are absent";
    }
    Loaded first = loadFile(file);
    ASSERT_EQ(first.ok, 1);
    const QString out = dir.file(QStringLiteral("saved.xml"));
    // These six flags stand for the road-tools save in the tests here. The job export further down
    // passes the exact opposite, 0, 1, 1, 0, 0, 0.
    ASSERT_EQ(first.doc->SaveToFile(out, 1, 0, 0, 1, 1, 1), 1);

    QString lint;
    // With --noout xmllint prints no document and only tells whether the XML is well formed. A
    // negative code means it could not be run, a positive one that it found an error.
    const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), out}, &lint);
    if (rc < 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    ASSERT_EQ(rc, 0) << lint.toStdString();

    Loaded second = loadFile(out);
    ASSERT_EQ(second.ok, 1) << messages.join(QLatin1Char('\n')).toStdString();
    const QList<AlignmentQV*> before = alignments(*first.doc);
    const QList<AlignmentQV*> after = alignments(*second.doc);
    // Equal sizes make after[i] valid in the loop, and the names are compared first so that a
    // changed order is reported as such and not as a list of wrong numbers.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i]->getName(), before[i]->getName());
        expectSameNumbers(alignmentFingerprint(before[i]), alignmentFingerprint(after[i]),
                          before[i]->getName().toStdString());
    }
    // The same totals as for the source file: 83 parcels and 639 points.
    EXPECT_EQ(parcelCount(*second.doc), 83);
    auto* points = second.doc->GetCgPointsCollection()->findAs<CgPointsQV>(QStringLiteral("Points"));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetNameMap().count(), 639);
    auto* p = dynamic_cast<CgPoint*>(points->GetNameMap().map().value(QStringLiteral("15")));
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->getNorthing(), 2404.80711167);
    EXPECT_EQ(p->getCode(), QStringLiteral("RP"));
    EXPECT_EQ(second.doc->GetSurfacesCollection()->count(), 0) << "road tools write no surfaces";
}

// Staking keeps the first alignment read as its working alignment; a design
// document that is unloaded, emptied or deleted must take it along, or the
// next alignment stakeout would reach freed memory.
TEST_F(ReaderTest, StakingsWorkingAlignmentGoesWithItsDocument)
{
    const QString file = sharedFile("subdivision.xml");
    if (file.isEmpty()) {
        GTEST_SKIP() << "the shared LandXML files are absent";
    }
    // One app serves all three passes. Each pass therefore also relies on the one before having
    // cleared the working alignment, or the next document could not supply its own.
    StakeApp app;
    for (const char* how : {"unloaded", "emptied", "deleted"}) {
        SCOPED_TRACE(how);
        Loaded l = loadFile(file);
        ASSERT_EQ(l.ok, 1);
        CStkManagerBase* stake = app.StakeManagerIfMade();
        ASSERT_NE(stake, nullptr);
        const QList<AlignmentQV*> list = alignments(*l.doc);
        ASSERT_FALSE(list.isEmpty());
        Alignment* working = stake->GetWorkingAlignment();
        // Only the address is compared, so the cast reads nothing through the pointer. A null
        // working alignment fails here too.
        EXPECT_TRUE(list.contains(static_cast<AlignmentQV*>(working)));

        // A second document read meanwhile does not take the reference over,
        // and unloading it leaves the first one's alignment in place.
        Loaded other = loadFile(file);
        ASSERT_EQ(other.ok, 1);
        EXPECT_EQ(stake->GetWorkingAlignment(), working);
        other.doc->CacheUnload();
        EXPECT_EQ(stake->GetWorkingAlignment(), working);

        if (std::string(how) == "unloaded") {
            l.doc->CacheUnload();
        } else if (std::string(how) == "emptied") {
            l.doc->DeleteInternals();
        } else {
            // After this, working and the entries of list point to destroyed objects and must not
            // be followed; the check below asks only the manager.
            l.doc.reset();
        }
        EXPECT_EQ(stake->GetWorkingAlignment(), nullptr);
    }
}

// Uses a small road whose expected values can be worked out by hand, and applies the same checks
// to the document as read and as read back.
TEST_F(ReaderTest, RoadDesignWithSectionsAndTemplatesSurvivesASave)
{
    // The length attribute says 0 on purpose for the check: the geometry gives 100 for the line
    // and 80 for the curve, so the road runs from station 1000 to 1180, where the last PVI lies.
    const QByteArray road =
        "<LandXML><Units><Metric linearUnit=\"meter\"/></Units><Alignments name=\"Roads\">"
        "<Alignment name=\"Main\" staStart=\"1000\" length=\"0\"><CoordGeom>"
        "<Line><Start>5000 2000</Start><End>5100 2000</End></Line>"
        "<Curve rot=\"cw\" radius=\"200\" length=\"80\" dirStart=\"0\"><Start>5100 2000</Start></Curve>"
        "</CoordGeom><StaEquation staInternal=\"1050\" staAhead=\"2000\"/>"
        "<Profile name=\"P\"><ProfAlign name=\"FG\"><PVI>1000 100</PVI><ParaCurve length=\"40\">1080 104</ParaCurve>"
        "<PVI>1180 101</PVI></ProfAlign></Profile>"
        "<CrossSects><CrossSect sta=\"1020\" name=\"X1\"><CrossSectSurf name=\"EG\">"
        "<PntList2D>-10 99.5 0 100 10 99.4</PntList2D></CrossSectSurf></CrossSect></CrossSects>"
        "</Alignment></Alignments>"
        "<GradeModel name=\"T\"><GradeSurface name=\"Top\" alignmentRef=\"Main\"><Zones side=\"right\">"
        "<Zone priority=\"1\" staStart=\"1000\" staEnd=\"1180\" startWidth=\"3.5\" endWidth=\"3.5\" "
        "startVertValue=\"-2\" startVertType=\"slope\"><ZoneWidth staStart=\"1050\" staEnd=\"1070\" "
        "startWidth=\"3.5\" endWidth=\"5\"/></Zone></Zones></GradeSurface></GradeModel></LandXML>";
    Loaded first = load(road);
    ASSERT_EQ(first.ok, 1);
    ASSERT_EQ(first.doc->SaveToFile(dir.file(QStringLiteral("road-out.xml")), 1, 0, 0, 1, 1, 1), 1);
    QString lint;
    const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), dir.file(QStringLiteral("road-out.xml"))}, &lint);
    if (rc < 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    ASSERT_EQ(rc, 0) << lint.toStdString();
    Loaded second = loadFile(dir.file(QStringLiteral("road-out.xml")));
    ASSERT_EQ(second.ok, 1);

    // Running both documents through one body shows whether a value went wrong in reading or in
    // saving; the trace names which.
    for (Loaded* l : {&first, &second}) {
        SCOPED_TRACE(l == &first ? "read" : "read back");
        auto* c = l->doc->GetAlignmentsCollection()->findAs<Alignments>(QStringLiteral("Roads"));
        ASSERT_NE(c, nullptr);
        AlignmentQV* a = c->findAlignment(QStringLiteral("Main"));
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(a->GetLength(), 180.0, 1e-9);
        EXPECT_EQ(a->staequation()->count(), 1);
        ASSERT_EQ(a->GetCrossSects()->GetCrossSectList().size(), 1);
        auto* x = dynamic_cast<CrossSectQV*>(a->GetCrossSects()->GetCrossSectList()[0]);
        ASSERT_TRUE(x && x->GetSurfaceCollection()->count() == 1);
        auto* surf = dynamic_cast<CrossSectSurfQV*>(x->GetSurfaceCollection()->at(0));
        ASSERT_TRUE(surf && surf->getPntList2D().size() == 1);
        // The list is kept flat, as offset and elevation in turn: three points make six numbers.
        EXPECT_EQ(surf->getPntList2D()[0]->values(), (QList<double>{-10, 99.5, 0, 100, 10, 99.4}));
        ProfAlignQV* v = firstVertical(a);
        ASSERT_NE(v, nullptr);
        double z = 0;
        // Distance 0 is station 1000 and distance 180 is station 1180, the first and last PVI. The
        // parabola, 40 long around 1080, reaches neither, so the heights are exactly those
        // written.
        ASSERT_TRUE(v->GetElevationAtDistance(&z, 0.0));
        EXPECT_NEAR(z, 100.0, 1e-9);
        ASSERT_TRUE(v->GetElevationAtDistance(&z, 180.0));
        EXPECT_NEAR(z, 101.0, 1e-9);

        ASSERT_EQ(l->doc->GetGradeModelCollection()->count(), 1);
        auto* model = dynamic_cast<GradeModelQV*>(l->doc->GetGradeModelCollection()->at(0));
        ASSERT_TRUE(model && model->GetSurfaceCollection()->count() == 1);
        auto* top = dynamic_cast<GradeSurfaceQV*>(model->GetSurfaceCollection()->map().first());
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getName(), QStringLiteral("Top"));
        ASSERT_EQ(top->GetZonesCollection()->count(), 1);
        auto* side = dynamic_cast<ZonesQV*>(top->GetZonesCollection()->at(0));
        ASSERT_TRUE(side && side->zone().size() == 1);
        // The attribute side="right" is read as 1.
        EXPECT_EQ(side->getSide(), 1);
        // Station 1060 lies halfway along the widening from 1050 to 1070, so the width is 3.5 +
        // 0.5 * (5 - 3.5) = 4.25. The station is the internal one; by the station equation at 1050
        // it would be called 2010.
        EXPECT_DOUBLE_EQ(side->zone()[0]->getWidthAtSta(1060.0), 4.25);
    }
}

TEST_F(ReaderTest, SavingOverADesignFileKeepsTheOldOneBeside)
{
    Loaded l = load("<LandXML><Alignments><Alignment name=\"A\"/></Alignments><Roadways><Roadway/></Roadways></LandXML>",
                    QStringLiteral("site.xml"));
    ASSERT_EQ(l.ok, 1);
    // Has to be read before the first save, which replaces this file.
    const QByteArray original = dir.read(QStringLiteral("site.xml"));
    const QString path = dir.file(QStringLiteral("site.xml"));
    ASSERT_EQ(l.doc->SaveToFile(path, 1, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(dir.read(QStringLiteral("site_bak1.xml")), original) << "the roadways the writer drops stay there";
    // The name with 1 is taken by now, so the second save must go on to 2 instead of writing over
    // the first copy.
    ASSERT_EQ(l.doc->SaveToFile(path, 1, 0, 0, 1, 1, 1), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("site_bak2.xml"))));
    // The space matters: the source began with <LandXML> and no attributes, so this holds only
    // once the file has been replaced.
    EXPECT_TRUE(dir.read(QStringLiteral("site.xml")).startsWith("<LandXML "));

    // The user design file is the program's own: replaced without a copy.
    host.userPath = dir.file(QStringLiteral("Job_User.xml"));
    // The first call gives no path and the second names the user file outright; neither may leave
    // a numbered copy.
    ASSERT_EQ(l.doc->SaveToFile(QString(), 1, 0, 0, 1, 1, 1), 1);
    ASSERT_EQ(l.doc->SaveToFile(host.userPath, 1, 0, 0, 1, 1, 1), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Job_User_bak1.xml"))));
}

// A save that cannot create files must return 0 and leave the folder as it was, with no half-made
// backup.
TEST_F(ReaderTest, ASaveIntoAFolderThatRefusesFilesKeepsTheOriginal)
{
    qvtest::TempFolder folder;
    folder.write(QStringLiteral("site.xml"), "<LandXML/>");
    LXDocQV doc;
    // Comes after the write above, which needs a folder that still takes files. Declared after
    // folder, the lock is also destroyed before it.
    qvtest::UnwritableFolder lock(folder.path());
    if (!lock.made()) {
        GTEST_SKIP() << "this file system cannot refuse new files";
    }
    EXPECT_EQ(doc.SaveToFile(folder.file(QStringLiteral("site.xml")), 1, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(folder.read(QStringLiteral("site.xml")), QByteArray("<LandXML/>"));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("site_bak1.xml"))));
}

// The loaded design has an alignment and a point group of its own, so anything of them in the
// export shows that design data leaked in.
TEST_F(ReaderTest, JobExportWritesTheJobPointsAndFiguresOnly)
{
    Loaded design = load("<LandXML><Alignments><Alignment name=\"A\"/></Alignments>"
                         "<CgPoints name=\"Design\"><CgPoint name=\"D1\">1 1 1</CgPoint></CgPoints></LandXML>");
    ASSERT_EQ(design.ok, 1);
    CgPointsQV job;
    job.setName(QStringLiteral("Job 7"));
    // Each point gets three different whole numbers: point 2 is 1002, 498, 20. Swapped northing
    // and easting could not pass unnoticed.
    for (int i = 1; i <= 3; ++i) {
        auto* p = new CgPoint(&job);
        p->setName(QString::number(i));
        p->setNorthing(1000.0 + i);
        p->setEasting(500.0 - i);
        p->setElevation(10.0 * i);
        job.GetNameMap().map().insert(p->getName(), p);
    }
    // The host holds a plain pointer to a local object, so it is cleared right after the save; the
    // host outlives this test body.
    host.job = &job;
    const QString out = dir.file(QStringLiteral("export.xml"));
    ASSERT_EQ(design.doc->SaveToFile(out, 0, 1, 1, 0, 0, 0), 1);
    host.job = nullptr;

    QString lint;
    const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), out}, &lint);
    if (rc < 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    ASSERT_EQ(rc, 0) << lint.toStdString();
    EXPECT_EQ(xpathCount(out, QStringLiteral("//*[local-name()='Alignment']")), 0);
    EXPECT_EQ(xpathCount(out, QStringLiteral("//*[local-name()='CgPoints']")), 1) << "the job's group only";
    // Wrapped in string() so that xmllint prints the bare value, not the attribute with its name
    // and quotes.
    EXPECT_EQ(xpath(out, QStringLiteral("string(//*[local-name()='Surface']/@desc)")), designText(27641));

    Loaded back = loadFile(out);
    ASSERT_EQ(back.ok, 1);
    auto* points = back.doc->GetCgPointsCollection()->findAs<CgPointsQV>(QStringLiteral("Job 7"));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->GetNameMap().count(), 3);
    auto* p2 = dynamic_cast<CgPoint*>(points->GetNameMap().map().value(QStringLiteral("2")));
    ASSERT_NE(p2, nullptr);
    // Exact equality is fair here: these whole numbers have exact double values, so writing and
    // reading them must not change a digit.
    EXPECT_EQ(p2->getNorthing(), 1002.0);
    EXPECT_EQ(p2->getEasting(), 498.0);
    EXPECT_EQ(p2->getElevation(), 20.0);
    SurfacesQV* set = back.doc->GetSurfacesCollection()->findAs<SurfacesQV>(QStringLiteral("LandXML Surfaces"));
    ASSERT_NE(set, nullptr);
    // The surface is expected although the job above was given points only.
    EXPECT_NE(set->GetSurfaceCollection()->find(QStringLiteral("Job 7")), nullptr) << "figures block, named after the job";
}
