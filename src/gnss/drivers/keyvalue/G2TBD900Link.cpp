// The GSOF-board driver's correction link: power, radio and modem of the
// controller board, rover and reference set-ups, base read-back and NTRIP
// through the receiver's modem or the controller's internet link.
#include "gnss/drivers/keyvalue/G2TBD900.h"

#include <algorithm>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/binarylog/DcolPacket.h"

namespace {

// Brings the correction link up and down, sets the receiver up as rover or reference, and connects
// it to NTRIP casters. StartDataLink picks the start routine of the model's group; the caret and
// dollar routines switch the radio, modem or internet path and can end in SetUpRole, which leads
// to SetRoverCorrectionInput or StartBaseOutput. NTRIP takes two steps: first the source table,
// then ConnectNtripViaReceiver with a mountpoint. Longer caret exchanges hold the position stream
// through the StopOutput count, so nested calls do not restart it early. The private start and
// caster helpers use the profile unchecked and rely on their callers to have tested it.
constexpr int kLinkDevice = 2;
constexpr int kLinkRadio = 4;
constexpr int kLinkGsm = 8;
constexpr int kLinkSerial = 256;
constexpr int kLinkInternet = 1024;
constexpr int kInternetClient = 4;
constexpr int kInternetNtrip = 8;
constexpr int kToForwardPort = 1;
constexpr int kToReceiverPort = 2;
constexpr int kSignalQueries = 30;
constexpr int kTextTooLong = 92980;
// Degrees times this give radians; GetBasePosition divides by it to get back.
constexpr double kRadians = 3.14159265358979323846 / 180.0;

void putBigDouble(QByteArray& out, qsizetype at, double v)
{
    G2BaseHelpers::WriteDouble(out, at, v, ByteOrder::Big);
}

} // namespace

// ------------------------------------------------------------------ pure pieces

QByteArray G2TBD900::CaretReferenceRecord(int message, int id, double latitudeRad, double longitudeRad,
                                          double height)
{
    // Format 1 stands for message 2 and also for every value not listed.
    int format = 1;
    switch (message) {
    case 1: format = 0; break;
    case 4: format = 2; break;
    case 8: format = 3; break;
    case 4096: format = 4; break;
    default: break;
    }
    // Layout: format at 0, id at 1, nine name bytes at 2, then big-endian doubles at 11, 19 and
    // 27, the last ending at byte 35. GetBasePosition reads the same fields four bytes further on,
    // behind the frame's header.
    QByteArray r(35, '\0');
    r[0] = char(format);
    // Only the low byte is sent: an id of 300 goes out as 44.
    r[1] = char(id & 0xFF);
    // The text has to stay nine characters long, or the doubles behind it would no longer follow
    // at 11.
    r.replace(2, 9, " Base    ");
    putBigDouble(r, 11, latitudeRad);
    putBigDouble(r, 19, longitudeRad);
    putBigDouble(r, 27, height);
    return r;
}

// The low digit is 2 for a rover and 1 in BaseLinkByte for a base, while the high digit follows
// port and link type. A radio on port 2 gives 0x12 here and 0x11 there. Link types without a case
// fall back to 2.
int G2TBD900::RoverLinkByte(int correctionPort, int linkType)
{
    if (correctionPort == 1)
        return linkType == kLinkRadio ? 0x82 : 2;
    switch (linkType) {
    case kLinkRadio: return 0x12;
    case kLinkGsm: return 0x22;
    case kLinkInternet: return 0x42;
    default: return 2;
    }
}

// Not the numbering of CaretReferenceRecord: message 8 is 2 here but 3 there, and messages 1 and
// 4096 both end in 0.
int G2TBD900::RoverFormatByte(int format)
{
    switch (format) {
    case 2: return 1;
    case 4:
    case 8: return 2;
    default: return 0;
    }
}

// Only GSM is told apart; all other link types, internet included, share the second value.
int G2TBD900::BaseLinkByte(int correctionPort, int linkType)
{
    if (correctionPort == 1)
        return linkType == kLinkGsm ? 1 : 0x81;
    return linkType == kLinkGsm ? 0x21 : 0x11;
}

// For message 1 the format comes from the RTCM choice: 1, 2 and 4 give 9, 10 and 11. An unlisted
// message leaves type and format at 0, and the record is still built.
QByteArray G2TBD900::CorrectionOutputRecord(int message, int msgRtcm, int port)
{
    int type = 0, format = 0;
    switch (message) {
    case 1:
        type = 3;
        format = msgRtcm == 1 ? 9 : msgRtcm == 2 ? 10 : msgRtcm == 4 ? 11 : 0;
        break;
    case 2: type = 3; format = 33; break;
    case 4: type = 2; format = 2; break;
    case 8: type = 2; format = 0; break;
    case 4096: type = 2; format = 3; break;
    default: break;
    }
    return dcol::CorrectionOutputRecord(type, port, 3, format);
}

bool G2TBD900::AppendText(QByteArray& out, const QByteArray& text, const char* what)
{
    // The length has to fit its single byte. A text that is too long leaves out unchanged; an
    // empty one adds just a zero byte, and "abc" adds 3 and its three letters.
    if (text.size() > 255) {
        WaitError(G2Text(kTextTooLong).arg(QLatin1String(what)));
        return false;
    }
    out.append(char(text.size()));
    out += text;
    return true;
}

// A reference has no link fields to show; any other type, or no type service, gets the two bits 32
// and 64.
unsigned G2TBD900::GetLinkInfoFields()
{
    const int type = driverServices().instrumentType ? driverServices().instrumentType() : 4;
    return type == 16 ? 0u : 96u;
}

// ------------------------------------------------------------------ link

int G2TBD900::StartDataLink(int role, HWND, double latitude, double longitude, double height, int id)
{
    // Starting a link stops the position stream for a while, so the inactivity check and the
    // alarms stay off until the start has finished.
    Port().InactivityCheck = 0;
    m_AlertFlag = 0;
    structProfileG2* p = GetProfile();
    bool ok = p != nullptr;
    // Without a profile nothing is sent and the start fails; the three routines below dereference
    // it without a test.
    if (ok) {
        switch (ModelGroup()) {
        case Group::Caret: ok = StartCaretLink(role, latitude, longitude, height, id); break;
        case Group::Dollar: ok = StartDollarLink(role, latitude, longitude, height, id); break;
        case Group::BoardOnly: ok = StartBoardLink(); break;
        }
    }
    Port().InactivityCheck = 1;
    // Up only once it is: a failed start must not have the alarms watch a
    // link that never came.
    m_AlertFlag = ok ? 1 : 0;
    return ok ? 1 : 0;
}

// Roles other than 1 and 2 need no set-up and succeed. For the dollar group the rover case sends
// nothing unless the message is -1.
bool G2TBD900::SetUpRole(int role, double latitude, double longitude, double height, int id)
{
    if (role == 1) {
        WaitText(G2Text(15150));
        return SetRoverCorrectionInput(GetProfile()->Correction.Message) == 1;
    }
    if (role == 2) {
        WaitText(G2Text(15150));
        return StartBaseOutput(latitude, longitude, height, id) == 1;
    }
    return true;
}

// Matches the StopOutput at the top of StartCaretLink. Every early return there has to go through
// here, or the hold count would stay raised and the stream would not come back.
bool G2TBD900::FailCaretStart()
{
    StartPositionOutput();
    return false;
}

bool G2TBD900::StartCaretLink(int role, double latitude, double longitude, double height, int id)
{
    structProfileG2& p = *GetProfile();
    const int type = p.Correction.Mode;
    StopOutput();
    // Port 1 needs its speed told to the controller as a code: 9600 is sent as 1, 115200 as 5, and
    // any speed not listed as 3.
    if (p.Correction.Port.Port == 1) {
        const int baud = p.Correction.Port.Baud;
        const int code = baud == 4800 ? 0 : baud == 9600 ? 1 : baud == 19200 ? 2 : baud == 57600 ? 4
                         : baud == 115200 ? 5 : 3;
        Caret(115, {code});
    }
    // The radio is set up only on port 2 and for roles 1 to 4. Roles 1 to 3 power it, role 3 then
    // queries the modem settings, and role 4 applies m_ModemSetup without the power commands.
    if (type == kLinkRadio && p.Correction.Port.Port == 2 && role >= 1 && role <= 4) {
        if (role <= 3) {
            WaitText(QStringLiteral("Powering radio"));
            // Command 24 switches the GSM modem and 25 the radio. The one not wanted goes off
            // first, here and in the GSM branch.
            if (Caret(24, {0}) != 1 || Caret(25, {1}) != 1)
                return FailCaretStart();
        }
        if (role == 3) {
            WaitText(G2Text(15143));
            if (QueryModemSettings(p.Radio.Model, nullptr, &m_ModemSetup) != 1)
                return FailCaretStart();
        } else if (role == 4) {
            WaitText(G2Text(15144));
            if (SetFrequencyHoppingModem(p.Radio.Model, nullptr, 4, 0, 0, 0, &m_ModemSetup) != 1)
                return FailCaretStart();
        }
    }
    if (type == kLinkGsm) {
        WaitText(G2Text(15145));
        const QByteArray user = p.Mobile.GSM.Username, password = p.Mobile.GSM.Password, apn = p.Mobile.GSM.APN;
        QByteArray login, access;
        // All three texts are packed before the first modem command, so one that is too long fails
        // the start with the modem untouched.
        if (!AppendText(login, user, "GSM.Username") || !AppendText(login, password, "GSM.Password")
            || !AppendText(access, apn, "GSM.APN"))
            return FailCaretStart();
        // The chain ends at the first command not accepted. The log-in values are passed along as
        // secrets so that the trace stars them.
        if (Caret(25, {0}) != 1 || Caret(53) != 1 || Caret(35, {0x82}) != 1 || Caret(33, login, {user, password}) != 1
            || Caret(34, access, {apn}) != 1)
            return FailCaretStart();
        WaitText(QStringLiteral("Powering GSM"));
        if (Caret(24, {1}) != 1 || Caret(53) != 1)
            return FailCaretStart();
        WaitText(QStringLiteral("Waiting for signal"));
        bool signal = false;
        // At most 30 queries, so a modem that never finds a network cannot hold the start forever.
        // A level of 17 ends the loop, 99 pauses before the next query, and a failed query or a
        // reply of another length is repeated without a pause.
        for (int q = 0; q < kSignalQueries && !signal; ++q) {
            char reply[kCommandSize];
            int length = 0;
            if (SendCaretFrame(40, nullptr, 0, -1, reply, &length) != 1)
                continue; // asked again at once
            // 99 is "not known yet"; anything above 31 is no level at all.
            if (length == 6 && static_cast<unsigned char>(reply[4]) <= 31)
                signal = true;
            else if (length == 6)
                Pause(1000);
        }
        if (!signal)
            return FailCaretStart();
    }
    if (type == kLinkInternet) {
        // Written into the profile itself, since SetRoverCorrectionInput reads the port from
        // there: with port 1 RoverLinkByte would return 2, with port 2 it returns 0x42 for an
        // internet link.
        p.Correction.Port.Port = 2;
        if (Caret(25, {0}) != 1 || Caret(24, {0}) != 1)
            return FailCaretStart();
        Internet().ForwardMode = kToReceiverPort;
        // Fetching the table proves the internet path; the caster itself is joined later in
        // ConnectNtripViaReceiver.
        if (Internet().GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable) != 1)
            return FailCaretStart();
    }
    // GSM skips the role set-up here because ConnectNtripViaReceiver turns the correction input on
    // once the caster has accepted the log-in.
    const bool ok = type == 1 || type == kLinkGsm || SetUpRole(role, latitude, longitude, height, id);
    StartPositionOutput();
    return ok;
}

bool G2TBD900::StartInternet(bool viaForwardPort, int forwardPort, int baud)
{
    structProfileG2& p = *GetProfile();
    G2Internet& net = Internet();
    // The corrections go either to a serial port of their own, which has to be described first, or
    // to the port the receiver is already connected to.
    if (viaForwardPort) {
        net.ForwardMode = kToForwardPort;
        net.SetForwardPort(forwardPort, baud, 8, 1, 0);
    } else {
        net.ForwardMode = kToReceiverPort;
    }
    // Client mode connects at once, while NTRIP mode only fetches the source table and leaves the
    // connection to ConnectCasters. Any other mode fails the start.
    if (p.Internet.Mode == kInternetClient) {
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        return net.Connect(kInternetClient) == 1;
    }
    if (p.Internet.Mode == kInternetNtrip) {
        WaitText(QStringLiteral("Testing internet connection"));
        return net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable) == 1;
    }
    return false;
}

bool G2TBD900::StartDollarLink(int role, double latitude, double longitude, double height, int id)
{
    structProfileG2& p = *GetProfile();
    const int type = p.Correction.Mode;
    bool ok = true;
    // Command 59 selects the controller's correction path: 5 for the device link, 3 for the radio,
    // 4 for GSM, and 5 or 6 for internet. Its answer is not part of the result.
    if (type == kLinkDevice)
        Dollar(59, 5);
    if (type == kLinkRadio) {
        StopOutput();
        if (role == 1 || role == 2) {
            Dollar(59, 3);
        } else if (role == 3) {
            WaitText(G2Text(15143));
            // 53 with 1 and 53 with 0 enclose the modem access. The closing command is sent even
            // when the query fails, so the controller does not stay in that state.
            Dollar(53, 1);
            ok = QueryRadioModem(0x80000) == 1;
            Dollar(53, 0);
        } else if (role == 4) {
            Dollar(53, 1);
            WaitText(G2Text(15144));
            ok = ApplyRadioModemSettings(0x80000) == 1;
            Dollar(53, 0);
        }
        StartPositionOutput();
    }
    if (type == kLinkGsm) {
        StopOutput();
        Dollar(59, 4);
        ok = ConfigureGsmModule() == 1;
        StartPositionOutput();
    }
    if (type == kLinkInternet) {
        const int dataPort = p.Internet.DataPort;
        // A data port gets the corrections directly at 19200 baud and goes with path 5. Data port
        // 0 means they travel over the receiver port, with path 6.
        Dollar(59, dataPort != 0 ? 5 : 6);
        ok = StartInternet(dataPort != 0, dataPort, 19200);
    }
    if (ok && type != 1)
        ok = SetUpRole(role, latitude, longitude, height, id);
    return ok;
}

// Without a controller board there is nothing to power and no role set-up. Serial links run
// through the forwarder, internet links through StartInternet, where two models take the
// corrections on port 4 at 57600 baud. Other modes succeed without doing anything.
bool G2TBD900::StartBoardLink()
{
    structProfileG2& p = *GetProfile();
    if (p.Correction.Mode == kLinkSerial) {
        const COMSetting& s = p.SerialRTK;
        return SerialForwarder().Start(s.Port, s.Baud, 8, 1, 0, s.GetBluetoothAddress(), s.GetBluetoothPIN(),
                                       s.GetBluetoothParameter(), 1)
            == 1;
    }
    if (p.Correction.Mode == kLinkInternet) {
        const std::uint32_t model = Model();
        return StartInternet(model == 0x30020u || model == 0x30400u, 4, 57600);
    }
    return true;
}

int G2TBD900::StopDataLink()
{
    // The program's own sources stop first, so no more corrections are forwarded while the
    // controller is switched over.
    Internet().Disconnect();
    SerialForwarder().Stop();
    if (ModelGroup() == Group::Caret) {
        // The count makes this work inside the NTRIP methods too: they already hold the stream, so
        // the start below only lowers the count and their own start resumes it.
        StopOutput();
        Caret(8, {0});
        Caret(25, {0});
        Caret(24, {0});
        StartPositionOutput();
    } else if (ModelGroup() == Group::Dollar) {
        Dollar(59, 5);
    }
    m_AlertFlag = 0;
    return 1;
}

// Format -1 means no corrections: the caret group then sends nothing and returns 1, while the
// others switch off the output on the correction port.
int G2TBD900::SetRoverCorrectionInput(int format)
{
    const structProfileG2* p = GetProfile();
    if (ModelGroup() == Group::Caret) {
        StopOutput();
        int ok = 1;
        if (format != -1) {
            const int port = p ? p->Correction.Port.Port : 0;
            const int mask = p ? p->Tolerance[std::clamp(p->Selected_Tolerance, 0, 2)].SVElevation & 0xFF : 0;
            // Five bytes: link, format, 255, elevation mask and 99. A radio on port 2 with message
            // 4 and a mask of 10 sends 0x12, 2, 255, 10, 99. The pause after it runs before the
            // stream is requested again, even when the command was refused.
            ok = Caret(8, {RoverLinkByte(port, LinkType()), RoverFormatByte(format), 255, mask, 99});
            Pause(13000);
        }
        StartPositionOutput();
        return ok;
    }
    if (format == -1)
        return SendAppFile(dcol::OutputsOffRecord(m_CorrectionPortIndex), -1) == kAccepted ? 1 : 0;
    return 1; // the board takes the corrections it receives
}

int G2TBD900::StartBaseOutput(double latitude, double longitude, double height, int id)
{
    const structProfileG2* p = GetProfile();
    const int message = p ? p->Correction.Message : 0;
    // The reference height is that of the antenna, not of the mark: a mark at 100.0 with an
    // antenna height of 1.8 is sent as 101.8.
    const double top = height + AntennaHeight();
    if (ModelGroup() == Group::Caret) {
        StopOutput();
        // The reference record goes out before the link byte that starts the output, so the
        // corrections begin with the new position. Both commands are sent in any case, and both
        // have to be accepted.
        const QByteArray record = CaretReferenceRecord(message, id, latitude * kRadians, longitude * kRadians, top);
        Pause(1000);
        const int reference = Caret(114, record);
        StopOutput();
        const int port = p ? p->Correction.Port.Port : 0;
        const int link = Caret(8, {BaseLinkByte(port, LinkType())});
        Pause(5000);
        StartPositionOutput();
        return reference == 1 && link == 1 ? 1 : 0;
    }
    const int msgRtcm = p ? p->Correction.MsgRTCM : 0;
    // The old output ends, the station is set, and only then does the new output start. Accepted
    // is 0, so a sum of 0 means that all three passed.
    int sum = SendAppFile(dcol::OutputsOffRecord(m_CorrectionPortIndex), -1);
    sum += SendAppFile(dcol::ReferenceStationRecord(id, latitude * kRadians, longitude * kRadians, top), -1);
    sum += SendAppFile(CorrectionOutputRecord(message, msgRtcm, m_CorrectionPortIndex), -1);
    return sum == 0 ? 1 : 0;
}

int G2TBD900::GetBasePosition(double* latitude, double* longitude, double* height)
{
    // Other groups return 1 and leave the outputs unwritten, so a caller should preset them.
    if (ModelGroup() != Group::Caret)
        return 1;
    char reply[kCommandSize];
    int length = 0;
    // The 40 bytes are four of header, the 35 of CaretReferenceRecord and one closing byte. The
    // height read back still includes the antenna height StartBaseOutput added.
    if (SendCaretFrame(114, nullptr, 0, -1, reply, &length) != 1 || length != 40)
        return 0;
    const QByteArrayView r(reply, length);
    if (latitude)
        *latitude = ReadDouble(r, 15, ByteOrder::Big) / kRadians;
    if (longitude)
        *longitude = ReadDouble(r, 23, ByteOrder::Big) / kRadians;
    if (height)
        *height = ReadDouble(r, 31, ByteOrder::Big);
    return 1;
}

// ------------------------------------------------------------------ NTRIP

QByteArray G2TBD900::CasterRequest(bool withMountpoint, const QByteArray& mountpoint, bool* fits)
{
    const structProfileG2& p = *GetProfile();
    // Layout: a zero byte, the address, the port with its high byte first (2101 goes as 0x08,
    // 0x35), the mountpoint if wanted, user name and password. Once a text does not fit, no
    // further texts are added and the request must not be sent.
    QByteArray d(1, '\0');
    *fits = AppendText(d, p.NTRIP.IPAddress, "NTRIP.IPAddress");
    d.append(char(p.NTRIP.Port >> 8)).append(char(p.NTRIP.Port & 0xFF));
    if (withMountpoint)
        *fits = *fits && AppendText(d, mountpoint, "mountpoint");
    *fits = *fits && AppendText(d, p.NTRIP.Username, "NTRIP.Username") && AppendText(d, p.NTRIP.Password, "NTRIP.Password");
    if (withMountpoint)
        d.append('\0');
    return d;
}

int G2TBD900::GetNtripSourcetableViaReceiver(int)
{
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const int type = p->Correction.Mode;
    // The modem reset goes out even if the request did not fit. When either step fails,
    // StopDataLink powers the modem down before the stream resumes.
    if (type == kLinkGsm && ModelGroup() == Group::Caret) {
        StopOutput();
        bool fits = false;
        const QByteArray request = CasterRequest(false, {}, &fits);
        const int reset = Caret(53);
        const int fetched = fits ? Caret(50, request, {p->NTRIP.Username, p->NTRIP.Password}) : 0;
        if (reset != 1 || fetched != 1)
            StopDataLink();
        StartPositionOutput();
        return reset == 1 && fetched == 1 ? 1 : 0;
    }
    if (type == kLinkGsm && ModelGroup() == Group::Dollar) {
        StopOutput();
        const int r = SetGsmModuleServer();
        StartPositionOutput();
        // An empty table counts as a failure whatever the module call returned, and the user is
        // told.
        if (m_Sourcetable.GetCount() == 0) {
            WaitError(QStringLiteral("No source table entries received"));
            return 0;
        }
        return r == 1 ? 1 : 0;
    }
    if (type == kLinkInternet)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    return 1;
}

int G2TBD900::ConnectCasters(const char* mountpoint, int gga)
{
    const structProfileG2& p = *GetProfile();
    G2Internet& net = Internet();
    // Cleared first, so that connecting again with another mountpoint does not leave the earlier
    // caster in the list.
    net.RemoveAllCasters();
    net.AddCaster(p.NTRIP.IPAddress, p.NTRIP.Port, mountpoint ? mountpoint : "", p.NTRIP.Username, p.NTRIP.Password,
                  gga, 1.0, 1, 3, 1);
    return net.Connect(kInternetNtrip) == 1 ? 1 : 0;
}

int G2TBD900::ConnectNtripViaReceiver(const char* mountpoint, int, int gga)
{
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const int type = p->Correction.Mode;
    const QByteArray mount = mountpoint ? QByteArray(mountpoint) : QByteArray();
    const Group group = ModelGroup();
    if (group == Group::Caret && type == kLinkGsm) {
        StopOutput();
        bool ok;
        // With a mountpoint the order is modem reset, correction input off, caster log-in, and
        // input on again through SetRoverCorrectionInput only after success. An empty mountpoint
        // just resets the modem.
        if (!mount.isEmpty()) {
            bool fits = false;
            const QByteArray request = CasterRequest(true, mount, &fits);
            ok = Caret(53) == 1;
            ok = Caret(8, {0}) == 1 && ok;
            // Not sent when a text was too long; that fails the connection and takes the whole
            // link down, as a refused log-in does.
            ok = fits && Caret(56, request, {p->NTRIP.Username, p->NTRIP.Password}) == 1 && ok;
            if (!ok)
                StopDataLink();
            else
                SetRoverCorrectionInput(p->Correction.Message);
        } else {
            ok = Caret(53) == 1;
        }
        StartPositionOutput();
        return ok ? 1 : 0;
    }
    if (group == Group::Caret && type == kLinkInternet) {
        StopOutput();
        const int connected = ConnectCasters(mountpoint, gga);
        if (connected == 1)
            SetRoverCorrectionInput(p->Correction.Message);
        StartPositionOutput();
        return connected;
    }
    if (group == Group::Dollar && type == kLinkGsm) {
        StopOutput();
        const int r = SetGsmModuleClient(mountpoint, gga);
        if (r == 1)
            SetRoverCorrectionInput(p->Correction.Message);
        StartPositionOutput();
        return r == 1 ? 1 : 0;
    }
    // Dollar and board-only receivers take the corrections they are sent, so this connection needs
    // no input command and no hold on the stream.
    if (type == kLinkInternet)
        return ConnectCasters(mountpoint, gga);
    return 1;
}
