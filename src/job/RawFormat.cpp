#include "job/RawFormat.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace rawfmt {

namespace {

locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The leading part of the text that a scanf number can use, as Latin-1.
std::string scanHead(const QString& text)
{
    std::string s;
    s.reserve(static_cast<size_t>(std::min<qsizetype>(text.size(), 64)));
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'
                               || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    for (; i < text.size() && s.size() < 400; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            break;
        s.push_back(static_cast<char>(c));
    }
    return s;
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

bool scanDouble(const QString& text, double& out)
{
    const std::string s = scanHead(text);
    if (s.empty())
        return false;
    const locale_t old = uselocale(cLocale());
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    uselocale(old);
    if (end == s.c_str())
        return false;
    out = v;
    return true;
}

bool scanInt(const QString& text, int& out)
{
    std::string s = scanHead(text);
    const char* p = s.c_str();
    if (*p == '+')
        ++p;
    long long v = 0;
    const auto r = std::from_chars(p, s.c_str() + s.size(), v);
    if (r.ptr == p)
        return false;
    if (r.ec == std::errc::result_out_of_range || v > INT_MAX || v < INT_MIN)
        v = v < 0 ? INT_MIN : INT_MAX;
    out = static_cast<int>(v);
    return true;
}

} // namespace rawfmt
