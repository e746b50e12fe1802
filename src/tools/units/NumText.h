#pragma once

#include <QString>

#include <charconv>
#include <cstring>

// A fixed buffer that builds number texts without the C library's locale
// (the application may run under a locale with a decimal comma) and without
// allocating; the one allocation is the final QString.
class NumText
{
public:
    NumText() { m_buf[0] = '\0'; }

    NumText& str(const char* s)
    {
        const size_t n = std::strlen(s);
        if (m_len + n < sizeof m_buf) {
            std::memcpy(m_buf + m_len, s, n);
            m_len += n;
            m_buf[m_len] = '\0';
        }
        return *this;
    }
    NumText& ch(char c)
    {
        if (m_len + 1 < sizeof m_buf) {
            m_buf[m_len++] = c;
            m_buf[m_len] = '\0';
        }
        return *this;
    }
    // "%0*.*f": fixed with the given decimals, zero-padded to width.
    NumText& fixed(double v, int decimals, int width = 0)
    {
        char tmp[400];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, decimals);
        if (r.ec != std::errc())
            return *this;
        size_t n = static_cast<size_t>(r.ptr - tmp);
        // The sign of what is shown: a value rounding to zero has none.
        tmp[n < sizeof tmp ? n : sizeof tmp - 1] = '\0';
        if (tmp[0] == '-' && std::strspn(tmp + 1, "0.") == n - 1) {
            std::memmove(tmp, tmp + 1, n - 1);
            --n;
        }
        size_t pad = width > 0 && static_cast<size_t>(width) > n ? width - n : 0;
        const char* p = tmp;
        size_t rest = n;
        if (pad && tmp[0] == '-') {
            ch('-');
            ++p;
            --rest;
        }
        while (pad--)
            ch('0');
        for (size_t i = 0; i < rest; ++i)
            ch(p[i]);
        return *this;
    }
    NumText& integer(long long v)
    {
        char tmp[32];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        for (const char* p = tmp; p < r.ptr; ++p)
            ch(*p);
        return *this;
    }

    const char* data() const { return m_buf; }
    char* data() { return m_buf; }
    size_t size() const { return m_len; }
    void resize(size_t n)
    {
        if (n < m_len) {
            m_len = n;
            m_buf[n] = '\0';
        }
    }
    QString toQString() const { return QString::fromUtf8(m_buf, static_cast<qsizetype>(m_len)); }

private:
    char m_buf[512];
    size_t m_len = 0;
};

// Reads the whole of [first, last) as a plain decimal number (digits, one
// point, an optional leading sign). False for anything else.
inline bool ReadWholeNumber(const char* first, const char* last, double& out)
{
    if (first == last)
        return false;
    bool neg = false;
    if (*first == '+' || *first == '-') {
        neg = *first == '-';
        ++first;
        if (first == last)
            return false;
    }
    if (*first == '+' || *first == '-')
        return false;
    auto r = std::from_chars(first, last, out, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    if (neg)
        out = -out;
    return true;
}
