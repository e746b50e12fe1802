#pragma once

// Finding the edges of a LandXML surface's own triangles that the surface
// engine's triangulation lacks, so that the build can hand them back to the
// engine as two-point breaklines and the file's triangles come back.

#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "design/surface/IdTable.h"
#include "design/surface/LinePtrCollection.h"
#include "design/surface/PointDouble.h"

class CLinePtr;
class Definition;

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
