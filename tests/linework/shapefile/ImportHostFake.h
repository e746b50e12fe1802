#pragma once
// What the Shapefile import asks of a job, filled by the tests; each test's
// host adds how it hands out point IDs.

#include "linework/shapefile/ImportShape.h"

namespace shapetest {

class ImportHostBase : public ShapeImportHost
{
public:
    CSvPnts* store = nullptr;
    CFigures* figures = nullptr;
    AutomapCollectionQV* automap = nullptr;
    FeatureControl* current = nullptr;
    int unattended = 1;
    CSvPnts* Points() override { return store; }
    CFigures* Figures() override { return figures; }
    AutomapCollectionQV* Automap() override { return automap; }
    FeatureControl* CurrentFeature() override { return current; }
    int IsUnattended() override { return unattended; }
};

} // namespace shapetest
