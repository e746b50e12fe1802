#include "platform/io/SocketConnect.h"

#include <cerrno>
#include <poll.h>

int IoConnectWithTimeout(int fd, const sockaddr* addr, socklen_t length, int timeoutMs)
{
    int r = ::connect(fd, addr, length);
    if (r == 0 || (errno != EINPROGRESS && errno != EAGAIN))
        return r;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) != 1) {
        errno = ETIMEDOUT;
        return -1;
    }
    int soErr = 0;
    socklen_t len = sizeof soErr;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
    if (soErr != 0) {
        errno = soErr;
        return -1;
    }
    return 0;
}
