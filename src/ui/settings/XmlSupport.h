#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "tools/AtomicFile.h"

class TiXmlDocument;
class TiXmlElement;

// Shared plumbing of the XML files the program keeps: reading file bytes into
// a TinyXML document, printing a document exactly as TinyXML writes a file,
// replacing files atomically, and the locale-free number forms of the values.
namespace qvxml {

// How the bytes of a file were turned into the UTF-8 the parser reads.
enum class Recoding
{
    None,      // UTF-8 already (a UTF-8 byte-order mark is dropped)
    FromUtf16, // UTF-16 with a byte-order mark
    From8Bit,  // not valid UTF-8: read as Windows-1252, as 8-bit editors write
};

// UTF-8 form of a file's bytes, line ends made LF as TinyXML's file reader does.
QByteArray ToUtf8(const QByteArray& bytes, Recoding* how = nullptr);

// 8-bit (Windows-1252) text as characters.
QString From8Bit(const QByteArray& bytes);

// Parses file bytes into the (emptied) document. False with the parser's
// reason, line and column in *error when the text is not well-formed.
bool ParseBytes(const QByteArray& bytes, TiXmlDocument& doc, Recoding* how = nullptr, QString* error = nullptr);

// The bytes TinyXML writes for the document (its file printer, unchanged).
QByteArray PrintDocument(const TiXmlDocument& doc);

using qvfile::WriteFileAtomically;

// Reads a whole file; false with the reason when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// UTF-8 text to at most maxChars characters (never splitting a surrogate pair).
QString TextFromUtf8(const char* utf8, int maxChars);

// The leading decimal number of a text, as the C conversions take it but
// independent of the process locale: leading blanks and a sign allowed, 0
// when there is none. Integers beyond the int range are clamped.
double LeadingDouble(const char* text);
long long LeadingInteger(const char* text);

// "%.*f" without the locale's decimal comma.
std::string FormatFixed(double value, int decimals);

// The file name of a copy beside the file that does not exist yet:
// <base>.<tag>-<yyyyMMdd-HHmmss>[-n].<suffix>
QString FreeSiblingName(const QString& path, const QString& tag);

} // namespace qvxml
