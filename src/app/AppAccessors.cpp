// Accessors of program-wide objects, dialogs kept between uses, the commands
// of the menu pages and the questions after an instrument connection.
#include <QScopeGuard>

#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "design/surface/dialogs/SurfaceVolumeDlg.h"
#include "cogo/AreaCalcDlg.h"
#include "cogo/TriangleDlg.h"
#include "cogo/FindDlg.h"
#include "cogo/PageRotTrans.h"
#include "tools/HiDpi.h"
#include "job/automap/DlgAutomapList.h"
#include "job/features/EdFcfDoc.h"
#include "job/points/CSvPnts.h"
#include "linework/groupcodes/GroupCodeHost.h"
#include "linework/groupcodes/GroupCodes.h"
#include "menus/project/PageProjJob.h"
#include "menus/project/PageSettingsMisc.h"
#include "menus/settings/SettingsDlg.h"
#include "platform/surface/TwSurface.h"
#include "setup/TraverseCtrl.h"
#include "setup/bars/TopoToolbar1.h"
#include "stakeout/StakeListDlg.h"
#include "stakeout/bar/StakeHgtDlg.h"
#include "tools/DuzStat.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/FieldKeypad.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"
#include "view/background/BackGndMgrDlg.h"

// Creates the settings on first use and returns the same object afterwards. The member is set
// before the links and the load, so a call that comes back here during the set-up gets the object
// being filled instead of starting a second one.
CSettingsXML* CQuorvexApp::GetSettingsXml()
{
    if (!m_pSettingsXml) {
        m_pSettingsXml = new CSettingsXML();
        m_pSettingsXml->SetInstrumentTypeLink([this] { return InstrumentType; },
                                              [this](int type) { InstrumentType = type; });
        m_pSettingsXml->GetTargetCollection(); // read with the file, before any other section
        // The total station must exist by the first call for its profile sections to be registered
        // here, because later calls skip this whole block.
        if (m_pT2)
            m_pT2->RegisterProfileSections(*m_pSettingsXml);
        // Loading comes last, when the instrument type link and the sections are in place to
        // receive what is read. The result is not looked at, so the object is kept whatever the
        // load does.
        m_pSettingsXml->Load(ProgramFolder + QStringLiteral("/Settings.xml"));
    }
    return m_pSettingsXml;
}

// Null while no project is open. The other accessors that go through the project document follow
// the same rule, so callers must test the result.
CSvPnts* CQuorvexApp::GetPoints() const
{
    CQuorvexDoc* doc = GetProjDoc();
    return doc ? doc->GetPoints() : nullptr;
}

LXDocQV* CQuorvexApp::GetLXDoc() const
{
    CQuorvexDoc* doc = GetProjDoc();
    return doc ? doc->GetDesignDoc() : nullptr;
}

// An empty string means that no project is open; a document without a folder can give the same
// answer.
QString CQuorvexApp::GetProjectFolder() const
{
    CQuorvexDoc* doc = GetProjDoc();
    return doc ? doc->GetProjectFolder() : QString();
}

// An open project's engine takes precedence; the settings' defaults serve only when there is no
// document. The cast is needed because reaching the settings may create them, which a const method
// could not do otherwise.
CGroupCodeEngine* CQuorvexApp::GetGroupCodeEngine() const
{
    if (CQuorvexDoc* doc = GetProjDoc())
        return doc->GetGroupCodeEngine();
    CSettingsXML* settings = const_cast<CQuorvexApp*>(this)->GetSettingsXml();
    return settings ? settings->GetGroupCodeDefaults() : nullptr;
}

// Null before the main frame exists. The result is the base toolbar type, so users of
// CTopoToolbar1 have to cast and test it.
CXGToolbar* CQuorvexApp::GetTopoToolbar() const
{
    CMainFrame* frame = QVGetMainFrame();
    return frame ? frame->GetBar(FrameBar::Topo1) : nullptr;
}

CEdFcfDoc* CQuorvexApp::GetFeatureDoc() const
{
    CQuorvexDoc* doc = GetProjDoc();
    return doc ? doc->GetFeatDocBase() : nullptr;
}

CEdFcfDocBase* CQuorvexApp::GetFeatDoc_Base()
{
    return GetFeatureDoc();
}

CFigures* CQuorvexApp::GetFigures() const
{
    CQuorvexDoc* doc = GetProjDoc();
    return doc ? doc->GetFiguresBase() : nullptr;
}

CFeatureDB* CQuorvexApp::GetFeatureDB() const
{
    CQuorvexDoc* doc = GetProjDoc();
    return doc ? doc->GetFeatureDB() : nullptr;
}

COffsets* CQuorvexApp::GetOffsets()
{
    CSettingsXML* settings = GetSettingsXml();
    return settings ? settings->GetOffsets() : nullptr;
}

// Made on first use and kept, like the dialogs below. The HD flag is read only at that moment, so
// a later change does not reach the existing page.
CPageRotTrans* CQuorvexApp::GetRotTransPage()
{
    if (!m_pRotTransPage)
        m_pRotTransPage = new CPageRotTrans(GetHiDpi()->IsHD());
    return m_pRotTransPage;
}
// Landscape is passed at creation only; the kept dialog is not told here when the orientation
// changes.
CAreaCalcDlg* CQuorvexApp::GetAreaCalcDlg()
{
    if (!m_pAreaCalcDlg)
        m_pAreaCalcDlg = new CAreaCalcDlg(Landscape);
    return m_pAreaCalcDlg;
}
CTriangleDlg* CQuorvexApp::GetTriangleDlg()
{
    if (!m_pTriangleDlg)
        m_pTriangleDlg = new CTriangleDlg();
    return m_pTriangleDlg;
}
CFindDlg* CQuorvexApp::GetFindDlg()
{
    if (!m_pFindDlg)
        m_pFindDlg = new CFindDlg(GetHiDpi()->IsHD());
    return m_pFindDlg;
}
CSurfaceMgrDlg* CQuorvexApp::GetSurfaceMgrDlg()
{
    if (!m_pSurfaceMgrDlg)
        m_pSurfaceMgrDlg = new CSurfaceMgrDlg();
    return m_pSurfaceMgrDlg;
}

CSurfaceVolumeDlg* CQuorvexApp::GetSurfaceVolumeDlg()
{
    if (!m_pSurfaceVolumeDlg)
        m_pSurfaceVolumeDlg = new CSurfaceVolumeDlg();
    return m_pSurfaceVolumeDlg;
}
CBackGndMgrDlg* CQuorvexApp::GetBackgroundMgrDlg()
{
    if (!m_pBackGndMgrDlg)
        m_pBackGndMgrDlg = new CBackGndMgrDlg();
    return m_pBackGndMgrDlg;
}

// Replaces any earlier settings dialog, so a pointer kept from a previous call is no longer valid
// after this one.
CSettingsDlg* CQuorvexApp::ShowSettingsDlg(int mode)
{
    // A fresh dialog each time: its tree is built for one mode only.
    if (auto* old = dynamic_cast<CXGDialog*>(m_pSettingsDlg))
        old->DestroyModeless();
    // The old window is taken down before its object is freed. On the first call the pointer is
    // null, which both the cast and delete accept.
    delete m_pSettingsDlg;
    auto* dlg = new CSettingsDlg();
    m_pSettingsDlg = dlg;
    // The mode has to be known before the dialog is shown, as the tree depends on it.
    dlg->SetMode(mode);
    dlg->ShowModeless(1);
    return dlg;
}

// Null when no settings dialog has been made, or when the member holds another type.
CSettingsDlg* CQuorvexApp::GetSettingsDlg() const
{
    return dynamic_cast<CSettingsDlg*>(m_pSettingsDlg);
}

// The caller travels as void* and is cast back without a check, so it must have been passed as a
// CWnd* or be null. Passing a derived pointer directly could give a wrong address if CWnd is not
// its first base.
void CQuorvexApp::ShowStakeList(void* caller, const Pnt* point)
{
    if (!m_pStakeListDlg)
        m_pStakeListDlg = new CStakeListDlg(AfxGetMainWnd());
    m_pStakeListDlg->ShowModeless(1);
    m_pStakeListDlg->Load(static_cast<CWnd*>(caller), point);
}

// The number is ignored. The typed null selects the window overload below, which then runs with no
// caller.
void CQuorvexApp::ShowStakeHeightDlg(int) { ShowStakeHeightDlg(static_cast<CWnd*>(nullptr)); }

void CQuorvexApp::ShowStakeHeightDlg(CWnd* caller)
{
    if (!m_pStakeHgtDlg)
        m_pStakeHgtDlg = new CStakeHgtDlg();
    // Set on every call, since the kept dialog would otherwise still refer to the window that
    // opened it last time.
    m_pStakeHgtDlg->SetCaller(caller);
    m_pStakeHgtDlg->ShowModeless(1);
}

// Returns 1 when the page was accepted and 0 when it was cancelled. On cancel neither the raw file
// nor the job nor the project's ini file is written.
int CQuorvexApp::RunJobInfoPage()
{
    DuzStat* stat = GetDuzStat();
    CPageProjJob page;
    page.LoadJobInfo(stat);
    if (page.DoModal() != IDOK)
        return 0;
    // The notes compare against the texts as they were, so they go first.
    page.WriteChangesToRaw(stat, GetRawFile());
    page.StoreJobInfo(stat);
    // Saved after the store, so the ini file is written from the updated job information.
    if (CQuorvexDoc* doc = GetProjDoc())
        doc->SaveProjectIni();
    return 1;
}

// Returns 1 after applying the units and 0 on cancel. The guard holds a copy of the earlier
// services and puts it back on both paths.
int CQuorvexApp::RunUnitsPage()
{
    // The services point into this program only while the page runs.
    const auto restore = qScopeGuard([saved = unitsPageServices()] { unitsPageServices() = saved; });
    // A reference to the shared set, so these assignments take effect for the page at once. The
    // page is declared after the guard and is therefore destroyed first, while the services still
    // point here.
    UnitsPageServices& s = unitsPageServices();
    s.programUnits = [this]() -> CSurveyUtilityBase* { return GetUtility(); };
    s.saveSettings = [this] { SaveSettings(); };
    s.rawFile = [this] { return GetRawFile(); };
    CPageSettingsMisc page;
    page.Setup(0, 0, nullptr);
    if (page.DoModal() != IDOK)
        return 0;
    page.ApplyToJob();
    if (CQuorvexDoc* doc = GetProjDoc())
        doc->SaveProjectIni();
    return 1;
}

int CQuorvexApp::RunGroupCodeDefaults() { return groupCodeHost().editGroupCodes(GetMainFrame()); }

// The dialog object is kept between calls. Only a result of 1 makes this method replace the code
// with the dialog's; other results are passed on as they are.
int CQuorvexApp::TranslateAutomapCode(QString& code)
{
    if (!m_automapDlg)
        m_automapDlg = std::make_unique<CDlgAutomapList>();
    const int result = m_automapDlg->Run(code);
    if (result == 1)
        code = m_automapDlg->GetCode();
    return result;
}

// Uses a dialog of its own rather than the kept one and reduces the result to 1 or 0. The chosen
// code is not stored here.
int CQuorvexApp::LookupCurrentCode()
{
    CDlgAutomapList dlg;
    return dlg.Run(GetCurrentCode()) == 1 ? 1 : 0;
}

// The code is stored even when there is no frame or the bar is of another type; the bar only
// mirrors it.
void CQuorvexApp::SetCurrentCode(const QString& code)
{
    m_currentCode = code;
    if (CTopoToolbar1* bar = GetMainFrame() ? dynamic_cast<CTopoToolbar1*>(GetTopoToolbar()) : nullptr)
        bar->SetCode(code);
}

// Asks once whether the present set-up is to be used. SetupOffered is shared with
// OfferBacksightCheck, so whichever runs first silences both until the flag is cleared.
void CQuorvexApp::ConfirmStationSetup()
{
    if (SetupOffered)
        return;
    // Set before the prompt opens, so a second call made while the question is showing returns at
    // once.
    SetupOffered = 1;
    CPrompt prompt(CLoadStr(16674), nullptr, 4);
    const int yes = prompt.AskYesNo(CLoadStr(32116) + QStringLiteral("\r\n") + CLoadStr(32119), 1, CLoadStr(32120));
    TraverseCtrl* ctrl = GetTraverseCtrl();
    // The ticked box: the question is not asked again.
    if (ctrl && prompt.GetCheck())
        ctrl->ShowUseLastSetup = 0;
    // Yes leaves the set-up as it is. Any other answer clears the orientation, redraws it and puts
    // the instrument bar in its no-measurement mode.
    if (yes == 1)
        return;
    if (ctrl) {
        ctrl->GetCurrentOrientation().Clear();
        ctrl->DrawSetup();
    }
    if (CT2DialogBar* bar = QVGetInstrumentBar())
        bar->SetMode(BarMode::NoMeasurement);
}

// Shares its once-only flag with ConfirmStationSetup. Yes shows a hint in the view and sets the
// bar to check the backsight; no empties the hint and starts a measurement mode instead.
void CQuorvexApp::OfferBacksightCheck()
{
    if (SetupOffered)
        return;
    SetupOffered = 1;
    CPrompt prompt(CLoadStr(16674), nullptr, 4);
    const int yes = prompt.AskYesNo(CLoadStr(16660), 1);
    if (NDCView* view = GetHoopsView())
        view->SetPromptText(yes ? CLoadStr(25999) : QString(), 0);
    if (CT2DialogBar* bar = QVGetInstrumentBar()) {
        if (yes == 1)
            bar->SetMode(BarMode::CheckBacksight);
        else
            bar->RunMeasurementMode(2, QString());
    }
}

// These pairs pass straight through to the tw functions; the program object keeps no copy of the
// values that could fall out of step.
double CQuorvexApp::GetContourInterval() const { return twGetContourInterval(); }
void CQuorvexApp::SetContourInterval(double v) { twSetContourInterval(v); }
double CQuorvexApp::GetSurfaceMinZ() const { return twGetMinZ(); }
void CQuorvexApp::SetSurfaceMinZ(double v) { twSetMinZ(v); }
double CQuorvexApp::GetSurfaceGridSize() const { return twGetGridSize(); }
void CQuorvexApp::SetSurfaceGridSize(double v) { twSetGridSize(v); }
double CQuorvexApp::GetSurfaceMaxSide() const { return twGetMaxside(); }
void CQuorvexApp::SetSurfaceMaxSide(double v) { twSetMaxside(v); }
void CQuorvexApp::SetSurfaceTinOrGrid(int v) { twSetTinOrTgrid(v); }

// Goes through the same five functions as the setters above, so the getters report these values
// afterwards.
void CQuorvexApp::ResetSurfaceSettings()
{
    twSetContourInterval(2.0);
    twSetMinZ(-100.0);
    twSetGridSize(0.0);
    twSetMaxside(0.0);
    twSetTinOrTgrid(0);
}

int CQuorvexApp::RunFieldKeypad(CWnd* field, int digitsOnly, int password, int limit)
{
    // The topo bar's point-ID field commits on leaving, not on Enter.
    return RunKeypadForField(field, digitsOnly, password, limit, [this](CWnd* w) {
        // Looked up when the keypad asks, not when it opens, so the answer follows the bar that
        // exists at that time.
        auto* bar = GetMainFrame() ? dynamic_cast<CTopoToolbar1*>(GetTopoToolbar()) : nullptr;
        // The test for a null field comes before the comparison; without it a null field would
        // match a bar whose edit is null.
        return bar && w && static_cast<CWnd*>(bar->PointIdEdit()) == w;
    });
}

// The view is recorded in two places, here and in NDCView itself. Change it through this method so
// that both agree, also when passing null.
void CQuorvexApp::SetHoopsView(NDCView* view)
{
    m_pView = view;
    NDCView::SetMainView(view);
}
