/*
 * Moves data between a Pnt and the stored point, where NOVALUE marks a missing coordinate,
 * measures distances through PointPlan, and passes redraws to one drawer shared by all points.
 */
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"

#include <cmath>

void JobPoint::Init(const Pnt& p, int mode)
{
    setName(p.GetIdTxt());
    setDesc(p.GetDesc());
    setCode(p.GetDesc());
    m_note = p.GetNote();
    // Outside mode 1 a NOVALUE coordinate leaves the stored value as it was.
    auto take = [mode](double v, auto set, auto reset) {
        if (v != NOVALUE) {
            set(v);
        } else if (mode == 1) {
            reset();
        }
    };
    take(p.GetX(), [this](double v) { setEasting(v); }, [this] { resetValue_Easting(); });
    take(p.GetY(), [this](double v) { setNorthing(v); }, [this] { resetValue_Northing(); });
    take(p.GetZ(), [this](double v) { setElevation(v); }, [this] { resetValue_Elevation(); });
}

Pnt JobPoint::getPnt() const
{
    Pnt p = CgPoint::getPnt();
    // The reference is this object's address, so it holds only while the point lives.
    p.SetRef(reinterpret_cast<std::intptr_t>(this));
    p.SetNote(m_note);
    return p;
}

double JobPoint::Distance(const CgPoint* a, const CgPoint* b, int mode)
{
    double ea = 0, na = 0, eb = 0, nb = 0;
    if (!PointPlan(a, ea, na) || !PointPlan(b, eb, nb)) {
        return -1.0;
    }
    const double de = ea - eb;
    const double dn = na - nb;
    // With de 3, dn 4 and dz 12 the result is 13 in space and 5 in plan.
    if (mode != 0 && a->hasValue_Elevation() && b->hasValue_Elevation() && a->getElevation() != NOVALUE
        && b->getElevation() != NOVALUE) {
        const double dz = a->getElevation() - b->getElevation();
        return std::sqrt(de * de + dn * dn + dz * dz);
    }
    return std::sqrt(de * de + dn * dn);
}

namespace {
JobPoint::Drawer& drawer()
{
    static JobPoint::Drawer d = nullptr;
    return d;
}
} // namespace

void JobPoint::SetDrawer(Drawer d)
{
    drawer() = d;
}

void JobPoint::DrawCoord()
{
    if (Drawer d = drawer())
        d(*this);
}
