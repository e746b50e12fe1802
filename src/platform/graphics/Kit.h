#pragma once

// The retained-mode graphics kit: a tree of named segments holding geometry
// and attributes, drawn with QPainter. Coordinates are stored as floats, like
// the kit the program was written for, so callers keep their own model frame
// (see view/NDCModel) for large survey coordinates.
//
// All calls run on the UI thread. Keys of segments and geometry are negative
// ("native"); the program may renumber a key to a value >= 0 and every call
// accepts either form.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace hk {

using Key = long;
inline constexpr Key InvalidKey = -1;

struct Pt
{
    float x = 0, y = 0, z = 0;
};

struct DPt
{
    double x = 0, y = 0, z = 0;
};

// ---------------------------------------------------------------- segments
// A path is absolute ("/a/b"), relative to the open segment ("a/b", "..",
// "."), starts with a library alias ("?style library/x") or is "" for a new
// anonymous sub-segment. Names are compared without case.
Key OpenSegment(const QString& path);          // created when missing
void OpenSegmentByKey(Key key);
void CloseSegment();
Key CreateSegment(const QString& path);        // made (when missing) but not opened
Key OpenedSegment();                           // innermost open segment or InvalidKey
int OpenDepth();
bool SegmentExists(const QString& path);       // never creates
Key KeyOfSegment(const QString& path);         // InvalidKey when missing
void DeleteSegment(const QString& path);
void DeleteByKey(Key key);                     // segment, geometry or include
void RenameSegment(const QString& oldPath, const QString& newPath);
Key CopySegment(const QString& from, const QString& to);
Key IncludeSegment(const QString& path);       // include into the open segment
Key IncludeSegmentByKey(Key segment);
void BringToFrontByKey(Key segment);           // drawn after its siblings
void DefineAlias(const QString& alias, const QString& path);
QString ShowKeyType(Key key);                  // "segment", "marker", ... ; "" for a bad key
Key ShowOwnerByKey(Key key);
QString ShowSegment(Key key);                  // full path of a segment
QString ShowSegmentName(Key key);              // last name only
Key ShowIncludeTarget(Key includeKey);
void RenumberKey(Key key, Key newKey);         // newKey >= 0
Key NativeKey(Key key);
bool IsValidKey(Key key);

// ---------------------------------------------------------------- searches
struct Found
{
    QString type;
    Key key = InvalidKey;
};
// Contents of a segment by a comma-separated type list: "everything",
// "geometry", "segment", "include", "marker", "polyline", "text", ...
std::vector<Found> FindContents(const QString& segment, const QString& types);
// Sub-segments of the open segment whose names match a pattern ("*", "ab*").
std::vector<Key> FindSegments(const QString& pattern);
void FlushContents(const QString& segment, const QString& types);
void FlushContentsByKey(Key segment, const QString& types);

// ---------------------------------------------------------------- attributes
// All set on the innermost open segment and inherited down the tree;
// includes inherit from the segment that includes them, styles act as the
// styled segment's own attributes where it sets none itself.
void SetVisibility(const QString& options);     // "markers=on, lines=off", "everything=off", "on"
void SetSelectability(const QString& options);
// The open segment's own selectability, to be put back after a temporary
// change; false when it sets none.
struct OnOffSetting
{
    unsigned set = 0, value = 0;
};
bool ShowSelectability(OnOffSetting* out);
void RestoreSelectability(const OnOffSetting& setting);
void UnSetSelectability();
// Removes the open segment's own visibility of those kinds ("markers"): they
// are inherited again.
void UnSetOneVisibility(const QString& types);
void SetColorByIndex(const QString& types, int index); // "geometry", "markers,lines", "text", "face", "windows"
void SetColor(const QString& options);          // "ambient=white", "lines=red", "faces=(r=1 g=0 b=0)", "faces=<texture>"
void SetColorByValue(const QString& types, const QColor& colour);
void SetColorMap(const QVector<QRgb>& colours); // up to 256 entries
void UnSetColor();
void SetLinePattern(const QString& pattern);    // "----", "- -", "....", "-.-."
void SetLineWeight(double weight);              // pixels
void SetMarkerSymbol(const QString& symbol);    // ".", "x", "+", "*", "o", "(*)", "@", "[]", "\\./"
// Paints a marker symbol as the scene draws it, centred on c, size pixels wide
// (for lists that show the symbols beside the map).
void PaintMarkerSymbol(QPainter* p, const QString& symbol, const QPointF& c, double size, const QColor& colour);
void SetMarkerSize(double size);                // 1.0 is MarkerUnitPixels wide
// Sizes: "9px", "9pt", or "2.5oru" (capital letters 2.5 units high in the
// text's own coordinates, so the text scales with the view).
void SetTextFont(const QString& options);       // "name=tahoma, size=9px, transforms=off, rotation=follow path"
void SetTextAlignment(const QString& alignment); // "<^", ".>", "*", ...
void SetTextPath(float x, float y, float z);
void SetRenderingOptions(const QString& options); // stored; "attribute lock=color" locks colours below
void UnSetRenderingOptions();
void SetHeuristics(const QString& options);     // "related selection limit=5", others stored
void SetDriverOptions(const QString& options);  // "selection proximity=0.65", "physical size=(w,h)" in cm
void SetHandedness(const QString& handedness);
void SetUserOptions(const QString& options);    // "name=value, ..."
void UnSetUserOptions();
void SetUserIndex(long index, void* value);
void SetCallback(const QString& option);        // "draw dc marker = name", "draw dc polyline = name"
void UnSetCallback();
void StyleSegment(const QString& path);
void StyleSegmentByKey(Key style);
void RotateObject(double xDeg, double yDeg, double zDeg);
void ScaleObject(double x, double y, double z);
void TranslateObject(double x, double y, double z);
// Any affine transform: 16 values, row-major, applied to column vectors
// after the modelling already set (like the three above).
void AppendModellingMatrix(const double matrix[16]);
void UnSetModellingMatrix();

// Read back from the open segment: its own value (false when not set).
bool ShowMarkerSize(double* size);
bool ShowUserIndex(long index, void** value);
QString ShowUserOptions();
QString ShowUserOption(const QString& name);
bool ShowStyleSegment(Key* style);
// Effective values for geometry of the given segment, after inheritance.
struct NetAttributes
{
    unsigned visible = 0;      // VisMarkers | VisLines | ...
    unsigned selectable = 0;
    QColor markerColour, lineColour, edgeColour, faceColour, textColour, windowColour;
    QString linePattern;
    double lineWeight = 1;
    QString markerSymbol;
    double markerSize = 1;
    QString textFont;
    QString textAlignment;
    QString markerCallback, polylineCallback;
    QString userOptions;
    bool colourLocked = false;
};
enum : unsigned {
    VisMarkers = 1, VisLines = 2, VisEdges = 4, VisFaces = 8, VisText = 16, VisImages = 32, VisLights = 64,
    VisAll = 127
};
NetAttributes ShowNetAttributes(Key segment);
QRgb ShowColourMapEntry(Key segment, int index);

// ---------------------------------------------------------------- geometry
Key InsertMarker(float x, float y, float z);
Key InsertText(float x, float y, float z, const QString& text);
Key InsertPolyline(int count, const Pt* points);
Key InsertLine(float x1, float y1, float z1, float x2, float y2, float z2);
void RestartInk();
Key InsertInk(float x, float y, float z);       // returns the key of the polyline it joined
Key InsertPolygon(int count, const Pt* points);
// Face list: n, i1..in, n, ... ; a negative n adds a hole to the face before.
Key InsertShell(int pointCount, const Pt* points, int faceListLength, const int* faces);
void SetVertexParameters(Key shell, int offset, int count, int paramsPerVertex, const float* params);
Key InsertCircle(const Pt& a, const Pt& b, const Pt& c);
Key InsertCircularArc(const Pt& a, const Pt& b, const Pt& c);
Key InsertMesh(int rows, int columns, const Pt* points);
// A "quadrilateral" grid of count1 x count2 cells from origin, its first
// cell spanning origin->ref1 and origin->ref2. Read back as type "grid" with
// rows count1, columns count2 and the lattice of cell corners as points
// (row i, column j at i * (count2 + 1) + j). Counts below 1, or more than
// GridMaxCells cells, are refused.
constexpr long long GridMaxCells = 1000000;
Key InsertGrid(const QString& type, const Pt& origin, const Pt& ref1, const Pt& ref2, int count1, int count2);
Key InsertImage(float x, float y, float z, const QString& format, int width, int height, const void* data);
Key InsertDistantLight(float x, float y, float z);
void MoveDistantLight(Key light, float x, float y, float z);
void DefineTexture(const QString& name, const QImage& image);
void UnDefineTexture(const QString& name);
bool TextureDefined(const QString& name);

// Read a geometry item back.
struct GeometryInfo
{
    QString type;
    std::vector<Pt> points;
    QString text;
    std::vector<int> faces;
    int rows = 0, columns = 0;
    QSize imageSize;
};
bool ShowGeometry(Key key, GeometryInfo* out);
int ShowPolylineCount(Key key);                 // -1 when the key is not a polyline

// ---------------------------------------------------------------- camera
enum class Projection { Orthographic, Perspective, Stretched };
struct Camera
{
    DPt position{0, 0, 5};
    DPt target{0, 0, 0};
    DPt up{0, 1, 0};
    double width = 2, height = 2;
    Projection projection = Projection::Orthographic;
};
void SetCamera(const Camera& camera);
void SetCameraByVolume(const QString& projection, double xmin, double xmax, double ymin, double ymax);
void SetCameraProjection(const QString& projection); // "orthographic", "perspective", "stretched"
void SetCameraPosition(double x, double y, double z);
void SetCameraTarget(double x, double y, double z);
void SetCameraUpVector(double x, double y, double z);
void SetCameraField(double width, double height);
void UnSetCamera();
bool ShowCamera(Camera* camera);                // the open segment's own
Camera ShowNetCamera(Key segment);              // effective (a default camera when none is set)
void OrbitCamera(double thetaDeg, double phiDeg);
void RollCamera(double thetaDeg);
void ZoomCamera(double factor);                 // > 1 zooms in

// ---------------------------------------------------------------- windows
// A window segment is the root of what one picture shows; it has a pixel
// size and may paint into a widget.
Key CreateWindow(const QString& name, QSize size); // a name starting with '/' is the full path
void SetWindowSize(Key window, QSize size);
QSize ShowWindowSize(Key window);
void AttachWidget(Key window, QWidget* widget); // paints the window's picture into the widget
void DetachWidget(Key window);
Key WindowOf(Key segment);                      // the window segment above a segment
QImage RenderImage(Key window);                 // cached until something changes
void RenderInto(Key window, QPainter& painter, QSize size);
quint64 RenderCount(Key window);                // pictures actually drawn (not reused)
// Drawn over each new picture of the window, in pixels (window texts).
using WindowOverlay = std::function<void(QPainter&, QSize)>;
void SetWindowOverlay(Key window, WindowOverlay overlay);
// Items drawn once more over the window's picture in one colour (a view's
// selection): a geometry key stands for itself, a segment key for all it
// holds; markers grow by markerFactor, lines are at least lineWeight wide.
struct Highlight
{
    std::vector<Key> keys;
    QColor colour{255, 0, 0};
    double markerFactor = 1;
    double lineWeight = 1;
};
void SetWindowHighlight(Key window, const Highlight& highlight);
// A large included segment (the model, a drawing) is kept as a picture of its
// own and drawn again only when something it shows changes. These two are
// for tests and measurements.
quint64 LayerRenderCount();                     // such pictures drawn so far
void DropRenderCaches();                        // everything is drawn afresh next time

// ---------------------------------------------------------------- computation
// Systems: "local pixels" (from the window's top-left, y down), "local
// window" (-1..1 across the window), "world", "object" (the segment's own
// frame after its modelling matrices). The z of pixel and window points is
// the depth in front of the camera target plane.
bool ComputeCoordinates(Key segment, const QString& inSystem, const DPt& in, const QString& outSystem, DPt* out);
bool ComputeBoundingBox(Key key, DPt* min, DPt* max); // in the coordinates of the key's segment
double ComputeVectorLength(const DPt& v);
DPt ComputeNormalizedVector(const DPt& v);
DPt ComputeCrossProduct(const DPt& a, const DPt& b);
double ComputeDotProduct(const DPt& a, const DPt& b);
bool ComputePolygonNormal(int count, const DPt* points, DPt* normal);

struct Hit
{
    Key key = InvalidKey;     // the geometry item
    QString type;
    Key owner = InvalidKey;   // segment that holds it
    std::vector<Key> path;    // segments (and include keys) from the window down to the owner
    double distance = 0;      // pixels from the pick point (0 inside)
    DPt position;             // the item's first point in world coordinates
};
// Best hit first, then its related selections (heuristics "related selection
// limit", default 5).
std::vector<Hit> ComputeSelectionAt(Key window, double px, double py);
std::vector<Hit> ComputeSelectionInRect(Key window, const QRectF& pixels);
double SelectionProximityPixels(Key window);

// ---------------------------------------------------------------- update
void UpdateOptionByKey(Key key, const QString& option); // "redraw everything"
void UpdateDisplay();                                    // redraw attached widgets whose picture changed
quint64 ChangeCount();

// ---------------------------------------------------------------- draw callbacks
struct DcPoint
{
    float x = 0, y = 0, z = 0;
};
struct DcContext
{
    QPainter* painter = nullptr;
    int deviceWidth = 0, deviceHeight = 0;
    double markerSizeFactor = 1;         // device pixels per unit of marker size
    Key segment = InvalidKey;             // segment being drawn
    // Marker rendition; a callback may change its copy before drawing.
    QString markerSymbol;
    double markerSize = 1;
    double markerDeviceSize = 1;
    QColor markerColour;
    QColor lineColour;
    double lineWeight = 1;
    QString linePattern;
    int DrawPolyline(int count, const DcPoint* points) const;
    int DrawMarker(const DcPoint& point) const;
    int DrawFace(int count, const DcPoint* points) const;
};
using DcPolylineCallback = std::function<int(DcContext&, int count, const DcPoint* points)>;
using DcMarkerCallback = std::function<int(DcContext&, const DcPoint& point)>;
void DefineCallbackName(const QString& name, DcPolylineCallback fn);
void DefineCallbackName(const QString& name, DcMarkerCallback fn);
void UnDefineCallbackName(const QString& name);

// ---------------------------------------------------------------- system
using ErrorHandler = std::function<void(int category, int specific, int severity, const QStringList& messages,
                                        const QStringList& stack)>;
void DefineSystemOptions(const QString& options);
QString ShowSystemOptions();
int DefineErrorHandler(ErrorHandler handler); // returns an id
void UnDefineErrorHandler(int id);
void ReportError(int category, int specific, int severity, const QStringList& messages, const QStringList& stack);

// Metafile of a segment: our own versioned JSON. Options: "write", "follow
// cross-references" (also writes included and style segments), "overwrite"
// (else an existing file is left alone and 0 returned), "use color names",
// "save state" (colour map and camera). Returns 1 on success, 0 on failure.
int WriteMetafile(const QString& segment, const QString& file, const QString& options);
// Reads a metafile into a segment (created when missing). 1 success, 0 when
// the file is missing, not a metafile, of another version, or damaged; then
// nothing is added.
int ReadMetafile(const QString& file, const QString& segment, QString* error = nullptr);

// Marker size 1.0 in device pixels.
inline constexpr double MarkerUnitPixels = 8.0;

} // namespace hk
