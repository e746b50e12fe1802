#pragma once

#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/Line.h"
#include "tools/lx/PointType.h"

// The program's straight element: its own stationing, intersection, moves
// and drawing over the LandXML Line.
class LineQV : public Line
{
public:
    explicit LineQV(Object* parent = nullptr) : Line(parent) {}
    LineQV(const LineQV& o) : Line(o.getParent()) { assignFrom(o); }
    LineQV& operator=(const LineQV& o)
    {
        assignFrom(o);
        return *this;
    }

    void getHUDInfo(QString& text) const override;
    // Elevation follows the grade from start to end.
    int getPntAtDistanceOffset(Pnt& out, double distance, double offset) const override;
    int getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const override;
    // The line through p at azimuth az meets this line's carrier in r1 (and
    // r2); 1 when the meeting lies on the segment, within 0.0001.
    int Intersect(const Pnt& p, double az, Pnt& r1, Pnt& r2) const;
    // End from start, direction and length; nothing without a length.
    void RecalcEndPoint();
    // Moves the start to the point (its reference when it has one, else the
    // coordinates it holds), with setDir 1 also taking the direction.
    void UpdateStart(const PointType* point, double dir, int setDir);
    // Start and end from two points, start station 0; returns the length.
    double InitFromPoints(const Pnt& start, const Pnt& end);
    QList<SegmentPnt> ToSegmentPoints() const;
    void DrawGeometry() const;
    void Draw();
    void OnLoaded();
};
