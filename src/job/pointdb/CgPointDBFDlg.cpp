#include "job/pointdb/CgPointDBFDlg.h"

#include <QGuiApplication>
#include <algorithm>
#include <memory>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

// The wait cursor for the length of a scope.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

PointDBServices& pointDBServices()
{
    static PointDBServices services;
    return services;
}

CCgPointDBFDlg::CCgPointDBFDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent)
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == IdGrid && (nm->hdr.code == NM_CLICK || nm->hdr.code == NM_DBLCLK))
            OnGridClick(nm->iRow, nm->iColumn, nm->hdr.code == NM_DBLCLK);
        return 0;
    });
}

CCgPointDBFDlg::~CCgPointDBFDlg() = default;

CgPointsQV* CCgPointDBFDlg::Points() const
{
    const auto& group = pointDBServices().pointGroup;
    return group ? group() : designHost().jobPointGroup();
}

NDCView* CCgPointDBFDlg::MapView() const
{
    const auto& view = pointDBServices().mapView;
    return view ? view() : NDCView::GetMainView();
}

CBtn* CCgPointDBFDlg::Button(UINT id)
{
    switch (id) {
    case IdFind: return &m_find;
    case IdEdit: return &m_edit;
    case IdDelete: return &m_delete;
    case IdMap: return &m_map;
    case IdSummary: return &m_summary;
    case IdNextPage: return &m_next;
    case IdPrevPage: return &m_prev;
    case IdAdd: return &m_add;
    case IdStake: return &m_stake;
    case IdAverage: return &m_average;
    default: return nullptr;
    }
}

int CCgPointDBFDlg::RunModal(int mode, int averaging)
{
    m_modalRun = 1;
    m_mode = mode;
    m_averaging = averaging;
    m_result = nullptr;
    return DoModal();
}

CgPoint* CCgPointDBFDlg::PickPoint(int averaging, CWnd* parent)
{
    auto picker = std::make_unique<CCgPointDBFDlg>(parent);
    return picker->RunModal(Pick, averaging) == IDOK ? picker->GetResult() : nullptr;
}

BOOL CCgPointDBFDlg::OnInitDialog()
{
    SetButtonLayout(1);
    SetHelpPage(QStringLiteral("coordinate_database.htm"));
    SetTitle(CLoadStr(TextTitle));
    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetEditable(FALSE);
    SetMainGrid(&m_grid);
    m_bGridAutoFit = 1;

    CXGDialog::OnInitDialog();

    const bool landscape = QVGetBaseApp() && QVGetBaseApp()->IsLandscape();
    const struct
    {
        CBtn* button;
        UINT id;
        int caption; // 0: none
        int image;
    } buttons[] = {
        {&m_find, IdFind, TextFind, 0},
        {&m_edit, IdEdit, TextEdit, 0},
        {&m_delete, IdDelete, TextDelete, 0},
        {&m_map, IdMap, TextMap, 0},
        {&m_summary, IdSummary, landscape ? TextSummary : TextSummaryShort, 0},
        {&m_next, IdNextPage, 0, ImageNextPage},
        {&m_prev, IdPrevPage, 0, ImagePrevPage},
        {&m_add, IdAdd, TextAdd, 0},
        {&m_stake, IdStake, TextStake, 0},
        {&m_average, IdAverage, TextAverage, 0},
    };
    for (const auto& b : buttons) {
        const QString caption = b.caption ? CLoadStr(b.caption) : QString();
        b.button->Initialize(this, b.id, b.image, caption);
        b.button->SetWindowText(caption);
        if (b.image)
            b.button->SetAlign(CCeButtonST::AlignVertical);
    }
    m_buttonsMade = true;
    SetMode(m_mode, m_averaging);
    return FALSE;
}

void CCgPointDBFDlg::SetMode(int mode, int averaging)
{
    m_mode = mode == Pick ? Pick : Browse;
    m_averaging = averaging ? 1 : 0;
    if (m_mode == Pick)
        SetLeftButton(CLoadStr(TextSelect), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    else
        SetLeftButton(CLoadStr(TextSelect), -1, -1);
    SetRightButton(m_mode == Pick ? GetDefaultRightButtonText() : QString(), XGDlg::ImageCancel,
                   XGDlg::ImageCancelDisabled);
    RefreshButtons();
    if (CBottomButton* left = GetLeftButton())
        left->ShowWindow(m_mode == Pick ? SW_SHOW : SW_HIDE);
    if (CBottomButton* right = GetRightButton())
        right->SetAlign(m_mode == Pick ? 0 : 1);
    if (m_buttonsMade) {
        for (UINT id : {IdFind, IdEdit, IdDelete, IdMap, IdSummary, IdNextPage, IdPrevPage, IdAdd, IdStake, IdAverage})
            Button(id)->ShowWindow(m_mode == Browse ? SW_SHOW : SW_HIDE);
    }
    SetLayoutNeeded(true);
    m_relayout = true;

    if (CgPointsQV* points = Points())
        points->AttachPointGrid(&m_grid, m_mode, m_averaging);
    SetTitle(CLoadStr(TextTitle));
    if (m_mode == Browse)
        ShowPage(0);
    EnableButtons();
    Invalidate(FALSE);
}

void CCgPointDBFDlg::Rebind(int averaging)
{
    m_averaging = averaging;
    if (CgPointsQV* points = Points())
        points->AttachPointGrid(&m_grid, m_mode, m_averaging);
    m_grid.Refresh();
    EnableButtons();
}

void CCgPointDBFDlg::ShowPage(int page)
{
    if (m_mode != Browse || !m_buttonsMade)
        return;
    m_page = page ? 1 : 0;
    for (CBtn* b : {&m_next, &m_edit, &m_delete, &m_add, &m_find})
        b->ShowWindow(m_page == 0 ? SW_SHOW : SW_HIDE);
    for (CBtn* b : {&m_prev, &m_stake, &m_average, &m_summary, &m_map})
        b->ShowWindow(m_page == 1 ? SW_SHOW : SW_HIDE);
}

int CCgPointDBFDlg::SelectedSpan() const
{
    const CCellRange sel = m_grid.GetSelectedRange();
    return sel.IsValid() ? sel.maxRow - sel.minRow + 1 : 0;
}

void CCgPointDBFDlg::EnableButtons()
{
    const int n = SelectedSpan();
    if (m_buttonsMade) {
        m_edit.EnableWindow(n == 1);
        m_delete.EnableWindow(n > 0);
        m_stake.EnableWindow(n == 1);
        m_average.EnableWindow(n > 1);
    }
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(n == 1);
}

std::vector<CgPoint*> CCgPointDBFDlg::SelectedPoints()
{
    std::vector<CgPoint*> points;
    CgPointsQV* group = Points();
    const CCellRange sel = m_grid.GetSelectedRange();
    if (!group || !sel.IsValid())
        return points;
    // Rows inside the range that are not selected themselves are skipped.
    const int col = std::max(sel.minCol, m_grid.GetFixedColumnCount());
    for (int row = sel.minRow; row <= sel.maxRow; ++row) {
        if (!m_grid.IsCellSelected(row, col))
            continue;
        if (CgPoint* p = group->GetRowPoint(row))
            points.push_back(p);
    }
    return points;
}

void CCgPointDBFDlg::OnGridClick(int row, int col, bool doubleClick)
{
    CgPointsQV* points = Points();
    if (!doubleClick) {
        if (row == 0 && points)
            points->OnGridHeaderClick(&m_grid, row, col);
        EnableButtons();
        return;
    }
    if (row < m_grid.GetFixedRowCount() || SelectedSpan() == 0)
        return;
    if (m_mode == Browse)
        OnEdit();
    else
        OnOK();
}

void CCgPointDBFDlg::OnFind()
{
    if (const auto& find = pointDBServices().findInGrid)
        find(&m_grid);
    m_grid.Refresh();
    EnableButtons();
}

void CCgPointDBFDlg::OnEdit()
{
    CgPointsQV* points = Points();
    if (points && SelectedSpan() > 0)
        points->EditSelectedPoint(&m_grid);
    m_grid.Refresh();
}

void CCgPointDBFDlg::OnDelete()
{
    CgPointsQV* points = Points();
    if (!points || SelectedSpan() == 0)
        return;
    if (CPrompt(GetTitle(), this).AskYesNo(CLoadStr(TextDeleteQuestion)) != 1)
        return;
    points->DeleteSelectedPoints(&m_grid);
    Rebind(0);
}

void CCgPointDBFDlg::OnAdd()
{
    if (const auto& loop = pointDBServices().storePointsLoop)
        loop(this);
    if (IsCreatedModeless())
        ShowModeless(1);
    Rebind(0);
}

void CCgPointDBFDlg::OnStake()
{
    CgPointsQV* points = Points();
    CgPoint* point = points && SelectedSpan() == 1 ? points->GetSelectedPoint(&m_grid, 0) : nullptr;
    if (!point)
        return;
    Close(false);
    if (const auto& stake = pointDBServices().stakePoint)
        stake(point);
    Rebind(0);
}

void CCgPointDBFDlg::OnAverage()
{
    const std::vector<CgPoint*> points = SelectedPoints();
    if (points.empty())
        return;
    const bool modeless = IsCreatedModeless();
    if (modeless)
        HideModeless();
    const auto& average = pointDBServices().averagePoints;
    const int added = average ? average(points, this) : 0;
    if (modeless)
        ShowModeless(1);
    if (added == 1) {
        // The new point's row is added by rebinding in the same list.
        Rebind(m_averaging);
    }
    m_grid.Refresh();
}

void CCgPointDBFDlg::OnSummary()
{
    CgPointsQV* points = Points();
    if (!points)
        return;
    CTextDlg viewer(this);
    viewer.ShowText(GetTitle(), points->GetSummaryText(), 0, QString());
}

void CCgPointDBFDlg::OnMap()
{
    const std::vector<CgPoint*> points = SelectedPoints();
    const PointDBServices& s = pointDBServices();
    if (s.setViewControlState)
        s.setViewControlState(1);
    NDCView* view = MapView();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (model)
        model->ClearWorkAreaMarkers(MarkerKind);
    {
        WaitCursor wait;
        const int marker = UseLegacyBitmaps() ? 3175 : 521;
        for (CgPoint* p : points)
            if (model)
                model->DrawWorkAreaMarker(p->getPnt(), marker, MarkerKind, 1, nullptr, NOVALUE, NOVALUE, 0);
        if (points.size() == 1 && view)
            view->CenterOnPoint(points.front()->getPnt(), 0);
    }
    if (s.setViewControlState)
        s.setViewControlState(0);
    if (const auto& show = viewServices().showMapViewBar)
        show(this);
    else if (IsCreatedModeless())
        HideModeless();
}

void CCgPointDBFDlg::OnOK()
{
    CgPointsQV* points = Points();
    m_result = points && SelectedSpan() > 0 ? points->GetSelectedPoint(&m_grid, m_averaging) : nullptr;
    if (m_modalRun)
        EndDialog(IDOK);
    else
        HideModeless();
}

void CCgPointDBFDlg::Close(bool showMenu)
{
    NDCView* view = MapView();
    if (NDCModel* model = view ? view->GetNdcModel() : nullptr)
        model->ClearWorkAreaMarkers(MarkerKind);
    const PointDBServices& s = pointDBServices();
    if (s.setViewControlState)
        s.setViewControlState(1);
    if (m_modalRun) {
        EndDialog(IDCANCEL);
        return;
    }
    HideModeless();
    if (showMenu && s.showMainMenu)
        s.showMainMenu();
}

void CCgPointDBFDlg::OnCancel()
{
    Close(true);
}

BOOL CCgPointDBFDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdFind: OnFind(); return TRUE;
    case IdEdit: OnEdit(); return TRUE;
    case IdDelete: OnDelete(); return TRUE;
    case IdAdd: OnAdd(); return TRUE;
    case IdStake: OnStake(); return TRUE;
    case IdAverage: OnAverage(); return TRUE;
    case IdSummary: OnSummary(); return TRUE;
    case IdMap: OnMap(); return TRUE;
    case IdNextPage: ShowPage(1); return TRUE;
    case IdPrevPage: ShowPage(0); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

BOOL CCgPointDBFDlg::PreTranslateMessage(MSG* pMsg)
{
    // The browser's close button shows a picture, not the word Cancel, so the
    // dialog's rule would leave Escape unanswered; here it closes as that
    // button does. The picker's Cancel is covered by that rule already.
    constexpr UINT escape = 0x1B;
    if (m_mode == Browse && pMsg->message == WM_KEYDOWN && UINT(pMsg->wParam) == escape) {
        PostMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

BOOL CCgPointDBFDlg::DestroyWindow()
{
    for (CBtn* b : {&m_find, &m_edit, &m_delete, &m_map, &m_summary, &m_next, &m_prev, &m_add, &m_stake, &m_average})
        if (b->IsCreated())
            b->Clear();
    m_buttonsMade = false;
    return CXGDialog::DestroyWindow();
}

void CCgPointDBFDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout)
        Layout();
}

void CCgPointDBFDlg::Layout()
{
    m_relayout = false;
    if (!m_buttonsMade)
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int barH = DlgScaleY(32);
    const int contentBottom = client.bottom - DlgScaleY(2) - barH;
    m_grid.MoveWindow(client.left + 1, top + 1, client.Width() - 2, contentBottom - top - 2);
    if (m_mode != Browse)
        return;
    // The base lays out a left button; browsing has none.
    if (CBottomButton* left = GetLeftButton())
        left->ShowWindow(SW_HIDE);
    const int w = std::min(client.Width() / 6 - 1, DlgScaleX(100));
    const int y = client.bottom - DlgScaleY(1) - barH;
    const CBtn* columns[5][2] = {{&m_next, &m_prev}, {&m_edit, &m_stake}, {&m_delete, &m_average},
                                 {&m_add, &m_summary}, {&m_find, &m_map}};
    int x = client.left + 1;
    for (const auto& column : columns) {
        for (const CBtn* b : column)
            const_cast<CBtn*>(b)->MoveWindow(x, y, w, barH);
        x += w + 1;
    }
    if (CBottomButton* right = GetRightButton())
        right->MoveWindow(x, y, client.right - 1 - x, barH);
}
