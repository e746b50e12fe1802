/*
 * Takes a design document from empty to drawn, saved and unloaded. lowInit builds the empty
 * collections and serves both construction and unloading; BuildSceneSegments then gives
 * collections their scene segments and the marks that drawing depends on, the marks even without a
 * scene. Lookups go by name through the collections, with the job's own points first. Saving
 * stamps the application entry, makes sure units exist, sets the include flags that toXml reads,
 * and swaps the finished file in for the old one. The job's points, units, paths and clock come
 * from designHost().
 */
#include "design/LXDocQV.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CgPointsCollectionQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/GradeModelCollectionQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/PlanFeaturesCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/Application.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Imperial.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Metric.h"
#include "tools/lx/Units.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/CgPointsQV.h"
#include "design/DXFCollectionQV.h"
#include "design/DesignHost.h"

#include "platform/graphics/Kit.h"
#include "tools/AtomicFile.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

LXDocQV::LXDocQV()
{
    m_flags = 5;
    // lowInit deletes each collection before making it anew, so the pointers must already be null
    // here.
    LXDocQV::lowInit();
}

LXDocQV::~LXDocQV()
{
    LXDocQV::DeleteInternals();
}

// Deletes the collections and makes empty ones, so pointers to them taken before the call no
// longer hold.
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

// Each pointer is cleared after its delete, so running these deletes twice does no harm. m_app is
// only cleared, because the entry belongs to m_application.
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

// The scene goes first, while the key is still known; then lowInit drops the data. A key whose
// segment no longer exists is just forgotten.
int LXDocQV::CacheUnload()
{
    if (getSegmentKey()) {
        const hk::Key key = hk::Key(getSegmentKey());
        if (hk::IsValidKey(key)) {
            hk::OpenSegmentByKey(key);
            FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
            hk::CloseSegment();
            DeleteGeometryByKey(key);
        }
        setSegmentKey(0);
        clearFlags(FlagDrawn);
    }
    lowInit();
    resetCache();
    return 1;
}

// The job's points win over those in the document: a name found in both gives the job's point.
// Among the document's groups the first match counts.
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

// The order below decides when several objects share a name: a point 12 hides an alignment or a
// parcel 12.
Object* LXDocQV::FindObject(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    if (CgPoint* point = FindPoint(key))
        return point;
    if (AlignmentQV* alignment = FindAlignment(key))
        return alignment;
    // Only collections keyed by name can be searched this way; the grade models are a list and are
    // left out. A null entry in the table is skipped.
    const LXMapCollection* keyed[] = {m_surfaces, m_planFeatures, m_parcels, m_pointGroups, m_figures, roadways()};
    for (const LXMapCollection* collection : keyed)
        if (Object* found = collection ? collection->find(key) : nullptr)
            return found;
    return nullptr;
}

// The document keeps ownership of the new survey. The old one is deleted, so no pointer to it may
// be kept.
CSurvey* LXDocQV::ResetOsSurvey()
{
    delete m_osSurvey;
    m_osSurvey = designHost().createOsSurvey(this);
    return m_osSurvey;
}

namespace {

// Opens a collection's segment inside the open document segment; the caller
// sets its attributes and closes it.
hk::Key OpenCollectionSegment(const char* name)
{
    return hk::OpenSegment(QString::fromLatin1(name));
}

// Without a valid key the collection keeps the one it has, but flags and visibility are set all
// the same, because drawing code tests them.
void GiveSegment(Object* collection, hk::Key key, int bits)
{
    if (!collection)
        return;
    if (key != hk::InvalidKey)
        collection->setSegmentKey(std::intptr_t(key));
    collection->addFlags(bits);
    collection->setVisible();
}

// Creates the collections' segments inside the open document segment (none
// without a model) and gives each collection its key, flag bits and
// visibility.
void MarkCollections(LXDocQV& doc, bool dxfSegment, NDCModel* model)
{
    const int v = Object::FlagDrawn;
    // Without a model nothing is open and no segment is made.
    const bool draw = model != nullptr;
    // With no model both calls do nothing. The attribute calls between them test draw themselves,
    // as they act on whatever segment is open.
    auto open = [draw](const char* name) { return draw ? OpenCollectionSegment(name) : hk::InvalidKey; };
    auto close = [draw] {
        if (draw)
            hk::CloseSegment();
    };

    // Names and order of these segments are repeated in SceneSegmentNames, so a change here needs
    // the same change there.
    hk::Key k = open("CgPoints Collection");
    if (draw)
        hk::SetMarkerSymbol(QStringLiteral("+"));
    close();
    GiveSegment(doc.GetCgPointsCollection(), k, v | 0x1000 | 0x8000 | 0x2000 | 0x4000);

    k = open("Surface Collection");
    if (draw) {
        hk::SetColorByIndex(QStringLiteral("lines"), 1);
        hk::SetColorByIndex(QStringLiteral("edges"), 8);
        hk::SetColorByIndex(QStringLiteral("faces"), 62);
        hk::SetUserOptions(QStringLiteral("twtin=on"));
    }
    close();
    GiveSegment(doc.GetSurfacesCollection(), k, v | 0x2000 | 0x200 | 0x1000);

    k = open("Alignment Collection");
    if (draw) {
        hk::SetMarkerSymbol(QStringLiteral("x"));
        hk::SetTextAlignment(QStringLiteral("<v"));
        hk::SetColorByIndex(QStringLiteral("edges,lines,faces,markers"), model->GetMapTextColourIndex());
    }
    close();
    GiveSegment(doc.GetAlignmentsCollection(), k, v | 0x200 | 0x2000);

    k = open("Parcel Collections");
    if (draw)
        hk::SetColorByIndex(QStringLiteral("edges,lines,faces"), 68);
    close();
    GiveSegment(doc.GetParcelsCollection(), k, v | 0x2000 | 0x200 | 0x4000);

    auto roadStyle = [draw] {
        if (!draw)
            return;
        hk::SetColorByIndex(QStringLiteral("lines"), 92);
        hk::SetColorByIndex(QStringLiteral("edges"), 92);
        hk::SetColorByIndex(QStringLiteral("markers"), 3);
    };
    k = open("GradeModel Collection");
    roadStyle();
    close();
    GiveSegment(doc.GetGradeModelCollection(), k, v);

    k = open("Roadway Collection");
    roadStyle();
    close();
    GiveSegment(doc.roadways(), k, v);

    if (dxfSegment) {
        k = open("DXF layers");
        if (draw) {
            hk::SetTextFont(QStringLiteral("name = tahoma, size = 1oru"));
            hk::SetMarkerSymbol(QStringLiteral("+"));
            hk::SetTextAlignment(QStringLiteral("<v"));
            // Opening is enough to make the segment; 0 is the default layer of a DXF drawing.
            hk::OpenSegment(QStringLiteral("0"));
            hk::CloseSegment();
        }
        close();
        GiveSegment(designHost().projectDxfCollection(), k, v | 0x2000 | 0x200 | 0x4000);
    }

    k = open("Figure Collections");
    close();
    FiguresCollectionQV* figures = doc.GetFiguresCollection();
    figures->setKind(LXK_Figures);
    figures->setCache();
    GiveSegment(figures, k, v | 0x2000);
}

} // namespace

// With background 0 the document takes over the scene: it resets what is drawn and sets the
// default look. Otherwise it only adds its own segment to what is there.
void LXDocQV::BuildSceneSegments(int index, int background)
{
    // Unloading also empties m_application and clears m_app, so the next step makes a fresh
    // application entry.
    if (background == 0 && isLoadedCache()) {
        CacheUnload();
    }
    if (!m_application->first()) {
        m_app = new Application(m_application);
        m_application->append(m_app);
        FillApplication();
    } else if (!m_app) {
        // An entry that is already in the collection is taken over as it is; SaveToFile fills it
        // in later.
        m_app = m_application->first();
    }

    NDCModel* model = SceneModel();
    if (!model) {
        // No scene (a program without its view): the collections still get
        // the marks the drawing code tests, so nothing is lost when a scene
        // comes and the document is built again.
        m_hasDxfSegment = (background == 0);
        MarkCollections(*this, m_hasDxfSegment, nullptr);
        setCache();
        m_sceneBuilt = 1;
        addFlags(FlagDrawn);
        return;
    }
    if (background == 0) {
        model->Flush();
        model->ResetScene();
    }
    model->Init(); // the model segment exists even before a view includes it

    hk::OpenSegmentByKey(model->GetModelKey());
    if (background == 0) {
        hk::SetSelectability(QStringLiteral("geometry=on"));
        hk::SetVisibility(QStringLiteral("on"));
    }
    const hk::Key docKey = hk::OpenSegment(QStringLiteral("lxdoc%1").arg(index));
    setSegmentKey(std::intptr_t(docKey));
    if (background == 0) {
        const CQVBaseApp* app = QVGetBaseApp();
        const CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
        hk::SetMarkerSize(hiDpi ? hiDpi->ScaleY(0.5) : 0.5);
        hk::StyleSegment(QStringLiteral("?style library/mapfont"));
        hk::SetColorByIndex(QStringLiteral("text"), model->GetMapTextColourIndex());
    }
    m_hasDxfSegment = (background == 0);
    MarkCollections(*this, m_hasDxfSegment, model);
    // Two closes for two opens: first the document's segment, then the model's.
    hk::CloseSegment();
    hk::CloseSegment();

    setCache();
    m_sceneBuilt = 1;
    addFlags(FlagDrawn);
}

// Answers from the stored state, not by asking the scene, so the names also come back when
// BuildSceneSegments ran without a model.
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
    // Units that are already there stay, even when the job's differ.
    if (m_units->count() > 0) {
        return m_units->count();
    }
    Object* system = JobUnitSystem();
    if (!system) {
        return designHost().jobBaseLengthUnit();
    }
    auto* u = new Units();
    u->setSelectedUnits(system);
    return m_units->AddUnits(u);
}

// Returns a new object for the caller, or null for a base unit other than 1, 2 and 4. Only the
// angle units come from the declared system; length, area, volume and pressure follow the job. A
// declared Metric with angular unit 2 in a job with base 2 gives an Imperial with linear unit 1
// and angular unit 2.
Object* LXDocQV::JobUnitSystem(const Object* declared)
{
    const int base = designHost().jobBaseLengthUnit();
    const auto* fileImperial = dynamic_cast<const Imperial*>(declared);
    const auto* fileMetric = dynamic_cast<const Metric*>(declared);
    // The file's angles are not converted: its angle units stand.
    auto angles = [fileImperial, fileMetric](auto* system) {
        // Defaults first, then the file's values over them. Both casts give null when nothing is
        // declared, which leaves the 3 in place.
        system->setAngularUnit(3);
        system->setDirectionUnit(3);
        if (fileImperial && fileImperial->hasValue_AngularUnit())
            system->setAngularUnit(fileImperial->getAngularUnit());
        if (fileMetric && fileMetric->hasValue_AngularUnit())
            system->setAngularUnit(fileMetric->getAngularUnit());
        if (fileImperial && fileImperial->hasValue_DirectionUnit())
            system->setDirectionUnit(fileImperial->getDirectionUnit());
        if (fileMetric && fileMetric->hasValue_DirectionUnit())
            system->setDirectionUnit(fileMetric->getDirectionUnit());
    };
    if (base == 1) {
        auto* m = new Metric();
        m->setAreaUnit(1);
        m->setLinearUnit(3);
        m->setVolumeUnit(1);
        m->setPressureUnit(3);
        angles(m);
        return m;
    }
    if (base == 2 || base == 4) {
        auto* i = new Imperial();
        i->setAreaUnit(2);
        i->setLinearUnit(base == 2 ? 1 : 2);
        i->setVolumeUnit(5);
        i->setPressureUnit(2);
        angles(i);
        return i;
    }
    return nullptr;
}

// Returns 1 only when the new file is in place. An empty path means the user design file, and 0
// comes back when the host has no path for it either.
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
        // Asked now because after the save the file always exists; only a file made by this call
        // is added as a background layer below.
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
        // Must come before toXml, which writes the units as it finds them.
        EnsureUnits();
        // toXml takes no section arguments and reads these flags instead. They belong to the
        // document and keep their values after the save.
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
        // Writing can fail as late as closing, when the last buffered data goes out, so this
        // result decides whether the temporary file is used.
        if (!s.close()) {
            QFile::remove(temp);
            return 0;
        }
    }
    // The writer keeps only what it writes (no roadways, plan features or
    // surfaces); an older design file stays whole beside the new one. The
    // user design file is the program's own and is replaced as it is.
    const QString userFile = designHost().userXmlPath();
    // Full paths are compared, so a relative path to the user file is recognised too.
    const bool isUserFile =
        !userFile.isEmpty() && QFileInfo(userFile).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
    // An empty result means that no backup was made; the save is then given up and the target
    // stays as it was.
    if (!isUserFile && QFileInfo::exists(target) && qvfile::KeepBackup(target).isEmpty()) {
        QFile::remove(temp);
        return 0;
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
    CProgressWnd progress(nullptr, designText(27917), FALSE, FALSE);
    progress.SetRange(0, 14, 1);
    // Called 14 times, matching the range above. Sections that are left out still take their step,
    // so the bar runs to the end.
    auto step = [&progress] {
        progress.StepIt();
        progress.PeekAndPump(FALSE);
    };
    step();
    const QDateTime now = designHost().now();
    // Writing stamps the current date and time on the document, which a const method can do only
    // through this cast.
    auto* self = const_cast<LXDocQV*>(this);
    self->setDate(now.toString(QStringLiteral("yyyy'-'MM'-'dd")));
    // 24-hour clock: a time without its day half is a wrong time.
    self->setTime(now.toString(QStringLiteral("HH':'mm':'ss")));

    // The root element opened here is closed by the literal end tag in the last line, so
    // everything between must close its own elements.
    writeRootOpen(s);
    const Includes& inc = includes();
    if (m_units && inc.units) {
        m_units->toXml(s);
    }
    step();
    if (m_project && inc.project) {
        m_project->toXml(s);
    }
    step();
    if (m_application && inc.application) {
        m_application->toXml(s);
    }
    step();
    if (m_pointGroups && inc.pointGroups) {
        m_pointGroups->toXml(s);
    }
    step();
    if (inc.jobPoints) {
        if (const CgPointsQV* job = designHost().jobPointGroup()) {
            job->toXml(s);
        }
    }
    step();
    if (m_alignments && inc.alignments) {
        m_alignments->toXml(s);
    }
    step();
    if (m_gradeModels && inc.gradeModels) {
        m_gradeModels->toXml(s);
    }
    step();
    if (m_parcels && inc.parcels) {
        m_parcels->toXml(s);
    }
    step();
    if (m_planFeatures && inc.planFeatures) {
        m_planFeatures->toXml(s);
    }
    step();
    if (m_surfaces && inc.surfaces) {
        m_surfaces->toXml(s);
    }
    step();
    // Tested once for two places: the survey itself here and its extension element after the
    // figures. Both are written or neither.
    const bool survey = m_osSurvey && m_osSurvey->hasObservations();
    if (survey) {
        m_osSurvey->toXml(s);
    }
    step();
    if (m_figures && inc.figures) {
        m_figures->toXml(s);
    }
    step();
    if (survey) {
        WriteOsXmlRoot(s);
    }
    step();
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
    // The xsi prefix is not declared on this element, so the root element that encloses it must do
    // so.
    s.write("\" xsi:schemaLocation=\"");
    s.write(XmlEscape(osNs + QStringLiteral(" ") + osNs + QStringLiteral("/OsXML-1.5.xsd")));
    s.write("\" xmlns:landxml=\"http://www.landxml.org/schema/LandXML-1.2\">");
    m_osSurvey->WriteHeader(s);
    s.write("</OstrelLandXML>");
}
