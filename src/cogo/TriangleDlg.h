#pragma once

#include <QString>

#include "cogo/TriangleSolver.h"
#include "platform/mfc/Controls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/XGDialog.h"

// The triangle solver: three known elements of a plane triangle typed in
// the job's units, the other three and the area shown (both solutions when
// two sides and an angle not between them allow two). The values are
// shared by every case. One instance for the run, shown and hidden
// modeless; nothing is stored in the job.
class CTriangleDlg : public CXGDialog
{
public:
    static constexpr UINT Template = 2699;
    enum : UINT { IdCase = 2785, IdEdit1 = 2751, IdEdit2 = 2752, IdEdit3 = 746,
                  IdCaption1 = 2755, IdCaption2 = 2756, IdCaption3 = 2786 };
    enum : int { TextTitle = 26183, TextSolve = 26184, TextFirstCase = 26186, TextNoSolution = 26240 };

    explicit CTriangleDlg(CWnd* parent = nullptr);
    ~CTriangleDlg() override;

    BOOL OnInitDialog() override;
    // Solves and shows the result; the dialog stays.
    void OnOK() override;
    void OnCancel() override;

    int Solve() { return triangle::Solve(m_mode, m_values); }
    void SetCase(int mode);
    int GetCase() const { return m_mode; }
    void ShowInputs();
    // Reads the edit into the value the current case gives it (0 to 2).
    void ReadInput(int edit);
    // The text the result viewer shows after a valid solve.
    QString ResultText() const;

    // State, for the tests.
    TriangleValues& Values() { return m_values; }
    CEditEx& Edit(int i) { return m_edit[i]; }
    CStatic& Caption(int i) { return m_caption[i]; }
    CComboEx& CaseList() { return m_case; }
    // Vertices of the schematic, in client pixels (A, B, C).
    void SchematicVertices(CPoint* a, CPoint* b, CPoint* c) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    double* Member(int edit);
    bool IsAngleInput(int edit) const;
    void Layout();
    void DrawSchematic(CDC& dc);

    TriangleValues m_values;
    int m_mode = 0;
    CComboEx m_case;
    CEditEx m_edit[3];
    CStatic m_caption[3];
    bool m_relayout = true;
    bool m_updating = false;
};
