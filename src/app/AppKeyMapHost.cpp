#include "app/AppKeyMapHost.h"
#include "setup/bars/TopoToolbar1.h"

#include "app/AppT2BarHost.h"
#include "view/background/BackGndMgrDlg.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/dialogs/GPSDlgLevel.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/rawedit/RawToolbar.h"
#include "job/points/CSvPnts.h"
#include "totalstation/T2.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/T2JoystickDlg.h"
#include "totalstation/config/T2LevelDlg.h"
#include "totalstation/config/TargetSendHost.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/KeyMapHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

namespace {

class CAppKeyMapHost : public CKeyMapHost
{
public:
    explicit CAppKeyMapHost(CQuorvexApp* app) : m_app(app) {}

    int GetInstrumentType() override { return m_app->GetInstrumentType(); }
    int IsConnected() override
    {
        T2* driver = m_app->GetT2();
        return driver ? driver->IsConnected() : 0;
    }
    void SaveSettings() override { m_app->SaveSettings(); }

    int HasInstrumentBar() override { return QVGetInstrumentBar() ? 1 : 0; }
    int BarIsModeLocked() override
    {
        CT2DialogBar* bar = QVGetInstrumentBar();
        return bar ? CT2DialogBar::IsModeLocked(bar->GetMode()) : 0;
    }
    void BarSendCommand(unsigned id) override
    {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->SendMessage(WM_COMMAND, id, 0);
    }
    void BarSetMode(int mode) override
    {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->SetMode(mode);
    }
    void BarRunMeasurementMode(int code) override
    {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->RunMeasurementMode(code, QString());
    }
    int BarGetTargetKindForMode() override
    {
        CT2DialogBar* bar = QVGetInstrumentBar();
        return bar ? bar->GetTargetKindForMode(bar->GetMode()) : 1;
    }
    void BarShowMeasurementModesMenu() override
    {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->ShowMeasurementModesMenu();
    }

    void RunStationSetup() override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->RunStationSetup(TraverseCtrl::StepOpen);
    }
    void TurnToBacksight() override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->TurnToBacksight();
    }
    void StartPickBacksightPoint() override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->StartPickCheckPoint();
    }
    void StakePoint() override
    {
        if (StkManager* stake = m_app->GetStakeManager()) {
            stake->ResetPointStakeMode();
            stake->StakePoint(nullptr, 0);
        }
    }
    void ShowStakeList() override { m_app->ShowStakeList(nullptr, nullptr); }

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
    void ShowOffsetToolbar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowOffsetToolbar(1, nullptr, nullptr, 1, nullptr, 1);
    }
    void ShowPointsDatabase() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->SendMessage(WM_COMMAND, ID_POINTS_DATABASE, 0);
    }
    void AddRawComment() override { CRawToolbar::AddComment(); }
    // The topo bar's code and figure buttons.
    void ApplyAutomapLibrary() override
    {
        if (CTopoToolbar1* bar = TopoBar())
            bar->OnCode();
    }
    void ChooseFigure() override
    {
        if (CTopoToolbar1* bar = TopoBar())
            bar->OnFigure();
    }
    CTopoToolbar1* TopoBar() const
    {
        return m_app->GetMainFrame() ? dynamic_cast<CTopoToolbar1*>(m_app->GetTopoToolbar()) : nullptr;
    }

    void RunCalculator() override { m_app->RunCalculator(nullptr); }
    void StorePointsLoop() override
    {
        // Points are stored only into an open job.
        if (!m_app->GetPoints())
            return;
        CDlgEditPnts dialog(nullptr);
        dialog.StorePointsLoop();
    }
    void UndoLastPoint() override
    {
        if (CSvPnts* points = m_app->GetPoints())
            points->UndoLastPoint();
    }
    void ShowRawFileView() override { m_app->ShowRawFileView(); }
    void ShowCogoHistory() override { m_app->ShowCogoHistory(QString()); }
    void GoMenuHome() override { m_app->GoMenuHome(); }
    void OpenBackgroundManager() override { m_app->GetBackgroundMgrDlg()->Open(1, 0, 0); }

    // Targets: the connected model's built-in table, besides the generic and
    // user targets.
    int GetTargetFamily() override { return Driver() ? Driver()->GetTargetFamily() : 0; }
    int FindNthTarget(int n, int family) override
    {
        CTargetCollection* targets = Targets();
        return targets ? targets->FindNthTargetOfType(n, family) : -1;
    }
    QString GetTargetName(int index) override
    {
        CTargetCollection* targets = Targets();
        const CTarget* t = targets && index >= 0 && index < targets->GetCount() ? targets->GetAt(index) : nullptr;
        return t ? t->GetName() : QString();
    }
    int SetCurrentTarget(int foresight, int index) override
    {
        CTargetCollection* targets = Targets();
        if (!targets)
            return index;
        return foresight ? targets->SetCurrentForesightIndex(index) : targets->SetCurrentBacksightIndex(index);
    }
    int GetCurrentTargetConstant(int foresight, double* millimetres) override
    {
        CTargetCollection* targets = Targets();
        CTarget* t = targets ? targets->GetCurrentTarget(foresight ? CTargetCollection::Foresight
                                                                   : CTargetCollection::Backsight)
                             : nullptr;
        if (!t)
            return 0;
        *millimetres = t->GetPrismConstant();
        return 1;
    }
    void ApplyCurrentTarget(CProgressWnd* progress) override
    {
        GetTargetSendHost()->ApplyCurrentTarget(1, progress);
    }
    // The side's offset reduces the next shots; a change goes into the raw
    // file at once, ahead of them.
    void SetPrismOffset(double metres, int side) override
    {
        T2* driver = Driver();
        if (!driver || !driver->IsConnected())
            return;
        driver->SetPrismOffset(metres, side);
        t2Services().UpdatePrismConstant();
    }
    void TellNotConnected() override
    {
        CPrompt prompt(m_app->GetProductTitle(), nullptr, 4);
        prompt.ShowMessage(CLoadStr(24888));
    }
    CProgressWnd* ShowProgress(int range, const QString& title, const QString& text) override
    {
        return GetTargetSendHost()->ShowProgress(range, title, text);
    }
    void HideProgress() override { GetTargetSendHost()->HideProgress(); }
    void RunTargetManager() override { RunTargetManagerAndSend(m_app, 0); }

    // The driver's switches. The joystick is for the motorised rows, which
    // carry the settings flag.
    int CanUseJoystick() override { return Driver() ? Driver()->HasSettings() : 0; }
    void RunJoystickDlg() override { RunT2JoystickDialog(nullptr); }
    int HasAtr() override { return Driver() ? Driver()->HasAtr() : 0; }
    int GetAtrState() override { return Driver() ? Driver()->GetAtrOn() : 0; }
    void SetAtr(int on) override
    {
        if (T2* driver = Driver())
            driver->SetAtrMode(on);
    }
    int GetGuideLightState() override { return Driver() ? Driver()->GetGuideLightOn() : 0; }
    void SetGuideLight(int on) override
    {
        if (T2* driver = Driver())
            driver->SetGuideLight(on);
    }
    int IsStationOriented() override { return Driver() ? Driver()->IsStationOriented() : 0; }
    int GetTrackingState() override { return Driver() ? Driver()->GetTrackingMode() : 0; }
    void SetTrackingMode(int on) override
    {
        if (T2* driver = Driver())
            driver->SetTrackingMode(T2::Tracking(on));
    }
    int HasLaserPointer() override { return Driver() ? Driver()->HasLaserPointer() : 0; }
    int GetLaserPointer() override { return Driver() ? Driver()->GetLaserPointer() : 0; }
    void SetLaserPointer(int on) override
    {
        if (T2* driver = Driver())
            driver->SetLaserPointer(on);
    }
    int HasGuideLight() override { return Driver() ? Driver()->HasGuideLight() : 0; }
    int HasTrackingMeasure() override { return Driver() ? Driver()->HasTrackingMeasure() : 0; }
    int HasTiltRead() override { return Driver() ? Driver()->HasTiltRead() : 0; }
    void RunLevelDlg() override { RunT2LevelDialog(AfxGetMainWnd()); }

    int IsReceiverOnline() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->IsReceiverOnline() : 0;
    }
    int ReceiverHasTiltSensor() override
    {
        G2* g2 = m_app->GetG2();
        G2Base* driver = g2 ? g2->GetDriver() : nullptr;
        return driver ? driver->HasTiltSensor() : 0;
    }
    void RunBubbleDlg() override
    {
        if (G2* g2 = m_app->GetG2())
            RunElectronicBubble(*g2, AfxGetMainWnd());
    }

private:
    T2* Driver() const { return m_app->GetT2(); }
    CTargetCollection* Targets() const
    {
        CSettingsXML* xml = m_app->GetSettingsXml();
        return xml ? xml->GetTargetCollection() : nullptr;
    }

    CQuorvexApp* m_app;
};

} // namespace

CKeyMapHost* MakeAppKeyMapHost(CQuorvexApp* app)
{
    return new CAppKeyMapHost(app);
}
