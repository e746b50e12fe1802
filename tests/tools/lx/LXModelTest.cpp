/*
 * Checks the road and survey model by feeding its elements the way a reader would, with a
 * start-tag attribute list and then the element's text, and comparing the getters and the written
 * XML with fixed expectations. Two small helpers carry most tests: one builds the attribute list,
 * the other returns an element's XML as a string. Further groups check that a point list owns and
 * replaces its points, that number lists read bit for bit like a simple reference reader, and that
 * units, document and element table answer as agreed. The tests share no state, so each builds its
 * own objects and can run alone.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <vector>

#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Chain.h"
#include "tools/lx/Curve.h"
#include "tools/lx/End.h"
#include "tools/lx/Faces.h"
#include "tools/lx/Imperial.h"
#include "tools/lx/LXDoc.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/LiveObjects.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/Project.h"
#include "tools/lx/Roadway.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"
#include "tools/lx/Units.h"
#include "tools/lx/UnitsCollection.h"

namespace {

// Goes through the same toXml and byte stream as real output, then decodes the bytes as UTF-8, so
// expected strings can be compared as text.
QString xmlOf(const Object& o)
{
    FStream s;
    o.toXml(s);
    return QString::fromUtf8(s.bytes());
}

// Pairs keep the order they are listed in and names keep their case, so a test can show that
// neither affects the result.
LXAttrList attrs(std::initializer_list<std::pair<const char*, const char*>> list)
{
    LXAttrList out;
    for (const auto& [n, v] : list) {
        out.append({QString::fromUtf8(n), QString::fromUtf8(v)});
    }
    return out;
}

TEST(Properties, SetMarksPresentResetClearsTheMarkAndKeepsTheValue)
{
    Project p;
    EXPECT_FALSE(p.hasValue_Name());
    p.setName(QStringLiteral("Road 7"));
    EXPECT_TRUE(p.hasValue_Name());
    p.resetValue_Name();
    EXPECT_FALSE(p.hasValue_Name());
    EXPECT_EQ(p.getName(), QStringLiteral("Road 7"));
    // The writer follows the mark, not the stored value: the name still reads "Road 7" here, yet
    // no name attribute comes out.
    EXPECT_EQ(xmlOf(p), QStringLiteral("<Project></Project>"));
    // State is set before name but written after it, so attribute order belongs to the writer and
    // not to the order of the setter calls. The number 3 comes out as the word "proposed".
    p.setState(3);
    p.setName(QStringLiteral("A&B"));
    EXPECT_EQ(xmlOf(p), QStringLiteral("<Project name=\"A&amp;B\" state=\"proposed\"></Project>"));
}

TEST(Properties, StartTagSetsOnlyAttributesThatParse)
{
    Roadway r;
    // Four outcomes in one tag: a name in capitals is matched, "12.5x" yields its leading number
    // 12.5, "far" holds no number and leaves its field unset, and the unknown word "ruined" leaves
    // the state unset.
    r.OnStartElement(attrs({{"NAME", "Main"}, {"staStart", "12.5x"}, {"staEnd", "far"}, {"state", "ruined"}}));
    EXPECT_EQ(r.getName(), QStringLiteral("Main")) << "attribute names compare ignoring case";
    EXPECT_TRUE(r.hasValue_StaStart());
    EXPECT_DOUBLE_EQ(r.getStaStart(), 12.5);
    EXPECT_FALSE(r.hasValue_StaEnd());
    EXPECT_FALSE(r.hasValue_State());
    EXPECT_FALSE(r.hasValue_Desc());
}

TEST(Points, CoordinateTextIsNorthingEastingElevation)
{
    struct Case
    {
        const char* text;
        bool set;
        double n, e, z;
        // False when the text has only two numbers; the elevation getter must then return NOVALUE.
        // A fourth number, as in the third row, is ignored.
        bool hasZ;
    } cases[] = {
        {"100.5 200.25", true, 100.5, 200.25, NOVALUE, false},
        {"1 2 3", true, 1, 2, 3, true},
        {" 1\t2\n3 4", true, 1, 2, 3, true},
        {"7", false, 0, 0, 0, false},
        {"", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        CgPoint p;
        p.OnEndElement(QString::fromLatin1(c.text));
        EXPECT_EQ(p.hasPosition(), c.set) << c.text;
        // One number or none leaves the point without a position, so there are no coordinates to
        // compare.
        if (!c.set) {
            continue;
        }
        EXPECT_DOUBLE_EQ(p.getNorthing(), c.n);
        EXPECT_DOUBLE_EQ(p.getEasting(), c.e);
        EXPECT_EQ(p.hasValue_Elevation(), c.hasZ) << c.text;
        EXPECT_DOUBLE_EQ(p.getElevation(), c.z);
        const Pnt pnt = p.getPnt();
        EXPECT_DOUBLE_EQ(pnt.GetX(), c.e) << "Pnt is easting first";
        EXPECT_DOUBLE_EQ(pnt.GetY(), c.n);
    }
}

TEST(Points, CgPointWritesItsAttributesAndCoordinates)
{
    CgPoint p;
    p.OnStartElement(attrs({{"name", "12"}, {"code", "PCOR<1>"}, {"pntSurv", "control"}}));
    // The elevation is given as 0.000000 and written as 0: numbers are formatted anew and the
    // source text is not kept. The long northing must still come back with all its digits.
    p.OnEndElement(QStringLiteral("1145.99755444 -626.27773323 0.000000"));
    EXPECT_EQ(xmlOf(p), QStringLiteral("<CgPoint name=\"12\" code=\"PCOR&lt;1&gt;\" pntSurv=\"control\">"
                                       "1145.99755444 -626.27773323 0</CgPoint>"));
}

// Surface point ids are kept whole: ids that share their low 16 bits are
// different points.
TEST(SurfacePoints, IdsAreNeverCutTo16Bits)
{
    LXPnts pnts;
    // The first three are 5, 65541 and 131077, which all leave 5 in the low 16 bits; the last does
    // not fit in 32 bits either.
    const qint64 ids[] = {5, 5 + 65536, 5 + 2 * 65536, Q_INT64_C(5000000000)};
    for (qint64 id : ids) {
        // The list takes the point over in add and deletes it later, so the test must not delete
        // it.
        auto* p = new LXP(&pnts);
        p->OnStartElement(attrs({}));
        p->setId(id);
        p->OnEndElement(QStringLiteral("10 20 30"));
        pnts.add(p);
    }
    ASSERT_EQ(pnts.getP().size(), 4);
    for (qint64 id : ids) {
        ASSERT_NE(pnts.find(id), nullptr) << id;
        EXPECT_EQ(pnts.find(id)->getId(), id);
    }
    // The same id again replaces the earlier point.
    auto* again = new LXP(&pnts);
    // The size stays 4 because the new point takes the place of the old one under id 5. Comparing
    // pointers below proves that the new object is held, not the old one with changed values.
    again->setId(5);
    again->OnEndElement(QStringLiteral("1 2"));
    pnts.add(again);
    EXPECT_EQ(pnts.getP().size(), 4);
    EXPECT_EQ(pnts.find(5), again);
    EXPECT_TRUE(xmlOf(pnts).contains(QStringLiteral("<P id=\"5000000000\">10 20 30</P>")));
}

// Whatever the order the points come in, the list is in order of the ids,
// each id keeps the point added last, and the points it replaced are gone.
TEST(SurfacePoints, AnyOrderOfIdsEndsInOrderWithTheLastPointOfEachId)
{
    struct Case
    {
        const char* what;
        std::vector<qint64> ids; // one new point each, in this order
        // Expected ids, rising and without repeats: 4, 2, 4, 9, 2, 2, 1 must end as 1, 2, 4, 9.
        QList<qint64> keys;
    };
    const Case cases[] = {
        {"rising", {1, 2, 3, 10}, {1, 2, 3, 10}},
        {"falling", {9, 7, 5, 1}, {1, 5, 7, 9}},
        {"shuffled with ids given again", {4, 2, 4, 9, 2, 2, 1}, {1, 2, 4, 9}},
        {"an id again at once", {1, 2, 2, 3}, {1, 2, 3}},
        {"negative and past 32 bits", {Q_INT64_C(5000000000), -3, 0, -3}, {-3, 0, Q_INT64_C(5000000000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LXP*> made;
        // The reference result. Assigning under an existing key overwrites it, so the last point
        // of each id remains, and QMap sorts by key, so first() is the point with the lowest id.
        QMap<qint64, LXP*> lastOf;
        {
            // The list lives in an inner block so that its destructor runs before the final check
            // on the points it held.
            LXPnts pnts;
            for (size_t i = 0; i < c.ids.size(); ++i) {
                auto* p = new LXP(&pnts);
                p->setId(c.ids[i]);
                p->setNorthing(double(i));
                pnts.add(p);
                made.push_back(p);
                lastOf[c.ids[i]] = p;
            }
            EXPECT_EQ(pnts.getP().keys(), c.keys);
            // Must stop the test on a mismatch, because first() below needs a map that is not
            // empty.
            ASSERT_EQ(pnts.getP().size(), c.keys.size());
            EXPECT_EQ(pnts.getP().first(), lastOf.first());
            for (auto it = pnts.getP().cbegin(); it != pnts.getP().cend(); ++it) {
                EXPECT_EQ(it.value(), lastOf.value(it.key()));
                EXPECT_EQ(pnts.find(it.key()), it.value());
            }
            for (LXP* p : made) {
                const bool kept = lastOf.value(p->getId()) == p;
                EXPECT_EQ(IsLiveObject(p), kept) << "point " << p->getId();
            }
            // One past the highest id is sure to be absent, 11 in the rising case, and find
            // answers null for it.
            EXPECT_EQ(pnts.find(c.keys.last() + 1), nullptr);
            // Written in the order of the ids.
            const QString xml = xmlOf(pnts);
            // Starting at -1 lets a tag at any position pass the first time. A missing tag gives
            // -1 from indexOf and fails, since -1 is never greater than the last position. The
            // closing quote in the pattern keeps id 1 from matching id 10.
            qsizetype at = -1;
            for (qint64 id : c.keys) {
                const qsizetype next = xml.indexOf(QStringLiteral("<P id=\"%1\"").arg(id));
                EXPECT_GT(next, at) << id;
                at = next;
            }
        }
        for (LXP* p : lastOf)
            EXPECT_FALSE(IsLiveObject(p)) << "the list deletes its points";
    }
}

// A point added again under its id is the one kept, and never deleted by
// the list while it holds it.
TEST(SurfacePoints, OnePointAddedTwiceStaysAlive)
{
    for (bool inOrder : {true, false}) {
        SCOPED_TRACE(inOrder ? "rising ids" : "ids out of order");
        LXPnts pnts;
        auto* p = new LXP(&pnts);
        p->setId(5);
        auto* other = new LXP(&pnts);
        // With 1 the point 5 goes in at the end of the list, with 9 it goes in before an existing
        // point, so both ways of inserting are covered.
        other->setId(inOrder ? 1 : 9);
        pnts.add(other);
        pnts.add(p);
        // Replacing normally deletes the point held under the id. Here old and new are the same
        // object, so deleting it would leave the list with a dangling pointer.
        pnts.add(p);
        ASSERT_EQ(pnts.getP().size(), 2);
        EXPECT_EQ(pnts.find(5), p);
        EXPECT_TRUE(IsLiveObject(p));
        EXPECT_TRUE(IsLiveObject(other));
    }
}

TEST(SurfacePoints, IdAttributeReadsPastThirtyTwoBits)
{
    LXP p;
    // The value is 2 to the power 32 plus 5, so a reader that kept 32 bits would return 5.
    p.OnStartElement(attrs({{"id", "4294967301"}}));
    EXPECT_EQ(p.getId(), Q_INT64_C(4294967301));
}

TEST(Faces, FaceNeedsThreeIndicesAndTakesAtMostFour)
{
    struct Case
    {
        const char* text;
        // 0 means the whole face is refused: the good indices before a bad one are dropped too.
        // The last two rows of the table sit on the edge, 2147483647 being the largest int and
        // 2147483648 one too many.
        int count;
    } cases[] = {{"1 2", 0}, {"1 2 3", 3}, {"1 2 3 4", 4}, {"1 2 3 4 5", 4}, {"", 0},
                 // A point number no int holds makes the face damaged.
                 {"1 2 6.3e103", 0}, {"1 2 -3e9", 0}, {"1 2 2147483648", 0}, {"1 2 2147483647", 3}};
    for (const Case& c : cases) {
        LXF f;
        f.OnEndElement(QString::fromLatin1(c.text));
        EXPECT_EQ(f.indices().size(), c.count) << c.text;
    }
}

// Corners kept in the face and those added past four come back in order,
// the same through either accessor, and are written so.
TEST(Faces, CornersComeBackInTheOrderGivenHoweverMany)
{
    // Sizes 0, 3 and 4 stay within the four corners a face holds itself, 5 and 9 go past them. The
    // limit of four applies to text being read, not to Add or setIndices. Nine equal corners show
    // that repeats are kept.
    const std::vector<std::vector<int>> cases = {{}, {7, 8, 9}, {1, 2, 3, 4}, {5, 4, 3, 2, 1}, {9, 9, 9, 9, 9, 9, 9, 9, 9}};
    for (const std::vector<int>& corners : cases) {
        SCOPED_TRACE(corners.size());
        const QList<int> expected(corners.cbegin(), corners.cend());
        LXF added;
        for (int c : corners)
            added.Add(c);
        LXF given;
        // A corner put in first shows that setIndices replaces what is there; if it appended, 42
        // would lead every list.
        given.Add(42);
        given.setIndices(corners.data(), int(corners.size()));
        for (const LXF* f : {&added, &given}) {
            EXPECT_EQ(f->indices(), expected);
            const std::span<const int> view = f->indexView();
            EXPECT_EQ(QList<int>(view.begin(), view.end()), expected);
        }
        QStringList text;
        for (int c : corners)
            text << QString::number(c);
        EXPECT_EQ(xmlOf(added), QStringLiteral("<F>") + text.join(QLatin1Char(' ')) + QStringLiteral("</F>"));
    }
}

TEST(Geometry, CurveWritesAttributesThenStartCenterEndPi)
{
    Curve c;
    // The attributes are given as rot, radius, length, staStart but written as length, staStart,
    // rot, radius, which is the writer's own order.
    c.OnStartElement(attrs({{"rot", "ccw"}, {"radius", "250"}, {"length", "39.27"}, {"staStart", "100"}}));
    c.getStart()->OnEndElement(QStringLiteral("10 20"));
    c.getCenter()->OnEndElement(QStringLiteral("30 40"));
    c.getEnd()->OnEndElement(QStringLiteral("50 60"));
    // No PI was given a position, and the output has no element for one.
    EXPECT_EQ(xmlOf(c), QStringLiteral("<Curve length=\"39.27\" staStart=\"100\" rot=\"ccw\" radius=\"250\">"
                                       "<Start>10 20</Start><Center>30 40</Center><End>50 60</End></Curve>"));
}

TEST(Geometry, ChainKeepsItsPointNamesEscaped)
{
    Chain ch;
    ch.OnStartElement(attrs({{"name", "fence"}}));
    // Names are separated by runs of blanks or line breaks and written back with single spaces.
    // The list holds the plain "<3>"; escaping happens on writing.
    ch.OnEndElement(QStringLiteral(" 1  2\n<3> "));
    EXPECT_EQ(ch.pointNames(), (QStringList{"1", "2", "<3>"}));
    EXPECT_EQ(xmlOf(ch), QStringLiteral("<Chain name=\"fence\">1 2 &lt;3&gt;</Chain>"));
}

TEST(Geometry, AlignmentOwnsStartAndStationEquations)
{
    Alignment a;
    a.OnStartElement(attrs({{"name", "CL"}, {"staStart", "1000"}, {"length", "250.5"}}));
    a.getStart()->OnEndElement(QStringLiteral("5000 2000"));
    // The equation is created with the collection as its parent and is handed over by
    // AddStaEquation, so it is not deleted here. In the output it stands directly inside
    // Alignment, with no tag for the collection.
    auto* eq = new StaEquation(a.staequation());
    eq->OnStartElement(attrs({{"staAhead", "1100"}, {"staInternal", "1050"}}));
    a.staequation()->AddStaEquation(eq);
    EXPECT_EQ(xmlOf(a), QStringLiteral("<Alignment name=\"CL\" length=\"250.5\" staStart=\"1000\">"
                                       "<Start>5000 2000</Start>"
                                       "<StaEquation staAhead=\"1100\" staInternal=\"1050\"></StaEquation>"
                                       "</Alignment>"));
}

TEST(Profiles, PviElementsWriteStationAndElevation)
{
    ProfAlign pa;
    pa.OnStartElement(attrs({{"name", "FG"}}));
    auto* pvi = new PVI(&pa);
    pvi->OnEndElement(QStringLiteral("0 100"));
    auto* curve = new ParaCurve(&pa);
    curve->OnStartElement(attrs({{"length", "80"}}));
    curve->OnEndElement(QStringLiteral("200 104.5"));
    // Plain and curved elements share one list and are written in list order, each under its own
    // tag.
    pa.PVIElements() << pvi << curve;
    EXPECT_EQ(xmlOf(pa), QStringLiteral("<ProfAlign name=\"FG\"><PVI>0 100</PVI>"
                                        "<ParaCurve length=\"80\">200 104.5</ParaCurve></ProfAlign>"));
}

// Number lists were read by splitting at a pattern and converting each part
// with Qt; the reading that replaced it must give the same values, bit for
// bit, for every text.
QList<double> readAsSplitAndConverted(const QString& text)
{
    QList<double> out;
    // Empty parts are skipped, so ",, 8" gives just 8. Without the Unicode option \s covers ASCII
    // blanks only, so a no-break space does not separate numbers.
    for (const QString& p : text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = p.toDouble(&ok);
        // The first part that is not a number ends the list, and later good numbers are dropped:
        // "1 x 3" gives 1 alone.
        if (!ok)
            break;
        out.append(v);
    }
    return out;
}

QList<double> pointListOf(const QString& text)
{
    PntList2D list;
    list.OnEndElement(text);
    return list.values();
}

// As the reader gives them: the text's UTF-8 bytes.
QList<double> pointListOfBytes(const QString& text)
{
    PntList2D list;
    const QByteArray bytes = text.toUtf8();
    list.ReadValues(bytes.constData(), bytes.size());
    return list.values();
}

::testing::AssertionResult sameBits(const QList<double>& a, const QList<double>& b)
{
    // Bits are compared because == would accept 0 for -0. Checking the sizes first also keeps the
    // loop from reading past the end of b.
    bool same = a.size() == b.size();
    for (qsizetype i = 0; same && i < a.size(); ++i)
        same = std::bit_cast<quint64>(a[i]) == std::bit_cast<quint64>(b[i]);
    if (same)
        return ::testing::AssertionSuccess();
    QStringList x, y;
    // 17 significant digits tell any two different finite doubles apart, so a failure in the last
    // bit shows in the message.
    for (double v : a)
        x << QString::number(v, 'g', 17);
    for (double v : b)
        y << QString::number(v, 'g', 17);
    return ::testing::AssertionFailure() << "[" << x.join(' ').toStdString() << "] vs [" << y.join(' ').toStdString()
                                         << "]";
}

TEST(PointLists, NumbersReadAsBefore)
{
    struct Case
    {
        QString text;
        QList<double> values;
    } cases[] = {
        {QStringLiteral("-5 49.9 0 50.4 5 50.1"), {-5, 49.9, 0, 50.4, 5, 50.1}},
        {QStringLiteral("1,2\t3\n4\r5\v6\f7  ,, 8 "), {1, 2, 3, 4, 5, 6, 7, 8}},
        {QStringLiteral("+1 .5 -.5 1. 1e3 1E+3 2.5e-3 007"), {1, 0.5, -0.5, 1, 1000, 1000, 0.0025, 7}},
        {QStringLiteral("0 -0 0.000 0e999"), {0, -0.0, 0, 0}},
        {QStringLiteral("1 x 3"), {1}},
        {QStringLiteral("1 2e 3"), {1}},
        {QStringLiteral("1 0x10"), {1}},
        {QStringLiteral("1 1e400 3"), {1}},   // overflow
        {QStringLiteral("1 1e-400 3"), {1}},  // underflow
        {QStringLiteral("4.9e-324 2.2250738585072011e-308"), {4.9e-324, 2.2250738585072011e-308}},
        {QStringLiteral("inf -inf 5"), {INFINITY, -INFINITY, 5}},
        {QStringLiteral("0.1000000000000000055511151231257827021181583404541015625000000000001 1"),
         {0.1, 1}},
        {QStringLiteral("12345678901234567890123 9007199254740993"), {12345678901234567890123.0, 9007199254740992.0}},
        {QString::fromUtf8("1\u00a0 2 3\u00a04"), {1, 2}},
        {QString::fromUtf8("1 \u0662 3"), readAsSplitAndConverted(QString::fromUtf8("1 \u0662 3"))},
        {QString(), {}},
    };
    // Both ways of reading must match the values in the table, and the reference reader must agree
    // with them too. A number must fill its whole part: "2e" ends the list and does not count as
    // 2. 9007199254740993 lies halfway between two doubles and rounds to the even one,
    // 9007199254740992.
    for (const Case& c : cases) {
        EXPECT_TRUE(sameBits(pointListOf(c.text), c.values)) << c.text.toStdString();
        EXPECT_TRUE(sameBits(pointListOf(c.text), readAsSplitAndConverted(c.text))) << c.text.toStdString();
        EXPECT_TRUE(sameBits(pointListOfBytes(c.text), c.values)) << c.text.toStdString();
    }

    // Texts made of the characters numbers are written with, and a few that
    // end them, in any order.
    const QString alphabet = QString::fromUtf8("0123456789012345678901234567890123456789..--+eE ,\t\n\u00a0x\u0662");
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // Lengths run from 0 to 23, as bounded leaves out its upper end, so empty texts occur too.
        // Digits fill 40 of the 54 places in the alphabet, which makes real numbers common among
        // the broken ones.
        for (int k = int(rng.bounded(24)); k > 0; --k)
            text += alphabet[int(rng.bounded(int(alphabet.size())))];
        // Stops at the first text that differs, and prints it, instead of reporting thousands of
        // failures.
        ASSERT_TRUE(sameBits(pointListOf(text), readAsSplitAndConverted(text))) << text.toStdString();
        ASSERT_TRUE(sameBits(pointListOfBytes(text), readAsSplitAndConverted(text))) << text.toStdString();
    }
}

// The other elements take at most as many numbers as they hold.
TEST(PointLists, ShortElementsTakeTheirLeadingNumbers)
{
    PVI pvi;
    // Commas and blanks both separate, and the 7 is left over because a PVI holds two numbers.
    pvi.OnEndElement(QStringLiteral(" 120.5,101.25 7 "));
    EXPECT_EQ(pvi.getStation(), 120.5);
    EXPECT_EQ(pvi.getElevation(), 101.25);
    PVI half;
    // A station without a readable elevation is not kept by itself; the pair is taken whole or not
    // at all.
    half.OnEndElement(QStringLiteral("120.5 x"));
    EXPECT_FALSE(half.hasValue_Station());
}

TEST(Units, SelectedSystemGivesTheLinearScale)
{
    Units u;
    // With no system selected the scale is 1, so lengths count as metres.
    EXPECT_DOUBLE_EQ(u.getLinearScale(), 1.0);
    auto* imp = new Imperial();
    imp->OnStartElement(attrs({{"linearUnit", "USSurveyFoot"}, {"areaUnit", "squareFoot"}}));
    u.setSelectedUnits(imp);
    EXPECT_FALSE(u.isMetric());
    // The US survey foot is 1200/3937 m, about 0.3048006, slightly more than the international
    // foot of 0.3048. The double comparison is tight enough to tell them apart.
    EXPECT_DOUBLE_EQ(u.getLinearScale(), 1200.0 / 3937.0);
    EXPECT_EQ(xmlOf(u), QStringLiteral("<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\">"
                                       "</Imperial></Units>"));
}

TEST(Document, MetricFollowsTheFirstUnitsAndObjectsFindTheirDocument)
{
    LXDoc doc;
    // A document without units counts as metric.
    EXPECT_TRUE(doc.IsMetric());
    auto* u = new Units();
    u->setSelectedUnits(new Imperial());
    EXPECT_EQ(doc.units()->AddUnits(u), 1);
    EXPECT_FALSE(doc.IsMetric());

    // The child knows only its parent project and reaches the document through it. Declared after
    // doc, it is also destroyed before the document it refers to.
    Project child(doc.project());
    EXPECT_EQ(child.GetLXDocParent(), &doc);
    EXPECT_FALSE(child.IsMetric());

    QString err;
    // The return value says whether there is an error: 0 for none, 1 when the text has been filled
    // in.
    EXPECT_EQ(doc.GetLoadErrorStr(err), 0);
    doc.SetLoadError(QStringLiteral("bad"));
    EXPECT_EQ(doc.GetLoadErrorStr(err), 1);
    EXPECT_EQ(err, QStringLiteral("bad"));

    // Clearing the document empties its units, which brings back the metric default. The pointer u
    // must not be used after this.
    doc.lowInit();
    EXPECT_EQ(doc.units()->count(), 0);
    EXPECT_TRUE(doc.IsMetric());
}

TEST(Elements, TableIndexIsTheKindCode)
{
    // The lookup ignores case and returns the position in the table, which must equal the kind
    // code. The numbers below pin positions, so inserting or moving an entry breaks them.
    EXPECT_EQ(LXFindElement(QStringLiteral("cgpoints")), LXK_CgPoints);
    EXPECT_EQ(LXK_CgPoints, 7);
    EXPECT_EQ(LXK_DXFObject, 61);
    EXPECT_EQ(LXK_StaEquation, 71);
    EXPECT_EQ(LXK_FiguresCollection, 76);
    // An unknown name gives 77, one past the last code checked above, and asking for the name of
    // 77 gives null.
    EXPECT_EQ(LXFindElement(QStringLiteral("NoSuchElement")), 77);
    EXPECT_STREQ(LXElementName(LXK_PVI), "PVI");
    EXPECT_EQ(LXElementName(77), nullptr);
}

} // namespace

TEST(LXModel, StakedAndStakableByRole)
{
    struct Case { int role; int staked; int stakableWithoutList; int stakableWithList; };
    // No role (-1 here), a plain point, waiting in the list, staked, never next.
    const Case cases[] = {{-1, 0, 1, 0}, {1, 0, 1, 0}, {2, 0, 1, 1}, {3, 1, 0, 0}, {8, 0, 0, 0}};
    for (const Case& c : cases) {
        CgPoint p;
        // A negative role in the table means that setRole is not called, which tests a new point
        // as it is.
        if (c.role >= 0)
            p.setRole(c.role);
        EXPECT_EQ(p.IsPointStaked(0), c.staked) << c.role;
        EXPECT_EQ(p.IsPointStaked(1), c.staked) << c.role;
        // The argument matters for stakable but not for staked. Role 1 can be staked when it is 0
        // but not when it is 1, role 2 can be in both cases, and roles 3 and 8 in neither.
        EXPECT_EQ(p.IsPointStakable(0), c.stakableWithoutList) << c.role;
        EXPECT_EQ(p.IsPointStakable(1), c.stakableWithList) << c.role;
    }
}

// A job point's GNSS position: set, read, cleared; a position without
// latitude or longitude is none, deviations without value count as 0.
TEST(Points, CgPointKeepsAGeodeticPosition)
{
    CgPoint p;
    EXPECT_EQ(p.HasGeodetic(), 0);
    EXPECT_EQ(p.GetLat(), NOVALUE);
    // The height deviation has no value here and must read back as 0.0, not as NOVALUE.
    p.SetGeodetic(48.25, -9.5, 410.125, 0.01, 0.02, NOVALUE);
    ASSERT_EQ(p.HasGeodetic(), 1);
    EXPECT_EQ(p.GetLat(), 48.25);
    EXPECT_EQ(p.GetLon(), -9.5);
    EXPECT_EQ(p.GetHgt(), 410.125);
    EXPECT_EQ(p.GetLatStdDev(), 0.01);
    EXPECT_EQ(p.GetLonStdDev(), 0.02);
    EXPECT_EQ(p.GetHgtStdDev(), 0.0);
    // A failed set does not leave the earlier position standing: longitude reads NOVALUE, neither
    // the old -9.5 nor the 9.0 just given.
    p.SetGeodetic(NOVALUE, 9.0, 400.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(p.HasGeodetic(), 0) << "no latitude, no position";
    EXPECT_EQ(p.GetLon(), NOVALUE);
    // Stores a full position again, so that ClearGeodetic has something to clear, deviations
    // included.
    p.SetGeodetic(1.0, 2.0, 3.0, 0.1, 0.1, 0.1);
    p.ClearGeodetic();
    EXPECT_EQ(p.HasGeodetic(), 0);
    EXPECT_EQ(p.GetLatStdDev(), 0.0);
}
