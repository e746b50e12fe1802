/*
 * Runs the serial port, TCP socket and Bluetooth helpers against endpoints the test machine
 * provides itself, so no device has to be attached. Serial tests open the slave end of a
 * pseudo-terminal by its path while the test plays the far device on the master end. Socket tests
 * talk to a listener on the loopback from the same thread. Throughout, a wait that runs out (0) is
 * kept apart from a failure or a lost line (-1).
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/io/Bluetooth.h"
#include "platform/io/SerialPort.h"
#include "platform/io/TcpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Owns both ends of a pseudo-terminal and closes them when it goes. If openpty fails, the path
// stays empty and both descriptors stay -1.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString path;
    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
};

} // namespace

TEST(IoSerialPort, ConfiguresRawLineAndPassesBytesBothWays)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    IoSerialPort port;
    ASSERT_TRUE(port.Open(pty.path));
    ASSERT_TRUE(port.Configure(2400, 7, 2, 2, 0, false));
    termios tio{};
    ASSERT_EQ(tcgetattr(port.Fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B2400));
    // A pseudo-terminal keeps 8 bits without parity whatever it is told, so
    // only the settings it does keep are checked here.
    EXPECT_FALSE(tio.c_lflag & ICANON);
    // With ICANON a read would wait for a line end, and with OPOST a sent \n could grow into \r\n.
    EXPECT_FALSE(tio.c_oflag & OPOST);

    // Control bytes and line ends pass untouched (no CR/LF translation).
    const char out[] = "A\r\n\x03\x00Z";
    // The length is given by hand because the fifth byte is a zero, where a string length would
    // stop.
    ASSERT_EQ(port.Write(out, 6), 6);
    char got[16] = {};
    int n = 0;
    // One read may bring only part of the six bytes, so the pieces are gathered one behind the
    // other.
    for (int i = 0; i < 50 && n < 6; ++i) {
        const ssize_t k = ::read(pty.master, got + n, sizeof got - size_t(n));
        if (k > 0)
            n += int(k);
        else
            usleep(10000);
    }
    ASSERT_EQ(n, 6);
    EXPECT_EQ(QByteArray(got, 6), QByteArray(out, 6));

    // In line mode 0x15 (Ctrl-U) would erase the line and \r could turn into \n; in raw mode all
    // four bytes must arrive as sent.
    ASSERT_EQ(::write(pty.master, "\x15ok\r", 4), 4);
    char in[16] = {};
    // Read returns the 4 bytes that are there and does not wait to fill all 16.
    EXPECT_EQ(port.Read(in, sizeof in, 1000), 4);
    EXPECT_EQ(QByteArray(in, 4), QByteArray("\x15ok\r", 4));
    // Nothing more: a time-out, not an error.
    EXPECT_EQ(port.Read(in, sizeof in, 50), 0);
}

TEST(IoSerialPort, RefusesUnknownSettingsAndMissingDevices)
{
    Pty pty;
    IoSerialPort port;
    ASSERT_TRUE(port.Open(pty.path));
    // 12345 is no standard line speed, and termios has character sizes of 5 to 8 bits only, so 9
    // in the next call is refused too.
    EXPECT_FALSE(port.Configure(12345, 8, 1, 0, 0, false));
    EXPECT_FALSE(port.Configure(9600, 9, 1, 0, 0, false));
    IoSerialPort none;
    QString error;
    EXPECT_FALSE(none.Open(QStringLiteral("/dev/no-such-tty-here"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(none.IsOpen());
    // A port that was never opened answers -1, not the 0 of a time-out.
    EXPECT_EQ(none.Read(nullptr, 0, 0), -1);
}

TEST(IoSerialPort, FarEndClosedIsReportedAsGone)
{
    Pty pty;
    IoSerialPort port;
    ASSERT_TRUE(port.Open(pty.path));
    ASSERT_TRUE(port.Configure(9600, 8, 1, 0, 0, false));
    ::close(pty.slave);
    // Set back to -1 so that the destructor does not close the number again, which may by then
    // belong to another file.
    pty.slave = -1;
    ::close(pty.master);
    pty.master = -1;
    char buf[8];
    // The port still holds its own descriptor of the slave end; closing the master hangs up that
    // line.
    EXPECT_EQ(port.Read(buf, sizeof buf, 1000), -1);
}

TEST(IoSerialPort, PortNumbersMapToDevices)
{
    IoSerialPort::SetDevicePath(7, QStringLiteral("/tmp/my-tty"));
    EXPECT_EQ(IoSerialPort::DevicePath(7), QStringLiteral("/tmp/my-tty"));
    // An empty path drops the entry set above, so the lookup falls to QV_COM7 and, once that is
    // unset, to the built-in name.
    IoSerialPort::SetDevicePath(7, QString());
    qputenv("QV_COM7", "/dev/ttyUSB3");
    EXPECT_EQ(IoSerialPort::DevicePath(7), QStringLiteral("/dev/ttyUSB3"));
    qunsetenv("QV_COM7");
    // Port numbers count from 1 and ttyS devices from 0, so 7 gives ttyS6 and 0 has no device.
    EXPECT_EQ(IoSerialPort::DevicePath(7), QStringLiteral("/dev/ttyS6"));
    EXPECT_TRUE(IoSerialPort::DevicePath(0).isEmpty());
}

TEST(IoTcpSocket, ConnectsSendsReceivesAndSeesPeerClose)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one; getsockname then tells which.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    IoTcpSocket sock;
    // The kernel completes the connection from the listen queue, so this returns before accept is
    // called and one thread is enough.
    ASSERT_TRUE(sock.Connect(QStringLiteral("127.0.0.1"), port));
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(sock.SendAll("PING\r\n", 6));
    // Zeroed and larger than the message, so the six bytes received end in a null for the string
    // comparison.
    char buf[16] = {};
    ASSERT_EQ(::recv(peer, buf, sizeof buf, 0), 6);
    EXPECT_STREQ(buf, "PING\r\n");
    ASSERT_EQ(::send(peer, "PONG", 4, 0), 4);
    ASSERT_EQ(sock.WaitReadable(1000), 1);
    EXPECT_EQ(sock.Receive(buf, sizeof buf), 4);
    EXPECT_EQ(sock.WaitReadable(50), 0);
    ::close(peer);
    // A closed peer makes the socket readable, and the Receive that follows gives 0. Silence, by
    // contrast, shows as 0 from WaitReadable itself.
    ASSERT_EQ(sock.WaitReadable(1000), 1);
    EXPECT_EQ(sock.Receive(buf, sizeof buf), 0);
    ::close(listener);
}

TEST(IoTcpSocket, RefusesNamesAndFailsOnClosedPort)
{
    IoTcpSocket sock;
    QString error;
    // Only numeric addresses are taken; even a name the system could resolve is refused with a
    // message.
    EXPECT_FALSE(sock.Connect(QStringLiteral("localhost"), 50000, 1000, &error));
    EXPECT_FALSE(error.isEmpty());
    // Port 1 on the loopback is closed on any test machine.
    EXPECT_FALSE(sock.Connect(QStringLiteral("127.0.0.1"), 1, 1000, &error));
    EXPECT_FALSE(sock.IsOpen());
}

TEST(IoBluetooth, ReadsAddressesInTheirStoredForms)
{
    // Colons and a 0x or 0X prefix are optional, and missing leading zeros are allowed: ten digits
    // give the same value as twelve starting with 00. Thirteen digits would need 52 bits.
    const struct
    {
        const char* text;
        bool ok;
        std::uint64_t value;
    } cases[] = {
        {"0x0012A4B6C8DE", true, 0x0012A4B6C8DEull},
        {"12a4b6c8de", true, 0x12A4B6C8DEull},
        {"00:12:A4:B6:C8:DE", true, 0x0012A4B6C8DEull},
        {"0X12A4B6C8DE", true, 0x12A4B6C8DEull},
        {"", false, 0},
        {"0x", false, 0},
        {"12G4", false, 0},
        {"1234567890ABC", false, 0}, // more than 48 bits
    };
    for (const auto& c : cases) {
        std::uint64_t v = 0;
        EXPECT_EQ(IoParseBluetoothAddress(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        // After a refusal the output value is not checked, so callers should not rely on it.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(IoBluetooth, WithoutAdapterTheConnectionFailsWithAClearMessage)
{
    // With an adapter the call would try a real connection and fail, if at all, with another
    // message.
    if (IoHasBluetoothAdapter())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    QString error;
    int err = 0;
    EXPECT_EQ(IoConnectRfcomm(0x0012A4B6C8DEull, 1, 1000, &error, &err), -1);
    EXPECT_TRUE(error.contains(QLatin1String("no Bluetooth adapter"))) << error.toStdString();
    EXPECT_NE(err, 0);
}
