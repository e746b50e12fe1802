#pragma once

#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/ParcelCollectionQV.h"
#include "design/PlanFeatureCollectionQV.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Parcel.h"
#include "tools/lx/Parcels.h"
#include "tools/lx/PlanFeature.h"
#include "tools/lx/PlanFeatures.h"

// A Parcels container with its parcels by name.
class ParcelsQV : public Parcels
{
public:
    explicit ParcelsQV(Object* parent = nullptr);
    ~ParcelsQV() override;

    ParcelCollectionQV* GetParcelMap() const { return m_parcels; }
    void OnLoaded();
    void toXml(FStream& s) const override;

private:
    ParcelCollectionQV* m_parcels = nullptr;
};

// A parcel with its coordinate geometry and a second child kept for the
// parcel tools.
class ParcelQV : public Parcel
{
public:
    explicit ParcelQV(Object* parent = nullptr) : Parcel(parent) {}
    ~ParcelQV() override;

    CoordGeomQV* GetCoordGeom() const { return m_coordGeom; }
    // Takes the geometry; a previous, different one is deleted.
    void SetCoordGeom(CoordGeomQV* g);
    Object* GetChild() const { return m_child; }
    // Takes the object; a previous, different one is deleted.
    void SetChild(Object* o);

    // Labels the parcel at its centre and marks it drawn.
    void OnLoaded();
    void toXml(FStream& s) const override;
    void getHUDInfo(QString& text) const override;

private:
    Object* m_child = nullptr;
    CoordGeomQV* m_coordGeom = nullptr;
};

// A PlanFeatures container; kept from a file, never written.
class PlanFeaturesQV : public PlanFeatures
{
public:
    explicit PlanFeaturesQV(Object* parent = nullptr) : PlanFeatures(parent) {}
    ~PlanFeaturesQV() override;

    PlanFeatureCollectionQV& GetFeatureMap() { return m_features; }
    const PlanFeatureCollectionQV& GetFeatureMap() const { return m_features; }
    void toXml(FStream&) const override {}

private:
    PlanFeatureCollectionQV m_features;
};

// A plan feature with its coordinate geometries; never written.
class PlanFeatureQV : public PlanFeature
{
public:
    explicit PlanFeatureQV(Object* parent = nullptr);
    ~PlanFeatureQV() override;

    CoordGeomCollectionQV* GetCoordGeoms() const { return m_geoms; }
    void toXml(FStream&) const override {}

private:
    CoordGeomCollectionQV* m_geoms = nullptr;
};
