#include "job/RawFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <locale.h>

namespace rawfmt {

namespace {

locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The leading part of the text that a scanf number can use, as Latin-1, in
// `buf` (at least 401 bytes): numbers are read on every replayed record, so
// nothing is allocated. Gives the length copied.
size_t scanHead(QStringView text, char* buf)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'
                               || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    size_t n = 0;
    for (; i < text.size() && n < 400; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            break;
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    return n;
}

// The plain decimal form that nearly every raw number has: an optional
// minus, digits and at most one point with digits after it, filling the
// whole text. With at most 2^53 as its digits and at most 22 decimals the
// value is one exact integer divided by one exact power of ten, and that
// single IEEE division is the correctly rounded result that from_chars and
// strtod give. False for anything else, which goes the general way.
bool plainDecimal(QStringView text, double& out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const bool negative = p < end && *p == u'-';
    if (negative)
        ++p;
    // At most 19 digits and the point: 64 bits cannot overflow.
    if (p == end || end - p > 20 || *p == u'.')
        return false;
    quint64 digits = 0;
    const char16_t* point = nullptr;
    for (const char16_t* q = p; q < end; ++q) {
        const unsigned d = unsigned(*q) - u'0';
        if (d < 10) {
            digits = digits * 10 + d;
        } else if (*q == u'.' && !point) {
            point = q;
        } else {
            return false;
        }
    }
    const qsizetype decimals = point ? end - point - 1 : 0;
    if ((point && decimals == 0) || end - p - (point ? 1 : 0) > 19 || digits > (quint64(1) << 53) || decimals > 22)
        return false;
    const double v = double(digits) / kPowers[decimals];
    out = negative ? -v : v;
    return true;
}

} // namespace

std::string vformat(const char* format, va_list ap)
{
    const locale_t old = uselocale(cLocale());
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string out;
    if (n < 0) {
        out.clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap);
        out.resize(static_cast<size_t>(n));
    }
    uselocale(old);
    return out;
}

std::string format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

bool scanDouble(QStringView text, double& out)
{
    if (plainDecimal(text, out))
        return true;
    char buf[401];
    const size_t length = scanHead(text, buf);
    if (!length)
        return false;
    // Plain decimals, nearly all of them, go the fast way; a sign, a
    // hexadecimal number or an out-of-range value take strtod's own rules.
    const char* const bufEnd = buf + length;
    double fast = 0.0;
    const auto r = std::from_chars(buf, bufEnd, fast);
    if (r.ec == std::errc() && r.ptr != buf && buf[0] != '+' && *r.ptr != 'x' && *r.ptr != 'X') {
        out = fast;
        return true;
    }
    char* end = nullptr;
    const double v = strtod_l(buf, &end, cLocale());
    if (end == buf)
        return false;
    out = v;
    return true;
}

bool scanInt(QStringView text, int& out)
{
    // Nine digits at most, the whole text: no overflow, no other rule.
    if (const qsizetype n = text.size(); n > 0 && n <= 10) {
        const char16_t* p = text.utf16();
        const char16_t* const end = p + n;
        const bool negative = *p == u'-';
        if (negative)
            ++p;
        int v = 0;
        const char16_t* const start = p;
        while (p < end && *p >= u'0' && *p <= u'9' && p - start < 9)
            v = v * 10 + (*p++ - u'0');
        if (p == end && p != start) {
            out = negative ? -v : v;
            return true;
        }
    }
    char buf[401];
    const char* const end = buf + scanHead(text, buf);
    const char* p = buf;
    if (*p == '+')
        ++p;
    long long v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ptr == p)
        return false;
    if (r.ec == std::errc::result_out_of_range || v > INT_MAX || v < INT_MIN)
        v = v < 0 ? INT_MIN : INT_MAX;
    out = static_cast<int>(v);
    return true;
}

int writeFixed4(char* out, double value)
{
    // Below 10^11 the scaled value keeps its integer part and every half of
    // it exactly, so its rounding can only land on a half where the exact
    // value lies beside one: there printf's own exact rounding decides.
    if (!(std::fabs(value) < 1e11))
        return 0;
    // The scaled magnitude lies below 2^52, where adding and taking away
    // 2^52 rounds it to a whole number without a call; only a tie, which is
    // left to printf, could round either way.
    const double p = std::fabs(value) * 10000.0;
    const double r = (p + 0x1p52) - 0x1p52;
    if (std::fabs(p - r) == 0.5)
        return 0;
    // The sign of the value, as printf shows it: -0.00001 is "-0.0000".
    const bool negative = std::signbit(value);
    unsigned long long n = static_cast<unsigned long long>(r);
    // Two digits a step: every AP record of a re-adjustment has three.
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    const auto pair = [](char* at, unsigned v) { std::memcpy(at, kPairs + 2 * v, 2); };
    char buf[24];
    char* const end = buf + sizeof buf;
    char* q = end;
    const unsigned fraction = unsigned(n % 10000);
    n /= 10000;
    pair(q -= 2, fraction % 100);
    pair(q -= 2, fraction / 100);
    *--q = '.';
    while (n >= 100) {
        pair(q -= 2, unsigned(n % 100));
        n /= 100;
    }
    if (n >= 10)
        pair(q -= 2, unsigned(n));
    else
        *--q = char('0' + n);
    if (negative)
        *--q = '-';
    const int length = int(end - q);
    std::memcpy(out, q, size_t(length));
    return length;
}

void appendFixed4(QByteArray& out, double value)
{
    char buf[400];
    if (const int n = writeFixed4(buf, value)) {
        out.append(buf, n);
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    if (r.ec == std::errc())
        out.append(buf, r.ptr - buf);
    else
        out.append(format("%.4f", value).c_str());
}

} // namespace rawfmt
