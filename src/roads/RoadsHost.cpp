/*
 * Holds the host that answers for the road code, and registers the makers through which the stake
 * manager and the frame create the road dialogs and the tool bar.
 */
#include "roads/RoadsHost.h"

#include "platform/mfc/App.h"
#include "roads/AlignStakeDlg.h"
#include "roads/AlignStakeRefDlg.h"
#include "roads/RoadDialogs.h"
#include "roads/RoadTool.h"
#include "stakeout/AlignStakeOwned.h"
#include "stakeout/RoadDialogsOwned.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeRefOwned.h"
#include "stakeout/StkManager.h"

namespace {
CRoadsHost g_builtIn;
CRoadsHost* g_host = nullptr;
} // namespace

// The host is looked up on each call, so a change takes effect at once. The pointer is not owned:
// an installed host must outlive its use or be replaced with null first.
CRoadsHost& roadsHost() { return g_host ? *g_host : g_builtIn; }
void setRoadsHost(CRoadsHost* host) { g_host = host; }

void InstallRoadDialogs()
{
    // The makers ask for the stake manager and the main window when they run, not here, so neither
    // has to exist at registration.
    StkManager::SetAlignStakeMaker([]() -> std::unique_ptr<CAlignStakeOwned> {
        // Over the main window, as the other staking dialogs.
        return std::make_unique<CAlignStakeDlg>(stakeHost().StakeManager(), AfxGetMainWnd());
    });
    StkManager::SetStakeRefMaker([]() -> std::unique_ptr<CStakeRefOwned> {
        return std::make_unique<CAlignStakeRefDlg>(stakeHost().StakeManager(), AfxGetMainWnd());
    });
    StkManager::SetRoadDialogsMaker([]() -> std::unique_ptr<CRoadDialogsOwned> {
        return std::make_unique<CRoadDialogs>(stakeHost().StakeManager(), AfxGetMainWnd());
    });
}

void InstallRoadTool()
{
    RegisterToolbarMaker(FrameBar::Road, [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CRoadTool(edge); });
}

void RemoveRoadTool() { RegisterToolbarMaker(FrameBar::Road, nullptr); }
