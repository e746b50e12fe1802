/*
 * Holds a parcel's attributes next to its centre and feature collection. The start tag fills the
 * attributes, toXml() writes the element, and the two children are reached by pointer.
 */
#pragma once

// The <Parcel> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/Center.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXProperty.h"

class Parcel : public Object
{
public:
    explicit Parcel(Object* parent = nullptr);
    ~Parcel() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    FeatureCollection* Feature() const { return m_features; }
    // The parcel keeps ownership: setCenter() with a different centre deletes this one, so a
    // pointer held across that call dangles.
    Center* getCenter() const { return m_center; }
    // Takes the centre; a previous, different one is deleted.
    void setCenter(Center* c);

protected:
    Center* m_center = nullptr;
    FeatureCollection* m_features = nullptr;
    // XML names are case-sensitive: the id is "oID" here but "OID" in Surface.
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, OID, "oID"))((DoubleObject, Area, "area"))(
        (StringObject, Desc, "desc"))((DoubleObject, DirClosure, "dirClosure"))(
        (DoubleObject, DistClosure, "distClosure"))((StringObject, Owner, "owner"))(
        (StringObject, ParcelType, "parcelType"))((DoubleObject, SetbackFront, "setbackFront"))(
        (DoubleObject, SetbackRear, "setbackRear"))((DoubleObject, SetbackSide, "setbackSide"))(
        (EnumParcelStateType, State, "state"))((StringObject, TaxId, "taxId"))((EnumParcelClass, Class, "class")))
};
