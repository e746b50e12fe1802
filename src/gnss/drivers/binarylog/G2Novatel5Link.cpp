// The OEM4/5 driver's correction link: the radio or modem behind a receiver
// port, the module boards' own link, the controller's internet link, and the
// NTRIP connection made by the modem behind the receiver.
#include "gnss/drivers/binarylog/G2Novatel5.h"

#include <QByteArray>

#include <cstring>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/core/ParameterBlock.h"
#include "gnss/core/RadioModemSetup.h"
#include "gnss/drivers/binarylog/SendHex.h"

namespace {

constexpr std::uint32_t kModuleBoard = 0x00020001u;  // caret-frame module
constexpr std::uint32_t kDollarModule = 0x00030010u; // dollar-frame module
constexpr std::uint32_t kModemBoard = 0x01000002u;   // cellular modem behind a receiver port

constexpr int kNoLink = 1;
constexpr int kPortDevice = 2;
constexpr int kRadio = 4;
constexpr int kGsm = 8;
constexpr int kInternet = 1024;
// The values 4 and 8 occur twice here: compared with Correction.Mode they are radio and GSM,
// compared with Internet.Mode or Mobile.Mode, or passed to Connect, they are the TCP and NTRIP
// clients.
constexpr int kTcpClient = 4;
constexpr int kNtripClient = 8;
// Received corrections go to a serial port of their own (1) or to the receiver port (2).
constexpr int kToForwardPort = 1;
constexpr int kToReceiverPort = 2;

constexpr int kTextPacketField = 92560;  // a packet field with a control character
constexpr int kTextLongField = 92561;    // a module command or field too long
constexpr int kTextBadChannel = 92562;   // radio channel outside 0 to 252
constexpr int kTextLongPacket = 92563;   // a packet too long for "sendhex"

QByteArray text(const char* t)
{
    // A null pointer becomes an empty array, so callers can pass profile fields without a test of
    // their own.
    return QByteArray(t ? t : "");
}

// Packet texts are split at line breaks by the modem: a field holding one
// (or another control character) would shift every field after it.
bool plainFields(std::initializer_list<QByteArray> fields)
{
    // The cast matters where char is signed: a byte such as 0xE4 would otherwise be negative,
    // compare below 0x20 and have an accented name refused. Empty fields pass.
    for (const QByteArray& f : fields)
        for (const char c : f)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return false;
    return true;
}

} // namespace

QByteArray G2Novatel5::FormatSendHex(const char* port, const ParameterBlock& packet)
{
    // An empty line is what sendPacket takes as a packet that does not fit the command.
    return novatel::SendHexLine(text(port), packet.GetWireBytes(), true, novatel::HexCase::Lower);
}

// ------------------------------------------------------------ small steps

void G2Novatel5::takeLinkPortFromProfile()
{
    static const char* const names[] = {"com1", "com2", "aux", "xcom2", "xcom3"};
    const structProfileG2* p = GetProfile();
    // Without a profile, or with a number outside 0 to 4, m_LinkPort keeps the name it had. The
    // longest names here take six bytes with their terminator, which the unbounded copy relies on.
    const int port = p ? p->Correction.Port.Port : -1;
    if (port >= 0 && port < 5)
        std::strcpy(m_LinkPort, names[port]);
}

int G2Novatel5::setUpLinkPort()
{
    // The profile must exist: StartDataLink tests it before it comes here through linkTextBoard.
    const COMSetting& c = GetProfile()->Correction.Port;
    // Parity and flow values other than 1 and 2 fall back to none. With com2, 115200 baud, 8 data
    // bits and 1 stop bit the line reads "com com2 115200 n 8 1 n off on".
    const char* parity = c.Parity == 1 ? "o" : c.Parity == 2 ? "e" : "n";
    const char* flow = c.Flow == 1 ? "xon" : c.Flow == 2 ? "cts" : "n";
    const QByteArray line =
        QString::asprintf("com %s %d %s %d %d %s off on", m_LinkPort, c.Baud, parity, c.DataBits, c.StopBits, flow)
            .toLatin1();
    // An unanswered port line fails the link as a refused one does.
    const bool port = sendText(line) == kAccepted;
    // Sent even when the port line was refused; the link needs both to be accepted.
    const bool mode = linkCommand("interfacemode %s novatel novatel") == kAccepted;
    return port && mode ? 1 : 0;
}

int G2Novatel5::moduleCommand(int command, const QByteArray& data, const QList<QByteArray>& secrets)
{
    // The limit covers the whole data block, so fields that each fit their own length byte can
    // still be too long together.
    if (data.size() > 255) {
        WaitError(G2Text(kTextLongField));
        return 0;
    }
    // Registered before the frame is sent, because the trace would otherwise show the passwords in
    // it; they are cleared after the exchange whether it succeeded or not.
    for (const QByteArray& s : secrets)
        Port().AddTraceSecret(s);
    const char* bytes = data.isEmpty() ? nullptr : data.constData();
    // Every model but the caret-frame one gets a dollar frame here, so a text board must not be
    // sent through this method; the callers choose by Model() first.
    const int r = Model() == kModuleBoard ? SendCaretFrame(command, bytes, int(data.size()), -1, nullptr, nullptr)
                                          : SendDollarFrame(command, bytes, int(data.size()));
    if (!secrets.isEmpty())
        Port().ClearTraceSecrets();
    // Folded to 0 or 1 because callers join several of these results with &.
    return r == 1 ? 1 : 0;
}

namespace {
// A module field: its length in one byte, then its characters. Empty
// optional when it cannot be said in one byte.
bool lengthPrefixed(QByteArray& out, const QByteArray& field)
{
    // Tested before the first append, so a refused field leaves out as it was.
    if (field.size() > 255)
        return false;
    // "abc" goes in as the byte 3 followed by its three characters. An empty field still adds its
    // zero length byte, which keeps the fields after it in their places.
    out.append(char(field.size()));
    out.append(field);
    return true;
}
QByteArray oneByte(int value)
{
    // Keeps the low eight bits of the value.
    return QByteArray(1, char(value));
}
} // namespace

ReplyVerdict G2Novatel5::sendPacket(const ParameterBlock* packet, int wait, const QList<QByteArray>& secrets)
{
    // Callers pass the result of a ParameterBlock builder straight in, so a null pointer is
    // handled here and reported as a packet that is too long.
    if (!packet) {
        WaitError(G2Text(kTextLongPacket));
        return kRefused;
    }
    QByteArray line = FormatSendHex(m_LinkPort, *packet);
    if (line.isEmpty()) {
        WaitError(G2Text(kTextLongPacket));
        return kRefused;
    }
    // The line goes to G2Base::SendCommand as bytes with a length, so its line end is added here
    // and counted in that length.
    line += "\r\n";
    // The packet's user names and passwords go out as hexadecimal: every
    // form they can take is kept out of the trace.
    return G2Base::SendCommand(line.constData(), int(line.size()), ModemWait(wait), 1, 1000,
                               novatel::SecretForms(secrets));
}

ReplyVerdict G2Novatel5::sendDisconnectPacket(int tries)
{
    ParameterBlock packet;
    ReplyVerdict r = kNoReply;
    // Stops at the first accepted packet: with tries = 4, an acceptance at the second leaves two
    // unsent. If tries is 0 nothing is sent and the result is kNoReply.
    for (int t = 0; t < tries && r != kAccepted; ++t)
        r = sendPacket(ParameterBlock::SetType5(&packet), 5);
    return r;
}

// ---------------------------------------------------------- StartDataLink

int G2Novatel5::StartDataLink(int type, HWND radio, double latitude, double longitude, double height, int stationId)
{
    // The window handle parameter carries a pointer to the caller's RadioModemSetup. It is
    // borrowed for this call, which is why it is set back to null before the return.
    m_LinkRecord = reinterpret_cast<RadioModemSetup*>(radio);
    StopOutput();
    // The watch is off while the link is being set up, since the position output that keeps the
    // port busy has just been stopped. endLinkStart switches it on again.
    Port().InactivityCheck = 0;
    const structProfileG2* p = GetProfile();
    int ok = 0;
    if (p) {
        const std::uint32_t model = Model();
        // The two module boards have their own command frames; each other model is set up with
        // text commands.
        ok = model == kModuleBoard    ? linkModuleBoard(type)
             : model == kDollarModule ? linkDollarModule(type)
                                      : linkTextBoard(type);
        // The role is started only over a link that came up, and not at all when the profile asks
        // for no link.
        if (ok == 1 && p->Correction.Mode != kNoLink)
            ok = startRoleAfterLink(type, latitude, longitude, height, stationId);
    }
    m_LinkRecord = nullptr;
    return endLinkStart(ok);
}

int G2Novatel5::startRoleAfterLink(int type, double latitude, double longitude, double height, int stationId)
{
    // Types 1 and 2 are the rover and the base. The other types, such as 3 and 4 for reading and
    // setting the radio, end with the link itself.
    if (type != 1 && type != 2)
        return 1;
    WaitText(G2Text(15150));
    return type == 1 ? SetRoverCorrectionInput(GetProfile()->Correction.Message)
                     : StartBaseOutput(latitude, longitude, height, stationId);
}

int G2Novatel5::endLinkStart(int ok)
{
    // Also after a failure: the output and the port watch come back, and
    // the link counts as running until it is stopped.
    StartPositionOutput();
    m_AlertFlag = 1;
    Port().InactivityCheck = 1;
    return ok;
}

int G2Novatel5::linkModuleBoard(int type)
{
    structProfileG2& p = *GetProfile();
    std::strcpy(m_LinkPort, "com2");
    // Receiver port 1 needs its speed as a code: 9600 gives 1 and 115200 gives 5, while 38400 and
    // any speed not listed give 3. The command's result is not counted.
    if (p.Correction.Port.Port == 1) {
        const int baud = p.Correction.Port.Baud;
        const int code = baud == 4800 ? 0 : baud == 9600 ? 1 : baud == 19200 ? 2 : baud == 57600 ? 4 : baud == 115200 ? 5 : 3;
        moduleCommand(115, oneByte(code));
    }
    switch (p.Correction.Mode) {
    case kRadio: {
        // On this board the radio is reached through port 2; with another port there is nothing to
        // set up, and that is a success.
        if (p.Correction.Port.Port != 2)
            return 1;
        int ok = 1;
        if (type == 1 || type == 2 || type == 3) {
            WaitText(QStringLiteral("Powering radio"));
            // Command 24 gets 0 and command 25 gets 1 here; the GSM branch sends the opposite
            // values, so that one device is powered and the other is not. Both commands go out
            // even if the first fails.
            ok = moduleCommand(24, oneByte(0)) & ok;
            ok = moduleCommand(25, oneByte(1)) & ok;
        }
        // Type 3 reads the radio's settings into m_LinkRecord, type 4 writes settings to it.
        if (type == 3) {
            WaitText(G2Text(15143));
            ok = (QueryModemSettings(p.Radio.Model, nullptr, m_LinkRecord) == 1 ? 1 : 0) & ok;
        } else if (type == 4) {
            WaitText(G2Text(15144));
            ok = (SetFrequencyHoppingModem(p.Radio.Model, nullptr, 4, 0, 0, 0, m_LinkRecord) == 1 ? 1 : 0) & ok;
        }
        return ok;
    }
    case kGsm: {
        WaitText(G2Text(15145));
        const structGSMG2& g = p.Mobile.GSM;
        const QByteArray user = text(g.Username), password = text(g.Password), apn = text(g.APN);
        QByteArray login, access;
        // The login holds two fields in a row: user "ab" and password "c" give the bytes 2, a, b,
        // 1, c. All fields are measured before the first command, so one that is too long leaves
        // the modem untouched.
        if (!lengthPrefixed(login, user) || !lengthPrefixed(login, password) || !lengthPrefixed(access, apn)) {
            WaitError(G2Text(kTextLongField));
            return 0;
        }
        // Unlike the radio branch, this one stops at the first refused step, because the following
        // steps build on it.
        bool ok = moduleCommand(25, oneByte(0)) == 1 && moduleCommand(53, {}) == 1;
        ok = ok && moduleCommand(35, oneByte(0x82)) == 1;
        ok = ok && moduleCommand(33, login, {user, password}) == 1;
        if (ok) {
            // The access point and the power go together: one step.
            const int apnSet = moduleCommand(34, access);
            WaitText(QStringLiteral("Powering GSM"));
            // The power command is sent even when the access point was refused, but both must
            // succeed for the next step to run.
            ok = (moduleCommand(24, oneByte(1)) & apnSet) == 1;
        }
        ok = ok && moduleCommand(53, {}) == 1;
        if (!ok)
            return 0;
        WaitText(QStringLiteral("Waiting for signal"));
        return moduleSignalWait();
    }
    case kInternet: {
        // Written into the profile itself, so later readers of Correction.Port.Port find 2 as
        // well.
        p.Correction.Port.Port = 2;
        int ok = moduleCommand(25, oneByte(0));
        ok = moduleCommand(24, oneByte(0)) & ok;
        // Corrections that the controller receives are to be passed on over the receiver port.
        Internet().ForwardMode = kToReceiverPort;
        ok = (Internet().GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0) & ok;
        return ok;
    }
    default:
        return 1;
    }
}

int G2Novatel5::moduleSignalWait()
{
    // Makes at most 30 attempts. The pause follows a readable answer without signal; a failed
    // exchange, or one of another length, goes straight to the next attempt.
    for (int t = 0; t < 30; ++t) {
        char reply[kCommandSize];
        int length = 0;
        // The length must be 6 before reply[4] is read, since a shorter answer would leave that
        // byte unset.
        if (SendCaretFrame(40, nullptr, 0, -1, reply, &length) != 1 || length != 6)
            continue;
        // The signal quality: 0 to 31, or 99 while the modem has none.
        if (static_cast<unsigned char>(reply[4]) <= 31)
            return 1;
        Pause(1000);
    }
    return 0;
}

int G2Novatel5::linkDollarModule(int type)
{
    structProfileG2& p = *GetProfile();
    switch (p.Correction.Mode) {
    case kPortDevice:
        // Command 59 goes with the kind of link: 5 here, 3 for the radio, 4 for GSM, and 5 or 6
        // for internet depending on the port. Its result is not counted in any of these cases.
        moduleCommand(59, oneByte(5));
        std::strcpy(m_LinkPort, "com2");
        return 1;
    case kRadio:
        if (type == 1 || type == 2) {
            std::strcpy(m_LinkPort, "com2");
            moduleCommand(59, oneByte(3));
            return 1;
        }
        if (type == 3 || type == 4) {
            int ok;
            // Value 1 before and 0 after enclose the exchange with the radio modem. The closing
            // command is sent after a failed exchange too, so ok is kept until then.
            moduleCommand(53, oneByte(1));
            if (type == 3) {
                WaitText(G2Text(15143));
                ok = QueryRadioModem(0x80000) == 1 ? 1 : 0;
            } else {
                WaitText(G2Text(15144));
                ok = ApplyRadioModemSettings(0x80000) == 1 ? 1 : 0;
            }
            moduleCommand(53, oneByte(0));
            return ok;
        }
        return 1;
    case kGsm:
        std::strcpy(m_LinkPort, "com2");
        WaitText(G2Text(15145));
        moduleCommand(59, oneByte(4));
        return ConfigureGsmModule() == 1 ? 1 : 0;
    case kInternet: {
        G2Internet& net = Internet();
        // With a data port, the controller passes corrections over a serial port of its own and
        // the receiver takes them on com2. With 0 they share the receiver port, and the link port
        // is com3.
        if (p.Internet.DataPort != 0) {
            std::strcpy(m_LinkPort, "com2");
            moduleCommand(59, oneByte(5));
            net.ForwardMode = kToForwardPort;
            net.SetForwardPort(p.Internet.DataPort, 19200, 8, 1, 0);
        } else {
            std::strcpy(m_LinkPort, "com3");
            moduleCommand(59, oneByte(6));
            net.ForwardMode = kToReceiverPort;
        }
        // The TCP client connects at once. For NTRIP the source table is fetched, which also tests
        // the connection; the mountpoint is chosen later through ConnectNtripViaReceiver.
        if (p.Internet.Mode == kTcpClient) {
            net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                                 p.Network.NMEA);
            return net.Connect(kTcpClient) == 1 ? 1 : 0;
        }
        if (p.Internet.Mode == kNtripClient) {
            WaitText(QStringLiteral("Testing internet connection"));
            return net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
        }
        return 1;
    }
    default:
        return 1;
    }
}

int G2Novatel5::linkTextBoard(int type)
{
    const structProfileG2& p = *GetProfile();
    const int mode = p.Correction.Mode;
    if (mode == kNoLink)
        return 1;
    // Taken before the mode is examined, so m_LinkPort is also updated for modes that send no port
    // command.
    takeLinkPortFromProfile();
    if (mode != kPortDevice && mode != kRadio && mode != kGsm)
        return 1;
    // The port's speed and mode must be set before anything is sent to the radio or modem behind
    // it.
    if (setUpLinkPort() != 1)
        return 0;
    if (mode == kRadio)
        return linkRadioBehindPort(type);
    if (mode == kGsm)
        return linkModemBehindPort();
    return 1;
}

int G2Novatel5::linkRadioBehindPort(int type)
{
    const structProfileG2& p = *GetProfile();
    WaitText(G2Text(15159));
    const QByteArray port(m_LinkPort);
    const int model = p.Radio.Model;
    if (model == 4 || model == 0x4000) {
        const QByteArray channel = novatel::RadioChannelFrame(p.Radio.Channel);
        // The channel is judged before the first command, so a bad one leaves the radio and the
        // receiver's logs as they were.
        if (channel.isEmpty()) {
            WaitError(G2Text(kTextBadChannel).arg(p.Radio.Channel));
            return 0;
        }
        // Has the receiver report what the device behind the port sends, which arrives as #PASS
        // logs. For com2 the command is "log passcom2a onnew".
        const int ok = linkCommand("log pass%sa onnew") == kAccepted ? 1 : 0;
        // Sends raw bytes to the radio as a hexadecimal command line. The verdicts of these steps
        // are not used: ok tells only whether the pass-through log was taken.
        const auto hex = [&](const QByteArray& bytes, int wait) {
            SendCommandLine(novatel::SendHexLine(port, bytes, true, novatel::HexCase::Upper).constData(), wait);
        };
        hex("+++", 2);
        hex(channel, 4);
        // Three bytes, 01 1E E1, not the six characters.
        hex(QByteArray::fromHex("011EE1"), 4);
        hex(QByteArray::fromHex("011D00E2"), 4);
        linkCommand("unlog pass%sa");
        return ok;
    }
    if (model == 32) {
        int ok = linkCommand("log pass%sa onnew") == kAccepted ? 1 : 0;
        // Put in front of each text for the modem, such as "send com2 ", so that the receiver
        // passes it through to the port.
        const QByteArray prefix = "send " + port + ' ';
        // Without a record there is nowhere to read settings into or take them from, so just the
        // pass-through log is switched on and off.
        if (m_LinkRecord) {
            const RadioModemSetup& r = *m_LinkRecord;
            if (type == 3) {
                WaitText(G2Text(15143));
                ok = (QueryModemSettings(32, prefix.constData(), m_LinkRecord) == 1 ? 1 : 0) & ok;
            } else if (type == 4) {
                WaitText(G2Text(15144));
                // The cast drops any fraction of the frequency; the power goes along as the record
                // holds it.
                ok = (SetFrequencyHoppingModem(32, prefix.constData(), 4, int(r.m_Frequency), 0, r.m_Power,
                                               m_LinkRecord) == 1
                          ? 1
                          : 0)
                     & ok;
            }
        }
        linkCommand("unlog pass%sa");
        return ok;
    }
    return 1;
}

int G2Novatel5::linkModemBehindPort()
{
    structProfileG2& p = *GetProfile();
    WaitText(G2Text(15145));
    // The modem dialogue below is for one board; for the others the port set-up already done is
    // enough.
    if (Model() != kModemBoard)
        return 1;
    const structGSMG2& g = p.Mobile.GSM;
    const QByteArray gsmUser = text(g.Username), gsmPassword = text(g.Password), apn = text(g.APN);
    const QByteArray netUser = text(p.Network.Username), netPassword = text(p.Network.Password);
    // Every field is checked before the first command, including those the chosen Mobile.Mode does
    // not use, so a bad one cannot leave the modem half configured.
    if (!plainFields({gsmUser, gsmPassword, apn, netUser, netPassword, text(p.Network.IPAddress),
                      text(p.NTRIP.IPAddress)})) {
        WaitError(G2Text(kTextPacketField));
        return 0;
    }
    int ok = linkCommand("log pass%sa onnew") == kAccepted ? 1 : 0;
    ok = (sendText("appcontrol USERGPIO 1 0") == kAccepted ? 1 : 0) & ok;
    // Ends a connection that may still be open from an earlier session. The result is not counted,
    // since there may have been none.
    sendDisconnectPacket(4);
    ParameterBlock packet;
    // This brings up the GSM connection that both client modes need, so a refusal skips them and
    // fails the link.
    if (sendPacket(ParameterBlock::SetConnectRequest(&packet, gsmUser, gsmPassword, apn, 0), 30,
                   {gsmUser, gsmPassword}) != kAccepted) {
        ok = 0;
    } else if (p.Mobile.Mode == kTcpClient) {
        WaitText(QStringLiteral("Connecting to internet"));
        if (sendPacket(ParameterBlock::SetCasterRequest(&packet, netUser, netPassword, text(p.Network.IPAddress),
                                                        p.Network.Port, QByteArray()),
                       30, {netUser, netPassword}) == kAccepted) {
            // The receiver then sends its own position through the link every 5 seconds, without
            // help from the controller.
            if (p.Network.NMEA == 1)
                linkCommand("log %s gpgga ontime 5");
            // The accepted request shows in the status text, published as a notice that keeps the
            // position; ok is not changed by this step.
            m_Working.m_Correction.m_Status = QStringLiteral("Connected to internet");
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
        }
    } else if (p.Mobile.Mode == kNtripClient) {
        WaitText(G2Text(15147));
        if (sendPacket(ParameterBlock::SetSocketAddress(&packet, text(p.NTRIP.IPAddress), p.NTRIP.Port), 30) ==
            kAccepted) {
            m_Working.m_Correction.m_Status = QStringLiteral("Connected to internet");
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
        }
    }
    // Reached on every path that switched the log on, refused connections included, so that the
    // modem's text does not keep filling the receiver port.
    linkCommand("unlog pass%sa");
    return ok;
}

// ----------------------------------------------------------- StopDataLink

int G2Novatel5::StopDataLink()
{
    // Done for every model, before the profile is looked at, so a controller connection is closed
    // even if the profile has changed since.
    Internet().Disconnect();
    const std::uint32_t model = Model();
    const structProfileG2* p = GetProfile();
    int ok = 1;
    if (model == kModuleBoard) {
        StopOutput();
        // Commands 25 and 24 with 0 undo the power settings of linkModuleBoard. None of the three
        // results is counted.
        for (int c : {8, 25, 24})
            moduleCommand(c, oneByte(0));
        StartPositionOutput();
    } else if (model == kDollarModule) {
        // GSM has a modem session to close, after which the receiver may choose its correction
        // source by itself again. Either refused source command makes the result 0.
        if (p && p->Correction.Mode == kGsm) {
            CloseGsmModule();
            ok = SendCommandLine("rtksource auto") == kAccepted ? ok : 0;
            ok = SendCommandLine("psrdiffsource auto \"any\"") == kAccepted ? ok : 0;
        }
        moduleCommand(59, oneByte(5));
    } else {
        SendCommandLine("rtksource none");
        SendCommandLine("psrdiffsource none");
        // This verdict alone becomes the result for the text boards; the two source commands
        // before it are not counted.
        ok = SendCommandLine("unlogall all_ports") == kAccepted ? 1 : 0;
        if (model == kModemBoard) {
            SendCommandLine("comvout aux off");
            m_Working.m_Correction.m_Status.clear();
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
        }
    }
    // Takes back what endLinkStart set: the link no longer counts as running.
    m_AlertFlag = 0;
    return ok;
}

// ------------------------------------------------- NTRIP through the receiver

int G2Novatel5::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const std::uint32_t model = Model();
    const int mode = p->Correction.Mode;
    const structNTRIPG2& n = p->NTRIP;
    if (model == kModuleBoard && mode == kGsm) {
        StopOutput();
        const QByteArray user = text(n.Username), password = text(n.Password);
        QByteArray data = oneByte(0);
        bool fits = lengthPrefixed(data, text(n.IPAddress));
        // The port number goes high byte first: 2101 is 0x0835 and is sent as 08, 35.
        data.append(char(n.Port >> 8)).append(char(n.Port & 0xFF));
        fits = fits && lengthPrefixed(data, user) && lengthPrefixed(data, password);
        int ok = 0;
        // A field that does not fit leaves data incomplete, so nothing is sent; the output is
        // still restarted below.
        if (!fits) {
            WaitError(G2Text(kTextLongField));
        } else {
            ok = moduleCommand(53, {});
            ok = moduleCommand(8, oneByte(0)) & ok;
            ok = moduleCommand(50, data, {user, password}) & ok;
        }
        StartPositionOutput();
        return ok;
    }
    if (model == kDollarModule && mode == kGsm) {
        StopOutput();
        const int fetched = SetGsmModuleServer();
        StartPositionOutput();
        if (fetched != 1) {
            WaitError(QStringLiteral("Error getting source table"));
            return 0;
        }
        // A fetch that succeeded but brought no entries is reported as a failure, with a text of
        // its own.
        if (m_Sourcetable.GetCount() == 0) {
            WaitError(QStringLiteral("No source table entries received"));
            return 0;
        }
        return 1;
    }
    if (model == kModemBoard)
        return sourcetableThroughModem();
    if ((model == kModuleBoard || model == kDollarModule) && mode == kInternet)
        return Internet().GetSourcetable(n.IPAddress, n.Port, &m_Sourcetable) == 1 ? 1 : 0;
    // For the remaining combinations there is no table to fetch through the receiver, which counts
    // as success.
    return 1;
}

int G2Novatel5::sourcetableThroughModem()
{
    const structProfileG2& p = *GetProfile();
    StopOutput();
    int ok = 1;
    // An empty port name means that no link port has been set; nothing is sent and the result is a
    // success.
    if (m_LinkPort[0] != 0) {
        // The output is already stopped at this point, so this early return has to start it again.
        if (!plainFields({text(p.NTRIP.IPAddress)})) {
            WaitError(G2Text(kTextPacketField));
            StartPositionOutput();
            return 0;
        }
        ok = linkCommand("interfacemode %s novatel novatel") == kAccepted ? 1 : 0;
        ok = (linkCommand("log pass%sa onnew") == kAccepted ? 1 : 0) & ok;
        ParameterBlock packet;
        // The results of these two packets are not counted; the reply to the request below
        // decides.
        sendPacket(ParameterBlock::SetSocketAddress(&packet, text(p.NTRIP.IPAddress), p.NTRIP.Port), 30);
        sendPacket(ParameterBlock::SetType27(&packet), 0);
        static const char request[] = "GET / HTTP/1.0\r\n"
                                      "User-Agent: NTRIP Varnholt\r\n"
                                      "Accept: */*\r\n"
                                      "Connection: close\r\n\r\n";
        // Cleared so that the reader looks for a new "SOURCETABLE" header and does not append to a
        // table that broke off earlier.
        m_SourcetableReceiving = 0;
        // The size is taken without the terminating zero, which must not be sent. The table's end
        // line, seen by readSourcetableLine, gives this command its acceptance.
        ok = (sendPacket(ParameterBlock::SetRawData(&packet, request, int(sizeof request - 1)), 30) == kAccepted ? 1 : 0)
             & ok;
        // After a timeout in mid-table the reader's flag would still be 1, and replies to later
        // modem commands would be taken for table lines.
        m_SourcetableReceiving = 0;
        ok = (linkCommand("unlog pass%sa") == kAccepted ? 1 : 0) & ok;
        SetRoverCorrectionInput(p.Correction.Message);
    }
    StartPositionOutput();
    return ok;
}

int G2Novatel5::ConnectNtripViaReceiver(const char* mountpointText, int, int ggaUpload)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const QByteArray mountpoint = text(mountpointText);
    const std::uint32_t model = Model();
    const int mode = p->Correction.Mode;
    const structNTRIPG2& n = p->NTRIP;
    if (model == kModuleBoard && mode == kGsm) {
        StopOutput();
        int ok;
        // An empty mountpoint asks for no stream, and then command 53 alone is sent.
        if (!mountpoint.isEmpty()) {
            const QByteArray user = text(n.Username), password = text(n.Password);
            QByteArray data = oneByte(0);
            bool fits = lengthPrefixed(data, text(n.IPAddress));
            data.append(char(n.Port >> 8)).append(char(n.Port & 0xFF));
            // The order of the fields is fixed: a zero byte, address, port, mountpoint, user,
            // password and a closing zero. The source table request has the same start but no
            // mountpoint and no closing byte.
            fits = fits && lengthPrefixed(data, mountpoint) && lengthPrefixed(data, user) &&
                   lengthPrefixed(data, password);
            data.append(char(0));
            if (!fits) {
                WaitError(G2Text(kTextLongField));
                ok = 0;
            } else {
                ok = moduleCommand(53, {});
                ok = moduleCommand(8, oneByte(0)) & ok;
                ok = moduleCommand(56, data, {user, password}) & ok;
                // The receiver is told to expect corrections only when every step before was
                // accepted.
                if (ok == 1)
                    SetRoverCorrectionInput(p->Correction.Message);
            }
        } else {
            ok = moduleCommand(53, {});
        }
        StartPositionOutput();
        return ok;
    }
    if ((model == kModuleBoard || model == kDollarModule) && mode == kInternet) {
        G2Internet& net = Internet();
        // Earlier casters are removed first, so that Connect finds just the one added here.
        net.RemoveAllCasters();
        net.AddCaster(n.IPAddress, n.Port, mountpoint.constData(), n.Username, n.Password, ggaUpload, 1.0, 1, 3, 1);
        if (net.Connect(kNtripClient) != 1)
            return 0;
        if (model == kModuleBoard)
            SetRoverCorrectionInput(p->Correction.Message);
        return 1;
    }
    if (model == kDollarModule && mode == kGsm) {
        StopOutput();
        const int ok = SetGsmModuleClient(mountpoint.constData(), ggaUpload) == 1 ? 1 : 0;
        if (ok == 1)
            SetRoverCorrectionInput(p->Correction.Message);
        StartPositionOutput();
        return ok;
    }
    if (model == kModemBoard)
        return ntripThroughModem(mountpoint.constData(), ggaUpload);
    return 1;
}

int G2Novatel5::ntripThroughModem(const char* mountpointText, int ggaUpload)
{
    const structProfileG2& p = *GetProfile();
    const QByteArray mountpoint = text(mountpointText);
    const QByteArray user = text(p.NTRIP.Username), password = text(p.NTRIP.Password);
    // Checked while the output still runs, so this return needs no restart, unlike the one in
    // sourcetableThroughModem.
    if (!plainFields({mountpoint, user, password, text(p.NTRIP.IPAddress)})) {
        WaitError(G2Text(kTextPacketField));
        return 0;
    }
    StopOutput();
    int ok = linkCommand("interfacemode %s novatel novatel") == kAccepted ? 1 : 0;
    ok = (linkCommand("log pass%sa onnew") == kAccepted ? 1 : 0) & ok;
    ParameterBlock packet;
    if (!mountpoint.isEmpty()) {
        // Address, login and mountpoint travel in one packet, and any nonzero ggaUpload becomes 1.
        ok = (sendPacket(ParameterBlock::SetCasterRequestEx(&packet, user, password, text(p.NTRIP.IPAddress),
                                                            p.NTRIP.Port, mountpoint, ggaUpload ? 1 : 0),
                         30, {user, password}) == kAccepted
                  ? 1
                  : 0)
             & ok;
        ok = (linkCommand("unlog pass%sa") == kAccepted ? 1 : 0) & ok;
        // Set after the pass-through log is off, and only if each step so far was accepted.
        if (ok == 1)
            SetRoverCorrectionInput(p.Correction.Message);
    } else {
        // Without a mountpoint the connection is ended: up to five disconnect packets, then the
        // GGA log that linkModemBehindPort may have started on the port is removed.
        ok = (sendDisconnectPacket(5) == kAccepted ? 1 : 0) & ok;
        ok = (linkCommand("unlog pass%sa") == kAccepted ? 1 : 0) & ok;
        ok = (linkCommand("unlog %s gpgga") == kAccepted ? 1 : 0) & ok;
    }
    StartPositionOutput();
    return ok;
}
