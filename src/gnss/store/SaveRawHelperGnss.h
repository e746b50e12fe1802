#pragma once

#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "gnss/core/G2DateTime.h"
#include "job/SaveRawHelper.h"

// A GNSS occupation whose records wait for the averaging of its point: it
// holds what the measuring dialog would pass to G2::StoreMeasuredPoint and
// passes it on, under the averaged point's ID, once the user confirmed.
class CSaveRawHelper_GPSMeasureDlg : public CSaveRawHelper
{
public:
    explicit CSaveRawHelper_GPSMeasureDlg(int measureMode) : m_measureMode(measureMode) {}

    // kind is StoreMeasuredPoint's record kind (1 GK, 0 GS); mode17 is kept
    // for the measuring mode 17 the dialog ran in.
    void SetMeasurement(G2* manager, const Pnt& point, const G2DataStatistics& statistics, int mode17,
                        const G2Data& data, const G2DateTime& start, const G2DateTime& end, int kind,
                        int postProcessingComplete, const G2RawPointValues& values);

    // The records of the occupation for the averaged point; 0 without a manager.
    int Store(const Pnt& point, int sideShot) override;
    int MeasuredSource() const override { return AvgSourceGnss; }
    void GetGnssValues(double* pdop, int* satellites, double* sigmaNorth, double* sigmaEast, double* sigmaHeight,
                       QString* solution) const override;

    int GetMeasureMode() const { return m_measureMode; }
    int IsMode17() const { return m_mode17; }
    const Pnt& GetMeasuredPoint() const { return m_point; }

private:
    G2* m_manager = nullptr;
    int m_measureMode = 0;
    Pnt m_point;
    G2DataStatistics m_statistics;
    bool m_hasStatistics = false;
    int m_mode17 = 0;
    G2Data m_data;
    G2DateTime m_start, m_end;
    int m_kind = 0;
    int m_ppComplete = 0;
    G2RawPointValues m_values;
};
