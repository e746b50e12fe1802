#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// BlueZ on the system message bus: the adapter's radio state, pairing with a
// PIN through an agent of our own, and joining a device's group network
// (personal-area network). Every call fails quietly and at once when there is
// no bus, no BlueZ or no adapter.

// The bus the calls use; empty: the system bus. Tests point it at a private one.
void IoSetBluezBus(const QString& address);
// How long a pairing may take before it is given up (the device never
// answered, or its user never typed the PIN); 0 or less: the default.
inline constexpr int kIoBluezPairDefaultMs = 30000;
void IoSetBluezPairMilliseconds(int ms);
// The name of our connection on that bus (empty when there is none): what a
// scripted BlueZ calls back for the PIN.
QString IoBluezConnectionName();

// The first adapter's state; false when there is none.
struct IoBluezAdapterState
{
    bool powered = false;
    bool discoverable = false;
    bool pairable = false;
};
bool IoBluezReadAdapter(IoBluezAdapterState* state);
// Switches the first adapter's radio on (or off); true when it took it.
bool IoBluezSetPowered(bool on);

// Pairs with the device, answering its PIN request with pin. 1 paired (or
// already paired); 0 refused or never completed, with a readable reason in
// error; -1 when BlueZ cannot pair it here (no bus, no adapter, a device it
// has not seen), also with the reason. Nothing is left paired after a
// failure. The PIN goes only to BlueZ; it is never logged.
int IoBluezPair(std::uint64_t address, const QByteArray& pin, QString* error);
// Forgets the device and its pairing; true when BlueZ did.
bool IoBluezRemoveDevice(std::uint64_t address);

// The group network service of the device: joined (its network interface
// name in interfaceName) or left. 1 done.
int IoBluezConnectNetwork(std::uint64_t address, QString* interfaceName, QString* error);
int IoBluezDisconnectNetwork(std::uint64_t address);
// true while that network link is up.
bool IoBluezNetworkConnected(std::uint64_t address);

// true while the system's network manager has an active cellular connection.
bool IoCellularConnected();
