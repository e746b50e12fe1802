// The correction link of G2Thales: the receiver port, the internal UHF
// radio, the receiver's own GSM modem (NTRIP client or direct IP), the SP80's
// use of the controller's internet link, rover input and base output.

#include "gnss/drivers/other/G2Thales.h"

#include <cmath>
#include <cstdio>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"

namespace {

// These are compared with Correction.Mode as whole values, not tested as bits, so a combination of
// two links would match none of them.
constexpr int kLinkPort = 2;
constexpr int kLinkRadio = 4;
constexpr int kLinkModem = 8;
constexpr int kLinkInternet = 1024;
constexpr int kPortA = 0;
constexpr int kPortInternal = 3;
// The two receivers number the same radio differently: PDL is 2 on the SP80 and 4 on the ProMark.
// Each radio step must therefore compare with the constants of its own model.
constexpr int kRadioPdlSP80 = 2, kRadioXdlSP80 = 0x1000000, kRadioAdlSP80 = 0x2000000;
constexpr int kRadioPdlProMark = 4, kRadioMglProMark = 512, kRadioAdlProMark = 0x200000;
constexpr int kMobileDirectIp = 4;
constexpr int kMobileNtrip = 8;
// The values 4 and 8 also occur among the mobile modes, but these belong to Internet.Mode. The TCP
// and server values are passed on to Connect as well.
constexpr int kInternetTcp = 4, kInternetNtripClient = 8, kInternetNtripServer = 16;
constexpr int kFormatRtcm2 = 1, kFormatRtcm3 = 2, kFormatCmr = 4, kFormatCmrPlus = 8, kFormatMsm = 8192;
// Corrections from the network go to the receiver through the driver's
// port (2) or through a serial port of the link's own (1).
constexpr int kForwardToReceiver = 2;
constexpr int kForwardToOwnPort = 1;
constexpr int kTextRefusedValue = 93460;

int BaudCode(int baud)
{
    // The receiver takes a code in place of the rate, for example 6 for 19200. A rate outside the
    // table, such as 14400, falls back to 5, the code of 9600, without an error.
    switch (baud) {
    case 300: return 0;
    case 600: return 1;
    case 1200: return 2;
    case 2400: return 3;
    case 4800: return 4;
    case 9600: return 5;
    case 19200: return 6;
    case 38400: return 7;
    case 57600: return 8;
    case 115200: return 9;
    default: return 5;
    }
}

const char* SquelchText(int squelch)
{
    // Values other than 0, 1 and 2, negative ones included, give "OFF".
    switch (squelch) {
    case 0: return "HIG";
    case 1: return "MED";
    case 2: return "LOW";
    default: return "OFF";
    }
}

QByteArray Text(const char* field)
{
    // Copies up to the first null byte, so the profile's character array has to be terminated.
    return QByteArray(field);
}

QByteArray Number(int value)
{
    return QByteArray::number(value);
}

// Credentials the trace stars; an empty one would star nothing useful.
QList<QByteArray> Secrets(std::initializer_list<QByteArray> values)
{
    QList<QByteArray> out;
    for (const QByteArray& v : values)
        if (!v.isEmpty())
            out.append(v);
    return out;
}

// The optional log-in of a direct-IP server.
QByteArray LoginFields(const structNetworkG2& n)
{
    QByteArray out;
    // A password goes out only together with a user name: "u" and "p" give ",LGN,u,PWD,p", while a
    // password alone gives an empty result and the server line ends after its port.
    if (n.Username[0]) {
        out += ",LGN," + Text(n.Username);
        if (n.Password[0])
            out += ",PWD," + Text(n.Password);
    }
    return out;
}

} // namespace

QByteArray G2Thales::BasePositionCommand(double latitude, double longitude, double height)
{
    // The hemisphere letter follows the sign, and zero counts as N and E. The height is rounded to
    // three decimals, so 12.34 is sent as "12.340".
    return "$PASHS,POS," + DegreesMinutes(latitude) + (latitude < 0 ? ",S," : ",N,") + DegreesMinutes(longitude) +
           (longitude < 0 ? ",W," : ",E,") + QByteArray::number(height, 'f', 3);
}

bool G2Thales::CheckLinkValues(std::initializer_list<std::pair<const char*, QByteArray>> values)
{
    // The check stops at the first refused value, so one error is shown at a time. The message
    // carries the label and not the value, which may be a PIN or a password.
    for (const auto& [what, value] : values)
        if (!G2IsSafeCommandField(value, ",*$", kMaxFieldLength)) {
            WaitError(G2Text(kTextRefusedValue).arg(QLatin1String(what)));
            return false;
        }
    return true;
}

int G2Thales::StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId)
{
    // Without a profile the call ends before the output is touched. The step methods dereference
    // the profile unchecked and rely on this test.
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const int link = p->Correction.Mode;
    // Values that would split a modem line are refused before anything goes.
    if (link == kLinkModem && (p->Mobile.Mode == kMobileNtrip || p->Mobile.Mode == kMobileDirectIp)) {
        const structGSMG2& g = p->Mobile.GSM;
        if (!CheckLinkValues({{"The SIM PIN", Text(g.PIN)},
                              {"The access point name", Text(g.APN)},
                              {"The GSM user name", Text(g.Username)},
                              {"The GSM password", Text(g.Password)}}))
            return 0;
        if (p->Mobile.Mode == kMobileNtrip && !CheckLinkValues({{"The caster address", Text(p->NTRIP.IPAddress)},
                                                                 {"The caster user name", Text(p->NTRIP.Username)},
                                                                 {"The caster password", Text(p->NTRIP.Password)}}))
            return 0;
        if (p->Mobile.Mode == kMobileDirectIp &&
            !CheckLinkValues({{"The server address", Text(p->Network.IPAddress)},
                              {"The server user name", Text(p->Network.Username)},
                              {"The server password", Text(p->Network.Password)}}))
            return 0;
    }

    // From here on the receiver's state changes, so the refusals above leave a running output as
    // it was. The cyclic queries stop to keep them out of the set-up dialogue, and the inactivity
    // check is off because some replies are awaited for a long time.
    StopOutput();
    Port().InactivityCheck = 0;
    // Zero means that the set-up may go on; a step that fails leaves its sum here and the later
    // steps are skipped. The port step comes first because it chooses m_PortLetter, which the
    // radio and base commands insert.
    int sum = LinkPortStep();
    if (sum == 0 && link == kLinkRadio)
        sum = LinkRadioStep(action);
    if (sum == 0) {
        // For a plain port link the internal radio is switched off. The verdict is not counted, so
        // a refusal does not fail the link.
        if (link == kLinkPort)
            Send("$PASHS,RDP,OFF", 10);
        if (link == kLinkInternet)
            sum = LinkInternetStep();
        if (sum == 0 && link == kLinkModem)
            sum = LinkModemStep();
        if (sum == 0) {
            WaitText(G2Text(15150));
            // Action 1 makes the receiver a rover and action 2 a base. Actions 3 and 4 read and
            // write the radio settings in LinkRadioStep and need nothing more here. Both methods
            // return 1 for success, so their result is turned into this method's error sum.
            if (action == 1 && SetRoverCorrectionInput(p->Correction.Message) != 1)
                sum = 1;
            else if (action == 2 && StartBaseOutput(latitude, longitude, height, stationId) != 1)
                sum = 1;
        }
    }
    // Every path: the output and the port's watch come back, and the link
    // counts as started until it is stopped.
    StartPositionOutput();
    m_AlertFlag = 1;
    Port().InactivityCheck = 1;
    return sum == 0 ? 1 : 0;
}

int G2Thales::LinkPortStep()
{
    const structProfileG2& p = *GetProfile();
    const int port = p.Correction.Port.Port;
    // Port A gets its rate and its handshake: 19200 with Flow 2 sends "$PASHS,PRT,A,6" and
    // "$PASHS,CTS,A,ON". Both commands are sent even when the first is refused.
    if (port == kPortA) {
        m_PortLetter = "A";
        const ReplyVerdict prt = Send("$PASHS,PRT,A," + Number(BaudCode(p.Correction.Port.Baud)));
        const ReplyVerdict cts = Send(QByteArray("$PASHS,CTS,A,") + (p.Correction.Port.Flow == 2 ? "ON" : "OFF"));
        return int(prt) + int(cts);
    }
    // Port D is used just for a radio link. The internal port with another link mode falls through
    // to the end, where the letter is cleared and nothing is sent.
    if (port == kPortInternal && p.Correction.Mode == kLinkRadio) {
        m_PortLetter = "D";
        return int(Send("$PASHS,PRT,D,7"));
    }
    m_PortLetter.clear();
    return 0;
}

int G2Thales::LinkRadioStep(int action)
{
    WaitText(G2Text(15159));
    const std::uint32_t model = Model();
    if (model == kSP80)
        return RadioStepSP80(action);
    if (model == kProMark)
        return RadioStepProMark(action);
    // A model without a radio step counts as done, so the link set-up continues.
    return 0;
}

int G2Thales::RadioStepSP80(int action)
{
    const int radio = GetProfile()->Radio.Model;
    const QByteArray letter = m_PortLetter;
    // The radio type has to be accepted before its parameters are read or written. PDL and ADL are
    // named by a TYP command, while XDL is just switched on. A radio model outside these three
    // returns 0, which the caller takes as success.
    ReplyVerdict type = kAccepted;
    if (radio == kRadioPdlSP80)
        type = Send("$PASHS,RDP,TYP," + letter + ",PDL");
    else if (radio == kRadioXdlSP80)
        type = Send("$PASHS,RDP,ON", 10);
    else if (radio == kRadioAdlSP80)
        type = Send("$PASHS,RDP,TYP," + letter + ",ADL");
    else
        return 0;
    if (type != kAccepted)
        return int(type);
    // The channel table is asked for first, and a failure there skips the parameter query and
    // becomes the result.
    if (action == 3) {
        // The replies fill the radio configuration.
        const ReplyVerdict channels = Send("$PASHQ,RDP,CHT," + letter, 60);
        if (channels != kAccepted)
            return int(channels);
        return int(Send("$PASHQ,RDP,PAR," + letter, 60));
    }
    if (action != 4)
        return 0;
    // The values written come from m_RadioConfig, which the replies to action 3 fill, so a read
    // should come before a write.
    const G2DataRadioConfig& r = m_RadioConfig;
    const QByteArray common = Number(r.GetSelectedChannel());
    // The order of the fields is fixed by the command, not by the array: the squelch comes from
    // m_Pairs9[1], then follow m_Pairs9[2] and m_Pairs9[0]. On port D a PDL radio with channel 3,
    // protocol 1, link rate 2, squelch 1 and pair values 0 and 1 gives
    // "$PASHS,RDP,PAR,D,PDL,3,,1,2,MED,0,1".
    const QByteArray tail = Number(r.GetSelectedProtocol()) + ',' + Number(r.GetSelectedLinkRate()) + ',' +
                            SquelchText(r.m_Pairs9[1][0]) + ',' + Number(r.m_Pairs9[2][0]) + ',' +
                            Number(r.m_Pairs9[0][0]);
    const QByteArray power = ',' + Number(r.GetSelectedPower());
    QByteArray command;
    // XDL puts "AUT" into the field that the other two leave empty, and the empty field must keep
    // its comma or the later ones shift. The power is appended for XDL and ADL but not for PDL.
    if (radio == kRadioPdlSP80)
        command = "$PASHS,RDP,PAR," + letter + ",PDL," + common + ",," + tail;
    else if (radio == kRadioXdlSP80)
        command = "$PASHS,RDP,PAR," + letter + ",XDL," + common + ",AUT," + tail + power;
    else
        command = "$PASHS,RDP,PAR," + letter + ",ADL," + common + ",," + tail + power;
    return int(Send(command, 60));
}

int G2Thales::RadioStepProMark(int action)
{
    const structProfileG2& p = *GetProfile();
    const QByteArray letter = m_PortLetter;
    QByteArray name;
    // The name is used twice, in the type command and again in the parameter command. An unlisted
    // radio model ends the step with 0 before anything is sent.
    switch (p.Radio.Model) {
    case kRadioPdlProMark: name = "PDL"; break;
    case kRadioMglProMark: name = "MGL"; break;
    case kRadioAdlProMark: name = "ADL"; break;
    default: return 0;
    }
    const ReplyVerdict type = Send("$PASHS,RDP,TYP," + letter + ',' + name);
    if (type != kAccepted)
        return int(type);
    // The internal radio is powered just when the corrections run over the internal port; with
    // another port it is switched off. Either command must be accepted before the settings are
    // read or written.
    const ReplyVerdict power =
        Send(p.Correction.Port.Port == kPortInternal ? "$PASHS,RDP,ON" : "$PASHS,RDP,OFF", 10);
    if (power != kAccepted)
        return int(power);
    if (action == 3)
        return int(Send("$PASHQ,RDP,PAR," + letter, 60));
    // The ProMark takes the channel number alone, for example "$PASHS,RDP,PAR,D,PDL,3", without
    // the protocol, rate and squelch fields of the SP80.
    if (action == 4)
        return int(Send("$PASHS,RDP,PAR," + letter + ',' + name + ',' + Number(m_RadioConfig.GetSelectedChannel()),
                        60));
    return 0;
}

int G2Thales::LinkInternetStep()
{
    // The ProMark has no use of the controller's link.
    if (Model() != kSP80)
        return 0;
    const structProfileG2& p = *GetProfile();
    G2Internet& net = Internet();
    const QString testing = QStringLiteral("Testing internet connection");
    WaitText(testing);
    int result = 0;
    switch (p.Internet.Mode) {
    case kInternetTcp:
        // Connect is given just the mode, so the forwarding route and the server settings must be
        // in place before it is called.
        net.ForwardMode = kForwardToReceiver;
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        result = net.Connect(kInternetTcp);
        break;
    case kInternetNtripClient:
        // The stream itself opens once a mountpoint is chosen.
        WaitText(testing);
        net.ForwardMode = kForwardToReceiver;
        // For an NTRIP client this step is complete once the source table has been read.
        // ConnectNtripViaReceiver opens the stream later with the chosen mountpoint.
        result = net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable);
        break;
    case kInternetNtripServer:
        WaitText(QStringLiteral("Initializing NTRIPServer"));
        net.ForwardMode = kForwardToOwnPort;
        // The forwarding port takes its rate from the same profile field that LinkPortStep uses to
        // set receiver port A.
        net.SetForwardPort(p.Internet.DataPort, p.Correction.Port.Baud, 8, 1, 0);
        net.SetServer(p.NTRIP.IPAddress, p.NTRIP.Port, p.NTRIP.CasterMountpoint, p.NTRIP.Password);
        result = net.Connect(kInternetNtripServer);
        break;
    default: return 0;
    }
    // The internet calls report success as 1, while the link steps report it as 0. Every other
    // result becomes 1 and stops the set-up; an unlisted internet mode has already returned 0
    // above.
    return result == 1 ? 0 : 1;
}

int G2Thales::LinkModemStep()
{
    const structProfileG2& p = *GetProfile();
    // The radio is switched off before the modem is set up, and a refusal is ignored.
    Send("$PASHS,RDP,OFF", 10);
    const structGSMG2& g = p.Mobile.GSM;
    // One list serves both modem modes, so it holds the caster password and the direct-IP password
    // whichever mode is active.
    const QList<QByteArray> secrets = Secrets({Text(g.PIN), Text(g.APN), Text(g.Password), Text(p.NTRIP.Password),
                                               Text(p.Network.Password)});
    if (p.Mobile.Mode == kMobileNtrip)
        return ModemNtrip(secrets);
    if (p.Mobile.Mode == kMobileDirectIp)
        return ModemDirectIp(secrets);
    return 0;
}

int G2Thales::ModemNtrip(const QList<QByteArray>& secrets)
{
    // Prepares the modem and stores the caster's settings, but names no mountpoint:
    // ConnectNtripViaReceiver does that afterwards. Like the other link steps it returns 0 for
    // success, the opposite of the public operations. An unknown model gives 1.
    const structProfileG2& p = *GetProfile();
    const structGSMG2& g = p.Mobile.GSM;
    const std::uint32_t model = Model();
    WaitText(G2Text(15163));
    // The caster line is the same for both models. Address "caster", port 2101, user "u" and
    // password "p" give "$PASHS,NTR,PAR,ADD,caster,PRT,2101,LGN,u,PWD,p,TYP,0".
    const QByteArray caster = "$PASHS,NTR,PAR,ADD," + Text(p.NTRIP.IPAddress) + ",PRT," + Number(p.NTRIP.Port) +
                              ",LGN," + Text(p.NTRIP.Username) + ",PWD," + Text(p.NTRIP.Password) + ",TYP,0";
    if (model == kSP80) {
        // A refused switch-on fails the link as well as showing why.
        if (Send("$PASHS,MDM,ON") != kAccepted) {
            WaitError(G2Text(16300));
            return 1;
        }
        WaitText(G2Text(15148));
        // The caster line may follow only once the modem has accepted its parameters. The SP80 has
        // no separate INI command here, so the long wait of 120 belongs to this line.
        if (SendSecret("$PASHS,MDM,PAR,PWR,MAN,PIN," + Text(g.PIN) + ",PTC,1,APN," + Text(g.APN) + ",LGN," +
                           Text(g.Username) + ",PWD," + Text(g.Password),
                       120, secrets) != kAccepted)
            return 1;
        WaitText(G2Text(15145));
        return SendSecret(caster, -1, secrets) == kAccepted ? 0 : 1;
    }
    if (model == kProMark) {
        if (Send("$PASHS,MDM,ON", 60) != kAccepted)
            return 1;
        // The ProMark line adds the BND, CBS and IPT fields. Its wait is just 10 because the INI
        // command below carries the long one.
        if (SendSecret("$PASHS,MDM,PAR,PWR,MAN,PIN," + Text(g.PIN) + ",BND," + Number(g.Band) + ",PTC,1,CBS,0,APN," +
                           Text(g.APN) + ",LGN," + Text(g.Username) + ",PWD," + Text(g.Password) + ",IPT,0",
                       10, secrets) != kAccepted)
            return 1;
        WaitText(G2Text(15145));
        // Its acknowledgement is not final: the INI reply decides.
        if (Send("$PASHS,MDM,INI", 120) != kAccepted)
            return 1;
        return SendSecret(caster, -1, secrets) == kAccepted ? 0 : 1;
    }
    return 1;
}

int G2Thales::ModemDirectIp(const QList<QByteArray>& secrets)
{
    const structProfileG2& p = *GetProfile();
    const structGSMG2& g = p.Mobile.GSM;
    const std::uint32_t model = Model();
    WaitText(G2Text(15163));
    // Both models take this same GSM line with a wait of 120; the ProMark gets no INI command in
    // this mode.
    const QByteArray gsm = "$PASHS,MDM,PAR,PWR,MAN,PIN," + Text(g.PIN) + ",PTC,1,APN," + Text(g.APN) + ",LGN," +
                           Text(g.Username) + ",PWD," + Text(g.Password);
    // This tail is shared by the SP80's "DIP,PAR,ADD" and the ProMark's "DIP,RIP". Address "host",
    // port 5000 and user "u" without a password give "host,PRT,5000,LGN,u".
    const QByteArray server = Text(p.Network.IPAddress) + ",PRT," + Number(p.Network.Port) + LoginFields(p.Network);
    if (model == kSP80) {
        if (Send("$PASHS,MDM,ON") != kAccepted) {
            WaitError(G2Text(16300));
            return 1;
        }
        WaitText(G2Text(15148));
        if (SendSecret(gsm, 120, secrets) != kAccepted)
            return 1;
        WaitText(G2Text(15145));
        if (SendSecret("$PASHS,DIP,PAR,ADD," + server, 30, secrets) != kAccepted)
            return 1;
        // On the SP80 the line above just stores the server, and this command starts the
        // connection. The ProMark branch needs one command for both.
        return Send("$PASHS,DIP,ON", 30) == kAccepted ? 0 : 1;
    }
    if (model == kProMark) {
        if (Send("$PASHS,MDM,ON", 60) != kAccepted)
            return 1;
        WaitText(G2Text(15148));
        if (SendSecret(gsm, 120, secrets) != kAccepted)
            return 1;
        WaitText(G2Text(15145));
        return SendSecret("$PASHS,DIP,RIP," + server, 30, secrets) == kAccepted ? 0 : 1;
    }
    return 1;
}

int G2Thales::StopDataLink()
{
    // The network connection ends first, then the cyclic queries, so that the commands switching
    // off modem and radio do not compete with them.
    Internet().Disconnect();
    StopOutput();
    int sum = int(Send("$PASHS,MDM,OFF", 30)) + int(Send("$PASHS,RDP,OFF", 30));
    const std::uint32_t model = Model();
    if (model == kSP80) {
        // Corrections are switched off on ports A and D alike, without asking m_PortLetter which
        // one was in use. These verdicts are not counted: on the SP80 the modem and radio commands
        // alone decide the result.
        for (const char* c : {"$PASHS,NME,GGA,P,OFF", "$PASHS,CMR,ALL,A,OFF", "$PASHS,RT2,ALL,A,OFF",
                              "$PASHS,RT3,ALL,A,OFF", "$PASHS,CMR,ALL,D,OFF", "$PASHS,RT2,ALL,D,OFF",
                              "$PASHS,RT3,ALL,D,OFF"})
            Send(c);
    }
    else if (model == kProMark) {
        // StartBaseOutput sends this same pair to a ProMark before it chooses new message types.
        // Here the verdicts count towards the result.
        sum += int(Send("$PASHS,RTC,TYP,0"));
        sum += int(Send("$PASHS,RTC,TYP,1000"));
    }
    else
        sum = 1;
    // The alert flag and the position output are restored whether or not the commands were
    // accepted.
    m_AlertFlag = 0;
    StartPositionOutput();
    return sum == 0 ? 1 : 0;
}

int G2Thales::SetRoverCorrectionInput(int)
{
    const std::uint32_t model = Model();
    QList<const char*> commands;
    if (model == kSP80)
        commands = {"$PASHS,CPD,MOD,ROV", "$PASHS,DIF,PRT,ALL", "$PASHS,LCS,OUT,ON,C"};
    else if (model == kProMark)
        commands = {"$PASHS,CPD,MOD,ROV,0", "$PASHS,CPD,FST,ON", "$PASHS,CPD,AFP,99.0", "$PASHS,CPD,REM,AUT"};
    else
        return 0;
    // A refused command does not hold back the ones after it, but it makes the result 0. The
    // correction format passed in is not used.
    int sum = 0;
    for (const char* c : commands)
        sum += int(Send(c));
    return sum == 0 ? 1 : 0;
}

int G2Thales::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    const std::uint32_t model = Model();
    if (model != kSP80 && model != kProMark)
        return 0;
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    // The antenna height is added to the height given by the caller: 100.0 with an antenna of 1.8
    // is sent as "101.800". A caller that had already included the antenna would count it twice.
    const QByteArray position = BasePositionCommand(latitude, longitude, height + antenna);
    const QByteArray letter = m_PortLetter;
    const QByteArray station = "$PASHS,STI," + Number(stationId);
    if (model == kSP80) {
        int sum = int(Send("$PASHS,CPD,MOD,BAS")) + int(Send(position));
        // The three message kinds are switched off on the port before BaseMessagesSP80 switches on
        // the chosen ones. In the opposite order this loop would cancel the new messages.
        for (const char* kind : {"CMR", "RT2", "RT3"})
            sum += int(Send(QByteArray("$PASHS,") + kind + ",ALL," + letter + ",OFF"));
        sum += int(Send(station));
        sum += BaseMessagesSP80(letter);
        return sum == 0 ? 1 : 0;
    }
    // For the ProMark just the base mode and the position decide the result; the verdicts of the
    // station and message commands are dropped.
    const int sum = int(Send("$PASHS,CPD,MOD,BAS,0")) + int(Send(position));
    Send("$PASHS,RTC,TYP,0");
    Send("$PASHS,RTC,TYP,1000");
    Send(station);
    BaseMessagesProMark(letter);
    // The messages are the receiver's business once it is a base.
    return sum == 0 ? 1 : 0;
}

int G2Thales::BaseMessagesSP80(const QByteArray& letter)
{
    const structProfileG2& p = *GetProfile();
    // Message number and interval, each "$PASHS,<kind>,<n>,<port>,ON,<s>".
    struct Message
    {
        const char* kind;
        int number;
        int interval;
    };
    QList<Message> messages;
    // A MsgRTCM value other than 1, 2 or 4, or a format without a case, leaves the list empty. The
    // sum is then 0, which the caller reads as success.
    switch (p.Correction.Message) {
    case kFormatRtcm2:
        if (p.Correction.MsgRTCM == 1)
            messages = {{"RT2", 3, 30}, {"RT2", 18, 1}, {"RT2", 22, 30}};
        else if (p.Correction.MsgRTCM == 2)
            messages = {{"RT2", 1, 1}, {"RT2", 3, 30}, {"RT2", 22, 30}};
        else if (p.Correction.MsgRTCM == 4)
            messages = {{"RT2", 1, 1}, {"RT2", 3, 30}, {"RT2", 18, 1}, {"RT2", 22, 30}};
        break;
    case kFormatRtcm3: messages = {{"RT3", 1004, 1}, {"RT3", 1006, 30}, {"RT3", 1012, 1}, {"RT3", 1033, 30}}; break;
    case kFormatCmr: messages = {{"CMR", 0, 1}, {"CMR", 1, 30}, {"CMR", 2, 30}}; break;
    case kFormatCmrPlus: messages = {{"CMR", 0, 1}, {"CMR", 1, 30}, {"CMR", 2, 30}, {"CMR", 3, 1}}; break;
    case kFormatMsm: {
        messages = {{"RT3", 1006, 30}, {"RT3", 1033, 30}};
        // The mask holds the systems whose commands the receiver accepted, so a refused system
        // gets no message. With GPS and GLONASS on, the list is 1006, 1033, 1077, 1087 and 1230.
        const int mask = m_Constellations;
        if (mask & G2SysGps)
            messages.append({"RT3", 1077, 1});
        if (mask & G2SysGlonass)
            messages += {{"RT3", 1087, 1}, {"RT3", 1230, 30}};
        if (mask & G2SysGalileo)
            messages.append({"RT3", 1097, 1});
        if (mask & G2SysSbas)
            messages.append({"RT3", 1107, 1});
        if (mask & G2SysBeidou)
            messages.append({"RT3", 1127, 1});
        break;
    }
    default: break;
    }
    int sum = 0;
    // On port A the entry for 1077 becomes "$PASHS,RT3,1077,A,ON,1". A refused message is added to
    // the sum, and the rest are still sent.
    for (const Message& m : messages)
        sum += int(Send(QByteArray("$PASHS,") + m.kind + ',' + Number(m.number) + ',' + letter + ",ON," +
                        Number(m.interval)));
    return sum;
}

void G2Thales::BaseMessagesProMark(const QByteArray& letter)
{
    const structProfileG2& p = *GetProfile();
    QList<QByteArray> lines;
    // The BAS line ties the port to a message kind, and the TYP lines after it name just the type
    // and the interval, without a port.
    auto base = [&](const char* kind) { lines.append("$PASHS,BAS," + letter + ',' + kind); };
    switch (p.Correction.Message) {
    case kFormatRtcm2:
        // An unlisted selection leaves before the BAS line is added, so the port is not set to a
        // kind that would have no messages.
        if (p.Correction.MsgRTCM != 1 && p.Correction.MsgRTCM != 2 && p.Correction.MsgRTCM != 4)
            break;
        base("RT2");
        if (p.Correction.MsgRTCM == 1)
            lines += {"$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,18,1", "$PASHS,RTC,TYP,22,30"};
        else if (p.Correction.MsgRTCM == 2)
            lines += {"$PASHS,RTC,TYP,1,1", "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,22,30"};
        else
            lines += {"$PASHS,RTC,TYP,1,1", "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,18,1", "$PASHS,RTC,TYP,22,30"};
        break;
    case kFormatRtcm3:
        base("RT3");
        lines += {"$PASHS,RTC,TYP,1004,1", "$PASHS,RTC,TYP,1006,30", "$PASHS,RTC,TYP,1012,1",
                  "$PASHS,RTC,TYP,1033,30"};
        break;
    case kFormatCmr:
        base("CMR");
        lines += {"$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30", "$PASHS,CMR,TYP,2,30"};
        break;
    case kFormatCmrPlus:
        // The BAS line names this format "CMP", but its message types still use the "CMR" command;
        // type 3 is what it adds to plain CMR.
        base("CMP");
        lines += {"$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30", "$PASHS,CMR,TYP,2,30", "$PASHS,CMR,TYP,3,1"};
        break;
    default: break;
    }
    for (const QByteArray& l : lines)
        Send(l);
}

int G2Thales::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // In internet mode the controller fetches the table itself, so the receiver's cyclic output
    // can go on running.
    if (p->Correction.Mode == kLinkInternet)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    if (p->Correction.Mode != kLinkModem)
        return 0;
    StopOutput();
    // The current mountpoint is released before the table is loaded. All three commands are sent
    // even if one is refused, and a single refusal makes the result 0.
    const ReplyVerdict off = Send("$PASHS,NTR,MTP,OFF", 10);
    // The acknowledgement is not final: the NTR reply decides.
    const ReplyVerdict load = Send("$PASHS,NTR,LOD", 10);
    // The TBL reply empties the table, its lines fill it, ENDSOURCETABLE
    // ends the wait.
    const ReplyVerdict table = Send("$PASHQ,NTR,TBL");
    StartPositionOutput();
    return int(off) + int(load) + int(table) == 0 ? 1 : 0;
}

int G2Thales::ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const QByteArray mount(mountpoint ? mountpoint : "");
    // The name comes from the caster's table: it must not split the
    // receiver's line nor the caster request.
    if (!mount.isEmpty() && !G2IsSafeMountpointName(mount)) {
        WaitError(G2Text(kTextRefusedValue).arg(QStringLiteral("The mountpoint")));
        return 0;
    }
    if (p->Correction.Mode == kLinkInternet) {
        G2Internet& net = Internet();
        // The caster list is emptied before the add, so repeated connections do not pile up
        // entries.
        net.RemoveAllCasters();
        net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mount.constData(), p->NTRIP.Username, p->NTRIP.Password,
                      ggaUpload, 1.0, 1, 3, 1);
        return net.Connect(kInternetNtripClient) == 1 ? 1 : 0;
    }
    if (p->Correction.Mode != kLinkModem)
        return 0;
    StopOutput();
    const std::uint32_t model = Model();
    // The output has already been stopped, so each exit from here on has to start it again.
    if (model != kSP80 && model != kProMark) {
        StartPositionOutput();
        return 0;
    }
    // The port field of the GGA upload differs by model. With ggaUpload 1 the SP80 gets
    // "$PASHS,NME,GGA,P,ON,5", and with another value the line ends in "OFF".
    const QByteArray gga = model == kSP80 ? "$PASHS,NME,GGA,P," : "$PASHS,NME,GGA,E,";
    ReplyVerdict caster = kAccepted, upload = kAccepted;
    if (!mount.isEmpty()) {
        // Not final on its acknowledgement: the NTR reply decides.
        caster = Send("$PASHS,NTR,MTP," + mount, 10);
        // Without an accepted mountpoint the GGA setting is left as it was.
        if (caster != kAccepted) {
            StartPositionOutput();
            return 0;
        }
        upload = Send(gga + (ggaUpload == 1 ? "ON,5" : "OFF"));
    }
    else {
        // Leaving the mountpoint also ends the GGA upload, whatever ggaUpload says.
        caster = Send("$PASHS,NTR,MTP,OFF", 10);
        upload = Send(gga + "OFF");
    }
    StartPositionOutput();
    return caster == kAccepted && upload == kAccepted ? 1 : 0;
}
