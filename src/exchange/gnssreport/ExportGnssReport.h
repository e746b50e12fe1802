#pragma once
// The GNSS survey report: one replay of the raw file, whose records and notes
// leave the project, its coordinate system, the reference stations, local
// transformations, measured and adjusted points as report lines in the order
// the work was recorded.

#include "exchange/ExportReportBase.h"
#include "job/RawReplay.h"

class CSurveyUtility;
class CTDSRaw;

// What the report needs of the program; the application fills it.
struct GnssReportContext
{
    CTDSRaw* raw = nullptr;
    QString coordSysName;
    // The vertical reference as the position service names it.
    QString verticalText;
    // Angle formatting and number reading; plain texts without it.
    const CSurveyUtility* units = nullptr;
};

class CExportGnssReport : public CExportReportBase, public CRawReportTarget
{
public:
    explicit CExportGnssReport(const GnssReportContext& context);

    void Reset();
    // Replays the raw file into lines and writes the page (not for flag 1);
    // 1 written, else 0. The report is empty again afterwards.
    int Write(const QString& path, const QString& title, int flag) override;
    void AddRawLine(const QString& line) override { ProcessRecord(line); }
    void ProcessRecord(const QString& line);

    void AddProjectSection(const QString& line);
    void AddDatumSection();
    void AddProjectionSection();
    void AddEllipsoidSection();

    void SetAntennaNgsId(const QString& id);

private:
    enum class Lister { Datum, Projection, Ellipsoid };
    void AddParameterSection(const char* heading, Lister which);
    void Heading(const QString& text, bool emptyBefore);
    void Wide(const QString& label, const QString& value);
    void TwoColumns(const QString& l1, const QString& v1, const QString& l2, const QString& v2);
    void Mode(const QString& line);
    void BasePoint(const QString& line);
    void Note(const QString& line);
    void Epoch(const QString& line);
    void MeasuredPoint(const QString& line);
    void AdjustedPoint(const QString& line);
    void StatisticsToken(const QString& key, const QString& value);
    void ReferenceSection(bool fromBasePoint, const QString& id, const QString& lat, const QString& lon,
                          const QString& height);
    double Number(const QString& text) const;

    GnssReportContext m_ctx;

    QString m_antennaHeight, m_unitAbbrev, m_epochs, m_solution, m_satellites;
    QString m_startTime, m_rmsNorth, m_rmsEast, m_rmsElev, m_pdop, m_hdop, m_vdop;
    QString m_mountPoint, m_mountPointReported;
    QString m_refId, m_refHeight, m_refLat, m_refLon, m_refFormat;
    QString m_ngsId, m_ngsIdShown, m_ngsL1, m_ngsL2;
    QString m_unitName;

    bool m_epochSeen = false;
    bool m_projectWritten = false;
    bool m_unitWritten = false;
    bool m_coordSysWritten = false;
    bool m_adjustedHeading = false;
    bool m_measuredHeading = false;
};
