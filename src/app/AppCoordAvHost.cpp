// The averaging manager's view of the program: the job's raw file, the next
// point ID, the direction setting, the store screen and the message box.
#include "app/AppCoordAvHost.h"

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "job/SaveRawHelper.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "measure/averaging/CoordAverager.h"
#include "measure/averaging/dialog/CoordAveragerDlg.h"
#include "setup/TraverseCtrl.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

class AppCoordAvHost : public CCoordAvHost
{
public:
    explicit AppCoordAvHost(CQuorvexApp* app) : m_app(app) {}
    CTDSRaw* Raw() override { return m_app->GetRawFile(); }
    QString NextPointId() override
    {
        TraverseCtrl* t = m_app->GetTraverseCtrl();
        return t ? t->GetNextPointIdText() : QString();
    }
    double ApplyAzimuthOrigin(double a) override
    {
        CSurveyUtility* u = m_app->GetUtility();
        return u ? u->ApplyAzimuthOrigin(a) : a;
    }
    int RunAveragingDialog(CCoordAverager& copy, int* weighted, int* apply) override
    {
        CCoordAveragerDlg dialog(m_app->GetMainFrame());
        dialog.SetAverager(&copy);
        if (dialog.DoModal() != IDOK)
            return 0;
        const int applied = dialog.GetResult(weighted);
        if (apply)
            *apply = applied;
        return 1;
    }
    int StoreAveragedPoint(CgPoint* point, Pnt& average) override
    {
        // The average goes onto the averaged point itself: the screen edits
        // that stored point, never a new one under the next free ID.
        Pnt edited = average;
        if (const auto* job = dynamic_cast<const JobPoint*>(point)) {
            edited = job->getPnt();
            edited.SetXYZ(average.GetX(), average.GetY(), average.GetZ());
        }
        CDlgEditPnts dialog(m_app->GetMainFrame());
        // Applying an average offers no averaging information of its own.
        dialog.SetAllowAveragingInfo(0);
        const int result = dialog.EditPoint(&edited, 2, nullptr, nullptr, QString());
        if (result == 1)
            average = edited;
        return result;
    }
    void ShowMessage(int textId) override
    {
        CPrompt prompt(m_app->GetProductTitle(), m_app->GetMainFrame());
        prompt.ShowMessage(CLoadStr(textId));
    }
    void RedrawMap() override
    {
        if (NDCView* view = m_app->GetHoopsView())
            view->SafeUpdate(0);
    }

private:
    CQuorvexApp* m_app;
};

} // namespace

void InstallCoordAvHost(CQuorvexApp* app, CCoordAv_CollectionManager* manager)
{
    static AppCoordAvHost host(app);
    manager->SetHost(&host);
}

// The controller's offer and the screen's flag are one bit: neither side
// includes the other.
static_assert(TraverseCtrl::StoreFlagTraverseOffered == CDlgEditPnts::FlagTraverseOffered);

int StorePointWithHelper(CQuorvexApp* app, Pnt& point, int flags, Shot* shot, int* sideShot, CSaveRawHelper* helper,
                         const QString& caption)
{
    // Without an open project nothing can be stored.
    CQuorvexDoc* doc = app ? app->GetProjDoc() : nullptr;
    if (!doc || doc->GetProjectFolder().isEmpty() || !app->GetPoints())
        return -1;
    CDlgEditPnts dialog(app->GetMainFrame());
    // A store that carries a helper can be deferred, so it offers averaging
    // whatever mode flags the measuring flow passed.
    if (helper)
        flags |= CDlgEditPnts::FlagAveragingAllowed;
    const int result = dialog.EditPoint(&point, flags, shot, nullptr, caption);
    if (sideShot)
        *sideShot = dialog.IsSideShot();
    if (result != 1 || !helper || !dialog.IsAverageRequested())
        return result;
    Pnt observed;
    int from = 0;
    dialog.GetResultPoint(&observed, &from);
    // The GNSS measuring screen hands the store screen no GNSS record: the
    // helper still knows its occupation, and with it the quality the
    // weighted mean needs.
    const int source = from == 2 ? AvgSourceTotalStation : from == 1 ? AvgSourceGnss : helper->MeasuredSource();
    CSvPnts* points = app->GetPoints();
    CgPoint* known = points ? points->FindPoint(point.GetIdTxt()) : nullptr;
    const int handed = HandOverToAveraging(app->GetCoordAvManager(), helper, point, source, sideShot ? *sideShot : 1, known);
    CMainFrame* frame = app->GetMainFrame();
    if (known || handed != CSaveRawHelper::StateHandedToAveraging || !frame)
        return handed;
    // The user confirms the point to average with; the nearest is proposed.
    QString proposal;
    if (CgPoint* nearest = points->FindNearestPoint(observed.GetY(), observed.GetX(), QString(), 0, 0))
        proposal = nearest->getName();
    frame->EnterSelectPoint(1, CLoadStr(16244), proposal, [points, frame](int code, const Pnt* chosen) {
        OnPickAveragePoint(code, code == 2382 && chosen ? points->FindPoint(chosen->GetIdTxt()) : nullptr);
        // The chooser is left whatever the answer.
        frame->EnterSelectPoint(0);
        return 1;
    });
    return handed;
}
