/*
 * Runs a private D-Bus bus and reads from it what a program's windows show, using two child
 * processes that live as long as the object and a third started for each reading. The constructor
 * starts the bus first, because the service and the readers need the address the daemon prints.
 * That address, held in m_address, is also the success flag: ok() tests it, environment() hands it
 * to programs and shownTexts() passes it to the reader. Programs to be read must be started with
 * environment() after construction.
 */
#include "scenarios/ScreenReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

namespace scenario {

namespace {

// A session bus that anyone on the machine's user may own names on and
// talk over, listening in a folder of the scenario's own.
const char kBusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>\n"
    "<allow own=\"*\"/></policy></busconfig>\n";

// The bus's accessibility service, as a desktop's launcher offers it: the
// programs on the bus ask it where the accessibility bus is (this same
// bus) and whether anyone listens (always).
const char kService[] = R"(import sys
from gi.repository import Gio, GLib
address = sys.argv[1]
bus = Gio.DBusConnection.new_for_address_sync(address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
info = Gio.DBusNodeInfo.new_for_xml(
    '<node><interface name="org.a11y.Bus"><method name="GetAddress"><arg type="s" direction="out"/></method></interface>'
    '<interface name="org.a11y.Status"><property name="IsEnabled" type="b" access="read"/>'
    '<property name="ScreenReaderEnabled" type="b" access="read"/></interface></node>')
def method(connection, sender, path, interface, name, parameters, invocation):
    invocation.return_value(GLib.Variant('(s)', (address,)))
def enabled(connection, sender, path, interface, name):
    return GLib.Variant('b', True)
for interface in info.interfaces:
    bus.register_object('/org/a11y/bus', interface, method, enabled, None)
def owned(*args):
    print('ready', flush=True)
Gio.bus_own_name_on_connection(bus, 'org.a11y.Bus', Gio.BusNameOwnerFlags.NONE, owned, None)
GLib.MainLoop().run()
)";

// Walks the accessible tree of every program on the bus, depth first, and
// writes the names of the objects shown (AT-SPI's SHOWING state, bit 25)
// in the windows whose names start with the title given.
const char kReader[] = R"(import json, sys
from gi.repository import Gio, GLib
bus = Gio.DBusConnection.new_for_address_sync(sys.argv[1],
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
def call(name, path, iface, method, args=None):
    return bus.call_sync(name, path, iface, method, args, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()
ACC = 'org.a11y.atspi.Accessible'
texts = []
def walk(name, path, depth, inside):
    if depth > 60:
        return
    try:
        states = call(name, path, ACC, 'GetState')[0]
        label = call(name, path, 'org.freedesktop.DBus.Properties', 'Get', GLib.Variant('(ss)', (ACC, 'Name')))[0]
        children = call(name, path, ACC, 'GetChildren')[0]
    except GLib.Error:
        return
    showing = bool(states) and bool(states[0] & (1 << 25))
    if depth == 1:
        inside = showing and label.startswith(sys.argv[2])
    if inside and showing and label:
        texts.append(label)
    for child_name, child_path in children:
        walk(child_name or name, child_path, depth + 1, inside)
me = bus.get_unique_name()
service = call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetNameOwner',
               GLib.Variant('(s)', ('org.a11y.Bus',)))[0]
for name in call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'ListNames')[0]:
    if name.startswith(':') and name != me and name != service:
        walk(name, '/org/a11y/atspi/accessible/root', 0, False)
json.dump(texts, sys.stdout)
)";

} // namespace

// Blocks until the bus and its service are ready, or stops at the first failure. Each failing path
// sets m_error and leaves m_address empty, which is what ok() relies on.
ScreenReader::ScreenReader()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no folder for the bus");
        return;
    }
    const QString config = m_dir.path() + QStringLiteral("/bus.conf");
    {
        // The enclosing block matters: f is flushed and closed at its end, before dbus-daemon
        // reads the file.
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("the bus's configuration could not be written");
            return;
        }
        f.write(QString::fromLatin1(kBusConfig).arg(m_dir.path()).toUtf8());
    }
    // With --nofork the daemon stays the process that m_daemon tracks, so the destructor can stop
    // it. The configuration names only a folder, so the real address is known only from what the
    // daemon prints on descriptor 1.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // The address is its first line, written once it listens.
    while (!m_daemon.canReadLine())
        if (!m_daemon.waitForReadyRead(10000)) {
            // Reached after ten seconds without output, and also when the daemon has exited.
            m_error = QStringLiteral("dbus-daemon gave no address");
            return;
        }
    // From here on ok() is true, so any later failure has to clear m_address again.
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    m_service.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kService), m_address});
    if (!m_service.waitForStarted(10000)) {
        m_error = QStringLiteral("python did not start");
        m_address.clear();
        return;
    }
    // The service prints its line once it owns org.a11y.Bus, after registering its objects, so
    // programs started later find it there.
    while (!m_service.canReadLine())
        if (!m_service.waitForReadyRead(10000)) {
            // Standard error carries python's own traceback, for instance when the gi module is
            // missing.
            m_error = QStringLiteral("the accessibility service did not come up: ") +
                      QString::fromLocal8Bit(m_service.readAllStandardError());
            m_address.clear();
            return;
        }
}

// Stops the service before the bus it is connected to. m_dir is declared before both processes, so
// its folder is removed last. At worst this takes 20 s: two waits of 5 s for each process.
ScreenReader::~ScreenReader()
{
    for (QProcess* p : {&m_service, &m_daemon}) {
        // Also covers a process never started because the constructor returned early.
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QMap<QString, QString> ScreenReader::environment() const
{
    return {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address},
            {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}};
}

// Each call walks the tree afresh. Titles are compared at depth 1, below the program's root, so
// "Store" also matches "Store Point"; deeper objects inherit the match but must themselves be
// showing. Repeated texts stay repeated.
QStringList ScreenReader::shownTexts(const QString& window) const
{
    if (!ok())
        return {};
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader), m_address, window});
    // A failed reading and a window that was not found both give an empty list.
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        out.append(v.toString());
    return out;
}

} // namespace scenario
