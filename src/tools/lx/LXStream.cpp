#include "tools/lx/LXStream.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>

FStream::FStream(const QString& path) : m_file(std::make_unique<QFile>(path))
{
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_good = false;
    }
}

FStream::FStream() = default;

FStream::~FStream()
{
    close();
}

bool FStream::isOpen() const
{
    return m_file ? m_file->isOpen() : true;
}

void FStream::append(const QByteArray& utf8)
{
    if (!m_file) {
        m_buffer.append(utf8);
        return;
    }
    if (!m_file->isOpen() || m_file->write(utf8) != utf8.size()) {
        m_good = false;
    }
}

void FStream::write(const QString& text)
{
    append(text.toUtf8());
}

void FStream::write(const char* ascii)
{
    if (ascii) {
        append(QByteArray(ascii));
    }
}

bool FStream::close()
{
    if (m_file && m_file->isOpen()) {
        if (!m_file->flush()) {
            m_good = false;
        }
        // The file is renamed over the design file next: its bytes must be
        // on the disk first, or a power cut could leave an empty design.
        if (m_good && ::fsync(m_file->handle()) != 0) {
            m_good = false;
        }
        m_file->close();
        if (m_file->error() != QFileDevice::NoError) {
            m_good = false;
        }
    }
    return m_good;
}

QString XmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            // Only a whole pair is a character; a lone half cannot be
            // written as UTF-8 at all.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            }
            continue;
        }
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default:
            // Other C0 controls and U+FFFE/U+FFFF are not allowed in XML 1.0.
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
                break;
            }
            out += c;
        }
    }
    return out;
}

bool StringObject::parse(const QString& text, QString& out)
{
    out = text;
    return true;
}

void StringObject::streamOut(FStream& s, const QString& v)
{
    s.write(XmlEscape(v));
}

namespace {

// The leading number of 8-bit text ended by a null, as strtod reads it.
bool leadingDouble(const char* text, double& out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text) {
        return false;
    }
    out = v;
    return true;
}

} // namespace

bool DoubleObject::parse(const QString& text, double& out)
{
    // The 8-bit text strtod reads, as toLatin1 makes it; a short one (every
    // station, every attribute of a long list) on the stack.
    char shortText[64];
    QByteArray longText;
    const char* p = shortText;
    if (text.size() < qsizetype(sizeof shortText)) {
        const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
        for (qsizetype i = 0; i < text.size(); ++i)
            shortText[i] = u[i] < 0x100 ? char(u[i]) : '?';
        shortText[text.size()] = 0;
    } else {
        longText = text.toLatin1();
        p = longText.constData();
    }
    return leadingDouble(p, out);
}

bool DoubleObject::parseUtf8(const char* text, double& out)
{
    // ASCII (every figure of a file) is the 8-bit text already; any other
    // goes through the text, where a character beyond 8 bits reads as '?'.
    const char* p = text;
    while (static_cast<unsigned char>(*p) - 1u < 0x7fu)
        ++p;
    if (*p)
        return parse(QString::fromUtf8(text), out);
    // A station as files write them, where strtod's decimal point is the
    // point, is its correctly rounded value, the one strtod gives.
    double v = 0;
    if (LXScanPlainDecimal(text, p, v) == p && std::strcmp(nl_langinfo(RADIXCHAR), ".") == 0) {
        out = v;
        return true;
    }
    return leadingDouble(text, out);
}

QString DoubleObject::format(double v)
{
    if (!std::isfinite(v)) {
        return std::isnan(v) ? QStringLiteral("NaN") : (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

void DoubleObject::streamOut(FStream& s, double v)
{
    s.write(format(v));
}

bool BooleanObject::parse(const QString& text, bool& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

void BooleanObject::streamOut(FStream& s, bool v)
{
    s.write(v ? "true" : "false");
}

bool IntegerObject::parse(const QString& text, qint64& out)
{
    const QByteArray b = text.toLatin1();
    const char* p = b.constData();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) {
        return false;
    }
    out = v;
    return true;
}

void IntegerObject::streamOut(FStream& s, qint64 v)
{
    s.write(QString::number(v));
}
