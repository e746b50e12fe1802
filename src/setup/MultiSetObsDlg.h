#pragma once

#include <QString>

#include "setup/MultiSetListDlg.h"
#include "setup/orientation/StationSetup.h"
#include "tools/Pnt.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/XGDialog.h"

// The observations of one multi-set target: their means and spread, the
// residual of each with a tick that takes it in or out of the means, and
// storing: the new point from the means (after the tolerance check), or the
// station set-up from the backsight's mean in a reciprocal traverse. When
// the point is stored the controller has this dialog write the rounds'
// raw block ahead of the point's own records.
class CMultiSetObsDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 664;
    static constexpr UINT IdSummary = 2809;
    static constexpr UINT IdGrid = 1150;

    explicit CMultiSetObsDlg(CWnd* pParent = nullptr);
    ~CMultiSetObsDlg() override;

    void SetTargets(structMultiSetListRec* target, structMultiSetListRec* backsight);
    // Means and spread of the used observations, and the set-up check
    // from the backsight's mean.
    void ReduceTarget(structMultiSetListRec& target);
    void Refresh();
    bool CanStoreSetup();
    // The reading as measured: normalised, and back in face 2 for face 1.
    static Shot ToFaceReading(const Shot& shot, int face);
    void WriteRawRecords(const Pnt& stored);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A click on a grid cell: in column 0 the tick decides the use.
    void OnGridClick(int row, int col);

    QString GetSummary() const { return m_summary; }
    const StationSetup& GetSetup() const { return m_setup; }
    CGridCtrl& Grid() { return m_grid; }
    CMultiLineEdit& SummaryEdit() { return m_summaryEdit; }

protected:

private:
    void layout() override;
    void fillGrid();

    structMultiSetListRec* m_target = nullptr;
    structMultiSetListRec* m_backsight = nullptr;
    StationSetup m_setup;
    QString m_summary;
    CMultiLineEdit m_summaryEdit;
    CGridCtrl m_grid;
};
