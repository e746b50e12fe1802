/*
 * Shows images as icons in a Qt list widget and reports clicks to the parent window. The control
 * holds no items itself: each call looks up the widget, works on its items, and falls back to a
 * neutral result while no widget exists. An item carries its image number as user data, and its
 * icon is made at insertion from the image list set by then. Clicks travel from the widget through
 * the control to the parent as a WM_NOTIFY message, until the widget is detached.
 */
#include "tools/controls/IconList.h"

#include <QListWidget>
#include <QMouseEvent>

#include "platform/mfc/WidgetHooks.h"
#include "tools/controls/ResImage.h"

class IconListWidget : public HookedWidget<QListWidget>
{
public:
    // Clicks on items come through Qt's itemClicked signal; mouseReleaseEvent covers the space
    // between them, so one left click gives one notification.
    IconListWidget(CIconListCtrl* owner, QWidget* parent) : HookedWidget<QListWidget>(owner, parent), m_list(owner)
    {
        setViewMode(QListView::IconMode);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        setWrapping(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (m_list)
                m_list->NotifyParent(NM_CLICK, row(item));
        });
    }
    // The back pointer goes first, so a late click finds no control to call.
    void Detach() override
    {
        m_list = nullptr;
        HookedWidget<QListWidget>::Detach();
    }

protected:
    // The list paints its items itself, not through the window's OnPaint.
    void paintEvent(QPaintEvent* e) override { QListWidget::paintEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Looked up before the base class handles the release: that call can run the parent's
        // click handler, which may change the items under the mouse. The same handler may detach
        // the widget, hence the test of m_list afterwards.
        const bool onItem = itemAt(e->position().toPoint()) != nullptr;
        HookedWidget<QListWidget>::mouseReleaseEvent(e);
        if (!onItem && m_list && e->button() == Qt::LeftButton)
            m_list->NotifyParent(NM_CLICK, -1);
    }

private:
    CIconListCtrl* m_list;
};

namespace {

// Null while the control has no list widget, which callers must check.
QListWidget* L(const CWnd* w)
{
    return qobject_cast<QListWidget*>(w->GetWidget());
}

} // namespace

QWidget* CIconListCtrl::CreateWidget(QWidget* parent)
{
    return new IconListWidget(this, parent);
}

void CIconListCtrl::SetImageList(const CImageList* images)
{
    // Kept by pointer, so the list must outlive its use here. Items already inserted keep their
    // icons; set it before inserting.
    m_images = images;
    if (QListWidget* l = L(this); l && images)
        l->setIconSize(images->GetImageSize());
}

void CIconListCtrl::SetIconSpacing(int cx, int cy)
{
    if (QListWidget* l = L(this))
        l->setGridSize(QSize(cx, cy));
}

int CIconListCtrl::InsertItem(int index, const QString& text, int image)
{
    QListWidget* l = L(this);
    if (!l)
        return -1;
    // A negative or too large index appends: with 3 items, index 7 gives position 3.
    const int at = (index < 0 || index > l->count()) ? l->count() : index;
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, image);
    if (m_images)
        item->setIcon(QIcon(m_images->Get(image)));
    l->insertItem(at, item);
    return at;
}

int CIconListCtrl::GetItemCount() const
{
    const QListWidget* l = L(this);
    return l ? l->count() : 0;
}

int CIconListCtrl::GetItemImage(int item) const
{
    const QListWidget* l = L(this);
    const QListWidgetItem* it = l ? l->item(item) : nullptr;
    return it ? it->data(Qt::UserRole).toInt() : -1;
}

BOOL CIconListCtrl::DeleteAllItems()
{
    if (QListWidget* l = L(this))
        l->clear();
    return TRUE;
}

int CIconListCtrl::GetSelectionMark() const
{
    // The selected item, not the current one: the view makes the first item
    // current when it gets the focus, which nobody chose.
    const QListWidget* l = L(this);
    const QList<QListWidgetItem*> chosen = l ? l->selectedItems() : QList<QListWidgetItem*>();
    return chosen.isEmpty() ? -1 : l->row(chosen.first());
}

int CIconListCtrl::SetSelectionMark(int item)
{
    QListWidget* l = L(this);
    if (!l)
        return -1;
    const int before = GetSelectionMark();
    if (QListWidgetItem* it = l->item(item)) {
        l->setCurrentItem(it);
        l->scrollToItem(it);
    } else {
        // An item number outside the list, such as -1, clears the selection.
        l->clearSelection();
    }
    return before;
}

BOOL CIconListCtrl::EnsureVisible(int item)
{
    QListWidget* l = L(this);
    QListWidgetItem* it = l ? l->item(item) : nullptr;
    if (!it)
        return FALSE;
    // Items are placed lazily after a resize; place them first.
    l->doItemsLayout();
    l->scrollToItem(it);
    return TRUE;
}

CRect CIconListCtrl::GetItemRect(int item) const
{
    const QListWidget* l = L(this);
    const QListWidgetItem* it = l ? l->item(item) : nullptr;
    if (!it)
        return CRect();
    const QRect r = l->visualItemRect(it);
    // QRect's right and bottom are the last pixels inside, CRect's lie one past: left 10 and width
    // 48 give right() 57, so 58 here.
    return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void CIconListCtrl::NotifyParent(UINT code, int item)
{
    CWnd* p = GetParent();
    if (!p)
        return;
    // Lives on the stack for this call only; the parent must not keep its address.
    NMITEMACTIVATE nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = code;
    nm.iItem = item;
    p->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&nm));
}
