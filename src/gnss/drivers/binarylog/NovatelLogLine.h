#pragma once

#include <QByteArrayView>
#include <QString>

// One text line of a NovAtel-style receiver, made ready for reading: CR and
// LF gone, the bracketed port prefix gone, and for "#" logs the header cut
// out, so that field 1 is the name and data fields follow from 2.
namespace novatel {

struct LogLine
{
    QString text;   // name, data fields, checksum
    QString header; // "#" logs: port, sequence, idle, time status, week, seconds...; empty otherwise
    QString name;   // field 1
    int sequence = -1; // "#" logs: logs still to follow (0 on the last); -1 unknown
};

// False when the line carries a checksum ("*" and eight hexadecimal digits
// after a "#" log, two after a "$" sentence) that does not match, or a
// checksum mark with anything else behind it: such a line is dropped.
// Bytes from a NUL on are not part of the line.
bool PrepareLine(QByteArrayView frame, LogLine* out);

// Header field n (1 port, 2 sequence, 5 GPS week, 6 seconds of week).
bool HeaderField(const LogLine& line, int n, QString& out);

} // namespace novatel
