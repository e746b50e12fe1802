#pragma once

#include <QString>
#include <vector>

#include "platform/mfc/Controls.h"

// Notification codes that controls send to their parent in the high word of
// a WM_COMMAND's first parameter.
constexpr WORD BN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr int CB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;
constexpr int LB_ERR = -1;

// The header of a WM_NOTIFY message; lParam points to it (or to a larger
// record that starts with it).
struct NMHDR
{
    HWND hwndFrom = HWND_NULL;
    std::uintptr_t idFrom = 0;
    UINT code = 0;
};

// Notifications that several controls send.
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);

// Check box: a click toggles it and sends BN_CLICKED to the parent.
class CCheckBox : public CWnd
{
public:
    void SetCheck(int state);
    int GetCheck() const;
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

// Radio button whose group its owner keeps (set one, clear the others), so
// that a group may show none; a click sends BN_CLICKED to the parent.
class CRadioButton : public CWnd
{
public:
    void SetCheck(int on);
    int GetCheck() const;
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

// Progress bar with a range and a position.
class CProgressCtrl : public CWnd
{
public:
    void SetRange(int lower, int upper);
    int SetPos(int pos); // the previous position
    int GetPos() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};

// Multi-line edit field; line feeds of the text are kept as line breaks.
class CMultiLineEdit : public CWnd
{
public:
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    void SetReadOnly(BOOL readOnly = TRUE);
    // Adds one line at the end without setting the whole text again; with a
    // cap the oldest lines go once there are more (0: no cap).
    void AppendLine(const QString& line);
    void SetMaxLines(int lines);
    int GetLineCount() const;
    void ScrollToEnd();

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    int m_maxLines = 0;
};

// Combo box whose entries carry a number. Indices and CB_ERR as the
// framework's. The window height given when it is placed covers the box and
// its dropped-down list, as on the device; the widget shows the box and the
// list drops down over the rest.
class CComboBox : public CWnd
{
public:
    explicit CComboBox(bool editable = false) : m_editable(editable) {}

    int AddString(const QString& text);
    int GetCount() const;
    int SetItemData(int index, std::intptr_t data);
    std::intptr_t GetItemData(int index) const;
    int GetCurSel() const;
    int SetCurSel(int index); // CB_ERR when the index is out of range (selection cleared)
    QString GetLBText(int index) const;
    // The entry at index (-1: at the end); its index, CB_ERR without a box.
    int InsertString(int index, const QString& text);
    // The count left, CB_ERR for an index outside the list.
    int DeleteString(int index);
    // The first entry after start (-1: from the top) equal to the text
    // without regard to case, wrapping round; CB_ERR when none is.
    int FindStringExact(int start, const QString& text) const;
    void ResetContent();
    int SetTopIndex(int index);
    int GetTopIndex() const { return m_topIndex; }
    bool IsEditable() const { return m_editable; }
    // The rectangle of box and dropped list in parent coordinates.
    CRect GetDroppedControlRect() const;
    // Places box and list: the height is that of both together.
    void PlaceWindow(int x, int y, int cx, int cy);
    int GetFullHeight() const { return m_fullHeight; }
    // Drops the list (as a tap on the arrow does).
    void ShowDropDown(BOOL show = TRUE);

    // The list is about to drop down; the parent has been told.
    virtual void OnDropDown() {}

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    friend class ComboWidget;
    void Notify(WORD code);
    bool m_editable;
    std::vector<std::intptr_t> m_data;
    int m_fullHeight = 0;
    int m_topIndex = 0;
};

// Single-selection list box. Indices and LB_ERR as the framework's; a
// selection made by the user sends LBN_SELCHANGE, focus changes send
// LBN_SETFOCUS and LBN_KILLFOCUS, all as WM_COMMAND to the parent.
class CListBox : public CWnd
{
public:
    int AddString(const QString& text);
    int GetCount() const;
    QString GetText(int index) const;
    void ResetContent();
    int GetCurSel() const;
    // LB_ERR for an index outside the list (the selection is cleared then).
    int SetCurSel(int index);
    // The first entry after start (-1: from the top) that begins with the
    // text, compared without regard to case, wrapping round to the top;
    // LB_ERR when none does.
    int FindString(int start, const QString& prefix) const;
    int SetTopIndex(int index);
    int GetTopIndex() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    friend class ListBoxWidget;
    void Notify(WORD code);
};
