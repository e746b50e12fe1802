#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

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

// ---- device inquiry ----------------------------------------------------------

struct IoBluetoothDevice
{
    QString Name; // "<Empty>" when the device did not tell its name
    std::uint64_t Address = 0;
};

// Looks for discoverable devices for about seconds, at most maxDevices of
// them. 1 when the inquiry ran (found may then be empty); else a readable
// reason in error and -1 when the machine has no adapter, 0 when the adapter
// could not search (switched off, blocked, no rights).
int IoInquireBluetoothDevices(int seconds, int maxDevices, std::vector<IoBluetoothDevice>& found, QString* error);

// What runs an inquiry; the adapter's by default. Tests put a stand-in here
// (an empty function restores the adapter's).
using IoBluetoothInquiry =
    std::function<int(int seconds, int maxDevices, std::vector<IoBluetoothDevice>& found, QString* error)>;
void IoSetBluetoothInquiry(IoBluetoothInquiry inquiry);

// The adapter's own inquiry (BlueZ), whatever stands in.
int IoAdapterInquiry(int seconds, int maxDevices, std::vector<IoBluetoothDevice>& found, QString* error);
