#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

#include "support/FakeInstrument.h"
#include "totalstation/T2Radio.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

// A FakeInstrument behind a loopback TCP port, as the instrument's local
// service on the controller: each connection in turn is relayed both ways to
// the instrument's terminal. The port is a free one the kernel picked.
class LoopbackInstrument
{
public:
    explicit LoopbackInstrument(FakeInstrument& instrument)
    {
        m_terminal = ::open(instrument.Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (m_terminal >= 0) {
            termios t{};
            ::tcgetattr(m_terminal, &t);
            cfmakeraw(&t);
            ::tcsetattr(m_terminal, TCSANOW, &t);
        }
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_listener, 4) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        m_run = true;
        m_thread = std::thread([this] { loop(); });
    }
    ~LoopbackInstrument()
    {
        m_run = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_peer >= 0)
            ::close(m_peer);
        ::close(m_listener);
        if (m_terminal >= 0)
            ::close(m_terminal);
    }
    LoopbackInstrument(const LoopbackInstrument&) = delete;
    LoopbackInstrument& operator=(const LoopbackInstrument&) = delete;

    // 0 when no port could be had.
    int Port() const { return m_port; }
    int Connections() const { return m_connections; }
    // The service drops the connection it holds, as one that goes away; any
    // thread may ask.
    void HangUp() { m_hangUp = true; }

private:
    void loop()
    {
        char buf[512];
        while (m_run) {
            if (m_hangUp.exchange(false) && m_peer >= 0) {
                ::close(m_peer);
                m_peer = -1;
            }
            pollfd p[2] = {{m_peer >= 0 ? m_peer : m_listener, POLLIN, 0}, {m_terminal, POLLIN, 0}};
            if (::poll(p, m_peer >= 0 ? 2 : 1, 20) <= 0)
                continue;
            if (m_peer < 0) {
                if (p[0].revents & POLLIN) {
                    m_peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (m_peer >= 0)
                        ++m_connections;
                }
                continue;
            }
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(m_peer, buf, sizeof buf, 0);
                if (n <= 0) {
                    ::close(m_peer);
                    m_peer = -1;
                    continue;
                }
                ssize_t w = ::write(m_terminal, buf, size_t(n));
                (void)w;
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::read(m_terminal, buf, sizeof buf);
                if (n > 0)
                    ::send(m_peer, buf, size_t(n), MSG_NOSIGNAL);
            }
        }
    }

    int m_terminal = -1;
    int m_listener = -1;
    int m_peer = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_run{false};
    std::atomic<bool> m_hangUp{false};
    std::thread m_thread;
};

// A scripted instrument started behind its loopback service, the driver's
// local link pointed at it (T2Hardware::LocalPort; the caller restores it).
struct ScriptedLocalService
{
    FakeInstrument inst{"\n"};
    std::unique_ptr<LoopbackInstrument> service;

    explicit ScriptedLocalService(FakeInstrument::Script script)
    {
        inst.SetScript(std::move(script));
        inst.Start();
        service = std::make_unique<LoopbackInstrument>(inst);
        T2Hardware::LocalPort = service->Port();
    }
    int Port() const { return service->Port(); }
    int Connections() const { return service->Connections(); }
};
