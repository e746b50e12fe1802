// The staking sketch read back from the scene, the section view's limits,
// the tolerance sounds and the end of a stakeout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "StakeBarFixture.h"
#include "app/PickBarsFixture.h"
#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CrossSectsQV.h"
#include "design/LineQV.h"
#include "gnss/core/G2Data.h"
#include "menus/MenuApp.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkPntDlg.h"
#include "stakeout/bar/ScriptedStakeHost.h"
#include "stakeout/bar/StakeBar.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/Start.h"
#include "view/NDCModel.h"

namespace {

// One shape read back from the scene: the type name it was found under, its points, and the
// attributes in force on the segment that owns it. The points lose their meaning without the type,
// since a circle is given by points on its rim and a line by its ends.
struct Piece
{
    QString type;
    std::vector<hk::Pt> points;
    hk::NetAttributes net;
};

// Walks the segment tree depth first and appends to out without clearing it. A segment's own
// shapes come before those of its subsegments, so indexes such as cutfill[0] depend on the order
// in which the scene returns them.
void Collect(const QString& path, std::vector<Piece>& out)
{
    for (const hk::Found& f : hk::FindContents(path, "polyline,line,circle,marker")) {
        hk::GeometryInfo g;
        // Geometry that can't be read is left out without a failure, so it shows up later only as
        // a count that is too low.
        if (hk::ShowGeometry(f.key, &g))
            out.push_back({f.type, g.points, hk::ShowNetAttributes(hk::ShowOwnerByKey(f.key))});
    }
    for (const hk::Found& f : hk::FindContents(path, "segment"))
        Collect(hk::ShowSegment(f.key), out);
}

// Plan distance from the first point to the last, without the elevation. It equals the drawn
// length only for a straight line, and the piece must have at least one point.
double Length(const Piece& p)
{
    const hk::Pt &a = p.points.front(), &b = p.points.back();
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Shared set-up for the sketch tests: a target, a straight alignment starting at it, and the list
// of sounds heard. Tests feed a position through the bar, refresh the graphics and read the result
// back with Sketch(), so they check what is in the scene and not which drawing calls were made.
class StakeGraphics : public StakeBarFixture
{
protected:
    void SetUp() override
    {
        StakeBarFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would go on to use an application that may not have been built.
        if (HasFatalFailure())
            return;
        app->SetInstrumentType(4);
        stake->SetTolerance(0.1, 0); // in the job's unit, as positions are
        // The tolerance state belongs to the class, not to a bar, and outlives a stakeout. Without
        // the reset, the sounds a test hears would depend on the test that ran before it.
        CStakeBar::ResetToleranceState();
        CStakeBar::SetSoundSink([this](int event) { sounds.push_back(event); });
    }
    void TearDown() override
    {
        // The sink captures this fixture and is held by the class, so it has to go before the
        // fixture does. The stake host is dropped too, because a test may have registered one of
        // its own local objects.
        CStakeBar::SetSoundSink(nullptr);
        SetStakeHost(nullptr);
        PickBarsApp::TearDown();
    }
    // A point stakeout gone live at the target.
    void StakeTarget()
    {
        // StakePoint only begins the stakeout; the bar becomes active while events are processed,
        // hence the wait of up to five seconds.
        bar->StakePoint(&target);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->IsActive() == 1; }, 5000));
    }
    // The position at a distance east of the target, drawn.
    void At(double east)
    {
        // Position comes first because its update works on the bar's values, and the distance is
        // then set by hand. Taken from coordinates, 1000.1 - 1000.0 comes out slightly above 0.1
        // in doubles, and a case meant to lie exactly on the tolerance would fall outside it.
        Position(target.GetX() + east, target.GetY(), 10.0);
        bar->m_horzDist = std::fabs(east);
        // Set to 0 so that a 1 read afterwards was put there by this refresh.
        bar->m_withinTolerance = 0;
        bar->RefreshStakeGraphics();
    }
    // Everything now in the staking sketch, at any depth. A sketch that was never drawn or has
    // been cleared gives an empty list, not an error.
    std::vector<Piece> Sketch()
    {
        std::vector<Piece> out;
        const QString path = hk::ShowSegment(view->GetWorkAreaKey()) + "/sketch/staking";
        if (hk::SegmentExists(path))
            Collect(path, out);
        return out;
    }
    static int Count(const std::vector<Piece>& pieces, const char* type)
    {
        int n = 0;
        for (const Piece& p : pieces)
            n += p.type == type ? 1 : 0;
        return n;
    }
    // Takes both line types, so a test doesn't depend on which of the two the drawing code
    // inserts. The lengths come in scene order; sort them before comparing by index.
    static std::vector<double> LineLengths(const std::vector<Piece>& pieces)
    {
        std::vector<double> out;
        for (const Piece& p : pieces)
            if (p.type == "polyline" || p.type == "line")
                out.push_back(Length(p));
        return out;
    }

    // A straight alignment north from the target, 100 long, from station 0.
    void BuildAlignment()
    {
        // The line runs from (1000, 2000) to (1000, 2100), which makes the numbers in the tests
        // easy to read: station is northing minus 2000, and offset is easting minus 1000, positive
        // to the right. Position (1013, 2050) is station 50, offset 13.
        alignment.setStaStart(0.0);
        alignment.getStart()->setPnt(target);
        auto* line = new LineQV(alignment.GetCoordGeoms()->GetFirst());
        line->InitFromPoints(target, Pnt("", target.GetX(), target.GetY() + 100.0, 10.0));
        alignment.GetCoordGeoms()->GetFirst()->GeomList().append(line);
    }
    // A position given in the job, live.
    void Position(double e, double n, double z)
    {
        // The record takes the northing first, while this method and Pnt take the easting first.
        // The update is then called directly, so the bar can be read at once without pumping
        // events.
        bar->OnGnssPosition(GnssRecord(n, e, z));
        bar->OnStakeToolbarUpdate();
    }

    // Easting and northing differ, so swapped axes would show up as a wrong position.
    const Pnt target{"T1", 1000.0, 2000.0, 10.0, "PEG"};
    AlignmentQV alignment;
    // Events in the order heard: 5 on coming within the tolerance, 6 on being outside it.
    std::vector<int> sounds;
};

// Checks both thresholds with a tolerance of 0.1: the circle is filled up to and including 0.1,
// and the line to the target needs more than 10 x 0.1 = 1.0. So 0.9 gives neither and 1.1 gives
// the line.
TEST_F(StakeGraphics, PointTargetCircleAndDistanceLine)
{
    StakeTarget();
    struct Case
    {
        double east;
        bool filled;
        int lines;
    };
    // At exactly the tolerance the position is inside; the distance line
    // appears beyond ten times the tolerance.
    const Case cases[] = {{0.1, true, 0}, {0.9, false, 0}, {1.1, false, 1}, {0.05, true, 0}};
    // The cases share one stakeout. The last one comes back inside after 1.1, so a line left over
    // from the earlier refresh would be counted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.east);
        At(c.east);
        const std::vector<Piece> pieces = Sketch();
        ASSERT_EQ(Count(pieces, "circle"), 1);
        for (const Piece& p : pieces) {
            if (p.type != "circle")
                continue;
            // Only the faces bit is tested, since the visibility value holds other bits as well.
            // The circle is there in every case; the fill alone tells inside from outside.
            EXPECT_EQ((p.net.visible & hk::VisFaces) != 0, c.filled);
            // Three points on the circle: the radius is the tolerance.
            const double r = std::hypot(p.points[0].x - p.points[2].x, p.points[0].y - p.points[2].y) / 2;
            // Points 0 and 2 are taken as the ends of a diameter: 0.2 apart gives a radius of 0.1.
            EXPECT_NEAR(r, 0.1, 1e-6);
            EXPECT_EQ(p.net.linePattern, "----");
        }
        EXPECT_EQ(bar->m_withinTolerance, c.filled ? 1 : 0);
        EXPECT_EQ(int(LineLengths(pieces).size()), c.lines);
        EXPECT_GE(Count(pieces, "marker"), 1) << "the target marker";
    }
    // No tolerance: no marker, no circle, no line.
    stake->SetTolerance(0.0, 0);
    // An offset of 2.0 would have drawn the line under the earlier tolerance, so its absence here
    // comes from the zero tolerance and not from being too near.
    At(2.0);
    const std::vector<Piece> none = Sketch();
    EXPECT_EQ(Count(none, "circle"), 0);
    EXPECT_EQ(Count(none, "marker"), 0);
    EXPECT_TRUE(LineLengths(none).empty());
    // Cleared at the end of the stakeout.
    bar->ClearStakeGraphics();
    // The segment itself must be gone, not just emptied, and the bar must no longer be active.
    EXPECT_FALSE(hk::SegmentExists(hk::ShowSegment(view->GetWorkAreaKey()) + "/sketch/staking"));
    EXPECT_EQ(bar->IsActive(), 0);
}

// R1 to R2 is 20 east and 5 north, about 20.616 long, a length no other line in this sketch has.
TEST_F(StakeGraphics, ReferenceGraphicsByMode)
{
    JobPoint(Pnt("R1", 990.0, 1990.0, 0.0));
    JobPoint(Pnt("R2", 1010.0, 1995.0, 0.0));
    stake->SetRefLine1("R1");
    stake->SetRefLine2("R2");
    StakeTarget();
    stake->RefModeGS = 7;
    // At 5.0 the line from the position to the target is drawn too. The dashed pattern picks out
    // the reference line among the two.
    At(5.0);
    std::vector<Piece> pieces = Sketch();
    int refLines = 0;
    for (const Piece& p : pieces)
        if ((p.type == "polyline" || p.type == "line") && p.net.linePattern == "----") {
            ++refLines;
            EXPECT_NEAR(Length(p), std::hypot(20.0, 5.0), 1e-4);
            EXPECT_EQ(p.net.polylineCallback, "arrow_line");
            EXPECT_DOUBLE_EQ(p.net.lineWeight, 2.0);
        }
    EXPECT_EQ(refLines, 1);
    // A missing reference point draws no reference line, the rest stays.
    stake->SetRefLine2("NOPE");
    At(5.0);
    pieces = Sketch();
    EXPECT_EQ(LineLengths(pieces).size(), 1u) << "only the distance line";
    EXPECT_EQ(Count(pieces, "circle"), 1);

    // Mode 4: a marker at the reference point (a job point far enough from
    // the position for the computation to keep the mode).
    stake->RefModeGS = 0;
    // The baseline is taken at the same position as the later count, so the only difference
    // between the two is the reference point's marker.
    At(0.0);
    const int before = Count(Sketch(), "marker");
    JobPoint(Pnt("RP", 1020.0, 2020.0, 0.0));
    stake->SetRefPnt("RP");
    stake->RefModeGS = 4;
    At(0.0);
    // RP lies about 28.3 from the target. Were the mode to fall back to north, the marker would be
    // missing for that reason, so the mode is checked before the count.
    EXPECT_EQ(stake->RefModeGS, 4);
    EXPECT_EQ(Count(Sketch(), "marker"), before + 1);
}

// Covers two separate drawings: the alignment itself, placed in the stake-line segment when the
// bar opens, and the guide lines, redrawn in the sketch with each refresh.
TEST_F(StakeGraphics, AlignmentTargetAndItsDrawing)
{
    BuildAlignment();
    frame->ShowStakeAlignmentBar(1, &alignment, -1);
    ASSERT_EQ(bar->TargetKind(), 3);
    // The staked alignment in the work area's stake-line segment.
    const QString stakeline = hk::ShowSegment(app->GetNdcModel()->GetSceneKey()) + "/workarea/stakeline";
    ASSERT_TRUE(hk::SegmentExists(stakeline));
    std::vector<Piece> drawn;
    Collect(stakeline, drawn);
    const std::vector<double> lengths = LineLengths(drawn);
    ASSERT_EQ(lengths.size(), 1u);
    EXPECT_NEAR(lengths[0], 100.0, 1e-3);

    ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->IsActive() == 1; }, 5000));
    Position(1004.0, 2050.0, 10.0);
    // These values are set after Position, whose update could otherwise replace them, and the
    // refresh then draws from them. The position is 4 right of station 50, with crossings at
    // stations 48 and 90.
    bar->m_alignPnt = Pnt("", 1000.0, 2050.0, 10.0);
    bar->m_crossingCount = 2;
    bar->m_crossing1 = Pnt("", 1000.0, 2048.0, 0.0);
    bar->m_crossing2 = Pnt("", 1000.0, 2090.0, 0.0);
    bar->m_horzDist = 4.0;
    bar->RefreshStakeGraphics();
    std::vector<Piece> pieces = Sketch();
    int arrowed = 0, dotted = 0;
    for (const Piece& p : pieces)
        if (p.type == "polyline" || p.type == "line") {
            ++dotted;
            EXPECT_EQ(p.net.linePattern, "...");
            arrowed += p.net.polylineCallback == "arrow_line" ? 1 : 0;
        }
    // All three lines are dotted, but only the two to the crossings carry an arrow, which sets
    // them apart from the one to the centre line.
    EXPECT_EQ(dotted, 3) << "to the centre line and to both crossings";
    EXPECT_EQ(arrowed, 2);
    EXPECT_EQ(Count(pieces, "circle"), 0) << "no tolerance circle for an alignment";
    // One crossing: one arrow.
    bar->m_crossingCount = 1;
    bar->RefreshStakeGraphics();
    // The second crossing still holds its old coordinates; the count alone decides what is drawn.
    // That leaves one line to the centre line and one to the first crossing.
    EXPECT_EQ(LineLengths(Sketch()).size(), 2u);
    frame->ShowStakeAlignmentBar(0, nullptr, 0);
    EXPECT_EQ(view->GetModelColourMode(), 1);
}

TEST_F(StakeGraphics, SectionViewFollowsTheButtonAndThePosition)
{
    BuildAlignment();
    frame->ShowStakeAlignmentBar(1, &alignment, -1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->IsActive() == 1; }, 5000));
    // A section from -10 to 10, the position 13 right of the line, 3 beyond
    // the hinge at 10.
    CrossSectQV* section = new CrossSectQV(alignment.GetCrossSects());
    // Station 50 matches northing 2050, where the position is placed below.
    section->setSta(50.0);
    auto* surface = new CrossSectSurfQV(section);
    auto* list = new PntList2D(surface);
    // The flat list holds pairs of offset and elevation: (-10, 100), (0, 101), (10, 100), a crown
    // at the centre line.
    list->values() = {-10.0, 100.0, 0.0, 101.0, 10.0, 100.0};
    surface->getPntList2D().append(list);
    section->GetSurfaceCollection()->append(surface);
    alignment.GetCrossSects()->GetCrossSectList().append(section);
    bar->m_sectionSurface = surface;
    bar->m_hingePnt = Pnt("", 1010.0, 2050.0, 100.0);
    Position(1013.0, 2050.0, 98.0);

    // Calling the handler directly skips the click that would toggle the button, so the check
    // state is set first for the handler to act on.
    bar->Button(CStakeBar::IdSection)->SetCheck(1);
    bar->OnSectionButton();
    EXPECT_EQ(frame->GetMode(), 22);
    ASSERT_NE(bar->m_sectionSegment, nullptr);
    // The member holds a scene key stored as a pointer, not an address to follow. It goes through
    // intptr_t to become a key again.
    const hk::Key key = hk::Key(reinterpret_cast<std::intptr_t>(bar->m_sectionSegment));
    const QString path = hk::ShowSegment(key);
    for (const char* sub : {"current", "cutfill", "position", "cl"})
        EXPECT_TRUE(hk::SegmentExists(path + "/" + sub)) << sub;
    std::vector<Piece> cutfill, position, cl;
    Collect(path + "/cutfill", cutfill);
    Collect(path + "/position", position);
    Collect(path + "/cl", cl);
    // Fatal, because the lines below index into the list. The first slope starts at the hinge,
    // offset 10, and ends at 5010, so it runs 5000 to the right, away from the centre line at 0.
    ASSERT_EQ(cutfill.size(), 2u) << "the cut and the fill slope from the hinge";
    EXPECT_NEAR(cutfill[0].points.front().x, 10.0, 1e-4);
    EXPECT_NEAR(cutfill[0].points.back().x, 5010.0, 1e-2) << "away from the centre line, slope 1";
    ASSERT_EQ(position.size(), 1u);
    // In the section x is the offset and y the elevation: easting 1013 less 1000 gives 13, and 98
    // is the position's height.
    EXPECT_NEAR(position[0].points[0].x, 13.0, 1e-4);
    EXPECT_NEAR(position[0].points[0].y, 98.0, 1e-4);
    EXPECT_EQ(position[0].net.markerSymbol, "()") << "outside the tolerance";
    ASSERT_EQ(cl.size(), 1u);
    EXPECT_NEAR(cl[0].points[0].x, 0.0, 1e-6);
    // The camera: offsets from the hinge to the position, elevations 98 to 101.
    const hk::Camera camera = hk::ShowNetCamera(key);
    // The camera looks at the middle of the limits: (10 + 13) / 2 = 11.5 across and (98 + 101) / 2
    // = 99.5 up. The left limit is the hinge, not -10, because the position lies beyond it.
    EXPECT_NEAR(camera.target.x, 11.5, 1e-6);
    EXPECT_NEAR(camera.target.y, 99.5, 1e-6);

    Screenshot("stake-section-view-640x480");
    // At 640 x 480 the bars need more height than there is: the section
    // gives way, so it covers neither the stake bar nor the bar above.
    CXGToolbar* sectionBar = frame->GetBar(FrameBar::SectionView);
    ASSERT_NE(sectionBar, nullptr);
    const QRect sectionRect = sectionBar->GetWidget()->geometry();
    EXPECT_LT(sectionRect.height(), sectionBar->Thickness());
    EXPECT_TRUE(frame->GetBar(FrameBar::Staking)->IsBarShown());
    // Bars that don't exist or aren't shown are skipped; a hidden bar may still have an old
    // geometry that overlaps.
    for (int other = 0; other < int(FrameBar::Count); ++other) {
        CXGToolbar* b = frame->GetBar(FrameBar(other));
        if (b && b != sectionBar && b->IsBarShown())
            EXPECT_FALSE(sectionRect.intersects(b->GetWidget()->geometry())) << other;
    }

    bar->Button(CStakeBar::IdSection)->SetCheck(0);
    bar->OnSectionButton();
    EXPECT_EQ(frame->GetMode(), 7);
    // The pointer is cleared when the view closes, so a null value means that there is no section
    // to draw into.
    EXPECT_EQ(bar->m_sectionSegment, nullptr);
    frame->ShowStakeAlignmentBar(0, nullptr, 0);
}

// What the user sees: the target, its circle and the guide line.
TEST_F(StakeGraphics, Screens)
{
    // With 0.5 the two pictures fall clearly on either side: hypot(6, 4) is about 7.2, beyond the
    // 5.0 at which the guide line appears, and hypot(0.3, 0.2) is about 0.36, inside the circle.
    stake->SetTolerance(0.5, 0);
    // The camera looks at the model frame, whose origin is the first point
    // drawn.
    NDCModel* model = app->GetNdcModel();
    // Converts a job coordinate to the model frame by taking off its origin; dx and dy move the
    // view from the target. For the outside picture, (3, 2) is halfway to the position.
    auto look = [&](double dx, double dy, double width) {
        LookAt(target.GetX() - model->OriginX() + dx, target.GetY() - model->OriginY() + dy, width);
    };
    for (auto [w, h] : {std::pair{640, 480}, std::pair{480, 640}}) {
        SCOPED_TRACE(w);
        // Size, orientation and scaling are set before the bar opens, so that it is laid out for
        // the new window.
        frame->MoveWindow(CRect(0, 0, w, h));
        app->Landscape = w > h ? 1 : 0;
        app->GetHiDpi()->InitScaling(w, h);
        frame->ShowStakeTargetBar(1, &target);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->IsActive() == 1; }, 5000));
        Position(target.GetX() + 6.0, target.GetY() + 4.0, 10.0);
        bar->m_horzDist = std::hypot(6.0, 4.0);
        bar->RefreshStakeGraphics();
        look(3.0, 2.0, 16.0);
        Screenshot(QString("stake-graphics-outside-%1x%2").arg(w).arg(h));
        Position(target.GetX() + 0.3, target.GetY() + 0.2, 10.0);
        bar->m_horzDist = std::hypot(0.3, 0.2);
        bar->RefreshStakeGraphics();
        look(0.0, 0.0, 4.0);
        Screenshot(QString("stake-graphics-inside-%1x%2").arg(w).arg(h));
        EXPECT_EQ(bar->m_withinTolerance, 1);
        // Closed at the end of each round, so the next size starts a new stakeout.
        frame->ShowStakeTargetBar(0, nullptr);
    }
}

// A line up to the field's width plus height, 100 + 75 = 175, is drawn whole. A longer one is cut
// to a stub of half that, 87.5, at each end, so the 200 line has a gap of 25 in the middle.
TEST_F(StakeGraphics, LongStakeLinesKeepTheirEnds)
{
    // The fixture's camera field is 100 x 75: f = 175.
    NDCModel* model = app->GetNdcModel();
    const Pnt a("A", 0.0, 0.0, 0.0);
    for (double length : {175.0, 200.0}) {
        SCOPED_TRACE(length);
        // Empties the sketch for each length; otherwise the second round would also count the
        // first line.
        const hk::Key sketch = model->ResetSketchSegment("staking");
        const Pnt b("B", 0.0, length, 0.0);
        EXPECT_EQ(bar->DrawStakeLine(sketch, &a, &b, 1, "...", 1, 0), 1);
        const std::vector<double> lengths = LineLengths(Sketch());
        if (length == 175.0) {
            ASSERT_EQ(lengths.size(), 1u) << "exactly the field: whole";
            EXPECT_NEAR(lengths[0], 175.0, 1e-3);
        } else {
            ASSERT_EQ(lengths.size(), 2u) << "two stubs";
            EXPECT_NEAR(lengths[0], 87.5, 1e-3);
            EXPECT_NEAR(lengths[1], 87.5, 1e-3);
        }
    }
}

// These functions need no application, so this is a plain test without the fixture.
TEST(StakeSectionView, LimitsFromTheSurfaceAndThePosition)
{
    // Marks an extent for which no point was found. The low one is huge and the high one hugely
    // negative, as a search for minimum and maximum starts out, so the first real value replaces
    // either.
    const double unsetLow = 99999999.0, unsetHigh = -99999999.0;
    struct Case
    {
        const char* what;
        double lo, hi, zlo, zhi;
        StakeSectionLimits expected;
    };
    // Each row shows how a gap is filled. With only the upper offset, 12, the lower one mirrors it
    // to -12; with only the lower, -8, the upper is 100 further on, at 92. Equal elevations of 100
    // are spread by 1 each way, so the view has a height.
    const Case cases[] = {
        {"no points", unsetLow, unsetHigh, unsetLow, unsetHigh, {-50.0, 50.0, -10.0, 20.0}},
        {"upper offset only", unsetLow, 12.0, 100.0, 104.0, {-12.0, 12.0, 100.0, 104.0}},
        {"lower offset only", -8.0, unsetHigh, 100.0, 104.0, {-8.0, 92.0, 100.0, 104.0}},
        {"flat section widened", -5.0, 5.0, 100.0, 100.0, {-5.0, 5.0, 99.0, 101.0}},
        {"no lower elevation", -5.0, 5.0, unsetLow, 104.0, {-5.0, 5.0, -20.0, 104.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StakeSectionLimits l = StakeSectionLimitsFromExtents(c.lo, c.hi, c.zlo, c.zhi);
        EXPECT_DOUBLE_EQ(l.lowerOffset, c.expected.lowerOffset);
        EXPECT_DOUBLE_EQ(l.upperOffset, c.expected.upperOffset);
        EXPECT_DOUBLE_EQ(l.lowerElev, c.expected.lowerElev);
        EXPECT_DOUBLE_EQ(l.upperElev, c.expected.upperElev);
    }
    // 3 m beyond a hinge on the right: the view starts at the hinge.
    StakeSectionLimits l = StakeSectionLimitsFromExtents(-10.0, 10.0, 100.0, 104.0);
    // The arguments are the position's offset and elevation, then the hinge offset. Offset 13
    // stretches the upper limit from 10 to 13, the lower limit moves in from -10 to the hinge at
    // 10, and elevation 98 pulls the lower one down from 100.
    StakeSectionIncludePosition(l, 13.0, 98.0, 10.0);
    EXPECT_DOUBLE_EQ(l.lowerOffset, 10.0);
    EXPECT_DOUBLE_EQ(l.upperOffset, 13.0);
    EXPECT_DOUBLE_EQ(l.lowerElev, 98.0);
    // On the left the far (upper) limit moves instead; inside the hinge
    // nothing but the growth.
    l = StakeSectionLimitsFromExtents(-10.0, 10.0, 100.0, 104.0);
    StakeSectionIncludePosition(l, -12.0, 101.0, -10.0);
    EXPECT_DOUBLE_EQ(l.upperOffset, -10.0);
    EXPECT_DOUBLE_EQ(l.lowerOffset, -12.0);
    l = StakeSectionLimitsFromExtents(-10.0, 10.0, 100.0, 104.0);
    // Offset 4 lies between the centre line and the hinge, so the offsets stay as they were and
    // only the upper elevation grows, from 104 to 106.
    StakeSectionIncludePosition(l, 4.0, 106.0, 10.0);
    EXPECT_DOUBLE_EQ(l.lowerOffset, -10.0);
    EXPECT_DOUBLE_EQ(l.upperElev, 106.0);
}

TEST_F(StakeGraphics, ToleranceSoundsOncePerCrossing)
{
    StakeTarget();
    struct Step
    {
        double east;
        std::vector<int> heard;
    };
    // The first position of the program sounds either way; then only a
    // crossing of the tolerance does.
    const Step steps[] = {{3.0, {6}}, {2.0, {}}, {0.1, {5}}, {0.02, {}}, {0.5, {6}}, {0.08, {5}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.east);
        // Cleared before each step, so every comparison covers the sounds of that one position.
        // The steps build on each other and can't be reordered.
        sounds.clear();
        At(s.east);
        EXPECT_EQ(sounds, s.heard);
    }
    // The last step, 0.08, was inside, which the state shows as 0.
    EXPECT_EQ(CStakeBar::ToleranceState(), 0);
    // The state carries over to the next stakeout: inside again is silent.
    bar->StakePoint(&target);
    sounds.clear();
    At(0.01);
    EXPECT_TRUE(sounds.empty());
    // After the reset the same position counts as a first one and sounds again, although nothing
    // was crossed.
    CStakeBar::ResetToleranceState();
    At(0.01);
    EXPECT_EQ(sounds, std::vector<int>{5}) << "first position inside";
}

// What happens at the end depends on the launcher and on the flags: in these cases only the target
// bar goes on to a next point, and a follow-up, a no-return or the way to the menu each stop that.
TEST_F(StakeGraphics, EndingByLauncherAndFlags)
{
    ScriptedStakeHost host(app.get());
    SetStakeHost(&host);
    app->SetInstrumentType(4);
    // The next point after a plain stakeout is the job's nearest to the
    // position (the station stands in): T1 itself.
    JobPoint(target);
    // Half a unit east of T1, which makes T1 the nearest job point.
    host.stationPnt = Pnt("ST", 1000.5, 2000.0, 0.0);
    struct Case
    {
        const char* what;
        std::function<void()> start;
        int followUp, noReturn, toMenu;
        int modeAfter;
        const char* reopened; // the stake manager's entry the host saw
        int layoutDlg = 0;    // ShowPointLayoutDlg
        int menuShown = -1;   // -1: as toMenu
    };
    const Pnt* t = &target;
    const Case cases[] = {
        {"target bar, next point", [&] { frame->ShowStakeTargetBar(1, t); }, 0, 0, 0, 3, "target:T1"},
        // The next point comes through the stake points dialog, where the
        // user may also leave: no menu.
        {"target bar, next point by the dialog", [&] { frame->ShowStakeTargetBar(1, t); }, 0, 0, 0, 3, "", 1, 0},
        {"target bar, to the menu", [&] { frame->ShowStakeTargetBar(1, t); }, 0, 0, 1, 3, ""},
        {"target bar, no return", [&] { frame->ShowStakeTargetBar(1, t); }, 0, 1, 0, 3, ""},
        {"target bar, follow-up", [&] { frame->ShowStakeTargetBar(1, t); }, 1, 0, 0, 7, ""},
        {"point bar", [&] { frame->ShowStakePointBar(1, nullptr, t); }, 0, 0, 0, 3, ""},
        {"alignment bar", [&] { frame->ShowStakeAlignmentBar(1, nullptr, 0); }, 0, 0, 0, 3, ""},
        {"free staking", [&] { frame->ShowStakeBarFree(1); }, 0, 0, 0, 3, ""},
        {"elevation", [&] { frame->ShowStakeElevationBar(1, 12.5, QString()); }, 0, 0, 0, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the normal mode makes sure that the 7 checked below was set by the
        // launcher.
        frame->SetMode(FrameModes::Normal);
        c.start();
        ASSERT_EQ(frame->GetMode(), 7);
        // Cleared after the launch, so the list holds only what EndStaking opens. The flags
        // further down are also set after the launch, which may set them itself.
        host.opened.clear();
        host.barTarget = target;
        host.barExists = true;
        stake->UseStakeList = 0;
        stake->ShowPointLayoutDlg = c.layoutDlg;
        bar->m_followUp = c.followUp;
        bar->m_noReturn = c.noReturn;
        CMenuApp* menu = app->GetMenuApp();
        // Turned off first, so that a running menu seen below was started by this ending.
        menu->SetRunning(0);
        bar->EndStaking(c.toMenu);
        // The follow-up flag is used up by the ending; left at 1, it would also apply to the next
        // stakeout.
        EXPECT_EQ(bar->m_followUp, 0);
        EXPECT_FALSE(bar->IsEnding());
        // A follow-up stakeout keeps the model locked; every other end
        // gives it its colours back.
        EXPECT_EQ(view->GetModelColourMode(), c.followUp ? 0 : 1);
        // An empty entry means that nothing may be reopened, and the frame mode is checked. Where
        // a target is reopened, the list is checked instead and modeAfter isn't used.
        if (QString(c.reopened).isEmpty()) {
            EXPECT_TRUE(host.opened.isEmpty()) << host.opened.join(",").toStdString();
            EXPECT_EQ(frame->GetMode(), c.modeAfter);
        } else {
            EXPECT_EQ(host.opened, QStringList{c.reopened});
        }
        EXPECT_EQ(menu->IsRunning(), c.menuShown < 0 ? c.toMenu : c.menuShown) << "the menu tree is shown";
        CStkPntDlg* points = stake->GetPointDlg();
        // IsCreated comes first, so the widget is only asked for once the dialog exists.
        const bool dialogShown = points->IsCreated() && points->GetWidget()->isVisible();
        // The expectation reads the case's name, so rewording "by the dialog" in the table changes
        // what is tested.
        EXPECT_EQ(dialogShown, c.layoutDlg == 1 && QString(c.what).contains("by the dialog"));
        if (dialogShown) {
            EXPECT_EQ(points->GetTarget().GetIdTxt(), "T1");
            points->OnCancel();
        }
        menu->SetRunning(0);
        ModalScript::Clear();
        // Run after every case, whichever bar it opened, so that no mode, queued answer or bar
        // carries over into the next one.
        frame->ShowStakeTargetBar(0, nullptr);
        frame->SetMode(FrameModes::Normal);
        EXPECT_EQ(view->GetModelColourMode(), 1) << "every launcher leaves the model in its colours";
    }
}

} // namespace

// Along a reference line the sketch also marks the station's centre-line
// and reference points, with lines from the one to the other and on to the
// target.
TEST_F(StakeGraphics, ReferenceLineStakeoutMarksItsStationPoints)
{
    // Runs the same stakeout twice, without and with the reference line logic, and looks only at
    // what the second sketch has in addition.
    BuildAlignment();
    // The line 5 m east of the alignment (which runs north from the target).
    FigInfo figure;
    SegmentPnt* last = nullptr;
    // Builds a doubly linked list of two vertices at stations 10 and 90. The first goes in as the
    // figure's head and the next is hung on its predecessor; the tail can only be set after the
    // loop.
    for (double d : {10.0, 90.0}) {
        auto* v = new SegmentPnt;
        v->pnt = Pnt("", target.GetX() + 5.0, target.GetY() + d, 10.0);
        v->figure = &figure;
        (last ? last->next : figure.first) = v;
        v->prev = last;
        last = v;
    }
    figure.last = last;
    CAlignStakeRefLogic logic;
    logic.SetAlignment(app->GetUtility(), &alignment, &figure);
    QString error;
    // Station 40 lies between the two vertices, so there is a point on the reference line to
    // measure from. The design point is 3 off that line, which itself runs 5 from the alignment.
    ASSERT_TRUE(logic.SetStationText("40", &error)) << error.toStdString();
    ASSERT_TRUE(logic.SetOffsetText("3", &error));
    Pnt design;
    double station = 0, offset = 0;
    ASSERT_TRUE(logic.GetDesignPoint(&design, &station, &offset, &error));

    auto shapes = [&](CAlignStakeRefLogic* l) {
        bar->StakePointOnLine(&alignment, &design, 0, station, offset, l);
        // Not a fatal assertion, because those return without a value and this lambda has to
        // return the pieces.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return bar->IsActive() == 1; }, 5000));
        Position(design.GetX() + 2.0, design.GetY(), 10.0);
        bar->m_horzDist = 2.0;
        bar->RefreshStakeGraphics();
        return Sketch();
    };
    const std::vector<Piece> plain = shapes(nullptr);
    const std::vector<Piece> along = shapes(&logic);
    EXPECT_EQ(Count(along, "marker"), Count(plain, "marker") + 2) << "the centre-line and reference points";
    // Each length in the plain sketch strikes out one match, not all equal ones, so an added line
    // that happens to be as long as an existing one still remains.
    std::vector<double> added = LineLengths(along);
    for (double l : LineLengths(plain))
        if (auto it = std::find_if(added.begin(), added.end(), [l](double a) { return std::fabs(a - l) < 1e-6; });
            it != added.end())
            added.erase(it);
    // Sorted because the order of drawing isn't under test: 3 comes first, then 5.
    std::sort(added.begin(), added.end());
    ASSERT_EQ(added.size(), 2u);
    EXPECT_NEAR(added[0], 3.0, 1e-3) << "reference point to target";
    EXPECT_NEAR(added[1], 5.0, 1e-3) << "centre line to reference point";
    bar->ClearStakeGraphics();
}
