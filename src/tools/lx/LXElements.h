#pragma once

#include <QString>

// The LandXML element names the program knows. The index of a name is the
// kind code of the design object made from that element.
enum LXKind {
    LXK_Alignments = 0, LXK_Alignment, LXK_Definition, LXK_F, LXK_P, LXK_Faces, LXK_CgPoint, LXK_CgPoints,
    LXK_Surfaces, LXK_Surface, LXK_Pnts, LXK_SourceData, LXK_Chain, LXK_Start, LXK_End, LXK_Center, LXK_PI,
    LXK_Spiral, LXK_Curve, LXK_Line, LXK_IrregularLine, LXK_CoordGeom, LXK_GradeModel, LXK_GradeSurface,
    LXK_Zones, LXK_Zone, LXK_ZoneWidth, LXK_ZoneHinge, LXK_ZoneSlope, LXK_ZoneMaterial, LXK_ZoneCutFill,
    LXK_ZoneCrossSectStructure, LXK_PntList2D, LXK_PlanFeatures, LXK_PlanFeature, LXK_Roadways, LXK_Roadway,
    LXK_Profile, LXK_ProfAlign, LXK_ProfSurf, LXK_PVI, LXK_ParaCurve, LXK_UnsymParaCurve, LXK_CircCurve,
    LXK_CrossSects, LXK_CrossSect, LXK_CrossSectSurf, LXK_Parcels, LXK_Parcel, LXK_LandXML, LXK_Project,
    LXK_Units, LXK_Imperial, LXK_Metric, LXK_Application, LXK_Author, LXK_Contours, LXK_Boundaries,
    LXK_Breaklines, LXK_DataPoints, LXK_PointFiles, LXK_DXFObject, LXK_Figures, LXK_Figure, LXK_Automap,
    LXK_MapView, LXK_CoordgeomCollection, LXK_OstrelLandXML, LXK_Point, LXK_Grid, LXK_PointCode,
    LXK_StaEquation, LXK_StaEquationCollection, LXK_AlignmentsCollection, LXK_UnitsCollection,
    LXK_ChainCollection, LXK_FiguresCollection,
    LXK_Count // 77: not an element of the table
};

// Name of a kind, or null outside the table.
const char* LXElementName(int kind);
// Index of the name (compared ignoring case), or LXK_Count when unknown.
int LXFindElement(const QString& name);
