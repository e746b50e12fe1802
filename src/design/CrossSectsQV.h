#pragma once

#include "design/CrossSectCollectionQV.h"
#include "design/CrossSectSurfCollectionQV.h"
#include "platform/graphics/HBase.h"
#include "tools/Pnt.h"
#include "tools/lx/CrossSect.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/CrossSects.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXStream.h"

// The cross sections of an alignment: the set (CrossSects), one cross
// section at a station (CrossSect) and its surface lines (CrossSectSurf),
// offset/elevation pairs across the alignment. The set belongs to the
// alignment, a section to the set, a surface to its section; that chain is
// how a surface reaches its alignment.

class CrossSectQV;

class CrossSectSurfQV : public CrossSectSurf
{
public:
    explicit CrossSectSurfQV(Object* parent = nullptr) : CrossSectSurf(parent) {}
    ~CrossSectSurfQV() override;
    void getHUDInfo(QString& text) const override;
    // "name (desc)" with a description (also an empty one), else the name.
    QString GetLabel() const;

    // The 3D point of vertex i at the section's station: its offset, moved
    // by extra (away from the centreline when mirror is set and the offset
    // is negative), with the vertex's elevation. 0 when the station lies
    // off the alignment (0.001 of slack at its end) or there is no vertex i.
    int GetVertexPoint(Pnt* point, int i, double extra, int mirror) const;
    // A 3D polyline through every vertex into the open segment; the key of
    // the first vertex added, or none.
    hk::Key DrawPolyline3D() const;
    // The section picture into the open segment: a polyline per point list
    // at (offset, elevation x scale) with the marker image at each vertex.
    void DrawCrossSection(double scale);

private:
    CrossSectQV* section() const;
};

class CrossSectQV : public CrossSect
{
public:
    explicit CrossSectQV(Object* parent = nullptr);
    ~CrossSectQV() override;
    void toXml(FStream& s) const override;
    void getHUDInfo(QString& text) const override;
    // After reading: the empty segment, drawn and visible when graphics are
    // on.
    void OnEndElement(const QString& text) override;

    virtual CrossSectSurfCollectionQV* GetSurfaceCollection() const { return &m_surfaces; }
    virtual void EmptySegment();
    FeatureCollection* Feature() const { return &m_features; }
    // The first surface whose label equals the text, or null.
    CrossSectSurfQV* FindSurfaceByLabel(const QString& label) const;

private:
    // Parts of the section, made with it: a road's thousands of sections
    // make no allocation of their own for them. The surfaces go first.
    mutable FeatureCollection m_features;
    mutable CrossSectSurfCollectionQV m_surfaces;
};

class CrossSectsQV : public CrossSects
{
public:
    explicit CrossSectsQV(Object* parent = nullptr);
    ~CrossSectsQV() override;
    void toXml(FStream& s) const override;

    // Its segment, with lines and edges in colour 251 and markers in the
    // line colour.
    virtual void CreateSegment(const QString& name);
    // Owned, in reading order.
    virtual QList<Object*>& GetCrossSectList() { return m_list.list(); }
    virtual const QList<Object*>& GetCrossSectList() const { return m_list.list(); }
    FeatureCollection* Feature() const { return m_features; }

    // The cross section at exactly that station (the first in list order),
    // or null.
    CrossSectQV* FindAtStation(double station) const;
    // The nearest cross section after or before the station, never one at
    // it; null when there is none.
    CrossSectQV* FindNextAfter(double station) const;
    CrossSectQV* FindPreviousBefore(double station) const;

private:
    CrossSectCollectionQV m_list;
    FeatureCollection* m_features = nullptr;
};
