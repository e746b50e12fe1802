#pragma once

#include "platform/mfc/Wnd.h"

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

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};
