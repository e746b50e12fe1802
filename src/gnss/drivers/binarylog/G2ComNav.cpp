// The ComNav driver's operations: session, output, NMEA, raw logging and the
// correction link. The reply parser is in G2ComNavReplies.cpp.
#include "gnss/drivers/binarylog/G2ComNav.h"

#include <cstdio>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/binarylog/ControllerLink.h"
#include "gnss/drivers/binarylog/SendHex.h"

namespace {

// Turns the driver base's operations into ComNav text commands and "$$" frames and judges them by
// the replies. Most commands go out through send(); the parser matches what comes back with the
// pending command and supplies the verdict. StartDataLink is the hub: it silences the port, hands
// the link type to its branch, runs the rover or base set-up and restarts the position logs. The
// branches leave the outgoing port in m_LinkPortName, so they must run before StartBaseOutput
// reads it. m_ServerSetup and m_Com1Binary are shared with the parser.
constexpr int kReference = 16;
constexpr int kRover = 4;
// The groups from here on belong to different settings and reuse the same numbers: 4 is the
// internal radio, the network client and a forward mode, besides the rover above. These four are
// compared with Correction.Mode, the next three with Mobile.Mode, the three after them with
// Internet.Mode; the last two are assigned to ForwardMode.
constexpr int kExternalRadio = 2;
constexpr int kInternalRadio = 4;
constexpr int kReceiverModem = 8;
constexpr int kControllerInternet = 1024;
constexpr int kModemServer = 2;
constexpr int kModemNtrip = 8;
constexpr int kModemCaster = 2048;
constexpr int kNetworkClient = 4;
constexpr int kNtripClient = 8;
constexpr int kNtripServer = 16;
constexpr int kToForwardPort = 1;
constexpr int kToSendCorrectionData = 4;

// A null pointer becomes an empty array, so the callers can join and check the result without a
// null test of their own.
QByteArray text(const char* s)
{
    return QByteArray(s ? s : "");
}

// Formats one command into a buffer of kCommandSize bytes. snprintf returns the length the full
// text would have had, so the result is cut to what the buffer holds. A cut text is kCommandSize -
// 1 bytes long, and send() refuses it because there is no room for the line end: half a command
// does not go out that way.
QByteArray fmt(const char* pattern, auto... args)
{
    char buf[G2Base::kCommandSize];
    const int n = std::snprintf(buf, sizeof buf, pattern, args...);
    return n < 0 ? QByteArray() : QByteArray(buf, std::min<int>(n, int(sizeof buf) - 1));
}

// The receiver splits its commands at blanks and commas and ends them at a
// line end: a profile or caster text with any of them would change the
// command. Such a text is not sent.
bool plainWord(const QByteArray& field)
{
    return novatel::IsSafeCommandName(field, false, 200);
}

// The callers put this check before the send in the same condition, so one failing field keeps the
// whole command from being written.
bool plainWords(std::initializer_list<QByteArray> fields)
{
    for (const QByteArray& f : fields)
        if (!plainWord(f))
            return false;
    return true;
}

// Translates the program's baud code into the number the "com" command takes. The codes do not
// rise with the speed: 0x40000 is 57600 and 0x20000 is 115200. readLine holds the reverse table
// for "log comconfiga", so a change here needs the same change there.
int nmeaBaud(int code)
{
    switch (code) {
    case 512: return 4800;
    case 2048: return 9600;
    case 8192: return 19200;
    case 0x4000: return 38400;
    case 0x40000: return 57600;
    case 0x20000: return 115200;
    default: return 0;
    }
}

// Maps one interval flag to the rate byte of the "$$SJ" frame. The flags are compared as whole
// values, so a combination such as 3 gives -1, which RawLoggingFrames turns into an empty list.
int rawIntervalByte(int flag)
{
    switch (flag) {
    case 1: return 0xFD;
    case 2: return 0xFC;
    case 4: return 0xFB;
    case 8: return 0xFA;
    case 16: return 1;
    case 32: return 2;
    case 64: return 5;
    case 128: return 10;
    default: return -1;
    }
}

// Closes a "$$" frame: the XOR of its bytes from the third on, CR, LF.
QByteArray closeFrame(QByteArray frame)
{
    unsigned char sum = 0;
    for (qsizetype i = 2; i < frame.size(); ++i)
        sum ^= static_cast<unsigned char>(frame[i]);
    // The sum goes in as one raw byte, unlike the two hex digits of AppendChecksum, so it may take
    // a value that is not printable.
    frame += char(sum);
    frame += "\r\n";
    return frame;
}

} // namespace

// Both system masks start with GPS, GLONASS and BeiDou; ConfigureReceiver later sends
// m_AdditionalSystems to the receiver. The receive buffer gets its full size at once, the limit
// ProcessReceivedData keeps it to.
G2ComNav::G2ComNav(CGPSConfig* config) : G2Base(config)
{
    m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysBeidou;
    m_AdditionalSystems = m_SupportedSystems;
    m_PositionRate = 1;
    m_Buffer.reserve(kBufferSize);
}

// The shutdown has to run in this destructor: by the time the base destructor runs, the members
// here are gone and virtual calls no longer reach this class.
G2ComNav::~G2ComNav()
{
    Shutdown();
}

// The sum covers the leading "$$" too, though two equal characters cancel out. For
// "$$00118readpara" the pairs drop out and 0x38 ^ 0x65 ^ 0x64 ^ 0x70 ^ 0x61 leaves 0x28, so "*28"
// is appended.
QByteArray G2ComNav::AppendChecksum(const QByteArray& text)
{
    unsigned char sum = 0;
    for (const char c : text)
        sum ^= static_cast<unsigned char>(c);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", unsigned(sum));
    return text + '*' + hex;
}

// Cuts the corrections into chunks without regard to message borders; 120 bytes become frames of
// 55, 55 and 10. A full frame is 64 bytes: five of head, one of length, 55 of data, the sum and CR
// LF. Empty input gives an empty list.
QList<QByteArray> G2ComNav::CorrectionFrames(QByteArrayView bytes)
{
    QList<QByteArray> frames;
    for (qsizetype at = 0; at < bytes.size(); at += kChunkSize) {
        const QByteArrayView chunk = bytes.sliced(at, std::min<qsizetype>(kChunkSize, bytes.size() - at));
        QByteArray f("$$VD\x18", 5);
        f += char(chunk.size());
        f += chunk;
        frames.append(closeFrame(f));
    }
    return frames;
}

QList<QByteArray> G2ComNav::RawLoggingFrames(int interval)
{
    const int rate = rawIntervalByte(interval);
    if (rate < 0)
        return {};
    // The lengths are given explicitly because the second head ends in a zero byte, which a plain
    // C string would lose. The literal is split before "1" so that the digit is not read as part
    // of the hex escape.
    return {closeFrame(QByteArray("$$SJ\x18\x03" "1", 7) + char(rate) + '\x0A'),
            closeFrame(QByteArray("$$SJ\x18\x00", 6))};
}

// Sends one text command and waits for its verdict. The line end is added here, so the two extra
// bytes count against kCommandSize. An empty or overlong text returns kNoReply without being
// written. Texts listed in secrets are handed on to SendCommand with the command that contains
// them.
ReplyVerdict G2ComNav::send(const QByteArray& text, int wait, int tries, const QList<QByteArray>& secrets)
{
    if (text.isEmpty() || text.size() + 2 > kCommandSize)
        return kNoReply;
    const QByteArray line = text + "\r\n";
    return SendCommand(line.constData(), int(line.size()), wait, tries, 1000, secrets);
}

// Sends the whole list even after a refusal and reports whether all were accepted. The send stands
// left of "&& ok" on purpose: the other way round, the first failure would suppress the rest. The
// same pattern is used throughout the driver.
bool G2ComNav::sendAll(std::initializer_list<QByteArray> texts)
{
    bool ok = true;
    for (const QByteArray& t : texts)
        ok = send(t) == kAccepted && ok;
    return ok;
}

// Gives 1 for a reference instrument and 0 otherwise. Without an instrumentType service the
// instrument counts as a rover.
int G2ComNav::referenceMode() const
{
    const int type = driverServices().instrumentType ? driverServices().instrumentType() : kRover;
    return type == kReference ? 1 : 0;
}

double G2ComNav::antennaHeight() const
{
    return Config() ? Config()->GetAntennaHeight(1) : 0.0;
}

void G2ComNav::setWait(const QString& text)
{
    WaitText(text);
}

// ------------------------------------------------------------------ session

int G2ComNav::OpenSession()
{
    // The parser cuts lines and logs itself, so the port is set to hand over raw bytes. The result
    // of the "unlogall" is ignored; the version reply alone decides whether a session exists, and
    // reading it also fills m_Hardware and m_ReceiverId.
    Port().SetFrameMode(Framing::Raw, 0);
    send("unlogall thisport");
    // The receiver takes the request only with a blank line behind it.
    return send("log versiona\r\n") == kAccepted ? 1 : 0;
}

int G2ComNav::ConfigureReceiver()
{
    // The inactivity check is off while the set-up commands run and comes back on at the end. The
    // steps are best effort: a refused command does not stop the later ones, and the method
    // returns 1 in either case.
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    SetAntenna(nullptr);
    SetElevationMask();
    RequestReceiverInfo();
    send("undulation user 0");
    SetConstellations(m_AdditionalSystems);
    Port().InactivityCheck = 1;
    return 1;
}

int G2ComNav::PowerOff(int stopOutput, int)
{
    return stopOutput == 1 ? StopOutput() : 1;
}

int G2ComNav::SetElevationMask()
{
    const structProfileG2* p = GetProfile();
    // The mask stays 0 without a profile or when the selected tolerance is outside 0 to 2, the
    // range of indexes used here.
    int mask = 0;
    if (p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3)
        mask = p->Tolerance[p->Selected_Tolerance].SVElevation;
    bool ok = true;
    for (const char* c : {"ecutoff %d\r\n", "gloecutoff %d\r\n", "bd2ecutoff %d\r\n", "rtkelevmask user %d\r\n"})
        ok = send(fmt(c, mask)) == kAccepted && ok;
    // The stored mask changes only after all four commands were accepted, so it does not claim a
    // value that part of the receiver refused.
    if (ok)
        m_ElevationMask = mask;
    return ok ? 1 : 0;
}

// The acceptance comes from the "#VERSIONA" line, not from an "OK!". When it fails, the hardware
// data are cleared so that an earlier receiver's details do not remain.
int G2ComNav::RequestReceiverInfo()
{
    if (send("log versiona\r\n") == kAccepted)
        return 1;
    m_Hardware.Reset();
    return 0;
}

int G2ComNav::RequestReferenceInfo()
{
    send("log refstationb ontime 5");
    return 1;
}

int G2ComNav::StartPositionOutput()
{
    // Rate code 2 means 2 Hz and code 4 means 5 Hz; both raise the processor frequency first. Any
    // other code is set back to 1, with logs once a second. For code 4 the commands carry "set
    // pvtfreq 5" and "log bestposb ontime 0.2".
    const char* cpu = "set cpufreq 416";
    int freq = 1;
    double interval = 1.0;
    if (m_PositionRate == 2) {
        cpu = "set cpufreq 624";
        freq = 2;
        interval = 0.5;
    } else if (m_PositionRate == 4) {
        cpu = "set cpufreq 624";
        freq = 5;
        interval = 0.2;
    } else {
        m_PositionRate = 1;
    }
    const bool ok = sendAll({cpu, fmt("set pvtfreq %d", freq), fmt("set rtkfreq %d", freq),
                             fmt("log bestposb ontime %.1f", interval), fmt("log psrdopb ontime %.1f", interval),
                             "log satmsgb ontime 5", "log refstationb ontime 5", "log gpntr ontime 1"});
    return ok ? 1 : 0;
}

// Ends the logs on the port in use. Methods that call this for a quiet port have to call
// StartPositionOutput afterwards, or no more positions arrive.
int G2ComNav::StopOutput()
{
    return send("unlogall thisport") == kAccepted ? 1 : 0;
}

int G2ComNav::SetConstellations(int mask)
{
    bool ok = true;
    // Each system is either unlocked or locked out, so the mask replaces the receiver's earlier
    // choice. GPS with BeiDou sends "unlockoutsystem gps", "lockoutsystem glonass" and
    // "unlockoutsystem bd2". m_Constellations follows only if all three were accepted.
    for (const auto& [bit, name] : {std::pair{int(G2SysGps), "gps"}, std::pair{int(G2SysGlonass), "glonass"},
                                    std::pair{int(G2SysBeidou), "bd2"}})
        ok = send(fmt((mask & bit) ? "unlockoutsystem %s" : "lockoutsystem %s", name)) == kAccepted && ok;
    if (!ok)
        return 0;
    m_Constellations = mask;
    return 1;
}

// --------------------------------------------------------------------- NMEA

int G2ComNav::SetNmeaOutput(int, int, int baud, int zda, int gga, int gsa, int gsv, int vtg, int gll, int, int rmc,
                            int gst)
{
    // The position logs are stopped for the time of the set-up and started again below, also after
    // a refusal. The NMEA messages themselves go to com1.
    StopOutput();
    bool ok = send(fmt("com com1 %d", nmeaBaud(baud))) == kAccepted;
    // Clearing com1 first is what switches messages off: a row with rate 0 is merely left out
    // below. It removes other logs on com1 as well.
    ok = send("unlogall com1") == kAccepted && ok;
    const std::pair<int, const char*> rows[] = {{zda, "gpzda"}, {gga, "gpgga"}, {gsa, "gpgsa"}, {gsv, "gpgsv"},
                                                {vtg, "gpvtg"}, {gll, "gpgll"}, {rmc, "gprmc"}, {gst, "gpgst"}};
    // A rate code becomes seconds with three decimals; one that stands for 200 ms is sent as
    // "ontime 0.200".
    for (const auto& [rate, name] : rows)
        if (rate != 0)
            ok = send(fmt("log com1 %s ontime %.3f", name, GetRateMs(rate) * 0.001)) == kAccepted && ok;
    ok = StartPositionOutput() == 1 && ok;
    return ok ? 1 : 0;
}

int G2ComNav::GetNmeaOutput(int* version, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg,
                            int* gll, int* unused, int* rmc, int* gst)
{
    StopOutput();
    // The list reply names only logs that exist, and readLine fills in just those. Without this
    // reset, a message switched off since the last query would keep its old rate.
    std::fill(std::begin(m_NmeaRates), std::end(m_NmeaRates), 0);
    const bool config = send("log comconfiga") == kAccepted;
    const bool logs = send("log loglista") == kAccepted;
    StartPositionOutput();
    int* const out[] = {zda, gga, gsa, gsv, vtg, gll, rmc, gst};
    // The outputs follow the order of m_NmeaRates, which is also the order of kNames in readLine;
    // all three must change together. Null pointers are skipped.
    for (int i = 0; i < 8; ++i)
        if (out[i])
            *out[i] = m_NmeaRates[i];
    if (version)
        *version = 0;
    if (port)
        *port = 4;
    if (baud)
        *baud = m_NmeaBaud;
    if (unused)
        *unused = 0;
    return config && logs ? 1 : 0;
}

// -------------------------------------------------------------- raw logging

int G2ComNav::StartRawLogging(const char*, int interval, int)
{
    // The interval is checked before anything is stopped, so a flag without a rate leaves the
    // running output in place and returns 0.
    const QList<QByteArray> frames = RawLoggingFrames(interval);
    if (frames.isEmpty()) {
        StartPositionOutput();
        return 0;
    }
    StopOutput();
    // The frames are written without waiting for a reply. The result of the method rests on "set
    // static on" alone.
    for (const QByteArray& f : frames)
        WritePort(f.constData(), int(f.size()));
    const bool ok = send("set static on") == kAccepted;
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2ComNav::StopRawLogging()
{
    return send("set static off") == kAccepted ? 1 : 0;
}

// ------------------------------------------------- source table and NTRIP

int G2ComNav::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // With the receiver's modem, a table that is already loaded is reused. Otherwise "tst setcors"
    // makes the receiver fetch it, and the request is accepted when the table log arrives, hence
    // the long wait. A caller that wants a fresh table must empty m_Sourcetable first, as
    // startReceiverModem does.
    if (p->Correction.Mode == kReceiverModem) {
        if (m_Sourcetable.GetCount() > 0)
            return 1;
        const QByteArray host = text(p->NTRIP.IPAddress), user = text(p->NTRIP.Username),
                         password = text(p->NTRIP.Password);
        if (!plainWords({host, user, password}))
            return 0;
        const QByteArray command = "tst setcors " + host + ' ' + QByteArray::number(p->NTRIP.Port) + ' ' + user +
                                   ' ' + password;
        return send(command, m_SourcetableWait, 1, {password}) == kAccepted ? 1 : 0;
    }
    if (p->Correction.Mode == kControllerInternet)
        return controllerlink::GetSourcetable(*this);
    return 1;
}

int G2ComNav::ConnectNtripViaReceiver(const char* mountpoint, int, int casterOption)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // The correction input is prepared before the stream is requested, and its result does not
    // affect the return value. This is the second half of the NTRIP set-up: StartDataLink stops
    // after the source table, and the mountpoint is picked in between.
    SetRoverCorrectionInput(p->Correction.Message);
    if (p->Correction.Mode == kReceiverModem) {
        const QByteArray mp = text(mountpoint);
        const bool ok = plainWord(mp) && send("tst setcorsmp " + mp + " client") == kAccepted;
        send("saveconfig");
        return ok ? 1 : 0;
    }
    if (p->Correction.Mode == kControllerInternet)
        return controllerlink::ConnectNtrip(*this, mountpoint, casterOption);
    return 1;
}

// ---------------------------------------------------------------- data link

QByteArray G2ComNav::radioParameters(int role) const
{
    return AppendChecksum(fmt("$$0000A%7.0f%1d%1d%1d", m_RadioConfig.m_CurrentFrequency * 0.01, role,
                                 m_RadioConfig.GetSelectedProtocol(), m_RadioConfig.GetSelectedPower()));
}

// The receiver identifier is passed as the fallback value, so RequestReceiverInfo must have
// succeeded before it can serve as the user.
QByteArray G2ComNav::CasterLinkUser() const
{
    return G2Internet::ReadSecretSetting("ComNavCasterUser", m_ReceiverId);
}

QByteArray G2ComNav::CasterLinkPassword() const
{
    return G2Internet::ReadSecretSetting("ComNavCasterPassword", m_ReceiverId);
}

void G2ComNav::SetCasterLinkCredentials(const QByteArray& user, const QByteArray& password)
{
    G2Internet::WriteSecretSetting("ComNavCasterUser", user);
    G2Internet::WriteSecretSetting("ComNavCasterPassword", password);
}

// Link types 4 and 8: the receiver's own radio or modem. Returns 0 on a
// failure; *stop when the branch ends without the rover or base set-up.
int G2ComNav::startReceiverModem(int request, bool* stop)
{
    // The profile is dereferenced without a test; StartDataLink has checked it before it calls
    // this.
    const structProfileG2& p = *GetProfile();
    const bool reference = referenceMode() == 1;
    const auto writeLineEnd = [this] { WritePort("\r\n", 2); };
    if (p.Correction.Mode == kInternalRadio) {
        m_LinkPortName = "com2";
        if (!sendAll({"set datalink gprs off", "set datalink radio on"}))
            return 0;
        // The radio needs its time to come up before it answers.
        Pause(10000);
        // Read and write frames go straight to SendCommand because they carry a checksum in place
        // of the line end send() adds. The line end follows separately, after the reply or the
        // timeout. Reading is tried up to four times, writing once.
        const QByteArray readpara = AppendChecksum("$$00118readpara");
        const auto readRadio = [&]() {
            const bool ok = SendCommand(readpara.constData(), int(readpara.size()), -1, 4, 1000) == kAccepted;
            writeLineEnd();
            return ok;
        };
        const auto writeRadio = [&](int role) {
            const QByteArray c = radioParameters(role);
            const bool ok = SendCommand(c.constData(), int(c.size()), -1, 1, 1000) == kAccepted;
            writeLineEnd();
            return ok;
        };
        // Requests 1 and 2 set up rover and base: the read refills m_RadioConfig from the radio,
        // and the write sends those values back with the role digit of the request. Request 3 only
        // reads. Request 4 writes what m_RadioConfig holds, without a read that would overwrite
        // it.
        switch (request) {
        case 1:
        case 2:
            if (!readRadio() || !writeRadio(request == 1 ? 1 : 0))
                return 0;
            return send("interfacemode com2 auto auto on") == kAccepted ? 1 : 0;
        case 3:
            *stop = true;
            setWait(G2Text(15143));
            return readRadio() ? 1 : 0;
        case 4:
            *stop = true;
            setWait(G2Text(15144));
            return writeRadio(reference ? 0 : 1) ? 1 : 0;
        default:
            *stop = true;
            return 1;
        }
    }

    // The receiver's GSM/GPRS modem.
    const structGSMG2& g = p.Mobile.GSM;
    const QByteArray apn = text(g.APN), gsmUser = text(g.Username), gsmPassword = text(g.Password);
    // The access data are checked and sent once, with user and password marked as secrets. The
    // callers go on after a refusal but keep the failure in ok.
    const auto setGprs = [&]() {
        if (!plainWords({apn, gsmUser, gsmPassword}))
            return false;
        return send("tst setgprs " + apn + ' ' + gsmUser + ' ' + gsmPassword, -1, 1, {gsmUser, gsmPassword}) ==
               kAccepted;
    };
    switch (p.Mobile.Mode) {
    case kModemServer: {
        if (!sendAll({"set datalink radio off", "set datalink gprs on", "tst connect com2 gprs"}))
            return 0;
        // A base waits as the server and sends its corrections to the "gprs" port. A rover dials
        // the server from the profile and gets five seconds for the connection before the set-up
        // continues.
        if (reference) {
            m_LinkPortName = "gprs";
            return send("set datalink gsm Server") == kAccepted ? 1 : 0;
        }
        const QByteArray server = text(p.NetServer.IPAddress);
        if (send("interfacemode gprs auto auto on") != kAccepted || !plainWord(server) ||
            send("set datalink gsm Client " + server) != kAccepted)
            return 0;
        Pause(5000);
        return 1;
    }
    case kModemNtrip: {
        *stop = true;
        bool ok = sendAll({"set datalink radio off", "set datalink gprs on", "tst connect com2 gprs"});
        ok = setGprs() && ok;
        ok = send("interfacemode gprs auto auto on") == kAccepted && ok;
        setWait(G2Text(92740));
        // The old table has to go first, otherwise GetNtripSourcetableViaReceiver would return it
        // without asking. The link set-up ends here until a mountpoint is chosen.
        m_Sourcetable.RemoveAll();
        ok = GetNtripSourcetableViaReceiver(0) == 1 && ok;
        return ok ? 1 : 0;
    }
    case kModemCaster: {
        // While this is 1, the parser takes "OK!" as the answer to "tst setcors" instead of
        // waiting for a source table. It must be 0 again before leaving, so this branch has no
        // early return.
        m_ServerSetup = 1;
        bool ok = sendAll({"set datalink radio off", "set datalink gprs on", "tst connect com2 gprs"});
        ok = setGprs() && ok;
        const QByteArray host = text(p.intRTK.IPAddress), user = CasterLinkUser(), password = CasterLinkPassword();
        ok = plainWords({host, user, password}) &&
             send("tst setcors " + host + ' ' + QByteArray::number(p.intRTK.Port) + ' ' + user + ' ' + password, -1,
                  1, {user, password}) == kAccepted &&
             ok;
        // A base publishes under its own identifier, which must therefore have been read from the
        // receiver. A rover subscribes to the station named in the profile.
        if (reference) {
            ok = plainWord(m_ReceiverId) && send("tst setcorsmp " + m_ReceiverId + " server") == kAccepted && ok;
        } else {
            const QByteArray mountpoint = text(p.intRTK.StationID);
            ok = plainWord(mountpoint) && send("tst setcorsmp " + mountpoint + " client") == kAccepted && ok;
            ok = send("interfacemode gprs auto auto on") == kAccepted && ok;
        }
        m_LinkPortName = "gprs";
        m_ServerSetup = 0;
        *stop = !reference;
        return ok ? 1 : 0;
    }
    default:
        *stop = true;
        return 1;
    }
}

// Link type 1024: the controller's own internet link.
int G2ComNav::startControllerLink(bool* stop)
{
    const structProfileG2& p = *GetProfile();
    // The receiver's own radio and modem are switched off, since here the controller carries the
    // corrections.
    bool ok = sendAll({"set datalink radio off", "set datalink gprs off"});
    setWait(G2Text(92740));
    G2Internet& net = Internet();
    switch (p.Internet.Mode) {
    case kNetworkClient:
        // ForwardMode and the server data are set before Connect, which opens the link with them.
        net.ForwardMode = kToSendCorrectionData;
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        ok = net.Connect(kNetworkClient) == 1 && ok;
        break;
    case kNtripClient:
        *stop = true;
        setWait(G2Text(92740));
        // This only fetches the source table. ConnectNtripViaReceiver makes the connection once a
        // mountpoint is known.
        net.ForwardMode = kToSendCorrectionData;
        ok = net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable) == 1 && ok;
        break;
    case kNtripServer:
        setWait(G2Text(92741));
        // The base stream leaves the receiver by com1 and the controller passes it on, so com1 and
        // the forward port are given the same baud rate from the profile.
        m_LinkPortName = "com1";
        ok = send(fmt("com com1 %d", p.Correction.Port.Baud)) == kAccepted && ok;
        net.ForwardMode = kToForwardPort;
        net.SetForwardPort(p.Internet.DataPort, p.Correction.Port.Baud, 8, 1, 0);
        net.SetServer(p.NTRIP.IPAddress, p.NTRIP.Port, p.NTRIP.CasterMountpoint, p.NTRIP.Password);
        ok = net.Connect(kNtripServer) == 1 && ok;
        break;
    default:
        *stop = true;
        break;
    }
    return ok ? 1 : 0;
}

int G2ComNav::StartDataLink(int request, HWND, double latitude, double longitude, double height, int stationId)
{
    // The flag is 0 during the whole set-up and takes the result at the end. Without a profile the
    // method returns before it has touched the port.
    m_AlertFlag = 0;
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    Port().InactivityCheck = 0;
    StopOutput();
    // Results are joined with "&=", which still runs the right-hand side: after a refusal the
    // branch is carried out all the same, but the final result stays 0.
    int ok = send("unlogall gprs") == kAccepted ? 1 : 0;
    bool stop = false;
    switch (p->Correction.Mode) {
    case kExternalRadio:
        m_LinkPortName = "com1";
        ok &= sendAll({fmt("com com1 %d", p->Correction.Port.Baud), "set datalink radio off",
                       "set datalink gprs off"})
                  ? 1
                  : 0;
        break;
    case kInternalRadio:
    case kReceiverModem:
        ok &= startReceiverModem(request, &stop);
        break;
    case kControllerInternet:
        ok &= startControllerLink(&stop);
        break;
    default:
        stop = true;
        break;
    }
    // Request 1 finishes the rover, request 2 the base. Both are skipped after a failure or when a
    // branch has set stop. ok is 1 at this point, so assigning it loses no earlier failure.
    if (ok && !stop) {
        if (request == 1) {
            setWait(G2Text(15150));
            ok = SetRoverCorrectionInput(p->Correction.Message) == 1 ? 1 : 0;
        } else if (request == 2) {
            setWait(G2Text(15150));
            ok = StartBaseOutput(latitude, longitude, height, stationId) == 1 ? 1 : 0;
        }
    }
    // Runs after failures too, because StopOutput above has silenced the position logs.
    StartPositionOutput();
    // The link counts as running only once it was set up.
    m_AlertFlag = ok;
    Port().InactivityCheck = 1;
    return ok;
}

int G2ComNav::StopDataLink()
{
    // The controller's link is closed first, then the receiver's caster link. The eight seconds
    // give the receiver time to disconnect before its modem is switched off.
    Internet().Disconnect();
    m_AlertFlag = 0;
    bool ok = send("tst setcors disconn") == kAccepted;
    Pause(8000);
    ok = sendAll({"set datalink radio off", "set datalink gprs off", "unlogall gprs"}) && ok;
    send("saveconfig");
    return ok ? 1 : 0;
}

// ----------------------------------------------------------- rover and base

int G2ComNav::SetRoverCorrectionInput(int)
{
    // Cleared before the query because readLine sets it to 1 when the list shows a binary log on
    // COM1. Only then is com1 cleared, so a port that carries NMEA text alone keeps its output.
    m_Com1Binary = 0;
    // Releases the fixed position a base set-up may have left, which would keep a rover from
    // computing its own.
    send("fix none");
    const bool listed = send("log loglista") == kAccepted;
    if (listed && m_Com1Binary.load() == 1)
        send("unlogall com1");
    for (const char* c : {"unlogall com2", "rtkobsmode 0", "rtksource auto", "saveconfig"})
        send(c);
    // The result tells only whether the log list was answered; the replies to the other commands
    // are not evaluated.
    return listed ? 1 : 0;
}

int G2ComNav::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // The port chosen by the link set-up. It is cleared first so that messages of an earlier
    // format do not continue beside the new ones.
    const QByteArray port = m_LinkPortName;
    const auto log = [&port](const char* pattern) { return fmt(pattern, port.constData()); };
    bool ok = send("unlogall " + port) == kAccepted;
    // The antenna height is added to the given height: 100.0 m with an antenna at 1.8 m is sent as
    // 101.800.
    ok = send(fmt("fix position %.10lf %.10lf %.3lf", latitude, longitude, height + antennaHeight())) == kAccepted &&
         ok;
    QList<QByteArray> commands;
    // Each format sets the station number and then its logs on the link port. For code 1, message
    // 3 is sent in all cases and MsgRTCM adds 18/19 with 31, message 1, or all of them. Codes 32
    // and 64 differ in the observation messages: 1074, 1084 and 1124 against 1075, 1085 and 1125.
    // An unknown code adds no logs, and the result then rests on the two commands above.
    switch (p->Correction.Message) {
    case 1:
        commands = {fmt("dgpstxid rtcm %d", stationId), log("log %s rtcm3b ontime 15.0")};
        if (p->Correction.MsgRTCM == 1)
            commands += {log("log %s rtcm1819b ontime 1.0"), log("log %s rtcm31b ontime 1.0")};
        else if (p->Correction.MsgRTCM == 2)
            commands += {log("log %s rtcm1b ontime 1.0")};
        else if (p->Correction.MsgRTCM == 4)
            commands += {log("log %s rtcm1b ontime 1.0"), log("log %s rtcm1819b ontime 1.0"),
                         log("log %s rtcm31b ontime 1.0")};
        break;
    case 2:
        commands = {fmt("dgpstxid rtcmv3 %d", stationId), log("log %s rtcm1004b ontime 1"),
                    log("log %s rtcm1005b ontime 5"), log("log %s rtcm1012b ontime 1"),
                    log("log %s rtcm1033b ontime 10")};
        break;
    case 4:
        commands = {fmt("dgpstxid cmr %d", stationId), log("log %s cmrobsb ontime 1.0"),
                    log("log %s cmrrefb ontime 10.0")};
        break;
    case 32:
        commands = {fmt("dgpstxid rtcmv3 %d", stationId), log("log %s rtcm1005b ontime 5"),
                    log("log %s rtcm1033b ontime 10"),           log("log %s rtcm1074b ontime 2"),
                    log("log %s rtcm1084b ontime 2"),            log("log %s rtcm1124b ontime 2 1")};
        break;
    case 64:
        commands = {fmt("dgpstxid rtcmv3 %d", stationId), log("log %s rtcm1005b ontime 5"),
                    log("log %s rtcm1033b ontime 10"),           log("log %s rtcm1075b ontime 2"),
                    log("log %s rtcm1085b ontime 2"),            log("log %s rtcm1125b ontime 2 1")};
        break;
    case 0x8000:
        commands = {fmt("dgpstxid rtcmv3 %d", stationId), log("log %s rtcm1104b ontime 3"),
                    log("log %s rtcm1004b ontime 3 1"),          log("log %s rtcm1012b ontime 3 2"),
                    log("log %s rtcm1005b ontime 5"),            log("log %s rtcm1033b ontime 10")};
        break;
    default:
        break;
    }
    for (const QByteArray& c : commands)
        ok = send(c) == kAccepted && ok;
    send("saveconfig");
    return ok ? 1 : 0;
}

// The field mask depends on the profile's Mode: 0x65 for a rover, 0 for other modes and without a
// profile.
unsigned G2ComNav::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    return p && p->Mode == kRover ? 0x65u : 0u;
}

// Writes the corrections as radio frames without waiting for a reply. It returns 1 in all cases,
// also for null or empty input, which writes nothing.
int G2ComNav::SendCorrectionData(const char* bytes, int length)
{
    if (bytes && length > 0)
        for (const QByteArray& f : CorrectionFrames(QByteArrayView(bytes, length)))
            WritePort(f.constData(), int(f.size()));
    return 1;
}
