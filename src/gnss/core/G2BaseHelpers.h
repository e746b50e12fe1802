#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "gnss/core/ByteOrder.h"
#include "gnss/core/G2DateTime.h"

// Sentence, binary-field, checksum and time helpers shared by every receiver
// driver. They are pure functions; the driver base derives from this class so
// that parsers call them unqualified.
//
// Received bytes are always passed with their length (QByteArrayView): a
// reader asked for bytes beyond the message gives 0 and reads nothing.
class G2BaseHelpers
{
public:
    virtual ~G2BaseHelpers() = default;

    // --- sentence fields (1-based field numbers) ---
    static int CountFields(const QString& sentence);
    static int GetField(const QString& sentence, int n, QString& out);
    // The 8-bit form writes one byte per character and a NUL. A field that
    // does not fit outSize (NUL included) gives 0 and writes nothing.
    static int GetFieldA(const QString& sentence, int n, char* out, std::size_t outSize);
    static int GetFieldA(const QString& sentence, int n, QByteArray& out);
    static int GetFieldDouble(const QString& sentence, int n, double* out);
    static int GetFieldInt(const QString& sentence, int n, int* out);
    static int GetFieldUInt(const QString& sentence, int n, unsigned* out);
    static int GetFieldUInt64(const QString& sentence, int n, std::uint64_t* out);
    // The field as text (empty when absent), and whether it is present.
    static QString FieldText(const QString& sentence, int n);
    static bool HasField(const QString& sentence, int n);
    // The date of a ZDA sentence (day, month, year in fields 3-5) as the
    // ddmmyy text MakeDateTime takes; empty when a field is missing.
    static QString ZdaDateText(const QString& sentence);
    // The size of an angle as whole degrees and minutes of ten decimals
    // (dddmm.mmmmmmmmmm, no sign), the minutes rounded as printed so that
    // 59.99999999999 carries into the degrees instead of reading 60.
    static QByteArray DegreesMinutes(double degrees);

    // --- binary readers, in the byte order given ---
    static unsigned char ByteAt(QByteArrayView message, qsizetype offset);
    static unsigned char ReadUInt8(QByteArrayView message, qsizetype offset);
    static std::uint16_t ReadUInt16(QByteArrayView message, qsizetype offset, ByteOrder order);
    static std::int16_t ReadInt16(QByteArrayView message, qsizetype offset, ByteOrder order);
    static std::uint16_t GetUInt16(QByteArrayView message, qsizetype offset, ByteOrder order);
    static std::int16_t GetInt16(QByteArrayView message, qsizetype offset, ByteOrder order);
    static std::uint32_t ReadUInt32(QByteArrayView message, qsizetype offset, ByteOrder order);
    static std::uint32_t GetUInt32(QByteArrayView message, qsizetype offset, ByteOrder order);
    static std::int32_t ReadInt32(QByteArrayView message, qsizetype offset, ByteOrder order);
    static std::uint64_t ReadUInt64(QByteArrayView message, qsizetype offset, ByteOrder order);
    static double ReadDouble(QByteArrayView message, qsizetype offset, ByteOrder order);
    // Copies length bytes at offset into destination (reverse 1: last byte
    // first; terminate 1: a NUL after them). 0 and nothing written when the
    // bytes are not all in the message or do not fit destinationSize.
    static int ReadBytes(void* destination, std::size_t destinationSize, int length, qsizetype offset,
                         QByteArrayView message, int reverse, int terminate);
    static int CopyBytesTerminated(QByteArrayView message, void* destination, std::size_t destinationSize,
                                   qsizetype offset, int count);
    // count bytes at offset, one character per byte, up to the first NUL.
    // Never reads past the message: a field that runs off its end is cut there.
    static QString ExtractString(QByteArrayView message, qsizetype offset, int count);
    // The same as a new string, the name the binary-log drivers call it by.
    static QString ExtractStringValue(QByteArrayView message, qsizetype offset, int count)
    {
        return ExtractString(message, offset, count);
    }

    // --- binary writers; the buffer grows (zero-filled) to take the value ---
    static void WriteUInt8(QByteArray& buffer, qsizetype offset, unsigned value);
    static void WriteUInt16(QByteArray& buffer, qsizetype offset, unsigned value, ByteOrder order);
    static void WriteUInt32(QByteArray& buffer, qsizetype offset, std::uint32_t value, ByteOrder order);
    static void WriteDouble(QByteArray& buffer, qsizetype offset, double value, ByteOrder order);
    static void WriteBytes(const void* source, int length, qsizetype offset, QByteArray& buffer, int reverse);

    // --- checksums and encodings ---
    static int VerifyChecksum(QByteArrayView frame, int length);
    static int ByteSum(QByteArrayView data, qsizetype start, int count);
    static std::uint32_t Crc32(qsizetype length, const void* data);
    static std::uint32_t Crc32(QByteArrayView data) { return Crc32(data.size(), data.data()); }
    // CRC-16/XMODEM: polynomial 0x1021, start 0, not reflected, no final xor.
    static std::uint16_t Crc16Xmodem(QByteArrayView data);
    // Bytes up to the first NUL, RFC 4648 alphabet with padding, no line breaks.
    static QByteArray Base64Encode(QByteArrayView source);
    // Appends "*%02X\r\n": the exclusive-or of every byte after the leading '$'.
    static void AppendNmeaChecksum(QByteArray& sentence);

    // --- angles, times and rates ---
    static double ParseNmeaAngle(const QString& text, const QString& hemisphere);
    static G2DateTime GpsTimeToDate(G2DateTime& out, int week, unsigned secondsOfWeek);
    static void DateToGpsTime(const G2DateTime& date, int* week, unsigned* secondsOfWeek);
    static int GetGpsWeek(const G2DateTime& date);
    static unsigned GetGpsSecondsOfWeek(const G2DateTime& date);
    static G2DateTime MakeDateTime(G2DateTime& out, const QString& dateText, const QString& timeText);
    // dddmm.mmmm in decimal degrees, negative for "S" and "W" (case counts).
    // Unlike ParseNmeaAngle a text without a point is still read: its first
    // two characters as minutes and the whole text as their fraction.
    // Fraction digits past the fifteenth are not read (a double holds no more).
    static double ParseNmeaDegrees(const QString& angle, const QString& hemisphere);
    // ddmmyy (or empty) and hhmmss[.ss] as a UTC time stamp. Unlike
    // MakeDateTime nothing out of range is replaced: the value is invalid.
    // An empty date is the UTC clock's, moved a day when the time read is
    // more than 12 hours from the clock's, so an epoch just before midnight
    // read just after it keeps its own day.
    static G2DateTime MakeDateTimeFromNmea(const QString& dateText, const QString& timeText);
    static int GetRateMs(int code);
    static int GetRateFlag(int milliseconds);

    // --- time-dependent 14-parameter similarity transformation, in place ---
    static void HelmertTransform14(double t0, double tx, double ty, double tz, double dtx, double dty, double dtz,
                                   double rx, double ry, double rz, double drx, double dry, double drz, double d,
                                   double dd, int inverse, double t, double* x, double* y, double* z);

protected:
    // The local clock's date for MakeDateTime; tests may stand in for it.
    static G2DateTime (*s_Clock)();
    // The UTC clock for MakeDateTimeFromNmea.
    static G2DateTime (*s_UtcClock)();
    friend class G2BaseHelpersClock;
};

// Lets tests fix the clock that MakeDateTime reads.
class G2BaseHelpersClock
{
public:
    static void Set(G2DateTime (*clock)()) { G2BaseHelpers::s_Clock = clock ? clock : &G2DateTime::GetCurrentTime; }
    // null: the system's UTC clock again.
    static void SetUtc(G2DateTime (*clock)());
};
