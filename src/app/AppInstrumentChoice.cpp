/*
 * Fills the shared instrument choice host with callbacks that forward to the application, and
 * empties it again at removal. Most callbacks capture the bare application pointer and look up the
 * driver, view or controller when they run, so a driver replaced after installation is still
 * found. The application must therefore outlive the installed callbacks.
 */
#include "app/AppInstrumentChoice.h"

#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "setup/TraverseCtrl.h"
#include "tools/HiDpi.h"
#include "totalstation/T2.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/choice/InstrumentChoiceHost.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/SettingsXML.h"
#include "view/NDCView.h"
#include "app/QuorvexView.h"

// Tolerates a null application or a missing raw file by writing nothing. The note is built from
// the type and drivers current at the time of the call, so call it after the new selection is in
// place.
void LogInstrumentSelection(CQuorvexApp* app)
{
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    const QString note = app ? BuildInstrumentSelectionNote(app->InstrumentType, app->GetT2(), app->GetG2()) : QString();
    if (raw && !note.isEmpty())
        raw->WriteNote(note);
}

// The pointer is not checked here or in the callbacks, which dereference it only when called; pass
// a valid application.
void InstallInstrumentChoiceHost(CQuorvexApp* app)
{
    InstrumentChoiceHost& h = instrumentChoiceHost();
    h.driver = [app] { return app->GetT2(); };
    h.gnss = [app] { return app->GetG2(); };
    h.instrumentType = [app] { return app->InstrumentType; };
    h.setInstrumentType = [app](int type) { app->SetInstrumentType(type); };
    h.autoReconnect = [app] { return app->AutoReconnect; };
    // Stores a strict 0 or 1: an argument of 5 is kept as 1.
    h.setAutoReconnect = [app](int on) { app->AutoReconnect = on ? 1 : 0; };
    h.adminMode = [app] { return app->RequireAdminMode(0); };
    h.isHighResolution = [app] { return app->GetHiDpi()->IsHD(); };
    h.saveSettings = [app] { app->SaveSettings(); };
    h.saveSettingsXml = [app] {
        if (CSettingsXML* xml = app->GetSettingsXml())
            xml->Save();
    };
    h.logInstrumentSelection = [app] { LogInstrumentSelection(app); };
    h.resumeStationSetup = [app](int check, int connected, int suppress) {
        app->ResumeStationSetup(check, connected, suppress);
    };
    h.offerInitialSetup = [app] { app->PromptInitialSetup(); };
    h.drawSetup = [app] {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->DrawSetup();
    };
    // Without a controller this gives 0, which a caller cannot tell from a controller whose state
    // is 0.
    h.setupState = [app] {
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        return ctrl ? ctrl->GetSetupState() : 0;
    };
    // Posting queues the message and returns at once, so the view handles it later from the
    // message loop.
    h.redrawView = [app] {
        CMainFrame* frame = app->GetMainFrame();
        if (CQuorvexView* view = frame ? frame->GetView() : nullptr)
            view->PostMessage(WM_MOVE, 0, 0);
    };
    h.refreshInstrumentBar = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->Refresh();
    };
    h.updateToolbars = [app] {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->UpdateToolbars(1);
    };
    // The view reads the program's instrument type, which the dialog has
    // set before it connects.
    h.showOrientationForInstrument = [app](int) {
        if (NDCView* view = app->GetHoopsView())
            view->ShowInstrumentOverlay();
    };
    // A set-up held when the choice closes or the user goes on without
    // reconnecting: the next ResumeStationSetup offers it again.
    h.setSetupResumeOnClose = [app] { app->SetupCheckPending[1] = 1; };
    h.setSetupResumeOnContinue = [app] { app->MeasureResumePending[0] = 1; };
    // Needs both objects: the driver supplies the profile, and the settings hold the target
    // collection that loads its indexes.
    h.loadTargetDefaults = [app] {
        CSettingsXML* xml = app->GetSettingsXml();
        T2* t2 = app->GetT2();
        if (xml && t2)
            xml->GetTargetCollection()->LoadCurrentIndexes(t2->GetTsProfile(), 1);
    };
    h.showGnssConfigurationMenu = [app](CWnd* parent) {
        if (G2* g2 = app->GetG2())
            g2->GetConfig().ShowConfigurationMenu(parent);
    };
}

void RemoveInstrumentChoiceHost()
{
    // Overwriting with a default host drops the captured pointers, while the host object itself
    // stays and can be filled again.
    instrumentChoiceHost() = InstrumentChoiceHost();
}
