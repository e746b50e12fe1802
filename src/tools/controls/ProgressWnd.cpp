#include "tools/controls/ProgressWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "platform/mfc/App.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/WidgetHooks.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"

namespace {

bool OnUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The window: Escape cancels like the button, closing it only hides it.
class ProgressWidget : public QWidget, public CWndHookTarget
{
public:
    ProgressWidget(CProgressWnd* owner, QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_owner(owner) {}
    void Detach() override { m_owner = nullptr; }
    CProgressWnd* owner() const { return m_owner; }
    bool escapeCancels = true;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && m_owner && escapeCancels) {
            m_owner->Cancel();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (m_owner && escapeCancels)
            m_owner->Cancel();
    }

private:
    CProgressWnd* m_owner;
};

} // namespace

CProgressWnd::CProgressWnd(CWnd* parent, const QString& title, BOOL smooth, BOOL withCancel)
{
    Create(parent, title, smooth, withCancel);
}

CProgressWnd::~CProgressWnd()
{
    DestroyWindow();
}

BOOL CProgressWnd::Create(CWnd* parent, const QString& title, BOOL smooth, BOOL withCancel)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_title = title;
        m_smooth = smooth != FALSE;
        m_withCancel = withCancel != FALSE;
    }
    // Its text is in the scaled application font: the box scales with it.
    const CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    const int w = dpi ? dpi->ScaleX(260) : 260;
    const int h = dpi ? dpi->ScaleY(110) : 110;
    if (!CWnd::Create(parent, CRect(0, 0, w, h)))
        return FALSE;
    Refresh();
    Show();
    return TRUE;
}

QWidget* CProgressWnd::CreateWidget(QWidget* parent)
{
    // Without a screen (command-line runs) or off the UI thread there is no
    // window; the position, text and cancel state still work.
    if (!OnUiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // A window of its own over the parent, never a child inside it.
    auto* w = new ProgressWidget(this, parent ? parent->window() : nullptr);
    auto* layout = new QVBoxLayout(w);
    m_textLabel = new QLabel(w);
    m_textLabel->setWordWrap(true);
    m_bar = new QProgressBar(w);
    m_bar->setTextVisible(false);
    layout->addWidget(m_textLabel);
    layout->addWidget(m_bar);
    m_cancel = new QPushButton(QObject::tr("Cancel"), w);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    QObject::connect(m_cancel, &QPushButton::clicked, w, [this] { Cancel(); });
    return w;
}

BOOL CProgressWnd::DestroyWindow()
{
    m_textLabel = nullptr;
    m_bar = nullptr;
    m_cancel = nullptr;
    return CWnd::DestroyWindow();
}

void CProgressWnd::Refresh()
{
    m_refreshQueued.store(false);
    QWidget* w = GetWidget();
    if (!w || !m_bar)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    w->setWindowTitle(m_title);
    const bool newText = m_textLabel->text() != m_text;
    m_textLabel->setText(m_text);
    m_textLabel->setVisible(!m_text.isEmpty());
    // A longer text than the window was sized for ("Locking onto the
    // prism..." after a short first one) makes it larger, not cut.
    if (newText && w->isVisible() && !m_text.isEmpty()) {
        const int width = m_textLabel->width();
        const bool cut = m_textLabel->heightForWidth(width) > m_textLabel->height()
                         || m_textLabel->minimumSizeHint().width() > width;
        if (cut)
            // The widget may outlive this window by a turn of the loop.
            QMetaObject::invokeMethod(
                w,
                [pw = static_cast<ProgressWidget*>(w)] {
                    if (CProgressWnd* owner = pw->owner())
                        owner->PlaceOverParent();
                },
                Qt::QueuedConnection);
    }
    m_bar->setRange(m_lower, qMax(m_lower, m_upper));
    m_bar->setValue(m_pos);
    m_cancel->setText(m_cancelText.isEmpty() ? QObject::tr("Cancel") : m_cancelText);
    m_cancel->setVisible(m_withCancel);
    static_cast<ProgressWidget*>(w)->escapeCancels = m_withCancel && m_escapeCancels;
}

void CProgressWnd::RequestRefresh()
{
    if (OnUiThread()) {
        Refresh();
        return;
    }
    // One queued refresh at a time: a fast worker does not flood the queue.
    if (m_refreshQueued.exchange(true))
        return;
    // The widget outlives its window by a turn of the event loop: a refresh
    // queued before the window went finds the widget detached and does
    // nothing.
    if (auto* w = static_cast<ProgressWidget*>(GetWidget()))
        QMetaObject::invokeMethod(
            w,
            [this, w] {
                if (w->owner() == this)
                    Refresh();
            },
            Qt::QueuedConnection);
}

void CProgressWnd::SetTitle(const QString& title)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_title = title;
    }
    RequestRefresh();
}

QString CProgressWnd::GetTitle() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_title;
}

void CProgressWnd::SetText(const QString& text)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_text = text;
    }
    RequestRefresh();
}

QString CProgressWnd::GetText() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_text;
}

void CProgressWnd::SetCancelText(const QString& text)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_cancelText = text;
    }
    RequestRefresh();
}

QString CProgressWnd::GetCancelText() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_cancelText;
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_lower = lower;
        m_upper = qMax(lower, upper);
        m_step = step;
        m_pos = qBound(m_lower, m_pos, m_upper);
    }
    RequestRefresh();
}

void CProgressWnd::GetRange(int* lower, int* upper) const
{
    std::lock_guard<std::mutex> g(m_lock);
    if (lower)
        *lower = m_lower;
    if (upper)
        *upper = m_upper;
}

int CProgressWnd::SetPos(int pos)
{
    int old;
    {
        std::lock_guard<std::mutex> g(m_lock);
        old = m_pos;
        m_pos = qBound(m_lower, pos, m_upper);
    }
    RequestRefresh();
    return old;
}

int CProgressWnd::OffsetPos(int delta)
{
    int old;
    {
        std::lock_guard<std::mutex> g(m_lock);
        old = m_pos;
        m_pos = int(std::clamp<qint64>(qint64(m_pos) + delta, m_lower, m_upper));
    }
    RequestRefresh();
    return old;
}

int CProgressWnd::SetStep(int step)
{
    std::lock_guard<std::mutex> g(m_lock);
    const int old = m_step;
    m_step = step;
    return old;
}

int CProgressWnd::StepIt()
{
    int pos;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Past the end it wraps to the start, as progress bars do.
        qint64 next = qint64(m_pos) + m_step;
        if (next > m_upper)
            next = m_lower + (next - m_upper - 1) % qMax<qint64>(1, qint64(m_upper) - m_lower + 1);
        m_pos = int(next);
        pos = m_pos;
    }
    RequestRefresh();
    return pos;
}

int CProgressWnd::GetPos() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_pos;
}

void CProgressWnd::Clear()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pos = m_lower;
        m_text.clear();
    }
    m_cancelled.store(false);
    RequestRefresh();
}

namespace {

// Centred over the area, and made smaller where the area is, so none of the
// window lies outside it.
QRect PlaceWithin(const QRect& area, QSize size)
{
    const QSize fitted = size.boundedTo(area.size());
    return QRect(area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

} // namespace

void CProgressWnd::PlaceOverParent()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    w->adjustSize();
    CWnd* main = AfxGetMainWnd();
    const QWidget* mainWidget = main ? main->GetWidget() : nullptr;
    const QWidget* over = w->parentWidget();
    QRect area = over ? over->frameGeometry() : QRect();
    if ((!over || over == mainWidget) && mainWidget && mainWidget->isVisible()) {
        // Over the main window's map, clear of its bars: a measurement's
        // window must leave the buttons that stop or follow it in sight.
        area = mainWidget->frameGeometry();
        const auto* frame = dynamic_cast<const CFrameWnd*>(main);
        const CView* view = frame ? frame->GetActiveView() : nullptr;
        if (const QWidget* map = view ? view->GetWidget() : nullptr; map && map->isVisible() && !map->rect().isEmpty())
            area = QRect(map->mapToGlobal(QPoint(0, 0)), map->size());
    }
    if (!area.isValid())
        return;
    const QRect placed = PlaceWithin(area, w->size());
    if (placed.size() != w->size())
        w->resize(placed.size());
    w->move(placed.topLeft());
}

void CProgressWnd::Show()
{
    if (!OnUiThread()) {
        if (QWidget* w = GetWidget())
            QMetaObject::invokeMethod(w, [this] { Show(); }, Qt::QueuedConnection);
        return;
    }
    Refresh();
    PlaceOverParent();
    ShowWindow(SW_SHOW);
    if (QWidget* w = GetWidget())
        w->raise();
}

void CProgressWnd::Hide()
{
    if (!OnUiThread()) {
        if (QWidget* w = GetWidget())
            QMetaObject::invokeMethod(w, [this] { Hide(); }, Qt::QueuedConnection);
        return;
    }
    ShowWindow(SW_HIDE);
}

BOOL CProgressWnd::PeekAndPump(BOOL cancelOnEscape)
{
    m_escapeCancels = cancelOnEscape != FALSE;
    if (OnUiThread()) {
        Refresh();
        // Input still reaches the cancel button; other windows of the
        // program keep their input until the job ends.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return m_cancelled.load() ? TRUE : FALSE;
}
