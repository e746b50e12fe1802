#pragma once

// The <GradeSurface> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/Start.h"

class GradeSurface : public Object
{
public:
    explicit GradeSurface(Object* parent = nullptr) : Object(parent) { m_kind = LXK_GradeSurface; }
    ~GradeSurface() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // The optional start point; setStart takes the point and deletes the
    // previous one (null removes it).
    Start* getStart() const { return m_start; }
    void setStart(Start* start);

protected:
    void writeOpen(FStream& s) const;
    Start* m_start = nullptr;
    LX_PROPERTIES(((StringObject, AlignmentRef, "alignmentRef"))((StringObject, StationAlignmentRef, "stationAlignmentRef"))(
        (EnumZoneSurfaceType, SurfaceType, "surfaceType"))((StringObject, SurfaceRef, "surfaceRef"))(
        (StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
