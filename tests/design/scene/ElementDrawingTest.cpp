// Lines, curves, spirals and chains drawn into the scene, read back from it:
// the shapes lie where the geometry says, at the model's drawing elevation,
// and elements that cannot be drawn leave their segment empty.

#include "design/ChainQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/DesignTestHost.h"
#include "design/LineQV.h"
#include "design/SpiralQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/Center.h"
#include "tools/lx/End.h"
#include "tools/lx/PI.h"
#include "tools/lx/Start.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kE0 = 500000.0, kN0 = 4000000.0;
// As a radius this marks the straight end of a spiral.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A point without a name. The elevation is left unset unless a test gives one.
Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }

// Gives each element an owner whose segment is known, so that Draw has a place to put its shapes
// and Drawn can find them again. The database outlives the model because it is declared first.
class ElementDrawing : public DesignTest
{
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        model.Init();
        SetSceneModel(&model);
        // Fix the model origin so read-back points can be put back.
        double x = kE0, y = kN0, z = 0.0;
        model.ShiftToOrigin(x, y, z);
        // Differs from every elevation the tests give their points, so a shape that took a point's
        // own elevation would show up.
        model.SetDrawingElevation(12.5);
        // Element segments hang below their nearest ancestor's.
        owner.setSegmentKey(std::intptr_t(hk::CreateSegment("/elements")));
    }
    void TearDown() override
    {
        SetSceneModel(nullptr);
        DesignTest::TearDown();
    }
    // Every geometry item of the object's segment (model-relative floats;
    // AbsE and kin put the origin back).
    std::vector<hk::GeometryInfo> Drawn(const Object& o) const
    {
        std::vector<hk::GeometryInfo> out;
        // An element that never got a segment reads as empty, just like one whose segment holds
        // nothing.
        if (!o.getSegmentKey()) {
            return out;
        }
        for (const hk::Found& f : hk::FindContents(hk::ShowSegment(hk::Key(o.getSegmentKey())), "geometry")) {
            hk::GeometryInfo g;
            if (hk::ShowGeometry(f.key, &g)) {
                out.push_back(g);
            }
        }
        return out;
    }
    // Scene points are relative to the model origin; adding it back gives values to compare with
    // the input, within float precision.
    double AbsE(const hk::Pt& p) const { return model.OriginX() + p.x; }
    double AbsN(const hk::Pt& p) const { return model.OriginY() + p.y; }
    double AbsZ(const hk::Pt& p) const { return model.OriginZ() + p.z; }

    HDB db;
    NDCModel model;
    Object owner;
};

} // namespace

TEST_F(ElementDrawing, LineAtTheDrawingElevationAndCoincidentEndsDrawNothing)
{
    LineQV line(&owner);
    // The elevations 99 and 7 must not reach the scene: both ends are expected at 12.5.
    line.InitFromPoints(P(kE0 + 1.0, kN0 + 2.0, 99.0), P(kE0 + 31.0, kN0 + 42.0, 7.0));
    line.Draw();
    const auto drawn = Drawn(line);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].points.size(), 2u);
    EXPECT_NEAR(AbsE(drawn[0].points[0]), kE0 + 1.0, 1e-3);
    EXPECT_NEAR(AbsN(drawn[0].points[1]), kN0 + 42.0, 1e-3);
    for (const auto& p : drawn[0].points) {
        EXPECT_NEAR(AbsZ(p), 12.5, 1e-3);
    }

    LineQV zero(&owner);
    // Ends a millionth of a metre apart count as coincident.
    zero.InitFromPoints(P(kE0, kN0), P(kE0 + 0.000001, kN0));
    zero.Draw();
    EXPECT_TRUE(Drawn(zero).empty());
}

TEST_F(ElementDrawing, CurveMiddleLiesOnTheCircle)
{
    const double R = 40.0;
    for (int rot : {1, 0}) {
        SCOPED_TRACE(rot);
        CurveQV curve(&owner);
        // A third of a circle from due north of the centre.
        const double a = 2.0 * std::numbers::pi / 3.0 * (rot == 1 ? 1.0 : -1.0);
        // Angles run clockwise from north, so sine gives the easting and cosine the northing. For
        // rot 1 the end is at 120 degrees, about 34.64 east and 20 south of the centre, and the
        // middle at 60 degrees, 34.64 east and 20 north. For rot 0 both are mirrored to the west.
        ASSERT_EQ(curve.Init(P(kE0, kN0 + R), P(kE0, kN0), P(kE0 + R * std::sin(a), kN0 + R * std::cos(a)), rot), 1);
        Pnt m;
        ASSERT_TRUE(curve.DrawnMiddle(m));
        // The computed middle is in doubles and can be held to 1e-8. The drawn one below comes
        // back as floats and gets 1e-3.
        EXPECT_NEAR(m.X, kE0 + R * std::sin(a / 2), 1e-8);
        EXPECT_NEAR(m.Y, kN0 + R * std::cos(a / 2), 1e-8);

        curve.Draw();
        const auto drawn = Drawn(curve);
        ASSERT_EQ(drawn.size(), 1u);
        // The arc is stored as three points: start, middle and end.
        ASSERT_EQ(drawn[0].points.size(), 3u);
        EXPECT_NEAR(AbsE(drawn[0].points[1]), m.X, 1e-3);
        EXPECT_NEAR(AbsN(drawn[0].points[1]), m.Y, 1e-3);
        EXPECT_NEAR(AbsZ(drawn[0].points[1]), 12.5, 1e-3);
    }

    // End on the centre: nothing.
    CurveQV bad(&owner);
    // Set field by field, without Init, to get a curve whose end has no direction from the centre
    // and so no middle.
    bad.getStart()->setPnt(P(kE0, kN0 + R));
    bad.getCenter()->setPnt(P(kE0, kN0));
    bad.getEnd()->setPnt(P(kE0, kN0));
    bad.setRot(0);
    Pnt m;
    EXPECT_FALSE(bad.DrawnMiddle(m));
    bad.Draw();
    EXPECT_TRUE(Drawn(bad).empty());
}

TEST_F(ElementDrawing, SpiralIsAPolylineOfViewResSteps)
{
    // Eight steps over 80 m give a vertex every 10 m, nine in all.
    model.SetViewRes(8);
    for (bool entering : {true, false}) {
        SCOPED_TRACE(entering ? "entering" : "leaving");
        SpiralQV sp(&owner);
        sp.setLength(80.0);
        sp.setRot(0);
        // The infinite radius goes at the start when entering and at the end when leaving.
        sp.setRadiusStart(entering ? kInf : 200.0);
        sp.setRadiusEnd(entering ? 200.0 : kInf);
        if (entering) {
            // Only the straight end and the PI are given, with the PI 50 m along the tangent. The
            // leaving case mirrors this, with the PI south of the end.
            sp.getStart()->setPnt(P(kE0, kN0));
            sp.getPI()->setPnt(P(kE0, kN0 + 50.0));
        } else {
            sp.getEnd()->setPnt(P(kE0, kN0));
            sp.getPI()->setPnt(P(kE0, kN0 - 50.0));
        }
        // Has to succeed before Draw, since the remaining point was not set here.
        ASSERT_EQ(sp.Validate(), 1);
        sp.Draw();
        const auto drawn = Drawn(sp);
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(drawn[0].points.size(), 9u) << "two ends and seven inner vertices";
        // Each vertex lies on the spiral at its step.
        for (size_t i = 0; i < drawn[0].points.size(); ++i) {
            // Vertices are expected from the straight end in both cases. When leaving, that is the
            // spiral's end, so vertex 0 is at distance 80 and vertex 8 at distance 0.
            const double u = 10.0 * double(i); // from the straight end
            Pnt want;
            ASSERT_EQ(sp.getPntAtDistanceOffset(want, entering ? u : 80.0 - u, 0.0), 1);
            EXPECT_NEAR(AbsE(drawn[0].points[i]), want.X, 2e-3) << i;
            EXPECT_NEAR(AbsN(drawn[0].points[i]), want.Y, 2e-3) << i;
            EXPECT_NEAR(AbsZ(drawn[0].points[i]), 12.5, 1e-3) << i;
        }
    }

    // Radii and lengths that do not describe a spiral with exactly one straight end, a real radius
    // and some length.
    struct Bad { const char* name; double rs, re, len; };
    const Bad cases[] = {
        {"both infinite", kInf, kInf, 80.0},
        {"neither infinite", 100.0, 200.0, 80.0},
        {"length 0", kInf, 200.0, 0.0},
        {"radius 0", kInf, 0.0, 80.0},
    };
    for (const Bad& c : cases) {
        SpiralQV sp(&owner);
        sp.setLength(c.len);
        sp.setRot(0);
        sp.setRadiusStart(c.rs);
        sp.setRadiusEnd(c.re);
        // All three points are set, so an empty segment is due to the radii or the length and not
        // to a missing point. Validate is not called: Draw itself has to refuse.
        sp.getStart()->setPnt(P(kE0, kN0));
        sp.getEnd()->setPnt(P(kE0 + 5.0, kN0 + 79.0));
        sp.getPI()->setPnt(P(kE0, kN0 + 50.0));
        sp.Draw();
        // Reports each item drawn, with its case and type, and goes on to the next case.
        for (const auto& g : Drawn(sp)) {
            ADD_FAILURE() << c.name << " drew " << g.type.toStdString();
        }
    }
}

TEST_F(ElementDrawing, DrawAllPutsEveryElementInTheOpenSegment)
{
    // This geometry has no owner with a segment, so the test must open one before DrawAll and
    // close it afterwards.
    CoordGeomQV g;
    g.AppendLine(P(kE0, kN0), P(kE0 + 100.0, kN0));
    // Starts where the line ends, on a circle of radius 50 centred due south of that point.
    g.AppendCurveByCentre(P(kE0 + 100.0, kN0), P(kE0 + 100.0, kN0 - 50.0), P(kE0 + 150.0, kN0 - 50.0), 0);
    hk::Key seg = hk::OpenSegment("/elements");
    g.DrawAll();
    hk::CloseSegment();
    // One item for the line and one for the curve, both directly in the segment that was open.
    EXPECT_EQ(hk::FindContents(hk::ShowSegment(seg), "geometry").size(), 2u);
}
