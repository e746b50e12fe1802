/*
 * Runs a property tree: items hang together by parent, child and sibling links below a built-in
 * root, and the rows on display form a second chain through the same items. Inserting, deleting
 * and expanding work on the tree links, after which RefreshList has the row list catch up. Hit
 * tests, selection walks and label sizing read the chain of shown rows, so it must be cleared
 * before an item in it is deleted. The host window hears of changes through SendNotify.
 */
#include "ui/dialogs/OptionTree.h"

#include <QWidget>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/WidgetHooks.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// Shared by every tree of the process; made by the first, dropped by the last.
QFont* g_normalFont = nullptr;
QFont* g_boldFont = nullptr;
int g_liveTrees = 0;

// Replaces both fonts, so a reference handed out earlier by GetNormalFont or GetBoldFont is dead
// afterwards; callers should fetch the font again rather than keep it. The size is in tenths of a
// point: a scaled 80 gives 8 points.
void MakeFonts()
{
    delete g_normalFont;
    delete g_boldFont;
    g_normalFont = new QFont(QStringLiteral("Tahoma"));
    g_normalFont->setPointSizeF(DlgScaleY2(80) / 10.0);
    g_boldFont = new QFont(*g_normalFont);
    g_boldFont->setWeight(QFont::Bold);
}

BOOL SelectFn(COptionTree*, COptionTreeItem* item, LPARAM arg)
{
    if (!item)
        return FALSE;
    item->Select(BOOL(arg));
    return TRUE;
}

BOOL ExpandFn(COptionTree*, COptionTreeItem* item, LPARAM)
{
    if (!item)
        return FALSE;
    item->Expand(TRUE);
    return TRUE;
}

BOOL RefreshFn(COptionTree*, COptionTreeItem* item, LPARAM)
{
    if (!item)
        return FALSE;
    item->Refresh();
    return TRUE;
}

BOOL MoveFn(COptionTree*, COptionTreeItem* item, LPARAM)
{
    if (!item)
        return FALSE;
    item->Move();
    return TRUE;
}

} // namespace

COptionTree::COptionTree() : m_nColumn(DlgScaleX(160))
{
    if (g_liveTrees == 0)
        MakeFonts();
    ++g_liveTrees;
}

COptionTree::~COptionTree()
{
    // Nobody is told of items that go with the tree: the host may be gone.
    m_bDestroying = true;
    // With no window to notify, no selection and m_bDestroying set, the deletions below neither
    // call the host nor refresh the list. The items go before the window does.
    m_hNotify = HWND_NULL;
    m_otiSelected = nullptr;
    ClearShownRows();
    while (COptionTreeItem* child = m_otiRoot.m_pChild)
        DeleteItemInner(child);
    m_nLastID = 1;
    CWnd::DestroyWindow();
    if (--g_liveTrees == 0) {
        delete g_normalFont;
        delete g_boldFont;
        g_normalFont = nullptr;
        g_boldFont = nullptr;
    }
}

const QFont& COptionTree::GetNormalFont()
{
    if (!g_normalFont)
        MakeFonts();
    return *g_normalFont;
}

const QFont& COptionTree::GetBoldFont()
{
    if (!g_boldFont)
        MakeFonts();
    return *g_boldFont;
}

void COptionTree::RecreateFonts()
{
    MakeFonts();
}

BOOL COptionTree::Create(DWORD, const CRect& rcRect, CWnd* pParentWnd, DWORD dwOptions, UINT nID)
{
    // Set before the window exists because Layout and ShowInfoWindow read the options.
    m_dwOptions = dwOptions;
    m_uControlID = nID;
    if (!CWnd::Create(pParentWnd, rcRect, nID, QString()))
        return FALSE;
    MapMessage(QvMessages().OptionTreeUpdate, [this](WPARAM, LPARAM) {
        OnUpdateMessage();
        return LRESULT(0);
    });
    m_otiInfo.SetOptionsOwner(this);
    m_otlList.SetOptionsOwner(this);
    const CRect client = GetClientRect();
    // Both children start with the whole client area; Layout below divides it. If either fails,
    // the tree's own window is destroyed too, so the caller never gets half a control.
    if (!m_otiInfo.Create(this, client, OT_INFO_ID, QString())
        || !m_otlList.Create(0, client, this, OT_LIST_ID)) {
        CWnd::DestroyWindow();
        return FALSE;
    }
    // Focus given to the tree goes to the rows, which take the keys.
    GetWidget()->setFocusProxy(m_otlList.GetWidget());
    m_otiInfo.ShowWindow(ShowInfoWindow() ? SW_SHOW : SW_HIDE);
    m_otlList.ShowWindow(SW_SHOW);
    Layout();
    ShowWindow(SW_SHOW);
    Redraw();
    return TRUE;
}

// Only the value 1 turns notification on. The window is stored either way, but SendNotify needs
// both the option and a live window.
void COptionTree::SetNotify(BOOL bNotify, CWnd* pWnd)
{
    if (bNotify == 1)
        m_dwOptions |= OT_OPTIONS_NOTIFY;
    else
        m_dwOptions &= ~OT_OPTIONS_NOTIFY;
    m_hNotify = pWnd ? pWnd->GetSafeHwnd() : HWND_NULL;
    Layout();
    Redraw();
}

void COptionTree::Layout()
{
    const CRect r = GetClientRect();
    const int w = r.Width();
    const int h = r.Height();
    if (w < 1 || h < 1)
        return;
    if (ShowInfoWindow()) {
        // The description pane takes a fixed strip at the bottom: in a height of 300 with a scaled
        // 50, the rows get the upper 250.
        const int info = DlgScaleY(50);
        m_otiInfo.MoveWindow(0, h - info, w, info);
        m_otlList.MoveWindow(0, 0, w, h - info);
    } else {
        m_otlList.MoveWindow(0, 0, w, h);
    }
    Invalidate();
}

void COptionTree::Redraw()
{
    if (!IsCreated())
        return;
    m_otlList.Redraw();
    m_otiInfo.Invalidate();
    Invalidate();
}

void COptionTree::OnSize(UINT, int, int)
{
    Layout();
    m_otlList.Redraw();
}

LRESULT COptionTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CWnd::WindowProc(message, wParam, lParam);
}

// Label widths may still be unknown at the first paint, so the request stays pending until a
// sizing succeeds. It must then be dropped: sizing invalidates the list, and repeating it after
// each paint would cause another paint and undo a column position set since.
void COptionTree::OnListPainted()
{
    if (!m_nAutoSizePending)
        return;
    if (AutoSizeLabelColumn())
        m_nAutoSizePending = 0;
}

void COptionTree::PostUpdate()
{
    PostMessage(QvMessages().OptionTreeUpdate, 0, 0);
}

void COptionTree::OnUpdateMessage()
{
    Redraw();
    AutoSizeLabelColumn();
    m_otlList.Redraw();
    ShowWindow(SW_SHOW);
}

// Returns the host's answer, or 0 if nothing was sent. The record lives on the stack and the call
// is synchronous, so the host may use the pointer only while handling the message.
LRESULT COptionTree::SendNotify(int code, COptionTreeItem* otiItem)
{
    const bool forwarded = (code >= OTN_CLICK && code <= OTN_ITEMCHANGED) || (code >= -1103 && code <= OTN_INSERTITEM);
    if (!forwarded || !IsCreated() || !(m_dwOptions & OT_OPTIONS_NOTIFY) || !IsWindow(m_hNotify))
        return 0;
    NMOPTIONTREE record;
    record.hdr.hwndFrom = GetSafeHwnd();
    record.hdr.idFrom = m_uControlID;
    record.hdr.code = UINT(code);
    record.otiItem = otiItem;
    return ::SendMessage(m_hNotify, WM_NOTIFY, WPARAM(m_uControlID), LPARAM(&record));
}

// Appends the item as the last child of its parent, or of the root if none is given. The tree owns
// it from here and later frees it with delete, so it must come from new. The host is notified once
// links, id and label are set, but before the list is refreshed.
COptionTreeItem* COptionTree::InsertItem(COptionTreeItem* otiItem, COptionTreeItem* otiParent, const QString& label)
{
    if (!otiItem)
        return nullptr;
    if (!otiParent)
        otiParent = &m_otiRoot;
    if (COptionTreeItem* last = otiParent->m_pChild) {
        while (last->m_pSibling)
            last = last->m_pSibling;
        last->m_pSibling = otiItem;
    } else {
        otiParent->m_pChild = otiItem;
    }
    otiItem->m_nID = ++m_nLastID;
    otiItem->m_pParent = otiParent;
    otiItem->m_pTree = this;
    otiItem->m_strLabel = label;
    SendNotify(OTN_INSERTITEM, otiItem);
    RefreshList();
    Redraw();
    return otiItem;
}

void COptionTree::DeleteItem(COptionTreeItem* otiItem)
{
    DeleteItemInner(otiItem);
    RefreshList();
}

void COptionTree::DeleteAllItems()
{
    DeleteItemInner(nullptr);
    RefreshList();
    m_nLastID = 1;
}

// Deletes the item with everything below it; null stands for the root, whose children go while the
// root itself stays. The host is told before anything is unlinked, and of a parent before its
// children. Each recursive call unlinks its item from the parent, which is what ends the loop over
// m_pChild.
void COptionTree::DeleteItemInner(COptionTreeItem* otiItem)
{
    ClearShownRows();
    SendNotify(OTN_DELETEITEM, otiItem);
    COptionTreeItem* item = otiItem ? otiItem : &m_otiRoot;
    while (COptionTreeItem* child = item->m_pChild) {
        DeleteItemInner(child);
        if (!m_bDestroying)
            RefreshList();
    }
    if (COptionTreeItem* parent = item->m_pParent) {
        if (parent->m_pChild == item) {
            parent->m_pChild = item->m_pSibling;
        } else {
            // Siblings are linked one way, so the predecessor has to be searched for: removing B
            // from A, B, C finds A and links it to C.
            for (COptionTreeItem* s = parent->m_pChild; s; s = s->m_pSibling) {
                if (s->m_pSibling == item) {
                    s->m_pSibling = item->m_pSibling;
                    break;
                }
            }
        }
    }
    if (item == &m_otiRoot)
        return;
    if (item == m_otiSelected)
        SetSelectedItem(nullptr);
    // Refreshing after each child put the item itself back among the shown
    // rows; none may point at it once it is gone.
    ClearShownRows();
    item->DestroyItemWindow();
    delete item;
}

// Visits a parent before its children. The root is never passed to the function. When the function
// returns FALSE, the items below that one are skipped but its siblings are still visited, and the
// overall result is FALSE.
BOOL COptionTree::ForEachItem(COptionTreeItem* otiStart, ItemFunction function, LPARAM arg)
{
    if (!otiStart || !function)
        return FALSE;
    if (otiStart != &m_otiRoot && !function(this, otiStart, arg))
        return FALSE;
    BOOL ok = TRUE;
    for (COptionTreeItem* c = otiStart->m_pChild; c;) {
        // The function may not unlink the child, but keep the walk safe anyway.
        COptionTreeItem* next = c->m_pSibling;
        if (!ForEachItem(c, function, arg))
            ok = FALSE;
        c = next;
    }
    return ok;
}

void COptionTree::SelectItems(COptionTreeItem* otiItem, BOOL bSelect)
{
    ForEachItem(otiItem ? otiItem : &m_otiRoot, SelectFn, LPARAM(bSelect));
}

// Moves the selection pointer and scrolls the item into view. It neither changes the items' own
// selected state nor notifies the host; FinishWalk does both.
void COptionTree::SetSelectedItem(COptionTreeItem* otiItem)
{
    m_otiSelected = otiItem;
    EnsureVisible(otiItem);
    if (IsCreated()) {
        m_otiInfo.Invalidate();
        Invalidate();
    }
}

void COptionTree::ExpandItem(COptionTreeItem* otiItem)
{
    if (!otiItem)
        return;
    ForEachItem(otiItem, ExpandFn, 0);
    RefreshList();
    m_otlList.ScrollTo(otiItem->m_ptPosition.y);
}

void COptionTree::ExpandAll()
{
    ForEachItem(&m_otiRoot, ExpandFn, 0);
    RefreshList();
}

void COptionTree::EnsureVisible(COptionTreeItem* otiItem)
{
    if (!otiItem)
        return;
    if (!IsItemShown(otiItem)) {
        // A row under a closed parent is not in the shown chain, so every ancestor is opened and
        // the test repeated after the refresh.
        for (COptionTreeItem* a = otiItem->m_pParent; a && a != &m_otiRoot; a = a->m_pParent)
            a->Expand(TRUE);
        RefreshList();
        Redraw();
    }
    if (!IsItemShown(otiItem))
        return;
    // Shifted by the scroll offset to match the item positions, then shortened by the row's
    // height: r now spans the tops at which the whole row fits.
    CRect r = m_otlList.GetListClientRect();
    r.OffsetRect(0, m_nYOffset);
    r.bottom -= otiItem->m_nHeight;
    const CPoint at = otiItem->m_ptPosition;
    // Inclusive of the lowered bottom: a row that ends at the edge is in view.
    if (at.x >= r.left && at.x <= r.right && at.y >= r.top && at.y <= r.bottom)
        return;
    int y;
    if (at.y < r.top)
        y = at.y;
    else
        y = at.y + otiItem->m_nHeight - (r.bottom - r.top);
    m_otlList.ScrollTo(y);
}

void COptionTree::MoveItemWindows(COptionTreeItem* otiItem)
{
    ForEachItem(otiItem ? otiItem : &m_otiRoot, MoveFn, 0);
    RefreshList();
}

COptionTreeItem* COptionTree::FindItemAt(CPoint pt) const
{
    const int y = pt.y + m_nYOffset;
    for (COptionTreeItem* i = m_otiShownFirst; i; i = i->m_pNextShown) {
        // The lower edge is excluded, so a point on the border of two rows belongs to the second
        // one only.
        if (i->m_ptPosition.y <= y && y < i->m_ptPosition.y + i->m_nHeight)
            return i;
    }
    return nullptr;
}

int COptionTree::HitTest(CPoint pt)
{
    COptionTreeItem* row = FindItemAt(pt);
    if (!row)
        return OT_HIT_NOWHERE;
    const int s5 = DlgScaleX(5);
    if (row->HasValueColumn()) {
        // Tested first, so the grab zone around the divider wins: with the column at 160 and a
        // scaled 5, x from 155 to 165 is the column and 166 onwards the value.
        if (pt.x >= m_nColumn - s5 && pt.x <= m_nColumn + s5)
            return OT_HIT_COLUMN;
        if (pt.x > m_nColumn + s5)
            return OT_HIT_VALUE;
    }
    if (row->HitExpandBox(CPoint(pt.x, pt.y + m_nYOffset)))
        return OT_HIT_EXPAND;
    return OT_HIT_LABEL;
}

namespace {

// The common end of the selection walks: select what was found (or keep the
// old selection) and tell the host when it changed.
COptionTreeItem* FinishWalk(COptionTree* tree, COptionTreeItem* old, COptionTreeItem* target)
{
    if (target)
        tree->SetSelectedItem(target);
    if (COptionTreeItem* sel = tree->GetSelectedItem()) {
        tree->SelectItems(nullptr, FALSE);
        sel->Select(TRUE);
    }
    if (tree->GetSelectedItem() != old)
        tree->SendNotify(OTN_SELCHANGE, tree->GetSelectedItem());
    return target;
}

} // namespace

COptionTreeItem* COptionTree::SelectFirstShown()
{
    return FinishWalk(this, m_otiSelected, m_otiShownFirst);
}

COptionTreeItem* COptionTree::SelectLastShown()
{
    return FinishWalk(this, m_otiSelected, m_otiShownLast);
}

COptionTreeItem* COptionTree::SelectPrevShown()
{
    COptionTreeItem* old = m_otiSelected;
    COptionTreeItem* target = nullptr;
    if (old) {
        // The chain links forward only, hence the search from the top. If the selected row is the
        // first, or is not shown, no target is found.
        for (COptionTreeItem* i = m_otiShownFirst; i && i != old; i = i->m_pNextShown) {
            if (i->m_pNextShown == old)
                target = i;
        }
    } else {
        target = m_otiShownLast;
    }
    return FinishWalk(this, old, target);
}

COptionTreeItem* COptionTree::SelectNextShown()
{
    COptionTreeItem* old = m_otiSelected;
    COptionTreeItem* target = nullptr;
    if (old) {
        if (IsItemShown(old)) {
            for (COptionTreeItem* i = old->m_pNextShown; i; i = i->m_pNextShown) {
                // Plain and read-only rows are stepped over. Without a selection, the first shown
                // row is taken whatever its kind.
                if (i->m_nKind != COptionTreeItem::KindPlain && !i->m_bReadOnly) {
                    target = i;
                    break;
                }
            }
        }
    } else {
        target = m_otiShownFirst;
    }
    return FinishWalk(this, old, target);
}

// Keeps the divider a scaled 16 away from both edges: at a width of 200 and an unscaled 16, a
// request for 250 becomes 184. An empty client area has no right limit yet, so only the left one
// applies.
void COptionTree::SetLabelColumn(int x)
{
    const int s16 = DlgScaleX(16);
    const CRect r = GetClientRect();
    if (x < s16)
        x = s16;
    if (!r.IsRectEmpty() && x >= r.Width() - s16)
        x = r.Width() - s16;
    m_nColumn = x;
    if (IsCreated()) {
        m_otlList.Invalidate();
        Invalidate();
    }
}

int COptionTree::AutoSizeLabelColumn()
{
    int widest = 0;
    for (COptionTreeItem* i = m_otiShownFirst; i; i = i->m_pNextShown) {
        if (i->m_nKind == COptionTreeItem::KindPlain)
            continue;
        widest = qMax(widest, i->m_szLabelExtent.cx);
    }
    if (widest < 1)
        return 0;
    // For example, unscaled with a widest label of 100, this is 16 + 10 + 100 = 126; a width of
    // 300 and a share of 40 percent then cut it to 120. Zero is returned above when no shown row
    // has a known label width.
    int x = DlgScaleX(16) + 2 * DlgScaleX(5) + widest;
    const CRect r = GetClientRect();
    if (m_nMaxLabelShare > 0 && !r.IsRectEmpty())
        x = qMin(x, r.Width() * m_nMaxLabelShare / 100);
    SetLabelColumn(x);
    return 1;
}

void COptionTree::RefreshList()
{
    // Items may be inserted before the window exists; there is nothing to refresh until then.
    if (!IsCreated())
        return;
    m_otlList.UpdateScrollBar();
    Redraw();
}

void COptionTree::RefreshItems()
{
    ForEachItem(&m_otiRoot, RefreshFn, 0);
}

// Only takes the chain apart; the items stay alive and in the tree.
void COptionTree::ClearShownRows()
{
    for (COptionTreeItem* i = m_otiShownFirst; i;) {
        COptionTreeItem* next = i->m_pNextShown;
        i->m_pNextShown = nullptr;
        i = next;
    }
    m_otiShownFirst = nullptr;
    m_otiShownLast = nullptr;
}

// The row must not be in the chain already: its next link is reset, which would cut off the rows
// behind it.
void COptionTree::AppendShownRow(COptionTreeItem* otiItem)
{
    if (!otiItem)
        return;
    if (m_otiShownLast)
        m_otiShownLast->m_pNextShown = otiItem;
    else
        m_otiShownFirst = otiItem;
    otiItem->m_pNextShown = nullptr;
    m_otiShownLast = otiItem;
}

BOOL COptionTree::IsItemShown(COptionTreeItem* otiItem) const
{
    for (COptionTreeItem* i = m_otiShownFirst; i; i = i->m_pNextShown) {
        if (i == otiItem)
            return TRUE;
    }
    return FALSE;
}

void COptionTree::ClearLabelRects()
{
    // The lambda must stay without captures, since ItemFunction is a plain function pointer.
    ForEachItem(&m_otiRoot, [](COptionTree*, COptionTreeItem* item, LPARAM) -> BOOL {
        if (!item)
            return FALSE;
        item->m_rcLabelText.SetRectEmpty();
        return TRUE;
    }, 0);
}
