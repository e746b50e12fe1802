#include "app/AppGnssTaskHost.h"

#include "app/MainFrame.h"
#include "app/AppCoordAvHost.h"
#include "app/QuorvexApp.h"
#include "app/StakeBar.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "job/editpoints/DlgEditPnts.h"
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
    // their members stay empty, so those tasks open nothing. The measure
    // dialog (CGPSMeasureDlg) runs when measureDialog is empty.
    InstallGnssMeasureHost(app);
    // pending: the application's two instrument-combination flags, the
    // instrument bar's follow button, the traverse controller's pending point
    // and backsight pick (TraverseCtrl::GetPendingPoint,
    // StartPickBacksightPoint) and the local transformation's GNSS
    // reference-point step are not built; those members stay empty.
}

void InstallGnssMeasureHost(CQuorvexApp* app)
{
    G2MeasureHost& h = g2MeasureHost();
    h = G2MeasureHost();
    InstallStakeMeasureHooks(h);
    h.storePoint = [app](CGPSMeasureDlg& dialog, Pnt& point, int flags, int* antennaChanged) {
        if (antennaChanged)
            *antennaChanged = 0;
        // Averaged with an existing point, the occupation is recorded later
        // by the helper, which the averaging manager then keeps.
        std::unique_ptr<CSaveRawHelper_GPSMeasureDlg> helper = dialog.MakeSaveRawHelper();
        const int result = StorePointWithHelper(app, point, flags, nullptr, nullptr, helper.get());
        if (result == CSaveRawHelper::StateHandedToAveraging)
            helper.release();
        return result;
    };
    h.editPoint = [app](Pnt& point, int flags) {
        CDlgEditPnts dialog(app->GetMainFrame());
        return dialog.EditPoint(&point, flags, nullptr, nullptr, QString());
    };
    h.pointIdRangeMin = [app] { return app->GetPointIdRangeMin(); };
    h.pointIdRangeMax = [app] { return app->GetPointIdRangeMax(); };
    // pending: the map refresh switch, group codes, offsets of kind 1, the
    // stake bar, the traverse controller's pending point and check shot, the
    // transformation tools and the tilt-offset dialog are not reachable from
    // here yet; their members stay empty (a stake is declined, modes 26, 39
    // and 40 hand nothing on).
}
