/*
 * Maps between element kind codes and LandXML element names through one table indexed by kind. The
 * two lookups are inverse for every kind below LXK_Count, and that count itself stands for an
 * unknown name.
 */
#include "tools/lx/LXElements.h"

namespace {
// The order must match LXKind entry by entry. A name left out would shift the later ones and leave
// a null pointer at the end of the array.
const char* const kNames[LXK_Count] = {
    "Alignments", "Alignment", "Definition", "F", "P", "Faces", "CgPoint", "CgPoints", "Surfaces", "Surface",
    "Pnts", "SourceData", "Chain", "Start", "End", "Center", "PI", "Spiral", "Curve", "Line", "IrregularLine",
    "CoordGeom", "GradeModel", "GradeSurface", "Zones", "Zone", "ZoneWidth", "ZoneHinge", "ZoneSlope",
    "ZoneMaterial", "ZoneCutFill", "ZoneCrossSectStructure", "PntList2D", "PlanFeatures", "PlanFeature",
    "Roadways", "Roadway", "Profile", "ProfAlign", "ProfSurf", "PVI", "ParaCurve", "UnsymParaCurve", "CircCurve",
    "CrossSects", "CrossSect", "CrossSectSurf", "Parcels", "Parcel", "LandXML", "Project", "Units", "Imperial",
    "Metric", "Application", "Author", "Contours", "Boundaries", "Breaklines", "DataPoints", "PointFiles",
    "DXFObject", "Figures", "Figure", "Automap", "MapView", "CoordgeomCollection", "OstrelLandXML", "Point",
    "Grid", "PointCode", "StaEquation", "StaEquationCollection", "AlignmentsCollection", "UnitsCollection",
    "ChainCollection", "FiguresCollection"};
} // namespace

const char* LXElementName(int kind)
{
    return (kind >= 0 && kind < LXK_Count) ? kNames[kind] : nullptr;
}

int LXFindElement(const QString& name)
{
    // The first match wins: "cgpoint" gives 6, which is LXK_CgPoint.
    for (int i = 0; i < LXK_Count; ++i) {
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return LXK_Count;
}
