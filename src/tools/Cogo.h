#pragma once

#include "tools/Pnt.h"

// Plan inverse, traverse and side tests, and the helpers of an arc given by
// its start, centre and end. Angles are decimal degrees, azimuths clockwise
// from grid north. Nothing here returns inf or NaN: a value that cannot be
// computed is NOVALUE, a failed call returns 0 and leaves its outputs alone.
class CCogo
{
public:
    // Horizontal distance from a to b, and with `azimuth` given also the
    // azimuth a -> b (left alone when the points coincide). NOVALUE when
    // either point has no position.
    static double Inverse2D(const Pnt& a, const Pnt& b, double* azimuth = nullptr);
    // Moves (e, n) by the distance along the azimuth. 1, or 0 (unchanged)
    // when a value is missing.
    static int Traverse2D(double* e, double* n, double azimuth, double distance);
    // 1 when (pe, pn) lies left of the directed line a -> b by more than the
    // offset tolerance (1e-6); 0 on or right of the line, and when a and b
    // coincide or a value is missing.
    static int IsLeft(double ae, double an, double be, double bn, double pe, double pn);
    // Zenith angle (90 level, 0 straight up) and slope distance of a leg
    // with the horizontal and vertical distance; a leg of no length is level.
    // 1, or 0 (outputs unchanged) when a value is missing.
    static int ConvertToVASD(double horizontal, double vertical, double* zenith, double* slope);
    // The point the slope distance away from `from` along the azimuth and
    // zenith angle. A start without elevation gives an end without one.
    // 1, or 0 (`to` unchanged) when the plan position or a value is missing.
    static int Traverse3D(const Pnt& from, double azimuth, double zenith, double slope, Pnt* to);
    // Zenith angle of the leg a -> b (90 level, below 90 rising). A leg
    // without an elevation at either end, or of no length, is level;
    // NOVALUE when a plan position is missing.
    static double ComputeVerticalAngle(const Pnt& a, const Pnt& b);
};

// The arc from s about the centre c to e. The radius is that of s. The
// short arc turns at most 180 degrees; an exact half circle counts as the
// short arc clockwise and the long arc counter-clockwise.

// Sense of the short arc: 1 clockwise, -1 counter-clockwise; 0 when a point
// is missing, s lies on the centre, or s and e lie in one direction from it.
int crvdir(const Pnt& s, const Pnt& c, const Pnt& e);
// Central angle of the short arc, [0, 180]; NOVALUE when crvdir gives 0.
double shrtang(const Pnt& s, const Pnt& c, const Pnt& e);
// Length of the short arc, and of the long arc, signed by the sense each
// turns (positive clockwise); NOVALUE when crvdir gives 0.
double arc_len(const Pnt& s, const Pnt& c, const Pnt& e);
double arc_longLen(const Pnt& s, const Pnt& c, const Pnt& e);
