#pragma once

// Finding the edges of a LandXML surface's own triangles that the surface
// engine's triangulation lacks, so that the build can hand them back to the
// engine as two-point breaklines and the file's triangles come back.

#include <QHash>
#include <algorithm>
#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class Definition;

// One point: the LandXML id (for engine vertices the vertex index) and the
// engine vertex paired with it.
class CPointDouble
{
public:
    CPointDouble(qint64 id, double easting, double northing, double elevation, int engineIndex = -1)
        : id(id), engineIndex(engineIndex), easting(easting), northing(northing), elevation(elevation)
    {
    }
    virtual ~CPointDouble() = default;

    // Easting, then northing, then elevation.
    static bool Less(const CPointDouble& a, const CPointDouble& b);

    qint64 id;
    int engineIndex;
    double easting;
    double northing;
    double elevation;
};

// One edge; the point with the lower id comes first. Points are not owned.
class CLinePtr
{
public:
    CLinePtr(CPointDouble* a, CPointDouble* b);
    // The same with the points' ids given (the points are not read).
    CLinePtr(CPointDouble* a, CPointDouble* b, qint64 idA, qint64 idB);
    virtual ~CLinePtr() = default;

    bool Connects(qint64 a, qint64 b) const;
    qint64 LowId() const { return m_lo; }
    qint64 HighId() const { return m_hi; }

    CPointDouble* first;
    CPointDouble* second;

private:
    // The two ids, kept here so that look-ups need not visit the points.
    qint64 m_lo = 0;
    qint64 m_hi = 0;
};

// A table of whole 64-bit ids (one, or an edge's two) to an int, open
// addressed in one block of memory: a look-up reads one or two slots where
// a table of nodes would follow pointers from one allocation to the next.
// The ids are mixed, so ids that share their low bits stay apart.
class CIdTable
{
public:
    // The value of the key, or -1.
    int Find(qint64 a, qint64 b = 0) const;
    // Asks for the key's slot to be brought into the cache ahead of its
    // look-up: look-ups in a large table wait on memory, not on work.
    void Prefetch(qint64 a, qint64 b = 0) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[SlotOf(a, b)]);
    }
    // Sets the key's value (value >= 0).
    void Set(qint64 a, qint64 b, int value);
    void Clear();
    void Reserve(size_t count);

private:
    struct Slot
    {
        qint64 a;
        qint64 b;
        int value; // -1 empty
    };
    size_t SlotOf(qint64 a, qint64 b) const;
    void Rebuild(size_t room);
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// Edges in the order added, with an index by both point ids: ids that share
// their low 16 bits stay apart.
class CLinePtrCollection
{
public:
    CLinePtrCollection() = default;
    virtual ~CLinePtrCollection() = default;
    CLinePtrCollection(const CLinePtrCollection&) = delete;
    CLinePtrCollection& operator=(const CLinePtrCollection&) = delete;

    // Takes the line and files it under its first point's id.
    void Add(CLinePtr* line);
    bool Contains(qint64 a, qint64 b) const;
    void Prefetch(qint64 a, qint64 b) const { m_index.Prefetch(std::min(a, b), std::max(a, b)); }
    // Adds each edge of the triangle that is not there yet; null points give
    // no edges.
    void AddTriangle(CPointDouble* p, CPointDouble* q, CPointDouble* r);

    int GetCount() const { return int(m_lines.size()); }
    CLinePtr* GetAt(int i) const { return m_lines[size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<CLinePtr>> m_lines;
    CIdTable m_index;
};

class CSurfaceXmlLogic
{
public:
    // Returns true when the user cancelled (the progress window's pump).
    using Cancel = std::function<bool()>;

    CSurfaceXmlLogic() = default;
    virtual ~CSurfaceXmlLogic() = default;
    CSurfaceXmlLogic(const CSurfaceXmlLogic&) = delete;
    CSurfaceXmlLogic& operator=(const CSurfaceXmlLogic&) = delete;

    void AddPoint(qint64 id, double easting, double northing, double elevation);
    int GetPointCount() const { return int(m_points.size()); }

    // Pairs the file points with the engine's n vertices by sorting both;
    // false when the counts differ.
    bool MatchEnginePoints(int n, const double* xs, const double* ys, const double* zs);
    // The engine's triangle edges from its neighbour lists; 0 when cancelled.
    int CollectEngineEdges(int n, const int* neighbours, const int* ends, const Cancel& cancel = {});
    // Edges of the definition's first face set that the engine lacks; their
    // number (0 when cancelled).
    int FindMissingEdges(const Definition* definition, const Cancel& cancel = {});

    CLinePtr* GetMissingEdge(int position) const;
    int GetMissingCount() const { return m_missing.GetCount(); }
    // The engine's distinct triangle edges.
    int GetEngineEdgeCount() const { return int(m_engineEdges.size()); }

    CPointDouble* GetPointById(qint64 id) const;
    CPointDouble* GetPointByEngineIndex(int index) const;

private:
    std::deque<CPointDouble> m_points;
    CIdTable m_byId;
    std::vector<CPointDouble*> m_byEngineIndex;
    // Sorted, one number an edge: low vertex times the vertex count plus
    // the high vertex.
    std::vector<std::uint64_t> m_engineEdges;
    int m_engineVertices = 0;
    CLinePtrCollection m_missing;
};
