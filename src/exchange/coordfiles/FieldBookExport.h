#pragma once
// The field book: the job's points as side shots and its figures as blocks
// of point references with their line, curve and arc markers, one command
// per line.

#include <QDateTime>
#include <QString>

class CSurveyUtilityBase;
class CSvPnts;
class Pnt;
struct FigInfo;
struct SegmentPnt;

class CFieldBookExport
{
public:
    // The first figure of the job's list; any source may be null.
    CFieldBookExport(CSvPnts* points, const FigInfo* figures, const CSurveyUtilityBase* units);
    virtual ~CFieldBookExport() = default;

    // The JOB line's date and time; the clock's when not set.
    void SetTime(const QDateTime& time) { m_time = time; }

    // Writes the whole file, replacing it only once every byte is on disk.
    // 1 written; 0 with the system's reason in *error.
    int WriteFieldBook(const QString& path, const QString& jobName, QString* error = nullptr);

    // The parts, each adding to the text being written.
    void WritePoints();
    void WriteSideShot(const Pnt& point);
    void WriteFigures();
    void WriteFigure(const FigInfo* figure);
    void WriteFigureTag(const char* tag, const FigInfo* figure);
    void WritePointRef(const SegmentPnt* node);

    const QString& Text() const { return m_text; }

private:
    void Line(const QString& line);

    CSvPnts* m_points;
    const FigInfo* m_figures;
    const CSurveyUtilityBase* m_units;
    QDateTime m_time;
    QString m_text;
};
