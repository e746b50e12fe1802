#pragma once

#include <QString>
#include <array>

#include "setup/lines/LineModeDlg.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"

class COrientate;
class CTDSRaw;

// Two measured points on a line and offsets along, across and up from it.
class CLineDistOffsetDlg : public CLineModeDlg
{
public:
    static constexpr UINT Template = 2654;
    static constexpr UINT IdEditL = 746, IdEditW = 745, IdEditH = 1284;
    static constexpr UINT IdSignL = 1153, IdSignW = 1152, IdSignH = 1151;
    explicit CLineDistOffsetDlg(CWnd* parent = nullptr);

    void SetShot(const Shot* shot, int clear) override;
    void RefreshGrid() override { RefreshGrid(1); }
    // Mode 0 the offsets only; 1 also the slot rows.
    void RefreshGrid(int mode);
    bool ComputePoint(Pnt& out) override;
    // The point from the slots and offsets; 0 when the line or the station
    // is missing.
    int ComputeOffsetPoint(Pnt& out, COrientate& orientation);

    // L along, W across, H up; unsigned, with their signs.
    double GetOffset(int i) const { return m_offset[i]; }
    double GetSign(int i) const { return m_sign[i]; }
    void SetOffset(int i, double value, double sign)
    {
        m_offset[i] = value < 0 ? -value : value;
        m_sign[i] = sign < 0 ? -1.0 : 1.0;
    }
    CEditEx& Edit(int i) { return m_edit[i]; }
    CBtn& SignButton(int i) { return m_button[i]; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;

protected:
    void EmptySlotShot(int index) override;
    bool ShotUsable(const Shot& shot) const override { return shot.HasAngles(); }
    void WriteSlotNotes(CTDSRaw& raw) override;
    void LayoutExtra(const CRect& area, int top) override;

private:
    void ReadEdit(int i);
    std::array<double, 3> m_offset = {0, 0, 0};
    std::array<double, 3> m_sign = {1, 1, 1};
    std::array<CEditEx, 3> m_edit;
    std::array<CBtn, 3> m_button;
    std::array<QString, 3> m_shown;
    bool m_signsShown = false;
};
