#pragma once

#include "tools/Pnt.h"

// Stationing along one horizontal element: a line, or a circular arc given
// by its centre or by a point on it. Distances are plan distances from the
// element's start; offsets are positive to the right of the direction of
// travel, the same for every element kind (a point inside a clockwise arc
// has a positive offset). Azimuths are degrees clockwise from north.
// Computations run relative to the start point, so coordinates far from the
// origin keep their precision. No result is ever inf or NaN.
struct StaCalc
{
    int kind = -1;          // 0 line, 1 arc by centre, 2 arc through three points; -1 not set
    Pnt start, end;         // element ends (elevations interpolated by distance when both have one)
    Pnt centre;             // arcs only
    int clockwise = 0;      // arcs: 1 clockwise, 0 counter-clockwise
    double radius = 0.0;    // arcs
    double startAz = 0.0;   // line: its direction; arc: azimuth centre -> start
    double sweep = 0.0;     // arc: angle turned, radians, (0, 2 pi)
    double length = 0.0;    // plan length
    // Neighbours of a line, for deciding who owns a point beside a corner.
    bool hasPrev = false, hasNext = false;
    Pnt prev, next;
};

// Set up for kind 0 (line a -> b), 1 (arc from a about centre b to c,
// rot 1 clockwise, 2 counter-clockwise) or 2 (arc from a through b to c).
// Neighbours are cleared. 1 on success; 0 (calculator unset) when a point is
// missing, the line has no length, the arc has no radius or no sweep, or
// three points lie on one line.
int stacalc_initWithPnts(StaCalc& c, int kind, const Pnt& a, const Pnt& b, const Pnt* third = nullptr, int rot = 1);
// The points before the start and after the end of a line (either may be
// null). A point beyond the end of the line but before the start of the
// next one lies outside the corner and is then owned by this line, at its
// end; a point before the start that the previous line reaches is left to
// that line.
void stacalc_initPrevNext(StaCalc& c, const Pnt* prev, const Pnt* next);
// Distance along and offset of (e, n). 1 when the foot of the point falls
// on the element (or the corner rule gives it to this element); 0 (outputs
// unchanged) otherwise or when the calculator is unset. Outputs may be null.
int stacalc_staoff(const StaCalc& c, double e, double n, double* distance, double* offset);
// The point at a distance along and an offset; the elevation is
// interpolated when both ends have one, else NOVALUE. Distances beyond the
// ends extend the line or the circle. 1, or 0 (out unchanged) when unset or
// the offset would put the point through the centre of the arc.
int stacalc_xy(const StaCalc& c, double distance, double offset, Pnt& out);
// An arc from a about the centre to e, the short way (longWay 0, at most 180
// degrees) or the long way (1). A half circle within 0.001 degrees is
// clockwise the short way and counter-clockwise the long way. Same results
// as stacalc_initWithPnts kind 1, whose turning it chooses.
int stacalc_initArcByCentre(StaCalc& c, const Pnt& a, const Pnt& centre, const Pnt& e, int longWay);
// Turning of an arc: 1 clockwise, -1 counter-clockwise; 0 for a line or unset.
int stacalc_getDir(const StaCalc& c);
// Distance along at the element's end (stations start at 0 at its start);
// 0 when unset.
double stacalc_endStation(const StaCalc& c);
double stacalc_getArclen(const StaCalc& c);  // arcs; 0 for a line or unset
double stacalc_getRadius(const StaCalc& c);  // arcs; 0 for a line or unset
double stacalc_getTotallen(const StaCalc& c);  // any kind; 0 unset

// The point at a distance and offset along the line a -> b (elevation as
// stacalc_xy). 1, or 0 (out unchanged) when a and b coincide or lack a
// position.
int stacalc_lineXYZ(const Pnt& a, const Pnt& b, double distance, double offset, Pnt& out);

// Two points at the same plan position (within 0.00001 in easting and in
// northing). 0 when either has no position.
int cogoCalc_samePnts(const Pnt& a, const Pnt& b);

// The centre of the circle through s, m and e (mode 0, plan). 1 on success,
// 0 (centre unchanged) when a point is missing, two coincide, the three lie
// on one line, or mode is not 0. The centre's elevation becomes NOVALUE.
int duz3ptc_calc3PntCurve(int mode, const Pnt& s, const Pnt& m, const Pnt& e, Pnt& centre);
// The arc from s through m to e: its centre (elevation NOVALUE), radius,
// turning (1 clockwise, -1 counter-clockwise) and plan length. 1 on success;
// 0 (outputs unchanged) as duz3ptc_calc3PntCurve fails. Outputs may be null.
int c3ptc_getCurveInfo(const Pnt& s, const Pnt& m, const Pnt& e, Pnt* centre, double* radius, int* direction,
                       double* arcLength);

