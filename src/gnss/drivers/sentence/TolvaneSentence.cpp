#include "gnss/drivers/sentence/TolvaneSentence.h"

#include <cmath>
#include <cstring>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Data.h"

namespace tolvane {

namespace {

// End of the sentence starting at s: the first e with e - s > 4 where the
// bytes read "*xx\r\n"; -1 while incomplete.
qsizetype sentenceEnd(const QByteArray& b, qsizetype s)
{
    for (qsizetype e = s + 5; e < b.size(); ++e) {
        if (b.at(e) == '\n' && b.at(e - 1) == '\r' && b.at(e - 4) == '*')
            return e;
    }
    return -1;
}

QList<QByteArray> splitFields(QByteArrayView sentence)
{
    QByteArray body = sentence.toByteArray();
    const qsizetype star = body.indexOf('*');
    if (star >= 0)
        body.truncate(star);
    while (body.endsWith('\r') || body.endsWith('\n'))
        body.chop(1);
    return body.split(',');
}

} // namespace

QList<QByteArray> Assembler::feed(QByteArrayView chunk)
{
    if (chunk.size() >= kCapacity) {
        m_buffer = chunk.last(kCapacity).toByteArray();
    } else {
        const qsizetype over = m_buffer.size() + chunk.size() - kCapacity;
        if (over > 0)
            m_buffer.remove(0, over);
        m_buffer.append(chunk.data(), chunk.size());
    }
    QList<QByteArray> out;
    for (;;) {
        const qsizetype s = m_buffer.indexOf('$');
        if (s < 0) {
            // Nothing here can start a sentence.
            m_buffer.clear();
            break;
        }
        const qsizetype e = sentenceEnd(m_buffer, s);
        if (e < 0) {
            m_buffer.remove(0, s);
            break;
        }
        out.append(m_buffer.mid(s, e - s + 1));
        m_buffer.remove(0, e + 1);
    }
    return out;
}

QString CommandWord(QByteArrayView sentence)
{
    const QList<QByteArray> f = splitFields(sentence);
    return f.size() >= 2 ? QString::fromLatin1(f.at(1)) : QString();
}

QString CommandKind(QByteArrayView sentence)
{
    const QList<QByteArray> f = splitFields(sentence);
    if (f.isEmpty())
        return {};
    if (f.at(0) == "$PTVQQ")
        return QStringLiteral("Q");
    if (f.at(0) == "$PTVQS")
        return QStringLiteral("S");
    return {};
}

bool Releases(QByteArrayView pending, Answers kind, const QString& word)
{
    if (pending.isEmpty() || word.isEmpty())
        return false;
    const QString kindOf = CommandKind(pending);
    if (kindOf.isEmpty() || CommandWord(pending) != word)
        return false;
    return kind == Answers::Acknowledgement || kindOf == u"Q";
}

double ParseSignedAngle(const QString& text)
{
    QString t = text;
    const bool negative = t.contains(u'-');
    t.remove(u'-');
    const qsizetype p = t.indexOf(u'.');
    if (p < 1)
        return 0.0;
    const double degrees = p - 2 > 0 ? t.left(p - 2).toDouble() : 0.0;
    const double minutes = t.mid(std::max<qsizetype>(0, p - 2)).toDouble();
    const double r = degrees + minutes * 0.016666666666666666;
    return negative ? -r : r;
}

double DdmmToDegrees(double value)
{
    const double a = std::fabs(value);
    const double d = std::floor(a * 0.01);
    const double m = a - 100.0 * d;
    const double r = d + m * 0.016666666666666666;
    return value < 0 ? -r : r;
}

G2DateTime ParseDateTime(const QString& date, const QString& time)
{
    G2DateTime t;
    G2BaseHelpers::MakeDateTime(t, date, time);
    return t;
}

int SolutionTypeFromCode(int code, bool positionReply)
{
    switch (code) {
    case 1: case 253: return G2SolDifferential;
    case 2: case 254: return G2SolRtkFixed;
    case 3: case 255: return G2SolAutonomous;
    case 4: case 251: return positionReply ? G2SolRtkFloat : G2SolNone;
    case 5: case 252: return G2SolGroup2c;
    case 6: return G2SolGroup2a;
    case 7: return G2SolGroup2b;
    default: return G2SolNone;
    }
}

QString CorrectionFormatText(int c)
{
    if (c >= 0 && c <= 4)
        return QStringLiteral("Tolvane");
    if ((c >= 5 && c <= 15) || c == 22 || c == 23)
        return QStringLiteral("RTCM");
    if (c >= 16 && c <= 18)
        return QStringLiteral("CMR");
    if (c >= 19 && c <= 21)
        return QStringLiteral("CMR+");
    if (c == 24)
        return QStringLiteral("Tolvane 4G");
    return QStringLiteral("Unknown");
}

int SystemOfPrn(int prn)
{
    if (prn >= 65 && prn <= 96)
        return G2SysGlonass;
    if (prn >= 140 && prn <= 190)
        return G2SysGalileo;
    if (prn >= 191 && prn <= 227)
        return G2SysBeidou;
    return G2SysGps;
}

QString FormatBatteryLevel(int level)
{
    if (level == -1)
        return QStringLiteral("None");
    if (static_cast<unsigned>(level) > 10u)
        return QStringLiteral("Error");
    return QStringLiteral("%1%").arg(level * 10);
}

QByteArray FormatNmeaAngle(double degrees)
{
    const bool negative = std::signbit(degrees) && degrees != 0.0;
    return (negative ? QByteArray("-") : QByteArray()) + G2BaseHelpers::DegreesMinutes(degrees);
}

} // namespace tolvane
