/*
 * Holds the group's own three attributes, read from the start tag, beside one feature collection.
 */
#pragma once

// The <Parcels> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXProperty.h"

class Parcels : public Object
{
public:
    explicit Parcels(Object* parent = nullptr);
    ~Parcels() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Const covers the pointer only: the collection can be changed through a const Parcels.
    FeatureCollection* Feature() const { return m_features; }

protected:
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state")))
};
