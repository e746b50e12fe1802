/*
 * Runs the dialog that lists an alignment's elements and station equations and lets the user add,
 * edit, delete and preview them. Edits go straight into the alignment; SetAlignment takes a copy
 * first, which OnCancel puts back and OnOK just drops. The grid, the buttons and the highlighted
 * drawing follow m_selected, so a finished change is followed by FillGrid, UpdateButtons and Draw.
 * Element editors open in place of this dialog, and OnElementChanged works a changed element back
 * into the alignment. Close hands the drawing back to the alignment and tells the owner.
 */
#include "roads/AlignEditor.h"

#include <QString>
#include <cmath>

#include "design/AlignmentQV.h"
#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/LineQV.h"
#include "design/SpiralQV.h"
#include "platform/graphics/Kit.h"
#include "roads/ChainEditor.h"
#include "roads/LineEditor.h"
#include "roads/RoadScene.h"
#include "roads/RoadTexts.h"
#include "roads/RoadsHost.h"
#include "roads/SCSEditor.h"
#include "roads/SpiralEditor.h"
#include "roads/StaEqEditor.h"
#include "cogo/CogoHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

constexpr int kTextHeaderType = 20079;
constexpr int kTextHeaderLength = 20080;
constexpr int kTextHeaderEnd = 20081;
constexpr int kImageRow = 28;
constexpr int kImageList = 430;
constexpr COLORREF kRowWhite = RGB(255, 255, 255);
constexpr COLORREF kRowBlue = RGB(245, 245, 255);

bool isEquation(const Object* o) { return o && o->getKind() == LXK_StaEquation; }

// An equation as a short tick across the alignment at its station.
void drawEquation(AlignmentQV* a, const StaEquation* e, NDCModel* model)
{
    if (!e->hasValue_StaInternal())
        return;
    Pnt left, right;
    // The tick runs from offset -5 to 5 and is drawn only if both ends can be placed on the
    // alignment.
    if (a->GetPointAtStation(&left, e->getStaInternal(), -5.0, 0) && a->GetPointAtStation(&right, e->getStaInternal(), 5.0, 0))
        model->InsertLine(&left, &right, 1);
}

} // namespace

CAlignEditor::CAlignEditor(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == XGDlg::IdMainGrid && (nm->hdr.code == NM_CLICK || nm->hdr.code == NM_DBLCLK))
            OnGridClick(nm->iRow, nm->iColumn, nm->hdr.code == NM_DBLCLK);
        return 0;
    });
}

// Defined here because unique_ptr needs the complete editor classes to delete them.
CAlignEditor::~CAlignEditor() = default;

BOOL CAlignEditor::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetMainGrid(m_grid.get());
    SetHelpPage(QStringLiteral("manual_entry_alignment_c_l.htm"));
    SetButtonLayout(1);
    CQVBaseApp* app = QVGetBaseApp();
    if (app && app->GetScreenHeight() >= app->GetScreenWidth()) {
        SetLeftButton(QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        SetRightButton(QString(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    }
    CXGDialog::OnInitDialog();
    m_edit.Initialize(this, IdEdit, 0, CLoadStr(20064));
    m_edit.SetWindowText(CLoadStr(20065));
    m_add.Initialize(this, IdAdd, 723, CLoadStr(20066), 0, 12);
    m_add.SetWindowText(CLoadStr(20067));
    m_add.SetMenu(MenuAdd);
    m_map.Initialize(this, IdMap, 0, CLoadStr(20068));
    m_map.SetWindowText(CLoadStr(20068));
    m_preview.Initialize(this, IdPreview, 0, CLoadStr(20070));
    m_delete.Initialize(this, IdDelete, 0, CLoadStr(20071));
    m_delete.SetWindowText(CLoadStr(20072));
    m_box.Create(this, CRect(), IdPreviewBox);
    m_box.ShowWindow(SW_HIDE);
    m_images.Create(kImageList, 16, kRowWhite);
    m_images.ScaleTo(DlgScaleX(16));
    m_grid->SetImageList(&m_images);
    // SetAlignment may have run before the controls existed. UpdateButtons comes after the
    // Initialize calls because it does nothing until the edit button is created.
    if (m_alignment) {
        FillGrid();
    }
    UpdateButtons();
    m_layoutDirty = true;
    return FALSE;
}

// Makes the dialog work on another alignment with nothing selected. With null it drops the
// geometry and the saved copy and returns before anything is filled or drawn.
void CAlignEditor::SetAlignment(AlignmentQV* alignment, CAlignEditorOwner* owner)
{
    m_alignment = alignment;
    m_owner = owner;
    m_selected = nullptr;
    m_selectedIndex = -1;
    if (!alignment) {
        m_geometry = nullptr;
        m_saved.Clear();
        return;
    }
    SetTitle(CLoadStr(TextAlignmentTitle) + alignment->getName());
    m_geometry = alignment->GetCoordGeoms()->GetFirst();
    m_saved.Take(alignment);
    FillGrid();
    UpdateButtons();
    Draw(true);
    // The elements show only in the editor's drawing while it is open.
    for (Object* e : m_geometry->GeomList()) {
        const int k = e ? e->getKind() : -1;
        if ((k == LXK_Chain || k == LXK_Spiral || k == LXK_Curve || k == LXK_Line)
            && hk::IsValidKey(hk::Key(e->getSegmentKey())))
            hk::FlushContentsByKey(hk::Key(e->getSegmentKey()), QStringLiteral("geometry"));
    }
    RefreshSceneView();
}

// Rebuilds the whole list: row 0 holds the headings, and entry n, counted from 0, sits in row n +
// 1. The selection is found again by pointer, so it survives entries being added or moved.
void CAlignEditor::FillGrid()
{
    CGridCtrl& grid = *m_grid;
    grid.DeleteAllItems();
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);
    grid.SetEditable(FALSE);
    grid.SetRowColors(kRowWhite, kRowBlue);
    grid.SetRowCount(1);
    grid.SetItemText(0, 0, CLoadStr(kTextHeaderType));
    grid.SetItemText(0, 1, CLoadStr(kTextHeaderLength));
    grid.SetItemText(0, 2, CLoadStr(kTextHeaderEnd));
    if (!m_alignment) {
        grid.Refresh();
        return;
    }
    QList<Object*> entries;
    m_alignment->GetElementsAndEquations(entries);
    int selectedRow = -1;
    for (Object* e : entries) {
        const int row = grid.InsertRow(roadtext::TypeText(e));
        // The row keeps the bare pointer that OnGridClick reads back, so the grid must be refilled
        // or emptied whenever an entry is destroyed.
        grid.SetItemData(row, 0, LPARAM(e));
        grid.SetItemImage(row, 0, kImageRow);
        if (isEquation(e)) {
            const auto* q = static_cast<const StaEquation*>(e);
            grid.SetItemText(row, 1, CLoadStr(16161).arg(AlignmentQV::StationText(q->getStaBack())));
            grid.SetItemText(row, 2, CLoadStr(16162).arg(AlignmentQV::StationText(q->getStaAhead())));
        } else {
            // Lengths keep four decimals whatever the length precision.
            grid.SetItemText(row, 1, roadtext::FourDecimalLength(ElementLength(e)));
            // NOVALUE leaves the end cell blank. The end comes as an internal station and is
            // converted before it is shown.
            const double end = m_alignment->GetElementEndStation(e);
            if (end != NOVALUE)
                grid.SetItemText(row, 2, AlignmentQV::StationText(m_alignment->InternalToDisplayStation(end, 0, nullptr)));
        }
        if (e == m_selected)
            selectedRow = row;
    }
    // With the entry in row 3, m_selectedIndex becomes 2. An entry no longer listed leaves
    // selectedRow at -1, and no row is marked.
    if (selectedRow >= 1) {
        grid.SetSelectedRange(selectedRow, 0, selectedRow, 2, FALSE);
        grid.SetFocusCell(selectedRow, 0);
        m_selectedIndex = selectedRow - 1;
    }
    grid.Refresh();
    m_layoutDirty = true;
    Invalidate(FALSE);
}

void CAlignEditor::UpdateButtons()
{
    const BOOL selected = m_selected ? TRUE : FALSE;
    if (m_edit.IsCreated()) {
        m_edit.EnableWindow(selected);
        m_delete.EnableWindow(selected);
        m_add.EnableWindow(TRUE);
        m_preview.SetWindowText(CLoadStr(m_previewOn ? TextPreviewOn : TextPreviewOff));
    }
}

// Redraws the editor's picture of the alignment. With full false only the highlighted entry is
// replaced, which is enough when the selection changed and the geometry did not.
void CAlignEditor::Draw(bool full)
{
    NDCModel* model = SceneModel();
    // Every path past this check must reach CloseAlignment; the alignment is tested first so that
    // nothing is opened without one.
    if (!m_alignment || !roadscene::OpenAlignment())
        return;
    if (full) {
        // Empties the selected segment too, so the highlight has to be drawn after this.
        hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
        m_alignment->RedrawGeometry();
    }
    hk::OpenSegment(QStringLiteral("selected"));
    // Removes the old highlight. With nothing selected the casts below all fail on null and the
    // segment stays empty.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry"));
    hk::SetLineWeight(2.0);
    hk::SetColorByIndex(QStringLiteral("geometry"), 1);
    if (const auto* c = dynamic_cast<const ChainQV*>(m_selected))
        c->DrawGeometry();
    else if (const auto* s = dynamic_cast<const SpiralQV*>(m_selected))
        s->DrawGeometry();
    else if (const auto* k = dynamic_cast<const CurveQV*>(m_selected))
        k->DrawGeometry();
    else if (const auto* l = dynamic_cast<const LineQV*>(m_selected))
        l->DrawGeometry();
    else if (const auto* q = dynamic_cast<const StaEquation*>(m_selected))
        drawEquation(m_alignment, q, model);
    hk::CloseSegment();
    roadscene::CloseAlignment();
    RefreshSceneView();
}

// Sets the selection without touching grid or drawing. The index stays -1 until FillGrid finds the
// entry's row.
void CAlignEditor::Select(Object* entry)
{
    m_selected = entry;
    m_selectedIndex = -1;
}

void CAlignEditor::OnGridClick(int row, int col, bool doubleClick)
{
    if (row < 1 || row >= m_grid->GetRowCount()) {
        m_selectedIndex = -1;
        return;
    }
    m_selected = reinterpret_cast<Object*>(m_grid->GetItemData(row, 0));
    m_selectedIndex = row - 1;
    UpdateButtons();
    Draw(false);
    if (doubleClick && col == 0)
        EditSelected();
}

BOOL CAlignEditor::OnCommand(UINT id)
{
    switch (id) {
    case IdEdit: EditSelected(); return TRUE;
    case IdDelete: DeleteSelected(); return TRUE;
    case IdPreview: TogglePreview(); return TRUE;
    case IdMap: ShowInMap(); return TRUE;
    case IdAdd: m_add.OpenMenu(); return TRUE;
    case CmdAddLine:
    case CmdAddCurve:
    case CmdAddSpiral:
    case CmdAddSCS:
    case CmdAddChain:
    case CmdAddEquation: AddElement(id); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CAlignEditor::AddElement(UINT command)
{
    if (!m_alignment || !m_geometry)
        return;
    if (command == CmdAddEquation) {
        EditEquation(nullptr);
        return;
    }
    // A selected equation is not in the element list: the element goes last.
    Object* after = isEquation(m_selected) ? nullptr : m_selected;
    // Inserts an element, selects it and moves the insertion point on to it. With E selected,
    // three calls give E, entry spiral, curve, exit spiral; without the move each would land
    // directly after E and the order would be reversed.
    auto add = [this, &after](Object* element) {
        alignedit::InsertElement(m_alignment, element, after);
        Select(element);
        after = element;
        return element;
    };
    switch (command) {
    case CmdAddLine: OpenEditorFor(add(new LineQV(m_geometry))); break;
    case CmdAddCurve: {
        auto* curve = new CurveQV(m_geometry);
        curve->Init();
        OpenEditorFor(add(curve));
        break;
    }
    case CmdAddSpiral: {
        auto* spiral = new SpiralQV(m_geometry);
        spiral->Init();
        OpenEditorFor(add(spiral));
        break;
    }
    case CmdAddChain: OpenEditorFor(add(new ChainQV(m_geometry))); break;
    case CmdAddSCS: {
        auto* in = new SpiralQV(m_geometry);
        auto* arc = new CurveQV(m_geometry);
        auto* out = new SpiralQV(m_geometry);
        in->Init();
        arc->Init();
        out->Init();
        add(in);
        add(arc);
        add(out);
        // Remembered so that OnElementChanged, told of the entry spiral, can bring the other two
        // up to date as well.
        m_scsGroup[0] = in;
        m_scsGroup[1] = arc;
        m_scsGroup[2] = out;
        CSCSEditor* editor = GetSCSEditor();
        HideModeless();
        editor->ShowModeless(1);
        editor->SetSCS(in, arc, out, m_alignment, this);
        break;
    }
    default: break;
    }
}

void CAlignEditor::EditSelected()
{
    if (m_selected)
        OpenEditorFor(m_selected);
}

// Picks the editor by the entry's type. Element editors are modeless: this dialog hides, the
// editor shows, and only then does it get the element and this object. Equations go to the modal
// EditEquation, and for an entry of another type nothing happens.
void CAlignEditor::OpenEditorFor(Object* entry)
{
    if (!entry)
        return;
    if (auto* line = dynamic_cast<LineQV*>(entry)) {
        CLineEditor* editor = GetLineEditor();
        HideModeless();
        editor->ShowModeless(1);
        editor->SetLine(line, m_alignment, this);
        return;
    }
    if (auto* chain = dynamic_cast<ChainQV*>(entry)) {
        CChainEditor* editor = GetChainEditor();
        HideModeless();
        editor->ShowModeless(1);
        editor->SetChain(chain, m_alignment, this);
        return;
    }
    if (isEquation(entry)) {
        EditEquation(entry);
        return;
    }
    if (auto* curve = dynamic_cast<CurveQV*>(entry)) {
        CCurveEditor* editor = GetCurveEditor();
        HideModeless();
        editor->ShowModeless(1);
        editor->SetCurve(curve, this);
        return;
    }
    if (auto* spiral = dynamic_cast<SpiralQV*>(entry)) {
        CSpiralEditor* editor = GetSpiralEditor();
        HideModeless();
        editor->ShowModeless(1);
        editor->SetSpiral(spiral, m_alignment, this);
        return;
    }
}

// Changes an equation, or adds one when entry is null. The suggested station is the equation's
// own, else the start of the selected element, else 0.
void CAlignEditor::EditEquation(Object* entry)
{
    auto* equation = dynamic_cast<StaEquation*>(entry);
    double suggested = 0.0;
    if (equation && equation->hasValue_StaInternal()) {
        suggested = equation->getStaInternal();
    } else if (m_selected && !isEquation(m_selected)) {
        const double s = m_alignment->GetElementStartStation(m_selected);
        suggested = s == NOVALUE ? 0.0 : s;
    }
    CStaEqEditor dlg(this);
    dlg.Init(m_alignment, equation, suggested);
    // DoModal returns only when the dialog has closed, so the result is applied here rather than
    // in OnElementChanged.
    if (dlg.DoModal() != IDOK)
        return;
    if (equation) {
        dlg.Apply(equation);
    } else {
        // The new equation belongs to this method until AddStaEquation takes it; if it cannot be
        // applied or is not valid it is deleted, and the old selection stays.
        auto* added = new StaEquation(m_alignment->staequation());
        if (dlg.Apply(added) && added->IsValid()) {
            m_alignment->staequation()->AddStaEquation(added);
            Select(added);
        } else {
            delete added;
        }
    }
    FillGrid();
    UpdateButtons();
    Draw(true);
}

void CAlignEditor::DeleteSelected()
{
    if (!m_selected || !m_alignment)
        return;
    CPrompt prompt(CLoadStr(TextDeleteTitle), this);
    // The row number goes in by position, as the module's texts expect.
    if (prompt.AskYesNo(CLoadStr(TextAskDelete).arg(m_selectedIndex + 1), 1) != IDOK)
        return;
    alignedit::DeleteEntry(m_alignment, m_selected);
    // FillGrid and Draw read m_selected, so the deleted entry must be dropped before they run.
    Select(nullptr);
    FillGrid();
    UpdateButtons();
    m_layoutDirty = true;
    Invalidate(FALSE);
    Draw(true);
}

void CAlignEditor::OnElementChanged(Object* element, double directionChange, int /*changed*/)
{
    if (!m_alignment)
        return;
    const int dynamic = roadsHost().DynamicHorizontal();
    // The null test matters: with no group pending m_scsGroup[0] is null too and would match a
    // null element.
    if (element && element == m_scsGroup[0]) {
        // The group's curve and exit spiral first: one left without a
        // length goes before the chain is made again from the entry.
        for (Object* e : {m_scsGroup[2], m_scsGroup[1]})
            alignedit::ElementChanged(m_alignment, e, 0.0, dynamic);
        // Cleared so that a later change to the same spiral is handled as a single element.
        m_scsGroup[0] = m_scsGroup[1] = m_scsGroup[2] = nullptr;
    }
    const bool removed = alignedit::ElementChanged(m_alignment, element, directionChange, dynamic);
    // A removed element must not stay selected, because the calls below use the pointer.
    Select(removed ? nullptr : element);
    FillGrid();
    UpdateButtons();
    Draw(true);
    if (hk::IsValidKey(hk::Key(m_alignment->getSegmentKey())))
        hk::FlushContentsByKey(hk::Key(m_alignment->getSegmentKey()), QStringLiteral("geometry"));
}

// Made on first use and kept for later ones. Its parent is this dialog's own parent, not this
// dialog, which is hidden while the editor shows.
CLineEditor* CAlignEditor::GetLineEditor()
{
    if (!m_lineEditor)
        m_lineEditor = std::make_unique<CLineEditor>(GetParent());
    return m_lineEditor.get();
}

CCurveEditor* CAlignEditor::GetCurveEditor()
{
    // The host's editor is asked for each time and wins over one made here; it stays the host's
    // and is not held in m_curveEditor.
    if (CCurveEditor* shared = cogoHost().CurveEditor())
        return shared;
    if (!m_curveEditor)
        m_curveEditor = std::make_unique<CCurveEditor>(GetParent());
    return m_curveEditor.get();
}

CSpiralEditor* CAlignEditor::GetSpiralEditor()
{
    if (!m_spiralEditor)
        m_spiralEditor = std::make_unique<CSpiralEditor>(GetParent());
    return m_spiralEditor.get();
}

CSCSEditor* CAlignEditor::GetSCSEditor()
{
    if (!m_scsEditor)
        m_scsEditor = std::make_unique<CSCSEditor>(GetParent());
    return m_scsEditor.get();
}

CChainEditor* CAlignEditor::GetChainEditor()
{
    if (!m_chainEditor)
        m_chainEditor = std::make_unique<CChainEditor>(GetParent());
    return m_chainEditor.get();
}

void CAlignEditor::TogglePreview()
{
    m_previewOn = m_previewOn ? 0 : 1;
    // The scene is included once; while the box has a valid key, later toggles only show or hide
    // it.
    if (m_previewOn && !hk::IsValidKey(m_box.GetSegmentKey())) {
        m_box.AttachView();
        NDCModel* model = SceneModel();
        if (hk::IsValidKey(m_box.GetSegmentKey()) && model && hk::IsValidKey(model->GetSceneKey())) {
            // The box shows the map's scene itself.
            hk::OpenSegmentByKey(m_box.GetSegmentKey());
            hk::SetHandedness(QStringLiteral("right"));
            hk::IncludeSegmentByKey(model->GetSceneKey());
            hk::CloseSegment();
        }
    }
    Layout();
    if (hk::IsValidKey(m_box.GetSegmentKey())) {
        if (NDCView* view = NDCView::GetMainView())
            view->RedrawSegment(m_box.GetSegmentKey());
    }
    UpdateButtons();
}

void CAlignEditor::ShowInMap()
{
    if (!hk::IsValidKey(m_box.GetSegmentKey()))
        return;
    HideModeless();
    roadsHost().ShowMapViewBar(this);
}

void CAlignEditor::OnOK()
{
    Close(1);
}

void CAlignEditor::OnCancel()
{
    // Restored before Close, which clears the saved copy.
    if (m_alignment)
        m_saved.Restore(m_alignment);
    Close(0);
}

// Ends the session in a fixed order: selection and rows go first, then the editor's drawing is
// emptied, the alignment draws itself again, and last the owner is shown and told. accepted is 1
// for OK and 0 for Cancel.
void CAlignEditor::Close(int accepted)
{
    m_accepted = accepted;
    m_saved.Clear();
    Select(nullptr);
    // The rows point at elements that Cancel may have replaced.
    m_grid->DeleteNonFixedRows();
    if (roadscene::OpenAlignment()) {
        hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
        roadscene::CloseAlignment();
    }
    if (m_alignment) {
        m_alignment->DrawStationLabels(1);
        // Every element in its own segment again, with the labels when on.
        m_alignment->DrawElements();
    }
    RefreshSceneView();
    HideModeless();
    if (m_owner) {
        if (auto* dialog = dynamic_cast<CXGDialog*>(m_owner))
            dialog->ShowModeless(1);
        m_owner->Refresh(accepted, 0);
    }
}

void CAlignEditor::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so that a layout pending at that moment also places
    // these controls.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        Layout();
        m_layoutDirty = false;
    }
}

// Places the grid, then the edit buttons with the optional preview box, then the bottom strip. The
// numbers in the comments below take a client width of 240 and a button height of 32.
void CAlignEditor::Layout()
{
    if (!IsCreated() || !m_edit.IsCreated())
        return;
    CRect area = GetClientRect();
    LayoutControls(area);
    const CRect client = GetClientRect();
    const int W = client.Width();
    const int h = DlgScaleY(32);
    const int w = W / 4 - 4;
    const int top = area.top + 1;
    // Room under the grid, including the gap of 2 above the buttons: three rows with 2 between
    // them make 3 * 32 + 6 = 102, one row makes 32 + 2 = 34.
    const int below = m_previewOn ? 3 * h + 6 : h + 2;
    // Clear of the bottom strip.
    const int gridBottom = area.bottom - DlgScaleY(2) - below;
    m_grid->MoveWindow(1, top, W - 2, gridBottom - top);
    m_grid->AutoSizeColumns();
    m_grid->ExpandColumnsToFit();
    const int y = gridBottom + 2;
    if (m_previewOn) {
        const int column = W - w - 1;
        m_box.MoveWindow(1, y, column - 3, 3 * h + 2);
        m_box.ShowWindow(SW_SHOW);
        m_box.SetPhysicalSize();
        m_add.MoveWindow(column, y, w, h);
        m_delete.MoveWindow(column, y + h + 2, w, h);
        m_edit.MoveWindow(column, y + 2 * h + 4, w, h);
    } else {
        m_box.ShowWindow(SW_HIDE);
        // third is 238 / 3 = 79, giving left edges 1, 80 and 159; the last button takes what the
        // division leaves.
        const int third = (W - 2) / 3;
        m_add.MoveWindow(1, y, third - 2, h);
        m_delete.MoveWindow(1 + third, y, third - 2, h);
        m_edit.MoveWindow(1 + 2 * third, y, W - 2 - 2 * third - 1, h);
    }
    // Bottom strip: OK, preview, map, then Cancel over the rest.
    const int yb = client.bottom - DlgScaleY(1) - h;
    int x = 1;
    if (CBottomButton* ok = GetLeftButton()) {
        ok->MoveWindow(x, yb, w, h);
    }
    // Advanced even without an OK button, so the others keep their places: with w = 56 they start
    // at 59, 117 and 175, and Cancel gets 240 - 1 - 175 = 64.
    x += w + 2;
    m_preview.MoveWindow(x, yb, w, h);
    x += w + 2;
    m_map.MoveWindow(x, yb, w, h);
    x += w + 2;
    if (CBottomButton* cancel = GetRightButton()) {
        cancel->MoveWindow(x, yb, W - 1 - x, h);
    }
}
