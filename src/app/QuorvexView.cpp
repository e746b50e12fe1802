/*
 * Turns the window's messages into work on the application's map view: painting, placement,
 * cursor, pointer events, the choice of operator and a stack of camera positions. The map view
 * belongs to the application and is looked up afresh through View(), which may give null. Pointer
 * events go to the operator installed in the map view, while the middle button drives a pan
 * operator that this window owns. A camera tool replaces the installed operator but leaves
 * m_operatorCode alone, and from that code RestoreOperator brings the picking operator back.
 */
#include "app/QuorvexView.h"

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "linework/groupcodes/GroupCodes.h"
#include "platform/graphics/HBase.h"
#include "platform/shell/Shell.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "view/NDCModel.h"
#include "view/NDCOperators.h"
#include "view/NDCPickOperators.h"
#include "view/NDCView.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <new>

namespace {

constexpr int kPanPrompt = 22156;
constexpr int kZoomPrompt = 22157;
constexpr int kZoomBoxPlanPrompt = 22158;
constexpr int kZoomBoxPrompt = 22159;
constexpr int kOrbitPrompt = 22162;

// Serves both as the view mode compared in SetZoomBoxOperator and as the direction set in
// ResetView.
constexpr int kPlanView = 2;
constexpr int kKeepKind = -1; // a camera tool that leaves the operator kind
constexpr int kSectionView = 4;

CQuorvexApp* App()
{
    return QVGetApp();
}

// The window's paint and move messages: the map view paints the window's
// widget itself, ahead of the window, so the window hears of them here.
class CViewMessageFilter : public QObject
{
public:
    // The view owns the filter and takes it off the widget in its destructor, so the plain pointer
    // stays valid while events arrive.
    explicit CViewMessageFilter(CQuorvexView* view) : m_view(view) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            m_view->OnPaintMessage();
        else if (e->type() == QEvent::Move)
            m_view->OnMoveMessage();
        return false; // the picture is painted by whoever paints the widget
    }

private:
    CQuorvexView* m_view;
};

} // namespace

CQuorvexView::CQuorvexView() = default;

CQuorvexView::~CQuorvexView()
{
    // A middle-button pan still held when the window goes ends with it; the
    // map view and its own operator belong to the application.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    m_middlePan.reset();
    if (m_paintFilter && GetWidget())
        GetWidget()->removeEventFilter(m_paintFilter.get());
}

// Null without an application or before a map view is registered there. The result is not kept
// between messages, because another map view can take the place of the first.
NDCView* CQuorvexView::View() const
{
    CQuorvexApp* app = App();
    return app ? app->GetHoopsView() : nullptr;
}

BOOL CQuorvexView::Create(CWnd* parent, const CRect& rect, UINT id, const QString& text)
{
    if (!CView::Create(parent, rect, id, text))
        return FALSE;
    // The filter needs the widget that the base class has just made. CreateGraphicsView installs
    // it again later.
    InstallPaintFilter();
    return TRUE;
}

// Can be called repeatedly: the one filter object is made on the first call and moved to the front
// on later ones.
void CQuorvexView::InstallPaintFilter()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (!m_paintFilter)
        m_paintFilter = std::make_unique<CViewMessageFilter>(this);
    // The filter installed last hears first: ahead of the map's painter.
    w->removeEventFilter(m_paintFilter.get());
    w->installEventFilter(m_paintFilter.get());
}

// ------------------------------------------------------------------ creation

void CQuorvexView::CreateGraphicsView(NDCModel* model)
{
    // While m_viewPending is set, a call creates the map view. Later calls ignore the model and
    // only reset the stake overlay.
    CQuorvexApp* app = App();
    if (!app)
        return;
    if (!m_viewPending) {
        if (NDCView* view = View())
            view->ResetStakeOverlay();
        return;
    }
    // A map view the application already has is left in place, and m_viewPending stays set.
    if (app->GetHoopsView())
        return;
    m_viewPending = false;
    auto* view = new NDCView(model, GetWidget());
    // Registered before Init, so View() already finds the new map view while it is being
    // initialised.
    app->SetHoopsView(view);
    view->Init();
    // Setting up the map view on the widget can put its painter ahead, so the filter is moved to
    // the front again.
    InstallPaintFilter();
}

void CQuorvexView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    if (activate == TRUE && m_firstActivation) {
        // Cleared before the creation, so an activation arriving during it does not start a second
        // one.
        m_firstActivation = false;
        if (CQuorvexApp* app = App())
            CreateGraphicsView(app->GetNdcModel());
    }
    m_active = activate;
    CView::OnActivateView(activate, activated, deactivated);
}

// ------------------------------------------------------------------ painting

void CQuorvexView::OnDraw(CDC*)
{
    CQuorvexApp* app = App();
    NDCView* view = View();
    // A view implies an application, as View() gets it from there; app needs no test of its own.
    if (view && app->IsReady())
        view->SafeUpdate(0);
}

void CQuorvexView::OnPaint(CDC&)
{
    // The paint message is handled by the filter, which sees it whether or
    // not the map view paints the widget.
}

void CQuorvexView::OnPaintMessage()
{
    CQuorvexApp* app = App();
    if (!app)
        return;
    // Comes ahead of the project test, so the main window is placed even while no project is
    // shown.
    if (app->KeepAboveInputPanel == 1)
        KeepAboveInputPanel();
    NDCView* view = View();
    if (app->ProjectShown != 1 || !view || !app->IsReady())
        return;
    // A redraw asks the widget for a paint; that paint shows the redraw and
    // must not start another one, or the window would never stop painting.
    const int redraws = view->RedrawCount();
    // Example: the last paint stored 5. If the count is now 6, something else has redrawn and this
    // paint only stores 6. If it is still 5, SafeUpdate runs; should that raise the count to 6,
    // m_paintRedrew is set, and the paint it causes skips the update and clears the flag. A
    // negative stored count means no paint has been recorded yet.
    const bool fresh = (m_redrawsAtLastPaint >= 0 && redraws != m_redrawsAtLastPaint) || m_paintRedrew;
    m_paintRedrew = false;
    if (!fresh) {
        view->SafeUpdate(1);
        m_paintRedrew = view->RedrawCount() != redraws;
    }
    // Read again after the update, so that a redraw made here is not taken for someone else's at
    // the next paint.
    m_redrawsAtLastPaint = view->RedrawCount();
}

void CQuorvexView::KeepAboveInputPanel()
{
    CQuorvexApp* app = App();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    if (!main || !main->GetWidget())
        return;
    const CInputPanel& panel = CInputPanel::Instance();
    const Placement wanted{panel.IsOpen(), panel.GetHeight(), app->ScreenWidth, app->ScreenHeight};
    // The window is placed when the panel or the screen has changed since it
    // was last placed; in between it keeps the size the program gave it.
    if (m_placed && wanted == m_placedFor)
        return;
    // Remembered before the move, because moving can bring another paint and so another call,
    // which then ends at the comparison above.
    m_placed = true;
    m_placedFor = wanted;
    // Example: on a 480 by 640 screen, an open panel 200 high leaves a window of 480 by 440; with
    // the panel closed it is 480 by 640.
    const CRect rect(0, 0, wanted.width, wanted.open ? wanted.height - wanted.panelHeight : wanted.height);
    if (main->GetWidget()->geometry() != rect.ToQt())
        main->MoveWindow(rect, TRUE);
}

// ------------------------------------------------------------------ size and move

void CQuorvexView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    SizeOrMove(WM_SIZE);
}

void CQuorvexView::OnMoveMessage()
{
    SizeOrMove(WM_MOVE);
}

void CQuorvexView::SizeOrMove(UINT message)
{
    CQuorvexApp* app = App();
    if (!app || !app->m_pMainWnd)
        return;
    CMainFrame* frame = app->GetMainFrame();
    // A shown stake view follows both sizes and moves and takes precedence. Without it, only a
    // size goes on to repaint the group code panel.
    if (frame && frame->IsStakeViewShown() && frame->GetWidget()) {
        frame->UpdateStakeView();
        return;
    }
    if (message != WM_SIZE || !frame)
        return;
    CGroupCodeEngine* codes = app->GetGroupCodeEngine();
    // Stays null while group codes are disabled, which leaves the panel alone.
    CGroupCodeGroup* group = codes && codes->IsEnabled() ? codes->GetCurrentGroup() : nullptr;
    if (group && group->GetShowPanel() == 1) {
        if (CWnd* panel = frame->GetGroupCodePanel())
            panel->Invalidate(TRUE);
    }
}

// ------------------------------------------------------------------ cursor

BOOL CQuorvexView::OnSetCursor()
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // The kind is tested before the code, because a camera tool leaves the picking code as it was:
    // panning over code 3 shows the pan cursor, not the cross.
    if (m_operatorKind == KindPan) {
        w->setCursor(Qt::SizeAllCursor);
        return TRUE;
    }
    if (m_operatorKind == KindZoom || m_operatorKind == KindZoomBox || m_operatorCode != 0) {
        w->setCursor(Qt::CrossCursor);
        return TRUE;
    }
    // Reached for kind pick with code 0. FALSE tells the caller that no cursor of this window's
    // own was set.
    w->unsetCursor();
    return FALSE;
}

// ------------------------------------------------------------------ pointer input

void CQuorvexView::Deliver(HBaseOperator* op, int type, UINT flags, CPoint pt, Capture capture)
{
    // Capture is settled before the operator sees the event. It is released only when this window
    // holds it, so another window's capture is not taken away.
    if (capture == Capture::Take && op->WantsCapture())
        SetCapture();
    else if (capture == Capture::Release && op->WantsCapture() && CWnd::GetCapture() == this)
        ReleaseCapture();
    HEventInfo event(op->GetView());
    event.SetPoint(HEventInfo::Type(type), pt.x, pt.y, NDCView::MapMouseFlags(flags));
    switch (type) {
    case HEventInfo::LButtonDown: op->OnLButtonDown(event); break;
    case HEventInfo::LButtonUp: op->OnLButtonUp(event); break;
    case HEventInfo::MButtonDown: op->OnMButtonDown(event); break;
    case HEventInfo::MButtonUp: op->OnMButtonUp(event); break;
    default: op->OnMouseMove(event); break;
    }
}

void CQuorvexView::DefaultMouse(UINT message, UINT flags, CPoint pt)
{
    // Packs the position as window messages carry it, x in the low 16 bits and y in the next 16:
    // (10, 3) gives 3 * 65536 + 10 = 196618. The mask on x keeps the sign bits of a negative x out
    // of y.
    DefWindowProc(message, WPARAM(flags), LPARAM((pt.y & 0xFFFF) << 16 | (pt.x & 0xFFFF)));
}

void CQuorvexView::OnLButtonDown(UINT flags, CPoint pt)
{
    NDCView* view = View();
    if (!view)
        return;
    m_leftPressed = true;
    if (HBaseOperator* op = view->GetOperator())
        Deliver(op, HEventInfo::LButtonDown, flags, pt, Capture::Take);
    else
        DefaultMouse(WM_LBUTTONDOWN, flags, pt);
}

void CQuorvexView::OnLButtonUp(UINT flags, CPoint pt)
{
    NDCView* view = View();
    if (!view)
        return;
    if (HBaseOperator* op = view->GetOperator())
        Deliver(op, HEventInfo::LButtonUp, flags, pt, Capture::Release);
    else if (m_leftPressed)
        DefaultMouse(WM_LBUTTONUP, flags, pt);
    m_leftPressed = false;
}

void CQuorvexView::OnMouseMove(UINT flags, CPoint pt)
{
    NDCView* view = View();
    if (!view)
        return;
    // A held middle pan gets the move first, and the installed operator then gets it too. The pan
    // is passed over when it was made for a map view that has since been replaced.
    if (m_middlePanActive && m_middlePan && m_middlePan->GetView() == view)
        Deliver(m_middlePan.get(), HEventInfo::MouseMove, flags, pt, Capture::Keep);
    if (HBaseOperator* op = view->GetOperator())
        Deliver(op, HEventInfo::MouseMove, flags, pt, Capture::Keep);
    else
        DefaultMouse(WM_MOUSEMOVE, flags, pt);
}

void CQuorvexView::DropMiddlePan()
{
    m_middlePan.reset();
    m_middlePanActive = false;
}

void CQuorvexView::OnMButtonDown(UINT flags, CPoint pt)
{
    if (!View())
        return;
    // An earlier pan whose release never arrived must not go on receiving moves.
    DropMiddlePan();
    // The pan is never given to ReplaceOperator, so the tool on the left button stays installed
    // during and after it.
    m_middlePan.reset(MakeOperator(OperatorType::Pan, 0));
    if (!m_middlePan)
        return;
    m_middlePanActive = true;
    Deliver(m_middlePan.get(), HEventInfo::MButtonDown, flags, pt, Capture::Take);
}

void CQuorvexView::OnMButtonUp(UINT flags, CPoint pt)
{
    NDCView* view = View();
    if (!view)
        return;
    // A pan made for another map view (one put in place of the first) is
    // only dropped: its view is gone.
    if (m_middlePan && m_middlePan->GetView() == view)
        Deliver(m_middlePan.get(), HEventInfo::MButtonUp, flags, pt, Capture::Release);
    DropMiddlePan();
}

// ------------------------------------------------------------------ operators

HBaseOperator* CQuorvexView::MakeOperator(OperatorType type, int mode)
{
    // Null without a map view or when the allocation fails, so callers test the result before
    // giving it up to ReplaceOperator or m_middlePan. The mode matters only to Pick and Area.
    NDCView* view = View();
    if (!view)
        return nullptr;
    switch (type) {
    case OperatorType::Pick: return new (std::nothrow) NDCOpSelectAperture(view, mode);
    case OperatorType::Area: return new (std::nothrow) NDCOpSelectArea(view, mode);
    case OperatorType::Pan: return new (std::nothrow) NDCOpCameraPan(view);
    case OperatorType::Zoom: return new (std::nothrow) NDCOpCameraZoom(view);
    case OperatorType::ZoomBox: return new (std::nothrow) NDCOpCameraZoomBox(view);
    case OperatorType::KitZoomBox: return new (std::nothrow) HOpCameraZoomBox(view);
    case OperatorType::Orbit: return new (std::nothrow) NDCOpCameraOrbit(view);
    }
    return nullptr;
}

void CQuorvexView::SetOperator(int code)
{
    // Kind and code are recorded even without a map view, and the cursor is set from them. A
    // negative code ends there, leaving the installed operator alone.
    m_operatorKind = KindPick;
    m_operatorCode = code;
    OnSetCursor();
    NDCView* view = View();
    if (!view || code < 0)
        return;
    HBaseOperator* op = nullptr;
    // Codes 0 to 5 and 10 pick, and 6 to 8 select an area; the code is passed on as the mode, so 7
    // makes an area operator with mode 7.
    if (code <= 5 || code == 10)
        op = MakeOperator(OperatorType::Pick, code);
    else if (code <= 8)
        op = MakeOperator(OperatorType::Area, code);
    else
        return; // 9 and above 10: the operator stays
    if (op)
        view->ReplaceOperator(op);
}

void CQuorvexView::RestoreOperator()
{
    NDCView* view = View();
    if (!view)
        return;
    // The camera tool's code and prompt are cleared before the operator for the remembered code is
    // put back.
    view->SetToolCode(ToolNone);
    view->SetPromptText(QString(), 1);
    view->RedrawScaleBar();
    SetOperator(m_operatorCode);
}

bool CQuorvexView::InstallCameraTool(OperatorType type, int toolCode, int kind, int promptText)
{
    NDCView* view = View();
    if (!view)
        return false;
    // Made before anything is changed: on failure the previous operator, tool code, prompt and
    // cursor all stay.
    HBaseOperator* op = MakeOperator(type, 0);
    if (!op)
        return false;
    view->ReplaceOperator(op);
    view->SetToolCode(toolCode);
    if (kind != kKeepKind)
        m_operatorKind = kind;
    view->SetPromptText(CLoadStr(promptText), 1);
    // Must follow the change of kind, from which the cursor is chosen.
    OnSetCursor();
    return true;
}

void CQuorvexView::SetPanOperator(int on)
{
    // Any value but 0 turns panning on, whereas the other camera tools need exactly 1.
    if (!on) {
        RestoreOperator();
        return;
    }
    InstallCameraTool(OperatorType::Pan, ToolPan, KindPan, kPanPrompt);
}

void CQuorvexView::SetZoomOperator(int on)
{
    if (on != 1) {
        RestoreOperator();
        return;
    }
    InstallCameraTool(OperatorType::Zoom, ToolZoom, KindZoom, kZoomPrompt);
}

void CQuorvexView::SetZoomBoxOperator(int on)
{
    if (on != 1) {
        RestoreOperator();
        return;
    }
    NDCView* view = View();
    if (!view)
        return;
    // The plan view has its own zoom box operator and prompt; other view modes use the kit's. Tool
    // code and kind are the same for both.
    if (view->GetViewMode() == kPlanView)
        InstallCameraTool(OperatorType::ZoomBox, ToolZoomBox, KindZoomBox, kZoomBoxPlanPrompt);
    else
        InstallCameraTool(OperatorType::KitZoomBox, ToolZoomBox, KindZoomBox, kZoomBoxPrompt);
}

void CQuorvexView::SetOrbitOperator(int on)
{
    if (on != 1) {
        RestoreOperator();
        return;
    }
    // The projection changes only once the orbit operator is in place, which also proves that
    // View() is not null. ResetView returns to the orthographic projection.
    if (InstallCameraTool(OperatorType::Orbit, ToolOrbit, kKeepKind, kOrbitPrompt))
        View()->SetProjMode(HBaseView::ProjPerspective);
}

// ------------------------------------------------------------------ standard view

void CQuorvexView::ResetView()
{
    NDCView* view = View();
    if (!view)
        return;
    if (view->GetSectionFlag() == 1) {
        view->SetProjMode(HBaseView::ProjOrthographic);
        view->SetViewDirection(kSectionView);
        view->ZoomToObject(hk::KeyOfSegment(QStringLiteral("?include library/section")));
    } else {
        // The camera is saved before it is changed, so that CameraHistory(0) can return to it.
        // m_skipNextPush suppresses one save and then clears itself. The section branch saves
        // nothing.
        if (m_skipNextPush)
            m_skipNextPush = false;
        else
            CameraHistory(1);
        view->SetProjMode(HBaseView::ProjOrthographic);
        view->SetViewDirection(kPlanView);
        view->RefreshViewRotation();
        view->DrawStakeArrow(1);
        view->SetPromptText(QString(), 1);
        view->SafeUpdate(1);
    }
    // App() cannot be null here, since a map view was found through it.
    CMainFrame* frame = App()->GetMainFrame();
    if (frame && frame->GetMode() == FrameModes::PointChooser) {
        // The point chooser needs pick mode 2 whatever code was remembered, so the operator is
        // installed directly and 2 becomes the remembered code.
        if (HBaseOperator* op = MakeOperator(OperatorType::Pick, 2)) {
            m_operatorKind = KindPick;
            m_operatorCode = 2;
            view->ReplaceOperator(op);
            OnSetCursor();
        }
    } else {
        RestoreOperator();
    }
}

// ------------------------------------------------------------------ camera history

void CQuorvexView::CameraHistory(int push)
{
    NDCView* view = View();
    if (!view)
        return;
    // m_historyTop is the index of the newest entry and is negative when the stack is empty. A
    // push of 1 saves the camera; any other value goes back one step.
    if (push == 1) {
        // Example with room for 4: at top 3, entries 1 to 3 move to 0 to 2 and the new camera goes
        // into 3, so the top stays 3.
        if (m_historyTop + 1 >= HistorySize) {
            // full: the oldest goes, the others move down one place
            for (int i = 0; i + 1 < HistorySize; ++i)
                m_history[size_t(i)] = m_history[size_t(i + 1)];
            m_historyTop = HistorySize - 1;
        } else {
            ++m_historyTop;
        }
        CameraEntry& e = m_history[size_t(m_historyTop)];
        view->GetCameraState(e.position, e.target, e.field);
        return;
    }
    // With nothing saved, the camera stays where it is.
    if (m_historyTop < 0 || m_historyTop >= HistorySize)
        return;
    const CameraEntry& e = m_history[size_t(m_historyTop)];
    view->SetCameraState(e.position, e.target, e.field);
    view->SafeUpdate(1);
    // The entry is used up: going back from top 0 leaves the stack empty, and there is no step
    // forward again.
    --m_historyTop;
}

// ------------------------------------------------------------------ picks

void CQuorvexView::SetPickedPoint(CgPoint* point)
{
    // Null does not clear the pick; the previous point stays.
    if (point)
        m_pickedPoint = point;
}

void CQuorvexView::SetPickedPosition(const QPoint* position)
{
    // The position is copied, so the caller's object need not outlive the call.
    if (position)
        m_pickedPosition = *position;
}

CgPoint* CQuorvexView::GetPickedPoint() const
{
    // The point is not owned and may have been deleted since it was picked. Its address is looked
    // up among the live objects before it is given out, and null is returned when it is not there.
    return m_pickedPoint && IsLiveObject(static_cast<const Object*>(m_pickedPoint)) ? m_pickedPoint : nullptr;
}
