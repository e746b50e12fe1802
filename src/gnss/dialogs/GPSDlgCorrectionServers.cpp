/*
 * Shows the correction servers of one type in a grid, where the user picks, adds, edits or deletes
 * one, and swaps the grid for an option tree while editing. SetViewState makes the switch, and
 * m_view decides what OK and Cancel do. m_selected points to an entry of the manager's list or,
 * while a new server is typed in, to m_newServer. Typed values pass from the tree through the
 * checks of StoreEditTree into that server. DoModalForType runs the dialog and returns the pick.
 */
#include "gnss/dialogs/GPSDlgCorrectionServers.h"

#include <cmath>

#include "gnss/core/G2.h"
#include "gnss/core/G2CorrectionServers.h"
#include "gnss/core/G2DataNTRIP.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

namespace {

constexpr int TextDescription = 15942, TextAddress = 15954, TextPort = 15955, TextUsername = 15956,
              TextPassword = 15957, TextUserId = 16544, TextStationId = 16545;
constexpr int TextNew = 16066, TextEdit = 16067, TextDelete = 16068;
constexpr int TreeOptions = OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS;

// A number as the unit service reads it, made an integer; 0 when unreadable.
int ReadInteger(const QString& text)
{
    CQVBaseApp* app = DlgBaseApp();
    CSurveyUtilityBase* units = app ? app->UtilBase() : nullptr;
    bool ok = false;
    const double v = units ? units->ParseNumber(text, &ok) : text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Limits the value before the cast, because converting a double outside the range of int is
    // undefined. A fraction is cut off.
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : int(v);
}

// Port 0 means none and shows as blank; ReadPort turns a blank back into 0.
QString PortText(int port)
{
    return port == 0 ? QString() : QString::asprintf("%d", port);
}

} // namespace

CGPSDlgCorrectionServers::CGPSDlgCorrectionServers(G2& manager, CWnd* pParent)
    : CXGDialog(Template, pParent), m_g2(manager)
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // The identifier is checked before the row is used, since the tree is set to notify this
        // window as well and only the grid's messages are meant here.
        if (!nm || nm->hdr.idFrom != IdGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, false);
        else if (nm->hdr.code == NM_DBLCLK)
            OnGridClick(nm->iRow, true);
        return 0;
    });
}

CGPSDlgCorrectionServers::~CGPSDlgCorrectionServers() = default;

G2CorrectionServerList& CGPSDlgCorrectionServers::List() const
{
    return m_g2.GetCorrectionServers();
}

int CGPSDlgCorrectionServers::TitleText(int type)
{
    return type == 1 ? 15950 : type == 2 ? 15951 : 16546;
}

// The mask has eight characters whatever the length of the password, so the grid does not show how
// long it is. No password stays blank.
QString CGPSDlgCorrectionServers::Masked(const QString& secret)
{
    return secret.isEmpty() ? QString() : QStringLiteral("********");
}

// Accepts blank or 0 to 65535 in plain digits, so signs and decimal points are refused. On refusal
// *port keeps its value.
bool CGPSDlgCorrectionServers::ReadPort(const QString& text, int* port)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *port = 0;
        return true;
    }
    // Five digits at most keep toInt within range; 70000 gets this far and is refused by the
    // comparison below.
    if (t.size() > 5)
        return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    const int v = t.toInt();
    if (v > 65535)
        return false;
    *port = v;
    return true;
}

// Returns the number of the message to show, or 0 when the text may be used.
int CGPSDlgCorrectionServers::CommandTextRefusal(const QString& text)
{
    return G2IsSafeCommandText(text) ? 0 : TextControlRefused;
}

G2CorrectionServer* CGPSDlgCorrectionServers::DoModalForType(int type)
{
    m_type = type;
    m_view = ViewList;
    const int result = DoModal();
    // The pointer leads into the manager's list, so the caller must not delete it. Cancelling
    // gives null.
    return result == IDOK || m_closedWith == IDOK ? m_selected : nullptr;
}

BOOL CGPSDlgCorrectionServers::OnInitDialog()
{
    SetTitle(CLoadStr(TitleText(m_type)));
    SetButtonLayout(1);
    SetHelpPage(QStringLiteral("gps_correction_servers.htm"));
    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetEditable(FALSE);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();

    const struct
    {
        CBtn* button;
        UINT id;
        int text;
    } buttons[] = {{&m_new, IdNew, TextNew}, {&m_edit, IdEdit, TextEdit}, {&m_delete, IdDelete, TextDelete}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, QString(), 0, 32, 1);
        // Without an image the caption is all the button shows.
        b.button->SetWindowText(CLoadStr(b.text));
        b.button->EnableLargeFont();
    }
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    if (m_tree.Create(0, area, this, TreeOptions, OT_TREE_ID))
        m_tree.SetNotify(TRUE, this);
    // Comes last, because it fills the grid and shows or hides the controls made above.
    SetViewState(ViewList);
    return TRUE;
}

// Rebuilds the view's content from the list or the selected server each time, then swaps controls
// and bottom buttons. Set m_selected before calling: both FillGrid and BuildEditTree read it.
void CGPSDlgCorrectionServers::SetViewState(int view)
{
    m_view = view;
    const bool list = view == ViewList;
    if (list) {
        FillGrid();
        SetLeftButton(CLoadStr(TextSelect), 0, 0);
        SetRightButton(QString(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    } else {
        BuildEditTree();
        SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        SetRightButton(GetDefaultRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    }
    const int show = list ? SW_SHOW : SW_HIDE;
    m_grid.ShowWindow(show);
    m_new.ShowWindow(show);
    m_edit.ShowWindow(show);
    m_delete.ShowWindow(show);
    if (m_tree.IsCreated())
        m_tree.ShowWindow(list ? SW_HIDE : SW_SHOW);
    RefreshButtons();
    // The pick has a caption and no image: it reads better centred.
    if (CBottomButton* left = GetLeftButton())
        left->SetAlign(list ? 1 : 0);
    // Must follow FillGrid, which can drop the selection and so change which buttons are enabled.
    UpdateButtons();
    // Makes the next OnPaint run this class's Layout, since the two views place the bottom buttons
    // differently.
    m_relayout = true;
    SetLayoutNeeded(true);
    Invalidate();
}

void CGPSDlgCorrectionServers::UpdateButtons()
{
    // In the list a server must be selected; while editing, OK is always enabled and StoreEditTree
    // does the checking.
    const BOOL any = m_selected || m_view != ViewList ? TRUE : FALSE;
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(any);
    m_edit.EnableWindow(any);
    m_delete.EnableWindow(any);
    m_new.EnableWindow(TRUE);
    if (CBottomButton* right = GetRightButton())
        right->EnableWindow(TRUE);
}

void CGPSDlgCorrectionServers::FillGrid()
{
    G2CorrectionServerList& list = List();
    const int count = list.GetCount(m_type);
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    // Three common columns and two for the login, plus GGA for type 2. The headers and the cells
    // below must be added in this same order, or values land under the wrong title.
    const int columns = m_type == 2 ? 6 : 5;
    m_grid.SetColumnCount(columns);
    m_grid.SetRowCount(count + 1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetSelectedRange(-1, -1, -1, -1);

    QStringList headers = {CLoadStr(TextDescription), CLoadStr(TextAddress), CLoadStr(TextPort)};
    if (m_type == 2)
        headers << QStringLiteral("GGA");
    if (m_type == 3)
        headers << CLoadStr(TextUserId) << CLoadStr(TextStationId);
    else
        headers << CLoadStr(TextUsername) << CLoadStr(TextPassword);
    for (int c = 0; c < columns; ++c)
        m_grid.SetItemText(0, c, headers[c]);

    int selectedRow = -1;
    for (int i = 0; i < count; ++i) {
        const G2CorrectionServer* s = list.GetAt(i, m_type);
        const int row = i + 1;
        QStringList cells = {s->Description, s->Address, PortText(s->Port)};
        if (m_type == 2)
            cells << CLoadStr(TextGgaOn) + (s->GGA == 0 ? CLoadStr(TextGgaOff) : QString());
        if (m_type == 3)
            cells << s->UserID << s->StationID;
        else
            cells << s->Username << Masked(s->Password);
        for (int c = 0; c < columns; ++c)
            m_grid.SetItemText(row, c, cells[c]);
        // The index counts within this type only and is one less than the row, as row 0 holds the
        // headers. OnGridClick reads it back from column 0.
        m_grid.SetItemData(row, 0, LPARAM(i));
        if (s == m_selected)
            selectedRow = row;
    }
    if (m_selected && count > 0) {
        if (selectedRow > 0) {
            m_grid.SetSelectedRange(selectedRow, 0, selectedRow, columns - 1);
            m_grid.SetFocusCell(selectedRow, 0);
            m_grid.EnsureVisible(selectedRow, 0);
        } else {
            // The selected server is not among the rows shown, so the pointer is given up.
            m_selected = nullptr;
        }
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.SetRedraw(TRUE);
    m_grid.Refresh();
}

void CGPSDlgCorrectionServers::BuildEditTree()
{
    if (!m_tree.IsCreated())
        return;
    m_tree.DeleteAllItems();
    // DeleteAllItems has just removed the items these pointers led to. A null entry tells
    // StoreEditTree that the field is not on show.
    for (auto*& item : m_items)
        item = nullptr;
    m_gga = nullptr;
    COptionTreeItem* group = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(TextGroup));
    const G2CorrectionServer* s = m_selected;
    if (!group || !s) {
        m_tree.ExpandAll();
        return;
    }
    // Only an item that was really created is remembered, so a field that failed keeps its stored
    // value instead of being overwritten with nothing.
    auto edit = [&](Field field, int label, DWORD options, int limit, const QString& value) {
        auto* e = new COptionTreeItemEdit();
        if (m_tree.InsertItem(e, group, CLoadStr(label)) && e->CreateEditItem(options, 0, limit)) {
            e->SetEditText(value);
            m_items[field] = e;
        }
    };
    edit(FieldDescription, TextDescription, 0, 199, s->Description);
    edit(FieldAddress, TextAddress, 0, 199, s->Address);
    edit(FieldPort, TextPort, OT_EDIT_NUMERICAL, 0, PortText(s->Port));
    if (m_type == 2) {
        auto* box = new COptionTreeItemCheckBox();
        if (m_tree.InsertItem(box, group, QStringLiteral("GGA")) &&
            box->CreateCheckBoxItem(s->GGA ? TRUE : FALSE, OT_CHECKBOX_SHOWCHECK))
            m_gga = box;
    }
    if (m_type == 1 || m_type == 2) {
        edit(FieldUsername, TextUsername, 0, 99, s->Username);
        edit(FieldPassword, TextPassword, OT_EDIT_PASSWORD, 99, s->Password);
    } else if (m_type == 3) {
        // The limits of 7 and 3 characters match the exact lengths StoreEditTree asks for.
        edit(FieldUserId, TextUserId, 0, 7, s->UserID);
        edit(FieldStationId, TextStationId, 0, 3, s->StationID);
    }
    m_tree.ExpandAll();
    m_tree.PostUpdate();
}

// Returns true only when each check has passed and the copy has been written to m_selected.
// Otherwise it shows one message, selects the field at fault and leaves the tree as typed.
bool CGPSDlgCorrectionServers::StoreEditTree()
{
    if (!m_selected)
        return false;
    // Typed values go into a copy first: a refused value never reaches the list.
    G2CorrectionServer copy = *m_selected;
    // Fields without an item are skipped, so the copy keeps the old values of fields this type
    // does not show.
    auto text = [this](Field f, QString* into) {
        if (m_items[f])
            *into = m_items[f]->GetEditText();
    };
    text(FieldDescription, &copy.Description);
    text(FieldAddress, &copy.Address);
    text(FieldUsername, &copy.Username);
    text(FieldPassword, &copy.Password);
    text(FieldUserId, &copy.UserID);
    text(FieldStationId, &copy.StationID);
    if (m_gga)
        copy.GGA = m_gga->GetCheck() ? 1 : 0;

    COptionTreeItemEdit* failed = nullptr;
    int message = 0;
    if (m_items[FieldPort] && !ReadPort(m_items[FieldPort]->GetEditText(), &copy.Port)) {
        failed = m_items[FieldPort];
        message = TextPortRefused;
    }
    // What reaches the receiver's modem commands holds no line breaks.
    for (Field f : {FieldAddress, FieldUsername, FieldPassword, FieldUserId, FieldStationId}) {
        // The first refusal wins, so a later field cannot replace its message.
        if (message || !m_items[f])
            continue;
        message = CommandTextRefusal(m_items[f]->GetEditText());
        if (message)
            failed = m_items[f];
    }
    if (!message && m_type == 3) {
        // The lengths come first, as the range checks rely on them: right(3) takes the last three
        // of seven characters. User id 0001255 passes with 255, while 0001256 is refused.
        if (copy.UserID.size() != 7) {
            message = TextUserIdLength;
            failed = m_items[FieldUserId];
        } else if (copy.StationID.size() != 3) {
            message = TextStationIdLength;
            failed = m_items[FieldStationId];
        } else if (ReadInteger(copy.StationID) >= 256) {
            message = TextStationIdRange;
            failed = m_items[FieldStationId];
        } else if (ReadInteger(copy.UserID.right(3)) >= 256) {
            message = TextUserIdRange;
            failed = m_items[FieldUserId];
        }
    }
    if (message) {
        Message(message);
        // The item can be null if it was not created; the message is shown all the same.
        if (failed) {
            m_tree.EnsureVisible(failed);
            m_tree.SetSelectedItem(failed);
        }
        return false;
    }
    *m_selected = copy;
    return true;
}

void CGPSDlgCorrectionServers::Message(int text)
{
    CPrompt(GetTitle(), this).ShowMessage(CLoadStr(text), QString(), QString(), XGDlg::ImageOk,
                                          XGDlg::ImageOkDisabled);
}

void CGPSDlgCorrectionServers::SaveSettings()
{
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}

void CGPSDlgCorrectionServers::Close(int result)
{
    // Kept for DoModalForType, which accepts it beside the result of DoModal.
    m_closedWith = result;
    EndDialog(result);
}

void CGPSDlgCorrectionServers::OnOK()
{
    switch (m_view) {
    case ViewList:
        // Nothing picked: OK and a double-click on an empty choice are ignored and the dialog
        // stays open.
        if (!m_selected)
            return;
        SaveSettings();
        Close(IDOK);
        return;
    case ViewEditStored:
        if (StoreEditTree())
            SetViewState(ViewList);
        return;
    case ViewEditNew:
        if (!StoreEditTree())
            return;
        // The selection has to move to the list's copy before m_newServer is freed, or it would
        // point to a deleted object. FillGrid then finds the copy and marks its row.
        m_selected = List().AddCopy(m_newServer.get());
        m_newServer.reset();
        SetViewState(ViewList);
        return;
    default: return;
    }
}

void CGPSDlgCorrectionServers::OnCancel()
{
    switch (m_view) {
    case ViewList:
        // Gives up the pick only: servers added, changed or deleted before have already been
        // altered in the list and stay so.
        m_selected = nullptr;
        SaveSettings();
        Close(IDCANCEL);
        return;
    case ViewEditStored:
        // The typed values exist only in the tree, so leaving without StoreEditTree discards them.
        // The server stays selected.
        SetViewState(ViewList);
        return;
    default:
        // The new server never entered the list, so freeing it is enough. The selection pointed to
        // it and must be cleared before FillGrid compares it.
        m_newServer.reset();
        m_selected = nullptr;
        SetViewState(ViewList);
        return;
    }
}

BOOL CGPSDlgCorrectionServers::OnCommand(UINT id)
{
    // The list's buttons are hidden while editing; keys do not reach them.
    if (m_view == ViewList) {
        switch (id) {
        case IdNew: OnNew(); return TRUE;
        case IdEdit: OnEdit(); return TRUE;
        case IdDelete: OnDelete(); return TRUE;
        default: break;
        }
    }
    return CXGDialog::OnCommand(id);
}

void CGPSDlgCorrectionServers::OnNew()
{
    // Lives outside the list until OK, so a cancelled entry leaves no trace there. The type is set
    // here because the edit tree has no field for it.
    m_newServer = std::make_unique<G2CorrectionServer>();
    m_newServer->Type = m_type;
    m_selected = m_newServer.get();
    SetViewState(ViewEditNew);
}

void CGPSDlgCorrectionServers::OnEdit()
{
    if (m_selected)
        SetViewState(ViewEditStored);
}

void CGPSDlgCorrectionServers::OnDelete()
{
    if (!m_selected)
        return;
    if (CPrompt(GetTitle(), this).AskYesNo(CLoadStr(TextDeleteQuestion)) != 1)
        return;
    List().Remove(m_selected);
    // The entry is gone from the list, so the pointer must be cleared before the grid is refilled.
    m_selected = nullptr;
    SetViewState(ViewList);
}

// Ignores clicks on the header row and while editing. A double-click selects and then acts as OK,
// which closes the dialog with that server.
void CGPSDlgCorrectionServers::OnGridClick(int row, bool doubleClick)
{
    if (m_view != ViewList || row < 1)
        return;
    const CCellRange range = m_grid.GetSelectedRange();
    // The top row of the selection takes precedence over the clicked row, which serves only when
    // no valid range exists.
    const int first = range.IsValid() && range.minRow >= 1 ? range.minRow : row;
    m_selected = first < m_grid.GetRowCount() ? List().GetAt(int(m_grid.GetItemData(first, 0)), m_type) : nullptr;
    UpdateButtons();
    if (doubleClick)
        OnOK();
}

void CGPSDlgCorrectionServers::OnPaint(CDC& dc)
{
    // Read before the base paints, as painting may clear the flag. The own layout runs after it so
    // that its button positions are the ones that last.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CGPSDlgCorrectionServers::Layout()
{
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int barH = GetButtonBarHeight();
    const int bottom = client.bottom - barH;
    // Never less than 1, so a very small window does not give the controls a negative size.
    const int height = qMax(1, bottom - top);
    m_grid.MoveWindow(client.left + 1, top + 1, client.Width() - 2, qMax(1, height - 2));
    if (m_tree.IsCreated())
        m_tree.MoveWindow(client.left + 1, top + 1, client.Width() - 2, qMax(1, height - 3));
    // While editing, the two bottom buttons are left where they are, and the row of five is for
    // the list only.
    if (m_view != ViewList)
        return;
    // One row: the pick, New, Edit, Delete, each a fifth wide, then Cancel.
    const int u = client.Width() / 5;
    const int y = client.bottom - barH;
    int x = client.left + 1;
    if (CBottomButton* ok = GetLeftButton())
        ok->MoveWindow(x, y, u - 1, barH - 1);
    x += u;
    for (CBtn* b : {&m_new, &m_edit, &m_delete}) {
        b->MoveWindow(x, y, u - 1, barH - 1);
        x += u;
    }
    // Cancel takes all that is left, including the remainder of the division: for a client 803
    // wide starting at 0, u is 160, Cancel starts at 641 and is 161 wide.
    if (CBottomButton* cancel = GetRightButton())
        cancel->MoveWindow(x, y, client.right - 1 - x, barH - 1);
    m_grid.ExpandLastColumn();
}
