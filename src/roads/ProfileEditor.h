#pragma once

#include <memory>

#include "platform/mfc/Controls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"

class AlignmentQV;
class CAlignEditorOwner;
class PVI;
class ProfAlignQV;

// The manual-entry editor of an alignment's vertical profile: its PVIs and
// vertical curves in a grid with the grades between them, or the profile's
// high and low points; a small drawing with the current station marked, or
// a query of the elevation at a typed station. Edits act on the profile
// itself; Cancel puts back the copy taken at Open, and OK refuses elements
// out of order.
class CProfileEditor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2185;
    static constexpr UINT IdAppend = 1190;
    static constexpr UINT IdInsert = 1191;
    static constexpr UINT IdDelete = 1188;
    static constexpr UINT IdQuery = 2916;
    static constexpr UINT IdHighLow = 2917;
    static constexpr UINT IdStation = 2905;
    static constexpr UINT IdElevation = 1284;
    static constexpr UINT IdStationLabel = 2918;
    static constexpr UINT IdElevationLabel = 2919;
    static constexpr UINT IdGraphic = 2611;
    static constexpr UINT MenuInsert = 2640;
    enum : UINT {
        CmdPVI = 31513,
        CmdParaCurve = 31514,
        CmdUnsymParaCurve = 31515,
        CmdCircCurve = 31518,
    };
    // Columns of the element grid; Internal is never seen.
    enum Column { ColKind, ColInternal, ColStation, ColElevation, ColGrade, ColLengthIn, ColLengthOut, ColRadius };

    explicit CProfileEditor(CWnd* pParent = nullptr);
    ~CProfileEditor() override;

    // Starts editing the alignment's profile; the owner is shown again and
    // refreshed when the editor closes.
    void Open(AlignmentQV* alignment, ProfAlignQV* profile, CAlignEditorOwner* owner);

    // The grid's click and end of an in-place edit (rows count the header).
    void OnGridClick(int row, int col);
    void OnEndLabelEdit(int row, int col);
    // Inserts an element by one of the insert menu's commands.
    void InsertElement(UINT command);
    void DeleteSelected();
    void OnStationKillFocus();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CGridCtrl& Grid() { return *m_grid; }
    CBtn& AppendButton() { return m_append; }
    CBtn& InsertButton() { return m_insert; }
    CBtn& DeleteButton() { return m_delete; }
    CBtn& QueryToggle() { return m_query; }
    CBtn& HighLowToggle() { return m_highLow; }
    CEditEx& StationEdit() { return m_stationEdit; }
    CEditEx& ElevationEdit() { return m_elevationEdit; }
    CNDCControl& Graphic() { return m_graphic; }
    PVI* GetSelection() const { return m_selection; }
    double GetCurrentStation() const { return m_currentStation; }
    double GetCurrentElevation() const { return m_currentElevation; }
    int IsChanged() const { return m_changed; }
    // The grid row of an element, -1 when it has none.
    int RowOf(const PVI* element) const;

protected:
    void OnPaint(CDC& dc) override;

private:
    void RefillGrid();
    void FillElementGrid();
    void FillHighLowList();
    void UpdateButtons();
    void DrawProfile();
    void Layout();
    void ShowInsertMenu(int insertMode);
    void LoadControls();
    QString DisplayStationText(double internal) const;
    PVI* ElementOfRow(int row) const;
    void Close();

    CStatic m_stationLabel;
    CStatic m_elevationLabel;
    CBtn m_append;
    CBtn m_insert;
    CBtn m_delete;
    CBtn m_query;
    CBtn m_highLow;
    CEditEx m_stationEdit;
    CEditEx m_elevationEdit;
    QString m_stationText;
    QString m_elevationText;
    int m_changed = 0;
    std::unique_ptr<ProfAlignQV> m_backup;
    PVI* m_selection = nullptr;
    int m_insertMode = 1;
    CNDCControl m_graphic;
    double m_currentStation;
    double m_currentElevation;
    ProfAlignQV* m_profile = nullptr;
    CAlignEditorOwner* m_owner = nullptr;
    AlignmentQV* m_alignment = nullptr;
    std::unique_ptr<CGridCtrl> m_grid;
    bool m_layoutDirty = true;
};
