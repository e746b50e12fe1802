// The ComNav reply parser: the receive buffer cut into text lines and
// binary logs, the text replies and the logs the driver asks for.
#include "gnss/drivers/binarylog/G2ComNav.h"

#include <cmath>
#include <cstring>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Internet.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"

namespace {

// Turns the receiver's byte stream into replies and data. ProcessReceivedData appends what came in
// to m_Buffer, cuts it into binary logs and text lines, and passes them to readLog or readLine; an
// unfinished tail stays for the next call. Those store the content in m_Working, m_Hardware,
// m_RadioConfig or m_Sourcetable and set the verdict when it answers the pending command.
// Recognising data and accepting a command are separate results: a position log is recognised
// without settling any command.
constexpr int kMsgSourcetable = 318;
constexpr int kMsgSatellites = 911;

// The plain ASCII characters from blank to "~". Everything else, CR included, ends or interrupts a
// text line.
bool printable(unsigned char c)
{
    return c >= 32 && c <= 126;
}

bool startsWithAny(const QByteArray& s, std::initializer_list<const char*> heads)
{
    for (const char* h : heads)
        if (s.startsWith(h))
            return true;
    return false;
}

// The commands an "OK!" answers; the others wait for their own reply.
bool takesOk(const QByteArray& c, bool serverSetup)
{
    // The command arrives here in lower case, so the patterns must be lower case too. A new
    // command that is confirmed by "OK!" has to be added, or its send will not be accepted. "log
    // versiona", "set cpufreq" and the radio frames are absent because they have replies of their
    // own.
    if (c.startsWith("log ") && c.contains(" ontime"))
        return true;
    if (startsWithAny(c, {"unlogall ", "undulation ", "rtkdynamics ", "rtksource ", "rtkobsmode ", "set static ",
                          "set pvtfreq ", "set rtkfreq ", "fix ", "dgpstxid ", "com com", "interfacemode ",
                          "set datalink radio ", "set datalink gprs ", "set datalink gsm", "saveconfig",
                          "log comconfiga", "log loglista", "tst connect ", "tst setgprs ", "tst setcorsmp ",
                          "tst setcors disconn"}))
        return true;
    // The blank after "setcors" keeps "tst setcorsmp" out of this rule; that one is in the list
    // above.
    if (c.startsWith("tst setcors ") && serverSetup)
        return true;
    // Matched anywhere in the text, so "gloecutoff" and "bd2ecutoff" are covered as well, and
    // "lockoutsystem " also finds "unlockoutsystem ".
    return c.contains("ecutoff") || c.contains("rtkelevmask") || c.contains("lockoutsystem ");
}

QString unquoted(QString s)
{
    return s.remove(u'"');
}

// The low six bits are the level. 32 gives 32 * 101 / 64 = 50 percent and the highest value, 63,
// gives 99. A level of 0 is shown as a missing battery.
QString batteryText(unsigned char status)
{
    const int level = (status & 0x3F) * 101 / 64;
    return level == 0 ? QStringLiteral("Not Present") : QStringLiteral("%1%").arg(level);
}

// The receiver numbers all systems in one range. 45 is GLONASS and 141 the first BeiDou number;
// numbers in the gaps, such as 35 or 120, belong to no system here.
int systemOfPrn(int prn)
{
    if (prn >= 1 && prn <= 32)
        return G2SysGps;
    if (prn >= 38 && prn <= 61)
        return G2SysGlonass;
    if (prn >= 141 && prn <= 177)
        return G2SysBeidou;
    return G2SysNone;
}

} // namespace

int G2ComNav::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    if (!bytes || length <= 0)
        return 0;
    QByteArrayView in(bytes, length);
    // The buffer is held to kBufferSize by giving up the oldest bytes: with 39900 held and 300 new
    // ones, the first 200 go. A log cut this way is skipped by the search below.
    if (in.size() > kBufferSize)
        in = in.last(kBufferSize);
    if (const qsizetype over = m_Buffer.size() + in.size() - kBufferSize; over > 0)
        m_Buffer.remove(0, over);
    m_Buffer.append(in);

    // Lower case, because the commands themselves mix cases, as in "$$0000A" or "set datalink gsm
    // Server". All lines and logs of this call are compared with this one copy.
    const QByteArray pending = PendingCommand().toLower();
    int recognised = 0;
    int accepted = 0;
    // Collects the results of all items in the buffer, so an accepted reply is not undone by a log
    // behind it.
    const auto take = [&](int r, int v) {
        recognised |= r;
        accepted |= (v == kAccepted) ? 1 : 0;
    };
    const auto u8 = [this](qsizetype i) { return static_cast<unsigned char>(m_Buffer[i]); };
    qsizetype at = 0;
    while (at < m_Buffer.size()) {
        const qsizetype have = m_Buffer.size() - at;
        const unsigned char first = u8(at);
        // A binary log starts with AA 44 12. While too few bytes are there to decide, the loop
        // ends and keeps them.
        if (first == 0xAA) {
            if (have < 2)
                break;
            if (u8(at + 1) != 0x44) {
                // Only one byte is skipped because the next may itself be the AA of a real log, as
                // in AA AA 44 12.
                at += 1;
                continue;
            }
            if (have < 3)
                break;
            if (u8(at + 2) != 0x12) {
                at += 2;
                continue;
            }
            if (have <= 10)
                break;
            // Byte 3 holds the header length and bytes 8 and 9 the body length, low byte first;
            // four bytes of checksum follow. A 28-byte header with a 72-byte body makes 104 bytes
            // in all.
            const int headerLength = u8(at + 3);
            const qsizetype total = qsizetype(headerLength) + (u8(at + 8) | (u8(at + 9) << 8)) + 4;
            // A header that cannot hold its fields, or a log the buffer can
            // never hold, is no log: later ones must not wait behind it.
            if (headerLength < novatel::kMinHeaderLength || total > kBufferSize) {
                at += 1;
                continue;
            }
            // The rest of the log is still to come; at stays on its first byte.
            if (have < total)
                break;
            int v = kNoReply;
            if (readLog(QByteArrayView(m_Buffer).sliced(at, total), pending, &v) == 1) {
                take(1, v);
                at += total;
            } else {
                // A sync pattern in other bytes, or a damaged log: look
                // again just behind it.
                at += 1;
            }
            continue;
        }
        // Skips bytes that start neither a log nor a line, such as the LF behind a line's CR.
        if (!printable(first)) {
            at += 1;
            continue;
        }
        // A text line up to its CR.
        const bool hashLine = first == '#';
        qsizetype i = at + 1;
        bool complete = false, broken = false;
        while (i < m_Buffer.size()) {
            const unsigned char c = u8(i);
            if (printable(c)) {
                ++i;
                continue;
            }
            if (c == '\r') {
                complete = true;
                break;
            }
            // Some lines arrive with stray bytes inside: 00 and FF are removed from "#" lines, and
            // anything unprintable but CR from the two radio replies. The byte is taken out of the
            // buffer itself, so i already points to the next one, and head has to be formed anew
            // each time.
            const QByteArrayView head = QByteArrayView(m_Buffer).sliced(at, i - at);
            const bool radioLine = head.startsWith("$$SW") || head.startsWith("$$SR");
            if ((hashLine && (c == 0x00 || c == 0xFF)) || radioLine) {
                m_Buffer.remove(i, 1);
                continue;
            }
            broken = true;
            break;
        }
        if (broken) {
            // The text before the foreign byte is dropped and the search resumes at that byte,
            // which may be the start of a binary log.
            at = i;
            continue;
        }
        if (!complete)
            break;
        int v = kNoReply;
        const int r = readLine(m_Buffer.mid(at, i - at), pending, &v);
        take(r, v);
        at = i + 1;
    }
    m_Buffer.remove(0, at);
    // The caller's verdict is written only on acceptance and otherwise left as it was.
    if (accepted && verdict)
        *verdict = kAccepted;
    return recognised;
}

int G2ComNav::readLine(const QByteArray& line, const QByteArray& pending, int* verdict)
{
    // "OK!" does not name its command, so the pending one decides whether it counts. The line is
    // recognised either way.
    if (line.startsWith("OK!")) {
        if (takesOk(pending, m_ServerSetup.load() == 1))
            *verdict = kAccepted;
        return 1;
    }
    if (line.startsWith("Modified Cpu Frequency")) {
        if (pending.startsWith("set cpufreq "))
            *verdict = kAccepted;
        return 1;
    }
    if (line.startsWith("$$SW") || line.startsWith("$$SR"))
        return readRadioReply(line, pending, verdict);

    const QString s = QString::fromLatin1(line);
    // The port settings are divided by bars, which are turned into commas for GetField.
    // "COM1|115200" stores the code 0x20000; 9600 and unlisted speeds store 2048. The verdict is
    // left to the "OK!" of the command.
    if (pending.startsWith("log comconfiga") && line.startsWith("COM1|")) {
        QString baud;
        GetField(QString(s).replace(u'|', u','), 2, baud);
        switch (baud.toInt()) {
        case 4800: m_NmeaBaud = 512; break;
        case 19200: m_NmeaBaud = 8192; break;
        case 38400: m_NmeaBaud = 0x4000; break;
        case 57600: m_NmeaBaud = 0x40000; break;
        case 115200: m_NmeaBaud = 0x20000; break;
        default: m_NmeaBaud = 2048; break;
        }
        return 1;
    }
    if (pending.startsWith("log loglista") && line.startsWith("COM1,")) {
        QString port, message, format, period;
        // Field 2 is the message, 3 the format and 5 the period in seconds. The period is rounded
        // to whole milliseconds before the lookup, so 0.2 becomes 200 even if the product falls
        // slightly below it.
        if (GetField(s, 1, port) && GetField(s, 2, message) && GetField(s, 3, format) && GetField(s, 5, period)) {
            static const char* const kNames[8] = {"GPZDA", "GPGGA", "GPGSA", "GPGSV",
                                                  "GPVTG", "GPGLL", "GPRMC", "GPGST"};
            for (int i = 0; i < 8; ++i)
                if (message == QLatin1String(kNames[i]))
                    m_NmeaRates[i] = GetRateFlag(int(std::lround(period.toDouble() * 1000.0)));
            if (format == u"BINARY" && port == u"COM1")
                m_Com1Binary = 1;
        }
        return 1;
    }
    QString name;
    GetField(s, 1, name);
    if (name == u"#VERSIONA" && pending.startsWith("log versiona")) {
        // Fields 14 to 17 fill the four hardware texts, without their quotes. The first is the
        // serial number, from which m_ReceiverId is made: "00123" becomes "123".
        for (int i = 0; i < 4; ++i) {
            QString v;
            GetField(s, 14 + i, v);
            m_Hardware.m_Info[i] = unquoted(v);
        }
        QByteArray id = m_Hardware.m_Info[0].toLatin1();
        while (id.startsWith('0'))
            id.remove(0, 1);
        m_ReceiverId = id;
        // The base's own stream is named after the receiver.
        structProfileG2* p = GetProfile();
        if (p && referenceMode() == 1 && G2IsSafeMountpointName(id) &&
            std::size_t(id.size()) < sizeof p->NTRIP.CasterMountpoint) {
            // The size test above is strict, so at least one of the zero bytes set here remains
            // behind the name as its end.
            std::memset(p->NTRIP.CasterMountpoint, 0, sizeof p->NTRIP.CasterMountpoint);
            std::memcpy(p->NTRIP.CasterMountpoint, id.constData(), std::size_t(id.size()));
        }
        *verdict = kAccepted;
        return 1;
    }
    if (name == u"$GPNTR") {
        double a = 0, b = 0, c = 0;
        G2DataCorrection& corr = m_Working.m_Correction;
        // The baseline needs all three components. If one is missing, the length is marked invalid
        // instead of keeping the previous epoch's value.
        if (GetFieldDouble(s, 5, &a) == 1 && GetFieldDouble(s, 6, &b) == 1 && GetFieldDouble(s, 7, &c) == 1) {
            corr.SetBaselineLength(a, b, c);
        } else {
            corr.m_BaselineLength = 0;
            corr.m_BaselineLengthValid = 0;
        }
        return 1;
    }
    return 0;
}

int G2ComNav::readRadioReply(const QByteArray& line, const QByteArray& pending, int* verdict)
{
    // The answer to a write. It settles the command only if a "$$0000" frame is pending; the
    // settings in the radio reply below are not touched.
    if (line.startsWith("$$SR")) {
        if (pending.startsWith("$$0000"))
            *verdict = kAccepted;
        return 1;
    }
    // "$$SW", seven digits of frequency in 100 Hz, the protocol digit, the
    // power digit.
    if (!pending.startsWith("$$0011") || line.size() < 13)
        return 0;
    bool ok = false;
    // "$$SW450125021" has 4501250 at position 4, which is 450.125 MHz, then protocol 2 and power
    // 1. The 13 characters required above are exactly these parts.
    const double frequency = line.mid(4, 7).toDouble(&ok);
    if (!ok)
        return 0;
    // The lists are emptied before they are filled, so repeated reads do not pile up entries. The
    // new values are also what radioParameters sends with the next write.
    G2DataRadioConfig& r = m_RadioConfig;
    r.Reset();
    r.RemoveAllProtocols();
    r.RemoveAllPowers();
    r.m_CurrentFrequency = frequency * 100.0;
    r.m_CurrentFrequencyPresent = 1;
    r.AddProtocol(2, QStringLiteral("TT450S"), 0);
    r.AddProtocol(3, QStringLiteral("Transparent"), 0);
    const structProfileG2* p = GetProfile();
    // Protocols 4 and 1 are offered unless the profile's Mode is 16; without a profile they are
    // offered too.
    if (!p || p->Mode != 16) {
        r.AddProtocol(4, QStringLiteral("Nethra"), 0);
        r.AddProtocol(1, QStringLiteral("Mac"), 0);
    }
    r.SelectProtocol(line[11] - '0');
    r.AddPower(0, QStringLiteral("500 mW"), 0);
    r.AddPower(1, QStringLiteral("1 W"), 0);
    r.AddPower(2, QStringLiteral("2 W"), 0);
    r.SelectPower(line[12] - '0');
    *verdict = kAccepted;
    return 1;
}

int G2ComNav::readLog(QByteArrayView bytes, const QByteArray& pending, int* verdict)
{
    novatel::BinaryFrame f;
    // A frame that cannot be read returns 0 and makes the caller search on one byte later. From
    // here on the result is 1, even for an unknown log or a body that does not decode, so the
    // whole frame is consumed.
    if (!novatel::ReadFrame(bytes, &f))
        return 0;
    const QByteArrayView b = f.body;
    switch (f.messageId) {
    case novatel::kMsgBestPos: {
        novatel::BestPos pos;
        // A position is stored and published only when it decodes; the previous one stays
        // otherwise.
        if (novatel::DecodeBestPos(f, &pos)) {
            novatel::StoreBestPos(f, pos, antennaHeight(), m_Working);
            // The receiver has no tilt sensor: its epochs are not held to a tilt
            // limit, which a position's defaults would fail every one of.
            m_Working.m_Position.SetTilt(0.0, 0.0, 0, 0.0);
            PublishPosition(G2NewPosition, G2NoticeIfNew);
        }
        return 1;
    }
    case novatel::kMsgPsrDop: {
        novatel::PsrDop d;
        G2DataSatelliteList& s = m_Working.m_Satellites;
        if (novatel::DecodePsrDop(f, &d))
            novatel::DilutionOfPrecision(d.pdop, d.hdop, &s.m_Pdop, &s.m_Hdop, &s.m_Vdop, 9999.0);
        return 1;
    }
    case novatel::kMsgRefStation: {
        novatel::RefStation station;
        if (!novatel::DecodeRefStation(f, &station))
            return 1;
        novatel::StoreRefStation(station, m_Working.m_Correction);
        return 1;
    }
    case kMsgSourcetable: {
        // The rows are added to the table already held, which is not emptied here. Lines that are
        // no mountpoint entry are passed over.
        for (const QByteArray& row : QByteArray(b.data(), b.size()).split('\r')) {
            QByteArray line = row;
            line.replace('\n', QByteArray()).replace('\r', QByteArray());
            G2DataNTRIPMountpoint m;
            if (G2Internet::ParseSourcetableEntry(QString::fromLatin1(line), &m) == 1)
                m_Sourcetable.AddMountpoint(std::move(m));
        }
        // Only the source-table request asks for this log.
        if (pending.startsWith("tst setcors ") && !pending.startsWith("tst setcors disconn"))
            *verdict = kAccepted;
        return 1;
    }
    case kMsgSatellites: {
        G2DataSatelliteList& list = m_Working.m_Satellites;
        // The list is rebuilt from each log, so satellites that have set disappear. A body shorter
        // than its six leading bytes leaves it empty.
        list.RemoveSystem(G2SysAll);
        if (b.size() < 6)
            return 1;
        const int count = static_cast<unsigned char>(b[0]);
        const unsigned char power = static_cast<unsigned char>(b[4]);
        const unsigned char layout = static_cast<unsigned char>(b[5]);
        // A record has 8 bytes, plus 4 for each of two layout bits: 8, 12 or 16. With layout 2 the
        // third record starts at 6 + 2 * 12 = 30.
        const int size = 8 + ((layout & 2) ? 4 : 0) + ((layout & 4) ? 4 : 0);
        for (int i = 0; i < count; ++i) {
            const qsizetype r = 6 + qsizetype(i) * size;
            // The count comes from the log and may exceed what the body holds; the loop stops
            // before a record whose first six bytes are not all there.
            if (r + 6 > b.size())
                break;
            G2DataSatellite s;
            s.m_Prn = static_cast<unsigned char>(b[r]);
            s.m_Azimuth = ReadUInt16(b, r + 1, ByteOrder::Little);
            s.m_Elevation = static_cast<unsigned char>(b[r + 3]);
            s.m_Signal[0] = static_cast<unsigned char>(b[r + 5]);
            s.m_System = systemOfPrn(s.m_Prn);
            // A satellite counts as used when its first signal value is not 0.
            s.m_Used = s.m_Signal[0] != 0 ? 1 : 0;
            list.AddOrUpdate(s, 0);
        }
        // One byte carries the level and tells by its top two bits which battery it belongs to. A
        // battery whose bit is not set keeps its last text.
        if (power & 0x80)
            m_Hardware.m_Battery[1] = batteryText(power);
        if (power & 0x40)
            m_Hardware.m_Battery[0] = batteryText(power);
        return 1;
    }
    default:
        return 1;
    }
}
