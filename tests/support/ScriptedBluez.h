/*
 * Runs a mock BlueZ in a Python process on a private bus and drives it over a separate D-Bus
 * connection of its own. The test shapes the mock's behaviour by sending it small Python bodies,
 * which the mock runs later, when the program under test calls the device. The fixture starts the
 * mock, adds the adapter and device, and only then points the program at the bus; teardown undoes
 * these settings before the mock is stopped. Properties set by the Python bodies live in the mock,
 * so the queries here read back what the program's calls caused.
 */
#pragma once
// BlueZ as python-dbusmock's bluez5 template plays it on a private message
// bus, with one adapter and one device ("Rover", 00:11:22:33:44:55) that
// may offer a group network.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdint>
#include <memory>

#include "link/CGPSSerial.h"
#include "platform/io/Bluez.h"
#include "support/PrivateBus.h"

namespace scriptedbluez {

// One address in three spellings: number, text and object path. They must change together, since
// the path is built from the adapter name hci0 and the address with its colons turned into
// underscores.
inline constexpr std::uint64_t kAddress = 0x001122334455ull;
inline const QString kAddressText = QStringLiteral("00:11:22:33:44:55");
inline const QString kDevice = QStringLiteral("/org/bluez/hci0/dev_00_11_22_33_44_55");

inline bool haveDbusmock()
{
    // Tries the import in the same interpreter the mock is started with. A failed start or a run
    // over ten seconds makes waitForFinished false, so the exit code counts only for a process
    // that ended.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// BlueZ as python-dbusmock plays it, with one adapter and one device.
class ScriptedBluez
{
public:
    // Blocks until the mock owns its bus name, sleeping at most 100 times 50 ms, about five
    // seconds. Running out of tries is not reported, so the caller has to ask ready() afterwards.
    explicit ScriptedBluez(const QString& address) : m_address(address)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With --system the mock joins the system bus; this variable makes that the private one.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        m_mock.setProcessEnvironment(env);
        m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_mock.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                      QStringLiteral("--template"), QStringLiteral("bluez5")});
        m_mock.waitForStarted(5000);
        m_bus = QDBusConnection::connectToBus(address, QStringLiteral("qv-test-bluez"));
        // The mock takes its name once it runs.
        for (int i = 0; i < 100 && !ready(); ++i)
            QThread::msleep(50);
    }
    ~ScriptedBluez()
    {
        // Qt keeps connections by name and hands back an existing one for a known name, so the
        // name is given up here for the next instance to connect to its own bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("qv-test-bluez"));
        m_mock.kill();
        m_mock.waitForFinished(5000);
    }
    bool ready()
    {
        // The order matters: interface() is null without a connection, and a failed query yields
        // false.
        return m_bus.isConnected() && m_bus.interface() &&
               m_bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")).value();
    }
    QDBusMessage call(const QString& path, const QString& iface, const QString& method, const QList<QVariant>& args)
    {
        // Blocks for up to ten seconds. A timeout or a D-Bus error comes back as an error message,
        // which ok() tells from a reply.
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), path, iface, method);
        m.setArguments(args);
        return m_bus.call(m, QDBus::Block, 10000);
    }
    bool ok(const QDBusMessage& m) { return m.type() == QDBusMessage::ReplyMessage; }
    bool addAdapterAndDevice()
    {
        const QString mock = QStringLiteral("org.bluez.Mock");
        return ok(call(QStringLiteral("/"), mock, QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("qv")})) &&
               ok(call(QStringLiteral("/"), mock, QStringLiteral("AddDevice"),
                       {QStringLiteral("hci0"), kAddressText, QStringLiteral("Rover")}));
    }
    // The device's Pair asks our agent for the PIN and takes only this one.
    bool pairAsksFor(const QString& pin, const QString& agentBusName)
    {
        // The body runs inside the mock during Pair and waits there for the agent, so the program
        // must be able to answer RequestPinCode while its own Pair call is pending. With pin
        // "1234", an agent answering "0000" gets AuthenticationFailed and Paired stays as it was.
        const QString code = QStringLiteral(
                                 "import dbus\n"
                                 "b = dbus.bus.BusConnection('%1')\n"
                                 "got = b.call_blocking('%2', '/org/quorvex/pin_agent', 'org.bluez.Agent1', "
                                 "'RequestPinCode', 'o', [dbus.ObjectPath('%3')])\n"
                                 "if got != '%4':\n"
                                 "    raise dbus.exceptions.DBusException('Authentication Failed', "
                                 "name='org.bluez.Error.AuthenticationFailed')\n"
                                 "self.props['org.bluez.Device1']['Paired'] = dbus.Boolean(True, variant_level=1)\n")
                                 .arg(m_address, agentBusName, kDevice, pin);
        return ok(call(kDevice, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"),
                       {QStringLiteral("org.bluez.Device1"), QStringLiteral("Pair"), QString(), QString(), code}));
    }
    // The device's Pair answers only after seconds, as a device that never
    // shows its PIN request; BlueZ serves nothing else meanwhile.
    bool pairTakes(double seconds)
    {
        // The sleep holds up the mock's only loop, so calls made here wait too and fail if it
        // outlasts their ten seconds. This body replaces one set by pairAsksFor, and it ends in
        // success without touching Paired.
        const QString code = QStringLiteral("import time\ntime.sleep(%1)\n").arg(seconds);
        return ok(call(kDevice, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"),
                       {QStringLiteral("org.bluez.Device1"), QStringLiteral("Pair"), QString(), QString(), code}));
    }
    // The device's group network: Connect brings it up on "bnep0".
    bool addNetwork(bool refuses)
    {
        const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
        const QString net = QStringLiteral("org.bluez.Network1");
        QVariantMap props;
        props[QStringLiteral("Connected")] = false;
        props[QStringLiteral("Interface")] = QString();
        props[QStringLiteral("UUID")] = QString();
        // Whatever is assigned to ret becomes the reply. Only the role 'gn' is accepted; the
        // interface name travels in the reply alone, as the Interface property stays empty.
        const QString connect =
            refuses ? QStringLiteral("raise dbus.exceptions.DBusException('Refused', name='org.bluez.Error.Failed')\n")
                    : QStringLiteral("if args[0] != 'gn':\n"
                                     "    raise dbus.exceptions.DBusException('Wrong role', name='org.bluez.Error.InvalidArguments')\n"
                                     "self.props['org.bluez.Network1']['Connected'] = dbus.Boolean(True, variant_level=1)\n"
                                     "ret = 'bnep0'\n");
        return ok(call(kDevice, mock, QStringLiteral("AddProperties"), {net, props})) &&
               ok(call(kDevice, mock, QStringLiteral("AddMethod"),
                       {net, QStringLiteral("Connect"), QStringLiteral("s"), QStringLiteral("s"), connect})) &&
               ok(call(kDevice, mock, QStringLiteral("AddMethod"),
                       {net, QStringLiteral("Disconnect"), QString(), QString(),
                        QStringLiteral("self.props['org.bluez.Network1']['Connected'] = dbus.Boolean(False, "
                                       "variant_level=1)\n")}));
    }
    bool deviceExists()
    {
        return ok(call(kDevice, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                       {QStringLiteral("org.bluez.Device1"), QStringLiteral("Address")}));
    }
    bool paired()
    {
        const QDBusMessage r = call(kDevice, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {QStringLiteral("org.bluez.Device1"), QStringLiteral("Paired")});
        // Get wraps the value in a variant, which has to be opened before toBool; an error reply
        // counts as not paired.
        return ok(r) && r.arguments().first().value<QDBusVariant>().variant().toBool();
    }
    bool setPowered(bool on)
    {
        // Set takes a variant as its third argument, so the bool is wrapped; a bare one would give
        // the call the wrong signature.
        return ok(call(QStringLiteral("/org/bluez/hci0"), QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("Set"),
                       {QStringLiteral("org.bluez.Adapter1"), QStringLiteral("Powered"),
                        QVariant::fromValue(QDBusVariant(on))}));
    }
    // The methods the device was asked for, in order.
    QStringList deviceCalls()
    {
        const QDBusMessage r = call(kDevice, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"), {});
        QStringList names;
        if (!ok(r))
            return names;
        // Each entry is a timestamp, a method name and an array of arguments. The const picks
        // QDBusArgument's reading overloads, and the arguments are read to their end before the
        // structure is closed.
        const QDBusArgument a = r.arguments().first().value<QDBusArgument>();
        a.beginArray();
        while (!a.atEnd()) {
            a.beginStructure();
            quint64 when = 0;
            QString name;
            a >> when >> name;
            QDBusVariant rest;
            // The arguments of the call are not needed here.
            a.beginArray();
            while (!a.atEnd())
                a >> rest;
            a.endArray();
            a.endStructure();
            names << name;
        }
        a.endArray();
        return names;
    }

private:
    QString m_address;
    QProcess m_mock;
    QDBusConnection m_bus{QString()};
};

// A private bus with the scripted BlueZ on it, its adapter and device added,
// and the platform's Bluetooth calls pointed at it for the test's length.
// Skips when dbus-daemon or python3-dbusmock is missing.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        if (!haveDbusmock())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        bluez = std::make_unique<ScriptedBluez>(bus.address());
        ASSERT_TRUE(bluez->ready());
        ASSERT_TRUE(bluez->addAdapterAndDevice());
        IoSetBluezBus(bus.address());
        CGPSSerial::SetBluetoothSettleMilliseconds(10);
    }
    void TearDown() override
    {
        // GoogleTest runs this after a skip or a failed SetUp as well, so bluez may still be null,
        // which reset() allows. The pairing time is put back for tests that changed it themselves.
        IoSetBluezBus(QString());
        IoSetBluezPairMilliseconds(0);
        CGPSSerial::SetBluetoothSettleMilliseconds(1000);
        bluez.reset();
    }
    // Declared before bluez so that the bus is destroyed after the mock that uses it.
    PrivateBus bus;
    std::unique_ptr<ScriptedBluez> bluez;
};

} // namespace scriptedbluez
