#include "view/NDCGeometry.h"

#include <cmath>

namespace ndcgeo {

double Azimuth(double x1, double y1, double x2, double y2)
{
    double a = std::atan2(x2 - x1, y2 - y1) * 180.0 / M_PI;
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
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
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

bool CircleCentre(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy)
{
    const double d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
    const double scale = std::max({std::fabs(x2 - x1), std::fabs(y2 - y1), std::fabs(x3 - x1), std::fabs(y3 - y1), 1e-300});
    if (std::fabs(d) <= 1e-12 * scale * scale)
        return false;
    const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
    *cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d;
    *cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d;
    return true;
}

void AzimuthToVector(double azimuthDeg, double* dx, double* dy)
{
    const double r = azimuthDeg * M_PI / 180.0;
    *dx = std::sin(r);
    *dy = std::cos(r);
}

static double Norm2Pi(double a)
{
    a = std::fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

bool Stationing::InitWithPnts(int kind, const Pnt& a, const Pnt& b, const Pnt& c, int clockwise)
{
    m_valid = false;
    if (!a.HasXY() || !b.HasXY() || !c.HasXY())
        return false;
    m_z0 = a.GetZ();
    if (kind == 1) {
        m_cx = b.GetX();
        m_cy = b.GetY();
        m_r = Distance2D(m_cx, m_cy, a.GetX(), a.GetY());
        if (m_r <= 0)
            return false;
        m_a0 = std::atan2(a.GetY() - m_cy, a.GetX() - m_cx);
        const double a1 = std::atan2(c.GetY() - m_cy, c.GetX() - m_cx);
        const double ccw = Norm2Pi(a1 - m_a0);
        m_sweep = clockwise ? -(ccw == 0 ? 0 : 2 * M_PI - ccw) : ccw;
        m_z1 = c.GetZ();
    } else if (kind == 2) {
        if (!CircleCentre(a.GetX(), a.GetY(), b.GetX(), b.GetY(), c.GetX(), c.GetY(), &m_cx, &m_cy))
            return false;
        m_r = Distance2D(m_cx, m_cy, a.GetX(), a.GetY());
        m_a0 = std::atan2(a.GetY() - m_cy, a.GetX() - m_cx);
        const double am = Norm2Pi(std::atan2(b.GetY() - m_cy, b.GetX() - m_cx) - m_a0);
        const double ae = Norm2Pi(std::atan2(c.GetY() - m_cy, c.GetX() - m_cx) - m_a0);
        // the way round that passes the middle point
        m_sweep = am < ae ? ae : -(2 * M_PI - ae);
        m_z1 = c.GetZ();
    } else {
        return false;
    }
    m_length = std::fabs(m_sweep) * m_r;
    m_valid = true;
    return true;
}

void Stationing::XY(double station, Pnt* out) const
{
    if (!m_valid || !out)
        return;
    const double t = m_length > 0 ? station / m_length : 0;
    const double ang = m_a0 + m_sweep * t;
    out->SetX(m_cx + m_r * std::cos(ang));
    out->SetY(m_cy + m_r * std::sin(ang));
    if (m_z0 != NOVALUE && m_z1 != NOVALUE)
        out->SetZ(m_z0 + (m_z1 - m_z0) * t);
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
