// Pipe-through-wall and point-on-wall layout against the simulated robotic
// station in a room with a wall running north-south: the shot limits, the
// next-aim rules, runs that converge onto the line, the retry question,
// given and measured walls, cancel, a first spot already on the point and
// a line of sight along the pipe.

#include "stakeout/AutoLayoutFixture.h"

#include <QFile>

#include "stakeout/AutoLocPipeData.h"

using namespace autolayout;

namespace {

constexpr double kWallEast = 1008.5;
// The room with a wall across the line of sight, 8.5 m east of the station.
const LaserWorld kWallRoom{50.0, 0.0, 0.0, true, 53.0, true, kWallEast, 2000.0, 0.0};

class WallLayout : public AutoLayout
{
protected:
    void startIn(int mode)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        robot->SetLaserWorld(kWallRoom);
        stake.SetPointStakeMode(mode);
        CTH_Data* h = t.GetTsProfile()->GetTargetHeights();
        h->SetMode(0);
        h->SetAutoLoc(1);
    }
    void setPipe(CAutoLocPipeData& pipe, const Pnt& a, const Pnt& b)
    {
        pipe.SetStart(a.GetX(), a.GetY(), a.GetZ());
        pipe.SetEnd(b.GetX(), b.GetY(), b.GetZ());
    }
    // A shot on a point as the instrument would see it.
    CAutoLocShot shotAt(const Pnt& p)
    {
        CAutoLocShot s;
        s.point = p;
        EXPECT_EQ(engine.ComputeShotTo(p, &s.observation), 1);
        return s;
    }
    void aimAt(const Pnt& p)
    {
        Shot s;
        ASSERT_EQ(engine.ComputeShotTo(p, &s), 1);
        ASSERT_TRUE(t.TurnTo(s.GetHA(), s.GetZA(), 1));
    }
    QByteArray trace()
    {
        QFile f(engine.GetTracePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << engine.GetTracePath().toStdString();
        return f.readAll();
    }
    static double offAxis(const CAutoLocPipeData& pipe, const Pnt& p, double* vertical)
    {
        double h = 0;
        EXPECT_EQ(pipe.ProjectPoint(p, &h, vertical, nullptr), 1);
        return h;
    }
};

} // namespace

// The ten ways a shot sets the limits against the one before it (and the
// one before that): which list shots end as the lower and upper limit.
TEST_F(WallLayout, ShotLimitsFollowTheTenRules)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModePipe));
    struct S
    {
        int shortShot;
        double sta, offset;
    };
    struct Case
    {
        const char* name;
        std::vector<S> shots;
        int lower, upper; // list positions, -1 none
    };
    const Case cases[] = {
        {"sides differ, on", {{0, 0.0, 0.05}, {1, 0.2, 0.05}}, 0, 1},
        {"sides differ, back", {{0, 0.2, 0.05}, {1, 0.0, 0.05}}, 1, 0},
        {"back, offset kept", {{0, 0.2, 0.05}, {0, 0.0, 0.055}}, -1, 1},
        {"back, offset grew, first pair", {{0, 0.2, 0.05}, {0, 0.0, 0.08}}, 0, -1},
        {"back, grew after a kept offset", {{0, 0.3, 0.045}, {0, 0.2, 0.05}, {0, 0.0, 0.08}}, 2, 1},
        {"back, grew after a growing offset", {{0, 0.3, 0.03}, {0, 0.2, 0.05}, {0, 0.0, 0.08}}, 1, -1},
        {"on, offset kept", {{0, 0.0, 0.05}, {0, 0.2, 0.055}}, 1, -1},
        {"on, offset grew, first pair", {{0, 0.0, 0.05}, {0, 0.2, 0.08}}, -1, 0},
        {"on, grew after a kept offset", {{0, 0.0, 0.045}, {0, 0.1, 0.05}, {0, 0.2, 0.08}}, 1, 2},
        {"on, grew after a growing offset", {{0, 0.0, 0.03}, {0, 0.1, 0.05}, {0, 0.2, 0.08}}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.ClearShots();
        for (const S& s : c.shots) {
            CAutoLocShot shot;
            shot.Short = s.shortShot;
            shot.Sta = s.sta;
            shot.Offset = s.offset;
            engine.addShot(shot);
        }
        const CAutoLocShot* lower = nullptr;
        const CAutoLocShot* upper = nullptr;
        ASSERT_EQ(engine.DeterminePipeShotLimits(&lower, &upper), 1);
        EXPECT_EQ(lower, c.lower < 0 ? nullptr : engine.ShotAt(c.lower));
        EXPECT_EQ(upper, c.upper < 0 ? nullptr : engine.ShotAt(c.upper));
    }
    engine.ClearShots();
    engine.addShot(CAutoLocShot());
    const CAutoLocShot* lower = engine.ShotAt(0);
    EXPECT_EQ(engine.DeterminePipeShotLimits(&lower, nullptr), 0) << "one shot brackets nothing";
    EXPECT_EQ(lower, nullptr);
}

// The next aim: an offset that grows by just over a centimetre reflects the
// aim through the first crossing, one within a tenth of a millimetre of it
// does not; an aim within the tolerance of the last crossing moves out to
// exactly the tolerance; three spots with equal offsets step along the
// pipe by the last spacing.
TEST_F(WallLayout, NextAimRulesOfThePipe)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModePipe));
    CAutoLocPipeData pipe;
    setPipe(pipe, Pnt("", 1010.0, 1990.0, 51.0), Pnt("", 1010.0, 2010.0, 51.0));
    for (double grown : {0.01005, 0.0102}) {
        SCOPED_TRACE(grown);
        engine.ClearShots();
        CAutoLocShot first = shotAt(Pnt("", 1009.95, 2000.0, 51.0));
        first.ComputePipeValues(engine, pipe);
        first.Offset = 0.03;
        engine.addShot(first);
        CAutoLocShot last = shotAt(Pnt("", 1009.9, 2000.5, 51.0));
        last.ComputePipeValues(engine, pipe);
        last.Offset = 0.03 + grown;
        engine.addShot(last);
        Pnt next;
        ASSERT_EQ(engine.DetermineNextPoint_Pipe(pipe, &next), 1);
        // The first sight crosses the pipe at its north 2000; the last
        // spot's foot lies 0.5 north of that.
        const double expectNorth = grown > 0.0101 ? 1999.5 : 2000.5;
        EXPECT_NEAR(next.GetX(), 1010.0, 1e-9);
        EXPECT_NEAR(next.GetY(), expectNorth, 1e-9);
    }

    const Pnt crossing("", 1010.0, 2000.0, 51.0);
    const double tol = tolerance();
    Pnt near("", 1010.0, 2000.0 + 0.5 * tol, 51.4);
    ASSERT_EQ(engine.AdjustNextToTryIfWithinTol(pipe, crossing, &near), 1);
    EXPECT_NEAR(near.GetY() - 2000.0, tol, 1e-9);
    EXPECT_NEAR(near.GetX(), 1010.0, 1e-9);
    EXPECT_EQ(near.GetZ(), 51.0) << "the crossing's elevation";
    Pnt far("", 1010.0, 2000.0 + 2 * tol, 51.0);
    EXPECT_EQ(engine.AdjustNextToTryIfWithinTol(pipe, crossing, &far), 0);
    EXPECT_NEAR(far.GetY(), 2000.0 + 2 * tol, 1e-12);

    engine.ClearShots();
    for (double north : {2000.0, 2000.1, 2000.2}) {
        CAutoLocShot s = shotAt(Pnt("", 1009.95, north, 51.0));
        s.ComputePipeValues(engine, pipe);
        engine.addShot(s);
    }
    ASSERT_EQ(CAutoLocator::OffsetsEqual(*engine.ShotAt(0), *engine.ShotAt(1), *engine.ShotAt(2)), 1);
    EXPECT_NEAR(engine.ShotAt(2)->Offset, 0.05, 1e-9);
    Pnt next;
    ASSERT_EQ(engine.DetermineNextPoint_Pipe(pipe, &next), 1);
    EXPECT_NEAR(next.GetX(), 1010.0, 1e-9);
    EXPECT_NEAR(next.GetY(), 2000.3, 1e-9);
}

// A pipe through the wall from its midpoint: the run iterates until the
// dot lies on the pipe within tolerance both ways, on the wall itself.
TEST_F(WallLayout, PipeRunConvergesOntoThePipe)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModePipe));
    CAutoLocPipeData pipe;
    setPipe(pipe, Pnt("A", 1002.0, 1994.0, 51.9), Pnt("B", 1012.0, 2004.0, 51.2));
    pipe.SetTurnToMidpoint(1);
    EXPECT_EQ(engine.RunPipeLayout(0, &pipe), 1);
    EXPECT_EQ(host.finishes, 1);
    ASSERT_GE(engine.ShotCount(), 2) << "the dot behind the midpoint misses";
    EXPECT_LE(engine.ShotCount(), CAutoLocator::MaxShots);
    EXPECT_EQ(engine.GetReferenceShot(), nullptr);
    Pnt located;
    ASSERT_EQ(engine.GetResult(&located, nullptr), 1);
    double vertical = 0;
    EXPECT_LE(std::fabs(offAxis(pipe, located, &vertical)), tolerance());
    EXPECT_LE(std::fabs(vertical), tolerance());
    EXPECT_NEAR(located.GetX(), kWallEast, 0.002) << "on the wall";
    EXPECT_TRUE(host.targets.isEmpty()) << "the pipe leaves the bar's target alone";
    EXPECT_TRUE(app.sounds.contains(12));
    EXPECT_EQ(host.staking, QList<int>{1});
    EXPECT_EQ(t.GetContinuousDistance(), 0);
}

// Aimed by hand: the first shot only seeds the first aim. It is traced on
// its own layer and the list starts with the second shot.
TEST_F(WallLayout, HandAimedFirstShotIsTheReferenceShot)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModePipe));
    host.log = 1;
    CAutoLocPipeData pipe;
    setPipe(pipe, Pnt("A", 1002.0, 1994.0, 51.9), Pnt("B", 1012.0, 2004.0, 51.2));
    pipe.SetTurnToMidpoint(0);
    const Pnt handAim("", kWallEast, 2000.9, 51.2);
    ASSERT_NO_FATAL_FAILURE(aimAt(handAim));
    const int turnsBefore = int(robot->Turns().size());
    EXPECT_EQ(engine.RunPipeLayout(0, &pipe), 1);
    EXPECT_EQ(host.finishes, 1);
    const CAutoLocShot* reference = engine.GetReferenceShot();
    ASSERT_NE(reference, nullptr);
    EXPECT_NEAR(reference->point.GetY(), handAim.GetY(), 0.002);
    EXPECT_NEAR(reference->point.GetZ(), handAim.GetZ(), 0.002);
    ASSERT_GE(engine.ShotCount(), 1);
    EXPECT_GT(std::hypot(engine.ShotAt(0)->point.GetY() - handAim.GetY(),
                         engine.ShotAt(0)->point.GetZ() - handAim.GetZ()),
              0.01)
        << "the list starts after the turn to the reference's foot";
    const QList<Aim> turns = robot->Turns();
    ASSERT_GT(turns.size(), turnsBefore) << "no turn before the first shot, then the next aims";
    const QByteArray text = trace();
    const int reference9001 = text.indexOf("-LAYER n SHOT9001 ");
    const int first = text.indexOf("-LAYER n SHOT1 ");
    ASSERT_GE(reference9001, 0);
    ASSERT_GE(first, 0);
    EXPECT_LT(reference9001, first);
    EXPECT_TRUE(text.contains("; Point Stake Mode: PIPE\n"));
    EXPECT_TRUE(text.contains("-LAYER n PIPE s PIPE c 2 PIPE\n"));
    EXPECT_TRUE(text.contains("; CheckTolerances_Pipe SUCCESS\n"));
}

// A pipe behind the wall and parallel to it is never met: the run finds
// no closer aim (code 2). The question's left button measures again, the
// right ends the run with staking kept and nothing stored.
TEST_F(WallLayout, PipeNeverMetAsksWhetherToMeasureAgain)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModePipe));
    CAutoLocPipeData pipe;
    setPipe(pipe, Pnt("A", kWallEast + 1.5, 1995.0, 51.5), Pnt("B", kWallEast + 1.5, 2005.0, 51.5));
    pipe.SetTurnToMidpoint(1);
    QStringList asked;
    int distancesAtFirstQuestion = -1;
    for (int answer : {IDOK, IDCANCEL})
        ModalScript::QueueAnswer([&, answer](CDialog*, const QString& text) {
            asked.append(text);
            if (distancesAtFirstQuestion < 0)
                distancesAtFirstQuestion = robot->DistanceCount();
            return answer;
        });
    EXPECT_EQ(engine.RunPipeLayout(0, &pipe), 1);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], CLoadStr(15669));
    EXPECT_LE(distancesAtFirstQuestion, CAutoLocator::MaxShots);
    EXPECT_GT(robot->DistanceCount(), distancesAtFirstQuestion) << "the left button measured again";
    EXPECT_EQ(app.sounds.count(9), 2);
    EXPECT_EQ(host.finishes, 0);
    EXPECT_EQ(host.staking, QList<int>{1});
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// A line of sight exactly along the pipe never crosses it: no aim, never a
// division by zero.
TEST_F(WallLayout, SightAlongThePipeGivesNoAim)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModePipe));
    const Pnt spot("", kWallEast, 2001.0, 51.0);
    CAutoLocShot shot = shotAt(spot);
    const double along = shot.GetAzimuth(&orientation);
    const Pnt station("", kStation.east, kStation.north, 50.0);
    Pnt s, e;
    trav(station, along, 4.0, s);
    trav(station, along, 12.0, e);
    CAutoLocPipeData pipe;
    setPipe(pipe, Pnt("", s.GetX(), s.GetY(), 52.0), Pnt("", e.GetX(), e.GetY(), 50.8));
    Pnt crossing;
    ASSERT_EQ(pipe.IntersectRay(station, along, &crossing), 0);
    shot.ComputePipeValues(engine, pipe);
    engine.addShot(shot);
    Pnt next("", 1.0, 2.0, 3.0);
    EXPECT_EQ(engine.DetermineNextPoint_Pipe(pipe, &next), 0);
    EXPECT_EQ(next.GetX(), 1.0) << "no aim handed out";
}

// Wall points given by the dialog: no wall measurement; the first aim is
// the design point's foot on the wall line at the design elevation, and the
// run ends on the line through the point square to the wall.
TEST_F(WallLayout, GivenWallAimsFirstAtTheFootOfThePoint)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModeWall));
    host.log = 1;
    CAutoLocPipeData pipe;
    const Pnt w1("W1", kWallEast, 1995.0, 50.0), w2("W2", kWallEast, 2005.0, 50.0);
    pipe.SetWallPoints(&w1, &w2);
    const Pnt target = design(kWallEast - 0.3, 2001.0, 51.0);
    EXPECT_EQ(engine.RunWallLayout(0, &pipe, &target), 1);
    EXPECT_EQ(host.finishes, 1);
    const QList<Aim> turns = robot->Turns();
    ASSERT_FALSE(turns.isEmpty());
    EXPECT_NEAR(turns[0].zenith, zenithTo(kWallEast, 2001.0, 51.0), 1e-4);
    EXPECT_EQ(engine.GetWallShotPoints(nullptr, nullptr), 0) << "nothing measured for the wall";
    Pnt located;
    ASSERT_EQ(engine.GetResult(&located, nullptr), 1);
    EXPECT_NEAR(located.GetX(), kWallEast, 0.002);
    EXPECT_LE(std::fabs(located.GetY() - 2001.0), tolerance());
    EXPECT_LE(std::fabs(located.GetZ() - 51.0), tolerance());
    ASSERT_FALSE(host.targets.isEmpty());
    EXPECT_EQ(host.targets.first().GetIdTxt(), "D1");
    EXPECT_TRUE(trace().contains("-LAYER n WALL s WALL c 4 WALL\n"));
}

// Without wall points the run measures the wall: two spots a tenth apart
// become the wall shots (not traced as shots), and the loop's first shot is
// SHOT1.
TEST_F(WallLayout, MeasuredWallKeepsItsTwoShots)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModeWall));
    host.log = 1;
    CAutoLocPipeData pipe;
    ASSERT_NO_FATAL_FAILURE(aimAt(Pnt("", kWallEast, 1999.0, 51.6)));
    const Pnt target = design(kWallEast, 2001.5, 51.0);
    EXPECT_EQ(engine.RunWallLayout(0, &pipe, &target), 1);
    EXPECT_EQ(host.finishes, 1);
    Pnt s1, s2;
    ASSERT_EQ(engine.GetWallShotPoints(&s1, &s2), 1);
    EXPECT_NEAR(s1.GetX(), kWallEast, 0.002);
    EXPECT_NEAR(s2.GetX(), kWallEast, 0.002);
    EXPECT_NEAR(std::hypot(s1.GetX() - s2.GetX(), s1.GetY() - s2.GetY()), 0.1, 0.01);
    Pnt located;
    ASSERT_EQ(engine.GetResult(&located, nullptr), 1);
    EXPECT_LE(std::fabs(located.GetY() - 2001.5), tolerance());
    EXPECT_LE(std::fabs(located.GetZ() - 51.0), tolerance());
    const QByteArray text = trace();
    EXPECT_TRUE(text.contains("-LAYER n SHOT1 "));
    EXPECT_FALSE(text.contains("-LAYER n SHOT0 "));
    // The loop's first shot is SHOT1, taken after the wall trace was written.
    EXPECT_LT(text.indexOf("-LAYER n WALL "), text.indexOf("-LAYER n SHOT1 "));
}

// Cancel while turning to the second wall spot: the wall is not measured
// and the run ends with result 0, staking ended.
TEST_F(WallLayout, CancelDuringTheWallMeasurementEndsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModeWall));
    CAutoLocPipeData pipe;
    ASSERT_NO_FATAL_FAILURE(aimAt(Pnt("", kWallEast, 1999.0, 51.6)));
    host.onShot = [this] { engine.GetProgressWnd()->Cancel(); };
    const Pnt target = design(kWallEast, 2001.5, 51.0);
    EXPECT_EQ(engine.RunWallLayout(0, &pipe, &target), 0);
    EXPECT_EQ(host.staking, QList<int>{0});
    EXPECT_EQ(host.finishes, 0);
    EXPECT_EQ(robot->DistanceCount(), 1) << "the first spot only";
    EXPECT_EQ(engine.GetWallShotPoints(nullptr, nullptr), 0);
    EXPECT_EQ(t.GetContinuousDistance(), 0);
}

// A first wall spot already within tolerance of the point: the layout is
// that spot (code 0, stored), and no wall is computed from points never set.
TEST_F(WallLayout, FirstWallSpotOnThePointIsTheLayout)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModeWall));
    host.log = 1;
    CAutoLocPipeData pipe;
    const Pnt target = design(kWallEast, 2001.5, 51.0);
    ASSERT_NO_FATAL_FAILURE(aimAt(target));
    EXPECT_EQ(engine.RunWallLayout(0, &pipe, &target), 1);
    EXPECT_EQ(host.finishes, 1);
    EXPECT_EQ(robot->DistanceCount(), 1);
    EXPECT_EQ(engine.GetWallShotPoints(nullptr, nullptr), 0);
    EXPECT_EQ(pipe.IsStartDefined(), 0) << "no wall-normal line from undefined wall points";
    Pnt located;
    ASSERT_EQ(engine.GetResult(&located, nullptr), 1);
    EXPECT_NEAR(located.GetY(), 2001.5, tolerance());
    EXPECT_TRUE(app.sounds.contains(12));
    EXPECT_TRUE(trace().contains("; CheckTolerances_Wall SUCCESS\n"));
}

// A run cancelled before it starts, and a wall run without a design point,
// end staking at once with nothing measured.
TEST_F(WallLayout, CancelledOrPointlessRunsEndStaking)
{
    ASSERT_NO_FATAL_FAILURE(startIn(StkManager::ModeWall));
    CAutoLocPipeData pipe;
    EXPECT_EQ(engine.RunPipeLayout(1, &pipe), 0);
    EXPECT_EQ(engine.RunWallLayout(0, &pipe, nullptr), 0);
    EXPECT_EQ(engine.RunWallLayout(1, &pipe, nullptr), 0);
    EXPECT_EQ(host.staking, (QList<int>{0, 0, 0}));
    EXPECT_EQ(robot->DistanceCount(), 0);
}
