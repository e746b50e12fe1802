#pragma once

#include <QString>
#include <memory>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/XGDialog.h"

class CResection;

// The resection's observations in a grid: the backsight mark, the use for
// position and for height of each, and the residuals of the last solve. A
// click on a check column changes that flag and solves again.
class CResectionDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 2973;
    static constexpr UINT IdStatus = 2799;
    static constexpr UINT IdGrid = 1150;
    enum Column { ColName, ColBacksight, ColPosition, ColHeight, ColAngleRes, ColDistRes, ColHeightRes, ColCount };

    explicit CResectionDlg(CWnd* pParent = nullptr);
    ~CResectionDlg() override;

    // Shows the resection modally (not owned).
    virtual int Run(CResection* resection);

    BOOL OnInitDialog() override;
    void InitGrid();
    void FillGrid();
    // A click on a data row's check column (grid rows count the header).
    void OnGridClick(int row, int col);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CGridCtrl& Grid() { return *m_grid; }
    QString StatusText() const { return m_status; }
    QString GetScriptText() const override { return m_status; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void layout() override;

    // Made afresh for every run: the dialog is kept between runs, its window
    // and children are not.
    std::unique_ptr<CStaticEx> m_statusLabel;
    QString m_status;
    std::unique_ptr<CGridCtrl> m_grid;
    CResection* m_resection = nullptr;
};
