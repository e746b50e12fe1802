/*
 * Talks to BlueZ, and for the cellular check to NetworkManager, by blocking D-Bus calls over one
 * named connection that is opened on demand and reopened when lost. Functions that act on a device
 * first find the adapter's object path, derive the device's path from its address, then call a
 * method or read a property there. Pairing also puts a PIN agent on that connection, served by a
 * second thread, because the calling thread is blocked while BlueZ asks for the PIN.
 */
#include "platform/io/Bluez.h"

#include "platform/io/Bluetooth.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kNetwork = QStringLiteral("org.bluez.Network1");
const QString kAgentManager = QStringLiteral("org.bluez.AgentManager1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kConnectionName = QStringLiteral("qv-bluez");
const QString kAgentPath = QStringLiteral("/org/quorvex/pin_agent");
// The group ad-hoc network service of a personal-area network.
const QString kGroupNetwork = QStringLiteral("gn");
constexpr int kCallMs = 5000;
// Joining a device's network waits as long as a pairing does by default.
constexpr int kNetworkMs = kIoBluezPairDefaultMs;

// Read once as a pairing starts, so a change made meanwhile applies to the next one.
std::atomic<int> g_pairMs{kIoBluezPairDefaultMs};

// Guards g_address and the opening and dropping of the named connection. It is not recursive:
// calling bus() or call() while holding it would deadlock.
QMutex g_lock;
QString g_address;

// The result may be unconnected, so callers test isConnected() before use.
QDBusConnection bus()
{
    QMutexLocker l(&g_lock);
    QDBusConnection c(kConnectionName);
    if (c.isConnected())
        return c;
    // A dead connection keeps its name registered, and connectToBus would hand that one back;
    // dropping the name first makes it open a new one.
    QDBusConnection::disconnectFromBus(kConnectionName);
    return g_address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, kConnectionName)
                               : QDBusConnection::connectToBus(g_address, kConnectionName);
}

// Blocks the calling thread until the reply, an error or the timeout. A missing bus comes back as
// an error message too, so failed() covers both cases for the callers.
QDBusMessage call(const QString& service, const QString& path, const QString& iface, const QString& method,
                  const QList<QVariant>& args, int timeoutMs = kCallMs)
{
    QDBusConnection c = bus();
    if (!c.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.quorvex.NoBus"), QStringLiteral("No system message bus."));
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
    m.setArguments(args);
    return c.call(m, QDBus::Block, timeoutMs);
}

bool failed(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

// An invalid QVariant means the read failed. Callers test isValid() to tell that from a real
// false, or let toBool() turn it into false.
QVariant property(const QString& service, const QString& path, const QString& iface, const QString& name)
{
    const QDBusMessage r = call(service, path, kProperties, QStringLiteral("Get"), {iface, name});
    if (failed(r) || r.arguments().isEmpty())
        return {};
    // Get wraps the value in a D-Bus variant, which must be unwrapped before toBool() or
    // toString() can work on it.
    return r.arguments().first().value<QDBusVariant>().variant();
}

// The value travels inside a QDBusVariant because Set takes a variant as its third argument; a
// bare bool would not match the signature.
bool setProperty(const QString& path, const QString& iface, const QString& name, const QVariant& value)
{
    return !failed(call(kService, path, kProperties, QStringLiteral("Set"), {iface, name,
                                                                             QVariant::fromValue(QDBusVariant(value))}));
}

// The first adapter's object path ("/org/bluez/hci0"), empty when none.
// On the system bus a machine without an adapter is not asked at all: no
// message bus is opened for nothing.
QString adapterPath()
{
    {
        // The inner scope releases the lock before call(), which takes it again in bus(). With a
        // bus address set the hardware check is skipped, so a private bus can present an adapter
        // on a machine that has none.
        QMutexLocker l(&g_lock);
        if (g_address.isEmpty() && !IoHasBluetoothAdapter())
            return {};
    }
    const QDBusMessage r = call(kService, QStringLiteral("/org/bluez"), QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                QStringLiteral("Introspect"), {});
    if (failed(r) || r.arguments().isEmpty())
        return {};
    // BlueZ lists its adapters as child nodes in the introspection XML, and the first match wins.
    static const QRegularExpression node(QStringLiteral("<node name=\"(hci[0-9]+)\""));
    const QRegularExpressionMatch m = node.match(r.arguments().first().toString());
    return m.hasMatch() ? QStringLiteral("/org/bluez/") + m.captured(1) : QString();
}

// Builds the path from the address alone, without asking whether the object exists. Address
// 0x1122334455 gives the digits 1122334455, padded to 001122334455, and so under hci0 the path
// /org/bluez/hci0/dev_00_11_22_33_44_55. Without the padding, leading zero bytes would be lost;
// the capitals matter because object paths are case-sensitive.
QString devicePath(const QString& adapter, std::uint64_t address)
{
    QString hex = QString::number(address, 16).toUpper().rightJustified(12, u'0');
    QString name = QStringLiteral("dev_");
    for (int i = 0; i < 12; i += 2)
        name += hex.mid(i, 2) + (i < 10 ? QStringLiteral("_") : QString());
    return adapter + u'/' + name;
}

QString errorText(const QDBusMessage& r)
{
    return r.errorMessage().isEmpty() ? r.errorName() : r.errorMessage();
}

// Answers the device's PIN request, and nothing else: a pairing that asks
// for a confirmation or an authorisation instead is refused.
class PinAgent : public QDBusVirtualObject
{
public:
    explicit PinAgent(QByteArray pin) : m_pin(std::move(pin)) {}
    ~PinAgent() override { m_pin.fill('\0'); }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.bluez.Agent1\">"
                              "<method name=\"Release\"/>"
                              "<method name=\"RequestPinCode\"><arg type=\"o\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"out\"/></method>"
                              "<method name=\"RequestPasskey\"><arg type=\"o\" direction=\"in\"/>"
                              "<arg type=\"u\" direction=\"out\"/></method>"
                              "<method name=\"Cancel\"/></interface>");
    }
    // Runs on the agent's thread. Returning false leaves the message to Qt; true means a reply was
    // sent here, and each branch sends one so that BlueZ is not left waiting.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        if (m.interface() != QLatin1String("org.bluez.Agent1"))
            return false;
        const QString member = m.member();
        if (member == QLatin1String("RequestPinCode")) {
            c.send(m.createReply(QString::fromLatin1(m_pin)));
        } else if (member == QLatin1String("RequestPasskey") && digitsOnly()) {
            // A passkey is a number, so leading zeros vanish: the PIN 0012 goes out as 12 here,
            // but as the text 0012 through RequestPinCode.
            c.send(m.createReply(QVariant::fromValue(m_pin.toUInt())));
        } else if (member == QLatin1String("Release") || member == QLatin1String("Cancel")) {
            c.send(m.createReply());
        } else {
            c.send(m.createErrorReply(QStringLiteral("org.bluez.Error.Rejected"), QStringLiteral("Rejected")));
        }
        return true;
    }

private:
    // A passkey lies between 0 and 999999, hence one to six digits; a PIN of another form ends in
    // the rejection above.
    bool digitsOnly() const
    {
        if (m_pin.isEmpty() || m_pin.size() > 6)
            return false;
        for (char ch : m_pin)
            if (ch < '0' || ch > '9')
                return false;
        return true;
    }
    QByteArray m_pin;
};

// The agent lives on a thread of its own: BlueZ asks it for the PIN while
// the caller waits for the pairing to end.
class AgentScope
{
public:
    // The agent is moved to its thread before it is registered, so that requests are delivered
    // there and not to the blocked caller. Registration fails when the path is taken, for example
    // by another pairing under way.
    AgentScope(QDBusConnection c, const QByteArray& pin) : m_bus(std::move(c))
    {
        m_agent = std::make_unique<PinAgent>(pin);
        m_agent->moveToThread(&m_thread);
        m_thread.start();
        m_registered = m_bus.registerVirtualObject(kAgentPath, m_agent.get());
    }
    // Unregistering first stops new requests; quit() then ends the event loop, and wait() ensures
    // no handler is still running when the agent is destroyed.
    ~AgentScope()
    {
        if (m_registered)
            m_bus.unregisterObject(kAgentPath);
        m_thread.quit();
        m_thread.wait();
    }
    bool registered() const { return m_registered; }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    std::unique_ptr<PinAgent> m_agent;
    bool m_registered = false;
};

} // namespace

// The next bus() call connects to the new address. Both steps share one lock, or another thread
// could reconnect to the old address in between.
void IoSetBluezBus(const QString& address)
{
    QMutexLocker l(&g_lock);
    QDBusConnection::disconnectFromBus(kConnectionName);
    g_address = address;
}

void IoSetBluezPairMilliseconds(int ms)
{
    g_pairMs = ms > 0 ? ms : kIoBluezPairDefaultMs;
}

QString IoBluezConnectionName()
{
    QDBusConnection c = bus();
    return c.isConnected() ? c.baseService() : QString();
}

// Only Powered decides the result; either of the other two reads as false when it cannot be
// fetched. A null state makes this a plain check for a readable adapter.
bool IoBluezReadAdapter(IoBluezAdapterState* state)
{
    const QString adapter = adapterPath();
    if (adapter.isEmpty())
        return false;
    const QVariant powered = property(kService, adapter, kAdapter, QStringLiteral("Powered"));
    if (!powered.isValid())
        return false;
    if (state) {
        state->powered = powered.toBool();
        state->discoverable = property(kService, adapter, kAdapter, QStringLiteral("Discoverable")).toBool();
        state->pairable = property(kService, adapter, kAdapter, QStringLiteral("Pairable")).toBool();
    }
    return true;
}

bool IoBluezSetPowered(bool on)
{
    const QString adapter = adapterPath();
    return !adapter.isEmpty() && setProperty(adapter, kAdapter, QStringLiteral("Powered"), on);
}

// The agent must be in place before Pair is sent, as the PIN request arrives during that call.
// BlueZ uses the agent of the connection that asks for the pairing, so all of it goes over the
// shared one.
int IoBluezPair(std::uint64_t address, const QByteArray& pin, QString* error)
{
    const auto fail = [&](const QString& why, int result = 0) {
        if (error)
            *error = why;
        return result;
    };
    const QString adapter = adapterPath();
    if (adapter.isEmpty())
        return fail(QStringLiteral("This machine has no Bluetooth adapter."), -1);
    const QString device = devicePath(adapter, address);
    // BlueZ has objects only for devices it knows, so an unreadable Paired is taken as an unseen
    // device.
    const QVariant paired = property(kService, device, kDevice, QStringLiteral("Paired"));
    if (!paired.isValid())
        return fail(QStringLiteral("Bluetooth has not seen this device."), -1);
    if (paired.toBool())
        return 1;
    QDBusConnection c = bus();
    // Lives until the function returns, so the early failures below also take the object down and
    // stop its thread.
    AgentScope agent(c, pin);
    if (!agent.registered())
        return fail(QStringLiteral("The Bluetooth PIN agent could not be set up."));
    const QDBusMessage reg = call(kService, QStringLiteral("/org/bluez"), kAgentManager, QStringLiteral("RegisterAgent"),
                                  {QVariant::fromValue(QDBusObjectPath(kAgentPath)), QStringLiteral("KeyboardOnly")});
    if (failed(reg))
        return fail(QStringLiteral("Bluetooth refused the PIN agent: %1").arg(errorText(reg)));
    // The result is held back until the agent is unregistered, which happens whether or not the
    // pairing worked.
    const QDBusMessage pairing = call(kService, device, kDevice, QStringLiteral("Pair"), {}, g_pairMs.load());
    call(kService, QStringLiteral("/org/bluez"), kAgentManager, QStringLiteral("UnregisterAgent"),
         {QVariant::fromValue(QDBusObjectPath(kAgentPath))});
    if (failed(pairing)) {
        // A half-made pairing is not kept.
        IoBluezRemoveDevice(address);
        return fail(QStringLiteral("The device was not paired: %1").arg(errorText(pairing)));
    }
    return 1;
}

bool IoBluezRemoveDevice(std::uint64_t address)
{
    const QString adapter = adapterPath();
    if (adapter.isEmpty())
        return false;
    return !failed(call(kService, adapter, kAdapter, QStringLiteral("RemoveDevice"),
                        {QVariant::fromValue(QDBusObjectPath(devicePath(adapter, address)))}));
}

// The reply carries the new interface's name, such as bnep0; a reply without it counts as a
// failure. The wait is fixed at 30 seconds, whatever IoSetBluezPairMilliseconds was given.
int IoBluezConnectNetwork(std::uint64_t address, QString* interfaceName, QString* error)
{
    const QString adapter = adapterPath();
    if (adapter.isEmpty()) {
        if (error)
            *error = QStringLiteral("This machine has no Bluetooth adapter.");
        return 0;
    }
    const QDBusMessage r = call(kService, devicePath(adapter, address), kNetwork, QStringLiteral("Connect"),
                                {kGroupNetwork}, kNetworkMs);
    if (failed(r) || r.arguments().isEmpty()) {
        if (error)
            *error = QStringLiteral("The device's network was not joined: %1").arg(errorText(r));
        return 0;
    }
    if (interfaceName)
        *interfaceName = r.arguments().first().toString();
    return 1;
}

int IoBluezDisconnectNetwork(std::uint64_t address)
{
    const QString adapter = adapterPath();
    if (adapter.isEmpty())
        return 0;
    return failed(call(kService, devicePath(adapter, address), kNetwork, QStringLiteral("Disconnect"), {})) ? 0 : 1;
}

bool IoBluezNetworkConnected(std::uint64_t address)
{
    const QString adapter = adapterPath();
    return !adapter.isEmpty() &&
           property(kService, devicePath(adapter, address), kNetwork, QStringLiteral("Connected")).toBool();
}

// Shares the bus connection but needs no Bluetooth adapter. The state is asked for only when the
// type is gsm or cdma, which saves a call for other connections.
bool IoCellularConnected()
{
    const QString nm = QStringLiteral("org.freedesktop.NetworkManager");
    const QVariant active = property(nm, QStringLiteral("/org/freedesktop/NetworkManager"), nm,
                                     QStringLiteral("ActiveConnections"));
    if (!active.isValid())
        return false;
    // QtDBus leaves an array of object paths inside a variant as an undecoded QDBusArgument, so it
    // is streamed into the list here.
    const QDBusArgument list = active.value<QDBusArgument>();
    QList<QDBusObjectPath> paths;
    list >> paths;
    const QString iface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
    for (const QDBusObjectPath& p : paths) {
        const QString type = property(nm, p.path(), iface, QStringLiteral("Type")).toString();
        // 2: activated.
        if ((type == u"gsm" || type == u"cdma") && property(nm, p.path(), iface, QStringLiteral("State")).toUInt() == 2)
            return true;
    }
    return false;
}
