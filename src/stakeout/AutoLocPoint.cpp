// Floor and ceiling layout: aim at the design point's plan position at a
// guessed elevation, measure where the dot lands and correct the aim from
// the spots so far, bracketing the point between a spot that fell short and
// one that went long, until the dot lies within tolerance.

#include "stakeout/AutoLocator.h"

#include <cmath>

#include "platform/mfc/Wnd.h"
#include "stakeout/AutoLocTHDlg.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/StakeHost.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/Profiles.h"
#include "ui/units/COrientate.h"

namespace {

constexpr std::uint32_t kLaserDevice = 0x20000004;
constexpr double kLaserDeviceZenith = 127.0;

} // namespace

int CAutoLocator::RunPointLayout(int cancel, int mode, int skipAim, const Pnt* designPoint)
{
    int result = 0;
    int code = -1;
    Shot observation;
    beginRun(designPoint, true);
    CProgressWnd* progress = GetProgressWnd();
    T2* t = Driver();
    Pnt design = designPoint ? *designPoint : Pnt();
    const Pnt station = stationPoint();
    if (cancel == 1 || !designPoint || !t || !design.HasXY() || !station.HasXY()) {
        endRun(0, code, observation);
        return 0;
    }
    if (stakeHost().IsLogAutoLocator() && OpenTrace())
        WriteTraceHeader(mode);
    // The dot itself is the target and iteration is on.
    if (CProfileT2* profile = t->GetTsProfile())
        if (CTH_Data* heights = profile->GetTargetHeights()) {
            heights->SetMode(0);
            heights->SetAutoLoc(1);
        }
    t->SetContinuousDistance(1);
    const bool laserDevice = t->GetModelCode() == kLaserDevice;
    const double cap = kLaserDeviceZenith;
    if (skipAim != 1) {
        Shot shot;
        if (!ComputeShotTo(design, &shot)) {
            endRun(0, code, observation);
            return 0;
        }
        bool turned = true;
        if (mode == 2 && shot.GetZA() < 90.0) {
            // A floor point above the horizon: first aim below the station.
            design.SetZ(station.GetZ() - stakeHost().ConvertDistance(1.0, 1, 0));
            turned = ComputeShotTo(design, &shot) == 1;
            if (turned && laserDevice && shot.GetZA() - cap > 0.001)
                shot.SetZA(cap);
            turned = turned && TurnToShot(shot, progress);
        } else if (mode == 3 && shot.GetZA() > 90.0) {
            design.SetZ(station.GetZ() + stakeHost().ConvertDistance(2.0, 1, 0));
            turned = ComputeShotTo(design, &shot) == 1 && TurnToShot(shot, progress);
        }
        if (!turned) {
            endRun(0, code, observation);
            return 0;
        }
        if (!RotateToPoint(mode, design, laserDevice ? &cap : nullptr, progress)) {
            endRun(1, code, observation);
            return 1;
        }
    }
    for (;;) {
        ClearShots();
        code = MeasurePoint(mode, &design, &observation, progress);
        if (code == WithinTolerance) {
            if (m_heights && m_heights->GetAutoLoc(0) == 1)
                playSound(12);
            result = 1;
            break;
        }
        if (code == Cancelled) {
            result = 1;
            break;
        }
        if (code == InstrumentFailed) {
            result = 0;
            break;
        }
        // No closer aim: the user may give the point a height above the dot.
        progress->Hide();
        playSound(9);
        CAutoLocTHDlg dialog;
        dialog.SetTHData(m_heights, 1);
        if (dialog.DoModal() != IDOK || !m_heights)
            break;
        const CTH_Data& chosen = *dialog.GetTHData();
        m_heights->SetMode(chosen.GetMode());
        m_heights->SetAutoLoc(chosen.GetAutoLoc(0));
        for (int i = 1; i <= 3; ++i)
            m_heights->SetHeight(i, chosen.GetHeight(i));
        progress->Show();
        if (!RotateToPoint(mode, design, nullptr, progress)) {
            result = 1;
            break;
        }
    }
    endRun(result, code, observation);
    return result;
}

int CAutoLocator::MeasurePoint(int mode, Pnt* designPoint, Shot* observationOut, CProgressWnd* progress)
{
    const int iterate = automaticIteration(mode);
    showMeasuringProgress(iterate, progress);
    Shot observation;
    Pnt measured;
    int error = 0;
    int code = WithinTolerance;
    if (!TakeSingleShot(&observation, &measured, &error, nullptr, 0, 1)) {
        showMeasureError(&observation, error);
        code = InstrumentFailed;
    } else if (iterate) {
        code = IteratePoint(designPoint, &measured, &observation, mode, progress);
    } else {
        playSound(5);
    }
    if (observationOut)
        *observationOut = observation;
    return code;
}

int CAutoLocator::IteratePoint(Pnt* designPoint, Pnt* measured, Shot* observation, int mode, CProgressWnd* progress)
{
    if (!designPoint || !measured)
        return InstrumentFailed;
    int stop = 0;
    Pnt next;
    if (!CheckTolerances(*designPoint, *measured, mode, &next, &stop)) {
        for (;;) {
            if (progress && progress->PeekAndPump())
                return Cancelled;
            if (ShotCount() >= MaxShots) {
                WriteTraceLine(QString::asprintf("; IteratePoint no closer within %d shots", MaxShots));
                stop = 1;
                break;
            }
            if (!RotateToPoint(mode, next, nullptr, progress))
                return InstrumentFailed;
            if (const int code = shotAfterTurn(observation, measured, 1, progress); code != WithinTolerance)
                return code;
            if (CheckTolerances(*designPoint, *measured, mode, &next, &stop))
                break;
        }
    }
    return stop == 1 ? NoCloserAim : WithinTolerance;
}

int CAutoLocator::CheckTolerances(const Pnt& design, const Pnt& measured, int mode, Pnt* nextAim, int* stop)
{
    const double tol = tolerance();
    double along = 0.0, offset = 0.0;
    // A dot on the station itself has no line of sight to compare along.
    if (!stacalc_lineDistOff(measured, stationPoint(), design, &along, &offset)) {
        if (stop)
            *stop = 1;
        return 1;
    }
    if (std::fabs(along) > tol || std::fabs(offset) > tol) {
        WriteTraceLine(QString::asprintf("; CheckTolerances %.3f %.3f", along, offset));
    } else {
        WriteTraceLine(QStringLiteral("; CheckTolerances SUCCESS"));
        return 1;
    }
    Pnt next;
    if (!DetermineNextPoint(design, mode, &next)) {
        if (stop)
            *stop = 1;
        return 1;
    }
    if (nextAim)
        *nextAim = next;
    return 0;
}

int CAutoLocator::DetermineNextPoint(const Pnt& design, int mode, Pnt* nextAim)
{
    Pnt next = design;
    if (m_shots.empty()) {
        if (nextAim)
            *nextAim = next;
        return 1;
    }
    const CAutoLocShot* last = m_shots.back().get();
    const CAutoLocShot* previous = m_shots.size() >= 2 ? std::prev(m_shots.end(), 2)->get() : nullptr;
    next.SetZ(last->point.GetZ());
    if (LastShotsCoincide()) {
        const bool up = IsShotShort(design, last->point) ? mode != 3 : mode == 3;
        next.SetZ(next.GetZ() + (up ? 0.1 : -0.1));
    }
    auto zenith = [this](const Pnt& p) {
        Shot s;
        return ComputeShotTo(p, &s) ? s.GetZA() : NOVALUE;
    };
    double z = zenith(next);
    const double zLast = zenith(last->point);
    const double zPrevious = previous ? zenith(previous->point) : NOVALUE;
    const CAutoLocShot* nearShot = nullptr;
    const CAutoLocShot* farShot = nullptr;
    for (const auto& shot : m_shots)
        (IsShotShort(design, shot->point) ? nearShot : farShot) = shot.get();
    const double t = GetAngleTolerance();
    if (z == NOVALUE)
        return 0;
    if (nearShot && farShot) {
        const double zNear = zenith(nearShot->point), zFar = zenith(farShot->point);
        if (z > zNear || z < zFar) {
            next.SetXYZ(0.5 * (nearShot->point.GetX() + farShot->point.GetX()),
                        0.5 * (nearShot->point.GetY() + farShot->point.GetY()),
                        0.5 * (nearShot->point.GetZ() + farShot->point.GetZ()));
            z = zenith(next);
        }
        if (std::fabs(z - zNear) < t && std::fabs(z - zFar) < t)
            return 0;
    } else if (previous && std::fabs(z - zLast) < t && std::fabs(z - zPrevious) < t) {
        return 0;
    }
    if (mode == 2 && z < 90.0)
        return 0;
    if (mode == 3 && z > 90.0)
        return 0;
    if (nextAim)
        *nextAim = next;
    return 1;
}

int CAutoLocator::LastShotsCoincide() const
{
    if (m_shots.size() < 2)
        return 0;
    const Pnt& a = m_shots.back()->point;
    const Pnt& b = (*std::prev(m_shots.end(), 2))->point;
    const double half = 0.5 * tolerance();
    return std::fabs(a.GetX() - b.GetX()) <= half && std::fabs(a.GetY() - b.GetY()) <= half ? 1 : 0;
}

double CAutoLocator::GetAngleTolerance() const
{
    double sum = 0.0;
    int n = 0;
    for (const auto& shot : m_shots)
        if (shot->observation.GetSD() != NOVALUE) {
            sum += shot->observation.GetSD();
            ++n;
        }
    // Without a distance there is no angle that the tolerance subtends.
    if (n == 0 || sum <= 0.0)
        return 0.0;
    const double mean = sum / n;
    return std::sin(0.5 * tolerance() / mean) * 180.0 / M_PI;
}
