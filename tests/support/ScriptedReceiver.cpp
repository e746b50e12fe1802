#include "support/ScriptedReceiver.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
int baudOf(speed_t s)
{
    switch (s) {
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}
} // namespace

ScriptedReceiver::ScriptedReceiver()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
        m_name = name;
}

ScriptedReceiver::~ScriptedReceiver()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void ScriptedReceiver::script(const QByteArray& command, const QList<QByteArray>& replies)
{
    // Copies of their own, made and let go under the lock: nothing of the
    // caller's is shared with the receiver thread, which changes the script
    // as it answers.
    std::lock_guard<std::mutex> g(m_lock);
    QList<QByteArray> own;
    for (const QByteArray& r : replies)
        own.append(QByteArray(r.constData(), r.size()));
    m_script[QByteArray(command.constData(), command.size())] = std::move(own);
}

void ScriptedReceiver::answerFrames(std::function<QByteArray(QByteArray& pending)> responder)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_frames = std::move(responder);
}

void ScriptedReceiver::answerOthers(std::function<QByteArray(const QByteArray& line)> responder)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_others = std::move(responder);
}

void ScriptedReceiver::tap(std::function<void(bool, const QByteArray&)> observer)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_tap = std::move(observer);
}

void ScriptedReceiver::tapSent(const QByteArray& bytes)
{
    std::function<void(bool, const QByteArray&)> observer;
    {
        std::lock_guard<std::mutex> g(m_lock);
        observer = m_tap;
    }
    if (observer)
        observer(true, QByteArray(bytes.constData(), bytes.size()));
}

void ScriptedReceiver::send(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> g(m_writeLock);
    tapSent(bytes);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + at, size_t(bytes.size() - at));
        if (n <= 0)
            return;
        at += n;
    }
}

bool ScriptedReceiver::sendWithin(const QByteArray& bytes, int ms)
{
    std::lock_guard<std::mutex> g(m_writeLock);
    tapSent(bytes);
    // Non-blocking while this write runs; other writers wait on the lock.
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    qsizetype at = 0;
    while (at < bytes.size()) {
        pollfd p{m_master, POLLOUT, 0};
        if (::poll(&p, 1, ms) <= 0)
            break;
        const ssize_t n = ::write(m_master, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno != EAGAIN)
            break;
        if (n > 0)
            at += n;
    }
    ::fcntl(m_master, F_SETFL, flags);
    return at == bytes.size();
}

void ScriptedReceiver::start()
{
    m_thread = std::thread([this] { run(); });
}

void ScriptedReceiver::hangUp()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_master);
    m_master = -1;
    // Our slave stays open until we go: it holds the terminal's number, which
    // a test running beside us would otherwise get for its own receiver.
}

QList<QByteArray> ScriptedReceiver::received() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // Deep copies: a shared copy held here while the receiver appends would
    // detach inside Qt, where the thread sanitizer cannot see the counts.
    QList<QByteArray> copy;
    copy.reserve(m_received.size());
    for (const QByteArray& line : m_received)
        copy.append(QByteArray(line.constData(), line.size()));
    return copy;
}

QByteArray ScriptedReceiver::bytesReceived() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return QByteArray(m_bytes.constData(), m_bytes.size());
}

int ScriptedReceiver::timesReceived(const QByteArray& command) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_received.count(command));
}

int ScriptedReceiver::lineSpeed() const
{
    termios t{};
    if (tcgetattr(m_slave, &t) != 0)
        return 0;
    return baudOf(cfgetospeed(&t));
}

void ScriptedReceiver::run()
{
    QByteArray pending;
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.append(buf, n);
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_bytes.append(buf, n);
        }
        std::function<void(bool, const QByteArray&)> observer;
        {
            std::lock_guard<std::mutex> g(m_lock);
            observer = m_tap;
        }
        if (observer)
            observer(false, QByteArray(buf, int(n)));
        for (;;) {
            QByteArray reply;
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (!m_frames)
                    break;
                const qsizetype before = pending.size();
                reply = m_frames(pending);
                if (pending.size() == before)
                    break;
            }
            if (!reply.isEmpty())
                send(reply);
        }
        if (m_framesOnly.load())
            continue;
        qsizetype eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(eol).trimmed();
            pending.remove(0, eol + 1);
            QByteArray reply;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_received.append(line);
                if (lineSpeed() != m_listen.load())
                    continue;
                auto it = m_script.find(line);
                if (it == m_script.end() || it->isEmpty()) {
                    if (!m_others)
                        continue;
                    const QByteArray other = m_others(line);
                    if (other.isEmpty())
                        continue;
                    reply = QByteArray(other.constData(), other.size());
                } else {
                    // A deep copy: appending to a shared copy would detach it
                    // inside Qt, where the thread sanitizer cannot see the
                    // reference count, and report the script's own buffer.
                    const QByteArray next = it->size() > 1 ? it->takeFirst() : it->first();
                    reply = QByteArray(next.constData(), next.size());
                }
            }
            int switchTo = 0;
            if (reply.startsWith("@SWITCH ")) {
                switchTo = reply.mid(8).toInt();
                reply = "OK";
            }
            reply += "\r\n";
            send(reply);
            if (switchTo)
                m_listen = switchTo;
        }
    }
}
