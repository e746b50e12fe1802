#pragma once

#include <QString>

#include "setup/ModeDialogs.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "platform/mfc/Controls.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/LayoutDialog.h"

// Angle offset (mode 0) and remote height (mode 1): an angles-only sight
// to the object (slot 0) and a measured shot to the reflector (slot 1)
// give one stored point. Sight and Measure hand the bar back for the next
// shot; Store keeps the dialog open for the next point.
class CAngleOffsetDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 2657;
    static constexpr UINT IdGrid = 1152;
    static constexpr UINT IdResult = 2799;
    static constexpr UINT IdSight = 1151;
    static constexpr UINT IdMeasure = 1157;
    static constexpr UINT IdStore = 2837;

    explicit CAngleOffsetDlg(CWnd* parent = nullptr);

    // The controller's shot operation: clear 1 empties both slots, else a
    // given shot fills the current slot with the driver's instrument height.
    void SetShot(const Shot* shot, int mode, int clear);
    void Refresh();

    // The stored point's observation; 0 when the slots do not give one.
    int CombinedShot(Shot& out) const;
    // Distance (angle offset) or height difference (remote height) between
    // the combined point and the reflector's; 0 when there is none.
    int ComputeResult(double& value) const;

    void OnSight();
    void OnMeasure();
    void OnStore();

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;

    int GetMode() const { return m_mode; }
    int GetCurrentSlot() const { return m_currentSlot; }
    const Shot& GetSlot(int i) const { return m_slots[i]; }
    double GetSlotHeight(int i) const { return m_slotHeights[i]; }
    QString GetResultText() const { return m_resultText; }
    CGridCtrl& Grid() { return m_grid; }
    CBtn& StoreButton() { return m_store; }

protected:
    void layout() override;

private:
    bool complete(int slot) const;

    int m_mode = 0;
    Shot m_slots[2];
    double m_slotHeights[2] = {0.0, 0.0};
    int m_currentSlot = 1;
    QString m_resultText;
    CGridCtrl m_grid{6, 3, 1, 1};
    CEdit m_result;
    CBtn m_sight, m_measure, m_store;
};

// The controller's handle on the dialog, kept between runs.
class AngleOffsetModeDialog : public TraverseModeDialog
{
public:
    explicit AngleOffsetModeDialog(CWnd* parent) : m_dlg(parent) {}
    int DoModal() override { return m_dlg.DoModal(); }
    void SetShot(const Shot* shot, int mode, int clear) override { m_dlg.SetShot(shot, mode, clear); }
    CAngleOffsetDlg& Dialog() { return m_dlg; }

private:
    CAngleOffsetDlg m_dlg;
};
