// The newer Tolvane driver's correction input and output: rover format,
// reference output and position, NTRIP through the receiver's modem or the
// controller's internet.

#include "gnss/drivers/sentence/G2Tolvane2.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"
#include "tools/IniConfig.h"

namespace {

// Qt's asprintf formats numbers in the C locale, so the decimal point stays a dot whatever
// language the controller runs in.
template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

constexpr int kRover = 4, kReference = 16;
// Values of Correction.Mode. kNoSetup has the same number as kReference, but the two are compared
// with different things: the profile's mode and instrumentType().
constexpr int kModem = 8, kInternet = 1024, kNoSetup = 16;
// Profile text fields hold 99 bytes.
constexpr int kFieldMax = 99;

// One row per Correction.Message value. SetRoverCorrectionInput puts x in front of the fixed
// "65535,,0" fields and y and z behind them.
struct RoverCodes
{
    int message;
    const char* x;
    const char* y;
    const char* z;
    bool forwardsTransformation; // with the receiver modem
};
// Message values are unique here, so the lookup, which runs through all rows without a break,
// finds one row at most.
const RoverCodes kRoverCodes[] = {
    {1, "10", "6", "3", false}, {2, "13", "6", "4", true},  {4, "12", "0", "0", false}, {8, "12", "0", "0", false},
    {16, "0", "0", "0", false}, {512, "16", "0", "0", false}, {8192, "18", "6", "4", true},
};

// One row per reference format. StartBaseOutput puts f after the port, b and c before the
// position, and list at the very end of the RTK sentence.
struct ReferenceCodes
{
    int message;
    int msgRtcm; // 0: any
    const char* f;
    const char* b;
    const char* c;
    const char* list;
};
// Message 1 is the one value that also needs a matching MsgRTCM: 1, 2 and 4 have rows, so 1 with
// MsgRTCM 3 finds none. The other messages match whatever MsgRTCM holds.
const ReferenceCodes kReferenceCodes[] = {
    {1, 1, "7", "6", "3", "0,12,0,4,0"},   {1, 2, "3", "6", "3", "12,4,14,10"},
    {1, 4, "10", "6", "3", "0,12,0,4,0,4,14,10"},
    {2, 0, "13", "6", "4", "4,10,15,0,0"}, {4, 0, "9", "0", "0", "0,10,15,4"},
    {8, 0, "12", "0", "0", "0,4"},         {16, 0, "0", "0", "0", "0,0,0,10,15,4,0"},
    {512, 0, "16", "0", "0", "4,10,15,0"}, {8192, 0, "18", "6", "4", "4,10,5,0,0"},
};

// Network RTK code; empty for a kind the receiver has none for.
QByteArray networkCode(int network)
{
    // Indexed by the profile's Network value, so the order of the entries matters: 0 gives "0", 1
    // gives "4", 4 gives "1". A new entry also needs the bound in the next line raised.
    static const char* const codes[] = {"0", "4", "5", "6", "1", "2"};
    return network >= 0 && network <= 5 ? QByteArray(codes[network]) : QByteArray();
}

QByteArray field(const char* text)
{
    return QByteArray(text);
}

} // namespace

// Reads the auxiliary socket's addresses from the Tolvane2 group. A missing host, or a port that
// is missing or outside 1 to 65535, falls back to its own default without touching the other
// values, so the result can be used as it is by connectViaInternet.
G2Tolvane2::ReceiverSocket G2Tolvane2::ReceiverSocketSetting()
{
    const QString group = QStringLiteral("Tolvane2");
    ReceiverSocket s;
    s.host = config_getItemValue(group, QStringLiteral("ReceiverSocketHost"));
    if (s.host.isEmpty())
        s.host = QStringLiteral("192.168.253.2");
    int found = 0;
    s.port = config_getItemIntValue(group, QStringLiteral("ReceiverSocketPort"), &found);
    if (!found || s.port <= 0 || s.port > 65535)
        s.port = 48888;
    s.localPort = config_getItemIntValue(group, QStringLiteral("ReceiverSocketLocalPort"), &found);
    if (!found || s.localPort <= 0 || s.localPort > 65535)
        s.localPort = 48640;
    return s;
}

bool G2Tolvane2::safeField(const QByteArray& value, int maxLength)
{
    return SafeField(value, maxLength, QStringLiteral("A user name or password"));
}

// Builds one RTK sentence from the profile and sends it. Only -1, or a missing profile, switches
// the input off; any other value, 0 included, switches it on. The early returns for a missing
// network code or a refused log-in come before the first accepted() call, so the receiver keeps
// its previous state then.
int G2Tolvane2::SetRoverCorrectionInput(int on)
{
    const structProfileG2* p = GetProfile();
    QByteArray s;
    // Stays true unless the modem is used with a message whose row forwards the transformation,
    // which are messages 2 and 8192.
    bool switchRtmOff = true;
    bool forward = false;
    // Log-in values contained in the sentence, handed to accepted() next to it. The list stays
    // empty when no log-in is sent.
    QList<QByteArray> secrets;
    if (on == -1 || !p) {
        s = "$PTVQS,RTK,2,0," + m_PortId;
    } else {
        const int message = p->Correction.Message;
        QByteArray x, y, z = "0";
        bool forwards = false;
        for (const RoverCodes& r : kRoverCodes) {
            if (r.message == message) {
                x = r.x, y = r.y, z = r.z;
                forwards = r.forwardsTransformation;
            }
        }
        const QByteArray n = networkCode(p->Correction.Network);
        const int mode = p->Correction.Mode;
        // Shared middle part of the sentences. Message 2 gives "13,65535,,0,6,4"; a message
        // without a row leaves x and y empty and z at "0".
        const QByteArray common = x + ",65535,,0," + y + "," + z;
        if (mode != kModem) {
            if (mode == kNoSetup) {
                // A fixed sentence: neither the port nor the message and network codes of the
                // profile go into it.
                s = "$PTVQS,RTK,1,1,0,14,65535,,0,0,0,1,0";
            } else if (mode == kInternet) {
                if (n.isEmpty())
                    return 0;
                // Message 8192 with network 1 gives "$PTVQS,RTK,1,1," and the port, then
                // "18,65535,,0,6,4,1,1,4,0,0".
                s = "$PTVQS,RTK,1,1," + m_PortId + "," + common + ",1,1," + n + ",0,0";
            } else {
                s = "$PTVQS,RTK,1,1," + m_PortId + "," + common + ",1,0";
            }
        } else {
            forward = forwards;
            switchRtmOff = !forwards;
            // These two modem modes read from port 100 instead of m_PortId and need a network
            // code. Only mode 4 can add a log-in; mode 8 keeps the single "0" in its place.
            if (p->Mobile.Mode == 4 || p->Mobile.Mode == 8) {
                if (n.isEmpty())
                    return 0;
                QByteArray login = "0";
                if (p->Mobile.Mode == 4) {
                    const QByteArray user(p->Network.Username), password(p->Network.Password);
                    // One filled value is enough to send a log-in, and the empty one then leaves
                    // an empty field. With both empty the login stays "0", a single field instead
                    // of three.
                    if (!user.isEmpty() || !password.isEmpty()) {
                        if (!safeField(user, kFieldMax) || !safeField(password, kFieldMax))
                            return 0;
                        login = "1," + user + "," + password;
                        for (const QByteArray& secret : {user, password})
                            if (!secret.isEmpty())
                                secrets.append(secret);
                    }
                }
                s = "$PTVQS,RTK,1,1,100," + common + ",1,1," + n + "," + login + ",0";
            } else {
                s = "$PTVQS,RTK,1,1," + m_PortId + "," + common + ",1,0";
            }
        }
    }
    // The RTM sentence with 0 goes out before the input changes, the one with 201 after it.
    // Neither reply counts: the result is that of the RTK sentence alone.
    if (switchRtmOff)
        accepted("$PTVQQ,RTM,0,0,896");
    const bool ok = accepted(s, 12, 1, secrets);
    if (forward)
        accepted("$PTVQQ,RTM,0,201,896");
    return ok ? 1 : 0;
}

// Sends the reference set-up and then the position. The INI sentence goes out even when the RTK
// sentence is refused, but 1 is returned only when both are accepted. Without a profile nothing is
// sent.
int G2Tolvane2::StartBaseOutput(double latitude, double longitude, double height, int id)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const ReferenceCodes* codes = nullptr;
    for (const ReferenceCodes& r : kReferenceCodes)
        if (r.message == p->Correction.Message && (r.msgRtcm == 0 || r.msgRtcm == p->Correction.MsgRTCM))
            codes = &r;
    // An RTCM 2 message set the receiver has no list for is refused rather
    // than sent with empty fields.
    if (p->Correction.Message == 1 && !codes)
        return 0;
    // Built once because both sentences below carry it, so the receiver gets the same position
    // twice. The height has three decimals: 12.5 becomes "12.500".
    const QByteArray position =
        FormatNmeaAngle(latitude) + "," + FormatNmeaAngle(longitude) + "," + printed("%.3f", height);
    const QByteArray station = QByteArray::number(id);
    const QByteArray f = codes ? field(codes->f) : QByteArray(), b = codes ? field(codes->b) : "0",
                     c = codes ? field(codes->c) : "0", list = codes ? field(codes->list) : QByteArray();
    // With message 2 and station 7 the port is followed by "13,7,7,0,6,4", the position and
    // "3,0,1,4,10,15,0,0". The station number is sent twice.
    const bool rtk = accepted("$PTVQS,RTK,0,1," + m_PortId + "," + f + "," + station + "," + station + ",0," + b +
                              "," + c + "," + position + ",3,0,1," + list);
    const bool ini = accepted("$PTVQS,INI,16," + position);
    return rtk && ini ? 1 : 0;
}

// Asks for the position on m_PortId and reads m_BasePosition after the reply. When the query is
// refused the outputs keep the caller's values; a null pointer just skips that value.
int G2Tolvane2::GetBasePosition(double* latitude, double* longitude, double* height)
{
    if (!accepted("$PTVQQ,RTK,0,200," + m_PortId))
        return 0;
    if (latitude)
        *latitude = m_BasePosition.m_Lat;
    if (longitude)
        *longitude = m_BasePosition.m_Lon;
    if (height)
        *height = m_BasePosition.m_Height;
    return 1;
}

// A reference has no link fields. The larger set is for a rover that gets its corrections through
// the receiver's modem; any other case, a missing profile included, gets 108.
unsigned G2Tolvane2::GetLinkInfoFields()
{
    const int type = instrumentType();
    if (type == kReference)
        return 0;
    const structProfileG2* p = GetProfile();
    return type == kRover && p && p->Correction.Mode == kModem ? 124 : 108;
}

// Passes correction bytes on to the receiver, through the auxiliary socket if connectViaInternet
// opened one and over the normal port otherwise. An empty block counts as done, and 1 says only
// that the bytes were handed on, not that they arrived.
int G2Tolvane2::SendCorrectionData(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return 1;
    if (m_SocketPath.load() == 1)
        Port().SendAux(bytes, length);
    else
        WritePort(bytes, length);
    return 1;
}

// Only a profile set to the controller's internet returns 0; a missing profile counts as needing
// the confirmation.
int G2Tolvane2::NeedsNtripRestartConfirm()
{
    const structProfileG2* p = GetProfile();
    return p && p->Correction.Mode == kInternet ? 0 : 1;
}

int G2Tolvane2::ResetRtk()
{
    return accepted("$PTVQS,INT,0") ? 1 : 0;
}

// ---------------------------------------------------------------- NTRIP

bool G2Tolvane2::fetchSourcetableViaModem(bool withDetails)
{
    // m_SourcetableState tells how much of the table has been read: 0 nothing, 1 the list, 2 the
    // list with details of each mountpoint. An emptied table makes the old state worthless.
    if (m_Sourcetable.GetCount() == 0)
        m_SourcetableState = 0;
    const int wanted = withDetails ? 2 : 1;
    // Only an exact match is reused: a table with details (2) is read again when just the list (1)
    // is wanted.
    if (m_SourcetableState.load() == wanted)
        return true;
    m_Sourcetable.RemoveAll();
    if (!accepted("$PTVQQ,NET,0,200,103", 10, 3)) {
        m_SourcetableState = 0;
        return false;
    }
    if (!withDetails) {
        m_SourcetableState = 1;
        return true;
    }
    // Taken after the list reply has been accepted; the detail queries below walk the entries of
    // that list.
    const int count = m_Sourcetable.GetCount();
    bool last = true;
    for (m_SourcetableIndex = 0; m_SourcetableIndex < count; ++m_SourcetableIndex) {
        WaitText(G2Text(15602).arg(m_SourcetableIndex + 1).arg(count));
        const G2DataNTRIPMountpoint* entry = m_Sourcetable.GetAt(m_SourcetableIndex);
        const QByteArray name = entry ? entry->m_Mountpoint.toUtf8() : QByteArray();
        // The reply reader takes only safe names; a table filled otherwise is
        // still not echoed into a sentence.
        if (!G2IsSafeMountpointName(name)) {
            m_SourcetableState = 0;
            return false;
        }
        const QByteArray query = "$PTVQQ,NET,0,200,104," + name;
        last = accepted(query, 20);
        // A refused detail query is repeated after 3 seconds and again after 6, so a mountpoint
        // gets three tries at most. If the last one fails too, the whole fetch fails and the state
        // drops to 0, which makes the next call start afresh.
        for (const int pause : {3000, 6000}) {
            if (last)
                break;
            Pause(pause);
            last = accepted(query, 20);
        }
        if (!last) {
            m_SourcetableState = 0;
            return false;
        }
    }
    // An empty list skips the loop and succeeds with state 2; the check at the top resets that on
    // the next call.
    m_SourcetableState = last ? 2 : 0;
    return last;
}

// Both ways fill m_Sourcetable, with position output stopped meanwhile and started again whether
// or not the fetch worked. The details flag matters only for the modem, and only as 1. In any
// other mode nothing is fetched and the result is 1.
int G2Tolvane2::GetNtripSourcetableViaReceiver(int withDetails)
{
    const structProfileG2* p = GetProfile();
    StopOutput();
    bool ok = true;
    if (p && p->Correction.Mode == kModem) {
        ok = fetchSourcetableViaModem(withDetails == 1);
    } else if (p && p->Correction.Mode == kInternet) {
        ok = Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1;
    }
    StartPositionOutput();
    return ok ? 1 : 0;
}

// Clears the RTK input on six ports, ignoring refusals. It has to run before
// SetRoverCorrectionInput(1): the other way round it could switch off the input just set, for
// instance the modem's port 100.
void G2Tolvane2::switchRtkInputsOff()
{
    for (const char* s : {"$PTVQS,RTK,2,0,100", "$PTVQS,RTK,2,0,101", "$PTVQS,RTK,2,0,102", "$PTVQS,RTK,2,0,1",
                          "$PTVQS,RTK,2,0,2", "$PTVQS,RTK,2,0,3"})
        accepted(s);
}

// Disconnects, sets the caster, sets the rover input, then connects and waits. The profile is not
// checked here because ConnectNtripViaReceiver comes here only after reading the modem mode from
// one.
int G2Tolvane2::connectViaModem(const QByteArray& mountpoint, int format)
{
    const structProfileG2* p = GetProfile();
    if (!accepted("$PTVQS,CTL,128,0"))
        return 0;
    // Tested after the disconnect, so an empty mountpoint still ends a running connection.
    if (mountpoint.isEmpty()) {
        WaitError(G2Text(92641));
        return 0;
    }
    const QByteArray user(p->NTRIP.Username), password(p->NTRIP.Password);
    auto failed = [this] {
        ReportReceiverMessage();
        return 0;
    };
    // Without a known format the mountpoint's details are queried first, and its format code and
    // NMEA flag are stored in the profile's device. A mountpoint missing from the table stores 0
    // for both.
    if (format <= 0) {
        if (!accepted("$PTVQQ,NET,0,200,104," + mountpoint, 20))
            return failed();
        const G2DataNTRIPMountpoint* entry = m_Sourcetable.FindMountpoint(mountpoint);
        const int code = entry ? entry->m_FormatCode : 0;
        StoreProfileDevice(mountpoint.constData(), code, entry ? entry->m_Nmea : 0);
    }
    // Must be cleared before the connect command: a 1 left from an earlier connection would end
    // the wait below at once.
    m_CasterConnected = 0;
    QList<QByteArray> secrets;
    for (const QByteArray& secret : {user, password})
        if (!secret.isEmpty())
            secrets.append(secret);
    // The password comes before the user name here, the reverse of the log-in in
    // SetRoverCorrectionInput.
    if (!accepted("$PTVQS,NET,102,100,2,0," + mountpoint + "," + password + "," + user, -1, 1, secrets))
        return failed();
    switchRtkInputsOff();
    if (SetRoverCorrectionInput(1) != 1)
        return failed();
    if (!accepted("$PTVQS,CTL,128,1", 45))
        return failed();
    // An accepted connect command does not yet mean the caster is connected. The flag is polled
    // once a second for up to 20 seconds, and tested again afterwards because the loop also ends
    // when the time runs out.
    for (int second = 0; second < 20 && m_CasterConnected.load() != 1; ++second)
        Pause(1000);
    return m_CasterConnected.load() == 1 ? 1 : failed();
}

int G2Tolvane2::connectViaInternet(const QByteArray& mountpoint, int nmea)
{
    const structProfileG2* p = GetProfile();
    G2Internet& link = Internet();
    // Old casters are removed first, so the link holds just the one added next.
    link.RemoveAllCasters();
    link.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint.constData(), p->NTRIP.Username,
                   p->NTRIP.Password, nmea, 1.0, 1, 3, 1);
    switchRtkInputsOff();
    bool ok = SetRoverCorrectionInput(1) == 1;
    // Corrections go over the normal port unless the auxiliary socket opens below;
    // SendCorrectionData reads this flag for every block.
    m_SocketPath = 0;
    if (p->Internet.DataPort <= 0 || (Config() && Config()->ReceiverLinkMode.load() == 2)) {
        const ReceiverSocket s = ReceiverSocketSetting();
        // An auxiliary socket from an earlier connection is closed before the new one is opened.
        Port().CloseAuxSocket();
        if (Port().ConnectAuxSocket(s.host, s.port, s.localPort) == 1) {
            m_SocketPath = 1;
            link.Driver = this;
            link.ForwardMode = 4;
        } else {
            ok = false;
        }
    }
    // The caster is contacted only when the rover input and, where needed, the socket are ready to
    // take its data.
    if (ok && link.Connect(8) != 1)
        ok = false;
    return ok ? 1 : 0;
}

int G2Tolvane2::ConnectNtripViaReceiver(const char* mountpoint, int format, int nmea)
{
    const structProfileG2* p = GetProfile();
    const QByteArray name(mountpoint ? mountpoint : "");
    const int mode = p ? p->Correction.Mode : 0;
    // The name and the log-in go into sentences (and the caster request) as
    // they stand: a value that would split one is refused before anything
    // is sent.
    if ((mode == kModem || mode == kInternet) && !name.isEmpty() && !G2IsSafeMountpointName(name)) {
        WaitError(G2Text(92640).arg(QStringLiteral("The mountpoint name")));
        return 0;
    }
    if (mode == kModem &&
        (!safeField(QByteArray(p->NTRIP.Username), kFieldMax) || !safeField(QByteArray(p->NTRIP.Password), kFieldMax)))
        return 0;
    StopOutput();
    // A negative value means the caller leaves the choice open: 1 if the profile has a network
    // kind other than 0, otherwise 0. Only the internet path uses it.
    if (nmea < 0)
        nmea = p && p->Correction.Network != 0 ? 1 : 0;
    // Stays 1 for modes other than modem and internet, where there is nothing to connect.
    int result = 1;
    if (mode == kModem) {
        result = connectViaModem(name, format);
    } else if (mode == kInternet) {
        result = connectViaInternet(name, nmea);
    }
    StartPositionOutput();
    return result;
}
