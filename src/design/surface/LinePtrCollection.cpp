/*
 * Owns the edges and indexes them by their id pair, lower id first, which makes an edge findable
 * from either direction.
 */
#include "design/surface/LinePtrCollection.h"

#include "design/surface/PointDouble.h"

void CLinePtrCollection::Add(CLinePtr* line)
{
    if (!line)
        return;
    m_lines.emplace_back(line);
    // A repeated edge is still stored, but the index keeps pointing at the first one.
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
