#pragma once

#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/CoordGeom.h"

#include <vector>

class AlignmentQV;
struct FigInfo;

// One node of a figure of the job's linework, as the geometry walks it:
// kind 0 straight node, 1 and 2 arc centres (2 the arc runs the other way),
// 3 a point on an arc, 6 a node of a stepped-over run.
struct FigureNodeQV
{
    Pnt pnt;
    int kind = 0;
};

// A figure point to store: the point and the figure action (2332 a
// straight node, 2334 a point on an arc).
struct FigurePointQV
{
    Pnt pnt;
    int action = 2332;
};

// The program's coordinate geometry over the LandXML CoordGeom element: the
// ordered elements of an alignment, built from figures, copied, drawn and
// turned back into points.
class CoordGeomQV : public CoordGeom
{
public:
    explicit CoordGeomQV(Object* parent = nullptr) : CoordGeom(parent) {}

    // The alignment when the parent is a coordinate-geometry collection of one.
    virtual AlignmentQV* GetParentAlignment() const;

    // Appends lines and curves along a figure's nodes.
    void BuildFromNodes(const std::vector<FigureNodeQV>& nodes);
    // Appends lines and curves along the job figure's nodes. 0 (with a
    // message for a number) when there is no such figure.
    int BuildFromFigure(const FigInfo* figure);
    int BuildFromFigure(int figureNumber);
    void AppendLine(const Pnt& start, const Pnt& end);
    void AppendCurveByCentre(const Pnt& start, const Pnt& centre, const Pnt& end, int reverse);
    // Nothing is appended when the three points make no circle.
    void AppendCurveBy3Points(const Pnt& start, const Pnt& onArc, const Pnt& end);
    // Name, description, state and copies of every chain, spiral, curve and
    // line of the other, in order; other kinds are left out.
    void CopyElementsFrom(const CoordGeomQV& other);
    void DrawAll() const;
    // The points StoreAsFigure stores, in order: a point shared by two
    // elements (within 0.00001) once.
    std::vector<FigurePointQV> FigurePoints() const;
    // Stores the points of the lines and curves and, unless pointsOnly,
    // makes a figure of them. 1 when every point was stored; 0 when the job
    // refused one (what was stored before stays) or there was nothing.
    int StoreAsFigure(int pointsOnly, FigInfo** made = nullptr);
};
