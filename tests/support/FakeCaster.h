#pragma once

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

// A scripted NTRIP caster (or any TCP peer) on a loopback port. Each accepted
// connection runs the session on a thread of its own; Stop ends them all.
class FakeCaster
{
public:
    // One accepted connection as the session sees it.
    class Link
    {
    public:
        explicit Link(int fd) : m_fd(fd) {}
        // The request up to its empty line (recorded); empty on time-out or close.
        QByteArray ReadRequest(int ms = 5000)
        {
            QByteArray got;
            while (!got.contains("\r\n\r\n")) {
                const QByteArray more = ReadSome(ms);
                if (more.isEmpty())
                    return QByteArray();
                got += more;
            }
            return got;
        }
        // Whatever arrives next within ms; empty on time-out or close.
        QByteArray ReadSome(int ms = 5000)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return QByteArray();
            char buf[4096];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            return n > 0 ? QByteArray(buf, static_cast<int>(n)) : QByteArray();
        }
        // Bytes until the peer closes (or ms pass without any).
        QByteArray ReadUntilClosed(int ms = 5000)
        {
            QByteArray all;
            for (QByteArray more = ReadSome(ms); !more.isEmpty(); more = ReadSome(ms))
                all += more;
            return all;
        }
        bool Send(const QByteArray& bytes)
        {
            qsizetype done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::send(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                                         MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                done += n;
            }
            return true;
        }

    private:
        int m_fd;
    };
    using Session = std::function<void(Link&, const QByteArray& request)>;

    // reads 1: the session is given the request up to its empty line;
    // 0: it reads for itself (raw peers).
    explicit FakeCaster(Session session, int readsRequest = 1)
        : m_session(std::move(session)), m_readsRequest(readsRequest)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
            m_stopPipe[0] = m_stopPipe[1] = -1;
        m_accept = std::thread([this] { AcceptLoop(); });
    }
    ~FakeCaster() { Stop(); }
    FakeCaster(const FakeCaster&) = delete;
    FakeCaster& operator=(const FakeCaster&) = delete;

    int Port() const { return m_port; }
    QList<QByteArray> Requests() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_requests;
    }
    int Connections() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_connections;
    }
    // Waits until n connections have been accepted.
    bool WaitConnections(int n, int ms)
    {
        std::unique_lock<std::mutex> l(m_lock);
        return m_changed.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_connections >= n; });
    }
    void Stop()
    {
        if (m_stopPipe[1] >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], "x", 1);
        }
        if (m_accept.joinable())
            m_accept.join();
        {
            std::lock_guard<std::mutex> l(m_lock);
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : m_sessions)
            if (t.joinable())
                t.join();
        m_sessions.clear();
        for (int& fd : m_stopPipe)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
    }

private:
    void AcceptLoop()
    {
        for (;;) {
            pollfd p[2] = {{m_listen, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
                return;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            {
                std::lock_guard<std::mutex> l(m_lock);
                ++m_connections;
                m_open.push_back(fd);
            }
            m_changed.notify_all();
            m_sessions.emplace_back([this, fd] {
                Link link(fd);
                QByteArray request;
                if (m_readsRequest) {
                    request = link.ReadRequest();
                    std::lock_guard<std::mutex> l(m_lock);
                    m_requests << request;
                }
                m_changed.notify_all();
                if (!m_readsRequest || !request.isEmpty())
                    m_session(link, request);
                std::lock_guard<std::mutex> l(m_lock);
                std::erase(m_open, fd);
                ::close(fd);
            });
        }
    }

    Session m_session;
    int m_readsRequest;
    int m_listen = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_accept;
    std::vector<std::thread> m_sessions;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QList<QByteArray> m_requests;
    std::vector<int> m_open;
    int m_connections = 0;
};

// Bytes that arrive on another thread, kept for a test to wait on (the
// sink of str2str::feeder and the like).
class ByteSink
{
public:
    void Append(const QByteArray& bytes)
    {
        {
            // Appended byte by byte: into an empty array += would share the caller's buffer.
            std::lock_guard<std::mutex> l(m_lock);
            m_data.append(bytes.constData(), bytes.size());
        }
        m_grown.notify_all();
    }
    QByteArray Data() const
    {
        // A deep copy: a shared one would be detached by the next Append on
        // the other thread, inside Qt where the sanitizer cannot see it.
        std::lock_guard<std::mutex> l(m_lock);
        return QByteArray(m_data.constData(), m_data.size());
    }
    // Waits until at least n bytes have arrived.
    bool WaitFor(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> l(m_lock);
        return m_grown.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_data.size() >= n; });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_grown;
    QByteArray m_data;
};

// The receiver end of a forwarding port: a pseudo-terminal whose far side
// collects every byte written to it.
class PtySink
{
public:
    PtySink()
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == 0)
            m_path = QByteArray(name);
        if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
            m_stopPipe[0] = m_stopPipe[1] = -1;
        m_thread = std::thread([this] { Run(); });
    }
    ~PtySink()
    {
        [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], "x", 1);
        m_thread.join();
        for (int fd : {m_master, m_slave, m_stopPipe[0], m_stopPipe[1]})
            if (fd >= 0)
                ::close(fd);
    }
    PtySink(const PtySink&) = delete;
    PtySink& operator=(const PtySink&) = delete;

    QByteArray Path() const { return m_path; }
    int MasterFd() const { return m_master; }
    QByteArray Data() const { return m_sink.Data(); }
    // Waits until at least n bytes have arrived.
    bool WaitFor(qsizetype n, int ms) { return m_sink.WaitFor(n, ms); }

private:
    void Run()
    {
        char buf[4096];
        for (;;) {
            pollfd p[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
                return;
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            m_sink.Append(QByteArray(buf, static_cast<int>(n)));
        }
    }

    int m_master = -1;
    int m_slave = -1;
    int m_stopPipe[2] = {-1, -1};
    QByteArray m_path;
    std::thread m_thread;
    ByteSink m_sink;
};
