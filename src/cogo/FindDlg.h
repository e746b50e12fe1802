#pragma once

#include <QString>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/QvConst.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

class CGridCtrl;
class CgPoint;

// What the find dialog tests a point against; the texts are as typed.
struct FindCriteria
{
    QString range;
    QString nearPoint;
    QString distance;
    QString code;
    // Coordinate texts by display position: minimum and maximum of each.
    QString coordMin[3];
    QString coordMax[3];
    int matchCase = 0;
    int wholeCode = 0;
    int rangeChosen = 0, nearChosen = 0, allChosen = 0;
};

// Picks out the job's points by id range, nearness to a point, a window of
// coordinates and a text in the code. Mode 1 selects the matching rows of
// the point list's grid; mode 2 gives matching points without a stake order
// the next stake orders. One dialog for the run keeps its criteria.
class CFindDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateHD = 2781, TemplateLow = 2785;
    enum : UINT {
        IdCode = 2811, IdRange = 2808, IdNear = 3236, IdDistance = 3237,
        IdPageIds = 2802, IdPageCode = 2804, IdPageCoords = 2803,
        IdMatchCase = 1402, IdWholeCode = 1417,
        IdRadioRange = 1424, IdRadioNear = 1202, IdRadioAll = 1441,
    };
    // Coordinate fields: minimum and maximum of positions 0, 1, 2.
    static constexpr UINT IdCoordMin[3] = {752, 746, 745};
    static constexpr UINT IdCoordMax[3] = {772, 1235, 2810};

    explicit CFindDlg(int highResolution = 1, CWnd* parent = nullptr);
    ~CFindDlg() override;

    void Setup(int mode, CGridCtrl* grid, long nextStakeOrder);
    int GetAllPointsAsked() const { return m_allPoints; }
    long GetNextStakeOrder() const { return m_nextOrder; }
    int GetAskToClear() const { return m_askToClear; }
    int GetPage() const { return m_page; }
    // The number of points the last search matched.
    int GetFoundCount() const { return m_found; }

    FindCriteria& Criteria() { return m_c; }
    // Reads the coordinate window from the criteria's texts.
    void ReadWindow();
    // Whether the point passes every criterion in force; an error text
    // (unknown near point, too small a distance) fails it and is kept.
    bool MatchesPoint(const CgPoint& point, QString* error) const;
    // Within the search distance in plan, 0.001 beyond included.
    static bool IsWithinDistance(const Pnt* centre, const Pnt* point, double distance, QString* error);
    static void MoveControlBy(CWnd* control, int dx, int dy);
    // Three page buttons in one row at the top of the free area; the row's
    // bottom.
    static int PlacePageButtons(CBtn* buttons, const CRect& rect);

    // Controls, for the scripted answers of the tests.
    CEditEx& RangeField() { return m_rangeEdit; }
    CEditEx& NearField() { return m_nearEdit; }
    CEditEx& DistanceField() { return m_distEdit; }
    CEditEx& CodeField() { return m_codeEdit; }
    CEditEx& CoordField(int position, int maximum) { return maximum ? m_maxEdit[position] : m_minEdit[position]; }
    CCheckBox& MatchCaseBox() { return m_matchCaseBox; }
    CCheckBox& WholeCodeBox() { return m_wholeCodeBox; }
    CRadioButton& Radio(int i) { return m_radio[i]; }
    void ChooseCriterion(int which); // 0 range, 1 near, 2 all, as a click
    void SetPage(int page);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void OnPaint(CDC& dc) override;

private:
    void UpdatePageButtons();
    void ShowPage();
    void Exchange(bool save);
    int SearchGrid(QString* error);
    int SearchStakeList(QString* error);

    FindCriteria m_c;
    int m_page = 0;
    double m_minN = NOVALUE, m_maxN = NOVALUE, m_minE = NOVALUE, m_maxE = NOVALUE, m_minZ = NOVALUE,
           m_maxZ = NOVALUE;
    CGridCtrl* m_grid = nullptr;
    int m_askToClear = 0;
    int m_mode = 0;
    long m_nextOrder = 0;
    int m_allPoints = 0;
    int m_found = 0;
    bool m_layout = false;

    CEditEx m_codeEdit, m_rangeEdit, m_nearEdit, m_distEdit;
    CEditEx m_minEdit[3], m_maxEdit[3];
    CBtn m_pageButton[3]; // pages 0, 1, 2
    CCheckBox m_matchCaseBox, m_wholeCodeBox;
    CRadioButton m_radio[3];
    CStatic m_idsLabel, m_idsHint, m_nearLabel, m_withinLabel;
    CStatic m_windowLabel, m_minLabel, m_maxLabel, m_axisLabel[3];
    CStatic m_codeLabel, m_codeHint;
};
