#pragma once

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

#include "design/surface/IdTable.h"
#include "design/surface/LinePtr.h"

class CPointDouble;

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
