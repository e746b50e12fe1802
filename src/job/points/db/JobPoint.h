#pragma once

#include <cstdint>

#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"

// A point of the job's point group: the LandXML point with what the point
// database keeps besides (DTM attribute, point geometry, stake order, note).
// Points of groups read from LandXML files are plain CgPoint objects.
class JobPoint : public CgPoint
{
public:
    explicit JobPoint(Object* parent = nullptr) : CgPoint(parent) {}

    // Takes name, coordinates, description (also as code) and note of the
    // Pnt. With mode 1 a coordinate the Pnt lacks is cleared as well.
    void Init(const Pnt& p, int mode);

    // The point as a Pnt that refers to this stored point.
    Pnt getPnt() const;

    int getRoleValue() const { return hasValue_Role() ? int(getRole()) : 0; }
    void setRoleValue(int role) { setRole(role); }

    int GetDtmAttribute() const override { return m_dtm; }
    void SetDtmAttribute(int v) { m_dtm = v; }
    int GetGeometry() const { return m_geometry; }
    void SetGeometry(int v) { m_geometry = v; }
    long GetStakeOrder() const { return m_stakeOrder; }
    void SetStakeOrder(long v) { m_stakeOrder = v; }
    // Stake orders: a point outside the staking list has 0, the list counts
    // from 1.
    static constexpr long NotListed = 0;
    static constexpr long FirstListed = 1;
    const QString& GetNote() const { return m_note; }
    void SetNote(const QString& n) { m_note = n; }

    // Draws the point on the map again (or takes it off when it has no
    // position) through the drawer the map side installs; nothing without one.
    void DrawCoord();
    using Drawer = void (*)(JobPoint& point);
    static void SetDrawer(Drawer drawer);

    // Distance between two points: mode 0 in plan, any other mode in space
    // when both have an elevation (else in plan). -1 when either point has
    // no position.
    static double Distance(const CgPoint* a, const CgPoint* b, int mode);

private:
    int m_dtm = 0;
    int m_geometry = 1;
    long m_stakeOrder = 0;
    QString m_note;
};

// The point's position as easting, northing; false when it has none.
inline bool PointPlan(const CgPoint* p, double& e, double& n)
{
    if (!p || !p->hasValue_Easting() || !p->hasValue_Northing() || p->getEasting() == NOVALUE
        || p->getNorthing() == NOVALUE) {
        return false;
    }
    e = p->getEasting();
    n = p->getNorthing();
    return true;
}
