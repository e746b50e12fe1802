#pragma once

#include <QString>

#include "platform/mfc/Wnd.h"

class COptionTree;

// Check-box options of the tree's check rows.
constexpr DWORD OT_CHECKBOX_SHOWCHECK = 0x400;
constexpr DWORD OT_CHECKBOX_SHOWTEXT = 0x40000;

// The check window of a check-box row: a box and, with the text option, the
// checked or unchecked text beside it. A tap on it toggles.
class COptionTreeCheckButton : public CWnd
{
public:
    COptionTreeCheckButton();

    BOOL GetCheck() const { return m_bCheck; }
    void SetCheck(BOOL check);
    void SetCheckText(const QString& checked, const QString& unchecked);
    const QString& GetCheckedText() const { return m_strChecked; }
    const QString& GetUnCheckedText() const { return m_strUnChecked; }
    // Where a tap toggles: the box, widened to the right edge with the text.
    const CRect& GetHitRect();

    void OnPaint(CDC& dc) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The row behind the window: toggling ends the edit.
    virtual void OnToggled() {}
    // Focus changes of the window; next is the widget taking the focus.
    virtual void OnSetFocusWnd() {}
    virtual void OnKillFocusWnd(QWidget* next) { (void)next; }
    // Side of the drawn box.
    static int BoxSize();
    CRect BoxRect() const;

    QString m_strUnChecked;
    QString m_strChecked;
    BOOL m_bCheck = FALSE;
    CRect m_rcCheck;
    COptionTree* m_otCheckOption = nullptr;
    DWORD m_dwOptions = 0;

private:
    friend class CheckButtonWidget;
};
