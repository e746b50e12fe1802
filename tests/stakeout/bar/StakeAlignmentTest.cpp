#include "StakeComputeFixture.h"

#include <QDir>
#include <cmath>

#include "design/AlignmentCollectionQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CrossSectsQV.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SlopeStake.h"

namespace {

// A line from (0, 0) to (50, 100), then a 270-degree arc of radius 50 turning
// right: a sight line at easting 120 misses the line and crosses the arc
// twice, at northings 120.78 and 34.50.
constexpr double kR = 50.0;

class StakeAlignment : public StakeComputeApp
{
protected:
    AlignmentQV* LineAndArc()
    {
        AlignmentQV* a = NewAlignment(0.0, 0.0, 0.0);
        AddLine(a, 0.0, 0.0, 50.0, 100.0);
        const double h = std::atan2(50.0, 100.0); // the line's heading
        const double right = h + M_PI / 2.0;
        const Pnt centre("", 50.0 + kR * std::sin(right), 100.0 + kR * std::cos(right), NOVALUE);
        const double startAz = right + M_PI, endAz = startAz + 1.5 * M_PI;
        const Pnt end("", centre.GetX() + kR * std::sin(endAz), centre.GetY() + kR * std::cos(endAz), NOVALUE);
        CoordGeomQV* g = a->GetCoordGeoms()->GetFirst();
        auto* arc = new CurveQV(g);
        EXPECT_EQ(arc->Init(Pnt("", 50.0, 100.0, NOVALUE), centre, end, 1), 1);
        g->GeomList().append(arc);
        return a;
    }
    void StakeLine(AlignmentQV* a, int kind = 4)
    {
        app->SetInstrumentType(kind);
        bar->StakeAlignment(a, -1, 0, 0);
        Live();
    }
};

} // namespace

// The sight line from the reference origin through the position against the
// perpendicular foot, by LineMode: 1 keeps the sight line only, 2 always
// takes the foot, 0 the nearer. North reference: the sight line is the
// position's easting, the perpendicular its northing.
TEST_F(StakeAlignment, LineModeChoosesBetweenSightLineAndFoot)
{
    // On the steep line the foot is the nearer, on the flat one the sight line.
    AlignmentQV* steep = LineAndArc();
    AlignmentQV* flat = NewAlignment(0.0, 0.0, 0.0);
    AddLine(flat, 0.0, 0.0, 100.0, 50.0);
    struct Case
    {
        const char* name;
        AlignmentQV* line;
        double e, n;
        int lineMode;
        int count;
        double crossE, crossN, crossDist; // NOVALUE crossDist: none
    };
    const double none = NOVALUE;
    const Case cases[] = {
        // Sight line (40, 80) 60 away, foot (10, 20) 30 away.
        {"nearer foot", steep, 40, 20, 0, 0, 10, 20, 30},
        {"sight only", steep, 40, 20, 1, 1, 40, 80, 60},
        {"foot always", steep, 40, 20, 2, 0, 10, 20, 30},
        // Sight line (60, 30) 20 away, foot (20, 10) 40 away.
        {"nearer sight", flat, 60, 10, 0, 1, 60, 30, 20},
        {"foot though farther", flat, 60, 10, 2, 0, 20, 10, 40},
        // Beyond the line's end the sight line finds nothing.
        {"no sight crossing, foot", flat, 120, 10, 0, 0, 20, 10, 100},
        {"no sight crossing, sight only", flat, 120, 10, 1, 0, 0, 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stake->LineMode = c.lineMode;
        stake->SetRefMode(StakeRefMode::North);
        StakeLine(c.line);
        At(c.e, c.n, 0.0);
        EXPECT_EQ(bar->m_crossingCount, c.count);
        if (c.crossDist == none) {
            EXPECT_EQ(bar->m_crossingDist1, NOVALUE);
            continue;
        }
        EXPECT_NEAR(bar->m_crossingDist1, c.crossDist, 1e-9);
        EXPECT_NEAR(bar->m_crossing1.GetX(), c.crossE, 1e-9);
        EXPECT_NEAR(bar->m_crossing1.GetY(), c.crossN, 1e-9);
    }
}

// Two crossings of the arc keep the nearer as the first whichever side the
// position is on, and no foot is looked for even when LineMode prefers it.
TEST_F(StakeAlignment, TwoCrossingsInEitherOrder)
{
    AlignmentQV* a = LineAndArc();
    const double top = 77.639320225 + std::sqrt(kR * kR - std::pow(120.0 - 94.72135955, 2));
    const double bottom = 77.639320225 - std::sqrt(kR * kR - std::pow(120.0 - 94.72135955, 2));
    for (const auto& [n, nearer, farther] : {std::tuple{150.0, top, bottom}, std::tuple{0.0, bottom, top}}) {
        SCOPED_TRACE(n);
        for (int lineMode : {0, 2}) {
            stake->LineMode = lineMode;
            stake->SetRefMode(StakeRefMode::North);
            StakeLine(a);
            At(120.0, n, 0.0);
            ASSERT_EQ(bar->m_crossingCount, 2);
            EXPECT_NEAR(bar->m_crossing1.GetY(), nearer, 1e-6);
            EXPECT_NEAR(bar->m_crossing2.GetY(), farther, 1e-6);
            EXPECT_NEAR(bar->m_crossingDist1, std::fabs(n - nearer), 1e-6);
            EXPECT_NEAR(bar->m_crossingDist2, std::fabs(n - farther), 1e-6);
        }
    }
    // The station and offset of the position are the deltas.
    double s = NOVALUE, o = NOVALUE;
    const Pnt position("", 120.0, 0.0, NOVALUE);
    ASSERT_EQ(a->GetStationOffset(&s, &o, &position, 0, nullptr), 1);
    EXPECT_NEAR(bar->m_deltaA, s, 1e-9);
    EXPECT_NEAR(bar->m_deltaB, o, 1e-9);
    EXPECT_NEAR(bar->m_horzDist, std::fabs(o), 1e-9);
}

// Along the alignment (mode 6): the reference origin 100 ahead on the centre
// line's direction, the offset as the first crossing distance; without an
// alignment the mode falls back to north.
TEST_F(StakeAlignment, AlongTheAlignmentFrame)
{
    AlignmentQV* a = NewAlignment(1000.0, 500.0, 800.0);
    AddLine(a, 500.0, 800.0, 500.0, 1000.0);
    stake->SetRefMode(StakeRefMode::Alignment);
    StakeLine(a);
    At(503.0, 850.0, 0.0);
    EXPECT_EQ(stake->GetRefMode(), 6);
    EXPECT_EQ(bar->ViewLabel(), CLoadStr(24597));
    EXPECT_NEAR(bar->m_refPnt.GetX(), 500.0, 1e-9);
    EXPECT_NEAR(bar->m_refPnt.GetY(), 950.0, 1e-9);
    EXPECT_NEAR(bar->m_deltaA, 1050.0, 1e-9);
    EXPECT_NEAR(bar->m_deltaB, 3.0, 1e-9);
    EXPECT_NEAR(bar->m_crossingDist1, 3.0, 1e-9);
    EXPECT_EQ(bar->m_crossingCount, 0);
    EXPECT_NEAR(bar->m_viewRotation, 0.0, 1e-9);
    // On the centre line itself the direction still comes from the line.
    At(500.0, 900.0, 0.0);
    EXPECT_NEAR(bar->m_refPnt.GetY(), 1000.0, 1e-9);

    bar->StakeAlignment(nullptr, -1, 0, 0);
    stake->SetRefMode(StakeRefMode::Alignment);
    Live();
    At(503.0, 850.0, 0.0);
    EXPECT_EQ(stake->GetRefMode(), 0);
}

// The alignments of a real design: a position at a station and offset gives
// them back as the deltas, and the chosen crossing lies on the centre line
// at its distance.
TEST_F(StakeAlignment, RealAlignmentsOfASubdivision)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    if (folder.isEmpty() || !QFile::exists(folder + "/subdivision.xml"))
        GTEST_SKIP() << "shared LandXML files are absent";
    QString error;
    std::unique_ptr<LXDocQV> design = LandXML::LoadDocument(folder + "/subdivision.xml", nullptr, &error);
    ASSERT_NE(design, nullptr) << error.toStdString();
    QList<AlignmentQV*> all;
    for (Object* o : design->GetAlignmentsCollection()->map())
        if (auto* c = dynamic_cast<Alignments*>(o))
            for (Object* x : c->alignment()->map())
                all << dynamic_cast<AlignmentQV*>(x);
    ASSERT_EQ(all.size(), 6);
    for (AlignmentQV* a : all) {
        SCOPED_TRACE(a->getName().toStdString());
        for (int lineMode : {0, 1, 2}) {
            for (double t : {0.2, 0.55, 0.9}) {
                const double start = a->hasValue_StaStart() ? a->getStaStart() : 0.0;
                const double s = start + t * a->GetLength();
                Pnt position;
                ASSERT_EQ(a->GetPointAtStation(&position, s, -6.0, 1), 1);
                stake->LineMode = lineMode;
                stake->SetRefMode(StakeRefMode::North);
                StakeLine(a);
                At(position.GetX(), position.GetY(), 0.0);
                EXPECT_NEAR(bar->m_deltaA, s, 1e-6);
                EXPECT_NEAR(bar->m_deltaB, -6.0, 1e-6);
                if (bar->m_crossingDist1 == NOVALUE) {
                    EXPECT_EQ(lineMode, 1) << "only the sight line may find nothing";
                    continue;
                }
                double cs = NOVALUE, co = NOVALUE;
                ASSERT_EQ(a->GetStationOffset(&cs, &co, &bar->m_crossing1, 0, nullptr), 1);
                EXPECT_NEAR(co, 0.0, 1e-4) << "on the centre line";
                EXPECT_NEAR(bar->m_crossingDist1, dist(position, bar->m_crossing1), 1e-9);
                if (bar->m_crossingCount > 0)
                    EXPECT_NEAR(bar->m_crossing1.GetX(), position.GetX(), 1e-6) << "on the sight line";
                else
                    EXPECT_NEAR(bar->m_crossing1.GetY(), position.GetY(), 1e-6) << "on the perpendicular";
            }
        }
    }
}

// The catch point of a slope on the hand-computed sections of the tools
// library: a 2:1 cut from a hinge at elevation 100, on either side of a
// centre line running north.
TEST_F(StakeAlignment, CatchPointOfTheSlope)
{
    AlignmentQV* a = NewAlignment(0.0, 0.0, -100.0);
    AddLine(a, 0.0, -100.0, 0.0, 100.0);
    app->SetInstrumentType(4);
    stake->SetCutSlope(2.0);
    stake->SetFillSlope(3.0);
    struct Case
    {
        const char* name;
        Pnt hinge, position;
        double catchE;
    };
    const Case cases[] = {
        {"right", Pnt("H", 0.0, 0.0, 100.0), Pnt("", 10.0, 0.0, 104.0), 8.0},
        {"left", Pnt("H", -3.0, 0.0, 100.0), Pnt("", -13.0, 0.0, 104.0), -11.0},
        {"fill 3:1", Pnt("H", 0.0, 0.0, 100.0), Pnt("", 12.0, 0.0, 97.0), 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pnt target("T", 0.0, 0.0, 100.0);
        bar->StakePointOnLine(a, &target, 0, 100.0, 0.0, nullptr);
        bar->m_hingePnt = c.hinge;
        bar->m_slopeNeedsActivate = 1;
        Pnt catchPnt;
        ASSERT_EQ(bar->ComputeCatchPoint(c.position, &catchPnt), 1);
        EXPECT_EQ(bar->m_slopeNeedsActivate, 0);
        EXPECT_NEAR(catchPnt.GetX(), c.catchE, 1e-9);
        EXPECT_NEAR(catchPnt.GetY(), 0.0, 1e-9);
        EXPECT_NEAR(catchPnt.GetZ(), c.position.GetZ(), 1e-9);
    }
    // Without an alignment nothing is computed.
    bar->StakePoint(nullptr);
    Pnt untouched("U", 1, 2, 3);
    EXPECT_EQ(bar->ComputeCatchPoint(Pnt("", 10.0, 0.0, 104.0), &untouched), 0);
    EXPECT_EQ(untouched, Pnt("U", 1, 2, 3));
    slopestk_done();
}

// The road's section that carries slopes (a template's outer zone) gives the
// slopes staked, over the settings'; a section without keeps the settings'.
// A 3 m fall from the hinge: 9 m out at 3:1, 3 m at 1:1.
TEST_F(StakeAlignment, TheSectionsSlopesAreTheOnesStaked)
{
    AlignmentQV* a = NewAlignment(0.0, 0.0, -100.0);
    AddLine(a, 0.0, -100.0, 0.0, 100.0);
    app->SetInstrumentType(4);
    auto* x = new CrossSectQV(a->GetCrossSects());
    x->setSta(100.0);
    a->GetCrossSects()->GetCrossSectList().append(x);
    auto* sloped = new CrossSectSurfQV(x);
    sloped->setCutSlope(2.0);
    sloped->setFillSlope(3.0);
    x->GetSurfaceCollection()->append(sloped);
    auto* plain = new CrossSectSurfQV(x);
    x->GetSurfaceCollection()->append(plain);
    const struct
    {
        const char* name;
        CrossSectSurf* section;
        double cut, fill, catchE;
    } cases[] = {
        {"the section's slopes", sloped, 2.0, 3.0, 9.0},
        {"the settings' slopes", plain, 1.0, 1.0, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stake->SetCutSlope(1.0);
        stake->SetFillSlope(1.0);
        const Pnt target("T", 0.0, 0.0, 100.0);
        bar->StakePointOnLine(a, &target, 0, 100.0, 0.0, nullptr);
        bar->m_sectionSurface = c.section;
        bar->m_hingePnt = Pnt("H", 0.0, 0.0, 100.0);
        bar->m_slopeNeedsActivate = 1;
        Pnt catchPnt;
        ASSERT_EQ(bar->ComputeCatchPoint(Pnt("", 12.0, 0.0, 97.0), &catchPnt), 1);
        EXPECT_EQ(stake->GetCutSlope(), c.cut);
        EXPECT_EQ(stake->GetFillSlope(), c.fill);
        EXPECT_NEAR(catchPnt.GetX(), c.catchE, 1e-9);
        EXPECT_NEAR(catchPnt.GetZ(), 97.0, 1e-9);
    }
    slopestk_done();
}
