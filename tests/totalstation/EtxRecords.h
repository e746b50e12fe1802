#pragma once

#include <QByteArray>

// The ETX families' framing and records, put together in the tests.

inline const QByteArray ETX("\x03", 1);
inline const QByteArray STX("\x02", 1);

// Block check of the ETX families, worked out here: XOR of the text as a
// three-digit signed number.
inline QByteArray withBlockCheck(const QByteArray& text)
{
    signed char x = 0;
    for (char c : text)
        x = static_cast<signed char>(x ^ static_cast<signed char>(c));
    return text + QByteArray::number(int(x)).rightJustified(3, '0') + ETX;
}

// Records of the robotic family, with their fields where the instrument puts them.
inline QByteArray rec38(const char* dist, char distUnit, const char* v, char sign, const char* hz, char unit, char lock)
{
    return "Q" + QByteArray(dist) + distUnit + v + sign + hz + unit + "000" + lock + "0000";
}
inline QByteArray rec39(const char* v, char sign, const char* hz, char s1, const char* t1, char s2, const char* t2, char unit,
                 char flag)
{
    return "Q" + QByteArray(v) + sign + hz + s1 + t1 + s2 + t2 + unit + flag + "0000000";
}
inline QByteArray rec32(const char* v, char sign, const char* hz, char unit, char lock)
{
    return "Q" + QByteArray(v) + sign + hz + "000000" + unit + "0" + lock + "00000";
}
inline QByteArray rec66(const char* dist, char unit)
{
    return "Q" + QByteArray(dist) + unit + QByteArray(54, '0');
}

