#include "totalstation/T2TcReplies.h"
#include "totalstation/T2KReplies.h"

#include "totalstation/T2.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <cmath>
#include <cstdlib>
#include <cstring>


// Reply parsers of the TC and !K families: each line read alone, then
// stored by the driver.

namespace {

bool allDigits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A whole number or a decimal, nothing else.
bool number(const QByteArray& s, double* out)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || s.isEmpty() || !(s[0] == '-' || s[0] == '+' || s[0] == '.' || (s[0] >= '0' && s[0] <= '9')))
        return false;
    *out = v;
    return true;
}

QList<QByteArray> blankFields(const QByteArray& s)
{
    QList<QByteArray> out;
    for (const QByteArray& f : s.split(' '))
        if (!f.isEmpty())
            out.append(f);
    return out;
}

} // namespace

QByteArray T2::TcFrame(const char* word)
{
    QByteArray body = QByteArray("CT\x02") + word + '\x03';
    unsigned sum = 0;
    for (char c : body)
        sum += static_cast<unsigned char>(c);
    return '\x01' + body + char(sum % 64 + 32) + "\x04\r\n";
}

// ---- TC --------------------------------------------------------------------------

T2TcReply ReadTcReply(const QByteArray& lineText, const QByteArray& pending, int distanceUnit)
{
    T2TcReply r;
    if (lineText.isEmpty())
        return r;
    QByteArray line = lineText;
    const char flag = line.back();
    line.chop(1);
    const auto is = [&](const char* word) { return pending == T2::TcFrame(word); };
    const auto answered = [&r] {
        r.Answered = 1;
        return r;
    };

    if (line == "TC"
        && (is("\x06") || is("$MSR") || is("$TRK") || is("!TGTP") || pending.startsWith("\x01" "CT\x02!HAN")))
        return answered();
    if (line == "TC" && flag == '=' && (is("!TGTN") || is("!TGTR"))) {
        static const char* const words[4][4] = {{"!TGTP", "$DNX", "$MSR", nullptr},
                                                 {"!TGTP", "$DNX", "$TRK", nullptr},
                                                 {"!TGTR", "!TGTN", "$DNX", "$MSR"},
                                                 {"!TGTR", "!TGTN", "$DNX", "$TRK"}};
        std::array<QByteArray, 4> commands;
        for (int i = 0; i < 4; ++i)
            for (const char* w : words[i])
                if (w)
                    commands[i] += T2::TcFrame(w);
        r.EdmCommands = commands;
        return answered();
    }
    if (is("?CND") && line.startsWith("TCCND")) {
        const QList<QByteArray> f = line.split(':');
        if (f[0] != "TCCND" || f.size() < 2 || f[1].size() < 10)
            return r;
        char unit = f[1][9];
        if (unit >= '0' && unit <= '5') {
            if (f[1].size() < 11)
                return r;
            unit = f[1][10];
        }
        r.DistanceUnit = unit == 'F' ? 1 : (unit == 'I' || unit == 'N') ? 2 : 3;
        return answered();
    }
    const QList<QByteArray> fields = blankFields(line);
    if ((is("?HAN") || is("?VAN")) && fields.size() == 2) {
        const char sep = line.contains(':') ? ':' : '#';
        const QList<QByteArray> kv = fields[1].split(sep);
        const bool hz = is("?HAN");
        if (kv.size() < 2 || kv[0] != (hz ? "HA" : "VA") || kv[1].size() < 9)
            return r;
        double deg = 0;
        const QByteArray m = kv[1].mid(4, 2), t = kv[1].mid(6, 3);
        if (!number(kv[1].left(4), &deg) || !allDigits(m) || !allDigits(t))
            return r;
        (hz ? r.Hz : r.V) = deg + m.toInt() / 60.0 + t.toInt() / 36000.0;
        return answered();
    }
    if (is("$DNX") && line == "TC")
        return answered();
    if (pending == "DISTANCE" && fields.size() == 4) {
        const QList<QByteArray> kv = fields[1].split(':');
        double value = 0;
        if (kv.size() < 2 || !kv[0].startsWith("SD") || !number(kv[1], &value))
            return r;
        switch (distanceUnit) {
        case 1: r.Sd = value * 0.0003048006096012192; break;
        case 2: r.Sd = value * 0.0003048; break;
        case 3: r.Sd = value * 0.0001; break;
        default: r.SdInJobUnit = value * 0.001; break;
        }
        return answered();
    }
    if (is("?BAT") && line.startsWith("TCBAT")) {
        const QList<QByteArray> f = line.split(':');
        if (f[0] != "TCBAT" || f.size() < 2 || !allDigits(f[1]))
            return r;
        r.BatteryPercent = f[1].toInt() * 20.0;
        return answered();
    }
    if (is("?SER") && line.startsWith("TCSER")) {
        const QList<QByteArray> f = line.split(':');
        if (f[0] != "TCSER" || f.size() < 2 || !allDigits(f[1]))
            return r;
        r.SerialNumber = f[1].toLongLong();
        return answered();
    }
    return r;
}

int T2::storeTc(const T2TcReply& r)
{
    if (r.EdmCommands) {
        QMutexLocker lock(&m_modelLock);
        for (int i = 0; i < 4; ++i) {
            const QByteArray& cmd = (*r.EdmCommands)[i];
            EdmModeEntry& e = m_model.EdmModes[i];
            if (std::size_t(cmd.size()) >= sizeof e.Command)
                return 0;
            std::memset(e.Command, 0, sizeof e.Command);
            std::memcpy(e.Command, cmd.constData(), std::size_t(cmd.size()));
            e.Length = int(cmd.size());
        }
    }
    if (r.DistanceUnit)
        m_tcDistanceUnit = *r.DistanceUnit;
    if (r.Hz || r.V) {
        {
            QMutexLocker lock(&m_dataLock);
            (r.Hz ? m_replyHz : m_replyV) = r.Hz ? *r.Hz : *r.V;
        }
        m_replyStatus = 0;
    }
    if (r.Sd || r.SdInJobUnit) {
        // The distance completes the angles the earlier answers left.
        const double sd = r.Sd ? *r.Sd : jobDistanceToMetres(*r.SdInJobUnit);
        double hz = 0, v = 0;
        {
            QMutexLocker lock(&m_dataLock);
            m_replySd = sd;
            hz = m_replyHz;
            v = m_replyV;
        }
        setTracked(hz, v, sd, false);
        m_replyStatus = 0;
    }
    if (r.BatteryPercent)
        setText(m_batteryText, loadText(35527, "Battery %1%").arg(*r.BatteryPercent, 0, 'f', 0));
    if (r.SerialNumber)
        setText(m_serialText, loadText(35518, "Serial number %1").arg(*r.SerialNumber));
    return r.Answered;
}

// ---- !K --------------------------------------------------------------------------

T2KReply ReadKReply(const QByteArray& line, const QByteArray& pending)
{
    T2KReply r;
    if (pending.startsWith("FMS") || pending.startsWith("FMW")) {
        QByteArray text = line;
        text.replace('|', ' ');
        const QList<QByteArray> tokens = blankFields(text);
        // Only this answer's values count towards completing it.
        double sd = NOVALUE, hz = NOVALUE, v = NOVALUE;
        QByteArray hzText, vText;
        int distUnit = 0; // 0 job unit, 1 metres, 2 feet
        enum { Dms, Deg, Grd, Mil } angleUnit = Dms;
        for (int i = 0; i < tokens.size(); ++i) {
            const QByteArray& t = tokens[i];
            const bool hasNext = i + 1 < tokens.size();
            double x = 0;
            if (t == "SD" && hasNext) {
                if (number(tokens[i + 1], &x))
                    sd = x;
                ++i;
            } else if (t == "Hz" && hasNext) {
                if (number(tokens[i + 1], &x)) {
                    hz = x;
                    hzText = tokens[i + 1];
                }
                ++i;
            } else if (t == "V1" && hasNext) {
                if (number(tokens[i + 1], &x)) {
                    v = x;
                    vText = tokens[i + 1];
                }
                ++i;
            } else if (t == "m") {
                distUnit = 1;
            } else if (t == "ft") {
                distUnit = 2;
            } else if (t == "DMS") {
                angleUnit = Dms;
            } else if (t == "deg") {
                angleUnit = Deg;
            } else if (t == "grd") {
                angleUnit = Grd;
            } else if (t == "mil") {
                angleUnit = Mil;
            }
        }
        const auto toDegrees = [&](double value, const QByteArray& valueText) {
            if (value == NOVALUE)
                return NOVALUE;
            switch (angleUnit) {
            case Deg: return value;
            case Grd: return value * 0.9;
            case Mil: return value * 0.05625;
            case Dms: break;
            }
            // DDD.MMSS: minutes and seconds are the last four digits.
            const int n = int(valueText.size());
            if (n < 5 || valueText[n - 5] != '.' || !allDigits(valueText.right(4)))
                return NOVALUE;
            return std::trunc(value) + valueText.mid(n - 4, 2).toInt() / 60.0
                   + valueText.right(2).toInt() / 3600.0;
        };
        hz = toDegrees(hz, hzText);
        v = toDegrees(v, vText);
        if (hz != NOVALUE)
            r.Hz = hz;
        if (v != NOVALUE)
            r.V = v;
        if (sd != NOVALUE) {
            if (distUnit == 0)
                r.SdInJobUnit = sd;
            else
                r.Sd = distUnit == 1 ? sd : sd * 0.3048;
        }
        const bool complete = r.Hz && r.V && (pending.startsWith("FMW") || r.Sd || r.SdInJobUnit);
        r.Answered = complete ? 1 : 0;
        return r;
    }
    if (pending.startsWith("?K00a") && line.startsWith("!K00a")) {
        const QList<QByteArray> f = line.split('|');
        const QByteArray serial = f.size() > 1 ? f[1].trimmed() : QByteArray();
        if (!allDigits(serial))
            return r;
        r.SerialNumber = serial.toLongLong();
        r.Answered = 1;
        return r;
    }
    if (pending.startsWith("?K00A") && line.startsWith("!K00A")) {
        const QList<QByteArray> f = line.split('|');
        QByteArray version = f.size() > 1 ? f[1] : QByteArray();
        while (version.endsWith(' '))
            version.chop(1);
        r.Version = version;
        r.Answered = 1;
        return r;
    }
    if ((pending.startsWith("!KHz") || pending.startsWith("!KA ")) && line.startsWith('Q'))
        r.Answered = 1;
    return r;
}

int T2::storeK(const T2KReply& r)
{
    const double sd = r.Sd ? *r.Sd : r.SdInJobUnit ? jobDistanceToMetres(*r.SdInJobUnit) : NOVALUE;
    if (r.Hz || r.V || sd != NOVALUE) {
        QMutexLocker lock(&m_dataLock);
        if (sd != NOVALUE)
            m_replySd = sd;
        if (r.Hz)
            m_replyHz = *r.Hz;
        if (r.V)
            m_replyV = *r.V;
    }
    if (r.SerialNumber)
        setText(m_serialText, loadText(35518, "Serial number %1").arg(*r.SerialNumber));
    if (r.Version)
        setText(m_versionText, loadText(34905, "Version %1").arg(QString::fromLatin1(*r.Version)));
    if (r.Answered && r.Hz && r.V) {
        m_replyStatus = 0;
        setTracked(*r.Hz, *r.V, sd, false);
    }
    return r.Answered;
}
