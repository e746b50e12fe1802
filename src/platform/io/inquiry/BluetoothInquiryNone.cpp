#include "platform/io/Bluetooth.h"

int IoAdapterInquiry(int seconds, int maxDevices, std::vector<IoBluetoothDevice>& found, QString* error)
{
    (void)seconds;
    (void)maxDevices;
    found.clear();
    const bool adapter = IoHasBluetoothAdapter();
    if (error)
        *error = adapter ? QStringLiteral("This build cannot search for Bluetooth devices.")
                         : QStringLiteral("This machine has no Bluetooth adapter.");
    return adapter ? 0 : -1;
}
