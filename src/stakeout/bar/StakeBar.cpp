/*
 * Drives one stakeout at a time from a toolbar. An entry such as StakePoint, StakeAlignment or
 * StakeElevation records the target, then BeginStaking makes the controls on first use, resets the
 * live values and starts a 500 ms timer. Until OnTimer sets m_active, instrument shots are held
 * back and receiver positions are dropped; afterwards both lead to UpdatePosition. Shots come in
 * through SetShot, while receiver positions come in on another thread, where OnGnssPosition fills
 * a locked snapshot and posts a message that OnStakeToolbarUpdate handles. The target kind and its
 * flags decide the title, the display list and the buttons that LayOut places.
 */
#include "stakeout/bar/StakeBar.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "messages/RegisteredMessages.h"
#include "design/AlignmentQV.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "design/CrossSectsQV.h"
#include "design/surface/SurfaceQV.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "measure/bars/ObservationToolbar.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "platform/surface/TwSurface.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeKind.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBarHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SlopeStake.h"
#include "tools/controls/Btn.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

using baraccess::Scaled;
using baraccess::ScaledY;

// The bar constructed last, or null. Its own destructor clears it.
CStakeBar* CStakeBar::s_instance = nullptr;
// The last usable receiver position, compared and written under m_gnssLock. Being static, it
// outlives a stakeout, so a receiver that stands still would post nothing to a new one without
// m_gnssForce.
double CStakeBar::s_lastN = 0.0, CStakeBar::s_lastE = 0.0, CStakeBar::s_lastZ = 0.0;

namespace {

// Unscaled sizes; they pass through Scaled or ScaledY before use.
constexpr int kButtonHeight = 32, kRowHeight = 21, kMaxWidth = 400, kLabelWidth = 90;

// These helpers answer null, None or false while there is no application object, so callers test
// the result and not the application.
CStakeBarApp* app() { return stakeBarApp(); }
StkManager* stake() { return app() ? app()->GetStakeManager() : nullptr; }
T2* t2() { return app() ? app()->GetT2() : nullptr; }
int instrumentKind() { return app() ? app()->GetInstrumentType() : StakeKind::None; }
bool layoutMode() { return t2() && t2()->IsLaserLayoutMode(); }
bool anyLayoutMode() { return stake() && stake()->IsPointStakeMode(StkManager::AnyLayout); }
// RoboticMode off, or a total station without continuous measurement.
bool noRobotics()
{
    // A missing driver counts as no robotics. A missing stake manager does not: the driver alone
    // then decides.
    return (stake() && !stake()->RoboticMode) || !t2() || !t2()->HasTrackingMeasure();
}

// The alignment's road staking: slope staking from the hinge, and the
// surface as the vertical reference in surface mode.
int slopeStakingFlag(const AlignmentQV* a) { return a && a->RoadStaking().slopeStake ? 1 : 0; }
int stakeToSurfaceFlag(const AlignmentQV* a) { return a && a->RoadStaking().surfaceMode ? 1 : 0; }

// Offsets below 0.001 in either direction get a text of their own, so -0.0004 does not name a
// side; -0.2 gives text 24593 and 0.2 gives 24592.
QString sideText(double offset)
{
    if (std::fabs(offset) < 0.001)
        return CLoadStr(24591);
    return CLoadStr(offset > 0 ? 24592 : 24593);
}

// Without a units object the plain number with three decimals is used, so captions still work.
QString formatLength(double v)
{
    CSurveyUtility* units = stakeUnits();
    return units ? units->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

// Differs from formatLength in the second argument, 1 instead of 0, which asks for station
// formatting.
QString formatStation(double v)
{
    CSurveyUtility* units = stakeUnits();
    return units ? units->FormatLength(v, 1, 0, 0, -1) : QString::number(v, 'f', 3);
}

// The bar keeps stations in the alignment's internal form and converts them here for captions. Do
// not store the result back in m_targetStation.
double displayStation(const AlignmentQV* a, double internal)
{
    return a ? a->InternalToDisplayStation(internal, 0, nullptr) : internal;
}

void setModelColourMode(int mode)
{
    if (IFrameOps* frame = FrameOps())
        frame->SetViewControlState(mode);
}

void activateObservationBar()
{
    if (CObservationToolbar* bar = QVGetObservationToolbar())
        bar->SetActive(1, 1);
}

} // namespace

CStakeBar::CStakeBar(DockEdge edge) : CXGToolbar(FrameBar::Staking, edge)
{
    s_instance = this;
}

CStakeBar::~CStakeBar()
{
    // The hold on map redraws is program-wide. A bar destroyed before its start timer fires must
    // give it back here, or the map would stay still.
    ReleaseRedraws();
    Unlisten();
    // A newer bar may already have taken the pointer, and it must survive the end of the older
    // one.
    if (s_instance == this)
        s_instance = nullptr;
}

// Wires commands, state handlers and the receiver feed. The buttons do not exist yet: BeginStaking
// makes them, which is why the handlers below test their pointers.
BOOL CStakeBar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    // Kept in an atomic because OnGnssPosition posts to this window from the receiver thread.
    m_hwnd = GetSafeHwnd();
    MapCommand(IdDisplayCombo, [this] { OnDisplayModeChange(); });
    // FormatStakeRow sets m_valuesOk, so Store follows the state of the last row that was
    // formatted.
    MapUpdateCommand(IdStore, [this](CCmdUI* ui) { ui->Enable(m_valuesOk != 0); });
    MapUpdateCommand(IdZoom, [this](CCmdUI* ui) { ui->Enable(ZoomEnabled()); });
    MapUpdateCommand(IdInfo, [this](CCmdUI* ui) { ui->Enable(InfoEnabled()); });
    for (UINT id : {UINT(IdSettings), UINT(IdNextPoint), UINT(IdExit)})
        MapUpdateCommand(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdateCommand(IdSection, [this](CCmdUI* ui) { ui->Enable(m_alignment != nullptr); });
    MapUpdateCommand(IdMethod, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        // The state pass also keeps the picture in step with m_method. An unknown method gives 0
        // and leaves the picture alone, and comparing the ids first avoids a repaint on each pass.
        const int image = MethodImage(m_method);
        if (image && m_btnMethod && m_btnMethod->GetImageId() != image) {
            m_btnMethod->SetImage(image);
            m_btnMethod->Invalidate();
        }
    });
    MapUpdateCommand(IdObsBar, [this](CCmdUI* ui) {
        const bool enabled = ObsBarEnabled();
        IFrameOps* frame = FrameOps();
        CObservationToolbar* obs = QVGetObservationToolbar();
        const bool obsShown = obs && obs->IsBarShown();
        // A change of instrument can make the observation bar unavailable while it is open, so
        // this pass closes it. obsShown was read before that, hence the image choice below tests
        // enabled as well.
        if (!enabled && obsShown && frame)
            frame->ShowObservationToolbar(0);
        ui->Enable(enabled);
        const int image = obsShown && enabled ? 3116 : 424;
        if (m_btnObsBar && m_btnObsBar->GetImageId() != image) {
            m_btnObsBar->SetImage(image);
            m_btnObsBar->Invalidate();
        }
    });
    MapCommand(IdStore, [this] { OnStore(); });
    MapCommand(IdZoom, [this] { OnZoom(); });
    MapCommand(IdInfo, [this] { OnInfo(); });
    MapCommand(IdSettings, [this] { OnSettings(); });
    MapCommand(IdMethod, [this] { OnSelectMethod(); });
    MapCommand(IdObsBar, [this] { OnObsBar(); });
    MapCommand(IdNextPoint, [this] { OnSelectNextPoint(); });
    MapCommand(IdExit, [this] { OnExit(); });
    MapCommand(IdSection, [this] { OnSectionButton(); });
    MapMessage(QvMessages().StakeToolbarUpdate_Message, [this](WPARAM, LPARAM) { return OnStakeToolbarUpdate(); });
    if (G2* g2 = app() ? app()->GetG2() : nullptr) {
        // The callback runs on the receiver thread. The atomic m_active drops positions that come
        // before the start timer has fired or after DestroyWindow has begun.
        g2->SetStakePositionListener([this](const G2Data& data) {
            if (m_active.load() == 1)
                OnGnssPosition(data);
        });
        m_listening = true;
    }
    return TRUE;
}

// Reached from both DestroyWindow and the destructor; m_listening makes the second call do
// nothing. It also keeps a bar that set no listener from clearing one.
void CStakeBar::Unlisten()
{
    // Waits out a position call in progress on the receiver thread.
    if (m_listening)
        if (G2* g2 = app() ? app()->GetG2() : nullptr)
            g2->SetStakePositionListener({});
    m_listening = false;
}

BOOL CStakeBar::DestroyWindow()
{
    // The order matters: new callbacks are turned away first, then Unlisten waits for a running
    // one, and only then is the handle cleared. A call in progress can so still post to a window
    // that exists.
    m_active = 0;
    Unlisten();
    m_hwnd = HWND_NULL;
    return CXGToolbar::DestroyWindow();
}

// LayOut sets m_defaultHeight. Before the first layout an estimate of 32 + 20 = 52 unscaled units
// stands in.
int CStakeBar::Thickness() const { return m_defaultHeight > 0 ? m_defaultHeight : ScaledY(kButtonHeight + 20); }

// Gives null for an unknown id, and for a known one until SetUpControls has run. LayOut uses the
// result untested, so an id added to ButtonVisibility needs a case here too.
CBtn* CStakeBar::Button(UINT id) const
{
    switch (id) {
    case IdStore: return m_btnStore.get();
    case IdExit: return m_btnExit.get();
    case IdSettings: return m_btnSettings.get();
    case IdSection: return m_btnSection.get();
    case IdZoom: return m_btnZoom.get();
    case IdInfo: return m_btnInfo.get();
    case IdNextPoint: return m_btnNextPoint.get();
    case IdObsBar: return m_btnObsBar.get();
    case IdMethod: return m_btnMethod.get();
    default: return nullptr;
    }
}

// 0 means that the method has no picture; the update handler then changes nothing.
int CStakeBar::MethodImage(int method)
{
    switch (method) {
    case 0: return 2712;
    case 1: return 3443;
    case 2: return 3442;
    case 3: return 3252;
    default: return 0;
    }
}

// --- controls ---

void CStakeBar::SetUpControls()
{
    struct Spec
    {
        // A reference to the bar's own member, so the loop below fills the members through the
        // table.
        std::unique_ptr<CBtn>& button;
        UINT id;
        // A disabled image of 0 means that none is set.
        int image, disabled;
        QString text;
        int check;
    };
    const Spec specs[] = {
        {m_btnZoom, IdZoom, 630, 3157, CLoadStr(24600), 0},
        {m_btnStore, IdStore, 594, 628, CLoadStr(24601), 0},
        {m_btnExit, IdExit, 595, 0, CLoadStr(24602), 0},
        {m_btnSection, IdSection, 643, 0, CLoadStr(24603), 1},
        {m_btnSettings, IdSettings, 589, 0, CLoadStr(24604), 0},
        {m_btnInfo, IdInfo, 2741, 3102, CLoadStr(24606), 0},
        {m_btnMethod, IdMethod, 3442, 0, QStringLiteral("Select Staking Method"), 0},
        {m_btnObsBar, IdObsBar, 0, 3217, CLoadStr(26283), 0},
        {m_btnNextPoint, IdNextPoint, 697, 0, QStringLiteral("Select Next Point"), 0},
    };
    // The two long texts are tooltips; a short caption stands in for the
    // picture where the image set lacks one.
    auto caption = [](UINT id, const QString& text) {
        if (id == IdMethod)
            return QStringLiteral("Method");
        if (id == IdNextPoint)
            return QStringLiteral("Next");
        return text;
    };
    for (const Spec& s : specs) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, s.text, s.check, 32, 1);
        if (s.disabled)
            s.button->SetDisabledImage(s.disabled);
        // Store gets no caption here, because RefreshControls sets it at the start of each
        // stakeout, depending on the layout mode.
        if (s.id == IdStore) {
            s.button->EnableLargeFont(TRUE);
        } else {
            s.button->SetAlign(CCeButtonST::AlignVertical);
            s.button->SetTooltipText(s.text);
            s.button->SetWindowText(caption(s.id, s.text));
        }
        AddControl(s.id, s.button.get());
        // Buttons stay hidden until LayOut has given them a place; they are created with an empty
        // rectangle.
        s.button->ShowWindow(SW_HIDE);
    }
    m_titleStatic = std::make_unique<CStaticEx>();
    m_titleStatic->Create(this, CRect(), IdTitle);
    m_titleStatic->SetBold(1);
    AddControl(IdTitle, m_titleStatic.get());
    m_titleStatic->ShowWindow(SW_SHOW);
    m_displayLabel = std::make_unique<CStatic>();
    m_displayLabel->Create(this, CRect(), IdDisplayLabel);
    m_displayLabel->SetWindowText(CLoadStr(24944));
    AddControl(IdDisplayLabel, m_displayLabel.get());
    m_displayCombo = std::make_unique<CComboEx>();
    m_displayCombo->Create(this, CRect(0, 0, 100, 200), IdDisplayCombo);
    AddControl(IdDisplayCombo, m_displayCombo.get());
    // Set last, once the pointers are filled: OnPaint, OnSize and LayOut take it as leave to use
    // them untested.
    m_controlsMade = true;
}

// Needs SetUpControls to have run. BeginStaking calls it each time, since one set of controls
// serves stakeouts of different kinds.
void CStakeBar::RefreshControls()
{
    // StakePoint sets this flag and the other entries clear it, so the info button changes its
    // picture and tooltip with the kind of stakeout.
    if (m_pointStakeout == 1) {
        m_btnInfo->SetImage(3075);
        m_btnInfo->SetTooltipText(CLoadStr(24759));
    } else {
        m_btnInfo->SetImage(2741);
        m_btnInfo->SetTooltipText(CLoadStr(32129));
    }
    m_btnStore->SetWindowText(CLoadStr(anyLayoutMode() ? 15670 : 24610));
    FillDisplayList();
}

// Rebuilds the list for the target kind and then brings m_displayMode into line with it. A point
// staked by station and offset with a GNSS receiver, for example, offers modes 2, 4, 8 and 16.
void CStakeBar::FillDisplayList()
{
    m_displayCombo->ResetContent();
    std::vector<int> modes;
    if (m_targetKind == StakeTarget::Point) {
        // Angles are offered when the user turns the instrument by hand; with a receiver or a
        // tracking instrument the entry is left out.
        if (!StakeKind::IsGnss(instrumentKind()) && noRobotics())
            modes.push_back(DisplayAngles);
        modes.push_back(DisplayDeltas);
        modes.push_back(DisplayNorthEast);
        if (m_byStationOffset == 1) {
            modes.push_back(DisplayStation);
            modes.push_back(DisplayStationDelta);
        }
    } else if (m_targetKind == StakeTarget::Alignment) {
        modes = {DisplayDeltas, DisplayStation, DisplayStationDelta};
    }
    // Indexed by the mode value itself. Modes are powers of two, so the slots between them are
    // filler, and 16 is the highest index. A new mode above that needs a longer table.
    const int texts[] = {0, 24598, 24599, 0, 24607, 0, 0, 0, 24608, 0, 0, 0, 0, 0, 0, 0, 24609};
    for (int m : modes)
        m_displayCombo->AddItem(CLoadStr(texts[m]), m);
    // Elevation and surface stakeouts have no list. Returning here keeps the DisplayHeight that
    // StakeHeight has just set.
    if (modes.empty())
        return;
    m_displayCombo->SelectByData(m_displayMode, 0);
    // Read back because the earlier mode may not be in the new list, such as DisplayHeight when a
    // point follows an elevation.
    m_displayMode = m_displayCombo->GetSelData();
}

// Decides on the row with the display list. A plain point hides it although FillDisplayList still
// fills it, so the mode stays valid unseen.
bool CStakeBar::ListRowShown() const
{
    if (m_targetKind == StakeTarget::Point && m_byStationOffset == 0)
        return false;
    if (anyLayoutMode())
        return false;
    return m_targetKind != StakeTarget::Surface && m_targetKind != StakeTarget::Elevation;
}

// The order is the order on screen, and LayOut relies on it: the first six entries are optional,
// Settings and Exit come last and are shown throughout. A plain point with method 2 shows Method,
// Info, ObsBar and NextPoint, then the two fixed ones.
std::vector<std::pair<UINT, bool>> CStakeBar::ButtonVisibility() const
{
    const bool plainPoint = m_targetKind == StakeTarget::Point && m_byStationOffset == 0;
    const bool heightOnly = m_targetKind == StakeTarget::Surface || m_targetKind == StakeTarget::Elevation;
    return {
        {IdMethod, plainPoint},
        {IdInfo, !heightOnly && (m_targetKind != StakeTarget::Alignment || m_byStationOffset == 1)},
        {IdObsBar, m_method >= 1 && m_method <= 3 && plainPoint},
        {IdZoom, m_method == 0 && !heightOnly},
        {IdSection, (m_byStationOffset == 1 && m_fromStakeLine == 0) || m_slopeStaking == 1},
        {IdNextPoint, plainPoint},
        {IdSettings, true},
        {IdExit, true},
    };
}

void CStakeBar::OnPaint(CDC& dc)
{
    CXGToolbar::OnPaint(dc);
    // BeginStaking marks the layout dirty, and the first paint after it does the work if the bar
    // was not yet created then.
    if (m_layoutDirty && m_shownFlag && IsCreated() && m_controlsMade)
        LayOut();
}

void CStakeBar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    // A new size changes the button widths, so this lays out even when nothing is marked dirty.
    if (m_controlsMade && m_shownFlag)
        LayOut();
}

void CStakeBar::LayOut()
{
    if (!m_controlsMade)
        return;
    const std::vector<std::pair<UINT, bool>> shown = ButtonVisibility();
    // Counts the optional buttons shown; the two fixed ones enter the width below as + 2.
    int n = 0;
    for (size_t i = 0; i < 6; ++i)
        n += shown[i].second ? 1 : 0;
    const bool listRow = ListRowShown();
    m_displayLabel->ShowWindow(listRow ? SW_SHOW : SW_HIDE);
    m_displayCombo->ShowWindow(listRow ? SW_SHOW : SW_HIDE);
    // Store is not in ButtonVisibility, so the loop below does not reach it; it is kept hidden
    // here.
    m_btnStore->ShowWindow(SW_HIDE);

    m_titleStatic->SetBold(1);
    const QWidget* tw = m_titleStatic->GetWidget();
    // Without a widget to ask for its font, a title height of 13 is assumed.
    const int H = tw ? QFontMetrics(tw->font()).height() : 13;
    const int B = ScaledY(kButtonHeight), R = ScaledY(kRowHeight);
    // At a scale of 1 and a title height of 13 this gives 32 + 13 + 3 = 48 without the list row,
    // and 32 + 13 + 21 + 4 = 70 with it.
    const int height = B + H + (listRow ? R + ScaledY(4) : ScaledY(3));
    if (height != m_defaultHeight) {
        // Stored before RecalcLayout, because Thickness returns it. If the resize leads back into
        // LayOut, the height is found unchanged and the recursion ends.
        m_defaultHeight = height;
        if (IFrameOps* frame = FrameOps())
            frame->RecalcLayout();
    }
    const int W = std::min(GetClientRect().Width(), Scaled(kMaxWidth));
    // Shares the width among n + 2 buttons after taking off a unit of gap for each. With W = 400
    // and n = 4 that is 394 / 6 = 65. The lower bound of 1 keeps a very narrow bar from getting
    // negative widths.
    const int U = std::max(1, (W - (n + 2)) / (n + 2));
    m_titleStatic->MoveWindow(Scaled(3), ScaledY(1), std::max(1, W - 1 - Scaled(3)), H);
    int Y = ScaledY(1) + H + ScaledY(1);
    int x = Scaled(3);
    if (listRow) {
        const int label = Scaled(kLabelWidth);
        m_displayLabel->MoveWindow(Scaled(3), Y + ScaledY(2), label, R - ScaledY(2));
        m_displayCombo->SetWindowPos(label + Scaled(4), Y, std::max(1, W - 1 - label - Scaled(4)), 0);
        x = Scaled(1);
        Y += ScaledY(1) + R;
    }
    for (const auto& [id, visible] : shown) {
        CBtn* b = Button(id);
        if (!visible) {
            b->ShowWindow(SW_HIDE);
            continue;
        }
        // Exit takes what is left, including the rounding remainder. With U = 65, a scale of 1 and
        // no list row, five buttons step from 3 by 66 to x = 333, so Exit gets 400 - 1 - 333 = 66.
        const int w = id == IdExit ? std::max(1, W - 1 - x) : U;
        b->MoveWindow(x, Y, w, B);
        b->ShowWindow(SW_SHOW);
        x += U + Scaled(1);
    }
    m_layoutDirty = false;
}

// Zooming needs a live position in plan, and the two height-only targets have no plan point to
// show.
bool CStakeBar::ZoomEnabled() const
{
    return m_currentPnt.HasXY() && m_targetKind != StakeTarget::Surface && m_targetKind != StakeTarget::Elevation;
}

bool CStakeBar::InfoEnabled() const
{
    return m_targetKind != StakeTarget::Surface && m_targetKind != StakeTarget::Elevation
           && !(stake() && stake()->IsPointStakeMode(StkManager::ModePipe));
}

bool CStakeBar::ObsBarEnabled() const
{
    const int kind = instrumentKind();
    return kind != 1 && kind != StakeKind::None;
}

// --- entries ---

void CStakeBar::SetTargetPnt(const Pnt* target)
{
    // A null target leaves the present one in place, unlike in StakePoint, where it gives an empty
    // point.
    if (target)
        m_targetPnt = *target;
}

void CStakeBar::SetAutoLayoutTarget(const Pnt& target)
{
    m_targetPnt = target;
    m_targetName = m_targetPnt.GetIdTxt();
    const QString none = CLoadStr(24596);
    m_targetText = CLoadStr(24595).arg(m_targetName.isEmpty() ? none : m_targetName,
                                       m_targetPnt.GetDesc().isEmpty() ? none : m_targetPnt.GetDesc());
    UpdateTitle();
}

// Returns 1 with a receiver, otherwise the result of TurnToTarget. The stakeout starts whatever
// that result is.
int CStakeBar::StakePoint(const Pnt* target)
{
    m_currentPnt = Pnt();
    m_targetPnt = Pnt();
    if (target)
        m_targetPnt = *target;
    m_alignment = nullptr;
    m_pointStakeout = 1;
    m_fromStakeLine = 0;
    m_targetKind = StakeTarget::Point;
    m_launcher = StakeLauncher::TargetBar;
    m_targetStation = m_targetOffset = 0.0;
    m_byStationOffset = 0;
    m_slopeStaking = 0;
    m_targetName = m_targetPnt.GetIdTxt();
    const QString none = CLoadStr(24596);
    m_targetText = CLoadStr(24595).arg(m_targetName.isEmpty() ? none : m_targetName,
                                       m_targetPnt.GetDesc().isEmpty() ? none : m_targetPnt.GetDesc());
    // The target fields must be filled before this, because the turn goes to m_targetPnt. A
    // receiver has nothing to turn.
    const int result = StakeKind::IsGnss(instrumentKind()) ? 1 : TurnToTarget();
    UpdateTitle();
    setModelColourMode(0);
    TransferTitle();
    BeginStaking(nullptr);
    ChooseStartMethod();
    TransferTitle();
    return result;
}

// Laser layout gets method 0. A total station or laser meter without robotics gets 3; otherwise
// the stake manager's system is used, or 2 when there is no manager.
void CStakeBar::ChooseStartMethod()
{
    int method = 0;
    if (!layoutMode()) {
        const int kind = instrumentKind();
        if ((kind == StakeKind::TotalStation || kind == StakeKind::LaserMeter) && noRobotics())
            method = 3;
        else
            method = stake() ? stake()->GetStakeSystem() : 2;
    }
    m_prevMethod = SetNavigationMethod(method);
}

// Stakes a point given by station and offset on a line. With slope staking on the line it passes
// over to StakeAlignment; otherwise it goes on like StakePoint, but without choosing a method.
int CStakeBar::StakePointOnLine(AlignmentQV* line, const Pnt* target, int fromStakeLine, double station,
                                double offset, CAlignStakeRefLogic* refLineLogic)
{
    m_currentPnt = Pnt();
    m_targetPnt = Pnt();
    if (target)
        m_targetPnt = *target;
    m_targetStation = station;
    m_targetOffset = offset;
    m_alignment = line;
    m_pointStakeout = 0;
    m_fromStakeLine = fromStakeLine;
    m_targetKind = StakeTarget::Point;
    m_launcher = StakeLauncher::PointBar;
    m_byStationOffset = line ? 1 : 0;
    m_slopeStaking = 0;
    // A missing line is accepted in laser layout alone. The target fields have been replaced by
    // now, but no stakeout is started.
    if (!line && !layoutMode())
        return 0;
    m_targetName.clear();
    const int slope = slopeStakingFlag(line);
    const QString prefix = slope ? CLoadStr(24594) : QString();
    const QString side = sideText(offset);
    if (refLineLogic) {
        // Station and offset against the reference line, not the alignment.
        QString stationText;
        refLineLogic->GetStationText(stationText);
        m_targetText = QStringLiteral("%1 %2 %3").arg(stationText, refLineLogic->FormatOffsetText(1), CLoadStr(16390));
    } else {
        // The side text carries the sign, so the length is given without it: an offset of -2.5
        // reads as text 24593 followed by 2.5 in the length format.
        m_targetText = QStringLiteral("%1%2 %3 %4")
                           .arg(prefix, formatStation(displayStation(line, station)), side,
                                formatLength(std::fabs(offset)));
    }
    if (slope) {
        // Set before StakeAlignment, which empties m_targetPnt and turns the kind into Alignment.
        // The text composed above survives, since that method replaces it only when slope staking
        // is off.
        m_slopeStaking = 1;
        // The section that the staking found at this station.
        m_sectionSurface = line->RoadStaking().currentSection;
        StakeAlignment(line, -1, 0, m_byStationOffset);
        return 1;
    }
    const int result = StakeKind::IsGnss(instrumentKind()) ? 1 : TurnToTarget();
    UpdateTitle();
    setModelColourMode(0);
    TransferTitle();
    activateObservationBar();
    BeginStaking(refLineLogic);
    return result;
}

// Stakes to the alignment as a whole, so there is no fixed target point: m_targetPnt starts empty.
// Also the second half of StakePointOnLine for slope staking.
void CStakeBar::StakeAlignment(AlignmentQV* alignment, int hingeIndex, int fromStakeLine, int byStationOffset)
{
    m_byStationOffset = byStationOffset;
    m_alignment = alignment;
    m_hingeIndex = hingeIndex;
    m_fromStakeLine = fromStakeLine;
    m_targetKind = StakeTarget::Alignment;
    m_launcher = StakeLauncher::AlignmentBar;
    m_slopeNeedsActivate = 1;
    m_pointStakeout = 0;
    // Without an alignment the flag keeps the value the caller left.
    if (alignment)
        m_slopeStaking = slopeStakingFlag(alignment);
    if (m_slopeStaking == 0)
        m_targetText = CLoadStr(24597);
    m_currentPnt = Pnt();
    m_alignPnt = Pnt();
    m_targetPnt = Pnt();
    m_crossing1 = Pnt();
    // Must follow the assignments above, as it draws from the members and takes no arguments.
    DrawStakeAlignment();
    UpdateTitle();
    setModelColourMode(0);
    TransferTitle();
    activateObservationBar();
    BeginStaking(nullptr);
    TransferTitle();
}

void CStakeBar::StakeElevation(double elevation)
{
    // GetDeltaZ subtracts this from the measured height, so it must be in place before the
    // stakeout starts.
    m_designElev = elevation;
    StakeHeight(StakeTarget::Elevation, StakeLauncher::Elevation, CLoadStr(15071) + formatLength(elevation));
}

void CStakeBar::StakeSurface()
{
    QString text = CLoadStr(15070);
    // The name is added when a surface is active; without one the stakeout still starts, and
    // GetDeltaZ has no value to give.
    if (app() && app()->GetActiveSurface())
        text += static_cast<const SurfaceQV*>(app()->GetActiveSurface())->getName();
    StakeHeight(StakeTarget::Surface, StakeLauncher::Free, text);
}

void CStakeBar::StakeHeight(int kind, int launcher, const QString& text)
{
    m_targetKind = kind;
    m_launcher = launcher;
    // Not an entry of the display list. It holds because FillDisplayList leaves the mode alone for
    // these two kinds.
    m_displayMode = DisplayHeight;
    m_byStationOffset = 0;
    m_fromStakeLine = 0;
    m_pointStakeout = 0;
    m_targetText = text;
    m_currentPnt = Pnt();
    m_targetPnt = Pnt();
    TransferTitle();
    activateObservationBar();
    BeginStaking(nullptr);
    TransferTitle();
    UpdateTitle();
}

// The common start of the entries, which must have set the target, its kind and its text
// beforehand. It ends with the bar drawn but not live; OnTimer completes the start.
void CStakeBar::BeginStaking(CAlignStakeRefLogic* refLineLogic)
{
    if (!m_controlsMade)
        SetUpControls();
    RefreshControls();
    if (CT2DialogBar* bar = stakeInstrumentBar())
        bar->SetMode(BarMode::Stakeout);
    if (m_offsetStake == 0)
        m_btnSection->SetCheck(0);
    // Reference mode 6 is kept for alignment targets only; other kinds fall back to north.
    if (StkManager* s = stake(); s && m_targetKind != StakeTarget::Alignment && s->GetRefMode() == 6)
        s->SetRefMode(StakeRefMode::North);
    // A store switches continuous measurement on again; a new stakeout is
    // the user's own start, so an earlier stop no longer holds.
    if (T2* driver = t2()) {
        StkManager* s = stake();
        driver->ReleaseStop();
        if ((s && s->RoboticMode == 0) || driver->GetTrackingMode() == 1)
            driver->SetResumeTracking(1);
    }
    // Here -1, 999.0 and NOVALUE mark values not computed yet. Zero would not do, as it is a
    // possible result.
    m_crossingCount = -1;
    m_viewRotation = 999.0;
    m_methodSet = 0;
    m_deltaA = m_deltaB = m_deltaZ = m_horzDist = NOVALUE;
    m_crossingDist1 = 0.0;
    m_layoutDirty = true;
    m_shownFlag = true;
    // From here until the timer fires, SetShot holds shots and the receiver callback ignores
    // positions.
    m_active = 0;
    // An unset angle makes GetCurrentPosFromShot return 0, so a shot from the previous stakeout
    // cannot be placed in this one.
    m_shot.SetHA(NOVALUE);
    m_heldPnt = Pnt();
    m_refLineLogic = refLineLogic;
    // A second start within the 500 ms drops the first timer, so the delay counts from the latest
    // start.
    if (m_timerId)
        KillTimer(m_timerId);
    m_timerId = SetTimer(StartTimer, StartDelayMs);
    if (IFrameOps* frame = FrameOps())
        if (IFrameMapView* map = frame->MapView())
            map->SetPromptText(QString(), 0);
    // The map stays still while the stakeout starts; the start timer lets it
    // redraw once everything is in place.
    NDCView::SetReady(0);
    // Remembers that this bar took the hold, so that ReleaseRedraws gives it back once.
    m_redrawsHeld = true;
    DrawStakeGraphics(0);
    // A first pass without a position, so nothing from the previous stakeout remains as the
    // current one.
    UpdatePosition(NOVALUE, NOVALUE, NOVALUE, NOVALUE, NOVALUE);
    TransferTitle();
    UpdateObservationRows();
    if (IsCreated())
        LayOut();
}

void CStakeBar::OnTimer(UINT id)
{
    if (id == StartTimer) {
        // The timer would repeat, so it is stopped on its first tick.
        KillTimer(StartTimer);
        m_timerId = 0;
        m_active = 1;
        {
            std::lock_guard<std::mutex> guard(m_gnssLock);
            // Makes the next usable receiver record post even when it equals the last one;
            // otherwise a rod standing still would show no position. The lock is needed because
            // the receiver thread clears the flag.
            m_gnssForce = 1;
        }
        // A shot the instrument measured while the bar was starting is placed
        // now; without it the rod stays unknown and Store does nothing until
        // the next measurement (angle-only tracking shots do not place it).
        if (!m_currentPnt.HasXY() && m_heldPnt.HasXY())
            UpdatePosition(m_heldPnt.GetY(), m_heldPnt.GetX(), m_heldPnt.GetZ(), 0.0, 0.0);
        // Used or not, the held shot has served its purpose; it must not be placed later over a
        // newer position.
        m_heldPnt = Pnt();
        NDCView* view = nullptr;
        if (CStakeBarApp* a = app())
            view = a->GetHoopsView();
        // The first tracked position of the live stakeout is drawn even when
        // it has not moved.
        if (view)
            view->SetStakeRedrawForced(1);
        // Comes before SafeUpdate, so that this update is no longer held back.
        ReleaseRedraws();
        if (view)
            view->SafeUpdate(0);
    }
    CXGToolbar::OnTimer(id);
}

// Does nothing unless this bar holds the redraws, so the timer and the destructor may both call
// it.
void CStakeBar::ReleaseRedraws()
{
    if (!m_redrawsHeld)
        return;
    m_redrawsHeld = false;
    NDCView::SetReady(1);
}

void CStakeBar::TransferTitle()
{
    if (m_titleStatic)
        m_titleStatic->SetWindowText(m_title);
}

// Builds the caption anew from m_targetText each time, so a special caption disappears once its
// conditions no longer hold. Slope staking replaces the text first; pipe or wall layout then has
// the last word.
void CStakeBar::UpdateTitle()
{
    m_title = m_targetText;
    if (m_slopeStaking == 1 && (m_targetKind == StakeTarget::Alignment || m_byStationOffset == 1) && m_alignment
        && m_currentPnt.HasXY() && m_targetPnt.HasXY()) {
        // Works on copies, so a failed lookup leaves the stored station and offset as they were.
        // The previous station goes in as a hint for the search.
        double station = m_targetStation, offset = m_targetOffset;
        double hint = m_targetStation;
        if (m_alignment->GetStationOffset(&station, &offset, &m_targetPnt, 0, &hint)) {
            m_targetStation = station;
            m_targetOffset = offset;
        }
        // The temporary byte arrays live until the end of the full expression, so their pointers
        // are valid throughout the call. An offset of -1.25 gives text 24593 and 1.250.
        m_title = QString::asprintf("Stk: CP %s %s %.3f",
                                    formatStation(displayStation(m_alignment, m_targetStation)).toUtf8().constData(),
                                    sideText(m_targetOffset).toUtf8().constData(), std::fabs(m_targetOffset));
    }
    // Wall and pipe captions name what the automatic layout works on; a
    // build without it keeps the ordinary caption.
    if (StkManager* s = stake(); s && stakeHost().HasAutoLayout()) {
        if (s->IsPointStakeMode(StkManager::ModePipe)) {
            QString description;
            CAutoLocator* engine = stakeHost().AutoLocator();
            if (engine && engine->GetPipeData()->Describe(&description) == 1)
                m_title = description;
            else
                m_title = CLoadStr(15671);
        } else if (s->IsPointStakeMode(StkManager::ModeWall)) {
            m_title = CLoadStr(15690).arg(m_targetPnt.GetIdTxt());
        }
    }
    // On the first stakeout StakePoint comes here before the controls exist. m_title keeps the
    // text, and TransferTitle shows it later.
    if (m_titleStatic) {
        m_titleStatic->SetWindowText(m_title);
        m_titleStatic->SetBold(1);
    }
}

// --- live data ---

void CStakeBar::SetShot(Shot shot)
{
    // Stored first, because GetCurrentPosFromShot below reads m_shot. It is also kept while the
    // bar is starting.
    m_shot = shot;
    if (m_active.load() != 1) {
        Pnt held;
        // Several shots may arrive during the start; the last one that can be turned into a point
        // wins.
        if (shot.HasDistance() && GetCurrentPosFromShot(&held) == 1)
            m_heldPnt = held;
        return;
    }
    // Angles can change without a new position, so the rows are refreshed from the shot whenever
    // angles are on display.
    if (m_displayMode == DisplayAngles || (m_displayMask & 1))
        UpdateObservationRows();
    // Passes on the position already known, with speed and heading 0; the new shot is available to
    // the update through m_shot.
    UpdatePosition(m_currentPnt.GetY(), m_currentPnt.GetX(), m_currentPnt.GetZ(), 0, 0);
}

// Runs on the receiver thread, so it touches the locked snapshot and atomics and leaves the
// controls to the posted message.
void CStakeBar::OnGnssPosition(const G2Data& record)
{
    // North and east must be finite and not NOVALUE; the elevation is only tested for being
    // finite.
    const G2DataPosCart& cart = record.m_Position.m_Cart;
    // A record without a usable grid position moves nothing.
    if (cart.m_ConvertResult == 4 || cart.m_ConvertResult == 2 || !std::isfinite(cart.m_North)
        || !std::isfinite(cart.m_East) || !std::isfinite(cart.m_Elev) || cart.m_North == NOVALUE
        || cart.m_East == NOVALUE)
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(m_gnssLock);
        m_gnssN = cart.m_North;
        m_gnssE = cart.m_East;
        m_gnssZ = cart.m_Elev;
        m_gnssSpeed = record.m_Position.m_Speed;
        m_gnssHeading = record.m_Position.m_Course;
        // One axis is enough: a move of 0.002 in height alone posts, while 0.0005 on each of the
        // three does not. The comparison is with the previous usable record.
        if (std::fabs(m_gnssN - s_lastN) > 0.001 || std::fabs(m_gnssE - s_lastE) > 0.001
            || std::fabs(m_gnssZ - s_lastZ) > 0.001 || m_gnssForce == 1) {
            m_gnssForce = 0;
            post = true;
        }
        s_lastN = m_gnssN;
        s_lastE = m_gnssE;
        s_lastZ = m_gnssZ;
    }
    // Posted after the lock is released, so the handler does not have to wait for this thread.
    if (post) {
        ++m_posted;
        ::PostMessage(m_hwnd.load(), QvMessages().StakeToolbarUpdate_Message, 0, 0);
    }
}

// Copies the snapshot and lets go of the lock before the update, which would otherwise block the
// receiver thread. Messages that pile up all read the newest values, not those they were posted
// for.
LRESULT CStakeBar::OnStakeToolbarUpdate()
{
    double n, e, z, speed, heading;
    {
        std::lock_guard<std::mutex> guard(m_gnssLock);
        n = m_gnssN;
        e = m_gnssE;
        z = m_gnssZ;
        speed = m_gnssSpeed;
        heading = m_gnssHeading;
    }
    UpdatePosition(n, e, z, speed, heading);
    return 0;
}

int CStakeBar::GetCurrentPosFromShot(Pnt* point) const
{
    // An angle of NOVALUE means that no shot has come in since the stakeout began.
    if (!point || m_shot.GetHA() == NOVALUE)
        return 0;
    T2* driver = t2();
    if (!driver)
        return 0;
    // A copy, so that m_shot keeps the distance as measured and the offset is not added again on
    // the next call.
    Shot shot = m_shot;
    // For target family 0 the prism offset is added to the distance: 50.000 with an offset of
    // 0.030 becomes 50.030. A shot with angles alone has nothing to correct.
    if (shot.HasDistance() && driver->GetTargetFamily() == 0)
        shot.SetSD(shot.GetSD() + driver->GetPrismOffset(3));
    return driver->ComputePointFromShot(shot, point) == 1 ? 1 : 0;
}

// Gives the shot only when both angles and the distance are known; otherwise it returns 0 and
// leaves the caller's shot untouched.
int CStakeBar::GetTargetShot(Shot* shot) const
{
    if (!shot || m_targetShot.GetHA() == NOVALUE || m_targetShot.GetZA() == NOVALUE
        || m_targetShot.GetSD() == NOVALUE)
        return 0;
    *shot = m_targetShot;
    return 1;
}

// Height of the position above the design, negative below it: 102.35 over a target at 100.00 gives
// 2.35. It also writes the design height into m_targetPnt for surface and elevation references, so
// calling it changes the target.
double CStakeBar::GetDeltaZ(const Pnt& position)
{
    StkManager* s = stake();
    // The surface reference comes before the target kind, so a point or alignment staked to the
    // surface is measured against it and not against its own height.
    const bool surfaceReference = (s && s->StakeToSurface == 1) || (m_alignment && stakeToSurfaceFlag(m_alignment))
                                  || m_targetKind == StakeTarget::Surface;
    // Without an active surface the code falls through to the target kind; a surface target
    // matches none of those branches and yields NOVALUE.
    if (surfaceReference && app() && app()->GetActiveSurface()) {
        const auto* surface = static_cast<const SurfaceQV*>(app()->GetActiveSurface());
        double z = NOVALUE;
        if (position.HasXY() && twGetZ(surface->getNameChar().constData(), position.GetX(), position.GetY(), &z)) {
            m_targetPnt.SetZ(z);
            return position.HasZ() ? position.GetZ() - z : NOVALUE;
        }
        // Outside the surface the old design height would be wrong for this position, so it is
        // cleared as well.
        m_targetPnt.SetZ(NOVALUE);
        return NOVALUE;
    }
    double result = NOVALUE;
    if (m_targetKind == StakeTarget::Elevation) {
        if (position.HasZ() && m_designElev != NOVALUE)
            result = position.GetZ() - m_designElev;
        m_targetPnt.SetZ(m_designElev);
    } else if (m_targetKind == StakeTarget::Point) {
        if (position.HasZ() && m_targetPnt.HasZ())
            result = position.GetZ() - m_targetPnt.GetZ();
    } else if (m_targetKind == StakeTarget::Alignment && m_slopeStaking == 1) {
        // The catch-point computation ran just before for this position.
        const double toSlope = slopestk_getCutFillToSlope();
        // The sign is turned round: 0.25 from the slope library comes back as -0.25.
        if (toSlope != NOVALUE)
            result = -toSlope;
    } else if (m_targetKind == StakeTarget::Alignment && m_alignment && position.HasXY()) {
        if (position.HasZ() && m_alignPnt.HasZ())
            result = position.GetZ() - m_alignPnt.GetZ();
    }
    // A total station derives heights from its own station height, so without one the difference
    // above is discarded. The surface branch has returned before this check.
    if (StakeKind::IsTotalStation(instrumentKind())) {
        TraverseCtrl* ctrl = app() ? app()->GetTraverseCtrl() : nullptr;
        const Pnt* station = ctrl ? ctrl->GetCurrentOrientation().GetStationPnt() : nullptr;
        if (!station || !station->HasZ())
            result = NOVALUE;
    }
    return result;
}

// Fills the point with a vertex of the cross-section and returns 0 if there is no alignment,
// section or vertex to take.
int CStakeBar::GetHingePnt(int index, Pnt* point) const
{
    if (!m_alignment || !point)
        return 0;
    // The section kept by the bar comes first; the alignment's current one serves when none was
    // kept.
    const CrossSectSurf* current = m_sectionSurface ? m_sectionSurface : m_alignment->RoadStaking().currentSection;
    const auto* section = dynamic_cast<const CrossSectSurfQV*>(current);
    if (!section)
        return 0;
    int n = 0;
    // Counts the vertices by asking for one after another until the section has no more.
    for (double o = 0.0, z = 0.0; section->getOffsetElevAt(n, &o, &z);)
        ++n;
    // A negative index means that no hinge was chosen; m_hingeIndex starts at -1.
    if (n == 0 || index < 0)
        return 0;
    // A section shorter than the index gives its outermost point.
    return section->GetVertexPoint(point, std::min(index, n - 1), 0.0, 1);
}

void InstallStakeBar()
{
    // The frame calls this maker when it needs the staking bar; the constructor then makes the new
    // bar the current instance.
    RegisterToolbarMaker(FrameBar::Staking, [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CStakeBar(edge); });
    // A full redraw of the map rebuilds the staking sketch of a live stakeout.
    viewServices().refreshStakeBar = [] {
        CStakeBar* bar = CStakeBar::Instance();
        // False tells the map that no sketch was rebuilt. That includes the 500 ms of a start,
        // when the bar exists but is not live.
        if (!bar || bar->IsActive() != 1)
            return false;
        bar->RefreshStakeGraphics();
        return true;
    };
}

// Undoes both registrations of InstallStakeBar. A bar that already exists is not destroyed by
// this.
void RemoveStakeBar()
{
    RegisterToolbarMaker(FrameBar::Staking, nullptr);
    viewServices().refreshStakeBar = nullptr;
}
