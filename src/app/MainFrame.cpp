/*
 * Runs the program's main window: it owns the docked tool bars, lays them out around the map view,
 * and passes keys, map picks and messages from other threads to whoever waits for them. Values
 * from other threads are stored first and then announced by a posted message, whose handler copies
 * them out again. Most tools save the current mode in a slot of their own on entry and take it
 * back on leaving. A mode change sets the frame's fields first and then calls UpdateToolbars,
 * which works out the visible bars from those fields and redoes the layout.
 */
#include "app/MainFrame.h"
#include "app/BuildProfile.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/AutoLocPipeDlg.h"
#include "stakeout/AutoLocWallDlg.h"
#include "stakeout/StkManager.h"
#include "stakeout/StakeViewDlg.h"
#include "measure/bars/ObservationToolbar.h"
#include "job/points/CSvPnts.h"
#include "measure/CoordAvCollectionManager.h"
#include "coordsys/Transform.h"

#include <algorithm>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include "app/FrameDialogHost.h"
#include "app/FrameInputFilter.h"
#include "app/PendingMapView.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/RoadDoors.h"
#include "app/QuorvexView.h"
#include "frame/HotKeys.h"
#include "frame/ScreenScale.h"
#include "frame/TrayIcon.h"
#include "messages/RegisteredMessages.h"
#include "cogo/ParcelTool.h"
#include "cogo/ParcelsDlg.h"
#include "design/DXFCollectionQV.h"
#include "design/LXDocQV.h"
#include "design/ParcelsQV.h"
#include "gnss/core/G2.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "job/rawedit/RawToolbar.h"
#include "linework/groupcodes/GroupCodeToolbar.h"
#include "linework/groupcodes/GroupCodes.h"
#include "linework/toolbars/LineCmdBar.h"
#include "menus/MenuApp.h"
#include "platform/mfc/App.h"
#include "platform/mfc/MoreControls.h"
#include "platform/mfc/WidgetHooks.h"
#include "platform/shell/Shell.h"
#include "setup/TraverseCtrl.h"
#include "setup/bars/TopoToolbar1.h"
#include "setup/bars/TopoToolbar3.h"
#include "setup/bars/ViewControlDlg.h"
#include "stakeout/bar/StakeAreaToolbar.h"
#include "roads/AlignSettings.h"
#include "roads/ChainEditor.h"
#include "roads/RoadDialogs.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"
#include "tools/Subject.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Parcel.h"
#include "tools/lx/Surface.h"
#include "totalstation/T2.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/settings/Profiles.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCPickOperators.h"
#include "view/NDCView.h"
#include "view/dxf/NDCDxf.h"
#include "cogo/LinePartitionToolbar.h"
#include "cogo/PatternToolbar.h"
#include "view/toolbars/DrawToolbar.h"
#include "view/toolbars/MapToolbar.h"
#include "view/toolbars/MapViewBars.h"
#include "view/toolbars/PointTool.h"
#include "view/toolbars/SelectLineToolbar.h"
#include "view/toolbars/SelectPointToolbar.h"
#include "view/toolbars/View3DCtrlBar.h"
#include "view/toolbars/View3DSettingsDlg.h"

namespace {

// Set by the constructor and cleared by the destructor, so it is null before the first frame and
// after the last one.
CMainFrame* g_frame = nullptr;

// The static sits inside the function, so it is built on first use and can be set before a frame
// exists. An empty factory makes StartPowerThread fall back to CLogindPowerSource.
PowerSourceFactory& SourceFactory()
{
    static PowerSourceFactory factory;
    return factory;
}

// An empty runner means OnStartApp calls the application's own StartUp. Like the factory above, it
// can be set before there is a frame.
std::function<void(CQuorvexApp*)>& StartUpRunner()
{
    static std::function<void(CQuorvexApp*)> runner;
    return runner;
}

// The map view used while no real one is set. Because m_mapView falls back to this object and
// never to null, the methods below call through it without a check.
CPendingMapView& PendingMapView()
{
    static CPendingMapView view;
    return view;
}

// A window's framework class for the modal-popup rule. Windows that need
// the rule's exceptions name their class in the widget property.
QString WindowClassOf(CWnd* w)
{
    // A missing window or widget gives an empty string, and so does a widget without the property.
    // Neither matches a class name in TranslateMouseForPopup.
    if (!w || !w->GetWidget())
        return QString();
    return w->GetWidget()->property("qvWindowClass").toString();
}

// The wheel counts as a press here, so a modal popup holds it back like a click. Moves and button
// releases are not in the list and pass.
bool IsMouseDown(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK
        || m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK || m == WM_MOUSEWHEEL;
}

} // namespace

// May return null: the pointer is valid only between the frame's constructor and its destructor.
CMainFrame* QVGetMainFrame()
{
    return g_frame;
}

// Null when there is no CQuorvexView, unlike m_mapView, which falls back to the pending view.
// Callers have to check the result.
IMapViewControl* CMainFrame::MapWindow() const
{
    return GetView();
}

void CMainFrame::CameraHistory(int push)
{
    if (CQuorvexView* view = GetView())
        view->CameraHistory(push);
}

// The global pointer and the frame operations are set first, so that code reached from the later
// lines can already find the frame.
CMainFrame::CMainFrame()
{
    g_frame = this;
    SetFrameOps(this);
    // The value 2 marks a help page that has not been looked for yet. GetModeHelpPage turns it
    // into 1 when the page file exists and 0 when it does not.
    m_helpCache.fill(2);
    m_mapView = &PendingMapView();
    m_helpOpener = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // The application remembers the link at suspend and wakes it at resume.
    m_onSuspend = [] {
        // The application is looked up when the notice arrives, not captured here, so a frame
        // without one still answers 0 at suspend.
        CQuorvexApp* app = QVGetApp();
        return app ? app->OnSuspend() : 0;
    };
    m_onResume = [] {
        if (CQuorvexApp* app = QVGetApp())
            app->ReconnectAfterResume();
    };
    // The routes must stand before the window is created, since OnCreate posts QV_StartApp to this
    // same window.
    MapRoutes();
}

// Takes things down in the order of their dependence: first what can still call in (power thread,
// event filter, dialog host), then the subjects and bars, and the global pointer last.
CMainFrame::~CMainFrame()
{
    // OnDestroy stops the thread too. This call covers a frame that goes away without OnDestroy
    // having run.
    StopPowerThread();
    // Qt drops a destroyed object from the filter lists by itself, so this also holds when
    // OnDestroy did not remove the filter.
    delete m_inputFilter;
    m_inputFilter = nullptr;
    if (m_dialogHost) {
        // Hand the dialogs back to the host the frame found, unless another
        // has come since.
        if (&GetDialogHost() == m_dialogHost.get())
            SetDialogHost(static_cast<CFrameDialogHost*>(m_dialogHost.get())->Next());
        // Comes after the switch above. Freed earlier, the registered host would be a deleted
        // object.
        m_dialogHost.reset();
    }
    for (UINT vk = kFirstAppKey; vk <= kLastAppKey; ++vk)
        UnregisterAppHotKey(GetSafeHwnd(), int(vk));

    delete m_scanSubject;
    m_scanSubject = nullptr;
    delete m_measureSubject;
    m_measureSubject = nullptr;
    m_payloads.ReleaseShotsAndPoint();
    // The bars go while g_frame is still set, so a bar that asks for the frame during its own
    // teardown finds it.
    DestroyBars();
    // Another frame may have put itself in the global pointer since. Then both the pointer and the
    // frame operations belong to that frame and stay as they are.
    if (g_frame == this) {
        g_frame = nullptr;
        SetFrameOps(nullptr);
    }
}

void CMainFrame::MapRoutes()
{
    const RegisteredMessages& m = QvMessages();
    // Wraps a handler without parameters. The message's own parameters are dropped, because the
    // handlers read what they need from m_payloads or from the application, and the sender gets 0.
    auto route = [this](UINT message, void (CMainFrame::*handler)()) {
        MapMessage(message, [this, handler](WPARAM, LPARAM) {
            (this->*handler)();
            return LRESULT(0);
        });
    };
    route(m.QV_StartApp, &CMainFrame::OnStartApp);
    route(m.T2_UpdateTrack, &CMainFrame::OnUpdateTrack);
    route(m.T2_Measure, &CMainFrame::OnMeasure);
    route(m.T2_UpdateFarlo, &CMainFrame::OnUpdateFarlo);
    route(m.T2_UpdateStakeBar, &CMainFrame::OnUpdateStakeBar);
    route(m.T2_ViewRecenter, &CMainFrame::OnViewRecenter);
    route(m.T2_SetTrackMapOn, &CMainFrame::OnSetTrackMapOn);
    // Only the onboard builds scan; the hand-held frame leaves the message be.
    if (BuildProfile::IsOnboard())
        route(m.T2_ScanProgress, &CMainFrame::OnScanProgress);
    else
        MapMessage(m.T2_ScanProgress, [](WPARAM, LPARAM) { return LRESULT(0); });
    route(m.G2_Pan, &CMainFrame::OnG2Pan);
    route(m.G2_SetTrack, &CMainFrame::OnG2SetTrack);
    route(m.TransformControlClose, &CMainFrame::OnTransformControlClose);
    route(m.TransformControlRTSClose, &CMainFrame::OnTransformRTSClose);
    route(m.CGPSSerial_T2_STOPTS, &CMainFrame::OnStopTotalStation);
    // Mapped by hand and not through route, since the code and the flags are what tells a suspend
    // from a resume.
    MapMessage(WM_QV_POWER_NOTIFY, [this](WPARAM w, LPARAM l) { return OnPowerNotify(w, l); });
    MapMessage(WM_QV_TRAY_NOTIFY, [this](WPARAM w, LPARAM l) {
        OnTrayNotify(w, l);
        return LRESULT(0);
    });

    // PostMenu reaches the menu through this entry by posting the same ID as a WM_COMMAND.
    MapCommand(ID_SHOW_MAIN_MENU, [this] { OnShowMainMenu(); });
    MapCommand(ID_POINTS_DATABASE, [this] { OnPointsDatabase(); });
    MapCommand(ID_ALIGNMENT_LIST, [this] { OnAlignmentList(); });
    MapCommand(ID_ROAD_SETTINGS, [this] { OnRoadSettings(); });
    MapCommand(ID_PARCELS, [this] { OnParcels(); });
    // The popup menus' items return the chosen item themselves; the frame
    // only keeps them enabled.
    for (UINT id = ID_FIRST_POPUP_ITEM; id <= ID_LAST_POPUP_ITEM; ++id)
        MapCommand(id, [] {});
}

// ---------------------------------------------------------------------------
// Creation and destruction

int CMainFrame::OnCreate()
{
    // The steps below depend on each other: screen size before bars, bars before the first
    // visibility update, and the start-up message last. Returning -1 makes the framework give up
    // the window; 0 lets the creation go on.
    CQuorvexApp* app = QVGetApp();
    // The window stands for the controller's screen: the one it starts on,
    // unless the settings name another size.
    QSize screen;
    if (!AfxNoScreen())
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            screen = primary->geometry().size();
    // Without a screen the size handed over is an unset QSize, and without an application the two
    // test sizes are 0. WindowSize has to cope with both.
    const QSize size = screenscale::WindowSize(screen, app ? app->ResolutionTestH : 0, app ? app->ResolutionTestV : 0);
    const int w = size.width();
    const int h = size.height();
    MoveWindow(CRect(0, 0, w, h));
    SetWindowText(app ? app->GetProductTitle() : QString());
    if (app) {
        app->ScreenWidth = w;
        app->ScreenHeight = h;
        // A window of 800 by 480 counts as landscape (1), one of 480 by 800 does not (0), and a
        // square one does not either, since the width must be greater. CreateBars picks its
        // creation order by this value.
        app->Landscape = w > h ? 1 : 0;
        // Sizes and fonts from here on are for the screen the window stands
        // for, not the start-up default.
        screenscale::Apply(app, w, h);
    }

    // The onboard shell has no command bar and no hot keys for the program.
    const bool onboard = BuildProfile::IsOnboard();
    if (!onboard) {
        m_commandBar = std::make_unique<CWnd>();
        if (!m_commandBar->Create(this, CRect(0, 0, w, 26), ID_COMMAND_BAR)) {
            // Dropped before giving up, so IsCommandBarShown and SetFullScreen see no bar at all
            // and not one without a window.
            m_commandBar.reset();
            return -1;
        }
        // Shown first. SetFullScreen(1) further down hides it again where full screen applies, and
        // otherwise it keeps its strip at the top.
        m_commandBar->ShowWindow(SW_SHOW);
    }

    // The host found here is kept as the next one in the chain, and the destructor puts it back.
    m_dialogHost = std::make_unique<CFrameDialogHost>(this, &GetDialogHost());
    SetDialogHost(m_dialogHost.get());

    RegisterHotKeys(1, GetSafeHwnd());
    // Runs before there are bars. RecalcLayout then finds m_creationOrder empty and places no more
    // than the command bar and the view.
    SetFullScreen(1);
    CreateBars();
    UpdateToolbars(0);
    // The interval is in milliseconds, so OnTimer refreshes the bars' buttons twice a second.
    SetTimer(kFrameTimer, 500);
    BringToFront(GetWidget());

    // Installed on the application object, the filter sees an event before the widget it is meant
    // for does, also when that widget belongs to a dialog and not to the frame.
    m_inputFilter = new CFrameInputFilter(this);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(m_inputFilter);

    // Posted and not called, so that start-up runs from the message loop once the creation is
    // finished. Start-up may close this very window, which must not happen inside OnCreate.
    PostMessage(QvMessages().QV_StartApp);
    return 0;
}

// Makes the bars in two rounds, objects and then windows, and records in m_creationOrder those
// that got a window. RecalcLayout docks the bars in that same order, so the order of creation also
// decides which bar lies further out.
void CMainFrame::CreateBars()
{
    CQuorvexApp* app = QVGetApp();
    const int landscape = app ? app->Landscape : 1;
    const int instControls = app ? app->InstControls : 1;
    // All bar objects first, then their windows.
    for (int i = 0; i < kFrameBarCount; ++i)
        m_bars[i] = MakeToolbar(FrameBar(i), FrameBarEdge(FrameBar(i), instControls));
    m_creationOrder.clear();
    for (FrameBar b : FrameBarCreationOrder(landscape)) {
        CXGToolbar* bar = m_bars[int(b)];
        if (!bar)
            continue;
        // A bar without a window is deleted and its slot set to null. It never enters
        // m_creationOrder, and the methods below treat a null bar as one the program does not
        // have.
        if (!bar->CreateBar(this)) {
            delete bar;
            m_bars[int(b)] = nullptr;
            continue;
        }
        m_creationOrder.push_back(b);
    }
    // The inner controls of these three bars are made after the loop, when the bars' windows
    // exist. The casts skip a bar that failed or is of another type.
    if (auto* vc = dynamic_cast<CViewControlDlg*>(m_bars[int(FrameBar::ViewControl)]))
        vc->CreateControls();
    if (auto* topo = dynamic_cast<CTopoToolbar1*>(m_bars[int(FrameBar::Topo1)]))
        topo->CreateControls();
    if (auto* topo = dynamic_cast<CTopoToolbar3*>(m_bars[int(FrameBar::Topo3)]))
        topo->CreateControls();
}

// Frees the bars and the dialogs kept by the frame. Each pointer is set to null after its delete,
// so a second call finds nothing to do.
void CMainFrame::DestroyBars()
{
    using B = FrameBar;
    auto destroy = [this](FrameBar b) {
        // A reference to the slot and not a copy of the pointer, so that setting it to null below
        // changes m_bars itself.
        CXGToolbar*& bar = m_bars[int(b)];
        if (!bar)
            return;
        // The window goes while the object is still whole. From a base class destructor, C++ would
        // no longer reach the bar's own overrides.
        bar->DestroyWindow();
        delete bar;
        bar = nullptr;
    };
    for (FrameBar b : {B::Instrument, B::ViewControl, B::Observation, B::Topo1, B::Topo2, B::Topo3, B::Staking,
                       B::SelectPoint, B::SelectLine, B::PointTool, B::LineCommand, B::ParcelTool, B::MapTool,
                       B::Traverse, B::OffsetIntersection, B::Offset, B::InvertTool, B::Inverse, B::Area,
                       B::Surface, B::Baseline, B::View3D, B::Drawing, B::Pattern, B::Resection,
                       B::LinePartition, B::TemplateExport, B::SelectedAreaStaking, B::TemplateImport, B::MapView,
                       B::SectionView, B::Road})
        destroy(b);
    delete m_rawToolbar;
    m_rawToolbar = nullptr;
    delete m_pointsDatabase;
    m_pointsDatabase = nullptr;
    if (m_stakeView) {
        m_stakeView->DestroyWindow();
        m_stakeView.reset();
    }
    // The dialog's window is closed by its own method before the object is deleted, as with the
    // bars.
    if (m_parcelsDlg) {
        m_parcelsDlg->DestroyModeless();
        delete m_parcelsDlg;
        m_parcelsDlg = nullptr;
    }
    for (FrameBar b : {B::GroupCode}) {
        delete m_bars[int(b)];
        m_bars[int(b)] = nullptr;
    }
    delete m_groupCodePanel;
    m_groupCodePanel = nullptr;
    // Would otherwise point at a deleted bar, and PreTranslateMessage calls through it on the next
    // key.
    m_activeBar = nullptr;
    // With the order empty, a late RecalcLayout no longer looks at a bar.
    m_creationOrder.clear();
}

void CMainFrame::OnDestroy()
{
    // The power thread posts to this window; it goes first.
    StopPowerThread();
    // The filter works through the frame, so it stops seeing events before the window goes. The
    // object itself is deleted in the destructor.
    if (m_inputFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_inputFilter);
    // The widgets are deleted later than their windows. Events still queued
    // for them (a shut-down during start-up leaves a resize behind) must not
    // reach windows that are gone by then.
    if (QWidget* w = GetWidget()) {
        // The search is recursive by default and takes in the widgets of the bars too. It does not
        // return the starting widget, which is why that one is put in front.
        QList<QWidget*> widgets = w->findChildren<QWidget*>();
        widgets.prepend(w);
        for (QWidget* child : widgets) {
            // Widgets that are not hooked have no window object behind them to detach from and are
            // passed over by the cast.
            if (auto* hooked = dynamic_cast<HookedWidget<QWidget>*>(child))
                hooked->Detach();
        }
    }
    // The base class's teardown comes last, after the steps above that still need the widget and
    // its children.
    CQVBaseMainFrame::OnDestroy();
}

// Runs the command updates of the bars that are both shown and created. Empty slots, hidden bars
// and timers with another id are skipped.
void CMainFrame::OnTimer(UINT id)
{
    if (id != kFrameTimer)
        return;
    ++m_timerTicks;
    // The bars' buttons follow the program's state between commands.
    for (CXGToolbar* bar : m_bars)
        if (bar && bar->IsBarShown() && bar->IsCreated())
            bar->RunCommandUpdates();
}

// Names CFrameWnd directly, so an OnClose in CQVBaseMainFrame would be passed over.
void CMainFrame::OnClose()
{
    CFrameWnd::OnClose();
}

// Asks for the active view first. When the active view is of another kind, the active document's
// view is tried, and the answer is null when that fails as well.
CQuorvexView* CMainFrame::GetView() const
{
    if (auto* view = dynamic_cast<CQuorvexView*>(GetActiveView()))
        return view;
    CDocument* doc = GetActiveDocument();
    return doc ? dynamic_cast<CQuorvexView*>(doc->GetView()) : nullptr;
}

// Passing null does not clear the pointer but goes back to the pending view, which keeps m_mapView
// usable when the real view closes. The view is not owned here.
void CMainFrame::SetMapView(IFrameMapView* view)
{
    m_mapView = view ? view : &PendingMapView();
}

// Tests isHidden and not isVisible. Before the frame itself is shown its children are not visible,
// yet the layout must already leave room for the bar.
bool CMainFrame::IsCommandBarShown() const
{
    return m_commandBar && m_commandBar->GetWidget() && !m_commandBar->GetWidget()->isHidden();
}

// Works in two passes over m_creationOrder: the first adds up the heights and finds how much must
// be given up, the second cuts each bar's strip off the free area. What is left goes to the view.
// Since a strip comes off the remaining area, a bar made earlier lies further out, and a side bar
// made later fits between the top and bottom bars placed before it.
void CMainFrame::RecalcLayout()
{
    // Called from several places, also before the window exists or after it is gone.
    if (!GetWidget())
        return;
    CRect area = GetClientRect();
    if (IsCommandBarShown()) {
        const int h = m_commandBar->GetWidget()->height();
        // The command bar takes its strip first, above the docked bars, and keeps its own height.
        // It takes no part in the shrinking below.
        m_commandBar->MoveWindow(CRect(area.left, area.top, area.right, area.top + h), FALSE);
        area.top += h;
    }
    CQuorvexApp* app = QVGetApp();
    const int instControls = app ? app->InstControls : 1;
    // When the bars above and below need more height than the window has,
    // the bars that can shrink give way, so none covers another.
    int stacked = 0, giveable = 0;
    for (FrameBar b : m_creationOrder) {
        CXGToolbar* bar = m_bars[int(b)];
        if (!bar || !bar->IsBarShown())
            continue;
        // The instrument bar's edge depends on a setting, so it is read again at each layout. It
        // must be set before the sums below, which treat top and bottom bars differently from side
        // bars.
        if (b == FrameBar::Instrument)
            bar->SetEdge(FrameBarEdge(b, instControls));
        // Side bars use up width and not height, so they are left out of the sums and are never
        // shrunk.
        if (bar->Edge() == DockEdge::Top || bar->Edge() == DockEdge::Bottom) {
            stacked += bar->Thickness();
            giveable += bar->Thickness() - bar->MinThickness();
        }
    }
    // Three bars of 150 that can shrink to 100 need 450; in an area 400 high the excess is 50,
    // within the 150 they can give. Bars that fit give 0. When even the smallest sizes are too
    // much, the excess stops at what can be given. std::clamp needs an upper bound of at least 0,
    // so a bar's MinThickness must not exceed its Thickness.
    int excess = std::clamp(stacked - area.Height(), 0, giveable);
    for (FrameBar b : m_creationOrder) {
        CXGToolbar* bar = m_bars[int(b)];
        if (!bar || !bar->IsBarShown())
            continue;
        int t = bar->Thickness();
        if (excess > 0 && (bar->Edge() == DockEdge::Top || bar->Edge() == DockEdge::Bottom)) {
            // The first bar in the order gives as much as it can before the next gives anything.
            // In the example above the first bar goes from 150 to 100 and the other two keep 150,
            // which fills the 400 exactly.
            const int give = std::min(excess, t - bar->MinThickness());
            t -= give;
            excess -= give;
        }
        switch (bar->Edge()) {
        case DockEdge::Top:
            bar->MoveWindow(CRect(area.left, area.top, area.right, area.top + t), FALSE);
            area.top += t;
            break;
        case DockEdge::Bottom:
            bar->MoveWindow(CRect(area.left, area.bottom - t, area.right, area.bottom), FALSE);
            area.bottom -= t;
            break;
        case DockEdge::Left:
            bar->MoveWindow(CRect(area.left, area.top, area.left + t, area.bottom), FALSE);
            area.left += t;
            break;
        case DockEdge::Right:
            bar->MoveWindow(CRect(area.right - t, area.top, area.right, area.bottom), FALSE);
            area.right -= t;
            break;
        }
    }
    if (CView* view = GetActiveView(); view && view->GetWidget()) {
        // Bars wider or higher than the window can push the edges past each other. With left at
        // 300 and right at 250, right becomes 300, so the view gets a width of 0 and not a
        // negative one.
        if (area.right < area.left)
            area.right = area.left;
        if (area.bottom < area.top)
            area.bottom = area.top;
        view->MoveWindow(area);
    }
}

// ---------------------------------------------------------------------------
// Start-up and power

void CMainFrame::OnStartApp()
{
    // Handles the message posted at the end of OnCreate: it registers the frame as main window,
    // shows it, and runs the program's start-up.
    CQuorvexApp* app = QVGetApp();
    if (app) {
        // Set before start-up runs, so that dialogs opened by it find the main window.
        app->m_pMainWnd = this;
        if (QWidget* w = GetWidget())
            w->setWindowIcon(app->LoadAppIcon(12));
    }
    ShowWindow(SW_SHOW);
    UpdateWindow();
    // The handle is kept in a local, because start-up may destroy the window and the frame could
    // then no longer tell which one it had.
    const HWND self = GetSafeHwnd();
    if (app) {
        // A runner set by SetStartUpRunner replaces the normal start-up; it does not run in
        // addition to it.
        if (StartUpRunner())
            StartUpRunner()(app);
        else
            app->StartUp();
    }
    // A start-up that ended in shut-down has closed this window.
    if (!::IsWindow(self) || !IsCreated())
        return;
    // The observation bar was on according to the stored state. Going through
    // ShowObservationToolbar also turns tracking on again, which showing the bar alone would not
    // do.
    if (app && app->ObservationState == 1)
        ShowObservationToolbar(1);
    // Last, so a start-up that ended in shut-down never starts the thread.
    StartPowerThread();
}

// Has to be called before QV_StartApp is handled, since the runner is read once there. An empty
// function brings back the application's StartUp.
void CMainFrame::SetStartUpRunner(std::function<void(CQuorvexApp*)> runner)
{
    StartUpRunner() = std::move(runner);
}

// Takes effect at the next StartPowerThread; a thread already running keeps the source it was
// started with.
void CMainFrame::SetPowerSourceFactory(PowerSourceFactory factory)
{
    SourceFactory() = std::move(factory);
}

void CMainFrame::StartPowerThread()
{
    // A copy, because it may be filled with the default below and is then moved into the thread.
    // The shared factory stays as it was set.
    PowerSourceFactory factory = SourceFactory();
    if (!factory)
        factory = [] { return std::unique_ptr<IPowerNoticeSource>(new CLogindPowerSource()); };
    m_powerThread.Start(GetSafeHwnd(), std::move(factory));
}

void CMainFrame::StopPowerThread()
{
    m_powerThread.Stop();
}

// Replaces both handlers the constructor put in. An empty function is allowed and makes
// OnPowerNotify ignore that notice.
void CMainFrame::SetPowerHandlers(SuspendHandler suspend, ResumeHandler resume)
{
    m_onSuspend = std::move(suspend);
    m_onResume = std::move(resume);
}

// Acts on two exact pairs of code and flags and ignores the rest. Both values are compared as a
// whole, so a suspend notice with further flag bits set matches neither branch. The answer is 0 in
// each case, whatever the handler returned.
LRESULT CMainFrame::OnPowerNotify(WPARAM code, LPARAM flags)
{
    if (code == PBT_TRANSITION && flags == LPARAM(POWER_STATE_SUSPEND)) {
        if (m_onSuspend)
            m_onSuspend();
    } else if (code == PBT_RESUMESUSPEND && flags == 0) {
        if (m_onResume)
            m_onResume();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Worker-thread messages

void CMainFrame::PostTrackUpdate(const TrackValues& values)
{
    // The values go into the store before the message is posted: the message carries nothing, and
    // OnUpdateTrack reads the store when it runs.
    m_payloads.StoreTrack(values);
    PostMessage(QvMessages().T2_UpdateTrack, 0, 0);
}

void CMainFrame::PostStakeBarUpdate(const Shot* shot, const Shot* reference)
{
    // Nothing to show without a shot; without a reference the shot keeps
    // its own distance.
    if (!shot)
        return;
    // The distance is stored beside the shot. A shot measuring 12.5 with a reference measuring
    // 12.4 is stored with 12.4; without a reference it is stored with its own 12.5.
    m_payloads.StoreStakeBarShot(*shot, reference ? reference->GetSD() : shot->GetSD());
    PostMessage(QvMessages().T2_UpdateStakeBar, 0, 0);
}

// Follows the same order as the other two: store the point, then post, and OnViewRecenter picks it
// up.
void CMainFrame::PostViewRecenter(const Pnt& point)
{
    m_payloads.StoreRecentre(point);
    PostMessage(QvMessages().T2_ViewRecenter, 0, 0);
}

// Made on the first request, so an observer can sign up before anything was measured. The frame
// owns it, and the pointer stays valid until the frame is destroyed.
CSubject* CMainFrame::GetMeasureSubject()
{
    if (!m_measureSubject)
        m_measureSubject = new CSubject();
    return m_measureSubject;
}

void CMainFrame::OnUpdateTrack()
{
    // Works on a copy, so that a value stored by another thread while the map is drawing cannot
    // change what is being drawn.
    const TrackValues values = m_payloads.CopyTrack();
    m_mapView->UpdateStakePosition(values);
}

void CMainFrame::OnMeasure()
{
    // The three zeros carry nothing. Observers learn that there is a measurement and fetch it
    // themselves.
    GetMeasureSubject()->Notify(0, 0, 0);
}

// Made on demand and owned by the frame, like the measure subject. In builds that are not onboard
// observers may sign up but are never called, because MapRoutes gives the scan message an empty
// handler there.
CSubject* CMainFrame::GetScanSubject()
{
    if (!m_scanSubject)
        m_scanSubject = new CSubject();
    return m_scanSubject;
}

void CMainFrame::OnScanProgress()
{
    // Observers read the progress from the scan settings themselves.
    GetScanSubject()->Notify(0, 0, 0);
}

void CMainFrame::OnUpdateFarlo()
{
    // The shot is copied before the bar is looked up. When the instrument bar is missing or cannot
    // display shots, the update is simply dropped.
    const Shot shot = m_payloads.CopyLaserShot();
    if (auto* bar = dynamic_cast<IShotDisplayBar*>(GetBar(FrameBar::Instrument)))
        bar->DisplayShot(shot);
}

void CMainFrame::OnUpdateStakeBar()
{
    // The copy brings the distance chosen in PostStakeBarUpdate with it. A staking bar of another
    // type ignores the update.
    const Shot shot = m_payloads.CopyStakeBarShot();
    if (auto* bar = dynamic_cast<IStakeShotBar*>(GetBar(FrameBar::Staking)))
        bar->SetShot(shot);
}

void CMainFrame::OnViewRecenter()
{
    // Before a real view is set the request goes to the pending view, so the handler needs no
    // check.
    const Pnt point = m_payloads.CopyRecentre();
    m_mapView->CenterOnPoint(point);
}

void CMainFrame::OnSetTrackMapOn()
{
    // The link came back into lock: tracking resumes where it stopped.
    CQuorvexApp* app = QVGetApp();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2)
        return;
    // The progress window is handed to the call below and taken down after it, whatever that call
    // returned.
    CProgressWnd* progress = t2->ShowProgress(0, 4, CLoadStr(15812), CLoadStr(27613));
    t2->SetTrackingMode(T2::Tracking::On, 1, progress);
    t2->HideProgress();
}

void CMainFrame::OnG2Pan()
{
    if (G2* g2 = QVGetApp()->GetG2())
        g2->PanToPosition();
}

void CMainFrame::OnG2SetTrack()
{
    if (G2* g2 = QVGetApp()->GetG2())
        g2->ShowPositionInView();
}

void CMainFrame::OnTransformControlClose()
{
    if (CTransform* transform = QVGetApp()->GetTransform())
        transform->CloseControlDlg();
}

void CMainFrame::OnTransformRTSClose()
{
    if (CTransform* transform = QVGetApp()->GetTransform())
        transform->CloseRTSMatchDlg();
}

void CMainFrame::OnStopTotalStation()
{
    CQuorvexApp* app = QVGetApp();
    if (T2* t2 = app ? app->GetT2() : nullptr)
        t2->Disconnect(nullptr);
}

// ---------------------------------------------------------------------------
// Window procedure and pre-translation

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A notification with this code is sent back to the window it came from with the same
    // parameters, and the sender is answered 1. It does not reach the base class.
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const FrameNotifyHeader*>(lParam);
        if (header->code == kNotifyEchoCode) {
            ::SendMessage(header->hwndFrom, WM_NOTIFY, wParam, lParam);
            return 1;
        }
    }
    // The middle button and the wheel move the map only while a project is shown and a view
    // exists. The message still goes on to the base class afterwards.
    if (message == WM_MBUTTONDOWN || message == WM_MOUSEWHEEL) {
        CQuorvexApp* app = QVGetApp();
        if (app && app->ProjectShown == 1 && GetView()) {
            // WPARAM is unsigned and would never test below zero, hence the cast. A wheel message
            // with -120 gives ZoomStep(-1), one with 120 gives ZoomStep(1).
            const bool negative = std::intptr_t(wParam) < 0;
            if (message == WM_MBUTTONDOWN)
                m_mapView->PanSteps(0, negative ? -1 : 1);
            else
                m_mapView->ZoomStep(negative ? -1 : 1);
        }
    }
    return CQVBaseMainFrame::WindowProc(message, wParam, lParam);
}

// Offers a message to its takers in a fixed order: the modal popup, the view-control bar, the
// active bar, the frame's own keys, the notification icon and then the base class. TRUE means the
// message is used up and goes no further.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg)
        return FALSE;
    const UINT m = pMsg->message;
    // While a popup is registered, a press is settled here in either direction and never reaches
    // the steps below.
    if (IsMouseDown(m) && m_modalPopup != HWND_NULL)
        return TranslateMouseForPopup(m);
    // The view-control bar sees key-downs first while a view mode is on.
    if (m == WM_KEYDOWN) {
        if (CXGToolbar* vc = GetBar(FrameBar::ViewControl); vc && vc->PreTranslateMessage(pMsg))
            return TRUE;
    }
    // A hot key arrives even when the frame is disabled, as it is under a modal dialog, so it is
    // taken only while the frame is enabled. A hot key's wParam is its id, and RegisterHotKeys
    // uses the key code as the id, so both messages can be read the same way.
    if (m == WM_KEYDOWN || (m == WM_HOTKEY && IsWindowEnabled())) {
        // The active bar comes before the general shortcuts, so a key can mean something else
        // while a tool is open.
        if (m_activeBar && m_activeBar->TranslateCommandKey(UINT(pMsg->wParam)))
            return TRUE;
        if (TranslateKey(m, UINT(pMsg->wParam)))
            return TRUE;
    }
    if (m == WM_QV_TRAY_NOTIFY && pMsg->wParam == kTrayIconId && pMsg->lParam == LPARAM(WM_LBUTTONDOWN)
        && !BuildProfile::IsOnboard()) {
        OnTrayNotify(pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    return CQVBaseMainFrame::PreTranslateMessage(pMsg);
}

// Decides what happens to a press while a popup is registered. FALSE lets it through to the window
// under the pointer; TRUE swallows it, normally after bringing the popup to the front.
BOOL CMainFrame::TranslateMouseForPopup(UINT message)
{
    CWnd* focus = CWnd::GetFocus();
    const QString cls = WindowClassOf(focus);
    // Drop-down lists open their own popup window and keep the input.
    if (focus && (cls == QLatin1String("CGridCellCombo") || dynamic_cast<CComboBox*>(focus)))
        return FALSE;
    // A click inside the progress window is let through so that its controls can be used. Clicks
    // outside it and the wheel are not.
    if (focus && cls == QLatin1String("CProgressWnd") && message != WM_MOUSEWHEEL
        && focus->GetWindowRect().PtInRect(m_lastInputPoint))
        return FALSE;
    // The popup is kept as a handle and looked up at each press, so a popup that was destroyed is
    // noticed here. This press is still swallowed; the next one passes, because the handle has
    // been cleared.
    if (CWnd* popup = CWndFromHandle(m_modalPopup))
        BringToFront(popup->GetWidget());
    else
        m_modalPopup = HWND_NULL; // the popup went without telling us
    return TRUE;
}

// Returns TRUE only when a shortcut or the input-panel key took the key. Escape and the arrows do
// their work and return FALSE, so the window with the focus sees them as well.
BOOL CMainFrame::TranslateKey(UINT, UINT key)
{
    CQuorvexApp* app = QVGetApp();
    CKeyMapDlg* keys = app ? app->GetKeyMapDlg() : nullptr;
    // Keys typed into the topo bar's point-ID field are the field's own: no
    // shortcut and no view step takes them.
    auto* topo = dynamic_cast<CTopoToolbar1*>(GetBar(FrameBar::Topo1));
    // False when the topo bar is missing or of another type, which leaves the shortcuts on.
    const bool topoEditFocus = topo && topo->HasEditFocus();
    // Shortcuts are off in the resection mode. The current mode is passed along, and an answer of
    // 1 means the key was used.
    if (keys && !topoEditFocus && m_mode != FrameModes::Resection && keys->HandleKey(key, m_mode) == 1)
        return TRUE;
    // Not tied to topoEditFocus: the input panel serves the field with the focus, so its key must
    // work there too.
    if (keys && keys->IsCommandKey(CKeyMapDlg::CommandSip, int(key))) {
        // A setting of 1 opens the keypad, 2 and 3 toggle the input panel. With another value
        // nothing opens, but the key is still used up.
        const int sip = app ? app->SIPType : 0;
        if (sip == 1) {
            // The on-screen keypad for the field with the focus.
            if (CWnd* focus = CWnd::GetFocus())
                GetDialogHost().OpenKeypadForControl(focus, 0);
        } else if (sip == 2 || sip == 3) {
            CInputPanel& panel = CInputPanel::Instance();
            panel.SetOpen(!panel.IsOpen());
        }
        return TRUE;
    }
    if (key == VK_ESCAPE_KEY) {
        OnEscapeKey();
        return FALSE;
    }
    // The arrows move the cursor in the point-ID field, so they must not move the map at the same
    // time.
    if (!topoEditFocus)
        StepViewByKey(key);
    return FALSE;
}

// Turns an arrow key into a pan, zoom or orbit step, depending on the view-control bar's
// navigation state. Returns false when the key is not an arrow or no such state is on.
bool CMainFrame::StepViewByKey(UINT key)
{
    // Relies on the four arrow codes lying next to each other, with left the lowest and down the
    // highest.
    if (key < VK_LEFT_KEY || key > VK_DOWN_KEY)
        return false;
    IViewControlBar* vc = ViewControl();
    // Without a view-control bar the state is 0, which matches none of the cases below.
    const int state = vc ? vc->GetNavState() : 0;
    int dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT_KEY: dx = 1; break;
    case VK_RIGHT_KEY: dx = -1; break;
    case VK_UP_KEY: dy = -1; break;
    case VK_DOWN_KEY: dy = 1; break;
    default: break;
    }
    // State 6 pans in both directions: the left arrow gives PanSteps(1, 0), the up arrow
    // PanSteps(0, -1).
    if (state == 6) {
        m_mapView->PanSteps(dx, dy);
    } else if (state == 1) {
        // In state 1 left and right pan while up and down zoom. Up sets dy to -1 and so gives
        // ZoomStep(1); down sets it to 1 and gives ZoomStep(-1).
        if (dy == 0)
            m_mapView->PanSteps(dx, 0);
        else
            m_mapView->ZoomStep(dy < 0 ? 1 : -1);
    } else if (state == 12) {
        m_mapView->OrbitSteps(dx, dy);
    } else {
        return false;
    }
    return true;
}

void CMainFrame::OnEscapeKey()
{
    ForwardEscapeToInstrument(0);
}

// Returns 0 unless the connected model is one of the two listed, in which case the result of
// LeaveTrackingEdmMode is passed on. HoldStop comes before that test, so the stop also holds for
// other models and without a connection.
int CMainFrame::ForwardEscapeToInstrument(int)
{
    CQuorvexApp* app = QVGetApp();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2)
        return 0;
    // The user's stop: nothing resumes tracking (and with it a search) on
    // its own until the user measures again.
    t2->HoldStop();
    const std::uint32_t model = t2->GetModelCode();
    if ((model == kEscapeTargetModelA || model == kEscapeTargetModelB) && t2->IsConnected())
        return t2->LeaveTrackingEdmMode();
    return 0;
}

// The first popup stays registered: while one is set, a second opened over it is not recorded.
// With A open and B opened over it, the handle stays A's.
void CMainFrame::SetModalPopup(CWnd* popup)
{
    if (m_modalPopup == HWND_NULL && popup)
        m_modalPopup = popup->GetSafeHwnd();
}

// Only the registered popup clears the handle. In the case of A and B above, closing B leaves A in
// force and closing A ends it. The frame is raised either way. The popup must still have its
// window when this is called, or the handles will not match.
void CMainFrame::ClearModalPopup(CWnd* popup)
{
    if (popup && popup->GetSafeHwnd() == m_modalPopup)
        m_modalPopup = HWND_NULL;
    BringToFront(GetWidget());
}

// ---------------------------------------------------------------------------
// Full screen, hot keys, notification icon

void CMainFrame::SetFullScreen(int on)
{
    // The value 1 enters full screen, anything else leaves it. Neither has an effect unless the
    // KeepAboveInputPanel setting is 1.
    CQuorvexApp* app = QVGetApp();
    // The onboard shell has no full-screen service: the task bar stays.
    if (!app || app->KeepAboveInputPanel != 1 || !GetWidget() || BuildProfile::IsOnboard())
        return;
    // A desktop has no device task bar window ("HHTaskBar") to hide or show.
    if (on == 1) {
        // The device shell's flags 0x0A: hide the task bar and the input
        // panel button.
        SHFullScreen(GetWidget(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        // Hidden before RecalcLayout below, so that the layout gives the bar's strip to the docked
        // bars and the view.
        if (m_commandBar)
            m_commandBar->ShowWindow(SW_HIDE);
        MoveWindow(CRect(0, 0, app->ScreenWidth, app->ScreenHeight), TRUE);
        RecalcLayout();
        // The window comes up when it is activated, as when a modal dialog
        // closes; the dialogs shown over it (the stake points dialog, one
        // opened since the activation was asked for) stay above it.
        BringToFront(GetWidget());
    } else {
        // Leaving full screen keeps the window's size. The command bar comes back and the new
        // layout makes room for it.
        if (m_commandBar)
            m_commandBar->ShowWindow(SW_SHOW);
        RecalcLayout();
    }
}

// Called after another window may have covered the frame. It does nothing before the window
// exists.
void CMainFrame::RestoreFullScreen()
{
    if (!IsCreated())
        return;
    if (!BuildProfile::IsOnboard()) {
        SetFullScreen(1);
        return;
    }
    // Onboard the window keeps its place and size and only comes back on top.
    MoveWindow(GetWindowRect(), TRUE);
    BringToFront(GetWidget());
}

// Each key of the range is registered with its own key code as the id, which is what lets
// PreTranslateMessage read WM_HOTKEY like WM_KEYDOWN. The value 1 registers, others unregister.
void CMainFrame::RegisterHotKeys(int on, HWND target)
{
    if (BuildProfile::IsOnboard())
        return;
    // OnCreate passes its own handle. A null target also means the frame's window.
    const HWND window = target != HWND_NULL ? target : GetSafeHwnd();
    for (UINT vk = kFirstAppKey; vk <= kLastAppKey; ++vk) {
        if (on == 1)
            RegisterAppHotKey(window, int(vk), vk);
        else
            UnregisterAppHotKey(window, int(vk));
    }
}

void CMainFrame::UpdateTrayEntry(HWND owner, int action)
{
    CQuorvexApp* app = QVGetApp();
    // Settings are written only when an icon is added for a different window than the one
    // remembered, not on each call.
    if (app && action == CTrayIcons::ActionAdd && app->TrayIconWnd != static_cast<long long>(owner)) {
        app->TrayIconWnd = static_cast<long long>(owner);
        app->SaveSettings();
    }
    const QIcon icon = app ? app->LoadAppIcon(12) : QIcon();
    CTrayIcons::Instance().Notify(action, owner, kTrayIconId, WM_QV_TRAY_NOTIFY, icon, QString());
}

void CMainFrame::OnTrayNotify(WPARAM id, LPARAM mouse)
{
    // The onboard builds have no notification entry to come back from.
    if (id != kTrayIconId || mouse != LPARAM(WM_LBUTTONDOWN) || !GetWidget() || BuildProfile::IsOnboard())
        return;
    // Brings the window back first, then applies full screen to it. The icon is removed last, as
    // it has served its purpose once the window is up.
    GetWidget()->showMaximized();
    SetFullScreen(1);
    UpdateTrayEntry(GetSafeHwnd(), CTrayIcons::ActionDelete);
}

// ---------------------------------------------------------------------------
// Context help

int CMainFrame::HelpCacheEntry(int kind) const
{
    // Answers without looking on disk: -1 for a kind that has no help entry, otherwise the cached
    // 0, 1 or 2.
    const int i = ModeHelpCacheIndex(kind);
    return i < 0 ? -1 : m_helpCache[i];
}

// Returns 1 when the mode has a help page and 0 when it has none. The path is optional, so a
// caller that only wants to know whether there is a page passes null.
int CMainFrame::GetModeHelpPage(int kind, QString* path)
{
    const int i = ModeHelpCacheIndex(kind);
    if (i < 0)
        return 0;
    const QString page = ModeHelpPageName(kind, m_topoBarKind);
    QString full;
    // The disk is searched only while the entry is 2. A first call that finds the file sets 1, and
    // the next call skips this block and builds the path further down.
    if (m_helpCache[i] == 2) {
        // A mode without a page name never gets one by searching, so the 0 is stored at once.
        if (page.isEmpty()) {
            m_helpCache[i] = 0;
        } else {
            CQuorvexApp* app = QVGetApp();
            const QString folder = app ? app->FindHelpFolder() : QString();
            // Without a help folder the page is not there this time; the
            // folder is looked for again next time.
            if (folder.isEmpty())
                return 0;
            full = folder + page;
            // A missing page is remembered as well, so it is not searched for again. A missing
            // help folder, just above, leaves the entry at 2.
            m_helpCache[i] = QFileInfo(full).isFile() ? 1 : 0;
        }
    }
    if (m_helpCache[i] != 1)
        return 0;
    if (path) {
        // The path is still empty when the answer came from the cache, and is put together here
        // from the folder and the page name.
        if (full.isEmpty()) {
            CQuorvexApp* app = QVGetApp();
            full = (app ? app->FindHelpFolder() : QString()) + page;
        }
        *path = full;
    }
    return 1;
}

void CMainFrame::ShowModeHelp(int kind)
{
    QString path;
    if (GetModeHelpPage(kind, &path)) {
        // Full screen is left before the page opens, which brings the command bar back while the
        // user reads.
        SetFullScreen(0);
        if (m_helpOpener)
            m_helpOpener(path);
        return;
    }
    CQuorvexApp* app = QVGetApp();
    CPrompt prompt(app ? app->GetProductTitle() : QStringLiteral("Varnholt Tarvolin"), this, 4);
    // Reached when GetModeHelpPage answered 0, so the user gets a message and not silence.
    prompt.ShowMessage(CLoadStr(26298));
}

// ---------------------------------------------------------------------------
// Commands

void CMainFrame::OnShowMainMenu()
{
    CQuorvexApp* app = QVGetApp();
    if (CMenuApp* menu = app ? app->GetMenuApp() : nullptr)
        menu->Show();
}

void CMainFrame::OnPointsDatabase()
{
    // Made once and kept; each opening rebinds it to the current database.
    if (!m_pointsDatabase)
        m_pointsDatabase = new CCgPointDBFDlg(this);
    m_pointsDatabase->ShowModeless(1);
    m_pointsDatabase->SetMode(CCgPointDBFDlg::Browse, 0);
}

void* CMainFrame::RunPointPicker(int averaging)
{
    return CCgPointDBFDlg::PickPoint(averaging, this);
}

void CMainFrame::OnAlignmentList()
{
    CQuorvexApp* app = QVGetApp();
    // The function answers with the reason why nothing opened. An empty text means the list is
    // open.
    const QString why = OpenAlignmentList(app);
    if (why.isEmpty())
        return;
    // Nothing was opened: no window will close and release a menu that
    // waits for it, so the user is told why and the menu is released here.
    CPrompt prompt(app ? app->GetProductTitle() : QStringLiteral("Varnholt Tarvolin"), this, 4);
    prompt.ShowMessage(why);
    if (CMenuApp* menu = app ? app->GetMenuApp() : nullptr)
        menu->SetHeld(0);
}

// Returns 0 when no design object is selected or there is no stake manager, otherwise whatever the
// settings dialog answered.
int CMainFrame::OnRoadSettings()
{
    CQuorvexApp* app = QVGetApp();
    CQuorvexDoc* doc = app ? app->GetProjDoc() : nullptr;
    StkManager* stake = app ? app->GetStakeManager() : nullptr;
    Object* selected = doc ? doc->GetSelectedDesignObject() : nullptr;
    return selected && stake ? stake->ShowAlignSettings(selected, 0) : 0;
}

void CMainFrame::OnParcels()
{
    CQuorvexApp* app = QVGetApp();
    LXDocQV* design = app ? app->GetLXDoc() : nullptr;
    if (!design)
        return;
    // Made once, kept for later openings, and freed in DestroyBars.
    if (!m_parcelsDlg)
        m_parcelsDlg = new CParcelsDlg();
    // The current document's collections and no selection; the first show
    // sets the list up and fills it.
    m_parcelsDlg->SetCollections(design->GetParcelsCollection());
    m_parcelsDlg->ShowModeless(1);
}

// Cuts the parcels dialog and the parcel bar loose from the design document's objects when the
// document goes, as neither may use them after that.
void CMainFrame::OnDesignDocGone()
{
    if (m_parcelsDlg)
        m_parcelsDlg->SetCollections(nullptr);
    if (auto* bar = dynamic_cast<CParcelTool*>(GetBar(FrameBar::ParcelTool))) {
        // The mode is left only when the parcel tool is the one in use. In another mode, leaving
        // it here would put back a saved mode over the tool now open.
        if (bar->GetParcel() && m_mode == FrameModes::Parcel)
            ShowParcelTool(0, nullptr);
        // Also done when the mode was not left, because a hidden bar may still hold a parcel.
        if (bar->IsCreated())
            bar->Activate(nullptr);
    }
}

void CMainFrame::PickPointForAverageReport()
{
    // Opens the point chooser with this frame's own method as the completion. The rest of the job
    // runs in OnAverageReportPointPicked once the user has answered.
    EnterSelectPoint(1, CLoadStr(16244), QString(),
                     [this](int code, const Pnt* point) { return OnAverageReportPointPicked(code, point); }, 1);
}

int CMainFrame::OnAverageReportPointPicked(int code, const Pnt* point)
{
    // The point is copied before the chooser is left, so that the lines below do not depend on who
    // owns the pointer or how long it lasts.
    const Pnt chosen = point ? *point : Pnt();
    // The chooser is left before the prompt or the averaging opens, so these come up over the mode
    // the user started from. It is also left when the choice was cancelled.
    EnterSelectPoint(0);
    if (code == kPickConfirmed && point) {
        CQuorvexApp* app = QVGetApp();
        CSvPnts* points = app ? app->GetPoints() : nullptr;
        CgPoint* jobPoint = points ? points->FindPoint(chosen.GetIdTxt()) : nullptr;
        CCoordAv_CollectionManager* manager = app ? app->GetCoordAvManager() : nullptr;
        if (manager && manager->FindByPoint(jobPoint, nullptr)) {
            manager->EditAveraging(jobPoint);
        } else {
            CPrompt prompt(app ? app->GetProductTitle() : QStringLiteral("Varnholt Tarvolin"), this, 4);
            prompt.ShowMessage(CLoadStr(16250).arg(chosen.GetIdTxt()));
        }
    }
    // The survey page waits on the chooser; the menu may come back now.
    if (CQuorvexApp* app = QVGetApp())
        if (CMenuApp* menu = app->GetMenuApp())
            menu->SetHeld(0);
    return 0;
}

// The completion EnterSelectPoint puts in when it gets neither a completion nor an edit field. It
// ignores the answer and closes the point tool.
int CMainFrame::OnPointChooserDone(int, const Pnt*)
{
    ShowPointTool(0, nullptr);
    return 0;
}

// ---------------------------------------------------------------------------
// Map picks

void CMainFrame::SetMapOperator(int code, IPickListener* listener)
{
    // The new listener replaces the old one even when it is null, so a caller that wants to keep
    // the old one has to pass it again, as ShowLineCmdBar does.
    m_pickListener = listener;
    m_mapOperator = code;
    m_mapView->SetOperator(code);
    // Switches the navigation tool off, so that a tap on the map counts as a pick and not as a pan
    // or zoom.
    if (IViewControlBar* vc = ViewControl())
        vc->SetNavState(IMapViewControl::ToolNone);
}

// Drops the waiting callback and the prompt. The listener is kept, and without a view the operator
// is left as it was.
void CMainFrame::ResetMapOperator()
{
    m_pickCallback = nullptr;
    m_mapView->SetPromptText(QString(), 0);
    if (GetView()) {
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
    }
}

void CMainFrame::OnMapPointPicked(const Pnt& point, int extra)
{
    // A callback comes before the listener, and only one of them hears of a pick. A callback that
    // answers 0 is finished and is dropped; another answer keeps it for the next pick.
    if (m_pickCallback) {
        if (m_pickCallback(kPickConfirmed, point.GetIdTxt(), kPickTextFlags) == 0)
            m_pickCallback = nullptr;
    } else if (m_pickListener) {
        m_pickListener->OnPickNotify(kPickConfirmed, &point, extra, 2);
    }
}

// Takes either a point or, with a null point, a key. Key 57 without a point reaches a callback as
// the text "57" and a listener as a null point with 57 beside it; with a point the callback gets
// its name and the listener a 0.
void CMainFrame::HandPickedPoint(CgPoint* point, long key)
{
    if (m_pickCallback) {
        const QString text = point ? point->getName() : QString::number(key);
        if (m_pickCallback(kPickConfirmed, text, kPickTextFlags) == 0)
            m_pickCallback = nullptr;
    } else if (m_pickListener) {
        m_pickListener->OnPickNotify(kPickConfirmed, point, point ? 0 : int(key), 2);
    }
}

void CMainFrame::OnMapObjectPicked(const void* object, const QString& name)
{
    if (m_pickCallback) {
        if (m_pickCallback(kPickConfirmed, name, kPickTextFlags) == 0)
            m_pickCallback = nullptr;
    } else if (m_pickListener) {
        // The last argument tells the listener what was picked: 2 for a point, 3 for a figure, 9
        // for an area and 10 for an object.
        m_pickListener->OnPickNotify(kPickConfirmed, object, 0, 10);
    }
}

// A callback is not asked here, since it takes a text and an area has none to give. Without a
// listener the pick is lost.
void CMainFrame::OnMapAreaPicked()
{
    if (m_pickListener)
        m_pickListener->OnPickNotify(kPickConfirmed, nullptr, 0, 9);
}

void CMainFrame::OnMapFigurePicked(const void* figure, int number)
{
    if ((!m_pickCallback && !m_pickListener) || !figure)
        return;
    if (m_pickCallback) {
        // Goes further than the other picks: a callback that answers 0 ends the whole pick, with
        // the prompt cleared and the operator set back, and not just the callback.
        if (m_pickCallback(kPickConfirmed, QString::number(number), kPickTextFlags) == 0)
            ResetMapOperator();
    } else {
        m_pickListener->OnPickNotify(kPickConfirmed, figure, 0, 3);
    }
}

// Staking passes 0 when it begins and 1 when it ends. Without a view-control bar nothing happens.
void CMainFrame::SetViewControlState(int on)
{
    if (IViewControlBar* vc = ViewControl())
        vc->SetTrackMode(on);
}

// ---------------------------------------------------------------------------
// Tool bars

C3DSettingsDlg* CMainFrame::Get3DSettingsDlg()
{
    // Made on first use and owned by the frame, so callers must not delete the pointer they get.
    if (!m_3dSettings)
        m_3dSettings = std::make_unique<C3DSettingsDlg>(this);
    return m_3dSettings.get();
}

// Null when the bar is missing or does not offer this interface, so each caller tests the result.
IViewControlBar* CMainFrame::ViewControl() const
{
    return dynamic_cast<IViewControlBar*>(GetBar(FrameBar::ViewControl));
}

// Says whether the instrument bar may be shown at all; BarsToShow gets the answer as one of its
// inputs. Type 64 rules the bar out. Types 2 and 256 rule it out when the device is triggered and
// is not a laser device. Without an application the bar is allowed.
bool CMainFrame::InstrumentBarAllowed() const
{
    CQuorvexApp* app = QVGetApp();
    if (!app)
        return true;
    const int type = app->InstrumentType;
    if (type == 64)
        return false;
    if (type == 2 || type == 256) {
        T2* t2 = app->GetT2();
        if (t2 && t2->IsDeviceTriggered(1) && !t2->IsLaserDevice())
            return false;
    }
    return true;
}

// Works out which bars to show from the frame's fields and the application's state, then applies
// it. The callers must therefore set the mode and the flags before calling this; set afterwards,
// they would not show until the next call.
void CMainFrame::UpdateToolbars(int withObservation)
{
    CQuorvexApp* app = QVGetApp();
    // Showing and hiding bars resizes the map; its redraws wait until the end.
    const int ready = app ? app->IsReady() : 0;
    if (app)
        app->ReadyFlag = 0;
    BarVisibilityInput in;
    in.mode = m_mode;
    in.topoBarKind = m_topoBarKind;
    in.miniViewControl = m_miniViewControl;
    in.miniInstrumentBar = m_miniInstrumentBar;
    in.stakeViewShown = m_stakeViewShown;
    in.projectShown = app ? app->ProjectShown : 0;
    in.instrumentBarAllowed = InstrumentBarAllowed() ? 1 : 0;
    in.withObservation = withObservation;
    in.observationState = app ? app->ObservationState : 0;
    // Shows and hides the bars and lays them out, still with the ready flag at 0.
    ApplyBarVisibility(BarsToShow(in));
    // Puts back the value found on entry and not a plain 1, so a call during start-up does not
    // make the application look ready too early.
    if (app)
        app->ReadyFlag = ready;
}

// The layout is done once after the loop, when the visibility of each bar is settled, and not
// after each bar.
void CMainFrame::ApplyBarVisibility(const FrameBarSet& show)
{
    for (FrameBar b : FrameBarUpdateOrder(m_topoBarKind)) {
        if (CXGToolbar* bar = m_bars[int(b)])
            bar->ShowBar(show.test(int(b)));
    }
    RecalcLayout();
}

void CMainFrame::ClearPrompt()
{
    m_mapView->SetPromptText(QString(), 0);
}

// Posted and not called, so the menu opens after the calling method has finished, including the
// UpdateToolbars that follows in most of the callers.
void CMainFrame::PostMenu()
{
    PostMessage(WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
}

// Entering a mode whose bar the program lacks would leave the map under an
// empty bar that takes no keys: the user is told and stays where he was.
bool CMainFrame::BarNotBuilt(CXGToolbar* bar, int label)
{
    // True means there is no real bar and the user has been told, so the caller must return before
    // it changes the mode. An empty placeholder bar counts as no bar. The label is the string id
    // of the tool's name and fills the %1 below.
    if (bar && !dynamic_cast<CEmptyToolbar*>(bar))
        return false;
    CQuorvexApp* app = QVGetApp();
    CPrompt prompt(app ? app->GetProductTitle() : QStringLiteral("Varnholt Tarvolin"), this, 4);
    prompt.ShowMessage(QStringLiteral("%1 cannot be opened: this program has no tool bar for it.").arg(CLoadStr(label)));
    return true;
}

// Each operation has a slot of its own, so tools can be opened from within one another. From
// Normal, the point tool stores Normal in its slot; the point chooser opened from there stores
// PointTool in another. Leaving them in reverse order walks back the same way.
void CMainFrame::EnterSaved(ModeOp op, FrameMode mode, CXGToolbar* bar)
{
    SavedMode(op) = m_mode;
    m_activeBar = bar;
    m_mode = mode;
}

// Restores the mode and nothing else. The active bar is left to the caller, because some tools
// keep theirs, such as the traverse bar.
void CMainFrame::LeaveSaved(ModeOp op, FrameMode mode)
{
    m_mode = TakeSavedMode(op, mode);
}

// Clears the active bar only if it is still the one given, so that a bar which has become active
// since keeps its keys.
void CMainFrame::ClearActiveIf(CXGToolbar* bar)
{
    if (m_activeBar == bar)
        m_activeBar = nullptr;
}

void CMainFrame::ShowTopoToolbars(int on, const int* newKind)
{
    if (m_mode == FrameModes::Normal) {
        // The old bar is hidden before the kind changes, because CurrentTopoBar answers by kind
        // and would afterwards name the new bar, leaving the old one up.
        if (CXGToolbar* bar = GetBar(CurrentTopoBar(m_topoBarKind)))
            bar->ShowBar(false);
        if (newKind && *newKind != m_topoBarKind) {
            m_topoBarKind = *newKind;
            // Kind 1 goes with the compact layout of the line command bar, so that bar is kept in
            // step whenever the kind changes.
            if (auto* lineBar = dynamic_cast<CLineCmdBar*>(GetBar(FrameBar::LineCommand)))
                lineBar->SetCompactLayout(m_topoBarKind == 1 ? 1 : 0);
        }
        if (on == 1) {
            if (CXGToolbar* bar = GetBar(CurrentTopoBar(m_topoBarKind)))
                bar->ShowBar(true);
        }
    } else if (m_mode == FrameModes::Mini) {
        if (CXGToolbar* bar = GetBar(FrameBar::Topo2))
            bar->ShowBar(on == 1);
    }
    // Done in each mode, also in those where no bar was touched above: showing gives operator 1,
    // hiding gives 0.
    m_mapOperator = on == 1 ? 1 : 0;
    m_mapView->SetOperator(m_mapOperator);
    RecalcLayout();
}

// Saves no mode: leaving goes to Normal whatever was on before.
void CMainFrame::ShowMiniToolbar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::Topo2);
    if (on) {
        m_activeBar = bar;
        m_mode = FrameModes::Mini;
        if (bar)
            bar->StartBar();
    } else {
        m_mode = FrameModes::Normal;
        m_activeBar = nullptr;
    }
    UpdateToolbars(1);
}

// The value takes effect only through UpdateToolbars, which hands it to BarsToShow.
void CMainFrame::SetMiniViewControl(int on)
{
    m_miniViewControl = on;
    UpdateToolbars(1);
}

void CMainFrame::SetMiniInstrumentBar(int on)
{
    m_miniInstrumentBar = on;
    UpdateToolbars(1);
}

// Shows or hides the observation bar and keeps tracking in step with it. The state is stored in
// the application, where OnStartApp reads it to bring the bar back.
void CMainFrame::ShowObservationToolbar(int on)
{
    CQuorvexApp* app = QVGetApp();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (on) {
        if (auto* bar = dynamic_cast<CObservationToolbar*>(GetBar(FrameBar::Observation)))
            bar->Activate();
        else if (CXGToolbar* other = GetBar(FrameBar::Observation))
            other->StartBar();
        if (t2)
            t2->SetTrackingActive(1);
    } else if (t2 && !m_stakeViewShown) {
        // Reached only while the stake view is hidden. That view lives on the same tracking, so
        // closing the observation bar must not stop it.
        t2->SetTrackingActive(0);
    }
    if (app)
        app->ObservationState = on ? 1 : 0;
    UpdateToolbars(1);
}

void CMainFrame::ShowStakeView(int on, const QString& text)
{
    if (!m_stakeView)
        m_stakeView = std::make_unique<CStakeViewDlg>();
    // Hiding restarts the view as well, so it comes back empty.
    m_stakeView->Restart(text);
    // Set before UpdateToolbars, which reads it to decide on the bars.
    m_stakeViewShown = on ? 1 : 0;
    UpdateToolbars(1);
    m_stakeView->ShowWindow(on ? SW_SHOW : SW_HIDE);
    CQuorvexApp* app = QVGetApp();
    // Tracking follows the view: on while it is shown, off when it is hidden.
    if (T2* t2 = app ? app->GetT2() : nullptr)
        t2->SetTrackingActive(m_stakeViewShown);
}

// The gate for the three methods below. It answers null while the view is switched off, was never
// made or has no window, and updates that arrive then are dropped.
CStakeViewDlg* CMainFrame::ShownStakeView() const
{
    return m_stakeViewShown && m_stakeView && m_stakeView->IsCreated() ? m_stakeView.get() : nullptr;
}

void CMainFrame::UpdateStakeView()
{
    if (CStakeViewDlg* view = ShownStakeView())
        view->PostUpdate();
}

// Hands live values to the view, where the other overload just asks it to refresh itself. Values
// that come while the view is hidden are not kept for later.
void CMainFrame::UpdateStakeView(int method, double deltaA, double deltaB, double deltaZ, double speed,
                                 double heading, double targetHz, double turnAngle)
{
    if (CStakeViewDlg* view = ShownStakeView())
        view->SetNavigationData(method, deltaA, deltaB, deltaZ, speed, heading, targetHz, turnAngle);
}

void CMainFrame::RaiseStakeView()
{
    if (CStakeViewDlg* view = ShownStakeView())
        view->RaiseWindow();
}

// Opens or closes the point tool and returns the bar, which is null when the program has none. A
// pending block insert is highlighted on the map for as long as the tool is open.
CXGToolbar* CMainFrame::ShowPointTool(int on, const Pnt* point)
{
    CXGToolbar* bar = GetBar(FrameBar::PointTool);
    if (on) {
        EnterSaved(ModeOp::PointTool, FrameModes::PointTool, bar);
        const CDxfInsert* insert = PendingBlockInsert();
        if (auto* tool = dynamic_cast<CPointTool*>(bar); tool && point)
            tool->SetPoint(*point, insert);
        else if (bar)
            bar->StartBar();
        if (insert)
            ShowBlockInsertHighlight(insert, 1);
        // The bar itself becomes the pick listener. A bar that cannot listen gives null, and picks
        // then go nowhere unless a callback is set.
        SetMapOperator(2, dynamic_cast<IPickListener*>(bar));
    } else {
        ClearActiveIf(bar);
        LeaveSaved(ModeOp::PointTool, FrameModes::PointTool);
        if (IViewControlBar* vc = ViewControl())
            vc->SetNavState(IMapViewControl::ToolNone);
        ResetMapOperator();
        // The highlight is taken off before the name is cleared, because PendingBlockInsert finds
        // the insert by that name.
        if (const CDxfInsert* insert = PendingBlockInsert())
            ShowBlockInsertHighlight(insert, 0);
        m_pendingInsertName.clear();
    }
    UpdateToolbars(1);
    return bar;
}

void CMainFrame::ShowLineCmdBar(int on, void* object)
{
    CXGToolbar* bar = GetBar(FrameBar::LineCommand);
    if (on) {
        // Can be entered from these three modes only. From another mode the call changes nothing
        // and the bars are just refreshed.
        if (m_mode == FrameModes::Normal || m_mode == FrameModes::PointTool || m_mode == FrameModes::LineCommands) {
            EnterSaved(ModeOp::LineCommand, FrameModes::LineCommands, bar);
            if (auto* lineBar = dynamic_cast<CLineCmdBar*>(bar)) {
                lineBar->Start(static_cast<SegmentPnt*>(object));
                lineBar->SetCompactLayout(m_topoBarKind == 1 ? 1 : 0);
            } else if (bar) {
                bar->StartBar();
            }
        }
    } else {
        LeaveSaved(ModeOp::LineCommand, FrameModes::LineCommands);
        m_activeBar = nullptr;
        ClearPrompt();
        // The current listener is passed again, since SetMapOperator would otherwise replace it.
        SetMapOperator(1, m_pickListener);
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowStakeAlignmentBar(int on, void* alignment, int flag)
{
    CXGToolbar* bar = GetBar(FrameBar::Staking);
    if (on) {
        EnterSaved(ModeOp::StakeAlignment, FrameModes::PointStaking, bar);
        // The bar is started in general first and then given the alignment, if it is the staking
        // bar proper.
        if (bar)
            bar->StartBar();
        if (auto* stakeBar = dynamic_cast<CStakeBar*>(bar))
            stakeBar->StakeAlignment(static_cast<AlignmentQV*>(alignment), flag, 1, 0);
        // The staking methods set operator 0 while they run and operator 1 when they end.
        m_mapOperator = 0;
        m_mapView->SetOperator(0);
    } else {
        // The alignment's stakeout drew the model in one colour.
        SetViewControlState(1);
        LeaveSaved(ModeOp::StakeAlignment, FrameModes::PointStaking);
        m_activeBar = nullptr;
        ClearPrompt();
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
    }
    UpdateToolbars(1);
}

// Keeps no saved mode: leaving always goes to Normal, even when it was opened from another tool.
// The unnamed text is not used.
void CMainFrame::ShowStakeElevationBar(int on, double value, const QString&)
{
    CXGToolbar* bar = GetBar(FrameBar::Staking);
    if (on) {
        m_activeBar = bar;
        m_mode = FrameModes::PointStaking;
        if (bar)
            bar->StartBar();
        if (auto* stakeBar = dynamic_cast<CStakeBar*>(bar))
            stakeBar->StakeElevation(value);
        m_mapOperator = 0;
        m_mapView->SetOperator(0);
    } else {
        m_mode = FrameModes::Normal;
        m_activeBar = nullptr;
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
        ClearPrompt();
    }
    UpdateToolbars(1);
}

// Staking against the surface without a target point. m_freeStaking records that it is on, so that
// LeaveStaking can end it together with its own staking.
void CMainFrame::ShowStakeBarFree(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::Staking);
    if (on) {
        m_freeStaking = 1;
        if (StkManager* stake = QVGetApp() ? QVGetApp()->GetStakeManager() : nullptr)
            stake->StakeToSurface = 1;
        m_activeBar = bar;
        m_mode = FrameModes::PointStaking;
        if (bar)
            bar->StartBar();
        if (auto* stakeBar = dynamic_cast<CStakeBar*>(bar))
            stakeBar->StakeSurface();
        m_mapOperator = 0;
        m_mapView->SetOperator(0);
    } else {
        m_mode = FrameModes::Normal;
        m_activeBar = nullptr;
        m_freeStaking = 0;
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
        ClearPrompt();
    }
    UpdateToolbars(1);
}

// A point cannot be staked while the connected T2 stands on it. True means the user has been told
// and the caller must not start. Without a connection staking is allowed, even for the station
// point itself.
bool CMainFrame::StakeStationRefused(const Pnt* pnt)
{
    CQuorvexApp* app = QVGetApp();
    // Compared by point ID with the current orientation. A null point or a missing traverse
    // control counts as not being the station.
    const bool isStation = pnt && app && app->GetTraverseCtrl()
                           && app->GetTraverseCtrl()->GetCurrentOrientation().IsStationPoint(pnt->GetIdTxt());
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!isStation || !t2 || !t2->IsConnected())
        return false;
    CPrompt prompt(app->GetProductTitle(), this, 4);
    prompt.ShowMessage(CLoadStr(15291));
    return true;
}

// The common entry for the two point staking methods: staking mode, view-control state 0 and
// operator 0. LeaveStaking undoes it for the same operation.
void CMainFrame::EnterStaking(ModeOp op)
{
    EnterSaved(op, FrameModes::PointStaking, GetBar(FrameBar::Staking));
    SetViewControlState(0);
    m_mapOperator = 0;
    m_mapView->SetOperator(0);
}

void CMainFrame::LeaveStaking(ModeOp op)
{
    SetViewControlState(1);
    LeaveSaved(op, FrameModes::PointStaking);
    m_mapOperator = 1;
    m_mapView->SetOperator(1);
    // Runs after the saved mode was restored and sets Normal itself, so leaving while free staking
    // is on ends in Normal whatever the slot held.
    if (m_freeStaking == 1)
        ShowStakeBarFree(0);
    ClearActiveIf(GetBar(FrameBar::Staking));
    ClearPrompt();
}

void CMainFrame::ShowStakeTargetBar(int on, const Pnt* point)
{
    if (on) {
        // A refused point leaves the mode as it was; the bars are refreshed below all the same.
        if (!StakeStationRefused(point)) {
            EnterStaking(ModeOp::StakeTarget);
            if (CXGToolbar* bar = GetBar(FrameBar::Staking)) {
                bar->StartBar();
                if (auto* stakeBar = dynamic_cast<CStakeBar*>(bar))
                    stakeBar->StakePoint(point);
            }
            // Comes after the bar has started, because the layout dialogs open on top of a staking
            // that is already running.
            PrepareLaserLayout(point, nullptr, nullptr);
        }
    } else {
        LeaveStaking(ModeOp::StakeTarget);
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowStakePointBar(int on, void* designObject, const Pnt* point, const StakePointArgs& args)
{
    if (on) {
        if (!StakeStationRefused(point)) {
            EnterStaking(ModeOp::StakePoint);
            CXGToolbar* bar = GetBar(FrameBar::Staking);
            // The arguments: from-stake-line flag, station and offset.
            int started = bar ? bar->StartBar() : 0;
            // A staking bar proper answers for itself and overrides the general start's result.
            // Only a 1 goes on to the laser layout.
            if (auto* stakeBar = dynamic_cast<CStakeBar*>(bar))
                started = stakeBar->StakePointOnLine(static_cast<AlignmentQV*>(designObject), point,
                                                     int(args.values[0]), args.values[1], args.values[2],
                                                     args.refLineLogic);
            if (started == 1)
                PrepareLaserLayout(point, designObject, args.auxiliary);
        }
    } else {
        LeaveStaking(ModeOp::StakePoint);
    }
    UpdateToolbars(1);
}

void CMainFrame::PrepareLaserLayout(const Pnt* point, void* lineObject, void* figure)
{
    // The onboard builds carry no automatic layout.
    if (BuildProfile::IsOnboard())
        return;
    // Opens the layout dialog that fits the current stake mode, if the T2 object is in laser
    // layout mode. Without it or the stake manager nothing is opened.
    CQuorvexApp* app = QVGetApp();
    T2* t = app ? app->GetT2() : nullptr;
    StkManager* stake = app ? app->GetStakeManager() : nullptr;
    if (!t || !stake || !t->IsLaserLayoutMode())
        return;
    int mode = stake->GetPointStakeMode();
    // A line is staked as a point: no layout launcher.
    if (lineObject && mode != StkManager::ModePoint)
        return;
    // No mode has been chosen yet. The manager resets it, and the mode is read again, since the
    // old value would match none of the branches below.
    if (mode == StkManager::ModeNone) {
        stake->ResetPointStakeMode();
        mode = stake->GetPointStakeMode();
    }
    CAutoLocator* engine = app->GetAutoLocator();
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    CProfileBase* profile = t->GetActiveProfile();
    CSurveyUtility* units = app->GetUtility();
    const double metres = t->GetTargetHeight(4);
    // The target height is read in metres and converted to the user's units. Without the unit
    // object the metres are passed on as they are.
    engine->Setup(profile ? profile->GetTargetHeights() : nullptr, ctrl ? &ctrl->GetCurrentOrientation() : nullptr,
                  units ? units->ConvertDistance(metres, 1, 0) : metres);
    const auto* segment = static_cast<const SegmentPnt*>(figure);
    // Floor and ceiling work from the point. Wall and pipe take the segment when there is one and
    // fall back to the point.
    if (mode == StkManager::ModeFloor || mode == StkManager::ModeCeiling)
        engine->ShowPointDialog(mode, point);
    else if (mode == StkManager::ModeWall)
        segment ? engine->ShowWallDialog(segment) : engine->ShowWallDialog(point);
    else if (mode == StkManager::ModePipe)
        segment ? engine->ShowPipeDialog(segment) : engine->ShowPipeDialog(point);
}

// Returns what the section bar's Start answers, or hk::InvalidKey when there is no such bar or the
// bar is being left.
long CMainFrame::ShowSectionViewBar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::SectionView);
    if (on) {
        m_activeBar = bar;
        m_mode = FrameModes::SlopeStaking;
        // The bars are shown and laid out before the start, so the section is drawn into a view
        // that already has its size.
        UpdateToolbars(1);
        // The stake bar draws the section into the embedded view's segment.
        if (auto* section = dynamic_cast<CNDCSectionViewbar*>(bar))
            return section->Start();
        if (bar)
            bar->StartBar();
        return hk::InvalidKey;
    }
    // The section view belongs to staking, so leaving goes back to the staking mode without a
    // saved slot.
    m_mode = FrameModes::PointStaking;
    m_activeBar = nullptr;
    UpdateToolbars(1);
    return hk::InvalidKey;
}

// Opens or closes the traverse bar and returns it in both cases, so that the caller can read its
// results after leaving.
CXGToolbar* CMainFrame::ShowTravIntersect(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::Traverse);
    if (on) {
        EnterSaved(ModeOp::TravIntersect, FrameModes::Traverse, bar);
        // Before the start: the bar's first point edit may start picking.
        m_mapOperator = 0;
        m_mapView->SetOperator(0);
        if (bar)
            bar->StartBar();
    } else {
        // The traverse bar stays the active bar: its results are read after.
        LeaveSaved(ModeOp::TravIntersect, FrameModes::Traverse);
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
        PostMenu();
    }
    UpdateToolbars(1);
    return bar;
}

// Opens the point chooser for one of two kinds of caller: a completion, which is called with the
// answer, or an edit field, which gets the point when the chooser is left. With neither,
// OnPointChooserDone stands in. Leaving is the same method with on set to 0.
CXGToolbar* CMainFrame::EnterSelectPoint(int on, const QString& title, const QString& defaultName,
                                         PointChooserDone completion, int storeFlag, IPickTarget* edit,
                                         int pickerMode)
{
    CXGToolbar* bar = GetBar(FrameBar::SelectPoint);
    if (on) {
        // The completion waits in the frame for the chooser's answer.
        m_pointChooserDone = completion;
        if (!completion && !edit)
            m_pointChooserDone = [this](int code, const Pnt* p) { return OnPointChooserDone(code, p); };
        if (auto* chooser = dynamic_cast<CSelectPointToolbar*>(bar)) {
            CSelectPointToolbar::Callback callback;
            if (m_pointChooserDone)
                callback = [this](int code, CgPoint* p) {
                    // The chooser hands over a CgPoint and the completion takes a Pnt. The
                    // converted point lives only for the length of this call, so a completion that
                    // needs it later must copy it.
                    const Pnt pnt = p ? p->getPnt() : Pnt();
                    return CompletePointChooser(code, p ? &pnt : nullptr);
                };
            chooser->Start(title, defaultName, callback, storeFlag, m_pointChooserDone ? pickerMode : 0);
        } else if (bar) {
            bar->StartBar();
        }
        // The default completion does not take over the map: operator and listener stay as they
        // were.
        if (completion || edit)
            SetMapOperator(2, dynamic_cast<IPickListener*>(bar));
        EnterSaved(ModeOp::SelectPoint, FrameModes::PointChooser, bar);
        if (edit) {
            // The marker records that this field waits for the point chooser. EnterPickIntoEdit
            // shares m_pickTarget and sets a marker of its own.
            m_pickTarget = edit;
            m_pickMarker = FrameModes::PointChooser;
        }
        UpdateToolbars(1);
        RestoreFullScreen();
        return bar;
    }
    ClearActiveIf(bar);
    LeaveSaved(ModeOp::SelectPoint, FrameModes::PointChooser);
    ResetMapOperator();
    // Filled in only if the field was waiting for this chooser. One that waits for the other pick
    // keeps its place.
    if (m_pickTarget && m_pickMarker == FrameModes::PointChooser) {
        auto* chooser = dynamic_cast<IPointChooserBar*>(bar);
        const Pnt* chosen = chooser ? chooser->GetChosenPoint() : nullptr;
        m_pickTarget->SetLinkedPoint(chosen);
        QString text;
        // A numeric field gets the point's height: a Z of 12.5 arrives as "12.500000". Other
        // fields get the point's ID, and when no point was chosen, the text typed into the
        // chooser.
        if (m_pickTarget->IsNumeric() && chosen)
            text = QString::asprintf("%f", chosen->GetZ());
        else if (chosen)
            text = chosen->GetIdTxt();
        else if (chooser)
            text = chooser->GetTypedText();
        m_pickTarget->ModeReturn(text, 0.0);
        // Both are cleared after the hand-over, so the next leaving does not fill the same field
        // again.
        m_pickMarker = FrameModes::Normal;
        m_pickTarget = nullptr;
    } else if (!m_pickTarget) {
        PostMenu();
    }
    UpdateToolbars(1);
    return bar;
}

// Works on a copy of the completion, because the completion may itself open a new chooser and so
// replace m_pointChooserDone while it is still running. Returns 0 when there is none.
int CMainFrame::CompletePointChooser(int code, const Pnt* point)
{
    PointChooserDone done = m_pointChooserDone;
    return done ? done(code, point) : 0;
}

void CMainFrame::ShowSelectLineToolbar(int on, LineCaller caller, int flag)
{
    CXGToolbar* bar = GetBar(FrameBar::SelectLine);
    if (on) {
        // Remembered until the choice is made; ReturnChosenLine uses it to decide who gets the
        // line.
        m_lineCaller = caller;
        EnterSaved(ModeOp::SelectLine, FrameModes::LineSelection, bar);
        if (auto* lines = dynamic_cast<CSelectLineToolbar*>(bar))
            lines->Start(flag);
        else if (bar)
            bar->StartBar();
        UpdateToolbars(1);
        return;
    }
    LeaveSaved(ModeOp::SelectLine, FrameModes::LineSelection);
    ClearActiveIf(bar);
    // Must follow LeaveSaved: handing the line back may enter another tool, which saves the
    // current mode. Before LeaveSaved that would be the line selection itself, and the new tool
    // would later return to it.
    ReturnChosenLine();
    UpdateToolbars(1);
}

void CMainFrame::ReturnChosenLine()
{
    auto* chooser = dynamic_cast<ILineChooserBar*>(GetBar(FrameBar::SelectLine));
    void* object = chooser ? chooser->GetChosenObject() : nullptr;
    void* alignment = chooser ? chooser->GetChosenAlignment() : nullptr;
    const LineCaller caller = m_lineCaller;
    // Cleared before the branches run, so that a line selection started from one of them keeps its
    // own caller.
    m_lineCaller = LineCaller::None;
    switch (caller) {
    case LineCaller::OffsetBar:
        // The flag of 0 makes ShowOffsetToolbar open its bar even when no line was chosen. With
        // another flag and no line it would come straight back to the line chooser.
        ShowOffsetToolbar(1, object, alignment, 0, nullptr, 1);
        break;
    case LineCaller::StakeLine:
        if (StkManager* stake = QVGetApp() ? QVGetApp()->GetStakeManager() : nullptr)
            stake->StakeLine(object, 0);
        break;
    case LineCaller::AlignEditor:
        // The chain editor shows itself again, with the line's points or,
        // when none was chosen, as it was.
        if (CChainEditor* chain = CChainEditor::Current()) {
            // Follows the figure's linked list from its first segment to the null at its end.
            // Without a figure the list stays empty, and the editor is still called so that it
            // shows itself again.
            QList<Pnt> points;
            if (const auto* figure = static_cast<const FigInfo*>(object))
                for (const SegmentPnt* v = figure->first; v; v = v->next)
                    points.append(v->pnt);
            chain->AddPoints(points);
        }
        break;
    case LineCaller::AlignSettings: {
        // The road settings show themselves again, with the line or none.
        StkManager* stake = QVGetApp() ? QVGetApp()->GetStakeManager() : nullptr;
        auto* roads = stake ? dynamic_cast<CRoadDialogs*>(stake->GetRoadDialogsIfMade()) : nullptr;
        // Looks only for dialogs that exist already. If the settings were never made, nobody asked
        // for the line and it is dropped.
        if (CAlignSettings* settings = roads ? roads->SettingsIfMade() : nullptr)
            settings->SetReferenceLine(static_cast<FigInfo*>(object));
        break;
    }
    case LineCaller::LocatorPicker1:
    case LineCaller::LocatorPicker2:
        // The onboard builds carry no automatic layout to hand the line to.
        if (BuildProfile::IsOnboard())
            break;
        // Without a segment the dialog stays hidden and no run starts.
        if (const SegmentPnt* segment = chooser ? chooser->GetChosenSegment() : nullptr) {
            CAutoLocator* engine = QVGetApp() ? QVGetApp()->GetAutoLocator() : nullptr;
            if (engine && caller == LineCaller::LocatorPicker1)
                engine->GetWallDlg()->SetLine(segment);
            else if (engine)
                engine->GetPipeDlg()->SetLine(segment);
        }
        break;
    case LineCaller::None:
        break;
    }
}

void CMainFrame::ShowOffsetIntersectBar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::OffsetIntersection);
    if (on) {
        EnterSaved(ModeOp::OffsetIntersect, FrameModes::OffsetIntersection, bar);
        if (bar)
            bar->StartBar();
        m_mapOperator = 0;
        m_mapView->SetOperator(0);
    } else {
        LeaveSaved(ModeOp::OffsetIntersect, FrameModes::OffsetIntersection);
        m_activeBar = nullptr;
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
    }
    UpdateToolbars(1);
}

// Opens the offset bar for a line, or sends the user to choose one first. With no object and no
// alignment, a flag of 0 opens the bar empty and another flag opens the line chooser, whose answer
// comes back here through ReturnChosenLine. The point counts only when the flag is 1.
void CMainFrame::ShowOffsetToolbar(int on, void* object, void* alignment, int flag, const Pnt* point, int postMenu)
{
    CXGToolbar* bar = GetBar(FrameBar::Offset);
    if (on) {
        if (object || alignment || flag == 0) {
            EnterSaved(ModeOp::OffsetTool, FrameModes::OffsetTool, bar);
            m_mapOperator = 0;
            m_mapView->SetOperator(0);
            if (auto* offsets = dynamic_cast<IStationOffsetBar*>(bar))
                offsets->ShowForLine(object, alignment, flag == 1 ? point : nullptr);
            else if (bar)
                bar->StartBar();
            UpdateToolbars(1);
        } else {
            ShowSelectLineToolbar(1, LineCaller::OffsetBar, 0);
        }
        return;
    }
    // The results are worked out once more before EndBar closes the bar.
    if (auto* offsets = dynamic_cast<IStationOffsetBar*>(bar))
        offsets->Recompute(1);
    if (bar)
        bar->EndBar(1);
    LeaveSaved(ModeOp::OffsetTool, FrameModes::OffsetTool);
    m_activeBar = nullptr;
    m_mapOperator = 1;
    m_mapView->SetOperator(1);
    // The caller decides whether the menu comes back.
    if (postMenu == 1)
        PostMenu();
    UpdateToolbars(1);
}

void CMainFrame::Show3DBar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::View3D);
    if (on) {
        auto* bar3d = dynamic_cast<C3DCtrlBar*>(bar);
        IViewControlBar* vc = ViewControl();
        if (bar3d && vc) {
            // The 3D bar takes over the layout of the view-control bar. A compact value of 0 means
            // full height and not compact, so SetBarHeight gets true; another value gives false
            // and the compact layout.
            const int compact = vc->GetCompactLayout();
            bar3d->SetBarHeight(compact == 0);
            bar3d->SetCompactLayout(compact);
        }
        EnterSaved(ModeOp::View3D, FrameModes::View3D, bar);
        if (bar)
            bar->StartBar();
    } else {
        LeaveSaved(ModeOp::View3D, FrameModes::View3D);
        ClearActiveIf(bar);
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowInvertTool(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::InvertTool);
    if (on) {
        EnterSaved(ModeOp::Invert, FrameModes::Invert, bar);
        m_mapOperator = 0;
        m_mapView->SetOperator(0);
        if (bar)
            bar->StartBar();
    } else {
        LeaveSaved(ModeOp::Invert, FrameModes::Invert);
        m_activeBar = nullptr;
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowDrawToolbar(int on, const Pnt* point, void* figureInfo)
{
    CXGToolbar* bar = GetBar(FrameBar::Drawing);
    // Without the bar neither entering nor leaving does anything, so the mode cannot change under
    // a bar that is not there.
    if (!bar)
        return;
    auto* drawing = dynamic_cast<CDrawToolbar*>(bar);
    if (on) {
        EnterSaved(ModeOp::Draw, FrameModes::Drawing, bar);
        if (drawing)
            drawing->Start(point, static_cast<const FigInfo*>(figureInfo));
        else
            bar->StartBar();
    } else {
        // The sketch is drawn before EndBar, while the bar still holds its points.
        if (drawing)
            drawing->DrawSketch(true);
        bar->EndBar(1);
        LeaveSaved(ModeOp::Draw, FrameModes::Drawing);
        m_activeBar = nullptr;
        PostMenu();
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowPatternToolbar(int on, const QString& text)
{
    CXGToolbar* bar = GetBar(FrameBar::Pattern);
    if (!bar)
        return;
    // Tested on entering only. Leaving must work whatever the bar is, or the mode could not be
    // left.
    if (on && BarNotBuilt(bar, 20413))
        return;
    if (on) {
        EnterSaved(ModeOp::Pattern, FrameModes::Patterns, bar);
        if (auto* pattern = dynamic_cast<CPatternToolbar*>(bar))
            pattern->Init(text);
        else
            bar->StartBar();
    } else {
        LeaveSaved(ModeOp::Pattern, FrameModes::Patterns);
        m_activeBar = nullptr;
        PostMenu();
    }
    UpdateToolbars(1);
}

// Opens the inverse bar, either on its own or to fill an edit field with one of its two results.
// Returns null when the bar is not built, otherwise the bar.
CXGToolbar* CMainFrame::EnterPickIntoEdit(int on, CgPoint* start, IPickTarget* edit, int valueKind)
{
    CXGToolbar* bar = GetBar(FrameBar::Inverse);
    if (on && BarNotBuilt(bar, 19015))
        return nullptr;
    if (on) {
        m_activeBar = bar;
        // The same saving as in EnterSaved, written out because the pick target is set between the
        // steps.
        SavedMode(ModeOp::PickIntoEdit) = m_mode;
        if (edit) {
            m_pickValueKind = valueKind;
            m_pickTarget = edit;
            m_pickMarker = FrameModes::PickIntoEdit;
        }
        m_mode = FrameModes::PickIntoEdit;
        // Without a field the value kind is passed as 0, so a kind given by mistake has no effect.
        if (auto* inverse = dynamic_cast<IInverseResultBar*>(bar))
            inverse->StartInverse(start, edit ? valueKind : 0);
        else if (bar)
            bar->StartBar();
        UpdateToolbars(1);
        return bar;
    }
    m_activeBar = nullptr;
    LeaveSaved(ModeOp::PickIntoEdit, FrameModes::PickIntoEdit);
    if (m_pickTarget && m_pickMarker == FrameModes::PickIntoEdit) {
        // Value kinds 2 and 1024 ask for the bar's result 0, kinds 4 and 2048 for its result 1.
        // For another kind it stays at -1: the field is left unchanged but is still released.
        int which = -1;
        if (m_pickValueKind == 2 || m_pickValueKind == 1024)
            which = 0;
        else if (m_pickValueKind == 4 || m_pickValueKind == 2048)
            which = 1;
        auto* results = dynamic_cast<IInverseResultBar*>(bar);
        QString text;
        double value = 0;
        if (which >= 0 && results && results->GetResult(which, &text, &value))
            m_pickTarget->ModeReturn(text, value);
        m_pickMarker = FrameModes::Normal;
        m_pickTarget = nullptr;
    } else if (!m_pickTarget) {
        PostMenu();
    }
    UpdateToolbars(1);
    return bar;
}

void CMainFrame::ShowMapToolbar(int on, const Pnt* point)
{
    CXGToolbar* bar = GetBar(FrameBar::MapTool);
    if (on) {
        EnterSaved(ModeOp::MapTool, FrameModes::MapSelection, bar);
        if (auto* tool = dynamic_cast<CMapToolbar*>(bar))
            tool->Start(point);
        else if (bar)
            bar->StartBar();
    } else {
        LeaveSaved(ModeOp::MapTool, FrameModes::MapSelection);
        m_activeBar = nullptr;
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
    }
    UpdateToolbars(1);
}

// Opens the parcel tool for one parcel, or for none when null is passed. OnDesignDocGone uses the
// leaving half.
void CMainFrame::ShowParcelTool(int on, void* parcel)
{
    CXGToolbar* bar = GetBar(FrameBar::ParcelTool);
    if (on) {
        EnterSaved(ModeOp::ParcelTool, FrameModes::Parcel, bar);
        if (bar)
            bar->StartBar();
        // The pointer arrives as void*, so it must have been an Object* when it was passed in. It
        // is cast back to exactly that type before the checked cast to a parcel, and an object
        // that is no parcel arrives as null.
        if (auto* tool = dynamic_cast<CParcelTool*>(bar))
            tool->Activate(dynamic_cast<ParcelQV*>(static_cast<Object*>(parcel)));
    } else {
        LeaveSaved(ModeOp::ParcelTool, FrameModes::Parcel);
        m_activeBar = nullptr;
    }
    UpdateToolbars(1);
}

// Shows the map with a bar of its own while a dialog steps aside, and brings that dialog back on
// leaving.
CXGToolbar* CMainFrame::ShowMapViewBar(int on, CWnd* callingDialog)
{
    CXGToolbar* bar = GetBar(FrameBar::MapView);
    if (on) {
        // Kept as a handle: the dialog may be gone when the bar is left.
        m_mapViewCaller = callingDialog ? callingDialog->GetSafeHwnd() : HWND_NULL;
        m_activeBar = bar;
        m_mode = FrameModes::MapViewBar;
        if (auto* mapViewBar = dynamic_cast<CMapViewBar*>(bar))
            mapViewBar->Start(callingDialog);
        else if (bar)
            bar->StartBar();
        UpdateToolbars(1);
        RestoreFullScreen();
        return bar;
    }
    // A dialog that was closed in the meantime is not found by its handle, and the step is
    // skipped.
    if (CWnd* caller = CWndFromHandle(m_mapViewCaller)) {
        // Dialogs of this class come back through their own modeless show; other windows are
        // simply made visible.
        if (auto* dlg = dynamic_cast<CXGDialog*>(caller))
            dlg->ShowModeless(1);
        else
            caller->ShowWindow(SW_SHOW);
    }
    m_mapViewCaller = HWND_NULL;
    m_mode = FrameModes::Normal;
    m_activeBar = nullptr;
    UpdateToolbars(1);
    return bar;
}

// Tool bars that own map input in a mode of their own and hand the map back
// to the mode they were entered from.
void CMainFrame::ShowSavedModeBar(ModeOp op, FrameMode mode, FrameBar which, int on)
{
    // The plain pattern behind the three methods below: save the mode, start the bar, and on
    // leaving restore the mode and clear the active bar. These tools set no map operator here.
    CXGToolbar* bar = GetBar(which);
    if (on) {
        EnterSaved(op, mode, bar);
        if (bar)
            bar->StartBar();
    } else {
        LeaveSaved(op, mode);
        m_activeBar = nullptr;
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowAreaToolbar(int on)
{
    ShowSavedModeBar(ModeOp::Area, FrameModes::Area, FrameBar::Area, on);
}

void CMainFrame::ShowBaselineToolbar(int on)
{
    ShowSavedModeBar(ModeOp::Baseline, FrameModes::Baseline, FrameBar::Baseline, on);
}

void CMainFrame::ShowSurfaceToolbar(int on)
{
    ShowSavedModeBar(ModeOp::Surface, FrameModes::Volume, FrameBar::Surface, on);
}

void CMainFrame::ShowResectionToolbar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::Resection);
    // Returning here also skips the mode change, so a program without this bar stays in its
    // current mode.
    if (!bar)
        return;
    if (on) {
        EnterSaved(ModeOp::Resection, FrameModes::Resection, bar);
        bar->StartBar();
    } else {
        // The prompt and the drawing on the map are cleared before the bar ends and the old mode
        // comes back.
        m_mapView->ClearPromptAndRefresh();
        bar->EndBar(1);
        LeaveSaved(ModeOp::Resection, FrameModes::Resection);
        m_activeBar = nullptr;
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowLinePartitionToolbar(int on, void* object)
{
    CXGToolbar* bar = GetBar(FrameBar::LinePartition);
    if (!bar)
        return;
    if (on) {
        EnterSaved(ModeOp::LinePartition, FrameModes::LinePartition, bar);
        if (auto* partition = dynamic_cast<CLinePartitionToolbar*>(bar))
            partition->Activate(static_cast<SegmentPnt*>(object));
        else
            bar->StartBar();
    } else {
        // EndBar comes before the mode changes, so the bar finishes while its own mode is still
        // on.
        bar->EndBar(1);
        LeaveSaved(ModeOp::LinePartition, FrameModes::LinePartition);
        m_activeBar = nullptr;
    }
    UpdateToolbars(1);
}

void CMainFrame::ShowTemplateSaveToolbar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::TemplateExport);
    if (!bar)
        return;
    // The user is told and the mode stays, as BarNotBuilt requires of its callers.
    if (on && BarNotBuilt(bar, 20422))
        return;
    if (on) {
        EnterSaved(ModeOp::TemplateSave, FrameModes::TemplateExport, bar);
        bar->StartBar();
    } else {
        bar->EndBar(1);
        LeaveSaved(ModeOp::TemplateSave, FrameModes::TemplateExport);
        m_activeBar = nullptr;
        PostMenu();
    }
    UpdateToolbars(1);
}

// Returns 0 when nothing was opened because the bar is missing or not built, the bar's own
// StartBar result on entering, and 1 on leaving. The calling menu goes by this value.
int CMainFrame::ShowTemplateOpenToolbar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::TemplateImport);
    if (!bar)
        return 0;
    // Nothing opened: the menu that called stays on its page.
    if (on && BarNotBuilt(bar, 20416))
        return 0;
    int result = 1;
    if (on) {
        EnterSaved(ModeOp::TemplateOpen, FrameModes::TemplateImport, bar);
        result = bar->StartBar();
    } else {
        bar->EndBar(1);
        LeaveSaved(ModeOp::TemplateOpen, FrameModes::TemplateImport);
        m_activeBar = nullptr;
        PostMenu();
    }
    UpdateToolbars(1);
    return result;
}

void CMainFrame::ShowRoadTool(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::Road);
    if (on) {
        EnterSaved(ModeOp::RoadTool, FrameModes::Road, bar);
        if (bar)
            bar->StartBar();
    } else {
        LeaveSaved(ModeOp::RoadTool, FrameModes::Road);
        ClearActiveIf(bar);
    }
    // Operator 1 is set on entering as well as on leaving, so the map keeps its normal picks while
    // the road bar is open.
    m_mapOperator = 1;
    m_mapView->SetOperator(1);
    UpdateToolbars(1);
}

void CMainFrame::ShowStakeAreaToolbar(int on, StakeAreaDone completion)
{
    CXGToolbar* bar = GetBar(FrameBar::SelectedAreaStaking);
    if (!bar) {
        // Full screen is restored even without a bar, since the caller counted on the frame coming
        // back in front.
        if (on)
            RestoreFullScreen();
        return;
    }
    if (on) {
        EnterSaved(ModeOp::StakeArea, FrameModes::SelectedAreaStaking, bar);
        // Kept in the frame as well as handed to the bar, and cleared on leaving so that nothing
        // it captured lives on.
        m_stakeAreaDone = std::move(completion);
        if (auto* area = dynamic_cast<CSTKSelectedAreaToolbar*>(bar))
            area->Start(m_stakeAreaDone);
        else
            bar->StartBar();
        UpdateToolbars(1);
        RestoreFullScreen();
        return;
    }
    // Redrawn before EndBar, while the bar still has its selection.
    if (auto* area = dynamic_cast<CSTKSelectedAreaToolbar*>(bar))
        area->Redraw(1);
    bar->EndBar(1);
    LeaveSaved(ModeOp::StakeArea, FrameModes::SelectedAreaStaking);
    m_activeBar = nullptr;
    m_stakeAreaDone = nullptr;
    ResetMapOperator();
    UpdateToolbars(1);
}

void CMainFrame::ShowGroupCodeToolbar(int on)
{
    CXGToolbar* bar = GetBar(FrameBar::GroupCode);
    CGroupCodeEngine* codes = QVGetApp() ? QVGetApp()->GetGroupCodeEngine() : nullptr;
    if (on) {
        // Enabled before the bar starts, so that the bar finds the engine working.
        if (codes)
            codes->SetEnabled(1);
        EnterSaved(ModeOp::GroupCode, FrameModes::GroupCodes, bar);
        if (bar)
            bar->StartBar();
        m_mapOperator = 3;
        m_mapView->SetOperator(3);
        // The panel opens only when a current group exists and asks for it.
        const CGroupCodeGroup* group = codes ? codes->GetCurrentGroup() : nullptr;
        if (group && group->GetShowPanel() == 1)
            ShowGroupCodePanel(1);
    } else {
        UpdateToolbars(1);
        if (m_groupCodePanel)
            m_groupCodePanel->ShowWindow(SW_HIDE);
        if (codes)
            codes->SetEnabled(0);
        if (bar)
            bar->EndBar(1);
        ClearActiveIf(bar);
        LeaveSaved(ModeOp::GroupCode, FrameModes::GroupCodes);
        m_mapOperator = 1;
        m_mapView->SetOperator(1);
    }
    UpdateToolbars(1);
}

// Showing makes the panel if need be. Hiding uses the stored pointer, so a panel that was never
// made is not created just to be hidden.
void CMainFrame::ShowGroupCodePanel(int on)
{
    UpdateToolbars(1);
    if (CWnd* panel = on ? GetGroupCodePanel() : m_groupCodePanel) {
        panel->ShowWindow(on ? SW_SHOW : SW_HIDE);
        if (auto* codePanel = dynamic_cast<CGroupCodePanel*>(panel); codePanel && on)
            codePanel->Show(this);
    }
}

CWnd* CMainFrame::GetGroupCodePanel()
{
    if (!m_groupCodePanel) {
        // Shown once and hidden again at once, so the panel has its window but stays out of sight
        // until ShowGroupCodePanel wants it. DestroyBars deletes it.
        auto* panel = new CGroupCodePanel();
        m_groupCodePanel = panel;
        panel->Show(this);
        panel->ShowWindow(SW_HIDE);
    }
    return m_groupCodePanel;
}

// Made on first use and owned by the frame, which deletes it in DestroyBars.
CRawToolbar* CMainFrame::GetRawToolbar()
{
    if (!m_rawToolbar)
        m_rawToolbar = new CRawToolbar(this);
    return m_rawToolbar;
}

// ---------------------------------------------------------------------------
// The selected point

const CDxfInsert* CMainFrame::PendingBlockInsert() const
{
    // The insert is kept by name and looked up each time, so that no pointer into the drawing is
    // held between calls. Null is returned when no name is pending, or when the document, the
    // drawing or the insert is missing.
    if (m_pendingInsertName.isEmpty())
        return nullptr;
    CQuorvexApp* app = QVGetApp();
    CQuorvexDoc* doc = app ? app->GetProjDoc() : nullptr;
    DXFCollectionQV* dxf = doc ? doc->GetDxfCollection() : nullptr;
    NDCDxf* reader = dxf ? dxf->GetDxfReader() : nullptr;
    return reader ? reader->FindInsert(m_pendingInsertName) : nullptr;
}

// Makes a point the selected one and opens the point tool on it where the mode allows. A null
// point means the one selected last, found again by its stored name; if that fails, nothing
// changes.
void CMainFrame::SelectPoint(const Pnt* point, void* blockInsert)
{
    CQuorvexApp* app = QVGetApp();
    Pnt found;
    bool fromName = false;
    if (!point) {
        // FindPointById answers 0 when the point was found and fills in the local copy. Another
        // value ends the call here.
        if (m_selectedPointName.isEmpty() || !app || app->FindPointById(m_selectedPointName, found) != 0)
            return;
        // Points at a local, so the pointer must not be kept beyond this call.
        point = &found;
        fromName = true;
    }
    m_selectedPointName = point->GetIdTxt();
    // Compares modes by their order, so the modes from Normal to LineCommands must stay together
    // in the list. In other modes only the name is remembered.
    if (GetView() && m_mode >= FrameModes::Normal && m_mode <= FrameModes::LineCommands) {
        // Set before ShowPointTool, which looks the insert up by this name to highlight it.
        if (blockInsert)
            m_pendingInsertName = static_cast<const CDxfInsert*>(blockInsert)->name;
        ShowPointTool(1, point);
    }
    // A point found again by its name is also handed to staking, while a point passed in by the
    // caller is only selected.
    if (fromName)
        if (StkManager* stake = app ? app->GetStakeManager() : nullptr)
            stake->StakePoint(point, 0);
}
