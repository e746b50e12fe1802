/*
 * Intersects two lines, given by a known point, a direction and an offset apiece, and offers the
 * crossing for storing as a new point. A typed entry arrives when its field loses the focus and is
 * parsed or looked up into a value with a valid flag; a map pick starts in OnPick and comes back
 * through a plain callback that finds the bar by a global pointer. Both ways end in UpdateFields,
 * which rewrites the texts from the values and calls Redraw. Redraw draws the two lines,
 * recomputes the crossing and thereby decides whether Store is enabled. The two functions at the
 * end register and unregister the makers of this bar and of the station and offset bar.
 */
#include "measure/bars/OffsetX.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameMode.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "linework/toolbars/MapToolbarHelpers.h"
#include "measure/bars/OffsetBarsHost.h"
#include "measure/bars/OffsetToolbar.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

constexpr int kBaseHeight = 62;
// The controls stop widening at this width (before scaling); a wider bar stays empty on its right.
constexpr int kMaxWidth = 400;
constexpr int kFieldHeight = 21;
// The length limit of the entry fields.
constexpr UINT kEntryFlags = 256;
// Far end of a drawn offset line, in coordinate units.
constexpr double kLineLength = 1000.0;
constexpr int kLineColour = 5;
constexpr int kLineDash = 1;
// The store dialog's flags for a computed point.
constexpr int kComputedPoint = 2;

// The one bar and the slot the running map pick fills; the pick callback is
// a plain function of the frame's point chooser.
COffsetX* g_bar = nullptr;
// Written by OnPick before choosing starts and read when the callback fires. The initial 0 is no
// slot, and TakePickedPoint ignores it.
int g_pickSlot = 0;

using baraccess::Scaled;
using baraccess::ScaledY;
NDCModel* Model() { return offsetBarsHost().Model(); }
CSurveyUtility* JobUnits() { return offsetBarsHost().Units(); }

bool LegacyBitmaps()
{
    return viewServices().useLegacyBitmap() == 1;
}

// A typed value counts only when the entry routine could read it; an
// unreadable text is no value, never a 0.
bool ReadValue(const QString& text, bool direction, double* value)
{
    CSurveyUtility* units = JobUnits();
    // Without the unit service no text can be interpreted, so that case ends like an empty entry:
    // NOVALUE and false.
    if (text.trimmed().isEmpty() || !units) {
        *value = NOVALUE;
        return false;
    }
    bool ok = false;
    const double v = direction ? units->RecallDirection(text, UA_Job, UA_DecDeg, 1, nullptr, 0, 0, 0, &ok)
                               : units->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 0, &ok);
    // Three separate ways to fail: the routine reports an error, returns the sentinel, or yields
    // an infinity or NaN. None of them may reach the geometry.
    if (!ok || v == NOVALUE || !std::isfinite(v)) {
        *value = NOVALUE;
        return false;
    }
    *value = v;
    return true;
}

// The point chooser's callback for the bar's map picks.
int OnOffsetXPick(int code, const Pnt* point)
{
    // A pick event without a point returns before the choosing is ended below, so the user can go
    // on picking.
    if (code == COffsetX::EventPicked && !point)
        return 0;
    if (code == COffsetX::EventPicked && g_bar) {
        // The point is looked up again by its name so that the slot refers to the job's own point
        // object. A name that is not found gives null, which leaves the slot empty.
        CSvPnts* points = offsetBarsHost().Points();
        g_bar->TakePickedPoint(g_pickSlot, points ? points->FindPoint(point->GetIdTxt()) : nullptr);
    } else if (g_bar) {
        // The slot was emptied when the pick began; the field shows it.
        g_bar->UpdateFields();
    }
    // Reached after a pick and after any other event, even when the bar is gone, so that the frame
    // does not stay in point choosing.
    offsetBarsHost().EnterSelectPoint(0, QString(), QString(), nullptr);
    offsetBarsHost().SetMapOperator(0, nullptr);
    return 1;
}

} // namespace

COffsetX::COffsetX(DockEdge edge) : CXGToolbar(FrameBar::OffsetIntersection, edge)
{
    g_bar = this;
}

COffsetX::~COffsetX()
{
    // If a newer bar has already registered itself, its pointer must survive the destruction of
    // this one.
    if (g_bar == this)
        g_bar = nullptr;
}

BOOL COffsetX::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdPick1, [this] { OnPick(1); });
    MapCommand(IdPick2, [this] { OnPick(2); });
    MapCommand(IdStore, [this] { OnStore(); });
    MapCommand(IdClose, [this] { OnCloseBar(); });
    // Redraw ends with RunCommandUpdates, so the button follows m_resultValid after each
    // recomputation.
    MapUpdateCommand(IdStore, [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_resultValid == 1); });
    for (UINT id : {UINT(IdPick1), UINT(IdPick2), UINT(IdClose)})
        MapUpdateCommand(id, [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); });
    return TRUE;
}

int COffsetX::Thickness() const
{
    return ScaledY(kBaseHeight);
}

int COffsetX::StartBar()
{
    CXGToolbar::StartBar();
    Show();
    return 1;
}

void COffsetX::CreateControls()
{
    struct ButtonSpec
    {
        // A reference to the member itself, so that the loop below fills m_pick1 and the others
        // directly.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int image;
        int text;
    };
    const ButtonSpec buttons[] = {{m_pick1, IdPick1, 633, TextPick1},
                                  {m_pick2, IdPick2, 633, TextPick2},
                                  {m_store, IdStore, 594, TextStore},
                                  {m_close, IdClose, 595, TextClose}};
    for (const ButtonSpec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), 0, 32, 1);
        // The text is the fallback for a button whose image could not be had.
        if (!s.button->HasImage())
            s.button->SetWindowText(CLoadStr(s.text));
        if (s.id == IdStore)
            s.button->SetDisabledImage(628);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    auto field = [this](std::unique_ptr<CEditEx>& f, UINT id) {
        f = std::make_unique<CEditEx>();
        f->Create(this, CRect(), id);
        AddControl(id, f.get());
        f->ShowWindow(SW_SHOW);
    };
    field(m_offset2Edit, IdOffset2);
    field(m_offset1Edit, IdOffset1);
    field(m_direction2Edit, IdDirection2);
    field(m_direction1Edit, IdDirection1);
    field(m_point1Edit, IdPoint1);
    field(m_point2Edit, IdPoint2);
    auto label = [this](std::unique_ptr<CStatic>& c, UINT id) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        // A label's control id is also the id of its text, so changing one of these ids changes
        // the caption too.
        c->SetWindowText(CLoadStr(int(id)));
        AddControl(id, c.get());
        c->ShowWindow(SW_SHOW);
    };
    label(m_directionLabel, IdDirectionLabel);
    label(m_offsetLabel, IdOffsetLabel);
    label(m_pointLabel, IdPointLabel);
    RegisterAcceptCommand(IdStore, m_store.get());
    RegisterCancelCommand(IdClose);
    ApplyScaling(this);
}

// Runs at every start of the bar. The slots and values are not reset here, so entries from an
// earlier showing of the same bar appear again; just the result is cleared, and UpdateFields
// recomputes it.
void COffsetX::Show()
{
    m_result.InitPnt();
    // m_store stands for the whole set of controls: they are created together, once, and ReadTexts
    // and PushTexts test the same pointer.
    if (!m_store)
        CreateControls();
    // Set after the controls exist, because LayOut uses them without null checks and OnSize can
    // call it earlier.
    m_initialised = true;
    m_layoutPending = true;
    LayOut();
    UpdateFields();
}

void COffsetX::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    LayOut();
}

void COffsetX::LayOut()
{
    if (!m_initialised)
        return;
    const CRect client = GetClientRect();
    // With no area yet, m_layoutPending stays set, so readying the fields and focusing the first
    // one wait for a layout with a real size.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int h = client.Height();
    // The width is split into seven shares: pick 1, point 1, direction 2, offset 2, and the last
    // for Store and Close. At w = 400, col is 56, the columns start at 0, 57, 114, 227 and 340,
    // and 60 remain for the last.
    const int col = std::max(1, w / 7 - 1);
    const int button = std::max(1, h / 2 - 1);
    // The field height shrinks on a low bar but never below 1. Unscaled with h = 62, the limit is
    // 31 - 8 = 23, so fields are 21 high; row 1 covers 15 to 36 and row 2 starts at 40.
    const int field = std::min(ScaledY(kFieldHeight), std::max(1, h / 2 - ScaledY(8)));
    const int row1 = ScaledY(15);
    const int row2 = h - 1 - field;
    const int labelH = ScaledY(13);
    int x = 0;
    m_pick1->MoveWindow(x, 0, col, button);
    m_pick2->MoveWindow(x, h - button, col, button);
    x += col + 1;
    m_pointLabel->MoveWindow(x, 0, col, labelH);
    m_point1Edit->MoveWindow(x, row1, col, field);
    m_point2Edit->MoveWindow(x, row2, col, field);
    x += col + 1;
    m_directionLabel->MoveWindow(x, 0, 2 * col, labelH);
    m_direction1Edit->MoveWindow(x, row1, 2 * col, field);
    m_direction2Edit->MoveWindow(x, row2, 2 * col, field);
    x += 2 * col + 1;
    m_offsetLabel->MoveWindow(x, 0, 2 * col, labelH);
    m_offset1Edit->MoveWindow(x, row1, 2 * col, field);
    m_offset2Edit->MoveWindow(x, row2, 2 * col, field);
    x += 2 * col + 1;
    // The last column absorbs what the integer division left over, and is never narrower than one
    // share.
    const int last = std::max(col, w - x);
    m_store->MoveWindow(x, 0, last, button);
    m_close->MoveWindow(x, h - button, last, button);
    if (m_layoutPending) {
        // The first layout after a show readies the fields and starts at
        // the first point.
        for (CEditEx* f : {m_offset2Edit.get(), m_offset1Edit.get(), m_direction2Edit.get(), m_direction1Edit.get(),
                           m_point1Edit.get(), m_point2Edit.get()})
            f->Init(kEntryFlags, nullptr);
        m_point1Edit->SetFocus();
        m_layoutPending = false;
    }
}

LRESULT COffsetX::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Focus changes that happen while PushTexts writes the fields are not entries; m_pushing keeps
    // them from starting another parse and refresh.
    if (message == WM_COMMAND && !m_pushing && HIWORD(wParam) == EN_KILLFOCUS) {
        const UINT id = LOWORD(wParam);
        if (Field(id)) {
            // Focus leaving the fields as the mode ends is no entry.
            if (m_initialised && offsetBarsHost().FrameMode() == FrameModes::OffsetIntersection)
                OnFieldLeft(id);
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

// Null for an id that is not an entry field, which is how WindowProc tells entries from other
// controls, and also null before the controls are created.
CEditEx* COffsetX::Field(UINT id) const
{
    switch (id) {
    case IdOffset2: return m_offset2Edit.get();
    case IdOffset1: return m_offset1Edit.get();
    case IdDirection2: return m_direction2Edit.get();
    case IdDirection1: return m_direction1Edit.get();
    case IdPoint1: return m_point1Edit.get();
    case IdPoint2: return m_point2Edit.get();
    default: return nullptr;
    }
}

void COffsetX::ReadTexts()
{
    if (!m_store)
        return;
    m_direction1Text = m_direction1Edit->GetWindowText();
    m_direction2Text = m_direction2Edit->GetWindowText();
    m_offset1Text = m_offset1Edit->GetWindowText();
    m_offset2Text = m_offset2Edit->GetWindowText();
    m_point1Text = m_point1Edit->GetWindowText();
    m_point2Text = m_point2Edit->GetWindowText();
}

void COffsetX::OnFieldLeft(UINT id)
{
    // All six texts are read, but only the field being left is evaluated. UpdateFields then
    // rewrites every field from the values, so an unreadable direction becomes NOVALUE with a
    // false flag and its field turns blank.
    ReadTexts();
    switch (id) {
    case IdPoint1:
    case IdPoint2: {
        const int slot = id == IdPoint1 ? 1 : 2;
        CSvPnts* points = offsetBarsHost().Points();
        const QString name = (slot == 1 ? m_point1Text : m_point2Text).trimmed();
        // An empty name is not looked up. Empty and unknown names both clear the slot's flag
        // below; the old coordinates stay in the slot's Pnt, but drawing and computing test the
        // flag first.
        CgPoint* found = points && !name.isEmpty() ? points->FindPoint(name) : nullptr;
        if (found) {
            // Does the refresh itself and moves the focus on to the slot's direction field, hence
            // the return without UpdateFields.
            TakePickedPoint(slot, found);
            return;
        }
        (slot == 1 ? m_point1Set : m_point2Set) = 0;
        (slot == 1 ? m_picked1 : m_picked2) = nullptr;
        break;
    }
    case IdDirection1: m_direction1Valid = ReadValue(m_direction1Text, true, &m_direction1); break;
    case IdDirection2: m_direction2Valid = ReadValue(m_direction2Text, true, &m_direction2); break;
    case IdOffset1: m_offset1Valid = ReadValue(m_offset1Text, false, &m_offset1); break;
    case IdOffset2: m_offset2Valid = ReadValue(m_offset2Text, false, &m_offset2); break;
    default: break;
    }
    UpdateFields();
}

void COffsetX::TakePickedPoint(int slot, CgPoint* point)
{
    if (slot != 1 && slot != 2)
        return;
    Pnt& p = slot == 1 ? m_point1 : m_point2;
    // Cleared before anything is copied, so that a null point leaves no old coordinates or link
    // behind.
    p.InitPnt();
    (slot == 1 ? m_picked1 : m_picked2) = point;
    (slot == 1 ? m_point1Set : m_point2Set) = point ? 1 : 0;
    if (point) {
        p = point->getPnt();
        // The link to the stored point, which the line drawing asks for.
        p.SetRef(std::intptr_t(point));
    }
    // The texts must be written before the focus moves. If a field of this bar has the focus,
    // moving it triggers OnFieldLeft, which rereads the windows; an old name still standing there
    // would replace the point just taken.
    UpdateFields();
    if (point)
        if (CEditEx* next = Field(slot == 1 ? IdDirection1 : IdDirection2))
            next->SetFocus();
}

void COffsetX::PushTexts()
{
    if (!m_store)
        return;
    m_pushing = true;
    m_point1Edit->SetWindowText(m_point1Text);
    m_point2Edit->SetWindowText(m_point2Text);
    m_direction1Edit->SetWindowText(m_direction1Text);
    m_direction2Edit->SetWindowText(m_direction2Text);
    m_offset1Edit->SetWindowText(m_offset1Text);
    m_offset2Edit->SetWindowText(m_offset2Text);
    m_pushing = false;
}

// The values are the master and the texts are derived from them. Code that changes a slot or value
// calls this to bring the fields, the drawing and the result into line.
void COffsetX::UpdateFields()
{
    CSurveyUtility* units = JobUnits();
    auto angle = [units](int valid, double v) {
        // An invalid value shows as an empty field, so the NOVALUE sentinel is never formatted as
        // a number.
        return valid && units ? units->FormatAngle(v, 1, UA_DecDeg, UA_Job, -1) : QString();
    };
    auto length = [units](int valid, double v) {
        return valid && units ? units->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString();
    };
    m_point1Text = m_point1Set ? m_point1.GetIdTxt() : QString();
    m_point2Text = m_point2Set ? m_point2.GetIdTxt() : QString();
    m_direction1Text = angle(m_direction1Valid, m_direction1);
    m_direction2Text = angle(m_direction2Valid, m_direction2);
    m_offset1Text = length(m_offset1Valid, m_offset1);
    m_offset2Text = length(m_offset2Valid, m_offset2);
    PushTexts();
    Redraw(0);
}

void COffsetX::DrawOffsetLine(int slot)
{
    const Pnt& known = slot == 1 ? m_point1 : m_point2;
    const double direction = slot == 1 ? m_direction1 : m_direction2;
    const double offset = slot == 1 ? m_offset1 : m_offset2;
    NDCModel* model = Model();
    // A slot without a link to a stored point gets no line; TakePickedPoint sets that link.
    if (!model || known.GetRef() == 0)
        return;
    Pnt moved = known;
    // Adding 90 degrees steps off to the right of the direction. With direction 0, along +Y, an
    // offset of 5 moves the start 5 towards +X, and -5 moves it towards -X.
    if (!dcalc_trav(known, direction + 90.0, offset, moved, 1))
        return;
    // Directions are degrees clockwise from the Y axis, so X takes the sine and Y the cosine.
    // Direction 30 puts the far end 500 in X and about 866 in Y from the moved point.
    const double a = direction * M_PI / 180.0;
    Pnt far = moved;
    far.SetX(moved.GetX() + kLineLength * std::sin(a));
    far.SetY(moved.GetY() + kLineLength * std::cos(a));
    model->DrawConstructionLine(&moved, &far, kLineColour, kLineDash, slot);
    // Joins the shifted line back to the known point, so the offset itself is visible. Both pieces
    // carry the slot number, matching the groups 1 and 2 that Redraw clears.
    model->DrawConstructionLine(&moved, &known, kLineColour, kLineDash, slot);
}

void COffsetX::Redraw(int clearOnly)
{
    NDCModel* model = Model();
    if (model) {
        // Kinds 0 and 1 are the known points and 2 is the crossing, as in the drawing calls below.
        for (int kind = 0; kind <= 2; ++kind)
            model->ClearWorkAreaMarkers(kind);
        model->ClearConstructionLines(1);
        model->ClearConstructionLines(2);
    }
    const int knownBitmap = LegacyBitmaps() ? 3175 : 521;
    if (!clearOnly && model) {
        if (m_point1Set) {
            model->DrawWorkAreaMarker(m_point1, knownBitmap, 0, 1, nullptr, NOVALUE, NOVALUE, 0);
            if (m_direction1Valid && m_offset1Valid)
                DrawOffsetLine(1);
        }
        if (m_point2Set) {
            model->DrawWorkAreaMarker(m_point2, knownBitmap, 1, 1, nullptr, NOVALUE, NOVALUE, 0);
            if (m_direction2Valid && m_offset2Valid)
                DrawOffsetLine(2);
        }
    }
    // Invalid until proven otherwise: a clear, an incomplete entry or a failed intersection all
    // leave Store disabled. The computation does not need the model, so a result can exist without
    // being drawn.
    m_resultValid = 0;
    if (!clearOnly && m_point1Set && m_point2Set && m_direction1Valid && m_direction2Valid && m_offset1Valid
        && m_offset2Valid) {
        m_result.InitPnt();
        if (intersect_offx(m_result, m_point1, m_direction1, m_offset1, m_point2, m_direction2, m_offset2)) {
            m_result.SetDefined(1);
            m_resultValid = 1;
            if (model)
                model->DrawWorkAreaMarker(m_result, LegacyBitmaps() ? 3176 : 1443, 2, 0, nullptr, NOVALUE, NOVALUE,
                                          0);
        }
    }
    if (NDCView* view = offsetBarsHost().View())
        view->SafeUpdate(0);
    RunCommandUpdates();
}

void COffsetX::OnPick(int slot)
{
    g_pickSlot = slot;
    (slot == 1 ? m_point1 : m_point2).InitPnt();
    (slot == 1 ? m_point1Set : m_point2Set) = 0;
    (slot == 1 ? m_picked1 : m_picked2) = nullptr;
    // Only the slot was emptied, not its text, so the previous name can still be proposed to the
    // chooser.
    const QString proposal = slot == 1 ? m_point1Text : m_point2Text;
    offsetBarsHost().EnterSelectPoint(1, CLoadStr(slot == 1 ? TextPick1 : TextPick2), proposal, &OnOffsetXPick);
}

void COffsetX::OnStore()
{
    // Store is also registered as the bar's accept command, so the condition is tested here and
    // not just through the button's state.
    if (m_resultValid != 1)
        return;
    // A new point, never the stored point the crossing may have come from.
    m_result.SetRef(0);
    CDlgEditPnts dialog(nullptr);
    // The dialog works on m_result itself; any answer other than 1 ends here without a raw file
    // record.
    if (dialog.EditPoint(&m_result, kComputedPoint, nullptr, nullptr, QString()) != 1)
        return;
    if (CTDSRaw* raw = offsetBarsHost().RawFile())
        raw->WriteSPRecord(m_result);
    // Computes the crossing afresh from the two slots, so changes made to m_result in the dialog
    // do not remain in the bar.
    Redraw(0);
}

void COffsetX::OnCloseBar()
{
    // Clears the markers and lines and invalidates the result while keeping the entries; done
    // before the mode is left, so no drawing of this bar stays on the map.
    Redraw(1);
    offsetBarsHost().LeaveOffsetIntersection();
    offsetBarsHost().PostShowMainMenu();
}

void COffsetX::OnEvent(int event)
{
    if (event == EventPicked)
        UpdateFields();
    else if (event == EventCancelled)
        OnCloseBar();
}

void InstallOffsetBars()
{
    RegisterToolbarMaker(FrameBar::OffsetIntersection,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new COffsetX(edge); });
    RegisterToolbarMaker(FrameBar::Offset,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new COffsetToolbar(edge); });
}

void RemoveOffsetBars()
{
    // Sets null for the same two keys that InstallOffsetBars fills; a bar added there needs its
    // line here too.
    RegisterToolbarMaker(FrameBar::OffsetIntersection, nullptr);
    RegisterToolbarMaker(FrameBar::Offset, nullptr);
}
