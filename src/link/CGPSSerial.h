#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "link/FrameCollector.h"
#include "link/Framing.h"
#include "gnss/sdk/ITransmit.h"
#include "platform/io/SerialPort.h"
#include "platform/io/TcpSocket.h"
#include "platform/mfc/WinTypes.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/Sync.h"

class T2RadioSettings;

// The byte channel to an instrument: a serial port, a Bluetooth serial link,
// a TCP socket or a recorded file played back at its recorded pace. A reader
// thread cuts the bytes into frames and hands each one over to exactly one
// consumer, waiting until it has been taken. It is also the channel the
// receiver SDK client sends through.
class CGPSSerial : public PRV7SDK::ITransmit
{
public:
    CGPSSerial();
    // The owner closes the channel first; as a safety net the destructor
    // closes a channel that is still open so that no thread outlives it.
    ~CGPSSerial() override;
    CGPSSerial(const CGPSSerial&) = delete;
    CGPSSerial& operator=(const CGPSSerial&) = delete;

    virtual int OpenSocket(int tcpPort, const QString& host, int messageParam);
    // The connected socket of OpenSocket (-1: none), for checks on its peer.
    int SocketHandle() const { return m_socket.Fd(); }
    virtual int OpenPlayback(const QString& path, int messageParam);
    // 1 open; 4 port not opened; 8 line settings refused.
    virtual int Open(int port, int baud, int dataBits, int stopBits, int parity, int keepLineFlags, int startReader,
                     int messageParam, const T2RadioSettings* radio);
    virtual int Close();
    virtual int Write(const char* data, int length);
    virtual int ReadFrame(char* destination, int* length);
    // Drops everything received and not yet taken: the frame waiting, the
    // bytes of a frame begun and what the system holds unread. A sender
    // calls it before a command, so that nothing the instrument sent earlier
    // passes for the command's answer.
    void DiscardInput();
    // The start of a frame the reader holds until its end comes (empty: none).
    QByteArray PartialFrame() const;
    // Connects an RFCOMM link to the device; the following Open uses it.
    // port receives -1 (the Bluetooth link) and baud 115200.
    virtual int OpenBluetooth(int* port, int* baud, const QString& address, const QString& pin,
                              const QString& parameter, int* socketError = nullptr);
    virtual void CloseBluetooth();

    // Bluetooth radio (BlueZ): on switches the adapter's power and waits up
    // to ten times for it; on means powered (connectable) or discoverable.
    void EnsureBluetoothOn(int on);
    int IsBluetoothOn() const;
    // Devices (name, address) answering an inquiry of about seconds, at
    // most 50. 1 when the inquiry ran; else the reason in GetLastErrorText
    // and -1 when the machine has no adapter, 0 when the search failed.
    int InquireBluetoothDevices(QList<QPair<QString, quint64>>& found, int seconds);
    // Writes nothing on this system (the interface's addressing is the
    // system's) and answers 1, "not set".
    int ConfigurePanAdapter();
    // kind 2 a cellular connection of the network manager, 3 the Bluetooth
    // network of the last ConnectPan; 1 (desktop pass-through) is never up.
    int IsNetworkConnected(int kind);
    // Joins the device's group network and probes the device's port.
    int ConnectPan(const QString& address);
    // Where the probe after joining a device's network connects
    // (192.168.253.2 port 48888 unless set), and ProbeReceiverLink too.
    static void SetPanProbe(const QString& host, int tcpPort);
    // The builds for instrument-mounted controllers: their controller has
    // no radio switch and no group network of its own, so opening a
    // Bluetooth link leaves the radio as it is, and a receiver's network
    // port is reached directly (ProbeReceiverLink) instead of through
    // ConnectPan. Set once at start-up.
    static void SetOnboardLinks(bool on);
    static bool OnboardLinks();
    // Up to three connects of the second link to the probe address, one
    // straight after the other; the link is closed again at once. 1 when
    // one was taken, else 0; kept in ReceiverReached. The address is the
    // device's, which the fixed probe address does not need.
    int ProbeReceiverLink(const QString& bluetoothAddress);
    // The same at the address the receiver's data link will use.
    int ProbeReceiverLink(const QString& bluetoothAddress, const QString& host, int tcpPort);
    int ReceiverReached() const { return m_receiverReached; }
    // A test's gate in front of every connect of the second link: false
    // refuses that try as the peer would. Null: none.
    using ConnectGate = std::function<bool(const QString& host, int tcpPort)>;
    static void SetAuxConnectGate(ConnectGate gate);
    int IsAuxOpen() const { return m_aux.IsOpen() ? 1 : 0; }
    // The pause between the radio's and the network's state checks.
    static void SetBluetoothSettleMilliseconds(int ms);
    // A second TCP link beside the channel (used to probe a device).
    // localPort > 0: the link leaves from that local port.
    int ConnectAuxSocket(const QString& host, int tcpPort, int localPort = 0);
    int SendAux(const char* data, int length);
    int CloseAuxSocket();
    int IsPanConnected() const { return m_panConnected; }

    int IsOpen() const;
    // The line has gone: the reader saw it hang up, or a write found it
    // closed. Known at once to the writer, before the reader's notice is read.
    bool LineGone() const { return m_lineGone.load(); }
    // 0 while the channel is closed (the mode is stored all the same), else 1.
    int SetFrameMode(Framing mode, int readDelayMs);
    Framing GetFrameMode() const { return FramingMode; }
    void SetTerminators(const char* terminators);
    void GetTerminators(char* out) const;
    int SetBreak(int on);
    int SetLineSettings(int baud, int dataBits, int stopBits, int parity);
    void SetTracePath(const QString& path);
    QString GetTracePath() const;
    // Unchanged to the port or socket; nothing when neither is open.
    void Transmit(const std::string& bytes) override { Write(bytes.data(), int(bytes.size())); }
    int GetPortNumbers(QList<int>& ports) const;

    // Why the last open failed, for the caller's message.
    QString GetLastErrorText() const { return m_lastError; }

    // Whether the channels trace what they send and receive (the application's
    // trace setting) and the application's link-test flag.
    static void SetTraceSetting(int on);
    static int GetTraceSetting();
    static void SetLinkTestFlag(int on);
    // Pause before and after configuring a serial line, for instruments that
    // need the line to settle (500 ms by default).
    static void SetSettleMilliseconds(int ms);

    // Model named in the trace header.
    void SetTraceModelName(const QString& name);
    // Bytes that must never reach the trace file (PINs, passwords): they are
    // written as "****".
    void AddTraceSecret(const QByteArray& secret);
    void AddTransmitSecret(const std::string& secret) override
    {
        AddTraceSecret(QByteArray(secret.data(), qsizetype(secret.size())));
    }
    void ClearTraceSecrets();
    // Received bytes go to the trace only through TraceReceived from then
    // on: their reader alone knows which of them are secrets.
    void TraceReceivedFrames() override { m_rxTracedByReader = true; }
    void TraceReceived(const std::string& bytes) override { TraceLine(bytes.data(), int(bytes.size()), 2); }
    // kind 1 "TX", 2 "RX", anything else "US"; length -1 = up to the NUL.
    void TraceLine(const char* bytes, int length, int kind);

    // Public members written by the consumers.
    CEvent* FrameReadyEvent = nullptr;
    std::atomic<int> InactivityCheck{1};
    std::atomic<int> InactivitySeconds{4};
    unsigned ReadIntervalTimeout = 0xFFFFFFFFu;
    double WritePauseSeconds = 0.0;
    int WritePauseOn = 0;
    std::atomic<HWND> NotifyWindow{0};
    // Set by a GNSS driver: tracing is told through it (in the connection's
    // wait box) instead of a prompt.
    std::function<void(const QString&)> TraceNotice;

private:
    int configurePort(int port, int baud, int dataBits, int stopBits, int parity, int flow, int create, int keep);
    void openTrace();
    void tellTracingIsOn();
    void closeTrace();
    void startThread(void (CGPSSerial::*body)());
    int stopThread(DWORD waitMs);
    void portReader();
    void socketReader();
    void playbackReader();
    void processChunk(CFrameCollector& c, const char* data, int k, Framing& prevMode);
    void flush(CFrameCollector& c);
    bool inactivityCheck(CFrameCollector& c);
    // A frame of bytes read under generation *read is dropped once a discard
    // has come since; the channel's own notices (null) always pass.
    void deliver(const char* data, int length, const unsigned* read = nullptr);
    void deliverText(const char* text) { deliver(text, int(std::strlen(text))); }

    // Receive buffer: the one frame waiting to be taken.
    QMutex m_rxLock;
    char m_rx[2001] = {};
    int m_rxLength = 0;

    int MessageParam = 0;
    std::atomic<Framing> FramingMode{Framing::TextLines};
    std::atomic<int> ReadDelay{0};
    char m_terminators[5] = {'\r', 0, 0, 0, 0};
    mutable QMutex m_termLock;

    IoSerialPort m_port;
    IoTcpSocket m_socket;
    IoTcpSocket m_aux;
    int m_panConnected = 0;
    int m_receiverReached = 0;
    QString m_panAddress;
    std::FILE* m_playback = nullptr;
    int m_btFd = -1;        // connected RFCOMM link not yet adopted by Open
    bool m_bluetooth = false; // the port is a Bluetooth link
    int m_portNumber = 0, m_baud = 0, m_dataBits = 0, m_stopBits = 0, m_parity = 0, m_flow = 0;

    std::thread m_thread;
    CEvent m_stop{false, true};
    CEvent m_frameTaken{false, true};
    CEvent m_threadDone{false, true};

    QMutex m_writeLock;

    // Discards count up; a read and the generation it belongs to are taken
    // under m_readLock, so a chunk is wholly before or after a discard.
    std::atomic<unsigned> m_discards{0};
    mutable QMutex m_partialLock;
    QByteArray m_partial; // under m_partialLock
    QMutex m_readLock;
    std::atomic<bool> m_lineGone{false};
    unsigned m_readGeneration = 0;      // reader thread: the last chunk's
    unsigned m_collectorGeneration = 0; // reader thread: the frame begun's

    // Reader-thread state shared by the helpers.
    DWORD m_lastFrameTick = 0;
    DWORD m_lastNotice = 0;

    // Trace.
    mutable QMutex m_traceLock;
    QString m_tracePath;
    QString m_traceModel;
    QList<QByteArray> m_secrets;
    std::atomic<bool> m_rxTracedByReader{false};
    std::FILE* m_trace = nullptr;
    DWORD m_traceStart = 0;
    DWORD m_traceLast = 0;

    QString m_lastError;
};
