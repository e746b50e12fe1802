#pragma once

#include "tools/Pnt.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/LXCollections.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Zones.h"

class AlignmentQV;

// One side of a road template (LandXML Zones) as the program uses it: the
// design point at a station and offset, the zones drawn as faces along the
// alignment, the zone break points of a cross section, and copying. The
// zone values themselves are the object model's (Zones, Zone). Side 2
// (left) lies at negative offsets everywhere here.
class ZonesQV : public Zones
{
public:
    explicit ZonesQV(Object* parent = nullptr) : Zones(parent) {}
    ~ZonesQV() override;

    // The plan point at the internal station and offset with the design
    // elevation of the alignment's current profile (the last PVI's beyond
    // the profile, 0 without one). 1, or 0 off the alignment (0.001 of
    // slack at its end).
    static int GetPointAtStationOffset(const AlignmentQV* alignment, double station, double offset, Pnt* point);
    // Every zone as faces in steps of 5 m (in the job's unit) from its start
    // to its end station, into the zone's own segment; threeD 0 lays them
    // flat at the scene origin's height.
    void DrawZones(const AlignmentQV* alignment, int threeD, int faces);
    // Face colours 23, 24 ... on side 2 and 33, 34 ... otherwise.
    void SetZoneColours();
    virtual void ClearGeometry();
    // The break points at the station into the open segment: a polyline from
    // the centreline at (offset, (vertical offset + base) x scale) with the
    // marker image at each.
    virtual void DrawCrossSection(double station, double base, double scale, int mode);
    // Appends the break points at the station to the surface's first point
    // list (side 2 ends at the centreline), and the last zone's cut and fill
    // slopes to the surface.
    void FillCrossSection(const AlignmentQV* alignment, CrossSectSurf* surface, double station);
};

// The sides of a grade surface, in list order; owns them.
class ZonesCollectionQV : public LXListCollection
{
public:
    explicit ZonesCollectionQV(Object* parent = nullptr) : LXListCollection(parent) {}
    // Each member's Zones element in list order.
    void toXml(FStream& s) const override;
    // Appends a deep copy of each of the other's sides.
    void CopyFrom(const ZonesCollectionQV& other);
};
