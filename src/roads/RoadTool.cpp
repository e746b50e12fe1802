/*
 * Steps the work-area object through the design's alignments and starts the road commands for it.
 * StartBar leads to Activate, which takes over the selected object, sets the buttons up when that
 * is still due, and places them. Commands that change the road call RunCommandUpdates afterwards,
 * and the update handlers ask CanRun again, so the enabled states follow the host's object and are
 * not stored here. A layout that cannot be done yet stays pending and is tried again on painting.
 */
#include "roads/RoadTool.h"

#include <QList>
#include <algorithm>

#include "frame/BarScale.h"
#include "design/AlignmentQV.h"
#include "roads/RoadsHost.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/controls/Btn.h"
#include "tools/lx/LXObject.h"

namespace {

// One row for each button, in screen order. Row i describes m_buttons[i], so moving a row moves
// its button, and Button() finds a button through the same index. A disabled image of 0 means that
// none is set.
struct ButtonSpec
{
    UINT id;
    int image, disabled;
    const char* tip; // null: the text below
    int tipText;
};
constexpr ButtonSpec kSpecs[CRoadTool::kButtons] = {
    {CRoadTool::IdManager, 1971, 0, "Road Manager", 0},
    {CRoadTool::IdManage, 3566, 3567, "Manage Road", 0},
    {CRoadTool::IdPrevious, 516, 3370, "Select Previous Road", 0},
    {CRoadTool::IdNext, 2653, 3369, "Select Next Road", 0},
    {CRoadTool::IdOffsetStake, 649, 3104, nullptr, 23841},
    {CRoadTool::IdOptions, 3049, 0, "Roading Options", 0},
    {CRoadTool::IdClose, 595, 0, "Close Roading Tool", 0},
};
constexpr UINT kMainMenu = 2589;
constexpr int kWidthCap = 400;

int g_firstTime = 1;
int g_setUps = 0;

} // namespace

CRoadTool::CRoadTool(DockEdge edge) : CXGToolbar(FrameBar::Road, edge)
{
    for (auto& b : m_buttons)
        b = std::make_unique<CBtn>();
}

CRoadTool::~CRoadTool() = default;

int CRoadTool::SetUpCount() { return g_setUps; }
void CRoadTool::ResetFirstTime()
{
    g_firstTime = 1;
    g_setUps = 0;
}

CBtn* CRoadTool::Button(UINT id) const
{
    for (int i = 0; i < kButtons; ++i)
        if (kSpecs[i].id == id)
            return m_buttons[i].get();
    return nullptr;
}

BOOL CRoadTool::CreateBar(CWnd* frame)
{
    // The base bar comes first; if it fails, no command is mapped.
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdManager, [this] { OnRoadManager(); });
    MapCommand(IdManage, [this] { OnManageRoad(); });
    MapCommand(IdPrevious, [this] { OnPreviousRoad(); });
    MapCommand(IdNext, [this] { OnNextRoad(); });
    MapCommand(IdOffsetStake, [this] { OnOffsetStake(); });
    MapCommand(IdOptions, [this] { OnRoadOptions(); });
    MapCommand(IdClose, [this] { OnClose(); });
    for (const ButtonSpec& s : kSpecs) {
        const UINT id = s.id;
        MapUpdateCommand(id, [this, id](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, CanRun(id)); });
    }
    return TRUE;
}

int CRoadTool::StartBar()
{
    CXGToolbar::StartBar();
    Activate();
    return 1;
}

void CRoadTool::Activate()
{
    CRoadsHost& host = roadsHost();
    // Done at each activation, unlike the set-up below. With nothing selected the work area may
    // become null, which disables managing and offset staking.
    host.SetWorkAreaObject(host.SelectedDesignObject());
    // Without a window the flag stays 1, so a later activation does the set-up.
    if (g_firstTime && IsCreated()) {
        for (int i = 0; i < kButtons; ++i) {
            const ButtonSpec& s = kSpecs[i];
            const QString tip = s.tip ? QString::fromLatin1(s.tip) : CLoadStr(s.tipText);
            m_buttons[i]->AddButton(this, s.id, 0, CRect(), s.image, tip, 0, 32, 1);
            if (s.disabled)
                m_buttons[i]->SetDisabledImage(s.disabled);
            m_buttons[i]->SetAlign(1, 1);
        }
        RegisterCancelCommand(IdClose);
        g_firstTime = 0;
        ++g_setUps;
    }
    // Must be set before layout(), which returns at once while the bar is inactive.
    m_active = 1;
    m_layoutPending = true;
    layout();
    RunCommandUpdates();
}

int CRoadTool::position(QList<Object*>* list) const
{
    CRoadsHost& host = roadsHost();
    return host.CollectAlignments(list, host.WorkAreaObject());
}

// No current road counts as position -1, just before the first. With three alignments, Next goes
// from -1 through 0 and 1 to 2 and is disabled there; Previous goes back to 0, then to no road,
// and is disabled at -1.
bool CRoadTool::CanRun(UINT id) const
{
    switch (id) {
    case IdManage:
    case IdOffsetStake: return roadsHost().WorkAreaObject() != nullptr;
    case IdPrevious: {
        QList<Object*> list;
        return position(&list) >= 0;
    }
    case IdNext: {
        QList<Object*> list;
        return position(&list) < int(list.size()) - 1;
    }
    default: return true;
    }
}

void CRoadTool::OnRoadManager()
{
    if (StkManager* stake = stakeHost().StakeManager())
        stake->ShowAlignmentDlg();
}

void CRoadTool::OnManageRoad()
{
    Object* road = roadsHost().WorkAreaObject();
    StkManager* stake = stakeHost().StakeManager();
    if (road && stake)
        stake->ShowAlignSettings(road, 0);
}

void CRoadTool::OnPreviousRoad()
{
    QList<Object*> list;
    const int at = position(&list);
    // From the first alignment, position 0, this goes to no road at all, which is why CanRun
    // allows the command there.
    roadsHost().SetWorkAreaObject(at >= 1 ? list[at - 1] : nullptr);
    RunCommandUpdates();
}

void CRoadTool::OnNextRoad()
{
    QList<Object*> list;
    const int at = position(&list);
    // From -1 this takes list[0]. With an empty list the test is -1 < -1, so null is set and the
    // list is not indexed.
    roadsHost().SetWorkAreaObject(at < int(list.size()) - 1 ? list[at + 1] : nullptr);
    RunCommandUpdates();
}

void CRoadTool::OnOffsetStake()
{
    // The work-area object can be of another class; then the command does nothing, though CanRun
    // tests just for an object.
    if (auto* road = dynamic_cast<AlignmentQV*>(roadsHost().WorkAreaObject()))
        roadsHost().ShowOffsetToolbar(road);
}

void CRoadTool::OnRoadOptions() { roadsHost().ShowSettingsPage(2); }

void CRoadTool::OnClose()
{
    // Cleared first, so a size or paint event while the bar is being left does not move the
    // buttons.
    m_active = 0;
    roadsHost().LeaveRoadTool();
    stakeHost().PostFrameCommand(kMainMenu);
}

void CRoadTool::OnPaint(CDC& dc)
{
    CXGToolbar::OnPaint(dc);
    if (m_layoutPending)
        layout();
}

void CRoadTool::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_layoutPending = true;
    layout();
}

// The buttons are as high as their images, which the buttons scale across
// the screen's width.
int CRoadTool::Thickness() const
{
    return baraccess::Scaled(32) + 2 * baraccess::Scaled(1);
}

void CRoadTool::layout()
{
    // Returning here leaves m_layoutPending set, so OnPaint tries again once the buttons exist.
    if (!m_active || !IsCreated() || !m_buttons[0]->IsCreated())
        return;
    CRect r = GetClientRect();
    if (r.Width() > baraccess::Scaled(kWidthCap))
        r.right = r.left + baraccess::Scaled(kWidthCap);
    const int one = baraccess::Scaled(1);
    // At scale 1 a width of 400 gives 400 / 7 - 1 = 56 for each button, with steps of 57 from x =
    // 1. The lower bound of 1 keeps a very narrow bar from producing zero or negative widths.
    const int w = std::max(1, r.Width() / kButtons - one);
    const int h = baraccess::Scaled(32);
    int x = r.left + one;
    for (int i = 0; i < kButtons - 1; ++i) {
        m_buttons[i]->MoveWindow(x, r.top + one, w, h);
        x += w + one;
    }
    // The last button is placed from the right edge, so the remainder of the division above shows
    // as a wider gap before it.
    m_buttons[kButtons - 1]->MoveWindow(r.right - w - one, r.bottom - one - h, w, h);
    m_layoutPending = false;
}
