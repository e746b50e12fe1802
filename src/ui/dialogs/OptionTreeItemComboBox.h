#pragma once

#include <QPointer>

#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/OptionTreeItem.h"

// A drop-down list row. Entries are added and read through the combo box.
class COptionTreeItemComboBox : public CComboBox, public COptionTreeItem
{
public:
    COptionTreeItemComboBox();
    ~COptionTreeItemComboBox() override;

    // Replaces any window; nonzero when made, 0 outside a tree.
    BOOL CreateComboItem(DWORD dwAddStyle);
    // Exact: the first entry whose data equals the value, else the selection
    // stays. Otherwise the nearest entry (the earlier on ties).
    void SelectByData(int value, BOOL exact);
    int GetDropWidth() const;
    BOOL HasFocus() const { return m_bFocus; }
    int GetDropDownHeight() const { return m_nDropDownHeight; }

    void DrawValue(CDC* pDC, const CRect& rcValue) override;
    void Activate() override;
    void Refresh() override;
    void Move() override;
    void Hide() override;
    void DestroyItemWindow() override;
    void Deactivate() override;

    // Notifications of the list reflected back by the row list.
    void OnReflectedCommand(WORD code);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceOnValue();
    void InstallFocusWatch();
    void OnSetFocusWnd();
    void OnKillFocusWnd();

    BOOL m_bFocus = FALSE;
    QPointer<QObject> m_pWatch;
    int m_nDropDownHeight;
    DWORD m_dwAddStyle = 0;
    friend class ComboFocusWatch;
};
