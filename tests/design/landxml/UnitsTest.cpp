// A LandXML file in feet read into a job of another unit: every length and
// coordinate is in the job's unit once read (the alignment, its elements,
// its profile, the design points and the surface points), the document then
// declares the job's unit, and a file in the job's own unit, or a job of no
// known unit, is taken as it stands. A python3 reading of the file the
// document writes checks the converted figures against the source.
#include "ReaderSupport.h"

#include <QProcess>

#include <cmath>

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CgPointsCollectionQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/SurfacesCollectionQV.h"
#include "design/landxml/LandXMLUnitScale.h"
#include "design/surface/SurfaceQV.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/PVI.h"
#include "tools/lx/Units.h"
#include "tools/lx/UnitsCollection.h"
#include "tools/lx/Definition.h"
#include "support/Xmllint.h"

namespace {

constexpr double kUsFoot = 1200.0 / 3937.0;
constexpr double kFoot = 0.3048;

class UnitsHost : public lxtest::ReaderHost
{
public:
    int baseUnit = 1;
    int jobBaseLengthUnit() const override { return baseUnit; }
};

class FileUnits : public ::testing::Test
{
protected:
    void SetUp() override { setDesignHost(&host); }
    void TearDown() override { setDesignHost(nullptr); }
    std::unique_ptr<LXDocQV> read(const char* fixture, Units* declared = nullptr)
    {
        QString error;
        auto doc = LandXML::LoadDocument(qvtest::dataFile(QStringLiteral("design/") + fixture), declared, &error);
        EXPECT_NE(doc, nullptr) << error.toStdString();
        return doc;
    }
    UnitsHost host;
    qvtest::TempFolder dir;
};

AlignmentQV* mainRoad(LXDocQV& doc)
{
    auto* group = doc.GetAlignmentsCollection()->findAs<Alignments>(QStringLiteral("Roads"));
    return group ? group->findAlignment(QStringLiteral("Main")) : nullptr;
}

const LXP* surfacePoint(LXDocQV& doc, const char* surface, qint64 id)
{
    auto* set = doc.GetSurfacesCollection()->findAs<SurfacesQV>(QStringLiteral("LandXML Surfaces"));
    auto* s = set ? set->GetSurfaceCollection()->findAs<SurfaceQV>(QString::fromLatin1(surface)) : nullptr;
    const Definition* d = s ? s->getDefinition() : nullptr;
    return d && d->getPnts() ? d->getPnts()->getP().value(id, nullptr) : nullptr;
}

// Job units per file unit, and what the document declares afterwards.
struct Case
{
    const char* fixture;
    int jobBaseUnit;
    double factor;       // job units per file unit
    double declaredScale; // metres per unit the document then declares
};

} // namespace

TEST_F(FileUnits, EveryLengthOfAFeetFileIsInTheJobsUnitOnceRead)
{
    const Case cases[] = {
        {"road_us_survey_feet.xml", 1, kUsFoot, 1.0},
        {"road_international_feet.xml", 1, kFoot, 1.0},
        {"road_us_survey_feet.xml", 2, kUsFoot / kFoot, kFoot}, // the two feet differ by 2 ppm
        {"road_us_survey_feet.xml", 4, 1.0, kUsFoot},           // the job's own unit
        {"road_international_feet.xml", 0, 1.0, kFoot},         // a job of no known unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " in job unit " + std::to_string(c.jobBaseUnit));
        host.baseUnit = c.jobBaseUnit;
        Units declared;
        std::unique_ptr<LXDocQV> doc = read(c.fixture, &declared);
        ASSERT_NE(doc, nullptr);
        const double k = c.factor;
        // The file's own declaration still reaches the caller, for the
        // question of the background layers.
        EXPECT_NEAR(declared.getLinearScale(), std::strstr(c.fixture, "us_") ? kUsFoot : kFoot, 1e-15);
        ASSERT_GT(doc->units()->count(), 0);
        EXPECT_NEAR(doc->units()->first()->getLinearScale(), c.declaredScale, 1e-15);

        AlignmentQV* road = mainRoad(*doc);
        ASSERT_NE(road, nullptr);
        EXPECT_NEAR(road->GetLength(), 773.58 * k, 1e-6);
        EXPECT_NEAR(road->getStaStart(), 1000.0 * k, 1e-9);
        // North along the line, then round the curve of radius 300 feet.
        Pnt p;
        ASSERT_EQ(road->GetPointAtStation(&p, 1250.0 * k, 0.0, 1), 1);
        EXPECT_NEAR(p.GetY(), 5250.0 * k, 1e-6);
        EXPECT_NEAR(p.GetX(), 2000.0 * k, 1e-6);
        ASSERT_EQ(road->GetPointAtStation(&p, 1773.58 * k, 0.0, 0), 1); // the end, by a rounding either side
        EXPECT_NEAR(p.GetY(), 5737.206651571639 * k, 1e-6);
        EXPECT_NEAR(p.GetX(), 2116.3345311437906 * k, 1e-6);
        auto* geometry = road->GetCoordGeoms()->GetFirst();
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->GeomList().size(), 2);
        auto* curve = dynamic_cast<CurveQV*>(geometry->GeomList()[1]);
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(curve->getRadius(), 300.0 * k, 1e-9);

        auto* profile = road->GetProfiles()->findAs<Profile>(QStringLiteral("Main"));
        ASSERT_NE(profile, nullptr);
        auto* fg = profile->GetProfAlignCollection()->findAs<ProfAlignQV>(QStringLiteral("FG"));
        ASSERT_NE(fg, nullptr);
        ASSERT_EQ(fg->PVIElements().size(), 2);
        EXPECT_NEAR(fg->PVIElements()[1]->getStation(), 1773.58 * k, 1e-9);
        EXPECT_NEAR(fg->PVIElements()[1]->getElevation(), 115.4716 * k, 1e-9);

        const CgPoint* t1 = doc->FindPoint(QStringLiteral("T1"));
        ASSERT_NE(t1, nullptr);
        EXPECT_NEAR(t1->getNorthing(), 5100.0 * k, 1e-9);
        EXPECT_NEAR(t1->getEasting(), 2010.0 * k, 1e-9);
        EXPECT_NEAR(t1->getElevation(), 101.5 * k, 1e-9);

        const LXP* corner = surfacePoint(*doc, "Pad", 5);
        ASSERT_NE(corner, nullptr);
        EXPECT_NEAR(corner->getNorthing(), 100.0 * k, 1e-9);
        EXPECT_NEAR(corner->getEasting(), 50.0 * k, 1e-9);
        EXPECT_NEAR(corner->getElevation(), 10.0 * k, 1e-9);
    }
}

// Attributes that are not lengths stay as written: angles, slopes in
// percent, a spiral's infinite radius; a zone's vertical value is a length
// only when its type says offset; areas go by the square.
TEST_F(FileUnits, OnlyLengthsAreaAndVolumeAttributesScale)
{
    LandXMLUnitScale scale;
    scale.Set(kFoot, 1);
    ASSERT_NEAR(scale.Factor(), kFoot, 1e-15);
    struct AttrCase
    {
        int kind;
        const char* name;
        const char* value;
        double expected; // NAN: the text stays as it was
    };
    const AttrCase cases[] = {
        {LXK_Spiral, "radiusStart", "INF", NAN},
        {LXK_Spiral, "radiusEnd", "200", 200 * kFoot},
        {LXK_Spiral, "theta", "5.7", NAN},
        {LXK_Curve, "delta", "52.25", NAN},
        {LXK_Curve, "radius", "300", 300 * kFoot},
        {LXK_Line, "dir", "90", NAN},
        {LXK_StaEquation, "staAhead", "1200", 1200 * kFoot},
        {LXK_StaEquation, "staIncrement", "increasing", NAN},
        {LXK_Parcel, "area", "1000", 1000 * kFoot * kFoot},
        {LXK_CrossSect, "volumeCut", "10", 10 * kFoot * kFoot * kFoot},
        {LXK_CgPoint, "name", "100", NAN},
    };
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LXAttrList out = scale.Attributes(c.kind, {{QString::fromLatin1(c.name), QString::fromLatin1(c.value)}});
        ASSERT_EQ(out.size(), 1);
        if (std::isnan(c.expected))
            EXPECT_EQ(out[0].value, QString::fromLatin1(c.value));
        else
            EXPECT_NEAR(out[0].value.toDouble(), c.expected, 1e-9);
    }
    const LXAttrList zone = scale.Attributes(LXK_Zone, {{"startVertType", "offset"},
                                                        {"startVertValue", "-0.5"},
                                                        {"endVertType", "slope"},
                                                        {"endVertValue", "-2"},
                                                        {"startWidth", "12"}});
    EXPECT_NEAR(zone[1].value.toDouble(), -0.5 * kFoot, 1e-12);
    EXPECT_EQ(zone[3].value, QStringLiteral("-2"));
    EXPECT_NEAR(zone[4].value.toDouble(), 12 * kFoot, 1e-12);
    EXPECT_EQ(scale.Text(QStringLiteral(" 10\t20  abc ")), QString::number(10 * kFoot, 'g', 17) + " "
                                                              + QString::number(20 * kFoot, 'g', 17) + " abc");
}

// The document written after a feet file was read into a job of another
// unit declares the job's unit and holds the file's numbers times the
// factor: python3 reads both files and compares every point, element end,
// profile point and length, and the superelevation kept as it was read:
// its stations scale, its cross slope stays (the writer leaves surfaces
// out). xmllint then checks the written file against itself: every
// superelevation station lies on the road it belongs to.
TEST_F(FileUnits, TheWrittenDocumentHoldsTheFileTimesTheFactorByPython)
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xml.etree.ElementTree")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "python3 is not installed";
    const char* check = R"PY(
import sys, xml.etree.ElementTree as ET
src, out, k, system, unit = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5]
def strip(e):
    for x in e.iter():
        x.tag = x.tag.split('}')[-1]
    return e
a, b = strip(ET.parse(src).getroot()), strip(ET.parse(out).getroot())
bad = []
declared = b.find('Units/' + system)
if declared is None or declared.get('linearUnit') != unit:
    bad.append('units: %r' % [(u.tag, u.get('linearUnit')) for u in b.find('Units')])
def nums(t):
    return [float(v) for v in (t or '').split()]
def near(x, y):
    return abs(x - y) <= 1e-6 * max(1.0, abs(y))
pairs = [('CgPoints/CgPoint', None), ('.//Line/Start', None), ('.//Line/End', None),
         ('.//Curve/Center', None), ('.//Curve/End', None), ('.//PVI', None),
         ('.//Superelevation/BeginRunoutSta', None), ('.//Superelevation/BeginRunoffSta', None),
         ('.//Superelevation/FullSuperSta', None)]
for path, _ in pairs:
    xs, ys = a.findall(path), b.findall(path)
    if len(xs) != len(ys) or not xs:
        bad.append('%s: %d against %d' % (path, len(xs), len(ys)))
        continue
    for x, y in zip(xs, ys):
        for u, v in zip(nums(x.text), nums(y.text)):
            if not near(v, u * k):
                bad.append('%s: %r for %r' % (path, v, u * k))
for path, attr in [('.//Alignment', 'length'), ('.//Alignment', 'staStart'), ('.//Curve', 'radius'),
                   ('.//Superelevation', 'staStart'), ('.//Superelevation', 'staEnd')]:
    xs, ys = a.findall(path), b.findall(path)
    if len(xs) != len(ys) or not xs:
        bad.append('%s@%s: %d against %d' % (path, attr, len(xs), len(ys)))
    for x, y in zip(xs, ys):
        if not near(float(y.get(attr)), float(x.get(attr)) * k):
            bad.append('%s@%s: %s' % (path, attr, y.get(attr)))
for x, y in zip(a.findall('.//FullSuperelev'), b.findall('.//FullSuperelev')):
    if nums(y.text) != nums(x.text):
        bad.append('FullSuperelev is a slope, not a length: %r' % y.text)
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)PY";
    struct WrittenCase
    {
        const char* fixture;
        int jobBaseUnit;
        double factor; // job units per file unit
        const char* system;
        const char* linearUnit;
    };
    const WrittenCase cases[] = {
        {"road_us_survey_feet.xml", 1, kUsFoot, "Metric", "meter"},
        {"road_international_feet.xml", 1, kFoot, "Metric", "meter"},
        {"road_international_feet.xml", 4, kFoot / kUsFoot, "Imperial", "USSurveyFoot"},
        {"road_us_survey_feet.xml", 2, kUsFoot / kFoot, "Imperial", "foot"},
        {"road_us_survey_feet.xml", 4, 1.0, "Imperial", "USSurveyFoot"},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " in job unit " + std::to_string(c.jobBaseUnit));
        host.baseUnit = c.jobBaseUnit;
        std::unique_ptr<LXDocQV> doc = read(c.fixture);
        ASSERT_NE(doc, nullptr);
        const QString out = dir.file(QStringLiteral("written.xml"));
        ASSERT_EQ(doc->SaveToFile(out, 1, 0, 0, 1, 0, 0), 1);
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(check), qvtest::dataFile(QStringLiteral("design/") + c.fixture),
                  out, QString::number(c.factor, 'g', 17), QString::fromLatin1(c.system), QString::fromLatin1(c.linearUnit)});
        ASSERT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardOutput().toStdString()
                                    << py.readAllStandardError().toStdString();

        QString lint;
        const int code = qvtest::RunXmllint({QStringLiteral("--noout"), out}, &lint);
        if (code == -1)
            GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
        ASSERT_EQ(code, 0) << lint.toStdString();
        const QString road = QStringLiteral("//*[local-name()='Alignment'][@name='Main']");
        const QString start = QStringLiteral("number(%1/@staStart)").arg(road);
        const QString end = QStringLiteral("(%1 + number(%2/@length))").arg(start, road);
        const QString stations = road + QStringLiteral("/*[local-name()='Superelevation']/@*[starts-with(name(), 'sta')]"
                                                       " | %1/*[local-name()='Superelevation']/*[substring(local-name(),"
                                                       " string-length(local-name()) - 2) = 'Sta']").arg(road);
        QString onRoad, offRoad;
        ASSERT_TRUE(qvtest::XmllintXPath(out, QStringLiteral("count(%1)").arg(stations), &onRoad));
        EXPECT_EQ(onRoad, QStringLiteral("5"));
        // A little slack for the written digits.
        ASSERT_TRUE(qvtest::XmllintXPath(
            out, QStringLiteral("count((%1)[number(.) < %2 - 1e-6 or number(.) > %3 + 1e-6])").arg(stations, start, end),
            &offRoad));
        EXPECT_EQ(offRoad, QStringLiteral("0")) << "superelevation stations off the road";
    }
}
