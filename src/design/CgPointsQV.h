#pragma once

#include <QHash>
#include <array>
#include <QSet>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "design/CgPointCollectionQV.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "tools/lx/LXStream.h"

class CCgPointDB;
class CGridCtrl;
class CImageList;
class QPainter;
class JobPoint;
struct GV_DISPINFO;

// A point group of a design document: the CgPoints element with its points by
// name. The job's group is bound to the project's coordinate database and
// mirrors every point there; groups read from LandXML files are not bound.
class CgPointsQV : public CgPoints
{
public:
    explicit CgPointsQV(Object* parent = nullptr);
    ~CgPointsQV() override;

    CgPointCollectionQV& GetNameMap() { return m_points; }
    const CgPointCollectionQV& GetNameMap() const { return m_points; }

    // Whether the group is the job's, over the point database.
    virtual bool IsDatabaseGroup() const { return m_bound != 0; }

    // Deletes the points and clears the cache mark.
    int CacheUnload() override;

    // The group's map segment, made inside the open design segment parent:
    // each point is a mark in it, its texts hidden (the names, codes and
    // elevations are painted over the picture). False without a scene.
    bool CreateMapSegment(std::intptr_t parent);
    // Puts the point's mark where the point now is (none without a
    // position); the drawer of every job point of a group with a segment.
    static void DrawPointMark(JobPoint& point);
    // The same for any point of a group with a segment, those of a LandXML
    // file too; a point of a group without one loses its mark.
    static void DrawMark(CgPoint& point);
    static void EraseMark(CgPoint& point);
    // A LandXML file's group: its segment below the document's point-group
    // collection, styled as the job's. False without a scene.
    bool CreateFileSegment();
    // Takes the group's segment and every mark in it off the map and clears
    // the points' links to them.
    void EraseMapSegment();
    // CgPoints with its description and name and each point once.
    void toXml(FStream& s) const override;
    // A CgPoints element of a LandXML file: the group's attributes at its
    // start; at its end the group counts as loaded and drawn.
    void OnStartElement(const LXAttrList& attrs) override;
    void OnEndElement(const QString& text) override;

    // Group attributes besides name, description and state.
    QString getCode() const { return m_code; }
    void setCode(const QString& c) { m_code = c; m_hasCode = true; }
    bool hasValue_Code() const { return m_hasCode; }
    void resetValue_Code() { m_hasCode = false; }
    int getZoneNumber() const { return m_zone; }
    void setZoneNumber(int z) { m_zone = z; m_hasZone = true; }
    bool hasValue_ZoneNumber() const { return m_hasZone; }
    void resetValue_ZoneNumber() { m_hasZone = false; }
    int getDTMAttribute() const { return m_dtm; }
    void setDTMAttribute(int d) { m_dtm = d; m_hasDtm = true; m_dtmWord.clear(); }
    bool hasValue_DTMAttribute() const { return m_hasDtm; }
    void resetValue_DTMAttribute() { m_hasDtm = false; m_dtmWord.clear(); }
    // A DTM attribute word of a file that the enumeration does not know: kept
    // as written (and written back), the value left unset. Empty when none.
    QString getUnknownDTMWord() const { return m_dtmWord; }
    // The job point store's count for the job's group, else the count read.
    virtual int GetPointCount() const;

    // Binds the group to the coordinate database: opens it, converts an older
    // layout, or makes a new one where there is no file. A file that exists
    // but cannot be opened is reported and left untouched. 1 when open.
    int OpenDatabase(const QString& path);
    // Reads every record into the group. 1 on success.
    int LoadFromDatabase();
    // Every successful write flushes the database when on; switching it on
    // flushes at once.
    int SetAutoFlush(int on);
    int GetAutoFlush() const { return m_autoFlush; }
    // Bulk work that goes on past a refused write (a recompute) tells of its
    // refusals once, when they are no longer held: the points whose stores
    // were refused and every point that has no record then. 1 when there
    // was something to tell.
    int HoldWriteFailures(bool on);
    // Bulk inserts: the look-up indexes are dropped and built once, over the
    // whole job, when next needed, instead of growing point by point.
    void DeferIndex();
    int IsDatabaseOpen() const { return m_dbOpen; }
    QString GetDatabasePath() const { return m_dbPath; }
    CCgPointDB* GetDatabase() const { return m_db.get(); }

    // Stores a point: the record of a name found (by the look-up mode) is
    // rewritten; a new name gets a time stamp, a record and a map entry
    // unless no new records are wanted. 1 on success. Names that could not be
    // used as a file name in the project folder are refused.
    int AddOrUpdatePoint(JobPoint* point, int noNewRecords, int lookupMode);
    // Stores a point of a name that the Lookup just before found no point
    // for, at the place that Lookup gave; as AddOrUpdatePoint otherwise.
    int AddNewPoint(JobPoint* point, NameMap::const_iterator place);
    // Rewrites the point's record; 1 on success (a failure is reported).
    int UpdatePoint(JobPoint* point);
    // UpdatePoint of each point, in the given order as far as the points'
    // look-ups go; the records are rewritten in the table's order, one pass
    // over the file instead of a seek for each. The number rewritten.
    int UpdatePoints(const QList<JobPoint*>& points);
    // Renames the point's record and the point; the caller re-keys the map.
    int RenamePoint(JobPoint* point, const QString& newName);
    // Removes the point from the database and the map, then deletes it.
    void DeletePoint(CgPoint* point);

    // The point of a name by a look-up mode (see NameMap.h). The stored
    // spelling finds its point in every mode; when names are alphanumeric and
    // not case-sensitive, any spelling that differs only in case finds it.
    CgPoint* Lookup(const QString& name, int lookupMode) const;
    // As Lookup; place is where a point of exactly this name goes in the name
    // map, for an AddNewPoint before the map changes (a bulk store walks the
    // map once a point).
    CgPoint* Lookup(const QString& name, int lookupMode, NameMap::const_iterator& place) const;
    // Whether Lookup in this mode finds spellings that differ in case: the
    // program's name settings decide, besides the mode.
    bool MatchesOtherCase(int lookupMode) const;
    CgPoint* FindPointByPnt(const Pnt& pnt) const;
    // The nearest point of another name within the limit, or null.
    CgPoint* FindNearestPoint(double limit, const CgPoint* point, int distanceMode) const;
    CgPoint* FindNearestPointAt(double limit, double north, double east, double elevation, int distanceMode) const;
    // 1 and the found point's reference in out when a point lies within the
    // coordinate tolerance of the position.
    int FindPointAtCoordinates(double east, double north, double elevation, Pnt& out) const;
    CgPoint* FindPointByKey(std::intptr_t key) const;

    // The nearest point to a plan position that the filter accepts, by the
    // distance mode; of equally near points the one first in name order.
    // Searches the job's points through a grid of cells, so only the cells
    // around the position are looked at. Null when none within the limit
    // (a negative limit means none).
    CgPoint* NearestWhere(double north, double east, double elevation, int distanceMode, double limit,
                          const std::function<bool(const CgPoint*)>& accept) const;
    // Whether the pointer is a point of this group now.
    bool ContainsPoint(const CgPoint* p) const;

    // Whether a job point goes into the job-points surface: it has a plan
    // position and an elevation; DTM attribute 2 keeps it out, and with 1 or
    // none its feature's exclude-from-surface flag does.
    static bool JoinsSurface(const CgPoint* p);

    // Gives every point the feature of its code (the default feature for a
    // code without one) and draws its mark again.
    void ApplyFeatureCodes();
    // The project's feature of the code, else its default feature; null
    // without a feature-code document.
    static FeatureControl* FeatureOfCode(const QString& code);
    static QString GetTimeStamp();
    double GetTolerance() const { return m_tolerance; }

    // The map sub-segment of each feature code under which the job's figures
    // are drawn; 0 for a code that has none yet.
    std::intptr_t GetCodeSegment(const QString& code) const { return m_codeSegments.value(code, 0); }
    void SetCodeSegment(const QString& code, std::intptr_t key) { m_codeSegments.insert(code, key); }

    // How the group reports a failure to the user (title, text); the default
    // shows a message box.
    using MessageSink = std::function<void(const QString& title, const QString& text)>;
    static void SetMessageSink(MessageSink sink);

    // Whether a point name may be stored: it must not be able to name a file
    // outside the project folder when used as part of a file name.
    static bool IsNameSafeForFiles(const QString& name);
    // A name the table and the raw file both keep as it is: safe for files,
    // no blank at either end (the table drops trailing ones), no comma (the
    // raw file's separator).
    static bool IsNameStorable(const QString& name);

    // One column of the point grid: signed database field (negative for the
    // computed station, offset and profile columns, 0 for a field this
    // database does not have), shown flag, header, coordinate position (-1
    // for none) and width in scaled pixels.
    struct GridColumn
    {
        int field = 0;
        int shown = 0;
        QString header;
        int coordPos = -1;
        int width = 75;
    };
    // The 22 columns, shown ones first; made on first use.
    static std::vector<GridColumn>& GetGridColumns();
    // Shows the computed columns exactly when there is a work-area object.
    static int GetVisibleColumnCount(const Object* workArea);

    // What the grid needs of the rest of the program; the default answers as
    // a program without a point store, averaging list or dialogs.
    class GridHost
    {
    public:
        virtual ~GridHost();
        // Deletes the job point through the point store (with its station and
        // backsight check) and writes its deleted-point record; 1 when gone.
        virtual int DeleteJobPoint(CgPointsQV& group, CgPoint* point);
        // Runs the store/edit point routine on the point; 1 when stored (and
        // its record written).
        virtual int EditJobPoint(CgPoint* point);
        // The averaging list: its entry count and the point ID of an entry.
        virtual int AveragingCount() const;
        virtual QString AveragingPointId(int entry) const;
        // The image of a point's kind in the grid's image list, -1 none.
        virtual int PointSymbol(const CgPoint& point) const;
        // Shows the chooser grid; the chosen row, or -1.
        virtual int RunChooser(CGridCtrl* grid, const QString& title, const QString& right, const QString& left);
        // The delete progress window, made per delete; the tests cancel
        // through it.
        virtual void OnDeleteStep(class CProgressWnd& progress, int done);
    };
    static void SetGridHost(GridHost* host);
    static GridHost& gridHost();

    // Binds the grid to the group in virtual mode (rows from the database
    // relation, or the averaging list with averaging 1). A closed database
    // leaves the grid as it is.
    void AttachPointGrid(CGridCtrl* grid, int selectionMode, int averaging);
    // The virtual grid's cell source: the bound group's cell.
    static int GridCallback(GV_DISPINFO& info);
    // The database record (numbered from 0) a data row shows, or -1. In
    // averaging mode the row is the averaging entry's point.
    long GetRowRecord(int row);
    // The relation position of a row under the current sort: by point ID the
    // index's record, else the relation's own order.
    long GetSortedRecordNo(int row) const;
    void OnGridHeaderClick(CGridCtrl* grid, int row, int col);
    // Deletes the points of the selected rows from the last up; stops when
    // the user cancels.
    void DeleteSelectedPoints(CGridCtrl* grid);
    int EditSelectedPoint(CGridCtrl* grid);
    CgPoint* GetSelectedPoint(CGridCtrl* grid, int averaging);
    // The job point a data row shows under the bound list, or null.
    CgPoint* GetRowPoint(int row);
    // Record numbers in point-ID order (lower-cased with alphanumeric IDs).
    void BuildIdIndex();
    // Per axis (north, east, elevation): the width the widest coordinate of
    // the job needs in the grid's font; 0 without a window or units.
    std::array<int, 3> CoordinateTextWidths(CGridCtrl* grid) const;
    int GetSortField() const { return m_sortField; }
    int GetGridRowCount() const { return m_gridRows; }
    bool IsIdIndexAscending() const { return m_idAscending; }

    // Lists the points (geodetic 1: those with geodetic coordinates, with
    // them) and stores the chosen one in point; the point passed in is
    // preselected. 1 when one was chosen.
    int ChoosePoint(CgPoint*& point, int geodetic, const QString& title);
    // Fills the chooser grid; the preselected row or -1.
    int FillChooserGrid(CGridCtrl* grid, const CgPoint* preselect, int geodetic) const;
    // Count, extents and the numeric point IDs used and free.
    QString GetSummaryText() const;

    // Map labels: what the display and staking settings ask for.
    struct LabelOptions
    {
        int labelId = 1;
        int labelDesc = 1;
        int labelElev = 1;
        int densityLimit = 1; // LabelLOD
        int fontSize = 8;     // HUDFontSize, points
        int mapColour = 0;    // 2 is the white map
        int fadeStakedOut = 0;
        int showStakedStoredPoints = 1;
        QString fontFace;
        double scaleX = 1.0;
        double scaleY = 1.0;
    };
    // The view the labels go over: its pixel size, the world window it shows
    // and the conversion of a world position to a pixel.
    struct LabelView
    {
        int width = 0;
        int height = 0;
        double minE = 0, minN = 0, maxE = 0, maxN = 0;
        int projectionMode = 0;
        std::function<bool(double e, double n, double z, int* x, int* y)> toPixel;
    };
    // Labels counted over the groups of one redraw.
    static int& LabelCounter();
    // Writes names, codes and elevations beside the points over the map.
    // Without allPoints only the points special accepts are labelled and the
    // density limit does not apply. The number of points labelled; -1 when
    // the view holds too many points for labels.
    int DrawLabels(QPainter& painter, const LabelView& view, const LabelOptions& options, int resetCounter,
                   int allPoints, const std::function<bool(const CgPoint*, bool* staking)>& special = {});

private:
    QString cellText(long record, const GridColumn& column) const;
    void indexInsert(CgPoint* p) const;
    void gridInsert(CgPoint* p) const;
    void indexRemove(CgPoint* p) const;
    void indexReposition(CgPoint* p) const;
    // Whether the point's place in the cells is the one its position gives,
    // and whether it alone is under its name in lower case: then entering
    // it again changes nothing.
    bool keepsCell(const CgPoint* p) const;
    bool inCell(const CgPoint* p, quint64 where) const;
    // keepsCell for each of points given in their order in memory, each once.
    bool allKeepCells(const std::vector<const CgPoint*>& points) const;
    bool aloneUnderName(const CgPoint* p, const QString& lower) const;
    void indexRebuild() const;
    // Whether the group keeps look-up indexes; builds them first when a load
    // left them to be built. Changes made meanwhile need no index work.
    bool useIndex() const;
    CgPoint* lookupOtherSpelling(const QString& name, int lookupMode) const;
    void report(int titleId, const QString& text) const;
    void reportWriteFailure(const QString& name) const;
    QStringList withoutRecords(QStringList lost) const;
    void reportLost(const QStringList& lost, const QString& reason) const;

    CgPointCollectionQV m_points;
    QHash<QString, std::intptr_t> m_codeSegments;
    QString m_code;
    bool m_hasCode = false;
    int m_zone = 0;
    bool m_hasZone = false;
    int m_dtm = 0;
    bool m_hasDtm = false;
    QString m_dtmWord;
    std::unique_ptr<CCgPointDB> m_db;
    int m_dbOpen = 0;
    int m_autoFlush = 1;
    // Refusals held back: whether there was one, the first one's reason and
    // the names of the points it cost.
    bool m_holdFailures = false;
    mutable bool m_heldFailure = false;
    mutable QString m_heldReason;
    mutable QStringList m_heldNames;
    int m_bound = 0;
    // Beside m_bound, which every store reads with it: at the end of the
    // object it cost a trip to memory for each point of a bulk store.
    mutable bool m_indexStale = false;
    QString m_dbPath;
    double m_tolerance = 0.0001;

    int m_gridRefresh = 1;
    std::unique_ptr<CImageList> m_gridImages;
    int m_gridRows = 0;
    short m_gridFields = 0;
    short m_sortField = 1;
    int m_averaging = 0;
    std::vector<long> m_idIndex;
    bool m_idAscending = true;

    // Grid of plan cells over the job's points.
    struct Grid
    {
        double cell = 0.0;
        QHash<quint64, QVector<CgPoint*>> cells;
        QHash<const CgPoint*, quint64> where; // points with a position
        QSet<const CgPoint*> unplaced;        // points without one
        qint64 minX = 0, maxX = -1, minY = 0, maxY = -1;
        qsizetype rebuiltAt = 32;
    };
    mutable Grid m_grid;
    // Job points by lower-case name, for the rule that ignores case.
    mutable QMultiHash<QString, CgPoint*> m_lower;
};
