#pragma once

// CoordGeomType: a base or collection of the LandXML 1.2 element classes of the tools library.
//
// Common part of the geometry elements: attributes and start and end points.

#include "tools/Pnt.h"
#include "tools/lx/End.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"
#include "tools/lx/Start.h"

class CoordGeomType : public Object
{
public:
    explicit CoordGeomType(Object* parent = nullptr, int kind = -1);
    ~CoordGeomType() override;

    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }

    Start* getStart() const { return m_start; }
    End* getEnd() const { return m_end; }

    // Element geometry, offsets positive right of the direction of travel.
    // The point at a distance from the element's start and an offset: 1, or
    // 0 (out unchanged) when the element cannot be placed.
    virtual int getPntAtDistanceOffset(Pnt& out, double distance, double offset) const;
    // Distance along and offset of a point: 1 when the element takes it.
    virtual int getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const;

protected:
    // Attributes and end points of another element of the same kind.
    void assignBase(const CoordGeomType& o);
    // Puts the start at `start` when it has a position (its elevation too
    // when it has one); the rest of the element stays.
    void placeStart(const Pnt* start);
    void writeOpen(FStream& s, const char* element) const;
    virtual void writeOwnAttributes(FStream&) const {}
    static void writePoint(FStream& s, const PointType* p);

    Start* m_start = nullptr;
    End* m_end = nullptr;

    LX_PROPERTIES(((StringObject, Desc, "desc"))((DoubleObject, Length, "length"))((StringObject, Name, "name"))(
        (DoubleObject, StaStart, "staStart"))((EnumStateType, State, "state"))((StringObject, OID, "oID"))(
        (StringObject, Note, "note")))
};
