/*
 * Runs the on-screen keypad for a grid cell or an edit field and puts the accepted text back. The
 * window is first tried as a grid, or as a child of one, and then by its class name as an edit
 * field. Both paths check that the target can be edited before the keypad opens, and both post
 * Enter rather than send it, so it is handled after this function's own steps.
 */
#include "ui/dialogs/FieldKeypad.h"

#include <QLineEdit>

#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/KeyPadDlg.h"

namespace {

constexpr UINT kKeyEnter = 0x0D;

int RunKeypad(CKeyPadDlg& dlg, const QString& text, int digitsOnly, int password, int limit)
{
    dlg.m_strText = text;
    dlg.m_bDigitsOnly = digitsOnly == 1;
    dlg.m_bPassword = password == 1;
    dlg.m_nLimitText = limit;
    return dlg.DoModal();
}

} // namespace

int RunKeypadForField(CWnd* window, int digitsOnly, int password, int limit, const std::function<bool(CWnd*)>& noEnter)
{
    if (!window)
        return 0;
    CWnd* parent = window->GetParent();
    auto* grid = dynamic_cast<CGridCtrl*>(window);
    // Focus may be in a child window of the grid, such as a cell's editor; the grid itself then
    // takes the text.
    if (!grid && parent && parent->GetClassName() == QLatin1String("MFCGridCtrl"))
        grid = dynamic_cast<CGridCtrl*>(parent);
    if (grid) {
        const CCellID cell = grid->GetFocusCell();
        if (!cell.IsValid() || !grid->IsCellEditable(cell.row, cell.col))
            return 0;
        CKeyPadDlg dlg(window);
        if (RunKeypad(dlg, grid->GetItemText(cell.row, cell.col), digitsOnly, password, limit) != IDOK)
            return 0;
        // The marker is off while text and focus change and goes back on once Enter is queued.
        grid->SetKeypadMarker(false);
        // The grid's text is its focus cell's: the keypad's text goes there.
        grid->SetFocusCellText(dlg.GetText());
        grid->SetFocus();
        grid->PostMessage(WM_KEYDOWN, kKeyEnter, 0);
        grid->SetKeypadMarker(true);
        grid->SetEditEnded(true);
        return 1;
    }
    const QString cls = window->GetClassName();
    if (cls != QLatin1String("Edit") && cls != QLatin1String("WCE_EDIT"))
        return 0;
    auto* edit = dynamic_cast<CEditEx*>(window);
    auto* line = qobject_cast<QLineEdit*>(window->GetWidget());
    if (!window->IsWindowEnabled() || (line && line->isReadOnly()) || (edit && edit->IsReadOnly()))
        return 0;
    CKeyPadDlg dlg(window);
    if (RunKeypad(dlg, window->GetWindowText(), digitsOnly, password, limit) != IDOK) {
        window->ShowWindow(SW_SHOW);
        window->SetFocus();
        return 0;
    }
    if (edit)
        edit->SetKeypadMarker(false);
    window->SetFocus();
    window->SetWindowText(dlg.GetText());
    // When noEnter claims the field, no Enter is posted and an edit field's marker stays off.
    if (!(noEnter && noEnter(window))) {
        window->PostMessage(WM_KEYDOWN, kKeyEnter, 0);
        if (edit)
            edit->SetKeypadMarker(true);
    }
    return 1;
}
