// Pairing with a PIN, the radio state and the personal-area network of the
// byte channel against a scripted BlueZ (python-dbusmock's bluez5 template)
// on a private message bus.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <chrono>

#include "link/CGPSSerial.h"
#include "platform/io/Bluez.h"
#include "support/PrivateBus.h"
#include "support/ScriptedBluez.h"

namespace {

using namespace scriptedbluez;

using BluetoothPairing = Fixture;

} // namespace

TEST_F(BluetoothPairing, AFourDigitPinIsAnsweredByOurAgent)
{
    ASSERT_TRUE(bluez->pairAsksFor(QStringLiteral("1234"), IoBluezConnectionName()));
    QString error;
    EXPECT_EQ(IoBluezPair(kAddress, "1234", &error), 1) << error.toStdString();
    EXPECT_TRUE(bluez->paired());
    // Paired already: not asked again.
    EXPECT_EQ(IoBluezPair(kAddress, "1234", &error), 1);
    EXPECT_EQ(bluez->deviceCalls().count(QStringLiteral("Pair")), 1);
}

TEST_F(BluetoothPairing, ARefusedPinLeavesNoPairedDevice)
{
    ASSERT_TRUE(bluez->pairAsksFor(QStringLiteral("0000"), IoBluezConnectionName()));
    QString error;
    EXPECT_EQ(IoBluezPair(kAddress, "1234", &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("1234")));
    EXPECT_FALSE(bluez->deviceExists());
}

// A pairing still open at its cap is given up; what BlueZ made of it
// afterwards is removed, so the device is not left paired behind our back.
TEST_F(BluetoothPairing, APairingThatNeverCompletesIsGivenUpAtItsCap)
{
    ASSERT_TRUE(bluez->pairTakes(0.5));
    IoSetBluezPairMilliseconds(100);
    QString error;
    EXPECT_EQ(IoBluezPair(kAddress, "1234", &error), 0);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The device was not paired"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("1234")));
    EXPECT_FALSE(bluez->deviceExists());
}

// The link fails (no RFCOMM device on this machine): the pairing made for it
// is revoked; without a PIN nothing is paired at all.
TEST_F(BluetoothPairing, TheChannelPairsOnlyWithAPinAndRevokesItWhenNoLinkIsMade)
{
    ASSERT_TRUE(bluez->pairAsksFor(QStringLiteral("1234"), IoBluezConnectionName()));
    {
        CGPSSerial channel;
        int port = 0, baud = 0;
        EXPECT_EQ(channel.OpenBluetooth(&port, &baud, kAddressText, QString(), QStringLiteral("1")), 0);
        EXPECT_FALSE(bluez->deviceCalls().contains(QStringLiteral("Pair")));
        EXPECT_TRUE(bluez->deviceExists());
    }
    {
        CGPSSerial channel;
        int port = 0, baud = 0;
        EXPECT_EQ(channel.OpenBluetooth(&port, &baud, kAddressText, QStringLiteral("1234"), QStringLiteral("1")), 0);
        EXPECT_FALSE(channel.GetLastErrorText().contains(QStringLiteral("1234")));
        EXPECT_FALSE(bluez->deviceExists());
    }
}

// A device BlueZ has not seen cannot be paired here: the link is tried as it
// stands and the connect tells why it failed.
TEST_F(BluetoothPairing, ADeviceBluezHasNotSeenIsConnectedWithoutPairing)
{
    QString error;
    EXPECT_EQ(IoBluezPair(0x001122334466ull, "1234", &error), -1);
    CGPSSerial channel;
    int port = 0, baud = 0, err = 0;
    EXPECT_EQ(channel.OpenBluetooth(&port, &baud, QStringLiteral("00:11:22:33:44:66"), QStringLiteral("1234"),
                                    QStringLiteral("1"), &err),
              0);
    EXPECT_NE(err, 0);
    EXPECT_TRUE(bluez->deviceExists());
}

TEST_F(BluetoothPairing, TheRadioIsSwitchedOnAndReadBack)
{
    CGPSSerial channel;
    ASSERT_TRUE(bluez->setPowered(false));
    EXPECT_EQ(channel.IsBluetoothOn(), 0);
    channel.EnsureBluetoothOn(1);
    EXPECT_EQ(channel.IsBluetoothOn(), 1);
}

TEST_F(BluetoothPairing, ThePersonalAreaNetworkIsJoinedAndTheDeviceProbed)
{
    QTcpServer device;
    ASSERT_TRUE(device.listen(QHostAddress::LocalHost));
    CGPSSerial::SetPanProbe(QStringLiteral("127.0.0.1"), device.serverPort());
    ASSERT_TRUE(bluez->addNetwork(false));
    CGPSSerial channel;
    EXPECT_EQ(channel.IsNetworkConnected(3), 0);
    EXPECT_EQ(channel.ConnectPan(kAddressText), 1);
    EXPECT_EQ(channel.IsPanConnected(), 1);
    EXPECT_EQ(channel.IsNetworkConnected(3), 1);
    EXPECT_TRUE(device.waitForNewConnection(5000));
    EXPECT_EQ(IoBluezDisconnectNetwork(kAddress), 1);
    EXPECT_EQ(channel.IsNetworkConnected(3), 0);
    // Nothing answers on the device's port: not connected.
    device.close();
    EXPECT_EQ(channel.ConnectPan(kAddressText), 0);
    EXPECT_EQ(channel.IsPanConnected(), 0);
    CGPSSerial::SetPanProbe(QStringLiteral("192.168.253.2"), 48888);
}

TEST_F(BluetoothPairing, ARefusedNetworkServiceFails)
{
    ASSERT_TRUE(bluez->addNetwork(true));
    CGPSSerial channel;
    EXPECT_EQ(channel.ConnectPan(kAddressText), 0);
    EXPECT_EQ(channel.IsNetworkConnected(3), 0);
    EXPECT_FALSE(channel.GetLastErrorText().isEmpty());
}

// No BlueZ on the bus: everything fails quietly and at once.
TEST(BluetoothWithoutBluez, EveryOperationFailsAtOnce)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    for (const QString& address : {bus.address(), QStringLiteral("unix:path=/nonexistent/bus")}) {
        IoSetBluezBus(address);
        const auto start = std::chrono::steady_clock::now();
        CGPSSerial channel;
        EXPECT_EQ(channel.IsBluetoothOn(), 0);
        channel.EnsureBluetoothOn(1);
        QString error;
        EXPECT_EQ(IoBluezPair(kAddress, "1234", &error), -1);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(channel.ConnectPan(kAddressText), 0);
        EXPECT_EQ(channel.IsNetworkConnected(2), 0);
        EXPECT_EQ(channel.IsNetworkConnected(3), 0);
        EXPECT_EQ(channel.IsNetworkConnected(1), 0);
        EXPECT_EQ(channel.ConfigurePanAdapter(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    IoSetBluezBus(QString());
}

TEST(BluetoothWithoutBluez, AnUnreadableAddressFailsAtOnce)
{
    CGPSSerial channel;
    int port = 0, baud = 0;
    EXPECT_EQ(channel.OpenBluetooth(&port, &baud, QStringLiteral("not\nan address"), QStringLiteral("1234"), QString()), 0);
    EXPECT_EQ(channel.ConnectPan(QStringLiteral("zz:zz")), 0);
}
