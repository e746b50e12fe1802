/*
 * Finds which user owns the far end of a local TCP connection by reading the connection's two
 * addresses and looking for the socket that has them the other way round. The kernel's socket
 * diagnostics are asked first; if they give no answer, the text table under /proc/net is searched
 * for the same pair. A separate lookup turns a user name into an id, which a caller can compare
 * with the owner found.
 */
#include "platform/io/PeerOwner.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends as seen from our socket; the lookups below swap them. sockaddr_storage has room for
// IPv4 and IPv6 alike.
struct Ends
{
    int family = AF_INET;
    sockaddr_storage local{};
    sockaddr_storage peer{};
};

// Fails without a text when the family is neither IPv4 nor IPv6; IoPeerSocketOwner supplies the
// reason then.
bool readEnds(int fd, Ends& e, QString* error)
{
    socklen_t len = sizeof e.local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&e.local), &len) != 0) {
        if (error)
            *error = QStringLiteral("the link's own address is unknown: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // getsockname has overwritten len with the size it used, so the full size is set again.
    len = sizeof e.peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&e.peer), &len) != 0) {
        if (error)
            *error = QStringLiteral("the link has no peer: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    e.family = e.local.ss_family;
    return e.family == AF_INET || e.family == AF_INET6;
}

// The peer's socket is the one whose source is our peer and whose
// destination is us.
bool askSockDiag(const Ends& e, uid_t* owner)
{
    // Any failure here, from socket() to an unexpected reply, gives false with owner untouched,
    // and the caller goes on to the text table.
    const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (nl < 0)
        return false;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } req{};
    req.header.nlmsg_len = sizeof req;
    req.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without the dump flag the kernel looks up the one socket matching the addresses and ports,
    // so a single answer is expected.
    req.header.nlmsg_flags = NLM_F_REQUEST;
    req.request.sdiag_family = std::uint8_t(e.family);
    req.request.sdiag_protocol = IPPROTO_TCP;
    // Accepts a socket in any TCP state.
    req.request.idiag_states = ~0u;
    // The cookie would pin the request to one known socket; this value tells the kernel not to
    // compare it.
    req.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    req.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (e.family == AF_INET) {
        const auto& l = reinterpret_cast<const sockaddr_in&>(e.local);
        const auto& p = reinterpret_cast<const sockaddr_in&>(e.peer);
        // If we are port 5000 and the peer is port 40000, the request asks for source 40000 and
        // destination 5000. Ports and addresses stay in network order, as the kernel expects them,
        // so nothing is converted.
        req.request.id.idiag_sport = p.sin_port;
        req.request.id.idiag_dport = l.sin_port;
        std::memcpy(req.request.id.idiag_src, &p.sin_addr, 4);
        std::memcpy(req.request.id.idiag_dst, &l.sin_addr, 4);
    } else {
        const auto& l = reinterpret_cast<const sockaddr_in6&>(e.local);
        const auto& p = reinterpret_cast<const sockaddr_in6&>(e.peer);
        req.request.id.idiag_sport = p.sin6_port;
        req.request.id.idiag_dport = l.sin6_port;
        std::memcpy(req.request.id.idiag_src, &p.sin6_addr, 16);
        std::memcpy(req.request.id.idiag_dst, &l.sin6_addr, 16);
    }
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool found = false;
    if (::sendto(nl, &req, sizeof req, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) == ssize_t(sizeof req)) {
        alignas(nlmsghdr) char buffer[8192];
        const ssize_t n = ::recv(nl, buffer, sizeof buffer, 0);
        int left = int(n);
        // n > 0 rules out a failed recv, and NLMSG_OK that a header runs past the bytes received.
        // The length test inside then ensures that a whole inet_diag_msg follows before idiag_uid
        // is read.
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); n > 0 && NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                break; // an error or the end: not found
            const auto* msg = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            *owner = uid_t(msg->idiag_uid);
            found = true;
            break;
        }
    }
    ::close(nl);
    return found;
}

// The kernel's text tables print an address as the bytes of its words in
// host order, and the port in hex.
QByteArray tableAddress(const sockaddr_storage& a)
{
    char text[64] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        std::uint32_t word = 0;
        std::memcpy(&word, &v4.sin_addr, 4);
        std::snprintf(text, sizeof text, "%08X:%04X", word, unsigned(ntohs(v4.sin_port)));
    } else {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        std::uint32_t words[4];
        std::memcpy(words, &v6.sin6_addr, 16);
        std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2], words[3],
                      unsigned(ntohs(v6.sin6_port)));
    }
    return QByteArray(text);
}

// Compares text with text: the row wanted has the peer's address in its local column and ours in
// its remote column.
bool askProcTable(const Ends& e, uid_t* owner)
{
    QFile table(e.family == AF_INET ? QStringLiteral("/proc/net/tcp") : QStringLiteral("/proc/net/tcp6"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray source = tableAddress(e.peer);
    const QByteArray destination = tableAddress(e.local);
    table.readLine(); // the heading
    while (!table.atEnd()) {
        // simplified() reduces the padding between columns to single spaces, so that split() gives
        // fixed positions, with the uid at index 7.
        const QList<QByteArray> f = table.readLine().simplified().split(' ');
        // sl local remote st queues timer retransmits uid ...
        if (f.size() > 7 && f[1] == source && f[2] == destination) {
            bool ok = false;
            const unsigned uid = f[7].toUInt(&ok);
            if (ok) {
                *owner = uid_t(uid);
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The order of the tests matters: readEnds runs only with a valid descriptor and a place for the
// result. Its own reason is kept, and the general one is used only if error is still empty.
bool IoPeerSocketOwner(int connectedFd, uid_t* owner, QString* error)
{
    Ends e;
    if (connectedFd < 0 || !owner || !readEnds(connectedFd, e, error)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("the link is not a TCP connection");
        return false;
    }
    if (askSockDiag(e, owner) || askProcTable(e, owner))
        return true;
    if (error)
        *error = QStringLiteral("no socket of this machine answers to the connection");
    return false;
}

// Surrounding blanks are ignored, and a blank name is refused without a lookup.
bool IoUserId(const QString& name, uid_t* uid)
{
    if (name.trimmed().isEmpty() || !uid)
        return false;
    const QByteArray n = name.trimmed().toLocal8Bit();
    // getpwnam_r stores the entry's strings here instead of in shared static memory, so parallel
    // lookups do not disturb each other. It returns 0 with found null for an unknown name, hence
    // both tests.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(n.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    *uid = found->pw_uid;
    return true;
}
