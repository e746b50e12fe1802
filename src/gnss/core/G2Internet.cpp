/*
 * Carries GNSS correction data between a receiver and the network over TCP, as an NTRIP client
 * (link type 8), an NTRIP server (16) or a plain network client (4). Connect opens the forward
 * port and, for types 4 and 16, the socket, then starts one worker thread and waits for
 * m_Connected or m_Failed. The client loops pass received blocks to Forward, while the server loop
 * sends frames read from the forward port. Other threads reach the worker through flags,
 * m_StopEvent and an eventfd that interrupts its poll. Disconnect joins the worker before it
 * closes socket and port. GetSourcetable runs in the caller's thread.
 */
#include "gnss/core/G2Internet.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gnss/core/G2Base.h"
#include "gnss/core/G2Texts.h"
#include "tools/IniConfig.h"
#include "tools/SecretBox.h"

namespace {

// Largest single read of the stream loops, and also the most that ServerHandshake collects while
// it waits for a line end.
constexpr int kBlock = 1000;
// A caster that never ends its table must not fill the memory.
constexpr qsizetype kMaxSourcetable = 32 * 1024 * 1024;

const char* const kAgent = "NTRIP Varnholt";
const char* const kSettingsGroup = "NTRIP";

// Settings go into request lines: a control character could end a line
// early and add lines of its own.
QByteArray limited(const char* text, int maxChars)
{
    QByteArray out;
    // Dropped characters do not count toward the limit: "ab\ncd" with a limit of 4 gives "abcd".
    // The cast keeps bytes from 0x80 up, which would be negative in a signed char and fail the
    // test. The text must not be null.
    for (const char* p = text; *p && out.size() < maxChars; ++p)
        if (static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F)
            out += *p;
    return out;
}

QByteArray basicLine(const QByteArray& user, const QByteArray& password)
{
    return "Authorization: Basic " + G2BaseHelpers::Base64Encode(user + ':' + password) + "\r\n";
}

// Whole degrees and minutes with 8 decimals, rounding carried into the degrees.
QByteArray nmeaAngle(double degrees, int degreeDigits, char positive, char negative)
{
    // Works in integer units of 1e-8 minute. 48.5 degrees is 291000000000 units, which splits into
    // 48 whole degrees and 30 minutes and prints as 4830.00000000,N. Formatting the minutes as a
    // floating-point number could print 60.00000000 for a value just under a full degree.
    const long long units = std::llround(std::fabs(degrees) * 60.0 * 1e8);
    const long long perDegree = 60LL * 100000000LL;
    const long long whole = units / perDegree;
    const long long minuteUnits = units % perDegree;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0*lld%02lld.%08lld,%c", degreeDigits, whole, minuteUnits / 100000000LL,
                  minuteUnits % 100000000LL, degrees < 0 ? negative : positive);
    return buf;
}

QByteArray readSecretSetting(const char* key, const QByteArray& fallback)
{
    const QString stored = config_getItemValue(QString::fromLatin1(kSettingsGroup), QString::fromLatin1(key));
    // A missing setting and one that cannot be unprotected both give the fallback, so the caller
    // cannot tell the two cases apart.
    if (stored.isEmpty())
        return fallback;
    bool ok = false;
    const QString clear = CSecretBox::Unprotect(stored, &ok);
    return ok ? clear.toUtf8() : QByteArray(fallback);
}

void writeSecretSetting(const char* key, const QByteArray& clear)
{
    bool ok = false;
    const QString sealed = CSecretBox::Protect(QString::fromUtf8(clear), &ok);
    // When sealing fails nothing is written: the earlier setting stays, and the clear text does
    // not reach the settings.
    if (ok)
        config_setItemValue(QString::fromLatin1(kSettingsGroup), QString::fromLatin1(key), sealed);
}

// Printable text of an answer for a message; a caster's bytes are never
// shown raw.
QString printable(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u <= 0x7E)
            out += c;
        else if (c == '\r' || c == '\n')
            break;
    }
    return QString::fromLatin1(out.left(200)).trimmed();
}

} // namespace

G2Internet::G2Internet()
{
    ForwardSettings.Port = 1;
    ForwardSettings.Baud = 38400;
    ForwardSettings.DataBits = 8;
    ForwardSettings.StopBits = 1;
    ForwardSettings.Parity = 0;
    // Non-blocking, so draining the descriptor when no wake is pending returns at once instead of
    // hanging. If creation fails the value is negative, and Wake and WaitSocket then leave it out.
    m_WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

G2Internet::~G2Internet()
{
    // Must come first: it joins the worker, which uses the caster objects and the wake descriptor
    // released below.
    Disconnect();
    RemoveAllCasters();
    if (m_WakeFd >= 0)
        ::close(m_WakeFd);
}

// ------------------------------------------------------------- configuration

G2Internet* G2Internet::SetForwardPort(int port, int baud, int dataBits, int stopBits, int parity)
{
    // Only stores the values. OpenLink reads them, so a port that is already open keeps its old
    // settings until the next Connect.
    ForwardSettings.Port = port;
    ForwardSettings.Baud = baud;
    ForwardSettings.DataBits = dataBits;
    ForwardSettings.StopBits = stopBits;
    ForwardSettings.Parity = parity;
    return this;
}

void G2Internet::SetServer(const char* host, int port, const char* mountpoint, const char* password)
{
    // A null pointer keeps the stored text while an empty string clears it. The port has no such
    // marker and is replaced on each call.
    if (host)
        m_Server.Host = limited(host, 199);
    m_Server.Port = port;
    if (mountpoint)
        m_Server.Mountpoint = limited(mountpoint, 100);
    if (password)
        m_Server.Password = limited(password, 32);
}

void G2Internet::SetNetworkClient(const char* host, int port, const char* user, const char* password, int sendGga)
{
    if (host)
        m_NetClient.Host = limited(host, 199);
    m_NetClient.Port = port;
    if (user)
        m_NetClient.User = limited(user, 31);
    if (password)
        m_NetClient.Password = limited(password, 31);
    m_NetClient.SendGga = sendGga;
}

void G2Internet::AddCaster(const char* host, int port, const char* mountpoint, const char* user, const char* password,
                           int sendGga, double expectedInterval, int authType, int retries, int enabled)
{
    auto c = std::make_unique<G2InternetNTRIPClient>();
    // Null texts become empty ones here, because a new caster has no earlier value to keep.
    c->Host = limited(host ? host : "", 199);
    c->Port = static_cast<quint16>(port);
    c->Mountpoint = limited(mountpoint ? mountpoint : "", 101);
    c->User = limited(user ? user : "", 31);
    c->Password = limited(password ? password : "", 31);
    c->SendGga = sendGga;
    c->ExpectedInterval = expectedInterval;
    c->AuthType = authType;
    c->Retries = retries;
    c->Enabled = enabled;
    // The list holds pointers, so an address handed out by GetCaster stays good when the vector
    // grows.
    m_Casters.push_back(std::move(c));
}

void G2Internet::RemoveAllCasters()
{
    // Destroys the casters and with them every pointer GetCaster has returned. ClientLoop holds
    // such pointers while it runs, so the link has to be disconnected before this call.
    m_Casters.clear();
    SelectedCaster = 0;
    ConnectedCaster = 0;
}

G2InternetNTRIPClient* G2Internet::GetCaster(int index) const
{
    if (index < 0 || index >= GetCasterCount())
        return nullptr;
    return m_Casters[static_cast<size_t>(index)].get();
}

ntrip::DigestChallenge G2Internet::GetChallenge() const
{
    // Returns a copy made under the lock, since the worker may store a new challenge at any
    // moment.
    std::lock_guard<std::mutex> l(m_ChallengeLock);
    return m_Challenge;
}

void G2Internet::SetChallenge(const ntrip::DigestChallenge& challenge)
{
    std::lock_guard<std::mutex> l(m_ChallengeLock);
    // Digest authentication counts the requests made with one nonce, starting at 1. A new nonce
    // restarts the count, while the same nonce sent again must carry on, or the server would see a
    // count repeated.
    if (challenge.nonce != m_Challenge.nonce)
        m_NonceCount = 0;
    m_Challenge = challenge;
}

QByteArray G2Internet::ServerSourcePassword()
{
    return readSecretSetting("ServerSourcePassword", "4mtb7kcy");
}

QByteArray G2Internet::ModemMountpointCredential()
{
    return readSecretSetting("ModemMountpointCredential", "Tovi:w8kdn3pz");
}

void G2Internet::SetServerSourcePassword(const QByteArray& clear)
{
    writeSecretSetting("ServerSourcePassword", clear);
}

void G2Internet::SetModemMountpointCredential(const QByteArray& clear)
{
    writeSecretSetting("ModemMountpointCredential", clear);
}

QByteArray G2Internet::ReadSecretSetting(const char* key, const QByteArray& fallback)
{
    return readSecretSetting(key, fallback);
}

void G2Internet::WriteSecretSetting(const char* key, const QByteArray& clear)
{
    writeSecretSetting(key, clear);
}

// ------------------------------------------------------------------ builders

void G2Internet::BuildSourcetableRequest(QByteArray& out)
{
    // Asking for the root path instead of a mountpoint is how an NTRIP caster is asked for its
    // source table.
    out = QByteArray("GET / HTTP/1.0\r\nUser-Agent: ") + kAgent + "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

void G2Internet::BuildServerSourceRequest(const char* mountpoint, QByteArray& out)
{
    if (!mountpoint)
        return;
    out = "SOURCE " + ServerSourcePassword() + " /" + QByteArray(mountpoint) + "\r\nSource-Agent: " + kAgent +
          "\r\n\r\n";
}

void G2Internet::BuildServerRequest(int kind, const char* mountpoint, const char* password, QByteArray& out)
{
    // With a null argument or a kind other than 1 and 2 the output keeps what it held before. Kind
    // 1 is the SOURCE line that ServerHandshake sends; kind 2 is an HTTP POST whose Basic user
    // name is the mountpoint.
    if (!mountpoint || !password)
        return;
    if (kind == 1)
        out = "SOURCE " + QByteArray(password) + " /" + QByteArray(mountpoint) + "\r\nSource-Agent: " + kAgent +
              "\r\n\r\n";
    else if (kind == 2)
        out = "POST /" + QByteArray(mountpoint) + " HTTP/1.0\r\nUser-Agent: " + kAgent + "\r\n" +
              basicLine(mountpoint, password) + "Connection: close\r\n\r\n";
}

void G2Internet::BuildMountpointRequest(const char* mountpoint, QByteArray& out)
{
    if (!mountpoint)
        return;
    out = "GET /" + QByteArray(mountpoint) + " HTTP/1.0\r\nUser-Agent: " + kAgent +
          "\r\nAccept: */*\r\nConnection: close\r\nAuthorization: Basic " +
          G2BaseHelpers::Base64Encode(ModemMountpointCredential()) + "\r\n\r\n";
}

void G2Internet::BuildClientRequest(int authKind, const char* mountpoint, const char* user, const char* password,
                                    QByteArray& out)
{
    if (!mountpoint || !user || !password)
        return;
    // The same string goes into the request line and into the digest. The server hashes the path
    // it receives, so the two must not differ.
    const QByteArray uri = "/" + QByteArray(mountpoint);
    QByteArray auth;
    if (authKind == 1) {
        auth = basicLine(user, password);
    } else if (authKind == 2) {
        // One lock covers both the challenge and the count, so the number used belongs to the
        // nonce it is sent with. Any authKind other than 1 and 2 sends no authorization line,
        // which is how a challenge is asked for.
        std::lock_guard<std::mutex> l(m_ChallengeLock);
        auth = ntrip::DigestAuthorizationLine(m_Challenge, user, password, uri, ++m_NonceCount,
                                              ntrip::NewClientNonce());
    }
    out = "GET " + uri + " HTTP/1.0\r\nUser-Agent: " + kAgent + "\r\n" + auth +
          "Accept: */*\r\nConnection: close\r\n\r\n";
}

void G2Internet::BuildGga(double latitude, double longitude, double height, int solutionType, int satellites,
                          double age, const QString& baseId, QByteArray& out)
{
    // These are the quality digits of the GGA sentence: 1 for a plain fix, 2 differential, 4 RTK
    // fixed and 5 RTK float. A solution type not listed below goes out as 1.
    int quality = 1;
    if (solutionType == 32)
        quality = 2;
    else if (solutionType == 2048)
        quality = 5;
    else if (solutionType == 0x8000)
        quality = 4;
    // The lone comma keeps the age and station fields present but empty. With age 1.3 and base id
    // "12" they become 1.3,0012; an id that is not a number is sent as 0000.
    QByteArray agePart = ",";
    if (age != -1 && !baseId.isEmpty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f,%04d", age, baseId.trimmed().toInt());
        agePart = buf;
    }
    // NMEA times are UTC.
    const QTime now = QDateTime::currentDateTimeUtc().time();
    char head[64];
    std::snprintf(head, sizeof head, "$GPGGA,%02d%02d%02d.00,", now.hour(), now.minute(), now.second());
    char tail[96];
    // Dilution is a constant 2.0 and geoid separation a constant 0.000, so altitude plus
    // separation gives back exactly the height passed in.
    std::snprintf(tail, sizeof tail, ",%d,%02d,2.0,%.3f,M,0.000,M,", quality, satellites, height);
    QByteArray s = head + nmeaAngle(latitude, 2, 'N', 'S') + ',' + nmeaAngle(longitude, 3, 'E', 'W') + tail + agePart;
    G2BaseHelpers::AppendNmeaChecksum(s);
    out = s;
}

void G2Internet::BuildUidSentence(const char* user, const char* password, QByteArray& out)
{
    if (!user || !password)
        return;
    QByteArray s = "$GPUID," + QByteArray(user) + ',' + QByteArray(password);
    G2BaseHelpers::AppendNmeaChecksum(s);
    out = s;
}

int G2Internet::ParseSourcetableEntry(const QString& line, G2DataNTRIPMountpoint* record)
{
    return record ? record->ParseSourcetableEntry(line) : 0;
}

bool G2Internet::IsValidIpAddress(const QString& text)
{
    // Empty text counts as valid, so a caller that needs an address has to test for empty itself.
    if (text.isEmpty())
        return true;
    // Checked before the numbers are read, because toInt would also accept a sign or blanks.
    for (const QChar c : text)
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
    const QStringList fields = text.split(u'.');
    if (fields.size() != 4)
        return false;
    for (const QString& f : fields)
        if (f.isEmpty() || f.size() > 3 || f.toInt() > 255)
            return false;
    return true;
}

int G2Internet::IsDottedAddress(const char* host)
{
    if (!host || !*host)
        return 0;
    const QByteArray text(host);
    for (char c : text)
        if (c != '.' && (c < '0' || c > '9'))
            return 0;
    const QList<QByteArray> parts = text.split('.');
    // More lenient than IsValidIpAddress: further parts are let through, so 1.2.3.4.5 passes here.
    // ConnectSocket then has it refused by inet_pton and does no name lookup.
    if (parts.size() < 4)
        return 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty() || parts[i].size() > 3 || v > 255)
            return 0;
    }
    return 1;
}

int G2Internet::GetAddressOctet(const char* host, int index)
{
    if (!host || index < 0 || index > 3)
        return 0;
    const QList<QByteArray> parts = QByteArray(host).split('.');
    // A missing or unreadable part gives 0, the same as a real zero, and a larger number keeps its
    // low 8 bits: 300 gives 44.
    return index < parts.size() ? parts[index].toInt() & 0xFF : 0;
}

// ------------------------------------------------------------------ socket

void G2Internet::Wake()
{
    // The eventfd adds up what is written, so several wakes before one read arrive as a single
    // one. Whoever calls this must therefore set its flag first and not count on one wake for each
    // request.
    if (m_WakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_WakeFd, &one, sizeof one);
    }
}

int G2Internet::ConnectSocket(const QByteArray& host, int port)
{
    // Any earlier socket is closed first, so the link holds one descriptor at most, even when the
    // arguments below are refused.
    CloseSocket();
    if (port <= 0 || port > 65535 || host.isEmpty())
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (IsDottedAddress(host.constData())) {
        if (::inet_pton(AF_INET, host.constData(), &addr.sin_addr) != 1)
            return 0;
    } else {
        // The hints ask for IPv4 because the socket and the address structure are IPv4. Only the
        // first address found is tried.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
            return 0;
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    // Non-blocking, so connect returns at once and the wait for it can be limited in time and
    // broken off by a stop.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    {
        // The descriptor is stored before connecting, because WaitSocket takes it from m_Sock and
        // StopThread needs it there for its shutdown.
        std::lock_guard<std::mutex> l(m_SockLock);
        m_Sock = fd;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int w = errno == EINPROGRESS ? -3 : -1;
        QElapsedTimer clock;
        clock.start();
        // A result of -3 is only a wake from another thread, so the wait goes on with the time
        // that is left. Timeout, error and stop all leave the loop and close the socket.
        while (w == -3)
            w = WaitSocket(POLLOUT, std::max(0, Timing.SocketConnect - static_cast<int>(clock.elapsed())));
        if (w != 1) {
            CloseSocket();
            return 0;
        }
        // Being writable only means the attempt has ended; SO_ERROR says whether it succeeded.
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
            CloseSocket();
            return 0;
        }
    }
    // Corrections come in small blocks, which the system could otherwise hold back to merge with
    // later ones.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return 1;
}

void G2Internet::CloseSocket()
{
    // Closing and setting -1 happen under one lock, so no other thread picks up a number the
    // system may already have given to another file. Calling it twice does no harm.
    std::lock_guard<std::mutex> l(m_SockLock);
    if (m_Sock >= 0) {
        ::shutdown(m_Sock, SHUT_RDWR);
        ::close(m_Sock);
    }
    m_Sock = -1;
}

int G2Internet::IsSocketOpen() const
{
    std::lock_guard<std::mutex> l(m_SockLock);
    return m_Sock >= 0 ? 1 : 0;
}

int G2Internet::WaitSocket(short events, int ms)
{
    // Returns 1 when the socket is ready, 0 on timeout, -1 on an error or without a socket, -2
    // when the link is stopping and -3 when Wake interrupted the wait. A negative ms waits without
    // limit. ReceiveSome and the loops build on these codes.
    int fd;
    {
        // The lock is held just for the copy. Held during poll, it would keep StopThread from
        // shutting the socket down.
        std::lock_guard<std::mutex> l(m_SockLock);
        fd = m_Sock;
    }
    if (fd < 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (m_Stop)
            return -2;
        pollfd p[2] = {{fd, events, 0}, {m_WakeFd, POLLIN, 0}};
        // Recomputed on each pass, so a signal that interrupts poll does not restart the full
        // time.
        const int left = ms < 0 ? -1 : std::max(0, ms - static_cast<int>(clock.elapsed()));
        const int r = ::poll(p, m_WakeFd >= 0 ? 2 : 1, left);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            return 0;
        // The wake is looked at before the socket. Data that is ready at the same time stays in
        // the system's buffer for the next call. The read empties the counter; without it each
        // later poll would return at once.
        if (p[1].revents & POLLIN) {
            std::uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_WakeFd, &value, sizeof value);
            if (m_Stop)
                return -2;
            return -3;
        }
        if (p[0].revents & (POLLNVAL | POLLERR))
            return (events & POLLOUT) ? 1 : -1; // a failed connect shows through SO_ERROR
        // A hang-up also counts as ready: recv then delivers the bytes still buffered, and after
        // them 0.
        return 1;
    }
}

bool G2Internet::SendBytes(const QByteArray& bytes, int waitMs)
{
    // The socket may take part of the data, so done moves on by what was accepted. waitMs limits
    // each wait for room, not the whole transfer.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const int w = WaitSocket(POLLOUT, waitMs);
        // A wake is no send error; giving up here could leave half a sentence on the line.
        if (w == -3)
            continue;
        if (w != 1)
            return false;
        int fd;
        {
            std::lock_guard<std::mutex> l(m_SockLock);
            fd = m_Sock;
        }
        if (fd < 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        const ssize_t n = ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int G2Internet::ReceiveSome(char* buffer, int max, int waitMs)
{
    // The result is a byte count above 0, or 0 when the other side has closed. A timeout is
    // therefore turned from 0 into -1, the same as an error, while -2 and -3 pass through
    // unchanged.
    const int w = WaitSocket(POLLIN, waitMs);
    if (w != 1)
        return w == 0 ? -1 : w;
    int fd;
    {
        std::lock_guard<std::mutex> l(m_SockLock);
        fd = m_Sock;
    }
    if (fd < 0)
        return -1;
    const ssize_t n = ::recv(fd, buffer, static_cast<size_t>(max), 0);
    if (n < 0)
        return -1;
    return static_cast<int>(n);
}

bool G2Internet::WaitStop(int ms)
{
    // True means a stop was signalled before the time ran out, so callers leave their loop on it.
    // A negative time counts as 0.
    return m_StopEvent.Wait(static_cast<DWORD>(std::max(0, ms))) == WAIT_OBJECT_0;
}

// ---------------------------------------------------------------- messages

void G2Internet::ShowError(int textId, const QString& argument)
{
    // Only the first error of a connect reaches the wait box.
    if (m_ErrorShown.exchange(true))
        return;
    QString text = G2Text(textId);
    // Only a null argument leaves the text as it is; an empty one still fills the placeholder.
    if (!argument.isNull())
        text = text.arg(argument);
    if (driverServices().setWaitError)
        driverServices().setWaitError(text);
}

void G2Internet::PostBar(const QString& title, const QString& text)
{
    // The program shows them on its instrument bar; without a listener
    // (a bare library) they are dropped.
    if (driverServices().postBarMessage)
        driverServices().postBarMessage(title, text);
}

QString G2Internet::CasterText(int index) const
{
    const G2InternetNTRIPClient* c = GetCaster(index);
    return c ? QString::fromLatin1(c->Mountpoint) + QLatin1Char('@') + QString::fromLatin1(c->Host) : QString();
}

// --------------------------------------------------------------- operation

void G2Internet::SetPaused(int paused)
{
    // While this is set the client loops go on receiving and still hand blocks to
    // ForwardRtcmTransformation, but skip Forward, so the connection stays up.
    Paused = paused;
    // Lets a block that is being forwarded finish before the caller talks to
    // the receiver.
    if (paused && m_Thread.joinable())
        WaitStop(Timing.PauseSettle);
}

int G2Internet::RequestMov()
{
    if (!IsSocketOpen() || !m_Thread.joinable())
        return 0;
    // The caller does not write to the socket itself; ClientLoop picks up the flag and sends
    // between its reads, so sentences do not mix. A result of 1 means queued, not sent.
    m_MovPending = true;
    Wake();
    return 1;
}

int G2Internet::RequestVpt(double latitude, double longitude, double height)
{
    if (!IsSocketOpen() || !m_Thread.joinable())
        return 0;
    {
        std::lock_guard<std::mutex> l(m_VptLock);
        m_VptLat = latitude;
        m_VptLon = longitude;
        m_VptHeight = height;
    }
    // Set after the coordinates are stored, so a thread that sees the flag finds a complete set. A
    // second request made before the first is sent replaces it.
    m_VptPending = true;
    Wake();
    return 1;
}

int G2Internet::Connect(int linkType)
{
    Paused = 0;
    LinkType = linkType;
    // Cleared for each Connect, since ShowError lets one message through until then.
    m_ErrorShown = false;
    int opened = 0;
    int wait = QuietMode ? Timing.QuietConnectWait : Timing.ConnectWait;
    if (linkType == 4) {
        opened = OpenLink(m_NetClient.Host, m_NetClient.Port, true, true);
    } else if (linkType == 8) {
        const int n = GetCasterCount();
        for (int k = 0; k < n; ++k) {
            // Starts at the selected caster and wraps round: with 2 selected out of 3 the order is
            // 2, 0, 1. A negative selection starts at 0, and with no enabled caster opened stays
            // 0.
            const G2InternetNTRIPClient* c = GetCaster((std::max(0, SelectedCaster.load()) + k) % n);
            if (c && c->Enabled) {
                // The thread connects the casters in turn, so one that refuses
                // its socket still leaves the others to try.
                opened = OpenLink(c->Host, c->Port, true, false);
                // The first data may take a full interval to arrive: an expected interval of 5
                // seconds adds 5000 ms to the normal wait.
                if (!QuietMode)
                    wait = static_cast<int>(c->ExpectedInterval * 1000) + Timing.ConnectWait;
                break;
            }
        }
    } else if (linkType == 16) {
        opened = OpenLink(m_Server.Host, m_Server.Port, true, true);
    } else {
        Disconnect();
        return 0;
    }
    if (!opened || !StartThread()) {
        Disconnect();
        return 0;
    }
    // Waits for whichever comes first. An NTRIP client sets m_Connected after its first block of
    // data, the server once the caster accepts its login, and the network client when its opening
    // sentences are sent.
    const DWORD r = WaitForMultipleEvents({&m_Connected, &m_Failed}, false, static_cast<DWORD>(wait));
    if (r == WAIT_OBJECT_0)
        return 1;
    if (r == WAIT_OBJECT_0 + 1) {
        Disconnect();
        return 0;
    }
    // In quiet mode running out of time is no failure: the thread keeps trying in the background
    // and the caller gets 1. Otherwise the same timeout ends the link with a message.
    if (QuietMode)
        return 1;
    ShowError(15627);
    Disconnect();
    return 0;
}

int G2Internet::OpenLink(const QByteArray& host, int port, bool forward, bool socket)
{
    // Ends any earlier link first, so no worker is using the port or the socket while they are set
    // up again.
    Disconnect();
    EnsureNetwork();
    if (forward) {
        const int mode = ForwardMode.load();
        // In mode 0 Forward has nowhere to put the data, so the link is refused. GetSourcetable
        // passes forward as false and is not affected.
        if (mode == 0)
            return 0;
        if (mode == 1) {
            ForwardPort.FrameReadyEvent = &m_ForwardFrame;
            ForwardPort.InactivityCheck = 0;
            ForwardPort.SetFrameMode(Framing::Raw, 200);
            const int opened = ForwardPort.Open(ForwardSettings.Port, ForwardSettings.Baud, ForwardSettings.DataBits,
                                                ForwardSettings.StopBits, ForwardSettings.Parity, 0,
                                                LinkType == 16 ? 1 : 0, 0, nullptr);
            if (opened != 1) {
                ShowError(15598);
                Disconnect();
                return 0;
            }
            // Tells Disconnect that there is a port to close. The other modes write through Driver
            // and leave ForwardPort shut.
            m_ForwardOpen = true;
        }
    }
    if (socket && !ConnectSocket(host, port)) {
        Disconnect();
        return 0;
    }
    return 1;
}

int G2Internet::Disconnect()
{
    // The worker has to be gone before the socket and the port close, because it reads and writes
    // both.
    StopThread();
    CloseSocket();
    int ok = 1;
    // The exchange makes the close happen once, also when ServerLoop has already closed the port
    // and cleared the flag. The result is 1 if nothing was open and 0 only if the port stays open.
    if (m_ForwardOpen.exchange(false))
        ok = ForwardPort.Close() == 1 || !ForwardPort.IsOpen() ? 1 : 0;
    return ok;
}

int G2Internet::StartThread()
{
    // All of this must be reset before the thread starts. A signal left from the last link would
    // end the wait in Connect at once, and an old request would go out on the new link.
    m_Stop = false;
    m_StopEvent.Reset();
    m_Connected.Reset();
    m_Failed.Reset();
    m_MovPending = false;
    m_VptPending = false;
    if (m_WakeFd >= 0) {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_WakeFd, &value, sizeof value);
    }
    try {
        m_Thread = std::thread([this] { ConnectionThread(); });
    } catch (const std::system_error&) {
        // The system may have no thread to give; the exception becomes 0, and Connect then takes
        // the link down.
        return 0;
    }
    return 1;
}

void G2Internet::StopThread()
{
    if (!m_Thread.joinable())
        return;
    // The flag goes first, so whatever wakes the thread finds it set: the event ends WaitStop, and
    // the wake ends a poll. The worker must not call this itself, since a thread cannot join
    // itself.
    m_Stop = true;
    m_StopEvent.Set();
    Wake();
    {
        // Wakes a thread blocked on the socket itself.
        std::lock_guard<std::mutex> l(m_SockLock);
        if (m_Sock >= 0)
            ::shutdown(m_Sock, SHUT_RDWR);
    }
    // Every wait of the thread ends on the stop flag, so the join is prompt;
    // the link is never destroyed under a running thread.
    m_Thread.join();
    // Cleared again because the next socket may be opened in the caller's thread before
    // StartThread runs. A leftover stop would end that wait with -2.
    m_Stop = false;
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_WakeFd, &value, sizeof value);
}

void G2Internet::ConnectionThread()
{
    int result = 0;
    switch (LinkType) {
    case 4: result = NetworkClientLoop(); break;
    case 8: result = ClientLoop(); break;
    case 16: result = ServerLoop(); break;
    default: break;
    }
    // A requested stop is not reported as a failure. A loop that gives up long after Connect has
    // returned also sets the event, and StartThread resets it for the next link.
    if (result == 0 && !m_Stop)
        m_Failed.Set();
}

// ------------------------------------------------------------- NTRIP client

G2Internet::Answer G2Internet::RequestMountpoint(const G2InternetNTRIPClient& caster, int authKind, bool digestCaster)
{
    m_Chunked = false;
    // Used as the limit for sending and then for the whole answer header. The clock below is not
    // restarted, so a caster that sends single bytes cannot stretch it.
    const int wait = static_cast<int>(caster.ExpectedInterval * 1000) + Timing.AnswerExtra;
    QByteArray request;
    BuildClientRequest(authKind, caster.Mountpoint.constData(), caster.User.constData(),
                       caster.Password.constData(), request);
    if (!SendBytes(request, wait))
        return m_Stop ? AnswerStopped : AnswerFailed;
    ntrip::AnswerHeader header;
    char buf[kBlock];
    QElapsedTimer clock;
    clock.start();
    while (header.GetState() == ntrip::AnswerHeader::Incomplete) {
        const int n = ReceiveSome(buf, kBlock, std::max(0, wait - static_cast<int>(clock.elapsed())));
        if (n == -3)
            continue;
        if (n == -2)
            return AnswerStopped;
        // Some answers end only with the connection, so closing completes the header if what has
        // come is enough.
        if (n == 0)
            header.Finish(); // the caster said all it had to say
        if (n < 0 || (n == 0 && header.GetState() != ntrip::AnswerHeader::Complete))
            return AnswerFailed;
        if (n > 0)
            header.Feed(buf, n);
        if (header.GetState() == ntrip::AnswerHeader::Incomplete && header.HasStatusLine()) {
            // Refusals are settled by their status line; some casters send
            // nothing after it and keep the connection open.
            ntrip::AnswerHeader early = header;
            early.Finish();
            const int code = early.StatusCode();
            // The trial is made on a copy. For a status of 200, or a 401 whose Digest lines are
            // still to come, the real header must stay open for more input.
            if (early.IsSourcetable() || (code != 0 && code != 200 && !(code == 401 && digestCaster)))
                header = early;
        }
    }
    if (header.GetState() != ntrip::AnswerHeader::Complete)
        return AnswerFailed;

    // An NTRIP caster may answer a request for an unknown mountpoint with its source table, so
    // this shares its message with status 404.
    if (header.IsSourcetable()) {
        if (!QuietMode)
            ShowError(15621);
        return AnswerFailed;
    }
    if (header.IsSuccess()) {
        m_Chunked = header.IsChunked();
        // The read that ended the header may already hold the first data. StartStream passes it
        // on; dropping it would cut the start of the stream.
        m_HeadBody = header.Body();
        return AnswerOk;
    }
    const int code = header.StatusCode();
    if (code == 401) {
        // Take the strongest Digest challenge this link can answer.
        ntrip::DigestChallenge best;
        for (const QByteArray& params : header.DigestChallenges()) {
            const ntrip::DigestChallenge c = ntrip::ParseDigestChallenge(params);
            if (!c.valid || !ntrip::IsSupportedAlgorithm(c.algorithm))
                continue;
            // The first usable challenge is taken, and a later sha-256 one replaces it, so the
            // order in which the caster lists them does not matter.
            if (!best.valid || c.algorithm.toLower().startsWith("sha-256"))
                best = c;
        }
        if (digestCaster && best.valid) {
            // Stale says the nonce has expired, not that the password was wrong, so one more
            // request with the new nonce makes sense. A 401 to a Digest request without it is a
            // refusal.
            const bool stale = authKind == 2 && best.stale;
            SetChallenge(best);
            if (authKind == 0)
                return AnswerChallenge;
            if (stale)
                return AnswerStale;
        }
        if (!QuietMode && !(digestCaster && authKind == 0))
            ShowError(15622);
        return AnswerFailed;
    }
    int text = 0;
    switch (code) {
    case 404: text = 15621; break;
    case 409: text = 15623; break;
    case 500: text = 15624; break;
    case 501: text = 15625; break;
    case 503: text = 15626; break;
    default: break;
    }
    if (text && !QuietMode)
        ShowError(text);
    return AnswerFailed;
}

int G2Internet::ConnectCaster(int index)
{
    const G2InternetNTRIPClient* caster = GetCaster(index);
    if (!caster)
        return 0;
    // Retries is the total number of attempts, so 0 makes none and the caster counts as failed.
    // The pause comes before the second and later attempts.
    for (int attempt = 0; attempt < caster->Retries; ++attempt) {
        if (attempt > 0 && WaitStop(Timing.RetryPause))
            return 0;
        if (m_Stop || !ConnectSocket(caster->Host, caster->Port))
            continue;
        Answer a;
        if (caster->AuthType == 2) {
            // The first request carries no credentials: its 401 brings the nonce that the Digest
            // answer needs.
            a = RequestMountpoint(*caster, 0, true);
            // A stale nonce is answered once with the new one.
            for (int round = 0; round < 2 && (a == AnswerChallenge || (a == AnswerStale && round == 1)); ++round) {
                // Each request gets a new connection, because the requests ask the caster to close
                // after its answer.
                if (!ConnectSocket(caster->Host, caster->Port)) {
                    a = AnswerFailed;
                    break;
                }
                a = RequestMountpoint(*caster, 2, true);
            }
        } else {
            a = RequestMountpoint(*caster, caster->AuthType, false);
        }
        if (a == AnswerOk)
            return 1;
        if (a == AnswerStopped)
            return 0;
    }
    CloseSocket();
    return 0;
}

void G2Internet::StartStream(QByteArray body)
{
    // Chunk state belongs to one connection, so a half-read chunk must not carry over. The body is
    // taken by value because callers pass m_HeadBody, which the next line empties.
    m_Decoder = ntrip::ChunkedDecoder();
    m_HeadBody.clear();
    m_BlockArrived = false;
    if (!body.isEmpty())
        HandleBlock(body.constData(), static_cast<int>(body.size()));
}

void G2Internet::HandleBlock(const char* data, int length)
{
    QByteArray decoded;
    const char* bytes = data;
    int count = length;
    if (m_Chunked) {
        m_Decoder.Feed(data, length, decoded);
        bytes = decoded.constData();
        // A block may hold nothing but part of a chunk header and decode to no bytes. It still
        // counts as arrived, but nothing is forwarded.
        count = static_cast<int>(decoded.size());
    }
    m_BlockArrived = true;
    m_EverArrived = true;
    if (count > 0) {
        if (Driver)
            Driver->ForwardRtcmTransformation(bytes, count);
        if (!Paused)
            Forward(bytes, count);
    }
    // Only now: the connecting caller may pause the link at once.
    m_Connected.Set();
}

void G2Internet::Forward(const char* data, int length)
{
    // The mode is read again for each block, so a change takes effect with the next one. A mode
    // not listed drops the data, as does a driver mode without a driver.
    switch (ForwardMode.load()) {
    case 1: ForwardPort.Write(data, length); break;
    case 2: if (Driver) Driver->WritePort(data, length); break;
    case 4: if (Driver) Driver->SendCorrectionData(data, length); break;
    case 8: if (Driver) Driver->SendNativeCorrectionData(data, length); break;
    default: break;
    }
}

bool G2Internet::CurrentGga(QByteArray& out)
{
    G2Data data;
    // False means there is no usable position: no driver, a failed read, invalid data or no
    // solution. The output is then untouched and callers simply send nothing.
    if (!Driver || Driver->GetData(data) != 1 || !data.m_Valid || data.m_Position.m_SolutionType == G2SolNone)
        return false;
    const G2DataPosition& p = data.m_Position;
    BuildGga(p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height, p.m_SolutionType, data.m_Satellites.m_SatsUsed,
             data.m_Correction.m_Age, data.m_Correction.m_StationId, out);
    return true;
}

int G2Internet::ClientLoop()
{
    const int n = GetCasterCount();
    if (n == 0)
        return 0;
    // The selection may be out of range after the list has changed; clamping keeps the index and
    // the modulo below valid.
    const int selected = std::clamp(SelectedCaster.load(), 0, n - 1);
    int connected = -1;
    for (int k = 0; k < n && connected < 0 && !m_Stop; ++k) {
        const int i = (selected + k) % n;
        if (GetCaster(i)->Enabled && ConnectCaster(i))
            connected = i;
    }
    // A stop also ends up here, so the bar message is posted only when the casters really failed.
    if (connected < 0) {
        if (QuietMode == 1 && !m_Stop)
            PostBar(G2Text(15606), G2Text(15608).arg(CasterText(selected)));
        return 0;
    }
    ConnectedCaster = connected;
    if (connected != selected)
        PostBar(G2Text(15606), G2Text(15607).arg(CasterText(selected), CasterText(connected)));

    // Must be cleared before StartStream, which may already handle data that came with the header
    // and set it. It covers all connections of this loop, while m_BlockArrived covers just the
    // current one.
    m_EverArrived = false;
    StartStream(m_HeadBody);
    QElapsedTimer ggaClock;
    bool ggaSent = false;
    char buf[kBlock];
    while (!m_Stop) {
        const G2InternetNTRIPClient* caster = GetCaster(connected);
        const int receiveWait = static_cast<int>(caster->ExpectedInterval) * 1000 + Timing.ReceiveExtra;
        bool streamEnded = false;
        // Taking and clearing the flag in one step keeps a request that arrives during the send
        // for the next pass. Afterwards ggaSent is cleared, so a fresh position follows at once.
        if (m_MovPending.exchange(false)) {
            if (!SendBytes("$GPMOV\r\n", receiveWait))
                streamEnded = true;
            ggaSent = false;
        }
        if (!streamEnded && m_VptPending.exchange(false)) {
            double lat, lon, h;
            {
                // Copied under the lock so that the three numbers come from the same request.
                std::lock_guard<std::mutex> l(m_VptLock);
                lat = m_VptLat;
                lon = m_VptLon;
                h = m_VptHeight;
            }
            char tail[64];
            std::snprintf(tail, sizeof tail, ",,,,%.3f,M,0.000,M,,\r\n", h);
            const QByteArray vpt = "$GPVPT,," + nmeaAngle(lat, 2, 'N', 'S') + ',' + nmeaAngle(lon, 3, 'E', 'W') + tail;
            if (!SendBytes(vpt, receiveWait))
                streamEnded = true;
            ggaSent = false;
        }
        // Without a valid position ggaSent stays false, so each pass tries again instead of
        // waiting for a whole interval.
        if (!streamEnded && caster->SendGga == 1 && (!ggaSent || ggaClock.elapsed() >= GgaIntervalMs)) {
            QByteArray gga;
            if (CurrentGga(gga)) {
                if (!SendBytes(gga, receiveWait))
                    streamEnded = true;
                ggaSent = true;
                ggaClock.start();
            }
        }
        if (!streamEnded) {
            const int got = ReceiveSome(buf, kBlock, receiveWait);
            if (got == -2)
                break;
            // A wake means a request is waiting, so control goes back to the top, where it is
            // sent.
            if (got == -3)
                continue;
            if (got > 0) {
                HandleBlock(buf, got);
                // Once the chunk decoder has failed, the bounds of the data are lost, so the
                // stream counts as ended and is opened again. A timeout, an error and a close by
                // the caster take the same path.
                if (!m_Chunked || !m_Decoder.IsFailed())
                    continue;
            }
        }
        // The stream has ended.
        if (m_Stop)
            break;
        // No data since the link began: giving up here sets m_Failed, so a waiting Connect returns
        // 0 instead of watching endless reconnects.
        if (!m_EverArrived)
            return 0;
        // A caster that takes the request and closes at once is not hammered.
        if (!m_BlockArrived && WaitStop(Timing.RetryPause))
            break;
        int next = -1;
        // The caster just lost is tried first, with its own number of attempts, and then the other
        // enabled ones in list order, wrapping round.
        if (ConnectCaster(connected)) {
            next = connected;
        } else {
            for (int k = 1; k < n && next < 0 && !m_Stop; ++k) {
                const int i = (connected + k) % n;
                if (GetCaster(i)->Enabled && ConnectCaster(i))
                    next = i;
            }
        }
        if (m_Stop)
            break;
        if (next < 0) {
            PostBar(G2Text(15606), G2Text(15609).arg(CasterText(connected)));
            return 0;
        }
        // A return to the selected caster is silent. With 0 selected, a move from 0 to 1 posts a
        // message and the move back to 0 does not.
        if (next != connected && next != selected)
            PostBar(G2Text(15612), G2Text(15613).arg(CasterText(next)));
        connected = next;
        ConnectedCaster = next;
        ggaSent = false;
        StartStream(m_HeadBody);
    }
    return 1;
}

// ------------------------------------------------------------- NTRIP server

int G2Internet::ServerHandshake()
{
    QByteArray request;
    BuildServerRequest(1, m_Server.Mountpoint.constData(), m_Server.Password.constData(), request);
    if (!SendBytes(request, Timing.AnswerExtra))
        return 0;
    QByteArray answer;
    char buf[kBlock];
    QElapsedTimer clock;
    clock.start();
    // The answer is judged by its first line. The room given to ReceiveSome shrinks as the text
    // grows, so it cannot pass kBlock bytes.
    while (!answer.contains('\n') && answer.size() < kBlock) {
        const int n = ReceiveSome(buf, kBlock - static_cast<int>(answer.size()),
                                  std::max(0, Timing.AnswerExtra - static_cast<int>(clock.elapsed())));
        if (n == -3)
            continue;
        // On timeout or close the loop ends, and whatever has arrived is still judged below.
        if (n <= 0)
            break;
        answer.append(buf, n);
    }
    if (answer.startsWith("OK\r\n") || answer.startsWith("ICY 200 OK\r\n")) {
        // Here the login is enough to count as connected, as the receiver may not yet have
        // produced a frame.
        m_Connected.Set();
        return 1;
    }
    if (m_Stop)
        return 0;
    QByteArray shown = answer;
    // Cuts the 8 characters of the prefix, so "ERROR - Bad Password" is shown as "Bad Password".
    if (shown.startsWith("ERROR - "))
        shown = shown.mid(8);
    ShowError(15855, printable(shown));
    return 0;
}

int G2Internet::ServerLoop()
{
    if (!ServerHandshake())
        return 0;
    bool up = true;
    int failures = 0;
    char frame[2048];
    for (;;) {
        const DWORD r = WaitForMultipleEvents({&m_ForwardFrame, &m_StopEvent}, false,
                                              static_cast<DWORD>(Timing.ServerSilence));
        // When both events are set the frame comes first in the list and hides the stop, so the
        // flag is tested as well. The port is closed here and its flag cleared, which leaves
        // Disconnect nothing to close.
        if (r == WAIT_OBJECT_0 + 1 || m_Stop) {
            ForwardPort.Close();
            m_ForwardOpen = false;
            return 1;
        }
        // Silence is only reported, once for each ServerSilence period; the connection to the
        // caster stays up.
        if (r == WAIT_TIMEOUT) {
            PostBar(QStringLiteral("NTRIPServer Warning"),
                    QStringLiteral("The instrument has stopped producing corrections."));
            continue;
        }
        int length = 0;
        if (ForwardPort.ReadFrame(frame, &length) != 1 || length <= 0)
            continue;
        // While the link is down, each new frame triggers one attempt to reconnect. If it succeeds
        // this same frame is sent, and if it fails the frame is dropped, since old corrections
        // lose their value.
        if (!up) {
            up = ConnectSocket(m_Server.Host, m_Server.Port) && ServerHandshake();
            if (!up) {
                if (m_Stop)
                    continue;
                // Counts failures in a row: with Retries at 3 the fourth one ends the loop. A
                // successful login sets the count back to 0.
                if (++failures > m_Server.Retries) {
                    ForwardPort.Close();
                    m_ForwardOpen = false;
                    return 0;
                }
                continue;
            }
            failures = 0;
        }
        if (SendBytes(QByteArray(frame, length), Timing.AnswerExtra))
            m_Connected.Set();
        else
            up = false;
    }
}

// ----------------------------------------------------------- network client

bool G2Internet::SendGgaNow()
{
    QByteArray gga;
    if (!CurrentGga(gga))
        return true; // nothing to send is no send error
    return SendBytes(gga, Timing.NetworkReceive);
}

int G2Internet::NetworkClientLoop()
{
    const G2InternetNetworkClient& nc = m_NetClient;
    // The position goes out before the login and again after it. A position that is not available
    // yet is skipped and does not end the link.
    if (nc.SendGga == 1) {
        if (!SendGgaNow())
            return 0;
        if (WaitStop(Timing.GgaPause))
            return 1;
    }
    // Either of the two is enough to send the login sentence. It goes out twice with a pause
    // between, and no answer is awaited.
    if (!nc.User.isEmpty() || !nc.Password.isEmpty()) {
        QByteArray uid;
        BuildUidSentence(nc.User.constData(), nc.Password.constData(), uid);
        if (!SendBytes(uid, Timing.NetworkReceive))
            return 0;
        if (WaitStop(Timing.UidPause))
            return 1;
        if (!SendBytes(uid, Timing.NetworkReceive))
            return 0;
    }
    if (nc.SendGga == 1) {
        if (!SendGgaNow())
            return 0;
        if (WaitStop(Timing.GgaPause))
            return 1;
    }
    // Set before any data has come, so Connect can return 1 for a host that then stays silent.
    // This loop does not reconnect: the first silence longer than NetworkReceive ends it.
    m_Connected.Set();
    m_Chunked = false;
    QElapsedTimer ggaClock;
    ggaClock.start();
    char buf[kBlock];
    while (!m_Stop) {
        const int got = ReceiveSome(buf, kBlock, Timing.NetworkReceive);
        if (got == -2)
            break;
        if (got == -3)
            continue;
        // Silence, an error or the host closing ends the link.
        if (got <= 0)
            return 0;
        if (Driver)
            Driver->ForwardRtcmTransformation(buf, got);
        if (!Paused)
            Forward(buf, got);
        // Looked at only after data has arrived, so GgaIntervalMs is the shortest gap between two
        // positions, not an exact period.
        if (nc.SendGga == 1 && ggaClock.elapsed() >= GgaIntervalMs) {
            if (!SendGgaNow())
                return 0;
            ggaClock.start();
        }
    }
    return 1;
}

// ------------------------------------------------------------- source table

int G2Internet::GetSourcetable(const char* host, int port, G2DataNTRIPSourcetable* table)
{
    if (!table || !host)
        return 0;
    // Emptied before the host is contacted, and again after a failure, so the caller sees either a
    // parsed table or an empty one.
    table->RemoveAll();
    LinkType = 8;
    m_ErrorShown = false;
    // This ends a running link, since OpenLink disconnects first. The forward port is not opened.
    int ok = OpenLink(QByteArray(host), port, false, true);
    QByteArray request;
    BuildSourcetableRequest(request);
    ok = ok && SendBytes(request, Timing.AnswerExtra);
    QByteArray answer;
    if (ok) {
        // Large reads: a table of thousands of lines comes in few of them.
        std::vector<char> chunk(65536);
        char* buf = chunk.data();
        const int room = int(chunk.size());
        bool ended = false;
        while (!ended) {
            const int n = ReceiveSome(buf, room, Timing.AnswerExtra);
            if (n == -3)
                continue;
            // A close without the end marker is accepted, and the parser decides what the text is
            // worth. A timeout or an error discards it.
            if (n == 0)
                break; // closed by the caster
            if (n < 0) {
                ok = 0;
                break;
            }
            // The marker has 14 characters and may be split between two reads, so the search
            // starts 14 bytes before the new data. Searching from the beginning each time would be
            // slow for a long table.
            const qsizetype from = std::max<qsizetype>(0, answer.size() - 14);
            answer.append(buf, n);
            ended = answer.indexOf("ENDSOURCETABLE", from) >= 0;
            if (answer.size() > kMaxSourcetable) {
                ok = 0;
                break;
            }
        }
    }
    if (ok)
        ok = table->ParseSourcetable(answer);
    if (!ok)
        table->RemoveAll();
    Disconnect();
    return ok ? 1 : 0;
}
