#pragma once

#include <QPointer>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/OptionTreeItem.h"

// Edit row options.
constexpr DWORD OT_EDIT_READONLY = 0x100;
constexpr DWORD OT_EDIT_NUMERICAL = 0x200;
constexpr DWORD OT_EDIT_PASSWORD = 0x400;
// What is typed shows in upper case at once (codes the receiver reads so).
constexpr DWORD OT_EDIT_UPPERCASE = 0x800;
constexpr DWORD OT_EDIT_MULTILINE = 0x40000;
// Extra window style: Enter stays in a multi-line field.
constexpr DWORD ES_WANTRETURN = 0x1000;

// A text or number row, single- or multi-line, read-only or masked.
class COptionTreeItemEdit : public CEditEx, public COptionTreeItem
{
public:
    COptionTreeItemEdit();
    ~COptionTreeItemEdit() override;

    // Replaces any window; nonzero when made, 0 outside a tree.
    BOOL CreateEditItem(DWORD dwOptions, DWORD dwAddStyle, int maxLength = 0);
    QString GetEditText() const;
    void SetEditText(const QString& text);
    // 0 when there is no window or the text does not start with a number;
    // ok, when given, tells that case from a real 0.
    int GetEditInt(bool* ok = nullptr) const;
    double GetEditDouble(bool* ok = nullptr) const;
    void SetEditInt(int value);
    void SetEditDouble(double value, int decimals);
    DWORD GetEditOptions() const { return m_dwOptions; }
    BOOL HasFocus() const { return m_bFocus; }
    // What the row shows for the text: masked rows one "*" a character.
    QString GetShownText() const;

    void DrawValue(CDC* pDC, const CRect& rcValue) override;
    void Activate() override;
    void Refresh() override;
    void Move() override;
    void Hide() override;
    void DestroyItemWindow() override;
    void Deactivate() override;

    // Handles a key press of the field; true when it went to the row list
    // instead.
    bool ForwardKey(UINT key, UINT flags);

private:
    friend class EditRowWatch;
    void OnSetFocusWnd();
    void OnKillFocusWnd();

    DWORD m_dwOptions = 0;
    DWORD m_dwAddStyle = 0;
    BOOL m_bFocus = FALSE;
    QPointer<QObject> m_pWatch;
};
