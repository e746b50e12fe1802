// The first class's correction link: the receiver port, an outside radio
// behind a pass-through, the internal UHF and GSM modem, the controller's
// internet link, and the NTRIP client of either modem.
#include "gnss/drivers/other/G2Javad.h"

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2PortRestore.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/other/GrilCommon.h"

namespace {

using gril::Printed;

// The pass-through for one exchange: the receiver's relay and the port's
// framing and watch come back whichever way the exchange ends.
class PassThrough
{
public:
    // m_restore is built before the body switches the relay on, so it is given the port and reader
    // route as they were. On the way out the destructor body ends the relay first, and m_restore
    // is destroyed after it. Keep that order when adding members.
    PassThrough(G2Javad& d, char letter) : m_d(d), m_letter(letter), m_restore(d.Port(), d.m_ReaderRoute)
    {
        m_failed = d.SetPortPassThrough(1, letter) != 0;
    }
    // Runs after a failed set-up too, so a relay that was only partly switched on is also taken
    // back.
    ~PassThrough() { m_d.SetPortPassThrough(0, m_letter); }
    PassThrough(const PassThrough&) = delete;
    PassThrough& operator=(const PassThrough&) = delete;
    bool failed() const { return m_failed; }

private:
    G2Javad& m_d;
    char m_letter;
    G2PortRestore m_restore;
    bool m_failed = false;
};

// The protocol family of a UHF protocol code; null: none has settings.
const char* UhfFamily(int code)
{
    switch (code) {
    case 1:
    case 2: return "sim";
    case 7:
    case 8: return "trm";
    case 12:
    case 13: return "tmo";
    case 14:
    case 15: return "stl";
    default: return nullptr;
    }
}

const char* UhfProtocol(int code)
{
    switch (code) {
    case 1: return "simrx";
    case 2: return "simtx";
    case 7: return "trmrx";
    case 8: return "trmtx";
    case 12: return "tmorx";
    case 13: return "tmotx";
    default: return nullptr;
    }
}

} // namespace

int G2Javad::SetUpLink(int action, HWND radio, double latitude, double longitude, double height, int stationId)
{
    // The result counts failed steps, so 0 means success. The role starts only for actions 1 and 2
    // and only on a link without failures; actions 3 and 4 end with the link's own result.
    const int failures = linkSetUp(action, reinterpret_cast<RadioModemSetup*>(radio));
    if (failures == 0 && (action == 1 || action == 2))
        return StartRole(action, latitude, longitude, height, stationId);
    return failures;
}

int G2Javad::linkSetUp(int action, RadioModemSetup* radio)
{
    const structProfileG2& p = *GetProfile();
    const int index = p.Correction.Port.Port;
    // Index 1 gives port b, 2 gives d and any other value a, so index 2 makes the path
    // "dev/ser/d".
    const char letter = index == 1 ? 'b' : index == 2 ? 'd' : 'a';
    m_CorrectionPort = QByteArray("dev/ser/") + letter;
    // Reset on every set-up, because modemLink may have left the client's path here from an
    // earlier link.
    m_InputPath = m_CorrectionPort;
    const COMSetting& port = p.Correction.Port;
    const char* parity = port.Parity == 1 ? "odd" : port.Parity == 2 ? "even" : "N";
    // The internal modem's port has no line settings.
    const int failures = index == 2 ? 0 : SendPortSettings(m_CorrectionPort, port, parity);
    switch (p.Correction.Mode) {
    case gril::kLinkRadio:
        // A radio is not touched once the port settings have failed, while the modem and internet
        // cases go on and add their own failures to the count.
        return failures ? failures : radioLink(action, radio, letter);
    case gril::kLinkModem:
        return failures + modemLink();
    case gril::kLinkInternet:
        return failures + gril::InternetLink(*this, m_Sourcetable);
    default:
        return failures;
    }
}

int G2Javad::radioLink(int action, RadioModemSetup* radio, char letter)
{
    const structProfileG2& p = *GetProfile();
    switch (p.Radio.Model) {
    case gril::kRadioPacificCrest:
    case gril::kRadioSatel:
    case gril::kRadioPacificCrestAdl:
        return outsideRadio(action, p.Radio.Model, letter);
    case gril::kRadioInternalUhf:
        // Only the modem port holds the internal modem; on another port it
        // is an outside radio of the first digital dialect.
        return p.Correction.Port.Port == 2 ? uhfModem(action, radio) : outsideRadio(action, gril::kRadioUhf1, letter);
    default:
        return 0;
    }
}

int G2Javad::outsideRadio(int action, int kind, char letter)
{
    // Lives until the function returns, so the radio calls below run through the open relay and it
    // closes only after their result is known.
    PassThrough pass(*this, letter);
    if (pass.failed())
        return 1;
    if (action == 3) {
        WaitText(G2Text(15143));
        // The radio calls report success as 1. The comparison turns that into 0 failures, and any
        // other result into 1.
        return QueryRadioModem(kind) != 1;
    }
    if (action == 4) {
        WaitText(G2Text(15144));
        return ApplyRadioModemSettings(kind) != 1;
    }
    return 0;
}

int G2Javad::uhfModem(int action, RadioModemSetup* radio)
{
    // Falls back to the driver's own record, so r is not null in any of the branches below.
    RadioModemSetup* r = radio ? radio : &m_ModemSetup;
    if (action == 3) {
        WaitText(G2Text(15143));
        // The replies write into r while it is attached. It is detached before the return because
        // it may belong to the caller; an early return added in between would have to detach it
        // too.
        m_Replies.AttachRadio(r);
        int failures = 0;
        failures += !Accepted("%req%print,/par/modem/c/uhf/link/freq:on");
        failures += !Accepted("%req%print,/par/modem/c/uhf/link/pwr:on");
        failures += !Accepted("%req%print,/par/modem/c/uhf/link/prot:on");
        // The reply has released the wait: the protocol is in the record.
        const char* family = UhfFamily(r->m_Protocol);
        // The "stl" family is asked for its channel spacing but not for scrambling; the setting
        // branch below makes the same distinction.
        if (family && std::strcmp(family, "stl") != 0)
            failures += !Accepted(Printed("%%req%%print,/par/modem/c/uhf/link/protst/%s/scr:on", family));
        if (family)
            failures += !Accepted(Printed("%%req%%print,/par/modem/c/uhf/link/protst/%s/space:on", family));
        m_Replies.AttachRadio(nullptr);
        return failures;
    }
    if (action == 4) {
        WaitText(G2Text(15144));
        // The modem is switched off before its settings change; a later call with action 1 or 2
        // brings it into UHF mode.
        SetUhfModemMode(0);
        Send(Printed("%%ack%%set,/par/modem/c/uhf/link/freq,%.0f", r->m_Frequency));
        Send(Printed("%%ack%%set,/par/modem/c/uhf/link/pwr,%d", gril::UhfPowerDbm(r->m_Power)));
        if (const char* protocol = UhfProtocol(r->m_Protocol))
            Send(Printed("%%ack%%set,/par/modem/c/uhf/link/prot,%s", protocol));
        const char* family = UhfFamily(r->m_Protocol);
        if (family && std::strcmp(family, "stl") != 0)
            Send(Printed("%%ack%%set,/par/modem/c/uhf/link/protst/%s/scr,%d", family, r->m_Scrambling));
        if (family)
            Send(Printed("%%ack%%set,/par/modem/c/uhf/link/protst/%s/space,%d", family, r->m_ChannelSpacing));
        return 0;
    }
    if (action == 1 || action == 2) {
        WaitText(G2Text(15156));
        SetUhfModemMode(1);
    }
    return 0;
}

// Works in two stages: the modem goes online first, then the TCP client on top of it is prepared.
// The TCP mode connects at once, whereas the NTRIP mode ends with the client off and its caster
// data stored, ready for ReadReceiverSourcetable and ConnectReceiverClient.
int G2Javad::modemLink()
{
    const structProfileG2& p = *GetProfile();
    WaitText(G2Text(15145));
    m_InputPath = "dev/tcpcl/a";
    const structGSMG2& gsm = p.Mobile.GSM;
    const QByteArray pin(gsm.PIN), apn(gsm.APN), user(gsm.Username), password(gsm.Password);
    Send("%ack%set,/par/net/tcpcl/mode,off");
    Send("%ack%set,/par/modem/c/type,gsm");
    Send("%ack%set,/par/net/ppp/gprs/user," + user);
    SendSecret("%ack%set,/par/net/ppp/gprs/passwd," + password, password);
    Send("%ack%set,/par/net/ppp/gprs/pdp/apn," + apn);
    // An empty PIN sends no command, so the receiver keeps whatever PIN setting it has.
    if (!pin.isEmpty())
        SendSecret("%ack%set,/par/modem/c/pin,\"" + pin + "\"", pin);
    int failures = 0;
    // A modem already online is left as it is.
    if (!Accepted("%req-connect%print,/par/modem/c/state:on")) {
        Send("%ack%set,/par/modem/c/mode,off");
        // The off state is polled for before the new mode is set. Each poll adds 0 when the state
        // was reached, so the sum stays 0 only if both were.
        failures += PollState("%req-off%print,/par/modem/c/state:on", 25);
        Send("%ack%set,/par/modem/c/mode,gprs");
        failures += PollState("%req-connect%print,/par/modem/c/state:on", 75);
    }
    Send("%req%print,/par/modem/c/err:on");
    // The client needs the modem online, so its settings are not sent after a failure.
    if (failures)
        return failures;
    if (p.Mobile.Mode == gril::kModeTcp) {
        Send("%ack%set,/par/net/tcpcl/mode,off");
        failures += PollState("%req-off%print,/par/net/tcpcl/state:on", 15);
        Send("%ack%set,/par/net/tcpcl/rcv/addr," + QByteArray(p.Network.IPAddress));
        Send(Printed("%%ack%%set,/par/net/tcpcl/rcv/port,%d", int(p.Network.Port)));
        Send("%ack%set,/par/net/tcpcl/rcv/login,\"\"");
        Send("%ack%set,/par/net/tcpcl/rcv/passwd,\"\"");
        Send("%ack%set,/par/net/tcpcl/rcv/raw,on");
        WaitText(G2Text(15148));
        // Starting the client comes last, after its address, port and login are in place.
        Send("%ack%set,/par/net/tcpcl/mode,rcv");
        failures += PollState("%req-connected%print,/par/net/tcpcl/state:on", 30);
    } else if (p.Mobile.Mode == gril::kModeNtrip) {
        const QByteArray casterPassword(p.NTRIP.Password);
        Send("%ack%set,/par/net/tcpcl/mode,off");
        failures += PollState("%req-off%print,/par/net/tcpcl/state:on", 15);
        Send("%ack%set,/par/net/tcpcl/ntrip/name,\"\"");
        Send("%ack%set,/par/net/tcpcl/ntrip/addr," + QByteArray(p.NTRIP.IPAddress));
        Send(Printed("%%ack%%set,/par/net/tcpcl/ntrip/port,%d", int(p.NTRIP.Port)));
        Send("%ack%set,/par/net/tcpcl/ntrip/user,\"" + QByteArray(p.NTRIP.Username) + "\"");
        SendSecret("%ack%set,/par/net/tcpcl/ntrip/passwd,\"" + casterPassword + "\"", casterPassword);
        // The mountpoint is chosen later, from the receiver's source table.
        Send("%ack%set,/par/net/tcpcl/ntrip/mountpt,\"\"");
    }
    Send("%req%print,/par/net/tcpcl/error:on");
    return failures;
}

int G2Javad::SetPortPassThrough(int on, char letter)
{
    // Makes a terminated string of the letter for the %s formats: 'b' leads to
    // /par/dev/ser/b/echo.
    const char port[2] = {letter, 0};
    if (on) {
        int failures = 0;
        failures += !Accepted(Printed("%%ack%%set,/par/dev/ser/%s/echo,/cur/term", port));
        failures += !Accepted(Printed("%%ack%%set,/par/dev/ser/%s/imode,echo", port));
        // The end word is set before the terminal enters echo mode, since the release depends on
        // "QUIT" to get out of the relay.
        failures += !Accepted("%ack%set,/par/cur/term/eoff,QUIT");
        failures += !Accepted("%ack%set,/par/cur/term/echo,/dev/null");
        failures += !Accepted("%ack%set,/par/cur/term/imode,echo");
        failures += !Accepted(Printed("%%ack%%set,/par/cur/term/echo,/dev/ser/%s", port));
        // All six steps are tried even after a refusal, and the result is the number refused.
        // PassThrough treats anything but 0 as failed.
        return failures;
    }
    // Has to come first: until the relay sees this word, what is sent goes on to the other port
    // instead of being taken as a command. The terminal then returns to command mode, followed by
    // the port.
    Send("QUIT", 0);
    Send("%ack%set,/par/cur/term/imode,cmd");
    Send(Printed("%%ack%%set,/par/dev/ser/%s/echo,/dev/null", port));
    Send(Printed("%%ack%%set,/par/dev/ser/%s/imode,cmd", port));
    return 0;
}

int G2Javad::SetUhfModemMode(int on)
{
    if (on) {
        // A modem already in the ready state is left running; otherwise it goes through off before
        // UHF mode is set.
        if (Accepted("%req-ready%print,/par/modem/c/state:on"))
            return 0;
        Send("%ack%set,/par/modem/c/mode,off");
        int r = PollState("%req-off%print,/par/modem/c/state:on", 25);
        Send("%ack%set,/par/modem/c/mode,uhf");
        r += PollState("%req-ready%print,/par/modem/c/state:on", 25);
        return r;
    }
    Send("%ack%set,/par/modem/c/mode,off");
    return PollState("%req-off%print,/par/modem/c/state:on", 25);
}

int G2Javad::StopDataLink()
{
    // Both possible carriers are shut down without looking at the profile, so the link also ends
    // properly if the mode was changed after the start.
    Internet().Disconnect();
    SetUhfModemMode(0);
    m_AlertFlag = 0;
    return 1;
}

bool G2Javad::ReadReceiverSourcetable()
{
    bool ok = false;
    // The table is fetched through the modem's connection, so with the modem offline the result is
    // false and no table request is sent.
    if (Accepted("%req-connect%print,/par/modem/c/state:on")) {
        ok = gril::SendGrilCommandWithinMs(*this, "%req%print,/par/net/tcpcl/ntrip/table:on", m_SourcetableWaitMs) ==
             kAccepted;
        Send("%req%print,/par/net/tcpcl/error:on");
    }
    return ok;
}

int G2Javad::ConnectReceiverClient(const QByteArray& name, int ggaUpload)
{
    int failures = 0;
    // A name connects to that mountpoint; an empty name only switches the client off.
    if (!name.isEmpty()) {
        Send("%ack%set,/par/net/tcpcl/mode,off");
        // The client is stopped before its mountpoint changes and started again with the new one.
        // A failed poll is counted but does not end the sequence.
        failures += PollState("%req-off%print,/par/net/tcpcl/state:on", 15);
        Send(ggaUpload == 1 ? "%ack%set,/par/net/tcpcl/ntrip/nmea,10" : "%ack%set,/par/net/tcpcl/ntrip/nmea,-1");
        Send("%ack%set,/par/net/tcpcl/ntrip/mountpt," + name);
        Send("%ack%set,/par/net/tcpcl/mode,ntrip");
        failures += PollState("%req-connected%print,/par/net/tcpcl/state:on", 30);
        // The rover is given its correction input only when both the stop and the new connection
        // succeeded.
        if (failures == 0)
            SetRoverCorrectionInput(GetProfile()->Correction.Message);
    } else {
        Send("%ack%set,/par/net/tcpcl/mode,off");
        failures += PollState("%req-off%print,/par/net/tcpcl/state:on", 15);
    }
    Send("%req%print,/par/net/tcpcl/error:on");
    return failures;
}
