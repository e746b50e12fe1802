#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The caret frame of the receivers' auxiliary modules and controllers:
// lead byte, command, 255 - command, data length, data, XOR of all bytes
// before it. Empty for more than 255 data bytes. The driver base sends it
// with the lead byte 0x5E; controllers that take another lead byte build
// their frames here too.
QByteArray G2BuildCaretFrame(int lead, int command, QByteArrayView data);
