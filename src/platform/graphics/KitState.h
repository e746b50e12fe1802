#pragma once

// Inner state of the kit; not for use outside platform/graphics.

#include "platform/graphics/Kit.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QStaticText>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace hk::detail {

enum Channel { ChMarkers, ChLines, ChEdges, ChFaces, ChText, ChWindows, ChAmbient, ChCount };

struct ColourVal
{
    bool byIndex = false;
    int index = 0;
    QRgb rgb = 0;
    QString texture; // faces only
};

struct Matrix
{
    // row-major 4x4, applied to column vectors
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix Identity() { return Matrix(); }
    bool IsIdentity() const { return m == Matrix().m; }
    Matrix operator*(const Matrix& o) const
    {
        Matrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k)
                    s += m[i * 4 + k] * o.m[k * 4 + j];
                r.m[i * 4 + j] = s;
            }
        return r;
    }
    DPt Apply(double x, double y, double z) const
    {
        return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                m[8] * x + m[9] * y + m[10] * z + m[11]};
    }
    bool Inverse(Matrix* out) const;
};

struct TextFont
{
    QString raw;
    QString name = QStringLiteral("sans");
    double size = 10;
    // World: the height of capital letters in the text's own coordinates
    enum Unit { Px, Pt, World } unit = Pt;
    bool followPath = false;
};

struct Attrs
{
    unsigned visSet = 0, visVal = 0;
    unsigned selSet = 0, selVal = 0;
    std::array<std::optional<ColourVal>, ChCount> colour;
    std::shared_ptr<const QVector<QRgb>> colourMap;
    std::optional<QString> linePattern;
    std::optional<double> lineWeight;
    std::optional<QString> markerSymbol;
    std::optional<double> markerSize;
    std::optional<TextFont> font;
    std::optional<QString> textAlignment;
    std::optional<DPt> textPath;
    std::optional<QMap<QString, QString>> renderingOptions;
    std::optional<QMap<QString, QString>> heuristics;
    std::optional<QMap<QString, QString>> driverOptions;
    std::optional<QString> handedness;
    QMap<QString, QString> userOptions;
    QMap<long, void*> userIndex;
    std::optional<QString> cbMarker, cbPolyline;
    Key style = InvalidKey;
    std::optional<Matrix> modelling;
    std::optional<Camera> camera;
};

// A grid keeps its lattice of (rows + 1) x (cols + 1) points; rows and cols
// count its cells.
enum class GType { Marker, Text, Polyline, Polygon, Shell, Circle, Arc, Mesh, Grid, Image, Include, Light };

struct Node
{
    Key key = InvalidKey;
    Key owner = InvalidKey;
    bool isSegment = false;
    virtual ~Node() = default;
};

struct Geom : Node
{
    GType type = GType::Marker;
    std::vector<Pt> pts;
    QString text;
    std::vector<int> faces;
    int rows = 0, cols = 0;
    QImage image;
    Key target = InvalidKey; // include
    int paramsPerVertex = 0;
    std::vector<float> params;
    mutable std::shared_ptr<QStaticText> staticText; // layout cache for labels
    mutable QString staticFont;
};

struct SpatialIndex;

struct Segment : Node
{
    QString name;            // lower case; empty for anonymous
    std::vector<Key> children; // sub-segments in drawing order
    QHash<QString, Key> named;
    std::vector<Key> contents; // geometry and includes in insertion order
    Attrs attrs;
    // where its geometry lies (KitIndex.h): made when a picture after the
    // first wants it, stale after any change to the contents or their points
    mutable std::shared_ptr<const SpatialIndex> index;
    mutable bool indexStale = false;
    // Its first picture walks everything: a project opens to a view of all
    // of it, which an index would not shorten.
    mutable bool indexAsked = false;
};

struct Window
{
    Key segment = InvalidKey;
    QSize size;
    QPointer<QWidget> widget;
    QPointer<QObject> filter; // goes with the widget when the widget goes first
    QImage picture;
    quint64 pictureVersion = ~0ull;
    bool dirty = true;
    quint64 renders = 0;
    WindowOverlay overlay;
    Highlight highlight;
};

struct State
{
    std::vector<std::unique_ptr<Node>> nodes; // index = -key - 2 - base
    Key base = 0; // keys of each database differ from every other's
    Key root = InvalidKey;
    std::vector<Key> openStack;
    QHash<QString, QString> aliases;
    std::unordered_map<Key, Key> userToNative;
    std::unordered_map<Key, Key> nativeToUser;
    Key ink = InvalidKey;
    QHash<QString, QImage> textures;
    QHash<QString, DcPolylineCallback> polyCallbacks;
    QHash<QString, DcMarkerCallback> markerCallbacks;
    std::map<int, ErrorHandler> errorHandlers;
    int nextHandler = 1;
    QString systemOptions;
    std::map<Key, Window> windows;
    quint64 version = 1;
    // changes by segment since layers were drawn, oldest first
    std::vector<std::pair<quint64, Key>> changeLog;
    quint64 globalChange = 1;
    struct Layer
    {
        QImage image;
        quint64 version = 0;
        QByteArray signature;
        QByteArray signatureBesideTarget; // everything but where the camera stands
        Camera camera;                    // the camera the picture was drawn with
        // everything but the camera's place and field: what a zoom keeps
        QByteArray signatureBesideView;
        // the camera of the last picture that showed this one scaled; the
        // next picture of that camera draws it afresh
        QByteArray provisional;
        std::vector<Key> deps;
        int lastCount = 0;
        bool uncacheable = false;
    };
    std::map<std::pair<Key, Key>, Layer> layers; // by window and include
    quint64 layerRenders = 0;
    bool pictureProvisional = false; // the last picture showed a layer scaled
    bool viewIndexing = true;
    int anonymousWindows = 0;
};

State& S();
// Records a change: to one segment's own contents or attributes, or, without
// a key, to anything (which no cached layer survives).
void Touch(Key segment = InvalidKey);
Node* NodeOf(Key key); // accepts renumbered keys
Segment* SegOf(Key key);
Geom* GeomOf(Key key);
Key NewKeyFor(std::unique_ptr<Node> node);
Segment* Open(); // innermost open segment, reporting an error when none
Key Resolve(const QString& path, bool create);
void Error(int specific, const QString& message);
void FreeNode(Key key);
QString GeomTypeName(GType t);
unsigned VisMaskOf(GType t);
QVector<QRgb> DefaultColourMap();
bool ParseColourName(const QString& text, QRgb* out);
QString ColourName(QRgb rgb);
void ParseOnOff(const QString& options, unsigned* setMask, unsigned* valMask);
unsigned ChannelMask(const QString& types);
QString OptionValue(const QString& options, const QString& name);
QStringList SplitOptions(const QString& options);
void MergeOptions(QMap<QString, QString>* into, const QString& options);
QString JoinOptions(const QMap<QString, QString>& map);
TextFont ParseFont(const QString& options);

// rendering and picking share one walk over the tree
struct Net;
struct Projector;

} // namespace hk::detail
