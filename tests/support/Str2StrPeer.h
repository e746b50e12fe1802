#pragma once
// RTKLIB's str2str as an NTRIP caster for the correction-link tests: the
// process (ended by its own id), its arguments and the feeder that gives it
// a file to serve.

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "support/FakeCaster.h"

namespace str2str {

// A process of ours, ended by its own id when the test is done.
class Peer
{
public:
    Peer(const QString& program, const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, args);
        m_process.waitForStarted(5000);
    }
    ~Peer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool Running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// The input side of a str2str caster: str2str connects to it as a TCP client
// and is fed the bytes. Bytes a caster gets before its client subscribes are
// dropped, so single 'P' bytes go first until the receiver hears one.
// str2str reconnects its input after a quiet spell; the bytes go out once.
// The sink is where the bytes arrive (a PtySink, a socket): WaitFor, Data.
template <class Sink> FakeCaster::Session feeder(const QByteArray& bytes, Sink& sink)
{
    auto fed = std::make_shared<std::atomic<bool>>(false);
    return [bytes, &sink, fed](FakeCaster::Link& k, const QByteArray&) {
        if (!fed->load()) {
            while (!sink.WaitFor(1, 100))
                if (!k.Send("P"))
                    return;
            if (fed->exchange(true))
                return;
            // One block at a time, as a reference station sends them: a
            // caster drops a client that cannot take a burst at once.
            const qsizetype base = sink.Data().size();
            for (qsizetype at = 0; at < bytes.size(); at += 1000)
                if (!k.Send(bytes.mid(at, 1000)) ||
                    !sink.WaitFor(base + std::min<qsizetype>(at + 1000, bytes.size()), 5000))
                    return;
        }
        k.ReadUntilClosed(30000);
    };
}

// The same for a stream that must reach the rover in whole messages: the
// blocks go one at a time, each once the one before it has arrived.
template <class Sink> FakeCaster::Session blockFeeder(const QList<QByteArray>& blocks, Sink& sink)
{
    auto fed = std::make_shared<std::atomic<bool>>(false);
    return [blocks, &sink, fed](FakeCaster::Link& k, const QByteArray&) {
        if (!fed->load()) {
            while (!sink.WaitFor(1, 100))
                if (!k.Send("P"))
                    return;
            if (fed->exchange(true))
                return;
            qsizetype expected = sink.Data().size();
            for (const QByteArray& block : blocks) {
                expected += block.size();
                if (!k.Send(block) || !sink.WaitFor(expected, 5000))
                    return;
            }
        }
        k.ReadUntilClosed(30000);
    };
}

// An RTCM 3 stream cut into blocks of whole messages, at most about size
// bytes each; bytes that are no message go with the block before them.
inline QList<QByteArray> rtcm3Blocks(const QByteArray& stream, qsizetype size)
{
    QList<QByteArray> out;
    QByteArray block;
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype n = 1;
        if (static_cast<unsigned char>(stream[at]) == 0xD3 && at + 3 <= stream.size())
            n = std::min<qsizetype>(stream.size() - at,
                                    6 + (((static_cast<unsigned char>(stream[at + 1]) & 3) << 8) |
                                         static_cast<unsigned char>(stream[at + 2])));
        if (n > 1 && !block.isEmpty() && block.size() + n > size) {
            out.append(block);
            block.clear();
        }
        block += stream.mid(at, n);
        at += n;
    }
    if (!block.isEmpty())
        out.append(block);
    return out;
}

// A caster on outPort serving mount to user with password, fed from inPort.
inline QStringList casterArgs(int inPort, int outPort, const QString& user, const QString& password,
                              const QString& mount)
{
    return {QStringLiteral("-in"), QStringLiteral("tcpcli://127.0.0.1:%1").arg(inPort), QStringLiteral("-out"),
            QStringLiteral("ntripc://%1:%2@:%3/%4").arg(user, password).arg(outPort).arg(mount), QStringLiteral("-r"),
            QStringLiteral("100")};
}

inline QStringList casterArgs(int inPort, int outPort)
{
    return casterArgs(inPort, outPort, QStringLiteral("user"), QStringLiteral("pass"), QStringLiteral("MNT"));
}

// A caster on a free port serving bytes, fed into the sink (as feeder) once
// str2str has subscribed.
template <class Sink> class FedCaster
{
public:
    FedCaster(const QByteArray& bytes, Sink& sink) : FedCaster(feeder(bytes, sink)) {}
    FedCaster(const QList<QByteArray>& blocks, Sink& sink) : FedCaster(blockFeeder(blocks, sink))
    {
    }

private:
    explicit FedCaster(FakeCaster::Session session) : m_input(std::move(session), 0)
    {
        FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
        m_port = probe.Port();
        probe.Stop();
        m_peer = std::make_unique<Peer>(QStringLiteral("str2str"), casterArgs(m_input.Port(), m_port));
    }

public:
    bool Running() const { return m_peer->Running(); }
    int Port() const { return m_port; }

private:
    FakeCaster m_input;
    int m_port = 0;
    std::unique_ptr<Peer> m_peer;
};

// A rover on the controller's internet link to that caster's MNT (RTCM 3).
inline void UseCaster(structProfileG2& p, int port)
{
    p.Correction.Mode = 1024;
    p.Correction.Message = 2;
    p.Internet.Mode = 8;
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = std::uint16_t(port);
    std::strcpy(p.NTRIP.Username, "user");
    std::strcpy(p.NTRIP.Password, "pass");
}

// str2str may still be starting: the link start is asked again, as a user
// would, for up to 20 s. The last result.
template <class Start> int StartWhileCasterStarts(G2Internet& link, Start start)
{
    link.Timing.RetryPause = 100;
    link.Timing.ConnectWait = 15000;
    int started = 0;
    QElapsedTimer clock;
    clock.start();
    while (started != 1 && clock.elapsed() < 20000)
        started = start();
    return started;
}

// The table the controller itself fetches from a caster on port, asked
// again for up to 20 s while str2str starts: 1 once read.
inline int FetchTable(int port, G2DataNTRIPSourcetable* table)
{
    G2Internet own;
    own.Timing.RetryPause = 100;
    int fetched = 0;
    QElapsedTimer clock;
    clock.start();
    while (fetched != 1 && clock.elapsed() < 20000)
        fetched = own.GetSourcetable("127.0.0.1", port, table);
    return fetched;
}

// A caster on a free port serving one short RTCM stream, and the source
// table the controller itself fetches from it.
class ServingCaster
{
public:
    ServingCaster() : m_caster(QByteArray("\xD3\x00\x00\x47\xEA\x4B", 6), m_sink) {}
    bool Running() const { return m_caster.Running(); }
    int Port() const { return m_caster.Port(); }
    // 1 once the table was read; str2str may still be starting.
    int FetchOwn(G2DataNTRIPSourcetable* table) { return FetchTable(Port(), table); }

private:
    PtySink m_sink;
    FedCaster<PtySink> m_caster;
};

// A caster's whole source-table answer as it sends it (for a receiver's
// modem that relays it), asked for with a plain request; empty when it did
// not answer.
inline QByteArray RawSourcetable(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray got;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const QByteArray request = "GET / HTTP/1.0\r\nUser-Agent: NTRIP test\r\n\r\n";
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            pollfd p{fd, POLLIN, 0};
            char buf[4096];
            while (!got.contains("ENDSOURCETABLE") && ::poll(&p, 1, 5000) > 0) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                got.append(buf, n);
            }
        }
    }
    ::close(fd);
    return got;
}

// The table as a receiver's modem relays it: every line ended by CR LF.
inline QByteArray AsRelayed(const QByteArray& table)
{
    QByteArray out = table;
    out.replace("\r\n", "\n");
    out.replace("\n", "\r\n");
    return out;
}

// What differs between two source tables, entry by entry; empty when alike.
inline QStringList TableDifferences(const G2DataNTRIPSourcetable& got, const G2DataNTRIPSourcetable& expected)
{
    if (got.GetCount() != expected.GetCount())
        return {QStringLiteral("%1 entries, not %2").arg(got.GetCount()).arg(expected.GetCount())};
    QStringList out;
    for (int i = 0; i < expected.GetCount(); ++i) {
        const G2DataNTRIPMountpoint* a = got.GetAt(i);
        const G2DataNTRIPMountpoint* e = expected.GetAt(i);
        if (a->m_Mountpoint != e->m_Mountpoint || a->m_Identifier != e->m_Identifier || a->m_Format != e->m_Format
            || a->m_FormatCode != e->m_FormatCode || a->m_Latitude != e->m_Latitude)
            out.append(QStringLiteral("entry %1: %2, not %3").arg(i).arg(a->m_Mountpoint, e->m_Mountpoint));
    }
    return out;
}

} // namespace str2str
