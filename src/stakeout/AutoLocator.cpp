// The automatic layout engine: set-up, the measuring primitives every mode
// uses, the frame around a run, the result the stake bar stores and the
// laser-layout targets.

#include "stakeout/AutoLocator.h"

#include <cmath>

#include "stakeout/AutoLocPipeDlg.h"
#include "stakeout/AutoLocPointDlg.h"
#include "stakeout/AutoLocWallDlg.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/ShotCalc.h"
#include "tools/StakeTolerance.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/Profiles.h"
#include "ui/units/COrientate.h"

// Returns 0.0 when the orientation, its correction or the circle reading is missing, the same
// value as a sight due north.
double CAutoLocShot::GetAzimuth(const COrientate* orientation) const
{
    if (!orientation || observation.GetHA() == NOVALUE)
        return 0.0;
    const double correction = orientation->GetOrientationCorrection();
    if (correction == NOVALUE)
        return 0.0;
    // The correction is in the job's direction convention; the pipe's plan
    // geometry works in north azimuths.
    return ApplyJobAzimuthOrigin(normang(correction + observation.GetHA()));
}

void CAutoLocShot::ComputePipeValues(const CAutoLocator& engine, const CAutoLocPipeData& pipe)
{
    // Where the line of sight crosses the pipe, how far the dot lies off it
    // and how far along from the first list shot's crossing. A sight along
    // the pipe never crosses it and leaves the values as they are.
    const Pnt station = engine.StationPoint();
    Pnt crossing;
    if (!pipe.IntersectRay(station, GetAzimuth(engine.GetOrientation()), &crossing))
        return;
    // The small margin keeps rounding from marking a dot on the pipe as short: with the crossing
    // at 10.0, a dot at 9.5 gives 1 and a dot at 10.0 gives 0.
    Short = dist(station, point) < dist(station, crossing) - 0.000001 ? 1 : 0;
    Pnt foot;
    if (pipe.FootOfPerpendicular(point, &foot))
        Offset = dist(point, foot);
    // TakeSingleShot calls this before the shot enters the list, so the first list shot finds no
    // predecessor and keeps 0. Later shots get a signed distance: a crossing 2.0 from the first
    // one against the pipe's direction yields -2.0.
    Sta = 0.0;
    if (const CAutoLocShot* first = engine.ShotAt(0)) {
        Pnt firstCrossing;
        if (pipe.IntersectRay(station, first->GetAzimuth(engine.GetOrientation()), &firstCrossing)) {
            const double along = dist(firstCrossing, crossing);
            Sta = along > 0.0 && !pipe.IsAlongPipe(azm(firstCrossing, crossing)) ? -along : along;
        }
    }
}

// The slots run pipe, wall, floor, ceiling, which is not the order of the mode numbers;
// GetDescriptionFor and SetDescriptionFor do the mapping and must be changed together with this.
CAutoLocator::CAutoLocator()
{
    m_descriptions[0] = CLoadStr(AutoLocText::PipeDescription);
    m_descriptions[1] = CLoadStr(AutoLocText::WallDescription);
    m_descriptions[2] = CLoadStr(AutoLocText::FloorDescription);
    m_descriptions[3] = CLoadStr(AutoLocText::CeilingDescription);
}

CAutoLocator::~CAutoLocator()
{
    // Reset does not touch the trace, so the file is closed separately below.
    Reset();
    if (m_trace)
        m_trace->close();
    m_trace.reset();
}

// A driver set on the engine takes precedence over the application's instrument. The result can be
// null, and callers have to check it.
T2* CAutoLocator::Driver() const
{
    if (m_driver)
        return m_driver;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetT2() : nullptr;
}

CProgressWnd* CAutoLocator::GetProgressWnd()
{
    if (!m_progress) {
        m_progress = std::make_unique<CProgressWnd>();
        m_progress->Create(nullptr, CLoadStr(AutoLocText::ProgressTitle), FALSE, TRUE);
    }
    return m_progress.get();
}

// Heights and orientation are borrowed: the engine stores the pointers, never deletes them, and
// Reset merely drops them. They must outlive their use here. Shots of the previous set-up are
// discarded because they belong to the old station.
void CAutoLocator::Setup(CTH_Data* heights, COrientate* orientation, double instrumentHeight)
{
    ClearShots();
    m_heights = heights;
    m_orientation = orientation;
    m_instrumentHeight = instrumentHeight;
}

int CAutoLocator::ShowPointDialog(int mode, const Pnt* designPoint)
{
    // Wall and pipe, modes 4 and 5, have dialogs of their own. Returning 0 means that nothing was
    // shown.
    T2* t = Driver();
    if (mode == 4 || mode == 5 || !t || !t->CanAutoLocate(0))
        return 0;
    CAutoLocPointDlg* dialog = GetPointDlg();
    dialog->SetData(mode == 2 ? 1 : 0, designPoint);
    dialog->ShowModeless(1);
    return 1;
}

// Common start of the wall and pipe dialogs. It refuses before changing anything if the instrument
// cannot locate automatically; otherwise the pipe record and the shots start empty, so no geometry
// of an earlier run is carried over.
int CAutoLocator::prepareLineDialog()
{
    T2* t = Driver();
    if (!t || !t->CanAutoLocate(0))
        return 0;
    // The dot itself is the target and iteration is on.
    if (CProfileT2* profile = t->GetTsProfile())
        if (CTH_Data* heights = profile->GetTargetHeights()) {
            heights->SetMode(0);
            heights->SetAutoLoc(1);
        }
    GetPipeData()->Reset();
    ClearShots();
    return 1;
}

int CAutoLocator::ShowWallDialog(const Pnt* designPoint)
{
    if (!prepareLineDialog())
        return 0;
    CAutoLocWallDlg* dialog = GetWallDlg();
    dialog->SetData(GetPipeData(), designPoint);
    dialog->ShowModeless(1);
    return 1;
}

int CAutoLocator::ShowWallDialog(const SegmentPnt* segment)
{
    if (!prepareLineDialog())
        return 0;
    CAutoLocWallDlg* dialog = GetWallDlg();
    dialog->SetData(GetPipeData(), nullptr);
    dialog->SetLine(segment);
    return 1;
}

int CAutoLocator::ShowPipeDialog(const Pnt* designPoint)
{
    if (!prepareLineDialog())
        return 0;
    CAutoLocPipeDlg* dialog = GetPipeDlg();
    dialog->SetData(GetPipeData(), designPoint);
    dialog->ShowModeless(1);
    return 1;
}

int CAutoLocator::ShowPipeDialog(const SegmentPnt* segment)
{
    if (!prepareLineDialog())
        return 0;
    CAutoLocPipeDlg* dialog = GetPipeDlg();
    dialog->SetData(GetPipeData(), nullptr);
    dialog->SetLine(segment);
    return 1;
}

// Created on first use and kept until Reset, so the dialog object and its members survive between
// runs. The wall and pipe dialogs work the same way.
CAutoLocPointDlg* CAutoLocator::GetPointDlg()
{
    if (!m_pointDlg)
        m_pointDlg = std::make_unique<CAutoLocPointDlg>(this);
    return m_pointDlg.get();
}

CAutoLocWallDlg* CAutoLocator::GetWallDlg()
{
    if (!m_wallDlg)
        m_wallDlg = std::make_unique<CAutoLocWallDlg>(this);
    return m_wallDlg.get();
}

CAutoLocPipeDlg* CAutoLocator::GetPipeDlg()
{
    if (!m_pipeDlg)
        m_pipeDlg = std::make_unique<CAutoLocPipeDlg>(this);
    return m_pipeDlg.get();
}

CAutoLocPipeData* CAutoLocator::GetPipeData()
{
    if (!m_pipe)
        m_pipe = std::make_unique<CAutoLocPipeData>();
    return m_pipe.get();
}

// The two measured wall shots are held separately and survive this call; Reset clears them.
void CAutoLocator::ClearShots()
{
    m_reference.reset();
    m_shots.clear();
}

// Returns null for an index outside the list, which ComputePipeValues relies on while the list is
// still empty.
const CAutoLocShot* CAutoLocator::ShotAt(int i) const
{
    if (i < 0 || i >= int(m_shots.size()))
        return nullptr;
    auto it = m_shots.begin();
    std::advance(it, i);
    return it->get();
}

Pnt CAutoLocator::stationPoint() const
{
    Pnt* station = m_orientation ? m_orientation->GetStationPnt() : nullptr;
    return station ? *station : Pnt();
}

Pnt CAutoLocator::instrumentPosition() const
{
    Pnt p = stationPoint();
    // A station without a height stays without one; otherwise the instrument height is added, so a
    // station at 100.0 with 1.5 gives 101.5.
    if (p.HasZ() && m_orientation)
        p.SetZ(p.GetZ() + m_orientation->InstrumentHeight);
    return p;
}

double CAutoLocator::tolerance() const
{
    StkManager* stake = stakeHost().StakeManager();
    // Falls back to a manager the application has already made. If there is none, the default
    // tolerance goes through the host's distance conversion.
    if (!stake)
        if (CQVBaseApp* app = QVGetBaseApp())
            stake = static_cast<StkManager*>(app->StakeManagerIfMade());
    return stake ? stake->GetTolerance(0) : stakeHost().ConvertDistance(kDefaultStakeTolerance, 1, 0);
}

int CAutoLocator::pointStakeMode() const
{
    StkManager* stake = stakeHost().StakeManager();
    if (!stake)
        if (CQVBaseApp* app = QVGetBaseApp())
            stake = static_cast<StkManager*>(app->StakeManagerIfMade());
    return stake ? stake->GetPointStakeMode() : 0;
}

// Iteration needs all three conditions: the first target height in use, the flag set in the
// record, and a floor, ceiling, wall or pipe mode. Mode 1 therefore yields 0 whatever the record
// says.
int CAutoLocator::automaticIteration(int mode) const
{
    return m_heights && m_heights->GetMode() == 0 && m_heights->GetAutoLoc(0) == 1 && mode >= 2 && mode <= 5 ? 1 : 0;
}

void CAutoLocator::playSound(int type) const
{
    if (CQVBaseApp* app = QVGetBaseApp())
        app->PlayAppSound(type);
}

void CAutoLocator::showMeasuringProgress(int iterate, CProgressWnd* progress)
{
    if (!progress)
        return;
    progress->SetTitle(CLoadStr(iterate ? AutoLocText::ProgressTitle : AutoLocText::SingleShotTitle));
    progress->SetText(CLoadStr(iterate ? AutoLocText::ProgressText : AutoLocText::SingleShotText));
    progress->SetRange(0, 4, 1);
    progress->PeekAndPump();
}

void CAutoLocator::showMeasureError(const Shot* observation, int error) const
{
    stakeHost().ShowMeasureResult(observation, error);
}

int CAutoLocator::IsShotShort(const Pnt& design, const Pnt& measured) const
{
    const Pnt station = stationPoint();
    // Equal distances count as short: design and dot both at 10.0 give 1.
    return dist(station, design) >= dist(station, measured) ? 1 : 0;
}

double CAutoLocator::GetTargetHeight() const
{
    if (!m_heights)
        return 0.0;
    // Takes the height currently in use and passes it through the host's distance conversion
    // before it enters the geometry.
    return stakeHost().ConvertDistance(m_heights->GetHeight(m_heights->GetMode()), 1, 0);
}

int CAutoLocator::ComputeShotTo(const Pnt& point, Shot* out) const
{
    if (!m_orientation || !out)
        return 0;
    const Pnt station = stationPoint();
    // The orientation's azimuth is in the job's convention; the shot
    // calculation and the instrument's circle work from north, so the shot
    // comes back as the circle reading to turn to.
    const double backsightNorth = ApplyJobAzimuthOrigin(m_orientation->BacksightAzimuth);
    return shotcalc_shotToPnt(m_orientation->BacksightShot, backsightNorth, station, m_instrumentHeight,
                              GetTargetHeight(), point, *out);
}

// Measures once, computes the point and files the shot. It returns 0 if either the measurement or
// the computation fails, and then no shot is stored. All output pointers are optional.
int CAutoLocator::TakeSingleShot(Shot* observation, Pnt* point, int* error, CAutoLocPipeData* pipe, int first,
                                 int trace)
{
    T2* t = Driver();
    playSound(8);
    Shot measured;
    int failure = 0;
    if (!t || !t->Measure(&measured, 1, nullptr, &failure)) {
        if (error)
            *error = failure;
        // Handed out on failure too, because shotAfterTurn passes the observation on to the error
        // display.
        if (observation)
            *observation = measured;
        WriteTraceLine(QStringLiteral("; TakeSingleShot FarloPulse_TakeShot failed"));
        return 0;
    }
    if (observation)
        *observation = measured;
    Pnt computed;
    // Works on a copy so that the engine's own instrument height can be put in without altering
    // the caller's orientation. A failure from here on leaves the error argument unset.
    COrientate setup = m_orientation ? *m_orientation : COrientate();
    setup.InstrumentHeight = m_instrumentHeight;
    if (!m_orientation || !t->ComputePointFromShot(measured, &computed, 0, &setup)) {
        WriteTraceLine(QStringLiteral("; TakeSingleShot CalcPoint failed"));
        return 0;
    }
    if (point)
        *point = computed;
    auto shot = std::make_unique<CAutoLocShot>();
    shot->observation = measured;
    shot->point = computed;
    if (pipe) {
        shot->ComputePipeValues(*this, *pipe);
        // The first pipe shot, unless the turn goes to the midpoint, becomes the reference and
        // stays out of the list. It is thus never the crossing that Sta is measured from, and it
        // has its own trace numbers, starting at 9001.
        if (first == 1 && pointStakeMode() == 5 && pipe->GetTurnToMidpoint() == 0) {
            m_reference = std::move(shot);
            if (trace == 1)
                TraceShot(m_nextReference++, *m_reference);
            stakeHost().DisplayShot(measured);
            return 1;
        }
    }
    m_shots.push_back(std::move(shot));
    if (trace == 1)
        TraceShot(m_nextShot++, *m_shots.back());
    stakeHost().DisplayShot(measured);
    return 1;
}

// Returns 0 after showing the error itself, so callers need not report it again. A missing driver
// also ends here, with error 0.
int CAutoLocator::TurnToShot(const Shot& shot, CProgressWnd* progress)
{
    if (progress)
        progress->SetText(CLoadStr(AutoLocText::Turning));
    T2* t = Driver();
    int error = 0;
    const int turned = t ? t->TurnTo(shot.GetHA(), shot.GetZA(), 1, nullptr, &error) : 0;
    if (!turned)
        showMeasureError(nullptr, error);
    return turned;
}

int CAutoLocator::RotateToPoint(int mode, const Pnt& point, const double* largestZenith, CProgressWnd* progress)
{
    (void)mode;
    if (progress)
        progress->SetText(CLoadStr(AutoLocText::Turning));
    Shot shot;
    T2* t = Driver();
    int error = 0;
    int turned = 0;
    if (t && ComputeShotTo(point, &shot)) {
        double zenith = shot.GetZA();
        // Caps the zenith angle, which keeps the sight from dropping below the given limit. With a
        // limit of 95.0, a computed 97.0 turns to 95.0, while 95.0005 is within the allowance and
        // is used as it is.
        if (largestZenith && zenith - *largestZenith > 0.001)
            zenith = *largestZenith;
        turned = t->TurnTo(shot.GetHA(), zenith, 1, nullptr, &error);
    }
    if (!turned) {
        showMeasureError(nullptr, error);
        WriteTraceLine(QStringLiteral("; RotateToPoint Error"));
    }
    return turned;
}

// Turning and measuring fail with the same code; each has already shown its error by the time this
// returns.
int CAutoLocator::TakeShotAt(const Shot& shot, Pnt* point, Shot* observation, int trace, CProgressWnd* progress)
{
    if (!TurnToShot(shot, progress))
        return InstrumentFailed;
    return shotAfterTurn(observation, point, trace, progress);
}

int CAutoLocator::shotAfterTurn(Shot* observation, Pnt* point, int trace, CProgressWnd* progress)
{
    // Cancel is checked after the turn and before the shot, so cancelling while the instrument
    // turns stores no further measurement.
    if (progress && progress->PeekAndPump())
        return Cancelled;
    if (progress)
        progress->SetText(CLoadStr(AutoLocText::ShotNumber).arg(ShotCount() + 1));
    int error = 0;
    // Called without a pipe, so the shot always goes into the list and never becomes the
    // reference. WithinTolerance below only means that the shot succeeded; no distance is compared
    // here.
    if (!TakeSingleShot(observation, point, &error, nullptr, 0, trace)) {
        showMeasureError(observation, error);
        return InstrumentFailed;
    }
    return WithinTolerance;
}

// The latest list shot wins; the reference shot counts only while the list is empty. Only the
// three coordinates are passed to the caller's point.
int CAutoLocator::GetResult(Pnt* point, Shot* observation) const
{
    const CAutoLocShot* shot = !m_shots.empty() ? m_shots.back().get() : m_reference.get();
    if (!shot)
        return 0;
    if (point)
        point->SetXYZ(shot->point.GetX(), shot->point.GetY(), shot->point.GetZ());
    if (observation)
        *observation = shot->observation;
    return 1;
}

// All or nothing: with one wall shot missing, neither output is written.
int CAutoLocator::GetWallShotPoints(Pnt* p1, Pnt* p2) const
{
    if (!m_wall1 || !m_wall2)
        return 0;
    if (p1)
        *p1 = m_wall1->point;
    if (p2)
        *p2 = m_wall2->point;
    return 1;
}

QString CAutoLocator::GetDescriptionFor(int mode) const
{
    switch (mode) {
    case 5: return m_descriptions[0];
    case 4: return m_descriptions[1];
    case 2: return m_descriptions[2];
    case 3: return m_descriptions[3];
    default: return QString();
    }
}

void CAutoLocator::SetDescriptionFor(int mode, const QString& text)
{
    switch (mode) {
    case 5: m_descriptions[0] = text; break;
    case 4: m_descriptions[1] = text; break;
    case 2: m_descriptions[2] = text; break;
    case 3: m_descriptions[3] = text; break;
    default: break;
    }
}

void CAutoLocator::Reset()
{
    // The dialogs go before the pipe record because the wall and pipe dialogs were given a pointer
    // to it. Their windows are destroyed before the objects are freed.
    for (CXGDialog* d : {static_cast<CXGDialog*>(m_pointDlg.get()), static_cast<CXGDialog*>(m_wallDlg.get()),
                         static_cast<CXGDialog*>(m_pipeDlg.get())})
        if (d)
            d->DestroyModeless();
    m_pointDlg.reset();
    m_wallDlg.reset();
    m_pipeDlg.reset();
    m_pipe.reset();
    if (m_progress)
        m_progress->DestroyWindow();
    m_progress.reset();
    m_heights = nullptr;
    m_orientation = nullptr;
    m_wall1.reset();
    m_wall2.reset();
    ClearShots();
}

// Switching on remembers both target selections, and switching off restores them, so the calls
// must come in pairs: a second call with 1 would save the laser target over the user's own choice.
void CAutoLocator::SetLayoutTargets(int on, CAutoLocTargets* targets)
{
    if (!targets)
        return;
    if (on == 1) {
        m_savedForesight = targets->GetCurrentIndex(1);
        m_savedBacksight = targets->GetCurrentIndex(2);
        T2* t = Driver();
        const int family = t ? t->GetTargetFamily() : 0;
        // The laser dot is the target: reflectorless, no height.
        targets->SelectTargetOfType(1, 1, family, 0.0);
        targets->SelectTargetOfType(2, 1, family, 0.0);
    } else {
        // A negative index means there is no selection to restore.
        if (m_savedForesight >= 0)
            targets->SetCurrentIndex(1, m_savedForesight);
        if (m_savedBacksight >= 0)
            targets->SetCurrentIndex(2, m_savedBacksight);
    }
}

// ---- the frame around a run ---------------------------------------------------------

void CAutoLocator::beginRun(const Pnt* target, bool setTarget)
{
    CProgressWnd* progress = GetProgressWnd();
    // The window is reused from run to run, so what the last run left in it is cleared before it
    // appears.
    progress->Clear();
    progress->Show();
    if (setTarget && target)
        stakeHost().SetStakeBarTarget(*target);
}

void CAutoLocator::endRun(int result, int lastCode, const Shot& observation)
{
    if (m_progress)
        m_progress->Hide();
    stakeHost().SetStakeBarStaking(result == 1 ? 1 : 0);
    // Without angles there is no usable observation, for instance after a run that ended before
    // its first shot, and the display keeps what it shows.
    if (observation.HasAngles())
        stakeHost().DisplayShot(observation);
    stakeHost().RedrawMap();
    // Closing writes the final drawing commands, so trace lines written after this point are
    // dropped.
    CloseTrace();
    T2* t = Driver();
    if (t) {
        t->SetContinuousDistance(0);
        if (!t->CanAutoLocate(1))
            t->SetLaserPointer(1);
    }
    // Comes last, when the progress window is hidden, the trace closed and the instrument out of
    // continuous measuring. It depends on the last code and not on the result that sets the stake
    // bar above.
    if (lastCode == WithinTolerance)
        stakeHost().FinishAutoLayout();
}
