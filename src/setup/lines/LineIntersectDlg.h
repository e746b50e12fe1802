#pragma once

#include <utility>
#include <vector>

#include "setup/lines/LineModeDlg.h"

class CTDSRaw;

// Two lines of two measured points each; the point is where they meet.
class CLineIntersectDlg : public CLineModeDlg
{
public:
    static constexpr UINT Template = 2652;
    explicit CLineIntersectDlg(CWnd* parent = nullptr);
    bool ComputePoint(Pnt& out) override;

protected:
    void EmptySlotShot(int index) override { m_slot[size_t(index)].shot.SetSD(NOVALUE); }
    std::vector<std::pair<int, int>> SketchLines() const override { return {{0, 1}, {2, 3}}; }
    void WriteSlotNotes(CTDSRaw& raw) override;
};
