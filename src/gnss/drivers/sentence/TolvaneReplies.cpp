#include "gnss/drivers/sentence/TolvaneReplies.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gnss/core/G2DataNTRIP.h"
#include "gnss/drivers/sentence/TolvaneSentence.h"

namespace tolvane {

namespace {

constexpr double kRadToDeg = 57.295779513082195;

bool oneOf(Opt<int> v, std::initializer_list<int> values)
{
    return v && std::find(values.begin(), values.end(), *v) != values.end();
}

} // namespace

Fields::Fields(QByteArrayView sentence)
{
    QByteArray body = sentence.toByteArray();
    while (body.endsWith('\r') || body.endsWith('\n'))
        body.chop(1);
    const qsizetype star = body.indexOf('*');
    const bool checksum = star >= 0;
    if (checksum)
        body.truncate(star);
    m_fields = body.split(',');
    // The checksum counts as a field, as the receiver's manuals count them.
    if (checksum)
        m_fields.append(QByteArray());
    m_checksum = checksum;
}

Opt<QString> Fields::text(int n) const
{
    const int data = count() - (m_checksum ? 1 : 0);
    if (n < 1 || n > data || m_fields.at(n - 1).isEmpty())
        return std::nullopt;
    return QString::fromLatin1(m_fields.at(n - 1));
}

Opt<int> Fields::integer(int n) const
{
    const Opt<QString> t = text(n);
    if (!t)
        return std::nullopt;
    const QByteArray b = t->toLatin1().trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < b.size() && (b.at(i) == '-' || b.at(i) == '+'))
        negative = b.at(i++) == '-';
    long long v = 0;
    for (; i < b.size() && b.at(i) >= '0' && b.at(i) <= '9' && v < 0x7FFFFFFF; ++i)
        v = v * 10 + (b.at(i) - '0');
    v = std::min<long long>(v, 0x7FFFFFFF);
    return int(negative ? -v : v);
}

Opt<int> Fields::strictInteger(int n) const
{
    const Opt<QString> t = text(n);
    bool ok = false;
    const int v = t ? t->toInt(&ok) : 0;
    return ok ? Opt<int>(v) : std::nullopt;
}

Opt<double> Fields::number(int n) const
{
    const Opt<QString> t = text(n);
    if (!t)
        return std::nullopt;
    bool ok = false;
    const double v = t->toDouble(&ok);
    // A field the receiver garbled reads as 0, not as a huge or NaN value.
    return ok && std::isfinite(v) ? v : 0.0;
}

bool Fields::is(int n, const char* t) const
{
    return n >= 1 && n <= count() && m_fields.at(n - 1) == t;
}

Opt<AckReply> ReadAck(const Fields& f)
{
    if (!f.is(2, "ACK"))
        return std::nullopt;
    AckReply r;
    r.word = f.text(3).value_or(QString());
    r.codePresent = f.text(4).has_value();
    r.code = f.strictInteger(4);
    r.verdict = r.code == 0 ? 0 : 1;
    return r;
}

Opt<QByteArray> ReadRtm(QByteArrayView s)
{
    qsizetype commas = 0, start = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == ',' && ++commas == 5) {
            start = i + 1;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    const Fields head(s.first(start - 1));
    if (!head.reply("RTM"))
        return std::nullopt;
    const Opt<int> count = head.strictInteger(5);
    // The sentence ends in "*xx\r\n"; the count may not reach into it.
    const qsizetype dataEnd = s.size() - 5;
    if (!count || *count < 0 || start + *count > dataEnd)
        return std::nullopt;
    return s.sliced(start, *count).toByteArray();
}

Opt<TpvReply> ReadTpv(const Fields& f)
{
    if (!f.reply("TPV") || f.count() != 27)
        return std::nullopt;
    TpvReply r;
    r.time = f.text(3);
    r.date = f.text(4);
    r.latency = f.integer(5);
    r.code = f.integer(8);
    r.invalid = f.integer(10);
    if (auto v = f.number(13))
        r.latitude = DdmmToDegrees(*v);
    if (auto v = f.number(14))
        r.longitude = DdmmToDegrees(*v);
    r.height = f.number(15);
    r.sdLat = f.number(16);
    r.sdLon = f.number(17);
    r.sdHeight = f.number(18);
    r.speedKnots = f.number(19);
    r.course = f.number(20);
    r.hdop = f.number(21);
    r.vdop = f.number(22);
    r.used = f.integer(26);
    return r;
}

Opt<PosTiltReply> ReadPosTilt(const Fields& f)
{
    if (!f.reply("POS") || f.count() < 23)
        return std::nullopt;
    PosTiltReply r;
    r.time = f.text(3);
    r.date = f.text(4);
    for (int i = 0; i < 6; ++i)
        r.covariance[i] = f.number(15 + i).value_or(0.0);
    r.latitude = ParseSignedAngle(f.text(21).value_or(QString()));
    r.longitude = ParseSignedAngle(f.text(22).value_or(QString()));
    r.height = f.number(23);
    r.latency = f.integer(5);
    r.code = f.integer(8);
    r.flag9 = f.integer(9);
    r.flag10 = f.integer(10);
    const int mask = f.integer(24).value_or(0);
    const int n = std::popcount(static_cast<unsigned>(mask) & 0xFFu);
    for (int k = 0; k < n; ++k) {
        if (auto c = f.integer(27 + 3 * k)) {
            r.used += *c;
            r.usedPresent = true;
        }
    }
    const int e = 25 + 3 * n;
    r.tiltStatus = f.integer(e);
    r.tiltBlock = f.integer(e + 1) == 1;
    int sigma = e + 2;
    if (r.tiltBlock) {
        const double a = f.number(e + 3).value_or(0.0);
        const double d = f.number(e + 5).value_or(0.0);
        const double h = f.number(e + 7).value_or(0.0);
        r.tiltX = a * std::sin(d - h) * -kRadToDeg;
        r.tiltY = a * std::cos(d - h) * kRadToDeg;
        r.heading = h * kRadToDeg;
        sigma = e + 9;
    }
    r.sdLat = f.number(sigma);
    r.sdLon = f.number(sigma + 1);
    r.sdHeight = f.number(sigma + 2);
    return r;
}

Opt<PosVectorReply> ReadPosVector(const Fields& f)
{
    if (!f.reply("POS"))
        return std::nullopt;
    PosVectorReply r;
    if (f.integer(11) != 7 || !oneOf(f.integer(8), {2, 5, 252, 254}))
        return r;
    for (int i = 0; i < 6; ++i) {
        const Opt<double> v = f.number(14 + i);
        if (!v)
            return r;
        r.covariance[i] = *v;
    }
    for (int i = 0; i < 3; ++i) {
        const Opt<double> v = f.number(20 + i);
        if (!v)
            return r;
        r.rover[i] = *v;
    }
    r.vectorPresent = true;
    return r;
}

Opt<GgaReply> ReadGga(const Fields& f)
{
    if (!(f.is(1, "$GNGGA") || f.is(1, "$GPGGA")) || f.count() != 16)
        return std::nullopt;
    return GgaReply{f.integer(15)};
}

Opt<SvpReply> ReadSvp(const Fields& f)
{
    if (!f.reply("SVP"))
        return std::nullopt;
    SvpReply r;
    const Opt<int> n = f.integer(5);
    r.countPresent = n.has_value();
    for (int i = 0; n && i < *n && 6 + 4 * i <= f.count(); ++i) {
        const Opt<int> prn = f.integer(6 + 4 * i), az = f.integer(7 + 4 * i), el = f.integer(8 + 4 * i),
                       st = f.integer(9 + 4 * i);
        if (!prn || !az || !el || !st)
            continue;
        r.satellites.append({*prn, *az, *el, SystemOfPrn(*prn), *st == 7});
    }
    return r;
}

Opt<RtdReply> ReadRtd(const Fields& f)
{
    return ReadRtd(f, CorrectionFormatText);
}

Opt<RtdReply> ReadRtd(const Fields& f, QString (*formatText)(int code))
{
    if (!f.reply("RTD"))
        return std::nullopt;
    RtdReply r;
    r.corrections = f.integer(3).value_or(0) > 0;
    if (!r.corrections)
        return r;
    if (auto v = f.number(6))
        r.ageSeconds = *v * 0.001;
    if (auto v = f.integer(7))
        r.quality = *v / 100;
    const Opt<int> c = f.integer(9);
    if (f.integer(8).value_or(0) > 0 && c)
        r.format = formatText(*c);
    return r;
}

namespace {
BaseReply readBase(const Fields& f, int first)
{
    BaseReply b;
    if (auto v = f.number(first))
        b.latitude = DdmmToDegrees(*v);
    if (auto v = f.number(first + 1))
        b.longitude = DdmmToDegrees(*v);
    b.height = f.number(first + 2);
    return b;
}
} // namespace

Opt<BaseReply> ReadRtp(const Fields& f)
{
    if (!f.reply("RTP"))
        return std::nullopt;
    return readBase(f, 6);
}

Opt<RtkReply> ReadRtk(const Fields& f)
{
    if (!f.reply("RTK"))
        return std::nullopt;
    RtkReply r;
    const Opt<int> a = f.integer(3), b = f.integer(4);
    if (a && b) {
        r.verdict = 0;
        if (*a == 0 && *b == 1)
            r.base = readBase(f, 12);
    }
    return r;
}

Opt<CfgReply> ReadCfg(const Fields& f)
{
    const Opt<int> code = f.integer(3);
    if (!f.reply("CFG") || !code)
        return std::nullopt;
    CfgReply r;
    r.code = *code;
    r.value = f.integer(4);
    switch (r.code) {
    case 64:
        if (r.value) {
            r.constellations = ((*r.value & 1) ? 8 : 0) | ((*r.value & 4) ? 16 : 0) | ((*r.value & 16) ? 32 : 0);
        }
        [[fallthrough]];
    case 4096:
    case 16384:
    case 131072:
        r.verdict = r.value ? 0 : 1;
        break;
    case 32768: {
        r.verdict = 0;
        const Opt<int> type = f.integer(4), value = f.integer(5);
        if (!type || !value || !(oneOf(type, {18, 19}) || (*type >= 22 && *type <= 27)))
            break;
        r.radio = true;
        r.radioType = *type;
        r.radioValue = *value;
        r.protocol = f.integer(6);
        r.fec = f.integer(7);
        const Opt<int> n = f.integer(8);
        if (!n)
            break;
        if (*n <= 0) {
            r.defaultChannel = true;
            break;
        }
        for (int j = 0; j < *n && 9 + 5 * j <= f.count(); ++j) {
            const Opt<int> number = f.integer(9 + 5 * j);
            const Opt<double> mhz = f.number(10 + 5 * j);
            if (number && mhz)
                r.channels.append({*number, *mhz});
        }
        r.bandwidth = f.integer(12);
        r.power = f.integer(13);
        break;
    }
    default:
        r.verdict = 1;
        break;
    }
    return r;
}

Opt<QList<std::pair<int, QString>>> ReadBat(const Fields& f, bool twoBatteries)
{
    if (!f.reply("BAT") || f.count() != 10)
        return std::nullopt;
    QList<std::pair<int, QString>> out;
    const int fields[2][3] = {{4, 5, 6}, {4, 6, 0}};
    for (int slot = 0; slot < 3; ++slot) {
        const int n = fields[twoBatteries ? 1 : 0][slot];
        if (n == 0)
            continue;
        if (auto level = f.integer(n))
            out.append({slot, FormatBatteryLevel(*level)});
    }
    return out;
}

Opt<MstReply> ReadMst(const Fields& f)
{
    const Opt<int> bits = f.integer(3);
    if (!f.reply("MST") || f.count() <= 3 || !bits)
        return std::nullopt;
    MstReply r;
    if (!(*bits & 16))
        return r;
    const int k = std::popcount(static_cast<unsigned>(*bits) & 15u);
    auto unsignedField = [&](int n) -> std::uint64_t {
        const Opt<QString> t = f.text(n);
        return t ? t->toULongLong() : 0;
    };
    r.known = true;
    r.verdict = 0;
    r.total = unsignedField(2 * k + 4);
    const std::uint64_t used = unsignedField(2 * k + 5);
    // Used above total is a receiver fault: the free space is not known.
    if (used <= r.total)
        r.free = r.total - used;
    return r;
}

QString ModelName(int code)
{
    static const int known[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 16, 17, 19, 20, 21, 24, 26, 28,
                                29, 30, 31, 32, 33, 34, 38, 39, 41, 43, 44, 45, 46, 50, 51, 53, 58, 59, 60, 62, 66};
    // The maker's names for these codes are not ours to show: the code is.
    if (std::find(std::begin(known), std::end(known), code) != std::end(known))
        return QStringLiteral("Model %1").arg(code);
    return QStringLiteral("Unknown");
}

Opt<InfReply> ReadInf(const Fields& f)
{
    if (!f.reply("INF") || f.count() <= 6)
        return std::nullopt;
    InfReply r;
    const Opt<int> model = f.integer(3);
    r.model = model.value_or(-1);
    r.info.append({0, model ? ModelName(*model) : QStringLiteral("Unknown")});
    r.serial = f.text(4);
    r.type = f.integer(5);
    if (!r.serial || !r.type)
        return r;
    r.info.append({1, *r.serial});
    switch (*r.type) {
    case 5: {
        const int n = f.integer(6).value_or(0);
        for (int i = 0; i < n && 7 + 3 * i <= f.count(); ++i) {
            const Opt<int> id = f.integer(7 + 3 * i), a = f.integer(8 + 3 * i), b = f.integer(9 + 3 * i);
            if (id && a && b && *id >= 0 && *id <= 2)
                r.info.append({2 + *id, QString::asprintf("%d.%02d", *b, *a)});
        }
        break;
    }
    case 12: r.permittedSystems = f.integer(7) == 1 ? 8 : 0; break;
    case 19: r.permittedSystems = f.integer(7) == 1 ? 16 : 0; break;
    case 22: r.permittedSystems = f.integer(7) == 1 ? 32 : 0; break;
    case 21: {
        const Opt<QString> a = f.text(7), b = f.text(8);
        if (a && b && *a != u"---") {
            QString t = *a + u' ' + *b;
            if (auto imei = f.text(11))
                t += QStringLiteral(" (IMEI: %1)").arg(*imei);
            r.info.append({6, t});
        } else {
            r.modemDefault = true;
        }
        break;
    }
    case 23: {
        const Opt<int> d = f.integer(7), m = f.integer(8), y = f.integer(9);
        if (d && m && y)
            r.info.append({5, QString::asprintf("20%02d-%02d-%02d", *y, *m, *d)});
        break;
    }
    case 27:
        if (f.integer(7) == 1 && f.text(9))
            r.info.append({8, *f.text(9)});
        else
            r.tiltDefault = true;
        break;
    default:
        break;
    }
    return r;
}

Opt<MsgReply> ReadMsg(const Fields& f)
{
    if (!f.reply("MSG"))
        return std::nullopt;
    MsgReply r;
    if (f.integer(4).value_or(0) > 0)
        r.text = f.text(7).value_or(QString());
    return r;
}

QString NormalisedMessage(const QString& text)
{
    QString t = text.toLower();
    t.remove(u'.');
    return t;
}

Opt<DirReply> ReadDir(const Fields& f)
{
    if (!f.reply("DIR"))
        return std::nullopt;
    DirReply r;
    r.lastPage = f.integer(3).value_or(1) == 1;
    const int n = f.integer(4).value_or(0);
    for (int j = 0; j < n && 5 + 5 * j <= f.count(); ++j) {
        const int base = 5 + 5 * j;
        const Opt<int> type = f.integer(base);
        const Opt<QString> name = f.text(base + 1), size = f.text(base + 2), time = f.text(base + 3),
                           date = f.text(base + 4);
        if (!oneOf(type, {104, 126}) || !name || !size || !time || !date)
            continue;
        r.files.append({*name, size->toULongLong() / 1000, *time, *date});
    }
    return r;
}

Opt<DpmReply> ReadDpm(const Fields& f)
{
    if (!f.reply("DPM"))
        return std::nullopt;
    DpmReply r;
    const Opt<int> n = f.integer(5);
    r.countPresent = n.has_value();
    for (int j = 0; n && j < *n && 6 + 3 * j <= f.count(); ++j) {
        const Opt<int> id = f.integer(6 + 3 * j), type = f.integer(8 + 3 * j);
        const Opt<QString> name = f.text(7 + 3 * j);
        if (!id || !name || !type)
            continue;
        QString clean = *name;
        clean.remove(u'|');
        r.devices.append({*id, *type, clean});
    }
    return r;
}

Opt<DctReply> ReadDct(const Fields& f)
{
    if (!f.reply("DCT") || f.integer(5) != 1)
        return std::nullopt;
    const Opt<QString> radio = f.text(4);
    const Opt<int> channel = f.integer(6);
    if (!radio || !channel)
        return std::nullopt;
    return DctReply{*radio, *channel};
}

QList<int> RadioChannelNumbers(const QString& radio)
{
    struct Range
    {
        const char* name;
        int first, last;
    };
    static const Range ranges[] = {
        {"|Pac Crest PDL", 0, 15}, {"|Pac Crest ADL", 1, 32}, {"|Satel ", 0, 19}, {"|Microhard nL400", 0, 15}};
    for (const Range& r : ranges) {
        if (radio.contains(QLatin1String(r.name))) {
            QList<int> out;
            for (int c = r.first; c <= r.last; ++c)
                out.append(c);
            return out;
        }
    }
    return {};
}

int BaudBitFromCode(int code)
{
    static const int bits[] = {16, 32, 64, 256, 512, 2048, 8192, 0x4000, 0x40000, 0x20000};
    return code >= 1 && code <= 10 ? bits[code - 1] : 8;
}

QList<QString> ReadNetNames(const Fields& f)
{
    QList<QString> out;
    if (!f.reply("NET") || f.integer(3) != 103)
        return out;
    const int n = f.integer(4).value_or(0);
    for (int j = 0; j < n && 5 + j <= f.count(); ++j) {
        const Opt<QString> name = f.text(5 + j);
        // The names go back to the receiver inside sentences and into the
        // profile: one that could end or split a sentence is not taken.
        if (name && G2IsSafeMountpointName(*name))
            out.append(*name);
    }
    return out;
}

Opt<QString> ReadNetEntry(const Fields& f)
{
    if (!f.reply("NET") || f.integer(3) != 104)
        return std::nullopt;
    QStringList parts{QStringLiteral("STR")};
    // A separator inside a field would shift every field after it.
    for (int n = 4; n <= 21; ++n)
        parts.append(f.text(n).value_or(QString()).remove(u';'));
    return parts.join(u';');
}

} // namespace tolvane
