#pragma once

#include "ui/dialogs/OptionTreeCheckButton.h"
#include "ui/dialogs/OptionTreeItem.h"

// A check-box row. The state lives in the check window's state field.
class COptionTreeItemCheckBox : public COptionTreeCheckButton, public COptionTreeItem
{
public:
    COptionTreeItemCheckBox();
    ~COptionTreeItemCheckBox() override;

    // Nonzero when the window was made; 0 outside a tree or when it exists.
    BOOL CreateCheckBoxItem(BOOL bChecked, DWORD dwOptions);
    BOOL HasFocus() const { return m_bFocus; }

    void DrawValue(CDC* pDC, const CRect& rcValue) override;
    void Activate() override;
    void Refresh() override;
    void Move() override;
    void Hide() override;
    void DestroyItemWindow() override;
    void Deactivate() override;

protected:
    void OnToggled() override;
    void OnSetFocusWnd() override;
    void OnKillFocusWnd(QWidget* next) override;

private:
    BOOL m_bFocus = FALSE;
};
