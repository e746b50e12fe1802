#include "view/NDCGeometry.h"

#include <cmath>

#include "tools/Angles.h"

namespace ndcgeo {

double Azimuth(double x1, double y1, double x2, double y2)
{
    return angles::wrap360(std::atan2(x2 - x1, y2 - y1) * 180.0 / M_PI);
}

double Distance2D(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

void Traverse(double x, double y, double azimuthDeg, double distance, double* ox, double* oy)
{
    const double r = azimuthDeg * M_PI / 180.0;
    *ox = x + distance * std::sin(r);
    *oy = y + distance * std::cos(r);
}

double AzimuthDifference(double a, double b)
{
    return angles::separation(a, b);
}

bool CircleCentre(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy)
{
    auto at = [](double x, double y) {
        Pnt p;
        p.SetXYZ(x, y, NOVALUE);
        p.SetDefined(1);
        return p;
    };
    Pnt centre;
    if (!duz3ptc_calc3PntCurve(0, at(x1, y1), at(x2, y2), at(x3, y3), centre))
        return false;
    *cx = centre.GetX();
    *cy = centre.GetY();
    return true;
}

void AzimuthToVector(double azimuthDeg, double* dx, double* dy)
{
    const double r = azimuthDeg * M_PI / 180.0;
    *dx = std::sin(r);
    *dy = std::cos(r);
}

bool Stationing::InitWithPnts(int kind, const Pnt& a, const Pnt& b, const Pnt& c, int clockwise)
{
    if (kind != 1 && kind != 2) {
        m_calc = StaCalc();
        return false;
    }
    return stacalc_initWithPnts(m_calc, kind, a, b, &c, clockwise ? 1 : 2) == 1;
}

void Stationing::XY(double station, Pnt* out) const
{
    Pnt p;
    if (!out || !IsValid() || !stacalc_xy(m_calc, station, 0.0, p))
        return;
    out->SetX(p.GetX());
    out->SetY(p.GetY());
    // Without elevations at both ends the caller's elevation stands.
    if (p.HasZ())
        out->SetZ(p.GetZ());
    out->SetDefined(1);
}

Stationing& CurrentStationing()
{
    static Stationing s;
    return s;
}

std::vector<Pnt> SplineSpan(const Pnt& p1, const Pnt& p2, const Pnt& p3, const Pnt& p4, int steps)
{
    std::vector<Pnt> out;
    if (steps < 2)
        return out;
    auto cr = [](double a, double b, double c, double d, double t) {
        const double t2 = t * t, t3 = t2 * t;
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    const bool hasZ = p1.HasZ() && p2.HasZ() && p3.HasZ() && p4.HasZ();
    for (int i = 1; i < steps; ++i) {
        const double t = double(i) / steps;
        Pnt p;
        p.SetXYZ(cr(p1.GetX(), p2.GetX(), p3.GetX(), p4.GetX(), t), cr(p1.GetY(), p2.GetY(), p3.GetY(), p4.GetY(), t),
                 hasZ ? cr(p1.GetZ(), p2.GetZ(), p3.GetZ(), p4.GetZ(), t) : NOVALUE);
        p.SetDefined(1);
        out.push_back(p);
    }
    return out;
}

} // namespace ndcgeo
