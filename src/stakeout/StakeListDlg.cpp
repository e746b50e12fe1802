// The stake list dialog: the staking list's grid with its add, remove,
// move, sort and stake commands. The grid operations are the staking
// list's own; this dialog decides when they run.

#include "stakeout/StakeListDlg.h"

#include <algorithm>

#include "design/StakingListQV.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/MoreControls.h"
#include "job/points/db/JobPoint.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// String ids loaded by this file alone; the ids of titles, questions and messages stand in the
// class declaration.
enum Text {
    TextClear = 24760, TextFind = 24761, TextRemove = 24762, TextPick = 24763, TextUp = 24764, TextDown = 24765,
    TextStakeInit = 24766, TextStake = 15320, TextSortById = 24776, TextSortByPath = 24777,
    TextHeaderId = 24772, TextHeaderCode = 15076, TextHeaderKind = 24943, TextHeaderOrder = 24774,
};

// The point-kind images: the high-resolution strip on screens that take it.
constexpr int ImageList = 430, ImageListHd = 3173;

// Null while no dialog exists. The map callbacks go through this pointer, so an answer that comes
// late finds either the living dialog or nothing.
CStakeListDlg* g_current = nullptr;

// Gives 0 both for a null point and for a point without a role, so the caller can compare the
// number without testing first.
int roleOf(const CgPoint* p) { return p && p->hasValue_Role() ? int(p->getRole()) : 0; }

} // namespace

CStakeListDlg::CStakeListDlg(CWnd* parent) : CLayoutDialog(TemplateId, parent)
{
    g_current = this;
    // A click and a changed selection in the grid both lead to the same recalculation of the
    // button states. Notifications from other controls, or with other codes, are passed over, and
    // the answer is 0 in either case.
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == IdGrid && (nm->hdr.code == NM_CLICK || nm->hdr.code == GVN_SELCHANGED))
            UpdateButtons();
        return 0;
    });
}

CStakeListDlg::~CStakeListDlg()
{
    // If another dialog has registered itself since, its pointer must stay, so the slot is cleared
    // only by its current holder.
    if (g_current == this)
        g_current = nullptr;
}

CStakeListDlg* CStakeListDlg::Current() { return g_current; }

// Asked of the host at each use and not kept, since the dialog outlives a single showing. The
// result can be null, and callers test it before they work on the grid.
StakingListQV* CStakeListDlg::List() const { return stakeHost().StakingList(); }

StkManager* CStakeListDlg::Manager() const { return stakeHost().StakeManager(); }

// A plain search by id. It gives null until OnInitDialog has filled the button list, which is why
// most callers test the result.
CBtn* CStakeListDlg::Button(UINT id) const
{
    for (const Entry& e : m_buttons)
        if (e.id == id)
            return e.button.get();
    return nullptr;
}

BOOL CStakeListDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("staking_list.htm"));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();

    // One line per button: its id, its text and whether it is a check button. The flag picks the
    // style and size arguments of Initialize, and only the two sort commands have it, as they show
    // a state.
    const struct
    {
        UINT id;
        int text;
        bool check;
    } buttons[] = {{IdClear, TextClear, false}, {IdFind, TextFind, false},     {IdRemove, TextRemove, false},
                   {IdPick, TextPick, false},   {IdUp, TextUp, false},         {IdDown, TextDown, false},
                   {IdStake, TextStakeInit, false}, {IdSortById, TextSortById, true},
                   {IdSortByPath, TextSortByPath, true}};
    // Empties the list first so that a second initialisation leaves one entry per id; Button
    // returns the first match and would otherwise find the earlier control.
    m_buttons.clear();
    for (const auto& b : buttons) {
        Entry e{b.id, std::make_unique<CBtn>()};
        e.button->Initialize(this, b.id, 0, QString(), b.check ? 1 : 0, b.check ? 16 : 32);
        e.button->SetWindowText(CLoadStr(b.text));
        if (b.check)
            e.button->SetCheckStyle(true);
        // The entry owns its control and can only be moved. The control itself stays at its
        // address when the vector grows, so pointers from Button remain good.
        m_buttons.push_back(std::move(e));
    }
    // Replaces the text given by the table. The result needs no test here because the loop has
    // just made this button.
    Button(IdStake)->SetWindowText(CLoadStr(TextStake));
    // Must come after the buttons exist, because the fill ends by enabling and disabling them.
    FillGrid();
    requestLayout();
    return TRUE;
}

// Clears each control before the window goes. The entries themselves stay in the list until the
// next initialisation or the end of the dialog.
BOOL CStakeListDlg::DestroyWindow()
{
    for (Entry& e : m_buttons)
        if (e.button)
            e.button->Clear();
    return CXGDialog::DestroyWindow();
}

// Counts data rows without the header: 6 grid rows with 1 fixed row give 5. The lower bound covers
// a grid that reports fewer rows than fixed ones.
int CStakeListDlg::RowCount() const { return std::max(0, m_grid.GetRowCount() - m_grid.GetFixedRowCount()); }

// Sets the grid up from nothing and writes the header row, then lets the staking list add its own
// rows. Without a list the header stands alone and RowCount is 0. The closing UpdateButtons also
// carries out a pending selection of the last row.
void CStakeListDlg::FillGrid()
{
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(4);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetRowCount(1);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(FALSE);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    // An empty image list means it has not been loaded yet. Later fills skip this step, so the
    // pictures are not scaled a second time.
    if (m_images.GetImageCount() == 0
        && m_images.Create(LoadDlgImage(DlgIsHD() ? ImageListHd : ImageList), 16, RGB(255, 255, 255)))
        m_images.ScaleTo(DlgScaleX(16));
    m_grid.SetImageList(&m_images);
    const int headers[] = {TextHeaderId, TextHeaderCode, TextHeaderKind, TextHeaderOrder};
    for (int c = 0; c < 4; ++c)
        m_grid.SetItemText(0, c, CLoadStr(headers[c]));
    m_grid.SetColumnWidth(0, DlgScaleX(60));
    m_grid.SetColumnWidth(1, DlgScaleX(80));
    m_grid.SetColumnWidth(2, DlgScaleX(24));
    m_grid.SetColumnWidth(3, 0);
    m_grid.SetRedraw(TRUE);
    if (StakingListQV* list = List())
        list->FillGrid(&m_grid);
    // The order column stays hidden when the fill stretches the others.
    m_grid.SetColumnWidth(3, 0);
    m_grid.ExpandColumnsToFit();
    UpdateButtons();
}

// The sort by path is tested first and wins if both flags are set. It starts from the one selected
// row and keeps that row number selected; otherwise it starts at row 1 and the given point decides
// the selection.
void CStakeListDlg::Load(CWnd* caller, const Pnt* point)
{
    m_caller = caller;
    FillGrid();
    if (CBtn* find = Button(IdFind))
        find->SetFocus();
    // The caller's point is only a description, while the rows are matched by object address. It
    // is therefore looked up in the job by its ID text; no text or no match leaves null, which
    // later selects row 1.
    const CgPoint* given = nullptr;
    if (point && !point->GetIdTxt().isEmpty())
        if (CSvPnts* points = stakeHost().JobPoints())
            given = points->FindPoint(point->GetIdTxt());
    StkManager* manager = Manager();
    StakingListQV* list = List();
    if (manager && list && manager->SortStakeListByPath == 1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() == 1) {
            list->OrderByNearestNext(&m_grid, rows.front());
            SelectRow(rows.front());
        } else if (RowCount() > 0) {
            list->OrderByNearestNext(&m_grid, 1);
            SelectPointRow(given);
        }
    } else if (manager && list && manager->SortStakeListById == 1) {
        list->SortByName(&m_grid);
        SelectPointRow(given);
    } else {
        SelectPointRow(given);
    }
    Refresh();
}

// Shows the stored sort flags on the two check buttons but sorts nothing itself. Commands that
// change a flag must do so before they call this.
void CStakeListDlg::Refresh()
{
    if (StkManager* manager = Manager()) {
        if (CBtn* b = Button(IdSortById))
            b->SetCheck(manager->SortStakeListById == 1 ? 1 : 0);
        if (CBtn* b = Button(IdSortByPath))
            b->SetCheck(manager->SortStakeListByPath == 1 ? 1 : 0);
    }
    UpdateButtons();
    m_grid.Refresh();
}

// A row counts as selected when its cell in column 0 or column 1 is. The scan starts below the
// header and goes downwards, so the result is in ascending order, and OnRemove and the single-row
// commands build on that.
std::vector<int> CStakeListDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r)
        if (m_grid.IsCellSelected(r, 0) || m_grid.IsCellSelected(r, 1))
            rows.push_back(r);
    return rows;
}

// Ignores a row outside the data rows, so callers may ask for row 1 of an empty list: with only
// the header the row count is 1, and row 1 is refused.
void CStakeListDlg::SelectRow(int row)
{
    if (row < m_grid.GetFixedRowCount() || row >= m_grid.GetRowCount())
        return;
    m_grid.SetSelectedRange(row, 0, row, 3);
    m_grid.SetFocusCell(row, 0);
    m_grid.EnsureVisible(row, 0);
}

// Column 0 of each row holds the address of its point, and the search compares addresses, not
// names. A null, unnamed or unlisted point selects row 1.
void CStakeListDlg::SelectPointRow(const CgPoint* point)
{
    int row = 1;
    if (point && point->hasValue_Name())
        for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r)
            if (reinterpret_cast<const CgPoint*>(m_grid.GetItemData(r, 0)) == point) {
                row = r;
                break;
            }
    SelectRow(row);
}

// Works out every state from the current selection. With a header and 5 points the last row is 5:
// Up is enabled for rows 2 to 5 and Down for rows 1 to 4, and both need exactly one selected row.
void CStakeListDlg::UpdateButtons()
{
    const std::vector<int> rows = SelectedRows();
    const int last = m_grid.GetRowCount() - 1;
    const bool one = rows.size() == 1;
    bool stakeable = false;
    if (one) {
        // Staking needs a point behind the row whose name the host does not report as a station
        // point.
        const CgPoint* p = StakingListQV::RowPoint(&m_grid, rows.front());
        stakeable = p && stakeHost().IsStationPoint(p->getName()) == 0;
    }
    auto enable = [this](UINT id, bool on) {
        if (CBtn* b = Button(id))
            b->EnableWindow(on ? TRUE : FALSE);
    };
    enable(IdClear, RowCount() > 0);
    enable(IdRemove, m_grid.GetSelectedCount() > 0 && !rows.empty());
    enable(IdUp, one && rows.front() > 1);
    enable(IdDown, one && rows.front() < last);
    enable(IdStake, stakeable);
    // Carries out the selection that a pick or find asked for once the grid has rows. The flag is
    // cleared first because selecting can raise a selection notification that leads back into this
    // method.
    if (m_selectLast && RowCount() > 0) {
        m_selectLast = 0;
        m_grid.SetFocus();
        SelectRow(last);
    }
}

// Restores the path order after points were added or removed. It orders the rows of the grid, so
// the grid must have been refilled before, and it always starts at row 1.
void CStakeListDlg::RenumberByPathIfSorted()
{
    StkManager* manager = Manager();
    if (manager && manager->SortStakeListByPath == 1 && RowCount() > 0)
        if (StakingListQV* list = List())
            list->OrderByNearestNext(&m_grid, 1);
}

void CStakeListDlg::OnClear()
{
    StakingListQV* list = List();
    if (!list || RowCount() < 1)
        return;
    CPrompt prompt(CLoadStr(TextTitle), this);
    if (prompt.AskYesNo(CLoadStr(TextClearQuestion)) != 1)
        return;
    list->Clear();
    FillGrid();
}

// The selection is taken before the question is asked, and any answer but 1 leaves the list as it
// was.
void CStakeListDlg::OnRemove()
{
    StakingListQV* list = List();
    const std::vector<int> rows = SelectedRows();
    if (!list || rows.empty())
        return;
    CPrompt prompt(GetTitle(), this);
    if (prompt.AskYesNo(CLoadStr(TextRemoveQuestion)) != 1)
        return;
    // Goes from the bottom row up, so rows 2, 4 and 5 are taken as 5, 4, 2 and the numbers still
    // to come are not shifted. A row without a point is skipped.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r)
        if (JobPoint* p = StakingListQV::RowPoint(&m_grid, *r))
            list->RemovePoint(p);
    // The refill comes first because the path order works on the new rows.
    FillGrid();
    RenumberByPathIfSorted();
    UpdateButtons();
}

void CStakeListDlg::OnMove(bool up)
{
    StakingListQV* list = List();
    const std::vector<int> rows = SelectedRows();
    if (!list || rows.size() != 1)
        return;
    const int row = rows.front();
    // Row 0 is the header, so row 1 cannot go up, and the last row cannot go down. The disabled
    // buttons say the same, but the method is public and checks for itself.
    if (up ? row <= 1 : row >= m_grid.GetRowCount() - 1)
        return;
    list->SwapRows(&m_grid, row, up ? 1 : 0);
    // A hand-made order is no longer sorted either way.
    if (StkManager* manager = Manager()) {
        // Were a flag left set, the next Load would sort the list again and undo the move.
        manager->SetSortStakeListById(0);
        manager->SetSortStakeListByPath(0);
    }
    Refresh();
}

void CStakeListDlg::OnSortById()
{
    StakingListQV* list = List();
    if (!list)
        return;
    const std::vector<int> rows = SelectedRows();
    // Remembers the point rather than the row, since sorting gives it another number. With none or
    // several rows selected this is null and row 1 is selected afterwards.
    const CgPoint* chosen = rows.size() == 1 ? StakingListQV::RowPoint(&m_grid, rows.front()) : nullptr;
    list->SortByName(&m_grid);
    SelectPointRow(chosen);
    // The flag goes in before Refresh reads it for the check mark. It also makes the next Load
    // sort the same way.
    if (StkManager* manager = Manager())
        manager->SetSortStakeListById(1);
    Refresh();
}

// The single selected row is the starting point of the path, otherwise row 1 is. Whichever it was,
// the selection then goes to row 1.
void CStakeListDlg::OnSortByPath()
{
    StakingListQV* list = List();
    if (!list)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.size() == 1)
        list->OrderByNearestNext(&m_grid, rows.front());
    else if (RowCount() > 0)
        list->OrderByNearestNext(&m_grid, 1);
    SelectRow(1);
    if (StkManager* manager = Manager())
        manager->SetSortStakeListByPath(1);
    Refresh();
}

// Only starts the pick: the dialog and its caller are hidden to free the map, and the work goes on
// in OnPointPicked. The callback looks the dialog up when the answer comes instead of holding a
// pointer to it.
void CStakeListDlg::OnPick()
{
    m_selectLast = 1;
    stakeHost().EnterListPointSelection(CLoadStr(TextPickPrompt), [](int code, const Pnt* point) {
        CStakeListDlg* dlg = Current();
        return dlg ? dlg->OnPointPicked(code, point) : 0;
    });
    HideModeless();
    if (m_caller)
        m_caller->ShowWindow(SW_HIDE);
}

// Leaves the map's selection mode before anything else, whatever the answer was. Only an accepting
// code with a point adds to the list; every answer brings the dialog back.
int CStakeListDlg::OnPointPicked(int code, const Pnt* point)
{
    CStakeHost& host = stakeHost();
    host.LeavePointSelection();
    if (code == kAccept && point) {
        StakingListQV* list = List();
        if (!list || list->AddPointByName(point, &m_grid) != 1)
            CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextAddFailed));
    }
    ShowAgain();
    return 1;
}

// The find dialog ends in one of two ways. Either an area is to be drawn on the map, and
// OnAreaChosen finishes the work later, or the grid is refilled here at once.
void CStakeListDlg::OnFind()
{
    StakingListQV* list = List();
    if (!list)
        return;
    m_selectLast = 1;
    int areaChosen = 0;
    const int found = list->AddFromFindDialog(&m_grid, &areaChosen);
    if (found == 1 && areaChosen == 1) {
        stakeHost().EnterStakeArea([](int code, const std::vector<Object*>& objects) {
            if (CStakeListDlg* dlg = Current())
                dlg->OnAreaChosen(code, objects);
        });
        HideModeless();
        if (m_caller)
            m_caller->ShowWindow(SW_HIDE);
        return;
    }
    FillGrid();
    RenumberByPathIfSorted();
    UpdateButtons();
}

// An empty pattern lets every code through. For the code "TREE" and the pattern "tr" the default
// search passes, while wholeText 1 fails because the texts differ in length and matchCase 1 fails
// because the letters differ in case.
bool CStakeListDlg::PassesFilter(const QString& code, const QString& pattern, int wholeText, int matchCase)
{
    if (pattern.isEmpty())
        return true;
    const Qt::CaseSensitivity cs = matchCase == 1 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (wholeText == 1)
        return code.compare(pattern, cs) == 0;
    return matchCase == 1 ? code.contains(pattern) : code.toUpper().contains(pattern.toUpper());
}

void CStakeListDlg::OnAreaChosen(int code, const std::vector<Object*>& objects)
{
    CStakeHost& host = stakeHost();
    host.LeaveStakeArea();
    StakingListQV* list = List();
    if (code == kAccept && list) {
        QString pattern;
        int whole = 0, matchCase = 0;
        host.FindTextFilter(&pattern, &whole, &matchCase);
        bool told = false;
        for (Object* o : objects) {
            // An area can hold other objects than points; the cast gives null for those and they
            // are skipped.
            const auto* p = dynamic_cast<const CgPoint*>(o);
            if (!p || !PassesFilter(p->getCode(), pattern, whole, matchCase))
                continue;
            // Each point is added without a grid, as the grid is rebuilt once after the loop.
            const Pnt pnt = p->getPnt();
            // One message for the whole area, however many points fail.
            if (list->AddPointByName(&pnt, nullptr) != 1 && !told) {
                told = true;
                CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextAddFailed));
            }
        }
        FillGrid();
        RenumberByPathIfSorted();
    }
    ShowAgain();
}

// With one selected row and either a set-up station or an online receiver, the point is staked. A
// connected instrument without setup leads to the offer to set it up, and no instrument at all
// leads to the instrument choice. With a ready instrument but no single row nothing happens.
void CStakeListDlg::OnStake()
{
    CStakeHost& host = stakeHost();
    const std::vector<int> rows = SelectedRows();
    const bool connected = host.IsConnected() != 0;
    const bool setUp = connected && host.HasStationSetup();
    if ((setUp || host.IsReceiverOnline() == 1) && rows.size() == 1) {
        const CgPoint* p = StakingListQV::RowPoint(&m_grid, rows.front());
        if (!p)
            return;
        if (StkManager* manager = Manager())
            manager->UseStakeList = 1;
        const int role = roleOf(p);
        // Points with one of these two roles are staked only after a yes to the question.
        if (role == 3 || role == 8) {
            CPrompt prompt(CLoadStr(TextStakedTitle), this);
            if (prompt.AskYesNo(CLoadStr(TextStakeAgain).arg(p->getName())) != 1)
                return;
        }
        Pnt target = p->getPnt();
        // The target is a copy that carries the address of the listed point, so the receiver can
        // get back to the point itself.
        target.SetRef(std::intptr_t(p));
        host.ShowStakeTargetBar(&target);
        HideModeless();
        return;
    }
    if (connected && !setUp) {
        CPrompt prompt(CLoadStr(TextSetupTitle), this);
        if (prompt.AskYesNo(CLoadStr(TextNoSetup)) == 1) {
            host.RunStationSetup();
            HideModeless();
        }
        return;
    }
    if (!connected && host.IsReceiverOnline() != 1) {
        CPrompt(CLoadStr(TextNoInstrumentTitle), this).ShowMessage(CLoadStr(TextNoInstrument));
        host.RunInstrumentChoice();
    }
}

// The window is hidden, not destroyed, so the next showing can use the same dialog again.
void CStakeListDlg::OnCancel()
{
    HideModeless();
    if (m_caller)
        m_caller->ShowWindow(SW_SHOW);
}

// Common end of both map selections. UpdateButtons comes last and selects the newly added last row
// if that is still pending.
void CStakeListDlg::ShowAgain()
{
    if (m_caller)
        m_caller->ShowWindow(SW_SHOW);
    ShowModeless(1);
    UpdateButtons();
}

// Button clicks arrive as WM_COMMAND with the notification in the high word and the id in the low
// word. Handled ids end here; everything else goes on to the base class.
LRESULT CStakeListDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IdClear: OnClear(); return 0;
        case IdFind: OnFind(); return 0;
        case IdRemove: OnRemove(); return 0;
        case IdPick: OnPick(); return 0;
        case IdUp: OnMove(true); return 0;
        case IdDown: OnMove(false); return 0;
        case IdStake: OnStake(); return 0;
        case IdSortById: OnSortById(); return 0;
        case IdSortByPath: OnSortByPath(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CStakeListDlg::OnPaint(CDC& dc)
{
    CLayoutDialog::OnPaint(dc);
    // Second place where a pending selection is carried out, for the case that a paint comes
    // before the next button update.
    if (m_selectLast && RowCount() > 0) {
        m_selectLast = 0;
        SelectRow(m_grid.GetRowCount() - 1);
    }
}

// Works upwards from the bottom edge: two rows of full buttons, then the lower sort row, and the
// grid takes the rest below the header. The last column runs to the client edge and takes the
// remainder: a width of 243 gives columns of 60 and a last one of 63.
void CStakeListDlg::layout()
{
    const CRect client = GetClientRect();
    const int rowH = DlgScaleY(32);
    const int sortH = DlgScaleY(16);
    const int quarter = client.Width() / 4;
    // One pixel less than the column leaves a gap between neighbours, and the bound keeps a very
    // narrow window from giving a width of 0.
    const int w = std::max(1, quarter - 1);
    const int bottom = client.bottom - rowH;
    const int second = bottom - rowH;
    const int third = second - sortH;
    auto place = [&](UINT id, int column, int y, int width, int height) {
        if (CBtn* b = Button(id))
            b->MoveWindow(client.left + column * quarter, y, width, height);
    };
    // From the left: the bottom row ends with the dialog's right button.
    place(IdPick, 0, bottom, w, rowH);
    place(IdClear, 1, bottom, w, rowH);
    place(IdDown, 2, bottom, w, rowH);
    if (CBottomButton* right = GetRightButton())
        right->MoveWindow(client.left + 3 * quarter, bottom, client.right - (client.left + 3 * quarter), rowH);
    place(IdFind, 0, second, w, rowH);
    place(IdRemove, 1, second, w, rowH);
    place(IdUp, 2, second, w, rowH);
    place(IdStake, 3, second, client.right - (client.left + 3 * quarter), rowH);
    const int half = client.Width() / 2;
    if (CBtn* b = Button(IdSortById))
        b->MoveWindow(client.left, third, std::max(1, half - 1), sortH);
    if (CBtn* b = Button(IdSortByPath))
        b->MoveWindow(client.left + half, third, client.right - (client.left + half), sortH);
    const int top = client.top + GetHeaderHeight();
    // A window too low for all the rows still leaves the grid a height of 1.
    m_grid.MoveWindow(client.left, top, client.Width(), std::max(1, third - top));
    m_grid.SetColumnWidth(3, 0);
    m_grid.ExpandColumnsToFit();
}
