// The pipe line record's plan geometry, worked by hand: direction tests,
// orientation to the station, projection and crossing with the pipe's
// elevation carried past its ends, and the lines that have no answer.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "platform/resources/ResourceModule.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/StakeHost.h"
#include "tools/figures/FigInfo.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"

namespace {

// A pipe from (0, 0, 10) due north to (0, 10, 12): azimuth 0, rising 0.2 per
// unit.
void risingNorth(CAutoLocPipeData& pipe)
{
    pipe.SetStart(0.0, 0.0, 10.0);
    pipe.SetEnd(0.0, 10.0, 12.0);
}

} // namespace

TEST(AutoLocPipeData, DirectionWithinOneDegreeIsAlongThePipe)
{
    CAutoLocPipeData pipe;
    pipe.SetStart(0.0, 0.0, 0.0);
    pipe.SetEnd(10.0, 10.0, 0.0); // azimuth 45
    struct Case
    {
        double azimuth;
        int along;
    };
    for (const Case c : {Case{45.0, 1}, Case{46.0, 1}, Case{44.0, 1}, Case{46.5, 0}, Case{43.5, 0},
                         Case{225.0, 0}, Case{135.0, 0}}) {
        SCOPED_TRACE(c.azimuth);
        EXPECT_EQ(pipe.IsAlongPipe(c.azimuth), c.along);
    }
    // Around north the wrap counts too.
    risingNorth(pipe);
    EXPECT_EQ(pipe.IsAlongPipe(359.5), 1);
    EXPECT_EQ(pipe.IsAlongPipe(1.0), 1);
    EXPECT_EQ(pipe.IsAlongPipe(1.5), 0);
    EXPECT_EQ(pipe.IsAlongPipe(180.0), 0);
}

TEST(AutoLocPipeData, OrientToStationSwapsOnlyBeyondAMillimetre)
{
    struct Case
    {
        const char* name;
        double stationY; // on the pipe's own line: y 5 + d is 2d nearer the end
        bool swapped;
    };
    for (const Case c : {Case{"nearer the end by 0.0005", 5.00025, false}, Case{"nearer by 0.002", 5.001, true},
                         Case{"nearer the start", 4.0, false}}) {
        SCOPED_TRACE(c.name);
        CAutoLocPipeData pipe;
        risingNorth(pipe);
        const Pnt station("S", 0.0, c.stationY, 0.0);
        pipe.OrientToStation(station);
        Pnt s;
        pipe.GetStart(&s);
        EXPECT_DOUBLE_EQ(s.GetY(), c.swapped ? 10.0 : 0.0);
        EXPECT_DOUBLE_EQ(s.GetZ(), c.swapped ? 12.0 : 10.0) << "all three coordinates go together";
    }
}

TEST(AutoLocPipeData, ProjectionAndCrossingCarryTheSlopePastTheEnds)
{
    CAutoLocPipeData pipe;
    risingNorth(pipe);
    struct Case
    {
        const char* name;
        Pnt point;
        double horizontal, vertical;
        Pnt foot;
    };
    const Case cases[] = {
        {"beside the middle, right of north", Pnt("", 2.0, 5.0, 10.0), 2.0, 1.0, Pnt("", 0.0, 5.0, 11.0)},
        {"left of it", Pnt("", -3.0, 2.5, 9.0), -3.0, 1.5, Pnt("", 0.0, 2.5, 10.5)},
        {"behind the start: below the start elevation", Pnt("", 1.0, -5.0, 8.0), 1.0, 1.0, Pnt("", 0.0, -5.0, 9.0)},
        {"past the end: above the end elevation", Pnt("", 0.0, 15.0, 13.0), 0.0, 0.0, Pnt("", 0.0, 15.0, 13.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double h = 0, v = 0;
        Pnt foot;
        ASSERT_EQ(pipe.ProjectPoint(c.point, &h, &v, &foot), 1);
        EXPECT_NEAR(h, c.horizontal, 1e-9);
        EXPECT_NEAR(v, c.vertical, 1e-9);
        EXPECT_NEAR(foot.GetX(), c.foot.GetX(), 1e-9);
        EXPECT_NEAR(foot.GetY(), c.foot.GetY(), 1e-9);
        EXPECT_NEAR(foot.GetZ(), c.foot.GetZ(), 1e-9);
    }
    // A line of sight from the east, pointing north-west, crosses beyond the
    // end at y 14: extrapolated to 12.8.
    Pnt crossing;
    ASSERT_EQ(pipe.IntersectRay(Pnt("", 4.0, 10.0, 0.0), 315.0, &crossing), 1);
    EXPECT_NEAR(crossing.GetX(), 0.0, 1e-9);
    EXPECT_NEAR(crossing.GetY(), 14.0, 1e-9);
    EXPECT_NEAR(crossing.GetZ(), 12.8, 1e-9);
    Pnt foot;
    ASSERT_EQ(pipe.FootOfPerpendicular(Pnt("", 7.0, -1.0, 0.0), &foot), 1);
    EXPECT_NEAR(foot.GetY(), -1.0, 1e-9);
    EXPECT_NEAR(foot.GetZ(), 9.8, 1e-9);
}

// Lines with no answer: a line of sight along the pipe never crosses it, and
// a pipe whose ends share their plan position has no direction, so nothing
// is computed with a zero length.
TEST(AutoLocPipeData, LinesWithoutAnAnswerReportNone)
{
    CAutoLocPipeData pipe;
    risingNorth(pipe);
    Pnt out("", 1.0, 2.0, 3.0);
    for (double azimuth : {0.0, 180.0}) {
        SCOPED_TRACE(azimuth);
        EXPECT_EQ(pipe.IntersectRay(Pnt("", 5.0, 0.0, 0.0), azimuth, &out), 0);
        EXPECT_DOUBLE_EQ(out.GetX(), 1.0) << "untouched";
    }
    CAutoLocPipeData vertical;
    vertical.SetStart(3.0, 4.0, 0.0);
    vertical.SetEnd(3.0, 4.0, 5.0);
    double h = 0, v = 0, azimuth = -1;
    EXPECT_EQ(vertical.HasPlanLength(), 0);
    EXPECT_EQ(vertical.GetAzimuth(&azimuth), 0);
    EXPECT_EQ(vertical.ProjectPoint(Pnt("", 0, 0, 0), &h, &v, &out), 0);
    EXPECT_EQ(vertical.IntersectRay(Pnt("", 0, 0, 0), 45.0, &out), 0);
    EXPECT_EQ(vertical.FootOfPerpendicular(Pnt("", 0, 0, 0), &out), 0);
    EXPECT_EQ(vertical.StepAlongPipe(Pnt("", 1, 1, 0), Pnt("", 0, 0, 0), &out), 0);
    CAutoLocPipeData empty;
    EXPECT_EQ(empty.ProjectPoint(Pnt("", 0, 0, 0), &h, &v, &out), 0);
    EXPECT_EQ(empty.IsStartDefined(), 0);
}

TEST(AutoLocPipeData, StepAlongFollowsTheShotsDirection)
{
    CAutoLocPipeData pipe;
    risingNorth(pipe);
    Pnt p("", 0.0, 5.0, 11.0);
    // The last shot lies 0.5 south of the previous one: a step south.
    ASSERT_EQ(pipe.StepAlongPipe(Pnt("", 1.0, 3.0, 0.0), Pnt("", 1.0, 3.5, 0.0), &p), 1);
    EXPECT_NEAR(p.GetY(), 4.5, 1e-9);
    ASSERT_EQ(pipe.StepAlongPipe(Pnt("", 2.0, 4.0, 0.0), Pnt("", 2.0, 3.0, 0.0), &p), 1);
    EXPECT_NEAR(p.GetY(), 5.5, 1e-9);
    EXPECT_DOUBLE_EQ(p.GetZ(), 11.0) << "a step keeps the elevation";
}

TEST(AutoLocPipeData, ResetKeepsTheFlagAndTheFigureNode)
{
    CAutoLocPipeData pipe;
    risingNorth(pipe);
    pipe.SetTurnToMidpoint(1);
    pipe.SetSource("P1", "P2", 17);
    const Pnt w1("W1", 0, 0, 0), w2("W2", 1, 0, 0);
    pipe.SetWallPoints(&w1, &w2);
    ASSERT_EQ(pipe.GetWallPoints(nullptr, nullptr), 1);
    pipe.Reset();
    EXPECT_EQ(pipe.GetTurnToMidpoint(), 1);
    EXPECT_EQ(pipe.GetFigureNodeId(), 17);
    EXPECT_TRUE(pipe.GetFirstSource().isEmpty());
    EXPECT_EQ(pipe.GetWallPoints(nullptr, nullptr), 0);
    Pnt s;
    pipe.GetStart(&s);
    EXPECT_EQ(s.GetX(), NOVALUE);
    EXPECT_EQ(pipe.IsEndDefined(), 0);
    // A wall given only one point keeps none.
    pipe.SetWallPoints(&w1, nullptr);
    EXPECT_EQ(pipe.GetWallPoints(nullptr, nullptr), 0);
}

namespace {

// The program's texts, for the figure labels.
class TextApp : public CQVBaseApp
{
public:
    TextApp() : module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return module.get(); }
    std::unique_ptr<CResourceModule> module;
};

// The project's figures as the program's stake host finds them by key.
class FigureHost : public CStakeHost
{
public:
    std::map<std::intptr_t, const SegmentPnt*> nodes;
    const SegmentPnt* FigureNodeByKey(std::intptr_t key) override
    {
        const auto it = nodes.find(key);
        return it == nodes.end() ? nullptr : it->second;
    }
};

// A figure of the points, its nodes keyed 100, 101, ...
void chain(FigInfo& f, std::initializer_list<const char*> points, FigureHost& host)
{
    SegmentPnt* prev = nullptr;
    std::intptr_t key = 100;
    for (const char* id : points) {
        auto* n = new SegmentPnt;
        n->pnt = Pnt(id, 0, 0, 0);
        n->figure = &f;
        n->prev = prev;
        (prev ? prev->next : f.first) = n;
        f.last = prev = n;
        ++f.nodeCount;
        host.nodes[key++] = n;
    }
}

} // namespace

TEST(AutoLocPipeData, DescribeNamesTheFigureAndTheNodesPoints)
{
    struct Case
    {
        const char* what;
        QString name, code;
        std::intptr_t node;
        int result;
        QString text;
    };
    const Case cases[] = {
        {"by its name, a node with a next", "KERB", "EP", 100, 1, "KERB:3, from P1 to P2"},
        {"by its code without a name, the last node", "", "EP", 102, 1, "EP:3, at P3"},
        {"neither: the plain figure label", "", "", 101, 1, "Figure 3, from P2 to P3"},
        {"a key of no node", "KERB", "", 7, 0, "unchanged"},
        {"no node chosen", "KERB", "", -1, 0, "unchanged"},
    };
    TextApp app;
    for (const Case& c : cases) {
        FigureHost host;
        FigInfo f;
        f.number = 3;
        f.name = c.name;
        f.code = c.code;
        chain(f, {"P1", "P2", "P3"}, host);
        SetStakeHost(&host);
        CAutoLocPipeData pipe;
        pipe.SetSource("P1", "P2", c.node);
        QString text = "unchanged";
        EXPECT_EQ(pipe.Describe(&text), c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        SetStakeHost(nullptr);
    }
    // A node whose figure record is gone describes nothing.
    FigureHost host;
    SegmentPnt loose;
    host.nodes[5] = &loose;
    SetStakeHost(&host);
    CAutoLocPipeData pipe;
    pipe.SetSource("P1", "P2", 5);
    EXPECT_EQ(pipe.Describe(nullptr), 0);
    SetStakeHost(nullptr);
}
