#pragma once

#include "design/GradeSurfaceCollectionQV.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/GradeModel.h"
#include "tools/lx/GradeSurface.h"
#include "tools/lx/LXStream.h"

class AlignmentQV;
class CrossSectSurfQV;
class CrossSectQV;
class ZonesCollectionQV;

// A road template: the zones on either side of the alignment that
// alignmentRef names. Writes its GradeSurface element, copies, draws its
// zones along the alignment and its cross-section picture, and builds
// cross-section surfaces from the zones.
class GradeSurfaceQV : public GradeSurface
{
public:
    explicit GradeSurfaceQV(Object* parent = nullptr);
    ~GradeSurfaceQV() override;
    void toXml(FStream& s) const override;

    virtual ZonesCollectionQV* GetZonesCollection() { return m_zones; }
    virtual const ZonesCollectionQV* GetZonesCollection() const { return m_zones; }
    FeatureCollection* Feature() const { return m_features; }

    // The attributes the source has (others stay), its start point and deep
    // copies of its zones in place of these.
    void CopyFrom(const GradeSurfaceQV& source);
    // The alignment alignmentRef names in the surface's document, or null.
    AlignmentQV* GetAlignment() const;
    // Every side's zones along the alignment (its first profile chosen when
    // it has none current).
    void DrawZones(int threeD, int faces);
    void ClearZoneGeometry();
    // Offset and vertical-offset ranges of all zones at the station.
    void ComputeExtents(double station, int mode);
    double getLeftmostOffset() const { return m_left; }
    double getRightmostOffset() const { return m_right; }
    double getVertMin() const { return m_vertMin; }
    double getVertMax() const { return m_vertMax; }
    // The template picture at the station into the open segment.
    void DrawCrossSection(double station, double scale, int mode);
    // A new cross-section surface at the station from the first left and
    // the first right side, in the alignment's cross section there (a new
    // one, appended to the alignment when add is 1; newSection receives
    // it). Null without a document or alignment.
    CrossSectSurfQV* BuildCrossSectionAt(double station, int add, CrossSectQV** newSection);

private:
    ZonesCollectionQV* m_zones = nullptr;
    FeatureCollection* m_features = nullptr;
    double m_left = 99999999.0, m_right = -99999999.0;
    double m_vertMin = 99999999.0, m_vertMax = -99999999.0;
};

// A named set of grade surfaces (road templates).
class GradeModelQV : public GradeModel
{
public:
    explicit GradeModelQV(Object* parent = nullptr);
    ~GradeModelQV() override;
    void toXml(FStream& s) const override;

    virtual GradeSurfaceCollectionQV* GetSurfaceCollection() { return m_surfaces; }
    virtual const GradeSurfaceCollectionQV* GetSurfaceCollection() const { return m_surfaces; }
    FeatureCollection* Feature() const { return m_features; }

private:
    GradeSurfaceCollectionQV* m_surfaces = nullptr;
    FeatureCollection* m_features = nullptr;
};
