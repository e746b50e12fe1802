#pragma once

// The program's scene model: the work-area layout (markers, tool sketches,
// construction lines), the style library, marker images and the metafile
// export; and every insertion of geometry into the kit, moved into the model
// frame whose origin is the first defined point drawn, because the kit keeps
// floats and survey coordinates run to millions of metres.

#include "platform/graphics/HBase.h"
#include "tools/Pnt.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class CHiDpi;
class CgPoint;
struct SegmentPnt;
class PointType;

class NDCModel : public HBaseModel
{
public:
    NDCModel();
    ~NDCModel() override;
    NDCModel(const NDCModel&) = delete;
    NDCModel& operator=(const NDCModel&) = delete;

    void Flush() override;

    // ---- program-wide context the model draws in
    // The view's scene segment (set by the map view when it initialises).
    void SetSceneKey(hk::Key scene) { m_sceneKey = scene; }
    hk::Key GetSceneKey() const { return m_sceneKey; }
    // Map colour scheme: 1 black background (text 255), 2 white (text 0).
    void SetMapColourScheme(int scheme) { m_colourScheme = scheme == 2 ? 2 : 1; }
    int GetMapColourScheme() const { return m_colourScheme; }
    int GetMapTextColourIndex() const { return m_colourScheme == 2 ? 0 : 255; }
    // Bitmaps by resource number; an empty image when there is none.
    void SetBitmapLoader(std::function<QImage(int)> loader) { m_bitmapLoader = std::move(loader); }
    // Chords per spline span and stationed curve (DISPLAY ViewRes).
    void SetViewRes(int res);
    int GetViewRes() const { return m_viewRes; }
    // Elevation every plan element (line, arc, spiral, chain) is drawn at.
    void SetDrawingElevation(double z) { m_drawingElevation = z; }
    double GetDrawingElevation() const { return m_drawingElevation; }
    // Screen scaling of marker and font sizes (the application's; none: 1).
    void SetHiDpi(const CHiDpi* hiDpi) { m_hiDpi = hiDpi; }
    // Where captured break-line points go: absolute x, y, z, the start flag
    // and the count in, the new start flag out. The surface engine's
    // break-line list unless replaced.
    using BreakLineSink = std::function<int(double, double, double, int, int)>;
    void SetBreakLineSink(BreakLineSink sink) { m_breakLineSink = std::move(sink); }

    // ---- lifecycle and style library
    void ResetScene();
    void DefineStyleLibrary();

    // ---- markers
    void DrawWorkAreaMarker(const Pnt& point, int bitmapId, int kind, int showLabel, const QString* title,
                            double rotation, double textSize, int labelSide);
    void DrawWorkAreaMarkerAtPointType(const PointType* designPoint, int bitmapId, int kind, int showLabel,
                                       const QString* title, double rotation, double textSize, int labelSide);
    void ClearWorkAreaMarkers(int kind);
    hk::Key InsertImageMarker(const Pnt& point, int bitmapId, int shift);
    hk::Key InsertImageMarkerAtXYZ(double easting, double northing, double elevation, int bitmapId, int shift);
    hk::Key InsertImageMarkerAtCgPoint(const CgPoint* storedPoint, int bitmapId, int shift);
    void GetCachedImageSize(int bitmapId, int* width, int* height) const;
    hk::Key InsertImage(const Pnt& point, const unsigned char* pixels, int width, int height, int shift);
    // RGB bytes, row by row from the top; empty when the bitmap cannot be loaded.
    QByteArray BitmapToRGB(int bitmapId, int* width, int* height);
    hk::Key InsertSketchMarker(hk::Key segmentKey, const Pnt* point, int colourIndex, const QString& symbol,
                               double size, double contrastDifference, int contrastColour);
    hk::Key InsertSketchMarkerAtCgPoint(hk::Key segmentKey, const CgPoint* storedPoint, int colourIndex,
                                        const QString& symbol, double size, double contrastDifference,
                                        int contrastColour);

    // ---- sketches and construction lines
    hk::Key ResetSketchSegment(const QString& tool);
    void ClearSketch(const QString& tool);
    void ClearConstructionLines(int group);
    void DrawConstructionLine(const Pnt* from, const Pnt* to, int colourIndex, int dashStyle, int group);
    void DrawConstructionArc(const Pnt* start, const Pnt* centre, const Pnt* end, int clockwise, int colourIndex,
                             int dashStyle, int group);
    void DrawConstructionArc3Pnt(const Pnt* start, const Pnt* middle, const Pnt* end, int colourIndex, int dashStyle,
                                 int group);
    hk::Key OpenStyledSubsegment(hk::Key segmentKey, int colourIndex, const QString& linePattern, int lineWeight);
    void SetSegmentSelectability(hk::Key segmentKey, int markers, int lines);

    // ---- metafile export
    void ExportMetafile();
    // The export once the segment is chosen: the file chooser, the writing
    // and the notice. 1 written, 0 cancelled or failed.
    int ExportMetafileOf(int which);
    // which: 0 root, 1 model segment, 2 view's scene segment. 1 success, 0 failure.
    int ExportMetafileTo(int which, const QString& path);

    // ---- model origin
    void ShiftToOrigin(double& x, double& y, double& z);
    void ShiftToOriginF(float& x, float& y, float& z);
    void ShiftPntToOrigin(Pnt& p);
    double RelativeX(double x) const { return x - m_x0; }
    double RelativeY(double y) const { return y - m_y0; }
    double RelativeZ(double z) const { return z - m_z0; }
    bool IsOriginSet() const { return m_originSet != 0; }
    double OriginX() const { return m_x0; }
    double OriginY() const { return m_y0; }
    double OriginZ() const { return m_z0; }

    // ---- break-line capture (set by the surface builder around one figure)
    void SetCaptureMode(int on) { m_capture = on; }
    int GetCaptureMode() const { return m_capture; }
    void SetStartNewBreakLine(int on) { m_startBreakLine = on; }
    int GetStartNewBreakLine() const { return m_startBreakLine; }

    // ---- ink polylines
    hk::Key AddPolylineVertexXYZ(double x, double y, double z, int shift);
    hk::Key AddPolylineVertex(const Pnt& p, int shift);
    void RestartPolyline();
    hk::Key InsertLineXYZ(double x1, double y1, double z1, double x2, double y2, double z2, int shift);
    hk::Key InsertLine(const Pnt* p1, const Pnt* p2, int shift);
    hk::Key InsertStationedPolyline(double fromStation, double toStation);
    hk::Key InsertSplineSegment(const Pnt& p1, const Pnt& p2, const Pnt& p3, const Pnt& p4, int addFirst);

    // ---- markers, texts, images, shells
    hk::Key InsertMarkerXYZ(double x, double y, double z, int shift);
    hk::Key InsertMarkerAtPnt(const Pnt* p);
    hk::Key InsertMarkerAtPointType(const PointType* p);
    // A stored point of a point collection as one marker in the group of its
    // feature code (inside the collection's segment, styled by the feature),
    // the points without a code in the no-code group and, while staked
    // points fade, staked ones in the fade group. The point's old marker goes
    // first; the point keeps the new marker's key and its feature.
    void DrawCodedPointMarker(CgPoint* point);
    // Names of the no-code group (the language text) and of the fade group.
    static QString NoCodeGroupName();
    static constexpr const char* FadeGroupName = "QVC_FadeStake";
    hk::Key InsertMarkerDP(double x, double y, double z, int shift);
    hk::Key InsertPolylineDP(int count, const double* xyz, int shift);
    hk::Key InsertText(double x, double y, double z, const QString& text, int shift);
    hk::Key InsertShell(int pointCount, const float* points, int faceListLength, const int* faces, int shift);

    // ---- arcs and circles
    hk::Key InsertArc3Pnt(const Pnt& start, const Pnt& middle, const Pnt& end);
    hk::Key InsertArcThroughPnts(const Pnt& start, const Pnt& middle, const Pnt& end);
    hk::Key InsertArc3PntDP(const double* start, const double* middle, const double* end, int shift);
    hk::Key InsertCircle3PntF(const float* p1, const float* p2, const float* p3, int shift);
    hk::Key InsertCircle3Pnt(const Pnt& p1, const Pnt& p2, const Pnt& p3, int shift);
    static int IsCounterClockwise(const Pnt& p1, const Pnt& p2, const Pnt& p3);

    // ---- figures, given by their nodes' points (the node walk is the
    // figure store's). Arc by centre: start, centre node, end; largeArc is
    // the centre node's kind (type 2). turn, when given, receives
    // IsCounterClockwise of the arc.
    hk::Key InsertFigureArcCentre(const Pnt& start, const Pnt& centre, const Pnt& end, int largeArc, int* turn);
    hk::Key InsertFigureArc3Pnt(const Pnt& start, const Pnt& middle, const Pnt& end, int* turn);
    // A spline run: the node and those that follow while the spline goes on
    // (at least two). A closed figure gives the start of its last segment
    // and its second node as the guide points at the ends.
    hk::Key InsertFigureSplineRun(const std::vector<Pnt>& run, int closed, const Pnt* lastSegmentStart,
                                  const Pnt* secondNode);
    // The same from a figure's linked nodes: the piece that starts at the
    // node. Arcs about or through the node after it end at the node after
    // that; a spline goes through the node, its next node and each node after
    // a spline node (an arc middle node ends the run before it instead, as it
    // starts an arc of its own). A closed figure's wrap-around nodes guide
    // the ends of a spline that reaches them.
    hk::Key InsertFigureArcCentre(const SegmentPnt* node, int* turn);
    hk::Key InsertFigureArc3Pnt(const SegmentPnt* node, int* turn);
    hk::Key InsertFigureSpline(const SegmentPnt* node);
    // The last node of the spline that starts at the node (its next node when
    // that is no spline node).
    static const SegmentPnt* SplineRunEnd(const SegmentPnt* node);

    // ---- styled geometry: each in a new anonymous sub-segment of the key
    hk::Key InsertStyledLine(hk::Key key, const Pnt* p1, const Pnt* p2, int colour, const QString& pattern,
                             int weight, int arrow);
    hk::Key InsertStyledLineAtCgPoints(hk::Key key, const CgPoint* p1, const CgPoint* p2, int colour,
                                       const QString& pattern, int weight, int arrow);
    hk::Key InsertStyledCircle(hk::Key key, const Pnt* centre, double radius, int colour, int faceColour,
                               const QString& pattern, int weight, int filled);
    hk::Key InsertStyledArcByCentre(hk::Key key, const Pnt* start, const Pnt* end, const Pnt* centre, int direction,
                                    int colour, const QString& pattern, int weight, int arrow);
    hk::Key InsertStyledArcByCentreAtCgPoints(hk::Key key, const CgPoint* start, const CgPoint* end,
                                              const CgPoint* centre, int direction, int colour,
                                              const QString& pattern, int weight, int arrow);
    hk::Key InsertStyledArc3Pnt(hk::Key key, const Pnt* start, const Pnt* end, const Pnt* middle, int colour,
                                const QString& pattern, int weight, int arrow);
    hk::Key InsertStyledArc3PntAtCgPoints(hk::Key key, const CgPoint* start, const CgPoint* end,
                                          const CgPoint* middle, int colour, const QString& pattern, int weight,
                                          int arrow);
    hk::Key InsertDashedLine(const Pnt* start, const Pnt* end, int colour, int dashStyle, int shift);
    hk::Key InsertDashedLineAtCgPoints(const CgPoint* start, const CgPoint* end, int colour, int dashStyle,
                                       int shift);
    hk::Key InsertDashedLineXYZ(double x1, double y1, double z1, double x2, double y2, double z2, int colour,
                                int dashStyle, int shift);

    // The last point the model added (absolute coordinates).
    static const Pnt& LastVertex();

private:
    struct ImageRecord
    {
        int bitmapId = 0;
        QByteArray pixels;
        int width = 0;
        int height = 0;
    };
    void BeginPolyline();
    hk::Key InsertArcModelFrame(const Pnt& start, const Pnt& middle, const Pnt& end, int* turn);
    hk::Key StyledBegin(hk::Key key, int colour, const QString& pattern, int weight);
    void StyledEnd();
    void DrawConstructionArcKind(int kind, const Pnt* a, const Pnt* b, const Pnt* c, int clockwise,
                                 int colourIndex, int dashStyle, int group);
    bool OpenConstructionLines(int group, bool toFront, int dashStyle, int colourIndex, bool lineWeightForAll);
    void CloseConstructionLines(int group);
    double ScaleY(double v) const;

    std::vector<ImageRecord> m_images;
    hk::Key m_sceneKey = hk::InvalidKey;
    int m_colourScheme = 1;
    std::function<QImage(int)> m_bitmapLoader;
    const CHiDpi* m_hiDpi = nullptr;
    BreakLineSink m_breakLineSink;
    int m_viewRes = 10;
    double m_drawingElevation = 0.0;

    int m_originSet = 0;
    double m_x0 = 0, m_y0 = 0, m_z0 = 0;
    int m_capture = 0;
    int m_startBreakLine = 1;
};
