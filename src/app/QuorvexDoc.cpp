#include "app/QuorvexDoc.h"
#include "app/MainFrame.h"
#include "design/SurfaceCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "measure/CoordAvCollectionManager.h"
#include "measure/bars/ObservationToolbar.h"
#include "platform/mfc/App.h"
#include "platform/win/NamedObjects.h"
#include "platform/surface/TwSurface.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/RoadDialogsOwned.h"
#include "stakeout/StkManager.h"
#include "view/toolbars/View3DSettingsDlg.h"

#include "design/AlignmentQV.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <array>

#include "app/AppT2BarHost.h"
#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "linework/features/FeatureDB.h"
#include "frame/ToolBar.h"
#include "app/project/ProjectIni.h"
#include "coordsys/GeoCoordSys.h"
#include "coordsys/Transform.h"
#include "design/AutomapCollectionQV.h"
#include "design/CgPointsQV.h"
#include "design/DXFCollectionQV.h"
#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "design/StakingListQV.h"
#include "design/StationMultiPrompt.h"
#include "design/surface/SurfaceQV.h"
#include "exchange/osxml/OsXml.h"
#include "job/TDSRaw.h"
#include "job/features/EdFcfDoc.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodes.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/ProjFilesDlg.h"
#include "onboard/scan/ScanParameters.h"
#include "setup/TraverseCtrl.h"
#include "tools/AtomicFile.h"
#include "tools/DuzStat.h"
#include "tools/PathCheck.h"
#include "tools/Pnt.h"
#include "tools/ProjectFiles.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Project.h"
#include "tools/lx/ProjectCollection.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"
#include "view/background/BackGndMgrDlg.h"
#include "view/background/BackgroundManager.h"

const char* const CQuorvexDoc::AutomapHeader =
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,CONNECT,"
    "LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\n";

// What the design code asks of the open project.
class CProjectDesignHost : public DesignHost
{
public:
    explicit CProjectDesignHost(CQuorvexDoc* doc) : m_doc(doc) {}
    bool alphaNumericIds() const override
    {
        CQuorvexApp* app = QVGetApp();
        return app ? app->GetAlphaNumericIds() != 0 : DesignHost::alphaNumericIds();
    }
    bool alphaNumericCaseSensitive() const override
    {
        CQuorvexApp* app = QVGetApp();
        return app ? app->GetAlphaNumericCaseSensitive() != 0 : DesignHost::alphaNumericCaseSensitive();
    }
    CgPointsQV* jobPointGroup() const override { return m_doc->GetCgPoints(); }
    int jobBaseLengthUnit() const override
    {
        CQuorvexApp* app = QVGetApp();
        return app ? CSurveyUtilityBase::GetUnitLenBase(app->GetUtility()->GetUnitLen(0)) : 0;
    }
    QString userXmlPath() const override
    {
        return m_doc->GetProjectName().isEmpty() ? QString() : m_doc->GetUserXmlPath(1);
    }
    CEdFcfDocBase* featureDoc() const override { return m_doc->GetFeatDocBase(); }
    void writeFigureChains(FStream& s) const override
    {
        if (CFigures* figures = m_doc->GetFiguresBase())
            figures->WriteChains(s);
    }
    CFiguresBase* jobFigures() const override { return m_doc->GetFiguresBase(); }
    int storeComputedPoint(Pnt& point) override
    {
        CSvPnts* points = m_doc->GetPoints();
        return points ? points->StoreComputedPoint(point) : 0;
    }
    FigInfo* addPointToFigure(const Pnt& point, int action, FigInfo* figure, FeatureControl* feature) override
    {
        CFigures* figures = m_doc->GetFiguresBase();
        return figures ? figures->AddPointToFigure(point, action, feature, figure) : nullptr;
    }
    FeatureControl* topoToolbarFeature() const override
    {
        CQuorvexApp* app = QVGetApp();
        return app ? app->GetCurrentFeature() : nullptr;
    }
    AutomapCollectionQV* automapCollection() const override { return m_doc->GetAutomapCollection(); }
    void deletePointAttributes(const QString& pointId) override
    {
        CQuorvexApp* app = QVGetApp();
        if (CFeatureDB* db = m_doc->GetFeatureDB(); db && app && app->featureListLoaded)
            db->DeleteRecordByKey(pointId);
    }
    int forceTangential() const override
    {
        CQuorvexApp* app = QVGetApp();
        const QString v =
            app ? app->PendingIniValue(QStringLiteral("SETTINGS"), QStringLiteral("ForceTangential")) : QString();
        return v.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1") ? 1 : 0;
    }
    StationLabelOptions stationLabelOptions() const override
    {
        StationLabelOptions o;
        if (CQuorvexApp* app = QVGetApp()) {
            o.interval = app->GetStationLabelOption();
            o.angleMode = app->GetStationLabelAngleMode();
            o.sizeClass = app->GetStationLabelSize();
            o.elementStations = app->ElementStationLabels;
        }
        return o;
    }
    Object* workAreaObject() const override { return m_doc->GetWorkAreaObject(); }
    void forgetWorkAreaObject(Object* object) override { m_doc->ForgetWorkAreaObject(object); }
    int checkLowMemory(double limit, int warn) override
    {
        CQuorvexApp* app = QVGetApp();
        return app ? app->CheckLowMemory(limit, warn) : DesignHost::checkLowMemory(limit, warn);
    }
    HWND topoToolbarWindow() const override
    {
        CQuorvexApp* app = QVGetApp();
        CXGToolbar* bar = app ? app->GetTopoToolbar() : nullptr;
        return bar ? bar->GetSafeHwnd() : HWND_NULL;
    }
    int chooseStation(double display, const QList<double>& internals, AlignmentQV* alignment,
                      double* chosen) override
    {
        return AskStationPosition(display, internals, alignment, chosen);
    }
    Object* createOsPointCollection(LXDocQV* doc) override { return NewOsPointCollection(doc); }
    CSurvey* createOsSurvey(LXDocQV* doc) override { return NewOsSurvey(doc); }
    void addOsPoint(Object* collection, const OsPointRecord& point) override { AddOsPoint(collection, point); }
    // The drawings hang under the project design's "DXF layers" segment.
    DXFCollectionQV* projectDxfCollection() const override { return m_doc->GetDxfCollection(); }
    void addBackgroundLayer(const QString& path) override
    {
        if (CQuorvexApp* app = QVGetApp())
            app->GetBackgroundMgrDlg()->AddSavedDesignDoc(path);
    }

private:
    CQuorvexDoc* m_doc;
};

namespace {

// Holds the wait cursor and the map's redraws for a loading sequence and
// gives both back however it ends.
class LoadingGuard
{
public:
    LoadingGuard()
    {
        if (CQuorvexApp* app = QVGetApp()) {
            app->BeginWaitCursor();
            // The main window shows the half-loaded project to no one.
            if (CMainFrame* frame = app->GetMainFrame(); frame && frame->GetWidget())
                frame->GetWidget()->setUpdatesEnabled(false);
        }
    }
    ~LoadingGuard()
    {
        if (CQuorvexApp* app = QVGetApp()) {
            if (CMainFrame* frame = app->GetMainFrame()) {
                if (frame->GetWidget())
                    frame->GetWidget()->setUpdatesEnabled(true);
                frame->Invalidate();
            }
            app->EndWaitCursor();
        }
    }

private:
    NDCRedrawGuard m_redraws;
};

// Copies a file over another in one step: the target is replaced only once
// the copy is complete.
bool CopyReplacing(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return in.error() == QFile::NoError && qvfile::WriteFileAtomically(to, bytes);
}

} // namespace

CQuorvexDoc::CQuorvexDoc() : m_designHost(std::make_unique<CProjectDesignHost>(this))
{
    setDesignHost(m_designHost.get());
}

CQuorvexDoc::~CQuorvexDoc()
{
    if (CQuorvexApp* app = QVGetApp(); app && app->GetUtility()->GetPointFinder() == m_pPnts)
        app->GetUtility()->SetPointFinder(nullptr);
    // Figures first: their nodes name the points of the store.
    delete m_pFigures;
    m_pFigures = nullptr;
    // The automap entries point at the feature-code document's features.
    delete m_pFeatDoc;
    m_pFeatDoc = nullptr;
    delete m_pAutomap;
    m_pAutomap = nullptr;
    delete m_pPnts;
    m_pPnts = nullptr;
    if (CQuorvexApp* app = QVGetApp(); app && m_pLXDoc) {
        app->SetPointSurface(nullptr);
        app->SetActiveSurface(nullptr);
    }
    // The background documents go before the tree that lists them goes.
    m_background.reset();
    DesignDocGoing();
    delete m_pLXDoc;
    m_pLXDoc = nullptr;
    delete m_pDxf;
    m_pDxf = nullptr;
    delete m_pStakingList;
    m_pStakingList = nullptr;
    delete m_pGroupCodes;
    m_pGroupCodes = nullptr;
    if (&designHost() == m_designHost.get())
        setDesignHost(nullptr);
}

void CQuorvexDoc::CreateFeatDoc()
{
    if (!m_pFeatDoc) {
        m_pFeatDoc = new CEdFcfDoc();
        m_pFeatDoc->SetAutomapCollection(GetAutomapCollection());
    }
}

AutomapCollectionQV* CQuorvexDoc::GetAutomapCollection()
{
    if (!m_pAutomap) {
        m_pAutomap = new AutomapCollectionQV();
        m_pAutomap->setCache();
    }
    return m_pAutomap;
}

void CQuorvexDoc::CreateFigures()
{
    if (!m_pFigures)
        m_pFigures = new CFigures();
}

void CQuorvexDoc::CreatePnts()
{
    if (!m_pPnts)
        m_pPnts = new CSvPnts();
}

void CQuorvexDoc::CreateLXDoc()
{
    if (!m_pLXDoc) {
        m_pLXDoc = new LXDocQV();
        m_pLXDoc->BuildSceneSegments(0, 0);
    }
}

CgPointsQV* CQuorvexDoc::GetCgPoints()
{
    return m_pPnts ? m_pPnts->GetPointGroup() : nullptr;
}

StakingListQV* CQuorvexDoc::GetStakingList()
{
    if (!m_pStakingList)
        m_pStakingList = new StakingListQV();
    return m_pStakingList;
}

DXFCollectionQV* CQuorvexDoc::GetDxfCollection()
{
    if (!m_pDxf)
        m_pDxf = new DXFCollectionQV();
    return m_pDxf;
}

CGroupCodeEngine* CQuorvexDoc::GetGroupCodeEngine()
{
    if (!m_pGroupCodes)
        m_pGroupCodes = new CGroupCodeEngine();
    return m_pGroupCodes;
}

QString CQuorvexDoc::GetUserXmlPath(int full) const
{
    const QString name = GetProjectName() + QStringLiteral("_User.xml");
    return full == 1 ? GetProjectFolder() + name : name;
}

void CQuorvexDoc::ShowMessage(const QString& title, const QString& text) const
{
    CPrompt prompt(title);
    prompt.ShowMessage(text);
}

void CQuorvexDoc::AssignProjectFiles(const CProjectFiles* files)
{
    if (files)
        m_files = *files;
}

// ---- project settings file ----

ProjectGrid& CQuorvexDoc::Grid()
{
    CMainFrame* frame = QVGetMainFrame();
    if (C3DSettingsDlg* settings = frame ? frame->Get3DSettingsDlg() : nullptr)
        return settings->Grid();
    return m_grid;
}

bool CQuorvexDoc::LoadProjectIni(int pass)
{
    CQuorvexApp* app = QVGetApp();
    ProjectIniParts parts;
    parts.files = &m_files;
    parts.units = app ? app->GetUtility() : nullptr;
    parts.job = app && app->GetDuzStat() ? &app->GetDuzStat()->Job : nullptr;
    parts.grid = &Grid();
    parts.layers = &m_layers;
    parts.groupCodes = GetGroupCodeEngine();
    if (pass == 0)
        qvfile::RemoveSaveLeftovers(m_files.GetProjectFile(1));
    ProjectIniError error;
    if (ProjectIni::Load(pass, parts, &error))
        return true;
    ShowMessage(error.title, error.message);
    return false;
}

bool CQuorvexDoc::SaveProjectIni()
{
    CQuorvexApp* app = QVGetApp();
    // The layer manager's list once it holds one, then what could not be
    // loaded, so that a file missing today is not dropped from the project.
    if (CBackGndMgrDlg* layers = app ? app->m_pBackGndMgrDlg : nullptr; layers && layers->IsTreeBuilt()) {
        QList<CProjectLayers::Layer> list;
        for (int n = 0; !layers->GetLayerFile(n).isEmpty(); ++n)
            list.append({layers->GetLayerFile(n), layers->GetLayerConf(n)});
        for (const CProjectLayers::Layer& l : std::as_const(m_unloadedLayers))
            if (std::none_of(list.cbegin(), list.cend(), [&](const CProjectLayers::Layer& x) { return x.file == l.file; }))
                list.append(l);
        m_layers.SetBackground(list);
    }
    // Each surface file goes out with the manager's present view of the sets.
    if (app && m_layers.SurfaceCount() > 0) {
        CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg();
        for (int n = 0; n < m_layers.SurfaceCount(); ++n) {
            const QString config = manager->GetLayerConf(n);
            if (!config.isEmpty())
                m_layers.SetSurfaceConfig(n, config);
        }
    }
    ProjectIniParts parts;
    parts.files = &m_files;
    parts.units = app ? app->GetUtility() : nullptr;
    parts.job = app && app->GetDuzStat() ? &app->GetDuzStat()->Job : nullptr;
    parts.grid = &Grid();
    parts.layers = &m_layers;
    parts.groupCodes = GetGroupCodeEngine();
    if (app)
        app->GetVersionText(parts.versionText);
    ProjectIniError error;
    if (ProjectIni::Save(parts, &error))
        return true;
    ShowMessage(error.title, error.message);
    return false;
}

// ---- transitions ----

BOOL CQuorvexDoc::OnNewDocument()
{
    if (!GetProjectFolder().isEmpty())
        SaveProjectIni();
    return CQVBaseDoc::OnNewDocument();
}

void CQuorvexDoc::OnCloseDocument()
{
    if (!GetProjectFolder().isEmpty())
        SaveProjectIni();
    CQVBaseDoc::OnCloseDocument();
}

BOOL CQuorvexDoc::OnOpenDocument(const QString& path)
{
    if (path.isEmpty())
        return FALSE;
    // A power-off while the open's own messages show ends after the open.
    AfxBusySection busy;
    m_files.SetProjectFile(path);
    // Before anything of the project is read or cleaned up: the save
    // leftovers may be another program's saves under way.
    if (!LockProject(m_files, 21736)) {
        m_files.InitProjectFiles();
        return FALSE;
    }
    bool ok = LoadProjectIni(0);
    if (ok) {
        m_rawAtOpen = m_files.GetRawFile(1);
        CQuorvexApp* app = QVGetApp();
        if (app && app->GetEditFilesOnOpen() == 1)
            ok = EditProjectFiles();
    }
    ok = ok && LoadProject();
    if (!ok) {
        // The empty document that replaces a failed open must not write a
        // settings file for a project that was never read: a damaged file
        // would be overwritten by defaults.
        m_files.InitProjectFiles();
        m_lock.reset();
        return FALSE;
    }
    SetPathName(path);
    SaveProjectIni();
    return TRUE;
}

bool CQuorvexDoc::LockProject(const CProjectFiles& files, int title)
{
    const QString path = files.GetPathName(QStringLiteral(".lock"));
    if (path.isEmpty() || (m_lock && m_lock->Path() == path))
        return true;
    auto lock = std::make_unique<CFileLock>(path);
    if (lock->HeldElsewhere()) {
        ShowMessage(CLoadStr(title),
                    QStringLiteral("The project %1 is open in another program (%2). A project is open in one "
                                   "program at a time; close it there first.")
                        .arg(files.GetProjectFile(0), files.GetProjectFile(1)));
        return false;
    }
    // A folder that takes no lock file (read-only media) takes no saves
    // either; the project opens as it always did.
    if (!lock->Held())
        qWarning("project %s not locked: %s", qPrintable(path), qPrintable(lock->ErrorText()));
    m_lock = std::move(lock);
    return true;
}

bool CQuorvexDoc::EditProjectFiles()
{
    CQuorvexApp* app = QVGetApp();
    ProjFilesServices& s = projFilesServices();
    s.now = [] { return QDateTime::currentDateTime(); };
    s.setDefaultRawEncrypt = [app](int code) {
        if (app)
            app->DefaultRawEncrypt = code;
    };
    s.setDefaultAutomap = [app](const QString& path) {
        if (app)
            app->SetDefaultAutomap(path);
    };
    s.rawFile = [app] { return app ? app->GetRawFile() : nullptr; };
    CProjFilesDlg page;
    page.Setup(m_files, 0);
    // A cancelled review keeps the project's files as they are.
    if (page.DoModal() != IDOK)
        return true;
    // A folder that cannot take the files would leave the project half
    // changed: the set in memory naming files that were never written.
    const QString folder = m_files.GetProjectFile(1);
    if (!qvfile::CanWriteInFolder(folder)) {
        ShowMessage(CLoadStr(TextSettingsTitle), CLoadStr(TextSettingsNotWritten) + folder);
        return false;
    }
    if (!page.Apply(m_files))
        return false;
    if (app)
        app->SaveSettings();
    if (m_files.GetUseTemplateFlag() && !CopyAutomapTemplate())
        ShowMessage(CLoadStr(TextSettingsTitle), CLoadStr(TextAutomapNotReplaced).arg(m_files.GetAutomapFile(1)));
    return true;
}

bool CQuorvexDoc::CopyAutomapTemplate() const
{
    const QString from = m_files.GetAutomapTemplateFile(1);
    const QString to = m_files.GetAutomapFile(1);
    // Only ever the project's own automap file is replaced, and only by a
    // complete copy.
    if (from.isEmpty() || !CProjectFiles::IsFileExist(from) || !qvfile::LiesInFolder(to, m_files.GetProjectFile(1)))
        return true;
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return true;
    // Through a temporary file and a rename: a failed copy keeps the old file.
    QFile in(from);
    return in.open(QIODevice::ReadOnly) && qvfile::WriteFileAtomically(to, in.readAll());
}

bool CQuorvexDoc::CreateProject(CNewProjEngine* engine)
{
    if (!engine)
        return false;
    // A power-off while the new project loads ends after it, as after an
    // open: ending in the middle let the frame go under the load.
    AfxBusySection busy;
    if (CQuorvexApp* app = QVGetApp(); app && app->GetDuzStat())
        app->GetDuzStat()->InitStatus();
    QString why;
    if (!engine->GetProjectFiles().CreateProjectDirectory(&why)) {
        ShowMessage(CLoadStr(TextNewProjectTitle), why);
        return false;
    }
    if (!LockProject(engine->GetProjectFiles(), TextNewProjectTitle))
        return false;
    // A new project starts with a copy of the program-wide group codes.
    {
        CGroupCodeEngine* codes = GetGroupCodeEngine();
        CSettingsXML* settings = QVGetApp() ? QVGetApp()->GetSettingsXml() : nullptr;
        const CGroupCodeEngine* defaults = settings ? settings->GetGroupCodeDefaults() : nullptr;
        if (defaults) {
            *codes = *defaults;
        } else {
            codes->Clear();
            codes->LoadDefaultCodes();
        }
        codes->SetEnabled(0);
        codes->SetPendingFigure(0);
    }
    // The engine's values become the project's; the project settings file
    // is written before anything is loaded.
    NewProjServices& s = newProjServices();
    CQuorvexApp* app = QVGetApp();
    s.assignDocumentFiles = [this](const CProjectFiles& files) { AssignProjectFiles(&files); };
    s.saveProjectIni = [this] { return SaveProjectIni() ? 1 : 0; };
    s.programStat = [app]() -> DuzStat* { return app ? app->GetDuzStat() : nullptr; };
    // The job notes belong in the new project's raw file, so it is opened first.
    s.rawFile = [app, engine]() -> CTDSRaw* {
        CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
        const QString path = engine->GetProjectFiles().GetRawFile(1);
        if (!raw || path.isEmpty())
            return nullptr;
        raw->SetEnciphered(engine->GetProjectFiles().GetRawEncrypt() == CProjectFiles::RawEnciphered);
        return raw->OpenForJob(path, 1) ? raw : nullptr;
    };
    if (!engine->ApplyToProject())
        return false;
    m_rawAtOpen = m_files.GetRawFile(1);
    return LoadProject();
}

void CQuorvexDoc::PrepareAutomapLibrary()
{
    const QString library = m_files.GetAutomapFile(1);
    const QString templ = m_files.GetAutomapTemplateFile(1);
    bool copied = false;
    if (m_files.GetUseTemplateFlag() == 1 && !library.isEmpty() && !templ.isEmpty() && templ != library)
        copied = CopyReplacing(templ, library);
    if (!copied && !library.isEmpty() && !QFileInfo::exists(library)) {
        QString why;
        if (!qvfile::WriteFileAtomically(library, QByteArray(AutomapHeader), &why))
            qWarning("automap library %s not made: %s", qPrintable(library), qPrintable(why));
    }
    if (CQuorvexApp* app = QVGetApp()) {
        app->SetDefaultAutomap(templ);
        app->SaveSettings();
    }
}

bool CQuorvexDoc::LoadProject()
{
    LoadingGuard guard;
    CQuorvexApp* app = QVGetApp();

    LXDocQV* design = GetDesignDoc();
    design->BuildSceneSegments(0, 0);
    CreatePointSurface();

    ForgetSetupPoints();

    // The project's point group over its point database.
    auto* group = new CgPointsQV();
    group->setName(GetProjectName());
    // Its points are drawn into the map as they are read and stored.
    group->CreateMapSegment(design->getSegmentKey());
    CSvPnts* points = GetPoints();
    points->SetPointGroup(group);
    points->ClearRecentNames();
    points->SetStakingList(GetStakingList());

    PrepareAutomapLibrary();
    GetFeatDocBase()->OpenLibrary(m_files.GetAutomapFile(1));

    // A feature list that is gone is dropped from the project.
    if (!m_files.GetFeatureFile(1).isEmpty() && !CProjectFiles::IsFileExist(m_files.GetFeatureFile(1)))
        m_files.SetFeatureFile(QString());
    if (app)
        app->featureListLoaded = 0;
    m_featureDb.reset();
    if (const QString list = m_files.GetFeatureFile(1); !list.isEmpty()) {
        auto db = std::make_unique<CFeatureDB>(GetProjectFolder());
        if (db->LoadFeatureList(list, 1)) {
            QStringList rejected = db->RejectedTables();
            db->LoadFeatureList(list, 0);
            for (const QString& name : db->RejectedTables())
                if (!rejected.contains(name))
                    rejected << name;
            db->SetLoaded(true);
            m_featureDb = std::move(db);
            if (app)
                app->featureListLoaded = 1;
            // Names that would put a table outside the project are refused.
            if (!rejected.isEmpty()) {
                CPrompt prompt(QString::fromLatin1(CFeatureDB::AccessErrorTitle), nullptr, 4);
                prompt.ShowMessage(CLoadStr(CFeatureDB::TextBadTables).arg(rejected.join(QStringLiteral(", "))));
            }
        }
    }

    if (group->OpenDatabase(m_files.GetPathName(QStringLiteral(".dbf"))) != 1)
        return false; // the group has reported why
    group->LoadFromDatabase();
    if (app)
        app->GetUtility()->SetPointFinder(points);
    FindSetupPointsAgain();
    if (CFigures* figures = GetFiguresBase()) {
        figures->SetFiguresSceneKey(group->getSegmentKey());
        figures->Open(points);
    }

    if (ProjectCollection* projects = design->project()) {
        if (projects->count() == 0)
            projects->append(new Project(projects));
        if (auto* first = dynamic_cast<Project*>(projects->at(0)))
            first->setName(GetProjectName());
    }
    // A project without its settings file keeps the reset transformation;
    // a damaged one is ignored the same way.
    if (app && app->GetTransform()) {
        app->GetTransform()->Reset(0, 0);
        app->GetTransform()->LoadSettings(QString());
    }
    // The next point ID starts again at the first free ID of the range.
    if (app)
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->ResetNextPointId();

    if (app && app->GetRawFile())
        app->GetRawFile()->SetProjectPath(m_files.GetProjectFile(1) + GetProjectName());
    PrepareRawFile();

    if (app) {
        // The job's coordinate system joins the recently used list when the
        // coordinate-system library knows it. The names as stored: the
        // accessors put the default in place of a system the library lost.
        QString cs = app->JobCoordSysName;
        if (cs.isEmpty())
            cs = app->DefaultCoordSysName;
        QStringList* recent = app->GetCoordSysList();
        if (recent && !cs.isEmpty() && !recent->contains(cs)) {
            if (CGeoCoordSys::Exists(cs)) {
                recent->append(cs);
            } else if (CGeoCoordSys::Exists(QStringLiteral("LL84"))) {
                // Probably a user system lost with the user dictionary; the
                // backup may bring it back. Without dictionaries nothing is
                // known, which is told where they are opened.
                CPrompt prompt(CLoadStr(15401));
                const QString text = CLoadStr(15404) + cs + CLoadStr(15405) + CLoadStr(15403)
                                     + app->UserCoordSysBackupPath() + u'?';
                if (prompt.AskYesNo(text, 1) == 1)
                    app->ImportUserCoordSys();
            }
        }
    }

    m_layers.Clear();
    LoadProjectIni(1);
    LoadSurfaceLayers();
    LoadBackgroundLayers();
    if (NDCView* view = app ? app->GetHoopsView() : nullptr)
        view->ResetStakeOverlay();
    return true;
}

namespace {

std::array<COrientate*, 2> setupOrientations()
{
    CQuorvexApp* app = QVGetApp();
    TraverseCtrl* ctrl = app ? app->GetTraverseCtrl() : nullptr;
    if (!ctrl)
        return {nullptr, nullptr};
    return {&ctrl->GetCurrentOrientation(), &ctrl->GetPreparedSetup().Orientation};
}

} // namespace

void CQuorvexDoc::ForgetSetupPoints()
{
    const std::array<COrientate*, 2> setups = setupOrientations();
    for (size_t i = 0; i < setups.size(); ++i) {
        COrientate* o = setups[i];
        if (!o)
            continue;
        // A set-up without points since the last project went keeps the
        // names it had then.
        auto keep = [](CgPointRef& point, QString& name) {
            if (point)
                name = point->hasValue_Name() ? point->getName() : QString();
            point = nullptr;
        };
        keep(o->StationPoint, m_setupPoints[i][0]);
        keep(o->BacksightPoint, m_setupPoints[i][1]);
    }
}

void CQuorvexDoc::FindSetupPointsAgain()
{
    const std::array<COrientate*, 2> setups = setupOrientations();
    for (size_t i = 0; i < setups.size(); ++i) {
        if (COrientate* o = setups[i]) {
            o->SetStationPoint(m_setupPoints[i][0]);
            o->SetBacksightPoint(m_setupPoints[i][1]);
        }
        m_setupPoints[i][0].clear();
        m_setupPoints[i][1].clear();
    }
}

void CQuorvexDoc::LoadSurfaceLayers()
{
    CQuorvexApp* app = QVGetApp();
    if (!app || m_layers.SurfaceCount() == 0)
        return;
    CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg();
    QStringList failed;
    for (int n = 0; n < m_layers.SurfaceCount(); ++n) {
        const CProjectLayers::Layer* layer = m_layers.Surface(n);
        if (!manager->LoadLayerFile(layer->file, layer->config))
            failed.append(layer->file);
    }
    // Told once for all; the project opens and keeps listing them.
    if (!failed.isEmpty())
        ShowMessage(CLoadStr(28785), CLoadStr(28812).arg(failed.join(QLatin1Char('\n'))));
}

void CQuorvexDoc::LoadBackgroundLayers()
{
    CQuorvexApp* app = QVGetApp();
    m_unloadedLayers.clear();
    if (!app)
        return;
    CBackGndMgrDlg* manager = app->GetBackgroundMgrDlg();
    manager->ClearTree();
    QStringList failed;
    for (int n = 0; n < m_layers.BackgroundCount(); ++n) {
        const CProjectLayers::Layer layer = *m_layers.Background(n);
        if (manager->RestoreLayer(layer.file, layer.config))
            continue;
        m_unloadedLayers.append(layer);
        failed.append(layer.file);
    }
    if (!failed.isEmpty())
        ShowMessage(CLoadStr(CBackGndMgrDlg::TextTitle),
                    CLoadStr(CBackGndMgrDlg::TextMissingLayers).arg(failed.join(QLatin1Char('\n'))));
}

CBackgroundManager* CQuorvexDoc::GetBackgroundManager()
{
    if (!m_background)
        m_background = std::make_unique<CBackgroundManager>();
    return m_background.get();
}

void CQuorvexDoc::CreatePointSurface()
{
    CQuorvexApp* app = QVGetApp();
    if (app)
        app->SetPointSurface(nullptr);
    // The job's surfaces are made anew: the manager rebuilds its tree at
    // its next refresh.
    if (app)
        app->GetSurfaceMgrDlg()->SetTreeFilled(0);
    SurfacesCollectionQV* sets = GetDesignDoc()->GetSurfacesCollection();
    if (!sets)
        return;
    const QString setName = CLoadStr(TextSurfaceSet);
    auto* set = dynamic_cast<SurfacesQV*>(sets->find(setName));
    if (!set) {
        set = new SurfacesQV(sets);
        set->setName(setName);
        set->setCache();
        set->CreateSegment(setName);
        sets->setAt(setName, set);
    }
    const QString name = QStringLiteral("Point Database");
    SurfaceCollectionQV* surfaces = set->GetSurfaceCollection();
    auto* surface = dynamic_cast<SurfaceQV*>(surfaces->find(name));
    if (!surface) {
        surface = new SurfaceQV(set);
        surface->setName(name);
        surface->setCache();
        surface->CreateSegment(name);
        surfaces->setAt(name, surface);
    }
    surface->addFlags(0x8);
    surface->setSurfaceKind(SurfaceQV::KindJobPoints);
    surface->setVisible();
    // The point store adds every new point to it.
    if (app)
        app->SetPointSurface(surface);
}

void CQuorvexDoc::PrepareRawFile()
{
    CQuorvexApp* app = QVGetApp();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    if (m_files.IsCopyRawFile()) {
        const QString source = m_files.GetCopyRawFile(1);
        const QFileInfo src(source);
        const QString folder = QDir::cleanPath(m_files.GetProjectFile(1));
        if (QDir::cleanPath(src.absolutePath()) != folder) {
            const QString target = m_files.GetProjectFile(1) + src.fileName();
            // Never over a file of the same name; and the project switches
            // only to a raw file that was really copied.
            const bool copied = !QFileInfo::exists(target) && QFile::copy(source, target);
            if (copied) {
                m_files.SetRawFile(src.fileName());
                SaveProjectIni();
            } else {
                ShowMessage(CLoadStr(TextRawTitle), CLoadStr(TextRawNotCopied) + source);
            }
        }
    } else if (m_files.GetRawFile(1) != m_rawAtOpen && CProjectFiles::IsFileExist(m_rawAtOpen)) {
        if (!raw->OpenForJob(m_rawAtOpen, 1)) {
            ShowMessage(CLoadStr(TextRawTitle), CLoadStr(TextRawNotOpened) + m_rawAtOpen + u'.');
            return;
        }
    }
    const int mode = m_files.GetRawCalculate() ? (m_files.GetRawOverwrite() ? 3 : 2) : 1;
    const QString path = m_files.GetRawFile(1);
    if (!path.isEmpty()) {
        raw->SetEnciphered(m_files.GetRawEncrypt() == CProjectFiles::RawEnciphered);
        if (!raw->OpenForJob(path, mode))
            ShowMessage(CLoadStr(TextRawTitle), CLoadStr(TextRawNotOpened) + path + u'.');
    }
    if (CT2DialogBar* bar = QVGetInstrumentBar())
        bar->Refresh(nullptr);
}

void CQuorvexDoc::DesignDocGoing()
{
    // The parcels list and bar hold objects of the document.
    CQuorvexApp* app = QVGetApp();
    if (CMainFrame* frame = app && m_pLXDoc ? app->GetMainFrame() : nullptr)
        frame->OnDesignDocGone();
}

void CQuorvexDoc::ResetDesignDoc()
{
    // The point surface belongs to the design document that goes.
    if (CQuorvexApp* app = QVGetApp()) {
        app->SetPointSurface(nullptr);
        app->SetActiveSurface(nullptr);
    }
    DesignDocGoing();
    delete m_pLXDoc;
    m_pLXDoc = nullptr;
    CreateLXDoc();
}

Object* CQuorvexDoc::SetWorkAreaObject(Object* object)
{
    Object* previous = m_workArea;
    if (!previous && !object)
        return nullptr;
    m_workArea = object;
    if (auto* old = dynamic_cast<AlignmentQV*>(previous); old && old != object) {
        old->DrawWorkArea(0);
        old->DrawStationLabels(1);
    }
    if (auto* alignment = dynamic_cast<AlignmentQV*>(object))
        alignment->DrawWorkArea(1);
    // The bar's alignment page follows the work area, while there is a
    // main window to show it.
    if (CObservationToolbar* bar = QVGetObservationToolbar(); bar && QVGetMainFrame())
        bar->SelectDisplayItem(dynamic_cast<AlignmentQV*>(object) ? 1 : 0);
    return previous;
}

CScanParameters* CQuorvexDoc::GetScanParameters()
{
    if (!m_scanParameters)
        m_scanParameters = std::make_unique<CScanParameters>();
    return m_scanParameters.get();
}

void CQuorvexDoc::DeleteContents()
{
    CQuorvexApp* app = QVGetApp();
    // Averagers point at the job's points, which go with the contents (a
    // manager not made yet has none).
    if (CCoordAv_CollectionManager* averaging = CCoordAv_CollectionManager::Current())
        averaging->RemoveAll();
    if (StkManager* stake = app ? static_cast<StkManager*>(app->StakeManagerIfMade()) : nullptr) {
        stake->StakeToSurface = 0;
        // Its alignment and line go with the contents; so do the road
        // settings' alignment and line.
        stake->GetRefLineLogic()->SetAlignment(nullptr, nullptr, nullptr);
        if (CRoadDialogsOwned* roads = stake->GetRoadDialogsIfMade())
            roads->ResetSettings();
    }
    // The onboard builds have no automatic layout; their scan settings go
    // in its place, so that the next project starts from the defaults. The
    // layout engine's records point at the station and shots of this project.
    if (BuildProfile::IsOnboard())
        m_scanParameters.reset();
    else if (CAutoLocator* engine = app ? app->AutoLocatorIfMade() : nullptr)
        engine->Reset();
    // The tree points at surfaces that go with the contents; so do the
    // engine's surfaces.
    if (app && app->m_pSurfaceMgrDlg)
        app->m_pSurfaceMgrDlg->Reset();
    twClearManager();
    // The layer tree points at the drawings and documents that go next.
    if (app && app->m_pBackGndMgrDlg)
        app->m_pBackGndMgrDlg->ClearTree();
    if (m_background)
        m_background->RemoveAll();
    m_unloadedLayers.clear();
    m_layers.Clear();
    m_files.InitProjectFiles();
    m_rawAtOpen.clear();
    if (app && app->GetDuzStat())
        app->GetDuzStat()->Job = DuzJobInfo();
    Grid() = ProjectGrid();
    if (app) {
        app->SetActiveSurface(nullptr);
        if (app->GetUtility()->GetPointFinder() == m_pPnts)
            app->GetUtility()->SetPointFinder(nullptr);
    }
    // The point group and its database go with the project, the figures
    // through its points first.
    if (m_pFigures)
        m_pFigures->Close();
    ForgetSetupPoints();
    if (m_pPnts)
        m_pPnts->SetPointGroup(nullptr);
    // The work area goes before the design document that holds it.
    SetWorkAreaObject(nullptr);
    ResetDesignDoc();
    m_selected = nullptr;
    delete m_pStakingList;
    m_pStakingList = nullptr;
    if (m_pPnts)
        m_pPnts->SetStakingList(nullptr);
    delete m_pDxf;
    m_pDxf = nullptr;
    // The library's entries point at the features, so both are emptied.
    if (m_pAutomap)
        m_pAutomap->Clear();
    if (m_pFeatDoc)
        m_pFeatDoc->ResetContents();
    delete m_pGroupCodes;
    m_pGroupCodes = nullptr;
    m_featureDb.reset();
    m_lock.reset();
    CQVBaseDoc::DeleteContents();
}
