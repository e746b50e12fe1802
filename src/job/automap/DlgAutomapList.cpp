/*
 * Runs the modal chooser over the automap library: a grid of codes, a code edit that completes
 * from the grid, and buttons that change the library. Run seeds the code and OnInitDialog creates
 * and fills the controls; after that keys, edit notifications and grid clicks arrive through
 * PreTranslateMessage, WindowProc and the mapped WM_NOTIFY handler. SearchFor and SelectRow keep
 * the edit and the highlighted row in step. Grid rows hold raw pointers to library entries, so the
 * grid is refilled after an entry is added, edited or deleted. Two flags carry state between
 * events: m_complete turns completion on, and m_editLeft says that the code was typed and not
 * taken from the list.
 */
#include "job/automap/DlgAutomapList.h"

#include <QFileInfo>
#include <QPainter>

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "job/automap/DlgAutomapAttr.h"
#include "platform/graphics/Kit.h"
#include "tools/EdFcfDocBase.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr UINT kKeyBack = 0x08;
constexpr UINT kKeyEnter = 0x0D;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyDown = 0x28;
constexpr UINT kKeyDelete = 0x2E;

// Kept outside the dialog, so the choice survives from one dialog to the next. FillList reads this
// value and not the check box.
int g_rememberedFilter = 0;

} // namespace

// One shared object, built on the first call and handed out by reference. A member nobody has
// assigned is an empty std::function, which throws when called, so callers test it first.
AutomapDlgServices& automapDlgServices()
{
    static AutomapDlgServices services;
    return services;
}

void MakeSymbolImages(CImageList& list, int size)
{
    // Starts from an empty list, so a second call does not append. The add order matters: FillList
    // passes a feature's symbol number straight on as the image index.
    list = CImageList();
    for (int symbol = 0; symbol < 27; ++symbol) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        // For size 16 the glyph is asked for at 12 around the centre (8, 8).
        hk::PaintMarkerSymbol(&p, AutomapObjectQV::MarkerGlyph(symbol), QPointF(size / 2.0, size / 2.0),
                              size * 0.75, Qt::black);
        // Painting has to end before the image is handed to the list.
        p.end();
        list.Add(image);
    }
}

int CDlgAutomapList::RememberedFilter() { return g_rememberedFilter; }
void CDlgAutomapList::SetRememberedFilter(int on) { g_rememberedFilter = on ? 1 : 0; }

CDlgAutomapList::CDlgAutomapList(CWnd* pParent) : CXGDialog(TemplateId, pParent)
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // Other controls send WM_NOTIFY with different structures behind the header, so nothing
        // past hdr is read until the id matches the grid.
        if (!nm || nm->hdr.idFrom != IdList)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnListClick(nm->iRow, 0);
        else if (nm->hdr.code == NM_DBLCLK)
            OnListClick(nm->iRow, 1);
        return 0;
    });
}

CDlgAutomapList::~CDlgAutomapList() = default;

AutomapCollectionQV* CDlgAutomapList::Collection() const
{
    return designHost().automapCollection();
}

int CDlgAutomapList::Run(const QString& code)
{
    // The two placeholder texts stand for no code. They are compared as passed in, before
    // upper-casing, so only their exact spelling counts.
    const bool none = code.isEmpty() || code == CLoadStr(TextNoCode) || code == CLoadStr(TextNone);
    m_code = none ? QString() : code.left(MaxCodeLength).toUpper();
    m_editLeft = 0;
    m_complete = 1;
    return DoModal() == IDOK ? 1 : 0;
}

BOOL CDlgAutomapList::OnInitDialog()
{
    const AutomapCollectionQV* automap = Collection();
    const QString file = automap ? QFileInfo(automap->GetFileName()).fileName() : QString();
    SetTitle(CLoadStr(TextTitle) + (file.isEmpty() ? QStringLiteral("None") : file));
    SetButtonLayout(1);
    SetLeftButton(QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(QString(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("automap_library.htm"));

    // The controls get empty rectangles here; LayoutList gives them their places at the first
    // paint.
    m_edit.Create(this, CRect(), IdCode);
    m_filter.Create(this, CRect(), IdFilter);
    m_filter.SetWindowText(CLoadStr(TextFilter));
    MakeSymbolImages(m_symbols, DlgScaleX(16));
    m_list.Create(this, CRect(), IdList);
    m_list.SetImageList(&m_symbols);
    m_list.SetEditable(FALSE);
    m_list.SetListMode(TRUE);
    m_list.SetSingleRowSelection(TRUE);
    SetMainGrid(&m_list);

    CXGDialog::OnInitDialog();

    const struct
    {
        CBtn* button;
        UINT id;
        int text;
    } buttons[] = {{&m_add, IdAdd, TextAdd}, {&m_editButton, IdEdit, TextEdit}, {&m_delete, IdDelete, TextDelete}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, QString());
        b.button->SetWindowText(CLoadStr(b.text));
        b.button->EnableLargeFont();
    }

    m_edit.Init(CEditEx::StyleLimit512);
    m_edit.LimitText(MaxCodeLength);
    // The grid has to be filled before SearchFor can find the starting code in it.
    FillList();
    m_filter.SetCheck(g_rememberedFilter);
    m_edit.SetWindowText(m_code);
    if (!m_code.isEmpty())
        SearchFor(m_code);
    m_edit.SetFocus();
    // The whole code is selected, so the first key typed replaces it.
    m_edit.SetSel(0, -1);
    m_relayout = true;
    // FALSE tells the dialog code that the focus has been set here already.
    return FALSE;
}

void CDlgAutomapList::FillList()
{
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    m_list.SetColumnCount(3);
    m_list.SetFixedRowCount(1);
    // Row 0 is the fixed header, so entries start at row 1 and an empty library still has a row
    // count of 1.
    m_list.SetRowCount(1);
    m_list.SetItemText(0, 0, CLoadStr(TextHeaderCode));
    m_list.SetItemText(0, 1, CLoadStr(TextHeaderDescription));
    m_list.SetItemText(0, 2, CLoadStr(TextHeaderLayer));
    m_list.SetColumnWidth(0, DlgScaleX(50));
    m_list.SetColumnWidth(1, DlgScaleX(50));
    m_list.SetColumnWidth(2, DlgScaleX(40));
    if (const AutomapCollectionQV* automap = Collection()) {
        for (const AutomapObjectQV* entry : automap->Records()) {
            const FeatureControl* feature = entry->GetFeature();
            // An earlier record of a repeated code is not the one in use.
            if (!feature || automap->Find(feature->GetCode()) != entry)
                continue;
            // With the filter on, an entry whose feature has a style key of 0 is left out.
            if (g_rememberedFilter && !feature->GetStyleKey())
                continue;
            const int row = m_list.InsertRow(feature->GetCode());
            m_list.SetItemText(row, 0, feature->GetCode());
            m_list.SetItemImage(row, 0, feature->GetSymbol());
            // RowEntry reads this pointer back, which ties a row to its entry whatever position
            // sorting gives it.
            m_list.SetItemData(row, 0, LPARAM(entry));
            m_list.SetItemText(row, 1, feature->GetDescription());
            m_list.SetItemText(row, 2, feature->GetLineLayer());
        }
    }
    m_list.SortItems(CGridCtrl::pfnCellTextCaseCompare, 0, TRUE);
    m_list.AutoSizeColumns();
    m_list.SetRedraw(TRUE);
    // Refilling and sorting renumber the rows, so the remembered ones are dropped. Callers that
    // want a selection afterwards run SearchFor.
    m_searchRow = -1;
    m_lastRow = -1;
}

AutomapObjectQV* CDlgAutomapList::RowEntry(int row) const
{
    // The header row and the value -1 for no row both give null, which the callers take as nothing
    // chosen.
    if (row < 1 || row >= m_list.GetRowCount())
        return nullptr;
    return reinterpret_cast<AutomapObjectQV*>(m_list.GetItemData(row, 0));
}

void CDlgAutomapList::ClearSelection()
{
    m_list.SetSelectedRange(-1, -1, -1, -1);
    m_list.SetFocusCell(-1, -1);
    // m_lastRow is left as it is, so the arrow keys go on from the row last chosen.
    m_searchRow = -1;
    Redraw();
}

void CDlgAutomapList::SelectRow(int row)
{
    m_list.SetSelectedRange(row, 0, row, 2);
    m_list.SetFocusCell(row, 0);
    m_list.EnsureVisible(row, 0);
    // m_searchRow is the row LayoutList keeps in view; m_lastRow is the one that the arrow keys,
    // Edit and Delete work from.
    m_searchRow = row;
    m_lastRow = row;
}

void CDlgAutomapList::Redraw()
{
    m_list.Refresh();
}

void CDlgAutomapList::SearchFor(const QString& typed)
{
    // Takes the first row that starts with the typed text and selects the part the user has not
    // typed. With TREE in the list, typing TR shows TREE with EE selected, so the next key
    // replaces the tail. After Backspace or Delete m_complete is 0; otherwise the tail just
    // removed would come straight back.
    if (m_complete && !typed.isEmpty()) {
        for (int row = 1; row < m_list.GetRowCount(); ++row) {
            const QString code = m_list.GetItemText(row, 0);
            if (!code.startsWith(typed))
                continue;
            SelectRow(row);
            m_edit.SetWindowText(code);
            m_edit.SetSel(int(typed.size()), int(code.size()));
            return;
        }
    }
    m_edit.SetWindowText(typed);
    m_edit.SetSel(int(typed.size()), int(typed.size()));
    ClearSelection();
}

void CDlgAutomapList::OnCodeChanged()
{
    const QString typed = m_edit.GetWindowText().toUpper().left(MaxCodeLength);
    SearchFor(typed);
}

void CDlgAutomapList::OnListClick(int row, int doubleClick)
{
    AutomapObjectQV* entry = RowEntry(row);
    if (!entry)
        return;
    // The code now comes from the list, so OnOK need not ask whether it is a new one.
    m_editLeft = 0;
    m_lastRow = row;
    m_searchRow = row;
    m_edit.SetWindowText(m_list.GetItemText(row, 0));
    if (doubleClick)
        OnOK();
}

int CDlgAutomapList::MoveSelection(int step)
{
    const int rows = m_list.GetRowCount();
    // Also guards the clamp below, whose upper limit would otherwise be 0, under its lower limit
    // of 1.
    if (rows <= 1)
        return 0;
    const int current = m_lastRow >= 1 ? m_lastRow : 0;
    // With a header and four entries, Down on row 4 gives clamp(5, 1, 4) and stays on 4. With no
    // row chosen, current is 0 and both Up and Down land on row 1.
    const int row = std::clamp(current + step, 1, rows - 1);
    SelectRow(row);
    m_edit.SetWindowText(m_list.GetItemText(row, 0));
    return 1;
}

void CDlgAutomapList::OnFilter()
{
    // Stored before the refill, because FillList filters by the stored value.
    g_rememberedFilter = m_filter.GetCheck() ? 1 : 0;
    FillList();
}

void CDlgAutomapList::OnAdd()
{
    CPrompt prompt(GetTitle(), this);
    if (prompt.AskText(CLoadStr(TextNewCodePrompt), QString(), MaxCodeLength) != 1)
        return;
    // Upper-cased before the lookup, so the code is tested in the form in which it is added.
    const QString code = prompt.GetInputText().toUpper();
    const CEdFcfDocBase* doc = designHost().featureDoc();
    if (doc && doc->FindFeatNotDefault(code)) {
        CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextCodeTaken));
        return;
    }
    AutomapCollectionQV* automap = Collection();
    // A missing library and a refused code both end as a null entry and show the same message.
    AutomapObjectQV* entry = automap ? automap->GetOrAddEntry(code) : nullptr;
    if (!entry) {
        CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextCodeRefused));
        return;
    }
    entry->UpdateFromFeature();
    CDlgAutomapAttr attr(this);
    if (attr.Run(entry) != 1) {
        // The feature made for the code stays with the feature-code document.
        automap->RemoveEntry(entry);
        return;
    }
    attr.Apply(entry);
    automap->SaveLibrary();
    // Lets the points of the job take up the changed library; there may be no point group.
    if (CgPointsQV* points = designHost().jobPointGroup())
        points->ApplyFeatureCodes();
    FillList();
    // An earlier Backspace may have left completion off, and SearchFor would then not select the
    // new row.
    m_complete = 1;
    SearchFor(code);
}

void CDlgAutomapList::OnEdit()
{
    AutomapObjectQV* entry = RowEntry(m_lastRow);
    if (entry) {
        CDlgAutomapAttr attr(this);
        if (attr.Run(entry) == 1)
            attr.Apply(entry);
    }
    FillList();
    SearchFor(m_edit.GetWindowText());
}

void CDlgAutomapList::OnDelete()
{
    AutomapObjectQV* entry = RowEntry(m_lastRow);
    AutomapCollectionQV* automap = Collection();
    if (!entry || !automap)
        return;
    // Read while the row still exists; the refill below drops it together with its pointer.
    const QString code = m_list.GetItemText(m_lastRow, 0);
    CPrompt prompt(GetTitle(), this);
    if (prompt.AskYesNo(CLoadStr(TextDeleteQuestion).arg(code)) != 1)
        return;
    automap->RemoveEntry(entry);
    automap->SaveLibrary();
    if (CgPointsQV* points = designHost().jobPointGroup())
        points->ApplyFeatureCodes();
    FillList();
}

void CDlgAutomapList::OnOK()
{
    // Typed text may name an unknown code. The question comes only for a non-empty code the
    // feature document does not have, and only if promptNewDesc is unset or returns non-zero.
    // Answering no, or a refused code, still closes the dialog with OK and the typed code.
    if (m_editLeft) {
        m_code = m_edit.GetWindowText().toUpper().left(MaxCodeLength);
        const CEdFcfDocBase* doc = designHost().featureDoc();
        const AutomapDlgServices& s = automapDlgServices();
        const int prompt = s.promptNewDesc ? s.promptNewDesc() : 1;
        if (!m_code.isEmpty() && !(doc && doc->FindFeatNotDefault(m_code)) && prompt) {
            CPrompt ask(CLoadStr(TextNewCodeTitle), this);
            if (ask.AskYesNo(m_code + CLoadStr(TextNewCodeQuestion)) == 1) {
                AutomapCollectionQV* automap = Collection();
                if (AutomapObjectQV* entry = automap ? automap->GetOrAddEntry(m_code) : nullptr) {
                    entry->UpdateFromFeature();
                    automap->SaveLibrary();
                    FillList();
                    SearchFor(m_code);
                } else {
                    CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextCodeRefused));
                }
            }
        }
    } else {
        m_code = m_edit.GetWindowText().toUpper().left(MaxCodeLength);
    }
    if (const auto& set = automapDlgServices().setCurrentCode)
        set(m_code);
    EndDialog(IDOK);
}

void CDlgAutomapList::OnCancel()
{
    m_editLeft = 0;
    EndDialog(IDCANCEL);
}

BOOL CDlgAutomapList::OnCommand(UINT id)
{
    switch (id) {
    case IdAdd: OnAdd(); return TRUE;
    case IdEdit: OnEdit(); return TRUE;
    case IdDelete: OnDelete(); return TRUE;
    case IdFilter: OnFilter(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

BOOL CDlgAutomapList::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        const UINT key = UINT(pMsg->wParam);
        CWnd* focus = CWnd::GetFocus();
        // The focus may be on a widget inside the grid, so ancestors are checked as well.
        const bool inList = focus == &m_list || (focus && m_list.GetWidget() && focus->GetWidget()
                                                  && m_list.GetWidget()->isAncestorOf(focus->GetWidget()));
        // Set on the key press, before the edit reports the change the key makes, so SearchFor
        // already sees the right value. Enter leaves it alone.
        if (key == kKeyBack || key == kKeyDelete)
            m_complete = 0;
        else if (key != kKeyEnter)
            m_complete = 1;
        // The list is used by keyboard: Up and Down move its selection and
        // take the code; Enter confirms from the edit or the list.
        if (inList && (key == kKeyUp || key == kKeyDown)) {
            MoveSelection(key == kKeyUp ? -1 : 1);
            m_editLeft = 0;
            return TRUE;
        }
        if (key == kKeyEnter && (inList || focus == &m_edit)) {
            // Enter does not take the focus from the edit, so the mark that EN_KILLFOCUS would set
            // is set here. From the list it keeps its value, which is 0 after a click or an arrow
            // key.
            m_editLeft = focus == &m_edit ? 1 : m_editLeft;
            OnOK();
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgAutomapList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdCode) {
        if (HIWORD(wParam) == EN_CHANGE)
            OnCodeChanged();
        else if (HIWORD(wParam) == EN_KILLFOCUS)
            m_editLeft = 1;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CDlgAutomapList::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    // Runs after the base has painted, so the places LayoutList gives to OK and Cancel are the
    // ones that stand.
    if (base || m_relayout) {
        LayoutList();
        m_relayout = false;
    }
}

void CDlgAutomapList::LayoutList()
{
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int barH = DlgScaleY(32);
    // Heights are worked out from the bottom up and the list takes what is left. Unscaled, with a
    // client height of 400, bottom is 366, the filter box starts at 346 and the list runs from 49
    // to 344.
    const int bottom = client.bottom - DlgScaleY(2) - barH;
    const int editH = DlgScaleY(20);
    m_edit.MoveWindow(client.left + DlgScaleX(2), top + DlgScaleY(4), client.Width() - DlgScaleX(12), editH);
    const int boxH = DlgScaleY(18);
    const int boxY = bottom - DlgScaleY(2) - boxH;
    m_filter.MoveWindow(client.left + DlgScaleX(2), boxY, client.Width() / 2, boxH);
    const int listTop = client.top + DlgScaleY(49);
    m_list.MoveWindow(client.left + DlgScaleX(2), listTop, client.Width() - DlgScaleX(4),
                      boxY - DlgScaleY(2) - listTop);
    m_list.ExpandColumnsToFit();
    // A new size can push the found row out of view.
    if (m_searchRow >= 1)
        m_list.EnsureVisible(m_searchRow, 0);

    // Five buttons of a fifth of the width each: OK, Add, Edit, Delete, Cancel.
    const int u = (client.Width() - DlgScaleX(2)) / 5;
    const int y = client.bottom - DlgScaleY(1) - barH;
    int x = client.left + DlgScaleX(1);
    if (CBottomButton* ok = GetLeftButton())
        ok->MoveWindow(x, y, u - 1, barH);
    x += u;
    for (CBtn* b : {&m_add, &m_editButton, &m_delete}) {
        b->MoveWindow(x, y, u - 1, barH);
        b->ShowWindow(SW_SHOW);
        x += u;
    }
    if (CBottomButton* cancel = GetRightButton())
        cancel->MoveWindow(x, y, client.right - DlgScaleX(1) - x, barH);
}
