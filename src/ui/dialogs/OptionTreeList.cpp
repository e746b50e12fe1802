/*
 * Shows the rows of an option tree in one widget: paints them, scrolls them and turns mouse and
 * keys into selection, expanding, editing and column dragging. The widget passes Qt events to its
 * COptionTreeList, which acts on the tree and calls Redraw. Render draws the list into m_picture,
 * and paintEvent copies that to the screen. The tree holds the scroll offset, the selection and
 * the label column, so a change in row heights needs UpdateScrollBar before Redraw. Open edit rows
 * send the keys that leave them here through WindowProc.
 */
#include "ui/dialogs/OptionTreeList.h"

#include "ui/dialogs/OptionTreeItemCheckBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

#include "platform/mfc/MoreControls.h"
#include "platform/mfc/SysDraw.h"
#include "platform/mfc/WidgetHooks.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"

// The list's widget: the rows are painted by the window; a scroll bar sits
// at the right edge while the rows do not fit.
class OptionTreeListWidget : public QWidget, public CWndHookTarget
{
public:
    OptionTreeListWidget(COptionTreeList* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        // Qt need not clear the background, as the picture covers the whole client area.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        m_bar = new QScrollBar(Qt::Vertical, this);
        UseControllerScrollBarLook(m_bar);
        m_bar->hide();
        // The signal comes with the slider position already moved but the value not yet set, so a
        // drag reads sliderPosition. Steps and pages need only the code: OnVScroll works out the
        // offset and ScrollTo writes it back to the bar.
        QObject::connect(m_bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
            if (!m_owner)
                return;
            UINT code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            m_owner->OnVScroll(code, m_bar->sliderPosition());
        });
    }
    // From here on the handlers find no owner and do nothing of their own, so the widget can
    // outlive its window object.
    void Detach() override { m_owner = nullptr; }
    QScrollBar* Bar() const { return m_bar; }

protected:
    bool event(QEvent* e) override
    {
        // The list wants every key: Tab must not leave it.
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                keyPressEvent(k);
                return true;
            }
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_owner)
            return;
        m_owner->Render();
        QPainter p(this);
        p.drawImage(0, 0, m_owner->GetPicture());
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The bar is placed first, as OnSize lays out the rows with the width of a shown bar taken
        // off.
        PlaceBar();
        if (m_owner)
            m_owner->OnSize(0, width(), height());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_owner && e->button() == Qt::LeftButton)
            m_owner->OnLButtonDown(0, CPoint(int(e->position().x()), int(e->position().y())));
    }
    // QWidget would treat a double click as another press, and the second of two quick taps on a
    // label would toggle the row back.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_owner && e->button() == Qt::LeftButton)
            m_owner->OnLButtonUp(0, CPoint(int(e->position().x()), int(e->position().y())));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_owner)
            m_owner->OnMouseMove(0, CPoint(int(e->position().x()), int(e->position().y())));
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // The bar turns the wheel into slider moves, which come back through actionTriggered.
        // While it is hidden there is nothing to scroll.
        if (m_bar->isVisible())
            QCoreApplication::sendEvent(m_bar, e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_owner) {
            QWidget::keyPressEvent(e);
            return;
        }
        const bool backTab = e->key() == Qt::Key_Backtab;
        const UINT key = backTab ? otkey::Tab : VirtualKeyFromQt(e->key());
        const UINT flags = (backTab || (e->modifiers() & Qt::ShiftModifier)) ? OT_KEY_SHIFT : 0;
        // A key the list does not take goes on to QWidget, which leaves it to the parent.
        if (!m_owner->OnKeyDown(key, e->isAutoRepeat() ? 2 : 1, flags))
            QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        update();
    }

public:
    void PlaceBar()
    {
        const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        m_bar->setGeometry(width() - w, 0, w, height());
    }

private:
    COptionTreeList* m_owner;
    QScrollBar* m_bar;
};

QWidget* COptionTreeList::CreateWidget(QWidget* parent)
{
    return new OptionTreeListWidget(this, parent);
}

BOOL COptionTreeList::Create(DWORD, const CRect& rect, CWnd* pParent, UINT nID)
{
    return CWnd::Create(pParent, rect, nID, QString());
}

QScrollBar* COptionTreeList::ScrollBar() const
{
    auto* w = dynamic_cast<OptionTreeListWidget*>(GetWidget());
    return w ? w->Bar() : nullptr;
}

bool COptionTreeList::IsScrollBarShown() const
{
    QScrollBar* bar = ScrollBar();
    // isHidden tells what was asked of the bar itself; isVisible would also be false while a
    // parent is not yet shown.
    return bar && !bar->isHidden();
}

CRect COptionTreeList::GetListClientRect() const
{
    CRect r = GetClientRect();
    if (QScrollBar* bar = ScrollBar(); bar && !bar->isHidden())
        r.right -= bar->width();
    return r;
}

int COptionTreeList::PageHeight() const
{
    return GetClientRect().Height() + 1;
}

int COptionTreeList::GetContentHeight() const
{
    if (!m_otContainer)
        return 0;
    int h = 0;
    for (COptionTreeItem* i = m_otContainer->GetRootItem()->GetFirstChild(); i; i = i->GetNextSibling())
        h += i->GetTotalHeight();
    return h;
}

void COptionTreeList::UpdateScrollBar()
{
    if (!m_otContainer || !IsCreated())
        return;
    const int content = GetContentHeight();
    const int page = PageHeight();
    // The whole of the last row can come into view: one pixel more than the
    // page arithmetic alone would allow.
    const int top = qMax(0, content - page + 1);
    // Rows that shrank below the origin would leave the list blank.
    if (content < page || m_otContainer->GetScrollOffset() > top)
        m_otContainer->SetScrollOffset(content < page ? 0 : top);
    if (QScrollBar* bar = ScrollBar()) {
        m_inScrollUpdate = true;
        bar->setRange(0, top);
        bar->setPageStep(page);
        bar->setSingleStep(DlgScaleY(21));
        bar->setValue(m_otContainer->GetScrollOffset());
        const bool show = top > 0;
        if (show != !bar->isHidden()) {
            static_cast<OptionTreeListWidget*>(GetWidget())->PlaceBar();
            bar->setVisible(show);
        }
        m_inScrollUpdate = false;
    }
    // The column stays inside the new width.
    m_otContainer->SetLabelColumn(m_otContainer->GetLabelColumn());
}

void COptionTreeList::ScrollTo(int y)
{
    if (!m_otContainer)
        return;
    // The same limit as in UpdateScrollBar: with 300 pixels of rows in a client of 200, the page
    // is 201 and top is 300 - 201 + 1 = 100, where the last row ends at the lower edge. Rows
    // shorter than the list make it negative, which the outer qMax turns into 0.
    const int top = GetContentHeight() - PageHeight() + 1;
    y = qMax(0, qMin(y, top));
    m_otContainer->SetScrollOffset(y);
    if (QScrollBar* bar = ScrollBar()) {
        m_inScrollUpdate = true;
        bar->setSliderPosition(y);
        m_inScrollUpdate = false;
    }
    Redraw();
}

void COptionTreeList::OnVScroll(UINT code, int trackPos)
{
    if (!m_otContainer)
        return;
    // Taking the focus ends the edit in an open text field, whose loss of focus commits it, before
    // the rows move.
    SetFocus();
    int y = m_otContainer->GetScrollOffset();
    switch (code) {
    case SB_LINEUP: y -= DlgScaleY(21); break;
    case SB_LINEDOWN: y += DlgScaleY(21); break;
    case SB_PAGEUP: y -= PageHeight(); break;
    case SB_PAGEDOWN: y += PageHeight(); break;
    case SB_THUMBTRACK: y = trackPos; break;
    default: break;
    }
    ScrollTo(y);
}

void COptionTreeList::Redraw()
{
    if (!IsCreated())
        return;
    // Drawn at once, not just at the next paint, because Render also resets the tree's shown rows
    // and label rectangles, which callers may ask about right after.
    Render();
    Invalidate(FALSE);
}

void COptionTreeList::Render()
{
    if (!m_otContainer || !IsCreated())
        return;
    COptionTree* tree = m_otContainer;
    const CRect client = GetListClientRect();
    const CRect whole = GetClientRect();
    if (whole.IsRectEmpty())
        return;
    if (m_picture.size() != QSize(whole.Width(), whole.Height()))
        m_picture = QImage(whole.Width(), whole.Height(), QImage::Format_RGB32);
    const bool enabled = tree->IsWindowEnabled();
    const int s16 = DlgScaleX(16);
    {
        QPainter painter(&m_picture);
        CDC dc(&painter);
        tree->ClearShownRows();
        tree->ClearLabelRects();
        dc.FillSolidRect(whole, GetSysColor(COLOR_BTNFACE));
        CRect inner = client;
        inner.DeflateRect(2, 2);
        dc.FillSolidRect(inner, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        dc.FillSolidRect(CRect(0, 0, s16, client.bottom),
                         GetSysColor((!tree->ShadeExpandColumn() && enabled) ? COLOR_WINDOW : COLOR_BTNFACE));
        painter.save();
        // The clip keeps the rows off the scroll bar's strip. Each row returns the height it took,
        // which places the next one.
        painter.setClipRect(client.ToQt());
        int y = 0;
        for (COptionTreeItem* i = tree->GetRootItem()->GetFirstChild(); i; i = i->GetNextSibling()) {
            if (!i->IsHidden())
                y += i->DrawItem(&dc, client, 0, y);
        }
        painter.restore();
        dc.SetPen(GetSysColor(COLOR_BTNSHADOW));
        dc.MoveTo(s16, 0);
        dc.LineTo(s16, client.bottom);
        DrawEdge(dc, client, BDR_SUNKENOUTER, BF_RECT);
        if (m_bColDrag) {
            // An inverted checkerboard bar follows the pointer.
            QImage pattern(8, 8, QImage::Format_RGB32);
            // Even rows use 0xAA and odd ones 0x55, highest bit at the left: row 0 is white at
            // pixel 0 and black at 1, row 1 the other way round. Under the XOR below, white
            // inverts a pixel and black leaves it.
            for (int py = 0; py < 8; ++py)
                for (int px = 0; px < 8; ++px)
                    pattern.setPixel(px, py, (((py % 2) ? 0x55 : 0xAA) >> (7 - px)) & 1 ? 0xFFFFFF : 0);
            const int left = m_nDragX - DlgScaleX(5) / 2;
            QBrush brush(pattern);
            brush.setTransform(QTransform::fromTranslate(left, 0));
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(QRect(left, 0, 4, client.Height()), brush);
        }
    }
    // Called after the block, when the painter on m_picture has ended.
    tree->OnListPainted();
}

void COptionTreeList::CheckFocusVisible()
{
    if (!m_otContainer)
        return;
    COptionTreeItem* sel = m_otContainer->GetSelectedItem();
    // A row that is no longer shown, as after closing its parent, cannot stay selected; the null
    // item in the notification says that nothing is selected now.
    if (sel && !m_otContainer->IsItemShown(sel)) {
        sel->Select(FALSE);
        m_otContainer->SetSelectedItem(nullptr);
        m_otContainer->SendNotify(OTN_SELCHANGE, nullptr);
        Redraw();
    }
}

void COptionTreeList::OnSize(UINT, int, int)
{
    if (!m_otContainer)
        return;
    UpdateScrollBar();
    m_otContainer->RefreshItems();
    Redraw();
}

void COptionTreeList::OnLButtonDown(UINT, CPoint pt)
{
    COptionTree* tree = m_otContainer;
    if (!tree || !tree->IsWindowEnabled() || tree->IsInputLocked())
        return;
    SetFocus();
    const int hit = tree->HitTest(pt);
    if (hit == OT_HIT_LABEL || hit == OT_HIT_EXPAND) {
        COptionTreeItem* item = tree->FindItemAt(pt);
        // A nonzero answer from the receiver keeps the row as it is. A row without children
        // ignores the hit.
        if (item && item->GetFirstChild() && !tree->SendNotify(OTN_ITEMEXPANDING, item)) {
            item->Expand(!item->IsExpanded());
            // The order matters: the new height settles the offset, Redraw renews the shown rows,
            // and the check that follows asks about them. The second Redraw shows the label column
            // as resized.
            UpdateScrollBar();
            Redraw();
            CheckFocusVisible();
            tree->AutoSizeLabelColumn();
            Redraw();
        }
    } else if (hit == OT_HIT_COLUMN) {
        if (!tree->SendNotify(OTN_COLUMNCLICK, nullptr)) {
            m_bColDrag = TRUE;
            // The grab brings the moves and the release here even when the pointer leaves the
            // list.
            if (QWidget* w = GetWidget())
                w->grabMouse();
            m_nDragX = tree->GetLabelColumn();
            Redraw();
        }
    } else if (COptionTreeItem* item = tree->FindItemAt(pt)) {
        // Kept before the selection is cleared, so that a second tap on the same row sends
        // OTN_CLICK but no OTN_SELCHANGE.
        COptionTreeItem* was = tree->GetSelectedItem();
        tree->SelectItems(nullptr, FALSE);
        item->Select(TRUE);
        tree->SendNotify(OTN_CLICK, item);
        tree->SetSelectedItem(item);
        if (item != was)
            tree->SendNotify(OTN_SELCHANGE, item);
        // A nonzero answer keeps the row from opening. A read-only row still sends the
        // notification, but is not opened.
        if (hit == OT_HIT_VALUE && item->HasValueColumn() && !tree->SendNotify(OTN_ITEMBUTTONCLICK, item)
            && !item->IsItemReadOnly()) {
            item->BeginEdit();
            // The box opens under the finger after the press, so the tap's
            // release never reaches it: the tap that opens it toggles it.
            if (item->GetKind() == COptionTreeItem::KindCheckBox)
                if (auto* box = dynamic_cast<COptionTreeItemCheckBox*>(item); box && box->GetWidget()) {
                    // pt is in list coordinates and the box wants its own: a tap at 130 on a box
                    // whose left edge is at 120 becomes 10.
                    const QPoint at = box->GetWidget()->geometry().topLeft();
                    box->OnLButtonUp(0, CPoint(pt.x - at.x(), pt.y - at.y()));
                }
        }
    } else {
        tree->SelectItems(nullptr, FALSE);
        tree->SetSelectedItem(nullptr);
        tree->SendNotify(OTN_SELCHANGE, nullptr);
    }
    Redraw();
}

void COptionTreeList::OnMouseMove(UINT, CPoint pt)
{
    if (!m_bColDrag)
        return;
    m_nDragX = pt.x;
    Redraw();
}

void COptionTreeList::OnLButtonUp(UINT, CPoint pt)
{
    COptionTree* tree = m_otContainer;
    if (!m_bColDrag || !tree || !tree->IsWindowEnabled())
        return;
    m_bColDrag = FALSE;
    if (QWidget* w = GetWidget())
        w->releaseMouse();
    // The column stays 25 units clear of the expand strip and of the right edge. With unscaled
    // numbers in a list 300 wide the range is 41 to 275, so a release at 10 gives 41. In a very
    // narrow list the lower limit wins.
    const int lo = DlgScaleX(16) + DlgScaleX(25);
    const int hi = GetListClientRect().right - DlgScaleX(25);
    tree->SetLabelColumn(qMax(lo, qMin(pt.x, hi)));
    tree->RefreshItems();
    Redraw();
}

BOOL COptionTreeList::OnKeyDown(UINT key, UINT, UINT flags)
{
    COptionTree* tree = m_otContainer;
    if (!tree || !tree->IsWindowEnabled() || tree->IsInputLocked())
        return FALSE;
    COptionTreeItem* f = tree->GetSelectedItem();
    // Read before the selection moves: the arrow keys open the next row only if this one was open.
    const bool editing = f && f->IsActivated();
    // A row opens for editing only where it has a value to edit.
    auto openable = [](COptionTreeItem* i) { return i && !i->IsRootLevel() && !i->IsItemReadOnly(); };
    auto step = [&](bool down) {
        COptionTreeItem* moved = down ? tree->SelectNextShown() : tree->SelectPrevShown();
        if (moved && editing && openable(moved))
            moved->BeginEdit();
        if (moved)
            Redraw();
    };
    switch (key) {
    case otkey::Return:
        if (openable(f))
            f->BeginEdit();
        return TRUE;
    case otkey::Tab:
        if (f && !f->IsRootLevel()) {
            COptionTreeItem* moved = (flags & OT_KEY_SHIFT) ? tree->SelectPrevShown() : tree->SelectNextShown();
            // Tab opens the row that is selected afterwards, even if none was open before and even
            // if the selection could not move.
            if (openable(tree->GetSelectedItem()))
                tree->GetSelectedItem()->BeginEdit();
            if (moved)
                Redraw();
        }
        return TRUE;
    case otkey::Up:
        step(false);
        return TRUE;
    case otkey::Down:
        step(true);
        return TRUE;
    case otkey::Left:
    case otkey::Right: {
        if (!f)
            return TRUE;
        const bool collapse = key == otkey::Left;
        // Left closes an expanded parent and Right opens a collapsed one. In the other cases, such
        // as a row without children, Left goes one row up and Right one row down.
        if (f->GetFirstChild() && f->IsExpanded() == (collapse ? TRUE : FALSE)
            && !tree->SendNotify(OTN_ITEMEXPANDING, f)) {
            f->Expand(collapse ? FALSE : TRUE);
            UpdateScrollBar();
            Redraw();
            CheckFocusVisible();
        } else {
            step(!collapse);
        }
        return TRUE;
    }
    case otkey::Home:
        if (tree->SelectFirstShown())
            Redraw();
        return TRUE;
    case otkey::End:
        if (tree->SelectLastShown())
            Redraw();
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT COptionTreeList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        // ForwardKey of an edit row sends this; lParam holds the OT_KEY_SHIFT flag, not the usual
        // key data of Windows.
        OnKeyDown(UINT(wParam), 1, UINT(lParam));
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), int(HIWORD(wParam)));
        return 0;
    case WM_COMMAND:
        // The drop-down rows hear of their own list's changes.
        if (auto* combo = dynamic_cast<COptionTreeItemComboBox*>(GetDlgItem(LOWORD(wParam))))
            combo->OnReflectedCommand(HIWORD(wParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
