#include "design/surface/SurfaceXmlLogic.h"

#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/LXF.h"

#include <algorithm>

bool CPointDouble::Less(const CPointDouble& a, const CPointDouble& b)
{
    if (a.easting != b.easting)
        return a.easting < b.easting;
    if (a.northing != b.northing)
        return a.northing < b.northing;
    if (a.elevation != b.elevation)
        return a.elevation < b.elevation;
    return false;
}

CLinePtr::CLinePtr(CPointDouble* a, CPointDouble* b) : first(a), second(b)
{
    if (first && second && second->id < first->id)
        std::swap(first, second);
    m_lo = first ? first->id : 0;
    m_hi = second ? second->id : 0;
}

bool CLinePtr::Connects(qint64 a, qint64 b) const
{
    return (m_lo == a && m_hi == b) || (m_lo == b && m_hi == a);
}

void CLinePtrCollection::Add(CLinePtr* line)
{
    if (!line)
        return;
    m_lines.emplace_back(line);
    CLinePtr*& head = m_index[line->first->id];
    line->nextInBucket = head;
    head = line;
}

bool CLinePtrCollection::Contains(qint64 a, qint64 b) const
{
    for (const CLinePtr* line = m_index.value(std::min(a, b), nullptr); line; line = line->nextInBucket)
        if (line->Connects(a, b))
            return true;
    return false;
}

void CLinePtrCollection::AddTriangle(CPointDouble* p, CPointDouble* q, CPointDouble* r)
{
    CPointDouble* pairs[3][2] = {{p, q}, {q, r}, {r, p}};
    for (auto& pair : pairs) {
        if (!pair[0] || !pair[1])
            continue;
        if (!Contains(pair[0]->id, pair[1]->id))
            Add(new CLinePtr(pair[0], pair[1]));
    }
}

void CSurfaceXmlLogic::AddPoint(qint64 id, double easting, double northing, double elevation)
{
    m_points.push_back(std::make_unique<CPointDouble>(id, easting, northing, elevation));
}

bool CSurfaceXmlLogic::MatchEnginePoints(int n, const double* xs, const double* ys, const double* zs)
{
    if (n != int(m_points.size()) || n < 0 || (n > 0 && (!xs || !ys || !zs)))
        return false;
    std::vector<CPointDouble> engine;
    engine.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        engine.emplace_back(i, xs[i], ys[i], zs[i], i);
    // Sort compact copies, not the scattered points themselves: a sort that
    // chases pointers is several times slower on large surfaces.
    std::vector<CPointDouble> keys;
    keys.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const CPointDouble& p = *m_points[size_t(i)];
        keys.emplace_back(p.id, p.easting, p.northing, p.elevation, i);
    }
    std::sort(keys.begin(), keys.end(), CPointDouble::Less);
    std::vector<std::unique_ptr<CPointDouble>> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        sorted[size_t(i)] = std::move(m_points[size_t(keys[size_t(i)].engineIndex)]);
    m_points.swap(sorted);
    std::sort(engine.begin(), engine.end(), CPointDouble::Less);
    m_byId.clear();
    m_byId.reserve(n);
    m_byEngineIndex.assign(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        m_byId.insert(m_points[size_t(i)]->id, i);
        m_byEngineIndex[size_t(engine[size_t(i)].engineIndex)] = i;
        m_points[size_t(i)]->engineIndex = engine[size_t(i)].engineIndex;
    }
    return true;
}

int CSurfaceXmlLogic::CollectEngineEdges(int n, const int* neighbours, const int* ends, const Cancel& cancel)
{
    if (n > 0 && (!neighbours || !ends))
        return 1;
    for (int j = 0; j < n; ++j) {
        const int s = j == 0 ? 0 : ends[j - 1];
        for (int k = s + 1; k < ends[j]; ++k) {
            if (cancel && cancel())
                return 0;
            m_engineEdges.AddTriangle(GetPointByEngineIndex(j), GetPointByEngineIndex(neighbours[k - 1]),
                                      GetPointByEngineIndex(neighbours[k]));
        }
    }
    return 1;
}

int CSurfaceXmlLogic::FindMissingEdges(const Definition* definition, const Cancel& cancel)
{
    if (!definition || definition->FacesMap().isEmpty())
        return 0;
    const Faces* faces = definition->FacesMap().first();
    if (!faces)
        return 0;
    int count = 0;
    for (const LXF* face : faces->Flist()) {
        if (cancel && cancel())
            return 0;
        const QList<int>& ids = face->indices();
        if (ids.size() < 3)
            continue;
        const qint64 v[3] = {ids[0], ids[1], ids[2]};
        for (int e = 0; e < 3; ++e) {
            const qint64 a = v[e], b = v[(e + 1) % 3];
            if (m_engineEdges.Contains(a, b) || m_missing.Contains(a, b))
                continue;
            CPointDouble* pa = GetPointById(a);
            CPointDouble* pb = GetPointById(b);
            if (!pa || !pb || pa == pb)
                continue;
            m_missing.Add(new CLinePtr(pa, pb));
            ++count;
        }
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
    const auto it = m_byId.constFind(id);
    return it == m_byId.constEnd() ? nullptr : m_points[size_t(*it)].get();
}

CPointDouble* CSurfaceXmlLogic::GetPointByEngineIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_byEngineIndex.size() || m_byEngineIndex[size_t(index)] < 0)
        return nullptr;
    return m_points[size_t(m_byEngineIndex[size_t(index)])].get();
}
