#pragma once

#include <QString>

#include "setup/resection/MultiBacksightSolver.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CgPoint;

// Station set-up on several backsights: the user names the station and the
// instrument height and lists the backsights (list stage); the controller
// has each observed; the results stage shows each backsight's orientation,
// residual and distance check with the distance-weighted mean, lets rows be
// left out or observed again, and OK hands the solution back to the
// controller. Modeless for the whole flow; it owns the solver's lists.
class CDlgMultiBacksight : public CXGDialog
{
public:
    static constexpr UINT Template = 3409;
    static constexpr UINT TemplateAlternative = 3410;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdAdd = 1151;
    static constexpr UINT IdReobserve = 1157;
    static constexpr UINT IdDelete = 1158;
    static constexpr UINT IdStation = 2863;
    static constexpr UINT IdHeight = 2657;
    static constexpr UINT IdCorrection = 744;
    static constexpr UINT IdDeviation = 745;

    explicit CDlgMultiBacksight(CWnd* parent = nullptr);
    ~CDlgMultiBacksight() override;

    // The one dialog of this kind, for the map pick's callback.
    static CDlgMultiBacksight* Current();

    int ShowModeless(int show, int stage);
    void SetMode();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnAddPoint();
    static void OnPointPicked(int code, const Pnt* point);
    void OnDeletePoint();
    void OnKillFocusInstrumentHeight();
    void OnReobserve();
    void OnGridClick(int row, int col);
    void FillGrid();

    CgPoint* FindStationPoint() const;
    CgPoint* FindReferencePoint() const;
    Shot GetReferenceShot() const;
    double GetReferenceAzimuth() const;

    // ---- state the controller reads and writes ----
    MultiBacksightSolver& Solver() { return m_solver; }
    int GetStage() const { return m_stage; }
    double InstrumentHeight = 0.0;
    QString StationId;
    double MeanCorrection = 0.0;
    double Deviation = 0.0;
    int ReobservedRow = -1;
    int GetRowCount() const { return m_rows; }

    CEditEx& StationEdit() { return m_stationEdit; }
    CEditEx& HeightEdit() { return m_heightEdit; }
    CGridCtrl& Grid() { return m_grid; }
    QString CorrectionText() const { return m_correctionText; }
    QString DeviationText() const { return m_deviationText; }
    CBtn& DeleteButton() { return m_delete; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void setupGridColumns();
    void solve();
    void readBack();
    void showTexts();
    void layout();
    int selectedRow() const;
    void message(int caption, int text);

    int m_stage = 0;
    int m_rows = 0;
    MultiBacksightSolver m_solver;
    QString m_heightText, m_correctionText, m_deviationText;

    CGridCtrl m_grid;
    CEditEx m_stationEdit, m_heightEdit, m_correctionEdit, m_deviationEdit;
    CBtn m_add, m_reobserve, m_delete;
    CStaticEx m_stationLabel, m_heightLabel, m_correctionLabel, m_deviationLabel;
};
