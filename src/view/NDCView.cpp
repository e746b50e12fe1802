/*
 * Sets up the map window and controls when it is redrawn. Init builds the scene, work area, HUD
 * and section segments. SafeUpdate checks the ready flag, moves a worker's request to the UI
 * thread and waits at most 10 ms for the update lock before RedrawAll draws. A request refused by
 * the lock is kept as flags and run once the lock's callback reports it free. NDCRedrawGuard
 * lowers the shared ready flag for a scope and asks for one redraw at its end. Labels and window
 * texts are painted over the finished picture by the overlay callback.
 */
#include "view/NDCView.h"

#include "view/DoublePrecision.h"
#include "view/NDCColours.h"
#include "view/NDCModel.h"

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "platform/win/WinBase.h"

#include <QCoreApplication>
#include <QPainter>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>

namespace {
// Shared by all views and atomic because SafeUpdate reads it on any thread. It starts at 0, so
// requests made before the first SetReady(1) are dropped and not remembered.
std::atomic<int> g_ready{0};
std::atomic<NDCView*> g_mainView{nullptr};
std::atomic<int> g_childWindows{0};
} // namespace

NDCViewServices& viewServices()
{
    static NDCViewServices services;
    return services;
}

// m_depth counts nested holds and is changed only while the mutex is held, so it needs no
// protection of its own.
void NDCView::UpdateLock::lock()
{
    m_mutex.lock();
    ++m_depth;
}

bool NDCView::UpdateLock::try_lock()
{
    // A failed attempt must leave m_depth alone, or the holder's last unlock would no longer bring
    // it to 0.
    if (!m_mutex.try_lock())
        return false;
    ++m_depth;
    return true;
}

bool NDCView::UpdateLock::try_lock_for(std::chrono::milliseconds wait)
{
    if (!m_mutex.try_lock_for(wait))
        return false;
    ++m_depth;
    return true;
}

// Only the outermost release reports: after two locks the first unlock leaves depth 1 and stays
// silent, the second reaches 0. The result is taken before the mutex is released, and the callback
// runs after it, so the callback does not run under this hold. exchange makes sure one missed mark
// triggers one call.
void NDCView::UpdateLock::unlock()
{
    const bool last = --m_depth == 0;
    m_mutex.unlock();
    if (last && m_missed.exchange(false) && m_onFree)
        m_onFree();
}

// Stores any non-zero value as 1, which NDCRedrawGuard relies on when it compares the saved value
// with 1.
void NDCView::SetReady(int ready)
{
    g_ready = ready ? 1 : 0;
}

int NDCView::IsReady()
{
    return g_ready;
}

void NDCView::SetMainView(NDCView* view)
{
    g_mainView = view;
    // Dialogs below this library hold the map through the application base.
    struct Hold : CViewRedrawHold
    {
        // The guard lives as long as the hold object, so redraws stay off until the holder
        // destroys it.
        NDCRedrawGuard guard;
    };
    CQVBaseApp::SetViewRedrawHold([] { return std::make_unique<Hold>(); });
}

NDCView* NDCView::GetMainView()
{
    return g_mainView;
}

// Static, so the log file is shared by all views. Each line is flushed at once and is in the file
// even if the program stops soon after.
void NDCView::OnGraphicsError(int category, int specific, int severity, const QString& message)
{
    CQVBaseApp* app = QVGetBaseApp();
    // Only the hand-held build keeps the trace, and only when asked to.
    if (!app || app->IsViewDebug() != 1 || app->GetPlatformCode() != HandHeldPlatform)
        return;
    static QFile log; // opened once, kept open for the run
    if (!log.isOpen()) {
        log.setFileName(GetProgramFolder() + QStringLiteral("/HoopsErrorOutput.log"));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return; // the next error tries again
    }
    QString version;
    app->GetVersionText(version);
    const QString text = QStringLiteral("Hoops Error cat:%1  specific:%2  severity:%3 message:%4\n")
                             .arg(category)
                             .arg(specific)
                             .arg(severity)
                             .arg(message);
    const QString line = app->GetProductTitle() + QStringLiteral("  ") + version + QStringLiteral("  ")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss"))
                         + QStringLiteral("  ") + text;
    log.write(line.toUtf8());
    log.flush();
}

// Divides by ten until the value is below 1, then adds 0.5, so a positive input gives more than
// 0.5 and less than 1.5. For 15 the steps are 1.5 and 0.15, giving 0.65; for 30 the result is 0.8.
double NDCView::SelectionProximity(double scaled15)
{
    double p = scaled15;
    while (p >= 1)
        p /= 10;
    return p + 0.5;
}

NDCView::NDCView(NDCModel* model, QWidget* window)
    : HBaseView(model, QStringLiteral("?project"), QStringLiteral("msw"), QString(), window), m_ndcModel(model),
      m_uiContext(std::make_unique<QObject>())
{
    SetSmoothTransition(false);
    // A redraw refused while another thread held the lock runs once, on the
    // UI thread, as soon as the lock is free.
    QObject* context = m_uiContext.get();
    // The callback runs on whichever thread released the lock, so the redraw is queued to the UI
    // context instead of being drawn there. Qt discards queued calls when the context object is
    // destroyed, so none reaches a view that is gone.
    m_updateMutex.m_onFree = [this, context] {
        QMetaObject::invokeMethod(context, [this] { RunMissedRedraw(); }, Qt::QueuedConnection);
    };
    hk::SetWindowOverlay(GetViewKey(), [this](QPainter& p, QSize size) { DrawWindowTexts(p, size); });
}

NDCView::~NDCView()
{
    // The callbacks that capture this view are removed first, so neither a lock release nor a
    // repaint can call into it while the rest is taken down.
    m_updateMutex.m_onFree = nullptr;
    hk::SetWindowOverlay(GetViewKey(), nullptr);
    // Deletes the installed operator while the view and its selection set still exist.
    ReplaceOperator(nullptr);
    SetSelection(nullptr);
    if (m_errorHandler)
        hk::UnDefineErrorHandler(m_errorHandler);
    // NDCRedrawGuard asks the main view for a redraw when it ends, so the pointer must not outlive
    // the view.
    if (g_mainView == this)
        g_mainView = nullptr;
    // Cleared only if the model still refers to this view's scene; another view may have
    // registered its own since.
    if (m_ndcModel && m_ndcModel->GetSceneKey() == GetSceneKey())
        m_ndcModel->SetSceneKey(hk::InvalidKey);
}

void NDCView::Init()
{
    // Guarded so that a second Init does not define a second handler; the destructor removes just
    // the one kept here.
    if (!m_errorHandler)
        m_errorHandler = hk::DefineErrorHandler(
            [](int category, int specific, int severity, const QStringList& messages, const QStringList&) {
                OnGraphicsError(category, specific, severity, messages.join(QLatin1Char(' ')));
            });
    RegisterDrawCallbacks();
    LoadColourMap(1);
    HBaseView::Init();
    // The view owns the set; the base class only gets the pointer, which the destructor takes
    // back.
    m_selectionSet = std::make_unique<HSelectionSet>(this);
    m_selectionSet->Init();
    // the tap operator's highlight, also for a window selected first
    m_selectionSet->SetHighlight(QColor(0, 0, 255, 0), 2.0, 0.5);
    SetSelection(m_selectionSet.get());
    hk::DefineSystemOptions(QStringLiteral("font directory = windows"));

    // Scheme 2 swaps the two colour indices: background 255 and text 0 instead of 0 and 255.
    // Without a model scheme 1 is used.
    const int scheme = m_ndcModel ? m_ndcModel->GetMapColourScheme() : 1;
    const int background = scheme == 2 ? 255 : 0;
    const int text = scheme == 2 ? 0 : 255;

    hk::OpenSegmentByKey(GetViewKey());
    // The same value as kRelatedSelectionLimit, which the window pick writes back after lifting
    // the limit. Change both together, or taps will find a different number of candidates after
    // the first window selection.
    hk::SetHeuristics(QStringLiteral("related selection limit=5"));
    hk::SetHandedness(QStringLiteral("right"));
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    hk::SetDriverOptions(
        QString::asprintf("selection proximity=%f", SelectionProximity(hiDpi ? hiDpi->ScaleX(15.0) : 15.0)));
    const int screenW = hiDpi ? hiDpi->GetScreenWidth() : CHiDpi::BaseWidth;
    const int screenH = hiDpi ? hiDpi->GetScreenHeight() : CHiDpi::BaseHeight;
    hk::SetDriverOptions(QString::asprintf("physical size = (%f, %f)", screenW / 41.0, screenH / 41.0));
    hk::SetDriverOptions(QStringLiteral("no double-buffering, debug=80, disable input, no update interrupts"));
    hk::SetRenderingOptions(
        QStringLiteral("no lighting interpolation, hsra = software z buffer, technology = sfb"));
    hk::SetHeuristics(QStringLiteral("no backplane culls, no concave polygons, hidden surfaces=on"));
    hk::SetVisibility(QStringLiteral("lines=on, faces=on, text=on, edges=on, markers=on"));
    hk::SetColorByIndex(QStringLiteral("windows"), background);
    hk::SetColorByIndex(QStringLiteral("lines,edges,markers,text"), text);
    hk::SetSelectability(QStringLiteral("everything=off,geometry=on"));
    hk::CloseSegment();

    // Tells the model which scene it is shown in, before that scene is filled below.
    if (m_ndcModel)
        m_ndcModel->SetSceneKey(GetSceneKey());

    hk::OpenSegmentByKey(GetSceneKey());
    hk::SetColor(QStringLiteral("ambient=white"));
    hk::SetCameraTarget(0, 0, 0);
    hk::SetCameraPosition(0, 0, 1000);
    hk::SetCameraProjection(QStringLiteral("orthographic"));
    hk::SetRenderingOptions(QStringLiteral("no color interpolation, no color index interpolation"));
    hk::SetVisibility(QStringLiteral("lights=off, markers=on, faces=on, edges=on, lines=on, text=on, images=on"));
    hk::SetSelectability(QStringLiteral("everything = off"));
    // Created empty here; IncludeInWorkArea opens it again by this name under the scene.
    m_workareaKey = hk::OpenSegment(QStringLiteral("workarea"));
    hk::CloseSegment();
    InitOverlaySegments();
    m_hudKey = hk::OpenSegment(QStringLiteral("hud"));
    hk::SetHandedness(QStringLiteral("left"));
    // The stretched camera maps -1 to 1 onto the full window in both directions, so HUD positions
    // do not depend on the window's size or on the map camera.
    hk::SetCameraByVolume(QStringLiteral("stretched"), -1, 1, -1, 1);
    hk::SetSelectability(QStringLiteral("everything=off"));
    hk::SetVisibility(QStringLiteral("text=on,faces=on,lines=on,edges=on,markers=on,images=on"));
    hk::StyleSegment(QStringLiteral("?style library/hudfont"));
    hk::SetColorByIndex(QStringLiteral("text"), text);
    hk::SetColorByIndex(QStringLiteral("geometry"), text);
    hk::CloseSegment();
    // Closes the scene segment, which stayed open while the work area, overlay and HUD segments
    // were made inside it.
    hk::CloseSegment();

    hk::OpenSegmentByKey(GetWindowspaceKey());
    hk::SetColorByIndex(QStringLiteral("geometry"), scheme == 2 ? 5 : 2);
    hk::SetMarkerSymbol(QStringLiteral("+"));
    hk::CloseSegment();

    // Lies in the include library and not in the scene, so it is not drawn until something
    // includes it.
    m_sectionKey = hk::OpenSegment(QStringLiteral("?include library/section"));
    hk::StyleSegment(QStringLiteral("?style library/mapfont"));
    hk::SetColorByIndex(QStringLiteral("geometry"), 5);
    hk::CloseSegment();

    // These come last because they work on segments and keys set up above.
    SetAxisMode(0);
    SetModelColourMode(1, 1);
    SetViewRotation(m_viewRotation, nullptr);
}

// With atRoot 1 the map is set on the root segment; otherwise it goes to whichever segment the
// caller has open, so one must be open.
void NDCView::LoadColourMap(int atRoot)
{
    if (atRoot == 1)
        hk::OpenSegment(QStringLiteral("/"));
    hk::SetColorMap(NDCColourMap());
    if (atRoot == 1)
        hk::CloseSegment();
}

void NDCView::SafeUpdate(int flags)
{
    // A request while not ready is lost. The outermost NDCRedrawGuard makes up for those in its
    // scope with the full redraw at its end.
    if (!IsReady())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // The ready flag is tested again when the queued call runs, so a guard set up in the meantime
    // still holds the redraw back.
    if (app && QThread::currentThread() != app->thread()) {
        // The scene and the widget belong to the UI thread: a worker's request
        // is handed over there rather than drawn here.
        QMetaObject::invokeMethod(m_uiContext.get(), [this, flags] { SafeUpdate(flags); }, Qt::QueuedConnection);
        return;
    }
    std::unique_lock<UpdateLock> lock(m_updateMutex, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(10))) {
        // The caller never waits longer, but the request is remembered (once,
        // with the flags of every refused request) so that the map ends up
        // showing the latest state when the holder lets go.
        m_missedFlags |= flags;
        m_updateMutex.m_missed = true;
        // Taking and releasing the lock makes unlock see the mark and start the callback. If the
        // lock is still held, its holder's last unlock does this instead.
        if (m_updateMutex.try_lock()) // freed in between: nobody else will see it
            m_updateMutex.unlock();
        return;
    }
    RedrawAll(flags);
}

// Takes all gathered flags and empties them in one step. If the lock is refused again, SafeUpdate
// stores them anew.
void NDCView::RunMissedRedraw()
{
    SafeUpdate(m_missedFlags.exchange(0));
}

// Expects the update lock to be held by the caller, as SafeUpdate does.
void NDCView::RedrawAll(int flags)
{
    ++m_redraws;
    m_lastRedrawFlags = flags;
    HBaseOperator* op = GetOperator();
    if (m_toolCode != 0 && op && op->OperatorStarted()) {
        // a camera drag: only the staking arrow keeps up, at its pixel size
        m_labelMode = -1;
        DrawStakeArrow(1);
        hk::UpdateOptionByKey(GetViewKey(), QStringLiteral("redraw everything"));
        Update();
    } else {
        m_labelMode = m_modelColourMode;
        hk::UpdateOptionByKey(GetViewKey(), QStringLiteral("redraw everything"));
        Update();
        // Flag 1 also recomputes the scale bar. Without it the last label and position stay in the
        // members and are painted again.
        if (flags & 1) {
            DrawScaleBar(&m_scaleBarLabel, &m_scaleBarX);
            hk::UpdateOptionByKey(m_hudKey, QStringLiteral("redraw everything"));
            Update();
        }
        // A live stakeout rebuilds its staking sketch.
        if (viewServices().refreshStakeBar)
            viewServices().refreshStakeBar();
    }
    // The window texts are painted over every new picture (DrawWindowTexts).
}

void NDCView::DrawWindowTexts(QPainter& painter, QSize size)
{
    // Labels are not part of the scene: they go over the picture of a full
    // redraw, under the window texts.
    if (m_labelMode >= 0 && viewServices().drawDesignLabels) {
        // Saving and restoring keeps pen, font or transform changes made by the label service away
        // from the texts painted after it.
        painter.save();
        viewServices().drawDesignLabels(painter, size, m_labelMode);
        painter.restore();
    }
    painter.setFont(GetHudFont());
    DrawPromptText(painter);
    DrawScaleBarText(painter, size, m_scaleBarLabel, m_scaleBarX);
    DrawRotationLabel(painter, size);
    DrawMemoryStatus(painter, size);
}

// An invalid key marks the whole tree from the root instead. The redraw itself still goes through
// SafeUpdate and may be dropped or postponed.
void NDCView::RedrawSegment(hk::Key key)
{
    hk::UpdateOptionByKey(hk::IsValidKey(key) ? key : hk::KeyOfSegment(QStringLiteral("/")),
                          QStringLiteral("redraw everything"));
    SafeUpdate(0);
}

// Only the value 1 switches markers on; anything else switches them off. Lines and other geometry
// keep their setting.
void NDCView::SetMarkersSelectable(int on)
{
    if (!m_ndcModel || !hk::IsValidKey(m_ndcModel->GetModelKey()))
        return;
    hk::OpenSegmentByKey(m_ndcModel->GetModelKey());
    hk::SetSelectability(on == 1 ? QStringLiteral("markers=on") : QStringLiteral("markers=off"));
    hk::CloseSegment();
}

// The counterpart for lines, with the same rule that only 1 means on.
void NDCView::SetLinesSelectable(int on)
{
    if (!m_ndcModel || !hk::IsValidKey(m_ndcModel->GetModelKey()))
        return;
    hk::OpenSegmentByKey(m_ndcModel->GetModelKey());
    hk::SetSelectability(on == 1 ? QStringLiteral("lines=on") : QStringLiteral("lines=off"));
    hk::CloseSegment();
}

// Mode 0 also stores the text as the standing prompt. An empty text with mode 1 brings that back:
// after "Pick a point" in mode 0 and "Stored" in mode 1, an empty mode 1 call shows "Pick a point"
// again. Other modes show the text as given.
void NDCView::SetPromptText(const QString& text, int mode)
{
    m_promptText = text;
    if (mode == 0)
        m_standingPrompt = text;
    else if (mode == 1 && text.isEmpty())
        m_promptText = m_standingPrompt;
    // Chosen when the text is set, not when it is painted, so a later change of the driver state
    // shows only with the next prompt.
    m_promptColour = (viewServices().driverStateFlags() & 0x800) ? QColor(255, 0, 0) : QColor(0, 0, 255);
    SafeUpdate(0);
}

// Built at first use and then kept, so the point size follows the display scale found at that
// moment.
QFont NDCView::GetHudFont()
{
    if (!m_hudFont) {
        const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
        auto font = std::make_unique<QFont>(QStringLiteral("Tahoma"));
        font->setPointSizeF(hiDpi ? hiDpi->ScaleY(10.0) : 10.0);
        font->setBold(true);
        m_hudFont = std::move(font);
    }
    return *m_hudFont;
}

// Takes ownership of the new operator and deletes the old one. The view is set to no operator
// first, so it does not point at a deleted one. Passing the installed operator again just
// reinstalls it.
void NDCView::ReplaceOperator(HBaseOperator* op)
{
    HBaseOperator* old = GetOperator();
    SetOperator(nullptr);
    if (old != op)
        delete old;
    if (op)
        SetOperator(op);
}

// Each window bit is translated separately and unknown bits are dropped. Flags 1 and 4 together,
// 5, become 16 and 4, so 20. The pick operators test the kit's 4 and 2, which come from the
// window's 4 and 8.
unsigned NDCView::MapMouseFlags(unsigned windowFlags)
{
    struct Bit
    {
        unsigned window, kit;
    };
    static constexpr Bit bits[] = {{1, 16}, {2, 64}, {16, 32}, {4, 4}, {8, 2}};
    unsigned out = 0;
    for (const Bit& b : bits)
        if (windowFlags & b.window)
            out |= b.kit;
    return out;
}

// Mode 1 shows the model in its own colours by removing the lock; other modes force one colour on
// the whole model. The mode is recorded even without a model, because RedrawAll passes it on as
// the label mode.
void NDCView::SetModelColourMode(int mode, int apply)
{
    const hk::Key model = m_ndcModel ? m_ndcModel->GetModelKey() : hk::InvalidKey;
    if (mode == 1) {
        m_modelColourMode = 1;
        if (hk::IsValidKey(model)) {
            hk::OpenSegmentByKey(model);
            hk::UnSetRenderingOptions(); // the colour lock
            hk::CloseSegment();
        }
        return;
    }
    // The kit's gating state is always set here.
    m_modelColourMode = 0;
    if (apply != 1 || !hk::IsValidKey(model))
        return;
    hk::OpenSegmentByKey(model);
    // The colour is set before the lock, which then keeps colours set deeper in the model from
    // overriding it.
    hk::SetColorByIndex(QStringLiteral("geometry"), m_ndcModel->GetMapColourScheme() == 2 ? 253 : 249);
    hk::SetRenderingOptions(QStringLiteral("attribute lock=color"));
    hk::CloseSegment();
}

void NDCView::ClearSelection()
{
    if (HSelectionSet* selection = GetSelection())
        selection->DeSelectAll();
}

// The key returned is that of the new include, not of the segment passed in. The two opens are
// matched by two closes, which leaves the kit's open segment as it was.
hk::Key NDCView::IncludeInWorkArea(hk::Key segment)
{
    hk::OpenSegmentByKey(GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    const hk::Key include = hk::IncludeSegmentByKey(segment);
    hk::CloseSegment();
    hk::CloseSegment();
    return include;
}

void NDCView::DeleteByKey(hk::Key key)
{
    DeleteGeometryByKey(key);
}

// Empties the HUD of text and geometry but keeps the segment, so m_hudKey and the camera set in
// Init stay usable.
void NDCView::ClearHud()
{
    FlushSegmentContents(hk::ShowSegment(m_hudKey), QStringLiteral("text,geometry"));
    SafeUpdate(0);
}

hk::Key NDCView::CreateChildWindowDriver(QWidget* window)
{
    if (!window)
        return hk::InvalidKey;
    // The counter only goes up, so a name such as window0+1 is not used twice in one run, even
    // after a child window is gone.
    const int n = ++g_childWindows;
    // A window of the kit of its own, painted into the control's widget.
    const hk::Key key = hk::CreateWindow(QString::asprintf("/driver/msw/window0+%d", n), window->size());
    hk::AttachWidget(key, window);
    hk::OpenSegmentByKey(key);
    hk::SetDriverOptions(QString::asprintf("disable input = all, use window id =0x%p", static_cast<void*>(window)));
    hk::SetDriverOptions(QStringLiteral("no double-buffering, debug=80, disable input"));
    hk::SetRenderingOptions(QStringLiteral("no lighting interpolation, hsra = software z buffer, technology = sfb"));
    hk::SetHeuristics(QStringLiteral("no concave polygons, no hidden surfaces, no backplane culls, no quick moves"));
    hk::CloseSegment();
    return key;
}

// Guards may be nested: an inner one saves 0 and puts 0 back, so drawing stays off until the
// outermost one ends.
NDCRedrawGuard::NDCRedrawGuard()
{
    savedReady = NDCView::IsReady();
    NDCView::SetReady(0);
    cancel = 0;
}

NDCRedrawGuard::~NDCRedrawGuard()
{
    // The flag must be restored before the redraw is asked for, or SafeUpdate would drop the
    // request. A cancel other than 0 skips the redraw but still restores the flag.
    NDCView::SetReady(savedReady);
    if (savedReady == 1 && NDCView::GetMainView() && cancel == 0)
        NDCView::GetMainView()->SafeUpdate(1);
}
