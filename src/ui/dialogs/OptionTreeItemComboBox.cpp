/*
 * Lets a tree row be edited with a drop-down list that lies over its value column. Activate shows
 * the box and posts a message, whose handler takes the focus and opens the list. Choosing another
 * entry commits through OnReflectedCommand, while closing the list without a commit just hides the
 * box. A separate event filter tracks the focus in m_bFocus, which decides whether DrawValue
 * paints the row or leaves the area to the box.
 */
#include "ui/dialogs/OptionTreeItemComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/SysDraw.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"

// Watches the list's widget for focus changes; its own dropped-down list
// takes the focus away while it is open, which does not count.
class ComboFocusWatch : public QObject
{
public:
    // The box is the QObject parent, so the watch is deleted with it at the latest.
    ComboFocusWatch(COptionTreeItemComboBox* owner, QComboBox* box) : QObject(box), m_owner(owner), m_box(box) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) {
            m_owner->OnSetFocusWnd();
        } else if (e->type() == QEvent::FocusOut) {
            const bool dropped = m_box->view() && m_box->view()->isVisible();
            // Opening the list would otherwise look like leaving the row, and the box would be
            // hidden under its own list.
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && !dropped)
                m_owner->OnKillFocusWnd();
        }
        // The event is just observed; returning false lets the box handle it as usual.
        return false;
    }

private:
    COptionTreeItemComboBox* m_owner;
    QComboBox* m_box;
};

COptionTreeItemComboBox::COptionTreeItemComboBox() : m_nDropDownHeight(DlgScaleY(100))
{
    m_nKind = KindComboBox;
}

COptionTreeItemComboBox::~COptionTreeItemComboBox()
{
    DestroyItemWindow();
}

BOOL COptionTreeItemComboBox::CreateComboItem(DWORD dwAddStyle)
{
    COptionTree* tree = GetTree();
    if (!tree)
        return FALSE;
    // An existing window is replaced, so calling this again rebuilds the box with its watch and
    // message handler.
    DestroyItemWindow();
    if (!CComboBox::Create(&tree->GetList(), GetValueRect(), UINT(GetItemID()), QString()))
        return FALSE;
    m_dwAddStyle = dwAddStyle;
    GetWidget()->setFont(COptionTree::GetNormalFont());
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    m_pWatch = new ComboFocusWatch(this, box);
    box->installEventFilter(m_pWatch);
    MapMessage(QvMessages().OptionTreeComboBoxUpdate_Message, [this](WPARAM, LPARAM) {
        SetFocus();
        auto* c = qobject_cast<QComboBox*>(GetWidget());
        // A list that is already open is left alone.
        if (c && !(c->view() && c->view()->isVisible()))
            ShowDropDown(TRUE);
        return LRESULT(0);
    });
    PlaceOnValue();
    ShowWindow(SW_HIDE);
    return TRUE;
}

void COptionTreeItemComboBox::PlaceOnValue()
{
    const CRect& v = GetValueRect();
    // The height covers the closed box plus the drop-down part, as Windows combo boxes expect: a
    // value 20 high with a drop height of 100 gives 120.
    PlaceWindow(v.left, v.top, v.Width(), v.Height() + m_nDropDownHeight);
}

void COptionTreeItemComboBox::SelectByData(int value, BOOL exact)
{
    const int index = FindEntryByData(*this, value, exact);
    // With exact set, a miss keeps the current selection. Without it the found index is applied
    // even when it is negative.
    if (index >= 0 || !exact)
        SetCurSel(index);
}

int COptionTreeItemComboBox::GetDropWidth() const
{
    QWidget* w = GetWidget();
    if (!w)
        return 0;
    const QFontMetrics fm(w->font());
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i)
        widest = qMax(widest, fm.horizontalAdvance(GetLBText(i)));
    const int edge = 2;
    // Adds room for one average character, the scroll bar and an edge on both sides: 80 + 6 + 16 +
    // 2 * 2 = 106.
    return widest + fm.averageCharWidth() + w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * edge;
}

void COptionTreeItemComboBox::DrawValue(CDC* pDC, const CRect& rcValue)
{
    if (m_bFocus || !GetTree() || !pDC)
        return;
    if (IsCreated())
        PlaceOnValue();
    const int cur = GetCurSel();
    const QString text = cur >= 0 ? GetLBText(cur) : QString();
    QPainter* p = pDC->GetPainter();
    p->save();
    pDC->SelectFont(COptionTree::GetNormalFont());
    const COLORREF oldColour = pDC->SetTextColor(GetValueTextColor());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    // Starts as a square at the right end and is trimmed to the arrow. For a value 20 high ending
    // at 200, it shrinks from 180..200 to 188..198 across and from 20 to 10 in height.
    CRect button(rcValue.right - rcValue.Height(), rcValue.top, rcValue.right, rcValue.bottom);
    button.DeflateRect(1, 1);
    button.left += 7;
    button.top += 4;
    button.right -= 1;
    button.bottom -= 4;
    if (!IsItemReadOnly())
        DrawFrameControl(*pDC, button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    CRect textRect = rcValue;
    // The square stays reserved on a read-only row too, so the text width does not depend on
    // whether the arrow is drawn.
    textRect.right -= rcValue.Height();
    pDC->DrawText(text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColour);
    p->restore();
}

void COptionTreeItemComboBox::Activate()
{
    if (!IsCreated())
        return;
    ShowWindow(SW_SHOW);
    const int w = GetDropWidth();
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    // Widens the dropped list, not the box, when the value column is too narrow for the longest
    // entry.
    if (c && c->view() && GetValueRect().Width() < w)
        c->view()->setMinimumWidth(w);
    PlaceOnValue();
    // The list drops down once the tap that opened the row is over.
    PostMessage(QvMessages().OptionTreeComboBoxUpdate_Message, 0, 0);
}

void COptionTreeItemComboBox::Refresh()
{
    if (!IsCreated())
        return;
    PlaceOnValue();
    if (!m_bFocus)
        Hide();
}

void COptionTreeItemComboBox::Move()
{
    if (IsCreated())
        PlaceOnValue();
}

void COptionTreeItemComboBox::Hide()
{
    if (!IsCreated())
        return;
    FocusListBeforeHiding(GetWidget());
    ShowWindow(SW_HIDE);
}

void COptionTreeItemComboBox::Deactivate()
{
    Hide();
}

// The watch goes first, so a focus loss during destruction cannot reach OnKillFocusWnd. With no
// watch the delete does nothing, which lets the destructor and CreateComboItem call this before a
// box exists.
void COptionTreeItemComboBox::DestroyItemWindow()
{
    // The window going takes the focus with it: that is no edit to commit.
    delete m_pWatch.data();
    CWnd::DestroyWindow();
}

void COptionTreeItemComboBox::OnSetFocusWnd()
{
    m_bFocus = TRUE;
}

// Losing the focus just closes the editor. Unlike the check-box row it commits nothing, because a
// changed selection has its own path in OnReflectedCommand.
void COptionTreeItemComboBox::OnKillFocusWnd()
{
    Deactivate();
    if (GetTree())
        m_bFocus = FALSE;
}

// A new selection commits, which hides the box and notifies the tree. A list closed with nothing
// committed since BeginEdit leaves the value unchanged, so the box is hidden without a
// notification.
void COptionTreeItemComboBox::OnReflectedCommand(WORD code)
{
    if (code == CBN_SELCHANGE)
        CommitChanges();
    else if (code == CBN_CLOSEUP && !IsCommitted())
        Hide();
}

LRESULT COptionTreeItemComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CComboBox::WindowProc(message, wParam, lParam);
}
