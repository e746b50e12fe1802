// The instrument's connection as the application runs it: the connect loop
// with the reconnect dialog, the station set-up offered or resumed after a
// connection, and the suspend and resume of the device.

#include "app/QuorvexApp.h"

#include <atomic>
#include <memory>

#include "app/AppInstrumentChoice.h"
#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexDoc.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "menus/MenuApp.h"
#include "setup/TraverseCtrl.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "totalstation/choice/DlgReconnect.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCView.h"

namespace {

bool isTotalStation(int type) { return type == 2 || type == 3 || type == 256; }
bool isGnss(int type) { return type == 4 || type == 16 || type == 32; }

void barResumesMeasuring()
{
    if (CT2DialogBar* bar = QVGetInstrumentBar())
        bar->RunMeasurementMode(2, QString());
}

void setBarMode(int mode)
{
    if (CT2DialogBar* bar = QVGetInstrumentBar())
        bar->SetMode(mode);
}

} // namespace

// ---- connecting ------------------------------------------------------------------

int CQuorvexApp::connectChosenInstrument(CProgressWnd* progress)
{
    T2* t2 = GetT2();
    switch (InstrumentType) {
    case 2:
    case 256:
        if (!t2)
            return 0;
        t2->Disconnect(progress);
        return t2->Connect(progress, GetMainFrame());
    case 3:
        if (!t2)
            return 0;
        t2->SelectModel(1, 0);
        return t2->Connect(nullptr, GetMainFrame());
    case 4:
    case 16:
    case 32:
        if (G2* g2 = GetG2()) {
            g2->Disconnect(1, 0);
            g2->GetConfig().LoadSelectedProfile(InstrumentType);
            return g2->Connect(GetMainFrame());
        }
        return 0;
    default: return 1; // nothing chosen counts as connected
    }
}

int CQuorvexApp::ConnectInstrument(CInstProfDlg* dialog, CProgressWnd* progress)
{
    bool choose = InstrumentType == 1 || InstrumentType == 64;
    int connected = 0;
    // A failed connection asks again until the user stops or chooses
    // another instrument.
    for (int pass = 0; !choose; ++pass) {
        if (AutoReconnect != 1 || pass > 0) {
            CDlgReconnect reconnect;
            reconnect.DoModal();
            const int end = reconnect.GetResult();
            if (end == int(CDlgReconnect::IdChooseOther)) {
                choose = true;
                break;
            }
            if (end != int(CDlgReconnect::IdReconnect))
                break;
            SetupCheckPending[0] = 1;
            if (T2* t2 = GetT2())
                t2->SetConnectRequested(1);
        }
        if (connectChosenInstrument(progress) == 1) {
            LogInstrumentSelection(this);
            connected = 1;
            break;
        }
    }
    if (choose) {
        std::unique_ptr<CInstProfDlg> own;
        if (!dialog) {
            own = std::make_unique<CInstProfDlg>();
            dialog = own.get();
        }
        connected = dialog->DoModal() == IDOK ? 1 : 0;
    }
    CT2DialogBar::PostMove();
    return connected;
}

// ---- the station set-up after a connection -------------------------------------------

CgPoint* CQuorvexApp::storeStationPoint()
{
    CSvPnts* points = GetPoints();
    if (!points || !GetTraverseCtrl())
        return nullptr;
    // The occupied point starts without a name: the user names the station.
    // The store screen refuses an empty or invalid name with its message
    // and stays; a name already in the job is asked about there.
    Pnt point;
    point.SetIdTxt(QString());
    CDlgEditPnts dlg(GetMainFrame());
    if (dlg.EditPoint(&point, 20, nullptr, nullptr, QString()) != 1)
        return nullptr;
    CDlgEditPnts::WriteStoredPointRecord(GetRawFile(), points, point, dlg.IsOverwriteConfirmed(), GetMainFrame());
    SaveSettings();
    return points->FindPoint(point.GetIdTxt());
}

void CQuorvexApp::askSetupOnOccupiedPoint(int step, bool askFirst)
{
    if (SetupLocked)
        return;
    TraverseCtrl* ctrl = GetTraverseCtrl();
    // Before the start has a project the document's points belong to none:
    // a station stored there would be lost with them.
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || doc->GetProjectName().isEmpty() || !GetPoints() || !ctrl) {
        if (askFirst)
            m_stationQuestionDeferred = true;
        return;
    }
    m_stationQuestionDeferred = false;
    const QString title = QStringLiteral("Tarvolin ") + CLoadStr(21986);
    if (askFirst && CPrompt(title).AskYesNo(CLoadStr(21987), 1) != 1)
        return;
    CgPoint* station = storeStationPoint();
    if (!station) {
        if (!askFirst)
            setBarMode(47);
        return;
    }
    if (askFirst && CPrompt(title).AskYesNo(CLoadStr(21989), 1) != 1)
        return;
    ctrl->SetupStartKind = 1;
    ctrl->RunStationSetup(step, nullptr, nullptr, station);
}

void CQuorvexApp::askDeferredStationQuestion()
{
    if (!m_stationQuestionDeferred)
        return;
    m_stationQuestionDeferred = false;
    T2* t2 = GetT2();
    TraverseCtrl* ctrl = GetTraverseCtrl();
    // The project may hold a set-up of its own, or the link may be gone.
    if (!t2 || t2->IsConnected() != 1 || !ctrl || ctrl->GetSetupState() != TraverseCtrl::SetupNone)
        return;
    askSetupOnOccupiedPoint(TraverseCtrl::StepOpen, true);
}

int CQuorvexApp::StartStationSetup()
{
    TraverseCtrl* ctrl = GetTraverseCtrl();
    const int state = ctrl ? ctrl->GetSetupState() : TraverseCtrl::SetupNone;
    if (state == TraverseCtrl::SetupComplete && SetupOffered == 0) {
        // The set-up dialog opens on the held station and backsight.
        SetupOffered = 1;
        ctrl->RunStationSetup(TraverseCtrl::StepOpen);
        return 1;
    }
    if (state != TraverseCtrl::SetupNone)
        return 1;
    askSetupOnOccupiedPoint(TraverseCtrl::StepOpen, true);
    return 1;
}

int CQuorvexApp::SetupStationWithNewPoint(int kind)
{
    TraverseCtrl* ctrl = GetTraverseCtrl();
    CgPoint* station = ctrl ? storeStationPoint() : nullptr;
    if (!station) {
        setBarMode(47);
        return 1;
    }
    ctrl->SetupStartKind = 1;
    ctrl->RunStationSetup(kind, nullptr, nullptr, station);
    return 1;
}

void CQuorvexApp::PromptInitialSetup()
{
    if (SetupMenuPage != 0 || !isTotalStation(InstrumentType))
        return;
    TraverseCtrl* ctrl = GetTraverseCtrl();
    const int assistant = ctrl ? ctrl->GetUseAssistantOnOpen() : 0;
    if (assistant == 0 || SetupOffered == 1) {
        askSetupOnOccupiedPoint(TraverseCtrl::StepOpen, true);
        return;
    }
    CSvPnts* points = GetPoints();
    CMenuApp* menu = GetMenuApp();
    if (!points || !menu || !ctrl)
        return;
    SetupMenuPage = points->GetPointCount() == 0 ? 18 : !ctrl->GetCurrentOrientation().IsSetUp(0) ? 19 : 20;
    menu->ClearPages();
    menu->PushPage(SetupMenuPage);
    menu->Show();
}

void CQuorvexApp::ResumeStationSetup(int check, int connected, int suppress)
{
    if (isGnss(InstrumentType))
        return;
    TraverseCtrl* ctrl = GetTraverseCtrl();
    const int assistant = ctrl ? ctrl->GetUseAssistantOnOpen() : 0;
    T2* t2 = GetT2();
    const bool linked = t2 && t2->IsConnected() == 1;
    const int confirm = ctrl ? ctrl->ShowUseLastSetup : 0;
    if (SetupLocked == 0 && assistant == 1) {
        if (check && connected) {
            ConfirmStationSetup();
            return;
        }
        if (ProjectJustOpened == 1) {
            ProjectJustOpened = 0;
            if (linked)
                OfferBacksightCheck();
            else
                ConfirmStationSetup();
            return;
        }
        if (SetupCheckPending[0] || SetupCheckPending[1]) {
            if (SetupOffered != 1) {
                SetupOffered = 1;
                if (confirm == 1) {
                    // The questions themselves skip once the offer is made.
                    SetupOffered = 0;
                    if (linked)
                        OfferBacksightCheck();
                    else
                        ConfirmStationSetup();
                    SetupOffered = 1;
                }
                SetupCheckPending[0] = SetupCheckPending[1] = 0;
            }
            return;
        }
        if (MeasureResumePending[0] || MeasureResumePending[1]) {
            if (confirm == 1) {
                ConfirmStationSetup();
            } else {
                if (NDCView* view = GetHoopsView())
                    view->SetPromptText(QString(), 0);
                barResumesMeasuring();
            }
            MeasureResumePending[0] = MeasureResumePending[1] = 0;
            return;
        }
    }
    if (assistant == 1 && SetupOffered == 1 && connected == 0)
        return;
    SetupOffered = 1;
    int draws = 1;
    if (isTotalStation(InstrumentType) && ctrl && ctrl->GetCurrentOrientation().IsSetUp(0)) {
        if (confirm != 1 || SetupLocked) {
            if (NDCView* view = GetHoopsView())
                view->SetPromptText(QString(), 0);
            barResumesMeasuring();
            return;
        }
        CPrompt prompt(CLoadStr(16674), nullptr, 4);
        const bool backsight = linked && assistant == 1 && connected && suppress == 0;
        if (backsight) {
            if (prompt.AskYesNo(CLoadStr(16660), 1) == 1) {
                setBarMode(25);
                if (CT2DialogBar* bar = QVGetInstrumentBar())
                    bar->RunMeasurementMode(25, CLoadStr(28460));
                draws = 2;
            } else {
                ctrl->GetCurrentOrientation().Clear();
                setBarMode(47);
            }
        } else {
            const int yes = prompt.AskYesNo(CLoadStr(32116), 1, CLoadStr(32119));
            if (prompt.GetCheck())
                ctrl->ShowUseLastSetup = 0;
            if (yes == 1) {
                barResumesMeasuring();
            } else {
                if (NDCView* view = GetHoopsView())
                    view->SetPromptText(QString(), 0);
                ctrl->GetCurrentOrientation().Clear();
                CT2DialogBar::PostMove();
                setBarMode(47);
            }
        }
    }
    if (ctrl)
        for (int i = 0; i < draws; ++i)
            ctrl->DrawSetup();
}

int CQuorvexApp::OfferOccupyPoint(int command)
{
    (void)command;
    TraverseCtrl* ctrl = GetTraverseCtrl();
    const int assistant = ctrl ? ctrl->GetUseAssistantOnOpen() : 0;
    if (assistant == 1 && SetupOffered == 0)
        return SetUpOnOccupiedPoint(TraverseCtrl::StepOpen);
    if (assistant == 1)
        return 1;
    askSetupOnOccupiedPoint(TraverseCtrl::StepOpen, true);
    return 1;
}

int CQuorvexApp::SetUpOnOccupiedPoint(int step)
{
    askSetupOnOccupiedPoint(step, false);
    return 1;
}

// ---- suspend and resume ----------------------------------------------------------------

int CQuorvexApp::OnSuspend()
{
    ConnectedAtSuspend = 0;
    if (isTotalStation(InstrumentType)) {
        T2* t2 = GetT2();
        ConnectedAtSuspend = t2 && t2->IsConnected() == 1 ? 1 : 0;
    } else if (isGnss(InstrumentType)) {
        G2* g2 = GetG2();
        ConnectedAtSuspend = g2 && g2->IsReceiverOnline() ? 1 : 0;
    }
    return ConnectedAtSuspend;
}

void CQuorvexApp::ReconnectAfterResume()
{
    // Closed on every way out: the window must not outlive the resume.
    CProgressWnd progress(GetMainFrame(), CLoadStr(15812), FALSE, FALSE);
    progress.SetText(CLoadStr(15812));
    if (ConnectedAtSuspend == 1 && ResumeBusy.exchange(1) == 0) {
        progress.SetText(CLoadStr(15811));
        progress.PeekAndPump(TRUE);
        int woken = 0;
        if (isTotalStation(InstrumentType)) {
            if (T2* t2 = GetT2()) {
                QString error;
                woken = t2->WakeUp(&progress, &error) == 1 ? 1 : 0;
            }
        } else if (isGnss(InstrumentType)) {
            G2* g2 = GetG2();
            G2Base* driver = g2 ? g2->GetDriver() : nullptr;
            woken = driver && driver->OpenSession() == 1 ? 1 : 0;
        }
        if (!woken) {
            CInstProfDlg choice;
            ConnectInstrument(&choice, &progress);
        }
        ResumeBusy = 0;
    }
    progress.Hide();
    CT2DialogBar::PostMove();
}

// ---- worker and points ------------------------------------------------------------------

int InstrumentFlagThreadProc(CQuorvexApp* app)
{
    if (!app)
        return 0;
    // Test and set in one step: two workers never both pass.
    if (app->InstrumentThreadBusy.exchange(1) == 1)
        return 2;
    if (T2* t2 = app->GetT2())
        t2->RaiseBarRequest(0x200);
    app->InstrumentThreadBusy = 0;
    return 1;
}
