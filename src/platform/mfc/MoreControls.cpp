/*
 * Gives MFC-style controls a Qt body: check box, radio button, progress bar, multi-line edit,
 * combo box and list box. CreateWidget builds the Qt widget, and the other methods reach it
 * through GetWidget and qobject_cast; those that need it do nothing or return an empty, zero or
 * error value while there is none. User actions travel the other way: a Qt signal or an overridden
 * event becomes WM_COMMAND to the parent, with the control's id in the low word and the
 * notification code in the high word. The combo and list widgets point back to their control until
 * Detach clears the pointer.
 */
#include "platform/mfc/MoreControls.h"
#include "platform/mfc/WidgetHooks.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextCursor>

QWidget* CCheckBox::CreateWidget(QWidget* parent)
{
    auto* b = new QCheckBox(parent);
    // Qt emits clicked after it has toggled the box, and not for setChecked. The parent can thus
    // read the new state with GetCheck while it handles BN_CLICKED, and SetCheck sends it nothing.
    QObject::connect(b, &QCheckBox::clicked, b, [this] {
        if (CWnd* p = GetParent())
            p->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), BN_CLICKED), LPARAM(GetSafeHwnd()));
    });
    return b;
}

// Any nonzero state checks the box, so SetCheck(2) reads back as 1 from GetCheck.
void CCheckBox::SetCheck(int state)
{
    if (auto* b = qobject_cast<QCheckBox*>(GetWidget()))
        b->setChecked(state != 0);
}

int CCheckBox::GetCheck() const
{
    auto* b = qobject_cast<QCheckBox*>(GetWidget());
    return (b && b->isChecked()) ? 1 : 0;
}

void CCheckBox::SetWindowText(const QString& text)
{
    if (auto* b = qobject_cast<QCheckBox*>(GetWidget()))
        b->setText(text);
}

QString CCheckBox::GetWindowText() const
{
    auto* b = qobject_cast<QCheckBox*>(GetWidget());
    return b ? b->text() : QString();
}

QWidget* CRadioButton::CreateWidget(QWidget* parent)
{
    auto* b = new QRadioButton(parent);
    // With Qt's auto-exclusion on, sibling buttons would clear each other and setChecked(false)
    // would be refused on the checked one, so SetCheck(0) could not leave a group empty.
    b->setAutoExclusive(false);
    QObject::connect(b, &QRadioButton::clicked, b, [this] {
        if (CWnd* p = GetParent())
            p->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), BN_CLICKED), LPARAM(GetSafeHwnd()));
    });
    return b;
}

void CRadioButton::SetCheck(int on)
{
    if (auto* b = qobject_cast<QRadioButton*>(GetWidget()))
        b->setChecked(on != 0);
}

int CRadioButton::GetCheck() const
{
    auto* b = qobject_cast<QRadioButton*>(GetWidget());
    return b && b->isChecked() ? 1 : 0;
}

void CRadioButton::SetWindowText(const QString& text)
{
    if (auto* b = qobject_cast<QRadioButton*>(GetWidget()))
        b->setText(text);
}

QString CRadioButton::GetWindowText() const
{
    auto* b = qobject_cast<QRadioButton*>(GetWidget());
    return b ? b->text() : QString();
}

QWidget* CProgressCtrl::CreateWidget(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    // The range goes in before the value because QProgressBar ignores a value outside its range:
    // with a range of 0 to 500, a position of 300 would be dropped against Qt's default 0 to 100.
    bar->setRange(m_lower, m_upper);
    bar->setValue(m_pos);
    return bar;
}

void CProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    if (auto* bar = qobject_cast<QProgressBar*>(GetWidget()))
        bar->setRange(lower, upper);
}

// The position lives in m_pos, so it can be set and read before there is a widget; CreateWidget
// passes it on later.
int CProgressCtrl::SetPos(int pos)
{
    const int old = m_pos;
    m_pos = pos;
    if (auto* bar = qobject_cast<QProgressBar*>(GetWidget()))
        bar->setValue(pos);
    return old;
}

int CProgressCtrl::GetPos() const
{
    return m_pos;
}

QWidget* CMultiLineEdit::CreateWidget(QWidget* parent)
{
    auto* e = new QPlainTextEdit(parent);
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    e->setMaximumBlockCount(m_maxLines);
    return e;
}

void CMultiLineEdit::SetWindowText(const QString& text)
{
    if (auto* e = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        QString plain = text;
        // The longest sequence must go first. If CR LF were replaced before CR CR LF, the CR left
        // over from the latter would become a line feed of its own and one break would turn into
        // two.
        plain.replace("\r\r\n", "\n").replace("\r\n", "\n").replace('\r', '\n');
        e->setPlainText(plain);
    }
}

QString CMultiLineEdit::GetWindowText() const
{
    auto* e = qobject_cast<QPlainTextEdit*>(GetWidget());
    // Qt parts lines with a single line feed, while callers get CR LF. SetWindowText turns that
    // back, so text read here can be set again without gaining lines.
    return e ? e->toPlainText().replace('\n', "\r\n") : QString();
}

void CMultiLineEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* e = qobject_cast<QPlainTextEdit*>(GetWidget()))
        e->setReadOnly(readOnly != FALSE);
}

void CMultiLineEdit::AppendLine(const QString& line)
{
    if (auto* e = qobject_cast<QPlainTextEdit*>(GetWidget()))
        e->appendPlainText(line);
}

void CMultiLineEdit::SetMaxLines(int lines)
{
    // A negative count becomes 0, which Qt also reads as no limit. The member keeps the cap for a
    // widget created later.
    m_maxLines = lines > 0 ? lines : 0;
    if (auto* e = qobject_cast<QPlainTextEdit*>(GetWidget()))
        e->setMaximumBlockCount(m_maxLines);
}

int CMultiLineEdit::GetLineCount() const
{
    // Counts blocks, not the rows that wrapping makes of them. An empty document still has one
    // block, so an empty field gives 1, and 0 means there is no widget.
    auto* e = qobject_cast<QPlainTextEdit*>(GetWidget());
    return e ? e->blockCount() : 0;
}

void CMultiLineEdit::ScrollToEnd()
{
    if (auto* e = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        // This moves the text cursor as well as the view, so a selection in the field is dropped.
        e->moveCursor(QTextCursor::End);
        e->ensureCursorVisible();
    }
}

// Qt side of the combo box: it reports popup and focus events through its CComboBox, whose private
// Notify and m_topIndex it reaches as a friend. m_owner is borrowed, and once Detach has cleared
// it the widget acts as a plain QComboBox.
class ComboWidget : public QComboBox, public CWndHookTarget
{
public:
    ComboWidget(CComboBox* owner, QWidget* parent) : QComboBox(parent), m_owner(owner) {}
    void Detach() override { m_owner = nullptr; }
    void showPopup() override
    {
        if (!m_owner) {
            QComboBox::showPopup();
            return;
        }
        // The parent and OnDropDown get their turn before the base call, so that entries they add
        // are in the list when it opens.
        m_owner->Notify(CBN_DROPDOWN);
        m_owner->OnDropDown();
        QComboBox::showPopup();
        // Scrolling has to follow the base call, which opens the list at the current entry and
        // would undo an earlier scroll. With m_topIndex at 0, Qt's own placement stands.
        if (m_owner->m_topIndex > 0 && view())
            view()->scrollTo(model()->index(m_owner->m_topIndex, 0), QAbstractItemView::PositionAtTop);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        if (m_owner)
            m_owner->Notify(CBN_SETFOCUS);
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // A combo being destroyed hides its list: nobody is left to tell.
        if (m_owner)
            m_owner->Notify(CBN_CLOSEUP);
    }

private:
    CComboBox* m_owner;
};

QWidget* CComboBox::CreateWidget(QWidget* parent)
{
    auto* c = new ComboWidget(this, parent);
    c->setEditable(m_editable);
    // One blank entry for each stored number gives the new widget the same indices as m_data.
    for (size_t i = 0; i < m_data.size(); ++i)
        c->addItem(QString());
    // Qt emits activated for the user's choice, even of the entry already shown, but not for
    // setCurrentIndex; SetCurSel therefore sends no CBN_SELCHANGE.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [this](int) { Notify(CBN_SELCHANGE); });
    return c;
}

void CComboBox::Notify(WORD code)
{
    // For a control id of 1001 (0x3E9), CBN_CLOSEUP makes the first parameter 0x000803E9.
    if (CWnd* p = GetParent())
        p->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), code), LPARAM(GetSafeHwnd()));
}

// The text lives in the widget and the number in m_data under the same index, so code that adds,
// inserts or deletes an entry must change both. A new entry starts with the number 0.
int CComboBox::AddString(const QString& text)
{
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    if (!c)
        return CB_ERR;
    c->addItem(text);
    m_data.push_back(0);
    return c->count() - 1;
}

int CComboBox::GetCount() const
{
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    return c ? c->count() : 0;
}

int CComboBox::SetItemData(int index, std::intptr_t data)
{
    if (index < 0 || index >= int(m_data.size()))
        return CB_ERR;
    m_data[size_t(index)] = data;
    return 0;
}

// Reads m_data alone and needs no widget. CB_ERR is -1, so a stored -1 looks the same as a bad
// index.
std::intptr_t CComboBox::GetItemData(int index) const
{
    if (index < 0 || index >= int(m_data.size()))
        return CB_ERR;
    return m_data[size_t(index)];
}

int CComboBox::GetCurSel() const
{
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    return (c && c->currentIndex() >= 0) ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    if (!c)
        return CB_ERR;
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

QString CComboBox::GetLBText(int index) const
{
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    return (c && index >= 0 && index < c->count()) ? c->itemText(index) : QString();
}

int CComboBox::InsertString(int index, const QString& text)
{
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    if (!c)
        return CB_ERR;
    // An index past the end appends just as -1 does: with 3 entries, 7 becomes 3. This must happen
    // before m_data is touched, since begin() + 7 would lie outside the vector.
    if (index < 0 || index > c->count())
        index = c->count();
    c->insertItem(index, text);
    m_data.insert(m_data.begin() + index, 0);
    return index;
}

int CComboBox::DeleteString(int index)
{
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    if (!c || index < 0 || index >= c->count())
        return CB_ERR;
    c->removeItem(index);
    m_data.erase(m_data.begin() + index);
    return c->count();
}

int CComboBox::FindStringExact(int start, const QString& text) const
{
    const int count = GetCount();
    for (int k = 1; k <= count; ++k) {
        // Goes round once and tries start itself last: with 3 entries and start 1 the order is 2,
        // 0, 1. A negative start counts as -1, so the first try is 0. With no entries the loop is
        // not entered, so there is no division by zero.
        const int i = ((start < 0 ? -1 : start) + k) % count;
        if (GetLBText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return CB_ERR;
}

void CComboBox::ResetContent()
{
    if (auto* c = qobject_cast<QComboBox*>(GetWidget()))
        c->clear();
    m_data.clear();
}

int CComboBox::SetTopIndex(int index)
{
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    // Remembered for the next showPopup; a list that is already open is scrolled at once.
    m_topIndex = index;
    if (auto* c = qobject_cast<QComboBox*>(GetWidget()); c && c->view() && c->view()->isVisible())
        c->view()->scrollTo(c->model()->index(index, 0), QAbstractItemView::PositionAtTop);
    return 0;
}

CRect CComboBox::GetDroppedControlRect() const
{
    QWidget* w = GetWidget();
    if (!w)
        return CRect();
    // Until PlaceWindow has stored a height, m_fullHeight is 0 and the box's own height is used.
    const int h = m_fullHeight > 0 ? m_fullHeight : w->height();
    return CRect(w->x(), w->y(), w->x() + w->width(), w->y() + h);
}

void CComboBox::PlaceWindow(int x, int y, int cx, int cy)
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    m_fullHeight = cy;
    // The box takes its natural height and the rest of cy is shared out as rows. With cy 120, a
    // size hint of 24 and a font height of 14, the box is 24 and a row 16, so (120 - 24) / 16
    // shows 6 rows. When nothing is left over, one row remains.
    const int box = qMin(cy, w->sizeHint().height());
    w->setGeometry(x, y, cx, box);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int row = qMax(1, c->fontMetrics().height() + 2);
        c->setMaxVisibleItems(qMax(1, (cy - box) / row));
    }
}

void CComboBox::ShowDropDown(BOOL show)
{
    // Both calls are virtual and land in ComboWidget, so opening or closing from code sends the
    // same notifications as the user's tap.
    if (auto* c = qobject_cast<QComboBox*>(GetWidget())) {
        if (show)
            c->showPopup();
        else
            c->hidePopup();
    }
}

// Qt side of the list box: passes focus changes to its CListBox after Qt has handled them. As in
// ComboWidget, the pointer is borrowed and events after Detach stay within Qt.
class ListBoxWidget : public QListWidget, public CWndHookTarget
{
public:
    ListBoxWidget(CListBox* owner, QWidget* parent) : QListWidget(parent), m_owner(owner) {}
    void Detach() override { m_owner = nullptr; }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QListWidget::focusInEvent(e);
        if (m_owner)
            m_owner->Notify(LBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QListWidget::focusOutEvent(e);
        if (m_owner)
            m_owner->Notify(LBN_KILLFOCUS);
    }

private:
    CListBox* m_owner;
};

QWidget* CListBox::CreateWidget(QWidget* parent)
{
    auto* l = new ListBoxWidget(this, parent);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the user's choices are announced, as the framework does.
    QObject::connect(l, &QListWidget::itemClicked, l, [this](QListWidgetItem*) { Notify(LBN_SELCHANGE); });
    // Activation brings in the keyboard, such as Enter on the current entry, which itemClicked
    // does not report.
    QObject::connect(l, &QListWidget::itemActivated, l, [this](QListWidgetItem*) { Notify(LBN_SELCHANGE); });
    return l;
}

void CListBox::Notify(WORD code)
{
    if (CWnd* p = GetParent())
        p->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), code), LPARAM(GetSafeHwnd()));
}

int CListBox::AddString(const QString& text)
{
    auto* l = qobject_cast<QListWidget*>(GetWidget());
    if (!l)
        return LB_ERR;
    l->addItem(text);
    return l->count() - 1;
}

int CListBox::GetCount() const
{
    auto* l = qobject_cast<QListWidget*>(GetWidget());
    return l ? l->count() : 0;
}

QString CListBox::GetText(int index) const
{
    auto* l = qobject_cast<QListWidget*>(GetWidget());
    return (l && index >= 0 && index < l->count()) ? l->item(index)->text() : QString();
}

void CListBox::ResetContent()
{
    if (auto* l = qobject_cast<QListWidget*>(GetWidget()))
        l->clear();
}

int CListBox::GetCurSel() const
{
    auto* l = qobject_cast<QListWidget*>(GetWidget());
    if (!l)
        return LB_ERR;
    // Asks for the selection, not the current row, because Qt can have a current row that is not
    // selected.
    const QList<QListWidgetItem*> chosen = l->selectedItems();
    return chosen.isEmpty() ? LB_ERR : l->row(chosen.front());
}

int CListBox::SetCurSel(int index)
{
    auto* l = qobject_cast<QListWidget*>(GetWidget());
    if (!l)
        return LB_ERR;
    if (index < 0 || index >= l->count()) {
        l->clearSelection();
        // Qt keeps the current row apart from the selection, so it is reset as well.
        l->setCurrentRow(-1, QItemSelectionModel::Clear);
        return LB_ERR;
    }
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::FindString(int start, const QString& prefix) const
{
    const int n = GetCount();
    if (n == 0)
        return LB_ERR;
    // With 4 entries and start 3, first is 4 and the modulo below brings it to 0; with start 1 the
    // order is 2, 3, 0, 1. A start outside the list begins at the top.
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (GetText(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return LB_ERR;
}

int CListBox::SetTopIndex(int index)
{
    auto* l = qobject_cast<QListWidget*>(GetWidget());
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    // Scrolls at once and stores nothing, unlike the combo box. Qt stops at the end of the list,
    // so GetTopIndex may then give a smaller row.
    l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

int CListBox::GetTopIndex() const
{
    auto* l = qobject_cast<QListWidget*>(GetWidget());
    if (!l || l->count() == 0)
        return LB_ERR;
    // The top row is the one under a point just inside the viewport's corner; 0 is returned when
    // no row lies there.
    const QModelIndex top = l->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}
