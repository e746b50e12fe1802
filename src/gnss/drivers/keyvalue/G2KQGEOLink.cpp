// The KQ GEO driver's correction link: radio, the receiver's GSM modem
// (NTRIP client or network server), the controller's internet link, and
// corrections passed on to the receiver in frames.
#include "gnss/drivers/keyvalue/G2KQGEO.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"

namespace {

// These four values are compared with Correction.Mode. The groups below belong to other profile
// fields and reuse the same numbers, so 8 is GSM here but NTRIP in Mobile.Mode and Internet.Mode.
constexpr int kLinkType2 = 2;
constexpr int kRadio = 4;
constexpr int kGsm = 8;
constexpr int kInternet = 1024;
constexpr int kMobileNtrip = 8;
constexpr int kMobileNetServer = 1024;
constexpr int kInternetClient = 4;
constexpr int kInternetNtrip = 8;
constexpr int kInternetServer = 16;
constexpr int kGsmConnected = 6;
// Upper limit for both polling loops; each cycle asks for the GSM state and pauses once.
constexpr int kPollCycles = 60;

constexpr int kTextTooLong = 92700;

// The English text stands in when the text table yields nothing for the id.
QString textOr(int id, const char* english)
{
    const QString t = G2Text(id);
    return t.isEmpty() ? QString::fromLatin1(english) : t;
}

} // namespace

// Without a profile the result is 0, which matches none of the link types, so callers fall through
// to their default.
int G2KQGEO::LinkType() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Correction.Mode : 0;
}

// Without a profile the struct's defaults stay (elevation 15, both links 1), while antenna height,
// channel and power are still filled in.
kqgeo::Shared G2KQGEO::SharedValues() const
{
    kqgeo::Shared s;
    const structProfileG2* p = GetProfile();
    if (p) {
        // The selection is used as an index, so it is held to the entries 0 to 2.
        const int t = std::clamp(p->Selected_Tolerance, 0, 2);
        s.elevationCode = kqgeo::ElevationMaskCode(p->Tolerance[t].SVElevation);
        s.roverLink = kqgeo::RoverLinkCode(p->Correction.Mode);
        s.baseLink = kqgeo::BaseLinkCode(p->Correction.Mode);
        s.roverFormat = kqgeo::RoverFormatCode(p->Correction.Message);
        s.baseFormat = kqgeo::BaseFormatCode(p->Correction.Message);
        s.logging = p->RawLogging.Active;
    }
    s.antennaHeight = float(AntennaHeight());
    s.channel = m_RadioConfig.GetSelectedChannel();
    s.power = m_RadioConfig.GetSelectedPower();
    return s;
}

// True means the payload must not be sent. Callers return 0 at that point, before any frame goes
// out and before m_LinkState changes.
bool G2KQGEO::Refuse(const kqgeo::Payload& p)
{
    if (p.ok())
        return false;
    WaitError(textOr(kTextTooLong, "The setting %1 is too long for the receiver.").arg(p.tooLong));
    return true;
}

QString G2KQGEO::GsmStateText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("GSM closed");
    case 1: return QStringLiteral("GSM open");
    case 2: return QStringLiteral("Initializing GSM");
    case 3: return QStringLiteral("SIM card not present");
    case 4: return QStringLiteral("SIM card data is used up");
    case 5: return QStringLiteral("Initializing GPRS");
    case 6: return QStringLiteral("Connected to internet");
    default: return QStringLiteral("Unknown GSM state");
    }
}

void G2KQGEO::ShowGsmState(int code)
{
    WaitText(GsmStateText(code));
}

// Asks the receiver for its modem state and returns the value the reader stored in m_GsmState.
// Without an accepted reply it returns -1, which can never equal kGsmConnected, and the wait box
// keeps its previous text.
int G2KQGEO::pollGsmState()
{
    if (SendFrame(kqgeo::kGsmState, nullptr, 0, 5, 1, 1000) != kAccepted)
        return -1;
    const int state = m_GsmState.load();
    ShowGsmState(state);
    return state;
}

// ------------------------------------------------------------ data link

int G2KQGEO::StartDataLink(int role, HWND, double latitude, double longitude, double height, int id)
{
    // Inactivity checking is off for the whole set-up, which can block on connections and replies.
    // There is no early return below, so failures are carried in ok and the check is always
    // switched on again.
    Port().InactivityCheck = 0;
    structProfileG2* p = GetProfile();
    const int type = LinkType();
    bool ok = true;
    if (p && type == kRadio) {
        if (role == 3)
            WaitText(G2Text(15143));
        else if (role == 4)
            WaitText(G2Text(15144));
    }
    if (p && type == kInternet) {
        WaitText(QStringLiteral("Testing internet connection"));
        G2Internet& net = Internet();
        // Stays 0 for an unlisted internet mode, so such a profile makes the start fail.
        int r = 0;
        switch (p->Internet.Mode) {
        case kInternetClient:
            net.ForwardMode = 4;
            net.SetNetworkClient(p->Network.IPAddress, p->Network.Port, p->Network.Username, p->Network.Password,
                                 p->Network.NMEA);
            r = net.Connect(kInternetClient);
            break;
        case kInternetNtrip:
            net.ForwardMode = 4;
            // Only the sourcetable is fetched here, as the connection test; the caster itself is
            // joined later in ConnectNtripViaReceiver, once a mountpoint is known.
            r = net.GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable);
            break;
        case kInternetServer:
            WaitText(QStringLiteral("Initializing NTRIPServer"));
            net.ForwardMode = 1;
            net.SetForwardPort(p->Internet.DataPort, p->Correction.Port.Baud, 8, 1, 0);
            net.SetServer(p->NTRIP.IPAddress, p->NTRIP.Port, p->NTRIP.CasterMountpoint, p->NTRIP.Password);
            r = net.Connect(kInternetServer);
            break;
        default:
            break;
        }
        ok = r == 1;
    }
    // Only these links send their receiver set-up from here. For a rover using NTRIP by GSM or the
    // controller's internet, ConnectNtripViaReceiver calls SetRoverCorrectionInput itself. Roles
    // other than 1 and 2 send no set-up frame.
    if (ok && p &&
        (type == kLinkType2 || type == kRadio || (type == kGsm && p->Mobile.Mode == kMobileNetServer))) {
        if (role == 1) {
            WaitText(G2Text(15150));
            ok = SetRoverCorrectionInput(p->Correction.Message) == 1;
        } else if (role == 2) {
            WaitText(G2Text(15150));
            ok = StartBaseOutput(latitude, longitude, height, id) == 1;
        }
    }
    StartPositionOutput();
    Port().InactivityCheck = 1;
    // The link counts as up only once it is: a failed start must not make
    // the alarms watch a link that never came.
    m_AlertFlag = ok ? 1 : 0;
    return ok ? 1 : 0;
}

// The controller's own connection is dropped first, whatever the link type, then a plain frame
// goes to the receiver. m_LinkState becomes 1 only if that is accepted, but the alarm flag is
// cleared either way.
int G2KQGEO::StopDataLink()
{
    Internet().Disconnect();
    const kqgeo::Payload plain = kqgeo::PlainPayload(SharedValues());
    const bool accepted =
        SendFrame(kqgeo::kPlain, plain.bytes.constData(), int(plain.bytes.size()), 5, 1, 1000) == kAccepted;
    if (accepted)
        m_LinkState = 1;
    m_AlertFlag = 0;
    return accepted ? 1 : 0;
}

// Picks the command from the profile's link type; format matters only for the -1 case and the two
// NTRIP payloads, since the radio payload takes its format code from the profile. It returns 1
// when the frames sent were accepted and also when nothing had to be sent.
int G2KQGEO::SetRoverCorrectionInput(int format)
{
    const structProfileG2* p = GetProfile();
    const kqgeo::Shared s = SharedValues();
    if (format == -1) {
        const int state = m_LinkState.load();
        // With -1 a plain frame is sent only from the states 99 (the initial value), 0 and 5 (set
        // by StartBaseOutput). From 1 or 6, for example, it returns at once without any traffic.
        if (state != 99 && state != 0 && state != 5)
            return 1;
        const kqgeo::Payload plain = kqgeo::PlainPayload(s);
        if (SendFrame(kqgeo::kPlain, plain.bytes.constData(), int(plain.bytes.size()), 5, 1, 1000) != kAccepted)
            return 0;
        m_LinkState = 1;
        return 1;
    }
    if (!p)
        return 1;
    const int type = p->Correction.Mode;
    if (type == kLinkType2 || type == kRadio) {
        // No Refuse check is needed: without texts, no field can be too long.
        const kqgeo::Payload b = kqgeo::RoverRadioPayload(s, *p, false);
        const ReplyVerdict r = SendFrame(kqgeo::kRoverRadio, b.bytes.constData(), int(b.bytes.size()), 5, 1, 1000);
        // Set whatever the verdict was; a refusal shows only in the return value.
        m_LinkState = 6;
        return r == kAccepted ? 1 : 0;
    }
    if (type == kGsm) {
        // Stays 1 if Mobile.Mode is neither of the two known values, in which case no frame is
        // sent.
        int ok = 1;
        if (p->Mobile.Mode == kMobileNtrip) {
            const kqgeo::Payload b = kqgeo::RoverNtripPayload(s, *p, format, true);
            if (Refuse(b))
                return 0;
            ok = SendFrame(kqgeo::kRoverNtrip, b.bytes.constData(), int(b.bytes.size()), 5, 1, 1000,
                           kqgeo::Credentials(*p)) == kAccepted
                     ? 1
                     : 0;
        } else if (p->Mobile.Mode == kMobileNetServer) {
            const kqgeo::Payload b = kqgeo::RoverRadioPayload(s, *p, true);
            if (Refuse(b))
                return 0;
            ok = SendFrame(kqgeo::kRoverRadio, b.bytes.constData(), int(b.bytes.size()), 5, 1, 1000,
                           kqgeo::Credentials(*p)) == kAccepted
                     ? 1
                     : 0;
        }
        m_LinkState = 6;
        return ok;
    }
    if (type == kInternet) {
        // The caster login stays in the controller, so only the head, the link code and the format
        // text are sent. That text comes from a fixed list that fits its field, so Refuse is not
        // needed.
        const kqgeo::Payload b = kqgeo::RoverNtripPayload(s, *p, format, false);
        const ReplyVerdict r = SendFrame(kqgeo::kRoverNtrip, b.bytes.constData(), int(b.bytes.size()), 5, 1, 1000);
        m_LinkState = 6;
        int ok = r == kAccepted ? 1 : 0;
        // This model needs a second frame for a successful result. It is sent even after a refused
        // first one, and both must be accepted for 1.
        if (Model() == kModelM8) {
            const char on = 1;
            if (SendFrame(kqgeo::kInternetInput, &on, 1, 5, 1, 1000) != kAccepted)
                ok = 0;
        }
        return ok;
    }
    return 1;
}

int G2KQGEO::StartBaseOutput(double latitude, double longitude, double height, int)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 1;
    // The modem and server texts are included only for a GSM link, so an overlong APN cannot block
    // a radio base.
    const kqgeo::Payload b =
        kqgeo::BasePayload(SharedValues(), *p, latitude, longitude, height, p->Correction.Mode == kGsm);
    if (Refuse(b))
        return 0;
    const ReplyVerdict r = SendFrame(kqgeo::kBase, b.bytes.constData(), int(b.bytes.size()), 5, 1, 1000,
                                     kqgeo::Credentials(*p));
    // State 5 is what later makes SetRoverCorrectionInput(-1) send a plain frame instead of
    // returning early.
    m_LinkState = 5;
    return r == kAccepted ? 1 : 0;
}

int G2KQGEO::SendCorrectionData(const char* bytes, int count)
{
    if (!bytes || count <= 0)
        return 1;
    // Written beside any command waiting for its reply: the receiver's
    // acknowledgement of these frames settles nothing.
    for (int at = 0; at < count; at += kqgeo::kMaxPayload) {
        // BuildFrame returns an empty array above 1990 bytes, so longer data is split: 4500 bytes
        // become frames of 1990, 1990 and 520. The cuts ignore message boundaries.
        const int n = std::min(kqgeo::kMaxPayload, count - at);
        const QByteArray f = kqgeo::BuildFrame(kqgeo::kCorrection, QByteArrayView(bytes + at, n));
        WritePort(f.constData(), int(f.size()));
    }
    return 1;
}

// ------------------------------------------------------------------ NTRIP

int G2KQGEO::GetNtripSourcetableViaReceiver(int)
{
    structProfileG2* p = GetProfile();
    const int type = LinkType();
    if (p && type == kGsm) {
        // Cleared before the request, otherwise a table received earlier would end the loop at
        // once.
        m_SourcetableReceived = 0;
        const kqgeo::Payload b = kqgeo::SourcetablePayload(*p);
        if (Refuse(b))
            return 0;
        // The verdict is ignored on purpose of the loop below: success is decided by
        // m_SourcetableReceived alone, since the table may arrive well after the command.
        SendFrame(kqgeo::kSourcetable, b.bytes.constData(), int(b.bytes.size()), 1, 1, 0, kqgeo::Credentials(*p));
        bool got = false;
        for (int cycle = 0; cycle < kPollCycles; ++cycle) {
            if (m_SourcetableReceived.load() == 1) {
                got = true;
                break;
            }
            // Its result is unused; the call keeps the modem's progress visible on the wait box
            // while waiting.
            pollGsmState();
            Pause(1000);
        }
        m_LinkState = 6;
        return got ? 1 : 0;
    }
    if (p && type == kInternet)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    return 1;
}

// On the GSM path the mountpoint and gga arguments are not used; the receiver gets the profile's
// CasterMountpoint. On the internet path they go to the controller's own caster client.
int G2KQGEO::ConnectNtripViaReceiver(const char* mountpoint, int format, int gga)
{
    structProfileG2* p = GetProfile();
    const int type = LinkType();
    if (p && type == kGsm) {
        if (SetRoverCorrectionInput(format) != 1)
            return 0;
        // An accepted set-up frame does not mean the modem is online, so the state is polled until
        // it reports 6. A poll without an answer yields -1 and just uses up one cycle.
        for (int cycle = 0; cycle < kPollCycles; ++cycle) {
            const int state = pollGsmState();
            Pause(1000);
            if (state == kGsmConnected)
                return 1;
        }
        // The last GSM text stays on the wait box to tell the user why.
        return 0;
    }
    if (p && type == kInternet) {
        // The receiver's refusal of the input counts as in every other set-up.
        const int input = SetRoverCorrectionInput(format);
        G2Internet& net = Internet();
        // Clears casters left from an earlier connection, so that the one added next is the only
        // one.
        net.RemoveAllCasters();
        net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint ? mountpoint : "", p->NTRIP.Username,
                      p->NTRIP.Password, gga, 1.0, 1, 3, 1);
        const int connected = net.Connect(kInternetNtrip);
        return input == 1 && connected == 1 ? 1 : 0;
    }
    return 1;
}
