/*
 * Sets up the instrument in a room from two shots, one to the room origin and one to a point on a
 * baseline that gets one of four axis directions. The dialog object outlives each showing: Measure
 * closes it, the shots arrive through AddObservation(), and the second one runs compute(), which
 * stores the points and rewrites the controller's current set-up at once. Until finish() that work
 * is provisional, and deleteCreated() followed by restorePrevious() takes it back. Page 1 takes
 * axis, height and origin, page 2 shows the result with a length check, and page 3 edits the
 * descriptions.
 */
#include "setup/OccupyRoomDlg.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/ShotCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int kTextTitle = 16583;
constexpr int kAskReplace = 16653;
constexpr int kAxisTexts = 23325; // to 23328
constexpr int kTextOk = 15269;
constexpr int kTextMeasure = 23321;
constexpr int kPromptOrigin = 23329;
constexpr int kPromptBaseline = 23319;
constexpr int kNoteRoomSetup = 16607;
constexpr int kNoteAxis = 23336;
constexpr int kTextDegenerate = 23337;
constexpr int kTextCode = 23338;
constexpr int kTextCheck = 23339;
constexpr int kTextStoreBaseline = 23340;
// Labels of page 1: axis, height, origin, easting, northing, elevation.
constexpr int kLabels1[6] = {23341, 23342, 23343, 23344, 23345, 23346};
// Page 2: station, easting, northing, elevation, baseline length, measured
// distance, difference, distance check.
constexpr int kLabels2[8] = {23347, 23344, 23345, 23346, 23348, 23349, 23350, 23351};
// Page 3: station, origin, baseline point, each with its description.
constexpr int kLabels3[6] = {23347, 23352, 23343, 23352, 23353, 23352};
constexpr int kImageOk = 594;
constexpr int kImageOkDisabled = 628;
constexpr const char* kHelp = "Occupy_Room.htm";
// Closer than this (job units) two positions are one.
constexpr double kCoincident = 1e-6;

using setupcommon::driver;
using setupcommon::lengthText;
using setupcommon::parseLength;
using setupcommon::placeLabel;
using setupcommon::restoreBar;
using setupcommon::setBar;
using setupcommon::setPrompt;
using setupcommon::units;

// The hooks of the host are optional, so each one is tested before it is called. The two helpers
// below turn an unset hook into a null pointer, which their callers have to check.
TraverseCtrlHost& host() { return traverseHost(); }
CSvPnts* pointStore() { return host().pointStore ? host().pointStore() : nullptr; }
CTDSRaw* rawFile() { return host().rawFile ? host().rawFile() : nullptr; }

// The circle reading as face 1 would give it.
double faceOneReading(const Shot& s)
{
    // A zenith angle above 180 degrees means face 2, where the circle is half a turn away: HA 200
    // with ZA 270 gives 20. An undefined zenith angle leaves the reading as it is.
    return defined(s.GetZA()) && s.GetZA() > 180.0 ? normang(s.GetHA() + 180.0) : s.GetHA();
}

// Only the description is carried over. The ID comes back empty and the coordinates zero, so a
// reset does not lose the text the user entered for a point.
Pnt zeroPoint(const Pnt& keep)
{
    Pnt p(QString(), 0.0, 0.0, 0.0, keep.GetDesc());
    return p;
}

// Keeps trailing zeros, so that columns in the raw notes have a constant number of decimals:
// fixed(2.5, 4) gives "2.5000".
QString fixed(double v, int decimals) { return QString::asprintf("%.*f", decimals, v); }

} // namespace

COccupyRoomDlg::COccupyRoomDlg(CWnd* pParent) : CLayoutDialog(Template, pParent)
{
    SetTitle(CLoadStr(kTextTitle));
    m_origin = zeroPoint(Pnt());
    m_station = zeroPoint(Pnt());
    m_baseline = zeroPoint(Pnt());
    // An undefined slope distance marks a shot as not yet taken. OnInitDialog() and showPage()
    // enable the OK button only when both distances are defined.
    m_obs[0].SetSD(NOVALUE);
    m_obs[1].SetSD(NOVALUE);
    m_storeBaseline = host().storeBaselinePnt ? (host().storeBaselinePnt() ? 1 : 0) : 1;
    loadDescriptions();
}

// The order station, origin, baseline is the index the host's description hooks use.
// applyDescriptions() writes the defaults back with the same indices, so the two arrays must stay
// in step.
void COccupyRoomDlg::loadDescriptions()
{
    Pnt* pnts[3] = {&m_station, &m_origin, &m_baseline};
    for (int i = 0; i < 3; ++i)
        pnts[i]->SetDesc(host().defaultDescription ? host().defaultDescription(i) : QString());
}

COccupyRoomDlg::~COccupyRoomDlg() = default;

// Returns 0 while another shot is needed, after a reset and after a failed computation, and 1 once
// the set-up is computed. A null shot without a reset also returns 1 and changes nothing.
int COccupyRoomDlg::AddObservation(const Shot* shot, int reset)
{
    // A reset brings back the state of a first showing. m_firstShow goes back to 1, so
    // OnInitDialog() asks again before an existing set-up is replaced.
    if (reset == 1) {
        m_obs[0].SetSD(NOVALUE);
        m_obs[1].SetSD(NOVALUE);
        RoomAxis = 0;
        m_count = 0;
        m_firstShow = 1;
        m_height = 0.0;
        m_origin = zeroPoint(m_origin);
        m_station = zeroPoint(m_station);
        m_baseline = zeroPoint(m_baseline);
        m_page = 1;
        m_lengthText.clear();
        m_diffText.clear();
        m_checkText.clear();
        m_baselineLength = 0.0;
        m_difference = 0.0;
        m_checkDone = 0;
        return 0;
    }
    if (!shot)
        return 1;
    // Two observations make a set-up; a further one begins the next.
    if (m_count >= 2)
        m_count = 0;
    // The order of the shots carries their meaning: m_obs[0] is the origin and m_obs[1] the
    // baseline point.
    m_obs[m_count++] = *shot;
    if (m_count == 1) {
        setPrompt(CLoadStr(kPromptBaseline));
        return 0;
    }
    // After a failure neither shot is reused. The count goes back to 0 and the prompt asks for the
    // origin again, so the next shot lands in m_obs[0].
    if (compute() != 1) {
        m_count = 0;
        CPrompt prompt(GetTitle(), nullptr, 4);
        prompt.ShowMessage(CLoadStr(kTextDegenerate));
        setPrompt(CLoadStr(kPromptOrigin));
        return 0;
    }
    return 1;
}

// Stores the point under a free ID, writes that ID into it and records it in m_created, so that it
// can be deleted later. Returns 0 without a point store or controller, when no free name is found,
// or when the store refuses the point.
int COccupyRoomDlg::storePoint(Pnt& point)
{
    CSvPnts* points = pointStore();
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (!points || !ctrl)
        return 0;
    // Only a name that is free now: the set-up never overwrites a point.
    QString id = ctrl->GetNextPointIdText();
    // The proposed ID is used only if it is not taken; otherwise the store looks for a free name
    // starting from it, or from "1" when there is no proposal. The test after this one catches a
    // search that came back empty or with a taken name.
    if (id.isEmpty() || points->PointExists(id, 0))
        id = points->GetNextFreeName(id.isEmpty() ? QStringLiteral("1") : id);
    if (id.isEmpty() || points->PointExists(id, 0))
        return 0;
    point.SetIdTxt(id);
    const int lineMode = host().lineMode ? host().lineMode() : 0;
    if (points->AddPoint(&point, 0, 1, 1, 1, 0, 1, 0, lineMode, 1, 0) != 1)
        return 0;
    // Recorded only after AddPoint() succeeded, because deleteCreated() deletes whatever is listed
    // here. An ID listed too early could take an existing point with it.
    m_created << id;
    ctrl->SetNextPointIdText(id, 0, 1);
    return 1;
}

// Works in two passes. Plain plane geometry on the circle readings first finds how far the frame
// must turn to bring the baseline onto the chosen axis; then the station is stored, the set-up is
// built from it, and both shots are reduced through that set-up. Returns 1 with page 2 selected,
// or 0 when the shots cannot be solved or a point cannot be stored.
int COccupyRoomDlg::compute()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    const Shot& s1 = m_obs[0];
    const Shot& s2 = m_obs[1];
    const double h1 = hdist(s1), h2 = hdist(s2);
    // The origin must lie a measurable distance from the instrument, since the direction between
    // them orients everything that follows. Written as a negated "greater than", the test also
    // rejects a distance that is not a number.
    if (!ctrl || !defined(h1) || !defined(h2) || !defined(s1.GetHA()) || !defined(s2.GetHA()) || !(h1 > kCoincident))
        return 0;
    const double r1 = faceOneReading(s1), r2 = faceOneReading(s2);

    // Provisional frame: circle readings taken as azimuths.
    const Pnt& origin = m_origin;
    Pnt provisionalStation, provisionalBaseline;
    // The reading points from the instrument to the origin, so the way back to the station is its
    // reverse. With r1 = 180 and h1 = 10 the station lies 10 north of the origin.
    dcalc_trav(origin, rvrs_azm(r1), h1, provisionalStation, 0);
    if (dcalc_trav(provisionalStation, r2, h2, provisionalBaseline, 0) != 1)
        return 0;
    // A baseline point on the origin (within rounding) gives no direction.
    const double alpha = azm(origin, provisionalBaseline);
    if (!defined(alpha) || !(dist(origin, provisionalBaseline, 1) > kCoincident))
        return 0;
    // Going on from there, r2 = 135 and h2 = 14.142 put the baseline point 10 east of the origin,
    // so alpha is 90. For axis 0 the rotation is 0 - 90 = -90, which moves the station to 10 west
    // of the origin and the baseline point to due north of it. Axes 1, 2 and 3 aim at 90, 180 and
    // 270 degrees.
    m_rotation = RoomAxis * 90.0 - alpha;

    // A recomputation replaces the points of the earlier one.
    deleteCreated();
    // The next ID has to be read before storePoint() moves it on. On a recomputation the earlier
    // value is kept, because it belongs to the state before this dialog changed anything.
    if (!m_savedSetup)
        m_nextIdBefore = ctrl->GetNextPointIdText();
    CSurveyUtility* u = units();
    const double scale = u && u->GetScale(0) > 0.0 ? u->GetScale(0) : 1.0;
    // The measured distance is scaled here once; the reduction below scales
    // the baseline shot the same way.
    Pnt station = m_station;
    dcalc_trav(origin, rvrs_azm(r1) + m_rotation, h1 * scale, station, 1);
    // The usual height reduction solved for the station: origin elevation plus target height, less
    // the vertical distance, less the instrument height. With origin 0, target 1.5, vertical
    // distance -0.2 and instrument 1.6 the station is at 0.1. An undefined target height counts as
    // 0.
    station.SetZ(origin.GetZ() + (defined(s1.GetTH()) ? s1.GetTH() : 0.0) - vdist(s1) - m_height);
    station.SetDefined(1);
    Pnt storedOrigin = m_origin;
    // Stored from local copies, so m_station and m_origin change only when both points are in.
    // Each copy also brings back the ID it was stored under, which the set-up needs below.
    if (storePoint(station) != 1 || storePoint(storedOrigin) != 1) {
        deleteCreated();
        return 0;
    }
    m_station = station;
    m_origin = storedOrigin;

    T2* t = driver();
    COrientate& o = ctrl->GetCurrentOrientation();
    // The previous set-up is saved once only. Were it saved again on a second Measure, Cancel
    // would bring back this dialog's own first result instead of what the user had before.
    if (!m_savedSetup) {
        m_previous = o;
        m_previousNextId = m_nextIdBefore;
        m_previousHeightMetres = t ? t->GetTargetHeight(4) : 0.0;
        m_savedSetup = true;
    }
    // The driver takes this height in metres, while m_height is in job units; without a units
    // object the value is passed unconverted. restorePrevious() puts the old one back.
    if (t)
        t->SetTargetHeight(u ? u->ConvertDistance(m_height, UL_Job, UL_Metre) : m_height, 4);
    // o refers to the controller's live set-up, so everything from here on takes effect at once.
    // That is why the failures below have to restore the previous set-up as well as delete the
    // points.
    o.Clear();
    o.SetStationPoint(m_station.GetIdTxt());
    o.BacksightAzimuth = ApplyJobAzimuthOrigin(azm(m_station, m_origin));
    o.StationSet = 1;
    o.BacksightShot = s1;
    o.BacksightObserved = 1;
    o.InstrumentHeight = m_height;
    o.HeightSet = 1;

    Pnt q, baseline = m_baseline;
    int reduced = 0;
    // Both shots must go through the same reduction, by the driver if there is one and otherwise
    // by the shared calculation with the same scale and orientation. With neither a driver nor a
    // station point, reduced stays 0 and the computation fails.
    if (t) {
        reduced = t->ComputePointFromShot(s1, &q, 0, &o) == 1 && t->ComputePointFromShot(s2, &baseline, 0, &o) == 1;
    } else if (const Pnt* st = o.GetStationPnt()) {
        ShotReduction reduction;
        reduction.scale = scale;
        const int fromSouth = u && u->GetDirection(0) == DIR_ReversedAzimuth ? 1 : 0;
        reduced = shotcalc_pntFromShot(o.GetOrientationCorrection(), fromSouth, *st, m_height, s1, q, reduction) == 1
                  && shotcalc_pntFromShot(o.GetOrientationCorrection(), fromSouth, *st, m_height, s2, baseline,
                                          reduction)
                         == 1;
    }
    if (!reduced) {
        deleteCreated();
        restorePrevious();
        return 0;
    }
    // The length runs between the two reduced positions, not from the entered origin, so both ends
    // carry the same reduction.
    const double plan = dist(q, baseline, 1);
    const double rise = defined(baseline.GetZ()) && defined(q.GetZ()) ? baseline.GetZ() - q.GetZ() : 0.0;
    // A slope length in space: a plan distance of 4 with a rise of 3 gives 5. If either elevation
    // is undefined the rise is 0 and the plan distance remains.
    m_baselineLength = std::sqrt(plan * plan + rise * rise);
    m_lengthText = lengthText(m_baselineLength);
    // From here a set-up exists that this dialog made itself. Without clearing the flag, the next
    // showing could ask whether to replace it.
    m_firstShow = 0;
    if (storePoint(baseline) != 1) {
        deleteCreated();
        restorePrevious();
        return 0;
    }
    m_baseline = baseline;
    // A check made against an earlier baseline says nothing about the new length, so its result is
    // dropped; finish() then notes the check as not measured until it is repeated.
    m_checkDone = 0;
    m_diffText.clear();
    m_page = 2;
    if (GetSafeHwnd())
        showPage(2);
    return 1;
}

// Deletes only what storePoint() listed and then empties the list, so a second call does nothing.
// An ID that can no longer be found is skipped.
void COccupyRoomDlg::deleteCreated()
{
    CSvPnts* points = pointStore();
    for (const QString& id : m_created)
        if (CgPoint* p = points ? points->FindPoint(id) : nullptr)
            points->DeletePoint(p, 0);
    m_created.clear();
}

// Puts back the set-up, the driver's target height and the next point ID as they were before the
// first computation. Without a saved state it does nothing, so it can be called on every Cancel.
// Callers delete the created points first, so that the IDs offered again are really free.
void COccupyRoomDlg::restorePrevious()
{
    if (!m_savedSetup)
        return;
    if (TraverseCtrl* ctrl = TraverseCtrl::Current()) {
        ctrl->GetCurrentOrientation() = m_previous;
        ctrl->DrawSetup();
    }
    if (T2* t = driver())
        t->SetTargetHeight(m_previousHeightMetres, 4);
    // The IDs this set-up took are free again.
    if (TraverseCtrl* ctrl = TraverseCtrl::Current()) {
        // If no next ID was held before, there is no text to put back, so the controller is told
        // to reset it instead.
        if (m_previousNextId.isEmpty())
            ctrl->ResetNextPointId();
        else
            ctrl->SetNextPointIdText(m_previousNextId, 0, 1);
    }
    m_savedSetup = false;
}

// ---- dialog --------------------------------------------------------------------------

std::vector<CWnd*> COccupyRoomDlg::controls()
{
    std::vector<CWnd*> out;
    for (CStaticEx& l : m_labels1)
        out.push_back(&l);
    for (CStaticEx& l : m_labels2)
        out.push_back(&l);
    for (CStaticEx& l : m_labels3)
        out.push_back(&l);
    out.insert(out.end(), {&m_axis, &m_heightEdit, &m_lengthValue, &m_diffValue, &m_checkEdit, &m_checkButton,
                           &m_storeCheck});
    for (int i = 0; i < 3; ++i)
        out.insert(out.end(), {&m_originEdit[i], &m_stationValue[i], &m_idValue[i], &m_descEdit[i], &m_codeButton[i]});
    return out;
}

BOOL COccupyRoomDlg::OnInitDialog()
{
    // The dialog is shown again after each Measure: the controls of the
    // last showing may still wait for their deletion.
    for (CWnd* w : controls())
        if (w->GetWidget())
            w->DestroyWindow();
    SetHelpPage(QString::fromLatin1(kHelp));
    SetButtonLayout(m_page == 1 ? 3 : 1);
    SetLeftButton(CLoadStr(kTextOk), kImageOk, kImageOkDisabled);
    SetMiddleButton(CLoadStr(kTextMeasure), 0, 0);
    SetRightButton(GetAltRightButtonText(), -1, -1);

    for (int i = 0; i < 6; ++i)
        m_labels1[i].Create(this, CRect(), 0, CLoadStr(kLabels1[i]));
    for (int i = 0; i < 8; ++i)
        m_labels2[i].Create(this, CRect(), 0, CLoadStr(kLabels2[i]));
    for (int i = 0; i < 6; ++i)
        m_labels3[i].Create(this, CRect(), 0, CLoadStr(kLabels3[i]));
    m_axis.Create(this, CRect(), IdAxis, QString());
    m_heightEdit.Create(this, CRect(), IdHeight);
    const UINT originIds[3] = {IdOriginE, IdOriginN, IdOriginZ};
    for (int i = 0; i < 3; ++i)
        m_originEdit[i].Create(this, CRect(), originIds[i]);
    const UINT stationIds[3] = {IdStationE, IdStationN, IdStationZ};
    for (int i = 0; i < 3; ++i)
        m_stationValue[i].Create(this, CRect(), stationIds[i]);
    m_lengthValue.Create(this, CRect(), IdBaselineLength);
    m_diffValue.Create(this, CRect(), IdDifference);
    m_checkEdit.Create(this, CRect(), IdCheckDistance);
    const UINT idIds[3] = {IdStationId, IdOriginId, IdBaselineId};
    const UINT descIds[3] = {IdStationDesc, IdOriginDesc, IdBaselineDesc};
    for (int i = 0; i < 3; ++i) {
        m_idValue[i].Create(this, CRect(), idIds[i]);
        m_descEdit[i].Create(this, CRect(), descIds[i]);
    }
    CXGDialog::OnInitDialog();
    m_checkButton.Initialize(this, IdCheck, 0, CLoadStr(kTextCheck), 0, 32, 1);
    m_checkButton.SetWindowText(CLoadStr(kTextCheck));
    const UINT codeIds[3] = {IdStationCode, IdOriginCode, IdBaselineCode};
    for (int i = 0; i < 3; ++i) {
        m_codeButton[i].Initialize(this, codeIds[i], 0, CLoadStr(kTextCode), 0, 32, 1);
        m_codeButton[i].SetWindowText(CLoadStr(kTextCode));
    }
    m_storeCheck.Initialize(this, IdStoreBaseline, 0, CLoadStr(kTextStoreBaseline), 1, 32, 1);
    m_storeCheck.SetCheckStyle(true);
    m_storeCheck.SetWindowText(CLoadStr(kTextStoreBaseline));

    TraverseCtrl* ctrl = TraverseCtrl::Current();
    // Asked only on the first showing after a reset or construction, and only if a set-up exists.
    // Declining closes the dialog before anything has been changed.
    if (ctrl && m_firstShow == 1 && ctrl->GetCurrentOrientation().IsSetUp(1)) {
        CPrompt prompt(GetTitle(), this, 4);
        if (prompt.AskYesNo(CLoadStr(kAskReplace)) != 1) {
            EndDialog(2);
            return FALSE;
        }
    }
    m_firstShow = 0;

    m_heightEdit.Init(CEditEx::StyleLimit256);
    for (CEditEx& e : m_originEdit)
        e.Init(CEditEx::StyleLimit256);
    m_checkEdit.Init(CEditEx::StyleLimit256);
    m_axis.ResetContent();
    for (int i = 0; i < 4; ++i)
        m_axis.AddString(CLoadStr(kAxisTexts + i));
    // The list is refilled on every showing, so the selection has to be set again from RoomAxis.
    // The list position is the axis number itself.
    m_axis.SetCurSel(RoomAxis);
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(defined(m_obs[0].GetSD()) && defined(m_obs[1].GetSD()) ? TRUE : FALSE);

    // Points already stored keep what they were stored with.
    if (m_created.isEmpty())
        loadDescriptions();
    RefreshFields();
    setPrompt(QString());
    requestLayout();
    return TRUE;
}

void COccupyRoomDlg::DoDataExchange(bool save)
{
    // Saving collects only the check distance, the descriptions and the tick box. Height and
    // origin are parsed as their fields lose the focus, in OnKillFocusValue().
    if (save) {
        m_checkText = m_checkEdit.GetWindowText();
        Pnt* pnts[3] = {&m_station, &m_origin, &m_baseline};
        for (int i = 0; i < 3; ++i)
            pnts[i]->SetDesc(m_descEdit[i].GetWindowText());
        m_storeBaseline = m_storeCheck.GetCheck() ? 1 : 0;
        return;
    }
    m_heightEdit.SetWindowText(lengthText(m_height));
    m_originEdit[0].SetWindowText(lengthText(m_origin.GetX()));
    m_originEdit[1].SetWindowText(lengthText(m_origin.GetY()));
    m_originEdit[2].SetWindowText(lengthText(m_origin.GetZ()));
    m_stationValue[0].SetWindowText(lengthText(m_station.GetX()));
    m_stationValue[1].SetWindowText(lengthText(m_station.GetY()));
    m_stationValue[2].SetWindowText(lengthText(m_station.GetZ()));
    m_lengthValue.SetWindowText(m_lengthText);
    m_diffValue.SetWindowText(m_diffText);
    m_checkEdit.SetWindowText(m_checkText);
    const Pnt* pnts[3] = {&m_station, &m_origin, &m_baseline};
    for (int i = 0; i < 3; ++i) {
        m_idValue[i].SetWindowText(pnts[i]->GetIdTxt());
        m_descEdit[i].SetWindowText(pnts[i]->GetDesc());
    }
    m_storeCheck.SetCheck(m_storeBaseline);
}

void COccupyRoomDlg::RefreshFields()
{
    if (GetSafeHwnd())
        DoDataExchange(false);
}

Pnt* COccupyRoomDlg::pointOf(UINT descId)
{
    switch (descId) {
    case IdStationDesc: case IdStationCode: return &m_station;
    case IdOriginDesc: case IdOriginCode: return &m_origin;
    case IdBaselineDesc: case IdBaselineCode: return &m_baseline;
    default: return nullptr;
    }
}

// Parses the field just left and then redraws the fields, so the user sees the value as it was
// understood.
void COccupyRoomDlg::OnKillFocusValue(UINT id)
{
    switch (id) {
    case IdHeight: m_height = parseLength(m_heightEdit.GetWindowText()); break;
    case IdOriginE: m_origin.SetX(parseLength(m_originEdit[0].GetWindowText())); break;
    case IdOriginN: m_origin.SetY(parseLength(m_originEdit[1].GetWindowText())); break;
    case IdOriginZ: m_origin.SetZ(parseLength(m_originEdit[2].GetWindowText())); break;
    // Leaving any other field must not reach the refresh below: it would overwrite a check
    // distance just typed with the older m_checkText.
    default: return;
    }
    RefreshFields();
}

void COccupyRoomDlg::OnAxisChanged()
{
    const int sel = m_axis.GetCurSel();
    // No selection comes back as a negative index and leaves the axis as it was. A new axis is
    // used by the next compute(); it does not turn points already stored.
    if (sel >= 0 && sel < 4)
        RoomAxis = sel;
}

void COccupyRoomDlg::OnDescriptionChanged(UINT id)
{
    Pnt* p = pointOf(id);
    // Index 2 is also what an unrelated ID would give, but pointOf() returns null for those, so
    // the test on p keeps it from being used.
    const int i = id == IdStationDesc ? 0 : id == IdOriginDesc ? 1 : 2;
    if (p)
        p->SetDesc(m_descEdit[i].GetWindowText());
}

void COccupyRoomDlg::OnCodeLookup(UINT id)
{
    // Typed text is fetched first, both to look up what is in the field now and because the
    // refresh at the end rewrites the fields from the members.
    DoDataExchange(true);
    Pnt* p = pointOf(id);
    if (!p || !host().translateAutomapCode)
        return;
    QString code = p->GetDesc();
    if (host().translateAutomapCode(code) == 1)
        p->SetDesc(code);
    RefreshFields();
}

void COccupyRoomDlg::OnStoreBaselineChanged()
{
    m_storeBaseline = m_storeCheck.GetCheck() ? 1 : 0;
    if (host().setStoreBaselinePnt)
        host().setStoreBaselinePnt(m_storeBaseline);
}

void COccupyRoomDlg::OnMeasure()
{
    setPrompt(CLoadStr(kPromptOrigin));
    setBar(21);
    // The next two shots form a fresh pair. Points of an earlier computation stay for now;
    // compute() replaces them once the new pair can be solved.
    m_count = 0;
    EndDialog(ResultMeasure);
}

void COccupyRoomDlg::OnCheckDistance()
{
    DoDataExchange(true);
    if (m_checkText.trimmed().isEmpty())
        return;
    // Calculated minus measured: 5.000 against a taped 4.990 gives 0.010, so a positive difference
    // means the calculated baseline is the longer one.
    m_difference = m_baselineLength - parseLength(m_checkText);
    m_diffText = lengthText(m_difference);
    m_checkDone = 1;
    RefreshFields();
}

// From page 1 or 2, OK only moves on to the points page; from page 3 it makes the set-up final.
void COccupyRoomDlg::OnOK()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (m_page != 3) {
        // The points page is shown for editing; the next OK finishes.
        if (ctrl && ctrl->GetUseAssistantOnOpen() && host().setAssistantDone)
            host().setAssistantDone();
        showPage(3);
        RefreshFields();
        return;
    }
    if (GetSafeHwnd())
        DoDataExchange(true);
    finish();
    EndDialog(2);
}

// Writes the edited descriptions into the stored points and keeps them as defaults for the next
// set-up. It relies on m_created, so finish() has to call it before that list is cleared.
void COccupyRoomDlg::applyDescriptions()
{
    CSvPnts* points = pointStore();
    Pnt* pnts[3] = {&m_station, &m_origin, &m_baseline};
    for (Pnt* p : pnts) {
        // Only the points this set-up stored are touched.
        if (!points || !m_created.contains(p->GetIdTxt()))
            continue;
        if (CgPoint* stored = points->FindPoint(p->GetIdTxt())) {
            // Starts from the point as the store holds it and changes only the description, so its
            // coordinates are not replaced by the dialog's copy.
            Pnt updated = stored->getPnt();
            updated.SetDesc(p->GetDesc());
            points->AddPoint(&updated, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0);
        }
    }
    if (host().setDefaultDescription)
        for (int i = 0; i < 3; ++i)
            host().setDefaultDescription(i, pnts[i]->GetDesc());
}

// Makes the provisional set-up final: descriptions, backsight point, raw notes, then the set-up
// record, and after that the map and the measurement mode. The notes come before
// WriteCurrentSetup(), so in the raw file they stand ahead of the set-up they explain.
void COccupyRoomDlg::finish()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    applyDescriptions();
    const QString axis = CLoadStr(kAxisTexts + std::clamp(RoomAxis, 0, 3));
    COrientate* o = ctrl ? &ctrl->GetCurrentOrientation() : nullptr;
    if (o)
        o->SetBacksightPoint(m_origin.GetIdTxt());
    CTDSRaw* raw = rawFile();
    if (raw) {
        raw->WriteNote(CLoadStr(kNoteRoomSetup));
        raw->WriteNote(CLoadStr(kNoteAxis) + axis);
    }
    // With the box cleared the set-up has no backsight point, though its azimuth and shot stay,
    // and the baseline notes and the two point records are left out. The points compute() stored
    // are not deleted here.
    if (m_storeBaseline == 0) {
        if (o)
            o->BacksightPoint = nullptr;
    } else if (raw) {
        if (m_checkDone) {
            raw->WriteNote(QStringLiteral("Calculated Baseline Length (3D): %1").arg(m_lengthText));
            raw->WriteNote(QStringLiteral("Measured Distance Check: %1").arg(m_checkText));
            raw->WriteNote(QStringLiteral("Measured Difference: %1").arg(m_diffText));
        } else {
            raw->WriteNote(QStringLiteral("Calculated Baseline Length (3D): N/A"));
            raw->WriteNote(QStringLiteral("Measured Distance Check - Not Measured"));
            raw->WriteNote(QStringLiteral("Measured Difference - N/A"));
        }
        raw->WriteNote(QStringLiteral("N %1,E %2,EL%3,--Origin Pnt")
                           .arg(fixed(m_origin.GetY(), 4), fixed(m_origin.GetX(), 4), fixed(m_origin.GetZ(), 4)));
        const char* ends[2] = {"--Pnt for Origin", "--Pnt on Baseline"};
        for (int i = 0; i < 2; ++i) {
            const Shot& s = m_obs[i];
            raw->WriteNote(QStringLiteral("HI%1,HR%2,AR%3,ZE%4,SD%5,%6")
                               .arg(fixed(m_height, 3), fixed(defined(s.GetTH()) ? s.GetTH() : 0.0, 3),
                                    raw->FormatAngle(s.GetHA()), raw->FormatAngle(s.GetZA()), fixed(s.GetSD(), 4),
                                    QString::fromLatin1(ends[i])));
        }
        raw->WriteSPRecord(m_origin);
        raw->WriteSPRecord(m_baseline);
    }
    if (raw)
        raw->WriteCurrentSetup();
    if (ctrl)
        ctrl->DrawSetup();
    if (host().runMeasurementMode)
        host().runMeasurementMode(2, QString());
    if (host().fitMapToExtents)
        host().fitMapToExtents();
    // The set-up stands: nothing of it is taken back any more.
    m_created.clear();
    // With both cleared, a later Cancel or computation leaves these points alone, and the next
    // computation saves this set-up as the one to go back to.
    m_savedSetup = false;
}

// Takes back points, set-up, target height and next ID, on whichever page it is pressed. It ends
// with the same result as a finished OK, so the caller cannot tell the two apart by that value.
void COccupyRoomDlg::OnCancel()
{
    deleteCreated();
    restorePrevious();
    EndDialog(2);
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (ctrl && ctrl->GetUseAssistantOnOpen() && host().setAssistantDone)
        host().setAssistantDone();
}

BOOL COccupyRoomDlg::OnCommand(UINT id)
{
    switch (id) {
    case XGDlg::IdMiddle: OnMeasure(); return TRUE;
    case IdCheck: OnCheckDistance(); return TRUE;
    case IdStationCode: case IdOriginCode: case IdBaselineCode: OnCodeLookup(id); return TRUE;
    case IdStoreBaseline: OnStoreBaselineChanged(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT COccupyRoomDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Notifications sent while the controls are still being created are passed over, so
    // half-filled fields cannot overwrite the members.
    if (message == WM_COMMAND && IsInitialised()) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == EN_KILLFOCUS)
            OnKillFocusValue(id);
        // Descriptions follow every keystroke as well as the loss of focus, so the point has the
        // current text whichever event comes last.
        if ((code == EN_KILLFOCUS || code == EN_CHANGE)
            && (id == IdStationDesc || id == IdOriginDesc || id == IdBaselineDesc))
            OnDescriptionChanged(id);
        if (id == IdAxis && code == CBN_SELCHANGE)
            OnAxisChanged();
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void COccupyRoomDlg::showPage(int page)
{
    m_page = page;
    // Without a window the page number is only remembered; OnInitDialog() and layout() pick it up
    // at the next showing.
    if (!GetSafeHwnd())
        return;
    if (GetButtonLayout() != (page == 1 ? 3 : 1)) {
        SetButtonLayout(page == 1 ? 3 : 1);
        RefreshButtons();
    }
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(defined(m_obs[0].GetSD()) && defined(m_obs[1].GetSD()) ? TRUE : FALSE);
    requestLayout();
    Invalidate();
}

void COccupyRoomDlg::layout()
{
    // Every control not on the current page is hidden.
    auto show = [](CWnd& w, bool on) { w.ShowWindow(on ? SW_SHOW : SW_HIDE); };
    const bool p1 = m_page == 1, p2 = m_page == 2, p3 = m_page == 3;
    for (CStaticEx& l : m_labels1)
        show(l, p1);
    show(m_axis, p1);
    show(m_heightEdit, p1);
    for (CEditEx& e : m_originEdit)
        show(e, p1);
    for (CStaticEx& l : m_labels2)
        show(l, p2);
    for (CStaticEx& v : m_stationValue)
        show(v, p2);
    show(m_lengthValue, p2);
    show(m_diffValue, p2);
    show(m_checkEdit, p2);
    show(m_checkButton, p2);
    for (CStaticEx& l : m_labels3)
        show(l, p3);
    for (int i = 0; i < 3; ++i) {
        show(m_idValue[i], p3);
        show(m_descEdit[i], p3);
        show(m_codeButton[i], p3);
    }
    show(m_storeCheck, p3);

    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(2);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + vgap;
    // Row counts of the pages: 6 is axis, height, a heading and three coordinates; 8 is two
    // headings, three coordinates, length, check and difference; 7 is two rows for each of three
    // points plus the tick box. A row added to a page must be counted here, or the last one runs
    // into the button bar.
    const int rows = p1 ? 6 : p2 ? 8 : 7;
    const int avail = client.bottom - GetButtonBarHeight() - top;
    // Rows shrink to fit a low window: 176 pixels for 8 rows with a gap of 2 give 176 / 8 - 2 =
    // 20. The outer limit keeps the height at 1 or more when there is no room at all.
    const int row = std::max(1, std::min(DlgScaleY(24), avail / rows - vgap));
    const int labelW = std::min(DlgScaleX(130), width * 2 / 5);
    const int fieldLeft = left + labelW + gap;
    const int fieldW = width - labelW - gap;
    const int buttonW = std::min(DlgScaleX(70), width / 4);
    auto next = [&] { top += row + vgap; };
    if (p1) {
        placeLabel(m_labels1[0], left, top, labelW, row);
        // The box sits centred in its row; its list drops over the rows below.
        const int box = m_axis.GetWidget() ? std::min(row, m_axis.GetWidget()->sizeHint().height()) : row;
        m_axis.PlaceWindow(fieldLeft, top + (row - box) / 2, fieldW, row * 5);
        next();
        placeLabel(m_labels1[1], left, top, labelW, row);
        m_heightEdit.MoveWindow(fieldLeft, top, fieldW, row);
        next();
        placeLabel(m_labels1[2], left, top, width, row);
        next();
        for (int i = 0; i < 3; ++i) {
            placeLabel(m_labels1[3 + i], left, top, labelW, row);
            m_originEdit[i].MoveWindow(fieldLeft, top, fieldW, row);
            next();
        }
    } else if (p2) {
        placeLabel(m_labels2[0], left, top, width, row);
        next();
        for (int i = 0; i < 3; ++i) {
            placeLabel(m_labels2[1 + i], left, top, labelW, row);
            placeLabel(m_stationValue[i], fieldLeft, top, fieldW, row);
            next();
        }
        placeLabel(m_labels2[4], left, top, labelW, row);
        placeLabel(m_lengthValue, fieldLeft, top, fieldW, row);
        next();
        // The labels are not placed in table order: entry 7 is the heading above the measured
        // distance and the difference, which are entries 5 and 6.
        placeLabel(m_labels2[7], left, top, width, row);
        next();
        placeLabel(m_labels2[5], left, top, labelW, row);
        m_checkEdit.MoveWindow(fieldLeft, top, fieldW - buttonW - gap, row);
        m_checkButton.MoveWindow(fieldLeft + fieldW - buttonW, top, buttonW, row);
        next();
        placeLabel(m_labels2[6], left, top, labelW, row);
        placeLabel(m_diffValue, fieldLeft, top, fieldW, row);
    } else {
        for (int i = 0; i < 3; ++i) {
            placeLabel(m_labels3[2 * i], left, top, labelW, row);
            placeLabel(m_idValue[i], fieldLeft, top, fieldW, row);
            next();
            placeLabel(m_labels3[2 * i + 1], left, top, labelW, row);
            m_descEdit[i].MoveWindow(fieldLeft, top, fieldW - buttonW - gap, row);
            m_codeButton[i].MoveWindow(fieldLeft + fieldW - buttonW, top, buttonW, row);
            next();
        }
        m_storeCheck.MoveWindow(left, top, width, row);
    }
}
