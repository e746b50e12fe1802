#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/mfc/DC.h"
#include "platform/mfc/WinTypes.h"

// Colour value that means "the grid's own colour".
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Cell states.
constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;

// Drop-down styles of combo cells.
constexpr DWORD CBS_DROPDOWN = 2;     // a list and free text
constexpr DWORD CBS_DROPDOWNLIST = 3; // a choice from the list only

// One cell of the grid: text, image (index into the grid's image list, -1
// none), a number for the caller, state bits, format and colours.
class CGridCell
{
public:
    virtual ~CGridCell() = default;

    void SetText(const QString& text) { m_text = text; }
    void SetText(QString&& text) { m_text = std::move(text); }
    const QString& GetText() const { return m_text; }
    void SetImage(int image) { m_image = image; }
    int GetImage() const { return m_image; }
    void SetData(LPARAM data) { m_data = data; }
    LPARAM GetData() const { return m_data; }
    void SetState(UINT state) { m_state = state; }
    UINT GetState() const { return m_state; }
    void SetFormat(UINT format) { m_format = format; m_formatSet = true; }
    UINT GetFormat() const { return m_format; }
    bool HasFormat() const { return m_formatSet; }
    void SetBackClr(COLORREF c) { m_bk = c; }
    COLORREF GetBackClr() const { return m_bk; }
    void SetTextClr(COLORREF c) { m_fg = c; }
    COLORREF GetTextClr() const { return m_fg; }
    // In-place edit settings: edit-field flags and whether editing starts
    // with the whole text selected.
    void SetEditEx(UINT flags, int selectAll) { m_editFlags = flags; m_selectAll = selectAll; }
    UINT GetEditFlags() const { return m_editFlags; }
    int GetEditSelectAll() const { return m_selectAll; }

private:
    QString m_text;
    int m_image = -1;
    LPARAM m_data = 0;
    UINT m_state = 0;
    UINT m_format = 0;
    bool m_formatSet = false;
    COLORREF m_bk = CLR_DEFAULT;
    COLORREF m_fg = CLR_DEFAULT;
    UINT m_editFlags = 0;
    int m_selectAll = 1;
};

// A cell edited through a drop-down list.
class CGridCellCombo : public CGridCell
{
public:
    void SetOptions(const QStringList& options) { m_options = options; m_optionData.assign(size_t(options.size()), 0); }
    // An option with a number for the caller (the cell's data when chosen).
    void AddOption(const QString& option, LPARAM data);
    const QStringList& GetOptions() const { return m_options; }
    LPARAM GetOptionData(int index) const;
    // The index of the cell's text among the options, -1 when none.
    int GetCurSel() const { return int(m_options.indexOf(GetText())); }
    void SetStyle(DWORD style) { m_style = style; }
    DWORD GetStyle() const { return m_style; }

private:
    QStringList m_options;
    std::vector<LPARAM> m_optionData;
    DWORD m_style = CBS_DROPDOWNLIST;
};

// A cell that shows a check box before its text; a tap toggles it.
class CGridCellCheck : public CGridCell
{
public:
    void SetCheck(BOOL check) { m_check = check != FALSE; }
    BOOL GetCheck() const { return m_check ? TRUE : FALSE; }

private:
    bool m_check = false;
};
