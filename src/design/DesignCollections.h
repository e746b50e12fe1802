#pragma once

// The collections of design objects. Map collections hold their entries by
// name, list collections in insertion order; every collection owns and
// deletes its entries.

#include "design/NameMap.h"
#include "tools/lx/LXModel.h"

class SurfacesQV;

class AlignmentsCollectionQV : public LXMapCollection
{
public:
    explicit AlignmentsCollectionQV(Object* parent = nullptr) : LXMapCollection(parent)
    {
        m_kind = LXK_AlignmentsCollection;
    }
};

class AlignmentCollectionQV : public LXMapCollection
{
public:
    explicit AlignmentCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class CgPointsCollectionQV : public LXMapCollection
{
public:
    explicit CgPointsCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
    // Unloads every loaded point group read from a file (not bound to the
    // point database); their points are deleted.
    void UnloadFileGroups();
};

// The name map of a point group: point name to CgPoint. Owns its points.
class CgPointCollectionQV
{
public:
    CgPointCollectionQV() = default;
    ~CgPointCollectionQV() { DeleteMapValues(m_map); }
    CgPointCollectionQV(const CgPointCollectionQV&) = delete;
    CgPointCollectionQV& operator=(const CgPointCollectionQV&) = delete;

    NameMap& map() { return m_map; }
    const NameMap& map() const { return m_map; }
    int count() const { return int(m_map.size()); }
    void clear() { DeleteMapValues(m_map); }

private:
    NameMap m_map;
};

class ParcelsCollectionQV : public LXMapCollection
{
public:
    explicit ParcelsCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class ParcelCollectionQV : public LXMapCollection
{
public:
    explicit ParcelCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class PlanFeaturesCollectionQV : public LXMapCollection
{
public:
    explicit PlanFeaturesCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};

// The plan features of one PlanFeatures element by name; its owner deletes
// them.
class PlanFeatureCollectionQV
{
public:
    NameMap& map() { return m_map; }
    const NameMap& map() const { return m_map; }
    int count() const { return int(m_map.size()); }

private:
    NameMap m_map;
};

class SurfacesCollectionQV : public LXMapCollection
{
public:
    explicit SurfacesCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
    // Reads a binary surface file into the set named after the file.
    SurfacesQV* LoadSurfaceFile(const QString& path);
    // Removes the first set that holds surfaces of the kind.
    void RemoveKind(int kind);
    // Removes one named set with its file surfaces; false when it is not here.
    bool RemoveSet(const QString& name);
};

// Surface sets are made, read and emptied by the surface library, which
// builds on this one; it installs these operations when it is linked in.
// Without them no surface file can be loaded.
struct SurfaceSetHooks
{
    // A new empty set under the parent, named and with its segment made.
    Object* (*createSet)(Object* parent, const QString& name) = nullptr;
    SurfacesQV* (*asSet)(Object* set) = nullptr;
    // 1 when the engine read the file into the set.
    int (*readFile)(Object* set, const QString& path) = nullptr;
    // Deletes the set's surfaces of the kind with their drawing and their
    // engine surface; returns how many went.
    int (*removeSurfacesOfKind)(Object* set, int kind) = nullptr;
};
void setSurfaceSetHooks(const SurfaceSetHooks& hooks);

class SurfaceCollectionQV : public LXMapCollection
{
public:
    explicit SurfaceCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class GradeModelCollectionQV : public LXListCollection
{
public:
    explicit GradeModelCollectionQV(Object* parent = nullptr) : LXListCollection(parent) {}
};

class GradeSurfaceCollectionQV : public LXMapCollection
{
public:
    explicit GradeSurfaceCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class ProfileCollection : public LXMapCollection
{
public:
    explicit ProfileCollection(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class ProfAlignCollectionQV : public LXMapCollection
{
public:
    explicit ProfAlignCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class ProfSurfCollection : public LXMapCollection
{
public:
    explicit ProfSurfCollection(Object* parent = nullptr) : LXMapCollection(parent) {}
};

class CoordGeomQV;

class CoordGeomCollectionQV : public LXListCollection
{
public:
    explicit CoordGeomCollectionQV(Object* parent = nullptr) : LXListCollection(parent)
    {
        m_kind = LXK_CoordgeomCollection;
    }
    // The first geometry, made (and appended) when there is none.
    CoordGeomQV* GetFirst();
    // Deletes every geometry.
    void RemoveAll();
};

// Chains of a surface's source data by name; written by their owner, not
// here.
class ChainCollectionQV : public LXMapCollection
{
public:
    explicit ChainCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) { m_kind = LXK_ChainCollection; }
    void toXml(FStream&) const override {}
};

// Cross sections of a CrossSects element in station order of reading; its
// owner deletes them.
class CrossSectCollectionQV
{
public:
    QList<Object*>& list() { return m_list; }
    const QList<Object*>& list() const { return m_list; }

private:
    QList<Object*> m_list;
};

class CrossSectSurfCollectionQV : public LXListCollection
{
public:
    explicit CrossSectSurfCollectionQV(Object* parent = nullptr) : LXListCollection(parent) {}
};

// Surface source data registered while reading, by surface name; writes the
// job's figures as one surface of chains.
class FiguresCollectionQV : public FiguresCollection
{
public:
    explicit FiguresCollectionQV(Object* parent = nullptr) : FiguresCollection(parent) {}
    void toXml(FStream& s) const override;
};
