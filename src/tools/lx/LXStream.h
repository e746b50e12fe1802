#pragma once

// Format: the LandXML 1.2 schema, written as UTF-8 XML 1.0.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

// Output stream of the LandXML writers: one run of UTF-8 text, to a file or,
// for callers that want the bytes, to memory.
class FStream
{
public:
    // Opens (truncates) the file; isOpen() tells whether that worked.
    explicit FStream(const QString& path);
    // Collects the text in memory; see bytes().
    FStream();
    ~FStream();

    FStream(const FStream&) = delete;
    FStream& operator=(const FStream&) = delete;

    bool isOpen() const;
    // False once a write to the file failed.
    bool good() const { return m_good; }

    void write(const QString& text);
    void write(const char* ascii);

    // Memory streams: everything written so far.
    const QByteArray& bytes() const { return m_buffer; }

    // Flushes and closes a file stream; returns good().
    bool close();

private:
    void append(const QByteArray& utf8);

    std::unique_ptr<QFile> m_file;
    QByteArray m_buffer;
    bool m_good = true;
};

// Text with the five XML special characters replaced by entities; control
// characters that XML 1.0 cannot carry are dropped.
QString XmlEscape(const QString& text);

// A plain decimal ([-]digits[.digits], no exponent after it) at p whose
// digits make an integer below 2^53, with at most 22 after the point: its
// correctly rounded value, the one from_chars and strtod give. Past the
// number, or null for any other text.
// In place: surface coordinates are such numbers, hundred thousands of them.
// That integer and the power of ten are exact doubles, so their quotient is
// the correctly rounded value.
inline const char* LXScanPlainDecimal(const char* p, const char* end, double& out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p < end && *p == '-';
    const char* q = p + (negative ? 1 : 0);
    std::uint64_t m = 0;
    int digits = 0;
    int decimals = 0;
    for (; q < end && *q >= '0' && *q <= '9'; ++q, ++digits)
        m = m * 10 + std::uint64_t(*q - '0');
    if (q < end && *q == '.') {
        for (++q; q < end && *q >= '0' && *q <= '9'; ++q, ++digits, ++decimals)
            m = m * 10 + std::uint64_t(*q - '0');
    }
    if (digits == 0 || digits > 19 || decimals > 22 || m > (std::uint64_t(1) << 53))
        return nullptr;
    if (q < end && (*q == 'e' || *q == 'E'))
        return nullptr; // an exponent may follow: the general conversion decides
    const double v = double(m) / kPowers[decimals];
    out = negative ? -v : v;
    return q;
}


// Value writers and readers of the attribute types. parse() reads the leading
// value of the text the way a scanf conversion would and answers whether one
// was read; streamOut() appends the value as attribute text.
struct StringObject
{
    using value_type = QString;
    static bool parse(const QString& text, QString& out);
    static void streamOut(FStream& s, const QString& v);
};

struct DoubleObject
{
    using value_type = double;
    static bool parse(const QString& text, double& out);
    // The same of UTF-8 text ended by a null.
    static bool parseUtf8(const char* text, double& out);
    // Shortest text that reads back to the same double.
    static QString format(double v);
    static void streamOut(FStream& s, double v);
};

struct BooleanObject
{
    using value_type = bool;
    static bool parse(const QString& text, bool& out);
    static void streamOut(FStream& s, bool v);
};

struct IntegerObject
{
    using value_type = qint64;
    static bool parse(const QString& text, qint64& out);
    static void streamOut(FStream& s, qint64 v);
};
