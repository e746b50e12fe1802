/*
 * Computes a new survey point from one or two known points plus typed directions, angles or
 * distances, previews it on the map and stores it in the job. Edits and map picks reach
 * CommitPoint or CommitValue, which turn text into numbers and call Refresh. Refresh rebuilds
 * everything in a fixed order: Recompute solves and writes the report, DrawConstruction adds the
 * guides, and PushData writes the formatted values back to the controls. While m_pushing is set,
 * the bar's own writes are not taken for user input. OnStore saves the result and seeds the next
 * computation through ResetInputs.
 */
#include "setup/bars/TravIntersect.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "linework/toolbars/MapToolbarHelpers.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "setup/bars/SetupBarsHost.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

const QString kSketch = QStringLiteral("traversetoolbar");
const QString kPattern = QStringLiteral("----");
const QString kMarker = QStringLiteral("(*)");
constexpr int kBaseHeight = 82;
// Unscaled, like the bar height. In a wider window the controls keep to the left and the rest
// stays empty.
constexpr int kMaxWidth = 400;
// Length of a direction guide while neither a distance nor a solution gives it an end, in the
// units of the point coordinates.
constexpr double kGuideLength = 1000.0;
constexpr double kDegToRad = 0.017453292519943295;
// The store dialog's flags for a computed point.
constexpr int kComputedPoint = 2;
constexpr int kGuideColour = 1, kBaselineColour = 5, kResultColour = 3, kInputColour = 1;
constexpr int kMarkerBitmap = 2560, kMarkerBitmapLegacy = 3183;
constexpr int kReportImage = 2888, kReportImageDisabled = 3218, kCloseImage = 595;

// Kind code, list text; the list's order.
constexpr int kKinds[][2] = {{CTravIntersect::KindTraverse, 26055},
                             {CTravIntersect::KindAzimuthDistance, 26056},
                             {CTravIntersect::KindAzimuthAzimuth, 26057},
                             {CTravIntersect::KindDistanceDistance, 26058},
                             {CTravIntersect::KindBaseline, 26162}};

// Labels (value 1, value 2, point 1, point 2; 0 empty) and value entry
// flags by kind.
struct KindLayout
{
    int kind;
    int value1Label, value2Label, point1Label, point2Label;
    UINT value1Flags, value2Flags;
};
constexpr UINT D = CTravIntersect::DistanceEntry, A = CTravIntersect::DirectionEntry;
// Value 1 is an angle or a distance depending on the kind, so labels and entry flags change
// together. The first row also serves as the fallback in LayoutOf.
constexpr KindLayout kLayouts[] = {
    {CTravIntersect::KindTraverse, 26061, 26062, 26063, 0, A, D},
    {CTravIntersect::KindAzimuthDistance, 26061, 26062, 26059, 26060, A, D},
    {CTravIntersect::KindDistanceDistance, 26062, 26062, 26059, 26060, D, D},
    {CTravIntersect::KindAzimuthAzimuth, 26061, 26061, 26059, 26060, A, A},
    {CTravIntersect::KindBaseline, 15104, 26062, 26063, 26164, A, D},
};

// An unknown kind gets the traverse row, so callers can use the result without a check. The
// reference points into a constant table and stays valid.
const KindLayout& LayoutOf(int kind)
{
    for (const KindLayout& l : kLayouts)
        if (l.kind == kind)
            return l;
    return kLayouts[0];
}

// What a value edit reads.
enum { ReadDistance = 0, ReadDirection = 1, ReadAngle = 2 };

using baraccess::Scaled;

CSurveyUtility* JobUnits() { return setupBarsHost().Units(); }
NDCModel* Model() { return setupBarsHost().Model(); }

// The commit, pick and focus handlers test this first. An edit that loses focus because the frame
// has gone to another mode must not recompute or draw again.
bool InMode()
{
    return setupBarsHost().FrameMode() == FrameModes::Traverse;
}

void Prompt(const QString& text)
{
    if (IFrameMapView* map = setupBarsHost().MapView())
        map->SetPromptText(text, 0);
}

// Without an application or scaling object the answer is landscape, and a square screen counts as
// landscape too. The result picks the button captions and the width of the button column.
bool Landscape()
{
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return !hiDpi || hiDpi->GetScreenWidth() >= hiDpi->GetScreenHeight();
}

// Only one store runs at a time in the process.
bool g_storing = false;

} // namespace

CTravIntersect::CTravIntersect(DockEdge edge) : CXGToolbar(FrameBar::Traverse, edge) {}

CTravIntersect::~CTravIntersect() = default;

// The command handlers are mapped here, while the controls wait for the first Activate. That is
// why the update handler for the store button tests m_store before using it.
BOOL CTravIntersect::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdStore, [this] { OnStore(); });
    MapCommand(IdReport, [this] { OnReport(); });
    MapCommand(IdClose, [this] { OnCloseBar(); });
    MapUpdateCommand(IdStore, [this](CCmdUI* ui) {
        const bool enable = m_hasSolution == 1;
        baraccess::EnableKeepingFocus(ui, enable);
        // A solution that has just appeared is stored with one key.
        if (enable && !m_storeWasEnabled && m_store)
            m_store->SetFocus();
        // Remembering the last state moves the focus only on the change from disabled to enabled.
        // Without it, each later update would pull the focus back to the store button while the
        // user corrects an entry.
        m_storeWasEnabled = enable;
    });
    MapUpdateCommand(IdReport, [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, !m_reportText.isEmpty()); });
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); });
    return TRUE;
}

int CTravIntersect::Thickness() const
{
    return Scaled(kBaseHeight);
}

// Activate runs on each start and not only the first, so points and texts are brought up to date
// with the job whenever the bar comes back.
int CTravIntersect::StartBar()
{
    const int r = CXGToolbar::StartBar();
    Activate();
    return r;
}

// Runs once, from the first Activate. The controls get empty rectangles here, and LayOut places
// them once the client area has a size.
void CTravIntersect::CreateControls()
{
    auto label = [this](std::unique_ptr<CStatic>& c, UINT id) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        AddControl(id, c.get());
        c->ShowWindow(SW_SHOW);
    };
    label(m_value1Label, IdValue1Label);
    label(m_value2Label, IdValue2Label);
    label(m_point1Label, IdPoint1Label);
    label(m_point2Label, IdPoint2Label);

    m_kindList = std::make_unique<CComboEx>();
    m_kindList->Create(this, CRect(0, 0, 100, Scaled(20) * 6), IdKind);
    AddControl(IdKind, m_kindList.get());
    m_kindList->ShowWindow(SW_SHOW);

    auto edit = [this](std::unique_ptr<CEditEx>& e, UINT id) {
        e = std::make_unique<CEditEx>();
        e->Create(this, CRect(), id);
        AddControl(id, e.get());
        e->ShowWindow(SW_SHOW);
    };
    edit(m_value2Edit, IdValue2);
    edit(m_value1Edit, IdValue1);
    edit(m_point2Edit, IdPoint2);
    edit(m_point1Edit, IdPoint1);

    const bool landscape = Landscape();
    // The button member is held by reference, so the loop below fills m_store, m_close and
    // m_report directly.
    struct Spec
    {
        std::unique_ptr<CBtn>& button;
        UINT id;
        int image, disabled, size, text;
        bool caption;
    };
    const Spec buttons[] = {
        {m_store, IdStore, 0, 0, 32, landscape ? TextStoreLandscape : TextStore, true},
        {m_close, IdClose, kCloseImage, 0, 32, landscape ? TextCloseLandscape : TextClose, true},
        {m_report, IdReport, kReportImage, kReportImageDisabled, 16, TextReportTitle, false},
    };
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), 0, s.size, 1);
        // The report button shows its text only if its image could not be had; the other two
        // always carry a caption.
        if (s.caption || !s.button->HasImage())
            s.button->SetWindowText(CLoadStr(s.text));
        if (s.disabled)
            s.button->SetDisabledImage(s.disabled);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    RegisterAcceptCommand(IdStore, m_store.get());
    RegisterCancelCommand(IdClose);
    ApplyScaling(this);
    // Set last, because LayOut, PullData, PushData and WindowProc take this flag as proof that
    // every control pointer is filled. Messages sent during creation are passed by until then.
    m_controlsCreated = true;
}

// Prepares the bar for use, whether it is new or reopened. Typed values survive closing, since
// Refresh(1) clears only the drawing, but the points are looked up again by name.
void CTravIntersect::Activate()
{
    if (!m_controlsCreated)
        CreateControls();
    // Given points that left the job meanwhile are dropped; the others take
    // the job's coordinates as they are now.
    CSvPnts* points = setupBarsHost().Points();
    for (int slot : {1, 2}) {
        Pnt& p = slot == 1 ? m_point1 : m_point2;
        int& valid = slot == 1 ? m_point1Valid : m_point2Valid;
        CgPoint* found = points && !p.GetIdTxt().isEmpty() ? points->FindPoint(p.GetIdTxt()) : nullptr;
        if (found) {
            p = found->getPnt();
            valid = 1;
        } else {
            p.InitPnt();
            valid = 0;
        }
    }
    PushData();
    // PushData has just cleared this flag, so it is raised again. Filling the list and selecting
    // the current kind must not arrive as a user's change, which would discard all inputs through
    // OnKindChanged.
    m_pushing = true;
    m_kindList->ResetContent();
    for (const auto& k : kKinds)
        m_kindList->AddItem(CLoadStr(k[1]), k[0]);
    m_kindList->SelectByData(m_kind, 1);
    m_pushing = false;
    RestackEdits();
    // From here on commits and picks are accepted. It has to precede the focus change at the end,
    // as the focus message starts picking for the first point.
    m_created = true;
    Refresh(0);
    // Makes LayOut also initialise the entry edits. If the client area is still empty, LayOut
    // returns early, the flag stays up and OnPaint tries again.
    m_layoutPending = true;
    LayOut();
    m_point1Edit->SetFocus();
}

void CTravIntersect::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_controlsCreated)
        LayOut();
}

void CTravIntersect::OnPaint(CDC& dc)
{
    if (m_controlsCreated && m_layoutPending)
        LayOut();
    CXGToolbar::OnPaint(dc);
}

// Places three rows on the left and the store and close buttons in a column on the right. An empty
// client area is left alone, so no control gets a negative size.
void CTravIntersect::LayOut()
{
    const CRect client = GetClientRect();
    if (!m_controlsCreated || client.Width() <= 0 || client.Height() <= 0)
        return;
    const int width = std::min(client.Width(), Scaled(kMaxWidth));
    const int height = client.Height();
    const int gap = 1;
    // The 5 covers the margins and gaps between rows. A client height of 82 gives rows of 25 at y
    // 1, 28 and 54, the last ending at 79.
    const int rowH = std::max(1, (height - 5) / 3);
    const int y1 = 1, y2 = y1 + rowH + 2, y3 = y2 + rowH + 1;
    const int column = Landscape() ? Scaled(95) : height / 2;
    const int columnX = std::max(0, width - column);
    m_store->MoveWindow(columnX, 0, column, height / 2);
    m_close->MoveWindow(columnX, height / 2 + gap, column, height - height / 2 - gap);

    // The report button is a square at the right end of the first row and the kind list takes what
    // is left. Unscaled at width 400 in landscape, columnX is 305, reportX 279 and the list is 278
    // wide.
    const int reportX = std::max(0, columnX - gap - rowH);
    m_kindList->SetWindowPos(0, y1, std::max(1, reportX - gap), rowH);
    m_report->MoveWindow(reportX, y1, rowH, rowH);

    const int pointLabelW = Scaled(30), pointW = Scaled(48), valueLabelW = Scaled(50);
    // The first three widths are fixed and the value edit takes the rest. Unscaled with columnX
    // 305, the value edit starts at 131 and is 173 wide. The labels sit 2 lower and are 2 shorter,
    // so they end level with the edits.
    auto row = [&](int y, CStatic* pointLabel, CEditEx* point, CStatic* valueLabel, CEditEx* value) {
        int x = 0;
        pointLabel->MoveWindow(x, y + 2, pointLabelW, std::max(1, rowH - 2));
        x += pointLabelW + gap;
        point->MoveWindow(x, y, pointW, rowH);
        x += pointW + gap;
        valueLabel->MoveWindow(x, y + 2, valueLabelW, std::max(1, rowH - 2));
        x += valueLabelW + gap;
        value->MoveWindow(x, y, std::max(1, columnX - gap - x), rowH);
    };
    row(y2, m_point1Label.get(), m_point1Edit.get(), m_value1Label.get(), m_value1Edit.get());
    row(y3, m_point2Label.get(), m_point2Edit.get(), m_value2Label.get(), m_value2Edit.get());

    if (m_layoutPending) {
        m_layoutPending = false;
        for (CEditEx* e : {m_value1Edit.get(), m_value2Edit.get()})
            e->Init(ValueEntry, nullptr);
        for (CEditEx* e : {m_point1Edit.get(), m_point2Edit.get()})
            e->Init(PointEntry, nullptr);
        m_point1Edit->SetFocus();
    }
}

// Turns control notifications into actions. Focus gained by a point edit starts picking, and focus
// lost commits the entry. Notifications that arrive while m_pushing is set go to the base class,
// since they come from the bar's own writes.
LRESULT CTravIntersect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_controlsCreated && !m_pushing) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
        case IdKind:
            if (code == CBN_SELCHANGE && InMode())
                OnKindChanged();
            return 0;
        case IdPoint1:
        case IdPoint2:
            if (code == EN_SETFOCUS)
                StartPicking(id == IdPoint1 ? 1 : 2);
            else if (code == EN_KILLFOCUS)
                CommitPoint(id == IdPoint1 ? 1 : 2);
            return 0;
        case IdValue1:
        case IdValue2:
            if (code == EN_SETFOCUS)
                OnValueFocus();
            else if (code == EN_KILLFOCUS)
                CommitValue(id == IdValue1 ? 1 : 2);
            return 0;
        default: break;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

// A baseline needs both of its points before its angle means anything, so they come first; the
// other kinds pair each point with its value. InputCallback follows the same list, so a change
// here also moves the focus differently after a pick.
QList<UINT> CTravIntersect::TabOrder() const
{
    if (m_kind == KindBaseline)
        return {IdPoint1, IdPoint2, IdValue1, IdValue2};
    return {IdPoint1, IdValue1, IdPoint2, IdValue2};
}

// Qt links widgets in pairs, so the pairs must be set from front to back. Four edits need three
// links, hence the stop one before the end.
void CTravIntersect::RestackEdits()
{
    const QList<UINT> order = TabOrder();
    for (int i = 0; i + 1 < order.size(); ++i) {
        CWnd* a = GetDlgItem(order[i]);
        CWnd* b = GetDlgItem(order[i + 1]);
        if (a && b && a->GetWidget() && b->GetWidget())
            QWidget::setTabOrder(a->GetWidget(), b->GetWidget());
    }
}

// Point names are trimmed so that stray spaces do not spoil the lookup. Value texts are taken as
// typed, and ReadValue treats one made of blanks as empty.
void CTravIntersect::PullData()
{
    if (!m_controlsCreated)
        return;
    m_point1Text = m_point1Edit->GetWindowText().trimmed();
    m_point2Text = m_point2Edit->GetWindowText().trimmed();
    m_value1Text = m_value1Edit->GetWindowText();
    m_value2Text = m_value2Edit->GetWindowText();
}

// Copies the text members to the controls with m_pushing raised. The flag is down on return
// whatever it was before, so a caller that needs it longer must raise it again.
void CTravIntersect::PushData()
{
    if (!m_controlsCreated)
        return;
    m_pushing = true;
    m_point1Edit->SetWindowText(m_point1Text);
    m_point2Edit->SetWindowText(m_point2Text);
    m_value1Edit->SetWindowText(m_value1Text);
    m_value2Edit->SetWindowText(m_value2Text);
    m_value1Label->SetWindowText(m_value1LabelText);
    m_value2Label->SetWindowText(m_value2LabelText);
    m_point1Label->SetWindowText(m_point1LabelText);
    m_point2Label->SetWindowText(m_point2LabelText);
    m_pushing = false;
}

// Applies the job's direction convention to a direction. An undefined value passes through
// unchanged, so that later defined() tests still recognise it.
double CTravIntersect::AO(double direction) const
{
    CSurveyUtility* units = JobUnits();
    return units && defined(direction) ? units->ApplyAzimuthOrigin(direction) : direction;
}

// Returns a distance in job units, or a direction or angle in decimal degrees. NOVALUE stands for
// an empty text, a missing unit service and an unreadable entry alike, so Recompute sees the input
// as incomplete.
double CTravIntersect::ReadValue(CEditEx* edit, const QString& text, int what) const
{
    if (text.trimmed().isEmpty())
        return NOVALUE;
    // A number a map tool handed the edit wins over its text.
    if (edit && (edit->GetReturnState() == CEditEx::ReturnValue || edit->GetReturnState() == CEditEx::ReturnPicked)
        && defined(edit->GetValue()))
        return edit->GetValue();
    CSurveyUtility* units = JobUnits();
    if (!units)
        return NOVALUE;
    bool ok = false;
    const double v = what == ReadDistance
                         ? units->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 1, 1, &ok)
                         : units->RecallDirection(text, UA_Job, UA_DecDeg, 1, nullptr, 1, 1,
                                                  what == ReadAngle ? 1 : 0, &ok);
    // The unit service has told the user what it could not read; an
    // unreadable entry is no value, never 0.
    return ok && defined(v) ? v : NOVALUE;
}

// Inputs are dropped because the same edit changes its meaning with the kind: value 1 is a
// distance for distance-distance and a direction or angle otherwise. A code outside the five kinds
// falls back to the traverse.
void CTravIntersect::OnKindChanged()
{
    m_kind = m_kindList->GetSelData();
    if (m_kind != KindTraverse && m_kind != KindAzimuthDistance && m_kind != KindDistanceDistance
        && m_kind != KindAzimuthAzimuth && m_kind != KindBaseline)
        m_kind = KindTraverse;
    RestackEdits();
    ResetInputs(0);
    Refresh(0);
}

// Resolves the typed name to a point and recomputes. Both leaving the edit and picking on the map
// end here, so the two ways of entry follow the same rules.
void CTravIntersect::CommitPoint(int slot)
{
    if (!m_created || !InMode())
        return;
    PullData();
    Pnt& p = slot == 1 ? m_point1 : m_point2;
    int& valid = slot == 1 ? m_point1Valid : m_point2Valid;
    const QString text = slot == 1 ? m_point1Text : m_point2Text;
    // Cleared before the lookup, so a name that cannot be resolved does not leave the coordinates
    // of the former point behind.
    p.InitPnt();
    CSurveyUtility* units = JobUnits();
    valid = !text.isEmpty() && units && units->ResolvePointToPnt(text, &p, 1) ? 1 : 0;
    if (!valid && !text.isEmpty()) {
        // The name stays in the edit to be mended; it gives no position.
        p.SetIdTxt(text);
    }
    Refresh(0);
    // Selected only after Refresh, which rewrites the text of the edit. Typing then replaces the
    // bad name.
    if (!valid && !text.isEmpty())
        if (CEditEx* e = slot == 1 ? m_point1Edit.get() : m_point2Edit.get())
            e->SetSel(0, -1);
}

// Clears both the angle and the distance of the slot and fills at most one of them. DrawGuide
// relies on this: a defined angle makes it draw a line, and a distance alone makes it draw a
// circle.
void CTravIntersect::CommitValue(int slot)
{
    if (!m_created || !InMode())
        return;
    PullData();
    if (slot == 1) {
        m_angle1 = m_distance1 = NOVALUE;
        if (!m_value1Text.isEmpty()) {
            if (m_kind == KindDistanceDistance)
                m_distance1 = ReadValue(m_value1Edit.get(), m_value1Text, ReadDistance);
            else
                m_angle1 =
                    ReadValue(m_value1Edit.get(), m_value1Text, m_kind == KindBaseline ? ReadAngle : ReadDirection);
        }
    } else {
        m_angle2 = m_distance2 = NOVALUE;
        if (!m_value2Text.isEmpty()) {
            if (m_kind == KindAzimuthAzimuth)
                m_angle2 = ReadValue(m_value2Edit.get(), m_value2Text, ReadDirection);
            else
                m_distance2 = ReadValue(m_value2Edit.get(), m_value2Text, ReadDistance);
        }
    }
    Refresh(0);
}

// Records which edit receives the next pick and makes this bar the map operator. The prompt
// depends on the kind, because a traverse has one point to pick and the second point of a baseline
// is a reference.
void CTravIntersect::StartPicking(int slot)
{
    if (!m_created || !InMode())
        return;
    m_activePointEdit = slot;
    const bool single = m_kind == KindTraverse || m_kind == KindBaseline;
    if (slot == 1)
        Prompt(CLoadStr(single ? 22508 : 22509));
    else
        Prompt(CLoadStr(m_kind == KindBaseline ? 26165 : 22510));
    setupBarsHost().SetMapOperator(2, this);
}

void CTravIntersect::OnValueFocus()
{
    if (!m_created || !InMode())
        return;
    ClearPromptAndRefreshView();
}

int CTravIntersect::OnPickNotify(int code, const void* item, int, int kind)
{
    if (kind != 2 || !item)
        return 0;
    // InputCallback casts its untyped pointer back to Object, so the point has to be converted to
    // Object before it becomes void again. Passing the item on unchanged could give a wrong
    // address if the base does not lie at the start of the object.
    auto* point = static_cast<CgPoint*>(const_cast<void*>(item));
    return InputCallback(code, static_cast<Object*>(point));
}

// Puts a picked point into the active edit, commits it and moves on to the next input. Returns 1
// when the pick was used and 0 when it was not for this bar.
int CTravIntersect::InputCallback(int event, void* data)
{
    if (event != PickEvent || !data || !m_created)
        return 0;
    auto* object = static_cast<Object*>(data);
    // The live check comes first, since dynamic_cast on a deleted object is undefined behaviour.
    auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!point || (m_activePointEdit != 1 && m_activePointEdit != 2))
        return 0;
    const int slot = m_activePointEdit;
    CEditEx* edit = slot == 1 ? m_point1Edit.get() : m_point2Edit.get();
    m_pushing = true;
    edit->SetWindowText(point->getName());
    m_pushing = false;
    CommitPoint(slot);
    // Done before the focus moves on, so that a prompt set by StartPicking for the next edit is
    // the last one written.
    ClearPromptAndRefreshView();
    // On to the edit after this one in the tab order; for the baseline that
    // is the reference point, picked at once.
    const QList<UINT> order = TabOrder();
    const int at = int(order.indexOf(slot == 1 ? UINT(IdPoint1) : UINT(IdPoint2)));
    for (int i = at + 1; i < order.size(); ++i) {
        CWnd* next = GetDlgItem(order[i]);
        // Skips the second point edit, which Refresh hides for a traverse. A pick of point 1 there
        // leads to value 1.
        if (!next || !next->IsWindowVisible())
            continue;
        next->SetFocus();
        if (order[i] == IdPoint2)
            StartPicking(2);
        else if (order[i] == IdValue1 || order[i] == IdValue2)
            OnValueFocus();
        break;
    }
    return 1;
}

// Rebuilds the preview, the labels and the texts from the stored inputs. Old markers and sketch go
// first in either case; with closing set nothing is drawn again, but the inputs are kept for the
// next Activate.
void CTravIntersect::Refresh(int closing)
{
    NDCModel* model = Model();
    if (model) {
        model->ClearWorkAreaMarkers(SolutionMarkerKind);
        model->ClearSketch(kSketch);
    }
    m_sketchSegment = hk::InvalidKey;
    if (!closing && InMode()) {
        if (model)
            m_sketchSegment = model->ResetSketchSegment(kSketch);
        // The sketch segment must exist by now, because Recompute draws the result marker into it.
        // DrawConstruction comes later, as it needs the solutions to find the length of a guide.
        Recompute();
        // State 0 applies only while there are two solutions. Closing skips this step, which is
        // why OnCloseBar sets the state back to 1 itself.
        setupBarsHost().SetViewControlState(m_twoSolutions == 1 ? 0 : 1);

        const KindLayout& l = LayoutOf(m_kind);
        m_value1LabelText = CLoadStr(l.value1Label);
        m_value2LabelText = CLoadStr(l.value2Label);
        m_point1LabelText = CLoadStr(l.point1Label);
        m_point2LabelText = l.point2Label ? CLoadStr(l.point2Label) : QString();
        if (m_controlsCreated) {
            m_value1Edit->Init(l.value1Flags, nullptr);
            m_value2Edit->Init(l.value2Flags, nullptr);
            m_point2Edit->ShowWindow(m_kind == KindTraverse ? SW_HIDE : SW_SHOW);
        }

        CSurveyUtility* units = JobUnits();
        auto direction = [units](double v) {
            return units && defined(v) ? units->FormatAngle(v, 1, UA_DecDeg, UA_Job, -1) : QString();
        };
        auto angle = [units](double v) {
            return units && defined(v) ? units->FormatAngle(v, 0, UA_DecDeg, UA_Job, -1) : QString();
        };
        auto length = [units](double v) {
            return units && defined(v) ? units->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString();
        };
        // The texts are formatted anew from the stored numbers, so an entry takes the job's format
        // after each commit. An unreadable one, stored as NOVALUE, becomes blank.
        switch (m_kind) {
        case KindDistanceDistance:
            m_value1Text = length(m_distance1);
            m_value2Text = length(m_distance2);
            break;
        case KindAzimuthAzimuth:
            m_value1Text = direction(m_angle1);
            m_value2Text = direction(m_angle2);
            break;
        case KindBaseline:
            m_value1Text = angle(m_angle1);
            m_value2Text = length(m_distance2);
            break;
        default:
            m_value1Text = direction(m_angle1);
            m_value2Text = length(m_distance2);
            break;
        }
        DrawConstruction();
        m_point1Text = m_point1.GetIdTxt();
        m_point2Text = m_point2.GetIdTxt();
    }
    PushData();
    if (NDCView* view = setupBarsHost().View())
        view->SafeUpdate(0);
    RunCommandUpdates();
}

// Checks that the inputs for the kind are complete, solves, and brings the markers, report, store
// caption and prompt into line. Points count by their coordinates, so a name without a position
// leaves the input incomplete.
void CTravIntersect::Recompute()
{
    m_twoSolutions = 0;
    const bool p1 = crds_xyDefined(m_point1) != 0, p2 = crds_xyDefined(m_point2) != 0;
    bool complete = false;
    switch (m_kind) {
    case KindTraverse: complete = defined(m_angle1) && defined(m_distance2) && p1; break;
    case KindAzimuthDistance:
    case KindBaseline: complete = defined(m_angle1) && defined(m_distance2) && p1 && p2; break;
    case KindDistanceDistance: complete = defined(m_distance1) && defined(m_distance2) && p1 && p2; break;
    case KindAzimuthAzimuth: complete = defined(m_angle1) && defined(m_angle2) && p1 && p2; break;
    default: break;
    }
    // Compute is skipped for incomplete input and the solution points then keep their former
    // values. Readers must therefore test this flag before using them.
    m_hasSolution = 0;
    if (complete && Compute() >= 1)
        m_hasSolution = 1;
    if (m_hasSolution == 1) {
        m_resultPnt.SetNote(CLoadStr(TextNote));
        NDCModel* model = Model();
        // These kinds offer solutions A and B and leave m_resultPnt unset until OnStore asks which
        // one to take. For the others Compute has already filled m_resultPnt, so a single marker
        // is enough.
        if (m_kind == KindAzimuthDistance || m_kind == KindDistanceDistance) {
            const int bitmap = viewServices().useLegacyBitmap() == 1 ? kMarkerBitmapLegacy : kMarkerBitmap;
            const QString titleA = CLoadStr(TextTitleA), titleB = CLoadStr(TextTitleB);
            if (model) {
                model->DrawWorkAreaMarker(m_solutionA, bitmap, SolutionMarkerKind, 1, &titleA, NOVALUE, NOVALUE, 0);
                model->DrawWorkAreaMarker(m_solutionB, bitmap, SolutionMarkerKind, 1, &titleB, NOVALUE, NOVALUE, 0);
            }
            m_twoSolutions = 1;
        } else {
            if (model)
                model->InsertSketchMarker(m_sketchSegment, &m_resultPnt, kResultColour, kMarker, 4, 0, 2);
            m_twoSolutions = 0;
        }
    }
    // Built right after solving, so OnReport can show it as it stands. An empty text also disables
    // the report button.
    m_reportText = m_hasSolution == 1 ? BuildReport(0) : QString();

    const bool landscape = Landscape();
    const QString caption = CLoadStr(m_hasSolution == 1 ? (landscape ? TextStoreLandscape : TextStore)
                                                        : (landscape ? TextNoSolutionLandscape : TextNoSolution));
    if (m_store)
        m_store->SetWindowText(caption);
    // The screen may have turned since the buttons were made.
    if (m_close)
        m_close->SetWindowText(CLoadStr(landscape ? TextCloseLandscape : TextClose));
    // Until every input is there, "no solution" would only be noise.
    Prompt(!complete ? QString() : CLoadStr(m_hasSolution == 1 ? TextPromptSolution : TextPromptNoSolution));
}

// Tells whether the button currently offers to store or reports no solution, as last set by
// Recompute; empty before the controls exist.
QString CTravIntersect::GetStoreCaption() const
{
    return m_store ? m_store->GetWindowText() : QString();
}

// Solves for the current kind and returns the number of solutions, which Recompute accepts from 1
// upwards. Inputs must be complete. The third argument of intersect selects the method: 1 for two
// directions, 2 for direction and distance, 3 for two distances.
int CTravIntersect::Compute()
{
    // Copies only coordinates, so the target keeps its point ID. The ID that ResetInputs proposed
    // for m_resultPnt would be lost with a plain assignment.
    auto setPlan = [](Pnt& to, const Pnt& from, double z) {
        to.SetXYZ(from.GetX(), from.GetY(), z);
        to.SetDefined(1);
    };
    m_solutionA.InitPnt();
    m_solutionB.InitPnt();
    int count = 0;
    switch (m_kind) {
    case KindTraverse:
    case KindBaseline: {
        double azimuth = NOVALUE;
        if (m_kind == KindTraverse) {
            azimuth = AO(m_angle1);
        } else {
            // An angle from the baseline is no direction: the job's
            // direction convention does not turn it.
            const double base = azm(m_point1, m_point2);
            // With a baseline azimuth of 40 degrees and a typed angle of 30, the new point lies at
            // azimuth 70 from point 1.
            azimuth = defined(base) && defined(m_angle1) ? normang(base + m_angle1) : NOVALUE;
        }
        count = trav(m_point1, azimuth, m_distance2, m_solutionA) ? 1 : 0;
        if (count) {
            m_solutionA.SetDefined(1);
            setPlan(m_resultPnt, m_solutionA, m_solutionA.GetZ());
        }
        break;
    }
    case KindAzimuthDistance:
    case KindDistanceDistance: {
        count = m_kind == KindAzimuthDistance
                    ? intersect(m_point1, m_point2, 2, m_solutionA, m_solutionB, AO(m_angle1), m_distance2)
                    : intersect(m_point1, m_point2, 3, m_solutionA, m_solutionB, m_distance1, m_distance2);
        if (count >= 1) {
            // Source and target are the same point: x and y stay, while the elevation becomes that
            // of point 1, as the intersection is solved in plan.
            setPlan(m_solutionA, m_solutionA, m_point1.GetZ());
            setPlan(m_solutionB, m_solutionB, m_point1.GetZ());
        }
        break;
    }
    case KindAzimuthAzimuth:
        count = intersect(m_point1, m_point2, 1, m_solutionA, m_solutionB, AO(m_angle1), AO(m_angle2));
        if (count != 0) {
            setPlan(m_solutionA, m_solutionA, m_point1.GetZ());
            setPlan(m_solutionB, m_solutionB, m_point1.GetZ());
            setPlan(m_resultPnt, m_solutionA, m_point1.GetZ());
        }
        break;
    default: break;
    }
    return count;
}

// Draws one input as a guide: a line for a direction, or a circle when only a distance is known.
// Set asAzimuth when the azimuth was computed from coordinates, so the job's direction convention
// is not applied to it.
void CTravIntersect::DrawGuide(const Pnt& point, double azimuth, double length, int asAzimuth)
{
    NDCModel* model = Model();
    if (!model || !crds_xyDefined(point))
        return;
    if (defined(azimuth)) {
        int arrow = 1;
        if (!defined(length)) {
            // A direction without a distance runs to the farther solution. Distances of 30 and 80
            // give a line of 80, which passes both, and the arrow argument drops to 0.
            if (m_hasSolution == 1) {
                const double a = crds_xyDefined(m_solutionA) ? dist(point, m_solutionA, 1) : 0.0;
                const double b = crds_xyDefined(m_solutionB) ? dist(point, m_solutionB, 1) : 0.0;
                length = a > b ? a : b;
                if (a != 0.0 && b != 0.0)
                    arrow = 0;
            } else {
                length = kGuideLength;
            }
        }
        // Azimuths run clockwise from north, so sine goes with x and cosine with y. If the
        // convention leaves it unchanged, azimuth 90 with length 10 ends 10 east of the point.
        const double a = (asAzimuth ? azimuth : AO(azimuth)) * kDegToRad;
        Pnt end(QString(), point.GetX() + std::sin(a) * length, point.GetY() + std::cos(a) * length, point.GetZ());
        model->InsertStyledLine(m_sketchSegment, &point, &end, kGuideColour, kPattern, 1, arrow);
    } else if (defined(length) && length > 0.0) {
        // The two ends lie opposite each other on the circle, so one arc in each direction between
        // them closes it.
        Pnt west(QString(), point.GetX() - length, point.GetY(), point.GetZ());
        Pnt east(QString(), point.GetX() + length, point.GetY(), point.GetZ());
        for (int direction : {0, 1})
            model->InsertStyledArcByCentre(m_sketchSegment, &west, &east, &point, direction, kGuideColour, kPattern,
                                           1, 0);
    }
}

// Adds guides, input markers and the baseline to the segment made by Refresh. Incomplete inputs
// are drawn as far as they go, so the user sees the construction grow.
void CTravIntersect::DrawConstruction()
{
    NDCModel* model = Model();
    if (!model || !hk::IsValidKey(m_sketchSegment))
        return;
    switch (m_kind) {
    case KindTraverse: DrawGuide(m_point1, m_angle1, m_distance2); break;
    case KindBaseline: {
        const double base = crds_xyDefined(m_point1) && crds_xyDefined(m_point2) ? azm(m_point1, m_point2) : NOVALUE;
        // Undefined until both points and the angle are there. A distance typed meanwhile then
        // shows as a circle around point 1.
        const double a = defined(m_angle1) && defined(base) ? normang(base + m_angle1) : NOVALUE;
        DrawGuide(m_point1, a, m_distance2, 1);
        break;
    }
    // A slot holds either an angle or a distance, so the same two calls give line and circle, two
    // circles or two lines.
    default:
        DrawGuide(m_point1, m_angle1, m_distance1);
        DrawGuide(m_point2, m_angle2, m_distance2);
        break;
    }
    if (m_point1Valid == 1)
        model->InsertSketchMarker(m_sketchSegment, &m_point1, kInputColour, kMarker, 4, 0, 2);
    if (m_point2Valid == 1)
        model->InsertSketchMarker(m_sketchSegment, &m_point2, kInputColour, kMarker, 4, 0, 2);
    if (m_kind == KindBaseline && m_point1Valid == 1 && m_point2Valid == 1)
        model->InsertStyledLine(m_sketchSegment, &m_point1, &m_point2, kBaselineColour, kPattern, 1, 1);
}

// Clears all inputs and results. With keep set, after a store, it carries over the points that the
// next computation of the same kind starts from. It does not redraw; the callers follow it with
// Refresh.
void CTravIntersect::ResetInputs(int keep)
{
    // Copied first, because the members are cleared below and keep needs their former values.
    const Pnt result = m_resultPnt, from = m_point1, to = m_point2;
    m_angle1 = m_angle2 = m_distance1 = m_distance2 = NOVALUE;
    m_point1Valid = m_point2Valid = m_hasSolution = m_twoSolutions = 0;
    m_point1.InitPnt();
    m_point2.InitPnt();
    m_solutionA.InitPnt();
    m_solutionB.InitPnt();
    m_resultPnt.InitPnt();
    m_reportText.clear();
    if (keep) {
        switch (m_kind) {
        case KindTraverse:
            m_point1 = result;
            m_point1Valid = 1;
            break;
        // The stored point becomes the new start and the former start its reference. After storing
        // 5 from point 1, the next angle is measured at 5 from the line to 1.
        case KindBaseline:
            m_point1 = result;
            m_point2 = from;
            m_point1Valid = m_point2Valid = 1;
            break;
        default:
            m_point1 = from;
            m_point2 = to;
            m_point1Valid = m_point2Valid = 1;
            break;
        }
    }
    // The store dialog proposes the program's next point ID; this one only
    // moves past the point just stored.
    CSvPnts* points = setupBarsHost().Points();
    const QString base = keep ? result.GetIdTxt() : m_resultPnt.GetIdTxt();
    if (points && !base.isEmpty())
        m_resultPnt.SetIdTxt(points->GetNextFreeName(base));
}

// Formats the three coordinates, one line each, through the unit service. SetCoordValue loads the
// point first, as the labels and values are then read by index. The template text is a parameter
// because the two report layouts use different ones.
QString CTravIntersect::Coordinates(const Pnt& p, int text) const
{
    CSurveyUtility* units = JobUnits();
    if (!units)
        return QString();
    units->SetCoordValue(p);
    QString out;
    for (int i = 0; i < 3; ++i)
        out += CLoadStr(text).arg(units->GetCoordLabel(i, 1, 1, 10), units->GetCoordValue(i, 0, 0, -1));
    return out;
}

// Mode 0 gives the text for the viewer and mode 1 the titled entry for the history, which also
// names the stored point. Typed values are repeated as entered, and the missing distance or
// direction is measured from the solution.
QString CTravIntersect::BuildReport(int mode) const
{
    CSurveyUtility* units = JobUnits();
    if (!units)
        return QString();
    const Pnt& r = m_resultPnt;
    auto line = [](int text, const QString& value) { return CLoadStr(text).arg(value); };
    auto direction = [units](double v) { return units->FormatAngle(v, 1, UA_DecDeg, UA_Job, -1); };
    auto angle = [units](double v) { return units->FormatAngle(v, 0, UA_DecDeg, UA_Job, -1); };
    auto length = [units](double v) { return units->FormatLength(v, 0, UL_Job, UL_Job, -1); };
    auto d = [](const Pnt& a, const Pnt& b) { return dist(a, b, 1); };
    // A computed azimuth is shown in the job's direction convention, as the
    // typed ones beside it are.
    auto az = [this](const Pnt& a, const Pnt& b) { return AO(azm(a, b)); };
    const QString id1 = m_point1.GetIdTxt(), id2 = m_point2.GetIdTxt();

    // Nothing has been chosen yet in the viewer, so both solutions are listed in full. Mode 1 goes
    // on below with m_resultPnt, which by then holds the chosen one.
    if (mode == 0 && (m_kind == KindAzimuthDistance || m_kind == KindDistanceDistance)) {
        auto block = [&](const Pnt& s) {
            QString out;
            if (m_kind == KindAzimuthDistance) {
                out += line(26106, id1) + line(26107, direction(m_angle1)) + line(26108, length(d(m_point1, s)));
                out += line(26109, id2) + line(26107, direction(az(m_point2, s))) + line(26108, length(m_distance2));
            } else {
                out += line(26135, id1) + line(26107, direction(az(m_point1, s))) + line(26108, length(m_distance1));
                out += line(26135, id2) + line(26107, direction(az(m_point2, s))) + line(26108, length(m_distance2));
            }
            return out + CLoadStr(26112) + Coordinates(s, 15105);
        };
        return CLoadStr(26105) + block(m_solutionA) + CLoadStr(26116) + block(m_solutionB);
    }

    int title = 0;
    QString body;
    switch (m_kind) {
    case KindTraverse:
        title = 26079;
        body = line(26080, id1) + line(26081, direction(m_angle1)) + line(26082, length(m_distance2));
        break;
    case KindAzimuthDistance:
        title = 26098;
        body = line(26099, id1) + line(26081, direction(m_angle1)) + line(26082, length(d(m_point1, r)))
               + line(26102, id2) + line(26081, direction(az(m_point2, r))) + line(26082, length(m_distance2));
        break;
    case KindDistanceDistance:
        title = 26127;
        body = line(26080, id1) + line(26081, direction(az(m_point1, r))) + line(26082, length(m_distance1))
               + line(26080, id2) + line(26081, direction(az(m_point2, r))) + line(26082, length(m_distance2));
        break;
    case KindAzimuthAzimuth:
        title = 26087;
        body = line(26080, id1) + line(26081, direction(m_angle1)) + line(26082, length(d(m_point1, r)))
               + line(26080, id2) + line(26081, direction(m_angle2)) + line(26082, length(d(m_point2, r)));
        break;
    case KindBaseline:
        title = 26166;
        body = line(26080, id1) + line(26168, id2) + line(26169, angle(m_angle1)) + line(26082, length(m_distance2));
        break;
    default: return QString();
    }
    if (mode == 1)
        return CLoadStr(title) + body + line(26156, r.GetIdTxt()) + Coordinates(r, 15106);
    return body + CLoadStr(26083) + Coordinates(r, 15106);
}

// Lets the user choose between two solutions, opens the store dialog and, once accepted, records
// the point and prepares the next computation.
void CTravIntersect::OnStore()
{
    if (g_storing)
        return;
    g_storing = true;
    // Lowers the flag on every way out, including the early return for a missing solution. Left
    // up, it would block all further stores.
    struct Release
    {
        ~Release() { g_storing = false; }
    } release;
    if (m_hasSolution != 1)
        return;
    if (m_twoSolutions == 1) {
        CPrompt prompt(CLoadStr(TextChooseTitle), this);
        prompt.SetButtonLayout(1);
        prompt.SetLeftButton(CLoadStr(TextChooseA), -1, -1);
        prompt.SetRightButton(CLoadStr(TextChooseB), -1, -1);
        const Pnt& chosen = prompt.Prompt(CLoadStr(TextChoose), 1) == 1 ? m_solutionA : m_solutionB;
        // Only the coordinates are taken over, so the proposed point ID stays in m_resultPnt.
        m_resultPnt.SetXYZ(chosen.GetX(), chosen.GetY(), chosen.GetZ());
        m_resultPnt.SetDefined(1);
    }
    // The dialog edits a copy, so cancelling it leaves the ID and note of the result as they were.
    Pnt point = m_resultPnt;
    point.SetRef(0);
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&point, kComputedPoint, nullptr, nullptr, QString()) == 1) {
        // The store dialog starts a new point's note afresh; the computed
        // point keeps saying where it came from.
        if (point.GetNote().isEmpty())
            point.SetNote(CLoadStr(TextNote));
        // Taken back before the next steps, since the raw record, the history entry and the next
        // free ID must all use the name the user settled on.
        m_resultPnt = point;
        if (CTDSRaw* raw = setupBarsHost().RawFile())
            raw->WriteSPRecord(m_resultPnt);
        setupBarsHost().AppendCogoHistory(BuildReport(1));
        // Has to follow BuildReport, which still reads the inputs that are cleared here.
        ResetInputs(1);
    }
    // Also runs after a cancel, to show the solution again. After a store it shows the inputs
    // carried over, and the focus goes to value 1 because the starting points are already filled
    // in.
    Refresh(0);
    if (m_value1Edit)
        m_value1Edit->SetFocus();
}

void CTravIntersect::OnReport()
{
    if (m_reportText.isEmpty())
        return;
    CTextDlg viewer(this);
    viewer.ShowText(CLoadStr(TextReportTitle), m_reportText, 0, QString());
}

// Takes the drawing and the prompt off the map before hiding the bar. The inputs stay in the
// members, so reopening it continues from them.
void CTravIntersect::OnCloseBar()
{
    Refresh(1);
    ClearPromptAndRefreshView();
    setupBarsHost().SetViewControlState(1);
    setupBarsHost().ShowTravIntersect(0);
}

// Registers how to make the bar; the object itself is created when the registered maker is called
// with a dock edge.
void InstallTravIntersect()
{
    RegisterToolbarMaker(FrameBar::Traverse,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CTravIntersect(edge); });
}
