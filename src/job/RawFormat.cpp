#include "job/RawFormat.h"

#include <charconv>
#include <climits>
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

} // namespace rawfmt
