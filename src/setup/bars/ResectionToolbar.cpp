/*
 * Runs a resection from a docked toolbar: the user names or picks a known point, a shot to it
 * arrives through AddShot, and m_resection solves the station from the observations collected.
 * Refresh is the common step after a change; it solves, then updates status text, buttons and map
 * sketch from that one result. OnAccept stores and logs the station and orients the instrument on
 * the backsight. Point and height input is handled only while this bar is active in resection
 * mode, and each StartBar begins with an empty set of observations.
 */
#include "setup/bars/ResectionToolbar.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "setup/ResectionDlg.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "setup/bars/SetupBarsHost.h"
#include "setup/orientation/StationSetup.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "totalstation/T2.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

const QString kSketch = QStringLiteral("resection");
constexpr int kBaseHeight = 82;
constexpr int kMaxWidth = 400;
constexpr int kTextPrompt = 15069;
constexpr int kTextPointLabel = 15071, kTextHeightLabel = 24160;
constexpr int kTextNoteStart = 24154, kTextPosition = 24155, kTextNoPosition = 24156;
constexpr int kTextHeight = 24157, kTextNoHeight = 24158, kTextPrecision = 24159;
constexpr int kStationImage = 2866;
constexpr int kTextShow = 15073, kTextAccept = 15074, kTextClose = 15075;
constexpr int kStoreMode = 1;
constexpr int kHeightKind = 4;

using baraccess::Scaled;

CSurveyUtility* JobUnits() { return setupBarsHost().Units(); }

QString length(double v)
{
    CSurveyUtility* u = JobUnits();
    return u ? u->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString::number(v);
}

void prompt(const QString& text)
{
    if (IFrameMapView* map = setupBarsHost().MapView())
        map->SetPromptText(text, 0);
}

// Both conditions count: edit messages can still arrive while another mode or bar has taken over,
// and they must not change this bar's state or the map prompt.
bool barActive(const CXGToolbar* bar)
{
    CSetupBarsHost& host = setupBarsHost();
    return host.FrameMode() == FrameModes::Resection && host.ActiveBar() == bar;
}

// Reports to the assistant only when the controller was opened with it. Closing reports as well as
// accepting, and so do the cancelled paths of OnAccept.
void setAssistantDoneWhenAsked()
{
    TraverseCtrl* ctrl = setupBarsHost().Traverse();
    if (ctrl && ctrl->GetUseAssistantOnOpen() && traverseHost().setAssistantDone)
        traverseHost().setAssistantDone();
}

} // namespace

CResectionToolbar::CResectionToolbar(DockEdge edge) : CXGToolbar(FrameBar::Resection, edge) {}

// The body runs before the members are destroyed, so the dialog goes first and the three buttons
// follow, whatever order the members are declared in.
CResectionToolbar::~CResectionToolbar()
{
    m_dialog.reset();
    m_show.reset();
    m_accept.reset();
    m_close.reset();
}

// Connects the commands once the base class has made the bar. The update handlers tie accept to a
// solved station and the list to at least one observation; they are run again from Refresh.
BOOL CResectionToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdAccept, [this] { OnAccept(); });
    MapCommand(IdShowObservations, [this] { OnShowObservations(); });
    MapCommand(IdClose, [this] { OnClose(); });
    MapUpdateCommand(IdAccept, [this](CCmdUI* ui) { ui->Enable(m_resection.GetResult() == 1); });
    MapUpdateCommand(IdShowObservations, [this](CCmdUI* ui) { ui->Enable(m_resection.GetCount() > 0); });
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CResectionToolbar::Thickness() const { return Scaled(kBaseHeight); }

// The base class starts the bar first, since Open creates child controls and sets the focus.
int CResectionToolbar::StartBar()
{
    const int r = CXGToolbar::StartBar();
    Open();
    return r;
}

// Called by Open on first use only; later starts reuse the controls, with m_controlsCreated as the
// mark.
void CResectionToolbar::CreateControls()
{
    struct Spec
    {
        // A reference to the member pointer, so the loop below fills m_show, m_accept and m_close
        // themselves.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int image, disabled, text;
    };
    const Spec buttons[] = {{m_show, IdShowObservations, 2888, 3218, kTextShow},
                            {m_accept, IdAccept, 559, 3219, kTextAccept},
                            {m_close, IdClose, 593, 0, kTextClose}};
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        // The caption stands in for a picture the image set lacks.
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), 0, 32, 1);
        s.button->SetWindowText(CLoadStr(s.text));
        // An id of 0 means no disabled picture; the close button needs none because its update
        // handler always enables it.
        if (s.disabled)
            s.button->SetDisabledImage(s.disabled);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    m_point = std::make_unique<CEditEx>();
    m_point->Create(this, CRect(), IdPoint);
    m_point->Init(CEditEx::StyleLimit256 | CEditEx::StylePointAny | CEditEx::StylePoint, this);
    AddControl(IdPoint, m_point.get());
    m_point->ShowWindow(SW_SHOW);
    m_height = std::make_unique<CEditEx>();
    m_height->Create(this, CRect(), IdHeight);
    m_height->Init(CEditEx::StyleLimit256, this);
    AddControl(IdHeight, m_height.get());
    m_height->ShowWindow(SW_SHOW);

    m_status = std::make_unique<CStaticEx>();
    m_status->Create(this, CRect(), IdStatus);
    AddControl(IdStatus, m_status.get());
    m_status->ShowWindow(SW_SHOW);
    auto label = [this](std::unique_ptr<CStatic>& c, UINT id, int text) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        c->SetWindowText(CLoadStr(text));
        AddControl(id, c.get());
        c->ShowWindow(SW_SHOW);
    };
    label(m_pointLabel, IdPointLabel, kTextPointLabel);
    label(m_heightLabel, IdHeightLabel, kTextHeightLabel);
    m_dialog = std::make_unique<CResectionDlg>(GetParent());
    // Set only after every control exists, because LayOut uses them without testing and OnSize
    // relies on this flag.
    m_controlsCreated = true;
    LayOut();
}

void CResectionToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_controlsCreated)
        LayOut();
}

// Places three rows of controls from the left edge. At a client size of 400 by 82 a row is (82 -
// 4) / 3 = 26 high and rows start at 0, 27 and 54; buttons are 140 wide, labels 157, and the
// fields start at 299 with 101 left. The show button is a square at the end of the status row.
void CResectionToolbar::LayOut()
{
    const CRect client = GetClientRect();
    const int width = std::min(client.Width(), Scaled(kMaxWidth));
    const int gap = 1;
    const int rowH = std::max(1, (client.Height() - 4) / 3);
    const int button = width * 35 / 100;
    const int label = width * 40 / 100 - 3;
    const int fieldX = button + gap + label + gap;
    const int fieldW = std::max(1, width - fieldX);
    m_status->MoveWindow(0, 0, std::max(1, width - rowH - gap), rowH);
    m_show->MoveWindow(width - rowH, 0, rowH, rowH);
    const int y2 = rowH + gap, y3 = 2 * (rowH + gap);
    m_accept->MoveWindow(0, y2, button, rowH);
    m_pointLabel->MoveWindow(button + gap, y2, label, rowH);
    m_point->MoveWindow(fieldX, y2, fieldW, rowH);
    m_close->MoveWindow(0, y3, button, rowH);
    m_heightLabel->MoveWindow(button + gap, y3, label, rowH);
    m_height->MoveWindow(fieldX, y3, fieldW, rowH);
}

// Handles the two edit fields. The point is looked up at each change, so a shot can be taken
// without leaving the field, whereas the height is read only on leaving it, as a half-typed number
// would be rewritten. While m_refreshing is set, the messages go to the base class alone.
LRESULT CResectionToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && !m_refreshing) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdPoint) {
            if (code == EN_SETFOCUS)
                OnPointFocus();
            else if (code == EN_CHANGE || code == EN_KILLFOCUS)
                OnPointChanged();
            return 0;
        }
        if (id == IdHeight) {
            if (code == EN_KILLFOCUS)
                OnHeightChanged();
            else if (code == EN_SETFOCUS && barActive(this))
                prompt(QString());
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

// Sets the text without triggering OnPointChanged, as m_refreshing masks the change message. A
// caller must therefore bring m_current into line itself.
void CResectionToolbar::SetPointText(const QString& text)
{
    if (!m_point)
        return;
    m_refreshing = true;
    m_point->SetWindowText(text);
    m_refreshing = false;
}

void CResectionToolbar::SetHeightText(const QString& text)
{
    if (!m_height)
        return;
    m_refreshing = true;
    m_height->SetWindowText(text);
    m_refreshing = false;
}

QString CResectionToolbar::HeightText() const { return m_height ? m_height->GetWindowText() : QString(); }

// Resets the bar for a new resection. Clearing m_storedName matters: otherwise a station with the
// same coordinates as the last one would count as already stored.
void CResectionToolbar::Open()
{
    if (!m_controlsCreated)
        CreateControls();
    m_resection.RemoveAll();
    m_current = nullptr;
    m_storedName.clear();
    SetPointText(QString());
    SetHeightText(length(m_resection.GetInstrumentHeight()));
    Refresh();
    if (m_point)
        m_point->SetFocus();
}

// Solve comes first because the button states and the sketch both read its result. The status is
// green for a solved station and red for anything else.
void CResectionToolbar::Refresh()
{
    const int result = m_resection.Solve();
    m_statusText = m_resection.GetMessage();
    m_statusColour = result == 1 ? Green : Red;
    if (m_status) {
        m_status->SetWindowText(m_statusText);
        m_status->SetTextColor(m_statusColour);
    }
    RunCommandUpdates();
    DrawSketch(0);
}

// Makes this bar the receiver of map picks, which come back through OnPickNotify, so a point can
// be clicked instead of typed.
void CResectionToolbar::OnPointFocus()
{
    if (!barActive(this))
        return;
    prompt(CLoadStr(kTextPrompt));
    setupBarsHost().SetMapOperator(2, this);
}

int CResectionToolbar::OnPickNotify(int code, const void* item, int, int)
{
    return InputCallback(code, static_cast<Object*>(const_cast<void*>(item)));
}

// Takes a picked point as if its name had been typed, and returns 1 only when the pick was used.
// Moving the focus on to the height field leaves the bar ready for the shot.
int CResectionToolbar::InputCallback(int code, Object* object)
{
    if (code != Notice || !object)
        return 0;
    // The liveness test comes before the cast, since dynamic_cast on an object that has been
    // destroyed is undefined.
    CgPoint* picked = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!picked)
        return 0;
    SetPointText(picked->getName());
    prompt(QString());
    // Called by hand because SetPointText suppresses the change message.
    OnPointChanged();
    if (m_height)
        m_height->SetFocus();
    return 1;
}

// Sets m_current to the named point, or to null while the name is empty or unknown. No message is
// shown, since this runs at each keystroke: on the way to 105 the text passes through 1 and 10,
// which may or may not exist.
void CResectionToolbar::OnPointChanged()
{
    if (!barActive(this))
        return;
    const QString name = m_point ? m_point->GetWindowText().trimmed() : QString();
    CSurveyUtility* u = JobUnits();
    CgPoint* found = nullptr;
    m_current = u && !name.isEmpty() && u->ResolvePoint(name, &found, 0) ? found : nullptr;
    DrawSketch(0);
}

// Only a readable, defined height is taken over. The field is then rewritten from m_resection, so
// bad input falls back to the last valid height and good input shows in the job format.
void CResectionToolbar::OnHeightChanged()
{
    if (!barActive(this))
        return;
    CSurveyUtility* u = JobUnits();
    bool ok = false;
    const double h = u ? u->RecallDistance(HeightText(), UL_Job, UL_Job, 0, nullptr, 0, 1, &ok) : 0.0;
    if (ok && defined(h))
        m_resection.SetInstrumentHeight(h);
    SetHeightText(length(m_resection.GetInstrumentHeight()));
    Refresh();
}

void CResectionToolbar::AddShot(const Shot& shot)
{
    // The instrument bar measures only with a current point; a shot without
    // one belongs to nothing.
    if (!m_current)
        return;
    m_resection.AddObservation(m_current, shot);
    // Each shot uses up its point. The next one needs a new entry, and Refresh no longer draws
    // this point as the current one.
    m_current = nullptr;
    SetPointText(QString());
    Refresh();
    if (m_point)
        m_point->SetFocus();
}

// The dialog works on this bar's m_resection through a pointer, so the solution is computed again
// afterwards in case the observations were changed there.
void CResectionToolbar::OnShowObservations()
{
    prompt(QString());
    if (m_dialog)
        m_dialog->Run(&m_resection);
    Refresh();
    if (m_point)
        m_point->SetFocus();
}

// Clears the old sketch in every case and draws a new one only in resection mode. Unsolved, the
// used points get markers; solved, each is joined to the station, with a different line pattern
// for points not used for position.
void CResectionToolbar::DrawSketch(int clearOnly)
{
    CSetupBarsHost& host = setupBarsHost();
    NDCModel* model = host.Model();
    if (!model)
        return;
    model->ClearSketch(kSketch);
    if (!clearOnly && host.FrameMode() == FrameModes::Resection) {
        const hk::Key segment = model->ResetSketchSegment(kSketch);
        const bool solved = m_resection.GetResult() == 1;
        CgPoint station;
        if (solved) {
            Pnt s;
            m_resection.GetStation(s);
            station.setPnt(s);
            model->InsertImageMarkerAtCgPoint(&station, kStationImage, 0);
        }
        // The position of the walk is held inside m_resection, as the next call takes no argument,
        // so another walk must not be started within this loop.
        for (ResectionObs* o = m_resection.GetFirstUsedPoint(); o; o = m_resection.GetNextUsedPoint()) {
            // Observations can outlast their job point; those without a live point are left out of
            // the sketch.
            if (!o->Point || !IsLiveObject(o->Point))
                continue;
            if (!solved)
                model->InsertSketchMarkerAtCgPoint(segment, o->Point, 5, QStringLiteral("(*)"), 4, 1, 1);
            else
                model->InsertStyledLineAtCgPoints(segment, &station, o->Point, 1,
                                                  o->UseForPosition ? QStringLiteral("----") : QStringLiteral("- - "),
                                                  1, 1);
        }
        if (m_current)
            model->InsertSketchMarkerAtCgPoint(segment, m_current, 1, QStringLiteral("(*)"), 4, 0, 2);
    }
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
}

// Works in two stages: store and log the station, then set up the instrument on the backsight. If
// the set-up is broken off, the bar stays open and accept can be pressed again, which is why the
// first stage remembers what it has stored.
void CResectionToolbar::OnAccept()
{
    if (m_resection.GetResult() != 1)
        return;
    CSetupBarsHost& bars = setupBarsHost();
    TraverseCtrl* ctrl = bars.Traverse();
    CSvPnts* store = bars.Points();
    Pnt station;
    m_resection.GetStation(station);

    // A station already stored for this same solution is not stored or
    // logged again; only the set-up is repeated.
    const bool storedBefore = !m_storedName.isEmpty() && station.GetX() == m_storedE && station.GetY() == m_storedN &&
                              station.GetZ() == m_storedZ;
    if (!storedBefore) {
        station.SetIdTxt(ctrl ? ctrl->GetNextPointIdText() : QString());
        TraverseCtrlHost& host = traverseHost();
        // Without a confirmed store nothing is remembered or logged, and the bar stays open with
        // its observations.
        if (!host.editPoint || host.editPoint(station, kStoreMode, nullptr, QString(), nullptr) != 1) {
            setAssistantDoneWhenAsked();
            return;
        }
        m_storedName = station.GetIdTxt();
        // The store screen may have edited the coordinates. The solution is read again so that the
        // remembered values match the next GetStation, and the confirmed name is then put back on
        // it.
        m_resection.GetStation(station);
        m_storedE = station.GetX();
        m_storedN = station.GetY();
        m_storedZ = station.GetZ();
        station.SetIdTxt(m_storedName);

        if (CTDSRaw* raw = bars.RawFile()) {
            CSurveyUtility* u = JobUnits();
            raw->WriteNote(CLoadStr(kTextNoteStart));
            // If the job point is gone, the name and coordinates kept in the observation are
            // logged instead, so the record of used points stays complete.
            for (ResectionObs* o = m_resection.GetFirstUsedPoint(); o; o = m_resection.GetNextUsedPoint())
                raw->WriteSPRecord(o->Point && IsLiveObject(o->Point)
                                       ? o->Point->getPnt()
                                       : Pnt(o->Name, o->Easting, o->Northing, o->Elevation));
            T2* driver = QVGetBaseApp()->GetT2();
            const double hi = m_resection.GetInstrumentHeight();
            if (driver)
                driver->SetTargetHeight(u ? u->ConvertDistance(hi, UL_Job, UL_Metre) : hi, kHeightKind);
            // The height is logged as the driver holds it, read back after being set. A job height
            // of 5 international feet goes out as 1.524 m and returns as 5 feet; without a driver
            // the entered height is logged.
            const double hiLogged =
                driver ? (u ? u->ConvertDistance(driver->GetTargetHeight(kHeightKind), UL_Metre, UL_Job)
                            : driver->GetTargetHeight(kHeightKind))
                       : hi;
            for (ResectionObs* o = m_resection.GetFirst(); o; o = m_resection.GetNext()) {
                // An observation used for neither position nor height had no part in the solution
                // and is not logged.
                if (!o->UseForPosition && !o->UseForHeight)
                    continue;
                // The note joins two phrases, one for position and one for height, so each of the
                // three remaining combinations gets its own wording.
                raw->WriteNote(CLoadStr(o->UseForPosition ? kTextPosition : kTextNoPosition) +
                               CLoadStr(o->UseForHeight ? kTextHeight : kTextNoHeight));
                raw->WriteLSRecord(hiLogged, o->Obs.GetTH(), 0);
                raw->WriteRSRecord(o->Name, o->Obs);
            }
            raw->WriteNote(CLoadStr(kTextPrecision)
                               .arg(length(m_resection.GetPrecisionNorthing()), length(m_resection.GetPrecisionEasting())));
            // The point found in the job under the confirmed name is preferred, so the raw file
            // shows what was really stored; the computed solution is used only when the lookup
            // fails.
            Pnt storedStation = station;
            if (CgPoint* p = store ? store->FindPoint(m_storedName) : nullptr)
                storedStation = p->getPnt();
            raw->WriteSPRecord(storedStation);
        }
    }

    // Without a backsight or a controller there is no orientation to set, and the bar simply
    // closes with the station stored.
    if (ResectionObs* bs = m_resection.GetBacksight(); bs && ctrl) {
        StationSetup setup;
        COrientate& o = setup.Orientation;
        o.StationPoint = store ? store->FindPoint(m_storedName) : nullptr;
        o.InstrumentHeight = m_resection.GetInstrumentHeight();
        o.BacksightPoint = bs->Point;
        o.HeightSet = 1;
        // Comes after the station and backsight points are filled in, as the call takes no
        // arguments and works from the object's own fields.
        o.ComputeBacksightAzimuth();
        setup.OfferBacksightStore = 0;
        setup.CircleMode = 2;
        // A result of 2 keeps the bar open. The station remains stored, and a second accept with
        // the same solution goes straight to the set-up.
        if (ctrl->RunSetupResult(setup, bs->Obs) == 2) {
            setAssistantDoneWhenAsked();
            return;
        }
    }
    Leave();
    setAssistantDoneWhenAsked();
}

// Shared exit for accept and close. Prompt and sketch are cleared before the bar is hidden, and
// the former bar mode is restored last.
void CResectionToolbar::Leave()
{
    prompt(QString());
    DrawSketch(1);
    setupBarsHost().ShowResectionToolbar(0);
    if (traverseHost().restoreBarMode)
        traverseHost().restoreBarMode();
}

// Leaves without storing anything. The observations stay in m_resection until the next Open
// removes them.
void CResectionToolbar::OnClose()
{
    Leave();
    setAssistantDoneWhenAsked();
}

// Registers only the maker; the bar is created when the maker is called, for the dock edge given
// then.
void InstallResectionToolbar()
{
    RegisterToolbarMaker(FrameBar::Resection,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CResectionToolbar(edge); });
}
