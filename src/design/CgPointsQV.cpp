#include "design/CgPointsQV.h"

int CgPointsQV::CacheUnload()
{
    m_points.clear();
    resetCache();
    return 1;
}

void CgPointsQV::toXml(FStream& s) const
{
    writeOpen(s);
    WriteMapValues(m_points.map(), s);
    s.write("</CgPoints>");
}
