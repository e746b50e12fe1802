/*
 * Serves the point and map toolbars: it passes their commands to the stake manager, the main frame
 * and the receiver, and registers the makers that build the two bars. The main frame is looked up
 * at each call, and commands are dropped while it is missing. Installing publishes the host and
 * then the makers; removal takes them back in the opposite sense, makers first and the host object
 * last.
 */
#include "app/AppPointBarsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/CgPointsQV.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Data.h"
#include "stakeout/StkManager.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "view/toolbars/MapToolbar.h"
#include "view/toolbars/PointBarsHost.h"
#include "view/toolbars/PointTool.h"

namespace {

constexpr int kSeedTitle = 23860;

class CAppPointBarsHost : public CPointBarsHost
{
public:
    explicit CAppPointBarsHost(CQuorvexApp* app) : m_app(app) {}

    int InstrumentType() override { return m_app->GetInstrumentType(); }
    T2* Driver() override { return m_app->GetT2(); }

    int ShowStakingMenu() override
    {
        StkManager* stake = m_app->GetStakeManager();
        return stake ? stake->ShowStakingMenu() : 0;
    }
    void ResetPointStakeMode() override
    {
        if (StkManager* stake = m_app->GetStakeManager())
            stake->ResetPointStakeMode();
    }
    void StakePoint(const Pnt& point) override
    {
        if (StkManager* stake = m_app->GetStakeManager())
            stake->StakePoint(&point, 0);
    }

    int TopoBarKind() override { return Frame() ? Frame()->GetTopoBarKind() : 0; }
    void ShowStakeList() override { m_app->ShowStakeList(nullptr, nullptr); }
    void ShowInverse(CgPoint* point) override
    {
        if (CMainFrame* frame = Frame())
            frame->EnterPickIntoEdit(1, point, nullptr, 0);
    }
    void ShowOffsetToolbar(CgPoint* point) override
    {
        CMainFrame* frame = Frame();
        if (!frame || !point)
            return;
        // The frame wants a point record, so one is taken from the CgPoint into a local. Its
        // address holds until this method returns.
        const Pnt record = point->getPnt();
        frame->ShowOffsetToolbar(1, nullptr, nullptr, 1, &record, 1);
    }
    void ShowDrawToolbar(const Pnt& point) override
    {
        if (CMainFrame* frame = Frame())
            frame->ShowDrawToolbar(1, &point, nullptr);
    }
    void LeavePointTool() override
    {
        if (CMainFrame* frame = Frame())
            frame->ShowPointTool(0, nullptr);
    }
    void LeaveMapToolbar() override
    {
        if (CMainFrame* frame = Frame())
            frame->ShowMapToolbar(0, nullptr);
    }
    void ClearSelectedPointName() override
    {
        if (CMainFrame* frame = Frame())
            frame->ClearSelectedPointName();
    }
    void PostToTopoBar(unsigned command) override
    {
        CMainFrame* frame = Frame();
        // PostMessage queues the command and returns at once, so the bar handles it after the
        // current message is done. If the Topo1 bar does not exist the command is lost.
        if (CXGToolbar* bar = frame ? frame->GetBar(FrameBar::Topo1) : nullptr)
            bar->PostMessage(WM_COMMAND, command, 0);
    }

    // Lets the user choose a stored point and gives its position to the receiver driver as a seed.
    // The result tells whether a point was chosen; it says nothing about the driver.
    bool SeedGnss(CgPoint* start) override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        CgPointsQV* group = doc ? doc->GetCgPoints() : nullptr;
        // The choice begins with the given point, which may be null. Going on takes an answer of 1
        // and a point in chosen, so cancelling sends nothing.
        CgPoint* chosen = start;
        if (!group || group->ChoosePoint(chosen, 1, CLoadStr(kSeedTitle)) != 1 || !chosen)
            return false;
        // The point keeps its geodetic height and deviations in metres
        // already, as the receiver takes them.
        G2DataPosGeod seed;
        seed.m_Lat = chosen->GetLat();
        seed.m_Lon = chosen->GetLon();
        seed.m_Height = chosen->GetHgt();
        seed.m_SdLat = chosen->GetLatStdDev();
        seed.m_SdLon = chosen->GetLonStdDev();
        seed.m_SdHeight = chosen->GetHgtStdDev();
        G2* g2 = m_app->GetG2();
        // Both the G2 and its driver are tested, as either may be absent.
        if (G2Base* driver = g2 ? g2->GetDriver() : nullptr)
            driver->SetSeedPosition(&seed);
        return true;
    }

private:
    static CMainFrame* Frame() { return QVGetMainFrame(); }
    CQuorvexApp* m_app;
};

// Being in an unnamed namespace, this g_host is separate from the offset bars' variable of the
// same name.
std::unique_ptr<CAppPointBarsHost> g_host;

} // namespace

void InstallPointBarsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppPointBarsHost>(app);
    setPointBarsHost(g_host.get());
    RegisterToolbarMaker(FrameBar::PointTool,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CPointTool(edge); });
    RegisterToolbarMaker(FrameBar::MapTool,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CMapToolbar(edge); });
}

void RemovePointBarsHost()
{
    // The makers go first, so no new bar can be built through them while the host is being
    // withdrawn.
    RegisterToolbarMaker(FrameBar::PointTool, nullptr);
    RegisterToolbarMaker(FrameBar::MapTool, nullptr);
    setPointBarsHost(nullptr);
    g_host.reset();
}
