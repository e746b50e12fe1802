/*
 * Fills, selects and reads a drop-down list by the number stored with each entry. Selecting
 * searches those numbers and ends in SetCurSel; reading goes from the current selection back to
 * its number or text. Create has to run before any placement, because it measures the list height
 * that SetWindowPos and MoveWindow use in place of the caller's.
 */
#include "ui/dialogs/ComboEx.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <cstdlib>

int FindEntryByData(const CComboBox& combo, int value, int exact)
{
    const int count = combo.GetCount();
    int best = CB_ERR;
    std::int64_t bestDiff = 0;
    for (int i = 0; i < count; ++i) {
        const int data = int(combo.GetItemData(i));
        if (exact) {
            if (data == value)
                return i;
            continue;
        }
        // The difference of two 32-bit values can need 33 bits.
        const std::int64_t diff = std::llabs(std::int64_t(data) - std::int64_t(value));
        // Strictly smaller, so the earlier of two equally near entries stays: for value 10 and
        // entries 7 and 13 both differences are 3 and 7 wins.
        if (best < 0 || diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    return best;
}

BOOL CComboEx::Create(CWnd* pParent, const CRect& rect, UINT nID, const QString& text)
{
    if (!CComboBox::Create(pParent, CRect(), nID, text))
        return FALSE;
    // The height given at creation covers box and list, as a template's does.
    PlaceWindow(rect.left, rect.top, rect.Width(), rect.Height());
    // Zero means not measured yet, so a second Create keeps the first height.
    if (m_listHeight == 0) {
        // As the device measures it: the dropped-down rectangle plus the box.
        m_listHeight = GetDroppedControlRect().Height() + GetWindowRect().Height();
    }
    if (IsEditable()) {
        // The program's edit field becomes the box's edit part.
        auto* box = qobject_cast<QComboBox*>(GetWidget());
        if (box && m_edit.Create(this, CRect(), nID)) {
            if (auto* line = qobject_cast<QLineEdit*>(m_edit.GetWidget())) {
                // The box owns the line edit from here on, which is why the destructor has to take
                // the box down before m_edit.
                box->setLineEdit(line);
                m_edit.Init(CEditEx::StyleLimit256);
                m_editAttached = true;
            }
        }
    }
    return TRUE;
}

CComboEx::~CComboEx()
{
    // The box goes first and takes its edit part with it.
    CComboBox::DestroyWindow();
}

void CComboEx::AddItem(const QString& text, int data)
{
    const int index = AddString(text);
    if (index >= 0)
        SetItemData(index, data);
}

void CComboEx::SelectByData(int value, int exact)
{
    const int count = GetCount();
    // A single entry is selected whatever its number, even with exact set. The parent hears of it
    // as if the user had chosen it, but only once in this object's life and only when the window
    // exists.
    if (count == 1) {
        SetCurSel(0);
        if (!m_oneEntryNotified && IsCreated()) {
            m_oneEntryNotified = true;
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), CBN_SELCHANGE), LPARAM(GetSafeHwnd()));
        }
        return;
    }
    const int index = FindEntryByData(*this, value, exact);
    // Not found exactly: the selection stays.
    if (index >= 0 || !exact)
        SetCurSel(index);
}

void CComboEx::SelectByDataOrFirst(int value)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (int(GetItemData(i)) == value) {
            SetCurSel(i);
            return;
        }
    }
    SetCurSel(0);
}

int CComboEx::GetSelData() const
{
    const int sel = GetCurSel();
    // CB_ERR is also a possible item number, so a caller that stores -1 cannot tell the two apart
    // here.
    return sel < 0 ? CB_ERR : int(GetItemData(sel));
}

QString CComboEx::GetSelText() const
{
    const int sel = GetCurSel();
    return sel < 0 ? QString() : GetLBText(sel);
}

void CComboEx::SetWindowPos(int x, int y, int cx, int)
{
    PlaceWindow(x, y, cx, m_listHeight);
}

void CComboEx::MoveWindow(CRect& rect, BOOL)
{
    rect.bottom = rect.top + m_listHeight;
    PlaceWindow(rect.left, rect.top, rect.Width(), m_listHeight);
}

void CComboEx::OnDropDown()
{
    if (m_nTopOnDropDown >= 0)
        SetTopIndex(m_nTopOnDropDown);
}
