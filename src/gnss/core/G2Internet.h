#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/NtripProtocol.h"
#include "link/CGPSSerial.h"
#include "link/COMSetting.h"
#include "platform/win/Sync.h"

class G2Base;
class G2Data;

// One caster of the NTRIP client's list.
class G2InternetNTRIPClient
{
public:
    virtual ~G2InternetNTRIPClient() = default;

    QByteArray Host;
    quint16 Port = 0;
    QByteArray User;
    QByteArray Password;
    QByteArray Mountpoint;
    int SendGga = 1;
    double ExpectedInterval = 1.0; // seconds between correction blocks
    int AuthType = 1;              // 0 none, 1 Basic, 2 Digest
    int Retries = 3;
    int Enabled = 1;
};

// The caster that a reference receiver's corrections are served to.
struct G2InternetNTRIPServer
{
    QByteArray Host;
    int Port = 0;
    QByteArray Mountpoint;
    QByteArray Password;
    int Retries = 3;
    int Flag = 1;
};

// A host that sends corrections to whoever connects (no NTRIP).
struct G2InternetNetworkClient
{
    QByteArray Host;
    int Port = 0;
    QByteArray User;
    QByteArray Password;
    int SendGga = 1;
};

// The waits of the link in milliseconds. Tests shorten them; nothing else
// changes them.
struct G2InternetTimings
{
    int RetryPause = 3000;       // between attempts at one caster
    int AnswerExtra = 20000;     // added to a caster's interval: request and answer
    int ReceiveExtra = 15000;    // added to a caster's interval: stream silence
    int ConnectWait = 20000;     // Connect's wait (casters add their interval)
    int QuietConnectWait = 5000; // the same in quiet mode
    int ServerSilence = 20000;   // no frame from the reference receiver
    int NetworkReceive = 15000;  // network client silence
    int UidPause = 1000;
    int GgaPause = 2000;
    int SocketConnect = 10000;   // TCP connect
    int PauseSettle = 500;       // SetPaused(1) while the thread runs
};

// The controller's own internet link for RTK corrections: an NTRIP client with
// a list of casters to fall back on (link type 8), an NTRIP server that sends
// a reference receiver's corrections to a caster (16), or a plain network
// client (4). Received corrections go to the receiver through ForwardPort or
// the owning driver, and to the driver's transformation-message reader.
class G2Internet
{
public:
    G2Internet();
    virtual ~G2Internet();
    G2Internet(const G2Internet&) = delete;
    G2Internet& operator=(const G2Internet&) = delete;

    // --- configuration, before Connect ---
    G2Internet* SetForwardPort(int port, int baud, int dataBits, int stopBits, int parity);
    // A null text leaves its field as it is.
    void SetServer(const char* host, int port, const char* mountpoint, const char* password);
    void SetNetworkClient(const char* host, int port, const char* user, const char* password, int sendGga);
    void AddCaster(const char* host, int port, const char* mountpoint, const char* user, const char* password,
                   int sendGga, double expectedInterval, int authType, int retries, int enabled);
    void RemoveAllCasters();
    int GetCasterCount() const { return static_cast<int>(m_Casters.size()); }
    G2InternetNTRIPClient* GetCaster(int index) const;
    const G2InternetNTRIPServer& GetServer() const { return m_Server; }
    const G2InternetNetworkClient& GetNetworkClient() const { return m_NetClient; }

    // --- operation ---
    // 1 connected (in quiet mode also: still trying), 0 failed.
    int Connect(int linkType);
    // 1 when the socket and the forwarding port closed cleanly.
    int Disconnect();
    void SetPaused(int paused);
    int IsSocketOpen() const;
    // 1 when the caster's whole table was read; the table is empty otherwise.
    int GetSourcetable(const char* host, int port, G2DataNTRIPSourcetable* table);
    // Uploads for the NTRIP client's thread; 0 when no link runs.
    int RequestMov();
    int RequestVpt(double latitude, double longitude, double height);

    // --- request builders; a missing input text leaves out unchanged ---
    static void BuildSourcetableRequest(QByteArray& out);
    static void BuildServerSourceRequest(const char* mountpoint, QByteArray& out);
    // kind 1 SOURCE (NTRIP 1), 2 POST (NTRIP 2); any other kind writes nothing.
    static void BuildServerRequest(int kind, const char* mountpoint, const char* password, QByteArray& out);
    static void BuildMountpointRequest(const char* mountpoint, QByteArray& out);
    // authKind 0 none, 1 Basic, 2 Digest answering this link's last challenge
    // (each Digest request counts up the nonce count and takes a fresh cnonce).
    void BuildClientRequest(int authKind, const char* mountpoint, const char* user, const char* password,
                            QByteArray& out);
    // Position in degrees; age -1 = no corrections. The time is the UTC now.
    static void BuildGga(double latitude, double longitude, double height, int solutionType, int satellites,
                         double age, const QString& baseId, QByteArray& out);
    static void BuildUidSentence(const char* user, const char* password, QByteArray& out);
    static int ParseSourcetableEntry(const QString& line, G2DataNTRIPMountpoint* record);
    static int GetAddressOctet(const char* host, int index);
    static int IsDottedAddress(const char* host);
    // What a server address typed for the receiver's modem must be: empty, or
    // exactly four dot-separated numbers 0 to 255 ("1.2.3.4.5" fails).
    static bool IsValidIpAddress(const QString& text);
    // No connection manager here: the network is whatever the system has up.
    static int EnsureNetwork() { return 1; }

    // The credentials the receiver-modem builders send. They are settings
    // (group NTRIP of the ini file, stored sealed); a missing setting gives
    // the built-in default.
    static QByteArray ServerSourcePassword();
    static QByteArray ModemMountpointCredential();
    static void SetServerSourcePassword(const QByteArray& clear);
    static void SetModemMountpointCredential(const QByteArray& clear);
    // Any such credential by its key in that group; fallback when unset or
    // when it does not open.
    static QByteArray ReadSecretSetting(const char* key, const QByteArray& fallback);
    static void WriteSecretSetting(const char* key, const QByteArray& clear);

    // The last Digest challenge heard (tests and dialogs read it).
    ntrip::DigestChallenge GetChallenge() const;
    void SetChallenge(const ntrip::DigestChallenge& challenge);

    // Members the drivers set directly.
    int LinkType = 8;
    std::atomic<int> ForwardMode{0}; // 0 none, 1 ForwardPort, 2 WritePort, 4 SendCorrectionData, 8 native
    COMSetting ForwardSettings;
    CGPSSerial ForwardPort;
    G2Base* Driver = nullptr;
    std::atomic<int> Paused{0};
    int GgaIntervalMs = 10000;
    int QuietMode = 0;
    std::atomic<int> SelectedCaster{0};
    std::atomic<int> ConnectedCaster{0};
    G2InternetTimings Timing;

private:
    enum Answer { AnswerOk, AnswerChallenge, AnswerStale, AnswerFailed, AnswerStopped };

    int OpenLink(const QByteArray& host, int port, bool forward, bool socket);
    int StartThread();
    void StopThread();
    void ConnectionThread();
    int ClientLoop();
    int ServerLoop();
    int NetworkClientLoop();

    int ConnectCaster(int index);
    Answer RequestMountpoint(const G2InternetNTRIPClient& caster, int authKind, bool digestCaster);
    int ServerHandshake();

    // Socket work on the connection thread; every wait also ends on Disconnect.
    int ConnectSocket(const QByteArray& host, int port);
    void CloseSocket();
    // 1 ready, 0 time-out, -1 error or closed, -2 stop, -3 woken for an upload.
    int WaitSocket(short events, int ms);
    bool SendBytes(const QByteArray& bytes, int waitMs);
    // >0 bytes, 0 peer closed, -1 error or time-out, -2 stop, -3 woken.
    int ReceiveSome(char* buffer, int max, int waitMs);
    bool WaitStop(int ms);
    void Wake();

    void StartStream(QByteArray body);
    void HandleBlock(const char* data, int length);
    void Forward(const char* data, int length);
    bool SendGgaNow();
    bool CurrentGga(QByteArray& out);
    void ShowError(int textId, const QString& argument = QString());
    void PostBar(const QString& title, const QString& text);
    QString CasterText(int index) const;

    std::vector<std::unique_ptr<G2InternetNTRIPClient>> m_Casters;
    G2InternetNTRIPServer m_Server;
    G2InternetNetworkClient m_NetClient;

    mutable std::mutex m_SockLock;
    int m_Sock = -1;
    int m_WakeFd = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    CEvent m_StopEvent{false, true};
    CEvent m_Connected{false, false};
    CEvent m_Failed{false, false};
    CEvent m_ForwardFrame{false, false};
    std::atomic<bool> m_MovPending{false};
    std::atomic<bool> m_VptPending{false};
    std::mutex m_VptLock;
    double m_VptLat = 0, m_VptLon = 0, m_VptHeight = 0;

    mutable std::mutex m_ChallengeLock;
    ntrip::DigestChallenge m_Challenge;
    unsigned m_NonceCount = 0;

    std::atomic<bool> m_ErrorShown{false};
    std::atomic<bool> m_ForwardOpen{false};

    // Stream state of the client loop.
    bool m_Chunked = false;
    ntrip::ChunkedDecoder m_Decoder;
    QByteArray m_HeadBody;
    bool m_BlockArrived = false; // since the last (re)connection
    bool m_EverArrived = false;
};
