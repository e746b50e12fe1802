/*
 * Parses the lines of a raw survey file into CRawRecord fields, refreshes them from job points and
 * writes them out as the columns of an output format. ParseLine cuts a line into views and picks
 * fields by its two-character code, handing "--" notes to ParseNote; UpdateFromPoint and
 * SetAveragedCoords then overwrite values, and FormatLine joins the columns that AppendField
 * produces. A number that is missing is held as NoValue and prints as nothing.
 * CRawRecordCollection owns the records and finds them by name through a hash table that copes
 * with renamed records. The averaging manager, the unit utility and the leap-second count are
 * settings shared by all records, with the program's own used where none is set.
 */
#include "exchange/ascii/RawRecord.h"
#include "job/points/db/JobPoint.h"

#include "gnss/core/G2.h"

#include "measure/averaging/CoordAverager.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/units/CSurveyUtility.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Neither object is owned or deleted here, so whoever sets one has to keep it alive, or set null
// again, while records are in use.
CCoordAv_CollectionManager* g_manager = nullptr;
CSurveyUtility* g_utility = nullptr;
// Below zero: the program's leap-second setting.
int g_leapAfterTable = -1;

CSurveyUtilityBase* utility()
{
    if (g_utility)
        return g_utility;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

// An exact comparison: the marker has to be assigned as it is, since a marker that went through a
// conversion would print as a number.
bool hasValue(double v) { return v != CRawRecord::NoValue; }

double convertLength(double v, int from, int to)
{
    // Without a utility that can convert, the value comes back in the unit it had.
    const auto* units = dynamic_cast<const CSurveyUtility*>(utility());
    return units ? units->ConvertDistance(v, from, to) : v;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The leading decimal number of a text; no number leaves the value unset.
// Scanned by hand: the C library would follow the user's locale.
double leadingNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && isAsciiDigit(t[i]))
        ++i;
    qsizetype digits = i - digitsFrom;
    if (i < n && t[i] == QLatin1Char('.')) {
        const qsizetype from = ++i;
        while (i < n && isAsciiDigit(t[i]))
            ++i;
        digits += i - from;
    }
    // A lone sign or point is no number, while ".5" and "5." both are.
    if (digits == 0)
        return CRawRecord::NoValue;
    // An exponent without digits is left out, so "12e" still reads as 12.
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+')))
            ++j;
        if (j < n && isAsciiDigit(t[j])) {
            while (j < n && isAsciiDigit(t[j]))
                ++j;
            i = j;
        }
    }
    // Only ASCII is left in [0, i), so it narrows without a conversion.
    char buf[128];
    std::string longer;
    char* chars = buf;
    // from_chars works on a range and needs no end mark, so only a number of 128 characters or
    // more has to go to the string.
    if (i >= qsizetype(sizeof buf)) {
        longer.resize(std::size_t(i));
        chars = longer.data();
    }
    qsizetype from = 0;
    if (t[0] == QLatin1Char('+'))
        from = 1; // from_chars takes no plus sign
    for (qsizetype k = from; k < i; ++k)
        chars[k - from] = char(t[k].unicode());
    double v = 0.0;
    const auto [end, ec] = std::from_chars(chars, chars + (i - from), v);
    // A number out of range, such as 1e999, leaves the value unset rather than infinite.
    return ec == std::errc() && end == chars + (i - from) && std::isfinite(v) ? v : CRawRecord::NoValue;
}

// atoi on a text: white space, a sign, the leading digits.
int leadingInt(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    // strtol's range, then narrowed as atoi does.
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long v = 0;
    bool saturated = false;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i) {
        const int digit = t[i].unicode() - '0';
        // Tested before multiplying, so v never overflows; once the limit is passed, the value
        // stays there for the remaining digits.
        saturated = saturated || v > (kMax - digit) / 10;
        v = saturated ? kMax : v * 10 + digit;
    }
    if (negative)
        v = saturated ? std::numeric_limits<long long>::min() : -v;
    // Narrowing keeps the low 32 bits: 3000000000 becomes -1294967296, and a value held at the
    // upper limit becomes -1.
    return int(v);
}

// Halves of the last place exactly: the binary value ends at 2^-(decimals + 1).
bool isExactHalf(double v, int decimals)
{
    // Zero has no lowest set bit, and counting its trailing zeros would be undefined.
    if (v == 0.0)
        return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);
    const auto mantissa = static_cast<unsigned long long>(std::ldexp(fraction, 53));
    // The left side is the power of two of the lowest set bit. 0.125 is 2^-3, so it is a half at
    // two decimals, while 0.15 has no exact binary value and is never one.
    return exponent - 53 + __builtin_ctzll(mantissa) == -(decimals + 1);
}

// Fixed notation as QString::number(v, 'f', decimals) writes it: halves
// away from zero, no sign on a zero; into a buffer, without a string.
struct FixedText
{
    // The largest double has 309 digits before the point, which leaves room here for a sign and
    // dozens of decimals.
    char buf[400];
    qsizetype from = 0; // an offset, so that the text survives a copy
    qsizetype size = 0;
    const char* first() const { return buf + from; }
    QLatin1String text() const { return QLatin1String(first(), size); }
};

// The digits of v in fixed notation without a general conversion: v is
// m * 2^e exactly, so m * 10^decimals shifted by e, rounded by the bits
// shifted out, is the correctly rounded text to_chars gives. False where
// the product would not fit 128 bits, or for a tie, which the caller rounds.
bool fixedDigits(double v, int decimals, FixedText& f)
{
    // 10^17 is below 2^57 and the mantissa below 2^53, so their product stays under 2^110, and
    // shifting it left by at most 10 still fits 128 bits.
    if (decimals < 0 || decimals > 17)
        return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return false; // zero, subnormal, infinite or not a number
    // Puts back the leading 1 that a normal double does not store. With the bias of 1023 and the
    // 52 fraction bits taken off, v is this mantissa times 2^exponent.
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int exponent = biased - 1075;
    if (exponent > 10 || exponent < -120)
        return false;
    std::uint64_t power = 1;
    for (int i = 0; i < decimals; ++i)
        power *= 10;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * power;
    unsigned __int128 q = scaled;
    if (exponent >= 0) {
        q <<= exponent;
    } else {
        // The bits shifted out decide the rounding. 0.3 is stored slightly too small, so at one
        // decimal the shift leaves 2 with a rest above half, which gives 3 and the text 0.3.
        const int shift = -exponent;
        const unsigned __int128 one = 1;
        const unsigned __int128 rest = scaled & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        if (rest == half)
            return false;
        q = (scaled >> shift) + (rest > half ? 1 : 0);
    }
    char digits[48];
    int n = 0;
    // In 64 bits where it fits, as nearly every coordinate does: a division
    // of 128 bits is a call of its own for every digit.
    for (; q >> 64 != 0; q /= 10)
        digits[n++] = char('0' + int(q % 10));
    for (std::uint64_t low = std::uint64_t(q);; low /= 10) {
        digits[n++] = char('0' + int(low % 10));
        if (low < 10)
            break;
    }
    // The digits are in reverse order, so zeros added here come first in the text: 5 at two
    // decimals is padded to three digits and prints as 0.05.
    while (n <= decimals)
        digits[n++] = '0'; // a zero before the point
    char* out = f.buf + 2;
    if (bits >> 63)
        *out++ = '-';
    for (int i = n - 1; i >= 0; --i) {
        if (i == decimals - 1)
            *out++ = '.';
        *out++ = digits[i];
    }
    f.from = 2;
    f.size = out - (f.buf + 2);
    return true;
}

FixedText fixedText(double v, int decimals)
{
    FixedText f;
    // Two places stay free in front, one for a carried 1 and one for a minus sign, so neither has
    // to shift the digits.
    char* const digits = f.buf + 2;
    char* const limit = f.buf + sizeof f.buf;
    if (!std::isfinite(v)) {
        const char* word = std::isnan(v) ? "nan" : v < 0 ? "-inf" : "inf";
        f.size = qsizetype(std::strlen(word));
        std::memcpy(digits, word, std::size_t(f.size));
        f.from = digits - f.buf;
        return f;
    }
    if (v == 0.0)
        v = 0.0; // drops the sign of -0
    // Ties are sorted out first because to_chars would write 0.125 at two decimals as 0.12, where
    // QString::number gives 0.13.
    if (!isExactHalf(v, decimals)) {
        if (fixedDigits(v, decimals, f))
            return f;
        // Reached for zero, for values too large or too small for fixedDigits, and for decimals
        // outside 0 to 17.
        const auto r = std::to_chars(digits, limit, v, std::chars_format::fixed, decimals);
        f.from = digits - f.buf;
        f.size = r.ptr - digits;
        return f;
    }
    // to_chars rounds an exact half to even: write the magnitude with one
    // place more (a 5), drop it and round up by hand.
    const auto r = std::to_chars(digits, limit, std::fabs(v), std::chars_format::fixed, decimals + 1);
    // 0.125 at two decimals was written as "0.125"; without its 5 it is "0.12", and the carry
    // makes it "0.13". With no decimals, 2.5 loses the point as well and becomes "3".
    char* end = r.ptr - 1;
    if (decimals == 0)
        --end; // the point before the dropped 5
    bool carry = true;
    // A 9 turns into 0 and passes the carry to the left; the first other digit takes it and ends
    // the loop.
    for (char* p = end; carry && p > digits;) {
        --p;
        if (*p == '.')
            continue;
        carry = *p == '9';
        *p = carry ? '0' : char(*p + 1);
    }
    char* first = digits;
    if (carry)
        *--first = '1'; // 9.95 -> 10.0
    if (v < 0)
        *--first = '-';
    f.from = first - f.buf;
    f.size = end - first;
    return f;
}

void appendFixed(QString& out, double v, int decimals) { out.append(fixedText(v, decimals).text()); }

void appendNumber(QString& out, double v, int decimals)
{
    if (hasValue(v))
        appendFixed(out, v, decimals);
}

void appendInt(QString& out, long long v)
{
    // The longest value of this type takes 20 characters with its sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(QLatin1String(buf, r.ptr - buf));
}

// UTC moments (seconds from 6 January 1980) from which GPS time runs that
// many seconds ahead of UTC.
struct LeapStep
{
    int year, month, offset;
};
// The steps have to stay in rising order, as LeapSecondsAt stops at the first one that lies after
// the moment asked for.
constexpr LeapStep kLeaps[] = {
    {1981, 7, 1},  {1982, 7, 2},  {1983, 7, 3},  {1985, 7, 4},  {1988, 1, 5},  {1990, 1, 6},
    {1991, 1, 7},  {1992, 7, 8},  {1993, 7, 9},  {1994, 7, 10}, {1996, 1, 11}, {1997, 7, 12},
    {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15}, {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18},
};

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The month has to be 1 to 12, since it indexes the table; callers check it first.
int monthDays(int year, int month) { return month == 2 && CRawRecord::IsLeapYear(year) ? 29 : kMonthDays[month - 1]; }

// Days from 6 January 1980 to the date (negative before it).
long long daysSinceGpsEpoch(int year, int month, int day)
{
    // 6 January 1980 gives 0 and 1 February 1980 gives 31 + 1 - 6 = 26. Years before 1980 are not
    // counted back, so callers have to keep them out.
    long long days = 0;
    for (int y = 1980; y < year; ++y)
        days += CRawRecord::IsLeapYear(y) ? 366 : 365;
    for (int m = 1; m < month; ++m)
        days += monthDays(year, m);
    return days + day - 6;
}

} // namespace

void CRawRecord::SetAveragingManager(CCoordAv_CollectionManager* manager) { g_manager = manager; }
double CRawRecord::JobLengthToMetres(double value) { return convertLength(value, UL_Job, UL_Metre); }

void CRawRecord::SetUtility(CSurveyUtility* u) { g_utility = u; }
void CRawRecord::SetLeapSecondsAfterTable(int seconds) { g_leapAfterTable = seconds; }

// ---------------------------------------------------------------- splitting

namespace {

// Tokens as views into the line, so that reading a line copies only the
// values that it keeps.
using Tokens = QVarLengthArray<QStringView, 32>;

// The tokens point into the line's own characters, so the text behind it has to stay alive and
// unchanged while they are used. A line of fewer than two characters gives no tokens.
void splitTokens(QStringView line, Tokens& t)
{
    t.clear();
    if (line.size() < 2)
        return;
    const QStringView code = line.left(2);
    QStringView rest = line.mid(2);
    if (rest.startsWith(QLatin1Char(',')))
        rest = rest.mid(1);
    t.append(code);
    // In a note, the text up to the first ": " is one token: "--Antenna: Desc=X,True=1" gives
    // "--", "Antenna:", "Desc=X" and "True=1". Without that mark there are just two tokens, which
    // ParseNote passes over.
    if (code == QLatin1String("--")) {
        const qsizetype colon = rest.indexOf(QLatin1String(": "));
        if (colon < 0) {
            t.append(rest);
            return;
        }
        t.append(rest.left(colon + 1)); // the prefix with its colon
        rest = rest.mid(colon + 2);
    }
    // Empty fields keep their places, so a blank field never shifts the next.
    const QChar* p = rest.data();
    const qsizetype n = rest.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == QLatin1Char(',')) {
            t.append(QStringView(p + from, i - from));
            from = i + 1;
        }
    }
    // Added even when empty, so a trailing comma gives an empty last token and a bare code is
    // followed by one.
    t.append(QStringView(p + from, n - from));
}

// Two characters against a tag, ignoring case.
bool sameTag(QStringView two, const char* tag)
{
    // Both characters are read without a check, so the caller has to pass a view of two.
    const char16_t a = two[0].unicode(), b = two[1].unicode();
    if (a < 0x80 && b < 0x80) {
        auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; };
        auto lowerTag = [](char c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : char16_t(c); };
        return lower(a) == lowerTag(tag[0]) && lower(b) == lowerTag(tag[1]);
    }
    return two.compare(QLatin1String(tag, 2), Qt::CaseInsensitive) == 0;
}

bool taggedToken(const QStringView* t, qsizetype count, int index, const char* tag, QStringView* value)
{
    if (index < 0 || index >= count)
        return false;
    const QStringView token = t[index].trimmed();
    // Without a tag, the whole trimmed token is the value.
    if (!tag || !*tag) {
        *value = token;
        return true;
    }
    // "N 5000.123" with the tag "N " gives 5000.123. An "N " with nothing behind it is trimmed to
    // one character and counts as missing, so the caller's field stays as it was.
    if (token.size() < 2 || !sameTag(token.left(2), tag))
        return false;
    *value = token.mid(2);
    return true;
}

bool sameText(QStringView text, const char* latin1)
{
    const QLatin1String other(latin1);
    return text.size() == other.size() && text.compare(other, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList CRawRecord::SplitLine(const QString& line)
{
    Tokens t;
    splitTokens(line, t);
    QStringList tokens;
    tokens.reserve(t.size());
    for (const QStringView token : t)
        tokens.append(token.toString());
    return tokens;
}

bool CRawRecord::GetTaggedToken(const QStringList& tokens, int index, const char* tag, QString* value)
{
    if (index < 0 || index >= tokens.size())
        return false;
    const QStringView token = tokens.at(index);
    QStringView v;
    if (!taggedToken(&token, 1, 0, tag, &v))
        return false;
    *value = v.toString();
    return true;
}

bool CRawRecord::GetKeyValueToken(const QStringList& tokens, int index, const QString& key, QString* value)
{
    if (index < 0 || index >= tokens.size())
        return false;
    const QStringList pieces = tokens.at(index).trimmed().split(QLatin1Char('='), Qt::SkipEmptyParts);
    // A token that is not exactly one key and one value, such as "Rate=", still succeeds with an
    // empty value. Only a pair with another key fails, and then the value is left alone.
    if (pieces.size() != 2) {
        value->clear();
        return true;
    }
    if (QString::compare(pieces.at(0).trimmed(), key, Qt::CaseInsensitive) != 0)
        return false;
    *value = pieces.at(1);
    return true;
}

// ---------------------------------------------------------------- parsing

bool CRawRecord::ParseLine(const QString& line, CRawRecord* previous)
{
    return ParseLine(QStringView(line), previous);
}

bool CRawRecord::ParseLine(QStringView line, CRawRecord* previous)
{
    if (line.size() < 2)
        return false;
    Tokens tokens;
    splitTokens(line, tokens);
    const QStringView* t = tokens.constData();
    const qsizetype count = tokens.size();
    // The code is compared with its case, unlike the tags inside the line.
    const char16_t c0 = t[0][0].unicode(), c1 = t[0][1].unicode();
    auto is = [&](char a, char b) { return c0 == char16_t(a) && c1 == char16_t(b); };
    QStringView v;
    auto tagged = [&](int index, const char* tag) { return taggedToken(t, count, index, tag, &v); };
    // A missing tag leaves the field alone, so several lines parsed into the same record add to
    // each other instead of wiping what is there.
    auto text = [&](int index, const char* tag, QString& field) {
        if (tagged(index, tag))
            field = v.toString();
    };
    // A tag that is there without a readable number does unset the field, unlike a missing tag.
    auto num = [&](int index, const char* tag, double& field) {
        if (tagged(index, tag))
            field = leadingNumber(v);
    };
    auto pointLine = [&](int kindId) {
        m_kind = CLoadStr(kindId);
        m_pointRecord = 1;
    };

    if (is('E', 'P')) {
        text(1, "TM", m_epochTime);
        num(2, "LA", m_lat);
        num(3, "LN", m_lon);
        num(4, "HT", m_height);
        // RH gives one horizontal precision, which fills both horizontal columns; RN and RE give
        // them separately.
        if (tagged(5, "RH")) {
            m_prec[0] = m_prec[1] = v.toString();
            text(6, "RV", m_prec[2]);
        } else if (tagged(5, "RN")) {
            m_prec[0] = v.toString();
            text(6, "RE", m_prec[1]);
            text(7, "RV", m_prec[2]);
        }
    } else if (is('G', 'S') || is('G', 'K')) {
        text(1, "PN", m_name);
        num(2, "N ", m_north);
        num(3, "E ", m_east);
        num(4, "EL", m_elev);
        // The free text is the rest of the line, its commas included.
        if (tagged(5, "--")) {
            if (count <= 6) {
                m_desc = v.toString();
            } else {
                // The views point into the line, so the pointer difference is where the seventh
                // token starts. "--IRON,PIPE, OLD" thus becomes "IRON,PIPE, OLD" with its inner
                // space kept.
                const QStringView tail = line.mid(t[6].data() - line.data());
                QString desc;
                desc.reserve(v.size() + 1 + tail.size());
                desc.append(v);
                desc.append(QLatin1Char(','));
                desc.append(tail);
                m_desc = std::move(desc).trimmed();
            }
        }
        pointLine(is('G', 'S') ? 16044 : 16045);
    } else if (is('S', 'P') || is('A', 'P')) {
        text(1, "PN", m_name);
        pointLine(is('S', 'P') ? 16046 : 16047);
    } else if (is('S', 'S') || is('T', 'R')) {
        text(2, "FP", m_name);
        pointLine(is('S', 'S') ? 16048 : 16049);
    } else if (is('J', 'B')) {
        text(2, "DT", m_jobDate);
    } else if (is('B', 'L')) {
        NoteTexts& g = NotesToWrite();
        text(3, "DX", g.dx);
        text(4, "DY", g.dy);
        text(5, "DZ", g.dz);
        text(9, "HP", g.hp);
        text(10, "VP", g.vp);
    } else if (is('C', 'V')) {
        NoteTexts& g = NotesToWrite();
        text(3, "SC", g.covScale);
        static const char* const tags[6] = {"XX", "XY", "XZ", "YY", "YZ", "ZZ"};
        for (int i = 0; i < 6; ++i)
            text(4 + i, tags[i], g.cov[i]);
    } else if (is('P', 'A')) {
        QStringView pn, ti;
        if (tagged(1, "PN"))
            pn = v;
        if (tagged(2, "TI"))
            ti = v;
        // Any index but 0 stays in this record, and so does 0 when there is no previous record. An
        // index 0 after a record of another name changes nothing.
        if (ti != QLatin1String("0") || !previous) {
            m_avgName = pn.toString();
            m_avgIndex = qint32(leadingInt(ti));
        } else if (previous->m_name == pn) {
            // Index 0 is the stored point itself: the record already made
            // for it becomes the averaged point's.
            previous->m_name.clear();
            previous->m_avgName = pn.toString();
        }
    } else if (is('-', '-')) {
        ParseNote(t, count);
    }
    // True says only that the line was long enough to have a code; an unknown code gives true with
    // no field set.
    return true;
}

void CRawRecord::ParseNote(const QStringView* t, qsizetype count)
{
    if (count < 3)
        return;
    // Per prefix its keys, read from the key's position on.
    struct Key
    {
        const char* name;
        QString* field;
    };
    // The statistics note fills all 12 places, 11 names and the mount point. One more key there
    // needs larger arrays, here and for the found flags.
    Key keys[12];
    int keyCount = 0;
    // The token at which the first key stands in a complete note. It serves only the emptying step
    // at the end, since values are found by key.
    int firstPosition = 2;
    auto add = [&](const char* name, QString* field) { keys[keyCount++] = {name, field}; };
    const QStringView prefix = t[1];
    if (sameText(prefix, "GNSS Statistics RT:")) {
        // The order is that of the output columns: column 13 is Obs and column 23 is RefFormat.
        static const char* const names[11] = {"Obs",   "Solution", "PDOPMax", "SVMin",  "StdDevH",  "StdDevV",
                                              "RefID", "RefLat",   "RefLon",  "RefHgt", "RefFormat"};
        for (int i = 0; i < 11; ++i)
            add(names[i], &NotesToWrite().stats[i]);
        add("MountPoint", &CarriedToWrite().mountPoint);
    } else if (sameText(prefix, "Antenna:")) {
        // These names fill output columns 24 to 31 in this order. The first call gives the record
        // its own copy of the carried texts, so the addresses collected stay good until the values
        // are stored.
        static const char* const names[8] = {"Desc", "True", "Meas", "ARP_V", "ARP_H", "NGS_ID", "NGS_L1", "NGS_L2"};
        for (int i = 0; i < 8; ++i)
            add(names[i], &CarriedToWrite().antenna[i]);
    } else if (sameText(prefix, "PP Time:")) {
        NoteTexts& g = NotesToWrite();
        add("StartWeek", &g.startWeek);
        add("StartSec", &g.startSec);
        add("StopWeek", &g.stopWeek);
        add("StopSec", &g.stopSec);
    } else if (sameText(prefix, "GNSS Sat:")) {
        add("GPS", &NotesToWrite().satGps);
        add("GLONASS", &NotesToWrite().satGlonass);
    } else if (sameText(prefix, "GNSS Raw Data Logging Started:")) {
        firstPosition = 3;
        add("Rate", &CarriedToWrite().rate);
    } else if (sameText(prefix, "Instrument Selected:")) {
        firstPosition = 4;
        add("Model", &NotesToWrite().model);
    } else {
        return;
    }
    // Values are found by key anywhere in the note, so optional parts that
    // the writer leaves out do not shift later keys; the first token of a
    // key holds. A token at the key's own place that is no key=value pair
    // still empties the field.
    bool found[12] = {};
    for (qsizetype i = 2; i < count; ++i) {
        const QStringView token = t[i].trimmed();
        const qsizetype eq = token.indexOf(QLatin1Char('='));
        // No equals sign, or nothing before it, means there is no key to look for.
        if (eq <= 0)
            continue;
        const QStringView name = token.left(eq).trimmed();
        for (int k = 0; k < keyCount; ++k) {
            if (!found[k] && sameText(name, keys[k].name)) {
                *keys[k].field = token.mid(eq + 1).toString();
                found[k] = true;
                break;
            }
        }
    }
    for (int k = 0; k < keyCount; ++k) {
        const int position = firstPosition + k;
        // A place taken by some other key's pair says nothing about this key, so its field keeps
        // what it had, a carried value included.
        if (!found[k] && position < count && !t[position].contains(QLatin1Char('=')))
            keys[k].field->clear();
    }
}

void CRawRecord::CopyCarriedFields(const CRawRecord* previous)
{
    // Replaces this record's job date and carried texts as a whole. It therefore has to run before
    // the record's own lines are parsed, or it would overwrite what they set.
    if (!previous)
        return;
    // Most of these are null on both sides: nothing to copy then.
    auto carry = [](QString& mine, const QString& theirs) {
        if (!mine.isNull() || !theirs.isNull())
            mine = theirs;
    };
    carry(m_jobDate, previous->m_jobDate);
    // Each of the carried texts was taken over, null or not.
    m_carried = previous->m_carried;
}

const CRawRecord::NoteTexts& CRawRecord::Notes() const
{
    // One shared empty set stands in for missing notes, so reading a record without notes
    // allocates nothing.
    static const NoteTexts none;
    return m_notes ? *m_notes : none;
}

CRawRecord::NoteTexts& CRawRecord::NotesToWrite()
{
    // Made at the first write, so that records without notes stay small.
    if (!m_notes)
        m_notes = std::make_unique<NoteTexts>();
    return *m_notes;
}

const CRawRecord::CarriedTexts& CRawRecord::Carried() const
{
    static const CarriedTexts none;
    return m_carried ? *m_carried.constData() : none;
}

CRawRecord::CarriedTexts& CRawRecord::CarriedToWrite()
{
    // Shared with other records until one of them is written to, which keeps a text repeated over
    // many points in memory once.
    if (!m_carried)
        m_carried = new CarriedTexts;
    return *m_carried; // its own copy once shared
}

// ---------------------------------------------------------------- refresh

bool CRawRecord::UpdateFromPoint(const CgPoint* point)
{
    if (!point)
        return false;
    m_name = point->getName();
    m_desc = point->getCode();
    // A job point keeps its note apart; its description doubles as the code.
    const auto* job = dynamic_cast<const JobPoint*>(point);
    // The cast tells the two kinds of point apart; for a plain point the description serves as the
    // note.
    m_note = job ? job->GetNote() : point->getDesc();
    const double n = point->hasValue_Northing() ? point->getNorthing() : NoValue;
    const double e = point->hasValue_Easting() ? point->getEasting() : NoValue;
    const double z = point->hasValue_Elevation() ? point->getElevation() : NoValue;
    auto differs = [](double mine, double theirs, double tolerance) {
        // A value that was unset does not count as changed, so filling a gap does not discard the
        // position or its precisions.
        return hasValue(mine) && std::fabs(mine - theirs) >= tolerance;
    };
    // Worked out before the new coordinates are stored, since it compares against the old ones.
    const bool moved = differs(m_north, n, 0.001) || differs(m_east, e, 0.001) || differs(m_elev, z, 0.001);
    m_north = n;
    m_east = e;
    m_elev = z;
    if (moved) {
        // Latitude, longitude, height and precisions belonged to the old place. If the point has
        // no geodetic position of its own, their columns stay blank.
        m_lat = m_lon = m_height = NoValue;
        for (QString& p : m_prec)
            p.clear();
    }
    // After a move these fields are already unset, so the comparison finds no change; the
    // precisions were emptied above. Without a move, a shifted geodetic position still empties
    // them.
    if (point->HasGeodetic()) {
        // The record's height is in the job's length unit, as the raw file
        // has it; the point's is in metres.
        const bool changed = differs(m_lat, point->GetLat(), 0.000001) || differs(m_lon, point->GetLon(), 0.000001)
                             || (hasValue(m_height) && std::fabs(JobLengthToMetres(m_height) - point->GetHgt()) >= 0.001);
        m_lat = point->GetLat();
        m_lon = point->GetLon();
        m_height = convertLength(point->GetHgt(), UL_Metre, UL_Job);
        if (changed)
            for (QString& p : m_prec)
                p.clear();
    }
    return true;
}

void CRawRecord::SetAveragedCoords(double east, double north, double elev)
{
    // The arguments come east first, while columns 56 to 58 and the end of an averaged line print
    // north first.
    m_avgNorth = north;
    m_avgEast = east;
    m_avgElev = elev;
}

// ---------------------------------------------------------------- formatting

void CRawRecord::ComputeDisplayCoords()
{
    const double axis[3] = {m_north, m_east, m_elev};
    CSurveyUtilityBase* u = utility();
    for (int i = 0; i < 3; ++i) {
        // The utility's axis order decides which value goes into columns 2 to 4: an order of 1, 0,
        // 2 prints east, north, elevation. An axis outside 0 to 2 leaves its column blank.
        const int a = u ? u->AxisAt(i) : i;
        m_display[i] = a >= 0 && a < 3 ? axis[a] : NoValue;
    }
}

bool CRawRecord::IsAveraged() const
{
    CCoordAv_CollectionManager* m = g_manager ? g_manager : CCoordAv_CollectionManager::Current();
    if (!m)
        return false;
    CCoordAverager* found = nullptr;
    // Both names are tried because an index 0 line of an average clears the point name and leaves
    // only the averaged one.
    return (!m_name.isEmpty() && m->FindById(m_name, &found)) || (!m_avgName.isEmpty() && m->FindById(m_avgName, &found));
}

void CRawRecord::AppendAverageTag(bool averaged, const CAsciiOutSpec* spec, QString& out) const
{
    if (!spec || spec->GetIncludeAvgMeas() != 1 || !averaged) {
        out += m_name;
        return;
    }
    // Point P1 with index 2 gives "P1 AVGMEAS:2". Where the point name was cleared, the averaged
    // point's name takes its place.
    out += m_name.isEmpty() ? m_avgName : m_name;
    out += QLatin1String(" AVGMEAS:");
    appendInt(out, m_avgIndex);
}

QString CRawRecord::GetAverageTag(const CAsciiOutSpec* spec) const
{
    // A null spec is allowed and gives the plain name, which is the form to use as a search key.
    if (!spec || spec->GetIncludeAvgMeas() != 1)
        return m_name;
    QString tag;
    AppendAverageTag(IsAveraged(), spec, tag);
    return tag;
}

namespace {

void appendLatLon(QString& out, double degrees, int angularFormat)
{
    if (!hasValue(degrees))
        return;
    // Eleven decimals of a degree are about a micrometre on the ground, so reading the text back
    // loses nothing that matters.
    if (angularFormat != 1) {
        appendFixed(out, degrees, 11);
        return;
    }
    double sign = 1.0, d = 0.0, m = 0.0, s = 0.0;
    CSurveyUtility::SplitDms(degrees, 5, &sign, &d, &m, &s);
    // Degrees, then minutes and seconds as two digits each with the
    // seconds' five decimals run on: 49.072444160.
    if (sign < 0)
        out += QLatin1Char('-');
    appendFixed(out, d, 0);
    out += QLatin1Char('.');
    // A worked case: 49 degrees, 7 minutes and 24.4416 seconds print as "49.", "07" and "2444160".
    const int minutes = int(std::lround(m));
    if (minutes < 10)
        out += QLatin1Char('0');
    appendInt(out, minutes);
    const FixedText seconds = fixedText(s, 5);
    char digits[sizeof seconds.buf];
    qsizetype n = 0;
    for (qsizetype i = 0; i < seconds.size; ++i)
        if (seconds.first()[i] != '.')
            digits[n++] = seconds.first()[i];
    // Two whole digits and five decimals make seven: 4.5 seconds give 450000 without the point,
    // and one zero in front makes 0450000.
    for (qsizetype pad = n; pad < 7; ++pad)
        out += QLatin1Char('0');
    out.append(QLatin1String(digits, n));
}

} // namespace

QString CRawRecord::FormatLatLon(double degrees, int angularFormat)
{
    QString out;
    appendLatLon(out, degrees, angularFormat);
    return out;
}

bool CRawRecord::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int CRawRecord::LeapSecondsAt(long long utc)
{
    int offset = 0;
    for (const LeapStep& step : kLeaps) {
        // The offset returned is that of the step before, so a moment in 2016 gives 17 and one
        // before July 1981 gives 0.
        if (utc < daysSinceGpsEpoch(step.year, step.month, 1) * 86400LL)
            return offset;
        offset = step.offset;
    }
    // From the last step on, the setting or the program's value decides and the offset in the last
    // table row is not used, so a later leap second needs no new row.
    return g_leapAfterTable >= 0 ? g_leapAfterTable : G2::GetLeapSecondValue();
}

bool CRawRecord::ToGpsWeekSeconds(int year, int month, int day, int hour, int minute, int second, int* week,
                                  int* seconds)
{
    // The month is tested before the day because the day limit is looked up by month.
    if (month < 1 || month > 12 || day < 1 || day > monthDays(year, month) || year < 1980)
        return false;
    const long long utc = daysSinceGpsEpoch(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
    if (utc < 0)
        return false;
    // The leap seconds go in before the week is split off, as they can move the time into the next
    // week: with 18 of them, Saturday 23:59:50 UTC is second 8 of the following GPS week.
    const long long gps = utc + LeapSecondsAt(utc);
    *week = int(gps / 604800);
    *seconds = int(gps % 604800);
    return true;
}

void CRawRecord::DateFromGpsDays(long long days, int* year, int* month, int* day)
{
    int y = 1980, m = 1;
    // The reverse of daysSinceGpsEpoch: 26 days give the 32nd day of the year, which is 1 February
    // 1980. The count has to be -5 or more, as the loops only move forward.
    long long d = days + 6; // day of January 1980, counted from 1
    while (d > (IsLeapYear(y) ? 366 : 365)) {
        d -= IsLeapYear(y) ? 366 : 365;
        ++y;
    }
    while (d > monthDays(y, m)) {
        d -= monthDays(y, m);
        ++m;
    }
    *year = y;
    *month = m;
    *day = int(d);
}

static const CAsciiOutFormat* chosenFormat(const CAsciiOutSpec* spec)
{
    const CAsciiOutFormatCollection* list = spec ? spec->GetFormatList() : nullptr;
    return list ? list->FindFormat(spec->GetOutputFormat()) : nullptr;
}

void CRawRecord::FormatWeekColumn(int code, const CAsciiOutFormat* f, QString& out) const
{
    const NoteTexts& g = Notes();
    const QString& weekText = code == 34 ? g.startWeek : g.stopWeek;
    const QString& secText = code == 34 ? g.startSec : g.stopSec;
    const int style = f ? f->GetGnssTimeDefine() : 0;
    // Without a format, without both texts, or with a style that is neither GPS nor UTC, the week
    // is printed as the note had it.
    if (!f || weekText.isEmpty() || secText.isEmpty() || (style != GpsTime && style != UtcTime)) {
        out += weekText;
        return;
    }
    const int week = leadingInt(weekText);
    // The seconds of the week pick the day: week 1 with 90000 seconds is day 1, so 8 days after
    // the start, printed as 1-14-1980.
    const int dayOfWeek = leadingInt(secText) / 86400;
    if (week < 0 || style == GpsTime) {
        appendInt(out, week);
        return;
    }
    int y = 0, m = 0, d = 0;
    DateFromGpsDays(7LL * week + dayOfWeek, &y, &m, &d);
    appendInt(out, m);
    out += QLatin1Char('-');
    appendInt(out, d);
    out += QLatin1Char('-');
    appendInt(out, y);
}

void CRawRecord::FormatSecondsColumn(int code, const CAsciiOutFormat* f, QString& out) const
{
    const QString& secText = code == 35 ? Notes().startSec : Notes().stopSec;
    if (!f || f->GetGnssTimeDefine() != UtcTime || secText.isEmpty()) {
        out += secText;
        return;
    }
    // The second remainder brings negative seconds into the day as well: -10 becomes 86390. 90061
    // seconds become 3661 and print as 1:1:1, without leading zeros.
    const int s = ((leadingInt(secText) % 86400) + 86400) % 86400;
    appendInt(out, s / 3600);
    out += QLatin1Char(':');
    appendInt(out, (s / 60) % 60);
    out += QLatin1Char(':');
    appendInt(out, s % 60);
}

void CRawRecord::AppendField(int code, const CAsciiOutSpec* spec, const CAsciiOutFormat* f, QString& out) const
{
    // The spec has to be there, which both callers check. The format may be null and matters only
    // to columns 34 to 37.
    const int d = spec->GetDecimalPlaces();
    switch (code) {
    case 1: out += m_name; return;
    // These print what ComputeDisplayCoords last stored, so that has to run after the coordinates
    // change; FormatLine does it, FormatField does not.
    case 2: case 3: case 4: appendNumber(out, m_display[code - 2], d); return;
    case 5: out += m_desc; return;
    case 6: out += m_note; return;
    case 7: appendLatLon(out, m_lat, spec->GetAngularFormat()); return;
    case 8: appendLatLon(out, m_lon, spec->GetAngularFormat()); return;
    case 9: appendNumber(out, m_height, d); return;
    case 10: case 11: case 12: out += m_prec[code - 10]; return;
    case 32: out += m_epochTime; return;
    case 33:
        // The date comes from the job line, not from the point, so it is shown only for a record
        // that has an epoch time.
        if (HasEpochTime())
            out += m_jobDate;
        return;
    case 34: case 36: FormatWeekColumn(code, f, out); return;
    case 35: case 37: FormatSecondsColumn(code, f, out); return;
    case 38: out += m_kind; return;
    case 39: out += Notes().dx; return;
    case 40: out += Notes().dy; return;
    case 41: out += Notes().dz; return;
    case 42: out += Notes().satGps; return;
    case 43: out += Notes().satGlonass; return;
    case 44: out += Notes().hp; return;
    case 45: out += Notes().vp; return;
    case 52: out += Notes().model; return;
    case 53: out += Notes().covScale; return;
    case 54: out += m_avgName; return;
    case 55: appendInt(out, m_avgIndex); return;
    case 56: appendNumber(out, m_avgNorth, d); return;
    case 57: appendNumber(out, m_avgEast, d); return;
    case 58: appendNumber(out, m_avgElev, d); return;
    case 59: out += Carried().mountPoint; return;
    case 60: out += Carried().rate; return;
    // The rest are runs of columns in array order: 22 is stats[9], the reference height, and 48 is
    // cov[2], the XZ term. A code that fits none adds nothing and leaves its column blank.
    default: break;
    }
    if (code >= 13 && code <= 23)
        out += Notes().stats[code - 13];
    else if (code >= 24 && code <= 31)
        out += Carried().antenna[code - 24];
    else if (code >= 46 && code <= 51)
        out += Notes().cov[code - 46];
}

QString CRawRecord::FormatField(int code, const CAsciiOutSpec* spec) const
{
    QString column;
    // The format is searched for only where the column depends on it. The average tag, the
    // computed logging rate and the GPS form of date and time belong to FormatLine and do not
    // appear here.
    if (spec)
        AppendField(code, spec, code >= 34 && code <= 37 ? chosenFormat(spec) : nullptr, column);
    return column;
}

void CRawRecord::AppendLoggingRate(int decimals, QString& out) const
{
    const NoteTexts& g = Notes();
    const QString& stored = Carried().rate;
    // A rate that was noted wins. It is worked out only when none is stored and the observation
    // count and both times are there.
    if (!stored.isEmpty() || g.stats[0].isEmpty() || g.startSec.isEmpty() || g.stopSec.isEmpty()) {
        out += stored;
        return;
    }
    const double start = leadingNumber(g.startSec);
    const double stop = leadingNumber(g.stopSec);
    const double obs = leadingNumber(g.stats[0]);
    // No positive span gives no rate rather than an unbounded one.
    if (!hasValue(obs) || !hasValue(start) || !hasValue(stop) || !(stop - start > 0.0))
        return;
    // 300 observations over 600 seconds give 0.5, printed with decimals; from 1 up the rate is
    // rounded to a whole number, so 1.5 prints as 2.
    const double rate = obs / (stop - start);
    if (rate < 1.0)
        appendFixed(out, rate, decimals);
    else
        appendInt(out, int(std::floor(rate + 0.5)));
}

namespace {

// "a-b-c" or "a:b:c" as three integers; empty pieces do not count.
bool threeInts(QStringView text, QChar separator, int values[3])
{
    int pieces = 0;
    qsizetype from = 0;
    // Runs one step past the end so that the last piece is closed like the others. A fourth piece
    // that is not empty fails the text.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != separator)
            continue;
        if (i > from) {
            if (pieces == 3)
                return false;
            values[pieces++] = leadingInt(text.mid(from, i - from));
        }
        from = i + 1;
    }
    return pieces == 3;
}

} // namespace

bool CRawRecord::FormatLine(const CAsciiOutSpec* spec, QString* out)
{
    return FormatLine(spec, chosenFormat(spec), out);
}

bool CRawRecord::FormatLine(const CAsciiOutSpec* spec, const CAsciiOutFormat* f, QString* out)
{
    // Done before any early return, so the display values are up to date even when no line is
    // asked for.
    ComputeDisplayCoords();
    if (!out)
        return false;
    // Emptied in place: an export reuses one line buffer for every record.
    out->resize(0);
    if (!spec)
        return false;
    QChar delim;
    // Only a comma or a space can delimit here. Any other type fails and leaves the buffer empty.
    if (spec->GetDelimType() == 0)
        delim = QLatin1Char(',');
    else if (spec->GetDelimType() == 1)
        delim = QLatin1Char(' ');
    else
        return false;
    if (!f)
        return false;
    if (out->capacity() < 256)
        out->reserve(256);
    // Asked once per line, as it searches the manager and both the name column and the closing
    // coordinates need the answer.
    const bool averaged = IsAveraged();
    const int style = f->GetGnssTimeDefine();
    const QList<int>& codes = f->GetFields();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const int code = codes.at(i);
        if (code == 1) {
            AppendAverageTag(averaged, spec, *out);
        } else if ((code == 32 || code == 33) && style == GpsTime) {
            // In GPS style the time column becomes the second of the week and the date column the
            // week number. The date is read as month, day, year; if either text does not read, the
            // column stays blank.
            int date[3], time[3];
            int week = 0, seconds = 0;
            if (threeInts(m_jobDate, QLatin1Char('-'), date) && threeInts(m_epochTime, QLatin1Char(':'), time) &&
                ToGpsWeekSeconds(date[2], date[0], date[1], time[0], time[1], time[2], &week, &seconds))
                appendInt(*out, code == 32 ? seconds : week);
        } else if (code == 60) {
            AppendLoggingRate(spec->GetDecimalPlaces(), *out);
        } else {
            AppendField(code, spec, f, *out);
            // Only the format whose name matches this text resource gets the note, as "code:note"
            // in a single column.
            if (code == 5 && !m_note.isEmpty() &&
                QString::compare(f->GetName(), CLoadStr(21328), Qt::CaseInsensitive) == 0) {
                *out += QLatin1Char(':');
                *out += m_note;
            }
        }
        // Written after blank columns too, so the columns keep their places.
        if (i + 1 < codes.size())
            *out += delim;
    }
    // Three extra columns follow, north, east and elevation, for averaged points only, so such
    // lines are longer than the others.
    if (spec->GetIncludeAvgMeas() == 1 && averaged) {
        if (!out->isEmpty())
            *out += delim;
        appendNumber(*out, m_avgNorth, spec->GetDecimalPlaces());
        *out += delim;
        appendNumber(*out, m_avgEast, spec->GetDecimalPlaces());
        *out += delim;
        appendNumber(*out, m_avgElev, spec->GetDecimalPlaces());
    }
    return true;
}

// ---------------------------------------------------------------- collection

CRawRecordCollection::CRawRecordCollection() : m_seed(QHashSeed::globalSeed()) {}

CRawRecordCollection::~CRawRecordCollection()
{
    // Places emptied by DetachAll hold null, which delete ignores.
    for (CRawRecord* r : m_records)
        delete r;
}

size_t CRawRecordCollection::HashOf(QStringView name) const { return qHash(name, m_seed); }

void CRawRecordCollection::Grow(size_t count) const
{
    size_t capacity = m_slots.size();
    // The table stays at most half full, so a search always meets a free slot and ends. Sizes are
    // powers of two, which lets a mask replace the division: 8 names fit 16 slots, a ninth needs
    // 32.
    if (count * 2 <= capacity)
        return;
    if (capacity < 16)
        capacity = 16;
    while (count * 2 > capacity)
        capacity *= 2;
    std::vector<Slot> old(capacity);
    old.swap(m_slots);
    const size_t mask = capacity - 1;
    for (const Slot& s : old) {
        if (s.position < 0)
            continue;
        // Placed by the stored hash, not by the record's present name, so a record renamed since
        // keeps the slot chain it was filed under.
        size_t i = s.hash & mask;
        while (m_slots[i].position >= 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

size_t CRawRecordCollection::Probe(const QString& name, size_t hash) const
{
    // The table must not be empty here. The slot returned is either free or the one filed for this
    // name, and its record may have been renamed, so callers check with Holds.
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    for (; m_slots[i].position >= 0; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.hash != hash)
            continue;
        const CRawRecord* r = m_records[std::size_t(s.position)];
        // The name's own slot, also when its record has been renamed (or
        // has gone) since: its name no longer hashes the same.
        if (!r || r->m_name == name || HashOf(r->m_name) != hash)
            return i;
    }
    return i;
}

bool CRawRecordCollection::Holds(size_t slot, const QString& name) const
{
    const int position = m_slots[slot].position;
    const CRawRecord* r = position >= 0 ? m_records[std::size_t(position)] : nullptr;
    return r && r->m_name == name;
}

void CRawRecordCollection::Index(int position) const
{
    const CRawRecord* r = m_records[std::size_t(position)];
    if (!r)
        return;
    // Grown before the search, because growing moves the slots and would make a found position
    // wrong.
    Grow(m_indexed + 1);
    const size_t hash = HashOf(r->m_name);
    // A name met before keeps its first position, as it did before a
    // rename of its record is noticed.
    const size_t i = Probe(r->m_name, hash);
    // Of several records with one name, only the first is found by name; the others are reached by
    // position.
    if (m_slots[i].position >= 0)
        return;
    m_slots[i] = {hash, position};
    ++m_indexed;
}

void CRawRecordCollection::Add(CRawRecord* record)
{
    // The list owns the record from here on and deletes it.
    m_records.push_back(record);
    Index(int(m_records.size()) - 1);
}

void CRawRecordCollection::Reserve(int count)
{
    if (count <= 0)
        return;
    m_records.reserve(m_records.size() + std::size_t(count));
    // Sizes the table once, so that adding the expected number of records does not rebuild it on
    // the way.
    Grow(m_indexed + std::size_t(count));
}

CRawRecord* CRawRecordCollection::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_records[std::size_t(index)] : nullptr;
}

void CRawRecordCollection::Reindex() const
{
    // Filed again from the front, so the first record of a name holds it. Null places are skipped
    // and the count starts anew.
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_indexed = 0;
    for (int i = 0; i < GetCount(); ++i)
        Index(i);
}

void CRawRecordCollection::Prefetch(const QString& key) const
{
    // Only a hint to the processor ahead of a later FindRecord for the same key; it changes
    // nothing and reads no record.
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[HashOf(key) & (m_slots.size() - 1)]);
}

CRawRecord* CRawRecordCollection::FindRecord(const QString& key, int* index) const
{
    if (m_slots.empty())
        return nullptr;
    const size_t hash = HashOf(key);
    size_t i = Probe(key, hash);
    // An occupied slot whose record bears another name means a rename. After the rebuild the old
    // slot number means nothing, so the search is repeated.
    if (m_slots[i].position >= 0 && !Holds(i, key)) {
        // A record renamed since it was indexed: look again from scratch.
        Reindex();
        i = Probe(key, hash);
    }
    if (!Holds(i, key))
        return nullptr;
    if (index)
        *index = m_slots[i].position;
    return m_records[std::size_t(m_slots[i].position)];
}

bool CRawRecordCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    delete m_records[std::size_t(index)];
    m_records.erase(m_records.begin() + index);
    // Every later record has moved down one place, so the stored positions have to be made again.
    // That costs a pass over the list per call; RemoveRecords does it once for many.
    Reindex();
    return true;
}

void CRawRecordCollection::RemoveRecords(const QSet<CRawRecord*>& records)
{
    if (records.isEmpty())
        return;
    // Each record is tested exactly once, so deleting it inside the test cannot happen twice.
    // Afterwards the caller's set still holds the pointers of deleted records, which must not be
    // used.
    std::erase_if(m_records, [&](CRawRecord* r) {
        if (!r || !records.contains(r))
            return false;
        delete r;
        return true;
    });
    Reindex();
}

void CRawRecordCollection::DetachAll()
{
    // The records now belong to whoever else holds them. The places stay, so the count is
    // unchanged, but GetAt gives null for them and no name is found any more.
    for (CRawRecord*& r : m_records)
        r = nullptr;
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_indexed = 0;
}
