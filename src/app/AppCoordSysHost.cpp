/*
 * Fills the coordinate-system dialogs' service table with lambdas that forward to the application
 * object, so the dialogs reach the job's choices, the settings and the GNSS conversion without
 * including that class. The lambdas keep the raw app pointer, so app must outlive the calls made
 * through the table. A second table, positionServices(), gets one hook that opens a selection
 * dialog.
 */
#include "app/AppCoordSysHost.h"

#include "app/QuorvexApp.h"
#include "coordsys/UserSystemsBackup.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "coordsys/dialogs/GeoSelectDlg.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"

int CQuorvexApp::BackupUserCoordSystems()
{
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::BackupUserCoordSystems();
}

void InstallCoordSysHost(CQuorvexApp* app)
{
    CoordSysDlgServices& s = coordSysDlgServices();
    // Returns a copy, so the caller may edit its list without touching the program's.
    s.coordSysList = [app] { return *app->GetCoordSysList(); };
    s.setCoordSysList = [app](const QStringList& list) {
        // Refills the existing list in place, so pointers to it obtained earlier stay valid.
        QStringList* held = app->GetCoordSysList();
        held->clear();
        for (const QString& name : list)
            held->append(name);
    };
    s.jobVerticalMode = [app] { return app->GeoidType; };
    s.jobVerticalModel = [app] { return app->GetVerticalModel(); };
    s.setCoordSysKey = [app](const QString& key) { app->SetCoordSysKey(key); };
    s.setVerticalDatum = [app](int mode, const QString& model) { app->SetVerticalDatum(mode, model); };
    s.defaultVerticalMode = [app] { return app->DefaultGeoidType; };
    s.defaultVerticalModel = [app] { return app->GetDefaultVerticalModel(); };
    s.setDefaultCoordSysName = [app](const QString& key) { app->SetDefaultCoordSysName(key); };
    s.setDefaultVerticalDatum = [app](int mode, const QString& model) { app->SetDefaultVerticalDatum(mode, model); };
    // The selection tells a failed write itself, with its other failures.
    s.saveSettings = [app] { return app->SaveSettings(QString(), 0); };
    // Returns 1 only when LoadJobSystem gives 1. reason is written only when that call fails;
    // without a G2 the result is 0 and reason keeps the caller's text.
    s.loadJobSystem = [app](QString& reason) {
        G2* g2 = app->GetG2();
        if (!g2)
            return 0;
        CGPSPosition& position = g2->GetPositionService();
        if (position.LoadJobSystem(0, 0) == 1)
            return 1;
        reason = position.GetErrorMessage();
        return 0;
    };
    s.rawFile = [app] { return app->GetRawFile(); };
    s.transform = [app] { return app->GetTransform(); };
    s.backupUserSystems = [app] { return app->BackupUserCoordSystems(); };

    // A job whose system cannot be set up gets a forced choice on the
    // program's list, applied when it is made.
    positionServices().selectCoordSys = [](const QString& message, const QString& key, int mode,
                                           const QString& model) {
        CGeoSelectDlg dlg;
        dlg.Setup(CGeoSelectDlg::ModeForced, message, nullptr, key, mode, model);
        // Leaving the dialog in another way applies nothing here.
        if (dlg.DoModal() == IDOK)
            dlg.ApplySelection();
    };
}
