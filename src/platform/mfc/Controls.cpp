#include "platform/mfc/Controls.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/mfc/DC.h"

QWidget* CButton::CreateWidget(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    QObject::connect(b, &QPushButton::clicked, b, [this] { Click(); });
    return b;
}

void CButton::Click()
{
    if (CWnd* p = GetParent())
        p->SendMessage(WM_COMMAND, GetDlgCtrlID(), LPARAM(GetSafeHwnd()));
}

void CButton::SetWindowText(const QString& text)
{
    if (auto* b = qobject_cast<QPushButton*>(GetWidget()))
        b->setText(text);
}

QString CButton::GetWindowText() const
{
    auto* b = qobject_cast<QPushButton*>(GetWidget());
    return b ? b->text() : QString();
}

QWidget* CStatic::CreateWidget(QWidget* parent)
{
    return new QLabel(parent);
}

void CStatic::SetWindowText(const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(GetWidget()))
        l->setText(text);
}

QString CStatic::GetWindowText() const
{
    auto* l = qobject_cast<QLabel*>(GetWidget());
    return l ? l->text() : QString();
}

void CStatic::SetTextColour(COLORREF text, COLORREF back)
{
    if (QWidget* w = GetWidget()) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, ColorFromRef(text));
        pal.setColor(QPalette::Window, ColorFromRef(back));
        w->setAutoFillBackground(true);
        w->setPalette(pal);
    }
}

namespace {

// Tells the edit field's parent that the field lost the focus (EN_KILLFOCUS),
// as the framework's edit control does.
class EditFocusWatch : public QObject
{
public:
    EditFocusWatch(CEdit* edit, QObject* parent) : QObject(parent), m_edit(edit) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut) {
            if (CWnd* p = m_edit->GetParent())
                p->SendMessage(WM_COMMAND, MAKELONG(WORD(m_edit->GetDlgCtrlID()), WORD(0x0200)), LPARAM(m_edit->GetSafeHwnd()));
        }
        return false;
    }

private:
    CEdit* m_edit;
};

} // namespace

QWidget* CEdit::CreateWidget(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->installEventFilter(new EditFocusWatch(this, e));
    return e;
}

void CEdit::SetWindowText(const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        e->setText(text);
}

QString CEdit::GetWindowText() const
{
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    return e ? e->text() : QString();
}

void CEdit::SetSel(int start, int end)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) {
        if (start == 0 && end == -1)
            e->selectAll();
        else
            e->setSelection(start, end - start);
    }
}

void CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        ShowReadOnly(e, readOnly != FALSE);
}

void CEdit::ShowReadOnly(QLineEdit* e, bool readOnly)
{
    static const char* const look = "qvReadOnlyLook";
    e->setReadOnly(readOnly);
    if (e->property(look).toBool() == readOnly)
        return;
    QPalette pal = e->palette();
    const QPalette plain = QApplication::palette(e);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, readOnly ? pal.color(g, QPalette::Window) : plain.color(g, QPalette::Base));
    e->setPalette(pal);
    e->setProperty(look, readOnly);
}

void CEdit::LimitText(int chars)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        e->setMaxLength(chars > 0 ? chars : 32767);
}
