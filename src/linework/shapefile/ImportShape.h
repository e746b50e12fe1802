#pragma once

#include <QString>
#include <QStringList>

class AutomapCollectionQV;
class CFigures;
class CProgressWnd;
class CSvPnts;
class FeatureControl;
class CShapeMainReader;
struct FigInfo;
struct ShapeRecord;

// What the import needs of the open job; the application fills it.
class ShapeImportHost
{
public:
    virtual ~ShapeImportHost() = default;
    virtual CSvPnts* Points() = 0;
    virtual CFigures* Figures() = 0;
    // The job's automap library; null when there is none.
    virtual AutomapCollectionQV* Automap() = 0;
    // The observation controller's next point ID, and setting it (it moves
    // on to the next free ID); show puts it on the topo tool bar.
    virtual QString NextPointId() = 0;
    virtual void SetNextPointId(const QString& id, int show) = 0;
    // The topo tool bar's current feature.
    virtual FeatureControl* CurrentFeature() = 0;
    virtual int IsUnattended() = 0;
};

// Imports one Shapefile into the job: every vertex a point, each polyline
// and polygon record one figure, descriptions from a chosen attribute field.
class CImportShape
{
public:
    static constexpr int TextTitle = 15596;
    static constexpr int TextCannotOpen = 15645;
    static constexpr int TextBadHeader = 15646;
    static constexpr int TextTypeRefused = 15647;
    static constexpr int TextChooserCancelled = 15648;
    static constexpr int TextBadRecord = 15649;
    static constexpr int TextCancelled = 15650;
    static constexpr int TextSummary = 15651;
    static constexpr int TextProgress = 15652;
    static constexpr int TextVerticesRefused = 92377;
    static constexpr int PointDescriptionLength = 65;
    static constexpr int FeatureDescriptionLength = 50;

    explicit CImportShape(ShapeImportHost& host);
    virtual ~CImportShape();

    // 1 after a completed or cancelled import (summary filled), 0 on
    // failure (error filled). What was stored before a failure stays.
    int Import(const QString& path, QString* summary, QString* error, CProgressWnd* progress);
    void Reset();

    static QString GetShapeTypeName(int type);
    static bool IsSupportedShapeType(int type);

    int ShapeCount() const { return m_shapes; }
    int VertexCount() const { return m_vertices; }

private:
    // -1 cancelled; else the descriptions (empty without a field).
    int ChooseDescriptionField(const QString& path);
    bool StoreRecord(const ShapeRecord& record, const QString& description, FeatureControl* feature);
    // The vertices of every whole record of the main file.
    static long CountVertices(const QString& path);
    bool StoreImportedPoint(double x, double y, double z, const QString& description, bool withFigure,
                            FigInfo** figure, FeatureControl* feature);

    ShapeImportHost& m_host;
    int m_type = 0;
    qint64 m_consumed = 0;
    qint64 m_lastUpdate = 0;
    int m_shapes = 0;
    int m_vertices = 0;
    // Vertices of the record being stored that were not finite numbers, and
    // the numbers (from 1) of the records that had such vertices.
    int m_refusedHere = 0;
    QList<int> m_refusedRecords;
    QStringList m_descriptions;
};
