/*
 * Builds, starts and takes down the application object, which owns the drivers, the scene, the
 * settings and the shared dialogs. The constructor makes what must exist before any window, and
 * InitInstance then adds drivers, settings and the main window in an order that matters. StartUp
 * runs later, from a message of the frame, and raises ReadyFlag only when the start ends with a
 * project. The exit command, a close request and an end request meet in ShutDown; ExitInstance and
 * the destructor then delete what is owned through DeleteOwned. The short methods towards the end
 * look up points, design objects, folders and help.
 */
#include "app/QuorvexApp.h"
#include "app/AppHosts.h"
#include "app/AppAdminHost.h"
#include "app/AppBackgroundHost.h"
#include "app/AppMapBarsHost.h"
#include "app/AppOffsetBarsHost.h"
#include "app/AppSettingsHost.h"
#include "app/AppSetupBarsHost.h"
#include "app/AppStakeBarHost.h"
#include "app/AppSurfaceDialogsHost.h"
#include "stakeout/StakeListDlg.h"
#include "stakeout/bar/StakeHgtDlg.h"
#include "view/background/BackGndMgrDlg.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "design/surface/dialogs/SurfaceVolumeDlg.h"
#include "cogo/AreaCalcDlg.h"
#include "cogo/TriangleDlg.h"
#include "cogo/FindDlg.h"
#include "cogo/PageRotTrans.h"
#include "job/automap/DlgAutomapList.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QFileInfo>

#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "frame/ScreenScale.h"
#include "app/QuorvexDoc.h"
#include "app/QuorvexView.h"
#include "messages/RegisteredMessages.h"
#include "app/project/ProjectList.h"
#include "coordsys/GeoCoordSys.h"
#include "coordsys/Transform.h"
#include "design/LXDocQV.h"
#include "gnss/config/GPSConfigSettings.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "link/CGPSSerial.h"
#include "measure/CoordAvCollectionManager.h"
#include "menus/MenuApp.h"
#include "onboard/startup/OnboardStartup.h"
#include "platform/graphics/HDB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Dialog.h"
#include "platform/resources/ResourceModule.h"
#include "platform/shell/Shell.h"
#include "platform/surface/TwSurface.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/HWAcceleration.h"
#include "platform/win/NamedObjects.h"
#include "platform/win/Registry.h"
#include "platform/win/WinBase.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StkManager.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"
#include "totalstation/T2.h"
#include "totalstation/choice/InstProfDlg.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"
#include "view/CHoopsAccess.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

// Set by the constructor and cleared by the destructor, so QVGetApp answers null outside the life
// of an application object.
CQuorvexApp* g_theApp = nullptr;

const QString kAppKey = QStringLiteral("SOFTWARE\\Varnholt Software, Inc.\\Quorvex");

// Deletes an owned object once, clears its pointer and records the deletion.
template <class T>
void Release(T*& p, const char* what)
{
    if (!p)
        return;
    delete p;
    p = nullptr;
    CQuorvexApp::DeletionLog().append(QString::fromLatin1(what));
}

// The install location is what precedes the first "/Programs/" of the
// program folder, with its separator kept; empty when there is none.
QString InstallLocation(QString folder)
{
    // The separator is added first so that a folder ending in "Programs" itself is found too.
    // "/opt/Programs" becomes "/opt/Programs/", the match is at 4, and the first 5 characters,
    // "/opt/", are returned.
    if (!folder.endsWith('/'))
        folder += '/';
    const int at = folder.indexOf(QStringLiteral("/Programs/"));
    return at < 0 ? QString() : folder.left(at + 1);
}

} // namespace

CQuorvexApp* QVGetApp()
{
    return g_theApp;
}

QStringList& CQuorvexApp::DeletionLog()
{
    static QStringList log;
    return log;
}

CQuorvexApp::CQuorvexApp()
{
    // Set before anything else is made, so code reached from the constructors and host installers
    // below already finds this object through QVGetApp.
    g_theApp = this;
    StartTicks = GetTickCount();
    QvMessages(); // every message number exists before the first window
    m_pModel = new NDCModel();
    // The adapter is given the model, so the model has to be made first.
    m_pHoopsAccess = new CHoopsAccess(m_pModel);
    SetHoopsAccessBase(m_pHoopsAccess); // where the design objects draw
    m_pMenuApp = new CMenuApp();
    m_pRawFile = new CTDSRaw();
    // The screens below the application reach it through these from the start.
    InstallAdminHost(this);
    InstallBackgroundHost(this);
    InstallSurfaceDialogsHost(this);
    InstallOffsetBarsHost(this);
    InstallSetupBarsHost(this);
    InstallMapBarsHost(this);
    InstallStakeBarApp(this);
    InstallSettingsHost(this);
    m_pRawFile->SetWriteFailureNotice([this](const QString& path, const QString& why) {
        // Path and reason are captured by value because a queued call runs after the writing
        // thread has left this function.
        auto tell = [this, path, why] {
            CPrompt(GetProductTitle())
                .ShowMessage(QStringLiteral("The raw file %1 could not be written: %2.\r\n\r\nObservations and points "
                                            "are not recorded in it until this is mended.")
                                 .arg(path, why));
        };
        // Records are also written by the receiver's threads; the message
        // belongs to the screen's.
        if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
            QMetaObject::invokeMethod(QCoreApplication::instance(), tell, Qt::QueuedConnection);
        else
            tell();
    });
}

// Works as the second half of the clean-up: DeleteOwned covers what ExitInstance normally deletes,
// and the rest is kept until here because code may still ask for settings, units or texts while
// the owned objects go.
CQuorvexApp::~CQuorvexApp()
{
    // The next program object in this process starts from the unscaled font.
    screenscale::RestoreFont();
    // Anything the exit routine did not reach (InitInstance failed early and
    // the loop never ran) still goes before the destructor's own list.
    DeleteOwned();
    Release(m_pSettingsDlg, "settings dialog");
    Release(m_pRawFile, "raw file");
    if (m_pUtility) {
        // The member is not declared with its concrete class, so the cast is what makes the right
        // destructor run. DeleteOwned does the same for the observation controller and the stake
        // manager.
        delete static_cast<CSurveyUtility*>(m_pUtility);
        m_pUtility = nullptr;
        DeletionLog().append("unit service");
    }
    if (m_translationModule) {
        m_translationModule.reset();
        DeletionLog().append("translation module");
    }
    if (m_resourceModule) {
        m_resourceModule.reset();
        DeletionLog().append("resource module");
    }
    Release(m_pCoordSysList, "coordinate-system list");
    Release(m_pAutoLocator, "automatic layout engine");
    Release(m_pSettingsXml, "settings store");
    Release(m_pCoordAverager, "coordinate-averaging manager");
    Release(m_pMenuApp, "menu tree");
    // If another application object has been made since, the hosts and the global pointer are its
    // own and must stay. Otherwise the hosts are removed in the reverse of the order in which the
    // constructor installed them.
    if (g_theApp == this) {
        RemoveSettingsHost();
        RemoveStakeBarApp();
        RemoveMapBarsHost();
        RemoveSetupBarsHost();
        RemoveOffsetBarsHost();
        RemoveSurfaceDialogsHost();
        RemoveBackgroundHost();
        RemoveAdminHost();
        g_theApp = nullptr;
    }
}

// May run twice, from ExitInstance and again from the destructor. Each deletion therefore tests
// its pointer and clears it afterwards, which makes the second pass do nothing and keeps the
// deletion log free of repeats. A new member deleted here has to follow the same pattern.
void CQuorvexApp::DeleteOwned()
{
    Release(m_pT2, "total-station driver");
    if (m_pG2)
        m_pG2->Disconnect(1, 0); // a run ended without ShutDown still stops the receiver
    // The settings store outlives the GNSS manager but holds two sections that come from it. They
    // are unregistered while the manager still exists, or the store would be left with pointers to
    // deleted objects.
    if (m_pG2 && m_pSettingsXml) {
        m_pSettingsXml->UnregisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName));
        m_pSettingsXml->UnregisterSection(QString::fromLatin1(CGPSProfilesSection::Name()));
    }
    Release(m_pG2, "GNSS manager");
    Release(m_pTransform, "transformation");
    if (m_pRotTransPage) {
        // Modeless windows are taken down before their objects are deleted. The same two steps, in
        // the same order, are used for the other modeless dialogs below.
        m_pRotTransPage->DestroyModeless();
        delete m_pRotTransPage;
        m_pRotTransPage = nullptr;
        DeletionLog().append("rotate-translate page");
    }
    if (m_pAreaCalcDlg) {
        m_pAreaCalcDlg->DestroyModeless();
        delete m_pAreaCalcDlg;
        m_pAreaCalcDlg = nullptr;
        DeletionLog().append("area calculation");
    }
    if (m_pTriangleDlg) {
        m_pTriangleDlg->DestroyModeless();
        delete m_pTriangleDlg;
        m_pTriangleDlg = nullptr;
        DeletionLog().append("triangle");
    }
    if (m_automapDlg) {
        m_automapDlg.reset();
        DeletionLog().append("automap library");
    }
    if (m_pStakeListDlg) {
        m_pStakeListDlg->DestroyModeless();
        delete m_pStakeListDlg;
        m_pStakeListDlg = nullptr;
        DeletionLog().append("stake list");
    }
    if (m_pStakeHgtDlg) {
        m_pStakeHgtDlg->DestroyModeless();
        delete m_pStakeHgtDlg;
        m_pStakeHgtDlg = nullptr;
        DeletionLog().append("stake height");
    }
    Release(m_pKeyMap, "key map");
    if (m_pTraverseCtrl) {
        delete static_cast<TraverseCtrl*>(m_pTraverseCtrl);
        m_pTraverseCtrl = nullptr;
        DeletionLog().append("observation controller");
    }
    if (m_pFindDlg) {
        m_pFindDlg->DestroyWindow();
        delete m_pFindDlg;
        m_pFindDlg = nullptr;
        DeletionLog().append("find dialog");
    }
    Release(m_pWaitDlg, "wait dialog");
    if (m_pSurfaceMgrDlg) {
        m_pSurfaceMgrDlg->DestroyModeless();
        delete m_pSurfaceMgrDlg;
        m_pSurfaceMgrDlg = nullptr;
        DeletionLog().append("surface manager");
    }
    if (m_pSurfaceVolumeDlg) {
        m_pSurfaceVolumeDlg->DestroyModeless();
        delete m_pSurfaceVolumeDlg;
        m_pSurfaceVolumeDlg = nullptr;
        DeletionLog().append("surface volume");
    }
    if (m_pBackGndMgrDlg) {
        m_pBackGndMgrDlg->ClearTree();
        delete m_pBackGndMgrDlg;
        m_pBackGndMgrDlg = nullptr;
        DeletionLog().append("background manager");
    }
    if (m_pStakeManager) {
        delete static_cast<StkManager*>(m_pStakeManager);
        m_pStakeManager = nullptr;
        DeletionLog().append("stake manager");
    }
    // The view goes before the model it shows, and the graphics database follows both.
    Release(m_pView, "graphics view");
    Release(m_pModel, "scene model");
    Release(m_pHdb, "graphics database");
    // Design objects draw through this global pointer, so it is cleared before the adapter behind
    // it is deleted.
    SetHoopsAccessBase(nullptr);
    Release(m_pHoopsAccess, "graphics access adapter");
}

int CQuorvexApp::ExitInstance()
{
    if (BuildProfile::IsOnboard())
        onboard::BeforeExit();
    // Done before the deletions, so the worker has ended by the time the drivers and dialogs go.
    JoinInstrumentFlagWorker();
    DeleteOwned();
    // Given up only after the owned objects are gone; a second program started in the meantime is
    // still turned away.
    m_instanceGuard.reset();
    return CQVBaseApp::ExitInstance();
}

BOOL CQuorvexApp::InitInstance()
{
    CQVBaseApp::InitInstance();

    ProgramFolder = ::GetProgramFolder();
    // GetProjectsFolder takes the parent of this folder, and Qt reports the parent of
    // "/opt/Programs/" as "/opt/Programs" instead of "/opt". The length test keeps a bare "/" from
    // being emptied.
    while (ProgramFolder.size() > 1 && ProgramFolder.endsWith('/'))
        ProgramFolder.chop(1);

    if (BuildProfile::IsOnboard())
        onboard::InstallVariants(); // before the driver that owns them
    m_pT2 = new T2();
    // The instrument-mounted builds reach their instrument through its local
    // service rather than a serial port.
    m_pT2->SetLocalLink(BuildProfile::IsOnboard() ? 1 : 0);

    GetHiDpi()->InitScaling(ScreenWidth, ScreenHeight);
    InitButtonFonts();

    // Has to come before the first CLoadStr below, since message texts are read from the modules
    // loaded here.
    if (!LoadLanguageResources())
        return FALSE;

    if (!CheckFileVersions(1))
        return FALSE;

    // Checked before the running status is written and before leftovers are removed. A second
    // instance that got that far would overwrite the saved keyboard setting and could delete a
    // temporary file the first one is still saving to.
    m_instanceGuard = std::make_unique<CSingleInstanceGuard>(QStringLiteral("AppAlreadyRunningQV"));
    if (m_instanceGuard->AlreadyExists()) {
        AfxMessageBox(CLoadStr(21985), MB_OK | MB_ICONWARNING, GetProductTitle());
        m_instanceGuard.reset();
        return FALSE;
    }

    SetRunningStatus(1);
    if (BuildProfile::IsOnboard())
        EnableHardwareAcceleration(); // a missing effect does not matter
    // Only this instance saves here, so any temporary is a killed save's.
    qvfile::RemoveSaveLeftovers(ProgramFolder);

    // The instrument-mounted builds offer fewer receiver models.
    G2SetOnboardCatalogue(BuildProfile::IsOnboard());
    m_pG2 = new G2();
    m_pTransform = new CTransform();
    m_pKeyMap = new CKeyMapDlg();
    m_pHdb = new HDB();

    GetTraverseCtrl()->Init();

    GetSettingsXml(); // reads Settings.xml and sets the instrument type
    // Both sections come from the GNSS manager, so it must exist by now; DeleteOwned takes them
    // out again.
    m_pSettingsXml->RegisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName),
                                    &m_pG2->GetCorrectionServers());
    m_pSettingsXml->RegisterSection(QString::fromLatin1(CGPSProfilesSection::Name()),
                                    m_pG2->GetConfig().GetSettingsSection(m_pSettingsXml));
    LoadSettings();
    // Picks the profile by instrument type, so it must stay after the steps that read the
    // settings.
    m_pG2->GetConfig().LoadSelectedProfile(InstrumentType);
    if (m_pG2->GetConfig().TakeLegacySecretCount() > 0)
        AfxMessageBox(QStringLiteral("Some GNSS passwords, PINs or PUKs were stored in a protected form that "
                                     "cannot be opened here. Enter them again in the GNSS profiles."),
                      MB_OK | MB_ICONWARNING, GetProductTitle());
    CGPSSerial::SetTraceSetting(TraceLog);
    CheckFontSizes();
    ApplyDisplayTheme();

    // The template gets functions that make the document, frame and view, not the objects
    // themselves. Nothing is built until OnFileNew below uses the template.
    AddDocTemplate(new CSingleDocTemplate(
        12, [] { return new CQuorvexDoc(); }, [] { return new CMainFrame(); }, [] { return new CQuorvexView(); }));

    // Colour scheme and bitmap loader are both in place before Init. The loader keeps a pointer to
    // this object, which holds because the application owns the model and deletes it first.
    m_pModel->SetMapColourScheme(MapColourScheme);
    // Work-area markers are images of the resource module.
    m_pModel->SetBitmapLoader([this](int id) { return LoadAppBitmap(id); });
    m_pModel->Init();

    OnFileNew();
    // OnFileNew reports nothing here, so a missing main frame is the sign that document, frame and
    // view could not be made; the start then fails.
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return FALSE;
    frame->SetTopoBarKind(LayoutStackMode);
    return TRUE;
}

// Returns 1 when the libraries match and also when nothing can be compared: the check is switched
// off, or the program has no version of its own. It returns 0 at the first library that differs,
// so the user sees at most one message, and only if show is set.
int CQuorvexApp::CheckFileVersions(int show)
{
    if (!CheckLanguageVersion)
        return 1;
    const QString own = GetExeVersion();
    if (own.isEmpty())
        return 1;
    for (const QString& lib : GetDllList()) {
        const QString v = GetDllVersion(lib);
        // A library that is missing or carries no version is passed over and does not stop the
        // start.
        if (v.isEmpty())
            continue;
        if (!CompareFileVersions(v, own)) {
            if (show) {
                AfxMessageBox(QStringLiteral("The version number \"%1\" of the application file \"%2\" does not match the "
                                             "application version number \"%3\".\r\n\r\nPlease re-install \"%4\".")
                                  .arg(v, lib, own, GetProductTitle()));
            }
            return 0;
        }
    }
    return 1;
}

// Called with 1 once at the start and with 0 from ShutDown. The calls belong together, because the
// first saves the keyboard setting that the second puts back.
int CQuorvexApp::SetRunningStatus(int running)
{
    // On the instrument the shell's task bar goes below the program, and the
    // input panel's word suggestions are left as the user has them.
    if (BuildProfile::IsOnboard())
        onboard::RefreshShellOnTop();
    // Failure to create or open the key is ignored; the program runs without the status entry.
    CRegistryKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, kAppKey)) {
        key.SetString(QStringLiteral("StatusRunning"), running == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
        key.SetString(QStringLiteral("InstallLoc"), InstallLocation(ProgramFolder));
    }
    if (BuildProfile::IsOnboard())
        return 1;
    CRegistryKey sip;
    if (sip.Open(HKEY_CURRENT_USER, QStringLiteral("ControlPanel\\Sip"))) {
        DWORD type = 0;
        QByteArray value;
        if (sip.GetValue(QStringLiteral("SuggWords"), &type, &value, 255) && !value.isEmpty()) {
            // Only the first byte is changed; type and remaining bytes go back as read. With a
            // stored byte of 1, the start saves 1 and writes 0, and the shut-down writes 1 again.
            // A second call with 1 in between would save the 0 and lose the user's choice.
            if (running == 1) {
                SavedSuggWords = static_cast<unsigned char>(value[0]);
                value[0] = 0;
            } else {
                value[0] = static_cast<char>(SavedSuggWords);
            }
            sip.SetValue(QStringLiteral("SuggWords"), type, value);
        }
    }
    return 1;
}

void CQuorvexApp::ApplyDisplayTheme()
{
    structAppColours& c = AppColours;
    // The instrument-mounted builds have one theme: the user's choice is reset to 0 and the whole
    // table is filled elsewhere, so nothing below applies to them.
    if (BuildProfile::IsOnboard()) {
        DisplayTheme = 0;
        onboard::FillSystemColours(c.Colour, MapColour == 1);
        return;
    }
    // COLORREF values hold blue, green and red from the high byte down, so 0xD8E9EC is red 0xEC,
    // green 0xE9, blue 0xD8. These starting values stand for theme 0 and for any number the switch
    // does not know.
    COLORREF first = 0xD8E9EC, seventh = 0xD8E9EC, eighth = 0xD8E9EC, ninth = 0x99A8AC, tenth = 0xFFFFFF;
    // The system's button shadow and highlight colours of the moment.
    const QPalette pal = QGuiApplication::palette();
    const COLORREF shadow = RefFromColor(pal.color(QPalette::Dark));
    const COLORREF highlight = RefFromColor(pal.color(QPalette::Light));
    switch (DisplayTheme) {
    case 1: first = 0xFFFFFF; seventh = 0xFFFFFF; eighth = 0xFFF5F5; ninth = shadow; tenth = shadow; break;
    case 2: first = 0x99A8AC; seventh = 0xD8E9EC; eighth = 0xCDD3D6; ninth = shadow; tenth = highlight; break;
    case 3: first = 0xDF967A; seventh = 0xF5E0D8; eighth = 0xFFFFFF; ninth = shadow; tenth = highlight; break;
    default: break;
    }
    c.Colour[0] = first;
    // Follows the map colour and not the theme: black when MapColour is 1, white otherwise.
    c.Colour[1] = MapColour == 1 ? 0 : 0xFFFFFF;
    c.Colour[2] = c.Colour[3] = c.Colour[4] = 0;
    c.Colour[5] = 0x28FFC0;
    c.Colour[6] = seventh;
    c.Colour[7] = eighth;
    c.Colour[8] = ninth;
    c.Colour[9] = tenth;
}

// Has three outcomes: a new project, an opened project, or a shut-down requested for later. Only
// the first two reach the end, where ReadyFlag and the view's ready state go up; until then both
// stay at 0, so other code can tell that the start is unfinished.
void CQuorvexApp::StartUp()
{
    ReadyFlag = 0;
    NDCView::SetReady(0);
    CInputPanel::Instance().Open();
    // The engine's settings last one run: every start begins at the defaults.
    ResetSurfaceSettings();
    if (TrayIconWnd != 0 && !BuildProfile::IsOnboard()) {
        if (CMainFrame* frame = GetMainFrame())
            frame->UpdateTrayEntry(HWND(TrayIconWnd), 2);
    }
    // Comes before the start dialog, so that opening a project below finds the instrument flag
    // already set and does not connect a second time.
    if (BuildProfile::IsOnboard())
        connectOnboardInstrument();
    CheckUserCoordSystems();
    // The frame runs the start-up from its own message, under which it must
    // not be destroyed: a start that ends in shut-down shuts down once that
    // message has been handled.
    auto shutDownSoon = [this] {
        // The zero timer fires from the event loop, after the current message. By then this object
        // may be gone, so its address is first compared with the current application and used only
        // if they match.
        QTimer::singleShot(0, qApp, [this] {
            if (QVGetApp() == this)
                ShutDown();
        });
    };
    // The language is asked for only when the flag is 1; declining the choice ends the program.
    if (FirstLoadLanguage == 1 && !ChooseLanguage()) {
        shutDownSoon();
        if (!BuildProfile::IsOnboard())
            CameraPresent = ReadCameraPresent();
        return;
    }
    // The dialog answers with a command number. Anything other than the new and open commands, a
    // cancel included, leads to shut-down.
    const int started = RunStartDialog(0);
    bool complete = false;
    if (started == int(ID_FILE_NEW)) {
        complete = true;
    } else if (started == int(ID_FILE_OPEN)) {
        // A project to go on with: its instrument, then its set-up. The
        // instrument on the controller was connected during the start.
        if (OnboardInstrument != 1)
            ConnectInstrument(nullptr, nullptr);
        TraverseCtrl* ctrl = GetTraverseCtrl();
        // Without a controller, the station is resumed just as when the assistant is switched off.
        if (ctrl && ctrl->GetUseAssistantOnOpen() == 1)
            PromptInitialSetup();
        else
            ResumeStationSetup(0, 0, 0);
        complete = true;
    } else {
        shutDownSoon();
    }
    if (!BuildProfile::IsOnboard())
        CameraPresent = ReadCameraPresent();
    if (!complete)
        return;
    // The deferred question comes while ReadyFlag is still 0, so the program does not count as
    // ready until it has been dealt with.
    askDeferredStationQuestion();
    ReadyFlag = 1;
    NDCView::SetReady(1);
    // A full redraw: the labels of the job's points are painted only over
    // the picture of one, and none ran while the start was not complete.
    if (NDCView* view = GetHoopsView())
        view->SafeUpdate(1);
    if (CMainFrame* frame = GetMainFrame())
        frame->Invalidate();
}

void CQuorvexApp::connectOnboardInstrument()
{
    // Raised before the connect and tested again after it, so the staking overrides go in only if
    // the flag still stands.
    OnboardInstrument = 1;
    onboard::InstrumentStart start;
    start.driver = GetT2();
    start.modelCode = BuildProfile::StartupModelCode();
    start.setInstrumentType = [this](int type) { InstrumentType = type; };
    onboard::PreconfigureInstrument(start);
    // A failed connect leaves the program running without an instrument;
    // the connect has told the user why.
    CInstProfDlg::ConnectInstrument(GetMainFrame(), 1);
    if (OnboardInstrument == 1)
        if (StkManager* stake = GetStakeManager())
            onboard::OverrideStaking(*stake);
}

// A missing key, a missing value and an empty value all count as no camera; otherwise the first
// byte decides.
int CQuorvexApp::ReadCameraPresent()
{
    CRegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, QStringLiteral("System\\State\\Hardware")))
        return 0;
    DWORD type = 0;
    QByteArray value;
    if (!key.GetValue(QStringLiteral("Camera"), &type, &value, 255) || value.isEmpty())
        return 0;
    return value[0] != 0 ? 1 : 0;
}

// Returns 1 once ShutDown has run and 0 when the user declines, in which case nothing has changed.
int CQuorvexApp::OnExitCommand()
{
    const int answer = AfxMessageBox(CLoadStr(19041).arg(GetProductTitle()), MB_YESNO | MB_ICONQUESTION, GetProductTitle());
    if (answer != IDYES)
        return 0;
    ShutDown();
    return 1;
}

void CQuorvexApp::ShutDown()
{
    // Closing the main window below can lead back here through OnMainWindowClosing, so the flag is
    // set before any work and makes later calls return at once. It is not cleared again in this
    // file's shut-down path.
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    BeginWaitCursor();
    ReadyFlag = 0;
    NDCView::SetReady(0);
    SetRunningStatus(0);
    CInputPanel::Instance().Close();
    if (CMainFrame* frame = GetMainFrame())
        frame->SetFullScreen(0);
    // Receiver and instrument are disconnected while their objects still exist; deleting them is
    // left to DeleteOwned. The settings are saved after that and before the window closes.
    if (m_pG2)
        m_pG2->Disconnect(1, 0);
    if (m_pT2)
        m_pT2->Disconnect();
    // The point database is a set of plain files closed with each project;
    // there is no engine-wide handle to close.
    SaveSettings();
    EndWaitCursor();
    // SendMessage returns only after the close has been handled, so the main window may be gone
    // when ShutDown returns. Nothing that needs it may be added after this call.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// Unlike the exit command, this asks no question.
void CQuorvexApp::OnEndRequest()
{
    ShutDown();
}

void CQuorvexApp::OnMainWindowClosing()
{
    if (!m_shuttingDown) {
        // A close request from the window system is the exit command.
        OnExitCommand();
        // The flag is still clear only if the user answered no. Returning without the base class
        // call then keeps the program open.
        if (!m_shuttingDown)
            return;
    }
    CQVBaseApp::OnMainWindowClosing();
}

void CQuorvexApp::CreateStakeManager()
{
    if (!m_pStakeManager)
        m_pStakeManager = new StkManager();
}

void CQuorvexApp::CreateTraverseCtrl()
{
    if (!m_pTraverseCtrl)
        m_pTraverseCtrl = new TraverseCtrl();
}

void CQuorvexApp::CreateUtility()
{
    if (!m_pUtility)
        m_pUtility = new CSurveyUtility();
}

// The cast holds because CreateStakeManager makes an object of exactly this class. The controller
// and the unit service have the same arrangement, so a change of class in a Create method needs
// the matching getter changed too.
StkManager* CQuorvexApp::GetStakeManager()
{
    return static_cast<StkManager*>(GetStakeManagerBase());
}

TraverseCtrl* CQuorvexApp::GetTraverseCtrl()
{
    return static_cast<TraverseCtrl*>(GetTraverseCtrlBase());
}

DuzStat* CQuorvexApp::GetDuzStat()
{
    TraverseCtrl* ctrl = GetTraverseCtrl();
    return ctrl ? ctrl->GetDuzStat() : nullptr;
}

CSurveyUtility* CQuorvexApp::GetUtility()
{
    return static_cast<CSurveyUtility*>(UtilBase());
}

// Null when there is no main window yet or it is of another class, which is why callers test the
// result.
CMainFrame* CQuorvexApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

CQuorvexDoc* CQuorvexApp::GetProjDoc() const
{
    // One cast, not two through the base's: the map asks for every point
    // an open draws.
    return dynamic_cast<CQuorvexDoc*>(GetTemplateDocument());
}

// A loaded translation takes precedence over the default texts; the result is null when neither
// module is loaded.
const CResourceModule* CQuorvexApp::GetResourceModule()
{
    return m_translationModule ? m_translationModule.get() : m_resourceModule.get();
}

const CResourceModule* CQuorvexApp::GetDefaultResourceModule()
{
    return m_resourceModule.get();
}

int CQuorvexApp::IsDefaultLanguage()
{
    return m_translationModule ? 0 : 1;
}

void CQuorvexApp::GetVersionText(QString& text)
{
    text = QStringLiteral(" ") + QStringLiteral("3.1.") + QStringLiteral("23.") + QStringLiteral("0");
}

// Returns 0 when the point is found and 1 when it is not, the reverse of FindPointOfPnt below. On
// failure out keeps its old content.
int CQuorvexApp::FindPointById(const QString& id, Pnt& out)
{
    CSvPnts* points = GetPoints();
    CgPoint* found = points ? points->FindPoint(id) : nullptr;
    if (!found)
        return 1;
    out = found->getPnt();
    return 0;
}

// Uses only the name in pnt for the search, then overwrites the whole point with the stored one.
// Returns 1 when found; otherwise pnt is unchanged.
int CQuorvexApp::FindPointOfPnt(Pnt& pnt)
{
    CSvPnts* points = GetPoints();
    CgPoint* found = points ? points->FindPoint(pnt.GetIdTxt()) : nullptr;
    if (!found)
        return 0;
    pnt = found->getPnt();
    return 1;
}

void* CQuorvexApp::FindDesignObject(const QString& key)
{
    LXDocQV* doc = GetLXDoc();
    return doc ? static_cast<void*>(doc->FindObject(key)) : nullptr;
}

int CQuorvexApp::IsLaserConnected()
{
    return (m_pT2 && m_pT2->IsLaserModel() && m_pT2->IsConnected()) ? 1 : 0;
}

int CQuorvexApp::GetPlatformCode()
{
    return BuildProfile::PlatformCode();
}

void CQuorvexApp::GetProjectsFolder(QString& out)
{
    // "/opt/Programs" gives "/opt/Projects/". For "/Programs" the parent is "/", which is replaced
    // by nothing so that the result is "/Projects/" and not "//Projects/".
    const QString parent = QFileInfo(ProgramFolder).path();
    out = (parent == "/" ? QString() : parent) + QStringLiteral("/Projects/");
}

QString CQuorvexApp::ProgramAutomapFile()
{
    // In the folder the projects really go to once the start has chosen
    // it: a program folder not named "Programs" keeps them itself, and
    // the folder beside it may not exist.
    QString folder = ProjectList::NormalFolder(DataPath);
    // Both branches must leave a trailing separator, because the file name is appended directly;
    // GetProjectsFolder already supplies one.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        GetProjectsFolder(folder);
    else if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("default.csv");
}

void CQuorvexApp::GetAutomapFile(QString& out, int wholePath)
{
    // Worked out once and then kept, so a later change of the data folder does not move it while
    // DefaultAutomap is set.
    if (DefaultAutomap.isEmpty())
        DefaultAutomap = ProgramAutomapFile();
    out = wholePath == 1 ? DefaultAutomap : QFileInfo(DefaultAutomap).fileName();
}

bool CQuorvexApp::IsPointIdRangeValid(const QString& minimum, const QString& maximum)
{
    return CPntNames::IsRangeValid(minimum, maximum);
}

// Sets both limits or neither: a refused pair leaves the old range in force, returns 0 and puts
// the reason in error if the caller gave one. An error text from an earlier call is cleared first.
int CQuorvexApp::SetPointIdRange(const QString& minimum, const QString& maximum, QString* error)
{
    if (error)
        error->clear();
    if (!IsPointIdRangeValid(minimum, maximum)) {
        if (error)
            *error = CLoadStr(28971);
        return 0;
    }
    PointIDRangeMin = minimum;
    PointIDRangeMax = maximum;
    return 1;
}

QString CQuorvexApp::GetJobCoordSysName()
{
    // An unknown name is replaced in the member itself, so the job keeps the substitute from then
    // on. An empty name is returned as it is.
    if (!JobCoordSysName.isEmpty() && !CGeoCoordSys::Exists(JobCoordSysName))
        JobCoordSysName = QStringLiteral("UTM83-11");
    return JobCoordSysName;
}

QString CQuorvexApp::FindHelpFolder()
{
    // Only a successful search is remembered; while no folder is found, each call looks again, so
    // a help folder added later is picked up.
    if (!HelpFolder.isEmpty())
        return HelpFolder;
    QString programFolder = ProgramFolder;
    if (!programFolder.endsWith('/'))
        programFolder += '/';
    // Tried in this order, with the program's own folder first.
    const QStringList patterns = {programFolder + "Help*", "/Varnholt/Help*", "/Varnholt Quorvex Help/Help*"};
    for (const QString& pattern : patterns) {
        // Used only to split the pattern: "/opt/Programs/Help*" gives the folder "/opt/Programs"
        // and the name filter "Help*". Matches are sorted by name, so "Help" is taken before
        // "Help2".
        const QFileInfo fi(pattern);
        const QDir dir(fi.path());
        const QStringList hits = dir.entryList({fi.fileName()}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!hits.isEmpty()) {
            HelpFolder = dir.filePath(hits.first()) + '/';
            break;
        }
    }
    return HelpFolder;
}
