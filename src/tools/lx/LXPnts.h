#pragma once

// The <Pnts> element of LandXML 1.2, as the tools library keeps it.
//
// Surface points by their full id.

#include <QMap>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXProperty.h"

class LXPnts : public Object
{
public:
    explicit LXPnts(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Pnts; }
    ~LXPnts() override { qDeleteAll(m_points); }
    QMap<qint64, LXP*>& getP() { return m_points; }
    const QMap<qint64, LXP*>& getP() const { return m_points; }
    // Stores the point under its id; a different point of the same id is
    // deleted.
    void add(LXP* p);
    LXP* find(qint64 id) const { return m_points.value(id, nullptr); }
    void toXml(FStream& s) const override;

private:
    QMap<qint64, LXP*> m_points;
};
