#include "view/NDCView.h"

#include "view/DoublePrecision.h"
#include "view/NDCColours.h"
#include "view/NDCModel.h"

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "platform/win/WinBase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>

namespace {
std::atomic<int> g_ready{0};
std::atomic<NDCView*> g_mainView{nullptr};
} // namespace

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
}

NDCView* NDCView::GetMainView()
{
    return g_mainView;
}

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

double NDCView::SelectionProximity(double scaled15)
{
    double p = scaled15;
    while (p >= 1)
        p /= 10;
    return p + 0.5;
}

NDCView::NDCView(NDCModel* model, QWidget* window)
    : HBaseView(model, QStringLiteral("?project"), QStringLiteral("msw"), QString(), window), m_ndcModel(model)
{
    SetSmoothTransition(false);
}

NDCView::~NDCView()
{
    SetSelection(nullptr);
    if (m_errorHandler)
        hk::UnDefineErrorHandler(m_errorHandler);
    if (g_mainView == this)
        g_mainView = nullptr;
    if (m_ndcModel && m_ndcModel->GetSceneKey() == GetSceneKey())
        m_ndcModel->SetSceneKey(hk::InvalidKey);
}

void NDCView::Init()
{
    // pending: the map view's custom draw callbacks are not built.
    if (!m_errorHandler)
        m_errorHandler = hk::DefineErrorHandler(
            [](int category, int specific, int severity, const QStringList& messages, const QStringList&) {
                OnGraphicsError(category, specific, severity, messages.join(QLatin1Char(' ')));
            });
    LoadColourMap(1);
    HBaseView::Init();
    m_selectionSet = std::make_unique<HSelectionSet>(this);
    m_selectionSet->Init();
    SetSelection(m_selectionSet.get());
    hk::DefineSystemOptions(QStringLiteral("font directory = windows"));

    const int scheme = m_ndcModel ? m_ndcModel->GetMapColourScheme() : 1;
    const int background = scheme == 2 ? 255 : 0;
    const int text = scheme == 2 ? 0 : 255;

    hk::OpenSegmentByKey(GetViewKey());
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
    m_workareaKey = hk::OpenSegment(QStringLiteral("workarea"));
    hk::CloseSegment();
    // pending: the overlay segments (staking arrow, north arrow, scale bar) are the map view's, not built yet
    m_hudKey = hk::OpenSegment(QStringLiteral("hud"));
    hk::SetHandedness(QStringLiteral("left"));
    hk::SetCameraByVolume(QStringLiteral("stretched"), -1, 1, -1, 1);
    hk::SetSelectability(QStringLiteral("everything=off"));
    hk::SetVisibility(QStringLiteral("text=on,faces=on,lines=on,edges=on,markers=on,images=on"));
    hk::StyleSegment(QStringLiteral("?style library/hudfont"));
    hk::SetColorByIndex(QStringLiteral("text"), text);
    hk::SetColorByIndex(QStringLiteral("geometry"), text);
    hk::CloseSegment();
    hk::CloseSegment();

    hk::OpenSegmentByKey(GetWindowspaceKey());
    hk::SetColorByIndex(QStringLiteral("geometry"), scheme == 2 ? 5 : 2);
    hk::SetMarkerSymbol(QStringLiteral("+"));
    hk::CloseSegment();

    m_sectionKey = hk::OpenSegment(QStringLiteral("?include library/section"));
    hk::StyleSegment(QStringLiteral("?style library/mapfont"));
    hk::SetColorByIndex(QStringLiteral("geometry"), 5);
    hk::CloseSegment();

    SetAxisMode(0);
    if (m_ndcModel && hk::IsValidKey(m_ndcModel->GetModelKey())) {
        hk::OpenSegmentByKey(m_ndcModel->GetModelKey());
        hk::UnSetRenderingOptions(); // model colour mode 1: no colour lock
        hk::CloseSegment();
    }
}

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
    if (!IsReady())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The scene and the widget belong to the UI thread: a worker's request
        // is handed over there rather than drawn here.
        NDCView* self = this;
        QMetaObject::invokeMethod(
            app,
            [self, flags] {
                if (NDCView::GetMainView() == self)
                    self->SafeUpdate(flags);
            },
            Qt::QueuedConnection);
        return;
    }
    std::unique_lock<std::recursive_timed_mutex> lock(m_updateMutex, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(10)))
        return; // skipped, not queued: the next redraw shows the current state
    RedrawAll(flags);
}

void NDCView::RedrawAll(int flags)
{
    ++m_redraws;
    hk::UpdateOptionByKey(GetViewKey(), QStringLiteral("redraw everything"));
    // pending: scale bar, design-data labels, stake bar refresh and the
    // window texts of the map view are not built; the scene itself is drawn.
    (void)flags;
    Update();
}

void NDCView::RedrawSegment(hk::Key key)
{
    hk::UpdateOptionByKey(hk::IsValidKey(key) ? key : hk::KeyOfSegment(QStringLiteral("/")),
                          QStringLiteral("redraw everything"));
    SafeUpdate(0);
}

void NDCView::SetMarkersSelectable(int on)
{
    if (!m_ndcModel || !hk::IsValidKey(m_ndcModel->GetModelKey()))
        return;
    hk::OpenSegmentByKey(m_ndcModel->GetModelKey());
    hk::SetSelectability(on == 1 ? QStringLiteral("markers=on") : QStringLiteral("markers=off"));
    hk::CloseSegment();
}

void NDCView::SetLinesSelectable(int on)
{
    if (!m_ndcModel || !hk::IsValidKey(m_ndcModel->GetModelKey()))
        return;
    hk::OpenSegmentByKey(m_ndcModel->GetModelKey());
    hk::SetSelectability(on == 1 ? QStringLiteral("lines=on") : QStringLiteral("lines=off"));
    hk::CloseSegment();
}

NDCRedrawGuard::NDCRedrawGuard()
{
    savedReady = NDCView::IsReady();
    NDCView::SetReady(0);
    cancel = 0;
}

NDCRedrawGuard::~NDCRedrawGuard()
{
    NDCView::SetReady(savedReady);
    if (savedReady == 1 && NDCView::GetMainView() && cancel == 0)
        NDCView::GetMainView()->SafeUpdate(1);
}
