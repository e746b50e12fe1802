/*
 * Keeps a finished GNSS occupation until its averaged point is known, then hands it to
 * G2::StoreMeasuredPoint. SetMeasurement has to come first: before it there is no manager, so
 * Store returns 0, and GetGnssValues leaves its outputs untouched. Store works on copies of the
 * point and statistics, so the held ones stay as they were measured.
 */
#include "gnss/store/SaveRawHelperGnss.h"

void CSaveRawHelper_GPSMeasureDlg::SetMeasurement(G2* manager, const Pnt& point, const G2DataStatistics& statistics,
                                                  int mode17, const G2Data& data, const G2DateTime& start,
                                                  const G2DateTime& end, int kind, int postProcessingComplete,
                                                  const G2RawPointValues& values)
{
    // Only the pointer is kept, so the manager must outlive this helper or at least its last call.
    m_manager = manager;
    m_point = point;
    m_statistics = statistics;
    m_hasStatistics = true;
    m_mode17 = mode17;
    G2Data source = data; // the publishing copy may trim its source
    m_data.CopyFrom(source);
    m_start = start;
    m_end = end;
    m_kind = kind;
    m_ppComplete = postProcessingComplete;
    m_values = values;
    // A user-entered offset's distances are not part of an averaged store.
    m_values.offsetHorizontal = 0.0;
    // Cleared after the whole structure is assigned, which would otherwise bring the distances
    // back. The azimuth, zenith and slope values are kept.
    m_values.offsetVertical = 0.0;
}

int CSaveRawHelper_GPSMeasureDlg::Store(const Pnt& point, int)
{
    if (!m_manager)
        return 0;
    // The records go under the averaged point's ID, and its geodetic values
    // onto that point.
    Pnt held = m_point;
    held.SetIdTxt(point.GetIdTxt());
    // StoreMeasuredPoint writes the times and the completion flag into the statistics it is given,
    // hence the copy.
    G2DataStatistics statistics = m_statistics;
    return m_manager->StoreMeasuredPoint(&held, &statistics, m_kind, &m_data, &m_start, &m_end, m_ppComplete,
                                         m_values, point.GetIdTxt());
}

void CSaveRawHelper_GPSMeasureDlg::GetGnssValues(double* pdop, int* satellites, double* sigmaNorth, double* sigmaEast,
                                                 double* sigmaHeight, QString* solution) const
{
    // All or nothing: one null pointer, or no measurement yet, and no output is written. A missing
    // manager only empties the solution text.
    if (!pdop || !satellites || !sigmaNorth || !sigmaEast || !sigmaHeight || !solution || !m_hasStatistics)
        return;
    *pdop = m_statistics.m_MaxPdop;
    *satellites = m_statistics.m_MinSatsUsed;
    *sigmaNorth = m_statistics.m_Geod.m_SdLat;
    *sigmaEast = m_statistics.m_Geod.m_SdLon;
    *sigmaHeight = m_statistics.m_Geod.m_SdHeight;
    *solution = m_manager ? m_manager->GetSolutionTypeText(m_statistics.m_LowestSolution, 0) : QString();
}
