/*
 * Keeps the list of points a traverse has run through and lets the user define what it closes on.
 * Opening the dialog replays the raw file. StartTraverse and AddTraverseShot build the list and
 * the running length and leg count in the station state, which this code shares with the closure
 * dialog. The dialog then proposes closing points near the current station and foresight, and
 * every later edit or mode change goes through RefreshClosure, which brings the state and the
 * controls into line. The replay has to come before the proposals, since they are measured from
 * the positions it leaves behind.
 */
#include "setup/TravDefineDlg.h"

#include <algorithm>

#include "design/CgPointsQV.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "setup/SetupCommon.h"
#include "setup/TravCloseDlg.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/DialogHost.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

constexpr int kTitle = 25915;
constexpr int kCloseButton = 25916;
constexpr int kPickStationText = 25918;
constexpr int kPickReferenceText = 25919;
constexpr int kStationLabel = 25920;
constexpr int kForesightLabel = 25921;
constexpr int kModeTexts[3] = {92520, 92521, 92522};
constexpr int kAzimuthLabel = 92523;
constexpr int kPickImage = 633;
constexpr const char* kHelp = "traverse_report.htm";
constexpr int kLineColour = 5;
constexpr int kDashed = 1;
// Drawing and clearing must use the same group, or OnCancel would leave the traverse lines on the
// map.
constexpr int kLineGroup = 0;

// A point counts as set when it names or places a point.
bool isSet(const Pnt& p) { return !p.GetIdTxt().isEmpty() || p.HasXY(); }
// Points match by name alone, and two unnamed points never match, so a freshly cleared station or
// foresight equals nothing.
bool samePoint(const Pnt& a, const Pnt& b) { return !a.GetIdTxt().isEmpty() && a.GetIdTxt() == b.GetIdTxt(); }

CSvPnts* jobPoints() { return traverseHost().pointStore ? traverseHost().pointStore() : nullptr; }
NDCView* mapView() { return traverseHost().mapView ? traverseHost().mapView() : nullptr; }

// The application's controller is asked first, and the current TraverseCtrl only when that gives
// no orientation. The result can be null.
COrientate* controllerOrientation()
{
    if (CQVBaseApp* app = QVGetBaseApp())
        if (CTraverseCtrlBase* ctrl = app->GetTraverseCtrlBase())
            if (COrientate* o = ctrl->GetOrientation())
                return o;
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    return ctrl ? &ctrl->GetCurrentOrientation() : nullptr;
}

} // namespace

CTravDefineDlg::CTravDefineDlg(CWnd* parent) : CLayoutDialog(Template, parent) {}

CTravDefineDlg::~CTravDefineDlg() = default;

// Can be null, so callers test the result before using it.
DuzStat* CTravDefineDlg::state() const { return TraverseCtrl::CurrentStationState(); }

// ---- the list ---------------------------------------------------------------------------

void CTravDefineDlg::AddTravRec(const Pnt& point, const Shot* shot, int type)
{
    auto rec = std::make_unique<structTravRec>();
    rec->pnt = point;
    // Without an observation the record's shot keeps its default-constructed state.
    if (shot)
        rec->shot = *shot;
    rec->type = type;
    m_list.push_back(std::move(rec));
}

void CTravDefineDlg::StartTraverse()
{
    m_list.clear();
    DuzStat* s = state();
    COrientate* o = controllerOrientation();
    if (!s || !o || o->IsSetUp(0) != 1)
        return;
    const Pnt* station = o->GetStationPnt();
    const Pnt* backsight = o->GetBacksightPnt();
    if (!station)
        return;
    s->travStart = *station;
    // The else branch matters: a backsight left from an earlier traverse would otherwise pass the
    // isSet test below and enter the new list.
    if (backsight)
        s->travStartBacksight = *backsight;
    else
        s->travStartBacksight.InitPnt();
    s->curStation = *station;
    s->travLength = 0.0;
    s->travLegs = 0;
    s->travCount += 1;
    // The backsight goes in ahead of the start station, so the list reads in the direction of
    // travel. When there is no backsight, the start station is the first record.
    if (isSet(s->travStartBacksight))
        AddTravRec(s->travStartBacksight, nullptr, TravStartBacksight);
    AddTravRec(s->travStart, nullptr, TravStartStation);
}

void CTravDefineDlg::ResetForReplay()
{
    DuzStat* s = state();
    if (!s)
        return;
    s->travCount = 0;
    s->travStart.InitPnt();
    s->travStartBacksight.InitPnt();
    s->curStation.InitPnt();
    s->curForesight.InitPnt();
    // Only the first replay after the list was made starts without a
    // closing definition; later ones keep what the user set.
    if (m_resets == 0) {
        s->closeStation.InitPnt();
        s->closeRef.InitPnt();
        m_resets = 1;
    }
}

// Decides by name what an observation from this station means. If it was the current foresight,
// the traverse has moved forward one leg; if it is still the current station, nothing changes;
// anything else begins a new traverse. Example: at A with foresight B 100 away, a call with B adds
// 100 to the length, 1 to the legs and B to the list.
void CTravDefineDlg::AddTraverseShot(const Pnt& station)
{
    DuzStat* s = state();
    if (!s)
        return;
    if (samePoint(station, s->curForesight)) {
        const double leg = hdist(s->curForesightShot);
        // An undefined distance must not reach the sum, which it would spoil for all later legs.
        // The leg itself still counts and its point is still listed.
        if (defined(leg))
            s->travLength += leg;
        s->travLegs += 1;
        AddTravRec(s->curForesight, nullptr, TravStation);
    } else if (!samePoint(station, s->curStation)) {
        StartTraverse();
    }
}

// Points come in traverse order. The current foresight is not among them until it has been
// occupied.
QList<Pnt> CTravDefineDlg::Points() const
{
    QList<Pnt> out;
    for (const auto& rec : m_list)
        out << rec->pnt;
    return out;
}

// Only the station state changes here; the edits show the pick after the next refresh or opening.
// A null argument leaves that side of the definition as it was.
void CTravDefineDlg::SetPickedPoints(const Pnt* station, const Pnt* reference)
{
    DuzStat* s = state();
    if (!s)
        return;
    if (station)
        s->closeStation = *station;
    if (reference)
        s->closeRef = *reference;
}

Pnt CTravDefineDlg::FindNearestOtherPoint(const Pnt& reference, double radius) const
{
    CSvPnts* points = jobPoints();
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    if (!group || !reference.HasXY())
        return Pnt();
    Pnt best;
    double bestDistance = 0.0;
    bool found = false;
    const NameMap& map = group->GetNameMap().map();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto* point = dynamic_cast<CgPoint*>(it.value());
        // The reference would find itself at distance zero, so its own name is skipped.
        if (!point || it.key() == reference.GetIdTxt())
            continue;
        const Pnt p = point->getPnt();
        const double d = dist(reference, p, 1);
        if (!defined(d))
            continue;
        // The strict comparison keeps the first of two equally distant points, in the map's order.
        if (!found || d < bestDistance) {
            best = p;
            bestDistance = d;
            found = true;
        }
    }
    // The radius is tested once, against the nearest point. With a radius of 3, candidates at 2
    // and 5 give the one at 2, a single candidate at 5 gives a cleared point, and one at exactly 3
    // still qualifies.
    if (!found || bestDistance > radius)
        return Pnt();
    return best;
}

// ---- the dialog -------------------------------------------------------------------------

BOOL CTravDefineDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTitle));
    SetLeftButton(CLoadStr(kCloseButton), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QString::fromLatin1(kHelp));
    const UINT modeIds[3] = {IdModeStationReference, IdModeClosingPoint, IdModeStationAzimuth};
    for (int i = 0; i < 3; ++i) {
        m_radio[i].Create(this, CRect(), modeIds[i]);
        m_radio[i].SetWindowText(CLoadStr(kModeTexts[i]));
    }
    m_stationLabel.Create(this, CRect(), IdStationLabel, QString());
    m_foresightLabel.Create(this, CRect(), IdForesightLabel, QString());
    m_azimuthLabel.Create(this, CRect(), IdAzimuthLabel, CLoadStr(kAzimuthLabel));
    m_station.Create(this, CRect(), IdStation);
    m_reference.Create(this, CRect(), IdReference);
    m_azimuth.Create(this, CRect(), IdAzimuth);
    CXGDialog::OnInitDialog();

    m_pickStation.Initialize(this, IdPickStation, kPickImage, CLoadStr(kPickStationText), 0, 32, 1);
    m_pickStation.SetWindowText(CLoadStr(kPickStationText));
    m_pickReference.Initialize(this, IdPickReference, kPickImage, CLoadStr(kPickReferenceText), 0, 32, 1);
    m_pickReference.SetWindowText(CLoadStr(kPickReferenceText));
    m_azimuth.Init(CEditEx::StyleLimit256);
    m_station.Init(CEditEx::StyleLimit256);
    m_reference.Init(CEditEx::StyleLimit256);

    // The replay rebuilds the list and the traverse fields of the station
    // state; the edits' focus loss must not write into them meanwhile.
    m_ignoreFocus = true;
    if (CTDSRaw* raw = traverseHost().rawFile ? traverseHost().rawFile() : nullptr)
        raw->ProcessRawFile(RawReplayPlain, QString(), 1);
    m_ignoreFocus = false;

    DuzStat* s = state();
    const bool atStation = s && isSet(s->curStation);
    if (atStation) {
        m_stationLabelText = CLoadStr(kStationLabel).arg(s->curStation.GetIdTxt());
        m_foresightLabelText = CLoadStr(kForesightLabel).arg(s->curForesight.GetIdTxt());
    } else {
        m_stationLabelText.clear();
        m_foresightLabelText.clear();
    }
    m_stationLabel.SetWindowText(m_stationLabelText);
    m_foresightLabel.SetWindowText(m_foresightLabelText);
    // The closure can be started only when the replay ended with a current station.
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(atStation ? TRUE : FALSE);

    if (s) {
        CSurveyUtility* u = setupcommon::units();
        // The search compares job coordinates, so the radius must be in the job's unit: 3 metres
        // become about 9.84 in a job in feet. Without a unit converter the figure is used
        // unchanged.
        const double radius = u ? u->ConvertDistance(SearchRadiusMetres, UL_Metre, UL_Job) : SearchRadiusMetres;
        // Proposals fill only what is still unset, so a typed or picked closing point survives
        // reopening the dialog.
        if (!isSet(s->closeRef))
            s->closeRef = FindNearestOtherPoint(s->curForesight, radius);
        if (!isSet(s->closeStation))
            s->closeStation = FindNearestOtherPoint(s->curStation, radius);
        m_referenceText = s->closeRef.GetIdTxt();
        m_stationText = s->closeStation.GetIdTxt();
        m_azimuthText = setupcommon::angleText(s->closeAzimuth, 1);
    }
    pushTexts();
    SetMode(m_mode);
    requestLayout();
    return TRUE;
}

void CTravDefineDlg::pushTexts()
{
    // The flag is cleared on return whatever it was before, so a caller that needs the guard
    // longer must set it again.
    m_ignoreFocus = true;
    if (m_reference.GetSafeHwnd())
        m_reference.SetWindowText(m_referenceText);
    if (m_station.GetSafeHwnd())
        m_station.SetWindowText(m_stationText);
    if (m_azimuth.GetSafeHwnd())
        m_azimuth.SetWindowText(m_azimuthText);
    m_ignoreFocus = false;
}

void CTravDefineDlg::showModeControls()
{
    if (!GetSafeHwnd())
        return;
    const bool byPoints = m_mode != ModeStationAzimuth;
    m_reference.ShowWindow(byPoints ? SW_SHOW : SW_HIDE);
    m_pickReference.ShowWindow(byPoints ? SW_SHOW : SW_HIDE);
    m_azimuth.ShowWindow(byPoints ? SW_HIDE : SW_SHOW);
    m_azimuthLabel.ShowWindow(byPoints ? SW_HIDE : SW_SHOW);
}

void CTravDefineDlg::SetMode(int mode)
{
    // Out-of-range modes are clamped, which keeps the radio index valid. Modes 0 and 2 share
    // closing type 4 and only mode 1 gives 5, so the type alone can't tell which mode was chosen.
    m_mode = std::clamp(mode, int(ModeStationReference), int(ModeStationAzimuth));
    if (DuzStat* s = state())
        s->closeType = m_mode == ModeClosingPoint ? 5 : 4;
    showModeControls();
    RefreshClosure();
}

void CTravDefineDlg::RefreshClosure()
{
    for (int i = 0; i < 3; ++i)
        if (m_radio[i].GetSafeHwnd())
            m_radio[i].SetCheck(i == m_mode ? 1 : 0);
    DuzStat* s = state();
    if (!s)
        return;
    CSvPnts* points = jobPoints();
    const bool byPoints = m_mode != ModeStationAzimuth;
    CgPoint* reference = points && !s->closeRef.GetIdTxt().isEmpty() ? points->FindPoint(s->closeRef.GetIdTxt()) : nullptr;
    // A reference that is no job point keeps the id as typed and what it held.
    if (reference && byPoints)
        s->closeRef = reference->getPnt();
    m_referenceText = s->closeRef.GetIdTxt();
    CgPoint* station =
        points && !s->closeStation.GetIdTxt().isEmpty() ? points->FindPoint(s->closeStation.GetIdTxt()) : nullptr;
    // Unlike the reference, a station name that is not in the job is dropped, and its edit goes
    // blank.
    if (station)
        s->closeStation = station->getPnt();
    else
        s->closeStation.InitPnt();
    m_stationText = s->closeStation.GetIdTxt();
    // In the point modes the azimuth is derived from station to reference and replaces whatever
    // the edit held. In azimuth mode the entered value stands.
    if (byPoints)
        s->closeAzimuth = azm(s->closeStation, s->closeRef);
    m_azimuthText = defined(s->closeAzimuth) ? setupcommon::angleText(s->closeAzimuth, 1) : QString();
    pushTexts();
}

void CTravDefineDlg::OnKillFocusEdit()
{
    if (m_ignoreFocus)
        return;
    DuzStat* s = state();
    if (!s)
        return;
    // All three edits are read, whichever one lost focus. Setting just the names is enough,
    // because RefreshClosure then looks up the positions in the job.
    s->closeRef.SetIdTxt(m_reference.GetWindowText().trimmed());
    s->closeStation.SetIdTxt(m_station.GetWindowText().trimmed());
    s->closeAzimuth = setupcommon::parseDirection(m_azimuth.GetWindowText());
    RefreshClosure();
}

void CTravDefineDlg::DrawTraverse()
{
    NDCView* view = mapView();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    DuzStat* s = state();
    if (!model || m_list.empty())
        return;
    // Joins consecutive records, then the last one to the current foresight: three records give
    // two lines plus the closing one.
    for (size_t i = 0; i + 1 < m_list.size(); ++i)
        model->DrawConstructionLine(&m_list[i]->pnt, &m_list[i + 1]->pnt, kLineColour, kDashed, kLineGroup);
    if (s)
        model->DrawConstructionLine(&m_list.back()->pnt, &s->curForesight, kLineColour, kDashed, kLineGroup);
}

// The base handler is not called, so the dialog does not end. The closure works on this list
// through a pointer, which stays valid because the modal call returns before the list can go away.
void CTravDefineDlg::OnOK()
{
    // The closure runs over this list; the definition stays open.
    CTravCloseDlg close(this);
    close.SetList(&m_list);
    close.DoModal();
}

void CTravDefineDlg::OnCancel()
{
    if (NDCView* view = mapView()) {
        if (NDCModel* model = view->GetNdcModel())
            model->ClearConstructionLines(kLineGroup);
        view->SafeUpdate(0);
    }
    CXGDialog::OnCancel();
}

BOOL CTravDefineDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdModeStationReference: SetMode(ModeStationReference); return TRUE;
    case IdModeClosingPoint: SetMode(ModeClosingPoint); return TRUE;
    case IdModeStationAzimuth: SetMode(ModeStationAzimuth); return TRUE;
    case IdPickReference:
    case IdPickStation:
        // The lines are drawn before the dialog ends so that they are on the map while the user
        // picks. The result code tells the caller which point is wanted.
        DrawTraverse();
        EndDialog(id == IdPickReference ? ResultPickReference : ResultPickStation);
        return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CTravDefineDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Focus messages can arrive while the controls are still being created, hence the initialised
    // test. The edits are read first, and the message then goes on to the base class in every
    // case.
    if (message == WM_COMMAND && IsInitialised() && HIWORD(wParam) == EN_KILLFOCUS
        && (LOWORD(wParam) == IdReference || LOWORD(wParam) == IdStation || LOWORD(wParam) == IdAzimuth))
        OnKillFocusEdit();
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTravDefineDlg::layout()
{
    if (!GetSafeHwnd())
        return;
    // Seven rows: two labels, three radio buttons, the station, and one shared by reference and
    // azimuth. A new row needs this count raised.
    setupcommon::FormRows rows(*this, 7);
    setupcommon::placeLabel(m_stationLabel, rows.left, rows.top, rows.width, rows.row);
    rows.next();
    setupcommon::placeLabel(m_foresightLabel, rows.left, rows.top, rows.width, rows.row);
    rows.next();
    for (CRadioButton& r : m_radio) {
        r.MoveWindow(rows.left, rows.top, rows.width, rows.row);
        rows.next();
    }
    // Pick buttons name their edits: the closing station, then the
    // reference point, or the azimuth's label in its place.
    m_pickStation.MoveWindow(rows.left, rows.top, rows.labelW, rows.row);
    m_station.MoveWindow(rows.fieldLeft, rows.top, rows.fieldW, rows.row);
    rows.next();
    m_pickReference.MoveWindow(rows.left, rows.top, rows.labelW, rows.row);
    m_reference.MoveWindow(rows.fieldLeft, rows.top, rows.fieldW, rows.row);
    setupcommon::placeLabel(m_azimuthLabel, rows.left, rows.top, rows.labelW, rows.row);
    // Same rectangle as the reference edit, with no row advance between them. showModeControls
    // keeps just one of the two visible.
    m_azimuth.MoveWindow(rows.fieldLeft, rows.top, rows.fieldW, rows.row);
}
