#include "totalstation/T2.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <cmath>
#include <cstring>

// Reply parsers of the ZRN and ZRN-8 families: data words of an index, an
// information block ending in the unit code, a sign and 8 or 16 digits.

namespace {

struct Word
{
    int index = -1;
    char unit = 0;
    char sign = '+';
    QByteArray data;
    bool numeric = false;
};

bool digits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An 8-digit word, or with long set a 16-digit one after its asterisk.
bool readWord(const QByteArray& text, bool longWord, Word* w)
{
    const int at = longWord ? 1 : 0;
    const int dataLength = longWord ? 16 : 8;
    if (text.size() < at + 6 + dataLength + 1)
        return false;
    const QByteArray index = text.mid(at, 2);
    const QByteArray data = text.mid(at + 7, dataLength);
    if (!digits(index))
        return false;
    w->index = index.toInt();
    w->unit = text[at + 5];
    w->sign = text[at + 6];
    w->data = data;
    w->numeric = digits(data); // the instrument type carries letters
    return true;
}

// Degrees of an angle word; false for a unit this family does not read.
bool wordAngle(const Word& w, bool gonUnit, double* degrees)
{
    const QByteArray& d = w.data;
    if (!w.numeric)
        return false;
    switch (w.unit) {
    case '3':
        *degrees = d.left(d.size() - 5).toDouble() + d.right(5).toDouble() * 1e-5;
        return true;
    case '4': {
        const QByteArray t = d.right(8);
        *degrees = t.left(3).toDouble() + t.mid(3, 2).toDouble() / 60.0 + t.right(3).toDouble() * 0.1 / 3600.0;
        return true;
    }
    case '2':
        // 400-gon data with five implied decimals.
        if (!gonUnit)
            return false;
        *degrees = d.toDouble() * 1e-5 * 0.9;
        return true;
    default: return false;
    }
}

bool wordDistance(const Word& w, double* metres)
{
    double factor = 0;
    if (!w.numeric)
        return false;
    switch (w.unit) {
    case '0': factor = 0.001; break;
    case '1': factor = 0.0003048; break;
    case '6': factor = 0.0001; break;
    case '7': factor = 0.00003048; break;
    case '8': factor = 0.00001; break;
    default: return false;
    }
    *metres = w.data.toDouble() * factor;
    return true;
}

void disable(T2CommandSlot& s) { s.Length = 0; }

int statusOfWarning(int code)
{
    switch (code) {
    case 100: return 8192;
    case 139: return 64;
    case 158: return 4096;
    case 182: return 0x4000;
    default: return 2;
    }
}

} // namespace

int T2::ParseZrnReply(const char* lineText)
{
    if (!lineText || !*lineText || std::strlen(lineText) >= 2000)
        return 0;
    const QByteArray line(lineText);
    m_replyStatus2 = 0;
    // A copy cut at its line end: the sender owns the pending text.
    QByteArray pending = pendingCommand();
    const int end = pending.indexOf('\r') >= 0 ? pending.indexOf('\r') : pending.indexOf('\n');
    if (end >= 0)
        pending.truncate(end);
    if (pending.indexOf('\n') >= 0)
        pending.truncate(pending.indexOf('\n'));

    bool isCode = false;
    const int code = line.size() > 2 ? line.mid(2).toInt(&isCode) : 0;
    if (line.startsWith('@') && isCode) {
        m_replyStatus2 = code;
        if (code != 127) {
            m_replyStatus = statusOfWarning(code);
            return 1;
        }
        QMutexLocker lock(&m_modelLock);
        T2ModelRecord& m = m_model;
        if (pending == "PASSWORD") {
            m.IdentifyCommand.Text[0] = ' '; // the step after it needs to know
        } else if ((pending == "ZRN/EXTEND" && m.IdentifyCommand.Text[0] == ' ') || pending == "CONF/151") {
            disable(m.PositionCommand);
            disable(m.AtrOffCommand);
            disable(m.AtrOnCommand);
            disable(m.SearchCommand);
            m.SettingsFlag = 0;
        } else if (pending == "SET/80/0") {
            m.GuideLightOffCommand.Text[0] = ' ';
        } else if (pending == "SET/35/0" && m.GuideLightOffCommand.Text[0] == ' ') {
            disable(m.GuideLightOffCommand);
            disable(m.GuideLightLowCommand);
            disable(m.GuideLightMediumCommand);
            disable(m.GuideLightHighCommand);
        } else if (pending == "SET/36/0") {
            disable(m.LaserPointerOnCommand);
            disable(m.LaserPointerOffCommand);
        } else if (pending == "SET/158/0") {
            disable(m.AtrOffCommand);
            disable(m.AtrOnCommand);
        } else if (pending == "GET/I/WI13") {
            for (int i = 0; i <= 4; ++i)
                m.EdmModes[i].Length = 0;
        } else if (pending == "GET/M/WI61" || pending == "GET/I/WI61") {
            // The tilt is asked for with either kind of GET.
            disable(m.AngleTiltCommand);
        } else if (pending.startsWith("POSIT/S/")) {
            m_replyStatus = 512;
        } else if (pending.startsWith("SET/160/0")) {
            m_angleRefused = 1;
        }
        return 1;
    }

    const QList<QByteArray> parts = pending.split('/');
    const QByteArray word = parts.value(0);
    const QList<QByteArray> replyParts = line.split('/');

    if (word == "CONF" && parts.size() > 1 && replyParts.size() > 1) {
        bool ok1 = false, ok2 = false;
        const int asked = parts[1].toInt(&ok1);
        const int answered = replyParts[0].toInt(&ok2);
        if (ok1 && ok2 && asked == answered) {
            double value = 0;
            const bool isNumber = GetFieldNumber(lineText, '/', 1, &value) != 0;
            if (asked == 90 && isNumber)
                setText(m_batteryText, loadText(35527, "Battery %1%").arg(value * 100.0 / 9.0, 0, 'f', 0));
            else if (asked == 182 && isNumber)
                setText(m_versionText, loadText(35528, "Software version %1").arg(value * 0.01));
            return 1;
        }
    } else if (word == "GET" && parts.size() > 2) {
        const QByteArray wi = parts[2];
        const int i = wi.indexOf('I');
        bool ok = false;
        const int requested = i >= 0 ? wi.mid(i + 1).toInt(&ok) : -1;
        Word w;
        if (ok && readWord(line, line.startsWith('*'), &w) && w.index == requested) {
            switch (w.index) {
            case 12:
                if (!w.numeric)
                    return 0;
                setText(m_serialText, loadText(35518, "Serial number %1").arg(w.data.toLongLong()));
                return 1;
            case 13: {
                QByteArray name = w.data;
                while (name.startsWith('0'))
                    name.remove(0, 1);
                const QString model = loadText(35517, "Model: ") + QString::fromLatin1(name);
                setText(m_modelText, model);
                const QString tail = model.mid(7);
                QMutexLocker lock(&m_modelLock);
                if (!tail.contains(QLatin1Char('R'))) {
                    m_model.EdmModes[2].Length = 0;
                    m_model.EdmModes[3].Length = 0;
                }
                if (!tail.contains(QLatin1String("au")) && !tail.contains(QLatin1Char('u'))
                    && !tail.contains(QLatin1Char('p'))) {
                    disable(m_model.AtrOffCommand);
                    disable(m_model.AtrOnCommand);
                    disable(m_model.SearchCommand);
                    m_model.SettingsFlag = 0;
                }
                return 1;
            }
            case 21:
            case 22: {
                double angle = 0;
                if (!wordAngle(w, false, &angle))
                    return 0;
                if (w.index == 21) {
                    QMutexLocker lock(&m_dataLock);
                    m_replyHz = angle;
                    return 1;
                }
                double hz = NOVALUE;
                {
                    QMutexLocker lock(&m_dataLock);
                    m_replyV = angle;
                    hz = m_replyHz;
                }
                if (hz != NOVALUE) {
                    m_replyStatus = m_angleRefused ? 2 : 0;
                    setTracked(hz, angle, NOVALUE, false);
                }
                return 1;
            }
            case 31: {
                double sd = 0;
                if (!wordDistance(w, &sd))
                    return 0;
                Reading r;
                {
                    QMutexLocker lock(&m_dataLock);
                    m_replySd = sd;
                    r.Hz = m_replyHz;
                    r.V = m_replyV;
                }
                m_replyStatus = m_angleRefused ? 2 : 0;
                setTracked(r.Hz, r.V, sd, false);
                return 1;
            }
            case 61:
            case 62: {
                double tilt = 0;
                if (w.unit != '4' || !wordAngle(w, false, &tilt))
                    return 0;
                if (w.sign == '-')
                    tilt = -tilt;
                {
                    QMutexLocker lock(&m_dataLock);
                    (w.index == 61 ? m_tiltAcross : m_tiltAlong) = tilt;
                }
                m_replyStatus = 0;
                return 1;
            }
            default: return 1;
            }
        }
    } else if ((word == "SET" || word == "PUT") && line.startsWith('?')) {
        if (pending == "SET/160/0")
            m_angleRefused = 0;
        return 1;
    } else if (word == "POSIT" && line.startsWith('?')) {
        m_replyStatus = 0;
        return 1;
    }

    if (line.startsWith('?')
        && (pending == "a" || pending == "c" || pending == "PASSWORD" || pending == "ZRN/EXTEND"))
        return 1;
    return 0;
}

int T2::ParseZrn8Reply(const char* lineText)
{
    if (!lineText || !*lineText || std::strlen(lineText) >= 2000)
        return 0;
    const QByteArray line(lineText);
    if (line.startsWith('?'))
        return 0;
    const QByteArray pending = pendingCommand();
    if (line.startsWith("@E158")) {
        m_replyStatus = 4096;
        return 1;
    }
    if (line.startsWith("@E127") && pending == "u\r\n") {
        // This instrument measures distances only through the older read.
        QMutexLocker lock(&m_modelLock);
        std::memcpy(m_model.DistanceReadCommand.Text, "B\r\n", 4);
        m_model.DistanceReadCommand.Length = 3;
        return 1;
    }
    double hz = NOVALUE, v = NOVALUE, sd = NOVALUE;
    for (const QByteArray& text : line.split(' ')) {
        Word w;
        if (text.isEmpty() || !readWord(text, false, &w))
            continue;
        if (w.index == 21 || w.index == 22) {
            double angle = 0;
            if (wordAngle(w, true, &angle))
                (w.index == 21 ? hz : v) = angle;
        } else if (w.index == 31) {
            if (!wordDistance(w, &sd))
                return 0;
        }
    }
    if (hz == NOVALUE || v == NOVALUE)
        return 0;
    if (pending == "p\r\n") {
        setReplyAngles(hz, v);
        m_replyStatus = 0;
        return 1;
    }
    if (pending == "u\r\n" || pending == "B\r\n") {
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = hz;
            m_replyV = v;
            m_replySd = sd;
        }
        m_replyStatus = 0;
        setTracked(hz, v, sd, false);
        return 1;
    }
    return 0;
}
