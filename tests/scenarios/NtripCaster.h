#pragma once
// An NTRIP caster on the loopback, as a reference network offers one:
// RTKLIB's str2str serving one mountpoint to one user, fed with a recorded
// RTCM 3 stream that plays over and over at about a reference station's
// rate. The caster can be stopped mid-stream and started again on the same
// port, as a caster that goes down and comes back.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "scenarios/Desktop.h"
#include "support/FakeCaster.h"
#include "support/Str2StrPeer.h"

namespace scenario {

class NtripCaster
{
public:
    NtripCaster(QByteArray corrections, QString user, QString password, QString mount)
        : m_corrections(std::move(corrections)), m_user(std::move(user)), m_password(std::move(password)),
          m_mount(std::move(mount)), m_feed(feeder(m_corrections), 0)
    {
    }

    // Starts the caster on a free port of the system's choosing; a port
    // another program took between the choice and the start is given up
    // for the next one.
    bool Start()
    {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (StartOn(freePort()))
                return true;
        return false;
    }
    // Starts it again where it was: the port the controller knows.
    bool Restart() { return StartOn(m_port); }
    // The caster goes down: its process ends (by its own id).
    void Stop() { m_peer.reset(); }
    bool Running() const { return m_peer && m_peer->Running(); }
    int Port() const { return m_port; }

    // The caster's source table lists the mountpoint: it serves.
    bool Serves() const
    {
        const QByteArray table = ask("GET / HTTP/1.0\r\nUser-Agent: NTRIP probe\r\n\r\n");
        return table.contains("SOURCETABLE 200 OK") && table.contains(';' + m_mount.toLatin1() + ';');
    }

private:
    static int freePort()
    {
        FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
        const int port = probe.Port();
        probe.Stop();
        return port;
    }

    bool StartOn(int port)
    {
        m_peer.reset();
        m_port = port;
        m_peer = std::make_unique<str2str::Peer>(
            QStringLiteral("str2str"), str2str::casterArgs(m_feed.Port(), port, m_user, m_password, m_mount));
        if (waitUntil([this] { return !Running() || Serves(); }, 15000) && Running())
            return true;
        m_peer.reset();
        return false;
    }

    // The caster's input: the recording in blocks of a reference station's
    // size, ten a second, from the start again at its end, until the caster
    // goes away.
    static FakeCaster::Session feeder(const QByteArray& bytes)
    {
        return [&bytes](FakeCaster::Link& k, const QByteArray&) {
            for (qsizetype at = 0;; at = (at + 1000) % bytes.size()) {
                if (!k.Send(bytes.mid(at, 1000)))
                    return;
                // The station's pace; a closed link ends the wait at once.
                k.ReadSome(100);
            }
        };
    }

    // One request to the caster and its whole answer.
    QByteArray ask(const QByteArray& request) const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return QByteArray();
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(m_port));
        QByteArray answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
            && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 2000) <= 0)
                    break;
                char buf[4096];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                answer.append(buf, n);
            }
        }
        ::close(fd);
        return answer;
    }

    QByteArray m_corrections;
    QString m_user, m_password, m_mount;
    FakeCaster m_feed;
    std::unique_ptr<str2str::Peer> m_peer;
    int m_port = 0;
};

} // namespace scenario
