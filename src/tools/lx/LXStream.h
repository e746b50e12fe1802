#pragma once

// Format: the LandXML 1.2 schema, written as UTF-8 XML 1.0.

#include <QByteArray>
#include <QFile>
#include <QString>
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
const char* LXScanPlainDecimal(const char* p, const char* end, double& out);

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
