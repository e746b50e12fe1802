#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "tools/Pnt.h"

class CDbfTable;
class CFeatureDB;
class CFigures;
class CSvPnts;
struct FeatureDef;
struct FigInfo;
struct SegmentPnt;

// Writes the project's point and figure feature tables, all its points and
// all its figures as Shapefiles (through shapelib) into the folder
// "Shapefile Export" in the project folder. Attribute text is ISO-8859-1
// (language driver 87 in the table header, no code-page file).
class CShapeExport
{
public:
    static constexpr int TextTitle = 21898;
    static constexpr int TextDone = 21899;
    static constexpr int TextNotWritten = 92460;
    static constexpr int TextLeftOut = 92461;
    static constexpr int TextReplaced = 92462;
    static constexpr int TextNotExported = 92463;
    static constexpr double StepAngle = 6.0;
    static const char* const FolderName;

    // What the export reads: the project folder and name, the job's points
    // and figures, and the point database's table (open, or null to open
    // "<project>.dbf" for the export).
    struct Job
    {
        QString folder;
        QString name;
        CSvPnts* points = nullptr;
        CFigures* figures = nullptr;
        const CDbfTable* pointTable = nullptr;
    };

    CShapeExport(CFeatureDB& features, const Job& job);

    // One pass over the point (11) or figure (13) features and the matching
    // pseudo table; with showMessage the final prompt follows, listing
    // every table not written and every record left out. Always 1.
    int ExportShapefiles(int shapeType, int showMessage);
    // Every table of the passes so far was written whole.
    bool AllWritten() const { return m_failed.isEmpty() && m_skipped.isEmpty(); }
    // The lines of the final prompt after its text.
    QStringList ReportLines() const;
    QStringList WrittenFiles() const { return m_written; }

    // The arc whose middle node is given: pieces of at most step degrees
    // (at least 1), 0 when the node is no arc between two plain nodes.
    struct Arc
    {
        Pnt start, centre, end;
        int direction = 0; // 1 clockwise (rising azimuth), -1 counter-clockwise
        double startAzimuth = 0, endAzimuth = 0, angle = 0;
    };
    static int CountArcPoints(const SegmentPnt* node, double step, Arc* arc);
    // Intermediate point j (0 to count - 2) of the arc.
    static void ComputeArcPoint(const Arc& arc, int j, double step, double* east, double* north, double* elev);
    // The vertices of a figure: plain nodes as they stand, arcs in chords.
    static void FigureVertices(const FigInfo* figure, std::vector<double>& x, std::vector<double>& y,
                               std::vector<double>& z);
    // The point table's columns that stay out of the Shapefile.
    static bool IsPointTableColumn(const QByteArray& name);
    // Text as ISO-8859-1; each character outside it becomes "?" and counts.
    static QByteArray ToLatin1(const QString& text, int* replaced);

private:
    enum Kind { PointFeature, PointTable, FigureFeature, AllFigures };
    // The three files of one table being written (shapelib handles).
    struct Output
    {
        QString baseName, base;
        void* shp = nullptr;
        void* dbf = nullptr;
        int failuresBefore = 0;
    };
    Output Create(const QString& baseName, int shapeType);
    // Closes the files and notes the outcome; false when not written whole.
    bool Finish(Output& out, bool whole, int skipped, int replaced);
    // Writes one table; false when it could not be written whole.
    bool ExportTable(const CDbfTable& table, Kind kind, int keyColumn, const QString& baseName);
    bool ExportAllFigures();
    QString BasePath(const QString& baseName) const;

    CFeatureDB& m_features;
    Job m_job;
    QStringList m_failed;
    QStringList m_skipped;
    QStringList m_replaced;
    QStringList m_written;
};
