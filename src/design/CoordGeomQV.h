#pragma once

#include "tools/SegmentPnt.h"
#include "tools/lx/LXModel.h"

#include <vector>

class AlignmentQV;

// One node of a figure of the job's linework, as the geometry walks it:
// kind 0 straight node, 1 and 2 arc centres (2 the arc runs the other way),
// 3 a point on an arc, 6 a node of a stepped-over run.
struct FigureNodeQV
{
    Pnt pnt;
    int kind = 0;
};

// A figure point to store: the point and the figure action (2332 a
// straight node, 2336 a point on an arc).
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
    // makes a figure of them. 1 when stored.
    int StoreAsFigure(int pointsOnly);
};
