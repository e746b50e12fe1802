#include "platform/io/TcpSocket.h"
#include "platform/io/SocketConnect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

IoTcpSocket::~IoTcpSocket()
{
    Close();
}

bool IoTcpSocket::Connect(const QString& dottedHost, int port, int timeoutMs, QString* error, int localPort)
{
    Close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, dottedHost.toLatin1().constData(), &addr.sin_addr) != 1) {
        if (error)
            *error = QStringLiteral("not a dotted IPv4 address and port: %1:%2").arg(dottedHost).arg(port);
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (localPort > 0) {
        // A reconnect soon after a close must get the same local port again.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<uint16_t>(localPort));
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (localPort > 65535 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    const int r = IoConnectWithTimeout(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr, timeoutMs);
    if (r != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    return true;
}

void IoTcpSocket::Close()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }
    m_fd = -1;
}

int IoTcpSocket::WaitReadable(int timeoutMs) const
{
    if (m_fd < 0)
        return -1;
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    if (r == 0)
        return 0;
    if (p.revents & POLLNVAL)
        return -1;
    return 1;
}

int IoTcpSocket::Receive(char* buffer, int max)
{
    if (m_fd < 0)
        return -1;
    const ssize_t n = ::recv(m_fd, buffer, static_cast<size_t>(max), 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return -1;
    return static_cast<int>(n);
}

bool IoTcpSocket::SendAll(const char* data, int length)
{
    if (m_fd < 0)
        return false;
    int done = 0;
    while (done < length) {
        const ssize_t n = ::send(m_fd, data + done, static_cast<size_t>(length - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}
