#pragma once

// Plane geometry the scene model needs: azimuths, traverses, three-point
// circles, stationing along arcs and spline spans. Azimuths are degrees
// clockwise from north (+y), 0 up to 360.

#include "tools/Pnt.h"
#include "tools/StaCalc.h"

#include <vector>

namespace ndcgeo {

double Azimuth(double x1, double y1, double x2, double y2);
double Distance2D(double x1, double y1, double x2, double y2);
// The point at a distance and azimuth from (x, y).
void Traverse(double x, double y, double azimuthDeg, double distance, double* ox, double* oy);
// Smallest difference of two azimuths, 0 up to 180.
double AzimuthDifference(double a, double b);
// Centre of the circle through three plane points; false when they are on one line.
bool CircleCentre(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy);
// The east and north components of an azimuth.
void AzimuthToVector(double azimuthDeg, double* dx, double* dy);

// Stationing along an arc: kind 1 by centre (start, centre, end, clockwise
// flag), kind 2 through three points (start, middle, end). Elevations are
// interpolated by station. The tools library's station calculator does the
// geometry, so the scene and the design elements station arcs alike.
class Stationing
{
public:
    bool InitWithPnts(int kind, const Pnt& a, const Pnt& b, const Pnt& c, int clockwise);
    bool IsValid() const { return m_calc.kind == 1 || m_calc.kind == 2; }
    double EndStation() const { return stacalc_getTotallen(m_calc); }
    // x and y at a station (elevation set when both ends have one)
    void XY(double station, Pnt* out) const;

private:
    StaCalc m_calc;
};

// The calculation that stationed polylines follow; set up by the arc drawing.
Stationing& CurrentStationing();

// Points strictly between p2 and p3 of a Catmull-Rom span through p1..p4,
// `steps` chords in all.
std::vector<Pnt> SplineSpan(const Pnt& p1, const Pnt& p2, const Pnt& p3, const Pnt& p4, int steps);

} // namespace ndcgeo
