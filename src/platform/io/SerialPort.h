#pragma once

#include <QString>

#include <atomic>

// A serial line on a tty device (termios). Port numbers of the program map to
// device paths: a path set with SetDevicePath wins, else $QV_COM<n>, else
// /dev/ttyS<n-1>. A descriptor that is not a tty (an RFCOMM socket) may be
// adopted; line settings are then left alone.
class IoSerialPort
{
public:
    IoSerialPort() = default;
    ~IoSerialPort();
    IoSerialPort(const IoSerialPort&) = delete;
    IoSerialPort& operator=(const IoSerialPort&) = delete;

    static QString DevicePath(int port);
    static void SetDevicePath(int port, const QString& path);

    // true when opened (read/write, exclusive, not the controlling tty).
    bool Open(const QString& path, QString* error = nullptr);
    // Takes ownership of an open descriptor.
    void Adopt(int fd);
    bool IsOpen() const { return m_fd >= 0; }
    bool IsTty() const { return m_isTty; }
    int Fd() const { return m_fd; }
    void Close();

    // parity 0 none, 1 odd, 2 even; stopBits 2 gives two, anything else one;
    // flow 1 is RTS/CTS. keep leaves flow control and buffers as they are.
    bool Configure(int baud, int dataBits, int stopBits, int parity, int flow, bool keep);
    void Purge();
    // Drops what has come in and not been read; what is being sent stays.
    void PurgeInput();
    bool SetBreak(bool on);

    // 1 when a read would not block (data, hang-up or error), 0 when nothing
    // came within timeoutMs, -1 when the port is closed.
    int WaitReadable(int timeoutMs) const;
    // Waits up to timeoutMs for data. >0 bytes read, 0 nothing arrived,
    // -1 the device has gone (hang-up or I/O error), -2 another error.
    int Read(char* buffer, int max, int timeoutMs);
    // Writes all bytes; the count written or -1.
    int Write(const char* data, int length);

private:
    // Atomic: a reader thread asks IsOpen while another thread closes.
    std::atomic<int> m_fd{-1};
    std::atomic<bool> m_isTty{false};
};
