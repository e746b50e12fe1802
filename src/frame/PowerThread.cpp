#include "frame/PowerThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>

namespace {
const char* const kLogindService = "org.freedesktop.login1";
const char* const kLogindPath = "/org/freedesktop/login1";
const char* const kLogindManager = "org.freedesktop.login1.Manager";
std::atomic<int> g_connectionSerial{0};
} // namespace

void CLogindSignalReceiver::onPrepareForSleep(bool goingToSleep)
{
    m_source->Push(CLogindPowerSource::NoticeForSleep(goingToSleep));
}

CLogindPowerSource::CLogindPowerSource() = default;

CLogindPowerSource::~CLogindPowerSource()
{
    m_receiver.reset();
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

PowerNotice CLogindPowerSource::NoticeForSleep(bool goingToSleep)
{
    if (goingToSleep)
        return {PBT_TRANSITION, POWER_STATE_SUSPEND};
    return {PBT_RESUMESUSPEND, 0};
}

bool CLogindPowerSource::Open()
{
    if (!QCoreApplication::instance())
        return false;
    // The thread's event loop delivers the bus signals; make sure it has one.
    QEventLoop ensureDispatcher;
    m_dispatcher.store(QAbstractEventDispatcher::instance());
    // A connection of our own, so that the signals come to this thread.
    m_connectionName = QStringLiteral("qv-power-%1").arg(++g_connectionSerial);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_connectionName);
    m_connected = true;
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* iface = bus.interface();
    if (!iface || !iface->isServiceRegistered(QString::fromLatin1(kLogindService)).value())
        return false;
    m_receiver = std::make_unique<CLogindSignalReceiver>(this);
    return bus.connect(QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
                       QString::fromLatin1(kLogindManager), QStringLiteral("PrepareForSleep"), m_receiver.get(),
                       SLOT(onPrepareForSleep(bool)));
}

void CLogindPowerSource::Push(const PowerNotice& notice)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_queue.push_back(notice);
}

bool CLogindPowerSource::Read(PowerNotice* notice)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_stopped)
                return false;
            if (!m_queue.empty()) {
                *notice = m_queue.front();
                m_queue.pop_front();
                return true;
            }
        }
        QAbstractEventDispatcher* d = m_dispatcher.load();
        if (!d)
            return false;
        d->processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void CLogindPowerSource::Stop()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stopped = true;
    }
    if (QAbstractEventDispatcher* d = m_dispatcher.load())
        d->wakeUp();
}

bool CQueuedPowerSource::Read(PowerNotice* notice)
{
    std::unique_lock<std::mutex> g(m_lock);
    m_cv.wait(g, [this] { return m_closed || !m_queue.empty(); });
    if (m_queue.empty())
        return false;
    *notice = m_queue.front();
    m_queue.pop_front();
    return true;
}

void CQueuedPowerSource::Stop()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_closed = true;
        m_queue.clear();
    }
    m_cv.notify_all();
}

void CQueuedPowerSource::Push(const PowerNotice& notice)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_queue.push_back(notice);
    }
    m_cv.notify_all();
}

void CQueuedPowerSource::Close()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_closed = true;
    }
    m_cv.notify_all();
}

CPowerThread::~CPowerThread()
{
    Stop();
}

bool CPowerThread::Start(HWND target, PowerSourceFactory factory)
{
    if (m_thread.joinable() || !factory)
        return false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stopRequested = false;
    }
    m_ended = false;
    m_thread = std::thread(&CPowerThread::Run, this, target, std::move(factory));
    return true;
}

void CPowerThread::Run(HWND target, PowerSourceFactory factory)
{
    std::unique_ptr<IPowerNoticeSource> source = factory();
    if (source) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_source = m_stopRequested ? nullptr : source.get();
        }
        if (m_source && source->Open()) {
            PowerNotice notice;
            while (source->Read(&notice)) {
                if (::PostMessage(target, WM_QV_POWER_NOTIFY, WPARAM(notice.code), LPARAM(notice.flags)))
                    ++m_posted;
            }
        }
        std::lock_guard<std::mutex> g(m_lock);
        m_source = nullptr;
    }
    // The source goes on this thread, where its bus connection lives.
    source.reset();
    m_ended = true;
}

void CPowerThread::Stop()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stopRequested = true;
        if (m_source)
            m_source->Stop();
    }
    if (m_thread.joinable())
        m_thread.join();
    m_ended = true;
}
