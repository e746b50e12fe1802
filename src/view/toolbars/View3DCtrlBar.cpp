/*
 * Runs the 3D toolbar: the constructor binds each command id to a handler, which passes the
 * button's check state or the present station set-up on to the view-control bar, the map window,
 * the view or the grid settings dialog. These partners are looked up afresh at each use and may be
 * absent. Picking a point takes two halves: a handler stores the purpose in a static, starts the
 * frame's point choosing and returns, and OnPointPicked later goes on according to that purpose.
 * Placement is deferred: changes set m_layoutPending, and Layout acts once the bar is started and
 * has a size.
 */
#include "view/toolbars/View3DCtrlBar.h"

#include <algorithm>

#include <QFont>
#include <QWidget>

#include "frame/FrameInterfaces.h"
#include "frame/FrameOps.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/CmdUI.h"
#include "setup/TraverseCtrl.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/toolbars/MapBarsHost.h"
#include "view/toolbars/View3DSettingsDlg.h"

namespace {

// Texts are resource numbers for CLoadStr. A 0 in either caption field means that the code sets no
// such caption.
struct ButtonSpec
{
    UINT id;
    int image;
    int tooltip;
    int caption; // large-font caption of a button without image
    int oneRowCaption;
    int toggle;
};

// The row number is also the index into m_buttons: IdSettings is row 4 and so lives in
// m_buttons[4]. The order on screen comes from Layout, not from here. The loops over rows count to
// 8, so a new row needs those bounds and the member array changed too.
constexpr ButtonSpec Buttons[8] = {
    {C3DCtrlBar::IdOrbit, 691, 20000, 0, 0, 1},
    {C3DCtrlBar::IdHorzGrid, 0, 20001, 20002, 0, 1},
    {C3DCtrlBar::IdVertGrid, 0, 20003, 20004, 0, 1},
    {C3DCtrlBar::IdOrbitCentre, 633, 20005, 0, 16219, 0},
    {C3DCtrlBar::IdSettings, 589, 20006, 0, 15958, 0},
    {C3DCtrlBar::IdStationView, 0, 20007, 20008, 0, 0},
    {C3DCtrlBar::IdSpare, 0, 20009, 20010, 0, 0},
    {C3DCtrlBar::IdClose, 595, 20011, 0, 26296, 0},
};
constexpr int TextPickOrigin = 20012, TextPickCentre = 20013;
constexpr int ImageCentreMarker = 1448, ImageCentreMarkerLegacy = 3178;

IFrameOps* Frame()
{
    return FrameOps();
}

IMapViewControl* Window()
{
    IFrameOps* frame = Frame();
    return frame ? frame->MapWindow() : nullptr;
}

// The view-control bar's camera-tool choice.
IViewControlBar* ViewControlBar()
{
    IFrameOps* frame = Frame();
    // The cast also gives null when the bar in that slot does not offer the interface, so callers
    // need just one test.
    return frame ? dynamic_cast<IViewControlBar*>(frame->GetBar(FrameBar::ViewControl)) : nullptr;
}

NDCView* MapView()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetHoopsView() : nullptr;
}

C3DSettingsDlg* Settings()
{
    return Frame() ? mapBarsHost().GridSettings() : nullptr;
}

// Without an application or a DPI service the value comes back unscaled, so 76 stays 76.
int Scaled(int v, bool x)
{
    CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? (x ? dpi->ScaleX(v) : dpi->ScaleY(v)) : v;
}

} // namespace

// Tells OnPointPicked which request the answer belongs to. It is 0 until the first pick and keeps
// its last value afterwards.
int C3DCtrlBar::s_pickPurpose = 0;
// The pick callbacks go through this pointer instead of capturing the bar, so an answer that
// arrives after the bar is gone returns 0 and touches no dead object.
C3DCtrlBar* C3DCtrlBar::s_instance = nullptr;

C3DCtrlBar::C3DCtrlBar(DockEdge edge) : CXGToolbar(FrameBar::View3D, edge)
{
    s_instance = this;
    MapCommand(IdOrbit, [this] { OnOrbit(); });
    MapCommand(IdHorzGrid, [this] { OnHorizontalGrid(); });
    MapCommand(IdVertGrid, [this] { OnVerticalGrid(); });
    MapCommand(IdStationView, [this] { OnStationView(); });
    MapCommand(IdSpare, [] {});
    MapCommand(IdSettings, [this] { OnGridSettings(); });
    MapCommand(IdOrbitCentre, [this] { OnOrbitCentre(); });
    MapCommand(IdClose, [this] { OnClose(); });
    for (UINT id : {IdOrbitCentre, IdSettings, IdHorzGrid, IdClose})
        MapUpdateCommand(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    // The check mark follows the view's current tool, not m_orbitState, so it goes out when
    // another tool takes over.
    MapUpdateCommand(IdOrbit, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        NDCView* view = MapView();
        ui->SetCheck(view && view->GetToolCode() == IMapViewControl::ToolOrbit ? 1 : 0);
    });
    // The vertical grid stands on the line from station to backsight and needs two different
    // points.
    MapUpdateCommand(IdVertGrid, [this](CCmdUI* ui) { ui->Enable(HasStationSetup() ? TRUE : FALSE); });
    MapUpdateCommand(IdStationView,
                     [this](CCmdUI* ui) { ui->Enable(HasStationSetup() && IsOriented() ? TRUE : FALSE); });
}

C3DCtrlBar::~C3DCtrlBar()
{
    // A newer bar may have taken the pointer over already; then it must stay.
    if (s_instance == this)
        s_instance = nullptr;
}

C3DCtrlBar* C3DCtrlBar::Instance()
{
    return s_instance;
}

// Gives null for an unknown id and also until SetUpButtons has finished. Handlers that want a
// check state take null as unchecked.
CBtn* C3DCtrlBar::Button(UINT id)
{
    for (int i = 0; i < 8; ++i)
        if (Buttons[i].id == id)
            return m_made ? &m_buttons[i] : nullptr;
    return nullptr;
}

void C3DCtrlBar::SetUpButtons()
{
    if (m_made)
        return;
    for (int i = 0; i < 8; ++i) {
        const ButtonSpec& b = Buttons[i];
        CBtn& btn = m_buttons[i];
        btn.AddButton(this, b.id, 0, CRect(), b.image, CLoadStr(b.tooltip), b.toggle, 32, 1);
        btn.SetTooltipText(CLoadStr(b.tooltip));
        // Only buttons without a picture get their text here. Captions of picture buttons depend
        // on the number of rows and are set in Layout.
        if (b.caption) {
            btn.SetWindowText(CLoadStr(b.caption));
            btn.EnableLargeFont(TRUE);
        }
        btn.ShowWindow(b.id == IdSpare ? SW_HIDE : SW_SHOW);
    }
    m_made = true;
}

// The buttons must exist and both flags must be set before Layout is called, or it returns at
// once. This is also what makes a bar active again after OnClose.
int C3DCtrlBar::StartBar()
{
    CXGToolbar::StartBar();
    ApplyBarFont();
    SetUpButtons();
    m_active = true;
    m_layoutPending = true;
    Layout();
    return 1;
}

void C3DCtrlBar::SetBarHeight(bool half)
{
    // Before scaling, the half height is 76 / 2 + 3 = 41 and the full one 76.
    m_barHeight = half ? TemplateHeight / 2 + 3 : TemplateHeight;
}

void C3DCtrlBar::SetCompactLayout(int compact)
{
    // Only marks the layout as stale; the next paint or resize moves the buttons.
    m_compact = compact;
    m_layoutPending = true;
}

int C3DCtrlBar::Thickness() const
{
    // A height of 0 means SetBarHeight has not been called, and the one-row height of 41 is taken.
    const int h = m_barHeight ? m_barHeight : TemplateHeight / 2 + 3;
    return Scaled(h, false);
}

bool C3DCtrlBar::HasStationSetup() const
{
    TraverseCtrl* ctrl = mapBarsHost().Traverse();
    if (!ctrl)
        return false;
    // The stored point records themselves are the keys; none is 0.
    const COrientate& o = ctrl->GetCurrentOrientation();
    // Equal keys, as when the station is also its own backsight, count as no set-up because they
    // give no direction.
    return o.StationPoint != o.BacksightPoint;
}

bool C3DCtrlBar::IsOriented() const
{
    CQVBaseApp* app = QVGetBaseApp();
    T2* t2 = app ? app->GetT2() : nullptr;
    return t2 && t2->IsStationOriented() != 0;
}

void C3DCtrlBar::OnOrbit()
{
    CBtn* orbit = Button(IdOrbit);
    m_orbitState = orbit ? orbit->GetCheck() : 0;
    if (IViewControlBar* vc = ViewControlBar()) {
        vc->SetOrbitFlag(m_orbitState);
        // Switching off gives up the navigation state only if it is still orbit, so a tool chosen
        // in the meantime is kept.
        if (m_orbitState)
            vc->SetNavState(IMapViewControl::ToolOrbit);
        else if (vc->GetNavState() == IMapViewControl::ToolOrbit)
            vc->SetNavState(IMapViewControl::ToolNone);
    }
    if (IMapViewControl* window = Window())
        window->SetOrbitOperator(m_orbitState);
}

void C3DCtrlBar::OnHorizontalGrid()
{
    CBtn* b = Button(IdHorzGrid);
    if (C3DSettingsDlg* s = Settings())
        s->ShowHorizontalGrid(b ? b->GetCheck() : 0);
}

void C3DCtrlBar::OnVerticalGrid()
{
    CBtn* b = Button(IdVertGrid);
    if (C3DSettingsDlg* s = Settings())
        s->ShowVerticalGrid(b ? b->GetCheck() : 0);
}

// Looks from the occupied station toward the backsight. If either point or one of the partners is
// missing, the camera is left alone.
void C3DCtrlBar::OnStationView()
{
    TraverseCtrl* ctrl = mapBarsHost().Traverse();
    NDCView* view = MapView();
    C3DSettingsDlg* s = Settings();
    if (!ctrl || !view || !s)
        return;
    COrientate& o = ctrl->GetCurrentOrientation();
    const Pnt* station = o.GetStationPnt();
    const Pnt* backsight = o.GetBacksightPnt();
    if (!station || !backsight)
        return;
    const Pnt eye = *station, target = *backsight;
    view->SetPerspectiveFromPoints(eye, target, eye, s->GetVertInterval());
    // The vertical grid is built from the present station and backsight, so it is drawn again
    // here, or cleared if its button is unchecked.
    CBtn* vert = Button(IdVertGrid);
    s->ShowVerticalGrid(vert ? vert->GetCheck() : 0);
    view->SafeUpdate(1);
}

void C3DCtrlBar::OnGridSettings()
{
    C3DSettingsDlg* s = Settings();
    if (!s)
        return;
    // The dialog is modal, so it has to close with ResultPickOrigin before the user can click in
    // the map. OnPointPicked opens it again. After a cancel nothing is left to do here.
    const int result = s->DoModal();
    if (result == IDOK) {
        CBtn* horz = Button(IdHorzGrid);
        CBtn* vert = Button(IdVertGrid);
        s->ShowHorizontalGrid(horz ? horz->GetCheck() : 0);
        s->ShowVerticalGrid(vert ? vert->GetCheck() : 0);
    } else if (result == C3DSettingsDlg::ResultPickOrigin) {
        // Must be set before the choosing starts, since the callback reads it.
        s_pickPurpose = PickGridOrigin;
        if (IFrameOps* frame = Frame())
            frame->EnterSelectPoint(1, CLoadStr(TextPickOrigin), QString(),
                                    [](int code, const Pnt* p) { return s_instance ? s_instance->OnPointPicked(code, p) : 0; });
    }
}

void C3DCtrlBar::OnOrbitCentre()
{
    s_pickPurpose = PickOrbitCentre;
    if (IFrameOps* frame = Frame())
        frame->EnterSelectPoint(1, CLoadStr(TextPickCentre), QString(),
                                [](int code, const Pnt* p) { return s_instance ? s_instance->OnPointPicked(code, p) : 0; });
}

int C3DCtrlBar::OnPointPicked(int code, const Pnt* point)
{
    IFrameOps* frame = Frame();
    const bool picked = code == kPickConfirmed && point;
    // The point is copied first, so the steps after the end of the selection do not rely on the
    // caller's pointer.
    const Pnt chosen = picked ? *point : Pnt();
    if (!picked && frame)
        frame->ResetMapOperator();
    if (picked && s_pickPurpose == PickGridOrigin)
        if (C3DSettingsDlg* s = Settings())
            s->SetOrigin(chosen);
    // Selection ends before the dialog reopens: OnGridSettings may start a new pick, which a later
    // EnterSelectPoint(0) would end again.
    if (frame)
        frame->EnterSelectPoint(0);
    // The settings come back even after an abandoned pick, with the origin unchanged. An abandoned
    // orbit centre passes null, which SetOrbitCentre ignores.
    if (s_pickPurpose == PickGridOrigin)
        OnGridSettings();
    else if (s_pickPurpose == PickOrbitCentre)
        SetOrbitCentre(picked ? &chosen : nullptr);
    return 0;
}

void C3DCtrlBar::SetOrbitCentre(const Pnt* point)
{
    NDCView* view = MapView();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (!point || !model)
        return;
    // Clearing by marker kind first keeps a single orbit centre on the map.
    model->ClearWorkAreaMarkers(MarkerOrbitCentre);
    m_rotationCentreId = point->GetIdTxt();
    // A point without height is put at model height 0; shifting NOVALUE would give a meaningless
    // number that no longer reads as missing.
    const double z = point->GetZ() == NOVALUE ? 0.0 : model->RelativeZ(point->GetZ());
    // The camera target is set on the open segment, so the scene is opened around the call and
    // closed again.
    hk::OpenSegmentByKey(view->GetSceneKey());
    hk::SetCameraTarget(model->RelativeX(point->GetX()), model->RelativeY(point->GetY()), z);
    hk::CloseSegment();
    const int image = viewServices().useLegacyBitmap() ? ImageCentreMarkerLegacy : ImageCentreMarker;
    model->DrawWorkAreaMarker(*point, image, MarkerOrbitCentre, 0, nullptr, 0, 0, 0);
    view->SafeUpdate(1);
}

void C3DCtrlBar::OnClose()
{
    if (IViewControlBar* vc = ViewControlBar())
        vc->SetOrbitFlag(0);
    NDCView* view = MapView();
    // Another tool in use is left running; only orbit is ended.
    if (view && view->GetToolCode() == IMapViewControl::ToolOrbit) {
        if (IViewControlBar* vc = ViewControlBar())
            vc->SetNavState(IMapViewControl::ToolNone);
        if (IMapViewControl* window = Window())
            window->SetOrbitOperator(0);
    }
    m_orbitState = 0;
    if (CBtn* orbit = Button(IdOrbit))
        orbit->SetCheck(0);
    if (NDCModel* model = view ? view->GetNdcModel() : nullptr)
        model->ClearWorkAreaMarkers(MarkerOrbitCentre);
    // Stops Layout from working on the closed bar until StartBar sets the flag again.
    m_active = false;
    if (Frame())
        mapBarsHost().Show3DBar(0);
}

void C3DCtrlBar::OnPaint(CDC& dc)
{
    (void)dc;
    // Picks up a layout that was only marked, as by SetCompactLayout; without a pending one this
    // costs nothing.
    Layout();
}

void C3DCtrlBar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_layoutPending = true;
    Layout();
}

void C3DCtrlBar::Layout()
{
    if (!m_layoutPending || !m_active || !m_made || !GetWidget() || !Frame())
        return;
    const CRect client = GetClientRect();
    // The pending flag is still set here, so a bar without a size yet is laid out by a later
    // resize or paint.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    m_layoutPending = false;
    const int one = Scaled(1, true);
    // Sizes are clamped because a very narrow bar gives negative ones: a width of 3 makes 3 / 4 -
    // 1 = -1.
    auto place = [this](UINT id, int x, int y, int w, int h) {
        if (CBtn* b = Button(id))
            b->MoveWindow(x, y, std::max(0, w), std::max(0, h));
    };
    auto caption = [this](UINT id, bool oneRow) {
        for (const ButtonSpec& s : Buttons)
            if (s.id == id && s.oneRowCaption)
                if (CBtn* b = Button(id))
                    // A picture button keeps its caption to the one-row layout;
                    // one without its picture always shows it.
                    b->SetWindowText(oneRow || !b->HasImage() ? CLoadStr(s.oneRowCaption) : QString());
    };
    // Two rows on a grid of four columns. With scale 1 and a width of 400, bw is 99 and the
    // columns start at 1, 101, 201 and 301. The last button takes the rest, 400 - 1 - 301 = 98, so
    // rounding does not move the right edge.
    if (m_compact) {
        const int W = std::min(client.Width(), Scaled(400, true));
        const int bw = W / 4 - one, bh = client.Height() / 2 - one;
        if (CBtn* o = Button(IdOrbit))
            o->ShowWindow(SW_SHOW);
        int x = client.left + one;
        const int top = client.top + one;
        for (UINT id : {IdOrbit, IdHorzGrid, IdVertGrid}) {
            place(id, x, top, bw, bh);
            x += bw + one;
        }
        place(IdSettings, x, top, client.left + W - one - x, bh);
        const int low = client.bottom - one - bh;
        x = client.left + one;
        place(IdOrbitCentre, x, low, bw, bh);
        x += bw + one;
        // Spans two columns and the gap between them, 2 * 99 + 1 = 199, so the close button lines
        // up under the settings button.
        place(IdStationView, x, low, 2 * bw + one, bh);
        x += 2 * bw + one + one;
        place(IdClose, x, low, client.left + W - one - x, bh);
        for (UINT id : {IdOrbitCentre, IdSettings, IdClose})
            caption(id, false);
    } else {
        // One row of six without the orbit button. A width of 606 gives buttons 100 wide at 1, 102
        // and so on up to 506.
        const int W = client.Width();
        const int bw = W / 6 - one, bh = client.Height() - 2 * one;
        if (CBtn* o = Button(IdOrbit))
            o->ShowWindow(SW_HIDE);
        int x = client.left + one;
        for (UINT id : {IdOrbitCentre, IdHorzGrid, IdVertGrid, IdStationView, IdSettings, IdClose}) {
            place(id, x, client.top + one, bw, bh);
            x += bw + one;
        }
        for (UINT id : {IdOrbitCentre, IdSettings, IdClose})
            caption(id, true);
    }
}

void Install3DCtrlBar()
{
    // Only registers the maker; a bar comes into being when the maker is called.
    RegisterToolbarMaker(FrameBar::View3D, [](FrameBar, DockEdge edge) -> CXGToolbar* { return new C3DCtrlBar(edge); });
}
