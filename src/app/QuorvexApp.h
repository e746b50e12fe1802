#pragma once

#include <QString>
#include <atomic>
#include <QMap>
#include <QStringList>
#include <memory>
#include <mutex>

#include "coordsys/GeoidChoice.h"
#include "exchange/dxfexport/DxfExportSettings.h"
#include "tools/base/QVBaseApp.h"
#include "tools/Pnt.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/WaitChannel.h"

class CQuorvexDoc;
class CMainFrame;
class CResourceModule;
class CSingleInstanceGuard;
class NDCModel;
class NDCView;
class CHoopsAccess;
class HDB;
class CMenuApp;
class CTDSRaw;
class T2;
class G2;
class CTransform;
class CKeyMapDlg;
class StkManager;
class TraverseCtrl;
class CSurveyUtility;
class CCoordAv_CollectionManager;
class CAutoLocator;
class CDialog;
class CNewProjEngine;
class CSettingsXML;
class CgPoint;
class CSvPnts;
class LXDocQV;
class CGroupCodeEngine;
class CXGToolbar;
class CSettingsDlg;
class CInstProfDlg;
class CProgressWnd;
// Objects of other subsystems, made on first use by the accessors below.
class CEdFcfDoc;
class CFeatureDB;
class CFigures;
class COffsets;
class CPageRotTrans;
class CAreaCalcDlg;
class CTriangleDlg;
class CFindDlg;
class CSurfaceMgrDlg;
class CSurfaceVolumeDlg;
class CBackGndMgrDlg;
class CStakeHgtDlg;
class CStakeListDlg;
class CDlgAutomapList;
class Object;
class FeatureControl;


// The program's one application object: makes, keeps and deletes every
// program-wide object and answers the tools library's callbacks.
class CQuorvexApp : public CQVBaseApp
{
public:
    // The memory line's texts, one per choice of the memory-status setting.
    enum MemoryTexts
    {
        TextMemoryUsed = 96170,
        TextMemoryReserved = 96171,
        TextMemoryRemaining = 96172,
    };

    CQuorvexApp();
    ~CQuorvexApp() override;

    // Framework life.
    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnMainWindowClosing() override;
    // A termination request: ShutDown without the question.
    void OnEndRequest() override;

    // Start-up and shut-down.
    void StartUp();
    int SetRunningStatus(int running);
    void ApplyDisplayTheme();
    int OnExitCommand();
    // Back to the main menu page and show it.
    void GoMenuHome();
    void ShutDown();
    int CheckFileVersions(int show);
    int ReadCameraPresent();
    // The onboard start's instrument: reset, then connected over the local link.
    void connectOnboardInstrument();
    int IsReady() const { return ReadyFlag; }
    bool IsShuttingDown() const { return m_shuttingDown; }

    // Factory callbacks.
    void CreateStakeManager() override;
    void CreateTraverseCtrl() override;
    void CreateUtility() override;

    // Callbacks of the tools library.
    int IsLargeFont() override { return LargeFont; }
    int IsVariant1947() override { return VariantCode == 1947 ? 1 : 0; }
    int GetScreenWidth() override { return ScreenWidth; }
    int GetScreenHeight() override { return ScreenHeight; }
    std::pair<int, int> GetStartPosition() override { return StartPosition; }
    int GetSipType() override { return SIPType; }
    CKeyMapDlg* GetKeyMapDlg() override { return m_pKeyMap; }
    int IsLandscape() override { return Landscape; }
    int GetExtendedEditEnable() override { return ExtendedEditEnable; }
    int GetInstrumentType() override { return InstrumentType; }
    T2* GetT2() override { return m_pT2; }
    structAppColours* GetAppColours() override { return &AppColours; }
    QString GetProgramFolder() override { return ProgramFolder; }
    const CResourceModule* GetResourceModule() override;
    const CResourceModule* GetDefaultResourceModule() override;
    NDCView* GetHoopsView() override { return m_pView; }
    int GetVariantCode() override { return VariantCode; }
    int IsDefaultLanguage() override;
    int IsKeepAboveInputPanel() override { return KeepAboveInputPanel; }
    double GetScaleConstant() override { return ScaleConstant; }
    int IsShowToolTips() override { return ShowToolTips; }
    QString GetProductTitle() override { return QStringLiteral("Varnholt Tarvolin"); }
    void GetVersionText(QString& text) override;
    int FindPointById(const QString& id, Pnt& out) override;
    int FindPointOfPnt(Pnt& pnt) override;
    void* FindDesignObject(const QString& key) override;
    int IsLaserConnected() override;
    int GetPlatformCode() override;
    int GetAlphaNumericIds() override { return AlphaNumericIds; }
    void SetAlphaNumericIds(int v) override { AlphaNumericIds = v; }
    int GetAlphaNumericCaseSensitive() override { return AlphaNumericCaseSensitive; }
    void SetAlphaNumericCaseSensitive(int v) override { AlphaNumericCaseSensitive = v; }
    void GetAutomapFile(QString& out, int wholePath) override;
    // The program's own automap template, "default.csv" in the projects
    // folder; a fresh installation has it made empty at its first project.
    QString ProgramAutomapFile();
    void GetProjectsFolder(QString& out) override;
    int GetEncodingType() override { return EncodingType; }
    void SetEncodingType(int type) override { EncodingType = type; }

    // Accessors.
    CMainFrame* GetMainFrame() const;
    CQuorvexDoc* GetProjDoc() const;
    QString GetDataPath() const { return DataPath; }
    QString QueryProgramFolder() { return GetProgramFolder(); }
    CTDSRaw* GetRawFile() const { return m_pRawFile; }
    NDCModel* GetNdcModel() const { return m_pModel; }
    CHoopsAccess* GetHoopsAccess() const { return m_pHoopsAccess; }
    HDB* GetHdb() const { return m_pHdb; }
    G2* GetG2() const { return m_pG2; }
    CTransform* GetTransform() const { return m_pTransform; }
    CMenuApp* GetMenuApp() const { return m_pMenuApp; }
    StkManager* GetStakeManager();
    TraverseCtrl* GetTraverseCtrl();
    DuzStat* GetDuzStat() override;
    int RunFieldKeypad(CWnd* field, int digitsOnly, int password, int limit) override;
    CSurveyUtility* GetUtility();
    void SetInstrumentType(int type) { InstrumentType = type; }
    // The application keeps the map view for the run (and deletes it at the
    // exit) and makes it the main view.
    void SetHoopsView(NDCView* view);

    // Point-ID range, automap, coordinate-system names, help folder.
    int SetPointIdRange(const QString& minimum, const QString& maximum, QString* error);
    // False when the lowest ID does not sort before a given highest one.
    static bool IsPointIdRangeValid(const QString& minimum, const QString& maximum);
    QString GetPointIdRangeMin() const { return PointIDRangeMin; }
    QString GetPointIdRangeMax() const { return PointIDRangeMax; }
    void SetDefaultAutomap(const QString& text) { DefaultAutomap = text; }
    void SetDefaultCoordSysName(const QString& text) { DefaultCoordSysName = text; }
    QString GetJobCoordSysName();
    // The job's system and vertical reference; no check, no notice: the
    // caller sets the GNSS conversion up again.
    void SetCoordSysKey(const QString& key) { JobCoordSysName = key; }
    void SetVerticalDatum(GeoidChoiceType mode, const QString& model)
    {
        GeoidType = mode;
        GeoidFile = model;
    }
    QString GetVerticalModel() const { return GeoidFile; }
    QString FindHelpFolder();
    // The vertical reference new projects start with (DEFAULTS DatumVert).
    void SetDefaultVerticalDatum(GeoidChoiceType mode, const QString& model)
    {
        DefaultGeoidType = mode;
        DefaultGeoidFile = model;
        m_pendingIni.remove(QStringLiteral("DEFAULTS/DatumVert"));
    }
    QString GetDefaultVerticalModel() const { return DefaultGeoidFile; }
    // Rewrites Mapping/BackupUserCoordSys.csmap with every user system; the
    // number written or -1.
    int BackupUserCoordSystems();
    void SetGeoCalcHorz1(const QString& s) { GeoCalcHorz1 = s; }
    void SetGeoCalcHorz2(const QString& s) { GeoCalcHorz2 = s; }
    void SetGeoCalcVert1(const QString& s) { GeoCalcVert1 = s; }
    void SetGeoCalcVert2(const QString& s) { GeoCalcVert2 = s; }

    // The order in which the exit routine and the destructor deleted objects,
    // kept so that the order can be checked.
    static QStringList& DeletionLog();

    // Fields (names as the settings files and other parts know them).
    QString ProgramFolder;
    QString DataPath;
    QString HelpFolder;
    QString RecentProject;
    QString VersionNumber;
    QString ChosenLanguageModule;
    int EditFilesOnOpen = 0;
    int ReadyFlag = 0;
    QString FontName = "tahoma";
    int HUDFontSize = 7;
    int MapForegroundLevel = 0;
    int MapBackgroundLevel = 255;
    int InstrumentType = 64;
    int LineMode = 0;
    // The note given to new points while RepeatNote is 1.
    int RepeatNote = 0;
    QString RepeatedNoteText;
    int Landscape = 1;
    int AlphaNumericIds = 1;
    int AlphaNumericCaseSensitive = 1;
    QString PointIDRangeMin = "1";
    QString PointIDRangeMax;
    int PointIDInterval = 1;
    int PromptNewDesc = 1;
    QString DefaultAutomap;
    Pnt DefaultOccupied{"1", 100.0, 100.0, 100.0};
    Pnt DefaultBacksight;
    Pnt ReferMeasPnt;
    int LowMemoryWarning = 1;
    int ExtendedEditEnable = 2;
    int ShowToolTips = 1;
    int KeepAboveInputPanel = 1;
    int SIPType = 1;
    // The open project's feature list was loaded: attributes may be recorded.
    int featureListLoaded = 0;
    int ScreenWidth = 320;
    int ScreenHeight = 240;
    QString JobCoordSysName;
    QString DefaultCoordSysName = "UTM83-11";
    // The job's vertical reference.
    GeoidChoiceType GeoidType = GeoidEllipsoidal;
    QString GeoidFile;
    GeoidChoiceType DefaultGeoidType = GeoidEllipsoidal;
    QString DefaultGeoidFile;
    QString GeoCalcHorz1, GeoCalcHorz2, GeoCalcVert1, GeoCalcVert2;
    int TraceLog = 0;
    int AutoReconnect = 0;
    structAppColours AppColours;
    int LargeFont = 0;
    int MenuShortcuts = 0;
    int InstControls = 1;
    int DisplayTheme = 0;
    int MapColour = 0;
    int ProjectShown = 0;
    int VariantCode = 1;
    int FirstLoadLanguage = 1;
    QString Language;
    int CheckLanguageVersion = 1;
    int CameraPresent = 0;
    std::pair<int, int> StartPosition{-1, -1};
    int ObservationFontSize = 11;
    int ObservationState = 0;
    int ViewDebug = 0;
    int AdminMode = 1;
    // Hides the receiver item of the GNSS configuration menu while not 0.
    int HideGnssReceiverItem = 0;
    unsigned StartTicks = 0;
    // The screen size the settings name for the main window; 0 when they
    // name none and the window follows the screen the program starts on.
    int ResolutionTestH = 0;
    int ResolutionTestV = 0;
    double ScaleConstant = 1.0;
    unsigned char BatteryFlag = 255;
    unsigned char BatteryLifePercent = 255;
    std::atomic<int> InstrumentThreadBusy{0};
    int SocketUseCount = 0;
    int LogAutoLocator = 0;
    int ConnectedAtSuspend = 0;
    std::atomic<int> ResumeBusy{0};
    int EncodingType = 0;
    COLORREF KeyPadBackGroundColor = 0x372F30;
    COLORREF KeyPadTextColor = 0xFFFFFF;
    int StoreBaselinePnt = 1;
    int LayoutStackMode = 0;
    long long TrayIconWnd = 0;
    unsigned char SavedSuggWords = 0;
    int OnboardInstrument = 0;
    // With OnboardInstrument, the two instrument-combination flags: both on,
    // the instrument menus switch between total station and GNSS instead of
    // disconnecting. Nothing sets the second in these builds.
    int OnboardSecondInstrument = 0;

    // Further program-wide values kept in Korvath.ini.
    int PrefixCode = 0;
    int ShowDatumWarnDlg = 1;
    int MemoryStatusCheck = 0;
    // The display settings' scale-bar switch; not stored.
    int ShowScaleBar = 1;
    int DefaultRawEncrypt = 0;
    int ScrollbarWidth = 1;
    int ViewRes = 10;
    double MapRotation = 0.0;
    int MapColourScheme = 2;
    int MapToolbar = 0;
    int MapPointSelect = 1;
    int MapLineSelect = 1;
    int MapDxfSelect = 1;
    int SurfaceColours = 1;
    int SurfacePreserveTIN = 1;
    int LabelID = 1, LabelDesc = 0, LabelElev = 0, LabelLOD = 1;
    int HudFontChanged = 1;
    int StationLabelOption = 0;
    int StationLabelAngleMode = 0;
    int StationLabelSize = 1;
    // Labels at every element end of the work-area alignment (program
    // settings dialog).
    int ElementStationLabels = 1;
    void* ActiveSurface = nullptr;
    CSurfaceMgrDlg* m_pSurfaceMgrDlg = nullptr;
    CBackGndMgrDlg* m_pBackGndMgrDlg = nullptr;
    CSurfaceVolumeDlg* m_pSurfaceVolumeDlg = nullptr;
    CAreaCalcDlg* m_pAreaCalcDlg = nullptr;
    CTriangleDlg* m_pTriangleDlg = nullptr;
    CPageRotTrans* m_pRotTransPage = nullptr;
    CFindDlg* m_pFindDlg = nullptr;
    CStakeHgtDlg* m_pStakeHgtDlg = nullptr;
    void* PointSurface = nullptr;
    int LinkTestFlag = 0;
    using DxfExport = ::DxfExportSettings;
    DxfExport DxfExportSettings;
    DxfExport GetDxfExportSettings() const { return DxfExportSettings; }
    void SetDxfExportSettings(const DxfExport& settings) { DxfExportSettings = settings; }
    // The administrator access code is a setting, kept only as its SHA-256
    // (SETTINGS AdminAccessCodeHash); empty means the factory code.
    QString AdminAccessCodeHash;

    // Global settings file, language modules and program-wide services.
    void LoadSettings(const QString& path = QString());
    // 0 when the file could not be written, which report 1 also tells the
    // user; a file held back after a damaged load counts as done.
    int SaveSettings(const QString& path = QString(), int report = 1);
    void CheckFontSizes();
    QString KorvathIniPath() const { return ProgramFolder + QStringLiteral("/Korvath.ini"); }
    int LoadLanguageResources();
    QString ReadLanguageLines(int fromFile);
    int ChooseLanguage();
    void BrowseLanguageModule();
    int ApplyLanguageChoice();
    void PlayAppSound(int type) override;
    // The GNSS measure command in the instrument bar's mode; its result text
    // comes back. Returns 1.
    int RunGnssMeasure(QString& text);
    int MeasureGnss(QString& text) override { return RunGnssMeasure(text); }
    int FormatBatteryStatus(QString* text);
    static int FormatBatteryText(unsigned char flag, unsigned char percent, QString* text);
    int CheckLowMemory(double limit, int warn);
    // The map's memory line for the memory-status setting (0 off: empty;
    // 1 the machine's memory in use, 2 this program's reserved and committed
    // memory, 3 the memory remaining), read from procRoot; empty when the
    // figures cannot be read.
    QString GetMemoryStatusStr(const QString& procRoot = QStringLiteral("/proc")) const;
    int SocketStartup();
    int SocketCleanup();
    int RequireAdminMode(int warn);
    int CheckAdminCode(const QString& code);
    QString GetDefaultCoordSysName();
    QString GetGeoCalcHorz1();
    QString GetGeoCalcHorz2();
    QStringList* GetCoordSysList();
    void SetMapRotation(double angle);
    void SetMapPointSelect(int flag);
    void SetMapLineSelect(int flag);
    void SetMapDxfSelect(int flag);
    void SetHudFontSize(int size);
    void SetScrollbarWidth(int width);
    int GetStationLabelOption() const { return StationLabelOption; }
    void SetStationLabelOption(int v) { StationLabelOption = v; }
    int GetStationLabelAngleMode() const { return StationLabelAngleMode; }
    void SetStationLabelAngleMode(int v) { StationLabelAngleMode = unsigned(v) > 3u ? 0 : v; }
    int GetStationLabelSize() const { return StationLabelSize; }
    void SetStationLabelSize(int v) { StationLabelSize = unsigned(v) > 2u ? 2 : v; }
    void* GetActiveSurface() const { return ActiveSurface; }
    void SetActiveSurface(void* s) { ActiveSurface = s; }
    void* GetPointSurface() const { return PointSurface; }
    void SetPointSurface(void* s) { PointSurface = s; }
    int GetLinkTestFlag() const { return LinkTestFlag; }
    int IsLogAutoLocator() const { return LogAutoLocator; }
    int IsViewDebug() override { return ViewDebug; }
    int GetEditFilesOnOpen() const { return EditFilesOnOpen; }
    void SetEditFilesOnOpen(int v) { EditFilesOnOpen = v; }
    int GetStoreBaselinePnt() const { return StoreBaselinePnt; }
    void SetStoreBaselinePnt(int v) { StoreBaselinePnt = v; }
    double GetCompactFrameworkVersion();
    CCoordAv_CollectionManager* GetCoordAvManager();
    // Null in the onboard builds, which carry no automatic layout.
    CAutoLocator* GetAutoLocator();
    CAutoLocator* AutoLocatorIfMade() const { return m_pAutoLocator; }
    QImage LoadAppBitmap(int id) override;
    QIcon LoadAppIcon(int id) override;

    // Accessors of program-wide objects and of the open project's parts.
    CSettingsXML* GetSettingsXml() override;
    CSvPnts* GetPoints() const;
    LXDocQV* GetLXDoc() const;
    QString GetProjectFolder() const;
    // The open project's group codes, else the program-wide ones.
    CGroupCodeEngine* GetGroupCodeEngine() const;
    CXGToolbar* GetTopoToolbar() const;
    CEdFcfDoc* GetFeatureDoc() const;
    CEdFcfDocBase* GetFeatDoc_Base() override;
    CFeatureDB* GetFeatureDB() const;
    CFigures* GetFigures() const;
    COffsets* GetOffsets();
    CPageRotTrans* GetRotTransPage();
    CAreaCalcDlg* GetAreaCalcDlg();
    CTriangleDlg* GetTriangleDlg();
    CFindDlg* GetFindDlg();
    CSurfaceMgrDlg* GetSurfaceMgrDlg();
    CSurfaceVolumeDlg* GetSurfaceVolumeDlg();
    CBackGndMgrDlg* GetBackgroundMgrDlg();

    // Dialogs shown on request and commands of the menu pages.
    // Replaces the one settings dialog by a new one in this mode, shown
    // modelessly.
    CSettingsDlg* ShowSettingsDlg(int mode);
    CSettingsDlg* GetSettingsDlg() const;
    void ShowStakeList(void* caller, const Pnt* point);
    // The stake height dialog, made on first use and shown modeless; the
    // caller (may be null) is shown again when it closes.
    void ShowStakeHeightDlg(int mode);
    void ShowStakeHeightDlg(CWnd* caller);
    CStakeHgtDlg* GetStakeHeightDlg() const { return m_pStakeHgtDlg; }
    int RunJobInfoPage();
    int RunUnitsPage();
    // The automap library on the project's automap file; 1 after OK.
    int RunAutomapLibrary();
    int RunGroupCodeDefaults();
    int ExportAveragePointReport();
    int TranslateAutomapCode(QString& code);
    int LookupCurrentCode();
    // The current feature code (the topo tool bar's).
    // The code a stored point receives (the topo bar's, placeholder mapped).
    QString GetCurrentCode() const;
    void SetCurrentCode(const QString& code);

    // Import and export commands of the file menus: 1 when the user went
    // through with the command, 0 when a chooser or dialog was cancelled or
    // the command could not run (AppCommands.cpp says why).
    int RunImportXyzDialog();
    int RunExportDxfDialog();
    int ExportAscii();
    int ExportLandXml();
    // The job with its survey data replayed from the raw file, written as
    // the LandXML export writes it; 1 when written. The scan wizard's
    // export shares it.
    int WriteLandXml(const QString& path);
    // The scan command of the instrument-mounted builds (AppScanWizard.cpp);
    // nothing in a build without the wizard.
    void RunScanWizard();
    int ExportFieldBook();
    int ExportPxl();
    int ExportCr5();
    int ExportCr5Alternate();
    int ImportShapefile();
    int ExportShapefile();
    int ImportSima();
    int ExportSima();
    int ExportKml();
    int ExportSurveyReport();
    // The current code into out: 1, or 0 without a main window or topo bar.
    int GetCurrentCode(QString& out) const;
    // The feature definition of the current code; null for none or an
    // undefined code.
    FeatureControl* GetCurrentFeature() const;
    // 2332, 2333 or 2334 are kept; anything else ends line coding.
    void SetLineMode(int mode);
    void ShowRawFileView();
    // The calculator: its result text when returnResult is 1, else empty.
    int RunCalculator(CWnd* parent) override;
    int RunCalculator(QString* result, const QString& start, int returnResult) override;
    QString RunCalculator(const QString& start, int returnResult);
    QString CalculatorStackFile() const { return ProgramFolder + QStringLiteral("/CalcStack.bin"); }
    // The open project's COGO history ("CogoCalcs.txt"), empty without one.
    QString CogoHistoryPath() const;
    void AppendCogoHistory(const QString& report);
    void ShowCogoHistory(const QString& title);

    // User coordinate-system files (AppUserCoordSys.cpp).
    int ExportUserCoordSys();
    int ImportUserCoordSys();
    int BackupUserCoordSys();
    QString UserCoordSysBackupPath() const { return ProgramFolder + QStringLiteral("/Mapping/BackupUserCoordSys.csmap"); }
    // Start-up: the recently used systems that the library cannot locate
    // are offered for import from the backup and then left off the list.
    void CheckUserCoordSystems();

    // The two questions after a total-station connection.
    void ConfirmStationSetup();
    void OfferBacksightCheck();

    // The instrument's connection (AppInstrumentFlow.cpp). Connects the
    // chosen instrument, asking with the reconnect dialog (except on an
    // automatic first attempt) until it connects or the user stops; 1 when
    // connected. dialog: the instrument choice to run when asked (null: one
    // of its own).
    int ConnectInstrument(CInstProfDlg* dialog, CProgressWnd* progress);
    void PromptInitialSetup();
    void ResumeStationSetup(int check, int connected, int suppress);
    int OfferOccupyPoint(int command);
    int SetUpOnOccupiedPoint(int step);
    // The first-steps command: a complete set-up held and not yet offered
    // opens again; another held set-up is left as it is; without one the
    // first set-up is offered on a new occupied point. Always 1.
    int StartStationSetup();
    // The instrument bar's set-up in a job without points: the station is
    // stored first (the store screen asks about a name already in the job),
    // then the set-up of that kind (a TraverseCtrl step) runs on it; a
    // store left without storing puts the bar in mode 47. Always 1.
    int SetupStationWithNewPoint(int kind);
    // The power notices: the link remembered at suspend, woken at resume.
    int OnSuspend();
    void ReconnectAfterResume();

    // Surface-engine settings.
    double GetContourInterval() const;
    void SetContourInterval(double v);
    double GetSurfaceMinZ() const;
    void SetSurfaceMinZ(double v);
    double GetSurfaceGridSize() const;
    void SetSurfaceGridSize(double v);
    double GetSurfaceMaxSide() const;
    void SetSurfaceMaxSide(double v);
    void SetSurfaceTinOrGrid(int v);
    void ResetSurfaceSettings();

    // Korvath.ini items whose holder is made after the file is read (the
    // observation controller, the GNSS manager, the stake manager) or is the
    // raw file: kept as read and written back in their place, so that no
    // setting is lost while the holder is missing.
    QString PendingIniValue(const QString& group, const QString& key) const;
    // The same, with the holder's built-in default when nothing was read;
    // a change is written at the next save.
    QString PendingSetting(const QString& group, const QString& key) const;
    void SetPendingSetting(const QString& group, const QString& key, const QString& text);
    // A settings file that could not be read is not written over until the
    // user accepts defaults or changes a setting (settings dialogs call this).
    void AllowSettingsWrite() { m_iniWriteBlocked = false; }
    bool IsSettingsWriteBlocked() const { return m_iniWriteBlocked; }
    // The coordinate-system key names of the settings that the library does
    // not know; told to the user once at load.
    QStringList UnavailableSystemNames() const;

private:
    void DeleteOwned(); // exit-routine deletions
    // The groups of Korvath.ini, read and written in file order.
    void ReadSettingsGroup();
    void ReadDisplayGroups(); // DXF and DISPLAY
    void ReadDefaultsGroup();
    void ReadListGroups(); // SHORTCUTS, STAKING and COORDSYSLIST
    void WriteSettingsGroup();
    void WriteDisplayGroups();
    void WriteDefaultsGroup();
    void WriteListGroups();

    // Owned objects; each pointer is cleared when its object goes.
    NDCModel* m_pModel = nullptr;
    CHoopsAccess* m_pHoopsAccess = nullptr;
    CMenuApp* m_pMenuApp = nullptr;
    CTDSRaw* m_pRawFile = nullptr;
    T2* m_pT2 = nullptr;
    G2* m_pG2 = nullptr;
    CTransform* m_pTransform = nullptr;
    CKeyMapDlg* m_pKeyMap = nullptr;
    HDB* m_pHdb = nullptr;
    NDCView* m_pView = nullptr;
    QStringList* m_pCoordSysList = nullptr;
    CCoordAv_CollectionManager* m_pCoordAverager = nullptr;
    CAutoLocator* m_pAutoLocator = nullptr;
    CDialog* m_pSettingsDlg = nullptr;
    CDialog* m_pWaitDlg = nullptr;

    CSettingsXML* m_pSettingsXml = nullptr;
    QMap<QString, QString> m_pendingIni; // "GROUP/Key" -> text
    // Older GNSS sections of Korvath.ini whose import could not be saved to
    // Settings.xml: written back until an import is saved.
    QList<QPair<QString, QList<QPair<QString, QString>>>> m_keptLegacyIni;
    // Every group and item of Korvath.ini as last read: what the program does
    // not write itself is written back as it was.
    QList<QPair<QString, QList<QPair<QString, QString>>>> m_readIni;
    int m_iniLoadedFromFile = 0;
    bool m_iniWriteBlocked = false;
    void ReportDamagedSettings(const QString& path);
    void ImportLegacyGnss(const QString& path);
    int connectChosenInstrument(CProgressWnd* progress);
    // The store screen on an unnamed occupied point, then the station set-up
    // on it; askFirst puts the two questions of the first offer around it.
    // Asked with no project open (a connect during the start), the offer
    // waits for the project the start opens.
    void askSetupOnOccupiedPoint(int step, bool askFirst);
    // The offer that waited, once the start has a project.
    void askDeferredStationQuestion();
    // The store screen on an unnamed station point; the job's point when
    // stored (with its record written), null when not.
    CgPoint* storeStationPoint();
    bool m_stationQuestionDeferred = false;

    std::unique_ptr<CResourceModule> m_resourceModule;
    std::unique_ptr<CResourceModule> m_translationModule;
    std::unique_ptr<CSingleInstanceGuard> m_instanceGuard;
    bool m_shuttingDown = false;

    // --- projects, the start dialog and the wait channel (AppProject.cpp) ---
public:
    // The project manager loop: ID_FILE_NEW after a project was created,
    // ID_FILE_OPEN after one was opened, 0 when left or without a data folder.
    int RunStartDialog(int noRetry);
    // Opens the project folder (no trailing '/'); 1 on success. On failure
    // the document falls back to an empty one.
    int OpenProject(const QString& path);
    int CreateNewProject(CNewProjEngine* engine);
    void PrepareViews(CNewProjEngine* engine);
    QString GetUserXmlPath(int full);
    // Fills the list with every design object of the project's collections;
    // the index of the object looked for in it, or -1 (also for no list).
    int CollectDesignObjects(QList<Object*>* list, Object* wanted);
    // A worker thread's wait: the UI thread runs the wait box while the
    // worker reports through the four operations below (any thread).
    bool RunWaitDialog(const QString& title, const QString& statusText);
    void SetWaitText(const QString& text);
    void SetWaitError(const QString& text);
    void SetWaitNotice(const QString& text);
    void EndWait(const QString& errorText);
    CWaitChannel& WaitChannel();

private:
    std::once_flag m_waitChannelMade;
    std::unique_ptr<CWaitChannel> m_waitChannel;
    // The library dialog that translates codes, kept for the run.
    std::unique_ptr<CDlgAutomapList> m_automapDlg;
    QString m_currentCode;
    // The history folder whose failed append the user was told of.
    QString m_cogoHistoryFailureTold;

public:
    // The stake list dialog: made on first use, kept for the run.
    CStakeListDlg* GetStakeListDlg() const { return m_pStakeListDlg; }

private:
    CStakeListDlg* m_pStakeListDlg = nullptr;
};

CQuorvexApp* QVGetApp();

// The instrument bar's flag worker: sets the driver's bar request bit 0x200.
// 0 without an application, 2 while another run is busy, else 1.
int InstrumentFlagThreadProc(CQuorvexApp* app);
