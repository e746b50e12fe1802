#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "setup/ModeDialogs.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CgPoint;

// One new point of a trilateration: its two horizontal distances (job
// unit; NOVALUE until entered) from the base points and the side of the
// base line it lies on. A stored point is frozen.
struct TrilaterationPoint
{
    Pnt point;
    double distance1 = NOVALUE;
    double distance2 = NOVALUE;
    // 1 the intersection right of base point 1 -> base point 2, 0 the left.
    int side = 1;
    int stored = 0;
};

// Names one new point: its name, description and side. Edits the record in
// place; modal.
class CTrilaterationAddDlg : public CXGDialog
{
public:
    static constexpr UINT Template = 2804;
    static constexpr UINT IdName = 1282;
    static constexpr UINT IdCode = 1158;
    static constexpr UINT IdSide0 = 1200;
    static constexpr UINT IdSide1 = 1207;

    CTrilaterationAddDlg(TrilaterationPoint& record, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void UpdateControls();
    void OnNameChanged();
    void OnCode();

    CEditEx& NameEdit() { return m_name; }
    CBtn& CodeButton() { return m_code; }
    CBtn& SideButton(int side) { return side ? m_side1 : m_side0; }
    TrilaterationPoint& Record() { return m_record; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void layout();

    TrilaterationPoint& m_record;
    CStaticEx m_nameLabel;
    CEditEx m_name;
    CBtn m_code, m_side0, m_side1;
    bool m_relayout = true;
};

// Points located by two measured horizontal distances from two known base
// points: the list of new points in a grid, their distances, side and
// storing, and the construction drawn on the map. Modeless, made on the
// first use of the instrument bar's mode 15 and kept for the run.
class CTrilaterationDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 2803;
    static constexpr UINT TemplateLandscape = 2805;
    static constexpr UINT IdBase1 = 2753;
    static constexpr UINT IdBase2 = 2754;
    static constexpr UINT IdAdd = 1190;
    static constexpr UINT IdStore = 1263;
    static constexpr UINT IdMap = 1157;
    static constexpr UINT IdSide = 1151;
    static constexpr int TextTitle = 28753;
    static constexpr int TextUnknownBase = 28762;
    static constexpr int TextAskClose = 28766;
    static constexpr int TextAskRestart = 28756;
    // Store mode of the store/edit point screen for a computed point.
    static constexpr int StoreFlags = 49;

    explicit CTrilaterationDlg(CWnd* pParent = nullptr);
    ~CTrilaterationDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { OnDistance1(); }
    void OnCancel() override { OnClose(); }

    void Start();
    void FillGrid();
    // 1 with the record's coordinates filled; 0 when it does not compute.
    int ComputePoint(TrilaterationPoint& record) const;
    void DrawGraphics(int clearOnly);
    QString NextPointName() const;
    void RemoveAll();

    void OnBasePoint1Changed() { basePointChanged(0); }
    void OnBasePoint2Changed() { basePointChanged(1); }
    void OnAdd();
    void OnStore();
    void OnToggleSide();
    void OnMap();
    void OnDistance1() { enterDistance(0); }
    void OnDistance2() { enterDistance(1); }
    void OnClose();

    const std::vector<std::unique_ptr<TrilaterationPoint>>& Points() const { return m_points; }
    CgPoint* BasePoint(int which) const { return m_base[which]; }
    CEditEx& BaseEdit(int which) { return m_baseEdit[which]; }
    CGridCtrl& Grid() { return m_grid; }
    const TrilaterationPoint* CurrentPoint() const { return m_current; }
    int GetDistanceIndex() const { return m_distanceIndex; }
    int GetDefaultSide() const { return m_defaultSide; }
    // Selects the grid row of the record (row 1 is the first record).
    void SelectRow(int row);

protected:
    void OnPaint(CDC& dc) override;

private:
    void basePointChanged(int which);
    void enterDistance(int which);
    TrilaterationPoint* selectedRecord();
    void buildGrid();
    void layout();

    std::vector<std::unique_ptr<TrilaterationPoint>> m_points;
    CStaticEx m_baseLabel[2];
    CEditEx m_baseEdit[2];
    QString m_baseText[2];
    CgPoint* m_base[2] = {nullptr, nullptr};
    CBtn m_add, m_store, m_map, m_side;
    CGridCtrl m_grid;
    TrilaterationPoint* m_current = nullptr;
    int m_distanceIndex = -1;
    int m_defaultSide = 1;
    bool m_relayout = true;
};

// The controller's handle on the trilateration dialog (ModeDialogKind::Trilateration).
class TrilaterationModeDialog : public TraverseModeDialog
{
public:
    explicit TrilaterationModeDialog(CWnd* parent) : m_dlg(parent) {}
    // Only ever shown modeless.
    int DoModal() override { return 2; }
    void ShowModeless() override { m_dlg.ShowModeless(1); }
    void Start() override { m_dlg.Start(); }
    CTrilaterationDlg& Dialog() { return m_dlg; }

private:
    CTrilaterationDlg m_dlg;
};
