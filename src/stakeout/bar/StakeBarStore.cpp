// Storing a staked position: the stake result in the station state, its raw
// records, and what follows a store (the offset stake after a catch point,
// marking the target staked, ending the stakeout).

#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "design/AlignmentQV.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/AutoLocResultsDlg.h"
#include "tools/lx/CrossSect.h"
#include "tools/lx/CrossSectSurf.h"
#include "design/StakingListQV.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/bar/StakeBarHost.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SlopeStake.h"
#include "totalstation/T2.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/COrientate.h"
#include "view/NDCView.h"

// Static, so it is shared by bars and hooks alike: while one StorePoint runs, a second call, for
// instance from an event handled during a modal dialog, returns at once.
bool CStakeBar::s_storing = false;

namespace {

CStakeBarApp* app() { return stakeBarApp(); }
StkManager* stake() { return app() ? app()->GetStakeManager() : nullptr; }

// The marker must not enter the arithmetic: with either operand missing the difference is missing
// too, not a huge number that looks real.
double minus(double a, double b) { return a == NOVALUE || b == NOVALUE ? NOVALUE : a - b; }

double planDistance(const Pnt& a, const Pnt& b)
{
    if (!a.HasXY() || !b.HasXY())
        return NOVALUE;
    return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY());
}

// What the alignment staking left in the alignment: the offset stake's
// distance beyond the catch point and the design elevation.
double offsetStakeDistance(const AlignmentQV* a) { return a ? a->RoadStaking().offsetStakeDistance : 0.0; }
// The two defaults differ on purpose of use: without an alignment the distance is 0.0, which
// AfterStore reads as no offset stake, while the elevation is NOVALUE, so that minus() leaves VC
// without a value.
double referenceElevation(const AlignmentQV* a) { return a ? a->RoadStaking().designElevation : NOVALUE; }

// The set-up's station point; an empty point when there is none.
Pnt stationPoint()
{
    TraverseCtrl* ctrl = app() ? app()->GetTraverseCtrl() : nullptr;
    const Pnt* station = ctrl ? ctrl->GetCurrentOrientation().GetStationPnt() : nullptr;
    return station ? *station : Pnt();
}

} // namespace

void CStakeBar::OnStore() { StoreCurrentPosition(); }

// Does nothing unless a reference line is being staked. Otherwise one note is written in either
// case: the values when they can be worked out, else the text that says why not.
void CStakeBar::WriteRefLineNote(CTDSRaw* raw, const Pnt& stored)
{
    if (!raw || !m_refLineLogic)
        return;
    RawRefLineStake values;
    QString failure;
    if (m_refLineLogic->GetRawNoteValues(stored, &values, &failure))
        raw->WriteRefLineStakeNote(values);
    else
        raw->WriteRefLineStakeNote(failure);
}

void CStakeBar::StoreCurrentPosition() { StorePoint(m_currentPnt); }

// Report first, then the store, then the follow-up. The position is taken by value because
// m_currentPnt may change while the dialogs are up. Tracking is resumed at the end whatever the
// verdict, so also after a cancel, and only once the redraw guard has gone out of scope.
void CStakeBar::StorePoint(Pnt position)
{
    // A position without a plan position is refused before the store counts
    // as running, so that it cannot leave storing blocked.
    if (s_storing || !position.HasXY())
        return;
    s_storing = true;
    // Clears the flag on every way out of the function, an exception included; a flag left set
    // would block later stores.
    struct Done
    {
        ~Done() { CStakeBar::s_storing = false; }
    } done;
    DuzStat* stat = app() ? app()->GetDuzStat() : nullptr;
    CTDSRaw* raw = app() ? app()->GetRawFile() : nullptr;
    {
        NDCRedrawGuard redraws; // no partial state drawn while storing
        // 0 stores a new point and its records, 1 writes the records without a new point, and 2
        // means cancelled, so neither branch runs.
        const int verdict = ShowStakeResults(position);
        // The store screen may change the shot's target height; the record
        // carries the shot as stored.
        Shot noShot;
        // A reference, not a copy: the edit dialog gets its address, and the record written
        // afterwards must carry what the dialog left there. The empty shot stands in when there is
        // no station state.
        Shot& stakeShot = stat ? stat->StakeShot : noShot;
        if (verdict == 0) {
            Pnt point = position;
            // Name and code are set before the dialog opens, so that the user sees them as
            // proposals and can change them.
            PrepareStakedPoint(point);
            CDlgEditPnts dialog(stakeMainWindow());
            if (dialog.EditPoint(&point, CDlgEditPnts::FlagRole8 | CDlgEditPnts::FlagKeepIdAndCode
                                             | CDlgEditPnts::FlagPlainLeftButton,
                                 &stakeShot, nullptr, QString())
                == 1) {
                // ShowStakeResults has already filled the result for the report, but the point may
                // have been edited since. It is filled again from the stored point, this time with
                // the raw records.
                WriteStakeResult(point, 1);
                if (raw) {
                    raw->WriteSKRecord(stationPoint(), &point, stakeShot);
                    WriteRefLineNote(raw, point);
                }
                AfterStore();
            }
        } else if (verdict == 1) {
            WriteStakeResult(position, 1);
            if (raw) {
                // The null tells the record that no new point goes with this stake; the position
                // itself went into the result just above.
                raw->WriteSKRecord(stationPoint(), nullptr, stakeShot);
                WriteRefLineNote(raw, position);
            }
            AfterStore();
        }
    }
    // Not while a stop of the user's holds: the driver refuses then.
    if (T2* driver = app() ? app()->GetT2() : nullptr)
        driver->ResumeTracking();
}

// Fills the shared stake result from the kind of target; fields a branch does not set keep their
// earlier values. With write 0 it serves the report and leaves the raw file alone, with 1 it also
// writes the offset records. Even with 0 it can change members: the slope branch may move
// m_targetStation and the offset-point branch restores m_targetText. It therefore runs twice for
// one store and must give the same result both times for an unchanged point.
void CStakeBar::WriteStakeResult(Pnt stored, int write)
{
    DuzStat* stat = app() ? app()->GetDuzStat() : nullptr;
    if (!stat)
        return;
    StakeStat& k = stat->Stake;
    k.StakedPnt = stored;
    const double z = stored.GetZ();
    auto stationOffset = [&](const AlignmentQV* line, double* s, double* o) {
        *s = *o = NOVALUE;
        // A local copy, so that whatever the call writes to the hint leaves m_targetStation alone.
        // On failure both outputs go back to NOVALUE, in case the call had set one of them.
        double hint = m_targetStation;
        if (line && !line->GetStationOffset(s, o, &stored, 0, &hint))
            *s = *o = NOVALUE;
    };
    double s = NOVALUE, o = NOVALUE;
    if (m_targetKind == StakeTarget::Alignment && m_slopeStaking == 1 && m_alignment) {
        // Taken before m_targetStation is replaced below, because that station is the hint for the
        // search.
        stationOffset(m_alignment, &s, &o);
        // The station of the section the slope was staked from.
        if (const CrossSectSurf* section = m_alignment->RoadStaking().currentSection)
            if (const auto* x = dynamic_cast<const CrossSect*>(section->getParent()); x && x->hasValue_Sta())
                m_targetStation = x->getSta();
        // LastKind decides which report BuildStakeReport composes and which records are written,
        // so each branch has to set it.
        stat->LastKind = MK_SlopeStake;
        k.DesignPnt = m_targetPnt;
        k.ST = m_targetStation;
        // 1 for a positive offset, 2 for the rest, a zero or missing offset included. AfterStore
        // takes the sign of the offset point from this.
        k.OD = o != NOVALUE && o > 0 ? 1 : 2;
        k.EL = z;
        k.GD = m_targetPnt.GetZ();
        // Staked minus target station: staked at 105.2 for a target of 100.0 gives 5.2. The report
        // adds it back to ST to show the staked station.
        k.AS = minus(s, m_targetStation);
        k.HH = planDistance(stored, m_hingePnt);
        k.VH = minus(z, m_hingePnt.GetZ());
        k.HC = o == NOVALUE ? NOVALUE : std::fabs(o);
        k.VC = minus(z, referenceElevation(m_alignment));
        StkManager* manager = stake();
        // CF is 0 for cut and 1 for fill and picks the word used in the report. The fill slope is
        // made positive because CF already tells the direction; without a manager the slope is
        // 1.0.
        if (slopestk_getUsingCutSlope() == 1) {
            k.CF = 0;
            k.DS = manager ? manager->GetCutSlope() : 1.0;
        } else {
            k.CF = 1;
            k.DS = manager ? std::fabs(manager->GetFillSlope()) : 1.0;
        }
        // The slope as staked, run over rise: 6.0 out from the hinge and 3.0 below it gives 2.0. A
        // rise of zero has no ratio and yields NOVALUE instead of a division by zero.
        k.OB = k.HH == NOVALUE || k.VH == NOVALUE || k.VH == 0.0 ? NOVALUE : std::fabs(k.HH / k.VH);
        // Here OL is the distance of the offset stake beyond the catch point; in the
        // station-and-offset branch the same field holds the measured offset.
        k.OL = offsetStakeDistance(m_alignment);
    } else if (m_targetKind == StakeTarget::Alignment) {
        // The report for this kind reads the m_delta members directly, so only the kind and the
        // staked point are set.
        stat->LastKind = MK_AlignmentStake;
    } else if (m_targetKind == StakeTarget::Surface || m_targetKind == StakeTarget::Elevation) {
        stat->LastKind = MK_PointStake;
        k.DesignPnt = m_targetPnt;
        // The design height is worked back from the miss: staked at 101.25 with a m_deltaZ of 0.25
        // gives 101.00. A missing height on either part leaves it missing.
        k.DesignPnt.SetZ(minus(z, m_deltaZ));
        k.DesignPnt.SetDesc(m_targetText);
    } else if (m_byStationOffset == 1 && m_alignment) {
        k.DesignPnt = m_targetPnt;
        stat->LastKind = MK_StationOffsetStake;
        stationOffset(m_alignment, &s, &o);
        // 0 when the offset is missing or less than 0.001 to either side, 1 for positive, 2 for
        // negative. The report chooses its side text by this code.
        k.OD = o == NOVALUE || std::fabs(o) < 0.001 ? 0 : (o > 0 ? 1 : 2);
        k.ST = m_targetStation;
        k.AS = minus(s, m_targetStation);
        k.OL = o == NOVALUE ? NOVALUE : std::fabs(o);
        // Compares the sizes of the offsets: 5.3 measured against a target of 5.0 or -5.0 gives
        // 0.3. The report recovers the target offset as OL minus OE.
        k.OE = o == NOVALUE ? NOVALUE : std::fabs(o) - std::fabs(m_targetOffset);
    } else if (m_offsetStake == 1) {
        // The offset point after a catch point: the catch point's station,
        // design values and slopes stay.
        k.DesignPnt = m_targetPnt;
        // AfterStore saved this text, prefix included, before it ended the catch-point stakeout.
        m_targetText = m_savedTargetText;
        stationOffset(m_returnAlignment, &s, &o);
        stat->LastKind = MK_SlopeStake;
        k.EL = z;
        k.HH = planDistance(stored, m_hingePnt);
        k.HC = o == NOVALUE ? NOVALUE : std::fabs(o);
    } else {
        k.DesignPnt = m_targetPnt;
        stat->LastKind = MK_PointStake;
    }
    // Comes last, since the writer takes its values from the fields filled above.
    if (write == 1)
        if (CTDSRaw* raw = app() ? app()->GetRawFile() : nullptr)
            raw->WriteOffsetRecords(*stat, stat->LastKind);
}

// Decides what follows a store, from the result WriteStakeResult has just left. A slope stake with
// an offset distance above zero may lead on to staking the offset point; that path returns early,
// because the new stakeout must not be ended by the code below. Otherwise the target is marked if
// a point was staked, and stakeouts with a single goal end.
void CStakeBar::AfterStore()
{
    DuzStat* stat = app() ? app()->GetDuzStat() : nullptr;
    const StakeStat result = stat ? stat->Stake : StakeStat();
    if (m_targetKind == StakeTarget::Alignment && m_slopeStaking == 1 && result.OL != NOVALUE && result.OL > 0
        && m_alignment) {
        CPrompt prompt(CLoadStr(26558), stakeMainWindow(), 4);
        if (prompt.AskYesNo(CLoadStr(32128)) == IDOK) {
            m_savedTargetText = CLoadStr(24674) + m_targetText;
            // The staked offset is the offset-stake distance the result took
            // from the alignment.
            double offset = result.OL + (result.HC == NOVALUE ? 0.0 : result.HC);
            // The sum is unsigned, so the side comes from OD: a catch point 8.0 out plus 2.0
            // beyond gives 10.0, or -10.0 when OD is 2.
            if (result.OD == 2)
                offset = -offset;
            Pnt point;
            if (!m_alignment->GetPointAtStation(&point, result.ST, offset, 0))
                point = Pnt();
            // The offset point takes the height measured at the catch point, not a design height.
            point.SetZ(result.EL);
            point.SetIdTxt(CLoadStr(24675));
            point.SetDefined(point.HasXY() ? 1 : 0);
            m_offsetPnt = point;
            m_offsetStake = 1;
            m_followUp = 1;
            // Held in a local while the stakeout ends and made the return alignment only
            // afterwards, so the ending cannot lose it. WriteStakeResult needs it to get the
            // offset of the point staked next.
            AlignmentQV* line = m_alignment;
            RequestEndStaking(0);
            m_returnAlignment = line;
            // The address of a member is passed, so the target outlives this call.
            StakePoint(&m_offsetPnt);
            return;
        }
    }
    if (m_pointStakeout == 1)
        MarkTargetStaked();
    // Staking along an alignment with none of these set goes on after the store.
    if (m_byStationOffset == 1 || m_offsetStake == 1 || m_pointStakeout == 1)
        RequestEndStaking(0);
}

// Marks the target in the staking list and stores the job point again in the staked role. The two
// are independent: the result speaks for the job point alone, so false can be returned after the
// list was marked.
bool CStakeBar::MarkTargetStaked()
{
    CSvPnts* points = app() ? app()->GetPoints() : nullptr;
    if (StkManager* s = stake(); s && s->UseStakeList == 1 && app() && app()->HasProject())
        if (StakingListQV* list = app()->GetStakingList())
            list->MarkStaked(&m_targetPnt);
    // A stakeout without a job point of the target's name has nothing to
    // store again.
    auto* job = points ? dynamic_cast<JobPoint*>(points->FindPoint(m_targetPnt.GetIdTxt())) : nullptr;
    if (!job)
        return false;
    // From here on the target is the job's own point. The second store keeps its coordinates,
    // attribute and geometry and does not put the measured position in their place.
    m_targetPnt = job->getPnt();
    // A missing, zero or negative zone becomes 0; a negative one cast to unsigned would turn into
    // a huge number.
    const unsigned zone = job->hasValue_ZoneNumber() && job->getZoneNumber() > 0 ? unsigned(job->getZoneNumber()) : 0;
    return points->AddPoint(&m_targetPnt, 1, 1, crds_roleStaked, job->GetDtmAttribute(),
                            job->hasValue_PntSurv() ? int(job->getPntSurv()) : 0, job->GetGeometry(), zone, 0, 1, 0)
           == 1;
}

// Acts only in laser layout mode. Point staking is started again at the end after a store, a
// cancel or a failed store alike, and also when there is no locator.
void CStakeBar::StoreAutoLocatedPoint()
{
    T2* driver = app() ? app()->GetT2() : nullptr;
    if (!driver || !driver->IsLaserLayoutMode())
        return;
    driver->SetLaserPointer(1);
    StkManager* s = stake();
    CAutoLocator* engine = stakeHost().AutoLocator();
    const int mode = s ? s->GetPointStakeMode() : 0;
    if (engine) {
        CAutoLocResultsDlg dialog(stakeMainWindow());
        dialog.SetData(engine, mode);
        Pnt point;
        Shot observation;
        // Only a stored point marks the target staked; a cancel stores
        // nothing and records nothing.
        if (dialog.DoModal() == IDOK && engine->GetResult(&point, &observation)) {
            QString id, description;
            int overwrite = 0;
            dialog.GetResult(&id, &description, &overwrite);
            // Remembered under the stake mode the dialog was opened with, whether or not the store
            // below succeeds.
            engine->SetDescriptionFor(mode, description);
            point.SetIdTxt(id);
            point.SetDesc(description);
            point.SetDefined(1);
            CSvPnts* points = app() ? app()->GetPoints() : nullptr;
            // The raw record and the staked mark depend on this result, so a refused point leaves
            // neither behind.
            if (points && points->AddPoint(&point, overwrite, 1, crds_roleMeas, 0, 0, 0, 0, 0, 1, 0) == 1) {
                if (CTDSRaw* raw = app()->GetRawFile())
                    raw->WriteSSRecord(stationPoint(), point, observation);
                MarkTargetStaked();
            }
        }
    }
    // Point staking goes on with the next point.
    if (s)
        s->StakePoint(nullptr, 0);
}

// The count and flag are updated before the ending itself, so they are already current for code
// that EndStaking runs.
void CStakeBar::RequestEndStaking(int flag)
{
    ++m_endRequests;
    m_lastEndFlag = flag;
    EndStaking(flag);
}

void InstallStakeMeasureHooks(G2MeasureHost& h)
{
    // A GNSS stake goes through the stake bar in the same order as a
    // total-station one: report, name, stake records, follow-up.
    h.confirmStakeStore = [](const Pnt& point) {
        // The bar is looked up at each call, so the hooks may be installed before it exists and
        // outlast it. Without a bar the verdict is 2, the one StorePoint treats as a cancel.
        CStakeBar* bar = CStakeBar::Instance();
        return bar ? bar->ShowStakeResults(point) : 2;
    };
    h.setStakePointId = [](Pnt& point) {
        if (CStakeBar* bar = CStakeBar::Instance())
            bar->PrepareStakedPoint(point);
    };
    h.recordStakedPoint = [](const Pnt& point) {
        if (CStakeBar* bar = CStakeBar::Instance())
            bar->WriteStakeResult(point, 1);
    };
    h.afterStakeStore = [] {
        if (CStakeBar* bar = CStakeBar::Instance())
            bar->AfterStore();
    };
}
