#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class G2DataNTRIPSourcetable;

// The caret frame of the receivers' auxiliary modules and controllers:
// lead byte, command, 255 - command, data length, data, XOR of all bytes
// before it. Empty for more than 255 data bytes. The driver base sends it
// with the lead byte 0x5E; controllers that take another lead byte build
// their frames here too.
QByteArray G2BuildCaretFrame(int lead, int command, QByteArrayView data);

// A source table that comes in the data of several replies: the piece is
// added to text, every whole "STR;" line in it goes into the table, and
// only what may still become an entry stays in text for the next piece.
void G2TakeSourcetablePiece(QString& text, const QString& piece, G2DataNTRIPSourcetable& table);
