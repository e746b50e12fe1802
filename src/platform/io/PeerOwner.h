#pragma once

#include <QString>

#include <sys/types.h>

// The user owning the socket at the far end of a connected TCP socket on this
// machine, asked of the kernel's socket diagnostics (with /proc/net/tcp as
// the fall-back). Only meaningful for a loopback peer: a remote peer's socket
// is not in this machine's tables. false, with the reason, when no socket of
// this machine answers to the connection.
bool IoPeerSocketOwner(int connectedFd, uid_t* owner, QString* error = nullptr);

// The user id of a user name; false when there is no such user.
bool IoUserId(const QString& name, uid_t* uid);
