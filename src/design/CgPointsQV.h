#pragma once

#include <QHash>
#include <QSet>
#include <QVector>
#include <functional>
#include <memory>

#include "design/DesignCollections.h"

class CCgPointDB;
class JobPoint;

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
    void setDTMAttribute(int d) { m_dtm = d; m_hasDtm = true; }
    bool hasValue_DTMAttribute() const { return m_hasDtm; }
    void resetValue_DTMAttribute() { m_hasDtm = false; }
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
    int IsDatabaseOpen() const { return m_dbOpen; }
    QString GetDatabasePath() const { return m_dbPath; }
    CCgPointDB* GetDatabase() const { return m_db.get(); }

    // Stores a point: the record of a name found (by the look-up mode) is
    // rewritten; a new name gets a time stamp, a record and a map entry
    // unless no new records are wanted. 1 on success. Names that could not be
    // used as a file name in the project folder are refused.
    int AddOrUpdatePoint(JobPoint* point, int noNewRecords, int lookupMode);
    // Rewrites the point's record; 1 on success (a failure is reported).
    int UpdatePoint(JobPoint* point);
    // Renames the point's record and the point; the caller re-keys the map.
    int RenamePoint(JobPoint* point, const QString& newName);
    // Removes the point from the database and the map, then deletes it.
    void DeletePoint(CgPoint* point);

    // The point of a name by a look-up mode (see NameMap.h). The stored
    // spelling finds its point in every mode; when names are alphanumeric and
    // not case-sensitive, any spelling that differs only in case finds it.
    CgPoint* Lookup(const QString& name, int lookupMode) const;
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

    // Gives every point the feature of its code (the default feature for a
    // code without one). pending: point drawing is not in the tree.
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

private:
    void indexInsert(CgPoint* p) const;
    void gridInsert(CgPoint* p) const;
    void indexRemove(CgPoint* p) const;
    void indexReposition(CgPoint* p) const;
    void indexRebuild() const;
    bool useIndex() const { return m_bound != 0; }
    void report(int titleId, const QString& text) const;
    void reportWriteFailure(const QString& name) const;

    CgPointCollectionQV m_points;
    QHash<QString, std::intptr_t> m_codeSegments;
    QString m_code;
    bool m_hasCode = false;
    int m_zone = 0;
    bool m_hasZone = false;
    int m_dtm = 0;
    bool m_hasDtm = false;
    std::unique_ptr<CCgPointDB> m_db;
    int m_dbOpen = 0;
    int m_autoFlush = 1;
    int m_bound = 0;
    QString m_dbPath;
    double m_tolerance = 0.0001;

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
