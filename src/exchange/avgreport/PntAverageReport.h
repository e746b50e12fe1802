#pragma once
// The HTML report of the averaged points: per point its stored coordinates,
// the spread of its observations and one line per observation, the unused
// ones after their own heading.

#include "exchange/ExportReportBase.h"

class CCoordAverager;
class CCoordAv_CollectionManager;

// What the header shows and where the averagers come from; the program fills it.
struct PntAverageReportContext
{
    CCoordAv_CollectionManager* manager = nullptr;
    QString projectPath;  // without extension
    QString jobDate, jobTime;
    int suppressDates = 0; // the program's flag that keeps dates out of outputs
    QString coordSysName;
    QString geoidText;
    QString unitName;
    int decimals = 3; // the job's length decimals
};

class CPntAverageReport : public CExportReportBase
{
public:
    explicit CPntAverageReport(const PntAverageReportContext& context) : m_ctx(context) {}

    int BuildLines() override { return BuildReport(); }
    int BuildReport();

private:
    struct Widths
    {
        int source = 0, north = 0, east = 0, elev = 0;
    };
    void WriteHeader();
    void WritePointBlock(const CCoordAverager& av);
    Widths MeasureColumns(const CCoordAverager& av) const;
    // Lines of one kind and include state; the number written.
    int WriteResidualLines(const CCoordAverager& av, int kind, int used, const Widths& w, bool write);
    void WriteGnssQualityLines(const CCoordAverager& av, int used);
    void WriteObservations(const CCoordAverager& av, int used, const Widths& w);
    void AddObservationLine(const QString& text);
    QString Number(double value) const;
    QString IndexColumn(const CCoordAverager& av, int index) const;

    PntAverageReportContext m_ctx;
};
