#pragma once

#include <QtGlobal>

// One point: the LandXML id (for engine vertices the vertex index) and the
// engine vertex paired with it.
class CPointDouble
{
public:
    CPointDouble(qint64 id, double easting, double northing, double elevation, int engineIndex = -1)
        : id(id), engineIndex(engineIndex), easting(easting), northing(northing), elevation(elevation)
    {
    }
    virtual ~CPointDouble() = default;

    // Easting, then northing, then elevation.
    static bool Less(const CPointDouble& a, const CPointDouble& b);

    qint64 id;
    int engineIndex;
    double easting;
    double northing;
    double elevation;
};
