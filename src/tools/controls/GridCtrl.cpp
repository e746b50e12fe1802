/*
 * Implements a spreadsheet-like grid control on top of a Qt table view. CGridCtrl keeps the cells,
 * counts, colours and column widths; GridModel reads them for the view, GridDelegate makes the
 * in-place editors, and GridView ties the two to the window's lifetime. Two coordinate systems
 * meet here: grid rows and columns count the header cells, model indexes do not, so HeaderRows()
 * and HeaderCols() are added or subtracted at each crossing. An edit runs through BeginEdit, where
 * the parent may refuse it, and then CommitEdit, which stores the text and notifies the parent. In
 * virtual mode no cells are stored and a callback supplies what is shown.
 */
#include "tools/controls/GridCtrl.h"

#include <cmath>
#include <typeinfo>

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QModelRoleDataSpan>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "platform/mfc/WidgetHooks.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/ResImage.h"
#include "tools/units/CPntNames.h"

namespace {

// Used for painting and by GetItemFormat for a cell without a format of its own, so the two agree.
constexpr UINT kDefaultFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr COLORREF kFixedBack = RGB(212, 208, 200);

} // namespace

// The grid's cells as the view sees them: the first fixed row and column
// are the view's headers (they stay in place while the cells scroll), the
// rest are the model's rows and columns.
class GridModel : public QAbstractTableModel
{
public:
    // The view is the parent and owns the model. The grid pointer is borrowed and goes null
    // through Detach, which is why the methods that read the grid test it first.
    explicit GridModel(CGridCtrl* grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A table's cells have no children, so a valid parent gives 0. The count is computed from
        // the grid at each call: with 10 grid rows and one header row the view sees 9.
        return parent.isValid() || !m_grid ? 0 : qMax(0, m_grid->GetRowCount() - m_grid->HeaderRows());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_grid ? 0 : qMax(0, m_grid->GetColumnCount() - m_grid->HeaderCols());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Single-role requests go through multiData, so both ways of asking give the same answer.
        QModelRoleData one(role);
        multiData(index, QModelRoleDataSpan(one));
        return one.data();
    }

    // One look-up per cell and paint, whatever the number of roles asked.
    void multiData(const QModelIndex& index, QModelRoleDataSpan span) const override
    {
        // The caller may reuse one span for several cells. A role that gets no value below has to
        // come back empty, otherwise the image or colour of the cell before would show up here.
        for (QModelRoleData& d : span)
            d.clearData();
        if (!m_grid || !index.isValid())
            return;
        const int row = index.row() + m_grid->HeaderRows();
        const int col = index.column() + m_grid->HeaderCols();
        // The grid changes its counts before it resets the model, so an index from the older,
        // larger size can still arrive here.
        if (row >= m_grid->GetRowCount() || col >= m_grid->GetColumnCount())
            return;
        Fill(row, col, span);
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (!m_grid)
            return QVariant();
        // A column header is the grid cell in row 0 and a row header is the cell in column 0. With
        // one header row and one header column, horizontal section 2 shows cell (0, 3) and
        // vertical section 2 shows cell (3, 0).
        const int row = o == Qt::Horizontal ? 0 : section + m_grid->HeaderRows();
        const int col = o == Qt::Horizontal ? section + m_grid->HeaderCols() : 0;
        if ((o == Qt::Horizontal && !m_grid->HeaderRows()) || (o == Qt::Vertical && !m_grid->HeaderCols())
            || row >= m_grid->GetRowCount() || col >= m_grid->GetColumnCount())
            return QVariant();
        QModelRoleData one(role);
        Fill(row, col, QModelRoleDataSpan(one));
        return one.data();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!m_grid || !index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const int row = index.row() + m_grid->HeaderRows();
        const int col = index.column() + m_grid->HeaderCols();
        // A check cell is made checkable instead of editable, so a tap toggles it and no text
        // editor opens over it. A virtual grid has no cell object, the cast gives null, and its
        // cells count as editable text.
        if (m_grid->IsCellEditable(row, col)) {
            if (dynamic_cast<const CGridCellCheck*>(m_grid->GetCell(row, col)))
                f |= Qt::ItemIsUserCheckable;
            else
                f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!m_grid || !index.isValid())
            return false;
        const int row = index.row() + m_grid->HeaderRows();
        const int col = index.column() + m_grid->HeaderCols();
        if (role == Qt::CheckStateRole) {
            auto* check = dynamic_cast<CGridCellCheck*>(m_grid->GetCell(row, col));
            // BeginEdit has to come before SetCheck: if the parent refuses, the box keeps its old
            // state. The commit then passes the cell's own text back, so the parent gets the same
            // end-of-edit notification as for a text cell.
            if (!check || !m_grid->BeginEdit(row, col))
                return false;
            check->SetCheck(value.toInt() == Qt::Checked);
            m_grid->CommitEdit(row, col, check->GetText(), -1);
            return true;
        }
        if (role != Qt::EditRole)
            return false;
        m_grid->CommitEdit(row, col, value.toString(), -1);
        return true;
    }

    // After this the model reports 0 rows and 0 columns and answers requests with empty values.
    void Detach() { m_grid = nullptr; }
    void ResetAll()
    {
        beginResetModel();
        endResetModel();
    }
    void Changed(int modelRow, int modelCol)
    {
        const QModelIndex i = index(modelRow, modelCol);
        emit dataChanged(i, i);
    }
    void AllChanged()
    {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    }
    // The apply function must change the grid's row count, and it must do so between the begin and
    // end calls: rowCount reads the grid directly, and Qt expects the old count before and the new
    // count after. Compared with a full reset, this keeps the selection and focus cell.
    void InsertRowAt(int modelRow, const std::function<void()>& apply)
    {
        beginInsertRows(QModelIndex(), modelRow, modelRow);
        apply();
        endInsertRows();
    }
    void RemoveRowAt(int modelRow, const std::function<void()>& apply)
    {
        beginRemoveRows(QModelIndex(), modelRow, modelRow);
        apply();
        endRemoveRows();
    }
    // Rows move to new places: persistent indexes (selection, focus cell)
    // follow their rows.
    void Reorder(const std::vector<int>& newOfOld, const std::function<void()>& apply)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        apply();
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from) {
            const int r = i.row();
            to.push_back(r >= 0 && r < int(newOfOld.size()) ? index(newOfOld[size_t(r)], i.column()) : i);
        }
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    void Fill(int row, int col, QModelRoleDataSpan span) const
    {
        GV_DISPINFO info;
        info.row = row;
        info.col = col;
        // DisplayCell gives null for a virtual grid, and then the callback fills the info. In a
        // normal grid an empty slot gives a shared blank cell, so painting creates no cells.
        const CGridCell* cell = m_grid->DisplayCell(row, col);
        if (cell) {
            info.text = cell->GetText();
            info.image = cell->GetImage();
            info.data = cell->GetData();
        } else {
            m_grid->FillDisplay(row, col, info);
        }
        const bool fixed = row < m_grid->GetFixedRowCount() || col < m_grid->GetFixedColumnCount();
        for (QModelRoleData& d : span) {
            switch (d.role()) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                d.setData(info.text);
                break;
            case Qt::DecorationRole:
                if (info.image >= 0 && m_grid->GetImageList()) {
                    const QPixmap p = m_grid->GetImageList()->Get(info.image);
                    if (!p.isNull())
                        d.setData(p);
                }
                break;
            // CLR_DEFAULT leaves the role empty, and the view then paints its own background.
            case Qt::BackgroundRole: {
                const COLORREF c = m_grid->CellBack(row, col);
                if (c != CLR_DEFAULT)
                    d.setData(QBrush(ColorFromRef(c)));
                break;
            }
            case Qt::ForegroundRole:
                // Text colour comes from a stored cell, so the cells of a virtual grid keep the
                // view's colour.
                if (cell && cell->GetTextClr() != CLR_DEFAULT)
                    d.setData(QBrush(ColorFromRef(cell->GetTextClr())));
                break;
            case Qt::TextAlignmentRole:
                d.setData(QVariant::fromValue(AlignmentFromFormat(cell && cell->HasFormat() ? cell->GetFormat() : kDefaultFormat)));
                break;
            case Qt::CheckStateRole:
                // A check cell in a fixed row or column shows no box, which matches IsCellEditable
                // refusing edits there.
                if (auto* check = dynamic_cast<const CGridCellCheck*>(cell); check && !fixed)
                    d.setData(check->GetCheck() ? Qt::Checked : Qt::Unchecked);
                break;
            default:
                break;
            }
        }
    }

    CGridCtrl* m_grid;
};

namespace {

// In-place editors: a line edit with the cell's edit settings, or a
// drop-down list for combo cells.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(CGridCtrl* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}
    void Detach() { m_grid = nullptr; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (!m_grid)
            return nullptr;
        const int row = index.row() + m_grid->HeaderRows();
        const int col = index.column() + m_grid->HeaderCols();
        // A null editor tells the view to open nothing, so a refusal by the parent ends the edit
        // here. The cell is fetched after this call, so options or edit flags the parent sets
        // while handling the notification already apply to this editor.
        if (!m_grid->BeginEdit(row, col))
            return nullptr;
        const CGridCell* cell = m_grid->GetCell(row, col);
        if (auto* combo = dynamic_cast<const CGridCellCombo*>(cell)) {
            auto* box = new QComboBox(parent);
            box->setEditable(combo->GetStyle() == CBS_DROPDOWN);
            // The options go in unsorted and in order, so an index in the box is also the index
            // GetOptionData expects.
            box->addItems(combo->GetOptions());
            return box;
        }
        auto* edit = new QLineEdit(parent);
        CEditEx::ApplyEntryStyle(edit, cell ? cell->GetEditFlags() : 0);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The lookup is exact and case-sensitive. Text outside the list can be shown as it
            // stands in an editable box.
            const int i = box->findText(text);
            if (i >= 0)
                box->setCurrentIndex(i);
            else if (box->isEditable())
                box->setEditText(text);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(text);
            const CGridCell* cell = m_grid ? m_grid->GetCell(index.row() + m_grid->HeaderRows(), index.column() + m_grid->HeaderCols()) : nullptr;
            // A cell that asks for no selection gets the caret at the end of its text, so that
            // typing appends instead of replacing. Without a cell object, as in a virtual grid,
            // the whole text is selected.
            if (!cell || cell->GetEditSelectAll())
                edit->selectAll();
            else
                edit->end(false);
        }
    }

    // The two known editors bypass the model's setData and call CommitEdit directly, because
    // setData carries a text but no option index, and the index is needed to give a combo cell its
    // option's data.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (!m_grid)
            return;
        const int row = index.row() + m_grid->HeaderRows();
        const int col = index.column() + m_grid->HeaderCols();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // In an editable box the current index may not belong to the typed text, so the text
            // is looked up again. Free text outside the list gives -1, and CommitEdit then leaves
            // the cell's data alone.
            m_grid->CommitEdit(row, col, box->currentText(), box->isEditable() ? box->findText(box->currentText()) : box->currentIndex());
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            m_grid->CommitEdit(row, col, edit->text(), -1);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    CGridCtrl* m_grid;
};

// The view's corner above the fixed column; it shows the text of cell (0, 0).
QWidget* CornerOf(QTableView* view)
{
    // Qt offers no accessor for the corner button, so it is found by its base class among the
    // view's direct children. Cell editors are children of the viewport and cannot be mistaken for
    // it. Callers handle a null result.
    for (QObject* child : view->children())
        if (child->inherits("QAbstractButton"))
            return static_cast<QWidget*>(child);
    return nullptr;
}

// The Qt view behind the grid. It passes Detach on to the model and the delegate, which hold the
// same borrowed grid pointer, and paints the corner cell.
class GridView : public QTableView, public CWndHookTarget
{
public:
    GridView(CGridCtrl* grid, QWidget* parent) : QTableView(parent), m_grid(grid)
    {
        // Both headers of the view meet in a corner that the table view
        // leaves blank; the grid's top-left fixed cell belongs there.
        if (QWidget* corner = CornerOf(this))
            corner->installEventFilter(this);
    }
    // The view's state() is protected, so EditCell and EndEditing ask through this method.
    bool IsEditing() const { return state() == EditingState; }
    void Detach() override
    {
        // Model and delegate are detached along with the view; a late paint or editor event would
        // otherwise reach a grid that is gone.
        if (auto* m = dynamic_cast<GridModel*>(model()))
            m->Detach();
        if (auto* d = dynamic_cast<GridDelegate*>(itemDelegate()))
            d->Detach();
        m_grid = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events other than a paint of the corner pass through untouched. Without both a header
        // row and a header column there is no corner cell to draw.
        if (event->type() != QEvent::Paint || !m_grid || m_grid->HeaderRows() == 0 || m_grid->HeaderCols() == 0
            || watched != CornerOf(this))
            return QTableView::eventFilter(watched, event);
        auto* corner = static_cast<QWidget*>(watched);
        GV_DISPINFO info;
        info.row = 0;
        info.col = 0;
        if (const CGridCell* cell = m_grid->DisplayCell(0, 0))
            info.text = cell->GetText();
        else
            m_grid->FillDisplay(0, 0, info);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = info.text;
        option.textAlignment = Qt::AlignCenter;
        // The corner is a disabled button; its text must not look greyed.
        option.state |= QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Active);
        QPainter painter(corner);
        corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        // Returning true stops the button's own painting, which would cover the text just drawn.
        return true;
    }

private:
    CGridCtrl* m_grid;
};

} // namespace

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
{
    // The fixed counts are stored first because the two setters below raise their argument to
    // them: with cols 0 and fixedCols 1 the grid gets one column.
    m_fixedRows = qMax(0, fixedRows);
    m_fixedCols = qMax(0, fixedCols);
    SetColumnCount(qMax(cols, m_fixedCols));
    SetRowCount(qMax(rows, m_fixedRows));
}

CGridCtrl::~CGridCtrl()
{
    // The window is destroyed here and not left to the base destructor, because the view's signals
    // call back into members that no longer exist by then.
    DestroyWindow();
}

QWidget* CGridCtrl::CreateWidget(QWidget* parent)
{
    auto* view = new GridView(this, parent);
    // The view owns both the model and the delegate, and m_model is a plain pointer to an object
    // that lives as long as the view.
    m_model = new GridModel(this, view);
    view->setModel(m_model);
    view->setItemDelegate(new GridDelegate(this, view));
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Small minimums let the program's sizes take effect as given: a column can be set to width 0
    // and so hidden, and a row can be as low as 4 pixels.
    view->verticalHeader()->setMinimumSectionSize(4);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->verticalHeader()->setHighlightSections(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view is the context object of these connections, so they end with it. The lambdas turn
    // model positions into grid positions before passing them on.
    QObject::connect(view, &QTableView::clicked, view, [this](const QModelIndex& i) {
        OnViewClicked(i.row() + HeaderRows(), i.column() + HeaderCols(), false);
    });
    QObject::connect(view, &QTableView::doubleClicked, view, [this](const QModelIndex& i) {
        OnViewClicked(i.row() + HeaderRows(), i.column() + HeaderCols(), true);
    });
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view, [this](int s) {
        // A column header reports grid row 0, which lies in the fixed rows, and that is how
        // OnViewClicked recognises a click that may sort.
        OnViewClicked(0, s + HeaderCols(), false);
    });
    QObject::connect(view->verticalHeader(), &QHeaderView::sectionClicked, view, [this](int s) {
        OnViewClicked(s + HeaderRows(), 0, false);
    });
    // This must come after setModel, which gives the view a new selection model. The signal also
    // follows SetFocusCell, so a focus change made by the program notifies the parent as well;
    // clearing the focus gives an invalid index and sends nothing.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [this](const QModelIndex& i) {
        if (i.isValid())
            NotifyParent(GVN_SELCHANGED, i.row() + HeaderRows(), i.column() + HeaderCols());
    });
    return view;
}

BOOL CGridCtrl::Create(CWnd* pParent, const CRect& rect, UINT nID, const QString& text)
{
    if (!CWnd::Create(pParent, rect, nID, text))
        return FALSE;
    // Modes and column widths set before the window existed were just stored; this puts them on
    // the new view.
    ApplyHeaders();
    return TRUE;
}

QTableView* CGridCtrl::GetView() const
{
    // Null until the window is created. Callers test for that, so the grid can be filled and
    // configured beforehand.
    return qobject_cast<QTableView*>(GetWidget());
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A posted Enter ends the keypad's edit of the focus cell.
    if (message == WM_KEYDOWN && wParam == 0x0D) {
        // The marker is cleared and the edit marked as ended before EndEditing, which does nothing
        // if no in-place editor is open, as when the keypad wrote the cell directly.
        if (m_keypadMarker) {
            m_keypadMarker = false;
            m_editEnded = true;
        }
        EndEditing();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- size ----

void CGridCtrl::Reset()
{
    // A model reset drops the selection and the focus cell. Column sections that are new to the
    // view start at Qt's default width, so ApplyHeaders has to follow and put the stored widths
    // back.
    if (m_model)
        m_model->ResetAll();
    ApplyHeaders();
}

BOOL CGridCtrl::SetRowCount(int rows)
{
    // The count cannot fall below the fixed rows, so SetRowCount(0) keeps the headings.
    rows = qMax(rows, m_fixedRows);
    if (rows < 0)
        return FALSE;
    m_rows = rows;
    if (!m_virtual) {
        const size_t old = m_cells.size();
        m_cells.resize(size_t(rows));
        // The rows a refill takes are the ones it emptied, in their order,
        // their cells emptied in place: a new cell for each would come from
        // wherever memory was freed last, and the rows shown one after the
        // other would lie anywhere in it.
        size_t k = 0;
        for (size_t r = old; r < m_cells.size(); ++r) {
            if (k < m_spare.size()) {
                Row& row = m_spare[k++];
                row.resize(size_t(m_cols));
                for (auto& cell : row) {
                    // A plain cell is overwritten with a blank one and keeps its memory. The exact
                    // type is compared because a combo or check cell must not come back in a
                    // refilled row; such a cell is dropped and the slot starts empty.
                    if (cell && typeid(*cell) == typeid(CGridCell))
                        *cell = CGridCell();
                    else
                        cell.reset();
                }
                m_cells[r] = std::move(row);
            } else {
                m_cells[r].resize(size_t(m_cols));
            }
        }
    }
    // Spare rows serve one refill. Those not taken are freed here, which is why DeleteNonFixedRows
    // sets m_spare after calling this method.
    m_spare.clear();
    Reset();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int cols)
{
    m_spare.clear();
    cols = qMax(cols, m_fixedCols);
    if (cols < 0)
        return FALSE;
    m_cols = cols;
    if (!m_virtual) {
        for (Row& r : m_cells)
            r.resize(size_t(cols));
    }
    // The width list is kept at one entry per column, new ones at 64, because other methods index
    // it by column without a further check.
    m_colWidths.resize(size_t(cols), 64);
    Reset();
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0)
        return FALSE;
    m_fixedRows = rows;
    // Rows are added when there are fewer than the new fixed count, and SetRowCount then does the
    // reset.
    if (m_rows < rows)
        return SetRowCount(rows);
    Reset();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int cols)
{
    if (cols < 0)
        return FALSE;
    m_fixedCols = cols;
    if (m_cols < cols)
        return SetColumnCount(cols);
    Reset();
    return TRUE;
}

int CGridCtrl::InsertRow(const QString& heading, int before)
{
    m_spare.clear();
    if (m_virtual || m_cols <= 0)
        return -1;
    // A negative position or one past the end appends. With 5 rows, -1 and 9 both insert at 5, and
    // that index is returned.
    const int at = (before < 0 || before > m_rows) ? m_rows : qMax(before, 0);
    auto apply = [&] {
        Row row;
        row.resize(static_cast<size_t>(m_cols));
        m_cells.insert(m_cells.begin() + at, std::move(row));
        ++m_rows;
        // The text is set after the count has grown, since GetCell rejects a row beyond m_rows. A
        // null heading leaves the slot empty, while an empty but non-null one creates a cell.
        if (!heading.isNull())
            SetItemText(at, 0, heading);
    };
    // A body row is announced as an insertion, so selection and focus stay with their rows. A row
    // that becomes a header is not a model row and needs the full reset.
    if (m_model && at >= HeaderRows())
        m_model->InsertRowAt(at - HeaderRows(), apply);
    else {
        apply();
        Reset();
    }
    return at;
}

int CGridCtrl::InsertColumn(const QString& heading, UINT format, int before)
{
    m_spare.clear();
    if (m_virtual)
        return -1;
    const int at = (before < 0 || before > m_cols) ? m_cols : before;
    // The new slots are null and get a cell when one is first asked for. A heading goes into row
    // 0, if there is a row at all.
    for (Row& r : m_cells)
        r.insert(r.begin() + at, nullptr);
    m_colWidths.insert(m_colWidths.begin() + at, 64);
    ++m_cols;
    if (m_rows > 0) {
        SetItemText(0, at, heading);
        SetItemFormat(0, at, format);
    }
    Reset();
    return at;
}

BOOL CGridCtrl::DeleteRow(int row)
{
    m_spare.clear();
    if (row < 0 || row >= m_rows)
        return FALSE;
    auto apply = [&] {
        if (!m_virtual)
            m_cells.erase(m_cells.begin() + row);
        --m_rows;
        if (row < m_fixedRows)
            --m_fixedRows;
    };
    // Deleting a fixed row lowers m_fixedRows and may take away the header, which shifts the
    // model's numbering. That cannot be announced as the removal of one model row, so it takes the
    // full reset.
    if (m_model && row >= HeaderRows() && row >= m_fixedRows)
        m_model->RemoveRowAt(row - HeaderRows(), apply);
    else {
        apply();
        Reset();
    }
    return TRUE;
}

BOOL CGridCtrl::DeleteColumn(int col)
{
    m_spare.clear();
    if (col < 0 || col >= m_cols)
        return FALSE;
    // In virtual mode m_cells is empty and the loop does nothing; the width and the counts are
    // still updated.
    for (Row& r : m_cells)
        r.erase(r.begin() + col);
    m_colWidths.erase(m_colWidths.begin() + col);
    --m_cols;
    if (col < m_fixedCols)
        --m_fixedCols;
    Reset();
    return TRUE;
}

void CGridCtrl::DeleteNonFixedRows()
{
    // Kept until the next change of rows or columns, for a refill.
    std::vector<Row> spare;
    if (!m_virtual && m_cells.size() > size_t(m_fixedRows)) {
        spare.reserve(m_cells.size() - size_t(m_fixedRows));
        for (size_t r = size_t(m_fixedRows); r < m_cells.size(); ++r)
            spare.push_back(std::move(m_cells[r]));
    }
    // The rows wait in a local vector because SetRowCount clears m_spare at its end. Storing them
    // in the member before this call would lose them.
    SetRowCount(m_fixedRows);
    m_spare = std::move(spare);
}

void CGridCtrl::DeleteAllItems()
{
    m_spare.clear();
    m_cells.clear();
    m_rows = m_cols = m_fixedRows = m_fixedCols = 0;
    m_colWidths.clear();
    Reset();
}

// ---- cells ----

CGridCell* CGridCtrl::GetCell(int row, int col) const
{
    if (m_virtual || !InRange(row, col))
        return nullptr;
    // The cell is created on first access, even through this const method, so code that just reads
    // should use DisplayCell. The pointer stays good when rows are inserted or sorted, since the
    // row holds the cell by pointer, but not after ReplaceCell or the deletion of its row.
    auto& slot = const_cast<std::unique_ptr<CGridCell>&>(m_cells[size_t(row)][size_t(col)]);
    if (!slot)
        slot = std::make_unique<CGridCell>();
    return slot.get();
}

// For a position in range in a normal grid the result is not null, and several getters rely on
// that by using it without a test. The blank cell is shared by all empty slots and must not be
// written to.
const CGridCell* CGridCtrl::DisplayCell(int row, int col) const
{
    if (m_virtual || !InRange(row, col))
        return nullptr;
    const auto& slot = m_cells[size_t(row)][size_t(col)];
    if (slot)
        return slot.get();
    return &m_scratch; // an empty cell, not made just for a paint
}

void CGridCtrl::FillDisplay(int row, int col, GV_DISPINFO& info) const
{
    // Never ask the callback beyond the counts, whatever the view asks.
    if (!m_virtual || !m_callback || !InRange(row, col))
        return;
    info.row = row;
    info.col = col;
    m_callback(info);
}

bool CGridCtrl::ReplaceCell(int row, int col, std::unique_ptr<CGridCell> cell)
{
    if (m_virtual || !InRange(row, col))
        return false;
    auto& slot = m_cells[size_t(row)][size_t(col)];
    // The new cell, of which the grid takes ownership, inherits the content and look of the old
    // one, so a plain cell can be turned into a combo or check cell after it was filled. The
    // format is copied if it was set explicitly, so that the default still applies otherwise.
    if (slot) {
        cell->SetText(slot->GetText());
        cell->SetImage(slot->GetImage());
        cell->SetData(slot->GetData());
        cell->SetState(slot->GetState());
        if (slot->HasFormat())
            cell->SetFormat(slot->GetFormat());
        cell->SetBackClr(slot->GetBackClr());
        cell->SetTextClr(slot->GetTextClr());
    }
    slot = std::move(cell);
    CellChanged(row, col);
    return true;
}

void CGridCtrl::CellChanged(int row, int col)
{
    if (!m_model)
        return;
    // Header cells are outside the model, so they need the header signal. Cell (0, 0) under both
    // headers takes both branches.
    if (row < HeaderRows() || col < HeaderCols()) {
        if (row < HeaderRows())
            emit m_model->headerDataChanged(Qt::Horizontal, qMax(0, col - HeaderCols()), qMax(0, col - HeaderCols()));
        if (col < HeaderCols())
            emit m_model->headerDataChanged(Qt::Vertical, qMax(0, row - HeaderRows()), qMax(0, row - HeaderRows()));
        return;
    }
    m_model->Changed(row - HeaderRows(), col - HeaderCols());
}

BOOL CGridCtrl::SetItemText(int row, int col, const QString& text)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetText(text);
    CellChanged(row, col);
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int row, int col, QString&& text)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetText(std::move(text));
    CellChanged(row, col);
    return TRUE;
}

QString CGridCtrl::GetItemText(int row, int col) const
{
    if (!InRange(row, col))
        return QString();
    if (m_virtual) {
        GV_DISPINFO info;
        FillDisplay(row, col, info);
        return info.text;
    }
    return DisplayCell(row, col)->GetText();
}

BOOL CGridCtrl::SetItemImage(int row, int col, int image)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetImage(image);
    CellChanged(row, col);
    return TRUE;
}

int CGridCtrl::GetItemImage(int row, int col) const
{
    if (!InRange(row, col))
        return -1;
    if (m_virtual) {
        GV_DISPINFO info;
        FillDisplay(row, col, info);
        return info.image;
    }
    return DisplayCell(row, col)->GetImage();
}

BOOL CGridCtrl::SetItemData(int row, int col, LPARAM data)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    // No repaint is requested, as the data number is not part of what the view draws.
    c->SetData(data);
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int row, int col) const
{
    if (!InRange(row, col))
        return 0;
    if (m_virtual) {
        GV_DISPINFO info;
        FillDisplay(row, col, info);
        return info.data;
    }
    return DisplayCell(row, col)->GetData();
}

BOOL CGridCtrl::SetItemState(int row, int col, UINT state)
{
    if (!InRange(row, col))
        return FALSE;
    // Selection and focus live in the view's selection model, so their bits are removed before
    // storing: READONLY with SELECTED, 0x000A, is kept as 0x0008. GetItemState adds them back from
    // the view, so they cannot go stale.
    if (CGridCell* c = GetCell(row, col))
        c->SetState(state & ~UINT(GVIS_SELECTED | GVIS_FOCUSED));
    QTableView* v = GetView();
    if (v && row >= HeaderRows() && col >= HeaderCols()) {
        const QModelIndex i = m_model->index(row - HeaderRows(), col - HeaderCols());
        const bool want = (state & GVIS_SELECTED) != 0;
        if (v->selectionModel()->isSelected(i) != want)
            v->selectionModel()->select(i, want ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
        // Setting the bit moves the focus cell here without touching the selection. Leaving the
        // bit out does not take the focus away.
        if (state & GVIS_FOCUSED)
            v->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    CellChanged(row, col);
    return TRUE;
}

UINT CGridCtrl::GetItemState(int row, int col) const
{
    if (!InRange(row, col))
        return 0;
    UINT state = m_virtual ? 0 : DisplayCell(row, col)->GetState();
    if (row < m_fixedRows || col < m_fixedCols)
        state |= GVIS_FIXED;
    if (IsCellSelected(row, col))
        state |= GVIS_SELECTED;
    if (GetFocusCell() == CCellID(row, col))
        state |= GVIS_FOCUSED;
    return state;
}

BOOL CGridCtrl::SetItemFormat(int row, int col, UINT format)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetFormat(format);
    CellChanged(row, col);
    return TRUE;
}

UINT CGridCtrl::GetItemFormat(int row, int col) const
{
    const CGridCell* c = DisplayCell(row, col);
    return (c && c->HasFormat()) ? c->GetFormat() : kDefaultFormat;
}

BOOL CGridCtrl::SetItemBkColour(int row, int col, COLORREF c)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return FALSE;
    cell->SetBackClr(c);
    CellChanged(row, col);
    return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int row, int col, COLORREF c)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell)
        return FALSE;
    cell->SetTextClr(c);
    CellChanged(row, col);
    return TRUE;
}

BOOL CGridCtrl::SetItemEditEx(int row, int col, UINT editFlags, int selectAll)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetEditEx(editFlags, selectAll);
    return TRUE;
}

COLORREF CGridCtrl::CellBack(int row, int col) const
{
    const CGridCell* c = DisplayCell(row, col);
    // The first match wins: the cell's own colour, the fixed colour, the row bands, then the
    // grid's colour, which may itself be CLR_DEFAULT. Bands count from the first body row, so with
    // one fixed row, row 1 is even and row 2 is odd.
    if (c && c->GetBackClr() != CLR_DEFAULT)
        return c->GetBackClr();
    if (row < m_fixedRows || col < m_fixedCols)
        return m_fixedBk != CLR_DEFAULT ? m_fixedBk : kFixedBack;
    if (m_rowColours)
        return ((row - m_fixedRows) % 2) ? m_odd : m_even;
    return m_gridBk;
}

void CGridCtrl::SetImageList(const CImageList* list)
{
    // The grid keeps a pointer to the list, so the list must stay alive as long as cells are
    // painted from it.
    m_imageList = list;
    Refresh();
}

// ---- modes ----

void CGridCtrl::ApplyMode()
{
    QTableView* v = GetView();
    // Without a view the setters have still stored their flags, and Create applies them through
    // ApplyHeaders.
    if (!v)
        return;
    v->setSelectionBehavior(m_listMode ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    v->setSelectionMode(m_singleRow ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(m_editable ? (QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                     | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed)
                                  : QAbstractItemView::NoEditTriggers);
}

void CGridCtrl::ApplyHeaders()
{
    QTableView* v = GetView();
    if (!v)
        return;
    ApplyMode();
    v->horizontalHeader()->setVisible(HeaderRows() > 0);
    v->verticalHeader()->setVisible(HeaderCols() > 0);
    if (QWidget* corner = CornerOf(v))
        corner->update();
    if (m_defaultRowHeight > 0)
        v->verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    for (int c = 0; c < m_cols; ++c) {
        const int w = m_colWidths[size_t(c)];
        if (c < HeaderCols())
            v->verticalHeader()->setFixedWidth(w);
        else
            v->setColumnWidth(c - HeaderCols(), w);
    }
}

void CGridCtrl::SetListMode(BOOL on)
{
    m_listMode = on != FALSE;
    ApplyMode();
}

void CGridCtrl::SetSingleRowSelection(BOOL on)
{
    m_singleRow = on != FALSE;
    ApplyMode();
}

void CGridCtrl::SetEditable(BOOL on)
{
    m_editable = on != FALSE;
    ApplyMode();
}

BOOL CGridCtrl::SetCellReadOnly(int row, int col, BOOL readOnly, COLORREF back)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetState(readOnly ? (c->GetState() | GVIS_READONLY) : (c->GetState() & ~UINT(GVIS_READONLY)));
    // CLR_DEFAULT means that the background stays as it is. Making a cell writable again therefore
    // does not undo a colour given earlier; the caller passes the one it wants.
    if (back != CLR_DEFAULT)
        c->SetBackClr(back);
    CellChanged(row, col);
    return TRUE;
}

// The common gate for editors, check boxes, EditCell and the keypad. A virtual grid has no state
// per cell, so there the editable flag and the fixed area decide alone, and the parent can still
// refuse in BeginEdit.
bool CGridCtrl::IsCellEditable(int row, int col) const
{
    if (!m_editable || !InRange(row, col) || row < m_fixedRows || col < m_fixedCols)
        return false;
    if (m_virtual)
        return true;
    return (DisplayCell(row, col)->GetState() & GVIS_READONLY) == 0;
}

void CGridCtrl::SetRowColors(COLORREF even, COLORREF odd)
{
    m_rowColours = true;
    m_even = even;
    m_odd = odd;
    Refresh();
}

void CGridCtrl::SetVirtualMode(BOOL on)
{
    m_spare.clear();
    // Stored cells are dropped in both directions, also when the mode does not change, so a normal
    // grid has to be filled again after this call. Counts and widths are kept.
    m_virtual = on != FALSE;
    if (m_virtual) {
        m_cells.clear();
        m_cells.shrink_to_fit();
    } else {
        m_cells.clear();
        m_cells.resize(static_cast<size_t>(m_rows));
        for (Row& r : m_cells)
            r.resize(size_t(m_cols));
    }
    Reset();
}

// ---- sizes ----

BOOL CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rows || height < 0)
        return FALSE;
    QTableView* v = GetView();
    if (!v)
        return TRUE;
    if (row < HeaderRows())
        v->horizontalHeader()->setFixedHeight(height);
    else
        v->verticalHeader()->resizeSection(row - HeaderRows(), height);
    return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const
{
    QTableView* v = GetView();
    if (!v || row < 0 || row >= m_rows)
        return 0;
    if (row < HeaderRows())
        return v->horizontalHeader()->height();
    return v->rowHeight(row - HeaderRows());
}

void CGridCtrl::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    if (QTableView* v = GetView())
        v->verticalHeader()->setDefaultSectionSize(height);
}

BOOL CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_cols || width < 0)
        return FALSE;
    // Stored even without a view, so that widths set before creation survive and ApplyHeaders can
    // restore them after a reset.
    m_colWidths[size_t(col)] = width;
    if (QTableView* v = GetView()) {
        if (col < HeaderCols())
            v->verticalHeader()->setFixedWidth(width);
        else
            v->setColumnWidth(col - HeaderCols(), width);
    }
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    if (col < 0 || col >= m_cols)
        return 0;
    return m_colWidths[size_t(col)];
}

void CGridCtrl::AutoSizeColumns()
{
    QTableView* v = GetView();
    if (!v || m_virtual)
        return;
    const QFontMetrics fm(v->font());
    for (int c = 0; c < m_cols; ++c) {
        // Each column gets at least 8 pixels. A cell needs its text width plus 10, and the image
        // width plus 4 more if it shows one: a 50-pixel text with a 16-pixel image asks for 80.
        int w = 8;
        for (int r = 0; r < m_rows; ++r) {
            const CGridCell* cell = DisplayCell(r, c);
            int cw = fm.horizontalAdvance(cell->GetText()) + 10;
            if (cell->GetImage() >= 0 && m_imageList)
                cw += m_imageList->GetImageSize().width() + 4;
            w = qMax(w, cw);
        }
        SetColumnWidth(c, w);
    }
}

namespace {
// The width the columns share: the cells' viewport plus the fixed column.
int AvailableWidth(QTableView* v, bool fixedColumn)
{
    return v->viewport()->width() + (fixedColumn ? v->verticalHeader()->width() : 0);
}
} // namespace

void CGridCtrl::ExpandColumnsToFit()
{
    QTableView* v = GetView();
    if (!v || m_cols <= 0)
        return;
    const int avail = AvailableWidth(v, HeaderCols() > 0);
    const int total = std::accumulate(m_colWidths.begin(), m_colWidths.end(), 0);
    // Widths that are all zero give no proportions to scale by, so the space is shared out
    // equally.
    if (total <= 0) {
        for (int c = 0; c < m_cols; ++c)
            SetColumnWidth(c, avail / m_cols);
        return;
    }
    if (total >= avail)
        return;
    int used = 0;
    for (int c = 0; c < m_cols - 1; ++c) {
        // Widths grow in proportion and the last column takes the rounding remainder. Widths 50,
        // 50 and 100 in 301 pixels become 75, 75 and 151. The 64-bit product keeps the
        // multiplication from overflowing.
        const int w = int(qint64(m_colWidths[size_t(c)]) * avail / total);
        SetColumnWidth(c, w);
        used += w;
    }
    SetColumnWidth(m_cols - 1, avail - used);
}

void CGridCtrl::ExpandLastColumn()
{
    QTableView* v = GetView();
    if (!v || m_cols <= 0)
        return;
    const int avail = AvailableWidth(v, HeaderCols() > 0);
    int others = 0;
    for (int c = 0; c < m_cols - 1; ++c)
        others += m_colWidths[size_t(c)];
    // The last column is widened here but not narrowed, so columns that already overflow keep
    // their widths and the view scrolls.
    if (avail - others > m_colWidths.back())
        SetColumnWidth(m_cols - 1, avail - others);
}

// ---- selection ----

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL, BOOL selectCells)
{
    QTableView* v = GetView();
    if (!v)
        return;
    QItemSelectionModel* sel = v->selectionModel();
    // Fixed cells are never selected: a range on the header alone selects nothing.
    const int r0 = qMax(minRow, HeaderRows()) - HeaderRows();
    // With one header row, a range of rows 0 to 0 gives a first model row of 0 and a last one of
    // -1, which is empty and clears the selection. Negative starts, as for "no range", do the
    // same.
    const int c0 = qMax(minCol, HeaderCols()) - HeaderCols();
    const int r1 = qMin(maxRow, m_rows - 1) - HeaderRows();
    const int c1 = qMin(maxCol, m_cols - 1) - HeaderCols();
    if (!selectCells || minRow < 0 || minCol < 0 || r1 < r0 || c1 < c0) {
        sel->clearSelection();
        return;
    }
    const QItemSelection range(m_model->index(r0, c0), m_model->index(r1, c1));
    sel->select(range, QItemSelectionModel::ClearAndSelect);
}

CCellRange CGridCtrl::GetSelectedRange() const
{
    QTableView* v = GetView();
    if (!v)
        return CCellRange();
    const QItemSelection s = v->selectionModel()->selection();
    if (s.isEmpty())
        return CCellRange();
    // The result is the rectangle around all selected parts: with rows 2 and 5 selected it runs
    // from 2 to 5 and includes rows that are not selected. Use IsCellSelected to test a single
    // cell.
    int r0 = INT_MAX, c0 = INT_MAX, r1 = -1, c1 = -1;
    for (const QItemSelectionRange& r : s) {
        r0 = qMin(r0, r.top());
        c0 = qMin(c0, r.left());
        r1 = qMax(r1, r.bottom());
        c1 = qMax(c1, r.right());
    }
    return CCellRange(r0 + HeaderRows(), c0 + HeaderCols(), r1 + HeaderRows(), c1 + HeaderCols());
}

int CGridCtrl::GetSelectedCount() const
{
    QTableView* v = GetView();
    if (!v)
        return 0;
    int n = 0;
    // This counts cells, not rows: one selected row with 4 body columns gives 4.
    for (const QItemSelectionRange& r : v->selectionModel()->selection())
        n += r.width() * r.height();
    return n;
}

bool CGridCtrl::IsCellSelected(int row, int col) const
{
    QTableView* v = GetView();
    if (!v || row < HeaderRows() || col < HeaderCols() || !InRange(row, col))
        return false;
    return v->selectionModel()->isSelected(m_model->index(row - HeaderRows(), col - HeaderCols()));
}

void CGridCtrl::SetFocusCell(int row, int col)
{
    QTableView* v = GetView();
    if (!v)
        return;
    // A position outside the grid or on a header removes the focus, so SetFocusCell(-1, -1) is a
    // way to clear it.
    if (!InRange(row, col) || row < HeaderRows() || col < HeaderCols()) {
        v->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    v->selectionModel()->setCurrentIndex(m_model->index(row - HeaderRows(), col - HeaderCols()), QItemSelectionModel::NoUpdate);
}

CCellID CGridCtrl::GetFocusCell() const
{
    QTableView* v = GetView();
    if (!v)
        return CCellID();
    const QModelIndex i = v->selectionModel()->currentIndex();
    return i.isValid() ? CCellID(i.row() + HeaderRows(), i.column() + HeaderCols()) : CCellID();
}

void CGridCtrl::EnsureVisible(int row, int col)
{
    QTableView* v = GetView();
    if (!v || !InRange(qMax(row, 0), qMax(col, 0)))
        return;
    // A negative or header position is moved to the first body row or column, so passing -1 for
    // the column brings the row into view at the left edge.
    const int r = qMax(row, HeaderRows()) - HeaderRows();
    const int c = qMax(col, HeaderCols()) - HeaderCols();
    if (r < m_model->rowCount() && c < m_model->columnCount())
        v->scrollTo(m_model->index(r, c));
}

CCellRange CGridCtrl::GetVisibleNonFixedCellRange() const
{
    QTableView* v = GetView();
    if (!v || m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return CCellRange();
    const QRect vp = v->viewport()->rect();
    // rowAt and columnAt give -1 where there is no cell. At the top this means nothing is visible;
    // at the bottom or right the cells end before the viewport does, so the last row or column is
    // the limit.
    int r0 = v->rowAt(0);
    int r1 = v->rowAt(vp.height() - 1);
    int c0 = v->columnAt(0);
    int c1 = v->columnAt(vp.width() - 1);
    if (r0 < 0)
        return CCellRange();
    if (r1 < 0)
        r1 = m_model->rowCount() - 1;
    if (c0 < 0)
        c0 = 0;
    if (c1 < 0)
        c1 = m_model->columnCount() - 1;
    return CCellRange(r0 + HeaderRows(), c0 + HeaderCols(), r1 + HeaderRows(), c1 + HeaderCols());
}

// ---- sorting ----

BOOL CGridCtrl::SortItems(int col, BOOL ascending, LPARAM data)
{
    return SortItems(m_compare ? m_compare : pfnCellTextCompare, col, ascending, data);
}

BOOL CGridCtrl::SortItems(PFNGRIDCOMPARE fn, int col, BOOL ascending, LPARAM data)
{
    // A virtual grid's order is its callback's business.
    if (m_virtual || !fn || col < 0 || col >= m_cols)
        return FALSE;
    // Remembered even when there is nothing to sort, so that the next click on the same heading
    // turns the direction round.
    m_sortColumn = col;
    m_sortAscending = ascending;
    const int first = m_fixedRows;
    const int n = m_rows - first;
    if (n <= 1)
        return TRUE;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    auto cellOf = [&](int i) { return DisplayCell(first + i, col); };
    bool inOrder = false;
    // The comparison function is recognised by its address. A change to pfnCellNumericCompare must
    // be made in this branch too, because the function itself is not called here.
    if (fn == pfnCellNumericCompare) {
        // The number of each cell read once, not at every comparison: the
        // same comparisons of the same values, so the same order.
        std::vector<double> key(static_cast<size_t>(n));
        std::vector<char> has(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const CGridCell* c = cellOf(i);
            has[size_t(i)] = c != nullptr;
            key[size_t(i)] = c ? cellNumber(c) : 0.0;
        }
        auto less = [&](int a, int b) { return has[size_t(a)] && has[size_t(b)] && key[size_t(a)] < key[size_t(b)]; };
        // Rows already in order (a list filled in its order) stay as they
        // are, as the stable sort would leave them. Only where the numbers
        // are in an order at all: a cell not a number ("nan") is neither
        // before nor after any other, and the sort may still move the rest.
        inOrder = true;
        for (int i = 0; i < n && inOrder; ++i)
            inOrder = has[size_t(i)] && !std::isnan(key[size_t(i)])
                      && (i == 0 || (ascending ? !less(i, i - 1) : !less(i - 1, i)));
        // A descending sort swaps the arguments instead of reversing the result, so rows with
        // equal values keep their order in both directions.
        if (!inOrder)
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return ascending ? less(a, b) : less(b, a); });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return ascending ? fn(cellOf(a), cellOf(b), data) < 0 : fn(cellOf(b), cellOf(a), data) < 0;
        });
    }
    // Model rows: the header row is not one of them.
    const int modelFirst = first - HeaderRows();
    std::vector<int> newOfOld(size_t(qMax(0, m_rows - HeaderRows())));
    std::iota(newOfOld.begin(), newOfOld.end(), 0);
    // order gives the old row for each new place and newOfOld is its inverse. Values 30, 10, 20
    // sorted ascending give order {1, 2, 0} and newOfOld {2, 0, 1}. Fixed rows below the header
    // are model rows as well and keep the identity entry set above.
    for (int k = 0; k < n; ++k)
        newOfOld[size_t(modelFirst + order[size_t(k)])] = modelFirst + k;
    auto apply = [&] {
        if (inOrder)
            return;
        std::vector<Row> sorted;
        // The rows are moved out completely before any is moved back; writing them straight to
        // their new places would overwrite rows still to be read. Whole rows move, so the cell
        // objects themselves are not copied.
        sorted.reserve(size_t(n));
        for (int k = 0; k < n; ++k)
            sorted.push_back(std::move(m_cells[size_t(first + order[size_t(k)])]));
        for (int k = 0; k < n; ++k)
            m_cells[size_t(first + k)] = std::move(sorted[size_t(k)]);
    };
    if (m_model)
        m_model->Reorder(newOfOld, apply);
    else
        apply();
    return TRUE;
}

int CGridCtrl::pfnCellTextCompare(const CGridCell* a, const CGridCell* b, LPARAM)
{
    if (!a || !b)
        return 0;
    const int c = a->GetText().compare(b->GetText(), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CGridCtrl::pfnCellTextCaseCompare(const CGridCell* a, const CGridCell* b, LPARAM)
{
    if (!a || !b)
        return 0;
    const int c = a->GetText().compare(b->GetText(), Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Text after the number is ignored: "12.5 m" reads as 12.5 and "abc" as 0. The decimal separator
// is that of the C locale in force. The cell must not be null, and both callers check that.
double CGridCtrl::cellNumber(const CGridCell* c)
{
    // As the C library reads them: the leading number, 0 for none.
    return std::strtod(c->GetText().toUtf8().constData(), nullptr);
}

int CGridCtrl::pfnCellNumericCompare(const CGridCell* a, const CGridCell* b, LPARAM)
{
    if (!a || !b)
        return 0;
    const double x = cellNumber(a);
    const double y = cellNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int CGridCtrl::pfnCellAlphaNumericCompare(const CGridCell* a, const CGridCell* b, LPARAM)
{
    if (!a || !b)
        return 0;
    return CPntNames::CompareNames(a->GetText(), b->GetText());
}

// ---- painting and editing ----

void CGridCtrl::Refresh()
{
    if (!m_model)
        return;
    if (QTableView* v = GetView()) {
        v->viewport()->update();
        v->horizontalHeader()->viewport()->update();
        v->verticalHeader()->viewport()->update();
        if (QWidget* corner = CornerOf(v))
            corner->update();
    }
}

void CGridCtrl::SetRedraw(BOOL allow)
{
    if (QTableView* v = GetView()) {
        // Switching updates back on is followed by a refresh, so that changes made in the meantime
        // appear.
        v->setUpdatesEnabled(allow != FALSE);
        if (allow)
            Refresh();
    }
}

BOOL CGridCtrl::EditCell(int row, int col)
{
    QTableView* v = GetView();
    if (!v || !IsCellEditable(row, col))
        return FALSE;
    const QModelIndex i = m_model->index(row - HeaderRows(), col - HeaderCols());
    v->setCurrentIndex(i);
    v->edit(i);
    // edit() starts the delegate's createEditor, in which the parent may refuse, so success is
    // read from the view's state. The cast holds because CreateWidget makes no other kind of view.
    return static_cast<GridView*>(v)->IsEditing() ? TRUE : FALSE;
}

BOOL CGridCtrl::EndEditing()
{
    QTableView* v = GetView();
    if (!v || !static_cast<GridView*>(v)->IsEditing())
        return FALSE;
    QWidget* editor = v->indexWidget(v->currentIndex());
    if (!editor)
        editor = v->focusWidget();
    // The two slots are protected in Qt and so are called by name. The commit has to come first,
    // since closing the editor throws away its text.
    if (editor && editor != v) {
        // Commits through the delegate, then closes the editor.
        QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    return TRUE;
}

BOOL CGridCtrl::SetFocusCellText(const QString& text)
{
    const CCellID focus = GetFocusCell();
    // The keypad's text goes through the same begin and commit steps as an editor's, so read-only
    // cells and the parent's refusal apply here too.
    if (!focus.IsValid() || !IsCellEditable(focus.row, focus.col) || !BeginEdit(focus.row, focus.col))
        return FALSE;
    CommitEdit(focus.row, focus.col, text, -1);
    return TRUE;
}

bool CGridCtrl::BeginEdit(int row, int col)
{
    if (!IsCellEditable(row, col))
        return false;
    // Cleared before the parent is asked, so the marker tells about this edit and not an earlier
    // one. Without a parent the edit is allowed.
    m_editEnded = false;
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = GVN_BEGINLABELEDIT;
    nm.iRow = row;
    nm.iColumn = col;
    // The parent refuses the edit with a negative result.
    if (CWnd* p = GetParent())
        return p->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&nm)) >= 0;
    return true;
}

void CGridCtrl::CommitEdit(int row, int col, const QString& text, int comboIndex)
{
    if (!InRange(row, col))
        return;
    if (!m_virtual) {
        CGridCell* c = GetCell(row, col);
        c->SetText(text);
        // Choosing an option also gives the cell that option's number. An index of -1, for free
        // text or keypad input, leaves the number as it was.
        if (auto* combo = dynamic_cast<CGridCellCombo*>(c); combo && comboIndex >= 0)
            combo->SetData(combo->GetOptionData(comboIndex));
        CellChanged(row, col);
    }
    // The text and this marker are in place before the parent is told, so its handler already
    // reads the new state.
    m_editEnded = true;
    NotifyParent(GVN_ENDLABELEDIT, row, col);
}

void CGridCtrl::NotifyParent(UINT code, int row, int col)
{
    CWnd* p = GetParent();
    if (!p)
        return;
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = col;
    // The message is sent, not posted: the structure is on the stack and is valid just for the
    // duration of this call.
    p->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&nm));
}

void CGridCtrl::OnViewClicked(int row, int col, bool doubleClick)
{
    if (!doubleClick && m_headerSort && row < m_fixedRows && col >= 0) {
        // A new column starts ascending and a repeated click on the same one reverses it. The sort
        // comes before the notification, so the parent's handler finds the rows in their new
        // order.
        const BOOL asc = (col == m_sortColumn) ? !m_sortAscending : TRUE;
        SortItems(col, asc);
    }
    NotifyParent(doubleClick ? NM_DBLCLK : NM_CLICK, row, col);
}

// ---- combo cells ----

void CGridCellCombo::AddOption(const QString& option, LPARAM data)
{
    // Both lists grow together, because an option and its number are matched by index.
    m_options.push_back(option);
    m_optionData.push_back(data);
}

LPARAM CGridCellCombo::GetOptionData(int index) const
{
    // An index out of range, including the -1 for "not in the list", gives 0.
    return (index >= 0 && index < int(m_optionData.size())) ? m_optionData[size_t(index)] : 0;
}
