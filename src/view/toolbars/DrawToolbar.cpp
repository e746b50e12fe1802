// The drawing bar's controls, values, choosers, prompt, layout and laser
// readings; what it does with an element is in DrawElements.cpp.

#include "view/toolbars/DrawToolbar.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "messages/RegisteredMessages.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "linework/toolbars/MapToolbarHelpers.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Angles.h"
#include "tools/DblTol.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "tools/lx/Start.h"
#include "totalstation/T2.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/toolbars/MapBarsHost.h"

namespace {

using baraccess::Scaled;
using baraccess::ScaledY;

// Asked for on each use and not kept. It may be null, and the callers below handle that.
CSurveyUtility* JobUnits() { return mapBarsHost().Units(); }

constexpr int kRow = 21;
constexpr int kMaxWidth = 400;
// Four rows of 21 with a gap of 1 above each and one more below the last: 4 * 22 + 1 = 89.
constexpr int kBaseHeight = 4 * (kRow + 1) + 1;

// Entry kinds of the fields.
constexpr UINT kPlainEntry = CEditEx::StyleLimit256;
constexpr UINT kDirectionEntry = CEditEx::StyleLimit256 | CEditEx::StyleDirection;
constexpr UINT kDistanceEntry = CEditEx::StyleLimit256 | CEditEx::StyleDistance;
constexpr UINT kPointEntry = CEditEx::StyleLimit256 | CEditEx::StylePoint | CEditEx::StylePointAny;

// The kind's value is added to this number, so the five texts must stay in the order of the kinds.
// The connect modes below work the same way.
constexpr int kTextKinds = 32001;       // 32001-32005
constexpr int kTextDelta = 32006, kTextChord = 32007, kTextArcLength = 32008;
constexpr int kTextConnectModes = 32009; // 32009-32013
constexpr int kTextPickStart = 32014;
constexpr int kTextThirdNone = 32015, kTextThirdCentre = 32016, kTextThirdOnArc = 32017;
constexpr int kTextPickSecond = 32018, kTextPickCentre = 32019, kTextPickOnArc = 32020;
constexpr int kTextPickSpline = 15277;
constexpr int kTextStartLabel = 32030, kTextKindLabel = 32031, kTextDistanceLabel = 32032;
constexpr int kTextDirectionLabel = 32033, kTextCurveDirLabel = 32034, kTextRadiusLabel = 32035;
constexpr int kTextConnectLabel = 32036, kTextSecondLabel = 32037;
constexpr int kTextStoreAuto = 32038, kTextStoreDialog = 32039, kTextUndo = 32040, kTextClose = 32041;
constexpr int kTextTurnLeft = 32042, kTextTurnRight = 32043, kTextCcw = 32044, kTextCw = 32045;
constexpr int kImageClose = 593, kImageLeft = 2903, kImageRight = 2904;

bool barActive()
{
    // The bar arms picks and writes prompts only in this mode, so it does not interfere with
    // another bar's work on the map.
    return mapBarsHost().FrameMode() == FrameModes::Drawing;
}

QString formatLength(double v)
{
    CSurveyUtility* u = JobUnits();
    // No value shows as an empty field and not as a number. Without units a plain three-decimal
    // text is the fallback.
    if (!defined(v))
        return QString();
    return u ? u->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString::number(v, 'f', 3);
}

QString formatAngle(double v, int direction)
{
    CSurveyUtility* u = JobUnits();
    if (!defined(v))
        return QString();
    return u ? u->FormatAngle(v, direction, UA_DecDeg, UA_Job, -1) : QString::number(v, 'f', 4);
}

// A typed value, or no value when the entry routine cannot read it.
double parse(const QString& text, bool angle)
{
    CSurveyUtility* u = JobUnits();
    // Callers treat the missing value differently: a length turns into 0.0, a direction stays
    // undefined, and the turn angle keeps its old value.
    if (!u || text.trimmed().isEmpty())
        return NOVALUE;
    bool ok = false;
    // Angles come back in decimal degrees whatever the job shows, lengths in the job's own unit.
    const double v = angle ? u->RecallDirection(text, UA_Job, UA_DecDeg, 0, nullptr, 0, 0, 1, &ok)
                           : u->RecallDistance(text, UL_Job, UL_Job, 0, nullptr, 0, 0, &ok);
    return ok && std::isfinite(v) ? v : NOVALUE;
}

} // namespace

CDrawToolbar::CDrawToolbar(DockEdge edge) : CXGToolbar(FrameBar::Drawing, edge) {}

CDrawToolbar::~CDrawToolbar()
{
    // The driver would go on posting readings to a window that is gone.
    CQVBaseApp* app = QVGetBaseApp();
    // Taken back only if this bar is still the receiver; a window that registered later keeps its
    // readings.
    if (T2* driver = app ? app->GetT2() : nullptr; driver && driver->GetLaserNoticeWindow() == GetSafeHwnd())
        driver->SetLaserNoticeWindow(nullptr);
    // The combo boxes take their edit parts with them; the rest in any order.
    m_kindCombo.reset();
    m_turnCombo.reset();
    m_paramCombo.reset();
    m_connectCombo.reset();
}

BOOL CDrawToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdStoreAuto, [this] { OnStoreAuto(); });
    MapCommand(IdStoreDialog, [this] { OnStoreDialog(); });
    MapCommand(IdUndo, [this] { OnUndo(); });
    MapCommand(IdClose, [this] { OnClose(); });
    MapCommand(IdTurnLeft, [this] { OnTurn(true); });
    MapCommand(IdTurnRight, [this] { OnTurn(false); });
    MapCommand(IdCcw, [this] { OnRotation(1); });
    MapCommand(IdCw, [this] { OnRotation(0); });
    auto keepFocus = [](CCmdUI* ui, bool enable) {
        // Disabling a button can move the focus. It is put back, because a field that loses it
        // runs its leave handler, and a mere button update must not cause that.
        CWnd* focus = CWnd::GetFocus();
        ui->Enable(enable);
        if (focus && CWnd::GetFocus() != focus)
            focus->SetFocus();
    };
    // Storing is off for connections, which join points that are already stored. OnSecondLeft
    // makes those through ConnectPoints.
    for (UINT id : {UINT(IdStoreAuto), UINT(IdStoreDialog)})
        MapUpdateCommand(id, [this, keepFocus](CCmdUI* ui) { keepFocus(ui, m_kind != KindConnect); });
    MapUpdateCommand(IdUndo, [this, keepFocus](CCmdUI* ui) { keepFocus(ui, !m_undo.empty()); });
    for (UINT id : {UINT(IdClose), UINT(IdTurnLeft), UINT(IdTurnRight), UINT(IdCcw), UINT(IdCw)})
        MapUpdateCommand(id, [keepFocus](CCmdUI* ui) { keepFocus(ui, true); });
    return TRUE;
}

int CDrawToolbar::Thickness() const { return ScaledY(kBaseHeight); }

// With neither point nor figure the bar goes on from the start point it had last.
int CDrawToolbar::StartBar() { return Start(nullptr, nullptr); }

CWnd* CDrawToolbar::Control(UINT id) const { return GetDlgItem(id); }

void CDrawToolbar::CreateControls()
{
    // Controls are created with an empty rectangle; LayOut gives them their places later.
    auto label = [this](std::unique_ptr<CStatic>& c, UINT id, int text) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        c->SetWindowText(CLoadStr(text));
        AddControl(id, c.get());
    };
    label(m_startLabel, IdStartLabel, kTextStartLabel);
    label(m_kindLabel, IdKindLabel, kTextKindLabel);
    label(m_distanceLabel, IdDistanceLabel, kTextDistanceLabel);
    label(m_directionLabel, IdDirectionLabel, kTextDirectionLabel);
    label(m_curveDirLabel, IdCurveDirLabel, kTextCurveDirLabel);
    label(m_radiusLabel, IdRadiusLabel, kTextRadiusLabel);
    label(m_connectLabel, IdConnectLabel, kTextConnectLabel);
    label(m_secondLabel, IdSecondLabel, kTextSecondLabel);
    label(m_thirdLabel, IdThirdLabel, kTextThirdNone);

    auto field = [this](std::unique_ptr<CEditEx>& f, UINT id, UINT flags) {
        f = std::make_unique<CEditEx>();
        f->Create(this, CRect(), id);
        f->Init(flags, this);
        AddControl(id, f.get());
    };
    field(m_start, IdStart, kPointEntry);
    field(m_distanceEdit, IdDistance, kDistanceEntry);
    field(m_directionEdit, IdDirection, kDirectionEntry);
    field(m_curveDirEdit, IdCurveDir, kDirectionEntry);
    field(m_paramEdit, IdParam, kPlainEntry);
    field(m_radiusEdit, IdRadius, kDistanceEntry);
    field(m_second, IdSecond, kPointEntry);
    field(m_third, IdThird, kPointEntry);

    auto chooser = [this](std::unique_ptr<CComboEx>& c, UINT id, bool editable) {
        c = std::make_unique<CComboEx>(editable);
        c->Create(this, CRect(0, 0, 100, Scaled(kRow) * 6), id);
        AddControl(id, c.get());
    };
    chooser(m_kindCombo, IdKind, false);
    chooser(m_turnCombo, IdTurnAngle, true);
    chooser(m_paramCombo, IdParamKind, false);
    chooser(m_connectCombo, IdConnectMode, false);
    // The typed turn angle's edit part tells the bar when it is left.
    if (m_turnCombo->HasEditAttached())
        m_turnCombo->GetEdit().Init(kPlainEntry, this);
    // The item data are the kinds 0 to 4 themselves, and OnKindChanged puts them into m_kind
    // unchanged.
    for (int i = 0; i < 5; ++i)
        m_kindCombo->AddItem(CLoadStr(kTextKinds + i), i);
    for (int a : {90, 45, 30})
        m_turnCombo->AddItem(QString::number(a) + QChar(0x00B0), a);
    m_paramCombo->AddItem(CLoadStr(kTextDelta), ParamDelta);
    m_paramCombo->AddItem(CLoadStr(kTextChord), ParamChord);
    m_paramCombo->AddItem(CLoadStr(kTextArcLength), ParamLength);
    for (int i = 0; i < 5; ++i)
        m_connectCombo->AddItem(CLoadStr(kTextConnectModes + i), i);
    // The choosers are set while m_initialised is still false, so a notice sent by these calls is
    // not handled. Start runs the three change handlers once afterwards.
    m_kindCombo->SelectByData(m_kind, 1);
    m_turnCombo->SelectByData(int(m_turnAngle), 1);
    m_paramCombo->SelectByData(m_paramKind, 1);
    m_connectCombo->SelectByData(m_connectMode, 1);

    struct Spec
    {
        // A reference to the bar's own member, so the loop below fills the members and the table
        // owns nothing.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int image, size, text;
        bool toggle;
    };
    const Spec buttons[] = {{m_storeAuto, IdStoreAuto, 0, 32, kTextStoreAuto, false},
                            {m_storeDialog, IdStoreDialog, 0, 32, kTextStoreDialog, false},
                            {m_undoButton, IdUndo, 0, 32, kTextUndo, false},
                            {m_close, IdClose, kImageClose, 16, kTextClose, false},
                            {m_turnLeft, IdTurnLeft, kImageLeft, 16, kTextTurnLeft, false},
                            {m_turnRight, IdTurnRight, kImageRight, 16, kTextTurnRight, false},
                            {m_ccw, IdCcw, kImageLeft, 16, kTextCcw, true},
                            {m_cw, IdCw, kImageRight, 16, kTextCw, true}};
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), s.toggle ? 1 : 0, s.size, 1);
        // The caption stands in for a picture the image set lacks.
        if (!s.button->HasImage())
            s.button->SetWindowText(CLoadStr(s.text));
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    // These four are shown for each kind. ApplyVisibility turns the others on and off.
    for (CWnd* w : std::initializer_list<CWnd*>{m_startLabel.get(), m_start.get(), m_kindLabel.get(), m_kindCombo.get()})
        w->ShowWindow(SW_SHOW);
    // Comes last, when the controls it has to reach exist.
    ApplyScaling(this);
}

// ---------------------------------------------------------------- start

int CDrawToolbar::Start(const Pnt* point, const FigInfo* figure)
{
    CXGToolbar::StartBar();
    SetPrompt(QString());
    CQVBaseApp* app = QVGetBaseApp();
    T2* driver = app ? app->GetT2() : nullptr;
    const int type = app ? app->GetInstrumentType() : 0;
    // Readings then arrive in WindowProc as T2_Message. The destructor ends this, so that the
    // driver is not left with a dead window.
    if (driver && (type == 2 || type == 256) && driver->IsDeviceTriggered(1) && driver->IsConnected())
        driver->SetLaserNoticeWindow(this);

    // The controls are made at the first start, not with the bar. The flag must be set before the
    // three handlers run, because each of them returns at once without it.
    if (!m_initialised) {
        CreateControls();
        m_initialised = true;
        OnKindChanged();
        OnParamKindChanged();
        OnConnectModeChanged();
    }

    // The start comes from the given point if it can be resolved, else from the figure's last
    // node, else from the text of the previous run. Only the figure case continues existing
    // linework.
    m_currentFigure = 0;
    CgPoint* start = nullptr;
    if (point && !point->GetIdTxt().isEmpty())
        start = Resolve(point->GetIdTxt(), 0);
    if (start) {
        m_startText = start->getName();
    } else if (figure) {
        m_currentFigure = figure->number;
        CFigures* figures = mapBarsHost().Figures();
        if (const SegmentPnt* last = figures ? figures->GetLastSegment(figure) : nullptr) {
            m_startText = last->pnt.GetIdTxt();
            // The next element leaves the figure in the direction the figure has at its last node.
            m_direction = figures->GetDirectionAtNode(last);
            start = Resolve(m_startText, 0);
        }
    } else {
        start = Resolve(m_startText, 0);
    }
    if (CFigures* figures = mapBarsHost().Figures())
        figures->DrawActiveFigure(nullptr);
    // Undo does not reach back past a start; elements made earlier stay as they are.
    m_undo.clear();
    RefreshFields();
    m_layoutPending = true;
    LayOut();
    // With a start the bar is ready for values, or for the points to connect. Without one the
    // start field takes the focus and the next pick on the map fills it.
    if (start) {
        m_startId = start->getName();
        if (m_kind == KindConnect)
            FocusPointField();
    } else if (m_start) {
        m_start->SetFocus();
        OnPointFieldFocus(1);
    }
    DrawSketch(false);
    return 1;
}

FigInfo* CDrawToolbar::GetCurrentFigure() const
{
    CFigures* figures = mapBarsHost().Figures();
    // Looked up by number each time. A deleted figure gives null, and AddElementToFigure then
    // opens a new one.
    return figures && m_currentFigure ? figures->FindFigure(m_currentFigure) : nullptr;
}

CgPoint* CDrawToolbar::Resolve(const QString& text, int showMessage) const
{
    const QString name = text.trimmed();
    CSurveyUtility* u = JobUnits();
    CgPoint* found = nullptr;
    // Blank text, missing units and an unknown name all give null. The message switch is 1 only
    // for the second and third points, where the user has just entered a name to connect.
    if (!u || name.isEmpty() || !u->ResolvePoint(name, &found, showMessage))
        return nullptr;
    return found;
}

CgPoint* CDrawToolbar::StartPoint() const
{
    // Goes by m_startId, which holds the name of a resolved point, and not by m_startText, which
    // may hold a name still being corrected.
    return m_startId.isEmpty() ? nullptr : Resolve(m_startId, 0);
}

// ---------------------------------------------------------------- fields

void CDrawToolbar::ReadControls()
{
    if (!m_initialised)
        return;
    // Only the point names are read here; OnValueChanged and the turn angle's handlers read the
    // numbers.
    m_startText = m_start->GetWindowText().trimmed();
    m_secondText = m_second->GetWindowText().trimmed();
    m_thirdText = m_third->GetWindowText().trimmed();
}

void CDrawToolbar::RefreshFields()
{
    if (!m_initialised)
        return;
    // A name that does not resolve is cleared together with its ID. Handlers that want to leave a
    // wrong name for correcting therefore must not call RefreshFields.
    auto resolve = [this](QString& text, QString& id) {
        CgPoint* p = Resolve(text, 0);
        id = p ? p->getName() : QString();
        if (!p)
            text.clear();
    };
    resolve(m_startText, m_startId);
    resolve(m_secondText, m_secondId);
    resolve(m_thirdText, m_thirdId);
    // Writing the texts sends change notices, which WindowProc ignores while this is set.
    // Otherwise a distance of 12.34567 shown as 12.346 would be read back and lose its last
    // digits.
    m_refreshing = true;
    m_distanceEdit->SetWindowText(formatLength(m_distance));
    m_radiusEdit->SetWindowText(formatLength(m_radius));
    // One direction has two fields, for lines and for curves. Both are written, so changing the
    // kind shows the same value.
    m_directionEdit->SetWindowText(formatAngle(m_direction, 1));
    m_curveDirEdit->SetWindowText(formatAngle(m_direction, 1));
    m_turnCombo->GetEdit().SetWindowText(formatAngle(m_turnAngle, 0));
    m_paramEdit->SetWindowText(m_paramKind == ParamDelta ? formatAngle(m_parameter, 0) : formatLength(m_parameter));
    m_cw->SetCheck(m_rotation == 0 ? 1 : 0);
    m_ccw->SetCheck(m_rotation == 1 ? 1 : 0);
    m_start->SetWindowText(m_startText);
    m_second->SetWindowText(m_secondText);
    m_third->SetWindowText(m_thirdText);
    m_refreshing = false;
    // Each refresh also recomputes the end through the sketch, so a store may follow directly.
    DrawSketch(false);
}

void CDrawToolbar::SetFieldText(UINT id, const QString& text)
{
    // The turn angle's text lives in the combo box's edit part, so its ID needs a way of its own,
    // here and in FieldText.
    CWnd* c = id == IdTurnAngle && m_turnCombo ? &m_turnCombo->GetEdit() : GetDlgItem(id);
    if (!c)
        return;
    // As a user does: into the field first (the field left runs its
    // handler), then the text.
    c->SetFocus();
    c->SetWindowText(text);
}

QString CDrawToolbar::FieldText(UINT id) const
{
    if (id == IdTurnAngle && m_turnCombo)
        return m_turnCombo->GetEdit().GetWindowText();
    CWnd* c = GetDlgItem(id);
    return c ? c->GetWindowText() : QString();
}

void CDrawToolbar::ChooseByData(UINT id, int data)
{
    auto* combo = dynamic_cast<CComboEx*>(GetDlgItem(id));
    if (!combo)
        return;
    combo->SelectByData(data, 1);
    // The notice a user's choice would send, so a choice made in code runs the same handler.
    SendMessage(WM_COMMAND, MAKELONG(WORD(id), CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
}

void CDrawToolbar::OnValueChanged(UINT id, bool leaving)
{
    auto* edit = dynamic_cast<CEditEx*>(GetDlgItem(id));
    if (!edit)
        return;
    // Takes over the point names as typed, since the refresh at the end would write the older ones
    // back over them.
    ReadControls();
    // The parameter is an angle only as a delta; as a chord or an arc length it is read as a
    // distance.
    double v = parse(edit->GetWindowText(), id == IdDirection || id == IdCurveDir || (id == IdParam && m_paramKind == ParamDelta));
    // A full-precision value handed back to the field (a pick) stands for its text.
    if ((id == IdDirection || id == IdCurveDir || id == IdDistance) &&
        (edit->GetReturnState() == CEditEx::ReturnValue || edit->GetReturnState() == CEditEx::ReturnPicked) &&
        defined(edit->GetValue()))
        v = edit->GetValue();
    switch (id) {
    case IdDistance:
        // An unreadable or empty length counts as 0.0, which ComputeEnd refuses. The sketch simply
        // disappears until the text makes sense again.
        m_distance = defined(v) ? v : 0.0;
        break;
    case IdDirection:
    case IdCurveDir:
        // An undefined direction stays undefined, as 0 would be a real direction. A typed 370
        // becomes 10.
        m_direction = defined(v) ? angles::wrap360(v) : NOVALUE;
        break;
    case IdRadius:
        m_radius = defined(v) ? v : 0.0;
        break;
    case IdParam:
        m_parameter = defined(v) ? v : 0.0;
        break;
    default:
        return;
    }
    // While the user types only the sketch follows. A refresh here would reformat the text under
    // the cursor.
    if (!leaving) {
        DrawSketch(false);
        return;
    }
    SetPrompt(QString());
    // A distance of -5 is set to 0.0, reported, and the field gets the focus back. The other
    // lengths have no message: a negative radius or parameter just gives no sketch.
    if (id == IdDistance && DblLessTol(m_distance, 0.0, 0.001)) {
        m_distance = 0.0;
        CPrompt box(CLoadStr(TextNegativeTitle), this);
        box.ShowMessage(CLoadStr(TextNegative));
        RefreshFields();
        m_distanceEdit->SetFocus();
        return;
    }
    RefreshFields();
}

void CDrawToolbar::OnTurnAngleLeft()
{
    const double v = parse(m_turnCombo->GetEdit().GetWindowText(), true);
    // Unreadable text keeps the old angle, and the refresh writes that back into the field.
    if (defined(v))
        m_turnAngle = v;
    SetPrompt(QString());
    RefreshFields();
}

void CDrawToolbar::OnTurnAngleChosen()
{
    const int data = m_turnCombo->GetSelData();
    if (data != CB_ERR)
        m_turnAngle = data;
    RefreshFields();
}

// ---------------------------------------------------------------- point fields

void CDrawToolbar::ArmPick(int step)
{
    // Set before the test below, so moving to another field redirects the next pick even when the
    // operator is already armed.
    m_pickStep = step;
    // Armed already: a new operator now would delete the one whose pick is
    // being handed over, while it still runs.
    CMapBarsHost& host = mapBarsHost();
    if (barActive() && !(host.MapOperator() == 2 && host.PickListener() == this))
        host.SetMapOperator(2, this);
}

void CDrawToolbar::OnPointFieldFocus(int step)
{
    if (!m_initialised)
        return;
    ArmPick(step);
    UpdatePrompt();
}

void CDrawToolbar::FocusPointField()
{
    // Arc modes ask for the third point first, because leaving a valid second point makes the
    // connection at once.
    CEditEx* target = (m_connectMode == ConnectLine || m_connectMode == ConnectSpline) ? m_second.get() : m_third.get();
    if (!target)
        return;
    target->SetFocus();
    // Called directly as well, because WindowProc drops the focus notice during a refresh or a
    // store.
    OnPointFieldFocus(target == m_second.get() ? 2 : 3);
}

int CDrawToolbar::OnPickNotify(int code, const void* item, int, int)
{
    return InputCallback(code, static_cast<Object*>(const_cast<void*>(item)));
}

int CDrawToolbar::InputCallback(int code, Object* object)
{
    if (code != Notice || !object || !m_initialised)
        return 0;
    // The object is checked for being alive before dynamic_cast, which has to read it and would
    // fail on a deleted one.
    CgPoint* picked = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!picked)
        return 0;
    // Steps 2 and 3 are the second and third point; any other step fills the start.
    CEditEx* field = m_pickStep == 2 ? m_second.get() : m_pickStep == 3 ? m_third.get() : m_start.get();
    m_refreshing = true;
    field->SetWindowText(picked->getName());
    m_refreshing = false;
    SetPrompt(QString());
    DrawSketch(false);
    // A pick ends like a typed name: the field's leave handler reads the text, resolves it and
    // goes on. The pick has no logic of its own to keep in step.
    if (field == m_second.get())
        OnSecondLeft();
    else if (field == m_third.get())
        OnThirdLeft();
    else
        OnStartLeft();
    return 1;
}

void CDrawToolbar::OnStartLeft()
{
    if (!m_initialised)
        return;
    ReadControls();
    SetPrompt(QString());
    const QString before = m_startId;
    if (CgPoint* p = Resolve(m_startText, 0)) {
        // Only a different start ends the current figure. Passing through the field with the name
        // unchanged lets the next element join the same linework.
        const bool changed = p->getName() != before;
        m_startId = p->getName();
        if (changed)
            m_currentFigure = 0;
        DrawSketch(false);
        if (m_kind == KindConnect && changed)
            FocusPointField();
    } else {
        // No stored point: nothing to draw from, so no sketch and nothing
        // to store; a typed name stays for correcting.
        m_startId.clear();
        // Without a start there is nothing to continue, so a figure must not be carried on from
        // the next point entered.
        m_currentFigure = 0;
        DrawSketch(false);
        if (!m_startText.isEmpty()) {
            m_start->SetFocus();
            m_start->SetSel(0, -1);
        }
    }
}

void CDrawToolbar::OnSecondLeft()
{
    if (!m_initialised)
        return;
    ReadControls();
    SetPrompt(QString());
    if (CgPoint* p = Resolve(m_secondText, 1)) {
        m_secondId = p->getName();
        // Having made the connection, ConnectPoints empties the fields itself. A 0 in an arc mode
        // means that the third point is missing, so the focus goes there.
        if (!ConnectPoints() && m_connectMode >= ConnectArcCw && m_connectMode <= ConnectArcPoint) {
            m_third->SetFocus();
            OnPointFieldFocus(3);
        }
        return;
    }
    m_secondId.clear();
    DrawSketch(false);
    // An emptied field may be left freely, while a wrong name brings the focus back with its text
    // selected.
    if (!m_secondText.isEmpty()) {
        m_second->SetFocus();
        m_second->SetSel(0, -1);
    }
}

void CDrawToolbar::OnThirdLeft()
{
    if (!m_initialised)
        return;
    ReadControls();
    SetPrompt(QString());
    if (CgPoint* p = Resolve(m_thirdText, 1)) {
        m_thirdId = p->getName();
        // A valid third point does not connect anything yet. It leads on to the second field, and
        // leaving that one makes the arc.
        m_second->SetFocus();
        OnPointFieldFocus(2);
        return;
    }
    m_thirdId.clear();
    if (!m_thirdText.isEmpty()) {
        m_third->SetFocus();
        m_third->SetSel(0, -1);
    }
}

// ---------------------------------------------------------------- choosers and buttons

void CDrawToolbar::ApplyVisibility()
{
    if (!m_initialised)
        return;
    // The three groups share the same places in LayOut, so no more than one may be visible. The
    // kinds that store points only use the same fields as their partners with linework.
    const bool line = m_kind == KindLine || m_kind == KindLinePoints;
    const bool curve = m_kind == KindCurve || m_kind == KindCurvePoints;
    const bool connect = m_kind == KindConnect;
    auto show = [](CWnd* w, bool on) { w->ShowWindow(on ? SW_SHOW : SW_HIDE); };
    for (CWnd* w : std::initializer_list<CWnd*>{m_distanceLabel.get(), m_distanceEdit.get(), m_directionLabel.get(),
                                                m_directionEdit.get(), m_turnLeft.get(), m_turnRight.get(),
                                                m_turnCombo.get()})
        show(w, line);
    for (CWnd* w : std::initializer_list<CWnd*>{m_curveDirLabel.get(), m_curveDirEdit.get(), m_paramCombo.get(),
                                                m_paramEdit.get(), m_radiusLabel.get(), m_radiusEdit.get(),
                                                m_ccw.get(), m_cw.get()})
        show(w, curve);
    for (CWnd* w : std::initializer_list<CWnd*>{m_connectLabel.get(), m_connectCombo.get(), m_secondLabel.get(),
                                                m_second.get(), m_thirdLabel.get(), m_third.get()})
        show(w, connect);
}

void CDrawToolbar::OnKindChanged()
{
    if (!m_initialised)
        return;
    SetPrompt(QString());
    const int data = m_kindCombo->GetSelData();
    // Both are set together here. AddElementToFigure looks at the chosen kind to decide whether an
    // element makes linework.
    if (data != CB_ERR)
        m_kind = m_chosenKind = data;
    ApplyVisibility();
    m_layoutPending = true;
    LayOut();
    DrawSketch(false);
    // Without a start there is nothing to connect from, so the focus stays where it is.
    if (m_kind == KindConnect && !m_startId.isEmpty())
        FocusPointField();
    RunCommandUpdates();
}

void CDrawToolbar::ResetKind()
{
    const int data = m_kindCombo ? m_kindCombo->GetSelData() : CB_ERR;
    // Back to what the chooser shows; without a selection the last chosen kind stands.
    m_kind = m_chosenKind = data != CB_ERR ? data : m_chosenKind;
}

void CDrawToolbar::OnParamKindChanged()
{
    if (!m_initialised)
        return;
    const int data = m_paramCombo->GetSelData();
    if (data != CB_ERR)
        m_paramKind = data;
    // The old number is dropped with its meaning, or a delta of 90 degrees would turn into a chord
    // of 90 units. At 0.0 no curve is sketched until a length is entered.
    m_parameter = m_paramKind == ParamDelta ? 90.0 : 0.0;
    // The field has to accept the matching kind of entry, a plain text for the angle or a
    // distance.
    m_paramEdit->Init(m_paramKind == ParamDelta ? kPlainEntry : kDistanceEntry, this);
    RefreshFields();
}

void CDrawToolbar::OnConnectModeChanged()
{
    if (!m_initialised)
        return;
    const int data = m_connectCombo->GetSelData();
    if (data != CB_ERR)
        m_connectMode = data;
    const bool noThird = m_connectMode == ConnectLine || m_connectMode == ConnectSpline;
    m_thirdLabel->SetWindowText(CLoadStr(noThird                           ? kTextThirdNone
                                         : m_connectMode == ConnectArcPoint ? kTextThirdOnArc
                                                                            : kTextThirdCentre));
    // A line or a spline has no third point, so the field cannot be entered; its label changes to
    // match.
    m_third->EnableWindow(noThird ? FALSE : TRUE);
    ClearConnectFields();
}

void CDrawToolbar::ClearConnectFields()
{
    m_secondText.clear();
    m_thirdText.clear();
    m_secondId.clear();
    m_thirdId.clear();
    // The fields are blanked before the focus moves. Leaving the second field runs OnSecondLeft,
    // and a name still standing there would be connected once more.
    RefreshFields();
    FocusPointField();
}

void CDrawToolbar::OnTurn(bool left)
{
    // An undefined direction counts as 0, so the first turn to the right by 90 gives 90.
    if (!defined(m_direction))
        m_direction = 0.0;
    // From 30 with a turn of 90, left gives -60, which wraps to 300, and right gives 120.
    m_direction = angles::wrap360(left ? m_direction - m_turnAngle : m_turnAngle + m_direction);
    RefreshFields();
}

void CDrawToolbar::OnRotation(int rotation)
{
    // Only 1 is counter-clockwise; another value counts as clockwise, the 0 that ComputeEnd and
    // the two buttons use.
    m_rotation = rotation == 1 ? 1 : 0;
    RefreshFields();
}

void CDrawToolbar::OnClose()
{
    SetPrompt(QString());
    // Closing forgets the undo list but takes nothing back.
    m_undo.clear();
    mapBarsHost().LeaveDrawToolbar();
}

// ---------------------------------------------------------------- prompt

void CDrawToolbar::SetPrompt(const QString& text)
{
    m_prompt = text;
    // The text is kept in m_prompt in any case but reaches the map only while the bar is active.
    if (IFrameMapView* map = barActive() ? mapBarsHost().MapView() : nullptr)
        map->SetPromptText(text, 0);
}

void CDrawToolbar::UpdatePrompt()
{
    if (!m_initialised)
        return;
    CWnd* focus = CWnd::GetFocus();
    int text = 0;
    // A value field or chooser with the focus decides the prompt. Only when none of them has it
    // does the pick step count.
    if (focus == m_distanceEdit.get())
        text = 15279;
    else if (focus == m_directionEdit.get())
        text = 15280;
    else if (focus == m_kindCombo.get())
        text = 15281;
    else if (focus == m_turnCombo.get() || focus == &m_turnCombo->GetEdit())
        text = 15282;
    else if (focus == m_paramCombo.get())
        text = 15283;
    else if (focus == m_connectCombo.get())
        text = 15284;
    else if (focus == m_curveDirEdit.get())
        text = 15285;
    else if (focus == m_paramEdit.get())
        text = m_paramKind == ParamDelta ? 15286 : m_paramKind == ParamLength ? 15287 : 15288;
    else if (focus == m_radiusEdit.get())
        text = 15276;
    else if (m_pickStep == 1)
        text = kTextPickStart;
    else if (m_pickStep == 2)
        text = m_connectMode == ConnectSpline ? kTextPickSpline : kTextPickSecond;
    else if (m_pickStep == 3)
        text = m_connectMode == ConnectArcCw || m_connectMode == ConnectArcCcw ? kTextPickCentre
               : m_connectMode == ConnectArcPoint                           ? kTextPickOnArc
                                                                            : 0;
    SetPrompt(text ? CLoadStr(text) : QString());
}

// ---------------------------------------------------------------- messages, paint, layout

LRESULT CDrawToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Compared in an if because the number is read at run time and cannot be a case label. It
    // stands ahead of the guards below, so readings still update the values during a store, while
    // BeginStore turns down a second one.
    if (message == QvMessages().T2_Message) {
        OnLaserReading(wParam);
        return 0;
    }
    // Notices count only once the controls exist, and not when the bar writes its own fields.
    // During a store a dialog takes the focus, and the leave handlers must not change the element
    // being stored.
    if (message == WM_COMMAND && m_initialised && !m_refreshing && !m_storing) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
        case IdKind:
            if (code == CBN_SELCHANGE)
                OnKindChanged();
            return 0;
        case IdParamKind:
            if (code == CBN_SELCHANGE)
                OnParamKindChanged();
            return 0;
        case IdConnectMode:
            if (code == CBN_SELCHANGE)
                OnConnectModeChanged();
            return 0;
        // The list and its edit part report under the same ID, and the code tells them apart.
        case IdTurnAngle:
            if (code == CBN_SELCHANGE)
                OnTurnAngleChosen();
            else if (code == EN_KILLFOCUS)
                OnTurnAngleLeft();
            else if (code == EN_SETFOCUS)
                UpdatePrompt();
            return 0;
        case IdDistance:
        case IdDirection:
        case IdCurveDir:
        case IdRadius:
        case IdParam:
            // A change updates the sketch only; leaving the field also checks the value and
            // reformats the text.
            if (code == EN_CHANGE)
                OnValueChanged(id, false);
            else if (code == EN_KILLFOCUS)
                OnValueChanged(id, true);
            else if (code == EN_SETFOCUS)
                UpdatePrompt();
            return 0;
        case IdStart:
        case IdSecond:
        case IdThird:
            // Leaving a point field counts only while the bar is active. Its handler can pull the
            // focus back, which would be wrong once another mode has taken over.
            if (code == EN_SETFOCUS)
                OnPointFieldFocus(id == IdStart ? 1 : id == IdSecond ? 2 : 3);
            else if (code == EN_KILLFOCUS && barActive())
                id == IdStart ? OnStartLeft() : id == IdSecond ? OnSecondLeft() : OnThirdLeft();
            return 0;
        default:
            break;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CDrawToolbar::OnLaserReading(WPARAM what)
{
    CQVBaseApp* app = QVGetBaseApp();
    T2* driver = app ? app->GetT2() : nullptr;
    if (!driver)
        return;
    const T2::LaserReading r = driver->GetLaserReading();
    // 0 announces a distance and 1 a direction. An undefined or infinite reading is dropped and
    // the old value stays.
    if (what == 0) {
        if (!defined(r.Distance) || !std::isfinite(r.Distance))
            return;
        m_distance = r.Distance;
    } else if (what == 1) {
        if (!defined(r.Direction) || !std::isfinite(r.Direction))
            return;
        m_direction = angles::wrap360(r.Direction);
    } else {
        return;
    }
    // Must come before the store, since it redraws the sketch and with it computes the end for the
    // new distance.
    RefreshFields();
    // A distance stores the element straight away, so the direction has to be right by then. A
    // direction alone stores nothing.
    if (what == 0)
        OnStoreAuto();
}

void CDrawToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_initialised) {
        m_layoutPending = true;
        LayOut();
    }
}

void CDrawToolbar::OnPaint(CDC& dc)
{
    CXGToolbar::OnPaint(dc);
    // Catches up on a layout that was put off because the bar had no size yet. Otherwise nothing
    // is pending and it returns at once.
    LayOut();
}

void CDrawToolbar::LayOut()
{
    if (!m_initialised || !m_layoutPending)
        return;
    const CRect client = GetClientRect();
    // Returns with the layout still pending, so a later paint or size change tries again.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    m_layoutPending = false;
    const int W = std::min(client.Width(), Scaled(kMaxWidth));
    // Columns alternate narrow and wide. Unscaled at W = 400 the quarter is 98, f is 78 and l is
    // 117, which puts the columns at 1, 80, 198 and 277 and leaves 122 for the last.
    const int quarter = (W - Scaled(5)) / 4;
    const int f = int(quarter * 0.8), l = int(quarter * 1.2);
    const int R = ScaledY(kRow), one = Scaled(1), oneY = ScaledY(1), three = ScaledY(3);
    const int left = client.left, top = client.top, bottom = client.bottom;
    const int c1 = left + one, c2 = c1 + f + one, c3 = c2 + l + one, c4 = c3 + f + one;
    const int w4 = std::max(1, W - one - c4);
    // Unscaled the rows begin at 1, 23, 45 and 67.
    const int y1 = top + oneY, y2 = y1 + R + oneY, y3 = y2 + R + oneY, y4 = y3 + R + oneY;
    auto labelAt = [&](CWnd* w, int x, int y, int width) { w->MoveWindow(x, y + three, width, R - three); };
    // A narrow bar can make a computed size zero or negative, so sizes are held at 1 or more.
    auto at = [&](CWnd* w, int x, int y, int width, int height) { w->MoveWindow(x, y, std::max(1, width), std::max(1, height)); };
    auto comboAt = [&](CComboEx* c, int x, int y, int width) { c->SetWindowPos(x, y, std::max(1, width), R); };

    labelAt(m_startLabel.get(), c1, y1, f);
    at(m_start.get(), c2, y1, l, R);
    // These three lie on top of one another, as do other controls further down; ApplyVisibility
    // sees to it that one group shows.
    for (CWnd* w : std::initializer_list<CWnd*>{m_distanceLabel.get(), m_curveDirLabel.get(), m_connectLabel.get()})
        labelAt(w, c3, y1, f);
    at(m_distanceEdit.get(), c4, y1, w4, R);
    at(m_curveDirEdit.get(), c4, y1, w4, R);
    comboAt(m_connectCombo.get(), c4, y1, w4);

    labelAt(m_kindLabel.get(), c1, y2, f);
    comboAt(m_kindCombo.get(), c2, y2, l);
    labelAt(m_directionLabel.get(), c3, y2, f);
    comboAt(m_paramCombo.get(), c3, y2, f);
    labelAt(m_thirdLabel.get(), c3, y2, f);
    for (CWnd* w : std::initializer_list<CWnd*>{m_directionEdit.get(), m_paramEdit.get(), m_third.get()})
        at(w, c4, y2, w4, R);

    labelAt(m_radiusLabel.get(), c3, y3, f);
    labelAt(m_secondLabel.get(), c3, y3, f);
    at(m_radiusEdit.get(), c4, y3, w4, R);
    at(m_second.get(), c4, y3, w4, R);

    // The second button takes the odd pixel: a width of 122 splits into 59, a gap of 3, and 60.
    const int half4 = (w4 - 3) / 2;
    // The buttons get what the turn chooser's row leaves. With a height of 89 that is 89 - 2 - 21
    // - 45 = 21, and the chooser begins at 67.
    const int turnH = bottom - oneY * 2 - R - y3;
    at(m_turnLeft.get(), c4, y3, half4, turnH);
    at(m_turnRight.get(), c4 + half4 + 3, y3, w4 - half4 - 3, turnH);
    comboAt(m_turnCombo.get(), c4, y3 + turnH + oneY, w4);
    const int rotH = bottom - oneY - y4;
    at(m_ccw.get(), c4, y4, half4, rotH);
    at(m_cw.get(), c4 + half4 + 3, y4, w4 - half4 - 3, rotH);

    // Four buttons in two rows fill the space below the left two columns. In the unscaled example
    // each is 98 wide and 21 high.
    const int bw = (c3 - left - Scaled(2)) / 2, bh = (bottom - ScaledY(2) - y3) / 2;
    at(m_storeAuto.get(), c1, y3, bw, bh);
    at(m_storeDialog.get(), c1 + bw + one, y3, bw, bh);
    at(m_undoButton.get(), c1, y3 + bh + oneY, bw, bh);
    at(m_close.get(), c1 + bw + one, y3 + bh + oneY, bw, bh);
}

void InstallDrawToolbar()
{
    // The maker hands over a new bar, which belongs to the caller.
    RegisterToolbarMaker(FrameBar::Drawing,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CDrawToolbar(edge); });
}
