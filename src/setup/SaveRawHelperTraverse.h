#pragma once

#include "job/SaveRawHelper.h"
#include "tools/Shot.h"

class TraverseCtrl;

// A total-station shot whose records wait for the averaging to be confirmed.
class CSaveRawHelper_TraverseCtrl : public CSaveRawHelper
{
public:
    static constexpr int CheckShotMode = 26;

    explicit CSaveRawHelper_TraverseCtrl(int barMode) : m_barMode(barMode) {}
    void SetShot(TraverseCtrl* controller, int recordCode, const Shot& shot, double targetHeight);
    // The records a normal store of the shot writes, with the point's ID
    // as the foresight.
    int Store(const Pnt& point, int sideShot) override;
    int MeasuredSource() const override { return AvgSourceTotalStation; }

    int GetBarMode() const { return m_barMode; }
    int GetRecordCode() const { return m_recordCode; }

private:
    TraverseCtrl* m_controller = nullptr;
    int m_barMode = 0;
    int m_recordCode = 0;
    Shot m_shot;
    double m_targetHeight = 0.0;
};
