#pragma once

#include <QString>
#include <vector>

#include "setup/lines/LineModeDlg.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"

class CTDSRaw;

// The foot of the perpendicular from a third point, measured or taken from
// the job, on the line through two measured points.
class CLinePerpPntDlg : public CLineModeDlg
{
public:
    static constexpr UINT Template = 2656;
    static constexpr UINT IdPointId = 2654;
    static constexpr UINT IdPick = 1151;
    // End code of a run that wants a point picked on the map.
    static constexpr int EndPick = 3;
    explicit CLinePerpPntDlg(CWnd* parent = nullptr);

    void SetShot(const Shot* shot, int clear) override { SetShot(shot, nullptr, clear); }
    // A stored point (the job's, typed or picked) fills slot 3 instead.
    void SetShot(const Shot* shot, const Pnt* stored, int clear);
    void RefreshGrid() override;
    bool IsSlotComplete(int index) const override;
    bool CanCompute() const override;
    bool ComputePoint(Pnt& out) override;
    void OnPointIdKillFocus();
    void OnPickPoint();
    CEditEx& PointIdEdit() { return m_pointId; }
    CBtn& PickButton() { return m_pick; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;

protected:
    bool ShotUsable(const Shot& shot) const override { return shot.HasAngles() && shot.HasDistance(); }
    std::vector<int> SketchPoints() const override { return {0, 1}; }
    void WriteSlotNotes(CTDSRaw& raw) override;
    void LayoutExtra(const CRect& area, int top) override;

private:
    bool HasStoredThird() const;
    CEditEx m_pointId;
    QString m_shownId;
    CBtn m_pick;
    CStaticEx m_pointLabel;
};
