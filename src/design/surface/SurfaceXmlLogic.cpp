#include "design/surface/SurfaceXmlLogic.h"

#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/LXF.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

CLinePtr::CLinePtr(CPointDouble* a, CPointDouble* b, qint64 idA, qint64 idB) : first(a), second(b)
{
    if (idB < idA) {
        std::swap(first, second);
        std::swap(idA, idB);
    }
    m_lo = idA;
    m_hi = idB;
}

bool CLinePtr::Connects(qint64 a, qint64 b) const
{
    return (m_lo == a && m_hi == b) || (m_lo == b && m_hi == a);
}

// ------------------------------------------------------------------ id table

size_t CIdTable::SlotOf(qint64 a, qint64 b) const
{
    std::uint64_t h = std::uint64_t(a) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(b) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return size_t(h) & m_mask;
}

int CIdTable::Find(qint64 a, qint64 b) const
{
    if (m_slots.empty())
        return -1;
    for (size_t i = SlotOf(a, b);; i = (i + 1) & m_mask) {
        const Slot& s = m_slots[i];
        if (s.value < 0)
            return -1;
        if (s.a == a && s.b == b)
            return s.value;
    }
}

void CIdTable::Set(qint64 a, qint64 b, int value)
{
    if ((m_count + 1) * 2 > m_slots.size())
        Rebuild(std::max<size_t>(64, m_slots.size() * 2));
    size_t i = SlotOf(a, b);
    while (m_slots[i].value >= 0 && !(m_slots[i].a == a && m_slots[i].b == b))
        i = (i + 1) & m_mask;
    Slot& s = m_slots[i];
    if (s.value < 0)
        ++m_count;
    s = {a, b, value};
}

void CIdTable::Clear()
{
    m_slots.clear();
    m_mask = 0;
    m_count = 0;
}

void CIdTable::Reserve(size_t count)
{
    size_t room = 64;
    while (room < count * 2)
        room *= 2;
    if (room > m_slots.size())
        Rebuild(room);
}

void CIdTable::Rebuild(size_t room)
{
    std::vector<Slot> old(room, Slot{0, 0, -1});
    old.swap(m_slots);
    m_mask = room - 1;
    m_count = 0;
    for (const Slot& s : old) {
        if (s.value < 0)
            continue;
        size_t i = SlotOf(s.a, s.b);
        while (m_slots[i].value >= 0)
            i = (i + 1) & m_mask;
        m_slots[i] = s;
        ++m_count;
    }
}

// ------------------------------------------------------------------ lines

void CLinePtrCollection::Add(CLinePtr* line)
{
    if (!line)
        return;
    m_lines.emplace_back(line);
    if (m_index.Find(line->LowId(), line->HighId()) < 0)
        m_index.Set(line->LowId(), line->HighId(), int(m_lines.size() - 1));
}

bool CLinePtrCollection::Contains(qint64 a, qint64 b) const
{
    return m_index.Find(std::min(a, b), std::max(a, b)) >= 0;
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
    m_byId.Clear();
    m_byId.Reserve(size_t(n));
    m_byEngineIndex.assign(size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
        m_byId.Set(m_points[size_t(i)]->id, 0, i);
        m_byEngineIndex[size_t(engine[size_t(i)].engineIndex)] = m_points[size_t(i)].get();
        m_points[size_t(i)]->engineIndex = engine[size_t(i)].engineIndex;
    }
    return true;
}

int CSurfaceXmlLogic::CollectEngineEdges(int n, const int* neighbours, const int* ends, const Cancel& cancel)
{
    if (n > 0 && (!neighbours || !ends))
        return 1;
    // The ids by engine vertex in one block, so that the triangles' edges
    // are looked up without visiting the points; each triangle is looked up
    // while the edges of one some way ahead are asked for (see
    // CIdTable::Prefetch).
    std::vector<qint64> ids(size_t(n), 0);
    for (int j = 0; j < n; ++j)
        if (const CPointDouble* p = GetPointByEngineIndex(j))
            ids[size_t(j)] = p->id;
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j < n; ++j) {
        const int s = j == 0 ? 0 : ends[j - 1];
        for (int k = s + 1; k < ends[j]; ++k)
            triangles.push_back({j, neighbours[k - 1], neighbours[k]});
    }
    auto inRange = [n](int v) { return v >= 0 && v < n; };
    constexpr size_t kAhead = 16;
    for (size_t t = 0; t < triangles.size(); ++t) {
        if (cancel && cancel())
            return 0;
        if (t + kAhead < triangles.size()) {
            const std::array<int, 3>& q = triangles[t + kAhead];
            if (inRange(q[0]) && inRange(q[1]) && inRange(q[2]))
                for (int e = 0; e < 3; ++e)
                    m_engineEdges.Prefetch(ids[size_t(q[e])], ids[size_t(q[(e + 1) % 3])]);
        }
        // As AddTriangle: each edge that is not there yet, none of a vertex
        // the points lack.
        const std::array<int, 3>& v = triangles[t];
        for (int e = 0; e < 3; ++e) {
            const int a = v[e], b = v[(e + 1) % 3];
            CPointDouble* pa = GetPointByEngineIndex(a);
            CPointDouble* pb = GetPointByEngineIndex(b);
            if (!pa || !pb)
                continue;
            const qint64 ia = ids[size_t(a)], ib = ids[size_t(b)];
            if (!m_engineEdges.Contains(ia, ib))
                m_engineEdges.Add(new CLinePtr(pa, pb, ia, ib));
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
    const QList<LXF*>& list = faces->Flist();
    // The edges of a face some way ahead are asked for while this one is
    // looked up.
    constexpr qsizetype kAhead = 16;
    for (qsizetype k = 0; k < list.size(); ++k) {
        if (k + kAhead < list.size()) {
            const QList<int>& next = list[k + kAhead]->indices();
            if (next.size() >= 3) {
                m_engineEdges.Prefetch(next[0], next[1]);
                m_engineEdges.Prefetch(next[1], next[2]);
                m_engineEdges.Prefetch(next[2], next[0]);
            }
        }
        const LXF* face = list[k];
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
    const int i = m_byId.Find(id, 0);
    return i < 0 ? nullptr : m_points[size_t(i)].get();
}

CPointDouble* CSurfaceXmlLogic::GetPointByEngineIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_byEngineIndex.size())
        return nullptr;
    return m_byEngineIndex[size_t(index)];
}
