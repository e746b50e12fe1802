// The Pirella driver's cellular modem behind COM2: the escape to command
// mode, the link start of both command sets (the "at*e2" modules and the
// "at+mip" G24 and H24 modules), its stop, the source table and the
// caster connection through the modem, and the restart of a server link
// the peer closed.

#include "gnss/drivers/sentence/G2Pirella.h"

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

// The arguments go in as they are, without any escaping, and must match the format in number and
// type. Values that could break a command line have to be turned down beforehand, which is the
// work of plain(), plainHost() and ModemValuesSendable().
template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

// These two are compared with Correction.Mode of the profile, the four on the next line with
// Mobile.Mode; the two sets of numbers must not be mixed.
constexpr int kModemLink = 8, kInternetLink = 1024;
constexpr int kNetworkClient = 4, kNtripServer = 16, kNetServer = 64, kNetworkServer = 128;
// Kinds held in m_ModemKind, where 0 means not yet known. The reply parser writes 2, 3 and 4 as
// plain numbers when it reads the answer to "ati7", so a change here has to be made there too. kE2
// is set from the receiver model, not from a reply.
constexpr int kE2 = 1, kG24 = 2, kC24 = 3, kH24 = 4;

const char kNoSignal[] = "Unable to obtain signal from service provider.";
const char kNoLink[] = "Unable to create wireless link.";
const char kSimNotReady[] = "The SIM is not ready with the supplied PIN.";

// A value inside a quoted AT argument or a request line: a quote would end
// the argument, a line end would start a command of its own.
bool plain(const char* value)
{
    for (const char* c = value; *c; ++c)
        if (*c == '"' || G2IsControlCharacter(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// A blank is refused as well, since no host name or numeric address contains one.
bool plainHost(const char* host)
{
    return plain(host) && !std::strchr(host, ' ');
}

// Null and empty values are dropped, so callers may pass optional fields such as an unset PIN.
// What remains is handed to SendCommand() as the texts the trace hides.
QList<QByteArray> secretsOf(std::initializer_list<const char*> values)
{
    QList<QByteArray> out;
    for (const char* v : values)
        if (v && *v)
            out.append(QByteArray(v));
    return out;
}

// The credential of a request's Authorization line, as the trace would show it.
QByteArray authorizationOf(const QByteArray& request)
{
    // From "GET / HTTP/1.0\r\nAuthorization: Basic abc\r\n\r\n" this cuts "Authorization: Basic
    // abc", without the line end. When no line end follows, the length -1 makes mid() take the
    // rest of the request.
    const qsizetype at = request.indexOf("Authorization:");
    if (at < 0)
        return {};
    const qsizetype end = request.indexOf("\r\n", at);
    return request.mid(at, end < 0 ? -1 : end - at);
}

} // namespace

// Picks the dialogue from the receiver model: 1 for the "at*e2" commands, 2 for the "at+mip"
// commands, 0 for a model with no modem dialogue. Set 2 does not say which module is fitted;
// DialMip() has to ask for that.
int G2Pirella::ModemCommandSet(std::uint32_t model)
{
    switch (model) {
    case 0x10001:
    case 0x40000001:
        return 1;
    case 0x10002:
    case 0x10008:
    case 0x40000002:
    case 0x40000004:
    case 0x40000010:
    case 0x40000020:
    case 0x80200002:
    case 0x80410001:
        return 2;
    default:
        return 0;
    }
}

void G2Pirella::Pause(int ms)
{
    // A sleep that a stop can cut short: the predicate ends the wait as soon as m_Stopping is set,
    // and returns at once if it was set before the call. The long pauses of the dialogue therefore
    // do not hold up a shutdown, provided whoever sets the flag also notifies m_StopChanged.
    std::unique_lock<std::mutex> g(m_StopLock);
    m_StopChanged.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_Stopping; });
}

// Sends one command up to the given number of tries, with pauseMs between tries but none before
// the first. The verdict of the last try is returned; with zero tries nothing is sent and the
// result is kNoReply. The bytes go out unchanged, so the caller supplies the line end.
ReplyVerdict G2Pirella::Modem(const QByteArray& bytes, int wait, int tries, int pauseMs,
                              const QList<QByteArray>& secrets)
{
    ReplyVerdict r = kNoReply;
    for (int t = 0; t < tries; ++t) {
        if (t > 0)
            Pause(pauseMs);
        // Set back before each try, so that a state left by an earlier reply is not taken for the
        // answer to this one.
        m_ReplyState = 2;
        r = SendCommand(bytes.constData(), int(bytes.size()), wait, 1, 0, secrets);
        if (r == kAccepted)
            break;
        // The stop flag is looked at only after a failed try. The first try is thus sent even
        // during a stop, which lets a closing command still reach the modem.
        std::lock_guard<std::mutex> g(m_StopLock);
        if (m_Stopping)
            break;
    }
    return r;
}

// The "at*e2" dialogue ends its lines with "\r\n". The "at+mip" dialogue uses a bare "\r" and
// calls Modem() directly.
ReplyVerdict G2Pirella::ModemLine(const QByteArray& text, int wait, int tries, int pauseMs,
                                  const QList<QByteArray>& secrets)
{
    return Modem(text + "\r\n", wait, tries, pauseMs, secrets);
}

// Brings the modem from data mode to command mode, in at most five rounds. The "+++" escape counts
// only with silence around it, hence the second of pause on both sides and no line end after it.
// The accepted "ate0" is the proof of command mode, and it also turns the echo off. An unknown
// kind (0) takes the "\r" branch, which DialMip() relies on before "ati7" has named the module.
int G2Pirella::EscapeModem()
{
    for (int round = 0; round < 5; ++round) {
        Pause(1000);
        if (m_ModemKind == kE2) {
            Modem("+++", 3);
            Pause(1000);
            if (ModemLine("ate0", 1) == kAccepted)
                return 1;
        } else {
            Modem("+++", 1);
            Pause(1000);
            Modem("\r", 1);
            if (Modem("ate0\r", 1) == kAccepted)
                return 1;
        }
    }
    return 0;
}

// Looks at the profile texts that would enter an AT command or a request in the given mobile mode,
// and sends nothing itself. The first unusable value is reported through WaitError() and ends the
// check. Only the values the mode uses are looked at: a bad caster address does not block a
// network client.
bool G2Pirella::ModemValuesSendable(const structProfileG2& p, int mobileMode)
{
    const structGSMG2& gsm = p.Mobile.GSM;
    struct Value
    {
        const char* text;
        const char* what;
        bool host;
    };
    QList<Value> values = {{gsm.PIN, "The PIN", false},
                           {gsm.APN, "The APN", false},
                           {gsm.Username, "The user name", false},
                           {gsm.Password, "The password", false}};
    if (mobileMode == kNetworkClient)
        values += {{p.Network.IPAddress, "The server address", true},
                   {p.Network.Username, "The server user name", false},
                   {p.Network.Password, "The server password", false}};
    if (mobileMode == kNtripServer)
        values += {{p.NTRIP.IPAddress, "The caster address", true}, {p.NTRIP.Password, "The caster password", false}};
    if (mobileMode == kNetServer)
        values += {{p.NetServer.IPAddress, "The caster address", true}};
    for (const Value& v : values)
        if (!(v.host ? plainHost(v.text) : plain(v.text))) {
            WaitError(G2Text(93160).arg(QLatin1String(v.what)));
            return false;
        }
    // Only the two caster modes have a mountpoint; for the others the pointer stays null and the
    // name check is skipped.
    const char* mount = mobileMode == kNtripServer ? p.NTRIP.CasterMountpoint
                        : mobileMode == kNetServer ? p.NetServer.BaseID
                                                   : nullptr;
    if (mount && !G2IsSafeMountpointName(QByteArray(mount))) {
        WaitError(G2Text(93161));
        return false;
    }
    return true;
}

// Powers the modem, routes the port to it, runs the dialogue of the receiver's command set and
// gives the port back. ChainModemPort(1) and ChainModemPort(0) must stay paired on success and
// failure alike, because the receiver commands after the dialogue need the port in its normal
// state.
bool G2Pirella::StartModemLink(int mode)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return false;
    const structProfileG2& p = *profile;
    {
        // The block ends before the dialogue starts: the parser takes the same lock when table
        // lines arrive, so it must not be held while waiting for replies.
        std::lock_guard<std::mutex> l(m_TableLock);
        m_Sourcetable.RemoveAll();
    }
    SetGpioLines(1);
    SwitchDevicePower(1);
    ChainModemPort(1);
    WaitText(G2Text(15145));

    bool ok = false;
    switch (ModemCommandSet(Model())) {
    case 1:
        // Has to precede DialE2(): EscapeModem() chooses its commands and line ends by this kind.
        m_ModemKind = kE2;
        ok = DialE2(p);
        break;
    case 2:
        // DialMip() brings up the wireless call and finds the module kind; only then can
        // OpenConnection() choose the right socket command.
        ok = DialMip(p) && OpenConnection(p, mode);
        break;
    default:
        break;
    }

    ChainModemPort(0);
    // A failed dial switches the modem off again. After a good one the power stays on, and for a
    // network client with NMEA wanted the receiver's answer to the output line decides the final
    // result.
    if (!ok)
        SwitchDevicePower(0);
    else if (p.Mobile.Mode == kNetworkClient && p.Network.NMEA == 1)
        // The receiver then gives the server its position every 5 s.
        ok = SendLine("setNMEAOutput, Stream8, COM2, GGA, sec5") == kAccepted;
    SetPvtMode("RTKFloat+RTKFixed", nullptr);
    // Only a restart leaves this status text; a first start that fails reports through its return
    // value and the wait box.
    if (!ok && m_RestartingLink.load() == 1) {
        std::lock_guard<std::mutex> g(m_WorkLock);
        m_Working.m_Correction.m_Status = QStringLiteral("Restart failed");
    }
    return ok;
}

// The "at*e2" dialogue: escape, PIN and context settings, signal, session and, for a network
// client only, the socket to the server. In the other mobile modes it ends successfully with the
// session up and no socket opened; OpenCaster() opens one later for a caster.
bool G2Pirella::DialE2(const structProfileG2& p)
{
    const structGSMG2& gsm = p.Mobile.GSM;
    if (!EscapeModem())
        return false;
    // An accepted line adds 0 to the sum, so a sum other than 0 ends the dial before the long wait
    // below.
    int sum = 0;
    if (gsm.PIN[0])
        sum += ModemLine(printed("at+cpin=\"%s\"", gsm.PIN), -1, 1, 1000, secretsOf({gsm.PIN}));
    sum += ModemLine("at*e2est=2");
    sum += ModemLine("at*e2ips=2,8,2,1020,1,64");
    // Drops a session that may still be up from before. Its verdict stays out of the sum, as there
    // may be nothing to drop.
    ModemLine("at*e2ipa=0,1");
    sum += ModemLine(printed("at+cgdcont=1,\"ipv4\",\"%s\"", gsm.APN), -1, 1, 1000, secretsOf({gsm.APN}));
    sum += ModemLine(printed("at*enad=1,\"GPRS 1\",\"%s\",\"%s\",1", gsm.Username, gsm.Password), -1, 1, 1000,
                     secretsOf({gsm.Username, gsm.Password}));
    if (sum != 0)
        return false;
    WaitText(G2Text(15146));
    // Gives the module fifteen seconds to find the network before the first signal query. After
    // that the query runs up to 20 times, one second apart, and the parser accepts it only for a
    // strength from 1 to 31.
    Pause(15000);
    if (ModemLine("at+csq", -1, 20, 1000) != kAccepted) {
        WaitError(QString::fromLatin1(kNoSignal));
        return false;
    }
    WaitText(G2Text(15147));
    if (ModemLine("at*e2ipa=1,1", 15, 5) != kAccepted)
        return false;
    if (p.Mobile.Mode != kNetworkClient)
        return true;
    // Closes a socket left open by an earlier link; whether there was one does not matter, so the
    // verdict is ignored.
    ModemLine("at*e2ipc");
    WaitText(G2Text(15148));
    if (ModemLine(printed("at*e2ipo=1,\"%s\",%d", p.Network.IPAddress, int(p.Network.Port)), 15, 30) != kAccepted)
        return false;
    SendUpstreamLines(p);
    return true;
}

// Finds out which module is fitted and brings up its wireless call, without opening a socket. Only
// the G24 and H24 branches can succeed; for a C24 or an unknown kind the result is false.
bool G2Pirella::DialMip(const structProfileG2& p)
{
    const structGSMG2& gsm = p.Mobile.GSM;
    if (!EscapeModem())
        return false;
    Pause(1000);
    // The parser stores the module kind while this call waits, so m_ModemKind may be relied on
    // only after an accepted answer.
    if (Modem("ati7\r", -1, 6) != kAccepted)
        return false;
    const bool restarting = m_RestartingLink.load() == 1;
    if (m_ModemKind == kG24) {
        // Socket and call of an earlier session are closed first. The answers are ignored, because
        // on a freshly powered module there is nothing to close.
        Modem("at+mipclose=1\r");
        Pause(4000);
        Modem("at+mipcall=0\r");
        if (gsm.PIN[0])
            Modem(printed("at+cpin=\"%s\"\r", gsm.PIN), -1, 1, 1000, secretsOf({gsm.PIN}));
        WaitText(G2Text(15146));
        if (Modem("at+csq\r", -1, 90) != kAccepted) {
            WaitError(QString::fromLatin1(kNoSignal));
            return false;
        }
        WaitText(QStringLiteral("Creating wireless link"));
        // Accepted by the "+MIPCALL:" line, from which the parser also takes the modem's network
        // address. A plain "OK" is not enough for this command.
        if (Modem(printed("at+mipcall=1,\"%s\",\"%s\",\"%s\"\r", gsm.APN, gsm.Username, gsm.Password), 30, 1, 1000,
                  secretsOf({gsm.APN, gsm.Username, gsm.Password})) != kAccepted) {
            WaitError(QString::fromLatin1(kNoLink));
            return false;
        }
        return true;
    }
    if (m_ModemKind != kH24)
        return false;
    // A restart keeps the call of the link it restarts.
    if (restarting)
        return true;
    Modem("at+mipcall=1,0\r");
    bool ready = false, pinSent = false;
    // Asks for the SIM state for up to 30 rounds, about a second apart. Both "READY" and "SIM PIN"
    // come back as accepted replies, so the text in m_LastModemReply has to tell them apart. A
    // locked SIM with no PIN in the profile uses up the rounds and ends in the error below.
    for (int round = 0; round < 30 && !ready; ++round) {
        if (Modem("at+cpin?\r") == kAccepted) {
            if (m_LastModemReply.contains(QLatin1String("READY"))) {
                ready = true;
                break;
            }
            // The PIN goes out once at most. A SIM blocks itself after a few wrong entries, so
            // repeating a wrong one in each round would lock the card.
            if (m_LastModemReply.contains(QLatin1String("SIM PIN")) && !pinSent && gsm.PIN[0]) {
                Modem(printed("at+cpin=\"%s\"\r", gsm.PIN), -1, 1, 1000, secretsOf({gsm.PIN}));
                pinSent = true;
            }
        }
        Pause(1000);
    }
    if (!ready) {
        WaitError(QString::fromLatin1(kSimNotReady));
        return false;
    }
    WaitText(G2Text(15146));
    if (Modem("at+csq\r", -1, 60) != kAccepted) {
        WaitError(QString::fromLatin1(kNoSignal));
        return false;
    }
    WaitText(QStringLiteral("Creating wireless link"));
    Pause(3000);
    // The password comes before the user name in this command, unlike in "at+mipcall" of the G24.
    // With neither set, the form "1,0" asks for no authentication.
    const QByteArray auth = gsm.Username[0] || gsm.Password[0]
                                ? printed("at+mpauth=1,1,\"%s\",\"%s\"\r", gsm.Password, gsm.Username)
                                : QByteArray("at+mpauth=1,0\r");
    // The chain stops at the first step that fails. The order is needed: authentication and access
    // point belong to the context that "at+mipcall" then starts.
    const bool linked =
        Modem(auth, -1, 1, 1000, secretsOf({gsm.Username, gsm.Password})) == kAccepted &&
        Modem(printed("at+cgdcont=1,\"IP\",\"%s\"\r", gsm.APN), 30, 1, 1000, secretsOf({gsm.APN})) == kAccepted &&
        Modem("at+mipcall=1,1,1\r", 30) == kAccepted;
    if (!linked)
        WaitError(QString::fromLatin1(kNoLink));
    return linked;
}

// Opens the TCP connection of an "at+mip" module. The H24 gets one "at+mipopen" with a long wait,
// and the three odm arguments do not affect it; G24 and C24 use "at+mipodm" with the caller's
// wait, tries and pause. A wireless call must already be up.
bool G2Pirella::OpenSocket(const char* host, int port, int odmWait, int odmTries, int odmPause, bool watchOff)
{
    if (m_ModemKind != kG24 && m_ModemKind != kC24 && m_ModemKind != kH24)
        return false;
    if (watchOff)
        Port().InactivityCheck = 0;
    // The result is kept rather than returned at once, so that InactivityCheck goes back to 1
    // after a failure too.
    bool open;
    // Connection 1 is used for every link here, so an old one has to be closed before it can be
    // opened again.
    Modem("at+mipclose=1\r");
    if (m_ModemKind == kH24) {
        Pause(3000);
        open = Modem(printed("at+mipopen=1,1,8001,\"%s\",%d,0,1,0\r", host, port), 150) == kAccepted;
    } else {
        if (odmPause > 0)
            Pause(odmPause);
        open = Modem(printed("at+mipodm=1,0,\"%s\",%d,0\r", host, port), odmWait, odmTries) == kAccepted;
    }
    if (watchOff)
        Port().InactivityCheck = 1;
    return open;
}

// Opens the way to the NTRIP caster over a modem that is already dialled in. It escapes first,
// since the modem may still be in the data mode of the last connection. For the "at*e2" kind the
// odm arguments and watchOff play no part.
bool G2Pirella::OpenCaster(const structProfileG2& p, int odmWait, int odmTries, int odmPause, bool watchOff)
{
    // Without a known module no dialogue is tried.
    if (m_ModemKind == 0 || !EscapeModem())
        return false;
    if (m_ModemKind != kE2)
        return OpenSocket(p.NTRIP.IPAddress, p.NTRIP.Port, odmWait, odmTries, odmPause, watchOff);
    ModemLine("at*e2ipc");
    return ModemLine(printed("at*e2ipo=1,\"%s\",%d", p.NTRIP.IPAddress, int(p.NTRIP.Port)), 15, 30) == kAccepted;
}

// The request goes out once, without a repeat. The flag must be cleared again after the wait:
// while it is 1, the parser also reads each line as caster text, and an "ERROR" meant for a later
// modem command would be reported as the caster's refusal.
ReplyVerdict G2Pirella::CasterRequest(const QByteArray& request, int wait, const QList<QByteArray>& secrets)
{
    // Only this request's answer is a caster's text.
    m_NtripServerHandshake = 1;
    const ReplyVerdict r = Modem(request, wait, 1, 1000, secrets);
    m_NtripServerHandshake = 0;
    return r;
}

// Second half of the "at+mip" start: opens the connection that the mobile mode asks for and sends
// its first request. The mode argument matters only for kNetServer: 1 asks for the mountpoint, 2
// logs in as a source, and any other value leaves the socket open without a request.
bool G2Pirella::OpenConnection(const structProfileG2& p, int mode)
{
    if (m_ModemKind != kG24 && m_ModemKind != kH24)
        return false;
    switch (p.Mobile.Mode) {
    case kNetworkClient:
        if (!OpenSocket(p.Network.IPAddress, p.Network.Port, 15, 30, 0, false))
            return false;
        SendUpstreamLines(p);
        return true;
    case kNtripServer: {
        if (!OpenSocket(p.NTRIP.IPAddress, p.NTRIP.Port, 15, 30, 0, false))
            return false;
        WaitText(G2Text(92741));
        QByteArray request;
        G2Internet::BuildServerRequest(1, p.NTRIP.CasterMountpoint, p.NTRIP.Password, request);
        return CasterRequest(request, 15, secretsOf({p.NTRIP.Password})) == kAccepted;
    }
    case kNetServer: {
        if (!OpenSocket(p.NetServer.IPAddress, p.NetServer.Port, 15, 30, 0, false))
            return false;
        QByteArray request;
        QList<QByteArray> secrets;
        if (mode == 1) {
            G2Internet::BuildMountpointRequest(p.NetServer.BaseID, request);
            secrets = {authorizationOf(request)};
        } else if (mode == 2) {
            G2Internet::BuildServerSourceRequest(p.NetServer.BaseID, request);
            secrets = {G2Internet::ServerSourcePassword()};
        } else {
            return true;
        }
        // The caster's "ICY 200 OK" releases the request; without it each
        // of the tries would wait its whole time.
        m_NtripServerHandshake = 1;
        const ReplyVerdict r = Modem(request, 15, 30, 1000, secrets);
        m_NtripServerHandshake = 0;
        return r == kAccepted;
    }
    case kNetworkServer:
        // Listening needs "at+mipopen", which is used here with the H24 only; the G24 gets an
        // explanation in the wait box.
        if (m_ModemKind == kG24) {
            WaitError(G2Text(26656));
            return false;
        }
        return OpenServer(p);
    default:
        return false;
    }
}

bool G2Pirella::OpenServer(const structProfileG2& p)
{
    // The modem listens for whoever connects: it has no address filter.
    const bool restarting = m_RestartingLink.load() == 1;
    // On a restart the peer has already closed the connection, so the close and its pause are
    // skipped.
    if (!restarting) {
        Modem("at+mipclose=1\r");
        Pause(3000);
    }
    if (Modem(printed("at+mipopen=1,1,%d,\"0.0.0.0\",0,0,1,0\r", int(p.Network.Port)), 150) != kAccepted)
        return false;
    QString address;
    int port = 0;
    {
        // Copied under the lock and shown after it. The parser filled both from the "+MIPCALL:"
        // reply, so they are what a client has to connect to.
        std::lock_guard<std::mutex> g(m_WorkLock);
        address = m_Working.m_Correction.m_NetAddress;
        port = m_Working.m_Correction.m_NetPort;
    }
    if (!restarting)
        WaitNotice(G2Text(26707).arg(address).arg(port));
    {
        std::lock_guard<std::mutex> g(m_WorkLock);
        m_Working.m_Correction.m_Status = QStringLiteral("Waiting for connection");
    }
    // The modem's notices then reach the driver as ASCIIIn blocks.
    m_CorrectionPortInput = "ASCIIIN";
    return true;
}

// Run right after the socket to a network server opens: first one GGA position if NMEA is wanted
// and a solution exists, then the log-in sentence twice, one second apart. No answer is awaited.
// Later positions come from the receiver's own output, set up by StartModemLink().
void G2Pirella::SendUpstreamLines(const structProfileG2& p)
{
    if (p.Network.NMEA == 1) {
        G2Data data;
        if (GetData(data) == 1 && data.m_Position.m_SolutionType != G2SolNone) {
            const G2DataPosition& pos = data.m_Position;
            QByteArray gga;
            G2Internet::BuildGga(pos.m_Geod.m_Lat, pos.m_Geod.m_Lon, pos.m_Geod.m_Height, pos.m_SolutionType,
                                 data.m_Satellites.m_SatsUsed, data.m_Correction.m_Age, data.m_Correction.m_StationId,
                                 gga);
            WritePort(gga.constData(), int(gga.size()));
        }
    }
    QByteArray uid;
    G2Internet::BuildUidSentence(p.Network.Username, p.Network.Password, uid);
    // The log-in is clear text by the server's protocol; only the trace hides it.
    for (int n = 0; n < 2; ++n) {
        if (n > 0)
            Pause(1000);
        SendCommand(uid.constData(), int(uid.size()), 0, 1, 0, {uid.trimmed()});
    }
}

void G2Pirella::StopModem()
{
    WaitText(QStringLiteral("Closing mobile connection"));
    // Stopped before the port is chained to the modem, otherwise position sentences would run into
    // the AT dialogue on COM2.
    SendLine("setNMEAOutput, Stream8, none, none, off");
    ChainModemPort(1);
    if (m_ModemKind == kE2) {
        if (EscapeModem())
            ModemLine("at*e2ipc");
    } else if (m_ModemKind == kG24 || m_ModemKind == kC24 || m_ModemKind == kH24) {
        if (EscapeModem())
            Modem("at+mipclose=1\r");
    }
    ChainModemPort(0);
    // Reached for every kind, and also when the modem did not answer the escape, so a silent modem
    // is switched off as well.
    SwitchDevicePower(0);
}

void G2Pirella::clearTable()
{
    std::lock_guard<std::mutex> l(m_TableLock);
    m_Sourcetable.RemoveAll();
}

// The lock is released on return, so the number is a snapshot; the parser may add entries right
// afterwards.
int G2Pirella::tableCount()
{
    std::lock_guard<std::mutex> l(m_TableLock);
    return m_Sourcetable.GetCount();
}

// Fetches the caster's table over the internet or the modem. With a table already present in modem
// mode, or with any other correction mode, nothing is fetched and the result is 1. A missing
// profile gives type 0, so p is not dereferenced in either branch.
int G2Pirella::GetNtripSourcetableViaReceiver(int)
{
    StopOutput();
    const structProfileG2* p = GetProfile();
    const int type = p ? p->Correction.Mode : 0;
    int result = 1;
    if (type == kInternetLink) {
        result = Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    } else if (type == kModemLink && tableCount() == 0) {
        if (!plainHost(p->NTRIP.IPAddress)) {
            WaitError(G2Text(93160).arg(QLatin1String("The caster address")));
            result = 0;
        } else {
            ChainModemPort(1);
            const int set = ModemCommandSet(Model());
            // Only the "at*e2" kind follows from the model alone. An "at+mip" module that has not
            // been asked yet stays 0, and OpenCaster() then returns false without sending
            // anything.
            if (m_ModemKind == 0 && set == 1)
                m_ModemKind = kE2;
            if (set != 0)
                m_CorrectionPortName = "COM2";
            bool connected = OpenCaster(*p, 30, 2, 10000, true);
            if (connected) {
                clearTable();
                QByteArray request;
                G2Internet::BuildSourcetableRequest(request);
                // The parser fills m_Sourcetable line by line during this wait and accepts at
                // "ENDSOURCETABLE".
                connected = CasterRequest(request, m_SourcetableWait, {}) == kAccepted;
                // A table cut off in the middle is dropped; otherwise the count test above would
                // take it for a complete one on the next call.
                if (!connected)
                    clearTable();
            }
            ChainModemPort(0);
            result = connected ? 1 : 0;
        }
    }
    // The output is started again on every path: a dialog may stop after the table.
    StartPositionOutput();
    return result;
}

// Connects to one mountpoint, through the modem or through the PC's internet link, with position
// output stopped meanwhile. Other correction modes connect nothing and return 1. The correction
// input is set afterwards even when the connection failed, provided there is a profile.
int G2Pirella::ConnectNtripViaReceiver(const char* mountpoint, int, int sendGga)
{
    StopOutput();
    const structProfileG2* p = GetProfile();
    const int type = p ? p->Correction.Mode : 0;
    const QByteArray mount(mountpoint ? mountpoint : "");
    bool ok = true;
    if (type == kModemLink) {
        if (!plainHost(p->NTRIP.IPAddress)) {
            WaitError(G2Text(93160).arg(QLatin1String("The caster address")));
            ok = false;
        } else if (!G2IsSafeMountpointName(mount)) {
            WaitError(G2Text(93161));
            ok = false;
        } else {
            ChainModemPort(1);
            bool connected = OpenCaster(*p, 15, 30, 0, m_ModemKind == kH24);
            if (connected) {
                QByteArray request;
                Internet().BuildClientRequest(1, mount.constData(), p->NTRIP.Username, p->NTRIP.Password, request);
                connected = CasterRequest(request, 20, {authorizationOf(request)}) == kAccepted;
            }
            ChainModemPort(0);
            const char* stream = connected && sendGga == 1 ? "setNMEAOutput, Stream8, COM2, GGA, sec5"
                                                           : "setNMEAOutput, Stream8, none, none, off";
            // SendLine() stands first so that the line is sent without a connection too: then it
            // is the "off" form, which ends an earlier GGA output.
            ok = SendLine(stream) == kAccepted && connected;
        }
    } else if (type == kInternetLink) {
        G2Internet& net = Internet();
        net.RemoveAllCasters();
        net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mount.constData(), p->NTRIP.Username, p->NTRIP.Password,
                      sendGga, 1.0, 1, 3, 1);
        ok = net.Connect(8) == 1;
    }
    if (p)
        SetRoverCorrectionInput(p->Correction.Message);
    StartPositionOutput();
    return ok ? 1 : 0;
}

// Repeats the last StartDataLink() with the remembered action and window. Address and port are
// saved, the correction data reset, and both put back at the end, since an H24 restart keeps its
// call and gets no new "+MIPCALL:" reply to fill them.
int G2Pirella::RestartLink()
{
    // The job of a type-2 connection, run here: this thread is a worker
    // already, and only the wait box's texts may show its progress.
    const structProfileG2* p = GetProfile();
    QString address;
    int port = 0;
    {
        std::lock_guard<std::mutex> g(m_WorkLock);
        G2DataCorrection& c = m_Working.m_Correction;
        address = c.m_NetAddress;
        port = c.m_NetPort;
        c.Reset();
    }
    // Never held across the reconnect: its replies come through the parser.
    const int started = StartDataLink(m_DataLinkAction, m_DataLinkWindow, p ? p->Reference.Latitude : 0.0,
                                      p ? p->Reference.Longitude : 0.0, p ? p->Reference.Height : 0.0,
                                      p ? p->Reference.ID : -1);
    if (started != 1) {
        WaitText(QStringLiteral("Modem initialization failed."));
        StopDataLink();
        pirella::PublishLinkStatus(*this, m_WorkLock, QStringLiteral("Restart failed"));
    }
    // Taken only now, after PublishLinkStatus(), which is handed the same non-recursive mutex.
    std::lock_guard<std::mutex> g(m_WorkLock);
    m_Working.m_Correction.m_NetAddress = address;
    m_Working.m_Correction.m_NetPort = port;
    return started == 1 ? 1 : 0;
}
