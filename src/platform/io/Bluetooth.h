#pragma once

#include <QString>
#include <cstdint>

// Bluetooth serial links through the kernel's RFCOMM sockets (BlueZ).

// Reads a device address given as hexadecimal digits, with or without a "0x"
// prefix and with or without colons ("00:11:22:33:44:55"). false when it is
// not a 48-bit address.
bool IoParseBluetoothAddress(const QString& text, std::uint64_t* address);

// true when the machine has at least one Bluetooth adapter.
bool IoHasBluetoothAdapter();

// Connects an RFCOMM stream socket to the device on the channel (1-30).
// Returns the descriptor, or -1 with a readable reason in error.
// sysError receives the errno value of the failure (ENODEV without an adapter).
int IoConnectRfcomm(std::uint64_t address, int channel, int timeoutMs, QString* error, int* sysError = nullptr);
