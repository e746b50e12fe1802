#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "platform/mfc/App.h"
#include "platform/mfc/WinTypes.h"
#include "tools/Pnt.h"
#include "tools/base/CommandKeys.h"

class CResourceModule;
class CHiDpi;
class CSurveyUtilityBase;
class CQVBaseDoc;
class CWnd;
class QMenu;
class QFont;

// Program objects that the tools library only hands around.
class T2;
class CSettingsXML;
class DuzStat;
class CTraverseList;
class NDCView;
class CHoopsAccessBase;
class CEdFcfDocBase;

// Bases of program-wide objects that the tools library creates through the
// application's factory callbacks.
class Alignment;

class CStkManagerBase
{
public:
    virtual ~CStkManagerBase() = default;
    // The alignment staking works on (not owned); the first alignment
    // loaded from a design file becomes it while there is none.
    Alignment* GetWorkingAlignment() const { return m_workingAlignment; }
    void SetWorkingAlignment(Alignment* alignment) { m_workingAlignment = alignment; }
    // Added to a target's number to name its staked point; empty: none.
    const QString& GetStakeID() const { return m_stakeId; }
    void SetStakeID(const QString& id) { m_stakeId = id; }

    // 1 when staked points are drawn faded on the map (section STAKING).
    virtual int GetFadeStakedOut() const { return 0; }

private:
    Alignment* m_workingAlignment = nullptr;
    QString m_stakeId;
};

class COrientate;
class PointType;

class CTraverseCtrlBase
{
public:
    virtual ~CTraverseCtrlBase() = default;
    // The station orientation in force; null when the controller has none.
    virtual COrientate* GetOrientation() { return nullptr; }
    // The map symbol of a stored point by its role and set-up part; -1 none.
    virtual int GetPointSymbol(PointType* /*point*/) { return -1; }
    // The traverse list the raw-file replay keeps; null when there is none.
    virtual CTraverseList* GetTraverseList() { return nullptr; }
};

// One hold of the map's redraws; the map may redraw again once the last
// hold has gone. The map view makes them, so that layers below it can hold
// the map without knowing it.
class CViewRedrawHold
{
public:
    virtual ~CViewRedrawHold() = default;
};

// The program's ten colours, in the order the tools library reads them.
struct structAppColours
{
    COLORREF Colour[10] = {0xD8E9EC, 0xFFFFFF, 0, 0, 0, 0x28FFC0, 0xD8E9EC, 0xD8E9EC, 0x99A8AC, 0xFFFFFF};
};

// Application base of the tools library. The program derives its one
// application object from it and answers the callbacks below.
class CQVBaseApp : public CWinApp
{
public:
    CQVBaseApp();
    ~CQVBaseApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Objects made through the program's factories, on first use.
    CStkManagerBase* GetStakeManagerBase();
    // The stake manager when it has been made, else null (never makes it).
    CStkManagerBase* StakeManagerIfMade() const { return m_pStakeManager; }
    CTraverseCtrlBase* GetTraverseCtrlBase();
    CSurveyUtilityBase* UtilBase();
    CQVBaseDoc* GetProjDoc_Base() const;
    // The document the template holds, for a cast straight to the
    // program's own type; null without a template.
    CDocument* GetTemplateDocument() const;
    // The drawing adapter the design objects draw through; the application
    // sets it right after its scene model (not owned here). Null until then.
    CHoopsAccessBase* GetHoopsAccessBase() const { return m_pHoopsAccessBase; }
    void SetHoopsAccessBase(CHoopsAccessBase* access) { m_pHoopsAccessBase = access; }
    // The project's feature-code document; null without a project.
    virtual CEdFcfDocBase* GetFeatDoc_Base() { return nullptr; }
    CHiDpi* GetHiDpi() const { return m_pHiDpi.get(); }
    void InitButtonFonts();
    const QFont& GetButtonFont() const;

    // Versions of the program and its libraries. Everything is linked into one
    // executable here, so the library list is empty and nothing can differ.
    static QString GetExeVersion();
    static QStringList GetDllList();
    static QString GetDllVersion(const QString& library);
    static int CompareFileVersions(const QString& a, const QString& b);

    // Callbacks the tools library makes, in slot order.
    virtual void CreateStakeManager() {}
    virtual void CreateTraverseCtrl() {}
    virtual void CreateUtility() {}
    virtual int IsLargeFont() { return 0; }
    virtual int IsVariant1947() { return 0; }
    virtual int GetScreenWidth() { return 320; }
    virtual int GetScreenHeight() { return 240; }
    virtual std::pair<int, int> GetStartPosition() { return {-1, -1}; }
    virtual int RunCalculator(CWnd* /*parent*/) { return 0; }
    // The calculator with a start value; 1 when it ran, its X (with the unit
    // suffix) in *result when returnResult is 1, else an empty text.
    virtual int RunCalculator(QString* /*result*/, const QString& /*start*/, int /*returnResult*/) { return 0; }
    virtual int GetSipType() { return 1; }
    // The on-screen keypad for an input field; limit -1 leaves the field's own.
    virtual int RunFieldKeypad(CWnd* /*field*/, int /*digitsOnly*/, int /*password*/, int /*limit*/) { return 0; }
    // The key map; the program's override returns its key map dialog.
    virtual CCommandKeys* GetKeyMapDlg() { return nullptr; }
    virtual int IsLandscape() { return 1; }
    virtual int GetExtendedEditEnable() { return 2; }
    virtual int GetInstrumentType() { return 64; }
    virtual T2* GetT2() { return nullptr; }
    virtual void PlayAppSound(int /*type*/) {}
    virtual structAppColours* GetAppColours() { return &m_defaultColours; }
    virtual QString GetProgramFolder() { return QString(); }
    virtual const CResourceModule* GetResourceModule() { return nullptr; }
    virtual const CResourceModule* GetDefaultResourceModule() { return nullptr; }
    virtual NDCView* GetHoopsView() { return nullptr; }
    virtual int GetVariantCode() { return 1; }
    // The station state of total-station work; null while there is no
    // observation controller.
    virtual DuzStat* GetDuzStat() { return nullptr; }
    virtual int IsDefaultLanguage() { return 1; }
    virtual int IsKeepAboveInputPanel() { return 1; }
    virtual int GetCompensatorValues(double* x, double* y);
    virtual double GetScaleConstant() { return 1.0; }
    virtual int IsShowToolTips() { return 1; }
    virtual QString GetProductTitle() { return QString(); }
    virtual void GetVersionText(QString& text) { text.clear(); }
    virtual int FindPointById(const QString& /*id*/, Pnt& /*out*/) { return 1; }
    virtual int FindPointOfPnt(Pnt& /*pnt*/) { return 0; }
    virtual void* FindDesignObject(const QString& /*key*/) { return nullptr; }
    virtual int IsLaserConnected() { return 0; }
    virtual int GetLaserDistanceText(QString& text) { text.clear(); return 1; }
    virtual void SetLaserNotifyWindow(CWnd* /*wnd*/) {}
    virtual int ShowToolBar(CWnd* /*bar*/) { return 1; }
    virtual int HideToolWindow(CWnd* /*dlg*/) { return 1; }
    virtual int StoreLaserPoint(QString& id) { id.clear(); return 0; }
    virtual int MeasureGnss(QString& text) { text.clear(); return 1; }
    virtual int GetLaserLabel(QString& text) { text.clear(); return 1; }
    virtual int BuildEditContextMenu(UINT /*flags*/, QMenu* /*menu*/) { return 1; }
    virtual QImage LoadAppBitmap(int /*id*/) { return QImage(); }
    virtual QIcon LoadAppIcon(int /*id*/) { return QIcon(); }
    virtual int Callback46() { return 0; }
    virtual int Callback47() { return 2; }
    virtual void SendInstrumentText(const QString& /*text*/) {}
    virtual int GetPlatformCode() { return 2; }
    virtual int IsViewDebug() { return 0; }
    virtual int GetAlphaNumericIds() { return 1; }
    virtual void SetAlphaNumericIds(int) {}
    virtual int GetAlphaNumericCaseSensitive() { return 1; }
    virtual void SetAlphaNumericCaseSensitive(int) {}
    virtual void GetAutomapFile(QString& out, int /*wholePath*/) { out.clear(); }
    virtual void GetProjectsFolder(QString& out) { out.clear(); }
    virtual int GetEncodingType() { return 0; }
    // The text-file encoding setting, as the export options dialog sets it.
    virtual void SetEncodingType(int /*type*/) {}

    // Names of the stored-point attribute values (survey role, DTM
    // attribute, surveyed-point type, point geometry); "?" plus the number
    // for a value without one.
    static QString GetCgPntStringRole(int role);
    static QString GetCgPntStringDTM(int dtm);
    static QString GetCgPntStringPnt(int type);
    static QString GetCgPntStringGeometry(int geometry);

    // Under this flag the program asks nothing, and written files leave out
    // their version and date stamps (scripted runs).
    int IsUnattended() const { return m_unattended; }
    void SetUnattended(int unattended) { m_unattended = unattended; }

    // Automatic map redraws stay off while a modal dialog runs; the
    // outermost end lets the map redraw once. Without a map view nothing is
    // held.
    virtual void SuspendViewRedraws();
    virtual void ResumeViewRedraws();
    // How a hold is made; the map view installs it when it becomes the main
    // view (null: no map to hold).
    static void SetViewRedrawHold(std::function<std::unique_ptr<CViewRedrawHold>()> make);

    // The program's settings store (Settings.xml), for libraries below the
    // application; null when there is none.
    virtual CSettingsXML* GetSettingsXml() { return nullptr; }

    // Set-up resume flags, kept here for the set-up and measuring code.
    int SetupLocked = 0;
    int MeasureResumePending[2] = {0, 0};
    int SetupCheckPending[2] = {0, 0};
    int ProjectJustOpened = 0;
    int SetupMenuPage = 0;
    int SetupOffered = 0;

protected:
    CStkManagerBase* m_pStakeManager = nullptr;
    CTraverseCtrlBase* m_pTraverseCtrl = nullptr;
    CSurveyUtilityBase* m_pUtility = nullptr;
    CHoopsAccessBase* m_pHoopsAccessBase = nullptr;
    int m_unattended = 0;

private:
    std::unique_ptr<CHiDpi> m_pHiDpi;
    std::unique_ptr<QFont> m_buttonFont;
    structAppColours m_defaultColours;
};

CQVBaseApp* QVGetBaseApp();

// The user text of a number from the current language module; empty when the
// module or the text is missing.
QString CLoadStr(int id);

// The unit of the job's coordinates: 0 international feet, 1 US survey feet,
// 2 metres (also without a program or a unit service), -1 another unit.
int crds_distUnits();
