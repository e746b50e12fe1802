#include "tools/units/CgPoint.h"

#include <cmath>
#include <cstdint>

void CgPoint::getPnt(Pnt& p) const
{
    p.InitPnt();
    p.SetRef(reinterpret_cast<std::intptr_t>(this));
    p.SetIdTxt(m_name);
    p.SetDesc(m_code);
    p.SetXYZ(m_east, m_north, m_elev);
    p.SetDefined(1);
}

void CgPoint::Init(const Pnt& p)
{
    m_name = p.GetIdTxt();
    m_code = p.GetDesc();
    m_north = p.GetY();
    m_east = p.GetX();
    m_elev = p.GetZ();
}

double CgPoint::Distance(const CgPoint& to, int mode) const
{
    if (m_north == NOVALUE || m_east == NOVALUE || to.m_north == NOVALUE || to.m_east == NOVALUE)
        return NOVALUE;
    const double dn = to.m_north - m_north;
    const double de = to.m_east - m_east;
    if (mode == 1) {
        if (m_elev == NOVALUE || to.m_elev == NOVALUE)
            return NOVALUE;
        const double dz = to.m_elev - m_elev;
        return std::sqrt(dn * dn + de * de + dz * dz);
    }
    return std::hypot(dn, de);
}

double CgPoint::Direction(const CgPoint& to) const
{
    if (m_north == NOVALUE || m_east == NOVALUE || to.m_north == NOVALUE || to.m_east == NOVALUE)
        return NOVALUE;
    const double dn = to.m_north - m_north;
    const double de = to.m_east - m_east;
    if (dn == 0.0 && de == 0.0)
        return NOVALUE;
    double a = std::atan2(de, dn) * (180.0 / M_PI);
    if (a < 0.0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
}
