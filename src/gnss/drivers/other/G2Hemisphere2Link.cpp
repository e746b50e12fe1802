// The correction links of G2Hemisphere2: receiver ports, the module behind
// port C (UHF radio, GSM modem), SBAS, L-band and the controller's serial and
// internet links; base output and NTRIP through the module.

#include "gnss/drivers/other/G2Hemisphere2.h"

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/other/HemisphereCommon.h"

using hemisphere::Printed;

namespace {

// This model is singled out twice below: StopDataLink powers down the module behind port C only
// for it, and SetRoverCorrectionInput then needs every reply accepted.
constexpr std::uint32_t kModelRelay = 0x40004;
constexpr std::uint32_t kModelLinkInfo = 0x80220001;
// The link values are compared whole with Correction.Mode and LinkType(), not tested as bits: a
// sum such as 2 + 4 would match no link and end in the default branch of LinkSteps.
constexpr int kLinkNone = 1;
constexpr int kLinkPort = 2;
constexpr int kLinkRadio = 4;
constexpr int kLinkGsm = 8;
constexpr int kLinkSbas = 16;
constexpr int kLinkLBand = 32;
constexpr int kLinkSerial = 256;
constexpr int kLinkInternet = 1024;
constexpr int kModuleRadio = 0x1000000;
// Compared with Mobile.Mode, while kInternetTcp, which is also 4, is compared with Internet.Mode;
// the two belong to different profile fields and cannot stand in for each other.
constexpr int kModemDirect = 4;
constexpr int kInternetTcp = 4;
constexpr int kInternetNtrip = 8;
constexpr int kTextRefusedValue = 93180;

// The array is a deep copy up to the terminating zero, so it stays valid if the profile buffer
// changes. A null pointer gives an empty array.
QByteArray text(const char* field)
{
    return QByteArray(field);
}

// What the module reports while it brings the GSM link up.
QString GsmStateText(int state)
{
    if (state >= 1 && state <= 8)
        return QStringLiteral("GSM initializing");
    if (state == 9)
        return QStringLiteral("Waiting for SIM card");
    if (state == 10 || state == 11)
        return QStringLiteral("Reading SIM card");
    if (state == 12)
        return QStringLiteral("Waiting for network registration");
    if (state >= 13 && state <= 18)
        return QStringLiteral("Setup of module");
    if (state >= 19 && state <= 21)
        return QStringLiteral("Getting IP address");
    if (state == 22)
        return QStringLiteral("Checking data connection");
    if (state == 25)
        return QStringLiteral("Sending module command");
    // From PollModule only state 0 gets here, because it ends on 23, 24, 26 and on numbers outside
    // 0 to 26 before asking for a text. The empty string makes it keep the previous text and go on
    // polling.
    return QString();
}

} // namespace

ReplyVerdict G2Hemisphere2::Send(const QByteArray& text, int wait, int tries, const QList<QByteArray>& secrets)
{
    // An empty line is a command that did not fit: never sent.
    if (text.isEmpty())
        return kNoReply;
    // The secrets travel with the line down to SendCommandLine, so a caller that puts access data
    // into a command has to list it here as well.
    return SendCommandLine(text.constData(), 0, wait, tries, 1000, secrets);
}

// Values are pasted into comma-separated lines that start with '$'. A comma inside one would shift
// the later fields, '$' would look like the start of another command, and '*' introduces the
// checksum in NMEA style.
bool G2Hemisphere2::IsSafeValue(const QByteArray& value)
{
    return G2IsSafeCommandField(value, ",*$", 199);
}

// A file name has to meet the rule for values and also be non-empty and free of path parts. The
// test for ".." is on the text alone, so "a..b" is refused although it names no folder.
bool G2Hemisphere2::IsSafeFileName(const QByteArray& name)
{
    return !name.isEmpty() && IsSafeValue(name) && !name.contains('/') && !name.contains('\\') &&
           !name.contains("..");
}

// Stops at the first refused value, so the user sees one message at a time. Callers run it before
// they send anything or stop the output.
bool G2Hemisphere2::CheckValues(std::initializer_list<std::pair<const char*, QByteArray>> values)
{
    for (const auto& [what, value] : values)
        if (!IsSafeValue(value)) {
            // The message names the value but does not show it, because the value may be a
            // password.
            WaitError(G2Text(kTextRefusedValue).arg(QLatin1String(what)));
            return false;
        }
    return true;
}

// Without a profile the result is PORTA, as for port number 0. StartBaseOutput relies on the same
// numbering, 0 for PORTA and 1 for PORTB.
QByteArray G2Hemisphere2::PortName() const
{
    const structProfileG2* p = GetProfile();
    switch (p ? p->Correction.Port.Port : 0) {
    case 1: return "PORTB";
    case 2: return "BT";
    default: return "PORTA";
    }
}

// Opens the receiver for RTK correction formats and shuts out the satellite services. LBandLink
// sends the opposite lists and IGNORECONV,NO, so this has to run again when the link changes from
// L-band to another kind. The replies are not looked at, so a refusal here does not fail the link.
void G2Hemisphere2::RoverInputSet()
{
    Send("$JDIFFX,INCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR", 1);
    Send("$JDIFFX,EXCLUDE,OMNIHP,OMNIVBS,SBAS", 1);
    Send("$JHP,MODE,IGNORECONV,YES");
    Send("$JHP,LIMIT,0.0");
}

// Actions 1 and 2 build the link and then set up the rover input or the base output; actions 3 and
// 4 stop after LinkSteps, where the radio and L-band branches read or write their settings. The
// result is 1 only when the link steps and the final setup both succeed.
int G2Hemisphere2::StartDataLink(int action, HWND record, double latitude, double longitude, double height,
                                 int stationId)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // Values that would split a module command are refused before anything goes.
    if (p->Correction.Mode == kLinkGsm &&
        !CheckValues({{"The access point name", text(p->Mobile.GSM.APN)},
                      {"The GPRS user", text(p->Mobile.GSM.Username)},
                      {"The GPRS password", text(p->Mobile.GSM.Password)},
                      {"The TCP host", p->Mobile.Mode == kModemDirect ? text(p->Network.IPAddress) : QByteArray()}})) {
        // This path leaves the flag at 0, unlike the normal end below, which sets it to 1 even
        // after a failed link. The position output has not been stopped yet, so there is nothing
        // to restart.
        m_AlertFlag = 0;
        return 0;
    }
    // Every path from here on passes StartPositionOutput, so a failed link does not leave the
    // receiver silent. Keep it that way when adding a return.
    StopOutput();
    m_AlertFlag = 0;
    int failures = 0;
    // The handle parameter really carries the address of a RadioModemSetup. Only LBandLink uses
    // it, for actions 3 and 4, and it tests for null there.
    int ok = LinkSteps(action, reinterpret_cast<RadioModemSetup*>(record), &failures);
    // Both tests are needed: a branch may return 1 although a command was refused. If $JBAUD is
    // refused on a port link, LinkSteps returns 1 with failures at 1, and the rover or base setup
    // is skipped.
    if (ok == 1 && failures == 0) {
        if (action == 1) {
            WaitText(G2Text(15150));
            ok = SetRoverCorrectionInput(p->Correction.Message);
        } else if (action == 2) {
            WaitText(G2Text(15150));
            ok = StartBaseOutput(latitude, longitude, height, stationId);
        }
    } else {
        ok = 0;
    }
    StartPositionOutput();
    m_AlertFlag = 1;
    return ok == 1 ? 1 : 0;
}

// 0 when a step ends the operation at once; refused commands that count are
// added to failures.
int G2Hemisphere2::LinkSteps(int action, RadioModemSetup* record, int* failures)
{
    // StartDataLink has already tested the profile for null, so it is dereferenced here without
    // another test.
    const structProfileG2& p = *GetProfile();
    const auto count = [failures](ReplyVerdict v) {
        if (v != kAccepted)
            ++*failures;
    };
    const QByteArray port = PortName();
    const auto portCommands = [&] {
        // If the corrections use the port the controller talks through, neither the input nor the
        // baud rate is touched, since a new rate there would cut the connection that carries these
        // commands.
        if (port.compare(ControllerPort().toLatin1(), Qt::CaseInsensitive) == 0)
            return;
        count(Send("$JDIFF," + port));
        if (!port.startsWith("BT"))
            count(Send(Printed("$JBAUD,%lu,%s", (unsigned long)p.Correction.Port.Baud, port.constData())));
    };
    switch (p.Correction.Mode) {
    case kLinkNone:
        count(Send("$JDIFF,NONE"));
        return 1;
    case kLinkPort:
        RoverInputSet();
        portCommands();
        return 1;
    case kLinkRadio:
        // Another radio model gets no commands here. Returning 1 still lets StartDataLink go on to
        // the rover or base setup.
        if (p.Radio.Model != kModuleRadio)
            return 1;
        // Reading or writing the radio settings leaves the correction input of the receiver as it
        // is.
        if (action == 3 || action == 4)
            return RadioLink(action);
        RoverInputSet();
        count(Send("$JDIFF,RTK"));
        WaitText(G2Text(15156));
        if (SetRadioPower(1) != 0)
            ++*failures;
        return 1;
    case kLinkGsm:
        return GsmLink();
    case kLinkSbas:
        Send("$JDIFFX,INCLUDE,SBAS", 1);
        return 1;
    case kLinkLBand:
        return LBandLink(action, record);
    case kLinkSerial: {
        WaitText(G2Text(15150));
        RoverInputSet();
        count(Send("$JDIFF,RTK"));
        // THIS stands for the port the command arrives on: the corrections come in beside the
        // commands, written there by the forwarder that reads the controller's serial port.
        // StopDataLink stops that forwarder.
        count(Send("$JDIFF,THIS"));
        const COMSetting& s = p.SerialRTK;
        if (SerialForwarder().Start(s.Port, s.Baud, 8, 1, 0, s.GetBluetoothAddress(), s.GetBluetoothPIN(),
                                    s.GetBluetoothParameter(), 2) != 1)
            ++*failures;
        return 1;
    }
    case kLinkInternet: {
        WaitText(G2Text(15150));
        RoverInputSet();
        count(Send("$JDIFF,RTK"));
        WaitText(G2Text(15267));
        G2Internet& net = Internet();
        // Chooses who carries the stream to the receiver. With data port 0 or receiver link mode 2
        // it goes over the driver's own connection; with data port 3 and another link mode it goes
        // out through port 3, and the receiver listens on the port from the profile.
        const bool toDriver = p.Internet.DataPort == 0 || (Config() && Config()->ReceiverLinkMode.load() == 2);
        if (toDriver) {
            net.ForwardMode = 4;
            count(Send("$JDIFF,THIS"));
        } else {
            net.ForwardMode = 1;
            // The forward port gets the same baud rate that portCommands sets on the receiver's
            // port, so both ends of the cable agree.
            net.SetForwardPort(p.Internet.DataPort, p.Correction.Port.Baud, 8, 1, 0);
            portCommands();
        }
        if (InternetLink() != 1)
            ++*failures;
        return 1;
    }
    default:
        return 1;
    }
}

// Only plain TCP is connected here. For NTRIP this step just loads the source table into
// m_Sourcetable, because the mountpoint is still to be chosen; ConnectNtripViaReceiver opens the
// stream later. Any other mode has nothing to do and counts as success.
int G2Hemisphere2::InternetLink()
{
    const structProfileG2& p = *GetProfile();
    G2Internet& net = Internet();
    if (p.Internet.Mode == kInternetTcp) {
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        return net.Connect(kInternetTcp);
    }
    if (p.Internet.Mode == kInternetNtrip)
        return net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable);
    return 1;
}

// Action 3 reads the radio's settings into m_RadioConfig, action 4 writes the selected ones back.
// The values do not come back through Send: RadioReply stores them while Send waits for the
// verdict.
int G2Hemisphere2::RadioLink(int action)
{
    G2DataRadioConfig& r = m_RadioConfig;
    if (action == 3)
        r.Reset();
    WaitText(G2Text(15156));
    if (SetRadioPower(1) != 0)
        return 0;
    int ok = 1;
    const auto counted = [&ok](ReplyVerdict v) {
        if (v != kAccepted)
            ok = 0;
    };
    if (action == 3) {
        WaitText(G2Text(15143));
        // MODES has to come before MODE. RadioReply looks up the current mode by name in the
        // protocol list that the MODES reply fills, and with no matching entry the MODE reply
        // gives no verdict.
        for (const char* c : {"$JRELAY,PORTC,$JRADIO,VERSION", "$JRELAY,PORTC,$JRADIO,MODES", "$JRELAY,PORTC,$JRADIO,MODE"})
            counted(Send(c, 10));
        for (const char* c : {"$JRELAY,PORTC,$JRADIO,POWER", "$JRELAY,PORTC,$JRADIO,FREQUENCY"})
            counted(Send(QByteArray(c), 10, 10));
        return ok;
    }
    WaitText(G2Text(15144));
    // The stored frequency is in Hz and the command takes MHz: 461025000 becomes "461.025000". The
    // last field is always 12.5.
    counted(Send(Printed("$JRELAY,PORTC,$JRADIO,FREQUENCY,%.6lf,12.5", r.m_CurrentFrequency * 0.000001), 10, 3));
    counted(Send(Printed("$JRELAY,PORTC,$JRADIO,POWER,%d", r.GetSelectedPower()), 10, 6));
    const QByteArray mode = r.GetSelectedProtocolName().toLatin1().left(99);
    counted(Send(Printed("$JRELAY,PORTC,$JRADIO,MODE,%s", mode.constData()), 10, 6));
    return ok;
}

int G2Hemisphere2::SetRadioPower(int on)
{
    if (!on) {
        const ReplyVerdict v = Send("$JRELAY,PORTC,$POWERSTATE,UHFRADIO,OFF");
        Pause(1000);
        return v;
    }
    // The radio takes a while to answer after power-up; a second round
    // catches one that missed the first.
    const auto powerUp = [this] {
        Send("$JRELAY,PORTC,$POWERSTATE,UHFRADIO,ON");
        Pause(2000);
        // The verdict of the round is that of the VERSION query, not of the power command, because
        // an answer from the radio itself shows that it is running.
        return SendCommandLine("$JRELAY,PORTC,$JRADIO,VERSION", 0, 2, 4, 5000);
    };
    const ReplyVerdict first = powerUp();
    if (first == kAccepted)
        return 0;
    return first + powerUp();
}

// The order follows what each step needs: receiver input, module power, access point, then waiting
// until the module is online. A direct TCP connection can be set up only after that. For other
// modes the function ends there, and NTRIP is started by ConnectNtripViaReceiver.
int G2Hemisphere2::GsmLink()
{
    const structProfileG2& p = *GetProfile();
    RoverInputSet();
    bool accepted = Send("$JDIFF,RTK") == kAccepted;
    // Send stands on the left of && so that the command goes out even when an earlier one was
    // refused; the other order would skip it.
    accepted = Send("$JRELAY,PORTC,$POWERSTATE,GSM,ON") == kAccepted && accepted;
    Pause(2000);
    const QByteArray apn = text(p.Mobile.GSM.APN), user = text(p.Mobile.GSM.Username),
                     password = text(p.Mobile.GSM.Password);
    // A password without a user is left out: with the access point "internet" and no user the line
    // ends in "$APNCFG,internet", with a user it goes on with ",user,password".
    QByteArray c = "$JRELAY,PORTC,$APNCFG," + apn;
    if (!user.isEmpty())
        c += ',' + user + ',' + password;
    QList<QByteArray> secrets;
    for (const QByteArray& s : {apn, user, password})
        if (!s.isEmpty())
            secrets.append(s);
    accepted = Send(c, -1, 1, secrets) == kAccepted && accepted;
    if (!accepted)
        return 0;
    // States of an earlier link are not this one's.
    m_ModuleState = -1;
    // Up to 90 queries with a second between them, so a module that does not register is given up
    // after a minute and a half or more.
    if (PollModule(90, -1) != 1)
        return 0;
    if (p.Mobile.Mode != kModemDirect)
        return 1;
    if (Send(Printed("$JRELAY,PORTC,$GSMCFG,DIRECT,%s,%d", p.Network.IPAddress, int(p.Network.Port))) != kAccepted)
        return 0;
    // Here only state 24 counts, whereas the first wait also accepted 23 and 26.
    return PollModule(45, 24);
}

// wantedState -1: until the module is connected (23, 24 or 26), its states
// shown on the way; else until an accepted query shows that state.
int G2Hemisphere2::PollModule(int polls, int wantedState)
{
    // The first query goes out at once; the pause comes before each later one. A query that is not
    // accepted uses up a poll but does not end the wait, and the state is not read after it.
    for (int i = 0; i < polls; ++i) {
        if (i > 0)
            Pause(1000);
        if (Send("$JRELAY,PORTC,$GSM,STATUS") != kAccepted)
            continue;
        // ModuleRules stores the state on the reader thread before it passes the reply, so after
        // an accepted query this is the value from that reply if it held a number.
        const int state = m_ModuleState.load();
        if (wantedState >= 0) {
            if (state == wantedState)
                return 1;
            WaitText(QStringLiteral("Checking data connection"));
            // While waiting for one given state, numbers outside the known range do not end the
            // loop; only running out of polls does.
            continue;
        }
        if (state == 23 || state == 24 || state == 26)
            return 1;
        // A state still at -1 after an accepted reply means that the reply held no readable
        // number. It ends the wait just like a number above 26.
        if (state < 0 || state > 26) {
            WaitError(QStringLiteral("GSM error"));
            return 0;
        }
        const QString t = GsmStateText(state);
        if (!t.isEmpty())
            WaitText(t);
    }
    return 0;
}

// Action 3 reads the beam in use into the record and action 4 sets the receiver to the record's
// beam. Any other action selects L-band as the correction source. With a null record, 3 and 4 send
// nothing and return 1.
int G2Hemisphere2::LBandLink(int action, RadioModemSetup* record)
{
    const structProfileG2& p = *GetProfile();
    int ok = 1;
    const auto counted = [&ok](ReplyVerdict v) {
        if (v != kAccepted)
            ok = 0;
    };
    if (action == 3) {
        WaitText(G2Text(15154));
        if (record) {
            counted(Send("$JLBEAM"));
            counted(Send("$JFREQ"));
            G2Data shared;
            // LBeamRules publishes the beam before it passes the reply, so the copy fetched here,
            // after both commands, already holds it.
            GetData(shared);
            record->m_Frequency = shared.m_LBand.m_Frequency;
            record->m_LinkRate = shared.m_LBand.m_BaudRate;
        }
        return ok;
    }
    if (action == 4) {
        WaitText(G2Text(15155));
        if (record) {
            // A whole part of 0 selects the short form without a link rate. Otherwise Hz are
            // turned into kHz: 1545530000 is sent as "1545530.0" followed by the rate.
            if (int(record->m_Frequency) == 0)
                counted(Send("$JFREQ,0"));
            else
                counted(Send(Printed("$JFREQ,%.1f,%d", record->m_Frequency * 0.001, record->m_LinkRate)));
        }
        return ok;
    }
    WaitText(G2Text(15161));
    counted(Send("$JBOOT,OMNI"));
    // The two OmniSTAR services are sorted into these lists so that each ends up in exactly one of
    // them. Mode 4 includes OMNIHP and excludes OMNIVBS; mode 6 includes both.
    QByteArray include = "$JDIFFX,INCLUDE", exclude = "$JDIFFX,EXCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR,SBAS";
    const bool vbs = (p.OmniSTAR.Mode & 2) != 0;
    (vbs ? include : exclude) += ",OMNIVBS";
    if (p.OmniSTAR.Mode & 4) {
        include += ",OMNIHP";
        counted(Send(include));
    } else {
        // With neither service chosen the include list would name no source, so it is not sent at
        // all and only the exclusion goes out.
        exclude += ",OMNIHP";
        if (vbs)
            counted(Send(include));
    }
    counted(Send(exclude));
    counted(Send("$JHP,MODE,IGNORECONV,NO"));
    counted(Send("$JHP,LIMIT,0.0"));
    counted(Send("$JDIFF,LBAND"));
    // The verdict of this last command does not affect the result, unlike those of the commands
    // before it.
    Send("$JHP,MODE,AUTOSEED,YES");
    return ok;
}

// The controller's own sources are stopped first, then the module, then the receiver's correction
// input and base mode. Refused commands are passed over, so the stop runs to its end and returns 1
// in any case.
int G2Hemisphere2::StopDataLink()
{
    Internet().Disconnect();
    SerialForwarder().Stop();
    if (Model() == kModelRelay) {
        Send("$JRELAY,PORTC,$POWERSTATE,GSM,OFF");
        SetRadioPower(0);
    }
    for (const char* c : {"$JDIFF,NONE", "$JRTK,5,0", "$JMODE,BASE,NO"})
        Send(c);
    m_AlertFlag = 0;
    // Baseline and correction data of the ended link are cleared and published at once; otherwise
    // they would stay on show until later messages replaced them. The position itself is kept.
    m_Working.m_Position.ClearBaseline();
    m_Working.m_Correction.Reset();
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return 1;
}

// The message type passed in is not used. For the two models tested here all commands sent must be
// accepted; for others only $JMODE decides, so a refused $JRTK still gives 1.
int G2Hemisphere2::SetRoverCorrectionInput(int)
{
    const std::uint32_t model = Model();
    const bool all = model == kModelRelay || model == kModelLinkInfo;
    bool ok = Send("$JMODE,BASE,NO") == kAccepted;
    const bool rtk = Send("$JRTK,5,0") == kAccepted;
    bool diff = true;
    // Without a correction link no $JDIFF is sent, and diff stays true so that its absence does
    // not count as a refusal.
    if (LinkType() != kLinkNone)
        diff = Send("$JDIFF,RTK") == kAccepted;
    if (all)
        ok = ok && rtk && diff;
    return ok ? 1 : 0;
}

// Base mode, station number, position and format are set first; "$JRTK,5,1" comes last, so the
// transmission is not switched on until the other steps have been accepted. The first three end
// the function at once when refused, while the format commands are all sent before their result
// counts.
int G2Hemisphere2::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    if (Send("$JMODE,BASE,YES") != kAccepted)
        return 0;
    // A negative station number is sent as 0.
    if (Send(Printed("$JRTK,28,%d", stationId < 0 ? 0 : stationId)) != kAccepted)
        return 0;
    // The position given is that of the ground mark, so the antenna height is added: 100.000 m
    // with an antenna at 1.850 m is sent as 101.850. ProcessBinaryPosition takes the same height
    // off again.
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    if (Send(Printed("$JRTK,1,%.8lf,%.8lf,%.3lf", latitude, longitude, height + antenna)) != kAccepted)
        return 0;
    const structProfileG2* p = GetProfile();
    const char* format = nullptr;
    // A missing profile gives 0 and leaves through the default branch, which is why p can be used
    // without a test further down.
    switch (p ? p->Correction.Message : 0) {
    case 1: format = "RTCM"; break;
    case 2: format = "RTCM3"; break;
    case 4:
    case 8: format = "CMR"; break;
    case 1024: format = "ROX"; break;
    default: return 0;
    }
    // Only a receiver-port link gets the format on that port (Bluetooth none).
    const int link = LinkType();
    // Bluetooth is port 2 and matches neither pass of the loop below, and -1 does the same for the
    // other links. In both cases all eight commands switch a format off.
    const int portIndex = link == kLinkPort ? p->Correction.Port.Port : -1;
    bool ok = true;
    for (const char* f : {"RTCM", "RTCM3", "CMR", "ROX"})
        for (int portAt = 0; portAt < 2; ++portAt) {
            // For CMR on port 1 only "$JASC,CMR,1,PORTB" carries a 1; the other seven send 0,
            // which also ends a format left on from an earlier setup.
            const int on = std::strcmp(f, format) == 0 && portAt == portIndex ? 1 : 0;
            ok = Send(Printed("$JASC,%s,%d,%s", f, on, portAt == 0 ? "PORTA" : "PORTB")) == kAccepted && ok;
        }
    if (link == kLinkRadio)
        ok = Send(Printed("$JRELAY,PORTC,$JRADIO,BASEOUTPUT,%s", format)) == kAccepted && ok;
    if (!ok)
        return 0;
    return Send("$JRTK,5,1") == kAccepted ? 1 : 0;
}

// The reply is stored by the BasePosition reader; this function clears the old value, asks, and
// copies the result out. Once the command is accepted the outputs are written even if the result
// is 0, and then they hold zeros unless a local base was reported.
int G2Hemisphere2::GetBasePosition(double* latitude, double* longitude, double* height)
{
    {
        // The reader thread writes the base position under the same lock. It has to be free again
        // before Send, because the reader needs it to store the reply.
        std::lock_guard<std::mutex> g(m_StateLock);
        m_LocalBase.m_Lat = m_LocalBase.m_Lon = m_LocalBase.m_Height = 0;
    }
    m_LocalBaseRead = 0;
    if (Send("$JRTK,17") != kAccepted)
        return 0;
    const G2DataPosGeod b = LocalBase();
    if (latitude)
        *latitude = b.m_Lat;
    if (longitude)
        *longitude = b.m_Lon;
    if (height)
        *height = b.m_Height;
    // A reply about a remote base gives no position of this receiver's own.
    return m_LocalBaseRead.load() == 1 ? 1 : 0;
}

// Over GSM the caster command goes out without a mountpoint, and the module answers with the
// source table. ModuleRules collects the entries and passes the command at the end mark, hence the
// long wait. Links other than GSM and internet have no table to fetch and return 1.
int G2Hemisphere2::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    const int link = LinkType();
    if (link == kLinkGsm) {
        if (!CheckValues({{"The caster host", text(p->NTRIP.IPAddress)}}))
            return 0;
        StopOutput();
        const bool ok =
            Send(Printed("$JRELAY,PORTC,$GSMCFG,NTRIP,%s,%d", p->NTRIP.IPAddress, int(p->NTRIP.Port)), 45) == kAccepted;
        StartPositionOutput();
        return ok ? 1 : 0;
    }
    if (link == kLinkInternet)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    return 1;
}

// Over GSM the module holds the NTRIP connection, so the access data has to fit into a module
// command and is checked first. Over the internet link the controller connects itself. Other links
// return 1 without doing anything.
int G2Hemisphere2::ConnectNtripViaReceiver(const char* mountpoint, int, int gga)
{
    const structProfileG2* p = GetProfile();
    const int link = LinkType();
    // A null mountpoint is treated as an empty name.
    const QByteArray mount(mountpoint ? mountpoint : "");
    if (link == kLinkGsm) {
        if (!G2IsSafeMountpointName(mount)) {
            WaitError(G2Text(kTextRefusedValue).arg(QStringLiteral("The mountpoint")));
            return 0;
        }
        if (!CheckValues({{"The caster host", text(p->NTRIP.IPAddress)},
                          {"The caster user", text(p->NTRIP.Username)},
                          {"The caster password", text(p->NTRIP.Password)}}))
            return 0;
        StopOutput();
        const int ok = ConnectModuleNtrip(mount.constData(), gga);
        StartPositionOutput();
        return ok;
    }
    if (link == kLinkInternet) {
        // The caster is connected even if the rover setup failed, but both must succeed for a
        // result of 1.
        const int rover = SetRoverCorrectionInput(p->Correction.Message);
        G2Internet& net = Internet();
        // Casters left from an earlier connection are dropped, so that only the one from the
        // profile is connected.
        net.RemoveAllCasters();
        net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mount.constData(), p->NTRIP.Username, p->NTRIP.Password, gga,
                      1.0, 1, 3, 1);
        const int connected = net.Connect(kInternetNtrip);
        return rover == 1 && connected == 1 ? 1 : 0;
    }
    return 1;
}

// The GGA setting is sent before the caster data, so it is in place when the module connects. The
// rover input follows only once the module reports the connection.
int G2Hemisphere2::ConnectModuleNtrip(const char* mountpoint, int gga)
{
    const structProfileG2& p = *GetProfile();
    if (Send(gga == 1 ? "$JRELAY,PORTC,$GSM,NTRIPGGA,YES" : "$JRELAY,PORTC,$GSM,NTRIPGGA,NO") != kAccepted)
        return 0;
    const QByteArray user = text(p.NTRIP.Username), password = text(p.NTRIP.Password);
    // In this line the mountpoint is field 7, after "$JRELAY", "PORTC", "$GSMCFG", "NTRIP", host
    // and port. ModuleRules compares that field with the reply, so the order here and there must
    // stay in step.
    QByteArray c = Printed("$JRELAY,PORTC,$GSMCFG,NTRIP,%s,%d,%s", p.NTRIP.IPAddress, int(p.NTRIP.Port), mountpoint);
    if (!user.isEmpty())
        c += ',' + user + ',' + password;
    if (Send(c, -1, 1, password.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{password}) != kAccepted)
        return 0;
    // A connection of an earlier stream is not this one's.
    m_ModuleConnection = -1;
    bool connected = false;
    for (int i = 0; i < 30 && !connected; ++i) {
        if (i > 0)
            Pause(1000);
        // Both conditions have to hold in the same round: the query was accepted, and the
        // connection value from the status reply is 8. After 30 rounds without this the link
        // counts as failed.
        connected = Send("$JRELAY,PORTC,$GSM,STATUS") == kAccepted && m_ModuleConnection.load() == 8;
    }
    if (!connected)
        return 0;
    return SetRoverCorrectionInput(p.Correction.Message) == 1 ? 1 : 0;
}
