#pragma once

// The <CoordGeom> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXProperty.h"

class CoordGeom : public Object
{
public:
    explicit CoordGeom(Object* parent = nullptr);
    ~CoordGeom() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    // Line, Curve, Spiral and Chain elements in file order; owned.
    QList<Object*>& GeomList() { return m_geom; }
    const QList<Object*>& GeomList() const { return m_geom; }
    FeatureCollection* Feature() const { return m_features; }

protected:
    QList<Object*> m_geom;
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state"))(
        (StringObject, OID, "oID")))
};
