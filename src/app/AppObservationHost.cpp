/*
 * Supplies the observation bar with data and actions through a shared table of functions. Each
 * function finds the application or main frame again when called, so the table holds no pointers
 * into the program and can be filled before a job or instrument exists. A missing object yields a
 * neutral value such as 0, null or a default structure. Installing also registers the maker that
 * builds the bar for its frame slot, and removing undoes both steps.
 */
#include "app/AppObservationHost.h"

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "frame/ToolBar.h"
#include "design/AlignmentQV.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/core/G2.h"
#include "measure/bars/ObservationToolbar.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "setup/CLevelBubbleLogic.h"
#include "stakeout/StkManager.h"
#include "tools/Pnt.h"
#include "totalstation/T2.h"

void InstallObservationToolbar()
{
    ObservationServices& s = observationServices();
    s.units = []() -> const CSurveyUtility* {
        CQuorvexApp* app = QVGetApp();
        return app ? app->GetUtility() : nullptr;
    };
    // The level as the driver last read it: the instrument bar reads the
    // tilt just before it measures.
    s.levelCheckFails = [](QString* message) {
        CQuorvexApp* app = QVGetApp();
        T2* t2 = app ? app->GetT2() : nullptr;
        // With no T2, or with its level check switched off, the check counts as passed and the
        // message is left untouched.
        if (!t2 || !t2->IsLevelCheckOn())
            return 0;
        CLevelBubbleLogic level;
        // The sense is turned round here: Update answering 1 means level, which becomes 0 for
        // "does not fail"; any other answer, such as 0 or 2, becomes 1.
        return level.Update(message) == 1 ? 0 : 1;
    };
    s.isStationOriented = [] {
        CQuorvexApp* app = QVGetApp();
        T2* t2 = app ? app->GetT2() : nullptr;
        return t2 ? t2->IsStationOriented() : 0;
    };
    s.targetHeightMetres = [] {
        CQuorvexApp* app = QVGetApp();
        T2* t2 = app ? app->GetT2() : nullptr;
        return t2 ? t2->GetTargetHeight(1) : 0.0;
    };
    s.computePoint = [](const Shot& shot, Pnt* out) {
        CQuorvexApp* app = QVGetApp();
        T2* t2 = app ? app->GetT2() : nullptr;
        return t2 ? t2->ComputePointFromShot(shot, out) : 0;
    };
    // While the stake manager's logic holds a line, stations and offsets are
    // against the line; a point it cannot place shows none.
    s.stakeReference = [](const Pnt& point, QString* station, QString* offset, QString* cutFill) {
        CQuorvexApp* app = QVGetApp();
        // StakeManagerIfMade is used in place of GetStakeManager because this query should not
        // bring a manager into being. Its result has to be cast back to StkManager.
        auto* stake = app ? static_cast<StkManager*>(app->StakeManagerIfMade()) : nullptr;
        CAlignStakeRefLogic* logic = stake ? stake->GetRefLineLogic() : nullptr;
        // Returning 0 leaves the three strings as the caller passed them, so they may be read only
        // after a 1.
        if (!logic || !logic->IsReady())
            return 0;
        logic->FormatMeasuredStaOffset(point, station, offset, cutFill, nullptr);
        return 1;
    };
    s.workAreaAlignment = []() -> const AlignmentQV* {
        CQuorvexApp* app = QVGetApp();
        CQuorvexDoc* doc = app ? app->GetProjDoc() : nullptr;
        // The work area can hold other kinds of object; the cast turns those into null, just like
        // an empty work area.
        return doc ? dynamic_cast<const AlignmentQV*>(doc->GetWorkAreaObject()) : nullptr;
    };
    s.gnssDriver = []() -> G2Base* {
        CQuorvexApp* app = QVGetApp();
        G2* g2 = app ? app->GetG2() : nullptr;
        return g2 ? g2->GetDriver() : nullptr;
    };
    s.bubbleSettings = [] {
        CQuorvexApp* app = QVGetApp();
        G2* g2 = app ? app->GetG2() : nullptr;
        return g2 ? g2->GetConfig().WorkingProfile.ElectronicBubble : structElectronicBubbleG2();
    };
    s.receiverModel = []() -> std::uint32_t {
        CQuorvexApp* app = QVGetApp();
        G2* g2 = app ? app->GetG2() : nullptr;
        return g2 ? g2->GetConfig().WorkingProfile.Model : 0u;
    };
    s.observationState = [] {
        CQuorvexApp* app = QVGetApp();
        return app ? app->ObservationState : 0;
    };
    s.showBar = [](int show) {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowObservationToolbar(show);
    };
    s.fontSizeSetting = [] {
        CQuorvexApp* app = QVGetApp();
        // 11 is used while there is no application to ask.
        return app ? app->ObservationFontSize : 11;
    };
    s.saveFontSize = [](int size) {
        CQuorvexApp* app = QVGetApp();
        if (!app)
            return;
        // The setting is stored before SaveSettings runs, so that the new size is part of what
        // gets saved.
        app->ObservationFontSize = size;
        app->SaveSettings(QString(), 0);
    };
    s.relayout = [] {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->RecalcLayout();
    };
    // The maker keeps no pointer to the bar it creates; whoever calls it takes charge of the
    // object.
    RegisterToolbarMaker(FrameBar::Observation,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CObservationToolbar(edge); });
}

void RemoveObservationToolbar()
{
    // Assigning a fresh structure replaces the whole table in one step, so a service added later
    // is cleared here too.
    observationServices() = ObservationServices();
    RegisterToolbarMaker(FrameBar::Observation, nullptr);
}
