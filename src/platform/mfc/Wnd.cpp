/*
 * Builds framework windows on Qt widgets. Each CWnd draws a number from one locked table, which
 * maps it to the object and to a MessageTarget, the QObject that receives its messages. Posted
 * messages reach that target as Qt events, sent ones by a direct or blocking call, and both end in
 * WindowProc, which prefers mapped handlers to its built-in cases. The widget comes later, from
 * Create, and carries the number as a property that leads back to its window. DestroyWindow drops
 * the widget, but the number stays valid until the destructor.
 */
#include "platform/mfc/Wnd.h"
#include "platform/mfc/DoubleClick.h"

#include "platform/mfc/App.h"
#include "platform/mfc/CmdUI.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <mutex>

#include "platform/mfc/WidgetHooks.h"

namespace {
// The window holding the mouse capture (UI thread only).
CWnd* g_capture = nullptr;
} // namespace

#if defined(__SANITIZE_THREAD__)
// Entry points of the ThreadSanitizer runtime. They need C linkage and must stay outside the
// unnamed namespace to link to it.
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace {

// Qt's event queue locks inside the library, where the thread checker cannot
// see it; a message built on a worker thread is handed over explicitly.
inline void handOver(void* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#else
    (void)event;
#endif
}

inline void takeOver(void* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#else
    (void)event;
#endif
}

// Must differ from every other custom event type sent to a MessageTarget, because event() casts to
// MessageEvent on this value alone.
const QEvent::Type kMessageEvent = QEvent::Type(QEvent::User + 0x2C0);

class MessageEvent : public QEvent
{
public:
    MessageEvent(UINT m, WPARAM w, LPARAM l) : QEvent(kMessageEvent), msg(m), wp(w), lp(l) {}
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Lives on the UI thread beside its window; posted messages are queued to it,
// so Qt drops them by itself when the window is destroyed first.
class MessageTarget : public QObject
{
public:
    explicit MessageTarget(CWnd* owner) : m_owner(owner) {}
    bool event(QEvent* e) override
    {
        // Comes before the first read of the event, to pair with the release made in PostMessage.
        takeOver(e);
        if (e->type() == kMessageEvent) {
            auto* m = static_cast<MessageEvent*>(e);
            // The window is gone but its target is still waiting for deletion: the message is
            // swallowed.
            if (!m_owner)
                return true;
            // A hot key is input that arrives through the queue: like any
            // input, the window's pre-translation sees it first.
            if (m->msg == WM_HOTKEY) {
                MSG msg{m_owner->GetSafeHwnd(), m->msg, m->wp, m->lp};
                if (m_owner->PreTranslateMessage(&msg))
                    return true;
            }
            m_owner->WindowProc(m->msg, m->wp, m->lp);
            return true;
        }
        return QObject::event(e);
    }
    CWnd* m_owner;
};

// One lock guards both maps. Targets are held weakly, since a QObject can vanish on its own
// thread; the CWnd pointers are plain and stay valid only because the destructor erases them.
struct HandleTable
{
    std::mutex lock;
    std::unordered_map<HWND, QPointer<QObject>> targets;
    std::unordered_map<HWND, CWnd*> windows;
    // The first window gets 0x10000, the next 0x10001. Counting up from there keeps clear of
    // HWND_NULL and does not reuse the number of a destroyed window.
    std::atomic<HWND> next{0x10000};
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

} // namespace

void TakeOverPostedEvent(QEvent* event)
{
    takeOver(event);
}

UINT GetDoubleClickTime()
{
    // Clamped before the conversion, as a negative interval would turn into a huge unsigned one.
    return UINT(std::max(0, QApplication::doubleClickInterval()));
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HandleTable& t = Handles();
    // Held until the event is queued: the destructor erases the entry under this lock before it
    // deletes the target, so the target cannot go between lookup and post.
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.targets.find(hWnd);
    if (it == t.targets.end() || it->second.isNull())
        return FALSE;
    auto* event = new MessageEvent(message, wParam, lParam);
    // Must precede postEvent; once queued, the event belongs to Qt and the UI thread may already
    // have handled and deleted it.
    handOver(event);
    QCoreApplication::postEvent(it->second.data(), event);
    return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The lookup has its own block so that the lock is free before any handler runs. A handler may
    // post, send or create windows, and each of these takes the same non-recursive mutex.
    QPointer<QObject> target;
    {
        HandleTable& t = Handles();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.targets.find(hWnd);
        if (it == t.targets.end())
            return 0;
        target = it->second;
    }
    if (target.isNull())
        return 0;
    auto* mt = static_cast<MessageTarget*>(target.data());
    if (QThread::currentThread() == target->thread())
        return mt->m_owner ? mt->m_owner->WindowProc(message, wParam, lParam) : 0;
    // The lambda writes to this local by reference, which works because the blocking call does not
    // return before the lambda has run. The owning thread must not itself be waiting for the
    // caller, or both stop for good.
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        target.data(),
        [mt, message, wParam, lParam, &result] {
            if (mt->m_owner)
                result = mt->m_owner->WindowProc(message, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

BOOL IsWindow(HWND hWnd)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.targets.find(hWnd);
    return (it != t.targets.end() && !it->second.isNull()) ? TRUE : FALSE;
}

CWnd* CWndFromHandle(HWND hWnd)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.windows.find(hWnd);
    return it == t.windows.end() ? nullptr : it->second;
}

// Only a null windowName matches any caption; an empty but non-null one asks for a window whose
// caption is empty.
HWND FindWindow(const QString& className, const QString& windowName)
{
    if (className.isEmpty())
        return HWND_NULL;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        // FromWidget climbs to parents, so the GetWidget() comparison below rejects a top-level
        // widget that merely belongs to some other window.
        const CWnd* wnd = CWnd::FromWidget(w);
        if (wnd && wnd->GetWidget() == w && wnd->GetClassName() == className
            && (windowName.isNull() || wnd->GetWindowText() == windowName))
            return wnd->GetSafeHwnd();
    }
    return HWND_NULL;
}

HWND GetWindow(HWND hWnd, UINT cmd)
{
    const CWnd* wnd = cmd == GW_CHILD ? CWndFromHandle(hWnd) : nullptr;
    if (!wnd || !wnd->GetWidget())
        return HWND_NULL;
    for (QObject* o : wnd->GetWidget()->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        const CWnd* c = child ? CWnd::FromWidget(child) : nullptr;
        // A plain Qt child resolves to the parent window itself, whose widget is not this child,
        // and is passed over.
        if (c && c->GetWidget() == child)
            return c->GetSafeHwnd();
    }
    return HWND_NULL;
}

BOOL ShowWindow(HWND hWnd, int cmd)
{
    CWnd* wnd = CWndFromHandle(hWnd);
    // An object whose widget was destroyed still has its number in the table, so being found is
    // not enough.
    if (!wnd || !wnd->IsCreated())
        return FALSE;
    wnd->ShowWindow(cmd);
    return TRUE;
}

// The target is moved to the UI thread here because Qt lets an object be pushed only from the
// thread it currently lives on. The table entries come last, when the target is ready to receive.
// Without an application object the target stays on the creating thread.
CWnd::CWnd()
{
    HandleTable& t = Handles();
    m_hWnd = t.next.fetch_add(1);
    auto* target = new MessageTarget(this);
    // Messages are always handled on the UI thread, whichever thread made the window.
    if (QCoreApplication::instance())
        target->moveToThread(QCoreApplication::instance()->thread());
    m_pTarget = target;
    std::lock_guard<std::mutex> g(t.lock);
    t.targets[m_hWnd] = target;
    t.windows[m_hWnd] = this;
}

// The derived part is already gone here, so virtual calls reach CWnd's own versions: a derived
// OnDestroy runs only if DestroyWindow was called earlier. The table entries go before the target,
// so that no new message can be posted to it.
CWnd::~CWnd()
{
    DestroyWindow();
    if (g_capture == this)
        g_capture = nullptr;
    {
        HandleTable& t = Handles();
        std::lock_guard<std::mutex> g(t.lock);
        t.targets.erase(m_hWnd);
        t.windows.erase(m_hWnd);
    }
    static_cast<MessageTarget*>(m_pTarget)->m_owner = nullptr;
    // A QObject may only be deleted directly on its own thread; from elsewhere the deletion is
    // queued.
    if (QThread::currentThread() == m_pTarget->thread())
        delete m_pTarget;
    else
        m_pTarget->deleteLater();
}

QWidget* CWnd::CreateWidget(QWidget* parent)
{
    return new HookedWidget<QWidget>(this, parent);
}

namespace {
const char* const kHandleProperty = "qvHwnd";
}

void CWnd::AttachWidget(QWidget* w)
{
    // The pointer is weak and turns null by itself when Qt deletes the widget, for example
    // together with its parent.
    m_pWidget = w;
    if (w)
        w->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(m_hWnd));
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    // Inner widgets (a combo box's line edit) belong to the nearest window.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHandleProperty);
        // The first widget that carries a number ends the climb, even when its window is gone; the
        // result is then null and not some outer window. Storing the number instead of a pointer
        // is what lets a stale one be noticed.
        if (v.isValid())
            return CWndFromHandle(HWND(v.toULongLong()));
    }
    return nullptr;
}

CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::Create(CWnd* pParent, const CRect& rect, UINT nID, const QString& text)
{
    // One widget at a time: a window can be created again only after DestroyWindow.
    if (m_pWidget)
        return FALSE;
    m_pParent = pParent;
    m_nID = nID;
    QWidget* parentWidget = pParent ? pParent->GetWidget() : nullptr;
    AttachWidget(CreateWidget(parentWidget));
    if (!m_pWidget)
        return FALSE;
    if (!rect.IsRectEmpty())
        m_pWidget->setGeometry(rect.ToQt());
    if (!text.isNull())
        m_pWidget->setWindowTitle(text);
    // Id 0 means no id, so such a child cannot be found through GetDlgItem. A later control with
    // the same id replaces the earlier one in the parent's map.
    if (pParent && nID)
        pParent->AddControl(nID, this);
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // m_destroying stops a second entry, such as an OnDestroy override that calls DestroyWindow
    // again. A window already taken down with its parent also returns here, so its parent pointer
    // is not used again.
    if (!m_pWidget || m_destroying)
        return FALSE;
    m_destroying = true;
    if (g_capture == this)
        ReleaseCapture();
    // Timers go before OnDestroy, so none of those set earlier can fire into a window being taken
    // down.
    for (auto& [id, timer] : m_timers)
        delete timer;
    m_timers.clear();
    // Runs while the widget and the child controls still exist, so an override can still read
    // them.
    OnDestroy();
    if (m_pParent)
        m_pParent->m_controls.erase(m_nID);
    QWidget* w = m_pWidget.data();
    // Child windows go with their parent, at once: their widgets are only
    // deleted later, and a dialog shown again at once must make its controls
    // afresh rather than find them still bound to the old window.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        const QVariant handle = child->property(kHandleProperty);
        if (!handle.isValid())
            continue;
        CWnd* wnd = CWndFromHandle(HWND(handle.toULongLong()));
        // findChildren is recursive, so the list also holds grandchildren that an inner call has
        // already destroyed. Their widget pointer is null by now, and the comparison passes them
        // over.
        if (wnd && wnd != this && wnd->m_pWidget == child)
            wnd->DestroyWindow();
    }
    // Cleared and detached before hide(), so the events that hiding causes no longer reach this
    // window. The cast yields null for a widget made without the hooks.
    m_pWidget = nullptr;
    if (auto* hooked = dynamic_cast<CWndHookTarget*>(w))
        hooked->Detach();
    // Widgets of child windows go with their parent widget; ours may be a
    // child of a widget that is being deleted already, so hand it to Qt.
    w->hide();
    // Not deleted at once, because this may run inside one of the widget's own event handlers, as
    // when OnClose is called from closeEvent.
    w->deleteLater();
    m_destroying = false;
    return TRUE;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::MapMessage(UINT message, Handler handler)
{
    // Number 0 is ignored, so a registered message whose number is not yet known does not claim
    // WM_NULL.
    if (message != 0)
        m_handlers[message] = std::move(handler);
}

void CWnd::MapCommand(UINT id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void CWnd::MapUpdateCommand(UINT id, std::function<void(CCmdUI*)> handler)
{
    m_updates[id] = std::move(handler);
}

void CWnd::RunCommandUpdates()
{
    // A handler may rebuild the controls, so each control is looked up
    // again rather than taken from a list made before the pass.
    for (const auto& [id, handler] : m_updates) {
        CWnd* control = GetDlgItem(id);
        if (!control || !handler)
            continue;
        CCmdUI ui(id, control);
        handler(&ui);
    }
}

bool CWnd::UpdateCommand(CCmdUI* ui)
{
    // A null ui takes the same path as an unknown command and returns false.
    auto it = ui ? m_updates.find(ui->GetID()) : m_updates.end();
    if (it == m_updates.end() || !it->second)
        return false;
    it->second(ui);
    return true;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A mapped handler replaces the built-in case outright: with WM_CLOSE mapped, OnClose runs
    // only if that handler calls it.
    auto it = m_handlers.find(message);
    if (it != m_handlers.end())
        return it->second(wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        // Only the low word is the command id: a wParam of 0x0001E100 gives 0xE100, which is 57600
        // or ID_FILE_NEW.
        return OnCommand(LOWORD(wParam));
    case WM_TIMER:
        OnTimer(UINT(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

// Setting an id that is already running replaces its timer and starts the period anew. Ticks call
// OnTimer directly and do not pass through WindowProc, so a handler mapped for WM_TIMER does not
// see them.
UINT CWnd::SetTimer(UINT id, UINT elapseMs)
{
    KillTimer(id);
    auto* timer = new QTimer();
    if (QCoreApplication::instance())
        timer->moveToThread(QCoreApplication::instance()->thread());
    timer->setInterval(int(elapseMs));
    // With m_pTarget as context, the lambda runs on the target's thread and the connection ends
    // when the target is deleted.
    QObject::connect(timer, &QTimer::timeout, m_pTarget, [this, id] { OnTimer(id); });
    m_timers[id] = timer;
    // A QTimer has to be started on its own thread. The automatic connection calls start directly
    // there and queues it when the caller is on another thread.
    QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::AutoConnection);
    return id;
}

UINT CWnd::GetTimerElapse(UINT id) const
{
    auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : UINT(it->second->interval());
}

BOOL CWnd::KillTimer(UINT id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return FALSE;
    delete it->second;
    m_timers.erase(it);
    return TRUE;
}

void CWnd::ShowWindow(int cmd)
{
    if (!m_pWidget)
        return;
    if (cmd == SW_HIDE)
        m_pWidget->hide();
    else
        m_pWidget->show();
}

bool CWnd::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible();
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint)
{
    if (!m_pWidget)
        return;
    m_pWidget->setGeometry(rect.ToQt());
    if (repaint)
        m_pWidget->update();
}

CRect CWnd::GetClientRect() const
{
    if (!m_pWidget)
        return CRect();
    return CRect(0, 0, m_pWidget->width(), m_pWidget->height());
}

// In screen coordinates, while MoveWindow takes coordinates relative to the parent; for a child
// window the two do not mix without mapping.
CRect CWnd::GetWindowRect() const
{
    if (!m_pWidget)
        return CRect();
    const QPoint tl = m_pWidget->mapToGlobal(QPoint(0, 0));
    return CRect(tl.x(), tl.y(), tl.x() + m_pWidget->width(), tl.y() + m_pWidget->height());
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_pWidget)
        return;
    CWnd* owner = alternateOwner ? alternateOwner : m_pParent;
    // The main window is not its own owner, so without a parent it is centred on the screen.
    if (!owner && AfxGetMainWnd() != this)
        owner = AfxGetMainWnd();
    QRect area;
    if (owner && owner->GetWidget())
        area = owner->GetWindowRect().ToQt();
    else if (const QScreen* screen = m_pWidget->screen() ? m_pWidget->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    const CRect wr = GetWindowRect();
    // In an area 800 wide starting at 0, a window 300 wide gets left = 250. One 900 wide gets -50
    // and overhangs both sides equally.
    QPoint tl(area.left() + (area.width() - wr.Width()) / 2, area.top() + (area.height() - wr.Height()) / 2);
    // The point so far is in screen coordinates, but a child's geometry is relative to its parent.
    if (!m_pWidget->isWindow() && m_pWidget->parentWidget())
        tl = m_pWidget->parentWidget()->mapFromGlobal(tl);
    // The client area is placed, whatever frame the window system adds; the
    // window is made first so that its frame is known.
    if (m_pWidget->isWindow())
        (void)m_pWidget->winId();
    m_pWidget->setGeometry(QRect(tl, m_pWidget->size()));
}

void CWnd::Invalidate(BOOL)
{
    if (m_pWidget)
        m_pWidget->update();
}

void CWnd::UpdateWindow()
{
    // Paints before returning, unlike Invalidate, which only schedules a paint that Qt may merge
    // with others.
    if (m_pWidget)
        m_pWidget->repaint();
}

void CWnd::SetWindowText(const QString& text)
{
    if (m_pWidget)
        m_pWidget->setWindowTitle(text);
}

QString CWnd::GetWindowText() const
{
    return m_pWidget ? m_pWidget->windowTitle() : QString();
}

void CWnd::EnableWindow(BOOL enable)
{
    if (m_pWidget)
        m_pWidget->setEnabled(enable != FALSE);
}

BOOL CWnd::IsWindowEnabled() const
{
    // Also FALSE when a parent widget is disabled, whatever EnableWindow last set here.
    return (m_pWidget && m_pWidget->isEnabled()) ? TRUE : FALSE;
}

void CWnd::SetFocus()
{
    if (m_pWidget)
        m_pWidget->setFocus();
}

void CWnd::SetCapture()
{
    // The former holder lets go first, so its widget does not keep the grab while g_capture names
    // another window.
    if (g_capture && g_capture != this)
        ReleaseCapture();
    g_capture = this;
    // A hidden widget cannot hold the pointer; the capture is still
    // recorded so that its release pairs up.
    if (m_pWidget && m_pWidget->isVisible())
        m_pWidget->grabMouse();
}

CWnd* CWnd::GetCapture()
{
    return g_capture;
}

BOOL ReleaseCapture()
{
    CWnd* held = g_capture;
    // The record is cleared whether or not a widget grab exists, since SetCapture also records
    // hidden windows. The grabber is compared first, so that a grab held by some other widget is
    // left alone.
    g_capture = nullptr;
    QWidget* w = held ? held->GetWidget() : nullptr;
    if (w && QWidget::mouseGrabber() == w)
        w->releaseMouse();
    return held != nullptr;
}

CWnd* CWnd::GetDlgItem(UINT id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CWnd::AddControl(UINT id, CWnd* control)
{
    // The map holds a plain pointer; the control removes itself in its DestroyWindow, using the id
    // it was created with.
    m_controls[id] = control;
}

void CWnd::SetDlgItemText(UINT id, const QString& text)
{
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

QString CWnd::GetDlgItemText(UINT id) const
{
    CWnd* c = GetDlgItem(id);
    return c ? c->GetWindowText() : QString();
}

void CWnd::OnPaint(CDC&) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnWindowMoved(int, int) {}

BOOL CWnd::ExchangeData(BOOL)
{
    return TRUE;
}
void CWnd::OnTimer(UINT) {}

BOOL CWnd::OnCommand(UINT id)
{
    auto it = m_commands.find(id);
    if (it == m_commands.end())
        return FALSE;
    // TRUE says only that a handler was mapped and has run; through WindowProc it becomes the
    // result of WM_COMMAND.
    it->second();
    return TRUE;
}

void CWnd::OnClose()
{
    // The widget hook has already refused Qt's close event, so this call is what ends the window.
    // An override that leaves it out keeps the window open.
    DestroyWindow();
}

void CWnd::OnDestroy() {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnMButtonDown(UINT, CPoint) {}
void CWnd::OnMButtonUp(UINT, CPoint) {}
// FALSE lets the hooked widget pass the key on to Qt's own handling.
BOOL CWnd::OnKeyDown(UINT, UINT, UINT) { return FALSE; }
