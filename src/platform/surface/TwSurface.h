#pragma once

// The surface (TIN) engine. Every surface lives here under its name; callers
// give points and breaklines, then ask for triangles, contours, elevations,
// statistics and volumes. Names are narrow text; x is easting, y northing,
// z elevation. An int result of 0 is failure.
//
// The engine keeps global state and is meant for the user-interface thread
// only, like the design data that calls it.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class QIODevice;

// One vertex in absolute coordinates (doubles: survey coordinates do not fit
// single precision).
struct TwPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Receives one contour line: its elevation and its vertices, already less the
// origin given to twContour.
using TwContourSink = std::function<void(double elevation, const std::vector<TwPoint>& line)>;

// --- engine ---------------------------------------------------------------

// Starts the engine: forgets every surface and sets the settings to their
// start-up values (interval 2, lowest elevation -100, grid size 0, no side
// limit, TIN). Returns 1.
int twLoadTw(const char* programFolder);
int twClearManager();
// 1 when the surface existed.
int twClearSurface(const char* name);

// Text of the last failure (file damage, bad settings, unknown surface).
const char* twLastError();

// --- settings (apply to every surface; a change takes effect at the next
// query without a rebuild by the caller) --------------------------------------

void twSetContourInterval(double interval);
double twGetContourInterval();
// Points and breakline vertices below this elevation stay out of surfaces,
// which also keeps out points without an elevation.
void twSetMinZ(double z);
double twGetMinZ();
void twSetGridSize(double size);
double twGetGridSize();
// Triangles with a side longer than this are left out of the surface; 0 means
// no limit.
void twSetMaxside(double side);
double twGetMaxside();
// 0 TIN, 1 regular grid of the grid size sampled from the TIN (a grid size of
// 0 keeps the TIN).
void twSetTinOrTgrid(int grid);
int twGetTinOrTgrid();

// --- building ---------------------------------------------------------------

// Starts the point list of a surface, replacing what the surface held, and
// makes it current. The end triangulates; 1 when there is at least one triangle.
int twAddListStart(const char* name);
int twAddListPnt(double x, double y, double z);
int twAddListEnd();

// Breaklines of a surface (kept as constrained edges). startsNew 1 begins a
// line; the result is the start flag for the next vertex (0 while the line
// goes on, 1 when no list is open). The end inserts them and re-triangulates.
int twAddBrkListStart_multiple(const char* name, int maxPoints);
int twAddBrkListPnt_multiple(int startsNew, double x, double y, double z, int maxPoints);
int twAddBrkListEnd_multiple();

// Triangulates the current surface.
int twCallTri();

// Keeps to the surface's own triangles (a LandXML file's faces): of its
// triangulation only the triangles whose corners are three of these points
// (positions in the surface's point list, three per face) stay; what lies
// outside them is no part of the surface for drawing, elevations, statistics
// and volumes. Faces the triangulation lacks are left out. Returns the
// number of faces kept; an empty list, or none found, keeps every triangle.
// A new point list forgets the faces.
int twSetSurfaceFaces(const char* name, const std::vector<int>& corners);

// Vertices of the current surface's triangulation. The caller's arrays hold
// capacity values; *n receives the vertex count. Vertex j's neighbours are
// (*neighbours)[(*ends)[j-1]] .. (*neighbours)[(*ends)[j]-1] (from 0 for j = 0),
// counter-clockwise; consecutive neighbours form a triangle with j. The
// neighbour and end arrays belong to the engine and stay valid until the
// surface changes. Returns 0, writing nothing, when the vertices do not fit.
int twGetPointsCurrentSurface(int capacity, int* n, double* xs, double* ys, double* zs,
                              const int** neighbours, const int** ends);

// Makes the surface current; non-zero when it has triangles.
int twTinNew(const char* name);
// The current surface as a shell: n points and a face list of `len` ints,
// 3 and three point indices per triangle. Engine-owned arrays.
int twGetPoints(int* n, const TwPoint** points, int* len, const int** faces);
// Palette index per face of the shell (elevation bands), negative for none.
int twGetFaceColorList(int* n, const int** colours);

// --- contours ---------------------------------------------------------------

// Where output 0 of twContour goes: the scene layer registers its sink that
// puts each line into the open graphics segment.
void twSetGraphicsContourSink(TwContourSink sink);
// Templates for output 1: printf-style narrow text; the polyline head takes
// the elevation, the vertex x, y, z (each %f or %.Nf, in that order), the end
// nothing. Returns 0 when a template asks for other values. A definition
// serves the next twContour with output 1 only, since the caller owns the
// stream.
int twContourDefineDXF(std::FILE* stream, const char* polylineHead, const char* polylineEnd,
                       const char* vertex);
int twContourDefineDXF(QIODevice* stream, const char* polylineHead, const char* polylineEnd,
                       const char* vertex);
// Contours at multiples of the contour interval. Output 0: to the graphics
// sink, less the origin (ox, oy, oz); output 1: through the templates, in
// absolute coordinates so that they meet the drawing's points. `reserved` is
// unused. Returns 1 (also when no level crosses the surface), 0 when the
// surface is unknown, the interval unusable or the output not set up.
int twContour(const char* name, int reserved, double ox, double oy, double oz, int output);

// --- queries ----------------------------------------------------------------

// 1 when (x, y) lies on the surface; z gets the elevation of the triangle's
// plane there.
int twGetZ(const char* name, double x, double y, double* z);

// One point into a surface (re-triangulated at once when it is built).
int twAddPntToSurface(const char* name, double x, double y, double z);

// Statistics:
//  extents[6]: lowest easting, northing, elevation, highest easting, northing,
//              elevation;
//  counts[3]:  vertices, triangles, breakline (constrained) edges;
//  values[6]:  lowest and steepest triangle slope (degrees), plan area,
//              surface area, volume above the lowest elevation, volume below
//              the highest elevation;
//  text:       the surface's title, or "TIN" / "Grid";
//  boundary:   number of boundary edges.
int twGetStats(const char* name, double extents[6], int counts[3], float values[6], char* text,
               int textSize, int* boundary);

// Volumes of name1 against name2, or against the elevation when name2 is
// empty. result[5]: cut (name1 above the other), fill (name1 below), net
// (cut - fill), mean height difference (net / area) and the plan area
// compared. 0 when a surface is missing or nothing overlaps.
int twVolSurface(const char* name1, const char* name2, double elevation, double result[5]);
// The same inside a polygon.
int twVolAreaStart(const char* name1, const char* name2, double elevation);
int twVolAreaResetVertexList();
int twVolAreaAddVertex(double northing, double easting, double z);
int twVolAreaEnd(double result[5]);

// --- binary surface files (*.twb) -------------------------------------------

// Writes one surface with its title; the old file stays intact on failure.
int twWriteTWBfile(const char* name, const char* path, const char* title);
// Loads every surface of a file (replacing surfaces of the same names) and
// lists their names. A damaged file loads nothing and returns 0.
int twReadTwb(const char* path, std::vector<std::string>* names);
