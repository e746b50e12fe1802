#pragma once

#include <QString>

#include "tools/ProjectData.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

class NDCView;

// The 3D view's two reference grids: "xygrid" on the ground plane from an
// origin, kept with the project, and "vertgrid" standing on the line from
// the occupied station to the backsight. The main window owns one for its
// whole life; the 3D control bar runs it and toggles the grids.
class C3DSettingsDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 715;
    enum : UINT {
        IdOriginE = 2901, IdOriginN = 2900, IdOriginZ = 1284, IdLengthX = 1837, IdLengthY = 764,
        IdIntervalX = 782, IdIntervalY = 791, IdVertInterval = 2659, IdLabel1 = 2661, IdLabel2 = 2662,
        IdHorzFaces = 1420, IdVertFaces = 1415, IdVertEdges = 1426, IdPickOrigin = 1835, IdReset = 1151,
    };
    static constexpr int ResultPickOrigin = 3;
    // More cells than this are refused: drawing them would stall the map.
    static constexpr long long MaxCells = 40000;

    explicit C3DSettingsDlg(CWnd* pParent = nullptr);
    ~C3DSettingsDlg() override;

    // The horizontal grid as the project settings file keeps it.
    ProjectGrid& Grid() { return m_grid; }
    const ProjectGrid& Grid() const { return m_grid; }
    void SetOrigin(const Pnt& origin);
    double GetVertInterval() const { return m_vertInterval; }
    int IsHorizontalShown() const { return m_horzShown; }
    int IsVerticalShown() const { return m_vertShown; }

    void ShowHorizontalGrid(int show);
    void ShowVerticalGrid(int show);
    void ComputeDefaultGrid();
    // The counts of the horizontal grid's cells; false (and a message when
    // asked) when the settings give no grid or an absurd one.
    bool GridCounts(int* count1, int* count2, bool tell) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FormatValues();
    void OnValueKillFocus();
    void OnFacesOrEdges(UINT id);
    void OnResetToExtents();
    void OnPickOrigin();

    CEditEx& Edit(UINT id);
    CCheckBox& Check(UINT id);

protected:
    void OnPaint(CDC& dc) override;

private:
    void ReadValues();
    NDCView* View() const;
    void SaveProject();

    ProjectGrid m_grid;
    ProjectGrid m_saved;
    double m_vertInterval = 5.0;
    int m_horzShown = 0, m_vertShown = 0;
    int m_horzFaces = 0, m_vertFaces = 1, m_vertEdges = 1;
    QString m_texts[8];
    CEditEx m_edits[8];
    CStatic m_labels[8];
    CStatic m_headings[2];
    CCheckBox m_checks[3];
    CBtn m_pick;
    CButton m_reset;
    bool m_made = false;
};
