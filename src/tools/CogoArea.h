#pragma once

#include "tools/Pnt.h"

// The running area of a boundary walked point by point, with straight sides
// and circular arcs. The boundary always counts as closed back to its first
// point, so the area and perimeter can be read after every step and the
// walk can go on. The area is positive whichever way round the boundary
// runs; arcs add or take away their circular segment. Sums are kept
// relative to the first point, so coordinates far from the origin keep
// their digits.
class CogoArea
{
public:
    // Starts a new boundary at p. 0 (and nothing started) when p has no
    // position.
    int init(const Pnt& p);
    // A straight side to p. A point on the current one adds nothing.
    int addLine(const Pnt& p);
    // An arc from the current point about `centre` to `end`: with longWay 0
    // the arc of at most 180 degrees, with 1 the other one (a half circle is
    // clockwise with 0 and counter-clockwise with 1).
    int addArc(const Pnt& centre, const Pnt& end, int longWay);
    // An arc from the current point through `middle` to `end`.
    int add3ptArc(const Pnt& middle, const Pnt& end);
    // Area and perimeter of the boundary closed back to its first point
    // (the closing side counted when the walk has not come back yet);
    // `turning` 1 when the boundary runs clockwise, -1 counter-clockwise,
    // 0 when it encloses nothing. Any output may be null. 0 before init.
    int closeArea(double* area, double* perimeter, int* turning = nullptr) const;

    // The add calls return 1 when the step was taken and the boundary so
    // far encloses an area; 0 otherwise. A step that fails (not started,
    // a point without a position, an arc without a radius or without a
    // turn, three points on one line, sums too large to hold) changes
    // nothing.

private:
    // Takes the side or arc to (e, n) relative to the first point, with
    // twice its segment's signed area and its length; refuses sums that
    // would not stay finite.
    int step(double e, double n, double segment2, double length);
    int arcStep(const Pnt& end, double r, double sweep, bool clockwise);
    // Twice the signed area (positive counter-clockwise in east-north) of
    // the straight sides with the closing side, plus the arcs' segments.
    double signedArea2() const;
    int encloses() const;

    bool m_started = false;
    double m_e0 = 0.0, m_n0 = 0.0;    // first point
    double m_e = 0.0, m_n = 0.0;      // current point, relative to the first
    double m_cross = 0.0;             // shoelace sum of the sides so far
    double m_segments = 0.0;          // twice the arcs' signed segment areas
    double m_length = 0.0;            // sides and arcs so far
};

// The program's one running area (per thread), as the tools, the area
// calculation and the figures call it.
int cogoArea_init(const Pnt& p);
int cogoArea_addLine(const Pnt& p);
int cogoArea_addArc(const Pnt& centre, const Pnt& end, int longWay);
int cogoArea_add3ptArc(const Pnt& middle, const Pnt& end);
int cogoArea_closeArea(double* area, double* perimeter, int* turning = nullptr);
