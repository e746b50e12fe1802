// The station set-up conversation: set-up dialog, backsight shot, summary,
// and applying the set-up to the instrument and the controller.
#include <QCoreApplication>
#include <QMetaObject>
#include <cmath>

#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "setup/MultiBacksightDlg.h"
#include "setup/OrientateFarloSetupDlg.h"
#include "setup/OrientateResultDlg.h"
#include "setup/OrientateSetupDlg.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/Pnt.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

constexpr int kTextMeasureBacksight = 25953;
constexpr int kTextSetupTitle = 25954;
constexpr int kTextSetupTitleLaser = 15763;
constexpr int kErrorCircleMismatch = 25955;
constexpr int kErrorCircleRefused = 25956;
constexpr int kErrorAngleMeasure = 25957;
constexpr int kTextStoreBacksightTitle = 25958;
constexpr int kTextStoreBacksight = 26009;
constexpr int kNoteSetup = 15101;
constexpr int kNoteReciprocal = 15102;
constexpr int kTextWait = 27613;
// Within this of the backsight reading (degrees) the instrument still
// points at the backsight.
constexpr double kStillOnBacksight = 0.02;

using setupcommon::units;
using setupcommon::instrumentType;
using setupcommon::angleText;
using setupcommon::lengthText;

TraverseCtrlHost& host() { return traverseHost(); }

CTDSRaw* rawFile() { return host().rawFile ? host().rawFile() : nullptr; }

using setupcommon::restoreBar;
using setupcommon::setBar;
using setupcommon::setPrompt;

void clearArrow() { t2Services().ClearStakeArrow(); }

CgPoint* findPoint(const QString& id)
{
    COrientate lookup;
    lookup.SetStationPoint(id);
    return lookup.StationPoint;
}

// Points are matched by name, not by address. A missing point or a point without a name matches
// nothing, so two nulls do not count as the same point.
bool sameName(const CgPoint* a, const CgPoint* b)
{
    return a && b && a->hasValue_Name() && b->hasValue_Name() && a->getName() == b->getName();
}


double jobToMetres(double value)
{
    CSurveyUtility* u = units();
    return u ? u->ConvertDistance(value, UL_Job, UL_Metre) : value;
}

QString title()
{
    return CLoadStr(instrumentType() == 256 ? kTextSetupTitleLaser : kTextSetupTitle);
}

// The dialogs call back into the flow from their own handlers; they go
// once those handlers have returned.
template <class Dlg>
void deleteLater(Dlg* dlg)
{
    if (!dlg)
        return;
    // The window closes at once, while the object lives on until the event loop runs the queued
    // call. Without an application object there is no loop to queue on, so the delete happens
    // here.
    if (dlg->GetSafeHwnd())
        dlg->DestroyWindow();
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [dlg] { delete dlg; }, Qt::QueuedConnection);
    else
        delete dlg;
}

} // namespace

void TraverseCtrl::deleteSetupDialog()
{
    // The member is cleared before the window is destroyed, so code that runs during the
    // destruction finds no dialog rather than one on its way out.
    COrientateSetupDlg* dlg = m_setupDlg;
    m_setupDlg = nullptr;
    deleteLater(dlg);
}

void TraverseCtrl::deleteLaserDialog()
{
    COrientateFarloSetupDlg* dlg = m_laserDlg;
    m_laserDlg = nullptr;
    deleteLater(dlg);
}

void TraverseCtrl::ComputeBacksightChecks(StationSetup& setup)
{
    CSurveyUtility* u = units();
    setup.ComputeBacksightChecks(m_pDuzStat.get(), u ? u->GetScale(0) : 1.0);
}

// A null setup keeps what m_setup already holds. The shot must be in place before the checks are
// computed, because they are worked out on m_setup.
void TraverseCtrl::takeBacksight(const StationSetup* setup, const Shot& shot)
{
    if (setup)
        m_setup = *setup;
    m_setup.Orientation.BacksightShot = shot;
    m_setup.Orientation.BacksightObserved = 1;
    ComputeBacksightChecks(m_setup);
}

// Runs the summary modally and writes the dialog's state back into setup whichever way it was
// closed. Callers therefore pass a copy and drop it on cancel. They read 1 as accepted, 2 as
// cancelled and other values as a wish to observe again.
int TraverseCtrl::runResultDialog(StationSetup& setup)
{
    CWnd* parent = host().parentWindow ? host().parentWindow() : nullptr;
    COrientateResultDlg dlg(parent);
    dlg.SetReciprocateSetting(TraverseReciprocate);
    dlg.SetSetup(setup);
    const int result = int(dlg.DoModal());
    setup = dlg.GetSetup();
    return result;
}

// Opens the modeless set-up dialog with values filled in by rank: first the points passed in, then
// the set-up in force, then the move along the last traverse leg. The values are gathered in
// m_setup; m_current is read here but not changed, so cancelling can fall back on it.
void TraverseCtrl::openSetup(int multiSet, CgPoint* station, CgPoint* backsight)
{
    T2* t = driver();
    if (!t || !t->IsConnected()) {
        if (host().runInstrumentChoice)
            host().runInstrumentChoice();
        if (!t || !t->IsConnected())
            return;
    }
    deleteSetupDialog();
    CWnd* parent = host().parentWindow ? host().parentWindow() : nullptr;
    m_setupDlg = new COrientateSetupDlg(parent);

    StationSetup& s = m_setup;
    COrientate& o = s.Orientation;
    o.Clear();
    o.StationPoint = station;
    o.BacksightPoint = backsight;
    o.InstrumentHeight = 0.0;
    o.HeightSet = 1;
    o.BacksightAzimuth = 0.0;
    o.StationSet = 1;
    s.OfferBacksightStore = 0;
    s.ReciprocalValid = 0;
    // A held backsight counts only together with a held station, so with no set-up in force both
    // stay null.
    const CgPointRef heldStation = GetSetupState() != SetupNone ? m_current.StationPoint : nullptr;
    const CgPointRef heldBacksight = heldStation ? m_current.BacksightPoint : nullptr;
    if (!station && heldStation) {
        o.StationPoint = heldStation;
        o.InstrumentHeight = instrumentHeightJob();
        o.BacksightAzimuth = m_current.BacksightAzimuth;
        o.HeightSet = o.StationSet = 1;
        s.OfferBacksightStore = 1;
    }
    // The offer to store the measured backsight is withdrawn once a backsight point is known,
    // whether passed in or held over. A held one must still be in the job.
    if (backsight) {
        s.OfferBacksightStore = 0;
    } else if (heldBacksight && JobHolds(heldBacksight)) {
        o.BacksightPoint = heldBacksight;
        s.OfferBacksightStore = 0;
    }
    // The instrument stands on the last traverse point: move forward.
    CgPoint* legStation = findPoint(m_pDuzStat->curStation.GetIdTxt());
    CgPoint* legPoint = findPoint(m_pDuzStat->curForesight.GetIdTxt());
    // If the last leg went from 1 to 2 and the station is 1 so far, the new station is 2 with 1 as
    // backsight. This test comes last, so it also replaces points that were passed in.
    if (legStation && legPoint && sameName(o.StationPoint, legStation)) {
        o.StationPoint = legPoint;
        o.BacksightPoint = legStation;
        s.OfferBacksightStore = 0;
    }
    clearArrow();
    m_setupDlg->MultiSetFollows = multiSet;
    m_setupDlg->SetSetup(s);
    m_setupDlg->ShowModeless(1);
}

// Carries out one step of the conversation per call. What has to last between calls lives in
// m_setup, the dialog pointers and the two backsight counters. Pointers a step does not use may be
// null, and an unknown step does nothing.
void TraverseCtrl::RunStationSetup(int step, const StationSetup* setup, const Shot* shot, CgPoint* station,
                                   CgPoint* backsight)
{
    switch (step) {
    case StepOpen: openSetup(0, station, backsight); break;
    case StepOpenMultiSet: openSetup(1, station, backsight); break;
    case StepMultiBacksight: {
        T2* t = driver();
        if ((!t || !t->IsConnected()) && host().runInstrumentChoice)
            host().runInstrumentChoice();
        if (!t || !t->IsConnected())
            return;
        m_backsightsPrompted = 0;
        if (host().setBacksightMethod)
            host().setBacksightMethod(16);
        deleteLater(m_multiDlg);
        CWnd* parent = host().parentWindow ? host().parentWindow() : nullptr;
        m_multiDlg = new CDlgMultiBacksight(parent);
        m_multiDlg->ReobservedRow = -1;
        m_multiDlg->ShowModeless(1, 0);
        break;
    }
    case StepSetupOk: {
        if (m_setupDlg) {
            // The dialog's edited set-up has to be taken before the dialog goes. With no dialog
            // open, as when the summary asks for another shot, m_setup is used as it stands.
            m_setup = m_setupDlg->GetSetup();
            deleteSetupDialog();
        }
        setPrompt(CLoadStr(kTextMeasureBacksight));
        NDCRedrawGuard guard;
        DrawSetup(&m_setup.Orientation);
        clearArrow();
        setBar(18);
        break;
    }
    case StepNextBacksight: nextBacksight(); break;
    case StepMultiBacksightShot: multiBacksightShot(shot); break;
    case StepMultiBacksightOk: acceptMultiBacksight(setup); break;
    case StepBacksightShot: backsightShot(setup, shot, step); break;
    case StepCancel: {
        m_backsightsReceived = 0;
        deleteSetupDialog();
        deleteLater(m_multiDlg);
        m_multiDlg = nullptr;
        NDCRedrawGuard guard;
        // The map goes back to m_current, the set-up still in force; the values gathered in
        // m_setup are not applied.
        DrawSetup(&m_current);
        setPrompt(QString());
        clearArrow();
        break;
    }
    case StepLaserOpen: {
        T2* t = driver();
        if ((!t || !t->IsConnected()) && host().runInstrumentChoice)
            host().runInstrumentChoice();
        if (!t || !t->IsConnected())
            return;
        deleteLaserDialog();
        CWnd* parent = host().parentWindow ? host().parentWindow() : nullptr;
        m_laserDlg = new COrientateFarloSetupDlg(parent);
        COrientate& o = m_setup.Orientation;
        o.Clear();
        o.InstrumentHeight = 0.0;
        o.HeightSet = 1;
        o.BacksightAzimuth = 0.0;
        o.StationSet = 1;
        m_setup.ReciprocalValid = 0;
        // A station given (a point stored for this set-up) is the station;
        // otherwise the held set-up's, when the job still has it.
        if (station) {
            o.StationPoint = station;
        } else if (GetSetupState() != SetupNone) {
            o.StationPoint = m_current.StationPoint;
            o.InstrumentHeight = instrumentHeightJob();
            o.BacksightAzimuth = m_current.BacksightAzimuth;
            m_setup.OfferBacksightStore = 1;
        }
        clearArrow();
        m_laserDlg->SetSetup(m_setup);
        m_laserDlg->ShowModeless(1);
        break;
    }
    case StepLaserDone: {
        if (m_laserDlg) {
            m_setup = m_laserDlg->GetSetup();
            deleteLaserDialog();
        }
        setPrompt(QString());
        NDCRedrawGuard guard;
        DrawSetup(&m_setup.Orientation);
        clearArrow();
        setBar(2);
        break;
    }
    case StepLaserShot: {
        {
            NDCRedrawGuard guard;
            clearArrow();
            restoreBar();
        }
        deleteLaserDialog();
        if (!shot)
            return;
        // The laser path applies its shot at once, without the summary that the other backsight
        // shots pass through.
        takeBacksight(setup, *shot);
        ApplyStationSetup(0, 0.0, 0);
        break;
    }
    default: break;
    }
}

// Asks for one reference point of a multiple-backsight set-up and switches the bar to observe it.
// m_backsightsPrompted is the index of the next point to ask for, and it moves on here, before the
// shot arrives.
void TraverseCtrl::nextBacksight()
{
    CDlgMultiBacksight* dlg = m_multiDlg;
    if (!dlg)
        return;
    COrientate& o = m_setup.Orientation;
    // Station and instrument height are read from the dialog for the first point; later points
    // reuse them from m_setup.
    if (m_backsightsPrompted == 0) {
        o.Clear();
        o.InstrumentHeight = dlg->InstrumentHeight;
        o.HeightSet = 1;
        o.StationPoint = dlg->FindStationPoint();
        o.StationSet = o.StationPoint ? 1 : 0;
    }
    const std::vector<Pnt>& points = dlg->Solver().Points;
    // With the list used up, prompt, drawing and bar mode are left as they are.
    if (m_backsightsPrompted >= points.size())
        return;
    const Pnt& next = points[m_backsightsPrompted];
    CSvPnts* store = host().pointStore ? host().pointStore() : nullptr;
    o.BacksightPoint = store ? store->FindPoint(next.GetIdTxt()) : nullptr;
    setPrompt(QStringLiteral("Observe BS: ") + next.GetIdTxt());
    ++m_backsightsPrompted;
    NDCRedrawGuard guard;
    DrawSetup(&o);
    clearArrow();
    setBar(20);
}

// Sets the prompt index back to the chosen row and lets nextBacksight ask for that point. For row
// 0 nextBacksight reads the station again itself; for later rows it relies on the station set
// here.
void TraverseCtrl::ObserveBacksightAgain(int row)
{
    if (!m_multiDlg || row < 0)
        return;
    COrientate& o = m_setup.Orientation;
    o.StationPoint = m_multiDlg->FindStationPoint();
    m_backsightsPrompted = unsigned(row);
    nextBacksight();
}

void TraverseCtrl::multiBacksightShot(const Shot* shot)
{
    {
        NDCRedrawGuard guard;
        setPrompt(QString());
        clearArrow();
        restoreBar();
    }
    CDlgMultiBacksight* dlg = m_multiDlg;
    if (!shot || !dlg)
        return;
    std::vector<Shot>& observations = dlg->Solver().Observations;
    // In stage 1 the shot replaces the row being observed again. A negative row or one past the
    // end is not a valid target, so the shot is appended instead.
    const int again = dlg->GetStage() == 1;
    const size_t row = size_t(dlg->ReobservedRow);
    if (again && dlg->ReobservedRow >= 0 && row < observations.size())
        observations[row] = *shot;
    else
        observations.push_back(*shot);
    // Counting from 0 with three points, the first two shots raise the count to 1 and 2 and prompt
    // for the next point. At the third, 2 + 1 < 3 fails and the dialog comes back.
    if (!again && m_backsightsReceived + 1 < dlg->Solver().Points.size()) {
        ++m_backsightsReceived;
        nextBacksight();
        return;
    }
    dlg->ShowModeless(1, 1);
}

// Turns the multiple observation into an ordinary set-up, with the dialog's reference point in the
// part of the single backsight, so the same checks, summary and ApplyStationSetup serve both. The
// dialog must outlive the summary because its mean correction and reference azimuth are read
// afterwards.
void TraverseCtrl::acceptMultiBacksight(const StationSetup* setup)
{
    {
        NDCRedrawGuard guard;
        setPrompt(QString());
        clearArrow();
        restoreBar();
    }
    CDlgMultiBacksight* dlg = m_multiDlg;
    if (!dlg)
        return;
    if (setup)
        m_setup = *setup;
    COrientate& o = m_setup.Orientation;
    o.StationPoint = dlg->FindStationPoint();
    o.BacksightPoint = dlg->FindReferencePoint();
    o.InstrumentHeight = dlg->InstrumentHeight;
    o.StationSet = o.HeightSet = o.StationPoint ? 1 : 0;
    m_setup.OfferBacksightStore = 0;
    o.BacksightShot = dlg->GetReferenceShot();
    o.BacksightObserved = 1;
    o.ComputeBacksightAzimuth();
    ComputeBacksightChecks(m_setup);
    StationSetup copy = m_setup;
    const int result = runResultDialog(copy);
    if (result == 2) {
        m_backsightsReceived = 0;
        RunStationSetup(StepCancel);
        return;
    }
    m_setup = copy;
    if (result != 1) {
        nextBacksight();
        return;
    }
    m_setup.Orientation.StationPoint = dlg->FindStationPoint();
    const double c = dlg->MeanCorrection;
    const double z = dlg->GetReferenceAzimuth();
    int applied = 0;
    // The correction is added to the present reading. Say the reference reads 20, its azimuth z is
    // 30 and c is 10: mode 0 adds 10, so the reference reads 30, and mode 1 adds 10 - 30 = -20, so
    // it reads 0. The held shot gets the matching value first, since setCircle does not touch it
    // when it turns by an angle.
    switch (m_setup.CircleMode) {
    case 0:
        m_setup.Orientation.BacksightShot.SetHA(z);
        applied = ApplyStationSetup(1, c, 0);
        break;
    case 1:
        m_setup.Orientation.BacksightShot.SetHA(0.0);
        applied = ApplyStationSetup(1, c - z, 0);
        break;
    default: applied = ApplyStationSetup(1, 0.0, 0); break;
    }
    // A refused circle went back to this step from the application.
    if (!applied || m_multiDlg != dlg)
        return;
    DrawSetup();
    deleteLater(m_multiDlg);
    m_multiDlg = nullptr;
    m_backsightsReceived = 0;
}

void TraverseCtrl::backsightShot(const StationSetup* setup, const Shot* shot, int /*step*/)
{
    {
        NDCRedrawGuard guard;
        setPrompt(QString());
        clearArrow();
        restoreBar();
    }
    if (!shot)
        return;
    takeBacksight(setup, *shot);
    StationSetup copy = m_setup;
    const int result = runResultDialog(copy);
    if (result == 1) {
        m_setup = copy;
        ApplyStationSetup(0, 0.0, 0);
        deleteSetupDialog();
    } else if (result == 2) {
        RunStationSetup(StepCancel);
    } else {
        // The summary's edits are kept and the backsight is measured again with them; only cancel
        // drops them.
        m_setup = copy;
        RunStationSetup(StepSetupOk);
    }
}

// Puts a set-up and shot that are already at hand through the summary. Returns 1 for accepted, 0
// for cancelled and 2 for another choice; with 2 the prompt, arrow and bar stay as they are. It
// applies with relative 1, so the instrument need not still point at the backsight.
int TraverseCtrl::RunSetupResult(const StationSetup& setup, const Shot& backsight)
{
    takeBacksight(&setup, backsight);
    StationSetup copy = m_setup;
    const int result = runResultDialog(copy);
    if (result != 1 && result != 2)
        return 2;
    if (result == 1) {
        m_setup = copy;
        ApplyStationSetup(0, 0.0, 1);
        DrawSetup(&m_current);
    }
    setPrompt(QString());
    clearArrow();
    restoreBar();
    return result == 1 ? 1 : 0;
}

// Sets the instrument's horizontal circle, either by adding angle to the present reading
// (setCircleBy) or from the backsight in m_setup. The driver must exist, as it is used here
// without a test. Returns 1 on success, otherwise 0 with *error holding the text to show. The
// progress window stays up on return, and the caller hides it.
int TraverseCtrl::setCircle(int setCircleBy, double angle, int relative, int* error)
{
    T2* t = driver();
    COrientate& o = m_setup.Orientation;
    // The reads wait in a window with Cancel that keeps the screen live: a
    // silent instrument would hold it for the whole time-out.
    CProgressWnd* wait = t->ShowProgress(1, 0, title(), CLoadStr(kTextWait));
    Shot measured;
    if (!t->Measure(&measured, 2, wait) || !defined(measured.GetHA())) {
        *error = kErrorAngleMeasure;
        return 0;
    }
    const double reading = measured.GetHA();
    if (setCircleBy) {
        // With a reading of 350 and an angle of 20 the sum is 370, which is brought back into the
        // circle as 10.
        if (!t->SetHzAngle(normang(reading + angle))) {
            *error = kErrorCircleRefused;
            return 0;
        }
        return 1;
    }
    const double backsightReading = o.BacksightShot.GetHA();
    // Signed, the difference would let any turn to the left pass.
    const double d = difazm(backsightReading, reading);
    // Unless relative is 1, the target is set for the present pointing, so the instrument must
    // still be on the backsight: 0.01 degrees off passes, 0.05 is refused. A difference that
    // cannot be computed is refused too.
    if (relative != 1 && !(defined(d) && std::fabs(d) < kStillOnBacksight)) {
        *error = kErrorCircleRefused;
        return 0;
    }
    // With relative 1 the turn made since the backsight shot is kept. If the backsight read 40 and
    // the instrument now reads 100, turned is 60; with a backsight azimuth of 90, mode 0 sets 150
    // and mode 1 sets 60.
    const double turned = relative == 1 && defined(backsightReading) ? reading - backsightReading : 0.0;
    const double target = normang(m_setup.CircleMode == 0 ? o.BacksightAzimuth + turned : turned);
    if (t->SetHzAngle(target)) {
        // The held shot is restated in terms of the new circle. Without relative the target is the
        // backsight's own reading. With it the target belongs to the present pointing, so the
        // backsight gets 0 or its azimuth instead.
        Shot& bs = o.BacksightShot;
        if (relative != 1)
            bs.SetHA(target);
        else
            bs.SetHA(m_setup.CircleMode == 1 ? 0.0 : normang(o.BacksightAzimuth));
        o.BacksightObserved = 1;
        return 1;
    }
    // A reported failure is checked against the instrument itself: the circle is read once more
    // and counts as set when it lies within 0.02 degrees of the target.
    Shot again;
    if (t->Measure(&again, 2, wait) && defined(again.GetHA())) {
        const double off = difazm(again.GetHA(), target);
        if (defined(off) && std::fabs(off) < kStillOnBacksight) {
            o.BacksightShot.SetHA(again.GetHA());
            o.BacksightObserved = 1;
            return 1;
        }
    }
    *error = kErrorCircleMismatch;
    return 0;
}

// Makes m_setup the set-up in force: the circle first, and only if that works the copy into
// m_current, the raw records and the offer to store the backsight. Returns 0 only when the circle
// was tried and could not be set. With no driver, CircleMode 2 or an instrument whose circle is
// not set here, the set-up still counts as applied. The bar goes to the default measuring mode in
// both cases.
int TraverseCtrl::ApplyStationSetup(int setCircleBy, double angle, int relative)
{
    T2* t = driver();
    const QString heading = title();
    int applied = 1;
    bool backToResult = false;
    if (t && t->CanSetHzAngle() && m_setup.CircleMode != 2
        && (instrumentType() == 2 || instrumentType() == 256)) {
        int error = 0;
        applied = setCircle(setCircleBy, angle, relative, &error);
        // setCircle leaves its progress window open on success and failure alike, so it goes
        // before a prompt can appear.
        t->HideProgress();
        if (!applied) {
            CPrompt prompt(heading, nullptr, 4);
            prompt.ShowMessage(CLoadStr(error));
            // A running multiple-backsight set-up goes back to its result
            // once this attempt has finished.
            backToResult = m_multiDlg != nullptr;
        }
    }
    int backsightStored = 0;
    CTDSRaw* raw = rawFile();
    if (applied) {
        // Only an applied set-up may store the previous traverse point
        // again: a refused circle leaves it as it was.
        if (m_setup.StoreReciprocal == 1)
            StoreReciprocalPoint(m_setup);
        COrientate& o = m_setup.Orientation;
        if (t)
            t->SetTargetHeight(jobToMetres(o.InstrumentHeight), 4);
        m_pDuzStat->LastShot = o.BacksightShot;
        m_current.StationPoint = o.StationPoint;
        m_current.BacksightPoint = o.BacksightPoint;
        m_current.BacksightAzimuth = o.BacksightAzimuth;
        m_current.BacksightShot = o.BacksightShot;
        m_current.InstrumentHeight = o.InstrumentHeight;
        m_current.StationSet = m_current.BacksightObserved = m_current.HeightSet = 1;
        m_resetFlag = 0;
        if (raw) {
            raw->WriteNote(CLoadStr(kNoteSetup));
            raw->WriteCurrentSetup();
        }
        // The offer needs a measured distance, since angles alone do not fix a point.
        if (m_setup.OfferBacksightStore == 1 && o.BacksightShot.HasDistance()) {
            CPrompt question(heading, nullptr, 4);
            if (question.AskYesNo(CLoadStr(kTextStoreBacksight)) == 1) {
                Pnt point;
                Shot shot = m_current.BacksightShot;
                if (t)
                    t->ComputePointFromShot(shot, &point, 0);
                point.SetIdTxt(m_nextPointId);
                int side = 1;
                if (host().editPoint
                    && host().editPoint(point, 1041, &shot, CLoadStr(kTextStoreBacksightTitle), &side) == 1) {
                    // The point joins the set-up only when the editor returned 1, and it is looked
                    // up by the ID it has after the edit. The current set-up is then written to
                    // the raw file again, now with this backsight.
                    CgPoint* stored = findPoint(point.GetIdTxt());
                    o.BacksightPoint = stored;
                    m_current.BacksightPoint = stored;
                    m_current.BacksightShot = shot;
                    m_current.BacksightObserved = 1;
                    backsightStored = 1;
                    DrawSetup(&m_current);
                    if (raw) {
                        if (const Pnt* station = m_current.GetStationPnt())
                            raw->WriteSSRecord(*station, point, shot);
                        raw->WriteCurrentSetup();
                    }
                }
            }
        }
    }
    if (t)
        t->ShowProgress(0, 0, heading, CLoadStr(kTextWait));
    if (applied) {
        if (raw)
            writeSetupNotes(backsightStored);
        // An applied set-up ends a suspended lock with a new target search. A search asked for by
        // m_searchAfterSetup is good for one set-up, so that flag is cleared first.
        if ((m_lockSuspended || m_searchAfterSetup) && t) {
            m_searchAfterSetup = 0;
            t->SearchForTarget(0);
        }
    }
    setBar(DefaultMeasureMode);
    if (host().clearSelectedPoint)
        host().clearSelectedPoint();
    if (t)
        t->HideProgress();
    // Reopening the result waits until the bar, selection and progress window are settled, because
    // that step can run this method again from inside. The outer call still returns 0, so its
    // caller leaves the dialog alone.
    if (backToResult)
        RunStationSetup(StepMultiBacksightOk);
    return applied;
}

// Writes the applied set-up into the raw file as notes. The raw file must exist; the caller tests
// it. The shot is read from m_current and the check values from m_setup, so m_current must be
// filled first.
void TraverseCtrl::writeSetupNotes(int backsightStored)
{
    CTDSRaw* raw = rawFile();
    const COrientate& o = m_current;
    const Shot& bs = o.BacksightShot;
    raw->WriteNote(CLoadStr(25959));
    QString line = CLoadStr(25965) + CLoadStr(25960) + angleText(bs.GetHA(), 0) + CLoadStr(25961)
                   + angleText(bs.GetZA(), 0);
    if (bs.HasDistance())
        line += CLoadStr(25962) + lengthText(bs.GetSD()) + CLoadStr(25963) + lengthText(hdist(bs));
    line += CLoadStr(25964) + lengthText(bs.GetTH());
    raw->WriteNote(line);
    // Three cases: a backsight stored during this set-up, a backsight point already known, or
    // none. The stored case is tested first because a backsight point can be set then as well.
    const int kind = backsightStored ? 25966 : o.BacksightPoint ? 25968 : 25967;
    raw->WriteNote(CLoadStr(25969) + CLoadStr(kind));
    if (defined(m_setup.CalcHorzDist)) {
        raw->WriteNote(CLoadStr(25970) + lengthText(m_setup.CalcHorzDist));
        raw->WriteNote(CLoadStr(25971) + lengthText(m_setup.HorzDistError));
    }
    if (defined(m_setup.CalcBacksightElev)) {
        raw->WriteNote(CLoadStr(25972) + lengthText(m_setup.CalcBacksightElev));
        raw->WriteNote(CLoadStr(25973) + lengthText(m_setup.ElevError));
    }
}

// Computes the last foresight again from the reciprocal shot and stores it under its old ID. The
// leg is rebuilt in a local COrientate from the traverse state, so the set-up in force is not
// disturbed. Up to and including a failed AddPoint, each early return leaves curForesight as it
// was.
void TraverseCtrl::StoreReciprocalPoint(StationSetup& setup)
{
    DuzStat& s = *m_pDuzStat;
    COrientate leg;
    leg.SetStationPoint(s.curStation.GetIdTxt());
    leg.SetBacksightPoint(s.TravBacksightPnt.GetIdTxt());
    leg.BacksightAzimuth = s.TravBacksightAzimuth;
    leg.BacksightShot = s.TravBacksightShot;
    leg.InstrumentHeight = s.TravInstHeight;
    leg.StationSet = leg.BacksightObserved = leg.HeightSet = 1;
    // The leg's azimuth was stored as it was; the points may have been
    // edited since, but the leg was measured through that azimuth.
    const double azimuth = leg.BacksightAzimuth;
    if (!leg.IsSetUp(1))
        return;
    // Put back after the IsSetUp test, so the computation and the raw record both use the azimuth
    // the leg was measured with.
    leg.BacksightAzimuth = azimuth;
    T2* t = driver();
    CSvPnts* points = host().pointStore ? host().pointStore() : nullptr;
    if (!t || !points)
        return;
    Pnt point = s.curForesight;
    if (!t->ComputePointFromShot(setup.ReciprocalShot, &point, 0, &leg))
        return;
    point.SetIdTxt(s.curForesight.GetIdTxt());
    point.SetDesc(s.curForesight.GetDesc());
    if (!points->AddPoint(&point, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0))
        return;
    if (CTDSRaw* raw = rawFile()) {
        raw->WriteNote(CLoadStr(kNoteReciprocal));
        raw->WriteLSRecord(s.TravInstHeight, setup.ReciprocalShot.GetTH(), 1);
        const Pnt* station = leg.GetStationPnt();
        raw->WriteSetup(station, leg.GetBacksightPnt(), leg.BacksightAzimuth, leg.BacksightShot, 0);
        if (station)
            raw->WriteTRRecord(*station, point, setup.ReciprocalShot, 0);
    }
    s.curForesight = point;
    // The halved error stays in the caller's set-up and is what writeSetupNotes later writes: 0.04
    // becomes 0.02. An undefined error is left alone.
    if (defined(setup.ElevError))
        setup.ElevError /= 2.0;
}

// Brings the instrument back to the backsight and starts bar mode 25 for the check. An instrument
// that can turn and search, with an EDM mode that is not reflectorless, turns and searches after a
// yes. Others that can turn just turn, and the rest are left to the user. A no skips the movement,
// but the prompt and bar mode still follow.
void TraverseCtrl::TurnToBacksight()
{
    T2* t = driver();
    const QString heading = CLoadStr(25997);
    if (!t || !t->IsStationOriented()) {
        CPrompt prompt(heading, nullptr, 4);
        prompt.ShowMessage(CLoadStr(25998));
        return;
    }
    T2TargetInfo target;
    int edm = t->GetEdmModeIndex();
    // The current target's EDM mode is preferred; without a valid one the instrument's present
    // mode stays.
    if (t2Services().CurrentTarget(2, target) && T2::IsValidEdmIndex(target.EdmMode))
        edm = target.EdmMode;
    const Shot bs = m_current.BacksightShot;
    if (t->CanTurn() && t->CanSearch() && !t->IsReflectorlessEdmMode(edm)) {
        CPrompt question(heading, nullptr, 4);
        if (question.AskYesNo(CLoadStr(15103)) == 1) {
            t->ShowProgress(0, 0, CLoadStr(15812), CLoadStr(kTextWait));
            t->SetEdmMode(edm);
            if (t->TurnTo(bs.GetHA(), bs.GetZA())) {
                // Search mode 32 is meant for this one search, so the previous settings are kept
                // aside and put back straight after it.
                const T2SearchSettings saved = t->GetSearchSettings();
                T2SearchSettings search = saved;
                search.Mode = 32;
                t->SetSearchSettings(search);
                t->SearchForTarget(0);
                t->SetSearchSettings(saved);
            }
            t->HideProgress();
        }
    } else if (t->CanTurn()) {
        // When CanAutoLocate(1) holds, the instrument turns without asking; otherwise the user
        // must agree first.
        bool go = t->CanAutoLocate(1);
        if (!go) {
            CPrompt question(heading, nullptr, 4);
            go = question.AskYesNo(CLoadStr(16675)) == 1;
        }
        if (go) {
            t->ShowProgress(0, 0, CLoadStr(15812), CLoadStr(kTextWait));
            t->SetEdmMode(edm);
            t->TurnTo(bs.GetHA(), bs.GetZA());
            t->HideProgress();
        }
    }
    setPrompt(CLoadStr(25999));
    setBar(25);
    if (host().restoreFullScreen)
        host().restoreFullScreen();
    if (t->CanAutoLocate(1) && host().postMeasure)
        host().postMeasure();
}

// Returns 1 when work may go on: the station is oriented, or the instrument type is 4, 16 or 32,
// which pass without a set-up. With noticeOnly 1 the user is told and the result is 0; otherwise
// the set-up is offered.
int TraverseCtrl::CheckStationSetup(int noticeOnly)
{
    const int type = instrumentType();
    if (type == 4 || type == 16 || type == 32)
        return 1;
    T2* t = driver();
    if (t && t->IsStationOriented())
        return 1;
    CPrompt prompt(CLoadStr(25989), nullptr, 4);
    if (noticeOnly == 1) {
        prompt.ShowMessage(CLoadStr(25991));
        return 0;
    }
    if (prompt.AskYesNo(CLoadStr(25990)) == 1) {
        RunStationSetup(StepOpen);
        // The set-up dialog is modeless, so the station is tested as soon as the dialog is up, not
        // when the user has finished. A yes alone does not give 1.
        return t && t->IsStationOriented() ? 1 : 0;
    }
    return 0;
}

// Turns target lock off and remembers it, so that ApplyStationSetup searches for the target again.
// The flag is cleared first, so an earlier suspension does not linger when lock is already off.
// With a remote-link model on radio connection 3 the lock is left on.
void TraverseCtrl::SuspendLock()
{
    m_lockSuspended = 0;
    T2* t = driver();
    if (!t)
        return;
    CRadio* radio = t->GetRadioSettings();
    const T2ModelRecord* row = t->GetModelRow();
    const bool radioLink = row && row->RemoteLink && radio && radio->GetConnection(t->GetModelCode()) == 3;
    if (!radioLink && t->GetLockStatus() == 1) {
        m_lockSuspended = 1;
        t->SetLockMode(0);
    }
}
