/*
 * Drives a serial line, or an adopted descriptor such as a socket, through one non-blocking
 * descriptor, with poll doing the waiting. Open and Adopt set the descriptor and note whether it
 * is a terminal; that flag decides whether the terminal settings, flushes and breaks apply. Port
 * numbers are turned into device paths separately, through a process-wide table under its own
 * mutex.
 */
#include "platform/io/SerialPort.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QMutex& pathLock()
{
    static QMutex m;
    return m;
}

// Shared by the whole process; touch it only while holding pathLock().
QMap<int, QString>& pathMap()
{
    static QMap<int, QString> m;
    return m;
}

// 0 marks a rate that is not in the list. It equals B0, which would hang up the line, so Configure
// must refuse it before setting the speed.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    default: return 0;
    }
}

} // namespace

IoSerialPort::~IoSerialPort()
{
    Close();
}

// A path set by SetDevicePath wins, then the environment variable, then the default. Port 3 looks
// at QV_COM3 and falls back to /dev/ttyS2, as the device names count from 0. Below 1 there is no
// default, and the empty result makes Open fail.
QString IoSerialPort::DevicePath(int port)
{
    {
        QMutexLocker lock(&pathLock());
        auto it = pathMap().constFind(port);
        if (it != pathMap().constEnd())
            return it.value();
    }
    const QByteArray env = qgetenv(QStringLiteral("QV_COM%1").arg(port).toLatin1().constData());
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (port < 1)
        return QString();
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

void IoSerialPort::SetDevicePath(int port, const QString& path)
{
    QMutexLocker lock(&pathLock());
    if (path.isEmpty())
        pathMap().remove(port);
    else
        pathMap().insert(port, path);
}

// The previous link is closed first, so a failed Open leaves the port closed.
bool IoSerialPort::Open(const QString& path, QString* error)
{
    Close();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no device for this port");
        return false;
    }
    // O_NOCTTY keeps the line from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps open() from waiting for a carrier.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::isatty(fd) && ::ioctl(fd, TIOCEXCL) != 0) {
        // Not fatal: some pseudo-terminals refuse exclusive mode.
    }
    Adopt(fd);
    return true;
}

// Takes ownership: Close or the destructor will close fd. A negative fd just leaves the port
// closed.
void IoSerialPort::Adopt(int fd)
{
    Close();
    m_fd = fd;
    m_isTty = fd >= 0 && ::isatty(fd);
    if (fd >= 0) {
        // A descriptor from elsewhere may be blocking, and then a write could hang past the time
        // limit in Write.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
}

void IoSerialPort::Close()
{
    // The member is set to -1 before the descriptor is closed, so a second Close does nothing.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    m_isTty = false;
}

// Changes collect in a local copy and reach the line in one tcsetattr, so an unknown baud rate or
// data size leaves it as it was. Without a terminal it succeeds and checks none of the values.
// With keep, the input, output and local modes, flow control and waiting bytes are left alone.
bool IoSerialPort::Configure(int baud, int dataBits, int stopBits, int parity, int flow, bool keep)
{
    if (m_fd < 0)
        return false;
    if (!m_isTty)
        return true;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;
    const speed_t sp = speedOf(baud);
    if (sp == 0)
        return false;
    ::cfsetispeed(&tio, sp);
    ::cfsetospeed(&tio, sp);
    // The sizes share one bit field, so the old one is cleared first; CS7 added to a leftover CS8
    // would still mean 8 bits.
    tio.c_cflag &= ~CSIZE;
    switch (dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    case 8: tio.c_cflag |= CS8; break;
    default: return false;
    }
    // Parity 1 is odd, 2 is even, and other values mean none.
    tio.c_cflag &= ~(PARENB | PARODD);
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~CSTOPB;
    // CREAD turns the receiver on; CLOCAL ignores the modem's carrier line, so a cable without it
    // still works.
    tio.c_cflag |= CREAD | CLOCAL;
    if (!keep) {
        // Raw bytes both ways: no echo, no line editing, no translation.
        tio.c_iflag &= ~(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
        tio.c_oflag &= ~OPOST;
        tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        if (flow == 1)
            tio.c_cflag |= CRTSCTS;
        else
            tio.c_cflag &= ~CRTSCTS;
    }
    // With both at 0 a read returns at once even when nothing is there; Read relies on this when
    // it gets 0 bytes.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return false;
    // Drops bytes that arrived or were queued under the old settings.
    if (!keep)
        Purge();
    return true;
}

void IoSerialPort::Purge()
{
    if (m_fd >= 0 && m_isTty)
        ::tcflush(m_fd, TCIOFLUSH);
}

void IoSerialPort::PurgeInput()
{
    const int fd = m_fd;
    if (fd < 0)
        return;
    if (m_isTty) {
        ::tcflush(fd, TCIFLUSH);
        return;
    }
    // An adopted socket has no input queue to flush: what waits is read away.
    char buf[512];
    pollfd p{fd, POLLIN, 0};
    // The zero timeout ends the loop once nothing is waiting; end of stream or a read error ends
    // it as well.
    while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) && ::read(fd, buf, sizeof buf) > 0)
        p.revents = 0;
}

// -1 when closed, 0 on timeout or signal, 1 when a Read would not wait, which includes a hang-up.
int IoSerialPort::WaitReadable(int timeoutMs) const
{
    const int fd = m_fd;
    if (fd < 0)
        return -1;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0)
        return errno == EINTR ? 0 : 1; // the read reports the error
    return r == 0 ? 0 : 1;
}

bool IoSerialPort::SetBreak(bool on)
{
    if (m_fd < 0 || !m_isTty)
        return false;
    return ::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

// Returns the byte count, 0 when nothing came in time, -1 when the link is closed or gone, and -2
// for other errors.
int IoSerialPort::Read(char* buffer, int max, int timeoutMs)
{
    if (m_fd < 0)
        return -1;
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0)
        return errno == EINTR ? 0 : -2;
    if (r == 0)
        return 0;
    if (p.revents & POLLNVAL)
        return -1;
    // Data is tested before the hang-up flags, so bytes sent just before the far end left are
    // still delivered.
    if (p.revents & POLLIN) {
        const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(max));
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0) // end of stream: the far end has gone (a socket peer or a hung-up line)
            return (!m_isTty || (p.revents & (POLLHUP | POLLERR))) ? -1 : 0;
        if (errno == EAGAIN || errno == EINTR)
            return 0;
        return (errno == EIO || errno == EBADF || errno == ENXIO || errno == ECONNRESET || errno == ENOTCONN) ? -1 : -2;
    }
    if (p.revents & (POLLHUP | POLLERR))
        return -1;
    return 0;
}

// Returns length once all is written, or -1 even if part of it went out. The one-second limit
// applies to each stall, so a slow but moving line can take longer in total.
int IoSerialPort::Write(const char* data, int length)
{
    if (m_fd < 0)
        return -1;
    int done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(length - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return -1;
            continue;
        }
        return -1;
    }
    // write() only fills the driver's queue; this waits until the bytes have left.
    if (m_isTty)
        ::tcdrain(m_fd);
    return done;
}
