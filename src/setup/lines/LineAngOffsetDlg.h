#pragma once

#include <vector>

#include "setup/lines/LineModeDlg.h"

class CTDSRaw;

// Two measured points on a line and an angles-only sight to the wanted point.
class CLineAngOffsetDlg : public CLineModeDlg
{
public:
    static constexpr UINT Template = 2655;
    explicit CLineAngOffsetDlg(CWnd* parent = nullptr);
    bool IsSlotComplete(int index) const override;
    bool ComputePoint(Pnt& out) override;
    void RefreshGrid() override;

    void SetShot(const Shot* shot, int clear) override;

protected:
    std::vector<int> SketchPoints() const override { return {0, 1}; }
    void WriteSlotNotes(CTDSRaw& raw) override;
    void BeforeMeasure() override;
};
