// The correction links of the Pyrlo driver: the port or radio that carries
// the corrections, the controller's internet link, rover input and base
// output.
#include "gnss/drivers/other/G2Pyrlo.h"

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Turns the active profile's correction settings into receiver commands and, for internet
// corrections, into calls on the shared G2Internet object. StartDataLink records the port name
// first, because StartBaseOutput and StopDataLink read it back later. It then sets up the
// transport chosen by the mode and, if no step has failed, goes on to rover input or base output.
// Receiver output is stopped before these exchanges and the position output restarted after them.
// The two NTRIP methods act only when the profile's mode is the internet link.
constexpr std::uint32_t kModelRadio = 0x20000001;
constexpr int kLinkNone = 1;
constexpr int kLinkSerial = 2;
constexpr int kLinkRadio = 4;
constexpr int kLinkInternet = 1024;
constexpr int kInternalUhf = 0x1000000;
constexpr int kFormatTesk = 128;
constexpr int kTextInternetLink = 93220;

// Sign text, degrees, minutes and seconds of an angle, the seconds rounded
// to the decimals printed so that they never read 60.
struct Dms
{
    QByteArray sign;
    double degrees = 0, minutes = 0, seconds = 0;
};

// The sign is kept as text because it cannot survive in the degrees: an angle of -0.5 has 0
// degrees and 30 minutes, and only the leading "-" tells it from +0.5.
Dms SplitAngle(double angle, int decimals)
{
    Dms d;
    double sign = 1;
    CSurveyUtility::SplitDms(angle, decimals, &sign, &d.degrees, &d.minutes, &d.seconds);
    if (sign < 0)
        d.sign = "-";
    return d;
}

} // namespace

QByteArray G2Pyrlo::CorrectionPortName() const
{
    // The bytes are copied into a new array while the lock is held, so the result shares no buffer
    // with the member that StartDataLink may replace.
    std::lock_guard<std::mutex> g(m_StateLock);
    return QByteArray(m_CorrectionPort.constData(), m_CorrectionPort.size());
}

// The index counts from 0 and the receiver's ports from 1: index 0 with 115200, 8, 1, 0 becomes
// "[PORT]1,115200,8,1,NONE". A parity other than 1 or 2 is sent as NONE.
int G2Pyrlo::SetReceiverPort(int index, int baud, int dataBits, int stopBits, int parity, int flow)
{
    const char* parityText = parity == 1 ? "ODD" : parity == 2 ? "EVEN" : "NONE";
    QByteArray command = QString::asprintf("[PORT]%d,%d,%d,%d,%s", index + 1, baud, dataBits, stopBits, parityText)
                             .toLatin1();
    // Flow control is sent only for the second port of this model; elsewhere the flow argument has
    // no effect.
    if (Model() == kModelRadio && index == 1)
        command += flow == 2 ? ",HARDWARE" : ",NONE";
    return Send(command) == kAccepted ? 1 : 0;
}

// Action 1 ends in rover input and 2 in base output; 3 reads the radio's settings and 4 writes
// them, both only in radio mode. A failed step does not stop those after it within the transport
// set-up: it only turns the result to 0.
int G2Pyrlo::StartDataLink(int action, HWND, double lat, double lon, double height, int)
{
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // Switched off for the whole set-up and on again at the end. The return for a missing profile
    // has to stay above this line, or the check would remain off.
    Port().InactivityCheck = 0;
    StopOutput();
    const int receiverPort = p->Correction.Port.Port;
    {
        std::lock_guard<std::mutex> g(m_StateLock);
        // An index outside 0 to 2 gives an empty name, which StopDataLink takes to mean that there
        // is no port output to end.
        m_CorrectionPort = receiverPort == 0 ? "1" : receiverPort == 1 ? "2" : receiverPort == 2 ? "RADIO" : "";
    }
    bool ok = true;
    const auto send = [&](const QByteArray& c) {
        if (Send(c) != kAccepted)
            ok = false;
    };
    const COMSetting& port = p->Correction.Port;
    switch (p->Correction.Mode) {
    case kLinkNone:
        send("[RADIO]OFF");
        break;
    case kLinkSerial:
        if (Model() == kModelRadio)
            send("[RADIO]OFF");
        send("[PRDGPSMODE]RTCM1,ON");
        if (receiverPort == 0)
            send("[OUTPUT]NONE,,,1");
        else if (receiverPort == 1)
            send("[OUTPUT]NONE,,,2");
        // Index 2 is the radio, which has no serial settings to send.
        if (receiverPort != 2 &&
            SetReceiverPort(receiverPort, port.Baud, port.DataBits, port.StopBits, port.Parity, port.Flow) != 1)
            ok = false;
        break;
    case kLinkRadio:
        // With another radio model nothing is sent and ok stays true, so the rover or base step
        // below still runs.
        if (p->Radio.Model != kInternalUhf)
            break;
        if (action == 3) {
            WaitText(G2Text(15143));
            // Emptied before the query, because the reader of the [RADIO] reply fills this same
            // record.
            m_RadioConfig.Reset();
            send("[RADIO]");
        } else if (action == 4) {
            WaitText(G2Text(15144));
            const G2DataRadioConfig& r = m_RadioConfig;
            // The record holds hertz and tenths of a kilohertz, the command wants MHz and kHz:
            // 433000000 is sent as 433.00000 and a bandwidth of 250 as 25.0.
            send(QString::asprintf("[RADIO],%.5lf,%ld,-118,%d,%.1lf,%d,%s", r.m_CurrentFrequency * 0.000001,
                                   long(r.GetSelectedPower()), r.GetSelectedNetworkId(), r.GetSelectedBandwidth() * 0.1,
                                   r.GetSelectedProtocol(), r.m_Ints2[0] == 1 ? "ON" : "OFF")
                     .toLatin1());
        } else {
            WaitText(G2Text(15156));
            if (SendCommandLine("[RADIO]ON", 0, -1, 30, 1) != kAccepted)
                ok = false;
            send("[PRDGPSMODE]RTCM1,ON");
            send("[PRDGPSTIMEOUT]RTCM1,300");
            send("[OUTPUT]NONE,,,RADIO");
        }
        break;
    case kLinkInternet: {
        WaitText(G2Text(kTextInternetLink));
        if (Model() == kModelRadio)
            send("[RADIO]OFF");
        send("[PRDGPSMODE]RTCM1,ON");
        G2Internet& link = Internet();
        link.Driver = this;
        link.SetForwardPort(p->Internet.DataPort, port.Baud, 8, 1, 0);
        // A data port other than 0 means that the corrections pass through a serial port, so the
        // receiver's side needs the same settings; with 0 no port is configured.
        if (p->Internet.DataPort != 0) {
            link.ForwardMode = 1;
            if (SetReceiverPort(receiverPort, port.Baud, port.DataBits, port.StopBits, port.Parity, port.Flow) != 1)
                ok = false;
        } else {
            link.ForwardMode = 4;
        }
        // Mode 4 connects at once. Mode 8 only fetches the sourcetable, as the connection needs a
        // mountpoint and is made by ConnectNtripViaReceiver.
        if (p->Internet.Mode == 4) {
            const structNetworkG2& n = p->Network;
            link.SetNetworkClient(n.IPAddress, n.Port, n.Username, n.Password, n.NMEA);
            if (link.Connect(4) != 1)
                ok = false;
        } else if (p->Internet.Mode == 8) {
            if (link.GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) != 1)
                ok = false;
        }
        break;
    }
    default:
        break;
    }
    // Neither role is started on a transport that failed, and actions 3 and 4 pass through without
    // effect.
    if (ok) {
        const int format = p->Correction.Message;
        if (action == 1) {
            ConfigureSkelvar(0);
            WaitText(G2Text(15150));
            if (SetRoverCorrectionInput(format) != 1)
                ok = false;
        } else if (action == 2) {
            if (format == kFormatTesk)
                ConfigureSkelvar(0);
            WaitText(G2Text(15150));
            if (StartBaseOutput(lat, lon, height, 0) != 1)
                ok = false;
        }
    }
    // Reached after failures too, so a refused command does not leave the position output stopped.
    StartPositionOutput();
    // GetLinkInfoFields reads this flag to decide whether the radio fields are offered;
    // StopDataLink clears it.
    m_AlertFlag = 1;
    Port().InactivityCheck = 1;
    return ok ? 1 : 0;
}

int G2Pyrlo::StopDataLink()
{
    Internet().Disconnect();
    StopOutput();
    bool ok = true;
    const auto send = [&](const QByteArray& c) {
        if (Send(c) != kAccepted)
            ok = false;
    };
    if (Model() == kModelRadio)
        send("[RADIO]OFF");
    // This is the port of the last StartDataLink, not the profile's present one, which may have
    // been changed since.
    const QByteArray port = CorrectionPortName();
    if (!port.isEmpty())
        send("[OUTPUT]NONE,,," + port);
    send("[PRDGPSMODE]RTCM1,OFF");
    if (ResetRtk() != 1)
        ok = false;
    // Cleared before publishing, so that the position sent out no longer carries the ended link's
    // correction data.
    m_Working.m_Correction.Reset();
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    StartPositionOutput();
    m_AlertFlag = 0;
    return ok ? 1 : 0;
}

int G2Pyrlo::SetRoverCorrectionInput(int format)
{
    const structProfileG2* p = GetProfile();
    int id = p ? p->Reference.ID : 0;
    // An ID of -1 is sent as 0. With ID 12 and format 8 the command reads
    // "[RTKMODE]ROVER,CMR+,12,,STATIC".
    if (id == -1)
        id = 0;
    QString command;
    switch (format) {
    // No format means nothing to send, which counts as success.
    case 0: return 1;
    case 4: command = QString::asprintf("[RTKMODE]ROVER,CMR,%d,,STATIC", id); break;
    case 8: command = QString::asprintf("[RTKMODE]ROVER,CMR+,%d,,STATIC", id); break;
    case kFormatTesk: command = QString::asprintf("[RTKMODE]ROVER,TESK,%d,,", id); break;
    default: command = QString::asprintf("[RTKMODE]ROVER,RTCM,%d,,STATIC", id); break;
    }
    return Send(command.toLatin1()) == kAccepted ? 1 : 0;
}

int G2Pyrlo::StartBaseOutput(double lat, double lon, double height, int)
{
    const structProfileG2* p = GetProfile();
    // A base gives corrections instead of using them, so the input that StartDataLink may just
    // have switched on is turned off first.
    bool ok = Send("[PRDGPSMODE]RTCM1,OFF") == kAccepted;
    // Five decimals are printed: rounding to six could print 60 seconds.
    const Dms a = SplitAngle(lat, 5), o = SplitAngle(lon, 5);
    // The caller's height has the antenna height added; without a configuration it is sent as
    // given.
    const double h = height + (Config() ? Config()->GetAntennaHeight(1) : 0.0);
    const QByteArray position =
        QString::asprintf("[REFSTNPOS]%s%.0lf,%.0lf,%08.5lf,%s%.0lf,%.0lf,%08.5lf,%.3lf", a.sign.constData(), a.degrees,
                          a.minutes, a.seconds, o.sign.constData(), o.degrees, o.minutes, o.seconds, h)
            .toLatin1();
    if (Send(position) != kAccepted)
        ok = false;
    const QByteArray port = CorrectionPortName();
    if (Send("[OUTPUT]NONE,,," + port) != kAccepted)
        ok = false;
    int id = p ? p->Reference.ID : 0;
    if (id < 0)
        id = 0;
    const int format = p ? p->Correction.Message : 0;
    // Stays null for a format without a base message, such as format 1 with MsgRTCM 3. No
    // [RTKMODE] is sent then, and the result rests on the earlier commands.
    const char* base = nullptr;
    switch (format) {
    case 1:
        base = !p ? nullptr : p->Correction.MsgRTCM == 1 ? "BaseRTCM1819" : p->Correction.MsgRTCM == 2 ? "BaseRTCM9"
                                                                                                        : nullptr;
        break;
    case 2: base = "BaseRTCM1003"; break;
    case 4: base = "BaseCMR"; break;
    case 8: base = "BaseCMRPLUS"; break;
    case kFormatTesk: base = "Base5E"; break;
    default: break;
    }
    if (base &&
        Send(QString::asprintf("[RTKMODE]%s,,%d,%s,STATIC,Auto", base, id, port.constData()).toLatin1()) != kAccepted)
        ok = false;
    return ok ? 1 : 0;
}

// Each of the larger masks keeps the bits of the plain one for the same instrument and adds more,
// offered only while the internal radio link is active.
unsigned G2Pyrlo::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    const int instrument = InstrumentType();
    if (p && p->Correction.Mode == kLinkRadio && p->Radio.Model == kInternalUhf && m_AlertFlag.load() == 1)
        return instrument == 4 ? 0x1BF77u : instrument == 16 ? 0x1CF61u : 0x1CF77u;
    return instrument == 16 ? 0x61u : 0x77u;
}

int G2Pyrlo::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    if (!p || p->Correction.Mode != kLinkInternet)
        return 1;
    // The result is handed on as it comes, not reduced to 0 or 1.
    return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable);
}

int G2Pyrlo::ConnectNtripViaReceiver(const char* mountpoint, int, int gga)
{
    const structProfileG2* p = GetProfile();
    if (!p || p->Correction.Mode != kLinkInternet)
        return 1;
    G2Internet& link = Internet();
    link.Driver = this;
    // The list is emptied first, so that it holds only the mountpoint asked for now.
    link.RemoveAllCasters();
    link.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint ? mountpoint : "", p->NTRIP.Username,
                   p->NTRIP.Password, gga, 1.0, 1, 3, 1);
    if (link.Connect(8) != 1)
        return 0;
    // Sent only once the caster is connected; the return value speaks for the connection alone.
    SetRoverCorrectionInput(p->Correction.Message);
    return 1;
}
