#pragma once

#include <QByteArray>
#include <QString>

// Text in a Windows code page (932: the Japanese Shift-JIS of Windows, with
// its NEC and IBM extensions; 874, 936, 949, 950 and 1250 to 1258, the
// code pages of 8-bit drawings), through the C library's iconv.
namespace codepage {

// The text's bytes; a character the code page lacks becomes '?'. False when
// the code page is unknown.
bool FromUnicode(int codePage, const QString& text, QByteArray& out);
// The bytes as text; a byte sequence that is not valid in the code page
// becomes U+FFFD. False when the code page is unknown.
bool ToUnicode(int codePage, const QByteArray& bytes, QString& out);

} // namespace codepage
