#include "cogo/TriangleSolver.h"

#include <cmath>
#include <initializer_list>

namespace triangle {

namespace {

bool Has(double v) { return v != NOVALUE; }

// The angle opposite z between the sides x and y.
double AngleFromSides(double x, double y, double z)
{
    return std::acos((x * x + y * y - z * z) / (2.0 * x * y));
}

bool Valid(double A, double B, double C)
{
    // An angle within the closure tolerance of 0 is none: two given angles
    // of a half turn leave a third of rounding noise only.
    for (const double angle : {A, B, C})
        if (std::isnan(angle) || !(angle > ClosureTolerance))
            return false;
    return std::fabs(Pi - (A + B + C)) <= ClosureTolerance;
}

double Heron(double a, double b, double c)
{
    const double s = (a + b + c) * 0.5;
    return std::sqrt(s * (s - a) * (s - b) * (s - c));
}

} // namespace

double CheckLength(double v)
{
    return Has(v) && v > 0.0 ? v : NOVALUE;
}

double CheckAngle(double v)
{
    // Below the true half turn: 180 degrees read in radians is M_PI, less
    // than the rounded Pi of the formulas.
    return Has(v) && v > 0.0 && v < M_PI ? v : NOVALUE;
}

int Solve(int mode, TriangleValues& v)
{
    v.solutions = 0;
    switch (mode) {
    case TriSSS:
        if (!Has(v.a) || !Has(v.b) || !Has(v.c))
            return 0;
        v.A = AngleFromSides(v.b, v.c, v.a);
        v.B = AngleFromSides(v.a, v.c, v.b);
        v.C = AngleFromSides(v.a, v.b, v.c);
        break;
    case TriASA:
        if (!Has(v.A) || !Has(v.c) || !Has(v.B))
            return 0;
        v.C = Pi - v.A - v.B;
        v.a = v.c * std::sin(v.A) / std::sin(v.C);
        v.b = v.c * std::sin(v.B) / std::sin(v.C);
        break;
    case TriAAS:
        if (!Has(v.a) || !Has(v.A) || !Has(v.B))
            return 0;
        v.C = Pi - v.A - v.B;
        v.b = v.a * std::sin(v.B) / std::sin(v.A);
        v.c = v.a * std::sin(v.C) / std::sin(v.A);
        break;
    case TriSAS:
        if (!Has(v.a) || !Has(v.C) || !Has(v.b))
            return 0;
        v.c = std::sqrt(v.a * v.a + v.b * v.b - 2.0 * v.a * v.b * std::cos(v.C));
        v.A = AngleFromSides(v.b, v.c, v.a);
        v.B = AngleFromSides(v.a, v.c, v.b);
        break;
    case TriSSA:
        if (!Has(v.a) || !Has(v.b) || !Has(v.A))
            return 0;
        v.B = std::asin(std::sin(v.A) / v.a * v.b);
        v.C = Pi - v.A - v.B;
        v.c = v.a * std::sin(v.C) / std::sin(v.A);
        v.a2 = v.a;
        v.b2 = v.b;
        v.A2 = v.A;
        v.B2 = Pi - v.B;
        v.C2 = Pi - v.A2 - v.B2;
        v.c2 = v.a * std::sin(v.C2) / std::sin(v.A);
        break;
    default: return 0;
    }
    if (!Valid(v.A, v.B, v.C))
        return 0;
    v.area = Heron(v.a, v.b, v.c);
    v.solutions = 1;
    if (mode == TriSSA && Valid(v.A2, v.B2, v.C2)) {
        v.area2 = Heron(v.a2, v.b2, v.c2);
        v.solutions = 2;
    }
    return 1;
}

} // namespace triangle
