#pragma once

// PointType: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/Pnt.h"
#include "tools/lx/DoubleCollection.h"
#include "tools/lx/LXProperty.h"

class PointType : public DoubleCollection
{
public:
    explicit PointType(Object* parent = nullptr, int kind = -1) : DoubleCollection(parent) { m_kind = kind; }

    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void OnEndElement(const QString& text) override { parseCoordinates(text); }
    void toXml(FStream& s) const override;

    // Whether the point holds easting and northing.
    bool hasPosition() const { return hasValue_Easting() && hasValue_Northing(); }
    // The point as a Pnt (missing values are NOVALUE).
    Pnt getPnt() const;
    // Easting, northing and elevation from a Pnt; NOVALUE clears a value.
    void setPnt(const Pnt& p);
    // Coordinates and attributes of another point (parent and kind stay).
    void assignValues(const PointType& o);

    // Staking state from the role: staked is role 3. Stakable excludes staked
    // points and role 8; with the staking list in use (useList 1) only
    // points waiting in it (role 2) are stakable. The staked test is the
    // same with or without the list.
    int IsPointStaked(int useList = 0) const;
    int IsPointStakable(int useList) const;

protected:
    virtual const char* elementName() const;
    virtual void writeAttributes(FStream& s) const { lxWriteOwn(s); }

    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((StringObject, Code, "code"))(
        (EnumStateType, State, "state"))((StringObject, PntRef, "pntRef"))((StringObject, FeatureRef, "featureRef"))(
        (StringObject, OID, "oID"))((StringObject, TimeStamp, "timeStamp"))((IntegerObject, Role, "role")))
};
