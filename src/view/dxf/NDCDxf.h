#pragma once

// Format: ASCII DXF as the AutoCAD DXF Reference gives it for R12 and 2000.
//
// Reading ASCII DXF drawings into the map scene: every layer becomes a layer
// object of the owning collection with its own segment, every block a
// segment of the include library, every entity kit geometry in its layer's
// segment, every insert an include of its block under a modelling matrix.

#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CgPoint;
class CProgressWnd;
class DXFObject;
class DxfExportHost;
class DxfLayerHost;
struct FigInfo;
namespace qvfile {
class AtomicFileWriter;
}
class NDCModel;
class QFile;

struct DxfLayerRecord
{
    QString name;
    QString lineType;
    int flags = 0;
    int colour = 7;
};

struct DxfLineTypeRecord
{
    QString name;
    QString description;
    int flags = 0;
};

// One INSERT of the ENTITIES section: its segment and its insertion point in
// world coordinates (before the model origin shift), so that a pick on the
// insert can be turned into a point.
class CDxfInsert
{
public:
    CDxfInsert();
    virtual ~CDxfInsert();
    CDxfInsert(const CDxfInsert&) = delete;
    CDxfInsert& operator=(const CDxfInsert&) = delete;

    void Set(const QString& name, hk::Key segment, double x, double y, double z);
    // The insert owns the point from now on.
    void AddPoint(CgPoint* point);

    QString name;
    // The DXF name of the inserted block.
    QString block;
    hk::Key segmentKey = 0;
    double x = -99999999.0, y = -99999999.0, z = -99999999.0;
    QList<CgPoint*> points;
};

// Shows (on 1) or removes (on 0) the highlighted copy of an insert in the
// main view's "workarea/blockInsert".
void ShowBlockInsertHighlight(const CDxfInsert* insert, int on);

class NDCDxf
{
public:
    explicit NDCDxf(DxfLayerHost* layers);
    virtual ~NDCDxf();
    NDCDxf(const NDCDxf&) = delete;
    NDCDxf& operator=(const NDCDxf&) = delete;

    // 1 when the whole file was read. The error text gets the failure's
    // message, or is emptied on success. A failed or cancelled read leaves
    // nothing of its own in the scene; earlier reads stay.
    int ReadFile(NDCModel* model, const QString& fileName, QString* errorText);
    // 0 when nothing was skipped in the last read.
    int GetSkippedReport(QString* text) const;
    void ClearTables();
    CDxfInsert* FindInsert(const QString& name) const;
    // Every insert read, in file order.
    const std::vector<CDxfInsert*>& Inserts() const { return m_inserts; }
    // The first insert of that block, by its DXF name or its segment name,
    // letter case aside.
    CDxfInsert* FindInsertByBlockName(const QString& block) const;

    const std::vector<DxfLayerRecord*>& LayerRecords() const { return m_layers; }
    const std::vector<DxfLineTypeRecord*>& LineTypeRecords() const { return m_lineTypes; }
    // The include-library folder that holds the last read's blocks.
    QString BlockFolder() const { return m_blockFolder; }

    // ---- geometry of the DXF object coordinate system
    struct Basis
    {
        double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    };
    static void ArbitraryAxis(const double n[3], Basis& basis);
    static void OcsToWcs(double p[3], const Basis& basis);
    static bool HasAxisComponent(const double n[3]);
    static double Distance(const double a[3], const double b[3]);
    static bool IsZeroLength(const double a[3], const double b[3], double tolerance);

    // A block name as one segment name of its own: nothing in it is path
    // syntax, and two names differing other than in letter case never meet.
    static QString MakeBlockName(const QString& name);
    static QString DecodeUnicodeEscapes(const QString& in);
    // Text control codes (%%d, %%c, %%p, %%o, %%u) replaced.
    static QString ReplaceControlCodes(const QString& text);

    // Insert segments are named "Ins%d" from one counter for the whole run.
    static int InsertCounter();

    // ---- export
    // Where the export finds the job's points, figures and surfaces.
    void SetExportHost(const DxfExportHost* host) { m_exportHost = host; }
    // Writes the job's points with their labels, its figures and the
    // contours of the surfaces that show them as a new ASCII DXF file. A
    // flag counts only when it is 1; a label layer left empty gets its
    // default name. The file is written beside its place and put there only
    // when whole: 0 (an earlier file unchanged, nothing left behind) when it
    // cannot be made or any write fails.
    int WritePointsDxf(const QString& fileName, int figures, int points, int idLabels, const QString& idLayer,
                       int elevationLabels, const QString& elevationLayer, int descriptionLabels,
                       const QString& descriptionLayer, int noteLabels, const QString& noteLayer,
                       const QString& textSize, int contours);
    // The layer of a code: its feature's layer name, sanitised, else "DEFAULT".
    static QString GetFeatureLayer(const QString& code);
    static QString SanitizeLayerName(const QString& name);
    // Colours of a code's feature; 0 for a code without one.
    static int GetFeaturePointColour(const QString& code);
    static int GetFeatureLineColour(const QString& code);
    // Every character outside ASCII as "\U+XXXX" (its UTF-16 unit); 0 without
    // a result.
    static int EncodeUnicodeEscapes(const QString& text, QString* result);
    // The vertices a figure is written with, in order: arcs one a degree
    // from their start node, spline spans in the given number of chords.
    // Each carries the figure's code as description, except the nodes of a
    // closed circle through a point on it, which keep their own.
    static std::vector<Pnt> FigureVertices(const FigInfo& figure, int chords);

private:
    struct Vertex
    {
        double x, y, z, bulge;
    };
    struct Entity;

    // ---- file, lines and groups
    int OpenFile(QString* errorText);
    void CloseFile();
    bool ReadLine(bool* eof = nullptr);
    bool ReadGroup(bool* eof = nullptr);
    QString GetStringValue() const;
    bool ValueIs(const char* name) const;
    QString DecodeLine(const QByteArray& bytes) const;

    // ---- sections
    int ReadSection();
    int SkipSection(bool header);
    int ReadTables();
    int ReadTable();
    int ReadBlocks();
    int ReadBlock();
    int ReadEntities(int blockFlag);
    void RecordSkippedEntity(const QString& name);
    void ApplyLayerTable();
    int SubstituteColour(int colour) const;

    // ---- drawing (Entities.cpp)
    void DrawEntity(Entity& e, int blockFlag, hk::Key layer);
    void FinishPolyline(Entity& e, int blockFlag);
    hk::Key LayerFor(const QString& name);
    bool BeginDraw(hk::Key layer, int colour, bool outline = false);
    void EndDraw(hk::Key inserted);
    void Place(double p[3]);
    void DrawPoint(hk::Key layer, const double p[3], int colour);
    // height in drawing units (0: the map's text size); alignment and
    // rotation (degrees) as the kit takes them
    void DrawText(hk::Key layer, const QString& text, const double p[3], int colour, double height = 0,
                  const QString& alignment = QString(), double rotation = 0);
    void DrawMText(hk::Key layer, const Entity& e);
    void DrawCircle(hk::Key layer, const double centre[3], double radius, const double ext[3], int colour);
    void DrawArc(hk::Key layer, const double centre[3], double r, double start, double end, int colour,
                 const double ext[3]);
    void DrawPolyline(hk::Key layer, std::vector<Vertex>& v, int colour, const double ext[3]);
    hk::Key InsertRun(int first, int count, const std::vector<Vertex>& v, const Basis& basis);
    hk::Key InsertArc(const double centre[3], double r, double start, double end, const Basis& basis);
    static bool BulgeArc(const Vertex& a, const Vertex& b, double bulge, double centre[3], double* r,
                         double* start, double* end);
    void DrawInsert(hk::Key layer, Entity& e, int blockFlag);
    bool WouldCycle(const QString& from, const QString& to) const;
    double BlockWeight(const QString& block, QHash<QString, double>& memo) const;

    static int s_insertCounter;

    // ---- export (NDCDxfExport.cpp)
    bool Put(const QByteArray& bytes);
    bool Put(const QString& text) { return Put(text.toUtf8()); }
    void WriteVertex(const Pnt& point, int vertexFlag);
    void WriteFigure(const FigInfo& figure);
    const DxfExportHost* m_exportHost = nullptr;
    qvfile::AtomicFileWriter* m_out = nullptr;

    DxfLayerHost* m_host;
    NDCModel* m_model = nullptr;

    // current group
    int m_groupCode = -1;
    QByteArray m_value;
    int m_intValue = 0;
    double m_doubleValue = 0;
    qint64 m_bytesRead = 0;
    qint64 m_fileSize = 0;
    CProgressWnd* m_progress = nullptr;
    QString m_fileName;
    std::unique_ptr<QFile> m_file;
    QByteArray m_buffer;
    qsizetype m_bufferPos = 0;
    bool m_eof = false;
    qint64 m_nextStep = 0;
    qint64 m_step = 0;
    int m_codePage = 1252;
    int m_tablesFlag = 1;

    std::vector<DxfLayerRecord*> m_layers;
    std::vector<DxfLineTypeRecord*> m_lineTypes;
    QStringList m_skippedNames;
    QList<int> m_skippedCounts;
    std::vector<CDxfInsert*> m_inserts;

    // ---- what the current read made, to undo it when the read fails
    QString m_blockFolder;
    QSet<hk::Key> m_readLayerKeys;         // layer segments made by this read
    std::vector<hk::Key> m_addedElsewhere; // items drawn into earlier layers
    QHash<QPair<hk::Key, int>, hk::Key> m_colourSegments;
    // what BeginDraw opened
    hk::Key m_drawLayer = 0;
    hk::Key m_drawSub = hk::InvalidKey;
    // block being read: its name and base point; inserts between blocks
    QString m_blockName;
    double m_base[3] = {0, 0, 0};
    QHash<QString, QSet<QString>> m_blockIncludes;
    // what drawing a block once costs: its own items and its inserts by
    // block, so that blocks nested many deep cannot make the drawing grow
    // beyond what can be drawn
    QHash<QString, double> m_blockOwnItems;
    QHash<QString, QHash<QString, int>> m_blockInsertCounts;
    double m_insertedItems = 0;
    // sub-segments of the texts' sizes, by their segment and look
    QHash<QPair<hk::Key, QString>, hk::Key> m_textSegments;
};
