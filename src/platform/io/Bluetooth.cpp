/*
 * Reads Bluetooth addresses, opens RFCOMM connections through the kernel's socket interface and
 * searches for devices. An address travels as a 48-bit number from the parser to the connect call,
 * which spreads it into the kernel's byte order. A successful connect hands the open descriptor to
 * the caller. Searches go to a replaceable function guarded by a mutex, or to IoAdapterInquiry
 * when none is set.
 */
#include "platform/io/Bluetooth.h"
#include "platform/io/SocketConnect.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The kernel's constants and address layout for RFCOMM; the BlueZ headers
// are not needed for these few.
constexpr int kAfBluetooth = 31;
constexpr int kBtProtoRfcomm = 3;

struct BdAddr
{
    std::uint8_t b[6]; // least significant byte first
} __attribute__((packed));

struct SockAddrRc
{
    sa_family_t family;
    BdAddr bdaddr;
    std::uint8_t channel;
};

} // namespace

bool IoParseBluetoothAddress(const QString& text, std::uint64_t* address)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    t.remove(QLatin1Char(':'));
    // Twelve hex digits are 48 bits, so the conversion below cannot overflow. Shorter text counts
    // as the low digits: "1A:7D" becomes 0x1A7D.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,12}$"));
    if (!hex.match(t).hasMatch())
        return false;
    bool ok = false;
    const std::uint64_t v = t.toULongLong(&ok, 16);
    if (!ok)
        return false;
    if (address)
        *address = v;
    return true;
}

bool IoHasBluetoothAdapter()
{
    const QDir dir(QStringLiteral("/sys/class/bluetooth"));
    if (!dir.exists())
        return false;
    return !dir.entryList({QStringLiteral("hci*")}, QDir::AllEntries | QDir::System).isEmpty();
}

int IoConnectRfcomm(std::uint64_t address, int channel, int timeoutMs, QString* error, int* sysError)
{
    if (sysError)
        *sysError = 0;
    if (!IoHasBluetoothAdapter()) {
        if (error)
            *error = QStringLiteral("This machine has no Bluetooth adapter.");
        if (sysError)
            *sysError = ENODEV;
        return -1;
    }
    // A channel outside 1 to 30 falls back to 1 instead of failing the call.
    if (channel < 1 || channel > 30)
        channel = 1;
    // Non-blocking, so that connecting returns at once and the wait can be bounded by timeoutMs.
    const int fd = ::socket(kAfBluetooth, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, kBtProtoRfcomm);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Bluetooth is not available: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (sysError)
            *sysError = errno;
        return -1;
    }
    SockAddrRc addr{};
    addr.family = kAfBluetooth;
    // The lowest byte goes first: 0x001A7DDA7113 gives b[0] = 0x13 and b[5] = 0x00.
    for (int i = 0; i < 6; ++i)
        addr.bdaddr.b[i] = static_cast<std::uint8_t>((address >> (8 * i)) & 0xFF);
    addr.channel = static_cast<std::uint8_t>(channel);
    const int r = IoConnectWithTimeout(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr, timeoutMs);
    if (r != 0) {
        if (error)
            *error = QStringLiteral("Bluetooth connection failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (sysError)
            *sysError = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

std::mutex g_inquiryLock;
IoBluetoothInquiry g_inquiry;

} // namespace

// An empty inquiry brings back the search through the adapter.
void IoSetBluetoothInquiry(IoBluetoothInquiry inquiry)
{
    const std::lock_guard<std::mutex> lock(g_inquiryLock);
    g_inquiry = std::move(inquiry);
}

int IoInquireBluetoothDevices(int seconds, int maxDevices, std::vector<IoBluetoothDevice>& found, QString* error)
{
    found.clear();
    IoBluetoothInquiry inquiry;
    {
        // Only the copy is made under the lock. A search can last seconds, and holding the mutex
        // through it would block IoSetBluetoothInquiry, or deadlock if the search itself called
        // that.
        const std::lock_guard<std::mutex> lock(g_inquiryLock);
        inquiry = g_inquiry;
    }
    return inquiry ? inquiry(seconds, maxDevices, found, error) : IoAdapterInquiry(seconds, maxDevices, found, error);
}
