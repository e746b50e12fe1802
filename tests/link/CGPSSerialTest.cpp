#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"

#include "link/CGPSSerial.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPort = 23;

class SerialFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGPSSerial::SetSettleMilliseconds(0);
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(name));
        ch.FrameReadyEvent = &ready;
    }
    void TearDown() override
    {
        ch.Close();
        CGPSSerial::SetTraceSetting(0);
        IoSerialPort::SetDevicePath(kPort, QString());
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    void send(const QByteArray& b) { ASSERT_EQ(::write(master, b.constData(), size_t(b.size())), b.size()); }
    // True once the channel's reader has read every byte sent so far.
    bool taken(int ms = 5000) { return qvtest::WaitTerminalRead(slave, 200, ms); }
    // The next frame, or "<none>" when none came within ms.
    QByteArray next(DWORD ms = 2000)
    {
        if (ready.Wait(ms) != WAIT_OBJECT_0)
            return "<none>";
        char buf[2001];
        int len = -1;
        EXPECT_EQ(ch.ReadFrame(buf, &len), 1);
        return QByteArray(buf, len);
    }
    int master = -1;
    int slave = -1;
    CEvent ready{false, false};
    CGPSSerial ch;
};

} // namespace

TEST_F(SerialFixture, TextLinesArriveOneFrameAtATimeWhateverTheChunks)
{
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    ASSERT_EQ(ch.SetFrameMode(Framing::TextLines, 0), 1);
    send("%R1P,0,0:0,1.2");
    ASSERT_TRUE(taken()); // the rest comes in a read of its own
    send("3\r\n%R1P,0,0:5\r\n");
    EXPECT_EQ(next(), "%R1P,0,0:0,1.23");
    EXPECT_EQ(next(), "%R1P,0,0:5");
    // Nothing else was cut from those bytes: the next frame is the next line.
    send("END\r\n");
    EXPECT_EQ(next(), "END");
}

// The VST block is binary: every byte value, CR and LF among them, reaches
// the driver as the receiver sent it, in one frame cut by its length, also
// when the line delivers it in chunks; the line after it is a frame again.
TEST_F(SerialFixture, AVstBlockPassesEveryByteValueByItsLength)
{
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    ch.SetTerminators("\r\n");
    ASSERT_EQ(ch.SetFrameMode(Framing::PashrVst, 0), 1);
    QByteArray payload;
    for (int i = 0; i < 256; ++i)
        payload.append(char(i));
    payload += payload; // each value twice: 512 bytes, a length whose low byte is 0
    QByteArray block("$PASHR,VST,");
    block.append(char(payload.size() >> 8));
    block.append(char(payload.size() & 0xFF));
    block += payload;
    send(block.left(100));
    ASSERT_TRUE(taken()); // the rest comes in a read of its own
    send(block.mid(100) + "\r\n$PASHR,POS,0\r\n");
    EXPECT_EQ(next(), block);
    EXPECT_EQ(next(), "$PASHR,POS,0");
}

TEST_F(SerialFixture, SilenceIsReportedAndRepeatsWithAGrowingCount)
{
    ch.InactivitySeconds = 1;
    ch.InactivityCheck = 1;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(next(3000), "COM_INACTIVE 1");
    EXPECT_EQ(next(3000), "COM_INACTIVE 2");
}

TEST_F(SerialFixture, FarEndClosedGivesComDeadAndTheReaderEnds)
{
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    ::close(slave);
    slave = -1;
    ::close(master);
    master = -1;
    EXPECT_EQ(next(3000), "COM_DEAD");
    EXPECT_EQ(ch.IsOpen(), 1); // still open until closed
    EXPECT_EQ(ch.Close(), 1);
    EXPECT_EQ(ch.IsOpen(), 0);
}

// A command that clears what came in before it does not clear the notice
// that the line has gone: the driver's reader must still see it.
TEST_F(SerialFixture, DiscardingInputKeepsTheNoticeThatTheLineHasGone)
{
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    ::close(slave);
    slave = -1;
    ::close(master);
    master = -1;
    ASSERT_EQ(ready.Wait(3000), WAIT_OBJECT_0) << "no notice came";
    ch.DiscardInput();
    char buf[2001];
    int len = -1;
    ASSERT_EQ(ch.ReadFrame(buf, &len), 1);
    EXPECT_EQ(QByteArray(buf, len), "COM_DEAD");
}

// The writer learns that the line has gone from its own write, before the
// reader's notice is read, and a new opening starts with the line up.
TEST_F(SerialFixture, AWriteToAHungUpLineMarksItGoneAtOnce)
{
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 0, 0, nullptr), 1); // no reader
    EXPECT_EQ(ch.Write("PING\r\n", 6), 1);
    EXPECT_FALSE(ch.LineGone());
    ::close(master);
    master = -1;
    EXPECT_EQ(ch.Write("PING\r\n", 6), 0);
    EXPECT_TRUE(ch.LineGone());
    ASSERT_EQ(ch.Close(), 1);

    char name[256] = {};
    ::close(slave);
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(name));
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 0, 0, nullptr), 1);
    EXPECT_FALSE(ch.LineGone());
    EXPECT_EQ(ch.Write("PING\r\n", 6), 1);
}

TEST_F(SerialFixture, ClosedChannelRefusesPolitely)
{
    CGPSSerial closed;
    EXPECT_EQ(closed.Close(), 1);
    EXPECT_EQ(closed.Write("x", 1), 0);
    char dest[8] = "keep";
    EXPECT_EQ(closed.ReadFrame(dest, nullptr), 0);
    EXPECT_STREQ(dest, "keep");
    EXPECT_EQ(closed.SetFrameMode(Framing::TextWithControls, 0), 0);
    EXPECT_EQ(closed.GetFrameMode(), Framing::TextWithControls); // stored all the same
    EXPECT_EQ(closed.SetBreak(1), -1);
    EXPECT_EQ(closed.Open(99, 9600, 8, 1, 0, 0, 1, 0, nullptr), 4); // no such device
}

TEST_F(SerialFixture, CloseResetsTerminatorsAndAChannelOpensAgain)
{
    ch.InactivityCheck = 0;
    ch.SetTerminators("\x03");
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    send("C51071\x03");
    EXPECT_EQ(next(), "C51071");
    EXPECT_EQ(ch.Close(), 1);
    char t[8] = {};
    ch.GetTerminators(t);
    EXPECT_STREQ(t, "\r");
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    send("again\r");
    EXPECT_EQ(next(), "again");
}

TEST_F(SerialFixture, TraceRecordsTheLinkButNeverASecret)
{
    qvtest::TempFolder folder;
    const QString trace = folder.file(QStringLiteral("TraceTS.txt"));
    CGPSSerial::SetTraceSetting(1);
    ch.SetTracePath(trace);
    ch.AddTraceSecret("4711");
    ch.InactivityCheck = 0;
    // Tracing on: the user is told once the channel opens.
    QStringList told;
    bool inPrompt = false;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
        told << text;
        inPrompt = dynamic_cast<CPrompt*>(dlg) != nullptr;
        return 0;
    });
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(told, QStringList{QStringLiteral("Tracing of the instrument link is on.")});
    EXPECT_TRUE(inPrompt);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    ASSERT_EQ(ch.Write("SET BT PIN 4711\r\n", 0), 1);
    send("ZB52031\x03" "ok\r");
    EXPECT_EQ(next(), "ZB52031ok");
    ch.Close();
    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("4711")) << text.constData();
    EXPECT_TRUE(text.contains("TX:")) << text.constData();
    EXPECT_TRUE(text.contains("SET BT PIN ****[0x0D][0x0A]")) << text.constData();
    EXPECT_TRUE(text.contains("RX:")) << text.constData();
    EXPECT_TRUE(text.contains(":ZB52031ok\n")) << text.constData();
}

TEST_F(SerialFixture, NoTraceWhileTracingIsOff)
{
    qvtest::TempFolder folder;
    const QString trace = folder.file(QStringLiteral("TraceTS.txt"));
    ch.SetTracePath(trace);
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    ASSERT_EQ(ch.Write("abc", 0), 1);
    EXPECT_FALSE(QFile::exists(trace));
}

TEST(CGPSSerialSocket, FramesFromAPeerAndItsDeparture)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

    CEvent ready(false, false);
    CGPSSerial ch;
    ch.FrameReadyEvent = &ready;
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.OpenSocket(ntohs(addr.sin_port), QStringLiteral("127.0.0.1"), 7), 1);
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(ch.Write("hello", 0), 1);
    char buf[16] = {};
    ASSERT_EQ(::recv(peer, buf, sizeof buf, 0), 5);
    ASSERT_EQ(::send(peer, "$GPGGA\r", 7, 0), 7);
    ASSERT_EQ(ready.Wait(3000), WAIT_OBJECT_0);
    char frame[2001];
    int n = 0;
    ASSERT_EQ(ch.ReadFrame(frame, &n), 1);
    EXPECT_EQ(QByteArray(frame, n), "$GPGGA");
    ::close(peer);
    EXPECT_EQ(ch.Close(), 1);
    EXPECT_EQ(ch.IsOpen(), 0);
    EXPECT_EQ(ch.OpenSocket(1, QStringLiteral("127.0.0.1"), 0), 0); // nobody listens on port 1
    ::close(listener);
}

TEST(CGPSSerialSocket, SdkTransmitterSendsBinaryFramesUnchanged)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

    CGPSSerial ch;
    ch.InactivityCheck = 0;
    PRV7SDK::ITransmit& transmitter = ch;
    transmitter.Transmit(std::string("\x09\x17", 2)); // not open: nothing, no crash
    ASSERT_EQ(ch.OpenSocket(ntohs(addr.sin_port), QStringLiteral("127.0.0.1"), 7), 1);
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // Zero bytes inside, and none at the end to stop a text writer early.
    const std::string frame("\x09\x17\x02\x00\x00\x05\x00\x00\x03\xAB\xCD\xE9\x00\x01\x7F", 15);
    transmitter.Transmit(frame);
    std::string got;
    char buf[64];
    while (got.size() < frame.size()) {
        const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        got.append(buf, std::size_t(n));
    }
    EXPECT_EQ(got, frame);
    ::close(peer);
    ch.Close();
    ::close(listener);
}

TEST(CGPSSerialPlayback, AnEpochOfTwentyLinesDeliversItsFirstSeventeen)
{
    CGPSSerial::SetSettleMilliseconds(0);
    qvtest::TempFolder folder;
    QByteArray file = "$GPGGA,before the first mark\n$GPZDA,120000.00,17,12,2026,,\n";
    for (int i = 0; i < 19; ++i)
        file += "$GPGSV," + QByteArray::number(i) + "\n";
    file += "$GPZDA,120000.00,17,12,2026,,\n$GPGGA,last epoch never ends\n";
    folder.write(QStringLiteral("DemoNMEA.txt"), file);

    CEvent ready(false, false);
    CGPSSerial ch;
    ch.FrameReadyEvent = &ready;
    ASSERT_EQ(ch.OpenPlayback(folder.file(QStringLiteral("DemoNMEA.txt")), 0), 1);
    QList<QByteArray> frames;
    for (int i = 0; i < 17; ++i) {
        ASSERT_EQ(ready.Wait(3000), WAIT_OBJECT_0) << i;
        char buf[2001];
        int n = 0;
        ch.ReadFrame(buf, &n);
        frames.append(QByteArray(buf, n));
    }
    EXPECT_EQ(frames.first(), "$GPZDA,120000.00,17,12,2026,,");
    EXPECT_EQ(frames[1], "$GPGSV,0");
    EXPECT_EQ(frames[16], "$GPGSV,15"); // the rest of a long epoch is lost
    EXPECT_EQ(ch.Close(), 1);
    EXPECT_EQ(ch.OpenPlayback(QStringLiteral("/no/such/file"), 0), 0);
}

TEST(CGPSSerialAux, ProbeSocketConnectsSendsAndCloses)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    CGPSSerial ch;
    EXPECT_EQ(ch.SendAux("x", 1), 0);
    EXPECT_EQ(ch.CloseAuxSocket(), -1);
    ASSERT_EQ(ch.ConnectAuxSocket(QStringLiteral("127.0.0.1"), ntohs(addr.sin_port)), 1);
    const int peer = ::accept(listener, nullptr, nullptr);
    EXPECT_EQ(ch.SendAux("probe", 5), 1);
    char buf[8] = {};
    EXPECT_EQ(::recv(peer, buf, sizeof buf, 0), 5);
    EXPECT_EQ(ch.CloseAuxSocket(), 1);
    EXPECT_EQ(ch.ConnectAuxSocket(QStringLiteral("not-an-address"), 1), 0);
    EXPECT_EQ(ch.ConnectPan(QStringLiteral("zz")), 0);
    ::close(peer);
    ::close(listener);
}

TEST(CGPSSerialBluetooth, UnreadableAddressOrMissingAdapterFailsWithAReason)
{
    CGPSSerial ch;
    int port = 0, baud = 0, err = 0;
    EXPECT_EQ(ch.OpenBluetooth(&port, &baud, QStringLiteral("not hex"), QString(), QString(), &err), 0);
    EXPECT_FALSE(ch.GetLastErrorText().isEmpty());
    if (ch.IsBluetoothOn())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    EXPECT_EQ(ch.OpenBluetooth(&port, &baud, QStringLiteral("0x0012A4B6C8DE"), QStringLiteral("1234"), QString(), &err), 0);
    EXPECT_EQ(err, 10051); // network unreachable: the connect shows its no-device text
    EXPECT_TRUE(ch.GetLastErrorText().contains(QLatin1String("no Bluetooth adapter")));
    EXPECT_EQ(ch.IsOpen(), 0);
}

TEST_F(SerialFixture, AWindowThatAsksForFramesGetsThemAsMessages)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 10, 10)));
    QList<QByteArray> got;
    QList<LPARAM> params;
    wnd.MapMessage(QvMessages().CGPSSerial_Message, [&](WPARAM, LPARAM lParam) -> LRESULT {
        char buf[2001];
        int n = 0;
        ch.ReadFrame(buf, &n);
        got.append(QByteArray(buf, n));
        params.append(lParam);
        return 0;
    });
    ch.NotifyWindow = wnd.GetSafeHwnd();
    ch.InactivityCheck = 0;
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 17, nullptr), 1);
    send("one\rtwo\r");
    qvtest::PumpUntil([&] { return got.size() >= 2; }, 10000);
    EXPECT_EQ(got, (QList<QByteArray>{"one", "two"}));
    EXPECT_EQ(params, (QList<LPARAM>{17, 17}));
    EXPECT_FALSE(ready.IsSet()); // the window took them, not the event
    ch.NotifyWindow = 0;
    ch.Close();
}

// A consumer may take a frame before the reader has announced it (a sender
// that reads what is there before it waits). The reader must count that as
// taken and go on, not wait up to 30 s for a read that already happened.
// The reader is held between the frame's hand-over and its announcement by
// a trace whose pipe is full.
TEST_F(SerialFixture, AFrameTakenBeforeItsAnnouncementLetsTheNextOneThrough)
{
    qvtest::TempFolder folder;
    const QString trace = folder.file(QStringLiteral("trace.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(trace).constData(), 0600), 0);
    const int pipe = ::open(QFile::encodeName(trace).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    const auto drain = [pipe] {
        char buf[4096];
        while (::read(pipe, buf, sizeof buf) > 0) {
        }
    };
    CGPSSerial::SetTraceSetting(1);
    ch.SetTracePath(trace);
    ch.InactivityCheck = 0;
    ModalScript::QueueAnswer(0); // tracing is on
    ASSERT_EQ(ch.Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    drain();
    // Full: the reader's next trace line waits until the test reads the pipe.
    {
        const char block[4096] = {};
        while (::write(pipe, block, sizeof block) > 0) {
        }
        while (::write(pipe, block, 1) > 0) {
        }
    }
    send("first\r");
    QByteArray got;
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        char buf[2001];
        int n = 0;
        if (got.isEmpty() && ch.ReadFrame(buf, &n) == 1)
            got = QByteArray(buf, n);
        return !got.isEmpty();
    }));
    EXPECT_EQ(got, "first");
    drain();
    // The announcement of the frame already taken comes; it is not answered
    // by a read, as a consumer that holds the frame does not read again.
    ASSERT_EQ(ready.Wait(5000), DWORD(WAIT_OBJECT_0));
    send("second\r");
    EXPECT_EQ(next(5000), "second");
    ch.Close();
    CGPSSerial::SetTraceSetting(0);
    ::close(pipe);
}
