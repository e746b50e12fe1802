#pragma once

#include <QString>
#include <vector>

class LXDocQV;
class SurfacesQV;
class CgPointsQV;
class Units;
class AutomapCollectionQV;

// The LandXML documents loaded as background layers beside the job's own
// design document, and the one place that reads a LandXML file into a
// design document (the job's included). Owned by the project document.
class CBackgroundManager
{
public:
    static constexpr int TextReadFailed = 15009;
    static constexpr int TextUnitsDiffer = 15010;
    static constexpr double UnitTolerance = 1e-6;

    CBackgroundManager();
    virtual ~CBackgroundManager();
    CBackgroundManager(const CBackgroundManager&) = delete;
    CBackgroundManager& operator=(const CBackgroundManager&) = delete;

    // A new numbered document read from the file and appended; 1, or 0 with
    // nothing kept (the number is used up either way).
    int LoadDoc(const QString& path, LXDocQV** out);
    // Reads the file into the document, asking when its units differ from
    // the job's; false when unread or declined (what was read stays).
    bool ReadLandXML(const QString& path, LXDocQV* doc);
    // The same for the job's own document, which must not be left half
    // filled: the file is read and accepted whole in a scratch document
    // before it is read into the job's.
    bool ReadJobLandXML(const QString& path, LXDocQV* job);
    // 1 when the file's linear unit is the job's or the user goes on.
    int CheckUnits(const Units* units);
    // Whether metres per file unit match the job's length unit code.
    static bool UnitsMatch(double metresPerUnit, int jobLengthUnit);
    int PrepareAlignments(LXDocQV* doc);

    int GetDocCount() const { return int(m_docs.size()); }
    LXDocQV* GetDocAt(unsigned index) const;
    int RemoveDocAt(unsigned index);
    int RemoveDoc(LXDocQV* doc);
    void RemoveAll();
    // The number the next document gets.
    int GetNextDocNumber() const { return m_nextNumber; }

    // The job's surface sets, then every background document's, each in map
    // order.
    int GetSurfaceCount() const;
    SurfacesQV* GetSurfaceAt(int index, QString* key) const;
    // Marks every point of a document's point groups on the map, each by the
    // automap entry of its code when there is one, else with the points
    // collection's own symbol; a point picked there is found through its
    // group. Returns how many points were left out for want of coordinates.
    int DrawPointMarks(LXDocQV* doc, AutomapCollectionQV* automap);

    // Draws a document's alignments, parcels and surface chains; returns
    // how many objects were drawn (none without a scene).
    int DrawDesignObjects(LXDocQV* doc);

    // The point groups of the background documents only.
    int GetPointGroupCount() const;
    CgPointsQV* GetPointGroupAt(int index) const;

private:
    // quiet: a trial read, whose reader tells nothing of what it left out.
    bool Read(const QString& path, LXDocQV* doc, bool askUnits, bool prepare, bool quiet = false);

    std::vector<LXDocQV*> m_docs;
    int m_nextNumber = 1;
};
