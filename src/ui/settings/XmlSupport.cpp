/*
 * Carries XML files between raw bytes and parsed TinyXML documents, and turns numbers into text
 * and back regardless of the process locale. On the way in, ReadWholeFile delivers bytes and
 * ParseBytes sends them through ToUtf8, so the parser gets UTF-8 with LF line ends only. On the
 * way out, PrintDocument renders a document in memory. The functions keep no state between calls.
 */
#include "ui/settings/XmlSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

namespace qvxml {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; its five holes keep
// their Latin-1 control characters.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Maps byte by byte, so no input can fail: 0x80 becomes U+20AC through the table, 0xE9 stays
// U+00E9.
QString From8Bit(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

namespace {

// CR LF and a lone CR each become one LF; bytes without any CR are returned as they are.
QByteArray normaliseLineEnds(const QByteArray& in)
{
    if (!in.contains('\r'))
        return in;
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            out.append('\n');
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else {
            out.append(in[i]);
        }
    }
    return out;
}

const char* skipBlanks(const char* p)
{
    // The cast keeps bytes above 127 from reaching isspace as negative values, which it does not
    // accept.
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

} // namespace

QByteArray ToUtf8(const QByteArray& bytes, Recoding* how)
{
    Recoding mode = Recoding::None;
    QByteArray utf8;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        utf8 = bytes.mid(3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The mark is cut off before decoding, so the byte order has to be named explicitly.
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        utf8 = QString(dec(bytes.mid(2))).toUtf8();
        mode = Recoding::FromUtf16;
    } else {
        utf8 = bytes;
    }
    if (mode == Recoding::None) {
        // Decoding is lazy: only the conversion to QString runs it, and hasError means nothing
        // before that. Stateless makes a sequence cut off at the end count as an error too.
        QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(check(utf8));
        if (check.hasError()) {
            utf8 = From8Bit(utf8).toUtf8();
            mode = Recoding::From8Bit;
        }
    }
    if (how)
        *how = mode;
    return normaliseLineEnds(utf8);
}

bool ParseBytes(const QByteArray& bytes, TiXmlDocument& doc, Recoding* how, QString* error)
{
    doc.Clear();
    doc.ClearError();
    const QByteArray text = ToUtf8(bytes, how);
    // TinyXML treats empty text as an error, so an empty file gives false.
    doc.Parse(text.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)")
                         .arg(QString::fromUtf8(doc.ErrorDesc()))
                         .arg(doc.ErrorRow())
                         .arg(doc.ErrorCol());
        return false;
    }
    return true;
}

QByteArray PrintDocument(const TiXmlDocument& doc)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    if (!f)
        return QByteArray();
    doc.Print(f);
    // Buffer and size are dependable only after the close, so it must come before they are read.
    // The memory is malloc'ed and belongs to this function.
    std::fclose(f);
    QByteArray out(buffer, static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *bytes = f.readAll();
    // readAll has no failure sign of its own; a read that breaks off shows only in the error
    // state, and *bytes may then hold part of the file.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QString TextFromUtf8(const char* utf8, int maxChars)
{
    if (!utf8)
        return QString();
    QString s = QString::fromUtf8(utf8);
    if (s.size() > maxChars) {
        int n = maxChars;
        // A cut behind a high surrogate would leave half a character, so the result is then one
        // unit shorter than maxChars.
        if (n > 0 && s.at(n - 1).isHighSurrogate())
            --n;
        s.truncate(n);
    }
    return s;
}

double LeadingDouble(const char* text)
{
    if (!text)
        return 0.0;
    // from_chars ignores the locale but takes neither leading blanks nor a plus sign, so both are
    // consumed first.
    const char* p = skipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p == '+' || *p == '-')
        return 0.0; // "--1" is no number to the C conversion either
    double value = 0.0;
    const char* end = p + std::strlen(p);
    const auto res = std::from_chars(p, end, value, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument)
        return 0.0;
    // Out of range: the C conversion gives HUGE_VAL or 0 with the sign.
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; decide by the exponent's sign.
        const char* e = p;
        // 1e-999 has a minus behind its e and gives 0; 1e999 gives HUGE_VAL.
        while (e < end && *e != 'e' && *e != 'E')
            ++e;
        const bool tiny = e + 1 < end && e[1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

long long LeadingInteger(const char* text)
{
    if (!text)
        return 0;
    const char* p = skipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once the value reaches 1e12, further digits are passed over, so it stays below 1e13 and
        // cannot overflow.
        if (value < 1000000000000LL)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return negative ? -value : value;
}

std::string FormatFixed(double value, int decimals)
{
    // The largest double has 309 digits before its point, which leaves room for about 200
    // decimals; a longer result gives an empty string.
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return std::string();
    return std::string(buf, res.ptr);
}

// The name is only found, not reserved, since no file is created. A second copy within the same
// second gets -2, the next one -3.
QString FreeSiblingName(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = info.dir().filePath(info.completeBaseName() + '.' + tag + '-' + stamp);
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    QString candidate = base + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + '-' + QString::number(n) + suffix;
    return candidate;
}

} // namespace qvxml
