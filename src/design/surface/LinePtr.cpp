/*
 * Orders an edge's two points by id, so that an edge given as (7, 3) or (3, 7) ends up with the
 * same low and high id.
 */
#include "design/surface/LinePtr.h"

#include <utility>

#include "design/surface/PointDouble.h"

CLinePtr::CLinePtr(CPointDouble* a, CPointDouble* b) : first(a), second(b)
{
    if (first && second && second->id < first->id)
        std::swap(first, second);
    // A null point counts as id 0 and is not swapped.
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
