// The stake bar's computing half: where the target lies from each new
// position in the frame of the staking reference mode, the turn of a
// motorised instrument onto the target and the catch point of a slope.

#include "stakeout/bar/StakeBar.h"

#include <cmath>
#include <utility>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "design/AlignmentQV.h"
#include "tools/lx/CrossSect.h"
#include "tools/lx/CrossSectSurf.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBarHost.h"
#include "stakeout/bar/StakeInfoDlg.h"
#include "tools/Angles.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/ShotCalc.h"
#include "tools/SlopeStake.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

// Turns each new position into guidance towards the target. UpdatePosition stores the position,
// fixes a reference point and viewing direction for the chosen mode, and then has ComputeDeltas
// split the way to the target along and across that direction; the order matters, because
// ComputeDeltas and SearchCrossings read the m_refPnt set just before. On an alignment the place
// to go is worked out again each time, as a foot point or a slope's catch point. TurnToTarget runs
// apart from this and fills m_targetShot, from which later updates take the remaining turn.
// NOVALUE marks a result that could not be had and is tested before calculating with it.
CStakeBarApp* app() { return stakeBarApp(); }
StkManager* stake() { return app() ? app()->GetStakeManager() : nullptr; }
T2* t2() { return app() ? app()->GetT2() : nullptr; }

// The nearest a reference point may lie to the target, in metres.
constexpr double kMinRefDistanceMetres = 5.0;
// The distance north of the position at which modes 0 and 8 put their
// origin when twice the northing would not lie north of it.
constexpr double kNorthOriginStep = 100.0;

// An empty point stands for a missing app, controller or station, so callers test HasXY.
Pnt stationPoint()
{
    TraverseCtrl* ctrl = app() ? app()->GetTraverseCtrl() : nullptr;
    const Pnt* p = ctrl ? ctrl->GetCurrentOrientation().GetStationPnt() : nullptr;
    return p ? *p : Pnt();
}

// The output is written only after every test has passed, so a false return leaves it as it was. A
// point that resolves but has no plan coordinates also counts as not found.
bool lookUp(const QString& name, Pnt* out)
{
    CSurveyUtility* units = stakeUnits();
    if (name.isEmpty() || !units)
        return false;
    Pnt p;
    if (!units->ResolvePointToPnt(name, &p, 0) || !p.HasXY())
        return false;
    *out = p;
    return true;
}

double toMetres(double jobLength)
{
    // Without a units object the length passes through unchanged, as if the job were in metres.
    CSurveyUtility* units = stakeUnits();
    return units ? units->ConvertDistance(jobLength, UL_Job, UL_Metre) : jobLength;
}

double metresToJob(double metres)
{
    CSurveyUtility* units = stakeUnits();
    return units ? units->ConvertDistance(metres, UL_Metre, UL_Job) : metres;
}

// A refused reference point falls back to north; the instrument bar says so.
void tellInstrumentBar(int text, int title)
{
    CT2DialogBar::PostMessageText(CLoadStr(title), CLoadStr(text));
}

} // namespace

void CStakeBar::ShowTrackedPosition(double n, double e, double z, double speed, double heading)
{
    UpdatePosition(n, e, z, speed, heading);
}

// Takes the northing before the easting. It may call itself once through fallBack, when the chosen
// reference cannot be used.
void CStakeBar::UpdatePosition(double n, double e, double z, double speed, double heading)
{
    StkManager* s = stake();
    T2* driver = t2();
    int refMode = s ? s->GetRefMode() : 0;

    double turn = NOVALUE;
    // The turn is known only when both the target and the current shot have a horizontal angle and
    // the instrument measures angles. A tracking robotic instrument follows the prism, so no turn
    // is shown for it.
    if (m_targetShot.GetHA() != NOVALUE && m_shot.GetHA() != NOVALUE && driver && driver->HasAngleMeasure()
        && !(s && s->RoboticMode && driver->HasTrackingMeasure())) {
        turn = angles::diff(m_targetShot.GetHA(), m_shot.GetHA());
        // Mode 1 looks from the position back to the instrument, where left and right are swapped:
        // a turn of 10 becomes -10.
        if (refMode == 1)
            turn = -turn;
    }
    m_turnAngle = turn;
    double relHeading = heading;

    const auto clearDeltas = [this] {
        // The horizontal distance is not among the fields cleared, so it keeps its last value.
        m_deltaZ = m_deltaA = m_deltaB = NOVALUE;
        m_crossingDist1 = NOVALUE;
    };
    const auto fanOut = [&] {
        // Reads relHeading and the deltas at the moment of the call, so each path must finish
        // setting them first.
        m_relativeHeading = relHeading;
        if (IFrameOps* frame = FrameOps())
            frame->UpdateStakeView(m_method, m_deltaA, m_deltaB, m_deltaZ, speed, relHeading, m_targetShot.GetHA(),
                                   turn);
    };
    // While zoom or settings hold the bar, the incoming position is not stored and the stake view
    // gets empty deltas.
    if (m_active.load() != 1) {
        clearDeltas();
        fanOut();
        return;
    }

    // SetXYZ wants the easting first, the reverse of this method's own parameters.
    m_currentPnt.SetXYZ(e, n, z);
    m_currentPnt.SetDefined(1);
    // -1 means that no crossing has been looked for at this position; the alignment paths without
    // slope staking replace it with 0 or more.
    m_crossingCount = -1;
    m_withinTolerance = 0;
    m_viewLabel.clear();
    const Pnt position = m_currentPnt;
    const bool valid = defined(n) && defined(e);
    // The other modes need a real position to take a direction from. Mode 0 looks nothing up, so
    // it can carry an invalid one to the early exit below.
    if (!valid)
        refMode = 0;

    // Falls back to the north reference for this family, once: mode 0 has
    // nothing to refuse.
    const auto fallBack = [&] {
        // The nested call performs the whole update, so the caller must return straight after it.
        // Going on would repeat the work with the refused mode.
        if (s)
            s->SetRefMode(StakeRefMode::North);
        UpdatePosition(n, e, z, speed, heading);
    };

    double u = 0.0;
    Pnt line1, line2;
    switch (refMode) {
    case 0:
    case 8:
        m_viewLabel = CLoadStr(24725);
        if (valid) {
            // Strictly north of the position, or the sight line has no
            // direction (a position at northing 0).
            double north = std::fabs(2.0 * n);
            // Northing 500 gives 1000, which is far enough. Northing 30 gives 60, only 30 away, so
            // 130 is used instead, and -20 gives 40, which becomes 80.
            if (north - n < kNorthOriginStep)
                north = n + kNorthOriginStep;
            m_refPnt.SetXYZ(e, north, 0.0);
            m_refPnt.SetDefined(1);
        }
        break;
    case 1:
    case 2: {
        const Pnt station = stationPoint();
        if (!station.HasXY()) {
            fallBack();
            return;
        }
        m_viewLabel = CLoadStr(refMode == 1 ? 24726 : 24727);
        m_refPnt = station;
        // Mode 1 faces the instrument from the position and mode 2 looks outwards from the
        // instrument. If the two points coincide there is no azimuth and the view stays at 0.
        const double a = refMode == 1 ? azm(position, station) : azm(station, position);
        u = a != NOVALUE ? a : 0.0;
        break;
    }
    case 4: {
        Pnt ref;
        if (!s || !lookUp(s->GetRefPnt(), &ref)) {
            tellInstrumentBar(24625, 28402);
            fallBack();
            return;
        }
        m_refPntLookup = ref;
        const double d = dist(ref, m_targetPnt);
        // A reference point close to the target gives a poor direction. The test is made in metres
        // whatever the job unit: in a job in feet, 16 ft is 4.88 m and is refused, while 17 ft is
        // 5.18 m and passes.
        if (d == NOVALUE || toMetres(d) <= kMinRefDistanceMetres) {
            tellInstrumentBar(24624, 28402);
            fallBack();
            return;
        }
        m_viewLabel = CLoadStr(24728);
        m_refPnt = ref;
        const double a = azm(position, ref);
        u = a != NOVALUE ? a : 0.0;
        break;
    }
    case 6:
        if (m_targetKind == StakeTarget::Alignment) {
            if (!m_alignment) {
                fallBack();
                return;
            }
            m_viewLabel = CLoadStr(24597);
            double station = NOVALUE, offset = NOVALUE, hint = m_targetStation;
            Pnt centre;
            if (m_alignment->GetStationOffset(&station, &offset, &position, 0, &hint) == 1
                && m_alignment->GetPointAtStation(&centre, station, 0.0, 0) == 1) {
                // The direction of increasing station; on the centre line
                // itself the position gives no side, the alignment still does.
                const double perpendicular = m_alignment->GetPerpendicularAzimuth(station);
                // This azimuth points to the side of positive offsets, so the direction of
                // increasing station lies 90 degrees before it: 135 gives 45.
                double along = NOVALUE;
                if (perpendicular != NOVALUE) {
                    along = normang(perpendicular - 90.0);
                } else if (const double v = azm(centre, position); v != NOVALUE) {
                    // Fallback from the centre point towards the position. For a line running
                    // north, a position to the east has azimuth 90 and a positive offset, 90 - 90
                    // = 0; one to the west has 270 and a negative offset, 270 + 90 = 360, the same
                    // direction.
                    along = normang(offset >= 0.0 ? v - 90.0 : v + 90.0);
                }
                if (along != NOVALUE) {
                    u = along;
                    const double r = u * M_PI / 180.0;
                    // Puts the reference point 100 units ahead of the centre point. Azimuths count
                    // from north, so X takes the sine and Y the cosine.
                    m_refPnt.SetXYZ(centre.GetX() + 100.0 * std::sin(r), centre.GetY() + 100.0 * std::cos(r),
                                    centre.GetZ());
                    m_refPnt.SetDefined(1);
                }
            }
        }
        break;
    case 7:
        if (m_targetKind == StakeTarget::Point) {
            // Two reference points at the same place give no azimuth and are refused like a
            // missing one.
            if (!s || !lookUp(s->GetRefLine1(), &line1) || !lookUp(s->GetRefLine2(), &line2)
                || azm(line1, line2) == NOVALUE) {
                fallBack();
                return;
            }
            m_viewLabel = CLoadStr(24597);
            u = azm(line1, line2);
            m_refPnt = line1;
        }
        break;
    default:
        break;
    }
    // In these modes the view is turned by u, so the heading is given relative to it. The result
    // is not normalised: heading 30 in a view at 90 gives -60.
    if (refMode == 1 || refMode == 2 || refMode == 4)
        relHeading = heading != NOVALUE ? heading - u : heading;

    if (!(s && (s->IsPointStakeMode(StkManager::ModeWall) || s->IsPointStakeMode(StkManager::ModePipe))))
        RotateView(u);

    // The view has been turned by now, but without a northing and easting there is nothing to
    // measure from, so only cleared deltas go out.
    if (!valid) {
        clearDeltas();
        fanOut();
        return;
    }
    // Must come before the height difference and the drawing, because it may replace m_targetPnt
    // or m_alignPnt.
    ComputeDeltas(position, refMode, line1, line2);
    m_deltaZ = GetDeltaZ(m_currentPnt);
    UpdateTitle();
    UpdateObservationRows();
    DrawStakeGraphics(0);
    DrawSectionView();
    // Posted rather than sent, so the window handles it after this update has finished.
    if (IsCreated())
        PostMessage(WM_MOVE, 0, 0);
    fanOut();
}

void CStakeBar::RotateView(double azimuth)
{
    // Changes up to 5 degrees are ignored, which keeps the map from being redrawn for every small
    // swing. The comparison is with the last applied azimuth, so slow drift still adds up: from 0,
    // an azimuth of 3 does nothing and 6 turns the view.
    if (std::fabs(m_viewRotation - azimuth) <= 5.0)
        return;
    NDCView* view = app() ? app()->GetHoopsView() : nullptr;
    if (view) {
        view->SetViewRotation(azimuth, &m_viewLabel);
        view->SafeUpdate(0);
    }
    m_viewRotation = azimuth;
}

void CStakeBar::ComputeDeltas(const Pnt& position, int refMode, const Pnt& line1, const Pnt& line2)
{
    if (m_targetKind == StakeTarget::Alignment && m_alignment && m_slopeStaking == 1) {
        // The catch point becomes the target, and the code then goes on below as for a plain
        // point.
        ComputeCatchPoint(m_currentPnt, &m_targetPnt);
        m_alignPnt = m_targetPnt;
    }
    m_crossingDist1 = NOVALUE;
    if (m_targetKind == StakeTarget::Alignment && m_alignment && m_slopeStaking == 0) {
        double station = NOVALUE, offset = NOVALUE;
        m_deltaA = m_deltaB = m_horzDist = NOVALUE;
        m_alignPnt = Pnt();
        Pnt centre;
        // On an alignment m_deltaA and m_deltaB hold the station and offset of the position
        // itself, not the way still to go as they do for a point.
        if (refMode != 6) {
            SearchCrossings(position);
            if (m_alignment->GetStationOffset(&station, &offset, &position, 0, nullptr) == 1
                && m_alignment->GetPointAtStation(&centre, station, 0.0, 0) == 1) {
                m_alignPnt = centre;
                m_deltaA = station;
                m_deltaB = offset;
                m_horzDist = std::fabs(offset);
            }
            return;
        }
        // Mode 6 starts the station search near the target station, while the other modes search
        // without a hint.
        double hint = m_targetStation;
        if (m_alignment->GetStationOffset(&station, &offset, &position, 0, &hint) != 1
            || m_alignment->GetPointAtStation(&centre, station, 0.0, 0) != 1) {
            m_crossingCount = 0;
            return;
        }
        m_alignPnt = centre;
        // Here the field holds the signed offset, whereas SearchCrossings stores a distance in it.
        // The count stays 0 although m_crossing1 is filled with the centre point.
        m_crossingDist1 = offset;
        m_crossingCount = 0;
        m_crossing1 = centre;
        m_deltaA = station;
        m_deltaB = offset;
        m_horzDist = std::fabs(offset);
        return;
    }

    m_horzDist = dist(position, m_targetPnt);
    // Cleared first, so that a target without coordinates or a failed line calculation below
    // leaves NOVALUE and not the last position's numbers.
    m_deltaA = m_deltaB = NOVALUE;
    if (!m_targetPnt.HasXY())
        return;
    double a = NOVALUE, o = NOVALUE;
    switch (refMode) {
    case 0:
    case 8:
        // Plain differences north and east: a target at northing 105 seen from 100 gives 5 to go
        // north.
        m_deltaA = m_targetPnt.GetY() - position.GetY();
        m_deltaB = m_targetPnt.GetX() - position.GetX();
        break;
    case 2: {
        const Pnt station = stationPoint();
        if (stacalc_lineDistOff(station, position, m_targetPnt, &a, &o) == 1) {
            // Measured along the sight line from the station: a target 50 out and a position 48
            // out leave 2 to go away from the instrument.
            m_deltaA = a - dist(station, position);
            m_deltaB = o;
        }
        break;
    }
    case 7: {
        if (m_targetKind != StakeTarget::Point)
            break;
        double a2 = NOVALUE, o2 = NOVALUE;
        if (stacalc_lineDistOff(line1, line2, m_targetPnt, &a, &o) == 1
            && stacalc_lineDistOff(line1, line2, position, &a2, &o2) == 1) {
            // Target and position are both expressed in the line's frame and subtracted. A target
            // at 20 along and 3 across, seen from 15 and 1, gives 5 and 2.
            m_deltaA = a - a2;
            m_deltaB = o - o2;
        }
        break;
    }
    default:
        // Modes 1, 4 and 6 measure from the position towards m_refPnt, so UpdatePosition must have
        // set it for this same position.
        if (stacalc_lineDistOff(position, m_refPnt, m_targetPnt, &a, &o) == 1) {
            m_deltaA = a;
            m_deltaB = o;
        }
        break;
    }
}

void CStakeBar::SearchCrossings(const Pnt& position)
{
    StkManager* s = stake();
    const int lineMode = s ? s->LineMode : 0;
    m_crossingCount = 0;
    m_crossingDist1 = NOVALUE;
    // The direction runs from the reference point through the position. If the two coincide there
    // is no sight line, and the search ends with a count of 0.
    const double sight = azm(m_refPnt, position);
    if (sight == NOVALUE)
        return;
    Pnt first, second;
    const int found = m_alignment->IntersectLine(&position, sight, &first, &second);
    m_crossingCount = found;
    if (found == 2) {
        double d1 = dist(position, first), d2 = dist(position, second);
        if (d2 < d1) {
            // Points and distances are swapped together, so that m_crossing1 and m_crossingDist1
            // belong to the nearer crossing.
            std::swap(first, second);
            std::swap(d1, d2);
        }
        m_crossing1 = first;
        m_crossing2 = second;
        m_crossingDist1 = d1;
        m_crossingDist2 = d2;
        return;
    }
    if (found == 1) {
        m_crossing1 = first;
        m_crossingDist1 = dist(position, first);
    } else {
        m_crossingCount = 0;
    }
    Pnt foot, unused;
    // Tries the line square to the sight line as well. Unless it meets the alignment exactly once,
    // whatever the sight line gave is kept.
    if (m_alignment->IntersectLine(&position, normang(sight + 90.0), &foot, &unused) != 1)
        return;
    const double d = dist(position, foot);
    // Line mode 1 keeps the sight line's result and mode 2 takes the square one. Otherwise the
    // nearer wins: a crossing at 8 and a foot at 5 select the foot. The count then goes to 0,
    // although m_crossing1 holds the foot.
    if (lineMode != 1 && (found != 1 || d < m_crossingDist1 || lineMode == 2)) {
        m_crossingCount = 0;
        m_crossingDist1 = d;
        m_crossing1 = foot;
    }
}

int CStakeBar::ComputeCatchPoint(const Pnt& position, Pnt* catchPoint)
{
    if (!m_alignment || !catchPoint)
        return 0;
    // The hinge lies on the road's current section (read or built from the
    // template): its station.
    double station = m_targetStation;
    // The bar's own section surface goes before the road's current one. If neither belongs to a
    // section with a station, the target station is used.
    const CrossSectSurf* section = m_sectionSurface ? m_sectionSurface : m_alignment->RoadStaking().currentSection;
    if (const auto* x = section ? dynamic_cast<const CrossSect*>(section->getParent()) : nullptr; x && x->hasValue_Sta())
        station = x->getSta();
    // A negative index means no hinge is picked from the section, and m_hingePnt is used as it
    // stands.
    if (m_hingeIndex >= 0)
        GetHingePnt(m_hingeIndex, &m_hingePnt);
    double hingeStation = NOVALUE, hingeOffset = NOVALUE, hint = m_targetStation;
    m_alignment->GetStationOffset(&hingeStation, &hingeOffset, &m_hingePnt, 0, &hint);
    double azimuth = m_alignment->GetPerpendicularAzimuth(station);
    int side = 1;
    if (hingeOffset != NOVALUE && hingeOffset < 0.0) {
        // The perpendicular points to the side of positive offsets, so a hinge on the other side
        // turns it round: 90 becomes 270, with side -1. An unknown offset keeps side 1.
        azimuth = normang(azimuth - 180.0);
        side = -1;
    }
    // slopestk keeps its setup between calls, and the hinge, side, azimuth and slopes reach it
    // only here. Code that changes one of them must set this flag, or catch points are computed
    // from the old setup.
    if (m_slopeNeedsActivate == 1) {
        StkManager* s = stake();
        // A section that carries slopes (a template's outer zone) sets the
        // ones staked; the settings' slopes serve where it has none.
        if (s && section && (section->getCutSlope() != 0.0 || section->getFillSlope() != 0.0)) {
            // This overwrites the manager's slopes, so the section's values are also what later
            // readers of the manager see.
            s->SetCutSlope(section->getCutSlope());
            s->SetFillSlope(section->getFillSlope());
        }
        const double cut = s ? s->GetCutSlope() : 1.0, fill = s ? s->GetFillSlope() : 1.0;
        // slopestk takes the reciprocal: a slope of 0.5 becomes 2. A slope of 0 gets a very large
        // ratio instead of a division by zero.
        const double cutRatio = cut == 0.0 ? 99999999999.0 : 1.0 / cut;
        const double fillRatio = fill == 0.0 ? 99999999999.0 : 1.0 / fill;
        // The previous setup is closed before the new one is activated.
        slopestk_done();
        slopestk_activate(side, m_hingePnt, azimuth, cutRatio, fillRatio);
        m_slopeNeedsActivate = 0;
    }
    // The position has to be handed over before the catch point is read, and that read decides the
    // return value.
    slopestk_pnt(position);
    return slopestk_getCalcdCatchPnt(*catchPoint);
}

// Returns 0 only when the instrument was told to turn and failed. A 1 also covers the cases where
// nothing was turned, such as no station, a cancelled dialog or a stopped wait.
int CStakeBar::TurnToTarget()
{
    T2* driver = t2();
    TraverseCtrl* ctrl = app() ? app()->GetTraverseCtrl() : nullptr;
    // Emptied first, so that an early return leaves no angle to an older target for UpdatePosition
    // to work with.
    m_targetShot = Shot();
    if (!driver || !ctrl)
        return 1;
    // Both heights are converted to job units, to match the coordinates they are combined with.
    const double instrumentHeight = metresToJob(driver->GetTargetHeight(4));
    const double targetHeight = metresToJob(driver->GetTargetHeight(driver->GetTargetSelection()));
    COrientate& o = ctrl->GetCurrentOrientation();
    const Pnt* station = o.GetStationPnt();
    // The backsight shot, not its bare reading: a face-2 backsight is turned
    // by 180 as the orientation correction does.
    Shot shot;
    if (!station
        || shotcalc_shotToPnt(o.BacksightShot, o.BacksightAzimuth, *station, instrumentHeight, targetHeight,
                              m_targetPnt, shot)
               != 1)
        return 1;
    // For this direction setting the horizontal angle is shifted by half a circle and brought back
    // into range: 200 becomes 380, then 20.
    if (CSurveyUtility* units = stakeUnits(); units && units->GetDirection() == 1)
        shot.SetHA(normang(shot.GetHA() + 180.0));
    // Stored before the checks below, so the target shot is available to UpdatePosition even when
    // no dialog is shown.
    m_targetShot = shot;

    StkManager* s = stake();
    // Unattended running, a tracking robotic instrument and laser layout skip the dialog and end
    // with the shot computed but no turn made.
    if (app()->IsUnattended() || (s && s->RoboticMode && driver->HasTrackingMeasure())
        || driver->IsLaserLayoutMode())
        return 1;

    CStakeInfoDlg dlg(this);
    dlg.SetPointId(m_targetName);
    dlg.SetShot(m_targetShot);
    m_noReturn = 0;
    if (dlg.DoModal() != IDOK) {
        m_noReturn = 1;
        // Posted, so that the command runs after this method has returned and the dialog is gone.
        PostMessage(WM_COMMAND, IdSecondCommand, 0);
        return 1;
    }
    // Read back from the dialog, and from here on its shot is the one turned to.
    m_targetShot = dlg.GetShot();
    const int turn = dlg.GetTurn();
    // The angle display gives way to the deltas once the user has asked for the turn.
    if (turn == 1 && m_displayMode == DisplayAngles)
        m_displayMode = DisplayDeltas;
    if (turn != 1)
        return 1;

    double zenith = m_targetShot.GetZA();
    // Without the 3D turn only the horizontal angle is to change, so the present zenith is
    // measured and passed back to TurnTo. If the measurement fails, 90, the horizontal, is used.
    if (!(s && s->Turn3D)) {
        Shot measured;
        // In a window with Cancel: a silent instrument must not hold the screen.
        CProgressWnd* wait = driver->ShowProgress(1, 0, QString(), CLoadStr(27613));
        zenith = driver->Measure(&measured, 2, wait) == 1 ? measured.GetZA() : 90.0;
        // Read before HideProgress, after which the progress window may no longer exist.
        const bool cancelled = wait && wait->Cancelled();
        driver->HideProgress();
        if (cancelled)
            return 1; // the user stopped the wait: the instrument is not set turning after all
    }
    int error = 0;
    if (driver->TurnTo(m_targetShot.GetHA(), zenith, 1, nullptr, &error))
        return 1;
    // The failure is reported through the bar's normal result path, with an empty shot carrying
    // the error code.
    if (CT2DialogBar* bar = stakeInstrumentBar())
        bar->OnMeasureResult(Shot(), 0, error);
    return 0;
}
