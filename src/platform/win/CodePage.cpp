/*
 * Converts text between Unicode and a numbered Windows code page through iconv, with UTF-8 as the
 * Unicode side. Both public functions look up the encoding's name and share one loop, which puts a
 * replacement where a sequence cannot be converted and goes on. They return false only when the
 * page is not in the table or iconv has no such conversion.
 */
#include "platform/win/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace codepage {

namespace {

const char* iconvName(int codePage)
{
    switch (codePage) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

// Converts in into out. At a sequence the target lacks (or that is not valid
// in the source) `bad` is appended and the sequence passed over: one UTF-8
// character when the source is UTF-8, else one byte.
bool convert(const char* to, const char* from, const QByteArray& in, QByteArray& out, const QByteArray& bad,
             bool fromUtf8)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    out.clear();
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.constData());
    size_t left = size_t(in.size());
    char buf[4096];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        // iconv advances src, left, dst and room even when it stops early, so the part converted
        // so far is appended in every case. errno is saved first because the append may change it.
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        const int err = errno;
        out.append(buf, qsizetype(dst - buf));
        if (r != size_t(-1))
            break;
        // Only the buffer is full: go round again with it empty, the input already standing at the
        // next sequence.
        if (err == E2BIG)
            continue;
        out.append(bad);
        size_t n = 1;
        if (err == EINVAL) {
            // An incomplete sequence at the end of the input: one replacement stands for all of
            // it.
            n = left; // cut off at the end
        } else if (fromUtf8) {
            const unsigned char c = static_cast<unsigned char>(*src);
            // The lead byte tells the character's length: 0xE2 means 3 bytes, so a euro sign the
            // target lacks becomes one "?" and not three.
            n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        }
        n = std::min(n, left);
        src += n;
        left -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // A call without input writes out what the converter still holds, such as a letter kept back
    // in case a combining mark follows.
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, qsizetype(dst - buf));
    iconv_close(cd);
    return true;
}

} // namespace

bool FromUnicode(int codePage, const QString& text, QByteArray& out)
{
    const char* name = iconvName(codePage);
    return name && convert(name, "UTF-8", text.toUtf8(), out, QByteArray("?"), true);
}

bool ToUnicode(int codePage, const QByteArray& bytes, QString& out)
{
    const char* name = iconvName(codePage);
    QByteArray utf8;
    // These three bytes are U+FFFD in UTF-8, one for each byte that cannot be decoded. On failure
    // out keeps its old value.
    if (!name || !convert("UTF-8", name, bytes, utf8, QByteArray("\xEF\xBF\xBD"), false))
        return false;
    out = QString::fromUtf8(utf8);
    return true;
}

} // namespace codepage
