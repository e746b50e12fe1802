// Auxiliary modules reached through the receiver port: caret and dollar
// frames, the GSM/GPRS module's text commands and the device-record replies.
#include "gnss/core/G2Base.h"
#include "gnss/core/CaretFrame.h"
#include "gnss/core/G2Texts.h"
#include "gnss/core/G2PortRestore.h"

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "tools/base/QVBaseApp.h"

namespace {

constexpr std::uint32_t kRelayModel = 0x10000001u;

using PortRestore = G2PortRestore;

// Changes the port without putting it back, so both callers create a PortRestore first.
void textMode(CGPSSerial& port)
{
    port.InactivityCheck = 0;
    port.SetFrameMode(Framing::TextLines, 0);
    port.SetTerminators("\r");
}

// Appends the XOR of all bytes before it. For 5E 01 FE 00 the added byte is A1, and the XOR over
// the whole frame becomes 0.
QByteArray xorTail(QByteArray frame)
{
    unsigned char x = 0;
    for (char b : frame)
        x ^= static_cast<unsigned char>(b);
    frame.append(char(x));
    return frame;
}

// Strict: the whole field must be a number, so that junk gives no verdict.
bool numberField(const QString& sentence, int n, double* out)
{
    QString f;
    if (!G2BaseHelpers::GetField(sentence, n, f))
        return false;
    bool ok = false;
    // "24 " passes once trimmed, "24x" fails. On failure *out is left as the caller set it.
    const double v = f.trimmed().toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

QString widen(const char* bytes, int length)
{
    // Latin-1 turns each byte into one character, so the length stays the same and no byte, not
    // even a NUL, is lost.
    return QString::fromLatin1(bytes, length);
}

} // namespace

// ------------------------------------------------------------------ frames

QByteArray G2BuildCaretFrame(int lead, int command, QByteArrayView data)
{
    // The length travels in a single byte, so longer data gives an empty frame.
    if (data.size() > 255)
        return {};
    QByteArray frame;
    frame.reserve(data.size() + 5);
    frame.append(char(lead));
    frame.append(char(command));
    // Command and complement add up to 0xFF, which ParseCaretReply checks on the way back: command
    // 50 is 0x32 and its complement 0xCD.
    frame.append(char(0xFF - (command & 0xFF)));
    frame.append(char(data.size()));
    frame.append(data);
    return xorTail(frame);
}

// Joins pieces that may break anywhere in a line; text carries the unfinished rest from call to
// call and must belong to one table. After "xxSTR;AB" it holds "STR;AB", and a next piece that
// brings the line end completes the entry.
void G2TakeSourcetablePiece(QString& text, const QString& piece, G2DataNTRIPSourcetable& table)
{
    text += piece;
    qsizetype at;
    while ((at = text.indexOf(QLatin1String("STR;"))) >= 0) {
        text.remove(0, at);
        const qsizetype end = text.indexOf(QLatin1String("\r\n"));
        if (end < 0)
            break; // the rest of the line comes in the next reply
        G2DataNTRIPMountpoint record;
        if (G2Internet::ParseSourcetableEntry(text.left(end), &record) == 1)
            table.AddMountpoint(record);
        // The line goes even when it could not be parsed, so the loop moves on with every complete
        // line.
        text.remove(0, end + 2);
    }
    // Text before any "STR;" is of no use; what could still begin one stays.
    if (!text.startsWith(QLatin1String("STR;")) && text.size() > 3)
        text = text.right(3);
    // A line that never ends is no entry.
    if (text.size() > 64000)
        text.clear();
}

int G2Base::SendCaretFrame(int command, const char* data, int length, int wait, char* reply, int* replyLength)
{
    return SendCaretFrame(command, data, length, wait, reply, replyLength, {});
}

int G2Base::SendCaretFrame(int command, const char* data, int length, int wait, char* reply, int* replyLength,
                           const QList<QByteArray>& secrets)
{
    // Bad arguments return before the port, the route or the pause is touched.
    if (length < 0 || length > 255 || (length > 0 && !data))
        return 0;
    const QByteArray frame = G2BuildCaretFrame(0x5E, command, QByteArrayView(data, length));

    // The caller's wait counts for command 11 alone; for the others it is ignored.
    int replyWait = -1;
    if (command == 11)
        replyWait = wait;
    else if (command == 24 || command == 25 || command == 27 || command == 50)
        replyWait = 30;
    else if (command == 67 || command == 68)
        replyWait = 10;

    const Framing framing = m_Port.GetFrameMode();
    // Command 11 goes out under the framing and route already in force, and only once; the others
    // switch the port to caret frames so that ParseCaretReply gets whole ones.
    if (command != 11) {
        m_ReaderRoute = 2;
        m_Port.SetFrameMode(Framing::Caret, 0);
    }
    // Only some replies fill m_ModuleBuffer. With the length cleared, a command accepted without
    // such a reply hands back 0 bytes instead of an earlier answer.
    m_ModuleLength = 0;
    // There must be no return between here and SetPaused(0), or the internet side would stay
    // paused.
    m_Internet.SetPaused(1);
    ReplyVerdict result = kNoReply;
    const int tries = command == 11 ? 1 : 5;
    for (int t = 0; t < tries; ++t) {
        Pause(100);
        result = SendCommand(frame.constData(), int(frame.size()), replyWait, 1, 1000, secrets);
        Pause(100);
        if (result != kNoReply)
            break; // only a silent module is asked again
    }
    m_Internet.SetPaused(0);
    // No capacity is passed in, so reply must have room for the largest frame: 255 data bytes and
    // 5 around them make 260.
    if (result == kAccepted && reply && replyLength) {
        std::memcpy(reply, m_ModuleBuffer, size_t(m_ModuleLength));
        *replyLength = m_ModuleLength;
    }
    m_Port.SetFrameMode(framing, 0);
    m_ReaderRoute = 0;
    // A refusal and a silent module both come back as 0; the caller cannot tell them apart.
    return result == kAccepted ? 1 : 0;
}

int G2Base::SendDollarFrame(int command, const char* data, int length)
{
    if (length < 0 || length > 255 || (length > 0 && !data))
        return 0;
    // Command 0x63 sends the data just as it is, without header or check byte.
    const bool unframed = command == 0x63;
    if (unframed && length == 0)
        return 0; // nothing to send; a zero length would mean "up to the NUL"
    // Created before the route and the framing change, so that it holds the earlier ones. It lives
    // until the function returns, after the reply has been judged.
    PortRestore restore(m_Port, m_ReaderRoute);
    m_ReaderRoute = 3;
    // The framing follows the kind of reply: 0x34 and 0x3E are answered with text lines, while
    // 0x35, 0x3B and 0x3D are answered with an echo of the binary frame, which needs raw bytes.
    // Other commands keep the framing they find.
    switch (command) {
    case 0x34:
    case 0x3E:
    case 0x63:
        textMode(m_Port);
        break;
    case 0x35:
        m_Port.InactivityCheck = 0;
        m_Port.SetFrameMode(Framing::Raw, 500);
        Pause(750);
        break;
    case 0x3B:
    case 0x3D:
        m_Port.InactivityCheck = 0;
        m_Port.SetFrameMode(Framing::Raw, 500);
        break;
    default:
        break;
    }
    QByteArray frame;
    if (unframed) {
        frame = QByteArray(data, length);
    } else {
        // Six bytes surround the data, with a fixed 0 after the length. Command 0x35 with the data
        // byte 02 goes out as 24 35 CA 01 00 02 D8.
        frame.append(char(0x24));
        frame.append(char(command));
        frame.append(char(0xFF - (command & 0xFF)));
        frame.append(char(length));
        frame.append(char(0));
        frame.append(data, length);
        frame = xorTail(frame);
    }
    const ReplyVerdict result = SendCommand(frame.constData(), int(frame.size()), -1, 1, 1000);
    // The pause comes while restore is still alive, so the raw framing holds until it ends.
    if (command == 0x3B)
        Pause(750);
    return result == kAccepted ? 1 : 0;
}

// The argument decides the direction: 1 resumes the relay, any other value pauses it. The Paused
// flag is checked first, so a repeated call sends nothing.
void G2Base::SetInternetRelayPaused(int resume)
{
    if (!m_Profile || m_Profile->Model != kRelayModel || m_Profile->Internet.DataPort != 0
        || m_Internet.IsSocketOpen() != 1)
        return;
    if (resume == 1) {
        if (m_Internet.Paused.load() == 1) {
            const char on = 0x06;
            // Resuming tells the module first and lifts the pause afterwards; pausing goes the
            // other way round. The internet side is therefore paused whenever the module is being
            // switched.
            SendDollarFrame(0x3B, &on, 1);
            m_Internet.SetPaused(0);
        }
    } else if (m_Internet.Paused.load() == 0) {
        m_Internet.SetPaused(1);
        const char off = 0x05;
        SendDollarFrame(0x3B, &off, 1);
    }
}

// ------------------------------------------------------------ module sequences

ReplyVerdict G2Base::SendModuleText(const QByteArray& command, int wait, const QList<QByteArray>& secrets, bool raw)
{
    // With raw the line end is left off; both GGA uploads are sent that way.
    const QByteArray line = raw ? command : command + "\r\n";
    return SendCommand(line.constData(), int(line.size()), wait, 1, 1000, secrets);
}

ReplyVerdict G2Base::ModuleCsq()
{
    // The module refuses while its signal reads 99 (unknown); ask again.
    ReplyVerdict r = kNoReply;
    // Asks up to 60 times with a pause after each failure. No reply is retried just like a
    // refusal, and the last verdict is returned.
    for (int t = 0; t < 60; ++t) {
        r = SendModuleText("NETHRA,CSQ");
        if (r == kAccepted)
            break;
        Pause(1000);
    }
    return r;
}

QByteArray G2Base::ModuleGgaCommand()
{
    // The position is the driver's own latest one, read at the moment the command is built.
    G2Data data;
    GetData(data);
    const G2DataPosition& p = data.m_Position;
    QByteArray gga;
    G2Internet::BuildGga(p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height, p.m_SolutionType,
                         data.m_Satellites.m_SatsUsed, data.m_Correction.m_Age, data.m_Correction.m_StationId, gga);
    return "NETHRA,GGA,\"" + gga + "\"";
}

namespace {

// The sequence's switch to the module and back around the text exchange.
class ModuleSession
{
public:
    // The frame goes out before m_restore is made, because SendDollarFrame changes and restores
    // the port itself. Text mode then holds for as long as the session lives.
    explicit ModuleSession(G2Base& driver) : m_driver(driver)
    {
        const char toModule = 0x02;
        driver.SendDollarFrame(0x35, &toModule, 1);
        m_restore = std::make_unique<PortRestore>(driver.Port(), driver.m_ReaderRoute);
        textMode(driver.Port());
        driver.m_ReaderRoute = 3;
    }
    // Undoes the constructor in reverse: the port settings first, then the frame that switches
    // back. It runs on each return of the sequences below, so an early return after a refused
    // command needs no cleanup of its own.
    ~ModuleSession()
    {
        m_restore.reset();
        const char toReceiver = 0x00;
        m_driver.SendDollarFrame(0x35, &toReceiver, 1);
    }
    // A copy would send the switch back a second time.
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

private:
    G2Base& m_driver;
    std::unique_ptr<PortRestore> m_restore;
};

// Fills the places in order; an omitted c removes %3. The APN pattern with "web" and no user or
// password gives "NETHRA,APN,web,,,".
QByteArray format(const char* pattern, const QByteArray& a, const QByteArray& b, const QByteArray& c = {})
{
    QByteArray out = pattern;
    out.replace("%1", a);
    out.replace("%2", b);
    out.replace("%3", c);
    return out;
}

} // namespace

int G2Base::ConfigureGsmModule()
{
    // Checked before the session starts, so without a profile the port is not switched at all.
    if (!m_Profile)
        return 0;
    const structProfileG2& p = *m_Profile;
    WaitText(G2Text(15145));
    ModuleSession session(*this);
    Pause(10000);
    bool ok = SendModuleText("NETHRA,CLOSE") == kAccepted;
    // A module that does not confirm CLOSE gets none of the settings. Later failures only clear
    // ok, and the remaining settings are still sent.
    if (!ok)
        return 0;
    // The call stands to the left of && on purpose: it is made even when ok is already false. The
    // other way round, the first failure would silently skip all later settings.
    ok = SendModuleText("NETHRA,COM,19200,115200") == kAccepted && ok;
    ok = SendModuleText("NETHRA,MODEGPRS") == kAccepted && ok;

    const QByteArray apn = p.Mobile.GSM.APN;
    const QByteArray apnUser = p.Mobile.GSM.Username;
    const QByteArray apnPassword = p.Mobile.GSM.Password;
    const QByteArray apnCommand = format("NETHRA,APN,%1,%2,%3,", apn, apnUser, apnPassword);
    const QList<QByteArray> apnSecrets = {apnUser, apnPassword};
    const int mode = p.Internet.Mode;
    // Mode 4 takes its server from Network and mode 8 from NTRIP. Any other mode ends after the
    // two commands above.
    if (mode == 4) {
        ok = SendModuleText("NETHRA,MODEVRS") == kAccepted && ok;
        if (p.Network.NMEA == 1) {
            ok = SendModuleText("NETHRA,USEGGA,ON,10") == kAccepted && ok;
            ok = SendModuleText(ModuleGgaCommand(), -1, {}, true) == kAccepted && ok;
        } else {
            ok = SendModuleText("NETHRA,USEGGA,OFF") == kAccepted && ok;
        }
        // Asked before APN and IPSET are sent, because the answer compares what the module has
        // stored with the profile. Later it would see the new values and report no difference.
        const int readAll = SendModuleText("NETHRA,READALL");
        ok = SendModuleText(apnCommand, -1, apnSecrets) == kAccepted && ok;
        ok = SendModuleText("NETHRA,IPSET," + QByteArray(p.Network.IPAddress) + ','
                            + QByteArray::number(p.Network.Port) + ",,")
                == kAccepted
            && ok;
        const QByteArray user = p.Network.Username, password = p.Network.Password;
        ok = SendModuleText("NETHRA,USER," + user + ':' + password, -1, {user, password}) == kAccepted && ok;
        ok = SendModuleText("NETHRA,SAVECONFIG") == kAccepted && ok;
        // The reset and its long pause are spent only when everything was accepted and the stored
        // settings differed. ok is true here, so it can be assigned without &&.
        if (ok && readAll == 1) {
            WaitText(QStringLiteral("Activating changes"));
            ok = SendModuleText("NETHRA,RESET,ON") == kAccepted;
            Pause(60000);
        }
        // Tested again because a refused reset leaves no point in waiting for a signal.
        if (ok) {
            WaitText(QStringLiteral("Waiting for signal"));
            ok = ModuleCsq() == kAccepted;
            ok = SendModuleText("NETHRA,OPEN") == kAccepted && ok;
        }
    } else if (mode == 8) {
        // This branch ends with the signal check and opens no connection. The IPSET below leaves
        // the mountpoint empty; SetGsmModuleClient sends it again with one and then opens.
        ok = SendModuleText("NETHRA,MODENTRIP") == kAccepted && ok;
        ok = SendModuleText("NETHRA,USEGGA,OFF") == kAccepted && ok;
        const int readAll = SendModuleText("NETHRA,READALL"); // only decides the reset
        ok = SendModuleText(apnCommand, -1, apnSecrets) == kAccepted && ok;
        ok = SendModuleText("NETHRA,IPSET," + QByteArray(p.NTRIP.IPAddress) + ','
                            + QByteArray::number(p.NTRIP.Port) + ",,")
                == kAccepted
            && ok;
        const QByteArray user = p.NTRIP.Username, password = p.NTRIP.Password;
        ok = SendModuleText("NETHRA,USER," + user + ':' + password, -1, {user, password}) == kAccepted && ok;
        ok = SendModuleText("NETHRA,SAVECONFIG") == kAccepted && ok;
        if (ok) {
            if (readAll == 1) {
                WaitText(QStringLiteral("Activating changes"));
                ok = SendModuleText("NETHRA,RESET,ON") == kAccepted;
                Pause(60000);
                // The first CLOSE was before the reset, so the restarted module is closed once
                // more.
                ok = SendModuleText("NETHRA,CLOSE") == kAccepted && ok;
            }
            if (ok) {
                WaitText(QStringLiteral("Waiting for signal"));
                ok = ModuleCsq() == kAccepted;
            }
        }
    }
    return ok ? 1 : 0;
}

int G2Base::CloseGsmModule()
{
    ModuleSession session(*this);
    Pause(10000);
    // The answer is not looked at; the function returns 1 in any case.
    SendModuleText("NETHRA,CLOSE");
    return 1;
}

int G2Base::SetGsmModuleServer()
{
    // Fetches the caster's list of mountpoints by opening a connection with the mountpoint left
    // empty. The entries are gathered in m_Sourcetable while OPEN waits for its verdict.
    if (!m_Profile)
        return 0;
    const structProfileG2& p = *m_Profile;
    ModuleSession session(*this);
    Pause(10000);
    bool ok = SendModuleText("NETHRA,CLOSE") == kAccepted;
    if (ok) {
        ok = SendModuleText("NETHRA,IPSET," + QByteArray(p.NTRIP.IPAddress) + ','
                            + QByteArray::number(p.NTRIP.Port) + ",,")
            == kAccepted;
        ok = SendModuleText("NETHRA,SAVECONFIG") == kAccepted && ok;
        // While this is set, ParseModuleTextReply no longer takes a plain ",OK" as the answer but
        // waits for the end of the table. It must enclose OPEN alone, since SAVECONFIG and IPSET
        // are answered by just that ",OK".
        m_SourcetableFetch = 1;
        ok = SendModuleText("NETHRA,OPEN", 45) == kAccepted && ok;
        m_SourcetableFetch = 0;
        if (ok)
            ok = SendModuleText("NETHRA,CLOSE") == kAccepted;
    }
    return ok ? 1 : 0;
}

int G2Base::SetGsmModuleClient(const char* mountpoint, int gga)
{
    if (!m_Profile)
        return 0;
    const structProfileG2& p = *m_Profile;
    // A null or empty mountpoint means disconnect: CLOSE is sent, its result returned and nothing
    // else changed.
    const QByteArray mount = mountpoint ? QByteArray(mountpoint) : QByteArray();
    ModuleSession session(*this);
    Pause(10000);
    bool ok = SendModuleText("NETHRA,CLOSE") == kAccepted;
    if (mount.isEmpty() || !ok)
        return ok ? 1 : 0;
    ok = SendModuleText("NETHRA,IPSET," + QByteArray(p.NTRIP.IPAddress) + ',' + QByteArray::number(p.NTRIP.Port)
                        + ',' + mount)
        == kAccepted;
    if (gga == 1) {
        ok = SendModuleText("NETHRA,USEGGA,ON,10") == kAccepted && ok;
        ok = SendModuleText(ModuleGgaCommand(), -1, {}, true) == kAccepted && ok;
    } else {
        ok = SendModuleText("NETHRA,USEGGA,OFF") == kAccepted && ok;
        // Clears the position stored in the module. Neither this result nor that of SAVECONFIG
        // affects the return value.
        SendModuleText("NETHRA,GGA,\"\"");
    }
    SendModuleText("NETHRA,SAVECONFIG");
    // Makes the parser hold back on ",OK", which only confirms the command, until the caster's
    // "ICY 200 OK" arrives.
    m_NtripOpening = 1;
    ok = SendModuleText("NETHRA,OPEN", 60) == kAccepted && ok;
    m_NtripOpening = 0;
    return ok ? 1 : 0;
}

// ------------------------------------------------------------------ replies

int G2Base::ParseCaretReply(const char* reply, int length, int* verdict)
{
    // Returns 1 once the frame settles the last command, with *verdict telling how, so 1 may also
    // carry a refusal. With 0 no verdict is given, although table pieces may have been stored.
    const QByteArray command = LastCommandBytes();
    if (!reply || !verdict || length <= 4 || command.size() < 2 || static_cast<unsigned char>(command[0]) != 0x5E)
        return 0;
    const auto byte = [&](int i) { return static_cast<unsigned char>(reply[i]); };
    // n is the frame's own count of data bytes. With the four bytes before the data and the check
    // byte after it, n = 2 requires a length of 7.
    const int n = byte(3);
    // Only a whole frame with a good check byte is read; nothing beyond it.
    if (length != n + 5 || byte(0) != 0x5E || byte(1) + byte(2) != 0xFF)
        return 0;
    unsigned char x = 0;
    for (int i = 0; i < length - 1; ++i)
        x ^= byte(i);
    if (x != byte(length - 1))
        return 0;
    // A reply normally repeats the command's number. Command 50 is also answered by 51, which
    // carries the pieces of the table.
    const int sent = static_cast<unsigned char>(command[1]);
    const int got = byte(1);
    if (!(got == sent || (sent == 50 && got == 51) || (sent == 118 && got == 117)))
        return 0;
    const char* d = reply + 4;
    // Beyond the data it gives -1, so a short frame fails the comparisons below instead of having
    // its check byte taken for data.
    const auto dataByte = [&](int k) { return k <= n ? byte(3 + k) : -1; }; // k counts from 1
    const bool textOk = n < 400;
    const auto textInto = [&](QString& slot) {
        slot = widen(d, n);
        *verdict = kAccepted;
        return 1;
    };
    switch (got) {
    case 1: return textOk ? textInto(m_Hardware.m_Info[1]) : 0;
    case 2: return textOk ? textInto(m_Hardware.m_Info[0]) : 0;
    case 3: return textOk ? textInto(m_Hardware.m_Info[5]) : 0;
    case 4: return textOk ? textInto(m_Hardware.m_Info[4]) : 0;
    case 17: return textOk ? textInto(m_Hardware.m_Info[3]) : 0;
    case 18: return textOk ? textInto(m_Hardware.m_Info[2]) : 0;
    case 5:
        if (n < 2)
            return 0;
        // The high byte comes first: 03 20 is 800, which is shown as "9.95V".
        m_Hardware.m_Battery[0] =
            QString::asprintf("%.2fV", double((dataByte(1) << 8) | dataByte(2)) * 0.012435);
        *verdict = kAccepted;
        return 1;
    case 26:
        // Values other than 1 and 2 leave the variant as it is, and the reply is accepted all the
        // same.
        if (m_Config && n >= 1) {
            if (dataByte(1) == 1)
                m_Config->ReceiverVariant = 0x10000;
            else if (dataByte(1) == 2)
                m_Config->ReceiverVariant = 0x20000;
        }
        *verdict = kAccepted;
        return 1;
    case 8: case 24: case 25: case 27: case 52: case 53:
        *verdict = kAccepted;
        return 1;
    case 33: case 34: case 35: case 40: case 49: case 56: case 66: case 114:
        // The whole frame is kept, header and check byte included; SendCaretFrame copies it to its
        // caller.
        std::memcpy(m_ModuleBuffer, reply, size_t(length));
        m_ModuleLength = length;
        *verdict = kAccepted;
        return 1;
    case 50:
        // Six bytes mean exactly one data byte: 1 opens the table, 0 closes it. Opening drops the
        // old entries and any partial line but gives no verdict, because the pieces are still to
        // come.
        if (length != 6)
            return 0;
        if (dataByte(1) == 1) {
            m_Sourcetable.RemoveAll();
            m_ModuleText.clear();
            return 0;
        }
        if (dataByte(1) == 0) {
            *verdict = kAccepted;
            return 1;
        }
        return 0;
    case 51: {
        if (!textOk)
            return 0;
        G2TakeSourcetablePiece(m_ModuleText, widen(d, n), m_Sourcetable);
        // No verdict yet: command 50 is settled only by the closing frame.
        return 0;
    }
    case 67:
        if (n < 1)
            return 0;
        *verdict = dataByte(1) == 0 ? kAccepted : kRefused;
        return 1;
    // Here 1 in both bytes means success, while command 67 above reports success with 0.
    case 68:
        *verdict = (dataByte(1) == 1 && dataByte(2) == 1) ? kAccepted : kRefused;
        return 1;
    case 115:
        if (n < 1)
            return 0;
        {
            // Read as signed, so 0xFF is -1 and refused; only 0 to 5 are accepted.
            const int v = static_cast<signed char>(dataByte(1));
            *verdict = (v < 0 || v > 5) ? kRefused : kAccepted;
        }
        return 1;
    default:
        return 0;
    }
}

int G2Base::ParseModuleTextReply(const char* reply, int length, int* verdict)
{
    const QByteArray c = LastCommandBytes();
    if (!reply || !verdict || length <= 0 || c.isEmpty())
        return 0;
    const QByteArray r(reply, length);

    // A framed command has at least six bytes. The bytes of a 0x63 command went out unframed and
    // are recognised further down by how their text begins.
    if (static_cast<unsigned char>(c.at(0)) == 0x24 && c.size() > 5) {
        const int ch = static_cast<unsigned char>(c.at(1));
        switch (ch) {
        case 0x34: {
            if (!r.startsWith("$GPXXX,"))
                return 0;
            const QString s = widen(reply, length);
            QString f[6];
            // Entry i is the reply field that goes into m_Info[i], so m_Info[5] comes from field
            // 7. Field 2 loses its first four characters.
            const int fields[6] = {2, 4, 8, 9, 10, 7};
            for (int i = 0; i < 6; ++i)
                GetField(s, fields[i], f[i]);
            m_Hardware.m_Info[0] = f[0].mid(4);
            for (int i = 1; i < 6; ++i)
                m_Hardware.m_Info[i] = f[i];
            *verdict = kAccepted;
            return 1;
        }
        case 0x35:
        case 0x3B:
        case 0x3D: {
            // These commands are answered by an echo, and the raw framing may put other bytes
            // before it. Only its first three bytes are compared, but a whole command must fit
            // from there: with 7 bytes sent and 10 received it may begin at 0 to 3.
            if (r.size() < c.size())
                return 0;
            const QByteArray head = c.left(3);
            const qsizetype at = r.indexOf(head);
            if (at < 0 || at > r.size() - c.size())
                return 0;
            *verdict = kAccepted;
            return 1;
        }
        case 0x3E: {
            double level = 0;
            if (!r.startsWith("$GPYYY,") || !numberField(widen(reply, length), 2, &level))
                return 0;
            // The same slot that the caret reply fills with volts takes a percentage here.
            m_Hardware.m_Battery[0] = QString::asprintf("%.0f%%", level);
            *verdict = kAccepted;
            return 1;
        }
        default:
            return 0;
        }
    }

    if (c.startsWith("NETHRA")) {
        const QString s = widen(reply, length);
        // v is the verdict so far: -1 none, 0 good, 1 not. Later checks overrule earlier ones, so
        // a CSQ answer with ",OK" but an unknown signal ends as 1.
        int v = -1;
        if (r.contains("NETHRA") && r.contains(",OK") && !m_SourcetableFetch && !m_NtripOpening)
            v = 0;
        // Any answer to CLOSE counts as success, whatever follows the comma.
        if (r.contains("NETHRA,CLOSE,"))
            v = 0;
        if (c.contains("CSQ") && r.contains("CSQ")) {
            // Starting at 99 makes a missing or empty field count as unknown, so ModuleCsq asks
            // again. A field that is not a number leaves v as it was.
            double signal = 99;
            QString f;
            if (!GetField(s, 3, f) || f.isEmpty() || numberField(s, 3, &signal))
                v = signal < 99 ? 0 : 1;
        }
        if (c.contains("READALL") && r.contains("ALL") && m_Profile) {
            QByteArray host, apn;
            int port = 0;
            if (m_Profile->Internet.Mode == 4) {
                host = m_Profile->Network.IPAddress;
                port = m_Profile->Network.Port;
                apn = m_Profile->Mobile.GSM.APN;
            } else if (m_Profile->Internet.Mode == 8) {
                host = m_Profile->NTRIP.IPAddress;
                port = m_Profile->NTRIP.Port;
                apn = m_Profile->Mobile.GSM.APN;
            }
            QByteArray gotHost, gotApn;
            double gotPort = 0;
            // The port is compared as int and as double, so 2101.5 does not pass for 2101.
            const bool match = GetFieldA(s, 9, gotHost) && gotHost == host && numberField(s, 10, &gotPort)
                && int(gotPort) == port && gotPort == double(port) && GetFieldA(s, 15, gotApn) && gotApn == apn;
            // 1 says the module's stored settings differ from the profile.
            v = match ? 0 : 1;
        }
        if (m_SourcetableFetch) {
            // The table's header drops the entries of an earlier fetch; the end marker below gives
            // the verdict OPEN waits for.
            if (r.contains("SOURCETABLE") && r.contains("OK"))
                m_Sourcetable.RemoveAll();
            if (r.contains("STR;")) {
                G2DataNTRIPMountpoint record;
                if (G2Internet::ParseSourcetableEntry(s.mid(s.indexOf(QLatin1String("STR;"))).trimmed(), &record)
                    == 1)
                    m_Sourcetable.AddMountpoint(record);
            }
            if (r.contains("ENDSOURCETABLE"))
                v = 0;
        }
        if (m_NtripOpening && r.contains("ICY 200 OK"))
            v = 0;
        // Nothing decisive was in this line, for example a single table entry, so no verdict is
        // given.
        if (v < 0)
            return 0;
        *verdict = v;
        return 1;
    }

    if (c.startsWith("#sic") && r.startsWith("@SIC")) {
        const QByteArray cu = c.toUpper();
        QByteArray rr = r;
        // With '*' made a separator, the last value no longer carries what follows it, and field 6
        // can be read by itself.
        rr.replace('*', ',');
        const QString s = widen(rr.constData(), int(rr.size()));
        QString f6;
        const bool has6 = GetField(s, 6, f6) && !f6.isEmpty();
        if (cu.contains("INFO.FREE_MEMORY") && rr.contains("INFO.FREE_MEMORY,OK")) {
            bool ok = false;
            // An empty, negative or non-numeric size fails the conversion and gives no verdict;
            // the file list is left alone.
            const qulonglong kb = f6.trimmed().toULongLong(&ok);
            if (!has6 || !ok)
                return 0;
            m_FileList.SetFreeSpace(kb);
            m_FileList.SetTotalSpace(3882784);
            *verdict = kAccepted;
            return 1;
        }
        if (cu.contains("GET,DEVICE.RECORD.POINT_NAME") && rr.contains("GET,DEVICE.RECORD.POINT_NAME,OK")) {
            // An empty name is answered with a refusal, and the current file keeps its old value.
            if (has6)
                m_FileList.SetCurrentFile(f6);
            *verdict = has6 ? kAccepted : kRefused;
            return 1;
        }
        // The verdict here answers a question: kAccepted means recording, kRefused means not
        // recording, not that the command failed.
        if (cu.contains("RECORD.STATUS") && rr.contains("RECORD.STATUS,OK")) {
            if (!has6)
                return 0;
            *verdict = f6.contains(QLatin1String("RECORDING")) ? kAccepted : kRefused;
            return 1;
        }
        // Start and stop are matched together with their OK, so a reply without it gives no
        // verdict. The two SET commands below match without it and turn its absence into a
        // refusal.
        if ((cu.contains("RECORD.START_RECORD") && rr.contains("RECORD.START_RECORD,OK"))
            || (cu.contains("RECORD.STOP_RECORD") && rr.contains("RECORD.STOP_RECORD,OK"))) {
            *verdict = kAccepted;
            return 1;
        }
        if ((cu.contains("SET,DEVICE.RECORD.POINT_NAME") && rr.contains("SET,DEVICE.RECORD.POINT_NAME,"))
            || (cu.contains("SET,DEVICE.RECORD.INTERVAL") && rr.contains("SET,DEVICE.RECORD.INTERVAL,"))) {
            *verdict = rr.contains(",OK") ? kAccepted : kRefused;
            return 1;
        }
    }
    return 0;
}
