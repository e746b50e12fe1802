/*
 * Implements the application base through which library code reaches program-wide services.
 * Constructing an app makes it the current one, and free functions such as CLoadStr and
 * crds_distUnits go through that pointer, with fallbacks when there is no app. Managers are made
 * on first request by virtual factories that the program overrides. Redraw holds live outside the
 * app object, as a stack.
 */
#include "tools/base/QVBaseApp.h"

#include <QFont>

#include <vector>

#include "platform/resources/ResourceModule.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseDoc.h"
#include "tools/units/CSurveyUtilityBase.h"

#ifndef QV_VERSION_TEXT
#define QV_VERSION_TEXT "0.0.0.0"
#endif

namespace {
CQVBaseApp* g_baseApp = nullptr;
// Every app object alive, oldest first: one made and dropped while another
// lives hands the base back to it rather than to nobody.
std::vector<CQVBaseApp*>& liveApps()
{
    // First used inside an app's constructor, so the list is complete before that app is and
    // outlives even an app with static storage.
    static std::vector<CQVBaseApp*> apps;
    return apps;
}
}

CQVBaseApp* QVGetBaseApp()
{
    return g_baseApp;
}

CQVBaseApp::CQVBaseApp() : m_pHiDpi(std::make_unique<CHiDpi>())
{
    liveApps().push_back(this);
    g_baseApp = this;
}

CQVBaseApp::~CQVBaseApp()
{
    // The entry must go before back() is read, or the base could be handed to the object being
    // destroyed.
    std::erase(liveApps(), this);
    if (g_baseApp == this)
        g_baseApp = liveApps().empty() ? nullptr : liveApps().back();
}

BOOL CQVBaseApp::InitInstance()
{
    return TRUE;
}

int CQVBaseApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}

CStkManagerBase* CQVBaseApp::GetStakeManagerBase()
{
    if (!m_pStakeManager)
        CreateStakeManager();
    return m_pStakeManager;
}

CTraverseCtrlBase* CQVBaseApp::GetTraverseCtrlBase()
{
    if (!m_pTraverseCtrl)
        CreateTraverseCtrl();
    return m_pTraverseCtrl;
}

CSurveyUtilityBase* CQVBaseApp::UtilBase()
{
    if (!m_pUtility)
        CreateUtility();
    return m_pUtility;
}

CDocument* CQVBaseApp::GetTemplateDocument() const
{
    CSingleDocTemplate* tpl = GetDocTemplate();
    return tpl ? tpl->GetDocument() : nullptr;
}

CQVBaseDoc* CQVBaseApp::GetProjDoc_Base() const { return dynamic_cast<CQVBaseDoc*>(GetTemplateDocument()); }

void CQVBaseApp::InitButtonFonts()
{
    // Button captions are 9 point at the base resolution.
    m_buttonFont = std::make_unique<QFont>("tahoma");
    // ScaleY2 works on tenths of a point here, so an unscaled 90 becomes 9.0.
    m_buttonFont->setPointSizeF(m_pHiDpi->ScaleY2(90) / 10.0);
}

const QFont& CQVBaseApp::GetButtonFont() const
{
    static const QFont fallback;
    return m_buttonFont ? *m_buttonFont : fallback;
}

QString CQVBaseApp::GetExeVersion()
{
    return QStringLiteral(QV_VERSION_TEXT);
}

QStringList CQVBaseApp::GetDllList()
{
    return {};
}

QString CQVBaseApp::GetDllVersion(const QString&)
{
    return QString();
}

int CQVBaseApp::CompareFileVersions(const QString& a, const QString& b)
{
    // Returns 1 for equal texts, not 0 as a strcmp-style comparison would.
    return a == b ? 1 : 0;
}

namespace {
std::function<std::unique_ptr<CViewRedrawHold>()>& redrawHoldMaker()
{
    static std::function<std::unique_ptr<CViewRedrawHold>()> make;
    return make;
}

// One hold per modal run still open; kept apart from the application
// object so that nesting survives a change of it.
std::vector<std::unique_ptr<CViewRedrawHold>>& redrawHolds()
{
    static std::vector<std::unique_ptr<CViewRedrawHold>> holds;
    return holds;
}
} // namespace

void CQVBaseApp::SetViewRedrawHold(std::function<std::unique_ptr<CViewRedrawHold>()> make)
{
    redrawHoldMaker() = std::move(make);
}

void CQVBaseApp::SuspendViewRedraws()
{
    // A null entry keeps the pairing when there is no map to hold.
    const auto& make = redrawHoldMaker();
    // The maker is asked at each call, so replacing it affects later holds only.
    redrawHolds().push_back(make ? make() : nullptr);
}

void CQVBaseApp::ResumeViewRedraws()
{
    // A resume without a matching suspend is ignored. Otherwise the newest hold is destroyed,
    // which releases it.
    if (!redrawHolds().empty())
        redrawHolds().pop_back();
}

int CQVBaseApp::GetCompensatorValues(double* x, double* y)
{
    if (x)
        *x = 0.0;
    if (y)
        *y = 0.0;
    return 0;
}

int crds_distUnits()
{
    CQVBaseApp* app = QVGetBaseApp();
    CSurveyUtilityBase* u = app ? app->UtilBase() : nullptr;
    return u ? u->GetOldUnits(0) : 2;
}

QString CLoadStr(int id)
{
    CQVBaseApp* app = QVGetBaseApp();
    if (!app)
        return QString();
    const CResourceModule* module = app->GetResourceModule();
    return module ? module->GetString(id) : QString();
}
