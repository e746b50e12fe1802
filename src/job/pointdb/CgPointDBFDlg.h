#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class CgPoint;
class CgPointsQV;
class NDCView;

// What the browser needs of the program; the application fills it in. An
// empty member answers as a program without that piece.
struct PointDBServices
{
    // The job's point collection; the design host's when empty.
    std::function<CgPointsQV*()> pointGroup;
    // The point-find dialog searching this grid; 1 when it ran.
    std::function<int(CGridCtrl* grid)> findInGrid;
    // Staking of the point starts (the point-stake mode reset first).
    std::function<void(CgPoint* point)> stakePoint;
    // Averages the points and stores the mean; 1 when a new point was stored.
    std::function<int(const std::vector<CgPoint*>& points, CWnd* parent)> averagePoints;
    // Adds points one after another until a Cancel.
    std::function<void(CWnd* parent)> storePointsLoop;
    // The frame's view-control state (on 1 / off 0).
    std::function<void(int on)> setViewControlState;
    // Command 2589 posted to the main frame (the main menu).
    std::function<void()> showMainMenu;
    // The map view; the program's main view when empty.
    std::function<NDCView*()> mapView;
};
PointDBServices& pointDBServices();

// The job's coordinate database as a grid, with commands on the selected
// rows; in pick mode it is the program's point picker (RunPointPicker).
class CCgPointDBFDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2140;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdFind = 1157;
    static constexpr UINT IdEdit = 1184;
    static constexpr UINT IdDelete = 1188;
    static constexpr UINT IdMap = 1186;
    static constexpr UINT IdSummary = 1158;
    static constexpr UINT IdNextPage = 1739;
    static constexpr UINT IdPrevPage = 1727;
    static constexpr UINT IdAdd = 1190;
    static constexpr UINT IdStake = 1995;
    static constexpr UINT IdAverage = 3235;
    static constexpr UINT CmdShowMainMenu = 2589;

    static constexpr int TextSummaryShort = 15021;
    static constexpr int TextFind = 20715;
    static constexpr int TextEdit = 20716;
    static constexpr int TextDelete = 20717;
    static constexpr int TextMap = 20718;
    static constexpr int TextSummary = 20721;
    static constexpr int TextStake = 20722;
    static constexpr int TextAverage = 20723;
    static constexpr int TextAdd = 20724;
    static constexpr int TextTitle = 20725;
    static constexpr int TextSelect = 20726;
    static constexpr int TextDeleteQuestion = 20728;

    static constexpr int ImageNextPage = 2653;
    static constexpr int ImagePrevPage = 516;
    static constexpr int MarkerKind = 0;

    enum Mode { Browse = 0, Pick = 1 };

    explicit CCgPointDBFDlg(CWnd* pParent = nullptr);
    ~CCgPointDBFDlg() override;

    // Runs the dialog modally in the mode; 1 for OK.
    virtual int RunModal(int mode, int averaging);
    void SetMode(int mode, int averaging);
    // The chosen job point (not owned); null until OK.
    CgPoint* GetResult() const { return m_result; }

    // The program's point picker: a picker made, run and deleted for one
    // pick; the chosen point, or null when cancelled or the row has none.
    static CgPoint* PickPoint(int averaging, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL DestroyWindow() override;
    void OnPaint(CDC& dc) override;

    void OnFind();
    void OnEdit();
    void OnDelete();
    void OnAdd();
    void OnStake();
    void OnAverage();
    void OnSummary();
    void OnMap();
    void ShowPage(int page);
    void OnGridClick(int row, int col, bool doubleClick);
    void EnableButtons();

    // State, for the frame and the tests.
    int GetMode() const { return m_mode; }
    int GetAveraging() const { return m_averaging; }
    int GetPage() const { return m_page; }
    CGridCtrl& Grid() { return m_grid; }
    CBtn* Button(UINT id);
    // Rows from the first to the last selected one (0 without a selection).
    int SelectedSpan() const;

private:
    CgPointsQV* Points() const;
    NDCView* MapView() const;
    std::vector<CgPoint*> SelectedPoints();
    void Rebind(int averaging);
    void Layout();
    void Close(bool showMenu);

    CGridCtrl m_grid;
    CBtn m_find, m_edit, m_delete, m_map, m_summary, m_next, m_prev, m_add, m_stake, m_average;
    int m_modalRun = 0;
    int m_mode = Browse;
    int m_averaging = 0;
    CgPoint* m_result = nullptr;
    int m_page = 0;
    bool m_buttonsMade = false;
    bool m_relayout = false;
};
