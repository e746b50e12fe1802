#include "platform/mfc/TreeCtrl.h"
#include "platform/mfc/WidgetHooks.h"

#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

namespace {

QTreeWidgetItem* Q(HTREEITEM h)
{
    return reinterpret_cast<QTreeWidgetItem*>(h);
}

HTREEITEM H(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

constexpr int DataRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

bool IsSelfOrBelow(QTreeWidgetItem* item, QTreeWidgetItem* top)
{
    for (QTreeWidgetItem* i = item; i; i = i->parent())
        if (i == top)
            return true;
    return false;
}

} // namespace

class TreeWidget : public HookedWidget<QTreeWidget>
{
public:
    TreeWidget(CTreeCtrl* owner, QWidget* parent) : HookedWidget<QTreeWidget>(owner, parent), m_tree(owner)
    {
        setColumnCount(1);
        header()->hide();
        setSelectionMode(QAbstractItemView::SingleSelection);
        connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
            if (m_tree)
                m_tree->OnUserExpanded(H(item));
        });
        connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (m_tree)
                m_tree->OnSelectionChanged();
        });
        connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            if (m_tree)
                m_tree->NotifyParent(NM_CLICK, 0, nullptr, H(item));
        });
        connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            if (m_tree)
                m_tree->NotifyParent(NM_DBLCLK, 0, nullptr, H(item));
        });
    }
    // The item's image in widget coordinates, as the style places it.
    QRect ImageRect(QTreeWidgetItem* item) const
    {
        const QModelIndex index = indexFromItem(item);
        const QRect cell = visualRect(index);
        if (!cell.isValid() || item->icon(0).isNull())
            return QRect();
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = cell;
        opt.index = index;
        opt.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
        opt.decorationSize = iconSize();
        opt.icon = item->icon(0);
        opt.text = item->text(0);
        const QRect r = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this);
        return r.translated(viewport()->pos());
    }
    QTreeWidgetItem* ItemAt(QPoint widgetPoint) const { return itemAt(widgetPoint - viewport()->pos()); }
    QRect CellRect(QTreeWidgetItem* item) const
    {
        return visualRect(indexFromItem(item)).translated(viewport()->pos());
    }
    void Detach() override
    {
        m_tree = nullptr;
        HookedWidget<QTreeWidget>::Detach();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // A tap is input: the dialog's pre-translation sees it first, in the
        // tree's own coordinates, and may consume it.
        if (m_tree && e->button() == Qt::LeftButton) {
            if (CWnd* dialog = CWnd::FromWidget(window())) {
                const QPoint at = e->position().toPoint() + viewport()->pos();
                MSG msg{m_tree->GetSafeHwnd(), WM_LBUTTONDOWN, 0,
                        LPARAM((quint32(quint16(at.y())) << 16) | quint16(at.x()))};
                if (dialog->PreTranslateMessage(&msg)) {
                    e->accept();
                    return;
                }
            }
        }
        if (m_tree)
            m_tree->m_byMouse = true;
        HookedWidget<QTreeWidget>::mousePressEvent(e);
        if (m_tree)
            m_tree->m_byMouse = false;
    }
    // The tree paints itself; the hook would hand painting to the window.
    void paintEvent(QPaintEvent* e) override { QTreeWidget::paintEvent(e); }

private:
    CTreeCtrl* m_tree;
};

QWidget* CTreeCtrl::CreateWidget(QWidget* parent)
{
    return new TreeWidget(this, parent);
}

void CTreeCtrl::SetImageList(const std::vector<QPixmap>& images)
{
    m_images = images;
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (t && !images.empty())
        t->setIconSize(images.front().size());
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, int image, int /*selectedImage*/, HTREEITEM parent)
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!t)
        return nullptr;
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, ImageRole, image);
    if (image >= 0 && image < int(m_images.size()) && !m_images[size_t(image)].isNull())
        item->setIcon(0, QIcon(m_images[size_t(image)]));
    if (parent)
        Q(parent)->addChild(item);
    else
        t->addTopLevelItem(item);
    return H(item);
}

HTREEITEM CTreeCtrl::InsertItemFirst(const QString& text, int image, HTREEITEM parent)
{
    HTREEITEM made = InsertItem(text, image, image, parent);
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!made || !t)
        return made;
    QTreeWidgetItem* q = Q(made);
    if (parent) {
        Q(parent)->removeChild(q);
        Q(parent)->insertChild(0, q);
    } else {
        t->takeTopLevelItem(t->indexOfTopLevelItem(q));
        t->insertTopLevelItem(0, q);
    }
    return made;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item)
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!t)
        return FALSE;
    if (item)
        Q(item)->sortChildren(0, Qt::AscendingOrder);
    else
        t->sortItems(0, Qt::AscendingOrder);
    return TRUE;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    if (!item || !GetWidget())
        return FALSE;
    QTreeWidgetItem* q = Q(item);
    if (m_drop && IsSelfOrBelow(Q(m_drop), q))
        m_drop = nullptr;
    if (m_selected && IsSelfOrBelow(Q(m_selected), q))
        m_selected = nullptr;
    delete q;
    return TRUE;
}

void CTreeCtrl::DeleteAllItems()
{
    m_drop = nullptr;
    m_selected = nullptr;
    if (auto* t = qobject_cast<QTreeWidget*>(GetWidget()))
        t->clear();
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, LPARAM data)
{
    if (!item)
        return FALSE;
    Q(item)->setData(0, DataRole, QVariant::fromValue<qlonglong>(data));
    return TRUE;
}

LPARAM CTreeCtrl::GetItemData(HTREEITEM item) const
{
    return item ? LPARAM(Q(item)->data(0, DataRole).toLongLong()) : 0;
}

QString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return item ? Q(item)->text(0) : QString();
}

int CTreeCtrl::GetItemImage(HTREEITEM item) const
{
    return item ? Q(item)->data(0, ImageRole).toInt() : -1;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int /*selectedImage*/)
{
    if (!item)
        return FALSE;
    QTreeWidgetItem* q = Q(item);
    q->setData(0, ImageRole, image);
    if (image >= 0 && image < int(m_images.size()) && !m_images[size_t(image)].isNull())
        q->setIcon(0, QIcon(m_images[size_t(image)]));
    else
        q->setIcon(0, QIcon());
    return TRUE;
}

CRect CTreeCtrl::GetItemImageRect(HTREEITEM item) const
{
    auto* t = dynamic_cast<TreeWidget*>(GetWidget());
    return (t && item) ? CRect::FromQt(t->ImageRect(Q(item))) : CRect();
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const
{
    if (flags)
        *flags = TVHT_NOWHERE;
    auto* t = dynamic_cast<TreeWidget*>(GetWidget());
    if (!t)
        return nullptr;
    QTreeWidgetItem* item = t->ItemAt(pt.ToQt());
    if (!item)
        return nullptr;
    if (flags) {
        const QRect image = t->ImageRect(item);
        const QRect cell = t->CellRect(item);
        if (image.contains(pt.ToQt()))
            *flags = TVHT_ONITEMICON;
        else if (pt.x < cell.left())
            *flags = TVHT_ONITEMINDENT;
        else
            *flags = TVHT_ONITEMLABEL;
    }
    return H(item);
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    return (t && t->topLevelItemCount() > 0) ? H(t->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return item ? H(Q(item)->parent()) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    if (!item)
        return GetRootItem();
    return Q(item)->childCount() > 0 ? H(Q(item)->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    QTreeWidgetItem* q = Q(item);
    if (QTreeWidgetItem* p = q->parent()) {
        const int i = p->indexOfChild(q);
        return i + 1 < p->childCount() ? H(p->child(i + 1)) : nullptr;
    }
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!t)
        return nullptr;
    const int i = t->indexOfTopLevelItem(q);
    return (i >= 0 && i + 1 < t->topLevelItemCount()) ? H(t->topLevelItem(i + 1)) : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    return (item && Q(item)->childCount() > 0) ? TRUE : FALSE;
}

int CTreeCtrl::GetCount() const
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!t)
        return 0;
    int n = 0;
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        ++n;
    return n;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    if (!item || !GetWidget())
        return FALSE;
    ++m_silent;
    Q(item)->setExpanded(code == TVE_EXPAND);
    --m_silent;
    return TRUE;
}

BOOL CTreeCtrl::IsExpanded(HTREEITEM item) const
{
    return (item && Q(item)->isExpanded()) ? TRUE : FALSE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!t)
        return FALSE;
    if (!item) {
        t->clearSelection();
        return TRUE;
    }
    t->setCurrentItem(Q(item));
    return TRUE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return m_selected;
}

void CTreeCtrl::ApplyDropLook(HTREEITEM item, bool on)
{
    QWidget* w = GetWidget();
    if (!item || !w)
        return;
    Q(item)->setBackground(0, on ? w->palette().brush(QPalette::Highlight) : QBrush());
    Q(item)->setForeground(0, on ? w->palette().brush(QPalette::HighlightedText) : QBrush());
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item)
{
    if (!GetWidget())
        return FALSE;
    ApplyDropLook(m_drop, false);
    m_drop = item;
    ApplyDropLook(m_drop, true);
    return TRUE;
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM item)
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!t || !item)
        return FALSE;
    t->scrollToItem(Q(item), QAbstractItemView::PositionAtTop);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    return t ? H(t->itemAt(1, 1)) : nullptr;
}

void CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    if (auto* t = qobject_cast<QTreeWidget*>(GetWidget()); t && item)
        t->scrollToItem(Q(item));
}

void CTreeCtrl::NotifyParent(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem)
{
    CWnd* p = GetParent();
    if (!p)
        return;
    NMTREEVIEW nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = code;
    nm.action = action;
    nm.itemOld.hItem = oldItem;
    nm.itemOld.lParam = GetItemData(oldItem);
    nm.itemNew.hItem = newItem;
    nm.itemNew.lParam = GetItemData(newItem);
    p->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&nm));
}

void CTreeCtrl::OnUserExpanded(HTREEITEM item)
{
    if (m_silent == 0)
        NotifyParent(TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, item);
}

void CTreeCtrl::OnSelectionChanged()
{
    auto* t = qobject_cast<QTreeWidget*>(GetWidget());
    if (!t)
        return;
    const QList<QTreeWidgetItem*> sel = t->selectedItems();
    const HTREEITEM now = sel.isEmpty() ? nullptr : H(sel.front());
    if (now == m_selected)
        return;
    const HTREEITEM old = m_selected;
    m_selected = now;
    NotifyParent(TVN_SELCHANGED, m_byMouse ? TVC_BYMOUSE : TVC_UNKNOWN, old, now);
}
