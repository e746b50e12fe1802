#include "exchange/import/XyzLine.h"

#include <QList>
#include <cmath>

#include "tools/FeatureCodeText.h"
#include "tools/units/StrUtil.h"

namespace {

// The longest description a line may give (the point store's limit).
constexpr int kDescriptionChars = 65;

struct Field
{
    QString text;
    qsizetype start; // position in the line as read
    qsizetype end;   // position after it (its delimiter or the line's end)
    bool quoted;
};

// Pieces between delimiters; runs of delimiters count as one, and leading
// or trailing ones give no field. With keepEmpty every two adjacent
// delimiters after the first character hold a field of one blank, so that
// the fields after them keep their places. A field that starts with a
// double quote runs to the quote that closes it (a doubled quote inside is
// one quote) and holds delimiters as text; false when a quote never closes.
bool SplitFields(const QString& line, QChar delimiter, int max, bool keepEmpty, QList<Field>& out)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && out.size() < max) {
        while (i < n && line.at(i) == delimiter) {
            if (keepEmpty && i >= 1 && i + 1 < n && line.at(i + 1) == delimiter && out.size() < max)
                out.append({QStringLiteral(" "), i + 1, i + 1, false});
            ++i;
        }
        if (i >= n || out.size() >= max)
            break;
        const qsizetype start = i;
        if (line.at(i) != u'"') {
            while (i < n && line.at(i) != delimiter)
                ++i;
            out.append({line.mid(start, i - start), start, i, false});
            continue;
        }
        QString text;
        bool closed = false;
        for (++i; i < n; ++i) {
            if (line.at(i) != u'"') {
                text += line.at(i);
                continue;
            }
            if (i + 1 < n && line.at(i + 1) == u'"') {
                text += u'"';
                ++i;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        if (!closed)
            return false;
        // Text between the closing quote and the delimiter stays with the field.
        while (i < n && line.at(i) != delimiter)
            text += line.at(i++);
        out.append({text, start, i, true});
    }
    return true;
}

bool IsBlank(const QString& text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

bool HasCharAbove127(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 127)
            return true;
    return false;
}

} // namespace

bool XyzFieldNumber(const QString& field, double* value)
{
    if (IsBlank(field))
        return false;
    for (QChar c : field)
        if (!QStringView(u"+-1234567890. ").contains(c))
            return false;
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

XyzLine ReadXyzLine(const QString& line, int layout, QChar delimiter, int coordinateOrder)
{
    XyzLine out;
    const bool extended = XyzLayout::IsExtended(layout);
    // Extended comma files keep their empty fields in place; the text the
    // description is cut from is the line as read.
    const QString& copy = line;
    QList<Field> fields;
    // A quote that never closes, or a NUL byte, makes the whole line unreadable.
    if (!SplitFields(line, delimiter, XyzLayout::MaxFields(layout), extended && delimiter == u',', fields)
        || line.contains(QChar(0)))
        out.bad = true;
    out.fields = int(fields.size());
    const bool northFirst = coordinateOrder == 1 || coordinateOrder == 4;

    auto description = [&](const Field& f) {
        if (extended) {
            out.description = f.quoted ? f.text : f.text.trimmed();
            return;
        }
        // The rest of the line, from this field on, split into code and note.
        const QString from = f.quoted ? f.text + copy.mid(f.end) : copy.mid(f.start);
        QString rest = str_whitespaceChop(from).left(kDescriptionChars);
        QString code, note;
        fcode_brkDesc(rest, code, note);
        if (!code.isEmpty()) {
            out.description = code;
            out.note = note;
        } else {
            out.description = note;
        }
    };

    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = fields.at(i);
        double v = 0.0;
        const bool number = XyzFieldNumber(f.text, &v);
        switch (i + 1) {
        case 1:
            if (IsBlank(f.text))
                out.idKind = XyzLine::IdBlank;
            else if (HasCharAbove127(f.text))
                out.idKind = XyzLine::IdNotAscii;
            else
                out.id = f.text.trimmed();
            break;
        case 2:
        case 3:
            if (number)
                ((i == 1) == northFirst ? out.northing : out.easting) = v;
            else if (!extended)
                out.bad = true;
            break;
        case 4:
            if (f.text.trimmed() == QLatin1String("."))
                out.elevation = NOVALUE;
            else if (number)
                out.elevation = v;
            else if (!IsBlank(f.text)) {
                description(f);
                // The description took the rest of the line.
                if (!extended)
                    return out;
            }
            break;
        case 5: description(f); break;
        case 6: out.note = f.quoted ? f.text : f.text.trimmed(); break;
        case 7:
            if (number)
                out.latitude = v;
            break;
        case 8:
            if (number)
                out.longitude = v;
            break;
        case 9:
            if (number)
                out.height = v;
            break;
        case 10:
            if (number)
                out.precisionNorth = v;
            break;
        case 11:
            if (number)
                out.precisionEast = v;
            break;
        case 12:
            if (number)
                out.precisionVertical = v;
            break;
        default: break;
        }
    }
    return out;
}
