#pragma once

#include <QString>
#include <array>

#include "totalstation/T2Records.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class T2;

// The settings kept in the instrument itself (atmosphere, refraction,
// compensator, illumination and further options) as a property tree. They
// are read from the instrument at each opening; an item that writes at once
// sends the changed settings and reads them all back, the rest go at the
// close. The instrument menu keeps the object for the run, so the unit
// choices, the items and their expansion survive from one opening to the
// next.
class CT2SettingDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3211;
    static constexpr UINT IdTree = OT_TREE_ID;
    static constexpr int TextTitle = 15248;

    // Rows of a layout; a layout has at most this many.
    static constexpr int MaxRows = 13;
    // Which record field a row edits.
    enum class Field
    {
        None,
        Temperature,
        TemperatureUnit,
        Pressure,
        PressureUnit,
        Ppm,
        Refraction,
        Int1,
        Int2,
        Int3,
        Int4,
        Int7,
        Int8,
        Int9,
    };

    explicit CT2SettingDlg(CWnd* pParent = nullptr);
    ~CT2SettingDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Read: the record comes from the instrument first.
    void RefreshTree(bool read);
    // Write: the record goes to the instrument after it was read back.
    void ApplyTree(bool write);
    LRESULT OnT2Message(WPARAM wParam, LPARAM lParam);
    void OnItemChanged(COptionTreeItem* item);

    // The layout of a model code: 1 the "/D" family, 2 the path-command
    // family, 0 none.
    static int LayoutOf(std::uint32_t modelCode);

    COptionTree& Tree() { return m_tree; }
    // The item of the current layout that edits the field; null when none.
    COptionTreeItem* ItemOf(Field field);
    const T2InstrumentSettings& Record() const { return m_record; }
    int TemperatureUnit() const { return m_temperatureUnit; }
    int PressureUnit() const { return m_pressureUnit; }

protected:
    void OnPaint(CDC& dc) override;
    // Makes the tree window; FALSE when it could not be made.
    virtual BOOL CreateTree(const CRect& rect);

private:
    T2* driver() const;
    int currentLayout() const;
    void buildLayout(int layout);
    void dropLayout(int layout);
    QString shownText(int layout, int row) const;

    COptionTree m_tree;
    int m_expandedOnce = 0;
    T2InstrumentSettings m_record;
    int m_temperatureUnit = 0; // 0 Celsius, 1 Fahrenheit
    int m_pressureUnit = 0;    // 0 hPa, 1 mmHg, 2 inHg
    std::array<std::array<COptionTreeItem*, MaxRows>, 2> m_items{};
    // What each edit showed when it was filled: an edit the user left as it
    // was gives the record's value back unchanged.
    std::array<std::array<QString, MaxRows>, 2> m_shown{};
};
