// The second class's correction link: the receiver port (with the power and
// port values some models need), radios behind a pass-through and the
// receiver's radio switch, the GSM modem with its PPP, TCP and NTRIP
// clients, and the controller's internet link.
#include "gnss/drivers/other/G2Marvane.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2PortRestore.h"
#include "gnss/core/G2RadioEscape.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/other/GrilCommon.h"

namespace {

using gril::Printed;

constexpr std::uint32_t kSlotsModel = 0x4000002;

QByteArray Quoted(const char* text)
{
    return '"' + QByteArray(text) + '"';
}

// See the first class's: the relay and the port come back on every path.
class PassThrough
{
public:
    PassThrough(G2Marvane& d, int flow) : m_d(d), m_flow(flow), m_restore(d.Port(), d.m_ReaderRoute)
    {
        d.SetPortPassThrough(1, flow);
    }
    ~PassThrough() { m_d.SetPortPassThrough(0, m_flow); }
    PassThrough(const PassThrough&) = delete;
    PassThrough& operator=(const PassThrough&) = delete;

private:
    G2Marvane& m_d;
    int m_flow;
    G2PortRestore m_restore;
};

} // namespace

int G2Marvane::SetUpLink(int action, HWND, double latitude, double longitude, double height, int stationId)
{
    bool roverInput = true;
    const int failures = linkSetUp(action, &roverInput);
    if (failures == 0 && ((action == 1 && roverInput) || action == 2)) {
        WaitText(G2Text(15150));
        return StartRole(action, latitude, longitude, height, stationId);
    }
    return failures;
}

int G2Marvane::linkSetUp(int action, bool* roverInput)
{
    const structProfileG2& p = *GetProfile();
    m_Replies.ClearTerminalPort();
    Send("%req%print,/cur/term:on");
    const int index = p.Correction.Port.Port;
    m_CorrectionPort = index == 1 ? "b" : index == 2 ? "c" : index == 3 ? "d" : "a";
    if (const int failures = portSettings())
        return failures;
    switch (p.Correction.Mode) {
    case gril::kLinkRadio:
        return radioLink(action);
    case gril::kLinkModem:
        return modemLink(roverInput);
    case gril::kLinkInternet:
        return internetLink(roverInput);
    default:
        return 0;
    }
}

int G2Marvane::portSettings()
{
    structProfileG2& p = *GetProfile();
    COMSetting& port = p.Correction.Port;
    const int link = p.Correction.Mode;
    const int kind = p.Radio.Model;
    // These models' radio and modem ports run at fixed settings; the
    // working profile keeps them afterwards.
    if (groupA()) {
        Send("%ack%set,/par/pwr/switch/2,y");
        if (port.Port == 2 &&
            ((link == gril::kLinkRadio && (kind == gril::kRadioUhf2 || kind == gril::kRadioUhf3)) ||
             link == gril::kLinkModem)) {
            port.Baud = 38400;
            port.DataBits = 8;
            port.StopBits = 1;
            port.Parity = 0;
            port.Flow = 0;
        }
    } else {
        Send("%ack%set,/par/pwr/slots,on");
        Send("%ack%set,/par/pwr/switch,{y,y,y}");
        if (Model() == kSlotsModel && port.Port == 2 && link == gril::kLinkRadio) {
            port.DataBits = 8;
            port.StopBits = 1;
            port.Parity = 0;
            port.Flow = 0;
        }
    }
    const char* parity = port.Parity == 0 ? "N" : port.Parity == 1 ? "odd" : port.Parity == 2 ? "even" : "";
    return SendPortSettings("dev/ser/" + m_CorrectionPort, port, parity);
}

int G2Marvane::radioLink(int action)
{
    const structProfileG2& p = *GetProfile();
    const int kind = p.Radio.Model;
    WaitText(G2Text(15159));
    // The outside radios and the receiver's own radio are read and written
    // alike; the own one with RTS/CTS off meanwhile.
    const auto exchange = [&](int flow) {
        int r = 1;
        if (action == 3) {
            m_RadioConfig.Reset();
            WaitText(G2Text(15143));
            PassThrough pass(*this, flow);
            r = QueryRadioModem(kind);
        } else if (action == 4) {
            WaitText(G2Text(15144));
            PassThrough pass(*this, flow);
            r = ApplyRadioModemSettings(kind);
        }
        return r != 1 ? 1 : 0;
    };
    switch (kind) {
    case gril::kRadioPacificCrest:
    case gril::kRadioSatel:
    case gril::kRadioPacificCrestAdl:
        return exchange(0);
    case gril::kRadioHopping: {
        PassThrough pass(*this, 0);
        return SetFrequencyHoppingModem(kind, nullptr, action, p.Radio.Channel, 0, 0, nullptr) != 1;
    }
    case gril::kRadioUhf2:
    case gril::kRadioUhf3:
        if (action == 1 || action == 2)
            return groupA() && SetRadioSwitch(0) != 1 ? 1 : 0;
        return action == 3 || action == 4 ? exchange(1) : 0;
    default:
        return 0;
    }
}

int G2Marvane::modemLink(bool* roverInput)
{
    const structProfileG2& p = *GetProfile();
    const auto pause = [this](int ms) { Pause(ms); };
    Send("%ack%set,/par/rover/mode/,off");
    if (SetRadioSwitch(1) != 1)
        return 1;
    WaitText(G2Text(92846));
    bool signal = false;
    {
        PassThrough pass(*this, 1);
        if (G2ModemEscape(*this, "+++", "ate0\r\n", 5, 500, pause) == 1) {
            // The modem's answer sets the verdict: no signal is refused.
            for (int t = 0; t < 20 && !signal; ++t) {
                if (t > 0)
                    Pause(1000);
                signal = SendCommand("at+csq\r\n", 0, -1, 1, 1000) == kAccepted;
            }
        }
    }
    if (!signal)
        return 1;
    const QString terminal = m_Replies.TerminalPort();
    if (!groupA())
        m_CorrectionPort = "b";
    else if (terminal == u"a")
        m_CorrectionPort = "d";
    else if (terminal == u"d")
        m_CorrectionPort = "a";
    WaitText(QStringLiteral("Configuring GSM modem"));
    const structGSMG2& gsm = p.Mobile.GSM;
    const QByteArray pin(gsm.PIN), password(gsm.Password);
    if (!pin.isEmpty())
        SendSecret("%ack%set,/par/modem/c/pin," + Quoted(gsm.PIN), pin);
    Send("%ack%set,/par/ppp/modem,arwest");
    Send("%ack%set,/par/ppp/debug,off");
    Send("%ack%set,/par/ppp/speed,115200");
    Send("%ack%set,/par/ppp/gprs/dial,\"*99***1#\"");
    Send("%ack%set,/par/modem/c/mode,off");
    int failures = PollState("%req-off%print,/par/ppp/state:on", 20);
    if (failures == 0) {
        Send("%ack%set,/par/ppp/gprs/pdp/apn," + Quoted(gsm.APN));
        Send("%ack%set,/par/ppp/gprs/user," + Quoted(gsm.Username));
        SendSecret("%ack%set,/par/ppp/gprs/passwd," + Quoted(gsm.Password), password);
        Send("%ack%set,/par/modem/c/mode,gprs");
        failures += PollState("%req-connected%print,/par/ppp/state:on", 60);
    }
    if (failures) {
        Send("%req%print,/par/ppp/error:on");
        return failures;
    }
    return modemNetwork(roverInput);
}

int G2Marvane::modemNetwork(bool* roverInput)
{
    const structProfileG2& p = *GetProfile();
    int failures = 0;
    if (p.Mobile.Mode == gril::kModeTcp) {
        *roverInput = false;
        WaitText(QStringLiteral("Configuring Network"));
        Send("%ack%set,/par/ntrip/mode,off");
        bool off = PollState("%req-off%print,/par/ntrip/state:on", 30) == 0;
        Send("%ack%set,/par/mobile/debug,off");
        Send("%ack%set,/par/mobile/mode,off");
        off = PollState("%req-off%print,/par/mobile/state:on", 30) == 0 && off;
        Send("%ack%set,/par/mobile/service,ip");
        Send("%ack%set,/par/mobile/ip/addr," + QByteArray(p.Network.IPAddress));
        Send(Printed("%%ack%%set,/par/mobile/ip/port,%d", int(p.Network.Port)));
        Send("%ack%set,/par/mobile/ip/user," + Quoted(p.Network.Username));
        SendSecret("%ack%set,/par/mobile/ip/passwd," + Quoted(p.Network.Password),
                   QByteArray(p.Network.Password));
        Send(Printed("%%ack%%set,/par/mobile/data/port,/dev/ser/%s", m_CorrectionPort.constData()));
        Send(p.Network.NMEA == 1 ? "%ack%set,/par/mobile/ip/gga,10" : "%ack%set,/par/mobile/ip/gga,0");
        WaitText(G2Text(15150));
        const bool rover = SetRoverCorrectionInput(p.Correction.Message) == 1;
        failures += !rover;
        if (off && rover) {
            failures += !Accepted("%ack%set,/par/mobile/mode,on");
            failures += PollState("%req-available%print,/par/mobile/state:on", 10);
        } else {
            // The client was never switched on: the link is not up.
            failures += !off;
        }
        Send("%req%print,/par/mobile/error:on");
    } else if (p.Mobile.Mode == gril::kModeNtrip) {
        *roverInput = false;
        WaitText(QStringLiteral("Configuring NTRIP"));
        Send("%ack%set,/par/mobile/mode,off");
        PollState("%req-off%print,/par/mobile/state:on", 30);
        Send("%ack%set,/par/ntrip/debug,off");
        Send("%ack%set,/par/ntrip/mode,off");
        PollState("%req-off%print,/par/ntrip/state:on", 30);
        Send("%ack%set,/par/ntrip/caster/addr," + QByteArray(p.NTRIP.IPAddress));
        Send(Printed("%%ack%%set,/par/ntrip/caster/port,%d", int(p.NTRIP.Port)));
        Send("%ack%set,/par/ntrip/caster/user," + Quoted(p.NTRIP.Username));
        SendSecret("%ack%set,/par/ntrip/caster/passwd," + Quoted(p.NTRIP.Password),
                   QByteArray(p.NTRIP.Password));
        Send("%req%print,/par/ntrip/error:on");
    }
    return failures;
}

int G2Marvane::internetLink(bool* roverInput)
{
    // The NTRIP client's rover input follows its connection.
    if (GetProfile()->Internet.Mode == gril::kModeNtrip)
        *roverInput = false;
    return gril::InternetLink(*this, m_Sourcetable);
}

void G2Marvane::SetPortPassThrough(int on, int flow)
{
    const char* port = m_CorrectionPort.constData();
    if (on) {
        if (flow == 1)
            Send(Printed("%%ack%%set,/par/dev/ser/%s/rtscts,off", port), 1);
        Send(Printed("%%ack%%set,/par/dev/ser/%s/echo,/cur/term", port), 1);
        Send(Printed("%%ack%%set,/par/dev/ser/%s/imode,echo", port), 1);
        Send("%ack%set,/par/cur/term/eoff,QUIT", 1);
        Send("%ack%set,/par/cur/term/echo,/dev/null", 1);
        Send("%ack%set,/par/cur/term/imode,echo", 1);
        Send(Printed("%%ack%%set,/par/cur/term/echo,/dev/ser/%s", port), 1);
        return;
    }
    Send("QUIT", 0);
    Send("%ack%set,/par/cur/term/imode,cmd");
    Send(Printed("%%ack%%set,/par/dev/ser/%s/echo,/dev/null", port), 1);
    Send(Printed("%%ack%%set,/par/dev/ser/%s/imode,cmd", port));
    if (flow == 1) {
        const structProfileG2* p = GetProfile();
        const bool rtscts = p && p->Correction.Port.Flow == 2;
        Send(Printed("%%ack%%set,/par/dev/ser/%s/rtscts,%s", port, rtscts ? "on" : "off"));
    }
}

int G2Marvane::SetRadioSwitch(int position)
{
    PassThrough pass(*this, 1);
    // The radio's own commands, raw: the relay passes them as typed.
    const auto raw = [this](const char* text, int wait) { return SendCommand(text, 0, wait, 1, 1000); };
    if (RadioEscape("++++", 8, true) != 1)
        return 0;
    raw("state temp\r\n", 1);
    int result = 0;
    if (raw("link rfsw\r\n", 1) == kAccepted) {
        if (RadioSwitch() != position) {
            raw(position ? "link rfsw 1\r\n" : "link rfsw 0\r\n", 3);
            raw("save\r\n", 10);
        }
        result = 1;
    }
    raw("datamode\r\n", 0);
    return result;
}

int G2Marvane::StopDataLink()
{
    Internet().Disconnect();
    StopOutput();
    Send("%ack%set,/par/ppp/speed,115200");
    Send("%ack%set,/par/ntrip/mode,off");
    Send("%ack%set,/par/mobile/mode,off");
    Send("%ack%set,/par/modem/c/mode,off");
    StartPositionOutput();
    m_AlertFlag = 0;
    return 1;
}

bool G2Marvane::ReadReceiverSourcetable()
{
    const bool ok = gril::SendGrilCommandWithinMs(*this, "%req-sourcetable%print,/par/ntrip/caster/table:on",
                                                  m_SourcetableWaitMs) == kAccepted;
    Send("%req%print,/par/ntrip/error:on");
    return ok;
}

int G2Marvane::ConnectReceiverClient(const QByteArray& name, int ggaUpload)
{
    int failures = 0;
    if (!name.isEmpty()) {
        failures += !Accepted("%ack%set,/par/ntrip/mode,off");
        failures += PollState("%req-off%print,/par/ntrip/state:on", 30);
        failures += !Accepted(Printed("%%ack%%set,/par/ntrip/data/port,/dev/ser/%s", m_CorrectionPort.constData()));
        Send(ggaUpload == 1 ? "%ack%set,/par/ntrip/caster/nmea,10" : "%ack%set,/par/ntrip/caster/nmea,0");
        failures += !Accepted("%ack%set,/par/ntrip/caster/mountpt," + name);
        if (failures == 0) {
            SetRoverCorrectionInput(GetProfile()->Correction.Message);
            failures += !Accepted("%ack%set,/par/ntrip/mode,on");
            failures += PollState("%req-data%print,/par/ntrip/state:on", 10);
        }
    } else {
        Send("%ack%set,/par/ntrip/mode,off");
        failures += PollState("%req-off%print,/par/ntrip/state:on", 10);
    }
    Send("%req%print,/par/ntrip/error:on");
    Send("%ack%set,/par/pos/pd/ref/clean,on");
    Send("%ack%set,/par/pos/pd/ref/keep,off");
    return failures;
}
