/*
 * Presents a QTreeWidget as a flat list addressed by row and column numbers. ListWidget is the Qt
 * side and turns clicks into calls of NotifyParent, which sends them to the parent window as
 * WM_NOTIFY. The methods that read or change the list fetch the tree through T() on entry; without
 * a widget they change nothing, and those with a result return -1, 0, FALSE or an empty text.
 */
#include "platform/mfc/ListCtrl.h"
#include "platform/mfc/WidgetHooks.h"

#include <QHeaderView>
#include <QTreeWidget>

class ListWidget : public HookedWidget<QTreeWidget>
{
public:
    ListWidget(CListCtrl* owner, QWidget* parent) : HookedWidget<QTreeWidget>(owner, parent), m_list(owner)
    {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        // QTreeWidget starts with one column; with none, the first InsertColumn makes column 0.
        setColumnCount(0);
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
            if (m_list)
                m_list->NotifyParent(NM_CLICK, indexOfTopLevelItem(item), column);
        });
        connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
            if (m_list)
                m_list->NotifyParent(NM_DBLCLK, indexOfTopLevelItem(item), column);
        });
    }
    void Detach() override
    {
        // From here on the click handlers, which test m_list, no longer reach the owner.
        m_list = nullptr;
        HookedWidget<QTreeWidget>::Detach();
    }

protected:
    void paintEvent(QPaintEvent* e) override { QTreeWidget::paintEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Looked up before the base call, which emits itemClicked: a handler may change the rows
        // there, and the same click would then pass for a miss and be reported twice.
        const bool onItem = itemAt(e->position().toPoint()) != nullptr;
        HookedWidget<QTreeWidget>::mouseReleaseEvent(e);
        // A click beside the rows still tells the parent, with no item.
        if (!onItem && m_list && e->button() == Qt::LeftButton)
            m_list->NotifyParent(NM_CLICK, -1, 0);
    }

private:
    CListCtrl* m_list;
};

namespace {

// Null when there is no widget or it is not a tree, so callers test the result.
QTreeWidget* T(const CWnd* w)
{
    return qobject_cast<QTreeWidget*>(w->GetWidget());
}

} // namespace

QWidget* CListCtrl::CreateWidget(QWidget* parent)
{
    return new ListWidget(this, parent);
}

// Columns are added at the end of the tree, so headings and widths are saved, shifted in the
// copies and written back. With widths 50 and 80, inserting width 30 at column 1 gives 50, 30, 80.
// A column past the end is appended, and the return value is the place really used.
int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width)
{
    QTreeWidget* t = T(this);
    if (!t || column < 0)
        return -1;
    const int n = t->columnCount();
    column = qMin(column, n);
    QStringList headings;
    for (int i = 0; i < n; ++i)
        headings << t->headerItem()->text(i);
    std::vector<int> widths;
    for (int i = 0; i < n; ++i)
        widths.push_back(t->columnWidth(i));
    headings.insert(column, heading);
    widths.insert(widths.begin() + column, width);
    t->setColumnCount(n + 1);
    t->setHeaderLabels(headings);
    for (int i = 0; i <= n; ++i) {
        // A negative width, the default argument, leaves the column as Qt sized it.
        if (widths[size_t(i)] >= 0)
            t->setColumnWidth(i, widths[size_t(i)]);
    }
    t->headerItem()->setTextAlignment(column, format == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
    return column;
}

void CListCtrl::SetHeaderVisible(bool visible)
{
    if (QTreeWidget* t = T(this))
        t->setHeaderHidden(!visible);
}

int CListCtrl::GetColumnCount() const
{
    QTreeWidget* t = T(this);
    return t ? t->columnCount() : 0;
}

QString CListCtrl::GetColumnHeading(int column) const
{
    QTreeWidget* t = T(this);
    return (t && column >= 0 && column < t->columnCount()) ? t->headerItem()->text(column) : QString();
}

int CListCtrl::GetColumnWidth(int column) const
{
    QTreeWidget* t = T(this);
    return (t && column >= 0 && column < t->columnCount()) ? t->columnWidth(column) : 0;
}

int CListCtrl::InsertItem(int index, const QString& text)
{
    QTreeWidget* t = T(this);
    if (!t)
        return -1;
    // Out-of-range positions are clamped: with 3 rows, 10 becomes 3 and -1 becomes 0. Callers need
    // the returned index for SetItemText.
    index = qBound(0, index, t->topLevelItemCount());
    auto* item = new QTreeWidgetItem(QStringList{text});
    t->insertTopLevelItem(index, item);
    return index;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const QString& text)
{
    QTreeWidget* t = T(this);
    // Column 0 is accepted even before a column exists, as InsertItem stores its text there too.
    if (!t || item < 0 || item >= t->topLevelItemCount() || subItem < 0 || subItem >= qMax(1, t->columnCount()))
        return FALSE;
    t->topLevelItem(item)->setText(subItem, text);
    return TRUE;
}

QString CListCtrl::GetItemText(int item, int subItem) const
{
    QTreeWidget* t = T(this);
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return QString();
    return t->topLevelItem(item)->text(subItem);
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* t = T(this);
    return t ? t->topLevelItemCount() : 0;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* t = T(this);
    if (!t)
        return FALSE;
    // takeTopLevelItem hands the row to the caller, hence the delete.
    while (t->topLevelItemCount() > 0)
        delete t->takeTopLevelItem(t->topLevelItemCount() - 1);
    return TRUE;
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    QTreeWidget* t = T(this);
    if (!t || !(flags & LVNI_SELECTED))
        return -1;
    // The search begins after start: -1 looks from row 0, 2 from row 3.
    for (int i = qMax(0, start + 1); i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    QTreeWidget* t = T(this);
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return FALSE;
    // In single selection, making a row current also selects it and deselects the previous one.
    // Without LVIS_SELECTED in mask nothing changes, and the result is still TRUE.
    if (mask & LVIS_SELECTED) {
        if (state & LVIS_SELECTED)
            t->setCurrentItem(t->topLevelItem(item));
        else
            t->topLevelItem(item)->setSelected(false);
    }
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL /*partialOk*/)
{
    QTreeWidget* t = T(this);
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return FALSE;
    t->scrollToItem(t->topLevelItem(item));
    return TRUE;
}

void CListCtrl::NotifyParent(UINT code, int item, int subItem)
{
    CWnd* p = GetParent();
    if (!p)
        return;
    // The record lives on the stack, so a receiver must copy what it wants to keep.
    NMITEMACTIVATE nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = subItem;
    p->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&nm));
}
