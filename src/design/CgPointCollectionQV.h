#pragma once

#include "design/NameMap.h"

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
