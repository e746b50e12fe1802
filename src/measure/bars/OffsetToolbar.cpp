/*
 * Runs the bar that relates points to a line: it computes a point from a station and an offset,
 * measures a chosen point against the line, or builds parallel figures. Show takes the line,
 * either an alignment borrowed from the caller or a figure turned into an alignment the bar owns,
 * and ApplyKind arranges the fields. Edits arrive in WindowProc, go through OnFieldChanged or
 * ResolvePoint and end in Recompute, which redraws the sketch and decides whether storing is
 * possible. OnStore relies on that decision and on the results left by the last Recompute. Texts
 * and numbers are kept side by side, with flags telling whether a number matches its text.
 */
#include "measure/bars/OffsetToolbar.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameMode.h"
#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "linework/figures/CFigures.h"
#include "linework/figures/OffsetFigure.h"
#include "linework/toolbars/MapToolbarHelpers.h"
#include "measure/bars/OffsetBarsHost.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/figures/DtmAttribute.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

const QString kSketch = QStringLiteral("offset");
const QString kPattern = QStringLiteral("----");
const QString kMarker = QStringLiteral("(*)");
// Four rows of kRow with a gap of 1 above each: 4 * (21 + 1) = 88, before scaling.
constexpr int kBaseHeight = 88;
constexpr int kMaxWidth = 400;
constexpr int kRow = 21;
constexpr UINT kPointEntry = 304;
constexpr UINT kNumberEntry = 2304;
constexpr int kComputedPoint = 2;
// The offset limit in CheckArcOffset when no arc restricts the chosen side.
constexpr double kNoLimit = 99999999.0;

using baraccess::Scaled;
using baraccess::ScaledY;
CFigures* Figures() { return offsetBarsHost().Figures(); }
CSurveyUtility* JobUnits() { return offsetBarsHost().Units(); }
NDCModel* Model() { return offsetBarsHost().Model(); }

void SafeUpdate()
{
    if (NDCView* view = offsetBarsHost().View())
        view->SafeUpdate(0);
}

// A length as the unit service reads it; false (and no value) for a text it
// cannot read, which is never taken as 0.
bool ReadLength(const QString& text, int showMessage, double* value)
{
    CSurveyUtility* units = JobUnits();
    bool ok = false;
    const double v =
        units && !text.trimmed().isEmpty() ? units->RecallDistance(text, UL_Job, UL_Job, showMessage, nullptr, 0, 0, &ok)
                                           : 0.0;
    // Empty text sets the value to 0 but still returns false, whereas an unreadable text leaves
    // the caller's old value alone.
    if (text.trimmed().isEmpty()) {
        *value = 0.0;
        return false;
    }
    // Without a unit service ok stays false, so nothing is ever read as a valid 0.
    if (!ok || v == NOVALUE || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

COffsetToolbar::COffsetToolbar(DockEdge edge) : CXGToolbar(FrameBar::Offset, edge) {}

COffsetToolbar::~COffsetToolbar()
{
    // The parallels belong to the bar even after storing, because StoreOffsetFigures builds
    // separate figures from their points. A borrowed alignment is left to its owner.
    DeleteOffsetFigures();
    if (m_ownAlignmentFlag == 1)
        delete m_alignment;
}

BOOL COffsetToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    // Only the handlers are set up here. The controls do not exist until the first Show, so the
    // code they reach has to check m_initialised or run after Show.
    MapCommand(IdStore, [this] { OnStore(); });
    MapCommand(IdReverse, [this] { OnReverse(); });
    MapCommand(IdSelectLine, [this] { OnSelectLine(); });
    MapCommand(IdClose, [this] { OnCloseBar(); });
    MapCommand(IdLeft, [this] { OnSide(SideLeft); });
    MapCommand(IdRight, [this] { OnSide(SideRight); });
    MapCommand(IdBoth, [this] { OnSide(SideBoth); });
    // The buttons read these flags whenever command updates run, which is why Recompute sets
    // m_canStore first and calls RunCommandUpdates last.
    MapUpdateCommand(IdStore, [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_canStore == 1); });
    MapUpdateCommand(IdReverse, [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_reverseEnabled == 1); });
    for (UINT id : {UINT(IdSelectLine), UINT(IdClose)})
        MapUpdateCommand(id, [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); });
    return TRUE;
}

int COffsetToolbar::Thickness() const
{
    return ScaledY(kBaseHeight);
}

// Runs once, from the first Show. The rectangles are empty because LayOut places everything, and
// the controls not shown here get their visibility from ApplyKind.
void COffsetToolbar::CreateControls()
{
    auto label = [this](std::unique_ptr<CStatic>& c, UINT id, int text) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        c->SetWindowText(CLoadStr(text));
        AddControl(id, c.get());
    };
    label(m_kindLabel, IdKindLabel, TextKindLabel);
    label(m_pointLabel, IdPointLabel, TextPointLabel);
    label(m_stationLabel, IdStationLabel, TextStation);
    label(m_offsetLabel, IdOffsetLabel, TextOffset);
    label(m_startLabel, IdStartLabel, TextStartLabel);
    m_kindLabel->ShowWindow(SW_SHOW);

    m_kindCombo = std::make_unique<CComboEx>();
    m_kindCombo->Create(this, CRect(0, 0, 100, Scaled(kRow) * 4), IdKind);
    AddControl(IdKind, m_kindCombo.get());
    m_kindCombo->ShowWindow(SW_SHOW);

    auto field = [this](std::unique_ptr<CEditEx>& f, UINT id, UINT flags) {
        f = std::make_unique<CEditEx>();
        f->Create(this, CRect(), id);
        f->Init(flags, nullptr);
        AddControl(id, f.get());
    };
    field(m_pointEdit, IdPoint, kPointEntry);
    field(m_stationEdit, IdStation, kNumberEntry);
    field(m_offsetEdit, IdOffset, kNumberEntry);
    field(m_startEdit, IdStart, kNumberEntry);

    auto radio = [this](std::unique_ptr<CRadioButton>& r, UINT id, int text) {
        r = std::make_unique<CRadioButton>();
        r->Create(this, CRect(), id);
        r->SetWindowText(CLoadStr(text));
        AddControl(id, r.get());
    };
    radio(m_left, IdLeft, TextLeft);
    radio(m_right, IdRight, TextRight);
    radio(m_both, IdBoth, TextBoth);

    struct Spec
    {
        // A reference to the member pointer, so that the loop below fills the bar's own members.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int image;
        int size;
        int text;
    };
    const Spec buttons[] = {{m_selectLine, IdSelectLine, 0, 32, TextSelectLine},
                            {m_reverse, IdReverse, 0, 32, TextReverse},
                            {m_store, IdStore, 559, 16, TextStore},
                            {m_close, IdClose, 593, 16, TextClose}};
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), 0, s.size, 1);
        // A button that ends up without a picture shows its caption instead.
        if (!s.button->HasImage())
            s.button->SetWindowText(CLoadStr(s.text));
        if (s.id == IdStore)
            s.button->SetDisabledImage(3219);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    ApplyScaling(this);
}

// The pointers come untyped, so alignment must have been an Object pointer and figure a FigInfo
// pointer before the conversion. An alignment wins over a figure when both are given. The start
// point is looked up in the job by its ID; one with no ID, or one the job does not have, counts as
// none.
void COffsetToolbar::ShowForLine(void* figure, void* alignment, const Pnt* point)
{
    auto* line = dynamic_cast<AlignmentQV*>(static_cast<Object*>(alignment));
    CSvPnts* points = offsetBarsHost().Points();
    CgPoint* start = point && points && !point->GetIdTxt().isEmpty() ? points->FindPoint(point->GetIdTxt()) : nullptr;
    Show(line ? nullptr : static_cast<FigInfo*>(figure), line, start);
}

// Can be called again while the bar is open: the kind, the side and the typed numbers carry over,
// except where a start point or a missing figure resets them.
void COffsetToolbar::Show(FigInfo* figure, AlignmentQV* alignment, CgPoint* point)
{
    CXGToolbar::StartBar();
    if (!m_initialised) {
        CreateControls();
        m_initialised = true;
    }
    m_kindCombo->ResetContent();
    m_kindCombo->AddItem(CLoadStr(TextKindPoint), KindPoint);
    m_kindCombo->AddItem(CLoadStr(TextKindStationOffset), KindStationOffset);
    // Flag 0 means the pointer was borrowed for the previous line, so it is dropped without being
    // deleted.
    if (m_ownAlignmentFlag == 0)
        m_alignment = nullptr;
    if (!alignment)
        m_kindCombo->AddItem(CLoadStr(TextKindFigure), KindFigure);

    // A null point also clears the choice left from the previous line. A given point switches the
    // bar to measuring that point.
    m_chosen = point;
    m_pointText = point ? point->getName() : QString();
    if (point)
        m_kind = KindStationOffset;

    COffsetBarsHost& host = offsetBarsHost();
    if (alignment) {
        // The owned alignment has to be deleted before its pointer is overwritten. Flag 0 then
        // keeps the destructor and BuildAlignment away from the borrowed one.
        if (m_ownAlignmentFlag == 1)
            delete m_alignment;
        m_ownAlignmentFlag = 0;
        m_alignment = alignment;
        m_figure = nullptr;
        DeleteOffsetFigures();
        host.SetWorkAreaObject(alignment);
        // Reversing works on m_figure, which a borrowed alignment does not have.
        m_reverseEnabled = 0;
    } else {
        LXDocQV* design = host.JobDesign();
        Object* owner = design ? design->GetAlignmentsCollection() : nullptr;
        // One owned alignment serves figure after figure; BuildAlignment empties and refills it.
        if (m_ownAlignmentFlag == 0) {
            m_alignment = new AlignmentQV(owner);
            m_ownAlignmentFlag = 1;
        } else {
            // The design document may have been replaced with the project.
            m_alignment->setParent(owner);
        }
        // Parallels of another line have nothing more to show or store.
        if (figure != m_figure)
            DeleteOffsetFigures();
        m_figure = figure;
        if (!figure) {
            m_offset = m_station = m_startStation = 0;
            m_pointText.clear();
        }
        // Reads m_figure and m_startStation, so both must be settled before this call.
        BuildAlignment();
        m_reverseEnabled = 1;
    }
    // Both numbers now come from the bar and not from a typed text, so UpdateFields may write
    // fresh texts from them.
    m_offsetValid = m_stationValid = true;
    // Exact only: a kind this line does not offer leaves the chooser empty.
    m_kindCombo->SetCurSel(-1);
    for (int i = 0; i < m_kindCombo->GetCount(); ++i)
        if (int(m_kindCombo->GetItemData(i)) == m_kind)
            m_kindCombo->SetCurSel(i);
    // Ends in UpdateFields and Recompute, so the fields and the sketch follow the new line without
    // further calls.
    ApplyKind();
    if (m_kind == KindStationOffset)
        m_pointEdit->SetFocus();
}

// Takes the kind from the chooser and brings visibility, layout, texts and sketch in line with it.
void COffsetToolbar::ApplyKind()
{
    if (!m_initialised)
        return;
    const int data = m_kindCombo->GetSelData();
    // m_kind still holds the previous kind here. A measured offset of -2.5 becomes 2.5 on the left
    // side, and Recompute turns that back into -2.5, so the side of the line survives the change
    // of kind.
    if (data == KindPoint && m_kind == KindStationOffset) {
        // The signed offset of kind 1 becomes a side and a magnitude.
        if (m_offset < 0) {
            m_offset = -m_offset;
            m_side = SideLeft;
        } else {
            m_side = SideRight;
        }
    }
    m_kind = data;
    const bool k0 = data == KindPoint, k1 = data == KindStationOffset, k2 = data == KindFigure;
    m_startLabel->ShowWindow(SW_HIDE);
    m_startEdit->ShowWindow(SW_HIDE);
    auto show = [](CWnd* w, bool on) { w->ShowWindow(on ? SW_SHOW : SW_HIDE); };
    show(m_pointLabel.get(), k1);
    show(m_pointEdit.get(), k1);
    show(m_stationLabel.get(), k0 || k1);
    show(m_stationEdit.get(), k0 || k1);
    show(m_offsetLabel.get(), k0 || k1 || k2);
    show(m_offsetEdit.get(), k0 || k1 || k2);
    show(m_left.get(), k0 || k2);
    show(m_right.get(), k0 || k2);
    show(m_both.get(), k2);
    // For a chosen point the station and offset are results, written by Recompute, and not input.
    m_stationEdit->SetReadOnly(k1);
    m_offsetEdit->SetReadOnly(k1);
    // Places the fields by m_kind, so it has to follow the assignment above.
    LayOut();
    if (QWidget* w = GetWidget())
        w->repaint();
    UpdateFields();
    if (k1)
        m_pointEdit->SetFocus();
}

void COffsetToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    // A size message can come before the first Show, when there are no controls to move.
    if (m_initialised)
        LayOut();
}

// The left column of four rows is the same for every kind; the right column depends on m_kind.
void COffsetToolbar::LayOut()
{
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int h = client.Height();
    const int row = Scaled(kRow), gap = Scaled(1);
    // Unscaled, the rows start at 1, 23, 45 and 67.
    auto rowY = [&](int r) { return gap + r * (row + gap); };
    const int leftW = Scaled(110);
    const int kindLabelW = Scaled(30);
    m_kindLabel->MoveWindow(gap, rowY(0) + Scaled(3), kindLabelW, row - Scaled(3));
    m_kindCombo->SetWindowPos(gap + kindLabelW, rowY(0), leftW - kindLabelW, row);
    m_selectLine->MoveWindow(gap, rowY(1), leftW, row);
    m_reverse->MoveWindow(gap, rowY(2), leftW, row);
    const int half = leftW / 2;
    // The last row stretches to the bottom but keeps at least one row's height: a client height of
    // 100 gives 100 - 67 - 1 = 32, a height of 88 gives 21 and not 20.
    m_store->MoveWindow(gap, rowY(3), half - gap, std::max(row, h - rowY(3) - gap));
    m_close->MoveWindow(gap + half, rowY(3), leftW - half, std::max(row, h - rowY(3) - gap));

    const bool landscape = offsetBarsHost().IsLandscape() && client.Width() > client.Height();
    const int labelX = gap + leftW + gap + (landscape ? Scaled(30) : 0);
    const int labelW = Scaled(55);
    const int fieldX = labelX + labelW + gap;
    // Unscaled, in portrait and at the full width of 400, the fields start at 112 + 55 + 1 = 168
    // and are 400 - 1 - 168 = 231 wide. The minimum of 40 holds even where the bar is too narrow
    // for it.
    const int fieldW = std::max(Scaled(40), w - gap - fieldX);
    // A control without a label starts in the label column and takes both widths, 231 + 55 + 1 =
    // 287 in the example above.
    auto place = [&](CWnd* label, CWnd* field, int r, bool toBottom) {
        const int height = toBottom ? std::max(row, h - rowY(r) - gap) : row;
        if (label)
            label->MoveWindow(labelX, rowY(r) + Scaled(3), labelW, row - Scaled(3));
        if (field)
            field->MoveWindow(label ? fieldX : labelX, rowY(r), label ? fieldW : fieldW + labelW + gap, height);
    };
    switch (m_kind) {
    case KindPoint:
        place(m_stationLabel.get(), m_stationEdit.get(), 0, false);
        place(m_offsetLabel.get(), m_offsetEdit.get(), 1, false);
        place(nullptr, m_left.get(), 2, false);
        place(nullptr, m_right.get(), 3, true);
        break;
    case KindStationOffset:
        place(m_pointLabel.get(), m_pointEdit.get(), 0, false);
        place(m_stationLabel.get(), m_stationEdit.get(), 1, false);
        place(m_offsetLabel.get(), m_offsetEdit.get(), 2, false);
        break;
    case KindFigure:
        place(m_offsetLabel.get(), m_offsetEdit.get(), 0, false);
        place(nullptr, m_left.get(), 1, false);
        place(nullptr, m_right.get(), 2, false);
        place(nullptr, m_both.get(), 3, false);
        break;
    default:
        break;
    }
}

// Turns the notifications of the bar's fields into edits. While PushTexts writes the fields,
// m_pushing sends its change messages past this code, so that the bar's own output is not read
// back as typing.
LRESULT COffsetToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Focus leaving the fields as the mode ends (the bar hidden, the project
    // closed) is no entry.
    const bool active = offsetBarsHost().FrameMode() == FrameModes::OffsetTool;
    if (message == WM_COMMAND && m_initialised && !m_pushing && active) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdKind) {
            if (code == CBN_SELCHANGE)
                ApplyKind();
            else if (code == EN_SETFOCUS)
                EndMapPick();
            return 0;
        }
        // Typing recomputes at once; leaving the field also rewrites the texts in their standard
        // format.
        if (id == IdStation || id == IdStart || id == IdOffset) {
            if (code == EN_CHANGE)
                OnFieldChanged(id, false);
            else if (code == EN_KILLFOCUS)
                OnFieldChanged(id, true);
            else if (code == EN_SETFOCUS && id == IdStart)
                EndMapPick();
            return 0;
        }
        // A name is looked up only when the field is left, as a half-typed name could match
        // nothing or another point.
        if (id == IdPoint) {
            if (code == EN_SETFOCUS)
                OnPointFieldFocus();
            else if (code == EN_KILLFOCUS)
                ResolvePoint(false);
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

// Takes over all the fields, not just the edited one, so that the next PushTexts writes back what
// the user sees and not an older text.
void COffsetToolbar::ReadTexts()
{
    m_offsetText = m_offsetEdit->GetWindowText();
    m_pointText = m_pointEdit->GetWindowText().trimmed();
    m_stationText = m_stationEdit->GetWindowText();
    m_startText = m_startEdit->GetWindowText();
}

void COffsetToolbar::OnFieldChanged(UINT id, bool leaving)
{
    ReadTexts();
    if (id == IdStation) {
        // A false flag keeps Recompute from computing a point and UpdateFields from replacing the
        // text.
        m_stationValid = ReadLength(m_stationText, 1, &m_station);
    } else if (id == IdStart) {
        // Read into a copy, because ReadLength writes 0 for an empty text and the start station
        // must then keep its value.
        double start = m_startStation;
        if (ReadLength(m_startText, 1, &start)) {
            m_startStation = start;
            // The owned alignment carries its own start station, so it is rebuilt to match.
            BuildAlignment();
        }
    } else if (id == IdOffset && m_kind != KindStationOffset) {
        // No message for a half-typed offset; on leaving the field there is one.
        m_offsetValid = ReadLength(m_offsetText, leaving ? 1 : 0, &m_offset);
    }
    // UpdateFields would reformat the text under the cursor, so while typing only the sketch is
    // recomputed.
    if (leaving)
        UpdateFields();
    else
        Recompute(0);
}

void COffsetToolbar::OnPointFieldFocus()
{
    if (!m_initialised)
        return;
    if (NDCView* view = offsetBarsHost().View())
        view->SetPromptText(CLoadStr(TextPickPrompt), 0);
    // Makes the bar the listener for map picks, which come back through OnPickNotify.
    offsetBarsHost().SetMapOperator(2, this);
}

void COffsetToolbar::EndMapPick()
{
    if (!m_initialised)
        return;
    ClearPromptAndRefreshView();
}

// Makes the named job point the chosen one. An empty name takes neither branch and leaves the
// earlier choice; UpdateFields is what clears it.
void COffsetToolbar::ResolvePoint(bool afterPick)
{
    ReadTexts();
    CSurveyUtility* units = JobUnits();
    CgPoint* found = nullptr;
    const bool ok = !m_pointText.isEmpty() && units && units->ResolvePoint(m_pointText, &found, 1) && found;
    if (ok) {
        m_chosen = found;
        Recompute(0);
    } else if (!m_pointText.isEmpty()) {
        // A name that is no job point leaves nothing to mark or store.
        m_chosen = nullptr;
        Recompute(0);
        // A wrong typed name gets the focus back with its text selected, ready to be replaced.
        if (!afterPick) {
            m_pointEdit->SetFocus();
            m_pointEdit->SetSel(0, -1);
        }
    }
    if (afterPick)
        m_pointEdit->SetFocus();
}

// Takes a picked object and returns 1 only when it is a job point the bar could use. The data must
// have been an Object pointer before it became untyped.
int COffsetToolbar::InputCallback(int event, void* data)
{
    if (event != 2382 || !data || !m_initialised)
        return 0;
    auto* object = static_cast<Object*>(data);
    // The check for a live object has to come first, since a dynamic_cast on a destroyed object is
    // undefined.
    auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!point)
        return 0;
    // ResolvePoint reads the name from the field, so the field must be filled before the call.
    m_pointEdit->SetWindowText(point->getName());
    ResolvePoint(true);
    return 1;
}

int COffsetToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (kind != 2)
        return 0;
    // Goes through CgPoint to Object, because the base may lie at another address and
    // InputCallback casts the untyped pointer straight to Object.
    return InputCallback(code, static_cast<Object*>(static_cast<CgPoint*>(const_cast<void*>(item))));
}

void COffsetToolbar::UpdateSideButtons()
{
    // Both sides make sense only for parallels. This runs even without controls, and before
    // Recompute in UpdateFields; there, both sides would otherwise compute a point with offset 0.
    if ((m_kind == KindPoint || m_kind == KindStationOffset) && m_side == SideBoth)
        m_side = SideLeft;
    if (!m_initialised)
        return;
    m_left->SetCheck(m_side == SideLeft);
    m_right->SetCheck(m_side == SideRight);
    m_both->SetCheck(m_side == SideBoth);
}

void COffsetToolbar::PushTexts()
{
    if (!m_initialised)
        return;
    // Without this flag the change messages would lead to OnFieldChanged, Recompute and back here.
    m_pushing = true;
    m_offsetEdit->SetWindowText(m_offsetText);
    m_pointEdit->SetWindowText(m_pointText);
    m_stationEdit->SetWindowText(m_stationText);
    m_startEdit->SetWindowText(m_startText);
    m_pushing = false;
}

// Rewrites the texts from the numbers, pushes them to the controls and recomputes. The point goes
// the other way, from its name to the object.
void COffsetToolbar::UpdateFields()
{
    CSurveyUtility* units = JobUnits();
    if (units) {
        m_startText = units->FormatLength(m_startStation, 1, UL_Job, UL_Job, -1);
        // A text that could not be read stays for the user to mend.
        if (m_stationValid)
            m_stationText = units->FormatLength(m_station, 1, UL_Job, UL_Job, -1);
        if (m_offsetValid)
            m_offsetText = units->FormatLength(m_offset, 0, UL_Job, UL_Job, -1);
    }
    CgPoint* found = nullptr;
    // A name that does not resolve is cleared together with the choice, so the field never names a
    // point that is not the chosen one.
    if (m_pointText.isEmpty() || !units || !units->ResolvePoint(m_pointText, &found, 0) || !found) {
        m_pointText.clear();
        m_chosen = nullptr;
    } else {
        m_chosen = found;
    }
    PushTexts();
    UpdateSideButtons();
    Recompute(0);
}

void COffsetToolbar::BuildAlignment()
{
    // Only the owned alignment is ever refilled; a borrowed one stays as the caller gave it.
    if (!m_figure || !m_alignment || m_ownAlignmentFlag != 1)
        return;
    CoordGeomCollectionQV* geoms = m_alignment->GetCoordGeoms();
    // Emptied first, or the geometry of the previous figure would stay in the line.
    geoms->RemoveAll();
    auto* geometry = new CoordGeomQV(geoms);
    geoms->append(geometry);
    m_alignment->setStaStart(m_startStation);
    geometry->BuildFromFigure(m_figure);
}

// Converts a station as shown in the bar to the line's own count. For a line starting at 1000 and
// a shown start of 0, a shown 25 is 1000 - 0 + 25 = 1025.
double COffsetToolbar::LineStation(double shown) const
{
    const double s0 = m_alignment ? m_alignment->getStaStart() : 0.0;
    return s0 - m_startStation + shown;
}

// The inverse of LineStation: 1025 - (1000 - 0) = 25.
double COffsetToolbar::ShownStation(double line) const
{
    const double s0 = m_alignment ? m_alignment->getStaStart() : 0.0;
    return line - (s0 - m_startStation);
}

// Clears the sketch, computes the result for the current kind and draws it. With clearOnly set,
// nothing is computed or drawn anew.
void COffsetToolbar::Recompute(int clearOnly)
{
    // Storing is off until a branch below succeeds, so a failed computation cannot leave an older
    // result open to OnStore.
    m_canStore = 0;
    NDCModel* model = Model();
    if (model)
        model->ClearSketch(kSketch);
    const bool inMode = offsetBarsHost().FrameMode() == FrameModes::OffsetTool;
    // A borrowed alignment has no figure whose arc could limit the offset, so it passes without
    // CheckArcOffset.
    const bool outside = m_alignment && m_ownAlignmentFlag == 0;
    if (!clearOnly && inMode && model && ((m_figure && CheckArcOffset()) || outside)) {
        const hk::Key sketch = model->ResetSketchSegment(kSketch);
        const hk::Key styled = model->OpenStyledSubsegment(sketch, 1, kPattern, 2);
        CFigures* figures = Figures();
        if (m_figure && figures)
            figures->DrawFigure(m_figure, std::intptr_t(styled));
        if (m_kind == KindPoint && m_alignment && m_stationValid && m_offsetValid) {
            // Offsets are negative to the left of the line: 3 on the left side becomes -3.
            const double signedOffset = m_side == SideLeft ? -m_offset : m_side == SideRight ? m_offset : 0.0;
            const double line = LineStation(m_station);
            Pnt computed, onLine;
            // Both points are worked out in locals and taken over only together, so m_computed and
            // m_linePoint belong to the same station.
            if (m_alignment->GetPointAtStation(&computed, line, signedOffset, 1)
                && m_alignment->GetPointAtStation(&onLine, line, 0.0, 1)) {
                m_computed = computed;
                m_linePoint = onLine;
                m_computed.SetDefined(1);
                m_linePoint.SetDefined(1);
                model->InsertStyledLine(sketch, &m_linePoint, &m_computed, 1, kPattern, 1, 0);
                model->InsertSketchMarker(sketch, &m_computed, 5, kMarker, 4, 1, 3);
                m_canStore = 1;
            }
        } else if (m_kind == KindStationOffset && m_alignment && m_chosen && IsLiveObject(m_chosen)) {
            // In this kind m_computed is the chosen point and m_linePoint its foot on the line.
            // The point gets its marker even when no foot is found.
            m_computed = m_chosen->getPnt();
            model->InsertSketchMarker(sketch, &m_computed, 5, kMarker, 4, 1, 1);
            double station = NOVALUE, offset = NOVALUE;
            Pnt foot;
            if (m_alignment->GetStationOffset(&station, &offset, &m_computed, 1)
                && m_alignment->GetPointAtStation(&foot, station, 0.0, 1)) {
                m_linePoint = foot;
                // The foot takes the height of the chosen point and not that of the line, and
                // OnStore offers it with that height.
                m_linePoint.SetZ(m_computed.GetZ());
                m_linePoint.SetDefined(1);
                model->InsertStyledLine(sketch, &m_linePoint, &m_computed, 1, kPattern, 1, 0);
                model->InsertSketchMarker(sketch, &m_linePoint, 5, kMarker, 4, 1, 3);
                // Kept in the bar's own count, so the value means the same when the user switches
                // to entering a station.
                m_station = ShownStation(station);
                m_offset = offset;
                m_stationValid = m_offsetValid = true;
                if (CSurveyUtility* units = JobUnits()) {
                    m_stationText = units->FormatLength(m_station, 1, UL_Job, UL_Job, -1);
                    m_offsetText = units->FormatLength(m_offset, 0, UL_Job, UL_Job, -1);
                }
                // UpdateFields would call Recompute again without end, so the texts are written
                // directly.
                PushTexts();
                m_canStore = 1;
            }
        } else if (m_kind == KindFigure) {
            m_canStore = BuildOffsetFigures(sketch);
        }
    }
    SafeUpdate();
    // A figure without a segment has no arc to warn of.
    if (m_figure && m_figure->first && m_figure->first->next && !CheckArcOffset() && m_warnOnce == 1) {
        // Cleared before the message appears, because opening it can take the focus from a field
        // and so lead back here. OnSide allows the next warning.
        m_warnOnce = 0;
        ShowWarning();
    }
    RunCommandUpdates();
}

void COffsetToolbar::ShowWarning()
{
    QString text = CLoadStr(TextWarn);
    // With both sides on, the text also names the one that fails, as left in m_innerSide by the
    // last CheckArcOffset.
    if (m_side == SideBoth)
        text += QLatin1Char('\n') + CLoadStr(m_innerSide == 1 ? TextWarnInnerLeft : TextWarnInnerRight);
    CPrompt prompt(CLoadStr(TextWarnTitle), this, 4);
    prompt.ShowMessage(text);
}

// Returns 1 when the typed offset fits the figure. The limit comes from the first segment alone,
// and only for parallels; otherwise any ordinary offset passes.
int COffsetToolbar::CheckArcOffset()
{
    CFigures* figures = Figures();
    if (!m_figure || !m_figure->first || !figures)
        return 0;
    double limit = kNoLimit;
    const SegmentPnt* start = m_figure->first;
    Pnt centre;
    const int selected = m_initialised ? m_kindCombo->GetSelData() : m_kind;
    if (selected == KindFigure && figures->GetArcCentre(start, &centre)) {
        const SegmentPnt* end = figures->GetSegmentEnd(start);
        Pnt mid;
        if (end && figures->GetPointOnSegment(start, figures->GetSegmentLength(start, 1) / 2.0, 0.0, &mid)) {
            // The middle of the arc right of its chord: the centre is on the left.
            const bool midRight = difazm(azm(start->pnt, end->pnt), azm(start->pnt, mid)) < 0.0;
            // Towards the centre a parallel arc shrinks by the offset. With a radius of 20 and the
            // centre on the left, 19.9 to the left fits, 20 does not, and the right side has no
            // limit.
            const double radius = dist(centre, start->pnt, 1);
            if (midRight && (m_side == SideLeft || m_side == SideBoth)) {
                limit = radius;
                m_innerSide = 1;
            } else if (!midRight && (m_side == SideRight || m_side == SideBoth)) {
                limit = radius;
                m_innerSide = 0;
            }
        }
    }
    double offset = 0.0;
    // An unreadable text counts as 0 here, so a half-typed number raises no warning; m_offsetValid
    // is what stops it from being stored.
    if (!ReadLength(m_offsetText, 0, &offset))
        offset = 0.0;
    if (offset < limit)
        return 1;
    // A refused offset also wipes the sketch, so this is more than a plain query.
    if (NDCModel* model = Model())
        model->ClearSketch(kSketch);
    return 0;
}

void COffsetToolbar::DeleteOffsetFigures()
{
    CFigures* figures = Figures();
    // Goes through the addresses of the members so that each is reset to null and a second call
    // finds nothing to delete.
    for (FigInfo** f : {&m_leftFigure, &m_rightFigure}) {
        if (!*f)
            continue;
        if (figures)
            figures->DeleteFigure(*f, 0);
        else
            delete *f;
        *f = nullptr;
    }
}

// Builds the parallels for the chosen side or sides and draws them. Returns 1 only when every
// wanted parallel came out complete, so with both sides on, one failure blocks storing both.
int COffsetToolbar::BuildOffsetFigures(hk::Key segment)
{
    CFigures* figures = Figures();
    if (!m_figure || !m_figure->first || !figures)
        return 0;
    // The old parallels go before the offset is checked, so an unreadable offset leaves none
    // behind.
    DeleteOffsetFigures();
    if (!m_offsetValid)
        return 0;
    int canStore = 1;
    if (m_side == SideLeft || m_side == SideBoth) {
        int corners = 0;
        m_leftFigure = BuildOffsetFigure(*figures, m_figure, -m_offset, &corners);
        // A parallel whose corners flag stays 0 is still drawn below but cannot be stored.
        canStore = canStore && m_leftFigure && corners;
    }
    if (m_side == SideRight || m_side == SideBoth) {
        int corners = 0;
        m_rightFigure = BuildOffsetFigure(*figures, m_figure, m_offset, &corners);
        canStore = canStore && m_rightFigure && corners;
    }
    NDCModel* model = Model();
    if ((m_leftFigure || m_rightFigure) && model) {
        const hk::Key styled = model->OpenStyledSubsegment(segment, 3, kPattern, 1);
        for (FigInfo* f : {m_leftFigure, m_rightFigure})
            if (f)
                figures->DrawFigure(f, std::intptr_t(styled));
    }
    return canStore ? 1 : 0;
}

// Walks the segments of each parallel, adds their points to the job and joins them into new
// figures. After a refused point the rest is skipped, while what was stored before it remains.
void COffsetToolbar::StoreOffsetFigures()
{
    COffsetBarsHost& host = offsetBarsHost();
    CFigures* figures = Figures();
    CSvPnts* points = host.Points();
    if (!host.HasProgram() || !figures || !points)
        return;
    TraverseCtrl* traverse = host.Traverse();
    CTDSRaw* raw = host.RawFile();
    // Asked of the source figure, whose shape the parallels follow.
    const bool closed = CFigures::IsClosedFigure(m_figure) != 0;
    CWinApp* app = AfxGetApp();
    app->BeginWaitCursor();
    {
        // The inner block ends the guard before SafeUpdate runs.
        NDCRedrawGuard guard;
        bool refused = false;
        for (FigInfo* offsetFigure : {m_leftFigure, m_rightFigure}) {
            if (!offsetFigure || !offsetFigure->first || refused)
                continue;
            // Null makes the first point of each parallel begin a figure of its own; each call
            // below returns the figure to continue.
            FigInfo* inProgress = nullptr;
            for (const SegmentPnt* n = offsetFigure->first; n; n = n->next) {
                Pnt p = n->pnt;
                // Only line and arc points become job points. Arc centres go into the figure
                // without an ID.
                if (n->type == CFigures::SegLine || n->type == CFigures::SegArcPoint) {
                    // The last node of a closed figure reuses the first stored point, so a closed
                    // square of five nodes adds four points and not a duplicate.
                    if (!n->next && inProgress && closed && inProgress->first) {
                        p = inProgress->first->pnt;
                    } else {
                        QString proposal = traverse ? traverse->GetNextPointIdText() : QString();
                        if (proposal.isEmpty())
                            proposal = QStringLiteral("1");
                        // A taken ID moves on, so that the figure never runs
                        // through an unrelated job point.
                        const QString id = points->GetNextFreeName(proposal);
                        p.SetIdTxt(id);
                        p.SetRef(0);
                        if (!points->AddPoint(&p, 0, 1, crds_roleEntered, DtmAttribute::Null, 0, 1, 0, 0, 1, 0)) {
                            pointStoreHost().ShowRefusedPoint(points);
                            // The break leaves only the segment loop; the flag is what skips the
                            // second parallel.
                            refused = true;
                            break;
                        }
                        if (raw)
                            raw->WriteSPRecord(p);
                        // Moves the proposal on, since the next round asks for it again.
                        if (traverse)
                            traverse->SetNextPointIdText(points->GetNextFreeName(id), 0, 1);
                    }
                }
                int action = CFigures::ActionNone;
                switch (n->type) {
                case CFigures::SegLine: action = CFigures::ActionLine; break;
                case CFigures::SegArcShort:
                case CFigures::SegArcLong: action = CFigures::ActionArcCentre; break;
                case CFigures::SegArcPoint: action = CFigures::ActionArcPoint; break;
                default: break;
                }
                // Short and long arcs share one action; the last argument tells them apart.
                inProgress = figures->AddPointToFigure(p, action, host.CurrentFeature(), inProgress,
                                                       n->type == CFigures::SegArcLong ? 1 : 0);
            }
        }
    }
    SafeUpdate();
    app->EndWaitCursor();
}

void COffsetToolbar::OnSide(int side)
{
    m_side = side;
    // Each choice of side allows one new warning, so it has to be set before Recompute.
    m_warnOnce = 1;
    UpdateSideButtons();
    Recompute(0);
}

void COffsetToolbar::OnStore()
{
    if (m_canStore != 1)
        return;
    if (m_kind == KindFigure) {
        StoreOffsetFigures();
        return;
    }
    // When a point is computed, the offset point is stored. When one was chosen it is already in
    // the job, so its foot on the line is stored.
    Pnt point = m_kind == KindPoint ? m_computed : m_linePoint;
    point.SetRef(0);
    CDlgEditPnts dialog(nullptr);
    // The raw record is written only when the dialog reports success with 1.
    if (dialog.EditPoint(&point, kComputedPoint, nullptr, nullptr, QString()) == 1) {
        if (CTDSRaw* raw = offsetBarsHost().RawFile())
            raw->WriteSPRecord(point);
    }
    Recompute(0);
}

void COffsetToolbar::OnReverse()
{
    EndMapPick();
    CFigures* figures = Figures();
    if (m_reverseEnabled != 1 || !m_figure || !figures)
        return;
    CWinApp* app = offsetBarsHost().HasProgram() ? AfxGetApp() : nullptr;
    if (app)
        app->BeginWaitCursor();
    // Turns the figure itself around, not a copy, so left and right swap. On a line of length 100
    // that starts at 0, station 30 is now where 70 was.
    figures->ReverseFigure(m_figure);
    // The alignment was built from the old direction, so it must be rebuilt before Recompute uses
    // it.
    BuildAlignment();
    if (app)
        app->EndWaitCursor();
    Recompute(0);
}

void COffsetToolbar::OnSelectLine()
{
    // Ends the pick started by the point field before another bar takes over.
    EndMapPick();
    offsetBarsHost().SelectLineForOffsetTool();
}

void COffsetToolbar::OnCloseBar()
{
    EndMapPick();
    offsetBarsHost().LeaveOffsetTool(1);
}
