#pragma once

#include <memory>

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class CTemplateTool;
class Zone;

// The editor of one template zone beyond its single width and vertical
// value: its properties, and its slope, width and cut/fill transitions as
// tables over station ranges, one at a time by the tabs. The zone is edited
// in place; Cancel puts back the copy taken at Open. Stations are display
// stations when the template editor knows its alignment.
class CZoneEditorDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2628;
    static constexpr UINT IdSlopes = 2618;
    static constexpr UINT IdWidths = 2619;
    static constexpr UINT IdCutFill = 1610;
    static constexpr UINT IdAdd = 2587;
    static constexpr UINT IdClear = 1602;
    static constexpr UINT IdDelete = 1721;
    enum Mode { ModeProperties, ModeSlopes, ModeWidths, ModeCutFill };

    explicit CZoneEditorDlg(CWnd* pParent = nullptr);
    ~CZoneEditorDlg() override;

    void Open(Zone* zone, CTemplateTool* owner);
    // The slope in percent of a vertical offset over a width; 0 over none.
    static double SlopePercent(double width, double offset);

    void OnGridClick(int row, int col);
    void OnEndLabelEdit(int row, int col);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

    CGridCtrl& Grid() { return *m_grid; }
    CBtn& SlopesTab() { return m_slopes; }
    CBtn& WidthsTab() { return m_widths; }
    CBtn& CutFillTab() { return m_cutFill; }
    CBtn& AddButton() { return m_add; }
    CBtn& ClearButton() { return m_clear; }
    CBtn& DeleteButton() { return m_delete; }
    int GetMode() const { return m_mode; }
    int GetSelectedRow() const { return m_selectedRow; }
    Zone* GetZone() const { return m_zone; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void RebuildTable();
    void FillProperties();
    void FillSlopes();
    void FillWidths();
    void FillCutFill();
    void UpdateButtons();
    void PressTab(int mode);
    void Add();
    void DeleteSelected();
    void ClearAll();
    int ListSize() const;
    double DisplayStation(double internal) const;
    QString StationCell(double internal) const;
    bool ReadStation(const QString& text, double* internal) const;
    void Layout();
    void Close();

    CBtn m_slopes;
    CBtn m_widths;
    CBtn m_cutFill;
    CBtn m_add;
    CBtn m_clear;
    CBtn m_delete;
    CTemplateTool* m_owner = nullptr;
    int m_mode = ModeProperties;
    int m_selectedRow = -1;
    std::unique_ptr<Zone> m_backup;
    Zone* m_zone = nullptr;
    std::unique_ptr<CGridCtrl> m_grid;
    bool m_layoutDirty = true;
    bool m_filling = false;
};
