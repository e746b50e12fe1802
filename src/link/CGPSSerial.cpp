/*
 * Carries bytes between the program and an instrument over a serial port, an RFCOMM link, a TCP
 * socket or a recorded file. Opening selects the source and can start one reader thread, which
 * cuts chunks into frames, puts a frame into a one-place buffer and waits for ReadFrame or a
 * discard to free it. Writers may run on other threads, so the buffer, the writes, the partial
 * frame and the trace have separate locks. A Bluetooth link is connected first and handed over by
 * the following Open. Closing stops the reader before it releases what the reader uses.
 */
#include "link/CGPSSerial.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include "messages/RegisteredMessages.h"
#include "link/T2RadioSettings.h"
#include "platform/io/Bluetooth.h"
#include "platform/io/Bluez.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Wnd.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

#include <cerrno>

namespace {

// These settings are shared by all channels. They are atomic because a reader thread consults them
// while another thread may change them.
std::atomic<int> g_traceSetting{0};
std::atomic<int> g_linkTest{0};
std::atomic<int> g_settleMs{500};
std::atomic<int> g_bluetoothSettleMs{1000};
// Where the device of a personal-area network answers once joined.
QMutex g_panProbeLock;
QString g_panProbeHost = QStringLiteral("192.168.253.2");
int g_panProbePort = 48888;
std::atomic<bool> g_onboardLinks{false};
QMutex g_gateLock;
// A std::function cannot be read while it is being replaced, so this one is copied and assigned
// under g_gateLock.
CGPSSerial::ConnectGate g_auxGate;

// One lock for every channel's trace file ("MutexForTrace").
QMutex& traceOpenLock()
{
    // Being local and static, the lock is created on first use, and the language makes that
    // creation thread-safe.
    static QMutex m;
    return m;
}

} // namespace

CGPSSerial::CGPSSerial() = default;

CGPSSerial::~CGPSSerial()
{
    // Calls to virtual methods from a destructor reach this class's own versions, so an override
    // in a derived class does not run here.
    Close();
    // Close can leave an RFCOMM link that no Open has adopted; this releases its descriptor.
    CloseBluetooth();
    closeTrace();
}

void CGPSSerial::SetTraceSetting(int on)
{
    g_traceSetting = on ? 1 : 0;
}

int CGPSSerial::GetTraceSetting()
{
    return g_traceSetting;
}

void CGPSSerial::SetLinkTestFlag(int on)
{
    g_linkTest = on ? 1 : 0;
}

void CGPSSerial::SetSettleMilliseconds(int ms)
{
    g_settleMs = ms < 0 ? 0 : ms;
}

void CGPSSerial::SetBluetoothSettleMilliseconds(int ms)
{
    g_bluetoothSettleMs = ms < 0 ? 0 : ms;
}

int CGPSSerial::IsOpen() const
{
    return (m_port.IsOpen() || m_socket.IsOpen()) ? 1 : 0;
}

// A running reader picks up the new mode with its next chunk, and processChunk then drops the
// frame begun under the old one.
int CGPSSerial::SetFrameMode(Framing mode, int readDelayMs)
{
    FramingMode = mode;
    ReadDelay = readDelayMs;
    return IsOpen();
}

void CGPSSerial::SetTerminators(const char* terminators)
{
    QMutexLocker lock(&m_termLock);
    // Clearing all five bytes and copying at most four keeps a NUL at the end. Null or an empty
    // text leaves no terminator at all.
    std::memset(m_terminators, 0, sizeof m_terminators);
    if (terminators)
        for (int i = 0; i < 4 && terminators[i]; ++i)
            m_terminators[i] = terminators[i];
}

void CGPSSerial::GetTerminators(char* out) const
{
    QMutexLocker lock(&m_termLock);
    // Copies all five bytes, closing NUL included, so the caller's buffer must hold at least five.
    std::memcpy(out, m_terminators, sizeof m_terminators);
}

// Answers -1 when no serial port or adopted link is open, otherwise 1 or 0 for success or failure.
// Any value of on other than 1 ends the break.
int CGPSSerial::SetBreak(int on)
{
    if (!m_port.IsOpen())
        return -1;
    return m_port.SetBreak(on == 1) ? 1 : 0;
}

// Reconfigures the port already open, with flow control 0, and answers 4 when none is. The caller
// is held for two settling pauses, one second in all by default, except on a Bluetooth link, where
// nothing is set.
int CGPSSerial::SetLineSettings(int baud, int dataBits, int stopBits, int parity)
{
    return configurePort(m_portNumber, baud, dataBits, stopBits, parity, 0, 0, 0);
}

void CGPSSerial::SetTracePath(const QString& path)
{
    QMutexLocker lock(&m_traceLock);
    // A trace file already open keeps receiving lines; the new path counts from the next time
    // openTrace has to open one.
    m_tracePath = path;
}

QString CGPSSerial::GetTracePath() const
{
    QMutexLocker lock(&m_traceLock);
    return m_tracePath;
}

// The list is fixed at 1 to 10; no port is probed, so a number listed here may still fail to open.
int CGPSSerial::GetPortNumbers(QList<int>& ports) const
{
    ports.clear();
    for (int i = 1; i <= 10; ++i)
        ports.append(i);
    return 1;
}

void CGPSSerial::SetTraceModelName(const QString& name)
{
    QMutexLocker lock(&m_traceLock);
    m_traceModel = name;
}

void CGPSSerial::AddTraceSecret(const QByteArray& secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&m_traceLock);
    if (!m_secrets.contains(secret))
        m_secrets.append(secret);
}

void CGPSSerial::ClearTraceSecrets()
{
    QMutexLocker lock(&m_traceLock);
    m_secrets.clear();
}

// Opens the port when create is 1, or else works on the one already open, then applies and records
// the line settings. Result 4 means there is no usable port. Result 8 means the settings were
// refused; the port stays open and the values are recorded all the same.
int CGPSSerial::configurePort(int port, int baud, int dataBits, int stopBits, int parity, int flow, int create, int keep)
{
    int result = 1;
    if (create == 1) {
        if (m_playback)
            return 4;
        if (m_btFd >= 0) {
            // Ownership of the descriptor passes to m_port. Setting m_btFd to -1 keeps
            // CloseBluetooth from closing the same descriptor a second time.
            m_port.Adopt(m_btFd);
            m_btFd = -1;
            m_bluetooth = true;
        } else if (!m_port.Open(IoSerialPort::DevicePath(port), &m_lastError)) {
            return 4;
        }
    }
    if (!m_port.IsOpen())
        return 4;
    const int settle = g_settleMs;
    // An RFCOMM link has no baud rate or parity to set, so it skips both the settings and the
    // settling pauses.
    if (!m_bluetooth) {
        if (settle > 0)
            Sleep(DWORD(settle));
        if (!m_port.Configure(baud, dataBits, stopBits, parity, flow, keep != 0)) {
            // The text gives parity as its number: 9600 baud, 8 data bits, parity 0 and 1 stop bit
            // read "9600 8-0-1".
            m_lastError = QStringLiteral("line settings %1 %2-%3-%4 refused").arg(baud).arg(dataBits).arg(parity).arg(stopBits);
            result = 8;
        }
    }
    m_portNumber = port;
    m_baud = baud;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    m_parity = parity;
    m_flow = flow;
    if (!m_bluetooth && settle > 0)
        Sleep(DWORD(settle));
    return result;
}

// With a socket already connected, or a radio whose connection is 8 or 10, no serial port is
// opened and the line parameters go unused. The trace is opened after the port because openTrace
// looks at what is open and names it in the header.
int CGPSSerial::Open(int port, int baud, int dataBits, int stopBits, int parity, int keepLineFlags, int startReader,
                     int messageParam, const T2RadioSettings* radio)
{
    if (m_thread.joinable())
        return 4; // a reader of an earlier opening still runs: Close first
    m_lineGone = false;
    if (!m_socket.IsOpen() && (!radio || (radio->GetConnection() != 8 && radio->GetConnection() != 10))) {
        const int r = configurePort(port, baud, dataBits, stopBits, parity, 0, 1, keepLineFlags);
        if (r != 1)
            return r;
    }
    openTrace();
    if (g_traceSetting)
        tellTracingIsOn();
    if (startReader != 1)
        return 1;
    MessageParam = messageParam;
    // Without FrameReadyEvent no reader is started, even if NotifyWindow is set, yet the opening
    // still counts as successful. The event therefore has to be assigned before Open.
    if (!FrameReadyEvent)
        return 1;
    {
        // A frame left from an earlier session must not be taken for the first one of this
        // session.
        QMutexLocker lock(&m_rxLock);
        std::memset(m_rx, 0, sizeof m_rx);
        m_rxLength = 0;
    }
    if (m_socket.IsOpen())
        startThread(&CGPSSerial::socketReader);
    else
        startThread(&CGPSSerial::portReader);
    return 1;
}

// Answers 1 or 0, unlike Open with its 1, 4 and 8. It refuses while a port, a socket or a playback
// is in use.
int CGPSSerial::OpenSocket(int tcpPort, const QString& host, int messageParam)
{
    if (m_socket.IsOpen() || m_port.IsOpen() || m_playback)
        return 0;
    if (!m_socket.Connect(host, tcpPort, 10000, &m_lastError))
        return 0;
    // The socket is connected by now, so Open passes over the serial port and the zeros are never
    // applied. If Open fails, for instance because an old reader has not been joined, the new
    // socket is closed again.
    if (Open(0, 0, 0, 0, 0, 0, 1, messageParam, nullptr) != 1) {
        m_socket.Close();
        return 0;
    }
    return 1;
}

// Connects the link and keeps its descriptor in m_btFd until Open adopts it. On failure the result
// is 0, the reason is in m_lastError and, when asked for, a code is in *socketError.
int CGPSSerial::OpenBluetooth(int* port, int* baud, const QString& address, const QString& pin,
                              const QString& parameter, int* socketError)
{
    if (socketError)
        *socketError = 0;
    std::uint64_t addr = 0;
    if (!IoParseBluetoothAddress(address, &addr)) {
        m_lastError = QStringLiteral("Not a Bluetooth device address: %1").arg(address);
        return 0;
    }
    if (!OnboardLinks())
        EnsureBluetoothOn(1);
    // With a PIN the device is paired first; the PIN goes to BlueZ's agent
    // only, never into the trace or an error text.
    // Where BlueZ cannot pair it here (no adapter, a device it has not
    // seen) the link is tried as it stands: the connect then tells why.
    bool paired = false;
    if (!pin.isEmpty()) {
        const int r = IoBluezPair(addr, pin.toLatin1(), &m_lastError);
        if (r == 0) {
            if (socketError)
                *socketError = 10061;
            return 0;
        }
        // Remembers whether this call made the pairing, so that a failed connect removes only that
        // one.
        paired = r == 1;
    }
    bool ok = false;
    const int channel = parameter.trimmed().toInt(&ok);
    int err = 0;
    // The parameter text is the RFCOMM channel: "3" connects to channel 3, while an empty or
    // non-numeric text falls back to channel 1.
    const int fd = IoConnectRfcomm(addr, ok ? channel : 1, 15000, &m_lastError, &err);
    if (fd < 0) {
        // No link: the pairing made for it is revoked.
        if (paired)
            IoBluezRemoveDevice(addr);
        // The errno of the connect is reduced to three codes: ENODEV gives 10051, ETIMEDOUT gives
        // 10064, and an errno not named here, such as ECONNREFUSED, gives 10061.
        if (socketError)
            *socketError = (err == ENODEV || err == EAFNOSUPPORT) ? 10051
                           : (err == EHOSTDOWN || err == EHOSTUNREACH || err == ETIMEDOUT) ? 10064
                                                                                             : 10061;
        return 0;
    }
    // An earlier link that was never adopted would lose its only reference here, so it is closed
    // first.
    if (m_btFd >= 0)
        ::close(m_btFd);
    m_btFd = fd;
    if (port)
        *port = -1;
    if (baud)
        *baud = 115200;
    return 1;
}

// Closes an RFCOMM link that is still waiting for Open, and the TCP socket. An adopted link
// belongs to m_port and is closed by Close. The write lock lets a write in progress finish before
// its socket goes.
void CGPSSerial::CloseBluetooth()
{
    QMutexLocker lock(&m_writeLock);
    if (m_btFd >= 0) {
        ::close(m_btFd);
        m_btFd = -1;
    }
    if (m_socket.IsOpen())
        m_socket.Close();
}

// Does nothing when the adapter cannot be read or is already in the wanted state. Only switching
// on waits: ten checks one second apart by default, so the caller may be held for about ten
// seconds. Any value other than 1 switches the power off.
void CGPSSerial::EnsureBluetoothOn(int on)
{
    IoBluezAdapterState state;
    if (!IoBluezReadAdapter(&state) || state.powered == (on == 1))
        return;
    if (!IoBluezSetPowered(on == 1))
        return;
    // The adapter takes a moment to come up.
    for (int i = 0; on == 1 && i < 10 && IsBluetoothOn() != 1; ++i)
        QThread::msleep(g_bluetoothSettleMs);
}

int CGPSSerial::IsBluetoothOn() const
{
    // Powered is connectable here; discoverable implies powered.
    IoBluezAdapterState state;
    return IoBluezReadAdapter(&state) && (state.powered || state.discoverable) ? 1 : 0;
}

int CGPSSerial::InquireBluetoothDevices(QList<QPair<QString, quint64>>& found, int seconds)
{
    found.clear();
    std::vector<IoBluetoothDevice> devices;
    QString error;
    const int r = IoInquireBluetoothDevices(seconds, 50, devices, &error);
    // Devices are listed whatever the result, so a search that did not end with 1 can still have
    // entries in found.
    for (const IoBluetoothDevice& d : devices)
        found.append({d.Name, quint64(d.Address)});
    m_lastError = r == 1 ? QString() : error;
    return r;
}

int CGPSSerial::ConfigurePanAdapter()
{
    // The network interface of the link is the system's to address: no
    // system-wide setting is written from here, and the value stays the
    // one for "not set".
    return 1;
}

int CGPSSerial::IsNetworkConnected(int kind)
{
    switch (kind) {
    case 2:
        return IoCellularConnected() ? 1 : 0;
    case 3: {
        std::uint64_t addr = 0;
        return IoParseBluetoothAddress(m_panAddress, &addr) && IoBluezNetworkConnected(addr) ? 1 : 0;
    }
    default:
        // A desktop pass-through connection has no counterpart here.
        return 0;
    }
}

void CGPSSerial::SetPanProbe(const QString& host, int tcpPort)
{
    QMutexLocker lock(&g_panProbeLock);
    g_panProbeHost = host;
    g_panProbePort = tcpPort;
}

// Joins the network, waits until it is reported up, then connects once to the probe address. The
// result is cleared first, so leaving early at any step makes IsPanConnected answer 0.
int CGPSSerial::ConnectPan(const QString& address)
{
    m_panConnected = 0;
    std::uint64_t addr = 0;
    if (!IoParseBluetoothAddress(address, &addr))
        return 0;
    // Has to be stored before the waiting loop, because IsNetworkConnected(3) looks up this
    // address.
    m_panAddress = address;
    QString iface;
    if (IoBluezConnectNetwork(addr, &iface, &m_lastError) != 1)
        return 0;
    int up = 0;
    // Up to 30 checks with the Bluetooth settling pause between them, about 30 seconds by default.
    for (int i = 0; i < 30 && (up = IsNetworkConnected(3)) != 1; ++i)
        QThread::msleep(g_bluetoothSettleMs);
    if (up != 1)
        return 0;
    QString host;
    int tcpPort;
    {
        // The address is copied under the lock and used after it, so that a slow connect does not
        // hold up SetPanProbe.
        QMutexLocker lock(&g_panProbeLock);
        host = g_panProbeHost;
        tcpPort = g_panProbePort;
    }
    // The device answers on its port once the network carries.
    const int probed = ConnectAuxSocket(host, tcpPort);
    CloseAuxSocket();
    m_panConnected = probed;
    return probed;
}

void CGPSSerial::SetOnboardLinks(bool on)
{
    g_onboardLinks = on;
}

bool CGPSSerial::OnboardLinks()
{
    return g_onboardLinks.load();
}

void CGPSSerial::SetAuxConnectGate(ConnectGate gate)
{
    QMutexLocker lock(&g_gateLock);
    g_auxGate = std::move(gate);
}

int CGPSSerial::ProbeReceiverLink(const QString& bluetoothAddress)
{
    QString host;
    int tcpPort;
    {
        QMutexLocker lock(&g_panProbeLock);
        host = g_panProbeHost;
        tcpPort = g_panProbePort;
    }
    return ProbeReceiverLink(bluetoothAddress, host, tcpPort);
}

int CGPSSerial::ProbeReceiverLink(const QString&, const QString& host, int tcpPort)
{
    int reached = 0;
    // The loop ends with the first connect that succeeds; a failed one has already closed the link
    // through ConnectAuxSocket.
    for (int tries = 3; tries > 0 && !reached; --tries)
        reached = ConnectAuxSocket(host, tcpPort);
    // Only whether it answers matters; the data link opens its own.
    CloseAuxSocket();
    m_receiverReached = reached;
    return reached;
}

// After a failure the second link is closed, whichever step failed, so IsAuxOpen and the result
// agree.
int CGPSSerial::ConnectAuxSocket(const QString& host, int tcpPort, int localPort)
{
    ConnectGate gate;
    {
        QMutexLocker lock(&g_gateLock);
        // The gate is called on a copy, outside the lock. A gate that itself calls
        // SetAuxConnectGate would otherwise block on g_gateLock.
        gate = g_auxGate;
    }
    if (gate && !gate(host, tcpPort)) {
        CloseAuxSocket();
        m_lastError = QStringLiteral("Connection refused");
        return 0;
    }
    if (!m_aux.Connect(host, tcpPort, 10000, &m_lastError, localPort)) {
        CloseAuxSocket();
        return 0;
    }
    return 1;
}

int CGPSSerial::SendAux(const char* data, int length)
{
    if (!m_aux.IsOpen())
        return 0;
    // A failed send closes the link, so later calls answer 0 until ConnectAuxSocket succeeds
    // again.
    if (!m_aux.SendAll(data, length)) {
        CloseAuxSocket();
        return 0;
    }
    return 1;
}

int CGPSSerial::CloseAuxSocket()
{
    if (!m_aux.IsOpen())
        return -1;
    m_aux.Close();
    return 1;
}

// Frames are delivered as whole lines whatever mode was set before. The caller is held for the
// start-up pause, and the reader starts only after it, with the file already open.
int CGPSSerial::OpenPlayback(const QString& path, int messageParam)
{
    if (m_port.IsOpen() || m_playback || m_thread.joinable())
        return 0;
    MessageParam = messageParam;
    FramingMode = Framing::TextLines;
    m_playback = std::fopen(path.toLocal8Bit().constData(), "r");
    if (!m_playback)
        return 0;
    const int settle = g_settleMs;
    if (settle > 0)
        Sleep(DWORD(settle) * 8); // the recorder's start-up pause (4 s by default)
    startThread(&CGPSSerial::playbackReader);
    return 1;
}

// The previous thread must have been joined: assigning to a std::thread that is still joinable
// terminates the program. Open and OpenPlayback therefore check joinable first.
void CGPSSerial::startThread(void (CGPSSerial::*body)())
{
    m_lineGone = false;
    // The events are cleared before the thread exists. A stop left set by the last stopThread
    // would end the new reader at its first check.
    m_stop.Reset();
    m_frameTaken.Reset();
    m_threadDone.Reset();
    m_thread = std::thread([this, body] {
        (this->*body)();
        m_threadDone.Set();
    });
}

// The result only tells whether the reader ended within waitMs; the join follows in both cases. It
// must not be called from the reader itself, which would wait for its own end.
int CGPSSerial::stopThread(DWORD waitMs)
{
    if (!m_thread.joinable())
        return 1;
    m_stop.Set();
    const int result = m_threadDone.Wait(waitMs) == WAIT_OBJECT_0 ? 1 : 0;
    // Every wait of the reader also watches the stop event, so it ends soon
    // even when it missed its time; the channel is never left with a thread
    // that still uses it.
    m_thread.join();
    return result;
}

// The order matters: the reader is stopped and joined first, and only then is the file, socket or
// port closed under it. The terminators return to a carriage return even when the channel was
// already closed.
int CGPSSerial::Close()
{
    SetTerminators("\r");
    // The thread is tested as well, because a failed Write closes the socket by itself and leaves
    // a reader that still has to be joined. An RFCOMM link waiting for Open is not touched on this
    // path.
    if (!m_port.IsOpen() && !m_socket.IsOpen() && !m_playback && !m_thread.joinable()) {
        closeTrace();
        return 1;
    }
    int result = 1;
    if (m_playback) {
        result = stopThread(6000);
        std::fclose(m_playback);
        m_playback = nullptr;
    } else if (m_socket.IsOpen()) {
        result = stopThread(500);
        CloseBluetooth();
    } else {
        result = stopThread(6000);
    }
    {
        // A command thread may still be writing; the descriptor goes only
        // between its writes.
        QMutexLocker lock(&m_writeLock);
        m_port.Close();
    }
    // Otherwise the next serial port would be taken for a Bluetooth link and opened without line
    // settings.
    m_bluetooth = false;
    closeTrace();
    return result;
}

// A length of 0 means that data is text up to its NUL. On a port the result is 1 only when all
// bytes were written, and 0 when there was nothing to write; on a socket an empty write answers 1.
int CGPSSerial::Write(const char* data, int length)
{
    if (!IsOpen())
        return 0;
    if (length == 0 && data)
        length = int(std::strlen(data));
    int result = 0;
    {
        QMutexLocker lock(&m_writeLock);
        if (m_port.IsOpen()) {
            if (length > 0 && data) {
                result = m_port.Write(data, length) == length ? 1 : 0;
                // These errors mean that the line itself is gone. The flag tells the writer at
                // once, before the reader has delivered its notice.
                if (!result && (errno == EIO || errno == ENXIO || errno == EPIPE || errno == EBADF))
                    m_lineGone = true;
                TraceLine(data, length, 1);
            }
        } else if (m_socket.IsOpen()) {
            if (length > 0 && !m_socket.SendAll(data, length)) {
                // Closing the socket here also ends the reader, whose loop runs only while the
                // socket is open.
                m_socket.Close();
                m_lineGone = true;
                result = 0;
            } else {
                if (length > 0)
                    TraceLine(data, length, 1);
                result = 1;
            }
        }
    }
    // The pause comes after the lock is released, so other writers and Close are not held up by
    // it. WritePauseSeconds 0.5 gives 500 ms.
    if (WritePauseSeconds > 0 && WritePauseOn == 1)
        Sleep(static_cast<DWORD>(WritePauseSeconds * 1000.0));
    return result;
}

void CGPSSerial::DiscardInput()
{
    QMutexLocker read(&m_readLock);
    QMutexLocker rx(&m_rxLock);
    // Counted under both locks, so neither a read nor a hand-over can be halfway through. A chunk
    // read under generation 4 no longer matches once the count is 5, and deliver drops its frames.
    ++m_discards;
    // The notice that the line has gone is the port's state, not input: the
    // reader delivers it once and ends, so dropping it here would leave the
    // link looking up for good.
    const bool dead = m_rxLength == 8 && std::memcmp(m_rx, "COM_DEAD", 8) == 0;
    if (!dead) {
        m_rx[0] = 0;
        m_rxLength = 0;
        // A frame dropped is done with: the reader need not wait for its read.
        m_frameTaken.Set();
    }
    // The socket reader's bytes are dropped by generation only; a tty or an
    // adopted link is emptied of what it holds as well.
    if (m_port.IsOpen())
        m_port.PurgeInput();
    // This empties only the copy shown by PartialFrame. The reader's own collector is reset in
    // processChunk when the generation of its next chunk differs.
    QMutexLocker partial(&m_partialLock);
    m_partial.clear();
}

QByteArray CGPSSerial::PartialFrame() const
{
    QMutexLocker lock(&m_partialLock);
    return m_partial;
}

// Empties the buffer, so a frame is handed out once. The destination needs room for 2001 bytes: up
// to 2000 of data and the closing NUL. With the channel open and no frame waiting it still answers
// 1, with length 0.
int CGPSSerial::ReadFrame(char* destination, int* length)
{
    if (!m_port.IsOpen() && !m_socket.IsOpen() && !m_playback)
        return 0;
    {
        QMutexLocker lock(&m_rxLock);
        std::memcpy(destination, m_rx, size_t(m_rxLength));
        destination[m_rxLength] = 0;
        if (length)
            *length = m_rxLength;
        std::memset(m_rx, 0, sizeof m_rx);
        m_rxLength = 0;
    }
    // Releases the reader, which waits in deliver before it goes on to the next frame.
    m_frameTaken.Set();
    return 1;
}

// Runs on the reader thread and holds it until the frame is taken, the channel is stopped or 30
// seconds pass. Longer data is cut to 2000 bytes, which leaves room for the NUL in the 2001-byte
// buffer.
void CGPSSerial::deliver(const char* data, int length, const unsigned* read)
{
    if (length > 2000)
        length = 2000;
    {
        QMutexLocker lock(&m_rxLock);
        if (read && *read != m_discards) {
            // The trace writes to a file, so the buffer is released first and a consumer need not
            // wait for the disk.
            lock.unlock();
            if (!m_rxTracedByReader)
                TraceLine(data, length, 2);
            return; // read before a discard: no answer to what was sent since
        }
        // Not yet taken, from the moment it can be: a consumer may read it
        // before it is announced, and that read must count.
        m_frameTaken.Reset();
        std::memcpy(m_rx, data, size_t(length));
        m_rx[length] = 0;
        m_rxLength = length;
    }
    if (!m_rxTracedByReader)
        TraceLine(data, length, 2);
    // The window takes precedence over the event. With neither set nobody would answer, so the
    // method returns without waiting and the frame stays until it is read, discarded or
    // overwritten.
    const HWND wnd = NotifyWindow;
    if (wnd != 0)
        ::PostMessage(wnd, QvMessages().CGPSSerial_Message, 0, MessageParam);
    else if (FrameReadyEvent)
        FrameReadyEvent->Set();
    else
        return;
    const DWORD r = WaitForMultipleEvents({&m_frameTaken, &m_stop}, false, 30000);
    if (r == WAIT_TIMEOUT) {
        // The consumer did not take the frame in 30 s: warn audibly and go on.
        for (int i = 0; i < 15 && !m_stop.IsSet(); ++i) {
            std::fputc('\a', stderr);
            Sleep(200);
        }
    }
}

// Ends the frame in the collector. A full collector is reported by a notice in place of its data,
// and an empty frame is not delivered at all.
void CGPSSerial::flush(CFrameCollector& c)
{
    if (c.Count() >= CFrameCollector::kSize)
        deliverText("COM_OVERRUN_MESSAGE");
    else if (c.Count() > 0)
        deliver(c.Data(), c.Count(), &m_readGeneration);
    // Taken after the delivery, so the time spent waiting for the consumer does not count as
    // silence of the instrument.
    m_lastFrameTick = GetTickCount();
    m_lastNotice = 0;
    c.Reset();
}

// Silence is measured from the last completed frame, not the last byte. True tells the caller that
// a notice went out and the frame begun should be dropped.
bool CGPSSerial::inactivityCheck(CFrameCollector& c)
{
    (void)c;
    const DWORD now = GetTickCount();
    if (InactivityCheck != 1) {
        m_lastFrameTick = now;
        return false;
    }
    const DWORD silence = now - m_lastFrameTick;
    // m_lastNotice holds the silence at the last notice, which spaces them out: with 4 seconds
    // set, the first comes at 4000 ms as "COM_INACTIVE 4" and the next once the silence reaches
    // 8000 ms. The unsigned difference of ticks also holds when the tick counter wraps.
    if (silence - m_lastNotice >= DWORD(InactivitySeconds) * 1000u) {
        m_lastNotice = silence;
        char text[40];
        std::snprintf(text, sizeof text, "COM_INACTIVE %u", unsigned(silence / 1000u));
        deliverText(text);
        return true;
    }
    return false;
}

void CGPSSerial::processChunk(CFrameCollector& c, const char* data, int k, Framing& prevMode)
{
    const Framing mode = FramingMode;
    // Bytes collected under another mode, before a discard, or in a nearly full collector must not
    // be joined with the new chunk.
    if (mode != prevMode || c.Count() >= 1998 || m_collectorGeneration != m_readGeneration)
        c.Reset();
    m_collectorGeneration = m_readGeneration;
    prevMode = mode;
    {
        // The terminators are copied for each chunk, so a change made by SetTerminators takes
        // effect with the next one.
        QMutexLocker lock(&m_termLock);
        c.SetTerminators(m_terminators);
    }
    // In raw mode the chunk as read is the frame, and nothing is kept for the next one.
    if (mode == Framing::Raw) {
        c.SetChunk(data, k);
        flush(c);
        inactivityCheck(c);
        return;
    }
    for (int i = 0; i < k;) {
        bool complete = false;
        // Collect reports how many bytes it used. One chunk can complete several frames, and what
        // follows the last complete one stays in the collector.
        i += c.Collect(data + i, k - i, mode, complete);
        if (complete)
            flush(c);
    }
    if (inactivityCheck(c))
        c.Reset();
    QMutexLocker partial(&m_partialLock);
    m_partial = QByteArray(c.Data(), c.Count());
}

void CGPSSerial::portReader()
{
    CFrameCollector collector;
    char buf[2000];
    Framing prevMode = FramingMode;
    m_lastFrameTick = GetTickCount();
    m_lastNotice = 0;
    while (!m_stop.IsSet()) {
        // The pause lets more bytes arrive, since a raw read becomes one frame. Waiting on the
        // stop event lets Close cut it short.
        if (ReadDelay > 0 && FramingMode == Framing::Raw)
            m_stop.Wait(DWORD(int(ReadDelay)));
        // A short poll instead of the original busy loop; it also bounds how
        // long Close waits for the reader.
        int k = m_port.WaitReadable(20);
        if (k > 0) {
            // The poll stays outside this lock, so DiscardInput waits for a read at most. The read
            // and its generation are taken together, which places the chunk wholly before or after
            // a discard.
            QMutexLocker lock(&m_readLock);
            k = m_port.Read(buf, 1999, 0);
            m_readGeneration = m_discards;
        }
        if (k == -1) {
            // Set before the notice, because delivering the notice can block until the consumer
            // takes it.
            m_lineGone = true;
            deliverText("COM_DEAD");
            break;
        }
        if (k <= 0) {
            if (inactivityCheck(collector))
                collector.Reset();
            continue;
        }
        processChunk(collector, buf, k, prevMode);
    }
}

void CGPSSerial::socketReader()
{
    CFrameCollector collector;
    char buf[512];
    Framing prevMode = FramingMode;
    m_lastFrameTick = GetTickCount();
    m_lastNotice = 0;
    while (!m_stop.IsSet() && m_socket.IsOpen()) {
        // Three seconds in short slices, so that a Close is seen at once.
        int w = 0;
        // 30 slices of 100 ms make the three seconds.
        for (int slice = 0; slice < 30 && w == 0 && !m_stop.IsSet(); ++slice)
            w = m_socket.WaitReadable(100);
        if (m_stop.IsSet())
            break;
        if (w < 0) {
            if (inactivityCheck(collector))
                collector.Reset();
            continue;
        }
        if (w == 0)
            continue;
        // Here the delay applies in all framing modes, not only in raw mode as in portReader.
        if (ReadDelay > 0)
            m_stop.Wait(DWORD(int(ReadDelay)));
        int k = 0;
        {
            QMutexLocker lock(&m_readLock);
            k = m_socket.Receive(buf, int(sizeof buf));
            m_readGeneration = m_discards;
        }
        // The end of the connection is posted to the main window as a message of its own, not
        // delivered as a COM_DEAD frame.
        if (k <= 0) {
            if (CWnd* main = AfxGetMainWnd())
                ::PostMessage(main->GetSafeHwnd(), QvMessages().CGPSSerial_T2_STOPTS, 0, 0);
            break;
        }
        processChunk(collector, buf, k, prevMode);
    }
}

namespace {

bool isEpochMark(const char* line)
{
    return std::strncmp(line, "$GPZDA", 6) == 0 || std::strncmp(line, "$GNZDA", 6) == 0;
}

// Seconds since midnight of the mark's time of day, placed on today's date.
qint64 markTime(const char* line)
{
    // Only the first two commas become blanks, which isolates the time field. In
    // "$GPZDA,123519.00,..." it is 123519: hours 12, minutes 35 from the remaining 3519, seconds
    // 19. A field that is not a number counts as midnight.
    QByteArray l(line);
    int commas = 0;
    for (int i = 0; i < l.size() && commas < 2; ++i)
        if (l[i] == ',') {
            l[i] = ' ';
            ++commas;
        }
    const QList<QByteArray> parts = l.simplified().split(' ');
    const double t = parts.size() > 1 ? parts[1].toDouble() : 0.0;
    const int hours = int(t * 0.0001);
    const int minutes = int((t - hours * 10000) * 0.01);
    const int seconds = int(t - hours * 10000 - minutes * 100);
    // The remainders keep QTime within its range; a leap second 60 becomes 0. The result counts
    // seconds since 1970, and playback uses only differences of it.
    const QDateTime dt(QDate::currentDate(), QTime(hours % 24, minutes % 60, seconds % 60));
    return dt.toSecsSinceEpoch();
}

} // namespace

// Buffers the lines from one mark up to the next and delivers them when that next mark is read. At
// the end of the file it starts over with a new time offset, until it is stopped.
void CGPSSerial::playbackReader()
{
    static constexpr int kLines = 18;
    char (*epoch)[2001] = new char[kLines][2001];
    char line[2001];
    for (;;) {
        if (!m_playback || std::fseek(m_playback, 0, SEEK_SET) != 0)
            break;
        bool haveMark = false;
        int count = 0;
        qint64 offset = 0;
        qint64 bufferedTime = 0;
        bool stop = false;
        while (!stop && std::fgets(line, int(sizeof line) - 1, m_playback)) {
            if (m_stop.IsSet()) {
                stop = true;
                break;
            }
            if (!haveMark) {
                if (!isEpochMark(line))
                    continue;
                std::strcpy(epoch[0], line);
                bufferedTime = markTime(line);
                // Links recorded time to the clock at the first mark of this pass; later epochs
                // are timed against it.
                offset = QDateTime::currentSecsSinceEpoch() - bufferedTime;
                count = 1;
                haveMark = true;
                continue;
            }
            std::strcpy(epoch[count], line);
            // The count stops at 17, so row 17 is overwritten again and again and rows 0 to 16 are
            // played. Of an epoch with 20 lines the first 17 are delivered.
            const int placed = count;
            if (count < kLines - 1)
                ++count;
            if (!isEpochMark(line))
                continue;
            // If mark 10:00:00 was read at 12:00:00, the offset is 7200 s. Epoch 10:00:05, ready
            // at 12:00:02, gives 7200 - 7197, a wait of 3 s. A result of zero or less plays at
            // once.
            const qint64 wait = offset - (QDateTime::currentSecsSinceEpoch() - bufferedTime);
            if (wait > 0 && m_stop.Wait(DWORD(wait * 1000)) == WAIT_OBJECT_0)
                stop = true;
            for (int i = 0; i < placed && m_playback && !m_stop.IsSet(); ++i) {
                int len = int(std::strlen(epoch[i]));
                if (len > 0)
                    --len; // the line feed
                deliver(epoch[i], len);
            }
            // The mark just read opens the next epoch, so it moves to row 0 instead of being
            // played with the old one.
            std::strcpy(epoch[0], line);
            bufferedTime = markTime(line);
            count = 1;
            if (m_stop.IsSet())
                stop = true;
        }
        if (stop || m_stop.IsSet())
            break;
        // A file without any mark would spin: give the stop event a chance.
        if (m_stop.Wait(haveMark ? 0 : 200) == WAIT_OBJECT_0)
            break;
    }
    delete[] epoch;
}

// TraceNotice comes first and is used on any thread and for any instrument type. Without it, types
// 4 and 16 are told nothing, and the rest get a prompt only on the user-interface thread.
void CGPSSerial::tellTracingIsOn()
{
    CQVBaseApp* app = QVGetBaseApp();
    const int type = app ? app->GetInstrumentType() : 0;
    QString text = CLoadStr(27087);
    if (text.isEmpty())
        text = QStringLiteral("Tracing of the instrument link is on.");
    // A GNSS receiver's connection tells it in its own wait box.
    if (TraceNotice) {
        TraceNotice(text);
        return;
    }
    if (type == 4 || type == 16)
        return;
    // A prompt lives on the user-interface thread only; a channel opened by a
    // worker traces without telling.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    CPrompt prompt(DlgProductTitle(), nullptr, 4, 0);
    prompt.ShowMessage(text);
}

// Safe to repeat: with a file already open it changes nothing. A file is opened only if a path is
// set and either a port or socket is open or the link-test flag is on.
void CGPSSerial::openTrace()
{
    if (!g_traceSetting) {
        closeTrace();
        return;
    }
    // Gives up after 100 ms so that a busy trace of another channel does not stall this one.
    // TraceLine calls again with its next line, so the opening is only postponed.
    if (!traceOpenLock().tryLock(100))
        return;
    QMutexLocker lock(&m_traceLock);
    if (!m_trace && ((!m_tracePath.isEmpty() && (m_port.IsOpen() || m_socket.IsOpen())) || g_linkTest)) {
        if (!m_tracePath.isEmpty()) {
            // The trace holds what the instrument was told: owner-only.
            const int fd = ::open(m_tracePath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                                  0600);
            // The mode given to open counts only when the file is created; fchmod also narrows a
            // file that already existed.
            if (fd >= 0) {
                ::fchmod(fd, 0600);
                m_trace = ::fdopen(fd, "a");
                if (!m_trace)
                    ::close(fd);
            }
        }
        // Reached with a file only when it has just been opened, so the header and the start time
        // are set once per opening.
        if (m_trace) {
            CQVBaseApp* app = QVGetBaseApp();
            const int type = app ? app->GetInstrumentType() : 0;
            QString link;
            if (m_bluetooth)
                link = QStringLiteral("Bluetooth");
            else if (m_socket.IsOpen())
                link = QStringLiteral("Bluetooth Socket");
            else if (g_linkTest)
                link = QStringLiteral("Emulator");
            else
                link = QStringLiteral("COM%1-%2-%3-%4-%5")
                           .arg(m_portNumber)
                           .arg(m_baud)
                           .arg(m_dataBits)
                           .arg(m_parity == 1 ? QLatin1Char('O') : m_parity == 2 ? QLatin1Char('E') : QLatin1Char('N'))
                           .arg(m_stopBits);
            // A type other than 0 comes from an existing application object, so app is not null
            // inside this block.
            if (type == 2 || type == 256 || type == 4 || type == 16) {
                QString version;
                app->GetVersionText(version);
                const QDateTime now = QDateTime::currentDateTime();
                const QByteArray header = QStringLiteral("** TRACE STARTED %1-%2-%3 %4:%5 ** %6 ** %7 ** %8 **\n")
                                              .arg(now.date().year())
                                              .arg(now.date().month(), 2, 10, QLatin1Char('0'))
                                              .arg(now.date().day(), 2, 10, QLatin1Char('0'))
                                              .arg(now.time().hour(), 2, 10, QLatin1Char('0'))
                                              .arg(now.time().minute(), 2, 10, QLatin1Char('0'))
                                              .arg(link, app->GetProductTitle() + QLatin1Char(' ') + version, m_traceModel)
                                              .toUtf8();
                std::fwrite(header.constData(), 1, size_t(header.size()), m_trace);
                std::fflush(m_trace);
            }
            m_traceStart = m_traceLast = GetTickCount();
        }
    }
    // The static lock is released by hand, so no return may be added between tryLock and here. The
    // channel's lock, taken second, is released first.
    lock.unlock();
    traceOpenLock().unlock();
}

// Takes m_traceLock, which is not recursive, so a caller must not hold it.
void CGPSSerial::closeTrace()
{
    QMutexLocker lock(&m_traceLock);
    if (m_trace)
        std::fclose(m_trace);
    m_trace = nullptr;
}

// The setting is checked for each line, so switching the trace on or off takes effect with the
// next line sent or received.
void CGPSSerial::TraceLine(const char* bytes, int length, int kind)
{
    if (!g_traceSetting) {
        closeTrace();
        return;
    }
    // Has to come before the lock below, because openTrace takes the same lock itself.
    openTrace();
    QMutexLocker lock(&m_traceLock);
    if (!m_trace || !bytes)
        return;
    if (length < 0)
        length = int(std::strlen(bytes));
    if (length <= 0)
        return;
    QByteArray data(bytes, length);
    // Secrets are masked in the raw bytes, before escaping. Once a control byte had become text
    // such as "[0x0D]", a secret containing it would no longer match.
    for (const QByteArray& s : m_secrets)
        data.replace(s, QByteArrayLiteral("****"));
    const DWORD now = GetTickCount();
    double since = (now - m_traceLast) / 1000.0;
    if (since > 99.999)
        since = 99.999;
    QByteArray out;
    char head[64];
    // Kind, seconds since the trace began and seconds since the last line: a command sent after
    // 12.5 s, 0.25 s after the line before it, starts with "TX:00012.50:00.25:".
    std::snprintf(head, sizeof head, "%s:%08.2f:%05.2f:", kind == 1 ? "TX" : kind == 2 ? "RX" : "US",
                  (now - m_traceStart) / 1000.0, since);
    out += head;
    for (unsigned char ch : data) {
        if (ch >= 0x20 && ch <= 0x7E) {
            out += char(ch);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "[0x%02X]", ch);
            out += hex;
        }
    }
    out += '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), m_trace);
    // Flushed after each line, so the lines already written reach the file even if the program
    // ends abruptly.
    std::fflush(m_trace);
    m_traceLast = now;
}
