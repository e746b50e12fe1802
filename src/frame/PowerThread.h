#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/mfc/Wnd.h"

class QAbstractEventDispatcher;

// The power notice the frame receives as WM_USER+2004 (wParam code, lParam flags).
constexpr UINT WM_QV_POWER_NOTIFY = WM_USER + 2004;
constexpr DWORD PBT_TRANSITION = 1;
constexpr DWORD PBT_RESUMESUSPEND = 2;
constexpr DWORD POWER_STATE_SUSPEND = 0x00200000;

struct PowerNotice
{
    DWORD code = 0;
    DWORD flags = 0;
};

// Where the power thread reads its notices. Open and Read run on the power
// thread; Stop may be called from any thread and makes a blocked Read fail.
class IPowerNoticeSource
{
public:
    virtual ~IPowerNoticeSource() = default;
    virtual bool Open() = 0;
    // Blocks until a notice arrives; false when the source is closed or stopped.
    virtual bool Read(PowerNotice* notice) = 0;
    virtual void Stop() = 0;
};

class CLogindSignalReceiver;

// The system's sleep and resume signals: logind's PrepareForSleep on the
// system bus. Going to sleep is a power transition to the suspend state,
// waking up a resume. Without a system bus or logind, Open fails.
class CLogindPowerSource : public IPowerNoticeSource
{
public:
    CLogindPowerSource();
    ~CLogindPowerSource() override;
    bool Open() override;
    bool Read(PowerNotice* notice) override;
    void Stop() override;

    // The notices a PrepareForSleep signal turns into.
    static PowerNotice NoticeForSleep(bool goingToSleep);

private:
    friend class CLogindSignalReceiver;
    void Push(const PowerNotice& notice);

    QString m_connectionName;
    bool m_connected = false;
    std::unique_ptr<CLogindSignalReceiver> m_receiver;
    std::mutex m_lock;
    std::deque<PowerNotice> m_queue;
    bool m_stopped = false;
    std::atomic<QAbstractEventDispatcher*> m_dispatcher{nullptr};
};

class CLogindSignalReceiver : public QObject
{
    Q_OBJECT
public:
    explicit CLogindSignalReceiver(CLogindPowerSource* source) : m_source(source) {}
public slots:
    void onPrepareForSleep(bool goingToSleep);

private:
    CLogindPowerSource* m_source;
};

// A source fed by hand: notices pushed from any thread are read in order.
class CQueuedPowerSource : public IPowerNoticeSource
{
public:
    explicit CQueuedPowerSource(bool openSucceeds = true) : m_openSucceeds(openSucceeds) {}
    bool Open() override { return m_openSucceeds; }
    bool Read(PowerNotice* notice) override;
    void Stop() override;
    void Push(const PowerNotice& notice);
    // Makes the next Read fail once the queued notices are read.
    void Close();

private:
    bool m_openSucceeds;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<PowerNotice> m_queue;
    bool m_closed = false;
};

using PowerSourceFactory = std::function<std::unique_ptr<IPowerNoticeSource>()>;

// The power thread: opens its source and posts each notice it reads to the
// target window. It ends quietly when the source cannot be opened or a read
// fails; the program runs on without suspend and resume handling.
class CPowerThread
{
public:
    CPowerThread() = default;
    ~CPowerThread();
    CPowerThread(const CPowerThread&) = delete;
    CPowerThread& operator=(const CPowerThread&) = delete;

    // False when it runs already.
    bool Start(HWND target, PowerSourceFactory factory);
    // Stops the source and waits for the thread.
    void Stop();
    bool IsStarted() const { return m_thread.joinable(); }
    // True once the thread has ended by itself or been stopped.
    bool HasEnded() const { return m_ended.load(); }
    int NoticesPosted() const { return m_posted.load(); }

private:
    void Run(HWND target, PowerSourceFactory factory);

    std::thread m_thread;
    std::mutex m_lock;
    IPowerNoticeSource* m_source = nullptr; // owned by the thread
    bool m_stopRequested = false;
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_posted{0};
};
