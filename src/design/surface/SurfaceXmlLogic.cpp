#include "design/surface/SurfaceXmlLogic.h"

#include "design/surface/LinePtr.h"

#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/LXF.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

void CSurfaceXmlLogic::AddPoint(qint64 id, double easting, double northing, double elevation)
{
    // A deque keeps the points where they are and takes memory in blocks,
    // not one allocation a point.
    m_points.emplace_back(id, easting, northing, elevation);
}

namespace {

// A position and where it came from, compact for sorting.
struct PlaceKey
{
    double easting, northing, elevation;
    int index;
};

bool placeLess(const PlaceKey& a, const PlaceKey& b)
{
    if (a.easting != b.easting)
        return a.easting < b.easting;
    if (a.northing != b.northing)
        return a.northing < b.northing;
    return a.elevation < b.elevation;
}

} // namespace

bool CSurfaceXmlLogic::MatchEnginePoints(int n, const double* xs, const double* ys, const double* zs)
{
    if (n != int(m_points.size()) || n < 0 || (n > 0 && (!xs || !ys || !zs)))
        return false;
    // Both sides sorted by position pair up; compact copies are sorted, not
    // the points themselves.
    std::vector<PlaceKey> engine(static_cast<size_t>(n)), file(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        engine[size_t(i)] = {xs[i], ys[i], zs[i], i};
        const CPointDouble& p = m_points[size_t(i)];
        file[size_t(i)] = {p.easting, p.northing, p.elevation, i};
    }
    std::sort(file.begin(), file.end(), placeLess);
    std::sort(engine.begin(), engine.end(), placeLess);
    m_byId.Clear();
    m_byId.Reserve(size_t(n));
    m_byEngineIndex.assign(size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
        CPointDouble& p = m_points[size_t(file[size_t(i)].index)];
        const int vertex = engine[size_t(i)].index;
        m_byId.Set(p.id, 0, file[size_t(i)].index);
        m_byEngineIndex[size_t(vertex)] = &p;
        p.engineIndex = vertex;
    }
    return true;
}

namespace {

// An edge between two engine vertices, the lower first, and where it came
// from.
struct VertexEdge
{
    int lo;
    int hi;
    qsizetype order;
};

VertexEdge vertexEdge(int a, int b, qsizetype order)
{
    return {std::min(a, b), std::max(a, b), order};
}

// Sorts by low vertex, then high vertex, keeping the given order of equal
// edges. Filed under their low vertex first (one pass each way, in the
// order of the triangles, which the engine keeps close together in space),
// then each vertex's few edges sorted among themselves: the work grows with
// the count where a table's look-ups would wait on memory once it outgrows
// the cache.
void sortEdges(std::vector<VertexEdge>& edges, int n)
{
    std::vector<size_t> start(size_t(n) + 1, 0);
    for (const VertexEdge& e : edges)
        ++start[size_t(e.lo) + 1];
    for (size_t v = 0; v < size_t(n); ++v)
        start[v + 1] += start[v];
    std::vector<VertexEdge> sorted(edges.size());
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (const VertexEdge& e : edges)
        sorted[next[size_t(e.lo)]++] = e;
    auto byHigh = [](const VertexEdge& a, const VertexEdge& b) { return a.hi < b.hi; };
    for (size_t v = 0; v < size_t(n); ++v) {
        const size_t first = start[v], end = start[v + 1];
        if (end - first > 32) {
            std::stable_sort(sorted.begin() + qsizetype(first), sorted.begin() + qsizetype(end), byHigh);
            continue;
        }
        for (size_t i = first + 1; i < end; ++i) {
            const VertexEdge x = sorted[i];
            size_t j = i;
            for (; j > first && sorted[j - 1].hi > x.hi; --j)
                sorted[j] = sorted[j - 1];
            sorted[j] = x;
        }
    }
    edges.swap(sorted);
}

std::uint64_t keyOf(const VertexEdge& e, int n)
{
    return std::uint64_t(e.lo) * std::uint64_t(n) + std::uint64_t(e.hi);
}

// Cancel is asked every so many steps: the pump costs more than a step.
constexpr int kCancelEvery = 1024;

} // namespace

int CSurfaceXmlLogic::CollectEngineEdges(int n, const int* neighbours, const int* ends, const Cancel& cancel)
{
    if (n > 0 && (!neighbours || !ends))
        return 1;
    // Every triangle's edges, then sorted and each kept once.
    m_engineEdges.clear();
    m_engineVertices = n;
    std::vector<VertexEdge> edges;
    edges.reserve(n > 0 ? size_t(std::max(0, ends[n - 1] - n)) * 3 : 0);
    for (int j = 0; j < n; ++j) {
        if (cancel && j % kCancelEvery == 0 && cancel())
            return 0;
        const int s = j == 0 ? 0 : ends[j - 1];
        for (int k = s + 1; k < ends[j]; ++k) {
            const int v[3] = {j, neighbours[k - 1], neighbours[k]};
            for (int e = 0; e < 3; ++e) {
                const int a = v[e], b = v[(e + 1) % 3];
                // None of a vertex the points lack.
                if (GetPointByEngineIndex(a) && GetPointByEngineIndex(b))
                    edges.push_back(vertexEdge(a, b, 0));
            }
        }
    }
    sortEdges(edges, n);
    m_engineEdges.reserve(edges.size() / 2 + 1);
    for (const VertexEdge& e : edges)
        if (m_engineEdges.empty() || m_engineEdges.back() != keyOf(e, n))
            m_engineEdges.push_back(keyOf(e, n));
    return 1;
}

int CSurfaceXmlLogic::FindMissingEdges(const Definition* definition, const Cancel& cancel)
{
    if (!definition || definition->FacesMap().isEmpty())
        return 0;
    const Faces* faces = definition->FacesMap().first();
    if (!faces)
        return 0;
    const int n = m_engineVertices;
    // Each face edge between two known points, as engine vertices, in the
    // order the faces give them.
    std::vector<VertexEdge> edges;
    const QList<LXF*>& list = faces->Flist();
    edges.reserve(size_t(list.size()) * 3);
    constexpr qsizetype kAhead = 16;
    for (qsizetype k = 0; k < list.size(); ++k) {
        if (cancel && k % kCancelEvery == 0 && cancel())
            return 0;
        // The ids of a face some way ahead are asked for while this one is
        // looked up.
        if (k + kAhead < list.size()) {
            const std::span<const int> next = list[k + kAhead]->indexView();
            for (size_t i = 0; i < std::min<size_t>(3, next.size()); ++i)
                m_byId.Prefetch(next[i], 0);
        }
        const std::span<const int> ids = list[k]->indexView();
        if (ids.size() < 3)
            continue;
        const CPointDouble* p[3] = {GetPointById(ids[0]), GetPointById(ids[1]), GetPointById(ids[2])};
        for (int e = 0; e < 3; ++e) {
            const CPointDouble* a = p[e];
            const CPointDouble* b = p[(e + 1) % 3];
            if (!a || !b || a == b || a->engineIndex < 0 || b->engineIndex < 0 || a->engineIndex >= n
                || b->engineIndex >= n)
                continue;
            edges.push_back(vertexEdge(a->engineIndex, b->engineIndex, k * 3 + e));
        }
    }
    // Sorted by edge, each edge's first place comes first; an edge the
    // engine has is passed over with the engine's sorted edges.
    sortEdges(edges, n);
    std::vector<VertexEdge> missing;
    size_t engine = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const std::uint64_t key = keyOf(edges[i], n);
        if (i > 0 && key == keyOf(edges[i - 1], n))
            continue;
        while (engine < m_engineEdges.size() && m_engineEdges[engine] < key)
            ++engine;
        if (engine < m_engineEdges.size() && m_engineEdges[engine] == key)
            continue;
        missing.push_back(edges[i]);
    }
    std::sort(missing.begin(), missing.end(),
              [](const VertexEdge& a, const VertexEdge& b) { return a.order < b.order; });
    int count = 0;
    for (const VertexEdge& e : missing) {
        CPointDouble* pa = m_byEngineIndex[size_t(e.lo)];
        CPointDouble* pb = m_byEngineIndex[size_t(e.hi)];
        // Found by an earlier look at the faces.
        if (m_missing.Contains(pa->id, pb->id))
            continue;
        m_missing.Add(new CLinePtr(pa, pb));
        ++count;
    }
    return count;
}

CLinePtr* CSurfaceXmlLogic::GetMissingEdge(int position) const
{
    if (position < 0 || position >= m_missing.GetCount())
        return nullptr;
    return m_missing.GetAt(position);
}

CPointDouble* CSurfaceXmlLogic::GetPointById(qint64 id) const
{
    const int i = m_byId.Find(id, 0);
    return i < 0 ? nullptr : const_cast<CPointDouble*>(&m_points[size_t(i)]);
}

CPointDouble* CSurfaceXmlLogic::GetPointByEngineIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_byEngineIndex.size())
        return nullptr;
    return m_byEngineIndex[size_t(index)];
}
