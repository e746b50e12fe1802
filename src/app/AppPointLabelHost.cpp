/*
 * Draws point labels on the map through a callback placed in the view services. On each call the
 * callback gathers the display and staking settings, builds the label window from the view and the
 * given size, and then takes one of two paths. Label mode 1 draws the job's points, then the
 * design files' groups, then the background groups. Other modes draw from the job's points alone
 * and pass a predicate that picks out the staking points, the station and the backsight.
 */
#include "app/AppPointLabelHost.h"

#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/CgPointsCollectionQV.h"
#include "design/CgPointsQV.h"
#include "design/LXDocQV.h"
#include "design/PointLabelView.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/StkManager.h"
#include "tools/HiDpi.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/COrientate.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/background/BackgroundManager.h"

namespace {

// Copies the settings afresh for each drawing, so a changed setting shows at the next redraw. The
// staking flags and the scale factors keep the defaults of LabelOptions when there is no stake
// manager or no HiDpi object.
CgPointsQV::LabelOptions labelOptions(const CQuorvexApp* app, const NDCView& view)
{
    CgPointsQV::LabelOptions o;
    o.labelId = app->LabelID;
    o.labelDesc = app->LabelDesc;
    o.labelElev = app->LabelElev;
    o.densityLimit = app->LabelLOD;
    o.fontSize = app->HUDFontSize;
    // The scheme the map is drawn in decides what stays readable on it.
    o.mapColour = view.GetNdcModel() ? view.GetNdcModel()->GetMapColourScheme() : app->MapColourScheme;
    o.fontFace = app->FontName;
    if (StkManager* stake = const_cast<CQuorvexApp*>(app)->GetStakeManager()) {
        o.fadeStakedOut = stake->FadeStakedOut;
        o.showStakedStoredPoints = stake->ShowStakedStoredPoints;
    }
    if (const CHiDpi* dpi = app->GetHiDpi()) {
        o.scaleX = dpi->GetScaleX();
        o.scaleY = dpi->GetScaleY();
    }
    return o;
}

} // namespace

void InstallPointLabelHost(CQuorvexApp* app)
{
    // The stored callback keeps the plain application pointer, so the application must live as
    // long as the callback can be called. View, document and bars are looked up inside it because
    // they can be absent or change between redraws.
    viewServices().drawDesignLabels = [app](QPainter& painter, QSize size, int labelMode) {
        NDCView* view = app->GetHoopsView();
        CQuorvexDoc* doc = app->GetProjDoc();
        CgPointsQV* points = doc ? doc->GetCgPoints() : nullptr;
        // The code further down uses the main frame without testing it again and relies on this
        // check.
        if (!view || !points || !app->IsReady() || !QVGetMainFrame()) {
            return;
        }
        const CgPointsQV::LabelOptions options = labelOptions(app, *view);
        const CgPointsQV::LabelView window = PointLabelView(*view, size);
        if (labelMode == 1) {
            points->DrawLabels(painter, window, options, 1, 1);
            // The point groups of the job's design files, counted with the
            // job's own against the density limit.
            if (LXDocQV* design = doc->GetDesignDoc(); design && design->GetCgPointsCollection()
                                                        && design->GetCgPointsCollection()->isVisible())
                for (Object* o : design->GetCgPointsCollection()->map())
                    if (auto* group = dynamic_cast<CgPointsQV*>(o);
                        group && group != points && !group->IsDatabaseGroup() && group->isVisible())
                        group->DrawLabels(painter, window, options, 0, 1);
            // The point groups of background documents whose points the
            // layer manager shows.
            if (CBackgroundManager* background = doc->GetBackgroundManager())
                for (int i = 0; i < background->GetPointGroupCount(); ++i)
                    if (CgPointsQV* group = background->GetPointGroupAt(i);
                        group && group->getParent() && group->getParent()->isVisible())
                        group->DrawLabels(painter, window, options, 1, 1);
            return;
        }
        // The staking bar's target and, in wall and pipe layout, the layout's
        // reference points are labelled beside the station and backsight.
        // The onboard builds have no layout: the point-stake mode plays no
        // part there, and only the active bar's target is added.
        CMainFrame* frame = QVGetMainFrame();
        // The cast gives null when the staking bar is absent or of another type, and the tests on
        // bar below cover both cases.
        auto* bar = dynamic_cast<CStakeBar*>(frame->GetBar(FrameBar::Staking));
        StkManager* stake = app->GetStakeManager();
        const bool layout = !BuildProfile::IsOnboard();
        const int mode = stake && layout ? stake->GetPointStakeMode() : 0;
        // Only wall and pipe mode with a staking bar ask for the locator. Otherwise pipe stays
        // null, both source names below are empty, and no reference point can match.
        CAutoLocator* engine =
            bar && (mode == StkManager::ModeWall || mode == StkManager::ModePipe) ? app->GetAutoLocator() : nullptr;
        CAutoLocPipeData* pipe = engine ? engine->GetPipeData() : nullptr;
        const bool activeBar = bar && frame->GetActiveBar() == bar;
        // Tells whether a point gets a label here, and through staking whether it counts as a
        // staking point. Staking is cleared first, so a point accepted as the active bar's target
        // outside wall and pipe mode, or as station or backsight, is labelled with staking false.
        // The tests run in order and the first match wins: a backsight that is also a pipe source
        // is reported as staking.
        auto special = [app, bar, mode, pipe, activeBar](const CgPoint* p, bool* staking) {
            *staking = false;
            // Names as the user typed them may differ in case from the job's.
            auto named = [p](const QString& name) {
                // An empty name matches nothing, so an unset source or target cannot pick out a
                // point that has no name.
                return !name.isEmpty() && name.compare(p->getName(), Qt::CaseInsensitive) == 0;
            };
            auto barTarget = [bar, &named] { return bar && bar->TargetPnt().HasXY() && named(bar->TargetPnt().GetIdTxt()); };
            const QString first = pipe ? pipe->GetFirstSource() : QString();
            const QString second = pipe ? pipe->GetSecondSource() : QString();
            // Wall mode needs both sources set before either one counts, while the pipe test below
            // accepts either alone. With first source A1 and the second empty, point a1 is a
            // staking point in pipe mode, but in wall mode only if it is also the bar's target.
            const bool references = !first.isEmpty() && !second.isEmpty() && (named(first) || named(second));
            if (mode == StkManager::ModePipe && pipe && (named(first) || named(second))) {
                *staking = true;
                return true;
            }
            if (mode == StkManager::ModeWall && bar && (barTarget() || references)) {
                *staking = true;
                return true;
            }
            if (mode != StkManager::ModeWall && mode != StkManager::ModePipe && activeBar && barTarget())
                return true;
            TraverseCtrl* ctrl = app->GetTraverseCtrl();
            if (!ctrl) {
                return false;
            }
            // Compares names and not addresses, so the reference may be a different object from
            // the job's point. A null station or backsight never matches.
            auto same = [&named](const CgPoint* ref) { return ref && named(ref->getName()); };
            const COrientate& o = ctrl->GetCurrentOrientation();
            // Station and backsight are labelled only while the instrument is of a total station
            // kind.
            return IsTotalStationKind(app->GetInstrumentType()) != 0 && (same(o.StationPoint) || same(o.BacksightPoint));
        };
        points->DrawLabels(painter, window, options, 0, 0, special);
    };
}
