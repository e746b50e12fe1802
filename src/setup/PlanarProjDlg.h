#pragma once

#include <QString>

#include "setup/ModeDialogs.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/LayoutDialog.h"

class DuzStat;

// The two job points of the vertical plane, typed or picked on the map.
// The points live in the station-state record; the dialog only edits them.
// Results: 1 OK, 3 pick the first point, 4 pick the second, 2 Cancel.
class CPlanarProjDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 713;
    static constexpr UINT IdPoint1 = 1074;
    static constexpr UINT IdPoint2 = 1076;
    static constexpr UINT IdPick1 = 1831;
    static constexpr UINT IdPick2 = 1830;
    static constexpr int ResultPickFirst = 3;
    static constexpr int ResultPickSecond = 4;

    explicit CPlanarProjDlg(CWnd* parent = nullptr);

    void LoadNames();
    // An empty name or one that is no job point clears the plane point.
    void LookUpPoint(const QString& name, Pnt& point);

    void OnKillFocusPoint(UINT id);
    void OnPick(UINT id);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditEx& PointEdit(int i) { return m_edit[i]; }
    QString PointName(int i) const { return m_name[i]; }

protected:
    void layout() override;

private:
    void clearLines();

    DuzStat* m_state = nullptr;
    QString m_name[2];
    CStaticEx m_label[2];
    CEditEx m_edit[2];
    CBtn m_pick[2];
};

// The controller's handle: every run shows a new dialog.
class PlanarProjModeDialog : public TraverseModeDialog
{
public:
    explicit PlanarProjModeDialog(CWnd* parent) : m_parent(parent) {}
    int DoModal() override
    {
        CPlanarProjDlg dlg(m_parent);
        return dlg.DoModal();
    }

private:
    CWnd* m_parent;
};
