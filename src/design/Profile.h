#pragma once

#include "design/ProfAlignCollectionQV.h"
#include "design/ProfSurfCollection.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/LXStream.h"

// The LandXML Profile element of an alignment: its vertical profiles and
// surface profiles by name.
class Profile : public Object
{
public:
    explicit Profile(Object* parent = nullptr);
    ~Profile() override;

    void OnStartElement(const LXAttrList& attrs) override;
    void toXml(FStream& s) const override;
    // Creates the profile's segment and lends it to its collections.
    virtual void CreateSegment(const QString& name);

    ProfSurfCollection* GetProfSurfCollection() const { return m_surfaces; }
    ProfAlignCollectionQV* GetProfAlignCollection() const { return m_verticals; }
    FeatureCollection* Feature() const { return m_features; }

private:
    ProfSurfCollection* m_surfaces = nullptr;
    ProfAlignCollectionQV* m_verticals = nullptr;
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((DoubleObject, StaStart, "staStart"))(
        (EnumStateType, State, "state")))
};
