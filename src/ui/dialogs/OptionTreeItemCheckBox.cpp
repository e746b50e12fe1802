/*
 * Joins a check window and a tree row in one object, so the drawn value and the editing window
 * share one state. Activate shows the window over the value and gives it the focus. A tap flips
 * the state and hides the window, which sends the focus to the list; that loss of focus is what
 * commits the edit. While m_bFocus is set, the row leaves its value area to the window.
 */
#include "ui/dialogs/OptionTreeItemCheckBox.h"

#include <QPainter>
#include <QWidget>

#include "platform/mfc/SysDraw.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"

COptionTreeItemCheckBox::COptionTreeItemCheckBox()
{
    m_nKind = KindCheckBox;
}

COptionTreeItemCheckBox::~COptionTreeItemCheckBox()
{
    CWnd::DestroyWindow();
}

BOOL COptionTreeItemCheckBox::CreateCheckBoxItem(BOOL bChecked, DWORD dwOptions)
{
    COptionTree* tree = GetTree();
    // The row must already be in a tree, because the window becomes a child of the tree's list. A
    // second call leaves the existing window as it is.
    if (!tree || IsCreated())
        return FALSE;
    if (!CWnd::Create(&tree->GetList(), GetValueRect(), UINT(GetItemID()), QString()))
        return FALSE;
    m_dwOptions = dwOptions;
    m_bCheck = bChecked ? TRUE : FALSE;
    // Lets the window's OnPaint follow the enabled state of the tree.
    m_otCheckOption = tree;
    GetWidget()->setFont(COptionTree::GetNormalFont());
    MoveWindow(GetValueRect());
    ShowWindow(SW_HIDE);
    return TRUE;
}

void COptionTreeItemCheckBox::DrawValue(CDC* pDC, const CRect& rcValue)
{
    // The live window covers the value during an edit, so drawing and moving are both skipped.
    if (m_bFocus || !GetTree() || !pDC)
        return;
    if (IsCreated())
        MoveWindow(rcValue, FALSE);
    QPainter* p = pDC->GetPainter();
    p->save();
    pDC->SelectFont(COptionTree::GetNormalFont());
    const COLORREF oldColour = pDC->SetTextColor(EffectiveValueTextColor());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CRect textRect = rcValue;
    if (m_dwOptions & OT_CHECKBOX_SHOWCHECK) {
        const int k = BoxSize();
        const CRect box(rcValue.left, rcValue.top + DlgScaleY(5) - 2, rcValue.left + k, rcValue.top + DlgScaleY(5) - 2 + k);
        DrawFrameControl(*pDC, box, DFC_BUTTON,
                         DFCS_BUTTONCHECK | (m_bCheck ? DFCS_CHECKED : 0) | (IsItemReadOnly() ? DFCS_INACTIVE : 0));
        textRect.left = box.right + DlgScaleX(5);
    }
    if (m_dwOptions & OT_CHECKBOX_SHOWTEXT)
        pDC->DrawText(m_bCheck ? m_strChecked : m_strUnChecked, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColour);
    p->restore();
}

void COptionTreeItemCheckBox::Activate()
{
    if (!IsCreated())
        return;
    ShowWindow(SW_SHOW);
    MoveWindow(GetValueRect());
    SetFocus();
}

void COptionTreeItemCheckBox::Refresh()
{
    if (!IsCreated())
        return;
    MoveWindow(GetValueRect());
    if (!m_bFocus)
        Hide();
}

void COptionTreeItemCheckBox::Move()
{
    if (IsCreated())
        MoveWindow(GetValueRect());
}

void COptionTreeItemCheckBox::Hide()
{
    if (!IsCreated())
        return;
    FocusListBeforeHiding(GetWidget());
    ShowWindow(SW_HIDE);
}

void COptionTreeItemCheckBox::DestroyItemWindow()
{
    CWnd::DestroyWindow();
}

void COptionTreeItemCheckBox::Deactivate() {}

void COptionTreeItemCheckBox::OnToggled()
{
    // No commit is called here: Hide passes the focus to the list, and OnKillFocusWnd commits from
    // there.
    Hide();
}

void COptionTreeItemCheckBox::OnSetFocusWnd()
{
    m_bFocus = TRUE;
}

// When next is null or lies outside the tree, m_bFocus stays TRUE and the window stays shown, so
// the edit is still open.
void COptionTreeItemCheckBox::OnKillFocusWnd(QWidget* next)
{
    COptionTree* tree = GetTree();
    if (!tree || !tree->GetWidget())
        return;
    // Focus that leaves the tree altogether (another page, another window)
    // is no commit.
    if (next && tree->GetWidget()->isAncestorOf(next)) {
        // Cleared before the commit, so that a redraw started by the notification paints the value
        // again.
        m_bFocus = FALSE;
        CommitChanges();
    }
}
