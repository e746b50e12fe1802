// Pipe-through-wall and point-on-wall layout. Each laser spot on the wall
// is compared with a line: the design pipe, or the line through the wall
// layout point square to the wall. The next aim comes from the spots so far,
// bracketed between a spot that fell short of the line and one beyond it,
// until a spot lies on the line within tolerance.

#include "stakeout/AutoLocator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/ProfileRecords.h"

namespace {

constexpr std::uint32_t kLaserDevice = 0x20000004;
// Upper zenith limit handed to RotateToPoint for the kLaserDevice model only, and only for the
// first turn in MeasurePipe; the later turns in IteratePipe pass no limit.
constexpr double kLaserDeviceZenith = 127.0;

// The plan position moved on the azimuth; the elevation of where it began.
Pnt traversed(const Pnt& from, double azimuth, double distance)
{
    Pnt out = from;
    trav(from, normang(azimuth), distance, out);
    out.SetZ(from.GetZ());
    return out;
}

} // namespace

// The progress window is hidden while the question is up and shown again afterwards. Only answer 1
// counts as a retry; whatever else the prompt returns becomes 0, so the callers stop.
int CAutoLocator::askRetry(int messageText, CProgressWnd* progress)
{
    if (progress)
        progress->Hide();
    playSound(9);
    CPrompt prompt(CLoadStr(AutoLocText::RetryTitle), nullptr, 4);
    const int again = prompt.AskYesNo(CLoadStr(messageText), 1, QString(), CLoadStr(AutoLocText::RetryButton),
                                      CLoadStr(AutoLocText::Cancel));
    if (progress)
        progress->Show();
    return again == 1 ? 1 : 0;
}

// ---- pipe ------------------------------------------------------------------------------

int CAutoLocator::RunPipeLayout(int cancel, CAutoLocPipeData* pipe)
{
    // Stays -1 when the run is refused before a measurement, and endRun is given that value. Each
    // beginRun here is paired with one endRun, on the refusal path too.
    int code = -1;
    Shot observation;
    beginRun(nullptr, false);
    CProgressWnd* progress = GetProgressWnd();
    T2* t = Driver();
    if (cancel == 1 || !pipe || !t) {
        endRun(0, code, observation);
        return 0;
    }
    if (stakeHost().IsLogAutoLocator() && OpenTrace())
        WriteTraceHeader(StkManager::ModePipe);
    t->SetContinuousDistance(1);
    // Must come before the first shot: the sign of a station and the side of an offset both follow
    // from start to end, so swapping the ends between shots would mix two directions in one
    // bracket.
    pipe->OrientToStation(stationPoint());
    // Without the turn to the midpoint the user has aimed by hand.
    Pnt midpoint;
    const bool turnFirst = pipe->GetTurnToMidpoint() == 1;
    if (turnFirst)
        pipe->GetMidPoint(&midpoint);
    TracePipe(*pipe);
    // Each attempt starts with no shots, so limits from a failed search do not confine the next
    // one. With turnFirst the instrument goes back to the midpoint; otherwise it measures from
    // wherever it then points.
    for (;;) {
        ClearShots();
        code = MeasurePipe(turnFirst ? &midpoint : nullptr, pipe, &observation, progress);
        if (code == WithinTolerance) {
            if (m_heights && m_heights->GetAutoLoc(0) == 1)
                playSound(12);
            break;
        }
        // A retry is offered only when the search ran out of aims. Cancelling, an instrument
        // failure or a refused retry leaves the loop with its code, and the method still returns
        // 1; the outcome travels in the code given to endRun.
        if (code != NoCloserAim || !askRetry(AutoLocText::RetryPipe, progress))
            break;
    }
    endRun(1, code, observation);
    return 1;
}

// Turns to firstAim if there is one, takes the first shot and then hands over to IteratePipe.
// Without iteration that one shot is the result: code keeps its initial WithinTolerance and no
// tolerance is tested here. The observation is copied out on failure as well, still empty if the
// turn failed.
int CAutoLocator::MeasurePipe(const Pnt* firstAim, CAutoLocPipeData* pipe, Shot* observationOut,
                              CProgressWnd* progress)
{
    const int iterate = automaticIteration(pointStakeMode() == StkManager::ModeWall ? 4 : 5);
    showMeasuringProgress(iterate, progress);
    Shot observation;
    Pnt measured;
    int code = WithinTolerance;
    T2* t = Driver();
    const double cap = kLaserDeviceZenith;
    const bool laserDevice = t && t->GetModelCode() == kLaserDevice;
    int error = 0;
    if (firstAim && !RotateToPoint(StkManager::ModePipe, *firstAim, laserDevice ? &cap : nullptr, progress)) {
        code = InstrumentFailed;
    } else if (!TakeSingleShot(&observation, &measured, &error, pipe, 1, 1)) {
        showMeasureError(&observation, error);
        code = InstrumentFailed;
    } else if (iterate) {
        code = IteratePipe(pipe, &measured, &observation, progress);
    } else {
        playSound(5);
    }
    if (observationOut)
        *observationOut = observation;
    return code;
}

// Expects the first shot to be taken already, with its spot in measured. Each round picks an aim
// from the stored shots, turns, measures and tests; measured and observation are overwritten by
// each new shot, so on success they hold the spot that lay on the line.
int CAutoLocator::IteratePipe(CAutoLocPipeData* pipe, Pnt* measured, Shot* observation, CProgressWnd* progress)
{
    if (!pipe || !measured)
        return InstrumentFailed;
    if (CheckTolerances_Pipe(*pipe, *measured, nullptr))
        return WithinTolerance;
    for (;;) {
        // The progress window is pumped here and again after the turn, so a cancel given during a
        // slow rotation is noticed before another shot is taken.
        if (progress && progress->PeekAndPump())
            return Cancelled;
        // The limit is tested before a new aim is sought, so the last permitted shot has already
        // had its tolerance check at the end of the round before.
        if (ShotCount() >= MaxShots) {
            WriteTraceLine(QString::asprintf("; IteratePipe no closer within %d shots", MaxShots));
            return NoCloserAim;
        }
        Pnt next;
        if (!DetermineNextPoint_Pipe(*pipe, &next))
            return NoCloserAim;
        TraceNextShot(*measured, next);
        if (!RotateToPoint(StkManager::ModePipe, next, nullptr, progress))
            return InstrumentFailed;
        if (progress && progress->PeekAndPump())
            return Cancelled;
        if (progress)
            progress->SetText(CLoadStr(AutoLocText::ShotNumber).arg(ShotCount() + 1));
        int error = 0;
        if (!TakeSingleShot(observation, measured, &error, pipe, 0, 1)) {
            showMeasureError(observation, error);
            return InstrumentFailed;
        }
        if (CheckTolerances_Pipe(*pipe, *measured, nullptr))
            return WithinTolerance;
    }
}

// Horizontal and vertical offsets are tested separately, not as one distance: with a tolerance of
// 0.010, offsets of 0.008 and 0.009 pass although together they make 0.012. An offset equal to the
// tolerance passes. A given tolerance replaces the job's; FindPointsOnLine uses this for its own
// straightness test.
int CAutoLocator::CheckTolerances_Pipe(const CAutoLocPipeData& pipe, const Pnt& point, const double* given)
{
    const double tol = given ? *given : tolerance();
    double horizontal = 0.0, vertical = 0.0;
    if (!pipe.ProjectPoint(point, &horizontal, &vertical, nullptr))
        return 0;
    // A spot without elevation cannot be compared vertically.
    if (vertical == NOVALUE || std::fabs(horizontal) > tol || std::fabs(vertical) > tol) {
        WriteTraceLine(QString::asprintf("; CheckTolerances_Pipe %.3f %.3f", horizontal,
                                         vertical == NOVALUE ? 0.0 : vertical));
        return 0;
    }
    WriteTraceLine(QStringLiteral("; CheckTolerances_Pipe SUCCESS"));
    return 1;
}

// Stations are counted along the line from where the first shot's sight crosses it, negative
// against start to end. On a line running at azimuth 90, a point 3 to the west of that crossing
// gets -3 and one 2 to the east gets 2. Without shots, or with a first sight parallel to the line,
// there is no origin and the answer is 0.
int CAutoLocator::GetStationOnPipe(const CAutoLocPipeData& pipe, const Pnt& point, double* station) const
{
    if (m_shots.empty())
        return 0;
    Pnt firstCrossing;
    if (!pipe.IntersectRay(stationPoint(), m_shots.front()->GetAzimuth(m_orientation), &firstCrossing))
        return 0;
    // The test for a distance above zero comes first because a point on the crossing itself has no
    // azimuth from it; its station is 0.
    const double along = dist(firstCrossing, point);
    if (station)
        *station = along > 0.0 && !pipe.IsAlongPipe(azm(firstCrossing, point)) ? -along : along;
    return 1;
}

// Walks the shots in the order taken and narrows the stretch of stations in which the wall can
// meet the line. Each neighbouring pair may replace a limit, and a limit the pair does not touch
// stays from earlier pairs. A null limit means that side is open. The pointers refer to shots
// owned by m_shots and end with them.
int CAutoLocator::DeterminePipeShotLimits(const CAutoLocShot** lower, const CAutoLocShot** upper)
{
    const CAutoLocShot* lo = nullptr;
    const CAutoLocShot* up = nullptr;
    if (lower)
        *lower = nullptr;
    if (upper)
        *upper = nullptr;
    if (m_shots.size() < 2)
        return 0;
    auto trace = [this](const CAutoLocShot& s) {
        WriteTraceLine(QString::asprintf("; DeterminePipeShotLimits - Short:%d\t\tSta:%.3f\t\tOffset:%.3f", s.Short,
                                         s.Sta, s.Offset));
    };
    auto it = m_shots.begin();
    trace(**it);
    const CAutoLocShot* v = nullptr;
    const CAutoLocShot* p = it->get();
    for (++it; it != m_shots.end(); ++it) {
        const CAutoLocShot* s = it->get();
        trace(*s);
        // One spot fell short and the other did not, so the crossing lies between the two and both
        // limits are set, ordered by station. Short at station 0 and beyond at station 2 gives
        // lower 0 and upper 2; had the second been at -2, the limits would be -2 and 0.
        if (s->Short != p->Short) {
            if (p->Sta - s->Sta < 0.0001) {
                lo = p;
                up = s;
            } else {
                lo = s;
                up = p;
            }
        } else if (s->Sta - p->Sta < 0.0001) {
            // Not beyond the shot before: the crossing lies past it, or the
            // offset growing again says it lies behind.
            if (s->Offset - p->Offset < 0.01)
                up = s;
            else if (!v)
                lo = p;
            else if (p->Offset - v->Offset < 0.01)
                lo = s;
            else
                lo = p;
        } else {
            // Moving up the line with the offset not growing by 0.01 makes this shot the lower
            // limit. For shots on the same side, offsets 0.50, 0.30 and 0.45 at stations 0, 1 and
            // 2 first give lower 1; the third grows after a fall, so station 2 becomes the upper
            // limit. The branch above mirrors this for moves down the line.
            if (s->Offset - p->Offset < 0.01)
                lo = s;
            else if (!v)
                up = p;
            else if (p->Offset - v->Offset < 0.01)
                up = s;
            else
                up = p;
        }
        v = p;
        p = s;
    }
    if (lower)
        *lower = lo;
    if (upper)
        *upper = up;
    return 1;
}

int CAutoLocator::IsPointOnLineWithinLimits(const CAutoLocPipeData& pipe, const Pnt& point)
{
    const CAutoLocShot* lower = nullptr;
    const CAutoLocShot* upper = nullptr;
    DeterminePipeShotLimits(&lower, &upper);
    double sigma = 0.0;
    int ok = GetStationOnPipe(pipe, point, &sigma);
    if (ok && lower && sigma < lower->Sta)
        ok = 0;
    if (ok && upper && sigma > upper->Sta)
        ok = 0;
    if (!ok)
        WriteTraceLine(QStringLiteral("; IsPointOnLineWithinLimits failed"));
    return ok;
}

// Keeps the search moving: an aim almost on the previous crossing would only repeat the last shot.
// With a tolerance of 0.010, an aim 0.004 away is pushed out to 0.010 in the same direction, while
// one 0.0095 away stays because of the 0.001 margin. A moved aim takes the elevation of the
// previous crossing.
int CAutoLocator::AdjustNextToTryIfWithinTol(const CAutoLocPipeData& pipe, const Pnt& previousCrossing, Pnt* next)
{
    if (!next)
        return 0;
    const double tol = tolerance();
    const double d = dist(previousCrossing, *next);
    if (!(d < tol - 0.001))
        return 0;
    double direction = 0.0;
    // Two coincident points give no direction, so the step then goes from the pipe's start towards
    // its end.
    if (d > 0.0)
        direction = azm(previousCrossing, *next);
    else if (!pipe.GetAzimuth(&direction))
        return 0;
    *next = traversed(previousCrossing, direction, tol);
    WriteTraceLine(QStringLiteral("; AdjustNextToTryIfWithinTol - Move NextToTry to at least StakingTol away from PrevShot"));
    return 1;
}

// Tells whether three spots lie on one straight line, as they do on a flat wall. The outer two by
// station form the line and the middle one must lie within 0.01 of it, across and in height. The
// point returned is the spot with the lowest station, the azimuth runs to the highest. Outer spots
// on one plan position give 0.
int CAutoLocator::FindPointsOnLine(const CAutoLocShot& a, const CAutoLocShot& b, const CAutoLocShot& c, Pnt* point,
                                   double* azimuth)
{
    std::array<const CAutoLocShot*, 3> byStation{&a, &b, &c};
    std::stable_sort(byStation.begin(), byStation.end(),
                     [](const CAutoLocShot* x, const CAutoLocShot* y) { return x->Sta < y->Sta; });
    const Pnt& first = byStation[0]->point;
    const Pnt& last = byStation[2]->point;
    CAutoLocPipeData line;
    line.SetStart(first.GetX(), first.GetY(), first.GetZ());
    line.SetEnd(last.GetX(), last.GetY(), last.GetZ());
    const double tol = 0.01;
    if (!CheckTolerances_Pipe(line, byStation[1]->point, &tol))
        return 0;
    if (point)
        *point = first;
    if (azimuth)
        *azimuth = azm(first, last);
    return 1;
}

// The two constants add up, so b and c may each differ from a by just under 0.006: 0.100 against
// 0.105 is equal, against 0.107 it is not. Equal offsets mean the wall runs parallel to the line
// and has no useful intersection with it.
int CAutoLocator::OffsetsEqual(const CAutoLocShot& a, const CAutoLocShot& b, const CAutoLocShot& c)
{
    return std::fabs(a.Offset - b.Offset) - 0.005 < 0.001 && std::fabs(a.Offset - c.Offset) - 0.005 < 0.001 ? 1 : 0;
}

// Chooses the aim by how much is known: the foot of the only spot, a reversed direction after a
// second spot that is worse, and from the third shot on the wall's own trace. A 0 makes
// IteratePipe give up with NoCloserAim. From three shots on, nextAim can be filled although the
// answer is 0, so callers must test the result first.
int CAutoLocator::DetermineNextPoint_Pipe(const CAutoLocPipeData& pipe, Pnt* nextAim)
{
    const Pnt station = stationPoint();
    Pnt next;
    // Where a shot's line of sight crosses the line; a sight along it has
    // no crossing and so no aim.
    auto crossing = [&](const CAutoLocShot& s, Pnt* x) {
        return pipe.IntersectRay(station, s.GetAzimuth(m_orientation), x) == 1;
    };
    auto foot = [&](const CAutoLocShot& s, Pnt* out) { return pipe.ProjectPoint(s.point, nullptr, nullptr, out) == 1; };
    const size_t n = m_shots.size();
    if (n == 0) {
        if (m_reference) {
            if (!foot(*m_reference, &next))
                return 0;
        } else {
            pipe.GetMidPoint(&next);
        }
        if (nextAim)
            *nextAim = next;
        return 1;
    }
    // The foot of the latest spot on the line is the starting value for all the cases below; they
    // keep it, shift it or replace it.
    const CAutoLocShot& last = *m_shots.back();
    if (!foot(last, &next))
        return 0;
    Pnt x;
    if (n == 1) {
        if (!crossing(last, &x))
            return 0;
        AdjustNextToTryIfWithinTol(pipe, x, &next);
        if (nextAim)
            *nextAim = next;
        return 1;
    }
    if (n == 2) {
        const CAutoLocShot& first = *m_shots.front();
        if (!crossing(first, &x))
            return 0;
        // Example: offsets of 0.20 and then 0.35 leave 0.14 above the margin, so the second aim
        // went the wrong way. If the foot lies 3 beyond the first crossing, the next aim is placed
        // 3 on the other side of it.
        if (last.Offset - first.Offset - 0.01 > 0.0001) {
            // Further off than before: the crossing lies the other way.
            const double d = dist(x, next);
            if (d > 0.0)
                next = traversed(x, azm(x, next) + 180.0, d);
            WriteTraceLine(QStringLiteral("; DetermineNextPoint_Pipe - Offset in opposite direction along pipeline"));
        }
        AdjustNextToTryIfWithinTol(pipe, x, &next);
        if (nextAim)
            *nextAim = next;
        return 1;
    }
    const CAutoLocShot& before = **std::prev(m_shots.end(), 2);
    const CAutoLocShot& beforeThat = **std::prev(m_shots.end(), 3);
    Pnt found;
    double direction = 0.0;
    // When the last three spots are not in line, as around a corner, this whole block is passed
    // over and the foot of the last spot remains the aim.
    if (FindPointsOnLine(last, before, beforeThat, &found, &direction)) {
        if (OffsetsEqual(beforeThat, before, last)) {
            // Parallel wall: there is nothing to intersect, so the foot is moved on by as much as
            // the last two spots lay apart, in the same direction.
            pipe.StepAlongPipe(last.point, before.point, &next);
        } else {
            // The spots lie on the wall's trace: where it meets the line.
            WriteTraceLine(QStringLiteral("; DetermineNextPoint_Pipe - Intersect points-on-line with pipe line"));
            if (!pipe.IntersectRay(found, direction, &next) || !IsPointOnLineWithinLimits(pipe, next))
                return 0;
        }
    }
    if (!crossing(last, &x))
        return 0;
    AdjustNextToTryIfWithinTol(pipe, x, &next);
    if (nextAim)
        *nextAim = next;
    // The aim is tested against the limits here even if it was tested above, because the minimum
    // step may have pushed it past one of them.
    return IsPointOnLineWithinLimits(pipe, next);
}

// ---- wall ------------------------------------------------------------------------------

int CAutoLocator::RunWallLayout(int cancel, CAutoLocPipeData* pipe, const Pnt* designPoint)
{
    int result = 0;
    int code = -1;
    Shot observation;
    beginRun(designPoint, true);
    CProgressWnd* progress = GetProgressWnd();
    T2* t = Driver();
    if (cancel == 1 || !designPoint || !pipe || !t || !designPoint->HasXY()) {
        endRun(0, code, observation);
        return 0;
    }
    const Pnt design = *designPoint;
    if (stakeHost().IsLogAutoLocator() && OpenTrace())
        WriteTraceHeader(StkManager::ModeWall);
    t->SetContinuousDistance(1);
    Pnt p1, p2;
    // Wall points already in the record save the two measurements; otherwise MeasureWall takes
    // them and may end the layout at once.
    if (!pipe->GetWallPoints(&p1, &p2)) {
        const int wall = MeasureWall(&p1, &p2, design, &observation, progress);
        if (wall == WallSpotOnTarget) {
            // A wall spot already on the point: that spot is the layout.
            if (m_heights && m_heights->GetAutoLoc(0) == 1)
                playSound(12);
            endRun(1, WithinTolerance, observation);
            return 1;
        }
        if (wall != WallMeasured) {
            endRun(0, code, observation);
            return 0;
        }
    }
    // Two wall points on one plan position give the wall no direction.
    if (!(dist(p1, p2) > 0.0)) {
        endRun(0, code, observation);
        return 0;
    }
    TraceWall(p1, p2, design);
    // Only the direction of this line counts, since projection and intersection treat it as
    // unbounded; the length of 1.0 just keeps its ends apart. A wall at azimuth 90 gives a line at
    // 180. Both ends carry the design elevation, which keeps the line level.
    const Pnt normalEnd = traversed(design, azm(p1, p2) + 90.0, 1.0);
    pipe->SetStart(design.GetX(), design.GetY(), design.GetZ());
    pipe->SetEnd(normalEnd.GetX(), normalEnd.GetY(), design.GetZ());
    pipe->OrientToStation(stationPoint());
    Pnt aim;
    // Without stored shots the first aim is the design point's foot on the wall, raised or lowered
    // to the design elevation. This must be settled before the loop, which clears the shots; a
    // retry uses the same aim again.
    if (m_shots.empty()) {
        CAutoLocPipeData wall;
        wall.SetStart(p1.GetX(), p1.GetY(), p1.GetZ());
        wall.SetEnd(p2.GetX(), p2.GetY(), p2.GetZ());
        if (!wall.FootOfPerpendicular(design, &aim))
            aim = design;
        aim.SetZ(design.GetZ());
    } else if (!pipe->FootOfPerpendicular(m_shots.front()->point, &aim)) {
        aim = design;
    }
    for (;;) {
        ClearShots();
        code = MeasurePipe(&aim, pipe, &observation, progress);
        if (code == WithinTolerance) {
            if (m_heights && m_heights->GetAutoLoc(0) == 1)
                playSound(12);
            result = 1;
            break;
        }
        if (code != NoCloserAim || !askRetry(AutoLocText::RetryWall, progress)) {
            // The result is 1 here as well: once measuring has begun, success and failure differ
            // only in the code given to endRun.
            result = 1;
            break;
        }
    }
    endRun(result, code, observation);
    return result;
}

// Measures the wall where the instrument points now and once more slightly to the side, which
// gives the wall's direction in plan. Either spot may already satisfy the design point, and then
// p1 and p2 are left unset. The shots are taken without a pipe because the line does not exist
// yet.
int CAutoLocator::MeasureWall(Pnt* p1, Pnt* p2, const Pnt& designPoint, Shot* observation, CProgressWnd* progress)
{
    Pnt spot1, spot2;
    int error = 0;
    if (!TakeSingleShot(observation, &spot1, &error, nullptr, 0, 0)) {
        showMeasureError(observation, error);
        return WallFailed;
    }
    if (CheckTolerances_Wall(designPoint, spot1))
        return WallSpotOnTarget;
    const Pnt station = stationPoint();
    if (!(dist(station, spot1) > 0.0))
        return WallFailed;
    // A second spot a tenth to the side, on the first one's level.
    const Pnt aside = traversed(spot1, azm(station, spot1) + 90.0, 0.1);
    Shot toAside;
    if (!ComputeShotTo(aside, &toAside))
        return WallFailed;
    if (TakeShotAt(toAside, &spot2, observation, 0, progress) != WithinTolerance)
        return WallFailed;
    if (CheckTolerances_Wall(designPoint, spot2))
        return WallSpotOnTarget;
    // The two wall shots are moved out of m_shots so that they are not taken for spots of the line
    // search, and the empty list makes RunWallLayout aim from the wall points. The clear must
    // follow the moves, which leave empty entries behind.
    if (m_shots.size() == 2) {
        m_wall1 = std::move(m_shots.front());
        m_wall2 = std::move(m_shots.back());
        m_shots.clear();
    }
    if (p1)
        *p1 = spot1;
    if (p2)
        *p2 = spot2;
    return WallMeasured;
}

// Compares coordinate by coordinate, as no line is known yet. With a tolerance of 0.010,
// differences of 0.008, 0.008 and 0.002 pass. If either point lacks an elevation the answer is 0,
// however close the plan position is.
int CAutoLocator::CheckTolerances_Wall(const Pnt& designPoint, const Pnt& measured)
{
    const double tol = tolerance();
    const double dx = designPoint.GetX() - measured.GetX();
    const double dy = designPoint.GetY() - measured.GetY();
    const double dz = designPoint.HasZ() && measured.HasZ() ? designPoint.GetZ() - measured.GetZ() : NOVALUE;
    if (dz == NOVALUE || std::fabs(dx) > tol || std::fabs(dy) > tol || std::fabs(dz) > tol) {
        WriteTraceLine(QString::asprintf("; CheckTolerances_Wall %.3f %.3f %.3f", dx, dy, dz == NOVALUE ? 0.0 : dz));
        return 0;
    }
    WriteTraceLine(QStringLiteral("; CheckTolerances_Wall SUCCESS"));
    return 1;
}
