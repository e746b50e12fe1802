// The OsXML survey classes: code tables, scan file names, distance range,
// owning lists, attribute look-up and the two XML blocks, checked by xmllint.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "exchange/osxml/OsXml.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"
#include "tools/lx/LXStream.h"

namespace {

// T is deduced from both arguments, and they must agree. For a method declared in a base class,
// name the type in the call, as with xmlOf<Object> below.
template <class T>
QString xmlOf(const T& o, void (T::*write)(FStream&) const)
{
    FStream s;
    (o.*write)(s);
    return QString::fromUtf8(s.bytes());
}

// The number in the nth attribute of that name, counted from 0 over the whole text. If there are
// too few, the NaN returned makes any EXPECT_NEAR on it fail, so a missing attribute cannot pass
// for 0.
double attrNumber(const QString& xml, const QString& attr, int nth = 0)
{
    // The leading blank makes the name match whole: without it, "name" would also be found at the
    // end of a longer attribute name.
    QRegularExpression re(QLatin1Char(' ') + attr + QStringLiteral("=\"([^\"]*)\""));
    auto it = re.globalMatch(xml);
    for (int i = 0; it.hasNext(); ++i) {
        const auto m = it.next();
        if (i == nth)
            return m.captured(1).toDouble();
    }
    return std::nan("");
}

// Names of the attributes of the first element with that name, in order.
QStringList attrOrder(const QString& xml, const QString& element)
{
    // The blank after the name keeps "Scan" from matching "ScanDefinition" or "ScanAreaPolygon".
    const qsizetype start = xml.indexOf(QLatin1Char('<') + element + QLatin1Char(' '));
    // The tag is taken to end at the first ">", so this works only for elements whose attribute
    // values hold no bare ">".
    const qsizetype end = xml.indexOf(QLatin1Char('>'), start);
    QStringList names;
    QRegularExpression re(QStringLiteral(" ([A-Za-z:]+)=\""));
    auto it = re.globalMatch(xml.mid(start, end - start));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

// A scan that tells when it is deleted.
class CountedScan : public COsScan
{
public:
    CountedScan(QStringList* log, const QString& name) : m_log(log) { SetName(name); }
    // The base part still exists while this destructor runs, so GetName is valid here. The log is
    // not owned and has to outlive the scan.
    ~CountedScan() override { *m_log << GetName(); }

private:
    QStringList* m_log;
};

// Creates the survey and the collection only; the test that uses it saves a document and reads no
// points, so addOsPoint is not overridden.
class OsXmlHost : public DesignHost
{
public:
    CSurvey* createOsSurvey(LXDocQV* doc) override { return NewOsSurvey(doc); }
    Object* createOsPointCollection(LXDocQV* doc) override { return NewOsPointCollection(doc); }
};

} // namespace

TEST(OsScan, CodeTables)
{
    struct Case { int code; const char* area; const char* mode; const char* rate; };
    // The three tables differ in length. Code 2 is a known area and rate but has no mode. An
    // unknown code gives an empty area and mode, but the word "Invalid" as rate.
    const Case cases[] = {
        {0, "ScanAreaRectangular", "Continuous", "Full"},
        {1, "ScanAreaFullDome", "StopNGo", "Middle"},
        {2, "ScanAreaPolygon", "", "Low"},
        {3, "ScanAreaHzV", "", "Adaptive"},
        {7, "", "", "Invalid"},
        {-1, "", "", "Invalid"},
    };
    for (const Case& c : cases) {
        COsScan scan;
        scan.SetAreaType(c.code);
        scan.SetScanMode(c.code);
        scan.SetScanRate(c.code);
        EXPECT_EQ(scan.GetAreaType(), QString::fromLatin1(c.area)) << c.code;
        EXPECT_EQ(scan.GetScanMode(), QString::fromLatin1(c.mode)) << c.code;
        EXPECT_EQ(scan.GetScanRate(), QString::fromLatin1(c.rate)) << c.code;
    }
    // The raw file's scan types are numbered otherwise than the areas.
    const int areas[] = {0, 2, 1, 3, 0, 0};
    // Types 1 and 2 change places (1 becomes area 2, 2 becomes area 1), 0 and 3 stay, and the
    // unknown types 4 and -1 fall back to area 0.
    const int types[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ScanTypeToAreaCode(types[i]), areas[i]) << types[i];
}

TEST(OsScan, FileNameKeepsTheBareName)
{
    struct Case { const char* path; const char* name; };
    // Both kinds of slash end a folder, but one at the very start stays in the name: "/x.txt"
    // gives "/x". Only the last extension goes, so "scan.v2.xyz" gives "scan.v2". A dot that
    // starts the name begins no extension, nor does one in a folder name, as "a.b/c" shows. Quote
    // marks are dropped.
    const Case cases[] = {
        {"\\Data\\Scans\\Job1_3.xyz", "Job1_3"},
        {"/home/user/scans/Job1_4.pts", "Job1_4"},
        {"C:\\mixed/dir\\scan.v2.xyz", "scan.v2"},
        {".hidden", ".hidden"},
        {"\\x.txt", "\\x"},
        {"/x.txt", "/x"},
        {"dir\\.hidden", ".hidden"},
        {"a.b/c", "c"},
        {"a.b/\"c\"", "c"},
        {"\"quoted\".xyz", "quoted"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        COsScan scan;
        scan.SetScanFile(QString::fromLatin1(c.path));
        EXPECT_EQ(scan.GetScanFile(), QString::fromLatin1(c.name)) << c.path;
    }
}

TEST(OsScan, DistancesOutsideTheRangeAreRefused)
{
    struct Case { double value; int refused; double stored; };
    // Both ends of the range, 0 and 90000, are allowed. NaN needs its own row because every
    // ordered comparison with it is false, so a test for "too small or too large" alone would let
    // it through.
    const Case cases[] = {
        {0.0, 0, 0.0},         {90000.0, 0, 90000.0}, {12.5, 0, 12.5},
        {90000.001, 1, 0.0},   {-0.001, 1, 0.0},      {std::nan(""), 1, 0.0},
        {INFINITY, 1, 0.0},
    };
    for (const Case& c : cases) {
        COsScan scan;
        // Starting from 5 and 6 shows that a refused value really resets the field; on a fresh
        // scan a 0.0 would prove nothing.
        ASSERT_EQ(scan.SetMinDistance(5.0), 0);
        ASSERT_EQ(scan.SetMaxDistance(6.0), 0);
        // The setters do not check against each other: a minimum of 90000 is accepted while the
        // maximum is still 6.
        EXPECT_EQ(scan.SetMinDistance(c.value), c.refused) << c.value;
        EXPECT_EQ(scan.SetMaxDistance(c.value), c.refused) << c.value;
        EXPECT_EQ(scan.GetMinDistance(), c.stored) << "a refused value leaves 0.0, not the old one";
        EXPECT_EQ(scan.GetMaxDistance(), c.stored) << c.value;
    }
}

TEST(OsLists, AddRefusesNullAndListsDeleteLastFirst)
{
    // Declared outside the inner block, because the scans write to it while the list is being
    // destroyed.
    QStringList deleted;
    {
        COsScanCollection scans;
        EXPECT_EQ(scans.GetAt(0), nullptr);
        EXPECT_EQ(scans.Add(nullptr), 0);
        EXPECT_EQ(scans.GetCount(), 0);
        auto* a = new CountedScan(&deleted, QStringLiteral("a"));
        EXPECT_EQ(scans.Add(a), 1);
        // Add returns 1 for success, not the new count: the second scan gives 1 as well.
        EXPECT_EQ(scans.Add(new CountedScan(&deleted, QStringLiteral("b"))), 1);
        EXPECT_EQ(scans.GetCount(), 2);
        EXPECT_EQ(scans.GetAt(0), a);
        // With two scans the valid indexes are 0 and 1; anything outside gives null, so callers
        // may test the pointer instead of the range.
        EXPECT_EQ(scans.GetAt(2), nullptr);
        EXPECT_EQ(scans.GetAt(-1), nullptr);
    }
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    deleted.clear();
    {
        // A set-up owns its scans; the survey owns its set-ups.
        COsSurvey survey;
        // Only the survey is a local here. Its end must delete the set-up, and the set-up its
        // scan; exactly one "s" in the log shows that the scan was deleted once.
        auto* setup = new COsInstrumentSetup;
        setup->GetScans().Add(new CountedScan(&deleted, QStringLiteral("s")));
        survey.GetInstrumentSetups().Add(setup);
    }
    EXPECT_EQ(deleted, QStringList{QStringLiteral("s")});

    COsPointCollection points;
    EXPECT_EQ(points.Add(nullptr), 0);
    auto* p = new COsPoint;
    p->SetCode(QStringLiteral("TREE"));
    EXPECT_EQ(points.Add(p), 1);
    EXPECT_EQ(points.GetAt(0)->GetCode(), QStringLiteral("TREE"));
    EXPECT_EQ(xmlOf<Object>(points, &Object::toXml), QString()) << "points read from a file are never written";
}

TEST(OsXmlAttribute, FirstMatchIgnoringCase)
{
    // Two names that differ only in case, so the look-up for "n" could take either; the first in
    // list order, 100.5, has to win.
    const LXAttrList attrs = {{QStringLiteral("uniqueID"), QStringLiteral("P1")},
                              {QStringLiteral("N"), QStringLiteral("100.5")},
                              {QStringLiteral("n"), QStringLiteral("200")}};
    QString out = QStringLiteral("kept");
    EXPECT_EQ(GetXmlAttribute(out, QStringLiteral("UNIQUEID"), attrs), 1);
    EXPECT_EQ(out, QStringLiteral("P1"));
    EXPECT_EQ(GetXmlAttribute(out, QStringLiteral("n"), attrs), 1);
    EXPECT_EQ(out, QStringLiteral("100.5")) << "the first of two";
    // Set again so that the failed look-up below can show that it leaves the caller's text alone.
    // Callers may therefore put a default in before they ask.
    out = QStringLiteral("kept");
    EXPECT_EQ(GetXmlAttribute(out, QStringLiteral("code"), attrs), 0);
    EXPECT_EQ(out, QStringLiteral("kept"));
    EXPECT_EQ(GetXmlAttribute(out, QStringLiteral("code"), LXAttrList()), 0);
}

TEST(OsXmlWriter, SetupAttributesAndInstrumentPoint)
{
    CInstrumentSetup plain;
    plain.SetSetupId(3);
    plain.SetStationName(QStringLiteral("S1"));
    plain.SetInstrumentHeight(1.5);
    plain.SetTimeStamp(QStringLiteral("2011-03-15T14:05:09"));
    // The whole text is compared, so a change in attribute order or spacing shows here. The ID
    // gets the prefix "TPSSetupID_", and the station name appears twice, the second time as the
    // point reference.
    EXPECT_EQ(xmlOf(plain, &CInstrumentSetup::toXml),
              QStringLiteral("<InstrumentSetup id=\"TPSSetupID_3\" stationName=\"S1\" instrumentHeight=\"1.5\">"
                             "<InstrumentPoint pntRef=\"S1\" timeStamp=\"2011-03-15T14:05:09\"/></InstrumentSetup>"))
        << "no orientation, no position: no azimuth and an empty point";

    // Each step adds one value to the same set-up: northing alone still gives an empty point,
    // northing and easting give two numbers, and the elevation becomes an optional third.
    plain.SetNorthing(100.25);
    EXPECT_TRUE(xmlOf(plain, &CInstrumentSetup::toXml).contains(QStringLiteral("\"/></InstrumentSetup>")))
        << "a northing alone is no position";
    plain.SetEasting(200.5);
    plain.SetOrientationAzimuth(90.5);
    const QString xml = xmlOf(plain, &CInstrumentSetup::toXml);
    EXPECT_EQ(attrOrder(xml, QStringLiteral("InstrumentSetup")),
              (QStringList{"id", "stationName", "instrumentHeight", "orientationAzimuth"}));
    EXPECT_TRUE(xml.contains(QStringLiteral(">100.25 200.5</InstrumentPoint></InstrumentSetup>"))) << xml.toStdString();
    plain.SetElevation(10.0);
    EXPECT_TRUE(xmlOf(plain, &CInstrumentSetup::toXml).contains(QStringLiteral(">100.25 200.5 10</InstrumentPoint>")));
}

TEST(OsXmlWriter, ScanDefinitionAnglesAndAttributeOrder)
{
    COsScan scan;
    scan.SetName(QStringLiteral("2_1"));
    // The area type also chooses the element name, here ScanAreaPolygon. Mode 2 and rate 7 lie
    // outside their tables, to show how unknown codes are written.
    scan.SetAreaType(2);
    scan.SetScanMode(2);
    scan.SetScanRate(7);
    scan.SetDistanceFilter(1);
    // Angles are given in radians and written in degrees. 7.0 is 401.0705 degrees, which becomes
    // 41.0705 as horizontal angle but stays 401.0705 as zenith angle; -0.5 is -28.6479 and becomes
    // 331.3521.
    scan.AddScanDefPoint(7.0, 7.0);
    scan.AddScanDefPoint(-0.5, 1.0);
    scan.AddScanDefPoint(20.0, 0.0);
    // Doubles near 6.28 lie about 9e-16 apart, so the subtraction rounds back to 2 * M_PI. The
    // point is on the full turn, and 360 must come out as 0.
    scan.AddScanDefPoint(2 * M_PI - 1e-16, 0.0);
    const QString xml = xmlOf(scan, &COsScan::WriteXml);

    EXPECT_EQ(attrOrder(xml, QStringLiteral("Scan")),
              (QStringList{"name", "State", "NumberPoints", "TimeCreated", "TimeModified", "TimeStarted", "TimeEnded",
                           "PanoramaImage"}));
    EXPECT_EQ(attrOrder(xml, QStringLiteral("ScanAreaPolygon")),
              (QStringList{"AngleResolutionHz", "AngleResolutionV", "ScanMode", "ScanRate", "MinDistance",
                           "MaxDistance", "DistanceFilter"}));
    EXPECT_TRUE(xml.contains(QStringLiteral("ScanMode=\"\" ScanRate=\"Invalid\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("DistanceFilter=\"Min_Max\"")));
    // These texts fix the blanks between elements too: the indents are written without line
    // breaks.
    EXPECT_TRUE(xml.contains(QStringLiteral("<ScanDefinition>    <ScanAreaPolygon ")));
    EXPECT_TRUE(xml.contains(QStringLiteral("      <ScanDefPoints horizAngle=")));
    EXPECT_TRUE(xml.contains(QStringLiteral("  <landxml:DocFileRef name=\"\" location=\"Scans\"/>  <Scan3DTransformation")));
    EXPECT_TRUE(xml.contains(QStringLiteral("scaleX=\"1\" scaleY=\"1\" scaleZ=\"1\"/></Scan>")));

    // Horizontal angles come out in [0, 360), zenith angles as they are.
    EXPECT_NEAR(attrNumber(xml, "horizAngle", 0), 41.0705, 1e-4);
    EXPECT_NEAR(attrNumber(xml, "zenithAngle", 0), 401.0705, 1e-4);
    EXPECT_NEAR(attrNumber(xml, "horizAngle", 1), 331.3521, 1e-4);
    // 20 radians are 1145.9156 degrees. Three turns (1080) have to come off to leave 65.9156, so
    // taking off 360 once would not be enough.
    EXPECT_NEAR(attrNumber(xml, "horizAngle", 2), 20.0 * 180.0 / M_PI - 1080.0, 1e-9) << "more than two turns";
    EXPECT_NEAR(attrNumber(xml, "horizAngle", 3), 0.0, 1e-9) << "a hair under a full turn is north";
}

// The survey blocks of a LandXML file: only with a scan, both set-up kinds in
// the LandXML block, only the OsXML set-ups in the OsXML block, names
// escaped; xmllint reads the file and counts.
TEST(OsXmlWriter, SurveyBlocksOfADocumentPassXmllint)
{
    OsXmlHost host;
    setDesignHost(&host);
    LXDocQV doc;
    // The cast succeeds only if the document got its survey from the host, so the host has to be
    // set before this line.
    auto* survey = dynamic_cast<COsSurvey*>(doc.ResetOsSurvey());
    ASSERT_NE(survey, nullptr);
    // A control character and a lone surrogate half cannot be written; a
    // whole pair can.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The lone half DC00 stands directly before a whole pair. The writer must drop the one and
    // keep the other, so it has to look at neighbouring units, not just at each unit's range.
    survey->setName(QStringLiteral("Site & <\"North\"> 'A'\x01") + QChar(0xDC00) + smile);
    auto* plain = new CInstrumentSetup;
    plain->SetSetupId(1);
    plain->SetStationName(QStringLiteral("P&1"));
    survey->GetInstrumentSetups().Add(plain);
    auto* os = new COsInstrumentSetup;
    os->SetSetupId(2);
    os->SetStationName(QStringLiteral("S<2>"));
    os->SetSetupMethod(QStringLiteral("knownBacksight"));
    os->SetNorthing(1.0);
    os->SetEasting(2.0);
    survey->GetInstrumentSetups().Add(os);

    qvtest::TempFolder dir;
    const QString noScan = dir.file(QStringLiteral("noscan.xml"));
    // The same document is saved twice, first without a scan. The set-ups are already there, so
    // the missing scan is the only reason for the blocks to be left out.
    ASSERT_EQ(doc.SaveToFile(noScan, 1, 0, 0, 1, 1, 1), 1);
    EXPECT_FALSE(dir.read(QStringLiteral("noscan.xml")).contains("Survey")) << "no scan, no survey blocks";

    auto* scan = new COsScan;
    scan->SetName(QStringLiteral("2_1"));
    scan->SetScanFile(QStringLiteral("/scans/a&b.xyz"));
    scan->AddScanDefPoint(1.0, 1.0);
    // The survey already owns the set-up, but the pointer stays good while the survey lives, so
    // the scan can still be added through it.
    os->GetScans().Add(scan);
    const QString path = dir.file(QStringLiteral("survey.xml"));
    ASSERT_EQ(doc.SaveToFile(path, 1, 0, 0, 1, 1, 1), 1);
    // Done before the skip and the ASSERTs below, which leave the function early: the host is a
    // local, and its address must not stay registered.
    setDesignHost(nullptr);

    QString out;
    // With --noout xmllint only checks that the file is well-formed. A result of -1 means it could
    // not be run, which skips the test instead of failing it.
    const int lint = qvtest::RunXmllint({QStringLiteral("--noout"), path}, &out);
    if (lint == -1)
        GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(lint, 0) << out.toStdString();

    struct Query { const char* xpath; const char* want; };
    // The expected texts are unescaped, as xmllint resolves the entities. The LandXML block holds
    // both set-ups and the OsXML block one. The station "S<2>" gives "1 2", northing before
    // easting, and "/scans/a&b.xyz" is down to "a&b" because SetScanFile drops folder and
    // extension.
    const Query queries[] = {
        {"count(/*[local-name()='LandXML']/*[local-name()='Survey']/*[local-name()='InstrumentSetup'])", "2"},
        {"count(//*[local-name()='OstrelLandXML']/*[local-name()='Survey']/*[local-name()='InstrumentSetup'])", "1"},
        {"count(//*[local-name()='OstrelLandXML']//*[local-name()='ScanDefPoints'])", "1"},
        {"string(//*[local-name()='OstrelLandXML']/*[local-name()='Survey']/@name)",
         "Site & <\"North\"> 'A'\xF0\x9F\x98\x80"},
        {"string(/*[local-name()='LandXML']/*[local-name()='Survey']/*[local-name()='SurveyHeader']/@name)",
         "Site & <\"North\"> 'A'\xF0\x9F\x98\x80"},
        {"string(//*[local-name()='OstrelLandXML']//*[local-name()='InstrumentSetup']/@uniqueID)", "TPSSetupID_2"},
        {"string(//*[local-name()='InstrumentPoint'][@pntRef='S<2>'])", "1 2"},
        {"string(//*[local-name()='DocFileRef']/@name)", "a&b"},
    };
    for (const Query& q : queries) {
        ASSERT_EQ(qvtest::RunXmllint({QStringLiteral("--xpath"), QString::fromLatin1(q.xpath), path}, &out), 0)
            << q.xpath;
        // xmllint ends its output with a line break, so it is trimmed. The wanted text holds a
        // four-byte character and has to be decoded as UTF-8, unlike the plain ASCII query.
        EXPECT_EQ(out.trimmed(), QString::fromUtf8(q.want)) << q.xpath;
    }
}
