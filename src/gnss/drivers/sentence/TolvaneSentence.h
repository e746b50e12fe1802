#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

#include "gnss/core/G2DateTime.h"

// The $PTVQ sentence language of the Tolvane receivers: framing of the raw
// byte stream, which reply may end which command's wait, and the small
// conversions the replies need. Pure functions and one value object.
namespace tolvane {

// Assembles sentences from raw chunks. A sentence runs from a '$' to the
// first "*xx\r\n" after it (the checksum is not verified); bytes before a
// '$' are dropped. At most kCapacity bytes wait: older ones are dropped
// so that a sentence that never ends cannot block the stream.
class Assembler
{
public:
    static constexpr int kCapacity = 8000;

    // Appends the chunk and returns the sentences it completed, in order.
    QList<QByteArray> feed(QByteArrayView chunk);
    int pending() const { return int(m_buffer.size()); }
    QByteArray buffered() const { return m_buffer; }

private:
    QByteArray m_buffer;
};

// The command word of a sentence ("$PTVQQ,BAT,0,200*hh\r\n" -> "BAT"),
// empty when there is none.
QString CommandWord(QByteArrayView sentence);
// "Q" for a query, "S" for a set, empty for anything else.
QString CommandKind(QByteArrayView sentence);

// How a recognised reply relates to the command waiting for its verdict.
enum class Answers {
    Acknowledgement,  // "$PTVQR,ACK,<word>,...": ends any command of <word>
    Data,             // a data reply: ends only a query of its own word
};
// True when a reply of this kind and word may end the wait of pending (the
// command as sent; empty: nothing waits).
bool Releases(QByteArrayView pending, Answers kind, const QString& word);

// [-]ddmm.mmmm as text: a minus anywhere makes it negative; 0 when the
// decimal point is missing or first.
double ParseSignedAngle(const QString& text);
// ddmm.mmmm read as a number, to signed degrees.
double DdmmToDegrees(double value);
// ddmmyy and hhmmss (further characters ignored) to a UTC date and time.
G2DateTime ParseDateTime(const QString& date, const QString& time);

// Signed degrees as the receiver's position field: the whole degrees, then
// the minutes in 13 characters with 10 decimals ("4730.0000000000"). The
// sign is written for any negative value, also one under a degree.
QByteArray FormatNmeaAngle(double degrees);

// Receiver position-type code to a solution-type bit; the float code 4/251
// counts only in the vector-and-position reply.
int SolutionTypeFromCode(int code, bool positionReply);
// Correction format code of the RTD reply to its name.
QString CorrectionFormatText(int code);
// The satellite system of a PRN in the SVP reply.
int SystemOfPrn(int prn);
// Battery level 0-10 to its text: "None" for -1, "Error" outside 0-10.
QString FormatBatteryLevel(int level);

} // namespace tolvane
