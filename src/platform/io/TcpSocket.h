#pragma once

#include <QString>

// A TCP client socket on POSIX sockets. Hosts are dotted IPv4 addresses only:
// the callers never asked for a name look-up.
class IoTcpSocket
{
public:
    IoTcpSocket() = default;
    ~IoTcpSocket();
    IoTcpSocket(const IoTcpSocket&) = delete;
    IoTcpSocket& operator=(const IoTcpSocket&) = delete;

    // localPort > 0: bound to that local port first (a peer that checks
    // where the controller comes from).
    bool Connect(const QString& dottedHost, int port, int timeoutMs = 10000, QString* error = nullptr,
                 int localPort = 0);
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close();

    // 1 readable (or the peer closed), 0 time-out, -1 error.
    int WaitReadable(int timeoutMs) const;
    // Bytes received; 0 when the peer closed; -1 on an error.
    int Receive(char* buffer, int max);
    bool SendAll(const char* data, int length);

private:
    int m_fd = -1;
};
