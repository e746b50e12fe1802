#pragma once

#include "tools/Pnt.h"
#include "tools/Shot.h"

// Plane-surveying routines of the tools library.
//
// Angles are decimal degrees. Azimuths run clockwise from grid north,
// atan2(dE, dN), in [0, 360). Lengths are in the job's unit. NOVALUE is "no
// value" on the way in and out. No routine returns inf or NaN: a result that
// cannot be computed is NOVALUE, or the routine fails and leaves its output
// arguments as they were.

// v is neither NOVALUE nor inf/NaN.
int defined(double v);
// Easting and northing both defined.
int crds_xyDefined(const Pnt& p);

// The wraps of tools/Angles.h for values that may be missing.
// An angle brought into [0, 360). NOVALUE (and inf/NaN) gives NOVALUE.
double normang(double a);
// A direction or circle reading turned by 180, in [0, 360).
double rvrs_azm(double a);
// Signed difference a - b of two directions, in (-180, 180]. NOVALUE when
// either is missing.
double difazm(double a, double b);

// Azimuth from a to b; NOVALUE when either lacks a position or the two
// coincide.
double azm(const Pnt& a, const Pnt& b);
// Distance from a to b: flag 1 (and any value but 2) the horizontal
// distance; 2 the slope distance when both have an elevation, else the
// horizontal one. NOVALUE when either lacks a position.
double dist(const Pnt& a, const Pnt& b, int flag = 1);

// Horizontal and vertical components of a shot's slope distance (SD sin z,
// SD cos z), unscaled; the horizontal one is never negative, so a face-2
// shot gives the same values as face 1. NOVALUE without distance or zenith.
double hdist(const Shot& s);
double vdist(const Shot& s);

// The polar point from `from` at the azimuth and horizontal distance. trav
// writes easting and northing and carries the elevation of `from`;
// dcalc_trav with keepElevation 1 writes only easting and northing (the
// elevation, name and description of `out` stay), with 0 it behaves as trav.
// 1 on success; 0 (out unchanged) when `from` has no position or the azimuth
// or distance is missing.
int trav(const Pnt& from, double azimuth, double hdist, Pnt& out);
int dcalc_trav(const Pnt& from, double azimuth, double hdist, Pnt& out, int keepElevation = 1);

// Intersections in plan. Returns the number of distinct solutions (1 or 2),
// or 0 on failure with r1 and r2 unchanged. On success both outputs are
// written (r2 = r1 for a single solution); their easting and northing are
// set, the elevation becomes NOVALUE, name and description stay.
//   mode 1: the line through p1 at azimuth a meets the line through p2 at
//           azimuth b. Full lines, not rays: the crossing may lie behind
//           either point. Parallel or coincident lines fail.
//   mode 2: the line through p1 at azimuth a meets the circle about p2 of
//           radius b. r1 is the solution met first when walking along
//           azimuth a (the smaller signed distance from p1), r2 the other.
//           A tangent line gives 1; a missed circle fails.
//   mode 3: the circle about p1 of radius a meets the circle about p2 of
//           radius b. r1 lies right of the line p1 -> p2, r2 left of it.
//           Touching circles give 1; disjoint, nested or concentric ones fail.
// Radii must not be negative; any other mode fails.
int intersect(const Pnt& p1, const Pnt& p2, int mode, Pnt& r1, Pnt& r2, double a, double b);

// Crossing of two offset lines: each runs at its direction (azimuth) through
// its point moved sideways by its offset, positive to the right of the
// direction. Infinite lines, as intersect mode 1. 1 with the crossing's
// easting and northing in result (elevation NOVALUE, name and description
// kept); 0 (result unchanged) when the lines are parallel or a value is
// missing.
int intersect_offx(Pnt& result, const Pnt& p1, double direction1, double offset1, const Pnt& p2, double direction2,
                   double offset2);

// Slope distance and zenith angle from the horizontal and vertical
// components: V = 0 gives zenith 90, V > 0 below 90, V < 0 above 90.
// 1 on success; 0 (outputs unchanged) when H = V = 0, H < 0 or either is
// missing.
int tscalc_zenithAndSlopeFromHV(double* slope, double* zenith, double h, double v);

// Station from two observed known points, each with a horizontal distance
// (the shots' slope distances and zenith angles, already scaled by the
// caller) and circle reading. The two distance circles give two candidates;
// the one whose computed angle p1 -> p2 agrees with the observed reading
// difference is taken. When the circles just miss (distances too short or
// too long for the points' spacing) the nearest position on the line
// through the points is taken instead.
//   result: easting and northing; with withElevation 1 also the elevation
//           of the instrument axis (mean over the points that have one;
//           NOVALUE when none does).
//   orientation: optional, the orientation correction (azimuth minus circle
//           reading) at p1, [0, 360).
//   angleResidual: optional, observed minus computed angle, degrees.
//   axisElev1, axisElev2: optional, the instrument-axis elevation from each
//           point (point elevation + target height - vertical component),
//           NOVALUE without an elevation.
//   reduceFace: 1 turns the reading of a face-2 shot (zenith above 180) by
//           180 before use; 0 when the caller reduced them.
// Returns 1 when the circles meet, 2 when the nearest position was taken,
// 0 (all outputs unchanged) when a shot has no distance or angles, a point
// has no position or the points coincide.
int resect_twoPnt(Pnt& result, double* orientation, double* angleResidual, double* axisElev1,
                  double* axisElev2, const Shot& s1, const Shot& s2, const Pnt& p1, const Pnt& p2,
                  int withElevation, int reduceFace);

// Position of p against the line a -> b: along = signed distance from a to
// the foot of p (positive towards b), offset = signed distance of p from the
// line, positive to the right of a -> b (as alignment offsets). 1 on
// success; 0 (outputs unchanged) when a point has no position or a and b
// coincide. Either output may be null.
int stacalc_lineDistOff(const Pnt& a, const Pnt& b, const Pnt& p, double* along, double* offset);
