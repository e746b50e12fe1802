#include "app/AppT2Commands.h"

#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "job/TDSRaw.h"
#include "setup/TraverseCtrl.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/T2JoystickDlg.h"
#include "totalstation/config/T2SetAngleDlg.h"
#include "totalstation/config/T2SettingDlg.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/SettingsXML.h"
#include "view/NDCView.h"

namespace {

CTarget* programTarget(CQuorvexApp* app, int kind)
{
    CSettingsXML* xml = app->GetSettingsXml();
    CTargetCollection* targets = xml ? xml->GetTargetCollection() : nullptr;
    return targets ? targets->GetCurrentTarget(kind == 2 ? CTargetCollection::Backsight : CTargetCollection::Foresight, 1)
                   : nullptr;
}

} // namespace

void InstallT2CommandServices(CQuorvexApp* app)
{
    T2ProgramServices& s = t2Services();
    s.linkTestFlag = [app] { return app->GetLinkTestFlag(); };
    s.writeRawNote = [app](const QString& text) {
        if (CTDSRaw* raw = app->GetRawFile())
            raw->WriteNote(text);
    };
    // The raw file's prism-constant record: written when the offset in force
    // or the apply switch changed since the last one.
    s.updatePrismConstant = [app] {
        CTDSRaw* raw = app->GetRawFile();
        T2* t2 = app->GetT2();
        if (!raw || !t2)
            return;
        RawTargetConstant inForce;
        inForce.prismOffset = t2->GetPrismOffset(3);
        inForce.applyOffset = t2->GetApplyPrismOffset();
        inForce.modelFlag = t2->GetZeroPrismConstantFlag();
        inForce.targetFamily = t2->GetTargetFamily();
        if (const CTarget* t = programTarget(app, t2->GetTargetSelection() == 2 ? 2 : 1)) {
            inForce.hasTarget = 1;
            inForce.targetType = t->GetType();
            inForce.targetName = t->GetName();
            inForce.prismConstantMm = t->GetPrismConstant();
        }
        raw->WriteTargetConstantNote(inForce);
    };
    s.currentTarget = [app](int kind, T2TargetInfo& out) {
        const CTarget* t = programTarget(app, kind);
        if (!t)
            return false;
        out.Name = t->GetName();
        out.Manufacturer = t->GetManufacturer();
        out.Type = t->GetType();
        out.Define = t->GetDefine();
        out.PrismConstant = t->GetPrismConstant();
        out.EdmMode = t->GetEdmMode();
        out.Height = t->GetHeight();
        return true;
    };
    s.matchTargetFamily = [app](int family) {
        CSettingsXML* xml = app->GetSettingsXml();
        CTargetCollection* targets = xml ? xml->GetTargetCollection() : nullptr;
        return targets ? targets->CheckCurrentTargets(family) : 0;
    };
    s.setTargetHeight = [app](int kind, double metres) {
        if (CTarget* t = programTarget(app, kind))
            t->SetHeight(metres);
    };
    s.barTargetKind = [] {
        CT2DialogBar* bar = QVGetInstrumentBar();
        return bar ? bar->GetTargetKindForMode(bar->GetMode()) : 1;
    };
    s.applyTargetEdmMode = [app](int kind, int edmMode, CProgressWnd* progress) {
        if (CTarget* t = programTarget(app, kind))
            t->SetEdmMode(edmMode, 1, progress);
    };
    s.clearStakeArrow = [app] {
        NDCView* view = app->GetHoopsView();
        if (view && view->ClearStakeArrow())
            view->SafeUpdate(0);
    };
    s.saveSettings = [app] { app->SaveSettings(); };

    // The instrument menu's neighbours.
    s.secondOnboardFlag = [app] { return app->OnboardSecondInstrument; };
    s.runInstrumentDialog = [app](int item, CWnd* parent) {
        CWnd* owner = parent ? parent : static_cast<CWnd*>(app->GetMainFrame());
        switch (item) {
        case T2::MenuSetAngle: return RunT2SetAngleDialog(owner);
        case T2::MenuJoystick: return RunT2JoystickDialog(parent);
        default: return 0;
        }
    };
    // The driver keeps the page for the run; it outlives the windows, so it
    // has no parent of its own.
    s.makeSettingsPage = [] { return std::unique_ptr<CDialog>(new CT2SettingDlg(nullptr)); };
    s.runInstrumentChoice = [app](CWnd* parent) {
        CInstProfDlg dialog(parent ? parent : static_cast<CWnd*>(app->GetMainFrame()));
        dialog.DoModal();
    };
    s.refreshInstrumentBar = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->Refresh();
    };
    s.drawStationSetup = [app] {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->DrawSetup();
    };
    s.setInstrumentType = [app](int type) { app->SetInstrumentType(type); };
    s.withMapRedrawsHeld = [](const std::function<void()>& work) {
        NDCRedrawGuard guard;
        work();
    };
}
