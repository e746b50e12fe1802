#pragma once

#include "tools/QvConst.h"

// A plane triangle: vertex A lower left, B top, C lower right; side a lies
// opposite A, b opposite B (the base), c opposite C. Lengths in any one
// unit, angles in radians; NOVALUE marks no value.
struct TriangleValues
{
    double a = NOVALUE, b = NOVALUE, c = NOVALUE;
    double A = NOVALUE, B = NOVALUE, C = NOVALUE;
    double area = NOVALUE;
    // The second solution of two sides and an angle not between them.
    double a2 = NOVALUE, b2 = NOVALUE, c2 = NOVALUE;
    double A2 = NOVALUE, B2 = NOVALUE, C2 = NOVALUE;
    double area2 = NOVALUE;
    // Valid solutions found by the last solve (0, 1 or 2).
    int solutions = 0;
};

// The known elements: 0 three sides, 1 two angles and the side between
// them, 2 a side and two angles, 3 two sides and the angle between them,
// 4 two sides and an angle not between them.
enum TriangleCase : int { TriSSS = 0, TriASA = 1, TriAAS = 2, TriSAS = 3, TriSSA = 4 };

namespace triangle {

constexpr double Pi = 3.1415926535898;
// 0.1 second of arc: how far the three angles may miss a half turn.
constexpr double ClosureTolerance = 4.85e-7;

// Solves the case in place; 1 when at least one valid solution was found.
// A solution is valid when every angle is a number above the closure
// tolerance (0 within rounding) and the three
// close to a half turn; in case 4 an invalid second solution is dropped.
int Solve(int mode, TriangleValues& v);

// An input as the dialog keeps it: lengths of 0 or less and angles outside
// (0, pi) become no value.
double CheckLength(double v);
double CheckAngle(double v);

} // namespace triangle
