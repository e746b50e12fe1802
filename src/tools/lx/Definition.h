#pragma once

// The <Definition> element of LandXML 1.2, as the tools library keeps it.

#include <QMap>

#include "tools/lx/Faces.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/LXProperty.h"

class Definition : public Object
{
public:
    explicit Definition(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Definition; }
    ~Definition() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    LXPnts* getPnts() const { return m_pnts; }
    // Takes the list; a previous one is deleted.
    void setPnts(LXPnts* p);
    // Face sets by name; owned.
    QMap<QString, Faces*>& FacesMap() { return m_faces; }
    const QMap<QString, Faces*>& FacesMap() const { return m_faces; }

private:
    LXPnts* m_pnts = nullptr;
    QMap<QString, Faces*> m_faces;
    LX_PROPERTIES(((EnumSurfType, SurfType, "surfType"))((DoubleObject, Area2DSurf, "area2DSurf"))(
        (DoubleObject, Area3DSurf, "area3DSurf"))((DoubleObject, ElevMax, "elevMax"))((DoubleObject, ElevMin, "elevMin")))
};
