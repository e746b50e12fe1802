// The instrument bar's Measure command: one observation the way the bar's
// mode asks, its errors reported, the shot shown and handed to whoever the
// mode belongs to. All of it runs on the user-interface thread; the driver
// pumps messages while it waits, hence the running flag.

#include <cmath>

#include "setup/CLevelBubbleLogic.h"
#include "tools/DuzStat.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/T2BarRunningFlag.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCView.h"

namespace {

CT2BarHost& host()
{
    return *GetT2BarHost();
}

QString text(int id)
{
    return CLoadStr(id);
}

constexpr int TextTitle = 35500;
constexpr int TextLaserTitle = 15641;
constexpr int TextProgress = 34912;
constexpr int TextLevelQuestion = 15540;
constexpr int TextMeasureAnyway = 15269;
constexpr int TextOffsetNoSight = 94760;
constexpr int TextVerticalSight = 94761;
constexpr int TextTilt = 4096;

using RunningFlag = T2BarRunningFlag;

// Hides the progress window for a dialog and shows it again afterwards.
class ProgressAside
{
public:
    explicit ProgressAside(CProgressWnd* progress) : m_progress(progress)
    {
        if (m_progress)
            m_progress->Hide();
    }
    ~ProgressAside()
    {
        if (m_progress)
            m_progress->Show();
    }

private:
    CProgressWnd* m_progress;
};

// True for a real reading: neither the NOVALUE marker nor a NaN or an infinity. Zero passes, so
// callers that cannot use a zero test for it themselves.
bool hasValue(double v)
{
    return v != NOVALUE && std::isfinite(v);
}

} // namespace

// Static, so one shot runs at a time across all bars; a second Measure command that arrives while
// the driver pumps messages finds it set and returns.
std::atomic<int> CT2DialogBar::s_measureRunning{0};

T2* CT2DialogBar::driver() const
{
    return m_pT2 ? m_pT2 : host().GetDriver();
}

// Releasing the stop belongs to this entry and not to MeasureShot, so code that calls MeasureShot
// directly leaves a stop in force.
void CT2DialogBar::OnMeasureCommand()
{
    // The user measures again: an earlier stop no longer holds.
    if (T2* t2 = driver())
        t2->ReleaseStop();
    MeasureShot();
}

std::atomic<int> CT2DialogBar::s_gnssMeasureRunning{0};

void CT2DialogBar::OnGnssMeasure()
{
    // This has to be a named local: the flag then stays set until the function returns, and the
    // early returns below clear it too.
    RunningFlag running(s_gnssMeasureRunning);
    if (!running.owner())
        return;
    // The receiver may have gone since the last update: the buttons follow.
    if (host().IsReceiverOnline() != 1) {
        RunCommandUpdates();
        return;
    }
    host().RunGnssMeasure(m_nMode);
    host().PlayMeasuredSound();
}

void CT2DialogBar::MeasureShot()
{
    RunningFlag running(s_measureRunning);
    if (!running.owner())
        return;
    T2* t2 = driver();
    if (!t2)
        return;
    NDCRedrawGuard guard;
    if (m_pBtnMeasure)
        m_pBtnMeasure->UpdateWindow();

    CProgressWnd* progress = t2->ShowProgress(0, 4, text(TextProgress), QString());
    // The checks run left to right, so the tilt is read only on an instrument that has it and with
    // the pre-check switched on. A result of 0 brings the question; any other goes straight to the
    // shot.
    if (t2->HasTiltRead() && host().GetCheckLevel() == 1 && CheckLevelBeforeMeasure(progress) == 0) {
        if (progress)
            progress->Hide();
        CPrompt prompt(text(TextTitle), nullptr, 4);
        // The left button levels first; either way the shot is taken.
        if (prompt.AskYesNo(text(TextLevelQuestion), 1, QString(), QString(), text(TextMeasureAnyway)) == 1)
            runLevelDialog();
        if (progress)
            progress->Show();
    }
    if (progress)
        progress->SetText(QString());

    // A mode that ends before the driver measures leaves this at 2. OnMeasureResult prefers a
    // nonzero status to the driver's error detail, so 2 is then what the error text is built with.
    int status = 2;
    const int success = MeasureByMode(m_nMode, m_lastShot, progress, &status);
    t2->HideProgress();
    OnMeasureDone(m_lastShot, success, status);
}

// Fills the shot the way the mode asks and returns 0 for an unknown mode or a refused or failed
// shot. Kind 2 is asked for angles alone, 1 for angles with distance, and 0 for the default kind
// set just before.
int CT2DialogBar::MeasureByMode(int mode, Shot& shot, CProgressWnd* progress, int* status)
{
    T2* t2 = driver();
    if (!t2)
        return 0;
    static const int off = 0, on = 1;
    const auto measure = [&](int kind, const int* fineAim = nullptr) {
        return t2->Measure(&shot, kind, progress, status, fineAim ? fineAim : &off);
    };
    const auto byContent = [&](int content) {
        if (content == AnglesOnly)
            return measure(2);
        if (content == AnglesAndDistance)
            return measure(1);
        return 0;
    };
    switch (mode) {
    case 0: case 1: case 2: case 11: case 13: case 14: case 24: case 31:
    case 21: case 27:
        return measure(1);
    case 3:
        return byContent(m_nMultiSetContent);
    case 4:
        return byContent(m_nResectionContent);
    case 5: case 6:
        // Kind 0 below relies on this default, so the call must come first. Unlike byContent, a
        // content that is not AnglesOnly measures the distance too.
        t2->SetDefaultMeasureKind(m_nMode5Content == AnglesOnly ? 2 : 1);
        return measure(0);
    case 12:
        t2->SetDefaultMeasureKind(m_nMode12Content == AnglesOnly ? 2 : 1);
        return measure(0);
    case 7:
        return MeasureDistanceOffset(shot, progress, status);
    case 8:
        return MeasureManualDistance(shot, progress, status);
    case 9:
        return EnterManualShot(shot, progress);
    case 10:
        if (!measure(2))
            return 0;
        return host().RunControllerShot(BarControllerCall::ComputePlanarShot, 0, shot);
    case 16:
        return MeasureAnglesOnly(shot, progress, status);
    case 17:
        return MeasureStakeShot(shot, progress, status);
    case 18: case 20:
        // For a full shot these two modes pass on as the last argument, where 19 and 25 pass off;
        // that is the one difference between the two groups here.
        if (m_nBacksightContent == AnglesOnly)
            return MeasureAnglesOnly(shot, progress, status);
        if (m_nBacksightContent == AnglesAndDistance)
            return measure(1, &on);
        return 0;
    case 19: case 25:
        if (m_nBacksightContent == AnglesOnly)
            return MeasureAnglesOnly(shot, progress, status);
        return m_nBacksightContent == AnglesAndDistance ? measure(1) : 0;
    case 26:
        if (host().RunControllerShot(BarControllerCall::HasPendingPoint, 0, shot) == 1)
            return measure(1);
        // Nothing to check against yet: the user picks the point on the map,
        // and there is no observation to show.
        shot = Shot();
        host().RunController(BarControllerCall::StartPickBacksightPoint, 0, QString());
        // Counts as a success so that no instrument error is reported; OnMeasureDone asks for the
        // pending point again before it stores anything.
        return 1;
    case 44: case 45:
        return MeasureWithOffsets(shot, progress, status);
    default:
        return 0;
    }
}

// Returns the level logic's result, or 1 where no tilt can be read, so that a missing sensor
// raises no question. Tracking rests during the reading and is put back only if it was running.
int CT2DialogBar::CheckLevelBeforeMeasure(CProgressWnd* progress)
{
    T2* t2 = driver();
    if (!t2 || !t2->HasTiltRead())
        return 1;
    const int wasTracking = t2->GetTrackingMode();
    t2->SetTrackingMode(T2::Tracking::Off, 1, progress);
    t2->RefreshTilt(progress);
    CLevelBubbleLogic level;
    const int result = level.Update(nullptr);
    if (wasTracking)
        t2->SetTrackingMode(T2::Tracking::On, 0, progress);
    return result;
}

void CT2DialogBar::runLevelDialog()
{
    NDCRedrawGuard guard;
    host().RunLevelDialog();
}

void CT2DialogBar::refuseShot(int id)
{
    CPrompt prompt(text(TextTitle), nullptr, 4);
    prompt.ShowMessage(text(id));
}

// Shared first step of the offset, manual-distance and angles-only measurements. The target is
// recorded before Measure runs; the caller chooses the kind, 1 or 2.
int CT2DialogBar::foresightMeasure(Shot& shot, int kind, CProgressWnd* progress, int* status)
{
    T2* t2 = driver();
    if (!t2)
        return 0;
    // Records the foresight target as in use; the instrument hears nothing.
    t2->SendTarget(1, 0, nullptr);
    const int off = 0;
    return t2->Measure(&shot, kind, progress, status, &off);
}

int CT2DialogBar::MeasureAnglesOnly(Shot& shot, CProgressWnd* progress, int* status)
{
    return foresightMeasure(shot, 2, progress, status);
}

// If the host reports no offsets, the measured shot stands as it is and still succeeds. Offsets
// come in metres and are converted to the job's unit before they are applied; a shot that cannot
// take them is refused with a message.
int CT2DialogBar::MeasureWithOffsets(Shot& shot, CProgressWnd* progress, int* status)
{
    T2* t2 = driver();
    if (!t2 || !foresightMeasure(shot, 1, progress, status))
        return 0;
    double forward = 0.0, right = 0.0, up = 0.0;
    if (host().GetShotOffsets(&forward, &right, &up) == 1
        && !ApplyShotOffsets(shot, t2->MetresToJob(forward), t2->MetresToJob(right), t2->MetresToJob(up))) {
        ProgressAside aside(progress);
        refuseShot(TextOffsetNoSight);
        return 0;
    }
    return 1;
}

// The instrument measures first and the user enters the offsets afterwards, so cancelling the
// dialog turns a finished observation into a failure.
int CT2DialogBar::MeasureDistanceOffset(Shot& shot, CProgressWnd* progress, int* status)
{
    T2* t2 = driver();
    if (!t2 || !foresightMeasure(shot, 1, progress, status))
        return 0;
    ProgressAside aside(progress);
    double forward = 0.0, right = 0.0, up = 0.0;
    if (host().RunDistanceOffsetDialog(&forward, &right, &up) != 1)
        return 0;
    if (!ApplyShotOffsets(shot, t2->MetresToJob(forward), t2->MetresToJob(right), t2->MetresToJob(up))) {
        refuseShot(TextOffsetNoSight);
        return 0;
    }
    return 1;
}

// Takes the angles from the instrument and the distance from the user. The shot holds a slope
// distance, so a horizontal entry is divided by the sine of the zenith angle: 86.60 at 60 degrees
// becomes 86.60 / 0.8660 = 100.00.
int CT2DialogBar::MeasureManualDistance(Shot& shot, CProgressWnd* progress, int* status)
{
    T2* t2 = driver();
    if (!t2 || !foresightMeasure(shot, 2, progress, status))
        return 0;
    ProgressAside aside(progress);
    double distance = 0.0;
    int slope = 1;
    if (host().RunManualDistanceDialog(&distance, &slope) != 1 || !hasValue(distance))
        return 0;
    distance = t2->MetresToJob(distance);
    if (slope) {
        shot.SD = distance;
        return 1;
    }
    // A horizontal distance along a vertical sight has no slope distance.
    constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
    const double sine = std::fabs(std::sin(shot.ZA * kRadPerDeg));
    if (!hasValue(shot.ZA) || sine < 1e-9) {
        refuseShot(TextVerticalSight);
        return 0;
    }
    shot.SD = distance / sine;
    return 1;
}

int CT2DialogBar::EnterManualShot(Shot& shot, CProgressWnd* progress)
{
    T2* t2 = driver();
    if (!t2)
        return 0;
    ProgressAside aside(progress);
    // The dialog edits a copy, so a cancelled or refused entry leaves the caller's shot alone. Its
    // distance is in metres: dividing by the job length of one metre undoes MetresToJob, so
    // 32.8084 with a factor of 3.28084 becomes 10.
    Shot entered = shot;
    if (hasValue(entered.SD))
        entered.SD /= t2->MetresToJob(1.0);
    if (host().RunManualShotDialog(&entered) != 1 || !hasValue(entered.SD) || entered.SD == 0.0)
        return 0;
    shot.HA = entered.HA;
    shot.ZA = entered.ZA;
    shot.SD = t2->MetresToJob(entered.SD);
    shot.TH = t2->MetresToJob(t2->GetTargetHeight(t2->GetTargetSelection()));
    return 1;
}

int CT2DialogBar::MeasureStakeShot(Shot& shot, CProgressWnd* progress, int* status)
{
    T2* t2 = driver();
    if (!t2)
        return 0;
    // A run-time EDM command measures on the tracking stream; the others
    // need it off. The instrument takes a second to switch either way.
    const bool runtime = t2->IsEdmModeBuiltAtRunTime(t2->GetEdmModeIndex()) != 0;
    // Two cases need a switch: tracking on with an ordinary command turns it off, and tracking off
    // with a run-time command turns it on. Otherwise the two already agree and the one-second wait
    // is spared.
    const int tracking = t2->GetTrackingMode();
    if (runtime != (tracking != 0)) {
        t2->SetTrackingMode(runtime ? T2::Tracking::On : T2::Tracking::Off, 0, progress);
        t2->Pause(1000);
        // Tracking rested for this shot only.
        if (tracking)
            t2->SetResumeTracking(1);
    }
    const int on = 1;
    const int success = t2->Measure(&shot, 1, progress, status, &on);
    // After an aborted shot the driver holds the stop and this does nothing.
    if (tracking && !runtime)
        t2->ResumeTracking(progress);
    DuzStat* state = m_pDuzStat;
    if (!state)
        if (CQVBaseApp* app = QVGetBaseApp())
            state = app->GetDuzStat();
    if (state) {
        if (success) {
            state->StakeShot = shot;
        } else {
            // A failed shot blanks the angles and the distance, so the previous stake shot cannot
            // pass for the current one.
            state->StakeShot.HA = NOVALUE;
            state->StakeShot.ZA = NOVALUE;
            state->StakeShot.SD = NOVALUE;
        }
    }
    // Zeroed after the copy above, so StakeShot keeps the measured target height while the
    // caller's shot gets 0.
    if (success && t2->IsLaserLayoutMode())
        shot.TH = 0.0;
    return success;
}

// Reports first, then hands a successful shot to the owner of the mode. Modes that can be measured
// but have no case here, such as 0 and 17, are shown without being stored by this switch.
void CT2DialogBar::OnMeasureDone(const Shot& measured, int success, int status)
{
    using C = BarControllerCall;
    OnMeasureResult(measured, success, status);
    if (m_pBtnMeasure)
        m_pBtnMeasure->SetCheck(0);
    // A working copy: whatever the calls below change in it does not reach m_lastShot, which
    // GetLastShotPoint reads later.
    Shot shot = measured;
    const auto store = [&](int kind, int rawMode, Pnt* stored = nullptr, int* averaged = nullptr) {
        return host().StoreShot(shot, kind, rawMode, stored, averaged);
    };
    const auto result = [&](C call, int arg = 0) { return host().RunControllerShot(call, arg, shot); };
    const auto setupStep = [&](int step) {
        result(C::ReleaseLockForBacksight);
        result(C::RunStationSetup, step);
    };
    if (success) {
        switch (m_nMode) {
        case 1: case 45: result(C::StoreSideShot); break;
        case 2: store(120, 2); break;
        case 3: result(C::RunMultiSet, 2); break;
        case 4: host().ResectionAddShot(shot); break;
        case 5: result(C::AngleOffsetResult); break;
        case 6: result(C::AngleOffset2Result); break;
        case 7: store(2008, 7); break;
        case 8: store(2015, 8); break;
        case 9: store(120, 9); break;
        case 10: store(2009, -1); break;
        case 11: result(C::LineIntersectResult); break;
        case 12: result(C::LineAngleOffsetResult); break;
        case 13: result(C::LineDistanceOffsetResult); break;
        case 14: result(C::LinePerpPointResult); break;
        case 16: store(120, -1); break;
        case 18: setupStep(5); break;
        case 19: setupStep(11); break;
        case 20: setupStep(6); break;
        case 21: result(C::RoomSetupResult); break;
        case 24: result(C::BenchmarkResult); break;
        case 25: result(C::CheckBacksightResult); break;
        case 26: {
            if (result(C::HasPendingPoint) != 1)
                break;
            // Stays 0 unless StoreShot sets it. That includes a RunCheckShot that did not return
            // 1, as nothing is stored then, and picking a backsight point starts again.
            int averaged = 0;
            if (host().RunCheckShot(shot) == 1)
                store(120, 26, nullptr, &averaged);
            if (!averaged)
                host().RunController(C::StartPickBacksightPoint, 0, QString());
            break;
        }
        case 27: {
            Pnt stored;
            const int ok = store(120, -1, &stored);
            host().RunController(C::MoveInstrument, 0, QString());
            if (ok == 1)
                host().MoveInstrumentTo(stored);
            break;
        }
        case 31: host().ReferenceLineAddShot(shot); break;
        case 44: store(120, 44); break;
        default: break;
        }
    }
    if (T2* t2 = driver())
        t2->SetTargetSelection(1);
}

int CT2DialogBar::OnMeasureResult(const Shot& shot, int success, int status)
{
    T2* t2 = driver();
    if (success) {
        // One usable value is enough to show the shot and play the sound; a shot without any
        // passes silently.
        if (hasValue(shot.HA) || hasValue(shot.ZA) || hasValue(shot.SD)) {
            DisplayShot(shot);
            host().PlayMeasuredSound();
        }
        return 1;
    }
    if (!t2)
        return 1;
    int detail = 0;
    const int code = t2->GetLastError(&detail);
    if (code != 1) {
        int sound = 4;
        QString message;
        // The measurement's own status is preferred, and the driver's detail is used when that
        // status is 0. The sound starts at 4 and GetErrorText may replace it.
        if (t2->GetErrorText(code, status != 0 ? status : detail, t2->GetModelCode(), &message, &sound) == 1) {
            CPrompt prompt(text(t2->CanAutoLocate(1) ? TextLaserTitle : TextTitle), nullptr, sound);
            prompt.ShowMessage(message, QString(), QString(), 594, 628);
        }
        // With the pre-check on the user was already asked before measuring.
        if (code == TextTilt && t2->HasTiltRead() && host().GetCheckLevel() != 1)
            runLevelDialog();
    }
    // Cleared only after the message has been built from it; left in place, it could be reported
    // again for a later failure.
    t2->SetLastError(0, 0);
    host().ClearStakeArrow();
    return 1;
}

// The observation is shown in any case, but the map position also needs a distance, an oriented
// station and a point that can be computed; whichever is missing ends the function early.
void CT2DialogBar::DisplayShot(const Shot& shot)
{
    host().ShowObservation(shot);
    T2* t2 = driver();
    if (!t2 || !hasValue(shot.SD) || host().IsStationOriented() != 1)
        return;
    Pnt point;
    if (t2->ComputePointFromShot(shot, &point) != 1)
        return;
    host().SetStakeShot(shot);
    host().UpdateStakePosition(point);
    if (t2->GetTrackMapOn() == 1)
        host().CenterViewOn(point);
}

// Returns 1 only when the last shot has both angles and a distance and the driver can compute its
// point; with a reading missing, out is not touched.
int CT2DialogBar::GetLastShotPoint(Pnt* out)
{
    T2* t2 = driver();
    if (!t2 || !out || !hasValue(m_lastShot.HA) || !hasValue(m_lastShot.ZA) || !hasValue(m_lastShot.SD))
        return 0;
    return t2->ComputePointFromShot(m_lastShot, out) == 1 ? 1 : 0;
}
