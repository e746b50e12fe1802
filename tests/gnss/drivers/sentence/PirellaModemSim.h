#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "support/FakeCaster.h"

namespace pirellabench {

// The cellular modem behind a Pirella receiver's COM2: the "at*e2" module
// or a G24 or H24 one, answering AT commands as those modules do. The open
// commands connect a real TCP socket to the host and port they name; in
// data mode bytes pass both ways. While the receiver joins COM2 to the
// controller's port the modem's output goes to the driver, after that into
// the receiver (toReceiver).
class ModemSim
{
public:
    enum Kind { E2, G24, H24, Unnamed };
    explicit ModemSim(Kind kind) : m_kind(kind) {}
    ~ModemSim() { hangUp(); }
    ModemSim(const ModemSim&) = delete;
    ModemSim& operator=(const ModemSim&) = delete;

    // The driver's side of the pass-through: send writes to the driver.
    void attach(std::function<void(const QByteArray&)> send)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_send = std::move(send);
    }
    void through(bool on) { m_through = on; }
    // Signal quality the "+CSQ:" answer gives (99: none).
    void signal(int quality)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_signal = quality;
    }
    // The SIM asks for this PIN before it is ready (empty: ready at once).
    void simPin(const QByteArray& pin)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pin = QByteArray(pin.constData(), pin.size());
        m_unlocked = pin.isEmpty();
    }
    // Answers a command (by its start) with this instead.
    void answer(const QByteArray& commandStart, const QByteArray& reply)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_answers[QByteArray(commandStart.constData(), commandStart.size())] =
            QByteArray(reply.constData(), reply.size());
    }
    // Every command the modem read, in order, without its line end.
    QList<QByteArray> commands() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        QList<QByteArray> out;
        for (const QByteArray& c : m_commands)
            out.append(QByteArray(c.constData(), c.size()));
        return out;
    }
    int opened() const { return m_opened.load(); }
    // What reached the receiver from the socket once the pass-through closed.
    ByteSink toReceiver;

    // The receiver's frame responder: takes what the modem reads from the
    // front of pending and returns its answer.
    QByteArray take(QByteArray& pending)
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (pending.startsWith("SSSSSSSSSS") || (pending.size() < 10 && QByteArray(pending.size(), 'S') == pending))
            return {};
        if (pending.startsWith("+++")) {
            pending.remove(0, 3);
            m_commands.append("+++");
            m_data = false;
            return "\r\nOK\r\n";
        }
        if (m_data) {
            // The line that ends the pass-through is the receiver's, not the peer's.
            qsizetype cut = pending.indexOf("SSSSSSSSSS");
            if (cut < 0) {
                cut = pending.size();
                while (cut > 0 && pending.at(cut - 1) == 'S' && pending.size() - cut < 9)
                    --cut;
            }
            if (cut == 0)
                return {};
            const QByteArray out(pending.constData(), cut);
            pending.remove(0, cut);
            if (m_socket >= 0)
                [[maybe_unused]] const ssize_t n = ::send(m_socket, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
            return {};
        }
        const qsizetype cr = pending.indexOf('\r');
        if (cr < 0)
            return {};
        QByteArray command = pending.left(cr);
        qsizetype used = cr + 1;
        if (pending.size() > used && pending.at(used) == '\n')
            ++used;
        pending.remove(0, used);
        command = QByteArray(command.constData(), command.size());
        if (command.isEmpty())
            return {};
        m_commands.append(command);
        return reply(command);
    }

    void hangUp()
    {
        int fd;
        {
            std::lock_guard<std::mutex> g(m_lock);
            fd = m_socket;
            m_socket = -1;
        }
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        if (m_reader.joinable())
            m_reader.join();
        if (fd >= 0)
            ::close(fd);
    }

private:
    // Under m_lock.
    QByteArray reply(const QByteArray& c)
    {
        for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
            if (c.startsWith(it.key()))
                return it.value().isEmpty() ? QByteArray() : "\r\n" + it.value() + "\r\n";
        const QByteArray ok = "\r\nOK\r\n";
        if (c == "ate0" || c.startsWith("at*e2est") || c.startsWith("at*e2ips") || c.startsWith("at*e2ipa") ||
            c.startsWith("at+cgdcont") || c.startsWith("at*enad") || c == "at*e2ipc" || c.startsWith("at+mpauth") ||
            c == "at+mipclose=1" || c == "at+mipcall=0" || c == "at+mipcall=1,0")
            return ok;
        if (c.startsWith("at+cpin=")) {
            if (!m_pin.isEmpty() && c == "at+cpin=\"" + m_pin + "\"")
                m_unlocked = true;
            return ok;
        }
        if (c == "at+cpin?")
            return m_unlocked ? "\r\n+CPIN: READY\r\n\r\nOK\r\n" : "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n";
        if (c == "at+csq")
            return "\r\n+CSQ: " + QByteArray::number(m_signal) + ",99\r\n\r\nOK\r\n";
        if (c == "ati7") {
            static const char* const names[] = {"", "G24", "H24", "X99"};
            if (m_kind == E2)
                return "\r\nERROR\r\n";
            return "\r\nManufacturer: Moto\r\n" + QByteArray(names[m_kind]) + " OEM Module\r\n\r\nOK\r\n";
        }
        // The call and the sockets answer "OK" at once and their result later.
        if (c.startsWith("at+mipcall=1,\""))
            return "\r\nOK\r\n\r\n+MIPCALL: 10.64.7.9\r\n";
        if (c == "at+mipcall=1,1,1")
            return "\r\nOK\r\n\r\n+MIPCALL: 1,1,\"10.64.7.9\"\r\n";
        if (c.contains("\"0.0.0.0\""))
            return ok;
        if (c.startsWith("at*e2ipo=1,"))
            return open(c.mid(11)) ? "\r\nCONNECT\r\n" : "\r\nERROR\r\n";
        if (c.startsWith("at+mipodm=1,0,"))
            return open(c.mid(14)) ? "\r\nOK\r\n\r\n+MIPODM: 1,1\r\n" : "\r\nERROR\r\n";
        if (c.startsWith("at+mipopen=1,1,8001,"))
            return open(c.mid(20)) ? "\r\nOK\r\n\r\n+MIPOPEN: 1,1\r\n" : "\r\nERROR\r\n";
        return "\r\nERROR\r\n";
    }

    // "host",port,... : a socket to it and data mode. Under m_lock.
    bool open(const QByteArray& args)
    {
        const QList<QByteArray> f = args.split(',');
        if (f.size() < 2)
            return false;
        const QByteArray host = QByteArray(f[0]).replace('"', "");
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(f[1].toInt()));
        if (::inet_pton(AF_INET, host.constData(), &a.sin_addr) != 1 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return false;
        }
        if (m_reader.joinable()) {
            // The driver dials again: the old connection goes.
            ::shutdown(m_socket, SHUT_RDWR);
            m_lock.unlock();
            m_reader.join();
            m_lock.lock();
            ::close(m_socket);
        }
        m_socket = fd;
        ++m_opened;
        m_data = true;
        m_reader = std::thread([this, fd] { relay(fd); });
        return true;
    }

    void relay(int fd)
    {
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) < 0)
                return;
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            const QByteArray bytes(buf, int(n));
            std::function<void(const QByteArray&)> send;
            {
                std::lock_guard<std::mutex> g(m_lock);
                send = m_send;
            }
            if (m_through.load() && send)
                send(bytes);
            else
                toReceiver.Append(bytes);
        }
    }

    const Kind m_kind;
    mutable std::mutex m_lock;
    std::function<void(const QByteArray&)> m_send;
    std::atomic<bool> m_through{false};
    QMap<QByteArray, QByteArray> m_answers;
    QList<QByteArray> m_commands;
    QByteArray m_pin;
    bool m_unlocked = true;
    int m_signal = 21;
    bool m_data = false;
    int m_socket = -1;
    std::atomic<int> m_opened{0};
    std::thread m_reader;
};

} // namespace pirellabench
