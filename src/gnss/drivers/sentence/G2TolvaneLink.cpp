// The older Tolvane driver's correction link: the receiver's own radio and
// GSM modem (dial-up, TCP over GPRS, NTRIP over GPRS) set up from the
// profile, and the source table read through the modem.

#include "gnss/drivers/sentence/G2Tolvane.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"

namespace {

constexpr int kRover = 1, kReference = 2;
constexpr int kNoLink = 1, kRadio = 4, kModem = 8;
constexpr int kDialUp = 2, kTcp = 4, kNtrip = 8;
constexpr int kNetWait = 20;
// Profile text fields hold at most 199 bytes.
constexpr int kFieldMax = 199;

// The arguments travel as C varargs, so a QByteArray has to be passed as constData() and an
// integer must match its %d.
template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

// Maps the profile's port index to the receiver's code, which is not a plain offset: 3 gives "4",
// but 4 gives "13" and 5 gives "9". An index outside 0 to 7 returns the previous code, so the port
// of an earlier set-up stays in use.
QByteArray portCode(int port, const QByteArray& previous)
{
    static const char* const codes[] = {"1", "2", "3", "4", "13", "9", "10", "11"};
    return port >= 0 && port <= 7 ? QByteArray(codes[port]) : previous;
}

// One row of correction format settings. message and msgRtcm are the search key; code and paramB
// are copied into m_LinkCodes, while list is returned and ends the position part of the sentence.
struct Format
{
    int message;
    int msgRtcm;   // reference with message 1 only; 0 any
    const char* code;
    const char* list;
    const char* paramB;
};
// Rover and reference differ only in the RTCM 2 sets and in message 4.
const Format kRoverFormats[] = {
    {1, 0, "7", "0,12,0,4,0", "6"}, {2, 0, "13", "4,12,14,0", "6"}, {4, 0, "12", "0,4", "0"},
    {8, 0, "12", "0,4", "0"},       {16, 0, "0", "0,0,0,12,15,4,0", "0"},
};
const Format kReferenceFormats[] = {
    {1, 1, "7", "0,12,0,4,0", "6"}, {1, 2, "3", "12,4,14,10", "6"}, {1, 4, "10", "0,12,0,4,0,4,14,10", "6"},
    {2, 0, "13", "4,12,14,0", "6"}, {4, 0, "9", "0,12,15,4", "0"},  {8, 0, "12", "0,4", "0"},
    {16, 0, "0", "0,0,0,12,15,4,0", "0"},
};

// An index outside 0 to 5 gives an empty field rather than a default network.
QByteArray networkCode(int network)
{
    static const char* const codes[] = {"0", "4", "5", "6", "1", "2"};
    return network >= 0 && network <= 5 ? QByteArray(codes[network]) : QByteArray();
}

// The codes have gaps, so they cannot be computed: 7 gives "3" but 8 gives "5". A rate without a
// case leaves the field empty, which differs from rate 0, sent as "0".
QByteArray gsmDataRateCode(int rate)
{
    switch (rate) {
    case 0: return "0";
    case 5: return "1";
    case 6: return "2";
    case 7: return "3";
    case 8: return "5";
    case 9: return "7";
    case 10: return "8";
    case 11: return "9";
    default: return {};
    }
}

// Models 4 and 0x4000 are spelled differently for the classic series, including the leading bar;
// 64 and 128 have one spelling for both. Any other model leaves the device field empty.
QByteArray radioDeviceName(int model, bool classic)
{
    switch (model) {
    case 4: return classic ? "|Pacific Crest PDL" : "PacificCrest PDL";
    case 64: return "|Satelline 3AS";
    case 128: return "Intuicom 1200 DL";
    case 0x4000: return classic ? "|Pacific Crest RFM96W" : "PacificCrest RFM";
    default: return {};
    }
}

struct Modem
{
    int subType;
    const char* name;
};
// A subtype without a row here leaves both the modem name and its class empty in modemLink.
const Modem kModems[] = {{0, "USER"},           {9, "Siemens MC45"},   {12, "MultiTechVerizon"},
                         {13, "MultiTech Bell"}, {14, "Siemens MC75"},  {15, "MultiTech AllTel"},
                         {50, "AirLink CDMA"},   {51, "Motorola Phone"}, {52, "Nokia Phone"},
                         {53, "Sony Ericsson"}};


} // namespace

bool G2Tolvane::safeField(const QByteArray& value, const QString& what)
{
    return SafeField(value, kFieldMax, what);
}

// Sends a DCT sentence up to five times. It calls SendCommand directly, so unlike SendSentence it
// leaves the expected reply text as the last sender set it.
ReplyVerdict G2Tolvane::sendDial(const QByteArray& sentence, const QList<QByteArray>& secrets)
{
    QByteArray s = sentence;
    AppendNmeaChecksum(s);
    if (s.size() >= kCommandSize)
        return kNoReply;
    ReplyVerdict r = kNoReply;
    for (int send = 0; send < 5; ++send) {
        r = SendCommand(s.constData(), 0, 10, 1, 1000, secrets);
        // Only an outright refusal is worth another attempt; acceptance ends the loop, and so does
        // a missing reply.
        if (r != kRefused)
            break;
    }
    return r;
}

unsigned G2Tolvane::GetLinkInfoFields()
{
    // Instrument type 16 reports no link fields; for the others 0x5D sets bits 0, 2, 3, 4 and 6.
    return instrumentType() == 16 ? 0u : 0x5Du;
}

int G2Tolvane::StartDataLink(int role, HWND, double latitude, double longitude, double height, int)
{
    int errors = 0;
    // The inactivity check stays off while the position polling is stopped and the set-up runs; it
    // goes on again only after StartPositionOutput below.
    Port().InactivityCheck = 0;
    StopOutput();
    const structProfileG2* p = GetProfile();
    // Any role other than kReference is handled as a rover.
    const bool rover = role != kReference;
    if (p && p->Correction.Mode != kNoLink) {
        const QByteArray list = chooseLinkCodes(*p, rover);
        const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
        // The height is sent at the antenna, not at the mark: a height of 100.000 with a 2.000
        // antenna goes out as 102.000.
        const QByteArray position = FormatNmeaAngle(latitude) + "," + FormatNmeaAngle(longitude) + "," +
                                    printed("%.3f", height + antenna) + ",3," + list;
        if (p->Correction.Mode == kRadio)
            errors = radioLink(*p, rover, position);
        else if (p->Correction.Mode == kModem)
            errors = modemLink(*p, rover, position);
        else if (!rover)
            accepted("$PTVQS,POB");
    }
    // Runs after a failed set-up too, so position polling resumes either way.
    StartPositionOutput();
    // The link counts as up only when its set-up went through.
    m_AlertFlag = errors == 0 ? 1 : 0;
    Port().InactivityCheck = 1;
    return errors == 0 ? 1 : 0;
}

// Fills m_LinkCodes and returns the message list. The codes outlive this call: StopDataLink and
// ClearReceiverMode need the port, and ConnectNtripViaReceiver needs the format and station texts,
// so StartDataLink has to come before it.
QByteArray G2Tolvane::chooseLinkCodes(const structProfileG2& p, bool rover)
{
    LinkCodes& k = m_LinkCodes;
    const int m = p.Correction.Message;
    k.PortCode = portCode(p.Correction.Port.Port, k.PortCode);
    k.FormatParamA = m == 1 ? "3" : (m == 2 ? "4" : "0");
    QByteArray list;
    const Format* format = nullptr;
    if (rover) {
        for (const Format& f : kRoverFormats)
            if (f.message == m)
                format = &f;
    } else {
        // For message 1 the RTCM set decides as well: MsgRTCM 2 picks code "3" with list
        // "12,4,14,10". Rows with msgRtcm 0 match whatever the set is. No two rows share a key, so
        // running on after a match changes nothing.
        for (const Format& f : kReferenceFormats)
            if (f.message == m && (f.msgRtcm == 0 || f.msgRtcm == p.Correction.MsgRTCM))
                format = &f;
    }
    if (format) {
        k.FormatCode = format->code;
        k.FormatParamB = format->paramB;
        list = format->list;
    } else if (rover || m != 1) {
        // A message without a row must not go out with the format of an earlier link.
        k.FormatCode.clear();
        k.FormatParamB.clear();
    }
    // A reference with an RTCM 2 set the receiver has no list for keeps
    // the earlier format code and parameter.
    k.StationIdText = rover ? QByteArray(IsClassicSeries() == 1 ? "65534" : "65535") : QByteArray::number(p.Reference.ID);
    return list;
}

// Assigns the radio to the port, sets the RTK role and then the channel; a reference also sends
// POB. A failed step does not stop the later ones, and the result is the number of counted
// sentences that failed.
int G2Tolvane::radioLink(const structProfileG2& p, bool rover, const QByteArray& position)
{
    const LinkCodes& k = m_LinkCodes;
    const QByteArray radio = radioDeviceName(p.Radio.Model, IsClassicSeries() == 1);
    WaitText(G2Text(15159));
    // Compact models take port 0 in the RTK sentence, while NET, DPM and DCT still use the real
    // port code.
    const QByteArray port = IsCompactModel() == 1 ? QByteArray("0") : k.PortCode;
    // Every counted sentence adds its verdict (0 accepted).
    int errors = 0;
    // The verdict is dropped on purpose of the count: a refusal here does not fail the link.
    accepted("$PTVQS,NET,100," + k.PortCode + ",0,0", kNetWait);
    errors += !accepted("$PTVQS,DPM,101," + radio + "," + k.PortCode);
    const QByteArray ids = k.FormatCode + "," + port + "," + k.StationIdText + "," + k.StationIdText;
    if (rover)
        errors += !accepted("$PTVQS,RTK,1," + ids + ",0,0," + k.FormatParamA + ",1");
    else
        errors += !accepted("$PTVQS,RTK,0," + ids + ",0,0," + k.FormatParamA + "," + position);
    errors += sendDial(printed("$PTVQS,DCT,%s,%s,1,%d", k.PortCode.constData(), radio.constData(), p.Radio.Channel)) !=
              kAccepted;
    if (!rover)
        errors += !accepted("$PTVQS,POB");
    return errors;
}

// Sets up the modem for dial-up, TCP or NTRIP and returns how many counted sentences failed.
// Unsafe profile text, or a reference asking for TCP or NTRIP, returns 1 before any sentence is
// sent.
int G2Tolvane::modemLink(const structProfileG2& p, bool rover, const QByteArray& position)
{
    const LinkCodes& k = m_LinkCodes;
    const QByteArray network = networkCode(p.Correction.Network);
    const QByteArray netUser(p.Network.Username), netPassword(p.Network.Password);
    // Either part alone is enough for a log-in: user "ab" with password "cd" gives "1,ab,cd", and
    // user "ab" alone gives "1,ab,". Only when both are empty does the field become "0".
    const QByteArray login =
        netUser.isEmpty() && netPassword.isEmpty() ? QByteArray("0") : "1," + netUser + "," + netPassword;
    const structGSMG2& gsm = p.Mobile.GSM;
    QByteArray modem, modemClass;
    for (const Modem& d : kModems) {
        if (d.subType == p.Mobile.ModelSubType) {
            modem = d.name;
            const int t = d.subType;
            modemClass = t == 12 || t == 13 || t == 15 || t == 50 ? "17" : "2";
        }
    }
    // Asks for the message up to 30 times, 1000 ms apart, until the reply carries the expected
    // text. The verdict is not used, so running out of tries adds no error.
    const auto waitForInternet = [this] {
        SendSentence("$PTVQQ,MSG,0,200,0", 0, -1, 30, 1000, QStringLiteral("connected to the internet"));
    };

    WaitText(G2Text(15160));
    const int mode = p.Mobile.Mode;
    const QByteArray gsmUser(gsm.Username), gsmPassword(gsm.Password), apn(gsm.APN);
    const QList<QByteArray> gsmSecrets = secretsOf({gsmUser, gsmPassword}), apnSecret = secretsOf({apn});
    // These three sentences are built before the field checks but sent only by onGprs, which both
    // network modes call after clientRefused has passed.
    const QByteArray dpm112 = "$PTVQS,DPM,112," + modem + "," + k.PortCode;
    const QByteArray net100 = "$PTVQS,NET,100," + k.PortCode + ",1,0," + gsmUser + "," + gsmPassword;
    const QByteArray net101 = "$PTVQS,NET,101," + modem + ",1,0,,," + apn + ",0,0";
    // Dial-up skips these checks because it sends none of the three fields. Otherwise the first
    // unsafe field ends the chain, so the wait box shows one reason.
    const bool gsmSafe = (mode != kTcp && mode != kNtrip) ||
                         (safeField(gsmUser, QStringLiteral("The GSM user name")) &&
                          safeField(gsmPassword, QStringLiteral("The GSM password")) &&
                          safeField(apn, QStringLiteral("The access point name")));
    // A reference cannot serve its corrections through the modem's network
    // clients, nor a log-in or host go out that would split a field.
    const auto clientRefused = [&](const QByteArray& user, const QByteArray& password, const QByteArray& host,
                                   const QString& client, const QString& hostText) {
        // The order matters for the message shown: a reference is refused without text, and an
        // unsafe GSM field has already been reported by gsmSafe.
        return !rover || !gsmSafe || !safeField(user, QStringLiteral("The %1 user name").arg(client)) ||
               !safeField(password, QStringLiteral("The %1 password").arg(client)) || !safeField(host, hostText);
    };
    // The modem on the GPRS network: device, log-in, APN (not counted).
    const auto onGprs = [&] {
        // Gives 0 to 2, as the device and log-in sentences are counted one by one.
        int refused = !accepted(dpm112);
        refused += !accepted(net100, kNetWait, 1, gsmSecrets);
        accepted(net101, kNetWait, 1, apnSecret);
        return refused;
    };
    // Every counted sentence adds its verdict (0 accepted).
    int errors = 0;
    if (mode == kDialUp) {
        const QByteArray dial(p.Mobile.DialNumber);
        if (!safeField(dial, QStringLiteral("The dial number")))
            return 1;
        // A protocol outside 0 to 2, like an element other than 0 or 1 below, is sent as an empty
        // field.
        const QByteArray protocol = gsm.Protocol >= 0 && gsm.Protocol <= 2 ? QByteArray::number(gsm.Protocol) : "";
        const QByteArray element = gsm.Element == 0 || gsm.Element == 1 ? QByteArray::number(gsm.Element) : "";
        accepted("$PTVQS,NET,100," + k.PortCode + ",0,0", kNetWait);
        errors += !accepted("$PTVQS,DPM,101," + modem + "," + k.PortCode);
        const QByteArray ids = k.FormatCode + "," + k.PortCode + "," + k.StationIdText;
        // Only the rover dials, through sendDial with its repeats; the reference sends its
        // position in the RTK sentence and then POB.
        if (rover) {
            errors += !accepted("$PTVQS,RTK,1," + ids + ",,0,0," + k.FormatParamA + ",1");
            errors += sendDial("$PTVQS,DCT," + k.PortCode + "," + modem + "," + modemClass + "," + dial + "," +
                               protocol + ",0," + gsmDataRateCode(gsm.DataRate) + "," + element + ",1") != kAccepted;
        } else {
            errors += !accepted("$PTVQS,RTK,0," + ids + ",,0,0," + k.FormatParamA + "," + position);
            errors += !accepted("$PTVQS,POB");
        }
    } else if (mode == kTcp) {
        const QByteArray host(p.Network.IPAddress);
        if (clientRefused(netUser, netPassword, host, QStringLiteral("network"), QStringLiteral("The server address")))
            return 1;
        // The network must be up before the client: device and log-in first, then server address
        // and port, then the RTK mode, and CTL last.
        errors += onGprs();
        errors += !accepted("$PTVQS,NET,102,5,0,0", kNetWait);
        errors += !accepted(printed("$PTVQS,PRT,5,2,0,%s,%d,0", host.constData(), int(p.Network.Port)));
        errors += !accepted("$PTVQS,RTK,11," + k.FormatCode + ",5," + k.StationIdText + ",,0," + k.FormatParamB + "," +
                                k.FormatParamA + ",1," + network + "," + login + ",0",
                            -1, 1, secretsOf({netUser, netPassword}));
        errors += !accepted("$PTVQS,CTL,128,1");
        waitForInternet();
    } else if (mode == kNtrip) {
        // NTRIP has its own log-in and host in the profile, apart from the p.Network ones used for
        // TCP.
        const QByteArray user(p.NTRIP.Username), password(p.NTRIP.Password), host(p.NTRIP.IPAddress);
        if (clientRefused(user, password, host, QStringLiteral("NTRIP"), QStringLiteral("The caster address")))
            return 1;
        errors += onGprs();
        // The mountpoint comes later, with ConnectNtripViaReceiver.
        errors += !accepted("$PTVQS,NET,102,5,2,0,temp," + password + "," + user, kNetWait, 1,
                            secretsOf({user, password}));
        errors += !accepted(printed("$PTVQS,PRT,5,2,0,%s,%d,0", host.constData(), int(p.NTRIP.Port)));
        waitForInternet();
    } else if (!rover) {
        // With any other modem mode a rover sends nothing and the link still counts as set up.
        accepted("$PTVQS,POB");
    }
    return errors;
}

int G2Tolvane::StopDataLink()
{
    // The RTK verdict alone decides the result; the steps after it run whatever it was.
    const bool off = accepted("$PTVQS,RTK,2");
    SetDynamics(1, 1);
    // The port code is empty until a link has been chosen, and the sentence would then name no
    // port.
    if (!m_LinkCodes.PortCode.isEmpty())
        accepted("$PTVQS,NET,100," + m_LinkCodes.PortCode + ",0,0", kNetWait);
    m_AlertFlag = 0;
    return off ? 1 : 0;
}

int G2Tolvane::SetRoverCorrectionInput(int)
{
    // The input itself is set up by StartDataLink.
    accepted("$PTVQS,RTK,2");
    accepted("$PTVQS,POE,RTK,0,0");
    return 1;
}

// Leaves position polling stopped, so the caller has to start it again. The result is 1 whatever
// the receiver answered.
int G2Tolvane::ClearReceiverMode()
{
    StopOutput();
    accepted("$PTVQS,RTK,2");
    accepted("$PTVQS,POE,RTK,0,0");
    if (!m_LinkCodes.PortCode.isEmpty())
        accepted("$PTVQS,NET,100," + m_LinkCodes.PortCode + ",0,0", kNetWait);
    return 1;
}

int G2Tolvane::ConnectNtripViaReceiver(const char* mountpoint, int, int)
{
    const QByteArray name(mountpoint ? mountpoint : "");
    // An empty or null name means disconnect: only CTL,128,0 is sent, and no profile is needed.
    if (name.isEmpty())
        return accepted("$PTVQS,CTL,128,0") ? 1 : 0;
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const QByteArray user(p->NTRIP.Username), password(p->NTRIP.Password);
    // The name and the log-in go into sentences as they stand: one that
    // would split a sentence is refused before anything is sent.
    if (!G2IsSafeMountpointName(name)) {
        WaitError(G2Text(92640).arg(QStringLiteral("The mountpoint name")));
        return 0;
    }
    if (!safeField(user, QStringLiteral("The NTRIP user name")) ||
        !safeField(password, QStringLiteral("The NTRIP password")))
        return 0;
    const QList<QByteArray> secrets = secretsOf({user, password});
    const LinkCodes& k = m_LinkCodes;
    // The running client is stopped before its settings change. Each later step depends on the one
    // before, so the first failure returns 0 and CTL,128,1 is reached only when all were accepted.
    if (!accepted("$PTVQS,CTL,128,0"))
        return 0;
    // Puts the real mountpoint where modemLink sent "temp"; the password stands before the user
    // name in this sentence.
    if (!accepted("$PTVQS,NET,102,5,2,0," + name + "," + password + "," + user, kNetWait, 1, secrets))
        return 0;
    if (!accepted("$PTVQS,RTK,11," + k.FormatCode + ",5," + k.StationIdText + ",,0," + k.FormatParamB + "," +
                  k.FormatParamA + ",1,1,0,0"))
        return 0;
    return accepted("$PTVQS,CTL,128,1") ? 1 : 0;
}

// Reads the table through the modem with polling stopped, then, if withDetails is 1, queries each
// mountpoint by name.
int G2Tolvane::GetNtripSourcetableViaReceiver(int withDetails)
{
    StopOutput();
    int result = 1;
    if (!accepted("$PTVQQ,NET,0,200,103", kNetWait)) {
        result = 0;
    } else if (withDetails == 1) {
        // The count is taken once, so entries added by the detail replies would not lengthen the
        // loop. With 25 entries the pauses fall before indexes 10 and 20.
        const int count = m_Sourcetable.GetCount();
        for (int i = 0; i < count; ++i) {
            // The receiver's modem needs a rest after every ten queries.
            if (i > 0 && i % 10 == 0)
                Pause(3000);
            const G2DataNTRIPMountpoint* entry = m_Sourcetable.GetAt(i);
            const QByteArray name = entry ? entry->m_Mountpoint.toUtf8() : QByteArray();
            // The reply reader takes only safe names; a table filled some
            // other way is still not echoed into a sentence.
            if (!G2IsSafeMountpointName(name) || !accepted("$PTVQQ,NET,0,200,104," + name, kNetWait)) {
                // One bad name or failed query ends the loop; the entries already read stay in the
                // table.
                result = 0;
                break;
            }
        }
    }
    // Reached on success and failure alike, and starts polling even if it was off before the call.
    StartPositionOutput();
    return result;
}
