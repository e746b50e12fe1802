#pragma once

#include <sys/socket.h>

// Connects a non-blocking socket, waiting at most timeoutMs for the peer.
// Returns 0 when connected, else -1 with errno saying why (ETIMEDOUT when
// the wait ran out).
int IoConnectWithTimeout(int fd, const sockaddr* addr, socklen_t length, int timeoutMs);
