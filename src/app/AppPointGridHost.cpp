/*
 * Lets a point grid act on the running job by passing its requests on to the application object.
 * The host looks up the controller, managers, point store, raw file and view afresh on each call
 * and keeps only the application pointer, so that object must outlive it. Deleting and editing a
 * point return 1 on success and 0 otherwise, and a raw record is written only after the store or
 * the dialog has returned 1.
 */
#include "app/AppPointGridHost.h"

#include <memory>

#include "app/QuorvexApp.h"
#include "design/CgPointsQV.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "measure/averaging/CoordAverager.h"
#include "menus/SmartMenu.h"
#include "setup/TraverseCtrl.h"
#include "tools/Pnt.h"
#include "tools/controls/GridCtrl.h"
#include "tools/lx/CgPoint.h"
#include "view/NDCView.h"

namespace {

class CAppPointGridHost : public CgPointsQV::GridHost
{
public:
    explicit CAppPointGridHost(CQuorvexApp* app) : m_app(app) {}

    int PointSymbol(const CgPoint& point) const override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // The controller takes a non-const pointer, hence the cast. Without a controller the
        // answer is -1.
        return ctrl ? ctrl->GetPointSymbol(const_cast<CgPoint*>(&point)) : -1;
    }

    // The averaged points, in the manager's order (sorted by point ID).
    int AveragingCount() const override { return m_app->GetCoordAvManager()->GetCount(); }
    QString AveragingPointId(int entry) const override
    {
        // Stays empty when the manager has no entry at this index.
        QString id;
        if (const CCoordAverager* av = m_app->GetCoordAvManager()->GetAt(entry))
            av->GetPointId(&id);
        return id;
    }

    int DeleteJobPoint(CgPointsQV&, CgPoint* point) override
    {
        CSvPnts* points = m_app->GetPoints();
        if (!points || !point) {
            return 0;
        }
        // The name goes with the point.
        const QString name = point->getName();
        if (points->DeletePoint(point, 1) != 1) {
            return 0;
        }
        // Without a raw file only the record is skipped; the deletion still counts as done.
        if (CTDSRaw* raw = m_app->GetRawFile()) {
            raw->WriteDPRecord(name);
        }
        return 1;
    }

    int EditJobPoint(CgPoint* point) override
    {
        auto* job = dynamic_cast<JobPoint*>(point);
        if (!job || !m_app->GetPoints()) {
            return 0;
        }
        // The dialog works on this local Pnt, and the raw record below is written from the same
        // object after the dialog has finished with it.
        Pnt pnt = job->getPnt();
        CDlgEditPnts dialog(nullptr);
        if (dialog.EditPoint(&pnt, 0, nullptr, nullptr, QString()) != 1) {
            return 0;
        }
        if (CTDSRaw* raw = m_app->GetRawFile()) {
            raw->WriteSPRecord(pnt);
        }
        if (NDCView* view = m_app->GetHoopsView()) {
            view->SafeUpdate(0);
        }
        return 1;
    }

    int RunChooser(CGridCtrl* grid, const QString& title, const QString& right, const QString& left) override
    {
        CSmartMenu menu(nullptr);
        menu.SetGrid(nullptr, grid, title);
        menu.SetLeftButton(left, 594, 628);
        menu.SetRightButton(right, -1, -1);
        // This member carries the row both ways: the grid's current row goes in, and the chosen
        // row is read back after Run. With row 4 going in and row 7 chosen, the result is 7; if
        // Run returns anything but 1, it is -1.
        menu.m_nSelectedRow = grid->GetSelectedRange().minRow;
        return menu.Run() == 1 ? menu.m_nSelectedRow : -1;
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppPointGridHost> g_host;

} // namespace

void InstallPointGridHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppPointGridHost>(app);
    CgPointsQV::SetGridHost(g_host.get());
}

void RemovePointGridHost()
{
    // The grid code holds a plain pointer, so it is cleared before the host it points to is
    // destroyed.
    CgPointsQV::SetGridHost(nullptr);
    g_host.reset();
}
