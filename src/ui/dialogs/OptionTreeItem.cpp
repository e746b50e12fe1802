/*
 * Holds one row of the property tree and does its layout, drawing and edit state. DrawItem walks
 * down the expanded rows and, while drawing, stores the rectangles that hit testing and the
 * editing windows use later, so these are as fresh as the last draw. An edit runs from BeginEdit
 * through the subclass's Activate to CommitChanges, which hides the window and notifies the tree.
 * The tree pointer and the parent, sibling and child links are read here but not set; much of the
 * code does nothing until the row is in a tree.
 */
#include "ui/dialogs/OptionTreeItem.h"

#include <QPainter>
#include <QWidget>

#include "platform/mfc/DC.h"
#include "platform/mfc/SysDraw.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"

COptionTreeItem::COptionTreeItem()
    : m_nHeight(DlgScaleY(21)),
      m_crValueBack(GetSysColor(COLOR_WINDOW)),
      m_crValueText(GetSysColor(COLOR_BTNTEXT)),
      m_crCategory(GetSysColor(COLOR_3DFACE)),
      m_crLabelText(GetSysColor(COLOR_BTNTEXT)),
      m_crLabelBack(GetSysColor(COLOR_WINDOW))
{
}

COptionTreeItem::~COptionTreeItem() = default;

// A plain row has no editing window, so these defaults let the tree code call the hooks without
// testing the row's kind.
void COptionTreeItem::DrawValue(CDC*, const CRect&) {}
void COptionTreeItem::Activate() {}
void COptionTreeItem::Refresh() {}
void COptionTreeItem::Move() {}
void COptionTreeItem::Hide() {}
void COptionTreeItem::DestroyItemWindow() {}
void COptionTreeItem::Deactivate() {}
void COptionTreeItem::OnSelect() {}
void COptionTreeItem::OnExpand(BOOL) {}

// Top-level rows are the children of the tree's root item; that item is their parent, not one of
// them.
BOOL COptionTreeItem::IsRootLevel() const
{
    return (m_pTree && m_pParent == m_pTree->GetRootItem()) ? TRUE : FALSE;
}

bool COptionTreeItem::HasValueColumn() const
{
    return !IsRootLevel() || m_bRootValueColumn;
}

// A hidden row counts 0 together with its whole subtree. An expanded row of 21 with two collapsed
// children of 21 gives 63, and 21 once it is collapsed.
int COptionTreeItem::GetTotalHeight() const
{
    if (m_bHidden)
        return 0;
    int h = m_nHeight;
    if (m_bExpanded && !m_bChildrenHidden) {
        for (const COptionTreeItem* c = m_pChild; c; c = c->m_pSibling)
            h += c->GetTotalHeight();
    }
    return h;
}

void COptionTreeItem::BeginEdit()
{
    m_bActivated = TRUE;
    // Cleared before Activate, so that this edit can commit even if the previous one already did.
    m_bCommitted = FALSE;
    Activate();
}

void COptionTreeItem::CommitChanges()
{
    m_bActivated = FALSE;
    if (m_bCommitted)
        return;
    // Set before Hide, because hiding a focused window moves the focus to the list, and a subclass
    // may answer that loss of focus with another CommitChanges. The nested call then returns at
    // once and the tree is notified once.
    m_bCommitted = TRUE;
    if (m_pTree) {
        Hide();
        m_pTree->SendNotify(OTN_ITEMCHANGED, this);
        m_pTree->MoveItemWindows(this);
    }
}

void COptionTreeItem::Select(BOOL bSelect)
{
    m_bSelected = bSelect;
    if (bSelect)
        OnSelect();
    else
        Deactivate();
}

namespace {

// Tells the row and its whole subtree, collapsed branches included, so that editing windows deep
// below can react too.
void ExpandNotify(COptionTreeItem* item, BOOL flag)
{
    item->OnExpand(flag);
    for (COptionTreeItem* c = item->GetFirstChild(); c; c = c->GetNextSibling())
        ExpandNotify(c, flag);
}

} // namespace

void COptionTreeItem::Expand(BOOL bExpand)
{
    if (!m_pTree)
        return;
    m_bExpanded = bExpand;
    ExpandNotify(this, bExpand);
}

// The box is stored without the scroll offset, so the point must be in content coordinates. For a
// row without visible children the box is empty and nothing hits.
BOOL COptionTreeItem::HitExpandBox(CPoint pt) const
{
    return m_rcExpand.PtInRect(pt) ? TRUE : FALSE;
}

COLORREF COptionTreeItem::EffectiveValueTextColor() const
{
    const bool enabled = m_pTree && m_pTree->IsWindowEnabled();
    return (!m_bReadOnly && enabled) ? m_crValueText : GetSysColor(COLOR_GRAYTEXT);
}

void COptionTreeItem::FocusListBeforeHiding(const QWidget* window) const
{
    if (m_pTree && window && window->hasFocus() && m_pTree->GetList().IsCreated())
        m_pTree->GetList().SetFocus();
}

// With characters and dots 6 wide, margin 1 and width 60, "Background" needs 61 and is cut. Seven
// characters with the dots still need 61, six need 55, so the result is "Backgr...".
QString COptionTreeItem::ShortenText(const CDC& dc, const QString& text, int width, int margin)
{
    if (text.isEmpty() || dc.GetTextExtent(text).cx + margin <= width)
        return text;
    // No fixed working buffer: a label of any length is cut the same way.
    const QString dots = QStringLiteral("...");
    const int dotsWidth = dc.GetTextExtent(dots).cx;
    // The full text has already failed to fit, so the search starts one character shorter. A
    // one-character text starts at 0, skips the loop and is raised back to 1 below.
    qsizetype n = text.size() - 1;
    for (; n > 1; --n) {
        if (dc.GetTextExtent(text.left(n)).cx + dotsWidth + margin <= width)
            break;
    }
    return text.left(qMax<qsizetype>(n, 1)) + dots;
}

void COptionTreeItem::DrawExpandBox(CDC* pDC, int left, int top, BOOL filled) const
{
    const int s = DlgScaleX(9);
    QPainter* p = pDC->GetPainter();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(ColorFromRef(GetSysColor(COLOR_BTNSHADOW)));
    if (filled)
        p->setBrush(ColorFromRef(GetSysColor(COLOR_WINDOW)));
    else
        p->setBrush(Qt::NoBrush);
    p->drawRect(left, top, s - 1, s - 1);
    p->setPen(Qt::black);
    // The horizontal bar alone makes a minus for an expanded row; the vertical bar below turns it
    // into a plus. For s = 9 the bar runs from left + 2 to left + 6.
    p->drawLine(left + 2, top + s / 2, left + s - 3, top + s / 2);
    if (!m_bExpanded)
        p->drawLine(left + s / 2, top + 2, left + s / 2, top + s - 3);
    p->restore();
}

// Here y is a content coordinate and ys the same place in the list after scrolling: y = 210 with
// an offset of 100 draws at 110. Keep the two apart, since m_ptPosition and m_rcExpand use y while
// the value and label rectangles use ys.
int COptionTreeItem::DrawItem(CDC* pDC, const CRect& rcClient, int x, int y)
{
    if (!m_pTree || !pDC)
        return 0;
    COptionTree* tree = m_pTree;
    const int h = m_nHeight;
    const int col = tree->GetLabelColumn();
    const int off = tree->GetScrollOffset();
    const int ys = y - off;
    const int s16 = DlgScaleX(16);
    const int s5 = DlgScaleX(5);
    const bool root = IsRootLevel();
    const bool valueColumn = HasValueColumn();
    const bool enabled = tree->IsWindowEnabled();
    QPainter* p = pDC->GetPainter();

    // 1. Into the chain of shown rows.
    tree->AppendShownRow(this);
    m_ptPosition = CPoint(x, y);

    // 2. Value rectangles in list coordinates.
    m_rcValue = CRect(col + s5, ys, rcClient.right, ys + h - 1);
    const CRect back(col, ys, rcClient.right - 2, ys + h - 1);

    // 3. Label rectangle.
    const CRect label = root ? CRect(x + s16, ys, rcClient.right, ys + h) : CRect(x + s16, ys, col, ys + h);

    // 4. Backgrounds.
    if (root) {
        const COLORREF fill = (tree->ShadeRootItems() || !enabled) ? m_crCategory : GetSysColor(COLOR_WINDOW);
        pDC->FillSolidRect(CRect(rcClient.left + s16, label.top, rcClient.left + s16 + rcClient.Width() + 1, label.top + h), fill);
    } else {
        pDC->FillSolidRect(back, m_bReadOnly ? GetSysColor(COLOR_3DFACE) : m_crValueBack);
    }

    // 5. Expand box, always in the margin whatever the depth.
    if (m_pChild && !m_bChildrenHidden) {
        // Centres the box in the margin: with a margin of 16 and a box of 9, left is 8 - 4 = 4.
        const int left = s16 / 2 - DlgScaleX(9) / 2;
        const int top = y + s5;
        m_rcExpand = CRect(left, top, left + DlgScaleX(9), top + DlgScaleX(9));
        DrawExpandBox(pDC, left, top - off, root ? FALSE : TRUE);
    } else {
        m_rcExpand.SetRectEmpty();
    }

    // 6-9. Label.
    p->save();
    // A top-level row without a value column is not clipped here, as there is no value beside its
    // label to protect.
    if (valueColumn)
        p->setClipRect(label.ToQt(), Qt::IntersectClip);
    CRect text = label;
    text.left += s5;
    if (!root)
        pDC->FillSolidRect(label, m_crLabelBack);
    // A label of spaces measures nothing, so it never widens the column.
    m_szLabelExtent = CSize();
    if (!m_strLabel.trimmed().isEmpty()) {
        pDC->SelectFont((root || m_bHeadingStyle) ? COptionTree::GetBoldFont() : COptionTree::GetNormalFont());
        COLORREF colour = m_crLabelText;
        if (tree->ShowSelectionBar() && m_bSelected) {
            pDC->FillSolidRect(CRect(s16, label.top, label.right + s5, label.bottom), GetSysColor(COLOR_HIGHLIGHT));
            colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        // Tested after the selection colour, so grey wins on a disabled tree even for the selected
        // row.
        if (!enabled)
            colour = GetSysColor(COLOR_GRAYTEXT);
        const COLORREF oldColour = pDC->SetTextColor(colour);
        const int oldMode = pDC->SetBkMode(TRANSPARENT);
        // Measures the whole label, whereas m_rcLabelText below covers the possibly shortened text
        // that was drawn.
        m_szLabelExtent = pDC->GetTextExtent(m_strLabel);
        const QString shown = ShortenText(*pDC, m_strLabel, text.Width(), 1);
        UINT format = DT_SINGLELINE | DT_NOPREFIX;
        if (m_bLabelAtTop)
            text.top += DlgScaleY(5);
        else
            format |= DT_VCENTER;
        pDC->DrawText(shown, text, format);
        const CSize drawn = pDC->GetTextExtent(shown);
        // Repeats the vertical centring of DrawText to find where the text went: height 21 and
        // text 13 give an offset of 4.
        const int top = m_bLabelAtTop ? text.top : text.top + (text.Height() - drawn.cy) / 2;
        m_rcLabelText = CRect(text.left, top, text.left + drawn.cx, top + drawn.cy);
        pDC->SetBkMode(oldMode);
        pDC->SetTextColor(oldColour);
    }
    p->restore();

    // 10. Grid lines.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    pDC->SetPen(GetSysColor(COLOR_BTNSHADOW));
    pDC->MoveTo(s16, ys + h - 1);
    pDC->LineTo(s16 + rcClient.right, ys + h - 1);
    if (root) {
        pDC->MoveTo(s16, ys - 1);
        pDC->LineTo(s16 + rcClient.right, ys - 1);
    }
    pDC->MoveTo(s16, rcClient.top);
    pDC->LineTo(s16, rcClient.top + rcClient.Height());
    if (!root && !m_bHeadingStyle) {
        pDC->MoveTo(col, label.top);
        pDC->LineTo(col, label.bottom);
    }
    p->restore();

    // 11. Value.
    if (valueColumn) {
        p->save();
        // Keeps a subclass's DrawValue from painting over the label or the neighbouring rows.
        p->setClipRect(m_rcValue.ToQt(), Qt::IntersectClip);
        DrawValue(pDC, m_rcValue);
        p->restore();
    }

    // 12. Children.
    int total = h;
    if (m_pChild && m_bExpanded && !m_bChildrenHidden) {
        // Children of a top-level row are not indented; from the next level down each step adds
        // s16. A top row at 0 has children at 0 and grandchildren at 16.
        const int childX = root ? x : x + s16;
        int running = y + h;
        for (COptionTreeItem* c = m_pChild; c; c = c->m_pSibling) {
            // DrawItem does not test its own hidden flag, so the skip has to happen here to agree
            // with GetTotalHeight.
            if (c->m_bHidden)
                continue;
            const int used = c->DrawItem(pDC, rcClient, childX, running);
            running += used;
            total += used;
        }
    }
    return total;
}
