#pragma once

#include "platform/mfc/Wnd.h"

class QLineEdit;

// Push button: a click sends WM_COMMAND with the button's id to its parent.
class CButton : public CWnd
{
public:
    void Click();
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

class CStatic : public CWnd
{
public:
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    void SetTextColour(COLORREF text, COLORREF back);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

class CEdit : public CWnd
{
public:
    QString GetClassName() const override { return QStringLiteral("Edit"); }
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    void SetSel(int start, int end);
    void SetReadOnly(BOOL readOnly = TRUE);
    void LimitText(int chars);
    // A read-only field is drawn on the dialog's face, not as an entry: it
    // shows a value that is set elsewhere and takes no typing.
    static void ShowReadOnly(QLineEdit* e, bool readOnly);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};
