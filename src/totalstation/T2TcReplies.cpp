#include "totalstation/T2.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <cmath>
#include <cstdlib>
#include <cstring>


// Reply parsers of the TC and !K families.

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

int T2::ParseTcReply(const char* lineText)
{
    if (!lineText || !*lineText)
        return 0;
    QByteArray line(lineText);
    const char flag = line.back();
    line.chop(1);
    const QByteArray pending = pendingCommand();
    const auto is = [&](const char* word) { return pending == TcFrame(word); };

    if (line == "TC"
        && (is("\x06") || is("$MSR") || is("$TRK") || is("!TGTP") || pending.startsWith("\x01" "CT\x02!HAN")))
        return 1;
    if (line == "TC" && flag == '=' && (is("!TGTN") || is("!TGTR"))) {
        // The instrument measures without a prism as well.
        static const char* const words[4][4] = {{"!TGTP", "$DNX", "$MSR", nullptr},
                                                 {"!TGTP", "$DNX", "$TRK", nullptr},
                                                 {"!TGTR", "!TGTN", "$DNX", "$MSR"},
                                                 {"!TGTR", "!TGTN", "$DNX", "$TRK"}};
        QMutexLocker lock(&m_modelLock);
        for (int i = 0; i < 4; ++i) {
            QByteArray cmd;
            for (const char* w : words[i])
                if (w)
                    cmd += TcFrame(w);
            EdmModeEntry& e = m_model.EdmModes[i];
            if (std::size_t(cmd.size()) >= sizeof e.Command)
                return 0;
            std::memset(e.Command, 0, sizeof e.Command);
            std::memcpy(e.Command, cmd.constData(), std::size_t(cmd.size()));
            e.Length = int(cmd.size());
        }
        return 1;
    }
    if (is("?CND") && line.startsWith("TCCND")) {
        const QList<QByteArray> f = line.split(':');
        if (f[0] != "TCCND" || f.size() < 2 || f[1].size() < 10)
            return 0;
        char unit = f[1][9];
        if (unit >= '0' && unit <= '5') {
            if (f[1].size() < 11)
                return 0;
            unit = f[1][10];
        }
        m_tcDistanceUnit = unit == 'F' ? 1 : (unit == 'I' || unit == 'N') ? 2 : 3;
        return 1;
    }
    const QList<QByteArray> fields = blankFields(line);
    if ((is("?HAN") || is("?VAN")) && fields.size() == 2) {
        const char sep = line.contains(':') ? ':' : '#';
        const QList<QByteArray> kv = fields[1].split(sep);
        const bool hz = is("?HAN");
        if (kv.size() < 2 || kv[0] != (hz ? "HA" : "VA") || kv[1].size() < 9)
            return 0;
        double deg = 0;
        const QByteArray m = kv[1].mid(4, 2), t = kv[1].mid(6, 3);
        if (!number(kv[1].left(4), &deg) || !allDigits(m) || !allDigits(t))
            return 0;
        const double angle = deg + m.toInt() / 60.0 + t.toInt() / 36000.0;
        {
            QMutexLocker lock(&m_dataLock);
            (hz ? m_replyHz : m_replyV) = angle;
        }
        m_replyStatus = 0;
        return 1;
    }
    if (is("$DNX") && line == "TC")
        return 1;
    if (pending == "DISTANCE" && fields.size() == 4) {
        const QList<QByteArray> kv = fields[1].split(':');
        double value = 0;
        if (kv.size() < 2 || !kv[0].startsWith("SD") || !number(kv[1], &value))
            return 0;
        double sd = 0;
        switch (m_tcDistanceUnit) {
        case 1: sd = value * 0.0003048006096012192; break;
        case 2: sd = value * 0.0003048; break;
        case 3: sd = value * 0.0001; break;
        default: sd = jobDistanceToMetres(value * 0.001); break;
        }
        double hz = 0, v = 0;
        {
            QMutexLocker lock(&m_dataLock);
            m_replySd = sd;
            hz = m_replyHz;
            v = m_replyV;
        }
        setTracked(hz, v, sd, false);
        m_replyStatus = 0;
        return 1;
    }
    if (is("?BAT") && line.startsWith("TCBAT")) {
        const QList<QByteArray> f = line.split(':');
        if (f[0] != "TCBAT" || f.size() < 2 || !allDigits(f[1]))
            return 0;
        setText(m_batteryText, loadText(35527, "Battery %1%").arg(f[1].toInt() * 20.0, 0, 'f', 0));
        return 1;
    }
    if (is("?SER") && line.startsWith("TCSER")) {
        const QList<QByteArray> f = line.split(':');
        if (f[0] != "TCSER" || f.size() < 2 || !allDigits(f[1]))
            return 0;
        setText(m_serialText, loadText(35518, "Serial number %1").arg(f[1].toLongLong()));
        return 1;
    }
    return 0;
}

// ---- !K --------------------------------------------------------------------------

int T2::ParseKReply(const char* lineText)
{
    if (!lineText)
        return 0;
    const QByteArray line(lineText);
    const QByteArray pending = pendingCommand();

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
        if (sd != NOVALUE)
            sd = distUnit == 1 ? sd : distUnit == 2 ? sd * 0.3048 : jobDistanceToMetres(sd);
        {
            QMutexLocker lock(&m_dataLock);
            if (sd != NOVALUE)
                m_replySd = sd;
            if (hz != NOVALUE)
                m_replyHz = hz;
            if (v != NOVALUE)
                m_replyV = v;
        }
        const bool complete = hz != NOVALUE && v != NOVALUE && (pending.startsWith("FMW") || sd != NOVALUE);
        if (!complete)
            return 0;
        m_replyStatus = 0;
        setTracked(hz, v, sd, false);
        return 1;
    }
    if (pending.startsWith("?K00a") && line.startsWith("!K00a")) {
        const QList<QByteArray> f = line.split('|');
        const QByteArray serial = f.size() > 1 ? f[1].trimmed() : QByteArray();
        if (!allDigits(serial))
            return 0;
        setText(m_serialText, loadText(35518, "Serial number %1").arg(serial.toLongLong()));
        return 1;
    }
    if (pending.startsWith("?K00A") && line.startsWith("!K00A")) {
        const QList<QByteArray> f = line.split('|');
        QByteArray version = f.size() > 1 ? f[1] : QByteArray();
        while (version.endsWith(' '))
            version.chop(1);
        setText(m_versionText, loadText(34905, "Version %1").arg(QString::fromLatin1(version)));
        return 1;
    }
    if ((pending.startsWith("!KHz") || pending.startsWith("!KA ")) && line.startsWith('Q'))
        return 1;
    return 0;
}
