#pragma once

#include <QByteArray>
#include <QList>

class ParameterBlock;

// The receiver's "sendhex" command writes bytes given in hexadecimal to one
// of its ports unchanged: the way to a radio or modem behind that port.
namespace novatel {

// The receiver takes no longer command, its CR LF included.
constexpr int kSendHexLimit = 2000;

enum class HexCase { Lower, Upper };

// "sendhex <port> [<count> ]<hex>"; empty when it would pass the limit.
// withCount false is the older receivers' form, without the byte count.
QByteArray SendHexLine(const QByteArray& port, const QByteArray& bytes, bool withCount, HexCase hexCase);

// The radio's channel frame 01 03 c (252 - c): its bytes add up to 0
// modulo 256, which the radio checks. Empty for a channel the frame cannot
// carry (outside 0 to 252).
QByteArray RadioChannelFrame(int channel);

// How each secret may appear in a command: as itself and as the lower- and
// upper-case hexadecimal of a "sendhex" line.
QList<QByteArray> SecretForms(const QList<QByteArray>& secrets);

// A name the receiver takes inside a command: printable ASCII only, no
// quote, comma or semicolon, no blank unless the command quotes it, and at
// most maxLength characters.
bool IsSafeCommandName(const QByteArray& name, bool quoted, int maxLength);

} // namespace novatel
