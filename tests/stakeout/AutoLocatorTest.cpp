// The automatic layout engine against a simulated robotic total station of
// the Ralvex family standing in a room: a sloped floor and a level ceiling
// catch the laser dot. Floor and ceiling runs, their first aims, iteration,
// cancel, a silent instrument and refused turns, the zenith cap, and the
// trace of a run replayed back into the engine's station, direction and
// spots.

#include "stakeout/AutoLayoutFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

using namespace autolayout;

// A floor point off the first guess: the run iterates until the dot lies
// within tolerance, the bar finishes the layout, and every way out leaves
// continuous distance off, the laser pointer on and the trace closed.
TEST_F(AutoLayout, FloorPointConvergesWithinTolerance)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const double e = 1006.0, n = 2004.0;
    // Designed 30 cm above the floor that is there.
    const Pnt target = design(e, n, floorAt(e, n) + 0.3);
    t.SetContinuousDistance(1);
    EXPECT_EQ(engine.RunPointLayout(0, 2, 0, &target), 1);
    EXPECT_EQ(host.finishes, 1);
    ASSERT_GE(engine.ShotCount(), 2) << "the first guess misses";
    EXPECT_LE(engine.ShotCount(), CAutoLocator::MaxShots);
    Pnt located;
    ASSERT_EQ(engine.GetResult(&located, nullptr), 1);
    EXPECT_LE(planMiss(located, target), tolerance() * std::sqrt(2.0));
    EXPECT_NEAR(located.GetZ(), floorAt(located.GetX(), located.GetY()), 0.002) << "the dot lies on the floor";
    TruePoint dot;
    ASSERT_TRUE(robot->Dot(&dot));
    EXPECT_NEAR(dot.east, located.GetX(), 0.001);
    EXPECT_NEAR(dot.north, located.GetY(), 0.001);
    EXPECT_TRUE(app.sounds.contains(12));
    EXPECT_EQ(app.sounds.count(8), engine.ShotCount()) << "sound 8 before every measurement";
    ASSERT_FALSE(host.targets.isEmpty());
    EXPECT_EQ(host.targets.first().GetIdTxt(), "D1");
    EXPECT_EQ(host.staking, QList<int>{1});
    EXPECT_EQ(t.GetContinuousDistance(), 0);
    EXPECT_EQ(t.GetLaserPointer(), 1);
    EXPECT_FALSE(engine.IsTracing());
}

// A first aim that already lands within tolerance: one shot, sound 12.
TEST_F(AutoLayout, FirstShotInToleranceEndsAfterOneShot)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const Pnt target = design(1004.0, 1997.0, floorAt(1004.0, 1997.0));
    EXPECT_EQ(engine.RunPointLayout(0, 2, 0, &target), 1);
    EXPECT_EQ(engine.ShotCount(), 1);
    EXPECT_EQ(robot->DistanceCount(), 1);
    EXPECT_EQ(app.sounds, (QList<int>{8, 12}));
    EXPECT_EQ(host.finishes, 1);
}

// A floor point above the instrument's horizon: the first turn aims 1 m
// below the station's ground (1 m in the job's unit, feet too), not at the
// design elevation.
TEST_F(AutoLayout, FloorPointAboveTheHorizonFirstAimsBelowTheStation)
{
    for (double unit : {1.0, kFeet}) {
        SCOPED_TRACE(unit == 1.0 ? "metres" : "US feet");
        TearDown();
        ASSERT_NO_FATAL_FAILURE(start(unit));
        const double e = 1004.0, n = 2003.0;
        const Pnt target = design(e, n, kStation.elev + kHi + 0.5);
        engine.RunPointLayout(0, 2, 0, &target);
        const QList<Aim> turns = robot->Turns();
        ASSERT_GE(turns.size(), 1);
        EXPECT_NEAR(turns[0].zenith, zenithTo(e, n, kStation.elev - 1.0), 1e-4);
        EXPECT_GT(turns[0].zenith, 90.0);
    }
}

// Skip-aim measures where the instrument points: no turn before the shot.
TEST_F(AutoLayout, SkipAimTakesTheFirstShotWithoutTurning)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(t.TurnTo(30.0, 110.0, 1));
    TruePoint dot;
    ASSERT_TRUE(robot->Dot(&dot));
    const int before = int(robot->Turns().size());
    const Pnt target = design(dot.east, dot.north, dot.elev);
    EXPECT_EQ(engine.RunPointLayout(0, 2, 1, &target), 1);
    EXPECT_EQ(int(robot->Turns().size()), before);
    EXPECT_EQ(engine.ShotCount(), 1);
}

// Two shots on the same spot outside the tolerance: the next aim's
// elevation moves by exactly 0.1 job units, up for a short floor shot and
// down for a short ceiling shot.
TEST_F(AutoLayout, CoincidingShotsMoveTheAimByATenth)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(t.TurnTo(30.0, 115.0, 1));
    TruePoint dot;
    ASSERT_TRUE(robot->Dot(&dot));
    Shot observation;
    Pnt spot;
    int error = 0;
    ASSERT_EQ(engine.TakeSingleShot(&observation, &spot, &error, nullptr, 0, 0), 1);
    ASSERT_EQ(engine.TakeSingleShot(&observation, &spot, &error, nullptr, 0, 0), 1);
    ASSERT_EQ(engine.LastShotsCoincide(), 1);
    // The design point lies beyond the dot along the line of sight.
    const double az = azm(Pnt("", kStation.east, kStation.north, 0), spot);
    Pnt beyond = spot;
    trav(spot, az, 1.0, beyond);
    ASSERT_EQ(engine.IsShotShort(beyond, spot), 1);
    Pnt next;
    ASSERT_EQ(engine.DetermineNextPoint(beyond, 2, &next), 1);
    EXPECT_NEAR(next.GetZ() - spot.GetZ(), 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(next.GetX(), beyond.GetX());
    // The ceiling nudges the other way; the floor test of the horizon does
    // not apply to it.
    ASSERT_TRUE(t.TurnTo(30.0, 60.0, 1));
    engine.ClearShots();
    ASSERT_EQ(engine.TakeSingleShot(&observation, &spot, &error, nullptr, 0, 0), 1);
    ASSERT_EQ(engine.TakeSingleShot(&observation, &spot, &error, nullptr, 0, 0), 1);
    trav(spot, azm(Pnt("", kStation.east, kStation.north, 0), spot), 1.0, beyond);
    ASSERT_EQ(engine.DetermineNextPoint(beyond, 3, &next), 1);
    EXPECT_NEAR(next.GetZ() - spot.GetZ(), -0.1, 1e-9);
}

// A floor aim that would point above the horizon stops with code 2: the
// target-height dialog comes up. Cancel ends the run unfinished; OK takes
// the dialog's heights and retries from the design point.
TEST_F(AutoLayout, AimAboveTheHorizonAsksForTheTargetHeight)
{
    struct Case
    {
        const char* name;
        int answer;
        int result;
        int finishes;
    };
    for (const Case& c : {Case{"cancelled", IDCANCEL, 0, 0}, Case{"confirmed", IDOK, 1, 1}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        ASSERT_NO_FATAL_FAILURE(start());
        // The instrument points at the ceiling; the run measures there first.
        ASSERT_TRUE(t.TurnTo(10.0, 60.0, 1));
        const Pnt target = design(1005.0, 2002.0, floorAt(1005.0, 2002.0));
        int shown = 0;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* th = dynamic_cast<CAutoLocTHDlg*>(d);
            EXPECT_NE(th, nullptr);
            if (th) {
                ++shown;
                EXPECT_EQ(th->GetFace(), 1);
                th->Field(0).SetWindowText("0.15");
            }
            return c.answer;
        });
        EXPECT_EQ(engine.RunPointLayout(0, 2, 1, &target), c.result);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(app.sounds.contains(9));
        EXPECT_EQ(host.finishes, c.finishes);
        const CTH_Data* record = t.GetTsProfile()->GetTargetHeights();
        EXPECT_NEAR(record->GetHeight(1), c.answer == IDOK ? 0.15 : 0.1, 1e-9);
        EXPECT_EQ(t.GetContinuousDistance(), 0);
        EXPECT_EQ(t.GetLaserPointer(), 1);
    }
}

// With the iteration flag off one shot is taken and sound 5 plays.
TEST_F(AutoLayout, WithoutIterationOneShotAndSoundFive)
{
    ASSERT_NO_FATAL_FAILURE(start());
    t.GetTsProfile()->GetTargetHeights()->SetAutoLoc(0);
    Pnt target = design(1006.0, 2004.0, floorAt(1006.0, 2004.0) + 0.3);
    Shot observation;
    EXPECT_EQ(engine.MeasurePoint(2, &target, &observation, nullptr), CAutoLocator::WithinTolerance);
    EXPECT_EQ(engine.ShotCount(), 1);
    EXPECT_EQ(app.sounds, (QList<int>{8, 5}));
    EXPECT_TRUE(observation.HasDistance());
}

// The user's cancel during the iteration: staking stays, nothing is
// offered for storing, the instrument is left as every run leaves it.
TEST_F(AutoLayout, CancelDuringIterationKeepsStakingUnfinished)
{
    ASSERT_NO_FATAL_FAILURE(start());
    host.onShot = [this] { engine.GetProgressWnd()->Cancel(); };
    const Pnt target = design(1006.0, 2004.0, floorAt(1006.0, 2004.0) + 0.3);
    EXPECT_EQ(engine.RunPointLayout(0, 2, 0, &target), 1);
    EXPECT_EQ(engine.ShotCount(), 1);
    EXPECT_EQ(host.finishes, 0);
    EXPECT_EQ(host.staking, QList<int>{1});
    EXPECT_EQ(t.GetContinuousDistance(), 0);
    EXPECT_EQ(t.GetLaserPointer(), 1);
}

// A run cancelled before it starts still ends staking and switches the
// instrument back.
TEST_F(AutoLayout, CancelledRunEndsStaking)
{
    ASSERT_NO_FATAL_FAILURE(start());
    t.SetContinuousDistance(1);
    EXPECT_EQ(engine.RunPointLayout(1, 2, 0, nullptr), 0);
    EXPECT_EQ(host.staking, QList<int>{0});
    EXPECT_EQ(robot->DistanceCount(), 0);
    EXPECT_EQ(t.GetContinuousDistance(), 0);
    EXPECT_EQ(t.GetLaserPointer(), 1);
}

// A silent instrument and a refused turn: the driver's error goes to the
// instrument bar; a failed measurement ends staking (code 3), a refused
// first turn keeps it.
TEST_F(AutoLayout, InstrumentFailuresShowTheErrorAndEnd)
{
    ASSERT_NO_FATAL_FAILURE(start());
    host.log = 1;
    robot->SetSilent(true);
    t.SetEdmTimeout(1);
    t.SetTickSource([clock = std::make_shared<DWORD>(100000)] { return *clock += 5000; });
    const Pnt target = design(1006.0, 2004.0, floorAt(1006.0, 2004.0));
    EXPECT_EQ(engine.RunPointLayout(0, 2, 0, &target), 0);
    EXPECT_EQ(host.errors, QList<int>{0x8000}) << "no answer in time";
    EXPECT_EQ(host.staking, QList<int>{0});
    EXPECT_EQ(host.finishes, 0);
    EXPECT_EQ(t.GetContinuousDistance(), 0);
    const QString firstTrace = engine.GetTracePath();
    QFile trace(firstTrace);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    EXPECT_TRUE(text.contains("; TakeSingleShot FarloPulse_TakeShot failed\n"));
    EXPECT_TRUE(text.endsWith("ZOOM E\nFILEDIA 1\n"));

    robot->SetSilent(false);
    robot->RefuseTurns(8710);
    host.errors.clear();
    host.staking.clear();
    EXPECT_EQ(engine.RunPointLayout(0, 2, 0, &target), 1);
    ASSERT_FALSE(host.errors.isEmpty());
    EXPECT_NE(host.errors[0], 0) << "the driver's class for the refused turn";
    EXPECT_EQ(host.staking, QList<int>{1});
    EXPECT_EQ(robot->DistanceCount(), 0) << "nothing measured after the refused turn";
    QFile second(engine.GetTracePath());
    ASSERT_NE(engine.GetTracePath(), firstTrace) << "a trace of its own";
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(second.readAll().contains("; RotateToPoint Error\n"));
}

// The zenith cap of the laser device: an aim 0.0005 degree above the cap
// is sent unchanged, one 0.002 above is sent at the cap.
TEST_F(AutoLayout, LargestZenithCapsOnlyBeyondAThousandth)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const double cap = 127.0;
    for (double zenith : {127.0005, 127.002}) {
        SCOPED_TRACE(zenith);
        // A point 4 m out at the zenith.
        const double hd = 4.0, dz = hd / std::tan(zenith * M_PI / 180.0);
        const Pnt p = design(kStation.east + hd, kStation.north, kStation.elev + kHi + dz);
        ASSERT_NE(engine.RotateToPoint(2, p, &cap, nullptr), 0);
        const double sent = robot->Turns().last().zenith;
        EXPECT_NEAR(sent, zenith - cap > 0.001 ? cap : zenith, 1e-4);
    }
}

// An iteration that never gets within tolerance (a tolerance no
// instrument reaches) stops with code 2 after the shot limit.
TEST_F(AutoLayout, IterationIsBoundedByTheShotLimit)
{
    ASSERT_NO_FATAL_FAILURE(start());
    stake.SetTolerance(1e-9, 1);
    Pnt target = design(1006.0, 2004.0, floorAt(1006.0, 2004.0) + 0.3);
    const int code = engine.MeasurePoint(2, &target, nullptr, nullptr);
    EXPECT_EQ(code, CAutoLocator::NoCloserAim);
    EXPECT_LE(engine.ShotCount(), CAutoLocator::MaxShots);
}

// The trace of a scripted run against its golden file, and a replay of its
// LINE and polar lines: the first LINE with its "@d<a" gives the
// instrument position and the backsight direction, the SHOT layers the
// engine's spots.
TEST_F(AutoLayout, TraceReplaysIntoTheEnginesGeometry)
{
    ASSERT_NO_FATAL_FAILURE(start());
    host.log = 1;
    const double e = 1006.0, n = 2004.0;
    const Pnt target = design(e, n, floorAt(e, n) + 0.3);
    ASSERT_EQ(engine.RunPointLayout(0, 2, 0, &target), 1);
    QFile file(engine.GetTracePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^AutoLoc_\\d{8}_\\d{6}\\.SCR$")));

    QFile golden(QStringLiteral(QV_TEST_DATA "/stakeout/autoloc_floor.SCR"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(text, QString::fromLatin1(golden.readAll()));

    // The replay.
    const QStringList lines = text.split('\n');
    auto point = [](const QString& s) {
        const QStringList v = s.split(',');
        return v.size() == 3 ? Pnt("", v[0].toDouble(), v[1].toDouble(), v[2].toDouble()) : Pnt();
    };
    int at = int(lines.indexOf(QRegularExpression("LINE .*")));
    ASSERT_GE(at, 0);
    const Pnt axis = point(lines[at].mid(5));
    EXPECT_NEAR(axis.GetX(), kStation.east, 1e-5);
    EXPECT_NEAR(axis.GetY(), kStation.north, 1e-5);
    EXPECT_NEAR(axis.GetZ(), kStation.elev + kHi, 1e-5);
    const QRegularExpression polar("^@([0-9.]+)<([0-9.]+)$");
    const auto m = polar.match(lines[at + 1]);
    ASSERT_TRUE(m.hasMatch()) << lines[at + 1].toStdString();
    EXPECT_DOUBLE_EQ(m.captured(1).toDouble(), 10.0);
    EXPECT_NEAR(m.captured(2).toDouble(), orientation.BacksightAzimuth, 1e-5);
    QList<Pnt> spots;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("-LAYER n SHOT")) {
            ASSERT_LT(i + 4, lines.size());
            EXPECT_EQ(lines[i + 2].mid(5), lines[at].mid(5)) << "each line of sight starts at the axis";
            spots.append(point(lines[i + 3]));
        }
    ASSERT_EQ(spots.size(), engine.ShotCount());
    for (int i = 0; i < spots.size(); ++i) {
        const CAutoLocShot* shot = engine.ShotAt(i);
        EXPECT_NEAR(spots[i].GetX(), shot->point.GetX(), 1e-5);
        EXPECT_NEAR(spots[i].GetY(), shot->point.GetY(), 1e-5);
        EXPECT_NEAR(spots[i].GetZ(), shot->point.GetZ(), 1e-5);
    }
}
