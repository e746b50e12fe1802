#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/PageRotTrans.h"
#include "app/QuorvexDoc.h"
#include "app/project/DlgStart.h"
#include "coordsys/Transform.h"
#include "setup/bars/TopoToolbar1.h"
#include "ui/admin/AdminDlg.h"
#include "view/background/BackgroundManager.h"
#include <QScopeGuard>

#include "app/QuorvexView.h"
#include "app/project/ProjectList.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "design/LXDocQV.h"
#include "job/TDSRaw.h"
#include "menus/MenuApp.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/PageSettingsMisc.h"
#include "platform/win/AtomicFile.h"
#include "setup/TraverseCtrl.h"
#include "tools/lx/LXCollections.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

constexpr int TextNoProjectsFolder = 22025;

// The folder a fresh installation keeps its projects in: beside the
// "Programs" folder that holds the program, or the program folder itself.
// Empty when neither can be had.
QString ChooseDataFolder(const QString& programFolder, const QString& title)
{
    const QString program = ProjectList::NormalFolder(programFolder);
    // <root>/Programs or <root>/Programs/<program>: projects go to <root>/Projects.
    QString root;
    const QString tail = QStringLiteral("/Programs");
    if (program.endsWith(tail, Qt::CaseInsensitive))
        root = program.left(program.size() - tail.size());
    else if (QFileInfo(program).path().endsWith(tail, Qt::CaseInsensitive))
        root = QFileInfo(program).path().left(QFileInfo(program).path().size() - tail.size());
    else {
        CPrompt notice(title);
        notice.ShowNotice(CLoadStr(TextNoProjectsFolder));
        return QFileInfo(program).isDir() ? program : QString();
    }
    const QString projects = root + QStringLiteral("/Projects");
    if (!QDir().mkpath(projects))
        return QString();
    return projects;
}

// How long an open takes, for those who measure it (QT_LOGGING_RULES=
// "qv.open.info=true"): to the loaded project, and to the end of the map's
// first paint after it.
Q_LOGGING_CATEGORY(lcOpen, "qv.open", QtWarningMsg)

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget* map, const QElapsedTimer& since, qint64 loadedMs)
        : m_map(map), m_since(since), m_loadedMs(loadedMs)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::Paint && w && m_map && (w == m_map || m_map->isAncestorOf(w))) {
            qApp->removeEventFilter(this);
            // Once the paint, and whatever it set going, has been handled.
            QTimer::singleShot(0, qApp, [since = m_since, loaded = m_loadedMs] {
                qCInfo(lcOpen, "project open: %lld ms to the loaded project, %lld ms to the map's first paint",
                       loaded, since.elapsed());
            });
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_map;
    QElapsedTimer m_since;
    qint64 m_loadedMs;
};

} // namespace

int CQuorvexApp::RunStartDialog(int noRetry)
{
    NDCRedrawGuard redraws;
    const QString dataFolder = ProjectList::NormalFolder(DataPath);
    if (dataFolder.isEmpty() || !QFileInfo(dataFolder).isDir()) {
        const QString chosen = ChooseDataFolder(ProgramFolder, GetProductTitle());
        if (chosen.isEmpty())
            return 0;
        DataPath = chosen + u'/';
        SaveSettings();
    }

    // The services point into this program only while the start dialog runs.
    const auto restore = qScopeGuard([saved = newProjServices(), savedUnits = unitsPageServices()] {
        newProjServices() = saved;
        unitsPageServices() = savedUnits;
    });
    NewProjServices& services = newProjServices();
    services.coordSysList = [this] {
        const QStringList* list = GetCoordSysList();
        return list ? *list : QStringList();
    };
    services.defaultCoordSys = [this] { return GetDefaultCoordSysName(); };
    services.defaultVerticalMode = [this] { return int(DefaultGeoidType); };
    services.defaultVerticalModel = [this] { return GetDefaultVerticalModel(); };
    services.automapFileName = [this] {
        QString automap;
        GetAutomapFile(automap, 1);
        return automap;
    };
    services.fileDefaults = [this](CProjectFiles& files) {
        QString automap;
        GetAutomapFile(automap, 1);
        // The program's own template belongs to the installation: missing,
        // it is made empty rather than asked about, as the user never chose
        // it. A template the user chose and lost is still asked about.
        if (automap == ProgramAutomapFile() && !QFileInfo::exists(automap)
            && QFileInfo(QFileInfo(automap).path()).isDir()) {
            QString why;
            if (!qvfile::WriteFileAtomically(automap, QByteArray(CQuorvexDoc::AutomapHeader), &why))
                qWarning("automap template %s not made: %s", qPrintable(automap), qPrintable(why));
        }
        files.SetRawEncrypt(DefaultRawEncrypt == CProjectFiles::RawEnciphered ? CProjectFiles::RawEnciphered
                                                                               : CProjectFiles::RawPlain);
        files.SetAutomapTemplateFile(automap);
    };
    services.programUnits = [this]() -> const CSurveyUtility* { return GetUtility(); };
    services.programStat = [this] { return GetDuzStat(); };
    // The engine's units page reads and sets this program's units.
    UnitsPageServices& units = unitsPageServices();
    units.programUnits = [this]() -> CSurveyUtilityBase* { return GetUtility(); };
    units.saveSettings = [this] { SaveSettings(); };
    units.rawFile = [this] { return GetRawFile(); };
    CNewProjEngine engine;
    for (;;) {
        CDlgStart dlg;
        dlg.SetDataFolder(GetDataPath());
        dlg.SetProjectName(RecentProject);
        CDlgStart::Hooks hooks;
        hooks.openProjectName = [this] {
            CQuorvexDoc* doc = GetProjDoc();
            return doc ? doc->GetProjectName() : QString();
        };
        hooks.editOpenProjectFiles = [this] {
            CQuorvexDoc* doc = GetProjDoc();
            return doc && doc->EditProjectFiles() ? 1 : 0;
        };
        hooks.setEditFilesOnOpen = [this](int v) { SetEditFilesOnOpen(v); };
        hooks.runAdmin = [] {
            CAdminDlg admin;
            admin.DoModal();
        };
        hooks.closeOpenProject = [this] {
            if (CSingleDocTemplate* tpl = GetDocTemplate())
                tpl->OpenDocumentFile(QString(), TRUE);
        };
        hooks.clearMenuPages = [this] {
            if (m_pMenuApp)
                m_pMenuApp->ClearPages();
        };
        dlg.SetHooks(hooks);
        const int result = dlg.Run(&engine, 0);
        if (CMainFrame* frame = GetMainFrame())
            frame->RestoreFullScreen();

        if (result == int(ID_FILE_NEW) || result == int(ID_FILE_OPEN)) {
            if (ProjectList::NormalFolder(dlg.GetDataFolder()) != ProjectList::NormalFolder(DataPath)) {
                DataPath = ProjectList::NormalFolder(dlg.GetDataFolder()) + u'/';
                SaveSettings();
            }
            RecentProject = dlg.GetProjectName();
            GetTraverseCtrl()->Init();
            SaveSettings();
            if (result == int(ID_FILE_NEW)) {
                if (CreateNewProject(&engine))
                    return int(ID_FILE_NEW);
            } else if (OpenProject(ProjectList::NormalFolder(dlg.GetProjectPath()))) {
                return int(ID_FILE_OPEN);
            }
        } else {
            return 0;
        }
        if (noRetry == 1)
            return 0;
    }
}

int CQuorvexApp::OpenProject(const QString& path)
{
    // The undo of a point transformation lets messages through; the
    // project it writes to stays until it ends.
    if (m_pRotTransPage && m_pRotTransPage->IsBusy())
        return 0;
    ProjectJustOpened = 1;
    CSurveyUtility* u = GetUtility();
    u->SetRefractionCurvature(u->GetRefractionCurvature(1), 0);
    u->SetScale(u->GetScale(1), 0);
    u->SetDirection(u->GetDirection(1), 0);
    u->SetUnitLen(u->GetUnitLen(1), 0);
    u->SetUnitAng(u->GetUnitAng(1), 0);
    CSingleDocTemplate* tpl = GetDocTemplate();
    if (!tpl)
        return 0;
    QElapsedTimer took;
    took.start();
    if (tpl->OpenDocumentFile(path, TRUE)) {
        PrepareViews(nullptr);
        CMainFrame* frame = GetMainFrame();
        CQuorvexView* view = frame ? frame->GetView() : nullptr;
        if (lcOpen().isInfoEnabled() && view && view->GetWidget())
            new FirstPaintWatch(view->GetWidget(), took, took.elapsed());
        return 1;
    }
    tpl->OpenDocumentFile(QString(), TRUE);
    return 0;
}

int CQuorvexApp::CreateNewProject(CNewProjEngine* engine)
{
    CSingleDocTemplate* tpl = GetDocTemplate();
    if (!tpl || !engine || (m_pRotTransPage && m_pRotTransPage->IsBusy()))
        return 0;
    tpl->OpenDocumentFile(QString(), TRUE);
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || !doc->CreateProject(engine)) {
        tpl->OpenDocumentFile(QString(), TRUE);
        return 0;
    }
    // A new project starts without a local transformation.
    if (CTransform* t = GetTransform())
        t->Reset(0, 0);
    if (TraverseCtrl* ctrl = GetTraverseCtrl())
        ctrl->ResetNextPointId();
    PrepareViews(engine);
    // Without the coordinate-system host (a program started without its
    // hosts) there is no conversion or settings store to apply the choice to.
    if (coordSysDlgServices().loadJobSystem)
        engine->ApplyCoordSys();
    // A new project is offered the set-up again, once: the menu page the
    // assistant opens and the set-up dialogs mark it offered.
    SetupMenuPage = 0;
    SetupOffered = 0;
    if (TraverseCtrl* ctrl = GetTraverseCtrl(); ctrl && ctrl->GetUseAssistantOnOpen() == 1)
        PromptInitialSetup();
    return 1;
}

void CQuorvexApp::PrepareViews(CNewProjEngine*)
{
    NDCRedrawGuard redraws;
    if (CTDSRaw* raw = GetRawFile(); raw && !raw->GetPath().isEmpty()) {
        CSurveyUtility* u = GetUtility();
        raw->WriteJobHeader(1);
        raw->WriteModeRecord(u->GetDirection(0), u->GetUnitLen(0), u->GetUnitAng(0), u->GetScale(0),
                             u->GetRefractionCurvature(0));
    }
    if (NDCView* view = GetHoopsView()) {
        view->ResetStakeOverlay();
        view->ReplaceOperator(nullptr);
    }
    // The set-up is drawn again on the new project's map.
    if (TraverseCtrl* ctrl = GetTraverseCtrl())
        ctrl->DrawSetup();
    LineMode = 0;
    ProjectShown = 1;
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->UpdateToolbars(1);
    // The topo bar starts the new job with no code and its next point ID.
    SetCurrentCode(QString());
    if (auto* topo = frame ? dynamic_cast<CTopoToolbar1*>(frame->GetBar(FrameBar::Topo1)) : nullptr)
        topo->CreateControls();
    // The topo bar's further start commands (2343, 2268, 1761) are not sent:
    // no handler of the bar or of the line command bar acts on them.
    if (CQuorvexView* window = frame ? frame->GetView() : nullptr)
        window->ResetView();
}

QString CQuorvexApp::GetUserXmlPath(int full)
{
    CQuorvexDoc* doc = GetProjDoc();
    return doc ? doc->GetUserXmlPath(full) : QString();
}

int CQuorvexApp::CollectDesignObjects(QList<Object*>* list, Object* wanted)
{
    if (!list)
        return -1;
    int found = -1;
    auto take = [&](Object* o) {
        if (!o)
            return;
        list->append(o);
        if (o == wanted)
            found = int(list->size()) - 1;
    };
    auto walk = [&](Object* collection) {
        if (auto* byName = dynamic_cast<LXMapCollection*>(collection)) {
            for (auto it = byName->map().constBegin(); it != byName->map().constEnd(); ++it)
                take(it.value());
        } else if (auto* inOrder = dynamic_cast<LXListCollection*>(collection)) {
            for (Object* o : inOrder->list())
                take(o);
        }
    };
    CQuorvexDoc* doc = GetProjDoc();
    // The job's design first, then each background document in load order.
    QList<LXDocQV*> designs;
    if (LXDocQV* design = doc ? doc->GetDesignDoc() : nullptr)
        designs.append(design);
    if (CBackgroundManager* background = doc ? doc->GetBackgroundManager() : nullptr)
        for (int i = 0; i < background->GetDocCount(); ++i)
            designs.append(background->GetDocAt(unsigned(i)));
    for (LXDocQV* design : designs) {
        for (Object* c : {static_cast<Object*>(design->GetAlignmentsCollection()), static_cast<Object*>(design->GetGradeModelCollection()),
                          static_cast<Object*>(design->GetSurfacesCollection()), static_cast<Object*>(design->GetPlanFeaturesCollection()),
                          static_cast<Object*>(design->GetParcelsCollection()), static_cast<Object*>(design->GetCgPointsCollection())})
            walk(c);
    }
    return found;
}

CWaitChannel& CQuorvexApp::WaitChannel()
{
    std::call_once(m_waitChannelMade, [this] { m_waitChannel = std::make_unique<CWaitChannel>(); });
    return *m_waitChannel;
}

bool CQuorvexApp::RunWaitDialog(const QString& title, const QString& statusText)
{
    return WaitChannel().RunWaitDialog(title, statusText);
}

void CQuorvexApp::SetWaitText(const QString& text)
{
    WaitChannel().SetWaitText(text);
}

void CQuorvexApp::SetWaitError(const QString& text)
{
    WaitChannel().SetWaitError(text);
}

void CQuorvexApp::SetWaitNotice(const QString& text)
{
    WaitChannel().SetWaitNotice(text);
}

void CQuorvexApp::EndWait(const QString& errorText)
{
    WaitChannel().EndWait(errorText);
}
