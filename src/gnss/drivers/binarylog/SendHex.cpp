#include "gnss/drivers/binarylog/SendHex.h"

namespace novatel {

QByteArray SendHexLine(const QByteArray& port, const QByteArray& bytes, bool withCount, HexCase hexCase)
{
    QByteArray line = "sendhex " + port + ' ';
    if (withCount)
        line += QByteArray::number(bytes.size()) + ' ';
    QByteArray hex = bytes.toHex();
    if (hexCase == HexCase::Upper)
        hex = hex.toUpper();
    line += hex;
    // Its CR LF is part of what the receiver takes.
    if (line.size() + 2 > kSendHexLimit)
        return {};
    return line;
}

QByteArray RadioChannelFrame(int channel)
{
    if (channel < 0 || channel > 252)
        return {};
    QByteArray frame;
    frame.append(char(0x01));
    frame.append(char(0x03));
    frame.append(char(channel));
    frame.append(char(252 - channel));
    return frame;
}

QList<QByteArray> SecretForms(const QList<QByteArray>& secrets)
{
    QList<QByteArray> out;
    for (const QByteArray& s : secrets) {
        if (s.isEmpty())
            continue;
        out << s << s.toHex() << s.toHex().toUpper();
    }
    return out;
}

bool IsSafeCommandName(const QByteArray& name, bool quoted, int maxLength)
{
    if (name.isEmpty() || name.size() > maxLength)
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '"' || c == ',' || c == ';')
            return false;
        if (c == ' ' && !quoted)
            return false;
    }
    return true;
}

} // namespace novatel
