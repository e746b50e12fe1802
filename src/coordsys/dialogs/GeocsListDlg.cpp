/*
 * Keeps a collection of coordinate systems and lets the user add to it, edit it and remove from it
 * through a grid and three buttons. Setup has to fill the collection before the dialog runs,
 * because OnInitDialog builds the grid from it, and GetResult reads the outcome back afterwards.
 * The shared state is the selected index, which counts positions in the collection and not grid
 * rows. Handlers change the collection first and then rebuild the grid, which also brings the
 * button states up to date.
 */
#include "coordsys/dialogs/GeocsListDlg.h"

#include "coordsys/GeoCoordSys.h"
#include "coordsys/GeocsCollection.h"
#include "coordsys/dialogs/GeoPredefDlg.h"
#include "coordsys/dialogs/GeocsDetailsDlg.h"
#include "menus/Menu1Dlg.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// A free function because the base constructor needs the template id before any member of the
// dialog exists. Without an application object the portrait template is used.
UINT templateFor()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->IsLandscape() ? CGeocsListDlg::TemplateIdLandscape : CGeocsListDlg::TemplateId;
}

} // namespace

CGeocsListDlg::CGeocsListDlg(CWnd* pParent)
    : CXGDialog(templateFor(), pParent), m_collection(std::make_unique<CGeocsCollection>()),
      m_add(std::make_unique<CBtn>()), m_edit(std::make_unique<CBtn>()), m_remove(std::make_unique<CBtn>())
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != IdGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, 0);
        else if (nm->hdr.code == NM_DBLCLK)
            OnGridClick(nm->iRow, 1);
        return 0;
    });
}

// Defined here and not in the header, where CGeocsCollection is only forward declared: the
// unique_ptr needs the complete type to delete it.
CGeocsListDlg::~CGeocsListDlg() = default;

int CGeocsListDlg::Setup(QStringList& names, const QString& currentKey)
{
    m_collection->AddSystems(names);
    // The lookup must follow AddSystems, since the index refers to the filled collection.
    m_selected = m_collection->Find(currentKey);
    return 1;
}

int CGeocsListDlg::GetResult(QStringList& names, QStringList& removed, QString& currentKey) const
{
    names.clear();
    for (int i = 0; i < m_collection->GetCount(); ++i)
        if (CGeoCoordSys* system = m_collection->GetAt(i))
            names.append(system->GetKeyName());
    m_collection->AppendRemovedNames(removed);
    // The index can be -1 when nothing is selected, so this relies on GetAt answering null for it;
    // the key then comes back empty.
    CGeoCoordSys* selected = m_collection->GetAt(m_selected);
    currentKey = selected ? selected->GetKeyName() : QString();
    return 1;
}

BOOL CGeocsListDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    m_grid.SetEditable(FALSE);
    m_grid.SetSingleRowSelection(TRUE);
    SetMainGrid(&m_grid);
    // The grid is placed with the buttons, not by the base.
    m_bGridAutoFit = 0;
    CXGDialog::OnInitDialog();

    const struct
    {
        CBtn* button;
        UINT id;
        const char* caption;
    } buttons[] = {{m_add.get(), IdAdd, "Add"}, {m_edit.get(), IdEdit, "Edit"}, {m_remove.get(), IdRemove, "Remove"}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, QString(), 0, 32, 1);
        b.button->SetWindowText(QString::fromLatin1(b.caption));
    }
    // The first paint after this places the grid and the buttons, even if the base asks for no
    // layout.
    m_layoutPending = true;
    FillGrid();
    return TRUE;
}

void CGeocsListDlg::FillGrid()
{
    // Redrawing stays off while the rows are replaced and has to be switched on again before the
    // refresh below.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    int selectedRow = -1;
    for (int i = 0; i < m_collection->GetCount(); ++i) {
        CGeoCoordSys* system = m_collection->GetAt(i);
        if (!system)
            continue;
        const int row = m_grid.InsertRow(system->GetKeyName());
        // The row carries its collection index because null entries get no row. With a null at
        // index 1, the system at index 2 stands in row 1, and OnGridClick still finds index 2.
        m_grid.SetItemData(row, 0, LPARAM(i));
        m_grid.SetItemText(row, 1, CLoadStr(system->IsUserDefined() ? TextUserDefined : TextPredefined));
        if (i == m_selected)
            selectedRow = row;
    }
    if (selectedRow >= 0) {
        m_grid.SetSelectedRange(selectedRow, 0, selectedRow, 1);
        m_grid.SetFocusCell(selectedRow, 0);
        m_grid.EnsureVisible(selectedRow, 0);
    } else {
        // No row matches the selected index, so any highlight left from the earlier contents is
        // cleared.
        m_grid.SetSelectedRange(-1, -1, -1, -1);
        m_grid.SetFocusCell(-1, -1);
    }
    m_grid.SetColumnWidth(0, 10);
    m_grid.SetColumnWidth(1, 10);
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.SetRedraw(TRUE);
    m_grid.Refresh();
    m_grid.ShowWindow(SW_SHOW);
    UpdateButtons();
}

// Edit needs a selected system that is user-defined, while Remove accepts any selected system.
// Buttons that have not been created yet are skipped.
void CGeocsListDlg::UpdateButtons()
{
    CGeoCoordSys* system = m_collection->GetAt(m_selected);
    if (m_edit->IsCreated())
        m_edit->EnableWindow(system && system->IsUserDefined() ? TRUE : FALSE);
    if (m_remove->IsCreated())
        m_remove->EnableWindow(system ? TRUE : FALSE);
}

void CGeocsListDlg::OnGridClick(int row, int doubleClick)
{
    // A click outside the rows keeps the current selection, and a double click there does not
    // close the dialog.
    if (row < 0 || row >= m_grid.GetRowCount())
        return;
    // Set before OnOK, so that a double click returns the row it hit as the current key.
    m_selected = int(m_grid.GetItemData(row, 0));
    UpdateButtons();
    if (doubleClick)
        OnOK();
}

// When the key cannot be added, the earlier selection stays as it was.
int CGeocsListDlg::AddAndSelect(const QString& key)
{
    if (!m_collection->AddByName(key))
        return 0;
    m_selected = m_collection->Find(key);
    return 1;
}

void CGeocsListDlg::OnAdd()
{
    CMenu1Dlg menu(this);
    menu.SetTitle(CLoadStr(TextAddTitle));
    menu.AddItem(CLoadStr(TextAddPredefined), AddPredefined, 0, 0, 1);
    menu.AddItem(CLoadStr(TextAddNew), AddNew, 0, 0, 1);
    menu.AddItem(CLoadStr(TextAddCopy), AddCopy, 0, 0, 1);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    switch (menu.GetChosenId()) {
    case AddPredefined: AddPredefinedSystem(); break;
    case AddNew: AddNewSystem(); break;
    case AddCopy: AddUserCopy(); break;
    default: break;
    }
}

void CGeocsListDlg::AddPredefinedSystem()
{
    QStringList excluded;
    // Systems marked for permanent deletion are only recorded so far, so they are passed on as
    // exclusions for the picker.
    m_collection->AppendRemovedNames(excluded);
    CGeoPredefDlg predefined(this);
    predefined.SetExcludedSystems(&excluded);
    if (predefined.DoModal() == IDOK)
        AddAndSelect(predefined.GetSelectedKey());
    FillGrid();
}

void CGeocsListDlg::AddNewSystem()
{
    CGeocsDetailsDlg details(this);
    const int result = details.DoModal();
    // The collection makes its own object for the key; the dialog's goes.
    std::unique_ptr<CGeoCoordSys> made(details.GetNewSystem());
    if (result == IDOK && made)
        AddAndSelect(made->GetKeyName());
    // Checked apart from the result: the flags tell what reached the user dictionaries, even when
    // the key could not be added to the list. Only this path sets the new-system flag; copying and
    // editing set just the other one.
    if (details.m_bStored == 1) {
        m_newSystemStored = 1;
        m_definitionStored = 1;
    }
    FillGrid();
}

// The chosen predefined system first joins the collection and becomes the selection, which gives
// the editor an object to start from. An accepted edit then puts the built copy in that same slot.
void CGeocsListDlg::AddUserCopy()
{
    QStringList excluded;
    m_collection->AppendRemovedNames(excluded);
    CGeoPredefDlg predefined(this);
    predefined.SetExcludedSystems(&excluded);
    CGeocsDetailsDlg details(this);
    details.m_bCopy = 1;
    // Without a chosen system there is nothing to copy; the editor is not
    // opened on whatever row happened to be selected.
    if (predefined.DoModal() != IDOK || !AddAndSelect(predefined.GetSelectedKey()))
        return;
    CGeoCoordSys* system = m_collection->GetAt(m_selected);
    if (!system)
        return;
    // Both the datum technique and the projection must be editable; if either is not, the message
    // appears and the editor stays closed.
    if (!CGeoCoordSys::IsEditableDatumTechnique(system->GetDatumTechnique())
        || !CGeoCoordSys::IsEditableProjection(system->GetProjectionCode())) {
        CPrompt(CLoadStr(TextCopyTitle), this).ShowMessage(CLoadStr(TextNotEditable), QString(), QString(),
                                                           XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        return;
    }
    // View mode needs both numbers to be 1, so two zeros open the system for editing.
    details.Setup(system, 0, 0);
    const int result = details.DoModal();
    std::unique_ptr<CGeoCoordSys> made(details.GetNewSystem());
    if (details.m_bStored == 1)
        m_definitionStored = 1;
    if (result == IDOK && made) {
        // Ownership passes to the collection here; in every other case the unique_ptr deletes the
        // built system.
        m_collection->SetAt(m_selected, made.release());
        FillGrid();
    }
}

void CGeocsListDlg::OnEdit()
{
    if (CGeoCoordSys* system = m_collection->GetAt(m_selected)) {
        CGeocsDetailsDlg details(this);
        details.Setup(system, 0, 0);
        const int result = details.DoModal();
        std::unique_ptr<CGeoCoordSys> made(details.GetNewSystem());
        if (details.m_bStored == 1)
            m_definitionStored = 1;
        // Replacing in place keeps the system's position, so the selected index remains valid.
        if (result == IDOK && made)
            m_collection->SetAt(m_selected, made.release());
    }
    FillGrid();
}

// A user-defined system leaves the list whatever the answer, but only an answer of 1 also asks for
// permanent deletion. A predefined one goes without a question. The index is kept, so the
// following system becomes selected; after removing index 2 of three, it drops to 1.
void CGeocsListDlg::OnRemove()
{
    CGeoCoordSys* system = m_collection->GetAt(m_selected);
    int removed = 0;
    if (system && system->IsUserDefined()) {
        CPrompt ask(QStringLiteral("Delete"), this, 4);
        const int forGood = ask.AskYesNo(
            QStringLiteral("The coordinate system selected for removal is a user defined system. Do you want to "
                           "permanently remove this system? (Press 'No' to keep the system but remove from this list)"));
        removed = m_collection->RemoveAt(m_selected, forGood == 1 ? 1 : 0);
    } else {
        removed = m_collection->RemoveAt(m_selected, 0);
    }
    if (!removed)
        CPrompt(CLoadStr(TextRemoveTitle), this).ShowMessage(QString());
    // The row that now ends the list stays selected; an empty list has none.
    if (m_selected >= m_collection->GetCount())
        m_selected = m_collection->GetCount() - 1;
    FillGrid();
}

BOOL CGeocsListDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdAdd: OnAdd(); return TRUE;
    case IdEdit: OnEdit(); return TRUE;
    case IdRemove: OnRemove(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CGeocsListDlg::OnPaint(CDC& dc)
{
    // Read before the base paints, since the base may reset its own layout request while painting.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_layoutPending)
        return;
    m_layoutPending = false;
    Layout();
}

void CGeocsListDlg::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int top = client.top + GetHeaderHeight() + gap;
    const int bottom = client.bottom - GetButtonBarHeight() - gap;
    const int buttonH = DlgScaleY(28);
    const int width = client.Width() - 2 * gap;
    const int buttonY = bottom - buttonH;
    // The grid takes the height left above the buttons, but never less than the scaled minimum, so
    // a very low window cannot give it a negative height.
    m_grid.MoveWindow(client.left + gap, top, width, qMax(DlgScaleY(20), buttonY - gap - top));
    // Three buttons share the width less two gaps, rounded down. With a client width of 240 and a
    // gap of 4, width is 232, each button gets 74, and they start at 4, 82 and 160.
    const int each = (width - 2 * gap) / 3;
    int x = client.left + gap;
    for (CBtn* b : {m_add.get(), m_edit.get(), m_remove.get()}) {
        b->MoveWindow(x, buttonY, each, buttonH);
        x += each + gap;
    }
    // Done after the grid has moved, so the last column fills the new width.
    m_grid.ExpandLastColumn();
}
