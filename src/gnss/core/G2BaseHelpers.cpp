/*
 * Reads and writes the fields of comma-separated GNSS sentences and of binary messages, and
 * converts checksums, angles, times, rates and coordinates. Text readers share one route: a scan
 * finds the bounds of a numbered field, one pair of braces is peeled off, and the text is returned
 * or handed to a C-style number parser. Binary readers and writers of numbers go through Assemble
 * and Scatter, which hold the byte order and range handling. The functions keep no state apart
 * from two clock pointers, which supply the date when a sentence carries only a time.
 */
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/SentenceFields.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// Consulted by MakeDateTime for the date parts that a sentence lacks or gives out of range.
// MakeDateTimeFromNmea uses the separate UTC clock instead, so replacing one does not affect the
// other.
G2DateTime (*G2BaseHelpers::s_Clock)() = &G2DateTime::GetCurrentTime;

namespace {

G2DateTime CurrentUtc()
{
    return G2DateTime::FromQDateTime(QDateTime::currentDateTimeUtc());
}

} // namespace

G2DateTime (*G2BaseHelpers::s_UtcClock)() = &CurrentUtc;

void G2BaseHelpersClock::SetUtc(G2DateTime (*clock)())
{
    // A null argument puts the system UTC clock back, so the pointer can be called without a null
    // check.
    G2BaseHelpers::s_UtcClock = clock ? clock : &CurrentUtc;
}

namespace {

// Bounds of one field as a half-open range of character positions: start is included, end is not.
// A start of -1 means the field was not found, and end <= start means it holds no text.
struct FieldSpan
{
    int start = -1;
    int end = -1;
    int count = 0;
};

// The characters that can change the count, a brace depth or a quote.
bool IsFieldMark(char16_t c)
{
    return c == u',' || c == u';' || c == u'*' || c == u'{' || c == u'}' || c == u'"';
}

// Where a scan through a sentence stands: separators inside braces or
// double quotes do not end a field.
struct FieldScan
{
    int depth = 0;
    bool quote = false;
    // True when c ends a field.
    bool Step(char16_t c)
    {
        // Decided before the state changes below, with the depth and quote that held in front of
        // c. In "a,{b,c},d" the comma between b and c is seen at depth 1, so the sentence has
        // three fields.
        const bool ends = depth == 0 && !quote && (c == u',' || c == u';' || c == u'*');
        // Braces inside quotes are plain text and must not move the depth, or a quoted "{" would
        // hide the separators after it.
        if (!quote) {
            if (c == u'{')
                ++depth;
            else if (c == u'}')
                --depth;
        }
        // Quotes count only outside braces, so a lone quote within a braced field cannot swallow
        // the rest of the sentence.
        if (depth == 0 && c == u'"')
            quote = !quote;
        return ends;
    }
};

// One scan serves both the field look-up and the field count: separators
// inside braces or double quotes do not end a field. Every reading of a
// field scans its sentence again, so the scan steps over plain characters,
// where nothing but the first and the last can set a bound.
FieldSpan ScanFields(const QString& s, int n)
{
    FieldSpan r;
    FieldScan scan;
    // Field numbers start at 1, and field 1 is the text before the first separator, such as
    // "$GPZDA". Passing n = 0 asks for no field and makes the scan run to the end for the count.
    int counter = 1;
    const int len = static_cast<int>(s.size());
    const auto* p = reinterpret_cast<const char16_t*>(s.constData());
    for (int i = 0; i < len; ++i) {
        const char16_t c = p[i];
        // Position 0 is let through even when it is a plain character, because that is where the
        // start of field 1 gets set.
        if (i > 0 && !IsFieldMark(c))
            continue;
        if (scan.Step(c))
            ++counter;
        // Field 1 starts on the character itself, later fields just behind their separator. In
        // "$A,B,C" with n = 2, the comma at 2 raises the counter to 2 and start becomes 3; the
        // comma at 4 then sets end to 4.
        if (n >= 1 && counter == n && r.start == -1)
            r.start = (n == 1) ? i : i + 1;
        // Stops at the separator that closes field n, so count is then n + 1 and not the total for
        // the sentence.
        if (n >= 1 && counter > n) {
            r.end = i;
            r.count = counter;
            return r;
        }
    }
    // The last field has no separator behind it and runs to the end of the text. When the sentence
    // ends in a separator, start equals len and the field reads as empty.
    if (len > 0)
        r.end = len;
    r.count = len == 0 ? 0 : counter;
    return r;
}

// A field's text as toLatin1 gives it, held on the stack when it is short:
// the number readers run for nearly every field of every sentence.
class FieldBytes
{
public:
    bool Read(const QString& s, int n) { return n >= 1 && Read(s, ScanFields(s, n)); }
    bool Read(const QString& s, FieldSpan f)
    {
        if (f.start < 0 || f.end <= f.start)
            return false;
        const auto* p = reinterpret_cast<const char16_t*>(s.constData());
        int b = f.start, e = f.end;
        // Only the outermost pair goes. A field of "{}" passes as present with no bytes, so the
        // number readers report success with the value 0, whereas an empty field between two
        // commas fails.
        if (e - b >= 2 && p[b] == u'{' && p[e - 1] == u'}') {
            ++b;
            --e;
        }
        const int len = e - b;
        // The short buffer is filled in place; longer text needs m_long to own the bytes. Either
        // way the view points into this object, so it must not outlive it or be kept across
        // another Read.
        if (len > int(sizeof m_short)) {
            m_long = s.mid(b, len).toLatin1();
            m_view = m_long;
            return true;
        }
        // Characters above 0xFF become '?', the same substitute toLatin1 uses, so short and long
        // fields parse alike.
        for (int i = 0; i < len; ++i)
            m_short[i] = p[b + i] < 0x100 ? char(p[b + i]) : '?';
        m_view = QByteArrayView(m_short, len);
        return true;
    }
    QByteArrayView View() const { return m_view; }

private:
    char m_short[64];
    QByteArray m_long;
    QByteArrayView m_view;
};

// The field's text less one pair of enclosing braces; 0 when it is empty or absent.
int SpanText(const QString& s, FieldSpan f, QString& out)
{
    if (f.start < 0 || f.end <= f.start)
        return 0;
    QString text = s.mid(f.start, f.end - f.start);
    if (text.size() >= 2 && text.front() == u'{' && text.back() == u'}')
        text = text.mid(1, text.size() - 2);
    // Assigned only on success: after a return of 0 the caller's string still holds what it held
    // before.
    out = text;
    return 1;
}

QByteArray Latin1Trimmed(const QString& text)
{
    return text.toLatin1().trimmed();
}

// Leading decimal integer as the C library's atoi reads it (saturated).
long long LeadingInteger(QByteArrayView t, bool* negative = nullptr, bool* overflow = nullptr)
{
    int i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        neg = t[i] == '-';
        ++i;
    }
    unsigned long long v = 0;
    bool over = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        // The limit leaves room for a digit of 9, so v * 10 + digit cannot wrap. Further digits
        // are skipped once it is passed, and the flag lets ToUInt32 recognise the overflow.
        if (v > (std::numeric_limits<unsigned long long>::max() - 9) / 10)
            over = true;
        else
            v = v * 10 + static_cast<unsigned>(t[i] - '0');
    }
    if (negative)
        *negative = neg;
    if (overflow)
        *overflow = over;
    // Capped at the signed maximum first, so both the cast and the negation below fit in a long
    // long.
    if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        v = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    return neg ? -static_cast<long long>(v) : static_cast<long long>(v);
}

// Text without leading digits gives 0, and values outside the int range stop at its ends:
// "3000000000" becomes 2147483647.
int ToInt(QByteArrayView t)
{
    const long long v = LeadingInteger(t);
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Unsigned 32-bit conversion in the manner of strtoul: a minus sign negates
// modulo 2^32, overflow saturates.
std::uint32_t ToUInt32(QByteArrayView t)
{
    bool neg = false, over = false;
    long long v = LeadingInteger(t, &neg, &over);
    unsigned long long mag = static_cast<unsigned long long>(neg ? -v : v);
    // The test is on the magnitude, so "-5000000000" saturates just like "5000000000". A small
    // negative wraps instead: "-1" has magnitude 1 and returns 0xFFFFFFFF.
    if (over || mag > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    std::uint32_t r = static_cast<std::uint32_t>(mag);
    return neg ? static_cast<std::uint32_t>(0u - r) : r;
}

// Leading decimal number as atof reads it; locale-independent.
double ToDouble(QByteArrayView t)
{
    int i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
        ++i;
    // std::from_chars accepts neither leading spaces nor a plus sign, so both have to be stepped
    // over by hand.
    if (i < t.size() && t[i] == '+')
        ++i;
    double v = 0.0;
    const char* b = t.constData() + i;
    const char* e = t.constData() + t.size();
    if (b >= e)
        return 0.0;
    auto res = std::from_chars(b, e, v, std::chars_format::general);
    // Text that is no number, and a number too large for a double such as "1e999", both give 0.0.
    // Characters after a valid number are ignored.
    if (res.ec != std::errc())
        return 0.0;
    return v;
}

bool InRange(QByteArrayView m, qsizetype offset, qsizetype width)
{
    // Compares width with the bytes left instead of adding offset and width, a sum that could
    // overflow for a huge offset.
    return offset >= 0 && width >= 0 && offset <= m.size() && width <= m.size() - offset;
}

// Assembles width bytes at offset in the given order; 0 when out of range.
std::uint64_t Assemble(QByteArrayView m, qsizetype offset, int width, ByteOrder order)
{
    if (!InRange(m, offset, width))
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
        const std::uint64_t b = static_cast<unsigned char>(m[offset + i]);
        // For the bytes 01 02, big-endian order gives 0x0102 = 258 and little-endian order gives
        // 0x0201 = 513. The shifts make the result independent of the host's own byte order.
        if (order == ByteOrder::Big)
            v = (v << 8) | b;
        else
            v |= b << (8 * i);
    }
    return v;
}

// The counterpart of Assemble. A buffer that is too short grows, with zeros filling any gap before
// offset, so fields may be written in any order; a negative offset writes nothing.
void Scatter(QByteArray& buffer, qsizetype offset, std::uint64_t v, int width, ByteOrder order)
{
    if (offset < 0)
        return;
    if (buffer.size() < offset + width)
        buffer.resize(offset + width, '\0');
    for (int i = 0; i < width; ++i) {
        const unsigned char b = static_cast<unsigned char>(v >> (8 * i));
        // The loop yields the lowest byte first, so big-endian order fills from the back: 0x0102
        // in two bytes puts 02 at offset + 1, then 01 at offset.
        buffer[offset + (order == ByteOrder::Big ? width - 1 - i : i)] = static_cast<char>(b);
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Fails on the first character that is not a hex digit and then leaves *out alone. Up to 8 digits
// fit in the result; with more, the leading ones would be shifted out.
bool ReadHex(const char* p, int digits, std::uint32_t* out)
{
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int h = HexValue(p[i]);
        if (h < 0)
            return false;
        v = (v << 4) | static_cast<std::uint32_t>(h);
    }
    *out = v;
    return true;
}

std::uint8_t Rotl2(std::uint8_t c)
{
    // Rotates left by two bits. The shift is done in int, so the cast has to drop the bits above
    // 7: 0x81 gives 0x206 and then 0x06.
    return static_cast<std::uint8_t>((c << 2) | (c >> 6));
}

const std::array<std::uint32_t, 256>& CrcTable()
{
    // Built on the first call and shared afterwards; the language makes the initialisation of a
    // local static thread-safe. The constant is the bit-reversed CRC-32 polynomial, which is why
    // the shifts go right.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

// ---------------------------------------------------------------- fields

int G2BaseHelpers::CountFields(const QString& sentence)
{
    // The text behind '*' counts as a field of its own, so "$A,B*5C" has three. An empty sentence
    // has none.
    return ScanFields(sentence, 0).count;
}

int G2BaseHelpers::GetField(const QString& sentence, int n, QString& out)
{
    if (n < 1)
        return 0;
    return ::SpanText(sentence, ScanFields(sentence, n), out);
}

// Keeps the low byte of each character, unlike the number readers, which turn characters above
// 0xFF into '?'. A buffer without room for the text and its terminator gets nothing written and
// the result is 0.
int G2BaseHelpers::GetFieldA(const QString& sentence, int n, char* out, std::size_t outSize)
{
    QString f;
    if (!out || !GetField(sentence, n, f))
        return 0;
    if (static_cast<std::size_t>(f.size()) + 1 > outSize)
        return 0;
    for (qsizetype i = 0; i < f.size(); ++i)
        out[i] = static_cast<char>(f.at(i).unicode() & 0xFF);
    out[f.size()] = '\0';
    return 1;
}

int G2BaseHelpers::GetFieldA(const QString& sentence, int n, QByteArray& out)
{
    QString f;
    if (!GetField(sentence, n, f))
        return 0;
    QByteArray b(f.size(), '\0');
    for (qsizetype i = 0; i < f.size(); ++i)
        b[i] = static_cast<char>(f.at(i).unicode() & 0xFF);
    out = b;
    return 1;
}

// An absent field, an empty one and "{}" all come back as an empty string. HasField tells "{}"
// apart, since GetField succeeds for it.
QString G2BaseHelpers::FieldText(const QString& sentence, int n)
{
    QString f;
    GetField(sentence, n, f);
    return f;
}

bool G2BaseHelpers::HasField(const QString& sentence, int n)
{
    QString f;
    return GetField(sentence, n, f) == 1;
}

// The sign is dropped, so the caller has to express the hemisphere separately. Degrees are not
// padded: 5.5 gives "530.0000000000", which ParseNmeaAngle can still split because it counts back
// from the decimal point.
QByteArray G2BaseHelpers::DegreesMinutes(double degrees)
{
    const double a = std::fabs(degrees);
    double whole = std::floor(a);
    double minutes = std::round((a - whole) * 60.0 * 1e10) / 1e10;
    // Rounding to the ten printed decimals comes first, because 59.99999999999 minutes would
    // otherwise print as 60.0000000000. Here it carries into the degrees.
    if (minutes >= 60.0) {
        whole += 1.0;
        minutes -= 60.0;
    }
    char text[64];
    // The width of 13 covers two minute digits, the point and ten decimals, so minutes below 10
    // keep their leading zero.
    std::snprintf(text, sizeof text, "%.0f%013.10f", whole, minutes);
    return QByteArray(text);
}

// Builds the six-digit day, month, year text that the MakeDateTime functions cut up by position.
// Fields "5", "3" and "2024" give "050324"; if one of the three is missing the result is empty.
QString G2BaseHelpers::ZdaDateText(const QString& sentence)
{
    QString day, month, year;
    if (GetField(sentence, 3, day) != 1 || GetField(sentence, 4, month) != 1 || GetField(sentence, 5, year) != 1)
        return QString();
    if (day.size() == 1)
        day.prepend(u'0');
    if (month.size() == 1)
        month.prepend(u'0');
    return day + month + year.mid(2);
}

// A return of 1 means the field holds something, not that it is a number: "abc" yields 0.0 with
// success. On failure *out is left as it was, which holds for the integer readers too.
int G2BaseHelpers::GetFieldDouble(const QString& sentence, int n, double* out)
{
    FieldBytes f;
    if (!out || !f.Read(sentence, n))
        return 0;
    *out = ToDouble(f.View());
    return 1;
}

int G2BaseHelpers::GetFieldInt(const QString& sentence, int n, int* out)
{
    FieldBytes f;
    if (!out || !f.Read(sentence, n))
        return 0;
    *out = ToInt(f.View());
    return 1;
}

int G2BaseHelpers::GetFieldUInt(const QString& sentence, int n, unsigned* out)
{
    FieldBytes f;
    if (!out || !f.Read(sentence, n))
        return 0;
    *out = ToUInt32(f.View());
    return 1;
}

int G2BaseHelpers::GetFieldUInt64(const QString& sentence, int n, std::uint64_t* out)
{
    QString f;
    if (!out || !GetField(sentence, n, f))
        return 0;
    const QByteArray t = f.toLatin1();
    // The last nine characters and those before them are converted separately, since nine digits
    // always fit in 32 bits. "123456789012" splits into 123 and 456789012, and 123 * 1000000000 +
    // 456789012 restores the value.
    const qsizetype split = std::max<qsizetype>(0, t.size() - 9);
    const std::uint64_t high = split > 0 ? ToUInt32(t.left(split)) : 0;
    const std::uint64_t low = ToUInt32(t.mid(split));
    *out = high * 1000000000ull + low;
    return 1;
}

// Records the separator positions once, so reading many fields of one sentence does not repeat the
// scan. It must use the same FieldScan rules as ScanFields, or field numbers would differ between
// the two interfaces.
SentenceFields::SentenceFields(const QString& sentence) : m_sentence(sentence)
{
    // The scan of ScanFields, with every separator that counts kept.
    FieldScan scan;
    const int len = static_cast<int>(sentence.size());
    const auto* p = reinterpret_cast<const char16_t*>(sentence.constData());
    for (int i = 0; i < len; ++i) {
        const char16_t c = p[i];
        if (!IsFieldMark(c))
            continue;
        if (scan.Step(c))
            m_ends.append(i);
    }
    m_count = len == 0 ? 0 : int(m_ends.size()) + 1;
}

namespace {

FieldSpan SpanOf(const QString& s, const QVarLengthArray<int, 32>& ends, int count, int n)
{
    FieldSpan f;
    if (n < 1 || n > count)
        return f;
    // Field n lies between separators n - 1 and n, stored at indexes n - 2 and n - 1. For "$A,B,C"
    // the ends are 2 and 4: field 2 spans 3 to 4, and field 3, with no separator behind it, spans
    // 5 to 6.
    f.start = n == 1 ? 0 : ends[n - 2] + 1;
    f.end = n - 1 < ends.size() ? ends[n - 1] : int(s.size());
    return f;
}

} // namespace

int SentenceFields::GetField(int n, QString& out) const
{
    return ::SpanText(m_sentence, SpanOf(m_sentence, m_ends, m_count, n), out);
}

int SentenceFields::GetFieldInt(int n, int* out) const
{
    FieldBytes f;
    if (!out || !f.Read(m_sentence, SpanOf(m_sentence, m_ends, m_count, n)))
        return 0;
    *out = ToInt(f.View());
    return 1;
}

int SentenceFields::GetFieldDouble(int n, double* out) const
{
    FieldBytes f;
    if (!out || !f.Read(m_sentence, SpanOf(m_sentence, m_ends, m_count, n)))
        return 0;
    *out = ToDouble(f.View());
    return 1;
}

// ---------------------------------------------------------------- binary readers

unsigned char G2BaseHelpers::ByteAt(QByteArrayView m, qsizetype offset)
{
    // An offset outside the message gives 0, as in the other fixed-width readers. A caller that
    // must tell this from a stored zero has to check the size itself.
    return static_cast<unsigned char>(Assemble(m, offset, 1, ByteOrder::Little));
}

unsigned char G2BaseHelpers::ReadUInt8(QByteArrayView m, qsizetype offset)
{
    return ByteAt(m, offset);
}

std::uint16_t G2BaseHelpers::ReadUInt16(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    return static_cast<std::uint16_t>(Assemble(m, offset, 2, order));
}

std::int16_t G2BaseHelpers::ReadInt16(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    // Reads the same bits as two's complement, so 0xFFFE becomes -2.
    return static_cast<std::int16_t>(ReadUInt16(m, offset, order));
}

std::uint16_t G2BaseHelpers::GetUInt16(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    return ReadUInt16(m, offset, order);
}

std::int16_t G2BaseHelpers::GetInt16(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    return ReadInt16(m, offset, order);
}

std::uint32_t G2BaseHelpers::ReadUInt32(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    return static_cast<std::uint32_t>(Assemble(m, offset, 4, order));
}

std::uint32_t G2BaseHelpers::GetUInt32(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    return ReadUInt32(m, offset, order);
}

std::int32_t G2BaseHelpers::ReadInt32(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    return static_cast<std::int32_t>(ReadUInt32(m, offset, order));
}

std::uint64_t G2BaseHelpers::ReadUInt64(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    return Assemble(m, offset, 8, order);
}

double G2BaseHelpers::ReadDouble(QByteArrayView m, qsizetype offset, ByteOrder order)
{
    const std::uint64_t bits = Assemble(m, offset, 8, order);
    double v;
    // Copies the bit pattern instead of converting the number. Assemble has already put the bytes
    // in order, so this works for either ByteOrder.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Checks everything before writing, so a return of 0 leaves the destination untouched. The two
// flags take effect only when exactly 1, and the terminator needs one byte beyond length.
int G2BaseHelpers::ReadBytes(void* destination, std::size_t destinationSize, int length, qsizetype offset,
                             QByteArrayView message, int reverse, int terminate)
{
    if (!destination || length < 0 || !InRange(message, offset, length))
        return 0;
    const std::size_t need = static_cast<std::size_t>(length) + (terminate == 1 ? 1 : 0);
    if (need > destinationSize)
        return 0;
    auto* d = static_cast<unsigned char*>(destination);
    for (int i = 0; i < length; ++i)
        d[i] = static_cast<unsigned char>(message[reverse == 1 ? offset + length - 1 - i : offset + i]);
    if (terminate == 1)
        d[length] = 0;
    return 1;
}

int G2BaseHelpers::CopyBytesTerminated(QByteArrayView message, void* destination, std::size_t destinationSize,
                                       qsizetype offset, int count)
{
    // A count equal to the destination size is refused as well, since clearing the buffer first
    // must leave at least one zero behind the copied bytes.
    if (!destination || count < 0 || static_cast<std::size_t>(count) >= destinationSize
        || !InRange(message, offset, count))
        return 0;
    std::memset(destination, 0, destinationSize);
    std::memcpy(destination, message.data() + offset, static_cast<std::size_t>(count));
    return 1;
}

QString G2BaseHelpers::ExtractString(QByteArrayView message, qsizetype offset, int count)
{
    if (offset < 0 || count <= 0 || offset >= message.size())
        return {};
    // A field that runs past the end of the message is cut short, not rejected. A zero byte then
    // ends the text early, which drops the padding of fixed-width fields.
    QByteArrayView field = message.sliced(offset, std::min<qsizetype>(count, message.size() - offset));
    if (const qsizetype nul = field.indexOf('\0'); nul >= 0)
        field = field.first(nul);
    return QString::fromLatin1(field);
}

// ---------------------------------------------------------------- binary writers

void G2BaseHelpers::WriteUInt8(QByteArray& buffer, qsizetype offset, unsigned value)
{
    Scatter(buffer, offset, value & 0xFFu, 1, ByteOrder::Little);
}

void G2BaseHelpers::WriteUInt16(QByteArray& buffer, qsizetype offset, unsigned value, ByteOrder order)
{
    Scatter(buffer, offset, value & 0xFFFFu, 2, order);
}

void G2BaseHelpers::WriteUInt32(QByteArray& buffer, qsizetype offset, std::uint32_t value, ByteOrder order)
{
    Scatter(buffer, offset, value, 4, order);
}

void G2BaseHelpers::WriteDouble(QByteArray& buffer, qsizetype offset, double value, ByteOrder order)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Scatter(buffer, offset, bits, 8, order);
}

// Grows the buffer as Scatter does. With reverse equal to 1 the first source byte lands last, so
// 01 02 03 is stored as 03 02 01.
void G2BaseHelpers::WriteBytes(const void* source, int length, qsizetype offset, QByteArray& buffer, int reverse)
{
    if (!source || length <= 0 || offset < 0)
        return;
    if (buffer.size() < offset + length)
        buffer.resize(offset + length, '\0');
    const auto* s = static_cast<const char*>(source);
    for (int i = 0; i < length; ++i)
        buffer[reverse == 1 ? offset + length - 1 - i : offset + i] = s[i];
}

// ---------------------------------------------------------------- checksums

int G2BaseHelpers::VerifyChecksum(QByteArrayView frame, int length)
{
    const char* s = frame.data();
    const qsizetype size = frame.size();
    if (!s || size == 0)
        return 0;

    // Framed binary: STX ... sum ETX. Only this form trusts the length given,
    // and never beyond the bytes actually held.
    const qsizetype blen = std::min<qsizetype>(length, size);
    // Once this framing matches, its answer is final and the text forms are not tried. For 02 10
    // 20 30 03 the sum over 0x10 and 0x20 is 0x30, which equals the byte before the last.
    if (blen >= 3 && static_cast<unsigned char>(s[0]) == 0x02 && static_cast<unsigned char>(s[blen - 1]) == 0x03) {
        unsigned sum = 0;
        for (qsizetype i = 1; i <= blen - 3; ++i)
            sum += static_cast<unsigned char>(s[i]);
        return (sum & 0xFFu) == static_cast<unsigned char>(s[blen - 2]) ? 1 : 0;
    }

    // Text ends at the first zero byte. The tests below locate the checksum from that end, so a
    // trailing carriage return and line feed must be removed beforehand, including those
    // AppendNmeaChecksum adds.
    const qsizetype L = static_cast<qsizetype>(strnlen(s, static_cast<std::size_t>(size)));
    std::uint32_t want = 0;

    if (L > 9 && s[0] == '$' && s[L - 3] == '*') {
        if (!ReadHex(s + L - 2, 2, &want))
            return 0;
        unsigned char x = 0;
        // The exclusive-or covers what lies between '$' and '*', leaving both out.
        for (qsizetype i = 1; i <= L - 4; ++i)
            x ^= static_cast<unsigned char>(s[i]);
        return x == want ? 1 : 0;
    }
    if (L > 9 && s[5] == ',' && s[L - 3] == '@') {
        if (!ReadHex(s + L - 2, 2, &want))
            return 0;
        std::uint8_t c = 0;
        // Unlike the '$' form, this sum takes in the first character and the '@' itself, and one
        // more rotation follows the last byte.
        for (qsizetype i = 0; i <= L - 3; ++i)
            c = Rotl2(c) ^ static_cast<std::uint8_t>(s[i]);
        c = Rotl2(c);
        return c == want ? 1 : 0;
    }
    if (L > 30 && s[0] == '#' && s[L - 9] == '*') {
        if (!ReadHex(s + L - 8, 8, &want))
            return 0;
        // L - 10 bytes from index 1 end just before the '*' at L - 9, so neither '#' nor '*'
        // enters the CRC.
        return Crc32(L - 10, s + 1) == want ? 1 : 0;
    }
    return 0;
}

int G2BaseHelpers::ByteSum(QByteArrayView data, qsizetype start, int count)
{
    if (start < 0 || start >= data.size())
        return 0;
    // The first byte is added before count is looked at, so a count of 0 still returns that byte.
    // A count reaching past the data is cut at its end.
    unsigned sum = static_cast<unsigned char>(data[start]);
    const qsizetype last = std::min<qsizetype>(data.size(), start + count);
    for (qsizetype i = start + 1; i < last; ++i)
        sum += static_cast<unsigned char>(data[i]);
    return static_cast<int>(sum & 0xFFu);
}

std::uint32_t G2BaseHelpers::Crc32(qsizetype length, const void* data)
{
    if (!data || length <= 0)
        return 0;
    const auto& table = CrcTable();
    const auto* p = static_cast<const unsigned char*>(data);
    // Starts at 0 and returns without inverting, whereas the common CRC-32 of zlib starts from all
    // ones and inverts the result. The two give different values for the same data.
    std::uint32_t crc = 0;
    for (qsizetype i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFFu];
    return crc;
}

std::uint16_t G2BaseHelpers::Crc16Xmodem(QByteArrayView data)
{
    std::uint16_t crc = 0;
    for (char c : data) {
        // Each byte enters at the top of the register and the bits leave to the left, the opposite
        // direction to Crc32.
        crc = std::uint16_t(crc ^ (std::uint16_t(static_cast<unsigned char>(c)) << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000u) ? std::uint16_t((crc << 1) ^ 0x1021u) : std::uint16_t(crc << 1);
    }
    return crc;
}

QByteArray G2BaseHelpers::Base64Encode(QByteArrayView source)
{
    // Encodes up to the first zero byte, so this suits text and not binary data that may contain
    // zeros.
    const qsizetype n = source.data() ? static_cast<qsizetype>(strnlen(source.data(), static_cast<std::size_t>(source.size()))) : 0;
    return QByteArray(source.data(), n).toBase64();
}

// The first character is skipped as the start mark, and everything after it is summed, so the
// sentence must not yet carry a '*' or a line end. A sum of 5 is written as "*05".
void G2BaseHelpers::AppendNmeaChecksum(QByteArray& sentence)
{
    unsigned char x = 0;
    for (qsizetype i = 1; i < sentence.size(); ++i)
        x ^= static_cast<unsigned char>(sentence[i]);
    sentence += QByteArray("*") + QByteArray::number(x, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// ---------------------------------------------------------------- angles, times, rates

double G2BaseHelpers::ParseNmeaAngle(const QString& text, const QString& hemisphere)
{
    const QByteArray t = Latin1Trimmed(text);
    const qsizetype p = t.indexOf('.');
    if (p < 1)
        return 0.0;
    // The two digits before the point are whole minutes and anything ahead of them is degrees.
    // "4916.45" gives 49 degrees and 16.45 minutes, about 49.27417; with two digits or fewer
    // before the point the degrees are 0.
    const double degrees = p > 2 ? ToInt(t.left(p - 2)) : 0;
    const qsizetype mStart = std::max<qsizetype>(0, p - 2);
    const double minutes = ToInt(t.mid(mStart, p - mStart));
    const QByteArray fracText = t.mid(p + 1);
    double fraction = 0.0;
    if (!fracText.isEmpty())
        fraction = static_cast<double>(LeadingInteger(fracText)) / std::pow(10.0, static_cast<double>(fracText.size()));
    double r = degrees + (minutes + fraction) / 60.0;
    if (hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W"))
        r = -r;
    return r;
}

G2DateTime G2BaseHelpers::GpsTimeToDate(G2DateTime& out, int week, unsigned secondsOfWeek)
{
    out = G2DateTime::GpsEpoch().AddDays(week * 7.0 + secondsOfWeek / 86400.0);
    return out;
}

void G2BaseHelpers::DateToGpsTime(const G2DateTime& date, int* week, unsigned* secondsOfWeek)
{
    const double days = date.GetDays() - G2DateTime::GpsEpoch().GetDays();
    // Rounding to whole seconds before the split lets a time a hair below the week's end become
    // second 0 of the next week, instead of second 604800 of the old one.
    const long long s = std::llround(days * 86400.0);  // halves away from zero
    long long w = s / 604800;
    // Integer division rounds toward zero, so dates before the epoch need one week less. For s =
    // -1 the week becomes -1 and the seconds 604799, which keeps the seconds between 0 and 604799.
    if (s % 604800 != 0 && s < 0)
        --w;
    if (week)
        *week = static_cast<int>(w);
    if (secondsOfWeek)
        *secondsOfWeek = static_cast<unsigned>(s - w * 604800);
}

int G2BaseHelpers::GetGpsWeek(const G2DateTime& date)
{
    int w = 0;
    DateToGpsTime(date, &w, nullptr);
    return w;
}

unsigned G2BaseHelpers::GetGpsSecondsOfWeek(const G2DateTime& date)
{
    unsigned s = 0;
    DateToGpsTime(date, nullptr, &s);
    return s;
}

G2DateTime G2BaseHelpers::MakeDateTime(G2DateTime& out, const QString& dateText, const QString& timeText)
{
    const G2DateTime now = s_Clock();
    const int clockYear = now.GetYear();
    const int clockMonth = now.GetMonth();
    const int clockDay = now.GetDay();

    int day = clockDay, month = clockMonth, year = clockYear;
    if (!dateText.isEmpty()) {
        // Date and time are cut by position, two digits each, and parts missing from a short text
        // read as 0. Any fraction of a second is ignored.
        const QByteArray d = dateText.toLatin1();
        day = ToInt(d.mid(0, 2));
        month = ToInt(d.mid(2, 2));
        year = ToInt(d.mid(4, 2)) + 2000;
    }
    const QByteArray t = timeText.toLatin1();
    const int hour = ToInt(t.mid(0, 2));
    const int minute = ToInt(t.mid(2, 2));
    const int second = ToInt(t.mid(4, 2));

    // Each date part out of range is replaced on its own from the clock. A date of "150045" keeps
    // day 15, while month 0 and year 2045 give way to the current month and year.
    if (year < 1970 || year > 2038)
        year = clockYear;
    if (month < 1 || month > 12)
        month = clockMonth;
    if (day < 1 || day > 31)
        day = clockDay;
    out = G2DateTime(year, month, day, hour, minute, second);
    return out;
}

double G2BaseHelpers::ParseNmeaDegrees(const QString& angle, const QString& hemisphere)
{
    const QByteArray t = angle.toLatin1();
    const qsizetype p = t.indexOf('.');
    const double degrees = p >= 2 ? ToInt(t.left(p - 2)) : 0;
    QByteArray minuteText, fractionText;
    if (p < 0) {
        minuteText = t.left(2);
        fractionText = t;
    } else {
        const qsizetype from = std::max<qsizetype>(0, p - 2);
        minuteText = t.mid(from, p - from);
        fractionText = t.mid(p + 1);
    }
    // Fifteen digits stay below 2^53, so the fraction converts to double exactly and the power of
    // ten matches the digits kept.
    fractionText.truncate(15);
    const double minutes = ToInt(minuteText);
    const double fraction = static_cast<double>(LeadingInteger(fractionText));
    double value = (fraction / std::pow(10.0, static_cast<double>(fractionText.size())) + minutes)
                       * 0.016666666666666666
                   + degrees;
    if (hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W"))
        value *= -1.0;
    return value;
}

G2DateTime G2BaseHelpers::MakeDateTimeFromNmea(const QString& dateText, const QString& timeText)
{
    const QByteArray t = timeText.toLatin1();
    const int hour = ToInt(t.mid(0, 2));
    const int minute = ToInt(t.mid(2, 2));
    const int second = ToInt(t.mid(4, 2));

    // These values stay in place when the date text is empty and the clock is invalid, so no
    // plausible date is made up.
    int day = -1, month = -1, year = -1;
    if (!dateText.isEmpty()) {
        const QByteArray d = dateText.toLatin1();
        day = ToInt(d.mid(0, 2));
        month = ToInt(d.mid(2, 2));
        year = 2000 + ToInt(d.mid(4, 2));
    } else {
        G2DateTime today = s_UtcClock();
        if (today.IsValid()) {
            const double clockSeconds = today.GetHour() * 3600.0 + today.GetMinute() * 60.0 + today.GetSecond();
            const double readSeconds = hour * 3600.0 + minute * 60.0 + second;
            // Picks the day that puts the reading within half a day of the clock. A reading of
            // 23:59:58 taken at 00:00:03 differs by 86395 seconds, more than 43200, so it belongs
            // to yesterday.
            if (readSeconds - clockSeconds > 43200.0)
                today = today.AddDays(-1);
            else if (clockSeconds - readSeconds > 43200.0)
                today = today.AddDays(1);
            day = today.GetDay();
            month = today.GetMonth();
            year = today.GetYear();
        }
    }
    const G2DateTime out(year, month, day, hour, minute, second);
    // Compares each part with what was asked for, so a date or time that the constructor had to
    // shift is returned as invalid. MakeDateTime, in contrast, substitutes clock values.
    if (!out.IsValid() || out.GetYear() != year || out.GetMonth() != month || out.GetDay() != day
        || out.GetHour() != hour || out.GetMinute() != minute || out.GetSecond() != second)
        return G2DateTime(0.0, G2DateTime::invalid);
    return out;
}

// Each known code is a single bit, so a combination of bits, like any other unlisted value, gives
// 0.
int G2BaseHelpers::GetRateMs(int code)
{
    switch (static_cast<unsigned>(code)) {
    case 1: return 50;
    case 2: return 100;
    case 4: return 200;
    case 8: return 500;
    case 16: return 1000;
    case 32: return 2000;
    case 64: return 5000;
    case 128: return 10000;
    case 256: return 15000;
    case 512: return 30000;
    case 1024: return 60000;
    case 0x10000: return 120000;
    case 0x20000: return 180000;
    case 0x40000: return 240000;
    case 0x80000: return 300000;
    case 0x100000: return 360000;
    case 0x200000: return 600000;
    case 0x400000: return 720000;
    case 0x800000: return 900000;
    case 0x1000000: return 1200000;
    case 0x2000000: return 1800000;
    case 0x4000000: return 3600000;
    default: return 0;
    }
}

// Reverses GetRateMs for 50 to 60000 ms. Longer intervals, such as 120000, return 0 even though
// GetRateMs can produce them.
int G2BaseHelpers::GetRateFlag(int milliseconds)
{
    switch (milliseconds) {
    case 50: return 1;
    case 100: return 2;
    case 200: return 4;
    case 500: return 8;
    case 1000: return 16;
    case 2000: return 32;
    case 5000: return 64;
    case 10000: return 128;
    case 15000: return 256;
    case 30000: return 512;
    case 60000: return 1024;
    default: return 0;
    }
}

// Moves a point between frames with parameters first brought from epoch t0 to t. Rotations must be
// in radians and the scale a plain fraction, 1e-9 for one part per billion, while the rates are
// per unit of t. The rotation signs follow the coordinate-frame convention, so position-vector
// parameters need their rotations negated.
void G2BaseHelpers::HelmertTransform14(double t0, double tx, double ty, double tz, double dtx, double dty, double dtz,
                                       double rx, double ry, double rz, double drx, double dry, double drz, double d,
                                       double dd, int inverse, double t, double* x, double* y, double* z)
{
    if (!x || !y || !z)
        return;
    const double dt = t - t0;
    // Negating all seven parameters undoes the transform to first order only. A round trip leaves
    // a remainder the size of the products of the small terms.
    const double sign = inverse == 1 ? -1.0 : 1.0;
    tx = (tx + dtx * dt) * sign;
    ty = (ty + dty * dt) * sign;
    tz = (tz + dtz * dt) * sign;
    rx = (rx + drx * dt) * sign;
    ry = (ry + dry * dt) * sign;
    rz = (rz + drz * dt) * sign;
    d = (d + dd * dt) * sign;
    const double k = 1.0 + d;
    // All three from the input point, as PROJ's Helmert has it: taking Y'
    // from the new X' is off by half a millimetre at arc-second rotations.
    const double X = *x, Y = *y, Z = *z;
    const double x2 = (X + rz * Y - ry * Z) * k + tx;
    const double y2 = (Y - rz * X + rx * Z) * k + ty;
    const double z2 = (Z + ry * X - rx * Y) * k + tz;
    *x = x2;
    *y = y2;
    *z = z2;
}
