#pragma once

#include "design/NameMap.h"

// The plan features of one PlanFeatures element by name; its owner deletes
// them.
class PlanFeatureCollectionQV
{
public:
    NameMap& map() { return m_map; }
    const NameMap& map() const { return m_map; }
    int count() const { return int(m_map.size()); }

private:
    NameMap m_map;
};
