#pragma once

// Finding the edges of a LandXML surface's own triangles that the surface
// engine's triangulation lacks, so that the build can hand them back to the
// engine as two-point breaklines and the file's triangles come back.

#include <QHash>
#include <QtGlobal>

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
    virtual ~CLinePtr() = default;

    bool Connects(qint64 a, qint64 b) const;

    CPointDouble* first;
    CPointDouble* second;
    // The next line filed under the same first point (the collection's index).
    CLinePtr* nextInBucket = nullptr;

private:
    // The two ids, kept here so that look-ups need not visit the points.
    qint64 m_lo = 0;
    qint64 m_hi = 0;
};

// Edges in the order added, with an index by the lower point id. The index
// keys on the whole id: ids that share their low 16 bits stay apart, and a
// look-up sees only the few lines of one point.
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
    // Adds each edge of the triangle that is not there yet; null points give
    // no edges.
    void AddTriangle(CPointDouble* p, CPointDouble* q, CPointDouble* r);

    int GetCount() const { return int(m_lines.size()); }
    CLinePtr* GetAt(int i) const { return m_lines[size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<CLinePtr>> m_lines;
    QHash<qint64, CLinePtr*> m_index; // first line of each point; the rest chain on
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
    const CLinePtrCollection& EngineEdges() const { return m_engineEdges; }

    CPointDouble* GetPointById(qint64 id) const;
    CPointDouble* GetPointByEngineIndex(int index) const;

private:
    std::vector<std::unique_ptr<CPointDouble>> m_points;
    QHash<qint64, int> m_byId;
    std::vector<int> m_byEngineIndex;
    CLinePtrCollection m_engineEdges;
    CLinePtrCollection m_missing;
};
