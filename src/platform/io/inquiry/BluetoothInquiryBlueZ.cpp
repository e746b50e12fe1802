#include "platform/io/Bluetooth.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

QString systemReason(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

int IoAdapterInquiry(int seconds, int maxDevices, std::vector<IoBluetoothDevice>& found, QString* error)
{
    found.clear();
    if (!IoHasBluetoothAdapter()) {
        if (error)
            *error = QStringLiteral("This machine has no Bluetooth adapter.");
        return -1;
    }
    const int devId = hci_get_route(nullptr);
    if (devId < 0) {
        if (error)
            *error = QStringLiteral("The Bluetooth adapter is switched off or blocked.");
        return 0;
    }
    const int sock = hci_open_dev(devId);
    if (sock < 0) {
        if (error)
            *error = systemReason("The Bluetooth adapter cannot be opened");
        return 0;
    }
    // Inquiry length in units of 1.28 s, as the general inquiry access code
    // asks; a stale cache would offer devices that have gone.
    const int length = std::clamp(int(seconds * 0.78125), 1, 48);
    const int most = std::clamp(maxDevices, 1, 255);
    inquiry_info* raw = nullptr;
    const int n = hci_inquiry(devId, length, most, nullptr, &raw, IREQ_CACHE_FLUSH);
    const std::unique_ptr<inquiry_info, decltype(&bt_free)> info(raw, &bt_free);
    if (n < 0) {
        if (error)
            *error = systemReason("The Bluetooth inquiry failed");
        ::close(sock);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const bdaddr_t& a = info.get()[i].bdaddr;
        IoBluetoothDevice device;
        for (int b = 0; b < 6; ++b)
            device.Address |= std::uint64_t(a.b[b]) << (8 * b);
        char name[248] = {};
        if (hci_read_remote_name(sock, &a, int(sizeof name), name, 5000) == 0 && name[0])
            device.Name = QString::fromUtf8(name);
        else
            device.Name = QStringLiteral("<Empty>");
        found.push_back(device);
    }
    ::close(sock);
    return 1;
}
