// The stake bar's command buttons: navigation method, next point, zoom,
// information, settings, exit and the observation bar.

#include <cmath>
#include <utility>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "design/AlignmentQV.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "job/points/db/JobPoint.h"
#include "measure/bars/ObservationToolbar.h"
#include "menus/Menu1Dlg.h"
#include "stakeout/StakeViewDlg.h"
#include "stakeout/StakeKind.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/bar/StakeBarHost.h"
#include "stakeout/bar/StakeBarText.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/StakeTolerance.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

// Carries out the stake bar's button presses on the stake manager, the map view and the frame. A
// chosen method ends in SetNavigationMethod and a chosen point in StakePoint, whether it came from
// a search or from a pick on the map. After a change the stored position is run through
// UpdatePosition again, so that the display follows. Zoom and settings set m_active to 0, and
// until it is 1 again UpdatePosition passes on cleared deltas instead of computing. The
// information text only reads the target, shot and alignment fields and changes none of them.
bool CStakeBar::s_zooming = false;
bool CStakeBar::s_inSettings = false;

namespace {

// The next-point pick hid the stake view.
bool g_viewHiddenForPick = false;

CStakeBarApp* app() { return stakeBarApp(); }
// Like the helpers below it, this asks the app afresh on each call and gives null without one, so
// callers test the result before use.
StkManager* stake() { return app() ? app()->GetStakeManager() : nullptr; }
T2* t2() { return app() ? app()->GetT2() : nullptr; }
int instrumentKind() { return app() ? app()->GetInstrumentType() : StakeKind::None; }
NDCView* mapView() { return app() ? app()->GetHoopsView() : nullptr; }
// True only with both the robotic mode switched on and an instrument that has tracking
// measurement; either one alone does not count.
bool roboticTracking() { return stake() && stake()->RoboticMode && t2() && t2()->HasTrackingMeasure(); }

const QString kLineEnd = QStringLiteral("\r\r\n");

// Clears a class-wide busy flag however the handler leaves.
struct Busy
{
    // The destructor clears the flag rather than restoring its earlier value, so a handler must
    // test the flag before it builds a Busy. A nested one would release the outer handler too
    // early.
    explicit Busy(bool& flag) : flag(flag) { flag = true; }
    ~Busy() { flag = false; }
    bool& flag;
};

QString angleText(double degrees)
{
    // NOVALUE is a marker, not an angle, and has to be caught before the conversion. Without a
    // units object the fallback is plain decimal degrees with four places.
    if (degrees == NOVALUE)
        return CLoadStr(24596);
    CSurveyUtility* u = stakeUnits();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1) : QString::number(degrees, 'f', 4);
}

// The menus' one message form: the menu's title, sound 4, the store images.
void tell(int title, int text)
{
    CPrompt prompt(CLoadStr(title), stakeMainWindow(), 4);
    prompt.ShowMessage(CLoadStr(text), QString(), QString(), 594, 628);
}

} // namespace

// --- navigation method ---

std::vector<CStakeBar::MenuEntry> CStakeBar::MethodMenuEntries()
{
    // The id in each entry is the method number later given to SetNavigationMethod. A total
    // station outside robotic mode is offered 2, 3 and 0, a robotic one with tracking or a GNSS
    // receiver 2, 1 and 0, and a laser meter only 2 and 0.
    const int kind = instrumentKind();
    const bool robotic = stake() && stake()->RoboticMode;
    std::vector<MenuEntry> items{{21458, 2, 3442}};
    if ((kind == StakeKind::TotalStation || kind == StakeKind::TotalStationDemo) && !robotic)
        items.push_back({21459, 3, 3252});
    if ((kind == StakeKind::TotalStation && roboticTracking()) || kind == StakeKind::Gnss || kind == StakeKind::GnssDemo)
        items.push_back({21460, 1, 3443});
    items.push_back({21456, 0, 2712});
    return items;
}

// Returns the method that was set before, also when nothing changes.
int CStakeBar::SetNavigationMethod(int method)
{
    const int previous = m_method;
    m_method = method;
    // A repeated choice does no work, but the first call goes through even if m_method already
    // holds the same number, because the views have not been set up for it yet.
    if (m_methodSet == 1 && method == previous)
        return previous;
    m_methodSet = 1;
    IFrameOps* frame = FrameOps();
    CObservationToolbar* obs = QVGetObservationToolbar();
    if (method == 0) {
        m_displayMask = 6;
        int variant = 2;
        const int kind = instrumentKind();
        // Instruments of these kinds that are not tracking get mask 7 instead of 6, which adds the
        // lowest bit, and toolbar variant 3 instead of 2.
        if ((kind == StakeKind::TotalStation || kind == StakeKind::TotalStationDemo || kind == StakeKind::LaserMeter)
            && !roboticTracking()) {
            m_displayMask = 7;
            variant = 3;
        }
        if (frame)
            frame->ShowStakeView(0, QString());
        if (obs)
            obs->SetActive(1, variant);
    } else if (method >= 1 && method <= 3) {
        m_displayMask = 0;
        if (frame)
            frame->ShowStakeView(1, QString());
        if (obs)
            obs->SetActive(0, 1);
    }
    // UpdatePosition takes the northing first, hence Y before X. This replays the last position
    // under the new method, with speed and heading at 0.
    UpdatePosition(m_currentPnt.GetY(), m_currentPnt.GetX(), m_currentPnt.GetZ(), 0, 0);
    // Marked even when the bar is not shown or has no controls yet, in which case LayOut is not
    // run here.
    m_layoutDirty = true;
    if (m_shownFlag && m_controlsMade)
        LayOut();
    Invalidate();
    return previous;
}

void CStakeBar::OnSelectMethod()
{
    CMenu1Dlg menu(stakeMainWindow());
    menu.SetTitle(CLoadStr(21461));
    for (const MenuEntry& e : MethodMenuEntries())
        menu.AddItem(CLoadStr(e.text), e.id, e.image, 0, 1);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    const int id = menu.GetChosenId();
    if (id < 0 || id > 3)
        return;
    // Method 3 starts without a position. This must come before SetNavigationMethod, which replays
    // m_currentPnt through UpdatePosition and would otherwise show the last one.
    if (id == 3)
        m_currentPnt = Pnt();
    SetNavigationMethod(id);
    if (StkManager* s = stake())
        s->SetStakeSystem(id);
}

// --- next point ---

void CStakeBar::OnSelectNextPoint()
{
    CMenu1Dlg menu(stakeMainWindow());
    menu.SetTitle(CLoadStr(24951));
    // Text numbers and ids run in step, so id 3 shows text 24955. The ids are the cases of
    // RunNextPointSearch, so a new entry needs a case there.
    for (int id = 0; id < 6; ++id)
        menu.AddItem(CLoadStr(24952 + id), id, 0, 0, 1);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    RunNextPointSearch(menu.GetChosenId());
}

// Returns 1 when a new target was found and handed to StakePoint. A return of 0 covers a failed
// search, an unknown id and the map pick, whose outcome goes to OnPointPicked instead.
int CStakeBar::RunNextPointSearch(int id)
{
    IFrameOps* frame = FrameOps();
    Pnt found;
    bool ok = false;
    StkManager* s = stake();
    // The point a search found, as the stake bar takes it.
    const auto take = [&found](CgPoint* point) {
        // A null point means nothing was found and leaves the caller's result false. It also has
        // to be ruled out here because the failed cast below falls back to using the pointer.
        if (!point)
            return false;
        auto* job = dynamic_cast<JobPoint*>(point);
        found = job ? job->getPnt() : point->getPnt();
        return true;
    };
    const auto nearest = [&](int useList) {
        Pnt position;
        CgPoint* point = nullptr;
        // Uses the manager without a test, so the cases that call this check s first. The search
        // may report success and still give no point, which is why take has the last word.
        s->GetCurrentPosition(&position);
        return s->FindNextStakePoint(&position, nullptr, 1, useList, nullptr, &point) && take(point);
    };
    switch (id) {
    case 0:
        // Starts from the present target. Cases 0 and 2 differ in the third argument, and only
        // cases 0 and 1 tell the user when nothing is found.
        ok = s && s->GetNextPoint(&m_targetPnt, &found, 1, nullptr);
        if (!ok)
            tell(24951, 15072);
        break;
    case 1:
        ok = s && nearest(1);
        if (!ok)
            tell(24951, 15300);
        break;
    case 2:
        ok = s && s->GetNextPoint(&m_targetPnt, &found, 0, nullptr);
        break;
    case 3:
        ok = s && nearest(0);
        break;
    case 4:
        // Without a frame or a picked point this passes null to take, and the present target
        // stays.
        ok = take(frame ? static_cast<CgPoint*>(frame->RunPointPicker(0)) : nullptr);
        break;
    case 5:
        // The map must be seen for the pick; the view stays marked shown.
        if (CStakeViewDlg* view = CStakeViewDlg::Instance(); view && view->IsWindowVisible()) {
            view->ShowWindow(SW_HIDE);
            // Set only when the view was really visible, so that OnPointPicked does not bring up a
            // view that was hidden already.
            g_viewHiddenForPick = true;
        }
        if (frame)
            frame->EnterSelectPoint(1, QString(), QString(), &CStakeBar::OnPointPicked, 1, nullptr, 0);
        // No target is known at this point; OnPointPicked stakes the chosen one.
        return 0;
    default:
        return 0;
    }
    if (ok)
        StakePoint(&found);
    return ok ? 1 : 0;
}

int CStakeBar::OnPointPicked(int code, const Pnt* point)
{
    // Copied before the pick mode is left, so that the choice does not depend on the caller's
    // point outliving that call.
    const Pnt chosen = point ? *point : Pnt();
    if (IFrameOps* frame = FrameOps())
        frame->EnterSelectPoint(0);
    // A new target restarts the view through its method; without one the
    // view comes back as it was.
    if (std::exchange(g_viewHiddenForPick, false) && !(code == 2382 && point))
        if (CStakeViewDlg* view = CStakeViewDlg::Instance())
            view->ShowWindow(SW_SHOW);
    // Only code 2382 together with a point counts as a choice; any other outcome keeps the old
    // target. The hidden-view flag has been cleared by now in either case, so it cannot leak into
    // the next pick.
    if (code == 2382 && point && s_instance) {
        Pnt copy = chosen;
        s_instance->StakePoint(&copy);
    }
    return 1;
}

// --- zoom ---

bool CStakeBar::ZoomBox(Pnt* first, Pnt* second) const
{
    // False leaves both output points untouched, so the caller may use them only after true.
    if (!m_currentPnt.HasXY())
        return false;
    // For an alignment the place to go is m_alignPnt, which ComputeDeltas renews with each
    // position it handles.
    const Pnt& target = m_targetKind == StakeTarget::Alignment ? m_alignPnt : m_targetPnt;
    if (!target.HasXY())
        return false;
    const double tolerance = stake() ? stake()->GetTolerance(0) : 0.0;
    // Far from the target the window spans position and target. Within tolerance, or with no known
    // distance, it spans the target's northing plus and minus the tolerance: 100 with 0.02 gives
    // 100.02 and 99.98. Otherwise the two points could nearly coincide and the zoom would have no
    // size.
    if (m_horzDist != NOVALUE && !WithinStakeTolerance(m_horzDist, tolerance)) {
        *first = m_currentPnt;
        *second = target;
    } else {
        *first = Pnt(QString(), target.GetX(), target.GetY() + tolerance, target.GetZ());
        *second = Pnt(QString(), target.GetX(), target.GetY() - tolerance, target.GetZ());
    }
    return true;
}

void CStakeBar::OnZoom()
{
    if (s_zooming || !m_currentPnt.HasXY())
        return;
    Busy busy(s_zooming);
    // Holds back position updates during the zoom. ZoomBox still works, because it reads
    // m_horzDist, which the inactive path of UpdatePosition does not clear.
    m_active = 0;
    NDCView* view = mapView();
    Pnt a, b;
    if (view && ZoomBox(&a, &b)) {
        // Called while the camera still has its old setting, before FitTwoPoints changes it.
        if (IFrameOps* frame = FrameOps())
            frame->CameraHistory(1);
        view->FitTwoPoints(a, b, 0.2);
        view->DrawStakeArrow(1);
    }
    UpdatePosition(m_currentPnt.GetY(), m_currentPnt.GetX(), m_currentPnt.GetZ(), 0, 0);
    if (view)
        view->SafeUpdate(1);
    m_active = 1;
}

// --- settings, exit, observation bar ---

void CStakeBar::OnSettings()
{
    if (s_inSettings)
        return;
    Busy busy(s_inSettings);
    // Stays 0 after this handler returns; OnSettingsChanged sets it back to 1 when the dialog
    // reports.
    m_active = 0;
    if (StkManager* s = stake()) {
        // Kept so that OnSettingsChanged can tell whether the user altered a slope.
        m_savedCutSlope = s->GetCutSlope();
        m_savedFillSlope = s->GetFillSlope();
    }
    // The dialog runs modeless and reports back through OnSettingsChanged.
    if (CStakeBarApp* a = app())
        a->ShowSettingsDlg(1);
}

// Flag 1 adds a recompute, the slope comparison and the check of the reference mode. Any other
// flag only resumes updates and redraws.
void CStakeBar::OnSettingsChanged(int flag)
{
    StkManager* s = stake();
    auto recompute = [this] {
        UpdatePosition(m_currentPnt.GetY(), m_currentPnt.GetX(), m_currentPnt.GetZ(), 0, 0);
    };
    if (flag == 1) {
        m_active = 1;
        recompute();
        // A changed slope has to be activated again before catch points follow it. The flag is
        // picked up by the recompute at the end of this method, if a slope is being staked.
        if (s && (s->GetCutSlope() != m_savedCutSlope || s->GetFillSlope() != m_savedFillSlope))
            m_slopeNeedsActivate = 1;
        // Mode 6 takes its direction from the alignment. For any other target UpdatePosition would
        // set no reference there, so the mode goes back to north.
        if (s && m_targetKind != StakeTarget::Alignment && s->GetRefMode() == 6)
            s->SetRefMode(StakeRefMode::North);
    }
    m_active = 1;
    if (NDCView* view = mapView()) {
        view->DrawStakeArrow(1);
        view->SafeUpdate(0);
    }
    // An empty combo has no selection to read, so the present display mode is kept. The mode is
    // taken over before the section view is drawn.
    if (m_displayCombo && m_displayCombo->GetCount() > 0)
        m_displayMode = m_displayCombo->GetSelData();
    DrawSectionView();
    recompute();
    if (IFrameOps* frame = FrameOps())
        frame->RaiseStakeView();
}

void CStakeBar::OnExit()
{
    // Flag 1 returns a plain point stakeout to the menu instead of the
    // point-stake dialog.
    StkManager* s = stake();
    RequestEndStaking(s && s->ShowPointLayoutDlg == 0 ? 1 : 0);
}

void CStakeBar::OnObsBar()
{
    IFrameOps* frame = FrameOps();
    CObservationToolbar* obs = QVGetObservationToolbar();
    if (frame)
        frame->ShowObservationToolbar(obs && obs->IsBarShown() ? 0 : 1);
}

// --- information ---

QString CStakeBar::GetStationOffsetText() const
{
    if (!m_currentPnt.HasXY() || !m_targetPnt.HasXY())
        return QString();
    double station = 0.0, offset = 0.0;
    if (m_alignment) {
        // A copy of the target station goes in as the starting hint, because the call wants a
        // pointer and this method may not change the field.
        double hint = m_targetStation;
        if (!m_alignment->GetStationOffset(&station, &offset, &m_currentPnt, 0, &hint))
            station = offset = NOVALUE;
    }
    if (station == NOVALUE || offset == NOVALUE)
        return CLoadStr(24638);
    // Offsets under 0.001 count as on the line; beyond that the sign picks the text and the number
    // is printed without it.
    const int side = std::fabs(offset) < 0.001 ? 24591 : offset > 0 ? 24592 : 24593;
    QString text = CLoadStr(24642).arg(stakeText::Station(m_alignment, station), CLoadStr(side),
                                       QString::asprintf("%.3f", std::fabs(offset)));
    // Positive when the target lies at a higher station: target 120 and position 112.5 give 7.5
    // with text 24645.
    const double d = m_targetStation - station;
    if (std::fabs(d) < 0.001)
        text += CLoadStr(24644);
    else
        text += CLoadStr(d > 0 ? 24645 : 24646) + stakeText::Length(std::fabs(d));
    text += kLineEnd;
    if (offset != 0.0) {
        // The sign is turned for targets with a negative offset, so that positive means away from
        // the line on both sides. Target -5 and position -3 give -2, turned to 2: move outwards by
        // 2.
        double e = m_targetOffset - offset;
        if (m_targetOffset < 0)
            e = -e;
        if (std::fabs(e) < 0.001)
            text += CLoadStr(24647);
        else if (e > 0 && std::fabs(m_targetOffset) > 0.05)
            text += CLoadStr(24648) + stakeText::Length(std::fabs(e));
        else
            text += CLoadStr(24649) + stakeText::Length(std::fabs(e));
        text += kLineEnd;
    }
    return text;
}

QString CStakeBar::BuildInfoText() const
{
    QString t;
    if (m_byStationOffset == 1) {
        t += CLoadStr(24636) + m_targetText + kLineEnd;
        // Along a reference line the guidance is against the line.
        t += m_refLineLogic ? m_refLineLogic->FormatStakeBarText(m_currentPnt, m_targetPnt, m_targetStation)
                            : GetStationOffsetText();
        t += kLineEnd;
    }
    // Left out for slopes, where the target is a catch point that ComputeDeltas writes anew for
    // each position.
    if (m_slopeStaking == 0) {
        t += CLoadStr(24650) + kLineEnd;
        if (!m_targetPnt.GetIdTxt().isEmpty()) {
            t += CLoadStr(24651) + m_targetPnt.GetIdTxt() + kLineEnd;
            t += CLoadStr(24653) + m_targetPnt.GetDesc() + kLineEnd;
        }
        if (CSurveyUtility* u = stakeUnits()) {
            // The units object holds the point between calls, so this must come before the labels
            // and values are read.
            u->SetCoordValue(m_targetPnt);
            for (int i = 0; i < 3; ++i)
                t += QStringLiteral("  ") + u->GetCoordLabel(i).leftJustified(12) + u->GetCoordValue(i) + kLineEnd;
        }
        t += kLineEnd;
    }
    const int kind = instrumentKind();
    const bool gnss = kind == StakeKind::Gnss || kind == StakeKind::Reference || kind == StakeKind::GnssDemo;
    // Angles and distances to set out make no sense for a satellite receiver, and a target given
    // by station and offset on an alignment has its guidance above.
    if (!gnss && !(m_targetKind == StakeTarget::Alignment && m_byStationOffset == 1)) {
        const Shot& s = m_targetShot;
        t += CLoadStr(24662) + kLineEnd;
        t += CLoadStr(24663) + angleText(s.GetHA()) + kLineEnd;
        t += (m_targetPnt.HasZ() ? CLoadStr(24665) + angleText(s.GetZA()) : CLoadStr(24661)) + kLineEnd;
        t += CLoadStr(24667) + stakeText::Length(s.GetSD()) + kLineEnd;
        // Horizontal part of the slope distance, with the zenith angle in degrees: 100 at 60
        // degrees gives 86.603. Without a distance or zenith it stays NOVALUE.
        const double hd = s.HasDistance() && s.GetZA() != NOVALUE
                              ? s.GetSD() * std::sin(s.GetZA() * M_PI / 180.0)
                              : NOVALUE;
        t += CLoadStr(24669) + stakeText::Length(hd) + kLineEnd;
        t += kLineEnd;
    }
    if (m_byStationOffset == 0 && app() && app()->HasProject())
        t += stakeText::SelectedAlignmentBlock(m_targetPnt);
    return t;
}

void CStakeBar::OnInfo()
{
    // Staking points shows the list of points instead of the text built for a single target.
    if (m_pointStakeout == 1) {
        if (CStakeBarApp* a = app())
            a->ShowStakeList(nullptr, nullptr);
        return;
    }
    CTextDlg viewer(stakeMainWindow());
    viewer.ShowText(CLoadStr(24606), BuildInfoText(), 0, QString());
}
