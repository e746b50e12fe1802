#pragma once

// Format: the LandXML 1.2 schema.

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <string>

#include "design/DesignHost.h"
#include "design/landxml/LandXMLUnitScale.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXObject.h"

class CProgressWnd;
class LXDocQV;
class LXParser;
class Units;

class Alignments;
class AlignmentQV;
class CoordGeomQV;
class LineQV;
class CurveQV;
class SpiralQV;
class ChainQV;
class PointType;
class Profile;
class ProfAlignQV;
class ProfSurf;
class PVI;
class CrossSectsQV;
class CrossSectQV;
class CrossSectSurfQV;
class PntList2D;
class SurfacesQV;
class SurfaceQV;
class Definition;
class LXPnts;
class LXP;
class Faces;
class LXF;
class SourceDataQV;
class CgPointsQV;
class CgPoint;
class ParcelsQV;
class ParcelQV;
class PlanFeaturesQV;
class PlanFeatureQV;
class GradeModelQV;
class GradeSurfaceQV;
class ZonesQV;
class Zone;
class Roadways;
class Roadway;
class Imperial;
class Metric;
class Center;

// Streams a LandXML (or OsXML point) file into a design document: each start
// tag finds or makes the design object of its element under whatever object
// of the parent kind is current, each end tag hands over the element's text.
// Nesting is not checked; the order of tags decides.
class LandXML
{
public:
    LandXML();
    virtual ~LandXML();

    LandXML(const LandXML&) = delete;
    LandXML& operator=(const LandXML&) = delete;

    // Reads the file into the document; every Imperial or Metric element is
    // copied to extraUnits too when given. 1 when the file was parsed to its
    // end and the document reports no load error; error gets the
    // document's load-error text. A file that cannot be read or parsed is
    // reported to the user.
    int Load(const QString& path, LXDocQV* doc, Units* extraUnits, QString& error);
    // A trial read tells the user nothing of points left out or words
    // kept: the read that takes the file will.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    // The loader's round: a new document read from the file, or null with
    // the reason in error (text 15009 when there is none) when reading
    // failed; a half-read document is never handed out.
    static std::unique_ptr<LXDocQV> LoadDocument(const QString& path, Units* extraUnits, QString* error);

    // Index of the element name in the reader's table, ignoring case; 77 for
    // a name not in it.
    static int FindElement(const QString& name);

    // Block size of the reads.
    static constexpr int BlockSize = 8096;

private:
    int ParseFile(const QString& path);
    void ShowError(const QString& text) const;

    static void startHandler(void* self, const QString& name, const LXAttrList& attrs);
    static void endHandler(void* self, const QString& name);
    static void charHandler(void* self, const char* utf8, int length);
    static bool rawStartHandler(void* self, const char* name, const char** attrs);
    static bool rawEndHandler(void* self, const char* name);
    // LXK_P or LXK_F for a surface point's or face's tag in its usual
    // spelling outside kept markup, else -1.
    int SurfaceItemKind(const char* name) const;
    // LXK_CrossSect, LXK_CrossSectSurf or LXK_PntList2D for such a tag in
    // its usual spelling, outside kept markup, in a file of the job's unit;
    // else -1.
    int SectionItemKind(const char* name) const;
    // True when the tag was such a one and has been dealt with.
    bool StartSectionItemRaw(const char* name, const char** attrs);
    bool EndSectionItemRaw(const char* name);

    void OnStart(const QString& name, const LXAttrList& attrs);
    void OnEnd(const QString& name);
    // The start and end of an element kept whole as markup (an alignment's
    // superelevation and what it holds); false for every other element.
    bool KeepElement(const QString& name, const LXAttrList& attrs);
    bool EndKeptElement(const QString& name);
    void Progress();
    void ProgressText(int textId);
    void ProgressText(const QString& text);
    int ElementIndex(const QString& name);

    // What the start and the end tag of an element kind do; an empty one
    // does nothing.
    using StartHandler = void (*)(LandXML& reader, int kind, const LXAttrList& attrs);
    using EndHandler = void (*)(LandXML& reader, const QString& text);
    struct ElementHandlers
    {
        StartHandler start = nullptr;
        EndHandler end = nullptr;
    };
    static const std::array<ElementHandlers, LXK_Count>& ElementTable();

    void StartAlignments(const LXAttrList& attrs);
    void StartAlignment(const LXAttrList& attrs);
    void StartGeometryElement(int kind, const LXAttrList& attrs); // Line, Curve, Spiral
    void StartStartPoint(const LXAttrList& attrs);
    void StartEndPoint(const LXAttrList& attrs);
    void StartCenterPoint(const LXAttrList& attrs);
    void StartPIPoint(const LXAttrList& attrs);
    void StartStaEquation(const LXAttrList& attrs);
    void StartCgPoints(const LXAttrList& attrs);
    void StartGeometryPoint(PointType* point, const LXAttrList& attrs);
    void StartCoordGeom(const LXAttrList& attrs);
    void StartChain(const LXAttrList& attrs);
    void StartProfiles(int kind, const LXAttrList& attrs);
    // A cross section, its surface or a point list, the attributes as texts
    // or (attrs null) as the parser's bytes.
    void StartSectionItem(int kind, const LXAttrList* attrs, const char* const* utf8);
    void StartSurfaces(int kind, const LXAttrList& attrs);
    void StartRoad(int kind, const LXAttrList& attrs);
    void StartUnits(int kind, const LXAttrList& attrs);
    void StartOsXml(int kind, const LXAttrList& attrs);
    void StartCgPoint(const LXAttrList& attrs);
    void StartParcels(int kind, const LXAttrList& attrs);
    // A surface point of that id, or a face, in the current list.
    void StartP(qint64 id);
    void StartF();
    void EndP();
    void EndF();
    void EndCgPoint();
    // Why the point just read cannot be kept; empty when it can.
    QString UnreadablePoint(const QString& name, const QString& text) const;
    void ReportSkipped() const;

    LXDocQV* m_doc = nullptr;
    Units* m_extraUnits = nullptr;
    std::unique_ptr<CProgressWnd> m_progress;
    qint64 m_fileSize = 0;
    qint64 m_filePos = 0;
    qint64 m_progressStep = 0;
    qint64 m_nextThreshold = 0;
    // Steps passed since the bar last moved, and when it did.
    int m_stepsDue = 0;
    QElapsedTimer m_progressClock;
    int m_element = -1;
    int m_cgPointCount = 0;
    // Points left out of the load, each with what was wrong with it, told
    // to the user once the file is read.
    QStringList m_skipped;
    bool m_quiet = false;
    // Point groups whose DTM attribute word is unknown: group and word.
    QStringList m_unknownDtmWords;
    QString m_cgPointKey;
    // The element text after the last start tag, kept whole however long:
    // its bytes, and the text made of them for the ends that take one.
    std::string m_bytes;
    // The section surfaces' names and descriptions, the same in every
    // section, kept as one text each; a section's own texts made anew.
    LXTextCache m_attributeTexts;
    LXTextCache m_sectionTexts{false};
    // An alignment's Superelevation element as it is read, kept whole for
    // the writer: its markup so far and how deep the reader is inside it.
    QString m_kept;
    int m_keptDepth = 0;
    // Where the text of the kept element last started begins in m_kept; -1
    // once a child ended inside it.
    qsizetype m_keptTextStart = -1;
    QString m_text;
    QHash<QString, int> m_names;
    // Names as the parser hands them over share the parser's copy: the same
    // data is the same name, found without hashing it.
    struct RecentName
    {
        QString name;
        int index = -1;
    };
    std::array<RecentName, 16> m_recentNames;

    // Current objects, one per element kind that holds children or text.
    Alignments* m_alignments = nullptr;
    AlignmentQV* m_alignment = nullptr;
    CoordGeomQV* m_coordGeom = nullptr;
    LineQV* m_line = nullptr;
    CurveQV* m_curve = nullptr;
    SpiralQV* m_spiral = nullptr;
    ChainQV* m_chain = nullptr;
    PointType* m_start = nullptr;
    PointType* m_end = nullptr;
    PointType* m_center = nullptr;
    PointType* m_pi = nullptr;
    Profile* m_profile = nullptr;
    ProfAlignQV* m_profAlign = nullptr;
    ProfSurf* m_profSurf = nullptr;
    PVI* m_pvi = nullptr;
    CrossSectsQV* m_crossSects = nullptr;
    CrossSectQV* m_crossSect = nullptr;
    CrossSectSurfQV* m_crossSectSurf = nullptr;
    PntList2D* m_pntList2D = nullptr;
    SurfacesQV* m_surfaces = nullptr;
    SurfaceQV* m_surface = nullptr;
    Definition* m_definition = nullptr;
    LXPnts* m_pnts = nullptr;
    LXP* m_p = nullptr;
    Faces* m_faces = nullptr;
    LXF* m_f = nullptr;
    SourceDataQV* m_sourceData = nullptr;
    CgPointsQV* m_cgPoints = nullptr;
    // Owned until its end tag hands it to the group: a file that ends
    // inside the point, or nests another in it, must not leak it.
    std::unique_ptr<CgPoint> m_cgPoint;
    ParcelsQV* m_parcels = nullptr;
    ParcelQV* m_parcel = nullptr;
    PlanFeaturesQV* m_planFeatures = nullptr;
    PlanFeatureQV* m_planFeature = nullptr;
    GradeModelQV* m_gradeModel = nullptr;
    GradeSurfaceQV* m_gradeSurface = nullptr;
    ZonesQV* m_zones = nullptr;
    Zone* m_zone = nullptr;
    Object* m_zoneWidth = nullptr;
    Object* m_zoneSlope = nullptr;
    Object* m_zoneCutFill = nullptr;
    Roadways* m_roadways = nullptr;
    Roadway* m_roadway = nullptr;
    Units* m_units = nullptr;
    Object* m_system = nullptr;
    // The file's lengths into the job's unit, from its Units element on.
    LandXMLUnitScale m_scale;
    std::unique_ptr<OsPointRecord> m_osPoint;
};
