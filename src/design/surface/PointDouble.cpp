/*
 * Compares coordinates exactly, without tolerance; points equal in all three are less in neither
 * direction, as sorting requires.
 */
#include "design/surface/PointDouble.h"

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
