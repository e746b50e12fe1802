/*
 * Lists the logging sessions kept by the receiver driver and edits one of them in an option tree.
 * The dialog has two views, 0 for the grid and 1 for the tree, and SwitchView rebuilds the one it
 * shows. The first layout posts a message that loads the sessions once; a single session opens
 * directly in the tree. m_selected points into the driver's own list, so OnOK writes the tree's
 * values into that object and then hands it to the driver. Closing depends on the view and on the
 * number of sessions.
 */
#include "gnss/dialogs/GPSDlgLogCtrlCHC.h"

#include <QWidget>

#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/dialogs/GPSDlgLogView.h"
#include "gnss/dialogs/LogDialogParts.h"
#include "gnss/dialogs/TreePageItems.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

using namespace treepage;

CGPSDlgLogCtrlCHC::CGPSDlgLogCtrlCHC(G2& manager) : CXGDialog(Template, nullptr), m_g2(manager)
{
    // The list belongs to the driver and is only pointed to here, so the driver has to outlive the
    // dialog.
    if (G2Base* driver = manager.GetDriver())
        m_sessions = &driver->m_FileListCHC;
    MapMessage(MsgLoad, [this](WPARAM, LPARAM) -> LRESULT {
        LoadSessions();
        return 0;
    });
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // The id test keeps notifications from other controls out. Both click kinds go to
        // OnRowClicked, with a flag for the double click.
        if (nm && nm->hdr.idFrom == IdGrid && (nm->hdr.code == NM_CLICK || nm->hdr.code == NM_DBLCLK))
            OnRowClicked(nm->iRow, nm->hdr.code == NM_DBLCLK);
        return 0;
    });
}

CGPSDlgLogCtrlCHC::~CGPSDlgLogCtrlCHC() = default;

G2Base* CGPSDlgLogCtrlCHC::Driver() const
{
    return m_g2.GetDriver();
}

// Gives 0 when there is no list, so callers that loop or compare by count need no null test of
// their own.
int CGPSDlgLogCtrlCHC::Count() const
{
    return m_sessions ? m_sessions->GetCount() : 0;
}

QString CGPSDlgLogCtrlCHC::FirstValueText(int value)
{
    // The first value knows a third state: anything but 0 and 1 shows TextOther. SecondValueText
    // treats whatever is not 1 as off.
    return CLoadStr(value == 0 ? TextOff : value == 1 ? TextOn : TextOther);
}

QString CGPSDlgLogCtrlCHC::SecondValueText(int value)
{
    return CLoadStr(value == 1 ? TextOn : TextOff);
}

BOOL CGPSDlgLogCtrlCHC::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetEditable(FALSE);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    // The result is kept because later code leaves out the tree's steps when its creation failed.
    // The tree starts hidden, as the list comes first.
    m_treeMade = m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree) != FALSE;
    m_tree.ShowWindow(SW_HIDE);
    SwitchView(0);
    return TRUE;
}

void CGPSDlgLogCtrlCHC::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    // SwitchView sets m_relayout, so a change of view places the controls again even when the base
    // class sees no need.
    if (!(base || m_relayout))
        return;
    m_relayout = false;
    const CRect c = GetClientRect();
    const int top = c.top + GetHeaderHeight();
    int bottom = c.bottom - GetButtonBarHeight();
    // The two-button bar sits a little above its nominal height.
    for (CBottomButton* b : {GetLeftButton(), GetRightButton()})
        if (b && b->GetWidget() && !b->GetWidget()->isHidden())
            bottom = qMin(bottom, b->GetWidget()->geometry().top());
    m_grid.MoveWindow(c.left + 1, top + 1, c.Width() - 2, qMax(0, bottom - top - 2));
    m_grid.ExpandLastColumn();
    if (m_treeMade)
        m_tree.MoveWindow(c.left + 1, top + 1, c.Width() - 2, qMax(0, bottom - top - 3));
    // Posting lets this paint finish before the driver is asked. The message is sent again after
    // later layouts, and m_loaded in LoadSessions turns those into nothing.
    PostMessage(MsgLoad);
}

void CGPSDlgLogCtrlCHC::LoadSessions()
{
    if (m_loaded)
        return;
    // Set before the request, so a further load message returns at once. Without it, loading would
    // switch the view, cause a repaint and post yet another load.
    m_loaded = 1;
    if (G2Base* driver = Driver()) {
        logdialog::WaitCursor wait;
        // The result is not looked at: the list shows what the driver holds.
        driver->RequestLogSessions(m_sessions);
    }
    // With one session there is nothing to pick, so the list is skipped. For none or several, the
    // grid is filled again with what was loaded.
    if (Count() == 1) {
        m_selected = m_sessions->GetAt(0);
        SwitchView(1);
    } else {
        SwitchView(0);
    }
}

// Contents are rebuilt before the buttons are set, since FillGrid may choose m_selected, which
// decides whether the edit button is enabled.
void CGPSDlgLogCtrlCHC::SwitchView(int view)
{
    m_view = view;
    if (view == 1) {
        BuildTree();
        SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        SetRightButton(GetDefaultRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    } else {
        FillGrid();
        SetLeftButton(CLoadStr(TextEdit), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    }
    RefreshButtons();
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(view == 1 || m_selected != nullptr);
    if (CBottomButton* right = GetRightButton())
        right->EnableWindow(TRUE);
    m_grid.ShowWindow(view == 0 ? SW_SHOW : SW_HIDE);
    if (m_treeMade)
        m_tree.ShowWindow(view == 1 ? SW_SHOW : SW_HIDE);
    m_relayout = true;
    Invalidate(TRUE);
}

void CGPSDlgLogCtrlCHC::FillGrid()
{
    logdialog::ResetListGrid(m_grid);
    for (int text : {TextNumber, TextName, TextFirst, TextSecond})
        m_grid.InsertColumn(CLoadStr(text));
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const G2DataFileCHC* s = m_sessions->GetAt(i);
        if (!s)
            continue;
        const int row = m_grid.InsertRow(QString());
        // The row keeps its index in the session list, because missing entries are skipped and
        // rows can drift from it. If entry 1 of three is null, rows 1 and 2 carry 0 and 2.
        m_grid.SetItemData(row, 0, LPARAM(i));
        m_grid.SetItemText(row, 0, QString::number(s->m_Number));
        m_grid.SetItemText(row, 1, s->m_Name);
        m_grid.SetItemText(row, 2, FirstValueText(s->m_OnOff1));
        m_grid.SetItemText(row, 3, SecondValueText(s->m_OnOff2));
    }
    if (count == 1)
        m_selected = m_sessions->GetAt(0);
    // Finds the earlier selection again by comparing object addresses, so the session stays marked
    // after editing. Row 0 is the header, hence the start at 1; no match clears the selection.
    int found = -1;
    for (int row = 1; m_selected && row < m_grid.GetRowCount() && found < 0; ++row)
        if (m_sessions->GetAt(int(m_grid.GetItemData(row, 0))) == m_selected)
            found = row;
    if (found >= 0) {
        m_grid.SetSelectedRange(found, 0, found, 3);
        m_grid.EnsureVisible(found, 0);
    } else {
        m_grid.SetSelectedRange(-1, -1, -1, -1);
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
}

void CGPSDlgLogCtrlCHC::BuildTree()
{
    m_tree.DeleteAllItems();
    // DeleteAllItems has removed the items, so the old pointers must go before the early return
    // below; otherwise CopyTreeToSession could use them.
    for (auto*& i : m_items)
        i = nullptr;
    if (!m_selected || !m_treeMade)
        return;
    const G2DataFileCHC& s = *m_selected;
    m_items[ItRoot] = Insert(m_tree, COptionTreeItem::KindPlain, nullptr,
                             CGPSDlgLogView::Fill(CLoadStr(TextRoot), QString::number(s.m_Number)));
    // Adds an on/off choice under the root whose entries carry 1 and 0, the values stored in the
    // session.
    auto onOff = [&](Item which, int label, int value) {
        COptionTreeItemComboBox* combo =
            Combo(m_items[which] = Insert(m_tree, COptionTreeItem::KindComboBox, m_items[ItRoot], CLoadStr(label)));
        AddEntry(combo, CLoadStr(TextOn), 1);
        AddEntry(combo, CLoadStr(TextOff), 0);
        if (combo)
            combo->SelectByData(value, FALSE);
    };
    onOff(ItFirst, TextFirst, s.m_OnOff1);
    m_items[ItName] = Insert(m_tree, COptionTreeItem::KindEdit, m_items[ItRoot], CLoadStr(TextName), 0, NameLength);
    if (COptionTreeItemEdit* e = Edit(m_items[ItName]))
        e->SetEditText(s.m_Name.left(NameLength));
    COptionTreeItemComboBox* format =
        Combo(m_items[ItFormat] = Insert(m_tree, COptionTreeItem::KindComboBox, m_items[ItRoot], CLoadStr(TextFormat)));
    AddEntry(format, QStringLiteral("HCN"), 1);
    SelectExact(format, 1);
    COptionTreeItemComboBox* interval =
        Combo(m_items[ItInterval] = Insert(m_tree, COptionTreeItem::KindComboBox, m_items[ItRoot], CLoadStr(TextInterval)));
    static const char* const rates[] = {"20 Hz", "10 Hz", "5 Hz", "2 Hz", "1 s", "2 s", "5 s", "10 s", "15 s", "30 s", "60 s"};
    // The position in the table is the bit number of the flag: "1 s" stands at index 4 and is
    // stored as 16, "5 s" at index 6 as 64. Reordering the table would change what gets saved.
    for (int bit = 0; bit < 11; ++bit)
        AddEntry(interval, QString::fromLatin1(rates[bit]), 1 << bit);
    if (interval)
        interval->SelectByData(s.m_Interval, FALSE);
    onOff(ItSecond, TextSecond, s.m_OnOff2);
    m_tree.ExpandAll();
}

// Writes directly into the driver's session object. It runs from OnOK alone, so cancelling the
// tree leaves the session as it was.
void CGPSDlgLogCtrlCHC::CopyTreeToSession()
{
    if (!m_selected)
        return;
    G2DataFileCHC& s = *m_selected;
    if (COptionTreeItemComboBox* c = Combo(m_items[ItFirst]))
        s.m_OnOff1 = SelectedData(c);
    if (COptionTreeItemEdit* e = Edit(m_items[ItName]))
        s.m_Name = e->GetEditText();
    if (COptionTreeItemComboBox* c = Combo(m_items[ItFormat]))
        s.m_Format = SelectedData(c);
    if (COptionTreeItemComboBox* c = Combo(m_items[ItInterval]))
        s.m_Interval = SelectedData(c);
    if (COptionTreeItemComboBox* c = Combo(m_items[ItSecond]))
        s.m_OnOff2 = SelectedData(c);
}

void CGPSDlgLogCtrlCHC::OnRowClicked(int row, bool twice)
{
    // Clicks count only in the list view and on data rows; row 0 and positions past the end are
    // ignored.
    if (m_view != 0 || row < 1 || row >= m_grid.GetRowCount() || !m_sessions)
        return;
    m_selected = m_sessions->GetAt(int(m_grid.GetItemData(row, 0)));
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(m_selected != nullptr);
    // The first click's work is done by now, so OnOK finds the selection and opens the tree.
    if (twice)
        OnOK();
}

void CGPSDlgLogCtrlCHC::OnOK()
{
    // In the list this button means edit: it opens the selected session and never closes the
    // dialog.
    if (m_view == 0) {
        if (m_selected)
            SwitchView(1);
        return;
    }
    // The values must be in the session before the driver receives it.
    CopyTreeToSession();
    if (G2Base* driver = Driver()) {
        logdialog::WaitCursor wait;
        driver->SetLogSession(m_selected);
    }
    // A lone session was opened without the list, so finishing it closes the dialog, through the
    // base class's cancel path. With more sessions the refilled list shows the new values.
    if (Count() == 1) {
        m_closed = true;
        CXGDialog::OnCancel();
    } else
        SwitchView(0);
}

void CGPSDlgLogCtrlCHC::OnCancel()
{
    // Going back to the list makes sense only when there are several sessions; with one or none
    // the dialog closes.
    if (m_view == 1 && Count() > 1) {
        SwitchView(0);
        return;
    }
    m_closed = true;
    CXGDialog::OnCancel();
}
