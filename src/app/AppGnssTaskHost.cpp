#include "app/AppGnssTaskHost.h"

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "gnss/tasks/G2TaskServices.h"
#include "totalstation/choice/InstProfDlg.h"
#include "view/NDCView.h"

void InstallGnssTaskHost(CQuorvexApp* app)
{
    G2TaskServices& s = g2TaskServices();
    s = G2TaskServices();
    s.instrumentChoice = [app] {
        CInstProfDlg dialog(app->GetMainFrame());
        dialog.DoModal();
    };
    s.setInstrumentType = [app](int type) { app->SetInstrumentType(type); };
    s.connectInstrument = [app] { CInstProfDlg::ConnectInstrument(app->GetMainFrame(), 1); };
    s.redrawView = [app] {
        if (NDCView* view = app->GetHoopsView())
            view->SafeUpdate(0);
    };
    s.refreshView = [app] {
        if (NDCView* view = app->GetHoopsView())
            view->SafeUpdate(0);
    };
    // pending: the GNSS dialogs (CGPSDlgInfo, CGPSDlgLinkInfo,
    // CGPSDlgDatumInfo, CGPSDlgSeed, CGPSDlgLBand, CGPSDlgGlonassBias,
    // CGPSDlgNMEA, CGPSDlgTerminal, CGPSMeasureDlg, CGPSOffsetDlg,
    // CGPSDlgTiltOffset, CGPSDlgRefKnown, CGPSDlgRefAuto) are not built;
    // their members stay empty, so those tasks open nothing and a measure
    // command stores no point.
    // pending: the application's two instrument-combination flags, the
    // instrument bar's follow button, the traverse controller's pending point
    // and backsight pick (TraverseCtrl::GetPendingPoint,
    // StartPickBacksightPoint) and the local transformation's GNSS
    // reference-point step are not built; those members stay empty.
}
