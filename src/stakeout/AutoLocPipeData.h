#pragma once

#include <cstdint>

#include <QString>
#include <memory>

#include "tools/Pnt.h"

struct SegmentPnt;

// The line that wall and pipe layout work against: the design pipe from its
// start to its end, or the line through a wall layout point square to the
// wall. Distances are plan distances in the job's unit, azimuths grid
// azimuths in degrees [0, 360); traversing keeps the elevation traversed
// from. Every answer that needs both ends is 0 without them, and 0 when the
// two share their plan position: such a line has no direction.
class CAutoLocPipeData
{
public:
    CAutoLocPipeData();
    virtual ~CAutoLocPipeData();
    CAutoLocPipeData(const CAutoLocPipeData&) = delete;
    CAutoLocPipeData& operator=(const CAutoLocPipeData&) = delete;

    // Both ends to the no-value, both names and wall points gone; the flag
    // and the figure node stay.
    void Reset();

    void SetStart(double x, double y, double z);
    void SetEnd(double x, double y, double z);
    void GetStart(Pnt* out) const;
    void GetEnd(Pnt* out) const;
    void GetMidPoint(Pnt* out) const;
    int IsStartDefined() const;
    int IsEndDefined() const;
    // Both ends defined and apart in plan.
    int HasPlanLength() const;

    int GetTurnToMidpoint() const { return m_turnToMidpoint; }
    void SetTurnToMidpoint(int flag) { m_turnToMidpoint = flag; }

    // The two point names and the figure node's id, the key of its drawn
    // piece (-1: none).
    void SetSource(const QString& first, const QString& second, std::intptr_t nodeId);
    QString GetFirstSource() const { return m_firstSource; }
    QString GetSecondSource() const { return m_secondSource; }
    std::intptr_t GetFigureNodeId() const { return m_figureNodeId; }

    // 1 with copies when both wall points exist and are defined.
    int GetWallPoints(Pnt* p1, Pnt* p2) const;
    // Copies of both, or none when either is missing.
    void SetWallPoints(const Pnt* p1, const Pnt* p2);

    // Azimuth start to end.
    int GetAzimuth(double* azimuth) const;
    // 1 when the azimuth lies within one degree of start to end.
    int IsAlongPipe(double azimuth) const;
    // The end nearer the station becomes the start (by more than 0.001).
    void OrientToStation(const Pnt& station);
    // The pipe elevation at a point of the line.
    double ElevationAt(const Pnt& onLine) const;
    // Foot on the line with the pipe elevation there; horizontal offset
    // positive to the right of start to end, vertical = foot - point.
    int ProjectPoint(const Pnt& point, double* horizontal, double* vertical, Pnt* foot) const;
    // Where the line of sight from origin on the azimuth meets the line; 0
    // when it runs parallel to it (no crossing) or a value is missing.
    int IntersectRay(const Pnt& origin, double azimuth, Pnt* crossing) const;
    int FootOfPerpendicular(const Pnt& point, Pnt* foot) const;
    // The point moved along the line by the distance between the two shot
    // points, in the direction they went.
    int StepAlongPipe(const Pnt& last, const Pnt& previous, Pnt* point) const;
    // Where the pipe came from, for the pipe dialog: the figure and its
    // node's points; 0 when the node or its figure is gone.
    int Describe(QString* text) const;
    // The same for a figure node at hand; 0 without it or its figure.
    static int DescribeNode(const SegmentPnt* node, QString* text);

private:
    double m_startX, m_startY, m_startZ;
    double m_endX, m_endY, m_endZ;
    int m_turnToMidpoint = 0;
    QString m_firstSource, m_secondSource;
    std::intptr_t m_figureNodeId = -1;
    std::unique_ptr<Pnt> m_wall1, m_wall2;
};
