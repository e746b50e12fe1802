// The instrument bar's measurement modes that need the controller: the
// computation dialogs, the reference-point modes (check shot, benchmark,
// check backsight), the vertical plane and the traverse definition, with
// their map picks.
#include <cmath>

#include "setup/ModeDialogs.h"
#include "setup/OccupyRoomDlg.h"
#include "setup/SetupCommon.h"
#include "setup/TravDefineDlg.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/ShotCalc.h"
#include "tools/SurveyGeom.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The command with which the point chooser reports a chosen point; the pick handlers treat any
// other one as a pick given up.
constexpr int kSelectedPoint = 2382;
constexpr int kPromptCheckPoint = 25995;
constexpr int kPromptMeasurePoint = 25982;
constexpr int kTitleCheckShot = 26084;
constexpr int kTextStationAsCheck = 15497;
constexpr int kPromptBenchmark = 25993;
constexpr int kPromptBenchmarkPoint = 25994;
constexpr int kPromptPlaneA = 25978;
constexpr int kPromptPlaneB = 25979;
constexpr int kPromptTraverseSecond = 25976;
constexpr int kPromptTraverseFirst = 25977;
constexpr int kMainMenuCommand = 2589;
// At or within this of the zenith (degrees) a sight meets no vertical plane.
constexpr double kMinimumZenith = 0.1;
constexpr double kRadPerDeg = M_PI / 180.0;

using setupcommon::restoreBar;
using setupcommon::setBar;
using setupcommon::setPrompt;

TraverseCtrlHost& host() { return traverseHost(); }

// The results of TraverseModeDialog::DoModal that are acted on here. Which point a pick result
// means depends on the dialog: the plane takes 3 as its first point, the traverse definition as
// its second.
enum DialogResult
{
    ResultCancel = 2,
    ResultPickFirst = 3,
    ResultPickSecond = 4,
};

} // namespace

// Makes the dialog on first request and keeps it in m_modeDialogs, so what it holds survives
// between shots and map picks. The controller owns it and callers only borrow the pointer. A null
// result leaves the slot empty, so the next request tries again.
TraverseModeDialog* TraverseCtrl::GetModeDialog(ModeDialogKind kind)
{
    std::unique_ptr<TraverseModeDialog>& slot = m_modeDialogs[kind];
    if (!slot && host().makeModeDialog)
        slot = host().makeModeDialog(kind);
    return slot.get();
}

TraverseModeDialog* TraverseCtrl::GetTapeDlg()
{
    return GetModeDialog(ModeDialogKind::Tape);
}

// Starts a map pick and hands its outcome to then, with a null point when none was chosen. The
// continuation may run before this returns, when there is no map, or later from the chooser, so
// callers do nothing after calling it.
void TraverseCtrl::pick(int prompt, std::function<void(TraverseCtrl*, int, const Pnt*)> then)
{
    if (!host().enterSelectPoint) {
        // No map to pick on: as a pick the user gave up.
        then(this, 0, nullptr);
        return;
    }
    // Captures the continuation but not this: the controller is looked up again when the pick
    // ends, as it may have been replaced by then.
    host().enterSelectPoint(CLoadStr(prompt), [then](int command, const Pnt* point) {
        // The chooser's point may go with the chooser.
        const bool chosen = point != nullptr;
        // Copied before the chooser is left, since leaving may destroy the point.
        const Pnt copy = chosen ? *point : Pnt();
        TraverseCtrlHost& h = traverseHost();
        if (h.leaveSelectPoint)
            h.leaveSelectPoint();
        // Only a pick that chose nothing resets the map operator here.
        if (command != kSelectedPoint && h.resetMapOperator)
            h.resetMapOperator();
        // Comes last because the continuation may open a dialog or start the next pick, which
        // needs the previous one closed. Without a controller the pick is dropped.
        if (TraverseCtrl* ctrl = TraverseCtrl::Current())
            then(ctrl, command, chosen ? &copy : nullptr);
    });
}

// ---- computation dialogs ------------------------------------------------------------

int TraverseCtrl::runModeDialog(ModeDialogKind kind, const Shot* shot, int mode, int clear)
{
    // Shared run of the angle-offset dialog. Returns 0 when there is no dialog or it was
    // cancelled, with the bar restored in both cases, and 1 for any other result.
    TraverseModeDialog* dlg = GetModeDialog(kind);
    if (!dlg) {
        restoreBar();
        return 0;
    }
    dlg->SetShot(shot, mode, clear);
    const int result = dlg->DoModal();
    if (result == ResultCancel) {
        restoreBar();
        return 0;
    }
    // In quick measuring the next measurement is requested right away, so the user need not press
    // a key for each shot of the offset.
    if (QuickMeasureMode == 1 && host().postMeasure)
        host().postMeasure();
    return 1;
}

// Entering the mode clears the dialog's slots; the shot handlers pass clear 0, so each shot joins
// those already collected. The third argument tells horizontal (0) from vertical (1).
int TraverseCtrl::RunHorzAngleOffset() { return runModeDialog(ModeDialogKind::AngleOffset, nullptr, 0, 1); }
int TraverseCtrl::OnHorzAngleOffsetShot(const Shot* shot)
{
    return runModeDialog(ModeDialogKind::AngleOffset, shot, 0, 0);
}
int TraverseCtrl::RunVertAngleOffset() { return runModeDialog(ModeDialogKind::AngleOffset, nullptr, 1, 1); }
int TraverseCtrl::OnVertAngleOffsetShot(const Shot* shot)
{
    return runModeDialog(ModeDialogKind::AngleOffset, shot, 1, 0);
}
// Modeless, so 1 means only that the dialog was started, not that a result exists.
int TraverseCtrl::RunTrilateration()
{
    TraverseModeDialog* dlg = GetModeDialog(ModeDialogKind::Trilateration);
    if (!dlg)
        return 0;
    dlg->ShowModeless();
    dlg->Start();
    return 1;
}

int TraverseCtrl::RunOccupyRoom(const QString& title)
{
    // Every room set-up starts on a fresh dialog.
    if (m_roomDlg && m_roomDlg->GetSafeHwnd())
        m_roomDlg->EndDialog(100);
    CWnd* parent = host().parentWindow ? host().parentWindow() : nullptr;
    m_roomDlg = std::make_unique<COccupyRoomDlg>(parent);
    if (!title.isEmpty())
        m_roomDlg->SetTitle(title);
    // A null shot with the flag set starts the empty dialog; measured shots are added with the
    // flag 0 in OnOccupyRoomShot.
    m_roomDlg->AddObservation(nullptr, 1);
    const int result = m_roomDlg->DoModal();
    if (result == ResultCancel)
        restoreBar();
    return result;
}

// Adds a shot to the dialog RunOccupyRoom left behind and shows it again. The dialog is reused,
// not renewed, because it holds the earlier observations.
int TraverseCtrl::OnOccupyRoomShot(const Shot* shot, const QString& title)
{
    // A shot can arrive before any room set-up was started; it then gets a dialog of its own.
    if (!m_roomDlg) {
        CWnd* parent = host().parentWindow ? host().parentWindow() : nullptr;
        m_roomDlg = std::make_unique<COccupyRoomDlg>(parent);
    }
    if (!title.isEmpty())
        m_roomDlg->SetTitle(title);
    // When the dialog does not take the shot, it is not shown and the bar stays as it is.
    if (m_roomDlg->AddObservation(shot, 0) != 1)
        return 0;
    const int result = m_roomDlg->DoModal();
    if (result == ResultCancel)
        restoreBar();
    return result;
}

// ---- check shot and benchmark --------------------------------------------------------

void TraverseCtrl::StartPickCheckPoint()
{
    // Drops the previous check point first, so that a pick given up leaves none pending.
    m_pendingPointSet = 0;
    pick(kPromptCheckPoint,
         [](TraverseCtrl* ctrl, int command, const Pnt* p) { ctrl->OnCheckPointPicked(command, p); });
}

void TraverseCtrl::OnCheckPointPicked(int command, const Pnt* point)
{
    if (command != kSelectedPoint || !point) {
        restoreBar();
        return;
    }
    // The occupied station cannot be sighted from itself. After the message the pick starts again,
    // until another point is chosen or the user gives up.
    if (m_current.IsStationPoint(point->GetIdTxt())) {
        CPrompt prompt(CLoadStr(kTitleCheckShot), nullptr, 4);
        prompt.ShowMessage(CLoadStr(kTextStationAsCheck));
        StartPickCheckPoint();
        return;
    }
    // From here the next measurement is compared with this point; a copy is kept because the
    // picked one lives only during the callback.
    m_pendingPointSet = 1;
    m_pendingPoint = *point;
    setPrompt(CLoadStr(kPromptMeasurePoint).arg(point->GetIdTxt()));
    setBar(26);
}

void TraverseCtrl::ClearPendingPoint()
{
    m_pendingPointSet = 0;
    setPrompt(QString());
    restoreBar();
}

void TraverseCtrl::StartBenchmark()
{
    setPrompt(CLoadStr(kPromptBenchmark));
    setBar(24);
    // The pending point is shared with the check-shot mode, so a point left from there must not
    // appear as the benchmark.
    m_pendingPoint.InitPnt();
    m_pendingPointSet = 0;
    // Starting value only; the height typed in the dialog replaces it in OnBenchmarkShot.
    m_benchmarkHeight = instrumentHeightJob();
}

// Runs the benchmark dialog with the shot. If the dialog asks for a map pick, OnBenchmarkPicked
// calls this again with the same shot, and the point, height and shot kept in members carry the
// user's entries over to the reopened dialog.
void TraverseCtrl::OnBenchmarkShot(const Shot* shot)
{
    setPrompt(QString());
    restoreBar();
    if (!shot)
        return;
    m_benchmarkShot = *shot;
    TraverseModeDialog* dlg = GetModeDialog(ModeDialogKind::Benchmark);
    if (!dlg)
        return;
    // An empty pending point is passed as none, so the dialog need not test its coordinates.
    dlg->SetBenchmark(m_pendingPoint.HasXY() ? &m_pendingPoint : nullptr, m_benchmarkHeight, m_benchmarkShot);
    const int result = dlg->DoModal();
    Pnt point;
    // Read back whatever the result was, before a pick starts, or the typed heights would be lost
    // on reopening.
    if (dlg->GetBenchmark(&point, &m_benchmarkHeight, &m_benchmarkShot) == 1)
        m_pendingPoint = point;
    if (result == ResultPickFirst)
        pick(kPromptBenchmarkPoint,
             [](TraverseCtrl* ctrl, int command, const Pnt* p) { ctrl->OnBenchmarkPicked(command, p); });
}

void TraverseCtrl::OnBenchmarkPicked(int command, const Pnt* point)
{
    // A pick given up keeps the former point; the dialog reopens either way.
    if (command == kSelectedPoint && point)
        m_pendingPoint = *point;
    // A copy, because OnBenchmarkShot assigns its argument to m_benchmarkShot and would otherwise
    // be handed that same member.
    const Shot saved = m_benchmarkShot;
    OnBenchmarkShot(&saved);
}

// The dialog's result is not used. Full screen is restored at the end even without a shot, so a
// failed measurement does not leave the display changed.
void TraverseCtrl::OnCheckBacksightShot(const Shot* shot)
{
    setPrompt(QString());
    restoreBar();
    if (shot) {
        if (TraverseModeDialog* dlg = GetModeDialog(ModeDialogKind::CheckBacksight)) {
            dlg->SetShot(shot, 0, 0);
            dlg->DoModal();
        }
    }
    if (host().restoreFullScreen)
        host().restoreFullScreen();
}

// ---- vertical plane ---------------------------------------------------------------------

void TraverseCtrl::RunPlanarProjection()
{
    TraverseModeDialog* dlg = GetModeDialog(ModeDialogKind::PlanarProjection);
    const int result = dlg ? dlg->DoModal() : ResultCancel;
    // References into the station state, where OnPlanePointPicked stores the points, so they
    // survive the pick and the reopening of the dialog.
    const Pnt& a = m_pDuzStat->planePoint1;
    const Pnt& b = m_pDuzStat->planePoint2;
    switch (result) {
    // Accepted: measuring starts only with two points that differ in plan, as two equal ones give
    // the plane no direction.
    case 1:
        if (a.HasXY() && b.HasXY() && (a.GetX() != b.GetX() || a.GetY() != b.GetY()))
            setBar(10);
        else
            restoreBar();
        break;
    case ResultPickFirst:
    case ResultPickSecond: {
        const int which = result == ResultPickFirst ? 1 : 2;
        pick(which == 1 ? kPromptPlaneA : kPromptPlaneB, [which](TraverseCtrl* ctrl, int command, const Pnt* p) {
            ctrl->OnPlanePointPicked(which, command, p);
        });
        break;
    }
    default: restoreBar(); break;
    }
}

void TraverseCtrl::OnPlanePointPicked(int which, int command, const Pnt* point)
{
    if (command == kSelectedPoint && point) {
        Pnt& slot = which == 1 ? m_pDuzStat->planePoint1 : m_pDuzStat->planePoint2;
        slot = *point;
    } else {
        restoreBar();
    }
    // Back to the dialog after every pick, also after one given up, where the former points still
    // stand.
    RunPlanarProjection();
}

// Replaces the shot's distance by the one at which its sight line meets the vertical plane through
// the two plane points, so that the usual reduction yields the point on the plane. Needs both
// angles; returns 0 with the shot unchanged when there is no such point, because the setters come
// after the last test.
int TraverseCtrl::ProjectShotToPlane(Shot& shot)
{
    if (!defined(shot.GetHA()) || !defined(shot.GetZA()))
        return 0;
    // The sight line as the point reduction turns it into a north azimuth:
    // a face-2 reading points the other way, and a job reckoning from south
    // turns every direction by 180.
    const bool face2 = shot.GetZA() > 180.0;
    // Brings a face-2 reading back to the face-1 zenith: 280 becomes 80.
    const double zenith = face2 ? 360.0 - shot.GetZA() : shot.GetZA();
    // Written as a negated comparison so that a value that is not a number is rejected too.
    if (!(zenith > kMinimumZenith))
        return 0;
    const Pnt& a = m_pDuzStat->planePoint1;
    const Pnt& b = m_pDuzStat->planePoint2;
    // Direction of the plane's trace in plan; the crossing is first solved in plan and the height
    // follows from the zenith.
    const double alpha = azm(a, b);
    const Pnt* station = m_current.GetStationPnt();
    const double correction = m_current.GetOrientationCorrection();
    if (!defined(alpha) || !station || !station->HasXY() || !defined(correction))
        return 0;
    CSurveyUtility* u = setupcommon::units();
    const int fromSouth = u && u->GetDirection(0) == DIR_ReversedAzimuth ? 1 : 0;
    // Example: a correction of 10 and a face-2 reading of 190 add up with the 180 to 380, which is
    // the direction 20.
    const double beta = normang(correction + shot.GetHA() + (face2 ? 180.0 : 0.0) + (fromSouth ? 180.0 : 0.0));
    Pnt crossing, other;
    // No crossing when the sight runs parallel to the plane.
    if (intersect(a, *station, 1, crossing, other, alpha, beta) < 1)
        return 0;
    // The lines meet behind the instrument: the sight never reaches the plane.
    const double ahead = (crossing.GetX() - station->GetX()) * std::sin(beta * kRadPerDeg)
                         + (crossing.GetY() - station->GetY()) * std::cos(beta * kRadPerDeg);
    const double horizontal = dist(*station, crossing, 1);
    // ahead is the crossing's offset projected on the sight direction, negative behind the
    // instrument and zero when the station lies in the plane; neither gives a usable distance.
    if (!(ahead > 0.0) || !defined(horizontal))
        return 0;
    // The reduction scales the measured horizontal distance once; the
    // vertical follows the sight from the measured one.
    const double scale = u && u->GetScale(0) > 0.0 ? u->GetScale(0) : 1.0;
    // Dividing undoes the scale the reduction will apply: 100.00 on the grid at 0.9996 becomes
    // 100.04 measured.
    const double measured = horizontal / scale;
    // A zenith of 80 over 10.00 gives a rise of 1.76; beyond 90 the tangent is negative and the
    // sight falls.
    const double vertical = measured / std::tan(zenith * kRadPerDeg);
    double slope = NOVALUE, newZenith = NOVALUE;
    if (tscalc_zenithAndSlopeFromHV(&slope, &newZenith, measured, vertical) != 1)
        return 0;
    shot.SetSD(slope);
    // Back to the face the shot was taken on, so its horizontal angle keeps its meaning: 80
    // returns to 280.
    shot.SetZA(face2 ? 360.0 - newZenith : newZenith);
    // The computed point lies on the sight line itself, so no target height may be taken off.
    shot.SetTH(0.0);
    return 1;
}

// ---- traverse definition ---------------------------------------------------------------

TraverseModeDialog* TraverseCtrl::GetTraverseData() { return GetModeDialog(ModeDialogKind::TraverseDefine); }

// The application's station state comes first, the current controller's is the fallback; null when
// there is neither.
DuzStat* TraverseCtrl::CurrentStationState()
{
    CQVBaseApp* app = QVGetBaseApp();
    if (DuzStat* s = app ? app->GetDuzStat() : nullptr)
        return s;
    TraverseCtrl* ctrl = Current();
    return ctrl ? ctrl->GetDuzStat() : nullptr;
}

// Null when there is no dialog or the host made one of another type. The list belongs to the
// dialog kept by the controller, so the caller must not delete it.
CTraverseList* TraverseCtrl::GetTraverseList()
{
    auto* handle = dynamic_cast<TravDefineModeDialog*>(GetTraverseData());
    return handle ? &handle->Dialog() : nullptr;
}

// Alternates between dialog and map pick until the dialog ends with a result that asks for no
// point; the main menu command is then posted, on cancel as well.
void TraverseCtrl::RunTraverseDefine()
{
    TraverseModeDialog* dlg = GetTraverseData();
    const int result = dlg ? dlg->DoModal() : ResultCancel;
    if (result == ResultPickFirst || result == ResultPickSecond) {
        // Result 3 asks for the second point, 4 for the first.
        const int slot = result == ResultPickFirst ? 2 : 1;
        pick(slot == 2 ? kPromptTraverseSecond : kPromptTraverseFirst,
             [slot](TraverseCtrl* ctrl, int command, const Pnt* p) { ctrl->OnTraverseDefinePicked(slot, command, p); });
        return;
    }
    if (host().postMainCommand)
        host().postMainCommand(kMainMenuCommand);
}

void TraverseCtrl::OnTraverseDefinePicked(int slot, int command, const Pnt* point)
{
    // A pick given up leaves the slot as it was, and the dialog opens again in either case.
    if (command == kSelectedPoint && point)
        if (TraverseModeDialog* dlg = GetTraverseData())
            dlg->SetPickedPoint(slot, *point);
    RunTraverseDefine();
}
