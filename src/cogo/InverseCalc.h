#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CgPoint;
class CSurveyUtility;
class Pnt;

// One record of the inverse chain: the start record (kind 0) or a segment
// from the record before it to this record's point. The points belong to the
// job's point store.
struct InverseSelect
{
    int kind = 0;              // 0 start, 1 line, 2 arc right about a centre, 3 arc left, 4 arc through a middle point
    CgPoint* point = nullptr;  // the start point, or the segment's end
    CgPoint* extra = nullptr;  // centre (2, 3) or middle point (4)
};

// The computations and reports of the inverse bar over its chain, without
// the bar: each segment's short result and report, the running length and
// area, and the report's way into the COGO history. Lengths are in the job's
// length unit, angles decimal degrees.
class CInverseCalc
{
public:
    using Append = std::function<void(const QString& text)>;

    // Units null: plain numbers (tests of the geometry).
    explicit CInverseCalc(CSurveyUtility* units = nullptr, Append append = nullptr);

    void SetUnits(CSurveyUtility* units) { m_units = units; }

    // Computes every segment of the chain in order; the short result of the
    // last one. A segment's report goes to the history once per chain: again
    // only when it has changed since it was appended.
    QString Recompute(const QList<InverseSelect>& chain);
    // A new chain: every segment is appended afresh.
    void ResetChain() { m_appended.clear(); m_lastReport.clear(); }

    // The last line segment's direction and horizontal distance.
    const QString& DirectionText() const { return m_directionText; }
    const QString& DistanceText() const { return m_distanceText; }
    double Direction() const { return m_direction; }
    double Distance() const { return m_distance; }
    void ClearLastLine();
    double RunningLength() const { return m_runningLength; }
    const QString& LastReport() const { return m_lastReport; }
    // Every report of the last recompute, one per segment.
    const QStringList& Reports() const { return m_reports; }

    // One segment, as the recompute takes it (for the tests of a segment
    // alone the previous direction and running length are the chain's so
    // far). The report is empty when the segment cannot be computed.
    QString InverseLine(const Pnt& from, const Pnt& to, QString* shortResult);
    QString InverseArc(const Pnt& start, const Pnt& end, const Pnt& extra, int kind, QString* shortResult);
    // The area lines of the running area; empty before it encloses one.
    QString FormatAreaReport() const;

private:
    QString length(double v) const;
    QString angle(double v) const;
    QString direction(double v) const;
    double southTurn(double azimuth) const;
    void appendOnce(int segment, const QString& report);

    CSurveyUtility* m_units;
    Append m_append;
    double m_previousDirection = 180.0;
    double m_runningLength = 0.0;
    QString m_directionText, m_distanceText;
    double m_direction = 0.0, m_distance = 0.0;
    QString m_lastReport;
    QStringList m_reports;
    QStringList m_appended; // by segment: what the history holds of it
};
