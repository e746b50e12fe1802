#include "gnss/drivers/binarylog/NovatelLogLine.h"

#include <cstring>

#include "gnss/core/G2BaseHelpers.h"

namespace novatel {

namespace {

bool hexDigits(const QByteArray& text, qsizetype from, int count, std::uint32_t* out)
{
    if (text.size() != from + count)
        return false;
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[from + i];
        int h;
        if (c >= '0' && c <= '9')
            h = c - '0';
        else if (c >= 'a' && c <= 'f')
            h = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            h = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | std::uint32_t(h);
    }
    *out = v;
    return true;
}

// True when the line has no checksum or a right one.
bool checksumHolds(const QByteArray& line)
{
    if (line.isEmpty() || (line[0] != '#' && line[0] != '$'))
        return true;
    const qsizetype star = line.lastIndexOf('*');
    if (star < 0)
        return true;
    std::uint32_t want = 0;
    if (line[0] == '#') {
        if (!hexDigits(line, star + 1, 8, &want))
            return false;
        return G2BaseHelpers::Crc32(star - 1, line.constData() + 1) == want;
    }
    if (!hexDigits(line, star + 1, 2, &want))
        return false;
    unsigned char x = 0;
    for (qsizetype i = 1; i < star; ++i)
        x ^= static_cast<unsigned char>(line[i]);
    return x == want;
}

} // namespace

bool PrepareLine(QByteArrayView frame, LogLine* out)
{
    if (!out)
        return false;
    *out = LogLine();
    const qsizetype n = frame.data() ? qsizetype(strnlen(frame.data(), size_t(frame.size()))) : 0;
    QByteArray bytes(frame.data(), n);
    bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    const qsizetype open = bytes.indexOf('[');
    const qsizetype close = open >= 0 ? bytes.indexOf(']', open) : -1;
    if (open >= 0 && close > open)
        bytes.remove(open, close - open + 1);
    if (!checksumHolds(bytes))
        return false;

    QString text = QString::fromLatin1(bytes);
    if (text.startsWith(u'#')) {
        int sequence = 0;
        if (G2BaseHelpers::GetFieldInt(text, 3, &sequence) == 1)
            out->sequence = sequence;
        const qsizetype comma = text.indexOf(u',');
        const qsizetype semicolon = comma >= 0 ? text.indexOf(u';', comma) : -1;
        if (semicolon > comma) {
            out->header = text.mid(comma + 1, semicolon - comma);
            text.remove(comma + 1, semicolon - comma);
        }
    }
    out->text = text;
    G2BaseHelpers::GetField(text, 1, out->name);
    return true;
}

bool HeaderField(const LogLine& line, int n, QString& out)
{
    return G2BaseHelpers::GetField(line.header, n, out) == 1 && !out.isEmpty();
}

} // namespace novatel
