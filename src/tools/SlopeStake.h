#pragma once

#include "tools/Pnt.h"

// Catch points of cut and fill slopes. One parameter set serves the whole
// program: slope staking activates it for the section being staked and
// releases it when staking ends. Every call runs on the user-interface
// thread.
//
// The slope leaves the hinge point along `azimuth` (away from the centre
// line). Ratios are vertical over horizontal: a 2:1 slope (two across, one
// up) has the ratio 0.5; a very large ratio stands for a vertical face.
// Ground above the hinge is cut (the slope rises at the cut ratio), ground
// below is fill (it falls at the fill ratio).

// Takes the parameters. side is +1 right of the centre line, -1 left. 1 on
// success; 0 (the previous set, if any, stays in force) when the hinge has
// no position or elevation, or the azimuth or a ratio is missing or not
// positive.
int slopestk_activate(int side, const Pnt& hinge, double azimuth, double cutRatio, double fillRatio);
// Releases the parameters and the last result; later positions fail until
// the next activation.
void slopestk_done();
int slopestk_isActive();
int slopestk_getSide();

// Computes the catch point for a position, taking the ground as level at
// the position's elevation: the point on the slope at that elevation. 1 on
// success; 0 (the last result stays) before activation or when the
// position has no position or elevation.
int slopestk_pnt(const Pnt& position);
// The last catch point: easting, northing, elevation (name and description
// of out stay). 1, or 0 with out unchanged when none was computed.
int slopestk_getCalcdCatchPnt(Pnt& out);
// 1 when the last catch point lies on the cut slope, 0 on the fill slope
// (and before any).
int slopestk_getUsingCutSlope();
// Elevation of the slope, extended to the last position's distance from
// the hinge, minus the position's elevation: positive when the position
// lies below the slope. NOVALUE before any catch point.
double slopestk_getCutFillToSlope();
// Horizontal distance from the hinge to the last catch point; NOVALUE
// before any.
double slopestk_getCatchOffset();
