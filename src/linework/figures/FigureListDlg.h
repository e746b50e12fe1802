#pragma once

#include <QString>

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class CFigures;
struct FigInfo;

// The job's figures in a grid: start a new one, end or reopen, close and
// delete figures, and choose one (OK hands the selected figure back).
class CFigureListDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2159;
    enum : UINT { IdOpenOnly = 1985, IdEndReopen = 1983, IdNew = 1982, IdClose = 1984, IdDelete = 1188,
                  IdGrid = 1150, IdAttributes = 2624 };
    static constexpr int TextTitle = 22184;
    static constexpr int TextNew = 22185;
    static constexpr int TextClose = 22186;
    static constexpr int TextOpenOnly = 22187;
    static constexpr int TextEndReopen = 22188;
    static constexpr int TextDelete = 22189;
    static constexpr int TextHeaderFirst = 22190; // five headers, 22190 to 22194
    static constexpr int TextYes = 22195;
    static constexpr int TextNo = 22196;
    static constexpr int TextNoFeature = 22088;
    static constexpr int TextAttributes = 92440;
    static constexpr int Columns = 5;

    explicit CFigureListDlg(CFigures* figures, CWnd* pParent = nullptr);
    ~CFigureListDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    void OnPaint(CDC& dc) override;

    // Fills the grid anew; with select, the current figure's row is
    // selected and shown.
    void FillGrid(int select);
    // The figure of the selected row; none without one.
    FigInfo* SelectedFigure() const;
    // The row of the figure; -1 when it is not listed.
    int RowOf(const FigInfo* figure) const;
    // The figure the dialog ended with (OK and a selected row), else none.
    FigInfo* GetChosenFigure() const { return m_chosen; }

    void OnOpenOnly();
    void OnEndReopen();
    void OnNewFigure();
    void OnCloseFigure();
    void OnDeleteFigure();
    void OnAttributes();

    int m_showEnded = 1;

    CGridCtrl& Grid() { return m_grid; }
    CBtn& Button(UINT id);

    // Texts of one figure's row, as the grid shows them.
    static QString ColumnText(const FigInfo* figure, int column);

private:
    void layOut();
    void sizeColumns();
    // The figure the list starts on: the picked node's, or the group-code
    // engine's while group codes are on.
    FigInfo* currentFigure() const;
    void endLineWorkIfActive(const FigInfo* figure);

    CFigures* m_figures;
    FigInfo* m_chosen = nullptr;
    CGridCtrl m_grid;
    CBtn m_openOnly, m_endReopen, m_new, m_close, m_delete;
    bool m_attributes = false;
    bool m_relayout = true;
};
