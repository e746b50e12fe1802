// Cross sections and road templates on a straight 100 m alignment running
// north from station 1000 with a profile rising 2 m over it: vertex points,
// look-ups and texts of cross sections, the design point of the zones,
// sections built from a template, copies, ranges and the LandXML writers.

#include "design/CrossSectsQV.h"
#include "design/DesignTestHost.h"
#include "design/GradeModelCollectionQV.h"
#include "design/RoadFixture.h"
#include "tools/Pnt.h"
#include "tools/lx/LXRoad.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/Start.h"
#include "tools/lx/Zone.h"
#include "tools/lx/ZoneCutFill.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <memory>

namespace {

using namespace roadfix;

// Design elevation along the road: 50 at station 1000, 52 at 1100.
double designElev(double station) { return 50.0 + 0.02 * (station - 1000.0); }

// Each test starts with its own document and a 100 m road that has no profile, so elevations count
// from 0 until a test calls addProfile. Sections and templates pile up in that document for the
// length of one test.
class RoadTemplate : public DesignTest
{
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        road = AddAlignment(doc);
        AddStraight(road, 100.0);
    }
    // The profile of designElev, made current.
    void addProfile() { AddProfile(road, {{1020.0, designElev(1020.0)}, {1080.0, designElev(1080.0)}}); }
    // Left is appended before right, so with both sides SideOf(t, 0) is the left and SideOf(t, 1)
    // the right. With one side switched off the remaining one moves to index 0.
    GradeSurfaceQV* addTemplate(bool left = true, bool right = true) { return AddTemplate(doc, 1100, left, right); }
    // The pairs are a flat list of offset and elevation in turn, negative offsets lying left.
    // Nothing checks for a section already at the station, so calling twice with 1040 gives two
    // sections there, in call order.
    CrossSectQV* addSection(double station, std::initializer_list<double> pairs, const QString& name = {})
    {
        auto* x = new CrossSectQV(road->GetCrossSects());
        x->setSta(station);
        auto* s = new CrossSectSurfQV(x);
        s->setName(name.isEmpty() ? QStringLiteral("EG") : name);
        auto* l = new PntList2D(s);
        l->values() = pairs;
        s->getPntList2D().append(l);
        x->GetSurfaceCollection()->append(s);
        road->GetCrossSects()->GetCrossSectList().append(x);
        return x;
    }

    PointDoc doc;
    // Points into doc, which holds the alignment in its collection, so it must not be used beyond
    // the document.
    AlignmentQV* road = nullptr;
};

// The cast is unchecked and index 0 is read directly, so the section needs at least one surface,
// as addSection gives it.
CrossSectSurfQV* firstSurface(CrossSectQV* x) { return static_cast<CrossSectSurfQV*>(x->GetSurfaceCollection()->at(0)); }

// A file that cannot be opened gives an empty array, which callers have to rule out before
// comparing. Trimming lets a fixture end in a newline although the writers' output is compared as
// it stands.
QByteArray fixture(const QString& name)
{
    QFile f(qvtest::dataFile(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// xmllint's verdict on the bytes; empty when it accepts them, "skip" when it
// is not installed.
QString lint(const QByteArray& xml)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        return QStringLiteral("skip");
    }
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("x.xml"), xml);
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), dir.file(QStringLiteral("x.xml"))});
    // Also false when the process never started. The text returned is neither empty nor "skip", so
    // the caller counts it as a failure.
    if (!p.waitForFinished(30000)) {
        return QStringLiteral("xmllint did not finish");
    }
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST_F(RoadTemplate, VertexPointsWithExtraOffsetAndMirror)
{
    struct Case
    {
        const char* what;
        double station;
        // Counts offset and elevation pairs from 0, so the three pairs used below are vertices 0
        // to 2 and 3 is out of range.
        int vertex;
        double extra;
        // With 1 the extra offset points away from the centreline: -4 and 0.5 give -4.5 on the
        // left, 3 and 0.5 give 3.5 on the right. With 0 it is simply added, so -4 becomes -3.5.
        int mirror;
        bool found;
        double east; // offset from the line, east is right of travel
        double elev;
    } cases[] = {
        {"left vertex", 1040, 0, 0.0, 1, true, -4.0, 10.0},
        {"left vertex pushed further left", 1040, 0, 0.5, 1, true, -4.5, 10.0},
        {"left vertex without mirror", 1040, 0, 0.5, 0, true, -3.5, 10.0},
        {"centreline vertex moves right", 1040, 1, 0.5, 1, true, 0.5, 11.0},
        {"right vertex pushed further right", 1040, 2, 0.5, 1, true, 3.5, 12.0},
        {"no such vertex", 1040, 3, 0.0, 1, false, 0, 0},
        {"0.0005 past the end", 1100.0005, 2, 0.0, 1, true, 3.0, 12.0},
        {"0.002 past the end", 1100.002, 2, 0.0, 1, false, 0, 0},
        {"before the start", 999.9, 0, 0.0, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every pass adds one more section to the same road, which does no harm because only the
        // returned one is asked.
        CrossSectQV* x = addSection(c.station, {-4.0, 10.0, 0.0, 11.0, 3.0, 12.0});
        Pnt p;
        ASSERT_EQ(firstSurface(x)->GetVertexPoint(&p, c.vertex, c.extra, c.mirror), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_NEAR(p.X, kE0 + c.east, 1e-9);
            // The road heads north, so northing grows with the station. At 1100.0005 the point
            // lies 100.0005 m up the line, not pulled back to its end.
            EXPECT_NEAR(p.Y, kN0 + (c.station - 1000.0), 1e-9);
            // Compared exactly, because the elevation is the vertex's own number and not a
            // computed one.
            EXPECT_EQ(p.Z, c.elev);
        }
    }
}

TEST_F(RoadTemplate, SectionLookUpsLabelsAndTexts)
{
    CrossSectQV* a = addSection(1020, {0, 1});
    CrossSectQV* b = addSection(1040, {0, 1});
    CrossSectQV* b2 = addSection(1040, {0, 1});
    CrossSectQV* c = addSection(1060, {0, 1});
    CrossSectsQV* set = road->GetCrossSects();
    EXPECT_EQ(set->FindAtStation(1040), b) << "the first in list order";
    EXPECT_NE(set->FindAtStation(1040), b2);
    // Stations have to match closely: a tenth of a millimetre away already finds nothing.
    EXPECT_EQ(set->FindAtStation(1040.0001), nullptr);
    // The neighbours are strictly after or before, so both sections at 1040 are passed over and
    // 1060 is next. From 1039.9 the first section at 1040 is the answer.
    EXPECT_EQ(set->FindNextAfter(1040), c);
    EXPECT_EQ(set->FindPreviousBefore(1040), a);
    EXPECT_EQ(set->FindNextAfter(1039.9), b);
    EXPECT_EQ(set->FindNextAfter(1060), nullptr);
    EXPECT_EQ(set->FindPreviousBefore(1020), nullptr);

    auto* named = new CrossSectSurfQV(a);
    named->setName(QStringLiteral("FG"));
    // A description that was set, even to a null string, still puts brackets in the label. The
    // "EG" surface never had one set, so its label is the bare name.
    named->setDesc(QString());
    a->GetSurfaceCollection()->append(named);
    EXPECT_EQ(named->GetLabel(), QStringLiteral("FG ()"));
    EXPECT_EQ(a->FindSurfaceByLabel(QStringLiteral("FG ()")), named);
    // The look-up compares the whole label, so the name alone does not find a surface that has
    // brackets.
    EXPECT_EQ(a->FindSurfaceByLabel(QStringLiteral("FG")), nullptr);
    EXPECT_EQ(a->FindSurfaceByLabel(QStringLiteral("EG")), firstSurface(a));

    QString hud = QStringLiteral("old");
    named->setState(3);
    named->setDesc(QStringLiteral("finished"));
    named->getHUDInfo(hud);
    // The old content of hud is replaced, not extended. The surface holds no station itself; 1020
    // is that of the section it belongs to.
    EXPECT_EQ(hud, designText(27710) + "FG  finished (proposed)\n" + designText(27663) + d2sta(1020.0));
}

TEST_F(RoadTemplate, DesignPointFollowsTheProfileAndStopsAtTheEnds)
{
    Pnt p;
    // Without a profile the road lies at 0.
    ASSERT_EQ(ZonesQV::GetPointAtStationOffset(road, 1050, -2.0, &p), 1);
    EXPECT_NEAR(p.X, kE0 - 2.0, 1e-9);
    EXPECT_EQ(p.Z, 0.0);

    addProfile();
    struct Case
    {
        double station, offset;
        int ok;
        double elev;
    } cases[] = {
        {1050, 3.0, 1, designElev(1050)},
        {1010, 0.0, 1, designElev(1080)}, // before the first PVI: the last one's
        {1090, 0.0, 1, designElev(1080)}, // past the last PVI
        {1100.001, 0.0, 1, designElev(1080)},
        {1100.002, 0.0, 0, 0},
        {999.99, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        // Starts with coordinates of its own, so that the check for a cleared point cannot succeed
        // on a point that was empty anyway.
        Pnt q("x", 1, 2, 3);
        EXPECT_EQ(ZonesQV::GetPointAtStationOffset(road, c.station, c.offset, &q), c.ok);
        if (c.ok) {
            EXPECT_NEAR(q.Y, kN0 + c.station - 1000.0, 1e-9);
            EXPECT_NEAR(q.Z, c.elev, 1e-9);
        } else {
            EXPECT_FALSE(q.HasXY()) << "the point is cleared";
        }
    }
}

TEST_F(RoadTemplate, BuildingSectionsFromTheTemplate)
{
    addProfile();
    GradeSurfaceQV* t = addTemplate();
    // The slopes hang on the right lane only, yet they are expected on the built surface as a
    // whole.
    auto* cf = new ZoneCutFill(SideOf(t, 1)->zone()[0]);
    cf->setCutSlope(2.0);
    cf->setFillSlope(4.0);
    SideOf(t, 1)->zone()[0]->zonecutfill().append(cf);

    const double E = designElev(1040);
    CrossSectQV* made = nullptr;
    CrossSectSurfQV* s = t->BuildCrossSectionAt(1040, 1, &made);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(road->GetCrossSects()->GetCrossSectList(), QList<Object*>{made});
    EXPECT_EQ(made->getSta(), 1040.0);
    EXPECT_EQ(s->getParent(), made);
    EXPECT_EQ(s->getBuilt(), 1);
    ASSERT_EQ(s->getPntList2D().size(), 1);
    // Vertices run from left to right. E is 50.8, and 3.5 m at -2 % drops 0.07, so both edges lie
    // at 50.73.
    const QList<double> want{-3.5, E - 0.07, 0.0, E, 3.5, E - 0.07};
    ASSERT_EQ(s->getPntList2D()[0]->values().size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(s->getPntList2D()[0]->values()[i], want[i], 1e-9) << i;
    }
    EXPECT_EQ(s->getCutSlope(), 2.0);
    EXPECT_EQ(s->getFillSlope(), 4.0);

    // Again at the same station: one more surface in the same section.
    CrossSectQV* again = nullptr;
    ASSERT_NE(t->BuildCrossSectionAt(1040, 1, &again), nullptr);
    // The out pointer is filled only when a section is created. Here the existing one is reused,
    // so it stays null and the new surface is reached through the returned pointer or made.
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(made->GetSurfaceCollection()->count(), 2);

    // Add flag 0: the alignment's sections stay as they were.
    CrossSectQV* loose = nullptr;
    ASSERT_NE(t->BuildCrossSectionAt(1060, 0, &loose), nullptr);
    // A section kept out of the alignment belongs to the caller. It is taken over before the
    // assertions, so a failing one does not leak it.
    std::unique_ptr<CrossSectQV> owned(loose);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(road->GetCrossSects()->GetCrossSectList().size(), 1);
    // Without anyone to own it nothing is built.
    EXPECT_EQ(t->BuildCrossSectionAt(1070, 0, nullptr), nullptr);
    EXPECT_EQ(road->GetCrossSects()->GetCrossSectList().size(), 1);

    // Only right-hand zones: the section starts at its first break point.
    GradeSurfaceQV* rightOnly = addTemplate(false, true);
    CrossSectQV* r = nullptr;
    CrossSectSurfQV* rs = rightOnly->BuildCrossSectionAt(1080, 0, &r);
    std::unique_ptr<CrossSectQV> ownedR(r);
    ASSERT_NE(rs, nullptr);
    // One pair only: the centreline vertex is not added when there are no zones on the left.
    EXPECT_EQ(rs->getPntList2D()[0]->values().size(), 2);
    EXPECT_EQ(rs->getPntList2D()[0]->values()[0], 3.5);

    // A template naming no alignment of the document builds nothing.
    t->setAlignmentRef(QStringLiteral("missing"));
    EXPECT_EQ(t->BuildCrossSectionAt(1040, 1, nullptr), nullptr);
}

// A road as the LandXML reader leaves it has a profile but none chosen: the
// sections built from its template lie on that profile, as its zones are
// drawn, not at elevation 0.
TEST_F(RoadTemplate, SectionsOfARoadWithoutAChosenProfileLieOnItsProfile)
{
    AddProfile(road, {{1020.0, designElev(1020.0)}, {1080.0, designElev(1080.0)}}, false);
    // The case depends on this: with a current profile the test would only repeat the ordinary
    // build.
    ASSERT_EQ(road->GetCurrentProfile(), nullptr);
    GradeSurfaceQV* t = addTemplate();
    CrossSectQV* made = nullptr;
    CrossSectSurfQV* s = t->BuildCrossSectionAt(1040, 0, &made);
    std::unique_ptr<CrossSectQV> owned(made);
    ASSERT_NE(s, nullptr);
    const double E = designElev(1040);
    const QList<double> want{-3.5, E - 0.07, 0.0, E, 3.5, E - 0.07};
    ASSERT_EQ(s->getPntList2D()[0]->values().size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_NEAR(s->getPntList2D()[0]->values()[i], want[i], 1e-9) << i;
}

TEST_F(RoadTemplate, ExtentsAndCopies)
{
    GradeSurfaceQV* t = addTemplate();
    auto* right = SideOf(t, 1);
    // Priority 2 lies outside the lane, from 3.5 to 4.5 m, and rises 10 % over 1 m. The right edge
    // goes from -0.07 up to 0.03, which is the highest point.
    AddZone(*right, 2, 1.0, 10.0);
    t->ComputeExtents(1050, 1);
    EXPECT_DOUBLE_EQ(t->getLeftmostOffset(), -3.5);
    EXPECT_DOUBLE_EQ(t->getRightmostOffset(), 4.5);
    EXPECT_DOUBLE_EQ(t->getVertMin(), -0.07);
    EXPECT_DOUBLE_EQ(t->getVertMax(), -0.07 + 0.1);

    t->setStart(new Start(t));
    t->getStart()->setPnt(P(kE0, kN0, 50.0));
    t->setSurfaceType(1);

    GradeSurfaceQV copy;
    copy.setDesc(QStringLiteral("kept"));
    copy.CopyFrom(*t);
    EXPECT_EQ(copy.getDesc(), QStringLiteral("kept")) << "absent in the source";
    EXPECT_EQ(copy.getName(), t->getName());
    EXPECT_EQ(copy.getAlignmentRef(), QStringLiteral("CL"));
    ASSERT_NE(copy.getStart(), nullptr);
    EXPECT_NE(copy.getStart(), t->getStart());
    // The copied start point and zones must name the copy as parent, not the template they were
    // taken from.
    EXPECT_EQ(copy.getStart()->getParent(), &copy);
    ASSERT_EQ(copy.GetZonesCollection()->count(), 2);
    EXPECT_NE(copy.GetZonesCollection()->at(0), t->GetZonesCollection()->at(0));
    EXPECT_EQ(copy.GetZonesCollection()->at(0)->getParent(), &copy);
    FStream a, b;
    // The kept description is the one difference from the source, so it has to go before the two
    // outputs can be equal byte for byte.
    copy.resetValue_Desc();
    copy.toXml(a);
    t->toXml(b);
    EXPECT_EQ(a.bytes(), b.bytes());

    // From a source without start point and zones both go.
    GradeSurfaceQV bare;
    // Unlike the description, a start point or zones missing in the source are removed from the
    // target.
    copy.CopyFrom(bare);
    EXPECT_EQ(copy.getStart(), nullptr);
    EXPECT_EQ(copy.GetZonesCollection()->count(), 0);
}

TEST_F(RoadTemplate, WritersMatchTheFixturesAndAreWellFormed)
{
    addProfile();
    CrossSectsQV* set = road->GetCrossSects();
    set->setName(QStringLiteral("Sections"));
    set->setCalcMethod(0);
    set->setCurveCorrection(true);
    set->setSwellFactor(1.1);
    set->setShrinkFactor(0.9);
    // The ampersand must be escaped in XML, so this text puts the writer's escaping to the test.
    set->setDesc(QStringLiteral("A & B"));
    CrossSectQV* x = addSection(1020, {-5.0, 49.9, 0.0, 50.4, 5.0, 50.1});
    x->setAreaCut(1.5);
    x->setVolumeFill(12.25);
    x->setSectType(QStringLiteral("design"));
    x->setName(QStringLiteral("S1"));
    firstSurface(x)->setState(2);
    addSection(1040, {-5.0, 50.3, 5.0, 50.5}, QStringLiteral("EG"));

    GradeSurfaceQV* t = addTemplate();
    t->setDesc(QStringLiteral("two lanes"));
    t->setSurfaceRef(QStringLiteral("Existing"));
    auto* side = SideOf(t, 0);
    Zone* lane = side->zone()[0];
    // Width and slope changes cover only part of the lane's 1000 to 1100, so the writer has to put
    // out child elements next to the zone's own values.
    auto* w = new ZoneWidth(lane);
    w->setStaStart(1040);
    w->setStaEnd(1060);
    w->setStartWidth(3.5);
    w->setEndWidth(4.5);
    lane->zonewidth().append(w);
    auto* sl = new ZoneSlope(lane);
    sl->setStaStart(1040);
    sl->setStaEnd(1050);
    sl->setStartVertValue(-2);
    sl->setStartVertType(1);
    sl->setEndVertValue(0.25);
    sl->setEndVertType(2);
    lane->zoneslope().append(sl);
    auto* cf = new ZoneCutFill(lane);
    cf->setCutSlope(2);
    cf->setFillSlope(3);
    lane->zonecutfill().append(cf);

    struct Case
    {
        const Object* object;
        const char* fixture;
    } cases[] = {
        {set, "design/cross_sections.xml"},
        {doc.GetGradeModelCollection()->at(0), "design/grade_model.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        FStream s;
        c.object->toXml(s);
        const QByteArray want = fixture(QString::fromLatin1(c.fixture));
        // Stops on a missing or empty fixture, which would otherwise show up only as a confusing
        // difference.
        ASSERT_FALSE(want.isEmpty());
        EXPECT_EQ(s.bytes(), want);
        const QString verdict = lint(s.bytes());
        if (verdict == QStringLiteral("skip")) {
            GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
        }
        EXPECT_TRUE(verdict.isEmpty()) << verdict.toStdString();
    }
}
