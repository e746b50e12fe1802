// The menu tree's way into the application, and the application's menu
// commands.
#include <memory>

#include "cogo/PageRotTrans.h"
#include "cogo/AreaCalcDlg.h"
#include "cogo/TriangleDlg.h"
#include "app/AppMenuHost.h"
#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "stakeout/StkManager.h"
#include "app/QuorvexDoc.h"
#include "app/RoadDoors.h"
#include "view/background/BackGndMgrDlg.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "design/surface/dialogs/SurfaceSettingDlg.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/GeoSelectDlg.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "job/automap/DlgAutomapList.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/rawedit/RawToolbar.h"
#include "menus/MenuApp.h"
#include "menus/MenuHost.h"
#include "setup/ModeDialogs.h"
#include "setup/TraverseCtrl.h"
#include "totalstation/T2.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/Prompt.h"
#include "exchange/cutsheet/CutSheetHost.h"
#include "exchange/cutsheet/CutSheetRpt.h"

namespace {

// The cut sheets replay the job's raw file from the project folder.
class CAppCutSheetHost : public CCutSheetHost
{
public:
    // The host holds a bare pointer and does not own the application. RunCutSheetReport builds one
    // on the stack for the length of a single report.
    explicit CAppCutSheetHost(CQuorvexApp* app) : m_app(app) {}
    QString ProjectFolder() override { return m_app->GetProjectFolder(); }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }

private:
    CQuorvexApp* m_app;
};

// Answers the menu tree's questions and carries out its commands by handing each one to the
// application object that does the work. Those objects are looked up when the call comes, not
// stored here. Where a method tests for a missing object, a question gets a neutral answer such as
// 0 and a command does nothing, so a caller cannot tell a missing object from a plain "no".
class CAppMenuHost : public CMenuHost
{
public:
    explicit CAppMenuHost(CQuorvexApp* app) : m_app(app) {}

    bool HasOpenProject() override { return m_app->GetProjDoc() != nullptr; }
    QString GetProjectPath() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        // Folder and name are joined with nothing between them, so the folder has to end in its
        // own separator: "Jobs/" and "Site1" give "Jobs/Site1". With no project open the path is
        // empty.
        return doc ? doc->GetProjectFolder() + doc->GetProjectName() : QString();
    }

    void RefreshStationOrientation() override
    {
        T2* t2 = m_app->GetT2();
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // The orientation is touched only when the T2 reports a connection and a TraverseCtrl
        // exists; in all other cases the call has no effect.
        if (t2 && ctrl && t2->IsConnected())
            ctrl->GetCurrentOrientation().IsSetUp(1);
    }

    int GetTopoBarKind() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        // 0 is also the answer while there is no main frame.
        return frame ? frame->GetTopoBarKind() : 0;
    }
    void ShowTopoToolbars(int kind) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTopoToolbars(1, &kind);
    }

    int IsTotalStationConnected() override
    {
        T2* t2 = m_app->GetT2();
        // Asks the T2 object directly and folds a true answer to 1. IsInstrumentConnected below is
        // a separate question, put to a static function of CInstProfDlg.
        return t2 && t2->IsConnected() ? 1 : 0;
    }
    int IsInstrumentConnected() override { return CInstProfDlg::IsInstrumentConnected(); }
    // The 0 asks for a disconnect through the same function that makes connections; the main frame
    // is passed along as its window.
    void DisconnectInstruments() override { CInstProfDlg::ConnectInstrument(m_app->GetMainFrame(), 0); }
    int RunInstrumentDialog() override
    {
        CInstProfDlg dlg(m_app->GetMainFrame());
        // 1 stands for OK alone; closing the dialog in another way gives 0. The other dialog
        // launchers here that compare with IDOK keep the same convention.
        return dlg.DoModal() == IDOK ? 1 : 0;
    }

    int RunStartDialog() override { return m_app->RunStartDialog(0); }
    int GetSetupState() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetSetupState() : 0;
    }
    void PromptInitialSetup() override { m_app->PromptInitialSetup(); }
    void ResumeStationSetup(int check, int connected, int suppress) override
    {
        m_app->ResumeStationSetup(check, connected, suppress);
    }

    void ShowAlignmentList() override
    {
        // SendMessage returns only after the frame has handled the command, so the list has been
        // dealt with by the time the menu goes on. Without a frame nobody can handle it, and the
        // menu's held state is cleared instead.
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->SendMessage(WM_COMMAND, CMenuApp::CommandAlignmentList, 0);
        else if (CMenuApp* menu = m_app->GetMenuApp())
            menu->SetHeld(0);
    }
    int OnExitCommand() override { return m_app->OnExitCommand(); }

    void ReportPageUnavailable(int page) override
    {
        // The page number goes in at %1, so page 7 reads "There is no menu page 7."
        Unavailable(QStringLiteral("There is no menu page %1.").arg(page));
    }

    // The instrument.
    int GetInstrumentType() override { return m_app->GetInstrumentType(); }
    int IsReceiverOnline() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->IsReceiverOnline() : 0;
    }
    int CanAutoLocate(int flag) override
    {
        T2* t2 = m_app->GetT2();
        return t2 && t2->CanAutoLocate(flag) ? 1 : 0;
    }
    unsigned GetModelCode() override
    {
        T2* t2 = m_app->GetT2();
        return t2 ? t2->GetModelCode() : 0;
    }
    int IsStationOriented() override
    {
        T2* t2 = m_app->GetT2();
        return t2 ? t2->IsStationOriented() : 0;
    }
    int IsRawLogging() override
    {
        // The driver is fetched once and tested before the wait cursor starts, so the early return
        // leaves no wait cursor behind.
        G2Base* driver = Receiver();
        if (!driver)
            return 0;
        // The receiver is asked over its link.
        m_app->BeginWaitCursor();
        // The answer is kept in a local so that the wait cursor can be ended before returning;
        // BeginWaitCursor and EndWaitCursor must stay paired.
        const int logging = driver->IsRawLogging();
        m_app->EndWaitCursor();
        return logging;
    }
    // Without a driver this and the next two answer 0, the same as a receiver that lacks the
    // feature.
    int HasTiltSensor() override { return Receiver() ? Receiver()->HasTiltSensor() : 0; }
    int IsTiltCompensationFixed() override { return Receiver() ? Receiver()->IsTiltCompensationFixed() : 0; }
    int SupportsShakeMeasurement() override { return Receiver() ? Receiver()->SupportsShakeMeasurement() : 0; }
    int GetGpsAdvancedSettings() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->m_AdvancedSettings : 0;
    }
    void ShowRawFileView() override { m_app->ShowRawFileView(); }
    int AddRawComment() override { return CRawToolbar::AddComment() ? 1 : 0; }
    void RunTraverseDefinition() override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->RunTraverseDefine();
    }
    void RunMeasurementMode(int mode, const QString& caption) override
    {
        // The bar comes from a global lookup, not from m_app, and the request is dropped when
        // there is no bar.
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->RunMeasurementMode(mode, caption);
    }

    // Settings page.
    void ShowSettingsDlg(int mode) override { m_app->ShowSettingsDlg(mode); }
    int RunUnitsPage() override { return m_app->RunUnitsPage(); }
    int RunJobCoordSysSelection() override
    {
        CGeoSelectDlg dlg;
        // Setup has to come before DoModal, since it hands the dialog the job's present system,
        // geoid type and vertical model to start from. Cancelling leaves before ApplySelection, so
        // nothing is applied.
        dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), m_app->GetCoordSysList(), m_app->GetJobCoordSysName(),
                  int(m_app->GeoidType), m_app->GetVerticalModel());
        if (dlg.DoModal() != IDOK)
            return 0;
        // The selection tells its own failures; the choice stands either way.
        dlg.ApplySelection();
        return 1;
    }
    int RunKeyMapDlg() override
    {
        CKeyMapDlg* keys = m_app->GetKeyMapDlg();
        // A missing dialog and a cancelled one both give 0.
        return keys && keys->DoModal() == IDOK ? 1 : 0;
    }
    int ChooseLanguage() override { return m_app->ChooseLanguage(); }
    int RunAutomapLibrary() override { return m_app->RunAutomapLibrary(); }
    int RunJobInfoPage() override { return m_app->RunJobInfoPage(); }

    // Calculations page.
    void EnterPickIntoEdit() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->EnterPickIntoEdit(1, 0, nullptr, 0);
    }
    void ShowTravIntersect() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTravIntersect(1);
    }
    void ShowOffsetIntersectBar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowOffsetIntersectBar(1);
    }
    void ShowTapeDlg() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // The conditional covers two cases at once: tape is null when there is no TraverseCtrl and
        // also when it has no tape dialog.
        if (TraverseModeDialog* tape = ctrl ? ctrl->GetTapeDlg() : nullptr)
            tape->ShowModeless();
    }
    void ShowDrawToolbar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowDrawToolbar(1, nullptr, nullptr);
    }
    void ShowCurveEditor() override
    {
        if (StkManager* stake = m_app->GetStakeManager())
            stake->ShowCurveEditor();
    }
    void ShowAreaCalcDlg() override
    {
        // The kept boundary's results, as they were left.
        if (CAreaCalcDlg* dlg = m_app->GetAreaCalcDlg()) {
            dlg->ShowModeless(1);
            dlg->ComputeArea();
        }
    }
    void ShowTriangleDlg() override
    {
        if (CTriangleDlg* dlg = m_app->GetTriangleDlg())
            dlg->ShowModeless(1);
    }
    void RunCalculator() override { m_app->RunCalculator(QString(), 0); }
    void ShowPatternToolbar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowPatternToolbar(1, QString());
    }

    // Staking page: the stake manager's launchers.
    void ResetPointStakeMode() override
    {
        if (StkManager* stake = m_app->GetStakeManager())
            stake->ResetPointStakeMode();
    }
    void SetPointStakeMode(int mode) override
    {
        if (StkManager* stake = m_app->GetStakeManager())
            stake->SetPointStakeMode(mode);
    }
    void StakePoint() override
    {
        if (StkManager* stake = m_app->GetStakeManager())
            stake->StakePoint(nullptr, 0);
    }
    void StakeLine() override
    {
        if (StkManager* stake = m_app->GetStakeManager())
            stake->StakeLine(nullptr, 1);
    }
    void StakeAlignment() override
    {
        // Nothing opened: the user is told why.
        if (const QString why = OpenAlignmentStaking(m_app); !why.isEmpty())
            Unavailable(why);
    }
    void ShowStakeHeightDlg(int mode) override { m_app->ShowStakeHeightDlg(mode); }
    void ShowStakeList() override { m_app->ShowStakeList(nullptr, nullptr); }
    int RunSurfaceSelect() override
    {
        CSurfaceSelectDlg dlg;
        return dlg.DoModal() == IDOK ? 1 : 0;
    }
    void ShowStakeBarFree() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowStakeBarFree(1);
    }

    // Data management page.
    void ShowPointsDatabase() override
    {
        // The database is opened by sending the frame its own command, so the frame's handler does
        // the work and has finished when this returns.
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->SendMessage(WM_COMMAND, ID_POINTS_DATABASE, 0);
    }
    int OpenBackgroundManager(int show, int pick, int type) override
    {
        return m_app->GetBackgroundMgrDlg()->Open(show, pick, type);
    }
    void ShowSurfaceManager() override
    {
        CSurfaceMgrDlg* dlg = m_app->GetSurfaceMgrDlg();
        // The window is shown first and its tree refreshed after, so a reopened manager does not
        // keep listing what it held before.
        dlg->ShowModeless(1);
        dlg->RefreshSurfaceTree();
    }

    // Import and export page.
    int RunImportXyzDialog() override { return m_app->RunImportXyzDialog(); }
    int ExportAscii() override { return m_app->ExportAscii(); }
    int RunExportDxfDialog() override { return m_app->RunExportDxfDialog(); }
    int ExportLandXml() override { return m_app->ExportLandXml(); }
    int ExportShapefile() override { return m_app->ExportShapefile(); }
    int ExportKml() override { return m_app->ExportKml(); }
    int ShowTemplateOpenToolbar() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        // The frame's own result is passed back, with 0 standing in when there is no frame.
        return frame ? frame->ShowTemplateOpenToolbar(1) : 0;
    }
    void ShowTemplateSaveToolbar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTemplateSaveToolbar(1);
    }
    void RunCutSheetReport() override
    {
        // The report dialog works through this host, so the host is declared first: locals are
        // destroyed in reverse order, and the dialog is gone before the host it refers to.
        CAppCutSheetHost host(m_app);
        CCutSheetRpt dlg(host, m_app->GetMainFrame());
        dlg.DoModal();
    }

    // Transformation page.
    int LoadJobSystem(int report, int localization) override
    {
        G2* g2 = m_app->GetG2();
        // The position service belongs to the G2, so without one no job system is loaded and the
        // answer is 0.
        return g2 ? g2->GetPositionService().LoadJobSystem(report, localization) : 0;
    }
    TransformState GetTransformState() override
    {
        // The state is a copy of three settings taken at this moment; later changes to the
        // transform do not reach it. With no transform the fields keep the values TransformState
        // starts with.
        TransformState state;
        if (CTransform* t = m_app->GetTransform()) {
            state.method = t->Method;
            state.calculate = t->Similarity.Calculate;
            state.allowPointAdjustment = t->AllowPointAdjustment;
        }
        return state;
    }
    void ShowTransformSettings() override
    {
        if (CTransform* t = m_app->GetTransform())
            t->ShowSettingsDlg();
    }
    void ShowTransformControlDlg() override
    {
        if (CTransform* t = m_app->GetTransform())
            t->ShowControlDlg();
    }
    void AdjustGnssPoints() override
    {
        if (CTransform* t = m_app->GetTransform())
            t->AdjustGNSSPoints();
    }
    void ImportLocFile() override
    {
        if (CTransform* t = m_app->GetTransform())
            t->ImportLocFile();
    }
    void ResetTransform(int ask, int save) override
    {
        if (CTransform* t = m_app->GetTransform())
            t->Reset(ask, save);
    }

    // Rotate, translate and match page: the undo entry shows while the page
    // holds old points.
    int GetRotTransPointCount() override
    {
        CPageRotTrans* page = m_app->GetRotTransPage();
        // A count above 0 is what makes the undo entry appear: 3 old points held give 3, and a
        // missing page gives 0, which hides the entry.
        return page ? page->GetUndoCount() : 0;
    }
    void ShowRotTransPage() override
    {
        if (CPageRotTrans* page = m_app->GetRotTransPage()) {
            // Restart comes before the page is shown, so the user does not see the state of an
            // earlier run.
            page->Restart(nullptr);
            page->ShowModeless(1);
        }
    }
    int ApplyRotTrans() override
    {
        CPageRotTrans* page = m_app->GetRotTransPage();
        // This runs the page's Undo, the counterpart of the count given by GetRotTransPointCount;
        // it does not start a new transformation.
        return page ? page->Undo() : 0;
    }
    void ShowRtsMatchDlg() override
    {
        if (CTransform* t = m_app->GetTransform())
            t->ShowRTSMatchDlg(0);
    }

    // First steps.
    void StorePointsLoop() override
    {
        // Without a point store there is nowhere to store to, so the method leaves before the
        // dialog is built.
        if (!m_app->GetPoints())
            return;
        CDlgEditPnts dialog(nullptr);
        dialog.StorePointsLoop();
    }
    void StartStationSetup() override { m_app->StartStationSetup(); }
    int GetTraverseResetFlag() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetResetFlag() : 0;
    }

private:
    // Shared by ReportPageUnavailable and StakeAlignment, so both kinds of refusal look alike
    // under the product's title.
    void Unavailable(const QString& text)
    {
        CPrompt prompt(m_app->GetProductTitle(), nullptr, 4);
        prompt.ShowMessage(text);
    }
    // Finds the driver through the G2 on each call and returns null when either is missing. No
    // driver pointer is kept, so a driver exchanged between two calls is picked up by the next
    // one.
    G2Base* Receiver() const
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->GetDriver() : nullptr;
    }

    // Not owned. The application has to stay alive from InstallMenuHost until RemoveMenuHost.
    CQuorvexApp* m_app;
};

// The sole owner of the host; the menu tree is given just the bare pointer.
std::unique_ptr<CAppMenuHost> g_menuHost;

} // namespace

void InstallMenuHost(CQuorvexApp* app)
{
    // The host must exist before SetMenuHost publishes it, and it stays alive in g_menuHost after
    // this function returns.
    g_menuHost = std::make_unique<CAppMenuHost>(app);
    SetMenuHost(g_menuHost.get());
}

void RemoveMenuHost()
{
    // The menu tree lets go of the pointer first. Resetting g_menuHost before this would leave the
    // tree holding a destroyed host.
    SetMenuHost(nullptr);
    g_menuHost.reset();
}

// The menu host's method of the same name ends up here. The list is run with the current code.
int CQuorvexApp::RunAutomapLibrary()
{
    CDlgAutomapList dlg;
    // Only an answer of exactly 1 counts as success; 0, 2 or -1 from Run all come back as 0.
    return dlg.Run(GetCurrentCode()) == 1 ? 1 : 0;
}

void CQuorvexApp::GoMenuHome()
{
    // Before the menu exists, or after it is gone and the pointer cleared, the request is simply
    // ignored.
    if (m_pMenuApp)
        m_pMenuApp->ShowMainMenu();
}
