#pragma once

class CgPoint;

// Plan measures between two job points, in the job's length unit and in
// decimal degrees; the no-value marker when a needed coordinate is missing.

// Mode 0 the plan distance, 1 the slope distance.
double PointDistance(const CgPoint& from, const CgPoint& to, int mode = 0);
// Azimuth 0 to 360 clockwise from north; no value when the points coincide.
double PointDirection(const CgPoint& from, const CgPoint& to);
