/*
 * Shows the part of a target collection that fits one instrument family and lets the user add,
 * edit, copy and delete there. SetContext must supply the collection before the dialog runs; the
 * dialog holds a plain pointer and changes that list directly. Grid rows and list indexes differ
 * because unsuitable targets are left out, so each target row carries its list index as item data
 * and SelectedListIndex translates back. The commands finish in UpdateButtons, which rebuilds the
 * grid from m_nSelected and then sets the buttons. OnOK merges the result into the settings
 * store's own collection and saves it.
 */
#include "totalstation/config/TargetListDlg.h"

#include "platform/mfc/DynamicCreate.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/config/NewTargetDialog.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetDialogs.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

#include <QStyle>
#include <QTableView>

namespace {

// Family 5's instruments take only their own user slots, so the user
// targets of family 0 are offered to every other family.
bool userTarget(const CTarget& t)
{
    // The kind is recognised by its English name, so a change to that string in GetKindName would
    // hide the user targets from the other families.
    return t.GetManufacturer() == 0 && CTarget::GetKindName(t.GetKind()) == QLatin1String("User Defined");
}

bool fiveColumnFamily(int family, int driverFamily)
{
    // Two different values are tested: the family the list was opened for and the family the
    // driver reports now. Either can bring in the fifth column.
    return family == 1 || driverFamily == 5 || driverFamily == 6;
}

// The new/edit target dialog lives above this library; it is made by name.
struct NewTargetRun
{
    std::unique_ptr<CWnd> window;
    CDialog* dialog = nullptr;
    INewTargetDialog* target = nullptr;

    // window owns the object, while dialog and target are two views of it and live no longer than
    // it does. If the created object is missing or lacks one of the two types, that cast gives
    // null and Run answers IDCANCEL.
    NewTargetRun() : window(CreateDynamicObject(QString::fromLatin1(INewTargetDialog::ClassName)))
    {
        dialog = dynamic_cast<CDialog*>(window.get());
        target = dynamic_cast<INewTargetDialog*>(window.get());
    }
    // IDOK when the user accepted; IDCANCEL when there is no such dialog.
    int Run(CTargetCollection* list, CTarget* t, int renameAllowed)
    {
        if (!dialog || !target)
            return IDCANCEL;
        target->SetTarget(list, t, renameAllowed);
        return dialog->DoModal();
    }
};

// Where the target now at index sits in the other list (same name and
// family); 0 when it is not there.
int sameTarget(const CTargetCollection& from, int index, const CTargetCollection& to)
{
    if (index < 0 || index >= from.GetCount())
        return 0;
    const CTarget* t = from.GetAt(index);
    for (int i = 0; i < to.GetCount(); ++i)
        if (to.GetAt(i)->GetName() == t->GetName() && to.GetAt(i)->GetManufacturer() == t->GetManufacturer())
            return i;
    // 0 is also the index of the first entry, so a caller that must tell "first" from "not found"
    // has to compare name and manufacturer again, as OnOK does.
    return 0;
}

} // namespace

CTargetListDlg::CTargetListDlg(CWnd* pParent)
    : CXGDialog(DlgIsHD() ? TemplateHd : TemplateId, pParent), m_pGrid(std::make_unique<CGridCtrl>())
{
    // Grid clicks arrive as WM_NOTIFY; the control id and the code are both checked, so other
    // notifications have no effect here.
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == IdGrid && nm->hdr.code == NM_CLICK)
            OnGridClick();
        return 0;
    });
}

CTargetListDlg::~CTargetListDlg() = default;

void CTargetListDlg::SetContext(CTargetCollection* collection, int selected, int family)
{
    // The collection is not owned and must outlive the dialog's run.
    m_pCollection = collection;
    m_nSelected = selected;
    m_nFamily = family;
}

BOOL CTargetListDlg::OnInitDialog()
{
    const int driverFamily = targetdlg::TargetFamily();
    SetTitle(CLoadStr(TextTitle));
    if (m_nFamily == 1 || driverFamily == 5 || driverFamily == 6)
        SetHelpPage(QStringLiteral("screen_target_list_Tolvane.htm"));
    else if (m_nFamily == 2 || m_nFamily == 3)
        SetHelpPage(QStringLiteral("screen_target_list_Pellago.htm"));
    else
        SetHelpPage(QStringLiteral("screen_target_list.htm"));
    SetButtonLayout(5);
    SetLeftButton(CLoadStr(TextBack), -1, -1);
    SetMainGrid(m_pGrid.get());
    m_bGridAutoFit = 1;
    CXGDialog::OnInitDialog();
    // Without a collection the grid gets no headers and the four buttons are not initialised. The
    // list commands test the pointer for the same reason.
    if (!m_pCollection)
        return TRUE;

    const bool five = fiveColumnFamily(m_nFamily, driverFamily);
    CGridCtrl& grid = *m_pGrid;
    grid.SetEditable(FALSE);
    grid.SetSingleRowSelection(TRUE);
    // One header row plus room for the whole collection. FillGrid cuts the count down once it
    // knows how many targets are offered.
    grid.SetRowCount(m_pCollection->GetCount() + 1);
    // FillGrid tells the two layouts apart by this count, so a change to 5 or 4 has to be made
    // there as well.
    grid.SetColumnCount(five ? 5 : 4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetItemText(0, 0, CLoadStr(TextHeaderName));
    grid.SetItemText(0, 1, CLoadStr(TextHeaderType));
    grid.SetItemText(0, 2, CLoadStr(TextHeaderKind));
    const int constant = five ? TextHeaderAbsolute
                              : (m_nFamily == 2 || m_nFamily == 3) ? TextHeaderPellago : TextHeaderConstant;
    grid.SetItemText(0, 3, CLoadStr(constant));
    if (five)
        grid.SetItemText(0, 4, CLoadStr(TextHeaderRelative));
    grid.ExpandColumnsToFit();
    grid.SetListMode(TRUE);

    const struct
    {
        CBtn* button;
        UINT id;
        int image, tip, caption;
    } buttons[] = {{&m_btnNew, IdNew, 1625, 28858, 24001},
                   {&m_btnEdit, IdEdit, 1015, 28856, 19005},
                   {&m_btnDelete, IdDelete, 1721, 28861, 20789},
                   {&m_btnCopy, IdCopy, 3299, 28859, 28855}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, b.image, CLoadStr(b.tip), 0, 32);
        b.button->SetWindowText(CLoadStr(b.caption));
    }
    // This call puts the first rows into the grid; up to here it holds just the headers.
    UpdateButtons();
    return FALSE;
}

// Expects the grid to have room for the whole collection, which UpdateButtons arranges. Offered
// targets are packed without gaps: with family 2 and manufacturers 2, 1, 2, and no user-defined
// targets, rows 1 and 2 carry the list indexes 0 and 2, and the row count ends at 3.
void CTargetListDlg::FillGrid()
{
    if (!m_pCollection)
        return;
    CGridCtrl& grid = *m_pGrid;
    const bool five = grid.GetColumnCount() == 5;
    int row = 0;
    int selectRow = 0;
    for (int i = 0; i < m_pCollection->GetCount(); ++i) {
        const CTarget* t = m_pCollection->GetAt(i);
        // User targets of manufacturer 0 join the family's own targets, except for family 5.
        const bool offered = t->GetManufacturer() == m_nFamily || (m_nFamily != 5 && userTarget(*t));
        if (offered) {
            ++row;
            grid.SetItemText(row, 0, t->GetName());
            grid.SetItemData(row, 0, LPARAM(i));
            grid.SetItemText(row, 1, CTarget::GetTypeName(t->GetType()));
            grid.SetItemText(row, 2, CTarget::GetKindName(t->GetKind()));
            grid.SetItemText(row, 3, targetdlg::FormatMillimetres(t->GetPrismConstant()));
            if (five)
                grid.SetItemText(row, 4, targetdlg::FormatMillimetres(t->GetRelativeConstant()));
        }
        // A selected target the family does not show marks the row before it.
        if (i == m_nSelected && row >= 1)
            selectRow = row;
    }
    grid.SetRowCount(row + 1);
    // selectRow is still 0 when nothing is offered up to and including the selected target; then
    // no row is marked here.
    if (selectRow >= 1) {
        grid.SetSelectedRange(selectRow, 0, selectRow, grid.GetColumnCount() - 1, FALSE);
        grid.SetFocusCell(selectRow, 0);
        grid.EnsureVisible(selectRow, 0);
    }
    grid.Refresh();
}

// Rebuilds the grid as well as the button states, so it must follow any change to the collection
// or to m_nSelected. The grid comes first because the button states depend on the row that
// FillGrid selects.
void CTargetListDlg::UpdateButtons()
{
    if (m_pCollection) {
        // A nameless first entry goes before the rows are filled, so that
        // every row keeps the list index of its own target.
        if (m_pCollection->GetCount() > 0 && m_pCollection->GetAt(0)->GetName().isEmpty()
            && m_pCollection->RemoveAt(0) && m_nSelected > 0)
            --m_nSelected;
        // Old rows are dropped before the grid is sized for the full collection, so no text or
        // list index from an earlier fill remains in a row.
        m_pGrid->DeleteNonFixedRows();
        m_pGrid->SetRowCount(m_pCollection->GetCount() + 1);
        FillGrid();
    }
    if (SelectedListIndex() < 0) {
        m_btnEdit.EnableWindow(FALSE);
        m_btnDelete.EnableWindow(FALSE);
        m_btnCopy.EnableWindow(FALSE);
    } else {
        const CTarget* t = m_pCollection ? m_pCollection->GetAt(m_nSelected) : nullptr;
        // Built-in targets can be copied but not changed or deleted.
        const BOOL mayChange = t && !t->IsBuiltIn() ? TRUE : FALSE;
        m_btnEdit.EnableWindow(mayChange);
        m_btnDelete.EnableWindow(mayChange);
        m_btnCopy.EnableWindow(TRUE);
    }
    // This comes last so that it overrides the states set above. For family 5 just the edit button
    // keeps the state it was given.
    if (m_nFamily == 5) {
        m_btnNew.EnableWindow(FALSE);
        m_btnDelete.EnableWindow(FALSE);
        m_btnCopy.EnableWindow(FALSE);
    }
}

int CTargetListDlg::SelectedListIndex() const
{
    const CCellRange range = m_pGrid->GetSelectedRange();
    // Row 0 is the header and gives no target. The range is also checked against the current row
    // count, since rows may have been removed since the selection was made.
    if (range.minRow < 1 || range.maxRow < range.minRow || range.minRow >= m_pGrid->GetRowCount())
        return -1;
    return int(m_pGrid->GetItemData(range.minRow, 0));
}

void CTargetListDlg::OnGridClick()
{
    const int index = SelectedListIndex();
    // A click that selects no target row keeps the earlier selection, and the refill below marks
    // it again.
    if (index >= 0)
        m_nSelected = index;
    UpdateButtons();
}

void CTargetListDlg::Message(int title, const QString& text)
{
    CPrompt prompt(CLoadStr(title), this, 4, 0);
    prompt.ShowMessage(text);
}

// A null target asks the dialog for a new one. After IDOK the last entry is taken as the new one
// and selected; after a cancel m_nSelected stays.
void CTargetListDlg::OnNew()
{
    NewTargetRun run;
    // The dialog adds its new target to the list itself.
    if (m_pCollection && run.Run(m_pCollection, nullptr, 0) == IDOK)
        m_nSelected = m_pCollection->GetCount() - 1;
    UpdateButtons();
}

void CTargetListDlg::OnEdit()
{
    const int index = SelectedListIndex();
    if (index < 0 || !m_pCollection)
        return;
    if (index < m_pCollection->GetCount()) {
        // The dialog works on a copy, so a cancel leaves the list entry as it was. scratch and run
        // both live until SetAt has taken the result, because GetTarget hands back a pointer.
        CTarget scratch = *m_pCollection->GetAt(index);
        NewTargetRun run;
        if (run.Run(m_pCollection, &scratch, 0) == IDOK && !m_pCollection->SetAt(run.target->GetTarget(), index))
            Message(TextEditTitle, QString());
    }
    UpdateButtons();
}

// Offers a copy of the selected target for renaming and adds it as a user target. The collection
// is changed after the name has passed the check, so a cancel or a name already taken adds
// nothing.
void CTargetListDlg::OnCopyAsNew()
{
    const int index = SelectedListIndex();
    if (index < 0 || !m_pCollection || index >= m_pCollection->GetCount()) {
        UpdateButtons();
        return;
    }
    CTarget scratch = *m_pCollection->GetAt(index);
    const int driverFamily = targetdlg::TargetFamily();
    // For driver families 1 to 6 the copy becomes user defined, whatever its source was. Together
    // with manufacturer 0, set further down, this is what makes FillGrid offer it to families
    // other than 5.
    if (driverFamily >= 1 && driverFamily <= 6)
        scratch.SetKind(CTarget::UserDefinedKind);
    NewTargetRun run;
    if (run.Run(m_pCollection, &scratch, 1) != IDOK) {
        UpdateButtons();
        return;
    }
    CTarget* edited = run.target->GetTarget();
    edited->SetManufacturer(0);
    // The name must be new in the whole collection, including targets this family does not show.
    // The comparison is exact, so names that differ in case count as different.
    for (int i = 0; i < m_pCollection->GetCount(); ++i) {
        if (m_pCollection->GetAt(i)->GetName() == edited->GetName()) {
            Message(TextNewTitle, CLoadStr(TextNameTaken).arg(edited->GetName()));
            UpdateButtons();
            return;
        }
    }
    if (!m_pCollection->AddTarget(edited))
        Message(TextCopyTitle, QString());
    m_nSelected = m_pCollection->GetCount() - 1;
    UpdateButtons();
}

void CTargetListDlg::OnDelete()
{
    const CCellRange range = m_pGrid->GetSelectedRange();
    const int index = SelectedListIndex();
    if (index < 0 || !m_pCollection || index >= m_pCollection->GetCount())
        return;
    // t points into the collection, so its name is used for the question before RemoveAt is
    // called.
    const CTarget* t = m_pCollection->GetAt(index);
    if (t->IsBuiltIn())
        return;
    CPrompt ask(CLoadStr(TextDeleteTitle), this, 4, 0);
    if (ask.AskYesNo(CLoadStr(TextAskDelete).arg(t->GetName()), 1) != 1)
        return;
    // The row is kept from before the removal, because the choice of the next selection is made by
    // grid position.
    const int row = range.minRow;
    if (m_pCollection->RemoveAt(index)) {
        // The remaining rows still carry the list indexes from before the removal. Rows above have
        // lower indexes and stay right; a row that moved up is one too high. If rows 1 to 3 carry
        // 2, 5 and 7 and row 1 goes, the new row 1 says 5 but its target is now at 4, hence the -
        // 1.
        m_pGrid->DeleteRow(row);
        m_pGrid->Refresh();
        // The selection goes to a target the grid still shows: the row
        // before, or the one that took the deleted row's place.
        if (row - 1 >= 1)
            m_nSelected = int(m_pGrid->GetItemData(row - 1, 0));
        else if (row < m_pGrid->GetRowCount())
            m_nSelected = int(m_pGrid->GetItemData(row, 0)) - 1;
        else
            m_nSelected = 0;
        if (m_nSelected < 0)
            m_nSelected = 0;
    } else {
        Message(TextDeleteTitle, CLoadStr(TextNotDeleted));
    }
    UpdateButtons();
}

void CTargetListDlg::OnOK()
{
    // The edits last: the store's list takes them, its current targets kept,
    // before Settings.xml is written, so that a later Cancel in the caller
    // does not drop targets the user accepted here. Only what this dialog
    // edits is taken: the caller's own unsaved heights and EDM modes on
    // targets the store already has stay out of the store.
    CQVBaseApp* app = QVGetBaseApp();
    CSettingsXML* store = app ? app->GetSettingsXml() : nullptr;
    CTargetCollection* own = store ? store->GetTargetCollection() : nullptr;
    // The merge is needed when the dialog edited a separate copy. If it was given the store's own
    // collection, the changes are already there and just the save remains.
    if (own && m_pCollection && own != m_pCollection) {
        // Built aside from both lists: it takes the edited list's order and membership, then gets
        // the store's version of each target found in both. Neither source changes while they are
        // compared.
        CTargetCollection edited = *m_pCollection;
        for (int i = 0; i < edited.GetCount(); ++i) {
            const CTarget* e = edited.GetAt(i);
            const int j = sameTarget(edited, i, *own);
            CTarget kept = *own->GetAt(j);
            if (own->GetCount() == 0 || kept.GetName() != e->GetName() || kept.GetManufacturer() != e->GetManufacturer())
                continue;
            // These four values come from the edited target and the rest from the store's. A
            // target new to the store is skipped by the test above and goes in whole.
            kept.SetType(e->GetType());
            kept.SetKind(e->GetKind());
            kept.SetDefine(e->GetDefine());
            kept.SetPrismConstant(e->GetPrismConstant());
            edited.SetAt(&kept, i);
        }
        // The store's current targets are looked up by name and manufacturer before its list is
        // replaced, because their positions may shift. If the foresight target was at 3 and entry
        // 1 was deleted, it is found at 2; if it was deleted itself, the index becomes 0.
        const int foresight = sameTarget(*own, own->GetCurrentForesightIndex(), edited);
        const int backsight = sameTarget(*own, own->GetCurrentBacksightIndex(), edited);
        *own = edited;
        // Set after the assignment so that the positions found above replace whatever current
        // indexes the edited list brought along.
        own->SetCurrentForesightIndex(foresight);
        own->SetCurrentBacksightIndex(backsight);
    }
    if (store)
        store->SaveToFile(CSettingsXML::DefaultPath());
    CXGDialog::OnOK();
}

BOOL CTargetListDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdNew: OnNew(); return TRUE;
    case IdEdit: OnEdit(); return TRUE;
    case IdDelete: OnDelete(); return TRUE;
    case IdCopy: OnCopyAsNew(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CTargetListDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    // The layout is done once, at the first paint after creation; later paints find the flag
    // cleared.
    if (m_bLayoutPending && IsCreated()) {
        Layout();
        m_bLayoutPending = 0;
    }
}

void CTargetListDlg::Layout()
{
    CRect area = GetClientRect();
    LayoutControls(area);
    const int quarter = area.Width() / 4;
    // The height is divided before it is multiplied, so it rounds down to a multiple of 3: 403
    // gives 300. The scroll bar test below uses the same expression and must stay in step.
    m_pGrid->MoveWindow(area.left + 1, area.top + 1, area.Width() - 2, area.Height() / 4 * 3);
    // Columns as wide as their texts, the spare width shared out; the
    // vertical scroll bar that a long list needs is kept clear.
    m_pGrid->AutoSizeColumns();
    if (QTableView* view = m_pGrid->GetView()) {
        int total = 0;
        for (int c = 0; c < m_pGrid->GetColumnCount(); ++c)
            total += m_pGrid->GetColumnWidth(c);
        int rows = 0;
        // The summed row heights tell whether the list is taller than the grid and so whether
        // width must be set aside for the scroll bar.
        for (int r = 0; r < m_pGrid->GetRowCount(); ++r)
            rows += m_pGrid->GetRowHeight(r);
        const int frame = 2 * view->frameWidth();
        const int scroll = rows + frame > area.Height() / 4 * 3 ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        // With a width of 320, a total frame of 2, no scroll bar and columns adding up to 250, 66
        // is spare. Four columns get 16 each and the last one the remaining 2 as well. With
        // nothing spare the columns keep the width of their texts.
        const int spare = area.Width() - 2 - frame - scroll - total;
        const int cols = m_pGrid->GetColumnCount();
        for (int c = 0; c < cols && spare > 0; ++c)
            m_pGrid->SetColumnWidth(c, m_pGrid->GetColumnWidth(c) + spare / cols + (c == cols - 1 ? spare % cols : 0));
    }
    const int h = DlgScaleY(25);
    const int y = area.bottom - DlgScaleY(28);
    // Left to right order on screen, one quarter of the width for each button.
    CBtn* order[] = {&m_btnNew, &m_btnEdit, &m_btnDelete, &m_btnCopy};
    for (int n = 0; n < 4; ++n)
        order[n]->MoveWindow(area.left + 1 + n * quarter, y, quarter - 2, h);
}
