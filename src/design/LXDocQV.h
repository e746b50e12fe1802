#pragma once

#include "design/AlignmentsCollectionQV.h"
#include "design/CSurvey.h"
#include "design/CgPointsCollectionQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/GradeModelCollectionQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/PlanFeaturesCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "tools/lx/Application.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXDoc.h"
#include "tools/lx/LXStream.h"

class AlignmentQV;
class CgPoint;

// The design document: one LandXML file in memory with the program's
// collections of design objects. The project has one (scene index 0); each
// LandXML background file has its own.
class LXDocQV : public LXDoc
{
public:
    LXDocQV();
    ~LXDocQV() override;

    int CacheUnload() override;
    void DeleteInternals() override;
    void lowInit() override;

    // The point of that name: the job's point group first, then the
    // document's groups in walk order; the application's name rule applies.
    CgPoint* FindPoint(const QString& name) const override;
    // The alignment of that name (exact) in the first container holding it.
    AlignmentQV* FindAlignment(const QString& name) const;
    // The design object under the key over the collections: a point (as
    // FindPoint), an alignment (as FindAlignment), then the surfaces, plan
    // features, parcels, point groups, figures and roadways by their exact
    // key, in that order. The grade models are a list without keys.
    Object* FindObject(const QString& key) const;
    // Replaces the OsXML survey by an empty one and returns it.
    CSurvey* ResetOsSurvey();

    // Sets up the document's drawing: background 0 for the project's
    // document (unloading it first when loaded), 1 for a background file.
    void BuildSceneSegments(int index, int background);
    int IsSceneBuilt() const { return m_sceneBuilt; }
    // Segment names of the collections, in creation order (a background
    // document has no DXF layers segment).
    QStringList SceneSegmentNames() const;

    // Writes the document as LandXML 1.0; an empty path means the project's
    // user design file. Returns 1 when the file was written, 0 when it could
    // not be.
    int SaveToFile(const QString& path, int alignments, int jobPoints, int figures, int pointGroups,
                   int gradeModels, int parcels);
    // Writes the whole file content and sets the document's date and time.
    void toXml(FStream& s) const override;
    virtual void WriteOsXmlRoot(FStream& s) const;
    void FillApplication();
    int EnsureUnits();
    // A new unit system (Metric or Imperial) of the job's base length unit,
    // or null when the job's unit is none of metres and the two feet. The
    // angle units are taken from the declared system when one is given.
    static Object* JobUnitSystem(const Object* declared = nullptr);

    Application* GetApplication() const { return m_app; }
    AlignmentsCollectionQV* GetAlignmentsCollection() const { return m_alignments; }
    GradeModelCollectionQV* GetGradeModelCollection() const { return m_gradeModels; }
    SurfacesCollectionQV* GetSurfacesCollection() const { return m_surfaces; }
    PlanFeaturesCollectionQV* GetPlanFeaturesCollection() const { return m_planFeatures; }
    ParcelsCollectionQV* GetParcelsCollection() const { return m_parcels; }
    CgPointsCollectionQV* GetCgPointsCollection() const { return m_pointGroups; }
    Object* GetOsPointCollection() const { return m_osPoints; }
    CSurvey* GetOsSurvey() const { return m_osSurvey; }
    FiguresCollectionQV* GetFiguresCollection() const { return m_figures; }

private:
    Application* m_app = nullptr;
    AlignmentsCollectionQV* m_alignments = nullptr;
    GradeModelCollectionQV* m_gradeModels = nullptr;
    SurfacesCollectionQV* m_surfaces = nullptr;
    PlanFeaturesCollectionQV* m_planFeatures = nullptr;
    ParcelsCollectionQV* m_parcels = nullptr;
    CgPointsCollectionQV* m_pointGroups = nullptr;
    Object* m_osPoints = nullptr;
    CSurvey* m_osSurvey = nullptr;
    FiguresCollectionQV* m_figures = nullptr;
    int m_sceneBuilt = 0;
    bool m_hasDxfSegment = false;
};
