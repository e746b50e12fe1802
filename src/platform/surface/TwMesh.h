#pragma once

// Plain triangle meshes and what the engine measures on them: contours,
// volumes, statistics and face colours. No CGAL here, so these parts compile
// quickly and can be tested on hand-made meshes.

#include "platform/surface/TwSurface.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tw {

struct Mesh
{
    std::vector<TwPoint> v;
    std::vector<int> tri; // three vertex indices per triangle, counter-clockwise

    int triangleCount() const { return int(tri.size() / 3); }
    void clear()
    {
        v.clear();
        tri.clear();
    }
};

// Contour lines at every multiple of interval. Each line is handed over in
// absolute coordinates; closed lines repeat their first vertex at the end.
// Returns the number of lines, or -1 when the interval is not usable for the
// mesh (not positive, or so small that the count of levels would explode).
int contourLines(const Mesh& mesh, double interval,
                 const std::function<void(double elevation, std::vector<TwPoint>& line)>& out);

struct Volume
{
    double cut = 0.0;  // where the first surface lies above the reference
    double fill = 0.0; // where it lies below
    double area = 0.0; // plan area compared
};

// Volume of `a` against `b`, or against `elevation` when b is null; only
// inside `polygon` (easting, northing) when it is given with 3 or more vertices.
Volume volume(const Mesh& a, const Mesh* b, double elevation, const std::vector<TwPoint>* polygon);

struct Stats
{
    double extents[6] = {0, 0, 0, 0, 0, 0};
    int vertices = 0;
    int triangles = 0;
    double minSlope = 0.0; // degrees
    double maxSlope = 0.0;
    double planArea = 0.0;
    double surfaceArea = 0.0;
    double volumeAboveLowest = 0.0;
    double volumeBelowHighest = 0.0;
    int boundaryEdges = 0;
};

Stats stats(const Mesh& mesh);

// Palette index per triangle by elevation band (low blue to high red).
std::vector<int> faceColours(const Mesh& mesh);

// Elevation of the plane through a triangle at (x, y).
double planeZ(const TwPoint& a, const TwPoint& b, const TwPoint& c, double x, double y);

// Fills one printf-style template that may hold only %f / %.Nf conversions
// (and %%). Returns false when it holds anything else or more conversions
// than values.
bool fillTemplate(const std::string& pattern, const double* values, int count, std::string& out);
// Number of %f conversions, or -1 when the template holds another conversion.
int templateConversions(const std::string& pattern);

} // namespace tw
