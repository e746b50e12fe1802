#include "design/LXDocQV.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/CgPointsQV.h"
#include "design/DXFCollectionQV.h"
#include "design/DesignHost.h"

LXDocQV::LXDocQV()
{
    m_flags = 5;
    LXDocQV::lowInit();
}

LXDocQV::~LXDocQV()
{
    LXDocQV::DeleteInternals();
}

void LXDocQV::lowInit()
{
    LXDoc::lowInit();
    // The base emptied its application collection.
    m_app = nullptr;

    delete m_alignments;
    m_alignments = new AlignmentsCollectionQV(this);
    delete m_gradeModels;
    m_gradeModels = new GradeModelCollectionQV(this);
    delete m_surfaces;
    m_surfaces = new SurfacesCollectionQV(this);
    delete m_planFeatures;
    m_planFeatures = new PlanFeaturesCollectionQV(this);
    delete m_parcels;
    m_parcels = new ParcelsCollectionQV(this);
    delete m_pointGroups;
    m_pointGroups = new CgPointsCollectionQV(this);
    delete m_osPoints;
    m_osPoints = designHost().createOsPointCollection(this);
    delete m_osSurvey;
    m_osSurvey = designHost().createOsSurvey(this);
    delete m_figures;
    m_figures = new FiguresCollectionQV(this);

    m_alignments->setCache();
    m_gradeModels->setCache();
    m_surfaces->setCache();
    m_parcels->setCache();
    m_pointGroups->setCache();
}

void LXDocQV::DeleteInternals()
{
    delete m_alignments;
    m_alignments = nullptr;
    delete m_gradeModels;
    m_gradeModels = nullptr;
    delete m_surfaces;
    m_surfaces = nullptr;
    delete m_planFeatures;
    m_planFeatures = nullptr;
    delete m_parcels;
    m_parcels = nullptr;
    delete m_pointGroups;
    m_pointGroups = nullptr;
    delete m_osPoints;
    m_osPoints = nullptr;
    delete m_osSurvey;
    m_osSurvey = nullptr;
    delete m_figures;
    m_figures = nullptr;
    m_app = nullptr;
    LXDoc::DeleteInternals();
}

int LXDocQV::CacheUnload()
{
    if (getSegmentKey()) {
        // pending: the graphics kit stand-in is not built; the segment's
        // content is not flushed and the segment is not deleted.
        setSegmentKey(0);
        clearFlags(FlagDrawn);
    }
    lowInit();
    resetCache();
    return 1;
}

CgPoint* LXDocQV::FindPoint(const QString& name) const
{
    if (const CgPointsQV* job = designHost().jobPointGroup()) {
        if (auto* p = FindInNameMapAs<CgPoint>(job->GetNameMap().map(), name, NameMapPointRule)) {
            return p;
        }
    }
    for (const Object* o : m_pointGroups->map()) {
        if (auto* g = dynamic_cast<const CgPointsQV*>(o)) {
            if (auto* p = FindInNameMapAs<CgPoint>(g->GetNameMap().map(), name, NameMapPointRule)) {
                return p;
            }
        }
    }
    return nullptr;
}

AlignmentQV* LXDocQV::FindAlignment(const QString& name) const
{
    for (const Object* o : m_alignments->map()) {
        if (auto* c = dynamic_cast<const Alignments*>(o)) {
            if (AlignmentQV* a = c->findAlignment(name)) {
                return a;
            }
        }
    }
    return nullptr;
}

CSurvey* LXDocQV::ResetOsSurvey()
{
    delete m_osSurvey;
    m_osSurvey = designHost().createOsSurvey(this);
    return m_osSurvey;
}

void LXDocQV::BuildSceneSegments(int index, int background)
{
    if (background == 0 && isLoadedCache()) {
        CacheUnload();
    }
    if (!m_application->first()) {
        m_app = new Application(m_application);
        m_application->append(m_app);
        FillApplication();
    } else if (!m_app) {
        m_app = m_application->first();
    }

    // pending: the scene model (map view) and the graphics kit stand-in are
    // not built. The document's segment "lxdoc<index>" and its children
    // (with their colours, markers and fonts) are not created; the
    // collections get the flag bits the drawing code tests.
    Q_UNUSED(index);
    const int v = FlagDrawn;
    m_pointGroups->addFlags(v | 0x1000 | 0x8000 | 0x2000 | 0x4000);
    m_pointGroups->setVisible();
    m_surfaces->addFlags(v | 0x2000 | 0x200 | 0x1000);
    m_surfaces->setVisible();
    m_alignments->addFlags(v | 0x200 | 0x2000);
    m_alignments->setVisible();
    m_parcels->addFlags(v | 0x2000 | 0x200 | 0x4000);
    m_parcels->setVisible();
    m_gradeModels->addFlags(v);
    m_gradeModels->setVisible();
    m_roadways->addFlags(v);
    m_roadways->setVisible();
    m_hasDxfSegment = (background == 0);
    if (m_hasDxfSegment) {
        if (DXFCollectionQV* dxf = designHost().projectDxfCollection()) {
            dxf->addFlags(v | 0x2000 | 0x200 | 0x4000);
            dxf->setVisible();
        }
    }
    m_figures->setKind(LXK_Figures);
    m_figures->setCache();
    m_figures->addFlags(v | 0x2000);
    m_figures->setVisible();

    setCache();
    m_sceneBuilt = 1;
    addFlags(FlagDrawn);
}

QStringList LXDocQV::SceneSegmentNames() const
{
    if (!m_sceneBuilt) {
        return {};
    }
    QStringList names{QStringLiteral("CgPoints Collection"), QStringLiteral("Surface Collection"),
                      QStringLiteral("Alignment Collection"), QStringLiteral("Parcel Collections"),
                      QStringLiteral("GradeModel Collection"), QStringLiteral("Roadway Collection")};
    if (m_hasDxfSegment) {
        names << QStringLiteral("DXF layers");
    }
    names << QStringLiteral("Figure Collections");
    return names;
}

void LXDocQV::FillApplication()
{
    if (!m_app) {
        return;
    }
    m_app->resetValue_Name();
    m_app->resetValue_Version();
    m_app->resetValue_Desc();
    m_app->resetValue_Manufacturer();
    m_app->resetValue_ManufacturerURL();
    m_app->resetValue_TimeStamp();
    m_app->setName(QStringLiteral("Varnholt Layout"));
    m_app->setManufacturer(QStringLiteral("Varnholt Software, Inc."));
    m_app->setManufacturerURL(designHost().manufacturerUrl());
    m_app->setVersion(QStringLiteral(" ") + QStringLiteral("3.1.") + QStringLiteral("23.") + QStringLiteral("0"));
}

int LXDocQV::EnsureUnits()
{
    if (m_units->count() > 0) {
        return m_units->count();
    }
    const int base = designHost().jobBaseLengthUnit();
    Object* system = nullptr;
    if (base == 1) {
        auto* m = new Metric();
        m->setAreaUnit(1);
        m->setLinearUnit(3);
        m->setVolumeUnit(1);
        m->setPressureUnit(3);
        m->setAngularUnit(3);
        m->setDirectionUnit(3);
        system = m;
    } else if (base == 2 || base == 4) {
        auto* i = new Imperial();
        i->setAreaUnit(2);
        i->setLinearUnit(base == 2 ? 1 : 2);
        i->setVolumeUnit(5);
        i->setPressureUnit(2);
        i->setAngularUnit(3);
        i->setDirectionUnit(3);
        system = i;
    } else {
        return base;
    }
    auto* u = new Units();
    u->setSelectedUnits(system);
    return m_units->AddUnits(u);
}

int LXDocQV::SaveToFile(const QString& path, int alignments, int jobPoints, int figures, int pointGroups,
                        int gradeModels, int parcels)
{
    QString target = path;
    bool newUserFile = false;
    if (target.isEmpty()) {
        target = designHost().userXmlPath();
        if (target.isEmpty()) {
            return 0;
        }
        newUserFile = !QFileInfo::exists(target);
    }
    FillApplication();

    // Write to a temporary file beside the target and move it over the old
    // file only when complete, so a failed save keeps the previous file.
    const QString temp = target + QStringLiteral(".saving");
    {
        FStream s(temp);
        if (!s.isOpen()) {
            return 0;
        }
        EnsureUnits();
        Includes& inc = includes();
        inc.coordinateSystem = false;
        inc.project = true;
        inc.application = true;
        inc.alignments = alignments != 0;
        inc.jobPoints = jobPoints != 0;
        inc.figures = figures != 0;
        inc.pointGroups = pointGroups != 0;
        inc.gradeModels = gradeModels != 0;
        inc.parcels = parcels != 0;
        inc.surfaces = false;
        toXml(s);
        if (!s.close()) {
            QFile::remove(temp);
            return 0;
        }
    }
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return 0;
    }
    if (newUserFile) {
        designHost().addBackgroundLayer(target);
    }
    return 1;
}

void LXDocQV::toXml(FStream& s) const
{
    // pending: progress windows (tools controls) are not built; the 14
    // steps of a save are not shown.
    const QDateTime now = designHost().now();
    auto* self = const_cast<LXDocQV*>(this);
    self->setDate(now.toString(QStringLiteral("yyyy'-'MM'-'dd")));
    // 24-hour clock: a time without its day half is a wrong time.
    self->setTime(now.toString(QStringLiteral("HH':'mm':'ss")));

    writeRootOpen(s);
    const Includes& inc = includes();
    if (m_units && inc.units) {
        m_units->toXml(s);
    }
    if (m_project && inc.project) {
        m_project->toXml(s);
    }
    if (m_application && inc.application) {
        m_application->toXml(s);
    }
    if (m_pointGroups && inc.pointGroups) {
        m_pointGroups->toXml(s);
    }
    if (inc.jobPoints) {
        if (const CgPointsQV* job = designHost().jobPointGroup()) {
            job->toXml(s);
        }
    }
    if (m_alignments && inc.alignments) {
        m_alignments->toXml(s);
    }
    if (m_gradeModels && inc.gradeModels) {
        m_gradeModels->toXml(s);
    }
    if (m_parcels && inc.parcels) {
        m_parcels->toXml(s);
    }
    if (m_planFeatures && inc.planFeatures) {
        m_planFeatures->toXml(s);
    }
    if (m_surfaces && inc.surfaces) {
        m_surfaces->toXml(s);
    }
    const bool survey = m_osSurvey && m_osSurvey->hasObservations();
    if (survey) {
        m_osSurvey->toXml(s);
    }
    if (m_figures && inc.figures) {
        m_figures->toXml(s);
    }
    if (survey) {
        WriteOsXmlRoot(s);
    }
    s.write("</LandXML>");
}

void LXDocQV::WriteOsXmlRoot(FStream& s) const
{
    if (!m_osSurvey) {
        return;
    }
    static const QString osNs = QStringLiteral("http://www.ostrel.com/schema/OsXML-1.5");
    s.write("<OstrelLandXML xmlns=\"");
    s.write(XmlEscape(osNs));
    s.write("\" xsi:schemaLocation=\"");
    s.write(XmlEscape(osNs + QStringLiteral(" ") + osNs + QStringLiteral("/OsXML-1.5.xsd")));
    s.write("\" xmlns:landxml=\"http://www.landxml.org/schema/LandXML-1.2\">");
    m_osSurvey->WriteHeader(s);
    s.write("</OstrelLandXML>");
}
