#pragma once

#include "tools/lx/LXModel.h"

// The program's coordinate geometry over the LandXML CoordGeom element; its
// drawing and source data are added by the geometry code.
class CoordGeomQV : public CoordGeom
{
public:
    explicit CoordGeomQV(Object* parent = nullptr) : CoordGeom(parent) {}
};
