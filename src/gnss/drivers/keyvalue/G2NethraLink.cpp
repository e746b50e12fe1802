// The "#sic" driver's work mode, base station and correction data link, the
// receiver's modem and NTRIP through it or through the controller.
#include "gnss/drivers/keyvalue/G2Nethra.h"

#include <string>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"

namespace {

// The instrumentType() value for which StopDataLink also stops the base and GetLinkInfoFields
// returns 0.
constexpr int kReference = 16;
constexpr int kSwitchSpacingMs = 5000;

// Values of the profile's Correction.Mode. StartDataLink picks the link by them, and the NTRIP
// methods below tell the receiver's modem from the controller's own connection.
constexpr int kLinkNone = 1;
constexpr int kLinkCable = 2;
constexpr int kLinkRadio = 4;
constexpr int kLinkModem = 8;
constexpr int kLinkController = 1024;
// Values of the profile's Internet.Mode, also handed to G2Internet::Connect to name the kind of
// connection.
constexpr int kInternetClient = 4;
constexpr int kInternetNtrip = 8;

constexpr int kTextUnsafeValue = 92800;
constexpr int kFieldMax = 200;

// Rows of the reply table this file answers.
enum Row {
    // The numbers are compared with sic::Match::row, so they have to change together with the
    // reply table. parseLinkValue takes the two mode rows and the cellular row, parseLinkCatch the
    // others.
    kDatalinkNetwork = 6,
    kSysMode = 8,
    kSourcetable = 19,
    kCurSysmode = 38,
    kCellular = 47,
    kSourcetableEncode = 49,
    kNtripSourcetable = 50,
};

int instrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

// The models whose controller-side corrections must take the Bluetooth
// path: their cable port is not wired for a forwarder.
bool forcesBluetooth(std::uint32_t model)
{
    // A match makes StartDataLink set the profile's DataPort to 0, and that value selects its
    // Bluetooth branch.
    switch (model) {
    case 0x30080:
    case 0x30800:
    case 0x80030010:
    case 0x80030020:
    case 0x80040004:
    case 0x80040008:
    case 0x80240008:
    case 0x80240002: return true;
    default: return false;
    }
}

bool field(const QString& s, int n, QString* out)
{
    return G2BaseHelpers::GetField(s, n, *out) == 1;
}

int ackOf(const QString& line)
{
    // Looks for ",OK" in capitals anywhere in the line; an answer without it counts as refused.
    return line.contains(QLatin1String(",OK")) ? kAccepted : kRefused;
}

QByteArray position(const char* head, double latitude, double longitude, double height)
{
    // Ten decimals for latitude and longitude, four for the height, joined by '|'. Values 1.5,
    // 2.25 and 101.8 give "1.5000000000|2.2500000000|101.8000" after the head.
    return QByteArray(head) + QString::asprintf("%.10f|%.10f|%.4f", latitude, longitude, height).toLatin1();
}

} // namespace

// ------------------------------------------------------------ work mode

void G2Nethra::WaitModeSwitchSpacing()
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms, which leaves a pause of 4488 ms.
    const std::uint32_t since = G2DataSatelliteList::TickCount() - m_LastModeSwitch;
    if (since < std::uint32_t(kSwitchSpacingMs))
        Pause(int(kSwitchSpacingMs - since));
    // Read again after the pause, so the next call measures from the end of this one and not from
    // its start.
    m_LastModeSwitch = G2DataSatelliteList::TickCount();
}

QByteArray G2Nethra::BaseFormatText(int message)
{
    switch (message) {
    case 1: return "rtcm23";
    case 4: return "cmr";
    case 4096: return "scmrx";
    case 8192: return "rtcm32";
    // Any other message code, 0 included, is sent as RTCM 3.0.
    default: return "rtcm30";
    }
}

// Asks for the work mode first and switches only when the receiver is not a rover already, which
// saves the switch and its spacing. The format argument is not used: the rover command carries
// none.
int G2Nethra::SetRoverCorrectionInput(int)
{
    const int set = CommandSet();
    if (set == 0)
        return 0;
    // onWorkMode stores the answer here while the query waits. Clearing it keeps an earlier report
    // from passing for the new one; if no answer comes, it stays 0 and the switch is sent.
    m_ReportedWorkMode = 0;
    const ReplyVerdict query =
        SendSicCommand(set == 5 ? "#sic,,get,device.cur_sysmode" : "#sic,,get,device.sys_mode", 3, 3, 1000);
    if (m_ReportedWorkMode.load() == 1)
        return query == kAccepted ? 1 : 0;
    const ReplyVerdict change =
        SendSicCommand(set == 5 ? "#sic,,set,device.cur_sysmode,rover" : "#sic,,set,device.sys_mode,rover", -1, 1,
                       1000);
    WaitModeSwitchSpacing();
    // An accepted switch does not make up for a failed query: both have to succeed.
    return query == kAccepted && change == kAccepted ? 1 : 0;
}

// Puts the receiver into base mode, stops a running base, sets the correction format and starts
// the base again. Verdicts are summed in errors, and later steps run even after a refusal. The
// older sets get the position in the start command; set 5 gets it beforehand from StartDataLink.
int G2Nethra::StartBaseOutput(double latitude, double longitude, double height, int)
{
    const int set = CommandSet();
    const structProfileG2* p = GetProfile();
    if (set == 0 || !p)
        return 0;
    const QByteArray format = BaseFormatText(p->Correction.Message);
    // Comes after the checks above, so an early return leaves the output as it was.
    // StartPositionOutput at the end switches it on again, with or without errors.
    StopOutput();
    int errors = 0;
    if (set == 5) {
        errors += SendSicCommand("#sic,,get,device.cur_sysmode", 3, 3, 1000);
        if (m_ReportedWorkMode.load() != 2) {
            errors += SendSicCommand("#sic,,set,device.cur_sysmode,base", -1, 1, 1000);
            WaitModeSwitchSpacing();
        }
        // The verdict is not counted, so a refused stop does not fail the start.
        SendSicCommand("#sic,,set,gnss.base.stop_base", -1, 1, 1000);
        errors += SendSicCommand("#sic,,set,gnss.base.difftype," + format, -1, 1, 1000);
        // Leaves 5 s between the format and the start command; the older sets get 8 s at the same
        // point.
        Pause(5000);
        errors += SendSicCommand("#sic,,set,gnss.base.start_base", -1, 1, 1000);
    } else {
        m_ReportedWorkMode = 0;
        errors += SendSicCommand("#sic,,get,device.sys_mode", 3, 3, 1000);
        if (m_ReportedWorkMode.load() != 2) {
            errors += SendSicCommand("#sic,,set,device.sys_mode,base", -1, 1, 1000);
            WaitModeSwitchSpacing();
        }
        SendSicCommand("#sic,,set,device.stopbase", -1, 1, 1000);
        errors += SendSicCommand("#sic,,set,gnss.base,single|rtk|" + format + "|1|10.000|22|20.000|", -1, 1, 1000);
        Pause(8000);
        // The height sent is that of the point plus the antenna height; without a configuration
        // nothing is added.
        const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
        errors += SendSicCommand(position("#sic,,set,device.startbase,", latitude, longitude, height + antenna), -1,
                                 1, 1000);
    }
    StartPositionOutput();
    return errors == 0 ? 1 : 0;
}

// ------------------------------------------------------------ data link

int G2Nethra::StartDataLink(int purpose, HWND, double latitude, double longitude, double height, int id)
{
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const int set = CommandSet();
    // This changes the profile itself, so the port stays 0 for later readers of the profile too.
    if (forcesBluetooth(p->Model))
        p->Internet.DataPort = 0;
    int errors = 0;
    // In set 5 StartBaseOutput sends no position, so a base gets it here, before the link is
    // switched. The older sets get theirs in "device.startbase".
    if (purpose == 2 && set == 5) {
        Pause(5000);
        const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
        errors += SendSicCommand(
            position("#sic,,set,gnss.base.start_position,", latitude, longitude, height + antenna), -1, 1, 1000);
    }
    const int mode = p->Correction.Mode;
    switch (mode) {
    case kLinkCable:
        errors += SendSicCommand("#sic,,set,device.cur_datalink,ext", 3, 3, 1000);
        WaitModeSwitchSpacing();
        break;
    case kLinkRadio:
        errors += SendSicCommand("#sic,,set,device.cur_datalink,uhf", 3, 3, 1000);
        WaitModeSwitchSpacing();
        // Purposes 1 and 2 only select the radio. The returns of radioRead and radioWrite are
        // added as error counts, so 0 has to mean success there.
        if (purpose == 3)
            errors += radioRead();
        else if (purpose == 4)
            errors += radioWrite();
        break;
    // Returns an error sum as well, not the usual 1 for success.
    case kLinkModem: errors += modemSetup(); break;
    case kLinkController: {
        G2Internet& net = Internet();
        // A port other than 0 forwards the corrections over the cable; 0 sends them through
        // Bluetooth.
        if (p->Internet.DataPort != 0) {
            errors += SendSicCommand("#sic,,set,device.cur_datalink,ext", 3, 3, 1000);
            WaitModeSwitchSpacing();
            // The profile and the forwarder must name the same speed, 19200, so change the two
            // lines together.
            p->Correction.Port.Baud = 19200;
            net.ForwardMode = 1;
            net.SetForwardPort(p->Internet.DataPort, 19200, 8, 1, 0);
        } else {
            // The key is the same, but set 5 calls the link "bluetooth" and the older sets "blue".
            errors += SendSicCommand(set == 5 ? "#sic,,set,device.cur_datalink,bluetooth"
                                              : "#sic,,set,device.cur_datalink,blue",
                                     3, 3, 1000);
            WaitModeSwitchSpacing();
            net.ForwardMode = 2;
        }
        // A plain client connects at once. For NTRIP only the source table is fetched here; the
        // connection follows in ConnectNtripViaReceiver, once a mountpoint is known.
        if (p->Internet.Mode == kInternetClient) {
            net.SetNetworkClient(p->Network.IPAddress, p->Network.Port, p->Network.Username, p->Network.Password,
                                 p->Network.NMEA);
            if (net.Connect(kInternetClient) != 1)
                ++errors;
        } else if (p->Internet.Mode == kInternetNtrip) {
            WaitText(G2Text(92740));
            if (net.GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) != 1)
                ++errors;
        }
        break;
    }
    default: break;
    }
    // Without a working link the receiver's work mode is left alone.
    if (errors != 0)
        return 0;
    if (mode != kLinkNone && (purpose == 1 || purpose == 2)) {
        WaitText(G2Text(15150));
        const int r = purpose == 1 ? SetRoverCorrectionInput(p->Correction.Message)
                                   : StartBaseOutput(latitude, longitude, height, id);
        if (r != 1)
            return 0;
    }
    // Set only when link and work mode are both up; StopDataLink clears it.
    m_AlertFlag = 1;
    return 1;
}

// Verdicts are ignored and the result is 1 in every case. With command set 0 nothing is sent to
// the receiver, but the controller's own connection is still closed.
int G2Nethra::StopDataLink()
{
    m_AlertFlag = 0;
    const int set = CommandSet();
    if (instrumentType() == kReference) {
        if (set >= 1 && set <= 4) {
            SendSicCommand("#sic,,set,device.stopbase", -1, 1, 1000);
        } else if (set == 5) {
            // The base stops first, then the NTRIP connection, and last the cellular network that
            // carries it.
            SendSicCommand("#sic,,set,gnss.base.stop_base", -1, 1, 1000);
            SendSicCommand("#sic,,set,transportation.ntrip.stop_connect", 3, 3, 1000);
            SendSicCommand("#sic,,set,network.cellular_net.enable,off", -1, 1, 1000);
        }
    } else if (set >= 1 && set <= 4) {
        SendSicCommand("#sic,,set,network.close", 3, 3, 1000);
    } else if (set == 5) {
        SendSicCommand("#sic,,set,network.cellular_net.enable,off", -1, 1, 1000);
    }
    Internet().Disconnect();
    return 1;
}

unsigned G2Nethra::GetLinkInfoFields()
{
    // An instrument of unknown type counts as type 4 and so gets 100.
    return instrumentType() == kReference ? 0u : 100u;
}

// ------------------------------------------------------------ values

bool G2Nethra::SafeSicValue(const QByteArray& value, const QString& what, const char* forbidden)
{
    // ',' separates the fields of a command and '|' the items of a list, so either one inside a
    // value would shift whatever follows it. With forbidden ":" the refused set is "|,:"; a null
    // pointer adds nothing.
    const std::string refused = std::string("|,") + (forbidden ? forbidden : "");
    if (G2IsSafeCommandField(value, refused.c_str(), kFieldMax))
        return true;
    WaitError(G2Text(kTextUnsafeValue).arg(what));
    return false;
}

bool G2Nethra::safeMountpoint(const QByteArray& name)
{
    // Two tests with the same message: first the general rule for mountpoint names, then the
    // "#sic" rule, here with ':' refused as well.
    if (!G2IsSafeMountpointName(name)) {
        WaitError(G2Text(kTextUnsafeValue).arg(QStringLiteral("The mountpoint")));
        return false;
    }
    return SafeSicValue(name, QStringLiteral("The mountpoint"), ":");
}

// Checks the values that the modem commands join into one line. joinedLogin is true for the older
// sets, whose list holds "user:password" as one item; a ':' in the user name would move the split.
// The checks stop at the first refusal, so the user sees one message, and the set-up code is
// checked only for the sets that are sent it.
bool G2Nethra::modemValuesSafe(bool joinedLogin)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return false;
    const structGSMG2& gsm = p->Mobile.GSM;
    // The user name of the older sets' list is joined to the password by ':'.
    return SafeSicValue(p->NTRIP.IPAddress, QStringLiteral("The NTRIP address")) &&
           SafeSicValue(p->NTRIP.Username, QStringLiteral("The NTRIP user name"), joinedLogin ? ":" : "") &&
           SafeSicValue(p->NTRIP.Password, QStringLiteral("The NTRIP password")) &&
           SafeSicValue(gsm.APN, QStringLiteral("The access point name")) &&
           SafeSicValue(gsm.Username, QStringLiteral("The access point user name")) &&
           SafeSicValue(gsm.Password, QStringLiteral("The access point password")) &&
           (!joinedLogin || SafeSicValue(ModemSetupCode(), QStringLiteral("The modem set-up code")));
}

QByteArray G2Nethra::ModemSetupCode()
{
    return G2Internet::ReadSecretSetting("NethraModemSetupCode", QByteArrayLiteral("61927316"));
}

QList<QByteArray> G2Nethra::modemSecrets() const
{
    QList<QByteArray> out;
    const structProfileG2* p = GetProfile();
    if (!p)
        return out;
    // The login is listed joined and the password also alone, because the older sets send
    // "user:password" and set 5 sends them as separate items. User "ab" with password "Cd1" gives
    // "ab:Cd1", "AB:CD1", "Cd1" and "CD1". Blank entries and the bare ':' of an empty login are
    // left out.
    const QByteArray user(p->NTRIP.Username), password(p->NTRIP.Password);
    for (const QByteArray& s : {user + ':' + password, password, QByteArray(p->Mobile.GSM.Password), ModemSetupCode()})
        if (!s.trimmed().isEmpty() && s != ":") {
            out.append(s);
            // The receiver echoes a command in upper case.
            if (s.toUpper() != s)
                out.append(s.toUpper());
        }
    return out;
}

ReplyVerdict G2Nethra::sendSecret(const QByteArray& command, int wait, int tries, const QList<QByteArray>& secrets)
{
    const QByteArray line = command + "\r\n";
    // The same limit as in SendSicCommand: command, CR LF and a terminating zero must fit,
    // otherwise nothing is sent. Commands built here from several profile values can grow long.
    if (line.size() + 1 > kCommandSize)
        return kNoReply;
    return SendCommand(line.constData(), int(line.size()), wait < 0 ? m_DefaultWait : wait, tries, 1000, secrets);
}

// ------------------------------------------------------------ modem

int G2Nethra::modemSetup()
{
    const structProfileG2* p = GetProfile();
    WaitText(G2Text(15146));
    // GetNtripSourcetableViaReceiver skips the download while entries exist, so emptying the table
    // makes the next request fetch it afresh.
    m_Sourcetable.RemoveAll();
    const int set = CommandSet();
    if (!p || set == 0)
        return 0;
    const structGSMG2& gsm = p->Mobile.GSM;
    const QByteArray port = QByteArray::number(p->NTRIP.Port);
    if (set != 5) {
        if (!modemValuesSafe(true))
            return 1;
        // The items are told apart by position alone, so empty ones must stay. The empty item
        // after the port is the mountpoint, which connectViaModem fills in when it sends the same
        // list.
        const QByteArray allpara = "#sic,,set,network.allpara,N47|N47|0|0|MODEGPRS|MODENTRIP|" +
                                   QByteArray(p->NTRIP.IPAddress) + "|" + port + "||" + p->NTRIP.Username + ":" +
                                   p->NTRIP.Password + "|" + gsm.APN + "|" + gsm.Username + "|" + gsm.Password +
                                   "|||OFF||" + ModemSetupCode();
        const int a = sendSecret(allpara, -1, 1, modemSecrets());
        // Sent even if the parameters were refused, with a wait of 60 s. A usable signal report
        // from the modem can end that wait too; see parseLinkCatch.
        const int b = SendSicCommand("#sic,,set,device.cur_datalink,network", 60, 1, 1000);
        if (a + b != 0) {
            WaitError(QStringLiteral("Unable to obtain signal from service provider."));
            return a + b;
        }
        return 0;
    }
    if (!modemValuesSafe(false))
        return 1;
    // Only after the values have passed, so a refusal above leaves the output running.
    StopOutput();
    const int link = SendSicCommand("#sic,,set,device.cur_datalink,cellular_net", 60, 1, 1000);
    const int enable = SendSicCommand("#sic,,set,network.cellular_net.enable,on", -1, 1, 1000);
    int errors = link + enable;
    // The SIM card is asked for only when the link is selected and the network switched on.
    if (link == 0 && enable == 0) {
        // Up to 15 tries, 2000 ms apart, give the modem time to report its card. parseLinkValue
        // accepts this answer only with status 1.
        const int sim = SendSicCommand("#sic,,get,network.cellular_net.sim_status", 3, 15, 2000);
        errors += sim;
        // No answer at all ends here too, with the same message as a card reported missing.
        if (sim != 0) {
            WaitError(QStringLiteral("The GSM is missing a SIM card."));
        } else {
            // The receiver takes no empty value: a blank stands for none.
            auto orBlank = [](const char* v) { return *v ? QByteArray(v) : QByteArray(" "); };
            const QList<QByteArray> secrets = modemSecrets();
            errors += sendSecret("#sic,,set,network.cellular_net.apn," + QByteArray(gsm.APN), -1, 1, {});
            errors += sendSecret("#sic,,set,network.cellular_net.apn_user," + orBlank(gsm.Username), -1, 1, {});
            errors += sendSecret("#sic,,set,network.cellular_net.apn_password," + orBlank(gsm.Password), -1, 1,
                                 secrets);
            // The list ends in '|' with no mountpoint after it; connectViaModem sends it again
            // with the name added.
            errors += sendSecret("#sic,,set,transportation.ntrip.workpara,NTRIP|" + QByteArray(p->NTRIP.IPAddress) +
                                     "|" + port + "|" + p->NTRIP.Username + "|" + p->NTRIP.Password + "|",
                                 -1, 1, secrets);
            // Keeps the NTRIP client stopped until a mountpoint has been chosen.
            errors += SendSicCommand("#sic,,set,transportation.ntrip.stop_connect", 3, 3, 1000);
        }
    }
    // Pairs with StopOutput above and runs after errors as well.
    StartPositionOutput();
    return errors;
}

// ------------------------------------------------------------ NTRIP

int G2Nethra::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 1;
    if (p->Correction.Mode == kLinkModem) {
        if (m_Sourcetable.GetCount() > 0)
            return 1;
        return CommandSet() == 0 ? 0 : sourcetableViaModem();
    }
    if (p->Correction.Mode == kLinkController)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    return 1;
}

int G2Nethra::sourcetableViaModem()
{
    // The output is off while the table comes in and is switched on again on success and failure
    // alike.
    StopOutput();
    int errors = 0;
    if (CommandSet() == 5) {
        errors += SendSicCommand("#sic,,set,transportation.ntrip.start_connect", 3, 3, 1000);
        // The encoded form is a fallback. When it is needed, only its verdict counts, so a refused
        // plain request does not make the whole call fail.
        if (SendSicCommand("#sic,,get,transportation.ntrip.sourcetable", m_SourcetableWait, 2, 2000) != kAccepted)
            errors += SendSicCommand("#sic,,get,transportation.ntrip.sourcetable_encode", m_SourcetableWait, 2, 2000);
        errors += SendSicCommand("#sic,,set,transportation.ntrip.stop_connect", 3, 3, 1000);
    } else {
        // Entries are added by parseLinkCatch as the lines arrive, within a wait of m_ModemWait
        // seconds.
        errors += SendSicCommand("#sic,,get,network.sourcetable", m_ModemWait, 1, 1000);
        errors += SendSicCommand("#sic,,set,network.close", 3, 3, 1000);
        // Entries that arrived before a failure are kept and count as success, with a notice to
        // the user. An empty table stays a failure.
        if (errors != 0 && m_Sourcetable.GetCount() > 0) {
            WaitNotice(QStringLiteral(
                "Failed to retrieve complete source table due to firmware issue, displaying partial table."));
            errors = 0;
        }
    }
    StartPositionOutput();
    return errors == 0 ? 1 : 0;
}

// Connects to a mountpoint, or disconnects when mountpoint is null. In modem mode the receiver
// makes the connection, and format and sendGga are not used. In controller mode the controller
// connects and forwards over the link set up by StartDataLink. Other modes have nothing to do and
// return 1.
int G2Nethra::ConnectNtripViaReceiver(const char* mountpoint, int format, int sendGga)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 1;
    if (p->Correction.Mode == kLinkModem) {
        if (CommandSet() == 0)
            return 0;
        if (!mountpoint) {
            const char* close = CommandSet() == 5 ? "#sic,,set,transportation.ntrip.stop_connect"
                                                  : "#sic,,set,network.close";
            return SendSicCommand(close, 3, 3, 1000) == kAccepted ? 1 : 0;
        }
        if (!safeMountpoint(mountpoint))
            return 0;
        return connectViaModem(mountpoint);
    }
    if (p->Correction.Mode == kLinkController) {
        G2Internet& net = Internet();
        if (!mountpoint) {
            net.Disconnect();
            return 1;
        }
        if (!safeMountpoint(mountpoint))
            return 0;
        // Removes the casters of earlier calls, so that only the one added next is in the list.
        net.RemoveAllCasters();
        net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint, p->NTRIP.Username, p->NTRIP.Password, sendGga,
                      1.0, 1, 3, 1);
        // The receiver is put into rover mode before corrections start to flow. The connection is
        // tried even if that fails, but the result is then 0.
        const int input = SetRoverCorrectionInput(format);
        const int connected = net.Connect(kInternetNtrip);
        return input == 1 && connected == 1 ? 1 : 0;
    }
    return 1;
}

int G2Nethra::connectViaModem(const char* mountpoint)
{
    const structProfileG2* p = GetProfile();
    const int set = CommandSet();
    // The login form follows the command set: the older sets join user name and password with ':',
    // set 5 keeps them apart.
    if (!modemValuesSafe(set != 5))
        return 0;
    const structGSMG2& gsm = p->Mobile.GSM;
    const QByteArray port = QByteArray::number(p->NTRIP.Port);
    const QList<QByteArray> secrets = modemSecrets();
    int errors = 0;
    if (set == 5) {
        // The running client is stopped and given 5 s before its parameters change; the start
        // command comes last, so it works with the new mountpoint.
        errors += SendSicCommand("#sic,,set,transportation.ntrip.stop_connect", 3, 3, 1000);
        Pause(5000);
        errors += sendSecret("#sic,,set,transportation.ntrip.workpara,NTRIP|" + QByteArray(p->NTRIP.IPAddress) + "|" +
                                 port + "|" + p->NTRIP.Username + "|" + p->NTRIP.Password + "|" + mountpoint,
                             -1, 1, secrets);
        errors += SendSicCommand("#sic,,set,transportation.ntrip.start_connect", 3, 3, 1000);
    } else {
        const QByteArray allpara = "#sic,,set,network.allpara,N47|N47|0|0|MODEGPRS|MODENTRIP|" +
                                   QByteArray(p->NTRIP.IPAddress) + "|" + port + "|" + mountpoint + "|" +
                                   p->NTRIP.Username + ":" + p->NTRIP.Password + "|" + gsm.APN + "|" + gsm.Username +
                                   "|" + gsm.Password + "|||OFF||" + ModemSetupCode();
        errors += sendSecret(allpara, -1, 1, secrets);
        // The list above only stores the parameters; this command starts the modem with them and
        // may take up to m_ModemWait seconds.
        errors += SendSicCommand("#sic,,set,network.init", m_ModemWait, 1, 1000);
    }
    return errors == 0 ? 1 : 0;
}

// ------------------------------------------------------------ replies

int G2Nethra::onWorkMode(const QString& line)
{
    QString value;
    // Fields count from 1 and the empty second one counts too: in
    // "@SIC,,GET,DEVICE.SYS_MODE,OK,ROVER" field 5 is "OK" and field 6 the mode.
    if (!field(line, 6, &value)) {
        m_ReportedWorkMode = 0;
        return kRefused;
    }
    const QString mode = value.toUpper();
    // Codes: 1 rover, 2 base, 3 static, 0 anything else. An unknown mode is still an accepted
    // answer; callers see the 0 and send their switch command.
    m_ReportedWorkMode = mode == u"ROVE" || mode == u"ROVER" ? 1 : mode == u"BASE" ? 2 : mode == u"STATIC" ? 3 : 0;
    return kAccepted;
}

// Returns true when the row was handled here, with the verdict set; rows it does not know are
// passed to parseRadioValue.
bool G2Nethra::parseLinkValue(const sic::Match& m, const QString& line, const QString& pending, int* verdict)
{
    switch (m.row) {
    case kSysMode: *verdict = onWorkMode(line); return true;
    case kCurSysmode: {
        QString value;
        // The mode text is kept as hardware information too, as the receiver wrote it, before
        // onWorkMode turns it into a code.
        if (field(line, 6, &value))
            m_Hardware.m_Info[3] = value;
        *verdict = onWorkMode(line);
        return true;
    }
    case kCellular: {
        // Set and get answers share this row, and the pending command tells them apart. A set
        // needs only its ",OK". A get must also carry status 1 in field 6, so an answer of "OK"
        // with status 0 is refused.
        if (!pending.contains(QLatin1String("#sic,,get,"))) {
            *verdict = ackOf(line);
            return true;
        }
        int status = 0;
        *verdict = G2BaseHelpers::GetFieldInt(line, 6, &status) == 1 && status == 1 ? kAccepted : kRefused;
        return true;
    }
    default: break;
    }
    return parseRadioValue(m, line, verdict);
}

// Handles answers that arrive as several lines or beside the awaited one. True means the row
// belongs here. *result 1 ends the wait with *verdict; *result 0 means the line was used or
// ignored and the wait goes on.
bool G2Nethra::parseLinkCatch(const sic::Match& m, const QString& line, int* result, int* verdict)
{
    switch (m.row) {
    case kDatalinkNetwork: {
        // The modem's signal report also ends the wait; 99 is no signal.
        int quality = 0;
        *result = 0;
        // A report with quality 18 ends the wait as accepted; one with 99 or without a number
        // leaves it running.
        if (line.contains(QLatin1String("@SIC,,GET,NETWORK.CSQ,OK,")) &&
            G2BaseHelpers::GetFieldInt(line, 6, &quality) == 1 && quality != 99) {
            *verdict = kAccepted;
            *result = 1;
        }
        return true;
    }
    case kSourcetable:
    case kNtripSourcetable: {
        *result = 0;
        // The modem lost its connection. Entries added so far stay in the table, and
        // sourcetableViaModem can still offer them.
        if (line.contains(QLatin1String("NO CARRIER"))) {
            *verdict = kRefused;
            *result = 1;
        } else if (const qsizetype at = line.indexOf(QLatin1String("STR;")); at >= 0) {
            // Reading starts at "STR;", so text before it on the line does no harm. An entry that
            // cannot be parsed is dropped without ending the download.
            G2DataNTRIPMountpoint entry;
            if (G2Internet::ParseSourcetableEntry(line.mid(at), &entry) == 1)
                m_Sourcetable.AddMountpoint(std::move(entry));
        } else if (line.contains(QLatin1String("ENDSOURCETABLE"))) {
            *verdict = kAccepted;
            *result = 1;
        }
        return true;
    }
    case kSourcetableEncode: {
        *result = 0;
        if (!line.contains(QLatin1String("@SIC,,GET,TRANSPORTATION.NTRIP.SOURCETABLE_ENCODE,OK,")))
            return true;
        // One line brings the whole list, so entries left by the plain request tried before it are
        // removed to avoid duplicates.
        m_Sourcetable.RemoveAll();
        QString s = line;
        // With '|' turned into ',' the names become ordinary fields: "OK,AAA|BBB" gives AAA as
        // field 6 and BBB as field 7.
        s.replace(u'|', u',');
        const int count = G2BaseHelpers::CountFields(s);
        for (int i = 6; i <= count; ++i) {
            QString name;
            // Skips the empty fields that a trailing or doubled '|' leaves behind.
            if (field(s, i, &name) && !name.isEmpty()) {
                G2DataNTRIPMountpoint entry;
                // This answer gives names only, so the entry's other members keep their defaults.
                entry.m_Mountpoint = name;
                m_Sourcetable.AddMountpoint(std::move(entry));
            }
        }
        *verdict = kAccepted;
        *result = 1;
        return true;
    }
    default: return false;
    }
}
