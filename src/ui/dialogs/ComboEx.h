#pragma once

#include <QString>
#include <cstdint>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"

// The entry of a combo box whose item data is value: with exact the first
// equal one, else the nearest (the earlier on ties); CB_ERR when none.
int FindEntryByData(const CComboBox& combo, int value, int exact);

// Drop-down combo box whose entries carry a number (item data) and which is
// filled, selected and read by that number. It keeps the height it had when
// it was made for every later placement, so the list always drops down to
// that size.
class CComboEx : public CComboBox
{
public:
    explicit CComboEx(bool editable = false) : CComboBox(editable) {}
    ~CComboEx() override;

    BOOL Create(CWnd* pParent, const CRect& rect, UINT nID = 0, const QString& text = QString()) override;

    void AddItem(const QString& text, int data);
    void SelectByData(int value, int exact);
    void SelectByDataOrFirst(int value);
    int GetSelData() const;
    QString GetSelText() const;
    // The framework's placement, with the height always the stored list height.
    void SetWindowPos(int x, int y, int cx, int cy);
    void MoveWindow(CRect& rect, BOOL repaint = TRUE);
    int GetListHeight() const { return m_listHeight; }
    bool IsOneEntryNotified() const { return m_oneEntryNotified; }
    bool HasEditAttached() const { return m_editAttached; }
    // The edit part of an editable combo box (not created otherwise).
    CEditEx& GetEdit() { return m_edit; }

    // Index that becomes the list's top entry when it drops down; below 0 none.
    int m_nTopOnDropDown = -1;

    void OnDropDown() override;

private:
    bool m_oneEntryNotified = false;
    bool m_editAttached = false;
    CEditEx m_edit;
    int m_listHeight = 0;
};
